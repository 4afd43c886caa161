/*
 * Tests how owners share the one running video mode. Owners enter a stack with Activate and leave
 * it with Deactivate; the top one holds the mode in its slot, and the mode passes between owners
 * or is made anew through a chain of fallbacks. TestOwner logs the attempts to make a mode, and
 * small fake modes placed straight in a slot log the calls they receive. The stack, the default
 * mode and the service tables are global, so the tests must take their owners off and put back the
 * services they replace.
 */
#include "monitor/VideoModeOwner.h"

#include "core/HeadlessUiSink.h"
#include "core/MainFrameServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MonitorServices.h"
#include "monitor/Graphics.h"
#include "monitor/VideoModeCreation.h"
#include "model/records/ModelRecords.h"
#include "video/VideoModeInterfaces.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"

#include "platform/user/Styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {
// A preview-like owner in a window: its fallbacks are those of the preview
// monitors (6 gives 4, 0 ends the chain, any other gives 0); `failing` ids
// cannot be described, so they cannot be made.
class TestOwner final : public CZqVideoModeOwner {
public:
    explicit TestOwner(HWND window) : m_window(window) {}
    // Leaving the stack here, and not later in the base, matters: once the base destructor runs,
    // virtual calls no longer reach this class and its slot.
    ~TestOwner() override
    {
        Deactivate(OWNER_FORCE);
        if (m_mode)
            m_mode->Release();
    }

    HRESULT CreateVideoMode(int32_t modeId) override
    {
        // Notes an attempt only while no mode is held, so the list shows the tries to make one and
        // leaves out calls that find a mode already there.
        if (!m_mode)
            attempts.push_back(modeId);
        return CZqVideoModeOwner::CreateVideoMode(modeId);
    }
    HRESULT GetVideoModeDescription(VideoModeDescription* d, void**, int32_t modeId) override
    {
        // The default id is resolved first, so that a failing id also fails when it is asked for
        // as the default.
        const int32_t id = modeId == VIDEO_MODE_DEFAULT ? GetDefaultVideoModeId() : modeId;
        if (failing.count(id))
            return E_FAIL;
        const RECT rect{0, 0, 160, 120};
        return FillVideoModeDescription(d, m_window, &rect, id, nullptr, 0, VIDEO_USAGE_PLAYBACK);
    }
    // A busy owner offers no slot, so its mode cannot be taken or replaced in the meantime.
    IZqVideoMode** GetVideoModeSlot() override { return IsBusy() ? nullptr : &m_mode; }
    int32_t GetUsage() override { return VIDEO_USAGE_PLAYBACK; }
    int32_t GetFallbackMode(int32_t modeId) override
    {
        return modeId == VIDEO_MODE_VFW ? VIDEO_MODE_NONE : modeId == VIDEO_MODE_HARDWARE ? VIDEO_MODE_OVERLAY : 0;
    }

    // The pointer is lent without a reference; a test that needs the mode to outlive its owner's
    // hold must call AddRef itself.
    IZqVideoMode* mode() const { return m_mode; }
    std::vector<int32_t> attempts;
    std::set<int32_t> failing;

private:
    HWND m_window;
    IZqVideoMode* m_mode = nullptr;
};

class VideoModeOwnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = CreateWindowEx(0, tev::test::PlainWindowClass(), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
                                nullptr, nullptr, nullptr, nullptr);
        // The default is global and some tests change it, so each test begins with the same one.
        SetDefaultVideoModeId(VIDEO_MODE_VFW);
    }
    void TearDown() override
    {
        // An owner left on the stack would be a dangling pointer for the next test.
        EXPECT_TRUE(VideoModeOwners().empty());
        DestroyWindow(window);
        PumpWindowMessages();
    }
    HWND window = nullptr;
};

// One run of the chain: the mode asked for, the ids that fail, the expected attempts in order, and
// the id that finally runs.
struct ChainCase {
    int32_t requested;
    bool hardwareFirst;
    std::set<int32_t> failing;
    std::vector<int32_t> attempts;
    int32_t runs;
};

