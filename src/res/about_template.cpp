// IDD_ABOUT, the About box, in US English and French.
// Placeholder layout: the About box's own texts are written with the main window.
#include "res/dialog_template.h"
#include "res/resource_ids.h"

namespace purgix {

const DialogTemplate& AboutDialogTemplate(Language language) {
    static const DialogTemplate english{IDD_ABOUT, "About Purgix", 217, 191, "MS Sans Serif", 8, false,
                                        {{IDOK, ControlKind::PushButton, "OK", 160, 15, 47, 23,
                                          kTabStop | kGroup | kDefaultButton}}};
    static const DialogTemplate french{IDD_ABOUT, "A propos de Purgix", 217, 196, "MS Sans Serif", 8, false,
                                       {{IDOK, ControlKind::PushButton, "OK", 160, 15, 47, 23,
                                         kTabStop | kGroup | kDefaultButton}}};
    return language == Language::French ? french : english;
}

}  // namespace purgix
