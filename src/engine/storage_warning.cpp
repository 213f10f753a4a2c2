#include "engine/storage_warning.h"

#include <algorithm>
#include <tuple>

#include "res/catalogue.h"

namespace purgix {
namespace {

unsigned ReasonId(StorageKind kind) {
    switch (kind) {
        case StorageKind::CopyOnWrite: return IDS_STORAGE_COPY_ON_WRITE;
        case StorageKind::NetworkOrUserSpace: return IDS_STORAGE_NETWORK;
        case StorageKind::Overlay: return IDS_STORAGE_OVERLAY;
        case StorageKind::Memory: return IDS_STORAGE_MEMORY;
        case StorageKind::Flash: return IDS_STORAGE_FLASH;
    }
    return IDS_STORAGE_FLASH;
}

bool Before(const StorageSummary::Count& a, const StorageSummary::Count& b) {
    return std::tie(a.finding.kind, a.finding.fsType) < std::tie(b.finding.kind, b.finding.fsType);
}

}  // namespace

void StorageSummary::AddTarget(const std::vector<StorageFinding>& findings, std::uint64_t linkCount) {
    for (const StorageFinding& finding : findings) {
        const Count key{finding, 0};
        auto at = std::lower_bound(counts_.begin(), counts_.end(), key, Before);
        if (at == counts_.end() || at->finding != finding) at = counts_.insert(at, key);
        ++at->targets;
    }
    if (linkCount > 1) ++hardLinked_;
}

void StorageSummary::ForgetFlash() {
    std::erase_if(counts_, [](const Count& c) { return c.finding.kind == StorageKind::Flash; });
}

bool StorageSummary::HasFlash() const {
    return std::any_of(counts_.begin(), counts_.end(),
                       [](const Count& c) { return c.finding.kind == StorageKind::Flash; });
}

std::string StorageWarningText(const StorageSummary& summary) {
    std::string reasons;
    for (const StorageSummary::Count& count : summary.Counts()) {
        if (!reasons.empty()) reasons += '\n';
        reasons += Format(ReasonId(count.finding.kind), {count.finding.fsType, count.targets});
    }
    if (summary.HardLinked() > 0) {
        if (!reasons.empty()) reasons += '\n';
        reasons += Format(IDS_STORAGE_HARD_LINKS, {summary.HardLinked()});
    }
    return Format(IDS_STORAGE_WARNING, {reasons});
}

MessageAnswer WarnAboutStorage(JobHost& host, StorageSummary summary) {
    if (summary.HasFlash() && !host.WantsFlashWarnings()) summary.ForgetFlash();
    if (summary.Empty()) return MessageAnswer::Ok;
    return host.ShowStorageWarning(StorageWarningText(summary), summary.HasFlash()) == MessageAnswer::Ok
               ? MessageAnswer::Ok
               : MessageAnswer::Cancel;
}

}  // namespace purgix
