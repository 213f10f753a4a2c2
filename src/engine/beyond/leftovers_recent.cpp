// The recent-file lists: GTK's recently-used.xbel, rewritten without the
// destroyed files' entries, and KDE's one entry file per document.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>

#include "engine/util/file_uri.h"
#include "engine/beyond/leftovers.h"

namespace purgix {
namespace {

// Reads or writes `size` bytes of `data` from the file's start with `io`
// (a pread or a pwrite), as many calls as it takes: 0, or the system's
// error (EIO for a file that ends early).
template <typename Io>
SysError WholeRange(Io io, char* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t moved = io(data + done, size - done, static_cast<off_t>(done));
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) return moved < 0 ? errno : EIO;
        done += static_cast<std::size_t>(moved);
    }
    return 0;
}

// An attribute value as written, its character references undone.
std::string XmlUnescaped(std::string_view value) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        bool replaced = false;
        for (const auto& [entity, character] : kEntities)
            if (value.substr(i).starts_with(entity)) {
                text += character;
                i += entity.size() - 1;
                replaced = true;
                break;
            }
        if (!replaced) text += value[i];
    }
    return text;
}

// Where the start tag opened at `from` ends (past its '>'), quotes minded;
// npos when it does not.
std::size_t StartTagEnd(const std::string& text, std::size_t from) {
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (quote != 0) {
            if (text[i] == quote) quote = 0;
        } else if (text[i] == '"' || text[i] == '\'') {
            quote = text[i];
        } else if (text[i] == '>') {
            return i + 1;
        }
    }
    return std::string::npos;
}

// The value of attribute `name` in a start tag; empty when it has none.
std::string AttributeOf(std::string_view tag, std::string_view name) {
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const std::size_t end = tag.find(tag[i], i + 1);
        if (end == std::string_view::npos) return {};
        return XmlUnescaped(tag.substr(i + 1, end - i - 1));
    }
    return {};
}

// Calls `visit` with where each bookmark element starts and ends and the
// path it names (absolute, normalised), for bookmarks that name a local file.
template <typename Visit>
void ForEachBookmark(const std::string& text, Visit visit) {
    static constexpr std::string_view kOpen = "<bookmark", kClose = "</bookmark>";
    for (std::size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at + 1)) {
        const std::size_t after = at + kOpen.size();
        if (after >= text.size() ||
            !(std::isspace(static_cast<unsigned char>(text[after])) || text[after] == '>' || text[after] == '/'))
            continue;  // another element, as <bookmark:applications>
        const std::size_t tagEnd = StartTagEnd(text, after);
        if (tagEnd == std::string::npos) return;
        std::size_t end = tagEnd;
        if (text[tagEnd - 2] != '/') {
            const std::size_t close = text.find(kClose, tagEnd);
            if (close == std::string::npos) return;
            end = close + kClose.size();
        }
        if (const auto path = PathOfFileUri(AttributeOf(std::string_view(text).substr(at, tagEnd - at), "href")))
            visit(at, end, AbsolutePath(*path));
        at = end - 1;
    }
}

}  // namespace

std::string WithoutRecentEntries(const std::string& text, const std::set<std::string>& paths, int& removed) {
    removed = 0;
    std::string kept;
    std::size_t copied = 0;
    ForEachBookmark(text, [&](std::size_t at, std::size_t end, const std::string& path) {
        if (paths.count(path) == 0) return;
        // The entry goes with the blanks before it on its line and its line end.
        std::size_t from = at;
        while (from > copied && (text[from - 1] == ' ' || text[from - 1] == '\t')) --from;
        if (end < text.size() && text[end] == '\n') ++end;
        kept.append(text, copied, from - copied);
        copied = end;
        ++removed;
    });
    kept.append(text, copied, std::string::npos);
    return kept;
}

std::vector<std::string> RecentEntryPaths(const std::string& text) {
    std::vector<std::string> paths;
    ForEachBookmark(text, [&](std::size_t, std::size_t, const std::string& path) { paths.push_back(path); });
    return paths;
}

int RemoveRecentEntries(const std::string& listPath, const std::set<std::string>& paths, SysError& error,
                        bool& unread) {
    error = 0;
    unread = true;  // until the list was read whole
    UniqueFd list(::open(listPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!list.valid()) {
        if (errno == ENOENT) return 0;
        error = errno;
        // Refused for writing only: the list itself is there to read.
        unread = error != EACCES && error != EPERM && error != EROFS && error != ETXTBSY;
        return -1;
    }
    struct stat status {};
    if (::fstat(list.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        error = EINVAL;
        return -1;
    }
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    if ((error = WholeRange([&](char* at, std::size_t n, off_t from) { return ::pread(list.get(), at, n, from); },
                            text.data(), text.size())) != 0)
        return -1;
    unread = false;
    int removed = 0;
    std::string kept = WithoutRecentEntries(text, paths, removed);
    if (removed == 0) return 0;
    // Blanks after the root element are no part of the document.
    if (kept.size() < text.size()) {
        kept.append(text.size() - kept.size() - 1, ' ');
        kept += '\n';
    }
    if ((error = WholeRange([&](char* at, std::size_t n, off_t from) { return ::pwrite(list.get(), at, n, from); },
                            kept.data(), kept.size())) != 0)
        return -1;
    if (::fdatasync(list.get()) != 0) {
        error = errno;
        return -1;
    }
    return removed;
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
