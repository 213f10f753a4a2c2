// The map of where an open file's bytes lie (FIEMAP), walked a page of
// extents at a time.
#pragma once

#include <linux/fiemap.h>

#include <cstdint>
#include <functional>

namespace purgix {

// Calls `each` with every extent of `file` in order, asking the map with
// `flags` (FIEMAP_FLAG_SYNC to have delayed writes placed first), until
// `each` returns false or the last extent has been seen. 0, or the errno of
// the look that failed. `ask` makes the FS_IOC_FIEMAP call (the file
// system's, which retries it when interrupted).
using AskExtents = std::function<int(int file, fiemap* map)>;
int ForEachExtent(int file, std::uint32_t flags, const std::function<bool(const fiemap_extent&)>& each,
                  const AskExtents& ask);

}  // namespace purgix
