#include "DisplayCheck.h"

#include <cstdlib>
#include <string>
#include <string_view>

const char *const kNoDisplay =
    "velnor: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); start it in a desktop session\n";

namespace {

bool Set(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

} // namespace

bool DisplayAvailable()
{
    const bool x11 = Set("DISPLAY");
    const bool wayland = Set("WAYLAND_DISPLAY");
    const char *chosen = std::getenv("QT_QPA_PLATFORM");
    if (!chosen || !*chosen)
        return x11 || wayland;
    // A list of platforms tried in turn, each maybe with options after a colon.
    std::string_view rest(chosen);
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (name.empty())
            continue;
        if (name == "xcb") {
            if (x11)
                return true;
        } else if (name.substr(0, 7) == "wayland") {
            if (wayland)
                return true;
        } else {
            return true; // offscreen, minimal, vnc, eglfs, linuxfb: no display server needed
        }
    }
    return false;
}
