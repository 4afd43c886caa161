/*
 * Checks the audio routines on small generated waves, from single kernels up to whole commands on
 * arrangement objects. The kernel tests pass the first samples of a source and a target project to
 * a resample, stretch or copy routine and compare the values written, some of them through a
 * Python script. The object tests place sources in an arrangement, select the objects, run a
 * request and then follow ple_PI to see whether an object plays a new copy or still its source.
 * Objects are created from the global current wave project, which has to be set first. Tests that
 * replace global service callbacks put them back before they go on.
 */
#include "EditingFixture.h"

#include "editing/ResampledCopies.h"
#include "editing/SampleCopy.h"
#include "editing/SourceAudio.h"
#include "editing/WaveProjektObjects.h"

#include "core/Messages.h"
#include "core/SettingsServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/SmallRecords.h"

#include "audio/RequesterServices.h"
#include "audio/WaveFile.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/ObjectEffectRendering.h"
#include "audiofx/TempoSettings.h"
#include "audiofx/Volume.h"

#include <filesystem>
#include <string>

namespace editing {
namespace {

// Adds to the editing fixture the steps the tests share: placing a selected object, giving it an
// effect chain, rendering it, and making a silent target.
class SampleKernelsTest : public EditingTest {
protected:
    // The selected object, with an audio effect chain, of an arrangement
    // that plays the whole source.
    // A selected object at `start` on `track` playing the whole source.
    static PlayListEntry* SelectedObjectOf(ArrangementBuilder& b, ProjektInfo* source, int32_t start = 0,
                                           int32_t track = 0)
    {
        // CreateObjectsFromWaveProjekt gets no source as an argument and takes it from this
        // global, so it must be set before the call. It stays set afterwards.
        SampleBase->sb_CurrentWaveProjekt = source;
        WaveObjectStyle style;
        PlayListEntry* o = CreateObjectsFromWaveProjekt(b.vip, start, track, style);
        if (o)
            o->ple_Flags |= PLE_SELECTED;
        // May be null if no object was made, so the callers check it before use.
        return o;
    }
    // Both rates are set before the object is created. A null object is passed through without
    // touching its effects.
    static PlayListEntry* SelectedObjectWithEffects(ArrangementBuilder& b, ProjektInfo* source)
    {
        // At the source's rate, so that the object plays it sample for sample.
        b.vip->pi_Periods = source->pi_Periods = 44100;
        PlayListEntry* o = SelectedObjectOf(b, source);
        if (o)
            InitObjectAudioFX(b.vip, o, nullptr, 0);
        return o;
    }
    // Renders whatever is selected in the project, so other objects must be unselected if they are
    // to stay as they are. A failure is reported but does not stop the test.
    static void RenderSelectedObjects(ProjektInfo* vip)
    {
        ProcessRequest request;
        request.project = vip;
        request.command = PROCESS_RENDER_EFFECTS;
        EXPECT_EQ(ProcessSelectedObjectsAudio(request, false), 0);
    }
    // Makes a wave of the wanted size and overwrites its values with zero. On such a target, a
    // value that is not zero was written by the routine under test, and a zero beside the copied
    // range shows it was left alone.
    ProjektInfo* EmptyWave(const char* name, int32_t frames, int channels = 1)
    {
        ProjektInfo* p = FilledWaveProjekt(name, frames, channels);
        SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        VPointer* w = CreateShortPointer(s, 0, VP_WRITE, __FILE__, __LINE__);
        for (int64_t i = 0; i < s->si_Size; ++i)
            WriteSampleFromFloat(w, 0.0f);
        FreeVPointer(w, __FILE__, __LINE__);
        return p;
    }
    // The tests look at the first sample of a project only; it has to exist, as the result is used
    // directly.
    static SampleInfo* First(ProjektInfo* p) { return FirstEntry<SampleInfo>(&p->pi_SampleInfoList); }
};

TEST_F(SampleKernelsTest, ResamplerMatchesLinearInterpolation)
{
    // The factor is target length over source length: 1000 frames become 2000, 1500 and 750. These
    // factors are exact in binary, so the cast to int32_t cuts nothing off.
    for (double factor : {2.0, 1.5, 0.75}) {
        // Keeps the files of the three rounds apart, for example src150.wav for 1.5.
        const std::string tag = std::to_string(int(factor * 100));
        ProjektInfo* source = FilledWaveProjekt(("src" + tag + ".wav").c_str(), 1000, 1);
        ProjektInfo* target = EmptyWave(("dst" + tag + ".wav").c_str(), int32_t(1000 * factor));
        ResampleShort(First(source), First(target), factor);
        const auto r = tev::test::RunPythonScript("editing/check_resample.py",
                                                  {WrittenWave(source), WrittenWave(target), std::to_string(factor)});
        EXPECT_EQ(r.exitCode, 0) << factor << ": " << r.output;
    }
}

// Samples of 24 bits (held as floats) are interpolated like 16-bit ones:
// at half the rate, value k lies on source frame 2k + 2.
TEST_F(SampleKernelsTest, ATwentyFourBitSourceResamplesToItsOwnValues)
{
    ProjektInfo* source = FilledWaveProjekt("deep.wav", 1000, 1, 24);
    ASSERT_NE(source, nullptr);
    // Makes sure that the wave really takes the four-byte path, or the comparison below would
    // prove nothing about it.
    ASSERT_EQ(First(source)->si_BytesPerSample, 4);
    source->pi_Periods = 44100;
    ProjektInfo* copy = CreateResampledCopy(source, 22050, nullptr);
    ASSERT_NE(copy, nullptr);
    const std::vector<int32_t> in = Values(First(source)), out = Values(First(copy));
    ASSERT_EQ(out.size(), 500u);
    // The last value is left out: for k = 499 the source frame would be 1000, one past the last
    // frame 999. A difference of 1 is allowed for rounding.
    for (size_t k = 0; k + 1 < out.size(); ++k)
        ASSERT_NEAR(out[k], in[2 * k + 2], 1) << k;
}

// A copy at another rate is made once, beside its source and named after
// the rate, and found again while it is open.
TEST_F(SampleKernelsTest, ResampledCopiesAreNamedByTheirRateAndFoundAgain)
{
    ProjektInfo* source = FilledWaveProjekt("take.wav", 1000, 1);
    source->pi_Periods = 44100;
    // The source gets a full path in the work folder, as the copy's place and name derive from the
    // source's file.
    std::snprintf(source->pi_SourceFileName, sizeof source->pi_SourceFileName, "%s/take.wav", work.c_str());
    // The source's own rate and a rate of 0 both need no copy and give back the source itself.
    EXPECT_EQ(GetResampledWaveProject(source, 44100, false), source);
    EXPECT_EQ(GetResampledWaveProject(source, 0, false), source);
    // The rate appears in whole kHz with at least two digits: 8000 gives 08, and 22050 gives 22
    // below.
    EXPECT_EQ(ResampledFileName("/a/take.wav", 8000), "/a/take#08kHz.wav");
    ProjektInfo* copy = GetResampledWaveProject(source, 22050, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->pi_FileName, "take#22kHz.wav");
    EXPECT_EQ(copy->pi_Periods, 22050);
    EXPECT_EQ(copy->pi_Size, 500);
    // The same pointer shows that the open copy was found and no second one was made.
    EXPECT_EQ(GetResampledWaveProject(source, 22050, false), copy);
    const auto r = tev::test::RunPythonScript("editing/check_resample.py",
                                              {WrittenWave(source), WrittenWave(copy), std::to_string(0.5)});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// Escape on the progress display (which then answers nonzero) ends a copy
// at another rate: nothing is left in its folder and the next copy is whole.
TEST_F(SampleKernelsTest, ACancelledResampledCopyLeavesNoFileAndTheNextOneRunsWhole)
{
    // Long enough for the copy to look at the display at least twice before it is done.
    ProjektInfo* source = FilledWaveProjekt("long.wav", 600000, 1);
    source->pi_Periods = 44100;
    const std::string folder = work + "/resam";
    std::filesystem::create_directories(folder);
    // The whole table is saved, as two of its callbacks are replaced; it goes back before the
    // second copy, which must not be cancelled.
    const RequesterServices before = GetRequesterServices();
    // The replacement callbacks capture nothing, so what they record lives in statics. These
    // outlast the test and are reset by hand.
    static int looks;
    looks = 0;
    static std::string title;
    title.clear();
    GetRequesterServices().ProgressOpen = [](const char* text, int) { title = text; };
    // The first look answers 0 and lets the copy go on; the second answers 1 and cancels it while
    // it is under way.
    GetRequesterServices().ProgressSetPos = [](int64_t, int64_t, int64_t) { return ++looks >= 2 ? 1 : 0; };
    EXPECT_EQ(CreateResampledCopy(source, 22050, folder.c_str()), nullptr);
    EXPECT_EQ(title, std::string(LoadResString(1545))) << "the display shows what runs";
    EXPECT_GE(looks, 2) << "the copy looked at the display while it ran";
    // The streamed part is evaluated only on failure, so the iterator is read only when the folder
    // does hold an entry.
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << std::filesystem::directory_iterator(folder)->path();
    GetRequesterServices() = before;
    ProjektInfo* copy = CreateResampledCopy(source, 22050, folder.c_str());
    ASSERT_NE(copy, nullptr);
    // 600000 frames at 44100 become 300000 at 22050, so nothing of the cancelled run has shortened
    // this one.
    EXPECT_EQ(copy->pi_Size, 300000);
}

TEST_F(SampleKernelsTest, SpliceStretchByOneCopiesAndAboveTheLimitLeavesTheTarget)
{
    ProjektInfo* source = FilledWaveProjekt("src.wav", 5000);
    ProjektInfo* same = EmptyWave("same.wav", 5000, 2);
    // At factor 1.0 source and target have the same length, and the result must match value for
    // value.
    SpliceStretchShort(First(source), First(same), 1.0);
    EXPECT_EQ(Values(First(same)), Values(First(source)));
    ProjektInfo* untouched = EmptyWave("untouched.wav", 5000, 2);
    // 251 is over the limit, so the call must return without writing; the target still holds its
    // 5000 stereo frames as 10000 zeros.
    SpliceStretchShort(First(source), First(untouched), 251.0);
    EXPECT_EQ(Values(First(untouched)), std::vector<int32_t>(10000, 0));
    // Stretched and squeezed, the whole target length is written and it
    // begins with the source.
    const std::vector<int32_t> original = Values(First(source));
    for (double factor : {0.5, 2.0}) {
        // The target is sized for the factor beforehand: 2500 frames for 0.5 and 10000 for 2.0.
        // The names become x5.wav and x20.wav.
        ProjektInfo* out = EmptyWave(("x" + std::to_string(int(factor * 10)) + ".wav").c_str(), int32_t(5000 * factor),
                                     2);
        SpliceStretchShort(First(source), First(out), factor);
        const std::vector<int32_t> v = Values(First(out));
        // Compares 100 values, which are the first 50 stereo frames.
        EXPECT_EQ(std::vector<int32_t>(v.begin(), v.begin() + 100),
                  std::vector<int32_t>(original.begin(), original.begin() + 100));
        // The target was all zeros, so a last value other than zero shows that the stretch wrote
        // up to the end.
        EXPECT_NE(v.back(), 0) << factor;
    }
}

TEST_F(SampleKernelsTest, EightBitSpliceStretchDoesNotDependOnAnEarlierSixteenBitOne)
{
    ProjektInfo* bytes = FilledWaveProjekt("bytes.wav", 8000, 2, 8);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(First(bytes)->si_BytesPerSample, 1);
    // Stretches the same 8-bit source into a new target of 8000 * 1.5 = 12000 frames, so two calls
    // can differ only through state kept between them.
    auto stretched = [&](const char* name) {
        ProjektInfo* out = FilledWaveProjekt(name, 12000, 2, 8);
        SpliceStretchByte(First(bytes), First(out), 1.5);
        return Values(First(out));
    };
    const std::vector<int32_t> first = stretched("first.wav");
    ProjektInfo* words = FilledWaveProjekt("words.wav", 4000);
    ProjektInfo* wordsOut = EmptyWave("wordsout.wav", 2000, 2);
    // Runs a 16-bit stretch with another factor and length between the two 8-bit ones, to disturb
    // whatever the kernels might share.
    SpliceStretchShort(First(words), First(wordsOut), 0.5);
    EXPECT_EQ(stretched("second.wav"), first);
}

TEST_F(SampleKernelsTest, CopiesStopAtTheShorterEndAndCopyOverviewsScaled)
{
    ProjektInfo* source = FilledWaveProjekt("src.wav", 3000, 1);
    ProjektInfo* target = EmptyWave("dst.wav", 1000);
    // 2500 asked from 2000 on: only up to the source's end, and then only
    // as far as the target reaches from 100.
    CopySampleMem(First(source), First(target), 2000, 100, 2500, 1555);
    const std::vector<int32_t> v = Values(First(target));
    // Frame 99 lies just before the target position and must stay silent.
    EXPECT_EQ(v[99], 0);
    EXPECT_EQ(v[100], Value16(2000));
    // The source has 3000 - 2000 = 1000 frames left and the target 1000 - 100 = 900, so 900 are
    // copied and the last one is source frame 2000 + 899 = 2899.
    EXPECT_EQ(v[999], Value16(2899));
    // A move down inside one sample.
    CopySampleMem(First(source), First(source), 1000, 0, 500, 1555);
    // The last of the 500 moved frames comes from 1000 + 499.
    EXPECT_EQ(Values(First(source))[499], Value16(1499));
    // And up, overlapping.
    ProjektInfo* up = FilledWaveProjekt("up.wav", 2000, 1);
    // Source 0 to 999 and target 300 to 1299 share the frames 300 to 999. Copied from the front,
    // those would be overwritten before they are read, and frame 600 would get the value of frame
    // 0 instead of 300.
    CopySampleMemUp(First(up), First(up), 0, 300, 1000, 1555);
    const std::vector<int32_t> u = Values(First(up));
    EXPECT_EQ(u[300], Value16(0));
    // The last frame, 300 + 999, still has its original value, so it was read before the move
    // reached it.
    EXPECT_EQ(u[1299], Value16(999));
}

// Samples of 24 bits hold four bytes a value: both directions copy them as
// they are. Between samples of other widths nothing is copied.
TEST_F(SampleKernelsTest, DeepSamplesCopyTheirValuesAndSamplesOfOtherWidthsNone)
{
    ProjektInfo* deep = FilledWaveProjekt("deep.wav", 3000, 1, 24);
    ProjektInfo* other = FilledWaveProjekt("deep2.wav", 1000, 1, 24);
    ASSERT_EQ(First(deep)->si_BytesPerSample, 4);
    // Taken before any copy, because the upward move below changes this sample itself and is
    // compared with its old values.
    const std::vector<int32_t> in = Values(First(deep));
    CopySampleMem(First(deep), First(other), 2000, 100, 500, 1555);
    std::vector<int32_t> v = Values(First(other));
    EXPECT_EQ(std::vector<int32_t>(v.begin() + 100, v.begin() + 600),
              std::vector<int32_t>(in.begin() + 2000, in.begin() + 2500));
    CopySampleMemUp(First(deep), First(deep), 0, 300, 1000, 1555);
    v = Values(First(deep));
    EXPECT_EQ(std::vector<int32_t>(v.begin() + 300, v.begin() + 1300),
              std::vector<int32_t>(in.begin(), in.begin() + 1000));

    ProjektInfo* shallow = EmptyWave("shallow.wav", 1000);
    CopySampleMem(First(deep), First(shallow), 0, 0, 500, 1555);
    EXPECT_EQ(Values(First(shallow)), std::vector<int32_t>(1000, 0));
    // The sample still holds values from the first copy, so it is compared with its present state
    // and not with zeros.
    const std::vector<int32_t> before = Values(First(other));
    CopySampleMem(First(shallow), First(other), 0, 0, 500, 1555);
    EXPECT_EQ(Values(First(other)), before);
}

TEST_F(SampleKernelsTest, ProcessingSelectedObjectsMakesOneCopyPerSource)
{
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    ProjektInfo* source = FilledWaveProjekt("take.wav", 2000, 1);
    PlayListEntry* objects[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The objects start at 0, 3000 and 6000 on tracks 0, 1 and 0. Each is 2000 frames long, so
        // none overlaps another.
        objects[i] = SelectedObjectOf(b, source, i * 3000, i % 2);
        ASSERT_NE(objects[i], nullptr);
    }
    // What the copy takes along besides the sound: the file's texts, the
    // beat and peak markers and where the views stood.
    DupStringMem(&source->pi_InfoArtist, "Banda");
    for (uint32_t position : {100u, 900u}) {
        DspMarkerEntry* beat = CreateDspMarkerEntry(__FILE__, __LINE__);
        beat->dm_Status = 0x04;
        beat->dm_Position = position;
        // Appending keeps the markers in order of position and counts them, which the check on the
        // last entry relies on.
        AddTailNode(&source->pi_DspMarkerList, beat, &source->pi_DspMarkerCount, 0);
    }
    First(source)->si_Views[1].tv_FirstPos = 500;
    First(source)->si_Views[1].tv_Height = 64;
    ProcessRequest request;
    request.project = b.vip;
    request.command = PROCESS_REVERSE;
    EXPECT_EQ(ProcessSelectedObjectsAudio(request, false), 0);
    // Taken from the first object; the other two must point to the very same project, not to equal
    // copies of their own.
    ProjektInfo* copy = objects[0]->ple_PI;
    ASSERT_NE(copy->pi_InfoArtist, nullptr);
    EXPECT_STREQ(copy->pi_InfoArtist, "Banda");
    ASSERT_EQ(copy->pi_DspMarkerCount, 2);
    // The marker is still at 900 in the copy: its position is taken over as it was, although the
    // sound is reversed.
    EXPECT_EQ(LastEntry<DspMarkerEntry>(&copy->pi_DspMarkerList, copy->pi_DspMarkerCount)->dm_Position, 900u);
    EXPECT_EQ(First(copy)->si_Views[1].tv_FirstPos, 500);
    EXPECT_EQ(First(copy)->si_Views[1].tv_Height, 64);
    // Without this the checks on texts, markers and views would also pass if the object still
    // played its source.
    ASSERT_NE(copy, source);
    EXPECT_EQ(objects[1]->ple_PI, copy);
    EXPECT_EQ(objects[2]->ple_PI, copy);
    EXPECT_TRUE(objects[2]->ple_Flags & PLE_SELECTED);
    // The copy's name is the source's base name with a three-digit number, starting at 000.
    EXPECT_STREQ(copy->pi_FileName, "take000.hdp");
    const std::vector<int32_t> reversed = Values(First(copy));
    ASSERT_EQ(reversed.size(), 2000u);
    EXPECT_EQ(reversed.front(), Value16(1999));
    EXPECT_EQ(reversed.back(), Value16(0));
    std::string name;
    ASSERT_EQ(MakeUniqueWaveName(MF_FILE, "/media/take.avi", work.c_str(), name), 1);
    EXPECT_EQ(name, "take001.hdp"); // take000 is an open wave project there
}

TEST_F(SampleKernelsTest, ReversingInPlaceReversesASharedSourceOnceAndMirrorsEveryObject)
{
    ArrangementBuilder b(1);
    b.vip->pi_Periods = 44100;
    ProjektInfo* source = FilledWaveProjekt("take.wav", 2000, 1);
    PlayListEntry* objects[2] = {};
    for (int i = 0; i < 2; ++i) {
        objects[i] = SelectedObjectOf(b, source, i * 3000, 0);
        ASSERT_NE(objects[i], nullptr);
    }
    // Cuts the second object down to source frames 0 to 500. Its end in the arrangement has to
    // move as well, to 3000 + 500, so that length and source range agree.
    objects[1]->ple_OrigStartSample = objects[1]->ple_StartSample = 0;
    objects[1]->ple_OrigEndSample = objects[1]->ple_EndSample = 500;
    objects[1]->ple_TempEndZeit = objects[1]->ple_EndZeit = objects[1]->ple_StartZeit + 500;
    const auto savedOptions = GetSettingsServices().GetProgramOptionFlags;
    // Replaces the program options for this one call; the saved function goes back right after it.
    GetSettingsServices().GetProgramOptionFlags = [] { return uint32_t(0x100000); }; // edit wave files in place
    static int redraws;
    redraws = 0;
    const auto savedRedraw = GetViewServices().RedrawArrangement;
    GetViewServices().RedrawArrangement = [](ProjektInfo*, int) { ++redraws; };
    ProcessRequest request;
    request.project = b.vip;
    request.command = PROCESS_REVERSE;
    EXPECT_EQ(ProcessSelectedObjectsAudio(request, true), 0);
    // Both callbacks are restored before the checks, because a failing ASSERT leaves the test at
    // once and would skip it.
    GetViewServices().RedrawArrangement = savedRedraw;
    GetSettingsServices().GetProgramOptionFlags = savedOptions;
    // One redraw for the whole command, although two objects were changed.
    EXPECT_EQ(redraws, 1);
    // In place means that no copy is made: both objects still play the source project.
    EXPECT_EQ(objects[0]->ple_PI, source);
    EXPECT_EQ(objects[1]->ple_PI, source);
    const std::vector<int32_t> reversed = Values(First(source));
    ASSERT_EQ(reversed.size(), 2000u);
    // The two objects share this source. Reversed once per object it would be back in its old
    // order and begin with frame 0.
    EXPECT_EQ(reversed.front(), Value16(1999));
    // The first 500 frames of the source are now its last ones.
    EXPECT_EQ(objects[1]->ple_OrigStartSample, 1500);
    // Mirrored in 2000 frames, the range 0 to 500 becomes 2000 - 500 = 1500 to 2000 - 0 = 2000.
    EXPECT_EQ(objects[1]->ple_OrigEndSample, 2000);
    for (PlayListEntry* o : objects)
        EXPECT_TRUE(o->ple_Flags & PLE_SELECTED);
}

// A stretch moves the markers with the sound and notes the tempo it
// started from; a source without a tempo is stretched all the same.
TEST_F(SampleKernelsTest, APitchShiftKeepsTheLengthAndATimeStretchScalesTheTempo)
{
    // One command with the values expected in the copy. A tempo above 0 also tells the test to
    // give the source a tempo, which is 120 whatever the expected value.
    struct Case {
        int32_t command;
        // The size is checked as a range, since a command may yield a frame or two more than the
        // exact length.
        int32_t minSize, maxSize;
        double tempo;
        int32_t marker;
        double initialTempo;
    };
    // With factor 2, the pitch shift keeps length, tempo and marker. The stretch doubles 2000
    // frames to 4000, halves the tempo from 120 to 60 and moves the marker from 1000 to 2000.
    // Without a tempo the length still doubles, but the marker is expected to stay at 1000.
    for (const Case& c : {Case{PROCESS_PITCHSHIFT, 2000, 2002, 120.0, 1000, 0.0},
                          Case{PROCESS_TIMESTRETCH, 4000, 4001, 60.0, 2000, 60.0},
                          Case{PROCESS_TIMESTRETCH, 4000, 4001, 0.0, 1000, 0.0}}) {
        ArrangementBuilder b(1);
        b.vip->pi_Periods = 44100;
        ProjektInfo* source = FilledWaveProjekt("tone.wav", 2000, 1);
        SetCursorEntry(source, "verse", MARKER_GENERAL, 1000, 0);
        // The tempo is edited in this block and not in the project: read from the source, changed,
        // then written back before the object is created.
        PakoInfo block;
        PakoInfoFromProject(block, source);
        if (c.tempo > 0) {
            ASSERT_TRUE(SetSampleTempo(&block, 120.0, false));
            ASSERT_TRUE(CopyTempoToAutoPatch(&block)); // the copy's tempo is set over a patch tempo
        }
        PakoInfoToProject(block, source);
        PlayListEntry* o = SelectedObjectOf(b, source);
        ASSERT_NE(o, nullptr);
        ProcessRequest request;
        request.project = b.vip;
        request.command = c.command;
        request.factor = 2.0f;
        EXPECT_EQ(ProcessSelectedObjectsAudio(request, false), 0);
        ProjektInfo* copy = o->ple_PI;
        ASSERT_NE(copy, source) << c.command;
        EXPECT_GE(copy->pi_Size, c.minSize) << c.command;
        EXPECT_LE(copy->pi_Size, c.maxSize) << c.command;
        // The block is used again, now filled from the copy, so the tempo read is the copy's.
        PakoInfoFromProject(block, copy);
        EXPECT_DOUBLE_EQ(GetSampleTempo(&block, 0), c.tempo) << c.command;
        EXPECT_TRUE(IsProjectNamed(copy)) << c.command;
        std::vector<int32_t> markers;
        // Start and end markers are skipped, which leaves only the "verse" marker set above.
        for (auto* m = FirstEntry<MarkerListEntry>(&copy->pi_CursorList); m; m = NextEntry(m))
            if (m->mle_Type != MARKER_START && m->mle_Type != MARKER_END)
                markers.push_back(m->mle_StartSample);
        EXPECT_EQ(markers, std::vector<int32_t>{c.marker}) << c.command;
        EXPECT_DOUBLE_EQ(copy->pi_BPMInitial, c.initialTempo) << c.command;
    }
}

TEST_F(SampleKernelsTest, RenderingAnObjectsEffectsWritesThemIntoItsOwnCopy)
{
    ArrangementBuilder b(1);
    ProjektInfo* source = FilledWaveProjekt("voice.wav", 3000, 2);
    PlayListEntry* o = SelectedObjectWithEffects(b, source);
    ASSERT_NE(o, nullptr);
    // Set up from the arrangement before the effect is built on it.
    AFXPlaySpec playSpec;
    InitPlaySpec(&playSpec, b.vip);
    // Gain 0.5 for the left channel and 0.25 for the right; different values would reveal swapped
    // channels. The effect is handed to the chain and not deleted here.
    GetObjectChain(o, 1)->AddEffect(new CVolume(&playSpec, 0.5f, 0.25f));
    RenderSelectedObjects(b.vip);
    ProjektInfo* copy = o->ple_PI;
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->pi_Size, 3000); // no tail: the volume has none
    const std::vector<int32_t> rendered = Values(First(copy));
    ASSERT_EQ(rendered.size(), 6000u);
    // Picks values at both ends and in between from the 6000 interleaved ones; 4096 * 2 % 6000 is
    // 2192.
    for (size_t i : {size_t(0), size_t(1), size_t(2001), size_t(4096 * 2 % 6000), size_t(5998), size_t(5999)}) {
        // Odd indexes are the right channel, so value 2001 is expected at a quarter and value 2192
        // at half.
        const float gain = i % 2 ? 0.25f : 0.5f;
        EXPECT_NEAR(rendered[i], Value16(int64_t(i)) * gain, 1.0) << i;
    }
    // The object now plays its copy from the first frame to the last.
    EXPECT_EQ(std::make_pair(o->ple_StartSample, o->ple_EndSample), std::make_pair(0, 3000));
    EXPECT_EQ(o->ple_OrigEndSample, 3000);
}

// Applying one object's effects renders that object alone through the
// document's block command: another selected object keeps its source and
// its selection, and the applied object's effects come off.
TEST_F(SampleKernelsTest, ApplyingAnObjectsEffectsRendersThatObjectAlone)
{
    ArrangementBuilder b(1);
    ProjektInfo* voice = FilledWaveProjekt("voice.wav", 3000, 2);
    PlayListEntry* o = SelectedObjectWithEffects(b, voice);
    ProjektInfo* drums = FilledWaveProjekt("drums.wav", 2000, 2);
    SampleBase->sb_CurrentWaveProjekt = drums;
    // Starts at 5000, clear of the first object, which ends at 3000.
    PlayListEntry* other = CreateObjectsFromWaveProjekt(b.vip, 5000, 0, WaveObjectStyle{});
    ASSERT_TRUE(o && other);
    other->ple_Flags |= PLE_SELECTED;
    AFXPlaySpec playSpec;
    InitPlaySpec(&playSpec, b.vip);
    GetObjectChain(o, 1)->AddEffect(new CVolume(&playSpec, 0.5f, 0.5f));

    // A second arrangement that does not hold the object. The call on it must change neither the
    // source nor the effects, which the next two checks show.
    ArrangementBuilder elsewhere(1);
    ApplyObjectAudioFX(elsewhere.vip, o, true); // not its arrangement: nothing
    EXPECT_EQ(o->ple_PI, voice);
    EXPECT_NE(o->ple_AudioFX, nullptr);

    ApplyObjectAudioFX(b.vip, o, true);
    ASSERT_NE(o->ple_PI, voice);
    // The effects are now part of the sound; left on the object, they would be applied a second
    // time on playback.
    EXPECT_EQ(o->ple_AudioFX, nullptr);
    const std::vector<int32_t> rendered = Values(First(o->ple_PI));
    ASSERT_EQ(rendered.size(), 6000u);
    for (size_t i : {size_t(0), size_t(3001), size_t(5999)})
        EXPECT_NEAR(rendered[i], Value16(int64_t(i)) * 0.5f, 1.0) << i;
    EXPECT_EQ(other->ple_PI, drums);
    // Both flags are masked, so the test demands that the object is selected again and that no
    // PLE_WAS_SELECTED is left behind.
    EXPECT_EQ(other->ple_Flags & (PLE_SELECTED | PLE_WAS_SELECTED), PLE_SELECTED);
}

TEST_F(SampleKernelsTest, ARenderedStretchAndPitchShiftMoveTheMarkersAndTheKey)
{
    ArrangementBuilder b(1);
    ProjektInfo* source = FilledWaveProjekt("song.wav", 4000, 2);
    std::snprintf(source->pi_Pako.pako_Harmony, sizeof source->pi_Pako.pako_Harmony, "C");
    SetCursorEntry(source, "verse", MARKER_GENERAL, 1000, 0);
    SetCursorEntry(source, "chorus", MARKER_GENERAL, 3000, 0);
    PlayListEntry* o = SelectedObjectWithEffects(b, source);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(SetPlayListEntryTSPSResParams(o, 2.0, 2.0, TSPS_RES_FLAG_UPDATE | TSPS_RES_FLAG_TEMPO_PITCH, b.vip));
    // Makes sure the setting has reached the object before rendering, so a failure further down
    // points to the rendering.
    ASSERT_DOUBLE_EQ(GetPlayListEntryPitchFactor(o, TIME_FACTOR_TOTAL), 2.0);
    RenderSelectedObjects(b.vip);
    ProjektInfo* copy = o->ple_PI;
    ASSERT_NE(copy, source);
    // The key is rewritten in the copy, from C to D.
    EXPECT_STREQ(copy->pi_Pako.pako_Harmony, "D");
    // Type, position and name are collected together, because the rendering is expected to change
    // all three.
    std::vector<std::tuple<int32_t, int32_t, std::string>> markers;
    for (auto* m = FirstEntry<MarkerListEntry>(&copy->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type != MARKER_START && m->mle_Type != MARKER_END)
            markers.emplace_back(m->mle_Type, m->mle_StartSample, m->mle_Name);
    using Marker = std::tuple<int32_t, int32_t, std::string>;
    // Both positions are halved, 1000 to 500 and 3000 to 1500: factor 2 makes the sound shorter
    // here, while PROCESS_TIMESTRETCH with factor 2 makes it longer. The general markers "verse"
    // and "chorus" are expected as beat markers named "Beat".
    EXPECT_EQ(markers, (std::vector<Marker>{{MARKER_BEAT, 500, "Beat"}, {MARKER_BEAT, 1500, "Beat"}}));
}

} // namespace
} // namespace editing