// With hardwareFirst a failed 4 leads to 6, whose fallback is 4 again, and only then comes 0:
// hence 4, 6, 4, 0. Without it the chain is 4, 0. A chain that starts at 6 does not return there,
// and a 0 that runs at once brings in no 6.
TEST_F(VideoModeOwnerTest, FallbackChainsEndAtModeZero)
{
    // Mode 4 made to fail; 6 cannot run here.
    const ChainCase cases[] = {
        {VIDEO_MODE_OVERLAY, false, {4}, {4, 0}, 0},
        {VIDEO_MODE_OVERLAY, true, {4}, {4, 6, 4, 0}, 0},
        {VIDEO_MODE_HARDWARE, true, {4}, {6, 4, 0}, 0},
        {VIDEO_MODE_HARDWARE, true, {}, {6, 4}, VIDEO_MODE_OVERLAY},
        {VIDEO_MODE_VFW, true, {4}, {0}, 0},
        {VIDEO_MODE_OVERLAY, true, {0, 4}, {4, 6, 4, 0}, VIDEO_MODE_NONE},
    };
    for (const ChainCase& c : cases) {
        TestOwner owner(window);
        owner.failing = c.failing;
        owner.Activate(0);
        // Matches none of the expected ids, so a call that left the result unwritten would be
        // noticed.
        int32_t runs = 99;
        const HRESULT hr = owner.SetVideoModeWithFallback(c.requested, &runs, c.hardwareFirst);
        EXPECT_EQ(owner.attempts, c.attempts) << c.requested;
        EXPECT_EQ(runs, c.runs) << c.requested;
        EXPECT_EQ(SUCCEEDED(hr), c.runs != VIDEO_MODE_NONE);
        EXPECT_EQ(owner.mode() != nullptr, c.runs != VIDEO_MODE_NONE);
        owner.Deactivate(OWNER_FORCE);
    }
}

TEST_F(VideoModeOwnerTest, ASecondOwnerWantingTheSameModeTakesItOverWithoutRecreation)
{
    TestOwner first(window), second(window);
    first.Activate(0);
    ASSERT_EQ(first.SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, false), S_OK);
    // Held without a reference, for comparing addresses only.
    IZqVideoMode* running = first.mode();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(GetActiveVideoModeId(), VIDEO_MODE_VFW);

    // Activation alone moves the object from the first owner's slot to the second's; the empty
    // attempts list shows that nothing was made for it.
    second.Activate(0);
    EXPECT_EQ(second.mode(), running);
    EXPECT_EQ(first.mode(), nullptr);
    EXPECT_TRUE(second.attempts.empty());
    IZqVideoMode* active = nullptr;
    ASSERT_EQ(GetActiveVideoMode(&active), S_OK);
    EXPECT_EQ(active, running);
    // GetActiveVideoMode hands out a counted reference, unlike mode(), so it has to be given back.
    active->Release();

    // Going away hands it back; the next owner only configures its region.
    EXPECT_EQ(second.Deactivate(0), S_OK);
    EXPECT_EQ(first.mode(), running);
    // Still the one attempt from the beginning: the first owner got its old object back and did
    // not make another.
    EXPECT_EQ(first.attempts.size(), 1u);
    EXPECT_EQ(first.Deactivate(0), S_FALSE); // the last one releases it
    EXPECT_EQ(first.mode(), nullptr);
    EXPECT_EQ(first.Deactivate(0), E_FAIL); // no longer on the stack
}

TEST_F(VideoModeOwnerTest, TheOwnerShownOnTheDeviceIsTheTopOneOrOfSharedOnesTheActiveRegions)
{
    EXPECT_EQ(GetOwnerShownOnDevice(), nullptr);
    TestOwner master(window), other(window);
    master.Activate(OWNER_SHARED | OWNER_MASTER);
    ASSERT_EQ(master.SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, false), S_OK);
    other.Activate(OWNER_SHARED);
    ASSERT_EQ(other.SetVideoModeWithFallback(VIDEO_MODE_DEFAULT, nullptr, false), S_OK);
    ASSERT_EQ(master.mode(), other.mode()) << "one mode, a region each";
    // Both slots hold the same mode, so the region id is what tells the two owners apart.
    ASSERT_FALSE(master.RegionId() == other.RegionId());
    // Joining later does not bring an owner to the screen: although other came last, the master's
    // region stays active until ActivateDeviceRegion names another.
    EXPECT_EQ(GetOwnerShownOnDevice(), &master);
    other.ActivateDeviceRegion(true);
    EXPECT_EQ(GetOwnerShownOnDevice(), &other);
    master.ActivateDeviceRegion(true);
    EXPECT_EQ(GetOwnerShownOnDevice(), &master);
    other.Deactivate(0);
    master.Deactivate(0);
    // An owner without OWNER_SHARED is shown simply because it is on top; no region has to be
    // activated for it.
    TestOwner alone(window);
    alone.Activate(0);
    EXPECT_EQ(GetOwnerShownOnDevice(), &alone);
    alone.Deactivate(0);
}

