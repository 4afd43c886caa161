// Layouts over an installed program: the skin defaults (surface.ini) and
// the program ini in a temporary folder, the application's layout manager,
// and layout windows made through the window layer.
#pragma once

#include "ConfigTestFixture.h"

#include "mainframe/LayoutWndManager.h"

#include "platform/user/Compositor.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <memory>
#include <vector>
#include "TestSupport.h"

// A plain window placed by the layouts.
template <class TLayout = CLayoutWnd>
class CTestLayoutWnd : public CLayoutWndTmpl<CWnd, TLayout> {
public:
    // The edges of the rectangle become a position and a size: {400, 100, 600, 300} makes a 200 x
    // 200 window. Registration comes after creation, so a window that failed to be created is
    // never registered.
    bool Make(const char* name, _tLayoutWndID id, DWORD style, const RECT& rect, HWND parent = nullptr)
    {
        if (!this->CreateEx(0, CWnd::AfxRegisterWndClass(0), name, style, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, parent, nullptr))
            return false;
        this->RegisterLayoutWindow(name, id, nullptr);
        return true;
    }
    RECT ClientOnScreen() const
    {
        RECT r{};
        this->GetClientScreenRect(&r);
        return r;
    }
};

// Tests write the ini files first, then call Load, which reads them, and then Add the windows that
// the layouts place.
class LayoutTest : public InstalledProgramTest {
protected:
    // The windows go while their manager still exists. Destroying the manager can write the
    // program ini, so it comes before the base class's teardown, and the global pointer is cleared
    // so that it doesn't dangle.
    void TearDown() override
    {
        windows.clear();
        manager.reset();
        SetLayoutManager(nullptr);
        SetVirtualScreenSize(1280, 800);
        InstalledProgramTest::TearDown();
    }
    std::string SurfaceIni() const { return m_dir / "prog/bitmaps/default/surface.ini"; }
    std::string ProgramIni() const { return m_dir / "prog/tev4.ini"; }
    void WriteDefaults(const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(SurfaceIni()).parent_path());
        tev::test::WriteFileText(SurfaceIni(), text);
    }
    void WriteShippedDefaults()
    {
        // Tests that use this depend on the real skin file: changing its rules changes the
        // rectangles they expect.
        WriteDefaults(tev::test::ReadFileText(tev::test::SourceDir() + "/resources/skin/default/surface.ini"));
    }
    // The manager is made the application's before it loads. The reference lasts until the manager
    // is reset or Load runs again.
    CLayoutWndManager& Load(_tLayoutNumber initial)
    {
        manager = std::make_unique<CLayoutWndManager>(std::vector<_creationEntry>{});
        SetLayoutManager(manager.get());
        manager->LoadLayouts(initial);
        return *manager;
    }
    // The fixture owns the window; the returned pointer is valid until the list is cleared. A
    // failed creation is reported, but the test goes on.
    template <class TLayout = CLayoutWnd>
    CTestLayoutWnd<TLayout>* Add(const char* name, _tLayoutWndID id, DWORD style, const RECT& rect,
                                 HWND parent = nullptr)
    {
        auto w = std::make_unique<CTestLayoutWnd<TLayout>>();
        EXPECT_TRUE(w->Make(name, id, style, rect, parent));
        auto* raw = w.get();
        windows.push_back(std::move(w));
        return raw;
    }

    std::unique_ptr<CLayoutWndManager> manager;
    std::vector<std::unique_ptr<CWnd>> windows;
};

inline bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
