// Markers drawn with a TIMELINE skin made for the test: each picture's tip
// lands on its position's x (found by a python reader in the picture), the
// skin's peak counts from the right when negative, the quick level leaves
// out the busy types, a CHAPTER marker of the alternative look takes the
// hidden colour, and skin 2's keys win over the plain ones.
#include "ConfigTestFixture.h"
#include "ProjectViewFixture.h"

#include "views/MarkerDrawing.h"
#include "views/MarkerSkin.h"
#include "views/TrackViewGeometry.h"

#include "core/ConfigurationManager.h"
#include "gui/dialogs/SkinFiles.h"
#include "model/Markers.h"
#include "pictures/DIB.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A picture of the width whose painted rows run from `from` to `to`, the
// bottom row from `from` to `tip`.
void WriteMarkerPicture(const std::filesystem::path& path, int width, int from, int to, int tip, COLORREF colour)
{
    CDIB picture;
    ASSERT_TRUE(picture.CreateFromRect(RECT{0, 0, width, 10}, 24, 0));
    for (int y = 0; y < 10; ++y) {
        BYTE* row = DibRowAddress(picture.GetHeader(), picture.GetBits(), y);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = x >= from && x <= (y == 9 ? tip : to) ? colour : kMagenta;
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    ASSERT_TRUE(SaveDibAsBmp(path.string(), picture.GetHeader(), picture.GetBits()));
}

struct MarkerDrawing : ProjectViewFixture {
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        const std::filesystem::path program = temp.Path() / "prog";
        std::filesystem::create_directories(program / "Bitmaps" / "default");
        tev::test::WriteFileText(program / "tev4", "");
        tev::test::WriteFileText(program / "Install.cfg", "[install]\nUserShareConfigAndData=0\n");
        tev::test::WriteFileText(program / "Bitmaps" / "default" / "surface.ini",
                                 "[TIMELINE]\nMarkerBitmap_01=start.bmp\nMarkerBitmap_03=script.bmp\n"
                                 "MarkerBitmap_05=position.bmp\nMarkerBitmap_06=chapter.bmp\n"
                                 "MarkerPeak_01=-3,0,0,0\nMarkerPeak_01_SKIN02=5,0,0,0\n"
                                 "MarkerColorHidden_06=0,0,255,0\nMarkerOffset_06=0,2,0,0\n");
        WriteMarkerPicture(program / "Bitmaps" / "start.bmp", 20, 2, 18, 17, RGB(250, 40, 40));
        WriteMarkerPicture(program / "Bitmaps" / "script.bmp", 12, 1, 10, 6, RGB(40, 250, 40));
        WriteMarkerPicture(program / "Bitmaps" / "position.bmp", 12, 1, 10, 9, RGB(40, 250, 40));
        WriteMarkerPicture(program / "Bitmaps" / "chapter.bmp", 8, 0, 7, 4, RGB(200, 200, 0));
        manager = std::make_unique<CConfigurationManager>((program / "tev4").c_str());
        factory = std::make_unique<FixedConfigManFactory>(manager.get());
        SetConfigManFactory(factory.get());
        FreeMarkerSkin();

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
        FreeMarkerSkin();
        SetSelectedSkinNumber(0);
        SetConfigManFactory(nullptr);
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
    bool HasColour(COLORREF colour)
    {
        for (int y = 0; y < Strip(0).tv_Top; ++y)
            for (int x = 0; x < kViewWidth; ++x)
                if (dc.GetPixel(x, y) == colour)
                    return true;
        return false;
    }
    tev::test::TempDir temp;
    std::unique_ptr<CConfigurationManager> manager;
    std::unique_ptr<FixedConfigManFactory> factory;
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
    SetSelectedSkinNumber(2);
    int32_t peak = 0;
    MarkerListEntry start{};
    start.mle_Type = MARKER_START;
    ASSERT_TRUE(GetMarkerBitmapSize(&start, nullptr, &peak));
    EXPECT_EQ(peak, 5);
}

} // namespace
