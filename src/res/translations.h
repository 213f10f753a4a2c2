// The translations of the program's texts: one compiled gettext catalogue
// (.mo) per language, made from po/<code>.po and built into the program.
// Every text is known by its context (the name of its message or window)
// and its US English source, as in the .po file.
#pragma once

#include <string_view>
#include <vector>

#include "res/language.h"

namespace purgix {

struct CompiledCatalogue {
    std::string_view code;  // "fr"
    std::string_view mo;    // the bytes of the .mo file
};

// The catalogues built in, in the order of po/LINGUAS (generated at build time).
extern const CompiledCatalogue kCompiledCatalogues[];
extern const unsigned kCompiledCatalogueCount;

// The code of the built-in translation into `code`, of static storage; empty
// when there is none.
std::string_view TranslationCode(std::string_view code);

// The translation of `source` in `context` into language `code`; empty when
// that language has none for it.
std::string_view Translate(std::string_view code, std::string_view context, std::string_view source);

// `source` in `language`: its translation, else the source itself (US
// English, or a language without that text).
std::string_view Translated(Language language, std::string_view context, std::string_view source);

struct TranslatedText {
    std::string_view context, source, translation;
};
// Every translated text of language `code`, in the catalogue's order.
std::vector<TranslatedText> TranslatedTexts(std::string_view code);

}  // namespace purgix
