// The job's entry points inside the engine: those of api/shred_job.h with
// what tests and the headless driver put in the place of the machine's own
// (job_hooks.h), and the job that runs inside a running one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/job_host.h"
#include "engine/api/job_options.h"
#include "engine/api/job_report.h"
#include "engine/job/job_hooks.h"
#include "engine/removal/freed_ranges.h"
#include "engine/sys/file_system.h"

namespace purgix {

JobReport ShredFileList(JobHost& host, FileSystem& fs, const std::vector<std::string>& paths, std::uint32_t passes,
                        const JobOptions& options, const JobHooks& hooks);
JobReport ShredFolder(JobHost& host, FileSystem& fs, const std::string& folderPath, std::uint32_t passes,
                      const JobOptions& options, const JobHooks& hooks);

// A job over `paths` run inside a running one (over what that one's
// destroyed files left elsewhere): it records its freed ranges into
// `freedInto`, the running job's, to be told with that job's own under one
// authorisation, and tells none itself.
JobReport ShredInsideAJob(JobHost& host, FileSystem& fs, const std::vector<std::string>& paths, std::uint32_t passes,
                          const JobOptions& options, const JobHooks& hooks, FreedRanges& freedInto);

}  // namespace purgix
