// A stretch of a file's bytes.
#pragma once

#include <cstdint>

namespace purgix {

// The bytes [begin, end) of a file.
struct ByteRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    constexpr std::uint64_t size() const { return end - begin; }
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

}  // namespace purgix
