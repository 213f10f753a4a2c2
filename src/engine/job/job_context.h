// What every phase of a shred job works on: the host that asks and tells,
// the file system, the confirmed targets, the options, what stands in for
// the machine's own and the report the
// phases fill in. The job owns them all; a phase only borrows them, for as
// long as it runs.
#pragma once

#include <string>

#include "engine/job/counted_set.h"
#include "engine/sys/file_system.h"
#include "engine/api/job_host.h"
#include "engine/api/job_options.h"
#include "engine/api/job_report.h"
#include "engine/job/job_hooks.h"
#include "engine/util/job_threads.h"

namespace purgix {

class FreedRanges;

struct JobContext {
    JobHost& host;
    FileSystem& fs;
    CountedSet& set;
    const JobOptions& options;
    const JobHooks& hooks;
    JobReport& report;
    // Where the destroyed targets' blocks lay, to be told free (none: not recorded).
    FreedRanges* freed = nullptr;
    // The job's threads, made once and handed from phase to phase.
    JobThreads* threads = nullptr;

    // The descriptor of the folder the target lies in, held by the set.
    int FolderOf(const Target& target) const { return set.folders[target.folder].get(); }
};

// Shows the wait cursor while it lives.
class WaitCursor {
public:
    explicit WaitCursor(JobHost& host) : host_(host) { host_.BeginWaitCursor(); }
    ~WaitCursor() { host_.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    JobHost& host_;
};

// A chosen path that cannot be opened or read is said so: the person goes
// on without it (true), or ends the job. `why` goes to standard error.
bool GoOnWithout(JobHost& host, const char* action, const std::string& path, SysError why);
bool GoOnWithout(JobHost& host, const char* action, const std::string& path, const std::string& why);

}  // namespace purgix
