// Recording from a virtual input fed with a known wave file: the take's
// sound as written (hard disk and RAM), its number, marker and range, its
// object placed over what lay beneath, the stop at the size limit, a
// dropped take restoring the target, and the names of take files.
#include "EditingFixture.h"

#include "editing/RecordTakes.h"
#include "editing/WaveProjektObjects.h"

#include "audio/MixKernels.h"
#include "audio/Mixdown.h"
#include "audio/RecordUnit.h"
#include "audio/SampleBase.h"
#include "model/Markers.h"
#include "model/Ranges.h"
#include "platform/media/AudioInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace editing {
namespace {

// One buffer of the 16-bit stereo input is 1024 * 4 = 4096 bytes. The expected sizes below are
// whole multiples of it, because Feed delivers nothing smaller.
constexpr int32_t kBufferFrames = 1024; // per record buffer

// The frames of a wave file's data chunk.
std::vector<uint8_t> WaveData(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The chunks follow the 12-byte RIFF header, each with a 4-byte id and a 4-byte little-endian
    // size. The condition keeps the reads of both inside the file.
    for (size_t at = 12; at + 8 <= file.size();) {
        // The top byte is widened to unsigned before the shift, since a value of 0x80 or more
        // would not fit a signed int after it.
        const uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | uint32_t(file[at + 7]) << 24;
        if (std::memcmp(&file[at], "data", 4) == 0)
            return {file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    file.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(at + 8 + size, file.size()))};
        // Chunk bodies are padded to an even length and the size leaves the pad byte out: a body
        // of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    // A file without a data chunk, or one that could not be read, gives an empty vector, which the
    // size check in SetUp then reports.
    return {};
}

// Puts a virtual input in front of record unit 0. The unit, the recording state, the take settings
// and the capture directory are reached through globals and outlive a test, so SetUp and TearDown
// put them into a known state around each one.
class RecordTakesTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        input_ = work + "/input.wav";
        // The two sines go to separate channels, 440 Hz and 660 Hz, so swapped or doubled channels
        // show up when a take is compared with the input.
        ASSERT_TRUE(loader::Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", input_, "synth", "1", "sine", "440",
                                 "sine", "660", "gain", "-6"}));
        inputData = WaveData(input_);
        // One second is 44100 frames of 2 channels at 2 bytes, 176400 bytes. The longest test
        // feeds 6 * 1024 = 6144 frames, so the input does not run out.
        ASSERT_EQ(inputData.size(), 44100u * 4);
        input.SetSource(inputData, false);
        UseVirtualAudioInput(&input);
        capture = work + "/capture";
        // The directory is stored with a trailing slash, while `capture` has none, so the tests
        // add the slash themselves when they build a path.
        std::snprintf(SampleBase->ssb_CaptureDirectory, MODEL_NAME_LEN, "%s/", capture.c_str());
        unit = GetRecordUnit(0);
        // Starts from the default settings, so the crossfade options one test switches on do not
        // carry over.
        GetRecordTakeSettings() = RecordTakeSettings{};
    }
    void TearDown() override
    {
        // The unit is closed before it is overwritten, while it still holds what was opened.
        CloseRecordUnit(unit);
        *unit = RecordUnit{};
        // The blank unit has replaced the limit too, and the size limit test lowers it, so the
        // normal value is set again for the next user of the unit.
        unit->sizeLimit = RECORD_SIZE_LIMIT;
        GetRecordingState() = RecordingState{};
        // `input` is a member of the fixture and is destroyed with it, so its address must not
        // stay registered.
        UseVirtualAudioInput(nullptr);
        built.reset();
        EditingTest::TearDown();
    }
    // Opens, prepares and starts the unit as the record command does.
    void Start(ProjektInfo* project, uint32_t mode)
    {
        // Only the first target is in use. A test that records into an existing project sets
        // targetProject[0] before calling Start; otherwise the target is left for the preparation
        // to fill.
        unit->targetCount = 1;
        unit->targetEnabled[0] = true;
        unit->targetEnabled[1] = false;
        // The steps build on one another: open, prepare the targets, preload the buffers, start. A
        // failed ASSERT leaves only this helper, so the calling test runs on after it and may
        // report further failures.
        ASSERT_EQ(OpenRecordUnit(unit, 44100, 16, mode, 1, 0, nullptr, kBufferFrames, 4, true), 1);
        ASSERT_EQ(PrepareRecordTargets(unit, project), 1);
        ASSERT_EQ(PreloadRecordUnit(unit, RECORD_BUFFER_RECORD), 1);
        GetRecordingState().recording = true;
        ASSERT_EQ(StartAIU(unit), 1);
    }
    // Creates a wave project of length 0, so its size afterwards comes from the takes alone.
    // Callers check the result for null.
    ProjektInfo* EmptyWaveProjekt(const char* name, uint32_t media)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = media;
        params.nsp_Bits = 16;
        params.nsp_Length = 0;
        params.npp_Name = name;
        params.npp_Folder = work.c_str();
        params.npp_SampleRate = 44100;
        return CreateProjekt(&params, 0);
    }
    // Feeds whole buffers and hands them to the unit.
    void Feed(int buffers)
    {
        for (int i = 0; i < buffers; ++i) {
            // Each buffer is handed on before the next is delivered, so a test can look at the
            // unit's counters between two Feed calls and find them up to date.
            input.Step(kBufferFrames);
            DispatchRecordBuffers(0);
        }
    }
    void Stop(bool keep)
    {
        // The flag goes down before the unit stops, and the take is finished before the unit is
        // closed. `keep` decides between keeping the take and dropping it.
        GetRecordingState().recording = false;
        StopRecordUnit(unit);
        FinishTake(unit, keep, false);
        CloseRecordUnit(unit);
    }
    // The first `frames` frames of the input as a wave file.
    std::string ExpectedWave(int64_t frames)
    {
        // The "s" suffix makes sox count in samples per channel, not seconds, so the cut is exact
        // to the frame. Each call overwrites the same file.
        const std::string path = work + "/expected.wav";
        EXPECT_TRUE(loader::Run({"sox", input_, path, "trim", "0s", std::to_string(frames) + "s"}));
        return path;
    }
    std::vector<std::string> MarkerNames(ProjektInfo* p)
    {
        std::vector<std::string> names;
        for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
            names.emplace_back(m->mle_Name);
        return names;
    }
    // Name, start and end of each range in list order, so the comparisons check the order as well.
    std::vector<std::tuple<std::string, int32_t, int32_t>> Ranges(ProjektInfo* p)
    {
        std::vector<std::tuple<std::string, int32_t, int32_t>> out;
        for (auto* r = FirstEntry<RangeListEntry>(&p->pi_RangeList); r; r = NextEntry(r))
            out.emplace_back(r->rle_LongName, r->rle_Start, r->rle_End);
        return out;
    }

    // `input_` is the path of the wave file; `input` below is the device that plays its data.
    std::string input_, capture;
    std::vector<uint8_t> inputData;
    CVirtualAudioInput input;
    // Points at the shared unit 0 and is not owned by the fixture.
    RecordUnit* unit = nullptr;
    // Filled only by tests that need an arrangement, and released before the base class tears
    // down.
    std::unique_ptr<ArrangementBuilder> built;
};

