#include "tempo/dialogs/BpmWizardEntry.h"

#include "tempo/SoundOnsets.h"
#include "tempo/StretchDiagnostics.h"
#include "tempo/dialogs/DlgBPMWizzard.h"
#include "tempo/dialogs/TempoArrangement.h"
#include "tempo/dialogs/TempoDialogFlags.h"
#include "tempo/dialogs/TempoDialogState.h"

#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "audiofx/TempoSettings.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/SettingsServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/MixerServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kSplitFileTempo = 0x800, kAdaptFileTempo = 0x1000;
constexpr uint32_t kFirstOnly = 0x1000000;
constexpr uint32_t kSavedFirstOnly = 0x200; // of the wizard's option word

// W's marker of the name, created when missing, flagged as the tempo dialogs' own.
MarkerListEntry* RangeMarker(ProjektInfo* wave, const char* name, int32_t type, int32_t position)
{
    MarkerListEntry* marker = FindCursorEntryByName(wave, name);
    if (!marker) {
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = position;
        placement.mp_Name = name;
        marker = NewCursorEntry(wave, type, &placement, nullptr);
    }
    if (marker) {
        marker->mle_Flags |= 0x200;
        marker->mle_StartSample = position;
    }
    return marker;
}

bool LengthRefused(int32_t seconds, bool limited, bool tell)
{
    if (!limited || (seconds >= kWizardShortestSeconds && seconds <= kWizardLongestSeconds))
        return false;
    if (tell) {
        char text[200];
        std::snprintf(text, sizeof text,
                      LoadResStringDefault(2123, "File length is out of handled range of %d seconds to %d minutes."),
                      kWizardShortestSeconds, kWizardLongestSeconds / 60);
        ShowMessage(text);
    }
    return true;
}

bool HoldsVisualObjects(ProjektInfo* project)
{
    for (auto* t = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); t; t = NextEntry(t))
        for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
            if (ObjectMediaFlags(o) & MF_VISUAL_MASK)
                return true;
    return false;
}

void SetOptionFlags(ProjektInfo* project, bool startWithBeats, int options)
{
    if (project) {
        if (startWithBeats)
            SetBpmWizardFlag(kStartWithBeats);
        if (HoldsVisualObjects(project))
            ClearBpmWizardFlag(kSplitFileTempo | kAdaptFileTempo);
        else
            SetBpmWizardFlag(kSplitFileTempo | kAdaptFileTempo);
    }
    if (TestBpmWizardFlag(kAdaptFileTempo))
        ClearBpmWizardFlag(kAdaptByChange);
    else
        SetBpmWizardFlag(kAdaptByChange);
    SetBpmWizardFlag(0x400 | 0x100 | kWriteMarkers);
    ClearBpmWizardFlag(0x10 | 0x20 | 0x40);
    if (options & kWizardKeepAllChecked)
        SetBpmWizardFlag(kKeepAll);
    else if ((options & kWizardFirstOnlyChecked) ||
             (GetSettingsServices().GetWord(SettingWord::BpmWizardOptionWord) & kSavedFirstOnly))
        SetBpmWizardFlag(kFirstOnly);
}

void SetObjectFactor(ProjektInfo* arrangement, PlayListEntry* object, double factor)
{
    SetPlayListEntryTSPSResParams(object, factor, 0, kStretchFlags, arrangement);
    ApplyObjectTimeFactor(arrangement, object, false);
    GetViewServices().RedrawArrangement(arrangement, 0);
}

} // namespace

