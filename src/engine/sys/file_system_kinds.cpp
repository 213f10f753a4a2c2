#include "engine/sys/file_system_kinds.h"

#include <dirent.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace purgix {
namespace {

constexpr auto kCow = StorageKind::CopyOnWrite;
constexpr auto kRemote = StorageKind::NetworkOrUserSpace;
constexpr auto kWhole = CommitScope::WholeFileSystem;
constexpr auto kThenOne = CommitScope::WholeThenOneFile;
constexpr auto kEach = CommitScope::EachFile;
constexpr auto kNoJournal = JournalErase::None;
constexpr std::optional<StorageKind> kOrdinary;

// clang-format off
constexpr FileSystemKind kKinds[] = {
//   name         magic       storage               commit scope            journal                       trim   shares renumbers
    {"ext2",      0xEF53,     kOrdinary,            kWhole,                 JournalErase::WhereJournaled, true,  false, false},
    {"ext3",      0xEF53,     kOrdinary,            kWhole,                 JournalErase::WhereJournaled, true,  false, false},
    {"ext4",      0xEF53,     kOrdinary,            kWhole,                 JournalErase::WhereJournaled, true,  false, false},
    {"xfs",       0x58465342, kOrdinary,            kWhole,                 JournalErase::NotOnline,      true,  true,  false},
    {"btrfs",     0x9123683E, kCow,                 kWhole,                 JournalErase::TreeBlocks,     false, true,  false},
    {"f2fs",      0xF2F52010, kCow,                 kWhole,                 kNoJournal,                   false, false, false},
    {"zfs",       0x2FC12FC1, kCow,                 kEach,                  kNoJournal,                   false, false, false},
    {"bcachefs",  0xCA451A4E, kCow,                 kEach,                  kNoJournal,                   false, true,  false},
    {"nilfs2",    0x3434,     kCow,                 kEach,                  kNoJournal,                   false, false, false},
    {"ocfs2",     0x7461636F, kOrdinary,            kEach,                  kNoJournal,                   false, true,  false},
    {"tmpfs",     0x01021994, StorageKind::Memory,  CommitScope::NotNeeded, kNoJournal,                   false, false, false},
    {"ramfs",     0x858458F6, StorageKind::Memory,  CommitScope::NotNeeded, kNoJournal,                   false, false, false},
    {"vfat",      0x4D44,     kOrdinary,            kThenOne,               kNoJournal,                   false, false, true},
    {"msdos",     0x4D44,     kOrdinary,            kThenOne,               kNoJournal,                   false, false, true},
    {"exfat",     0x2011BAB0, kOrdinary,            kThenOne,               kNoJournal,                   false, false, true},
    {"ntfs3",     0,          kOrdinary,            kThenOne,               kNoJournal,                   false, false, false},
    {"overlay",   0x794C7630, StorageKind::Overlay, kEach,                  kNoJournal,                   false, false, false},
    // FUSE: the server's subtype follows a dot ("fuse.sshfs"); see ByName.
    {"fuse",      0x65735546, kRemote,              kEach,                  kNoJournal,                   false, false, true},
    {"fuseblk",   0x65735546, kRemote,              kEach,                  kNoJournal,                   false, false, true},
    {"nfs",       0x6969,     kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"nfs4",      0x6969,     kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"cifs",      0xFF534D42, kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"smb2",      0xFE534D42, kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"smb3",      0xFE534D42, kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"smbfs",     0x517B,     kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"virtiofs",  0,          kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"9p",        0x01021997, kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"ceph",      0x00C36400, kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"glusterfs", 0,          kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"afs",       0x6B414653, kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"coda",      0x73757245, kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"lustre",    0x0BD00BD0, kRemote,              kEach,                  kNoJournal,                   false, false, false},
    {"orangefs",  0x20030528, kRemote,              kEach,                  kNoJournal,                   false, false, false},
};
// clang-format on

}  // namespace

const FileSystemKind* FileSystemKindByName(std::string_view type) {
    // A FUSE server names itself after a dot: fuse.sshfs, fuseblk.ntfs-3g.
    if (const std::size_t dot = type.find('.'); dot != std::string_view::npos) {
        const std::string_view base = type.substr(0, dot);
        if (base != "fuse" && base != "fuseblk") return nullptr;
        type = base;
    }
    for (const FileSystemKind& kind : kKinds)
        if (kind.name == type) return &kind;
    return nullptr;
}

const FileSystemKind* FileSystemKindByMagic(std::uint32_t magic) {
    if (magic == 0) return nullptr;
    for (const FileSystemKind& kind : kKinds)
        if (kind.magic == magic) return &kind;
    return nullptr;
}

const FileSystemKind* FileSystemKindOf(const FileSystemIdentity& fs) {
    return fs.typeName.empty() ? FileSystemKindByMagic(fs.magic) : FileSystemKindByName(fs.typeName);
}

bool RunsJournal(std::uint64_t device) {
    char target[4096];
    const std::string link = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) return false;
    const std::string path(target, static_cast<std::size_t>(length));
    const std::string name = path.substr(path.rfind('/') + 1) + "-";
    DIR* journals = nullptr;
    do {
        journals = ::opendir("/proc/fs/jbd2");
    } while (journals == nullptr && errno == EINTR);
    if (journals == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(journals))
        if (std::string(entry->d_name).starts_with(name)) found = true;
    ::closedir(journals);
    return found;
}

}  // namespace purgix
