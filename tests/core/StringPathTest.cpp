/*
 * Checks splitting a path into drive, folder, title and extension, changing the parts, and finding
 * the display name of a folder. CStringPath works on the text alone, so its test needs no files.
 * CZqLocalizedPath reads description files in real folders and shares a cache among its instances,
 * which lasts as long as one of them lives. The order of creating instances and writing files
 * therefore decides the results.
 */
#include "core/StringPath.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(StringPath, SplitAndSetters)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* directory;
        const char* title;
        const char* extension;
    } cases[] = {
        {"/home/u/clip.avi", "", "/home/u/", "clip", ".avi"},
        {"/home/u/Videos", "", "/home/u/Videos/", "", ""}, // no extension: a folder
        {"C:\\Video\\a.b.wav", "C:", "\\Video\\", "a.b", ".wav"},
        {"name.txt", "", "", "name", ".txt"},
        {"", "", "", "", ""},
    };
    // The split is made at the last dot: "a.b.wav" gives the title "a.b" and the extension ".wav".
    // The drive is recognised in the "C:" form, and an empty path gives five empty parts without
    // failing.
    for (const Case& c : cases) {
        CStringPath p(c.path);
        EXPECT_EQ(p.GetDrive(), c.drive) << c.path;
        EXPECT_EQ(p.GetDirectory(), c.directory) << c.path;
        EXPECT_EQ(p.GetFileTitle(), c.title) << c.path;
        EXPECT_EQ(p.GetExtension(), c.extension) << c.path;
    }
    CStringPath folder("/home/u/Videos");
    // A last part without an extension counts as a folder, so a final slash is added.
    EXPECT_EQ(std::string(folder), "/home/u/Videos/");
    EXPECT_EQ(folder.GetLastFolderName(false), "Videos");

    CStringPath p("C:\\Video\\clip.avi");
    EXPECT_TRUE(p.SetDrive("D:"));
    EXPECT_EQ(std::string(p), "D:\\Video\\clip.avi");
    EXPECT_EQ(p.GetFileName(), "clip.avi");
    // A drive is a letter and a colon; with a separator after it the value is refused and "D:"
    // stays.
    EXPECT_FALSE(p.SetDrive("D:\\"));
    EXPECT_TRUE(p.SetFileName("movie.mpg"));
    EXPECT_EQ(std::string(p), "D:\\Video\\movie.mpg");
    EXPECT_TRUE(p.SetFileTitle("other"));
    // Changing the title keeps the extension, so "movie.mpg" becomes "other.mpg".
    EXPECT_EQ(p.GetFileName(), "other.mpg");
    EXPECT_TRUE(p.SetDirectory("/srv/media/"));
    // The new folder names no drive, and the old "D:" is gone from the result.
    EXPECT_EQ(std::string(p), "/srv/media/other.mpg");
    EXPECT_EQ(p.GetPath(), "/srv/media/");
    // Overlong parts are refused, not cut: 256 characters for a title, 512 for a name, 260 for a
    // folder. The comparison after them shows that the path stayed whole.
    EXPECT_FALSE(p.SetFileTitle(std::string(256, 't').c_str()));
    EXPECT_FALSE(p.SetFileName(std::string(512, 'n').c_str()));
    EXPECT_FALSE(p.SetDirectory(std::string(260, 'd').c_str()));
    EXPECT_EQ(std::string(p), "/srv/media/other.mpg");

    // A folder-like path becomes a file path only with an extension.
    CStringPath f("/srv/media/");
    f.SetFileTitle("clips");
    // The title has no extension, so "clips" is taken as one more folder and the title stays
    // empty.
    EXPECT_EQ(f.GetDirectory(), "/srv/media/clips/");
    EXPECT_EQ(f.GetFileTitle(), "");
    CStringPath g("/srv/media/");
    g.SetFileName("clip.avi");
    EXPECT_EQ(g.GetFileTitle(), "clip");

    CStringPath spaced("/srv/ my folder /x.avi");
    // True strips the spaces around the name, false returns them.
    EXPECT_EQ(spaced.GetLastFolderName(true), "my folder");
    EXPECT_EQ(spaced.GetLastFolderName(false), " my folder ");
    EXPECT_EQ(CStringPath("x.avi").GetLastFolderName(true), "");
}

TEST(StringPath, LocalizedFolderNames)
{
    tev::test::TempDir dir;
    namespace fs = std::filesystem;
    std::string videos = dir / "Videos";
    fs::create_directories(videos);
    tev::test::WriteFileText(videos + "/.directory",
                             "[Desktop Entry]\nName=Videos\nName[it]=I miei filmati\nIcon=folder-videos\n");
    std::string music = dir / "Music";
    fs::create_directories(music);
    // The number follows an empty module name after the "@", in contrast to the shell32.dll
    // reference further down.
    tev::test::WriteFileText(music + "/desktop.ini", "[.ShellClassInfo]\r\nLocalizedResourceName=@,-2609\r\n");
    std::string foreign = dir / "Foreign";
    fs::create_directories(foreign);
    tev::test::WriteFileText(
        foreign + "/desktop.ini",
        "[.ShellClassInfo]\r\nLocalizedResourceName=@%SystemRoot%\\system32\\shell32.dll,-21790\r\n");
    std::string plain = dir / "Plain";
    fs::create_directories(plain);

    // The language is set before the first lookup, because it selects Name[it] over the plain
    // Name.
    setenv("LANG", "it_IT.UTF-8", 1);
    {
        CZqLocalizedPath v((videos + "/clip.avi").c_str());
        EXPECT_EQ(v.GetDisplayName(), "I miei filmati");
        // The display name replaces the last folder of the path, and the file name is left off.
        EXPECT_EQ(v.ResolveLocalizedName(), dir / "I miei filmati/");
        CZqLocalizedPath m(music.c_str());
        EXPECT_EQ(m.GetDisplayName(), "La mia musica");
        CZqLocalizedPath f(foreign.c_str());
        EXPECT_EQ(f.GetDisplayName(), ""); // a resource we cannot load
        CZqLocalizedPath p(plain.c_str());
        EXPECT_EQ(p.GetDisplayName(), "");

        // Asked again, the folder is not read again (the cache answers).
        int lookups = CZqLocalizedPath::GetLookupCount();
        tev::test::WriteFileText(plain + "/desktop.ini", "[.ShellClassInfo]\r\nLocalizedResourceName=@,-2609\r\n");
        CZqLocalizedPath again(plain.c_str());
        EXPECT_EQ(again.GetDisplayName(), "");
        EXPECT_EQ(CZqLocalizedPath::GetLookupCount(), lookups);
    }
    // The last instance gone, the cache is empty again.
    CZqLocalizedPath fresh(plain.c_str());
    // The block ended all earlier instances, so this one reads the folder anew and finds the
    // desktop.ini written above.
    EXPECT_EQ(fresh.GetDisplayName(), "La mia musica");
    unsetenv("LANG");
}
