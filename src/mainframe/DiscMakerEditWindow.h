// The window the disc-maker module's edit tab lives in: a skinned dialog
// placed by the layout manager as the layout window "DiscMaker" of the burn
// screen, made when the burn layout first shows it. The user cannot close
// it, keys reach the tab's controls untranslated, and its moves are told
// to the disc authoring; the tab (its first child) fills it.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "mainframe/LayoutWnd.h"

constexpr UINT IDD_DISC_MAKER_EDIT = 982;

class CDiscMakerEdit : public CZQPako_BeautyDialog {
public:
    CDiscMakerEdit();
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CDiscMakerEditLayoutWnd : public CLayoutWndTmpl<CDiscMakerEdit, CLayoutWnd> {
public:
    int CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char* title) override;
};

// Enters the window into the layout manager's creation table.
void RegisterDiscMakerLayoutWindow();
