// Windows that the remote control and the arrow, Return and Escape keys can
// operate. CRemoteControlDialog<T> puts the navigation on a window class T
// (the skinned dialog, the recorder's graphics window, the scheduled-
// recordings list): it is a consumer of the remote-control manager from
// construction to destruction. CRemoteControlSubDialog<T> is a panel inside
// such a window: its keys go to its owner, whose table holds its controls.
#pragma once

#include "shell/RemoteControlNavigation.h"

#include "editing/MaintenanceServices.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/UserTypes.h"
#include "platform/user/Window.h"

#include <utility>

template <class T>
class CRemoteControlDialog : public T, public CRemoteControlNavigator {
public:
    template <class... Arguments>
    explicit CRemoteControlDialog(Arguments&&... arguments) : T(std::forward<Arguments>(arguments)...)
    {
        InitRemoteControl();
    }
    ~CRemoteControlDialog() override
    {
        FreeNavItems();
        GetMaintenanceServices().RemoveRemoteControlConsumer(this);
    }
    CRemoteControlDialog(const CRemoteControlDialog&) = delete;
    CRemoteControlDialog& operator=(const CRemoteControlDialog&) = delete;

    BOOL PreTranslateMessage(MSG* msg) override
    {
        return PreTranslateForRemote(msg) ? TRUE : T::PreTranslateMessage(msg);
    }

protected:
    // The window registers before it exists; without a manager it never
    // gets commands.
    void InitRemoteControl() { GetMaintenanceServices().AddRemoteControlConsumer(this); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT result = 0;
        if (HandleRemoteMessage(message, wParam, lParam, &result))
            return result;
        result = T::WindowProc(message, wParam, lParam);
        AfterRemoteMessage(message, wParam);
        return result;
    }

    HWND NavigatedWindow() const override { return this->GetSafeHwnd(); }
    void CancelFromRemote() override { this->OnCancel(); }
};

// Whether a key of a panel is one the remote-control manager maps to a
// command; such keys go to the panel's owner.
bool IsRemoteControlKey(UINT message, WPARAM key);

template <class T>
class CRemoteControlSubDialog : public T {
public:
    template <class... Arguments>
    explicit CRemoteControlSubDialog(Arguments&&... arguments) : T(std::forward<Arguments>(arguments)...)
    {
    }

    // The control of the panel the owner focuses first (0: none).
    virtual int GetDefaultRemoteFocusId() { return 0; }

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN) {
            if (msg->wParam == VK_RETURN)
                m_nLastRemoteFocusId = GetDlgCtrlID(GetFocus());
            if (IsRemoteControlKey(WM_KEYDOWN, msg->wParam)) {
                if (m_pRemoteOwner && m_pRemoteOwner->GetSafeHwnd())
                    PostMessage(m_pRemoteOwner->GetSafeHwnd(), WM_KEYDOWN, msg->wParam, 0);
                return TRUE;
            }
        } else if (msg->message == WM_LBUTTONDOWN) {
            m_nLastRemoteFocusId = GetDlgCtrlID(GetFocus());
        } else if (msg->message == WM_REMOTE_FOCUS_MOVED) {
            m_nLastRemoteFocusId = int(msg->wParam);
        }
        return T::PreTranslateMessage(msg);
    }

    // The window whose navigation holds the panel; the panel sets it to its
    // parent when it opens.
    CWnd* m_pRemoteOwner = nullptr;
    int m_nLastRemoteFocusId = 0;
};
