// The buttons of a message box and the answer it gives, shared by the engine
// (which asks) and the windows (which show the box).
#pragma once

#include <string>

namespace purgix {

// The values are those of the classic Windows message-box constants, so the
// numbers in traces and tests read as the program's users have always known.
enum class MessageButtons { Ok = 0, OkCancel = 1, YesNo = 4 };
enum class MessageAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// One box as a test saw it: its text (UTF-8), its buttons, and the text
// under "Show Details...", if any.
struct ShownMessage {
    std::string text;
    MessageButtons buttons;
    std::string details;
};

}  // namespace purgix
