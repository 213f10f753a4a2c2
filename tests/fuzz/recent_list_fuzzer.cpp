// libFuzzer's target for the editing of GTK's recent-file list. The first
// byte chooses which entries name destroyed files (entry i when bit i % 8 is
// set); the rest is the list. On every list that both libxml2 and GLib's own
// bookmark parser accept, the edited list must be the same length, differ
// only by blanks, still be accepted by both, and hold every other entry:
// GLib reads the same bookmarks in it as in the old list without the
// destroyed files' ones, libxml2 the same elements, and each lies on its
// old bytes. And a list is never ruled out unparsed for the last path
// segment of any file GLib or the parse reads in it.
#include <glib.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/beyond/leftover_names.h"
#include "engine/beyond/recent_list.h"

namespace {

using purgix::PathOfFileUri;

[[noreturn]] void Finding(const char* what, const std::string& list) {
    std::fprintf(stderr, "recent list fuzzer: %s\n", what);
    std::fwrite(list.data(), 1, list.size(), stderr);
    std::fputc('\n', stderr);
    std::abort();
}

bool LibxmlAccepts(const std::string& text) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return false;
    xmlFreeDoc(doc);
    return true;
}

// GLib's reading of the list, as GTK reads it; null when it refuses it.
GBookmarkFile* GlibReading(const std::string& text) {
    GBookmarkFile* bookmarks = g_bookmark_file_new();
    if (!g_bookmark_file_load_from_data(bookmarks, text.data(), text.size(), nullptr)) {
        g_bookmark_file_free(bookmarks);
        return nullptr;
    }
    return bookmarks;
}

// What GLib reads of each bookmark: its URI, texts, MIME type, groups and
// applications with their counts (an unreadable time stamp reads as now, so
// the stamps are left out).
std::string GlibView(GBookmarkFile* bookmarks) {
    std::string view;
    const auto add = [&](const gchar* text) {
        view += text != nullptr ? text : "(none)";
        view += '\n';
    };
    gsize count = 0;
    gchar** uris = g_bookmark_file_get_uris(bookmarks, &count);
    for (gsize i = 0; i < count; ++i) {
        add(uris[i]);
        for (gchar* (*get)(GBookmarkFile*, const gchar*, GError**) :
             {g_bookmark_file_get_title, g_bookmark_file_get_description, g_bookmark_file_get_mime_type}) {
            gchar* text = get(bookmarks, uris[i], nullptr);
            add(text);
            g_free(text);
        }
        gsize n = 0;
        gchar** groups = g_bookmark_file_get_groups(bookmarks, uris[i], &n, nullptr);
        for (gsize g = 0; g < n; ++g) add(groups[g]);
        g_strfreev(groups);
        gchar** apps = g_bookmark_file_get_applications(bookmarks, uris[i], &n, nullptr);
        for (gsize a = 0; a < n; ++a) {
            gchar* exec = nullptr;
            guint uses = 0;
            g_bookmark_file_get_application_info(bookmarks, uris[i], apps[a], &exec, &uses, nullptr, nullptr);
            add(apps[a]);
            add(exec);
            view += std::to_string(uses) + '\n';
            g_free(exec);
        }
        g_strfreev(apps);
    }
    g_strfreev(uris);
    return view;
}

// The last segment of `path`, as a file's name.
std::string LastSegment(const std::string& path) {
    const std::string normal = purgix::AbsolutePath(path);
    return normal.substr(normal.rfind('/') + 1);
}

// Every file GLib reads in the list, and every one the parse reads, is one
// the list may name without parsing it.
void CheckNotRuledOut(GBookmarkFile* bookmarks, const purgix::RecentListReading& reading, const std::string& list) {
    std::vector<std::string> paths;
    gsize count = 0;
    gchar** uris = g_bookmark_file_get_uris(bookmarks, &count);
    for (gsize i = 0; i < count; ++i)
        if (const std::optional<std::string> path = PathOfFileUri(uris[i])) paths.push_back(*path);
    g_strfreev(uris);
    for (const purgix::RecentListEntry& entry : reading.entries)
        if (entry.path) paths.push_back(*entry.path);
    for (const std::string& path : paths)
        if (!purgix::RecentListMayName(list, {LastSegment(path)})) Finding("a list naming a file is ruled out", list);
}

