// Hears of what other programs do to the targets once the last pass is
// written, until each is deleted.
//
// The look before a target is renamed compares what the file shows, but a
// program may write it after that look, or write it before and put its old
// modification time back (rsync -t, cp -p, tar x and sync clients do), and
// the job's own rename changes the file's change time. The kernel keeps no
// count of a file's changes for programs to read, so the job watches the
// targets' folders instead (inotify): any write, attribute change or close
// after writing that another program makes to a name is heard, up to the
// deletion of that name.
//
// What the job itself does after the last pass makes no such event: it
// reads, renames and deletes, and the descriptors it opened for writing are
// closed only after their names are gone, which the watch leaves out. On a
// FUSE or network file system, only what was done through this machine's
// mount is heard.
#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/sys/file_system.h"

namespace purgix {

class TargetWatch {
public:
    // Watches the held folders `folders` (descriptors, by the job's folder
    // index). Once the system stopped watching a folder, every name of it
    // counts as changed; once it says it lost events (its queue overflowed),
    // a name counts as changed unless its own state shows it was not (see
    // Heard): nothing unheard is taken for unchanged.
    TargetWatch(FileSystem& fs, const std::vector<int>& folders);
    // Why folder `folder` could not be watched (the limits of inotify), 0
    // when it is: there only the look before the rename protects its targets.
    SysError WatchFailure(std::size_t folder) const { return failures_[folder]; }
    TargetWatch(const TargetWatch&) = delete;
    TargetWatch& operator=(const TargetWatch&) = delete;

    // Takes in every event waiting (one call to the system), so that the
    // system's queue never overflows while the job is busy elsewhere.
    // Listen, Heard and Forget may be called from several threads at once
    // (the removal of different folders side by side).
    void Listen();
    // Whether `name` of folder `folder` was written or had its attributes
    // changed since the watch began, or since it was last asked about, as
    // far as the events taken in tell. Where events were lost, true unless
    // `stateShowsNoChange` (the caller compared a change time no program can
    // set back, and found it as the last pass left it).
    bool Heard(std::size_t folder, const std::string& name, bool stateShowsNoChange = false);
    // Whether the system lost events of the watch: what the job then knows of
    // its targets is their state alone.
    bool LostEvents();
    // Listen, then Heard.
    bool Changed(std::size_t folder, const std::string& name) {
        Listen();
        return Heard(folder, name);
    }
    // Forgets what was heard of `name` of `folder` (a name about to be taken
    // by another file).
    void Forget(std::size_t folder, const std::string& name);
    // Stops watching, once every target is deleted or left: the system
    // then frees its watches while the job ends. Closing a watch that still
    // holds them waits until no reader of them can remain, up to 20 ms here
    // after the last deletion. Any name asked about afterwards counts as
    // changed.
    void Stop();
    // The system's descriptor of the watch (-1 where there is none).
    int descriptor() const { return inotify_.get(); }

private:
    FileSystem& fs_;
    UniqueFd inotify_;
    std::vector<int> watches_;                                    // by folder; -1 where the folder is not watched
    std::unordered_map<int, std::vector<std::size_t>> folderOf_;  // the folders of each watch
    std::vector<SysError> failures_;                              // by folder: why it is not watched
    std::vector<bool> deaf_;                                      // by folder: no longer watched
    bool lost_ = false;                                           // the system's queue overflowed
    std::mutex mutex_;                                            // over what was heard, and the reads that take it in
    std::set<std::pair<std::size_t, std::string>> heard_;
};

}  // namespace purgix
