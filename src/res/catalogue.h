// The message catalogue: every text the program shows, by id, in US English,
// loaded in the interface language (formatted by res/format.h) through the
// translations of res/translations.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "res/format.h"
#include "res/language.h"
#include "res/message_ids.h"

namespace purgix {

// Text of message `id` in `language`; empty when the id has no text. A
// message that `language` has no translation of is returned in its source.
std::string_view MessageText(unsigned id, Language language);

// Every message of the catalogue: its id, its name (the context of its
// translations), its source text, and whether that source is French (a
// message that stays French in every language).
struct CatalogueMessage {
    unsigned id;
    std::string_view name;
    std::string_view source;
    bool frenchOnly;
};
std::vector<CatalogueMessage> CatalogueMessages();

// Replaces `out` by the text of `id` in the interface language. False, with
// `out` empty, when the id has no text.
bool LoadString(unsigned id, std::string& out);
std::string LoadString(unsigned id);

}  // namespace purgix
