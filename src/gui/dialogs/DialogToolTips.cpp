/*
 * Shows tips for a dialog's direct children by polling the cursor rather than handling mouse
 * messages. A timer started in Create compares the child under the cursor with the one remembered
 * from the last tick: a change hides the tip and restarts the resting time, while staying leads
 * first to a text request to the owner and later to hiding. Painting only draws the text stored by
 * Show.
 */
#include "gui/dialogs/DialogToolTips.h"

#include "platform/mfc/DC.h"
#include "platform/user/Input.h"
#include "platform/user/Timer.h"
#include "platform/user/ToolTips.h"

#include <algorithm>

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr COLORREF kTipBackground = RGB(255, 255, 225);
constexpr int kPadding = 3;

} // namespace

BEGIN_MESSAGE_MAP(CZQ_DialogToolTips, CWnd)
    ON_WM_TIMER()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CZQ_DialogToolTips::~CZQ_DialogToolTips()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

bool CZQ_DialogToolTips::Create(CWnd* owner)
{
    if (!owner || !owner->GetSafeHwnd() || GetSafeHwnd())
        return false;
    m_owner = owner->GetSafeHwnd();
    LPCSTR cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
    // Made hidden and one pixel in size; Show gives it its real size and place once there is a
    // text.
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, cls, "", WS_POPUP | WS_BORDER, 0, 0, 1, 1, m_owner, nullptr))
        return false;
    SetTimer(kPollTimer, kPollPeriod);
    return true;
}

HWND CZQ_DialogToolTips::ToolUnderCursor() const
{
    POINT at;
    if (!::GetCursorPos(&at) || !::IsWindowVisible(m_owner))
        return nullptr;
    HWND hwnd = ::WindowFromPoint(at);
    // The popup is owned by the dialog but is not its child, so a cursor over the tip itself
    // counts as being on no tool.
    if (!hwnd || hwnd == m_owner || !::IsChild(m_owner, hwnd))
        return nullptr;
    // The tool is the dialog's own child, not a part inside it.
    while (::GetParent(hwnd) != m_owner)
        hwnd = ::GetParent(hwnd);
    return hwnd;
}

void CZQ_DialogToolTips::OnTimer(UINT_PTR id)
{
    if (id != kPollTimer)
        return;
    const HWND tool = ToolUnderCursor();
    const DWORD now = GetUserClockTime();
    if (tool != m_tool) {
        // Hiding and the pop notice come before m_tool changes, because the notice has to name the
        // tool being left.
        Hide();
        // The owner may have shown the text in a tip of its own.
        if (m_asked) {
            NMHDR pop{m_hWnd, reinterpret_cast<UINT_PTR>(m_tool), TTN_POP};
            ::SendMessage(m_owner, WM_NOTIFY, WPARAM(::GetDlgCtrlID(m_tool)), reinterpret_cast<LPARAM>(&pop));
        }
        m_tool = tool;
        m_restingSince = now;
        m_asked = false;
        return;
    }
    if (!tool)
        return;
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 it
    // gives 512 ms.
    const DWORD rested = now - m_restingSince;
    if (!m_asked && rested >= kInitialDelay) {
        // Set before sending and kept even when no text comes back, so the owner is asked once per
        // stay on a tool.
        m_asked = true;
        NMTTDISPINFO info{};
        info.hdr.hwndFrom = m_hWnd;
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(tool);
        info.hdr.code = TTN_NEEDTEXT;
        info.uFlags = TTF_IDISHWND;
        ::SendMessage(m_owner, WM_NOTIFY, WPARAM(::GetDlgCtrlID(tool)), reinterpret_cast<LPARAM>(&info));
        info.szText[sizeof(info.szText) - 1] = '\0';
        const char* text = info.lpszText ? info.lpszText : info.szText;
        if (*text)
            Show(text);
    } else if (m_shown && rested >= kInitialDelay + kAutoPop) {
        // This comes 5500 ms after the cursor arrived. m_asked stays set, so the tip does not
        // return until the cursor has left the tool.
        Hide();
    }
}

void CZQ_DialogToolTips::Show(const std::string& text)
{
    m_text = text;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    SIZE size{};
    ::GetTextExtentPoint32(dc.GetSafeHdc(), m_text.c_str(), int(m_text.size()), &size);
    dc.SelectObject(old);
    // Padding on both sides plus one border pixel at each edge: a text 100 pixels wide gets a
    // window of 108.
    const int cx = size.cx + 2 * kPadding + 2, cy = size.cy + 2 * kPadding + 2;
    POINT at;
    ::GetCursorPos(&at);
    // The inner max keeps the clamp's range valid when the tip is wider than the screen; it then
    // starts at 0.
    const int x = std::clamp(int(at.x), 0, std::max(0, ::GetSystemMetrics(SM_CXSCREEN) - cx));
    int y = at.y + 20;
    if (y + cy > ::GetSystemMetrics(SM_CYSCREEN))
        y = at.y - cy - 2;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, cx, cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
    m_shown = true;
}

void CZQ_DialogToolTips::Hide()
{
    if (m_shown)
        ShowWindow(SW_HIDE);
    m_shown = false;
    m_text.clear();
}

void CZQ_DialogToolTips::OnPaint()
{
    CPaintDC dc(this);
    RECT r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, kTipBackground);
    CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    ::InflateRect(&r, -kPadding, -kPadding);
    ::DrawText(dc.GetSafeHdc(), m_text.c_str(), int(m_text.size()), &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(old);
}
