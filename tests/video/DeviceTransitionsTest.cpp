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

constexpr int kDeviceW = 32, kDeviceH = 18;

class DeviceTransitionsTest : public ModelFixture {
protected:
    // Two clips of one track cross-fading over 1000..2000, prepared at 1500
    // for the device.
    CVideoEngine* PreparedOnDevice(ArrangementBuilder& b)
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
        return PreparedForDevice(b.vip, 1500, RequestOf(kDeviceW, kDeviceH), &device);
    }

    VideoTestReader reader;
    TargetRecordingDevice device;
    PlayListEntry* left = nullptr;
    PlayListEntry* right = nullptr;
};

TEST_F(DeviceTransitionsTest, TheDeviceMixesBothSidesWithTheirWeightsAndMixTypes)
{
    ArrangementBuilder b(1);
    CVideoEngine* engine = PreparedOnDevice(b);
    CVideoListEntry* lower = engine->FindEntry(left);
    CVideoListEntry* upper = engine->FindEntry(right);
    ASSERT_TRUE(lower && upper);
    ASSERT_TRUE((lower->gpuFlags & GpuDevice) && (upper->gpuFlags & GpuDevice));
    // Each side's fetch hands the device its fade, then the cross fade its weight and mix type.
    std::string weights;
    for (const CVideoListEntry* e : {lower, upper}) {
        const std::string w = std::to_string(e->fadeWeight);
        weights += "fade 2=" + w + ";fade 20=" + w + ";fade 1=" + std::to_string(e->mixType) + ";frame fade;";
    }
    VideoFrameInfo info = RequestOf(kDeviceW, kDeviceH);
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
    CVideoEngine* engine = PreparedOnDevice(b);
    // No preparation gives a side a target of its own, and a full mix would
    // prepare the list again: the flag goes on the prepared pair, which is
    // then mixed on its own.
    CVideoListEntry* lower = engine->FindEntry(left);
    CVideoListEntry* upper = engine->FindEntry(right);
    ASSERT_TRUE(lower && upper && (upper->gpuFlags & GpuDevice));
    upper->gpuFlags |= GpuAltTarget;
    // The upper side leaves the cross-fade target for its own one (the first
    // input) while its frame is fetched, and comes back to it.
    const std::string own = "end fade;begin first;first 2=" + std::to_string(upper->fadeWeight) +
                            ";end first;begin fade;first 20=";
    EXPECT_EQ(engine->MixTransition(lower), lower);
    EXPECT_NE(device.log.find(own), std::string::npos) << device.log;
    EXPECT_NE(device.log.find("frame first;fetch fade;end fade;"), std::string::npos) << device.log;
    EXPECT_EQ(lower->gpuTarget, VFX_TARGET_TRANSITION);
    engine->Release();
}

} // namespace
