/*
 * These tests pin down the path helpers as pure text operations: joining, splitting, climbing
 * folders, changing extensions, comparing and shortening. Both slash kinds count as separators,
 * and many helpers write into a buffer of the caller, some of them changing their input. Most
 * tests walk a table of cases, and helpers that report failure have their output compared only
 * when they succeed. The CD-ROM test differs: it changes the shared drive map and has to undo
 * that.
 */
#include "core/PathNames.h"
#include "platform/mmio/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PathNames, Joining)
{
    // A separator is added only if the folder does not already end in one, and the added one is a
    // forward slash even after a backslash path. An empty folder also gets it, so "a.wav" becomes
    // "/a.wav".
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    } cases[] = {
        {"", "a.wav", "/a.wav"},
        {"C:\\x\\", "a.wav", "C:\\x\\a.wav"},
        {"C:\\x", "a.wav", "C:\\x/a.wav"},
        {"/home/u/", "a", "/home/u/a"},
    };
    for (const auto& c : cases) {
        char out[MAX_PATH];
        EXPECT_STREQ(JoinPath(out, c.folder, c.name), c.expected) << c.folder;
        EXPECT_STREQ(BuildPath(c.folder, c.name, out), c.expected);
        EXPECT_EQ(JoinPathString(c.folder, c.name), c.expected);
    }
    EXPECT_EQ(JoinPathString(nullptr, "a"), "");

    char p[MAX_PATH] = "abc";
    EXPECT_FALSE(AppendBackslashBuf(p, 4)); // "abc/" plus terminator needs 5
    EXPECT_STREQ(p, "abc");
    EXPECT_TRUE(AppendBackslashBuf(p, 5));
    EXPECT_STREQ(p, "abc/");
    EXPECT_TRUE(AppendBackslashBuf(p, 5)); // already there
    std::strcpy(p, "x\\");
    AppendBackslash(p);
    EXPECT_STREQ(p, "x\\");
    // The size -1 sets no limit that stops an append, as the later "a,b" case shows. These two
    // calls fail because of the text itself: null and empty strings are refused.
    EXPECT_FALSE(AppendBackslashBuf(nullptr, -1));
    std::strcpy(p, "");
    EXPECT_FALSE(AppendBackslashBuf(p, -1));
    std::strcpy(p, "a,b");
    // Only the last character decides: "a,b" ends in "b", so the semicolon is added.
    EXPECT_TRUE(AppendCharIfMissing(p, -1, ';'));
    EXPECT_STREQ(p, "a,b;");

    std::strcpy(p, "/m");
    AppendFileNameAndExtension(p, "take", "wav");
    EXPECT_STREQ(p, "/m/take.wav");
    // A null name leaves out the name but not the separator, and an extension that brings its own
    // dot gets no second one.
    AppendFileNameAndExtension(p, nullptr, ".x");
    EXPECT_STREQ(p, "/m/take.wav/.x");
}

TEST(PathNames, PathTextsAsTheProgramWritesThem)
{
    EXPECT_EQ(ForwardSlashes("C:\\a\\b/c"), "C:/a/b/c");
    EXPECT_EQ(WithTrailingSlash("a\\b"), "a/b/");
    EXPECT_EQ(WithTrailingSlash("a/"), "a/");
    // Empty text stays empty; adding a slash would turn "no folder" into the root.
    EXPECT_EQ(WithTrailingSlash(""), "");
    EXPECT_EQ(WithoutTrailingSeparators("a/b\\//"), "a/b");
    // The root has no special treatment here: its only separator is stripped too, leaving an empty
    // text.
    EXPECT_EQ(WithoutTrailingSeparators("/"), "");

    // A dot in a folder is no extension of the path, but a name is cut at
    // its last dot.
    const struct {
        const char* path;
        const char* withoutExtension;
        const char* nameWithout;
    } cases[] = {
        {"/m/take.1.wav", "/m/take.1", "/m/take.1"},
        {"/m.d/take", "/m.d/take", "/m"},
        {"C:\\m.d\\take", "C:\\m.d\\take", "C:\\m"},
        {"noext", "noext", "noext"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathWithoutExtension(c.path), c.withoutExtension) << c.path;
        EXPECT_EQ(NameWithoutExtension(c.path), c.nameWithout) << c.path;
    }

    EXPECT_TRUE(EndsWithExtension("/m/a.ogg", ".OGG"));
    EXPECT_FALSE(EndsWithExtension("/m/a.ogg2", ".OGG"));
    // The text is shorter than the extension, so the comparison must not start before its first
    // character.
    EXPECT_FALSE(EndsWithExtension("gg", ".OGG"));
    EXPECT_TRUE(SamePath("C:\\Media\\A.wav", "c:/media/a.WAV"));
    EXPECT_FALSE(SamePath("/m/a.wav", "/m/b.wav"));
}

