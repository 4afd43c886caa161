// Cross fades of entries an output device renders: the device gets both
// sides on the cross-fade target (a side with a target of its own fetches
// its frame inside that one), with weights and mix types, and its mixed
// picture becomes the surviving entry's frame.
#include "TargetRecordingDevice.h"
#include "VideoTestReader.h"

#include "pictures/VideoFrameInfo.h"
#include "video/VideoListEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kW = 32, kH = 18;

class DeviceTransitionsTest : public ModelFixture {
protected:
    // Two clips of one track cross-fading over 1000..2000, prepared at 1500
    // and handed to the device.
    CVideoEngine* PreparedOnDevice(ArrangementBuilder& b, uint32_t upperFlags)
    {
        left = b.Add(0, 0, 2000, MF_VIDEO);
        right = b.Add(0, 1000, 3000, MF_VIDEO);
        for (PlayListEntry* o : {left, right})
            o->ple_VideoFXFlags[0] = MIX_PLAIN_ALPHA;
        left->ple_Flags |= PLE_CROSSFADE_NEXT;
        right->ple_Flags |= PLE_CROSSFADE_PREV;
        left->ple_EndOffset = right->ple_StartOffset = 1000;
        reader[left].color = 0x0000FF;
        reader[right].color = 0xFF0000;
        CVideoEngine* engine = PreparedForDevice(b.vip, 1500, RequestOf(kW, kH), &device);
        engine->FindEntry(right)->gpuFlags |= upperFlags;
        return engine;
    }

    VideoTestReader reader;
    TargetRecordingDevice device;
    PlayListEntry* left = nullptr;
    PlayListEntry* right = nullptr;
};

TEST_F(DeviceTransitionsTest, TheDeviceMixesBothSidesWithTheirWeightsAndMixTypes)
{
    ArrangementBuilder b(1);
    CVideoEngine* engine = PreparedOnDevice(b, 0);
    CVideoListEntry* lower = engine->FindEntry(left);
    CVideoListEntry* upper = engine->FindEntry(right);
    ASSERT_TRUE(lower && upper);
    const std::string weights = "fade 20=" + std::to_string(lower->fadeWeight) +
                                ";fade 1=" + std::to_string(lower->mixType) +
                                ";frame fade;fade 20=" + std::to_string(upper->fadeWeight) +
                                ";fade 1=" + std::to_string(upper->mixType) + ";frame fade;";
    VideoFrameInfo info = RequestOf(kW, kH);
    CZQVideoFrame* mixed = CreateVideoFrame(info, 0, 18, __FILE__, __LINE__);
    FillVideoFrame(mixed, 0x00FF00);
    device.mixed = mixed;
    engine->MixAll();
    const std::string expected = "begin fade;" + weights + "fetch fade;end fade;";
    EXPECT_EQ(device.log.substr(0, expected.size()), expected);
    // The survivor took the device's picture and gave it back when it was mixed.
    engine->Release();
    mixed->AddRef();
    EXPECT_EQ(mixed->Release(), 1u);
    mixed->Release();
}

TEST_F(DeviceTransitionsTest, ASideWithATargetOfItsOwnFetchesItsFrameInsideIt)
{
    ArrangementBuilder b(1);
    CVideoEngine* engine = PreparedOnDevice(b, GpuAltTarget);
    engine->MixAll();
    // The upper side leaves the cross-fade target for its own one (the first
    // input) while its frame is fetched, and comes back to it.
    const std::string own = "end fade;begin first;end first;begin fade;first 20=";
    EXPECT_NE(device.log.find(own), std::string::npos) << device.log;
    EXPECT_NE(device.log.find("frame first;fetch fade;end fade;"), std::string::npos) << device.log;
    engine->Release();
}

} // namespace
