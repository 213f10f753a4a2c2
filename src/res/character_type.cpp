#include "res/character_type.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <string>
#include <string_view>

namespace purgix {
namespace {

bool IsUtf8(std::string_view codeset) { return codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8"; }

// Whether the character type of the environment is UTF-8; the C library's
// own locale is left as it was found.
bool EnvironmentIsUtf8() {
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    const bool utf8 = std::setlocale(LC_CTYPE, "") && IsUtf8(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, before.c_str());
    return utf8;
}

// Whether the C library has a locale of that name.
bool Exists(const std::string& name) {
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    const bool exists = std::setlocale(LC_CTYPE, name.c_str()) != nullptr;
    std::setlocale(LC_CTYPE, before.c_str());
    return exists;
}

}  // namespace

void PreferUtf8CharacterType() {
    const char* all = std::getenv("LC_ALL");
    if ((all && *all) || EnvironmentIsUtf8()) return;
    // As Qt chooses: the same language in UTF-8 ("fr_FR.ISO-8859-1" becomes
    // "fr_FR.UTF-8"), else C.UTF-8.
    std::string name;
    for (const char* variable : {"LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) {
            name = value;
            break;
        }
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX" || !Exists(name + ".UTF-8")) name = "C";
    setenv("LC_CTYPE", (name + ".UTF-8").c_str(), 1);
}

}  // namespace purgix
