/*
 * Property pages are created by class id, given the objects to change and shown in a modal frame
 * that lives on the stack of OleCreatePropertyFrame. FrameProc turns button and tab messages into
 * calls on the Frame, and its done flag ends the dialog loop. A page reports changes through its
 * CFrameSite, which makes the frame ask the pages whether they are dirty and set the Apply button.
 * CPropertyPageBase is the page side of this: it owns the page window, the object references and
 * the dirty flag, and leaves controls and changes to derived classes. Pages must let go of their
 * sites before the Frame ends.
 */
#include "platform/dshow/PropertyFrame.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/RefCounted.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/ComboBox.h"
#include "platform/user/CommonControls.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Styles.h"
#include "platform/user/TabControl.h"
#include "platform/user/Window.h"
#include "platform/win32/MessageBoxCodes.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* kFrameClass = "PropertyFrame";
constexpr const char* kPageClass = "PropertyPageWindow";
constexpr int kMargin = 8, kTabHeader = 24, kButtonWidth = 80, kButtonHeight = 24, kApplyId = 0x3021, kTabId = 0x3020;

HFONT FrameFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

class CFrameSite;

// One shown frame: its pages, the tab strip and the buttons.
struct Frame {
    // One reference is held on each page and each site until LetPagesGo. Both vectors grow
    // together, and a page's index is also its tab index.
    std::vector<IPropertyPage*> pages;
    std::vector<CFrameSite*> sites;
    HWND window = nullptr, tabs = nullptr, apply = nullptr;
    RECT pageRect{};
    size_t current = 0;
    bool done = false;

    void UpdateApply()
    {
        const bool dirty = std::any_of(pages.begin(), pages.end(),
                                       [](IPropertyPage* page) { return page->IsPageDirty() == S_OK; });
        EnableWindow(apply, dirty);
    }
    // Pages without changes are passed over. The final update also covers pages that did not
    // report through their site; one that is still dirty keeps Apply enabled.
    void ApplyAll()
    {
        for (IPropertyPage* page : pages)
            if (page->IsPageDirty() == S_OK)
                page->Apply();
        UpdateApply();
    }
    void ShowPage(size_t index)
    {
        // TCM_GETCURSEL gives -1 when no tab is selected; as a size_t that is a huge number, so
        // this check refuses it too.
        if (index >= pages.size())
            return;
        pages[current]->Show(SW_HIDE);
        current = index;
        pages[current]->Show(SW_SHOW);
    }
};

// The site refers to a Frame on the stack without owning it, so a page must not call it after
// LetPagesGo has taken the site away.
class CFrameSite final : public RefCounted<IPropertyPageSite> {
public:
    CFrameSite(Frame& frame, DWORD locale) : m_frame(frame), m_locale(locale) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IPropertyPageSite)
            return E_NOINTERFACE;
        *object = static_cast<IPropertyPageSite*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT OnStatusChange(DWORD) override
    {
        // Pages get their site before the buttons exist, so a change reported that early finds no
        // Apply button and is ignored here. OleCreatePropertyFrame calls UpdateApply once all is
        // built.
        if (m_frame.apply)
            m_frame.UpdateApply();
        return S_OK;
    }
    HRESULT GetLocaleID(DWORD* locale) override
    {
        if (!locale)
            return E_POINTER;
        *locale = m_locale;
        return S_OK;
    }

