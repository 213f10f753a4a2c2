// The free-space job's entry point inside the engine: that of
// api/free_space_job.h with what tests and the headless driver put in the
// place of the machine's own (job_hooks.h).
#pragma once

#include <cstdint>
#include <string>

#include "engine/api/free_space_job.h"
#include "engine/job/job_hooks.h"

namespace purgix {

// The fill stops this short of what users may still take while it runs;
// only the last stretch takes it, and gives it back at once.
inline constexpr std::uint64_t kFillReserve = std::uint64_t{64} << 20;

FreeSpaceReport WipeFreeSpace(FreeSpaceHost& host, FileSystem& fs, const std::string& folder, const JobOptions& options,
                              const JobHooks& hooks);

}  // namespace purgix
