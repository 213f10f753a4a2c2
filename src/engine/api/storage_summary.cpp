#include "engine/api/storage_summary.h"

#include <algorithm>
#include <tuple>

namespace purgix {
namespace {

bool Before(const StorageSummary::Count& a, const StorageSummary::Count& b) {
    return std::tie(a.finding.kind, a.finding.fsType, a.finding.folderType) <
           std::tie(b.finding.kind, b.finding.fsType, b.finding.folderType);
}

}  // namespace

void StorageSummary::AddTarget(const std::vector<StorageFinding>& findings, std::uint64_t linkCount,
                               const std::string& path) {
    for (const StorageFinding& finding : findings) {
        const Count key{finding, 0};
        auto at = std::lower_bound(counts_.begin(), counts_.end(), key, Before);
        if (at == counts_.end() || at->finding != finding) at = counts_.insert(at, key);
        ++at->targets;
    }
    if (linkCount <= 1) return;
    ++hardLinked_;
    if (hardLinkedPaths_.size() < kHardLinkedNamed) hardLinkedPaths_.push_back(path);
}

void StorageSummary::ForgetFlash() {
    std::erase_if(counts_, [](const Count& c) { return c.finding.kind == StorageKind::Flash; });
}

bool StorageSummary::HasFlash() const {
    return std::any_of(counts_.begin(), counts_.end(),
                       [](const Count& c) { return c.finding.kind == StorageKind::Flash; });
}

}  // namespace purgix
