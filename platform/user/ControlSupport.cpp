/*
 * Shared groundwork for controls and dialogs: messages to the parent, text measuring, common
 * message handling, window procedure chains, a modal loop, class registration and UTF-8 helpers.
 * Parents are told through SendMessage, so their handler has finished when a notifying helper
 * returns. ControlBase::Handle answers the common messages and hands the rest to Default, while
 * WM_PAINT runs through PaintNow to Paint. ChainProc and CallChained work as a pair through a
 * window property that holds the previous procedure.
 */
#include "platform/user/ControlSupport.h"

#include "platform/user/DialogNavigation.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/WindowData.h"

namespace tev::user {

// The id is cut to 16 bits and shares wParam with the code: id 5 with code 2 arrives as
// 0x00020005. Without a parent nothing is sent.
void NotifyCommand(HWND control, WORD code)
{
    if (HWND parent = GetParent(control))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                    reinterpret_cast<LPARAM>(control));
}

// Only the three common fields are written, so `header` may be the start of a larger structure
// whose other fields the caller has filled in. The result is the parent's answer, 0 without a
// parent.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code)
{
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header->code = code;
    HWND parent = GetParent(control);
    return parent ? SendMessage(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

// The parent gets the DC as well, so it can set text colours there before it answers. A null
// answer falls back to the default brush.
HBRUSH ParentBrush(HWND control, HDC dc, UINT ctlColorMsg)
{
    HWND parent = GetParent(control);
    auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, ctlColorMsg, reinterpret_cast<WPARAM>(dc),
                                                               reinterpret_cast<LPARAM>(control)))
                        : nullptr;
    if (!brush)
        brush = reinterpret_cast<HBRUSH>(
            DefWindowProc(control, ctlColorMsg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    return brush;
}

std::string WindowTextOf(HWND hwnd)
{
    // One byte more for the terminator, which the resize then cuts off: "abc" takes a buffer of 4
    // and ends with size 3.
    std::string text(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// True means only that a parent was asked, not that it drew anything. The caller fills in the
// remaining fields first.
bool SendDrawItem(HWND control, DRAWITEMSTRUCT* item)
{
    HWND parent = GetParent(control);
    if (!parent)
        return false;
    item->CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    item->hwndItem = control;
    SendMessage(parent, WM_DRAWITEM, item->CtlID, reinterpret_cast<LPARAM>(item));
    return true;
}

// The font stays selected for the object's whole life, so it must outlive it. m_dc has to be
// declared before m_old, whose initialiser uses it.
TextMeasure::TextMeasure(HFONT font) : m_dc(CreateCompatibleDC(nullptr)), m_old(SelectObject(m_dc, font)) {}

TextMeasure::~TextMeasure()
{
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
}

int TextMeasure::Width(const char* text, size_t bytes) const
{
    SIZE size{};
    GetTextExtentPoint32(m_dc, text, static_cast<int>(bytes), &size);
    return size.cx;
}

int TextMeasure::LineHeight() const
{
    TEXTMETRIC tm{};
    GetTextMetrics(m_dc, &tm);
    return tm.tmHeight;
}

RECT ControlBase::Client() const
{
    RECT rc{};
    GetClientRect(m_hwnd, &rc);
    return rc;
}

void ControlBase::PaintNow()
{
    PAINTSTRUCT ps;
    if (HDC dc = BeginPaint(m_hwnd, &ps)) {
        HGDIOBJ old = SelectObject(dc, Font());
        Paint(dc);
        SelectObject(dc, old);
        EndPaint(m_hwnd, &ps);
    }
}

LRESULT ControlBase::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: PaintNow(); return 0;
    case WM_ERASEBKGND: return 1; // painting covers it all
    case WM_SETFONT:
        // Only the handle is kept. FontChanged runs before the repaint is requested, and the low
        // word of lParam says whether one is wanted.
        m_font = reinterpret_cast<HFONT>(wParam);
        FontChanged();
        if (LOWORD(static_cast<DWORD>(lParam)))
            Invalidate();
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font);
    case WM_ENABLE: Invalidate(); return 0;
    default: return Default(msg, wParam, lParam);
    }
}

// The old procedure is stored before the new one goes in, so no message can reach `proc` without
// it. Each chain on a window needs its own property name, or the stored procedure is overwritten.
void ChainProc(HWND window, WNDPROC proc, const char* prop)
{
    SetProp(window, prop, reinterpret_cast<HANDLE>(GetWindowLongPtr(window, GWLP_WNDPROC)));
    SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

LRESULT CallChained(HWND window, const char* prop, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Fetched before the removal, because the old procedure must still see WM_NCDESTROY.
    auto proc = reinterpret_cast<WNDPROC>(GetProp(window, prop));
    if (msg == WM_NCDESTROY)
        RemoveProp(window, prop);
    return proc ? CallWindowProc(proc, window, msg, wParam, lParam) : DefWindowProc(window, msg, wParam, lParam);
}

// Runs until a handler sets *done, the dialog is destroyed or WM_QUIT arrives; only the last gives
// false. True can therefore come with *done still unset.
bool RunDialogLoop(HWND dialog, HWND owner, HWND focus, const bool* done)
{
    // Disabling a child alone would leave the rest of its window usable, so the root is taken. An
    // owner that was already disabled, as under nested dialogs, stays so afterwards.
    owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    if (focus)
        FocusDialogControl(focus);
    MSG msg;
    bool quit = false;
    // A dialog destroyed with its owner ends the loop unanswered.
    while (!*done && IsWindow(dialog)) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            quit = true;
            break;
        }
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // Enabled before the dialog goes, since activation could otherwise pass to some other window.
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    if (owner && IsWindow(owner))
        SetActiveWindow(owner);
    // This loop has consumed WM_QUIT; posting it again lets the outer loop end too, with the same
    // exit code.
    if (quit)
        PostQuitMessage(static_cast<int>(msg.wParam));
    return !quit;
}

void RegisterControlClass(State& s, const char* name, WNDPROC proc, UINT classStyle, LPCSTR cursor)
{
    auto cls = std::make_shared<WindowClass>();
    cls->atom = s.nextAtom++;
    cls->name = name;
    cls->style = classStyle;
    cls->proc = proc;
    cls->wndExtra = sizeof(LONG_PTR);
    cls->cursor = LoadCursor(nullptr, cursor);
    cls->builtin = true;
    // Keyed by the lower-case name; an entry already there is replaced.
    s.classes[Lower(name)] = cls;
}

size_t NextCodePoint(const std::string& text, size_t pos)
{
    if (pos >= text.size())
        return text.size();
    ++pos;
    // Bytes of the form 10xxxxxx continue a character: in C3 A9, position 0 moves on to 2.
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
        ++pos;
    return pos;
}

size_t PreviousCodePoint(const std::string& text, size_t pos)
{
    if (pos == 0)
        return 0;
    pos = std::min(pos, text.size()) - 1;
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
        --pos;
    return pos;
}

// Turns UTF-16 units, fed one at a time, into UTF-8. The caller keeps *pendingHigh between calls,
// 0 at the start; a high surrogate gives an empty string and waits there.
std::string TypedText(UINT unit, UINT* pendingHigh)
{
    uint32_t cp = unit;
    if (unit >= 0xD800 && unit < 0xDC00) {
        *pendingHigh = unit;
        return {};
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (!*pendingHigh)
            return {};
        // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
        cp = 0x10000 + ((*pendingHigh - 0xD800) << 10) + (unit - 0xDC00);
    }
    *pendingHigh = 0;
    std::string out;
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

} // namespace tev::user
