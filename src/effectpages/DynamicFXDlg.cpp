/*
 * Runs the one modeless window that switches an object's curve-driven effects on and off and
 * shapes the curve of the current one. The tree picks a category, one list shows its effects, the
 * other those in use; selecting an active effect makes its curve the object's current curve, which
 * the value code then reads back from the object. Slider input runs press, move, release, and a
 * typed number is sent through the same steps. The window deletes itself when destroyed; g_editor
 * tracks it, and service hooks let other code open, move and close it.
 */
#include "effectpages/DynamicFXDlg.h"

#include "audio/MouseModes.h"
#include "audio/Playback.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/UiSink.h"
#include "editing/EffectFileCommands.h"
#include "editing/VolumeCurveDialogs.h"
#include "editing/VolumeCurvePatterns.h"
#include "effectpages/DynamicFxTable.h"
#include "listeners/EffectPageServices.h"
#include "listeners/MixerServices.h"
#include "listeners/ViewServices.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "model/Projekt.h"
#include "model/Undo.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Timer.h"
#include "ResourceIds.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"

#include <cctype>
#include <cstdlib>

namespace {

// Set before the window is created and cleared by the destructor, so non-null means the dialog
// object exists, not yet that it has a window.
CDynamicFXDlg* g_editor = nullptr;

constexpr uint32_t IDS_DFX_TITLE = 1960;
constexpr uint32_t IDS_DFX_NO_EFFECT = 2532;
constexpr uint32_t IDS_DFX_CAPTION = 2533;
constexpr uint32_t IDS_DFX_OUT_OF_RANGE = 3605;
constexpr DWORD kDoublePressMs = 400;
// A point this near the play cursor is the one edited there.
constexpr int32_t kPointCatchDistance = 100;
// How far past the object's last sample the old points are also cleared before a recording is
// written.
constexpr int32_t kRecordingTail = 10;
constexpr int kListColumnWidth = 220;

// SendMessage waits, so the main window has handled the command on return. Without a main window
// nothing happens.
void SetArrangerMouseMode(UINT command)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, command);
}

} // namespace

BEGIN_MESSAGE_MAP(CDynamicFXDlg, CDialog)
    ON_WM_CLOSE()
    ON_WM_ACTIVATE()
    ON_BN_CLICKED(IDC_DFX_EDIT_MODE, OnEditMode)
    ON_BN_CLICKED(IDC_DFX_RECORD_MODE, OnRecordMode)
    ON_BN_CLICKED(IDC_DFX_CREATE, OnCreateCurve)
    ON_BN_CLICKED(IDC_DFX_RESET, OnResetCurve)
    ON_BN_CLICKED(IDC_DFX_INVERT, OnInvertCurve)
    ON_BN_CLICKED(IDC_DFX_SAVE, OnSaveCurve)
    ON_BN_CLICKED(IDC_DFX_LOAD, OnLoadCurve)
    ON_BN_CLICKED(IDC_DFX_CLOSE, OnCloseButton)
    ON_CONTROL(EN_KILLFOCUS, IDC_DFX_VALUE, OnValueKillFocus)
END_MESSAGE_MAP()

CDynamicFXDlg::CDynamicFXDlg(PlayListEntry* object, ProjektInfo* arrangement)
    : CDialog(IDD_DYNAMIC_FX, nullptr), m_object(object), m_arrangement(arrangement)
{
    // The back pointers are set before DoDataExchange attaches the controls, so none of them has a
    // window without knowing its editor.
    m_tree.m_editor = this;
    m_effects.m_editor = this;
    m_active.m_editor = this;
    m_slider.m_editor = this;
}

CDynamicFXDlg::~CDynamicFXDlg()
{
    // Only the registered dialog clears the pointer, so one destroyed later cannot wipe out its
    // successor.
    if (g_editor == this)
        g_editor = nullptr;
}

void CDynamicFXDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Data exchange can run many times and in both directions, but a control may be subclassed
    // only once; the tree's handle tells whether that is done.
    if (dx->m_bSaveAndValidate || m_tree.m_hWnd)
        return;
    m_tree.SubclassDlgItem(IDC_DFX_TREE, this);
    m_effects.SubclassDlgItem(IDC_DFX_EFFECTS, this);
    m_active.SubclassDlgItem(IDC_DFX_ACTIVE, this);
    m_slider.SubclassDlgItem(IDC_DFX_SLIDER, this);
}

