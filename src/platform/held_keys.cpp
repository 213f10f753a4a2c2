#include "platform/held_keys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace purgix {

HeldKeyGuard::HeldKeyGuard(QWidget& window, std::chrono::milliseconds settle) : window_(&window), settle_(settle) {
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
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!window_ || !widget || widget->window() != window_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    bool ignored = key->isAutoRepeat();
    if (type == QEvent::KeyRelease) {
        // A release whose press was kept back is kept back too.
        ignored = ignored || ignoredPresses_.erase(key->key()) > 0;
    } else if (!ignored && Settling()) {
        ignored = true;
        if (type == QEvent::KeyPress) ignoredPresses_.insert(key->key());
    }
    if (!ignored) return false;
    // Taken here, so that no shortcut acts on it either.
    if (type == QEvent::ShortcutOverride) event->accept();
    return true;
}

}  // namespace purgix
