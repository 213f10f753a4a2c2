// After a job's removal: what the destroyed files left elsewhere goes too.
// Their thumbnails, KDE recent-document entries and trash info files are
// destroyed as the files were (the same passes, read back, rename and
// delete), by a job of their own that asks nothing; GTK's recent-file list
// is rewritten without their entries. What this did is told apart from the
// job's own counts; what could not be destroyed is named with the files left.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/job/counted_set.h"
#include "engine/sys/file_system.h"
#include "engine/api/job_host.h"
#include "engine/api/job_options.h"
#include "engine/api/job_report.h"
#include "engine/beyond/leftovers.h"
#include "engine/job/job_hooks.h"
#include "engine/removal/freed_ranges.h"

namespace purgix {

// For the targets of `set` that were destroyed, by a job run inside the
// running one, whose freed ranges go into `freedInto` (the running job's).
// Returns the folders whose entries it removed.
std::vector<std::string> DestroyLeftovers(JobHost& host, FileSystem& fs, const CountedSet& set, std::uint32_t passes,
                                          const JobOptions& options, const JobHooks& hooks, FreedRanges& freedInto,
                                          JobReport& report);

}  // namespace purgix
