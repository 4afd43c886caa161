/*
 * Makes a copy of a wave project at another sample rate and finds it again while it is open. The
 * link between the two is the name: ResampledFileName builds it, CreateResampledCopy stores it in
 * the copy, and GetResampledWaveProject searches for it before making a new one. Tracks are
 * converted one after another with g_nRunFlag as the shared cancel flag, and pages and header are
 * written after the last one.
 */
#include "editing/ResampledCopies.h"

#include "editing/SampleCopy.h"

#include "projectfiles/MediaProjects.h"

#include "audio/RunFlag.h"
#include "audio/SamplePages.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/Rounding.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>

// Whole kilohertz go into the name: "take.wav" at 22050 gives "take#22kHz.wav", at 8000
// "take#08kHz.wav". Rates within the same thousand share a name, so a match by name does not prove
// the rate.
std::string ResampledFileName(const char* path, int32_t sampleRate)
{
    const std::filesystem::path p(path ? path : "");
    char tag[32];
    std::snprintf(tag, sizeof tag, "#%02dkHz", sampleRate / 1000);
    return (p.parent_path() / (p.stem().string() + tag + p.extension().string())).string();
}

namespace {

// The files of a copy beside it: its sample file, header and overview all
// share its name without extension.
std::set<std::filesystem::path> FilesOfCopy(const std::string& folder, const std::string& name)
{
    std::set<std::filesystem::path> files;
    const std::string stem = std::filesystem::path(name).stem().string();
    // With the error code, a folder that cannot be opened counts as an empty listing instead of
    // throwing.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().stem() == stem)
            files.insert(entry.path());
    return files;
}

} // namespace

ProjektInfo* CreateResampledCopy(ProjektInfo* project, int32_t sampleRate, const char* folder)
{
    if (!project)
        return nullptr;
    if (!IsSupportedSampleRate(project->pi_Periods) || !IsSupportedSampleRate(sampleRate)) {
        TracePrintf("%s: a copy from %ld Hz to %ld Hz is refused\n", project->pi_FileName, long(project->pi_Periods),
                    long(sampleRate));
        return nullptr;
    }
    // Going from 48000 Hz to 24000 Hz gives 0.5, so 1000000 samples become 500000. A length beyond
    // int32_t leaves the optional empty.
    const double factor = double(sampleRate) / project->pi_Periods;
    const std::optional<int32_t> length = CheckedTruncate<int32_t>(factor * project->pi_Size);
    if (!length) {
        TracePrintf("%s: %ld samples at %ld Hz are too long for a copy\n", project->pi_FileName, long(project->pi_Size),
                    long(sampleRate));
        return nullptr;
    }
    SampleInfo* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    const std::string name = ResampledFileName(project->pi_FileName, sampleRate);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_TrackCount = project->pi_SampleInfoCount;
    params.npp_SampleRate = sampleRate;
    params.npp_Tempo = project->pi_BPM;
    // The first track decides the sample width of the copy; without tracks it is 16 bits.
    params.nsp_Bits = first ? first->si_Bits : 16;
    params.nsp_MediaFlags = project->pi_MediaFlags & ~MF_NO_OWN_FILE;
    params.nsp_Length = *length;
    params.npp_Name = name.c_str();
    params.npp_Folder = folder ? folder : project->pi_DirName;
    // Listed before CreateProjekt can add files, or a cancel could not tell the new files from
    // older ones.
    const std::set<std::filesystem::path> before = FilesOfCopy(params.npp_Folder, name);
    ProjektInfo* copy = CreateProjekt(&params, 0);
    if (!copy)
        return nullptr;
    SampleInfo* t = FirstEntry<SampleInfo>(&copy->pi_SampleInfoList);
    // Escape on the progress display ends the copy between or inside tracks.
    g_nRunFlag = 1;
    std::error_code error;
    for (SampleInfo* s = first; s && t && g_nRunFlag; s = NextEntry(s), t = NextEntry(t)) {
        MarkPagesDirty(t, 0, int32_t(t->si_Size));
        if (t->si_BytesPerSample == 1)
            ResampleByte(s, t, factor);
        else if (t->si_BytesPerSample == 4)
            ResampleFloat(s, t, factor);
        else
            ResampleShort(s, t, factor);
    }
    if (!g_nRunFlag) {
        TracePrintf("%s: the copy at %ld Hz was cancelled\n", project->pi_FileName, long(sampleRate));
        // Closed before the removal, since Windows by default refuses to delete a file that is
        // still held open.
        CloseProjekt(copy);
        // Only what this copy made goes: a file that was there stays.
        for (const auto& made : FilesOfCopy(params.npp_Folder, name))
            if (!before.count(made))
                std::filesystem::remove(made, error);
        return nullptr;
    }
    copy->pi_Pako = project->pi_Pako;
    // Built like the search path in GetResampledWaveProject, from pi_SourceFileName and not from
    // pi_FileName, because that is the name searched for later.
    std::string source = ResampledFileName(project->pi_SourceFileName, sampleRate);
    if (folder)
        source = (std::filesystem::path(folder) / std::filesystem::path(source).filename()).string();
    std::snprintf(copy->pi_SourceFileName, sizeof copy->pi_SourceFileName, "%s", source.c_str());
    // Found again by this name while it is open.
    std::snprintf(copy->pi_OriginalFileNameForHDP, sizeof copy->pi_OriginalFileNameForHDP, "%s", source.c_str());
    MarkProjektChanged(copy, __FILE__, __LINE__);
    WriteAllPagesForProject(copy);
    SaveWaveProjektHeader(copy);
    return copy;
}

ProjektInfo* GetResampledWaveProject(ProjektInfo* project, int32_t sampleRate, bool closeOld)
{
    if (!project || sampleRate <= 0 || sampleRate == project->pi_Periods)
        return project;
    const std::string path = ResampledFileName(project->pi_SourceFileName, sampleRate);
    ProjektInfo* result = FindWaveProjektBySourceName(path.c_str(), nullptr);
    if (!result)
        result = CreateResampledCopy(project, sampleRate);
    // Both 44000 and 44100 Hz give "#44kHz", so a project found by name may run at another rate
    // than the one asked for. It is closed and null is returned.
    if (result && result != project && result->pi_Periods != sampleRate) {
        CloseProjekt(result);
        return nullptr;
    }
    if (result == project)
        return nullptr;
    // The source is closed only once a result exists, so a failure leaves it open. After this the
    // caller must go on with the returned pointer.
    if (result && closeOld)
        CloseProjekt(project);
    return result;
}
