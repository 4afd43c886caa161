/*
 * Places files of several kinds (sound, video, pictures, takes, a 3D series) into small
 * arrangements and compares the result with expected rows. A row reads track, start, end, then the
 * part of the material that is played, counted in samples per channel at 44100. Subsystems outside
 * the adding code are reached through global tables of function hooks; tests set captureless
 * lambdas there, so what these record lives in static variables, and a hook has to be put back
 * before another test runs. Refusals are read from the event sink, loaded projects from
 * SampleBase, which is shared by the arrangements of a test.
 */
#include "EditingFixture.h"

#include "projectfiles/VideoDescription.h"

#include "editing/AddFile.h"
#include "editing/EditingServices.h"
#include "editing/InsertModes.h"
#include "editing/ObjectColors.h"
#include "editing/WaveProjektObjects.h"

#include "model/Markers.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/TakeFiles.h"
#include "projectfiles/VideoDescription.h"

#include "import/FileKinds.h"
#include "core/File.h"
#include "core/ProgramOptions.h"
#include "video/JpxPictures.h"
#include "pictures/FrameCache.h"
#include "import/ImportController.h"
#include "audio/ImportServices.h"
#include "listeners/AudioEngineServices.h"
#include "audio/RequesterServices.h"
#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "listeners/PictureServices.h"
#include "listeners/ViewServices.h"
#include "listeners/VideoServices.h"
#include "model/TitleServices.h"

namespace editing {
namespace {

class AddFileTest : public EditingTest {
protected:
    // Gives the path both as the file and as its name, and returns the placed object, or null when
    // the file is refused. ENDLESS as the position appends to the track; the ADD_ flags change how
    // position, track and redraw are treated.
    PlayListEntry* Add(const std::string& path, int32_t track, int32_t position, ProjektInfo* vip, uint32_t flags = 0)
    {
        return AddFileToArrangement(path.c_str(), path.c_str(), track, position, vip, INSERT_OPTION_UPDATE_END,
                                    IsInsertableFileType(40), 0, flags, -1);
    }
};

// Lengths count samples per channel, not both channels together: 0.5 s at 44100 is 22050 although
// the tone is stereo. The second object therefore starts at 22050, where the first one ends.
TEST_F(AddFileTest, AppendedWaveFilesFollowEachOtherAndShareTheLoadedWaveProject)
{
    ArrangementBuilder b(4);
    b.vip->pi_Periods = 44100;
    const std::string wav = Tone("tone.wav", 44100, 2, 0.5);
    PlayListEntry* first = Add(wav, 0, ENDLESS, b.vip);
    ASSERT_NE(first, nullptr);
    PlayListEntry* second = Add(wav, 0, ENDLESS, b.vip);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ple_PI, first->ple_PI); // found loaded, not loaded again
    // One project serves both objects, so editing code must not take a project as belonging to a
    // single object.
    EXPECT_EQ(SampleBase->sb_ProjektCount, 1);
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 0, 22050, 0, 22050}, {0, 22050, 44100, 0, 22050}}));
    EXPECT_EQ(first->ple_Group, 0); // one sample: no group
    EXPECT_FALSE(first->ple_Flags & PLE_NEW_OBJECT);
    // The low five bits of the name key choose one of 32 colours, so a file gets the same colour
    // each time it is added.
    EXPECT_EQ(first->ple_FGColor, SampleBase->sb_ObjectFGColors[ComputeFileNameKey(wav.c_str()) & 31]);
    // The arrangement's size follows the end of the last object: 22050 + 22050.
    EXPECT_EQ(b.vip->pi_Size, 44100);
}

// A refused file must come through the attempt byte for byte the same. The second round meets
// whatever the first one left in memory and on disc, so a failed load may not change the outcome
// of the next.
TEST_F(AddFileTest, AWaveFileThatCannotBeReadIsLeftAsItWas)
{
    ArrangementBuilder b(4);
    b.vip->pi_Periods = 44100;
    // 32-bit sound in the extensible wave header, as sox and many programs write it.
    const std::string wav = work + "/wide.wav";
    const auto made = tev::test::RunCommand(
        {"sox", "-n", "-r", "44100", "-c", "2", "-b", "32", wav, "synth", "0.5", "sine", "440"});
    // Without this check a failed sox run would leave no file, and the null result below would
    // prove nothing about the header.
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string before = tev::test::ReadFileText(wav);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The comparison after it is a plain bool inside EXPECT_TRUE, so a failure prints the
        // message and not the bytes of two sound files.
        EXPECT_EQ(Add(wav, 0, ENDLESS, b.vip), nullptr);
        EXPECT_TRUE(tev::test::ReadFileText(wav) == before) << "the user's file is untouched";
    }
}

