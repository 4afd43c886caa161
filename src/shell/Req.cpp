/*
 * Builds a message box from a style word, runs it and turns its result bits into one small number.
 * The constructor packs the texts and style bits for SetContent, and Run starts the modal loop.
 * While the box opens, the base class calls FitToTexts to grow the controls and then OnShown,
 * which may start the keyboard guard. Clicks, keys and close commands arrive at AcceptEnd, which
 * maps them to a button, drops them or opens help. m_ready links the guard to AcceptEnd: until
 * EndGuard sets it, cancel and close commands are ignored.
 */
#include "shell/Req.h"

#include "ResourceIds.h"
#include "core/ServiceCall.h"
#include "platform/mfc/DC.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "shell/RequesterButtonIds.h"
#include "shell/RequesterMessages.h"
#include "shell/RequesterTextFit.h"
#include "audio/ShellServices.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr UINT_PTR kGuardTimer = 1;
// In milliseconds; EndGuard runs when this time is up.
constexpr UINT kGuardPeriod = 100;
constexpr int kMaxButtonWidth = 140;
constexpr int kButtonPadding = 12; // caption to button edge, both sides together
constexpr int kCheckIndent = 18;   // the check mark before the label

int ButtonOfResult(DWORD result)
{
    for (int n = 1; n <= 4; ++n)
        if (result & ReqResult::Button(n))
            return n;
    return 0;
}

// A missing control gives an empty rectangle, so widths and heights taken from it are 0.
RECT RectIn(CWnd* dialog, int id)
{
    RECT r{};
    if (CWnd* control = dialog->GetDlgItem(id)) {
        control->GetWindowRect(&r);
        dialog->ScreenToClient(&r);
    }
    return r;
}

void Resize(CWnd* dialog, int id, SIZE size)
{
    if (CWnd* control = dialog->GetDlgItem(id))
        control->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Measures single lines in a control's font.
MeasureLine MeasureIn(CWnd* control, CDC& dc)
{
    if (CFont* font = control ? control->GetFont() : nullptr)
        dc.SelectObject(font);
    // The returned function holds dc by reference, so the device context must outlive it.
    // FitToTexts keeps each pair in one scope.
    return [&dc](std::string_view line) {
        RECT r{0, 0, 0, 0};
        const std::string text(line.empty() ? " " : line); // an empty line is one line high
        dc.DrawText(text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        // An empty line measures 0 wide but keeps the height of the blank, so blank lines still
        // take up room in the block.
        return SIZE{line.empty() ? 0 : r.right - r.left, r.bottom - r.top};
    };
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i)
        joined += (i ? "\r\n" : "") + lines[i];
    return joined;
}

} // namespace

// The lowest set bit wins. With EnterButton as the family, style 0x4000 gives 2, because 0x2000 <<
// 1 is 0x4000.
int FlexStyle::ButtonOfStyle(DWORD style, DWORD (*bit)(int))
{
    for (int n = 1; n <= 4; ++n)
        if (style & bit(n))
            return n;
    return 0;
}

