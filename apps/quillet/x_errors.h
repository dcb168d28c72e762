#pragma once
// X11 errors of a window that someone else destroyed: Xlib's default handler ends the process,
// which would lose what a normal close saves. Kept apart so Xlib's macros stay out of the rest.

namespace quillet::app {

// Replaces Xlib's error handler: a window or drawable that no longer exists marks the window as
// gone; any other error is reported on standard error and the game runs on.
void InstallXErrorHandler();
// Whether an X error said that the game's window no longer exists.
bool XWindowGone();

}  // namespace quillet::app
