// Text formats: margins, drawing into a memory bitmap, and format sets.
#include "gui/core/ZQTextFormat.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A memory DC on a white 32-bit bitmap.
struct Canvas {
    // The bitmap has to be selected before the fill, because a new memory DC starts with a 1 x 1
    // bitmap and the white would be lost.
    Canvas(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap = GdiCreateBitmap32(w, h, &pixels);
        old = ::SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        dc.FillSolidRect(&all, RGB(255, 255, 255));
    }
    // The old object goes back first, as a bitmap cannot be deleted while it is selected. The DC
    // itself is released after this body, when the members are destroyed.
    ~Canvas()
    {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
    }
    // Looks for a dark pixel in a box whose right and bottom sides are exclusive. All three
    // channels must be below 128, so light smoothed edges do not count as ink.
    bool Inked(int x0, int y0, int x1, int y1) const
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Rows are pitch bytes apart and pixels four, so (3, 2) is at 2 x pitch + 12.
                const BYTE* p = pixels.rows + y * pixels.pitch + x * 4;
                if (p[0] < 128 && p[1] < 128 && p[2] < 128)
                    return true;
            }
        return false;
    }
    CDC dc;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    GdiPixelBuffer pixels;
};

// Shared by all recording formats, so the log shows the order across entries. A test must clear it
// before drawing.
std::vector<std::string> g_drawn;

class RecordingFormat : public IZQTextFormat {
public:
    // The counter is optional and not owned. It has to outlive every format that was given it.
    RecordingFormat(std::string tag, int* deaths = nullptr) : m_tag(std::move(tag)), m_deaths(deaths) {}
    ~RecordingFormat() override
    {
        if (m_deaths)
            ++*m_deaths;
    }
    int Draw(CDC*, const char* text, RECT* rect) override
    {
        // Logs the left side as it came in, before the change below, so an entry that received its
        // neighbour's rectangle would show 105 instead of 5.
        g_drawn.push_back(m_tag + ":" + text + ":" + std::to_string(rect->left));
        rect->left += 100; // must not leak into the next entry
        return 1;
    }
    // The copy gets the tag but not the counter, so deleting a clone does not add to the deaths.
    // The caller owns the copy.
    IZQTextFormat* Clone() override { return new RecordingFormat(m_tag); }
    std::string m_tag;
    int* m_deaths;
};

} // namespace

TEST(TextFormatTest, DrawsInsideTheMarginsAndShrinksTheRectangle)
{
    Canvas canvas(100, 50);
    CZQTextFormat format;
    EXPECT_EQ(format.GetFormat(), 0x8025u);
    // The order is left, top, right, bottom. On a 100 x 50 rectangle this leaves 2 to 100 - 4 = 96
    // across and 3 to 50 - 5 = 45 down.
    format.SetMargins(2, 3, 4, 5);
    LOGFONT lf{};
    lf.lfHeight = -14;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    format.SetLogFont(lf);
    format.SetFormat(DT_LEFT | DT_TOP | DT_SINGLELINE);

    RECT rect{0, 0, 100, 50};
    // The text is much wider than the 94 pixels left, so it would run into the right margin if it
    // were not clipped. The caller's rectangle itself is changed and cannot be reused as the full
    // area.
    int height = format.Draw(&canvas.dc, "MMMMMMMMMMMMMMMMMMMMMMMMMMMM", &rect);
    EXPECT_GT(height, 0);
    EXPECT_EQ(rect.left, 2);
    EXPECT_EQ(rect.top, 3);
    EXPECT_EQ(rect.right, 96);
    EXPECT_EQ(rect.bottom, 45);
    EXPECT_TRUE(canvas.Inked(2, 3, 96, 45));
    EXPECT_FALSE(canvas.Inked(0, 0, 2, 50));    // left margin
    EXPECT_FALSE(canvas.Inked(96, 0, 100, 50)); // right margin: the text is clipped
    EXPECT_FALSE(canvas.Inked(0, 0, 100, 3));   // top margin
    EXPECT_EQ(canvas.dc.GetBkMode(), OPAQUE);   // the DC's state is given back
    // A missing DC or rectangle gives 0, where a successful draw gives a height above 0.
    EXPECT_EQ(format.Draw(nullptr, "x", &rect), 0);
    EXPECT_EQ(format.Draw(&canvas.dc, "x", nullptr), 0);

    // Clone hands over ownership, so the smart pointer deletes the copy even when an assertion
    // below returns early.
    std::unique_ptr<IZQTextFormat> clone(format.Clone());
    auto* copy = dynamic_cast<CZQTextFormat*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMargins(), format.GetMargins());
    EXPECT_NE(copy->GetFont(), nullptr); // the original had made its font
    // The clone has a font object of its own, so it does not depend on how long the original
    // lives.
    EXPECT_NE(copy->GetFont(), format.GetFont());
}

