// The time display: the position's text drawn into a black output frame,
// written as PNG and read back through ImageMagick.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "TestSupport.h"

#include "model/TimeFormats.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "video/TimeDisplay.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Judges the drawn time by its pixels. The fixture hands out black RGB24 frames, the tests let
// DrawTime or the display's own Draw put text into them, and ThroughPng turns the result into rows
// of colour bytes that At addresses. The display with its glyphs and the engine settings are
// reached through global accessors, so the fixture resets them around each test. A frame belongs
// to the test that asked for it and is released there.
constexpr int kPictureW = 320, kPictureH = 240;

// A picture decoded by ImageMagick: rows top-down of red, green, blue.
struct Rgb {
    int width = 0, height = 0;
    std::string bytes;
    // Three bytes per pixel and no row padding: in a picture 320 wide, (2, 1) starts at byte 966.
    // The cast matters because plain char may be signed, and 255 would then read as -1.
    // Coordinates are not range-checked.
    const unsigned char* At(int x, int y) const
    {
        return reinterpret_cast<const unsigned char*>(bytes.data()) + 3 * (y * width + x);
    }
};

class TimeDisplayTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        allocator = GetDefaultVideoAllocator();
        // Glyphs kept from an earlier test would upset the check that a hidden display makes none.
        GetTimeDisplay().ReleaseGlyphs();
    }
    void TearDown() override
    {
        // The glyphs were made through this allocator, so they go before the fixture's reference
        // to it.
        GetTimeDisplay().ReleaseGlyphs();
        GetVideoEngineSettings() = VideoEngineSettings{};
        allocator->Release();
        ModelFixture::TearDown();
    }
    IZQVideoFrame* Black(int width, int height)
    {
        VideoFrameInfo info;
        info.Clear();
        info.Set(MEDIASUBTYPE_RGB24, SIZE{width, height}, -1.0, 0);
        IZQVideoFrame* frame = nullptr;
        // A fatal ASSERT cannot be used in a function that returns a value, hence EXPECT here and
        // in ThroughPng.
        EXPECT_EQ(allocator->AllocVideoFrame(&frame, &info, VFA_BLACK, __FILE__, __LINE__), S_OK);
        return frame;
    }
    Rgb ThroughPng(IZQVideoFrame* frame)
    {
        const std::string png = temp / "time.png", ppm = temp / "time.ppm";
        // Names a place outside the temporary folder for a copy to look at; a later call
        // overwrites it.
        if (const char* keep = std::getenv("TEV4_TIME_PNG")) {
            EXPECT_TRUE(WritePngFile(keep, frame->GetFormat(), frame->GetBits()));
        }
        EXPECT_TRUE(WritePngFile(png, frame->GetFormat(), frame->GetBits()));
        // Depth 8 gives one byte per channel, which At and the size check below count on.
        const auto result = tev::test::RunCommand({"convert", png, "-depth", "8", ppm});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::ifstream file(ppm, std::ios::binary);
        std::string magic;
        int maxValue = 0;
        Rgb picture;
        file >> magic >> picture.width >> picture.height >> maxValue;
        // One whitespace byte separates the maximum value from the pixels of a binary PPM. Left
        // unread, it would shift the colours by one byte.
        file.get();
        picture.bytes.assign(std::istreambuf_iterator<char>(file), {});
        EXPECT_EQ(picture.bytes.size(), size_t(3 * picture.width * picture.height));
        return picture;
    }
    IZQVideoAllocator* allocator = nullptr;
};

