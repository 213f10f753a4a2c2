// A FAT folder keeps the names of its deleted files: deleting, or renaming
// to the scratch name, only marks the file's entries free (their first byte),
// and a long name's entries keep all of it. Once a job's deletions in a FAT
// folder are committed, its free entries are written over: files of its own
// with short names of letters are made there, each taking the first free
// entry (the kernel's vfat reuses free entries first-fit, as fusefat was seen
// to), then deleted, so that the free entries hold letters.
//
// How many: on the kernel's vfat a folder's size is its clusters, and a new
// entry grows it only once every free entry before is taken, so the refill
// goes on until the folder grows (or the root folder of FAT12/16 is full),
// at least as many as the entries the destroyed names took. Where the size
// tells nothing (fusefat gives 0), as many as those entries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/job/counted_set.h"
#include "engine/api/job_options.h"
#include "engine/api/job_report.h"
#include "engine/sys/file_system.h"

namespace purgix {

// Whether open folder `folder` lies on FAT (vfat or msdos in the kernel, or
// FAT through fusefat); false where its file system cannot be told.
bool IsFatFolder(FileSystem& fs, int folder);

// The folder entries name `name` takes on vfat: its long name's (13 UTF-16
// units each) and the short one.
std::uint64_t EntriesOfName(const std::string& name);

// Writes over the free entries of open FAT folder `folder`, which the
// destroyed files' names took `freedEntries` of; 0, or why not all.
SysError WriteOverFreeEntries(FileSystem& fs, int folder, std::uint64_t freedEntries);

// After a job's deletions: the FAT folders of its destroyed targets written
// over, counted in `report.elsewhere`. `serve` keeps the windows served.
void WriteOverFatNames(FileSystem& fs, const CountedSet& set, const JobOptions& options,
                       const std::function<void()>& serve, JobReport& report);

}  // namespace purgix
