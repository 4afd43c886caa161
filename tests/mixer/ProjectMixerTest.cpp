// The mixer of an arrangement: its strips built for the tracks and dressed
// by the skin, how many show and which come first, the scroll controls, the
// rebuild after a track change with the links kept, and the window opened
// on the project, driven with the mouse and looked at.
#include "MixerSkinFixture.h"
#include "ToneArrangement.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/WindowScreenshot.h"

#include "mixer/MixerFaderCurve.h"
#include "mixer/MixerHeadControls.h"
#include "mixer/MixerInstall.h"
#include "mixer/MixerLayout.h"
#include "mixer/MixerMeters.h"
#include "mixer/MixerMasterControls.h"
#include "mixer/MixerProjects.h"
#include "mixer/MixerScrolling.h"
#include "mixer/MixerStartup.h"
#include "mixer/MixerStrips.h"
#include "mixer/MixerTrackChain.h"
#include "mixer/MixerTrackControls.h"
#include "mixer/MixerValueEntry.h"
#include "mixer/MixerWindowEntry.h"
#include "mixer/NSMPaint.h"
#include "mixer/NSMPlacement.h"
#include "audio/FilterGraph.h"
#include "audio/PluginHost.h"
#include "model/Curves.h"
#include "mixer/NSMValue.h"
#include "mixer/ProjectMixer.h"

#include "core/TextFormat.h"
#include "shell/SaveSampleBase.h"
#include "listeners/MixerServices.h"
#include "listeners/MusicServices.h"
#include "listeners/ViewServices.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/Paint.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include "TestSupport.h"

namespace {

constexpr int32_t kTrackWidth = 66; // the program's skin

// Runs the mixer on an arrangement made in memory, with a copy of the program's skin file in the
// fixture's own folder, so a test may change skin keys without touching the resources.
class ProjectMixerTest : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        MixerInit();
        UseSkin(true);
    }
    void TearDown() override
    {
        InjectKey(VK_SHIFT, false);
        // A copy, because deleting a mixer may change the list while the loop runs.
        const std::vector<ProjektInfo*> left = GetMixerProjects();
        for (ProjektInfo* project : left)
            DeleteProjectMixer(project, true);
        // Messages still queued are handled while the project they may refer to exists; the
        // arrangement that owns it goes after that.
        PumpWindowMessages();
        arrangement.reset();
        MixerExit();
        MixerSkinFixture::TearDown();
    }
    // The program's mixer.ini in the skin folder, with single strips or pairs.
    // `dialogKeys` go to the end of its [dialog] section.
    void UseSkin(bool single, const std::string& dialogKeys = "")
    {
        std::ifstream in(tev::test::SourceDir() + "/resources/skin/mixer/mixer.ini");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The skin must contain this key: when find fails, replace throws and the test stops
        // instead of running on single strips.
        if (!single)
            text.replace(text.find("tracks_single=1"), 15, "tracks_single=0");
        // The insert point is the start of the line that opens the section after [dialog], so such
        // a section must exist and dialogKeys must end with a line break of its own.
        text.insert(text.find("\n[", text.find("[dialog]")) + 1, dialogKeys);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a mixer reads it.
        std::ofstream(File("mixer.ini")) << text;
        StrCopySafe(GetMixerConsoleEntry().skinFolder, (Folder() + "/").c_str(), MAX_PATH);
    }
    // Makes a new arrangement with a mixer and points project and root at them. The assignment
    // frees the previous arrangement, so a test that calls this repeatedly deletes the old mixer
    // first.
    ProjektInfo* Make(int tracks)
    {
        arrangement = std::make_unique<ToneArrangement>(tracks, 48000, 48000);
        project = &arrangement->project;
        std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "Tones");
        project->pi_MixAllTracks = 1; // as a made project
        root = CreateProjectMixer(project, kAnyMixerKey);
        EXPECT_NE(root, nullptr);
        return project;
    }
    // Returns null when the mixer has no such control. The default sub-index of -1 accepts
    // whichever instance is found.
    NSMControl* Find(int32_t id, int32_t track, int32_t subIndex = -1)
    {
        return NSMFindControl(root, id, track, subIndex);
    }
    NSMControl* Area() { return Find(kStripAreaId, -1); }
    // The result of Find is used unchecked here and in Shown, so the track must have a strip.
    int32_t FaderLeft(int32_t track) { return Find(kVolumeFaderId, track)->left; }
    // A strip scrolled out of view keeps its controls and can still be found; what changes is the
    // visible bit.
    bool Shown(int32_t track) { return Find(kVolumeFaderId, track)->state & kStateVisible; }
    // Calls the bar's callback directly, without the mouse. Values from 0 to 1 are a thumb
    // position, larger ones such as 16 to 20 are scroll codes.
    int ScrollBar(float value)
    {
        NSMControl* bar = Find(kStripScrollbar, -1);
        return bar->onValue(bar, project, kNoTrack, 0, value);
    }
    void PressScroll(int32_t id)
    {
        NSMControl* button = Find(id, -1, 0);
        button->onValue(button, project, kNoTrack, 0, 0.0f);
    }

    // Owns the project that the two pointers below depend on. root also has to be fetched again
    // when a test reloads or recreates the mixer.
    std::unique_ptr<ToneArrangement> arrangement;
    ProjektInfo* project = nullptr;
    NSMControl* root = nullptr;
};

TEST_F(ProjectMixerTest, TheModelMakesAndFreesTheMixerThroughTheInstalledServices)
{
    // Fills the service table through which the model reaches the mixer; the calls below go
    // through that table and not to the mixer's functions directly.
    InstallMixerServices();
    ToneArrangement tones(2, 48000, 48000);
    MixerServices& services = GetMixerServices();
    services.CreateProjectMixer(&tones.project);
    NSMControl* made = GetProjectMixerRoot(&tones.project, kAnyMixerKey);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->root.stripCount, 2);
    GetMixSettingsOf(&tones.project, 0)->masterVolume[1] = 0.5f;
    // Static, because a lambda can serve as a plain function pointer only without captures, and it
    // still has to reach this variable.
    static ProjektInfo* synced = nullptr;
    GetMusicServices().SyncSmartPreviewProject = [](ProjektInfo* project) { synced = project; };
    services.MixerUpdateMasterFaders(&tones.project);
    GetMusicServices().SyncSmartPreviewProject = nullptr;
    EXPECT_EQ(synced, &tones.project); // the smart preview follows first
    // The model holds a linear factor and the fader a position, so both are compared in dB: 0.5 is
    // about -6.02 dB.
    EXPECT_NEAR(FaderPositionToDb(NSMFindControl(made, kMasterFaderId, kNoTrack, 1)->fader.values.value),
                20 * std::log10(0.5), 0.01);
    services.DeleteProjectMixer(&tones.project);
    // Deletion must also clear the project's own pointer, or the model would go on using a freed
    // mixer.
    EXPECT_EQ(tones.project.pi_Mixer, nullptr);
    RemoveMixerServices();
}

TEST_F(ProjectMixerTest, ThreeTracksGiveThreeDressedStripsSideBySide)
{
    Make(3);
    EXPECT_EQ(root->root.stripCount, 3);
    EXPECT_EQ(root->root.visibleStrips, 3);
    EXPECT_EQ(Area()->width, 3 * kTrackWidth);
    // The master moved left by the five columns the tracks do not fill.
    EXPECT_EQ(Find(kMasterSection, -1)->left, 3 * kTrackWidth);
    for (int32_t track = 0; track < 3; ++track) {
        // The faders stand at 20, 86 and 152: the offset inside a strip plus one column of 66 per
        // track.
        EXPECT_EQ(FaderLeft(track), 20 + track * kTrackWidth) << track; // bbox 20 of the skin
        for (const int32_t id : {kPanKnobId, kAuxKnobId, kMuteButtonId, kSoloButtonId, kTrackInfoButtonId})
            EXPECT_NE(Find(id, track), nullptr) << id;
        // The buttons count from one, the tracks from zero.
        EXPECT_STREQ(Find(kTrackInfoButtonId, track)->text, std::to_string(track + 1).c_str());
        EXPECT_NE(Find(kVolumeFaderId, track)->bitmaps[1], nullptr); // the skin's thumb
    }
    // Three tracks end at index 2, and no spare strip is built behind them.
    EXPECT_EQ(Find(kVolumeFaderId, 3), nullptr);
    EXPECT_NE(Find(kMasterFaderId, kNoTrack, 1), nullptr);
    // A button the skin does not place waits above the window.
    EXPECT_LT(Find(kMasterAuxDirxButtonId, kNoTrack, 0)->bottom, 0);
    EXPECT_GE(Find(kTrackInfoButtonId, 0)->top, 0) << "placed by the skin";
}

TEST_F(ProjectMixerTest, PairsShareAColumnAndFittingKeepsWholeColumns)
{
    UseSkin(false);
    struct Case {
        int tracks;
        int32_t visible;
    };
    // Tracks are shown as whole pairs: three tracks show two strips and five show four, the odd
    // one being left to scrolling. Twelve are limited to eight strips, which fill four columns.
    for (const Case c : {Case{3, 2}, Case{5, 4}, Case{12, 8}}) {
        Make(c.tracks);
        EXPECT_EQ(root->root.visibleStrips, c.visible) << c.tracks;
        // Two strips share a column, so the area is half as many columns wide as there are visible
        // strips: eight strips take 264 pixels.
        EXPECT_EQ(Area()->width, c.visible / 2 * kTrackWidth) << c.tracks;
        EXPECT_EQ(FaderLeft(1), FaderLeft(0)) << c.tracks;
        if (c.visible > 2) {
            EXPECT_EQ(FaderLeft(2), FaderLeft(0) + kTrackWidth) << c.tracks;
        }
        // The next pass replaces the arrangement, so the mixer built on it has to go first.
        DeleteProjectMixer(project, true);
    }
}

