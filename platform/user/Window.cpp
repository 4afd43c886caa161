// The window table, classes, creation and destruction, window words and
// relations.
#include "platform/user/Hooks.h"
#include "platform/user/Input.h"
#include "platform/user/Paint.h"
#include "platform/user/UserInternal.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tev::user {

namespace {

// Keeps windows in a table of slots inside the single State that S() builds, and names them by
// handles made of slot index and generation, which Find turns back into a pointer or null.
// CreateWindowEx links a new window below its parent and sends its creation messages;
// DestroyWindow takes it down in stages that end in FreeWindow, which clears what refers to it and
// gives the slot back. Window procedures, hooks and enumeration callbacks run without the lock, so
// code that needs the window afterwards looks its handle up again. The lock is recursive, which
// lets these functions call each other while holding it.
constexpr uint32_t kSlotBits = 16;
constexpr uint32_t kMaxGeneration = 0xFFFF;

HWND MakeHandle(uint32_t slot, uint32_t generation)
{
    // Slot 3 in its generation 2 gives 0x00020003. Generations start at 1, so even slot 0 does not
    // yield a null handle.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>((generation << kSlotBits) | slot));
}

Window* NewWindow(State& s)
{
    uint32_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        // The index has 16 bits in a handle, which limits the table to 65536 slots; the caller
        // gets null beyond that.
        if (s.slots.size() >= (1u << kSlotBits))
            return nullptr;
        index = static_cast<uint32_t>(s.slots.size());
        // Growing the vector may move the slots, but not the windows, which are separate
        // allocations. Window pointers held elsewhere stay good; a Slot reference would not.
        s.slots.emplace_back();
    }
    Slot& slot = s.slots[index];
    // Raised before the handle is made, so handles of the slot's former window no longer match in
    // Find.
    slot.generation++;
    slot.window = std::make_unique<Window>();
    slot.window->handle = MakeHandle(index, slot.generation);
    return slot.window.get();
}

// The handle must belong to a window still in the table, as its index is used unchecked. The
// window object is deleted here.
void ReleaseSlot(State& s, HWND hwnd)
{
    uint32_t index = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd) & ((1u << kSlotBits) - 1));
    Slot& slot = s.slots[index];
    slot.window.reset();
    // A slot whose generations are used up is never handed out again, so no
    // handle value ever comes back.
    if (slot.generation >= kMaxGeneration)
        slot.retired = true;
    else
        s.freeSlots.push_back(index);
}

// The class gets no window procedure. The system mark makes CreateWindowEx and UnregisterClass
// refuse it.
std::shared_ptr<WindowClass> MakeSystemClass(State& s, const char* name)
{
    auto cls = std::make_shared<WindowClass>();
    cls->atom = s.nextAtom++;
    cls->name = name;
    cls->system = true;
    s.classes[Lower(name)] = cls;
    return cls;
}

// Runs inside the initialiser of the static in S(), so everything here works on the State passed
// in. A call of S() from this point would enter that initialiser a second time.
void InitState(State& s)
{
    auto desktopClass = MakeSystemClass(s, "#32769");
    auto messageClass = MakeSystemClass(s, "Message");
    // The first window made takes slot 0 in generation 1, so the desktop's handle is 0x00010000
    // and the message root's, made next, is 0x00010001.
    s.desktop = NewWindow(s);
    s.desktop->cls = desktopClass;
    s.desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    s.desktop->rect = s.desktop->client = RECT{0, 0, s.screenWidth, s.screenHeight};
    s.messageRoot = NewWindow(s);
    s.messageRoot->cls = messageClass;
    s.messageRoot->style = WS_POPUP; // never visible
    RegisterBuiltinClasses(s);
}

std::shared_ptr<WindowClass> FindClass(State& s, LPCSTR name)
{
    if (!name)
        return nullptr;
    uintptr_t v = reinterpret_cast<uintptr_t>(name);
    // A name whose pointer value fits 16 bits is an atom and must not be read as a string. Atoms
    // are searched one by one, as the map is keyed by lower-case name.
    if (v <= 0xFFFF) { // an atom
        for (auto& [key, cls] : s.classes)
            if (cls->atom == v)
                return cls;
        return nullptr;
    }
    auto it = s.classes.find(Lower(name));
    return it == s.classes.end() ? nullptr : it->second;
}

