// "Riconoscimento pubblicitá": where to look for the breaks of a recording
// in the movie, whether it has black bars and its black value (sampled in
// the video monitor), the run that marks the breaks, and what OK does with
// them: keep them marked, cut at them, or cut them out. Cancel puts the
// commercial markers back as they were when the dialog opened.
#pragma once

#include "gui/controls/UniButton.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "tvrecorder/CutCommercial.h"

#include <map>
#include <utility>
#include <vector>

struct ProjektInfo;
struct SampleInfo;

class CCutCommercialDlg : public CZQPako_BeautyDialog,
                          public CZQ_UniButtonListener,
                          public CZQ_BeautyDialogDesignerListener {
public:
    CCutCommercialDlg(ProjektInfo* arrangement, CWnd* parent);
    ~CCutCommercialDlg() override;

    int searchArea = 0; // 0 the whole movie, 1 between the start and end markers
    int okAction = 2;   // 0 keep marked, 1 cut at the markers, 2 cut and remove
    bool hasBlackBars = true;
    float blackValue = 35.0f;
    bool useRecordedInfo = false;
    bool recordedInfoAvailable = false;
    bool searchDone = false;

    BOOL PreTranslateMessage(MSG* msg) override;
    // The texts of the OK-action radios.
    bool OnToolTipNeedText(CZQ_Sender* sender, UINT id, void* notification, LRESULT* result) override;
    bool IsStartButtonAnimating() const { return m_startButton.IsAnimationRunning(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // Mode 1 keeps each recording's breaks, 2 writes the recordings and
    // forgets them, 3 puts them back.
    void BackupCommercialMarkers(int mode);
    void EnableControlsForRun(bool enable);
    void TakeValues();
    void ShowValues();
    void Enable(int id, bool on);
    bool Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
    void RedrawMarkers();
    void OnStart();
    void OnDeleteMarkers();
    void OnSampleBlackValue();
    void OnBlackValueChanged();
    void OnRecordedInfoToggled();

    // Switches the video reading of the recordings: precision 2 with RGB24
    // frames while the dialog samples them, else the program's precision.
    void SwitchVideoReading(bool forDetection);

    CZQ_UniButton m_startButton;
    ProjektInfo* m_arrangement;
    SampleInfo* m_track = nullptr;
    CCutCommercial m_detector;
    std::map<ProjektInfo*, std::vector<std::pair<int32_t, int32_t>>> m_backups;
    bool m_running = false;
    bool m_showingValue = false;

    DECLARE_MESSAGE_MAP()
};

// Opens the dialog on the arrangement when its current (or first) object is
// a selected video object; otherwise tells that no video is selected.
void FindAndCutCommercials(ProjektInfo* arrangement);
