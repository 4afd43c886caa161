// A dialog with the fixed dark colour scheme of the older dialogs: while it
// exists, the program-wide dialog and control background colours (which
// other drawing code reads) are its own; nested ones restore in reverse
// order.
#pragma once

#include "platform/mfc/Dialog.h"

// The program-wide background colours of dialogs and of their edit and
// list controls (from the program settings).
COLORREF& ProgramDialogBackgroundColor();
COLORREF& ProgramControlBackgroundColor();

constexpr COLORREF kBeautyDialogBackground = RGB(148, 152, 161);
constexpr COLORREF kBeautyControlBackground = RGB(81, 83, 88);

class CMyBeautyDialog : public CDialog {
public:
    CMyBeautyDialog(UINT templateId, CWnd* parent);
    ~CMyBeautyDialog() override;

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);

    HBRUSH m_backgroundBrush = nullptr;
    HBRUSH m_controlBrush = nullptr;
    COLORREF m_savedDialogBackground;
    COLORREF m_savedControlBackground;

    DECLARE_MESSAGE_MAP()
};
