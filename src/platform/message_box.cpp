#include "platform/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <deque>
#include <optional>

#include "platform/box_text_label.h"
#include "platform/dialog_builder.h"
#include "platform/held_keys.h"
#include "platform/qt_text.h"
#include "res/dialog_template.h"
#include "res/language.h"
#include "res/translations.h"
#include "res/window_texts.h"

namespace purgix {
namespace {

std::deque<MessageAnswer>& Queue() {
    static std::deque<MessageAnswer> queue;
    return queue;
}

// Kept apart from the answers because only boxes with a check box use a state. With answers Ok,
// Yes and one state true, a plain box takes Ok and leaves the state; a check box then gets Yes,
// ticked.
std::deque<bool>& CheckStates() {
    static std::deque<bool> states;
    return states;
}

std::vector<ShownMessage>& Shown() {
    static std::vector<ShownMessage> shown;
    return shown;
}

// The buttons' texts are translated from po/<language>.po under "BUTTONS".
struct ButtonText {
    QMessageBox::StandardButton button;
    MessageAnswer answer;
    std::string_view english;
};

constexpr ButtonText kButtons[] = {
    {QMessageBox::Ok, MessageAnswer::Ok, kButtonTexts.ok},
    {QMessageBox::Cancel, MessageAnswer::Cancel, kButtonTexts.cancel},
    {QMessageBox::Yes, MessageAnswer::Yes, kButtonTexts.yes},
    {QMessageBox::No, MessageAnswer::No, kButtonTexts.no},
};

QMessageBox::StandardButtons StandardButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return QMessageBox::Ok;
        case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// The queued answer of a box, which is recorded; nullopt with none queued.
std::optional<MessageAnswer> TakeQueuedAnswer(const QString& text, MessageButtons buttons,
                                              const QString& details = {}) {
    if (Queue().empty()) return std::nullopt;
    // Only scripted boxes are recorded; one that is really shown leaves no entry.
    Shown().push_back({FromQt(text), buttons, FromQt(details)});
    const MessageAnswer answer = Queue().front();
    Queue().pop_front();
    return answer;
}

// A box whose text shows whole, through a BoxTextLabel in the place of the
// box's own label, which would cut a word wider than the line (a long path)
// at its edge, and widen the box to the screen's width first. The box sizes
// itself as ever, its label no wider than a long text makes it wrap at:
// half the screen, 500 pixels at most.
class WholeTextBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // Takes the place of the box's label in its layout; called again each
    // time the box lays itself out anew.
    void ShowTextWhole() {
        auto* own = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* grid = qobject_cast<QGridLayout*>(layout());
        const int index = grid && own ? grid->indexOf(own) : -1;
        if (index < 0) return;
        if (!text_) {
            text_ = new BoxTextLabel(own->text(), this);
            text_->setObjectName(QStringLiteral("message_box_text"));
            text_->setContentsMargins(own->contentsMargins());
        }
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        delete grid->takeAt(index);
        own->hide();  // it keeps the text, as the box reads it
        grid->addWidget(text_, row, column, rows, columns);
    }

protected:
    void showEvent(QShowEvent* event) override {
        ShowTextWhole();
        if (text_) {
            // The box wraps a text longer than its soft limit (half the
            // screen, 500 pixels at most) and is then that wide, unless a
            // word is wider: the label asks for no more than the limit
            // leaves beside the icon and the margins, measured here.
            const int softLimit = std::min(screen()->availableGeometry().width() / 2, 500);
            text_->setMinimumWidth(kProbe);
            layout()->activate();
            const int around = layout()->totalMinimumSize().width() - kProbe;
            text_->setMinimumWidth(0);
            text_->SetWidest(softLimit - around);
        }
        QMessageBox::showEvent(event);
    }
    void changeEvent(QEvent* event) override {
        QMessageBox::changeEvent(event);
        if (event->type() == QEvent::StyleChange) ShowTextWhole();  // the box made a new layout
    }

private:
    static constexpr int kProbe = 10000;  // wider than anything round the label
    BoxTextLabel* text_ = nullptr;
};

// Shows the box, with a check box when `checkBoxText` is not empty, and
// `details` under "Show Details..." when they are not.
CheckedAnswer RunBox(QWidget* owner, const QString& text, MessageButtons buttons, const QString& checkBoxText,
                     const QString& details = {}, BoxKeys keys = BoxKeys::RepeatsIgnored) {
    WholeTextBox box(QMessageBox::Warning, MessageBoxCaption(), text, StandardButtons(buttons),
                     owner ? owner : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("message_box"));
    if (auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        icon->setAccessibleName(ToQt(Translated(InterfaceLanguage(), kMessageBoxContext, kMessageBoxTexts.icon)));
    box.setTextFormat(Qt::PlainText);
    // The face and size of the program's dialogs, not the desktop's.
    box.setFont(DialogFont(MainDialogTemplate(InterfaceLanguage())));
    if (!details.isEmpty()) box.setDetailedText(details);
    if (!checkBoxText.isEmpty()) {
        box.setCheckBox(new QCheckBox(checkBoxText));  // the box owns it
        box.checkBox()->setObjectName(QStringLiteral("message_box_check"));
    }
    const Language language = InterfaceLanguage();
    for (const ButtonText& b : kButtons)
        if (QAbstractButton* button = box.button(b.button)) {
            button->setText(ToQt(Translated(language, kButtonsContext, b.english)));
            button->setIcon(QIcon());  // plain buttons, like every other window of the program
        }
    if (buttons == MessageButtons::OkCancel) box.setEscapeButton(QMessageBox::Cancel);
    box.ShowTextWhole();
    const HeldKeyGuard held(box, keys == BoxKeys::SettleFirst ? kKeySettleTime : std::chrono::milliseconds{0});
    const int result = box.exec();
    const bool checked = box.checkBox() && box.checkBox()->isChecked();
    for (const ButtonText& b : kButtons)
        if (result == b.button) return {b.answer, checked};
    return {buttons == MessageButtons::YesNo ? MessageAnswer::No
            : buttons == MessageButtons::Ok  ? MessageAnswer::Ok
                                             : MessageAnswer::Cancel,
            checked};
}

}  // namespace

// Only the last extension is cut: "tool.v2.bin" gives "tool.v2".
QString MessageBoxCaption() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

MessageAnswer ShowMessageBox(QWidget* owner, const QString& text, MessageButtons buttons) {
    return ShowMessageBoxWithDetails(owner, text, buttons, QString());
}

MessageAnswer ShowMessageBoxWithDetails(QWidget* owner, const QString& text, MessageButtons buttons,
                                        const QString& details, BoxKeys keys) {
    if (const std::optional<MessageAnswer> queued = TakeQueuedAnswer(text, buttons, details)) return *queued;
    return RunBox(owner, text, buttons, QString(), details, keys).answer;
}

CheckedAnswer ShowMessageBoxWithCheckBox(QWidget* owner, const QString& text, MessageButtons buttons,
                                         const QString& checkBoxText) {
    if (const std::optional<MessageAnswer> queued = TakeQueuedAnswer(text, buttons)) {
        // A state is used up only together with a queued answer; a box that is really shown leaves
        // the states alone.
        const bool checked = !CheckStates().empty() && CheckStates().front();
        if (!CheckStates().empty()) CheckStates().pop_front();
        return {*queued, checked};
    }
    return RunBox(owner, text, buttons, checkBoxText);
}

// Adds to what is still waiting, so answers from several calls are used in call order.
void QueueMessageBoxAnswers(std::vector<MessageAnswer> answers) {
    for (MessageAnswer a : answers) Queue().push_back(a);
}

void QueueCheckBoxStates(std::vector<bool> states) {
    for (bool s : states) CheckStates().push_back(s);
}

// This is the live list, not a copy: later scripted boxes extend it and ClearMessageBoxScript
// empties it.
const std::vector<ShownMessage>& ShownMessages() { return Shown(); }

// An answer left over would silently answer the next box, so all three lists are emptied together.
void ClearMessageBoxScript() {
    Queue().clear();
    CheckStates().clear();
    Shown().clear();
}

}  // namespace purgix
