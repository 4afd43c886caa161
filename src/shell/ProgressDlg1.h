// The program's modeless progress window for long work on the UI thread: a
// skinned dialog with a bar, the percentage with the time still to go, an
// optional detail line and a Cancel button. The work drives it step by step
// and it pumps the thread's messages in between, so the window stays alive
// and Cancel works without a second thread. An engine may drive it through
// its callback interface.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <memory>
#include <string>

class CZQ_ProgressCtrl;
class CZQHighPerformanceTimer;

// The progress callback of the program's own long operations.
class CUserInterfaceCallback {
public:
    virtual ~CUserInterfaceCallback() = default;
    virtual int SetTitle(const char* text) = 0;
    // Opens the display (when it is not open) or restarts it for a range.
    virtual int Start(const char* text, int from, int to) = 0;
    virtual int SetProgress(int position) = 0;
    virtual int Finish() = 0;
    virtual int Stop() = 0;
    // 1 to go on, 0 when the user asked to stop.
    virtual int ShouldContinue() = 0;
    virtual int ShowMessage(const char* text) = 0;
    virtual int Reserved(int, int, int) = 0;
};

// The percentage text: "%d%c" up to 5 percent, then with the remaining time
// as "hh:mm:ss" in brackets. percent: (position - minimum) x 100 / span (the
// span 100 when minimum equals maximum), reduced modulo 100 unless exactly
// 100; remaining: from the seconds spent so far.
struct ProgressPercent {
    int percent = 0;
    double remainingSeconds = 0;
    std::string text;
};
ProgressPercent ComputeProgressPercent(int position, int minimum, int maximum, double elapsedSeconds);

// Flags of the dialog.
constexpr DWORD PROGRESS_NO_PUMPING = 0x1;
constexpr DWORD PROGRESS_NO_CANCEL = 0x2;

class CProgressDlg1 : public CZQPako_BeautyDialog, public CUserInterfaceCallback {
public:
    CProgressDlg1(UINT titleId, DWORD flags);
    ~CProgressDlg1() override;

    bool CreateModeless(CWnd* parent);
    void SetRange(int minimum, int maximum);
    // Pumps the messages, moves the bar and the texts; the previous position.
    int SetPos(int position);
    // True once after each press of Cancel.
    bool CheckCancel();
    // False when the dialog has no detail line.
    bool SetDetailText(const char* text);
    // A printf format of the percentage (%d) and '%' (%c) for the title.
    void SetTitleFormat(const char* format) { m_titleFormat = format ? format : ""; }
    BOOL DestroyWindow() override;

    int SetTitle(const char* text) override;
    int Start(const char* text, int from, int to) override;
    int SetProgress(int position) override;
    int Finish() override;
    int Stop() override { return Finish(); }
    int ShouldContinue() override { return CheckCancel() ? 0 : 1; }
    int ShowMessage(const char* text) override;
    int Reserved(int, int, int) override { return 0; }

    int GetRangeScale() const { return m_rangeScale; }
    double GetElapsedSeconds() const { return m_elapsedSeconds; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    void PumpMessages();
    void UpdatePercentAndTime(int position);
    bool LoadLayout();
    void ApplyTitleFormat(int percent);

    int m_rangeScale = 1;
    UINT m_titleId;
    std::string m_titleFormat;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_step = 10;
    int m_lastPercent = 0;
    DWORD m_flags;
    bool m_cancel = false;
    bool m_ownerWasEnabled = false;
    HWND m_owner = nullptr;
    HWND m_parent = nullptr;
    std::unique_ptr<CZQHighPerformanceTimer> m_timer;
    double m_elapsedSeconds = 0;
    CZQ_ProgressCtrl* m_progress = nullptr; // the skin's bar, when it made one
    // Without the skin's bar: a plain one drawn in its place.
    class PlainBar : public CWnd {
    public:
        int minimum = 0, maximum = 100, position = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    };
    std::unique_ptr<PlainBar> m_plainBar;
};