TEST_F(TimeDisplayTest, TheTimeIsDrawnCentredAtTheBottomInTheTextColour)
{
    ArrangementBuilder b(1);
    GetVideoEngineSettings().timeWindowFlags = 0x3;     // shown, no background band
    // Red is the low byte, so this is full red and green without blue.
    GetVideoEngineSettings().timeWindowFont = 0x00FFFF; // yellow
    IZQVideoFrame* frame = Black(kPictureW, kPictureH);
    const int32_t position = 7 * b.vip->pi_Periods + 1234;
    ASSERT_EQ(DrawTime(&frame, allocator, b.vip, position), S_OK);
    char text[64] = {};
    // The text is formatted again to measure the string that was drawn; with other arguments the
    // rectangle would no longer fit the ink.
    FormatPositionByUnit(b.vip, position, text, b.vip->pi_TimeUnit == 3 ? 4 : 0, false);
    CVideoTimeDisplay& display = GetTimeDisplay();
    const RECT where = display.GetTextRect(frame->GetFormat(), text);
    const Rgb picture = ThroughPng(frame);
    frame->Release();
    ASSERT_EQ(picture.width, kPictureW);
    EXPECT_EQ(where.bottom, kPictureH);
    // An odd remainder cannot be halved: text 101 wide in 320 leaves margins of 109 and 110.
    EXPECT_NEAR(where.left, kPictureW - where.right, 1);
    int inked = 0, brightest = 0, outside = 0, blue = 0;
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x) {
            const unsigned char* p = picture.At(x, y);
            const bool inText = x >= where.left && x < where.right && y >= where.top && y < where.bottom;
            blue += p[2];
            if (p[0] || p[1])
                (inText ? inked : outside) += 1;
            brightest = std::max<int>(brightest, p[0]);
            EXPECT_EQ(p[0], p[1]) << x << "," << y; // yellow ink over black keeps red = green
        }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(blue, 0);
    // Somewhere the ink reaches the full text colour, not just a blended edge.
    EXPECT_EQ(brightest, 255);
    EXPECT_GT(inked, 50);
}

TEST_F(TimeDisplayTest, TheBandTheSwitchAndTooNarrowFrames)
{
    ArrangementBuilder b(1);
    IZQVideoFrame* frame = Black(kPictureW, kPictureH);
    GetVideoEngineSettings().timeWindowFlags = 0x0;
    EXPECT_EQ(GetTimeDisplay().Draw(frame->GetFormat(), frame->GetBits(), allocator, b.vip, 0), 1);
    // SetUp released the glyphs, so null shows that the switched-off display returned before
    // making them.
    EXPECT_EQ(GetTimeDisplay().Glyph(0), nullptr);
    // A grey band at the top behind the text.
    GetVideoEngineSettings().timeWindowFlags = 0x5;
    // Equal channels make the check independent of byte order.
    GetVideoEngineSettings().timeWindowBack = 0x404040;
    ASSERT_EQ(DrawTime(&frame, allocator, b.vip, 0), S_OK);
    const int32_t glyphHeight = GetTimeDisplay().GetGlyphHeight();
    ASSERT_GT(glyphHeight, 0);
    const Rgb picture = ThroughPng(frame);
    frame->Release();
    EXPECT_EQ(picture.At(kPictureW / 2, 0)[1], 0x40); // the margin above the digits
    EXPECT_EQ(picture.At(kPictureW / 2, glyphHeight + 1)[0], 0);
    EXPECT_EQ(picture.At(2, 1)[0], 0); // the band is only as wide as the text
    // The glyphs made for this size are kept; a frame narrower than the text is refused.
    IZQVideoFrame* narrow = Black(24, 240);
    EXPECT_EQ(GetTimeDisplay().Draw(narrow->GetFormat(), narrow->GetBits(), allocator, b.vip, 0), E_FAIL);
    EXPECT_EQ(GetTimeDisplay().FrameSize().cx, kPictureW);
    narrow->Release();
    // Glyphs are refused for an empty size.
    GetTimeDisplay().ReleaseGlyphs();
    // The width of 0 is enough for the refusal, although the height is valid.
    EXPECT_EQ(GetTimeDisplay().EnsureGlyphs(allocator, 0, 100), E_INVALIDARG);
}

} // namespace
