#include "stylewizard/StylePlacement.h"

#include "titles/TitleSettings.h"

#include "audio/EffectServices.h"
#include "import/FileKinds.h"
#include "import/OggComments.h"
#include "model/Markers.h"
#include "model/ObjectMoves.h"
#include "model/SmallRecords.h"
#include "model/ProjectFileServices.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRandom.h"
#include "titles/TitleSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kLengthMoveFlags = 20;
constexpr int32_t kMaxLinkedObjects = 256;
constexpr uint32_t kBarTimeFactorFlags = 1024;

bool IsVideo(const PlayListEntry* o) { return o->ple_SI && (o->ple_SI->si_MediaFlags & MF_VIDEO); }

bool IsAuxiliary(const PlayListEntry* o) { return (o->ple_Flags2 & PLE2_PARKED) != 0; }

bool InsideLengths(const VideoStyleEffectEntry* e, int32_t length)
{
    return (e->vsee_MinLength == -1 || e->vsee_MinLength <= length) &&
           (e->vsee_MaxLength == -1 || length <= e->vsee_MaxLength);
}

int SetLength(ProjektInfo* project, PlayListEntry* object, int32_t length)
{
    const int32_t current = object->ple_EndZeit - object->ple_StartZeit;
    if (length == current)
        return 0;
    (void)ResizeObjectEnd(project, length - current, object, kLengthMoveFlags);
    return object->ple_EndZeit - object->ple_StartZeit == length;
}

// An object a positioned entry of this kind may still take.
bool IsFreeForPosition(const PlayListEntry* o, uint32_t avoid)
{
    return (o->ple_StyleFlags & STYLE_MARK_STYLED) && !(o->ple_StyleFlags & STYLE_MARK_FINISHED) && !IsAuxiliary(o) &&
           !(o->ple_StyleFlags & avoid);
}

uint32_t AvoidMarkOf(int32_t type)
{
    if (type == STYLE_COMBI_EFFECT || type == STYLE_COMBI_EFFECT_ALT)
        return STYLE_MARK_COMBI;
    return type == STYLE_INSERT_EFFECT ? STYLE_MARK_INSERT : 0;
}

void MarkChosen(const std::vector<PlayListEntry*>& objects, uint32_t mark)
{
    for (PlayListEntry* o : objects)
        o->ple_StyleFlags |= mark;
}

// Gives the end object of the run the combi mark when it may take one.
void TakeEndObject(PlayListEntry* object, int32_t* k)
{
    if (*k > 0 && object && !(object->ple_StyleFlags & STYLE_MARK_FINISHED)) {
        object->ple_StyleFlags |= STYLE_MARK_COMBI;
        --*k;
    }
}

int32_t WeightedCount(VideoStyleListEntry* style, int32_t type)
{
    return static_cast<int32_t>(CountEntriesMatching(style, type, 2) * style->vsle_IntensityFactor);
}

bool InMarkerRange(const MarkerListEntry* m, int32_t from, int32_t to)
{
    return m->mle_StartSample >= from && (to == -1 || m->mle_StartSample <= to);
}

