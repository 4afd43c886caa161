// The document template of project windows, their MDI child frame with the
// shell's handlers, and the view that stands in for the arranger's until
// the views exist.
#pragma once

#include "platform/mfc/Frame.h"
#include "platform/mfc/View.h"
#include "shell/ChildCaptionButtons.h"

// Resources of project frames: the template's, and the icon and strings of
// frames of kind 2.
constexpr UINT IDR_PROJECT_FRAME = 103;
constexpr UINT IDR_PROJECT_FRAME_KIND2 = 232;

class CTevMultiDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CTevMultiDocTemplate)
public:
    using CMultiDocTemplate::CMultiDocTemplate;

    // The frame of a new project: minimised when the pending new project is
    // not to be shown, with the second resource for frames of kind 2; it
    // joins the window layout as the arranger window.
    CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other) override;
    void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE) override;
    // A document that already shows its project's name keeps it.
    void SetDefaultTitle(CDocument* document) override;
};

// A project's frame. It draws its own caption buttons when the main frame
// gives it their pictures: a button lights up under the pointer, a press
// holds the mouse, and the release closes, maximises, minimises or
// restores the frame.
class CTevMDIChildWnd : public CMDIChildWnd {
    DECLARE_DYNCREATE(CTevMDIChildWnd)
public:
    // Playback stops; on activation the project becomes the mixer's and
    // playback's, its title and tools are refreshed and the listeners hear
    // of it; in every case the scene count follows.
    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated) override;

    bool CaptionButtonsShown() const { return m_look != nullptr; }
    // The user cannot make a project frame smaller.
    static constexpr int kMinimumWidth = 360;
    static constexpr int kMinimumHeight = 270;
    // Whether the button is drawn highlighted (the pointer is on it).
    bool IsCaptionButtonLit(CaptionButton button) const;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnNcPaint();
    // WM_NCACTIVATE and WM_SETTEXT: their default paints the frame.
    LRESULT OnFramePaintedByDefault(WPARAM, LPARAM);
    // Screen coordinates.
    void OnNcMouseMove(UINT hit, CPoint point);
    void OnNcLButtonDown(UINT hit, CPoint point);
    LRESULT OnNcMouseLeave(WPARAM, LPARAM);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnNcLButtonUp(UINT hit, CPoint point);
    // On the caption: a minimised frame is restored, any other maximised.
    void OnNcLButtonDblClk(UINT hit, CPoint point);
    // The window text is the active document's title whenever it is read.
    LRESULT OnGetText(WPARAM size, LPARAM buffer);
    // Items of the skinned menus are measured by their menu.
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    // Developer windows: the performance monitor opens or closes, the
    // model inspector shows the frame's project.
    void OnTimer(UINT_PTR id);
    void OnTogglePerformanceMonitor();
    void OnShowObjectsList();
    void OnShowVideoAllocatorDebug();
    DECLARE_MESSAGE_MAP()

private:
    // The button under a point in screen coordinates, and whether the
    // point lies in the band of the three.
    CaptionButton ButtonAtScreen(POINT point, bool* inBand) const;
    void DrawCaptionButton(CaptionButton button, bool highlighted);
    void DrawCaptionButtons();
    // The held button is let go: the mouse is free again and the button's
    // command runs.
    void ReleasePressedButton();

    const CaptionButtonLook* m_look = nullptr;
    bool m_captured = false;
    CaptionButton m_pressed = CaptionButton::None;
    CaptionButton m_hover = CaptionButton::None;
};
