// The dynamic effects editor: its categories and lists for the object's
// material, switching curve effects with undo steps, the value slider at the
// play cursor, recordings stretched over the object, the number field, the
// one editor following the object events, and the open mark.
#include "CommandRecorder.h"
#include "EffectPagesFixture.h"
#include "DialogScripts.h"
#include "DialogSteps.h"
#include "MemoryWaveProject.h"
#include "PlainWindowClass.h"
#include "VirtualAudio.h"
#include "WindowScreenshot.h"

#include "audio/MouseModes.h"
#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "effectpages/DynamicFXDlg.h"
#include "effectpages/DynamicFxTable.h"
#include "listeners/EffectPageServices.h"
#include "listeners/ProgramNotify.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "projectfiles/ObjectChunks.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Timer.h"
#include "ResourceIds.h"
#include "views/RangeCursor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drives the dynamic effects editor with mouse, key and command messages and checks the curves,
// undo counts and control texts that follow. The fixture puts its arrangement behind the main
// frame service, installs the editor and replaces the user clock, so double presses and recordings
// depend only on the time a test advances. A typical test marks a curve as the edited one, sets
// the play cursor, opens the editor through the effect page service and then presses, drags or
// types. The arrangement pointer held here is shared with the service callback, so a test can take
// the arrangement away from an installed editor.
ProjektInfo*& CurrentArrangement()
{
    static ProjektInfo* current = nullptr;
    return current;
}

// What SetUp installs is global: the clock, the project service and the editor. TearDown takes
// each of them back, so a test that changes the arrangement pointer need not restore it.
class DynamicFxEditorTest : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        // The manual clock stands still until a test advances it, which makes the double press
        // time and the spacing of recorded samples exact.
        UseManualUserClock(100000);
        CurrentArrangement() = builder->vip;
        // The callback reads the pointer at each call and keeps no copy, so a later change of
        // CurrentArrangement takes effect at once.
        GetMainFrameServices().GetCurrentProject = [] { return CurrentArrangement(); };
        InstallDynamicFxEditor();
    }
    void TearDown() override
    {
        // The editor is removed first, while the arrangement and the base fixture's objects still
        // exist.
        RemoveDynamicFxEditor();
        GetMainFrameServices().GetCurrentProject = nullptr;
        CurrentArrangement() = nullptr;
        UseRealUserClock();
        EffectPagesFixture::TearDown();
    }

    // Gives null when the service opens no editor, as for a MIDI object. Fetch the pointer again
    // after each call, since the one editor may meanwhile belong to another object or be gone.
    CDynamicFXDlg* Open(PlayListEntry* o)
    {
        GetEffectPageServices().OpenDynamicFxDialogFor(o);
        return GetDynamicFxEditor();
    }
    // The object's curve of the id switched on and shown for editing: the
    // object's current dynamic effect.
    void MakeCurrent(PlayListEntry* o, int32_t id)
    {
        RubberSetActive(o, id);
        // Being switched on is not enough for the slider: it edits the curve that carries
        // RBF_EDITED.
        SetRubberCurveFlags(o, id, RBF_SHOWN | RBF_EDITED);
    }
    void SetPlayCursor(int32_t position) { SetPlayCursorPos(builder->vip, position, -1, 0); }
    int32_t UndoSteps() const { return builder->vip->pi_UndoPICount; }
    static std::vector<std::string> Texts(const CListCtrl& list)
    {
        // Rows are collected in display order, so comparing the result with a list checks the
        // order as well as the texts.
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetItemCount(); ++i)
            texts.emplace_back(list.GetItemText(i, 0).GetString());
        return texts;
    }
    static void Press(CListCtrl& list, int item, bool onCheckBox)
    {
        RECT row{};
        list.GetItemRect(item, &row, LVIR_BOUNDS);
        // Eight pixels from the row's left edge hit the check box, a hundred pixels hit the label.
        // The press lands at half the row's height, in the client coordinates that GetItemRect
        // supplies.
        const int x = onCheckBox ? row.left + 8 : row.left + 100;
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, (row.top + row.bottom) / 2));
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, (row.top + row.bottom) / 2));
    }
    static int ItemOf(const CListCtrl& list, const char* text)
    {
        // The first row with exactly this text wins, and -1 means there is none. For two rows with
        // the same text this finds only the upper one.
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, 0) == text)
                return i;
        return -1;
    }
    // Shows the colour control effects.
    static void ShowColourCategory(CDynamicFXDlg* editor)
    {
        CTreeCtrl& tree = editor->GetTree();
        // The groups are the children of the first root. If none has this text, the selection
        // stays as it was.
        for (HTREEITEM item = tree.GetChildItem(tree.GetRootItem()); item; item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == "Controllo colore")
                tree.SelectItem(item);
    }
    // Presses at fromY, moves by each step in turn and releases at the last height. The steps are
    // relative: from 60, {-10, -10} goes to 50 and then to 40. The clock advances 40 ms before
    // each move, and an empty list gives a plain press that takes no time.
    static void Drag(CWnd& slider, int fromY, const std::vector<int>& moves)
    {
        slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, fromY));
        int y = fromY;
        for (int step : moves) {
            AdvanceUserClock(40);
            y += step;
            slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, y));
        }
        slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, y));
    }
    std::string NumberText(CDynamicFXDlg* editor) const
    {
        CString text;
        editor->GetDlgItemText(IDC_DFX_VALUE, text);
        return text.GetString();
    }
    void EnterNumber(CDynamicFXDlg* editor, const char* text)
    {
        editor->SetDlgItemText(IDC_DFX_VALUE, text);
        // Return is handed to PreTranslateMessage because the editor takes the key before the
        // field sees it. Setting the text alone commits nothing.
        MSG enter{editor->GetDlgItem(IDC_DFX_VALUE)->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        editor->PreTranslateMessage(&enter);
    }
    // The boxes add up over a test, so an unchanged count shows that no further one appeared.
    std::vector<UiEvent> Boxes() const { return sink.Events(UiEventKind::Box); }
};

