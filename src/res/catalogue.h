// The message catalogue: every text the program shows, by id, in US English
// and French, loaded in the interface language (formatted by res/format.h).
#pragma once

#include <string>
#include <string_view>

#include "res/format.h"
#include "res/language.h"
#include "res/message_ids.h"

namespace purgix {

// Text of message `id` in `language`; empty when the id has no text. A
// message that exists in one language only is returned in that language.
std::string_view MessageText(unsigned id, Language language);

// Replaces `out` by the text of `id` in the interface language. False, with
// `out` empty, when the id has no text.
bool LoadString(unsigned id, std::string& out);
std::string LoadString(unsigned id);

}  // namespace purgix