// The import reads a media file before it asks where the file goes, then
// places what it read; title and transition files take their own roads.
TEST_F(AddFileTest, AMediaFileIsReadFirstAndPlacedAfter)
{
    ArrangementBuilder b(4);
    b.vip->pi_Periods = 44100;
    const std::string wav = Tone("read.wav", 44100, 2, 0.5);
    // Both files really are written, so the false answer cannot come from a missing file.
    for (const char* name : {"x.TFX", "x.M3D"}) {
        tev::test::WriteFileText(dir / ("media/" + std::string(name)), "[Effect]\n");
        EXPECT_FALSE(IsReadAsMediaFile((dir / ("media/" + std::string(name))).c_str())) << name;
    }
    ASSERT_TRUE(IsReadAsMediaFile(wav.c_str()));
    // The reading step gives back the loaded project and leaves the arrangement without objects.
    // The caller keeps that pointer and hands it to PlaceReadFile, which is the step that takes
    // the track and the position.
    ProjektInfo* wave = ReadFileForArrangement(wav.c_str(), b.vip, 1, 0, -1);
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(Rows(b.vip).empty()) << "read, not placed";
    PlayListEntry* placed = PlaceReadFile(wave, wav.c_str(), wav.c_str(), 0, ENDLESS, b.vip, INSERT_OPTION_UPDATE_END,
                                          0, 0);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->ple_PI, wave);
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 0, 22050, 0, 22050}}));
}

// A tone of 0.1 s is 4410 samples. The first append starts at the cursor, 10000, and ends at
// 14410; the second has ADD_NO_CURSOR and follows the last object of the track, from 14410 to
// 18820.
TEST_F(AddFileTest, AppendStartsAtThePlayCursorUnlessToldToKeepThePosition)
{
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    const std::string wav = Tone("short.wav", 44100, 1, 0.1);
    b.vip->RangeInfo.ri_Left = 10000; // the play cursor without a playback
    ASSERT_NE(Add(wav, 1, ENDLESS, b.vip), nullptr);
    ASSERT_NE(Add(wav, 1, ENDLESS, b.vip, ADD_NO_CURSOR), nullptr);
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{1, 10000, 14410, 0, 4410}, {1, 14410, 18820, 0, 4410}}));
}

// A placed object under the start marker is shown on the monitor there; a
// storyboard is laid out again for it.
TEST_F(AddFileTest, TheMonitorShowsNewMaterialUnderTheStartMarker)
{
    static std::vector<int32_t> shown;
    static int storyboards;
    // Statics outlive the test body, so they are emptied here in case the test runs again in the
    // same process.
    shown.clear();
    storyboards = 0;
    GetVideoServices().ShowVideoFrameAt = [](ProjektInfo*, int32_t position, bool cached) {
        EXPECT_FALSE(cached);
        shown.push_back(position);
    };
    GetViewServices().RefreshStoryboard = [](ProjektInfo*) { ++storyboards; };
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    b.vip->pi_Size = 44100;
    ASSERT_EQ(SetStartEndMarkers(b.vip, 4410, 44100), 1); // the start where the first object ends
    ASSERT_EQ(b.vip->RangeInfo.ri_Left, 4410);
    const std::string wav = Tone("short.wav", 44100, 1, 0.1);
    // This object covers 0 to 4410 with its end excluded, so the marker at 4410 is not under it
    // and no frame is shown.
    ASSERT_NE(Add(wav, 0, 0, b.vip, ADD_KEEP_TRACK | ADD_NO_CURSOR), nullptr);
    EXPECT_TRUE(shown.empty());
    // From 4410 to 8820 the object does lie under the marker; ADD_NO_REDRAW alone keeps the
    // monitor still.
    ASSERT_NE(Add(wav, 0, 4410, b.vip, ADD_KEEP_TRACK | ADD_NO_CURSOR | ADD_NO_REDRAW), nullptr);
    EXPECT_TRUE(shown.empty()) << "without a redraw nothing is drawn";
    // Same position as before, on the free track 1 and without ADD_NO_REDRAW: one frame is shown,
    // at the marker.
    ASSERT_NE(Add(wav, 1, 4410, b.vip, ADD_KEEP_TRACK | ADD_NO_CURSOR), nullptr);
    EXPECT_EQ(shown, std::vector<int32_t>{4410});
    EXPECT_EQ(storyboards, 0);
    // The storyboard is laid out again only when this hook answers true, which is why the count
    // was still 0 above.
    GetViewServices().IsStoryboardViewMode = [](ProjektInfo*) { return true; };
    ASSERT_NE(Add(wav, 0, 0, b.vip, ADD_NO_CURSOR), nullptr);
    GetViewServices().IsStoryboardViewMode = nullptr;
    EXPECT_EQ(storyboards, 1);
    GetVideoServices().ShowVideoFrameAt = nullptr;
    GetViewServices().RefreshStoryboard = nullptr;
}

