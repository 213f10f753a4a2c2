// Helpers of the window tests: the interface language set through the
// environment for one test, and modal windows answered without blocking.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "support/scoped_environment.h"
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace purgix::test {

// Once the event loop runs next (inside the exec() about to start), hands
// the modal window then on top, or null, to `answer`.
inline void WhenModalShows(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, qApp, [answer = std::move(answer)] { answer(QApplication::activeModalWidget()); });
}

}  // namespace purgix::test