TEST(DynamicFxTableTest, TextLookupsTakeTheFirstRowAndSomeRowsHaveNoText)
{
    // The search ignores case. Two rows carry this text, and the key tells which of them was
    // found.
    EXPECT_EQ(DynamicFxTable[FindDynamicFxRowByText("angolazione COLORE")].key, RFX_COLOR_ANGLE);
    EXPECT_EQ(FindDynamicFxRowByText("Nessuno"), -1);
    // These six rows answer with an empty text, so code that shows or searches texts has to cope
    // with one.
    for (int row = 19; row <= 24; ++row)
        EXPECT_EQ(DynamicFxRowText(DynamicFxTable[row]), "") << row;
    // Defaults differ by effect and can lie at either end of the signed 16-bit range, so a reset
    // cannot assume 0.
    EXPECT_EQ(DynamicFxTable[FindDynamicFxEffectRow(RFX_VOLUME)].defaultValue, 32767);
    EXPECT_EQ(DynamicFxTable[FindDynamicFxEffectRow(RFX_BLUR)].defaultValue, -32768);
    // An effect without a row gives -1, which must be ruled out before the result is used as an
    // index.
    EXPECT_EQ(FindDynamicFxEffectRow(FX_GENERAL_VFX_PLUGIN_EFFECT), -1);
}

TEST_F(DynamicFxEditorTest, TheTreeShowsTheCategoriesOfTheObjectsMaterial)
{
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    CTreeCtrl& tree = editor->GetTree();
    HTREEITEM video = tree.GetRootItem();
    EXPECT_EQ(tree.GetItemText(video), "Video");
    // A video object gets one root only; the sound object further down gets only the audio one.
    EXPECT_EQ(tree.GetNextSiblingItem(video), nullptr);
    std::vector<std::string> groups;
    for (HTREEITEM item = tree.GetChildItem(video); item; item = tree.GetNextSiblingItem(item))
        groups.emplace_back(tree.GetItemText(item).GetString());
    EXPECT_EQ(groups,
              (std::vector<std::string>{"Dimensione/Posizione", "Controllo colore", "Effetti 3D", "Transizioni"}));
    // The first group is chosen: its twelve effects, six without names.
    EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), "Dimensione/Posizione");
    EXPECT_EQ(editor->GetEffectList().GetItemCount(), 12);
    EXPECT_EQ(Texts(editor->GetEffectList())[0], "Pos. X");
    // A group with children shows no effects.
    tree.SelectItem(video);
    EXPECT_EQ(editor->GetEffectList().GetItemCount(), 0);

    PlayListEntry* sound = builder->Add(1, 0, 48000, MF_FILE | MF_STEREO);
    // The same service call moves on to another object, so the pointer, the tree and the list are
    // all fetched again.
    editor = Open(sound);
    ASSERT_NE(editor, nullptr);
    CTreeCtrl& audioTree = editor->GetTree();
    EXPECT_EQ(audioTree.GetItemText(audioTree.GetRootItem()), "Audio");
    EXPECT_EQ(audioTree.GetNextSiblingItem(audioTree.GetRootItem()), nullptr);
    // The seven audio effects are listed as soon as the editor opens, without the test choosing
    // anything in the tree.
    EXPECT_EQ(Texts(editor->GetEffectList()), (std::vector<std::string>{"Volume", "Distorsione", "AUX 1", "AUX 2",
                                                                        "Filtro dolce", "Filtro acuto", "Panorama"}));
}

TEST_F(DynamicFxEditorTest, CheckBoxesSwitchCurveEffectsEachWithAnUndoStep)
{
    // One effect is on before the editor opens, so the active list must be filled from the object
    // and not just from presses in the editor.
    RubberSetActive(object, RFX_CONTRAST);
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Texts(editor->GetActiveList()), (std::vector<std::string>{"Contrasto"}));
    ShowColourCategory(editor);
    CListCtrl& effects = editor->GetEffectList();
    const int brightness = ItemOf(effects, "Luminosità");
    ASSERT_GE(brightness, 0);
    EXPECT_FALSE(effects.GetCheck(brightness));
    EXPECT_TRUE(effects.GetCheck(ItemOf(effects, "Contrasto")));

    // Counted from here, so undo steps from opening the editor or choosing a category do not
    // matter.
    int32_t steps = UndoSteps();
    Press(effects, brightness, true);
    EXPECT_TRUE(RubberIsActive(object, RFX_BRIGHTNESS, 0));
    EXPECT_TRUE(effects.GetCheck(brightness));
    EXPECT_EQ(Texts(editor->GetActiveList()), (std::vector<std::string>{"Contrasto", "Luminosità"}));
    EXPECT_EQ(UndoSteps(), steps + 1);

    // The same press again switches the effect off, and this direction costs an undo step of its
    // own.
    Press(effects, brightness, true);
    EXPECT_FALSE(RubberIsActive(object, RFX_BRIGHTNESS, 0));
    EXPECT_FALSE(effects.GetCheck(brightness));
    EXPECT_EQ(Texts(editor->GetActiveList()), (std::vector<std::string>{"Contrasto"}));
    EXPECT_EQ(UndoSteps(), steps + 2);

    // The box in the list of active effects switches off too.
    steps = UndoSteps();
    // Contrasto is the only row left and therefore row 0. The effect list still shows the colour
    // group, so its box has to follow a change made in the other list.
    Press(editor->GetActiveList(), 0, true);
    EXPECT_FALSE(RubberIsActive(object, RFX_CONTRAST, 0));
    EXPECT_EQ(editor->GetActiveList().GetItemCount(), 0);
    EXPECT_FALSE(effects.GetCheck(ItemOf(effects, "Contrasto")));
    EXPECT_EQ(UndoSteps(), steps + 1);

    // A press on a label switches on and selects the effect in both lists.
    const int gamma = ItemOf(effects, "Luminosità selettiva (Gamma)");
    Press(effects, gamma, false);
    EXPECT_TRUE(RubberIsActive(object, FX_BRIGHT_GAMMA, 0));
    EXPECT_TRUE(effects.GetItemState(gamma, LVIS_SELECTED));
    // The active list was empty before this press, so the gamma effect is its row 0.
    EXPECT_TRUE(editor->GetActiveList().GetItemState(0, LVIS_SELECTED));
    // Waiting paint messages are handled first, so the picture shows the final state of the lists.
    PumpWindowMessages();
    SaveWindowScreenshot(editor->m_hWnd, "dynamic_fx_editor");
}

