/*
 * Turns finished recordings into take files and runs the commercial search, with its choices kept
 * in the program ini. SaveScenesAsTakes settles one new folder for the batch, then handles the
 * clips in turn: recognition comes before SaveClipTakes, because the cut markers it reads decide
 * where the takes split. CutCommercials borrows the project's start and end markers to bound the
 * search and puts them back afterwards. Its returned list replaces the one passed in, since
 * cutting can change which clips are on the track.
 */
#include "capture/PostRecording.h"

#include "projectfiles/ProjectWriter.h"
#include "projectfiles/TakeFiles.h"
#include "projectfiles/VideoDescription.h"
#include "shell/ProgramIni.h"
#include "shell/WorkFolders.h"
#include "video/SceneCutMarkers.h"
#include "video/SceneRecognition.h"

#include "audio/ShellServices.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

constexpr const char* kCaptureSection = "VideoCapture";
constexpr const char* kCommercialSection = "Commercial Search Settings";
// A clip whose name leaves nothing usable still gets a folder of its own.
constexpr const char* kFallbackTakeName = "Take";

std::string PlainClipName(const std::string& clipName)
{
    char name[MAX_PATH] = {};
    RemoveFileExtension(name, clipName.c_str());
    FilterFileNameChars(name, FileNameFilterMode::SingleName);
    return IsPlainFileName(name) ? std::string(name) : std::string(kFallbackTakeName);
}

// The clip's own name wins over its media's file name; a clip with neither gives an empty text.
std::string ClipName(const PlayListEntry* clip)
{
    if (clip->ple_Name[0])
        return clip->ple_Name;
    return clip->ple_PI ? clip->ple_PI->pi_FileName : "";
}

bool IsVideoClip(const PlayListEntry* clip)
{
    return clip && clip->ple_PI && (clip->ple_PI->pi_MediaFlags & MF_VIDEO) != 0;
}

// Carries the arguments through WriteFileReplacing's untyped context. It owns nothing: path points
// into the caller's string, which must outlive the write.
struct TakeToWrite {
    ProjektInfo* project;
    SampleInfo* track;
    PlayListEntry* clip;
    const char* path;
    int32_t startSample, endSample; // the take's range in the clip's media
};

MMRESULT WriteTake(HMMIO file, void* context)
{
    const auto* take = static_cast<const TakeToWrite*>(context);
    PlayListEntry* clip = take->clip;
    // Maps media samples to arrangement positions by the offset from the clip's start. With
    // ple_StartSample 1000 and ple_StartZeit 5000, a take starting at sample 1800 starts at 5800.
    const int32_t startTime = clip->ple_StartZeit + (take->startSample - clip->ple_StartSample);
    const int32_t endTime = clip->ple_StartZeit + (take->endSample - clip->ple_StartSample);
    const int written = SaveObjectWithPreviewFrameAt(take->project, take->track, clip, take->path, file,
                                                     take->startSample, startTime, take->endSample, endTime);
    return written ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

// Each scene of the clip, or the clip whole when it has no cut inside,
// as a take file in the folder; a take that cannot be written is skipped.
void SaveClipTakes(ProjektInfo* project, PlayListEntry* clip, const std::string& folder)
{
    // Neighbouring bounds form one take: a clip from 0 to 900 with strong cuts at 300 and 700
    // gives 0, 300, 700, 900 and so three takes. Searching from the start plus one and stopping
    // before the end keeps a marker on either edge from making an empty take.
    std::vector<int32_t> bounds{clip->ple_StartSample};
    for (const MarkerListEntry* cut : SceneCutMarkersFrom(clip->ple_PI, clip->ple_StartSample + 1))
        if (cut->mle_StartSample < clip->ple_EndSample && IsStrongSceneCut(cut))
            bounds.push_back(cut->mle_StartSample);
    bounds.push_back(clip->ple_EndSample);
    char title[MAX_PATH] = {};
    RemoveFileExtension(title, clip->ple_PI->pi_FileName);
    const std::string base = JoinPathString(folder.c_str(), title);
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        // Two bounds mean no cut inside, so the plain name serves; with more, each take needs a
        // numbered name of its own.
        std::string path = base + ".tak";
        if (bounds.size() > 2 && !MakeNumberedTakeName(&path, base.c_str()))
            continue;
        TakeToWrite take{project, FindTrackOfObject(clip), clip, path.c_str(), bounds[i], bounds[i + 1]};
        (void)WriteFileReplacing(path.c_str(), WriteTake, &take);
    }
}

} // namespace

PostRecordingSettings PostRecordingSettings::Load()
{
    PostRecordingSettings settings;
    CProgramIni* ini = GetAppIni();
    if (!ini)
        return settings;
    // The ini stores signed integers, so the flag bits pass through int32_t both ways. The default
    // 5 is kSceneRecognitionDv (1) plus kImportScenes (4).
    settings.flags = uint32_t(ini->GetIniInt(kCaptureSection, "CaptureOptionFlags", int32_t(settings.flags)));
    settings.burnDiscType = ini->GetIniInt(kCaptureSection, "DirectBurnTypeSetting", settings.burnDiscType);
    settings.commercialMode = ini->GetIniInt(kCommercialSection, "Cut", settings.commercialMode);
    // Kept as text because it has a fraction; a missing or empty entry leaves the default of 35.0.
    const std::string threshold = ini->GetIniText(kCommercialSection, "Threshold", "");
    if (!threshold.empty())
        settings.commercialThreshold = std::strtod(threshold.c_str(), nullptr);
    return settings;
}

