// The wrapper turns the arranged patterns of an emotion into sound: each
// pattern's loops are mixed from the style project into a file that goes
// into the pattern project, and the pattern project is mixed into the one
// file of the emotion, placed on the arrangement's music track with a beat
// grid.
#include "music/ECAWrapper.h"
#include "music/ObjectWalk.h"

#include "editing/AddFile.h"
#include "editing/ObjectClipboard.h"
#include "editing/WaveProjektObjects.h"
#include "export/Export.h"
#include "export/WavExport.h"
#include "import/WaveProjects.h"

#include "audio/MixerChannel.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/TrackOperations.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr const char* kPatternProjectName = "ZQPatternProjekt";
constexpr const char* kEndMarkerName = "-1";
constexpr uint32_t kExportFailedText = 8412; // "Errore durante l'esportazione"
// Beat-grid marker kinds of a wave project.
constexpr uint32_t kGridStart = 32;
constexpr uint32_t kGridBar = 3;
constexpr uint32_t kGridBeat = 2;
constexpr int32_t kSlowestGridTempo = 20;
constexpr int kPatternTrack = 1; // patterns go from the second track on
constexpr uint32_t kQuietAdd = ADD_NO_REDRAW | ADD_NO_CURSOR | ADD_NO_EXPLORER_MARKS;

// A new arrangement like the model (kind, rate, tracks) in the folder.
ProjektInfo* CreatePatternProject(const char* name, const std::string& folder, ProjektInfo* model)
{
    if (!model || model->pi_SampleInfoCount == 0)
        return nullptr;
    NewProjektParams params;
    params.Init();
    params.npp_Kind = model->pi_Kind;
    params.npp_SampleRate = model->pi_Periods;
    params.npp_TrackCount = model->pi_SampleInfoCount;
    params.npp_Name = name;
    params.npp_Folder = folder.c_str();
    ProjektInfo* p = CreateProjekt(&params, CP_NO_OVERVIEWS);
    if (p)
        p->pi_DrawMode = model->pi_DrawMode;
    return p;
}

// The project mixed into a stereo wave file at the rate; false when the
// export failed.
bool ExportToWave(ProjektInfo* project, const std::string& file, int32_t rate)
{
    IZQVideoExport* module = CreateWavExportModule();
    if (!module)
        return false;
    IZQStatus* status = nullptr;
    const uint32_t format[3] = {2, static_cast<uint32_t>(rate), 0}; // channels, rate, one file
    HRESULT set = E_FAIL;
    if (module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)) == S_OK) {
        set = status->SetStatus(format, sizeof format, 0);
        status->Release();
    }
    if (set != S_OK) { // a format the module does not write
        module->Release();
        return false;
    }
    ExportParams params;
    params.Clear();
    params.ep_pProject = project;
    params.ep_pExporter = module;
    params.SetFileName(file.c_str());
    params.ep_ullFlags = JOB_CONFIGURED | JOB_SILENT;
    CExport exporter;
    const HRESULT result = exporter.Export(&params);
    module->Release();
    return result == S_OK;
}

// Track volumes and pans for as many tracks as both have, and the master
// volume.
void CopyMixSettings(ProjektInfo* target, ProjektInfo* source)
{
    const int32_t tracks = std::min(target->pi_SampleInfoCount, source->pi_SampleInfoCount);
    for (int32_t i = 0; i < tracks; ++i) {
        MixTrack* to = GetMixTrackPtr(target, i);
        const MixTrack* from = GetMixTrackPtr(source, i);
        if (to && from) {
            to->mt_Volume = from->mt_Volume;
            to->mt_Pan = from->mt_Pan;
        }
    }
    MixSettings* to = GetMixSettingsOf(target, 0);
    const MixSettings* from = GetMixSettingsOf(source, 0);
    if (to && from) {
        to->masterVolume[0] = from->masterVolume[0];
        to->masterVolume[1] = from->masterVolume[1];
    }
}

// The n-th object (from 0) over all tracks in track order.
PlayListEntry* FindObjectByIndex(ProjektInfo* project, int32_t n)
{
    PlayListEntry* found = nullptr;
    ForEachObject(project, [&](SampleInfo*, PlayListEntry* o) {
        if (n-- == 0)
            found = o;
    });
    return found;
}

// The first track from the second on whose objects all end at or before the
// position; the index after the last track when every one is busy.
int32_t FreePatternTrack(ProjektInfo* project, int32_t position)
{
    int32_t index = kPatternTrack;
    for (SampleInfo* t = GetProjektTrackAt(project, index); t; t = NextEntry(t), ++index) {
        bool free = true;
        for (PlayListEntry* o : ObjectsOf(t))
            free = free && o->ple_EndZeit <= position;
        if (free)
            return index;
    }
    return index;
}

MarkerListEntry* FindEndEmotionMarker(ProjektInfo* arrangement)
{
    return FindCursorEntry(arrangement, MARKER_EMOTION, kEndMarkerName);
}

} // namespace

