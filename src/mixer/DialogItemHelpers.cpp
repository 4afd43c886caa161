/*
 * Converts between screen and client coordinates to place dialog items and find list rows, and
 * frees heap-allocated image lists; the functions share no state.
 */
#include "mixer/DialogItemHelpers.h"

#include "platform/mfc/CommonControls.h"
#include "platform/user/ListView.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cstdint>

int GetDlgItemClientRect(HWND window, int itemId, RECT* rect)
{
    HWND item = window ? GetDlgItem(window, itemId) : nullptr;
    if (!item || !rect)
        return 0;
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    GetWindowRect(item, rect);
    // GetWindowRect gives screen coordinates, so subtracting the client origin makes them
    // relative: with the origin at x 100, a left edge at 130 becomes 30.
    OffsetRect(rect, -origin.x, -origin.y);
    return 1;
}

int HitTestListCtrlAtCursor(HWND dialog, int listId, POINT* point)
{
    HWND list = dialog ? GetDlgItem(dialog, listId) : nullptr;
    if (!list)
        return -1;
    // Two signed 16-bit screen coordinates: a screen left of the primary one is negative.
    const DWORD position = GetMessagePos();
    POINT at{static_cast<int16_t>(position & 0xFFFF), static_cast<int16_t>(position >> 16)};
    ScreenToClient(list, &at);
    const int top = static_cast<int>(SendMessage(list, LVM_GETTOPINDEX, 0, 0));
    const int perPage = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
    const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    // The per-page count covers only fully visible rows, so the range runs one further: top 10 and
    // 5 per page test 10 to 15. An empty list gives -1 and skips the loop.
    const int last = std::min(top + perPage, count - 1);
    for (int index = top; index <= last; ++index) {
        // LVM_GETITEMRECT reads the wanted rectangle kind from the left field before overwriting
        // it, so this must be set afresh for each row.
        RECT bounds{LVIR_BOUNDS, 0, 0, 0};
        if (!SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&bounds)))
            continue;
        if (PtInRect(&bounds, at)) {
            // On a miss the caller's point stays untouched.
            if (point)
                *point = at;
            return index;
        }
    }
    return -1;
}

void SafeDeleteImageList(CImageList*& slot)
{
    if (!slot)
        return;
    try {
        slot->DeleteImageList();
    } catch (...) {
        // A list already gone: nothing more to free.
    }
    try {
        delete slot;
    } catch (...) {
        // The object is gone either way.
    }
    slot = nullptr;
}
