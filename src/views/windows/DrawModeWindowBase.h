// The base of the draw-mode windows: a skinned dialog class T turned into a
// window that a project view creates by class identifier and reaches only
// through IDrawModeWindow. It forwards commands and tool-tip requests to the
// main frame, marks the title of a changed project with " *", and picks the
// layout ini of its screen width.
#pragma once

#include "views/DrawModeInterfaces.h"
#include "views/windows/ViewContextMenus.h"

#include "core/MainFrameServices.h"
#include "gui/composite/DropDownContainer.h"
#include "gui/controls/Static.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "mainframe/CaptionButtonIds.h"
#include "mainframe/MainScreenNameTable.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/CommonControls.h"
#include "platform/user/DropFiles.h"
#include "platform/user/MessageQueue.h"
#include "platform/win32/Sync.h"

#include <string>

constexpr UINT IDC_VIP_MOVIE_TITLE = 1206;
constexpr UINT IDC_STC_BKG_ANI = 6538;
// The header code of a tool-tip text request.
constexpr int kToolTipTextRequest = -520;

// The layout ini of a main-screen window: name with "_800" on screens at most
// 800 pixels wide when "Bitmaps/zqgui.4.0/" holds that variant, ".ini"
// appended, mapped into the active skin inside the main-screen folder; the
// file name without its folder. Empty without a name.
std::string MainScreenLayoutName(const char* name, int screenWidth);

// The title of a changed project fitted into rect: "* title" shortened by the
// text format with DT_MODIFYSTRING, then the leading mark moved to the end
// (" *"), so that a shortened title keeps room for it.
std::string FitChangedProjectTitle(HDC dc, const char* title, const RECT& rect, UINT format);

// The title static asks before it draws: a changed current project's title
// is drawn with its mark and the answer is true; false leaves the drawing to
// the static.
bool DrawChangedProjectTitle(const StaticDrawTextInfo& info);

// True when window is own or lies inside it.
bool IsWindowOrInside(HWND own, HWND window);

// The context-help id at a client point of a view's window (WM_HELPHITTEST):
// the id of the visible child there + 0x10000, else the window's own control
// id + 0x50000, else 0.
LRESULT ViewHelpHitTest(HWND window, LPARAM point);

// The number of the registered message "WM_DISPLAYCHANGE_NO_TOPMOST".
UINT DisplayChangeNoTopmostMessage();

template <class T>
class CDrawModeWindowBaseTmpl : public T, public IDrawModeWindow, public CZQ_StaticListener {
public:
    using T::T;

