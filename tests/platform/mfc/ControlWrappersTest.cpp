// The wrappers of the edit, list, combo, scroll bar and common controls,
// the image list and the file dialog: each call reaches its control, and
// owner-drawn lists get their item messages back.
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/StandardControls.h"
#include "platform/user/MessageQueue.h"

#include <gtest/gtest.h>

namespace {

// Creates controls as children of a popup window and checks that what is set through a wrapper can
// be read back from the control. This list box subclass answers the owner-draw messages itself and
// counts them, which shows that the item messages find their way back to the list. It sorts by the
// numbers stored as item data. The file dialog test installs a function that answers in place of a
// user, keeps the request for inspection, and removes the function at the end.
class CSortedList : public CListBox {
public:
    void MeasureItem(LPMEASUREITEMSTRUCT item) override { item->itemHeight = 20; }
    int CompareItem(LPCOMPAREITEMSTRUCT item) override
    {
        ++compares;
        return static_cast<int>(item->itemData1) - static_cast<int>(item->itemData2);
    }
    void DeleteItem(LPDELETEITEMSTRUCT item) override { deleted.push_back(item->itemData); }
    void DrawItem(LPDRAWITEMSTRUCT) override { ++draws; }
    int compares = 0;
    int draws = 0;
    std::vector<ULONG_PTR> deleted;
};

class WrappersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, which would otherwise create its controls
        // without a parent.
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override { m_parent.DestroyWindow(); }
    CWnd m_parent;
};

TEST_F(WrappersTest, EditListComboAndScrollBar)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 200, 60), &m_parent, 1));
    edit.SetWindowText("one\r\ntwo");
    EXPECT_EQ(edit.GetLineCount(), 2);
    // "one" and the line break take 0 to 4, so 5 to 8 is exactly "two".
    edit.SetSel(5, 8);
    int start, end;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 5);
    // TRUE makes the replacement undoable, which the Undo below relies on.
    edit.ReplaceSel("TWO", TRUE);
    char line[16] = {};
    // Lines count from 0 and the result is the length without a terminator; the zeroed buffer ends
    // the text in any case.
    EXPECT_EQ(edit.GetLine(1, line, sizeof line), 3);
    EXPECT_STREQ(line, "TWO");
    EXPECT_TRUE(edit.CanUndo());
    edit.Undo();
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "one\r\ntwo");

    CSortedList list;
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_SORT, CRect(0, 70, 200, 150), &m_parent, 2));
    // The list is owner-drawn and has no LBS_HASSTRINGS, so the pointer is not read as text: its
    // value becomes the item data. Each new item is placed by CompareItem, giving 10, 20, 30.
    for (DWORD_PTR data : {30, 10, 20})
        list.AddString(reinterpret_cast<LPCSTR>(data));
    EXPECT_GT(list.compares, 0);
    EXPECT_EQ(list.GetItemData(0), 10u);
    // The height MeasureItem answered.
    EXPECT_EQ(list.GetItemHeight(1), 20);
    // Painting is brought up to date before draws is read. Three items of 20 pixels fit into the
    // 80 pixel high list, so each is drawn once.
    m_parent.UpdateWindow();
    list.UpdateWindow();
    EXPECT_EQ(list.draws, 3);
    // After sorting, index 2 holds 30, the value DeleteItem must then be given.
    list.DeleteString(2);
    EXPECT_EQ(list.deleted, std::vector<ULONG_PTR>{30});

    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(210, 0, 390, 120), &m_parent, 3));
    combo.AddString("mono");
    combo.AddString("stereo");
    // Without a sort style the strings keep the order they were added in, so 1 is "stereo".
    combo.SetCurSel(1);
    combo.GetLBText(combo.GetCurSel(), text);
    EXPECT_STREQ(text, "stereo");

    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(210, 130, 390, 146), &m_parent, 4));
    bar.SetScrollRange(0, 50);
    bar.SetScrollPos(20);
    SCROLLINFO si{};
    ASSERT_TRUE(bar.GetScrollInfo(&si));
    EXPECT_EQ(si.nPos, 20);
    EXPECT_EQ(si.nMax, 50);
}

