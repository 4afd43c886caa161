/*
 * Checks the names that are derived from a media file's path: numbered takes that avoid existing
 * files, companion files beside the media, and the list of variants belonging to one file. The
 * numbering and companion tests work in a temporary folder, because the answer depends on which
 * files are already there. The variant test uses paths that need not exist and depends instead on
 * whether the import controller has been created.
 */
#include "projectfiles/DerivedFileNames.h"

#include "import/ImportController.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(NumberedFileNames, TitleFirstThenThreeDigitNumbers)
{
    tev::test::TempDir dir;
    const std::string source = dir / "Clip.avi";
    std::string out;
    ASSERT_TRUE(MakeNumberedTakeName(&out, source.c_str()));
    EXPECT_EQ(out, dir / "Clip.tak");
    Touch(out);
    ASSERT_TRUE(MakeNumberedTakeName(&out, source.c_str()));
    EXPECT_EQ(out, dir / "Clip001.tak");
    // With true as the last argument the number is added at once and starts at 000, whereas the
    // take name above tried the bare title first and went on with 001.
    ASSERT_TRUE(MakeNumberedFileName(&out, source.c_str(), ".tak", true));
    EXPECT_EQ(out, dir / "Clip000.tak");
    // A null extension keeps the source's own. Clip.avi itself was never created, so its name is
    // free and comes back unchanged.
    ASSERT_TRUE(MakeNumberedFileName(&out, source.c_str(), nullptr, false));
    EXPECT_EQ(out, source);
    EXPECT_FALSE(MakeNumberedFileName(nullptr, source.c_str(), nullptr, false));
}

TEST(NumberedFileNames, NoneFreeAfterNineHundredNinetyNine)
{
    tev::test::TempDir dir;
    // The bare title and the numbers 001 to 999 are both used up, a thousand names in total, so no
    // candidate is left.
    Touch(dir / "Clip.tak");
    char name[32];
    for (int n = 1; n <= 999; ++n) {
        std::snprintf(name, sizeof name, "Clip%03d.tak", n);
        Touch(dir / name);
    }
    std::string out = "unchanged";
    EXPECT_FALSE(MakeNumberedTakeName(&out, (dir / "Clip.avi").c_str()));
    EXPECT_EQ(out, "unchanged");
}

TEST(DerivedMediaFileNames, CompanionNamesByMode)
{
    tev::test::TempDir dir;
    const std::string media = dir / "clip.MPG";
    EXPECT_EQ(MakeAvdFileName(media.c_str(), 1), dir / "clip_mpg.AVD");
    // Once clip.AVD exists, mode 1 prefers it to clip_mpg.AVD; mode 0 gives the name with the
    // extension in it either way.
    Touch(dir / "clip.AVD");
    EXPECT_EQ(MakeAvdFileName(media.c_str(), 1), dir / "clip.AVD");
    EXPECT_EQ(MakeAvdFileName(media.c_str(), 0), dir / "clip_mpg.AVD");
    // A .wav source keeps its bare title, while .avi becomes part of the name, so x.wav and x.avi
    // do not share one companion.
    EXPECT_EQ(MakeSampleFileName((dir / "x.wav").c_str(), 0), dir / "x.HDP");
    EXPECT_EQ(MakeSampleFileName((dir / "x.avi").c_str(), 0), dir / "x_avi.HDP");
    EXPECT_EQ(MakeH0FileName((dir / "noext").c_str(), 0), dir / "noext.H0");
    EXPECT_EQ(MakeWavFileName(nullptr, 0), "");
}

TEST(DerivedMediaFileNames, VariantsOfSampleAndWaveFiles)
{
    std::vector<std::string> list;
    // The calls append to the same list. A sample or wave file yields its two sister files but not
    // itself, and c.mpg adds nothing as long as no reader modules are registered.
    CollectMediaFileVariants("/m/a.hdp", &list);
    CollectMediaFileVariants("/m/b.WAV", &list);
    CollectMediaFileVariants("/m/c.mpg", &list);
    EXPECT_EQ(list, (std::vector<std::string>{"/m/a.WAV", "/m/a.H0", "/m/b.HDP", "/m/b.H0"}));
    // With the reader modules registered, a file one of them reads gets
    // its description file.
    CreateImportController();
    list.clear();
    CollectMediaFileVariants("/m/c.mpg", &list);
    DestroyImportController();
    EXPECT_EQ(list, (std::vector<std::string>{"/m/c_mpg.AVD"}));
}

} // namespace
