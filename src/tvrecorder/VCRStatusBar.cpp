/*
 * Draws and fills a strip of three text fields along the foot of the recorder window.
 * SetStatusText is the entry for messages: side field texts go straight to ShowField, while the
 * main field remembers the shown, the sticky and the timed text, and these decide whether a new
 * text appears or yields. ShowField passes a text through FitText, which measures it in the
 * control's font and shortens it to the control's width. One window timer ends a timed text, and a
 * change of size spaces the fields anew through PlaceFields.
 */
#include "tvrecorder/VCRStatusBar.h"

#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderChildWindows.h"

#include "ResourceIds.h"
#include "core/Messages.h"
#include "core/TextFormat.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Paint.h"
#include "shell/CompactPath.h"

#include <cstdio>

namespace {

constexpr COLORREF kStatusBarFace = RGB(32, 34, 38);
constexpr UINT IDS_VCR_CPU = 3557, IDS_VCR_FREE_SPACE = 4780;

// The start of the UTF-8 character before `end`.
size_t PreviousCharacter(const std::string& text, size_t end)
{
    // Steps back over UTF-8 continuation bytes (binary 10xxxxxx). For a two-byte character C3 A8
    // and end 2, A8 is passed over and C3 gives 0. An end of 0 gives 0.
    size_t at = end;
    while (at > 0) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            break;
    }
    return at;
}

} // namespace

// With room for six characters, "abcdefgh" is tried as "abcdef..", "abcde.." and then "abcd..",
// which fits. When not even the two dots fit, ".." is still the result.
std::string ShortenStatusText(const std::string& text, const std::function<bool(const std::string&)>& fits)
{
    if (fits(text))
        return text;
    // The last two characters make way for "..".
    std::string head = text;
    for (int i = 0; i < 2 && !head.empty(); ++i)
        head.erase(PreviousCharacter(head, head.size()));
    while (!head.empty() && !fits(head + ".."))
        head.erase(PreviousCharacter(head, head.size()));
    return head + "..";
}

CVCRStatusBarCtrl::CVCRStatusBarCtrl(CWnd* recorder)
    : CZQPako_BeautyDialog(IDD_VCR_STATUS_BAR, recorder), m_pRecorder(recorder)
{
}

BOOL CVCRStatusBarCtrl::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    LoadDialogLayout("vcr/CVCRStatusBar.ini", false);
    for (UINT id : {IDC_VCR_STATUS_LEFT, IDC_VCR_STATUS_MAIN, IDC_VCR_STATUS_RIGHT})
        SetDlgItemText(int(id), " ");
    return TRUE;
}

// Without the control or a device context the text comes back uncut.
std::string CVCRStatusBarCtrl::FitText(UINT controlId, const std::string& text, unsigned flags)
{
    HWND control = ::GetDlgItem(m_hWnd, int(controlId));
    if (!control)
        return text;
    RECT client{};
    ::GetClientRect(control, &client);
    const int width = client.right - client.left;
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc)
        return text;
    // The device context belongs to the bar, so the control's own font has to be selected before
    // measuring; the former font goes back before the context is released.
    HGDIOBJ font = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessage(control, WM_GETFONT, 0, 0)));
    const auto fits = [&](const std::string& candidate) {
        SIZE extent{0, 0};
        ::GetTextExtentPoint32(dc, candidate.c_str(), int(candidate.size()), &extent);
        return extent.cx <= width;
    };
    std::string fitted = text;
    if (!fits(text)) {
        if (flags & VCR_STATUS_COMPACT)
            CompactPathToWindow(control, fitted, 3);
        else
            fitted = ShortenStatusText(text, fits);
    }
    if (font)
        ::SelectObject(dc, font);
    ::ReleaseDC(m_hWnd, dc);
    return fitted;
}

// An empty text is written as one space, the same blank that OnInitDialog and the clearing use.
void CVCRStatusBarCtrl::ShowField(UINT controlId, const std::string& text, unsigned flags)
{
    const std::string shown = text.empty() ? std::string(" ") : FitText(controlId, text, flags);
    SetDlgItemText(int(controlId), shown.c_str());
}

std::string FormatProcessorLoad(double percent)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s: %3.1lf%% ", LoadResStringDefault(IDS_VCR_CPU, "CPU"), percent);
    return text;
}

void CVCRStatusBarCtrl::ShowProcessorLoad(double percent)
{
    // A negative load leaves the field as it was.
    if (percent >= 0)
        SetStatusText(FormatProcessorLoad(percent), VCR_STATUS_LEFT, 0);
}

std::string FormatFreeSpace(uint64_t freeBytes)
{
    char number[32] = {}, text[96] = {};
    // Whole units of 1048576 bytes, rounded down: 1572864 bytes count as 1.
    FormatInt64Thousands(int64_t(freeBytes / 1048576), number);
    std::snprintf(text, sizeof text, LoadResStringDefault(IDS_VCR_FREE_SPACE, "Libero: %sMB"), number);
    return text;
}

void CVCRStatusBarCtrl::ShowFreeSpace(uint64_t freeBytes)
{
    SetStatusText(FormatFreeSpace(freeBytes), VCR_STATUS_RIGHT, 0);
}