BEGIN_MESSAGE_MAP(CReq, CReqZQGUI)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CReq::CReq(DWORD style, const char* text, const char* checkText, const char* const buttons[4], const DWORD helpIds[4],
           UINT iconBits, CWnd* owner)
    : CReqZQGUI(owner), m_reqStyle(style)
{
    // Counting starts at 1, so button 1 exists even when its text is null or empty; it then gets
    // an empty caption.
    m_buttonCount = 1;
    while (m_buttonCount < 4 && buttons[m_buttonCount] && *buttons[m_buttonCount])
        ++m_buttonCount;
    // An Enter button beyond the row cannot be the default. Style 0x8000 names button 3; with two
    // buttons the default falls back to button 1.
    const int enter = FlexStyle::ButtonOfStyle(style, FlexStyle::EnterButton);
    DWORD shown = ReqStyle::Icon | ReqStyle::Message |
                  ReqStyle::DefaultButton(enter && enter <= m_buttonCount ? enter : 1);
    if (checkText)
        shown |= ReqStyle::Check | ((style & FlexStyle::CheckedAtStart) ? ReqStyle::Checked : 0);
    // The order must follow the slots in SetContent: message, check box, then buttons. Six entries
    // cover one message, one label and four captions.
    const char* texts[6] = {text ? text : ""};
    int count = 1;
    if (checkText)
        texts[count++] = checkText;
    // Captions are measured for the button widths: blanks around them
    // would only widen the buttons.
    std::string captions[4];
    for (int n = 1; n <= m_buttonCount; ++n) {
        shown |= ReqStyle::ShowButton(n);
        captions[n - 1] = TrimRequesterBlanks(buttons[n - 1] ? buttons[n - 1] : "");
        // The pointer refers to the string in captions, which lives until the constructor returns;
        // SetContent has copied the text by then.
        texts[count++] = captions[n - 1].c_str();
        m_helpIds[n - 1] = helpIds ? helpIds[n - 1] : 0;
    }
    SetContent(texts, count, shown, DescribeMessageBox(iconBits & 0xF0, 0).icon, 0);
}

int CReq::Run()
{
    if (DoModal() == -1)
        return ReqCode::Failed;
    const DWORD result = GetResult();
    // Without one of these bits the box did not end through EndWithButton, so there is no answer
    // to report.
    if (!(result & ReqResult::HowEnded))
        return ReqCode::Failed;
    const int button = ButtonOfResult(result);
    // Button 2 with a ticked check box gives 2 + 8 = 10; a plain close with the tick gives 6 + 8 =
    // 14.
    return (button ? button : ReqCode::Closed) + ((result & ReqResult::Ticked) ? ReqCode::Ticked : 0);
}

DWORD CReq::AcceptEnd(DWORD how)
{
    // Numbered buttons are handled first, so they work while the guard is still on. Returning 0
    // leaves the box open, as after a help topic.
    if (const int button = ButtonOfResult(how)) {
        if (const DWORD help = m_helpIds[button - 1]) {
            GetShellServices().ShowHelpTopic(help);
            return 0;
        }
        return how;
    }
    if (how & ReqResult::OkCommand) {
        const int enter = FlexStyle::ButtonOfStyle(m_reqStyle, FlexStyle::EnterButton);
        return enter ? ReqResult::Button(enter) : 0;
    }
    // Cancel and close commands get this far; they are dropped until EndGuard has run.
    if (!m_ready)
        return 0;
    // Without an Escape button the original bit passes through. It names no button, so Run reports
    // it as Closed.
    const int escape = FlexStyle::ButtonOfStyle(m_reqStyle, FlexStyle::EscapeButton);
    return escape ? ReqResult::Button(escape) : how;
}

BOOL CReq::PreTranslateMessage(MSG* msg)
{
    // Enter stands for the style's Enter button wherever the focus is, and
    // does nothing without one.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && ::IsChild(m_hWnd, msg->hwnd)) {
        Finish(ReqResult::OkCommand);
        // TRUE consumes the key; otherwise the dialog manager would also handle it and could press
        // the focused button.
        return TRUE;
    }
    return CReqZQGUI::PreTranslateMessage(msg);
}

