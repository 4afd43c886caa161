/*
 * Answers the Win32 resource calls from tables built into the program, looked up by number or
 * name. Menus are built anew for each caller, while accelerator tables and loaded icons are made
 * on first use, kept under one mutex and handed out again as the same handle. An icon handle is
 * only a counter value that leads to a premultiplied 32-bit bitmap, which the size, drawing and
 * destroying calls look up. Icons made from a caller's bitmap are the exception to sharing:
 * DestroyIcon really frees those.
 */
#include "platform/user/CompiledResources.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Resources.h"
#include "platform/user/UserInternal.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace {

// Whether a resource of this id and name is the one asked for.
template <class Resource>
bool Matches(const Resource& r, LPCSTR name)
{
    // A null name must be caught first, since IS_INTRESOURCE would take it for the number 0. Text
    // names are compared exactly, including case.
    if (!name)
        return false;
    if (IS_INTRESOURCE(name))
        return r.id == static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    return r.name && std::strcmp(r.name, name) == 0;
}

// The first match wins; a miss also sets the last error for the caller.
template <class Resource>
const Resource* FindIn(const Resource* table, size_t count, LPCSTR name)
{
    for (size_t i = 0; i < count; ++i)
        if (Matches(table[i], name))
            return &table[i];
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

// Adds items[*index...] of `depth` to the menu, each popup with the deeper
// items that follow it.
void BuildMenu(HMENU menu, const ResourceMenu& source, int* index, int depth)
{
    // The items are a flat list in which a popup's children follow it one level deeper. The index
    // is shared by all levels: for File (0), Open (1), Exit (1), Help (0), the inner call takes
    // Open and Exit, stops at Help, and the outer loop goes on from there.
    while (*index < source.count && source.items[*index].depth == depth) {
        const ResourceMenuItem& item = source.items[(*index)++];
        if (item.flags & MF_POPUP) {
            HMENU popup = CreatePopupMenu();
            BuildMenu(popup, source, index, depth + 1);
            AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), item.text);
        } else {
            AppendMenu(menu, item.flags, item.id, item.text);
        }
    }
}

struct SharedHandles {
    // Guards all the members below. It isn't recursive, so code that holds it must not call
    // IconBitmap, LoadIcon or DestroyIcon.
    std::mutex mutex;
    std::map<const void*, HACCEL> accelerators;
    std::map<const void*, HICON> icons;   // by resource
    std::map<UINT, HICON> systemIcons;    // by IDI_ id
    std::map<HICON, HBITMAP> iconBitmaps; // premultiplied 32-bit pictures
    std::set<HICON> ownIcons;             // made for a caller, freed by DestroyIcon
    // Starts above 0xFFFF, out of the range of integer resource ids.
    uintptr_t nextIcon = 0x20000;
};

SharedHandles& Shared()
{
    // Never deleted, so it still works for code that runs while static objects are destroyed.
    static auto* shared = new SharedHandles;
    return *shared;
}

HBITMAP IconBitmap(HICON icon)
{
    std::lock_guard lock(Shared().mutex);
    auto it = Shared().iconBitmaps.find(icon);
    return it == Shared().iconBitmaps.end() ? nullptr : it->second;
}

} // namespace

HMENU LoadMenu(HINSTANCE, LPCSTR name)
{
    const ResourceMenu* source = FindIn(g_ResourceMenus, g_ResourceMenuCount, name);
    if (!source)
        return nullptr;
    HMENU menu = CreateMenu();
    int index = 0;
    BuildMenu(menu, *source, &index, 0);
    return menu;
}

HMENU LoadFirstPopup(LPCSTR name)
{
    HMENU bar = LoadMenu(nullptr, name);
    HMENU popup = bar ? GetSubMenu(bar, 0) : nullptr;
    // DestroyMenu also destroys submenus, so the popup is detached first. It then belongs to the
    // caller.
    if (popup)
        RemoveMenu(bar, 0, MF_BYPOSITION);
    if (bar)
        DestroyMenu(bar);
    return popup;
}

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name)
{
    const ResourceAccelerators* source = FindIn(g_ResourceAccelerators, g_ResourceAcceleratorCount, name);
    if (!source)
        return nullptr;
    std::lock_guard lock(Shared().mutex);
    // Keyed by the resource's address, so asking by number or by name gives the same table.
    HACCEL& table = Shared().accelerators[source];
    if (!table)
        table = tev::user::CreateLoadedAcceleratorTable(source->entries, source->count);
    return table;
}

