// Keyboard navigation among the controls of a dialog: tab order (z-order,
// WS_TABSTOP), groups (WS_GROUP), and IsDialogMessage's handling of Tab,
// arrows, Enter and Escape.
#pragma once

#include "platform/user/UserTypes.h"

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;
constexpr WORD BN_CLICKED = 0;

// The next (or previous) visible, enabled WS_TABSTOP control after `control`
// in tab order, going round; children of WS_EX_CONTROLPARENT controls take
// part. Null control: the first (last) one.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The same within the control's group (from a WS_GROUP control up to the
// next one), without regard to WS_TABSTOP.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Gives a dialog's control the focus as the dialog does: an edit's whole
// text is selected, so typing replaces it.
void FocusDialogControl(HWND control);

// For a message meant for the dialog or one of its controls: Tab moves the
// focus along the tab order, arrows within the group, Enter sends
// WM_COMMAND with the default button (DM_GETDEFID, else IDOK), Escape with
// IDCANCEL - each unless the focused control's WM_GETDLGCODE asks for the
// key. A character (with Alt, or any when the focused control takes no
// characters) that is a control's "&" mnemonic clicks that button, or moves
// to the control after that static. Other messages are translated and
// dispatched. FALSE when the message
// is not the dialog's (nothing is done with it then).
BOOL IsDialogMessage(HWND dialog, MSG* msg);

// The letter after a single "&" in a control or menu text, in lower case; 0
// when there is none ("&&" is a plain ampersand).
char MnemonicOf(const char* text);