int32_t GetEmotionNumber(const PlayListEntry* object) { return object->ple_EmotionNumber - 1; }
void SetEmotionNumber(PlayListEntry* object, int32_t number) { object->ple_EmotionNumber = number + 1; }

int32_t NextEmotionNumber(ProjektInfo* arrangement)
{
    int32_t highest = -1;
    ForEachObject(arrangement, [&](SampleInfo*, PlayListEntry* o) {
        if (!IsGenerated(o))
            return;
        if (GetEmotionNumber(o) < 0)
            SetEmotionNumber(o, highest + 1);
        highest = std::max(highest, GetEmotionNumber(o));
    });
    return highest + 1;
}

PlayListEntry* FindGeneratedObjectByNumber(ProjektInfo* arrangement, int32_t number)
{
    PlayListEntry* found = nullptr;
    ForEachObject(arrangement, [&](SampleInfo*, PlayListEntry* o) {
        if (!found && IsGenerated(o) && GetEmotionNumber(o) == number)
            found = o;
    });
    return found;
}

void SetBeatMarkers(PlayListEntry* object, int32_t a, int32_t tempo)
{
    ProjektInfo* wave = object ? object->ple_PI : nullptr;
    if (!wave)
        return;
    const auto add = [wave](int64_t position, uint32_t kind) {
        if (DspMarkerEntry* m = CreateDspMarkerEntry(__FILE__, __LINE__)) {
            m->dm_Position = static_cast<uint32_t>(position);
            m->dm_Status = kind;
            InsertDspMarkerSorted(wave, m);
        }
    };
    add(0, kGridStart);
    const double step = wave->pi_Periods * 60.0 / std::max(tempo, kSlowestGridTempo);
    for (int64_t k = 0;; ++k) {
        const int64_t p = a + static_cast<int64_t>(k * step);
        if (p >= wave->pi_Size)
            break;
        add(p, k % 4 == 0 ? kGridBar : kGridBeat);
    }
    // The grid is kept with the file's project, so the music has it when
    // the arrangement is opened again.
    (void)SaveWaveProjektHeader(wave);
}

std::string FreeEmotionFileName(const std::string& folder, const char* name)
{
    char component[kEcaObjectNameSize] = {};
    StrCopySafe(component, name ? name : "", sizeof component);
    RemoveInvalidFileNameChars(component);
    for (char* c = component; *c; ++c)
        if (*c == '/' || *c == '\\')
            *c = '_';
    if (!IsPlainFileName(component))
        StrCopySafe(component, "Emotion", sizeof component);
    // An existing file may be what an object plays: it is never written over.
    for (long n = static_cast<long>(std::time(nullptr) % 100000);; ++n) {
        char file[MAX_PATH];
        std::snprintf(file, sizeof file, "Emotion %s %ld.wav", component, n);
        const std::string path = JoinPathString(folder.c_str(), file);
        if (!FileExists(path.c_str()))
            return path;
    }
}

bool CECAWrapper::RenderPattern(const SECAPattern* pattern)
{
    if (!m_patternProject && m_styleProject) {
        m_patternProject = CreatePatternProject(kPatternProjectName, m_audioFolder, m_styleProject);
        m_patternEnd = 0;
    }
    if (!m_patternProject)
        return true;
    // The pattern files are mixed at the style's tempo: they go in as they are.
    const AddTempoMatchSuspension keepTempo;

    // The loops that sound, and their span.
    int32_t lowest = INT_MAX, highest = 0;
    m_tail = 0;
    std::vector<PlayListEntry*> sounding;
    for (POSITION at = pattern->loops.GetHeadPosition(); at;)
        if (const SECALoop* loop = pattern->loops.GetNext(at);
            !loop->objectInfo.skip && !(loop->track && loop->track->muted)) {
            lowest = std::min(lowest, loop->objectInfo.start);
            highest = std::max(highest, loop->objectInfo.end);
            if (PlayListEntry* o = FindObjectByIndex(m_styleProject, loop->objectInfo.objectIndex))
                sounding.push_back(o);
        }
    if (sounding.empty()) { // a silent pattern keeps its place
        lowest = pattern->startMarker.position;
        highest = pattern->endMarker.position;
    }
    // The same loops sound the same: each set is mixed once per emotion,
    // into a file of its own.
    std::string file;
    if (!sounding.empty()) {
        if (const auto known = m_patternFiles.find(sounding);
            known != m_patternFiles.end() && FileExists(known->second.c_str())) {
            file = known->second;
        } else {
            char name[MAX_PATH];
            std::snprintf(name, sizeof name, "PatternNr%d-%zu.wav", pattern->sampleId, m_patternFiles.size());
            const std::string path = JoinPathString(m_audioFolder.c_str(), name);
            if (ProjektInfo* render = CreatePatternProject(name, m_audioFolder, m_styleProject)) {
                CopyMixSettings(render, m_styleProject);
                for (PlayListEntry* object : sounding)
                    InsertObjectCopyAt(
                        GetProjektTrackAt(render, GetProjektTrackIndex(m_styleProject, FindTrackOfObject(object))),
                        object, -lowest);
                if (ExportToWave(render, path, m_styleProject->pi_Periods)) {
                    file = path;
                    m_patternFiles[sounding] = path;
                }
                DeleteProjekt(render);
                CloseUnusedWaveProjekte();
            }
        }
    }

    int32_t h = m_patternEnd + lowest - pattern->startMarker.position;
    if (h < 0) {
        m_preRoll = h;
        TracePrintf("Offset for Emotion %s (%d Samples)\n", pattern->emotion ? pattern->emotion->name : "", h);
    }
    h += std::abs(m_preRoll);
    if (highest - pattern->endMarker.position > 0)
        m_tail = highest - pattern->endMarker.position;
    if (!file.empty())
        AddFileToArrangement(file.c_str(), file.c_str(), FreePatternTrack(m_patternProject, h), h, m_patternProject,
                             INSERT_OPTION_UPDATE_END, 1, 0, kQuietAdd, -1);
    m_patternEnd += pattern->endMarker.position - pattern->startMarker.position;
    return true;
}

