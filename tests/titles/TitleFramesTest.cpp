// Titles in the arrangement's frames: the engine mixes a title object's
// frame over what lies below it, placed in the middle.
#include "ArrangementBuilder.h"
#include "TestSupport.h"
#include "TitleObject.h"
#include "ModelFixture.h"

#include "pictures/BitmapCache.h"
#include "pictures/PictureFiles.h"
#include "pictures/VideoTitleServices.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "titles/TitleMotion.h"
#include "titles/TitlePlacement.h"
#include "titles/TitlesInstall.h"
#include "video/ObjectGeometry.h"
#include "titles/TitleRender.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

namespace {

// Renders frames of a two-track arrangement through GetVideoFrameFromVIP and checks how the title
// is mixed in. SetUp points the video service at a function that returns one flat colour and the
// title service at the RTF renderer, so the right pixels can be worked out from the background and
// the title's own picture. A still title is compared by a Python script, a rolling one pixel by
// pixel here, and a stray one by its corrected position. The services and the bitmap cache are
// shared by the whole program, so TearDown resets them.
constexpr COLORREF kBackground = 0x806040; // what the video below shows
constexpr COLORREF kText = 0x00FFFF;       // yellow

// Ignores the object and the position, so the background is the same at any time. Gives null if no
// format is wanted or no frame can be allocated; otherwise the frame is handed over unreleased.
IZQVideoFrame* BackgroundFrame(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t, PlayListEntry*,
                               IZQVideoAllocator* allocator)
{
    IZQVideoFrame* frame = nullptr;
    if (!wanted || FAILED(allocator->AllocVideoFrame(&frame, wanted, VFA_REUSABLE, __FILE__, __LINE__)))
        return nullptr;
    FillDibRectColor(frame->GetFormat(), frame->GetBits(), kBackground, nullptr);
    return frame;
}

class TitleFramesTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        GetVideoServices().GetVideoFrameFromPhysicalPI = &BackgroundFrame;
        GetVideoTitleServices().CreateTitleFrame = &CreateBitmapFromRTF;
        FreeCachedBitmaps();
        // The video goes on track 0 and the title on track 1, which is mixed over it.
        built.emplace(2);
        ArrangementBuilder& b = *built;
        b.Add(0, 0, 96000, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
        b.vip->pi_Size = 96000;
        source.pi_MediaFlags = MF_TITLE;
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", "caption.ttl");
        title = b.Add(1, 0, 96000, MF_TITLE);
        // The title's project is a member of the fixture, not one the arrangement made, so
        // TearDown detaches it before the arrangement is destroyed.
        title->ple_PI = &source;
        ASSERT_EQ(CreateTitleData(title), 1);
        SetText(title, "Title", 40, kText);
    }
    void TearDown() override
    {
        // Freed while the title still has its project and the arrangement still holds the title.
        FreeTitleData(title);
        title->ple_PI = nullptr;
        built.reset();
        FreeCachedBitmaps();
        GetVideoTitleServices().CreateTitleFrame = nullptr;
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        ModelFixture::TearDown();
    }
    std::optional<ArrangementBuilder> built;
    ProjektInfo source{};
    PlayListEntry* title = nullptr;
};

TEST_F(TitleFramesTest, TheFrameIsTheTitleMixedOverTheVideoInTheMiddle)
{
    for (const SIZE size : {SIZE{720, 576}, SIZE{320, 240}}) {
        SCOPED_TRACE(size.cx);
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, size, 4.0 / 3, 0);
        IZQVideoFrame* frame = GetVideoFrameFromVIP(built->vip, 100, &request, 0, nullptr);
        ASSERT_NE(frame, nullptr);
        // Rendered at the same size and aspect ratio as the frame, so that its pixels can be
        // compared one to one with those mixed in.
        Rendered alone(CreateBitmapFromRTF(title, size, 4.0 / 3));
        ASSERT_NE(alone.frame, nullptr);
        const std::string framePng = (temp.Path() / "frame.png").string();
        const std::string titlePng = (temp.Path() / "title.png").string();
        ASSERT_TRUE(WritePngFile(framePng, frame->GetFormat(), frame->GetBits()));
        frame->Release();
        ASSERT_TRUE(WritePngFile(titlePng, alone.frame->GetFormat(), alone.frame->GetBits(),
                                 alone.frame->GetAlphaFormat(), alone.frame->GetAlphaBits()));
        // The middle is rounded to a whole pixel: a title 101 wide in a frame of 320 starts at
        // 109.5, which becomes 110.
        const long left = std::lround((size.cx - alone.Width()) / 2.0);
        const long top = std::lround((size.cy - alone.Height()) / 2.0);
        const auto r = tev::test::RunPythonScript("titles/titlemix.py",
                                                  {framePng, titlePng, std::to_string(left), std::to_string(top)});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto f = KeyValues(r.output);
        EXPECT_LE(f["difference"], 1) << r.output;
        // Without this a frame in which no title was drawn could agree with an empty title
        // picture.
        EXPECT_GT(f["covered"], 200);
    }
}

