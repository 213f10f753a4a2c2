// Dialog layouts kept as data, in dialog units, in template order.
//
// A template lists its controls in the order that is also the tab order.
// Positions and sizes are dialog units (DLUs): horizontally a quarter of the
// dialog font's average character width, vertically an eighth of its height.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "res/language.h"

namespace purgix {

enum class ControlKind {
    PushButton,
    Edit,
    StaticText,
    StaticIcon,  // shows the program icon
    GroupBox,
    ProgressBar,
};

// Styles that show on Linux; combine with |.
enum ControlStyle : unsigned {
    kNoStyle = 0,
    kTabStop = 1u << 0,
    kGroup = 1u << 1,
    kDefaultButton = 1u << 2,  // BS_DEFPUSHBUTTON
    kAlignCenter = 1u << 3,    // SS_CENTER / ES_CENTER
    kMultiLine = 1u << 4,      // ES_MULTILINE
    kReadOnly = 1u << 5,       // ES_READONLY
    kBorder = 1u << 6,         // WS_BORDER
    kAutoHScroll = 1u << 7,    // ES_AUTOHSCROLL
    kNoPrefix = 1u << 8,       // SS_NOPREFIX: '&' is shown, not an access key
    kSunken = 1u << 9,         // WS_EX_DLGMODALFRAME / client edge
    kPathEllipsis = 1u << 10,  // SS_PATHELLIPSIS: a long path loses its middle, not its file name
    kVerbatim = 1u << 11,      // the text is no words (a version, a figure): it is never translated
};

inline constexpr int kNoControlId = -1;

struct ControlTemplate {
    int id;  // kNoControlId for static decorations
    ControlKind kind;
    std::string text;
    int x, y, width, height;  // dialog units
    unsigned style = kNoStyle;
};

struct DialogTemplate {
    int id;  // IDD_...
    std::string caption;
    int width, height;     // dialog units
    std::string fontFace;  // "MS Sans Serif"
    int fontPoints;        // 8
    bool minimizeBox = false;
    std::vector<ControlTemplate> controls;  // template order = tab order
};

// Dialog template ids.
enum DialogId : int {
    IDD_ABOUT = 100,
    IDD_MAIN = 102,
    IDD_PROGRESS = 103,
};

// Each dialog's templates, defined in src/res/<dialog>_template.cpp.
const DialogTemplate& MainDialogTemplate(Language language);
const DialogTemplate& AboutDialogTemplate(Language language);
const DialogTemplate& ProgressDialogTemplate(Language language);

// `layout` with its caption and texts in `language`, translated under
// `context` (the window's name in po/*.po).
DialogTemplate InLanguage(DialogTemplate layout, Language language, std::string_view context);

// The template `id` in `language`; null when there is none.
const DialogTemplate* FindDialogTemplate(int id, Language language);

}  // namespace purgix
