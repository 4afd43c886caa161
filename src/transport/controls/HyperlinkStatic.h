// A static control that looks and acts like a hyperlink: underlined text in
// a link colour that changes while the mouse is over it, a hand cursor, and
// on a click it opens a web or mail address, sends a command to the main
// frame or asks for a help topic.
#pragma once

#include "platform/mfc/GdiObject.h"
#include "platform/mfc/StandardControls.h"

#include <string>

constexpr UINT IDC_LINK_HAND = 1030;

// Actions of a click.
constexpr int URL_ACTION_OPEN = 0;
constexpr int URL_ACTION_COMMAND = 1;
constexpr int URL_ACTION_HELP = 2;

// Flags.
constexpr DWORD URL_KEEP_WINDOW_TEXT = 0x1; // setting the address leaves the window text alone

// Only http and https addresses with a host and mailto addresses are opened:
// a label never starts a local file or program.
bool IsOpenableLinkAddress(const char* address);

class CStaticUrl : public CStatic {
public:
    using FailureCallback = int (*)();
    // Opens an address that passed IsOpenableLinkAddress; true when it started.
    using AddressOpener = bool (*)(const char* address);

    CStaticUrl();
    ~CStaticUrl() override;

    void SetUrl(const char* address);
    void SetText(const char* text);
    void SetFont(LOGFONT font);
    void SetColors(COLORREF normal, COLORREF hover);
    void SetBackgroundColor(COLORREF colour) { m_background = colour; }
    void SetAction(int action, UINT id);
    void SetFlags(DWORD flags) { m_flags = flags; }
    void SetFailureCallback(FailureCallback callback) { m_failure = callback; }
    bool IsHovering() const { return m_hover; }
    // The colour the text is drawn in now.
    COLORREF GetTextColour() const { return m_hover ? m_hoverColour : m_normalColour; }

    // The program's opener (the desktop's, through an argument vector); a test may replace it.
    static void SetAddressOpener(AddressOpener opener);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();
    void LeaveHover();
    void Click();

    std::string m_address;
    std::string m_text;
    CFont m_font;
    bool m_hover = false;
    DWORD m_flags = 0;
    FailureCallback m_failure = nullptr;
    int m_action = URL_ACTION_OPEN;
    UINT m_actionId = 0;
    COLORREF m_normalColour = RGB(0, 0, 255);
    COLORREF m_hoverColour = RGB(255, 0, 255);
    COLORREF m_background = 0;
};
