// The denoiser panel's noise print files: loading the selected print (at
// the denoiser's rate, with its additions), applying a selection, and the
// refresh and activation of the panel.
#include "restoration/DenoiserPanel.h"

#include "restoration/DspParameterSet.h"
#include "restoration/EngineBuffers.h"
#include "restoration/NoisePrintLearning.h"
#include "restoration/NoiseSampleAdditions.h"
#include "restoration/SpectrumView.h"

#include "editing/ResampledCopies.h"
#include "import/FileKinds.h"
#include "import/WaveProjects.h"
#include "projectfiles/MediaProjects.h"
#include "projectfiles/ProjectLoader.h"

#include "audio/PlayUnit.h"
#include "audio/Playback.h"
#include "audiofx/AudioEffect.h"
#include "audiofx/VirtualAudioEffect.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/ScopedAssign.h"
#include "core/TextFormat.h"
#include "listeners/MixerServices.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

// LoadNoisePrintFile refills this on each call, also when no print could be opened; project is
// then null.
NoisePrintFileRecord g_NoisePrintFile;

namespace {

// The denoiser parameters of the print's spectrum range and its backup.
constexpr int32_t kSpektrMinId = 50, kSpektrMaxId = 51;
// OnNoisePrintSelected copies this pair over the active one when a learned print is chosen.
constexpr int32_t kSpektrMinBackupId = 24, kSpektrMaxBackupId = 25;
// The denoiser's text buffer that keeps the path of the loaded print.
constexpr int32_t kNoiseSamplePathBuffer = 18;

// A print is learned whole, and converted whole when its rate is not the
// denoiser's: longer ones are refused.
constexpr int32_t kMaxNoisePrintSeconds = 60;

// A print at a rate a project runs at and no longer than the ceiling.
bool IsUsableNoisePrint(const ProjektInfo* print)
{
    // At 44100 Hz the ceiling is 2646000 samples, and a print of exactly that length is still
    // accepted.
    if (IsSupportedSampleRate(print->pi_Periods) && print->pi_Size <= kMaxNoisePrintSeconds * print->pi_Periods)
        return true;
    TracePrintf("noise print %s: %ld samples at %ld Hz, not used\n", print->pi_FileName, long(print->pi_Size),
                long(print->pi_Periods));
    return false;
}

// Case is ignored here, unlike in AddLearnedEntryOfNoiseSample, which compares exactly.
bool IsLearnedEntry(const char* name)
{
    return !strcasecmp(name, kLearnedPrint) || !strcasecmp(name, kLearnedPrintOther);
}

// The print file of a name in the folder, its ".wav" in any case; the name
// with ".WAV" when there is none.
std::string PrintFilePath(const char* name)
{
    // The stem must match in case, the extension need not. A folder that cannot be opened gives an
    // empty loop, so the caller may get the path of a file that does not exist and learns of it
    // when loading.
    const std::string folder = NoiseSampleFolder();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().stem() == name && EndsWithExtension(entry.path().string(), ".wav"))
            return entry.path().string();
    return folder + name + ".WAV";
}

void StopOtherPlayback(ProjektInfo* project)
{
    // Playback of the given project itself goes on.
    if (ProjektInfo* playing = GetPlayingProject(); playing && playing != project)
        StopPlaying();
}

// The learned print's entry as the noise sample project names it.
void AddLearnedEntryOfNoiseSample(CDSP1& panel)
{
    // Without a noise sample project the list stays as it is.
    ProjektInfo* sample = FindNoiseSample(0);
    if (!sample)
        return;
    const bool own = !std::strcmp(sample->pi_InitialFileName, kLearnedPrint);
    panel.AddNoisePrintEntry(own ? kLearnedPrint : kLearnedPrintOther, kNoisePrintListId, &panel.m_nNoisePrintSel);
}

// Whether a print buffer holds anything among its first N/2 values.
bool HoldsPrint(const CFFTMBFX& e, int32_t id)
{
    // Only the N/2 bins of the current FFT length are looked at. A missing buffer counts as no
    // print, just like one full of zeros.
    const int32_t half = e.m_pFFTParams->m_nFFTLen / 2;
    const float* values = e.m_pParamSet->GetDenoiserBufferById(id, half);
    return values && std::any_of(values, values + half, [](float v) { return v != 0.0f; });
}

} // namespace

