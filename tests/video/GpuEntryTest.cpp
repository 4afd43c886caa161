// An entry handing its placement, background, colour effects and fade to an
// output device: a recording device sees the calls in their order.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "VideoTestReader.h"
#include "model/EffectValues.h"
#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameInfo.h"
#include "video/VideoListEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each call that matters is turned into a short text ended by a semicolon. Comparing the whole
// string checks the values, the order and that nothing else was sent.
class RecordingDevice final : public IZQVFXDevice {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts are fixed and nothing is deleted, because the device lives on the test's stack
    // and must survive any reference the entry gives back.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Begin(GUID target, uint32_t, GUID, uint32_t, uint32_t) override
    {
        return Log(target == VFX_TARGET_SINGLE_ALT ? "begin alt" : "begin");
    }
    HRESULT End(GUID target, uint32_t) override { return Log(target == VFX_TARGET_SINGLE_ALT ? "end alt" : "end"); }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    // The target is checked on the spot and left out of the text, so a value sent to another
    // target fails even where the log looks right.
    HRESULT SetValue(GUID target, GUID, GUID, uint32_t kind, uint32_t sub, int64_t value) override
    {
        EXPECT_TRUE(target == VFX_TARGET_SINGLE);
        return Log("value " + std::to_string(kind) + "/" + std::to_string(sub) + "=" + std::to_string(value));
    }
    HRESULT Parameter(GUID, GUID, GUID, uint32_t mode, uint32_t, void* data) override
    {
        auto* r = static_cast<GpuParameterRecord*>(data);
        // This combination is a question and not an order: the device writes its effect mask into
        // the caller's buffer. It returns without logging, so capability queries leave the
        // recorded sequence unchanged.
        if (mode == 2 && r->subKind == 11) {
            static_cast<uint32_t*>(r->data)[0] = effects;
            return S_OK;
        }
        // The data of this kind is read as four integers, of which the last two are logged as the
        // size. Other records are logged with their kinds, id and data size, but not their
        // content.
        if (r->kind == 5) {
            const int32_t* rect = static_cast<const int32_t*>(r->data);
            return Log("rect " + std::to_string(rect[2]) + "x" + std::to_string(rect[3]));
        }
        return Log("param " + std::to_string(r->kind) + "/" + std::to_string(r->subKind) + " id " +
                   std::to_string(r->id) + " " + std::to_string(r->dataSize));
    }
    HRESULT SubmitFrame(GUID, uint32_t, GUID, IZQVideoFrame*) override { return Log("frame"); }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    // Accepted without a log entry, so the expected strings do not show when or whether an
    // allocator was handed over.
    HRESULT SetAllocator(GUID, IZQVideoAllocator*, uint32_t) override { return S_OK; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT FetchResult(GUID, uint32_t, IZQVideoFrame**) override { return E_NOTIMPL; }

    std::string log;
    // Bit n stands for the effect with id n, as the masks built with 1u << RFX_BRIGHTNESS show.
    uint32_t effects = 0;

private:
    HRESULT Log(const std::string& text)
    {
        log += text + ";";
        return S_OK;
    }
};

TEST(GpuSizes, FramesAreHalvedUntilTheyFitTheDevice)
{
    struct Case {
        SIZE size, largest, expected;
    };
    // Both sides are halved together until both fit. 5000 x 1000 goes through 2500 x 500 to 1250 x
    // 250 although its height fitted from the start, which keeps the aspect. A limit of 0 x 0
    // means that there is none.
    const Case cases[] = {{{4000, 3000}, {2048, 2048}, {2000, 1500}},
                          {{5000, 1000}, {2048, 2048}, {1250, 250}},
                          {{1920, 1080}, {2048, 2048}, {1920, 1080}},
                          {{8000, 8000}, {0, 0}, {8000, 8000}}};
    for (const Case& c : cases) {
        const SIZE r = GpuReducedSize(c.size, c.largest);
        EXPECT_EQ(r.cx, c.expected.cx) << c.size.cx;
        EXPECT_EQ(r.cy, c.expected.cy) << c.size.cx;
    }
}

class GpuEntryTest : public ModelFixture {};

TEST_F(GpuEntryTest, WithoutDeviceNothingIsSent)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 1000, MF_VIDEO);
    CVideoListEntry entry(o, b.Track(0), nullptr, 0);
    // Without a device the fade and flag calls report failure, while the two steps after them
    // return 1, the result that also stands for work not done by the entry. No call may touch the
    // missing device.
    EXPECT_EQ(entry.GpuSetFade(), E_FAIL);
    EXPECT_EQ(entry.GpuSetFlag9(), E_FAIL);
    EXPECT_EQ(entry.GpuSendBackground(), 1);
    EXPECT_EQ(entry.DoFXGpu(nullptr), 1);
    EXPECT_FALSE(GetGpuEffectSet(nullptr).Any());
}