TEST_F(ProjectMixerTest, AResizeCountsColumnsAndKeepsPairsEven)
{
    UseSkin(false);
    Make(5);
    ASSERT_EQ(root->root.visibleStrips, 4);
    // Room for four columns: eight strips, limited to the five tracks, made even.
    ResizeMixerToWindow(project, 107 + 4 * kTrackWidth, 320);
    // The five tracks are rounded up to six strips here, where opening the mixer had rounded them
    // down to four.
    EXPECT_EQ(root->root.visibleStrips, 6);
    EXPECT_EQ(Find(kMasterSection, -1)->left, 3 * kTrackWidth);
    // The 10 extra pixels are not enough for a second column, so one pair remains, while the root
    // keeps the full width it was given.
    ResizeMixerToWindow(project, 107 + kTrackWidth + 10, 320);
    EXPECT_EQ(root->root.visibleStrips, 2);
    EXPECT_EQ(root->width, 107 + kTrackWidth + 10);
}

TEST_F(ProjectMixerTest, PairsScrollByWholeColumnsUpToTheLastPair)
{
    UseSkin(false);
    Make(5);
    ASSERT_EQ(root->root.visibleStrips, 4);
    ScrollMixerToStrip(project, 3, false);
    EXPECT_EQ(root->root.firstVisibleStrip, 2); // the limit 1 raised to the pair's start
    EXPECT_TRUE(Shown(4));
    // Strips 0 and 1 leave together, since a pair is never split between shown and hidden.
    EXPECT_FALSE(Shown(1));
    EXPECT_EQ(FaderLeft(2), FaderLeft(3));
}

TEST_F(ProjectMixerTest, TheScrollBarAndButtonsMoveTheFirstStrip)
{
    Make(20);
    ASSERT_EQ(root->root.visibleStrips, 8);
    ScrollBar(1.0f);
    // The far end is strip 12: with 20 strips and 8 in view, the last eight are 12 to 19.
    EXPECT_EQ(root->root.firstVisibleStrip, 12);
    EXPECT_FALSE(Shown(11));
    EXPECT_TRUE(Shown(12));
    EXPECT_EQ(FaderLeft(12), 20); // the first visible strip in the first column
    struct Step {
        float code;
        int32_t first;
    };
    // The steps build on each other from strip 12: a page back gives 4, a line forward 5, a line
    // back 4, a page forward 12, and code 20 changes nothing. The thumb at 0.5 gives 10, half of
    // the 20 strips and not half of the 12 possible starts.
    for (const Step s : {Step{16, 4}, Step{19, 5}, Step{18, 4}, Step{17, 12}, Step{20, 12}, Step{0.5f, 10}}) {
        ScrollBar(s.code);
        EXPECT_EQ(root->root.firstVisibleStrip, s.first) << s.code;
    }
    // Each press moves by one strip: 10 to 9, then twice to the right to 11.
    PressScroll(kScrollLeftButton);
    EXPECT_EQ(root->root.firstVisibleStrip, 9);
    PressScroll(kScrollRightButton);
    PressScroll(kScrollRightButton);
    EXPECT_EQ(root->root.firstVisibleStrip, 11);
    EXPECT_EQ(FaderLeft(11), 20);
    // With strip 11 in the first column, strip 18 stands in the eighth, at 20 + 462.
    EXPECT_EQ(FaderLeft(18), 20 + 7 * kTrackWidth);
    // A visible track stays; one behind the window becomes the last visible.
    ScrollMixerToStrip(project, 14, kScrollByTrack);
    // Strips 11 to 18 are in view, so a request for 14 leaves the position alone.
    EXPECT_EQ(root->root.firstVisibleStrip, 11);
    ScrollMixerToStrip(project, 19, kScrollByTrack);
    // Strip 19 has to be the last of eight, so the first becomes 19 - 7 = 12.
    EXPECT_EQ(root->root.firstVisibleStrip, 12);
    EXPECT_FALSE(IsTrackStripVisible(project, GetArrangementTrack(project, 11)));
    EXPECT_TRUE(IsTrackStripVisible(project, GetArrangementTrack(project, 12)));
    EXPECT_EQ(GetTrackStripRoot(project, GetArrangementTrack(project, 12), false)->type, kControlTrackStrip);
    // A track that no project holds must be answered without building anything for it.
    SampleInfo stranger{};
    EXPECT_FALSE(IsTrackStripVisible(project, &stranger));
    EXPECT_EQ(GetTrackStripRoot(project, &stranger, false), nullptr) << "asking made no strip";
}

TEST_F(ProjectMixerTest, ShiftOnTheScrollButtonsChangesTheStripCountDownToFour)
{
    Make(20);
    // Kept from the mixer with eight strips, as the yardstick for the wider bar after the restart.
    const int32_t barOfEight = Find(kStripScrollbar, -1)->width;
    InjectKey(VK_SHIFT, true);
    // Shift turns the button from scrolling to sizing, in steps of two: 8, 6, 4, and then 4 again
    // as the lower limit.
    for (const int32_t expected : {6, 4, 4}) {
        PressScroll(kScrollLeftButton);
        EXPECT_EQ(root->root.visibleStrips, expected);
        EXPECT_EQ(Area()->width, expected * kTrackWidth);
        EXPECT_EQ(GetMixerState().rememberedStripCount, expected);
    }
    PressScroll(kScrollRightButton);
    EXPECT_EQ(root->root.visibleStrips, 6);
    EXPECT_EQ(Find(kMasterSection, -1)->left, 6 * kTrackWidth);
    // Sizing must not scroll as well, so the first strip is still 0.
    EXPECT_EQ(root->root.firstVisibleStrip, 0);
    // From 6 the two presses lead over 8 to 10, more than the mixer started with.
    PressScroll(kScrollRightButton);
    PressScroll(kScrollRightButton);
    EXPECT_EQ(root->root.visibleStrips, 10);
    // The choice is a saved setting: at the next start a mixer opens with
    // it where it asks for more strips than the eight a mixer starts with.
    EXPECT_EQ(SaveSampleBase.MixerVisibleStrips, 10);
    DeleteProjectMixer(project, true);
    // Ending and starting the mixer stands for a program restart. The old mixer is deleted before
    // it, and TearDown ends the one started here.
    MixerExit();
    MixerInit();
    UseSkin(true);
    EXPECT_EQ(GetMixerLayout().initVisibleStrips, 10);
    Make(20);
    EXPECT_EQ(root->root.visibleStrips, 10);
    EXPECT_EQ(Area()->width, 10 * kTrackWidth);
    // Two more columns widen the scroll bar by 132 pixels and push the master to the right by the
    // same amount.
    EXPECT_EQ(Find(kStripScrollbar, -1)->width, barOfEight + 2 * kTrackWidth);
    EXPECT_EQ(Find(kMasterSection, -1)->left, 10 * kTrackWidth);
}

TEST_F(ProjectMixerTest, RebuildingReadsTheTracksWithoutCountingAChange)
{
    Make(3);
    // The lowest value the 16-bit volume can hold; it must come out as fader position 0 and not as
    // some very small dB figure.
    GetMixTrackPtr(project, 1)->mt_Volume = -32768; // silent
    GetMixTrackPtr(project, 2)->mt_Flags |= kTrackMixMuted;
    GetMixSettingsOf(project, 0)->flags |= MIX_MASTER_FADERS_LINKED;
    // A value other than zero shows a counter that was reset as well as one that was raised.
    project->pi_ChangeCount = 5;
    static ProjektInfo* synced = nullptr;
    // A static keeps its value when the test is repeated in one run, so it is cleared before use.
    synced = nullptr;
    GetMusicServices().SyncSmartPreviewProject = [](ProjektInfo* rebuilt) { synced = rebuilt; };
    MixerRebuildProject(project);
    GetMusicServices().SyncSmartPreviewProject = nullptr;
    EXPECT_EQ(synced, project) << "the smart preview takes the master volumes";
    EXPECT_EQ(project->pi_ChangeCount, 5);
    EXPECT_DOUBLE_EQ(Find(kVolumeFaderId, 1)->fader.values.value, 0.0);
    // The untouched track serves as the control: its volume still reads as 0 dB.
    EXPECT_DOUBLE_EQ(Find(kVolumeFaderId, 0)->fader.values.value, FaderDbToPosition(0));
    EXPECT_EQ(Find(kMuteButtonId, 2)->stateValue, 1);
    EXPECT_EQ(Find(kMuteButtonId, 1)->stateValue, 0);
    EXPECT_EQ(Find(kMasterLinkButtonId, kNoTrack)->stateValue, 1);
    // A muted track must also count as not audible once the rebuild has gone over the flags.
    EXPECT_FALSE(GetMixTrackPtr(project, 2)->mt_Flags & kTrackMixAudible);
}

TEST_F(ProjectMixerTest, ASkinWithoutFramesTakesThemOffEveryTrackStrip)
{
    // The same styles are set in both passes and the key alone differs: frames=1 leaves them,
    // frames=2 removes them.
    for (const auto& [frames, kept] : {std::pair{"frames=1\n", true}, {"frames=2\n", false}}) {
        SCOPED_TRACE(frames);
        UseSkin(true, frames);
        Make(2);
        // The frame bits are set by hand, so the result does not hang on what a newly built strip
        // happens to have.
        for (SampleInfo* track : {arrangement->tracks[0].get(), arrangement->tracks[1].get()})
            GetTrackStrip(project, track, false)->strip.style |= kStyleFrame | kStyleFrame3D;
        // Applying the skin again is the step under test, as the bits were set after the strips
        // had been built and dressed.
        ApplyMixerSkin(project, nullptr, kAnyMixerKey);
        for (SampleInfo* track : {arrangement->tracks[0].get(), arrangement->tracks[1].get()})
            EXPECT_EQ(GetTrackStrip(project, track, false)->strip.style & (kStyleFrame | kStyleFrame3D),
                      kept ? kStyleFrame | kStyleFrame3D : 0u);
        DeleteProjectMixer(project, true);
    }
}

