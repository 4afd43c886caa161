#include "platform/mfc/Dialog.h"

#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/DialogNavigation.h"
#include "platform/win32/Sync.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}
std::map<UINT, std::unique_ptr<DialogTemplate>>& ById()
{
    static std::map<UINT, std::unique_ptr<DialogTemplate>> map;
    return map;
}
std::map<std::string, std::unique_ptr<DialogTemplate>>& ByName()
{
    static std::map<std::string, std::unique_ptr<DialogTemplate>> map;
    return map;
}

HFONT CreateDialogFont(const DialogTemplate& t)
{
    LOGFONT lf{};
    int points = t.pointSize ? t.pointSize : 8;
    lf.lfHeight = -((points * 96 + 36) / 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    SetLogFontFace(lf, t.fontFace.empty() ? "Tahoma" : t.fontFace.c_str());
    return ::CreateFontIndirect(&lf);
}

SIZE DefaultBaseUnits()
{
    static SIZE units = [] {
        DialogTemplate t;
        HFONT font = CreateDialogFont(t);
        SIZE s = GetFontDialogBaseUnits(font);
        ::DeleteObject(font);
        return s;
    }();
    return units;
}

void MapWithUnits(SIZE units, RECT* r)
{
    r->left = r->left * units.cx / 4;
    r->right = r->right * units.cx / 4;
    r->top = r->top * units.cy / 8;
    r->bottom = r->bottom * units.cy / 8;
}

} // namespace

void RegisterDialogTemplate(UINT id, const DialogTemplate& t)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    ById()[id] = std::make_unique<DialogTemplate>(t);
}

void RegisterDialogTemplate(const char* name, const DialogTemplate& t)
{
    if (!name)
        return;
    std::lock_guard<std::mutex> lock(RegistryLock());
    ByName()[name] = std::make_unique<DialogTemplate>(t);
}

namespace {

// A template of the compiled resources, registered on first use so it
// lives as long as the registered ones.
DialogTemplate FromCompiled(const ResourceDialog& source)
{
    DialogTemplate t;
    t.style = source.style;
    t.exStyle = source.exStyle;
    t.x = source.x;
    t.y = source.y;
    t.cx = source.cx;
    t.cy = source.cy;
    t.title = source.caption ? source.caption : "";
    t.fontFace = source.fontFace ? source.fontFace : "";
    t.pointSize = source.pointSize;
    for (int i = 0; i < source.count; ++i) {
        const ResourceDialogItem& s = source.items[i];
        t.items.push_back({s.className, s.text, s.style, s.exStyle, s.x, s.y, s.cx, s.cy, s.id});
    }
    return t;
}

} // namespace

const DialogTemplate* FindDialogTemplate(UINT id)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    auto it = ById().find(id);
    if (it != ById().end())
        return it->second.get();
    const ResourceDialog* compiled = FindResourceDialog(MAKEINTRESOURCE(id));
    if (!compiled)
        return nullptr;
    auto& slot = ById()[id];
    slot = std::make_unique<DialogTemplate>(FromCompiled(*compiled));
    return slot.get();
}

const DialogTemplate* FindDialogTemplate(const char* name)
{
    if (!name)
        return nullptr;
    // A name made from a number (MAKEINTRESOURCE) looks the id up.
    if (reinterpret_cast<uintptr_t>(name) < 0x10000)
        return FindDialogTemplate(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
    std::lock_guard<std::mutex> lock(RegistryLock());
    auto it = ByName().find(name);
    if (it != ByName().end())
        return it->second.get();
    const ResourceDialog* compiled = FindResourceDialog(name);
    if (!compiled)
        return nullptr;
    auto& slot = ByName()[name];
    slot = std::make_unique<DialogTemplate>(FromCompiled(*compiled));
    return slot.get();
}

void UnregisterDialogTemplate(UINT id)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    ById().erase(id);
}

SIZE GetFontDialogBaseUnits(HFONT font)
{
    // The font's average character width and its height: the skins were
    // laid out for 6 x 13 pixels, which the default dialog font gives.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    TEXTMETRIC tm{};
    ::GetTextMetrics(dc, &tm);
    if (old)
        ::SelectObject(dc, old);
    ::DeleteDC(dc);
    SIZE units{tm.tmAveCharWidth, tm.tmHeight};
    if (units.cx <= 0 || units.cy <= 0)
        units = SIZE{6, 13};
    return units;
}

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    if (!rect || !::IsWindow(dialog))
        return FALSE;
    CDialog* d = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(dialog));
    MapWithUnits(d ? d->GetBaseUnits() : DefaultBaseUnits(), rect);
    return TRUE;
}

