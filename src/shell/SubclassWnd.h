// Seeing every message of a window that belongs to someone else without
// deriving from its class: a hook takes the window's procedure, handles what
// it wants in its WindowProc and passes the rest on. Several hooks on one
// window form a chain, the newest first; destroying the window unhooks them
// all. Hooks are made and used on the thread that owns the window.
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/user/UserTypes.h"

#include <unordered_map>

class CWnd;

class CSubclassWnd : public CObject {
public:
    CSubclassWnd() = default;
    ~CSubclassWnd() override; // a hook still installed is taken off first
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;

    // With a window: hooks it. With none: unhooks. True.
    BOOL SetHookedWindow(CWnd* window);
    CWnd* GetHookedWindow() const { return m_window; }
    // The default passes the message on: to the older hook, else to the
    // window's own procedure.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WindowProc with the thread's current message.
    LRESULT PassCurrentMessage();

private:
    friend class CSubclassWndMap;
    CWnd* m_window = nullptr;
    WNDPROC m_windowProc = nullptr; // the window's procedure before the first hook
    CSubclassWnd* m_next = nullptr; // the older hook of the same window
};

// Window handle to the newest hook of that window.
class CSubclassWndMap {
public:
    static CSubclassWndMap& Get();
    void InstallHook(HWND window, CSubclassWnd* hook);
    void RemoveHook(CSubclassWnd* hook);
    void RemoveHooksOf(HWND window);
    CSubclassWnd* FindHook(HWND window) const;

private:
    // The procedure every hooked window gets.
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::unordered_map<HWND, CSubclassWnd*> m_hooks;
};

// The caption of a frame window in its own coordinates: inside the frame
// border, as high as a (small) caption.
RECT GetCaptionRect(HWND window, bool smallCaption);