TEST_F(DynamicFxEditorTest, TheTwoColourAnglesAreTellApartInTheLists)
{
    // Of the two effects with the same text, only the one whose row comes second is switched on.
    RubberSetActive(object, RFX_CLRCORR_ANGLE);
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    ShowColourCategory(editor);
    CListCtrl& effects = editor->GetEffectList();
    // Both rows read "Angolazione colore"; only the second one is on.
    int first = -1, second = -1;
    // The first match goes into first and a later one into second, so second stays -1 unless the
    // text occurs twice.
    for (int i = 0; i < effects.GetItemCount(); ++i)
        if (effects.GetItemText(i, 0) == "Angolazione colore")
            (first < 0 ? first : second) = i;
    ASSERT_GE(second, 0);
    EXPECT_FALSE(effects.GetCheck(first));
    EXPECT_TRUE(effects.GetCheck(second));
    // The active row's text fits both effect rows. Finding the partner by text would select the
    // upper one, so the selection has to go by the effect itself.
    Press(editor->GetActiveList(), 0, false);
    EXPECT_TRUE(effects.GetItemState(second, LVIS_SELECTED));
    EXPECT_FALSE(effects.GetItemState(first, LVIS_SELECTED));
}

TEST_F(DynamicFxEditorTest, WithoutACurrentEffectTheSliderSaysSoAndChangesNothing)
{
    RubberSetActive(object, RFX_BRIGHTNESS); // on, but not the edited curve
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    const int32_t steps = UndoSteps();
    // The drag has a press and two moves, yet the message may appear only once, not again for each
    // move.
    Drag(editor->GetSlider(), 50, {10, 10});
    const std::vector<UiEvent> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Nessuno degli effetti dinamici attivi è selezionato.");
    EXPECT_EQ(boxes[0].caption, "Editor effetti dinamici");
    EXPECT_EQ(UndoSteps(), steps);
    // Switching the effect on created its curve, so the lookup gives a curve without points and
    // not null.
    EXPECT_EQ(GetRubberCurve(object, RFX_BRIGHTNESS, false)->rb_PointCount, 0);
    // There is no current curve to write to a file. With an edited curve the same button is
    // enabled.
    EXPECT_FALSE(editor->GetDlgItem(IDC_DFX_SAVE)->IsWindowEnabled());
}

// The effect chosen in either list is the one the slider edits, as the
// arranger shows it; the one chosen before keeps its points.
TEST_F(DynamicFxEditorTest, TheEffectChosenInTheListsIsTheOneTheSliderEdits)
{
    RubberSetActive(object, RFX_CONTRAST);
    SetPlayCursor(60000);
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    ShowColourCategory(editor);
    CListCtrl& effects = editor->GetEffectList();
    Press(effects, ItemOf(effects, "Luminosità"), true); // switched on and chosen
    // RubberSetActive had only switched Contrasto on. A press in the list goes further and makes
    // the pressed effect the current one, which the slider then edits.
    EXPECT_EQ(GetCurrentRubberId(object), RFX_BRIGHTNESS);
    Drag(editor->GetSlider(), 60, {-10, -10});
    ASSERT_EQ(GetRubberCurve(object, RFX_BRIGHTNESS, false)->rb_PointCount, 1);
    // The drag went up by 20 pixels from a default of 0, so the value at the play cursor must now
    // be positive.
    EXPECT_GT(GetObjectCurveValueAt(object, 60000, RFX_BRIGHTNESS), 0);

    // Moves past the double press time, so the next press starts a new edit and does not restore
    // the default.
    AdvanceUserClock(1000);
    Press(editor->GetActiveList(), ItemOf(editor->GetActiveList(), "Contrasto"), false);
    EXPECT_EQ(GetCurrentRubberId(object), RFX_CONTRAST);
    const RubberCurve* edited = GetEditedCurve(object);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->rb_EffectId, RFX_CONTRAST);
    Drag(editor->GetSlider(), 60, {20});
    // One point in each curve shows that the second drag went to Contrasto and left the earlier
    // curve alone.
    EXPECT_EQ(GetRubberCurve(object, RFX_CONTRAST, false)->rb_PointCount, 1);
    EXPECT_EQ(GetRubberCurve(object, RFX_BRIGHTNESS, false)->rb_PointCount, 1);
    // Choosing another effect takes the edited mark away from the previous curve; two marked
    // curves would leave it open which one the slider means.
    EXPECT_FALSE(GetRubberCurveFlags(object, RFX_BRIGHTNESS) & RBF_EDITED) << "one edited curve";
}

TEST_F(DynamicFxEditorTest, EditingSetsThePointAtThePlayCursor)
{
    MakeCurrent(object, RFX_BRIGHTNESS);
    SetPlayCursor(60000); // object-local 12000
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->SliderValue(), 0); // the effect's default
    EXPECT_EQ(NumberText(editor), "0");
    EXPECT_TRUE(editor->GetDlgItem(IDC_DFX_SAVE)->IsWindowEnabled());
    const int32_t steps = UndoSteps();
    // The curve is still empty, so this drag has to add the point as well as set its value.
    Drag(editor->GetSlider(), 60, {-10, -10});
    const RubberCurve* curve = GetRubberCurve(object, RFX_BRIGHTNESS, false);
    ASSERT_EQ(curve->rb_PointCount, 1);
    const RubberPoint* point = FirstPoint(curve);
    // Points are stored relative to the object, which starts at 48000 in the arrangement: 60000 -
    // 48000 = 12000.
    EXPECT_EQ(point->rp_Position, 12000);
    EXPECT_GT(editor->SliderValue(), 0); // up raises the value
    EXPECT_EQ(point->rp_Value, editor->SliderValue());
    EXPECT_EQ(NumberText(editor), std::to_string(editor->SliderValue()));
    // This lookup takes the position in the arrangement, not the object-local one that the point
    // holds.
    EXPECT_EQ(GetObjectCurveValueAt(object, 60000, RFX_BRIGHTNESS), editor->SliderValue());
    // Two moves, one undo step: the whole drag is taken back at once.
    EXPECT_EQ(UndoSteps(), steps + 1);

    // Pressed again near the point, the same point is edited.
    SetPlayCursor(60050);
    AdvanceUserClock(1000);
    // The cursor is now at local 12050, only 50 samples from the point at 12000, so the drag
    // changes that point and adds none beside it.
    Drag(editor->GetSlider(), 60, {20});
    EXPECT_EQ(curve->rb_PointCount, 1);
    EXPECT_EQ(FirstPoint(curve)->rp_Value, editor->SliderValue());

    // Outside the object a press only clears the point selection.
    SetPlayCursor(200000);
    AdvanceUserClock(1000);
    // The value is kept for comparison, because the slider is dragged again although no point may
    // change.
    const int32_t before = FirstPoint(curve)->rp_Value;
    Drag(editor->GetSlider(), 60, {-30});
    EXPECT_EQ(curve->rb_PointCount, 1);
    EXPECT_EQ(FirstPoint(curve)->rp_Value, before);
    EXPECT_FALSE(FirstPoint(curve)->rp_Flags & RPF_SELECTED);
}

