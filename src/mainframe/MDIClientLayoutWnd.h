// The frame's MDI client as the layout's "MDIClient" window: the area in
// which the project windows live is placed by the active layout, under the
// windows docked into the frame.
#pragma once

#include "mainframe/FramePainting.h"
#include "mainframe/LayoutWnd.h"

class CMDIClientLayoutWnd : public CLayoutWndTmpl<CMDIClientWnd, CLayoutWnd> {
public:
    void AdjustWindowInfo(_tLayoutWindowInfo& info) override { info.flags |= LAYOUT_WND_FLAG_LINK_POS_SAME_TYPE; }
    // Its backdrop shows around the docked windows, never over them.
    bool MoveToRect(const RECT& clientRect) override
    {
        const bool moved = CLayoutWnd::MoveToRect(clientRect);
        ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return moved;
    }
};
