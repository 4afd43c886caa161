// The view's project services: the tempo an arrangement takes over from an
// added file (its stored tempo, or one derived from its length), the object
// at a position, the current audio track and the movie check.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "views/ProjectViewServices.h"
#include "views/ViewsInstall.h"

#include "shell/CommandStateRules.h"

#include "audio/WaveFile.h"
#include "platform/cdda/CdAudio.h"
#include "TestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

namespace {

class ProjectViewServices : public ModelFixture {
protected:
    static void StoreTempo(ProjektInfo& project, double first, double second)
    {
        TempoToFixed(first, &project.pi_Pako.pako_BPM_Integer, &project.pi_Pako.pako_BPM_Fraction);
        PakoInfo block;
        PakoInfoFromProject(block, &project);
        TempoToFixed(second, &block.pako_BPM_Int_Patch_Ovx, &block.pako_BPM_Frc_Patch_Ovx);
        PakoInfoToProject(block, &project);
    }
};

TEST_F(ProjectViewServices, RoundTempoToStepAsATable)
{
    struct Case {
        double tempo;
        int step;
    };
    for (const Case& c : {Case{99.5, 100}, Case{95, -1}, Case{179, 180}, Case{185, -1}, Case{80.5, 80}, Case{79.5, 80},
                          Case{78, -1}, Case{120, 120}})
        EXPECT_EQ(RoundTempoToStep(c.tempo), c.step) << c.tempo;
}

TEST_F(ProjectViewServices, FileWithoutOwnTempoGivesTheTempoOfItsLength)
{
    ProjektInfo arrangement{};
    arrangement.pi_BPM = 97.6;
    arrangement.pi_BarMeasures[0] = 3;
    arrangement.pi_GridLength = 1234.7;
    ProjektInfo loop{};
    loop.pi_Kind = PROJEKT_KIND_WAVE;
    loop.pi_Periods = 44100;
    loop.pi_Size = 44100; // one second: one beat at 60
    StoreTempo(loop, 120, 0);
    AdoptSampleTempo(&arrangement, &loop);
    EXPECT_EQ(arrangement.pi_BPM, 120);
    EXPECT_EQ(arrangement.pi_BPMInitial, 120);
    EXPECT_EQ(arrangement.pi_BarMeasures[0], 4);
    EXPECT_EQ(arrangement.pi_GridLength, 22050);

    // Two seconds and a bit: x = 28.6, four times that is near no step:
    // only the truncation of the start values changes.
    arrangement.pi_BPM = 97.6;
    arrangement.pi_GridLength = 1234.7;
    arrangement.pi_BarMeasures[0] = 3;
    loop.pi_Size = 92500;
    AdoptSampleTempo(&arrangement, &loop);
    EXPECT_EQ(arrangement.pi_BPM, 97);
    EXPECT_EQ(arrangement.pi_GridLength, 1234);
    EXPECT_EQ(arrangement.pi_BarMeasures[0], 3);

    // Half a second (x = 120), a quarter (x = 240: eight beats of 120).
    loop.pi_Size = 22050;
    AdoptSampleTempo(&arrangement, &loop);
    EXPECT_EQ(arrangement.pi_BPM, 120);
    EXPECT_EQ(arrangement.pi_BarMeasures[0], 4);
    loop.pi_Size = 11025; // x = 240
    AdoptSampleTempo(&arrangement, &loop);
    EXPECT_EQ(arrangement.pi_BPM, 120);
    EXPECT_EQ(arrangement.pi_BarMeasures[0], 8);
    EXPECT_EQ(arrangement.pi_GridLength, 11025);
}

TEST_F(ProjectViewServices, StoredTempoWins)
{
    ProjektInfo arrangement{};
    arrangement.pi_BPM = 100;
    ProjektInfo song{};
    song.pi_Kind = PROJEKT_KIND_WAVE;
    song.pi_Periods = 44100;
    song.pi_Size = 44100;
    StoreTempo(song, 132.5, 0);
    AdoptSampleTempo(&arrangement, &song);
    EXPECT_DOUBLE_EQ(arrangement.pi_BPM, 132.5);
    EXPECT_DOUBLE_EQ(song.pi_BPM, 132.5);
    // 120 twice is a stored tempo too.
    StoreTempo(song, 120, 120);
    AdoptSampleTempo(&arrangement, &song);
    EXPECT_DOUBLE_EQ(arrangement.pi_BPM, 120);
    // No tempo at all (1.0) changes nothing.
    arrangement.pi_BPM = 90;
    StoreTempo(song, 1.0, 0);
    AdoptSampleTempo(&arrangement, &song);
    EXPECT_DOUBLE_EQ(arrangement.pi_BPM, 90);

    struct Case {
        double stored;
        double taken;
    };
    for (const Case& c : {Case{140, 140}, Case{120, 90}, Case{1.5, 90}, Case{481, 90}, Case{2, 2}}) {
        arrangement.pi_BPM = 90;
        StoreTempo(song, c.stored, 0);
        ApplySampleTempoIfValid(&arrangement, &song);
        EXPECT_DOUBLE_EQ(arrangement.pi_BPM, c.taken) << c.stored;
    }
    // A MIDI wave project keeps its tempo to itself.
    song.pi_MediaFlags = MF_MIDI;
    arrangement.pi_BPM = 90;
    StoreTempo(song, 140, 0);
    ApplySampleTempoIfValid(&arrangement, &song);
    EXPECT_DOUBLE_EQ(arrangement.pi_BPM, 90);
}

TEST_F(ProjectViewServices, ObjectAtPositionAndCurrentTrack)
{
    ArrangementBuilder movie(2);
    PlayListEntry* first = movie.Add(0, 0, 1000);
    PlayListEntry* second = movie.Add(1, 500, 1500);
    EXPECT_EQ(FindObjectAtPosition(movie.vip, 0, 999), first);
    EXPECT_EQ(FindObjectAtPosition(movie.vip, 0, 1000), nullptr);
    EXPECT_EQ(FindObjectAtPosition(movie.vip, 1, 500), second);
    // Counting stops at the last track.
    EXPECT_EQ(FindObjectAtPosition(movie.vip, 7, 600), second);
    EXPECT_EQ(FindObjectAtPosition(nullptr, 0, 0), nullptr);

    EXPECT_EQ(GetCurrentTrack(movie.vip), -1);
    SetCurrentTrack(movie.vip, 1);
    EXPECT_EQ(GetCurrentTrack(movie.vip), 1);
}

TEST_F(ProjectViewServices, MovieCheckShowsItsMessageEachTime)
{
    ArrangementBuilder movie(1);
    EXPECT_TRUE(ViewIsVideoModeActive(movie.vip));
    EXPECT_TRUE(BoxTexts().empty());
    ProjektInfo wave{};
    wave.pi_Kind = PROJEKT_KIND_WAVE;
    EXPECT_FALSE(ViewIsVideoModeActive(&wave));
    EXPECT_FALSE(ViewIsVideoModeActive(&wave));
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_TRUE(ShowedBoxContaining("solo con i film"));
    // The commands ask through the views' table: one answer, one message.
    InstallViewServices();
    EXPECT_FALSE(IsVideoModeActive(&wave));
    EXPECT_TRUE(IsVideoModeActive(movie.vip));
    RemoveViewServices();
    EXPECT_EQ(BoxTexts().size(), 3u);
}

} // namespace

