// Window helpers that first make sure the window (and, for the dialog-item
// forms, the dialog) exists: a missing window is a quiet no-op with a fixed
// result, so code running while a dialog is built or torn down never calls
// into a window that is gone.
#pragma once

#include "platform/mfc/Wnd.h"

// Implemented by windows whose showing must go through their own
// ShowWindow (the skinned combo box shows its drop-down parts with it).
class IZQCustomShowWindow {
public:
    virtual ~IZQCustomShowWindow() = default;
    virtual BOOL ShowWindow(int command) = 0;
};

// A window exists when its object is there and its handle is a live window.
bool SafeWindowExists(const CWnd* window);

BOOL SafeEnableWindow(CWnd* window, BOOL enable);
BOOL SafeEnableDlgItem(CWnd* dialog, int id, BOOL enable);
// The ids end with 0.
BOOL SafeEnableDlgItems(CWnd* dialog, BOOL enable, ...);
BOOL SafeIsWindowEnabled(CWnd* window);
BOOL SafeIsDlgItemEnabled(CWnd* dialog, int id);
BOOL SafeShowWindow(CWnd* window, int command);
BOOL SafeShowDlgItem(CWnd* dialog, int id, int command);
BOOL SafeShowDlgItems(CWnd* dialog, int command, ...);
BOOL SafeIsWindowVisible(CWnd* window);
BOOL SafeIsDlgItemVisible(CWnd* dialog, int id);
BOOL SafeSetFocus(CWnd* window, BOOL focus);
BOOL SafeSetFocusDlgItem(CWnd* dialog, int id, BOOL focus);
BOOL SafeGetDlgItemRect(CWnd* dialog, int id, RECT* rect);
BOOL SafeSetDlgItemPos(CWnd* dialog, int id, const CWnd* insertAfter, const RECT* rect, UINT flags);
BOOL SafeSetDlgItemText(CWnd* dialog, int id, const char* text);
int SafeGetWindowText(CWnd* window, CString* text);
BOOL SafeSetWindowText(CWnd* window, const char* text);
BOOL SafeScreenToParentClient(CWnd* window, RECT* rect);
BOOL SafeGetWindowRectInParent(CWnd* window, RECT* rect);
BOOL SafeGetWindowRect(CWnd* window, RECT* rect);
BOOL SafeAdjustWindowRect(CWnd* window, RECT* rect);
UINT SafeIsDlgButtonChecked(CWnd* dialog, int id);
UINT SafeGetButtonCheck(CWnd* button);
void SafeModifyChildStyles(CWnd* window, DWORD remove, DWORD add, UINT flags, DWORD exRemove, DWORD exAdd,
                           UINT exFlags);
// The first child id from 101 up without a child; 0xE000 when all up to
// 0xDFFF are taken; 0 for a null handle.
int FindFreeDlgItemId(HWND window);
BOOL ExcludeContainedSiblings(CDC* dc, HWND window);

// Called by the dialogs with check boxes (not built yet).
BOOL SafeCheckDlgButton(CWnd* dialog, int id, UINT check);
BOOL SafeSetButtonCheck(CWnd* button, UINT check);