TEST_F(ProjectMixerTest, LinkSettingsSurviveAddingAndRemovingATrack)
{
    Make(3);
    SampleInfo* second = arrangement->tracks[1].get();
    NSMSetLinkGroup(Find(kVolumeFaderId, 1), 7, kLinkInverted);
    NSMSetLinkGroup(Find(kPanKnobId, 2), 9, 0);
    // A track comes in at the top: the links go with their tracks.
    MixerRefreshTracks(project);
    // The refresh takes the strips down until MixerLoadProjectSettings builds them again. The
    // order is refresh, change the track list, load: the links are saved while the old tracks are
    // still in the list.
    EXPECT_EQ(Find(kVolumeFaderId, 0), nullptr);
    auto added = std::make_unique<SampleInfo>();
    // A track made by hand needs an initialised object list before the project or the mixer walks
    // through it.
    NewList(&added->si_PlayListEntryList, &added->si_PlayListEntryCount);
    added->si_Channels = 2;
    // Putting it at the head moves all the other tracks down by one, so links kept by track number
    // would end up on the wrong strips.
    AddHeadNode(&project->pi_SampleInfoList, added.get(), &project->pi_SampleInfoCount, 0);
    ResetProjectMixSettings(project);
    MixerLoadProjectSettings(project);
    EXPECT_EQ(root->root.stripCount, 4);
    // The second track had number 1 and is now 2, and its fader's group 7 is expected there.
    EXPECT_EQ(second->si_TrackNumber, 2);
    EXPECT_EQ(Find(kVolumeFaderId, 2)->linkGroup, 7);
    EXPECT_EQ(Find(kVolumeFaderId, 2)->linkFlags, kLinkInverted);
    EXPECT_EQ(Find(kPanKnobId, 3)->linkGroup, 9);
    // The new track and the old first one must not pick up a group that belongs to a neighbour.
    EXPECT_EQ(Find(kVolumeFaderId, 0)->linkGroup, 0);
    EXPECT_EQ(Find(kVolumeFaderId, 1)->linkGroup, 0);
    // And out again.
    MixerRefreshTracks(project);
    // The node leaves the list while the track still exists; the unique_ptr frees it at the end of
    // the test, and the list must not point to it then.
    RemoveNode(added.get(), &project->pi_SampleInfoCount, 0);
    MixerLoadProjectSettings(project);
    EXPECT_EQ(root->root.stripCount, 3);
    EXPECT_EQ(GetTrackStrip(project, added.get(), false), nullptr); // its strip went with it
    EXPECT_EQ(Find(kVolumeFaderId, 1)->linkGroup, 7);
    EXPECT_EQ(Find(kPanKnobId, 2)->linkGroup, 9);
}

TEST_F(ProjectMixerTest, ARebuildAfterTracksCameWithoutNoticeBuildsTheirStrips)
{
    Make(2);
    auto added = std::make_unique<SampleInfo>();
    NewList(&added->si_PlayListEntryList, &added->si_PlayListEntryCount);
    added->si_Channels = 2;
    AddTailNode(&project->pi_SampleInfoList, added.get(), &project->pi_SampleInfoCount, 0);
    ResetProjectMixSettings(project);
    // MixerRefreshTracks was not called before the list changed, so the rebuild has to find out by
    // itself that a track has no strip.
    RebuildProjectMixer(project);
    EXPECT_EQ(root->root.stripCount, 3);
    EXPECT_NE(Find(kVolumeFaderId, 2), nullptr);
    // Takes the added track out in the regular order before its unique_ptr frees it.
    MixerRefreshTracks(project);
    RemoveNode(added.get(), &project->pi_SampleInfoCount, 0);
    MixerLoadProjectSettings(project);
}

TEST_F(ProjectMixerTest, ASavedRecordOfAMissingControlIsSkippedOnRestore)
{
    Make(2);
    // Two links are saved: one control stays and gets its group back, the other is freed before
    // the restore.
    NSMSetLinkGroup(Find(kVolumeFaderId, 0), 5, 0);
    NSMSetLinkGroup(Find(kMuteButtonId, 0), 6, 0);
    SampleInfo* first = arrangement->tracks[0].get();
    SaveTrackLinks(project, first);
    const TrackLinkBuffer& links = GetTrackStrip(project, first, false)->links;
    int zeroRecords = 0, ended = 0;
    for (const MixerLinkRecord& record : links) {
        // The end record carries the number of records in its sequence field, so one read gives
        // both the end and the count.
        if (record.id == kLinkListEnd) {
            ended = record.sequence;
            break;
        }
        // A control of the table that the strip lacks still takes up a record, with id 0, so that
        // the count does not depend on the skin.
        zeroRecords += record.id == 0;
    }
    EXPECT_GT(zeroRecords, 0);              // the table's controls the strip lacks
    EXPECT_EQ(ended, 58);                   // one record per instance of the track table
    NSMFreeControl(Find(kMuteButtonId, 0)); // the strip loses a control
    // Cleared after saving, so the 5 found below can come only from the saved record.
    NSMSetLinkGroup(Find(kVolumeFaderId, 0), 0, 0);
    RestoreTrackLinks(project, first);
    EXPECT_EQ(Find(kVolumeFaderId, 0)->linkGroup, 5);
    EXPECT_EQ(Find(kMuteButtonId, 0), nullptr);
}

TEST_F(ProjectMixerTest, ProjectLinksSurviveASkinReload)
{
    Make(12);
    // One link sits on a control of the master and one on a track outside the eight visible
    // strips; both have to survive.
    NSMSetLinkGroup(Find(kMasterAuxKnobId, kNoTrack, 1), 44, 0);
    NSMSetLinkGroup(Find(kVolumeFaderId, 10), 3, 0);
    // ReloadMixerSkin is given no project, so the mixer must be told beforehand which one it
    // shows.
    SetMixerProject(project);
    ReloadMixerSkin(kReloadKeepStrips);
    // The reload may replace the mixer, so the old root must not be used after it.
    root = GetProjectMixerRoot(project, kAnyMixerKey);
    EXPECT_EQ(Find(kMasterAuxKnobId, kNoTrack, 1)->linkGroup, 44);
    EXPECT_EQ(Find(kVolumeFaderId, 10)->linkGroup, 3);
    EXPECT_EQ(root->root.visibleStrips, 8);
}

TEST_F(ProjectMixerTest, HidingTheTracksFromTheHeadAndShowingThemAgainRestoresTheStrips)
{
    Make(12);
    NSMControl* button = Find(kShowTracksButtonId, -1);
    const int32_t masterLeft = Find(kMasterSection, -1)->left;
    // Value 0 hides the tracks and 1 brings them back, as the button reports its new state.
    button->onValue(button, project, kNoTrack, 0, 0.0f);
    EXPECT_EQ(root->root.visibleStrips, 0);
    // The master closes the gap of eight columns, 528 pixels.
    EXPECT_EQ(Find(kMasterSection, -1)->left, masterLeft - 8 * kTrackWidth);
    EXPECT_FALSE(Shown(0));
    button->onValue(button, project, kNoTrack, 0, 1.0f);
    EXPECT_EQ(root->root.visibleStrips, 8);
    EXPECT_EQ(Find(kMasterSection, -1)->left, masterLeft);
    EXPECT_TRUE(Shown(7));
    EXPECT_FALSE(Shown(8));
    // The count chosen before hiding comes back.
    SetVisibleStripCount(root, 6);
    button->onValue(button, project, kNoTrack, 0, 0.0f);
    button->onValue(button, project, kNoTrack, 0, 1.0f);
    // The count returns to the six set just before hiding, not to the eight the mixer was opened
    // with.
    EXPECT_EQ(root->root.visibleStrips, 6);
}

TEST_F(ProjectMixerTest, TheHeadFoldsTheEffectsRowAndUnfoldsIt)
{
    Make(3);
    // A height chosen here makes the expected change exactly 30, whatever the skin gives this row.
    GetMixerLayout().rowHeights[kRowFx] = 30;
    NSMControl* button = Find(kShowAuxFxButtonId, -1);
    const int32_t height = root->height;
    NSMControl* send = Find(kDirxButtonId, 0);
    // The sign of the visual group is ignored; its size names the row. Without this check the
    // visibility tests below could be watching a control of another row.
    ASSERT_EQ(std::abs(send->visualGroup), kRowFx);
    button->onValue(button, project, kNoTrack, 0, 0.0f);
    EXPECT_EQ(root->height, height - 30);
    EXPECT_TRUE(root->root.viewBits & kRootFxHidden);
    // Folding must hide the row's controls as well as shorten the window, or they would still be
    // drawn and take clicks.
    EXPECT_FALSE(send->state & kStateVisible);
    button->onValue(button, project, kNoTrack, 0, 1.0f);
    EXPECT_EQ(root->height, height);
    EXPECT_FALSE(root->root.viewBits & kRootFxHidden);
    EXPECT_TRUE(send->state & kStateVisible);
}

// The second row's track number button opens the track-type menu by its
// name at the cursor, owned by the main frame.
TEST_F(ProjectMixerTest, TheTrackNumberButtonOpensTheTrackTypeMenuByName)
{
    const KeptServiceTables kept;
    static std::vector<std::string> shown;
    shown.clear();
    // Stands in for the menu service and records the name, adding the suffix when both coordinates
    // are negative, no owner is given and the right button flag is set. One string comparison then
    // checks all the arguments.
    GetViewServices().ShowPopupMenu = [](const char* name, int x, int y, UINT flags, void* owner) {
        shown.push_back(std::string(name) +
                        (x < 0 && y < 0 && !owner && (flags & TPM_RIGHTBUTTON) ? " at the cursor" : ""));
        return 0;
    };
    Make(1);
    NSMControl* number = Find(kTrackInfoButtonId, 0);
    EXPECT_EQ(number->onValue(number, project, 0, 0, 1.0f), 0); // only the second row's button has one
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(number->onValue(number, project, 0, 1, 1.0f), 1);
    EXPECT_EQ(shown, std::vector<std::string>{"POPUP_TRACKTYPEMIXER at the cursor"});
}

