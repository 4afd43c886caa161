// The output-device mode: made by the factories for modes 4 and 3, its
// primary device on the overlay mode and every other on the mixing
// renderer, frames shown on the active device's window, and the device
// actions (add, set, remove, get, activate).
#include "monitor/DeviceVideoMode.h"
#include "monitor/OverlayVideoMode.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/Vmr9VideoMode.h"
#include "tests/monitor/ModeWindowFixture.h"
#include "tests/monitor/VideoModeFrames.h"

#include <cstring>
#include <thread>
#include <vector>

namespace {

// The factory hands out one reference and QueryInterface a second on the same object, so a test
// works through two pointers to one device mode, which starts with a single device on `window`.
class DeviceVideoModeTest : public ModeWindowFixture {
protected:
    void SetUp() override
    {
        // `window` is inherited, so the base set-up has to run before the creation that is given
        // it.
        ModeWindowFixture::SetUp();
        const RECT rect{0, 0, 320, 240};
        IZqVideoMode* made = nullptr;
        ASSERT_EQ(CreateVideoModeForWindow(&made, window, &rect, VIDEO_MODE_OVERLAY, nullptr, nullptr, 0), S_OK);
        // The cast takes no reference: `made` and `mode` are one object, and the single Release of
        // `mode` in TearDown gives the factory's reference back.
        mode = dynamic_cast<CZqDShowDeviceVideoMode*>(made);
        ASSERT_NE(mode, nullptr);
        ASSERT_EQ(mode->QueryInterface(IID_IZqPlaybackVideoMode, reinterpret_cast<void**>(&playback)), S_OK);
    }
    void TearDown() override
    {
        // Both references go back before the base class's TearDown runs, so the mode is let go
        // ahead of the fixture it was built on.
        playback->Release();
        mode->Release();
        ModeWindowFixture::TearDown();
    }
    // The frame format taken over by the active device (size, then aspect).
    void Show(COLORREF colour)
    {
        IZQVideoFrame* frame = MakeRgbFrame(160, 120, 4.0 / 3.0, [&](int, int) { return colour; });
        VideoFrameInfo info{};
        info.Set(MEDIASUBTYPE_RGB24, SIZE{160, 120}, 4.0 / 3.0, 0);
        // The format is offered up to three times and the loop stops at the first S_OK. It has to
        // be taken over before the frame is painted, and the check on PaintVideo is what reports a
        // failure.
        for (int i = 0; i < 3 && playback->SetFrameFormat(&info, 1) != S_OK; ++i) {}
        EXPECT_EQ(playback->PaintVideo(frame, 0), S_OK);
        frame->Release();
    }
    // Adds a device and returns the id found in the record afterwards, which is how later calls
    // name the device. Adding does not activate it: frames go on to the device that was active
    // before.
    GUID Add(HWND where, uint32_t kind)
    {
        DeviceActionRecord record;
        record.window = where;
        record.windowRect = RECT{0, 0, 320, 240};
        record.frameRect = RECT{0, 0, 160, 120};
        record.aspectRatio = 4.0 / 3.0;
        record.kind = kind;
        EXPECT_EQ(mode->DoDeviceAction(&record, CZqDShowDeviceVideoMode::ACTION_ADD), S_OK);
        return record.regionId;
    }
    // Fills in only the id, which is enough for activate, remove and get. Setting a device also
    // needs kind, window and rectangles, so the tests build that record themselves.
    HRESULT Act(const GUID& id, uint32_t action)
    {
        DeviceActionRecord record;
        record.regionId = id;
        return mode->DoDeviceAction(&record, action);
    }
    // Null has two meanings here: no device has this id, or its mode is of another class. The
    // pointer is borrowed from the device list without a reference, so it must not be kept past
    // the device's removal.
    template <class T>
    T* InnerOf(const GUID& id) const
    {
        const auto* device = mode->FindDevice(id);
        return device ? dynamic_cast<T*>(device->mode) : nullptr;
    }