TEST_F(GpuEntryTest, TheDeviceGetsPlacementBackgroundEffectsAndFadeInOrder)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 1000, MF_VIDEO);
    // Every effect gets the same value 1000, so the background colour can be recognised in the log
    // by that number.
    for (int32_t id : {RFX_BRIGHTNESS, RFX_CONTRAST, FX_COLOR_BACKGROUND, FX_COLOR_BORDER}) {
        SFXSetActive(o, id);
        o->ple_FXValues[id] = 1000;
    }
    RecordingDevice device;
    CVideoListEntry entry(o, b.Track(0), nullptr, 0);
    entry.device = &device;
    // The limit lies below the 4000 x 3000 frame made further down and forces one halving to 2000
    // x 1500.
    entry.deviceMaxFrame = SIZE{2048, 2048};
    entry.fadeWeight = 128;
    // Saturation is switched on in the entry's own set and not on the object, so the effect step
    // must work from the entry's set.
    entry.effects.Set(RFX_SATURATION);
    VideoFrameInfo info{};
    info.Set(MEDIASUBTYPE_RGB24, SIZE{4000, 3000}, -1.0, 0);
    IZQVideoFrame* frame = CreateVideoFrame(info, 0, FRAME_CATEGORY_POOLED, __FILE__, __LINE__);
    // The frame pointer may be exchanged for a smaller frame, so the test goes on with whatever it
    // holds afterwards and releases that one at the end. The rectangle has to be sent with the
    // reduced size, before the placement record and the background.
    ASSERT_EQ(entry.ResizePosRotateGPU(&frame), 1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFrameSize().cx, 2000); // halved to fit the device
    EXPECT_EQ(device.log, "rect 2000x1500;param 9/6 id 0 64;value 7/107=1000;");
    // Clearing the log between the stages lets each expected string cover one stage alone.
    device.log.clear();
    entry.DoFXGpu(&frame);
    EXPECT_EQ(device.log, "param 9/8 id 12 256;param 9/8 id 15 256;value 7/13=0;param 4/27 id 0 4;");
    device.log.clear();
    entry.GpuSetFade();
    entry.GpuSetFlag9();
    EXPECT_EQ(device.log, "value 2/0=128;value 9/0=1;");
    // The device's mask is translated into an effect set. Contrast is active on the object but
    // missing from the mask, so its absence shows that the set comes from the device and not from
    // the object.
    device.effects = (1u << RFX_BRIGHTNESS) | (1u << RFX_SATURATION);
    const CEffFlags set = GetGpuEffectSet(&device);
    EXPECT_TRUE(set.IsSet(RFX_BRIGHTNESS));
    EXPECT_TRUE(set.IsSet(RFX_SATURATION));
    EXPECT_FALSE(set.IsSet(RFX_CONTRAST));
    frame->Release();
}

TEST_F(GpuEntryTest, AStillPictureOnWhiteAsksForAWhiteBackground)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 1000, MF_TITLE);
    o->ple_VideoFXFlags[0] = MIX_BRIGHT_KEY;
    RecordingDevice device;
    CVideoListEntry entry(o, b.Track(0), nullptr, 0);
    entry.device = &device;
    entry.GpuSendBackground();
    // 16777215 is 0xFFFFFF, white in all three colour bytes. The object has no background effect
    // set, so the colour follows from its mix type.
    EXPECT_EQ(device.log, "value 18/107=16777215;");
}

