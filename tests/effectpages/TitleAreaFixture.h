// The titles' program-like setting with the effect area on a visible window
// and the fixture's arrangement as the current project.
#pragma once

#include "EffectTabPages.h"
#include "PlainWindowClass.h"
#include "TitleFilesFixture.h"

#include "core/MainFrameServices.h"
#include "effectpages/EffectAreaHost.h"
#include "gui/controls/SkinnedControlClasses.h"

#include <memory>

class TitleAreaFixture : public TitleFilesFixture {
protected:
    void TearDown() override
    {
        pages.reset();
        area.reset();
        if (parent)
            DestroyWindow(parent);
        GetMainFrameServices().GetCurrentProject = nullptr;
        Current() = nullptr;
        TitleFilesFixture::TearDown();
    }
    // After the arrangement holds what the pages are to find.
    void OpenEffectArea(int width, int height)
    {
        RegisterSkinnedControlClasses();
        Current() = builder->vip;
        GetMainFrameServices().GetCurrentProject = [] { return Current(); };
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                nullptr, nullptr, nullptr, nullptr);
        area = std::make_unique<CExplorerLayoutWindow>();
        ASSERT_TRUE(area->Create(CWnd::FromHandle(parent), RECT{0, 0, width, height}));
        pages = std::make_unique<EffectTabPages>(*area);
    }
    static ProjektInfo*& Current()
    {
        static ProjektInfo* current = nullptr;
        return current;
    }

    HWND parent = nullptr;
    std::unique_ptr<CExplorerLayoutWindow> area;
    std::unique_ptr<EffectTabPages> pages;
};
