// The texts of the windows, apart from the catalogue's messages: the dialogs'
// captions and controls (res/dialog_template.h), and the boxes the platform
// makes itself, the folder browser and the message boxes' buttons. Each is
// written in US English and translated under its context in po/*.po.
#pragma once

#include <string_view>
#include <vector>

namespace purgix {

// The folder browser's texts, under "IDD_BROWSE".
inline constexpr std::string_view kBrowseContext = "IDD_BROWSE";
struct BrowseTexts {
    std::string_view caption, ok, cancel;
    std::string_view tree;    // the tree's name for screen readers
    std::string_view column;  // the name of its one column, read from its hidden header
};
inline constexpr BrowseTexts kBrowseTexts{"Browse for Folder", "OK", "Cancel", "Folders", "Name"};

// The message boxes' buttons, under "BUTTONS".
inline constexpr std::string_view kButtonsContext = "BUTTONS";
struct ButtonTexts {
    std::string_view ok, cancel, yes, no;
};
inline constexpr ButtonTexts kButtonTexts{"OK", "Cancel", "&Yes", "&No"};

// The message boxes' own texts, under "MESSAGE_BOX": the name screen
// readers give the warning icon every box shows.
inline constexpr std::string_view kMessageBoxContext = "MESSAGE_BOX";
struct MessageBoxTexts {
    std::string_view icon;
};
inline constexpr MessageBoxTexts kMessageBoxTexts{"Warning"};

struct WindowText {
    std::string_view context, source;
    friend bool operator==(const WindowText&, const WindowText&) = default;
};

// Every window text, each once, in the order the windows show them: the
// main window, the About box, the progress window, the folder browser, the
// buttons and the message boxes.
std::vector<WindowText> WindowTexts();

}  // namespace purgix
