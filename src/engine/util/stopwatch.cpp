#include "engine/util/stopwatch.h"

namespace purgix {

Stopwatch::Stopwatch(const Clock& clock) : m_clock(clock), m_tmStart(clock.WallNow()) {}

void Stopwatch::Stop() {
    m_tmEnd = m_clock.WallNow();
    m_bStopped = true;
}

double Stopwatch::ElapsedSeconds() const {
    if (!m_bStopped) return -1.0;
    const int milliseconds = static_cast<int>(m_tmEnd.milliseconds) - static_cast<int>(m_tmStart.milliseconds);
    return static_cast<double>(milliseconds) * 0.001 + static_cast<double>(m_tmEnd.seconds - m_tmStart.seconds);
}

}  // namespace purgix
