// The bottom bars of the recorder's videos, photos and music pages: back to
// the explorer, play and pause, stop, "<<" and ">>" (a click steps to the
// previous or next file, holding shuttles), the position slider and time,
// picture zoom, volume and mute, the status bar switch and the media-centre
// settings. What the previous or next item is follows the kind of media the
// recorder's explorer started.
#pragma once

#include "ResourceIds.h"
#include "gui/controls/Fader.h"
#include "gui/controls/Static.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "shell/RemoteControlDialog.h"
#include "tvrecorder/BarHoldButtons.h"

#include <cstdint>
#include <string>

class CRecorder;
struct PlayListEntry;
struct ProjektInfo;

// The media kinds the recorder's explorer reports.
constexpr int MEDIA_KIND_MUSIC = 29, MEDIA_KIND_VIDEO = 30, MEDIA_KIND_PICTURE = 31, MEDIA_KIND_MOVIE = 34;
// The auto-advance after a medium ended.
constexpr UINT ID_MEDIA_BAR_ADVANCE_TIMER = 2070, kMediaBarAdvanceMs = 500;
// The per-object effect values a zoom changes.
constexpr int32_t kZoomEffectX = 9, kZoomEffectY = 10;
constexpr double kZoomClickFactor = 2.0, kZoomHoldFactor = 1.1;
// Playback lengths that count as a use of the media centre.
constexpr DWORD kAudioUseMs = 60000, kVideoUseMs = 180000;
constexpr int kPicturesShownForUse = 5;

// The tooltip text ids of "<<" and ">>" for the explorer's media kind.
struct StepTooltips {
    UINT rewind, forward;
};
StepTooltips MediaBarStepTooltips(int kind, bool playing, bool photoShowBuilt, bool explorerShown);

class CVCRContainerBottomBar : public CZQPako_BeautyDialog {
public:
    CVCRContainerBottomBar(CWnd* parent, CRecorder* recorder, UINT templateId = IDD_VCR_MEDIA_BAR);
    ~CVCRContainerBottomBar() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    virtual void SetSliderPos(int position);
    virtual void SetTimeText(const char* text);
    virtual void UpdateControls();
    virtual void OnMediaStarted();
    virtual void OnMediaEnded();
    virtual bool LoadSkin();
    virtual void OnPlayPause();
    virtual void OnStop();
    virtual void OnForward();
    virtual void OnRewind();
    virtual void PlayCurrent();
    virtual void StepObject(int direction);

    void OnBack();
    void OnSettings();
    // The remote control's codes on the media pages; false for a code the bar does not take.
    bool PreRemoteCommand(int command, int keyState);
    bool OnSpaceKey(UINT message, WPARAM key);
    // Page Up and Page Down as "<<" and ">>".
    bool OnPageKey(UINT message, WPARAM key);

    // A simulated press and release of a hold button (mouse, key, remote control).
    void PressButton(UINT id);
    void ReleaseButton(UINT id);
    UINT PressedId() const { return m_hold.PressedId(); }

    CRecorder* Recorder() const { return m_pRecorder; }
    void SetBusy(bool busy) { m_bBusy = busy; }
    bool IsBusy() const { return m_bBusy; }
    bool IsShuttling() const { return m_bShuttling; }
    double Zoom() const { return m_dZoom; }
    const std::string& TimeText() const { return m_strTimeText; }
    // The tooltip text the status bar shows for the control.
    std::string TooltipText(UINT id) const;
    bool m_bVideoPlaybackUsed = false, m_bAudioPlaybackUsed = false, m_bFotoshowPlaybackUsed = false,
         m_bFotosPlaybackUsed = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override {}
    virtual const char* LayoutFile() const;
    // The variants of the videos, photos and music pages set up their slider and time.
    void InitMediaControls();
    CWnd* RecorderWindow() const;

    CRecorder* m_pRecorder;

private:
    CWnd* Control(UINT id) { return GetControlIfKnown(int(id)); }
    void ShowControl(UINT id, bool show);
    void SetTwins(UINT offId, UINT onId, bool on, bool enabled);
    bool IsHoldButton(UINT id) const;
    UINT FocusedHoldButton() const;
    void OnHoldCommand(UINT id);
    void OnHoldTimer();
    void OnStepCommand(int direction);
    void OnAdvanceTimer();
    void OnZoomClick(UINT id);
    void TakeZoomObject();
    void ApplyZoom();
    void EndZoom();
    void StopEverything();
    void StopPlayback();
    void PlayProject();
    // A held "<<" or ">>" shuttles through the medium, faster the longer it is held.
    void StartShuttle(int direction);
    void OnShuttleTick(UINT timer);
    void EndShuttle();
    void ShowStatusPath();
    void OnSlider();
    void ShowTooltipInStatusBar(UINT id);
    // The smart-preview project while the recorder plays one, else its playback project.
    ProjektInfo* ActiveProject() const;
    bool IsSmartPreviewPlaying() const;
    bool IsProjectPlaying() const;
    int Kind() const;
    bool IsExplorerShown() const;

    CZQ_Fader m_slider;
    CZQ_Static m_time;
    std::string m_strTimeText = "00:00:00";
    BarHoldButtons m_hold{*this};
    bool m_bShuttling = false;
    BarShuttleClock m_shuttleClock;
    bool m_bBusy = false;
    bool m_bSliderDrag = false, m_bSliderWasPlaying = false, m_bSliderDropped = false;
    int m_nSliderDragPos = -1;
    double m_dZoom = 1.0;
    PlayListEntry* m_pZoomObject = nullptr;
    int32_t m_nSavedZoomX = 0, m_nSavedZoomY = 0;
    DWORD m_nMediaStartTime = 0;
};

template <UINT TemplateId>
class CVCRMediaPageBar : public CRemoteControlSubDialog<CVCRContainerBottomBar> {
public:
    CVCRMediaPageBar(CWnd* parent, CRecorder* recorder, const char* layout)
        : CRemoteControlSubDialog<CVCRContainerBottomBar>(parent, recorder, TemplateId), m_layout(layout)
    {
    }
    BOOL OnInitDialog() override
    {
        CZQPako_BeautyDialog::OnInitDialog();
        InitMediaControls();
        m_pRemoteOwner = RecorderWindow();
        return TRUE;
    }

protected:
    const char* LayoutFile() const override { return m_layout; }

private:
    const char* m_layout;
};

class CVCRContainerBottomBar_Videos : public CVCRMediaPageBar<IDD_VCR_BAR_VIDEOS> {
public:
    CVCRContainerBottomBar_Videos(CWnd* parent, CRecorder* recorder);
};
class CVCRContainerBottomBar_Fotos : public CVCRMediaPageBar<IDD_VCR_BAR_FOTOS> {
public:
    CVCRContainerBottomBar_Fotos(CWnd* parent, CRecorder* recorder);
};
class CVCRContainerBottomBar_Music : public CVCRMediaPageBar<IDD_VCR_BAR_MUSIC> {
public:
    CVCRContainerBottomBar_Music(CWnd* parent, CRecorder* recorder);
};
// The online page's bar keeps the base's layout.
class CVCRContainerBottomBar_Online : public CVCRContainerBottomBar {
public:
    CVCRContainerBottomBar_Online(CWnd* parent, CRecorder* recorder);
};

// The bar of a media page (6613 to 6616), not yet created; null for another page.
CVCRContainerBottomBar* MakeMediaPageBar(UINT page, CWnd* parent, CRecorder* recorder);
UINT MediaPageBarTemplate(UINT page);
