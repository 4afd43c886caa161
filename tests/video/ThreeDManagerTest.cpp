// The 3D render-manager link without the manager: the missing component's
// answers, the one hardware message until reset, the reader failure, and
// the video mode switches through the message window.
#include "ArrangementBuilder.h"
#include "KeptServiceTables.h"
#include "ModelFixture.h"
#include "platform/user/MessageQueue.h"
#include "pictures/PictureInstall.h"
#include "pictures/ProcessingFlags.h"
#include "video/FxHostRecord.h"
#include "video/SourceFrames.h"
#include "video/ThreeDManager.h"
#include "video/VfxPluginHost.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "audio/RequesterServices.h"
#include "listeners/VideoServices.h"
#include "listeners/PictureServices.h"
#include "listeners/MonitorServices.h"
#include "video/SettingsDialogServices.h"

#include <gtest/gtest.h>

#include <vector>
#include "TestSupport.h"

namespace {

// Notes what the code under test asks of the program's services. showHardware and answer work the
// other way: a test sets them, and the replaced services return them.
struct Seen {
    std::vector<int32_t> shown, asked;
    std::vector<int32_t> modes, defaults;
    uint32_t processingFlags = 0;
    int cpuSwitches = 0, recreated = 0;
    bool showHardware = false;
    int answer = 0;
};
// The replaced services are lambdas without captures, so they reach the current test's record
// through this pointer. It is valid from SetUp to TearDown.
Seen* g_seen = nullptr;

// Handles what is queued and returns without waiting, because PeekMessage does not block. Error
// reports arrive through the queue, so a test pumps after OnError and before it looks at the
// record.
void PumpMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

// Replaces the services that the manager calls with recorders and makes its own manager the
// program's for the length of a test.
class ThreeDManagerTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        g_seen = &seen;
        GetRequesterServices().ShowMessageId = [](UINT id) { g_seen->shown.push_back(id); };
        GetSettingsDialogServices().ShowHardwareMessages = [] { return g_seen->showHardware; };
        GetPictureServices().SwitchVideoProcessingToCpu = [] { ++g_seen->cpuSwitches; };
        GetPictureServices().SetVideoProcessingFlags = [](uint32_t bits) { g_seen->processingFlags |= bits; };
        GetMonitorServices().RecreateDefaultVideoMode = [](bool) { ++g_seen->recreated; };
        GetMonitorServices().SwitchActiveVideoMode = [](int32_t mode) {
            g_seen->modes.push_back(mode);
            return true;
        };
        GetMonitorServices().SetDefaultVideoModeId = [](int32_t mode) { g_seen->defaults.push_back(mode); };
        GetRequesterServices().AskMessage = [](int32_t id, const int32_t*, int, const char*) {
            g_seen->asked.push_back(id);
            return g_seen->answer;
        };
        // Any object counts as a 3D transition here, so the export checks depend just on whether
        // the arrangement holds an object.
        GetVideoServices().Is3DTransitionObject = [](PlayListEntry*) { return true; };
        // A path with no file behind it, so Open finds no module unless a test sets another path
        // first.
        SetThreeDManagerModulePath("/nonexistent/ZQ3dVfx_Manager.so");
        SetThreeDManager(&manager);
    }
    void TearDown() override
    {
        // Closed first, while the services and the record it may still reach are in place.
        manager.Close();
        SetThreeDManager(nullptr);
        // One test points the path at a real module; without this the next user of the path would
        // inherit it.
        SetThreeDManagerModulePath(nullptr);
        GetMainFrameServices().GetMainFrameHwnd = nullptr;
        GetSettingsDialogServices().ShowHardwareMessages = nullptr;
        GetMonitorServices().IsForeignVideoModeOwner = nullptr;
        GetRequesterServices().ShowMessageId = nullptr;
        GetRequesterServices().AskMessage = nullptr;
        GetPictureServices().SwitchVideoProcessingToCpu = nullptr;
        GetPictureServices().SetVideoProcessingFlags = nullptr;
        GetMonitorServices().RecreateDefaultVideoMode = nullptr;
        GetMonitorServices().SwitchActiveVideoMode = nullptr;
        GetMonitorServices().SetDefaultVideoModeId = nullptr;
        GetMonitorServices().CreateVideoMode = nullptr;
        GetExportServices().IsExportRunning = nullptr;
        GetVideoServices().Is3DTransitionObject = nullptr;
        GetAudioEngineServices().GetThreeDFlag = nullptr;
        GetExportServices().SetLibraryHost = nullptr;
        // Cleared after the services that write through it have been removed.
        g_seen = nullptr;
        ModelFixture::TearDown();
    }
    // Declared before the manager, so it is destroyed after it.
    Seen seen;
    ZQ3dManagerCommunicator manager;
};

