// The character type of the process, before the toolkit starts.
#pragma once

namespace purgix {

// Qt needs a UTF-8 character type. Under a locale without one (LANG unset:
// the C locale) it switches to one itself and warns in four lines; this
// chooses the same one first, by setting LC_CTYPE alone. LC_ALL is left as
// it is: it would choose the language of messages too. Does nothing when
// the character type already is UTF-8, or when LC_ALL decides it.
void PreferUtf8CharacterType();

}  // namespace purgix
