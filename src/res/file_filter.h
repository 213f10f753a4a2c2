// The file dialog's filter list, written as "description|pattern|...||".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace purgix {

struct FileFilter {
    std::string description;
    std::string pattern;  // as written, e.g. "*.*"
};

// Splits a filter text at its '|' joints into (description, pattern) pairs.
// The list ends at the first empty description, so "All (*.*)|*.*||"
// yields exactly one filter.
std::vector<FileFilter> ParseFilterList(std::string_view text);

// The pattern as a Linux file dialog must read it: "*.*" means every file,
// names without a dot included, which on Linux is "*". Several patterns are
// separated by ';' in the filter text and by a space in the result.
std::string NativePattern(std::string_view pattern);

}  // namespace purgix