// Tells two states apart: a manager whose module cannot be loaded answers missing, while no
// manager at all answers 0.
TEST_F(ThreeDManagerTest, WithoutTheModuleEverythingAnswersMissing)
{
    EXPECT_EQ(manager.CheckInitialisation(nullptr, 1920, 1080), THREED_MODULE_MISSING);
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_EQ(CheckThreeDInitialisation(nullptr, 720, 576), THREED_MODULE_MISSING);
    EXPECT_FALSE(CallPluginCallback(nullptr));
    EXPECT_NE(manager.GetCriticalSection(), nullptr); // our own lock stands in
    SetThreeDManager(nullptr);
    EXPECT_EQ(CheckThreeDInitialisation(nullptr, 720, 576), 0);
    char name[8];
    // The count includes the terminating zero: four letters and one more byte, which fit the
    // buffer of 8.
    EXPECT_EQ(manager.GetClientName(name, sizeof name), 5);
    EXPECT_STREQ(name, "pako");
}

TEST_F(ThreeDManagerTest, TheHardwareQueriesNameTheRendererAndItsMemory)
{
    std::string description = "unchanged";
    uint64_t total = 1, used = 1;
    // Open succeeds even without the module; what it lacks shows in the queries that follow.
    ASSERT_TRUE(manager.Open());
    EXPECT_FALSE(DescribeRenderer(&description, &total)) << "no module";
    EXPECT_FALSE(GetUsedVideoMemory(&used));
    // A failed query must leave the caller's values as they were.
    EXPECT_EQ(description, "unchanged");
    // The manager is closed before the path changes, so that the next Open starts afresh and loads
    // the test module.
    manager.Close();
    SetThreeDManagerModulePath((tev::test::BinaryDir() + "/VfxPlugins/test3dmanager.so").c_str());
    ASSERT_TRUE(manager.Open());
    ASSERT_TRUE(DescribeRenderer(&description, &total));
    EXPECT_EQ(description, "NVIDIA GeForce test renderer");
    // 512 shifted by 20 bits is 536870912 bytes, so the size is given in bytes and not in
    // megabytes.
    EXPECT_EQ(total, 512ull << 20);
    ASSERT_TRUE(GetUsedVideoMemory(&used));
    EXPECT_EQ(used, 96ull << 20);
}

// After a hardware error further ones stay silent until ResetErrorFlag, so a failing device does
// not bring up a row of messages.
TEST_F(ThreeDManagerTest, OneHardwareMessageUntilTheFlagIsReset)
{
    ASSERT_TRUE(manager.Open());
    manager.OnError(13);
    // Sent before the queue is pumped, so the second error must be held back even though the first
    // message has not been shown yet.
    manager.OnError(13);
    PumpMessages();
    EXPECT_EQ(seen.shown, (std::vector<int32_t>{7586}));
    EXPECT_EQ(seen.cpuSwitches, 1);
    EXPECT_EQ(seen.recreated, 1);
    manager.ResetErrorFlag();
    manager.OnError(42);
    PumpMessages();
    // The record adds up over the test: the first message is still in it, and the new error type
    // brings its own text.
    EXPECT_EQ(seen.shown, (std::vector<int32_t>{7586, 7587}));
}

TEST_F(ThreeDManagerTest, ReaderFailuresAndQuietHardwareErrors)
{
    ASSERT_TRUE(manager.Open());
    // This type is a reader failure: it has its own message and sets a processing flag, but it
    // does not recreate the video mode as the hardware error in the test before does.
    manager.OnError(19);
    PumpMessages();
    EXPECT_EQ(seen.shown, (std::vector<int32_t>{7394}));
    EXPECT_EQ(seen.processingFlags & 0x80, 0x80u);
    EXPECT_EQ(seen.recreated, 0);
    // Types 6 and 18 speak only when the setting asks for it.
    manager.ResetErrorFlag();
    manager.OnError(6);
    PumpMessages();
    // The one message is still that of the reader failure; the setting is off, so type 6 added
    // none.
    EXPECT_EQ(seen.shown.size(), 1u);
    // Counts both errors of this test. Switching to the CPU does not depend on a message being
    // shown.
    EXPECT_EQ(seen.cpuSwitches, 2);
}