BOOL CDynamicFXDlg::OnInitDialog()
{
    // Must come first: the base call runs DoDataExchange, which attaches the tree, lists and
    // slider used below.
    CDialog::OnInitDialog();
    m_object->ple_Flags |= PLE_DYNAMIC_FX_OPEN;
    CString title;
    title.Format(LoadResString(IDS_DFX_TITLE), m_object->ple_Name);
    SetDlgItemText(IDC_DFX_TITLE, title);
    for (CListCtrl* list : {static_cast<CListCtrl*>(&m_effects), static_cast<CListCtrl*>(&m_active)}) {
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_CHECKBOXES);
        list->InsertColumn(0, "", LVCFMT_LEFT, kListColumnWidth);
    }
    CheckRadioButton(IDC_DFX_RECORD_MODE, IDC_DFX_EDIT_MODE, IDC_DFX_EDIT_MODE);
    FillTree();
    FillActiveList();
    // 65536 positions, as many as there are values from -32768 to 32767 in the number field. The
    // range is set before ReadValueFromModel sets a position.
    m_slider.SetRange(0, 65535);
    ReadValueFromModel();
    // Aligns the dialog's right edge with the main window's, at the top of the screen: with
    // main.right 1920 and a width of 500 it goes to x = 1420. Without a main window, main.right is
    // the dialog's own, so x stays as it was.
    RECT own{}, main{};
    GetWindowRect(&own);
    if (CWnd* frame = AfxGetMainWnd())
        frame->GetWindowRect(&main);
    else
        main.right = own.right;
    SetWindowPos(nullptr, main.right - (own.right - own.left), 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    return TRUE;
}

// Taken from the object, not from the list selection, so it holds even with nothing highlighted.
// Callers treat a negative id as no effect.
int32_t CDynamicFXDlg::CurrentEffect() const { return GetCurrentRubberId(m_object); }

// Playback of any arrangement; preloading does not count.
bool CDynamicFXDlg::IsPlayingNow() const { return IsPlaying(nullptr, 0); }

bool CDynamicFXDlg::RecordButtonShown() const
{
    // IsWindowVisible also looks at the parents, so this is false as well while the dialog itself
    // is hidden.
    CWnd* record = GetDlgItem(IDC_DFX_RECORD_MODE);
    return record && record->IsWindowVisible();
}

// ---- tree and lists -----------------------------------------------------

void CDynamicFXDlg::FillTree()
{
    m_tree.DeleteAllItems();
    // An audio object loses the video branch, any other object the audio branch. The test covers
    // the branch row and its direct children.
    const int32_t leftOut = IsDynamicFxAudioObject(m_object) ? DYNAMIC_FX_VIDEO : DYNAMIC_FX_AUDIO;
    for (int row = 0; row < DYNAMIC_FX_FIRST_EFFECT_ROW; ++row) {
        const DynamicFxRow& r = DynamicFxTable[row];
        if (r.key == leftOut || r.parent == leftOut)
            continue;
        const std::string text = DynamicFxRowText(r);
        if (r.parent == DYNAMIC_FX_ROOT) {
            m_tree.InsertItem(text.c_str(), TVI_ROOT);
            continue;
        }
        // Tree items carry no key, so the parent is found by its text among the root items. That
        // needs distinct root texts and root rows placed before their children in the table; a
        // child without a matching root is left out.
        std::string parentText;
        for (int p = 0; p < DYNAMIC_FX_FIRST_EFFECT_ROW; ++p)
            if (DynamicFxTable[p].key == r.parent)
                parentText = DynamicFxRowText(DynamicFxTable[p]);
        for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root))
            if (m_tree.GetItemText(root) == parentText.c_str()) {
                m_tree.InsertItem(text.c_str(), root);
                m_tree.Expand(root, TVE_EXPAND);
                break;
            }
    }
    // Steps from the first root to its first child, since a row with children shows no effects and
    // the list would start empty.
    HTREEITEM first = m_tree.GetFirstVisibleItem();
    if (first && m_tree.ItemHasChildren(first))
        first = m_tree.GetChildItem(first);
    if (first) {
        m_tree.SelectItem(first);
        m_tree.EnsureVisible(first);
        ShowTreeItem(first);
    }
}