// The marker of the type nearest to pos (the earlier one on a tie).
const MarkerListEntry* NearestMarker(ProjektInfo* project, int32_t type, int32_t pos, int32_t from, int32_t to)
{
    const MarkerListEntry* best = nullptr;
    for (MarkerListEntry* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
        if (m->mle_Type == type && InMarkerRange(m, from, to) &&
            (!best || std::llabs(int64_t(m->mle_StartSample) - pos) < std::llabs(int64_t(best->mle_StartSample) - pos)))
            best = m;
    return best;
}

std::vector<int32_t> MarkerPositions(ProjektInfo* project, int32_t type)
{
    std::vector<int32_t> positions;
    for (MarkerListEntry* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
        if (m->mle_Type == type)
            positions.push_back(m->mle_StartSample);
    return positions;
}

// The objects of the run that already carry the mark.
int32_t CountRunObjectsMarked(ProjektInfo* project, uint32_t mark)
{
    int32_t count = 0;
    for (PlayListEntry* o : GetStyledRun(project))
        count += (o->ple_StyleFlags & mark) != 0;
    return count;
}

} // namespace

int FitObjectToEntry(VideoStyleListEntry* style, VideoStyleEffectEntry* entry, ProjektInfo* project,
                     PlayListEntry* object, bool noSubstitute, VideoStyleEffectEntry** substitute)
{
    if (!style || !entry || !project || !object || !substitute)
        return 0;
    *substitute = nullptr;
    const int32_t length = object->ple_EndZeit - object->ple_StartZeit;
    const bool video = IsVideo(object);
    if (entry->vsee_Type == STYLE_COMBI_EFFECT_ALT && video) {
        entry->vsee_Flags |= VSEE_SECOND_PASS;
        return 1;
    }
    if (entry->vsee_Weight < 1.0 && !noSubstitute) {
        *substitute = PickRandomEntry(style, length, entry->vsee_Type, video);
        if (!*substitute)
            return 0;
    }
    if (InsideLengths(entry, length))
        return 1;
    if (!(object->ple_StyleFlags & STYLE_MARK_FITTED)) {
        const bool tooShort = entry->vsee_MinLength != -1 && length < entry->vsee_MinLength;
        if (const int set = SetLength(project, object, tooShort ? entry->vsee_MinLength : entry->vsee_MaxLength))
            return set;
    }
    if (noSubstitute)
        return 0;
    *substitute = PickRandomEntry(style, length, entry->vsee_Type, true);
    return *substitute != nullptr;
}

void AssignPositionedEntries(SampleInfo* track, VideoStyleListEntry* style, int32_t type)
{
    if (!track || !style)
        return;
    const uint32_t avoid = AvoidMarkOf(type);
    int32_t n = 0;
    for (PlayListEntry* o : ObjectsOf(track))
        n += IsFreeForPosition(o, avoid);
    for (const auto& e : style->vsle_Effects) {
        if ((e->vsee_Flags & (VSEE_ACTIVE | VSEE_POSITIONED)) != (VSEE_ACTIVE | VSEE_POSITIONED) ||
            e->vsee_Type != type)
            continue;
        const auto lo = static_cast<int32_t>(e->vsee_MinPos == -1 ? 0 : e->vsee_MinPos * 0.01 * n);
        const auto hi = static_cast<int32_t>(e->vsee_MaxPos == -1 ? n : n * e->vsee_MaxPos * 0.01);
        std::vector<PlayListEntry*> candidates;
        int32_t number = 0;
        for (PlayListEntry* o : ObjectsOf(track)) {
            if (!(o->ple_StyleFlags & STYLE_MARK_STYLED))
                continue;
            ++number;
            if (number >= lo && number <= hi && IsFreeForPosition(o, avoid))
                candidates.push_back(o);
        }
        if (candidates.empty())
            continue;
        PlayListEntry* chosen = candidates[size_t(StyleRandomBelow(int32_t(candidates.size())))];
        chosen->ple_StyleFlags |= avoid | STYLE_MARK_POSITIONED;
        e->vsee_LinkedObject = chosen;
    }
}

void PlanInsertAndCombiEffects(ProjektInfo* project, VideoStyleListEntry* style, bool firstAllowed, bool lastAllowed,
                               bool noCombiLimit)
{
    SampleInfo* track = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    if (!track || !style)
        return;
    int32_t limit = GetEffectObjectCount(project, style);
    if (!noCombiLimit)
        limit -= CountRunObjectsMarked(project, STYLE_MARK_COMBI);
    AssignPositionedEntries(track, style, STYLE_INSERT_EFFECT);
    int32_t k = std::min(
        WeightedCount(style, STYLE_INSERT_EFFECT) + CountEntriesMatching(style, STYLE_INSERT_EFFECT, 1), limit);
    MarkChosen(PickStyledObjects(project, track, PICK_INNER_OBJECTS, -1, -1, k), STYLE_MARK_INSERT);

    AssignPositionedEntries(track, style, STYLE_COMBI_EFFECT);
    AssignPositionedEntries(track, style, STYLE_COMBI_EFFECT_ALT);
    const int32_t weighted = static_cast<int32_t>(
        (CountEntriesMatching(style, STYLE_COMBI_EFFECT, 2) + CountEntriesMatching(style, STYLE_COMBI_EFFECT_ALT, 2)) *
        style->vsle_IntensityFactor);
    k = std::min(weighted + CountEntriesMatching(style, STYLE_COMBI_EFFECT, 1) +
                     CountEntriesMatching(style, STYLE_COMBI_EFFECT_ALT, 1),
                 limit);
    if (firstAllowed)
        TakeEndObject(GetFirstStyledObject(project), &k);
    if (lastAllowed)
        TakeEndObject(GetLastStyledObject(project), &k);
    MarkChosen(PickStyledObjects(project, track, PICK_FREE_OF_EFFECTS, -1, -1, k), STYLE_MARK_COMBI);
}

void MarkLinkedObjects(ProjektInfo* project, PlayListEntry* object, uint32_t marks)
{
    if (!project || !object)
        return;
    PlayListEntry* linked[kMaxLinkedObjects] = {};
    const int32_t n = GetProjectFileServices().FindObjectsWithEffect(project, object, linked, kMaxLinkedObjects);
    if (n <= 0) {
        object->ple_StyleFlags |= marks;
        return;
    }
    for (int32_t i = 0; i < std::min(n, kMaxLinkedObjects); ++i)
        linked[i]->ple_StyleFlags |= marks;
}

int32_t FindNearestBeatMarker(ProjektInfo* project, int32_t pos, int32_t from, int32_t to, bool withQuarters)
{
    if (!project || (to != -1 && from >= to))
        return -1;
    const MarkerListEntry* bar = NearestMarker(project, MARKER_TYPE_BAR, pos, from, to);
    const MarkerListEntry* quarter = NearestMarker(project, MARKER_TYPE_QUARTER, pos, from, to);
    if (!bar)
        return quarter ? quarter->mle_StartSample : -1;
    if (!withQuarters || !quarter)
        return bar->mle_StartSample;
    const int64_t barDistance = std::llabs(int64_t(bar->mle_StartSample) - pos);
    const int64_t quarterDistance = std::llabs(int64_t(quarter->mle_StartSample) - pos);
    return quarterDistance < barDistance ? quarter->mle_StartSample : bar->mle_StartSample;
}

int32_t GetNthMarkerPosition(ProjektInfo* project, int32_t from, int32_t to, int32_t n, int32_t type)
{
    if (!project || from > to || n < 1)
        return -1;
    for (MarkerListEntry* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
        if ((type == -1 || m->mle_Type == type) && InMarkerRange(m, from, to) && --n == 0)
            return m->mle_StartSample;
    return -1;
}

int32_t CountBeatsInFirstBar(ProjektInfo* project, ProjektInfo* material)
{
    if (!project || !material)
        return 0;
    const std::vector<int32_t> bars = MarkerPositions(material, MARKER_TYPE_BAR);
    if (bars.size() < 2)
        return 0;
    int32_t beats = 0;
    for (int32_t q : MarkerPositions(material, MARKER_TYPE_QUARTER))
        beats += q > bars[0] && q < bars[1];
    return beats;
}

int32_t GetAverageBarLength(ProjektInfo* project, PlayListEntry* object)
{
    if (!project || !object || !object->ple_PI)
        return -1;
    const std::vector<int32_t> bars = MarkerPositions(object->ple_PI, MARKER_TYPE_BAR);
    int32_t average = 0;
    for (size_t i = 1; i < bars.size(); ++i) {
        const int32_t distance = bars[i] - bars[i - 1];
        average = i == 1 ? distance : (distance + average) / 2;
    }
    if (average <= 0)
        return 2 * project->pi_Periods;
    const double factor = GetEffectServices().GetPlayListEntryTimeFactor(object, kBarTimeFactorFlags);
    if (std::fabs(factor - 1.0) < 1e-6 || factor <= 0.0)
        return average;
    return static_cast<int32_t>(std::lround(average / factor));
}

void RebuildBeatMarkers(ProjektInfo* project, const char* audioFile)
{
    constexpr int kOggVorbis = 124;
    constexpr uint32_t kBeatBar = 0x1, kBeatQuarter = 0x2;
    if (!project)
        return;
    const auto deleteBeats = [project] {
        std::vector<MarkerListEntry*> beats;
        for (MarkerListEntry* m : ListWalk<MarkerListEntry>(&project->pi_CursorList))
            if (m->mle_Type == MARKER_TYPE_BAR || m->mle_Type == MARKER_TYPE_QUARTER)
                beats.push_back(m);
        for (MarkerListEntry* m : beats)
            DeleteCursorEntry(project, m);
    };
    if (audioFile && GetImportFileType(audioFile, "VideoStyleWizard", 6601) == kOggVorbis) {
        deleteBeats();
        if (ReadOggMarkers(project, audioFile) == OggMarkerRead::Created)
            return;
    }
    if (project->pi_DspMarkerCount <= 0)
        return;
    deleteBeats();
    for (DspMarkerEntry* d : ListWalk<DspMarkerEntry>(&project->pi_DspMarkerList)) {
        const int32_t type = (d->dm_Status & kBeatBar)       ? MARKER_TYPE_BAR
                             : (d->dm_Status & kBeatQuarter) ? MARKER_TYPE_QUARTER
                                                             : 0;
        if (!type)
            continue;
        MarkerPlacement at;
        at.mp_Position = static_cast<int32_t>(d->dm_Position);
        (void)NewCursorEntry(project, type, &at, nullptr);
    }
}

double ComputeStyleStretchFactor(ProjektInfo* project, int32_t targetLength)
{
    int64_t count = 0, total = 0, fitted = 0, inserts = 0, overlap = 0;
    PlayListEntry* previous = nullptr;
    for (PlayListEntry* o : GetStyledRun(project)) {
        const int32_t length = o->ple_EndZeit - o->ple_StartZeit;
        ++count;
        total += length;
        fitted += (o->ple_StyleFlags & STYLE_MARK_FITTED) ? length : 0;
        inserts += (o->ple_StyleFlags & STYLE_MARK_INSERT) != 0;
        if (previous && previous->ple_EndZeit > o->ple_StartZeit)
            overlap += previous->ple_EndZeit - o->ple_StartZeit;
        previous = o;
    }
    if (total - fitted <= 0)
        return 0.0;
    const int32_t rate = project ? project->pi_Periods : 0;
    const int64_t insertLength = GetAverageMinLength(GetChosenStyle(), STYLE_INSERT_EFFECT, 0, rate);
    const int64_t x = targetLength - insertLength * inserts + overlap / std::max<int64_t>(count, 1) * inserts;
    return double(x - fitted + overlap) / double(total - fitted);
}

namespace {

bool FindFileBelow(const std::string& folder, const char* name, std::string* foundFolder, int depth)
{
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& entry : entries) {
        const std::string file = entry.path().filename().string();
        if (entry.is_directory(error)) {
            if (depth > 0 && file[0] != '.' && !entry.is_symlink(error) &&
                FindFileBelow(entry.path().string(), name, foundFolder, depth - 1))
                return true;
        } else if (strcasecmp(file.c_str(), name) == 0) {
            *foundFolder = folder;
            return true;
        }
    }
    return false;
}

} // namespace

bool FindFileInTree(const std::string& folder, const char* name, std::string* foundFolder)
{
    if (folder.empty() || !name || !foundFolder)
        return false;
    return FindFileBelow(folder, name, foundFolder, kTitleTreeDepth);
}
