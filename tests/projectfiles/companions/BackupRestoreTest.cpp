/*
 * Packs a small backup tree into an archive, lays it out as a burned disc and checks what a
 * restore makes of it. The path is the same throughout: ReadDiscBackupDescriptor turns Content.plv
 * into a name and tracks, and UnpackBackupFromDisc uses these to unpack the disc's archive into a
 * new numbered folder and, on request, to keep just the pictures. Tests change the disc or the
 * restore folder before these calls to reach the refusals and limits. A Python script serves as a
 * second archive tool, to list what was packed and to make an archive with an entry that leads
 * outside.
 */
#include "projectfiles/BackupRestore.h"

#include "import/InfoZip.h"
#include "tests/support/ModelFixture.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Makes the missing parent folders and replaces an existing file, which lets tests rewrite
// Content.plv. Binary mode keeps the byte counts that the archive listing is checked against.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a comparison with its expected text
// fails instead of throwing.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first argument is the script's command, "list" or "make", and the second the archive.
tev::test::CommandResult ZipTool(std::vector<std::string> args)
{
    return tev::test::RunPythonScript("projectfiles/companions/zip_tool.py", args);
}

// A folder laid out like a burned disc: the descriptor, the backup archive
// and the titles of title set 02.
class DiscBackup : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        WriteText(work / "Backup" / "Holiday" / "Holiday.MFI", "disc project");
        WriteText(work / "Backup" / "Holiday" / "Beach.MVM", "movie");
        WriteText(work / "Backup" / "Holiday" / "OriginalPictures" / "sun.jpg", "picture");
        // The archive is written beside the folder as Holiday.ZIP. The disc gets it as
        // Holiday.zip, so the restore has to find it with a lower-case ending too.
        ASSERT_TRUE(ZipBackupFolder((work / "Backup" / "Holiday").string()));
        fs::create_directories(disc / "Backup");
        fs::copy_file(work / "Backup" / "Holiday.ZIP", disc / "Backup" / "Holiday.zip");
        // Track_1 is a usable track. The origin of Track_2 climbs out of the folder, which must
        // cost that track alone and not the whole descriptor.
        WriteText(disc / "Content.plv",
                  "[DISK]\nName=Holiday.MFI\n"
                  "[Track_1]\nOrigin=Beach.mpg\nFile=Beach\nPath=E:\\VIDEO_TS\\VTS_02_1.VOB\n"
                  "[Track_2]\nOrigin=../../escape.mpg\nFile=Beach\nPath=E:\\x.mpg\n");
        for (int part = 1; part <= 3; ++part)
            WriteText(disc / "VIDEO_TS" / ("VTS_02_" + std::to_string(part) + ".VOB"), "vob");
        fs::create_directories(restore);
    }
    // These initialisers may use `temp` because the base class is constructed before the members
    // of this one.
    const fs::path work = temp.Path() / "work";
    const fs::path disc = temp.Path() / "disc";
    const fs::path restore = temp.Path() / "restore";
};

