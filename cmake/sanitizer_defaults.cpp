// Sanitizer settings compiled into every sanitized executable, so that a test or the game run by
// hand checks as strictly as ctest does, and the software GL driver's own allocations (which it
// never frees before exit) do not end the run with a leak report and exit code 1.

extern "C" {

__attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "detect_stack_use_after_return=1:detect_leaks=1";
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

// Mesa's own libraries only (the driver, its EGL and GL dispatch): nothing of ours is named.
__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libglapi.so\n";
}
}
