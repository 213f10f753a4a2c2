// Measures the wall-clock time of a job: it runs from its construction until
// Stop, with millisecond resolution.
#pragma once

#include "engine/api/clock.h"

namespace purgix {

class Stopwatch {
public:
    explicit Stopwatch(const Clock& clock = SystemClock());

    void Stop();
    // Seconds from construction to Stop; -1.0 while not stopped.
    double ElapsedSeconds() const;

private:
    const Clock& m_clock;
    WallTime m_tmStart;
    WallTime m_tmEnd;
    bool m_bStopped = false;
};

}  // namespace purgix
