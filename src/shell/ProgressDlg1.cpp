/*
 * Turns the steps of long work into a bar, a percentage and a time estimate. Start opens the
 * window if needed, scales a large range down and sets it; SetProgress divides by the same scale
 * and goes through SetPos, which pumps messages, moves the bar and refreshes the texts. A press of
 * Cancel only sets a flag, which CheckCancel reads and clears when the work next asks. Pumping
 * dispatches the thread's messages in the middle of a step, so other handlers can run inside these
 * calls.
 */
#include "shell/ProgressDlg1.h"

#include "ResourceIds.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/StringTable.h"
#include "gui/controls/ProgressCtrl.h"
#include "gui/core/Timers.h"
#include "platform/mfc/DC.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kLargeRange = 32768;
constexpr size_t kMaxMessage = 1024;

// Text beyond 255 characters is cut off by the buffer.
std::string FormatPercent(const std::string& format, int percent)
{
    char text[256];
    // The caller's format takes exactly the percentage and '%'.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format.c_str(), percent, '%');
#pragma GCC diagnostic pop
    return text;
}

} // namespace

ProgressPercent ComputeProgressPercent(int position, int minimum, int maximum, double elapsedSeconds)
{
    ProgressPercent result;
    const int span = maximum != minimum ? maximum - minimum : 100;
    int percent = int(int64_t(position - minimum) * 100 / span);
    // A position past the range wraps: 150 of 100 shows 50, and 200 of 100 shows 0. Exactly 100 is
    // spared so that finished work does not show 0.
    if (percent != 100)
        percent %= 100;
    result.percent = percent;
    // At 25 percent after 30 seconds the whole is taken as 30 / 0.25 = 120 seconds, so 90 remain
    // and the text is "25% (00:01:30)". At 0 percent the division is skipped and the estimate
    // stays 0.
    if (percent != 0)
        result.remainingSeconds = elapsedSeconds / (percent * 0.01) - elapsedSeconds;
    char text[64];
    if (percent > 5) {
        // The hours wrap at 24, so 90000 seconds, which is 25 hours, shows as 01:00:00.
        const long remaining = long(result.remainingSeconds); // toward zero
        std::snprintf(text, sizeof text, "%d%c (%02ld:%02ld:%02ld)", percent, '%', (remaining / 3600) % 24,
                      (remaining / 60) % 60, remaining % 60);
    } else {
        std::snprintf(text, sizeof text, "%d%c", percent, '%');
    }
    result.text = text;
    return result;
}

BEGIN_MESSAGE_MAP(CProgressDlg1, CZQPako_BeautyDialog)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CProgressDlg1::CProgressDlg1(UINT titleId, DWORD flags)
    : CZQPako_BeautyDialog(IDD_PROGRESS_DLG1, nullptr), m_titleId(titleId), m_flags(flags),
      m_timer(std::make_unique<CZQHighPerformanceTimer>())
{
}

CProgressDlg1::~CProgressDlg1()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

bool CProgressDlg1::CreateModeless(CWnd* parent)
{
    m_parent = parent ? parent->GetSafeHwnd() : nullptr;
    CWnd* owner = CWnd::GetSafeOwner(parent);
    m_owner = owner ? owner->GetSafeHwnd() : nullptr;
    // Noted before the window is created, so that DestroyWindow, or the failure path below,
    // enables only an owner that was enabled beforehand.
    m_ownerWasEnabled = m_owner && ::IsWindowEnabled(m_owner);
    if (Create(IDD_PROGRESS_DLG1, parent))
        return true;
    if (m_ownerWasEnabled)
        ::EnableWindow(m_owner, TRUE);
    m_ownerWasEnabled = false;
    return false;
}

