// One compiled gettext catalogue (.mo), read in place: its texts by context
// and source, each with its forms, and the plural rule of its header. The
// bytes stay the caller's and must outlive the reader.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "res/plural_rule.h"

namespace purgix {

struct MoText {
    std::string_view context, source;
    std::string_view sourcePlural;        // empty unless the text has plural forms
    std::vector<std::string_view> forms;  // one, or one per plural form
};

class MoFile {
public:
    // An unreadable catalogue holds nothing.
    explicit MoFile(std::string_view bytes);

    // The text of `source` in `context`, null when there is none.
    const MoText* Find(std::string_view context, std::string_view source) const;

    // The form of `text` that the count `n` takes, by the header's rule; empty
    // when the catalogue lacks that form.
    std::string_view Form(const MoText& text, std::uint64_t n) const;

    const PluralRule& Rule() const { return rule_; }
    const std::vector<MoText>& All() const { return texts_; }

private:
    std::vector<MoText> texts_;  // in the catalogue's order
    std::map<std::pair<std::string_view, std::string_view>, std::size_t> byKey_;
    PluralRule rule_;
};

}  // namespace purgix
