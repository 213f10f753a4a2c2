// A file system for tests of the count at sizes no test should make on a
// disk: one real (empty) folder is opened, and its listing and the looks at
// its names are made up from a table of entries. Every other call fails.
// Looks may come from several threads at once.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sys/file_system.h"

namespace purgix::test {

// Answers the calls a count makes of a folder from a table held in memory. The constructor indexes
// the table by name and tallies how many regular names share each inode; ListFolder then hands out
// the names, and StatAt turns one name into a status with its link count. The descriptor from
// OpenFolder is real, but the listing and the looks ignore it, so whatever folder is asked for has
// the same content. After construction the table and both maps are only read, which is why
// concurrent looks need no lock.
class SyntheticFolder final : public FileSystem {
public:
    // Entries left at inode 0 count as names of one file: three regular ones with the default
    // would each report 3 links.
    struct Entry {
        std::string name;
        FileKind kind = FileKind::Regular;
        std::uint64_t inode = 0;  // names of one inode are hard links of one file
        bool gone = false;        // listed, but gone when looked at
    };

    // `realFolder` is opened for every OpenFolder; `entries` are its listing.
    SyntheticFolder(std::string realFolder, std::vector<Entry> entries)
        : realFolder_(std::move(realFolder)), entries_(std::move(entries)) {
        // Reads the member, as the parameter of nearly the same name has been moved from by now.
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            // emplace keeps the first entry of a repeated name, so a look at a duplicate gets the
            // first one's data although both are listed.
            byName_.emplace(entries_[i].name, i);
            // Regular entries with inodes 5, 5 and 9 give links_[5] = 2 and links_[9] = 1. A gone
            // entry is tallied too, so its surviving partner still reports 2.
            if (entries_[i].kind == FileKind::Regular) ++links_[entries_[i].inode];
        }
    }

    SysError OpenFolder(const std::string&, UniqueFd& folder) override {
        // Each call opens a new descriptor, owned by the caller's UniqueFd. O_DIRECTORY makes the
        // open fail if the path is not a folder.
        folder = UniqueFd(::open(realFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return folder.valid() ? 0 : errno;
    }
    SysError ListFolder(int, std::vector<FolderEntry>& entries) override {
        entries.clear();
        // Gone entries are listed as well: they stand for files that vanish between the listing
        // and the look.
        for (const Entry& e : entries_) entries.push_back({e.name, e.kind});
        return 0;
    }
    SysError StatAt(int, const std::string& name, FileStatus& status) override {
        const auto found = byName_.find(name);
        // An unknown name and a gone one give the same ENOENT, as a real folder would.
        if (found == byName_.end() || entries_[found->second].gone) return ENOENT;
        const Entry& e = entries_[found->second];
        status = {};
        status.kind = e.kind;
        status.id = {kDevice, e.inode};
        // at() never inserts, unlike operator[], so looks from several threads leave the map
        // unchanged.
        status.links = links_.at(e.inode);
        return 0;
    }
    SysError StatOpen(int, FileStatus&) override { return ENOSYS; }
    bool InodeNumbersLast(int) override { return true; }
    SysError OpenRegularForUpdate(int, const std::string&, UniqueFd&, FileStatus&) override { return ENOSYS; }
    SysError OpenRegularForReading(int, const std::string&, UniqueFd&, FileStatus&) override { return ENOSYS; }
    SysError ClearReadOnly(int, const std::string&, const FileId&) override { return ENOSYS; }
    SysError WriteAt(int, const char*, std::size_t, std::uint64_t, std::size_t& written) override {
        // The count is set even on failure, so a caller that reads it finds 0 and not a leftover
        // value.
        written = 0;
        return ENOSYS;
    }
    SysError ReadAt(int, char*, std::size_t, std::uint64_t, std::size_t& read) override {
        read = 0;
        return ENOSYS;
    }
    SysError SetDirectReads(int, bool) override { return ENOSYS; }
    SysError DropCachedPages(int) override { return ENOSYS; }
    SysError StartWriteBack(int) override { return ENOSYS; }
    SysError DataRanges(int, std::uint64_t, std::vector<ByteRange>&) override { return ENOSYS; }
    SysError PunchHole(int, const ByteRange&) override { return ENOSYS; }
    SysError FreeSpace(int, std::uint64_t&, std::uint64_t&) override { return ENOSYS; }
    SysError SyncData(int) override { return ENOSYS; }
    SysError SyncFileSystem(int) override { return ENOSYS; }
    CommitScope CommitScopeOf(int) override { return CommitScope::EachFile; }
    SysError RenameNoReplace(int, const std::string&, const std::string&) override { return ENOSYS; }
    SysError HoldForRemoval(int, const std::string&, UniqueFd&) override { return ENOSYS; }
    SysError Unlink(int, const std::string&) override { return ENOSYS; }
    SysError SyncFolder(int) override { return ENOSYS; }
    SysError Duplicate(int, UniqueFd&) override { return ENOSYS; }
    SysError IdentifyFileSystem(int, FileSystemIdentity&) override { return ENOSYS; }
    SysError MountOf(int, MountEntry&) override { return ENOSYS; }
    SysError ForEachExtent(int, std::uint32_t, const std::function<bool(const fiemap_extent&)>&) override {
        return ENOSYS;
    }
    SysError EraseJournal(int) override { return ENOSYS; }
    SysError TrimRange(int, const ByteRange&) override { return ENOSYS; }
    SysError OpenWatch(UniqueFd&) override { return ENOSYS; }
    SysError AddWatch(int, int, std::uint32_t, int&) override { return ENOSYS; }
    SysError ReadWatch(int, char*, std::size_t, std::size_t& read) override {
        read = 0;
        return ENOSYS;
    }
    void RemoveWatch(int, int) override {}
    SysError HoldFolder(int, const std::string&, UniqueFd&, FileStatus&) override { return ENOSYS; }
    SysError ShownPath(int, std::string&) override { return ENOSYS; }
    SysError MayRun(const std::string&) override { return ENOSYS; }
    SysError RunsAsRoot(const std::string&, bool&) override { return ENOSYS; }
    bool RunsPrivileged() override { return false; }
    bool DataInline(int) override { return false; }

    SysError OpenFolderAt(int, const std::string&, UniqueFd&) override { return ENOSYS; }
    SysError CreateEmptyFile(int, const std::string&, UniqueFd&, FileStatus&) override { return ENOSYS; }
    SysError OpenFillFile(int, const std::string&, UniqueFd&) override { return ENOSYS; }
    SysError MakeFolderAt(int, const std::string&) override { return ENOSYS; }
    SysError RemoveFolderAt(int, const std::string&) override { return ENOSYS; }
    SysError SpaceOf(int, Space&) override { return ENOSYS; }
    SysError Ext4Reserve(std::uint64_t, std::uint64_t&) override { return ENOSYS; }

    // Shared by all entries, so two ids differ only by inode, and equal inodes mean one file.
    static constexpr std::uint64_t kDevice = 77;

private:
    std::string realFolder_;
    std::vector<Entry> entries_;
    // Values are positions in entries_, valid because the table never changes after construction.
    std::unordered_map<std::string, std::size_t> byName_;
    // From inode to its number of regular names, the link count StatAt reports.
    std::unordered_map<std::uint64_t, std::uint64_t> links_;
};

}  // namespace purgix::test