private:
    Frame& m_frame;
    DWORD m_locale;
};

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that arrive before WM_CREATE has stored the pointer, hence the checks
    // below.
    auto* frame = reinterpret_cast<Frame*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    case WM_COMMAND:
        if (!frame)
            return 0;
        switch (LOWORD(static_cast<DWORD>(wParam))) {
        case IDOK:
            frame->ApplyAll();
            frame->done = true;
            break;
        case IDCANCEL: frame->done = true; break;
        case kApplyId: frame->ApplyAll(); break;
        default: break;
        }
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (frame && header && header->hwndFrom == frame->tabs && header->code == TCN_SELCHANGE)
            frame->ShowPage(size_t(SendMessage(frame->tabs, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    // Only the flag is set. DefWindowProc would destroy the window at once, with the active pages'
    // windows inside it.
    case WM_CLOSE:
        if (frame)
            frame->done = true;
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// A window class of the face colour.
void RegisterFaceClass(const char* name, WNDPROC proc)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClass(&wc);
}

// For a child window the menu argument carries the control id, which comes back in the low word of
// WM_COMMAND's wParam.
HWND AddButton(HWND parent, const char* text, int id, int x, int y, DWORD kind)
{
    HWND button = CreateWindowEx(0, "Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, x, y, kButtonWidth,
                                 kButtonHeight, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                                 nullptr);
    SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(FrameFont()), FALSE);
    return button;
}

// The order matters: a page first destroys its window, then drops its objects and its site, and
// only then loses the frame's reference. The frame's own references to the sites go last.
void LetPagesGo(Frame& frame)
{
    for (IPropertyPage* page : frame.pages) {
        page->Deactivate();
        page->SetObjects(0, nullptr);
        page->SetPageSite(nullptr);
        page->Release();
    }
    for (CFrameSite* site : frame.sites)
        site->Release();
    frame.pages.clear();
    frame.sites.clear();
}

} // namespace

HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, DWORD locale, DWORD, void*)
{
    if (!objectCount || !objects || !pageCount || !pages)
        return E_INVALIDARG;
    static std::once_flag registered;
    std::call_once(registered, [] { RegisterFaceClass(kFrameClass, FrameProc); });
    Frame frame;
    std::vector<std::string> titles;
    SIZE area{0, 0};
    // A page that cannot be created or refuses the objects is skipped, and the rest are still
    // shown.
    for (ULONG i = 0; i < pageCount; ++i) {
        IPropertyPage* page = nullptr;
        if (FAILED(CoCreateInstance(pages[i], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                    reinterpret_cast<void**>(&page))) ||
            !page)
            continue;
        auto* site = new CFrameSite(frame, locale);
        page->SetPageSite(site);
        // A refusing page is undone by hand, since it has not entered the vectors that LetPagesGo
        // walks.
        if (FAILED(page->SetObjects(objectCount, objects))) {
            page->SetPageSite(nullptr);
            page->Release();
            site->Release();
            continue;
        }
        // Zeroed first, so a page that fails to fill it counts as having no title and no size.
        PROPPAGEINFO info{};
        info.cb = sizeof info;
        page->GetPageInfo(&info);
        titles.push_back(info.pszTitle ? Utf16ToUtf8(info.pszTitle) : std::string());
        CoTaskMemFree(info.pszTitle);
        // The area takes the largest width and the largest height separately: pages of 300 x 200
        // and 250 x 260 give 300 x 260.
        area.cx = std::max(area.cx, info.size.cx);
        area.cy = std::max(area.cy, info.size.cy);
        frame.pages.push_back(page);
        frame.sites.push_back(site);
    }
    if (frame.pages.empty())
        return E_FAIL;

    // The tab strip around the pages' area, the buttons below it on the right.
    const int tabWidth = int(area.cx) + 2 * 4, tabHeight = int(area.cy) + kTabHeader + 4;
    // The three buttons set a minimum width of 252. With an area of 300 x 200 the tab strip is 308
    // x 228 and the client area 324 x 276.
    const int clientWidth = std::max(tabWidth, 3 * kButtonWidth + 2 * 6) + 2 * kMargin;
    const int clientHeight = kMargin + tabHeight + kMargin + kButtonHeight + kMargin;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER;
    RECT outer{0, 0, clientWidth, clientHeight};
    // The rectangle grows outwards from the client area, so left and top can turn negative; the
    // window size is therefore taken from differences.
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_DLGMODALFRAME);
    // A child window given as owner is replaced by its top-level window, and x and y then count
    // from that window's client area. Without an owner they are screen coordinates.
    owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    POINT at{LONG(x), LONG(y)};
    if (owner)
        ClientToScreen(owner, &at);
    const std::string title = caption ? Utf16ToUtf8(caption) : std::string();
    frame.window = CreateWindowEx(WS_EX_DLGMODALFRAME, kFrameClass, title.c_str(), style, at.x, at.y,
                                  outer.right - outer.left, outer.bottom - outer.top, owner, nullptr, nullptr, &frame);
    // The pages already hold sites pointing at the local frame, so they are let go before
    // returning.
    if (!frame.window) {
        LetPagesGo(frame);
        return E_FAIL;
    }
    frame.tabs = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, kMargin,
                                kMargin, tabWidth, tabHeight, frame.window,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kTabId)), nullptr, nullptr);
    SendMessage(frame.tabs, WM_SETFONT, reinterpret_cast<WPARAM>(FrameFont()), FALSE);
    // Tabs are inserted in page order, so the selected tab's index can go straight to ShowPage.
    for (size_t i = 0; i < titles.size(); ++i) {
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = titles[i].data();
        SendMessage(frame.tabs, TCM_INSERTITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
    // In client coordinates of the frame, inside the tab strip and below its header: an area of
    // 300 x 200 gives 12, 32, 312, 232.
    frame.pageRect = {kMargin + 4, kMargin + kTabHeader, kMargin + 4 + LONG(area.cx),
                      kMargin + kTabHeader + LONG(area.cy)};
    const int buttonsY = kMargin + tabHeight + kMargin;
    const int right = clientWidth - kMargin;
    // Placed leftwards from the right margin with gaps of 6: for a client width of 324 the buttons
    // start at 64, 150 and 236.
    HWND ok = AddButton(frame.window, "OK", IDOK, right - 3 * kButtonWidth - 2 * 6, buttonsY, BS_DEFPUSHBUTTON);
    AddButton(frame.window, "Cancel", IDCANCEL, right - 2 * kButtonWidth - 6, buttonsY, BS_PUSHBUTTON);
    frame.apply = AddButton(frame.window, "&Apply", kApplyId, right - kButtonWidth, buttonsY, BS_PUSHBUTTON);
    // Every page window is created now and hidden, so changing tabs only shows and hides, and
    // input typed on one page survives a visit to another.
    for (IPropertyPage* page : frame.pages) {
        page->Activate(frame.window, &frame.pageRect, TRUE);
        page->Show(SW_HIDE);
        // A new child lies below its older siblings: the page's window goes
        // above the tab strip, so that its controls take the mouse.
        if (HWND made = GetWindow(frame.tabs, GW_HWNDLAST); made && made != frame.tabs)
            SetWindowPos(made, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    frame.pages[0]->Show(SW_SHOW);
    frame.UpdateApply();
    // Messages are handled here until FrameProc sets done through OK, Cancel or the close box.
    tev::user::RunDialogLoop(frame.window, owner, ok, &frame.done);
    LetPagesGo(frame);
    return S_OK;
}

HRESULT ShowObjectPropertyPages(IUnknown* object, HWND owner, UINT x, UINT y, const std::string& caption)
{
    if (!object)
        return E_POINTER;
    ISpecifyPropertyPages* specify = nullptr;
    const HRESULT hr = object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify));
    if (FAILED(hr) || !specify)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    // Zeroed so that the CoTaskMemFree below gets null if GetPages fails without filling it in.
    CAUUID pages{};
    HRESULT shown = specify->GetPages(&pages);
    specify->Release();
    if (SUCCEEDED(shown)) {
        const std::u16string title = Utf8ToUtf16(caption.c_str());
        // The address of the parameter serves as an array of one object. An empty page list comes
        // back as E_INVALIDARG.
        shown = OleCreatePropertyFrame(owner, x, y, title.c_str(), 1, &object, pages.cElems, pages.pElems, 0, 0,
                                       nullptr);
    }
    CoTaskMemFree(pages.pElems);
    return shown;
}

// ---- pages of standard controls ----------------------------------------------------------------

CPropertyPageBase::~CPropertyPageBase()
{
    if (m_window)
        DestroyWindow(m_window);
    ReleaseObjects();
    SafeRelease(m_site);
}

HRESULT CPropertyPageBase::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IPropertyPage)
        return E_NOINTERFACE;
    *object = static_cast<IPropertyPage*>(this);
    AddRef();
    return S_OK;
}

