/*
 * Shows the arranger and the storyboard as child windows that work on the project of their owner's
 * CTev4View, found through the stored owner handle. Create looks up a dialog template by id, so
 * RegisterArrangerWindows must have run first, and the layout is loaded while the dialog
 * initialises. From then on WindowProc and PreTranslateMessage pass input to the parent or the
 * view, and erasing and painting divide the area between skin and tracks.
 */
#include "views/windows/ArrangerWindows.h"

#include "views/windows/Tev4View.h"

#include "views/ArrangementRedraw.h"
#include "views/RedrawMarks.h"
#include "views/ViewKeys.h"

#include "platform/com/ClassRegistry.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Paint.h"

// GetSkinIniPath falls back on the run-time class name these macros supply, so renaming a class
// changes the layout file it loads.
IMPLEMENT_DYNAMIC(CArrangerDrawModeWindow, CZQ_BeautyDialog)
IMPLEMENT_DYNAMIC(CStoryBoardDrawModeWindow, CZQ_BeautyDialog)

namespace {

// The mouse messages the view takes over, from WM_MOUSEMOVE to WM_MOUSEWHEEL.
constexpr UINT kFirstMouseMessage = 0x200;
constexpr UINT kLastMouseMessage = 0x20A;

// A new window starts with a count of 0. AddRef makes it 1 and a successful QueryInterface 2, so
// Release leaves the caller's 1. When the interface is refused, Release reaches 0 and deletes the
// window.
template <class Window>
HRESULT MakeWindow(REFIID iid, void** object)
{
    auto* window = new Window;
    window->AddRef();
    const HRESULT result = window->QueryInterface(iid, object);
    window->Release(); // the caller's reference stays, or the object goes
    return result;
}

CTev4View* OwnerViewOf(HWND owner)
{
    // FromHandlePermanent creates no temporary wrapper: a handle without a lasting CWnd gives
    // null, as does one of another class.
    CWnd* view = owner ? CWnd::FromHandlePermanent(owner) : nullptr;
    return view && view->IsKindOf(RUNTIME_CLASS(CTev4View)) ? static_cast<CTev4View*>(view) : nullptr;
}

} // namespace

CArrOrSBDrawModeWndBase::CArrOrSBDrawModeWndBase(UINT dialogId)
    : CDrawModeWndDropDownContainerTmpl<CMainScreenDialog>(dialogId, nullptr), m_dialogId(dialogId)
{
}

HRESULT CArrOrSBDrawModeWndBase::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The two interfaces lie at different addresses inside the object, so the pointer stored must
    // come from a cast to the one asked for.
    if (IsEqualIID(iid, IID_IDrawModeWindow))
        *object = static_cast<IDrawModeWindow*>(this);
    else if (IsEqualIID(iid, IID_IDrawModeWindowMouseHandler))
        *object = static_cast<IDrawModeWindowMouseHandler*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT CArrOrSBDrawModeWndBase::Create(ProjektInfo* project, HWND parent, int32_t key)
{
    const DialogTemplate* t = FindDialogTemplate(m_dialogId);
    if (!project || !parent || !::IsWindow(parent) || !t)
        return E_FAIL;
    // A copy is changed, since the registered template serves later creations too. The arranger's
    // is registered as WS_POPUP, which cannot be combined with WS_CHILD.
    DialogTemplate child = *t;
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION)) | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (!CreateIndirect(child, CWnd::FromHandle(parent)))
        return E_FAIL;
    // Set last, so a failed creation leaves the key as it was, -1 at first.
    SetDrawModeKey(key);
    return S_OK;
}

BOOL CArrOrSBDrawModeWndBase::OnInitDialog()
{
    // The skinned dialog is set up before its layout is read into it.
    CMainScreenDialog::OnInitDialog();
    LoadLayout();
    BindDrawModeWindow(this);
    return TRUE;
}

bool CArrOrSBDrawModeWndBase::LoadLayout()
{
    char file[260] = {};
    return GetSkinIniPath(file, sizeof file, nullptr) && LoadMainScreenLayout(file, false, true);
}

void CArrOrSBDrawModeWndBase::DrawContent()
{
    CTev4View* view = OwnerViewOf(GetOwnerView());
    ProjektInfo* project = view ? view->GetProject() : nullptr;
    if (!project)
        return;
    MarkTracksForRedraw(project, -1);
    RedrawArrangement(project, 0);
}

