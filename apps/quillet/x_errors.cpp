/*
 * Turns Xlib's error callbacks into a flag that can be polled and, once set, stays set.
 */
#include "x_errors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace quillet::app {
namespace {
std::atomic<bool> gone{false};

int OnXError(Display* display, XErrorEvent* e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable) {
        gone = true;
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "quillet: X error %d (%s), request %d.%d\n", e->error_code, text,
                 e->request_code, e->minor_code);
    // Xlib ignores this value; what keeps the process alive is that the handler returns at all.
    return 0;
}
}  // namespace

void InstallXErrorHandler() { XSetErrorHandler(OnXError); }
bool XWindowGone() { return gone; }

}  // namespace quillet::app
