// The program's message boxes: modal, with the warning icon, captioned with
// the program's name, buttons in the interface language.
#pragma once

#include <QString>
#include <vector>

#include "res/message_buttons.h"

class QWidget;

namespace purgix {

// Shows `text` over `owner` (null: the active window) and returns the
// button used. Escape and the close box answer Cancel (No for Yes/No).
MessageAnswer ShowMessageBox(QWidget* owner, const QString& text, MessageButtons buttons);

// The caption of every message box: the program file's name without its
// extension.
QString MessageBoxCaption();

// For tests: answers given in advance. While the queue is not empty,
// ShowMessageBox records the box and returns the next answer without
// showing anything.
void QueueMessageBoxAnswers(std::vector<MessageAnswer> answers);
const std::vector<ShownMessage>& ShownMessages();
void ClearMessageBoxScript();

}  // namespace purgix
