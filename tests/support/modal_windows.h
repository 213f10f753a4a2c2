// Modal windows answered without blocking: the window tests schedule their
// answer before the call that opens the window.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "support/scoped_environment.h"

namespace purgix::test {

// Once the event loop runs next (inside the exec() about to start), hands
// the modal window then on top, or null, to `answer`.
inline void WhenModalShows(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, qApp, [answer = std::move(answer)] { answer(QApplication::activeModalWidget()); });
}

}  // namespace purgix::test
