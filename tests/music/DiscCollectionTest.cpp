// Content discs: folders declared as optical drives of the drive map with a
// volume label stand for discs in their drives. A disc's collection is
// listed first under its letter and label, an audio CD is never searched, a
// disc changed in the drive invalidates the collection, and a table read
// from a disc loop is kept in the user's store under the disc's label.
#include "ModelFixture.h"
#include "TestSupport.h"
#include "ToneArrangement.h"

#include "music/GlobalTarniskInfo.h"
#include "music/HarmonyObjects.h"
#include "music/HarmonyTables.h"
#include "music/LoopFileDrives.h"
#include "platform/mmio/FileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

class DiscCollection : public ::testing::Test {
protected:
    void SetUp() override
    {
        tev::test::IsolateUserFolders(home.Path());
        File(disc, "Styles/Rock/Bass/Bass1.wav");
        File(disc, "Styles/Rock/Bass/Bass2.wav");
        File(audioCd, "Styles/Pop/Keys/Keys1.wav");
        File(content, "Loops/Jazz/Sax/Sax1.wav");
        SetDriveRoot('L', disc.Path().c_str(), DRIVE_CDROM);
        SetDriveLabel('L', "GROOVES_1");
        SetDriveRoot('M', audioCd.Path().c_str(), DRIVE_CDROM);
        SetDriveLabel('M', "audio cd");
        SetDriveRoot('N', (home.Path() / "no disc").c_str(), DRIVE_CDROM); // an empty drive
    }
    void TearDown() override
    {
        for (char letter : {'L', 'M', 'N'})
            SetDriveRoot(letter, nullptr);
    }
    static void File(const tev::test::TempDir& base, const std::string& path)
    {
        std::filesystem::create_directories((base.Path() / path).parent_path());
        std::ofstream((base.Path() / path).string()) << "RIFF";
    }
    static std::string Folder(const tev::test::TempDir& base, const std::string& path)
    {
        return (base.Path() / path).string() + "/";
    }

    tev::test::TempDir home, disc, audioCd, content;
};

TEST_F(DiscCollection, ADiscInADriveIsListedFirstUnderItsLetterAndLabel)
{
    CGlobalCDTarniskInfo index({content.Path().string() + "/", ""});
    EXPECT_EQ(index.ScanCollections(true), Folder(disc, "Styles"));
    ASSERT_EQ(index.GetCollectionCount(false), 2); // the audio CD and the empty drive give none
    EXPECT_EQ(index.GetCollectionLabel(0), "L: GROOVES_1");
    EXPECT_EQ(index.GetCollectionName(0), "GROOVES_1");
    EXPECT_EQ(index.GetCollectionRoot(0), Folder(disc, "Styles"));
    EXPECT_EQ(index.GetCollectionRoot(1), Folder(content, "Loops"));
    EXPECT_TRUE(index.IsCollectionOnDisc(0));
    EXPECT_FALSE(index.IsCollectionOnDisc(1));
    EXPECT_FALSE(index.IsCollectionOnDisc(2));
    EXPECT_TRUE(index.IsCurrentCollectionOnDisc());
    ASSERT_EQ(index.GetStyleCount(), 1);
    EXPECT_EQ(index.GetStyleName(0), "Rock");
    std::string path;
    EXPECT_EQ(index.GetLoopName(0, 0, 0, &path), "Bass");
    EXPECT_EQ(path, Folder(disc, "Styles/Rock/Bass") + "Bass1.wav");

    ASSERT_TRUE(index.SelectCollection(1));
    EXPECT_FALSE(index.IsCurrentCollectionOnDisc());
    EXPECT_TRUE(index.IsCurrentRootValid());
    EXPECT_EQ(index.GetStyleName(0), "Jazz");
}

TEST_F(DiscCollection, ADiscChangedInTheDriveIsNoticedOnceTheLabelIsReadAgain)
{
    CGlobalCDTarniskInfo index({"", ""});
    ASSERT_EQ(index.ScanCollections(true), Folder(disc, "Styles"));
    ASSERT_TRUE(index.IsCurrentRootValid());
    SetDriveLabel('L', "GROOVES_2");
    // The label is kept for two seconds: the drive is not asked again yet.
    EXPECT_TRUE(index.IsCurrentRootValid());
    EXPECT_EQ(GetVolumeLabelCached(Folder(disc, "Styles")), "GROOVES_1");
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_FALSE(index.IsCurrentRootValid());
    // Reading again finds the new disc.
    EXPECT_EQ(index.GetStyleCount(), 1);
    EXPECT_EQ(index.GetCollectionName(index.GetCurrentCollection()), "GROOVES_2");
    EXPECT_TRUE(index.IsCurrentRootValid());
}

