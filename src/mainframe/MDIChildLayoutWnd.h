// A project's arranger frame as a layout window ("Arranger"): it is made
// hidden, and the active layout shows it and gives it its place in the MDI
// client. Frames of every open project share the one layout id.
#pragma once

#include "mainframe/LayoutWnd.h"
#include "shell/DocTemplate.h"

class CArrangerLayoutWindowBase : public CLayoutWnd {
public:
    // With bit 0 of `flags`, only rectangles tall enough for the arranger's
    // frame or a storyboard slide.
    bool AcceptsRect(const RECT* rect, DWORD flags) const override;
};

class CTevMDIChildLayoutWnd : public CLayoutWndTmpl<CTevMDIChildWnd, CArrangerLayoutWindowBase> {
    DECLARE_DYNCREATE(CTevMDIChildLayoutWnd)
public:
    static int GetMinimumHeight();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

// Project frames are made as arranger layout windows, and each new one
// joins the layout.
void InstallArrangerFrames();
