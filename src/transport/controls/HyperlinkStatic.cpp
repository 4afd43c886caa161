/*
 * Runs a static control as a link: WindowProc handles painting, hovering and clicking itself and
 * passes other messages to CStatic. Mouse capture and m_hover go together, so that the colour can
 * change back when the pointer leaves. A click first ends the hover, then sends a command, asks
 * for help or opens an address, depending on the stored action. Addresses must pass
 * IsOpenableLinkAddress before they reach the opener, which all links share.
 */
#include "transport/controls/HyperlinkStatic.h"

#include "audio/ShellServices.h"
#include "core/MainFrameServices.h"
#include "core/ProgramLaunch.h"
#include "core/UiSink.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/mfc/DC.h"
#include "platform/user/Controls.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"
#include "transport/controls/ControlCursors.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr size_t kMaxWindowText = 1024;

bool OpenWithDesktop(const char* address)
{
    return IsWebAddress(address) ? OpenWebAddress(address) : SpawnProgram({"xdg-open", address});
}

CStaticUrl::AddressOpener g_opener = &OpenWithDesktop;
// Help topics of command ids lie above this base.
constexpr uint32_t kHelpTopicBase = 0x10000;

bool IsMailAddress(const char* text)
{
    if (strncasecmp(text, "mailto:", 7) != 0)
        return false;
    const char* address = text + 7;
    // A leading '-' is refused because the address could be taken for an option.
    if (!*address || *address == '-' || !std::strchr(address, '@'))
        return false;
    // Refuses spaces, control characters and DEL, so "mailto:a b@c" fails. The unsigned cast lets
    // bytes from 0x80 up pass.
    for (const char* c = address; *c; ++c)
        if (static_cast<unsigned char>(*c) <= ' ' || *c == 0x7F)
            return false;
    return true;
}

LOGFONT DefaultLinkFont()
{
    LOGFONT font{};
    // A negative height asks for the character height rather than the cell height.
    font.lfHeight = -11;
    font.lfUnderline = 1;
    font.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

} // namespace

bool IsOpenableLinkAddress(const char* address) { return address && (IsWebAddress(address) || IsMailAddress(address)); }

// Null restores the desktop opener, so Click can call g_opener without a check.
void CStaticUrl::SetAddressOpener(AddressOpener opener) { g_opener = opener ? opener : &OpenWithDesktop; }

CStaticUrl::CStaticUrl() { SetFont(LOGFONT{}); }

CStaticUrl::~CStaticUrl() = default;

void CStaticUrl::SetUrl(const char* address)
{
    m_address = address ? address : "";
    // Before the window exists only m_address is stored; the window text is not filled in later by
    // this class.
    if (!(m_flags & URL_KEEP_WINDOW_TEXT) && GetSafeHwnd())
        SetWindowText(m_address.c_str());
}

void CStaticUrl::SetText(const char* text) { m_text = text ? text : ""; }

void CStaticUrl::SetFont(LOGFONT font)
{
    // The old font has to go before the CFont object can hold a new one. A height of 0 selects the
    // default font, which is how the constructor gets it.
    m_font.DeleteObject();
    if (font.lfHeight == 0)
        font = DefaultLinkFont();
    m_font.CreateFontIndirect(&font);
}

void CStaticUrl::SetColors(COLORREF normal, COLORREF hover)
{
    m_normalColour = normal;
    m_hoverColour = hover;
}

void CStaticUrl::SetAction(int action, UINT id)
{
    m_action = action;
    m_actionId = id;
}

void CStaticUrl::Paint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    std::string text = m_text;
    if (text.empty()) {
        char window[kMaxWindowText + 1] = {0};
        GetWindowText(window, sizeof window);
        text = window;
    }
    HDC hdc = dc.GetSafeHdc();
    HGDIOBJ oldFont = m_font.GetSafeHandle() ? SelectObject(hdc, m_font.GetSafeHandle()) : nullptr;
    ::SetTextColor(hdc, GetTextColour());
    SetBkMode(hdc, TRANSPARENT);
    const DWORD style = GetStyle();
    const UINT align = (style & SS_RIGHT) ? DT_RIGHT : (style & SS_CENTER) ? DT_CENTER : DT_LEFT;
    DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &client, DT_SINGLELINE | DT_VCENTER | align);
    // The font must be out of the DC before m_font can be deleted.
    if (oldFont)
        SelectObject(hdc, oldFont);
}

void CStaticUrl::LeaveHover()
{
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ReleaseCapture();
    m_hover = false;
    Invalidate(TRUE);
}

void CStaticUrl::Click()
{
    // Gives the mouse back before the command or the opener runs, since either may bring up
    // another window.
    if (m_hover)
        LeaveHover();
    if (m_action == URL_ACTION_COMMAND) {
        if (HWND frame = GetMainFrameServices().GetMainFrameHwnd())
            ::SendMessage(frame, WM_COMMAND, m_actionId, 0);
    } else if (m_action == URL_ACTION_HELP) {
        GetShellServices().ShowHelpTopic(m_actionId + kHelpTopicBase);
    } else {
        std::string address = m_address;
        if (address.empty()) {
            char window[kMaxWindowText + 1] = {0};
            GetWindowText(window, sizeof window);
            address = window;
        }
        // Window text used in place of an empty address goes through the same check.
        if (IsOpenableLinkAddress(address.c_str()) && g_opener(address.c_str()))
            return;
    }
    if (m_failure)
        m_failure();
}

LRESULT CStaticUrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND:
        // 0 means no background of its own, so black cannot be chosen; CStatic then erases.
        if (m_background) {
            RECT client;
            GetClientRect(&client);
            HBRUSH brush = CreateSolidBrush(m_background);
            FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
            DeleteObject(brush);
            return 1;
        }
        break;
    case WM_MOUSEMOVE: {
        const LRESULT result = CStatic::WindowProc(message, wParam, lParam);
        RECT client;
        GetClientRect(&client);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (PtInRect(&client, at)) {
            // Without capture no move would arrive from outside the control and the hover would
            // never end. Captured positions can be negative, hence the signed GET_X_LPARAM and
            // GET_Y_LPARAM.
            if (GetCapture() != this)
                SetCapture();
            m_hover = true;
            ::SetCursor(LoadProgramCursor(IDC_LINK_HAND, IDC_HAND));
            Invalidate(TRUE);
        } else if (m_hover) {
            LeaveHover();
        }
        return result;
    }
    // Stops exceptions here, before they can leave the window procedure.
    case WM_LBUTTONUP: try { Click();
        } catch (...) {
            ShowMessageBox("Error calling external internet functions", MB_OK, 0);
        }
        return 0;
    default: break;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}