TEST_F(DiscCollection, CheckingARootFoundOutsideTheListScansNothing)
{
    CGlobalCDTarniskInfo index({"", content.Path().string() + "/"});
    ASSERT_EQ(index.FindCollectionRoot(disc.Path().string(), nullptr, true), Folder(disc, "Styles"));
    EXPECT_TRUE(index.IsCurrentRootValid());
    EXPECT_EQ(index.GetCollectionCount(false), 0);
    EXPECT_EQ(index.GetStyleName(0), "Rock"); // still the disc's, not the own folder's
}

TEST(LoopFileDrives, DriveTypesAndLabelsOfPaths)
{
    tev::test::TempDir disc;
    SetDriveRoot('L', disc.Path().c_str(), DRIVE_CDROM);
    SetDriveLabel('L', "GROOVES_1");
    const std::string inside = disc.Path().string() + "/Rock/Bass1.wav";
    EXPECT_EQ(GetDriveTypeOfPath(inside), DRIVE_CDROM);
    EXPECT_EQ(GetDriveTypeOfPath("L:/x"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveTypeOfPath("//server/share/Rock/Bass1.wav"), DRIVE_REMOTE);
    EXPECT_EQ(GetDriveTypeOfPath("L:"), 0u);
    EXPECT_EQ(GetVolumeLabelOfPath(inside), "GROOVES_1");
    EXPECT_EQ(GetVolumeLabelOfPath("//server/share/Rock/Bass1.wav"), "//server/share");
    EXPECT_EQ(GetVolumeLabelOfPath("ftp://server/Rock/Bass1.wav"), "");
    EXPECT_EQ(GetVolumeLabelOfPath(""), "");
    EXPECT_TRUE(PathExistsQuietly(inside.substr(0, inside.rfind("Rock"))));
    EXPECT_FALSE(PathExistsQuietly(inside)); // its folder Rock is missing
    EXPECT_EQ(GetVolumeLabelCached(inside), "");
    // The part of a path below its drive names a disc loop's local copy.
    EXPECT_EQ(PathBelowItsDrive(inside), "Rock/Bass1.wav");
    EXPECT_EQ(PathBelowItsDrive("L:/Rock/Bass1.wav"), "Rock/Bass1.wav");
    EXPECT_EQ(PathBelowItsDrive("Rock/Bass1.wav"), "Rock/Bass1.wav") << "no drive: the path as it is";
    SetDriveRoot('L', nullptr);
}

class DiscHarmony : public ModelFixture {
protected:
    tev::test::TempDir home, disc;
    ToneArrangement movie{1, 44100, 441000};
};

TEST_F(DiscHarmony, ATableReadForADiscLoopIsKeptUnderTheDiscsLabel)
{
    tev::test::IsolateUserFolders(home.Path());
    std::filesystem::create_directories(disc.Path() / "Rock/Keys");
    std::ofstream((disc.Path() / "Rock/BPM.inf").string()) << "[HarmonyTable]\nSample1=C\nSample2=Dm\nScale=Major\n";
    SetDriveRoot('L', disc.Path().c_str(), DRIVE_CDROM);
    SetDriveLabel('L', "GROOVES [1]");
    PlayListEntry* o = movie.AddTone(0, 0, 1000, 200.0);
    std::strcpy(o->ple_SourceFileName, (disc.Path() / "Rock/Keys/Chord2.wav").c_str());
    ProjektInfo source{};
    o->ple_PI = &source;
    GetHarmonyTable() = {};
    EXPECT_TRUE(ReadHarmonyTable(o));
    EXPECT_STREQ(source.pi_VolumeName, "GROOVES [1]");
    const std::string store = tev::test::RunPythonScript("music/store_sections.py", {GetTarniskIniPath()}).output;
    EXPECT_NE(store.find("\"GROOVES _1_\\\\Rock\": {\"Sample1\": \"C\", \"Sample2\": \"Dm\""), std::string::npos)
        << store;
    SetDriveRoot('L', nullptr);
    // The disc gone, the project's label finds the copy.
    std::filesystem::remove(disc.Path() / "Rock/BPM.inf");
    GetHarmonyTable() = {};
    EXPECT_TRUE(ReadHarmonyTable(o));
    EXPECT_EQ(GetHarmonyTable().scale, "Major");
    // A table changed by the program goes back under the same section.
    GetHarmonyTable().scale = "Minor";
    EXPECT_TRUE(WriteHarmonyTable(o));
    EXPECT_NE(tev::test::RunPythonScript("music/store_sections.py", {GetTarniskIniPath()})
                  .output.find("\"Sample7\": \"\", \"Scale\": \"Minor\""),
              std::string::npos);
    o->ple_PI = nullptr;
    EXPECT_FALSE(WriteHarmonyTable(o)); // no source project
}

} // namespace