ATOM Register(const WNDCLASSEX& wc)
{
    if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = S();
    Lock lock(s.mutex);
    std::string key = Lower(wc.lpszClassName);
    // Keys are lower-case, so "Panel" and "PANEL" are the same class and the second registration
    // fails.
    if (s.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->atom = s.nextAtom++;
    cls->name = wc.lpszClassName;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->wndExtra = wc.cbWndExtra;
    cls->instance = wc.hInstance;
    cls->icon = wc.hIcon;
    cls->iconSmall = wc.hIconSm;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    // A small value is a resource number rather than an address, and copying it as a string would
    // read invalid memory. menuName stays empty then.
    if (wc.lpszMenuName && reinterpret_cast<uintptr_t>(wc.lpszMenuName) > 0xFFFF)
        cls->menuName = wc.lpszMenuName;
    cls->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    // The map shares the class with its windows: each holds its own reference, so the record lasts
    // as long as one of them does.
    s.classes[key] = cls;
    return cls->atom;
}

void RemoveQueuedFor(Window* w)
{
    // Looks the queue up without making one, since a thread that has no queue has nothing posted
    // to remove.
    auto q = QueueFor(w->threadId, false);
    if (!q)
        return;
    auto& posted = q->posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == w->handle; }),
                 posted.end());
}

// Frees a window whose WM_NCDESTROY has been sent (lock held).
void FreeWindow(State& s, Window* w)
{
    HWND hwnd = w->handle;
    // Goes over a copy, because each child removes itself from w->children while it is being
    // freed.
    for (Window* child : std::vector<Window*>(w->children))
        FreeWindow(s, child);
    if (w->parent) {
        auto& siblings = w->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
    }
    // Windows owned by this one stay alive but lose their owner, so no stale handle is left in
    // that field. The search covers the whole table, message-only windows and those of other
    // threads too.
    for (auto& slot : s.slots)
        if (slot.window && slot.window->owner == hwnd)
            slot.window->owner = nullptr;
    KillWindowTimers(hwnd);
    ForgetInputWindow(hwnd);
    ReleaseWindowPaintState(w);
    RemoveQueuedFor(w);
    // UnregisterClass refuses a class until this count is back to zero.
    if (w->cls)
        w->cls->windowCount--;
    for (auto it = s.dcs.begin(); it != s.dcs.end();)
        it = it->second == hwnd ? s.dcs.erase(it) : std::next(it);
    NotifyScreenChanged();
    // Must come last: it deletes w. The handle was copied at the top because it is still needed
    // for this call.
    ReleaseSlot(s, hwnd);
}

// The sibling position a new window takes. A child goes below its
// siblings, so that z-order follows creation order, which is the tab order
// of a dialog's controls; a top-level window goes on top of the windows of
// its kind (topmost windows above the others).
size_t NewSiblingIndex(const Window* parent, const Window* w)
{
    if (parent != S().desktop && parent != S().messageRoot)
        return parent->children.size();
    if (parent != S().desktop || (w->exStyle & WS_EX_TOPMOST))
        return 0;
    // Skips the topmost windows at the front: with two of them, a normal window goes in at index
    // 2, directly below them.
    size_t i = 0;
    while (i < parent->children.size() && (parent->children[i]->exStyle & WS_EX_TOPMOST))
        ++i;
    return i;
}

void CollectDescendants(Window* w, std::vector<HWND>& out)
{
    // Each window comes before its own descendants, and siblings come in z-order; EnumChildWindows
    // reports them in this order.
    for (Window* c : w->children) {
        out.push_back(c->handle);
        CollectDescendants(c, out);
    }
}

// WM_DESTROY goes to the parent first and then down the tree. The children are listed after the
// parent's message, as its handler may already have destroyed some of them.
void SendDestroyMessages(HWND hwnd)
{
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        Lock lock(S().mutex);
        if (Window* w = Find(hwnd))
            for (Window* c : w->children) {
                // Marked early, so that a handler calling DestroyWindow on such a child gets TRUE
                // back at once instead of starting a second round of messages.
                c->destroying = true;
                children.push_back(c->handle);
            }
    }
    for (HWND c : children)
        if (IsWindow(c))
            SendDestroyMessages(c);
}

// The second pass runs the other way: children get WM_NCDESTROY and are freed before their parent,
// so a parent's last message finds no child windows left.
void SendNcDestroyAndFree(HWND hwnd)
{
    std::vector<HWND> children;
    {
        Lock lock(S().mutex);
        if (Window* w = Find(hwnd))
            for (Window* c : w->children)
                children.push_back(c->handle);
    }
    for (HWND c : children)
        if (IsWindow(c))
            SendNcDestroyAndFree(c);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    State& s = S();
    Lock lock(s.mutex);
    // Looked up again, since the handler of the message may have led to the window being freed.
    if (Window* w = Find(hwnd))
        FreeWindow(s, w);
}

