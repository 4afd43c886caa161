// The standard control wrappers: owner drawing reflected to the control,
// check states, and notifications reflected back to the control.
#include "platform/mfc/StandardControls.h"

#include <gtest/gtest.h>

namespace {

// Counts what comes back to it. The parent window receives both the draw request and the click,
// and the framework hands them on to this object: the first through the DrawItem override, the
// second through the reflect entry in the message map.
class CGreenButton : public CButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        ++draws;
        CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, RGB(0, 255, 0));
    }
    void OnClickedReflect() { ++clicks; }
    int draws = 0;
    int clicks = 0;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CGreenButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClickedReflect)
END_MESSAGE_MAP()

} // namespace

TEST(ControlsTest, OwnerDrawAndNotificationsReachTheControlObject)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr));
    CGreenButton button;
    ASSERT_TRUE(button.Create("go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 30), &parent, 7));
    parent.UpdateWindow();
    button.UpdateWindow();
    EXPECT_GE(button.draws, 1);
    {
        CClientDC dc(&parent);
        // The button covers x 10 to 49 and y 10 to 29 of the parent, so (20, 20) lies inside it
        // and shows the fill from DrawItem.
        EXPECT_EQ(dc.GetPixel(20, 20), RGB(0, 255, 0));
    }
    // Imitates a click with the notification a button sends its parent: identifier 7 in the low
    // word, the code in the high word, the handle in lParam.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd));
    EXPECT_EQ(button.clicks, 1);

    CButton check;
    ASSERT_TRUE(check.Create("check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 35, 90, 50), &parent, 8));
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(parent.IsDlgButtonChecked(8), BST_CHECKED);
    EXPECT_EQ(check.GetButtonStyle() & BS_TYPEMASK, BS_AUTOCHECKBOX);
    parent.DestroyWindow();
    EXPECT_EQ(button.m_hWnd, nullptr); // children leave the map with their window
}
