// A combo box's drop-down sized to its items on the offscreen screen.
#include "PlainWindowClass.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"
#include "titles/ComboDropWidth.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fits the drop-down of a real combo box and compares its size with one computed from the widest
// item. The combo is a 16-pixel-wide child at (20, 30), far narrower than its texts, so the
// dropped width has to come from the items. Add fills it, TextWidth measures a text in the combo's
// own font, and Dropped reads back the resulting width.
class ComboDropWidthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr,
                                nullptr, nullptr);
        combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 20, 30, 16, 120, parent, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(combo, nullptr);
    }
    void TearDown() override { DestroyWindow(parent); }
    void Add(const std::string& text) { SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())); }
    int32_t TextWidth(const std::string& text)
    {
        HDC dc = GetDC(combo);
        // A fresh device context holds the system font, so without the combo's font the expected
        // widths would not match what is drawn.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(combo, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(combo, dc);
        return size.cx;
    }
    int32_t Dropped() { return static_cast<int32_t>(SendMessage(combo, CB_GETDROPPEDWIDTH, 0, 0)); }

    HWND parent = nullptr, combo = nullptr;
};

TEST_F(ComboDropWidthTest, ManyItemsGetHalfTheWorkAreaAndTheScrollBar)
{
    const std::string widest = "a much longer item than the others";
    // The widest text sits at index 40, so measuring only the first or last item would miss it.
    for (int i = 0; i < 100; ++i)
        Add(i == 40 ? widest : "item " + std::to_string(i));
    FitComboDropWidth(combo, true);
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    RECT box{};
    SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&box));
    EXPECT_EQ(box.bottom - box.top, (work.bottom - work.top) / 2);
    EXPECT_EQ(box.right - box.left, 16) << "the control keeps its width";
    POINT origin{box.left, box.top};
    // The rectangle comes in screen coordinates; turned back into the parent's, it must still give
    // the 20 and 30 of creation.
    ScreenToClient(parent, &origin);
    EXPECT_EQ(origin.x, 20);
    EXPECT_EQ(origin.y, 30);
    EXPECT_EQ(Dropped(), TextWidth(widest) + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(ComboDropWidthTest, AFewItemsThatFitNeedNoScrollBar)
{
    Add("one");
    Add("three");
    FitComboDropWidth(combo, true);
    EXPECT_EQ(Dropped(), TextWidth("three") + 2 * GetSystemMetrics(SM_CXEDGE));
    // The same combo is fitted again, so the width has to grow by exactly one scroll bar.
    FitComboDropWidth(combo, false);
    EXPECT_EQ(Dropped(), TextWidth("three") + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL))
        << "without sizing the list the scroll bar is always counted";
}

} // namespace
