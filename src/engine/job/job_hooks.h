// What tests and the headless driver put in the place of the machine's own
// for a job: where the targets' data is looked up, and the privileged helper
// and how it is started. The program's jobs run with the defaults. They
// come in through the engine's own entry points (story/job_entry.h), never
// through the windows' options.
#pragma once

#include <string>

namespace purgix {

class StorageProbe;

struct JobHooks {
    // Where the targets' data lies, for the warning before the confirmation
    // (null: this machine's).
    StorageProbe* storage = nullptr;
    // The helper that erases a journal or tells a device the freed blocks,
    // where the job has not the privilege itself: `helper` (empty: the
    // installed one) started through `elevator` (pkexec; run directly when
    // empty, as tests do as root).
    std::string helper;
    std::string elevator = "pkexec";
};

}  // namespace purgix