TEST_F(WrappersTest, CommonControlsAndImageList)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 150), &m_parent, 5));
    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 120), 0);
    EXPECT_EQ(list.InsertColumn(1, "Size", LVCFMT_RIGHT, 80), 1);
    EXPECT_EQ(list.InsertItem(0, "a.wav"), 0);
    // Subitem 1 is the second column; subitem 0 is the item's own text.
    list.SetItemText(0, 1, "12 MB");
    list.SetItemData(0, 99);
    EXPECT_STREQ(list.GetItemText(0, 1), "12 MB");
    EXPECT_EQ(list.GetItemData(0), 99u);
    // The second argument gives the state and the third the mask of bits to change.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetColumnWidth(1), 80);

    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 160, 300, 260), &m_parent, 6));
    tabs.InsertItem(0, "One");
    tabs.InsertItem(1, "Two");
    tabs.SetCurSel(1);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    // The item size sets the row's height; the width only fixed-width tabs take.
    SIZE before = tabs.SetItemSize(SIZE{30, 21});
    // SetItemSize returns the previous size, which is zero as long as none was set.
    EXPECT_EQ(before.cx, 0);
    EXPECT_EQ(before.cy, 0);
    RECT second{};
    ASSERT_TRUE(tabs.GetItemRect(1, &second));
    EXPECT_EQ(second.bottom - second.top, 21);
    EXPECT_NE(second.right - second.left, 30);
    // The width given earlier is remembered: 30 takes effect with the style, without setting the
    // size again.
    tabs.ModifyStyle(0, TCS_FIXEDWIDTH);
    ASSERT_TRUE(tabs.GetItemRect(1, &second));
    EXPECT_EQ(second.right - second.left, 30);
    RECT first{};
    ASSERT_TRUE(tabs.GetItemRect(0, &first));
    EXPECT_EQ(second.left, first.right);
    before = tabs.SetItemSize(SIZE{40, 18});
    EXPECT_EQ(before.cx, 30);
    EXPECT_EQ(before.cy, 21);

    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(310, 0, 326, 20), &m_parent, 7));
    spin.SetRange32(-5, 5);
    // The position is clamped to the range, so 9 becomes 5.
    spin.SetPos32(9);
    EXPECT_EQ(spin.GetPos32(), 5);

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_VERT, CRect(330, 0, 350, 120), &m_parent, 10));
    // 65535 does not fit a signed 16-bit value, so range and position must be carried in more than
    // 16 bits.
    slider.SetRange(0, 65535, TRUE);
    EXPECT_EQ(slider.GetRangeMax(), 65535);
    slider.SetPos(70000);
    EXPECT_EQ(slider.GetPos(), 65535);
    // Returns the previous line size, which is 1 by default.
    EXPECT_EQ(slider.SetLineSize(256), 1);
    EXPECT_EQ(slider.GetLineSize(), 256);
    slider.SetPageSize(4096);
    EXPECT_EQ(slider.GetPageSize(), 4096);
    RECT thumb{};
    slider.GetThumbRect(&thumb);
    EXPECT_EQ(thumb.bottom, 120) << "the maximum lies at the bottom";

    CStatusBarCtrl status;
    ASSERT_TRUE(status.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_parent, 8));
    status.SetText("Recording", 0, 0);
    EXPECT_STREQ(status.GetText(0), "Recording");

    CDateTimeCtrl date;
    ASSERT_TRUE(date.Create(WS_CHILD | WS_VISIBLE, CRect(310, 30, 390, 50), &m_parent, 9));
    // The third field is the day of the week and the fourth the day of the month: 15 June 2025, a
    // Sunday (0).
    SYSTEMTIME st{2025, 6, 0, 15, 0, 0, 0, 0}, got{};
    EXPECT_TRUE(date.SetTime(&st));
    EXPECT_EQ(date.GetTime(&got), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(got.wDay, 15);

    CRichEditCtrl rich;
    ASSERT_TRUE(rich.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(310, 60, 390, 140), &m_parent, 10));
    rich.SetWindowText("bold");
    // 0 to -1 selects the whole text; the format is set on and read from the selection.
    rich.SetSel(0, -1);
    // The mask names the attributes to change, so only boldness is touched.
    CHARFORMAT cf{sizeof cf, CFM_BOLD, CFE_BOLD, 0, 0, 0, 0, 0, {}};
    rich.SetSelectionCharFormat(cf);
    CHARFORMAT back{};
    rich.GetSelectionCharFormat(back);
    EXPECT_TRUE(back.dwEffects & CFE_BOLD);

    CImageList images;
    ASSERT_TRUE(images.Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2));
    CBitmap strip;
    // Eight pixels wide, the strip holds two 4 by 4 images side by side.
    ASSERT_TRUE(strip.CreateBitmap(8, 4, 1, 32, nullptr));
    {
        CClientDC screen(&m_parent);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap* old = memory.SelectObject(&strip);
        memory.FillSolidRect(0, 0, 4, 4, RGB(255, 0, 0));
        memory.FillSolidRect(4, 0, 4, 4, RGB(255, 0, 255));
        // The strip must be out of the memory DC before it is added, because a bitmap can be
        // selected into only one DC at a time.
        memory.SelectObject(old);
    }
    EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), 0); // the second image is all mask colour
    EXPECT_EQ(images.GetImageCount(), 2);
    CClientDC dc(&m_parent);
    // A blue ground under both images shows where transparent drawing leaves pixels alone.
    dc.FillSolidRect(0, 270, 20, 10, RGB(0, 0, 255));
    images.Draw(&dc, 0, CPoint(0, 270), ILD_TRANSPARENT);
    images.Draw(&dc, 1, CPoint(10, 270), ILD_TRANSPARENT);
    EXPECT_EQ(dc.GetPixel(1, 271), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(11, 271), RGB(0, 0, 255)); // nothing drawn where the mask colour was
}

