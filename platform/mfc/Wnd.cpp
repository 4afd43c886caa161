/*
 * Connects window handles to C++ objects and routes window messages to the objects' handlers.
 * During creation a thread-local pointer names the object, and a hook or the window procedure
 * attaches it before it handles its first message. AfxWndProc then finds the object in the
 * permanent map, records the message and calls WindowProc, which tries commands, notifications,
 * reflection to the child control and the message map before the default procedure. Handles
 * without an object get temporary wrappers that last until idle time. WM_NCDESTROY ends the link,
 * after which PostNcDestroy may delete the object.
 */
#include "platform/mfc/Wnd.h"

#include "platform/mfc/Frame.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Hooks.h"
#include "platform/user/Input.h"
#include "platform/user/ListBox.h"
#include "platform/user/Paint.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

// The permanent map: handle -> the CWnd that owns it, for every thread.
std::mutex& MapLock()
{
    // A function-local static is built at first use, so windows made by other static objects find
    // it ready. The mutex is not recursive: code holding it must not call FromHandlePermanent,
    // Attach or Detach.
    static std::mutex lock;
    return lock;
}
std::unordered_map<HWND, CWnd*>& PermanentMap()
{
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// Owns the wrappers FromHandle makes for handles without a permanent object, one set per thread. A
// pointer to a wrapper is dead once Clear has run or the thread has ended.
struct TempWnds {
    std::unordered_map<HWND, std::unique_ptr<CWnd>> wnds;
    ~TempWnds() { Clear(); }
    void Clear()
    {
        // Dropping the handle first makes the CWnd destructor skip its destroy step, so the real
        // window outlives its wrapper.
        for (auto& entry : wnds)
            entry.second->m_hWnd = nullptr;
        wnds.clear();
    }
};
TempWnds& TempWindows()
{
    thread_local TempWnds temps;
    return temps;
}

// The messages being handled on this thread, innermost last.
thread_local std::vector<MSG> t_messages;
// The object whose window is being created on this thread, and the
// creation hook that attaches it before the window's first message.
thread_local CWnd* t_creating = nullptr;
thread_local HHOOK t_createHook = nullptr;

// Keeps the message stack in step with nested window procedure calls: a handler that sends another
// message finds its own one on top again when the inner call ends, even if that call throws.
struct MessageScope {
    MessageScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        t_messages.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
    }
    ~MessageScope() { t_messages.pop_back(); }
};

} // namespace

// Pushes a message for code that reaches handlers without AfxWndProc, since Default and
// ReflectLastMsg work from the top of this stack.
CurrentMessageScope::CurrentMessageScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    t_messages.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
}

CurrentMessageScope::~CurrentMessageScope() { t_messages.pop_back(); }

namespace {

void MapHandle(HWND hwnd, CWnd* wnd)
{
    std::lock_guard<std::mutex> lock(MapLock());
    PermanentMap()[hwnd] = wnd;
}

} // namespace

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    // The table holds nothing but its end marker, so a lookup passes straight on to the map of
    // CCmdTarget.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// By now the derived parts are gone, so messages sent by DestroyWindow reach CWnd's own virtual
// methods, and a derived PostNcDestroy that deletes the object does not run a second delete.
// Temporary wrappers are not in the permanent map and skip all this.
CWnd::~CWnd()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // A window outliving its object would call into freed memory.
        if (::IsWindow(m_hWnd))
            ::DestroyWindow(m_hWnd);
        if (m_hWnd)
            Detach();
    }
}

// An owner has to be a top-level window, so a child climbs until it reaches a window that is not a
// child. With a missing or dead parent the main window is used, or null if there is none.
CWnd* CWnd::GetSafeOwner(CWnd* parent)
{
    HWND hwnd = parent ? parent->GetSafeHwnd() : nullptr;
    if (!hwnd || !::IsWindow(hwnd)) {
        CWnd* main = AfxGetMainWnd();
        return main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr;
    }
    while ((::GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) && ::GetParent(hwnd))
        hwnd = ::GetParent(hwnd);
    return FromHandle(hwnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::mutex> lock(MapLock());
    auto it = PermanentMap().find(hwnd);
    return it == PermanentMap().end() ? nullptr : it->second;
}

// The permanent object wins, so callers get the real derived object. Otherwise this thread's
// temporary wrapper is reused or made, and repeated calls before the next clean-up return the same
// pointer.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd))
        return wnd;
    auto& slot = TempWindows().wnds[hwnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hwnd;
    }
    return slot.get();
}

