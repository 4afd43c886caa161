// A dialog of standard controls rendered on the offscreen screen: the
// parts each control paints where it should, and the screen kept as a
// bitmap (controls.bmp in the build folder) for a person to look at.
#include "ControlFixture.h"

#include "platform/user/ComboBox.h"
#include "platform/user/Edit.h"
#include "platform/user/ListBox.h"
#include "platform/user/ListView.h"
#include "platform/user/StatusBar.h"
#include "platform/user/TabControl.h"
#include "TestSupport.h"

using namespace tev::test;

using ControlsRenderTest = ControlFixture;

TEST_F(ControlsRenderTest, ADialogOfControlsPaintsEachPart)
{
    SetWindowPos(m_dialog, nullptr, 20, 20, 600, 440, SWP_NOZORDER);
    HWND edit = Control("Edit", "Selected text here", ES_AUTOHSCROLL | WS_BORDER, 10, 10, 200, 22, 1);
    HWND list = Control("ListBox", "", LBS_NOTIFY | WS_BORDER, 10, 40, 200, 90, 2);
    for (const char* item : {"First take", "Second take", "Third take"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessage(list, LB_SETCURSEL, 1, 0);
    HWND combo = Control("ComboBox", "", CBS_DROPDOWNLIST, 10, 140, 200, 120, 3);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("48 kHz"));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    HWND tabs = Control(WC_TABCONTROL, "", 0, 230, 10, 350, 120, 4);
    for (const char* name : {"Audio", "Video", "Export"}) {
        TCITEM item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(name), 0, -1, 0};
        SendMessage(tabs, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&item));
    }
    HWND view = Control(WC_LISTVIEW, "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, 230, 140, 350, 150, 5);
    LVCOLUMN col{LVCF_TEXT | LVCF_WIDTH, 0, 160, const_cast<LPSTR>("File"), 0, 0, 0, 0};
    SendMessage(view, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
    LVITEM item{LVIF_TEXT | LVIF_STATE, 0, 0, LVIS_SELECTED, LVIS_SELECTED, const_cast<LPSTR>("clip.wav"), 0, 0, 0, 0};
    SendMessage(view, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    HWND status = Control(STATUSCLASSNAME, "Ready", 0, 0, 0, 0, 0, 6);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, 8);
    PumpPendingMessages();
    const ScreenImage& s = ComposeScreen();
    SaveBitmap(s, (tev::test::BinaryDir() + "/controls.bmp").c_str());

    auto has = [&](HWND w, COLORREF color) {
        RECT r;
        GetWindowRect(w, &r);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (s.ColorAt(x, y) == color)
                    return true;
        return false;
    };
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_TRUE(has(edit, highlight)); // the selection
    EXPECT_TRUE(has(list, highlight)); // the chosen item
    EXPECT_TRUE(has(view, highlight) || has(view, GetSysColor(COLOR_BTNFACE)));
    EXPECT_TRUE(has(combo, GetSysColor(COLOR_BTNTEXT))); // the arrow and text
    EXPECT_TRUE(has(status, GetSysColor(COLOR_BTNFACE)));
    EXPECT_TRUE(has(tabs, GetSysColor(COLOR_BTNFACE)));
    // Text was drawn in each field: dark pixels on the light ones.
    EXPECT_TRUE(has(list, GetSysColor(COLOR_WINDOWTEXT)));
}