// Runs after the skin is loaded, because it starts from the skin's control sizes and button gap,
// and before LayoutControls, which reads the sizes set here. The target width is settled first
// from text, window and button row; only then can the message be wrapped and its height known.
void CReq::FitToTexts()
{
    CWnd* message = GetDlgItem(IDC_REQ_MESSAGE);
    CWnd* check = GetDlgItem(IDC_REQ_CHECK);
    if (!message)
        return;
    CClientDC dc(message);
    const MeasureLine measure = MeasureIn(message, dc);

    const std::vector<std::string> lines = SplitRequesterLines(GetText(ReqSlot::Message));
    RECT window{};
    GetWindowRect(&window);
    int target = std::max(FitRequesterWidth(MeasureRequesterLines(lines, measure), kRequesterMaxTextWidth),
                          int(window.right - window.left));

    // Every button as wide as the widest caption needs, up to a limit, so
    // that no caption is cut; the row of them sets the least width.
    int widest = 0, row = 0;
    for (int n = 1; n <= m_buttonCount; ++n)
        widest = std::max(widest, int(measure(GetText(ReqSlot::Button1 + n - 1)).cx) + kButtonPadding);
    for (int n = 1; n <= m_buttonCount; ++n) {
        const RECT r = RectIn(this, kRequesterButtonIds[n - 1]);
        // The skin's width is the lower bound and kMaxButtonWidth the upper. A widest caption of
        // 90 needs 102, so a button of 80 grows to 102; a caption of 150 would need 162 and is
        // held at 140.
        const int width = std::min(std::max(widest, int(r.right - r.left)), kMaxButtonWidth);
        Resize(this, kRequesterButtonIds[n - 1], {width, int(r.bottom - r.top)});
        row += width + (n > 1 ? GetOffsets().button : 0);
    }
    // A row wider than the text limit does not widen the message.
    if (row <= kRequesterMaxTextWidth)
        target = std::max(target, row);

    const std::vector<std::string> wrapped = WrapRequesterLines(lines, target, m_reqStyle, measure);
    const SIZE block = MeasureRequesterLines(wrapped, measure);
    const RECT m = RectIn(this, IDC_REQ_MESSAGE);
    // One spare pixel is added each way, and the control never shrinks below its present size. The
    // height limit applies to the text only, so a control that is already taller keeps its height.
    Resize(this, IDC_REQ_MESSAGE,
           {std::max(block.cx + 1, int(m.right - m.left)),
            std::max(std::min(block.cy + 1, kRequesterMaxTextHeight), int(m.bottom - m.top))});
    SetDlgItemText(IDC_REQ_MESSAGE, JoinLines(wrapped).c_str());

    if (check && (GetStyle() & ReqStyle::Check)) {
        CClientDC checkDc(check);
        const MeasureLine measureCheck = MeasureIn(check, checkDc);
        const std::vector<std::string> checkLines = SplitRequesterLines(GetText(ReqSlot::Check));
        // The mark takes part of the control's width, so the label gets that much less and the
        // indent is added back when resizing.
        const int limit = kRequesterMaxTextWidth - kCheckIndent;
        const int width = FitRequesterWidth(MeasureRequesterLines(checkLines, measureCheck), limit);
        const SIZE checkBlock = MeasureRequesterLines(WrapRequesterLines(checkLines, width, m_reqStyle, measureCheck),
                                                      measureCheck);
        const RECT c = RectIn(this, IDC_REQ_CHECK);
        Resize(this, IDC_REQ_CHECK,
               {std::max(checkBlock.cx + kCheckIndent, int(c.right - c.left)),
                std::max(std::min(checkBlock.cy, kRequesterMaxTextHeight), int(c.bottom - c.top))});
    }
}

void CReq::OnShown()
{
    m_ready = !(m_reqStyle & FlexStyle::KeyboardGuard);
    if (!m_ready)
        SetTimer(kGuardTimer, kGuardPeriod, nullptr);
}

void CReq::OnTimer(UINT_PTR id)
{
    if (id != kGuardTimer) {
        Default();
        return;
    }
    EndGuard();
}

void CReq::EndGuard()
{
    // The order matters: the timer stops first so it cannot fire again, then Escape must be
    // released, then queued input is dropped while m_ready still refuses a close. That purge also
    // removes a posted scripted answer, so ResumeAnswers posts a new one at the end.
    KillTimer(kGuardTimer);
    // An Escape still held from before the box opened must not close it.
    while (GetAsyncKeyState(VK_ESCAPE) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MSG msg;
    while (::PeekMessage(&msg, m_hWnd, 0, 0, PM_REMOVE)) {}
    m_ready = true;
    ResumeAnswers();
}
