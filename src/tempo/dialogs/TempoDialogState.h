// The state the tempo and bar wizard and the tempo finder share: which of
// them is open, the option word, the lock text, the analysis result with
// its navigation through the tempo alternatives and their beat phases, the
// colours and the lists the manipulations and the beat drawing use. Only
// one tempo dialog is used at a time.
#pragma once

#include "platform/mfc/String.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Types.h"

#include <climits>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CBrush;
class CComboBox;
class CDC;
class CWnd;
class YJ_Status;
struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;
struct TempoStretchContext;

// What the shared state asks of an open tempo dialog (the finder or the
// wizard): its window, status display, wave project and wave view, and the
// displays that follow the analysis.
class TempoDialogHost {
public:
    virtual ~TempoDialogHost() = default;
    virtual CWnd& DialogWindow() = 0;
    virtual YJ_Status* StatusDisplay() = 0;
    virtual ProjektInfo* WaveProject() = 0;
    // The sample whose visible range is the wave view.
    virtual SampleInfo* ViewRecord() = 0;
    virtual bool RedrawWave() = 0;
    virtual void RefreshTempoDisplay() = 0;
    virtual void ShowClickState() = 0;

    int32_t firstBarStart = INT_MAX;
    int32_t viewSpan = 0;
};

// What the analysis found and what the dialogs chose of it.
struct TempoAnalysisResult {
    int32_t tapStart = 0, tapEnd = 0, tapSpan = 0, tapCount = 0;
    int32_t status = 0;
    float tempo = 0;
    int32_t beatAnchor = 0, anchorSecond = 0, anchorThird = 0;
    int32_t currentAlternative = 0;
    int32_t phaseEntryInUse = -999;
    int32_t currentPhase = 0;
    int32_t barStartBeat = 0, barStartCopy = 0;
    int32_t analysisStart = 0, analysisEnd = 0;
    int32_t firstBeat = -999; // the first beat the live analysis clicked; -999: none
};

struct BpmDialogState {
    TempoDialogHost* finder = nullptr;
    TempoDialogHost* wizard = nullptr;
    uint32_t flags = 1;
    std::string lockText;
    TempoAnalysisResult result, savedResult;
    bool analysisDone = false;
    bool resultTaken = false;
    int32_t playPosition = -1;
    ProjektInfo* arrangement = nullptr;
    PlayListEntry* object = nullptr;
    PlayListEntry* newObject = nullptr;
    double resultTempo = 0;
    std::string mixdownFile;
    int32_t mixdownTrack = -1;
    int64_t mixdownStart = 0, mixdownEnd = 0;
    std::vector<int32_t> positions, beatKinds, taps;
    bool collecting = false;
    bool barsShown = false;           // the wizard's bar pages colour the bar starts
    bool collectionCancelled = false; // the last collection was stopped by Escape
    std::recursive_mutex lock;
    CBrush* greenBrush = nullptr;
    CBrush* redBrush = nullptr;
    // The tap run: phase -1 idle, then 0, 1, 2, ... per tap.
    int32_t tapPhase = -1;
    uint32_t firstTapTime = 0, secondTapTime = 0;
    int32_t firstTapPosition = 0, secondTapPosition = 0;
    bool clickOn = false;
    UINT_PTR playbackTimer = 0;
    bool firstTick = false;
    COLORREF waveColour = 0, backgroundColour = RGB(192, 192, 192);
    COLORREF firstChosenColour = 0, secondChosenColour = RGB(192, 192, 192);
    uint32_t ticks = 0, firstTickTime = 0;
    int32_t waveViewWidth = 330750;
    int32_t beatsPerBar = 4;
    int32_t gridSampleRate = 44100;
    int32_t playPositionMultiplier = 1;
};