void NotifyParents(Window* w, UINT event)
{
    // lock not held; w is only read for its starting values
    HWND child;
    LONG_PTR id;
    std::vector<HWND> targets;
    {
        Lock lock(S().mutex);
        child = w->handle;
        id = w->id;
        if (!w->IsChild() || (w->exStyle & WS_EX_NOPARENTNOTIFY))
            return;
        // Climbs while each ancestor is itself a child that wants notices, and includes the one it
        // stops at. For a button in a panel in a dialog, the panel and then the dialog are told.
        // The desktop and the message root are left out.
        for (Window* p = w->parent; p && p != S().desktop && p != S().messageRoot; p = p->parent) {
            targets.push_back(p->handle);
            if (!p->IsChild() || (p->exStyle & WS_EX_NOPARENTNOTIFY))
                break;
        }
    }
    // Sent from a list of handles once the lock is released, as the ancestors' procedures run
    // here. The id travels as its low 16 bits.
    for (HWND t : targets)
        SendMessage(t, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(event), static_cast<WORD>(id)),
                    reinterpret_cast<LPARAM>(child));
}

bool ByteRangeOk(const std::vector<BYTE>& extra, int index, size_t size)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one. With
    // 8 extra bytes, index 4 is good for a 4-byte value, but not for an 8-byte one (4 + 8 > 8).
    return index >= 0 && static_cast<size_t>(index) + size <= extra.size();
}

// Reads (and with `value`, replaces) a word of a window's extra bytes;
// returns the word as it was.
template <typename T>
T WindowExtraWord(HWND hwnd, int index, const T* value)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !ByteRangeOk(w->extra, index, sizeof(T))) {
        SetLastError(w ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    T old;
    // Copied bytewise because the index need not be aligned for T.
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    if (value)
        std::memcpy(w->extra.data() + index, value, sizeof *value);
    return old;
}

bool EnumTopLevel(DWORD threadId, bool anyThread, WNDENUMPROC proc, LPARAM lParam)
{
    // The handles are gathered under the lock and the callback runs without it. A callback may
    // therefore create or destroy windows: those gone by their turn are skipped, and new ones are
    // not reported.
    std::vector<HWND> list;
    {
        Lock lock(S().mutex);
        for (Window* t : S().desktop->children)
            if (anyThread || t->threadId == threadId)
                list.push_back(t->handle);
    }
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam))
            return false;
    return true;
}

} // namespace

State& S()
{
    // Never destroyed: windows may still be touched from static destructors.
    static State* state = [] {
        // The language runs this initialiser once, even when several threads make the first call
        // together.
        auto* s = new State();
        InitState(*s);
        return s;
    }();
    return *state;
}

void FreeThreadWindows(DWORD threadId)
{
    // Collected first and freed afterwards, since FreeWindow takes windows out of the lists being
    // walked. Only windows directly below the two roots are compared; their children go with them,
    // whatever thread those belong to.
    State& s = S();
    std::vector<Window*> doomed;
    for (Window* root : {s.desktop, s.messageRoot})
        for (Window* t : root->children)
            if (t->threadId == threadId)
                doomed.push_back(t);
    for (Window* w : doomed)
        FreeWindow(s, w);
}

Window* Find(HWND hwnd)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
    // Real handles use 32 bits, so special values such as HWND_TOPMOST (-1) drop out here on a
    // 64-bit platform. HWND_BOTTOM (1) and HWND_BROADCAST (0xFFFF) carry generation 0, which no
    // slot in use has, and fail the comparison below.
    if (v == 0 || (v >> 32) != 0)
        return nullptr;
    uint32_t index = static_cast<uint32_t>(v & ((1u << kSlotBits) - 1));
    uint32_t generation = static_cast<uint32_t>(v >> kSlotBits);
    State& s = S();
    if (index >= s.slots.size())
        return nullptr;
    Slot& slot = s.slots[index];
    // An empty slot and a slot reused since the handle was made both count as no window.
    if (!slot.window || slot.generation != generation)
        return nullptr;
    return slot.window.get();
}

Window* FindOrDesktop(HWND hwnd) { return hwnd ? Find(hwnd) : S().desktop; }

