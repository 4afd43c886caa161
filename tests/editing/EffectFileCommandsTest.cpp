// The effect-file commands: a chosen subset of an object's video effects
// saved after the overwrite question (declining shows the requester again),
// the object keeping all of its own; loading onto every selected visual
// object; an insertion outside the object's range changing nothing.
#include "EditingFixture.h"

#include "editing/EditingServices.h"
#include "editing/EffectFileCommands.h"

#include "model/Curves.h"
#include "model/EffectValues.h"
#include "model/PlayListEntry.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "projectfiles/VideoEffects.h"
#include "audio/RequesterServices.h"
#include "listeners/EffectPageServices.h"

#include <deque>
#include <functional>
#include <stdexcept>

namespace editing {
namespace {

std::deque<std::string> g_answers;
std::vector<std::string> g_proposals;

bool Answer(UINT, UINT, const char* proposal, char* path, int size, bool* changed)
{
    g_proposals.push_back(proposal);
    if (g_answers.empty())
        return false;
    std::snprintf(path, size_t(size), "%s", g_answers.front().c_str());
    g_answers.pop_front();
    *changed = true;
    return true;
}

// The user's choice in the effect pages' selection: effect 13 is left out
// of the file; the object has all of its effects again after the save.
bool SaveWithout13(PlayListEntry* object, const std::function<bool()>& save)
{
    CVideoEffects own, chosen;
    own.ReadFromPLE(object, 0);
    chosen.ReadFromPLE(object, 0);
    chosen.sfxSet.Clear(13);
    chosen.SetPLEVideoEffects(object, false);
    struct GiveBack {
        PlayListEntry* object;
        CVideoEffects& own;
        ~GiveBack() { own.SetPLEVideoEffects(object, false); }
    } back{object, own};
    return save();
}

class EffectFileCommandsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        GetRequesterServices().AskFileName = Answer;
        g_answers.clear();
        g_proposals.clear();
        picture = MediaStandInProjekt((dir / "media/pic.bmp").c_str(), MF_PICTURE, 1000, nullptr);
    }
    void TearDown() override
    {
        GetRequesterServices().AskFileName = nullptr;
        GetEffectPageServices().SaveWithSelectedEffects = nullptr;
        EditingTest::TearDown();
    }
    PlayListEntry* Object(ArrangementBuilder& b, int32_t track)
    {
        PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
        o->ple_PI = picture;
        o->ple_SI = FirstEntry<SampleInfo>(&picture->pi_SampleInfoList);
        LockSample(o->ple_SI);
        o->ple_EndZeit = o->ple_TempEndZeit = o->ple_EndSample = o->ple_OrigEndSample = 1000;
        std::snprintf(o->ple_Name, sizeof o->ple_Name, "Look");
        InsertObjectSorted(o, b.Track(track), true);
        return o;
    }
    ProjektInfo* picture = nullptr;
};

TEST_F(EffectFileCommandsTest, TheChosenEffectsAreSavedAndTheObjectKeepsItsOwn)
{
    ArrangementBuilder b(3);
    PlayListEntry* object = Object(b, 0);
    SFXSetActive(object, 12);
    SFXSetActive(object, 13);
    GetEffectPageServices().SaveWithSelectedEffects = SaveWithout13;
    const std::string taken = dir / "taken.ifx";
    tev::test::WriteFileText(taken, "keep me");
    g_answers = {taken, dir / "fresh"};
    sink.QueueAnswer(2); // not overwritten: the requester comes back
    ASSERT_EQ(SaveImageEffectsCommand(b.vip, object), 1);
    EXPECT_EQ(g_proposals.size(), 2u);
    EXPECT_NE(g_proposals[0].find("Look.ifx"), std::string::npos) << g_proposals[0];
    EXPECT_EQ(tev::test::ReadFileText(taken), "keep me");
    EXPECT_TRUE(SFXIsActive(object, 12));
    EXPECT_TRUE(SFXIsActive(object, 13)) << "the object keeps what was not saved";

    // Loaded onto every selected visual object: only the saved subset.
    PlayListEntry* first = Object(b, 1);
    PlayListEntry* second = Object(b, 2);
    PlayListEntry* unselected = Object(b, 2);
    first->ple_Flags |= PLE_SELECTED;
    second->ple_Flags |= PLE_SELECTED;
    g_answers = {dir / "fresh.ifx"};
    ASSERT_EQ(LoadImageEffectsCommand(first, true), 1);
    for (PlayListEntry* o : {first, second}) {
        EXPECT_TRUE(SFXIsActive(o, 12));
        EXPECT_FALSE(SFXIsActive(o, 13));
    }
    EXPECT_FALSE(SFXIsActive(unselected, 12));

    // A cancelled requester writes nothing.
    EXPECT_EQ(SaveImageEffectsCommand(b.vip, object), 0);
}