TEST_F(WrappersTest, FileDialogTakesMfcFiltersAndReadsBackThePath)
{
    FileDialogRequest asked;
    // Called instead of showing a dialog: true stands for an accepted choice with the paths filled
    // in, false for cancelling. It writes to the local variable asked, so it must not stay
    // installed beyond this test.
    SetFileDialogAnswer([&](const FileDialogRequest& r, std::vector<std::string>* paths) {
        asked = r;
        *paths = {"/media/project/take 2.wav"};
        return true;
    });
    // FALSE asks for a save dialog. The filter string alternates description and pattern,
    // separated by bars and ended by two, so it yields two pairs.
    CFileDialog dialog(FALSE, "wav", "take.wav", OFN_OVERWRITEPROMPT, "Wave files|*.wav|All files|*.*||", &m_parent);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(asked.kind, FileDialogRequest::Kind::Save);
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[1].second, "*.*");
    EXPECT_EQ(asked.fileName, "take.wav");
    EXPECT_STREQ(dialog.GetPathName(), "/media/project/take 2.wav");
    EXPECT_STREQ(dialog.GetFileName(), "take 2.wav");
    // The title is the file name without its extension; the blank in the name stays.
    EXPECT_STREQ(dialog.GetFileTitle(), "take 2");
    EXPECT_STREQ(dialog.GetFileExt(), "wav");
    EXPECT_STREQ(dialog.GetFolderPath(), "/media/project");
    SetFileDialogAnswer([](const FileDialogRequest&, std::vector<std::string>*) { return false; });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // An empty function removes the answer, so it cannot affect later dialogs in the same process.
    SetFileDialogAnswer({});
}

} // namespace
