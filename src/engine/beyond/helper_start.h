// Starting the privileged helper: through `hooks.elevator` (pkexec; the
// helper itself when empty, as tests do as root), with the folder it acts on
// as its standard input. One authorisation serves a whole job: polkit keeps
// it for a while (auth_admin_keep), and the journal's action implies the
// trim's.
#pragma once

#include <string>
#include <vector>

#include "engine/job/job_hooks.h"
#include "engine/sys/file_system.h"

namespace purgix {

// Whether the elevator is missing (pkexec not installed).
bool ElevatorMissing(FileSystem& fs, const JobHooks& hooks);

// Whether the helper can be started at all, or why not: no elevator, one
// that is not setuid root (it could not give the helper its rights), or no
// helper at its path.
enum class HelperReach { Reachable, NoElevator, ElevatorNotSetuid, NoHelper };
HelperReach ReachOfHelper(FileSystem& fs, const JobHooks& hooks);

// Runs the helper with `arguments` on `folder`; its exit status (pkexec's
// own where it did not start the helper). What was written on standard
// error (pkexec's reasons) goes to `said` where one is given.
int RunHelper(int folder, const std::vector<std::string>& arguments, const JobHooks& hooks,
              std::string* said = nullptr);

}  // namespace purgix