const ResourceDialog* FindResourceDialog(LPCSTR name) { return FindIn(g_ResourceDialogs, g_ResourceDialogCount, name); }

int ResourceIdForName(const char* name)
{
    if (!name)
        return -1;
    const ResourceName* end = g_ResourceNames + g_ResourceNameCount;
    // Binary search, so g_ResourceNames must be sorted in strcmp order; an unsorted entry could be
    // missed.
    const ResourceName* at = std::lower_bound(
        g_ResourceNames, end, name, [](const ResourceName& r, const char* n) { return std::strcmp(r.name, n) < 0; });
    return at != end && std::strcmp(at->name, name) == 0 ? int(at->id) : -1;
}

std::string ResourceNameForId(int id)
{
    // The table is ordered by name, not id, so this goes through it in turn; if several names
    // share an id, the first is returned.
    for (size_t i = 0; i < g_ResourceNameCount; ++i)
        if (int(g_ResourceNames[i].id) == id)
            return g_ResourceNames[i].name;
    return {};
}

namespace {

// The system's icons, drawn once as the message boxes draw theirs: the
// picture on a key colour that becomes transparent.
HICON SystemIcon(UINT id)
{
    UINT bits = 0;
    switch (id) { // IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK
    case 32513: bits = MB_ICONHAND; break;
    case 32514: bits = MB_ICONQUESTION; break;
    case 32515: bits = MB_ICONEXCLAMATION; break;
    case 32516: bits = MB_ICONASTERISK; break;
    default: return nullptr;
    }
    std::lock_guard lock(Shared().mutex);
    HICON& icon = Shared().systemIcons[id];
    if (icon)
        return icon;
    constexpr int size = kMessageBoxIconSize;
    constexpr uint32_t key = 0x00FF00FF;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    // A negative height stores the rows top down.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap || !pixels)
        return nullptr;
    auto* p = static_cast<uint32_t*>(pixels);
    std::fill(p, p + size * size, key);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DrawMessageBoxIcon(dc, bits, 0, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Drawing doesn't give a usable alpha, so it is set here: 0x00FF00FF becomes 0, and 0x00FFFF00
    // becomes 0xFFFFFF00. Fully opaque or fully clear pixels need no premultiplying.
    for (int i = 0; i < size * size; ++i)
        p[i] = (p[i] & 0xFFFFFF) == key ? 0 : (p[i] | 0xFF000000u);
    icon = reinterpret_cast<HICON>(Shared().nextIcon++);
    Shared().iconBitmaps[icon] = bitmap;
    return icon;
}

} // namespace

const ResourceCursor* FindResourceCursor(UINT id)
{
    for (size_t i = 0; i < g_ResourceCursorCount; ++i)
        if (g_ResourceCursors[i].id == id)
            return &g_ResourceCursors[i];
    return nullptr;
}

bool GetCursorImage(HCURSOR cursor, CursorImage* image)
{
    // The cursor handle is the resource id itself in pointer form.
    const ResourceCursor* source = FindResourceCursor(static_cast<UINT>(reinterpret_cast<uintptr_t>(cursor)));
    if (!source || !image)
        return false;
    HBITMAP bitmap = CreateBitmapFromBmpBytes(std::vector<uint8_t>(source->bytes, source->bytes + source->size));
    BITMAP info{};
    const bool usable = bitmap && GetObject(bitmap, sizeof info, &info) && info.bmBitsPixel == 32 && info.bmBits;
    if (usable) {
        image->width = info.bmWidth;
        image->height = info.bmHeight;
        image->hotSpot = POINT{source->hotX, source->hotY};
        const auto* pixels = static_cast<const uint32_t*>(info.bmBits);
        image->pixels.assign(pixels, pixels + static_cast<size_t>(info.bmWidth) * info.bmHeight);
        // A positive height in the file's header: the rows are stored bottom up.
        int32_t fileHeight = 0;
        // Offset 22 is biHeight: 14 bytes of file header, then the 4-byte size and width. Of four
        // rows, 0 swaps with 3 and 1 with 2.
        std::memcpy(&fileHeight, source->bytes + 22, sizeof fileHeight);
        if (fileHeight > 0)
            for (int top = 0, bottom = info.bmHeight - 1; top < bottom; ++top, --bottom)
                std::swap_ranges(image->pixels.begin() + top * info.bmWidth,
                                 image->pixels.begin() + (top + 1) * info.bmWidth,
                                 image->pixels.begin() + bottom * info.bmWidth);
    }
    if (bitmap)
        DeleteObject(bitmap);
    return usable;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    const ResourceIcon* source = FindIn(g_ResourceIcons, g_ResourceIconCount, name);
    // The program's own icons come first; the system's are tried only for a numeric name without
    // an instance.
    if (!source)
        return instance || !IS_INTRESOURCE(name) ? nullptr : SystemIcon(UINT(reinterpret_cast<uintptr_t>(name)));
    std::lock_guard lock(Shared().mutex);
    HICON& icon = Shared().icons[source];
    if (icon)
        return icon;
    HBITMAP bitmap = CreateBitmapFromBmpBytes(std::vector<uint8_t>(source->bytes, source->bytes + source->size));
    BITMAP info{};
    if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmBitsPixel != 32 || !info.bmBits) {
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    // AlphaBlend takes premultiplied pixels.
    auto* pixels = static_cast<BYTE*>(info.bmBits);
    // Done once, before the icon is cached, as a second pass would darken it. Adding 127 rounds to
    // nearest: 50 at alpha 100 gives 5127 / 255 = 20.
    for (LONG i = 0; i < info.bmWidth * info.bmHeight; ++i) {
        BYTE* p = pixels + 4 * i;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<BYTE>((p[c] * p[3] + 127) / 255);
    }
    icon = reinterpret_cast<HICON>(Shared().nextIcon++);
    Shared().iconBitmaps[icon] = bitmap;
    return icon;
}

// On success the icon owns the bitmap and DestroyIcon deletes it, so the caller must neither
// delete it nor use it for a second icon. On failure it stays the caller's.
HICON CreateIconFromPremultiplied(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmBitsPixel != 32 || !info.bmBits)
        return nullptr;
    std::lock_guard lock(Shared().mutex);
    auto icon = reinterpret_cast<HICON>(Shared().nextIcon++);
    Shared().iconBitmaps[icon] = bitmap;
    Shared().ownIcons.insert(icon);
    return icon;
}