// A take saved from one arrangement and dropped into another: its object
// arrives at the drop position.
TEST_F(AddFileTest, ATakeDroppedIntoAnArrangementBringsItsObject)
{
    // The object is first placed in an arrangement of its own, since a take is saved from an
    // existing object together with its track and arrangement.
    const std::string wav = Tone("take.wav", 44100, 1, 0.1);
    ArrangementBuilder source(2);
    source.vip->pi_Periods = 44100;
    PlayListEntry* o = Add(wav, 0, 0, source.vip, ADD_KEEP_TRACK | ADD_NO_CURSOR);
    ASSERT_NE(o, nullptr);
    const std::string take = dir / "media/take.tak";
    HMMIO file = OpenFile(take.c_str(), MMIO_CREATE | MMIO_READWRITE, false);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(SaveObjectWithPreviewFrame(source.vip, source.Track(0), o, take.c_str(), file), 1);
    // The take has to be closed before it is added below, so that its contents are complete when
    // it is read back.
    CloseFile(file);
    // The arrangement is redrawn for an object placed at a time unless the
    // caller redraws itself.
    static int redraws;
    redraws = 0;
    GetViewServices().RedrawArrangement = [](ProjektInfo*, int) { ++redraws; };
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    PlayListEntry* placed = Add(take, 0, 22050, b.vip, ADD_NO_CURSOR);
    ASSERT_NE(placed, nullptr);
    // The object keeps its length and moves to the drop position: 22050 + 4410 = 26460.
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 22050, 26460, 0, 4410}}));
    // The sound is still loaded from the source arrangement, so the take's object uses that
    // project and no second copy.
    EXPECT_EQ(placed->ple_PI, o->ple_PI);
    EXPECT_EQ(redraws, 1);
    ArrangementBuilder quiet(2);
    quiet.vip->pi_Periods = 44100;
    EXPECT_NE(Add(take, 0, 22050, quiet.vip, ADD_NO_CURSOR | ADD_NO_REDRAW), nullptr);
    EXPECT_EQ(redraws, 1);
    // In a storyboard the position is an object index: the take goes where
    // its track places new material, not at sample 1.
    GetViewServices().IsStoryboardViewMode = [](ProjektInfo*) { return true; };
    ArrangementBuilder board(2);
    board.vip->pi_Periods = 44100;
    // The outcome is held in a bool so that both hooks are cleared before it is checked.
    const bool placedOnBoard = Add(take, 0, 1, board.vip, ADD_NO_CURSOR) != nullptr;
    GetViewServices().IsStoryboardViewMode = nullptr;
    GetViewServices().RedrawArrangement = nullptr;
    EXPECT_TRUE(placedOnBoard);
    EXPECT_EQ(Rows(board.vip), (std::vector<ObjectRow>{{0, 0, 4410, 0, 4410}}));
    // The call did not pass ADD_NO_REDRAW, yet the count stays at 1: in storyboard view this
    // redraw hook is not called.
    EXPECT_EQ(redraws, 1);
}

// In an arrangement counted in bars, the first material with a tempo brings
// its tempo along, and the position it was dropped at keeps its bar; later
// material, and arrangements counted otherwise, keep their positions.
TEST_F(AddFileTest, TheFirstMaterialWithATempoKeepsTheBarItWasDroppedAt)
{
    static double materialTempo;
    // Sets the tempo hook for the life of the test. The destructor clears it even when an ASSERT
    // leaves the test early, so the tempo cannot leak into other tests.
    struct MaterialTempo {
        MaterialTempo()
        {
            GetAudioEngineServices().GetSampleTempo = [](ProjektInfo*) { return materialTempo; };
        }
        ~MaterialTempo() { GetAudioEngineServices().GetSampleTempo = nullptr; }
    } tempo;
    materialTempo = 100.0;
    const std::string wav = Tone("loop.wav", 44100, 1, 0.1);
    // Unit 6 is the count in bars, where the position moves; with 3 it stays. The tempo itself is
    // taken over in both cases.
    for (const int32_t unit : {6, 3}) {
        SCOPED_TRACE(unit);
        ArrangementBuilder b(2);
        b.vip->pi_Periods = 44100;
        b.vip->pi_TimeUnit = unit;
        b.vip->pi_BPM = 120.0;
        ASSERT_NE(Add(wav, 0, 44100, b.vip), nullptr);
        // The arrangement has its tempo by now, so this object stays at 88200 in both rounds.
        ASSERT_NE(Add(wav, 1, 88200, b.vip), nullptr);
        // At 120 beats a minute, 44100 samples are one second, or two beats. At 100 beats the same
        // two beats last 1.2 s, which is 52920 samples, so the object still starts on the beat it
        // was dropped at.
        const int32_t first = unit == 6 ? 52920 : 44100; // 44100 x 120 / 100
        EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, first, first + 4410, 0, 4410}, {1, 88200, 92610, 0, 4410}}));
        EXPECT_EQ(b.vip->pi_BPM, 100.0);
    }
    // A tempo outside 2..480 is no tempo to take.
    materialTempo = 600.0;
    // A new arrangement is needed because only the first material with a tempo can change it. With
    // 600 offered, the tempo of 120 and the snap mode both stay as they were set.
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    b.vip->pi_BPM = 120.0;
    b.vip->pi_SnapMode = 0;
    ASSERT_NE(Add(wav, 0, 0, b.vip), nullptr);
    EXPECT_EQ(b.vip->pi_BPM, 120.0);
    EXPECT_EQ(b.vip->pi_SnapMode, 0);
}

