// The denoiser panel's grab of a noise sample from the object under a
// position: a short stretch of the object's source copied into the noise
// sample project, which becomes the learned print.
#include "restoration/DenoiserPanel.h"

#include "restoration/DspParameterSet.h"
#include "restoration/ObjectEffects.h"

#include "editing/SampleCopy.h"
#include "import/WaveProjects.h"
#include "listeners/ViewServices.h"

#include "audio/Playback.h"
#include "audiofx/AudioEffChain.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// The grab's lengths, in 1/10000 s: the automatic one and the bounds.
constexpr int32_t kAutoGrabLength = 2500;
constexpr int32_t kShortestGrab = 1000;
constexpr int32_t kLongestGrab = 25000;
// "The start of the play cursor cannot lie between two objects!"
constexpr UINT kNoObjectAtPosition = 115;

// The audio host's states while a grab copies: 0 and 2 mark the grab, 1 is
// the run flag a cancel clears. They are set back on every way out.
class GrabStates {
public:
    GrabStates()
    {
        for (int index : {0, 1, 2})
            m_host.SetGlobalState(index, 1);
    }
    ~GrabStates()
    {
        m_host.SetGlobalState(0, 0);
        m_host.SetGlobalState(2, 0);
        m_host.SetGlobalState(1, 1);
    }
    GrabStates(const GrabStates&) = delete;
    GrabStates& operator=(const GrabStates&) = delete;
    bool Cancelled() const { return m_host.GetGlobalState(1) == 0; }

private:
    CAudioHost& m_host = CAudioHost::Program();
};

// The grab's length in 1/10000 s: "Length", or the automatic length.
int32_t GrabLengthOf(CAudioEffect* denoiser)
{
    const bool automatic = denoiser->GetParameterValueById(4) == 1.0f; // "AutoLengthFlag"
    const auto length = automatic ? kAutoGrabLength : static_cast<int32_t>(denoiser->GetParameterValueById(3));
    return std::clamp(length, kShortestGrab, kLongestGrab);
}

// The grab's frames as the object plays them, resampled by 1/f into the
// noise sample project (the rate the factor gives, when a project can run
// at it: a rate adaption; else the source's). The frames were copied into
// a project of the never-listed temporary name, freed here.
ProjektInfo* ConvertGrabByFactor(ProjektInfo* source, ProjektInfo* grabbed, double f)
{
    const auto length = static_cast<int32_t>(std::lround(double(grabbed->pi_Size) / f));
    ProjektInfo* sample = length > 0 ? CreateNoiseSampleInfo(source, length, 0) : nullptr;
    if (sample) {
        const auto rate = static_cast<int32_t>(std::lround(source->pi_Periods / f));
        if (IsSupportedSampleRate(rate)) {
            sample->pi_Periods = rate;
            for (SampleInfo* s = FirstEntry<SampleInfo>(&sample->pi_SampleInfoList); s; s = NextEntry(s))
                s->si_Rate = rate;
        }
        SampleInfo* from = FirstEntry<SampleInfo>(&grabbed->pi_SampleInfoList);
        for (SampleInfo* to = FirstEntry<SampleInfo>(&sample->pi_SampleInfoList); from && to && g_nRunFlag;
             from = NextEntry(from), to = NextEntry(to)) {
            if (to->si_BytesPerSample == 1)
                ResampleByte(from, to, 1.0 / f);
            else if (to->si_BytesPerSample == 4)
                ResampleFloat(from, to, 1.0 / f);
            else
                ResampleShort(from, to, 1.0 / f);
        }
        MarkProjektChanged(sample, __FILE__, __LINE__);
    }
    // The copy was never saved: its files go by its name.
    FreeSampleInfoAndFiles(grabbed);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(NoiseSampleFolder(), error))
        if (entry.path().stem() == kTemporaryNoiseSample)
            std::filesystem::remove(entry.path(), error);
    return sample;
}

// MIDI material has no noise to grab: a wave project's own, or the first
// selected object's of an arrangement.
bool IsMidiMaterial(ProjektInfo* project)
{
    if (project->pi_Kind == PROJEKT_KIND_WAVE)
        return (project->pi_MediaFlags & MF_MIDI) != 0;
    PlayListEntry* object = FindFirstSelectedObjectAndTrack(project, nullptr);
    return object && object->ple_PI && (object->ple_PI->pi_MediaFlags & MF_MIDI);
}

// The grab's time factor: the object's sample-rate adaption.
float GrabFactorOf(PlayListEntry* object) { return GetPlayListEntryTimeFactor(object, TIME_FACTOR_RATE_ADAPTION); }

