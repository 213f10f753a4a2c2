// The number of files the process may hold open at once.
#pragma once

#include <cstddef>

namespace purgix {

// The descriptors a job may hold: what the process may have open, less a
// reserve for the program, its windows and the closing threads.
std::size_t DescriptorBudget();

// Makes room in the process's table of descriptors for `more` beside those
// open now, within the soft limit. The system grows the table by doubling
// as descriptors are opened, and while threads share it each growth waits
// for every processor to pass a quiescent point: a job opening 2,000
// targets beside its writer threads waited six times, about 45 ms of its
// first pass on a virtual machine. Grown once before the job's threads
// start, it waits once at most (the windows' own threads), and never again:
// the table does not shrink.
void GrowDescriptorTable(std::size_t more);

}  // namespace purgix