// A title rolling through the frame each way, at full and at half level,
// entering, in the middle and leaving: every pixel is the video below, mixed
// with the title's own picture (through its alpha and the level) where its
// place on the roll covers it.
TEST_F(TitleFramesTest, ARollingTitleIsMixedAtItsPlaceOnTheRollAndNowhereElse)
{
    SetText(title, "Regia\nMario Rossi", 30, kText);
    const SIZE size{320, 240};
    VideoFrameInfo request;
    request.Clear();
    request.Set(MEDIASUBTYPE_RGB24, size, 4.0 / 3, 0);
    // The weight is the 16-bit volume brought to a scale of 256: 0xFFFF counts as 256 and 0x8000
    // as 128.
    struct Case {
        int32_t motion;
        uint16_t volume;
        uint64_t weight;
    };
    const Case cases[] = {{TITLE_MOTION_UP, 0xFFFF, 256},
                          {TITLE_MOTION_DOWN, 0xFFFF, 256},
                          {TITLE_MOTION_RIGHT_TO_LEFT, 0xFFFF, 256},
                          {TITLE_MOTION_LEFT_TO_RIGHT, 0xFFFF, 256},
                          {TITLE_MOTION_UP, 0x8000, 128},
                          {TITLE_MOTION_LEFT_TO_RIGHT, 0x8000, 128}};
    for (const Case& c : cases) {
        title->ple_TitleMotion = c.motion;
        title->ple_Volume = c.volume;
        for (const int32_t position : {4000, 30000, 48000, 90000}) {
            SCOPED_TRACE(::testing::Message() << c.motion << " " << c.weight << " " << position);
            IZQVideoFrame* frame = GetVideoFrameFromVIP(built->vip, position, &request, 0, nullptr);
            ASSERT_NE(frame, nullptr);
            // The picture is fetched at the size and aspect ratio of the frame. The shared pointer
            // must stay alive through the pixel loop, because colour and alpha point to bitmaps
            // that it holds.
            const std::shared_ptr<CachedPicture> picture = GetTitleBitmapFromCache(title, size, 4.0 / 3);
            ASSERT_TRUE(picture && picture->decoded.picture && picture->decoded.alpha);
            const BITMAPINFOHEADER* colour = picture->decoded.picture;
            const BITMAPINFOHEADER* alpha = picture->decoded.alpha;
            const int32_t pw = colour->biWidth, ph = DibHeight(colour);
            // Along the roll from outside one edge to outside the other, centred across it.
            const double t = position / 96000.0;
            // Gives the title's left or top edge at the fraction t of its way. For an 80-pixel
            // picture in a height of 240 the way runs from 240 to -80: position 30000 gives t =
            // 0.3125 and 240 - 100 = 140. In reverse it runs from -80 to 240 and gives 20.
            const auto along = [t](bool reverse, int32_t output, int32_t own) {
                const double from = reverse ? -own : output, to = reverse ? output : -own;
                return std::lround(from + t * (to - from));
            };
            const bool vertical = c.motion & PLE_ROLL_VERTICAL;
            const long left = vertical ? std::lround((size.cx - pw) / 2.0)
                                       : along(c.motion & PLE_ROLL_REVERSE_X, size.cx, pw);
            const long top = vertical ? along(c.motion & PLE_ROLL_REVERSE_Y, size.cy, ph)
                                      : std::lround((size.cy - ph) / 2.0);
            // Scales the level so that level times alpha is a fraction of 2^24. Weight 256 gives
            // 65793, and with alpha 255 that makes 16777215, one short of 2^24; weight 128 gives
            // 32896 and 8388480. The integer division must stay as it is, since the pixels are
            // compared exactly.
            const uint64_t j = c.weight * 65536u / 255u;
            int wrong = 0, covered = 0;
            for (int32_t y = 0; y < size.cy; ++y)
                for (int32_t x = 0; x < size.cx; ++x) {
                    // A COLORREF holds blue in its high byte, while a 24-bit bitmap stores blue
                    // first, hence the shifts from 16 downwards.
                    const BYTE below[3] = {BYTE(kBackground >> 16), BYTE(kBackground >> 8), BYTE(kBackground)};
                    BYTE want[3] = {below[0], below[1], below[2]};
                    // Place within the title's picture. Outside it the wanted pixel stays the
                    // background, which is how drawing in the wrong place is caught.
                    const int32_t px = x - static_cast<int32_t>(left), py = y - static_cast<int32_t>(top);
                    if (px >= 0 && px < pw && py >= 0 && py < ph) {
                        const BYTE* s = DibRowAddress(colour, DibBits(colour), py) + 3 * px;
                        // Alpha has one byte a pixel, the colour three, so the same px is used
                        // with a different step.
                        const uint64_t k = j * DibRowAddress(alpha, DibBits(alpha), py)[px];
                        covered += k > 0;
                        // Adding 0x800000, half of 2^24, rounds to nearest. At half level and full
                        // alpha, 255 over 64 comes to 159.4985 and gives 159.
                        for (int i = 0; i < 3; ++i)
                            want[i] = BYTE((k * s[i] + ((uint64_t{1} << 24) - k) * below[i] + 0x800000u) >> 24);
                    }
                    const BYTE* got = DibRowAddress(frame->GetFormat(), frame->GetBits(), y) + 3 * x;
                    // Every wrong pixel is counted, but only the first three of a frame are
                    // printed; the total is checked after the loop.
                    if (std::memcmp(got, want, 3) != 0 && ++wrong <= 3)
                        ADD_FAILURE() << x << "," << y << ": " << int(got[0]) << " " << int(got[1]) << " "
                                      << int(got[2]) << " for " << int(want[0]) << " " << int(want[1]) << " "
                                      << int(want[2]);
                }
            // The frame must report the whole output as its area, not just the part the title
            // covers.
            const RECT shown = frame->GetRect();
            EXPECT_TRUE(shown.left == 0 && shown.top == 0 && shown.right == size.cx && shown.bottom == size.cy);
            frame->Release();
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(covered, 50);
        }
    }
}