TEST_F(RecordTakesTest, AHardDiskTakeInAnArrangementHoldsTheInputAndIsPlacedAtTheCursor)
{
    built = std::make_unique<ArrangementBuilder>(2);
    ProjektInfo* vip = built->vip;
    // The arrangement runs at the input's rate, so one recorded frame takes up one position and
    // the lengths can be compared directly.
    vip->pi_Periods = 44100;
    vip->RangeInfo.ri_Left = 5000; // the play cursor without playback
    Start(vip, RECORD_MODE_DISK | RECORD_MODE_STEREO);
    // No target was set beforehand, so this project was made while the targets were prepared.
    ProjektInfo* take = unit->targetProject[0];
    ASSERT_NE(take, nullptr);
    EXPECT_STREQ(take->pi_FileName, "NEW1.HDP");
    Feed(6);
    // bytesLeft grows with what is recorded and is no remainder: 6 * 1024 * 4 = 24576.
    EXPECT_EQ(unit->bytesLeft, 6 * kBufferFrames * 4);
    // At -6 dB the peak is near 16400 of 32767, and a buffer holds about ten periods of 440 Hz, so
    // the threshold leaves a wide margin.
    EXPECT_GT(unit->levelLeft, 10000); // a sine at -6 dB
    Stop(true);

    EXPECT_EQ(take->pi_Size, 6 * kBufferFrames);
    EXPECT_EQ(MarkerNames(take), std::vector<std::string>{"Take1"});
    EXPECT_EQ(Ranges(take), (std::vector<std::tuple<std::string, int32_t, int32_t>>{{"Take1", 0, 6 * kBufferFrames}}));
    // A row is track, start, end, then start and end within the source. The take lies at 5000 to
    // 5000 + 6144 = 11144 and plays its source from 0.
    EXPECT_EQ(Rows(vip), (std::vector<ObjectRow>{{0, 5000, 5000 + 6 * kBufferFrames, 0, 6 * kBufferFrames}}));
    const std::string wave = capture + "/NEW1.WAV";
    ASSERT_TRUE(std::filesystem::exists(wave));
    const auto r = tev::test::RunPythonScript("editing/compare_waves.py", {ExpectedWave(6 * kBufferFrames), wave});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// With playback running the take is written through its pages (the
// playback reads them too) and goes onto a free track at the record start.
TEST_F(RecordTakesTest, ATakeRecordedWhileTheArrangementPlaysHoldsTheInputAndLiesBesideWhatPlayed)
{
    built = std::make_unique<ArrangementBuilder>(2);
    ProjektInfo* vip = built->vip;
    vip->pi_Periods = waveRate = 44100;
    vip->pi_FrameRate = 25.0;
    BuildDitherTable(1, 0.0); // the renderer's conversion to 16 bits
    SampleBase->sb_CurrentWaveProjekt = FilledWaveProjekt("backing.wav", 6000, 2);
    ASSERT_NE(CreateObjectsFromWaveProjekt(vip, 0, 0, WaveObjectStyle{}), nullptr);
    vip->pi_Size = 6000;
    vip->RangeInfo.ri_Left = 0;
    const std::string before = work + "/before.wav";
    // The rendering made before recording is the reference for the one made after three of the six
    // buffers.
    ASSERT_EQ(MixdownToWaveFile(vip, before.c_str(), 6000, false, 0), 1);
    SetRecordOption(OPTION_PLAY_DURING_RECORD, true);
    Start(vip, RECORD_MODE_DISK | RECORD_MODE_STEREO);

    // The arrangement plays (rendered here) between the buffers the input delivers.
    Feed(3);
    const std::string played = work + "/played.wav";
    ASSERT_EQ(MixdownToWaveFile(vip, played.c_str(), 6000, false, 0), 1);
    Feed(3);
    Stop(true);
    SetRecordOption(OPTION_PLAY_DURING_RECORD, false);

    // The recording leaves what plays as it was.
    const auto same = tev::test::RunPythonScript("editing/compare_waves.py", {before, played});
    EXPECT_EQ(same.exitCode, 0) << same.output;
    // The backing fills track 0 from 0 to 6000, so the take goes to track 1, from 0 to 6144.
    EXPECT_EQ(Rows(vip),
              (std::vector<ObjectRow>{{0, 0, 6000, 0, 6000}, {1, 0, 6 * kBufferFrames, 0, 6 * kBufferFrames}}));
    const auto r = tev::test::RunPythonScript("editing/compare_waves.py",
                                              {ExpectedWave(6 * kBufferFrames), capture + "/NEW1.WAV"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(RecordTakesTest, TakesIntoAWaveProjectAreAppendedAndNumberedBehindTheLargestTake)
{
    ProjektInfo* wave = EmptyWaveProjekt("voice.HDP", MF_FILE | MF_WAVEFILE | MF_STEREO);
    ASSERT_NE(wave, nullptr);
    // An empty range is enough to count as a take: with "Take7" present the next one is 8,
    // although no marker of that name exists.
    RangeDescription seven{0, 0, "Take7", ""};
    ASSERT_NE(AddRangeEntry(wave, &seven), nullptr);
    unit->targetProject[0] = wave;
    Start(wave, RECORD_MODE_DISK | RECORD_MODE_STEREO);
    Feed(3);
    Stop(true);
    // The target project is not set again, so the second take relies on the unit still holding it
    // after the close and this call.
    ClearRecordTargetFlags();
    Start(wave, RECORD_MODE_DISK | RECORD_MODE_STEREO);
    Feed(2);
    Stop(true);

    EXPECT_EQ(wave->pi_Size, 5 * kBufferFrames);
    EXPECT_EQ(MarkerNames(wave), (std::vector<std::string>{"Take8", "Take9"}));
    EXPECT_EQ(Ranges(wave),
              (std::vector<std::tuple<std::string, int32_t, int32_t>>{
                  {"Take7", 0, 0}, {"Take8", 0, 3 * kBufferFrames}, {"Take9", 3 * kBufferFrames, 5 * kBufferFrames}}));
    // The input goes on where the first take ended, so both takes together equal its first 5 *
    // 1024 = 5120 frames without a gap.
    const auto r = tev::test::RunPythonScript("editing/compare_waves.py",
                                              {ExpectedWave(5 * kBufferFrames), WrittenWave(wave)});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// The record window's marker text renames the marker set while recording,
// never the take's own markers, and nothing once that marker's project is gone.
TEST_F(RecordTakesTest, TheMarkerTextRenamesOnlyTheMarkerSetWhileRecording)
{
    ProjektInfo* wave = EmptyWaveProjekt("voice.HDP", MF_FILE | MF_WAVEFILE | MF_STEREO);
    ASSERT_NE(wave, nullptr);
    unit->targetProject[0] = wave;
    Start(wave, RECORD_MODE_DISK | RECORD_MODE_STEREO);
    Feed(1);
    SetRecordingMarker(unit, "Verse");
    Feed(1);
    Stop(true);
    // The new marker gets a number in front of its text. The rename below replaces the whole name,
    // number included, and works after the recording has stopped.
    ASSERT_EQ(MarkerNames(wave), (std::vector<std::string>{"Take1", "1 Verse"}));
    RenameRecordingMarker("Chorus");
    EXPECT_EQ(MarkerNames(wave), (std::vector<std::string>{"Take1", "Chorus"}));
    DeleteProjekt(wave);
    RenameRecordingMarker("gone"); // its project went: nothing to rename
}

TEST_F(RecordTakesTest, ARamTakeLandsInTheMemoryPagesAndADroppedTakeRestoresTheTarget)
{
    ProjektInfo* ram = EmptyWaveProjekt("memory.HDP", MF_MEMORY | MF_STEREO);
    ASSERT_NE(ram, nullptr);
    unit->targetProject[0] = ram;
    Start(ram, RECORD_MODE_RAM | RECORD_MODE_STEREO);
    Feed(2);
    Stop(true);
    ASSERT_EQ(ram->pi_Size, 2 * kBufferFrames);
    const std::vector<int32_t> values = Values(FirstEntry<SampleInfo>(&ram->pi_SampleInfoList));
    // 2 * 1024 frames of two channels give 4096 values, interleaved like the input, so both can be
    // compared index by index.
    ASSERT_EQ(values.size(), 4u * kBufferFrames);
    const auto* expected = reinterpret_cast<const int16_t*>(inputData.data());
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i], expected[i]) << "value " << i;

    ClearRecordTargetFlags();
    Start(ram, RECORD_MODE_RAM | RECORD_MODE_STEREO);
    Feed(3);
    Stop(false);
    EXPECT_EQ(ram->pi_Size, 2 * kBufferFrames);
    // si_Size counts values, not frames: 2048 frames * 2 channels = 4096. The three dropped
    // buffers must leave neither the project nor its sample longer than before.
    EXPECT_EQ(FirstEntry<SampleInfo>(&ram->pi_SampleInfoList)->si_Size, 4 * kBufferFrames);
    EXPECT_EQ(MarkerNames(ram), std::vector<std::string>{"Take1"});
}

TEST_F(RecordTakesTest, TheRecordingStopsBeforeABufferWouldPassTheSizeLimit)
{
    built = std::make_unique<ArrangementBuilder>(2);
    built->vip->pi_Periods = 44100;
    // The limit is 12388 bytes. Three buffers take 12288 and a fourth would reach 16384, so
    // recording stops after the third. The spare 100 bytes show that no partial buffer is written
    // to fill the limit.
    unit->sizeLimit = 3 * kBufferFrames * 4 + 100;
    Start(built->vip, RECORD_MODE_DISK | RECORD_MODE_STEREO);
    Feed(5);
    EXPECT_FALSE(GetRecordingState().recording);
    EXPECT_EQ(unit->state, RECORD_UNIT_STOPPED);
    EXPECT_EQ(unit->bytesLeft, 3 * kBufferFrames * 4);
    // The unit has already stopped itself, so only the take remains to be finished here; TearDown
    // closes the unit.
    FinishTake(unit, true, false);
    EXPECT_EQ(unit->targetProject[0]->pi_Size, 3 * kBufferFrames);
}

TEST_F(RecordTakesTest, ATakePunchesInOverTheObjectsBeneathWithCrossfades)
{
    built = std::make_unique<ArrangementBuilder>(2);
    ProjektInfo* vip = built->vip;
    // At 1000 samples per second a millisecond is one sample, so the 20 ms crossfade is 20
    // samples, 10 on either side of each edge of the take.
    vip->pi_Periods = 1000;
    GetRecordTakeSettings().autoCrossfade = true;
    GetRecordTakeSettings().crossfadeMs = 20; // 20 samples
    built->Add(0, 0, 4000, MF_FILE);          // spans the take: split
    built->Add(1, 1200, 1400, MF_FILE);       // under the take: removed
    built->Add(1, 3000, 5000, MF_FILE);       // starts inside the take: trimmed
    PunchInTake(vip, 0, 2, 1000, 0, 2500);    // the take covers [1000, 3500)
    // The take's edges are 1000 and 3500, so the old objects end at 1010 and begin again at 3490.
    // The trimmed object started at 3000, so its source now starts at 3490 - 3000 = 490. The take
    // itself is not among the rows, as this call only makes room for it.
    EXPECT_EQ(Rows(vip), (std::vector<ObjectRow>{
                             {0, 0, 1010, 0, 1010},       // lengthened by half the crossfade
                             {0, 3490, 4000, 3490, 4000}, // from the take's end less half the crossfade
                             {1, 3490, 5000, 490, 2000},
                         }));
    PlayListEntry* first = FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList);
    PlayListEntry* second = NextEntry(first);
    EXPECT_EQ(first->ple_EndOffset, 20);
    EXPECT_EQ(second->ple_StartOffset, 20);
    EXPECT_TRUE(second->ple_Flags & PLE_CROSSFADE);
}

TEST_F(RecordTakesTest, TakeFileNamesCountOnBehindTheTrailingNumber)
{
    // Nothing has been recorded yet, so the directory has to be made before files can be put into
    // it.
    std::filesystem::create_directories(capture);
    for (const char* existing : {"NEW1.WAV", "NEW1000.WAV", "Audio1007.WAV"})
        std::ofstream(capture + "/" + existing) << "x";
    struct Case {
        const char* base;
        const char* expected;
    } cases[] = {{"NEW1", "NEW1001.WAV"}, {"Audio1007", "Audio1008.WAV"}, {"Fresh", "Fresh.WAV"}, {"Song", "Song.WAV"}};
    std::ofstream(capture + "/Song.WAV") << "x";
    // Song's file now exists, so the expectation set in the table no longer holds: a taken name
    // without a number continues at 1000. NEW1 and NEW1000 are both taken, which gives NEW1001,
    // while Fresh is free and stays as it is.
    cases[3].expected = "Song1000.WAV";
    for (const Case& c : cases) {
        char name[MODEL_NAME_LEN];
        std::snprintf(name, sizeof name, "%s.HDP", c.base);
        // `name` is both input and result: the project name goes in and is replaced by the name of
        // the take file.
        ASSERT_TRUE(MakeTakeFileName(nullptr, name, sizeof name, 1, 0)) << c.base;
        EXPECT_STREQ(name, c.expected) << c.base;
    }
    // A take loaded from memory holds its name under ".RAP": the next take
    // of that name, recorded to memory (storage 1 + 1) or to disk, is
    // numbered on.
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_MEMORY | MF_STEREO;
    params.nsp_Length = 10;
    params.npp_Name = "Memory.RAP";
    ProjektInfo* loaded = CreateProjekt(&params, CP_NO_OVERVIEWS);
    ASSERT_NE(loaded, nullptr);
    // No file called Memory exists on disk, so the loaded project alone makes the name count as
    // taken. Storage 2 keeps the .HDP ending and storage 1 gives .WAV.
    for (uint32_t storage : {2u, 1u}) {
        char name[MODEL_NAME_LEN] = "Memory.HDP";
        ASSERT_TRUE(MakeTakeFileName(nullptr, name, sizeof name, 1, storage));
        EXPECT_STREQ(name, storage == 2 ? "Memory1000.HDP" : "Memory1000.WAV");
    }
    DeleteProjekt(loaded);
}

// Without a name the take is named after the movie and the track's number
// as the user counts tracks (a mono pair is one); a movie title ending in a
// number keeps the two apart.
TEST_F(RecordTakesTest, ANewTakeIsNamedAfterTheMovieAndItsTrack)
{
    built = std::make_unique<ArrangementBuilder>(4);
    ProjektInfo* vip = built->vip;
    // Tracks 1 and 2 form one mono pair, so the four tracks count as three for the user: track
    // number 3 is the pair's second half and gives Film2, and number 4 gives Film3.
    built->Track(1)->si_MediaFlags |= MF_TRACK_L;
    built->Track(2)->si_MediaFlags |= MF_TRACK_R;
    std::filesystem::create_directories(capture);
    // Takes the name that track 2 would get, so its case has to number on, from 2 to 2000.
    std::ofstream(capture + "/Disco 2026-12-31 - 2.WAV") << "x";
    struct Case {
        const char* movie;
        int32_t trackNumber;
        const char* expected;
    } const cases[] = {{"Film.MVM", 1, "Film1.WAV"},
                       {"Film.MVM", 3, "Film2.WAV"},
                       {"Film.MVM", 4, "Film3.WAV"},
                       {"Disco 2026-12-31.MVM", 1, "Disco 2026-12-31 - 1.WAV"},
                       {"Disco 2026-12-31.MVM", 2, "Disco 2026-12-31 - 2000.WAV"}};
    for (const Case& c : cases) {
        std::snprintf(vip->pi_FileName, sizeof vip->pi_FileName, "%s", c.movie);
        // The old name must leave no trace in the result, which is built from the movie and the
        // track.
        char name[MODEL_NAME_LEN] = "Old.HDP";
        ASSERT_TRUE(ResetAndMakeTakeFileName(vip, name, sizeof name, c.trackNumber, 1)) << c.movie;
        EXPECT_STREQ(name, c.expected) << c.movie << " " << c.trackNumber;
    }
}

TEST_F(RecordTakesTest, RecordTracksKeepTheirChannelModeStorageAndTakeFileName)
{
    built = std::make_unique<ArrangementBuilder>(3);
    ProjektInfo* vip = built->vip;
    SampleInfo* plain = built->Track(0);
    SampleInfo* stereo = built->Track(1);
    SampleInfo* mono = built->Track(2);
    stereo->si_Channels = 2;
    mono->si_Channels = 1;
    stereo->si_Flags |= SI_TRACK_ARMED;
    mono->si_Flags |= SI_TRACK_ARMED;
    // The first track is not armed, so the search passes over it and returns index 1.
    EXPECT_EQ(FirstRecordTrack(vip), 1);
    EXPECT_EQ(RecordTrackChannelMode(vip), 2); // no mode chosen: as the track's channels
    EXPECT_EQ(RecordTrackStorage(vip), 0);

    // Both setters act on the armed tracks. The unarmed one keeps its storage flag clear, and the
    // one-channel track takes the storage but no channel mode.
    SetRecordTrackChannels(vip, true);
    SetRecordTrackStorage(vip, true);
    EXPECT_EQ(stereo->si_RecordChannelMode, SI_RECORD_MONO);
    EXPECT_EQ(mono->si_RecordChannelMode, 0); // one channel: nothing to choose
    EXPECT_EQ(plain->si_Flags & SI_TRACK_RECORD_RAM, 0u);
    EXPECT_NE(mono->si_Flags & SI_TRACK_RECORD_RAM, 0u);
    EXPECT_EQ(RecordTrackChannelMode(vip), 0);
    EXPECT_EQ(RecordTrackStorage(vip), 1);
    stereo->si_RecordState = 1; // busy: the next record track is first
    EXPECT_EQ(FirstRecordTrack(vip), 2);
    stereo->si_RecordState = 0;
    SetRecordTrackStorage(vip, false);
    SetRecordTrackChannels(vip, false);
    EXPECT_EQ(RecordTrackStorage(vip), 0);
    EXPECT_EQ(RecordTrackChannelMode(vip), 2);

    // The name goes only to the first record track; the other armed track keeps an empty one.
    SetRecordTrackFileName(vip, "Voice3.HDP");
    EXPECT_STREQ(stereo->si_TakeFileName, "Voice3.HDP");
    EXPECT_STREQ(mono->si_TakeFileName, "");
    EXPECT_EQ(TakeProjectNameForTrack(vip, 1, 0x2, true), "Voice3.HDP");
    // The project name is derived from the stored file name: these arguments add an M and change
    // the ending to .RAP. A track without a stored name gives an empty result.
    EXPECT_EQ(TakeProjectNameForTrack(vip, 1, 0, false), "Voice3M.RAP");
    EXPECT_EQ(TakeProjectNameForTrack(vip, 0, 0x2, true), "");
    ProjektInfo* take = EmptyWaveProjekt("Voice3.HDP", MF_FILE | MF_WAVEFILE | MF_STEREO);
    ASSERT_NE(take, nullptr);
    // The target is looked up by name among the loaded projects, so `take` has to exist under the
    // stored name first. When the lookup finds nothing, the earlier target is replaced by null and
    // does not stay behind.
    UpdateTakeProjectForStorage(vip, false);
    EXPECT_EQ(GetRecordUnit(0)->targetProject[0], take);
    UpdateTakeProjectForStorage(vip, true); // no RAM take project of that name is loaded
    EXPECT_EQ(GetRecordUnit(0)->targetProject[0], nullptr);
}

} // namespace
} // namespace editing
