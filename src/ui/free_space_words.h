// The words of a wipe of the free space, in the interface language: its
// refusals, its confirmation, the lines of its progress window, its summary,
// the box after it and its notification, all made here from the catalogue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/free_space_job.h"

namespace purgix {

// Why the wipe of the free space under `folder` does not start.
std::string FreeSpaceRefusalText(const std::string& folder, FreeSpaceRefusal why);
// What will be written and how long it takes, why one pass, what is out of
// reach, that the disk is briefly full at the end; then the question.
std::string FreeSpaceConfirmationText(const FreeSpaceToConfirm& what);
// The journal question of a wipe, about the names of deleted files.
std::string FreeSpaceJournalQuestionText(const std::vector<JournalPlace>& places);

// The progress window's first line in the wipe's stages: whose free space.
std::string FillPlaceLineText(const JournalPlace& place);
// Its second line: the phase; empty for the shred job's stages.
std::string FillPhaseLineText(JobPosition::Stage stage);

// The summary of a wipe that was confirmed: what, how much, how long, what
// was not reached; a failure named.
std::string FreeSpaceSummaryText(const FreeSpaceReport& report);
// The box after it: the devices told, the journals left, the fill files of
// an interrupted wipe removed; empty when there is none.
std::string FreeSpaceAfterSummaryText(const FreeSpaceReport& report);
// The desktop notification of a wipe that ended out of sight.
std::string FreeSpaceNoticeSummary(const FreeSpaceReport& report);
std::string FreeSpaceNoticeBody(const FreeSpaceReport& report);

// A duration as the boxes say it, rounded: "45 s", "3 min 05 s", "2 h 07 min".
std::string DurationText(double seconds);
// The time a wipe took: to a tenth of a second below a minute ("0.4 s").
std::string ElapsedText(double seconds);

}  // namespace purgix
