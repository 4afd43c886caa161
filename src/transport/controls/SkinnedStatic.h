// The owner-drawn label of the control set: lines of text over a skin
// picture, a plain colour, black, light grey or the parent's own pixels,
// drawn off screen and copied in one blit. It reports presses to its notify
// window and hands drags to a callback.
#pragma once

#include "pictures/DIB.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/StandardControls.h"
#include "transport/controls/OwnerDrawnButtons.h"

#include <string>
#include <vector>

// Flags of ZJ_Static::Setup.
constexpr DWORD ZJS_WINDOW_TEXT = 0x1; // without a text, take the window text
constexpr DWORD ZJS_SHADOW = 0x2;
constexpr DWORD ZJS_TRANSPARENT = 0x4; // the parent's pixels, copied once
constexpr DWORD ZJS_BLACK = 0x8;
constexpr DWORD ZJS_COLOURED = 0x10; // RGB(128, 128, 128)
constexpr DWORD ZJS_ALIGN_BY_STYLE = 0x20;
constexpr DWORD ZJS_NORMAL_WEIGHT = 0x40;
constexpr DWORD ZJS_FRAME = 0x80;
constexpr DWORD ZJS_DRAG_CURSOR = 0x200;

// The line alignment word.
constexpr WORD ZJS_LINES_CENTRE = 0x800;
constexpr WORD ZJS_LINES_RIGHT = 0x1000;
constexpr WORD ZJS_LINES_TOP = 0x2000;
constexpr WORD ZJS_LINES_MIDDLE = 0x4000;

// Sent to the notify window on every left press: wParam the id, lParam 0.
constexpr UINT ZJS_MSG_PRESSED = 1254;

constexpr UINT IDC_DRAG_CURSOR = 534;

class ZJ_Static : public CStatic {
public:
    using DragCallback = void (*)(int x, int y, ZJ_Static* control);
    struct Line {
        std::string text;
        POINT origin;
    };

    ZJ_Static();
    ~ZJ_Static() override;

    void Setup(int id, const char* text, int fontHeight, COLORREF textColour, DWORD flags, const CDIB* picture,
               int left, int top, int right, int bottom, CWnd* notify);
    void SetText(const char* text);
    const std::string& GetText() const { return m_text; }
    COLORREF SetTextColor(COLORREF colour);
    void SetFont(const LOGFONT& font);
    void SetDragCallback(DragCallback callback) { m_dragCallback = callback; }

    // The lines of the text and where they are drawn in `client` with the dc's font.
    std::vector<Line> LayoutLines(HDC dc, const RECT& client) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CControlInfoText m_statusText;
    COLORREF m_frameColour = 0;
    WORD m_lineAlignment = 0;
    bool m_frameOn = false;

private:
    void Paint();
    void DrawStatic(HDC dc, const RECT& client);
    void CopyParentBackground(const RECT& client);
    // Whether the window under a client point is this control or its parent.
    bool IsUnderCursor(LPARAM point) const;
    void CreateTextFont(int height, bool normalWeight);

    DragCallback m_dragCallback = nullptr;
    DWORD m_flags = 0;
    std::string m_text;
    COLORREF m_textColour = 0;
    COLORREF m_backgroundColour = 0;
    CDIB m_background;
    bool m_bitmapBackground = false;
    CBitmap m_backgroundCopy;
    bool m_backgroundCopied = false;
    CFont m_font;
    int m_id = -1;
    int m_fontHeight = 0;
    HWND m_notify = nullptr;
    POINT m_textOffset{1, 0};
    bool m_dragging = false;
};
