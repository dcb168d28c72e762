#pragma once
// The application's identity and its dealings with the platform: own package id, platform and
// build flags, quitting, and opening a web address in the system's browser.

#include <functional>
#include <string>
#include <vector>

namespace platform {

class Application {
public:
    static const std::string& PackageId();
    static void SetPackageId(const std::string& id);
    // This build runs on the desktop.
    static bool IsAndroid() { return false; }
    // Debug builds are development builds unless set otherwise.
    static bool IsDevelopmentBuild();
    static void SetDevelopmentBuild(bool on);
    // Asks the running engine to quit after the current frame.
    static void Quit();

    // Opens an http or https address with the desktop's opener (xdg-open, started directly
    // without a shell so the address is never interpreted). Any other address, or one with
    // spaces or control characters, is refused with an error in the engine log; answers whether
    // the address was handed on.
    static bool OpenURL(const std::string& url);
    // Tests and the headless runner replace the opener; null restores xdg-open.
    using UrlOpener = std::function<bool(const std::string& url)>;
    static void SetUrlOpener(UrlOpener opener);
    // Whether OpenURL accepts an address.
    static bool IsOpenableUrl(const std::string& url);
};

}  // namespace platform