// A 3D series dropped where no pair of objects meets is refused with a
// notice the user may hide under its key; nothing is placed.
TEST_F(AddFileTest, AThreeDSeriesOnEmptySpaceIsRefusedWithAHideableNotice)
{
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    const std::string series = dir / "media/cubes.S3D";
    tev::test::WriteFileText(series, "[Series]\n");
    EXPECT_EQ(Add(series, 0, 1000, b.vip), nullptr);
    // While no hook is set, the refusal reaches the user as a box with two buttons, which the sink
    // records.
    ASSERT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u) << "without the hideable notice, a plain one";
    static std::vector<std::string> keys;
    // Joins the button number and the key into one string, so a single comparison covers both and
    // also shows that the notice came exactly once.
    GetRequesterServices().ShowHideableNotice = [](const char*, UINT button, const char* key) {
        keys.push_back(std::to_string(button) + " " + key);
    };
    EXPECT_EQ(Add(series, 0, 1000, b.vip), nullptr);
    GetRequesterServices().ShowHideableNotice = nullptr;
    EXPECT_EQ(keys, (std::vector<std::string>{"2719 TEXT_DONT_SHOW_3D_SERIES_DROP_ERROR"}));
    EXPECT_TRUE(Rows(b.vip).empty());
}

// Two refusals with their own messages. Track 2 is the first one past the end of a two-track
// arrangement, as tracks count from 0. No wave project is current in either call, yet the second
// reports the missing space, so the track is checked before the project.
TEST_F(AddFileTest, RefusalsOfTheObjectCreation)
{
    ArrangementBuilder b(2);
    SampleBase->sb_CurrentWaveProjekt = nullptr;
    WaveObjectStyle style;
    EXPECT_EQ(CreateObjectsFromWaveProjekt(b.vip, 0, 0, style), nullptr);
    EXPECT_EQ(CreateObjectsFromWaveProjekt(b.vip, 0, 2, style), nullptr);
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("Non è presente nessun film attivo"), std::string::npos);
    EXPECT_NE(boxes[1].text.find("Spazio insufficiente nel filmato"), std::string::npos);
}

// Asking for track 3 of a two-track arrangement adds tracks 2 and 3, making four. The second
// insert finds position 0 of track 3 taken, so a track is put in at index 3 and the occupied one
// moves to index 4.
TEST_F(AddFileTest, PlacingBeyondTheTracksAppendsTracksAndAnOccupiedTrackGetsOneAbove)
{
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    const std::string wav = Tone("mono.wav", 44100, 1, 0.1);
    ProjektInfo* wave = LoadFileAsWaveProjekt(wav.c_str(), b.vip, 1, -1, LF_SHOW_ERRORS);
    ASSERT_NE(wave, nullptr);
    // InsertWaveProjektOnTrack has no parameter for the material; it places the current wave
    // project, which must be set before the call.
    SampleBase->sb_CurrentWaveProjekt = wave;
    WaveObjectStyle style;
    ASSERT_NE(InsertWaveProjektOnTrack(b.vip, 0, 3, style, false), nullptr);
    EXPECT_EQ(b.vip->pi_SampleInfoCount, 4);
    EXPECT_EQ(b.Track(3)->si_PlayListEntryCount, 1);
    ASSERT_NE(InsertWaveProjektOnTrack(b.vip, 0, 3, style, false), nullptr);
    EXPECT_EQ(b.vip->pi_SampleInfoCount, 5); // a new track 3 above the occupied one
    EXPECT_EQ(b.Track(3)->si_PlayListEntryCount, 1);
    EXPECT_EQ(b.Track(4)->si_PlayListEntryCount, 1);
}