TEST_F(GpuEntryTest, ADeviceThatMixesButDoesNotPlaceLeavesThePlacementToTheEntry)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 5000, MF_VIDEO);
    SFXSetActive(o, FX_COLOR_BACKGROUND);
    // 0x123 is 291 in decimal, the number to look for in the log below.
    o->ple_FXValues[FX_COLOR_BACKGROUND] = 0x123;
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    CVideoEngine* engine = CVideoEngine::Create(b.vip, 100, RequestOf(64, 36), 0, allocator);
    allocator->Release();
    // The list is built, then prepared, and only then searched: the entry under test must be one
    // the engine has set up, with its output size of 64 x 36 known.
    engine->BuildList();
    engine->PrepareList();
    CVideoListEntry* entry = engine->FindEntry(o);
    ASSERT_NE(entry, nullptr);
    RecordingDevice device;
    entry->device = &device;
    // The device flags are replaced on each call, but the extra flags are added to the entry and
    // stay. The still-frame flag of the second call is therefore still set in the third. The
    // result joins the return code and the frame size in one string.
    const auto place = [&](uint32_t gpuFlags, uint32_t extraFlags) {
        entry->gpuFlags = gpuFlags;
        entry->flags |= extraFlags;
        VideoFrameInfo info{};
        info.Set(MEDIASUBTYPE_RGB24, SIZE{32, 18}, -1.0, 0);
        IZQVideoFrame* frame = CreateVideoFrame(info, VFA_BLACK, FRAME_CATEGORY_POOLED, __FILE__, __LINE__);
        const HRESULT hr = entry->ResizePosRotate(&frame);
        const SIZE size = frame->GetFrameSize();
        frame->Release();
        return std::to_string(hr) + " " + std::to_string(size.cx) + "x" + std::to_string(size.cy);
    };
    // Without the geometry flag the entry scales 32 x 18 to 64 x 36 itself and returns 0. A moving
    // picture sends nothing at all, which the empty log confirms.
    EXPECT_EQ(place(GpuDevice | GpuSingleFX, 0), "0 64x36") << "placed into the output size";
    EXPECT_EQ(device.log, "");
    EXPECT_EQ(place(GpuDevice | GpuSingleFX, StillFrame), "0 64x36");
    EXPECT_EQ(device.log, "value 7/107=291;") << "a still frame's background";
    device.log.clear();
    // With the geometry flag the frame keeps its 32 x 18 size and the call returns 1. The
    // rectangle, the placement record and the background go to the device instead.
    EXPECT_EQ(place(GpuDevice | GpuSingleFX | GpuAllEffects | GpuGeometry, 0), "1 32x18") << "the device places it";
    EXPECT_EQ(device.log, "rect 32x18;param 9/6 id 0 64;value 7/107=291;");
    engine->Release();
}

// Makes every frame but the 8-bit ones a shape's source alpha needs.
class NoAlphaPlanes final : public IZQVideoAllocator {
public:
    // The inner allocator is kept as a bare pointer without a reference of its own, so the test
    // must hold it until the engine that uses this wrapper is gone.
    explicit NoAlphaPlanes(IZQVideoAllocator* inner) : m_inner(inner) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT AllocVideoFrame(IZQVideoFrame** frame, const VideoFrameInfo* request, DWORD flags, const char* file,
                            int line) override
    {
        // Only requests for 8-bit frames fail. All others, and calls without a request, pass
        // through, so the picture itself can still be placed.
        if (request && request->subtype == MEDIASUBTYPE_RGB8)
            return E_FAIL;
        return m_inner->AllocVideoFrame(frame, request, flags, file, line);
    }

private:
    IZQVideoAllocator* m_inner;
};

TEST_F(GpuEntryTest, AShapeWhoseAlphaCannotBeMadeHidesTheAlphaPlaneOfThePlacedFrame)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 5000, MF_VIDEO);
    o->ple_VideoFXFlags[0] = MIX_BLUE_KEY;
    IZQVideoAllocator* inner = GetDefaultVideoAllocator();
    NoAlphaPlanes allocator(inner);
    CVideoEngine* engine = CVideoEngine::Create(b.vip, 100, RequestOf(64, 36), 0, &allocator);
    engine->BuildList();
    engine->PrepareList();
    CVideoListEntry* entry = engine->FindEntry(o);
    ASSERT_NE(entry, nullptr);
    // The entry is forced into the layered shape case by hand, with the warp flag cleared, so that
    // the placement has to ask for an alpha plane.
    entry->flags = (entry->flags & ~Warp) | Layered | AlphaShape;
    VideoFrameInfo info{};
    info.Set(MEDIASUBTYPE_RGB24, SIZE{32, 18}, -1.0, 0);
    IZQVideoFrame* frame = CreateVideoFrame(info, VFA_BLACK, FRAME_CATEGORY_POOLED, __FILE__, __LINE__);
    // The placement must succeed although the shape's alpha fails: the picture is still usable,
    // merely without its shape.
    ASSERT_EQ(entry->ResizePosRotate(&frame), S_OK);
    EXPECT_TRUE(frame->GetFlags() & VFI_ALPHA_HIDDEN);
    EXPECT_EQ(frame->GetAlphaFormat(), nullptr) << "no stale plane reaches the mix";
    // The shape flag is withdrawn as well, so later steps do not expect an alpha that was never
    // made.
    EXPECT_FALSE(entry->flags & AlphaShape);
    frame->Release();
    // The engine goes first because it still refers to the wrapper, and the wrapper needs the
    // inner allocator to the end.
    engine->Release();
    inner->Release();
}