// A rate of 0 asks for no conversion. A project whose own rate is not known, or is already the
// wanted one, comes back as loaded, and a failed load gives null.
ProjektInfo* LoadAudioFileAsSample(const char* path, bool window, int32_t rate, bool closeConverted)
{
    ProjektInfo* project = LoadProject(path, LOAD_MODE_STANDALONE, nullptr, window ? LF_SHOW_ERRORS : 0, 0, -1, 120.0f,
                                       nullptr);
    if (project && rate > 0 && project->pi_Periods > 0 && project->pi_Periods != rate)
        return GetResampledWaveProject(project, rate, closeConverted);
    return project;
}

// Takes over the source only on success: it is closed once a converted project exists. On null it
// stays open and remains the caller's to close, as LoadNoisePrintAtDenoiserRate does.
ProjektInfo* CDSP1::ConvertNoiseSampleRate(ProjektInfo* project, int32_t rate)
{
    // Refused before the copy's folder is made.
    if (!project || !IsSupportedSampleRate(project->pi_Periods) || !IsSupportedSampleRate(rate))
        return nullptr;
    const std::string folder = WithTrailingSlash(JoinPathString(project->pi_DirName, "Resam"));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The project's own file name serves when no source name is set. Only the file part goes into
    // the new path, so the copy lands in the Resam folder wherever the source lies.
    const std::string source = project->pi_SourceFileName[0] ? project->pi_SourceFileName : project->pi_FileName;
    const std::string path = folder + GetFileNameString(ResampledFileName(source.c_str(), rate).c_str());
    ProjektInfo* converted = nullptr;
    // A copy left by an earlier call is opened instead of converting again, with rate 0 so that it
    // is not converted a second time. If it does not open, the result is null and no new copy is
    // made.
    if (std::filesystem::exists(path, error)) {
        converted = LoadAudioFileAsSample(path.c_str(), false, 0, false);
    } else if ((converted = CreateResampledCopy(project, rate, folder.c_str()))) {
        // Kept for the next print of this rate.
        converted->pi_Flags |= PI_FLAG_KEEP_FILES;
        for (SampleInfo* s = FirstEntry<SampleInfo>(&converted->pi_SampleInfoList); s; s = NextEntry(s))
            (void)FinishWaveFile(converted, s, -1);
    }
    // Should the result be the source project itself, closing it would leave the caller with a
    // closed project.
    if (converted && converted != project)
        CloseProjekt(project);
    return converted;
}

namespace {

// The print file opened, and converted when the denoiser runs at another
// rate; null, with nothing left open, when it is unusable or the
// conversion fails.
ProjektInfo* LoadNoisePrintAtDenoiserRate(CDSP1& panel, const std::string& path, CAudioEffect* denoiser)
{
    // A print is read from its file, never kept in memory by the loader.
    const ScopedAssign noMemoryLoad(g_nInMemoryLoadLimit, 0);
    ProjektInfo* print = LoadAudioFileAsSample(path.c_str(), false, 0, false);
    if (!print)
        return nullptr;
    // Tested before the conversion, which would otherwise have to work through a print of any
    // length.
    if (!IsUsableNoisePrint(print)) {
        CloseProjekt(print);
        return nullptr;
    }
    int32_t rate = 0;
    // Without a denoiser, or when the query fails or gives no positive rate, the print keeps its
    // own rate. A 44100 Hz print under a denoiser at 48000 Hz goes on to the conversion.
    if (!denoiser || denoiser->GetAudioProperty(1, &rate) != 0 || rate <= 0 || rate == print->pi_Periods)
        return print;
    ProjektInfo* converted = panel.ConvertNoiseSampleRate(print, rate);
    if (!converted)
        CloseProjekt(print);
    return converted;
}

} // namespace