BOOL CArrOrSBDrawModeWndBase::PreTranslateMessage(MSG* msg)
{
    if (PreTranslateEditKeys(this, msg, nullptr, false))
        return TRUE;
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP;
    if (CTev4View* view = OwnerViewOf(GetOwnerView()); view && key && msg->hwnd == m_hWnd) {
        // As if the view had the focus: the view and its frames (their
        // shortcuts) see the key first, then the view gets it.
        MSG forView = *msg;
        forView.hwnd = view->m_hWnd;
        if (!CWnd::WalkPreTranslateTree(nullptr, &forView))
            ::SendMessage(view->m_hWnd, msg->message, msg->wParam, msg->lParam);
        return TRUE;
    }
    return CDrawModeWndDropDownContainerTmpl::PreTranslateMessage(msg);
}

LRESULT CArrOrSBDrawModeWndBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND parent = ::GetParent(m_hWnd);
    if (message == WM_HSCROLL && parent)
        return ::SendMessage(parent, message, wParam, lParam);
    if (message >= kFirstMouseMessage && message <= kLastMouseMessage && parent) {
        // The words are read as signed: y = 0xFFFE is -2, not 65534. For a window at (0, 30) in
        // its parent, the point (10, -2) arrives as (10, 28).
        POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        ::MapWindowPoints(m_hWnd, parent, &point, 1);
        return ::SendMessage(parent, message, wParam, MAKELPARAM(point.x, point.y));
    }
    switch (message) {
    case WM_ERASEBKGND: {
        CTev4View* view = OwnerViewOf(GetOwnerView());
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (!view || !dc)
            return TRUE;
        view->SetMyViews(false);
        // The skin goes around what the tracks draw, so the rows do not
        // flash the skin's face before they are drawn again.
        const int saved = ::SaveDC(dc);
        // RGN_DIFF takes the region out of the clip, so the base class cannot draw there. Without
        // a region the skin covers everything. RestoreDC then gives the caller's DC its old clip
        // back.
        if (HRGN excluded = view->GetExcludedRegion())
            ::ExtSelectClipRgn(dc, excluded, RGN_DIFF);
        CDrawModeWndDropDownContainerTmpl::WindowProc(message, wParam, lParam);
        ::RestoreDC(dc, saved);
        return TRUE;
    }
    case WM_PAINT: {
        // This pair marks the window as painted, or Windows would keep sending WM_PAINT.
        // BeginPaint also triggers a pending erase, so the skin is down before DrawContent draws
        // the tracks.
        PAINTSTRUCT paint{};
        ::BeginPaint(m_hWnd, &paint);
        ::EndPaint(m_hWnd, &paint);
        DrawContent();
        return 0;
    }
    case WM_STYLECHANGED: {
        const LRESULT result = CDrawModeWndDropDownContainerTmpl::WindowProc(message, wParam, lParam);
        // ModifyStyle sends WM_STYLECHANGED again, but the nested call finds WS_CLIPCHILDREN
        // already gone and stops there.
        if ((GetDialogFlags() & ZQBDLG_FLG_USE_CONTROL_BLITTING) && (GetStyle() & WS_CLIPCHILDREN))
            ModifyStyle(WS_CLIPCHILDREN, 0);
        return result;
    }
    default: break;
    }
    return CDrawModeWndDropDownContainerTmpl::WindowProc(message, wParam, lParam);
}

void RegisterArrangerWindows()
{
    DialogTemplate arranger;
    arranger.style = WS_POPUP;
    arranger.cx = 442;
    arranger.cy = 233;
    RegisterDialogTemplate(IDD_ARRANGER_DRAWMODE, arranger);
    DialogTemplate storyboard = arranger;
    // Only the style differs from the arranger's template; the size of 442 by 233 is shared.
    storyboard.style = WS_CHILD;
    RegisterDialogTemplate(IDD_STORYBOARD_DRAWMODE, storyboard);
    CoRegisterInProcessClass(CLSID_CArrangerDrawModeWindow, MakeWindow<CArrangerDrawModeWindow>);
    CoRegisterInProcessClass(CLSID_CStoryBoardDrawModeWindow, MakeWindow<CStoryBoardDrawModeWindow>);
}

void UnregisterArrangerWindows()
{
    CoRegisterInProcessClass(CLSID_CArrangerDrawModeWindow, nullptr);
    CoRegisterInProcessClass(CLSID_CStoryBoardDrawModeWindow, nullptr);
    UnregisterDialogTemplate(IDD_ARRANGER_DRAWMODE);
    UnregisterDialogTemplate(IDD_STORYBOARD_DRAWMODE);
}