TEST(GpuFieldOrder, TheFlagTellsWhetherTheTimeLiesInTheFirstFieldOfItsFrame)
{
    // At 25 fps a frame lasts 40 ms and a field 20 ms. 41 ms is 1 ms into its frame and lies in
    // the first field, 61 ms is 21 ms in and lies in the second, and 40 ms already belongs to the
    // next frame. At 50 fps the fields change at 10 ms. A rate of 0 has no frame length and gives
    // 0.
    const struct {
        double fps;
        int64_t ms;
        int32_t flag;
    } rows[] = {{25, 41, 1}, {25, 61, 0}, {25, 40, 1}, {25, 79, 0}, {50, 9, 1}, {50, 10, 0}, {0, 5, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(GetFieldOrderFlag(row.fps, row.ms, false), row.flag) << row.fps << " fps at " << row.ms;
        // The last argument swaps the meaning of the two fields, so the flag is inverted, even for
        // the rate of 0.
        EXPECT_EQ(GetFieldOrderFlag(row.fps, row.ms, true), 1 - row.flag) << row.fps << " fps at " << row.ms;
    }
}

TEST_F(GpuEntryTest, ADeviceEntryRendersBetweenBeginAndEndAndTheDeviceTakesItsMix)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 1000, MF_VIDEO);
    RecordingDevice device;
    CVideoListEntry entry(o, b.Track(0), nullptr, 0);
    entry.device = &device;
    entry.gpuFlags = GpuDevice;
    // Not prepared: no frame, the device's bracket closes at once.
    IZQVideoFrame* destination = nullptr;
    // The closing call must come even on failure, or the device would be left inside an open
    // bracket.
    EXPECT_EQ(entry.RenderEntry(&destination), E_UNEXPECTED);
    EXPECT_EQ(device.log, "begin;end;");
    device.log.clear();
    VideoFrameInfo info{};
    info.Set(MEDIASUBTYPE_RGB24, SIZE{4, 2}, -1.0, 0);
    // Setting the frame, the prepared flag and the layer by hand replaces the engine's
    // preparation, so the render starts directly at the mixing step.
    entry.frame = CreateVideoFrame(info, VFA_BLACK, FRAME_CATEGORY_POOLED, __FILE__, __LINE__);
    entry.prepared = true;
    entry.mixLayer = 0;
    // The bottom layer becomes the destination and is handed to the device.
    ASSERT_EQ(entry.RenderEntry(&destination), S_OK);
    EXPECT_EQ(destination, entry.frame);
    EXPECT_EQ(device.log, "begin;frame;end;");
    device.log.clear();
    // With every effect on the device the render begins and ends on the
    // second target; a missing frame ends on the entry's own.
    entry.gpuFlags = GpuDevice | GpuAllEffects | GpuAltTarget;
    // The destination is the entry's own frame, and it is rendered again right after this. The
    // release gives back just the reference the destination received; the entry keeps its own.
    destination->Release();
    destination = nullptr;
    ASSERT_EQ(entry.RenderEntry(&destination), S_OK);
    EXPECT_EQ(device.log, "begin alt;frame;end alt;");
    device.log.clear();
    // The second target alone, without every effect, keeps the first.
    entry.gpuFlags = GpuDevice | GpuAltTarget;
    destination->Release();
    destination = nullptr;
    ASSERT_EQ(entry.RenderEntry(&destination), S_OK);
    EXPECT_EQ(device.log, "begin;frame;end;");
    device.log.clear();
    entry.gpuFlags = GpuDevice | GpuAllEffects | GpuAltTarget;
    entry.prepared = false;
    IZQVideoFrame* none = nullptr;
    EXPECT_EQ(entry.RenderEntry(&none), E_UNEXPECTED);
    EXPECT_EQ(device.log, "begin alt;end;");
    device.log.clear();
    entry.prepared = true;
    // Onto a destination: fade, mix type and frame go to the device, no pixel changes.
    IZQVideoFrame* below = CreateVideoFrame(info, VFA_BLACK, FRAME_CATEGORY_POOLED, __FILE__, __LINE__);
    // The fill is not black, so a mix done by the entry itself with the weight of 200 would change
    // the bytes. The colour value has blue in its high byte, and 24-bit rows store blue first, so
    // byte 0 must read 0x10.
    FillVideoFrame(below, 0x102030);
    entry.gpuFlags = GpuDevice | GpuFade;
    entry.fadeWeight = 200;
    entry.mixType = 3;
    EXPECT_EQ(entry.MixWithDst(&below), S_OK);
    // The fade and the mix type have to precede the frame, since they say how the device is to mix
    // the frame that follows.
    EXPECT_EQ(device.log, "value 2/0=200;value 1/0=3;frame;");
    EXPECT_EQ(below->GetBits()[0], 0x10); // the blue byte as filled
    below->Release();
    destination->Release();
}

