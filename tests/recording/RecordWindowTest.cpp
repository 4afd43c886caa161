// The record window on the offscreen screen, recording from the virtual
// input into an arrangement: the record and stop keys, the take placed at
// the cursor, the rate field's bounds, a record command during a stop, and
// cancel removing the take again.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/WindowScreenshot.h"

#include "recording/RecordWindow.h"

#include "editing/EditingInstall.h"
#include "editing/RecordTakes.h"

#include "audio/RecordUnit.h"
#include "audio/SampleBase.h"
#include "model/Queries.h"
#include "platform/media/AudioInput.h"
#include "platform/mfc/Dialog.h"
#include "platform/user/Compositor.h"
#include "platform/user/Edit.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "platform/user/UserTypes.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

void Screenshot(HWND window, const char* name)
{
    PumpWindowMessages();
    SaveWindowScreenshot(window, name);
}

class RecordWindowTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallEditingServices();
        UseManualUserClock(1000);
        std::vector<uint8_t> frames(4 * 44100);
        for (size_t i = 0; i < frames.size() / 2; ++i) {
            const auto v = static_cast<int16_t>((i * 37) % 20000 - 10000);
            std::memcpy(&frames[2 * i], &v, 2);
        }
        input.SetSource(frames, true);
        UseVirtualAudioInput(&input);
        std::snprintf(SampleBase->ssb_CaptureDirectory, MODEL_NAME_LEN, "%s/capture/", work.c_str());
        std::snprintf(SampleBase->ssb_PlayListDirectory, MODEL_NAME_LEN, "%s/", work.c_str());
        SampleBase->sb_RecordBuffer = 1024;
        SampleBase->sb_RecordBufferNumber = 4;
        built = std::make_unique<ArrangementBuilder>(2);
        built->vip->pi_Periods = 44100;
        built->vip->RangeInfo.ri_Left = 2000;
        GetRecordTakeSettings() = RecordTakeSettings{};
    }
    void TearDown() override
    {
        CloseRecordWindowFor(nullptr);
        PumpWindowMessages();
        GetRecordingState() = RecordingState{};
        *GetRecordUnit(0) = RecordUnit{};
        GetRecordUnit(0)->sizeLimit = RECORD_SIZE_LIMIT;
        UseVirtualAudioInput(nullptr);
        built.reset();
        RemoveEditingServices();
        UseRealUserClock();
        LoaderTest::TearDown();
    }
    void Feed(int buffers)
    {
        for (int i = 0; i < buffers; ++i) {
            input.Step(1024);
            DispatchRecordBuffers(0);
        }
    }
    bool Key(WPARAM key)
    {
        MSG msg{};
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        const bool taken = HandleRecordHotkey(&msg);
        PumpWindowMessages();
        return taken;
    }

    CVirtualAudioInput input;
    std::unique_ptr<ArrangementBuilder> built;
};

TEST_F(RecordWindowTest, TheKeysRecordATakeThatIsPlacedAtTheCursorAndCancelRemovesIt)
{
    ASSERT_EQ(OpenRecordDialog(built->vip, nullptr, -1, -1), 1014);
    CRecordPako* window = GetRecordPako();
    ASSERT_NE(window, nullptr);
    PumpWindowMessages();
    EXPECT_FALSE(Key('S')); // nothing records yet
    EXPECT_TRUE(Key('N'));
    ASSERT_TRUE(GetRecordingState().recording);
    Feed(8);
    EXPECT_GT(window->elapsedMs, 100);
    Screenshot(window->m_hWnd, "record-window");
    EXPECT_FALSE(Key('N'));
    EXPECT_TRUE(Key('S'));
    EXPECT_FALSE(GetRecordingState().recording);

    ProjektInfo* take = GetRecordUnit(0)->targetProject[0];
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->pi_Size, 8 * 1024);
    PlayListEntry* placed = window->takeObject;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->ple_StartZeit, 2000);
    EXPECT_EQ(placed->ple_EndZeit, 2000 + 8 * 1024);
    EXPECT_EQ(CountObjects(built->vip), 1);

    window->SendMessage(WM_COMMAND, IDCANCEL);
    PumpWindowMessages();
    EXPECT_EQ(CountObjects(built->vip), 0);
    EXPECT_EQ(take->pi_Size, 0);
    EXPECT_EQ(GetRecordPako(), nullptr);
}

TEST_F(RecordWindowTest, TheRateFieldIsBoundedAndARecordDuringAStopComesBackLater)
{
    ASSERT_EQ(OpenRecordDialog(built->vip, nullptr, -1, -1), 1014);
    CRecordPako* window = GetRecordPako();
    window->SetRateIndex(-96000);
    EXPECT_EQ(window->rate, 96000);
    EXPECT_TRUE(window->GetDlgItem(IDC_REC_CONVERT_441)->IsWindowEnabled());
    window->SetDlgItemText(IDC_REC_RATE, "100000");
    window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_RATE, EN_KILLFOCUS),
                        reinterpret_cast<LPARAM>(window->GetDlgItem(IDC_REC_RATE)->m_hWnd));
    EXPECT_EQ(window->rate, 48000);
    window->SetRateIndex(2);
    EXPECT_FALSE(window->GetDlgItem(IDC_REC_CONVERT_441)->IsWindowEnabled());

    window->stopping = true;
    window->SendMessage(WM_COMMAND, IDC_REC_RECORD);
    EXPECT_FALSE(GetRecordingState().recording); // waits for the stop
    window->stopping = false;
    AdvanceUserClock(1100);
    PumpWindowMessages();
    EXPECT_TRUE(GetRecordingState().recording);
    window->SendMessage(WM_COMMAND, IDC_REC_STOP);
    EXPECT_FALSE(GetRecordingState().recording);
}

TEST(RecordLevelBars, SegmentThresholdsFollowTheDecibelSteps)
{
    EXPECT_EQ(LevelSegmentThreshold(0), 0);
    EXPECT_EQ(LevelSegmentThreshold(1), 10);     // -70 dB
    EXPECT_EQ(LevelSegmentThreshold(12), 10362); // -10 dB
    EXPECT_EQ(LevelSegmentThreshold(17), 27570); // -1.5 dB
    EXPECT_EQ(LevelSegmentThreshold(18), 32760);
    EXPECT_EQ(LevelSegmentThreshold(19), 32767);
}

} // namespace
