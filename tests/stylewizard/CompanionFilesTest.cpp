// Transition pairs of a ".zqv" and a ".cfx" inside the transitions folder,
// effect files of the effect folders that are no style files, and the
// objects the style wizard's window keeps transitions to.
#include "ModelFixture.h"

#include "model/Curves.h"
#include "model/Projekt.h"
#include "model/SmallRecords.h"
#include "shell/SaveSampleBase.h"
#include "core/MainFrameServices.h"
#include "stylewizard/CompanionFiles.h"
#include "stylewizard/EffectFileDrop.h"
#include "video/TransitionInfo.h"
#include "stylewizard/VideoStyles.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/GlobalLogCapture.h"
#include "video/VideoObjects.h"

#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder tree, and the program's directory settings are pointed at it, so
// whether a file counts as a transition, effect or style file depends only on where the test puts
// it.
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
        // The directory settings are written with a trailing slash, as paths to which a file name
        // can be appended directly.
        Keep(SaveSampleBase.SlideDirectory, slides.string() + "/");
        Keep(SaveSampleBase.IFXDirectory, effects.string() + "/");
        Keep(SaveSampleBase.OverlayFXDirectory, overlays.string() + "/");
        // This folder is only named here. Tests that put a style into it create it themselves.
        Keep(SaveSampleBase.StyleDirectory, (temp.Path() / "Styles/").string());
    }
    void TearDown() override
    {
        // The wizard's window is remembered outside the fixture, so it is forgotten here before a
        // later test can meet a handle to a destroyed window.
        SetStyleWizardWindow(nullptr);
        ModelFixture::TearDown();
    }
    // The field must have room for MAX_PATH characters. A longer value is cut and still ends in a
    // zero.
    static void Keep(char* field, const std::string& value) { std::snprintf(field, MAX_PATH, "%s", value.c_str()); }
    // The temporary stream is closed at the end of its statement, so the file is complete on disk
    // when the path is returned. The folder must already exist.
    static std::string Touch(const fs::path& file)
    {
        std::ofstream(file) << "x";
        return file.string();
    }

    fs::path slides, effects, overlays;
};

// Two clips on the first track with a transition video in their overlap
// whose file is `Slides/Wipes/Heart.zqv`; its ".cfx" is written by the test.
class CompanionTransitionTest : public CompanionFilesTest {
protected:
    void SetUp() override
    {
        CompanionFilesTest::SetUp();
        movieBuilder = std::make_unique<ArrangementBuilder>(2);
        materialBuilder = std::make_unique<ArrangementBuilder>(1, false);
        zqv = Touch(slides / "Wipes/Heart.zqv");
        std::snprintf(materialBuilder->vip->pi_FileName, MODEL_NAME_LEN, "%s", zqv.c_str());
        // The first clip ends at 1000 and the second starts at 800. The transition fills exactly
        // this overlap, which gives the length of 200 that the tests expect.
        first = Movie().Add(0, 0, 1000);
        transition = Movie().Add(0, 800, 1000);
        second = Movie().Add(0, 800, 2000);
        transition->ple_Flags2 |= PLE2_PARKED;
        transition->ple_VideoFXFlags[0] |= MIX_ALPHA_TRANSITION;
        transition->ple_Flags5 |= PLE5_TRANSITION_VIDEO;
        // The transition only borrows this project, which belongs to materialBuilder. TearDown has
        // to cut the link again.
        transition->ple_PI = materialBuilder->vip;
    }
    void TearDown() override
    {
        // Cut before either builder is destroyed, so that no entry of the movie points at the
        // other builder's project while they are taken down.
        transition->ple_PI = nullptr;
        movieBuilder.reset();
        materialBuilder.reset();
        CompanionFilesTest::TearDown();
    }
    ArrangementBuilder& Movie() { return *movieBuilder; }
    // Kept out of SetUp so that a test can ask the same question before and after the .cfx exists.
    // The answer has to change at once, without anything being reloaded.
    void PairWithEffect() { Touch(slides / "Wipes/Heart.cfx"); }

    std::unique_ptr<ArrangementBuilder> movieBuilder, materialBuilder;
    std::string zqv;
    PlayListEntry *first = nullptr, *transition = nullptr, *second = nullptr;
};

TEST_F(CompanionFilesTest, APairInsideTheTransitionsFolderAreCompanions)
{
    const std::string zqv = Touch(slides / "Wipes/Heart.zqv"), cfx = Touch(slides / "Wipes/Heart.cfx");
    Touch(slides / "Wipes/Lonely.zqv");
    const std::string outsideZqv = Touch(temp.Path() / "Elsewhere/Heart.zqv");
    Touch(temp.Path() / "Elsewhere/Heart.cfx");
    // A path has a companion only if the flag fits its extension, the other file exists beside it
    // and both lie under the transitions folder. The pair in Elsewhere is complete and fails by
    // its place alone.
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
    // The pair lies one level down in Wipes, so a search that went into subfolders would answer
    // true.
    EXPECT_FALSE(FolderHasCompanionTransitions(slides.c_str())) << "only its own files count";
    EXPECT_FALSE(FolderHasCompanionTransitions((temp.Path() / "Elsewhere").c_str()));
}

