/*
 * Translates the texts of a dialog layout and finds a dialog's layout by its id.
 */
#include "res/dialog_template.h"

#include "res/translations.h"

namespace purgix {

// Works on its own copy, so the caller's layout keeps its texts; empty and kVerbatim control texts
// are skipped, while the caption is always looked up.
DialogTemplate InLanguage(DialogTemplate layout, Language language, std::string_view context) {
    layout.caption = Translated(language, context, layout.caption);
    for (ControlTemplate& control : layout.controls)
        if (!control.text.empty() && !(control.style & kVerbatim))
            control.text = Translated(language, context, control.text);
    return layout;
}

const DialogTemplate* FindDialogTemplate(int id, Language language) {
    switch (id) {
        case IDD_MAIN: return &MainDialogTemplate(language);
        case IDD_ABOUT: return &AboutDialogTemplate(language);
        case IDD_PROGRESS: return &ProgressDialogTemplate(language);
        default: return nullptr;
    }
}

}  // namespace purgix
