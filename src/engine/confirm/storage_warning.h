// The warning shown before the confirmation when overwriting cannot reach
// all the old data of the targets.
#pragma once

#include "engine/api/storage_summary.h"

namespace purgix {

class JobHost;

// Before the confirmation: asks the host to confirm the summary when there
// is anything to say (flash storage only while the person wants to hear of
// it). True when nothing was asked or the person chose to go on; false ends
// the job as a declined confirmation does.
bool WarnAboutStorage(JobHost& host, StorageSummary summary);

}  // namespace purgix