// The names promise a video and a picture while the contents are plain text, so the refusal has to
// come from reading the file. A refused file may leave neither an object nor a loaded project
// behind.
TEST_F(AddFileTest, VideoAndPicturesNoReaderReadsAreRefusedWithAMessageAndNothingIsPlaced)
{
    ArrangementBuilder b(4);
    b.vip->pi_Periods = 44100;
    for (const char* name : {"media/clip.mp4", "media/still.png"}) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("neither a video nor a picture, only its name says so", f);
        std::fclose(f);
        EXPECT_EQ(Add(dir / name, 0, ENDLESS, b.vip), nullptr) << name;
    }
    EXPECT_TRUE(Rows(b.vip).empty());
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 2u); // the loader's "unknown format" for each
    EXPECT_EQ(SampleBase->sb_ProjektCount, 0);
}

// The picture and video loaders stand in for their subsystems: a picture
// is a project of one free-length picture sample; an MP4 file is claimed
// by a video module of the test, its project holds one video sample, and
// the extraction of its audio makes a stereo wave project beside it.
class MediaPlacementTest : public AddFileTest {
protected:
    static constexpr int32_t kVideoFrames = 8820; // 0.2 s at 44100

    // The base class sets up first, and the hooks and the import module go on top of it. Tests may
    // replace single hooks afterwards, since TearDown clears them whoever set them.
    void SetUp() override
    {
        AddFileTest::SetUp();
        static constexpr GUID kTestVideoImport = {0x7E57F11E, 0x0001, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}};
        auto* module = new CImportModule({"Test Video Import", kTestVideoImport, IPI_CAP_HANDLED_LIST, nullptr, "MP4"},
                                         IFK_ACCEPTED);
        // The module claims a file by its ending alone, without opening it.
        module->m_testName = [](const char* path) { return HasExtension(path, ".mp4"); };
        ASSERT_TRUE(static_cast<CFileImportController*>(GetImportController())->AddModule(module, nullptr));
        PictureServices& s = GetPictureServices();
        // The picture project is one sample long, so the length of a placed picture cannot come
        // from its project.
        s.LoadPictureProjekt = [](const char* path, ProjektInfo* parent, double, DWORD) {
            return MediaStandInProjekt(path, MF_PICTURE, 1, parent);
        };
        s.CreateWaveProjektForFile = [](const char* path, ProjektInfo* parent, double, const GUID&, int, char*) {
            return MediaStandInProjekt(path, MF_VIDEO, kVideoFrames, parent);
        };
        // Keeps to the hook's contract: 0 with the project in out, or another number when there is
        // none. The sound gets the same length as the video, so the pair lines up.
        GetImportServices().ExtractVideoAudio = [](const char* path, ProjektInfo* vip, ProjektInfo** out) {
            *out = MediaStandInProjekt(path, MF_FILE | MF_WAVEFILE | MF_STEREO, kVideoFrames, vip);
            return *out ? 0 : 2;
        };
    }
    // Undoes SetUp in reverse: the hooks are cleared before the base class takes down what it
    // built.
    void TearDown() override
    {
        GetPictureServices().LoadPictureProjekt = nullptr;
        GetPictureServices().CreateWaveProjektForFile = nullptr;
        GetImportServices().ExtractVideoAudio = nullptr;
        AddFileTest::TearDown();
    }
    // Writes a real clip of five pictures (0.2 s at 25 a second) with a sine tone into the media
    // folder and returns its path.
    std::string Clip(const char* name)
    {
        const std::string clip = dir / ("media/" + std::string(name));
        loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=0.2",
                     "-f", "lavfi", "-i", "sine=frequency=440:duration=0.2", "-shortest", "-c:v", "mpeg4", "-c:a",
                     "aac", clip});
        return clip;
    }
    // Writes a single test picture into the media folder, where a test can put companion files of
    // the same name beside it.
    std::string Still(const char* name)
    {
        const std::string png = dir / ("media/" + std::string(name));
        loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", png});
        return png;
    }
};

// The sound extracted from a clip lands one track below it, at the same position, and shares its
// group number. A number other than 0 means grouped, and each add makes a group of its own, so
// moving one pair leaves the other alone.
TEST_F(MediaPlacementTest, AVideoGoesOnItsTrackWithItsSoundGroupedBelow)
{
    ArrangementBuilder b(4);
    b.vip->pi_Periods = 44100;
    const std::string clip = Clip("clip.mp4");
    PlayListEntry* video = Add(clip, 0, ENDLESS, b.vip);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(Rows(b.vip),
              (std::vector<ObjectRow>{{0, 0, kVideoFrames, 0, kVideoFrames}, {1, 0, kVideoFrames, 0, kVideoFrames}}));
    PlayListEntry* sound = FirstEntry<PlayListEntry>(&b.Track(1)->si_PlayListEntryList);
    EXPECT_NE(video->ple_Group, 0);
    EXPECT_EQ(sound->ple_Group, video->ple_Group);
    EXPECT_STREQ(sound->ple_PI->pi_ParentVideoFilePath, clip.c_str());
    // The mask leaves only the overlay bits, so other effect flags do not matter. The name has no
    // ending such as _alpha, hence the plain kind.
    EXPECT_EQ(video->ple_VideoFXFlags[0] & OVERLAY_KINDS, OVERLAY_PLAIN);
    // A second add finds both projects loaded and appends behind them, each
    // sound on the track below its video.
    PlayListEntry* second = Add(clip, 0, ENDLESS, b.vip);
    ASSERT_NE(second, nullptr);
    // One video project and one sound project, both used by the two adds.
    EXPECT_EQ(SampleBase->sb_ProjektCount, 2);
    EXPECT_EQ(b.vip->pi_SampleInfoCount, 4) << "no track added";
    constexpr int32_t v = kVideoFrames;
    EXPECT_EQ(Rows(b.vip),
              (std::vector<ObjectRow>{{0, 0, v, 0, v}, {0, v, 2 * v, 0, v}, {1, 0, v, 0, v}, {1, v, 2 * v, 0, v}}));
    PlayListEntry* secondSound = LastEntry<PlayListEntry>(&b.Track(1)->si_PlayListEntryList);
    EXPECT_EQ(secondSound->ple_Group, second->ple_Group);
    EXPECT_NE(second->ple_Group, video->ple_Group);
}