TEST_F(CompanionFilesTest, EffectFilesOfTheEffectFoldersThatAreNoStyleFiles)
{
    // With this file the folder is a style's, and Flash.cfx beside it is refused. Stars.CFX below
    // shows that the extension's case does not matter.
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
    // With no wizard on screen there is no restriction, and even null is in scope. The cast gives
    // the list one element type, which a bare nullptr would prevent.
    for (const PlayListEntry* o : {&styled, &inserted, &other, static_cast<PlayListEntry*>(nullptr)})
        EXPECT_TRUE(IsObjectInStyleScope(o));

    CWnd wizard;
    // Created without WS_VISIBLE, so the window exists but does not restrict anything until
    // ShowWindow.
    ASSERT_TRUE(wizard.CreateEx(0, "STATIC", "Cadrelle", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    SetStyleWizardWindow(wizard.GetSafeHwnd());
    EXPECT_FALSE(IsTimeCodeWindowVisible()) << "not shown yet";
    wizard.ShowWindow(SW_SHOW);
    EXPECT_TRUE(IsTimeCodeWindowVisible());
    EXPECT_TRUE(IsObjectInStyleScope(&styled));
    EXPECT_TRUE(IsObjectInStyleScope(&inserted));
    EXPECT_FALSE(IsObjectInStyleScope(&other));
    // Null changes sides: it was in scope without the wizard and is out of scope while the wizard
    // shows.
    EXPECT_FALSE(IsObjectInStyleScope(nullptr));
    wizard.DestroyWindow();

    RECT r{};
    EXPECT_TRUE(SetRectValues(&r, 1, 2, 3, 4));
    // Each field gets a decimal place of its own, 1 + 20 + 300 + 4000 = 4321, so two swapped
    // fields would change the sum.
    EXPECT_EQ(r.left + r.top * 10 + r.right * 100 + r.bottom * 1000, 4321);
    EXPECT_FALSE(SetRectValues(nullptr, 1, 2, 3, 4));
}

TEST_F(CompanionTransitionTest, TheObjectAfterACompanionTransitionKnowsItsLength)
{
    EXPECT_EQ(GetCompanionTransitionLength(second), 0) << "no .cfx beside the video";
    PairWithEffect();
    // The overlap runs from 800 to 1000. Only the object after the transition gets this length,
    // the one before it gets 0.
    EXPECT_EQ(GetCompanionTransitionLength(second), 200);
    EXPECT_EQ(GetCompanionTransitionLength(first), 0);
    EXPECT_EQ(GetCompanionTransitionLength(nullptr), 0);
    transition->ple_Flags5 &= ~PLE5_TRANSITION_VIDEO;
    EXPECT_EQ(GetCompanionTransitionLength(second), 0) << "not laid as a transition video";
}

TEST_F(CompanionTransitionTest, RefreshingTheTransitionSwitchesOffTheCarriersCurves)
{
    for (int32_t id : {3, 40, 118})
        RubberSetActive(second, id);
    // The call names the object before the transition, but the curves that change belong to
    // second, the object after it.
    RefreshTransitionCompanion(first);
    EXPECT_TRUE(second->ple_RubberActive.IsSet(40)) << "an ordinary alpha transition keeps them";
    PairWithEffect();
    RefreshTransitionCompanion(first);
    for (int32_t id : {3, 40, 118})
        EXPECT_FALSE(second->ple_RubberActive.IsSet(id)) << id;
    RefreshTransitionCompanion(nullptr);
}

TEST_F(CompanionTransitionTest, ObjectsOfACompanionEffectHandTheirCurvesToTheCarrier)
{
    PlayListEntry* picture = Movie().Add(1, 100, 600, MF_PICTURE);
    PlayListEntry* clip = Movie().Add(1, 700, 900, MF_VIDEO);
    PlayListEntry* child = Movie().Add(1, 1200, 1400, MF_PICTURE);
    int link = 0;
    // The link is the address of a local variable, so it has to be cleared before the test
    // returns, because the movie lives on until TearDown.
    child->ple_Link = &link;
    picture->ple_FXActive = CEffFlags::FromWords(1, 2, 3, 4);
    clip->ple_FXActive = CEffFlags::FromWords(9, 9, 9, 9); // no picture: keeps them
    AppendCurvePoint(GetRubberCurve(picture, 20, true), 0, 77, 0, 0.0);
    AppendCurvePoint(GetRubberCurve(picture, 21, true), 0, 55, 0, 0.0);
    AppendCurvePoint(GetRubberCurve(child, 20, true), 0, 11, 0, 0.0);
    // The carrier gets an empty curve 20 and no curve 21. This decides which of the picture's two
    // curves can be handed over.
    RubberCurve* own = GetRubberCurve(second, 20, true);
    UpdateProjektEnd(Movie().vip, true);
    const int32_t end = Movie().vip->pi_Size;
    // The end must lie behind all three loaded objects, or an object moved there could not be told
    // from one left in place.
    ASSERT_GT(end, 1400);

    PlayListEntry* loaded[] = {picture, clip, child};
    TransferCompanionCurves(Movie().vip, first, loaded, 3);
    // Picture and clip are both moved to the end of the project, although only the picture hands
    // over its effects.
    EXPECT_EQ(picture->ple_StartZeit, end);
    EXPECT_EQ(clip->ple_StartZeit, end);
    EXPECT_EQ(child->ple_StartZeit, 1200) << "a linked object follows its parent";
    // The words must be the picture's 1, 2, 3, 4. A 9 would mean that the clip's flags were taken.
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(second->ple_FXActive.words[w], static_cast<uint32_t>(w + 1));
    // One point with the value 77 proves that the child's 11 was neither added nor put in its
    // place.
    ASSERT_EQ(own->rb_PointCount, 1);
    EXPECT_EQ(FirstEntry<RubberPoint>(&own->rb_Points)->rp_Value, 77) << "the picture's, not the linked child's";
    EXPECT_TRUE(own->rb_Flags & RBF_REL_STYLE_LENGTH);
    EXPECT_EQ(GetRubberCurve(second, 21, false), nullptr) << "only curves the carrier has";
    EXPECT_EQ(first->ple_RubberCount, 0);
    child->ple_Link = nullptr;
}

TEST_F(CompanionTransitionTest, ALaidCompanionTransitionStretchesTheCarriersCurvesToItsLength)
{
    // The model asks for the length through this table, which outlives the test. The entry is
    // therefore cleared at the end.
    GetTitleServices().GetPrecedingTransitionLength = &GetCompanionTransitionLength;
    RubberCurve* curve = GetRubberCurve(second, 20, true);
    curve->rb_Flags |= RBF_REL_STYLE_LENGTH;
    // The position is given twice, as 0 and as the share 0.5. With RBF_REL_STYLE_LENGTH set the
    // share counts once a length is known: 0.5 * 200 = 100.
    AppendCurvePoint(curve, 0, 50, 0, 0.5);
    RubberPoint* point = FirstEntry<RubberPoint>(&curve->rb_Points);
    CTransitionInfo transition;
    ASSERT_TRUE(transition.ReadFromObject(first));
    RefitCompanionObject(Movie().vip, first, transition, false);
    EXPECT_EQ(point->rp_Position, 0) << "no .cfx beside the video: an ordinary transition";
    PairWithEffect();
    // Read again because the earlier information was taken while the .cfx was still missing.
    ASSERT_TRUE(transition.ReadFromObject(first));
    RefitCompanionObject(Movie().vip, first, transition, false);
    EXPECT_EQ(point->rp_Position, 100) << "half of the 200 the transition lasts";
    GetTitleServices().GetPrecedingTransitionLength = nullptr;
}

TEST_F(CompanionTransitionTest, APictureInsertNeedsTwoObjectsAndItsVideo)
{
    const int32_t end = second->ple_EndZeit;
    // No object follows second on its track, so the insert has no neighbour to lie between. It
    // fails with a message and leaves the object's end alone.
    EXPECT_FALSE(InsertPictureInsertEffect(second, (slides / "Wipes/Heart.cfx").c_str()));
    EXPECT_TRUE(ShowedBoxContaining("fra 2 oggetti"));
    EXPECT_EQ(second->ple_EndZeit, end);
    // Without this the box of the first attempt would still be listed and the check for silence
    // would fail.
    sink.Clear();
    EXPECT_FALSE(InsertPictureInsertEffect(first, (slides / "Wipes/Lonely.cfx").c_str()));
    EXPECT_TRUE(BoxTexts().empty()) << "a missing video is no error";
}

TEST_F(CompanionTransitionTest, DroppedEffectFilesByTheirKindAndFolder)
{
    fs::create_directories(temp.Path() / "Styles/Party");
    const std::string preset = Touch(temp.Path() / "Elsewhere/Look.tfx");
    const std::string plainCfx = Touch(effects / "Glow.cfx");
    const std::string styleCfx = Touch(temp.Path() / "Styles/Party/Flash.cfx");
    PairWithEffect();
    const std::string pairCfx = (slides / "Wipes/Heart.cfx").string();
    struct Case {
        std::string path;
        PlayListEntry* object;
        int result;
        const char* box; // a part of the message shown, or none
    };
    // A file that is no effect file answers 0, and a preset without an object answers 2. The .cfx
    // files answer 1 even when all they do is show a message. The last one meets second, which has
    // no object after it, and so brings the message for two objects.
    for (const Case& c : {
             Case{Touch(temp.Path() / "Elsewhere/Look.tpt"), first, 0, nullptr}, Case{preset, nullptr, 2, nullptr},
             Case{plainCfx, nullptr, 1, "effetto video predefinito"},
             Case{styleCfx, nullptr, 1, "effetto video predefinito"},
             Case{pairCfx, second, 1, "fra 2 oggetti"}, // laid as a picture insert
         }) {
        sink.Clear();
        EXPECT_EQ(ApplyEffectFileToObject(c.object, c.path.c_str(), EFFECT_DROP_NO_REDRAW), c.result) << c.path;
        if (c.box)
            EXPECT_TRUE(ShowedBoxContaining(c.box)) << c.path;
        else
            EXPECT_TRUE(BoxTexts().empty()) << c.path;
    }
}

// The trace of a drop names the file and the media file of the object it
// fell on, also for a file that is no effect file.
TEST_F(CompanionTransitionTest, ADropIsTracedWithTheFileAndTheObjectsMediaFile)
{
    ProjektInfo* media = transition->ple_PI;
    // SetUp put the whole path into the file name. Here it is split, so the traced path has to be
    // joined from folder and name.
    std::snprintf(media->pi_DirName, sizeof media->pi_DirName, "%s/", (slides / "Wipes").c_str());
    std::snprintf(media->pi_FileName, sizeof media->pi_FileName, "Heart.zqv");
    const std::string preset = Touch(temp.Path() / "Elsewhere/Look.tpt");
    tev::test::GlobalLogCapture log;
    EXPECT_EQ(ApplyEffectFileToObject(transition, preset.c_str(), EFFECT_DROP_NO_REDRAW), 0);
    // This line is written after the drop's own trace, so once it has arrived in the log the
    // earlier lines are there too.
    TracePrintf("end of the drop\n");
    ASSERT_TRUE(log.WaitFor("end of the drop"));
    const std::string traced = log.Text();
    EXPECT_NE(traced.find("Filename: " + preset + "\n"), std::string::npos) << traced;
    EXPECT_NE(traced.find("PLE:\t\t " + zqv + "\n"), std::string::npos) << traced;
}

TEST_F(CompanionTransitionTest, AStyleEffectDroppedOnAnObjectSelectsItsGroup)
{
    // Static because the table takes a plain function pointer: a lambda that captured a local
    // could not be converted to one.
    static ProjektInfo* current;
    current = Movie().vip;
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    // The partner lies on another track and shares only the group number with first, so it can be
    // selected through the group alone.
    PlayListEntry* partner = Movie().Add(1, 0, 500, MF_VIDEO, 7);
    first->ple_Group = 7;
    fs::create_directories(temp.Path() / "Styles/Party");
    const std::string styleCfx = Touch(temp.Path() / "Styles/Party/Flash.cfx");
    const std::string preset = Touch(temp.Path() / "Elsewhere/Look.tfx");

    // Selected beforehand to tell the two kinds of drop apart: the preset must leave this
    // selection, the style effect must replace it.
    second->ple_Flags |= PLE_SELECTED;
    EXPECT_EQ(ApplyEffectFileToObject(first, preset.c_str(), EFFECT_DROP_NO_REDRAW), 1);
    EXPECT_TRUE(second->ple_Flags & PLE_SELECTED) << "a plain preset leaves the selection";
    EXPECT_FALSE(first->ple_Flags & PLE_SELECTED);

    EXPECT_EQ(ApplyEffectFileToObject(first, styleCfx.c_str(), EFFECT_DROP_NO_REDRAW), 1);
    EXPECT_FALSE(second->ple_Flags & PLE_SELECTED);
    EXPECT_TRUE(first->ple_Flags & PLE_SELECTED);
    EXPECT_TRUE(partner->ple_Flags & PLE_SELECTED);

    // Group 0 stands for no group. The flag is cleared so that a new selection can be seen, while
    // the partner is still selected from the last drop and must lose it.
    first->ple_Group = 0;
    first->ple_Flags &= ~PLE_SELECTED;
    EXPECT_EQ(ApplyEffectFileToObject(first, styleCfx.c_str(), EFFECT_DROP_NO_REDRAW), 1);
    EXPECT_TRUE(first->ple_Flags & PLE_SELECTED) << "alone without a group";
    EXPECT_FALSE(partner->ple_Flags & PLE_SELECTED);
    GetMainFrameServices().GetCurrentProject = nullptr;
}

} // namespace