void CWnd::DeleteTempMap() { TempWindows().Clear(); }

BOOL CWnd::Attach(HWND hwnd)
{
    // An object holds at most one handle, so a second Attach fails instead of losing the first.
    if (!hwnd || m_hWnd)
        return FALSE;
    m_hWnd = hwnd;
    MapHandle(hwnd, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (hwnd) {
        std::lock_guard<std::mutex> lock(MapLock());
        auto it = PermanentMap().find(hwnd);
        // The entry may by now name another object attached to the same handle; that one stays
        // mapped.
        if (it != PermanentMap().end() && it->second == this)
            PermanentMap().erase(it);
    }
    m_hWnd = nullptr;
    return hwnd;
}

void CWnd::HookProcedure(HWND hwnd)
{
    WNDPROC old = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    // A window of a class registered by AfxRegisterWndClass already runs AfxWndProc. Saving that
    // as the previous procedure would make DefWindowProc call back into AfxWndProc without end.
    if (old != &AfxWndProc) {
        m_pfnSuper = old;
        ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    }
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!::IsWindow(hwnd) || !Attach(hwnd))
        return FALSE;
    // The handle is mapped before the procedure is swapped, so the first message to reach
    // AfxWndProc finds this object. PreSubclassWindow runs in between, when m_hWnd is valid but
    // messages still go to the old procedure.
    PreSubclassWindow();
    HookProcedure(hwnd);
    return TRUE;
}

LRESULT AfxCbtFilter(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && t_creating && !t_creating->m_hWnd) {
        CWnd* wnd = t_creating;
        // Cleared at once, so that children created while this window handles its first messages
        // are not attached to the same object.
        t_creating = nullptr;
        HWND hwnd = reinterpret_cast<HWND>(wParam);
        wnd->Attach(hwnd);
        wnd->HookProcedure(hwnd);
    }
    return ::CallNextHookEx(t_createHook, code, wParam, lParam);
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent)
        return FALSE;
    HWND item = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return item && SubclassWindow(item);
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    // The old procedure goes back in before the handle leaves the map. The window itself lives on,
    // and its handle is returned to the caller.
    if (m_pfnSuper) {
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    return Detach();
}

LPCSTR CWnd::AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static std::mutex lock;
    // Equal requests produce the same name and share one class. The text is held by pointer and an
    // entry is erased only when its registration fails, so a returned name stays valid while the
    // map grows.
    static std::unordered_map<std::string, std::unique_ptr<std::string>> names;
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = names[name];
    if (!slot) {
        WNDCLASS wc{};
        wc.style = classStyle;
        wc.lpfnWndProc = &AfxWndProc;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        // A class that already exists under this name counts as success, since the name encodes
        // the style and the three handles.
        if (!::RegisterClass(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            names.erase(name);
            return nullptr;
        }
        slot = std::make_unique<std::string>(name);
    }
    return slot->c_str();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.lpCreateParams = param;
    // An override may change the fields of cs, and the window is made from the changed values.
    // Returning FALSE cancels before any window exists.
    if (!PreCreateWindow(cs))
        return FALSE;

    return CreateThroughHook([&] {
        return ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                cs.cx, cs.cy, cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
    });
}

