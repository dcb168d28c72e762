// Sanitizer settings compiled into every sanitized executable, so that a test or the game run by
// hand checks as strictly as ctest does, and the software GL driver's and D-Bus's own allocations
// (which they never free before exit) do not end the run with a leak report and exit code 1.

extern "C" {

// The leak checker's own record of dynamic TLS blocks picks up a corrupt entry for the main
// thread once the GL driver is loaded, and its tracer then crashes at exit. Without that record
// the loader's TLS blocks are still scanned, as allocations of the dynamic linker.
__attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "detect_stack_use_after_return=1:detect_leaks=1:intercept_tls_get_addr=0";
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

// What the built-in suppressions below hide is known, so a clean run's output stays clean.
__attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "print_suppressions=0";
}

// Mesa's own libraries (the driver, its EGL and GL dispatch) and D-Bus, which SDL's video probe
// loads and whose buffers stay until a dbus_shutdown that SDL leaves to the application: nothing
// of ours is named.
__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libglapi.so\n"
           "leak:libdbus-1.so\n";
}
}
