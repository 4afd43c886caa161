// The demultiplexers and encoders the media libraries have, kept in the
// user's cache: a library is asked once, its answers are taken from the
// file while the library file stays as it was, and asked again when the
// file names another library or a changed one. A fresh user folder starts
// from the whole list beside the program.
#include "import/MediaLibraryList.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using tev::test::ReadFileText;
using tev::test::WriteFileText;

namespace {

class MediaLibraryList : public ::testing::Test {
protected:
    void SetUp() override { tev::test::IsolateUserFolders(m_dir.Path()); }

    // The file with `from` replaced by `to` (a regular expression).
    static void Rewrite(const std::string& from, const std::string& to,
                        const std::string& file = MediaLibraryListPath())
    {
        const std::string text = ReadFileText(file);
        WriteFileText(file, std::regex_replace(text, std::regex(from), to));
    }

    tev::test::TempDir m_dir;
};

TEST_F(MediaLibraryList, TheLibrarysAnswersAreKeptWithTheStampOfItsFile)
{
    EXPECT_TRUE(DemuxersPresent("mpeg,avi"));
    EXPECT_FALSE(DemuxersPresent("avi,nosuchdemuxer"));
    EXPECT_TRUE(DemuxersPresent(""));
    const std::string kept = ReadFileText(MediaLibraryListPath());
    EXPECT_TRUE(std::regex_search(kept, std::regex("^library=/[^ ]*libavformat\\.so[^ ]* [0-9]+ ")));
    for (const char* line : {"\navi=1\n", "\nmpeg=1\n", "\nnosuchdemuxer=0\n"})
        EXPECT_NE(kept.find(line), std::string::npos) << line << kept;

    // While the library file is unchanged, the kept answer is the answer.
    Rewrite("\navi=1\n", "\navi=0\n");
    EXPECT_FALSE(DemuxersPresent("avi"));
    EXPECT_TRUE(DemuxersPresent("mpeg"));
}

TEST_F(MediaLibraryList, AnotherOrAChangedLibraryIsAskedAgain)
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
        EXPECT_NE(ReadFileText(MediaLibraryListPath()).find("\navi=1\n"), std::string::npos);
        // The answers are kept again with the library's own stamp.
        Rewrite("\navi=1\n", "\navi=0\n");
        EXPECT_FALSE(DemuxersPresent("avi"));
        Rewrite("\navi=0\n", "\navi=1\n");
    }
}

TEST_F(MediaLibraryList, AFreshUserFolderTakesTheListBesideTheProgramAndWritesNone)
{
    const std::string program = (m_dir.Path() / "program/demuxers").string();
    const auto present = [&](const char* names) { return DemuxersPresentIn(names, MediaLibraryListPath(), program); };
    const auto encoder = [&](const char* name) { return EncoderPresentIn(name, MediaLibraryListPath(), program); };
    ASSERT_TRUE(WriteMediaLibraryList(program));
    const std::string list = ReadFileText(program);
    EXPECT_NE(list.find("\ncomplete=1\n"), std::string::npos);
    for (const char* line : {"\navi=1\n", "\nmp4=1\n", "\nmov=1\n", "\nencoder:mpeg2video=1\n"})
        EXPECT_NE(list.find(line), std::string::npos) << line << " (every name of a demuxer's list)";
    EXPECT_EQ(list.find("\nencoder:h264=1\n"), std::string::npos) << "a decoder is no encoder";

    // The answer is the list's, a name it lacks is absent, and nothing was asked.
    Rewrite("\navi=1\n", "\navi=0\n", program);
    Rewrite("\nencoder:mp2=1\n", "\nencoder:mp2=0\n", program);
    EXPECT_FALSE(present("avi"));
    EXPECT_TRUE(present("mpeg,mov"));
    EXPECT_FALSE(present("nosuchdemuxer"));
    EXPECT_FALSE(encoder("mp2"));
    EXPECT_TRUE(encoder("mpeg2video"));
    EXPECT_FALSE(encoder("nosuchencoder"));
    EXPECT_FALSE(std::filesystem::exists(MediaLibraryListPath()));

    // A list of another library is not taken: the library is asked.
    for (const char* stamp : {"library", "codecs"}) {
        SCOPED_TRACE(stamp);
        ASSERT_TRUE(WriteMediaLibraryList(program));
        Rewrite("\navi=1\n", "\navi=0\n", program);
        Rewrite(std::string("(") + stamp + "=[^ ]*) [0-9]+ ", "$1 7 ", program);
        EXPECT_TRUE(present("avi"));
        EXPECT_NE(ReadFileText(MediaLibraryListPath()).find("\navi=1\n"), std::string::npos);
        std::filesystem::remove(MediaLibraryListPath());
    }
}

} // namespace