// ---- data exchange -------------------------------------------------------------------

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    if (dx->m_bSaveAndValidate)
        dx->m_pDlgWnd->GetDlgItemText(id, value);
    else
        dx->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    if (dx->m_bSaveAndValidate) {
        CString text;
        dx->m_pDlgWnd->GetDlgItemText(id, text);
        char* end = nullptr;
        long v = std::strtol(text.Trim(), &end, 10);
        if (text.IsEmpty() || (end && *end))
            dx->m_failed = true;
        else
            value = static_cast<int>(v);
    } else {
        CString text;
        text.Format("%d", value);
        dx->m_pDlgWnd->SetDlgItemText(id, text);
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(dx->m_pDlgWnd->IsDlgButtonChecked(id));
    else
        dx->m_pDlgWnd->CheckDlgButton(id, static_cast<UINT>(value));
}

// ---- CDialog ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_nIDTemplate(templateId) {}

CDialog::CDialog(const char* templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

BOOL CDialog::InitModalIndirect(const DialogTemplate& t, CWnd* parent)
{
    m_indirect = std::make_unique<DialogTemplate>(t);
    if (parent)
        m_pParentWnd = parent;
    return TRUE;
}

const DialogTemplate* CDialog::ResolveTemplate() const
{
    if (m_indirect)
        return m_indirect.get();
    if (m_lpszTemplateName)
        return FindDialogTemplate(m_lpszTemplateName);
    return m_nIDTemplate ? FindDialogTemplate(m_nIDTemplate) : nullptr;
}

namespace {

HWND RootOf(HWND window) { return window ? ::GetAncestor(window, GA_ROOT) : nullptr; }

// Disables the owner for the dialog's run; true when it is to be enabled
// again afterwards.
bool DisableOwner(HWND owner)
{
    if (!owner || !::IsWindowEnabled(owner))
        return false;
    ::EnableWindow(owner, FALSE);
    return true;
}

} // namespace

INT_PTR CDialog::DoModal()
{
    const DialogTemplate* t = ResolveTemplate();
    if (!t || m_hWnd)
        return -1;
    DialogTemplate copy = *t; // the registry may change while the dialog runs
    HWND owner = RootOf(m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow());
    bool ownerWasEnabled = DisableOwner(owner);
    if (owner && !::IsWindow(owner)) {
        // Disabling cancels the owner's modes, on which a window (the
        // start-up splash) may close itself: the main window takes its place.
        CWnd* main = AfxGetMainWnd();
        owner = main && ::IsWindow(main->m_hWnd) ? RootOf(main->m_hWnd) : nullptr;
        ownerWasEnabled = DisableOwner(owner);
    }

    m_nModalResult = -1;
    INT_PTR result = -1;
    CWnd* parent = FromHandle(owner);
    if (CreateDlgIndirect(copy, parent)) {
        if (m_nModalResult == -1) { // EndDialog in OnInitDialog ends at once
            OnModalShowing();
            ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
            int loop = RunModalLoop();
            result = loop == -1 && m_nModalResult == -1 ? -1 : m_nModalResult;
        } else {
            result = m_nModalResult;
        }
    }
    if (ownerWasEnabled)
        ::EnableWindow(owner, TRUE);
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (owner && ::GetActiveWindow() == m_hWnd)
            ::SetActiveWindow(owner);
        DestroyWindow();
    }
    return result;
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    if (ContinueModal())
        EndModalLoop(result);
    else if (m_hWnd && !ContinueModal())
        ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    const DialogTemplate* t = FindDialogTemplate(templateId);
    return t && CreateIndirect(*t, parent);
}

BOOL CDialog::Create(const char* templateName, CWnd* parent)
{
    const DialogTemplate* t = FindDialogTemplate(templateName);
    return t && CreateIndirect(*t, parent);
}

BOOL CDialog::CreateIndirect(const DialogTemplate& t, CWnd* parent)
{
    DialogTemplate copy = t;
    if (!CreateDlgIndirect(copy, parent ? parent : m_pParentWnd))
        return FALSE;
    if (copy.style & WS_VISIBLE)
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    return TRUE;
}

