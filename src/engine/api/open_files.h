// What the program does once at start for the jobs to come.
#pragma once

namespace purgix {

// Raises the soft limit of open files to the hard limit, so that a job can
// hold many targets open and commit them together; a desktop session's soft
// limit (often 1,024) is far below what it may ask for. Returns the soft
// limit in force afterwards; nothing changes when raising it fails.
unsigned long RaiseOpenFileLimit();

}  // namespace purgix
