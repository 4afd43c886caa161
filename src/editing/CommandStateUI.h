// Command states of controls outside menus and tool bars (dialogs, transport
// and mixer panels), and a static control that stretches its bitmap.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/StandardControls.h"

class COwnerDrawnButton;

// The command UI of one control: its command id is the control's id and it
// has no menu. Enabling a control that already has the asked state only
// notes the answer, so that the control is not repainted; a skinned fader
// is switched through its own enabling. The owner-drawn buttons take the
// check state themselves: on the multi-state button 1 checks it (a toggle),
// 2 shows its alternate face and 0 clears both; on the flat button 1 and 2
// press it; on the library's skinned button 2 counts as checked.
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

// Puts an owner-drawn flat button with the 16 x 16 icon of the resource in
// the place, z-order and tab order of the dialog item, and destroys the
// item; the button owns the icon. The result is that of the destruction,
// FALSE when the dialog has no such item.
BOOL ReplaceItemWithTransportButton(CWnd* dialog, COwnerDrawnButton* button, UINT itemId, UINT iconId);

// A static control whose bitmap fills its whole client area, halftoned.
class CStretchBmpStatic : public CStatic {
public:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
