// The arranger and storyboard draw-mode windows: skinned child windows into
// which the tracks of the owner view's project are painted. Their controls
// come from the main screen's layout files; every mouse, scroll and drop
// message goes on to the owner view, so that the view handles all input.
#pragma once

#include "views/windows/DrawModeWindowBase.h"

#include "gui/dialogs/PakoBeautyDialog.h"

constexpr UINT IDD_ARRANGER_DRAWMODE = 5699;
constexpr UINT IDD_STORYBOARD_DRAWMODE = 5700;

using CMainScreenDialog = CMainScreenNameTableTmpl<CZQPako_BeautyDialog>;

class CArrOrSBDrawModeWndBase : public CDrawModeWndDropDownContainerTmpl<CMainScreenDialog>,
                                public IDrawModeWindowMouseHandler {
public:
    explicit CArrOrSBDrawModeWndBase(UINT dialogId);

    // ---- IUnknown: one count for both interfaces ----
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CDrawModeWindowBaseTmpl::AddRef(); }
    ULONG Release() override { return CDrawModeWindowBaseTmpl::Release(); }

    // ---- IDrawModeWindow ----
    // E_FAIL without a project or parent, or when the dialog is not made.
    HRESULT Create(ProjektInfo* project, HWND parent, int32_t key) override;

    // ---- IDrawModeWindowMouseHandler ----
    // The arranger and storyboard take no dragged moves themselves.
    HRESULT ScrollByPoint(int, int, int) override { return E_FAIL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT SetMouseHandler(uintptr_t value) override
    {
        m_mouseValue = value;
        return S_OK;
    }

    BOOL OnInitDialog() override;
    // The layout file of the class name, with all main-screen names.
    bool LoadLayout();
    bool ReloadSkin() override { return LoadLayout(); }
    // Paints the owner view's project: every strip of its view slots.
    void DrawContent();

    // The arrangement's keys first; the keys of the window itself then go to
    // the owner view (and its frames' shortcuts) as its mouse messages do,
    // before the dialog's own key handling would take them.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_dialogId;
    uintptr_t m_mouseValue = 0;
};

class CArrangerDrawModeWindow : public CArrOrSBDrawModeWndBase {
    DECLARE_DYNAMIC(CArrangerDrawModeWindow)
public:
    CArrangerDrawModeWindow() : CArrOrSBDrawModeWndBase(IDD_ARRANGER_DRAWMODE) {}
};

class CStoryBoardDrawModeWindow : public CArrOrSBDrawModeWndBase {
    DECLARE_DYNAMIC(CStoryBoardDrawModeWindow)
public:
    CStoryBoardDrawModeWindow() : CArrOrSBDrawModeWndBase(IDD_STORYBOARD_DRAWMODE) {}
};

// The two dialog templates and the class makers.
void RegisterArrangerWindows();
void UnregisterArrangerWindows();