TEST_F(ProjectMixerTest, TheMeterControlsShowTheMetersAndTheirResets)
{
    Make(2);
    FeedTrackLevels(project, 0, 32767, 32767);
    // 32766 is one below full scale and serves as the near miss for the clip mark that 32767 sets.
    FeedTrackLevels(project, 1, 20000, 32766);
    FeedTrackLevels(project, kMasterMeterTrack, 16384, 8192);
    UpdateMeterDisplays(project);
    NSMControl* full = Find(kTrackPeakmeterId, 0, 0);
    NSMControl* quieter = Find(kTrackPeakmeterId, 1, 0);
    // Full scale lights segments 0 to 29 after one fall to 29490.
    EXPECT_DOUBLE_EQ(full->meter.level, HighestLitSegment(GetTrackMeter(project, 0, 0)) / 37.0);
    // The level is a fraction of the 37 segments, so louder and quieter tracks can be compared
    // directly.
    EXPECT_GT(full->meter.level, quieter->meter.level);
    EXPECT_TRUE(full->meter.bits & kMeterClipMarked);
    EXPECT_FALSE(Find(kTrackPeakmeterId, 1, 1)->meter.bits & kMeterClipMarked);
    // 16384 is half of full scale, about -6.02 dB, and 8192 a quarter, about -12.04 dB. The first
    // is shown with one decimal, the second without.
    EXPECT_STREQ(Find(kPeakDisplayId, kNoTrack, 0)->text, "-6.0");
    EXPECT_STREQ(Find(kPeakDisplayId, kNoTrack, 1)->text, "-12");
    // The held value stays while the level falls.
    const double held = full->meter.peak;
    // Further updates without new levels let the meter fall, while the held peak has to stand.
    for (int i = 0; i < 5; ++i)
        UpdateMeterDisplays(project);
    EXPECT_LT(full->meter.level, held);
    EXPECT_DOUBLE_EQ(full->meter.peak, held);
    // A press on a meter resets them all, with the clip marks.
    full->onPress(full, project, 0, 0, 0.0f);
    EXPECT_EQ(full->meter.peak, 0.0);
    EXPECT_FALSE(full->meter.bits & kMeterClipMarked);
    EXPECT_STREQ(Find(kPeakDisplayId, kNoTrack, 0)->text, "");
    // The text is empty because the stored peak is gone, so both the model and the display are
    // checked.
    EXPECT_EQ(GetHeldMasterPeak(project, 0), kNoHeldPeak);
}

TEST_F(ProjectMixerTest, MeteredTracksFollowSoloAndRecording)
{
    struct Case {
        uint32_t flags;
        bool recording, solo, metered;
    };
    // While recording, only tracks that are armed or show their input are metered, solo or not.
    // With a solo and no recording it is just those that are left out. With neither, a track is
    // metered whatever its flags.
    for (const Case c : {Case{0, false, false, true}, Case{SI_TRACK_ARMED, false, false, true},
                         Case{SI_TRACK_ARMED, false, true, false}, Case{SI_TRACK_SHOWS_INPUT, false, true, false},
                         Case{0, false, true, true}, Case{0, true, false, false},
                         Case{SI_TRACK_ARMED, true, false, true}, Case{SI_TRACK_SHOWS_INPUT, true, true, true}}) {
        SampleInfo track{};
        track.si_Flags = c.flags;
        EXPECT_EQ(IsTrackMetered(&track, c.recording, c.solo), c.metered) << c.flags << c.recording << c.solo;
    }
    // A soloed project leaves its armed track's meters unfed.
    Make(2);
    arrangement->tracks[0]->si_Flags |= SI_TRACK_SOLO;
    arrangement->tracks[1]->si_Flags |= SI_TRACK_ARMED;
    FeedTrackLevels(project, 0, 20000, 20000);
    FeedTrackLevels(project, 1, 20000, 20000);
    // Both tracks were given the same level, so the difference comes from the armed flag alone.
    EXPECT_EQ(GetTrackMeter(project, 0, 0)->level, 20000);
    EXPECT_EQ(GetTrackMeter(project, 1, 0)->level, 0);
}

TEST_F(ProjectMixerTest, TheArrangerAsksForTheLinkGroupOfAStripControl)
{
    Make(3);
    NSMSetLinkGroup(Find(kMuteButtonId, 1), 12, kLinkInverted);
    NSMSetLinkGroup(Find(kMuteButtonId, 2), 13, 0x10);
    bool inverted = false;
    // The call returns the group and writes the inversion through the last argument.
    EXPECT_EQ(GetStripControlLink(project, 1, kMuteButtonId, false, &inverted), 12);
    EXPECT_TRUE(inverted);
    // The flag 0x10 on this link turns the answer into -1 unless the fourth argument asks for the
    // group regardless, as two lines further down.
    EXPECT_EQ(GetStripControlLink(project, 2, kMuteButtonId, false, &inverted), -1);
    // The variable was true from the call before, so false here shows that it is written again and
    // not left over.
    EXPECT_FALSE(inverted);
    EXPECT_EQ(GetStripControlLink(project, 2, kMuteButtonId, true, nullptr), 13);
    // An unlinked control and a track that does not exist both give 0.
    EXPECT_EQ(GetStripControlLink(project, 0, kMuteButtonId, false, nullptr), 0);
    EXPECT_EQ(GetStripControlLink(project, 7, kMuteButtonId, false, &inverted), 0);
    // The arranger's mute asks through the mixer's services.
    InstallMixerServices();
    // The service has no parameter for asking regardless, so it answers as the plain call does:
    // 12, and -1 for the flagged link.
    EXPECT_EQ(GetMixerServices().GetMixerControlGroup(project, 1, kMuteButtonId), 12);
    EXPECT_EQ(GetMixerServices().GetMixerControlGroup(project, 2, kMuteButtonId), -1);
    RemoveMixerServices();
}

TEST_F(ProjectMixerTest, AnAuxBusInUseSwitchesItsReturnOnAndAnUnusedOneOff)
{
    Make(2);
    PlayListEntry* object = arrangement->AddTone(1, 0, 4800, 440.0);
    // AddTone's object gets its curve list initialised here, before a curve is switched on further
    // down.
    NewList(&object->ple_RubberList, &object->ple_RubberCount);
    MixSettings* settings = GetMixSettingsOf(project, 0);
    // The return must be up from the start, since a return level of zero would keep the bus off
    // whatever the send does.
    ASSERT_EQ(settings->returnLevel[0], 1.0f);
    settings->flags &= ~MIX_RETURN0_ON;
    NSMControl* send = Find(kAuxKnobId, 0, 0);
    // The value flag makes the knob run its callback, and through that the use of the bus is
    // worked out again.
    NSMSetValue(send, 0.5, kNotifyValue);
    EXPECT_TRUE(settings->flags & MIX_RETURN0_ON);
    EXPECT_EQ(Find(kMasterAuxDirxButtonId, kNoTrack, 0)->stateValue, 1);
    NSMSetValue(send, 0.0, kNotifyValue);
    EXPECT_FALSE(settings->flags & MIX_RETURN0_ON);
    // An object's aux curve uses the bus too, while its return is up.
    RubberSetActive(object, 4);
    // Switching a curve on goes past the mixer's controls, so no callback has noticed it and the
    // check is called directly.
    MixerCheckAuxReturns(project, root);
    EXPECT_TRUE(settings->flags & MIX_RETURN0_ON);
    // The curve is still active, yet a return turned down to zero makes the bus count as unused.
    NSMSetValue(Find(kMasterAuxKnobId, kNoTrack, 0), 0.0, kNotifyValue);
    EXPECT_FALSE(settings->flags & MIX_RETURN0_ON);
    // The object's curves are freed here, while the arrangement that holds the object still
    // exists.
    FreeAllRubberCurves(object);
}

TEST_F(ProjectMixerTest, EqualizerKnobsAStripHoldsShowTheTrackBands)
{
    Make(1);
    NSMControl* strip = &GetTrackStrip(project, arrangement->tracks[0].get(), false)->strip;
    // The knob is hung into the strip by hand. Its id and the sub-index 1, the band, are all the
    // update has to find it by.
    NSMControl* knob = NSMCreateControl(strip, kControlKnob, 0, 0, 20, 20);
    NSMSetControlId(knob, kEqKnobId, 0, 1);
    GetMixTrackPtr(project, 0)->mt_Bands[1].gain = 10.0f;
    MixerRebuildProject(project);
    // The two results fit a linear range from -20 to 20 dB: (10 + 20) / 40 = 0.75, and -20 gives
    // 0.
    EXPECT_DOUBLE_EQ(knob->fader.values.value, 0.75);
    // The update of the bands alone.
    GetMixTrackPtr(project, 0)->mt_Bands[1].gain = -20.0f;
    // This narrower update must reach the knob without a rebuild of the whole project.
    MixerUpdateTrack(project, 0, kAnyMixerKey, kUpdateEqGains);
    EXPECT_DOUBLE_EQ(knob->fader.values.value, 0.0);
}