TEST_F(VideoModeOwnerTest, ForcedActivationReleasesTheTopOwnersMode)
{
    TestOwner first(window), second(window);
    first.Activate(0);
    first.SetVideoModeWithFallback(VIDEO_MODE_VFW, nullptr, false);
    // Forcing drops the first owner's mode instead of moving it, so both slots are empty until the
    // second owner makes a mode.
    second.Activate(OWNER_FORCE);
    EXPECT_EQ(first.mode(), nullptr);
    EXPECT_EQ(second.mode(), nullptr);

    // A forced deactivation does not hand on: the first owner creates its own.
    second.SetVideoModeWithFallback(VIDEO_MODE_VFW, nullptr, false);
    IZqVideoMode* secondsMode = second.mode();
    // Keeps the old mode alive past the deactivation. Were it freed, the first owner's new mode
    // could land at the same address and the comparison below would fail by chance.
    secondsMode->AddRef();
    EXPECT_EQ(second.Deactivate(OWNER_FORCE), S_OK);
    ASSERT_NE(first.mode(), nullptr);
    EXPECT_NE(first.mode(), secondsMode);
    // One attempt was the explicit request above; the second came from the forced deactivation,
    // which made the first owner top again.
    EXPECT_EQ(first.attempts.size(), 2u);
    secondsMode->Release();
}

TEST_F(VideoModeOwnerTest, WithoutOwnersThereIsNoActiveMode)
{
    // A value that is not null, so the test can see that the failing call clears the result. It is
    // never followed.
    IZqVideoMode* mode = reinterpret_cast<IZqVideoMode*>(1);
    EXPECT_EQ(GetActiveVideoMode(&mode), E_FAIL);
    EXPECT_EQ(mode, nullptr);
    EXPECT_EQ(GetActiveVideoMode(nullptr), E_POINTER);
    // Without an owner the answer is the overlay mode, even though SetUp has made VFW the default.
    EXPECT_EQ(GetActiveVideoModeId(), VIDEO_MODE_OVERLAY);
    EXPECT_EQ(SetActiveVideoMode(VIDEO_MODE_VFW), E_FAIL);
    EXPECT_EQ(SetVideoOptiModeFallback(VIDEO_MODE_VFW, true, __FILE__, __LINE__), E_FAIL);
}

TEST_F(VideoModeOwnerTest, EachNewModeIsAnnouncedToTheProgramsListeners)
{
    static int asked;
    asked = 0;
    // Asking for the registry is taken as the sign of an announcement. The function counts the
    // question and returns null, so no listener is needed.
    GetAudioEngineServices().GetRegistry = []() -> CGeneralProgramListenerAccu* { return ++asked, nullptr; };
    TestOwner owner(window);
    owner.Activate(0);
    // The fallback of VFW is VIDEO_MODE_NONE, so this one failing id ends the chain at once and no
    // mode comes about.
    owner.failing = {VIDEO_MODE_VFW};
    owner.SetVideoModeWithFallback(VIDEO_MODE_VFW, nullptr, false);
    EXPECT_EQ(asked, 0) << "no mode, no announcement";
    owner.failing.clear();
    owner.SetVideoModeWithFallback(VIDEO_MODE_VFW, nullptr, false);
    EXPECT_EQ(asked, 1);
    // Restored to empty, as the service table outlives the test.
    GetAudioEngineServices().GetRegistry = nullptr;
    owner.Deactivate(0);
}