Window* FindOrError(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

std::string Lower(const std::string& text)
{
    std::string out = text;
    // std::tolower is undefined for negative values, which UTF-8 bytes above 127 would be in a
    // signed char; hence the cast.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Window* TopLevelOf(Window* w)
{
    State& s = S();
    // A window directly below a root is its own top level, and so is a root, which has no parent.
    while (w && w->parent && w->parent != s.desktop && w->parent != s.messageRoot)
        w = w->parent;
    return w;
}

bool Visible(const Window* w)
{
    State& s = S();
    // The walk has to end at the desktop. One ancestor without WS_VISIBLE, or a chain that leads
    // to the message root, makes the window invisible; a null pointer gives false as well.
    for (; w && w != s.desktop; w = w->parent)
        if (!(w->style & WS_VISIBLE) || w == s.messageRoot)
            return false;
    return w == s.desktop;
}

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc;
    {
        Lock lock(S().mutex);
        Window* w = Find(hwnd);
        if (!w)
            return 0;
        // Only the pointer is taken under the lock; the call comes after its release, so the
        // procedure may wait for other threads that need the lock.
        proc = w->proc;
    }
    // A window without a procedure, such as the desktop, gets the default handling.
    return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace tev::user

using namespace tev::user;

// ---- classes ------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The short record becomes the long one with no small icon, so both entry points share the
    // checks in Register.
    WNDCLASSEX ex{sizeof(WNDCLASSEX), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                  wc->cbWndExtra,     wc->hInstance,    wc->hIcon,         wc->hCursor,
                  wc->hbrBackground,  wc->lpszMenuName, wc->lpszClassName, nullptr};
    return Register(ex);
}

ATOM RegisterClassEx(const WNDCLASSEX* wc)
{
    if (!wc || wc->cbSize != sizeof(WNDCLASSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Register(*wc);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    State& s = S();
    Lock lock(s.mutex);
    auto cls = FindClass(s, className);
    if (!cls || cls->system || cls->builtin) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (cls->windowCount > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // The key comes from the class's own name, because className may be an atom and not a string.
    // The local pointer keeps the record alive through the erase.
    s.classes.erase(Lower(cls->name));
    return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE, LPCSTR className, WNDCLASSEX* out)
{
    State& s = S();
    Lock lock(s.mutex);
    auto cls = FindClass(s, className);
    if (!cls || !out) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = WNDCLASSEX{sizeof(WNDCLASSEX), cls->style,
                      cls->proc,          static_cast<int>(cls->extra.size()),
                      cls->wndExtra,      cls->instance,
                      cls->icon,          cls->cursor,
                      cls->background,    cls->menuName.empty() ? nullptr : cls->menuName.c_str(),
                      cls->name.c_str(),  cls->iconSmall};
    // The atom serves as the true value. The name and menu strings in the result point into the
    // class record, so they must not be used after the record is gone.
    return cls->atom;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out)
{
    WNDCLASSEX ex{};
    // Filled by way of a local record, so the caller's one stays untouched when the lookup fails.
    if (!out || !GetClassInfoEx(instance, className, &ex))
        return FALSE;
    *out = WNDCLASS{ex.style, ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra,   ex.hInstance,
                    ex.hIcon, ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

int GetClassName(HWND hwnd, char* buffer, int size)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !buffer || size <= 0) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Cuts the name to leave room for the terminator: "Button" in a buffer of 4 becomes "But" and
    // the result is 3.
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index)
{
    Lock lock(S().mutex);
    Window* w = FindOrError(hwnd);
    if (!w)
        return 0;
    WindowClass& c = *w->cls;
    switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA: return c.extra.size();
    case GCW_ATOM: return c.atom;
    default:
        // Other indices address the class's extra bytes. A negative index unknown to the switch
        // fails this check too.
        if (ByteRangeOk(c.extra, index, sizeof(ULONG_PTR))) {
            ULONG_PTR v;
            std::memcpy(&v, c.extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    Lock lock(S().mutex);
    Window* w = FindOrError(hwnd);
    if (!w)
        return 0;
    WindowClass& c = *w->cls;
    // Read before the switch overwrites it. This takes the lock a second time on the same thread,
    // which the recursive mutex allows.
    ULONG_PTR old = GetClassLongPtr(hwnd, index);
    switch (index) {
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c.iconSmall = reinterpret_cast<HICON>(value); break;
    // The class is shared by its windows, but each copied the procedure when it was created, so a
    // new one here reaches only windows made later.
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    default:
        if (!ByteRangeOk(c.extra, index, sizeof(LONG_PTR))) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        std::memcpy(c.extra.data() + index, &value, sizeof value);
    }
    return old;
}

// ---- creation and destruction ---------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    // Builds and links the record under the lock, then releases it and sends the creation
    // messages. From then on a handler may destroy the window, so w is fetched again from the
    // handle after the messages, and the result is null once it is gone.
    State& s = S();
    Lock lock(s.mutex);
    auto cls = FindClass(s, className);
    if (!cls || cls->system) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parentWindow = s.desktop;
    HWND owner = nullptr;
    bool messageOnly = false;
    // The parent argument has three meanings: HWND_MESSAGE puts the window below the message root,
    // WS_CHILD makes it the real parent, and otherwise it names an owner while the window goes
    // below the desktop.
    if (parent == HWND_MESSAGE) {
        parentWindow = s.messageRoot;
        messageOnly = true;
    } else if (style & WS_CHILD) {
        parentWindow = Find(parent);
        // A missing parent and a stale one are told apart only by their error codes; either one
        // ends the creation before a slot is taken.
        if (!parent) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        if (!parentWindow) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    } else if (parent) {
        Window* p = Find(parent);
        if (!p) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // An owner is a top-level window: passing a button of a dialog makes the dialog the owner.
        owner = TopLevelOf(p)->handle;
    }
    if (!(style & WS_CHILD)) {
        // Overlapped windows always have a caption; top-level windows always
        // clip their siblings.
        if (!(style & WS_POPUP)) {
            style |= WS_CAPTION;
            exStyle |= WS_EX_WINDOWEDGE;
        }
        style |= WS_CLIPSIBLINGS;
    }
    bool overlapped = !(style & (WS_CHILD | WS_POPUP)) && !messageOnly;
    if (x == CW_USEDEFAULT) {
        static int cascade = 0;
        if (overlapped) {
            // The default places step diagonally: 32, 56 and so on up to 248 for the tenth window,
            // then 32 again. A default x also replaces the y that was passed.
            x = y = 32 + 24 * (cascade++ % 10);
        } else {
            x = 0;
            y = (y == CW_USEDEFAULT) ? 0 : y;
        }
    }
    if (y == CW_USEDEFAULT)
        y = 0;
    if (width == CW_USEDEFAULT) {
        // On a screen of 1280 by 800 this gives 960 by 600. A default width also replaces the
        // height that was passed.
        width = overlapped ? s.screenWidth * 3 / 4 : 0;
        height = overlapped ? s.screenHeight * 3 / 4 : 0;
    }
    if (height == CW_USEDEFAULT)
        height = 0;

    Window* w = NewWindow(s);
    if (!w) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    w->cls = cls;
    w->proc = cls->proc;
    // Held back until ShowWindow at the end, so the window is not shown before its WM_CREATE is
    // handled. The creation record below still carries the style with the bit.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->parent = parentWindow;
    w->owner = owner;
    w->messageOnly = messageOnly;
    // The same argument is a control id for a child and a menu handle for other windows, which
    // start with id 0.
    w->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menuOrId) : 0;
    w->instance = instance;
    w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    // A placeholder for the early messages; the answer to WM_NCCALCSIZE replaces it.
    w->client = w->rect;
    w->normal = w->rect;
    w->threadId = GetCurrentThreadId();
    cls->windowCount++;
    auto& siblings = parentWindow->children;
    siblings.insert(siblings.begin() + static_cast<ptrdiff_t>(NewSiblingIndex(parentWindow, w)), w);
    HWND hwnd = w->handle;
    // Gives the creating thread its queue, which is made on first use.
    CurrentQueue();
    NotifyScreenChanged();
    // Everything after this point calls hooks or window procedures, which must not run under the
    // lock.
    lock.unlock();

    CREATESTRUCT cs{param,      instance,  menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
                    windowName, className, exStyle};

    if (HasHooks(WH_CBT)) {
        // A class library attaches its object here, before the first message.
        CBT_CREATEWND cbt{&cs, HWND_TOP};
        if (CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) {
            Lock relock(s.mutex);
            // A refused window is freed without WM_NCDESTROY, as its procedure has not received
            // any message yet.
            if (Window* refused = Find(hwnd))
                FreeWindow(s, refused);
            return nullptr;
        }
    }

    if ((style & WS_THICKFRAME) || overlapped) {
        MINMAXINFO mmi{};
        mmi.ptMaxSize = POINT{s.screenWidth, s.screenHeight};
        mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }

    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        // A zero answer to WM_NCCREATE ends it with WM_NCDESTROY alone, whereas a failed WM_CREATE
        // below goes through DestroyWindow and so brings WM_DESTROY as well.
        SendNcDestroyAndFree(hwnd);
        return nullptr;
    }
    RECT rc;
    {
        Lock relock(s.mutex);
        if (!(w = Find(hwnd)))
            return nullptr;
        // Starts as the whole window rectangle in the parent's client coordinates; the
        // WM_NCCALCSIZE handler changes it in place to the client rectangle.
        rc = w->rect;
    }
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
    {
        Lock relock(s.mutex);
        if (!(w = Find(hwnd)))
            return nullptr;
        w->client = rc;
        // The first paint is to cover the frame and the whole client area, background included.
        w->frame = true;
        InvalidateWindow(w, nullptr, true, false);
    }
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    RECT client{};
    {
        Lock relock(s.mutex);
        if (!(w = Find(hwnd)))
            return nullptr;
        // Read again, because the WM_CREATE handler may have resized or moved the window.
        client = w->client;
    }
    SendMessage(
        hwnd, WM_SIZE, SIZE_RESTORED,
        MAKELPARAM(static_cast<WORD>(client.right - client.left), static_cast<WORD>(client.bottom - client.top)));
    // Each coordinate travels as 16 bits: a left edge of -5 is sent as 0xFFFB, and the receiver
    // has to restore the sign.
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(client.left), static_cast<WORD>(client.top)));
    {
        Lock relock(s.mutex);
        if (!(w = Find(hwnd)))
            return nullptr;
    }
    NotifyParents(w, WM_CREATE);
    if ((style & WS_VISIBLE) && IsWindow(hwnd) && !messageOnly) {
        // Children and WS_EX_NOACTIVATE windows are shown without taking the activation from the
        // current window.
        bool activate = !(style & WS_CHILD) && !(exStyle & WS_EX_NOACTIVATE);
        ShowWindow(hwnd, activate ? SW_SHOW : SW_SHOWNA);
    }
    // Showing the window sends messages too, and one of their handlers may have destroyed it.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    State& s = S();
    Window* w;
    bool child, visible;
    {
        Lock lock(s.mutex);
        w = Find(hwnd);
        if (!w || w == s.desktop || w == s.messageRoot) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A window can be destroyed only by the thread that created it, on which its messages are
        // handled.
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A nested call from a WM_DESTROY handler, or a second one for the same window, succeeds
        // without doing anything.
        if (w->destroying)
            return TRUE;
    }
    if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0))
        return FALSE;
    {
        Lock lock(s.mutex);
        // The hook ran without the lock. A window that went away meanwhile gives FALSE, one
        // already being destroyed gives TRUE.
        w = Find(hwnd);
        if (!w || w->destroying)
            return w != nullptr;
        // Set before any message goes out, so that calls from the handlers end at the checks
        // above.
        w->destroying = true;
        child = w->IsChild();
        visible = (w->style & WS_VISIBLE) != 0;
    }
    NotifyParents(w, WM_DESTROY);
    // Owned windows go before their owner, while it still exists. They are listed under both roots
    // first, since each DestroyWindow changes those lists; windows of other threads are left out,
    // as they could not be destroyed from here.
    if (!child) {
        std::vector<HWND> owned;
        {
            Lock lock(s.mutex);
            for (Window* t : s.desktop->children)
                if (t->owner == hwnd && t->threadId == GetCurrentThreadId() && !t->destroying)
                    owned.push_back(t->handle);
            for (Window* t : s.messageRoot->children)
                if (t->owner == hwnd && t->threadId == GetCurrentThreadId() && !t->destroying)
                    owned.push_back(t->handle);
        }
        for (HWND o : owned)
            DestroyWindow(o);
    }
    // Hidden before the destroy messages, while the window is still complete enough to handle
    // those of the hiding.
    if (visible)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    OnWindowDestroyedInput(hwnd);
    // Moving the focus and activation runs other handlers, which may have finished the window off
    // already.
    if (!IsWindow(hwnd))
        return TRUE;
    SendDestroyMessages(hwnd);
    if (IsWindow(hwnd))
        SendNcDestroyAndFree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    Lock lock(S().mutex);
    return Find(hwnd) != nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    Lock lock(S().mutex);
    Window* w = FindOrError(hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = GetCurrentProcessId();
    return w->threadId;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Unlike CallProc, a null procedure gives 0 here and not the default handling.
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// ---- window words ------------------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    Lock lock(S().mutex);
    Window* w = FindOrError(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    // One index, two meanings: the parent of a child, the owner of any other window.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->IsChild() ? w->parent->handle : w->owner);
    case GWLP_ID: return w->id;
    // The step through LONG extends the sign, so a WS_POPUP window, whose style has the top bit
    // set, gives a negative value, just as the 32-bit GetWindowLong does.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default: return WindowExtraWord<LONG_PTR>(hwnd, index, nullptr);
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    State& s = S();
    Lock lock(s.mutex);
    Window* w = Find(hwnd);
    if (!w || w == s.desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        STYLESTRUCT ss{};
        ss.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
        ss.styleNew = static_cast<DWORD>(value);
        // Both style messages go out without the lock, and w may be stale after the first one, so
        // it is fetched again before the field is touched.
        lock.unlock();
        SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        lock.lock();
        if (!(w = Find(hwnd)))
            return 0;
        DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
        old = static_cast<LONG_PTR>(static_cast<LONG>(field));
        // Taken from the record and not from value, because the WM_STYLECHANGING handler may have
        // edited styleNew.
        field = ss.styleNew;
        // Without WS_EX_LAYERED the layered content has no use; clearing it means that setting the
        // style again starts afresh.
        if (index == GWL_EXSTYLE && !(field & WS_EX_LAYERED)) {
            w->layeredShown = w->ulw = false;
            w->lwaFlags = 0;
            w->ulwPixels.clear();
        }
        NotifyScreenChanged();
        lock.unlock();
        SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        return old;
    }
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        // Replaces the procedure of this window alone. The old one is returned so that the new
        // procedure can pass messages on to it through CallWindowProc.
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT:
        if (w->IsChild()) { // Windows leaves children alone here
            return reinterpret_cast<LONG_PTR>(w->parent->handle);
        }
        old = reinterpret_cast<LONG_PTR>(w->owner);
        // The new owner is raised to its top-level window as in CreateWindowEx; a null or stale
        // handle leaves the window without an owner.
        if (Window* o = Find(reinterpret_cast<HWND>(value)))
            w->owner = TopLevelOf(o)->handle;
        else
            w->owner = nullptr;
        return old;
    case GWLP_ID:
        old = w->id;
        w->id = value;
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    default: return WindowExtraWord<LONG_PTR>(hwnd, index, &value);
    }
}

