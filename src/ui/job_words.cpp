/*
 * Puts the shred job into words: storage warnings, confirmations, the progress lines, the summary
 * and the box after it. The functions keep no state and work from the summary, report or position
 * they are given. Lists of files go through PathLines or LeftLines, which keep a path on one line
 * and say how many more were not named. AfterSummaryText gathers the journal, trim, left-alone and
 * stop texts into one box, and JobLineText does the same for the pieces of the live line. The
 * free-space wipe borrows the place, journal and trim words, and lends DurationText for the time
 * left.
 */
#include "ui/job_words.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <tuple>

#include "res/catalogue.h"
#include "res/size_text.h"
#include "ui/free_space_words.h"

namespace purgix {
namespace {

// At most this many left-alone files are named in a box.
constexpr std::size_t kLeftAloneShown = 20;

unsigned StorageReasonId(StorageKind kind) {
    switch (kind) {
        case StorageKind::CopyOnWrite: return IDS_STORAGE_COPY_ON_WRITE;
        case StorageKind::NetworkOrUserSpace: return IDS_STORAGE_NETWORK;
        case StorageKind::Overlay: return IDS_STORAGE_OVERLAY;
        case StorageKind::Memory: return IDS_STORAGE_MEMORY;
        case StorageKind::Flash: return IDS_STORAGE_FLASH;
    }
    return IDS_STORAGE_FLASH;
}

// The text chosen here is a bare reason. LeftLines sets it into a line with the path, and first
// adds the system's message when an error number was kept.
unsigned LeftReasonId(LeftReason reason) {
    switch (reason) {
        case LeftReason::CouldNotOpen: return IDS_REASON_OPEN;
        case LeftReason::WriteFailed: return IDS_REASON_WRITE;
        case LeftReason::CouldNotDelete: return IDS_REASON_DELETE;
        case LeftReason::Changed: return IDS_REASON_CHANGED;
        case LeftReason::NotRegular: return IDS_REASON_NOT_REGULAR;
        case LeftReason::MountPoint: return IDS_REASON_MOUNT_POINT;
        case LeftReason::NotCommitted: return IDS_REASON_NOT_COMMITTED;
        case LeftReason::ReadBack: return IDS_REASON_READ_BACK;
        case LeftReason::SymbolicLink: return IDS_REASON_SYMLINK;
        case LeftReason::CouldNotRead: return IDS_REASON_READ;
        case LeftReason::NotAValidList: return IDS_REASON_NOT_VALID_LIST;
        case LeftReason::NotUtf8: return IDS_REASON_NOT_UTF8;
    }
    return IDS_REASON_OPEN;
}

// A path as one line of a list: a name may hold line breaks and other
// control characters, which would show one file as two lines, or as a line
// of the list that names another file. Each is shown as U+FFFD, the mark
// the lists already show for a byte that is not UTF-8 (the desktop's fonts
// have no pictures of the control characters).
std::string OneLine(const std::string& path) {
    std::string line;
    // Only a first estimate, since a replaced character grows from one byte to three: "a", a line
    // break and "b" take 3 bytes in and 5 out.
    line.reserve(path.size());
    for (const char c : path) {
        // Plain char may be signed, and then the bytes of a UTF-8 sequence would be negative and
        // pass for control characters. As unsigned they are 0x80 or more, so accented and other
        // non-ASCII names come through whole.
        const auto byte = static_cast<unsigned char>(c);
        line += byte < 0x20 || byte == 0x7f ? std::string_view("\xef\xbf\xbd") : std::string_view(&c, 1);
    }
    return line;
}

// One path a line, then "... and N more." for the `more` not shown.
std::string PathLines(const std::vector<std::string>& paths, std::uint64_t more) {
    std::string lines;
    for (const std::string& path : paths) {
        if (!lines.empty()) lines += '\n';
        lines += OneLine(path);
    }
    if (more > 0) lines += '\n' + FormatCountGrouped(IDS_LEFT_MORE, more, {more});
    return lines;
}

// Path, reason and, where a call failed, the system's own word for it.
std::string LeftLines(const std::vector<LeftAlone>& left) {
    std::string lines;
    // Unlike PathLines, this takes the whole list and cuts it here: 23 entries give 20 lines and
    // then a line for the 3 others.
    for (std::size_t i = 0; i < left.size() && i < kLeftAloneShown; ++i) {
        if (i > 0) lines += '\n';
        std::string reason = LoadString(LeftReasonId(left[i].reason));
        // An error of 0 means no system error was recorded, and the reason then stands alone.
        if (left[i].error != 0) reason = FormatGrouped(IDS_REASON_SYSTEM, {reason, std::strerror(left[i].error)});
        lines += FormatGrouped(IDS_LEFT_LINE, {OneLine(left[i].path), reason});
    }
    if (left.size() > kLeftAloneShown) {
        const std::uint64_t more = left.size() - kLeftAloneShown;
        lines += '\n' + FormatCountGrouped(IDS_LEFT_MORE, more, {more});
    }
    return lines;
}

}  // namespace

// Collects the findings in a fixed order: kinds of storage, hard links, then the three groups of
// named files. Each section adds its line break only when something stands before it, so any
// section can be missing without leaving a gap.
std::string StorageWarningText(const StorageSummary& summary) {
    std::string reasons;
    for (const StorageSummary::Count& count : summary.Counts()) {
        if (!reasons.empty()) reasons += '\n';
        // An image's file system is said with the folder's own, over it.
        const std::string type =
            count.finding.folderType.empty()
                ? count.finding.fsType
                : FormatGrouped(IDS_STORAGE_IMAGE_ON, {count.finding.folderType, count.finding.fsType});
        reasons += FormatGrouped(StorageReasonId(count.finding.kind), {type, count.targets});
    }
    if (summary.HardLinked() > 0) {
        if (!reasons.empty()) reasons += '\n';
        reasons += FormatGrouped(IDS_STORAGE_HARD_LINKS, {summary.HardLinked()});
        const std::vector<std::string>& named = summary.HardLinkedPaths();
        // The count covers all hard-linked files, the list only those kept by name: 30 counted and
        // 10 named end in a line for 20 more. With no names kept, the count line stands alone.
        if (!named.empty()) reasons += '\n' + PathLines(named, summary.HardLinked() - named.size());
    }
    // Each named with what its reason tells of its size: a file with holes
    // its length and its data, one short of room the room needed and free.
    using Sizes = StorageSummary::Named::Sizes;
    const auto holes = [](const std::string& path, const Sizes& sizes) {
        return FormatGrouped(IDS_SIZED_LINE, {path, FileSizeText(sizes.first, sizes.second)});
    };
    const auto room = [](const std::string& path, const Sizes& sizes) {
        return FormatGrouped(IDS_ROOM_LINE, {path, SizeText(sizes.first), SizeText(sizes.second)});
    };
    // Takes sizes it does not use, so that it has the same signature as the other two and can
    // stand in the same table.
    const auto bare = [](const std::string& path, const Sizes&) { return path; };
    using Line = std::string (*)(const std::string&, const Sizes&);
    // A braced list in a range-for needs elements of one type, and each lambda has its own. The
    // casts to Line give the three rows a common type, which works only while the lambdas capture
    // nothing.
    for (const auto& [id, files, line] :
         {std::tuple{IDS_STORAGE_HOLES_UNSEEN, &summary.HolesUnseen(), static_cast<Line>(holes)},
          std::tuple{IDS_STORAGE_SHORT_OF_ROOM, &summary.ShortOfRoom(), static_cast<Line>(room)},
          std::tuple{IDS_STORAGE_SHARED, &summary.Shared(), static_cast<Line>(bare)}}) {
        if (files->count == 0) continue;
        if (!reasons.empty()) reasons += '\n';
        std::vector<std::string> lines;
        // Sizes belong to paths by position and may run out first. A path beyond the last size is
        // shown without figures, so the list of sizes is never read past its end.
        for (std::size_t i = 0; i < files->paths.size(); ++i)
            lines.push_back(i < files->sizes.size() ? line(files->paths[i], files->sizes[i]) : files->paths[i]);
        // The heading gives the group's full count, and PathLines accounts for the rest: 12 files
        // with 5 named show 5 lines and one for 7 more.
        reasons += FormatCountGrouped(id, files->count, {files->count}) + '\n' +
                   PathLines(lines, files->count - files->paths.size());
    }
    return FormatGrouped(IDS_STORAGE_WARNING, {reasons});
}

std::string FlashOptOutText() { return LoadString(IDS_FLASH_OPT_OUT); }

std::string NotTargetsText(const std::vector<LeftAlone>& notTargets, bool targetsRemain) {
    // The same list serves two situations: some chosen entries are dropped while others go on, or
    // nothing is left to destroy.
    return FormatGrouped(targetsRemain ? IDS_NOT_TARGETS : IDS_NOTHING_TO_DESTROY, {LeftLines(notTargets)});
}

// The folder sentence depends on how many folders were chosen: none leaves the count alone, one is
// named, and several give their number and the first path. The count stays last, parted by a blank
// line.
std::string ConfirmCountText(const TargetsToConfirm& targets) {
    const std::string count = Format(IDS_CONFIRM_COUNT, {targets.count});
    if (targets.folders == 0) return count;
    const std::string where = targets.folders == 1
                                  ? FormatGrouped(IDS_CONFIRM_IN_FOLDER, {targets.firstFolder})
                                  : FormatGrouped(IDS_CONFIRM_IN_FOLDERS, {targets.folders, targets.firstFolder});
    return where + "\n\n" + count;
}

std::string ConfirmDetailsText(const TargetsToConfirm& targets) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < targets.firstPaths.size(); ++i) {
        // As in the storage warning, sizes may be fewer than paths, and a path without one is
        // listed bare.
        if (i >= targets.firstSizes.size()) {
            lines.push_back(targets.firstPaths[i]);
            continue;
        }
        const TargetsToConfirm::Size& size = targets.firstSizes[i];
        lines.push_back(FormatGrouped(IDS_SIZED_LINE, {targets.firstPaths[i], FileSizeText(size.length, size.data)}));
    }
    // The total comes from the targets as a whole and is not added up from the lines above, so it
    // also holds for files that are not listed. With 250 targets and 20 first paths, PathLines
    // says 230 more.
    return PathLines(lines, targets.count - targets.firstPaths.size()) + "\n\n" +
           FormatGrouped(IDS_DETAILS_TOTAL, {FileSizeText(targets.total.length, targets.total.data)});
}