TEST_F(ProjectMixerTest, TheDirxButtonSwitchesTheTrackChainOnlyWhenThereIsOne)
{
    Make(2);
    NSMControl* dirx = Find(kDirxButtonId, 0);
    MixTrack* mix = GetMixTrackPtr(project, 0);
    EXPECT_STREQ(dirx->text, "nessun effetto");
    // Set beforehand, so the press has something to clear; otherwise the flag would be off with or
    // without the callback.
    mix->mt_Flags |= MIX_TRACK_PLUGINS_ON;
    NSMSetValue(dirx, 1.0, kNotifyValue);
    EXPECT_FALSE(mix->mt_Flags & MIX_TRACK_PLUGINS_ON); // nothing to switch on
    EXPECT_EQ(dirx->stateValue, 0);
    // A chain without plug-ins is enough for switching: what counts is that the track has one.
    FilterGraph chain(project, 0, GRAF_KIND_TRACK);
    mix->mt_Chain = &chain;
    NSMSetValue(dirx, 1.0, kNotifyValue);
    EXPECT_TRUE(mix->mt_Flags & MIX_TRACK_PLUGINS_ON);
    NSMSetValue(dirx, 0.0, kNotifyValue);
    EXPECT_FALSE(mix->mt_Flags & MIX_TRACK_PLUGINS_ON);
    EXPECT_STREQ(dirx->text, "nessun effetto"); // an empty chain names nothing
    // The chain is a local variable, and the project outlives it until TearDown, so the pointer is
    // taken back first.
    mix->mt_Chain = nullptr;
}

TEST_F(ProjectMixerTest, PaintedOffscreenTheThumbsStandWhereTheTrackVolumesPutThemAtBothZooms)
{
    Make(12);
    // Track 3 is moved to -20 dB and track 0 left alone, so two thumb positions are checked at
    // each zoom.
    GetMixTrackPtr(project, 3)->mt_Volume = VolumeWordForDb(-20.0);
    MixerRebuildProject(project);
    for (const double zoom : {1.0, 1.3}) {
        root->root.zoomMode = 3;
        root->root.zoomX = root->root.zoomY = zoom;
        // The canvas has the size of the zoomed mixer, so no pixel asked for below lies outside
        // it.
        MixerCanvas canvas(static_cast<int>(root->width * zoom), static_cast<int>(root->height * zoom));
        NSMPaintWindow(root, canvas.dc);
        for (const int32_t track : {0, 3}) {
            const NSMControl* fader = Find(kVolumeFaderId, track);
            const int thumb = fader->fader.geometry.thumbHeight;
            // Value 1 puts the thumb at the top, and its way is the fader's height less its own.
            // With 100 pixels of way, 0.75 puts it 25 below the fader's top.
            const int top = fader->top + static_cast<int>((fader->height - thumb) * (1 - fader->fader.values.value));
            // The thumb starts at its zoomed place: green from there, the strip's background above.
            const int x = static_cast<int>((fader->left + 8) * zoom);
            const int y = static_cast<int>(top * zoom);
            // Two pixels either side of the edge leave room for the truncation of zoomed
            // coordinates.
            EXPECT_EQ(canvas.At(x, y + 2), RGB(30, 200, 30)) << zoom << " " << track;
            EXPECT_NE(canvas.At(x, y - 2), RGB(30, 200, 30)) << zoom << " " << track;
        }
        if (zoom != 1.0) {
            std::ostringstream name;
            name << "mixer-offscreen-" << zoom;
            // Pictures are written only when this variable names a folder; the checks above do not
            // depend on it.
            if (const char* folder = std::getenv("TEV_SCREENSHOTS"))
                tev::test::WriteBmp(std::string(folder) + "/" + name.str() + ".bmp", canvas.width, canvas.height,
                                    [&](int x, int y) { return canvas.At(x, y); });
        }
    }
}

TEST_F(ProjectMixerTest, TheMasterDirxButtonStaysOffWithoutPluginsAndTheSlotsStayEmpty)
{
    Make(1);
    MixSettings* settings = GetMixSettingsOf(project, 0);
    settings->flags &= ~MIX_MASTER_PLUGINS_ON;
    NSMControl* dirx = Find(kMasterDirxButtonId, kNoTrack);
    NSMSetValue(dirx, 1.0, kNotifyValue);
    EXPECT_TRUE(settings->flags & MIX_MASTER_PLUGINS_ON); // switched, yet nothing plays
    EXPECT_EQ(dirx->stateValue, 0);
    FilterGraph chain(project, 0, GRAF_KIND_MASTER);
    settings->masterChain = &chain;
    // The chain was attached without the mixer knowing, so a rebuild is needed before the slots
    // are read.
    MixerRebuildProject(project);
    for (int32_t slot = 0; slot < GetMixerLayout().visibleMasterPluginSlots; ++slot) {
        NSMControl* button = Find(kMasterPluginSlotId, kNoTrack, slot);
        ASSERT_NE(button, nullptr) << slot;
        EXPECT_STREQ(button->text, "");
        // A result of 0 tells the caller that the press on an empty slot was not handled.
        EXPECT_EQ(button->onValue(button, project, kNoTrack, slot, 1.0f), 0); // no plug-in to switch
    }
    // Detached before the local chain goes out of scope, as the settings live longer.
    settings->masterChain = nullptr;
}

// Adds a real window to the project mixer. Messages are sent to it directly and pixels are read
// from the composed screen, so the tests cover the way from the mouse to the picture.
class MixerWindowOnProject : public ProjectMixerTest {
protected:
    void Open()
    {
        SetMixerProject(project);
        OpenMixerWindow(project);
        window = GetMixerWindow(nullptr);
        // A fatal assertion leaves Open alone, not the test that called it.
        ASSERT_NE(window, nullptr);
        // Forces the paint at once; the pump after it handles what has been posted, so pixels can
        // be read when Open returns.
        UpdateWindow(window);
        PumpWindowMessages();
    }
    // SendMessage returns after the window has handled the message, so a test can check the result
    // on the next line. Coordinates are those of the client area.
    void Mouse(UINT message, int x, int y, WPARAM keys = 0) { SendMessage(window, message, keys, MAKELPARAM(x, y)); }
    COLORREF ScreenAt(int x, int y)
    {
        POINT point{x, y};
        ClientToScreen(window, &point);
        // The mask keeps the three colour bytes, so the result can be compared with a COLORREF.
        return ComposeScreen().ColorAt(point.x, point.y) & 0xFFFFFF;
    }
    // The thumb's top row of a fader at its value (the skin's 39-pixel thumb).
    static int ThumbTop(const NSMControl* fader)
    {
        const int thumb = fader->fader.geometry.thumbHeight;
        return fader->top + static_cast<int>((fader->height - thumb) * (1 - fader->fader.values.value));
    }
    // The thumb's white row within a pixel of y (the value's truncation).
    bool WhiteRowNear(int x, int y)
    {
        // Three rows are tried, because a position worked out from the value can be off by one
        // after truncation.
        for (int row = y - 1; row <= y + 1; ++row)
            if (ScreenAt(x, row) == 0xFFFFFFu)
                return true;
        return false;
    }
    HWND window = nullptr;
};

TEST_F(MixerWindowOnProject, OpeningTwiceOpensAndClosesAndRemembersWhereItStood)
{
    Make(3);
    SaveSampleBase.SmallMixerWindow = RECT{50, 60, 400, 300}; // where the last mixer stood
    Open();
    EXPECT_TRUE(IsMixerOpen());
    RECT first;
    GetWindowRect(window, &first);
    EXPECT_EQ(first.left, 50);
    EXPECT_EQ(first.top, 60);
    char title[100];
    GetWindowText(window, title, sizeof title);
    EXPECT_STREQ(title, "Mixer - Tones");
    RECT rect;
    GetClientRect(window, &rect);
    // The client area, not the frame, has to match the mixer's width.
    EXPECT_EQ(rect.right, root->width);
    // Moves the window without a size or order change. The checks below read the placement while
    // the window is still open, so it is kept up to date and not just saved on closing.
    SetWindowPos(window, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The project knows where the open window stands.
    const MixerPlacement& placement = GetProjectMixer(project)->placement;
    EXPECT_TRUE(placement.hasWindowPlacement);
    EXPECT_EQ(placement.window.rcNormalPosition.left, 30);
    EXPECT_EQ(placement.window.rcNormalPosition.top, 40);
    // Opening the project that is already shown closes the window instead.
    OpenMixerWindow(project);
    PumpWindowMessages();
    EXPECT_FALSE(IsMixerOpen());
    EXPECT_EQ(root->root.window, nullptr);
    EXPECT_TRUE(GetProjectMixer(project)->placement.valid);
    // Three visible strips are stored as four.
    EXPECT_EQ(GetProjectMixer(project)->placement.visibleStripsPlusOne, 4);
    Open();
    GetWindowRect(window, &rect);
    // The project's own placement of 30, 40 wins over the general 50, 60 the first opening used.
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
}

TEST_F(MixerWindowOnProject, APaletteChangeWithAWindowBlacksTheClientAreaAndOneWithoutLeavesIt)
{
    Make(3);
    Open();
    const int x = Find(kVolumeFaderId, 0)->left + 2, y = Find(kVolumeFaderId, 0)->top + 2;
    const COLORREF painted = ScreenAt(x, y);
    // The point must show a colour first, or the black found at the end would prove nothing.
    ASSERT_NE(painted, 0u);
    SendMessage(window, 0x0310, 0, 0); // WM_PALETTEISCHANGING without a window
    EXPECT_EQ(ScreenAt(x, y), painted);
    SendMessage(window, 0x0310, reinterpret_cast<WPARAM>(window), 0);
    EXPECT_EQ(ScreenAt(x, y), 0u);
}

TEST_F(MixerWindowOnProject, AFrameDraggedByTheUserIsFittedToTheMixerOnlyWhenTheDragEnds)
{
    Make(3);
    Open();
    RECT frame, client;
    GetWindowRect(window, &frame);
    // Makes the window 40 pixels taller than the frame measured at the start and returns the
    // client height that results, after any correction the mixer has made while handling the size
    // change.
    auto stretch = [&] {
        SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + 40,
                     SWP_NOMOVE | SWP_NOZORDER);
        GetClientRect(window, &client);
        return client.bottom;
    };
    EXPECT_EQ(stretch(), root->height) << "a size the mixer has no rows for is taken back";
    SendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
    // During the drag the correction is put off, as it would pull the frame away from the mouse at
    // each step.
    EXPECT_EQ(stretch(), root->height + 40) << "kept while the frame is dragged";
    SendMessage(window, WM_EXITSIZEMOVE, 0, 0);
    GetClientRect(window, &client);
    // The end of the drag makes up for the correction that was held back.
    EXPECT_EQ(client.bottom, root->height);
    EXPECT_FALSE(GetMixerState().sizeMoveInProgress);
}

