// The free-space job's host for the tests: answers from a script, records
// what the job asked and told, the stages its progress window was shown
// and when, and raises the stop request where the script says.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/free_space_job.h"

namespace purgix::test {

class FreeSpaceRecorder final : public FreeSpaceHost {
public:
    using Moment = std::chrono::steady_clock::time_point;

    // The script.
    bool confirm = true;
    bool journalAnswer = true;
    bool stopAnswer = true;
    // Raises the stop request (once) at the first look of the window at
    // which it says so, with the position shown last and which of the
    // positions shown it is (from 0).
    std::function<bool(const JobPosition&, std::size_t shown)> stopWhen;

    // What happened.
    std::optional<FreeSpaceRefusal> refused;
    std::optional<FreeSpaceToConfirm> confirmed;
    std::vector<JournalPlace> journalPlaces;
    int stopQuestions = 0;
    int ends = 0;
    std::uint64_t looks = 0;                                    // at the stop request
    std::size_t shown = 0;                                      // positions shown
    std::vector<std::pair<JobPosition::Stage, Moment>> stages;  // each stage shown, as it began
    std::vector<JobPosition> lastOfStages;                      // the last position each of them showed

    void TellFreeSpaceRefused(const std::string&, FreeSpaceRefusal why) override { refused = why; }
    bool ConfirmFreeSpace(const FreeSpaceToConfirm& what) override {
        confirmed = what;
        return confirm;
    }
    bool ConfirmJournalErase(const std::vector<JournalPlace>& places) override {
        journalPlaces.insert(journalPlaces.end(), places.begin(), places.end());
        return journalAnswer;
    }
    bool ConfirmStop() override {
        ++stopQuestions;
        return stopAnswer;
    }
    void TellFreeSpaceEnd(const FreeSpaceReport&) override { ++ends; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    std::unique_ptr<JobProgress> CreateProgress() override { return std::make_unique<Progress>(*this); }

    // When the `nth` (from 1) showing of `stage` began; nullopt when it was not shown so often.
    std::optional<Moment> Began(JobPosition::Stage stage, int nth) const {
        for (const auto& [shown, at] : stages)
            if (shown == stage && --nth == 0) return at;
        return std::nullopt;
    }

private:
    class Progress final : public JobProgress {
    public:
        explicit Progress(FreeSpaceRecorder& host) : host_(host) {}
        void SetBarRange(std::int64_t, std::int64_t) override {}
        void SetBarStep(std::int64_t) override {}
        void ShowPosition(const JobPosition& position) override {
            if (host_.stages.empty() || host_.stages.back().first != position.stage) {
                host_.stages.emplace_back(position.stage, std::chrono::steady_clock::now());
                host_.lastOfStages.emplace_back();
            }
            host_.lastOfStages.back() = position;
            host_.lastOfStages.back().file = {};
            shown_ = position;
            ++host_.shown;
        }
        void StepBar() override {}
        bool TakeStopRequest() override {
            ++host_.looks;
            if (raised_ || !host_.stopWhen || host_.shown == 0 || !host_.stopWhen(shown_, host_.shown - 1))
                return false;
            raised_ = true;
            return true;
        }
        void DrainMessages() override {}

    private:
        FreeSpaceRecorder& host_;
        JobPosition shown_;
        bool raised_ = false;
    };
};

}  // namespace purgix::test
