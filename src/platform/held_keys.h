// Keeps a key that was already held down when a window appeared from acting
// in it. A held key repeats: one long press of Return could confirm a job,
// stop it and dismiss its summary before the person saw any of them. While
// a guard lives, its window takes no auto-repeated key event, and for the
// first moment after it shows (where asked) no key at all.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <set>

class QWidget;

namespace purgix {

// About the least a person notices: a key pressed sooner after a window
// appeared was meant for the window before it.
inline constexpr std::chrono::milliseconds kKeySettleTime{300};

class HeldKeyGuard : public QObject {
public:
    // Guards `window` and its controls; `settle` is how long after the
    // window is shown every key is ignored (0: only repeats are).
    explicit HeldKeyGuard(QWidget& window, std::chrono::milliseconds settle = std::chrono::milliseconds{0});
    ~HeldKeyGuard() override;
    HeldKeyGuard(const HeldKeyGuard&) = delete;
    HeldKeyGuard& operator=(const HeldKeyGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Settling() const;

    QPointer<QWidget> window_;
    std::chrono::milliseconds settle_;
    QElapsedTimer shown_;
    std::set<int> ignoredPresses_;  // keys whose press was ignored: their release is too
};

}  // namespace purgix
