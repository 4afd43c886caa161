// The frame's MDI client as the layout's "MDIClient" window: the area in
// which the project windows live is placed by the active layout.
#pragma once

#include "mainframe/FramePainting.h"
#include "mainframe/LayoutWnd.h"

class CMDIClientLayoutWnd : public CLayoutWndTmpl<CMDIClientWnd, CLayoutWnd> {
public:
    void AdjustWindowInfo(_tLayoutWindowInfo& info) override { info.flags |= LAYOUT_WND_FLAG_LINK_POS_SAME_TYPE; }

protected:
    // Beside a top bar that opens the menus the frame has no menu bar: a
    // project window's menu neither goes onto the frame nor takes the list
    // of project windows away from the frame's own window menu.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
