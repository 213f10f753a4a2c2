// A job host for tests: records, in order, every call the engine made of
// the user interface, and answers each question by its kind from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/job_host.h"

namespace purgix::test {

// The questions and events of a job, one per call of the host.
enum class HostCall {
    NotTargets,
    Storage,
    Count,
    OpenFailure,
    Stop,
    WriteFailure,
    End,
    CountFailure,
    Protected,
    Journal
};

class ScriptedHost final : public JobHost {
public:
    // One question or event, with what it was about.
    struct Call {
        HostCall kind;
        std::uint64_t count = 0;  // Count: the targets to confirm
        std::string path;         // OpenFailure, WriteFailure, Protected
    };
    // What the confirmation was given, and the chosen paths told as no targets.
    std::optional<TargetsToConfirm> confirmation;
    std::vector<LeftAlone> notTargets;
    bool targetsRemain = false;

    // What happened to the progress window; outlives the window itself.
    struct ProgressRecord {
        int created = 0;
        int destroyed = 0;
        std::int64_t low = -1, high = -1, step = -1;
        int steps = 0;
        int stopChecks = 0;
        int drains = 0;  // DrainMessages calls only
        // Every position shown, the file copied, and the stage of each.
        std::vector<std::pair<std::uint64_t, std::string>> positions;
        std::vector<JobPosition::Stage> stages;
        // Every position whole, but for its file (in `positions`).
        std::vector<JobPosition> shown;

        // The passes shown, each change once.
        std::vector<std::uint64_t> Passes() const {
            std::vector<std::uint64_t> out;
            for (const auto& [pass, file] : positions)
                if (out.empty() || out.back() != pass) out.push_back(pass);
            return out;
        }
    };

    // Answers, by kind. Open failures and stop questions take the next of
    // their queue; with none left, an open failure goes on and a stop
    // question is answered No.
    bool storageAnswer = true;
    bool countAnswer = true;
    // To the question about the journals (never asked where none keeps names).
    bool journalAnswer = false;
    std::vector<JournalPlace> journalPlaces;  // as it was asked about
    std::deque<bool> goOnAnswers;
    std::deque<bool> stopAnswers;
    bool wantsFlashWarnings = true;
    // Whether CreateProgress makes a window.
    bool canCreateProgress = true;
    // The user's Cancel click in the progress window: seen by the next
    // TakeStopRequest, which lowers it again.
    bool stopRequested = false;
    // Hooks that let a test act while the job runs: after the nth StepBar
    // (counted from 1), and at each DrainMessages.
    std::function<void(int step)> onStep;
    std::function<void(int drain)> onDrain;

    std::vector<Call> calls;
    std::vector<StorageSummary> storageSummaries;  // as ConfirmStorage was given them
    std::optional<JobReport> end;                  // as TellEnd was given it
    int ends = 0;
    CountFailure countFailure = CountFailure::None;  // as TellCountFailure was given it
    // "not targets", "storage", "count", "open failure", "stop", "write failure", "end", "count failure",
    // "wait on", "wait off", "progress", "position", "check", "step", ...
    std::vector<std::string> transcript;
    int waitCursorDepth = 0;
    ProgressRecord progress;

