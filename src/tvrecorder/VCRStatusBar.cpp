#include "tvrecorder/VCRStatusBar.h"

#include "ResourceIds.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "shell/CompactPath.h"
#include "tvrecorder/Recorder.h"

namespace {

// The key code the recorder's child windows swallow for the "s" key.
constexpr WPARAM kSwallowedKey = 0x73;

// Where the last whole UTF-8 character of the first `end` bytes begins.
size_t LastCharacterStart(const std::string& text, size_t end)
{
    size_t at = end;
    while (at > 0) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            break;
    }
    return at;
}

size_t CharacterCount(const std::string& text)
{
    size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

} // namespace

CRecorder* RecorderOfChild(CWnd* parent)
{
    if (CRecorder* recorder = dynamic_cast<CRecorder*>(parent))
        return recorder;
    return GetRecorderWindow();
}

bool SwallowRecorderChildMessage(const MSG* msg, HWND child, CRecorder* recorder, bool moves)
{
    if (!recorder)
        return false;
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == kSwallowedKey)
        return true;
    if (msg->wParam == VK_ESCAPE)
        return true;
    if ((msg->message == WM_RBUTTONUP || (moves && msg->message == WM_MOUSEMOVE)) && msg->hwnd == child &&
        recorder->GetSafeHwnd()) {
        POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        ClientToScreen(child, &point);
        ScreenToClient(recorder->GetSafeHwnd(), &point);
        PostMessage(recorder->GetSafeHwnd(), msg->message, msg->wParam, MAKELPARAM(point.x, point.y));
    }
    return false;
}

BEGIN_MESSAGE_MAP(CVCRStatusBarCtrl, CZQPako_BeautyDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CVCRStatusBarCtrl::CVCRStatusBarCtrl(CWnd* parent) : CZQPako_BeautyDialog(IDD_VCR_STATUS_BAR, parent) {}

bool CVCRStatusBarCtrl::LoadSkin()
{
    return LoadDialogLayout("vcr\\CVCRStatusBar.ini", false) &&
           SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
}

BOOL CVCRStatusBarCtrl::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    m_pRecorder = RecorderOfChild(GetParent());
    LoadSkin();
    return TRUE;
}

BOOL CVCRStatusBarCtrl::PreTranslateMessage(MSG* msg)
{
    if (SwallowRecorderChildMessage(msg, m_hWnd, m_pRecorder, true))
        return TRUE;
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

void CVCRStatusBarCtrl::FitText(int control, std::string& text, int flags)
{
    CWnd* field = GetDlgItem(control);
    if (!field || !field->GetSafeHwnd())
        return;
    RECT client{};
    field->GetClientRect(&client);
    const int width = client.right - client.left;
    CWindowDC dc(this);
    CFont* font = field->GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    auto fits = [&](const std::string& t) {
        SIZE size{};
        GetTextExtentPoint32(dc.GetSafeHdc(), t.c_str(), int(t.size()), &size);
        return size.cx <= width;
    };
    if (!fits(text)) {
        if (flags & VCR_STATUS_COMPACT) {
            CompactPathToWindow(field->GetSafeHwnd(), text, 3);
        } else {
            // Whole characters only: the last two go, "..", then the
            // character before the ".." one at a time.
            if (CharacterCount(text) < 2)
                text.clear();
            else
                text.erase(LastCharacterStart(text, LastCharacterStart(text, text.size())));
            text += "..";
            while (CharacterCount(text) > 2 && !fits(text)) {
                const size_t dots = text.size() - 2;
                if (dots == 0)
                    break;
                text.erase(LastCharacterStart(text, dots), dots - LastCharacterStart(text, dots));
            }
        }
    }
    if (old)
        dc.SelectObject(old);
}

void CVCRStatusBarCtrl::ShowFitted(int control, const char* text, int flags)
{
    std::string shown = text && *text ? text : " ";
    FitText(control, shown, flags);
    SetDlgItemText(control, shown.c_str());
}

void CVCRStatusBarCtrl::SetStatusText(const char* text, int kind, int flags)
{
    const std::string value = text ? text : "";
    if (kind == VCR_STATUS_LEFT || kind == VCR_STATUS_RIGHT) {
        ShowFitted(kind == VCR_STATUS_LEFT ? IDC_VCR_STATUS_LEFT : IDC_VCR_STATUS_RIGHT, value.c_str(), 0);
        return;
    }
    if (kind == VCR_STATUS_CLEAR) {
        for (int control : {IDC_VCR_STATUS_MAIN, IDC_VCR_STATUS_LEFT, IDC_VCR_STATUS_RIGHT})
            SetDlgItemText(control, " ");
        KillTimer(kStatusTimedTextTimer);
        m_strMain.clear();
        m_strSticky.clear();
        m_strTimed.clear();
        return;
    }
    if (flags & VCR_STATUS_TIMED)
        KillTimer(kStatusTimedTextTimer);
    if (flags & VCR_STATUS_STICKY) {
        // An empty sticky text over a plain one that no sticky text holds
        // changes nothing.
        if (value.empty() && m_strSticky.empty() && !m_strMain.empty())
            return;
        m_strSticky = value;
    } else {
        // A text that keeps to a held sticky or timed text leaves both as
        // they are; clearing the sticky text first would let every such
        // text replace it.
        if ((flags & VCR_STATUS_KEEP) && (!m_strSticky.empty() || !m_strTimed.empty()))
            return;
        m_strSticky.clear();
    }
    if ((flags & VCR_STATUS_KEEP) && (!m_strSticky.empty() || !m_strTimed.empty()))
        return;
    m_strMain = value;
    ShowFitted(IDC_VCR_STATUS_MAIN, value.c_str(), flags & VCR_STATUS_COMPACT);
    if (flags & VCR_STATUS_TIMED) {
        if (!m_strTimed.empty())
            KillTimer(kStatusTimedTextTimer);
        m_strTimed = value;
        SetTimer(kStatusTimedTextTimer, kStatusTimedTextMs);
    }
}

void CVCRStatusBarCtrl::OnTimer(UINT_PTR id)
{
    if (id != kStatusTimedTextTimer) {
        Default();
        return;
    }
    KillTimer(kStatusTimedTextTimer);
    if (m_strMain == m_strTimed)
        SetStatusText("", VCR_STATUS_MAIN, 0);
    m_strTimed.clear();
}