// Rendering a frame pulls a title that stands outside the anti-cropping
// area back into it.
TEST_F(TitleFramesTest, AFrameOfTheArrangementPullsAStrayTitleBackIntoTheUsableArea)
{
    // SetUp does without these services; they are installed for this test and removed before its
    // last checks.
    InstallTitleServices();
    InstallVideoGeometryServices();
    built->vip->pi_SafeAreaOn = 1;
    for (int32_t& margin : built->vip->pi_SafeAreaMargins)
        margin = 10;
    SFXSetActive(title, RFX_ANTI_CROPPING);
    SFXSetActive(title, RFX_X_POSITION);
    title->ple_FXValues[RFX_X_POSITION] = 30000; // far out on the right
    const SIZE size{320, 240};
    VideoFrameInfo request;
    request.Clear();
    request.Set(MEDIASUBTYPE_RGB24, size, 4.0 / 3, 0);
    IZQVideoFrame* frame = GetVideoFrameFromVIP(built->vip, 100, &request, 0, nullptr);
    ASSERT_NE(frame, nullptr);
    // The pixels do not matter here: rendering is what moves the title, and the correction is
    // looked for in its effect value.
    frame->Release();
    // The placement is worked out while the geometry services are still installed.
    const double x = TitlePlacement(title, size, 4.0 / 3).GetRelX();
    RemoveVideoGeometryServices();
    RemoveTitleServices();
    EXPECT_NE(title->ple_FXValues[RFX_X_POSITION], 30000);
    EXPECT_NEAR(x, 0.0, 1e-9) << "at the right edge of the usable area";
}

} // namespace
