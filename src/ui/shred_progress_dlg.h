// The progress window of a running shred job: the file line, the pass line,
// a bar with its percentage label, and Cancel; under them Purgix's own line
// (ui/job_line.h).
//
// Modeless, with no event loop of its own: the job runs on the interface
// thread and drains the pending events through StepBar and TakeStopRequest
// (JobProgressWindow calls them at a human pace, not twice per file); only
// then does the window repaint and take input.
// Cancel, Enter, Escape and the close box raise one stop request, which the
// job collects with TakeStopRequest; the window never closes itself. While
// the window exists its owner is disabled (an owner that was disabled
// already stays so). The owner is not a Qt parent: it neither owns this
// object nor passes its disabled state on to it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/dialog_builder.h"
#include "platform/held_keys.h"

class QCloseEvent;
class QLabel;
class QProgressBar;

namespace purgix {

class CShredProgressDlg : public QDialog {
    Q_OBJECT

public:
    // 0 selects the default caption, IDS_PROGRESS_TITLE. Makes no window.
    explicit CShredProgressDlg(unsigned nTitleId = 0);
    // Destroys the window if it still exists, re-enabling the owner.
    ~CShredProgressDlg() override;

    // Disables the owner (SafeOwner of `pParent`) if it is enabled, then
    // builds the window from IDD_PROGRESS in the interface language,
    // centred over the owner, and shows it. False when no window could be
    // made; the owner is then enabled again. False, touching nothing, while
    // a window made before still exists.
    bool Create(QWidget* pParent);
    // Re-enables the owner if this window disabled it, then destroys the
    // window. False when there was no window.
    bool DestroyWindow();
    bool HasWindow() const { return m_bWindowMade; }

    // Moves the two lines between the members and their labels: false
    // copies the members into the labels, true reads the labels back.
    bool UpdateData(bool bSaveAndValidate = true);

    void SetBarRange(std::int64_t nLow, std::int64_t nHigh);
    void SetBarStep(std::int64_t nStep);
    // Drains events, advances the bar by one step (past the upper bound it
    // starts over from the lower bound) and shows the percentage of the
    // position before the step plus the step. Returns the position before.
    std::int64_t StepBar();
    // Drains events, then returns the stop request and lowers it.
    bool TakeStopRequest();
    // Hands every pending event to Qt, including events posted meanwhile,
    // and returns as soon as none is left; never waits.
    void DrainMessages();
    // Writes the percentage for bar position `nPos` into the label, only
    // when its text changes.
    void ShowPercent(std::int64_t nPos);
    // Moves the bar to `nPos` within its range and shows its percentage,
    // without draining events.
    void SetBarPos(std::int64_t nPos);
    // The taskbar entry shows `fraction` of the whole job from now on,
    // rather than the percentage beside the bar; it only ever rises, by
    // whole percents.
    void ShowJobShare(double fraction);
    // The window's own line under the others; only when its text changes.
    void SetJobLine(const QString& text);
    QLabel* JobLine() const;
    // Re-enables the owner if this window disabled it; a second call does
    // nothing.
    void RestoreOwner();

    QString m_strPassLine;
    QString m_strFileLine;

    unsigned TitleId() const { return m_nTitleId; }
    std::int64_t RangeLow() const { return m_nRangeLow; }
    std::int64_t RangeHigh() const { return m_nRangeHigh; }
    std::int64_t StepSize() const { return m_nStepSize; }
    std::int64_t BarPosition() const { return m_nBarPos; }
    bool StopRequested() const { return m_bStopRequested; }
    bool OwnerDisabled() const { return m_bOwnerDisabled; }
    QWidget* Owner() const { return m_pOwner.data(); }

    void accept() override;  // OK: does nothing
    void reject() override;  // Escape: a stop request

protected:
    // The template the window is built from; null makes Create fail.
    virtual const DialogTemplate* WindowTemplate() const;
    // Every write of the percentage label goes through here.
    virtual void WritePercentText(QLabel& label, const QString& text);

    void closeEvent(QCloseEvent* event) override;

private:
    void DoDataExchange(bool bSaveAndValidate);
    void OnInitDialog();
    void OnOK();
    void OnCancel();
    void ShowBarRange();
    void ShowBarPosition();
    void CentreOverOwner();
    void FitPercentLabel();

    QPointer<QProgressBar> m_progressBar;  // bound by the first data exchange
    QPointer<QLabel> m_jobLine;
    unsigned m_nTitleId;
    std::int64_t m_nRangeLow = 0;
    std::int64_t m_nRangeHigh = 100;
    std::int64_t m_nStepSize = 10;
    std::int64_t m_nBarPos = 0;  // the bar's own position, in the job's units
    bool m_bStopRequested = false;
    bool m_bOwnerDisabled = false;
    bool m_bWindowMade = false;
    bool m_bTaskbarProgressShown = false;  // the taskbar entry shows this window's percentage
    int m_nJobSharePercent = -1;           // what the taskbar shows of the whole job; -1: the percentage
    QPointer<QWidget> m_pOwner;
    BuiltDialog m_controls;
    // A key held down from the box before (the confirmation's Return) does
    // not repeat into a stop request.
    std::unique_ptr<HeldKeyGuard> m_heldKeys;
};

}  // namespace purgix