float OpenBPMWizzard(TempoStretchContext& context, ProjektInfo* wave, ProjektInfo* arrangement, bool startWithBeats,
                     int options)
{
    if (wave && ((wave->pi_MediaFlags & MF_MIDI) || !(wave->pi_MediaFlags & (MF_MEMORY | MF_FILE | MF_WAVEFILE))))
        return 0;
    GetUsageCounterServices().CountUse("BPMWizard", "MODULES", 0, 1, 1);
    float result = 0;
    SampleInfo* first = wave ? FirstEntry<SampleInfo>(&wave->pi_SampleInfoList) : nullptr;
    if (!wave || wave->pi_Periods <= 0) {
        EmitStretchDiagnostic("OpenBPMWizzard: PI error");
    } else if (!first) {
        EmitStretchDiagnostic("OpenBPMWizzard: SI error");
    } else {
        ResetBpmDialogState();
        BpmDialogState& s = GetBpmDialogStateRecord();
        s.arrangement = arrangement;
        s.object = arrangement ? GetCurrentOrFirstSelectedObject(arrangement) : nullptr;
        PlayListEntry* object = s.object;
        ClearBpmWizardFlag(kStartWithBeats | kNoArrangement);
        ProjektInfo* project = arrangement;
        if (!project) {
            project = GetMainFrameServices().GetCurrentProject();
            SetBpmWizardFlag(kNoArrangement);
        }
        SetOptionFlags(project, startWithBeats, options);
        if (IsPlaying(nullptr, 0))
            StopPlaying();
        const RangeInfoRecord keptRange = wave->RangeInfo;
        wave->pi_ShowGrid = 1;
        wave->pi_RasterOn = 0;
        wave->pi_TimeUnit = kBarGridTimeUnit;
        wave->pi_RasterType = 0;
        wave->RangeInfo.ri_Left = 0;
        wave->RangeInfo.ri_Right = wave->pi_Size;
        const int32_t rate = wave->pi_Periods;
        const bool limited = !(options & kWizardNoLimits);
        int32_t seconds = wave->pi_Size / rate;
        s.waveViewWidth = seconds > kWizardShortestSeconds ? 7 * rate : wave->pi_Size;
        if (object) {
            wave->RangeInfo.ri_Left = ObjectSourceStart(object);
            wave->RangeInfo.ri_Right = ObjectSourceEnd(object);
            seconds = (wave->RangeInfo.ri_Right - wave->RangeInfo.ri_Left) / rate;
        }
        float factor = 1.0f;
        bool skipped = LengthRefused(seconds, limited, object != nullptr);
        if (!skipped) {
            if (object) {
                factor = static_cast<float>(GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER, arrangement));
                if (factor != 1.0f) {
                    SetObjectFactor(arrangement, object, 1.0);
                    SetBpmWizardFlag(kStretchToRestore);
                }
            }
            SetAnalysisStartSample(0);
            SetAnalysisEndSample(wave->pi_Size);
            RangeMarker(wave, "S", 1, wave->RangeInfo.ri_Left);
            RangeMarker(wave, "E", 2, wave->RangeInfo.ri_Right);
            s.waveViewWidth = std::min(s.waveViewWidth, wave->RangeInfo.ri_Right - wave->RangeInfo.ri_Left);
        }
        if (!skipped && arrangement && object) {
            wave->RangeInfo.ri_Left = ObjectSourceStart(object);
            wave->RangeInfo.ri_Right = ObjectSourceEnd(object);
            MarkerListEntry* start = FindStartMarker(arrangement);
            if (start && start->mle_StartSample > object->ple_StartZeit &&
                start->mle_StartSample < object->ple_EndZeit && limited) {
                const int answer = GetRequesterServices().AskThreeButtons(
                    LoadResStringDefault(2124, "Do you want to use the start marker as start for analysing?"), 1638,
                    1940, 1583);
                if (answer == 1)
                    wave->RangeInfo.ri_Left += start->mle_StartSample - object->ple_StartZeit;
                else if (answer != 2)
                    skipped = true;
            }
            RangeMarker(wave, "S", 1, wave->RangeInfo.ri_Left);
            RangeMarker(wave, "E", 2, wave->RangeInfo.ri_Right);
            SetAnalysisStartSample(wave->RangeInfo.ri_Left);
            SetAnalysisEndSample(wave->RangeInfo.ri_Right);
            if (!skipped)
                skipped = LengthRefused((wave->RangeInfo.ri_Right - wave->RangeInfo.ri_Left) / rate, limited, true);
        }
        bool applied = false;
        if (!skipped) {
            CDlgBPMWizzard dialog(context, wave, first, CWnd::FromHandle(GetMainFrameServices().GetMainFrameHwnd()),
                                  options);
            s.wizard = &dialog;
            applied = dialog.DoModal() == IDOK;
            s.wizard = nullptr;
            if (applied)
                result = static_cast<float>(GetBpmResultTempo());
            ReleaseDialogResources(context);
        }
        if (!s.newObject || s.newObject == object) {
            if (TestBpmWizardFlag(kStretchToRestore) && factor != 1.0f) {
                SetObjectFactor(arrangement, object, factor);
                ClearBpmWizardFlag(kStretchToRestore);
            }
            wave->RangeInfo = keptRange;
            if (applied && arrangement) {
                CreateUndoProjekt(arrangement);
                MarkProjektChanged(arrangement, __FILE__, __LINE__);
            }
        }
    }
    if (HWND frame = GetMainFrameServices().GetMainFrameHwnd()) {
        ::InvalidateRect(frame, nullptr, TRUE);
        ::UpdateWindow(frame);
    }
    if (ProjektInfo* mixer = GetMixerServices().GetMixerProject())
        GetViewServices().RedrawArrangement(mixer, 0);
    ClearTapResults();
    return result;
}
