#include "res/dialog_template.h"

namespace purgix {

const DialogTemplate* FindDialogTemplate(int id, Language language) {
    switch (id) {
        case IDD_MAIN: return &MainDialogTemplate(language);
        case IDD_ABOUT: return &AboutDialogTemplate(language);
        case IDD_PROGRESS: return &ProgressDialogTemplate(language);
        default: return nullptr;
    }
}

}  // namespace purgix