// Publishes this object as the one being created, runs `make`, and tells from the pointer
// afterwards whether the object was attached on the way. Creation inside another creation works
// because the outer pointer is saved and put back.
BOOL CWnd::CreateThroughHook(const std::function<HWND()>& make)
{
    CWnd* outer = t_creating;
    t_creating = this;
    // One hook serves nested creations (a window making its children in
    // OnCreate): a second one would chain back into the first for ever.
    const bool ownHook = t_createHook == nullptr;
    if (ownHook)
        t_createHook = ::SetWindowsHookEx(WH_CBT, &AfxCbtFilter, nullptr, ::GetCurrentThreadId());
    HWND hwnd = make();
    if (ownHook && t_createHook) {
        ::UnhookWindowsHookEx(t_createHook);
        t_createHook = nullptr;
    }
    // The hook (or the first message of a class of ours) attached the
    // object; without either, a foreign class is subclassed now.
    bool attachedEarly = t_creating == nullptr;
    // Restored only after the test above, which relies on the hook or AfxWndProc setting the
    // pointer to null when it takes the object.
    t_creating = outer;
    if (!hwnd) {
        if (attachedEarly && m_hWnd)
            Detach();
        return FALSE;
    }
    if (!attachedEarly && !m_hWnd)
        SubclassWindow(hwnd);
    return m_hWnd == hwnd;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param)
{
    // The menu parameter of a child window carries its control id, so the id travels as a handle
    // value. The rectangle becomes a size: left 10 and right 110 give a width of 100.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), param);
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*)
{
    // WS_CHILD is forced on, which is what makes the id a control id and not a menu handle.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // A local copy, because the object may be deleted during the call below and m_hWnd with it.
    HWND hwnd = m_hWnd;
    BOOL ok = ::DestroyWindow(hwnd);
    // A window that was not ours (attached only) leaves the map too. An
    // object that deleted itself at WM_NCDESTROY is no longer mapped and
    // must not be touched.
    if (FromHandlePermanent(hwnd) == this && !::IsWindow(hwnd))
        Detach();
    return ok;
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    // Covers a creation in which a message arrives before the hook has attached the object.
    if (!wnd && t_creating && !t_creating->m_hWnd) {
        wnd = t_creating;
        t_creating = nullptr;
        wnd->Attach(hwnd);
    }
    if (!wnd)
        return ::DefWindowProc(hwnd, message, wParam, lParam);
    MessageScope scope(hwnd, message, wParam, lParam);
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY && wnd->m_hWnd == hwnd) {
        // The window is gone: give the procedure back, forget the handle and
        // let the object clean up after itself.
        wnd->m_pfnSuper = nullptr;
        wnd->Detach();
        // This comes last because the object may delete itself here; afterwards only locals are
        // used.
        wnd->PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed window falls back to its former procedure, which keeps the built-in behaviour
    // of a system control.
    if (m_pfnSuper)
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // The message is passed on as it arrived, so changes a handler made to its own parameters have
    // no effect here. Outside a message the result is 0.
    const MSG* msg = GetCurrentMessage();
    return msg ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
}

// The pointer refers to the last element of a vector. A nested message may move that storage, so
// read what is needed before sending anything.
const MSG* CWnd::GetCurrentMessage() { return t_messages.empty() ? nullptr : &t_messages.back(); }

// Picks a route by the kind of message and returns FALSE to have WindowProc fall back to the
// default procedure. ReflectChildNotify writes r only when the child handled the message, so one
// it declined goes on to the message map with r still 0.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
    } else if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
    } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC &&
               ReflectLastMsg(reinterpret_cast<HWND>(lParam), &r)) {
        // the control answered its own colour message
    } else if (message == WM_COMPAREITEM &&
               ReflectLastMsg(reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem, &r)) {
        // an owner-drawn list sorts through its own object
    } else if (message == WM_DELETEITEM && ReflectLastMsg(reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem, &r)) {
        // The sender expects TRUE once the message is processed, so this replaces whatever the
        // control's handler left in r.
        r = TRUE;
    } else if (!DispatchMap(message, 0, 0, wParam, lParam, &r)) {
        if (message == WM_DRAWITEM) {
            OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
            r = TRUE;
        } else if (message == WM_MEASUREITEM) {
            OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
            r = TRUE;
        } else if (CMenu* menu = message == WM_MENUCHAR ? CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(lParam))
                                                        : nullptr) {
            // The menu object that owns the popup knows its owner-drawn texts.
            r = menu->MenuChar(static_cast<char>(LOWORD(wParam)), HIWORD(wParam));
        } else {
            return FALSE;
        }
    }
    if (result)
        *result = r;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(static_cast<DWORD>(wParam));
    int code = HIWORD(static_cast<DWORD>(wParam));
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control && ReflectLastMsg(control))
        return TRUE; // the control handled its own notification
    // A menu item or accelerator whose command is disabled does nothing.
    if (!control && !IsCommandEnabled(this, id))
        return TRUE;
    // Menus send code 0 and accelerators code 1; both become CN_COMMAND, so one handler serves the
    // two. A control's own code, such as BN_CLICKED, is passed on unchanged.
    return OnCmdMsg(id, control ? code : CN_COMMAND, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    // The sending control gets the first chance. If it declines, this window's own map is searched
    // by notification code and control id.
    if (header->hwndFrom && ReflectLastMsg(header->hwndFrom, result))
        return TRUE;
    LRESULT r = 0;
    if (!DispatchMap(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom), header->idFrom, lParam, &r))
        return FALSE;
    if (result)
        *result = r;
    return TRUE;
}