TEST(TextFormatTest, TheDefaultFormatCentresOneBlackLine)
{
    Canvas canvas(100, 50);
    CZQTextFormat format;
    LOGFONT lf{};
    lf.lfHeight = -14;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    format.SetLogFont(lf);
    RECT rect{0, 0, 100, 50};
    EXPECT_GT(format.Draw(&canvas.dc, "HH", &rect), 0);
    // The rectangle's middle is (50, 25), and this box reaches 15 pixels to either side and 10 up
    // and down. The bands checked below leave a few pixels of slack for font metrics.
    EXPECT_TRUE(canvas.Inked(35, 15, 65, 35));  // in the middle
    EXPECT_FALSE(canvas.Inked(0, 0, 30, 50));   // nothing at the left
    EXPECT_FALSE(canvas.Inked(70, 0, 100, 50)); // nor at the right
    EXPECT_FALSE(canvas.Inked(0, 0, 100, 12));  // nor at the top
    EXPECT_FALSE(canvas.Inked(0, 38, 100, 50)); // nor at the bottom

    // A long text ends in an ellipsis inside the rectangle instead of spilling.
    Canvas wide(60, 20);
    RECT small{0, 0, 60, 20};
    format.Draw(&wide.dc, "A very long caption that does not fit", &small);
    EXPECT_TRUE(wide.Inked(0, 0, 60, 20));
}

TEST(TextFormatTest, SetDrawsEntriesInKeyOrderWithStateFallback)
{
    Canvas canvas(10, 10);
    CZQMultipleTextFormat set;
    int deaths = 0;
    // Key 3 is added before key 1, so the drawing order checked below can only come from the keys.
    EXPECT_TRUE(set.SetText(3, "three"));
    EXPECT_TRUE(set.SetText(1, "one"));
    EXPECT_TRUE(set.SetFormat(3, 0, new RecordingFormat("3/0")));
    EXPECT_TRUE(set.SetFormat(1, 0, new RecordingFormat("1/0", &deaths)));
    // Setting the same key and state again deletes the old format at once, so the caller must not
    // keep a pointer to it.
    EXPECT_TRUE(set.SetFormat(1, 0, new RecordingFormat("1/0b")));
    EXPECT_EQ(deaths, 1); // the replaced format was deleted
    EXPECT_TRUE(set.SetFormat(1, 2, new RecordingFormat("1/2")));
    EXPECT_TRUE(set.SetText(7, "no format"));
    // State 4 is refused, yet the format is deleted all the same. Ownership passes with the call,
    // whether it succeeds or not.
    EXPECT_FALSE(set.SetFormat(1, 4, new RecordingFormat("bad", &deaths)));
    EXPECT_EQ(deaths, 2);
    EXPECT_FALSE(set.SetFormat(1, 0, nullptr));
    // A refused null leaves the stored text alone: the draw below still finds "one".
    EXPECT_FALSE(set.SetText(1, nullptr));

    RECT rect{5, 0, 50, 20};
    g_drawn.clear();
    // Key 1 has a format for state 2 and uses it, key 3 falls back to its state 0 format, and key
    // 7 is skipped for lack of any format.
    EXPECT_TRUE(set.Draw(&canvas.dc, &rect, 2));
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"1/2:one:5", "3/0:three:5"}));
    // Each entry works on a copy of the rectangle, so neither the next entry nor the caller sees
    // the shift of 100.
    EXPECT_EQ(rect.left, 5);
    EXPECT_FALSE(set.Draw(nullptr, &rect, 0));

    std::unique_ptr<IZQMultipleTextFormat> clone(set.Clone());
    auto* copy = dynamic_cast<CZQMultipleTextFormat*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // Keys 1, 3 and 7 all count, including the one that has text but no format.
    EXPECT_EQ(copy->GetEntryCount(), 3);
    // The formats are cloned and not shared, so each set can delete its own.
    EXPECT_NE(copy->GetFormat(1, 2), set.GetFormat(1, 2));
    EXPECT_NE(copy->GetFormat(1, 2), nullptr);
}
