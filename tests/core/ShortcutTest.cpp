/*
 * Checks that shortcut files can be written, read back and refused when damaged. CShortcut::Create
 * writes the fields of a ShortcutDesc, and the result is examined by outside tools and by a second
 * CShortcut. For the opposite direction check_lnk.py makes links of several kinds that CShortcut
 * loads. The constructor's second argument selects loading at once; with false the test calls Load
 * itself and can check its result. The files live in temporary folders.
 */
#include "core/Shortcut.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Runs lnkinfo and returns its output. EXPECT rather than ASSERT is needed in a function that
// returns a value, so the text comes back even after a failed run and the caller's checks can
// print it.
std::string LnkInfo(const std::string& path)
{
    auto r = tev::test::RunCommand({"lnkinfo", path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

} // namespace

// A link we write is read back by an independent reader (lnkinfo) and by a
// python check of the header, and loads again into the same fields.
TEST(Shortcut, CreateWritesALinkOthersRead)
{
    tev::test::TempDir dir;
    // The accent and the space in the name test both the text encoding and the handling of spaces
    // in the target.
    tev::test::WriteFileText(dir / "Vidéo clip.avi", "x");
    ShortcutDesc desc;
    desc.linkFile = dir / "clip.lnk";
    desc.target = dir / "Vidéo clip.avi";
    desc.workingFolder = dir.Path().string();
    desc.description = "Il mio filmato è qui";
    desc.iconFile = "/usr/share/icons/tev4.ico";
    desc.iconIndex = 3;
    desc.arguments = "--play \"x y\"";
    desc.hotKey = 0x0241;
    desc.showCommand = SW_SHOWMAXIMIZED;
    CShortcut link;
    ASSERT_TRUE(link.Create(desc));
    // A successful write clears the modified mark; the failed Create in the last test leaves it
    // set.
    EXPECT_FALSE(link.IsModified());

    std::string info = LnkInfo(desc.linkFile);
    // The labels and tabs must match lnkinfo's own layout exactly, because the line is searched
    // for as plain text.
    EXPECT_NE(info.find("Local path\t\t\t: " + desc.target), std::string::npos) << info;
    EXPECT_NE(info.find("Description\t\t\t: " + desc.description), std::string::npos) << info;
    EXPECT_NE(info.find("Working directory\t\t: " + desc.workingFolder), std::string::npos) << info;
    EXPECT_NE(info.find("Command line arguments\t\t: " + desc.arguments), std::string::npos) << info;
    EXPECT_NE(info.find("Icon location\t\t\t: " + desc.iconFile), std::string::npos) << info;
    EXPECT_NE(info.find("Icon index\t\t\t: 3"), std::string::npos) << info;
    auto header = tev::test::RunPythonScript("core/check_lnk.py", {"header", desc.linkFile});
    // The show and hotkey numbers are those of the description: SW_SHOWMAXIMIZED is 3, and 0x0241
    // prints as 0x241.
    EXPECT_EQ(header.output, "flags=0xf6 icon=3 show=3 hotkey=0x241\n");

    // Loading happens in the constructor here, so a failure would appear only as wrong fields
    // below.
    CShortcut back(desc.linkFile.c_str(), true);
    EXPECT_EQ(back.GetTarget(), desc.target);
    EXPECT_EQ(back.GetWorkingFolder(), desc.workingFolder);
    EXPECT_EQ(back.GetDescription(), desc.description);
    EXPECT_EQ(back.GetArguments(), desc.arguments);
    EXPECT_EQ(back.GetIconFile(), desc.iconFile);
    EXPECT_EQ(back.GetIconIndex(), 3);
    EXPECT_EQ(back.GetHotKey(), 0x0241u);
    EXPECT_EQ(back.GetShowCommand(), DWORD(SW_SHOWMAXIMIZED));
}

TEST(Shortcut, SaveOfALoadedLinkWritesNothing)
{
    tev::test::TempDir dir;
    std::string path = dir / "a.lnk";
    tev::test::RunPythonScript("core/check_lnk.py", {"make", path, "ansi"});
    CShortcut link(path.c_str(), true);
    // With the file removed, a Save that wrote anything would bring it back. Save still returns
    // true, as an unmodified link has nothing to store.
    std::filesystem::remove(path);
    EXPECT_TRUE(link.Save());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Links written elsewhere: 8-bit strings in Windows-1252, an item-id list,
// network paths taking priority, relative and environment targets.
TEST(Shortcut, LoadsLinksOfOtherWriters)
{
    tev::test::TempDir dir;
    std::string path = dir / "ansi.lnk";
    ASSERT_EQ(tev::test::RunPythonScript("core/check_lnk.py", {"make", path, "ansi"}).exitCode, 0);
    CShortcut ansi(path.c_str(), false);
    ASSERT_TRUE(ansi.Load());
    // The 8-bit text arrives as UTF-8, so the accented letter and the degree sign take two bytes
    // each here.
    EXPECT_EQ(ansi.GetTarget(), "C:\\Video\\Caffè 10°.avi");
    EXPECT_EQ(ansi.GetDescription(), "Descrizione è");
    EXPECT_EQ(ansi.GetWorkingFolder(), "C:\\Video");
    EXPECT_EQ(ansi.GetArguments(), "/play");
    EXPECT_EQ(ansi.GetIconFile(), "C:\\Icons\\app.ico");
    // The index is signed: -2 must not come back as a large positive number.
    EXPECT_EQ(ansi.GetIconIndex(), -2);
    EXPECT_EQ(ansi.GetShowCommand(), 7u);
    EXPECT_EQ(ansi.GetHotKey(), 0x0641u);

    path = dir / "network.lnk";
    tev::test::RunPythonScript("core/check_lnk.py", {"make", path, "network"});
    CShortcut network(path.c_str(), true);
    EXPECT_EQ(network.GetTarget(), "\\\\server\\share\\Video\\clip.avi");

    path = dir / "relative.lnk";
    tev::test::RunPythonScript("core/check_lnk.py", {"make", path, "relative"});
    // Set before Load, which replaces the variable in the stored target by this value.
    setenv("TEV4_LNK_ROOT", "/srv/media", 1);
    CShortcut relative(path.c_str(), false);
    relative.Load(); // no icon of its own and a target that does not exist
    // The expanded root keeps its slash and the rest keeps its backslash: expansion does not
    // convert separators.
    EXPECT_EQ(relative.GetTarget(), "/srv/media\\clip.avi");
    unsetenv("TEV4_LNK_ROOT");
}

TEST(Shortcut, FailuresLeaveTheFieldsReadSoFar)
{
    tev::test::TempDir dir;
    std::string path = dir / "noicon.lnk";
    tev::test::RunPythonScript("core/check_lnk.py", {"make", path, "noicon"});
    CShortcut link(path.c_str(), false);
    // The result is false although the target and description were read, so a caller cannot take
    // false to mean that the fields are empty.
    EXPECT_FALSE(link.Load()); // no icon location: neither its own nor the target's
    EXPECT_EQ(link.GetTarget(), "/nonexistent/tev4/missing.avi");
    EXPECT_EQ(link.GetDescription(), "no icon");

    tev::test::WriteFileText(dir / "bad.lnk",
                             "not a link at all, but long enough to hold a header....................");
    CShortcut bad((dir / "bad.lnk").c_str(), false);
    EXPECT_FALSE(bad.Load());
    CShortcut missing((dir / "missing.lnk").c_str(), false);
    EXPECT_FALSE(missing.Load());

    // A truncated link is refused, not read past its end.
    std::string whole = tev::test::ReadFileText(dir / "noicon.lnk");
    // The fixed header of a link takes 76 bytes, so 90 bytes hold it whole and end inside the data
    // that follows.
    tev::test::WriteFileText(dir / "cut.lnk", whole.substr(0, 90));
    CShortcut cut((dir / "cut.lnk").c_str(), false);
    EXPECT_FALSE(cut.Load());

    ShortcutDesc desc;
    // The parent folders do not exist, which makes the write fail while the description itself is
    // usable.
    desc.linkFile = dir / "no/such/folder/x.lnk";
    desc.target = "/bin/sh";
    CShortcut unwritable;
    EXPECT_FALSE(unwritable.Create(desc));
    EXPECT_TRUE(unwritable.IsModified());
}
