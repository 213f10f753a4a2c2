// The shred job: counts the targets, tells which chosen paths it will leave
// alone, asks for confirmation, overwrites every target once per pass under
// a progress window that can be stopped, then renames each target to a
// scratch name in its own folder and deletes it, and reports what it did: a
// target is removed only when every pass overwrote all of it, as long as it
// was at that pass, and reached the device, and only while it is as its
// last pass left it; every target left on the disk is named to the person
// after the summary.
//
// The main window calls ShredFileList or ShredFolder from its button
// handlers. Everything the user sees goes through the JobHost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/job_host.h"
#include "engine/api/job_options.h"
#include "engine/api/job_report.h"
#include "engine/api/open_files.h"  // RaiseOpenFileLimit, once before the first job

namespace purgix {

class FileSystem;

// The file system of the machine, as the program's jobs reach it.
FileSystem& RealFileSystem();

// The job over chosen files, given as full paths, with `passes` passes
// (raised to the minimum; the report says how many ran).
JobReport ShredFileList(JobHost& host, FileSystem& fs, const std::vector<std::string>& paths, std::uint32_t passes,
                        const JobOptions& options = {});

// The job over the entries directly in one folder. Subfolders are never
// entered.
JobReport ShredFolder(JobHost& host, FileSystem& fs, const std::string& folderPath, std::uint32_t passes,
                      const JobOptions& options = {});

}  // namespace purgix
