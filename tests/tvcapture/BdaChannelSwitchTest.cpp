// Zapping on the transport-stream tuner: quick switches that remap or
// retune, rebuilds between TV and radio, the audio tracks of a channel and
// the writer's written-bytes threshold.
#include "TestRecordItem.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/BdaTunerFixture.h"

#include "export/MpegMuxExport.h"
#include "gui/controls/ComboBox.h"
#include "platform/mfc/StandardControls.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kPreferAc3 = VIDREC_PREFER_AC3, kAudioChannelInfo = VIDREC_AUDIO_CHANNEL_INFO;

// A drop-down list of the audio tracks on a parent of its own.
struct TrackCombo {
    TrackCombo()
    {
        parent.CreateEx(0, nullptr, "tracks", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr);
        combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 200, 120), &parent, 1);
    }
    ~TrackCombo()
    {
        combo.DestroyWindow();
        parent.DestroyWindow();
    }
    std::string Text(int index)
    {
        CString text;
        combo.GetLBText(index, text);
        return std::string(text);
    }
    CWnd parent;
    CComboBox combo;
};

class BdaChannelSwitchTest : public tev::test::BdaTunerFixture {
protected:
    void SetUp() override
    {
        BdaTunerFixture::SetUp();
        m_flags = SaveSampleBase.VidRecFlags;
        SaveSampleBase.VidRecFlags = 0;
        Open(DVB_NETWORK_T, DVB_NETWORK_T);
        UseFixtureFrequencies();
        ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
        Scan();
    }
    void TearDown() override
    {
        SaveSampleBase.VidRecFlags = m_flags;
        BdaTunerFixture::TearDown();
    }

    int IndexOf(const std::string& name)
    {
        for (size_t i = 0; i < controller->channelList.size(); ++i)
            if (controller->GetChannelListProgram(int(i))->name == name)
                return int(i);
        ADD_FAILURE() << name;
        return -1;
    }
    void SwitchTo(const std::string& name) { controller->SwitchChannel(IndexOf(name), false); }
    DVB_PROGRAM* Active() { return controller->GetProgram(controller->lastTransponder, controller->lastProgram); }
    int TunedFrequency()
    {
        ITuneRequest* request = LastTuneRequest();
        ILocator* locator = nullptr;
        LONG frequency = 0;
        if (request && SUCCEEDED(request->get_Locator(&locator)) && locator) {
            locator->get_CarrierFrequency(&frequency);
            locator->Release();
        }
        SafeRelease(request);
        return int(frequency);
    }
    // The PIDs of the active channel's audio streams, in stream order.
    std::vector<int32_t> AudioPids()
    {
        std::vector<int32_t> pids;
        for (const DVB_SERVICE& stream : Active()->streams)
            if (IsAudioStream(stream))
                pids.push_back(stream.pid);
        return pids;
    }

    int32_t m_flags = 0;
};

// The first switch builds the TV graph; the next ones keep it: the same
// transponder only remaps the PIDs, another one is tuned.
TEST_F(BdaChannelSwitchTest, TvChannelsKeepTheGraphAndRetuneOnlyForAnotherTransponder)
{
    tev::test::TraceCapture trace("bda_switch_quick.log");
    trace.Mark();
    SwitchTo("Rete Uno");
    EXPECT_TRUE(trace.SinceMark("reinit for tv channel\n"));
    EXPECT_EQ(controller->graphMode, BDA_GRAPH_TV);
    IBaseFilter* demultiplexer = controller->Demultiplexer();
    ITuneRequest* firstRequest = LastTuneRequest();

    SwitchTo("Rete Due");
    EXPECT_EQ(controller->Demultiplexer(), demultiplexer);
    ITuneRequest* sameTransponder = LastTuneRequest();
    EXPECT_EQ(sameTransponder, firstRequest) << "a channel of the same transponder is not tuned";
    EXPECT_EQ(controller->MappedVideoPid(), Active()->videoPid);
    EXPECT_EQ(controller->ActiveAudioPid(), Active()->audioPid);
    EXPECT_TRUE(trace.SinceMark("set tv channel\n"));
    EXPECT_TRUE(trace.SinceMark("tuningend  :("));

    SwitchTo("Notizie 24");
    EXPECT_EQ(TunedFrequency(), 634000);
    EXPECT_EQ(controller->Demultiplexer(), demultiplexer);
    EXPECT_EQ(controller->MappedVideoPid(), Active()->videoPid);
    EXPECT_EQ(Active()->name, "Notizie 24");
    SafeRelease(sameTransponder);
    SafeRelease(firstRequest);

    // The writer was started again for the new channel: its picture flows.
    IDSCaptureControl* control = nullptr;
    ASSERT_EQ(controller->WriterFilter()->QueryInterface(IID_IDSCaptureControl, reinterpret_cast<void**>(&control)),
              S_OK);
    devices.AdvanceMs(2000);
    int64_t videoPackets = 0;
    control->GetRecordPosition(&videoPackets, 0);
    control->Release();
    EXPECT_GT(videoPackets, 0);
}

