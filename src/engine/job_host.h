// What the shredding engine needs of the user interface, and nothing more.
//
// The main window implements JobHost; tests implement it with a scripted
// host that records every prompt and answers from a script. The engine never
// throws across this interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "res/message_buttons.h"

namespace purgix {

// The progress window of a running job, as the job sees it.
class JobProgress {
public:
    virtual ~JobProgress() = default;  // destroying it closes the window

    virtual void SetBarRange(std::int64_t low, std::int64_t high) = 0;
    virtual void SetBarStep(std::int64_t step) = 0;
    // Sets both text lines and shows them (the window's lines are always
    // pushed to the screen together).
    virtual void ShowLines(const std::string& passLine, const std::string& fileLine) = 0;
    // Drains pending events, then advances the bar by one step.
    virtual void StepBar() = 0;
    // Drains pending events, then returns and lowers the stop request.
    virtual bool TakeStopRequest() = 0;
    // Hands pending events to the toolkit; never waits.
    virtual void DrainMessages() = 0;
};

class JobHost {
public:
    virtual ~JobHost() = default;

    // A modal message box with the warning icon; returns the button used.
    virtual MessageAnswer ShowMessage(const std::string& text, MessageButtons buttons) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Creates and shows the progress window, disabling the main window while
    // it exists. Null when no window could be made.
    virtual std::unique_ptr<JobProgress> CreateProgress() = 0;
    // Asks the main window to end once the running job has returned.
    virtual void RequestEnd() = 0;

    // Before the confirmation: where overwriting cannot reach the old data.
    // A box with OK and Cancel showing `text`; with `offerFlashOptOut` it
    // also carries the check box that stops warnings about flash storage.
    virtual MessageAnswer ShowStorageWarning(const std::string& text, bool offerFlashOptOut) = 0;
    // False once the person asked not to be warned about flash storage again.
    virtual bool WantsFlashWarnings() = 0;
};

}  // namespace purgix
