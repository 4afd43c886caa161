// The demultiplexers the media library reads, kept in the user's cache: the
// library is asked once, its answers are taken from the file while the
// library file stays as it was, and asked again when the file names
// another library or a changed one.
#include "import/DemuxerList.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <regex>

using tev::test::ReadFileText;
using tev::test::WriteFileText;

namespace {

class DemuxerList : public ::testing::Test {
protected:
    void SetUp() override { tev::test::IsolateUserFolders(m_dir.Path()); }

    // The file with `from` replaced by `to` (a regular expression).
    void Rewrite(const std::string& from, const std::string& to)
    {
        const std::string text = ReadFileText(DemuxerListPath());
        WriteFileText(DemuxerListPath(), std::regex_replace(text, std::regex(from), to));
    }

    tev::test::TempDir m_dir;
};

TEST_F(DemuxerList, TheLibrarysAnswersAreKeptWithTheStampOfItsFile)
{
    EXPECT_TRUE(DemuxersPresent("mpeg,avi"));
    EXPECT_FALSE(DemuxersPresent("avi,nosuchdemuxer"));
    EXPECT_TRUE(DemuxersPresent(""));
    const std::string kept = ReadFileText(DemuxerListPath());
    EXPECT_TRUE(std::regex_search(kept, std::regex("^library=/[^ ]*libavformat\\.so[^ ]* [0-9]+ ")));
    for (const char* line : {"\navi=1\n", "\nmpeg=1\n", "\nnosuchdemuxer=0\n"})
        EXPECT_NE(kept.find(line), std::string::npos) << line << kept;

    // While the library file is unchanged, the kept answer is the answer.
    Rewrite("\navi=1\n", "\navi=0\n");
    EXPECT_FALSE(DemuxersPresent("avi"));
    EXPECT_TRUE(DemuxersPresent("mpeg"));
}

TEST_F(DemuxerList, AnotherOrAChangedLibraryIsAskedAgain)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
    } cases[] = {
        {"another size", "(library=[^ ]*) [0-9]+ ", "$1 7 "},
        {"another file", "library=[^ ]*", "library=/nonexistent/libavformat.so.0"},
        {"no stamp", "library=[^\n]*\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(DemuxersPresent("avi"));
        Rewrite("\navi=1\n", "\navi=0\n");
        Rewrite(c.from, c.to);
        EXPECT_TRUE(DemuxersPresent("avi"));
        EXPECT_NE(ReadFileText(DemuxerListPath()).find("\navi=1\n"), std::string::npos);
        // The answers are kept again with the library's own stamp.
        Rewrite("\navi=1\n", "\navi=0\n");
        EXPECT_FALSE(DemuxersPresent("avi"));
        Rewrite("\navi=0\n", "\navi=1\n");
    }
}

} // namespace