void CDynamicFXDlg::ShowTreeItem(HTREEITEM item)
{
    if (!item)
        return;
    // The list is emptied and the category set to -1 first, so a parent row or an unknown text
    // leaves a consistent empty list.
    m_effects.DeleteAllItems();
    m_shownCategory = -1;
    if (m_tree.ItemHasChildren(item))
        return;
    const int row = FindDynamicFxRowByText(m_tree.GetItemText(item));
    if (row < 0)
        return;
    m_shownCategory = DynamicFxTable[row].key;
    for (int effect = DYNAMIC_FX_FIRST_EFFECT_ROW; effect < DYNAMIC_FX_ROW_COUNT; ++effect) {
        const DynamicFxRow& r = DynamicFxTable[effect];
        if (r.parent != m_shownCategory)
            continue;
        const int item = m_effects.InsertItem(m_effects.GetItemCount(), DynamicFxRowText(r).c_str());
        // The effect id travels as item data; EffectOfListItem reads it back, so presses do not
        // depend on row order or text.
        m_effects.SetItemData(item, static_cast<DWORD_PTR>(r.key));
        m_effects.SetCheck(item, RubberIsActive(m_object, r.key, 0));
    }
}

// Appends at the end, so an effect just switched on stands last until FillActiveList rebuilds the
// list in table order.
void CDynamicFXDlg::AppendActiveItem(int32_t effectId)
{
    const int row = FindDynamicFxEffectRow(effectId);
    if (row < 0)
        return;
    const int item = m_active.InsertItem(m_active.GetItemCount(), DynamicFxRowText(DynamicFxTable[row]).c_str());
    m_active.SetItemData(item, static_cast<DWORD_PTR>(effectId));
    m_active.SetCheck(item, TRUE);
}

void CDynamicFXDlg::FillActiveList()
{
    m_active.DeleteAllItems();
    // Goes through the effect rows of the whole table, not just the category shown, so effects
    // from other categories appear too.
    for (int row = DYNAMIC_FX_FIRST_EFFECT_ROW; row < DYNAMIC_FX_ROW_COUNT; ++row)
        if (RubberIsActive(m_object, DynamicFxTable[row].key, 0))
            AppendActiveItem(DynamicFxTable[row].key);
}

int32_t CDynamicFXDlg::EffectOfListItem(const CListCtrl& list, int item) const
{
    return static_cast<int32_t>(list.GetItemData(item));
}

// Answers -1 when the effect belongs to a category that the list is not showing; callers must
// expect that.
int CDynamicFXDlg::EffectListItemOf(int32_t effectId) const
{
    for (int item = 0; item < m_effects.GetItemCount(); ++item)
        if (EffectOfListItem(m_effects, item) == effectId)
            return item;
    return -1;
}