std::string OpenFailedText(const std::string& path) { return Format(IDS_OPEN_FAILED, {path}); }

std::string StopQuestionText() { return LoadString(IDS_CONFIRM_STOP); }

std::string WriteFailedText(const std::string& path) { return Format(IDS_WRITE_FAILED, {path}); }

std::string CountFailureText(CountFailure failure) {
    switch (failure) {
        case CountFailure::None: return {};  // the count took every chosen file in: nothing to say
        case CountFailure::TooManyFolders: return LoadString(IDS_TOO_MANY_FOLDERS);
        case CountFailure::OutOfMemory: return LoadString(IDS_COUNT_OUT_OF_MEMORY);
    }
    return {};
}

std::string ProtectedFolderText(const std::string& folderPath) {
    return FormatGrouped(IDS_PROTECTED_FOLDER, {folderPath});
}

std::string NotLocalChoiceText(const std::vector<std::string>& uris) {
    std::string lines;
    for (const std::string& uri : uris) lines += (lines.empty() ? "" : "\n") + uri;
    return Format(IDS_CHOSEN_NOT_LOCAL, {lines});
}

std::string SummaryText(const JobReport& report) {
    return Format(IDS_SUMMARY, {report.filesDestroyed, report.charactersWritten, report.seconds});
}

