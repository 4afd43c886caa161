// Classic three-dimensional frames and outlines in the system colours.
// Each selects its pens only while drawing and deletes them afterwards;
// nothing is drawn into a null device context.
#pragma once

#include "platform/mfc/Wnd.h"

// Left and top edges with the first pen (a when raised, else b), bottom
// and right edges with the other.
void DrawEdgePair(CDC* dc, int left, int top, int right, int bottom, COLORREF a, COLORREF b, BOOL raised);
// flags: 1 sunken, 2 double frame, 4 flat, 8 and 0x10 single frame.
void Draw3DBorder(CDC* dc, const RECT* rect, UINT flags);
// Around a control (window rectangle in the parent's client coordinates);
// flags 1 or 0x10 draw a separator along the control's top instead.
void Draw3DBorderAroundControl(CWnd* parent, CWnd* control, CDC* dc, UINT flags);
void DrawRaisedFrame(CDC* dc, const RECT* rect);
void DrawRectOutline(CDC* dc, int x1, int y1, int x2, int y2, int penWidth, COLORREF color);
