// A wipe of the free space that writes nothing: it drives a FreeSpaceHost
// through the calls the engine makes, in the engine's order, from a script
// (a refusal, or what to confirm, the positions the progress window is
// shown, the journals to ask about and the report), so that the windows of
// the wipe can be tried on any disk. It honours the host's answers: a
// declined confirmation ends it, Yes to the stop question stops it there.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/free_space_job.h"

namespace purgix::test {

struct FreeSpaceScript {
    std::optional<FreeSpaceRefusal> refusal;
    FreeSpaceToConfirm toConfirm;
    std::vector<JobPosition> positions;
    std::vector<JournalPlace> journals;  // asked about after the fill was given back
    FreeSpaceReport report;              // its ending and `confirmed` are the job's own
    // What the job saw.
    std::vector<std::string> folders;
    bool journalAnswer = false;
};

class ScriptedFreeSpaceJob {
public:
    explicit ScriptedFreeSpaceJob(FreeSpaceScript& script) : script_(script) {}

    FreeSpaceReport operator()(FreeSpaceHost& host, FileSystem&, const std::string& folder, const JobOptions&) const {
        script_.folders.push_back(folder);
        FreeSpaceReport report;
        if (script_.refusal) {
            host.TellFreeSpaceRefused(folder, *script_.refusal);
            report.ending = FreeSpaceReport::Ending::Refused;
            report.refusal = *script_.refusal;
            host.TellFreeSpaceEnd(report);
            return report;
        }
        FreeSpaceToConfirm what = script_.toConfirm;
        what.folder = folder;
        if (!host.ConfirmFreeSpace(what)) {
            report.ending = FreeSpaceReport::Ending::Declined;
            host.TellFreeSpaceEnd(report);
            return report;
        }
        report = script_.report;
        report.confirmed = what;
        std::unique_ptr<JobProgress> progress = host.CreateProgress();
        for (const JobPosition& position : script_.positions) {
            if (!progress) break;
            progress->ShowPosition(position);
            if (progress->TakeStopRequest() && host.ConfirmStop()) {
                report.ending = FreeSpaceReport::Ending::Stopped;
                break;
            }
        }
        if (!script_.journals.empty()) script_.journalAnswer = host.ConfirmJournalErase(script_.journals);
        host.TellFreeSpaceEnd(report);
        return report;
    }

private:
    FreeSpaceScript& script_;
};

}  // namespace purgix::test
