/*
 * Filters argv in one pass, keeping order and duplicates; one flag records whether a dash still
 * marks an option.
 */
#include "ui/startup_paths.h"

#include <string_view>

namespace purgix {

std::vector<std::string> StartupPaths(int argc, const char* const* argv) {
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is dropped too; after "--", even a second "--" is kept.
        if (!optionsEnded && argument.starts_with('-')) continue;
        paths.emplace_back(argument);
    }
    return paths;
}

}  // namespace purgix
