#include "LoaderFixture.h"
#include "MediaClips.h"

#include "projectfiles/MediaProjects.h"

#include "import/MediaFileReader.h"
#include "audio/ImportServices.h"
#include "model/ModelServices.h"
#include "core/SettingsServices.h"

namespace loader {
namespace {

// The loaded project of a video with its reader (the caller releases it).
ProjektInfo* LoadedVideo(const std::string& clip, const std::string& work)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_VIDEO;
    params.nsp_Length = 1;
    params.npp_Name = "clip.PRV";
    params.npp_Folder = work.c_str();
    ProjektInfo* video = CreateProjekt(&params, 0);
    if (!video)
        return nullptr;
    std::snprintf(video->pi_OriginalFileNameForHDP, sizeof video->pi_OriginalFileNameForHDP, "%s", clip.c_str());
    video->pi_VideoReader = static_cast<IUnknown*>(CreateMpeg2ReaderModule());
    return video;
}

// The loaded project of a video stands in as its wave project with the
// video reader; its sound goes into the work folder of kind 6 when the
// target's folder does not exist.
TEST_F(LoaderTest, ExtractAudioToFileWritesTheSoundIntoTheWorkFolder)
{
    const std::string clip = MakeClip(dir / "media", ContainerClips()[3]); // MPEG-2 with MPEG audio
    ASSERT_FALSE(clip.empty());
    static std::string sixth;
    sixth = dir / "sixth";
    std::filesystem::create_directories(sixth);
    GetSettingsServices().GetWorkFolder = [](int number, char* out, int size) {
        std::snprintf(out, size_t(size), "%s", number == 6 ? sixth.c_str() : "");
    };
    ProjektInfo* video = LoadedVideo(clip, work);
    ASSERT_NE(video, nullptr);
    IZQVideoImportPlugIn* reader = static_cast<IZQVideoImportPlugIn*>(video->pi_VideoReader);

    ASSERT_EQ(FindProjektByPath(clip.c_str()), video);
    char target[MAX_PATH] = "/no/such/folder/sound.mpg";
    ASSERT_EQ(ExtractAudioToFile(target, sizeof target, clip.c_str(), 0), 1);
    EXPECT_EQ(std::string(target), sixth + "/sound.WAV");
    EXPECT_STREQ(video->pi_RecordedAudioFilePath, target);
    EXPECT_GT(video->pi_RecordedAudioRange[1], 0);
    const std::string raw = dir / "reference.raw";
    ASSERT_TRUE(loader::Run({"ffmpeg", "-v", "error", "-y", "-i", clip, "-map", "0:a", "-f", "s16le", raw}));
    const std::string compared =
        tev::test::RunPythonScript("import/compare_wave_pcm.py", {target, raw, "2", "0"}).output;
    EXPECT_NE(compared.find("equal=1"), std::string::npos) << compared;

    char none[MAX_PATH] = "/tmp/x.wav";
    EXPECT_EQ(ExtractAudioToFile(none, sizeof none, "/no/such/video.mpg", 0), 0);
    video->pi_VideoReader = nullptr;
    reader->Release();
    GetSettingsServices().GetWorkFolder = nullptr;
}

// A video's sound extracted for the arrangement goes into the work folder
// under a free name: a wave file of the video's name beside it is the
// user's and stays as it is.
TEST_F(LoaderTest, AVideosExtractedSoundLeavesAWaveFileBesideTheVideoAlone)
{
    const std::string clip = MakeClip(dir / "media", ContainerClips()[3]); // MPEG-2 with MPEG audio
    ASSERT_FALSE(clip.empty());
    const std::string own = dir / "media/clip.WAV";
    const std::string mine = "the user's own recording";
    tev::test::WriteFileText(own, mine);
    ProjektInfo* video = LoadedVideo(clip, work);
    ASSERT_NE(video, nullptr);
    IZQVideoImportPlugIn* reader = static_cast<IZQVideoImportPlugIn*>(video->pi_VideoReader);

    ProjektInfo* wave = nullptr;
    ASSERT_EQ(GetImportServices().ExtractVideoAudio(clip.c_str(), nullptr, &wave), 1);
    ASSERT_NE(wave, nullptr);
    EXPECT_TRUE(tev::test::ReadFileText(own) == mine) << "the file beside the video was written over";
    const std::string made = video->pi_RecordedAudioFilePath;
    EXPECT_EQ(made.rfind(work, 0), 0u) << made;
    const std::string raw = dir / "reference.raw";
    ASSERT_TRUE(loader::Run({"ffmpeg", "-v", "error", "-y", "-i", clip, "-map", "0:a", "-f", "s16le", raw}));
    const std::string compared = tev::test::RunPythonScript("import/compare_wave_pcm.py", {made, raw, "2", "0"}).output;
    EXPECT_NE(compared.find("equal=1"), std::string::npos) << compared;
    video->pi_VideoReader = nullptr;
    reader->Release();
}

} // namespace
} // namespace loader
