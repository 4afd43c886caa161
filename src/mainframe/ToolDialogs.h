// The main window's skinned tool bars that host a dialog of the main
// screen: the dialog's layout ini lives in the main screen's folder, its
// commands and tool tips go to the main window, and the top one is the
// main window's caption.
#pragma once

#include "mainframe/MainScreenNameTable.h"
#include "mainframe/WorkDisplay.h"

#include "gui/dialogs/BeautyDialogDesigner.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <memory>
#include <string>

// The bar styles' alignment bits that choose the hosted dialog.
constexpr DWORD kToolBarAlignMask = 0xAA00;
constexpr DWORD kToolBarTop = 0x2800;    // top aligned, bottom border
constexpr DWORD kToolBarBottom = 0x8200; // bottom aligned, top border

// The main window's title as a tool bar shows it: every "ORVEX " removed.
std::string ToolBarCaptionText(std::string title);

class CToolDialogBase : public CMainScreenNameTableTmpl<CZQPako_BeautyDialog> {
public:
    // file: the layout ini in the main screen's folder.
    BOOL Create(const char* skinFile, CWnd* parent, UINT templateId);
    // Loads the layout, takes the parent's client width, lays the controls
    // out for it and enters the skinned buttons into the application's map.
    bool LoadSkin();
    // 0: the dialog already has that layout (names compared without case).
    int ChangeSkinFile(const char* skinFile);
    const std::string& GetSkinFile() const { return m_skinFile; }
    // The main window's title (its own when title is none) on the caption
    // control, or as the dialog's own text when its option bit 0x1 asks for that.
    void ShowCaption(const char* title = nullptr);
    // The skinned buttons take their commands' states from the main window:
    // enabled or greyed, checked (the tab of the active screen mode) or not.
    void UpdateButtonStates();

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::string m_skinFile;
    bool m_skinLoaded = false;
};

// The top bar: pressing its caption band moves the main window, a double
// click maximizes or restores it.
class CToolDialogTop : public CToolDialogBase {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool InCaptionBand(LPARAM point) const;

    bool m_dragging = false;
    POINT m_dragStart{};
};

class CToolDialogBottom : public CToolDialogBase {};

// The bar that hosts a tool dialog; the dialog's work-display control is
// the bar's status line.
class CZQGUIToolBar : public CWnd, public CZQ_BeautyDialogDesignerListener, public COldWorkDisplay {
public:
    CZQGUIToolBar() = default;
    ~CZQGUIToolBar() override;

    // style's alignment bits choose a top or bottom dialog; the bar takes
    // the control id 1692.
    bool Create(CWnd* parent, const char* skinFile, DWORD style, UINT templateId);
    int ChangeSkinFile(const char* skinFile);
    CToolDialogBase* GetDialog() const { return m_dialog.get(); }
    // The height the dialog's layout asks for; 0: not known.
    int GetFixedHeight() const { return m_fixedHeight; }
    const std::string& GetWorkText() const { return m_text; }

    void OnLayoutLoaded(CZQ_Sender* sender, CZQIniFileReader* reader) override;

    void ShowStatusText(const char* text, bool frame) override;
    RECT GetProgressRect() override { return m_displayRect; }
    void ClearProgress() override { RedrawWorkDisplay(); }
    HDC GetProgressDC() override;
    void ReleaseProgressDC(HDC dc, bool coloured) override;
    void RedrawWorkDisplay(bool frame = false);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PlaceDialog();

    std::unique_ptr<CToolDialogBase> m_dialog;
    std::string m_text;
    int m_fixedHeight = 0;
    RECT m_displayRect{};
};
