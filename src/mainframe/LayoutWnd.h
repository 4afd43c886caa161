// The layout part of a window that the window layouts place: its name and
// layout window id, its manager, and the operations through which the
// manager talks to it. CLayoutWndTmpl joins it with a window class and
// routes that window's messages to the operations. Until the layout
// manager exists, no window has one and every operation that needs it
// answers as for a window without a manager.
#pragma once

#include "platform/mfc/Wnd.h"

#include <cstdint>
#include <string>

class CLayoutWndManager;

using _tLayoutWndID = uint32_t;

// Layout window ids: each window of the main screen is one bit.
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_MAINFRAME = 0x1;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_VIDEO = 0x2;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_EXPLORER = 0x4;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_MDICLIENT = 0x1000;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_PROJECT_FREE = 0x2000;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_VIDEO2 = 0x4000;
constexpr _tLayoutWndID LAYOUT_WINDOW_VISIBLE_BIN = 0x8000;

// Apply flags of a layout pass: the set of shown windows changed.
constexpr DWORD LAYOUT_APPLY_WINDOWS_CHANGED = 0x200;

class CLayoutWnd {
public:
    CLayoutWnd() = default;
    virtual ~CLayoutWnd() = default;
    CLayoutWnd(const CLayoutWnd&) = delete;
    CLayoutWnd& operator=(const CLayoutWnd&) = delete;

    // Once the window exists it takes its name and id; a window without
    // one keeps only the manager.
    void RegisterLayoutWindow(const char* name, _tLayoutWndID id, CLayoutWndManager* manager);
    const std::string& GetLayoutName() const { return m_name; }
    _tLayoutWndID GetLayoutWndID() const { return m_id; }
    CLayoutWndManager* GetLayoutManager() const { return m_manager; }

    virtual bool IsMaximized() const;
    // A visible window left on no monitor comes back centred on the primary screen.
    virtual void OnDisplayChange();
    virtual void OnBeforeShow(DWORD applyFlags, bool maximized);
    virtual void OnBeforeHide(DWORD applyFlags, bool maximized);
    // The calculators' rectangle for the window.
    virtual void MoveToCalculatedRect(const RECT& rect);

protected:
    virtual HWND GetLayoutHwnd() const = 0;

private:
    std::string m_name;
    _tLayoutWndID m_id = 0;
    CLayoutWndManager* m_manager = nullptr;
};

template <class TWnd, class TLayout>
class CLayoutWndTmpl : public TWnd, public TLayout {
protected:
    HWND GetLayoutHwnd() const override { return this->m_hWnd; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = TWnd::WindowProc(message, wParam, lParam);
        if (message == WM_DISPLAYCHANGE)
            this->OnDisplayChange();
        return result;
    }
};
