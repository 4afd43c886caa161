// The dynamic effects editor: a modeless window for the curve effects of one
// object. It shows the effect categories that fit the object's material, the
// effects of a category and the object's active curve effects with check
// boxes that switch them, and a slider with a number field for the value of
// the object's current curve effect at the play cursor. The value is edited
// at the play cursor or recorded from a slider movement that is stretched
// over the object; the curve can be created, reset, inverted, saved and
// loaded. Only one editor exists at a time.
#pragma once

#include "effectpages/DynamicFxControls.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/Dialog.h"

#include <cstdint>
#include <optional>
#include <vector>

enum class DynamicFxMode { Edit = 0, Record = 1 };

// The slider shows 32767 at the top and -32768 at the bottom.
constexpr int SliderPositionOfValue(int value) { return 32767 - value; }
constexpr int ValueOfSliderPosition(int position) { return 32767 - position; }

class CDynamicFXDlg : public CDialog {
public:
    CDynamicFXDlg(PlayListEntry* object, ProjektInfo* arrangement);
    ~CDynamicFXDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    PlayListEntry* GetObject() const { return m_object; }
    ProjektInfo* GetArrangement() const { return m_arrangement; }
    DynamicFxMode GetMode() const { return m_mode; }
    // The effect the slider edits: the object's current dynamic effect, -1 for none.
    int32_t CurrentEffect() const;
    int SliderValue() const { return ValueOfSliderPosition(m_slider.GetPos()); }

    CRFXTreeCtrl& GetTree() { return m_tree; }
    CRFXListCtrl& GetEffectList() { return m_effects; }
    CRFXActiveListCtrl& GetActiveList() { return m_active; }
    CRFXSliderCtrl& GetSlider() { return m_slider; }

    // Filling the tree and the lists from the table and the object.
    void FillTree();
    void ShowTreeItem(HTREEITEM item);
    void FillActiveList();
    // The slider (and the number field) at the current effect's value at the play cursor.
    void ReadValueFromModel();

    // What a press on a list row does.
    void OnEffectListPress(const ListPress& press);
    void OnActiveListPress(const ListPress& press);

    // The slider's press (false: refused, no drag), its moves and release.
    // A press from the number field neither jumps nor counts as a double press.
    bool OnSliderPress(int y, bool fromNumberField);
    void OnSliderMove();
    void OnSliderRelease();

    // The number field's Enter or focus loss; Escape.
    void CommitNumberField();
    void RestoreNumberField();

    // The play-list code's mode switch.
    void SetRecordMode(bool record);

    // Recording: the slider positions and their times in milliseconds.
    const std::vector<int32_t>& RecordedPositions() const { return m_positions; }

protected:
    void OnClose();
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnEditMode();
    void OnRecordMode();
    void OnCreateCurve();
    void OnResetCurve();
    void OnInvertCurve();
    void OnSaveCurve();
    void OnLoadCurve();
    void OnCloseButton() { OnClose(); }
    void OnValueKillFocus() { CommitNumberField(); }
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    bool IsPlayingNow() const;
    bool RecordButtonShown() const;
    void SwitchEffect(int32_t effectId, bool active);
    void SelectEffect(int32_t effectId);
    void ClearSelections();
    // The curve option box shows the effect's curve flag.
    void ShowCurveOption(int32_t effectId);
    // Save needs a current effect, load an object.
    void EnableCurveFileButtons();
    int EffectListItemOf(int32_t effectId) const;
    int32_t EffectOfListItem(const CListCtrl& list, int item) const;
    void AppendActiveItem(int32_t effectId);
    void SetSliderValue(int value);
    void ShowNumber();
    void WriteValueToSelectedPoint();
    void SelectPointAtPlayCursor();
    void ApplyRecording();
    void Redraw();
    void TakeUndoStep();
    // After a curve command: redraw, re-read, one undo step.
    void CurveChanged();

    PlayListEntry* m_object;
    ProjektInfo* m_arrangement;
    DynamicFxMode m_mode = DynamicFxMode::Edit;
    CRFXTreeCtrl m_tree;
    CRFXListCtrl m_effects;
    CRFXActiveListCtrl m_active;
    CRFXSliderCtrl m_slider;
    int32_t m_shownCategory = -1;     // the key whose effects the list shows
    std::optional<DWORD> m_lastPress; // the slider's previous press
    bool m_pressAccepted = false;
    std::vector<int32_t> m_times;
    std::vector<int32_t> m_positions;
};

// The one editor, or null.
CDynamicFXDlg* GetDynamicFxEditor();
// Opens the editor for the object of the current arrangement (closing one
// that is open); nothing for MIDI objects.
void OpenDynamicFxEditor(PlayListEntry* object);
void CloseDynamicFxEditor();
// The object listener's follow-ups: the editor closes with its object or
// arrangement and moves to another object that becomes current.
void CloseDynamicFxEditorFor(ProjektInfo* arrangement, PlayListEntry* object);
void MoveDynamicFxEditorTo(PlayListEntry* object);
// The play-list code's questions.
bool IsDynamicFxEditorForTrack(SampleInfo* track);
void SetDynamicFxRecordMode(bool record);

void InstallDynamicFxEditor();
void RemoveDynamicFxEditor();
