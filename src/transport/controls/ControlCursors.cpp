/*
 * Looks a cursor up by number, then falls back on the caller's standard one.
 */
#include "transport/controls/ControlCursors.h"

HCURSOR LoadProgramCursor(UINT id, LPCSTR standard)
{
    if (HCURSOR cursor = LoadCursor(nullptr, MAKEINTRESOURCE(id)))
        return cursor;
    return standard ? LoadCursor(nullptr, standard) : nullptr;
}