HRESULT CPropertyPageBase::SetPageSite(IPropertyPageSite* site)
{
    SafeRelease(m_site);
    m_site = site;
    if (m_site)
        m_site->AddRef();
    return S_OK;
}

// SafeRelease works on the loop's copy of the pointer, so the vector must be cleared afterwards to
// drop the released entries.
void CPropertyPageBase::ReleaseObjects()
{
    for (IUnknown* object : m_objects)
        SafeRelease(object);
    m_objects.clear();
}

// The new list replaces the old one, and a count of zero just empties it. Null entries are left
// out, so the list may be shorter than count.
HRESULT CPropertyPageBase::SetObjects(ULONG count, IUnknown** objects)
{
    if (count && !objects)
        return E_POINTER;
    ReleaseObjects();
    for (ULONG i = 0; i < count; ++i)
        if (objects[i]) {
            objects[i]->AddRef();
            m_objects.push_back(objects[i]);
        }
    return S_OK;
}

HRESULT CPropertyPageBase::GetPageInfo(PROPPAGEINFO* info)
{
    if (!info)
        return E_POINTER;
    info->pszTitle = CoTaskWideStrDup(m_title.c_str());
    info->size = m_size;
    return S_OK;
}

// The page pointer is stored at WM_CREATE, before Activate calls CreateControls. Commands that
// controls send while they are being set up therefore already reach OnCommand.
LRESULT CALLBACK CPropertyPageBase::PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* page = reinterpret_cast<CPropertyPageBase*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_CREATE:
        SetWindowLongPtr(hwnd, GWLP_USERDATA,
                         reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCT*>(lParam)->lpCreateParams));
        return 0;
    case WM_COMMAND:
        if (page)
            page->OnCommand(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

HRESULT CPropertyPageBase::Activate(HWND parent, const RECT* rect, BOOL)
{
    if (!parent || !rect)
        return E_POINTER;
    static std::once_flag registered;
    std::call_once(registered, [] { RegisterFaceClass(kPageClass, &CPropertyPageBase::PageProc); });
    // A second Activate without a Deactivate is refused, as the first window would otherwise be
    // lost.
    if (m_window)
        return E_UNEXPECTED;
    m_window = CreateWindowEx(0, kPageClass, m_title.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect->left,
                              rect->top, rect->right - rect->left, rect->bottom - rect->top, parent, nullptr, nullptr,
                              this);
    if (!m_window)
        return E_FAIL;
    // Runs after m_window is set, because AddControl uses it as the parent of the controls.
    CreateControls(m_window);
    return S_OK;
}

// The controls are children of the window and go with it, so handles kept by a derived class are
// void afterwards. Calling it again does nothing.
HRESULT CPropertyPageBase::Deactivate()
{
    if (m_window)
        DestroyWindow(m_window);
    m_window = nullptr;
    return S_OK;
}

HRESULT CPropertyPageBase::Show(UINT command)
{
    if (!m_window)
        return E_UNEXPECTED;
    ShowWindow(m_window, int(command));
    return S_OK;
}

HRESULT CPropertyPageBase::Move(const RECT* rect)
{
    if (!rect)
        return E_POINTER;
    if (!m_window)
        return E_UNEXPECTED;
    MoveWindow(m_window, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

// When ApplyChanges fails the page stays dirty, so the changes can be applied again. On success
// SetDirty also reports to the frame.
HRESULT CPropertyPageBase::Apply()
{
    if (!m_dirty)
        return S_OK;
    const HRESULT hr = ApplyChanges();
    if (SUCCEEDED(hr))
        SetDirty(false);
    return hr;
}

void CPropertyPageBase::SetDirty(bool dirty)
{
    // Set before the site is told, because the frame answers OnStatusChange by calling IsPageDirty
    // on its pages.
    m_dirty = dirty;
    if (m_site)
        m_site->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

// Usable only while the page window exists. The id given here is the one OnCommand receives.
HWND CPropertyPageBase::AddControl(const char* kind, const char* text, DWORD style, int x, int y, int width, int height,
                                   int id)
{
    HWND control = CreateWindowEx(0, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, m_window,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(FrameFont()), FALSE);
    return control;
}
