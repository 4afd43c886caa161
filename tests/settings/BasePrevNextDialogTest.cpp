// The stepping base of the object dialogs on the offscreen screen: it steps
// through the objects of its kind across tracks, gives the previous
// object's settings on request, asks before giving up a multiple selection
// and lets OK change every selected object, and takes the arrangement back
// to the undo copy on Cancel.
#include "DialogScripts.h"
#include "ModelFixture.h"
#include "tests/support/ArrangementBuilder.h"

#include "core/SettingsServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "model/Undo.h"
#include "platform/mfc/Dialog.h"
#include "settings/BasePrevNextDialog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// Runs a dialog derived from the stepping base through modal sessions, in which a script clicks
// real buttons. The fixture supplies two titles on different tracks with a video between them, and
// a recording subclass keeps the pointers the base hands to its virtual methods. Remembered
// answers in g_remembered decide the questions, while g_shown collects calls to the view and video
// services. These globals outlive a test, so they are cleared before use. The undo copy is taken
// after the objects are placed, because the Cancel test goes back to it.
constexpr UINT kTemplate = 7301;

// Lays the five buttons in one row, 38 units apart: x runs 4, 42, 80, 118, 156, so the last one
// ends at 192, inside the width of 200.
DialogTemplate SteppingTemplate()
{
    DialogTemplate t;
    t.cx = 200;
    t.cy = 60;
    t.title = "Stepping";
    int x = 4;
    // The casts give the braced list a single element type, which looping over it needs.
    for (UINT id : {IDC_PREVNEXT_PREVIOUS, IDC_PREVNEXT_NEXT, IDC_PREVNEXT_FROM_PREVIOUS, UINT(IDOK), UINT(IDCANCEL)}) {
        DialogItemTemplate button;
        button.className = "Button";
        button.text = std::to_string(id);
        button.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        button.x = static_cast<short>(x);
        button.y = 20;
        button.cx = 36;
        button.cy = 14;
        button.id = static_cast<WORD>(id);
        t.items.push_back(button);
        x += 38;
    }
    return t;
}

// Records what the base calls.
class SteppingDialog : public CBasePrevNextDialog<CDialog> {
public:
    // Every dialog made from this class uses kTemplate, so SetUp must have registered that
    // template before DoModal runs.
    SteppingDialog() : CBasePrevNextDialog<CDialog>(kTemplate) {}
    BOOL RememberCurrentObject(PlayListEntry* left) override
    {
        // Recorded before the base runs. By then the current object is already the new one: a step
        // from first to second gives {first, second}.
        changes.push_back({left, m_prevNext.current});
        return CBasePrevNextDialog<CDialog>::RememberCurrentObject(left);
    }
    // This and ApplyToObject note the pointer and change nothing, so any change a test finds on an
    // object comes from elsewhere.
    void ApplyFromPrevious(PlayListEntry* previous) override { fromPrevious.push_back(previous); }
    void ApplyToObject(PlayListEntry* object) override { appliedTo.push_back(object); }
    // The reference is const, but the objects its pointers lead to are not: the Cancel test edits
    // the current object through it.
    const PrevNextState& State() const { return m_prevNext; }

    std::vector<std::pair<PlayListEntry*, PlayListEntry*>> changes;
    std::vector<PlayListEntry*> fromPrevious, appliedTo;
};
using ScriptedStepping = Scripted<SteppingDialog>;

// Answers keyed "section/key". A key that is not here yields the caller's fallback.
std::map<std::string, int32_t> g_remembered;

class BasePrevNextDialog : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        RegisterDialogTemplate(kTemplate, SteppingTemplate());
        g_remembered.clear();
        // The service takes a lambda without captures, which is why the answers are kept in a
        // global.
        GetSettingsServices().GetProgramSetting = [](const char* section, const char* key, int32_t fallback) {
            const auto found = g_remembered.find(std::string(section) + "/" + key);
            return found == g_remembered.end() ? fallback : found->second;
        };
        arrangement = std::make_unique<ArrangementBuilder>(2);
        p = arrangement->vip;
        // Track 0 holds first (0 to 1000) and video (2000 to 3000), track 1 holds second (500 to
        // 1500). By start time the titles follow each other across tracks, and the video is there
        // to be passed over.
        first = arrangement->Add(0, 0, 1000, MF_TITLE);
        video = arrangement->Add(0, 2000, 3000, MF_VIDEO);
        second = arrangement->Add(1, 500, 1500, MF_TITLE);
        // Taken last, so that the copy holds the three objects with their original times.
        ASSERT_NE(CreateUndoProjekt(p), nullptr);
    }
    // The service is taken back so that later tests do not read this fixture's answers, and the
    // arrangement goes while the base fixture is still set up.
    void TearDown() override
    {
        GetSettingsServices().GetProgramSetting = nullptr;
        UnregisterDialogTemplate(kTemplate);
        arrangement.reset();
        ModelFixture::TearDown();
    }
    // SendMessage returns after the click has been handled, so a script can look at the result on
    // its next line. The id must be one of the template's.
    static void Click(CWnd& dialog, UINT id) { dialog.GetDlgItem(static_cast<int>(id))->SendMessage(BM_CLICK); }
    static bool Enabled(CWnd& dialog, UINT id) { return dialog.GetDlgItem(static_cast<int>(id))->IsWindowEnabled(); }
    // The selection is set up before DoModal, with first as the object shown. The set `edited`
    // belongs to the fixture and is not cleared here, so it carries over between runs of one test.
    INT_PTR Run(ScriptedStepping& dialog, uint32_t flags, std::function<void(ScriptedStepping&)> script)
    {
        dialog.InitSelection(p, first, MF_TITLE, flags, &edited);
        dialog.script = std::move(script);
        return dialog.DoModal();
    }

    std::unique_ptr<ArrangementBuilder> arrangement;
    ProjektInfo* p = nullptr;
    PlayListEntry *first = nullptr, *video = nullptr, *second = nullptr;
    std::set<PlayListEntry*> edited;
};