// A mode with regions on its output device that notes the actions asked of it.
class RegionNotingMode final : public IZqVideoMode, public IZqVideoModeOutputDevice {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IZqVideoMode)
            *out = static_cast<IZqVideoMode*>(this);
        else if (iid == IID_IZqVideoModeOutputDevice)
            *out = static_cast<IZqVideoModeOutputDevice*>(this);
        return *out ? S_OK : E_NOINTERFACE;
    }
    // Constant counts, and no AddRef in QueryInterface: the mode sits on the test's stack and is
    // not kept alive by its references.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Create(const VideoModeDescription*, void*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT Destroy(uint32_t) override { return S_OK; }
    HRESULT Invalidate(uint32_t) override { return S_OK; }
    HRESULT GetInfo(VideoModeInfo*) override { return E_NOTIMPL; }
    HRESULT GetDescription(VideoModeDescription*) override { return E_NOTIMPL; }
    HRESULT SetDescription(const VideoModeDescription*) override { return E_NOTIMPL; }
    HRESULT GetDeinterlaceModeName(const GUID&, char*, uint32_t) override { return E_NOTIMPL; }
    HRESULT DoDeviceAction(DeviceActionRecord* record, uint32_t action) override
    {
        actions.push_back(action);
        // The region is noted before action 5 overwrites it, so the list holds what the caller
        // passed in.
        regions.push_back(record->regionId);
        // Action 5 is a question: the answer, the active region, goes back through the same
        // record.
        if (action == 5)
            record->regionId = active;
        return S_OK;
    }
    HRESULT Unused4() override { return E_NOTIMPL; }
    std::vector<uint32_t> actions;
    std::vector<GUID> regions;
    GUID active{7, 7, 7, {7}};
};

TEST_F(VideoModeOwnerTest, PlaybackStartsAndStopsOnTheVideoMonitorsRegionElseOnTheShownOne)
{
    // Placed straight in a slot further down and not created by an owner. The slots have to be
    // emptied again before their owners go.
    RegionNotingMode mode;
    TestOwner owner(window);
    owner.Activate(0);
    *owner.GetVideoModeSlot() = &mode;
    EXPECT_EQ(NotifyVideoModePlayState(nullptr, 4), S_FALSE) << "neither a start nor a stop";
    EXPECT_TRUE(mode.actions.empty());
    EXPECT_EQ(NotifyVideoModePlayState(nullptr, 5), S_OK);
    // Without a video monitor the region is first asked for with action 5, and action 8 then goes
    // to the region that was answered.
    EXPECT_EQ(mode.actions, (std::vector<uint32_t>{5, 8}));
    EXPECT_TRUE(IsEqualGUID(mode.regions[1], mode.active));
    {
        // A monitor that exists but has no picture is an error: the call does not fall back to the
        // shown region and sends the mode nothing.
        CGraphics monitor; // without its picture: no region to name
        mode.actions.clear();
        mode.regions.clear();
        EXPECT_EQ(NotifyVideoModePlayState(nullptr, 6), E_FAIL);
        EXPECT_TRUE(mode.actions.empty());
        // From here there is a picture with a region of its own, so the monitor can be named as
        // the target.
        monitor.CreatePreviewMonitor(VIDEO_MODE_VFW);
        CGraphicsPreviewMonitor* picture = monitor.GetPreviewMonitor();
        *picture->GetVideoModeSlot() = &mode; // the picture's owner is on top now
        EXPECT_EQ(NotifyVideoModePlayState(nullptr, 6), S_OK);
        // No question with action 5 this time: state 6 leads to 3 and then 9, and the first of
        // them carries the picture's region.
        EXPECT_EQ(mode.actions, (std::vector<uint32_t>{3, 9}));
        EXPECT_TRUE(IsEqualGUID(mode.regions[0], picture->RegionId()));
        EXPECT_FALSE(IsEqualGUID(mode.regions[1], mode.active));
        *picture->GetVideoModeSlot() = nullptr;
    }
    *owner.GetVideoModeSlot() = nullptr;
    owner.Deactivate(0);
}

