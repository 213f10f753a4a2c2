// The interface language, read from the environment the way gettext reads it.
#pragma once

#include "res/environment.h"

namespace purgix {

enum class Language { English, French };

// The locale of messages is LC_ALL, else LC_MESSAGES, else LANG (the first
// one set and non-empty). Unless that locale is C or POSIX, the colon list
// LANGUAGE is consulted first: its first entry that names English or French
// (of any region) decides, entries in other languages are passed over.
// Otherwise the locale decides: French when it is French, US English else.
Language InterfaceLanguage(const EnvLookup& env);

// The same, from the process environment. Read afresh on every call.
Language InterfaceLanguage();

}  // namespace purgix
