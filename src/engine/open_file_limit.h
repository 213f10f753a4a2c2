// The number of files the process may hold open at once.
#pragma once

#include <cstddef>

namespace purgix {

// Raises the soft limit of open files to the hard limit, so that a job can
// hold many targets open and commit them together; a desktop session's soft
// limit (often 1,024) is far below what it may ask for. Returns the soft
// limit in force afterwards; nothing changes when raising it fails.
unsigned long RaiseOpenFileLimit();

// The descriptors a job may hold: what the process may have open, less a
// reserve for the program, its windows and the closing threads.
std::size_t DescriptorBudget();

}  // namespace purgix