BOOL CProgressDlg1::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // Without the layout the dialog still opens, but neither bar is set up; SetPos then updates
    // only the texts and returns 0.
    if (!LoadLayout())
        return TRUE;
    // FromHandlePermanent finds only a control that already has its own C++ object, and the cast
    // accepts it only if it is the skin's bar. Otherwise the plain bar subclasses the control.
    if (CWnd* bar = GetDlgItem(CG_IDC_PROGDLG_PROGRESS))
        m_progress = dynamic_cast<CZQ_ProgressCtrl*>(CWnd::FromHandlePermanent(bar->m_hWnd));
    if (m_progress) {
        m_progress->SetRange32(m_minimum, m_maximum);
        m_progress->SetStep(m_step);
        m_progress->SetPos(m_minimum);
    } else {
        m_plainBar = std::make_unique<PlainBar>();
        if (m_plainBar->SubclassDlgItem(CG_IDC_PROGDLG_PROGRESS, this))
            SetRange(m_minimum, m_maximum);
        else
            m_plainBar.reset();
    }
    // The string table's title wins, then the title format at 0 percent, then the fixed text.
    const char* title = m_titleId ? FindStringTableText(m_titleId) : nullptr;
    if (title)
        SetWindowText(title);
    else if (!m_titleFormat.empty())
        ApplyTitleFormat(0);
    else
        SetWindowText("Progress dialog");
    if (CWnd* detail = GetDlgItem(IDC_PROGDLG_DETAIL))
        detail->ShowWindow(SW_HIDE);
    if ((m_flags & PROGRESS_NO_CANCEL))
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->ShowWindow(SW_HIDE);
    return TRUE;
}

bool CProgressDlg1::LoadLayout()
{
    return LoadDialogLayout("CProgressDlg1.ini", true) &&
           SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
}

// The base class is not called, so the window stays open until the work itself finishes.
void CProgressDlg1::OnCancel() { m_cancel = true; }

// Finish closes the window; only the Cancel button asks the work to stop.
void CProgressDlg1::OnClose() { DestroyWindow(); }

bool CProgressDlg1::CheckCancel()
{
    // Pumping first lets a click still waiting in the queue count for this answer. Under
    // PROGRESS_NO_PUMPING the flag changes only if something else dispatches the messages.
    PumpMessages();
    const bool cancel = m_cancel;
    if (cancel)
        TracePrintf("m_bCancel is true\n");
    m_cancel = false;
    return cancel;
}

void CProgressDlg1::PumpMessages()
{
    if (m_flags & PROGRESS_NO_PUMPING)
        return;
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_LBUTTONUP)
            TracePrintf("We have an LBUTTONUP message\n");
        else if (msg.message == WM_MOUSEMOVE)
            TracePrintf("We have an MOUSEMOVE message\n");
        if (m_parent && msg.hwnd == m_parent)
            TracePrintf("We have a message for the Parent Window\n");
        // A message the dialog has taken is already dispatched and must not be dispatched again.
        // The handle is tested on each pass because a dispatched message can close the window.
        if (m_hWnd && ::IsDialogMessage(m_hWnd, &msg))
            continue;
        if (msg.message == WM_TIMER)
            TracePrintf("We Have a message (ID = WM_TIMER) not handled by the dialog\n");
        else
            TracePrintf("We Have a message (ID = %x) not handled by the dialog\n", msg.message);
        if (msg.message == WM_LBUTTONUP)
            TracePrintf("We have an LBUTTONUP message not handled by the dialog\n");
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

void CProgressDlg1::SetRange(int minimum, int maximum)
{
    // The range is kept even without a window; OnInitDialog applies it to whichever bar it sets
    // up.
    m_minimum = minimum;
    m_maximum = maximum;
    if (m_progress)
        m_progress->SetRange32(minimum, maximum);
    if (m_plainBar) {
        m_plainBar->minimum = minimum;
        m_plainBar->maximum = maximum;
        m_plainBar->position = minimum;
        m_plainBar->Invalidate(FALSE);
    }
}