BOOL CDialog::CreateDlgIndirect(const DialogTemplate& t, CWnd* parent)
{
    if (m_hWnd)
        return FALSE;
    m_font.DeleteObject();
    m_font.Attach(CreateDialogFont(t));
    m_baseUnits = GetFontDialogBaseUnits(m_font);

    RECT client{t.x, t.y, t.x + t.cx, t.y + t.cy};
    MapWithUnits(m_baseUnits, &client);
    DWORD style = t.style & ~WS_VISIBLE;
    RECT frame = client;
    ::AdjustWindowRectEx(&frame, style, FALSE, t.exStyle);
    HWND parentHwnd = parent ? parent->m_hWnd : nullptr;
    POINT origin{0, 0};
    if (parentHwnd && !(style & WS_CHILD))
        ::ClientToScreen(parentHwnd, &origin);
    int x = origin.x + frame.left;
    int y = origin.y + frame.top;

    static LPCSTR dialogClass = AfxRegisterWndClass(CS_DBLCLKS | CS_SAVEBITS, ::LoadCursor(nullptr, IDC_ARROW),
                                                    reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1)));
    if (!CWnd::CreateEx(t.exStyle | WS_EX_CONTROLPARENT, dialogClass, t.title.c_str(), style, x, y,
                        frame.right - frame.left, frame.bottom - frame.top, parentHwnd,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(0))))
        return FALSE;
    if (t.style & DS_CENTER)
        CenterWindow();
    RECT placed{};
    ::GetWindowRect(m_hWnd, &placed);
    m_createdAt = POINT{placed.left, placed.top};

    for (const DialogItemTemplate& item : t.items) {
        RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapWithUnits(m_baseUnits, &r);
        HWND control = ::CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                        r.left, r.top, r.right - r.left, r.bottom - r.top, m_hWnd,
                                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), nullptr, nullptr);
        if (!control) {
            // A control that cannot be made fails the dialog, as the window layer would.
            DestroyWindow();
            return FALSE;
        }
        ::SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), FALSE);
        if (!m_defId && item.className == "Button" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            m_defId = item.id;
    }

    HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
    if (::SendMessage(m_hWnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0) && first && ::IsWindow(first))
        ::SetFocus(first);
    return m_hWnd != nullptr;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

bool CDialog::StandsWhereCreated() const
{
    RECT now{};
    ::GetWindowRect(m_hWnd, &now);
    return now.left == m_createdAt.x && now.top == m_createdAt.y;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_failed;
}

void CDialog::MapDialogRect(RECT* rect) const
{
    if (rect)
        MapWithUnits(m_baseUnits, rect);
}

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }

void CDialog::NextDlgCtrl() const
{
    HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE);
    if (next)
        ::SetFocus(next);
}

void CDialog::PrevDlgCtrl() const
{
    HWND previous = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE);
    if (previous)
        ::SetFocus(previous);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control && control->m_hWnd)
        ::SetFocus(control->m_hWnd);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (!m_hWnd || !msg)
        return FALSE;
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))
        return FALSE;
    // A dialog inside a frame lets the frames' accelerators go first: its
    // own key handling would take their keys. An edit field keeps its keys
    // (Ctrl+C, Ctrl+Z... are its own there).
    const bool editKeys = ::SendMessage(msg->hwnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL;
    if ((GetStyle() & WS_CHILD) && !editKeys)
        for (CFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame())
            if (frame->m_hAccelTable && ::TranslateAccelerator(frame->m_hWnd, frame->m_hAccelTable, msg))
                return TRUE;
    return ::IsDialogMessage(m_hWnd, msg);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case DM_GETDEFID: return m_defId ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(m_defId), DC_HASDEFID)) : 0;
    case DM_SETDEFID: m_defId = static_cast<UINT>(wParam); return TRUE;
    case WM_ERASEBKGND: {
        // A dialog is erased with the brush its own colour request answers,
        // so a dialog that colours itself is filled in its colour; without
        // a brush the class background does it.
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (!dc)
            return FALSE;
        auto brush = reinterpret_cast<HBRUSH>(
            ::SendMessage(m_hWnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(m_hWnd)));
        if (!brush)
            return CWnd::DefWindowProc(message, wParam, lParam);
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        ::FillRect(dc, &client, brush);
        return TRUE;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font.m_hObject);
    case WM_SETFONT: return 0; // the dialog keeps the font its template gave
    case WM_CLOSE:
        ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
        return 0;
    case WM_INITDIALOG: return TRUE;
    case WM_ACTIVATE:
        // The control that had the focus gets it back when the dialog is active again.
        if (LOWORD(static_cast<DWORD>(wParam)) == WA_INACTIVE && ::IsChild(m_hWnd, ::GetFocus()))
            m_hWndFocus = ::GetFocus();
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_SETFOCUS: {
        HWND target = ::IsChild(m_hWnd, m_hWndFocus) ? m_hWndFocus : ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
        if (target)
            ::SetFocus(target);
        return 0;
    }
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