// The side fields and the clearing return early and ignore the flags; the sticky and timed rules
// below concern the main field alone.
void CVCRStatusBarCtrl::SetStatusText(const std::string& text, int kind, unsigned flags)
{
    switch (kind) {
    case VCR_STATUS_LEFT: ShowField(IDC_VCR_STATUS_LEFT, text, 0); return;
    case VCR_STATUS_RIGHT: ShowField(IDC_VCR_STATUS_RIGHT, text, 0); return;
    case VCR_STATUS_CLEAR:
        for (UINT id : {IDC_VCR_STATUS_LEFT, IDC_VCR_STATUS_MAIN, IDC_VCR_STATUS_RIGHT})
            SetDlgItemText(int(id), " ");
        KillTimer(ID_VCR_STATUS_TIMER);
        m_strMain.clear(), m_strSticky.clear(), m_strTimed.clear();
        return;
    default: break;
    }
    if (flags & VCR_STATUS_TIMED)
        KillTimer(ID_VCR_STATUS_TIMER);
    if (flags & VCR_STATUS_STICKY) {
        // An empty sticky text over a shown one changes nothing.
        if (text.empty() && m_strSticky.empty() && !m_strMain.empty())
            return;
        m_strSticky = text;
    } else if (!(flags & VCR_STATUS_KEEP)) {
        // A kept text gives way to a sticky one: it does not end it.
        m_strSticky.clear();
    }
    // A kept text yields while a sticky or timed text is remembered. m_strTimed stays set until
    // its timer fires, even if a plain text has meanwhile replaced the timed one on screen, so
    // kept texts are held off for that whole time.
    if ((flags & VCR_STATUS_KEEP) && (!m_strSticky.empty() || !m_strTimed.empty()))
        return;
    m_strMain = text;
    ShowField(IDC_VCR_STATUS_MAIN, text, flags & VCR_STATUS_COMPACT);
    if (flags & VCR_STATUS_TIMED) {
        if (!m_strTimed.empty())
            KillTimer(ID_VCR_STATUS_TIMER);
        m_strTimed = text;
        SetTimer(ID_VCR_STATUS_TIMER, kStatusTimedMs);
    }
}

// A window timer repeats, so it is killed first. The field is blanked only if the timed text is
// still the one shown, and m_strTimed is emptied last because that comparison needs it.
void CVCRStatusBarCtrl::OnTimedTextTimer()
{
    KillTimer(ID_VCR_STATUS_TIMER);
    if (m_strMain == m_strTimed)
        SetStatusText("", VCR_STATUS_MAIN, 0);
    m_strTimed.clear();
}

BOOL CVCRStatusBarCtrl::PreTranslateMessage(MSG* message)
{
    if (m_pRecorder && m_pRecorder->GetSafeHwnd()) {
        if (HandEscapeToRecorder(message, m_pRecorder))
            return TRUE;
        const bool letterS = (message->message == WM_KEYDOWN || message->message == WM_KEYUP) &&
                             message->wParam == 0x73;
        if (letterS || message->wParam == VK_ESCAPE)
            return TRUE;
        // Only messages for the strip itself, not for its fields, are passed on. They are posted
        // with the point converted to the recorder's client coordinates, and the bar's own
        // handling still follows.
        if ((message->message == WM_RBUTTONUP || message->message == WM_MOUSEMOVE) && message->hwnd == m_hWnd) {
            POINT point{GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)};
            ::MapWindowPoints(m_hWnd, m_pRecorder->GetSafeHwnd(), &point, 1);
            m_pRecorder->PostMessage(message->message, message->wParam, MAKELPARAM(point.x, point.y));
        }
    }
    return CZQPako_BeautyDialog::PreTranslateMessage(message);
}

void CVCRStatusBarCtrl::PlaceFields(int width)
{
    // The side fields keep their widths at the ends, the main field takes the rest.
    const auto rectOf = [this](UINT id) {
        RECT rect{0, 0, 0, 0};
        if (HWND control = ::GetDlgItem(m_hWnd, int(id))) {
            ::GetWindowRect(control, &rect);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        }
        return rect;
    };
    const RECT left = rectOf(IDC_VCR_STATUS_LEFT), main = rectOf(IDC_VCR_STATUS_MAIN),
               right = rectOf(IDC_VCR_STATUS_RIGHT);
    // Example: left field 4 to 104, main field from 108, right field 100 wide, new width 600. The
    // gap is 4, the right field starts at 600 - 4 - 100 = 496 and the main field becomes 496 - 4 -
    // 108 = 384 wide, ending one gap before it.
    const int gap = int(main.left - left.right), rightWidth = int(right.right - right.left);
    const int rightLeft = width - int(left.left) - rightWidth;
    const int mainWidth = rightLeft - gap - int(main.left);
    // A strip too narrow for a main field keeps its former arrangement.
    if (mainWidth <= 0)
        return;
    if (HWND control = ::GetDlgItem(m_hWnd, int(IDC_VCR_STATUS_RIGHT)))
        ::SetWindowPos(control, nullptr, rightLeft, right.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (HWND control = ::GetDlgItem(m_hWnd, int(IDC_VCR_STATUS_MAIN)))
        ::SetWindowPos(control, nullptr, 0, 0, mainWidth, main.bottom - main.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CVCRStatusBarCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == ID_VCR_STATUS_TIMER) {
        OnTimedTextTimer();
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        // The strip of the bars' face under the fields.
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        HBRUSH face = ::CreateSolidBrush(kStatusBarFace);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, face);
        ::DeleteObject(face);
        // A non-zero result tells Windows that the background is already painted.
        return 1;
    }
    // The base class handles the new size first; the fields are placed afterwards, so their
    // positions are the last ones set.
    const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE && LOWORD(lParam) > 0)
        PlaceFields(LOWORD(lParam));
    return result;
}
