// What the job tells before the person confirms: the storage the targets lie
// on (where overwriting cannot reach the old data) and the count with the
// first paths. Both only look; nothing is written.
#pragma once

#include "engine/job/counted_set.h"
#include "engine/job/job_context.h"
#include "engine/api/job_host.h"
#include "engine/confirm/storage_warning.h"

namespace purgix {

// The kinds of storage the targets lie on, one look per held folder, the
// targets whose bytes other copies share, the names nobody chose, the files
// with holes and the room the passes need.
StorageSummary CheckTargetsStorage(const JobContext& job, const CountedSet& set);

// What the confirmation asks about; the data of a file with holes is looked
// at again.
TargetsToConfirm ConfirmationOf(const JobContext& job, const CountedSet& set);

}  // namespace purgix
