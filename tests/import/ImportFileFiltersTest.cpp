/*
 * Checks the filter strings built from the registered reader modules, which read as a label, a
 * bar, patterns joined by semicolons, then the all-files entry. The fixture gives each test its
 * own import controller, and BuildImportFileFilter takes only an id, so it works on that shared
 * controller: once the second test clears the modules, their patterns are gone from the strings
 * too.
 */
#include "import/ImportController.h"
#include "import/ImportFileFilters.h"
#include "import/MediaFileReader.h"

#include "core/PathNames.h"

#include <gtest/gtest.h>

namespace {

class ImportFileFilters : public ::testing::Test {
protected:
    void SetUp() override { CreateImportController(); }
    void TearDown() override { DestroyImportController(); }
};

TEST_F(ImportFileFilters, GroupsListTheExtensionsOfTheirModules)
{
    const std::string photos = BuildImportFileFilter(FILTER_PHOTOS);
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(photos.rfind("Foto|*.BMP;*.GIF;", 0), 0u) << photos;
    EXPECT_EQ(photos.find("*.MP3"), std::string::npos) << "audio modules are not photos";
    EXPECT_EQ(photos.find("*.ASX"), std::string::npos);
    EXPECT_EQ(photos.find(";*.;"), std::string::npos) << "a list ending in a bar adds no empty entry";

    const std::string audio = BuildImportFileFilter(FILTER_AUDIO);
    const std::string audioNoCd = BuildImportFileFilter(FILTER_AUDIO_NO_CD);
    EXPECT_NE(audio.find("*.CDA"), std::string::npos) << audio;
    EXPECT_EQ(audioNoCd.find("*.CDA"), std::string::npos) << audioNoCd;
    EXPECT_NE(audioNoCd.find("*.OGG"), std::string::npos);

    const std::string movies = BuildImportFileFilter(FILTER_MOVIES_AND_VIDEOS);
    // The star is written without a dot, so the movie extension has to bring its own; the last
    // part requires a module's pattern to follow it.
    const std::string moviePattern = std::string("Filmati e video|*") + GetMovieFileExtension() + ";*.";
    EXPECT_EQ(movies.rfind(moviePattern, 0), 0u) << movies;
    EXPECT_NE(movies.find("*.MTS"), std::string::npos);
    EXPECT_NE(movies.find("*.MOV"), std::string::npos);
    EXPECT_EQ(movies.find("*.OGG"), std::string::npos) << "modules testing content are not videos";
    EXPECT_NE(BuildImportFileFilter(FILTER_MOVIES_AND_PROJECTS).find(";*.MFI;*."), std::string::npos);

    const std::string both = BuildImportFileFilter(FILTER_PHOTOS_AND_VIDEOS);
    EXPECT_LT(both.find("*.BMP"), both.find("*.MPG")) << "photos first, then videos";
    EXPECT_EQ(BuildImportFileFilter(1), "") << "an id without text";
}

TEST_F(ImportFileFilters, WithoutModulesTheListIsEmptyAndAMissingModuleLeavesNoEntry)
{
    iFileImportController* c = GetImportController();
    int before = 0, after = 0;
    c->GetModuleCount(&before);
    ReaderModuleDescription missing{"Missing", GUID{9, 9, 9, {9}}, 1, "XYZ", "nosuchdemuxer", 0, false, false};
    EXPECT_EQ(CreateMediaFileReader(missing), nullptr);
    // A reader that could not be made arrives as null; AddModule turns it down and the module
    // count stays as it was.
    EXPECT_FALSE(static_cast<CFileImportController*>(c)->AddModule(CreateMediaFileReader(missing), nullptr));
    c->GetModuleCount(&after);
    EXPECT_EQ(after, before);

    c->ClearModules();
    // With no modules the label keeps an empty pattern, hence two bars in a row.
    EXPECT_EQ(BuildImportFileFilter(FILTER_VIDEOS), "File video||Tutti i file (*.*)|*.*||");
    EXPECT_EQ(BuildImportFileFilter(FILTER_MOVIES_AND_VIDEOS),
              std::string("Filmati e video|*") + GetMovieFileExtension() + ";|Tutti i file (*.*)|*.*||");
}

} // namespace
