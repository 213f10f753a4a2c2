#include "res/catalogue.h"

#include <array>

#include "res/plural_rule.h"
#include "res/translations.h"

namespace purgix {
namespace {

// The name of a message: its context in the translators' files (po/*.po).
struct Context {
    // Explicit, so that a bare string cannot stand where a context belongs: a row has to spell out
    // Context(...), and a name and a source text given in the wrong order do not compile. It is
    // constexpr because kEntries is built at compile time. In `name(name)` the outer one is the
    // field, the inner one the parameter.
    explicit constexpr Context(std::string_view name) : name(name) {}
    // A view, not a copy. The macros give it a string literal, which lasts as long as the program,
    // so it can be handed out freely.
    std::string_view name;
};

struct Entry {
    unsigned id;
    Context context;
    std::string_view note;         // for the translators: what each argument is
    std::string_view source;       // the US English text (its singular), and the msgid of its translations
    std::string_view plural = {};  // the US English plural, for a text that holds a count
    bool frenchOnly = false;       // the source is French, and stays French in every language
};

// The rows, from the list. Their translations live in po/<language>.po,
// under the message's name as context.
#define NUMBERED(name, number, note, text) Entry{name, Context(#name), note, text},
#define MESSAGE(name, note, text) Entry{name, Context(#name), note, text},
#define PLURAL(name, note, singular, plural) Entry{name, Context(#name), note, singular, plural},
#define FRENCH_ONLY(name, number, text) Entry{name, Context(#name), {}, text, {}, true},
constexpr std::array kEntries{
#include "res/message_list.h"
};

// No two messages share an id: a numbered one the others were numbered onto
// fails the build.
constexpr bool IdsAreUnique() {
    for (std::size_t i = 0; i < kEntries.size(); ++i)
        for (std::size_t j = i + 1; j < kEntries.size(); ++j)
            if (kEntries[i].id == kEntries[j].id) return false;
    return true;
}
static_assert(IdsAreUnique());

const Entry* FindEntry(unsigned id) {
    for (const Entry& entry : kEntries)
        if (entry.id == id) return &entry;
    return nullptr;
}

}  // namespace

std::string_view MessageText(unsigned id, Language language) {
    const Entry* entry = FindEntry(id);
    if (!entry) return {};
    if (entry->frenchOnly || language == Language::English) return entry->source;
    const std::string_view translated = Translate(language.code(), entry->context.name, entry->source);
    return translated.empty() ? entry->source : translated;
}

std::string_view MessageText(unsigned id, Language language, std::uint64_t n) {
    const Entry* entry = FindEntry(id);
    if (!entry || entry->plural.empty()) return MessageText(id, language);
    if (language != Language::English) {
        const std::string_view translated = TranslateCount(language.code(), entry->context.name, entry->source, n);
        if (!translated.empty()) return translated;
    }
    return PluralRule().FormOf(n) == 0 ? entry->source : entry->plural;
}

std::vector<CatalogueMessage> CatalogueMessages() {
    std::vector<CatalogueMessage> all;
    for (const Entry& entry : kEntries)
        all.push_back({entry.id, entry.context.name, entry.source, entry.plural, entry.note, entry.frenchOnly});
    return all;
}

// The language is asked for at each call and not kept here. The assignment overwrites whatever
// `out` held, also on failure, so a caller that wants to keep its old text must load into another
// string.
bool LoadString(unsigned id, std::string& out) {
    out = MessageText(id, InterfaceLanguage());
    return !out.empty();
}

// For callers that need no success flag: an unknown id gives an empty string.
std::string LoadString(unsigned id) { return std::string(MessageText(id, InterfaceLanguage())); }

}  // namespace purgix
