// The 3D distortion page: the four corners of the current video or picture
// object's picture moved one by one, with eight value edits (x and y of
// each corner in output pixels) or with the video monitor's tracker. The
// result is the object's corner distortion with its size and position,
// static or, once the object has key frames, as key frames.
#pragma once

#include "effectpages/SizePosEditing.h"
#include "effectpages/ValueEdits.h"

class CEasyFx3dDistPage : public CEasyFx_SizePosEditing {
public:
    CEasyFx3dDistPage();

    bool CreatePageControls() override;
    void GetToolTipText(CString& text, int controlId) override;
    void UpdateControls() override;
    void RefreshValueEdits() override;

    // A value confirmed in one of the eight corner edits.
    void OnCornerEdit(int controlId, int value);
    void OnReset();

    void OnPageInitialised() override;
    void CopyToObject(PlayListEntry* target) override;
    void OnQuadrangleChanged() override;

    bool InsertKeysAtPosition(int32_t position) override;

    CEasyFxEditIntValue& Edit(int index) { return m_edits[index]; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The bare hit code: the corners move freely.
    uint32_t TrackerFlags(uint8_t handle) const override { return m_geometry.GetTrackerHandleCode(handle, true); }
    void ResetRotations();
    void OnDroppingAnimation() override { ResetRotations(); }

    // Corner edits in the order top-left x, y, top-right x, y, bottom-left
    // x, y, bottom-right x, y.
    CEasyFxEditIntValue m_edits[8];
};