// A video whose description names separately recorded sound: that sound,
// loaded from where it was recorded or found beside the video, plays the
// part the video used, and nothing is extracted.
TEST_F(MediaPlacementTest, SeparatelyRecordedSoundPlaysThePartTheVideoUses)
{
    static std::string recorded;
    static int extractions;
    GetPictureServices().CreateWaveProjektForFile = [](const char* path, ProjektInfo* parent, double, const GUID&, int,
                                                       char*) {
        ProjektInfo* p = MediaStandInProjekt(path, MF_VIDEO, kVideoFrames, parent);
        std::snprintf(p->pi_RecordedAudioFilePath, sizeof p->pi_RecordedAudioFilePath, "%s", recorded.c_str());
        p->pi_Flags |= PI_FLAG_RECORDED_AUDIO;
        p->pi_RecordedAudioRange[0] = 4410;
        p->pi_RecordedAudioRange[1] = 4410 + kVideoFrames;
        return p;
    };
    // Counts the call and reports failure, so sound on the second track cannot have come from
    // extraction.
    GetImportServices().ExtractVideoAudio = [](const char*, ProjektInfo*, ProjektInfo**) { return ++extractions, 2; };
    // One second is 44100 samples, long enough to hold the range up to 13230.
    const std::string voice = Tone("voice.WAV", 44100, 2, 1.0);
    const struct {
        const char* clip;
        std::string recorded;
    } cases[] = {{"clip.mp4", voice}, {"moved.mp4", dir / "gone/voice.WAV"}};
    // The first clip names the recording where it lies. The second names a folder that is never
    // made, so the sound has to be found by its name beside the clip.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        recorded = c.recorded;
        extractions = 0;
        const std::string clip = Clip(c.clip);
        ArrangementBuilder b(4);
        b.vip->pi_Periods = 44100;
        PlayListEntry* video = Add(clip, 0, ENDLESS, b.vip);
        ASSERT_NE(video, nullptr);
        // The sound starts at 0 with the video but plays its material from 4410 on. Position and
        // material offset are separate values and must not be mixed up.
        EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 0, kVideoFrames, 0, kVideoFrames},
                                                       {1, 0, kVideoFrames, 4410, 4410 + kVideoFrames}}));
        PlayListEntry* sound = FirstEntry<PlayListEntry>(&b.Track(1)->si_PlayListEntryList);
        EXPECT_STREQ(sound->ple_PI->pi_FileName, "voice.HDP"); // the sample project of the recording
        EXPECT_EQ(sound->ple_Group, video->ple_Group);
        EXPECT_EQ(extractions, 0);
        // The video's description file holds the link to the sound.
        ProjektInfo* media = video->ple_PI;
        // Copied into a string because the next line empties the buffer it is read from.
        const std::string linked = media->pi_RecordedAudioFilePath;
        // With the link wiped from memory, the values checked after the load can only come from
        // the description file.
        media->pi_RecordedAudioFilePath[0] = 0;
        media->pi_RecordedAudioRange[0] = media->pi_RecordedAudioRange[1] = 0;
        ASSERT_EQ(LoadVideoDescriptionFile(media, nullptr, nullptr), DescriptionLoad::Loaded);
        EXPECT_EQ(media->pi_RecordedAudioFilePath, linked);
        EXPECT_EQ(media->pi_RecordedAudioRange[0], 4410);
        EXPECT_EQ(media->pi_RecordedAudioRange[1], 4410 + kVideoFrames);
    }
}