// Works from the list's current selection, not from m_nNoisePrintSel, so a caller has to select
// the entry first. m_pNoiseSample is set whatever happens: a null result also drops the sample
// that was set before.
ProjektInfo* CDSP1::LoadNoisePrintFile()
{
    const int index = m_NoisePrintList.GetCurSel(kNoisePrintListId);
    const char* entry = index >= 0 ? m_NoisePrintList.GetAt(index) : "";
    CAudioEffect* denoiser = m_pEngine->m_pDenoiserEffect;
    ProjektInfo* project = nullptr;
    // Names come from movie files too: only a plain name is looked up.
    if (IsPlainFileName(entry)) {
        const std::string path = PrintFilePath(entry);
        project = FindWaveProjektBySourceName(path.c_str(), nullptr);
        // An open Default print is closed and read again from its file. Any other open print is
        // reused as it stands; the length and rate tests belong to a fresh load.
        if (project && !strcasecmp(entry, "Default")) {
            CloseProjekt(project);
            project = nullptr;
        }
        if (!project)
            project = LoadNoisePrintAtDenoiserRate(*this, path, denoiser);
    }
    m_pNoiseSample = project;
    g_NoisePrintFile.project = project;
    // The old name must be saved before the next line overwrites it.
    StrCopySafe(g_NoisePrintFile.previousName, g_NoisePrintFile.name, sizeof g_NoisePrintFile.previousName);
    StrCopySafe(g_NoisePrintFile.name, entry, sizeof g_NoisePrintFile.name);
    // dynamic_cast of a null pointer gives null, so a missing denoiser needs no test of its own.
    // The additions file shares the entry's name and has the ending .nsa.
    if (project && dynamic_cast<CVirtualDenoiser*>(denoiser))
        ReadNoiseSampleAdditionsFile(*denoiser, NoiseSampleFolder() + entry + ".nsa");
    return project;
}

// A learned entry is brought back from its backup, while any other entry is loaded from its file
// and learned anew. Both ways, and a failed load, end with the project window activated.
void CDSP1::OnNoisePrintSelected()
{
    CFFTMBFX& e = *m_pEngine;
    CDspParameterSet& set = *e.m_pParamSet;
    StopOtherPlayback(m_pProject);
    const int index = m_NoisePrintList.GetCurSel(kNoisePrintListId);
    m_nNoisePrintSel = index;
    e.m_pNoisePrint->m_nSelectedSample = index;
    const std::string entry = index >= 0 ? m_NoisePrintList.GetAt(index) : "";
    const int32_t N = e.m_pFFTParams->m_nFFTLen;
    // The returned pointers are dropped. The calls ask for lengths that fit the current N, ahead
    // of the copies between these buffers below.
    for (int32_t id = 11; id <= 16; ++id)
        set.GetDenoiserBufferById(id, N + 1);
    set.GetDenoiserBufferById(30, 2 * (N + 1));
    if (IsLearnedEntry(entry.c_str())) {
        // The backup is taken before the range is read back from it below, so a noise sample that
        // exists now is the one that gets restored.
        if (ProjektInfo* sample = FindNoiseSample(0)) {
            m_pTempNoiseSample = sample;
            TakeNoisePrintBackup(sample);
        }
        set.SetDenoiserParamById(kSpektrMinId, set.GetDenoiserParamById(kSpektrMinBackupId), false);
        set.SetDenoiserParamById(kSpektrMaxId, set.GetDenoiserParamById(kSpektrMaxBackupId), false);
        // Pairs buffer 14 with 11, 15 with 12 and 16 with 13.
        for (int32_t id = 11; id <= 13; ++id)
            CopyPrintBuffer(e, id + 3, id);
        // Both learned entries are stored under this one name.
        set.SetNoisePrintName("NoisePrintName", kLearnedPrint);
        m_pNoiseSample = m_pTempNoiseSample;
        RestoreNoisePrint();
    } else if (ProjektInfo* project = LoadNoisePrintFile()) {
        std::string name = NameWithoutExtension(GetFileNameString(project->pi_SourceFileName));
        // Everything from '#' on is dropped, so "Hall#2" is stored as "Hall". Without a '#' find
        // returns npos and the name stays whole.
        name = name.substr(0, name.find('#'));
        set.SetNoisePrintName("NoisePrintName", name.c_str());
        CAudioEffect* owner = set.OwnerEffect() ? set.OwnerEffect() : e.m_pDenoiserEffect;
        // The added 1 stores the terminating zero with the path. With neither an owner nor a
        // denoiser effect the path is not kept.
        if (owner)
            owner->SetParameterBufferData(kNoiseSamplePathBuffer, project->pi_SourceFileName,
                                          static_cast<int32_t>(std::strlen(project->pi_SourceFileName)) + 1);
        LearnNoisePrintFromProject(project);
        AddLearnedEntryOfNoiseSample(*this);
        // AddNoisePrintEntry is handed m_nNoisePrintSel to write to, so the user's choice is put
        // back in the list and in the member.
        m_NoisePrintList.SetCurSel(kNoisePrintListId, index);
        m_nNoisePrintSel = index;
    }
    ActivateProjektWindow(m_pProject);
}

void CDSP1::RefreshPanel()
{
    m_nNoisePrintSel = 0;
    RefreshNoisePrintList();
}