TEST(PathNames, TakingApart)
{
    // The folder part keeps its closing separator, or the drive colon in "D:clip.mvm", so folder
    // and name put together give the original path again.
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"C:\\media\\clip.avi", "C:\\media\\", "clip.avi"},
        {"/home/u/a.b.wav", "/home/u/", "a.b.wav"},
        {"clip", "", "clip"},
        {"D:clip.mvm", "D:", "clip.mvm"},
        {"C:\\media\\", "C:\\media\\", ""},
    };
    for (const auto& c : cases) {
        char folder[MAX_PATH], name[MAX_PATH];
        SplitPath(c.path, folder, name);
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_EQ(GetDirectoryString(c.path), c.folder);
        EXPECT_EQ(GetFileNameString(c.path), c.name);
        char formatted[MAX_PATH];
        EXPECT_TRUE(FormatFileName(formatted, c.path));
        EXPECT_STREQ(formatted, c.name) << c.path;
    }
    EXPECT_FALSE(FormatFileName(nullptr, "/a/b.wav"));
    EXPECT_EQ(GetFileNameString(""), "");
    EXPECT_EQ(GetDirectoryString(nullptr), "");

    char drive[4], dir[256], title[256], ext[256];
    // The whole path is taken as a folder. "folder.x" therefore stays in the directory part, which
    // gains a closing slash, and title and extension come back empty despite the dot.
    SplitFolderPath("C:\\media\\folder.x", drive, dir, title, ext);
    EXPECT_STREQ(drive, "C:");
    EXPECT_STREQ(dir, "\\media\\folder.x/");
    EXPECT_STREQ(title, "");
    EXPECT_STREQ(ext, "");

    char p[MAX_PATH] = "C:\\a\\b\\\\";
    // The call changes its argument: both trailing separators are cut from the buffer before the
    // last component is found.
    char* last = GetLastPathComponent(p);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last, "b");
    EXPECT_STREQ(p, "C:\\a\\b");
    std::strcpy(p, "nosep");
    EXPECT_EQ(GetLastPathComponent(p), nullptr);
}

TEST(PathNames, FoldersUpTheTree)
{
    // A closing separator is not a level of its own: from "C:\\a\\b\\c\\", two levels up drop "c"
    // and "b" and give "C:\\a\\". Climbing above the root fails, as does a level count of 0.
    struct Case {
        const char* path;
        int levels;
        bool ok;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b\\c", 1, true, "C:\\a\\b\\"},
        {"C:\\a\\b\\c\\", 2, true, "C:\\a\\"},
        {"C:\\a", 1, true, "C:\\"},
        {"C:\\a\\", 1, true, "C:\\"},
        {"C:\\", 1, false, ""},
        {"C:\\a", 2, false, ""},
        {"/home/u", 1, true, "/home/"},
        {"/home", 1, true, "/"},
        {"/", 1, false, ""},
        {"a", 1, false, ""},
        {"C:\\a\\b", 0, false, ""},
        {"", 1, false, ""},
    };
    for (const auto& c : cases) {
        char out[MAX_PATH] = "";
        EXPECT_EQ(GetParentFolder(c.path, out, c.levels), c.ok) << c.path << " " << c.levels;
        if (c.ok) {
            EXPECT_STREQ(out, c.expected) << c.path;
        }
    }
    char out[MAX_PATH];
    // Levels count differently here: 0 means the folder holding the file, and 1 is the parent of
    // that folder.
    ASSERT_TRUE(GetFolderOfFile("C:\\a\\b\\f.wav", out, 0));
    EXPECT_STREQ(out, "C:\\a\\b\\");
    ASSERT_TRUE(GetFolderOfFile("C:\\a\\b\\f.wav", out, 1));
    EXPECT_STREQ(out, "C:\\a\\");
    EXPECT_FALSE(GetFolderOfFile("", out, 0));
}