namespace {

// A disc image of one data track (raw 2352-byte sectors) whose file system
// is named `volume`.
std::string WriteDataDisc(const std::filesystem::path& folder, const std::string& volume)
{
    constexpr size_t kRaw = 2352, kHeader = 16;
    std::vector<char> track(17 * kRaw, 0);
    for (size_t i = 0; i < 17; ++i) {
        char* sector = track.data() + i * kRaw;
        std::memset(sector + 1, '\xff', 10);
        sector[15] = 1; // mode 1
    }
    char* descriptor = track.data() + 16 * kRaw + kHeader;
    descriptor[0] = 1;
    std::memcpy(descriptor + 1, "CD001", 5);
    descriptor[6] = 1;
    std::memset(descriptor + 40, ' ', 32);
    std::memcpy(descriptor + 40, volume.data(), volume.size());
    std::ofstream(folder / "disc.bin", std::ios::binary).write(track.data(), std::streamsize(track.size()));
    std::ofstream(folder / "disc.cue") << "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
    return (folder / "disc.cue").string();
}

TEST_F(ProjectViewServices, TheVolumeNameComesFromTheDiscInTheProjectsDrive)
{
    tev::test::TempDir dir;
    SetCdDriveSource('E', WriteDataDisc(dir.Path(), "FERIE_2026").c_str());
    ProjektInfo project{};
    std::snprintf(project.pi_DirName, sizeof project.pi_DirName, "e:\\video\\");
    ReadCdVolumeName(&project);
    EXPECT_STREQ(project.pi_VolumeName, "FERIE_2026");
    // A folder on no known drive leaves the name alone.
    std::snprintf(project.pi_DirName, sizeof project.pi_DirName, "/home/video/");
    std::snprintf(project.pi_VolumeName, sizeof project.pi_VolumeName, "old");
    ReadCdVolumeName(&project);
    EXPECT_STREQ(project.pi_VolumeName, "old");
    // A disc whose file system has no name clears the earlier disc's.
    SetCdDriveSource('E', WriteDataDisc(dir.Path(), "").c_str());
    std::snprintf(project.pi_DirName, sizeof project.pi_DirName, "e:\\video\\");
    ReadCdVolumeName(&project);
    EXPECT_STREQ(project.pi_VolumeName, "");
    SetCdDriveSource('E', nullptr);
}

TEST_F(ProjectViewServices, AProjectOffTheDiscReadsTheNameFromItsSecondDrive)
{
    tev::test::TempDir dir;
    SetCdDriveSource('E', WriteDataDisc(dir.Path(), "CONCERTO").c_str());
    struct Case {
        const char* folder;
        uint32_t trackFlags;
        char secondDrive;
        const char* name;
    };
    for (const Case& c :
         {Case{"c:\\film\\", SI_TRACK_ON_SECOND_DRIVE, 'e', "CONCERTO"},
          Case{"c:\\film\\", SI_TRACK_ON_SECOND_DRIVE | SI_MUTED, 'E', "CONCERTO"}, Case{"c:\\film\\", 0, 'E', ""},
          Case{"c:\\film\\", SI_TRACK_ON_SECOND_DRIVE, 0, ""}, Case{"c:\\film\\", SI_TRACK_ON_SECOND_DRIVE, 'C', ""},
          Case{"/home/film/", SI_TRACK_ON_SECOND_DRIVE, 'E', "CONCERTO"},
          // On the disc itself the second drive is not asked.
          Case{"e:\\", 0, 'F', "CONCERTO"}}) {
        ArrangementBuilder movie(2);
        std::snprintf(movie.vip->pi_DirName, sizeof movie.vip->pi_DirName, "%s", c.folder);
        FirstEntry<SampleInfo>(&movie.vip->pi_SampleInfoList)->si_Flags = c.trackFlags;
        movie.vip->pi_SecondDrive = c.secondDrive;
        ReadCdVolumeName(movie.vip);
        EXPECT_STREQ(movie.vip->pi_VolumeName, c.name) << c.folder << " " << c.trackFlags << " " << c.secondDrive;
    }
    // Only the first track counts.
    ArrangementBuilder movie(2);
    std::snprintf(movie.vip->pi_DirName, sizeof movie.vip->pi_DirName, "c:\\film\\");
    NextEntry(FirstEntry<SampleInfo>(&movie.vip->pi_SampleInfoList))->si_Flags = SI_TRACK_ON_SECOND_DRIVE;
    movie.vip->pi_SecondDrive = 'E';
    ReadCdVolumeName(movie.vip);
    EXPECT_STREQ(movie.vip->pi_VolumeName, "");
    SetCdDriveSource('E', nullptr);
}

} // namespace
