// Where overwriting a file in place cannot reach its old data: the file
// system of a folder, and for one on a block device, whether that device is
// flash storage.
//
// Everything the check asks of the machine goes through StorageProbe, so a
// test can answer with any file system and any chain of devices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/storage_summary.h"

namespace purgix {

// The file system something lies on.
struct FileSystemIdentity {
    std::uint32_t magic = 0;   // fstatfs f_type
    std::string typeName;      // from /proc/self/mountinfo; empty when not found
    std::uint64_t device = 0;  // st_dev
};

class StorageProbe {
public:
    virtual ~StorageProbe() = default;
    // The file system of an open descriptor; nullopt when it cannot be read.
    virtual std::optional<FileSystemIdentity> IdentifyDescriptor(int fd) = 0;
    // The file system of the file at `path` (a loop device's backing file).
    virtual std::optional<FileSystemIdentity> IdentifyFile(const std::string& path) = 0;
    // A small file under /sys without its trailing line feed; nullopt when
    // it cannot be read.
    virtual std::optional<std::string> ReadSysFile(const std::string& path) = 0;
    // The names in a folder under /sys; empty when it has none or cannot be read.
    virtual std::vector<std::string> ListSysFolder(const std::string& path) = 0;
};

// The probe of this machine.
StorageProbe& RealStorageProbe();

// Whether the file system may give a file a new inode number once the file
// leaves the kernel's cache: FAT and exFAT in the kernel, and every FUSE
// mount ("fuse", "fuseblk", with or without a subtype).
bool RenumbersInodes(const FileSystemIdentity& fs);

// The reasons to warn about the files directly in the folder open as
// `folderFd`, each once; empty when overwriting reaches the old data.
std::vector<StorageFinding> CheckFolderStorage(int folderFd, StorageProbe& probe);

}  // namespace purgix
