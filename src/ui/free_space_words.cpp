/*
 * Words a free-space wipe from its refusal to its desktop notice, by choosing catalogue texts for
 * enum values and filling in sizes, places and times. The functions keep no state: the report or
 * question handed in decides the result. A piece that does not apply becomes an empty string,
 * which Lines drops, so paragraphs can be listed without testing each one first. PlaceText,
 * TrimLeftId and JournalLeftText come from the shred job's words, which in turn use DurationText
 * from here.
 */
#include "ui/free_space_words.h"

#include <cmath>
#include <cstring>

#include "res/catalogue.h"
#include "res/size_text.h"
#include "ui/job_words.h"

namespace purgix {
namespace {

unsigned RefusalId(FreeSpaceRefusal why) {
    switch (why) {
        case FreeSpaceRefusal::NotAFolder: return IDS_FILL_NOT_A_FOLDER;
        case FreeSpaceRefusal::InMemory: return IDS_FILL_IN_MEMORY;
        case FreeSpaceRefusal::ReadOnly: return IDS_FILL_READ_ONLY;
        case FreeSpaceRefusal::TooLittle: return IDS_FILL_TOO_LITTLE;
        case FreeSpaceRefusal::NotWritable: return IDS_FILL_NOT_WRITABLE;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // that checks enum switches can point out a refusal added later.
    return IDS_FILL_NOT_A_FOLDER;
}

// Returns 0 as the mark for a stage without wipe words. FillPhaseLineText tests for it and gives
// an empty line instead of looking up 0 in the catalogue.
unsigned PhaseId(JobPosition::Stage stage) {
    switch (stage) {
        case JobPosition::Stage::FillWriting: return IDS_FILL_WRITING;
        case JobPosition::Stage::FillChecking: return IDS_FILL_CHECKING;
        case JobPosition::Stage::FillGivingBack: return IDS_FILL_GIVING_BACK;
        case JobPosition::Stage::FillTelling: return IDS_FILL_TELLING;
        case JobPosition::Stage::Pass:
        case JobPosition::Stage::ReadBack: return 0;  // the shred job's, with words of their own
    }
    return 0;
}

// Lines joined by one line break, empty ones left out.
std::string Lines(const std::vector<std::string>& lines, const char* between = "\n") {
    std::string text;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        // Tests the text built so far and not the position in the list, so an empty first entry
        // leaves no separator behind: "", "a", "", "b" gives "a", one break, "b".
        if (!text.empty()) text += between;
        text += line;
    }
    return text;
}

// What the wipe cannot reach, one a line under its heading.
std::string OutOfReachText(const FreeSpaceToConfirm& what) {
    std::vector<std::string> lines;
    if (what.reservedForRoot > 0) lines.push_back(Format(IDS_FILL_RESERVED, {SizeText(what.reservedForRoot)}));
    // Added without a condition, unlike its neighbours, so the heading has an entry under it even
    // when no other limit applies.
    lines.push_back(LoadString(IDS_FILL_STRUCTURES));
    if (what.snapshots) lines.push_back(LoadString(IDS_FILL_SNAPSHOTS));
    if (what.flash) lines.push_back(LoadString(IDS_FILL_SPARE_BLOCKS));
    if (what.namesStayInFolders) lines.push_back(LoadString(IDS_FILL_NAMES));
    return Format(IDS_FILL_OUT_OF_REACH, {Lines(lines)});
}

std::string TrimLine(const TrimDone& trim) {
    switch (trim.outcome) {
        case TrimOutcome::Told: return Format(IDS_FILL_TRIM_TOLD, {PlaceText(trim.place)});
        case TrimOutcome::NothingMapped: return {};  // a wipe maps nothing: nothing to say
        case TrimOutcome::Kept:
        case TrimOutcome::Dismissed:
        case TrimOutcome::NotAuthorised:
        case TrimOutcome::NoPkexec:
        case TrimOutcome::Unsupported:
        case TrimOutcome::Failed:
        case TrimOutcome::NoHelper:
            // These outcomes share one sentence and differ in the reason TrimLeftId supplies. Told
            // and NothingMapped must be dealt with before this point, because TrimLeftId gives
            // both the text of a failure.
            return Format(IDS_FILL_TRIM_LEFT, {PlaceText(trim.place), LoadString(TrimLeftId(trim.outcome))});
    }
    return {};
}

}  // namespace

std::string FreeSpaceRefusalText(const std::string& folder, FreeSpaceRefusal why) {
    return Format(RefusalId(why), {folder});
}

std::string FreeSpaceConfirmationText(const FreeSpaceToConfirm& what) {
    const JournalPlace& place = what.place;
    // A speed of 0 takes the text for an unknown time, which also keeps the division from having a
    // zero divisor. With 10,000,000,000 free bytes at 100,000,000 a second, DurationText gets 100
    // and says 1 minute 40.
    const std::string time =
        what.bytesPerSecond > 0
            ? Format(IDS_FILL_CONFIRM_TIME,
                     {DurationText(static_cast<double>(what.freeBytes) / static_cast<double>(what.bytesPerSecond))})
            : LoadString(IDS_FILL_CONFIRM_TIME_UNKNOWN);
    const std::string head = Lines({Format(IDS_FILL_CONFIRM_WHERE, {place.device, place.mountPoint, place.type}),
                                    Format(IDS_FILL_CONFIRM_SIZE, {SizeText(what.freeBytes)}), time});
    const std::string leftovers =
        what.leftoverFillFiles > 0 ? FormatCount(IDS_FILL_LEFTOVERS, what.leftoverFillFiles, {what.leftoverFillFiles})
                                   : std::string();
    const std::string fill =
        Lines({what.namedFill ? LoadString(IDS_FILL_NAMED) : std::string(), leftovers, LoadString(IDS_FILL_DISK_FULL)});
    // Paragraphs are parted by a blank line, while the lines inside each were joined by single
    // breaks. The question to proceed comes last, after everything it depends on.
    return Lines({head, LoadString(IDS_FILL_ONE_PASS), OutOfReachText(what), fill, LoadString(IDS_FILL_PROCEED)},
                 "\n\n");
}

std::string FreeSpaceJournalQuestionText(const std::vector<JournalPlace>& places) {
    std::vector<std::string> lines;
    for (const JournalPlace& place : places) lines.push_back(PlaceText(place));
    return Format(IDS_FILL_JOURNAL_QUESTION, {Lines(lines)});
}

std::string FillPlaceLineText(const JournalPlace& place) { return Format(IDS_FILL_PLACE_LINE, {PlaceText(place)}); }

std::string FillPhaseLineText(JobPosition::Stage stage) {
    const unsigned phase = PhaseId(stage);
    return phase == 0 ? std::string() : LoadString(phase);
}

std::string FreeSpaceSummaryText(const FreeSpaceReport& report) {
    const std::string place = PlaceText(report.confirmed.place);
    const std::string took = ElapsedText(report.seconds);
    std::string text;
    switch (report.ending) {
        case FreeSpaceReport::Ending::Refused:
        case FreeSpaceReport::Ending::Declined: return {};  // nothing was written: nothing to sum up
        case FreeSpaceReport::Ending::Completed:
            text = Format(IDS_FILL_SUMMARY, {place, SizeText(report.bytesChecked), took});
            break;
        case FreeSpaceReport::Ending::Stopped:
            // A give-back error other than 0 is an errno value and selects the text that also
            // names the fill folder. The Failed ending makes the same choice, with the error that
            // ended the wipe as well.
            if (report.giveBackFailure != 0)
                text =
                    Format(IDS_FILL_STOPPED_KEPT, {place, std::strerror(report.giveBackFailure), report.fillFolder,
                                                   SizeText(report.bytesWritten), SizeText(report.bytesChecked), took});
            else
                text = Format(IDS_FILL_STOPPED,
                              {place, SizeText(report.bytesWritten), SizeText(report.bytesChecked), took});
            break;
        case FreeSpaceReport::Ending::Failed:
            if (report.giveBackFailure != 0)
                text = Format(IDS_FILL_FAILED_KEPT,
                              {place, std::strerror(report.failure), std::strerror(report.giveBackFailure),
                               report.fillFolder, SizeText(report.bytesWritten), SizeText(report.bytesChecked), took});
            else
                text = Format(IDS_FILL_FAILED, {place, std::strerror(report.failure), SizeText(report.bytesWritten),
                                                SizeText(report.bytesChecked), took});
            break;
    }
    std::vector<std::string> after{text};
    // Only a completed wipe gets this line. The stopped and failed texts already set the bytes
    // written beside the bytes checked.
    if (report.ending == FreeSpaceReport::Ending::Completed && report.bytesNotReached > 0)
        after.push_back(Format(IDS_FILL_NOT_REACHED, {SizeText(report.bytesNotReached)}));
    after.push_back(OutOfReachText(report.confirmed));
    return Lines(after, "\n\n");
}

std::string FreeSpaceAfterSummaryText(const FreeSpaceReport& report) {
    std::vector<std::string> lines;
    if (const std::uint64_t removed = report.leftoverFillFilesRemoved; removed > 0)
        lines.push_back(FormatCount(IDS_FILL_LEFTOVERS_REMOVED, removed, {removed}));
    // A trim that mapped nothing yields an empty line, so the result can be empty even when the
    // report lists trims.
    for (const TrimDone& trim : report.trims) lines.push_back(TrimLine(trim));
    for (const JournalLeft& left : report.journalsLeft) lines.push_back(JournalLeftText(left));
    return Lines(lines, "\n\n");
}

std::string FreeSpaceNoticeSummary(const FreeSpaceReport& report) {
    switch (report.ending) {
        case FreeSpaceReport::Ending::Completed: return LoadString(IDS_NOTICE_FILL_FINISHED);
        case FreeSpaceReport::Ending::Failed: return LoadString(IDS_NOTICE_FILL_FAILED);
        case FreeSpaceReport::Ending::Refused:
        case FreeSpaceReport::Ending::Declined:
        // A refused or declined wipe shares the stopped notice, so each named ending has a
        // summary.
        case FreeSpaceReport::Ending::Stopped: return LoadString(IDS_NOTICE_FILL_STOPPED);
    }
    return {};
}

std::string FreeSpaceNoticeBody(const FreeSpaceReport& report) {
    // Counts bytes written whatever the ending, whereas the summary of a completed wipe gives the
    // bytes checked.
    return Format(IDS_NOTICE_FILL_BODY, {PlaceText(report.confirmed.place), SizeText(report.bytesWritten)});
}

std::string DurationText(double seconds) {
    // Negative values and NaN fail the comparison and count as 0. Rounding comes before the unit
    // is chosen, so 59.6 becomes 60 and reads as 1 minute 0, not as 60 seconds.
    const long long whole = seconds > 0 ? std::llround(seconds) : 0;
    if (whole >= 3600) {
        // Hours and minutes: the seconds say nothing at that length.
        const long long minutes = (whole + 30) / 60;
        // The 30 added above rounds to the nearest minute: 7,590 seconds give 7,620 / 60 = 127
        // minutes, shown as 2 hours 7.
        return Format(IDS_DURATION_HOURS, {minutes / 60, minutes % 60});
    }
    if (whole >= 60) return Format(IDS_DURATION_MINUTES, {whole / 60, whole % 60});
    return Format(IDS_DURATION_SECONDS, {whole});
}

std::string ElapsedText(double seconds) {
    // From 59.95 on, rounding to tenths would give 600 and show 60.0 seconds. DurationText rounds
    // the same value to 60 and says 1 minute 0.
    if (seconds >= 59.95) return DurationText(seconds);
    const long long tenths = seconds > 0 ? std::llround(seconds * 10) : 0;
    // Whole seconds and the tenth are split by integer division, so 12.46 becomes 125 tenths, then
    // 12 and 5. The remainder of a count that is not negative is one digit, which the character
    // sum relies on.
    return Format(IDS_DURATION_TENTHS, {NumberText(static_cast<std::uint64_t>(tenths / 10)) +
                                        LoadString(IDS_DECIMAL_MARK) + static_cast<char>('0' + tenths % 10)});
}

}  // namespace purgix
