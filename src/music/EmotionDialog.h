// The emotion generator's modeless dialog: choose a style and an emotion,
// place emotion markers on the timeline (by hand or automatically), hear
// the emotion's preview, generate the music and keep or discard it. It
// talks to the arrangement through the wrapper and to the engine directly;
// the engine reports its progress back to the dialog's bar.
#pragma once

#include "music/ECAEngine.h"
#include "music/ECAWrapper.h"
#include "music/EmotionStyles.h"

#include "gui/controls/Fader.h"
#include "gui/controls/ProgressCtrl.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <string>

class CEmotionControlDlg : public CZQPako_BeautyDialog,
                           public CZQ_FaderListener,
                           public CZQ_BeautyDialogDesignerListener {
public:
    // The dialog takes the wrapper and deletes it when it closes.
    CEmotionControlDlg(CECAEngine* engine, CECAWrapper* wrapper, CWnd* parent);
    ~CEmotionControlDlg() override;

    // Creates the window modelessly and shows it.
    bool Show();
    void ScanStyles(const char* folder) { m_styles.ScanStyles(folder); }
    // The selected style becomes the engine's current style.
    void SelectStyle();
    // The VIP file of the current style and the preview of the selected
    // emotion (MAX_PATH buffers); nothing without a selection.
    void GetVIPFile(char* buffer) const;
    void GetPreviewFile(char* buffer) const;
    // The selected emotion's shortest and longest length in samples of the
    // arrangement; -1 where there is none.
    void GetEmotionLengthLimits(int32_t* minOut, int32_t* maxOut) const;

    // Keeps or discards the changes and closes; asked for while the engine
    // runs, the close waits until the run returns.
    void RequestClose(bool keep);
    // The arrangement goes: nothing touches it any more, and the dialog
    // closes (after a run going on).
    void ArrangementDeleted();
    void ShowPosition(int32_t position);
    void ShowProgress(int percent);

    ProjektInfo* Arrangement() const { return m_wrapper ? m_wrapper->GetUserProject() : nullptr; }
    int32_t RangeStart() const { return m_rangeStart; }
    int32_t RangeEnd() const { return m_rangeEnd; }
    const EmotionStyleList& Styles() const { return m_styles; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFaderPositionChanged(const CZQ_Sender& sender, long position, int) override;
    // The tips of the style and emotion lists, the marker buttons, generating
    // and the two options.
    bool OnToolTipNeedText(CZQ_Sender* sender, UINT id, void* notification, LRESULT* result) override;

    CZQ_Fader m_slider;
    CZQ_ProgressCtrl m_progress;

protected:
    void OnStyleChanged();
    void OnEmotionChanged();
    void OnGenerate();
    void OnInsert();
    void OnDelete();
    void OnPreview();
    void OnAutoPreview();
    void OnBetweenMarkers();
    void OnVarySelected();
    void OnCutAdaptation();
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    void FillStyleList();
    // The style of the style list; without a selection the first one, or
    // none when firstWithoutSelection is false.
    const SECAStyleInfo* CurrentStyle(bool firstWithoutSelection) const;
    int SelectedEmotion() const;
    void StartPreview();
    void StopPreview();
    void ComputeRange();
    void InsertEmotion();
    void FillAutomatically();
    void PrepareNextInsert(int32_t position);
    void UpdateSliderRange(int32_t position);
    // Opened beside the media explorer, the dialog goes to its lower right corner.
    void PlaceAtExplorerCorner();
    bool Generate();
    void Close(bool keep);

    CECAEngine* m_engine;
    CECAWrapper* m_wrapper;
    CWnd* m_parent;
    SECAStyle m_styleCopy; // the current style's emotions, owned by the engine
    EmotionStyleList m_styles;
    bool m_autoPreview = false;
    bool m_previewRunning = false;
    bool m_betweenMarkersOnly = false;
    bool m_cutAdaptation = true;
    bool m_emotionsPlaced = false;
    bool m_soundtrackCreated = false;
    bool m_generating = false;
    int m_pendingClose = -1; // 0 discard, 1 keep, once the run returns
    int32_t m_rangeStart = 0;
    int32_t m_rangeEnd = 0;
    int32_t m_sliderMax = 0;
    bool m_settingSlider = false;
    std::string m_tipText; // the text of the tip shown
};

// The document's "Barcadon..." command; false in every case.
bool OpenEmotionGenerator(ProjektInfo* arrangement);
// The transport published a play position.
void EmotionDialogSetPosition(ProjektInfo* project, int32_t position);
// The arrangement is deleted, or the main frame closes: the changes go.
void EmotionDialogCloseForProject(ProjektInfo* project);
void EmotionDialogClose();
bool EmotionDialogIsOpen();
CEmotionControlDlg* GetEmotionDialog();
// Whether the position lies between the first and last emotion marker while
// the dialog is open.
bool IsInEmotionRange(ProjektInfo* arrangement, int32_t position);