bool IsScaled(float f) { return std::fabs(f - 1.0f) > 1e-6f; }

// n frames from `from` of the source in the noise sample project, as the
// object with time factor f plays them.
ProjektInfo* CopyNoiseSample(ProjektInfo* source, int64_t from, int64_t n, float f)
{
    const bool scaled = IsScaled(f);
    ProjektInfo* sample = scaled ? CreateWaveProjectLike(source, static_cast<int32_t>(n), kTemporaryNoiseSample,
                                                         NoiseSampleFolder().c_str(), false)
                                 : CreateNoiseSampleInfo(source, static_cast<int32_t>(n), 0);
    if (!sample)
        return nullptr;
    CopyTracksRange(source, sample, from, n, 0, 0);
    return scaled ? ConvertGrabByFactor(source, sample, f) : sample;
}

// The object's frames under the position, `length` (1/10000 s) long; null
// when they leave the object's part of its sample.
ProjektInfo* CopyNoiseSampleAt(PlayListEntry* object, int32_t length, int32_t position)
{
    ProjektInfo* source = object->ple_PI;
    if (!source)
        return nullptr;
    const float f = GrabFactorOf(object);
    auto n = static_cast<int64_t>(source->pi_Periods * double(length) * 0.0001);
    if (IsScaled(f))
        n = static_cast<int64_t>(double(n) * f);
    const auto t = static_cast<int64_t>(f * double(position - object->ple_StartZeit)) + object->ple_StartSample;
    if (t < object->ple_StartSample || t + n > object->ple_EndSample || n <= 0)
        return nullptr;
    return CopyNoiseSample(source, t, n, f);
}

} // namespace

void CDSP1::FinishGrab(ProjektInfo* sample, ProjektInfo* playingBefore)
{
    SetNoisePrintEntry(nullptr);
    m_pTempNoiseSample = m_pNoiseSample = sample;
    m_pEngine->m_pNoisePrint->m_nSelectedSample = m_nNoisePrintSel;
    if (playingBefore && playingBefore != m_pProject)
        StopPlaying();
    if (sample)
        TakeNoisePrintBackup(sample);
}

void CDSP1::KeepGrabbedSample(ProjektInfo*& sample, bool cancelled)
{
    if (!sample)
        return;
    if (cancelled) {
        FreeSampleInfoAndFiles(sample);
        sample = nullptr;
        return;
    }
    StrCopySafe(sample->pi_InitialFileName, kLearnedPrint, sizeof sample->pi_InitialFileName);
    GetViewServices().ResetViewScrollPositions(sample);
    (void)SaveProjektChanges(sample, 0);
    ActivateProjektWindow(m_pProject);
}

void CDSP1::GrabNoiseSampleAt(CAudioEffect* denoiser, int32_t position)
{
    ProjektInfo* playingBefore = GetPlayingProject();
    if (IsPlaying(nullptr, 0))
        StopPlaying();
    ActivateProjektWindow(m_pProject);
    if (!m_pProject || !denoiser || IsMidiMaterial(m_pProject))
        return;
    ReleaseTempNoiseSample();
    const RangeInfoRecord& range = m_pProject->RangeInfo;
    position = position < 0 ? range.ri_Left : std::max(range.ri_Left, std::min(position, range.ri_Right));
    GrabStates states;
    ProjektInfo* sample = nullptr;
    if (PlayListEntry* object = FindObjectHoldingEffect(m_pProject, denoiser, &position))
        sample = CopyNoiseSampleAt(object, GrabLengthOf(denoiser), position);
    else
        ShowMessageId(kNoObjectAtPosition, MB_OK);
    KeepGrabbedSample(sample, states.Cancelled());
    FinishGrab(sample, playingBefore);
}

void CDSP1::GrabNoiseSample(ProjektInfo* source, PlayListEntry* object)
{
    if (!source || !object || !m_pProject)
        return;
    ProjektInfo* playingBefore = GetPlayingProject();
    GrabStates states;
    ProjektInfo* sample = object->ple_SI ? CopyNoiseSample(source, 0, source->pi_Size, GrabFactorOf(object)) : nullptr;
    if (sample) {
        int32_t rate = 0;
        if (CAudioEffect* denoiser = m_pEngine->m_pDenoiserEffect;
            denoiser && denoiser->GetAudioProperty(1, &rate) == 0 && rate > 0 && rate != sample->pi_Periods)
            sample = ConvertNoiseSampleRate(sample, rate);
    }
    KeepGrabbedSample(sample, states.Cancelled());
    FinishGrab(sample, playingBefore);
}
