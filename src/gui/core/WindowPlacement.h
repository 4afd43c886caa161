// Placing windows relative to other windows: edge-to-edge alignment of
// popups, and anchored or percentage placement inside a reference window or
// its client area. Rectangles are in screen coordinates until the final
// move, which uses the parent's client coordinates for child windows.
#pragma once

#include "platform/mfc/Wnd.h"

constexpr DWORD ZQGUI_NONE = 0;
constexpr DWORD ZQGUI_LEFT = 0x1;
constexpr DWORD ZQGUI_RIGHT = 0x2;
constexpr DWORD ZQGUI_TOP = 0x4;
constexpr DWORD ZQGUI_BOTTOM = 0x8;
constexpr DWORD ZQGUI_PERCENT_WIDTH = 0x10;
constexpr DWORD ZQGUI_PERCENT_HEIGHT = 0x20;
constexpr DWORD ZQGUI_REDRAW = 0x40; // repaint after moving (no flag name)
constexpr DWORD ZQGUI_SIZEX = 0x80;
constexpr DWORD ZQGUI_SIZEY = 0x100;
constexpr DWORD ZQGUI_CENTERX = 0x200;
constexpr DWORD ZQGUI_CENTERY = 0x400;
constexpr DWORD ZQGUI_CENTER = 0x600;

// Anchors and offsets per edge of the placed window: left, top, right, bottom.
struct tagsZQAnchors {
    DWORD edge[4];
};
struct tagsZQOffsets {
    int edge[4];
};

// percentage x 0.01 (single precision) x extent, in extended precision,
// rounded half away from zero.
int PercentOf(int percentage, int extent);

void AlignWindowToWindow(CWnd* window, CWnd* reference, DWORD referenceEdges, DWORD windowEdges, bool stretch,
                         const POINT* gap = nullptr, UINT extraFlags = 0);
void PlaceWindowInWindow(CWnd* window, CWnd* reference, const tagsZQAnchors& anchors, DWORD flags,
                         const tagsZQOffsets& offsets, UINT extraFlags = 0, const POINT* centerOffset = nullptr);
void PlaceWindowInClient(CWnd* window, CWnd* reference, const tagsZQAnchors& anchors, DWORD flags,
                         const tagsZQOffsets& offsets, UINT extraFlags = 0, const POINT* centerOffset = nullptr);
void ComputePlacement(RECT* rect, const RECT& reference, const tagsZQAnchors& anchors, DWORD flags,
                      const tagsZQOffsets& offsets, const POINT* centerOffset = nullptr);