std::string LeftAloneText(const std::vector<LeftAlone>& left) {
    return FormatGrouped(IDS_LEFT_ALONE, {LeftLines(left)});
}

std::string EndNoticeSummary(const JobReport& report) {
    // Any ending other than Completed is announced as stopped, so an ending added later would be
    // too unless it gets a case here.
    return LoadString(report.ending == JobReport::Ending::Completed ? IDS_NOTICE_FINISHED : IDS_NOTICE_STOPPED);
}

std::string EndNoticeBody(const JobReport& report) {
    // The cap keeps the subtraction below from wrapping, as both counts are unsigned. 7 destroyed
    // of 10 give 7 and 3, while a count of 12 against 10 targets gives 10 and 0.
    const std::uint64_t destroyed = std::min(report.filesDestroyed, report.targetCount);
    return FormatGrouped(IDS_NOTICE_COUNTS, {destroyed, report.targetCount - destroyed});
}

std::string StopStatesText(const JobReport::StopStates& states) {
    using State = JobReport::StopStates::State;
    // The order of this table is the order of the paragraphs, from files not reached to files
    // fully overwritten.
    constexpr std::pair<State, unsigned> kLines[] = {{State::NotReached, IDS_STOPPED_NOT_REACHED},
                                                     {State::PartlyWritten, IDS_STOPPED_PARTLY},
                                                     {State::Overwritten, IDS_STOPPED_OVERWRITTEN}};
    // The empty result tells AfterSummaryText to leave the section out, heading included.
    if (states.Total() == 0) return {};
    std::string text = LoadString(IDS_STOPPED_LEFT);
    for (const auto& [state, id] : kLines) {
        if (states.counts[state] == 0) continue;
        // Each state has its own count and its own short list of first paths, so each paragraph
        // ends with its own number of files not named.
        text += "\n\n" + FormatGrouped(id, {states.counts[state]}) + '\n' +
                PathLines(states.firstPaths[state], states.counts[state] - states.firstPaths[state].size());
    }
    return text;
}

