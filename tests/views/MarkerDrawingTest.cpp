// Markers drawn with a TIMELINE skin made for the test: each picture's tip
// lands on its position's x (found by a python reader in the picture), the
// skin's peak counts from the right when negative, the quick level leaves
// out the busy types, a CHAPTER marker of the alternative look takes the
// hidden colour, and skin 2's keys win over the plain ones.
#include "MarkerSkinFiles.h"
#include "ProjectViewFixture.h"

#include "views/MarkerDrawing.h"
#include "views/TrackViewGeometry.h"

#include "listeners/MusicServices.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/VideoServices.h"
#include "model/Markers.h"

#include <cstring>

namespace {

constexpr COLORREF kAlternativeColour = RGB(0, 120, 250);
constexpr COLORREF kEmotionFill = RGB(10, 200, 200);
constexpr COLORREF kSceneColour = RGB(120, 0, 160);

struct MarkerDrawing : ProjectViewFixture {
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        skin.Install(temp.Path() / "prog",
                     "MarkerBitmap_01=start.bmp\nMarkerBitmap_03=script.bmp\n"
                     "MarkerBitmap_05=position.bmp\nMarkerBitmap_06=chapter.bmp\n"
                     "MarkerPeak_01=-3,0,0,0\nMarkerPeak_01_SKIN02=5,0,0,0\n"
                     "MarkerColorHidden_06=0,0,255,0\nMarkerOffset_06=0,2,0,0\n"
                     "MarkerBitmap_19=alternative.bmp\nMarkerBitmap_20=emotion.bmp\n"
                     "MarkerRow_16=2\nMarkerTextHeight_03=10,0,0,0\nMarkerBitmap_04=scene.bmp\n");
        const std::filesystem::path& bitmaps = skin.bitmaps;
        WriteMarkerPicture(bitmaps / "start.bmp", 20, 2, 18, 17, RGB(250, 40, 40));
        WriteMarkerPicture(bitmaps / "script.bmp", 12, 1, 10, 6, RGB(40, 250, 40));
        WriteMarkerPicture(bitmaps / "position.bmp", 12, 1, 10, 9, RGB(40, 250, 40));
        WriteMarkerPicture(bitmaps / "chapter.bmp", 8, 0, 7, 4, RGB(200, 200, 0));
        WriteMarkerPicture(bitmaps / "alternative.bmp", 10, 0, 9, 5, kAlternativeColour);
        WriteMarkerPicture(bitmaps / "emotion.bmp", 6, 0, 5, 3, RGB(90, 90, 90));
        WriteMarkerPicture(bitmaps / "scene.bmp", 6, 0, 5, 3, kSceneColour);
        OpenView(2);
        p->pi_Size = 100000;
        DrawStrips();
        SetWindow(0, 100000);
        for (int32_t n = 0; n < 2; ++n)
            Strip(n).tv_Top += 40;
        ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
        ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, kViewWidth, kViewHeight));
        old = dc.SelectObject(&bitmap);
    }
    void TearDown() override
    {
        dc.SelectObject(old);
        ProjectViewFixture::TearDown();
    }
    MarkerListEntry* Add(int32_t type, int32_t position, const char* name = "")
    {
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = position;
        placement.mp_Name = name;
        return NewCursorEntry(p, type, &placement, nullptr);
    }
    int X(int32_t position) { return SampleToViewX(position, Strip(0), p); }
    std::string Save()
    {
        const std::string path = temp / "markers.bmp";
        tev::test::WriteBmp(path, kViewWidth, kViewHeight, [&](int x, int y) { return dc.GetPixel(x, y); });
        return path;
    }
    bool HasColour(COLORREF colour) { return RightmostColumnOf(colour) >= 0; }
    // The last column of the strip area that shows the colour, -1 when none does.
    int RightmostColumnOf(COLORREF colour)
    {
        int found = -1;
        for (int y = 0; y < Strip(0).tv_Top; ++y)
            for (int x = 0; x < kViewWidth; ++x)
                if (dc.GetPixel(x, y) == colour)
                    found = std::max(found, x);
        return found;
    }
    // The last column of the strip holding text in the (anti-aliased) marker colour.
    int RightmostTextColumn()
    {
        int found = -1;
        for (int y = 0; y < Strip(0).tv_Top; ++y)
            for (int x = 0; x < kViewWidth; ++x) {
                const COLORREF c = dc.GetPixel(x, y);
                if (GetRValue(c) > 90 && GetGValue(c) < 80 && GetBValue(c) < 80)
                    found = std::max(found, x);
            }
        return found;
    }
    int LeftmostColumnOf(COLORREF colour)
    {
        for (int x = 0; x < kViewWidth; ++x)
            for (int y = 0; y < Strip(0).tv_Top; ++y)
                if (dc.GetPixel(x, y) == colour)
                    return x;
        return -1;
    }
    tev::test::TempDir temp;
    MarkerSkinFiles skin;
    CDC screen, dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

