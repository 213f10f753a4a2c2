// The ids of the catalogue's messages, made from res/message_list.h: every
// text the program shows is loaded by one of these; the texts themselves are
// in the list.
#pragma once

namespace purgix {

// The numbered messages first, then the others numbered on from the last of
// them (IDS_FOLDER_PROMPT, the highest), then the class library's. A merge
// that adds messages renumbers none of the numbered ones.
enum MessageId : unsigned {
#define NUMBERED(name, number, ...) name = number,
#define MESSAGE(name, ...)
#define PLURAL(name, ...)
#define FRENCH_ONLY(name, ...)
#include "res/message_list.h"

#define NUMBERED(name, ...)
#define MESSAGE(name, ...) name,
#define PLURAL(name, ...) name,
#define FRENCH_ONLY(name, ...)
#include "res/message_list.h"

#define NUMBERED(name, ...)
#define MESSAGE(name, ...)
#define PLURAL(name, ...)
#define FRENCH_ONLY(name, number, ...) name = number,
#include "res/message_list.h"
};

}  // namespace purgix
