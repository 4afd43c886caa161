// "Denoiser - Impostazioni avanzate": phase 1 chooses the denoiser's noise
// sample from its list, makes one at the play cursor or at a quiet stretch
// that the finder searches and plays, and saves it; phase 2 sets the noise
// level and reduction and three options. The view shows the noise print
// as the denoiser's engine draws it; STOP and PLAY drive the transport of
// the audio cleaning dialog.
#pragma once

#include "restoration/NoiseSampleFinder.h"
#include "restoration/cleaning/DspComboBox.h"

#include "gui/controls/Edit.h"
#include "gui/controls/Fader.h"
#include "gui/controls/UniButton.h"
#include "gui/dialogs/PakoBeautyDialog.h"

class CAudioEffect;
struct PlayListEntry;

// The extraction mode last used (0 at the play cursor, 1 search), kept for
// the life of the process.
extern int32_t g_nNoiseSampleExtractMode;
// Where the cleaning dialog's object gives its noise sample when no stretch
// was searched.
extern int32_t g_nAudioCleaningSamplePos;

// Bit of the program setting Flags2: the dialog's hints panel is hidden.
constexpr uint32_t kDenoiserHintsHidden = 0x20000000;

class CDlgDenoisAdv : public CZQPako_BeautyDialog {
public:
    CDlgDenoisAdv(CAudioEffect* effect, PlayListEntry* object, CWnd* cleaningDlg);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DoDataExchange(CDataExchange* dx) override;

    void UpdateControls();
    void DrawNoisePrintView(CDC* dc);
    void ShowValueText(int item, int parameter);
    void ShowHints(bool show, bool force);
    // False without object or source project, and for 8-bit material
    // (string 287 as a warning when asked).
    static bool CanMakeNoiseSample(PlayListEntry* object, bool showMessage);

    CZQ_Edit m_EditNoiseReduction, m_EditNoiseLevel;
    CDsp_ComboBox m_NoiseSampleCombo;
    int m_bHideHints = 0, m_bRemovedNoiseOnly = 0, m_bCamcorderNoise = 0, m_bVoiceOptimized = 0;
    int m_nExtractMode = -1;
    CZQ_Fader m_FaderNoiseLevel, m_FaderNoiseReduction;
    CZQ_UniButton m_BtnPlay, m_BtnStop;
    CAudioEffect* m_pEffect;
    PlayListEntry* m_pObject;
    CWnd* m_pCleaningDlg;
    int32_t m_nCollapsedHeight = -1, m_nFullHeight = -1;
    CNoiseSampleFinder m_Finder{-50};

protected:
    void OnNoiseSampleSelected();
    void OnPlaySample() { Command(14); }
    void OnSetDefault();
    void OnReset();
    void OnSaveSample();
    void OnMakeSample();
    void OnNext();
    void OnPrevious();
    void OnPlayFound() { m_Finder.PlayCurrent(); }
    void OnExtractMode();
    void OnLevelEdited() { ApplyTypedValue(1175, 0, m_FaderNoiseLevel); }
    void OnReductionEdited() { ApplyTypedValue(1176, 1, m_FaderNoiseReduction); }
    void OnRemovedOnly() { ApplyCheck(12, m_bRemovedNoiseOnly); }
    void OnCamcorder() { ApplyCheck(26, m_bCamcorderNoise); }
    void OnVoice() { ApplyCheck(27, m_bVoiceOptimized); }
    void OnStop();
    void OnPlay();
    void OnToggleHints() { ShowHints(m_bHideHints != 0, false); }
    void OnHideHints() { ShowHints(false, false); }
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT type);
    DECLARE_MESSAGE_MAP()

private:
    int Command(int32_t code, void* data = nullptr);
    int DefaultIndex();
    void RefillCombo();
    void SetParameter(int index, float value);
    void ShowLevels();
    void ApplyTypedValue(int item, int parameter, CZQ_Fader& fader);
    void ApplyCheck(int parameter, int& value);
    void ReadChecks();
    CBrush m_whiteBrush, m_captionBrush;
};