// Inserting a video with its sound between the material of a track: the
// track and the track below make room together, and the pair lands at the
// position; the rest of the track follows behind it. The arrangement is not
// the current project, and the clip still imports at its rate, so the pair
// fills the room exactly.
TEST_F(MediaPlacementTest, AnInsertedVideoAndItsSoundMakeRoomOnBothTheirTracks)
{
    const std::string wav = Tone("bed.wav", 44100, 2, 0.5); // 22050 frames
    const std::string clip = Clip("insert.mp4");
    ArrangementBuilder b(3);
    b.vip->pi_Periods = 44100;
    // Fills track 0 without a gap: one object from 0 to 22050 and one from 22050 to 44100.
    for (int32_t at : {0, 22050})
        ASSERT_NE(Add(wav, 0, at, b.vip, ADD_KEEP_TRACK | ADD_NO_CURSOR), nullptr);
    IAddFileToArrangement* adder = nullptr;
    ASSERT_EQ(CreateAddFileToArrangement(CLSID_AddFileInsertTrack, &adder), S_OK);
    EXPECT_EQ(adder->Add(AddFileInfo{clip, -1, -1}, b.vip, 11025, 0, 0), S_OK);
    // The adder is a counted interface that the create call handed over, so its one reference is
    // released here.
    adder->Release();
    constexpr int32_t v = kVideoFrames;
    // The insert at 11025 cuts the first object in two. Its second half moves by 8820 to 19845 and
    // goes on in its material at 11025; the second object moves from 22050 to 30870. Track 1 holds
    // nothing but the sound, at the video's position.
    EXPECT_EQ(Rows(b.vip), (std::vector<ObjectRow>{{0, 0, 11025, 0, 11025},
                                                   {0, 11025, 11025 + v, 0, v},
                                                   {0, 11025 + v, 22050 + v, 11025, 22050},
                                                   {0, 22050 + v, 44100 + v, 0, 22050},
                                                   {1, 11025, 11025 + v, 0, v}}));
    SampleInfo* videoTrack = b.Track(0);
    // The first entry is the front half of the cut object, so the video is the one after it.
    PlayListEntry* video = NextEntry(FirstEntry<PlayListEntry>(&videoTrack->si_PlayListEntryList));
    EXPECT_EQ(FirstEntry<PlayListEntry>(&b.Track(1)->si_PlayListEntryList)->ple_Group, video->ple_Group);
}

// A sound file with the picture's name beside it becomes its comment, one track below and in the
// same group. It lasts 6 s, so both objects are 6 × 44100 = 264600 samples long.
TEST_F(MediaPlacementTest, APictureGetsItsSpokenCommentAndLastsAsLongAsIt)
{
    ArrangementBuilder b(4);
    b.vip->pi_Periods = 44100;
    const std::string png = Still("still.png");
    // The returned path is not needed: adding the picture finds the file by its name.
    Tone("still.WAV", 44100, 2, 6.0);
    PlayListEntry* picture = Add(png, 0, ENDLESS, b.vip);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ple_SI->si_MediaFlags, MF_PICTURE);
    const std::vector<ObjectRow> rows = Rows(b.vip);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::get<0>(rows[1]), 1);
    EXPECT_EQ(picture->ple_EndZeit - picture->ple_StartZeit, 6 * 44100);
    EXPECT_EQ(std::get<2>(rows[1]) - std::get<1>(rows[1]), 6 * 44100);
    EXPECT_NE(picture->ple_Group, 0);
    EXPECT_EQ(FirstEntry<PlayListEntry>(&b.Track(1)->si_PlayListEntryList)->ple_Group, picture->ple_Group);
}

// With the JPEG-2000 switch on, a picture placed beside its companion file
// hands the companion to the title editor's updater; without one, nothing.
TEST_F(MediaPlacementTest, APicturesJpeg2000CompanionIsReadWhenItIsPlaced)
{
    static std::vector<std::string> companions;
    // Switches the option on and records what the updater is given. The destructor clears the
    // updater and puts back the option hook that was there before, also after a failed ASSERT.
    struct Jpeg2000On {
        Jpeg2000On() : saved(GetSettingsServices().GetProgramOptionFlags.Provided())
        {
            GetSettingsServices().GetProgramOptionFlags = [] { return PROGRAM_OPTION_JPEG2000; };
            GetTitleServices().UpdateObjectFromCompanionFile =
                [](PlayListEntry*, const char* file, const Jpeg2000Info*) { companions.emplace_back(file); };
        }
        ~Jpeg2000On()
        {
            GetTitleServices().UpdateObjectFromCompanionFile = nullptr;
            GetSettingsServices().GetProgramOptionFlags = saved;
        }
        uint32_t (*saved)();
    } jpeg2000;
    const std::string with = Still("with.png"), without = Still("without.png");
    tev::test::WriteFileText(dir / "media/with.ppm", "P3\n1 1\n255\n10 20 30\n");
    // One resolution level is asked for because a picture of one pixel cannot be halved any
    // further. opj_compress chooses its format by the ending of the output, so the file is written
    // as .jp2 and renamed afterwards.
    loader::Run({"opj_compress", "-i", dir / "media/with.ppm", "-o", dir / "media/with.jp2", "-n", "1"});
    std::filesystem::rename(dir / "media/with.jp2", dir / "media/with.jpx");
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    // The picture without a companion goes first, so a wrong call for it would show as an extra
    // entry in the list.
    ASSERT_NE(Add(without, 0, ENDLESS, b.vip), nullptr);
    ASSERT_NE(Add(with, 0, ENDLESS, b.vip), nullptr);
    EXPECT_EQ(companions, (std::vector<std::string>{dir / "media/with.jpx"}));
}

