// The words of a shred job, in the interface language: every box the job
// asks for and the lines of its progress window are made here, from the
// catalogue, and nowhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/job_host.h"
#include "engine/api/job_report.h"
#include "ui/progress_rate.h"

namespace purgix {

// Where overwriting cannot reach the old data: the reasons, one a line, and
// the question whether to go on.
std::string StorageWarningText(const StorageSummary& summary);
// The check box of the storage warning that stops warnings about flash.
std::string FlashOptOutText();
// Chosen paths that are no targets, each with its reason; `targetsRemain`
// says whether the job goes on with the others.
std::string NotTargetsText(const std::vector<LeftAlone>& notTargets, bool targetsRemain);
// The confirmation: where the targets are, a blank line, how many.
std::string ConfirmCountText(const TargetsToConfirm& targets);
// The list under the confirmation: the first paths, then how many more.
std::string ConfirmDetailsText(const TargetsToConfirm& targets);
std::string OpenFailedText(const std::string& path);
std::string StopQuestionText();
std::string WriteFailedText(const std::string& path);
// Why the count could not take in every chosen file; nothing was touched.
std::string CountFailureText(CountFailure failure);
// What the desktop's file chooser gave that is no file of this computer,
// one a line: the choice is refused.
std::string NotLocalChoiceText(const std::vector<std::string>& uris);
// A folder no one shreds whole: refused, its files to be chosen themselves.
std::string ProtectedFolderText(const std::string& folderPath);
// The summary of a job whose passes began.
std::string SummaryText(const JobReport& report);
// What is still on the disk, and why: the first files, then how many more.
std::string LeftAloneText(const std::vector<LeftAlone>& left);
// The desktop notification of a job whose passes began: how it ended, and
// how many of its files were destroyed and left.
std::string EndNoticeSummary(const JobReport& report);
std::string EndNoticeBody(const JobReport& report);
// What a stop left on the disk: each state on a line of its own, then its
// first files and how many more; empty when nothing was left so.
std::string StopStatesText(const JobReport::StopStates& states);
// The confirmation's question, and the line that says what goes with the files.
std::string ConfirmationText(const TargetsToConfirm& targets);
std::string ConfirmLeftoversText();
// Whether to erase the journals of these file systems; the box's check box.
std::string JournalQuestionText(const std::vector<JournalPlace>& places);
std::string JournalRememberText();
// The box after the summary: what went beside the files, then what is still
// on the disk; empty when there is neither.
std::string AfterSummaryText(const JobReport& report);

// A file system as the boxes name it: its device and where it is mounted.
std::string PlaceText(const JournalPlace& place);
// The line of one journal left (or btrfs's tree blocks) after a summary.
std::string JournalLeftText(const JournalLeft& left);
// Why a device was not told that blocks are free (IDS_TRIM_..., IDS_JOURNAL_...);
// the helper's reasons are the journal's.
unsigned TrimLeftId(TrimOutcome outcome);

// The two lines of the progress window.
std::string PassLineText(const JobPosition& position);
std::string FileLineText(const JobPosition& position);
// The window's own line under them: which file of how many (of several),
// the pass of how many, the bytes done of the whole, and once measured the
// speed and the time left; each piece where the position tells it.
std::string JobLineText(const JobPosition& position, const std::optional<ProgressRate::Estimate>& rate);
// The time left, in the units of the durations (ui/free_space_words.h).
std::string TimeLeftText(std::uint64_t seconds);
// The name a screen reader gives that line.
std::string JobLineName();

}  // namespace purgix
