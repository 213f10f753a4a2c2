#include "platform/message_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <deque>

#include "platform/dialog_builder.h"
#include "platform/qt_text.h"
#include "res/dialog_template.h"
#include "res/language.h"

namespace purgix {
namespace {

std::deque<MessageAnswer>& Queue() {
    static std::deque<MessageAnswer> queue;
    return queue;
}

std::vector<ShownMessage>& Shown() {
    static std::vector<ShownMessage> shown;
    return shown;
}

struct ButtonText {
    QMessageBox::StandardButton button;
    MessageAnswer answer;
    const char* english;
    const char* french;
};

constexpr ButtonText kButtons[] = {
    {QMessageBox::Ok, MessageAnswer::Ok, "OK", "OK"},
    {QMessageBox::Cancel, MessageAnswer::Cancel, "Cancel", "Annuler"},
    {QMessageBox::Yes, MessageAnswer::Yes, "&Yes", "&Oui"},
    {QMessageBox::No, MessageAnswer::No, "&No", "&Non"},
};

QMessageBox::StandardButtons StandardButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return QMessageBox::Ok;
        case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}

}  // namespace

QString MessageBoxCaption() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

MessageAnswer ShowMessageBox(QWidget* owner, const QString& text, MessageButtons buttons) {
    if (!Queue().empty()) {
        Shown().push_back({FromQt(text), buttons});
        const MessageAnswer answer = Queue().front();
        Queue().pop_front();
        return answer;
    }
    QMessageBox box(QMessageBox::Warning, MessageBoxCaption(), text, StandardButtons(buttons),
                    owner ? owner : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("message_box"));
    box.setTextFormat(Qt::PlainText);
    // The face and size of the program's dialogs, not the desktop's.
    box.setFont(DialogFont(MainDialogTemplate(InterfaceLanguage())));
    const bool french = InterfaceLanguage() == Language::French;
    for (const ButtonText& b : kButtons)
        if (QAbstractButton* button = box.button(b.button)) {
            button->setText(french ? b.french : b.english);
            button->setIcon(QIcon());  // plain buttons, like every other window of the program
        }
    if (buttons == MessageButtons::OkCancel) box.setEscapeButton(QMessageBox::Cancel);
    const int result = box.exec();
    for (const ButtonText& b : kButtons)
        if (result == b.button) return b.answer;
    return buttons == MessageButtons::YesNo ? MessageAnswer::No
           : buttons == MessageButtons::Ok  ? MessageAnswer::Ok
                                            : MessageAnswer::Cancel;
}

void QueueMessageBoxAnswers(std::vector<MessageAnswer> answers) {
    for (MessageAnswer a : answers) Queue().push_back(a);
}

const std::vector<ShownMessage>& ShownMessages() { return Shown(); }

void ClearMessageBoxScript() {
    Queue().clear();
    Shown().clear();
}

}  // namespace purgix
