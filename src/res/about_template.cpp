// IDD_ABOUT, the About box, in US English and French. The paragraphs stand
// in the frame in the order of their positions: two on the terms of use,
// the disclaimer, how to reach the developers, where the source lives.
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
                {kNoControlId, ControlKind::StaticText, "Purgix version " PURGIX_VERSION_SHORT, 40, 5, 119, 8, kLine},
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

constexpr AboutTexts kFrench{
    "A propos de Purgix",
    "par les développeurs de Purgix",
    "Copyright © 2026 les développeurs de Purgix",
    "Purgix est un logiciel libre : vous pouvez l'utiliser, le copier et le donner à d'autres, "
    "gratuitement.",
    "Vous pouvez l'étudier et le modifier, et partager vos modifications aux mêmes conditions.",
    "Purgix est fourni tel quel, sans aucune garantie. Ses développeurs déclinent toute "
    "responsabilité en cas de dommage ou de perte de données due à son utilisation.",
    "Questions, problèmes et idées sont les bienvenus : écrivez aux développeurs de "
    "Purgix par le dépôt du projet.",
    "Le code source de Purgix est fourni avec le programme et conservé dans le dépôt du projet.",
    196,
    135,
};

}  // namespace

const DialogTemplate& AboutDialogTemplate(Language language) {
    static const DialogTemplate english = Build(kEnglish), french = Build(kFrench);
    return language == Language::French ? french : english;
}

}  // namespace purgix
