#include "engine/job/target_watch.h"

#include <sys/inotify.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace purgix {
namespace {

// A write, an attribute change (chmod, a time put back, a truncation's
// time), a close after writing (what a program wrote through mmap), and
// nothing after a name is gone.
constexpr std::uint32_t kHeard = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_EXCL_UNLINK | IN_ONLYDIR;

}  // namespace

TargetWatch::TargetWatch(FileSystem& fs, const std::vector<int>& folders)
    : fs_(fs), watches_(folders.size(), -1), failures_(folders.size(), 0), deaf_(folders.size(), false) {
    if (const SysError e = fs_.OpenWatch(inotify_)) {
        std::fill(failures_.begin(), failures_.end(), e);
        return;
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (const SysError e = fs_.AddWatch(inotify_.get(), folders[i], kHeard, watches_[i])) {
            watches_[i] = -1;
            failures_[i] = e;
        } else {
            // Two held folders may be one folder, reached by two paths: one watch.
            folderOf_[watches_[i]].push_back(i);
        }
    }
}

void TargetWatch::Listen() {
    if (!inotify_.valid()) return;
    const std::lock_guard lock(mutex_);
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        std::size_t n = 0;
        if (fs_.ReadWatch(inotify_.get(), buffer, sizeof buffer, n) != 0 || n == 0) return;  // 0: nothing more waits
        for (std::size_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                lost_ = true;
                continue;
            }
            const auto folders = folderOf_.find(event->wd);
            if (folders == folderOf_.end()) continue;
            for (const std::size_t index : folders->second) {
                // A folder that stopped being watched (unmounted, or gone) hears nothing more.
                if (event->mask & IN_IGNORED) deaf_[index] = true;
                if (event->len > 0 && (event->mask & (IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE)))
                    heard_.emplace(index, std::string(event->name));
            }
        }
    }
}

bool TargetWatch::Heard(std::size_t folder, const std::string& name, bool stateShowsNoChange) {
    const std::lock_guard lock(mutex_);
    if (deaf_[folder]) return true;
    const bool heard = heard_.erase({folder, name}) != 0;
    return heard || (lost_ && !stateShowsNoChange);
}

bool TargetWatch::LostEvents() {
    const std::lock_guard lock(mutex_);
    return lost_;
}

void TargetWatch::Forget(std::size_t folder, const std::string& name) {
    const std::lock_guard lock(mutex_);
    heard_.erase({folder, name});
}

void TargetWatch::Stop() {
    const std::lock_guard lock(mutex_);
    for (const auto& [watch, folders] : folderOf_) fs_.RemoveWatch(inotify_.get(), watch);
    folderOf_.clear();
    std::fill(watches_.begin(), watches_.end(), -1);
    std::fill(deaf_.begin(), deaf_.end(), true);
}

}  // namespace purgix