TEST_F(VideoModeOwnerTest, FallbackForAModeThatDoesNotRunChangesNothing)
{
    TestOwner owner(window);
    owner.Activate(0);
    owner.SetVideoModeWithFallback(VIDEO_MODE_VFW, nullptr, false);
    IZqVideoMode* running = owner.mode();
    // Set to something that neither runs nor is asked for, so that the return to VFW below is
    // visible as a change.
    SetDefaultVideoModeId(VIDEO_MODE_HARDWARE);
    // The fallback is meant for the overlay mode, but VFW is running, so the answer is S_FALSE and
    // the running object stays.
    EXPECT_EQ(SetVideoOptiModeFallback(VIDEO_MODE_OVERLAY, true, __FILE__, __LINE__), S_FALSE);
    EXPECT_EQ(owner.mode(), running);
    EXPECT_EQ(GetDefaultVideoModeId(), VIDEO_MODE_VFW); // the running one becomes the default
    EXPECT_EQ(GetActiveVideoModeWindow(), window);
}

// An object that answers the hardware mixer interface or not.
struct MixerProbe final : IUnknown {
    explicit MixerProbe(bool mixer) : offersMixer(mixer) {}
    // Counts a reference when it succeeds, as COM demands, so that a caller who forgets to release
    // shows up in references.
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = offersMixer && iid == IID_IZqHardwareMixer ? this : nullptr;
        if (!*out)
            return E_NOINTERFACE;
        ++references;
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    bool offersMixer;
    ULONG references = 1;
};

TEST(VideoModeInterface, OnlyAHardwareMixerHasItAndTheAnswerKeepsNoReference)
{
    for (const bool mixer : {false, true}) {
        MixerProbe probe(mixer);
        EXPECT_EQ(HasVideoModeInterface(&probe), mixer);
        // For a mixer the count goes from 1 to 2 and must be back at 1; for the other probe it
        // never rises.
        EXPECT_EQ(probe.references, 1u);
    }
}

// The running mode's settings name its mode and use; a caller that changes
// them in passing (the recorder's deinterlace list) stores nothing.
TEST_F(VideoModeOwnerTest, TheActiveModesSettingsNameItAndStoreNothingWhenTheyGo)
{
    TestOwner owner(window);
    owner.Activate(0);
    ASSERT_EQ(owner.SetVideoModeWithFallback(VIDEO_MODE_VFW, nullptr, false), S_OK);
    // A copy of the stored values, taken before the settings object exists, to compare with
    // afterwards.
    const VideoOptiModeMap stored = VideoOptiModeValues();
    {
        // The block ends the settings object before the comparison, so anything its destructor
        // stored would be found.
        CZqVideoModeSettings settings;
        ASSERT_EQ(GetActiveVideoModeSettings(&settings), S_OK);
        EXPECT_EQ(settings.GetModeId(), VIDEO_MODE_VFW);
        EXPECT_EQ(settings.GetUsage(), VIDEO_USAGE_PLAYBACK);
        // Adding 4 makes sure that the flags really differ from what is stored.
        settings.SetDeinterlaceFlags(settings.GetDeinterlaceFlags() + 4);
    }
    EXPECT_EQ(VideoOptiModeValues(), stored);
    owner.Deactivate(OWNER_FORCE);
}

