// A frame of four layers (a cross-fade, a half-transparent picture, an
// additive layer with a colour effect and a placed video) is, byte for
// byte, the frame ffmpeg's filter graph makes of the same layers; again
// when the frames and the decoded picture come back from their caches.
#include "FourLayerFrame.h"
#include "ModelFixture.h"
#include "video/VideoAllocator.h"

#include <gtest/gtest.h>

namespace {

class FourLayerFrame : public ModelFixture {};

TEST_F(FourLayerFrame, IsTheFrameOfFfmpegsFilterGraphEveryTime)
{
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    constexpr int kWidth = 320, kHeight = 176;
    FourLayerArrangement arrangement(kWidth, kHeight);
    const std::vector<BYTE> expected = FfmpegFourLayers(arrangement, kWidth, kHeight).Frame();
    ASSERT_EQ(expected.size(), static_cast<size_t>(DibRowBytes(kWidth, 24)) * kHeight);
    CZQVideoAllocator* allocator = CZQVideoAllocator::Create("FourLayers");
    for (int round = 0; round < 3; ++round) {
        IZQVideoFrame* frame = arrangement.Compute(allocator);
        ASSERT_NE(frame, nullptr);
        size_t differing = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            differing += frame->GetBits()[i] != expected[i];
        EXPECT_EQ(differing, 0u) << "round " << round;
        frame->Release();
    }
    allocator->Release();
}

} // namespace