std::string ConfirmationText(const TargetsToConfirm& targets) {
    std::string text = ConfirmCountText(targets);
    if (targets.withLeftovers) text += "\n\n" + ConfirmLeftoversText();
    // These files are all listed, hence the 0 for the files not shown. The other lists of this
    // kind are cut short by whoever fills them.
    if (const std::uint64_t refill = targets.refillLeftovers.size(); refill > 0)
        text += "\n\n" + FormatCountGrouped(IDS_CONFIRM_REFILL_LEFT, refill, {refill}) + '\n' +
                PathLines(targets.refillLeftovers, 0);
    return text;
}

std::string ConfirmLeftoversText() { return LoadString(IDS_CONFIRM_LEFTOVERS); }

namespace {

// The entries for a helper that cannot be started matter to the free-space wipe, which sends every
// journal left through JournalLeftText. AfterSummaryText picks those outcomes out beforehand and
// words them as a group. TreeBlocks and PkexecFailed are handled in JournalLeftText before it asks
// for an id.
unsigned JournalOutcomeId(JournalOutcome outcome) {
    switch (outcome) {
        case JournalOutcome::Kept: return IDS_JOURNAL_KEPT;
        case JournalOutcome::NoOnlineErase: return IDS_JOURNAL_NO_ONLINE_ERASE;
        case JournalOutcome::Dismissed: return IDS_JOURNAL_DISMISSED;
        case JournalOutcome::NotAuthorised: return IDS_JOURNAL_NOT_AUTHORISED;
        case JournalOutcome::NoPkexec: return IDS_JOURNAL_NO_PKEXEC;
        case JournalOutcome::Unsupported: return IDS_JOURNAL_UNSUPPORTED;
        case JournalOutcome::PkexecNotSetuid: return IDS_HELPER_NOT_SETUID;
        case JournalOutcome::NoHelper: return IDS_HELPER_MISSING;
        case JournalOutcome::TreeBlocks: return IDS_TREE_BLOCKS_LEFT;
        case JournalOutcome::Erased:
        case JournalOutcome::PkexecFailed:
        case JournalOutcome::Failed: return IDS_JOURNAL_FAILED;
    }
    return IDS_JOURNAL_FAILED;
}

// Why the helper could not be started at all, with what to install; 0 where
// the journal was left for another reason.
unsigned UnreachableId(JournalOutcome outcome) {
    switch (outcome) {
        // Not the id JournalOutcomeId gives for the same outcome: this one heads a list of places,
        // the other fills the reason in one journal's line.
        case JournalOutcome::NoPkexec: return IDS_HELPER_NO_PKEXEC;
        case JournalOutcome::PkexecNotSetuid: return IDS_HELPER_NOT_SETUID;
        case JournalOutcome::NoHelper: return IDS_HELPER_MISSING;
        case JournalOutcome::Erased:
        case JournalOutcome::Kept:
        case JournalOutcome::NoOnlineErase:
        case JournalOutcome::Dismissed:
        case JournalOutcome::NotAuthorised:
        case JournalOutcome::Unsupported:
        case JournalOutcome::Failed:
        // PkexecFailed is not grouped with the outcomes above, because it carries a message of its
        // own that has to be shown with its journal.
        case JournalOutcome::PkexecFailed:
        case JournalOutcome::TreeBlocks: return 0;
    }
    return 0;
}

}  // namespace