// The programme-guide worker of a channel ends before a quick switch tunes
// another one, and a new worker may start on the new channel.
TEST_F(BdaChannelSwitchTest, AQuickSwitchEndsTheProgrammeGuideWorkerOfTheOldChannel)
{
    SwitchTo("Rete Uno");
    tev::test::TraceCapture trace("bda_switch_worker.log");
    trace.Mark();
    ASSERT_TRUE(controller->StartEventThread());
    EXPECT_FALSE(trace.SinceMark("Thread Ends"));
    SwitchTo("Rete Due");
    // The thread's last line comes just after it let the switch go on.
    EXPECT_TRUE(tev::test::WaitUntil([&] { return trace.SinceMark("Thread Ends"); }));
    EXPECT_FALSE(controller->IsCurrentEventComplete()) << "no worker answers for the new channel yet";
    EXPECT_TRUE(controller->StartEventThread());
}

// Between TV and radio the graph is built again for the channel's kind; with
// the audio-track flag every switch rebuilds, and a radio channel keeps its
// radio graph then too.
TEST_F(BdaChannelSwitchTest, TheKindOfChannelDecidesTheGraphARebuildMakes)
{
    const struct {
        int32_t flags;
        std::vector<std::pair<const char*, const char*>> steps; // channel, the rebuild traced (null: none)
    } cases[] = {
        {0,
         {{"Rete Uno", "reinit for tv channel\n"},
          {"Radio Tre", "reinit for radio channel\n"},
          {"Rete Due", "reinit for tv channel\n"},
          {"Notizie 24", nullptr}}},
        {kAudioChannelInfo,
         {{"Rete Uno", "reinit for tv channel\n"},
          {"Rete Due", "reinit for tv channel\n"},
          {"Radio Tre", "reinit for radio channel\n"}}},
    };
    tev::test::TraceCapture trace("bda_switch_rebuild.log");
    trace.Mark();
    for (const auto& c : cases) {
        SaveSampleBase.VidRecFlags = c.flags;
        controller->SwitchChannel(-1, false);
        controller->graphMode = BDA_GRAPH_NONE;
        for (const auto& [channel, rebuild] : c.steps) {
            SCOPED_TRACE(std::string(channel) + " with flags " + std::to_string(c.flags));
            trace.Mark();
            SwitchTo(channel);
            const bool radio = std::string(channel) == "Radio Tre";
            EXPECT_EQ(controller->graphMode, radio ? BDA_GRAPH_RADIO : BDA_GRAPH_TV);
            EXPECT_EQ(controller->CurrentServiceKind(), radio ? 2 : 1);
            EXPECT_EQ((controller->PreviewFlags() & BDA_PREVIEW_FLAG_RADIO) != 0, radio);
            EXPECT_TRUE(controller->GraphBuilt());
            if (rebuild) {
                EXPECT_TRUE(trace.SinceMark(rebuild));
                EXPECT_FALSE(trace.SinceMark(radio ? "reinit for tv channel\n" : "reinit for radio channel\n"));
                EXPECT_FALSE(trace.SinceMark("tuningend"));
            } else {
                EXPECT_FALSE(trace.SinceMark("reinit for"));
                EXPECT_TRUE(trace.SinceMark("tuningend"));
            }
        }
    }
}

