// Take files: an audio object saved as a take with the picture beside its
// source as preview, walked by the independent RIFF reader; numbered free
// names; the range form leaving the object as it was.
#include "RiffDump.h"

#include "projectfiles/ProjectFileServices.h"
#include "projectfiles/TakeFiles.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// One wave project of 1000 stereo frames is placed as a selected object on track 0 of a two-track
// arrangement. The tests save that object into takes, while media stands for the folder of its
// source, where a preview picture is looked for.
class TakeFiles : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        InstallProjectFileServices();
        media = temp.Path() / "media";
        takes = temp.Path() / "takes";
        fs::create_directories(media);
        fs::create_directories(takes);
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_MEMORY | MF_STEREO;
        params.nsp_Bits = 16;
        params.nsp_Length = 1000;
        params.npp_TrackCount = 1;
        params.npp_SampleRate = 44100;
        params.npp_Name = "Song.wav";
        // The parameters hold bare pointers, so this string needs a name of its own that lasts
        // until CreateProjekt has run.
        const std::string folder = media.string() + "/";
        params.npp_Folder = folder.c_str();
        song = CreateProjekt(&params, CP_NO_OVERVIEWS);
        ASSERT_NE(song, nullptr);
        arrangement = std::make_unique<ArrangementBuilder>(2);
        object = CreatePlayListEntry(__FILE__, __LINE__);
        object->ple_PI = song;
        object->ple_SI = FirstEntry<SampleInfo>(&song->pi_SampleInfoList);
        LockSample(object->ple_SI);
        // All four end fields agree on 1000 and the start fields are left at 0, the state the
        // range test expects to find again afterwards.
        object->ple_EndZeit = object->ple_TempEndZeit = object->ple_EndSample = object->ple_OrigEndSample = 1000;
        object->ple_Flags |= PLE_SELECTED;
        InsertObjectSorted(object, arrangement->Track(0), true);
    }
    void TearDown() override
    {
        // The arrangement goes first, while the services and the model that its object relies on
        // are still there.
        arrangement.reset();
        RemoveProjectFileServices();
        ModelFixture::TearDown();
    }
    fs::path media, takes;
    ProjektInfo* song = nullptr;
    std::unique_ptr<ArrangementBuilder> arrangement;
    PlayListEntry* object = nullptr;
};

TEST_F(TakeFiles, AnAudioTakeShowsThePictureBesideItsSourceAndGetsAFreeName)
{
    // The picture shares the stem of Song.wav and must exist before the first save. A plain red
    // frame makes the expected pixels easy to tell, whatever scaling the preview goes through.
    const auto made = tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                             "color=c=red:size=96x72", "-frames:v", "1",
                                             (media / "Song.jpg").string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    EXPECT_EQ(CountObjectsForTakes(arrangement->vip), 1);
    // The result counts the takes written, one per call here.
    ASSERT_EQ(SaveSelectedObjectsAsTakes(arrangement->vip, takes.c_str(), false, false), 1);
    ASSERT_EQ(SaveSelectedObjectsAsTakes(arrangement->vip, takes.c_str(), false, false), 1);
    EXPECT_TRUE(fs::exists(takes / "Song.tak"));
    EXPECT_TRUE(fs::exists(takes / "Song001.tak")) << "the second take does not replace the first";

    const RiffDump dump = DumpRiff((takes / "Song.tak").string(), "QOWA");
    const std::vector<std::string> paths = dump.Paths();
    ASSERT_GE(paths.size(), 5u);
    // Only the first five paths are pinned, in order; the object list may follow at any later
    // place.
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 5),
              (std::vector<std::string>{"tmbi", "tmbd", "SOBJ", "phys", "phys/file"}));
    EXPECT_NE(std::find(paths.begin(), paths.end(), "objs"), paths.end());
    const DumpedChunk* header = dump.Find("tmbi");
    ASSERT_NE(header, nullptr);
    // The dump has two hex digits per byte, so 16 digits from position 8 are bytes 4 to 11: width,
    // then height, as 32-bit words.
    EXPECT_EQ(header->hex.substr(8, 16), Hex32(TAKE_PREVIEW_WIDTH) + Hex32(TAKE_PREVIEW_HEIGHT));
    const DumpedChunk* pixels = dump.Find("tmbd");
    ASSERT_NE(pixels, nullptr);
    // Three bytes per pixel and no padding at the row ends.
    EXPECT_EQ(pixels->size, TAKE_PREVIEW_WIDTH * 3 * TAKE_PREVIEW_HEIGHT);
    // The first pixel of the BGR rows is red.
    const auto byte = [&](int i) { return std::stoi(pixels->hex.substr(2 * size_t(i), 2), nullptr, 16); };
    // JPEG is lossy, so blue and green may reach 39 and red may fall to 216.
    EXPECT_LT(byte(0), 40) << pixels->hex;
    EXPECT_LT(byte(1), 40) << pixels->hex;
    EXPECT_GT(byte(2), 215) << pixels->hex;
}

TEST_F(TakeFiles, TheRangeFormLeavesTheObjectAsItWas)
{
    const std::string path = (takes / "range.tak").string();
    HMMIO file = OpenFile(path.c_str(), MMIO_CREATE | MMIO_READWRITE, false);
    ASSERT_NE(file, nullptr);
    // The four range values all differ from the object's own 0 and 1000, so one left behind in it
    // would show below.
    ASSERT_EQ(SaveObjectWithPreviewFrameAt(arrangement->vip, arrangement->Track(0), object, path.c_str(), file, 100,
                                           200, 500, 600),
              1);
    CloseFile(file);
    EXPECT_EQ(object->ple_StartZeit, 0);
    EXPECT_EQ(object->ple_EndZeit, 1000);
    EXPECT_EQ(object->ple_StartSample, 0);
    EXPECT_EQ(DumpRiff(path, "QOWA").Paths().front(), "SOBJ") << "no picture beside the source, no program picture";
    EXPECT_EQ(SaveObjectWithPreviewFrame(arrangement->vip, arrangement->Track(0), nullptr, path.c_str(), file), 0);
}

} // namespace
