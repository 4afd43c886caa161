/*
 * Finds the length, sample rate and tempo of a file, and the length it takes up in a project.
 * FromFile does the central work: it asks the cache entry, then a loaded project, then a reader
 * chosen by file type, and stores what it found in the entry, failures included.
 * GetFileLengthInProject combines that result with the rate ratio and the tempo factor.
 * GetFileTempo keeps its last answer in one shared memory, so its result can depend on the call
 * before. A length or rate of -1 means unknown.
 */
#include "music/FileInfo.h"
#include "music/ObjectWalk.h"

#include "music/HarmonyTables.h"

#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/Rounding.h"
#include "import/CdAudioTracks.h"
#include "import/FileInfoCache.h"
#include "import/FileKinds.h"
#include "import/MP3Reader.h"
#include "import/MediaFileReader.h"
#include "import/OGGReader.h"
#include "import/WaveProjects.h"
#include "listeners/AudioEngineServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "platform/profile/Profile.h"
#include "projectfiles/LoadedProjects.h"
#include "projectfiles/ProjectFilePeeks.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectReader.h"
#include "video/TransitionInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <strings.h>

namespace {

constexpr double kLowestFactor = 0.5;
constexpr double kHighestFactor = 2.0;

struct TempoMemory {
    double lastTempo = -1.0;
    std::string lastPath;
    std::string lastTempoFile;
    // Whether the last tempo came from the tempo file: only then does it
    // answer for the same path or tempo file again.
    bool fromFile = false;
};
TempoMemory g_tempo;

struct LengthAndRate {
    int32_t length = -1, rate = -1;
};

constexpr int kStyleCode = 107;
constexpr int32_t kCdRate = 44100;
constexpr int32_t kTitleMilliseconds = 5000;
// What a 3D object or title file states of its length; no reader of those
// files exists here, so each takes the length of an unreadable one.
constexpr int32_t k3DFileMilliseconds = 2000;

// The rate for media without one of their own: the current project's, else the one set for new
// projects, else 44100.
int32_t CurrentRate()
{
    const ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
    if (current && current->pi_Periods > 0)
        return current->pi_Periods;
    return GlobalNewProjekt.npp_SampleRate > 0 ? GlobalNewProjekt.npp_SampleRate : 44100;
}

bool HasExtension(const char* path, const char* extension)
{
    const std::string ext = std::filesystem::path(path).extension().string();
    return strcasecmp(ext.c_str(), extension) == 0;
}

// Styles of a few titles run 16 bars, the others 4, of 4 beats at 120 BPM.
LengthAndRate StyleLength(const char* path)
{
    const std::string title = std::filesystem::path(path).stem().string();
    const bool longStyle = strcasecmp(title.c_str(), "masterguitar") == 0 ||
                           strcasecmp(title.c_str(), "concertpiano") == 0 || strcasecmp(title.c_str(), "kerun") == 0;
    const int32_t rate = GlobalNewProjekt.npp_SampleRate > 0 ? GlobalNewProjekt.npp_SampleRate : 44100;
    const int32_t bars = longStyle ? 16 : 4;
    // At 44100 Hz, 4 bars are 4 * 4 * 44100 / 2 = 352800 samples, or 8 seconds; 16 bars are 32
    // seconds.
    return {bars * 4 * rate / 2, rate}; // a beat at 120 BPM is half a second
}

bool IsVideoCode(int type)
{
    return (type >= 45 && type <= 47) || (type >= 112 && type <= 116) || type == 118 || type == 119;
}

int32_t MillisecondsAt(int64_t milliseconds, int32_t rate)
{
    // Multiplied in 64 bits and capped, so long media cannot overflow: 5000 ms at 44100 Hz are
    // 220500 samples. A negative duration stays -1.
    return milliseconds < 0 ? -1 : static_cast<int32_t>(std::min<int64_t>(milliseconds * rate / 1000, INT32_MAX));
}

// A project or object file: its header's length and rate.
LengthAndRate FromProjectHeader(const char* path)
{
    FileProjectInfo header{};
    if (!ReadFileProjectInfoQuick(path, &header))
        return {};
    return {static_cast<int32_t>(std::min<int64_t>(header.size, INT32_MAX)), header.sampleRate};
}

// Codes known to carry no length of their own.
bool HasNoLength(int type)
{
    static constexpr int kUnknown[] = {0,  2,   3,   4,   5,   6,   7,   8,   43,  44,  48,  49,  50,  52,  60,
                                       61, 100, 101, 102, 106, 108, 120, 121, 122, 123, 125, 126, 127, 204, 205};
    // This only keeps the trace quiet: listed and unlisted codes alike end with an unknown length.
    return type < 0 || std::find(std::begin(kUnknown), std::end(kUnknown), type) != std::end(kUnknown);
}

// Length and rate of the media that are no PCM wave files, by their type.
LengthAndRate FromOtherMedia(const char* path, int type)
{
    DWORD rate = 0;
    if (IsVideoCode(type))
        return {MillisecondsAt(GetMediaDurationMs(path), CurrentRate()), CurrentRate()};
    switch (type) {
    case IFK_PICTURE: return {GetDefaultStillLength(GetMainFrameServices().GetCurrentProject()), CurrentRate()};
    case IFK_TITLE: return {static_cast<int32_t>(int64_t(kTitleMilliseconds) * CurrentRate() / 1000), CurrentRate()};
    case IFK_AIFF:
    case IFK_MULTI_AUDIO: // the import module MP3 files come through
        if (!HasExtension(path, ".mp3"))
            return {};
        // Initialisers in braces are evaluated from left to right, so the call has filled in rate
        // before it is read. The order of the two values must stay.
        return {static_cast<int32_t>(GetMP3Info(path, &rate)), static_cast<int32_t>(rate)};
    case IFK_OGG: return {static_cast<int32_t>(GetOggLength(path, &rate)), static_cast<int32_t>(rate)};
    case kStyleCode: return StyleLength(path);
    case IFK_OBJECT_FILE: return FromProjectHeader(path);
    case IFK_TITLE_EFFECT:
        return GetFirstHeaderChunkId(path) == CK_STFX ? FromProjectHeader(path) : LengthAndRate{0, -1};
    case IFK_CD_TRACK: return {MillisecondsAt(GetCdTrackLength(path), kCdRate), kCdRate};
    case IFK_AUDIO_EFFECT:
    case IFK_IMAGE_EFFECT:
    // Effects have no duration. The rate of -1 makes IsKnown fail, so callers of FromFile get -1
    // rather than 0.
    case IFK_3D_EFFECT: return {0, -1};
    case IFK_VIDEO_EFFECT: { // a transition plug-in: the default transition's length
        ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
        // Without a project the length is one second, as many samples as the rate.
        return {current ? CTransitionInfo::GetDefaultLength(current) : CurrentRate(), CurrentRate()};
    }
    case IFK_3D_OBJECT:
    case IFK_3D_TITLE: return {MillisecondsAt(k3DFileMilliseconds, CurrentRate()), CurrentRate()};
    default: break;
    }
    if (!HasNoLength(type))
        TracePrintf("%s(%ld) CFileInfo::GetFileLengthInfoFromFile ERROR: file %s has unknown file type = %ld\n",
                    __FILE__, static_cast<long>(__LINE__), path, static_cast<long>(type));
    return {};
}

bool IsKnown(const FileInfoEntry* entry) { return entry && entry->length > 0 && entry->rate > 0; }

// Length and rate are looked for once: then the entry answers.
LengthAndRate FromFile(const char* path)
{
    FileInfoEntry* entry = GetFileInfoEntry(path, true);
    if (IsKnown(entry))
        return {entry->length, entry->rate};
    // A loaded project comes before the file on disk. triedFile is not set here, so if the project
    // gives no usable length, a later call can still read the file once the project is gone.
    if (ProjektInfo* project = FindProjectForFile(path)) {
        // A rate of -1 asks for the length at the project's own rate, which matches pi_Periods
        // beside it.
        const LengthAndRate loaded{GetProjectLengthAtRate(project, -1), project->pi_Periods};
        if (entry) {
            entry->length = loaded.length;
            entry->rate = loaded.rate;
            entry->fromProject = true;
        }
        return loaded.length > 0 && loaded.rate > 0 ? loaded : LengthAndRate{};
    }
    if (!entry)
        return {};
    // The file is read once per entry. Set even after a failure, the flag keeps an unreadable file
    // from being opened on every query.
    if (!entry->triedFile) {
        const int32_t type = entry->type;
        MediaFileInfo ifi{};
        // A wave file without a record has neither (GetFileInfo traced why).
        LengthAndRate read;
        if (!IsPcmWaveCode(type))
            read = FromOtherMedia(path, type);
        else if (GetFileInfo(path, &ifi))
            read = {GetIFILenSamples(&ifi), ifi.ifi_Rate};
        // Reading looks the file up again, and the entry of a file that
        // changed meanwhile (one still being recorded) is replaced: the
        // entry to fill is found anew.
        entry = GetFileInfoEntry(path, true);
        if (!entry)
            return {};
        entry->triedFile = true;
        entry->length = read.length;
        entry->rate = read.rate;
    }
    if (!IsKnown(entry))
        return {};
    return {entry->length, entry->rate};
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
    // A project may be loaded from its preview file: for "take.wav" this looks for "take.PRV" in
    // the same folder.
    const std::string preview = std::filesystem::path(path).replace_extension(".PRV").string();
    return FindProjektByPath(preview.c_str());
}

int32_t GetProjectLengthAtRate(ProjektInfo* project, int32_t rate)
{
    if (!project)
        return -1;
    int32_t end = GetProjektEnd(project, false);
    // A project without an end from its objects falls back on its stored size.
    if (end <= 0)
        end = project->pi_Size;
    // Silence ahead of the first object does not count: objects from 1000 to 5000 give 4000. A
    // negative start counts as 0.
    const int32_t length = end - std::max(0, GetFirstObjectStart(project));
    if (rate <= 0 || rate == project->pi_Periods || project->pi_Periods <= 0)
        return length;
    // 44100 samples of a 44100 Hz project are 48000 samples at 48000 Hz.
    return static_cast<int32_t>(std::lround(double(length) * rate / project->pi_Periods));
}

int32_t GetFileLengthSamples(const char* path) { return FromFile(path).length; }

int32_t GetFileSampleRate(const char* path) { return FromFile(path).rate; }

double GetFileTempo(const char* path)
{
    if (!path)
        return g_tempo.lastTempo;
    if (ProjektInfo* project = FindProjectForFile(path)) {
        // A VIP project states its tempo itself; for other kinds the audio engine is asked for the
        // sample's tempo.
        g_tempo.lastTempo = project->pi_Kind == PROJEKT_KIND_VIP ? project->pi_BPM
                                                                 : GetAudioEngineServices().GetSampleTempo(project);
        // lastPath still names an earlier file. Without this reset, a query for that file would
        // get this project's tempo.
        g_tempo.fromFile = false;
        return g_tempo.lastTempo;
    }
    // Saved before the flag is overwritten, because the comparison of tempo files further down
    // needs the state from the previous call.
    const bool fileAnswer = g_tempo.fromFile;
    if (fileAnswer && g_tempo.lastPath == path)
        return g_tempo.lastTempo;
    g_tempo.lastPath = path;
    g_tempo.fromFile = true;
    if (!*path)
        return g_tempo.lastTempo = -1.0;
    const std::string tempoFile = GetBpmInfPath(path, true);
    // Files that share a tempo file get the remembered value without another read.
    if (tempoFile.empty() || (fileAnswer && tempoFile == g_tempo.lastTempoFile))
        return g_tempo.lastTempo;
    g_tempo.lastTempoFile = tempoFile;
    char text[100] = {};
    GetPrivateProfileString("Tempo", "BPM", "", text, sizeof text, tempoFile.c_str());
    g_tempo.lastTempo = *text ? std::atof(text) : -1.0;
    // Only a value that is present can be out of range; a missing key already gave -1 and is not
    // traced.
    if (*text && !IsValidTempo(g_tempo.lastTempo)) {
        TracePrintf("%s: the tempo %s is out of range, not used\n", tempoFile.c_str(), text);
        g_tempo.lastTempo = -1.0;
    }
    return g_tempo.lastTempo;
}

double GetFileTempoFactor(ProjektInfo* project, double fileTempo)
{
    // An empty project, or a tempo out of range on either side, leaves nothing to match, so the
    // factor is neutral.
    if (!project || !IsValidTempo(project->pi_BPM) || CountVisualObjects(project) <= 0 || !IsValidTempo(fileTempo))
        return 1.0;
    double factor = 1.0;
    return ComputeStretchLimits(kLowestFactor, kHighestFactor, fileTempo, project->pi_BPM, 1.0, &factor) ? factor : 1.0;
}

int32_t GetFileLengthInProject(ProjektInfo* project, const char* path)
{
    const LengthAndRate file = FromFile(path);
    project = ProjectOrCurrent(project);
    // Without a project there is no rate or tempo to convert to, so the length stays in the file's
    // own samples.
    if (!project || file.length < 0)
        return file.length;
    // The factor divides the length: 88200 samples at 88200 Hz in a 44100 Hz project give factor 2
    // and 44100 samples.
    double factor = file.rate > 0 && file.rate != project->pi_Periods && project->pi_Periods > 0
                        ? double(file.rate) / project->pi_Periods
                        : 1.0;
    // While tempo matching is suspended only the rates count. Otherwise both factors are
    // multiplied and applied in one division, so the length is truncated once.
    if (!IsAddTempoMatchSuspended()) {
        factor *= GetFileTempoFactor(project, GetFileTempo(path));
        if (factor <= 0)
            factor = 1.0;
    }
    // A factor this close to 1 is treated as 1, so that the truncation below cannot take a sample
    // off an unchanged length.
    if (std::fabs(factor - 1.0) < 0.000001)
        return file.length;
    return static_cast<int32_t>(file.length / factor);
}

void SetSourceProjectFlags(ProjektInfo* movie, uint32_t stateFlags, uint32_t mediaFlags)
{
    ForEachObject(movie, [&](SampleInfo*, PlayListEntry* o) {
        // With mediaFlags 0 every object that has a source project qualifies; otherwise its sample
        // must carry at least one of the bits. State flags are only added, so several objects
        // sharing a source project do no harm.
        if (o->ple_PI && (!mediaFlags || (o->ple_SI && (o->ple_SI->si_MediaFlags & mediaFlags))))
            o->ple_PI->pi_StateFlags |= stateFlags;
    });
}