    bool ConfirmStorage(const StorageSummary& summary) override {
        Record(HostCall::Storage, "storage");
        storageSummaries.push_back(summary);
        return storageAnswer;
    }
    bool WantsFlashWarnings() override { return wantsFlashWarnings; }
    void TellNotTargets(const std::vector<LeftAlone>& told, bool remain) override {
        Record(HostCall::NotTargets, "not targets");
        notTargets = told;
        targetsRemain = remain;
    }
    bool ConfirmJournalErase(const std::vector<JournalPlace>& places) override {
        Record(HostCall::Journal, "journal");
        journalPlaces = places;
        return journalAnswer;
    }
    bool ConfirmCount(const TargetsToConfirm& targets) override {
        Record(HostCall::Count, "count", targets.count);
        confirmation = targets;
        return countAnswer;
    }
    bool GoOnWithout(const std::string& path) override {
        Record(HostCall::OpenFailure, "open failure", 0, path);
        return Next(goOnAnswers, true);
    }
    bool ConfirmStop() override {
        Record(HostCall::Stop, "stop");
        return Next(stopAnswers, false);
    }
    void TellProtectedFolder(const std::string& path) override { Record(HostCall::Protected, "protected", 0, path); }
    void TellCountFailure(CountFailure failure) override {
        Record(HostCall::CountFailure, "count failure");
        countFailure = failure;
    }
    void TellWriteFailure(const std::string& path) override {
        Record(HostCall::WriteFailure, "write failure", 0, path);
    }
    void TellEnd(const JobReport& report) override {
        Record(HostCall::End, "end");
        end = report;
        ++ends;
    }
    void BeginWaitCursor() override {
        ++waitCursorDepth;
        transcript.push_back("wait on");
    }
    void EndWaitCursor() override {
        --waitCursorDepth;
        transcript.push_back("wait off");
    }
    std::unique_ptr<JobProgress> CreateProgress() override {
        transcript.push_back("progress");
        if (!canCreateProgress) return nullptr;
        ++progress.created;
        return std::make_unique<Window>(*this);
    }

    // The kinds of the calls, in order.
    std::vector<HostCall> Kinds() const {
        std::vector<HostCall> kinds;
        for (const Call& call : calls) kinds.push_back(call.kind);
        return kinds;
    }
    int CountOf(HostCall kind) const {
        int n = 0;
        for (const Call& call : calls) n += call.kind == kind;
        return n;
    }
    // The paths of the calls of one kind, in order.
    std::vector<std::string> PathsOf(HostCall kind) const {
        std::vector<std::string> paths;
        for (const Call& call : calls)
            if (call.kind == kind) paths.push_back(call.path);
        return paths;
    }
    // The count the confirmation asked about; nullopt when it was not asked.
    std::optional<std::uint64_t> ConfirmedCount() const {
        for (const Call& call : calls)
            if (call.kind == HostCall::Count) return call.count;
        return std::nullopt;
    }

private:
    void Record(HostCall kind, const char* name, std::uint64_t count = 0, std::string path = {}) {
        calls.push_back({kind, count, std::move(path)});
        transcript.push_back(name);
    }
    static bool Next(std::deque<bool>& answers, bool otherwise) {
        if (answers.empty()) return otherwise;
        const bool next = answers.front();
        answers.pop_front();
        return next;
    }

    class Window final : public JobProgress {
    public:
        explicit Window(ScriptedHost& host) : host_(host) {}
        ~Window() override {
            ++host_.progress.destroyed;
            host_.transcript.push_back("progress destroyed");
        }
        void SetBarRange(std::int64_t low, std::int64_t high) override {
            host_.progress.low = low;
            host_.progress.high = high;
        }
        void SetBarStep(std::int64_t step) override { host_.progress.step = step; }
        void ShowPosition(const JobPosition& position) override {
            host_.progress.positions.emplace_back(position.pass, std::string(position.file));
            host_.progress.stages.push_back(position.stage);
            host_.progress.shown.push_back(position);
            host_.progress.shown.back().file = {};
            host_.transcript.push_back("position");
        }
        void StepBar() override {
            const int n = ++host_.progress.steps;
            host_.transcript.push_back("step");
            if (host_.onStep) host_.onStep(n);
        }
        bool TakeStopRequest() override {
            ++host_.progress.stopChecks;
            host_.transcript.push_back("check");
            const bool requested = host_.stopRequested;
            host_.stopRequested = false;
            return requested;
        }
        void DrainMessages() override {
            const int n = ++host_.progress.drains;
            if (host_.onDrain) host_.onDrain(n);
        }

    private:
        ScriptedHost& host_;
    };
};

}  // namespace purgix::test
