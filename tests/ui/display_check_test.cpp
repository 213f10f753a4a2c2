/*
 * Runs HasDisplay over a table of environments, each given to it as a lookup function over a map,
 * so that no case has to change the process's own environment.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ui/display_check.h"

namespace purgix {
namespace {

TEST(DisplayCheck, FromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> env;
        bool expected;
    };
    // Platform names match whole, so "offscreenx" counts as unknown, while options after a colon
    // are accepted, as in "vnc:size=800x600".
    const Case cases[] = {
        {{}, false},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
        {{{"DISPLAY", ":0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{{"QT_QPA_PLATFORM", "minimal"}}, true},
        {{{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, true},
        {{{"QT_QPA_PLATFORM", "offscreen;xcb"}}, true},
        // platforms that themselves need a display server
        {{{"QT_QPA_PLATFORM", "xcb"}}, false},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, false},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, true},
        {{{"QT_QPA_PLATFORM", "offscreenx"}}, false},
    };
    for (const Case& c : cases) {
        // Answers as getenv does: null for an absent variable, an empty string for one set to
        // nothing, which the second case needs.
        const auto lookup = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        std::string shown;
        for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
        EXPECT_EQ(HasDisplay(lookup), c.expected) << shown;
    }
}

}  // namespace
}  // namespace purgix