// The settings' OK switches to a changed mode through the fallback chain and
// records it under "ViewMode"; when no mode of the chain runs, the record
// says "FAIL_" and the user is told. An unchanged mode is left alone.
TEST_F(VideoModeOwnerTest, TheSettingsSwitchOnlyAChangedModeAndRecordWhatCame)
{
    // Fills the monitor services that the test calls below; RemoveSystemVideoModeServices undoes
    // this at the end.
    InstallSystemVideoModeServices();
    // Static for the same reason as the lambda has no captures: WriteValue can reach only
    // variables that outlive the call.
    static std::vector<std::string> written;
    GetUsageCounterServices().WriteValue = [](const char* section, const char* key, const char* value) {
        written.push_back(std::string(section) + "." + key + "=" + value);
    };
    // Catches the message box as an event, so the test can count it and no one has to close it.
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    struct Case {
        std::set<int32_t> failing;
        std::vector<std::string> written;
        bool runs;
    };
    // Mode 4 fails in both rows. In the first row the chain still reaches 0 and a mode runs; in
    // the second 0 fails too, so a FAIL_ record follows the first one.
    const Case cases[] = {
        {{4}, {"SYSTEM.ViewMode=DSHOW_OVERLAY"}, true},
        {{4, 0}, {"SYSTEM.ViewMode=DSHOW_OVERLAY", "SYSTEM.ViewMode=FAIL_DSHOW_OVERLAY"}, false},
    };
    for (const Case& c : cases) {
        written.clear();
        TestOwner owner(window);
        owner.Activate(0);
        // Set again for each row, since switching modes can change the default.
        SetDefaultVideoModeId(VIDEO_MODE_VFW);
        ASSERT_EQ(owner.SetVideoModeWithFallback(VIDEO_MODE_VFW, nullptr, false), S_OK);
        VideoModeChoice active;
        ASSERT_TRUE(GetMonitorServices().GetActiveVideoModeChoice(&active));
        IZqVideoMode* running = owner.mode();
        const VideoOptiModeMap stored = VideoOptiModeValues();
        // Applying the choice that was just read must be without effect: same mode object, nothing
        // written, same stored values.
        GetMonitorServices().ApplyVideoModeChoices(&active, nullptr, nullptr);
        EXPECT_EQ(owner.mode(), running);
        EXPECT_TRUE(written.empty());
        EXPECT_EQ(VideoOptiModeValues(), stored) << "an unchanged mode stores nothing";

        // Set only now, because the VFW mode above had to be made first and the second row forbids
        // it.
        owner.failing = c.failing;
        const VideoModeChoice overlay = GetMonitorServices().LoadVideoModeChoice(VIDEO_MODE_OVERLAY, active.usage);
        GetMonitorServices().ApplyVideoModeChoices(&overlay, nullptr, nullptr);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(owner.mode() != nullptr, c.runs);
        // The user sees one box when nothing runs and none when a fallback came to the rescue.
        EXPECT_EQ(sink.Events(UiEventKind::Box).size(), c.runs ? 0u : 1u);
        owner.Deactivate(OWNER_FORCE);
    }
    GetUsageCounterServices().WriteValue = nullptr;
    RemoveSystemVideoModeServices();
}
} // namespace

namespace {
// At namespace scope, so the function that returns the current project can point to it without a
// capture.
ProjektInfo g_movie{};

// A new mode learns the picture format of the movie the program shows.
TEST_F(VideoModeOwnerTest, ANewModeTakesTheFormatOfTheShownMovie)
{
    g_movie.pi_Kind = PROJEKT_KIND_VIP;
    g_movie.pi_Res[0] = 352;
    g_movie.pi_Res[1] = 288;
    g_movie.pi_AspectRatio = 16.0 / 9.0;
    MainFrameServices& frame = GetMainFrameServices();
    // The function in place before the test is kept and put back at the end, as the main frame
    // services are global.
    const auto kept = frame.GetCurrentProject.Provided();
    frame.GetCurrentProject = [] { return &g_movie; };
    TestOwner owner(window);
    owner.Activate(0);
    ASSERT_EQ(owner.SetVideoModeWithFallback(VIDEO_MODE_VFW, nullptr, false), S_OK);
    VideoModeDescription d;
    // Asks only for the frame rectangle and the aspect; the same description is read again after
    // the size has arrived.
    d.mask = VMD_FRAME_RECT | VMD_ASPECT;
    ASSERT_EQ(owner.mode()->GetDescription(&d), S_OK);
    // Making the mode has already brought in the movie's 16:9, but the size takes the further call
    // below.
    EXPECT_NEAR(d.aspectRatio, 16.0 / 9.0, 0.01) << "the aspect is taken first";
    // The next announcement of the format brings the frame size.
    EXPECT_EQ(ApplyOutputFormatToVideoMode(nullptr), S_FALSE);
    ASSERT_EQ(owner.mode()->GetDescription(&d), S_OK);
    EXPECT_EQ(d.frameRect.right - d.frameRect.left, 352);
    EXPECT_EQ(d.frameRect.bottom - d.frameRect.top, 288);
    // S_FALSE above meant that something was changed. With 352x288 and the aspect in place the
    // same call returns S_OK.
    EXPECT_EQ(ApplyOutputFormatToVideoMode(nullptr), S_OK) << "nothing left to change";
    owner.Deactivate(OWNER_FORCE);
    frame.GetCurrentProject = kept;
}
} // namespace

