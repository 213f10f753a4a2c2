/*
 * Looks up translations in the catalogues built into the program. The first call that needs one
 * parses them all, each into a map for lookups and a list that keeps the file's order; later calls
 * share these tables. Keys and translations are views into the compiled bytes, which must
 * therefore live as long as the program. An empty view means there is no translation, and
 * Translated turns that into the source text.
 */
#include "res/translations.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace purgix {
namespace {

constexpr std::uint32_t kMoMagic = 0x950412de;
constexpr char kContextEnd = '\x04';  // between msgctxt and msgid in a .mo key

// One .mo file: its keys ("context\x04source") and their translations.
class MoFile {
public:
    explicit MoFile(std::string_view bytes) {
        // Other bytes leave the object empty, so its lookups find nothing and callers fall back to
        // the source.
        if (Word(bytes, 0) != kMoMagic) return;  // a little-endian .mo, as msgfmt makes it here
        const std::uint32_t count = Word(bytes, 8), sources = Word(bytes, 12), translations = Word(bytes, 16);
        for (std::uint32_t i = 0; i < count; ++i) {
            // An entry in either table takes 8 bytes, a length and an offset, and entry i of one
            // table belongs to entry i of the other.
            const std::string_view key = String(bytes, sources + 8 * i);
            const std::string_view value = String(bytes, translations + 8 * i);
            if (key.empty()) continue;  // the header
            const std::size_t end = key.find(kContextEnd);
            TranslatedText text{{}, key, value};
            // "IDD_MAIN\x04Quit" has its separator at 8, giving the context "IDD_MAIN" and the
            // source "Quit" from 9 on. A key without a separator keeps an empty context.
            if (end != std::string_view::npos) text = {key.substr(0, end), key.substr(end + 1), value};
            order_.push_back(text);
            // emplace keeps the first translation if a key occurs twice, while order_ lists both.
            texts_.emplace(std::pair(text.context, text.source), value);
        }
    }
    std::string_view Find(std::string_view context, std::string_view source) const {
        const auto found = texts_.find(std::pair(context, source));
        return found == texts_.end() ? std::string_view() : found->second;
    }
    const std::vector<TranslatedText>& All() const { return order_; }

private:
    static std::uint32_t Word(std::string_view bytes, std::size_t at) {
        // A word past the end reads as 0, so an empty or cut-off file fails the magic test or
        // counts no texts.
        if (at + 4 > bytes.size()) return 0;
        std::uint32_t word = 0;
        // Starts from the highest byte, so 02 01 00 00 gives 258. The cast stops bytes of 0x80 and
        // above from being sign-extended.
        for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(bytes[at + i]);
        return word;
    }
    // A string of the tables: its length, then its offset.
    static std::string_view String(std::string_view bytes, std::size_t entry) {
        const std::uint32_t length = Word(bytes, entry), offset = Word(bytes, entry + 4);
        // The offset is checked first so that the subtraction can't wrap; adding offset and length
        // could overflow 32 bits.
        if (offset > bytes.size() || length > bytes.size() - offset) return {};
        return bytes.substr(offset, length);
    }

    std::map<std::pair<std::string_view, std::string_view>, std::string_view> texts_;
    std::vector<TranslatedText> order_;
};

// Every built-in catalogue, read once.
const std::map<std::string_view, MoFile>& Catalogues() {
    // A local static is initialised once, even if several threads arrive together, and is only
    // read after that.
    static const std::map<std::string_view, MoFile> all = [] {
        std::map<std::string_view, MoFile> read;
        for (unsigned i = 0; i < kCompiledCatalogueCount; ++i)
            read.emplace(kCompiledCatalogues[i].code, MoFile(kCompiledCatalogues[i].mo));
        return read;
    }();
    return all;
}

}  // namespace

std::string_view TranslationCode(std::string_view code) {
    const auto found = Catalogues().find(code);
    // Returns the catalogue's own key, not the argument, which may point into an environment
    // string that doesn't last.
    return found == Catalogues().end() ? std::string_view() : found->first;
}

std::string_view Translate(std::string_view code, std::string_view context, std::string_view source) {
    const auto found = Catalogues().find(code);
    return found == Catalogues().end() ? std::string_view() : found->second.Find(context, source);
}

std::string_view Translated(Language language, std::string_view context, std::string_view source) {
    if (language == Language::English) return source;
    const std::string_view translated = Translate(language.code(), context, source);
    // A text left untranslated in the catalogue has an empty value and also shows its source.
    return translated.empty() ? source : translated;
}

std::vector<TranslatedText> TranslatedTexts(std::string_view code) {
    const auto found = Catalogues().find(code);
    return found == Catalogues().end() ? std::vector<TranslatedText>() : found->second.All();
}

}  // namespace purgix
