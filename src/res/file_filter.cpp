/*
 * Cuts a filter text into pairs and rewrites a pattern for a Linux dialog. Both functions walk a
 * string_view by trimming it from the front, and return copies that no longer depend on the input.
 */
#include "res/file_filter.h"

namespace purgix {

std::vector<FileFilter> ParseFilterList(std::string_view text) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto bar = text.find('|');
        parts.push_back(text.substr(0, bar));
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
    }
    std::vector<FileFilter> filters;
    // The i + 1 bound leaves out a last description without a pattern. "All (*.*)|*.*||" splits
    // into four parts, the last two empty, so the loop takes one pair and stops at i = 2.
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
        filters.push_back({std::string(parts[i]), std::string(parts[i + 1])});
    return filters;
}

std::string NativePattern(std::string_view pattern) {
    std::string out;
    while (!pattern.empty()) {
        const auto semi = pattern.find(';');
        std::string_view one = pattern.substr(0, semi);
        if (!out.empty()) out += ' ';
        // Only an entry that is exactly "*.*" is widened: "*.txt;*.*" becomes "*.txt *".
        out += one == "*.*" ? std::string_view("*") : one;
        if (semi == std::string_view::npos) break;
        pattern.remove_prefix(semi + 1);
    }
    return out;
}

}  // namespace purgix
