// Preset files and their shown names: the preset folder tree in the
// content folder, "translation.ini" beside the presets or at the tree's
// root, and presets elsewhere showing their file names.
#include "audio/PresetNames.h"
#include "ConfigTestFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using PresetNamesTest = InstalledProgramTest;

TEST_F(PresetNamesTest, NamesComeFromTheTranslationFiles)
{
    const std::string folder = GetFxPresetFolder("/Reverb");
    EXPECT_EQ(folder, m_content + "fx-preset/Reverb/");
    std::string other = "/tmp/x";
    AppendFxPresetFolder(other, "Echo");
    EXPECT_EQ(other, "/tmp/x/fx-preset/Echo/");

    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(m_content + "fx-preset/Echo");
    tev::test::WriteFileText(folder + "translation.ini", "[Hall]\nname=Sala grande\n");
    tev::test::WriteFileText(m_content + "fx-preset/translation.ini", "[Slap]\nname=Eco breve\n");
    EXPECT_EQ(GetPresetFileDisplayName((folder + "Hall.fxp").c_str(), "Hall", true), "Sala grande");
    EXPECT_EQ(GetPresetFileDisplayName((folder + "Room.fxp").c_str(), "Room", true), "Room"); // no section
    // A folder without its own file: the tree's root file.
    EXPECT_EQ(GetPresetFileDisplayName((m_content + "fx-preset/Echo/Slap.fxp").c_str(), "Slap", true), "Eco breve");
    // Outside the program's folders: the file name.
    tev::test::WriteFileText(Root("elsewhere/translation.ini"), "[Hall]\nname=never\n");
    EXPECT_EQ(GetPresetFileDisplayName(Root("elsewhere/Hall.fxp").c_str(), "Hall", true), "Hall");
    EXPECT_EQ(GetPresetFileDisplayName("", "none", true), "none");

    // An effect's preset: a bare file name is looked up in the effect's folder.
    EXPECT_EQ(GetEffectPresetName("Hall.fxp", "Reverb", true, false), "Sala grande");
    EXPECT_EQ(GetEffectPresetName((Root("elsewhere/") + "Hall.fxp").c_str(), "Reverb", true, true), "Sala grande");
    EXPECT_EQ(GetEffectPresetName((Root("elsewhere/") + "Hall.fxp").c_str(), "Reverb", true, false), "Hall");
    EXPECT_FALSE(GetEffectPresetName("", "Reverb", true, false).empty()); // the "none" text
}

} // namespace
