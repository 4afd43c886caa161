/*
 * Draws a thread's caret by inverting pixels, so inverting the same rectangle a second time erases
 * it. The drawn flag tells which of the two states the screen is in, and code that moves, hides or
 * destroys the caret lifts it first, while the old rectangle is still known. The blink timer, the
 * paint hooks and the public calls work on one thread_local record; only the blink interval is
 * shared between threads.
 */
#include "platform/user/Caret.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/ControlSupport.h"
#include "platform/user/Paint.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"

#include <atomic>

namespace {

struct Caret {
    HWND owner = nullptr;
    int width = 1;
    int height = 16;
    POINT pos{};
    int hidden = 1;     // ShowCaret/HideCaret nesting; shown at 0
    bool drawn = false; // its rectangle is inverted now
    bool painting = false;
    UINT_PTR blinkTimer = 0;
};

thread_local Caret t_caret;
std::atomic<UINT> g_blinkMs{530};

void Invert(Caret& c)
{
    if (!IsWindow(c.owner))
        return;
    HDC dc = GetDC(c.owner);
    PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
    ReleaseDC(c.owner, dc);
    c.drawn = !c.drawn;
}

void Lift(Caret& c)
{
    if (c.drawn)
        Invert(c);
}

// Draws it when it should show, and starts the blink over from "on".
void Settle(Caret& c)
{
    if (c.hidden == 0 && !c.painting && !c.drawn)
        Invert(c);
}

void CALLBACK Blink(HWND, UINT, UINT_PTR, DWORD)
{
    Caret& c = t_caret;
    if (c.hidden == 0 && !c.painting)
        Invert(c);
}

void StopBlinking(Caret& c)
{
    if (c.blinkTimer)
        KillTimer(nullptr, c.blinkTimer);
    c.blinkTimer = 0;
}

} // namespace

namespace tev::user {

// Pixels repainted under an inverted rectangle would make the next inversion leave a mark, so the
// caret comes off before painting starts and Blink stays away until it ends.
void LiftCaretForPaint(HWND hwnd)
{
    Caret& c = t_caret;
    if (c.owner == hwnd && !c.painting) {
        Lift(c);
        c.painting = true;
    }
}

void RestoreCaretAfterPaint(HWND hwnd)
{
    Caret& c = t_caret;
    if (c.owner == hwnd && c.painting) {
        c.painting = false;
        Settle(c);
    }
}

} // namespace tev::user

BOOL CreateCaret(HWND owner, HBITMAP, int width, int height)
{
    if (!IsWindow(owner))
        return FALSE;
    DestroyCaret();
    Caret& c = t_caret;
    c = Caret{};
    c.owner = owner;
    c.width = width > 0 ? width : 1;
    c.height = height > 0 ? height : 16;
    c.blinkTimer = SetTimer(nullptr, 0, g_blinkMs, Blink);
    return TRUE;
}

BOOL DestroyCaret()
{
    Caret& c = t_caret;
    if (!c.owner)
        return FALSE;
    // Lifting needs the owner and position, and stopping needs the timer id, so both come before
    // the reset.
    Lift(c);
    StopBlinking(c);
    c = Caret{};
    return TRUE;
}

BOOL ShowCaret(HWND owner)
{
    Caret& c = t_caret;
    if (!c.owner || (owner && owner != c.owner) || c.hidden == 0)
        return FALSE;
    // A new caret has hidden at 1; if HideCaret makes it 2, two ShowCaret calls are needed before
    // it is drawn.
    if (--c.hidden == 0)
        Settle(c);
    return TRUE;
}

BOOL HideCaret(HWND owner)
{
    Caret& c = t_caret;
    if (!c.owner || (owner && owner != c.owner))
        return FALSE;
    if (c.hidden++ == 0)
        Lift(c);
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    Caret& c = t_caret;
    if (!c.owner)
        return FALSE;
    if (c.pos.x == x && c.pos.y == y)
        return TRUE;
    Lift(c);
    c.pos = POINT{x, y};
    Settle(c);
    return TRUE;
}

BOOL GetCaretPos(POINT* pos)
{
    if (!pos)
        return FALSE;
    *pos = t_caret.pos;
    return TRUE;
}

BOOL SetCaretBlinkTime(UINT ms)
{
    if (ms == 0)
        return FALSE;
    // Timers already running on other threads keep their old interval; those threads read the new
    // one at their next CreateCaret.
    g_blinkMs = ms;
    Caret& c = t_caret;
    if (c.blinkTimer) {
        StopBlinking(c);
        c.blinkTimer = SetTimer(nullptr, 0, ms, Blink);
    }
    return TRUE;
}

UINT GetCaretBlinkTime() { return g_blinkMs; }
