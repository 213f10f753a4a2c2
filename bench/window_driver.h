// The headless driver's windowed case: the same job through the program's
// real main window and progress window, so that bench/run can measure what
// the window costs. It needs a display (bench/run starts a private Xvfb).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/shred_job.h"

namespace purgix {

struct WindowRun {
    std::vector<std::string> messages;   // the texts of the boxes but the summary, in order
    std::optional<std::string> summary;  // when the job's passes began
    JobReport report;
};

// Runs the job of the main window over `files`, or over `folder` when it is
// not empty, with `passes` passes (and the read back when `readBack`), as its
// buttons do once the files are chosen; every box is answered by its kind as
// the headless driver answers it, without being shown. Returns the texts of
// the boxes in order (the confirmation first), the summary apart, and what
// the job reported. The moment each stop question is asked goes to standard
// error ("stop question at" the calendar time in nanoseconds); it is answered
// No, but Yes the `yesAtStop`th time (0: never), so that a harness clicking
// Cancel can time the answer and end the job. Once Yes was given, that
// moment ("stop confirmed at") and the moment the job ends ("job ended at",
// before its boxes) follow, so that it can time the stop itself too. Without `fileSystems`, the
// job acts on its files alone (see --files-only).
WindowRun RunJobInWindow(int argc, char** argv, const std::string& folder, const std::vector<std::string>& files,
                         std::uint32_t passes, bool readBack, unsigned yesAtStop = 0, bool fileSystems = true);

}  // namespace purgix