// What a switch refuses: the active entry (unless the store's channel is
// forced), an index out of the list, a scrambled channel; -1 forgets the channel.
TEST_F(BdaChannelSwitchTest, ASwitchIsRefusedForTheActiveAScrambledOrAMissingEntry)
{
    SwitchTo("Rete Uno");
    const int uno = controller->lastProgram;
    {
        tev::test::TraceCapture trace("bda_switch_same.log");
        trace.Mark();
        SwitchTo("Rete Uno");
        EXPECT_FALSE(trace.SinceMark("tuningend"));
        ASSERT_EQ(store.SelectChannel(ChannelNamed("Rete Uno"), false), S_OK);
        controller->SwitchChannel(IndexOf("Rete Due"), true); // the store's channel wins
        EXPECT_TRUE(trace.SinceMark("tuningend"));
        EXPECT_EQ(controller->lastProgram, uno);
    }
    controller->SwitchChannel(int(controller->channelList.size()), false);
    EXPECT_EQ(controller->lastProgram, uno);

    const int due = IndexOf("Rete Due");
    controller->GetChannelListProgram(due)->scrambled = 1;
    controller->SwitchChannel(due, false);
    EXPECT_EQ(controller->lastProgram, uno);
    // The tuning and the PIDs were taken before the refusal.
    EXPECT_EQ(controller->currentTuning[TUNE_VIDEO_PID], controller->GetChannelListProgram(due)->videoPid);

    controller->SwitchChannel(-1, false);
    EXPECT_EQ(controller->lastTransponder, -1);
    EXPECT_EQ(controller->lastProgram, -1);
}

// "Canale Èmme" carries MP2 and AC-3: two items numbered from 0, the AC-3 one
// selected when preferred.
TEST_F(BdaChannelSwitchTest, TheAudioComboListsTheTracksAndSelectsThePreferredOne)
{
    TrackCombo tracks;
    CComboBox& combo = tracks.combo;
    controller->FillAudioCombo(&combo);
    EXPECT_EQ(combo.GetCount(), 0) << "no active channel, no tracks";

    SwitchTo("Canale Èmme");
    const std::vector<int32_t> pids = AudioPids();
    ASSERT_EQ(pids.size(), 2u);
    for (const int32_t flags : {0, kPreferAc3}) {
        SCOPED_TRACE(flags);
        SaveSampleBase.VidRecFlags = flags;
        controller->FillAudioCombo(&combo);
        ASSERT_EQ(combo.GetCount(), 2);
        EXPECT_EQ(tracks.Text(0), "Audio 0");
        EXPECT_EQ(tracks.Text(1), "Audio 1 (AC3)");
        EXPECT_EQ(combo.GetItemData(0), ZQCB_DATA_ENABLE | DWORD_PTR(pids[0]));
        EXPECT_EQ(combo.GetItemData(1), ZQCB_DATA_ENABLE | DWORD_PTR(pids[1]));
        EXPECT_EQ(combo.GetCurSel(), flags ? 1 : 0);
    }
}

// Another MPEG track only remaps the audio PID; AC-3 while MPEG plays
// restarts the channel for the new kind of sound.
TEST_F(BdaChannelSwitchTest, ChangingTheAudioTrackRemapsOrSwitchesAgainForAnotherKind)
{
    TrackCombo tracks;
    CComboBox& combo = tracks.combo;
    SwitchTo("Canale Èmme");
    ASSERT_EQ(store.SelectChannel(ChannelNamed("Canale Èmme"), false), S_OK);
    const std::vector<int32_t> pids = AudioPids();
    ASSERT_EQ(pids.size(), 2u);
    EXPECT_FALSE(controller->HasCurrentChannelAC3StreamSelected());
    // A second MPEG track beside the first.
    DVB_SERVICE secondMpeg = Active()->streams[1];
    ASSERT_TRUE(IsAudioStream(secondMpeg) && !IsAc3Stream(secondMpeg));
    secondMpeg.pid = 0x1F0;
    Active()->streams.push_back(secondMpeg);

    controller->FillAudioCombo(&combo);
    ASSERT_EQ(combo.GetCount(), 3);
    {
        tev::test::TraceCapture trace("bda_track_mpeg.log");
        trace.Mark();
        combo.SetCurSel(2);
        controller->ChangeAudioTrack(&combo);
        EXPECT_EQ(controller->ActiveAudioPid(), 0x1F0);
        EXPECT_EQ(Active()->audioPid, 0x1F0);
        EXPECT_FALSE(trace.SinceMark("tuningend"));
    }
    combo.SetCurSel(0);
    controller->ChangeAudioTrack(&combo);
    EXPECT_EQ(controller->ActiveAudioPid(), pids[0]);
    {
        tev::test::TraceCapture trace("bda_track_ac3.log");
        trace.Mark();
        combo.SetCurSel(1);
        controller->ChangeAudioTrack(&combo);
        EXPECT_TRUE(trace.SinceMark("tuningend"));
        EXPECT_EQ(controller->ActiveAudioPid(), pids[1]);
        EXPECT_TRUE(controller->HasCurrentChannelAC3StreamSelected());
        EXPECT_TRUE(trace.SinceMark("HasCurrentChannelAC3StreamSelected = true\n"));
    }
}

