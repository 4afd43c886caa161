/*
 * Checks how CSplitPath takes a path apart into drive, directory, name and extension and puts it
 * together again, and how the free string helpers beside it edit and compare text. Most tests walk
 * a table of cases, so a new case is one more row. Path objects are read back through ExpectParts
 * and PartsOf, which also check that the four parts joined give the full path. The expected values
 * show the rule the class keeps: backslashes come back as forward slashes, the directory ends in a
 * slash, and the extension keeps its dot.
 */
#include "mediadb/SplitPath.h"

#include <gtest/gtest.h>

namespace {

using namespace zqdba;

struct Parts {
    std::string drive, directory, name, extension, full;
};

// EXPECT_EQ does not stop the test, so the parts are returned even when they don't add up and the
// caller's own comparisons still report.
Parts PartsOf(const CSplitPath& path)
{
    Parts p;
    path.GetParts(p.drive, p.directory, p.name, p.extension);
    p.full = path.GetFullPath();
    EXPECT_EQ(p.full, p.drive + p.directory + p.name + p.extension);
    return p;
}

// The text in what is added to each failed comparison, as the table loops would otherwise not tell
// which row failed.
void ExpectParts(const CSplitPath& path, const Parts& expected, const std::string& what)
{
    Parts got = PartsOf(path);
    EXPECT_EQ(got.drive, expected.drive) << what;
    EXPECT_EQ(got.directory, expected.directory) << what;
    EXPECT_EQ(got.name, expected.name) << what;
    EXPECT_EQ(got.extension, expected.extension) << what;
    EXPECT_EQ(got.full, expected.full) << what;
}

TEST(MediaDbSplitPath, LocalUncAndUrlPathsSplitIntoFourParts)
{
    struct Case {
        const char* path;
        Parts parts;
    };
    // A UNC drive takes in server and share: \\srv\share\dir\f.txt gives //srv/share, /dir/, f and
    // .txt. The dot in my.dir starts no extension because a separator follows it, and .name stays
    // a name because nothing stands before its dot. In the UTF-8 rows the letters after an escape
    // are written as \x64 or \x61, since a plain d or a would be read as a further hex digit.
    for (const Case& c : {
             Case{"", {"", "", "", "", ""}},
             Case{"C:\\Video\\clip.avi", {"C:", "/Video/", "clip", ".avi", "C:/Video/clip.avi"}},
             Case{"Video\\clip", {"", "Video/", "clip", "", "Video/clip"}},
             Case{"/home/u/it's \"x\" 100%.avi",
                  {"", "/home/u/", "it's \"x\" 100%", ".avi", "/home/u/it's \"x\" 100%.avi"}},
             Case{"/m\xc3\xa9\x64ia/fa\xc3\xa7\x61\x64\x65.avi",
                  {"", "/m\xc3\xa9\x64ia/", "fa\xc3\xa7\x61\x64\x65", ".avi",
                   "/m\xc3\xa9\x64ia/fa\xc3\xa7\x61\x64\x65.avi"}},
             Case{"C:\\my.dir\\file", {"C:", "/my.dir/", "file", "", "C:/my.dir/file"}},
             Case{"\\\\srv\\share", {"//srv/share", "/", "", "", "//srv/share/"}},
             Case{"\\\\srv", {"//srv", "", "", "", "//srv"}},
             Case{"\\\\srv\\share\\dir\\f.txt", {"//srv/share", "/dir/", "f", ".txt", "//srv/share/dir/f.txt"}},
             Case{"//srv/share/", {"//srv/share", "/", "", "", "//srv/share/"}},
             Case{"ftp://server/a/b/c.jpg", {"ftp://server", "/a/b/", "c", ".jpg", "ftp://server/a/b/c.jpg"}},
             Case{"ftp://server", {"ftp://server", "", "", "", "ftp://server"}},
             Case{"http://h/d/.name", {"http://h", "/d/", ".name", "", "http://h/d/.name"}},
             Case{"http://h.x/d", {"http://h.x", "/", "d", "", "http://h.x/d"}},
         })
        ExpectParts(CSplitPath(c.path), c.parts, c.path);
}

TEST(MediaDbSplitPath, JoinedPartsAreNormalisedAndTakenApartAgain)
{
    struct Case {
        const char *drive, *directory, *name, *extension;
        const char* full;
    };
    // SetParts supplies what the caller left out: C, Video, clip and avi gain the colon, slashes
    // and dot of C:/Video/clip.avi. Doubled slashes shrink to one, blanks before the name go, and
    // a null part counts as empty.
    for (const Case& c : {
             Case{"C", "Video", "clip", "avi", "C:/Video/clip.avi"},
             Case{"C:\\", "", "clip", ".avi", "C:/clip.avi"},
             Case{"", "dir", "f", "", "dir/f"},
             Case{"", "/", "f", "", "/f"},
             Case{"", "/home/u//", "  clip", "avi", "/home/u/clip.avi"},
             Case{"/media/stick/", "Video", "clip", ".avi", "/media/stick/Video/clip.avi"},
             Case{"\\\\srv\\share\\", "\\\\dir", "f", "txt", "//srv/share/dir/f.txt"},
             Case{"\\\\srv\\share", "dir", "f", nullptr, "//srv/share/dir/f"},
             Case{nullptr, nullptr, "a.b", nullptr, "a.b"},
         }) {
        CSplitPath path;
        EXPECT_TRUE(path.SetParts(c.drive, c.directory, c.name, c.extension));
        EXPECT_EQ(path.GetFullPath(), c.full) << c.full;
        EXPECT_STREQ(path.GetPathText(), c.full);
    }
    CSplitPath dotted;
    dotted.SetParts("", "/d/", "a.b", "");
    ExpectParts(dotted, {"", "/d/", "a", ".b", "/d/a.b"}, "a dot in the name starts the extension");
}

TEST(MediaDbSplitPath, FileNameAndDriveAreReplacedKeepingTheRest)
{
    CSplitPath path("C:\\Video\\clip.avi");
    // The last dot divides the new name, so movie.final.mpg has the extension .mpg. The later
    // plain clip clears that extension instead of keeping it.
    EXPECT_TRUE(path.SetFileName("movie.final.mpg"));
    ExpectParts(path, {"C:", "/Video/", "movie.final", ".mpg", "C:/Video/movie.final.mpg"}, "dotted name");
    EXPECT_TRUE(path.SetFileName("clip"));
    ExpectParts(path, {"C:", "/Video/", "clip", "", "C:/Video/clip"}, "plain name");
    EXPECT_TRUE(path.SetDrive("E"));
    EXPECT_EQ(path.GetFullPath(), "E:/Video/clip");
    EXPECT_EQ(path.GetFolder(), "E:/Video/");
    EXPECT_EQ(path.GetFileName(), "clip");
    CSplitPath copy;
    ExpectParts(copy.CopyFrom(path), PartsOf(path), "copy");
    EXPECT_FALSE(path.IsUNC());
    EXPECT_TRUE(CSplitPath("\\\\srv\\share\\f").IsUNC());
    CSplitPath empty("");
    EXPECT_EQ(empty.GetFolder(), "");
    EXPECT_EQ(empty.GetFileName(), "");
}

TEST(MediaDbSplitPath, CanonicalizingResolvesDotStepsBelowTheRootOnly)
{
    struct Case {
        const char* path;
        bool changed;
        const char* full;
    };
    for (const Case& c :
         {Case{"C:\\a\\..\\b\\f.txt", true, "C:/b/f.txt"}, Case{"/a/./b/../../c/f", true, "/c/f"},
          Case{"C:\\f.txt", false, "C:/f.txt"}, Case{"f.txt", false, "f.txt"}, Case{"/a/../../f", false, "/a/../../f"},
          Case{"//srv/share/x/../y/f", true, "//srv/share/y/f"}}) {
        CSplitPath path(c.path);
        EXPECT_EQ(path.Canonicalize(), c.changed) << c.path;
        EXPECT_EQ(path.GetFullPath(), c.full) << c.path;
    }
}

TEST(MediaDbSplitPath, StringHelpersLeaveEmptyTextAlone)
{
    struct Case {
        void (*change)(std::string&);
        const char* before;
        const char* after;
    };
    for (const Case& c :
         {Case{StripTrailingBackslashes, "C:\\dir\\/\\ ", "C:\\dir\\/\\"},
          Case{StripTrailingBackslashes, "dir\\\\", "dir"}, Case{StripTrailingBackslashes, "", ""},
          Case{AddTrailingSeparator, "C:\\dir/", "C:\\dir/"}, Case{AddTrailingSeparator, "C:\\dir", "C:\\dir/"},
          Case{AddTrailingSeparator, "", ""}, Case{EnsureLeadingBackslash, "\\d", "\\d"},
          Case{EnsureLeadingBackslash, "d", "/d"}, Case{EnsureLeadingBackslash, "", ""},
          Case{EnsureLeadingDot, "avi", ".avi"}, Case{EnsureLeadingDot, ".avi", ".avi"}, Case{EnsureLeadingDot, "", ""},
          Case{NormalizeDrivePart, "C\\", "C:"}, Case{NormalizeDrivePart, "C:", "C:"},
          Case{NormalizeDrivePart, "/mnt/x//", "/mnt/x"},
          Case{NormalizeDrivePart, "\\\\srv\\share\\", "\\\\srv\\share\\"},
          Case{NormalizeDrivePart, "ftp://h/", "ftp://h/"}, Case{NormalizeDrivePart, "", ""}}) {
        std::string text = c.before;
        c.change(text);
        EXPECT_EQ(text, c.after) << c.before;
    }
    EXPECT_TRUE(StartsWith("/a/b/", "/a/"));
    EXPECT_FALSE(StartsWith("/a/b/", "a/"));
    // An empty prefix or suffix counts as no match, unlike std::string's starts_with and
    // ends_with, and case matters.
    EXPECT_FALSE(StartsWith("/a/", ""));
    EXPECT_FALSE(StartsWith("/a", "/a/b"));
    EXPECT_TRUE(EndsWith("clip.avi", ".avi"));
    EXPECT_FALSE(EndsWith("clip.avi", ".AVI"));
    EXPECT_FALSE(EndsWith("clip.avi", ""));
    EXPECT_FALSE(EndsWith(".avi", "x.avi"));
}

} // namespace