// Only a control with a permanent object can answer. The message is taken from the stack and not
// from parameters, so this works only while the parent is still handling it.
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    CWnd* wnd = FromHandlePermanent(child);
    const MSG* msg = GetCurrentMessage();
    if (!wnd || !msg)
        return FALSE;
    return wnd->OnChildNotify(msg->message, msg->wParam, msg->lParam, result);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Searches the child's own map with WM_REFLECT_BASE added to the message number, which keeps
// handlers for reflected messages apart from handlers for messages sent to the control itself.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    bool handled = false;
    if (message == WM_COMMAND) {
        handled = DispatchMap(WM_REFLECT_BASE + WM_COMMAND, HIWORD(static_cast<DWORD>(wParam)),
                              LOWORD(static_cast<DWORD>(wParam)), wParam, lParam, &r);
    } else if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        handled = header && DispatchMap(WM_REFLECT_BASE + WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom),
                                        wParam, lParam, &r);
    } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // One reflected colour entry serves every control kind.
        handled = DispatchMap(WM_REFLECT_BASE + WM_CTLCOLORSTATIC, 0, 0, wParam, lParam, &r) && r != 0;
    } else {
        handled = DispatchMap(WM_REFLECT_BASE + message, 0, 0, wParam, lParam, &r);
    }
    // A colour handler that returned no brush counts as unhandled above, so the parent still gets
    // to answer.
    if (handled && result)
        *result = r;
    return handled;
}

CFrameWnd* CWnd::GetParentFrame() const
{
    // The search starts at the parent, so a frame does not find itself. Windows without a
    // permanent object are stepped over.
    for (HWND parent = ::GetParent(m_hWnd); parent; parent = ::GetParent(parent))
        if (CWnd* wnd = FromHandlePermanent(parent); wnd && wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(wnd);
    return nullptr;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Asks the innermost window first, then its parents, until one returns TRUE. `stop` is tested
// after that window's turn, so it still sees the message; null lets the walk run up to the
// top-level window.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        if (CWnd* wnd = FromHandlePermanent(hwnd))
            if (wnd->PreTranslateMessage(msg))
                return TRUE;
        if (hwnd == stop)
            break;
        if (!(::GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD))
            break; // the walk stays inside one top-level window
    }
    return FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep)
{
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessage(child, message, wParam, lParam);
        // Testing for grandchildren first avoids making a temporary wrapper for a childless
        // control that has no object.
        if (deep && ::GetTopWindow(child))
            FromHandle(child)->SendMessageToDescendants(message, wParam, lParam, deep);
    }
}

// Dispatches messages until EndModalLoop is called or the window is gone, and returns the result
// given there. The result is -1 when WM_QUIT arrives, and also when GetMessage fails or the window
// vanishes before a result was set.
int CWnd::RunModalLoop(DWORD)
{
    m_modal = true;
    m_endModal = false;
    m_modalResult = -1;
    HWND self = m_hWnd;
    MSG msg{};
    bool quit = false;
    while (!m_endModal && ::IsWindow(self)) {
        BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
        // This loop has consumed WM_QUIT, so it is posted again with the same exit code for the
        // outer loop, which has to end as well.
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            quit = true;
            break;
        }
        if (got < 0)
            break;
        if (!WalkPreTranslateTree(nullptr, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    m_modal = false;
    return quit ? -1 : m_modalResult;
}

void CWnd::EndModalLoop(int result)
{
    m_modalResult = result;
    if (m_modal) {
        m_endModal = true;
        ::PostMessage(nullptr, WM_NULL, 0, 0); // wake the loop
    }
}

void CWnd::OnNcDestroy() { Default(); }

// Searches depth first for the menu that directly holds the item, going into a popup before the
// entries after it. A matching menu without a permanent object gives null.
CMenu* FindMenuOfItem(HMENU menu, UINT id)
{
    if (!menu)
        return nullptr;
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            // A popup entry's item id is its submenu's handle.
            if (static_cast<UINT>(reinterpret_cast<uintptr_t>(sub)) == id)
                return CMenu::FromHandlePermanent(menu);
            if (CMenu* found = FindMenuOfItem(sub, id))
                return found;
        } else if (::GetMenuItemID(menu, i) == id) {
            return CMenu::FromHandlePermanent(menu);
        }
    }
    return nullptr;
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT item)
{
    if (item && item->CtlType == ODT_MENU) {
        // For menus hwndItem carries the menu handle, not a window. A menu without an object falls
        // through to Default.
        if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->hwndItem))) {
            menu->DrawItem(item);
            return;
        }
    } else if (item && ReflectLastMsg(item->hwndItem)) {
        return;
    }
    Default();
}

