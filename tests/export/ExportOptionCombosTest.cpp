// Export option lists in real combo boxes: the data-sorted insertion, the
// current value added where the list lacks it and selected, the readers, and
// a failed fill leaving the box disabled and empty.
#include "tests/gui/fixture/ControlFixture.h"

#include "export/DataSortedComboBox.h"
#include "export/ExportOptionCombos.h"
#include "export/ExportOptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// The parent is declared before the box, so the box window goes first even if TearDown does not
// run. Each test starts with a box that has no compare function; tests that need an order call
// Sort before filling.
struct ExportOptionCombosTest : ::testing::Test {
    RecordingParent parent{0, 0, 300, 300};
    std::unique_ptr<CZQ_DataSortedComboBox> box = MakeBox(nullptr);

    // The compare function is set before any item is added, because the order comes from where
    // AddItem inserts. EXPECT stands here since ASSERT can only be used in a function returning
    // void.
    std::unique_ptr<CZQ_DataSortedComboBox> MakeBox(DataCompareFunction compare)
    {
        auto made = std::make_unique<CZQ_DataSortedComboBox>();
        EXPECT_TRUE(made->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, RECT{10, 10, 160, 200},
                                 &parent, 400));
        made->m_compare = compare;
        return made;
    }
    // Puts a new, empty box in place of the old one, so items and selection from before are gone.
    // The new window is created before the old one is destroyed.
    void Sort(DataCompareFunction compare) { box = MakeBox(compare); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < box->GetCount(); ++i) {
            CString text;
            box->GetLBText(i, text);
            texts.emplace_back(text.GetString());
        }
        return texts;
    }
    std::string SelectedText() const
    {
        // The qualified call takes the plain combo box index, which is negative without a
        // selection and then gives an empty text.
        const int selected = box->CComboBox::GetCurSel();
        return selected < 0 ? "" : Texts()[static_cast<size_t>(selected)];
    }
    void TearDown() override
    {
        // The box goes while the parent window still exists, and the messages this leaves behind
        // are handled before the next test.
        box.reset();
        PumpMessages();
    }
};

TEST_F(ExportOptionCombosTest, SortedInsertionKeepsAscendingDataAndPutsEqualsFirst)
{
    Sort(CompareUnsignedData);
    for (uint32_t datum : {30u, 10u, 20u, 40u, 5u})
        box->AddItem(std::to_string(datum).c_str(), datum);
    // The list is 5, 10, 20, 30, 40 at this point. An equal datum goes in front of the one already
    // there, so "20b" lands at index 2 and pushes "20" to 3.
    const int equal = box->AddItem("20b", 20);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"5", "10", "20b", "20", "30", "40"}));
    EXPECT_EQ(equal, 2);
    EXPECT_EQ(box->GetItemData(equal), 20u);

    Sort(nullptr);
    for (uint32_t datum : {30u, 10u, 20u})
        box->AddItem(std::to_string(datum).c_str(), datum);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"30", "10", "20"})) << "an unsorted box keeps the order of adding";
}

TEST_F(ExportOptionCombosTest, AFrameSizeNotOfferedIsAddedInOrderAndSelected)
{
    Sort(CompareFrameSizeData);
    ASSERT_TRUE(FillExportResolutionCombo(box.get(), 800, 600));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"160x120", "240x180", "320x240", "480x360", "640x480", "704x576",
                                                 "720x576", "768x576", "800x600", "1280x720", "1920x1080"}));
    EXPECT_EQ(SelectedText(), "800x600");
    int32_t width = 0, height = 0;
    ASSERT_TRUE(GetExportResolutionSelection(box.get(), width, height));
    // Both numbers are checked as one, 8000600; this is unambiguous while the height stays below
    // 10000.
    EXPECT_EQ(width * 10000 + height, 800 * 10000 + 600);

    // An offered size is not added twice; a refill replaces the items.
    ASSERT_TRUE(FillExportResolutionCombo(box.get(), 720, 576));
    EXPECT_EQ(box->GetCount(), 10);
    EXPECT_EQ(SelectedText(), "720x576");
}

TEST_F(ExportOptionCombosTest, RatesAndRatiosShowTheirTextsAndSelectTheCurrentValue)
{
    Sort(CompareRateDataExact);
    ASSERT_TRUE(FillExportFrameRateCombo(box.get(), 23.976));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"7.00", "12.00", "15.00", "20.00", "23.98", "24.00", "25.00", "29.97",
                                                 "30.00"}));
    EXPECT_EQ(SelectedText(), "23.98");
    double rate = 0.0;
    ASSERT_TRUE(GetExportFrameRateSelection(box.get(), rate));
    // The text shows 23.98, which is 0.004 away from the rate. The narrow tolerance therefore
    // proves that the reader returns the stored value and not the rounded text.
    EXPECT_NEAR(rate, 23.976, 1e-7);

    Sort(CompareRateDataNearly);
    ASSERT_TRUE(FillExportAspectRatioCombo(box.get(), 16.0 / 9.0));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"4:3", "16:9", "2.21"}));
    EXPECT_EQ(SelectedText(), "16:9");
    // 1.5 lies between 4:3 (1.333) and 16:9 (1.778), and the new entry has to appear there with
    // its own ratio text.
    ASSERT_TRUE(FillExportAspectRatioCombo(box.get(), 1.5));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"4:3", "3:2", "16:9", "2.21"}));
    EXPECT_EQ(SelectedText(), "3:2");
}

TEST_F(ExportOptionCombosTest, InterlaceAndSampleRateBoxes)
{
    // No Sort call precedes this fill, so the entries stay in the order in which they were added.
    ASSERT_TRUE(FillExportInterlaceCombo(box.get(), 2));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Progressive", "Interlaced (Bottom field first)",
                                                 "Interlaced (Top field first)"}));
    // Starts at a value that is no expected code, so a reader that reports success without writing
    // is noticed.
    int32_t code = -1;
    ASSERT_TRUE(GetExportComboSelection(box.get(), code));
    EXPECT_EQ(code, 2);

    // Numeric order matters here, as it puts 16000 between 11025 and 22050.
    Sort(CompareIntData);
    ASSERT_TRUE(FillExportSampleRateCombo(box.get(), 16000));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"11025", "16000", "22050", "32000", "44100", "48000"}));
    int32_t rate = 0;
    ASSERT_TRUE(GetExportSampleRateSelection(box.get(), rate));
    EXPECT_EQ(rate, 16000);
}

TEST_F(ExportOptionCombosTest, AFailedFillLeavesTheBoxDisabledAndEmpty)
{
    // Fills the box first, so that the count of 0 further down shows the failed fill removed these
    // items.
    ASSERT_TRUE(FillExportSampleRateCombo(box.get(), 48000));
    EXPECT_FALSE(FillExportInterlaceCombo(box.get(), 3));
    EXPECT_EQ(box->GetCount(), 0);
    EXPECT_FALSE(box->IsWindowEnabled());
    int32_t code = 0;
    EXPECT_FALSE(GetExportComboSelection(box.get(), code)) << "no selection";

    EXPECT_FALSE(FillExportFrameRateCombo(nullptr, 25.0));
    EXPECT_FALSE(FillExportResolutionCombo(nullptr, 720, 576));
    double rate = 0.0;
    EXPECT_FALSE(GetExportFrameRateSelection(nullptr, rate));

    // Never created, so there is an object but no window behind it; the fill has to refuse this as
    // it refuses null.
    CZQ_DataSortedComboBox windowless;
    EXPECT_FALSE(FillExportResolutionCombo(&windowless, 720, 576));
}

} // namespace
