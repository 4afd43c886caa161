// The opener mix-in of controls that open a drop-down panel (the skinned
// button derives from it): it tells its listeners of presses and of mouse
// moves over the control, and answers the panel's questions about the
// control's rectangle. The panel itself is the drop-down container of the
// composite controls.
#pragma once

#include "gui/core/ListenerAccu.h"
#include "platform/user/UserTypes.h"

class IZQ_DropDownContainerOpenerListener : public virtual CZQ_Listener {
public:
    virtual void OnOpenerPressed(const CZQ_Sender&, int) {}
    virtual void OnOpenerMouseMove(const CZQ_Sender&, int) {}
};

class CZQ_DropDownContainerOpenerListenerAccu : public CZQ_ListenerAccu {
public:
    static constexpr DWORD EVENT_PRESSED = 0x1;
    static constexpr DWORD EVENT_MOUSE_MOVE = 0x2;

    virtual void DispatchPressed(const CZQ_Sender& sender);
    virtual void DispatchMouseMove(const CZQ_Sender& sender);

private:
    DWORD m_busy = 0;
};

class CZQ_DropDownContainerOpener : public CZQ_DropDownContainerOpenerListenerAccu {
public:
    // The sender names the opener and the control id.
    void NotifyPressed(int controlId);
    void NotifyMouseMove(int controlId);
    // The control's window rectangle on the screen, when the opener is a
    // window; false otherwise.
    virtual bool GetOpenerRect(RECT* rect);
    // SendMessage to the control with lParam 0 (0 when it is no window).
    virtual LRESULT SendToOpener(UINT message, WPARAM wParam);
};