TEST_F(DiscBackup, ArchiveHoldsTheFolderTreeAsZipfileReadsIt)
{
    // Entry names are relative to the packed folder, without "Holiday/" in front. The numbers are
    // sizes: "disc project" has 12 bytes and "picture" 7.
    const auto r = ZipTool({"list", (work / "Backup" / "Holiday.ZIP").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("bad=none"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("entry=Holiday.MFI 12"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("entry=OriginalPictures/sun.jpg 7"), std::string::npos) << r.output;
}

TEST_F(DiscBackup, RestoreUnpacksIntoTheNextFreeBackupFolder)
{
    DiscBackupDescriptor descriptor;
    ASSERT_TRUE(ReadDiscBackupDescriptor((disc / "Content.plv").string(), &descriptor));
    EXPECT_EQ(descriptor.name, "Holiday.MFI");
    ASSERT_EQ(descriptor.tracks.size(), 1u) << "the escaping origin is dropped";
    EXPECT_EQ(descriptor.tracks[0].file, "Beach");

    // The name goes in as a fallback and comes out as the project that was restored, Holiday.MFI.
    std::string name = "Fallback.MFI", folder;
    ASSERT_EQ(UnpackBackupFromDisc((disc / "Backup").string(), restore.string(), descriptor, false, &name, &folder),
              RestoreResult::Restored);
    // The folder is returned with a slash at its end, and fs::path tells "Backup00/" from
    // "Backup00", so the expected path needs it as well.
    EXPECT_EQ(fs::path(folder), restore / "Backup00/");
    EXPECT_EQ(name, "Holiday.MFI");
    EXPECT_EQ(ReadText(restore / "Backup00" / "OriginalPictures" / "sun.jpg"), "picture");
    // A second restore leaves Backup00 alone and takes the next number; `folder` is Backup01 from
    // here on.
    ASSERT_EQ(UnpackBackupFromDisc((disc / "Backup").string(), restore.string(), descriptor, false, &name, &folder),
              RestoreResult::Restored);
    EXPECT_EQ(fs::path(folder), restore / "Backup01/");

    const std::vector<std::string> parts = ListDvdTitleParts((disc / "VIDEO_TS").string(), 2);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(fs::path(parts[2]).filename(), "VTS_02_3.VOB");
    // The parts end at the first one missing; a title set holds nine at most.
    WriteText(disc / "VIDEO_TS" / "VTS_02_5.VOB", "after a gap");
    EXPECT_EQ(ListDvdTitleParts((disc / "VIDEO_TS").string(), 2).size(), 3u);
    for (int part = 1; part <= 9; ++part)
        WriteText(disc / "VIDEO_TS" / ("VTS_03_" + std::to_string(part) + ".VOB"), "vob");
    EXPECT_EQ(ListDvdTitleParts((disc / "VIDEO_TS").string(), 3).size(), 9u);
    // The number goes between stem and extension. Once Beach_2.mpg exists, 2 becomes 2001.
    EXPECT_EQ(fs::path(MakeFreeRestoreName(folder, "Beach.mpg", 2)).filename(), "Beach_2.mpg");
    WriteText(fs::path(folder) / "Beach_2.mpg", "taken");
    EXPECT_EQ(fs::path(MakeFreeRestoreName(folder, "Beach.mpg", 2)).filename(), "Beach_2001.mpg");
    const fs::path samples = work / "samples";
    // Points the work folder at a place of the test's own, because the name search looks there for
    // sample projects as well.
    std::snprintf(SampleBase->ssb_HDDirectory, sizeof SampleBase->ssb_HDDirectory, "%s", samples.c_str());
    // No Beach_3.mpg exists in the restore folder. The sample project with the same stem is enough
    // to make the name count as taken, so 3 becomes 3001.
    WriteText(samples / "Beach_3.HDP", "sample project");
    EXPECT_EQ(fs::path(MakeFreeRestoreName(folder, "Beach.mpg", 3)).filename(), "Beach_3001.mpg")
        << "a sample project of the title in the work folder";
}

TEST_F(DiscBackup, PicturesOnlyRemovesProjectAndMovies)
{
    DiscBackupDescriptor descriptor;
    ASSERT_TRUE(ReadDiscBackupDescriptor((disc / "Content.plv").string(), &descriptor));
    // What is removed goes by the descriptor: the project by the disc's name, Holiday.MFI, and the
    // movie by the track's File, "Beach" with .MVM added.
    std::string name = descriptor.name, folder;
    ASSERT_EQ(UnpackBackupFromDisc((disc / "Backup").string(), restore.string(), descriptor, true, &name, &folder),
              RestoreResult::PicturesRestored);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "Holiday.MFI"));
    EXPECT_FALSE(fs::exists(fs::path(folder) / "Beach.MVM"));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "OriginalPictures" / "sun.jpg"));
}

