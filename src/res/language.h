// The interface language, read from the environment the way gettext reads it.
#pragma once

#include "res/environment.h"

namespace purgix {

enum class Language { English, French };

// The locale of messages is LC_ALL, else LC_MESSAGES, else LANG (the first
// one set and non-empty). Unless that locale is C or POSIX, the colon list
// LANGUAGE is consulted first. French when the first language so named is
// French (fr, of any region), US English otherwise.
Language InterfaceLanguage(const EnvLookup& env);

// The same, from the process environment. Read afresh on every call.
Language InterfaceLanguage();

}  // namespace purgix
