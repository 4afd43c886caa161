// "Cadrelle", the video style wizard: the user picks a style with its
// preview animation, music, intensity, balance and length, tries it on the
// arrangement (each run starts from the arrangement before the previous
// one) and keeps the result with OK or gets the movie back with Cancel. In
// automatic mode it runs once and closes by itself.
#pragma once

#include "gui/controls/ComboBox.h"
#include "gui/controls/Edit.h"
#include "gui/controls/Fader.h"
#include "gui/controls/ProgressCtrl.h"
#include "gui/controls/Static.h"
#include "gui/controls/UniButton.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "monitor/PreviewMonitor.h"
#include "stylewizard/AnimationControl.h"
#include "stylewizard/StyleRun.h"

#include <cstdint>
#include <string>
#include <vector>

// What a caller may hand the wizard; the range ends are -1 when not given.
struct StyleWizardParams {
    std::string style;
    std::string introText;
    std::string music;
    int32_t rangeStart = -1;
    int32_t rangeEnd = -1;
};

// Dialog results beyond OK and Cancel.
constexpr int STYLE_WIZARD_AUTOMATIC_FAILED = 3;

// The program's current preview frame: the window the video output takes a
// device context from and the picture's place in it.
struct StylePreviewFrame {
    HWND window = nullptr;
    RECT rect{0, 0, 0, 0};
};

// The wizard's preview monitor. Without a video mode of its own it has the
// wizard draw the frame at the play cursor again when it is painted.
class CStylePreviewMonitor : public CPreviewMonitor {
public:
    bool DrawPicture(HDC dc) override;
};

class CVideoStyleWizard : public CZQPako_BeautyDialog,
                          public CZQ_FaderListener,
                          public CZQ_UniButtonListener,
                          public CZQ_EditListener,
                          public CZQ_ComboBoxListener {
public:
    static constexpr UINT_PTR kAutomaticTimer = 34556;
    static constexpr UINT_PTR kPreviewTimer = 34199;

    CVideoStyleWizard(ProjektInfo* project, const StyleWizardParams* params, const std::vector<std::string>* musicList,
                      uint32_t mode, CWnd* parent = nullptr);
    ~CVideoStyleWizard() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnFaderPositionChanged(const CZQ_Sender& sender, long position, int flags) override;
    void OnFaderMouseButton(const CZQ_Sender& sender, int action, int id) override;
    // Rewind and fast forward shuttle while they are held.
    void OnButtonDown(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    void OnButtonUp(const CZQ_Sender& sender, UINT keys, POINT* point) override;
    void OnEditChanged(const CZQ_Sender& sender) override;
    void OnSelectionChanged(const CZQ_Sender& sender) override;

    // Makes the style of the list text current and takes its music, entries
    // and preview animation.
    void SelectStyle(int index);
    void ApplyIntensityToEntries(VideoStyleListEntry* style);
    // The apply button: one run with the settings shown.
    void RunStyle();
    // The play position in the time-code display and on the position fader.
    void ShowTimeCode(int32_t position);
    // Whether the preview shows: its monitor's place (control 988) is there
    // and visible; a layout may leave it out.
    bool PreviewOn() const;
    // The preview timer, when nothing plays.
    void StartPreviewTimer();
    // The frame at the play cursor on the preview again.
    void RepaintPreview();

    StyleRunState run;
    ProjektInfo* vsw_OpenSnapshot = nullptr;
    int32_t vsw_MusicGiven = 0;
    std::string vsw_IntroTextValue;
    int32_t vsw_ScenesTouched = 0;
    int32_t vsw_IntensityShown = 50;
    int32_t vsw_MoreStylesIndex = -1;
    int32_t vsw_Dirty = 0;
    int32_t vsw_PreviewPos = 0, vsw_PreviewStart = 0, vsw_PreviewEnd = 0;
    int32_t vsw_PreviewValid = 0;
    // Where the preview monitor lies in the dialog: control 988's area
    // fitted to the project's picture.
    RECT vsw_PreviewRect{0, 0, 0, 0};

    CZQ_ComboBox styles;
    CZQ_Edit intensityBox;
    // Control 2251: the first music file's name, shortened.
    CZQ_Edit musicFile;
    CZQ_Fader balance;
    CZQ_Fader length;
    CZQ_Fader intensity;
    CZQ_Fader position;
    // Blinks while the settings changed since the last run.
    CZQ_UniButton apply;
    CZQ_ProgressCtrl progress;
    // The running step's text.
    CZQ_Static stepText;
    CZQ_Static timeDisplay;
    CAVICtrl animation;
    CZQ_UniButton rewind;
    CZQ_UniButton forward;
    // Control 988: the arrangement's frames are drawn into it.
    CStylePreviewMonitor preview;
    StylePreviewFrame previewFrame;

protected:
    void OnStyleChosen();
    void OnIntensityTyped();
    void OnAdvanced();
    void OnEditIntro();
    void OnIntroSwitch();
    void OnChooseMusic();
    void OnUseMusic();
    void OnFitToMusic();
    void OnMarkerRange();
    void OnDetectScenes();
    void OnApply();
    void OnTest();
    void OnTimer(UINT_PTR id);
    void OnMove(int x, int y);
    // An erased background wipes the preview: its frame comes back.
    BOOL OnEraseBkgnd(CDC* dc);
    // The preview transport.
    void OnPlay();
    void OnStop();
    void OnHome();
    DECLARE_MESSAGE_MAP()

private:
    void FillStyleList();
    void ShowSettings();
    void ReadSettings();
    void MarkChanged();
    void ResetPreview();
    void ShowProgress(const StyleRunState& state);
    // Stops the blinking and gives back the program's animation switch.
    void EndAnimations();
    void SetIntensity(int32_t value, bool show = true);
    void ShowNumber(int32_t value);
    void SetIntroTitleText();
    bool TransportAllowed() const;
    // OK, Cancel, "...", "Avanzate..." and "Elabora testo..." while a run
    // changes the arrangement: off, then back as they were with OK on.
    void EnableRunButtons(bool enable);
    // Playback of the preview from the play cursor.
    void PlayPreview();
    // Playback of the preview ends where it is.
    void StopPreview();
    // The frame at the position on the preview, the play cursor there.
    void ShowPreviewFrame(int32_t position);
    // A move of the position slider made in one step: playback, when it
    // runs, goes on from there.
    void MovePreviewTo(int32_t position);
    void PlacePreviewMonitor();

    bool m_sliderHeld = false;
    std::vector<bool> m_buttonsBeforeRun;
    bool m_resumeAfterDrag = false;

    bool m_loaded = false;
    bool m_guiAnimationsBefore = false;
};

// The document command and the automatic mode: 1 when a result was kept.
int OpenVideoStyleWizard(ProjektInfo* project, const StyleWizardParams* params,
                         const std::vector<std::string>* musicList, uint32_t mode);
// The play-position broadcast: the open wizard shows the position.
void UpdateStyleWizardTimeCode(int32_t position);

// Where the video output draws while the wizard is on screen: its preview
// monitor's window and the picture's rectangle in that window. False while
// no wizard shows a placed preview.
bool GetStylePreviewWindow(HWND* window, RECT* rect);