TEST_F(DiscBackup, EscapingEntriesAndNamesAreRefusedBeforeAnythingIsWritten)
{
    // With Holiday.zip gone, evil.zip is the one archive left to find. The descriptor stays empty,
    // so the archive is not looked up by the disc's name.
    fs::remove(disc / "Backup" / "Holiday.zip");
    // The good entry comes first: checking each name just before writing it would already have
    // left good.MVM behind when "../x" is reached.
    const auto made = ZipTool({"make", (disc / "Backup" / "evil.zip").string(), "good.MVM=fine", "../x=outside"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    DiscBackupDescriptor descriptor;
    std::string name, folder;
    EXPECT_EQ(UnpackBackupFromDisc((disc / "Backup").string(), restore.string(), descriptor, false, &name, &folder),
              RestoreResult::UnpackFailed);
    // Seen from restore/Backup00, "../x" would land here.
    EXPECT_FALSE(fs::exists(restore / "x"));
    EXPECT_TRUE(folder.empty());
    EXPECT_TRUE(!fs::exists(restore) || fs::is_empty(restore)) << "the backup folder made for it is gone";

    // One name for each way out: an absolute path, a climb from inside a folder, a drive prefix,
    // and backslashes as separators.
    for (const char* entry : {"/abs.MVM", "a/../../b", "c:evil", "dir\\..\\x"})
        EXPECT_FALSE(IsSafeArchiveEntryName(entry)) << entry;

    WriteText(disc / "Content.plv", "[DISK]\nName=..\\evil.MFI\n");
    EXPECT_FALSE(ReadDiscBackupDescriptor((disc / "Content.plv").string(), &descriptor));
    // The disc's Backup folder still exists but is empty now, which is reported differently from
    // an archive that fails to unpack.
    fs::remove(disc / "Backup" / "evil.zip");
    EXPECT_EQ(UnpackBackupFromDisc((disc / "Backup").string(), restore.string(), descriptor, false, &name, &folder),
              RestoreResult::NoBackupOnDisc);
}

// The disc's name and every track's file must be plain file names: the
// restore deletes movies by these names inside the backup folder.
TEST_F(DiscBackup, DescriptorNamesMustBePlainFileNames)
{
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {{"Holiday.MFI", true}, {"..", false},      {".", false}, {"a/b.MFI", false},
                 {"a\\b.MFI", false},   {"c:b.MFI", false}, {"", false}};
    DiscBackupDescriptor descriptor;
    // A bad disc name makes the whole read fail, whereas a bad track further down is dropped and
    // the read succeeds.
    for (const Case& c : cases) {
        WriteText(disc / "Content.plv", std::string("[DISK]\nName=") + c.name + "\n");
        EXPECT_EQ(ReadDiscBackupDescriptor((disc / "Content.plv").string(), &descriptor), c.plain) << c.name;
    }
    WriteText(disc / "Content.plv",
              "[DISK]\nName=Holiday.MFI\n"
              "[Track_1]\nOrigin=a.mpg\nFile=..\n"
              "[Track_2]\nOrigin=b.mpg\nFile=../Beach\n"
              "[Track_3]\nOrigin=c.mpg\n"
              "[Track_4]\nOrigin=d.mpg\nFile=Beach\n");
    ASSERT_TRUE(ReadDiscBackupDescriptor((disc / "Content.plv").string(), &descriptor));
    std::vector<std::string> kept;
    for (const DiscBackupTrack& t : descriptor.tracks)
        kept.push_back(t.origin + ":" + t.file);
    // Tracks 1 and 2 go because of their File. Track 3 has none and is kept with an empty one, and
    // the order of the file is preserved.
    EXPECT_EQ(kept, (std::vector<std::string>{"c.mpg:", "d.mpg:Beach"}));
}

// A pictures-only restore removes a track's movie, or its backup copy when
// the movie is not there; without tracks it counts as a whole restore.
TEST_F(DiscBackup, PicturesOnlyTakesTheBackupCopyOfAMissingMovie)
{
    // The archive from SetUp already holds Beach.MVM, so the tree is changed and packed again. The
    // copy to the disc needs overwrite_existing, as copy_file otherwise fails on the Holiday.zip
    // that is there.
    fs::remove(work / "Backup" / "Holiday" / "Beach.MVM");
    WriteText(work / "Backup" / "Holiday" / "Beach_backup.MVM", "movie copy");
    fs::remove(work / "Backup" / "Holiday.ZIP");
    ASSERT_TRUE(ZipBackupFolder((work / "Backup" / "Holiday").string()));
    fs::copy_file(work / "Backup" / "Holiday.ZIP", disc / "Backup" / "Holiday.zip",
                  fs::copy_options::overwrite_existing);
    DiscBackupDescriptor descriptor;
    ASSERT_TRUE(ReadDiscBackupDescriptor((disc / "Content.plv").string(), &descriptor));
    std::string name = descriptor.name, folder;
    ASSERT_EQ(UnpackBackupFromDisc((disc / "Backup").string(), restore.string(), descriptor, true, &name, &folder),
              RestoreResult::PicturesRestored);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "Beach_backup.MVM"));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "OriginalPictures" / "sun.jpg"));

    // The pictures-only flag is still true in the next call; the empty track list alone turns the
    // result into Restored.
    descriptor.tracks.clear();
    EXPECT_EQ(UnpackBackupFromDisc((disc / "Backup").string(), restore.string(), descriptor, true, &name, &folder),
              RestoreResult::Restored);
}

// Backup folders are numbered 00 to 99; with all taken nothing is unpacked.
TEST_F(DiscBackup, TheHundredthBackupFolderIsTheLast)
{
    // Takes 00 to 98, which leaves Backup99 as the one free number.
    for (int n = 0; n < 99; ++n) {
        char taken[16];
        std::snprintf(taken, sizeof taken, "Backup%02d", n);
        fs::create_directories(restore / taken);
    }
    DiscBackupDescriptor descriptor;
    std::string name, folder;
    ASSERT_EQ(UnpackBackupFromDisc((disc / "Backup").string(), restore.string(), descriptor, false, &name, &folder),
              RestoreResult::Restored);
    EXPECT_EQ(fs::path(folder), restore / "Backup99/");
    // Cleared because it still holds Backup99 from the success above; the check at the end then
    // shows that the failed call put nothing in it.
    folder.clear();
    EXPECT_EQ(UnpackBackupFromDisc((disc / "Backup").string(), restore.string(), descriptor, false, &name, &folder),
              RestoreResult::UnpackFailed);
    EXPECT_TRUE(folder.empty());
}

} // namespace
