/*
 * Checks how effects reach the objects of an arrangement: from an effect file that is applied to
 * the selection or dropped at a time and track, and from another object through the effect
 * clipboard. The fixture swaps three service hooks for lambdas that capture nothing, so the tests
 * steer and observe them through the variables below. The loading hook records the chosen object
 * instead of reading the file, which makes the choice of targets visible on its own. The clipboard
 * test works on real effect sets and reads them back from the objects.
 */
#include "EditingFixture.h"

#include "editing/EditingServices.h"
#include "editing/EffectsOntoObjects.h"

#include "projectfiles/VideoEffects.h"

#include "model/ModelServices.h"
#include "core/MainFrameServices.h"
#include "audio/EditingServices.h"
#include "core/SettingsServices.h"

#include <fstream>

namespace editing {
namespace {

// The current arrangement, the objects effect files were loaded into and
// the remembered answer of the multi-selection question.
ProjektInfo* g_currentMovie = nullptr;
// Filled in call order, so a test can compare the order of the targets as well as the targets
// themselves.
std::vector<PlayListEntry*> g_loaded;
int32_t g_remembered = -1;

class EffectsOntoObjectsTest : public EditingTest {
protected:
    void SetUp() override
    {
        // The base setup runs first and the hooks are replaced after it, so nothing it installs
        // can overwrite them.
        EditingTest::SetUp();
        g_loaded.clear();
        g_remembered = -1;
        GetMainFrameServices().GetCurrentProject = [] { return g_currentMovie; };
        GetEditingServices().LoadEffectFileIntoObject = [](PlayListEntry* o, const char*) {
            g_loaded.push_back(o);
            return true;
        };
        // One key in one section is answered from g_remembered, even while that is still -1; other
        // settings get the caller's fallback.
        GetSettingsServices().GetProgramSetting = [](const char* section, const char* key, int32_t fallback) {
            return std::string(section) == "Hidden Dialogs" &&
                           std::string(key) == "HandleMultiselectionDialogForDragDrop"
                       ? g_remembered
                       : fallback;
        };
    }
    void TearDown() override
    {
        // By now the test's arrangement is destroyed, so the hooks and g_currentMovie must not
        // keep leading to it; the base teardown comes last.
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetEditingServices().LoadEffectFileIntoObject = nullptr;
        GetSettingsServices().GetProgramSetting = nullptr;
        ClearEffectClipboard();
        g_currentMovie = nullptr;
        EditingTest::TearDown();
    }
    // A video effect file: a QOWA form holding an SIFX chunk.
    std::string VideoEffectFile(const char* name)
    {
        const std::string path = work + "/" + name;
        // The RIFF size 12 is the form type (4 bytes) plus the id and size of one empty chunk (8
        // bytes); the array has no terminating zero, so sizeof writes exactly 20 bytes.
        const char bytes[] = {'R', 'I', 'F', 'F', 12, 0, 0, 0, 'Q', 'O', 'W', 'A', 'S', 'I', 'F', 'X', 0, 0, 0, 0};
        std::ofstream(path, std::ios::binary).write(bytes, sizeof bytes);
        return path;
    }
};

TEST_F(EffectsOntoObjectsTest, AnEffectFileGoesOntoEverySelectedObjectOfItsKind)
{
    ArrangementBuilder b(2);
    g_currentMovie = b.vip;
    PlayListEntry* a = b.Add(0, 0, 1000, MF_VIDEO);
    PlayListEntry* c = b.Add(0, 2000, 3000, MF_VIDEO);
    PlayListEntry* sound = b.Add(1, 0, 1000, MF_STEREO | MF_FILE);
    for (PlayListEntry* o : {a, c, sound})
        o->ple_Flags |= PLE_SELECTED;
    const std::string audio = VideoEffectFile("echo.afx");
    EXPECT_EQ(ApplyEffectFileToSelection(audio.c_str(), true), 0); // one audio candidate
    const std::string video = VideoEffectFile("sepia.CFX");
    g_remembered = 2; // "the current object": left to the caller
    EXPECT_EQ(ApplyEffectFileToSelection(video.c_str(), true), 0);
    EXPECT_TRUE(g_loaded.empty());
    g_remembered = 1;
    // Time 2500 on track 0 hits c (2000 to 3000), which is selected, so the drop spreads to both
    // selected video objects and passes over the sound object.
    EXPECT_EQ(DropEffectFileOnObject(video.c_str(), 2500, 0), 1);
    EXPECT_EQ(g_loaded, (std::vector<PlayListEntry*>{a, c}));
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()); // the answer was remembered
    c->ple_Flags &= ~PLE_SELECTED;
    EXPECT_EQ(DropEffectFileOnObject(video.c_str(), 2500, 0), 0); // the object under the drop is not selected
}

TEST_F(EffectsOntoObjectsTest, TheEffectGoesToTheMiddleOfTheUncoveredPart)
{
    ArrangementBuilder b(1);
    PlayListEntry* a = b.Add(0, 0, 100);
    PlayListEntry* c = b.Add(0, 80, 200);
    // The object at 80 covers the end of a, leaving 0 to 80, with the middle at 40. For c the part
    // shared with a, up to 100, is left out as well: 100 to 200 gives 150.
    EXPECT_EQ(EffectDropPosition(a), 40);
    EXPECT_EQ(EffectDropPosition(c), 150);
}

TEST_F(EffectsOntoObjectsTest, EffectsCopiedPastedAndAppliedToTheFollowingObjects)
{
    constexpr int32_t kEffect = 12;
    ArrangementBuilder b(2);
    g_currentMovie = b.vip;
    PlayListEntry* first = b.Add(0, 0, 1000);
    PlayListEntry* second = b.Add(0, 1000, 2000);
    PlayListEntry* third = b.Add(0, 2000, 3000);
    PlayListEntry* sound = b.Add(1, 0, 1000, MF_STEREO | MF_FILE);
    // Reads a new set from the object on each call, so the answer is what the object itself holds
    // at that moment.
    auto hasEffect = [](PlayListEntry* o) {
        CVideoEffects set;
        set.ReadFromPLE(o, 0);
        return set.SFXCheckActive(kEffect);
    };
    second->ple_Flags |= PLE_SELECTED;
    PasteObjectEffects(b.vip); // an empty clipboard changes nothing
    EXPECT_FALSE(hasEffect(second));
    CVideoEffects sepia;
    sepia.SFXSetActive(kEffect);
    sepia.SetPLEVideoEffects(first, false);
    CopyObjectEffects(first);
    ASSERT_TRUE(HasEffectClipboard());
    EXPECT_NE(SampleBase->sb_VideoEffects, nullptr) << "the engine's record holds the clipboard";
    sound->ple_Flags |= PLE_SELECTED;
    PasteObjectEffects(b.vip);
    EXPECT_TRUE(hasEffect(second));
    EXPECT_FALSE(hasEffect(third));
    // Taken after the paste, so the comparison at the end counts the undo steps of
    // ApplyEffectsToFollowing alone: one.
    const int32_t undos = b.vip->pi_UndoPICount;
    // The second object already has the effect from the paste, so the third is the one that shows
    // whether the effects travelled on.
    second->ple_Flags &= ~PLE_SELECTED;
    first->ple_Flags |= PLE_SELECTED; // the current one: effects go to the objects behind it
    ApplyEffectsToFollowing(b.vip);
    EXPECT_TRUE(hasEffect(third));
    EXPECT_EQ(b.vip->pi_UndoPICount, undos + 1);
}

} // namespace
} // namespace editing