TEST_F(MixerWindowOnProject, TheMixersControlsGroupsAndWindowAreFoundThroughTheProject)
{
    Make(3);
    Open();
    NSMControl* fader = Find(kVolumeFaderId, 1);
    // The last argument picks the mixer: 1 and -1 both lead to this one, 2 finds none.
    EXPECT_EQ(NSMFindWindowControl(project, kVolumeFaderId, 1, -1, 1), fader);
    EXPECT_EQ(NSMFindWindowControl(project, kVolumeFaderId, 1, -1, -1), fader);
    EXPECT_EQ(NSMFindWindowControl(project, kVolumeFaderId, 1, -1, 2), nullptr) << "only the main mixer";
    EXPECT_EQ(GetMixerGroupRecord(fader, 703), nullptr) << "the skin has no tail";
    // The records come back by their own id, whichever control of the mixer the search starts
    // from.
    for (const int32_t id : {700, 701, 702}) {
        NSMControl* group = GetMixerGroupRecord(fader, id);
        ASSERT_NE(group, nullptr) << id;
        EXPECT_EQ(group->id, id);
    }
    EXPECT_EQ(GetMixerGroupRecord(fader, 705), nullptr);
    NSMControl loose{};
    NSMInitControl(&loose, kControlWindow, 0, 0, 10, 10);
    EXPECT_EQ(GetMixerGroupRecord(&loose, 701), nullptr) << "a root no project owns";
    // The loose root is released here by hand, since no project would do it.
    NSMFreeControl(&loose);
    EXPECT_EQ(FindMixerRootOfWindow(window), root);
    // A window that is not a mixer and a null handle are both answered with null.
    EXPECT_EQ(FindMixerRootOfWindow(GetDesktopWindow()), nullptr);
    EXPECT_EQ(FindMixerRootOfWindow(nullptr), nullptr);
}

TEST_F(MixerWindowOnProject, DeletingTheShownProjectClosesTheWindowAndForgetsIt)
{
    Make(3);
    Open();
    DeleteProjectMixer(project, true);
    PumpWindowMessages();
    EXPECT_FALSE(IsMixerOpen());
    EXPECT_EQ(GetMixerProject(), nullptr);
    // The setting that the mixer was open is kept although the window went away with its project.
    EXPECT_TRUE(SaveSampleBase.Flags & kMixerWasOpenFlag);
}

TEST_F(MixerWindowOnProject, AFaderDraggedWithTheMouseSetsTheTrackAndItsThumbIsDrawnThere)
{
    Make(12);
    Open();
    NSMControl* fader = Find(kVolumeFaderId, 1);
    const int x = fader->left + 10;
    const int top = ThumbTop(fader);
    // The way the thumb can travel, which turns a difference in value into pixels.
    const double range = fader->height - fader->fader.geometry.thumbHeight;
    // Positive is down, toward lower values: with 100 pixels of way, going from 0.80 to 0.70 takes
    // 10.
    const int dy = static_cast<int>(std::lround((fader->fader.values.value - FaderDbToPosition(-6.0)) * range));
    // The press lands 15 pixels inside the thumb and the move keeps that offset, so the thumb
    // travels by dy exactly and does not jump to the pointer.
    Mouse(WM_LBUTTONDOWN, x, top + 15, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, x, top + 15 + dy, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, x, top + 15 + dy);
    UpdateWindow(window);
    PumpWindowMessages();
    const double shown = FaderPositionToDb(fader->fader.values.value);
    // The mouse moves in whole pixels, so the target is met within half a dB; the track is then
    // held more closely to what the fader shows.
    EXPECT_NEAR(shown, -6.0, 0.5);
    EXPECT_NEAR(VolumeWordToDb(GetMixTrackPtr(project, 1)->mt_Volume), shown, 0.1);
    EXPECT_EQ(GetMixTrackPtr(project, 0)->mt_Volume, kVolumeUnity);
    // The thumb's white row (19 below its top) where the value puts it, the
    // unmoved neighbour's where 0 dB puts it.
    EXPECT_TRUE(WhiteRowNear(fader->left + 3, ThumbTop(fader) + 19));
    NSMControl* neighbour = Find(kVolumeFaderId, 0);
    EXPECT_TRUE(WhiteRowNear(neighbour->left + 3, ThumbTop(neighbour) + 19));
    // The old place must be empty too, or a thumb drawn twice would pass.
    EXPECT_FALSE(WhiteRowNear(fader->left + 3, ThumbTop(neighbour) + 19));
    SaveWindowScreenshot(window, "mixer-on-project");
}

TEST_F(MixerWindowOnProject, ShiftClickingMuteWithTheMouseMutesThatTrackAlone)
{
    Make(3);
    Open();
    // Another track is muted beforehand, so the click has a mute to take away as well as one to
    // set.
    GetMixTrackPtr(project, 0)->mt_Flags |= kTrackMixMuted;
    NSMControl* mute = Find(kMuteButtonId, 2);
    const int x = mute->left + 4, y = mute->top + 4;
    // Shift is given both as key state and in the mouse messages, so the result does not depend on
    // which of the two is read.
    InjectKey(VK_SHIFT, true);
    PumpWindowMessages();
    Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON | MK_SHIFT);
    Mouse(WM_LBUTTONUP, x, y, MK_SHIFT);
    InjectKey(VK_SHIFT, false);
    EXPECT_TRUE(GetMixTrackPtr(project, 2)->mt_Flags & kTrackMixMuted);
    EXPECT_FALSE(GetMixTrackPtr(project, 0)->mt_Flags & kTrackMixMuted);
}

} // namespace

namespace {

TEST_F(MixerWindowOnProject, ValuesTypedIntoAFaderFieldOpenedByADoubleClick)
{
    Make(3);
    Open();
    NSMControl* fader = Find(kVolumeFaderId, 2);
    // Inside the strip and the field left of the fader.
    const int x = fader->left - 10, y = fader->top + 5;
    struct Case {
        const char* typed;
        WPARAM key; // 0: the focus goes elsewhere
        double dB;
    };
    // Return takes the text, with 12 limited to 6 dB. Escape and a lost focus drop the -20 and
    // leave 6, and the last row shows that the field still works after being abandoned twice.
    for (const Case c : {Case{"-3", VK_RETURN, -3.0}, Case{"12", VK_RETURN, 6.0}, Case{"-20", VK_ESCAPE, 6.0},
                         Case{"-20", 0, 6.0}, Case{"-3", VK_RETURN, -3.0}}) {
        // The double click is made of two full presses; no double-click message is sent.
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
        HWND edit = root->root.entryWindow;
        ASSERT_NE(edit, nullptr) << c.typed;
        PumpWindowMessages();
        // Checked first, because two null handles would compare as equal below.
        ASSERT_NE(GetMixerState().fonts[root->root.fontSlots[3]], nullptr);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(edit, WM_GETFONT, 0, 0)),
                  GetMixerState().fonts[root->root.fontSlots[3]]);
        SetWindowText(edit, c.typed);
        if (c.key)
            SendMessage(edit, WM_KEYDOWN, c.key, 0);
        else
            SetFocus(window);
        PumpWindowMessages();
        // The field must be gone after each way of leaving it, or the next double click would find
        // an old one.
        EXPECT_EQ(root->root.entryWindow, nullptr) << c.typed;
        EXPECT_NEAR(VolumeWordToDb(GetMixTrackPtr(project, 2)->mt_Volume), c.dB, 0.05) << c.typed;
    }
}

} // namespace

namespace {

// The LED meter of a strip on the screen: a loud track lights its lower
// segments green and leaves the upper ones dark; drawn on the control at
// full size, straight into the window when it is scaled down.
TEST_F(MixerWindowOnProject, TheMeterControlsShowTheirLedMetersOnTheScreenAtBothScales)
{
    Make(3);
    Open();
    // Segment k of a meter 100 high: two pixels from three above its bottom.
    auto segmentAt = [&](const NSMControl* meter, int k, double scale) {
        // The middle column of the meter, scaled like the drawing itself.
        const int x = static_cast<int>((meter->left + meter->width / 2) * scale);
        const int top = static_cast<int>(meter->top * scale);
        // Top and bottom are scaled and cut separately, so the height is their difference in whole
        // pixels.
        const int height = static_cast<int>(meter->bottom * scale) - top;
        // A height of 100 gives 2 pixels per segment, and 80 at the smaller scale gives 2 as well.
        const int size = height / kLedSegments;
        // For a meter 100 high, segment 0 is read 96 below the top and segment 36 at 24.
        return ScreenAt(x, top + height - 3 - k * size - size / 2);
    };
    constexpr COLORREF kLitGreen = 0x00FF00, kDarkYellow = 0x808080;
    NSMControl* loud = Find(kTrackPeakmeterId, 1, 0);
    NSMControl* silent = Find(kTrackPeakmeterId, 2, 0);
    ASSERT_EQ(loud->height, 100) << "the program's skin";
    FeedTrackLevels(project, 1, 32767, 32767);
    UpdateMeterDisplays(project);
    UpdateWindow(window);
    PumpWindowMessages();
    EXPECT_EQ(segmentAt(loud, 10, 1.0), kLitGreen);
    // Segment 36 is the topmost one and stays dark even at full scale.
    EXPECT_EQ(segmentAt(loud, 36, 1.0), kDarkYellow);
    // This meter was given no level, so its dark segment shows that the light comes from the feed.
    EXPECT_NE(segmentAt(silent, 10, 1.0), kLitGreen);
    SaveWindowScreenshot(window, "mixer-meters");

    // Scaled below full size the update draws into the window at once.
    root->root.zoomMode = 3;
    root->root.zoomX = root->root.zoomY = 0.8;
    FeedTrackLevels(project, 2, 32767, 32767);
    UpdateMeterDisplays(project);
    // No paint is forced between the update and this read, so the segment must have been drawn by
    // the update itself.
    EXPECT_EQ(segmentAt(silent, 10, 0.8), kLitGreen);
    EXPECT_EQ(segmentAt(silent, 36, 0.8), kDarkYellow);
    // A reset darkens every segment there, the bottom one and the one
    // that held the peak through a partial reset too.
    constexpr COLORREF kDarkGreen = 0x404040;
    for (const bool full : {false, true}) {
        // Fed again in each pass, so the partial and the full reset both start from lit segments.
        FeedTrackLevels(project, 2, 32767, 32767);
        UpdateMeterDisplays(project);
        ResetProjectMeters(project, full);
        // Of the two products one is zero: segments below 21 must show the dark green, those from
        // 21 the dark yellow. Segment 29 is the one that held the peak.
        for (const int k : {0, 10, 29})
            EXPECT_EQ(segmentAt(silent, k, 0.8), kDarkGreen * (k < 21) + kDarkYellow * (k >= 21)) << full << k;
    }
}

} // namespace