TEST_F(ThreeDManagerTest, VideoModeSwitchesGoThroughTheMessageWindow)
{
    EXPECT_FALSE(SwitchToThreeDVideoMode()); // no window before Open
    ASSERT_TRUE(manager.Open());
    // The queue is not pumped here: the switch has been carried out by the time the call returns,
    // and the result is the answer of the service.
    EXPECT_TRUE(SwitchToThreeDVideoMode());
    EXPECT_TRUE(SwitchBackFromThreeDVideoMode());
    // Mode 6 is entered and mode 0 follows on the way back. The default mode is set on entering
    // alone, so its record holds one value.
    EXPECT_EQ(seen.modes, (std::vector<int32_t>{6, 0}));
    EXPECT_EQ(seen.defaults, (std::vector<int32_t>{6}));
}

// Walks through the questions before an export; the fixture's answer decides how the check ends.
TEST_F(ThreeDManagerTest, ExportChecksAskBeforeAnExportWithThreeDTransitions)
{
    const RECT frame{0, 0, 1920, 1080};
    // Holds no object, so there is no 3D transition to ask about and the export may go on at once.
    ArrangementBuilder empty(1);
    EXPECT_EQ(CheckThreeDExport(empty.vip, frame, 2), S_OK);
    EXPECT_TRUE(seen.asked.empty());
    ArrangementBuilder b(1);
    b.Add(0, 0, 1000, MF_EFFECT);
    // The missing manager cannot render at that size: the size question, then the format's.
    EXPECT_EQ(CheckThreeDExport(b.vip, frame, 2), S_OK);
    EXPECT_EQ(seen.asked, (std::vector<int32_t>{5271, 5273}));
    // The answers lead to different results: 0 above let the export go on, 1 aborts it and 3 makes
    // it fail.
    seen.answer = 1;
    EXPECT_EQ(CheckThreeDExport(b.vip, frame, 0), E_ABORT);
    seen.answer = 3;
    EXPECT_EQ(CheckThreeDExport(b.vip, frame, 0), E_FAIL);
    EXPECT_FALSE(CheckThreaded3DTransitions());
    EXPECT_EQ(seen.asked.back(), 6555);
    // Once the 3D module draws on another thread the question goes, and it
    // comes back when the module stops doing so.
    const size_t asked = seen.asked.size();
    // Code 3 reports that drawing on another thread has begun and code 2 that it has ended; both
    // are acknowledged with 1. Ending with 2 also leaves the state as the test found it.
    EXPECT_EQ(ThreeDModuleCallback(3, nullptr), 1);
    EXPECT_TRUE(CheckThreaded3DTransitions());
    EXPECT_EQ(seen.asked.size(), asked);
    EXPECT_EQ(ThreeDModuleCallback(2, nullptr), 1);
    EXPECT_FALSE(CheckThreaded3DTransitions());
    EXPECT_EQ(seen.asked.size(), asked + 1);
}

// Uses the program's real picture services instead of the fixture's recorders, to check that the
// flag reaches the shared flag word.
TEST(ProcessingFlagLinksTest, TheManagersReaderFailureMarksTheProgramsFlagWord)
{
    InstallPictureServices();
    // The word is shared by the whole program, so it is cleared before the test and again at the
    // end.
    VideoProcessingFlags() = 0;
    GetPictureServices().SetVideoProcessingFlags(VIDEO_PROCESSING_READER_FAILED);
    GetPictureServices().SwitchVideoProcessingToCpu();
    // An exact comparison: the switch to the CPU must neither clear the reader's flag nor add
    // another to this word.
    EXPECT_EQ(VideoProcessingFlags().load(), VIDEO_PROCESSING_READER_FAILED);
    RemovePictureServices();
    VideoProcessingFlags() = 0;
}

} // namespace

// The engine's 3D manager made and dropped through the video engine's table
// is the program's manager while it lives.
TEST(ThreeDManagerServices, TheManagerMadeThroughTheTableIsTheProgramsUntilItGoes)
{
    KeptServiceTables kept;
    InstallVfxPluginServices();
    // The table hands the manager out as an untyped pointer. Creating it also registers it, which
    // is why GetThreeDManager finds the same address.
    void* made = GetVideoServices().Create3dManager();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<void*>(GetThreeDManager()), made);
    // Destroyed through the table while the services are still installed; this also withdraws the
    // registration, so no dangling pointer stays behind.
    GetVideoServices().Destroy3dManager(made);
    EXPECT_EQ(GetThreeDManager(), nullptr);
    RemoveVfxPluginServices();
}