bool CECAWrapper::PlaceEmotion(int32_t position, SECAObjectInfo* info)
{
    if (!m_patternProject || !m_arrangement)
        return true;
    // The emotion's file is mixed at the arrangement's tempo: it goes in as it is.
    const AddTempoMatchSuspension keepTempo;
    const int32_t number = info->objectIndex < 0 ? NextEmotionNumber(m_arrangement) : info->objectIndex;
    PlayListEntry* replaced = info->objectIndex < 0 ? nullptr : FindGeneratedObjectByNumber(m_arrangement, number);
    MarkerListEntry* endMarker = FindEndEmotionMarker(m_arrangement);
    const int32_t endPosition = endMarker ? endMarker->mle_StartSample : -1;

    const std::string file = FreeEmotionFileName(m_audioFolder, info->name);
    PlayListEntry* placed = nullptr;
    if (ExportToWave(m_patternProject, file, m_arrangement->pi_Periods)) {
        placed = AddFileToArrangement(file.c_str(), file.c_str(), m_musicTrack, position, m_arrangement,
                                      INSERT_OPTION_UPDATE_END, 1, 0, kQuietAdd, -1);
    }
    if (placed) {
        placed->ple_Flags |= PLE_REDRAW;
        placed->ple_Flags2 |= PLE2_EMOTION_MUSIC;
        SetEmotionNumber(placed, number);
        if (placed->ple_PI) {
            StrCopySafe(placed->ple_Name, info->displayName, kEcaNameSize);
            StrCopySafe(info->name, placed->ple_PI->pi_FileName, sizeof info->name);
        } else {
            StrCopySafe(info->name, placed->ple_Name, sizeof info->name);
        }
        info->start = ToStyleRate(placed->ple_StartZeit);
        info->end = ToStyleRate(placed->ple_EndZeit);
        info->offset = ToStyleRate(placed->ple_StartSample);
        info->objectIndex = number;
        info->sampleId = ObjectSampleId(placed);
        info->preRoll = m_preRoll;
        info->tail = m_tail;
        // The grid's first beat is where the file reaches the range: after
        // its pre-roll, in the file's own samples.
        SetBeatMarkers(placed, ToArrangementRate(-info->preRoll), info->tempo);
        // The old music of the range goes only now that the new one is there.
        if (replaced) {
            AddFileToDelete(replaced);
            RemovePlayListEntry(FindTrackOfObject(replaced), replaced);
        }
    } else {
        // The range keeps the music it had.
        ShowMessageId(kExportFailedText, MB_OK);
        if (FileExists(file.c_str()))
            RemoveFile(file.c_str(), false);
    }
    m_preRoll = m_tail = 0;
    if (endMarker && endMarker->mle_StartSample != endPosition)
        MoveCursorEntry(m_arrangement, endMarker, endPosition, 0, MCE_NO_GROUP_FOLLOW, nullptr);
    ClosePatternProject();
    return true;
}

void CECAWrapper::ClosePatternProject()
{
    if (!m_patternProject)
        return;
    std::vector<std::string> files;
    ForEachObject(m_patternProject, [&](SampleInfo* track, PlayListEntry* o) {
        if (o->ple_PI)
            files.push_back(o->ple_PI->pi_SourceFileName);
        RemovePlayListEntry(track, o);
    });
    DeleteProjekt(m_patternProject);
    m_patternProject = nullptr;
    m_patternFiles.clear();
    CloseUnusedWaveProjekte();
    for (const std::string& f : files)
        if (IsPathInsideFolder(f.c_str(), m_audioFolder.c_str()) && FileExists(f.c_str()))
            RemoveFile(f.c_str(), false);
}