bool IsTarget(const std::optional<std::string>& path, const std::set<std::string>& targets) {
    return path && targets.count(purgix::AbsolutePath(*path)) > 0;
}

// libxml2's own serialisation of every bookmark of the list that names no target.
std::vector<std::string> OtherBookmarks(const std::string& text, const std::set<std::string>& targets) {
    std::vector<std::string> found;
    xmlTextReaderPtr reader = xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (reader == nullptr) return found;
    while (xmlTextReaderRead(reader) == 1) {
        if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT || xmlTextReaderDepth(reader) < 1 ||
            !xmlStrEqual(xmlTextReaderConstName(reader), BAD_CAST "bookmark"))
            continue;
        xmlChar* href = xmlTextReaderGetAttribute(reader, BAD_CAST "href");
        const std::optional<std::string> path =
            href != nullptr ? PathOfFileUri(reinterpret_cast<const char*>(href)) : std::nullopt;
        xmlFree(href);
        if (IsTarget(path, targets)) continue;
        xmlChar* outer = xmlTextReaderReadOuterXml(reader);
        found.emplace_back(outer != nullptr ? reinterpret_cast<const char*>(outer) : "");
        xmlFree(outer);
    }
    xmlFreeTextReader(reader);
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xmlInitParser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    const unsigned chosen = data[0];
    const std::string list(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!LibxmlAccepts(list)) return 0;
    GBookmarkFile* before = GlibReading(list);
    if (before == nullptr) return 0;

    const purgix::RecentListReading reading = purgix::ReadRecentList(list);
    if (reading.form == purgix::RecentListForm::NotValid && list.find("<!DOCTYPE") == std::string::npos)
        Finding("a list both libxml2 and GLib read is refused", list);
    CheckNotRuledOut(before, reading, list);
    std::set<std::string> targets;
    for (std::size_t i = 0; i < reading.entries.size(); ++i)
        if (reading.entries[i].path && (chosen >> (i % 8) & 1) != 0) targets.insert(*reading.entries[i].path);
    int removed = 0;
    purgix::RecentListForm form = purgix::RecentListForm::Valid;
    const std::string kept = purgix::WithoutRecentEntries(list, reading, targets, removed, form);
    if (reading.form == purgix::RecentListForm::Valid && form != purgix::RecentListForm::Valid)
        Finding("the edit of a valid list did not read back", list);
    if (kept.size() != list.size()) Finding("the length changed", list);
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i] != list[i] && (kept[i] != ' ' || list[i] == '\n'))
            Finding("a byte changed to other than a blank", list);
    if (removed == 0) {
        if (kept != list) Finding("nothing removed, yet the list changed", list);
        g_bookmark_file_free(before);
        return 0;
    }
    if (!LibxmlAccepts(kept)) Finding("no longer well-formed", list);
    GBookmarkFile* after = GlibReading(kept);
    if (after == nullptr) Finding("GLib no longer reads the list", list);
    // What GLib should read now: the old list without the targets' bookmarks.
    gsize count = 0;
    gchar** uris = g_bookmark_file_get_uris(before, &count);
    for (gsize i = 0; i < count; ++i)
        if (IsTarget(PathOfFileUri(uris[i]), targets)) g_bookmark_file_remove_item(before, uris[i], nullptr);
    g_strfreev(uris);
    if (GlibView(before) != GlibView(after)) Finding("GLib reads other bookmarks than the ones kept", list);
    if (OtherBookmarks(list, targets) != OtherBookmarks(kept, targets)) Finding("libxml2 reads other elements", list);
    for (const purgix::RecentListEntry& entry : reading.entries)
        if (!IsTarget(entry.path, targets) &&
            kept.compare(entry.begin, entry.end - entry.begin, list, entry.begin, entry.end - entry.begin) != 0)
            Finding("an entry kept is not on its old bytes", list);
    g_bookmark_file_free(before);
    g_bookmark_file_free(after);
    return 0;
}