std::string PlaceText(const JournalPlace& place) { return Format(IDS_JOURNAL_PLACE, {place.device, place.mountPoint}); }

std::string JournalLeftText(const JournalLeft& left) {
    // This text is a full sentence that takes the place itself, so it is not set into the usual
    // sentence about a journal that was left.
    if (left.outcome == JournalOutcome::TreeBlocks) return FormatGrouped(IDS_TREE_BLOCKS_LEFT, {PlaceText(left.place)});
    // When pkexec failed, the words it gave are shown in place of a catalogue reason, since they
    // differ from case to case.
    const std::string why = left.outcome == JournalOutcome::PkexecFailed ? FormatGrouped(IDS_PKEXEC_SAID, {left.said})
                                                                         : LoadString(JournalOutcomeId(left.outcome));
    return FormatGrouped(IDS_JOURNAL_LEFT, {PlaceText(left.place), why});
}

// Three outcomes share the journal's reasons, as authorisation is asked for in the same way. Told
// and NothingMapped are sorted out by TrimText and TrimLine before they call this, and are listed
// here only to keep the switch complete.
unsigned TrimLeftId(TrimOutcome outcome) {
    switch (outcome) {
        case TrimOutcome::Kept: return IDS_TRIM_KEPT;
        case TrimOutcome::Dismissed: return IDS_JOURNAL_DISMISSED;
        case TrimOutcome::NotAuthorised: return IDS_JOURNAL_NOT_AUTHORISED;
        case TrimOutcome::NoPkexec: return IDS_JOURNAL_NO_PKEXEC;
        case TrimOutcome::Unsupported: return IDS_TRIM_UNSUPPORTED;
        case TrimOutcome::NoHelper: return IDS_TRIM_NO_HELPER;
        case TrimOutcome::Told:
        case TrimOutcome::NothingMapped:
        case TrimOutcome::Failed: return IDS_TRIM_FAILED;
    }
    return IDS_TRIM_FAILED;
}