TEST(PathNames, ComponentNames)
{
    // Level 0 is the last component and negative levels go towards the root. For
    // "C:\\music\\album", -1 is "music", -2 is "C:", and -3 runs past the start and fails.
    struct Case {
        const char* path;
        int level;
        bool ok;
        const char* expected;
    } cases[] = {
        {"C:\\music\\album\\", 0, true, "album"},
        {"C:\\music\\album\\", -1, true, "music"},
        {"C:\\music\\album/", -2, true, "C:"},
        {"C:\\music\\album", -3, false, ""},
        {"single", 0, true, "single"},
        {"", 0, false, ""},
    };
    for (const auto& c : cases) {
        char out[MAX_PATH] = "";
        EXPECT_EQ(GetPathComponentName(c.path, out, c.level), c.ok) << c.path << " " << c.level;
        if (c.ok) {
            EXPECT_STREQ(out, c.expected) << c.path;
        }
    }
    char out[MAX_PATH];
    ASSERT_TRUE(GetFolderNameOfFile("C:\\music\\album\\song.wav", out, 0));
    EXPECT_STREQ(out, "album");
    // The MID file gets a fixed category name instead of its folder "drums", while the wave file
    // below takes the name of its folder.
    ASSERT_TRUE(GetFileCategoryName("C:\\music\\drums\\groove.MID", out));
    EXPECT_STREQ(out, "Midi");
    ASSERT_TRUE(GetFileCategoryName("/home/u/Loops/beat.wav", out));
    EXPECT_STREQ(out, "Loops");
}

TEST(PathNames, SplitAtText)
{
    // Eight bytes hold seven characters and the terminator. "value" fits, "toolongvalue" with its
    // twelve characters does not.
    char before[8], after[8];
    // The result is the position of the separator, 3 for "key=value", or -1 when it does not
    // occur.
    EXPECT_EQ(SplitAtText("key=value", "=", before, after, 8, 8), 3);
    EXPECT_STREQ(before, "key");
    EXPECT_STREQ(after, "value");
    EXPECT_EQ(SplitAtText("key=toolongvalue", "=", before, after, 8, 8), 3);
    EXPECT_STREQ(after, ""); // does not fit: left empty
    EXPECT_EQ(SplitAtText("no separator here", "=", before, after, 8, 8), -1);
    EXPECT_STREQ(before, "no sepa"); // whole text cut to the size
}

TEST(PathNames, ComparingAndExtensions)
{
    EXPECT_TRUE(HasExtension("a.WaV", ".wav"));
    EXPECT_TRUE(HasExtension("a.WaV", "wav"));
    EXPECT_FALSE(HasExtension("a.wave", ".wav"));
    EXPECT_FALSE(HasExtension(nullptr, ".wav"));
    // The arguments alternate name and folder. Letter case, slash kind and a closing separator
    // make no difference to equality.
    EXPECT_EQ(ComparePaths("A.wav", "C:\\X", "a.WAV", "c:/x/"), 0);
    EXPECT_LT(ComparePaths("a", "/x", "b", "/x"), 0);
    char f1[MAX_PATH] = "C:\\Media\\", f2[MAX_PATH] = "c:\\media";
    // The comparison strips the closing separator from the buffer it is given, so the arguments
    // must be writable, and the caller sees the change.
    EXPECT_EQ(CompareFoldersNoCase(f1, f2), 0);
    EXPECT_STREQ(f1, "C:\\Media");

    for (char c : std::string("\"*/:<>?\\|\x7f\x01\x1f"))
        EXPECT_TRUE(IsInvalidFileNameChar(c)) << int(c);
    // The last two bytes form one UTF-8 letter. Where char is signed they are negative, so a plain
    // "below space" test would wrongly reject them as control characters.
    for (char c : std::string("aZ09 .-_()\xc3\xa8"))
        EXPECT_FALSE(IsInvalidFileNameChar(c)) << int(c);
    char t[MAX_PATH] = "a?b*c|d";
    RemoveInvalidFileNameChars(t);
    EXPECT_STREQ(t, "abcd");
    RemoveInvalidFileNameChars(nullptr);
}