TEST_F(DynamicFxEditorTest, ASecondPressWithinTheDoublePressTimeRestoresTheDefault)
{
    MakeCurrent(object, RFX_VIDEO_LEVEL); // default 32767
    SetPlayCursor(60000);
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    // The default is the top of the range, so the drag goes down to get a value that a reset would
    // visibly change.
    Drag(editor->GetSlider(), 60, {40});
    const RubberPoint* point = FirstPoint(GetRubberCurve(object, RFX_VIDEO_LEVEL, false));
    ASSERT_NE(point, nullptr);
    EXPECT_LT(point->rp_Value, 32767);
    AdvanceUserClock(1000); // too late: no reset
    // A press without movement leaves the point's value alone, so this pair tests nothing but the
    // timing.
    editor->GetSlider().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 60));
    editor->GetSlider().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 60));
    EXPECT_LT(point->rp_Value, 32767);
    // The time runs from the press just before, not from the drag: 399 ms still make a double
    // press, while the 1000 ms above did not.
    AdvanceUserClock(399);
    editor->GetSlider().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 60));
    editor->GetSlider().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 60));
    // The reset writes the effect's default into the point; the point itself stays in the curve.
    EXPECT_EQ(point->rp_Value, 32767);
    EXPECT_EQ(editor->SliderValue(), 32767);
}

TEST_F(DynamicFxEditorTest, ARecordingIsStretchedOverTheObjectsSource)
{
    MakeCurrent(object, RFX_BRIGHTNESS);
    AddCurvePointById(object, RFX_BRIGHTNESS, 20000, 500, 0, -1.0, true); // replaced by the recording
    SetPlayCursor(60000);
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    // BM_CLICK makes the button act as if the user had clicked it, so the mode changes by way of
    // its own command.
    editor->GetDlgItem(IDC_DFX_RECORD_MODE)->SendMessage(BM_CLICK);
    ASSERT_EQ(editor->GetMode(), DynamicFxMode::Record);
    // The moves make the samples, at heights 90, 80, 100 and 130; the press itself adds none.
    Drag(editor->GetSlider(), 100, {-10, -10, 20, 30}); // four samples, 40 ms apart
    const RubberCurve* curve = GetRubberCurve(object, RFX_BRIGHTNESS, false);
    ASSERT_EQ(curve->rb_PointCount, 4);
    // The editor keeps slider positions, not curve values, so they go through
    // ValueOfSliderPosition before they are compared with the points.
    const std::vector<int32_t>& recorded = editor->RecordedPositions();
    ASSERT_EQ(recorded.size(), 4u);
    // Source 0 .. 48000 in three equal steps.
    const int32_t positions[] = {0, 16000, 32000, 48000};
    int i = 0;
    // Four evenly spaced samples leave three steps, and 48000 / 3 = 16000. The point laid at 20000
    // before the recording lies inside this range and is gone.
    for (const RubberPoint* p = FirstPoint(curve); p; p = NextPoint(p), ++i) {
        EXPECT_EQ(p->rp_Position, positions[i]) << i;
        EXPECT_EQ(p->rp_Value, ValueOfSliderPosition(recorded[static_cast<size_t>(i)])) << i;
    }

    // One sample has no time span: every point goes to the object's start.
    // Points before the source range stay.
    object->ple_StartSample = 1000;
    // The source now starts at 1000. The point at 0 lies before it and stays, those at 16000,
    // 32000 and 48000 are replaced, and the single sample goes to 1000, which leaves two points.
    Drag(editor->GetSlider(), 100, {15});
    ASSERT_EQ(curve->rb_PointCount, 2);
    EXPECT_EQ(FirstPoint(curve)->rp_Position, 0);
    EXPECT_EQ(LastPoint(curve)->rp_Position, 1000);
    // Each recording starts the list anew, so entry 0 belongs to this one and not to the four
    // samples above.
    EXPECT_EQ(LastPoint(curve)->rp_Value, ValueOfSliderPosition(editor->RecordedPositions()[0]));
}

