// A job host for tests: answers prompts from a script and records, in
// order, everything the engine asked of the user interface.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/job_host.h"

namespace purgix::test {

class ScriptedHost final : public JobHost {
public:
    // What happened to the progress window; outlives the window itself.
    struct ProgressRecord {
        int created = 0;
        int destroyed = 0;
        std::int64_t low = -1, high = -1, step = -1;
        int steps = 0;
        int stopChecks = 0;
        int drains = 0;                 // DrainMessages calls only
        // Both lines, every time they were shown.
        std::vector<std::pair<std::string, std::string>> lines;

        // The pass lines shown, each change once.
        std::vector<std::string> PassLines() const {
            std::vector<std::string> out;
            for (const auto& [pass, file] : lines)
                if (out.empty() || out.back() != pass) out.push_back(pass);
            return out;
        }
    };

    // Answers of the next prompts, in order. With none left: OK for OK and
    // OK/Cancel boxes, No for Yes/No boxes.
    std::deque<MessageAnswer> answers;
    // Whether CreateProgress makes a window.
    bool canCreateProgress = true;
    // The user's Cancel click in the progress window: seen by the next
    // TakeStopRequest, which lowers it again.
    bool stopRequested = false;
    // Hooks that let a test act while the job runs: after the nth StepBar
    // (counted from 1), and at each DrainMessages.
    std::function<void(int step)> onStep;
    std::function<void(int drain)> onDrain;

    std::vector<ShownMessage> messages;
    struct StorageWarning {
        std::string text;
        bool offerFlashOptOut;
    };
    std::vector<StorageWarning> storageWarnings;
    bool wantsFlashWarnings = true;
    MessageAnswer storageAnswer = MessageAnswer::Ok;
    std::vector<std::string> transcript;  // "message", "wait on", "progress", "check", "step", ...
    int waitCursorDepth = 0;
    bool endRequested = false;
    ProgressRecord progress;

    MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons) override {
        messages.push_back({text, buttons});
        transcript.push_back("message");
        if (!answers.empty()) {
            MessageAnswer next = answers.front();
            answers.pop_front();
            return next;
        }
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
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
    void RequestEnd() override {
        endRequested = true;
        transcript.push_back("end requested");
    }
    // Recorded apart from the other boxes and answered with `storageAnswer`,
    // so that tests of other things do not depend on where /tmp lies.
    MessageAnswer ShowStorageWarning(const std::string& text, bool offerFlashOptOut) override {
        storageWarnings.push_back({text, offerFlashOptOut});
        transcript.push_back("storage warning");
        return storageAnswer;
    }
    bool WantsFlashWarnings() override { return wantsFlashWarnings; }

    // The texts of the messages shown, in order.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const ShownMessage& m : messages) texts.push_back(m.text);
        return texts;
    }

private:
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
        void ShowLines(const std::string& passLine, const std::string& fileLine) override {
            host_.progress.lines.emplace_back(passLine, fileLine);
            host_.transcript.push_back("lines");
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