void CDynamicFXDlg::ClearSelections()
{
    for (CListCtrl* list : {static_cast<CListCtrl*>(&m_effects), static_cast<CListCtrl*>(&m_active)})
        for (int item = 0; item < list->GetItemCount(); ++item)
            list->SetItemState(item, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

void CDynamicFXDlg::SelectEffect(int32_t effectId)
{
    ClearSelections();
    for (CListCtrl* list : {static_cast<CListCtrl*>(&m_effects), static_cast<CListCtrl*>(&m_active)})
        for (int item = 0; item < list->GetItemCount(); ++item)
            if (EffectOfListItem(*list, item) == effectId)
                list->SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The chosen effect is the one the slider edits: its curve becomes the
    // object's edited curve, as the arranger shows it.
    if (RubberIsActive(m_object, effectId, 0))
        ShowCurveForEditing(m_object, effectId);
    // The value is read last because it belongs to the object's current curve, which may just have
    // changed. For an inactive effect that curve is not changed here, so the slider goes on
    // showing the earlier one.
    ShowCurveOption(effectId);
    Redraw();
    ReadValueFromModel();
}

// Changes the model, then takes the undo step and updates the mixer. The check boxes and the
// active list are left to the caller.
void CDynamicFXDlg::SwitchEffect(int32_t effectId, bool active)
{
    if (active)
        RubberSetActive(m_object, effectId);
    else
        RubberSetPassive(m_object, effectId);
    TakeUndoStep();
    GetMixerServices().UpdateMixerAuxState(m_arrangement);
}

void CDynamicFXDlg::OnEffectListPress(const ListPress& press)
{
    if (press.item < 0) {
        ClearSelections();
        return;
    }
    const int32_t id = EffectOfListItem(m_effects, press.item);
    const bool checked = m_effects.GetCheck(press.item);
    const bool active = RubberIsActive(m_object, id, 0);
    // The state read above is the one before the press, so a ticked box means switch off and a
    // clear one switch on. Both lists are then brought into line by hand.
    if (press.onCheckBox) {
        if (checked) {
            SwitchEffect(id, false);
            m_effects.SetCheck(press.item, FALSE);
            // Runs backwards because deleting a row moves the later ones up.
            for (int item = m_active.GetItemCount(); item-- > 0;)
                if (EffectOfListItem(m_active, item) == id)
                    m_active.DeleteItem(item);
            ClearSelections();
        } else if (!active) {
            SwitchEffect(id, true);
            m_effects.SetCheck(press.item, TRUE);
            AppendActiveItem(id);
            SelectEffect(id);
        } else {
            // The box is clear although the effect is active: list and model disagree, and nothing
            // but a trace follows.
            TracePrintf("strange1\n");
        }
        return;
    }
    // A press on the name switches an inactive effect on and selects it, but does not switch an
    // active one off; that takes the check box.
    if (!checked && !active) {
        m_effects.SetCheck(press.item, TRUE);
        SwitchEffect(id, true);
        AppendActiveItem(id);
    } else if (!checked) {
        TracePrintf("strange2\n");
    }
    TakeUndoStep();
    SelectEffect(id);
}

void CDynamicFXDlg::OnActiveListPress(const ListPress& press)
{
    if (press.item < 0)
        return;
    // Read before the row is deleted, since the id is stored in the row.
    const int32_t id = EffectOfListItem(m_active, press.item);
    if (press.onCheckBox) {
        // Rows of this list stand for active effects, so a press on the check box can only mean
        // switch off and the row goes. The effect list is unticked too if it shows that effect's
        // category.
        RubberSetPassive(m_object, id);
        m_active.DeleteItem(press.item);
        if (const int item = EffectListItemOf(id); item >= 0)
            m_effects.SetCheck(item, FALSE);
        ClearSelections();
        TakeUndoStep();
        GetMixerServices().UpdateMixerAuxState(m_arrangement);
    } else {
        SelectEffect(id);
    }
    ShowCurveOption(id);
}

void CDynamicFXDlg::ShowCurveOption(int32_t effectId)
{
    CheckDlgButton(IDC_DFX_CURVE_OPTION, GetRubberCurveFlags(m_object, effectId) & RBF_REL_SOURCE_LENGTH);
}

void CDynamicFXDlg::EnableCurveFileButtons()
{
    // Saving needs a current curve. Loading needs just the object, as LoadCurveFileCommand takes
    // no effect id.
    if (CWnd* save = GetDlgItem(IDC_DFX_SAVE))
        save->EnableWindow(CurrentEffect() >= 0);
    if (CWnd* load = GetDlgItem(IDC_DFX_LOAD))
        load->EnableWindow(m_object != nullptr);
}

// ---- the value ------------------------------------------------------------

void CDynamicFXDlg::ShowNumber()
{
    CString text;
    text.Format("%d", SliderValue());
    SetDlgItemText(IDC_DFX_VALUE, text);
}

void CDynamicFXDlg::SetSliderValue(int value)
{
    m_slider.SetPos(SliderPositionOfValue(value));
    ShowNumber();
}

void CDynamicFXDlg::ReadValueFromModel()
{
    // Shows the curve's value at the play cursor, so the same effect can read differently once the
    // cursor has moved.
    const int32_t id = CurrentEffect();
    if (id < 0)
        m_slider.SetPos(0);
    else
        m_slider.SetPos(SliderPositionOfValue(GetObjectCurveValueAt(m_object, GetPlayCursorPos(m_arrangement), id)));
    ShowNumber();
    EnableCurveFileButtons();
}

void CDynamicFXDlg::Redraw()
{
    if (!m_object || !m_arrangement)
        return;
    m_object->ple_Flags |= PLE_REDRAW;
    GetViewServices().RedrawArrangement(m_arrangement, 0);
}

void CDynamicFXDlg::TakeUndoStep()
{
    if (m_arrangement)
        CreateUndoProjekt(m_arrangement);
}

void CDynamicFXDlg::WriteValueToSelectedPoint()
{
    const int32_t id = CurrentEffect();
    // Works on the point that SelectPointAtPlayCursor marked; with no point selected, the curve is
    // left alone.
    RubberPoint* point = FirstSelectedPointOfCurve(m_object, id);
    if (!point)
        return;
    // The nudge takes a difference: with the slider at 500 and the point at 300 it is 200.
    NudgePointValue(m_object, point, SliderValue() - point->rp_Value);
    NotifyObjectEffectEvent(m_object, ObjectEvent::CurveChanged, id);
    Redraw();
}

void CDynamicFXDlg::SelectPointAtPlayCursor()
{
    const int32_t id = CurrentEffect();
    const int32_t cursor = GetPlayCursorPos(m_arrangement);
    // Cleared before the range test, so with the cursor outside the object nothing stays selected
    // and the following writes have no effect.
    ClearCurveSelection(m_object, id);
    if (cursor < m_object->ple_StartZeit || cursor > m_object->ple_EndZeit)
        return;
    // Turns the cursor's arrangement time into a position in the source: with the object starting
    // at time 10000 on sample 2000, cursor 10500 gives 2500. The search wants this in stored
    // units, while adding a point takes it as it is.
    const int32_t local = m_object->ple_StartSample - m_object->ple_StartZeit + cursor;
    RubberPoint* point = FindPointWithin(m_object, id, LocalToStored(local, GetCurveTimeFactor(m_object)),
                                         kPointCatchDistance);
    // With no point close by, a new one is made with the slider's present value, and the moves
    // that follow change it.
    if (!point)
        point = AddCurvePointById(m_object, id, local, SliderValue(), 0, -1.0, true);
    if (point)
        point->rp_Flags |= RPF_SELECTED;
}

bool CDynamicFXDlg::OnSliderPress(int y, bool fromNumberField)
{
    // Cleared first, so that after a refused press OnSliderMove and OnSliderRelease do nothing.
    m_pressAccepted = false;
    if (CurrentEffect() < 0) {
        UiMessageBox box;
        box.text = LoadResString(IDS_DFX_NO_EFFECT);
        box.caption = LoadResString(IDS_DFX_CAPTION);
        GetUiSink().ShowBox(box);
        return false;
    }
    const bool playing = IsPlayingNow();
    if (!fromNumberField) {
        const DWORD now = GetUserClockTime();
        // A second press in under 400 ms while stopped restores the effect's default: presses at
        // 1000 and 1350 do, at 1000 and 1400 do not. The unsigned difference stays right when the
        // clock wraps. Typed numbers neither count as a press nor restart the time.
        if (!playing && m_lastPress && now - *m_lastPress < kDoublePressMs) {
            const int row = FindDynamicFxEffectRow(CurrentEffect());
            SetSliderValue(row >= 0 ? DynamicFxTable[row].defaultValue : 0);
            WriteValueToSelectedPoint();
            DrawVideoAtPlayCursor(m_arrangement);
        }
        m_lastPress = now;
    }
    // Stopped, editing picks or makes the point at the play cursor. While playing, the point
    // already selected is kept and the slider jumps to the height pressed. In record mode the
    // press starts with empty buffers.
    if (m_mode == DynamicFxMode::Edit) {
        if (!playing)
            SelectPointAtPlayCursor();
        else if (!fromNumberField) {
            m_slider.SetPos(m_slider.PositionAtHeight(y));
            WriteValueToSelectedPoint();
        }
    } else {
        m_times.clear();
        m_positions.clear();
    }
    ShowNumber();
    m_pressAccepted = true;
    return true;
}

void CDynamicFXDlg::OnSliderMove()
{
    if (!m_pressAccepted)
        return;
    // During playback a move changes nothing but the number shown; recording too takes place while
    // stopped, against the user clock.
    if (!IsPlayingNow()) {
        if (m_mode == DynamicFxMode::Record) {
            // Position and time are pushed in pairs; ApplyRecording relies on equal lengths and
            // matching indexes.
            m_positions.push_back(m_slider.GetPos());
            m_times.push_back(static_cast<int32_t>(GetUserClockTime()));
        } else {
            WriteValueToSelectedPoint();
            DrawVideoAtPlayCursor(m_arrangement);
        }
    }
    ShowNumber();
}

void CDynamicFXDlg::OnSliderRelease()
{
    if (!m_pressAccepted)
        return;
    m_pressAccepted = false;
    if (!IsPlayingNow()) {
        if (m_mode == DynamicFxMode::Record) {
            ApplyRecording();
        } else {
            WriteValueToSelectedPoint();
            DrawVideoAtPlayCursor(m_arrangement);
        }
    }
    // Redraw and undo step come once per gesture, however many moves it had.
    Redraw();
    TakeUndoStep();
    ShowNumber();
}

void CDynamicFXDlg::ApplyRecording()
{
    const int32_t id = CurrentEffect();
    // A press without moves records nothing, so the old curve stays.
    if (m_positions.empty() || id < 0)
        return;
    const int32_t a = m_object->ple_StartSample, b = m_object->ple_EndSample;
    const ProjektInfo* source = m_object->ple_PI ? m_object->ple_PI : m_arrangement;
    const double rate = source ? source->pi_Periods : 0.0;
    const int32_t t0 = m_times.front();
    const double span = rate * (m_times.back() - t0);
    // Stretches the gesture over the whole object. With a = 1000, b = 5000, rate 2 and times 100,
    // 300 and 1100, the span is 2000 and the stretch 2, so the points land on 1000, 1800 and 5000.
    // A span of 0, as from a single move, would divide by zero; it takes 1.0 and the points fall
    // on a.
    const double stretch = span > 0 ? (static_cast<double>(b) - a) / span : 1.0;
    // The old points go first, or they would mix with the recorded ones.
    DeleteCurvePointsInRange(m_object, id, a, b + kRecordingTail);
    for (size_t i = 0; i < m_positions.size(); ++i)
        AddCurvePointById(m_object, id, a + static_cast<int32_t>(rate * (m_times[i] - t0) * stretch),
                          ValueOfSliderPosition(m_positions[i]), 0, -1.0, true);
}

void CDynamicFXDlg::CommitNumberField()
{
    CString text;
    GetDlgItemText(IDC_DFX_VALUE, text);
    // An empty field reads as 0, and a number too long for the type is capped at its limit, which
    // the range test below still refuses.
    const long long value = std::strtoll(text, nullptr, 10);
    // An unchanged number ends here, so it adds no point and no undo step.
    if (value == SliderValue())
        return;
    if (value < -32768 || value > 32767) {
        // The valid number is put back before the message box takes the focus away from the field.
        ShowNumber();
        ShowMessageId(IDS_DFX_OUT_OF_RANGE, MB_OK);
        return;
    }
    if (!OnSliderPress(0, true)) {
        ShowNumber();
        return;
    }
    // The position is set after the press, so a point added there starts with the old value and
    // the move then writes the new one.
    m_slider.SetPos(SliderPositionOfValue(static_cast<int>(value)));
    OnSliderMove();
    OnSliderRelease();
}

void CDynamicFXDlg::RestoreNumberField() { ShowNumber(); }

BOOL CDynamicFXDlg::PreTranslateMessage(MSG* msg)
{
    CWnd* number = GetDlgItem(IDC_DFX_VALUE);
    const bool inNumber = number && msg->hwnd == number->m_hWnd;
    if (msg->message == WM_KEYDOWN) {
        // Caught before dispatch, so the space bar toggles playback even when a button, a list or
        // the number field has the focus.
        if (msg->wParam == VK_SPACE && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
            TogglePlayback(m_arrangement, 0);
            return TRUE;
        }
        // Without this, Return and Escape would reach the dialog's default handling as OK and
        // Cancel.
        if (inNumber && msg->wParam == VK_RETURN) {
            CommitNumberField();
            return TRUE;
        }
        if (inNumber && msg->wParam == VK_ESCAPE) {
            RestoreNumberField();
            return TRUE;
        }
    }
    if (msg->message == WM_CHAR && inNumber) {
        const auto c = static_cast<unsigned char>(msg->wParam);
        // Control characters pass, so Backspace and the clipboard keys work. Pasted text does not
        // come through here, which is why CommitNumberField checks the range itself.
        if (!(c < 0x20 || c == '-' || std::isdigit(c)))
            return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// ---- modes and commands ------------------------------------------------------

void CDynamicFXDlg::SetRecordMode(bool record)
{
    // With the record button hidden, the editor stays in edit mode whatever is asked for.
    if (!RecordButtonShown()) {
        m_mode = DynamicFxMode::Edit;
        return;
    }
    m_mode = record ? DynamicFxMode::Record : DynamicFxMode::Edit;
    // CheckDlgButton does not clear the other button of a group, so both are set. Unlike the click
    // handlers, this leaves the arranger's mouse mode alone.
    CheckDlgButton(IDC_DFX_RECORD_MODE, record ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_DFX_EDIT_MODE, record ? BST_UNCHECKED : BST_CHECKED);
}

void CDynamicFXDlg::OnEditMode()
{
    m_mode = DynamicFxMode::Edit;
    SetArrangerMouseMode(MOUSE_MODE_INTELLI);
}

void CDynamicFXDlg::OnRecordMode()
{
    if (!RecordButtonShown())
        return;
    m_mode = DynamicFxMode::Record;
    // The command is sent only if the arranger is in another mode.
    if (GetMouseModeWord() != MouseModeForCommand(MOUSE_MODE_RUBBER))
        SetArrangerMouseMode(MOUSE_MODE_RUBBER);
}

void CDynamicFXDlg::CurveChanged()
{
    // The common end of creating, resetting and inverting a curve; the undo step follows the
    // finished change.
    Redraw();
    ReadValueFromModel();
    TakeUndoStep();
}

void CDynamicFXDlg::OnCreateCurve()
{
    const int32_t id = CurrentEffect();
    if (id < 0)
        return;
    CCreateRubberDialog dialog(this, IsDynamicFxAudioObject(m_object));
    if (dialog.DoModal() == IDOK && BuildRubberCurve(m_arrangement, m_object, id, dialog.m_values))
        CurveChanged();
}

void CDynamicFXDlg::OnResetCurve()
{
    if (const int32_t id = CurrentEffect(); id >= 0) {
        RecreateRubberCurve(m_object, id);
        CurveChanged();
    }
}

void CDynamicFXDlg::OnInvertCurve()
{
    if (const int32_t id = CurrentEffect(); id >= 0) {
        InvertCurveValues(m_object, id);
        NotifyObjectEffectEvent(m_object, ObjectEvent::CurveChanged, id);
        CurveChanged();
    }
}

void CDynamicFXDlg::OnSaveCurve()
{
    if (const int32_t id = CurrentEffect(); id >= 0)
        SaveCurveFileCommand(m_object, id);
}

void CDynamicFXDlg::OnLoadCurve()
{
    if (!m_object)
        return;
    LoadCurveFileCommand(m_object, IsDlgButtonChecked(IDC_DFX_CURVE_OPTION) == BST_CHECKED);
    // A load is not tied to one effect, so the tree and both lists are rebuilt from the object
    // instead of updating a row.
    FillTree();
    FillActiveList();
    ReadValueFromModel();
    GetViewServices().RedrawArrangement(m_arrangement, 0);
}

void CDynamicFXDlg::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialog::OnActivate(state, other, minimized);
    // The play cursor or the curve may have changed while another window was in front, so the
    // value is read again.
    if (state == WA_ACTIVE || state == WA_CLICKACTIVE)
        ReadValueFromModel();
}

void CDynamicFXDlg::OnClose()
{
    if (m_arrangement)
        MarkProjektChanged(m_arrangement, __FILE__, __LINE__);
    // Asked before DestroyWindow, while the button still exists.
    if (RecordButtonShown())
        SetArrangerMouseMode(MOUSE_MODE_INTELLI);
    // The open mark goes with the window, however it is closed.
    if (m_object)
        m_object->ple_Flags &= ~PLE_DYNAMIC_FX_OPEN;
    // Destroying the window ends in PostNcDestroy, which deletes this object, so no member may be
    // touched afterwards.
    DestroyWindow();
}

void CDynamicFXDlg::PostNcDestroy() { delete this; }

// ---- the one editor ---------------------------------------------------------

CDynamicFXDlg* GetDynamicFxEditor() { return g_editor; }

void OpenDynamicFxEditor(PlayListEntry* object)
{
    ProjektInfo* arrangement = GetMainFrameServices().GetCurrentProject();
    if (!arrangement || !object)
        return;
    // Closing is synchronous, so the old editor is gone before the new one is made. It comes
    // before the MIDI test: asking for a MIDI object closes the open editor and opens none, while
    // a null object leaves it open.
    CloseDynamicFxEditor();
    if (object->ple_SI && (object->ple_SI->si_MediaFlags & MF_MIDI))
        return;
    auto* editor = new CDynamicFXDlg(object, arrangement);
    g_editor = editor;
    if (!editor->Create(IDD_DYNAMIC_FX, AfxGetMainWnd())) {
        // A failed Create may already have destroyed the window and, through PostNcDestroy, the
        // dialog; its destructor then cleared g_editor. The comparison uses the pointer's value
        // alone and so prevents a second delete.
        if (g_editor == editor)
            delete editor;
        g_editor = nullptr;
    }
}

void CloseDynamicFxEditor()
{
    if (g_editor)
        g_editor->SendMessage(WM_CLOSE);
}

void CloseDynamicFxEditorFor(ProjektInfo* arrangement, PlayListEntry* object)
{
    // A null argument matches anything, so two nulls close whichever editor is open.
    if (g_editor && (!arrangement || g_editor->GetArrangement() == arrangement) &&
        (!object || g_editor->GetObject() == object))
        CloseDynamicFxEditor();
}

void MoveDynamicFxEditorTo(PlayListEntry* object)
{
    // Acts only on an open editor showing another object; it closes that one and opens a new one
    // instead of retargeting it.
    if (g_editor && g_editor->GetObject() && object && object != g_editor->GetObject())
        OpenDynamicFxEditor(object);
}

bool IsDynamicFxEditorForTrack(SampleInfo*) { return g_editor && !g_editor->GetObject(); }

void SetDynamicFxRecordMode(bool record)
{
    if (g_editor)
        g_editor->SetRecordMode(record);
}

void InstallDynamicFxEditor()
{
    EffectPageServices& services = GetEffectPageServices();
    services.OpenDynamicFxDialogFor = OpenDynamicFxEditor;
    services.CloseDynamicFxDialogFor = CloseDynamicFxEditorFor;
    services.ReopenDynamicFxDialogFor = MoveDynamicFxEditorTo;
    services.IsDynamicFxDialogIdle = [](PlayListEntry* object) {
        // A null object asks about any editor. The answer is false without one, and during any
        // playback.
        return g_editor && (!object || g_editor->GetObject() == object) && !IsPlaying(nullptr, 0);
    };
    services.RaiseObjectDialogOf = [](ProjektInfo* arrangement) {
        if (!g_editor || !g_editor->GetSafeHwnd() || g_editor->GetArrangement() != arrangement)
            return;
        if (g_editor->IsIconic())
            g_editor->ShowWindow(SW_RESTORE);
        g_editor->BringWindowToTop();
    };
}

void RemoveDynamicFxEditor()
{
    // The window closes while the hooks are still set; they are emptied afterwards, so callers
    // must test a hook before using it.
    CloseDynamicFxEditor();
    EffectPageServices& services = GetEffectPageServices();
    services.OpenDynamicFxDialogFor = nullptr;
    services.CloseDynamicFxDialogFor = nullptr;
    services.ReopenDynamicFxDialogFor = nullptr;
    services.IsDynamicFxDialogIdle = nullptr;
    services.RaiseObjectDialogOf = nullptr;
}
