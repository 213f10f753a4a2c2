/*
 * Sorts job stages into the free-space job's and the others, and pairs the disk's line with the
 * phase's line for the progress window.
 */
#include "ui/fill_progress.h"

#include "ui/free_space_words.h"

namespace purgix {

bool IsFillStage(JobPosition::Stage stage) {
    // Without a default label, compilers can warn when a new stage is not sorted here.
    switch (stage) {
        case JobPosition::Stage::Pass:
        case JobPosition::Stage::ReadBack: return false;
        case JobPosition::Stage::FillWriting:
        case JobPosition::Stage::FillChecking:
        case JobPosition::Stage::FillGivingBack:
        case JobPosition::Stage::FillTelling: return true;
    }
    return false;
}

FillLines FillLinesOf(JobPosition::Stage stage, const JournalPlace& place) {
    return {place.mountPoint.empty() ? std::string() : FillPlaceLineText(place), FillPhaseLineText(stage)};
}

}  // namespace purgix
