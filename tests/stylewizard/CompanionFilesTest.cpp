// Transition pairs of a ".zqv" and a ".cfx" inside the transitions folder,
// effect files of the effect folders that are no style files, and the
// objects the style wizard's window keeps transitions to.
#include "ModelFixture.h"

#include "shell/SaveSampleBase.h"
#include "stylewizard/CompanionFiles.h"
#include "stylewizard/VideoStyles.h"

#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class CompanionFilesTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        slides = temp.Path() / "Slides";
        effects = temp.Path() / "VideoEffects";
        overlays = temp.Path() / "Deko";
        for (const fs::path& folder : {slides / "Wipes", effects / "Style", overlays, temp.Path() / "Elsewhere"})
            fs::create_directories(folder);
        Keep(SaveSampleBase.SlideDirectory, slides.string() + "/");
        Keep(SaveSampleBase.IFXDirectory, effects.string() + "/");
        Keep(SaveSampleBase.OverlayFXDirectory, overlays.string() + "/");
        Keep(SaveSampleBase.StyleDirectory, (temp.Path() / "Styles/").string());
    }
    void TearDown() override
    {
        SetStyleWizardWindow(nullptr);
        ModelFixture::TearDown();
    }
    static void Keep(char* field, const std::string& value) { std::snprintf(field, MAX_PATH, "%s", value.c_str()); }
    static std::string Touch(const fs::path& file)
    {
        std::ofstream(file) << "x";
        return file.string();
    }

    fs::path slides, effects, overlays;
};

TEST_F(CompanionFilesTest, APairInsideTheTransitionsFolderAreCompanions)
{
    const std::string zqv = Touch(slides / "Wipes/Heart.zqv"), cfx = Touch(slides / "Wipes/Heart.cfx");
    Touch(slides / "Wipes/Lonely.zqv");
    const std::string outsideZqv = Touch(temp.Path() / "Elsewhere/Heart.zqv");
    Touch(temp.Path() / "Elsewhere/Heart.cfx");
    const struct {
        std::string path;
        bool effect;
        bool companion;
    } cases[] = {
        {zqv, false, true},         {cfx, true, true},
        {cfx, false, false}, // the flag names the given file's extension
        {zqv, true, false},         {(slides / "Wipes/Lonely.zqv").string(), false, false},
        {outsideZqv, false, false}, {"", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasCompanionFile(c.path.c_str(), c.effect), c.companion) << c.path << ' ' << c.effect;
    EXPECT_FALSE(HasCompanionFile(nullptr, true));

    EXPECT_TRUE(FolderHasCompanionTransitions((slides / "Wipes").c_str()));
    EXPECT_FALSE(FolderHasCompanionTransitions(slides.c_str())) << "only its own files count";
    EXPECT_FALSE(FolderHasCompanionTransitions((temp.Path() / "Elsewhere").c_str()));
}

TEST_F(CompanionFilesTest, EffectFilesOfTheEffectFoldersThatAreNoStyleFiles)
{
    std::ofstream(effects / "Style/style.ini") << "[Style]\nname=Party\n";
    const struct {
        std::string path;
        bool accepted;
    } cases[] = {
        {Touch(effects / "Glow.cfx"), true},
        {Touch(overlays / "Stars.CFX"), true},
        {Touch(effects / "Style/Flash.cfx"), false},
        {Touch(effects / "Glow.tfx"), false},
        {Touch(temp.Path() / "Elsewhere/Glow.cfx"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsStyleCfxFile(c.path.c_str()), c.accepted) << c.path;
    EXPECT_FALSE(IsStyleCfxFile(nullptr));
}

TEST_F(CompanionFilesTest, WhileTheWizardIsOnScreenOnlyItsRunIsInScope)
{
    PlayListEntry styled{}, inserted{}, other{};
    styled.ple_StyleFlags = STYLE_MARK_STYLED;
    inserted.ple_StyleFlags = STYLE_MARK_INSERT;
    other.ple_StyleFlags = STYLE_MARK_FITTED;
    EXPECT_FALSE(IsTimeCodeWindowVisible());
    for (const PlayListEntry* o : {&styled, &inserted, &other, static_cast<PlayListEntry*>(nullptr)})
        EXPECT_TRUE(IsObjectInStyleScope(o));

    CWnd wizard;
    ASSERT_TRUE(wizard.CreateEx(0, "STATIC", "Cadrelle", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    SetStyleWizardWindow(wizard.GetSafeHwnd());
    EXPECT_FALSE(IsTimeCodeWindowVisible()) << "not shown yet";
    wizard.ShowWindow(SW_SHOW);
    EXPECT_TRUE(IsTimeCodeWindowVisible());
    EXPECT_TRUE(IsObjectInStyleScope(&styled));
    EXPECT_TRUE(IsObjectInStyleScope(&inserted));
    EXPECT_FALSE(IsObjectInStyleScope(&other));
    EXPECT_FALSE(IsObjectInStyleScope(nullptr));
    wizard.DestroyWindow();

    RECT r{};
    EXPECT_TRUE(SetRectValues(&r, 1, 2, 3, 4));
    EXPECT_EQ(r.left + r.top * 10 + r.right * 100 + r.bottom * 1000, 4321);
    EXPECT_FALSE(SetRectValues(nullptr, 1, 2, 3, 4));
}

} // namespace
