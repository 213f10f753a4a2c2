// Drives the windows of a whole job in tests: each step is offered the
// active modal window until it has done its part.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/folder_browser_dialog.h"
#include "ui/shred_progress_dlg.h"

namespace purgix::test {

// Answers the windows of a job as they come up, in order: each step is
// offered the active modal window (or null) until it says it is done.
class WindowScript : public QObject {
public:
    using Step = std::function<bool(QWidget* modal)>;
    explicit WindowScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (next_ < steps_.size() && steps_[next_](modal)) ++next_;
            // A step that never matches fails the test instead of hanging it.
            else if (modal && clock_.hasExpired(30'000)) QMetaObject::invokeMethod(modal, "reject");
        });
        clock_.start();
        timer_.start(5);
    }
    bool Finished() const { return next_ == steps_.size(); }

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
};

// A step that waits for a message box, keeps its text, and presses `button`.
inline WindowScript::Step AnswerBox(QString& text, QMessageBox::StandardButton button,
                                    std::function<void()> whileShown = {}) {
    return [&text, button, whileShown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || !box->isVisible()) return false;
        text = box->text();
        if (whileShown) whileShown();
        box->button(button)->click();
        return true;
    };
}

// A step that waits for the open-file dialog and opens `names` of `folder`.
// The dialog lists its folder on a thread of its own: under load it may
// find a name given too early "not found". That box is closed and the names
// given again, until the dialog takes them and closes.
inline WindowScript::Step ChooseFiles(const QString& folder, const QStringList& names) {
    return [folder, names, dialog = QPointer<QFileDialog>(), given = false, pending = false](QWidget* modal) mutable {
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && dialog && box->parentWidget() == dialog) {
            box->reject();
            pending = false;
            return false;
        }
        if (given && (!dialog || !dialog->isVisible())) return true;
        auto* shown = qobject_cast<QFileDialog*>(modal);
        if (!shown || pending) return false;
        if (!dialog) {
            dialog = shown;
            shown->setDirectory(folder);
        }
        QStringList quoted;
        for (const QString& name : names) quoted << '"' + name + '"';
        shown->selectFile(quoted.join(' '));
        // As the Open button does, from the event loop, so that a box the
        // dialog raises comes up to this step.
        QMetaObject::invokeMethod(static_cast<QDialog*>(shown), &QDialog::accept, Qt::QueuedConnection);
        given = pending = true;
        return false;
    };
}

// A step that waits for the folder browser and chooses `folder`.
inline WindowScript::Step ChooseFolder(const std::string& folder) {
    return [folder](QWidget* modal) {
        auto* browser = qobject_cast<FolderBrowser*>(modal);
        if (!browser || !browser->SelectPath(folder)) return false;
        browser->findChild<QPushButton*>("browser_ok")->click();
        return true;
    };
}

inline CShredProgressDlg* ProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<CShredProgressDlg*>(w); p && p->isVisible()) return p;
    return nullptr;
}

}  // namespace purgix::test
