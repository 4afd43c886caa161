// A movie of a few tracks in a real (offscreen) view window, laid out as one
// view with its strips drawn into their cached pictures and onto the window.
#pragma once

#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "PlainWindowClass.h"

#include "views/DrawingDriver.h"
#include "views/ViewsInstall.h"

#include "shell/ProjectViewLayout.h"

#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

#include <memory>

struct ProjectViewFixture : ModelFixture {
    static constexpr int kViewWidth = 300, kViewHeight = 200, kHeaderWidth = 20;

    void OpenView(int32_t tracks)
    {
        InstallViewServices();
        built = std::make_unique<ArrangementBuilder>(tracks);
        p = built->vip;
        ASSERT_TRUE(view.CreateEx(0, tev::test::PlainWindowClass(), "view", WS_POPUP | WS_VISIBLE, 0, 0, kViewWidth,
                                  kViewHeight, nullptr, nullptr));
        p->pi_View = &view;
    }
    // Lays the strips out and draws every track.
    void DrawStrips()
    {
        LayOutSingleView(p, kViewWidth, kHeaderWidth);
        RedrawDirtyTracks(p);
    }
    void TearDown() override
    {
        if (p)
            p->pi_View = nullptr;
        view.DestroyWindow();
        built.reset();
        RemoveViewServices();
        ModelFixture::TearDown();
    }
    COLORREF Pixel(int x, int y)
    {
        CDC* dc = view.GetDC();
        const COLORREF colour = dc->GetPixel(x, y);
        view.ReleaseDC(dc);
        return colour;
    }
    TrackViewRect& Strip(int32_t n) { return built->Track(n)->si_Views[0]; }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    CWnd view;
};
