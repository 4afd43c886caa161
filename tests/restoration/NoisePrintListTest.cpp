/*
 * Checks the order and selection of the panel's noise print list, and how the panel's switches
 * reach the denoiser's parameters. The fixture fills a temporary folder with four short noise
 * files and makes it the noise sample folder; the tests then scan or add entries and compare the
 * whole list. The order throughout is the learned print, then names ending in "_User", then the
 * others. Selections are positions in that list, so an insertion moves the ones behind it.
 */
#include "restoration/DenoiserPanel.h"

#include "CompoundStage.h"

#include "import/WaveProjects.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The denoiser panel of a compound, with a noise print folder of short
// noise files made with sox.
struct NoisePrintListFixture : ::testing::Test {
    NoisePrintListFixture() : panel(*stage.fx.GetDenoiserDialog())
    {
        SetNoiseSampleFolder((folder.Path().string() + "/").c_str());
        // "NoiseSample" is in the folder but in none of the expected lists: a scan passes over it.
        for (const char* name : {"Default.WAV", "Hum_User.WAV", "NoiseSample.WAV", "Tape.WAV"})
            MakePrint(name);
    }
    // The body runs before the members are destroyed, so the folder setting is cleared while the
    // folder still exists.
    ~NoisePrintListFixture() override { SetNoiseSampleFolder(nullptr); }
    void MakePrint(const std::string& name) const
    {
        const auto r = tev::test::RunCommand(
            {"sox", "-n", "-r", "44100", "-c", "1", "-b", "16", folder / name, "synth", "0.05", "whitenoise"});
        // A failed ASSERT leaves only this function; the constructor or test that called it goes
        // on.
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    std::vector<std::string> Entries()
    {
        std::vector<std::string> names;
        for (int i = 0; i < panel.m_NoisePrintList.GetCount(); ++i)
            names.emplace_back(panel.m_NoisePrintList.GetAt(i));
        return names;
    }
    tev::test::TempDir folder;
    CompoundStage stage;
    // The reference is bound from the stage in the constructor, so it has to be declared after it.
    CDSP1& panel;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(NoisePrintListFixture, UserPrintsFollowTheLearnedPrintAndOthersGoLast)
{
    struct Case {
        const char* learned; // the list's entry before the scan, or null
        Names expected;
    };
    const Case cases[] = {
        {nullptr, {"Hum_User", "Default", "Tape"}},
        {"NoisePrint", {"NoisePrint", "Hum_User", "Default", "Tape"}},
        {"NoisePrint*", {"NoisePrint*", "Hum_User", "Default", "Tape"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.learned ? c.learned : "none");
        // The cases share one panel, so each has to begin with an empty list.
        panel.m_NoisePrintList.RemoveAll();
        if (c.learned)
            panel.m_NoisePrintList.AddString(kNoisePrintListId, c.learned);
        EXPECT_TRUE(panel.ScanNoisePrintFiles(nullptr));
        EXPECT_EQ(Entries(), c.expected);
        // A second scan lists nothing twice.
        panel.ScanNoisePrintFiles(nullptr);
        EXPECT_EQ(Entries(), c.expected);
    }
    MakePrint("Buzz_User.wav");
    panel.ScanNoisePrintFiles(nullptr);
    // The new user print goes directly behind the learned entry, ahead of the user print already
    // there. Its lower-case extension is accepted too.
    EXPECT_EQ(Entries(), (Names{"NoisePrint*", "Buzz_User", "Hum_User", "Default", "Tape"}));
}

TEST_F(NoisePrintListFixture, AScanForOneNameAddsOnlyThatFile)
{
    // The result does not say whether an entry was added: "Tape" is added and the scan returns
    // false, while "default" returns true.
    EXPECT_FALSE(panel.ScanNoisePrintFiles("Tape"));
    EXPECT_EQ(Entries(), (Names{"Tape"}));
    // The name is matched in any case and the entry takes the spelling of the file.
    // NoisePrintFileExists, in the next test, does tell upper from lower case.
    EXPECT_TRUE(panel.ScanNoisePrintFiles("default"));
    EXPECT_EQ(Entries(), (Names{"Tape", "Default"}));
}

TEST_F(NoisePrintListFixture, APrintFileExistsByItsExactBaseName)
{
    MakePrint("Quiet.wav");
    EXPECT_EQ(NoisePrintFileExists("Hum_User"), 1);
    EXPECT_EQ(NoisePrintFileExists("Quiet"), 1);
    EXPECT_EQ(NoisePrintFileExists("hum_user"), 0);
    EXPECT_EQ(NoisePrintFileExists("Missing"), 0);
}

TEST_F(NoisePrintListFixture, EntriesGoWhereTheirKindBelongsAndAreSelected)
{
    panel.ScanNoisePrintFiles(nullptr);
    // No entry can have index -5, so the 0 expected below must have been written by the call.
    int32_t selection = -5;
    panel.AddNoisePrintEntry("NoisePrint", kNoisePrintListId, &selection);
    EXPECT_EQ(selection, 0);
    panel.AddNoisePrintEntry("Mains_User", kNoisePrintListId, &selection);
    EXPECT_EQ(Entries(), (Names{"NoisePrint", "Mains_User", "Hum_User", "Default", "Tape"}));
    EXPECT_EQ(selection, 1);
    // The starred name takes the place of "NoisePrint" instead of joining it, so the list still
    // has five entries.
    panel.AddNoisePrintEntry("NoisePrint*", kNoisePrintListId, &selection);
    EXPECT_EQ(Entries(), (Names{"NoisePrint*", "Mains_User", "Hum_User", "Default", "Tape"}));
    EXPECT_EQ(selection, 0);
    panel.AddNoisePrintEntry("Vinyl", kNoisePrintListId, &selection);
    EXPECT_EQ(selection, 5);
    EXPECT_EQ(panel.m_NoisePrintList.GetCurSel(kNoisePrintListId), 5);
    // The temporary sample's name is not listed and leaves the selection at 5.
    panel.AddNoisePrintEntry("NoisePrintSampleTemp", kNoisePrintListId, &selection);
    EXPECT_EQ(selection, 5);
    EXPECT_EQ(Entries().size(), 6u);
    panel.SelectNoisePrintEntry("tape", kNoisePrintListId, &selection);
    EXPECT_EQ(selection, 4);
    panel.SelectNoisePrintEntry("Absent", kNoisePrintListId, &selection);
    EXPECT_EQ(selection, 4);
}

TEST_F(NoisePrintListFixture, SettingAnEntryNamesTheDenoisersPrint)
{
    // A null entry stands for the learned print.
    panel.SetNoisePrintEntry(nullptr);
    char name[256] = {};
    stage.Parameters().GetNoisePrintName("NoisePrintName", name, sizeof name);
    EXPECT_STREQ(name, "NoisePrint");
    EXPECT_EQ(Entries(), (Names{"NoisePrint"}));
    // Only "NoisePrint" is listed so far, so there is no default to select. After the scan the
    // list is "NoisePrint", "Hum_User", "Default", "Tape", which puts the default at index 2.
    EXPECT_FALSE(panel.SelectDefaultNoisePrint());
    panel.ScanNoisePrintFiles(nullptr);
    EXPECT_TRUE(panel.SelectDefaultNoisePrint());
    EXPECT_EQ(panel.m_nNoisePrintSel, 2);
}

TEST_F(NoisePrintListFixture, ThePanelSwitchesTheDenoisersBypassAndReadsItsInversion)
{
    stage.Denoiser()->SwitchOn(true);
    // The flag is the opposite of the switch: disabling sets "bypflag" to 1 and enabling sets it
    // to 0.
    panel.SetDenoiserEnabled(false);
    EXPECT_EQ(stage.Parameters().GetDenoiserParam("bypflag"), 1);
    panel.SetDenoiserEnabled(true);
    EXPECT_EQ(stage.Parameters().GetDenoiserParam("bypflag"), 0);
    EXPECT_FALSE(panel.IsInverted());
    stage.Parameters().SetDenoiserParam("inversflag", 1);
    EXPECT_TRUE(panel.IsInverted());
}