namespace {

// The outcome's line, then the files whose blocks the device was not told
// of whatever the outcome, as their map could not be read.
std::string TrimText(const TrimDone& trim) {
    std::string text;
    // NothingMapped adds no line here, but files whose map could not be read are still reported
    // below it.
    if (trim.outcome == TrimOutcome::Told) text = FormatGrouped(IDS_TRIM_TOLD, {PlaceText(trim.place)});
    else if (trim.outcome != TrimOutcome::NothingMapped)
        text = FormatGrouped(IDS_TRIM_LEFT, {PlaceText(trim.place), LoadString(TrimLeftId(trim.outcome))});
    if (trim.unmappedCount == 0) return text;
    // The break is added only after an outcome line, so the list of unmapped files can also stand
    // first.
    return text + (text.empty() ? "" : "\n") +
           FormatGrouped(IDS_TRIM_UNMAPPED,
                         {PlaceText(trim.place), PathLines(trim.unmapped, trim.unmappedCount - trim.unmapped.size())});
}

}  // namespace

std::string JournalQuestionText(const std::vector<JournalPlace>& places) {
    std::string lines;
    for (const JournalPlace& place : places) lines += (lines.empty() ? "" : "\n") + PlaceText(place);
    return FormatGrouped(IDS_JOURNAL_QUESTION, {lines});
}

std::string JournalRememberText() { return LoadString(IDS_JOURNAL_REMEMBER); }

// Builds the box from independent sections: traces elsewhere, journals, trims, files left alone,
// then what a stop left behind. A section puts a blank line before itself only if text already
// stands there, so the order can be changed without touching the separators. A report with nothing
// to tell gives an empty string.
std::string AfterSummaryText(const JobReport& report) {
    std::string lines;
    // Counts of 0 are skipped here, so the calls below need no tests, and the section's heading
    // appears only if at least one count is above 0.
    const auto add = [&](unsigned id, std::uint64_t count) {
        if (count == 0) return;
        if (!lines.empty()) lines += '\n';
        lines += FormatCountGrouped(id, count, {count});
    };
    add(IDS_ELSEWHERE_THUMBNAILS, report.elsewhere.thumbnails);
    add(IDS_ELSEWHERE_RECENT, report.elsewhere.recentEntries);
    add(IDS_ELSEWHERE_TRASH, report.elsewhere.trashInfos);
    add(IDS_ELSEWHERE_FAT, report.elsewhere.fatFolders);
    add(IDS_JOURNALS_ERASED, report.journalsErased);
    std::string text = lines.empty() ? std::string() : FormatGrouped(IDS_ELSEWHERE, {lines});
    // One line for each journal that may keep the names; those the helper
    // could not be started for at all, once together, with what to install.
    std::string journals;
    std::string unreachable;
    unsigned unreachableWhy = 0;
    for (const JournalLeft& left : report.journalsLeft) {
        // An id other than 0 moves the journal from a line of its own into the shared list. Two
        // journals without a helper and one that was kept give one line for the kept journal, then
        // a single explanation naming the other two places.
        if (const unsigned why = UnreachableId(left.outcome); why != 0) {
            unreachableWhy = why;
            unreachable += (unreachable.empty() ? "" : "\n") + PlaceText(left.place);
        } else {
            journals += (journals.empty() ? "" : "\n") + JournalLeftText(left);
        }
    }
    if (!unreachable.empty())
        journals += (journals.empty() ? "" : "\n") +
                    FormatGrouped(IDS_JOURNALS_UNREACHABLE, {LoadString(unreachableWhy), unreachable});
    // What a kept journal holds besides the names, where it applies.
    for (const JournalContents& contents : report.journalContents)
        journals += (journals.empty() ? "" : "\n") +
                    FormatGrouped(contents.everyFile ? IDS_JOURNAL_EVERY_FILE : IDS_JOURNAL_SMALL_FILES,
                                  {PlaceText(contents.place)});
    // By now this holds the single lines, the unreachable group and the notes on journal contents,
    // so all three share one paragraph.
    if (!journals.empty()) text += (text.empty() ? "" : "\n\n") + journals;
    // One line for each device told, or not, that the blocks are free.
    std::string trims;
    for (const TrimDone& trim : report.trims) trims += (trims.empty() ? "" : "\n") + TrimText(trim);
    if (!trims.empty()) text += (text.empty() ? "" : "\n\n") + trims;
    // Why many files may be left as changed, once, before they are named.
    if (report.changesUnheard) text += (text.empty() ? "" : "\n\n") + LoadString(IDS_CHANGES_UNHEARD);
    if (!report.leftAlone.empty()) text += (text.empty() ? "" : "\n\n") + LeftAloneText(report.leftAlone);
    // Comes last and is built only once, as the text itself serves as the test for whether there
    // is anything to add.
    if (const std::string stopped = StopStatesText(report.stopStates); !stopped.empty())
        text += (text.empty() ? "" : "\n\n") + stopped;
    return text;
}