    CZqDShowDeviceVideoMode* mode = nullptr;
    IZqPlaybackVideoMode* playback = nullptr;
};

TEST_F(DeviceVideoModeTest, ThePrimaryShowsThroughTheOverlayAndASecondDeviceThroughTheMixingRenderer)
{
    ASSERT_EQ(mode->DeviceCount(), 1u);
    const GUID primary = mode->GetPrimaryDevice()->record.regionId;
    ASSERT_NE(InnerOf<CZqDShowOverlayVideoMode>(primary), nullptr);
    EXPECT_TRUE(InnerOf<CZqDShowOverlayVideoMode>(primary)->IsGraphConnected());
    VideoModeInfo info;
    info.request = VMI_CAPABILITIES;
    ASSERT_EQ(mode->GetInfo(&info), S_OK);
    EXPECT_EQ(info.capabilities, 0x6Fu); // the primary's
    VideoModeDescription d;
    // The mask names the fields asked for, and only those are read back from the description.
    d.mask = VMD_MODE_ID;
    ASSERT_EQ(mode->GetDescription(&d), S_OK);
    EXPECT_EQ(d.modeId, VIDEO_MODE_OVERLAY);

    Show(RGB(230, 60, 40));
    // The point is the middle of the 320 x 240 rectangle. A 160 x 120 picture laid unscaled at the
    // top left would end at (159, 119), so the colour found here shows that the frame was scaled
    // up.
    EXPECT_TRUE(Near(At(window, 160, 120), RGB(230, 60, 40))) << std::hex << At(window, 160, 120);

    const GUID other = Add(second, CZqDShowDeviceVideoMode::DEVICE_OTHER);
    ASSERT_EQ(mode->DeviceCount(), 2u);
    ASSERT_NE(InnerOf<CZqDShowVMR9VideoMode>(other), nullptr);
    EXPECT_TRUE(InnerOf<CZqDShowVMR9VideoMode>(other)->IsGraphConnected());
    EXPECT_NE(InnerOf<CZqDShowOverlayVideoMode>(primary), nullptr);
    // Without this step the next frame would go to the primary again, since the new device is
    // listed but not active.
    ASSERT_EQ(Act(other, CZqDShowDeviceVideoMode::ACTION_ACTIVATE), S_OK);
    Show(RGB(40, 200, 90));
    EXPECT_TRUE(Near(At(second, 160, 120), RGB(40, 200, 90))) << std::hex << At(second, 160, 120);
    EXPECT_TRUE(Near(At(window, 160, 120), RGB(230, 60, 40))); // the primary keeps its picture
    SaveWindowScreenshot(second, "device_mode_second_device");

    // Get reads the device's current window; get-active the stored record.
    DeviceActionRecord record;
    // The record goes in with the id alone; the action finds the device by it and fills in the
    // rest.
    record.regionId = other;
    ASSERT_EQ(mode->DoDeviceAction(&record, CZqDShowDeviceVideoMode::ACTION_GET), S_OK);
    EXPECT_EQ(record.window, second);
    EXPECT_EQ(record.frameRect.right, 160);
    DeviceActionRecord active;
    ASSERT_EQ(mode->DoDeviceAction(&active, CZqDShowDeviceVideoMode::ACTION_GET_ACTIVE), S_OK);
    EXPECT_EQ(active.regionId, other);
    EXPECT_EQ(active.window, nullptr); // only id and kind are kept
}

TEST_F(DeviceVideoModeTest, ANewPrimaryTakesTheOverlayOverAndTheFormerOneTurnsToTheMixingRenderer)
{
    const GUID former = mode->GetPrimaryDevice()->record.regionId;
    // Borrowed without a reference and kept only to compare identity: the new primary must receive
    // this very object, not another of the same class.
    IZqVideoMode* overlay = mode->FindDevice(former)->mode;
    const GUID taken = Add(second, CZqDShowDeviceVideoMode::DEVICE_PRIMARY);
    EXPECT_EQ(mode->FindDevice(taken)->mode, overlay); // the same object
    EXPECT_EQ(mode->GetPrimaryDevice()->record.regionId, taken);
    EXPECT_EQ(mode->FindDevice(former)->record.kind, CZqDShowDeviceVideoMode::DEVICE_OTHER);
    auto* remade = InnerOf<CZqDShowVMR9VideoMode>(former);
    ASSERT_NE(remade, nullptr);
    // The former primary lost its mode object to the new one, so it needs a new mode built for its
    // own window.
    EXPECT_EQ(remade->Description().window, window); // from its own former description
    EXPECT_TRUE(remade->IsGraphConnected());
    VideoModeDescription d;
    d.mask = VMD_WINDOW;
    // The overlay object that changed hands must now describe the new primary's window instead of
    // the one it was created for.
    ASSERT_EQ(overlay->GetDescription(&d), S_OK);
    EXPECT_EQ(d.window, second);

    // Set makes a device primary and the others not.
    DeviceActionRecord record;
    record.regionId = former;
    record.kind = CZqDShowDeviceVideoMode::DEVICE_PRIMARY;
    record.window = window;
    record.windowRect = RECT{0, 0, 320, 240};
    record.frameRect = RECT{0, 0, 160, 120};
    // The former primary is promoted again by its id. The list keeps a single primary, so the
    // device that held the role has to drop to DEVICE_OTHER in the same action.
    ASSERT_EQ(mode->DoDeviceAction(&record, CZqDShowDeviceVideoMode::ACTION_SET), S_OK);
    EXPECT_EQ(mode->FindDevice(taken)->record.kind, CZqDShowDeviceVideoMode::DEVICE_OTHER);
    EXPECT_EQ(mode->GetPrimaryDevice()->record.regionId, former);
    // No listed device has the null id, and setting an unknown one is refused instead of adding
    // it.
    record.regionId = GUID_NULL;
    EXPECT_EQ(mode->DoDeviceAction(&record, CZqDShowDeviceVideoMode::ACTION_SET), E_INVALIDARG);
}

TEST_F(DeviceVideoModeTest, RemovingTheActiveDeviceActivatesTheFirstAndAnEmptyListForwardsNothing)
{
    const GUID first = mode->GetPrimaryDevice()->record.regionId;
    const GUID other = Add(second, CZqDShowDeviceVideoMode::DEVICE_OTHER);
    ASSERT_EQ(Act(other, CZqDShowDeviceVideoMode::ACTION_ACTIVATE), S_OK);
    EXPECT_EQ(mode->GetActiveDevice()->record.regionId, other);
    // The device removed here is the active one, so the mode must pick another at once; otherwise
    // the active entry would name a device that is gone.
    ASSERT_EQ(Act(other, CZqDShowDeviceVideoMode::ACTION_REMOVE), S_OK);
    EXPECT_EQ(mode->GetActiveDevice()->record.regionId, first);
    EXPECT_EQ(Act(other, CZqDShowDeviceVideoMode::ACTION_REMOVE), E_INVALIDARG);
    EXPECT_EQ(Act(other, CZqDShowDeviceVideoMode::ACTION_ACTIVATE), E_INVALIDARG);
    EXPECT_EQ(Act(other, CZqDShowDeviceVideoMode::ACTION_GET), E_INVALIDARG);

    // Activating an unknown record takes the first device.
    DeviceActionRecord unknown;
    // This direct call falls back to the first device, while ACTION_ACTIVATE refused an unknown id
    // with E_INVALIDARG above. Callers that need to notice a stale id have to use the action.
    EXPECT_EQ(mode->ActivateDevice(unknown), S_OK);
    EXPECT_EQ(mode->GetActiveDevice()->record.regionId, first);

    ASSERT_EQ(Act(first, CZqDShowDeviceVideoMode::ACTION_REMOVE), S_OK);
    EXPECT_EQ(mode->DeviceCount(), 0u);
    VideoModeInfo info;
    info.request = VMI_CAPABILITIES;
    // With no device left there is nothing to forward to: information, connecting and painting all
    // answer E_UNEXPECTED, and the null frame is not what decides the last of them.
    EXPECT_EQ(mode->GetInfo(&info), E_UNEXPECTED);
    EXPECT_EQ(mode->Connect(1), E_UNEXPECTED);
    EXPECT_EQ(playback->PaintVideo(nullptr, 0), E_UNEXPECTED);
    DeviceActionRecord record;
    EXPECT_EQ(mode->DoDeviceAction(&record, CZqDShowDeviceVideoMode::ACTION_ADD), E_FAIL); // no primary
    EXPECT_EQ(mode->DoDeviceAction(&record, CZqDShowDeviceVideoMode::ACTION_GET_ACTIVE), E_FAIL);
}

TEST_F(DeviceVideoModeTest, OtherActionsAreNotThereAndARepeatedIdAnswersTheListedDevice)
{
    DeviceActionRecord record;
    // An unknown action number answers E_NOTIMPL, and a null record E_POINTER even though the
    // action number is 0.
    EXPECT_EQ(mode->DoDeviceAction(&record, 6), E_NOTIMPL);
    EXPECT_EQ(mode->DoDeviceAction(nullptr, 0), E_POINTER);
    EXPECT_EQ(mode->Unused4(), E_NOTIMPL);
    EXPECT_EQ(mode->Invalidate(1), E_NOTIMPL);
    void* object = nullptr;
    EXPECT_EQ(mode->QueryInterface(IID_IZqVideoModeLock, &object), E_NOINTERFACE);

    const GUID other = Add(second, CZqDShowDeviceVideoMode::DEVICE_OTHER);
    IZqVideoMode* inner = mode->FindDevice(other)->mode;
    DeviceActionRecord again;
    again.regionId = other;
    again.window = second;
    // The id is already listed, so the add succeeds without a second entry. A duplicate would
    // share one inner mode between two entries, and the count and the pointer below rule that out.
    ASSERT_EQ(mode->DoDeviceAction(&again, CZqDShowDeviceVideoMode::ACTION_ADD), S_OK);
    EXPECT_EQ(again.regionId, other);
    EXPECT_EQ(mode->DeviceCount(), 2u);
    EXPECT_EQ(mode->FindDevice(other)->mode, inner);
    // Removing it releases its mode once: the list stays sound.
    ASSERT_EQ(Act(other, CZqDShowDeviceVideoMode::ACTION_REMOVE), S_OK);
    EXPECT_EQ(mode->DeviceCount(), 1u);
}

TEST(DeviceVideoModeIds, TheFactoriesPickTheClassByModeIdAndGraphKind)
{
    // This test has no fixture, so it registers the graph classes itself before anything is
    // created.
    RegisterFilterGraphClasses();
    // For a playback graph both mode ids give the device mode, which chooses the inner class
    // itself. For a capture graph the id picks the bare overlay or mixing-renderer class.
    const struct {
        int32_t modeId, graphKind;
        bool device, overlay, vmr9;
    } cases[] = {
        {VIDEO_MODE_OVERLAY, VIDEO_GRAPH_PLAYBACK, true, false, false},
        {VIDEO_MODE_VMR9, VIDEO_GRAPH_PLAYBACK, true, false, false},
        {VIDEO_MODE_OVERLAY, VIDEO_GRAPH_CAPTURE, false, true, false},
        {VIDEO_MODE_VMR9, VIDEO_GRAPH_CAPTURE, false, false, true},
    };
    for (const auto& c : cases) {
        VideoModeDescription d;
        d.mask = VMD_MODE_ID | VMD_GRAPH_KIND;
        d.modeId = c.modeId;
        d.graphKind = c.graphKind;
        IZqVideoMode* mode = nullptr;
        ASSERT_EQ(CreateDShowVideoMode(&d, nullptr, &mode, nullptr, VIDEO_MODE_CREATE_ONLY), S_OK);
        // All three casts are checked in each row, so a mode that also passed for one of the other
        // classes would fail.
        EXPECT_EQ(dynamic_cast<CZqDShowDeviceVideoMode*>(mode) != nullptr, c.device) << c.modeId;
        EXPECT_EQ(dynamic_cast<CZqDShowOverlayVideoMode*>(mode) != nullptr, c.overlay) << c.modeId;
        EXPECT_EQ(dynamic_cast<CZqDShowVMR9VideoMode*>(mode) != nullptr, c.vmr9) << c.modeId;
        mode->Release();
    }
    // A device mode of mode 3 makes its primary a mixing-renderer mode.
    auto* vmr9 = new CZqDShowDeviceVideoMode(VIDEO_MODE_VMR9);
    ASSERT_EQ(vmr9->DeviceCount(), 1u);
    EXPECT_NE(dynamic_cast<CZqDShowVMR9VideoMode*>(vmr9->GetPrimaryDevice()->mode), nullptr);
    vmr9->Release();
    // This mode id gives the constructor no primary to make, so the list starts empty. The
    // threading test below uses the same id to work with a mode that has no devices.
    auto* none = new CZqDShowDeviceVideoMode(VIDEO_MODE_VFW);
    EXPECT_EQ(none->DeviceCount(), 0u);
    none->Release();
}

TEST_F(DeviceVideoModeTest, ACallbackGoesToTheDeviceItNamesElseToTheActiveOne)
{
    // The counts returned are constants and Release deletes nothing, because the objects are
    // static and do not live by their reference count.
    struct Callback final : IZqPlaybackVideoModeCallback {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT RequestRepaint(IZqVideoMode*) override { return S_OK; }
        HRESULT Detach() override { return S_OK; }
    };
    static Callback first, other; // the modes let go of them after the test
    const GUID primary = mode->GetPrimaryDevice()->record.regionId;
    const GUID added = Add(second, CZqDShowDeviceVideoMode::DEVICE_OTHER);
    uint32_t words[4];
    // The 16 bytes of the id are passed as four 32-bit words in memory order; memcpy cuts them
    // without reading the GUID through a pointer of another type.
    std::memcpy(words, &added, sizeof words);
    ASSERT_EQ(mode->SetCallback(words[0], words[1], words[2], words[3], &other), S_OK);
    // Adding did not activate the second device, so the active one is still the primary and its
    // overlay mode receives this callback.
    ASSERT_EQ(mode->SetCallback(0, 0, 0, 0, &first), S_OK); // no such device: the active one
    EXPECT_EQ(InnerOf<CZqDShowVMR9VideoMode>(added)->Callback(), &other);
    EXPECT_EQ(InnerOf<CZqDShowOverlayVideoMode>(primary)->Callback(), &first);
}

// The monitor's drawing worker and the interface thread take and give back
// references to the running mode at the same time: a count that lost one
// would end the mode under its owner, or never end it.
TEST(DeviceVideoModeReferences, ReferencesTakenOnSeveralThreadsAtOnceAllCount)
{
    // A reserve keeps the mode alive even where counting goes wrong, so
    // that a lost reference shows in the count instead of ending the mode.
    constexpr ULONG kReserve = 1u << 23;
    // Four threads make 1,600,000 pairs in total. Even if every AddRef among them were lost,
    // 8,388,609 - 1,600,000 references would remain, so the mode cannot end during the test.
    constexpr int kThreads = 4, kRounds = 400000;
    IZqVideoMode* mode = new CZqDShowDeviceVideoMode(VIDEO_MODE_VFW);
    for (ULONG i = 0; i < kReserve; ++i)
        mode->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([mode] {
            for (int i = 0; i < kRounds; ++i) {
                mode->AddRef();
                mode->Release();
            }
        });
    // The count is only meaningful once all the threads have finished.
    for (std::thread& thread : threads)
        thread.join();
    // The count was 1 from creation plus the reserve, and the pairs cancel out. This Release gives
    // the creation's reference back, so exactly 8,388,608 must remain.
    const ULONG count = mode->Release();
    ASSERT_EQ(count, kReserve) << "references lost or gained across threads";
    // Giving back the reserve ends the mode with the last Release.
    for (ULONG i = 0; i < kReserve; ++i)
        mode->Release();
}

} // namespace
