#include "engine/beyond/recent_list.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <memory>

#include "engine/beyond/leftover_names.h"

namespace purgix {
namespace {

// What the parse has seen so far. libxml2 calls back as it parses, with its
// input where the token it tells of ends: the byte offset of an end tag, a
// comment or a processing instruction is where the parser stands then. A
// reader over a tree, or its own read-ahead, could not say it.
struct ListParse {
    std::string_view text;
    const void* parser = nullptr;  // the list's own: an entity's text is parsed by another
    RecentListReading reading;
    int depth = 0;
    std::size_t lastMarkupEnd = 0;  // past the last markup of the document's own input
    bool inEntry = false;
    int entryDepth = 0;
    bool refused = false;  // NotValid, whatever libxml2 says
    bool otherEncoding = false;
};

ListParse& StateOf(void* context) { return *static_cast<ListParse*>(static_cast<xmlParserCtxtPtr>(context)->_private); }

// Where the parser stands in the list's bytes; nullopt inside an entity's
// text (another input, or another parser), whose offsets are not the list's.
std::optional<std::size_t> Offset(void* context) {
    const auto* parser = static_cast<xmlParserCtxtPtr>(context);
    if (context != StateOf(context).parser || parser->inputNr != 1 || parser->input == nullptr ||
        parser->input->base == nullptr)
        return std::nullopt;
    return static_cast<std::size_t>(parser->input->consumed) +
           static_cast<std::size_t>(parser->input->cur - parser->input->base);
}

// Whether the parser converts the list from another encoding, or was told
// it is in one: its offsets would not be the file's.
bool ConvertsEncoding(void* context) {
    const auto* parser = static_cast<xmlParserCtxtPtr>(context);
    if (parser->input != nullptr && parser->input->buf != nullptr && parser->input->buf->encoder != nullptr)
        return true;
    const xmlChar* declared = parser->encoding;
    return declared != nullptr && xmlStrcasecmp(declared, BAD_CAST "UTF-8") != 0 &&
           xmlStrcasecmp(declared, BAD_CAST "UTF8") != 0;
}

// Marks a markup token's end, as far as the document's own input goes.
void MarkupEnds(void* context) {
    ListParse& state = StateOf(context);
    const std::optional<std::size_t> at = Offset(context);
    if (!at || *at == 0 || *at > state.text.size() || state.text[*at - 1] != '>') {
        if (Offset(context)) state.refused = true;  // not where a token ends: the offsets cannot be trusted
        return;
    }
    state.lastMarkupEnd = *at;
}

// An attribute value as libxml2 passes it without substituting entities: a
// character reference to '&' (also "&amp;") stays "&#38;", and any other '&'
// opens an entity reference. nullopt for that.
std::optional<std::string> PlainValue(const xmlChar* begin, const xmlChar* end) {
    std::string value;
    for (const xmlChar* at = begin; at < end; ++at) {
        if (*at != '&') {
            value += static_cast<char>(*at);
            continue;
        }
        if (end - at < 5 || std::memcmp(at, "&#38;", 5) != 0) return std::nullopt;
        value += '&';
        at += 4;
    }
    return value;
}

// Marks a start tag's end: the parser tells of it standing on its '>' (or
// the "/>" of an empty element).
void StartTagEnds(void* context, std::size_t at) {
    ListParse& state = StateOf(context);
    if (at < state.text.size() && state.text[at] == '>') state.lastMarkupEnd = at + 1;
    else if (state.text.substr(at, 2) == "/>") state.lastMarkupEnd = at + 2;
    else state.refused = true;
}

void StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
                  int attributeCount, int defaulted, const xmlChar** attributes) {
    ListParse& state = StateOf(context);
    ++state.depth;
    if (ConvertsEncoding(context)) state.otherEncoding = true;
    const bool bookmark = prefix == nullptr && xmlStrEqual(localName, BAD_CAST "bookmark");
    const std::optional<std::size_t> at = Offset(context);
    if (state.depth == 1 && (prefix != nullptr || !xmlStrEqual(localName, BAD_CAST "xbel"))) state.refused = true;
    // GTK reads a bookmark inside any element of the list but another
    // bookmark: each is an entry, written out in the list's own bytes.
    if (bookmark && (state.depth < 2 || state.inEntry || !at || defaulted > 0)) state.refused = true;
    if (!at) return;
    if (!bookmark || state.refused) {
        StartTagEnds(context, *at);
        return;
    }
    RecentListEntry entry;
    // Between the last markup and this start tag there is only text, which
    // holds no '<'.
    const std::size_t open = state.text.find('<', state.lastMarkupEnd);
    if (open == std::string_view::npos || open >= *at || state.text.substr(open, 9) != "<bookmark") {
        state.refused = true;
        return;
    }
    entry.begin = open;
    StartTagEnds(context, *at);
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar** attribute = attributes + 5 * i;
        if (attribute[1] != nullptr || !xmlStrEqual(attribute[0], BAD_CAST "href")) continue;
        const std::optional<std::string> href = PlainValue(attribute[3], attribute[4]);
        if (!href) {
            state.refused = true;  // an entity stands in the href: what it names depends on the DTD
            return;
        }
        // Most paths are plain already: normalising each of thousands costs
        // more than the rest of the parse.
        if (std::optional<std::string> path = PathOfFileUri(*href))
            entry.path = IsPlainAbsolute(*path) ? std::move(*path) : AbsolutePath(*path);
    }
    state.reading.entries.push_back(std::move(entry));
    state.inEntry = true;
    state.entryDepth = state.depth;
}

void EndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    ListParse& state = StateOf(context);
    MarkupEnds(context);
    if (state.inEntry && state.depth == state.entryDepth) {
        state.reading.entries.back().end = state.lastMarkupEnd;
        state.inEntry = false;
    }
    --state.depth;
}

void Comment(void* context, const xmlChar*) { MarkupEnds(context); }
void Instruction(void* context, const xmlChar*, const xmlChar*) { MarkupEnds(context); }
void CharacterData(void* context, const xmlChar*, int) { MarkupEnds(context); }

// The parser's context, freed with what it built of the DTD.
struct ParserFree {
    void operator()(xmlParserCtxtPtr parser) const {
        if (parser->myDoc != nullptr) xmlFreeDoc(parser->myDoc);
        xmlFreeParserCtxt(parser);
    }
};

// Whether the list starts as another encoding than UTF-8 does: a UTF-16 or
// UTF-32 byte-order mark, or a '<' in two or four bytes.
bool StartsInWideEncoding(std::string_view text) {
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0x100u; };
    return (byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE) ||
           (byte(0) == 0 && byte(1) == 0) || (byte(0) == '<' && byte(1) == 0) || (byte(0) == 0 && byte(1) == '<');
}

// Whether the list declares an encoding other than UTF-8.
bool DeclaresAnotherEncoding(std::string_view text) {
    if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
    if (!text.starts_with("<?xml")) return false;
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) return false;
    const std::size_t quote = declaration.find_first_of("\"'", key);
    if (quote == std::string_view::npos) return true;
    const std::size_t end = declaration.find(declaration[quote], quote + 1);
    if (end == std::string_view::npos) return true;
    const std::string value(declaration.substr(quote + 1, end - quote - 1));
    return xmlStrcasecmp(BAD_CAST value.c_str(), BAD_CAST "UTF-8") != 0 &&
           xmlStrcasecmp(BAD_CAST value.c_str(), BAD_CAST "UTF8") != 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the reference at the start of `text` ("&#N;", "&#xH;" or a
// predefined entity) and its text in `out`; 0 when there is none.
std::size_t Reference(std::string_view text, std::string& out) {
    static constexpr std::pair<std::string_view, char> kPredefined[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& [name, character] : kPredefined)
        if (text.starts_with(name)) {
            out += character;
            return name.size();
        }
    if (!text.starts_with("&#")) return 0;
    const bool hex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
    std::uint32_t code = 0;
    std::size_t at = hex ? 3 : 2;
    const std::size_t first = at;
    // Any number of leading zeros; a value past the last character stays past it.
    for (; at < text.size(); ++at) {
        const int digit = hex ? HexDigit(text[at]) : (text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1);
        if (digit < 0) break;
        code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit), 0x110000);
    }
    if (at == first || at >= text.size() || text[at] != ';' || code == 0 || code > 0x10FFFF) return 0;
    AppendUtf8(out, code);
    return at + 1;
}

// `text` as an attribute's value reads it: line ends and blanks as spaces,
// references as their characters. One pass over bytes copied as they
// are: no reference is longer than what it stands for.
std::string WithoutReferences(std::string_view text) {
    std::string out(text.size(), '\0');
    char* to = out.data();
    std::string character;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c != '&' && c != '\t' && c != '\n' && c != '\r') {
            *to++ = c;
            ++at;
        } else if (c != '&') {
            // "\r\n" is one line end.
            if (!(c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) *to++ = ' ';
            ++at;
        } else if (const std::size_t length = Reference(text.substr(at), character)) {
            to = std::copy(character.begin(), character.end(), to);
            character.clear();
            at += length;
        } else {
            *to++ = text[at++];
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

// `text` with each "%XX" unescaped once.
std::string Unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t next = text.find('%', at);
        out.append(text.substr(at, next - at));
        if (next == std::string_view::npos) break;
        at = next;
        const int high = at + 2 < text.size() ? HexDigit(text[at + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[at + 2]) : -1;
        if (low < 0) {
            out += text[at++];
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        at += 3;
    }
    return out;
}

// Whether `text` holds `part`. Found by the byte of `part` that the text's
// start holds least often: memchr then skips most of the text (memmem
// stops at every '/' of a list of paths, a search 5 to 10 times slower).
bool Holds(std::string_view text, std::string_view part) {
    if (part.empty() || part.size() > text.size()) return part.empty();
    std::array<std::size_t, 256> seen{};
    for (const char c : text.substr(0, 1 << 16)) ++seen[static_cast<unsigned char>(c)];
    std::size_t rare = 0;
    for (std::size_t i = 1; i < part.size(); ++i)
        if (seen[static_cast<unsigned char>(part[i])] < seen[static_cast<unsigned char>(part[rare])]) rare = i;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin + rare; at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, part[rare], static_cast<std::size_t>(end - at)));
        if (at == nullptr) return false;
        const char* start = at - rare;
        if (static_cast<std::size_t>(end - start) < part.size()) return false;
        if (std::memcmp(start, part.data(), part.size()) == 0) return true;
    }
    return false;
}

