// The program's message boxes: modal, with the warning icon, captioned with
// the program's name, buttons in the interface language. Their text shows
// whole, a long path broken where the line ends (box_text_label.h).
#pragma once

#include <QString>
#include <vector>

#include "res/message_buttons.h"

class QWidget;

namespace purgix {

// Every box ignores a key held down from before it showed (its repeats).
// One that comes while the person may still be typing at the window before
// (the stop question, the summary) also ignores every key for a moment
// after it shows (kKeySettleTime).
enum class BoxKeys { RepeatsIgnored, SettleFirst };

// Shows `text` over `owner` (null: the active window) and returns the
// button used. Escape and the close box answer Cancel (No for Yes/No).
MessageAnswer ShowMessageBox(QWidget* owner, const QString& text, MessageButtons buttons);

// The same box with `details` under the standard "Show Details..." button.
MessageAnswer ShowMessageBoxWithDetails(QWidget* owner, const QString& text, MessageButtons buttons,
                                        const QString& details, BoxKeys keys = BoxKeys::RepeatsIgnored);

// The same box with a check box of text `checkBoxText` under the text,
// unticked at first. Returns the button used and whether the box was ticked.
struct CheckedAnswer {
    MessageAnswer answer;
    bool checked;
};
CheckedAnswer ShowMessageBoxWithCheckBox(QWidget* owner, const QString& text, MessageButtons buttons,
                                         const QString& checkBoxText);

// The caption of every message box: the program file's name without its
// extension.
QString MessageBoxCaption();

// For tests: answers given in advance. While the queue is not empty,
// ShowMessageBox records the box and returns the next answer without
// showing anything; ShowMessageBoxWithCheckBox does the same, its box
// ticked as the next queued state says (unticked when none is left).
void QueueMessageBoxAnswers(std::vector<MessageAnswer> answers);
void QueueCheckBoxStates(std::vector<bool> states);
const std::vector<ShownMessage>& ShownMessages();
void ClearMessageBoxScript();

}  // namespace purgix