BOOL DestroyIcon(HICON icon)
{
    std::lock_guard lock(Shared().mutex);
    auto it = Shared().iconBitmaps.find(icon);
    if (it == Shared().iconBitmaps.end())
        return FALSE;
    // Shared icons stay alive, because later LoadIcon calls return the same handle; the answer is
    // still TRUE.
    if (Shared().ownIcons.erase(icon)) {
        DeleteObject(it->second);
        Shared().iconBitmaps.erase(it);
    }
    return TRUE;
}

BOOL GetIconSize(HICON icon, SIZE* size)
{
    HBITMAP bitmap = IconBitmap(icon);
    BITMAP info{};
    if (!bitmap || !size || !GetObject(bitmap, sizeof info, &info))
        return FALSE;
    *size = SIZE{info.bmWidth, info.bmHeight};
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH background, UINT)
{
    SIZE size{};
    HBITMAP bitmap = IconBitmap(icon);
    if (!dc || !bitmap || !GetIconSize(icon, &size))
        return FALSE;
    // A size of 0 means the icon's own: a 32 by 32 icon with cx 16 and cy 0 is drawn 16 by 32.
    int width = cx ? cx : size.cx, height = cy ? cy : size.cy;
    if (background) {
        RECT r{x, y, x + width, y + height};
        FillRect(dc, &r, background);
    }
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(dc, x, y, width, height, source, 0, 0, size.cx, size.cy, blend);
    SelectObject(source, old);
    DeleteDC(source);
    return ok;
}
