// The size and position page: places and sizes the current video or
// picture object's picture in the output frame with four value edits
// (pixels or per cent), centring, filling the frame, original size, reset,
// a fixed-aspect switch, arrow-key nudges and the video monitor's
// quadrangle tracker. Changes go through the page's geometry into the
// object's size and position effects, as its static placement or, once it
// has key frames, as key frames.
#pragma once

#include "effectpages/SizePosPageBase.h"
#include "effectpages/ValueEdits.h"

// The tracker mode the monitor shows while the page edits.
constexpr int TRACKER_MODE_SIZEPOS = 2;
// Nudge directions.
constexpr int NUDGE_LEFT = 0, NUDGE_RIGHT = 1, NUDGE_UP = 2, NUDGE_DOWN = 3;

class CEasyFxSizePosPage : public CEasyFx_Base_SizePos {
public:
    CEasyFxSizePosPage();

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void UpdateControls() override;
    void SetActive(bool active) override;
    void SetEditMode(bool on) override;
    void OnObjectChanged(ProjektInfo* project, PlayListEntry* object) override;

    void RefreshValueEdits();
    void ShowQuadInTracker(int32_t position);
    bool EnterEditMode();
    bool LeaveEditMode(bool quiet, bool redrawMonitor, bool updateControls);
    bool AttachGeometry();
    void NudgeRect(int direction, double step, int units);

    // A value confirmed in one of the four edits.
    void OnValueEdit(int controlId, int value);
    void OnCentre();
    void OnFillFrame();
    void OnOriginalSize();
    void OnReset();
    void SetFixedAspect(bool on);
    void SetUnits(int units);
    int GetUnits() const { return m_units; }
    bool IsEditing() const { return m_editing; }

    void OnPageInitialised() override;
    void CopyToObject(PlayListEntry* target) override;
    bool OnQuadrangleTracking(uint8_t handle, const TrackerQuad& old, TrackerQuad* now) override;
    void OnQuadrangleChanged() override;
    void OnMonitorResized(int cx, int cy) override;
    void KeyPressed(CTrackerOwnerListenerAccu*, UINT key, bool* handled) override;

    bool InsertKeysAtPosition(int32_t position) override;
    bool ApplyKeyEdit(int) override;
    void ReloadValues() override { ReloadGeometry(); }
    bool ReloadAndUpdate() override;
    bool ConfirmEdit() override { return ReloadAndUpdate(); }

    CEasyFxEditIntValue& Edit(int index) { return m_edits[index]; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsUsable() const;
    bool HasKeyframes() const;
    bool InUse() const;
    void ReloadGeometry();
    // Commits, or writes key frames when the object has them.
    void StoreChange();
    // Resets the static size, position and corners under the key frames.
    void ResetStaticGeometry();
    void PlacementPrelude();
    void PlacementEpilogue();
    void ShowQuadInMonitorCoordinates();
    TrackerQuad ShownQuad() const;
    // Handles an arrow key with its step; false for another key.
    bool NudgeForKey(UINT key);

    IntQuad m_currentQuad{};
    int m_units = SIZEPOS_PIXELS;
    bool m_editing = false;
    int m_savedTrackerMode = 0;
    bool m_busy = false;
    bool m_keyGuard = false;
    bool m_fixedAspect = true;
    CEasyFxEditIntValue m_edits[4];
};
