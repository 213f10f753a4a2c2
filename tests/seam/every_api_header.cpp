// Every header of the engine's seam compiles on its own include root: what
// the windows see needs nothing of the engine beyond it.
#include "engine/api/clock.h"
#include "engine/api/commit_limits.h"
#include "engine/api/free_space_job.h"
#include "engine/api/job_host.h"
#include "engine/api/job_options.h"
#include "engine/api/job_report.h"
#include "engine/api/leftover_places.h"
#include "engine/api/open_files.h"
#include "engine/api/shred_job.h"
#include "engine/api/storage_summary.h"
