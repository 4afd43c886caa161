// The size and position page: places and sizes the current video or
// picture object's picture in the output frame with four value edits
// (pixels or per cent), centring, filling the frame, original size, reset,
// a fixed-aspect switch, arrow-key nudges and the video monitor's
// quadrangle tracker. Changes go through the page's geometry into the
// object's size and position effects, as its static placement or, once it
// has key frames, as key frames.
#pragma once

#include "effectpages/ArrowNudges.h"
#include "effectpages/SizePosEditing.h"
#include "effectpages/ValueEdits.h"

class CEasyFxSizePosPage : public CEasyFx_SizePosEditing {
public:
    CEasyFxSizePosPage();

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void UpdateControls() override;

    void RefreshValueEdits() override;
    bool AttachGeometry() override;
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

    void OnPageInitialised() override;
    void CopyToObject(PlayListEntry* target) override;
    void OnQuadrangleChanged() override;
    void KeyPressed(CTrackerOwnerListenerAccu*, UINT key, bool* handled) override;

    bool InsertKeysAtPosition(int32_t position) override;

    CEasyFxEditIntValue& Edit(int index) { return m_edits[index]; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    uint32_t TrackerFlags(uint8_t handle) const override { return m_geometry.GetTrackerHandleCode(handle, false); }
    // Commits, or writes key frames when the object has them.
    void StoreChange();
    void PlacementPrelude();
    void PlacementEpilogue();
    // Handles an arrow key with its step; false for another key.
    bool NudgeForKey(UINT key);

    int m_units = SIZEPOS_PIXELS;
    bool m_fixedAspect = true;
    CEasyFxEditIntValue m_edits[4];
};