namespace {
// A playback mode that names YUY2 as its frame format but, connected for
// the program's RGB frames, paints only RGB24 ones; it keeps what it painted.
class RgbConnectedMode final : public IZqVideoMode, public IZqPlaybackVideoMode {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IZqVideoMode)
            *out = static_cast<IZqVideoMode*>(this);
        else if (iid == IID_IZqPlaybackVideoMode)
            *out = static_cast<IZqPlaybackVideoMode*>(this);
        return *out ? S_OK : E_NOINTERFACE;
    }
    // As with the other fake modes on the stack, the counts are fixed and nothing is deleted
    // through them.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Create(const VideoModeDescription*, void*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT Destroy(uint32_t) override { return S_OK; }
    HRESULT Invalidate(uint32_t) override { return S_OK; }
    HRESULT GetInfo(VideoModeInfo*) override { return E_NOTIMPL; }
    HRESULT GetDescription(VideoModeDescription*) override { return E_NOTIMPL; }
    HRESULT SetDescription(const VideoModeDescription*) override { return E_NOTIMPL; }
    HRESULT GetDeinterlaceModeName(const GUID&, char*, uint32_t) override { return E_NOTIMPL; }

    HRESULT PaintVideo(IZQVideoFrame* frame, uint32_t) override
    {
        VideoFrameInfo info{};
        frame->GetVideoFrameInfo(&info);
        // Noted before the decision, so refused frames appear in the list as well.
        offered.push_back(info.subtype == MEDIASUBTYPE_RGB24 ? "RGB24" : "other");
        if (info.subtype != MEDIASUBTYPE_RGB24)
            return takesOwnFormat ? S_OK : E_FAIL;
        painted = frame->GetFrameSize();
        const auto* bits = static_cast<const uint8_t*>(frame->GetBits());
        // Rows of 720 * 3 = 2160 bytes need no padding to a multiple of 4, so the plain product of
        // width, height and 3 covers the picture. Missing bits count as not black.
        black = bits && std::all_of(bits, bits + size_t(painted.cx) * painted.cy * 3, [](uint8_t b) { return b == 0; });
        return S_OK;
    }
    HRESULT GetFrameFormat(VideoFrameInfo* info) override
    {
        // This is the format the repaint tries first, and its 720x576 must also be the size of the
        // RGB frame that follows.
        info->Set(MEDIASUBTYPE_YUY2, SIZE{720, 576}, 4.0 / 3.0, 720);
        return S_OK;
    }
    HRESULT SetFrameFormat(const VideoFrameInfo*, uint32_t) override { return S_OK; }
    HRESULT SetPlaybackStopped(BOOL) override { return S_OK; }

    // Lets the same mode accept frames other than RGB24 too, for the second half of the test.
    bool takesOwnFormat = false;
    std::vector<std::string> offered;
    SIZE painted{};
    bool black = false;
};

} // namespace

// The owner's repaint shows the empty frame even through a mode that takes
// only the program's RGB frames: offered in the mode's format first, then as
// RGB of the same size.
TEST_F(VideoModeOwnerTest, RepaintShowsABlackFrameThroughAModeConnectedForRgb)
{
    RgbConnectedMode mode;
    TestOwner owner(window);
    owner.Activate(0);
    *owner.GetVideoModeSlot() = &mode;
    // The YUY2 frame is offered and refused with E_FAIL, the RGB24 frame of the same size is then
    // accepted, and that success is what Repaint returns.
    EXPECT_EQ(owner.Repaint(), S_OK);
    EXPECT_EQ(mode.offered, (std::vector<std::string>{"other", "RGB24"}));
    EXPECT_EQ(mode.painted.cx, 720);
    EXPECT_EQ(mode.painted.cy, 576);
    EXPECT_TRUE(mode.black);
    // A mode that takes its own format is painted once.
    mode.takesOwnFormat = true;
    // Emptied so that the list shows the second repaint alone: a first frame that is accepted must
    // not be followed by an RGB one.
    mode.offered.clear();
    EXPECT_EQ(owner.Repaint(), S_OK);
    EXPECT_EQ(mode.offered, (std::vector<std::string>{"other"}));
    *owner.GetVideoModeSlot() = nullptr;
    // The slot has just been emptied, so the owner leaves the stack without touching the mode on
    // the test's stack.
    owner.Deactivate(0);
}