namespace {

// The typed entry of a fader field steps with the wheel: a tenth of a dB,
// whole dB for a format without decimals, and not at all for a control
// without the spin entry.
TEST_F(MixerWindowOnProject, TheWheelStepsAValueTypedIntoAFaderField)
{
    Make(3);
    Open();
    NSMControl* fader = Find(kVolumeFaderId, 2);
    const int x = fader->left - 10, y = fader->top + 5;
    struct Case {
        const char* format;
        bool spin;
        int notches; // up is positive
        double dB;
    };
    // From -3 dB: one notch up gives -2.9, two down -3.2, one down without decimals -4, and three
    // notches without the spin entry change nothing.
    for (const Case c : {Case{"%.2f", true, 1, -2.9}, Case{"%.2f", true, -2, -3.2}, Case{"%.0f", true, -1, -4.0},
                         Case{"%.2f", false, 3, -3.0}}) {
        StrCopySafe(fader->valueFormat, c.format, sizeof fader->valueFormat);
        // The style is set or cleared in each pass, as the fader keeps it from the one before.
        fader->style = c.spin ? fader->style | kStyleSpinEntry : fader->style & ~kStyleSpinEntry;
        for (int click = 0; click < 2; ++click) {
            Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
            Mouse(WM_LBUTTONUP, x, y);
        }
        HWND edit = root->root.entryWindow;
        ASSERT_NE(edit, nullptr) << c.format;
        PumpWindowMessages();
        // Each pass starts from the same typed value, so the result does not depend on the last
        // one.
        SetWindowText(edit, "-3");
        for (int i = 0; i < std::abs(c.notches); ++i)
            SendMessage(edit, WM_MOUSEWHEEL, MAKEWPARAM(0, c.notches > 0 ? 120 : -120), 0);
        // The wheel changes the typed text; Return carries it over to the track.
        SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
        PumpWindowMessages();
        EXPECT_EQ(root->root.entryWindow, nullptr);
        EXPECT_NEAR(VolumeWordToDb(GetMixTrackPtr(project, 2)->mt_Volume), c.dB, 0.05) << c.format << " " << c.notches;
    }
}

} // namespace

namespace {

// A mixer taller than the screen opens with rows folded, fx2 first, then
// aux2, input and aux, until it fits; rows that fit stay.
TEST_F(MixerWindowOnProject, AMixerTallerThanTheScreenOpensWithItsLowerRowsFolded)
{
    const int screen = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // The heights below are built on the screen's, so a size too small to mean anything stops the
    // test here.
    ASSERT_GT(screen, 200);
    // 50 too tall with the title bar's room: fx2 (70) alone is not enough.
    UseSkin(true, "mixer_height=" + std::to_string(screen + 50) +
                      "\nfx_height2=70\naux_height2=60\ninput_height=50\naux_height=40\n");
    Make(3);
    Open();
    const uint32_t hidden = root->root.viewBits;
    EXPECT_TRUE(hidden & 0x10000) << "fx2";
    EXPECT_TRUE(hidden & 0x8000) << "aux2";
    // Folding stops as soon as the mixer fits, so the rows next in line stay open.
    EXPECT_FALSE(hidden & 0x4000) << "input";
    EXPECT_FALSE(hidden & 0x2) << "aux";
    // 130 is what the two folded rows took, 70 and 60.
    EXPECT_EQ(root->height, screen + 50 - 130);
}

} // namespace

namespace {

// The master's close button closes the console; the head's load button
// counts as a change.
TEST_F(MixerWindowOnProject, TheCloseButtonClosesTheMixerAndTheLoadButtonCountsAChange)
{
    Make(2);
    Open();
    NSMControl* load = Find(kLoadSetupButtonId, kNoTrack);
    // Cleared, so a count above zero can come only from the button.
    project->pi_ChangeCount = 0;
    load->onValue(load, project, kNoTrack, 0, 1.0f);
    EXPECT_GT(project->pi_ChangeCount, 0);
    NSMControl* close = Find(kCloseButtonId, kNoTrack);
    close->onValue(close, project, kNoTrack, 0, 1.0f);
    // The window is checked after the queue has been worked off, so a close that was posted has
    // taken effect too.
    PumpWindowMessages();
    EXPECT_FALSE(IsMixerOpen());
    EXPECT_EQ(root->root.window, nullptr);
}

// An aux bus's chain button: named "no effect" without plug-ins; its right
// click switches a bus with the built-in effect on without a menu.
TEST_F(ProjectMixerTest, TheAuxChainButtonSwitchesABusWithItsBuiltInEffectOnFromTheRightClick)
{
    Make(2);
    MixSettings* settings = GetMixSettingsOf(project, 0);
    NSMControl* chain = Find(kMasterAuxDirxButtonId, kNoTrack, 1);
    ASSERT_NE(chain, nullptr);
    EXPECT_STREQ(chain->text, "nessun effetto");
    // Bus 1 gets its built-in effect with the return switched off: the state from which the right
    // click has to switch on.
    settings->flags = (settings->flags | MIX_BUS1_REVERB) & ~MIX_RETURN1_ON;
    // Without the value flag the button is put out and its callback does not run, so the flags
    // stay as set above.
    NSMSetValue(chain, 0.0, 0);
    EXPECT_EQ(chain->onRightClick(chain, project, kNoTrack, 1, 0.0f), 1);
    EXPECT_TRUE(settings->flags & MIX_RETURN1_ON);
    EXPECT_FALSE(settings->flags & MIX_RETURN0_ON) << "the other bus stays";
    // The button must follow the bus, although the click changed the settings and not the button.
    EXPECT_EQ(chain->stateValue, 1);
    ASSERT_NE(Find(kMasterAuxDirxSelButtonId, kNoTrack, 1)->onRightClick, nullptr);
}

} // namespace

namespace {

// A right click on mute or solo makes that track the project's current one.
TEST_F(ProjectMixerTest, ARightClickOnMuteOrSoloMakesTheTrackCurrent)
{
    Make(3);
    // No track is current at first, so either click has to make a change.
    project->pi_CurrentAudioTrack = -1;
    for (const auto& [id, track] : {std::pair{kMuteButtonId, 2}, std::pair{kSoloButtonId, 1}}) {
        NSMControl* button = Find(id, track);
        button->onRightClick(button, project, track, 0, 0.0f);
        EXPECT_EQ(project->pi_CurrentAudioTrack, track) << id;
    }
    EXPECT_FALSE(GetMixTrackPtr(project, 1)->mt_Flags & kTrackMixSoloed) << "the state stays";
}

} // namespace

