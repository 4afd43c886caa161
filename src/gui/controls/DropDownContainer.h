// The drop-down container's listener list and the opener mix-in of controls
// that open one (a button tells it of presses and of mouse moves over it).
// Also the process-wide switch of the buttons' picture animations.
#pragma once

#include "gui/core/ListenerAccu.h"

class CWnd;

class CZQ_DropDownContainerListener : public virtual CZQ_Listener {
public:
    virtual bool OnQueryContainer(const CZQ_Sender&, int) { return true; }
    virtual void OnOpenerEvent(const CZQ_Sender&, int) {}
    virtual void OnContainerDialog(const CZQ_Sender&, CWnd*) {}
    virtual void OnContainerDialogValue(const CZQ_Sender&, CWnd*, int) {}
};

class CZQ_DropDownContainerListenerAccu : public CZQ_ListenerAccu {
public:
    static constexpr DWORD EVENT_OPENER = 0x1;
    static constexpr DWORD EVENT_QUERY = 0x2;
    static constexpr DWORD EVENT_DIALOG = 0x4;
    static constexpr DWORD EVENT_DIALOG_VALUE = 0x8;

    void DispatchOpenerEvent(const CZQ_Sender& sender, int value);
    // False when any listener answered false; true also with no listener.
    bool DispatchQuery(const CZQ_Sender& sender, int value);
    void DispatchDialog(const CZQ_Sender& sender, CWnd* dialog);
    void DispatchDialogValue(const CZQ_Sender& sender, CWnd* dialog, int value);

private:
    DWORD m_busy = 0;
};

// Opener events: 1 the control was pressed, 2 the mouse moved over it.
class CZQ_DropDownContainerOpener : public CZQ_DropDownContainerListenerAccu {
public:
    static constexpr int OPENER_PRESSED = 1;
    static constexpr int OPENER_MOUSE_MOVE = 2;
    void NotifyPressed(int controlId);
    void NotifyMouseMove(int controlId);
};

// Switches the picture animations of all buttons; answers the previous
// setting. Off until the program switches it on.
bool EnableGuiAnimations(bool on);
bool AreGuiAnimationsEnabled();
