// The tooltips a skinned dialog switches on for its controls: while the
// mouse rests on a child window, the dialog is asked for its text with
// TTN_NEEDTEXT (the tool is the window), and the text is shown in a small
// popup below the cursor until the mouse leaves the control or the text
// has been up for a while. Leaving a control whose text was asked for
// tells the dialog with TTN_POP.
#pragma once

#include "platform/mfc/Wnd.h"

#include <string>

class CZQ_DialogToolTips : public CWnd {
public:
    static constexpr UINT kInitialDelay = 500; // ms resting on a tool before it is asked
    static constexpr UINT kAutoPop = 5000;     // ms a text stays up
    static constexpr UINT kPollPeriod = 50;

    ~CZQ_DialogToolTips() override;
    // Starts watching the mouse over the children of owner; false when the
    // popup cannot be made.
    bool Create(CWnd* owner);
    // The window the text belongs to (null while none is shown).
    HWND GetShownTool() const { return m_shown ? m_tool : nullptr; }
    const std::string& GetShownText() const { return m_text; }

protected:
    void OnTimer(UINT_PTR id);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    HWND ToolUnderCursor() const;
    void Show(const std::string& text);
    void Hide();

    HWND m_owner = nullptr;
    HWND m_tool = nullptr;
    DWORD m_restingSince = 0;
    bool m_asked = false;
    bool m_shown = false;
    std::string m_text;
};
