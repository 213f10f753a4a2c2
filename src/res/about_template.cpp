// IDD_ABOUT, the About box. The paragraphs stand in the frame in the order
// of their positions: two on the terms of use, the disclaimer, how to reach
// the developers, where the source lives. The French layout is five units
// taller, for its longer paragraphs; every other language takes the English
// one. The texts are the English ones, translated from po/<language>.po
// under "IDD_ABOUT".
#include <map>

#include "res/dialog_template.h"
#include "res/resource_ids.h"

namespace purgix {
namespace {

struct AboutTexts {
    const char* caption;
    const char* credit;
    const char* rights;
    const char* terms;
    const char* changes;
    const char* disclaimer;
    const char* contact;
    const char* source;
    int height;       // of the dialog
    int frameHeight;  // of the frame around the paragraphs
};

constexpr unsigned kLine = kAlignCenter | kNoPrefix | kGroup;
constexpr unsigned kParagraph = kAlignCenter | kGroup;

DialogTemplate Build(const AboutTexts& t) {
    return {IDD_ABOUT,
            t.caption,
            217,
            t.height,
            "MS Sans Serif",
            8,
            false,
            {
                {kNoControlId, ControlKind::StaticIcon, "", 11, 17, 20, 20},
                {kNoControlId, ControlKind::StaticText, t.credit, 40, 20, 119, 8, kLine},
                {IDOK, ControlKind::PushButton, "OK", 160, 15, 47, 23, kDefaultButton | kGroup | kTabStop},
                {kNoControlId, ControlKind::StaticText, "Purgix version " PURGIX_VERSION_SHORT, 40, 5, 119, 8,
                 kLine | kVerbatim},
                {kNoControlId, ControlKind::StaticText, t.rights, 10, 42, 195, 8, kLine},
                {kNoControlId, ControlKind::GroupBox, "", 5, 55, 205, t.frameHeight},
                {kNoControlId, ControlKind::StaticText, t.terms, 10, 64, 195, 20, kParagraph},
                {kNoControlId, ControlKind::StaticText, t.changes, 10, 89, 195, 20, kParagraph},
                {kNoControlId, ControlKind::StaticText, t.contact, 10, 145, 195, 20, kParagraph},
                {kNoControlId, ControlKind::StaticText, t.disclaimer, 10, 115, 195, 25, kParagraph},
                {kNoControlId, ControlKind::StaticText, t.source, 10, 165, 195, 20, kParagraph},
            }};
}

constexpr AboutTexts kEnglish{
    "About Purgix",
    "by the Purgix developers",
    "Copyright © 2026 the Purgix developers",
    "Purgix is free software: you may use it, copy it and pass it on to others, free of charge.",
    "You may study and change it, and share your changes on the same terms.",
    "Purgix is provided as is, without any warranty. Its developers accept no responsibility for any "
    "damage or loss of data caused by its use.",
    "Questions, problems and ideas are welcome: please write to the Purgix developers through the "
    "project's repository.",
    "The source code of Purgix comes with the program and is kept in the project's repository.",
    191,
    130,
};

// The French layout: the same texts, in a taller box and frame.
constexpr AboutTexts kFrench = [] {
    AboutTexts french = kEnglish;
    french.height = 196;
    french.frameHeight = 135;
    return french;
}();

}  // namespace

const DialogTemplate& AboutDialogTemplate(Language language) {
    static std::map<std::string_view, DialogTemplate> made;  // by language
    auto found = made.find(language.code());
    if (found == made.end())
        found = made.emplace(language.code(), InLanguage(Build(language == Language::French ? kFrench : kEnglish),
                                                         language, "IDD_ABOUT"))
                    .first;
    return found->second;
}

}  // namespace purgix
