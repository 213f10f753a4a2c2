// How the progress window names the free-space job's own stages (writing
// the fill, reading it back, giving it back, telling the device): the disk on
// the first line, the phase on the second. The window's own line below them
// says how far the phase is, its bar follows the phase's bytes.
#pragma once

#include <string>

#include "engine/api/job_host.h"

namespace purgix {

// Whether `stage` is one of the free-space job's.
bool IsFillStage(JobPosition::Stage stage);

// The two lines of the window in those stages; the first names `place`
// (empty while it is not known).
struct FillLines {
    std::string fileLine;
    std::string passLine;
};
FillLines FillLinesOf(JobPosition::Stage stage, const JournalPlace& place);

}  // namespace purgix
