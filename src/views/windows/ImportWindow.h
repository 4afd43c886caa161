// The panel of the recording and import screen: five large buttons with a
// caption under each, a headline, and a line that explains the button
// under the pointer. All its controls come from "CImportWindow.ini".
#pragma once

#include "gui/controls/UniButton.h"
#include "gui/dialogs/PakoBeautyDialog.h"

constexpr UINT ID_RECDEC = 33048;
constexpr UINT ID_IMPORT_MEDIA = 34745;
constexpr UINT ID_RECORD_AV = 33405;
constexpr UINT ID_DISCCOPYDEC = 33049;
constexpr UINT ID_VIDEO_RECORDER_LAYOUT = 34377;
constexpr UINT IDC_STC_DESCRIPTION = 8181;
constexpr UINT IDC_STC_HEADLINE = 5732;
// The empty description.
constexpr UINT IDS_NO_DESCRIPTION = 8182;
// The template of the main-screen panels: a child without controls.
constexpr UINT IDD_MAINSCREEN_PANEL = 5719;

// The explanation shown for a button (IDS_NO_DESCRIPTION for any other).
UINT ImportButtonDescription(UINT button);

class CImportWindow : public CZQPako_BeautyDialog, public CZQ_UniButtonListener {
    DECLARE_DYNAMIC(CImportWindow)
public:
    CImportWindow();
    BOOL OnInitDialog() override;
    // The pointer over one of the five buttons explains it.
    void OnMouseEnter(const CZQ_Sender& sender, POINT* point, UINT keys) override;
    void OnMouseMove(const CZQ_Sender& sender, POINT* point) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Describe(UINT button);
};

// The dialog template 5719 of the main-screen panels.
void RegisterMainScreenPanelTemplate();

#include "mainframe/LayoutWnd.h"

// The import window as the layout window "Import" of type 128.
class CImportWindowLayoutWnd : public CLayoutWndTmpl<CImportWindow, CLayoutWnd> {
public:
    // A child of the layout host: 1 when made.
    int CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char* title) override;
};

// Enters the import window into the layout manager's creation table.
void RegisterImportLayoutWindow();
