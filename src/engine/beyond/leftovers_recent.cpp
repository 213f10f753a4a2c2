// The recent-file lists: GTK's recently-used.xbel, rewritten without the
// destroyed files' entries, and KDE's one entry file per document.
#include <cerrno>

#include "engine/beyond/leftover_names.h"
#include "engine/beyond/leftovers.h"

namespace purgix {
namespace {

// The kernel's word for why the list could not be opened, as a reason to leave it.
LeftReason OpenFailureReason(SysError error) {
    switch (error) {
        case ELOOP: return LeftReason::SymbolicLink;  // never written through
        case EINVAL: return LeftReason::NotRegular;
        default: return LeftReason::CouldNotOpen;
    }
}

LeftReason FormReason(RecentListForm form) {
    switch (form) {
        case RecentListForm::Valid:
        case RecentListForm::NotValid: return LeftReason::NotAValidList;
        case RecentListForm::NotUtf8: return LeftReason::NotUtf8;
    }
    return LeftReason::NotAValidList;
}

// Whether `now` is still the file `then` was: the same one, as long, not
// changed since (its change time moves with every write, also one that keeps
// the length).
bool SameFile(const FileStatus& then, const FileStatus& now) {
    return then.id == now.id && then.length == now.length && then.changed == now.changed;
}

}  // namespace

SysError ReadWholeFile(FileSystem& fs, int fd, const FileStatus& status, std::string& text) {
    text.assign(status.length, '\0');
    for (std::size_t done = 0; done < text.size();) {
        std::size_t read = 0;
        if (const SysError error = fs.ReadAt(fd, text.data() + done, text.size() - done, done, read)) return error;
        if (read == 0) return EAGAIN;
        done += read;
    }
    FileStatus after;
    if (const SysError error = fs.StatOpen(fd, after)) return error;
    return SameFile(status, after) ? 0 : EAGAIN;
}

namespace {

// Writes `text` over the open file's first bytes and commits it.
SysError WriteWhole(FileSystem& fs, int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        std::size_t written = 0;
        if (const SysError error = fs.WriteAt(fd, text.data() + done, text.size() - done, done, written)) return error;
        if (written == 0) return EIO;
        done += written;
    }
    return fs.SyncData(fd);
}

// How often the list is read again when it was replaced (GTK writes a new
// copy, then renames it over the old one) while it was being edited.
constexpr int kReads = 3;

}  // namespace

RecentListRead ReadRecentListFile(FileSystem& fs, const std::string& listPath, const std::vector<std::string>* names) {
    RecentListRead outcome;
    UniqueFd folder;
    if (const SysError error = fs.OpenFolder(FolderOf(listPath), folder)) {
        if (error != ENOENT) outcome.left = LeftAlone{listPath, LeftReason::CouldNotOpen, error};
        return outcome;
    }
    UniqueFd list;
    FileStatus status;
    SysError error = fs.OpenRegularForReading(folder.get(), NameOf(listPath), list, status);
    if (error != 0) {
        if (error != ENOENT) outcome.left = LeftAlone{listPath, OpenFailureReason(error), error == ELOOP ? 0 : error};
        return outcome;
    }
    if ((error = ReadWholeFile(fs, list.get(), status, outcome.text)) != 0) {
        outcome.left = LeftAlone{listPath, LeftReason::CouldNotRead, error};
        outcome.text.clear();
        return outcome;
    }
    outcome.status = status;
    if (names != nullptr && !RecentListMayName(outcome.text, *names)) {
        outcome.ruledOut = true;
        return outcome;
    }
    outcome.reading = ReadRecentList(outcome.text);
    if (outcome.reading.form != RecentListForm::Valid)
        outcome.left = LeftAlone{listPath, FormReason(outcome.reading.form), 0};
    return outcome;
}

bool RecentListUnchanged(FileSystem& fs, const std::string& listPath, const RecentListRead& read) {
    UniqueFd folder;
    FileStatus now;
    SysError error = fs.OpenFolder(FolderOf(listPath), folder);
    if (error == 0) error = fs.StatAt(folder.get(), NameOf(listPath), now);
    if (read.status) return error == 0 && SameFile(*read.status, now);
    return error == ENOENT && !read.left;  // missing then and now
}

RecentListEdit RemoveRecentEntries(FileSystem& fs, const std::string& listPath, const std::set<std::string>& paths) {
    RecentListEdit edit;
    UniqueFd folder;
    if (const SysError error = fs.OpenFolder(FolderOf(listPath), folder)) {
        if (error != ENOENT) edit.left = LeftAlone{listPath, LeftReason::CouldNotOpen, error};
        return edit;
    }
    const std::string name = NameOf(listPath);
    for (int read = 0; read < kReads; ++read) {
        UniqueFd list;
        FileStatus status;
        SysError error = fs.OpenRegularForUpdate(folder.get(), name, list, status);
        if (error == ENOENT) return edit;  // no list, or no longer: it names nothing
        if (error != 0) {
            edit.left = LeftAlone{listPath, OpenFailureReason(error), error == ELOOP ? 0 : error};
            return edit;
        }
        std::string text;
        if ((error = ReadWholeFile(fs, list.get(), status, text)) == EAGAIN) continue;
        if (error != 0) {
            edit.left = LeftAlone{listPath, LeftReason::CouldNotRead, error};
            return edit;
        }
        int removed = 0;
        RecentListForm form = RecentListForm::Valid;
        const std::string kept = WithoutRecentEntries(text, ReadRecentList(text), paths, removed, form);
        if (form != RecentListForm::Valid) {
            edit.left = LeftAlone{listPath, FormReason(form), 0};
            return edit;
        }
        if (removed == 0) return edit;
        // Just before the write: the name still holds the list read, unchanged.
        FileStatus now;
        if ((error = fs.StatAt(folder.get(), name, now)) == ENOENT || (error == 0 && !SameFile(status, now))) continue;
        if (error == 0) error = WriteWhole(fs, list.get(), kept);
        FileStatus written;
        if (error == 0) error = fs.StatOpen(list.get(), written);
        if (error != 0) {
            edit.left = LeftAlone{listPath, LeftReason::WriteFailed, error};
            return edit;
        }
        // After the commit: what the name holds is the list written, or the
        // live list is another copy, to be read again.
        if ((error = fs.StatAt(folder.get(), name, now)) == ENOENT || (error == 0 && !SameFile(written, now))) continue;
        if (error != 0) {
            edit.left = LeftAlone{listPath, LeftReason::CouldNotOpen, error};
            return edit;
        }
        edit.removed = static_cast<std::uint64_t>(removed);
        return edit;
    }
    edit.left = LeftAlone{listPath, LeftReason::Changed, 0};
    return edit;
}

std::string PathOfKdeEntry(const std::string& text, const std::string& home) {
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string_view line = std::string_view(text).substr(from, end - from);
        from = end + 1;
        if (!line.starts_with("URL")) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        if (key != "URL" && key != "URL[$e]") continue;
        std::string value(line.substr(equals + 1));
        while (!value.empty() && (value.front() == ' ')) value.erase(value.begin());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
        // KDE writes the home folder as $HOME, with or without a scheme before it.
        for (const std::string_view prefix : {"file://$HOME", "file:$HOME", "$HOME"})
            if (std::string_view(value).starts_with(prefix)) {
                value = "file://" + FileUri(home).substr(7) + value.substr(prefix.size());
                break;
            }
        if (const auto path = PathOfFileUri(value)) return *path;
        return {};
    }
    return {};
}

}  // namespace purgix
