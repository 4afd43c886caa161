// The dialog helpers beside the mixer: an item's client rectangle, the list
// item under the current message's position (also on a screen left of the
// primary one), and an image list slot freed.
#include "PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "mixer/DialogItemHelpers.h"

#include "platform/mfc/CommonControls.h"
#include "platform/user/Input.h"
#include "platform/user/ListView.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

namespace {

// Checks the window helpers against a real dialog and list view, and the image list helper without
// any window. Make builds the dialog at a screen position the test chooses, with the list as its
// child, and Row reads back where an item landed. The hit test works from the position stored with
// the last retrieved message, so MessageAt has to run before it. The fixture holds the dialog
// handle, and destroying the dialog takes the list with it.
constexpr int kListId = 40;

class DialogItems : public ::testing::Test {
protected:
    void Make(int x, int y, int items)
    {
        dialog = CreateWindowEx(0, tev::test::PlainWindowClass(), "Dialog", WS_POPUP | WS_CAPTION, x, y, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
        list = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, 20, 30, 200,
                              100, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
        // Report view shows its items through columns, so one must exist for the rows to appear;
        // at 180 pixels wide it covers the x of 40 used for pointing.
        LVCOLUMN col{LVCF_WIDTH, LVCFMT_LEFT, 180, nullptr, 0, 0, 0, 0};
        SendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
        for (int i = 0; i < items; ++i) {
            char name[8] = "item";
            LVITEM item{LVIF_TEXT, i, 0, 0, 0, name, 0, 0, 0, 0};
            SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        }
        ShowWindow(dialog, SW_SHOWNOACTIVATE);
        PumpWindowMessages();
    }
    void TearDown() override
    {
        if (dialog)
            DestroyWindow(dialog);
        PumpWindowMessages();
    }
    RECT Row(int index)
    {
        // The message reads the wanted part of the item from left, then overwrites the whole
        // structure with the rectangle.
        RECT row{LVIR_BOUNDS, 0, 0, 0};
        SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
        return row;
    }
    // The current message is one posted with the pointer at the list's
    // client point.
    void MessageAt(int x, int y)
    {
        POINT screen{x, y};
        ClientToScreen(list, &screen);
        SetCursorPos(screen.x, screen.y);
        // Drains the mouse messages the move may cause, so that the message posted next is the
        // last one retrieved and its point is the one in force.
        PumpWindowMessages();
        PostMessage(dialog, WM_USER, 0, 0);
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, dialog, WM_USER, WM_USER, PM_REMOVE));
        ASSERT_EQ(msg.pt.x, screen.x);
    }
    HWND dialog = nullptr;
    HWND list = nullptr;
};

TEST_F(DialogItems, TheItemRectangleIsRelativeToTheClientArea)
{
    Make(100, 80, 0);
    RECT rect{};
    ASSERT_EQ(GetDlgItemClientRect(dialog, kListId, &rect), 1);
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(GetDlgItemClientRect(dialog, 99, &rect), 0);
    EXPECT_EQ(GetDlgItemClientRect(dialog, kListId, nullptr), 0);
    EXPECT_EQ(GetDlgItemClientRect(nullptr, kListId, &rect), 0);
}

TEST_F(DialogItems, TheListItemUnderTheMessagePositionIsFound)
{
    struct Case {
        int dialogX;
        int items;
        int row; // the row whose middle is pointed at, -1 below the last
        int expected;
    };
    // At -250 the pointed x lies near -250 + 20 + 40 = -190 on the screen, so the packed message
    // position must be unpacked with its sign.
    for (const Case c : {Case{100, 5, 2, 2}, Case{-250, 5, 3, 3}, Case{100, 2, -1, -1}, Case{100, 5, 0, 0}}) {
        Make(c.dialogX, 100, c.items);
        // For row -1 the last item serves as the anchor: 5 pixels below its bottom is the empty
        // part of the list.
        const RECT row = Row(c.row >= 0 ? c.row : c.items - 1);
        const int y = c.row >= 0 ? (row.top + row.bottom) / 2 : row.bottom + 5;
        MessageAt(40, y);
        POINT point{-1, -1};
        EXPECT_EQ(HitTestListCtrlAtCursor(dialog, kListId, &point), c.expected) << c.dialogX << " " << c.row;
        if (c.expected >= 0) {
            EXPECT_EQ(point.x, 40);
            EXPECT_EQ(point.y, y);
        }
        EXPECT_EQ(HitTestListCtrlAtCursor(dialog, 99, nullptr), -1);
        DestroyWindow(dialog);
        // Tells TearDown that this dialog is already gone.
        dialog = nullptr;
    }
}

TEST_F(DialogItems, AnImageListSlotIsFreedAndCleared)
{
    CImageList* slot = nullptr;
    SafeDeleteImageList(slot);
    EXPECT_EQ(slot, nullptr);
    slot = new CImageList;
    ASSERT_TRUE(slot->Create(16, 16, ILC_COLOR24, 1, 1));
    SafeDeleteImageList(slot);
    EXPECT_EQ(slot, nullptr);
}

} // namespace
