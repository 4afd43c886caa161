/*
 * Checks the commands that change objects in an arrangement: volume and mute, loop ranges, and
 * tempo and bar markers. The tests build a small arrangement or a bare object, set fields
 * directly, call the command and read the same fields back. Where undo matters, pi_UndoPICount is
 * read first and compared afterwards, so a command that changes nothing is expected to leave it
 * alone. The loop and marker tests also need a wave project as source, and PlayFrom ties the
 * object to it before the command runs.
 */
#include "EditingFixture.h"

#include "editing/ObjectLoops.h"
#include "editing/ObjectVolume.h"

#include "model/Markers.h"
#include "model/SmallRecords.h"

#include <cfloat>

namespace editing {
namespace {

using ObjectCommandsTest = EditingTest;

// Puts the object on the wave project's own sample, so the project counts
// as used (an undo snapshot closes wave projects nobody uses).
void PlayFrom(PlayListEntry* o, ProjektInfo* source)
{
    // The lock moves with the pointer: the old sample is released while ple_SI still refers to it,
    // and the new one is locked once it is in place. ple_PI has to change as well, so that sample
    // and project belong together.
    UnLockSample(o->ple_SI);
    o->ple_SI = FirstEntry<SampleInfo>(&source->pi_SampleInfoList);
    LockSample(o->ple_SI);
    o->ple_PI = source;
}

TEST_F(ObjectCommandsTest, VolumesFromDecibelsAndFactors)
{
    PlayListEntry o{};
    // Unity is 0xFFFF and the factor is 10^(dB/20). For -20 dB that gives 6553.5, rounded to 6554;
    // for -6 dB it gives 65535 * 0.501187 = 32845. A gain as small as 1e-7 dB rounds back to
    // unity.
    const struct {
        double db;
        int32_t volume;
    } fromDb[] = {{0, 0xFFFF}, {-20, 6554}, {20, 655350}, {-6, 32845}, {1e-7, 0xFFFF}};
    for (const auto& c : fromDb) {
        SetObjectVolumeDb(&o, c.db, false, false);
        EXPECT_EQ(o.ple_Volume, c.volume) << c.db;
    }
    SetObjectVolumeFloat(&o, 0.5, false);
    EXPECT_EQ(o.ple_Volume, 32768); // 32767.5 rounded away from zero
    o.ple_Volume = 0xFFFF;
    EXPECT_DOUBLE_EQ(GetObjectVolumeDb(&o), 0.0);
    o.ple_Volume = 0x7FFF;
    EXPECT_NEAR(GetObjectVolumeDb(&o), -6.0207, 1e-4);
    o.ple_Volume = 0;
    EXPECT_EQ(GetObjectVolumeDb(&o), DBL_MIN);
    EXPECT_EQ(GetObjectVolumeDb(nullptr), 0.0);
}

TEST_F(ObjectCommandsTest, SettingTheSameVolumeChangesNothingButStillCentresThePan)
{
    PlayListEntry o{};
    o.ple_Volume = 0xFFFF;
    o.ple_Pan = 0.4f;
    SetObjectVolume(&o, 0xFFFF, true, true, true);
    EXPECT_FALSE(o.ple_Flags & PLE_REDRAW);
    EXPECT_EQ(o.ple_Pan, 0.0f);
    // The flag is read after both calls, so it shows that the pair marks the object for redrawing,
    // not which of the two did.
    ResetObjectVolume(&o, false, false, false);
    SetObjectVolume(&o, 100, false, false, false);
    EXPECT_TRUE(o.ple_Flags & PLE_REDRAW);
}

TEST_F(ObjectCommandsTest, VolumeStepsAndMuteActOnSelectedAudioOnly)
{
    ArrangementBuilder b(2);
    PlayListEntry* video = b.Add(0, 0, 1000, MF_VIDEO);
    PlayListEntry* sound = b.Add(1, 0, 1000, MF_STEREO | MF_FILE);
    PlayListEntry* other = b.Add(1, 2000, 3000, MF_STEREO | MF_FILE);
    for (PlayListEntry* o : {video, sound, other})
        o->ple_Volume = 0xFFFF;
    video->ple_Flags |= PLE_SELECTED;
    sound->ple_Flags |= PLE_SELECTED2; // the secondary selection counts too
    // Two objects are selected, but one command is expected to add a single snapshot.
    const int32_t undos = b.vip->pi_UndoPICount;
    SetSelectedVolumeDb(b.vip, 32813); // -6 dB, whatever the object had
    EXPECT_EQ(sound->ple_Volume, 32845);
    EXPECT_EQ(video->ple_Volume, 0xFFFF);
    EXPECT_EQ(other->ple_Volume, 0xFFFF);
    EXPECT_EQ(b.vip->pi_UndoPICount, undos + 1);
    // This command leaves the volume alone and shows a box. The undo count at the end of the test,
    // still one above the start, covers this call too.
    SetSelectedVolumeDb(b.vip, ID_VOLUME_NOT_IMPLEMENTED);
    EXPECT_EQ(sound->ple_Volume, 32845);
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_EQ(sink.Events(UiEventKind::Box)[0].text, "Not yet implemented.");
    ToggleSelectedMute(b.vip);
    EXPECT_TRUE(sound->ple_Flags & PLE_MUTED);
    EXPECT_FALSE(video->ple_Flags & PLE_MUTED);
    ToggleSelectedMute(b.vip);
    EXPECT_FALSE(sound->ple_Flags & PLE_MUTED);
    EXPECT_EQ(b.vip->pi_UndoPICount, undos + 1); // muting takes no snapshot
}

TEST_F(ObjectCommandsTest, LoopsShrinkToTheUsedPartAndExpandToTheSource)
{
    ArrangementBuilder b(1);
    ProjektInfo* source = FilledWaveProjekt("loop.wav", 100000, 1);
    PlayListEntry* o = b.Add(0, 0, 30000, MF_MONO | MF_FILE);
    PlayFrom(o, source);
    o->ple_Flags |= PLE_LOOP_INIT | PLE_SELECTED;
    // Places the object in its source with a loop over all 100000 samples. A start beyond the loop
    // end is allowed and means that the loop has already run round.
    auto place = [&](int32_t start, int32_t length) {
        o->ple_OrigStartSample = start;
        o->ple_OrigEndSample = start + length;
        o->ple_OrigLoopStart = 0;
        o->ple_OrigLoopEnd = 100000;
    };
    // 250000 is two full passes of 100000 plus 50000, so the 30000 samples used lie at 50000 to
    // 80000 of the source.
    place(250000, 30000);
    const int32_t undos = b.vip->pi_UndoPICount;
    ApplyLoopCommandToSelection(b.vip, true);
    EXPECT_EQ(std::make_tuple(o->ple_OrigLoopStart, o->ple_OrigLoopEnd, o->ple_StartSample, o->ple_EndSample),
              std::make_tuple(50000, 80000, 50000, 80000));
    EXPECT_EQ(b.vip->pi_UndoPICount, undos + 1);
    // Expanding widens the loop again but keeps the start at 50000, so the object still plays the
    // same samples.
    EXPECT_EQ(ExpandLoopToSource(b.vip, o), 1);
    EXPECT_EQ(std::make_tuple(o->ple_OrigLoopStart, o->ple_OrigLoopEnd, o->ple_OrigStartSample, o->ple_OrigEndSample),
              std::make_tuple(0, 100000, 50000, 80000));
    ApplyLoopCommandToSelection(b.vip, false); // already the whole source
    EXPECT_EQ(b.vip->pi_UndoPICount, undos + 1);
    place(250000, 11025); // the loop would be too short
    EXPECT_EQ(ShrinkLoopToUsedPart(b.vip, o), 0);
    place(10, 30000);
    o->ple_OrigLoopStart = 5; // not the whole source
    // 30000 samples were enough for a loop above, so here the loop start of 5 alone causes the
    // refusal.
    EXPECT_EQ(ShrinkLoopToUsedPart(b.vip, o), 0);
}

TEST_F(ObjectCommandsTest, TempoMarkersFromDspMarksAndBarsCopiedFromSelectedObjects)
{
    ArrangementBuilder b(1);
    ProjektInfo* source = FilledWaveProjekt("drums.wav", 50000, 1);
    // Bit 0x01 makes a bar and 0x02 a quarter; with both set (0x03) the bar wins. The mark with
    // 0x04 yields neither marker.
    for (const auto& [status, position] : {std::pair{0x01u, 0u}, {0x02u, 11025u}, {0x04u, 15000u}, {0x03u, 22050u}}) {
        DspMarkerEntry* mark = CreateDspMarkerEntry(__FILE__, __LINE__);
        mark->dm_Status = status;
        mark->dm_Position = position;
        InsertDspMarkerSorted(source, mark);
    }
    AddTempoMarkersFromDspMarks(source);
    std::vector<std::pair<int32_t, int32_t>> markers;
    for (auto* m = FirstEntry<MarkerListEntry>(&source->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_BPM_BAR || m->mle_Type == MARKER_BPM_QUARTER)
            markers.emplace_back(m->mle_Type, m->mle_StartSample);
    EXPECT_EQ(markers, (std::vector<std::pair<int32_t, int32_t>>{
                           {MARKER_BPM_BAR, 0}, {MARKER_BPM_QUARTER, 11025}, {MARKER_BPM_BAR, 22050}}));
    PlayListEntry* o = b.Add(0, 1000, 21000, MF_MONO | MF_FILE);
    PlayFrom(o, source);
    RebuildBarMarkers(b.vip); // nothing selected: no bar markers
    EXPECT_FALSE(HasBarMarker(b.vip));
    o->ple_Flags |= PLE_SELECTED;
    RebuildBarMarkers(b.vip);
    std::vector<int32_t> bars;
    for (auto* m = FirstEntry<MarkerListEntry>(&b.vip->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_BPM_BAR)
            bars.push_back(m->mle_StartSample);
    // The bar at source sample 0 lands on the object's start, 1000. The one at 22050 would land on
    // 23050, past the end at 21000.
    EXPECT_EQ(bars, (std::vector<int32_t>{1000})); // 22050 lies behind the object's end
    DeleteTempoMarkers(source);
    EXPECT_FALSE(HasBarMarker(source));
}

} // namespace
} // namespace editing
