// A reflink copy or a snapshot shares a file's blocks: overwriting the file
// gives it new blocks and the old bytes stay in the other copy. The extent
// map (FIEMAP) marks such blocks shared, on the file systems that share
// extents at all (btrfs, xfs with reflink, bcachefs, ocfs2); elsewhere the
// look would only cost.
#pragma once

#include <string>

#include "engine/sys/file_system.h"

namespace purgix {

// Whether the file system holding the open folder `folder` can share extents.
bool MayShareExtents(FileSystem& fs, int folder);

// Whether regular file `name` of `folder` has a shared extent (false when it
// cannot be looked at).
bool HasSharedExtents(FileSystem& fs, int folder, const std::string& name);

}  // namespace purgix
