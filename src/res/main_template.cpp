// IDD_MAIN, the main window: the US English layout, and the French one,
// which differs in two widths and the order of its controls (the tab
// order). Every other language takes the English layout. The texts are the
// English ones, translated from po/<language>.po under "IDD_MAIN".
#include <map>
#include <utility>

#include "res/dialog_template.h"
#include "res/resource_ids.h"

namespace purgix {
namespace {

// Makes a button a stop for the Tab key; Quit adds kDefaultButton to it.
constexpr unsigned kButton = kTabStop;
// Has no kTabStop, unlike the pass box: the explanation is there to be read, not filled in.
constexpr unsigned kExplanation = kMultiLine | kReadOnly | kAlignCenter | kAutoHScroll | kBorder | kSunken;
constexpr unsigned kPassBox = kAutoHScroll | kBorder | kTabStop;

// clang-format off
DialogTemplate EnglishLayout() {
    // The order of the rows is the tab order, so moving a row changes how the keyboard walks the
    // window: Quit, About, files, folder, passes. Positions must stay inside the 327 by 207
    // window; Quit, for one, ends at 270 + 50 = 320. The texts are the keys of the translations,
    // so a changed letter here needs the same change in the .po files.
    return {IDD_MAIN,
            "Purgix by the Purgix developers",
            327,
            207,
            "MS Sans Serif",
            8,
            true,
            {
                {IDCANCEL, ControlKind::PushButton, "Quit", 270, 180, 50, 20, kButton | kDefaultButton},
                {IDC_ABOUT, ControlKind::PushButton, "About...", 250, 145, 70, 20, kButton},
                {IDC_SELECT_FILES, ControlKind::PushButton, "Select some files to be deleted...", 5, 180, 130, 20,
                 kButton},
                {IDC_EXPLANATION, ControlKind::Edit, "", 5, 5, 315, 130, kExplanation},
                {IDC_SELECT_FOLDER, ControlKind::PushButton, "Select a directory to be deleted...", 5, 145, 130, 20,
                 kButton},
                {kNoControlId, ControlKind::StaticText, "or", 5, 170, 130, 10, kAlignCenter | kGroup},
                {kNoControlId, ControlKind::StaticIcon, "", 185, 180, 20, 20},
                {kNoControlId, ControlKind::StaticText, "Number of writings (minimum 10) :", 160, 140, 70, 20, kGroup},
                {IDC_PASSES, ControlKind::Edit, "", 165, 160, 60, 15, kPassBox},
            }};
}
// clang-format on

// clang-format off
DialogTemplate FrenchLayout() {
    // The two selection buttons and the "or" between them are 135 wide instead of 130, and Tab
    // goes from Quit to the folder, the files, then About. The texts stay English, spelled as in
    // the other layout, because they are looked up under the same context.
    return {IDD_MAIN,
            "Purgix by the Purgix developers",
            327,
            207,
            "MS Sans Serif",
            8,
            true,
            {
                {IDCANCEL, ControlKind::PushButton, "Quit", 270, 180, 50, 20, kButton | kDefaultButton},
                {IDC_SELECT_FOLDER, ControlKind::PushButton, "Select a directory to be deleted...", 5, 145, 135, 20, kButton},
                {IDC_SELECT_FILES, ControlKind::PushButton, "Select some files to be deleted...", 5, 180, 135, 20, kButton},
                {IDC_ABOUT, ControlKind::PushButton, "About...", 250, 145, 70, 20, kButton},
                {kNoControlId, ControlKind::StaticIcon, "", 185, 180, 20, 20},
                {IDC_EXPLANATION, ControlKind::Edit, "", 5, 5, 315, 130, kExplanation},
                {kNoControlId, ControlKind::StaticText, "or", 5, 170, 135, 10, kAlignCenter | kGroup},
                {kNoControlId, ControlKind::StaticText, "Number of writings (minimum 10) :", 160, 140, 70, 20, kGroup},
                {IDC_PASSES, ControlKind::Edit, "", 165, 160, 60, 15, kPassBox},
            }};
}
// clang-format on

}  // namespace

// Builds a language's template on its first request and returns the same object afterwards. The
// reference stays valid until the program ends, since adding to a std::map doesn't move its
// entries. Nothing locks the map, so calls must not overlap on several threads.
const DialogTemplate& MainDialogTemplate(Language language) {
    // The keys are views, not copies, so a Language passed in must hold a code of static storage.
    static std::map<std::string_view, DialogTemplate> made;  // by language
    auto found = made.find(language.code());
    if (found == made.end()) {
        // The layout is chosen before translation: "de" takes the English positions and then gets
        // its own texts.
        DialogTemplate layout = language == Language::French ? FrenchLayout() : EnglishLayout();
        found = made.emplace(language.code(), InLanguage(std::move(layout), language, "IDD_MAIN")).first;
    }
    return found->second;
}

}  // namespace purgix
