// The pass-count texts and how they read, shared by the rule's own test and
// the main window's data-exchange test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace purgix::test {

struct PassCountCase {
    std::string text;
    std::optional<std::uint32_t> value;  // nullopt: refused
};

inline const std::vector<PassCountCase>& PassCountCases() {
    static const std::vector<PassCountCase> cases = {
        {"10", 10u},
        {"  25  ", 25u},
        {"+7", 7u},
        {"0", 0u},
        {"00", 0u},
        {"007", 7u},
        {"\t12\t", 12u},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-3", std::nullopt},
        {"  -3", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"+0", std::nullopt},
        {"+", std::nullopt},
        {"abc", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"++5", std::nullopt},
        {"+-5", std::nullopt},
        {"12\xc3\xa9", std::nullopt},  // a non-ASCII letter after the digits
        // saturation at the largest unsigned 32-bit number
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},
        {"99999999999999999999", 4294967295u},
        // only the first 31 characters are read: the x is the 32nd
        {"5" + std::string(30, ' ') + "x", 5u},
        {"5" + std::string(29, ' ') + "x", std::nullopt},
        {std::string(30, ' ') + "7", 7u},
        {std::string(31, ' ') + "7", std::nullopt},
    };
    return cases;
}

}  // namespace purgix::test
