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
#include <string>
#include <vector>

class CComboBox;
class CWnd;
struct PlayListEntry;
struct ProjektInfo;
struct TempoStretchContext;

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
};

struct BpmDialogState {
    CWnd* finder = nullptr;
    CWnd* wizard = nullptr;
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
    // The tempo context the dialogs read is guarded by TempoDialogLock
    // (tempo/TempoAnalysis.h), which the live analysis takes per buffer.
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
CWnd* GetOpenTempoDialog();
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
// Bit 0x2 tells that the tempo is locked in.
void SetLockText(const std::string& text);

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