int CProgressDlg1::SetPos(int position)
{
    PumpMessages();
    int previous = 0;
    if (m_progress) {
        previous = m_progress->SetPos(position);
    } else if (m_plainBar) {
        previous = m_plainBar->position;
        // The limits are sorted first because the range may run downwards, and std::clamp needs
        // the lower one first.
        m_plainBar->position = std::clamp(position, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
        m_plainBar->Invalidate(FALSE);
    }
    UpdatePercentAndTime(position);
    return previous;
}

void CProgressDlg1::UpdatePercentAndTime(int position)
{
    m_elapsedSeconds += m_timer->Lap();
    const ProgressPercent shown = ComputeProgressPercent(position, m_minimum, m_maximum, m_elapsedSeconds);
    // The texts change only with the whole percentage, so the remaining time also stands still
    // between two percents. The elapsed time above is still added up on every call.
    if (shown.percent == m_lastPercent)
        return;
    if (m_hWnd) {
        CString current;
        GetDlgItemText(IDC_PROGDLG_PERCENT, current);
        if (shown.text != current.GetString())
            SetDlgItemText(IDC_PROGDLG_PERCENT, shown.text.c_str());
        if (!m_titleFormat.empty())
            ApplyTitleFormat(shown.percent);
    }
    m_lastPercent = shown.percent;
}

LRESULT CProgressDlg1::PlainBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return CWnd::WindowProc(message, wParam, lParam);
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    // A span of 1 stands in for an empty range to avoid dividing by zero. In a bar 200 pixels wide
    // with the range 0 to 1000, position 250 fills 50.
    const int span = maximum != minimum ? maximum - minimum : 1;
    const int filled = int(int64_t(r.right) * (position - minimum) / span);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    dc.FillSolidRect(0, 0, std::clamp(filled, 0, int(r.right)), r.bottom, RGB(51, 96, 155));
    return 0;
}

void CProgressDlg1::ApplyTitleFormat(int percent) { SetWindowText(FormatPercent(m_titleFormat, percent).c_str()); }

bool CProgressDlg1::SetDetailText(const char* text)
{
    CWnd* detail = m_hWnd ? GetDlgItem(IDC_PROGDLG_DETAIL) : nullptr;
    if (!detail)
        return false;
    const bool visible = detail->GetStyle() & WS_VISIBLE; // also while the window itself is hidden
    const bool empty = !text || !*text;
    RECT line{}, window{};
    detail->GetWindowRect(&line);
    GetWindowRect(&window);
    const int height = line.bottom - line.top;
    const auto resize = [&](int by) {
        SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top + by,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // The window grows by the line's height when the line appears and shrinks by it when the line
    // goes: 120 high with a line of 16 becomes 136, then 120 again. Changing text in a visible
    // line leaves the size alone.
    if (!visible && !empty) {
        resize(height);
        detail->ShowWindow(SW_SHOW);
        detail->SetWindowText(text);
    } else if (visible && empty) {
        resize(-height);
        detail->ShowWindow(SW_HIDE);
    } else if (visible) {
        detail->SetWindowText(text);
    }
    return true;
}

BOOL CProgressDlg1::DestroyWindow()
{
    // The owner is enabled before the window goes, because Windows cannot activate a disabled
    // owner and would turn to another window. Clearing the flag keeps a second call from enabling
    // it again.
    if (m_ownerWasEnabled && m_owner)
        ::EnableWindow(m_owner, TRUE);
    m_ownerWasEnabled = false;
    return CZQPako_BeautyDialog::DestroyWindow();
}

int CProgressDlg1::SetTitle(const char* text)
{
    if (m_hWnd && text)
        SetWindowText(text);
    return 0;
}

int CProgressDlg1::Start(const char* text, int from, int to)
{
    m_timer->Restart();
    if (!m_hWnd && !CreateModeless(nullptr))
        return E_FAIL;
    if (text)
        SetWindowText(text);
    m_rangeScale = 1;
    // A range of 0 to 1000000 gives scale 1000 and a bar of 0 to 1000, so SetProgress(250000)
    // becomes 250, or 25 percent. A span of up to 32768 keeps scale 1.
    if (int64_t(to) - from > kLargeRange)
        m_rangeScale = std::max(1, int((int64_t(to) - from) / 1000));
    SetRange(from / m_rangeScale, to / m_rangeScale);
    SetPos(from / m_rangeScale);
    return 0;
}

int CProgressDlg1::SetProgress(int position)
{
    if (m_hWnd)
        SetPos(position / m_rangeScale);
    return 0;
}

int CProgressDlg1::Finish()
{
    // The close is only posted, so the window is still there on return and goes when the message
    // is dispatched.
    if (m_hWnd)
        PostMessage(WM_CLOSE);
    return 0;
}

int CProgressDlg1::ShowMessage(const char* text)
{
    // At most 1024 characters are read, and the copy supplies the terminating zero if the text is
    // longer.
    if (text)
        ::ShowMessage(std::string(text, strnlen(text, kMaxMessage)).c_str());
    return 0;
}
