/*
 * Keeps four solid GDI brushes in one static array indexed by ProgramBrush, so the colour list
 * must keep the order of that enum.
 */
#include "mainframe/ProgramBrushes.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Window.h"

namespace {

HBRUSH g_brushes[4] = {};

// The system's window colour as it was when the program started.
COLORREF WindowColorAtStart()
{
    static const COLORREF color = ::GetSysColor(COLOR_WINDOW);
    return color;
}

} // namespace

void CreateProgramBrushes()
{
    // Deleting first lets this be called again without leaking the brushes of the earlier call.
    DeleteProgramBrushes();
    const COLORREF colors[] = {RGB(192, 192, 192), WindowColorAtStart(), RGB(124, 124, 124), RGB(1, 1, 1)};
    for (int i = 0; i < 4; ++i)
        g_brushes[i] = ::CreateSolidBrush(colors[i]);
}

void DeleteProgramBrushes()
{
    for (HBRUSH& brush : g_brushes) {
        if (brush)
            ::DeleteObject(brush);
        brush = nullptr;
    }
}

HBRUSH GetProgramBrush(ProgramBrush brush) { return g_brushes[static_cast<int>(brush)]; }