TEST_F(DynamicFxEditorTest, TheNumberFieldTakesValuesInRangeOnly)
{
    MakeCurrent(object, RFX_BRIGHTNESS);
    SetPlayCursor(60000);
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    // 40000 is above 32767, the top of the value range.
    EnterNumber(editor, "40000");
    const std::vector<UiEvent> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LoadResString(3605));
    // A refused number is replaced by the slider's value, and the curve gets no point.
    EXPECT_EQ(NumberText(editor), "0");
    EXPECT_EQ(GetRubberCurve(object, RFX_BRIGHTNESS, false)->rb_PointCount, 0);

    EnterNumber(editor, "-1234");
    EXPECT_EQ(editor->SliderValue(), -1234);
    const RubberPoint* point = FirstPoint(GetRubberCurve(object, RFX_BRIGHTNESS, false));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->rp_Value, -1234);
    // An accepted number writes its point at the play cursor, as a drag does: 60000 - 48000 =
    // 12000.
    EXPECT_EQ(point->rp_Position, 12000);
    // This is still the box from the refused 40000; the accepted value raised none.
    EXPECT_EQ(Boxes().size(), 1u);

    // Escape puts the slider's value back.
    editor->SetDlgItemText(IDC_DFX_VALUE, "555");
    MSG escape{editor->GetDlgItem(IDC_DFX_VALUE)->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    // The editor uses up the Escape key itself, so it does not travel on as an ordinary dialog
    // cancel.
    EXPECT_TRUE(editor->PreTranslateMessage(&escape));
    EXPECT_EQ(NumberText(editor), "-1234");
    EXPECT_EQ(point->rp_Value, -1234);

    // Letters and spaces never reach the field; digits and the minus do.
    CWnd* field = editor->GetDlgItem(IDC_DFX_VALUE);
    field->SetFocus();
    editor->SetDlgItemText(IDC_DFX_VALUE, "");
    for (char c : std::string("-a1 x2")) {
        // The cast to unsigned char keeps a character above 127 from being sign-extended in the
        // message parameter.
        MSG key{field->m_hWnd, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0, 0, {}};
        // As in a message loop, the field gets the character only if the editor lets it pass. From
        // "-a1 x2" the letters and the space are held back, which leaves "-12".
        if (!editor->PreTranslateMessage(&key))
            field->SendMessage(WM_CHAR, key.wParam, 0);
    }
    EXPECT_EQ(NumberText(editor), "-12");
}

TEST_F(DynamicFxEditorTest, TheSliderDrawsItsThumbWhereItsValueIs)
{
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    CRFXSliderCtrl& slider = editor->GetSlider();
    RECT channel{}, window{};
    slider.GetChannelRect(&channel);
    slider.GetWindowRect(&window);
    const int x = window.left + (channel.left + channel.right) / 2 + 4; // beside the groove
    // Moves the thumb, lets the slider repaint and takes two colours from the composed screen: one
    // at the height where the thumb belongs and one 20 pixels lower, which must already be clear
    // of it.
    const auto thumbAt = [&](int position) {
        slider.SetPos(position);
        PumpWindowMessages();
        const ScreenImage& screen = ComposeScreen();
        // The height grows linearly with the position, counted from the top of the channel: 0 is
        // the top and 32768 of 65535 about the middle. Multiplying in 64 bits before dividing
        // keeps the product from overflowing.
        const int y = window.top + channel.top +
                      static_cast<int>(int64_t{channel.bottom - channel.top} * position / slider.GetRangeMax());
        return std::make_pair(screen.ColorAt(x, y), screen.ColorAt(x, y + 20));
    };
    for (int position : {0, 32768, 65535}) {
        const auto [onThumb, below] = thumbAt(position);
        EXPECT_NE(onThumb, below) << position;
        // thumbAt moves the slider back to 0 here; the next round sets its own position again.
        EXPECT_EQ(onThumb, thumbAt(0).first) << position; // the same thumb wherever it is
    }
    // Positions count downwards from 0 at the top, while the curve value rises upwards.
    EXPECT_EQ(slider.PositionAtHeight(channel.top), 0);
    EXPECT_EQ(slider.PositionAtHeight(channel.bottom), 65535);
    // A height beyond the channel is held at the end position, so a drag may leave the slider
    // without leaving the range.
    EXPECT_EQ(slider.PositionAtHeight(channel.bottom + 50), 65535);
}

TEST_F(DynamicFxEditorTest, CurveCommandsResetAndInvertTheCurrentCurve)
{
    MakeCurrent(object, RFX_BRIGHTNESS);
    AddCurvePointById(object, RFX_BRIGHTNESS, 0, 1000, 0, -1.0, true);
    AddCurvePointById(object, RFX_BRIGHTNESS, 48000, -3000, 0, -1.0, true);
    SetPlayCursor(48000);
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    // The play cursor at 48000 is the object's start, local 0, where the first point holds 1000.
    EXPECT_EQ(editor->SliderValue(), 1000);
    const int32_t steps = UndoSteps();
    editor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DFX_INVERT, BN_CLICKED));
    const RubberCurve* curve = GetRubberCurve(object, RFX_BRIGHTNESS, false);
    // Inverting changes the sign of each value, 1000 to -1000 and -3000 to 3000, and the slider
    // follows the point under the play cursor.
    EXPECT_EQ(FirstPoint(curve)->rp_Value, -1000);
    EXPECT_EQ(NextPoint(FirstPoint(curve))->rp_Value, 3000);
    EXPECT_EQ(editor->SliderValue(), -1000);
    EXPECT_EQ(UndoSteps(), steps + 1);
    editor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DFX_RESET, BN_CLICKED));
    // The reset empties the curve and does not lay a point at the default. The curve itself
    // remains, so the lookup still finds it.
    EXPECT_EQ(GetRubberCurve(object, RFX_BRIGHTNESS, false)->rb_PointCount, 0);
    EXPECT_EQ(UndoSteps(), steps + 2);
}

TEST_F(DynamicFxEditorTest, TheCreationDialogLaysTheCurrentCurve)
{
    MakeCurrent(object, RFX_BRIGHTNESS);
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    const int32_t steps = UndoSteps();
    // The steps answer one opening of the dialog each, in this order: the first cancels, the
    // second confirms. They are set up beforehand because the command returns only when the dialog
    // has closed.
    tev::test::DialogSteps dialogs("Crea curva del volume", {[](HWND h) { tev::test::ClickDlgItem(h, IDCANCEL); },
                                                             [](HWND h) { tev::test::ClickDlgItem(h, IDOK); }});
    editor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DFX_CREATE, BN_CLICKED));
    EXPECT_EQ(GetRubberCurve(object, RFX_BRIGHTNESS, false)->rb_PointCount, 0);
    // Cancelling must leave no trace, neither points nor an undo step.
    EXPECT_EQ(UndoSteps(), steps);
    editor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DFX_CREATE, BN_CLICKED));
    EXPECT_EQ(dialogs.opened, 2);
    EXPECT_GT(GetRubberCurve(object, RFX_BRIGHTNESS, false)->rb_PointCount, 0);
    // Although the dialog's title speaks of the volume, the points go to the current effect and no
    // volume curve is created.
    EXPECT_EQ(GetRubberCurve(object, RFX_VOLUME, false), nullptr);
    EXPECT_EQ(UndoSteps(), steps + 1);
}

