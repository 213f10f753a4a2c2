/*
 * Decides from three environment variables whether a window can be shown: the platform choice is
 * asked first, and the two display variables count only when that choice does not settle it.
 */
#include "ui/display_check.h"

#include <array>
#include <string_view>

namespace purgix {
namespace {

bool IsSet(const char* value) { return value && *value; }

bool NeedsNoDisplay(std::string_view platforms) {
    // "name[:options][;fallback...]": the first name is tried first.
    const std::string_view first = platforms.substr(0, platforms.find_first_of(";:"));
    // "offscreen:a=b;xcb" is cut to "offscreen" and matches; "xcb;offscreen" is cut to "xcb" and
    // does not.
    static constexpr std::array<std::string_view, 7> kHeadless = {"offscreen", "minimal", "minimalegl",  "vnc",
                                                                  "linuxfb",   "eglfs",   "vkkhrdisplay"};
    for (std::string_view name : kHeadless)
        if (first == name) return true;
    return false;
}

}  // namespace

bool HasDisplay(const EnvLookup& env) {
    if (const char* platform = env("QT_QPA_PLATFORM"); IsSet(platform) && NeedsNoDisplay(platform)) return true;
    return IsSet(env("DISPLAY")) || IsSet(env("WAYLAND_DISPLAY"));
}

bool HasDisplay() { return HasDisplay(ProcessEnvironment); }

}  // namespace purgix
