// Help lines over the video monitor's picture: a child window of the
// picture window's parent, over its client area, whose region is the grid
// lines alone, so the picture shows between them and the mouse reaches it.
#pragma once

#include "platform/mfc/Wnd.h"

#include <vector>

// The grid of a rectangle: with n = width / 100, n horizontal and n
// vertical lines, one pixel wide, splitting it into n + 1 parts each way.
std::vector<RECT> ReticuleGridLines(const RECT& area);

class CEasyFx_Reticule : public CWnd {
public:
    ~CEasyFx_Reticule() override;
    // Over the client area of the picture window; hidden until shown.
    bool Create(CWnd* pictureWindow);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawGrid(HDC dc);
};
