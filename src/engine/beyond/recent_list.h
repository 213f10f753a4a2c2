// GTK's list of recent files (recently-used.xbel) read as the XML it is:
// where each of its entries lies in the file's bytes, and the local file it
// names. Parsed without loading any DTD, substituting any entity or reaching
// the network. An entry's bytes run from the '<' of its start tag to the
// '>' of its end tag; taking it out means blanking those bytes in place, so
// that every other byte of the list stays where it was.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace purgix {

enum class RecentListForm {
    Valid,
    NotValid,  // not well-formed, not an xbel list, an entry in an entry, or an href that uses an entity
    NotUtf8,   // in another encoding: its bytes are not edited
};

struct RecentListEntry {
    std::size_t begin = 0;  // the '<' of its start tag
    std::size_t end = 0;    // past the '>' of its end tag
    // The local file its href names, absolute and normalised; nullopt for
    // another host or scheme.
    std::optional<std::string> path;
};

struct RecentListReading {
    RecentListForm form = RecentListForm::NotValid;
    std::vector<RecentListEntry> entries;  // for a valid list, in their order
};

RecentListReading ReadRecentList(std::string_view text);

// Whether an entry of list `text` may name a file whose last path segment
// is one of `names`; false only when its bytes rule it out, without
// parsing them. Every spelling the parse reads as the same path is
// undone here over the whole text: line ends and blanks in an attribute
// are spaces; a character reference or one of the five predefined entities
// stands for its character (another entity in an href makes the list not
// valid); the path of a URI is unescaped once (the "%XX" of any byte, in
// either case), that of an href starting with '/' is not; and the path's
// last segment, however the path is spelled around it ("file://localhost/",
// any case of the scheme, "..", "." or "//"), comes after a '/'. So the
// text, undone in both ways, holds "/" and the name wherever an entry names
// it. A list in another encoding than UTF-8, or declared so, is never ruled
// out: it is parsed to be named as one left alone.
bool RecentListMayName(std::string_view text, const std::vector<std::string>& names);

// `text` with the entries of `reading` that name any of `paths` blanked (the
// same length, line ends kept), their number in `removed`. The result is
// read again before it is given: when it is not a valid list holding
// exactly the other entries at their old bytes, nothing is removed and the
// form is NotValid.
std::string WithoutRecentEntries(std::string_view text, const RecentListReading& reading,
                                 const std::set<std::string>& paths, int& removed, RecentListForm& form);

}  // namespace purgix