// WM_MEASUREITEM names a control by id and carries no window handle, so the control is looked up
// with GetDlgItem before the message is reflected. An item that neither a menu nor a control
// measures goes to Default.
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT item)
{
    if (item && item->CtlType == ODT_MENU) {
        // A sub-menu entry is measured under its sub-menu's handle, by the sub-menu.
        HMENU subMenu = reinterpret_cast<HMENU>(static_cast<uintptr_t>(item->itemID));
        CMenu* menu = ::IsMenu(subMenu) ? CMenu::FromHandlePermanent(subMenu)
                                        : FindMenuOfItem(::GetTrackedPopupMenu(), item->itemID);
        if (menu) {
            menu->MeasureItem(item);
            return;
        }
    } else if (HWND control = item ? ::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID)) : nullptr;
               control && ReflectLastMsg(control)) {
        return;
    }
    Default();
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
    return FromHandle(top);
}

// A RECT is laid out as two points, left-top and right-bottom, hence the count of 2.
void CWnd::ClientToScreen(RECT* r) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(r), 2); }

void CWnd::ScreenToClient(RECT* r) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(r), 2); }

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // A null insertAfter is the same value as HWND_TOP, so the window is raised unless the flags
    // contain SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    RECT self{}, around{};
    ::GetWindowRect(m_hWnd, &self);
    // Without an alternate owner, GetParent gives the parent of a child window or the owner of a
    // popup.
    HWND ref = alternateOwner ? alternateOwner->m_hWnd : ::GetParent(m_hWnd);
    const bool child = (::GetWindowLongPtr(m_hWnd, GWL_STYLE) & WS_CHILD) != 0;
    // An owner that is hidden or minimised shows nowhere to centre on: the
    // work area stands for it.
    if (ref && !child && (!::IsWindowVisible(ref) || ::IsIconic(ref)))
        ref = nullptr;
    if (ref)
        ::GetWindowRect(ref, &around);
    else
        ::SystemParametersInfo(SPI_GETWORKAREA, 0, &around, 0);
    int w = self.right - self.left;
    int h = self.bottom - self.top;
    // The sum is in screen coordinates: an area from 0 to 1000 and a width of 300 give x = 350,
    // with 350 left on both sides. A child is placed relative to its parent's client area, so its
    // point is converted next.
    POINT p{(around.left + around.right - w) / 2, (around.top + around.bottom - h) / 2};
    if (child)
        ::ScreenToClient(::GetParent(m_hWnd), &p);
    ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

BOOL ModifyWindowWord(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongPtr(hwnd, index));
    // Removal comes first, so a bit named in both masks ends up set. A style of 0x3 with remove
    // 0x1 and add 0x4 gives 0x6.
    DWORD updated = (style & ~remove) | add;
    // FALSE means the style already had the wanted bits; the window is then neither written to nor
    // repositioned.
    if (style == updated)
        return FALSE;
    ::SetWindowLongPtr(hwnd, index, static_cast<LONG_PTR>(updated));
    // Windows caches frame data, so a changed border shows only after a call with SWP_FRAMECHANGED
    // in the flags. The zero position and size are ignored because moving and sizing are switched
    // off.
    if (flags)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags)
{
    return ModifyWindowWord(hwnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags)
{
    return ModifyWindowWord(hwnd, GWL_EXSTYLE, remove, add, flags);
}

void CWnd::GetWindowText(CString& out) const
{
    // The length leaves out the terminator, so one more character is passed below. It can also
    // exceed the real text, and ReleaseBuffer then cuts the string at the terminator.
    int length = ::GetWindowTextLength(m_hWnd);
    char* buffer = out.GetBufferSetLength(length);
    ::GetWindowText(m_hWnd, buffer, length + 1);
    out.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int id, CString& out) const
{
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (!item) {
        // A missing control empties the output, so the caller does not go on with old text.
        out.Empty();
        return 0;
    }
    FromHandle(item)->GetWindowText(out);
    return out.GetLength();
}

// A null font sends a null handle, which makes the control draw with the system font.
void CWnd::SetFont(CFont* font, BOOL redraw)
{
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}

BOOL CWnd::RedrawWindow(const RECT* r, CRgn* region, UINT flags)
{
    // A region takes precedence over the rectangle; with both null the whole client area is meant.
    return ::RedrawWindow(m_hWnd, r, region ? HRGN(*region) : nullptr, flags);
}
