// Command states of controls outside menus and tool bars (dialogs, transport
// and mixer panels), and a static control that stretches its bitmap.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/StandardControls.h"

// The command UI of one control: its command id is the control's id and it
// has no menu. Enabling a control that already has the asked state only
// notes the answer, so that the control is not repainted. A skinned button
// takes the check state itself (2 counts as checked) and repaints at once.
class CTev4CmdUI : public CCmdUI {
public:
    explicit CTev4CmdUI(CWnd* control);
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
};

// Asks the control's parent (and with walkAllParents every further parent)
// for the control's state; a handler there ends the walk with true. With
// useMainWindow the main window answers last, greying the control without a
// handler when disableWithoutHandler is set; else the result is false.
bool UpdateWindowCommandStates(CWnd* control, bool walkAllParents, bool useMainWindow, bool disableWithoutHandler);

// A static control whose bitmap fills its whole client area, halftoned.
class CStretchBmpStatic : public CStatic {
public:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
