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
#include <utility>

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
    // The time window of view 0, set on the first track and copied to all.
    void SetWindow(int32_t start, int32_t end)
    {
        for (int32_t n = 0; built->Track(n); ++n) {
            Strip(n).tv_FirstPos = start;
            Strip(n).tv_LastPos = end;
        }
    }
    std::pair<int32_t, int32_t> Window(int32_t track = 0)
    {
        return {Strip(track).tv_FirstPos, Strip(track).tv_LastPos};
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    CWnd view;
};
