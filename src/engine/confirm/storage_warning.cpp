#include "engine/confirm/storage_warning.h"

#include "engine/api/job_host.h"

namespace purgix {
bool WarnAboutStorage(JobHost& host, StorageSummary summary) {
    if (summary.HasFlash() && !host.WantsFlashWarnings()) summary.ForgetFlash();
    return summary.Empty() || host.ConfirmStorage(summary);
}

}  // namespace purgix