// The file the requester answers.
std::string& RequestedFile()
{
    // The path lives in a function because the requester callback captures nothing and has to
    // fetch it from outside.
    static std::string path;
    return path;
}

TEST_F(DynamicFxEditorTest, TheCurrentCurveIsSavedAndLoadedOntoAnotherObject)
{
    // Answers in place of the file dialog: it writes the path into the caller's buffer, never past
    // its size, and reports success.
    GetRequesterServices().AskFileName = [](UINT, UINT, const char*, char* path, int size, bool* changed) {
        std::snprintf(path, static_cast<size_t>(size), "%s", RequestedFile().c_str());
        *changed = true;
        return true;
    };
    RequestedFile() = temp / "brightness.MOK";
    MakeCurrent(object, RFX_BRIGHTNESS);
    AddCurvePointById(object, RFX_BRIGHTNESS, 0, 1000, 0, -1.0, true);
    AddCurvePointById(object, RFX_BRIGHTNESS, 48000, -2000, 0, -1.0, true);
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    editor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DFX_SAVE, BN_CLICKED));
    ASSERT_TRUE(std::filesystem::exists(RequestedFile()));

    PlayListEntry* other = builder->Add(1, 0, 48000);
    editor = Open(other);
    ASSERT_NE(editor, nullptr);
    editor->CheckDlgButton(IDC_DFX_CURVE_OPTION, BST_CHECKED); // stretched with the object
    editor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DFX_LOAD, BN_CLICKED));
    // The second object was given no curve of its own, so the effect is taken from the file.
    const RubberCurve* loaded = GetRubberCurve(other, RFX_BRIGHTNESS, false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->rb_PointCount, 2);
    EXPECT_EQ(FirstPoint(loaded)->rp_Value, 1000);
    EXPECT_TRUE(loaded->rb_Flags & RBF_REL_SOURCE_LENGTH);
    // The requester service is global and would otherwise keep answering with this test's path.
    GetRequesterServices().AskFileName = nullptr;
}

TEST_F(DynamicFxEditorTest, OneEditorFollowsTheObjectEventsAndMarksItsObject)
{
    PlayListEntry* other = builder->Add(0, 100000, 150000);
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(object->ple_Flags & PLE_DYNAMIC_FX_OPEN);
    CString title;
    editor->GetDlgItemText(IDC_DFX_TITLE, title);
    CString expected;
    // The title is built from the same string resource as the editor's, with the object's name
    // filled in.
    expected.Format(LoadResString(1960), object->ple_Name);
    EXPECT_EQ(title, expected);

    GetEffectPageServices().ReopenDynamicFxDialogFor(object); // the same object: stays
    EXPECT_EQ(GetDynamicFxEditor(), editor);
    // Moving to another object must clear the mark on the old one as well as set it on the new
    // one.
    GetEffectPageServices().ReopenDynamicFxDialogFor(other);
    ASSERT_NE(GetDynamicFxEditor(), nullptr);
    EXPECT_EQ(GetDynamicFxEditor()->GetObject(), other);
    EXPECT_FALSE(object->ple_Flags & PLE_DYNAMIC_FX_OPEN);
    EXPECT_TRUE(other->ple_Flags & PLE_DYNAMIC_FX_OPEN);
    // Null asks whether an editor is open at all, an object whether it is open for that object.
    // Without an editor the answer to null is false, as checked below.
    EXPECT_TRUE(GetEffectPageServices().IsDynamicFxDialogIdle(nullptr));
    EXPECT_TRUE(GetEffectPageServices().IsDynamicFxDialogIdle(other));
    EXPECT_FALSE(GetEffectPageServices().IsDynamicFxDialogIdle(object)) << "open for another object";

    // A close request names an object, and one for an object the editor does not show is ignored.
    GetEffectPageServices().CloseDynamicFxDialogFor(builder->vip, object); // not its object
    EXPECT_NE(GetDynamicFxEditor(), nullptr);
    GetEffectPageServices().CloseDynamicFxDialogFor(builder->vip, other);
    EXPECT_EQ(GetDynamicFxEditor(), nullptr);
    EXPECT_FALSE(GetEffectPageServices().IsDynamicFxDialogIdle(nullptr));
    EXPECT_FALSE(other->ple_Flags & PLE_DYNAMIC_FX_OPEN);

    // The program's object events reach it: a new current object takes it
    // over, the removal of its object closes it.
    editor = Open(object);
    NotifyObjectEvent(builder->vip, other, ObjectEvent::CurrentChanged);
    ASSERT_NE(GetDynamicFxEditor(), nullptr);
    // The editor is asked for afresh after the event, since the pointer from Open need not survive
    // the change of object.
    EXPECT_EQ(GetDynamicFxEditor()->GetObject(), other);
    NotifyObjectEvent(builder->vip, other, ObjectEvent::Removed);
    EXPECT_EQ(GetDynamicFxEditor(), nullptr);

    // Closed by its own button, the mark goes too.
    editor = Open(object);
    ASSERT_NE(editor, nullptr);
    editor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DFX_CLOSE, BN_CLICKED));
    EXPECT_EQ(GetDynamicFxEditor(), nullptr);
    EXPECT_FALSE(object->ple_Flags & PLE_DYNAMIC_FX_OPEN);

    // MIDI objects get no editor, and without an arrangement nothing opens.
    EXPECT_EQ(Open(builder->Add(1, 0, 1000, MF_MIDI)), nullptr);
    // Clearing the pointer is enough, because the service callback reads it anew.
    CurrentArrangement() = nullptr;
    EXPECT_EQ(Open(object), nullptr);
}

