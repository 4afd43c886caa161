// The TV recorder's transport bar on the TV page and its variant on the
// recordings page: recording and timeshift, the channels, volume and mute,
// playback with 30-second jumps and a shuttle whose speed doubles while
// "<<" or ">>" is held, the position slider and time, the level meter, and
// the recorder's dialogs (settings, channel list, quick-record and bar menus).
#pragma once

#include "ResourceIds.h"
#include "gui/controls/Fader.h"
#include "gui/controls/PeakMeterCtrl.h"
#include "gui/controls/Static.h"
#include "gui/controls/UniButton.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "tvrecorder/BarHoldButtons.h"

#include <cstdint>
#include <string>

class CRecorder;
class CVideoRecorderSettingsDlg;
struct ProjektInfo;

// The bar's timers besides the hold timer.
constexpr UINT ID_BAR_JUMP_FORWARD_TIMER = 1189, ID_BAR_JUMP_BACKWARD_TIMER = 1190, ID_BAR_JUMP_RESTART_TIMER = 1191,
               ID_BAR_CATCH_UP_TIMER = 1194;
constexpr UINT kBarJumpSettleMs = 500, kBarJumpRestartMs = 300, kBarCatchUpMs = 500;
// Messages of the bar: a timeshift playback resumes; the settings dialog opens.
constexpr UINT WM_BAR_RESUME_TIMESHIFT = 1193, WM_BAR_OPEN_SETTINGS = 2066;
// A page of the recorder: posted to the recorder with the page's command.
constexpr UINT WM_RECORDER_SELECT_SECTION = 2073;
constexpr UINT ID_PAGE_TV = 6611, ID_PAGE_RECORDINGS = 6612;

// The meter's value for the sum of the two peak levels: the level's
// distance in decibels from 10 dB above full scale, 32758 for silence.
int BarLevelMeterValue(int32_t level);

// Remote-control command codes the bar answers (-1 as key state: released).
enum BarRemoteCode : int {
    BAR_REMOTE_VOLUME_UP = 1,
    BAR_REMOTE_VOLUME_DOWN = 2,
    BAR_REMOTE_NEXT = 3,
    BAR_REMOTE_PREVIOUS = 4,
    BAR_REMOTE_MUTE = 5,
    BAR_REMOTE_DIGIT_1 = 7,
    BAR_REMOTE_DIGIT_9 = 15,
    BAR_REMOTE_BACK = 16,
    BAR_REMOTE_PLAY_PAUSE = 21,
    BAR_REMOTE_REWIND = 22,
    BAR_REMOTE_FORWARD = 23,
    BAR_REMOTE_PLAY = 24,
    BAR_REMOTE_STOP = 25,
    BAR_REMOTE_RECORD = 26,
    BAR_REMOTE_TO_START = 27,
    BAR_REMOTE_ENTER = 29,
};

class CVideoRecorderBottomBar : public CZQPako_BeautyDialog {
public:
    explicit CVideoRecorderBottomBar(CWnd* parent, UINT templateId = IDD_VCR_BOTTOM_BAR);
    ~CVideoRecorderBottomBar() override;

    void SetRecorder(CRecorder* recorder) { m_pRecorder = recorder; }
    CRecorder* Recorder() const { return m_pRecorder; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Enter and Escape do not close a bar.
    void OnOK() override {}
    void OnCancel() override {}

    virtual void UpdateControls();
    virtual bool LoadSkin();

    void SetChannelText(const char* text);
    void SetSliderPos(int position);
    void SetTimeText(const char* text);
    void UpdateLevelMeter();
    void ResetLevelMeter();
    int LevelMeterValue() const { return m_nLevelValue; }
    void CloseSettingsDialog();
    // The keys the recorder offers the bar; true when the bar used the key.
    bool OnKeyMessage(UINT message, WPARAM key);
    bool PreRemoteCommand(int command, int keyState);
    int GetDefaultRemoteFocusId() const { return IDC_VCRBAR_BACK; }
    UINT LastRemoteFocusId() const { return m_nLastRemoteFocusId; }

    // Press and release of a hold button (mouse, key or remote control).
    void PressButton(UINT id);
    void ReleaseButton(UINT id);
    UINT PressedId() const { return m_hold.PressedId(); }
    bool IsShuttling() const { return m_bShuttling; }
    int JumpState() const { return m_nJumpState; }
    // The recorder's project that the transport works on.
    ProjektInfo* TransportProject() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override {}
    // The bar's own layout file.
    virtual const char* LayoutFile() const;
    bool IsRecordingsBar() const { return m_recordingsBar; }

    CWnd* Control(UINT id);
    void ShowControl(UINT id, bool show);
    void EnableControl(UINT id, bool enable);
    // A pair of buttons for one switch: the second shows while it is on.
    void SetTwinButtons(UINT offId, UINT onId, bool on, bool enabled);
    void SetButtonPressed(UINT id, bool pressed);
    void OnTimer(UINT id);
    bool m_recordingsBar = false;

private:
    bool OnBarCommand(UINT id);
    void OnHoldCommand(UINT id);
    void OnHoldTimer();
    void StartShuttle(int direction);
    void OnShuttleTick(UINT timer);
    void StopShuttle();
    void JumpStep(UINT timer);
    void OnJumpTimer(UINT timer);
    void OnCatchUpTimer();
    int ResumeTimeshift();
    void OnPlayPause();
    void OnStop();
    void OnToStart();
    void OnTimeshift();
    void OnRecord();
    void OnEndPlayback();
    void OnBurnAfterRecord();
    void OnChannelStep(bool up);
    void OnChannelList();
    void OnProgrammeInfo();
    void OnSetup();
    void OnQuickRecordMenu();
    void OnBarMenu();
    void OnVolumePopup();
    void OnMute();
    void OnBack();
    void OnTvPage();
    void OnLoadVideo();
    void OnArchive();
    void SelectChannelNumber(int number);
    void ShowTooltipInStatusBar(UINT id);
    bool IsHoldButton(UINT id) const;
    UINT FocusedHoldButton() const;

    CRecorder* m_pRecorder = nullptr;
    CWnd* m_pRemoteOwner = nullptr;
    UINT m_nLastRemoteFocusId = 0;
    BarHoldButtons m_hold{*this};
    // Shuttle.
    bool m_bShuttling = false, m_bShuttleWasPlaying = false;
    BarShuttleClock m_shuttleClock;
    // Jumps: 0 idle, 1 jumping from a stop, 2 jumping from playback, 3 restarting playback.
    int m_nJumpState = 0, m_nJumpSteps = 0;
    int32_t m_nJumpPos = 0, m_nJumpPrevPos = 0;
    CVideoRecorderSettingsDlg* m_pSettingsDlg = nullptr;
    bool m_bSettingsClosedFromOutside = false;
    int m_nLevelValue = 0;
    CZQ_Static m_time;
    CZQ_Fader m_slider;
    CZQ_PeakMeterCtrl m_level;
};

// The bar of the recordings page: the TV bar's transport with the pressed
// states of its record, timeshift, direct-to-disc and information buttons.
class CVCRContainerBottomBar_VCR : public CVideoRecorderBottomBar {
public:
    CVCRContainerBottomBar_VCR(CWnd* parent, CRecorder* recorder);
    ~CVCRContainerBottomBar_VCR() override;
    BOOL OnInitDialog() override;
    void UpdateControls() override;

protected:
    const char* LayoutFile() const override;
};
