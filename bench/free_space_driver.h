// The free-space job of the headless driver (purgix-bench --free-space):
// exactly as the program runs it once the person has said OK, without
// windows.
#pragma once

namespace purgix {

// Runs the job on the arguments after "--free-space"; the driver's exit status.
int RunFreeSpaceJob(int argc, char** argv);

}  // namespace purgix
