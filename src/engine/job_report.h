// What became of a shred job: how it ended and what it did. The job hands
// it to its host at the end, and returns it to its caller.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/confirmed_set.h"

namespace purgix {

inline constexpr std::uint32_t kMinimumPasses = 10;

struct JobReport {
    enum class Ending {
        Declined,   // not confirmed, or nothing to confirm: nothing was touched
        Completed,  // every pass ran and the targets that could be were removed
        Stopped,    // Yes to the stop question: nothing was renamed or deleted
        Cancelled,  // Cancel at an open failure: as Stopped, and the program ends
    };
    Ending ending = Ending::Declined;
    // The passes of the job: the ones asked for, raised to the minimum.
    std::uint32_t passes = kMinimumPasses;
    // The person confirmed the count and the passes began: the summary is due.
    bool started = false;
    std::uint64_t targetCount = 0;     // the count the confirmation showed
    std::uint64_t filesDestroyed = 0;  // targets whose deletion succeeded and was committed
    // Chosen paths that were no targets, told before the confirmation.
    std::vector<LeftAlone> notTargets;
    // The targets still on the disk, and why (a completed job only: a
    // stopped one removes nothing and names nothing).
    std::vector<LeftAlone> leftAlone;
    std::uint64_t charactersWritten = 0;
    double seconds = 0;
    // What went beside the destroyed files, apart from the counts above.
    struct Elsewhere {
        std::uint64_t thumbnails = 0;
        std::uint64_t recentEntries = 0;  // entries of the recent-file lists
        std::uint64_t trashInfos = 0;     // the trash's info files of destroyed files
        bool operator==(const Elsewhere&) const = default;
    };
    Elsewhere elsewhere;
};

}  // namespace purgix
