/*
 * Answers every lookup from one table of parsed catalogues, filled whole on first use. A language
 * or text that is not found comes back as an empty view, an empty list or 0; only Translated puts
 * the source in its place.
 */
#include "res/translations.h"

#include <map>

#include "res/mo_file.h"

namespace purgix {
namespace {

// Every built-in catalogue, read once.
const std::map<std::string_view, MoFile>& Catalogues() {
    // Initialised once, even with several threads calling, and constant afterwards, so the
    // pointers Catalogue gives out stay valid.
    static const std::map<std::string_view, MoFile> all = [] {
        std::map<std::string_view, MoFile> read;
        // emplace keeps the first entry if a code occurs twice.
        for (unsigned i = 0; i < kCompiledCatalogueCount; ++i)
            read.emplace(kCompiledCatalogues[i].code, MoFile(kCompiledCatalogues[i].mo));
        return read;
    }();
    return all;
}

const MoFile* Catalogue(std::string_view code) {
    const auto found = Catalogues().find(code);
    return found == Catalogues().end() ? nullptr : &found->second;
}

}  // namespace

std::string_view TranslationCode(std::string_view code) {
    const auto found = Catalogues().find(code);
    // Gives the table's own key rather than the argument, whose characters may belong to a
    // shorter-lived string.
    return found == Catalogues().end() ? std::string_view() : found->first;
}

std::string_view Translate(std::string_view code, std::string_view context, std::string_view source) {
    const MoFile* catalogue = Catalogue(code);
    const MoText* text = catalogue ? catalogue->Find(context, source) : nullptr;
    // An entry without forms counts as untranslated; front() on an empty list would be undefined.
    return text && !text->forms.empty() ? text->forms.front() : std::string_view();
}

std::string_view TranslateCount(std::string_view code, std::string_view context, std::string_view source,
                                std::uint64_t n) {
    const MoFile* catalogue = Catalogue(code);
    const MoText* text = catalogue ? catalogue->Find(context, source) : nullptr;
    return text ? catalogue->Form(*text, n) : std::string_view();
}

std::string_view Translated(Language language, std::string_view context, std::string_view source) {
    // US English is the source, so it returns before any catalogue is read.
    if (language == Language::English) return source;
    const std::string_view translated = Translate(language.code(), context, source);
    // An empty translation is treated like a missing one, so a window never loses its text to it.
    return translated.empty() ? source : translated;
}

std::vector<TranslatedText> TranslatedTexts(std::string_view code) {
    std::vector<TranslatedText> all;
    if (const MoFile* catalogue = Catalogue(code))
        for (const MoText& text : catalogue->All())
            all.push_back({text.context, text.source, text.forms.empty() ? std::string_view() : text.forms.front(),
                           text.sourcePlural, text.forms});
    return all;
}

unsigned PluralFormCount(std::string_view code) {
    const MoFile* catalogue = Catalogue(code);
    return catalogue ? catalogue->Rule().Forms() : 0;
}

}  // namespace purgix
