// Title files: the default title length, the title project made for a file,
// and what preset folders keep beside their files.
#include "ModelFixture.h"

#include "import/ImportController.h"
#include "model/Projekt.h"
#include "titles/TitleFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Checks how title files are judged by extension, how long a title is by default, what project a
// title file gets, and what a preset finds in its folder's INI files. The fixture builds paths in
// a temporary folder. Only the INI files are written there; the title and preset paths are used
// without a file behind them.
class TitleFilesTest : public ModelFixture {
protected:
    std::string File(const char* name) const { return (temp.Path() / name).string(); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next lookup.
    void WriteFile(const char* name, const std::string& text) const { std::ofstream(File(name)) << text; }
};

TEST(TitleFileKinds, ExtensionsAreComparedWithoutCase)
{
    struct Case {
        const char* path;
        int kind;
        bool richText;
    };
    // Kind and rich text are separate answers: .rtf and .ttl are kind 0 yet rich text. The last
    // extension decides, so "f.tfx.bak" is neither.
    const Case cases[] = {{"a/Title.TFX", 2, false}, {"b.cfx", 2, false}, {"c.TPT", 1, false},
                          {"d.rtf", 0, true},        {"e.TTL", 0, true},  {"f.tfx.bak", 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetTitleFileKind(c.path), c.kind) << c.path;
        EXPECT_EQ(IsRichTextTitleFile(c.path), c.richText) << c.path;
    }
}

TEST_F(TitleFilesTest, DefaultLengthIsFiveSecondsAtTheProjectsRate)
{
    ProjektInfo project{};
    project.pi_Periods = 44100;
    // 5 x 44100 is 220500; without a project the result is that of a 48000 rate.
    EXPECT_EQ(GetDefaultTitleLength(&project), 220500);
    EXPECT_EQ(GetDefaultTitleLength(nullptr), 240000);
}

TEST_F(TitleFilesTest, TitleProjectIsOneTrackOfTitleMaterialNamedAfterItsFile)
{
    ProjektInfo parent{};
    parent.pi_Periods = 44100;
    const std::string path = File("Greeting.tfx");
    ProjektInfo* p = CreateTitleProjekt(path.c_str(), &parent);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_Kind, PROJEKT_KIND_WAVE);
    EXPECT_EQ(p->pi_Periods, 44100);
    EXPECT_EQ(p->pi_MediaFlags, MF_TITLE);
    EXPECT_STREQ(p->pi_FileName, "Greeting.tfx");
    EXPECT_EQ(std::string(p->pi_DirName).rfind(temp.Path().string(), 0), 0u);
    EXPECT_EQ(p->pi_SourceFileName, path);
    EXPECT_EQ(p->pi_Size, 220500);
    DeleteProjekt(p);
}

TEST_F(TitleFilesTest, PresetFolderGivesTranslationsAndMinimumLengths)
{
    WriteFile("translation.ini", "[Greeting]\nname=Saluto\ntext=Ciao\n[category]\nname=Auguri\ntext=Tanti auguri\n");
    WriteFile("presetinfo.ini", "[Greeting]\nminlength=5592\n[Long]\nminlength=5593\n[Back]\nminlength=-2\n");
    const std::string preset = File("Greeting.tpt"), other = File("Other.tpt");
    // The section is the file name without its extension; a true third argument reads [category]
    // instead, so even "Other" gets a text.
    EXPECT_EQ(GetPresetTranslation(preset.c_str(), false, false), "Saluto");
    EXPECT_EQ(GetPresetTranslation(preset.c_str(), true, false), "Ciao");
    EXPECT_EQ(GetPresetTranslation(preset.c_str(), false, true), "Auguri");
    EXPECT_EQ(GetPresetTranslation(other.c_str(), true, true), "Tanti auguri");
    EXPECT_EQ(GetPresetTranslation(other.c_str(), true, false), "");
    EXPECT_EQ(GetPresetTranslation(nullptr, true, false), "");
    // 5592 x 384000 is 2147328000, which fits a signed 32-bit position; 5593 gives 2147712000,
    // which does not and is refused with -1.
    EXPECT_EQ(GetPresetMinLength(preset.c_str()), 5592);
    EXPECT_EQ(GetPresetMinLength(File("Long.tpt").c_str()), -1) << "past the positions at 384 kHz";
    EXPECT_EQ(GetPresetMinLength(File("Back.tpt").c_str()), -1);
    EXPECT_EQ(GetPresetMinLength(other.c_str()), -1);
    EXPECT_EQ(GetPresetMinLength(nullptr), -1);
}

} // namespace