TEST_F(GpuEntryTest, TheCapabilityPassGivesTheDeviceWhatItCanDo)
{
    // The full set, reached by a plain video and by one whose effect or blue key is no obstacle.
    // The other rows show how much is taken away from it.
    constexpr uint32_t kAll = GpuDevice | GpuSingleFX | GpuAllEffects | GpuGeometry | GpuFieldOrder | GpuDecode;
    const struct {
        const char* name;
        uint32_t media, mix, mix2, entryFlags, deviceEffects;
        bool brightness, withDevice;
        uint32_t expected;
    } rows[] = {
        {"plain video", MF_VIDEO, MIX_PLAIN_ALPHA, 0, 0, 0, false, true, kAll},
        {"an effect the device lacks", MF_VIDEO, MIX_PLAIN_ALPHA, 0, 0, 0, true, true, GpuDevice | GpuSingleFX},
        {"an effect the device has", MF_VIDEO, MIX_PLAIN_ALPHA, 0, 0, 1u << RFX_BRIGHTNESS, true, true, kAll},
        {"a keyed alpha", MF_VIDEO, MIX_PLAIN_ALPHA, 0, AlphaKey, 0, false, true, GpuDevice | GpuSingleFX},
        {"a still picture", MF_TITLE, MIX_PLAIN_ALPHA, 0, 0, 0, false, true, GpuDevice | GpuSingleFX | GpuAllEffects},
        {"a picture", MF_PICTURE, MIX_PLAIN_ALPHA, 0, 0, 0, false, true,
         GpuDevice | GpuSingleFX | GpuAllEffects | GpuGeometry},
        {"a colour-range key", MF_VIDEO, MIX_COLOR_RANGE_KEY, 0, 0, 0, false, true, 0},
        {"a blue key", MF_VIDEO, MIX_BLUE_KEY, 0, 0, 0, false, true, kAll},
        {"a remap", MF_VIDEO, MIX_PLAIN_ALPHA, MIX2_REMAP_0, 0, 0, false, true, 0},
        {"no device", MF_VIDEO, MIX_PLAIN_ALPHA, 0, 0, 0, false, false, 0},
    };
    for (const auto& row : rows) {
        ArrangementBuilder b(1);
        PlayListEntry* o = b.Add(0, 0, 1000, row.media);
        o->ple_VideoFXFlags[0] = row.mix;
        // The second mix word goes to index 2 and not 1; the remap flag is looked for there.
        o->ple_VideoFXFlags[2] = row.mix2;
        if (row.brightness)
            SFXSetActive(o, RFX_BRIGHTNESS);
        RecordingDevice device;
        device.effects = row.deviceEffects;
        // The row's entry flags are given at construction, and the device is attached afterwards,
        // before the capability pass that reads both.
        CVideoListEntry entry(o, b.Track(0), nullptr, row.entryFlags);
        entry.device = row.withDevice ? &device : nullptr;
        entry.PrepareGpu();
        EXPECT_EQ(entry.gpuFlags, row.expected) << row.name;
    }
}

} // namespace