std::vector<std::string> g_shown;

void RecordFrame(PlayListEntry*, int32_t position, int mode)
{
    // Both recorders write text into one list, so the order of scrolling and drawing can be
    // compared too.
    g_shown.push_back("frame " + std::to_string(position) + " " + std::to_string(mode));
}
void RecordScroll(ProjektInfo*, int32_t position, int alignment)
{
    g_shown.push_back("scroll " + std::to_string(position) + " " + std::to_string(alignment));
}

TEST_F(BasePrevNextDialog, SteppingVisitsTheObjectsOfItsKindAcrossTracks)
{
    g_shown.clear();
    GetVideoServices().DrawObjectVideoFrame = RecordFrame;
    GetViewServices().ScrollViewToPosition = RecordScroll;
    ScriptedStepping dialog;
    std::vector<bool> enabled;
    EXPECT_EQ(Run(dialog, 0,
                  [&](ScriptedStepping& d) {
                      // Three states before the step and three after it. At first there is no
                      // earlier title, which leaves Next alone enabled; at second it is the other
                      // way round.
                      enabled = {Enabled(d, IDC_PREVNEXT_PREVIOUS), Enabled(d, IDC_PREVNEXT_NEXT),
                                 Enabled(d, IDC_PREVNEXT_FROM_PREVIOUS)};
                      Click(d, IDC_PREVNEXT_NEXT);
                      enabled.push_back(Enabled(d, IDC_PREVNEXT_PREVIOUS));
                      enabled.push_back(Enabled(d, IDC_PREVNEXT_NEXT));
                      enabled.push_back(Enabled(d, IDC_PREVNEXT_FROM_PREVIOUS));
                      Click(d, IDC_PREVNEXT_NEXT); // nothing after the last title
                      Click(d, IDC_PREVNEXT_FROM_PREVIOUS);
                      Click(d, IDC_PREVNEXT_PREVIOUS);
                      Click(d, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, true, false, true}));
    using Change = std::pair<PlayListEntry*, PlayListEntry*>;
    // Each pair is the object left and the one current at the call. The middle entry has no object
    // left: second stays current.
    EXPECT_EQ(dialog.changes, (std::vector<Change>{{first, second}, {nullptr, second}, {second, first}}));
    EXPECT_EQ(dialog.fromPrevious, (std::vector<PlayListEntry*>{first}));
    EXPECT_EQ(edited, (std::set<PlayListEntry*>{first, second})) << "the caller's record of the objects shown";
    EXPECT_TRUE(first->ple_Flags & PLE_SELECTED) << "the object stepped to is selected";
    EXPECT_FALSE(second->ple_Flags & PLE_SELECTED);
    // Reset before the comparison below, which needs just the recorded strings.
    GetVideoServices().DrawObjectVideoFrame = nullptr;
    GetViewServices().ScrollViewToPosition = nullptr;
    // Each step centres the object's start in the view and shows its first frame.
    EXPECT_EQ(g_shown, (std::vector<std::string>{"scroll 500 1", "frame 500 1", "scroll 0 1", "frame 0 1"}));
}

TEST_F(BasePrevNextDialog, ObjectHelpersDoNothingWithoutTheirObjectOrProject)
{
    g_shown.clear();
    GetVideoServices().DrawObjectVideoFrame = RecordFrame;
    GetViewServices().ScrollViewToPosition = RecordScroll;
    // A null object or a null project must reach neither service. The valid calls further down
    // show that the recorders were connected.
    ShowObjectStartFrame(nullptr);
    ScrollViewToObject(p, nullptr);
    ScrollViewToObject(nullptr, video);
    EXPECT_TRUE(g_shown.empty());
    ShowObjectStartFrame(video);
    ScrollViewToObject(p, video);
    EXPECT_EQ(g_shown, (std::vector<std::string>{"frame 2000 1", "scroll 2000 1"}));
    GetVideoServices().DrawObjectVideoFrame = nullptr;
    GetViewServices().ScrollViewToPosition = nullptr;
}

TEST_F(BasePrevNextDialog, OKChangesTheSelectedObjectsWhenTheUserAgrees)
{
    second->ple_Flags |= PLE_SELECTED;
    video->ple_Flags |= PLE_SELECTED; // not of the dialog's kind
    // Static so that the lambda can count without a capture, and set to zero by hand because it
    // keeps its value.
    static int redraws;
    redraws = 0;
    GetViewServices().RedrawDirtyTracks = [](ProjektInfo*) { ++redraws; };
    // The shown object unchanged: nothing to offer, whatever the answer.
    g_remembered["Hidden Dialogs/HandleMultiselectionDialog"] = 1;
    // The redraw mark tells whether the shown object was edited. Without it, OK applies nothing to
    // the selection, even though the stored answer is 1, which agrees.
    first->ple_Flags &= ~PLE_REDRAW;
    second->ple_Flags = PLE_SELECTED;
    ScriptedStepping unchanged;
    EXPECT_EQ(Run(unchanged, PREVNEXT_MULTISELECTION, [](ScriptedStepping& d) { Click(d, IDOK); }), IDOK);
    EXPECT_TRUE(unchanged.appliedTo.empty());
    EXPECT_FALSE(second->ple_Flags & PLE_REDRAW);
    // Answer 2 declines and 1 agrees. Both flags are set anew on each pass, since the previous
    // dialog may have changed them.
    for (int32_t answer : {2, 1}) {
        g_remembered["Hidden Dialogs/HandleMultiselectionDialog"] = answer;
        second->ple_Flags = PLE_SELECTED;
        first->ple_Flags |= PLE_REDRAW; // the edit changed it
        ScriptedStepping dialog;
        EXPECT_EQ(Run(dialog, PREVNEXT_MULTISELECTION, [](ScriptedStepping& d) { Click(d, IDOK); }), IDOK);
        // The video is selected as well but is not a title, so it does not belong to the dialog's
        // selection.
        EXPECT_EQ(dialog.State().selected, (std::vector<PlayListEntry*>{second}));
        const auto expected = answer == 1 ? std::vector<PlayListEntry*>{second} : std::vector<PlayListEntry*>{};
        EXPECT_EQ(dialog.appliedTo, expected) << answer;
        // ApplyToObject is overridden to record, so it is the base that marks the object for
        // redrawing.
        EXPECT_EQ((second->ple_Flags & PLE_REDRAW) != 0, answer == 1);
    }
    EXPECT_EQ(redraws, 2) << "after either answer, never without the question";
    GetViewServices().RedrawDirtyTracks = nullptr;
}

TEST_F(BasePrevNextDialog, SteppingAwayFromASelectionIsAskedFirst)
{
    second->ple_Flags |= PLE_SELECTED;
    // Answer 2 stays with the selection: no change of object is recorded and second remains in the
    // list. Answer 1, further down, steps on and empties it, so OK has no further object to
    // change.
    g_remembered["Hidden Dialogs/HandleMultiselectionNextObject"] = 2;
    ScriptedStepping kept;
    (void)Run(kept, PREVNEXT_MULTISELECTION, [](ScriptedStepping& d) {
        Click(d, IDC_PREVNEXT_NEXT);
        Click(d, IDCANCEL);
    });
    EXPECT_TRUE(kept.changes.empty());
    EXPECT_EQ(kept.State().selected.size(), 1u);

    g_remembered["Hidden Dialogs/HandleMultiselectionNextObject"] = 1;
    ScriptedStepping left;
    (void)Run(left, PREVNEXT_MULTISELECTION, [](ScriptedStepping& d) {
        Click(d, IDC_PREVNEXT_NEXT);
        Click(d, IDOK);
    });
    EXPECT_EQ(left.changes.size(), 1u);
    EXPECT_TRUE(left.State().selected.empty()) << "the selection was given up";
    EXPECT_TRUE(left.appliedTo.empty());
}

TEST_F(BasePrevNextDialog, CancelGoesBackToTheUndoCopyOnlyWithTheUndoSwitch)
{
    // Without the switch the edited end of 1800 survives Cancel; with it the end is 1000 again.
    for (uint32_t flags : {0u, PREVNEXT_UNDO}) {
        ScriptedStepping dialog;
        (void)Run(dialog, flags, [](ScriptedStepping& d) {
            d.State().current->ple_EndZeit = 1800;
            Click(d, IDCANCEL);
        });
        // Read from the track again rather than through `first`, as going back to the undo copy
        // may put another object in its place.
        PlayListEntry* now = FirstEntry<PlayListEntry>(&arrangement->Track(0)->si_PlayListEntryList);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->ple_EndZeit, flags ? 1000 : 1800) << flags;
        // Prepares the next pass: Run shows `first`, so it must point to the living object, and
        // the new undo copy must hold the end of 1000.
        first = now;
        first->ple_EndZeit = 1000;
        ASSERT_NE(CreateUndoProjekt(p), nullptr);
    }
}

} // namespace
