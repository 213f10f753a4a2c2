// IDD_PROGRESS, the progress window. The two languages differ only in the
// button's text.
#include "res/dialog_template.h"
#include "res/resource_ids.h"

namespace purgix {
namespace {

DialogTemplate Make(const char* cancel) {
    return {IDD_PROGRESS,
            "",
            317,
            90,
            "MS Sans Serif",
            8,
            false,
            {
                {IDCANCEL, ControlKind::PushButton, cancel, 134, 70, 50, 14, kTabStop | kDefaultButton},
                {IDC_BAR, ControlKind::ProgressBar, "Progress1", 14, 50, 290, 13, kBorder},
                {IDC_PERCENT, ControlKind::StaticText, " 0 %", 149, 35, 18, 8, kGroup},
                {IDC_FILE_LINE, ControlKind::StaticText, "", 15, 7, 285, 8, kGroup | kPathEllipsis},
                {IDC_PASS_LINE, ControlKind::StaticText, "", 16, 20, 285, 8, kGroup},
            }};
}

}  // namespace

const DialogTemplate& ProgressDialogTemplate(Language language) {
    static const DialogTemplate english = Make("Cancel"), french = Make("Annuler");
    return language == Language::French ? french : english;
}

}  // namespace purgix
