// The message catalogue: every text the program shows, by id, in US English,
// loaded in the interface language (formatted by res/format.h) through the
// translations of res/translations.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "res/format.h"
#include "res/language.h"
#include "res/message_ids.h"

namespace purgix {

// Text of message `id` in `language`; empty when the id has no text. A
// message that `language` has no translation of is returned in its source.
// A message with plural forms gives its singular.
std::string_view MessageText(unsigned id, Language language);

// The form of message `id` that the count `n` takes in `language`, by that
// language's plural rule (US English's where it has no translation of it).
// A message without plural forms has one text for every count.
std::string_view MessageText(unsigned id, Language language, std::uint64_t n);

// Every message of the catalogue: its id, its name (the context of its
// translations), its source text (the singular where it has plural forms)
// and its plural, the translators' note on its arguments, and whether that
// source is French (a message that stays French in every language).
struct CatalogueMessage {
    unsigned id;
    std::string_view name;
    std::string_view source;
    std::string_view plural;  // empty unless the text holds a count
    std::string_view note;
    bool frenchOnly;
};
std::vector<CatalogueMessage> CatalogueMessages();

// Replaces `out` by the text of `id` in the interface language. False, with
// `out` empty, when the id has no text.
bool LoadString(unsigned id, std::string& out);
std::string LoadString(unsigned id);

}  // namespace purgix
