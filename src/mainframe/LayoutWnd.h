// The layout part of a window that the window layouts place: its name and
// layout window id, its manager, the flags the manager sets, and the
// operations through which the manager, the layout record, the calculators
// and the dock talk to it. CLayoutWndTmpl joins it with a window class and
// routes that window's messages to the operations. Layout rectangles are
// client areas in screen coordinates. A window is maximised only through
// its layout, which remembers it.
#pragma once

#include "mainframe/LayoutTypes.h"

#include "platform/mfc/Wnd.h"
#include "platform/user/Messages.h"

#include <string>

class CLayout;
class CLayoutWndManager;

// Apply flags of a layout pass (CLayoutWndManager::ShowLayoutWindows).
constexpr DWORD LAYOUT_APPLY_FORCE = 0x1;
constexpr DWORD LAYOUT_APPLY_HIDE_FIRST = 0x2;
constexpr DWORD LAYOUT_APPLY_HIDDEN = 0x4;
constexpr DWORD LAYOUT_APPLY_MAINFRAME_TOO = 0x8;
constexpr DWORD LAYOUT_APPLY_UPDATE_WINDOWS = 0x10;
constexpr DWORD LAYOUT_APPLY_NO_CREATE = 0x40;
constexpr DWORD LAYOUT_APPLY_NO_SHOW = 0x80;
constexpr DWORD LAYOUT_APPLY_WINDOWS_CHANGED = 0x200;
constexpr DWORD LAYOUT_APPLY_LOCK_UPDATE = 0x400;
constexpr DWORD LAYOUT_APPLY_CALC_ALL = 0x800;

// The child control that marks the active frame.
constexpr int IDC_ACTIVE_FRAME = 8614;

class CLayoutWnd {
public:
    CLayoutWnd() = default;
    virtual ~CLayoutWnd();
    CLayoutWnd(const CLayoutWnd&) = delete;
    CLayoutWnd& operator=(const CLayoutWnd&) = delete;

    // Once the window exists it takes its name and id and joins the
    // manager (the application's when none is given); a window without one
    // keeps only the manager.
    void RegisterLayoutWindow(const char* name, _tLayoutWndID id, CLayoutWndManager* manager, bool mayShow = true);
    void UnregisterLayoutWindow();
    void ForgetManager() { m_manager = nullptr; }
    const std::string& GetLayoutName() const { return m_name; }
    _tLayoutWndID GetLayoutWndID() const { return m_id; }
    CLayoutWndManager* GetLayoutManager() const { return m_manager; }
    virtual HWND GetLayoutHwnd() const = 0;

    DWORD GetFeedback() const { return m_feedback; }
    void SetFeedback(DWORD feedback) { m_feedback = feedback; }
    bool MayShow() const { return m_mayShow; }
    void SetHiddenByLayout(bool hidden) { m_hiddenByLayout = hidden; }
    bool IsOwned() const { return m_owned; }
    void SetOwned(bool owned) { m_owned = owned; }

    virtual int CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char* title);
    virtual bool OnLayoutChanged(_tLayoutWndID windows, DWORD options);
    virtual bool MoveToRect(const RECT& clientRect);
    virtual DWORD GetDockedStyle() const { return 0; }
    virtual DWORD GetFloatingStyle() const { return 0; }
    // Whether the window can take the rectangle; every one by default.
    virtual bool AcceptsRect(const RECT*, DWORD) const { return true; }
    virtual bool IsHiddenByLayout() const { return m_hiddenByLayout; }
    virtual bool IsMaximized() const;
    virtual void ToLayoutRect(RECT&) {}
    virtual void FromLayoutRect(RECT&) {}
    virtual bool SetMaximized(bool maximize, bool force);
    virtual bool GetLayoutRect(RECT* rect, DWORD flags) const;
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);
    // True when it ended the message.
    virtual bool OnWindowPosChanging(WINDOWPOS* pos);
    virtual bool OnSysCommand(UINT command);
    virtual void OnMoved();
    virtual void OnSized();
    // A visible window left on no monitor comes back centred on the primary screen.
    virtual void OnDisplayChange();
    virtual bool IsFeedbackActive() const { return m_feedback && !IsMaximized(); }
    virtual void OnBeforeShow(DWORD applyFlags, bool maximized);
    virtual void OnBeforeHide(DWORD applyFlags, bool maximized);
    virtual void OnRectChanged(const RECT& rect, DWORD flags);
    virtual bool MayStayMaximized(bool notYetShown);
    virtual int GetMaximizedShowCommand() const { return SW_SHOWMAXIMIZED; }
    // Before the layout record stores the window's info.
    virtual void AdjustWindowInfo(_tLayoutWindowInfo&) {}
    // After the layout record read a rectangle; true makes it count as found.
    virtual bool AdjustLayoutRect(RECT&, DWORD) { return false; }
    virtual void OnWindowInfoFinal(CLayout*, _tLayoutWindowInfo&) {}
    virtual void OnShownMaximized() {}
    // The calculators' rectangle for the window.
    virtual void MoveToCalculatedRect(const RECT& rect);
    virtual bool AdjustRect(RECT&, int) { return false; }
    // A rectangle the window would rather have (mode 0: its own choice, 2:
    // it confirms a stored one); false when it has none.
    virtual bool GetOwnRect(RECT*, int) { return false; }
    virtual void ShowActiveFrame(bool show);
    // The window's big and small icon, set at registration; none: left alone.
    virtual HICON GetIcon() const;

    void ReportRect(const RECT* rect, DWORD flags);
    // The window rectangle around a client rectangle, and back.
    void InflateByFrame(RECT* rect) const;
    void DeflateByWindowFrame(RECT* rect) const;
    bool GetClientScreenRect(RECT* rect) const;

protected:
    // The message routing of CLayoutWndTmpl: before the window's own
    // handling (true ends the message with *result) and after it.
    bool RouteBefore(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void RouteAfter(UINT message, WPARAM wParam, LPARAM lParam);

private:
    std::string m_name;
    _tLayoutWndID m_id = 0;
    DWORD m_feedback = 0;
    CLayoutWndManager* m_manager = nullptr;
    bool m_mayShow = true;
    bool m_hiddenByLayout = false;
    bool m_owned = false;
    DWORD m_appliedStyle = 0;
};

// Windows that move between the main frame (docked) and the desktop (free).
class CLayoutWndChangeStyle : public CLayoutWnd {
public:
    bool OnLayoutChanged(_tLayoutWndID windows, DWORD options) override;
    DWORD GetDockedStyle() const override { return WS_CHILD; }
    DWORD GetFloatingStyle() const override { return WS_POPUP; }
};

// Free windows with their own caption and sizing frame.
class CLayoutWndHandleCloseAndChangeStyle : public CLayoutWndChangeStyle {
public:
    DWORD GetFloatingStyle() const override { return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME; }
};

template <class TWnd, class TLayout>
class CLayoutWndTmpl : public TWnd, public TLayout {
public:
    HWND GetLayoutHwnd() const override { return this->m_hWnd; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT result = 0;
        if (this->RouteBefore(message, wParam, lParam, &result))
            return result;
        result = TWnd::WindowProc(message, wParam, lParam);
        this->RouteAfter(message, wParam, lParam);
        return result;
    }
    // A window the manager made on demand is held by nothing else: its
    // object goes with its window. (Frames, which delete themselves, are
    // never made on demand.)
    void PostNcDestroy() override
    {
        const bool owned = this->IsOwned();
        TWnd::PostNcDestroy();
        if (owned)
            delete this;
    }
};