// Brings the list in line with the stored print name. A name with a file behind it is selected and
// loaded; otherwise a print held in the parameter buffers is offered as the learned one.
void CDSP1::RefreshNoisePrintList()
{
    CFFTMBFX& e = *m_pEngine;
    CDspParameterSet& set = *e.m_pParamSet;
    const bool hasDefault = ScanNoisePrintFiles(nullptr);
    char name[kNoisePrintNameBytes] = {};
    set.GetNoisePrintName("NoisePrintName", name, sizeof name);
    // A stored "Default" without its file is replaced by a built-in name. It is read back because
    // the tests below work on the local copy.
    if (!hasDefault && !std::strcmp(name, "Default")) {
        set.SetNoisePrintName("NoisePrintName", kBuiltInNoisePrints[kDefaultBuiltInNoisePrint]);
        set.GetNoisePrintName("NoisePrintName", name, sizeof name);
    }
    if (NoisePrintFileExists(name) && !IsLearnedEntry(name)) {
        StopOtherPlayback(m_pProject);
        AddLearnedEntryOfNoiseSample(*this);
        // Must come before LoadNoisePrintFile, which takes its entry from the selection.
        SelectNoisePrintEntry(name, kNoisePrintListId, &m_nNoisePrintSel);
        e.m_pNoisePrint->m_nSelectedSample = m_nNoisePrintSel;
        if (ProjektInfo* project = LoadNoisePrintFile(); project && hasDefault)
            LearnNoisePrintFromProject(project);
        return;
    }
    // With buffers 11 and 12 both empty there is no print to offer, and the stored name stays.
    if (!HoldsPrint(e, 11) && !HoldsPrint(e, 12))
        return;
    AddNoisePrintEntry(kLearnedPrint, kNoisePrintListId, &m_nNoisePrintSel);
    ReleaseTempNoiseSample();
    if (ProjektInfo* sample = FindNoiseSample(0); sample && std::strcmp(sample->pi_InitialFileName, kLearnedPrint))
        AddNoisePrintEntry(kLearnedPrintOther, kNoisePrintListId, &m_nNoisePrintSel);
    set.SetNoisePrintName("NoisePrintName", kLearnedPrint);
    m_pNoiseSample = m_pTempNoiseSample;
    // This print comes from the parameter buffers, so the backup is taken without a sample
    // project. As in OnNoisePrintSelected, it precedes the restore.
    TakeNoisePrintBackup(nullptr);
    RestoreNoisePrint();
}

void CDSP1::ActivatePanel()
{
    CFFTMBFX& e = *m_pEngine;
    m_pProject = GetMixerServices().GetMixerProject();
    CAudioHost::Program().SetGlobalState(1, 1);
    e.m_pAnaParams->m_nFFTLen = e.m_pFFTParams->m_nFFTLen;
    SetSpectrumViewDefaults(*e.m_pAnaParams);
    CallInfo& call = *e.m_pCallInfo;
    // ProcessNoiseFrame replaces the width and both controls on every frame while
    // LanguageOptimizedFlag is 0 or 1. The threshold is not touched there; with width 1 and N 4096
    // it gives CloseGainHoles a limit of -64.
    call.m_nSmoothWidth = 1;
    call.m_nDenoiseCtrl1 = 1;
    call.m_nDenoiseCtrl2 = 10;
    call.m_nThresholdDb = -65;
    // Stops the panel's own project, where StopOtherPlayback would spare it.
    if (m_pProject && IsPlaying(m_pProject, 0))
        StopPlaying();
    ReleaseTempNoiseSample();
    e.m_pStream->active = 1;
    m_pNoiseSample = nullptr;
    // Without a project the rate is 1 and not 0.
    e.m_pFilterView->m_nSampleRate = m_pProject ? m_pProject->pi_Periods : 1;
    call.further[0] = -110;
    call.further[1] = call.further[2] = -100;
    NoisePrintBlock& print = *e.m_pNoisePrint;
    print.m_nLearnFFTLen = -100;
    print.m_nLearnWindow = -100;
    // No length or window matches these: the print counts as not learned.
    UpdatePanelDirty();
    InitDisplayLayout(e);
}

void CDSP1::SetInverted(bool on)
{
    ActivateProjektWindow(m_pProject);
    // Denoise compares the flag with exactly 1 and reads it on each frame, so a change acts from
    // the next frame on. The dehisser's flag of the same name is a separate parameter and stays as
    // it is.
    m_pEngine->m_pParamSet->SetDenoiserParam("inversflag", on ? 1.0f : 0.0f);
}
