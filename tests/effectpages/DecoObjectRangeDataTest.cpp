// The decoration range row: handles where the decoration lies, grabbing and
// dragging them on a row of 100 samples a pixel, and drags it refuses.
#include "EffectPagesFixture.h"

#include "effectpages/DecoObjectRangeData.h"
#include "effectpages/Decorations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

// Builds a linked decoration over a host object, wraps both in a PLERangeObject and drives a
// timeline row over it with hand-made mouse points. Decorate has to run, or range and row be set
// by hand, before the row has anything to show. A gesture runs through OnButtonDown, OnDrag and
// OnButtonUp with the same marker, and Start and End read back what the row shows at that moment.
// A view passed along with each mouse call turns pixels into samples.
class DecorationRangeRow : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        cfx = (temp.Path() / "Frame.cfx").string();
        std::ofstream(cfx) << "no objects";
    }
    // A decoration over the middle half of the host; the row spans it.
    void Decorate(PlayListEntry* host)
    {
        // Host and decoration share the link id 7, which ties them into one group.
        host->ple_LinkId = 7;
        host->ple_DecorationFlags |= PLE_DECORATION_MASTER;
        std::strcpy(host->ple_DecorationFile, cfx.c_str());
        const int32_t quarter = (host->ple_EndZeit - host->ple_StartZeit) / 4;
        builder->Add(1, host->ple_StartZeit + quarter, host->ple_EndZeit - quarter)->ple_LinkId = 7;
        // The row gets a bare pointer while the fixture owns the range object, so a new range has
        // to be handed to the row right after the old one is destroyed.
        range = std::make_unique<PLERangeObject>(host, builder->vip);
        row.SetRangeObject(range.get());
    }
    // Gives -1 when the row has no marker, so a missing decoration can't pass for one that starts
    // at 0.
    int32_t Start()
    {
        TLMarker m;
        return row.GetFirstMarker(m) ? m.position : -1;
    }
    int32_t End()
    {
        TLMarker m;
        return row.GetLastMarker(m) ? m.position : -1;
    }

    std::string cfx;
    std::unique_ptr<PLERangeObject> range;
    CTimeLineDecoObjectRangeData row;
    TLView view{0, 0, 480, 20, 0x7FFF, -32768, 0, 48000}; // 100 samples a pixel
    // Filled by OnButtonDown and passed on to OnDrag and OnButtonUp, so it carries what was
    // grabbed.
    TLMarker marker;
};

TEST_F(DecorationRangeRow, HandlesSitAtTheDecorationsFractionsOfTheHost)
{
    Decorate(object); // 48000..96000, one frame 1920: fractions of 46080
    // Positions count from the host's start, not the arrangement's: 48000 - 1920 = 46080, a
    // quarter is 11520 and three quarters are 34560.
    EXPECT_EQ(Start(), 11520);
    EXPECT_EQ(End(), 34560);
    TLMarker m;
    ASSERT_TRUE(row.GetFirstMarker(m));
    EXPECT_EQ(m.kind, TL_MARKER_RANGE_START);
    ASSERT_TRUE(row.GetNextMarker(m));
    EXPECT_EQ(m.kind, TL_MARKER_RANGE_END);
    EXPECT_FALSE(row.GetNextMarker(m));
}

TEST_F(DecorationRangeRow, ButtonDownGrabsAHandleOrTheWholeRange)
{
    Decorate(object); // handles at pixels 115 and 346
    struct Case {
        int32_t x, y;
        bool taken;
        int32_t kind;
        bool selected;
    };
    // A handle is still caught 4 pixels off (119 for 115, 342 for 346). Between the handles the
    // whole range is taken, told from a start grab by selected being false. The row's edges at y 0
    // and y 20 take nothing.
    for (const Case& c :
         {Case{113, 10, true, TL_MARKER_RANGE_START, true}, Case{119, 10, true, TL_MARKER_RANGE_START, true},
          Case{342, 10, true, TL_MARKER_RANGE_END, true}, Case{200, 10, true, TL_MARKER_RANGE_START, false},
          Case{50, 10, false, 0, false}, Case{115, 0, false, 0, false}, Case{115, 20, false, 0, false}}) {
        CTimeLineDecoObjectRangeData fresh;
        fresh.SetRangeObject(range.get());
        TLMarker m;
        EXPECT_EQ(fresh.OnButtonDown(m, POINT{c.x, c.y}, view), c.taken) << c.x << "," << c.y;
        if (c.taken) {
            EXPECT_EQ(std::make_pair(m.kind, m.selected), std::make_pair(c.kind, c.selected)) << c.x;
        }
    }
}

