// Shifting the sound of a video against its picture by whole frames: the
// audio object stays where it is on its track and its material slides
// inside it. The dialog shows the total shift, plays the arrangement to
// judge it, and keeps the result (OK) or puts the arrangement back as it
// was before the dialog (Cancel).
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "model/records/ModelRecords.h"

// Slides the object's material by the samples of `frames` video frames
// (positive: the sound plays earlier), counted in ple_AVOffset; reset slides
// back by ple_AVOffset instead, resetFirst does that before the shift. One
// undo snapshot and a redraw of the arrangement.
void ShiftAudioByFrames(ProjektInfo* project, PlayListEntry* object, int32_t frames, bool reset, bool resetFirst);

class CAudioVideoOffset : public CZQPako_BeautyDialog {
public:
    CAudioVideoOffset(ProjektInfo* project, PlayListEntry* object, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The total shift in frames in the read-only edit.
    void ShowTotal();

protected:
    void OnBack5() { Shift(-5); }
    void OnBack1() { Shift(-1); }
    void OnForward1() { Shift(1); }
    void OnForward5() { Shift(5); }
    void OnReset();
    void OnPlay();
    void OnStop();
    DECLARE_MESSAGE_MAP()

private:
    void Shift(int32_t frames);

    ProjektInfo* m_project;
    PlayListEntry* m_object;
    ProjektInfo* m_undoMark = nullptr;
};

// The document's command: the dialog for the current or first selected
// object (a video brings the sound aligned with it); nothing without one.
void OpenAudioVideoOffsetDialog(ProjektInfo* project);
