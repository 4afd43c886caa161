#include "editing/ResampledCopies.h"

#include "editing/SampleCopy.h"

#include "projectfiles/MediaProjects.h"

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

std::string ResampledFileName(const char* path, int32_t sampleRate)
{
    const std::filesystem::path p(path ? path : "");
    char tag[32];
    std::snprintf(tag, sizeof tag, "#%02dkHz", sampleRate / 1000);
    return (p.parent_path() / (p.stem().string() + tag + p.extension().string())).string();
}

ProjektInfo* CreateResampledCopy(ProjektInfo* project, int32_t sampleRate, const char* folder)
{
    if (!project)
        return nullptr;
    if (!IsSupportedSampleRate(project->pi_Periods) || !IsSupportedSampleRate(sampleRate)) {
        TracePrintf("%s: a copy from %ld Hz to %ld Hz is refused\n", project->pi_FileName, long(project->pi_Periods),
                    long(sampleRate));
        return nullptr;
    }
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
    params.nsp_Bits = first ? first->si_Bits : 16;
    params.nsp_MediaFlags = project->pi_MediaFlags & ~MF_NO_OWN_FILE;
    params.nsp_Length = *length;
    params.npp_Name = name.c_str();
    params.npp_Folder = folder ? folder : project->pi_DirName;
    ProjektInfo* copy = CreateProjekt(&params, 0);
    if (!copy)
        return nullptr;
    SampleInfo* t = FirstEntry<SampleInfo>(&copy->pi_SampleInfoList);
    for (SampleInfo* s = first; s && t; s = NextEntry(s), t = NextEntry(t)) {
        MarkPagesDirty(t, 0, int32_t(t->si_Size));
        if (t->si_BytesPerSample == 1)
            ResampleByte(s, t, factor);
        else if (t->si_BytesPerSample == 4)
            ResampleFloat(s, t, factor);
        else
            ResampleShort(s, t, factor);
    }
    copy->pi_Pako = project->pi_Pako;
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
    if (result && result != project && result->pi_Periods != sampleRate) {
        CloseProjekt(result);
        return nullptr;
    }
    if (result == project)
        return nullptr;
    if (result && closeOld)
        CloseProjekt(project);
    return result;
}