std::string PassLineText(const JobPosition& position) {
    // Only the read back has words of its own here, and any other stage reads as a pass. The
    // progress window therefore sends the wipe's stages to their own lines before it gets this
    // far.
    if (position.stage == JobPosition::Stage::ReadBack) return LoadString(IDS_STATUS_CHECKING);
    return Format(IDS_STATUS_PASS, {position.pass});
}

std::string FileLineText(const JobPosition& position) {
    // A position without a file gives an empty line, not a label with nothing after it.
    return position.file.empty() ? std::string() : Format(IDS_STATUS_FILE, {position.file});
}

namespace {

// Between the pieces of the window's own line: punctuation, alike in every
// language.
constexpr std::string_view kPieceSeparator = " \u00b7 ";

// The bytes a stage counts: what the passes write, what the checks read;
// giving the fill back and telling the device count none.
bool CountsBytes(JobPosition::Stage stage) {
    // Stages listed as false show neither bytes, speed nor time left in JobLineText, even if their
    // position carries a total.
    switch (stage) {
        case JobPosition::Stage::Pass:
        case JobPosition::Stage::ReadBack:
        case JobPosition::Stage::FillWriting:
        case JobPosition::Stage::FillChecking: return true;
        case JobPosition::Stage::FillGivingBack:
        case JobPosition::Stage::FillTelling: return false;
    }
    return false;
}

}  // namespace

// Joins only the pieces that apply. File 3 of 12 in pass 1 of 2, with a known total and a rate,
// gives five pieces: file, pass, bytes, speed and time left. In the read back the pass drops out
// and four remain.
std::string JobLineText(const JobPosition& position, const std::optional<ProgressRate::Estimate>& rate) {
    std::string line;
    const auto add = [&line](const std::string& piece) {
        if (!line.empty()) line += kPieceSeparator;
        line += piece;
    };
    // A job of one file needs no count, and a number of 0 means there is no current file to point
    // to.
    if (position.files > 1 && position.fileNumber > 0)
        add(FormatGrouped(IDS_LINE_FILE, {NumberText(position.fileNumber), NumberText(position.files)}));
    if (position.stage == JobPosition::Stage::Pass && position.passes > 0)
        add(FormatGrouped(IDS_LINE_PASS, {NumberText(position.pass), NumberText(position.passes)}));
    // A total of 0 leaves the bytes out, and with them the speed and time left, which say little
    // without the amount they refer to.
    if (CountsBytes(position.stage) && position.bytesTotal > 0) {
        add(FormatGrouped(IDS_LINE_BYTES, {SizeText(position.bytesDone), SizeText(position.bytesTotal)}));
        // There may be no estimate, and the line then ends with the bytes.
        if (rate) {
            add(SpeedText(rate->bytesPerSecond));
            add(TimeLeftText(rate->secondsLeft));
        }
    }
    return line;
}

std::string TimeLeftText(std::uint64_t seconds) {
    // Uses the rounding of the other durations, so 90 seconds left read as 1 minute 30, and from
    // an hour up the seconds are dropped.
    return FormatGrouped(IDS_TIME_LEFT, {DurationText(static_cast<double>(seconds))});
}

// Holds no figures, because AddJobLine sets it once as the label's accessible name and it has to
// stay true while the line changes.
std::string JobLineName() { return LoadString(IDS_JOB_LINE_NAME); }

}  // namespace purgix
