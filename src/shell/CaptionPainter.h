// Draws a frame window's title bar itself: the window paints its caption
// into a bitmap when asked (a message of its choice), one bitmap per
// active state and caption size, and the painter copies it into the
// non-client area instead of the system's caption.
#pragma once

#include "shell/SubclassWnd.h"

struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HDC__;
using HDC = HDC__*;
struct HRGN__;
using HRGN = HRGN__*;

// What the paint message's lParam points to: the window draws its caption
// into the memory DC (wParam: the active state).
struct CaptionPaintRecord {
    int width;
    int height;
    HDC dc;
};

class CCaptionPainter : public CSubclassWnd {
public:
    CCaptionPainter() = default;
    ~CCaptionPainter() override;

    // Hooks the frame; paintMessage is sent to it whenever a caption
    // picture is needed.
    void Install(CWnd* frame, UINT paintMessage);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsActive() const { return m_active != 0; }

protected:
    void OnNcPaint(HRGN region);
    BOOL OnNcActivate(BOOL active);
    void OnSetText(LPARAM text);
    void PaintCaption();
    void DropBitmaps();
    // The default handling while the window is marked invisible, so that
    // the system draws no caption of its own.
    LRESULT DefaultWithoutCaption(UINT message, WPARAM wParam, LPARAM lParam);

    HBITMAP m_bitmaps[2] = {}; // inactive, active
    int m_width = 0;           // 0: the cached size is invalid
    int m_height = 0;
    int m_active = 0;
    UINT m_paintMessage = 0;
};
