// Once the deletions are committed, the devices are told that the ranges
// the destroyed targets freed are free (FITRIM over each recorded range,
// never the whole file system): directly when the job may
// (CAP_SYS_ADMIN), otherwise through the helper.
#pragma once

#include <functional>

#include "engine/api/job_options.h"
#include "engine/api/job_report.h"
#include "engine/job/job_hooks.h"
#include "engine/removal/freed_ranges.h"

namespace purgix {

// Tells the devices that the freed ranges are free, and puts each file
// system's outcome in the report. `serve` keeps the windows served while the
// helper waits for the authorisation.
void TrimFreedRanges(FileSystem& fs, FreedRanges& freed, const JobOptions& options, const JobHooks& hooks,
                     const std::function<void()>& serve, JobReport& report);

}  // namespace purgix