TEST_F(MarkerDrawing, EachTipLandsOnItsPositionsX)
{
    SetStartEndMarkers(p, 30000, 90000);
    Add(MARKER_POSITION, 70000);
    SIZE size{};
    int32_t peak = 0;
    ASSERT_TRUE(GetMarkerBitmapSize(FindStartMarker(p), &size, &peak));
    EXPECT_EQ(peak, 17) << "a peak of -3 on 20 pixels";
    EXPECT_EQ(size.cx, 20);
    DrawMarkersInTrackView(&dc, p, Strip(0), 1);
    const RECT strip = GetMarkerStripRect(Strip(0));
    const tev::test::CommandResult check = tev::test::RunPythonScript(
        "views/check_marker_tips.py", {Save(), std::to_string(strip.top), std::to_string(strip.bottom),
                                       std::to_string(X(30000)), std::to_string(X(70000))});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

// A picture that cannot be read ends the loading there: the entries before
// it keep what the skin gives them, the later ones their defaults.
TEST_F(MarkerDrawing, AnUnreadablePictureLeavesTheLaterEntriesAtTheirDefaults)
{
    skin.Install(temp.Path() / "broken",
                 "MarkerBitmap_06=chapter.bmp\nMarkerColor_06=0,0,255,0\n"
                 "MarkerBitmap_10=broken.bmp\nMarkerColor_12=0,255,0,0\n");
    WriteMarkerPicture(skin.bitmaps / "chapter.bmp", 8, 0, 7, 4, RGB(200, 200, 0));
    tev::test::WriteFileText(skin.bitmaps / "broken.bmp", "not a picture");
    EXPECT_NE(GetMarkerSkin(MARKER_CHAPTER).bitmap, nullptr);
    EXPECT_EQ(GetMarkerSkin(MARKER_CHAPTER).colour, RGB(0, 0, 255));
    EXPECT_EQ(GetMarkerSkin(12).colour, RGB(255, 0, 0));
}

TEST_F(MarkerDrawing, TheQuickLevelLeavesOutScriptMarkers)
{
    Add(MARKER_SCRIPT, 50000);
    DrawMarkersInTrackView(&dc, p, Strip(0), 1);
    EXPECT_TRUE(HasColour(RGB(40, 250, 40)));
    DrawMarkersInTrackView(&dc, p, Strip(0), kMarkerLevelQuick);
    EXPECT_FALSE(HasColour(RGB(40, 250, 40)));
    EXPECT_FALSE(IsMarkerTypeShown(p, MARKER_GENERAL, 1));
    EXPECT_TRUE(IsMarkerTypeShown(p, MARKER_CHAPTER, kMarkerLevelQuick));
}

TEST_F(MarkerDrawing, AnAlternativeChapterTakesTheHiddenColour)
{
    MarkerListEntry* chapter = Add(MARKER_CHAPTER, 50000, "Scene");
    DrawMarkersInTrackView(&dc, p, Strip(0), 1);
    EXPECT_FALSE(HasColour(RGB(0, 0, 255)));
    chapter->mle_Flags |= 0x1;
    DrawMarkersInTrackView(&dc, p, Strip(0), 1);
    EXPECT_TRUE(HasColour(RGB(0, 0, 255)));
    EXPECT_EQ(MarkerPictureTop(GetMarkerStripRect(Strip(0)), -4), Strip(0).tv_Top - 4);
}

TEST_F(MarkerDrawing, SkinTwoKeysWin)
{
    SetActiveSkinNumber(2);
    int32_t peak = 0;
    MarkerListEntry start{};
    start.mle_Type = MARKER_START;
    ASSERT_TRUE(GetMarkerBitmapSize(&start, nullptr, &peak));
    EXPECT_EQ(peak, 5);
}

// A text runs up to the next marker of its row: a neighbour of another row
// lets it run on to the last marker. The neighbours (BEAT, PLAY) have no
// picture and no text of their own.
TEST_F(MarkerDrawing, TextsStopAtTheNextMarkerOfTheirRow)
{
    MarkerListEntry* script = Add(MARKER_SCRIPT, 20000);
    std::strcpy(script->mle_Name, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    MarkerListEntry* neighbour = Add(MARKER_BEAT, 40000);
    MarkerListEntry* last = Add(MARKER_BEAT, 95000);
    // The text begins at the picture's left edge and ends the picture's
    // width plus 2, less its tip at 6, before the neighbour.
    const int limit = X(40000) - (12 + 2 - 6) - 6;
    DrawMarkersInTrackView(&dc, p, Strip(0), 1);
    const int right = RightmostTextColumn();
    EXPECT_LT(right, limit);
    EXPECT_GT(right, limit - 12) << "the text runs up to the limit";

    neighbour->mle_Type = MARKER_PLAY; // row 2
    DrawMarkersInTrackView(&dc, p, Strip(0), 1);
    EXPECT_GT(RightmostTextColumn(), limit + 20) << "a marker of another row does not limit it";

    neighbour->mle_Type = MARKER_BEAT;
    DeleteCursorEntry(p, last);
    DrawMarkersInTrackView(&dc, p, Strip(0), 1);
    EXPECT_GT(RightmostTextColumn(), limit + 20) << "the list's last marker leaves the text the whole view";
}

TEST_F(MarkerDrawing, TheAlternativeLookTakesPicture19)
{
    MarkerListEntry* script = Add(MARKER_SCRIPT, 50000);
    DrawMarkersInTrackView(&dc, p, Strip(0), 1);
    EXPECT_FALSE(HasColour(kAlternativeColour));
    script->mle_Flags |= MLE_ALTERNATIVE_PICTURE;
    DrawMarkersInTrackView(&dc, p, Strip(0), 1);
    EXPECT_EQ(RightmostColumnOf(kAlternativeColour), X(50000) - 5 + 9) << "its own tip at column 5";
    EXPECT_FALSE(HasColour(RGB(40, 250, 40)));
}

// An emotion that begins before the view fills the strip from the view's
// left edge up to the next emotion, in its colour, and shows its emotion's name.
TEST_F(MarkerDrawing, AnEmotionBeforeTheViewFillsUpToTheNext)
{
    static std::vector<const MarkerListEntry*> coloured;
    coloured.clear();
    MusicServices& music = GetMusicServices();
    music.GetEmotionMarkerColour = [](const MarkerListEntry* marker, ProjektInfo*, COLORREF* colour) {
        coloured.push_back(marker);
        *colour = kEmotionFill;
        return true;
    };
    SetWindow(20000, 100000);
    MarkerListEntry* early = Add(MARKER_EMOTION, 10000, "0");
    early->mle_Flags |= MLE_SPANS_TO_NEXT;
    Add(MARKER_EMOTION, 60000, "1");
    DrawMarkersInTrackView(&dc, p, Strip(0), 1);
    EXPECT_EQ(coloured, std::vector<const MarkerListEntry*>{early});
    EXPECT_EQ(LeftmostColumnOf(kEmotionFill), Strip(0).tv_X);
    EXPECT_EQ(RightmostColumnOf(kEmotionFill), X(60000) - 3 - 1) << "up to the next one's picture (tip 3)";
    EXPECT_EQ(MarkerSpanWidth(early, Strip(0), p, MARKER_EMOTION), X(60000) - Strip(0).tv_X);
    EXPECT_FALSE(MarkerSpansIntoView(early, Strip(0), MARKER_CHAPTER)) << "no next chapter";

    early->mle_Flags &= ~MLE_SPANS_TO_NEXT;
    DrawMarkersInTrackView(&dc, p, Strip(0), 1);
    EXPECT_FALSE(HasColour(kEmotionFill)) << "a plain marker before the view is not drawn";
    music.GetEmotionMarkerColour = nullptr;
}

// A full draw refreshes the object and commercial markers first, unless the
// paint covers nothing; a scene marker shows only for a strong cut.
TEST_F(MarkerDrawing, AFullDrawRefreshesTheMarkersAndShowsStrongCutsOnly)
{
    static int refreshes = 0, commercials = 0;
    static bool strong = true;
    refreshes = commercials = 0;
    strong = true;
    GetVideoServices().RefreshObjectMarkers = [](ProjektInfo*) { ++refreshes; };
    GetTvRecorderServices().RefreshCommercialMarkers = [](ProjektInfo*, int) { ++commercials; };
    GetVideoServices().IsStrongSceneCut = [](const MarkerListEntry*) { return strong; };
    p->pi_ViewCount = 1;
    p->pi_FirstVisibleTrack[0] = 0;
    p->pi_EndVisibleTrack[0] = 2;
    Add(MARKER_SCENE, 50000);
    DrawMarkersInViews(p, &dc, -1, 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(commercials, 1);
    EXPECT_TRUE(HasColour(kSceneColour));
    strong = false;
    dc.IntersectClipRect(0, Strip(0).tv_Top, kViewWidth, kViewHeight);
    DrawMarkersInViews(p, &dc, -1, 1);
    EXPECT_EQ(refreshes, 2);
    dc.IntersectClipRect(0, 0, 0, 0);
    DrawMarkersInViews(p, &dc, -1, 1);
    EXPECT_EQ(refreshes, 2) << "a paint of nothing refreshes nothing";
    dc.SelectClipRgn(nullptr);
    DrawMarkersInViews(p, &dc, -1, kMarkerLevelQuick);
    EXPECT_EQ(refreshes, 2) << "a quick draw takes the markers as they are";
    DrawMarkersInViews(p, &dc, -1, 0);
    EXPECT_FALSE(HasColour(kSceneColour)) << "a weak cut is not drawn";
    GetVideoServices().RefreshObjectMarkers = nullptr;
    GetTvRecorderServices().RefreshCommercialMarkers = nullptr;
    GetVideoServices().IsStrongSceneCut = nullptr;
}

} // namespace