// After a double click in the arrangement the open editor of its object
// comes back: restored when minimised and above the windows opened since.
TEST_F(DynamicFxEditorTest, TheArrangementsObjectDialogComesBackOnTop)
{
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    editor->ShowWindow(SW_MINIMIZE);
    // Created after the editor, this window lies on top of it. The assertion makes sure of that,
    // or the last check on the order would prove nothing.
    HWND cover = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_EQ(GetTopWindow(nullptr), cover);
    // A second arrangement that the open editor does not belong to.
    ProjektInfo other{};
    GetEffectPageServices().RaiseObjectDialogOf(&other);
    EXPECT_TRUE(editor->IsIconic()) << "another arrangement's double click";
    EXPECT_EQ(GetTopWindow(nullptr), cover);
    GetEffectPageServices().RaiseObjectDialogOf(builder->vip);
    EXPECT_FALSE(editor->IsIconic());
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(GetTopWindow(nullptr), editor->m_hWnd);
    DestroyWindow(cover);
}

TEST_F(DynamicFxEditorTest, AnUndoFreesTheObjectAndClosesItsEditor)
{
    MakeCurrent(object, RFX_BRIGHTNESS);
    CreateUndoProjekt(builder->vip);
    ASSERT_NE(Open(object), nullptr);
    CreateUndoProjekt(builder->vip);
    UndoProjekt(builder->vip); // every object becomes a new copy
    // The editor refers to its object by pointer. Once the undo has replaced the objects, that
    // pointer would be stale, so the editor has to close.
    EXPECT_EQ(GetDynamicFxEditor(), nullptr);
}

TEST_F(DynamicFxEditorTest, TheOpenMarkIsNotSaved)
{
    ProjektInfo* wave = CreateMemoryWaveProject("tone.wav", 48000);
    ASSERT_NE(wave, nullptr);
    PlayListEntry* sound = CreatePlayListEntry(__FILE__, __LINE__);
    sound->ple_PI = wave;
    // The object is built by hand on a real wave project, so that it has sample information when
    // its file record is filled.
    sound->ple_SI = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);
    LockSample(sound->ple_SI);
    sound->ple_EndZeit = sound->ple_EndSample = 48000;
    sound->ple_Flags |= PLE_SELECTED;
    InsertObjectSorted(sound, builder->Track(1), true);
    ASSERT_NE(Open(sound), nullptr);
    // The mark must be set at this moment, or finding it absent in the record would show nothing.
    ASSERT_TRUE(sound->ple_Flags & PLE_DYNAMIC_FX_OPEN);
    uint8_t record[FILE_OBJECT_SIZE];
    ASSERT_TRUE(FillFileObject(builder->vip, builder->Track(1), sound, record));
    uint32_t flags = 0;
    // The flag word starts at byte 48 of a plain byte buffer. Copying it out avoids reading the
    // buffer through a pointer of another type.
    std::memcpy(&flags, record + 48, sizeof flags); // the object's flag word
    EXPECT_EQ(flags & PLE_DYNAMIC_FX_OPEN, 0u);
    // The selected flag, set above, does reach the record. So the missing mark was left out on
    // purpose and is not just the result of an empty flag word.
    EXPECT_EQ(flags & PLE_SELECTED, PLE_SELECTED);
    // The order matters: the editor refers to the object, and the object to the wave project and
    // its sample, so each goes before what it uses.
    CloseDynamicFxEditor();
    RemovePlayListEntry(builder->Track(1), sound);
    DeleteProjekt(wave);
}

TEST_F(DynamicFxEditorTest, TheModesChooseTheArrangersMouseMode)
{
    CWinApp app;
    CommandRecorder main;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "tev4", WS_POPUP | WS_VISIBLE, {0, 0, 900, 600}, nullptr, 0));
    // The recorder stands as the main window and only notes the commands it receives. It does not
    // change the mouse mode, so the test sets the mode word itself where an answer is needed.
    app.m_pMainWnd = &main;
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    RECT placed{};
    editor->GetWindowRect(&placed);
    EXPECT_EQ(placed.right, 900); // against the main window's right edge, at the top
    EXPECT_EQ(placed.top, 0);

    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_INTELLI));
    editor->GetDlgItem(IDC_DFX_RECORD_MODE)->SendMessage(BM_CLICK);
    EXPECT_EQ(editor->GetMode(), DynamicFxMode::Record);
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_RUBBER)); // as the main frame answers 484
    editor->GetDlgItem(IDC_DFX_EDIT_MODE)->SendMessage(BM_CLICK);
    EXPECT_EQ(editor->GetMode(), DynamicFxMode::Edit);
    // The request for the Intelli mode was only noted, so the mode word still holds the rubber
    // mode and the editor has nothing to ask for.
    editor->GetDlgItem(IDC_DFX_RECORD_MODE)->SendMessage(BM_CLICK); // already the curve mode: not asked again
    CloseDynamicFxEditor(); // the record button is shown: back to the Intelli mode
    // In order: the first change to recording, the change back to editing, and the closing while
    // in record mode. The second change to recording adds nothing.
    EXPECT_EQ(main.commands, (std::vector<UINT>{MOUSE_MODE_RUBBER, MOUSE_MODE_INTELLI, MOUSE_MODE_INTELLI}));
    // The application must not keep a pointer to a window about to be destroyed. The mouse mode is
    // global as well and goes back to its default.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    SetMouseModeWord(DEFAULT_MOUSE_MODE_WORD);
}

TEST_F(DynamicFxEditorTest, ThePlayListCodeSwitchesTheRecordMode)
{
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(IsDynamicFxEditorForTrack(builder->Track(0)));
    SetDynamicFxRecordMode(true);
    EXPECT_EQ(editor->GetMode(), DynamicFxMode::Record);
    // A switch from outside the editor has to bring both mode buttons along, not just the internal
    // mode.
    EXPECT_EQ(editor->IsDlgButtonChecked(IDC_DFX_RECORD_MODE), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(editor->IsDlgButtonChecked(IDC_DFX_EDIT_MODE), static_cast<UINT>(BST_UNCHECKED));
    SetDynamicFxRecordMode(false);
    EXPECT_EQ(editor->GetMode(), DynamicFxMode::Edit);
    editor->GetDlgItem(IDC_DFX_RECORD_MODE)->ShowWindow(SW_HIDE);
    // The command is sent directly, as a hidden button cannot be clicked. The editor ignores it
    // while the record button is not shown.
    editor->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DFX_RECORD_MODE, BN_CLICKED));
    EXPECT_EQ(editor->GetMode(), DynamicFxMode::Edit);
}

} // namespace

