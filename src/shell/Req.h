// The self-sizing requester: the program's box with a message, an optional
// check box and one to four buttons, which grows to fit its texts. Its style
// word says which button Enter and Escape stand for, how lines may break
// and whether a keyboard guard holds Escape off while the box opens; it
// ends with a result code (button number, or 6 for a plain close, plus 8
// when the check box was ticked).
#pragma once

#include "shell/ReqZQGUI.h"

// The style word of the requester and of the requests shown on it.
namespace FlexStyle {
constexpr DWORD CheckedAtStart = 0x1;
// 0x2 to 0x80: no line break after '/', '\', ' ', ',', '.', '-', ';'.
constexpr DWORD KeepBlanks = 0x100; // wrapped lines are not trimmed
constexpr DWORD KeyboardGuard = 0x200000;
constexpr DWORD ThroughMainWindow = 0x400000;
// Escape and the close commands answer as button n (1..4).
constexpr DWORD EscapeButton(int n) { return 0x200u << (n - 1); }
// Enter answers as button n, which has the focus at start.
constexpr DWORD EnterButton(int n) { return 0x2000u << (n - 1); }
// A ticked check box with button n is not remembered.
constexpr DWORD NotRemembered(int n) { return 0x20000u << (n - 1); }
// The first n (1..4) whose bit of the family is set, else 0.
int ButtonOfStyle(DWORD style, DWORD (*bit)(int));
} // namespace FlexStyle

// The requester's result code.
namespace ReqCode {
constexpr int Closed = 6;  // closed without an Escape button
constexpr int Ticked = 8;  // added when the check box was ticked
constexpr int Failed = -1; // no box could be shown
} // namespace ReqCode

class CReq : public CReqZQGUI {
public:
    // buttons: texts of buttons 1 to 4, the first null or empty one ends the
    // row; helpIds: per button, 0 = it answers, else it opens that help topic
    // (null: all 0); checkText null: no check box; iconBits: MessageBox-style.
    CReq(DWORD style, const char* text, const char* checkText, const char* const buttons[4], const DWORD helpIds[4],
         UINT iconBits, CWnd* owner);

    // Shows the box; the result code.
    int Run();
    int GetButtonCount() const { return m_buttonCount; }
    bool IsReady() const { return m_ready; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    DWORD AcceptEnd(DWORD how) override;
    void FitToTexts() override;
    void OnShown() override;
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    void EndGuard();

    DWORD m_reqStyle;
    int m_buttonCount = 1;
    DWORD m_helpIds[4]{};
    bool m_ready = true;
};