// A choice the user cancels asks for no file; a save that breaks off
// reaches the caller through the selection.
TEST_F(EffectFileCommandsTest, ACancelledChoiceAsksForNoFileAndABrokenSaveReachesTheCaller)
{
    ArrangementBuilder b(1);
    PlayListEntry* object = Object(b, 0);
    SFXSetActive(object, 12);
    GetEffectPageServices().SaveWithSelectedEffects = [](PlayListEntry*, const std::function<bool()>&) {
        return false;
    };
    g_answers = {dir / "never"};
    EXPECT_EQ(SaveImageEffectsCommand(b.vip, object), 0);
    EXPECT_TRUE(g_proposals.empty());

    GetEffectPageServices().SaveWithSelectedEffects = SaveWithout13;
    GetRequesterServices().AskFileName = [](UINT, UINT, const char*, char*, int, bool*) -> bool {
        throw std::runtime_error("requester gone");
    };
    EXPECT_THROW(SaveImageEffectsCommand(b.vip, object), std::runtime_error);
}

// A name chosen in the requester loses what a file name cannot hold and
// gets the command's extension.
TEST_F(EffectFileCommandsTest, AChosenNameIsCleanedOfWhatAFileNameCannotHold)
{
    ArrangementBuilder b(1);
    PlayListEntry* object = Object(b, 0);
    SFXSetActive(object, 12);
    g_answers = {dir / "we*ird?<name>"};
    ASSERT_EQ(SaveImageEffectsCommand(b.vip, object), 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "weirdname.ifx"));
}

TEST_F(EffectFileCommandsTest, ACurveSavedUnderTheObjectsNameLoadsOntoAnotherObject)
{
    ArrangementBuilder b(2);
    PlayListEntry* object = Object(b, 0);
    RubberCurve* curve = GetRubberCurve(object, RFX_WIDTH, true);
    ASSERT_NE(curve, nullptr);
    InsertCurvePoint(curve, 100, 4000, 0, -1.0);
    InsertCurvePoint(curve, 700, -4000, 0, -1.0);
    std::filesystem::create_directories(dir / "export");
    g_answers = {dir / "export/height"};
    EXPECT_EQ(SaveCurveFileCommand(object, RFX_HEIGHT), 0); // the object has no such curve
    EXPECT_FALSE(std::filesystem::exists(dir / "export/height.MOK"));
    const std::string saved = dir / "export/width.MOK";
    g_answers = {dir / "export/width"};
    ASSERT_EQ(SaveCurveFileCommand(object, RFX_WIDTH), 1);
    EXPECT_NE(g_proposals.back().find("Look.MOK"), std::string::npos) << g_proposals.back();
    ASSERT_TRUE(std::filesystem::exists(saved));

    PlayListEntry* other = Object(b, 1);
    g_answers = {saved};
    ASSERT_EQ(LoadCurveFileCommand(other, false), 1);
    const RubberCurve* loaded = GetRubberCurve(other, RFX_WIDTH, false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->rb_PointCount, 2);
    g_answers.clear();
    EXPECT_EQ(LoadCurveFileCommand(other, false), 0);
}

TEST_F(EffectFileCommandsTest, AnInsertionOutsideTheObjectChangesNothing)
{
    ArrangementBuilder b(2);
    PlayListEntry* object = Object(b, 0);
    const std::vector<ObjectRow> before = Rows(b.vip);
    InsertEffectFileAt(b.vip, object, (dir / "none.ifx").c_str(), 500, 1500, false, false);
    InsertEffectFileAt(b.vip, object, (dir / "none.ifx").c_str(), 600, 600, false, false);
    EXPECT_EQ(Rows(b.vip), before);
    EXPECT_EQ(b.vip->pi_UndoPICount, 0);
}

} // namespace
} // namespace editing