TEST_F(DecorationRangeRow, DragsStayInsideTheSourceAndAboveTheMinimumLength)
{
    Decorate(object);
    row.SetMinimumLength(5000);
    ASSERT_TRUE(row.OnButtonDown(marker, POINT{346, 10}, view));
    ASSERT_TRUE(row.OnDrag(marker, POINT{400, 10}, view));
    EXPECT_EQ(End(), 40000);
    ASSERT_TRUE(row.OnDrag(marker, POINT{150, 10}, view)); // 15000 - 11520 is too short
    EXPECT_EQ(End(), 40000);
    // 20000 - 11520 = 8480 is above the minimum of 5000, so the end moves again after the refused
    // step.
    ASSERT_TRUE(row.OnDrag(marker, POINT{200, 10}, view));
    EXPECT_EQ(End(), 20000);
    // The whole range, grabbed between the handles, keeps its length.
    CTimeLineDecoObjectRangeData whole;
    // The drags above changed just what the first row shows. A second row on the same range object
    // still begins at 11520..34560.
    whole.SetRangeObject(range.get());
    ASSERT_TRUE(whole.OnButtonDown(marker, POINT{215, 10}, view));
    ASSERT_TRUE(whole.OnDrag(marker, POINT{115, 10}, view));
    TLMarker s, e;
    ASSERT_TRUE(whole.GetFirstMarker(s) && whole.GetLastMarker(e));
    // The start is reckoned in pixels: grabbed 100 pixels right of the handle at 115, it goes to
    // 115 - 100 = 15, which is 1500 and not 1520. The end follows at the old length of 23040.
    EXPECT_EQ(std::make_pair(s.position, e.position), std::make_pair(1500, 24540));
    // Past the source start only the start stops there.
    ASSERT_TRUE(whole.OnDrag(marker, POINT{0, 10}, view));
    ASSERT_TRUE(whole.GetFirstMarker(s) && whole.GetLastMarker(e));
    // The start would be at pixel -100, or -10000, and is held at 0. The end is still taken from
    // the unheld start: -10000 + 23040 = 13040.
    EXPECT_EQ(std::make_pair(s.position, e.position), std::make_pair(0, 13040));
}

TEST_F(DecorationRangeRow, ReleaseOfARefusedMoveShowsTheDecorationWhereItStayed)
{
    Decorate(object);
    ASSERT_TRUE(row.OnButtonDown(marker, POINT{346, 10}, view));
    ASSERT_TRUE(row.OnDrag(marker, POINT{400, 10}, view));
    // The drag had shown the end at 40000. The refused release returns false and the row goes back
    // to the real range.
    EXPECT_FALSE(row.OnButtonUp(marker, POINT{400, 10}, view));
    EXPECT_EQ(End(), 34560);
    EXPECT_TRUE(HasDecoration(object, builder->vip));
}

TEST_F(DecorationRangeRow, HostShorterThanAFrameTakesNoMove)
{
    // Its fractions would divide by its length minus one frame: -920.
    PlayListEntry* host = builder->Add(0, 200000, 201000);
    host->ple_StartSample = 5000;
    host->ple_EndSample = 6000;
    PlayListEntry* title = builder->Add(1, 200000, 200900, MF_TITLE);
    PlayListEntry* back = builder->Add(1, 200300, 200800);
    // The two members form one decoration, whose end is the later one, 200900, or 0.9 of the host.
    // From the source start that gives 5000 + 0.9 * -920 = 4172.
    title->ple_LinkId = back->ple_LinkId = 5;
    back->ple_StartSample = 1000; // room for its start to move back
    back->ple_EndSample = 1500;
    range = std::make_unique<PLERangeObject>(host, builder->vip);
    row.SetRangeObject(range.get());
    view = {0, 0, 500, 20, 0x7FFF, -32768, 0, 10000}; // end handle at 4172, pixel 209
    // With no minimum length the drag isn't held back for being short, so the release is what has
    // to refuse the move.
    row.SetMinimumLength(0);
    ASSERT_TRUE(row.OnButtonDown(marker, POINT{209, 10}, view));
    ASSERT_EQ(marker.kind, TL_MARKER_RANGE_END);
    ASSERT_TRUE(row.OnDrag(marker, POINT{300, 10}, view));
    EXPECT_FALSE(row.OnButtonUp(marker, POINT{300, 10}, view));
    EXPECT_EQ(std::make_pair(title->ple_StartZeit, title->ple_EndZeit), std::make_pair(200000, 200900));
    EXPECT_EQ(std::make_pair(back->ple_StartZeit, back->ple_EndZeit), std::make_pair(200300, 200800));
}

TEST_F(DecorationRangeRow, WholeRangeDragOverALongHostDoesNotOverflow)
{
    builder->vip->pi_Periods = 48000;
    PlayListEntry* longHost = builder->Add(0, 200000, 200000 + 1000000000);
    Decorate(longHost);
    // Pixels times samples leave 32 bits here: 200 * 1000000000 is far above 2147483647.
    view = {0, 0, 1000, 20, 0x7FFF, -32768, 0, 1000000000}; // a million samples a pixel
    const int32_t xs = TLPositionToPixel(view, Start());
    const int32_t length = End() - Start();
    ASSERT_TRUE(row.OnButtonDown(marker, POINT{xs + 100, 10}, view));
    ASSERT_TRUE(row.OnDrag(marker, POINT{xs + 200, 10}, view));
    // Grabbed 100 pixels right of the start and moved 100 further, the start lands on pixel xs +
    // 100.
    EXPECT_EQ(Start(), (xs + 100) * 1000000);
    EXPECT_EQ(End() - Start(), length);
}

TEST_F(DecorationRangeRow, RowWithoutDecorationShowsNothing)
{
    range = std::make_unique<PLERangeObject>(object, builder->vip);
    row.SetRangeObject(range.get());
    EXPECT_EQ(Start(), -1);
    EXPECT_FALSE(row.OnButtonDown(marker, POINT{115, 10}, view));
    EXPECT_FALSE(row.HitTest(marker, POINT{115, 10}, view));
}