BpmDialogState& GetBpmDialogStateRecord();
// The open finder, else the open wizard, else null.
TempoDialogHost* GetOpenTempoHost();
CWnd* GetOpenTempoDialog();
// The open dialog's wave project and wave view record; null without one.
ProjektInfo* GetTempoWaveProject();
SampleInfo* GetTempoViewRecord();
int32_t GetFirstBarStart();
void SetFirstBarStart(int32_t position);
int32_t GetTempoViewSpan();
void SetTempoViewSpan(int32_t span);

// Notifications of the open dialogs, the finder first; ignored when none is open.
void NotifyStatusRange(int first, int last, int position);
// An Escape key press noticed here stops the running analysis.
void NotifyStatusPosition(TempoStretchContext& context, int position);
void NotifyStatusText(const char* text);
void NotifyStatusReset();
// The wizard's answer when it is open, else the finder's; false without a dialog.
bool RedrawTempoWave();
void RefreshTempoDisplays();
void ShowTempoClickState();
// Appended only after the last entry.
void AppendBarPosition(int32_t position);
// The views and the model ask through the tempo services which tempo dialog is open.
void InstallTempoDialogServices();
void RemoveTempoDialogServices();

// The level the live analysis plays the object's music at: the master
// level with the object's track and object volumes, 0.5 without an
// arrangement (option 0x8).
float ComputeMusicGain(ProjektInfo* project, PlayListEntry* object);

bool TestBpmWizardFlag(uint32_t bits);
void SetBpmWizardFlag(uint32_t bits);
void ClearBpmWizardFlag(uint32_t bits);
void ResetBpmDialogState();
void ClearTapResults();
// The brushes go, the analysis buffers are freed and the run flags are
// left ready for the next run.
void ReleaseDialogResources(TempoStretchContext& context);
// The tempo found, or, for a wizard started from existing beat markers
// without a result, the stored tempo of the open dialog's wave project.
double GetBpmResultTempo();
void SetAnalysisStartSample(int32_t position);
void SetAnalysisEndSample(int32_t position);
// Bit 0x2 tells that the tempo is locked in.
void SetLockText(const std::string& text);
// The analysis' status line ("Locked ..., Tapped ...") becomes the lock
// text; nothing while the analysis has written none.
void TakeAnalysisStatusLine(const TempoStretchContext& context);
// The lock and tempo displays: text drawn transparent over the green brush
// (locked) or the red one; the brushes are made on first use.
HBRUSH LockDisplayBrush(CDC* dc, bool green);

// Clamps into the bar; true when the beat needed no clamping.
bool SetBarStartBeat(TempoStretchContext& context, int beat, int beatsPerBar);
int GetBarStartBeat();

bool GetCurrentTempoAlternative(const TempoStretchContext& context, int& index, int& count);
bool SelectTempoAlternative(TempoStretchContext& context, int index);
void StepTempoAlternative(TempoStretchContext& context);
bool FindTempoAlternative(TempoStretchContext& context, float low, float high, bool select);
bool DoubleTempoAlternative(TempoStretchContext& context, bool select);
bool HalveTempoAlternative(TempoStretchContext& context, bool select);

bool GetBeatPhaseInfo(const TempoStretchContext& context, int& phase, int& count);
// k < 0: the next phase, wrapping after the count.
void SelectBeatPhase(TempoStretchContext& context, int k);
void SelectPreviousBeatPhase(TempoStretchContext& context);
void RestoreAutomaticResult();

void FillTempoAlternativeCombo(const TempoStretchContext& context, CComboBox& combo);
void SelectCurrentTempoInCombo(const TempoStretchContext& context, CComboBox& combo);
void OnTempoComboChanged(TempoStretchContext& context, CComboBox& combo);
void FillBeatPhaseCombo(const TempoStretchContext& context, CComboBox& combo);
void SelectCurrentBeatPhaseInCombo(const TempoStretchContext& context, CComboBox& combo);
void OnBeatPhaseComboChanged(TempoStretchContext& context, CComboBox& combo);