void PostRecordingSettings::Save() const
{
    CProgramIni* ini = GetAppIni();
    if (!ini)
        return;
    ini->WriteIniInt(kCaptureSection, "CaptureOptionFlags", int32_t(flags), nullptr);
    ini->WriteIniInt(kCaptureSection, "DirectBurnTypeSetting", burnDiscType, nullptr);
    ini->WriteIniInt(kCommercialSection, "Cut", commercialMode, nullptr);
    char threshold[32];
    // Writes six decimals, 35.0 as 35.000000; the decimal sign follows the C locale, as strtod's
    // does in Load.
    std::snprintf(threshold, sizeof threshold, "%f", commercialThreshold);
    ini->WriteIniText(kCommercialSection, "Threshold", threshold, nullptr);
}

// Finds a name without creating anything. If "Show" and "Show001" exist, "Show.avi" gives
// "Show002"; a plain file of the same name blocks a candidate too.
std::string MakeTakeFolderName(const std::string& takeFolder, const std::string& clipName)
{
    if (takeFolder.empty())
        return {};
    const std::string name = JoinPathString(takeFolder.c_str(), PlainClipName(clipName).c_str());
    std::string candidate = name;
    // The counter goes on past 999: an existing folder is never shared.
    for (long number = 1; FolderExists(candidate) || FileExists(candidate.c_str()); ++number) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%03ld", number);
        candidate = name + suffix;
    }
    return candidate;
}

void DetectScenes(PlayListEntry* clip)
{
    // Lasts until the function returns, so the wait cursor also covers writing the description
    // file.
    ScopedWaitCursor wait;
    RunSceneRecognition(clip);
    if (clip && clip->ple_PI)
        (void)WriteVideoDescriptionFile(clip->ple_PI, nullptr, nullptr);
}

void SaveScenesAsTakes(ProjektInfo* project, const std::vector<PlayListEntry*>& clips, bool detectScenes,
                       bool saveTakes)
{
    if (!project || clips.empty())
        return;
    // Stays empty unless every step below succeeds, and empty turns off take saving while scene
    // recognition still runs.
    std::string folder;
    if (saveTakes) {
        std::string takeFolder;
        if (SUCCEEDED(GetPathSettingStr(kWorkFolderTakes, project, &takeFolder, 0)) && !takeFolder.empty()) {
            char buffer[MAX_PATH] = {};
            std::snprintf(buffer, sizeof buffer, "%s", takeFolder.c_str());
            CreateFileDirectory(buffer);
            if (FolderExists(takeFolder))
                folder = MakeTakeFolderName(takeFolder, ClipName(clips.front()));
            std::snprintf(buffer, sizeof buffer, "%s", folder.c_str());
            // The folder must lie inside the take folder before it is created.
            if (folder.empty() || !IsPathInsideFolder(folder.c_str(), takeFolder.c_str()) || !CreateFileDirectory(buffer))
                folder.clear();
        }
    }
    for (PlayListEntry* clip : clips) {
        if (!IsVideoClip(clip))
            continue;
        if (detectScenes)
            DetectScenes(clip);
        if (!folder.empty())
            SaveClipTakes(project, clip, folder);
    }
    GetViewServices().RedrawArrangement(project, 0);
}

// The clips must be non-null and in time order, as the first and last give the search range. The
// early exits return the list unchanged.
std::vector<PlayListEntry*> CutCommercials(ProjektInfo* project, const std::vector<PlayListEntry*>& clips)
{
    if (!project || !project->pi_View || clips.empty())
        return clips;
    SampleInfo* track = FindTrackOfObject(clips.front());
    if (!track)
        return clips;
    // File names are gathered before the search because they still identify the pieces once
    // cutting has changed the clips.
    std::set<std::string> files;
    for (PlayListEntry* clip : clips)
        if (clip->ple_PI)
            files.insert(clip->ple_PI->pi_FileName);
    const int32_t oldStart = GetStartMarkerPosition(project);
    const int32_t oldEnd = GetEndMarkerPosition(project);
    SetStartEndMarkers(project, clips.front()->ple_StartZeit, clips.back()->ple_EndZeit);
    const PostRecordingSettings settings = PostRecordingSettings::Load();
    GetTvRecorderServices().CutCommercialsOnTrack(project, track, settings.commercialThreshold,
                                                  settings.commercialMode);
    // Rebuilt from the track: a clip cut into three pieces comes back as three entries.
    std::vector<PlayListEntry*> remaining;
    for (PlayListEntry* clip : ObjectsOf(track)) {
        if (!clip->ple_PI || !files.count(clip->ple_PI->pi_FileName))
            continue;
        remaining.push_back(clip);
        if (IsVideoClip(clip))
            (void)WriteVideoDescriptionFile(clip->ple_PI, nullptr, nullptr);
    }
    SetStartEndMarkers(project, oldStart, oldEnd);
    GetViewServices().RedrawArrangement(project, 0);
    return remaining;
}
