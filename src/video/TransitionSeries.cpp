/*
 * Reads the lengths of a 3D transition series from its description file and lays the series on a
 * run of junctions. ApplyTransitionSeries checks the mode and the file, lets PlanTransitionSeries
 * choose the junctions and build their entries, and then offers those entries to the layout one by
 * one. The lengths are arguments of both, so a caller fetches them with the two readers first.
 */
#include "video/TransitionSeries.h"

#include "core/IniFileReader.h"
#include "model/TrackObjects.h"
#include "video/ThreeDManager.h"
#include "video/VfxPluginDescription.h"

#include <filesystem>
#include <strings.h>
#include <system_error>

namespace {

int32_t ReadLength(const char* path, const char* key, int32_t missing)
{
    CZQIniFileReader ini;
    if (!path || !ini.Open(path))
        return missing;
    return ini.GetInt(kVfxDescriptionSection, key, missing);
}

bool FollowsOnTrack(PlayListEntry* first, PlayListEntry* last)
{
    for (PlayListEntry* o = first; o; o = GetNextTrackObject(o))
        if (o == last)
            return true;
    return false;
}

} // namespace

bool Is3DSeriesFile(const char* path)
{
    if (!path)
        return false;
    const std::filesystem::path file(path);
    std::error_code error;
    // The extension is compared first, so the disk is asked only about files with the right name;
    // the overload with an error code turns a failed query into false instead of an exception.
    return strcasecmp(file.extension().c_str(), ".S3D") == 0 && std::filesystem::is_regular_file(file, error);
}

std::string GetSeriesFilePath(const char* path)
{
    if (!Is3DSeriesFile(path))
        return {};
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
    return error ? std::string() : resolved.string();
}

bool Prepare3DSeries(ProjektInfo* project)
{
    return project && CheckThreeDInitialisation(nullptr, project->pi_Res[0], project->pi_Res[1]) == 0;
}

int32_t ReadTransitionDefaultLength(const char* path)
{
    return ReadLength(path, "DefaultLength", kSeriesDefaultLengthMs);
}

int32_t ReadTransitionStaticLength(const char* path) { return ReadLength(path, "StaticLength", kSeriesStaticLengthMs); }

std::vector<SeriesJunction> PlanTransitionSeries(PlayListEntry* first, PlayListEntry* last, int32_t every,
                                                 const char* file, int32_t defaultLength, int32_t staticLength)
{
    std::vector<SeriesJunction> planned;
    // The loop below stops only at `last`, so a `last` that cannot be reached from `first` has to
    // be turned away here. Equal ends pass the test and give an empty plan.
    if (!first || !last || every < 1 || !FollowsOnTrack(first, last))
        return planned;
    int32_t index = 0;
    for (PlayListEntry* o = first; o != last; o = GetNextTrackObject(o), ++index) {
        // With `every` 2 and the objects A B C D E, where E is `last`, the index runs from 0 to 3
        // and A and C are taken.
        if (index % every != 0)
            continue;
        SeriesJunction junction;
        junction.object = o;
        junction.transition.SetType(CTransitionInfo::kThreeDSeries, file);
        junction.transition.length = defaultLength;
        junction.staticLength = staticLength;
        planned.push_back(junction);
    }
    return planned;
}

int ApplyTransitionSeries(PlayListEntry* first, PlayListEntry* last, int32_t every, const char* file,
                          int32_t defaultLength, int32_t staticLength, int mode)
{
    if (mode != SERIES_OVER_RUN || !Is3DSeriesFile(file))
        return -1;
    int laid = 0;
    for (SeriesJunction& junction : PlanTransitionSeries(first, last, every, file, defaultLength, staticLength))
        laid += junction.transition.ApplyToObject(junction.object, junction.transition.length);
    return laid;
}
