/*
 * Gathers the translatable texts by walking the US English dialog templates and then the constants
 * for the platform's boxes, passing each through one filter that drops empty texts and repeats.
 */
#include "res/window_texts.h"

#include <algorithm>
#include <utility>

#include "res/dialog_template.h"

namespace purgix {

std::vector<WindowText> WindowTexts() {
    std::vector<WindowText> all;
    const auto add = [&](std::string_view context, std::string_view source) {
        const WindowText text{context, source};
        // A repeat is the same context and source together: "OK" stays under both IDD_BROWSE and
        // BUTTONS. The first occurrence sets the place in the order.
        if (!source.empty() && std::find(all.begin(), all.end(), text) == all.end()) all.push_back(text);
    };
    for (const auto& [id, context] : {std::pair{IDD_MAIN, "IDD_MAIN"}, std::pair{IDD_ABOUT, "IDD_ABOUT"},
                                      std::pair{IDD_PROGRESS, "IDD_PROGRESS"}}) {
        // Dereferenced unchecked, so each id listed above must have a template.
        const DialogTemplate& layout = *FindDialogTemplate(id, Language::English);
        add(context, layout.caption);
        for (const ControlTemplate& control : layout.controls)
            if (!(control.style & kVerbatim)) add(context, control.text);
    }
    for (std::string_view text :
         {kBrowseTexts.caption, kBrowseTexts.ok, kBrowseTexts.cancel, kBrowseTexts.tree, kBrowseTexts.column})
        add(kBrowseContext, text);
    for (std::string_view text : {kButtonTexts.ok, kButtonTexts.cancel, kButtonTexts.yes, kButtonTexts.no})
        add(kButtonsContext, text);
    add(kMessageBoxContext, kMessageBoxTexts.icon);
    return all;
}

}  // namespace purgix
