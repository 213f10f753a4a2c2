/*
 * Indexes a compiled message catalogue by context and source without copying any string. The
 * constructor checks the magic word, walks the parallel tables of keys and values, and cuts each
 * key into context, singular and plural source. Find returns one of the stored texts, which Form
 * then takes with a count to pick a translation by the header's rule.
 */
#include "res/mo_file.h"

namespace purgix {
namespace {

constexpr std::uint32_t kMoMagic = 0x950412de;
constexpr char kContextEnd = '\x04';  // between msgctxt and msgid in a .mo key
constexpr char kFormEnd = '\0';       // between the forms of a plural text

// Builds the word from its highest byte down, so DE 12 04 95 gives 0x950412de whatever the host's
// byte order. A word that would run past the end reads as 0.
std::uint32_t Word(std::string_view bytes, std::size_t at) {
    if (at + 4 > bytes.size()) return 0;
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(bytes[at + i]);
    return word;
}

// A string of the tables: its length, then its offset.
std::string_view String(std::string_view bytes, std::size_t entry) {
    const std::uint32_t length = Word(bytes, entry), offset = Word(bytes, entry + 4);
    if (offset > bytes.size() || length > bytes.size() - offset) return {};
    return bytes.substr(offset, length);
}

// Yields one part more than there are separators, so an empty text still gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

// The value of `field` in the header ("Plural-Forms: ...\n").
std::string_view HeaderField(std::string_view header, std::string_view field) {
    // The colon must follow at once, or a longer name that begins with `field` would match too.
    for (std::string_view line : Split(header, '\n'))
        if (line.starts_with(field) && line.substr(field.size()).starts_with(':')) return line.substr(field.size() + 1);
    return {};
}

}  // namespace

MoFile::MoFile(std::string_view bytes) {
    if (Word(bytes, 0) != kMoMagic) return;  // a little-endian .mo, as msgfmt makes it here
    const std::uint32_t count = Word(bytes, 8), sources = Word(bytes, 12), translations = Word(bytes, 16);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view key = String(bytes, sources + 8 * i);
        const std::string_view value = String(bytes, translations + 8 * i);
        // A key whose range lies outside the bytes also comes back empty, and is not stored.
        if (key.empty()) {  // the header
            if (auto rule = PluralRule::Parse(HeaderField(value, "Plural-Forms"))) rule_ = *rule;
            continue;
        }
        MoText text;
        if (const std::size_t end = key.find(kContextEnd); end != std::string_view::npos) {
            text.context = key.substr(0, end);
            key.remove_prefix(end + 1);
        }
        const std::size_t plural = key.find(kFormEnd);
        text.source = key.substr(0, plural);
        if (plural != std::string_view::npos) text.sourcePlural = key.substr(plural + 1);
        text.forms = Split(value, kFormEnd);
        // The size before the push is the new text's index. For a repeated key emplace keeps the
        // first index.
        byKey_.emplace(std::pair(text.context, text.source), texts_.size());
        texts_.push_back(std::move(text));
    }
}

const MoText* MoFile::Find(std::string_view context, std::string_view source) const {
    const auto found = byKey_.find(std::pair(context, source));
    return found == byKey_.end() ? nullptr : &texts_[found->second];
}

std::string_view MoFile::Form(const MoText& text, std::uint64_t n) const {
    const unsigned form = text.sourcePlural.empty() ? 0 : rule_.FormOf(n);
    return form < text.forms.size() ? text.forms[form] : std::string_view();
}

}  // namespace purgix