TEST(PathNames, SettingExtensions)
{
    // Without the replace flag an extension is added only if the path has none. The extension may
    // be given with or without its dot, and the title is cleaned even when the old extension
    // stays.
    struct Case {
        const char* path;
        const char* ext;
        bool replace;
        const char* expected;
    } cases[] = {
        {"C:\\x\\na?me.wav", ".MVM", false, "C:\\x\\name.wav"}, // kept, title still cleaned
        {"C:\\x\\name.wav", ".MVM", true, "C:\\x\\name.MVM"},
        {"/x/name", ".WAV", false, "/x/name.WAV"},
        {"/x/name", "jpg", true, "/x/name.jpg"},
    };
    for (const auto& c : cases) {
        char p[MAX_PATH];
        std::strcpy(p, c.path);
        SetFileExtension(p, c.ext, c.replace);
        EXPECT_STREQ(p, c.expected) << c.path;
    }
    char p[MAX_PATH] = "/m/clip.avi";
    SetExtensionHdp(p, true);
    EXPECT_STREQ(p, "/m/clip.HDP");
    SetExtensionJpg(p, false);
    EXPECT_STREQ(p, "/m/clip.HDP");
    EXPECT_EQ(SetFileExtensionString("/m/a.b.c", ".WX"), "/m/a.b.WX");

    char out[MAX_PATH] = "/m/t<i>tle.wav";
    // With a null source the buffer's own path is worked on; otherwise the source path replaces
    // the buffer's contents, as in the next call.
    RemoveFileExtension(out, nullptr);
    EXPECT_STREQ(out, "/m/title");
    RemoveFileExtension(out, "C:\\a\\b.c");
    EXPECT_STREQ(out, "C:\\a\\b");
    EXPECT_STREQ(GetMovieFileExtension(), ".MVM");

    std::strcpy(p, "C:\\rec\\take.007");
    // A purely numeric extension is joined to the title and the folder is dropped: "take.007"
    // becomes "take007". With "w07" the whole path, folder included, stays untouched.
    JoinNumericExtension(p);
    EXPECT_STREQ(p, "take007");
    std::strcpy(p, "C:\\rec\\take.w07");
    JoinNumericExtension(p);
    EXPECT_STREQ(p, "C:\\rec\\take.w07");

    // The subfolder goes between folder and title, and it carries its own closing separator.
    EXPECT_EQ(MakeDerivedFileName("C:\\v\\movie.avi", "Thumbs\\", ".jpg"), "C:\\v\\Thumbs\\movie.jpg");
}

TEST(PathNames, ShortenForDisplay)
{
    const char* longPath = "C:\\Users\\someone\\Documents\\Projects\\Holiday\\clip.mvm"; // 52 chars
    EXPECT_EQ(ShortenPathForDisplay(longPath, 100, false), longPath);
    // The closing separator is removed even though the path already fits the limit.
    EXPECT_EQ(ShortenPathForDisplay("C:\\a\\b\\", 10, false), "C:\\a\\b");
    // With the last argument true the tail is cut instead: 17 characters up to "someone\\" and
    // three dots fill the limit of 20 exactly.
    EXPECT_EQ(ShortenPathForDisplay(longPath, 20, true), "C:\\Users\\someone\\...");
    // Middle folders go first; drive and file name stay.
    EXPECT_EQ(ShortenPathForDisplay(longPath, 40, false), "C:\\Users\\someone\\...\\Holiday\\clip.mvm");
    // Drive, dots and file name take 15 characters. Keeping "Holiday\\" as well would make 23,
    // over the limit of 20, so that folder goes too.
    EXPECT_EQ(ShortenPathForDisplay(longPath, 20, false), "C:\\...\\clip.mvm");
    // There is no folder to leave out, so the name stays whole even though it exceeds the limit.
    EXPECT_EQ(ShortenPathForDisplay("/averyveryverylongname.wav", 10, false), "/averyveryverylongname.wav");
    EXPECT_EQ(ShortenPathForDisplay("", 10, false), "");
}

TEST(PathNames, CdromPathFollowsTheDriveMap)
{
    tev::test::TempDir dir;
    // Mapping the letter to a real folder marks both spellings as CD-ROM: the drive path and the
    // path of the folder behind it.
    SetDriveRoot('R', dir.Path().c_str(), DRIVE_CDROM);
    EXPECT_TRUE(IsCdromPath("R:\\video_ts\\vts_01_1.vob"));
    EXPECT_TRUE(IsCdromPath((dir.Path() / "x.vob").c_str()));
    // A null root removes the mapping. Without this the drive map, which outlives the test, would
    // still name a temporary folder.
    SetDriveRoot('R', nullptr);
    EXPECT_FALSE(IsCdromPath("R:\\video_ts\\vts_01_1.vob"));
    EXPECT_FALSE(IsCdromPath(dir.Path().c_str()));
}

TEST(PathNames, PathInsideFolderStaysBelowIt)
{
    // A matching prefix is not enough: "/audiox" begins with "/audio" but is a different folder,
    // and a ".." step can lead out again. The folder itself does not count as inside, and an empty
    // folder contains nothing.
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    };
    const Case cases[] = {
        {"/audio/Emotion 1.wav", "/audio", true},
        {"/audio/sub/x.wav", "/audio/", true},
        {"\\audio\\x.wav", "/audio", true},
        {"/audio/../etc/x", "/audio", false},
        {"/audiox/x.wav", "/audio", false},
        {"/audio", "/audio", false},
        {"/audio/", "/audio", false},
        {"", "/audio", false},
        {"/audio/x.wav", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPathInsideFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

} // namespace
