// The gater dialog: the selected audio object is cut into 16 to 128 steps,
// each playing a chosen slice of the sound at its column's level or through
// its column's band-pass filter. The settings belong to the program and
// survive the dialog; the preview plays them live while the dialog is open,
// and OK gates the object as an undoable block command.
#pragma once

#include "audio/GaterPreview.h"
#include "gui/controls/Fader.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

// The colour of each slice's number, slice 0 first.
extern const COLORREF kGaterSliceColours[kGaterColumns];

class CGATER : public CZQPako_BeautyDialog {
public:
    explicit CGATER(ProjektInfo* project, CWnd* parent = nullptr);
    ~CGATER() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    PlayListEntry* Object() const { return m_object; }
    // The preview on, or off when it (or any playback) runs.
    void TogglePreview();

    CZQ_Fader m_faders[kGaterColumns];

protected:
    void OnCancel() override;
    void OnOK() override;
    void OnModeClicked(UINT id);
    void OnSliceUp(UINT id);
    void OnSliceDown(UINT id);
    void OnMoreSteps();
    void OnFewerSteps();
    void OnRandomLevels();
    void OnLevelsTo100();
    void OnRandomSlices();
    void OnSlicesInOrder();
    void OnReset();
    void OnPreview() { TogglePreview(); }
    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT type);
    DECLARE_MESSAGE_MAP()

private:
    // The object's frames [start, end) in its source.
    int64_t ObjectStart() const;
    int64_t ObjectEnd() const;
    void ShowColumns();
    void ShowStepCount();
    // The settings as the preview is to play them from now on.
    void Publish();
    void Changed();
    void StopPreview();

    ProjektInfo* m_project;
    PlayListEntry* m_object = nullptr;
    CBrush m_background;
    CBrush m_sliceBrushes[kGaterColumns];
    std::vector<int16_t> m_sound; // the object's range as the preview reads it
    GaterPreviewState m_preview;
    bool m_previewing = false;
};

// The dialog that is open now, or null.
CGATER* GetCurrentGaterDialog();

// The gater for the project's first selected audio object; on OK the
// selection is gated by the block command 33147.
void RunGaterCommand(ProjektInfo* project);
