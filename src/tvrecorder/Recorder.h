// The TV recorder window. In recorder mode it takes the place of the video
// monitor: it is the program's monitor window (its CGraphics part) and the
// capture engine that drives the recorder's device. It shows the live
// picture of the device in its preview monitor, keeps the program-wide
// recorder state, the projects its recordings made and, while it lives,
// its own video settings for new projects (put back when it goes).
#pragma once

#include "capture/CaptureEngine.h"
#include "capture/RemoteControlDialog.h"
#include "monitor/Graphics.h"
#include "platform/win32/Sync.h"
#include "tvrecorder/RecorderPreviewMonitor.h"

#include <cstdint>
#include <memory>
#include <vector>

class CVideoRecorderINFO;
struct ProjektInfo;

constexpr UINT IDD_RECORDER = 4154;
// Window commands of the recorder.
constexpr UINT ID_RECORDER_CLOSE = 4283, ID_RECORDER_CLOSE_MC = 6618, ID_RECORDER_MINIMIZE = 4855,
               ID_RECORDER_MAXIMIZE = 4856, ID_RECORDER_RESTORE = 4857, ID_RECORDER_FULLSCREEN = 4951;
// The button of the bottom bar that starts and stops a recording.
constexpr UINT ID_RECORDER_RECORD = 4185;

// The program settings a recorder overrides while it lives, copied when it
// is made and written back when it goes.
class CRecorderOriginalSettingsKeeper {
public:
    CRecorderOriginalSettingsKeeper();
    virtual ~CRecorderOriginalSettingsKeeper();
    CRecorderOriginalSettingsKeeper(const CRecorderOriginalSettingsKeeper&) = delete;
    CRecorderOriginalSettingsKeeper& operator=(const CRecorderOriginalSettingsKeeper&) = delete;

    // The recorder's own values: a PAL or NTSC picture of 720 pixels, 4:3,
    // the recorder's preview precision, stretched when maximised, no
    // anti-cropping frame.
    static void ApplyRecorderValues(bool ntsc);

private:
    int32_t m_videoMonitorMaximized, m_ddrawStretchForMaximized, m_videoOptimizationMode,
        m_keepAspRatioForVideoMonitor;
    int32_t m_width, m_height;
    double m_aspectRatio, m_frameRate;
    int32_t m_realtimePrecision, m_antiCroppingShowFrame;
};

// The recorder's preview precision.
constexpr int32_t RECORDER_REALTIME_PRECISION = 0x20001;

class CRecorder : public CRemoteControlDialog<CGraphics>, public CCaptureEngine {
public:
    CRecorder();
    ~CRecorder() override;

    BOOL OnInitDialog() override;

    // The state switch: the live preview comes back in the live and
    // recording states.
    void SetRecorderState(int32_t state);
    // Restarts the live preview of the device (unless keep is set) for the
    // live and recording states.
    using CCaptureEngine::StartPreview;
    void StartPreview(int keep);
    // Opens the device of the recorder settings and goes live; false when
    // the user gave up on a missing device.
    bool GoLive();

    // Answers 0 when the user chose to keep the recorder, 1 when it may go.
    int PrepareLeave();
    void OnCloseRequest();
    void EnableLayout(bool on) { m_bLayoutEnabled = on; }
    bool IsLayoutEnabled() const { return m_bLayoutEnabled; }
    // Non-zero while a channel change holds the window commands back.
    int IsBusy();
    bool IsBurnAfterRecord() const;
    void SetBurnAfterRecord(bool on);

    CRecorderPreviewMonitor* GetRecorderPreviewMonitor() const;
    // The recording projects of this window, oldest first; the newest that
    // is still a loaded project.
    const std::vector<ProjektInfo*>& RecordProjects() const { return m_RecordProjects; }
    void AddRecordProject(ProjektInfo* project) { m_RecordProjects.push_back(project); }
    ProjektInfo* GetLastValidRecordProject() const;
    void SetTuning(bool tuning) { m_bTuning = tuning; }
    CVideoRecorderINFO* InfoWindow() const { return m_pInfoWnd; }
    void SetInfoWindow(CVideoRecorderINFO* info) { m_pInfoWnd = info; }
    void ForgetInfoWindow(const CVideoRecorderINFO* info)
    {
        if (m_pInfoWnd == info)
            m_pInfoWnd = nullptr;
    }

protected:
    CGraphicsPreviewMonitor* MakePreviewMonitor() override { return new CRecorderPreviewMonitor; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool OnRecorderCommand(UINT command);
    void GivePreviewWindowToEngine();
    void PlaceAtDefaultRect();

    CRITICAL_SECTION m_CaptureLock;
    CVideoRecorderINFO* m_pInfoWnd = nullptr;
    int m_bTuning = 0;
    bool m_bLayoutEnabled = true;
    bool m_bCaptureStartFailed = false;
    std::vector<ProjektInfo*> m_RecordProjects;
    std::unique_ptr<CRecorderOriginalSettingsKeeper> m_SettingsKeeper;
};

// ---- the program's ways to the recorder ----------------------------------------------------

// The video monitor when it is the recorder window, else null.
CRecorder* GetRecorderWindow();
bool IsRecorderMode();
// Recorder mode on the TV or recordings page of the media centre.
bool IsMediaCenterStartMode();
// Recorder mode with the picture from a project (states 2 and 4).
bool IsRecorderTimeshiftActive();
// Recorder mode with a digital tuner live or recording (states 5 and 6).
bool IsRecorderDigitalLiveActive();
// A recording runs (states 3, 4 and 6), recorder or not.
bool IsRecorderRecording();
CCaptureEngine* GetRecorderCaptureEngine();

// Enters recorder mode: the recorder window replaces the video monitor and
// goes live. A second call only marks the program as started for the recorder.
void SwitchToRecorderMode();
// Leaves recorder mode unless the user keeps it; closes the program when
// asked, except when a program started for the recorder still has to
// process its recordings.
void LeaveRecorderMode(bool closeProgram);
// Whether leaving closes the program (with the close request of the user).
bool LeavingClosesProgram(bool closeProgram);
// The smallest window that shows a whole PAL or NTSC picture with the
// recorder's bars; -1, -1 without recorder.
SIZE GetRecorderMinimumSize();
// The automatic processing of recordings the capture options ask for.
void FinishRecorderSession(ProjektInfo* project);

// Fills the recorder's entries of the recorder services.
void InstallRecorderServices();