// Whether no spelling but the plain one can make any byte of `bytes` in
// `text`: no character reference at all, and no "%XX" of one of them. The
// whole text is then searched as it is.
bool OnlyPlainSpellings(std::string_view text, const std::array<bool, 256>& bytes) {
    if (Holds(text, "&#")) return false;
    for (const char* at = text.data(); (at = static_cast<const char*>(std::memchr(at, '%', text.end() - at)));) {
        ++at;
        const int high = text.end() - at >= 2 ? HexDigit(at[0]) : -1;
        const int low = high >= 0 ? HexDigit(at[1]) : -1;
        if (low >= 0 && bytes[static_cast<unsigned char>(high * 16 + low)]) return false;
    }
    return true;
}

}  // namespace

bool RecentListMayName(std::string_view text, const std::vector<std::string>& names) {
    if (StartsInWideEncoding(text) || DeclaresAnotherEncoding(text)) return true;
    for (const std::string& name : names)
        if (name.empty() || name.find('/') != std::string::npos) return true;
    // Most lists spell most names only plainly: a search of the bytes as
    // they are tells. A name with a blank (a line end in a value), a '%'
    // (unescaped in a URI) or a character a predefined entity stands for is
    // searched in the text undone.
    std::array<bool, 256> bytes{};
    bool plain = true;
    for (const std::string& name : names)
        for (const char c : "/" + name) {
            bytes[static_cast<unsigned char>(c)] = true;
            plain = plain && std::string_view(" %&<>\"'").find(c) == std::string_view::npos;
        }
    if (plain && OnlyPlainSpellings(text, bytes)) {
        for (const std::string& name : names) {
            const std::string segment = "/" + name;
            if (Holds(text, segment)) return true;
        }
        return false;
    }
    const std::string read = WithoutReferences(text);
    const std::string unescaped = Unescaped(read);
    for (const std::string& name : names) {
        const std::string segment = "/" + name;
        if (Holds(read, segment) || Holds(unescaped, segment)) return true;
    }
    return false;
}

RecentListReading ReadRecentList(std::string_view text) {
    if (StartsInWideEncoding(text)) return {RecentListForm::NotUtf8, {}};
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return {};
    const std::unique_ptr<xmlParserCtxt, ParserFree> parser(
        xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size())));
    if (parser == nullptr) return {};
    // The DTD's own declarations are kept (an entity declared there is
    // known as one), but nothing is loaded, substituted or fetched.
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startDocument = xmlSAX2StartDocument;
    handler.internalSubset = xmlSAX2InternalSubset;
    handler.entityDecl = xmlSAX2EntityDecl;
    handler.getEntity = xmlSAX2GetEntity;
    handler.getParameterEntity = xmlSAX2GetParameterEntity;
    handler.startElementNs = StartElement;
    handler.endElementNs = EndElement;
    handler.comment = Comment;
    handler.processingInstruction = Instruction;
    handler.cdataBlock = CharacterData;
    *parser->sax = handler;
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ListParse state;
    state.text = text;
    state.parser = parser.get();
    parser->_private = &state;
    const int failed = xmlParseDocument(parser.get());
    if (ConvertsEncoding(parser.get()) || state.otherEncoding) return {RecentListForm::NotUtf8, {}};
    if (failed != 0 || parser->wellFormed == 0 || state.refused || state.inEntry) return {};
    state.reading.form = RecentListForm::Valid;
    return std::move(state.reading);
}

std::string WithoutRecentEntries(std::string_view text, const RecentListReading& reading,
                                 const std::set<std::string>& paths, int& removed, RecentListForm& form) {
    removed = 0;
    form = reading.form;
    std::string kept(text);
    if (form != RecentListForm::Valid) return kept;
    std::vector<const RecentListEntry*> others;
    for (const RecentListEntry& entry : reading.entries) {
        if (!entry.path || paths.count(*entry.path) == 0) {
            others.push_back(&entry);
            continue;
        }
        for (std::size_t i = entry.begin; i < entry.end; ++i)
            if (kept[i] != '\n') kept[i] = ' ';
        ++removed;
    }
    if (removed == 0) return kept;
    // Read again: the list stays a list, and holds the others, byte for byte where they were.
    const RecentListReading again = ReadRecentList(kept);
    bool same = again.form == RecentListForm::Valid && again.entries.size() == others.size();
    for (std::size_t i = 0; same && i < others.size(); ++i)
        same = again.entries[i].begin == others[i]->begin && again.entries[i].end == others[i]->end &&
               again.entries[i].path == others[i]->path;
    if (!same) {
        removed = 0;
        form = RecentListForm::NotValid;
        return std::string(text);
    }
    return kept;
}

}  // namespace purgix
