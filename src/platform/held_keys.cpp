#include "platform/held_keys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <map>

namespace purgix {
namespace {

// Tells the repeats of a held key from fresh presses, for the whole program.
// The X server repeats a held key as a release and a press of the same
// moment; Qt marks such a press as a repeat only when both were already
// queued together, which a busy job often misses. A press at the moment of
// the same key's last release is a repeat, whatever it is marked.
class KeyRepeats final : public QObject {
public:
    static KeyRepeats& Instance() {
        // Lives as long as the application, watching every key from the
        // first guard on, also between two windows of a job.
        static auto* repeats = [] {
            auto* made = new KeyRepeats;
            made->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(made);
            return made;
        }();
        return *repeats;
    }

    void Note(const QEvent& event) {
        if (event.type() != QEvent::KeyRelease) return;
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.timestamp() != 0) lastRelease_[key.key()] = key.timestamp();
    }

    bool IsRepeat(const QKeyEvent& press) const {
        if (press.isAutoRepeat()) return true;
        if (press.timestamp() == 0) return false;  // made by the program, not by the server
        const auto released = lastRelease_.find(press.key());
        return released != lastRelease_.end() && press.timestamp() >= released->second &&
               press.timestamp() - released->second <= kSameMoment;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        Note(*event);
        return false;
    }

private:
    // Milliseconds of the server's clock: no one presses a key again so soon.
    static constexpr unsigned long kSameMoment = 2;
    std::map<int, unsigned long> lastRelease_;
};

}  // namespace

HeldKeyGuard::HeldKeyGuard(QWidget& window, std::chrono::milliseconds settle) : window_(&window), settle_(settle) {
    KeyRepeats::Instance();
    if (window.isVisible()) shown_.start();
    // Keys go to the focused control, not to the window: the whole
    // application's events are looked at, and only this window's kept back.
    QCoreApplication::instance()->installEventFilter(this);
}

HeldKeyGuard::~HeldKeyGuard() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool HeldKeyGuard::Settling() const {
    return settle_.count() > 0 && (!shown_.isValid() || shown_.elapsed() < settle_.count());
}

bool HeldKeyGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched == window_ && !shown_.isValid()) shown_.start();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    // Seen first here: a release kept back below must still be noted.
    KeyRepeats::Instance().Note(*event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!window_ || !widget || widget->window() != window_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    bool ignored = false;
    if (type == QEvent::KeyRelease) {
        // A release whose press was kept back is kept back too.
        const bool pressIgnored = ignoredPresses_.erase(key->key()) > 0;
        ignored = pressIgnored || key->isAutoRepeat();
    } else {
        ignored = KeyRepeats::Instance().IsRepeat(*key) || Settling();
        if (ignored && type == QEvent::KeyPress) ignoredPresses_.insert(key->key());
    }
    if (!ignored) return false;
    // Taken here, so that no shortcut acts on it either.
    if (type == QEvent::ShortcutOverride) event->accept();
    return true;
}

}  // namespace purgix
