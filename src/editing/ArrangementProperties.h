// The properties page of an arrangement: its name, video format (chosen
// from the video standards), sample rate (typed, picked from five buttons or
// set with a slider), playback loop, and the way to the grid settings. The
// size and position page shows the video part alone as a resolution
// chooser. Also the two helpers that mark paged audio objects for a fresh
// drawing.
#pragma once

#include "gui/controls/ComboBox.h"
#include "gui/controls/ScrollBar.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "model/records/ModelRecords.h"

// The sample-rate slider: position 0 is 48000 Hz, every step 2 Hz less.
constexpr int32_t kMinimumSampleRate = 6000;
constexpr int32_t kMaximumSampleRate = 48000;
constexpr int kSampleRateSliderMaximum = 21000;
int32_t SampleRateAtSliderPosition(int position);
int SliderPositionOfSampleRate(int32_t rate);

// The grid settings' radio values: the time-code standard (3 keeps it) and
// the time unit.
int GridSmpteChoiceOfStandard(int32_t standard);
int32_t StandardOfGridSmpteChoice(int choice, int32_t current);
int GridUnitChoiceOfTimeUnit(int32_t unit);
int32_t TimeUnitOfGridUnitChoice(int choice);

class CArrangementProperties : public CZQPako_BeautyDialog {
public:
    // The page edits the current project; 1094 is the page of the project
    // properties, 3953 the resolution chooser.
    CArrangementProperties(const char* name, const char* folder, CWnd* parent = nullptr,
                           UINT templateId = kPageTemplate);

    static constexpr UINT kPageTemplate = 1094;
    static constexpr UINT kResolutionTemplate = 3953;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // In a tab page OK goes to the sheet two levels up, which closes whole.
    void OnOK() override;
    BOOL DestroyWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Runs the dialog's command UI over its controls when something happened.
    virtual void UpdateDialogControls();

    CString m_name;
    CString m_folder;
    // The choices the project properties carry into the project: the track
    // count (4, 8, 16, 32, 48, 64, 96, 99 as 0..7) and the volume (0..2),
    // -1 for none; whether the settings become the defaults of new projects,
    // and the automatic saving.
    int m_trackCountChoice = -1;
    int m_volumeChoice = -1;
    int m_useCustomSettings = 0;
    int m_autoSave = 0;
    CString m_frameRate;
    CString m_height;
    CString m_width;
    CString m_aspectRatio;
    ProjektInfo* m_project;
    int m_wideDisc = 0;
    CZQ_ComboBox m_videoFormats;
    UINT_PTR m_timer = 0;
    bool m_updatePending = false;
    CSize m_lastClientSize{0, 0};
    CZQ_ScrollBar m_sampleRateSlider;

protected:
    // Many tracks take the lowest volume.
    void OnManyTracks(UINT id);
    void OnRateButton(UINT id);
    void OnUpdateRateButton(CCmdUI* ui);
    void OnUpdateSlider(CCmdUI* ui);
    void OnSampleRateKillFocus();
    void OnVideoFormatChosen();
    void OnChooseFolder();
    void OnGridSettings();
    void OnSystemSettings();
    void OnSystemVideoSettings();
    void OnPlayParameters();
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void OnSliderScroll(UINT code);
    void FillVideoFormats();
    void SelectVideoFormat();
    void ShowVideoFormat(const struct VideoStandardEntry* row);
    int32_t TypedSampleRate();
    void SetSampleRate(int32_t rate);

    UINT m_templateId;
};

// The snap grid and the time display of the current project.
class CGridSettings : public CDialog {
public:
    explicit CGridSettings(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

    int m_showGrid = 0;
    int m_smpte = -1;
    int m_timeUnit = -1;
};

// Every object of the project on a paged audio sample (media flag 0x20) is
// marked changed; the dirty tracks are redrawn. The second does it for every
// arrangement.
void MarkPagedAudioObjectsChanged(ProjektInfo* project);
void MarkAllPagedAudioObjectsChanged();
// The largest video size: 1920 x 1080.
bool GetMaxVideoSize(SIZE* size);
