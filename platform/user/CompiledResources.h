// The program's compiled resources (ResourceData.h): menus, accelerator
// tables, dialog templates and icons, found by numeric id
// (MAKEINTRESOURCE) or by their symbolic name. `instance` is ignored: the
// program has one module.
#pragma once

#include "platform/user/ResourceData.h"

#include <string>
#include <vector>

constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// A new menu (the caller destroys it), null when there is no such resource.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
// The first popup of a menu resource on its own (the caller destroys it),
// null without the resource or a popup in it.
HMENU LoadFirstPopup(LPCSTR name);
// The table, made once and shared for the rest of the run; destroying it
// leaves it in place.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
const ResourceDialog* FindResourceDialog(LPCSTR name);
// The id of a symbolic resource name (exact case), -1 when there is none;
// the name of an id, empty when there is none.
int ResourceIdForName(const char* name);
std::string ResourceNameForId(int id);

// The program's cursor resources: LoadCursor gives MakeCursorHandle(id) for
// them. The image of such a cursor, straight (not premultiplied) BGRA rows
// from the top, for the presenter; false for the system's shapes.
const ResourceCursor* FindResourceCursor(UINT id);
struct CursorImage {
    int width = 0;
    int height = 0;
    POINT hotSpot{};
    std::vector<uint32_t> pixels; // 0xAARRGGBB
};
bool GetCursorImage(HCURSOR cursor, CursorImage* image);

// The system's icons: LoadIcon without a module gives them, 32 x 32.
inline const LPCSTR IDI_HAND = MAKEINTRESOURCE(32513);
inline const LPCSTR IDI_QUESTION = MAKEINTRESOURCE(32514);
inline const LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline const LPCSTR IDI_ASTERISK = MAKEINTRESOURCE(32516);

// Icons are shared: LoadIcon gives the same handle each time and
// DestroyIcon leaves shared icons alone.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// A new icon that takes over a 32-bit top-down DIB section of premultiplied
// pixels; DestroyIcon frees it. Null when the bitmap is not such a section.
HICON CreateIconFromPremultiplied(HBITMAP bitmap);
BOOL DestroyIcon(HICON icon);
BOOL GetIconSize(HICON icon, SIZE* size);
constexpr UINT DI_NORMAL = 0x3;
// Blends the icon onto the DC at its own size (cx, cy 0) or scaled.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH background, UINT flags);
inline BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}
