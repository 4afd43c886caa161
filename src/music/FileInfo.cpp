#include "music/FileInfo.h"

#include "music/HarmonyTables.h"

#include "core/MainFrameServices.h"
#include "core/Rounding.h"
#include "import/FileInfoCache.h"
#include "listeners/AudioEngineServices.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "platform/profile/Profile.h"
#include "projectfiles/LoadedProjects.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr double kLowestFactor = 0.5;
constexpr double kHighestFactor = 2.0;

struct TempoMemory {
    double lastTempo = -1.0;
    std::string lastPath;
    std::string lastTempoFile;
};
TempoMemory g_tempo;
bool g_matchingSuspended = false;

bool IsPcmCode(int32_t code) { return code >= 10 && code <= 40; }

struct LengthAndRate {
    int32_t length = -1, rate = -1;
};

LengthAndRate FromFile(const char* path)
{
    if (ProjektInfo* project = FindProjectForFile(path))
        return {GetProjectLengthAtRate(project, -1), project->pi_Periods};
    MediaFileInfo ifi{};
    if (!GetFileInfo(path, &ifi) || !IsPcmCode(ifi.ifi_FormatCode))
        return {};
    LengthAndRate result{GetIFILenSamples(ifi), ifi.ifi_Rate};
    if (result.length <= 0 || result.rate <= 0)
        return {};
    return result;
}

ProjektInfo* ProjectOrCurrent(ProjektInfo* project)
{
    return project ? project : GetMainFrameServices().GetCurrentProject();
}

} // namespace

ProjektInfo* FindProjectForFile(const char* path)
{
    if (!path || !*path)
        return nullptr;
    if (ProjektInfo* project = FindProjektByPath(path))
        return project;
    const std::string preview = std::filesystem::path(path).replace_extension(".PRV").string();
    return FindProjektByPath(preview.c_str());
}

int32_t GetProjectLengthAtRate(ProjektInfo* project, int32_t rate)
{
    if (!project)
        return -1;
    int32_t end = GetProjektEnd(project, false);
    if (end <= 0)
        end = project->pi_Size;
    const int32_t length = end - std::max(0, GetFirstObjectStart(project));
    if (rate <= 0 || rate == project->pi_Periods || project->pi_Periods <= 0)
        return length;
    return static_cast<int32_t>(std::lround(double(length) * rate / project->pi_Periods));
}

int32_t GetFileLengthSamples(const char* path) { return FromFile(path).length; }

int32_t GetFileSampleRate(const char* path) { return FromFile(path).rate; }

double GetFileTempo(const char* path)
{
    if (!path)
        return g_tempo.lastTempo;
    if (ProjektInfo* project = FindProjectForFile(path)) {
        g_tempo.lastTempo = project->pi_Kind == PROJEKT_KIND_VIP ? project->pi_BPM
                                                                 : GetAudioEngineServices().GetSampleTempo(project);
        return g_tempo.lastTempo;
    }
    if (g_tempo.lastPath == path)
        return g_tempo.lastTempo;
    g_tempo.lastPath = path;
    if (!*path)
        return g_tempo.lastTempo = -1.0;
    const std::string tempoFile = GetBpmInfPath(path, true);
    if (tempoFile.empty() || tempoFile == g_tempo.lastTempoFile)
        return g_tempo.lastTempo;
    g_tempo.lastTempoFile = tempoFile;
    char text[100] = {};
    GetPrivateProfileString("Tempo", "BPM", "", text, sizeof text, tempoFile.c_str());
    g_tempo.lastTempo = *text ? std::atof(text) : -1.0;
    return g_tempo.lastTempo;
}

double GetFileTempoFactor(ProjektInfo* project, double fileTempo)
{
    if (!project || !IsValidTempo(project->pi_BPM) || CountObjects(project) <= 0 || !IsValidTempo(fileTempo))
        return 1.0;
    double factor = 1.0;
    return ComputeStretchLimits(kLowestFactor, kHighestFactor, fileTempo, project->pi_BPM, 1.0, &factor) ? factor : 1.0;
}

int32_t GetFileLengthInProject(ProjektInfo* project, const char* path)
{
    const LengthAndRate file = FromFile(path);
    project = ProjectOrCurrent(project);
    if (!project || file.length < 0)
        return file.length;
    double factor = file.rate > 0 && file.rate != project->pi_Periods && project->pi_Periods > 0
                        ? double(file.rate) / project->pi_Periods
                        : 1.0;
    if (!g_matchingSuspended) {
        factor *= GetFileTempoFactor(project, GetFileTempo(path));
        if (factor <= 0)
            factor = 1.0;
    }
    if (std::fabs(factor - 1.0) < 0.000001)
        return file.length;
    return static_cast<int32_t>(file.length / factor);
}

void SuspendFileTempoMatching(bool suspend) { g_matchingSuspended = suspend; }
