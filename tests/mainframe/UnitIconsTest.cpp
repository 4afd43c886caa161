// The time-format icon strip the main frame draws for the time-code edits:
// fifteen cells of the unit button's width, each with its own label.
#include "gui/core/DIB.h"
#include "mainframe/UnitIcons.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The cell's dark pixels as a string of 0/1, to tell the labels apart.
std::string CellInk(const CZQ_DIB& strip, int cell)
{
    std::string ink;
    for (int y = 0; y < UNIT_ICON_HEIGHT; ++y)
        for (int x = 0; x < UNIT_ICON_WIDTH; ++x)
            ink += GetRValue(strip.GetPixelColorAt(cell * UNIT_ICON_WIDTH + x, y)) < 160 ? '1' : '0';
    return ink;
}

TEST(UnitIcons, FifteenLabelledCellsOfTheUnitButtonsWidth)
{
    const CZQ_DIB* strip = GetUnitIconStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetWidth(), UNIT_ICON_COUNT * UNIT_ICON_WIDTH);
    EXPECT_EQ(strip->GetHeight(), UNIT_ICON_HEIGHT);
    EXPECT_EQ(strip, GetUnitIconStrip()) << "made once";
    std::set<std::string> labels;
    for (int cell = 0; cell < UNIT_ICON_COUNT; ++cell) {
        SCOPED_TRACE(UnitIconLabel(cell));
        const std::string ink = CellInk(*strip, cell);
        EXPECT_NE(ink.find('1'), std::string::npos) << "the label is drawn";
        EXPECT_EQ(strip->GetPixelColorAt(cell * UNIT_ICON_WIDTH, 0), RGB(240, 240, 240)) << "on the light ground";
        labels.insert(ink);
    }
    EXPECT_EQ(labels.size(), static_cast<size_t>(UNIT_ICON_COUNT)) << "every cell looks different";
}

} // namespace
