// A skinned dialog that the remote control and the arrow, Return and Escape
// keys can operate: it is a consumer of the remote-control manager from
// construction to destruction and moves the focus along the neighbours
// CRemoteControlNavigator computes.
#pragma once

#include "capture/RemoteControlNavigation.h"

#include "editing/MaintenanceServices.h"
#include "platform/user/UserTypes.h"

#include <utility>

template <class DialogBase>
class CRemoteControlDialog : public DialogBase, public CRemoteControlNavigator {
public:
    template <class... Arguments>
    explicit CRemoteControlDialog(Arguments&&... arguments) : DialogBase(std::forward<Arguments>(arguments)...)
    {
        GetMaintenanceServices().AddRemoteControlConsumer(this);
    }
    ~CRemoteControlDialog() override { GetMaintenanceServices().RemoveRemoteControlConsumer(this); }
    CRemoteControlDialog(const CRemoteControlDialog&) = delete;
    CRemoteControlDialog& operator=(const CRemoteControlDialog&) = delete;

    BOOL PreTranslateMessage(MSG* msg) override
    {
        return PreTranslateForRemote(msg) ? TRUE : DialogBase::PreTranslateMessage(msg);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT result = 0;
        if (HandleRemoteMessage(message, wParam, lParam, &result))
            return result;
        result = DialogBase::WindowProc(message, wParam, lParam);
        AfterRemoteMessage(message, wParam);
        return result;
    }

    HWND NavigatedWindow() const override { return this->GetSafeHwnd(); }
    void CancelFromRemote() override { this->OnCancel(); }
};