    // ---- IUnknown ----
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IDrawModeWindow))
            return E_NOINTERFACE;
        *object = static_cast<IDrawModeWindow*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }
    ULONG Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0) {
            Destroy();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // ---- IDrawModeWindow ----
    HRESULT Create(ProjektInfo*, HWND, int32_t) override { return E_FAIL; }
    HRESULT Destroy() override { return this->m_hWnd && this->DestroyWindow() ? S_OK : E_FAIL; }
    HRESULT Show(int command) override
    {
        const bool wasVisible = this->IsWindowVisible();
        this->ShowWindow(command);
        return wasVisible ? S_OK : E_FAIL;
    }
    HRESULT Move(const RECT* rect) override
    {
        if (!rect)
            return E_POINTER;
        this->MoveWindow(rect, TRUE);
        return S_OK;
    }
    BOOL IsVisible() override { return this->m_hWnd && this->IsWindowVisible(); }
    BOOL ContainsWindow(HWND window) override { return IsWindowOrInside(this->m_hWnd, window) ? 1 : 0; }
    HWND GetHwnd() override { return this->m_hWnd; }
    HRESULT EnableToolTips(BOOL on) override
    {
        T::EnableToolTips(on != FALSE);
        return S_OK;
    }
    int32_t GetDrawModeKey() override { return m_key; }
    HRESULT SetOwnerView(HWND view) override
    {
        if (view != m_ownerView) {
            m_ownerView = view;
            if (this->m_hWnd)
                this->Invalidate(TRUE);
        }
        return S_OK;
    }
    HWND GetOwnerView() override { return m_ownerView; }
    HRESULT Reserved14() override { return S_OK; }
    HRESULT Reserved15() override { return S_OK; }

    // ---- operations added to the dialog ----
    virtual bool ReloadSkin() { return true; }
    // Hidden while the skin is reloaded; shown again only when it was visible.
    void RelayoutHidden()
    {
        const bool wasVisible = this->IsWindowVisible();
        this->ShowWindow(SW_HIDE);
        ReloadSkin();
        if (wasVisible)
            this->ShowWindow(SW_SHOW);
    }
    // The layout ini's file name for name (the run-time class name without).
    bool GetSkinIniPath(char* buffer, int size, const char* name)
    {
        if (!name)
            name = this->GetRuntimeClass() ? this->GetRuntimeClass()->m_lpszClassName : nullptr;
        if (!name || !buffer || size <= 0)
            return false;
        const std::string file = MainScreenLayoutName(name, GetSystemMetrics(SM_CXSCREEN));
        const size_t n = std::min(file.size(), static_cast<size_t>(size - 1));
        file.copy(buffer, n);
        buffer[n] = '\0';
        return true;
    }

    // A space key is never consumed by the skinned dialog's key handling.
    bool OnSpaceKey(int) override { return false; }

    // ---- the title static asks before drawing ----
    bool OnStaticDrawText(const CZQ_Sender& sender, StaticDrawTextInfo* info) override
    {
        return sender.m_nID == IDC_VIP_MOVIE_TITLE && info && DrawChangedProjectTitle(*info);
    }
    // The background-work animation offers its menu at the pointer; its
    // command goes the way of the window's commands.
    void OnStaticLButtonDown(const CZQ_Sender& sender, UINT, POINT*) override
    {
        if (sender.m_nID != IDC_STC_BKG_ANI)
            return;
        POINT at{};
        ::GetCursorPos(&at);
        ShowViewContextMenu(IDR_POPUP_BKG_WORK, at.x, at.y, this);
    }

protected:
    void SetDrawModeKey(int32_t key) { m_key = key; }
    // The object of a control the layout made, or the child of that id.
    CWnd* LayoutControl(UINT id)
    {
        tagsZQBDDControlDesc desc;
        if (const char* name = this->GetControlName(static_cast<int>(id)))
            if (this->FindControlDesc(name, &desc) >= 0 && desc.object)
                return desc.object;
        return this->GetDlgItem(static_cast<int>(id));
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        HWND mainFrame = GetMainFrameServices().GetMainFrameHwnd();
        switch (message) {
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header && static_cast<int>(header->code) == kToolTipTextRequest && mainFrame)
                return ::SendMessage(mainFrame, message, wParam, lParam);
            break;
        }
        case WM_INITDIALOG: {
            T::WindowProc(message, wParam, lParam);
            for (UINT id : {IDC_VIP_MOVIE_TITLE, IDC_STC_BKG_ANI})
                if (auto* title = dynamic_cast<CZQ_Static*>(LayoutControl(id)))
                    title->CZQ_StaticListenerAccu::AddListener(static_cast<CZQ_StaticListener*>(this));
            DragAcceptFiles(this->m_hWnd, TRUE);
            return 0;
        }
        case WM_COMMAND: {
            if (!mainFrame)
                break;
            const UINT command = LOWORD(wParam);
            if (this->GetStyle() & WS_CHILD) {
                if (command == ID_MAIN_MAXIMIZE || command == ID_MAIN_RESTORE)
                    return ::SendMessage(::GetParent(this->m_hWnd), message, wParam, lParam);
                if (command == ID_MAIN_CLOSE)
                    break;
            }
            return ::SendMessage(mainFrame, message, wParam, lParam);
        }
        case WM_HELPHITTEST: return ViewHelpHitTest(this->m_hWnd, lParam);
        case WM_DROPFILES:
            if (HWND parent = ::GetParent(this->m_hWnd))
                return ::SendMessage(parent, message, wParam, lParam);
            break;
        default:
            if (message == DisplayChangeNoTopmostMessage()) {
                RelayoutHidden();
                return 0;
            }
        }
        return T::WindowProc(message, wParam, lParam);
    }

private:
    volatile LONG m_references = 0;
    int32_t m_key = -1;
    HWND m_ownerView = nullptr;
};

// The listener part of a draw-mode window: a drop-down menu's choice goes to
// the main frame as WM_COMMAND (and closes the drop-down).
class CDrawModeWndBase : public CZQ_DropDownContainerListener, public CZQ_BeautyDialogDesignerListener {
public:
    void BindDrawModeWindow(CWnd* dialog) { m_dialog = dialog; }
    CWnd* GetDrawModeDialog() const { return m_dialog; }
    bool OnCommand(const CZQ_Sender& sender, int command) override;

private:
    CWnd* m_dialog = nullptr;
};

template <class T>
class CDrawModeWndDropDownContainerTmpl : public CDrawModeWindowBaseTmpl<T>, public CDrawModeWndBase {
public:
    using CDrawModeWindowBaseTmpl<T>::CDrawModeWindowBaseTmpl;
};
