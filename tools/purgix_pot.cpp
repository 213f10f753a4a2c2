// Writes the program's part of the translators' template, po/purgix.pot, to
// standard output: every message of the catalogue under its name as context,
// with the translators' note on its arguments and its plural where it holds
// a count, then every window text under its window's context.
// scripts/update-po joins it to what xgettext finds in the packaging files.
//
//   purgix-pot "2027-01-04 21:30+0000"   (the template's creation date)
#include <cstdio>
#include <string>
#include <string_view>

#include "res/catalogue.h"
#include "res/format.h"
#include "res/version.h"
#include "res/window_texts.h"

namespace purgix {
namespace {

// `text` as a .po string: escaped, and cut after each line break, with an
// empty first line when it has several.
std::string PoString(std::string_view text) {
    std::string lines = "\"", escaped;
    int count = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\': lines += "\\\\"; break;
            case '"': lines += "\\\""; break;
            case '\r': lines += "\\r"; break;
            case '\t': lines += "\\t"; break;
            case '\n':
                lines += "\\n";
                if (i + 1 < text.size()) {
                    lines += "\"\n\"";
                    ++count;
                }
                break;
            default: lines += c;
        }
    }
    lines += '"';
    return count > 1 ? "\"\"\n" + lines : lines;
}

void Entry(std::string& out, std::string_view note, std::string_view context, std::string_view source,
           std::string_view plural) {
    out += '\n';
    if (!note.empty()) out += "#. " + std::string(note) + '\n';
    if (HasConversion(source) || HasConversion(plural)) out += "#, c-format\n";
    out += "msgctxt " + PoString(context) + '\n';
    out += "msgid " + PoString(source) + '\n';
    if (plural.empty()) {
        out += "msgstr \"\"\n";
    } else {
        out += "msgid_plural " + PoString(plural) + '\n';
        out += "msgstr[0] \"\"\nmsgstr[1] \"\"\n";
    }
}

std::string Template(std::string_view created) {
    std::string out =
        "# The template of Purgix's translations, made by scripts/update-po: do not edit it.\n"
        "# Copyright (C) 2026 the Purgix developers\n"
        "# This file is distributed under the same license as the Purgix package.\n"
        "#\n"
        "#, fuzzy\n"
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Project-Id-Version: Purgix " +
        std::string(ProgramVersion()) +
        "\\n\"\n"
        "\"Report-Msgid-Bugs-To: developers@purgix.org\\n\"\n"
        "\"POT-Creation-Date: " +
        std::string(created) +
        "\\n\"\n"
        "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
        "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
        "\"Language-Team: LANGUAGE <developers@purgix.org>\\n\"\n"
        "\"Language: \\n\"\n"
        "\"MIME-Version: 1.0\\n\"\n"
        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"Content-Transfer-Encoding: 8bit\\n\"\n"
        "\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n";
    // The message that stays French is not translated.
    for (const CatalogueMessage& message : CatalogueMessages())
        if (!message.frenchOnly) Entry(out, message.note, message.name, message.source, message.plural);
    for (const WindowText& text : WindowTexts()) Entry(out, {}, text.context, text.source, {});
    return out;
}

}  // namespace
}  // namespace purgix

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: purgix-pot CREATION-DATE\n");
        return 2;
    }
    const std::string out = purgix::Template(argv[1]);
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
