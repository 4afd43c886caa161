// Internals the standard controls share: one object per control window
// behind its first window word, notifications to the parent, the colours the
// parent chooses, fonts and measuring.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/user/CommonControls.h"
#include "platform/user/Controls.h"
#include "platform/user/DialogNavigation.h"
#include "platform/user/Input.h"
#include "platform/user/Paint.h"
#include "platform/user/UserInternal.h"

#include <string>

namespace tev::user {

// The caret is lifted while its owner paints (Caret.cpp).
void LiftCaretForPaint(HWND hwnd);
void RestoreCaretAfterPaint(HWND hwnd);

// WM_COMMAND with the control's id and `code` to its parent.
void NotifyCommand(HWND control, WORD code);
// WM_NOTIFY to the parent, filling in the header; the parent's answer.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code);
// The brush (and DC colours) the parent wants through `ctlColorMsg`.
HBRUSH ParentBrush(HWND control, HDC dc, UINT ctlColorMsg);
std::string WindowTextOf(HWND hwnd);
inline DWORD WindowStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
// Sends WM_DRAWITEM to the parent; false when there is none.
bool SendDrawItem(HWND control, DRAWITEMSTRUCT* item);

// A memory DC with a font selected, for measuring text outside painting.
class TextMeasure {
public:
    explicit TextMeasure(HFONT font);
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;
    HDC dc() const { return m_dc; }
    int Width(const char* text, size_t bytes) const;
    int Width(const std::string& text) const { return Width(text.data(), text.size()); }
    int LineHeight() const;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// The timer a control sets on its own window while a held press repeats.
constexpr UINT_PTR kRepeatTimer = 1;

// The base of the controls' window objects. The object lives from
// WM_NCCREATE to WM_NCDESTROY; `Handle` gets every message in between.
class ControlBase {
public:
    explicit ControlBase(HWND hwnd) : m_hwnd(hwnd) {}
    virtual ~ControlBase() = default;
    ControlBase(const ControlBase&) = delete;
    ControlBase& operator=(const ControlBase&) = delete;
    virtual LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    HWND hwnd() const { return m_hwnd; }
    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE)); }
    int Id() const { return GetDlgCtrlID(m_hwnd); }
    HFONT Font() const { return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
    RECT Client() const;
    void Invalidate() const { InvalidateRect(m_hwnd, nullptr, TRUE); }
    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(m_hwnd, msg, wParam, lParam); }
    // WM_PAINT through BeginPaint/EndPaint, calling Paint with the DC.
    void PaintNow();
    virtual void Paint(HDC) {}
    virtual void FontChanged() {}

private:
    HWND m_hwnd;
    HFONT m_font = nullptr;
};

template <class Control>
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<ControlBase*>(GetWindowLongPtr(hwnd, 0));
    if (!self && msg == WM_NCCREATE) {
        self = new Control(hwnd);
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(self));
    }
    if (!self)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtr(hwnd, 0, 0);
        delete self;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    return self->Handle(msg, wParam, lParam);
}

// A control that works another window (a combo box its edit field, an
// up-down control its buddy) puts `proc` in front of that window's own
// procedure, kept in the property `prop`; `proc` passes the rest on with
// CallChained. The property goes with the window.
void ChainProc(HWND window, WNDPROC proc, const char* prop);
LRESULT CallChained(HWND window, const char* prop, UINT msg, WPARAM wParam, LPARAM lParam);

// Shows `dialog` and runs a loop with dialog keys (IsDialogMessage) until
// `*done` or until the dialog is destroyed (with its owner), with `owner` (its top-level window) disabled meanwhile;
// the dialog is destroyed at the end. A WM_QUIT ends the run early (false) and is posted again for the outer loop.
bool RunDialogLoop(HWND dialog, HWND owner, HWND focus, const bool* done);

// A built-in class whose windows keep one object pointer.
void RegisterControlClass(State& s, const char* name, WNDPROC proc, UINT classStyle, LPCSTR cursor);
// The classes of each control family (lock held, at start-up).
void RegisterEditClasses(State& s);
void RegisterListClasses(State& s);
void RegisterComboClass(State& s);
void RegisterScrollBarClass(State& s);
void RegisterUpDownClass(State& s);
void RegisterTrackbarClass(State& s);
void RegisterStatusBarClass(State& s);
void RegisterTabClass(State& s);
void RegisterListViewClasses(State& s);
void RegisterTreeViewClass(State& s);
void RegisterHeaderClass(State& s);
void RegisterDateTimeClass(State& s);
void RegisterMonthCalendarClass(State& s);
void RegisterRichEditClass(State& s);
void RegisterMdiClientClass(State& s);
// What a combo box's list tells the combo box besides LBN_*: an item was
// picked with the mouse, or a click fell outside the dropped list.
constexpr WORD kListPicked = 0x7F00;
constexpr WORD kListCancelled = 0x7F01;

// UTF-8 steps: the start of the code point after / before `pos`.
size_t NextCodePoint(const std::string& text, size_t pos);
size_t PreviousCodePoint(const std::string& text, size_t pos);
// A UTF-16 unit typed (WM_CHAR) as UTF-8; surrogate pairs are joined
// through `pendingHigh`. Empty while a pair is incomplete.
std::string TypedText(UINT unit, UINT* pendingHigh);

} // namespace tev::user
