/*
 * Measures the items of a combo box and sets the width of its dropped list to suit. When asked, it
 * first changes the list's height, because the outcome decides whether room for a scroll bar must
 * be added to the width.
 */
#include "titles/ComboDropWidth.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <string>

namespace {

int32_t WidestItem(HWND combo, int32_t count)
{
    HDC dc = GetDC(combo);
    // Text is measured with the font selected into the DC, so the control's own font has to be
    // there first.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(combo, WM_GETFONT, 0, 0)));
    int32_t widest = 0;
    for (int32_t i = 0; i < count; ++i) {
        const auto length = static_cast<int>(SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
        if (length <= 0)
            continue;
        // CB_GETLBTEXT also writes a terminating zero, hence the extra character.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        SIZE size{};
        GetTextExtentPoint32(dc, text.c_str(), length, &size);
        widest = std::max<int32_t>(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
    return widest;
}

// Gives the dropped list the height; true when its items do not fit it.
bool SizeDroppedList(HWND combo, int32_t count, int32_t height)
{
    RECT box{};
    GetWindowRect(combo, &box);
    POINT origin{box.left, box.top};
    // MoveWindow takes a child's position in its parent's client coordinates, while GetWindowRect
    // gives screen coordinates.
    ScreenToClient(GetParent(combo), &origin);
    MoveWindow(combo, origin.x, origin.y, box.right - box.left, height, TRUE);
    // Index -1 asks for the height of the selection field, which counts towards the total. With
    // height 500, field 20 and items of 18, 26 items need 488 and fit; 27 need 506 and scroll.
    const auto field = static_cast<int32_t>(SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    const auto item = static_cast<int32_t>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    return height < field + item * count;
}

} // namespace

void FitComboDropWidth(HWND combo, bool sizeList)
{
    if (!combo)
        return;
    const auto count = static_cast<int32_t>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    int32_t width = WidestItem(combo, count) + 2 * GetSystemMetrics(SM_CXEDGE);
    bool scrolls = true;
    if (sizeList && count > 0 && GetParent(combo)) {
        RECT work{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        scrolls = SizeDroppedList(combo, count, (work.bottom - work.top) / 2);
    }
    if (scrolls)
        width += GetSystemMetrics(SM_CXVSCROLL);
    SendMessage(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}
