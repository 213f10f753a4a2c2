#include "engine/sys/commit_scope.h"

#include "engine/sys/file_system_kinds.h"

namespace purgix {

CommitScope CommitScopeOf(const FileSystemIdentity& fs) {
    // A FUSE mount is named "fuse", "fuseblk" or "fuse.<driver>", whatever
    // the driver serves: each file's own commit reaches the server.
    const FileSystemKind* kind = FileSystemKindOf(fs);
    return kind != nullptr ? kind->scope : CommitScope::EachFile;
}

}  // namespace purgix