namespace {

// A strip's plug-in slots name its chain's plug-ins in their order, on for
// a muted one; the slots behind them and another track's stay empty.
TEST_F(ProjectMixerTest, TrackPluginSlotsNameTheTrackChainsPluginsAndShowTheMutedOne)
{
    // The host starts empty here and is emptied again at the end, so the plug-in list is the same
    // whichever tests ran before.
    GetDxPluginHost().Reset();
    EnsureDxPluginHost();
    UseSkin(true, "visible_trackpluginslots=3\n");
    Make(2);
    ASSERT_NE(Find(kTrackPluginSlotMenuId, 1, 2), nullptr);
    MixTrack* mix = GetMixTrackPtr(project, 0);
    // The chain is made in the track's own slot, so the mixer and the test work on the same
    // object.
    FilterGraph* chain = InitializeGraf(reinterpret_cast<FilterGraph**>(&mix->mt_Chain), project, GRAF_MODE_REALTIME,
                                        GRAF_KIND_TRACK, false);
    const int32_t amplifier = GetDxPluginHost().IndexOfName("Mono Amplifier");
    // The first argument is the place behind which the plug-in goes: -1 for the front, then 0 for
    // behind the first.
    ASSERT_EQ(chain->InsertPlugin(-1, amplifier, nullptr, false), 0);
    ASSERT_EQ(chain->InsertPlugin(0, amplifier, nullptr, false), 0);
    // The second plug-in is muted, so slot 1 must be lit and slot 0 must not, although both hold
    // the same effect.
    chain->ToggleMute(1);
    MixerRebuildProject(project);
    for (int32_t slot = 0; slot < 3; ++slot) {
        const NSMControl* button = Find(kTrackPluginSlotId, 0, slot);
        ASSERT_NE(button, nullptr) << slot;
        EXPECT_STREQ(button->text, slot < 2 ? chain->Plugin(slot)->name.c_str() : "") << slot;
        EXPECT_EQ(button->stateValue, slot == 1 ? 1 : 0) << slot;
        EXPECT_STREQ(Find(kTrackPluginSlotId, 1, slot)->text, "") << slot;
    }
    // If the names were empty, the comparisons in the loop would hold for slots that show nothing.
    EXPECT_FALSE(chain->Plugin(0)->name.empty());
    CloseGraf(reinterpret_cast<FilterGraph**>(&mix->mt_Chain));
    // Closing the chain does not tell the strip; this update alone has to empty its slots.
    MixerUpdateTrack(project, 0, kAnyMixerKey, kUpdatePluginSlots);
    EXPECT_STREQ(Find(kTrackPluginSlotId, 0, 0)->text, "") << "the slots follow a removed chain";
    GetDxPluginHost().Reset();
}

// The project-wide indicators show what the refresh finds: any track soloed
// or muted, the shift mode, the master EQ, the buses routed outside, and a
// fader moved on an automated track.
TEST_F(ProjectMixerTest, ProjectIndicatorsShowSoloMuteShiftModeEqAndOutsideBuses)
{
    Make(3);
    auto value = [&](int32_t id, int32_t subIndex = -1) { return Find(id, kNoTrack, subIndex)->stateValue; };
    EXPECT_EQ(value(kAnySoloIndicatorId), 0);
    EXPECT_EQ(value(kAnyMuteIndicatorId), 0);
    EXPECT_EQ(value(kEqOnIndicatorId), 1);
    // The model is changed directly, so the indicators cannot know of it before the refresh.
    GetMixTrackPtr(project, 1)->mt_Flags |= kTrackMixMuted;
    MixSettings* settings = GetMixSettingsOf(project, 0);
    settings->flags |= MIX_AUX1_EXTERNAL | MIX_EQ_BYPASSED;
    project->pi_ShiftBits = 2;
    MixerRefreshStates(project);
    EXPECT_EQ(value(kAnySoloIndicatorId), 0);
    EXPECT_EQ(value(kAnyMuteIndicatorId), 1);
    EXPECT_EQ(value(kEqOnIndicatorId), 0);
    // The shift mode is shown by a row of indicators, of which the one matching the project's
    // value is lit.
    for (int32_t mode = 0; mode < 3; ++mode)
        EXPECT_EQ(value(kShiftModeIndicatorId, mode), mode == 2 ? 1 : 0) << mode;
    EXPECT_EQ(value(kMasterAuxExtButtonId, 0), 0);
    EXPECT_EQ(value(kMasterAuxExtButtonId, 1), 1);
    // A second refresh with a soloed track shows that the solo indicator was dark for want of a
    // solo.
    GetMixTrackPtr(project, 2)->mt_Flags |= kTrackMixSoloed;
    MixerRefreshStates(project);
    EXPECT_EQ(value(kAnySoloIndicatorId), 1);

    EXPECT_EQ(value(kAutomationMovedIndicatorId), 0);
    MixTrack* automated = GetMixTrackPtr(project, 0);
    automated->mt_Flags |= kTrackMixAutomated;
    // On an automated track the move is noted by the indicator and the stored volume stays at
    // unity.
    NSMSetValue(Find(kVolumeFaderId, 0), FaderDbToPosition(-12.0), kNotifyValue);
    EXPECT_EQ(automated->mt_Volume, kVolumeUnity);
    EXPECT_EQ(value(kAutomationMovedIndicatorId), 1);
}

// Clearing mute and solo on every track rebuilds the strips' buttons.
TEST_F(ProjectMixerTest, ClearingMuteAndSoloPutsTheStripButtonsOut)
{
    Make(3);
    SetTrackMixBit(project, 1, kTrackMixMuted, true, false);
    SetTrackMixBit(project, 2, kTrackMixSoloed, true, false);
    // The buttons must be lit first, or finding them dark after the reset would say nothing.
    ASSERT_EQ(Find(kMuteButtonId, 1)->stateValue, 1);
    ASSERT_EQ(Find(kSoloButtonId, 2)->stateValue, 1);
    ResetTrackMixBits(project, 0);
    EXPECT_EQ(Find(kMuteButtonId, 1)->stateValue, 0);
    EXPECT_EQ(Find(kSoloButtonId, 2)->stateValue, 0);
    // Clearing the solo has to make the other tracks audible again, not just put out the buttons.
    EXPECT_TRUE(GetMixTrackPtr(project, 0)->mt_Flags & kTrackMixAudible);
}

// The refresh marks a bus present when it has a chain or its built-in
// effect, and returning only when what the bus plays is an effect: its
// chain's, when it has one, that is not muted (an empty or all-muted chain
// would add the dry send to the mix), else its built-in effect not held.
TEST_F(ProjectMixerTest, TheRefreshReturnsABusOnlyWhenItsChainHoldsAnUnmutedEffect)
{
    GetDxPluginHost().Reset();
    EnsureDxPluginHost();
    Make(2);
    MixSettings* settings = GetMixSettingsOf(project, 0);
    auto** slot = reinterpret_cast<FilterGraph**>(&settings->busChain[1]);
    const int32_t amplifier = GetDxPluginHost().IndexOfName("Mono Amplifier");
    ASSERT_GE(amplifier, 0);
    enum class Chain { None, Empty, Active, Muted };
    struct Case {
        Chain chain;
        bool builtIn, held, present, returning;
    };
    // With no chain the built-in effect decides, and holding it stops the return but not the
    // presence. As soon as there is a chain it decides alone: muted, it gives no return even with
    // the built-in effect on, as in the last case.
    for (const Case& c : {Case{Chain::None, false, false, false, false}, Case{Chain::None, true, true, true, false},
                          Case{Chain::None, true, false, true, true}, Case{Chain::Empty, false, false, true, false},
                          Case{Chain::Active, false, false, true, true}, Case{Chain::Muted, false, false, true, false},
                          Case{Chain::Muted, true, false, true, false}}) {
        // Each case starts from an empty slot; on the first pass there is nothing to close.
        CloseGraf(slot);
        if (c.chain != Chain::None) {
            FilterGraph* chain = InitializeGraf(slot, project, GRAF_MODE_REALTIME, GRAF_KIND_EFFECT_SLOT_B, false);
            ASSERT_NE(chain, nullptr);
            if (c.chain != Chain::Empty) {
                ASSERT_EQ(chain->InsertPlugin(-1, amplifier, nullptr, false), 0);
            }
            if (c.chain == Chain::Muted)
                chain->ToggleMute(0);
        }
        settings->flags &= ~(MIX_BUS1_REVERB | MIX_BUS1_REVERB_HELD);
        settings->flags |= (c.builtIn ? MIX_BUS1_REVERB : 0) | (c.held ? MIX_BUS1_REVERB_HELD : 0);
        // Both flags are set before the refresh, so each false in the table has to be brought
        // about by it.
        settings->flags |= MIX_SEND1_ON | MIX_RETURN1_ON;
        MixerRefreshStates(project);
        // Names the failing case: a muted chain with the built-in effect on gives 3 * 4 + 2 = 14.
        const int line = static_cast<int>(c.chain) * 4 + c.builtIn * 2 + c.held;
        EXPECT_EQ((settings->flags & MIX_SEND1_ON) != 0, c.present) << line;
        EXPECT_EQ((settings->flags & MIX_RETURN1_ON) != 0, c.returning) << line;
        EXPECT_EQ(Find(kMasterAuxDirxButtonId, kNoTrack, 1)->stateValue, c.returning ? 1 : 0) << line;
    }
    CloseGraf(slot);
    GetDxPluginHost().Reset();
}

// Switching a bus on that goes to an outside device takes it back inside
// and clears its mark; switching it off leaves the mark alone.
TEST_F(ProjectMixerTest, SwitchingAnOutsideBusOnTakesItBackInside)
{
    Make(2);
    MixSettings* settings = GetMixSettingsOf(project, 0);
    settings->flags = (settings->flags | MIX_AUX0_EXTERNAL | MIX_AUX1_EXTERNAL) & ~(MIX_RETURN0_ON | MIX_RETURN1_ON);
    MixerRefreshStates(project);
    NSMControl* outside = Find(kMasterAuxExtButtonId, kNoTrack, 0);
    ASSERT_EQ(outside->stateValue, 1);
    // Bus 1 is switched off first, to show that switching off leaves its mark in place.
    NSMSetValue(Find(kMasterAuxDirxButtonId, kNoTrack, 1), 0.0, kNotifyValue);
    EXPECT_TRUE(settings->flags & MIX_AUX1_EXTERNAL);
    // Read after the first switch, so the rise checked below belongs to the second one.
    const int32_t changes = project->pi_ChangeCount;
    NSMSetValue(Find(kMasterAuxDirxButtonId, kNoTrack, 0), 1.0, kNotifyValue);
    EXPECT_GT(project->pi_ChangeCount, changes) << "the movie's mix changed";
    EXPECT_FALSE(settings->flags & MIX_AUX0_EXTERNAL);
    EXPECT_TRUE(settings->flags & MIX_RETURN0_ON);
    // The mark has its own button, which must go out together with the flag.
    EXPECT_EQ(outside->stateValue, 0);
    EXPECT_TRUE(settings->flags & MIX_AUX1_EXTERNAL) << "the other bus stays outside";
}

// The oscilloscope button is made showing the console's oscilloscope option.
TEST_F(ProjectMixerTest, TheOscilloscopeButtonShowsTheConsolesOption)
{
    // The console's options are not part of the project, so they are kept here and put back at the
    // end for the tests that follow.
    const uint32_t options = GetMixerConsoleEntry().options;
    GetMixerConsoleEntry().options |= kEntryShowOsciState;
    Make(1);
    EXPECT_EQ(Find(kOsciButtonId, -1)->stateValue, 1);
    // The option is read when the button is made, so the mixer is deleted and created again to
    // show the other state.
    DeleteProjectMixer(project, true);
    GetMixerConsoleEntry().options &= ~kEntryShowOsciState;
    root = CreateProjectMixer(project, kAnyMixerKey);
    EXPECT_EQ(Find(kOsciButtonId, -1)->stateValue, 0);
    GetMixerConsoleEntry().options = options;
}

} // namespace
