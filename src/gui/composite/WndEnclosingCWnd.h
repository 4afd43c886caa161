// A window that takes another existing window as its only child, keeps it
// filling its client area and shows and hides it with itself.
#pragma once

#include "platform/mfc/Wnd.h"

class CWndEnclosingCWnd : public CWnd {
public:
    CWndEnclosingCWnd() = default;
    // A hidden child of the parent, the hosted window's size when that has a window.
    bool Create(CWnd* hosted, CWnd* parent, UINT id);
    // Takes the window in as a hidden child; false for none or one without a window.
    bool SetHostedWindow(CWnd* hosted);
    CWnd* GetHostedWindow() const { return m_hosted; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool HostedHasWindow() const { return m_hosted && m_hosted->GetSafeHwnd(); }

    CWnd* m_hosted = nullptr;
};
