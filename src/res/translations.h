// The translations of the program's texts: one compiled gettext catalogue
// (.mo) per language, made from po/<code>.po and built into the program.
// Every text is known by its context (the name of its message or window)
// and its US English source, as in the .po file.
#pragma once

#include <cstdint>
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
// that language has none for it. A text with plural forms gives its first.
std::string_view Translate(std::string_view code, std::string_view context, std::string_view source);

// The form that the count `n` takes of the plural text whose singular is
// `source`, by the plural rule of language `code`; empty when that language
// has none for it.
std::string_view TranslateCount(std::string_view code, std::string_view context, std::string_view source,
                                std::uint64_t n);

// `source` in `language`: its translation, else the source itself (US
// English, or a language without that text).
std::string_view Translated(Language language, std::string_view context, std::string_view source);

struct TranslatedText {
    std::string_view context, source, translation;  // the first form, for a text with plural forms
    std::string_view sourcePlural;                  // empty unless it has plural forms
    std::vector<std::string_view> forms;            // every form of the translation
};
// Every translated text of language `code`, in the catalogue's order.
std::vector<TranslatedText> TranslatedTexts(std::string_view code);

// How many plural forms language `code` has, by the header of its catalogue
// (2, as in US English, when it says nothing); 0 when there is no such
// language.
unsigned PluralFormCount(std::string_view code);

}  // namespace purgix