// The preference picks the first AC-3 stream whenever the PIDs are mapped.
TEST_F(BdaChannelSwitchTest, ThePreferenceMapsTheFirstAc3Stream)
{
    SaveSampleBase.VidRecFlags = kPreferAc3;
    EXPECT_FALSE(controller->HasCurrentChannelAC3StreamSelected()) << "no channel yet";
    SwitchTo("Rete Uno");
    SwitchTo("Canale Èmme");
    EXPECT_EQ(controller->ActiveAudioPid(), AudioPids()[1]);
    EXPECT_TRUE(controller->HasCurrentChannelAC3StreamSelected());
    SwitchTo("Rete Uno");
    EXPECT_EQ(controller->ActiveAudioPid(), Active()->audioPid);
    EXPECT_FALSE(controller->HasCurrentChannelAC3StreamSelected());
}

// A file writer has written enough only beyond 1,024,000 bytes; a writer without a file never.
TEST_F(BdaChannelSwitchTest, TheWriterHasWrittenEnoughOnlyBeyondTheThreshold)
{
    EXPECT_FALSE(controller->HasWrittenEnough()) << "the preview writes no file";
    ASSERT_EQ(store.SelectChannel(ChannelNamed("Radio Tre"), false), S_OK);
    auto* item = new TestRecordItem(Root("Radio.ZQV"), 0);
    ASSERT_EQ(controller->SetupRecord(item, 0, 0), S_OK);
    auto* multiplexer = dynamic_cast<CMPEGMuxExport*>(controller->Writer());
    ASSERT_TRUE(multiplexer);
    const std::vector<char> block(kBdaEnoughWrittenBytes, 'x');
    ASSERT_EQ(multiplexer->OnMuxedData(block.data(), uint32_t(block.size()), 0), S_OK);
    EXPECT_FALSE(controller->HasWrittenEnough());
    ASSERT_EQ(multiplexer->OnMuxedData(block.data(), 1, 0), S_OK);
    EXPECT_TRUE(controller->HasWrittenEnough());
    uint64_t written = 0;
    EXPECT_EQ(multiplexer->GetWrittenBytes(nullptr), E_POINTER);
    EXPECT_EQ(multiplexer->GetWrittenBytes(&written), S_OK);
    EXPECT_EQ(written, kBdaEnoughWrittenBytes + 1);
    controller->StopRecord();
    item->Release();
}

} // namespace

// An import replaces the list under the live picture: the graph is torn down
// and a new one runs on the new list.
TEST_F(BdaChannelSwitchTest, AnImportBuildsTheLivePictureAgainOnTheNewList)
{
    SwitchTo("Rete Uno");
    const std::string saved = Root("saved.dat");
    ASSERT_TRUE(controller->SaveDatabase(saved));
    IBaseFilter* before = controller->Demultiplexer();
    ASSERT_TRUE(before);
    before->AddRef(); // kept alive, so a new graph's filter cannot take its address
    tev::test::TraceCapture trace("bda_import.log");
    trace.Mark();
    ASSERT_EQ(controller->ImportChannelList(saved.c_str()), S_OK);
    EXPECT_TRUE(trace.SinceMark("reinit for tv channel\n"));
    EXPECT_TRUE(controller->GraphBuilt());
    EXPECT_NE(controller->Demultiplexer(), before);
    EXPECT_EQ(controller->graphMode, BDA_GRAPH_TV);
    before->Release();
    IMediaControl* control = nullptr;
    ASSERT_TRUE(controller->Graph());
    ASSERT_EQ(controller->Graph()->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    FILTER_STATE state = State_Stopped;
    control->GetState(0, &state);
    control->Release();
    EXPECT_EQ(state, State_Running);
}
