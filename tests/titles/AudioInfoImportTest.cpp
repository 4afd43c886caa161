// The audio information titles take from imported songs: the tags of an
// Ogg file and the INFO texts of a wave file, both written by ffmpeg.
#include "LoaderFixture.h"
#include "tests/support/ArrangementBuilder.h"

#include "editing/ExplorerFiles.h"
#include "import/WaveProjects.h"
#include "model/ObjectAudioInfo.h"
#include "model/ObjectExtras.h"
#include "titles/FileInfoTitles.h"
#include "titles/TitleEditing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Generates one-second sine songs with ffmpeg, places them in an arrangement and checks what song
// information a title finds in them. Song writes the tagged file and returns its path, and
// Imported puts that path on track 1 as a sound object. The title on track 2 covers the same 0 to
// 5000, so FindObjectForFileInfo has a song under the title to consider, and AudioInfoOf then
// shows the texts that arrived.
class AudioInfoImport : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        arrangement = std::make_unique<ArrangementBuilder>(3);
        title = arrangement->Add(2, 0, 5000, MF_TITLE);
        ASSERT_TRUE(CreateTitleData(title));
    }
    void TearDown() override
    {
        arrangement.reset();
        LoaderTest::TearDown();
    }
    std::string Song(const std::string& name, const std::vector<std::string>& metadata)
    {
        const std::string path = dir / ("media/" + name);
        std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1"};
        for (const std::string& m : metadata)
            argv.insert(argv.end(), {"-metadata", m});
        // The codec is named because ffmpeg's default for an Ogg file depends on how ffmpeg was
        // built.
        if (name.ends_with(".ogg"))
            argv.insert(argv.end(), {"-c:a", "libvorbis"});
        // ffmpeg applies options to the output file that follows them, so the path goes in last.
        argv.push_back(path);
        loader::Run(argv);
        return path;
    }
    // The song as an arrangement object playing its wave project.
    PlayListEntry* Imported(const std::string& path)
    {
        PlayListEntry* o = arrangement->Add(1, 0, 5000, MF_WAVEFILE);
        o->ple_PI = LoadWaveProjectQuickWithChunks(path.c_str(), 0, true);
        SetObjectMediaTexts(o, path.c_str(), "sconosciuto", "sconosciuto");
        return o;
    }

    std::unique_ptr<ArrangementBuilder> arrangement;
    PlayListEntry* title = nullptr;
};

TEST_F(AudioInfoImport, AnOggFilesTagsBecomeTheSongsInformation)
{
    PlayListEntry* song = Imported(Song("song.ogg", {"TITLE=Summer", "ARTIST=Nina", "ALBUM=Sea"}));
    EXPECT_EQ(FindObjectForFileInfo(arrangement->vip, title), song);
    const ObjectAudioInfo* info = AudioInfoOf(song);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ai_Title, "Summer");
    EXPECT_EQ(info->ai_Artist, "Nina");
    EXPECT_EQ(info->ai_Album, "Sea");
    // Only the six letters of "Summer" are compared; the artist's line behind them is left open.
    EXPECT_EQ(BuildInfoText(song, FILE_INFO_SONG | FILE_INFO_ARTIST).substr(0, 6), "Summer");
}

TEST_F(AudioInfoImport, AWaveFilesInfoTextsBecomeTheSongsInformation)
{
    PlayListEntry* song = Imported(Song("song.wav", {"title=Summer", "artist=Nina"}));
    ASSERT_NE(song->ple_PI, nullptr);
    EXPECT_EQ(FindObjectForFileInfo(arrangement->vip, title), song);
    const ObjectAudioInfo* info = AudioInfoOf(song);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ai_Title, "Summer");
    EXPECT_EQ(info->ai_Artist, "Nina");

    // The fields run title, album, artist. The file's own tags are still there, so "Winter" shows
    // that given information outranks them.
    SetObjectAudioInfo(song, {"Winter", "", "Nils"});
    EXPECT_EQ(AudioInfoOf(song)->ai_Title, "Winter") << "information the user gave stays";
}

TEST_F(AudioInfoImport, AnUntaggedSongAndAVideoOfferNoInformation)
{
    PlayListEntry* song = Imported(Song("plain.wav", {}));
    EXPECT_EQ(AudioInfoOf(song), nullptr);
    EXPECT_EQ(FindObjectForFileInfo(arrangement->vip, title), nullptr);

    PlayListEntry* video = arrangement->Add(0, 0, 5000, MF_VIDEO);
    SetObjectMediaTexts(video, Song("tagged.ogg", {"TITLE=Summer"}).c_str(), "sconosciuto", "sconosciuto");
    // The texts did reach the video, so the null below comes from the kind of object and not from
    // a failed read.
    ASSERT_NE(GetObjectMediaTexts(video), nullptr);
    EXPECT_EQ(AudioInfoOf(video), nullptr) << "only sound carries song information";
}

} // namespace
