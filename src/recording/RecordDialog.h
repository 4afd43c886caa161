// The base of every dialog that records audio: the record settings
// (device, rate, channels, RAM or hard disk, playback during the recording,
// recording into the arrangement), the input monitor, the record and stop
// commands on the first record unit with the take handling, the time and
// capacity display, the two level bars, and the question whether a take is
// used.
#pragma once

#include "recording/TakeView.h"

#include "audio/RecordUnit.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>

// The take's marked range: its start and end markers and the block.
void MarkTakeRange(ProjektInfo* take, int32_t start, int32_t end);
// Offers an 8- or 16-bit wave project as a wave file in the export folder,
// which follows the folder chosen.
void ExportProjectAsWave(ProjektInfo* project);

// Rate indexes of the rate buttons and the rate of each.
int32_t RateOfIndex(int32_t index);
int32_t IndexOfRate(int32_t rate);

class Rec : public CZQPako_BeautyDialog, public RecordWindowLink {
public:
    Rec(UINT templateId, CWnd* parent);
    ~Rec() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void StopRecording() override;
    void ShowLevels(RecordUnit* unit) override;
    void UpdateTimeDisplay() override;

    // 0 discard, 1 keep, 3 discard and record again.
    int AskUseRecording(ProjektInfo* target, int mode, bool flag);
    // A change of storage or channels asks for a new take file (0); a
    // wave-file change only warns (1).
    int ReportRecordModeChange(ProjektInfo* target, uint32_t flags) override;
    void SetRateIndex(int32_t index);
    void StartMonitor();
    void StopMonitor();
    void UpdateFormatDisplay();
    void RecordCommand();
    void StopCommand();
    // The take's file (a wave file, or a RAM project's name) and the
    // arrangement's file, asked in save requesters; false when cancelled.
    bool ChooseTakeFile();
    bool ChooseArrangementFile();

    RecordUnit* Unit() const { return GetRecordUnit(0); }
    // The client rectangle where the take is drawn; false without one.
    bool TakeArea(RECT* area);
    // The take becomes the one shown, marked and in view as a whole.
    void ShowTake(ProjektInfo* take);

    int32_t rateIndex = 2;
    int32_t rate = 44100;
    bool playDuringRecord = false;
    // In a window with control 8161, playing during a recording is switched
    // on (0) or off (1) each time the window shows; other values leave it.
    int32_t playDuringDefault = 1;
    bool option800 = false;
    int32_t channelMode = 2; // 0 mono, 1 two mono tracks, 2 stereo
    int32_t storage = -1;    // 0 hard disk, 1 RAM
    bool convert441 = false;
    int64_t fileStart = 0;
    bool noLevelBars = false;
    bool keepTake = false;
    // The user agreed to overwrite the chosen take file.
    bool overwriteConfirmed = false;
    int32_t recordDevice = 0;
    int64_t maxRecordMs = 3600000;
    ProjektInfo* displayProject = nullptr;
    // The frames of displayProject in view (in the take's area, control 854).
    TakeView takeView;
    // A window made with Create (the record window) is destroyed at its
    // end; a modal one ends its dialog.
    bool modeless = false;
    // The level bars' peak hold (0..32767) and the value shown.
    int32_t peakHold[2] = {0, 0};
    int32_t shownLevel[2] = {0, 0};

protected:
    void OnPaint();
    void OnShowWindow(BOOL show, UINT status);
    void OnTimer(UINT_PTR id);
    void OnRecord() { RecordCommand(); }
    void OnStop() { StopCommand(); }
    void OnDeviceChosen();
    void OnStereo();
    void OnMono();
    void OnRate(UINT id);
    void OnDisk();
    void OnRam();
    void OnMonitorToggle();
    void OnMarker();
    void OnOption800();
    void OnPlayDuring();
    // Buttons that switch playing during a recording on and off whatever its box shows.
    void OnPlayDuringOn() { SetPlayDuring(true); }
    void OnPlayDuringOff() { SetPlayDuring(false); }
    void SetPlayDuring(bool on);
    void OnIntoArrangement();
    void OnDriverRate();
    void OnConvert441();
    void OnResetPeaks();
    void OnDeviceCaps();
    void OnChooseTake() { ChooseTakeFile(); }
    void OnChooseArrangement() { ChooseArrangementFile(); }
    void OnTimeDisplay() { UpdateTimeDisplay(); }
    void OnMaxTimeDone();
    void OnRateDone();
    void OnMarkerTextDone();
    void SetupOnShow();
    void UpdateTakePath();
    void UpdateElapsed();
    void ResetLevelBars();
    void DrawLevelBars(CDC* dc);
    void EnableRecordControls(bool enable);
    void EndRecordDialog(int result);
    DECLARE_MESSAGE_MAP()

private:
    bool firstTick_ = false;
};

// Lower thresholds of the 20 segments of a level bar.
int32_t LevelSegmentThreshold(int segment);