// A batch item places the same objects as a plain add but never calls the disc fill hook. With
// option 0x10000000 set, the video arrives without its sound: one row where there would be two.
TEST_F(MediaPlacementTest, ABatchImportLeavesTheDiscFillAloneAndTakesTheSoundOptionIntoAccount)
{
    static int fillUpdates = 0;
    GetMainFrameServices().UpdateDiscFillLevel = [] { ++fillUpdates; };
    const auto saved = GetSettingsServices().GetProgramOptionFlags.Provided();
    const std::string clip = Clip("clip.mp4");
    for (const uint32_t options : {0u, 0x10000000u}) {
        // The captureless lambda turns into the same function pointer type as saved, so the first
        // round runs with the hook that was there before.
        GetSettingsServices().GetProgramOptionFlags = options ? [] { return 0x10000000u; } : saved;
        ArrangementBuilder b(4);
        b.vip->pi_Periods = 44100;
        ASSERT_NE(ImportFileAsBatchItem(clip.c_str(), b.vip), nullptr);
        EXPECT_EQ(Rows(b.vip).size(), options ? 1u : 2u) << options; // the video, with or without its sound
    }
    GetSettingsServices().GetProgramOptionFlags = saved;
    GetMainFrameServices().UpdateDiscFillLevel = nullptr;
    EXPECT_EQ(fillUpdates, 0);
    // The hook is unset during this first add, which works without it; only the second add can
    // raise the count from 0 to 1.
    ArrangementBuilder b(4);
    ASSERT_NE(Add(clip, 0, ENDLESS, b.vip), nullptr);
    GetMainFrameServices().UpdateDiscFillLevel = [] { ++fillUpdates; };
    ASSERT_NE(Add(clip, 0, ENDLESS, b.vip), nullptr);
    GetMainFrameServices().UpdateDiscFillLevel = nullptr;
    EXPECT_EQ(fillUpdates, 1); // a plain add does update it
}

// The key ignores the folder and the case of the letters. It has three bytes that start at 50
// (0x32) and grow with the letters of the name; the overlay kind is read from the end of the name.
TEST_F(AddFileTest, FileNameKeyAndOverlayKinds)
{
    EXPECT_EQ(ComputeFileNameKey("/x/Clip.wav"), ComputeFileNameKey("/y/cLIP.WAV"));
    EXPECT_EQ(ComputeFileNameKey("/x/a.png"), 0x323232u); // the mapped letter is 0
    // 50 − 32 = 18, the colour number this name would get.
    EXPECT_EQ(ComputeFileNameKey("/x/a.png") & 31, 18u);
    // Weight 8 for three characters, 1 for thirteen.
    EXPECT_EQ(ComputeFileNameKey("/x/bbb.wav"), (50u + 8) | (50u + 8) << 8 | (50u + 8) << 16);
    // Thirteen letters shared among three bytes leave five for the lowest; b counts 1 and the
    // weight is 1, so it holds 50 + 5.
    EXPECT_EQ(ComputeFileNameKey("/x/bbbbbbbbbbbbb.wav") & 0xFF, 50u + 5);
    // The case of the ending matters: logo_alpha gives OVERLAY_ALPHA, logo_Alpha gives
    // OVERLAY_BLACK_KEY. A name without a known ending gives 0.
    const std::pair<const char*, uint32_t> kinds[] = {
        {"/m/logo_alpha.avi", OVERLAY_ALPHA},    {"/m/logo-alpha.avi", OVERLAY_ALPHA},
        {"/m/logoalpha.avi", OVERLAY_ALPHA},     {"/m/logo_Alpha.avi", OVERLAY_BLACK_KEY},
        {"/m/sky_green.png", OVERLAY_GREEN_KEY}, {"/m/sky_bb.png", OVERLAY_BLUE_KEY},
        {"/m/x_white.png", OVERLAY_WHITE_KEY},   {"/m/song.wav", 0}};
    for (const auto& [path, kind] : kinds)
        EXPECT_EQ(GetOverlayKindForFileName(path), kind) << path;
}

} // namespace
} // namespace editing
