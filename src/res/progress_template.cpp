// IDD_PROGRESS, the progress window, alike in every language but for the
// button's text, translated from po/<language>.po under "IDD_PROGRESS".
#include <map>

#include "res/dialog_template.h"
#include "res/resource_ids.h"

namespace purgix {
namespace {

// Made anew on each call, as the US English source that InLanguage translates. The bar and the
// percentage carry kVerbatim, which keeps their texts out of WindowTexts; the two empty lines need
// no mark for that, as empty texts are skipped there.
DialogTemplate Layout() {
    return {IDD_PROGRESS,
            "",
            317,
            90,
            "MS Sans Serif",
            8,
            false,
            {
                {IDCANCEL, ControlKind::PushButton, "Cancel", 134, 70, 50, 14, kTabStop | kDefaultButton},
                {IDC_BAR, ControlKind::ProgressBar, "Progress1", 14, 50, 290, 13, kBorder | kVerbatim},
                {IDC_PERCENT, ControlKind::StaticText, " 0 %", 149, 35, 18, 8, kGroup | kVerbatim},
                {IDC_FILE_LINE, ControlKind::StaticText, "", 15, 7, 285, 8, kGroup | kPathEllipsis},
                {IDC_PASS_LINE, ControlKind::StaticText, "", 16, 20, 285, 8, kGroup},
            }};
}

}  // namespace

const DialogTemplate& ProgressDialogTemplate(Language language) {
    // Nothing is erased and a map's insertions do not move its nodes, so a returned reference
    // stays valid as other languages are added.
    static std::map<std::string_view, DialogTemplate> made;  // by language
    auto found = made.find(language.code());
    if (found == made.end())
        found = made.emplace(language.code(), InLanguage(Layout(), language, "IDD_PROGRESS")).first;
    return found->second;
}

}  // namespace purgix