namespace {

// The arrangement plays on the virtual audio device with the engine's buffers.
struct PlayableArrangement {
    explicit PlayableArrangement(ProjektInfo* arrangement)
    {
        arrangement->pi_Size = 240000;
        // The buffer settings lie in the global SampleBase and are made here, before a test starts
        // playback.
        SampleBase->sb_StudioBuffer = 1024;
        SampleBase->sb_PlayBufferNumber = 4;
    }
    // The engine keeps the last project it played; it goes with the fixture.
    ~PlayableArrangement() { DetachPlayingProject(); }
    // Members are destroyed after the destructor's body has run, so the project is detached while
    // the virtual device still exists.
    VirtualAudio audio;
};

// The space bar anywhere in the editor starts and stops the arrangement;
// elsewhere it is not the editor's.
TEST_F(DynamicFxEditorTest, TheSpaceBarPlaysAndStopsTheArrangementFromAnywhereInTheEditor)
{
    PlayableArrangement playable{builder->vip};
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    // The window in the message decides whether the key belongs to the editor, and the result
    // tells whether the editor used it up.
    const auto space = [&](HWND at) {
        MSG key{at, WM_KEYDOWN, VK_SPACE, 0, 0, {}};
        return editor->PreTranslateMessage(&key);
    };
    EXPECT_TRUE(space(editor->GetTree().GetSafeHwnd()));
    EXPECT_TRUE(IsPlaying(nullptr, 0));
    // The second press is aimed at the dialog itself and not at a child, and it stops what the
    // first one started.
    EXPECT_TRUE(space(editor->GetSafeHwnd()));
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    CWnd outside;
    ASSERT_TRUE(outside.CreateEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // A window that is not part of the editor gets false, so the key stays free for others and
    // playback does not start.
    EXPECT_FALSE(space(outside.GetSafeHwnd()));
    EXPECT_FALSE(IsPlaying(nullptr, 0));
    outside.DestroyWindow();
}

// While the arrangement plays, a press jumps the slider to the pressed
// height and writes the selected point; a second press soon after does not
// reset it, and the number field only sets the slider.
TEST_F(DynamicFxEditorTest, WhilePlayingAPressJumpsTheSliderAndWritesTheSelectedPoint)
{
    PlayableArrangement playable{builder->vip};
    MakeCurrent(object, RFX_VIDEO_LEVEL); // default 32767
    SetPlayCursor(60000);
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    CRFXSliderCtrl& slider = editor->GetSlider();
    // The curve has no points yet, so the press also creates the one that later presses write to.
    Drag(slider, 60, {}); // selects the point at the play cursor
    const RubberPoint* point = FirstPoint(GetRubberCurve(object, RFX_VIDEO_LEVEL, false));
    ASSERT_NE(point, nullptr);
    ASSERT_TRUE(point->rp_Flags & RPF_SELECTED);
    TogglePlayback(builder->vip, 0);
    ASSERT_TRUE(IsPlaying(nullptr, 0));
    RECT channel{};
    slider.GetChannelRect(&channel);
    AdvanceUserClock(1000);
    // Ten pixels inside either end, the two heights are far apart and neither is held at the
    // limit, so each press has to give a position of its own.
    for (int y : {channel.top + 10, channel.bottom - 10}) {
        slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, y));
        slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, y));
        AdvanceUserClock(100); // the next press is a double press
        // When the arrangement stands still, a press without movement changes nothing; during
        // playback the pressed height alone sets the slider.
        EXPECT_EQ(slider.GetPos(), slider.PositionAtHeight(y)) << y;
        EXPECT_EQ(point->rp_Value, editor->SliderValue()) << y;
        EXPECT_NE(point->rp_Value, 32767) << "no reset while playing";
    }
    EXPECT_EQ(GetRubberCurve(object, RFX_VIDEO_LEVEL, false)->rb_PointCount, 1) << "no point is added";
    // Recording does not jump: a double press changes nothing while playing.
    SetDynamicFxRecordMode(true);
    const int32_t kept = point->rp_Value;
    // The last value was written near the bottom of the channel. These presses are near the top,
    // so either a jump or a reset would show as a changed value.
    for (int press = 0; press < 2; ++press) {
        AdvanceUserClock(100);
        slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, channel.top + 10));
        slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, channel.top + 10));
    }
    EXPECT_EQ(point->rp_Value, kept);
    SetDynamicFxRecordMode(false);
    // Lets the double press time run out, so that the number entry is not taken for a second
    // press.
    AdvanceUserClock(1000);
    const int32_t written = point->rp_Value;
    EnterNumber(editor, "1234");
    EXPECT_EQ(editor->SliderValue(), 1234);
    EXPECT_EQ(point->rp_Value, written) << "the number field's press neither jumps nor writes while playing";
    TogglePlayback(builder->vip, 0);
}

} // namespace

namespace {

// Activated again, the editor reads the value at the play cursor anew; a
// window that loses the activation keeps what it shows.
TEST_F(DynamicFxEditorTest, ActivationReadsTheValueAtThePlayCursorAgain)
{
    MakeCurrent(object, RFX_BRIGHTNESS);
    SetPlayCursor(60000); // object-local 12000
    CDynamicFXDlg* editor = Open(object);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->SliderValue(), 0);
    // The point is added directly to the curve at local 12000, just under the play cursor. The
    // open editor is not told, so its slider keeps showing the 0 it read on opening.
    AddCurvePointById(object, RFX_BRIGHTNESS, 12000, 9000, 0, -1.0, true);
    ASSERT_EQ(GetObjectCurveValueAt(object, 60000, RFX_BRIGHTNESS), 9000);
    editor->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    EXPECT_EQ(editor->SliderValue(), 0);
    // Being activated by a click makes the editor read the curve again, so both the slider and the
    // number field catch up with the new point.
    editor->SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 0), 0);
    EXPECT_EQ(editor->SliderValue(), 9000);
    EXPECT_EQ(NumberText(editor), "9000");
}

} // namespace
