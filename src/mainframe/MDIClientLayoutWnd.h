// The frame's MDI client as the layout's "MDIClient" window: the area in
// which the project windows live is placed by the active layout.
#pragma once

#include "mainframe/FramePainting.h"
#include "mainframe/LayoutWnd.h"

class CMDIClientLayoutWnd : public CLayoutWndTmpl<CMDIClientWnd, CLayoutWnd> {
public:
    void AdjustWindowInfo(_tLayoutWindowInfo& info) override { info.flags |= LAYOUT_WND_FLAG_LINK_POS_SAME_TYPE; }
};
