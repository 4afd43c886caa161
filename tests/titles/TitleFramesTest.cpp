// Titles in the arrangement's frames: the engine mixes a title object's
// frame over what lies below it, placed in the middle.
#include "ArrangementBuilder.h"
#include "TestSupport.h"
#include "TitleObject.h"
#include "ModelFixture.h"

#include "pictures/BitmapCache.h"
#include "pictures/PictureFiles.h"
#include "pictures/VideoTitleServices.h"
#include "titles/TitleRender.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

namespace {

constexpr COLORREF kBackground = 0x806040; // what the video below shows
constexpr COLORREF kText = 0x00FFFF;       // yellow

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
        ClearBitmapCache();
        built.emplace(2);
        ArrangementBuilder& b = *built;
        b.Add(0, 0, 96000, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
        b.vip->pi_Size = 96000;
        source.pi_MediaFlags = MF_TITLE;
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", "caption.ttl");
        title = b.Add(1, 0, 96000, MF_TITLE);
        title->ple_PI = &source;
        ASSERT_EQ(CreateTitleData(title), 1);
        SetText(title, "Title", 40, kText);
    }
    void TearDown() override
    {
        FreeTitleData(title);
        title->ple_PI = nullptr;
        built.reset();
        ClearBitmapCache();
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
        Rendered alone(CreateBitmapFromRTF(title, size, 4.0 / 3));
        ASSERT_NE(alone.frame, nullptr);
        const std::string framePng = (temp.Path() / "frame.png").string();
        const std::string titlePng = (temp.Path() / "title.png").string();
        ASSERT_TRUE(WritePngFile(framePng, frame->GetFormat(), frame->GetBits()));
        frame->Release();
        ASSERT_TRUE(WritePngFile(titlePng, alone.frame->GetFormat(), alone.frame->GetBits(),
                                 alone.frame->GetAlphaFormat(), alone.frame->GetAlphaBits()));
        const long left = std::lround((size.cx - alone.Width()) / 2.0);
        const long top = std::lround((size.cy - alone.Height()) / 2.0);
        const auto r = tev::test::RunPythonScript("titles/titlemix.py",
                                                  {framePng, titlePng, std::to_string(left), std::to_string(top)});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto f = KeyValues(r.output);
        EXPECT_LE(f["difference"], 1) << r.output;
        EXPECT_GT(f["covered"], 200);
    }
}

} // namespace