LONG GetWindowLong(HWND hwnd, int index)
{
    // Extra bytes are accessed here as a LONG of 4 bytes, so values at index 0 and index 4 do not
    // overlap, as they would with the 8-byte form.
    if (index >= 0)
        return WindowExtraWord<LONG>(hwnd, index, nullptr);
    if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT) {
        // Pointers do not fit a LONG: as on 64-bit Windows, use the Ptr form.
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    if (index >= 0)
        return WindowExtraWord<LONG>(hwnd, index, &value);
    if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return static_cast<LONG>(SetWindowLongPtr(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
    // Ids and user data keep their sign when widened: -1 stays -1.
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

int GetDlgCtrlID(HWND hwnd)
{
    Lock lock(S().mutex);
    Window* w = Find(hwnd);
    return w && w->IsChild() ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND dialog, int id)
{
    Lock lock(S().mutex);
    Window* w = FindOrError(dialog);
    if (!w)
        return nullptr;
    // Looks at direct children only. With duplicate ids the one highest in the z-order wins, which
    // for untouched children is the one created first.
    for (Window* c : w->children)
        if (static_cast<int>(c->id) == id)
            return c->handle;
    return nullptr;
}

// ---- relations ---------------------------------------------------------------------------

HWND GetDesktopWindow() { return S().desktop->handle; }

HWND GetParent(HWND hwnd)
{
    Lock lock(S().mutex);
    Window* w = FindOrError(hwnd);
    if (!w)
        return nullptr;
    // An overlapped window reports no parent even when it has an owner; only popups show theirs
    // here. GetWindow with GW_OWNER gives the owner in both cases.
    if (w->IsChild())
        return w->parent->handle;
    if (w->style & WS_POPUP)
        return w->owner;
    return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT kind)
{
    State& s = S();
    Lock lock(s.mutex);
    Window* w = Find(hwnd);
    if (!w || w == s.desktop)
        return nullptr;
    switch (kind) {
    // Gives the true parent, which for a top-level window is the desktop, where GetParent would
    // give the owner or null.
    case GA_PARENT: return w->parent ? w->parent->handle : nullptr;
    case GA_ROOT: return TopLevelOf(w)->handle;
    case GA_ROOTOWNER: {
        Window* t = TopLevelOf(w);
        // Climbs from owner to owner: a message box owned by a dialog that the main window owns
        // leads to the main window. Find returns null for a missing owner, which ends the loop.
        while (Window* o = Find(t->owner))
            t = o;
        return t->handle;
    }
    default: return nullptr;
    }
}

HWND SetParent(HWND hwnd, HWND newParent)
{
    State& s = S();
    Lock lock(s.mutex);
    Window* w = Find(hwnd);
    Window* p = newParent == HWND_MESSAGE ? s.messageRoot : FindOrDesktop(newParent);
    if (!w || !p || w == s.desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A window cannot go below itself or one of its descendants. The loop this would close in the
    // parent links would keep walks such as TopLevelOf from ending.
    for (Window* a = p; a; a = a->parent)
        if (a == w) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    Window* old = w->parent;
    if (old != p) {
        auto& siblings = old->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
        w->parent = p;
        w->messageOnly = p == s.messageRoot;
        // The parent link is set before this, and the place follows the same rule as for a new
        // window: last among children, in front of the normal windows at the top level.
        p->children.insert(p->children.begin() + static_cast<ptrdiff_t>(NewSiblingIndex(p, w)), w);
        if (p == s.desktop || p == s.messageRoot) {
            if (w->backing == nullptr)
                InvalidateWindow(w, nullptr, true, true);
        } else {
            // Backing stores belong to top-level windows; once it is inside another window it no
            // longer needs its own.
            DropBackingStores(w);
        }
        // The old parent has to repaint the area the window covered.
        if (old != s.desktop && old != s.messageRoot)
            InvalidateWindow(old, nullptr, true, true);
        InvalidateWindow(w, nullptr, true, true);
        NotifyScreenChanged();
    }
    // The previous parent, which for a top-level window is the desktop's handle and not null. It
    // is also returned when nothing changed.
    return old->handle;
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    State& s = S();
    Lock lock(s.mutex);
    Window* w = FindOrError(hwnd);
    if (!w)
        return nullptr;
    auto siblings = [&]() -> const std::vector<Window*>& {
        // Gives the reference something lasting to point to for a root, which has no siblings.
        static const std::vector<Window*> none;
        return w->parent ? w->parent->children : none;
    };
    switch (relation) {
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->handle;
    case GW_OWNER: return w->owner;
    case GW_HWNDFIRST: return siblings().empty() ? nullptr : siblings().front()->handle;
    case GW_HWNDLAST: return siblings().empty() ? nullptr : siblings().back()->handle;
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        const auto& list = siblings();
        auto it = std::find(list.begin(), list.end(), w);
        if (it == list.end())
            return nullptr;
        if (relation == GW_HWNDNEXT)
            return (it + 1) == list.end() ? nullptr : (*(it + 1))->handle;
        // The front of the list is the top of the z-order, so the previous window is the one
        // directly above; the topmost one has none.
        return it == list.begin() ? nullptr : (*(it - 1))->handle;
    }
    case GW_ENABLEDPOPUP:
        // The first match is the highest in the z-order, as the desktop's list runs from top to
        // bottom.
        for (Window* t : s.desktop->children)
            if (t->owner == hwnd && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED))
                return t->handle;
        return nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    Lock lock(S().mutex);
    Window* w = FindOrDesktop(hwnd);
    return w && !w->children.empty() ? w->children.front()->handle : nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    Lock lock(S().mutex);
    Window* p = Find(parent);
    Window* w = Find(hwnd);
    if (!p || !w)
        return FALSE;
    // The climb ends at the first window without WS_CHILD, so an owned popup does not count as a
    // child of its owner. A window is not its own child either.
    for (; w && w->IsChild(); w = w->parent)
        if (w->parent == p)
            return TRUE;
    return FALSE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> list;
    {
        Lock lock(S().mutex);
        Window* p = FindOrDesktop(parent);
        if (!p || !proc)
            return FALSE;
        CollectDescendants(p, list);
    }
    // Stopping early still returns TRUE here, while EnumWindows and EnumThreadWindows report a
    // stop as FALSE.
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam))
            break;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) { return proc && EnumTopLevel(0, true, proc, lParam); }

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    return proc && EnumTopLevel(threadId, false, proc, lParam);
}

HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName)
{
    State& s = S();
    Lock lock(s.mutex);
    Window* p = parent == HWND_MESSAGE ? s.messageRoot : FindOrDesktop(parent);
    if (!p)
        return nullptr;
    auto cls = className ? FindClass(s, className) : nullptr;
    // An unknown class matches nothing; without this return the null pointer would mean that any
    // class will do.
    if (className && !cls)
        return nullptr;
    // The search begins behind childAfter. If that window is not a direct child of the parent, it
    // never begins and the result is null.
    bool started = childAfter == nullptr;
    for (Window* c : p->children) {
        if (!started) {
            started = c->handle == childAfter;
            continue;
        }
        if (cls && c->cls != cls)
            continue;
        // Compares the stored text, case included, without asking the window by WM_GETTEXT, as the
        // lock is held here.
        if (windowName && c->text != windowName)
            continue;
        return c->handle;
    }
    return nullptr;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) { return FindWindowEx(nullptr, nullptr, className, windowName); }

// ---- text -----------------------------------------------------------------------------------

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Null text is sent as the empty string, so handlers of WM_SETTEXT get a valid pointer from
    // here.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND hwnd, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Ends the string first, so a failed lookup leaves the caller with empty text.
    buffer[0] = 0;
    DWORD thread;
    {
        Lock lock(S().mutex);
        Window* w = FindOrError(hwnd);
        if (!w)
            return 0;
        thread = w->threadId;
        if (thread != GetCurrentThreadId()) {
            // Windows of other threads: the stored text, without a message.
            size_t n = std::min(w->text.size(), static_cast<size_t>(size - 1));
            // Moves the cut back to the start of a UTF-8 character. "aé" has 3 bytes; with a
            // buffer of 3 the cut at 2 would split the é, so n drops to 1 and the result is "a".
            while (n > 0 && n < w->text.size() && (static_cast<unsigned char>(w->text[n]) & 0xC0) == 0x80)
                --n;
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = 0;
            return static_cast<int>(n);
        }
    }
    // For a window of the calling thread the procedure answers, which may give other text than the
    // stored one.
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    {
        Lock lock(S().mutex);
        Window* w = FindOrError(hwnd);
        if (!w)
            return 0;
        if (w->threadId != GetCurrentThreadId())
            return static_cast<int>(w->text.size());
    }
    // The lock is released by now, as the window's procedure runs for this message.
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowText(item, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing control leaves an empty string and not old buffer contents.
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowText(item, buffer, size));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessage(item, BM_SETCHECK, check, 0);
    // Tells only that the control exists; what it made of the message is not looked at.
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    // A missing control gives 0, the same as one that is not checked.
    return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}
