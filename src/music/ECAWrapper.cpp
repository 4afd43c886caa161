/*
 * Reads a style project for the emotion engine and keeps track of what a run leaves in the
 * arrangement. OpenStyleProject sets the project that the queries on markers, tracks and samples
 * work on; without it they find nothing. Several of these queries take a position or index by
 * pointer and move it on, so a caller steps through the results by calling again with the same
 * variable. Positions in the two projects can differ in sample rate and pass through ToStyleRate
 * and ToArrangementRate. Files of removed objects are only noted during the run; the destructor
 * deletes them.
 */
#include "music/ECAWrapper.h"
#include "music/EmotionMarkers.h"
#include "music/ObjectWalk.h"

#include "import/WaveProjects.h"
#include "projectfiles/ProjectLoader.h"
#include "shell/WorkFolders.h"

#include "audio/SampleBase.h"
#include "audio/WaveFile.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"

#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr double kStyleTempoWithoutProject = 125.0;
constexpr float kStyleLoadTempo = 120.0f;
// The style project never becomes the working movie.
constexpr DWORD kStyleLoadFlags = LF_NOT_WORKING_MOVIE;

// The position of the next (direction 1) or last (-1) emotion marker of the
// project strictly after or before the position; -1 when there is none.
int32_t EmotionMarkerPosition(ProjektInfo* project, int32_t position, int direction)
{
    return FindAdjacentMarkerPosition(project, position, direction, MARKER_EMOTION, MARKER_EMOTION);
}

// The tempo of the material of a project: an arrangement's own, a wave
// project's first sample's.
double ProjectTempo(const ProjektInfo* project)
{
    if (project->pi_Kind == PROJEKT_KIND_VIP)
        return project->pi_BPM;
    PakoInfo block{};
    PakoInfoFromProject(block, project);
    return GetSampleTempo(&block, 0);
}

// The counters of the samples of a section, in the layout whose walk
// decides ties: 17 buckets by identifier / 16, each newest first.
class SampleUse {
public:
    void Add(int32_t sampleId, int32_t length)
    {
        // The identifiers 288 to 303 all give 18 after the division and so share bucket 1. The
        // cast keeps the index in range for a negative identifier too.
        std::vector<Entry>& bucket = m_buckets[(static_cast<uint32_t>(sampleId) / 16) % m_buckets.size()];
        for (Entry& e : bucket)
            if (e.sampleId == sampleId) {
                ++e.values.count;
                e.values.length += length;
                return;
            }
        bucket.insert(bucket.begin(), Entry{sampleId, {1, length}});
    }
    // The entry with the most use (later ones win ties), leaving out the
    // excluded identifier.
    bool Best(int32_t excluded, int32_t* sampleId) const
    {
        // A new best must be at least equal in both length and count, so the order of the walk
        // matters. If an entry with 3 uses and length 1000 is met first, one with 2 uses and
        // length 5000 does not replace it, nor would the first replace the second in the opposite
        // order.
        TwoLongValues best;
        bool found = false;
        for (const std::vector<Entry>& bucket : m_buckets)
            for (const Entry& e : bucket)
                if (e.values.length >= best.length && e.sampleId != excluded && e.values.count >= best.count) {
                    *sampleId = e.sampleId;
                    best = e.values;
                    found = true;
                }
        return found;
    }

private:
    struct Entry {
        int32_t sampleId;
        TwoLongValues values;
    };
    std::array<std::vector<Entry>, 17> m_buckets;
};

// Puts the arranger's draw-mode bit back as it was when the scope began.
class DrawModeBitScope {
public:
    explicit DrawModeBitScope(uint32_t bit) : m_bit(bit), m_wasSet(GetArrangerDrawModeOptions() & bit)
    {
        SetArrangerDrawModeOptions(GetArrangerDrawModeOptions() | bit);
    }
    ~DrawModeBitScope()
    {
        // The options are read afresh and only this bit is cleared, so other bits changed in the
        // meantime survive. A bit that was already set stays set.
        if (!m_wasSet)
            SetArrangerDrawModeOptions(GetArrangerDrawModeOptions() & ~m_bit);
    }
    // A copy would put the bit back a second time, at the end of its own life.
    DrawModeBitScope(const DrawModeBitScope&) = delete;
    DrawModeBitScope& operator=(const DrawModeBitScope&) = delete;

private:
    uint32_t m_bit;
    bool m_wasSet;
};

// The arrangement's view gets its display options back after a style load,
// while the arrangement is still there.
class DisplayOptionsScope {
public:
    explicit DisplayOptionsScope(ProjektInfo* arrangement)
        : m_arrangement(arrangement), m_options(GetViewServices().GetViewDisplayOptions(arrangement))
    {
    }
    ~DisplayOptionsScope()
    {
        // The load may outlive the arrangement, so the pointer is checked before the view is
        // touched.
        if (IsValidProjekt(m_arrangement))
            GetViewServices().SetViewDisplayOptions(m_arrangement, m_options);
    }
    DisplayOptionsScope(const DisplayOptionsScope&) = delete;
    DisplayOptionsScope& operator=(const DisplayOptionsScope&) = delete;

private:
    ProjektInfo* m_arrangement;
    uint64_t m_options;
};

int32_t ScaledPosition(double to, double from, int32_t position)
{
    // Rounds to the nearest whole position, halves upwards: a ratio of 0.5 turns 3 into 2. The
    // ratio is formed in floating point, so no integer product can overflow. The caller makes sure
    // that the divisor is not zero.
    return static_cast<int32_t>(std::floor(to / from * position + 0.5));
}

} // namespace

int32_t ObjectSampleId(const PlayListEntry* object)
{
    // 0 stands for an object without a source.
    if (!object || !object->ple_PI)
        return 0;
    // FNV-1a over the source's path without case: the same file gives the
    // same number in every run, and the number stays positive.
    uint32_t hash = 2166136261u;
    for (const char c : JoinPathString(object->ple_PI->pi_DirName, object->ple_PI->pi_FileName)) {
        // The inner cast is needed because tolower is undefined for negative characters, which a
        // path with accented letters can hold.
        hash ^= static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(c)));
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash & 0x7FFFFFFF);
}

// The undo mark is taken before anything else happens, so that Finish can go back to the state the
// dialog found.
CECAWrapper::CECAWrapper(ProjektInfo* arrangement)
    : m_arrangement(arrangement), m_undoMark(arrangement ? MarkCurrentUndoProjekt(arrangement) : nullptr)
{
    GetPathSettingStr(kWorkFolderHardDisk, nullptr, &m_audioFolder, 0);
    ResetEmotionMarkerColours();
    ClearEmotionNames();
}

CECAWrapper::~CECAWrapper()
{
    ClosePatternProject(); // a run that ended before its emotion was placed
    CloseUnusedWaveProjekte();
    // Only files of the audio folder go, whatever an object's source said:
    // the sample project with its part files, and the wave file it reads.
    const auto inAudioFolder = [this](const std::string& path) {
        // One file can be noted several times, since AddFileToDelete does not look for duplicates.
        // The existence test lets the later entries pass without effect.
        return IsPathInsideFolder(path.c_str(), m_audioFolder.c_str()) && FileExists(path.c_str());
    };
    for (const MaterialFiles& files : m_filesToDelete) {
        if (inAudioFolder(files.project))
            DeleteSampleFiles(files.project.c_str(), true, nullptr);
        // Tested only after the project's files are deleted, as the wave file may have gone with
        // them.
        if (inAudioFolder(files.media))
            RemoveFile(files.media.c_str(), false);
    }
    m_arrangement = nullptr;
    ForgetStyle();
    ClearEmotionNames();
    m_filesToDelete.clear();
}

int32_t CECAWrapper::ToStyleRate(int32_t position) const
{
    // Positions pass unchanged when there is nothing to convert between; the zero test protects
    // the division. With a style at 44100 and an arrangement at 48000, 96000 becomes 88200.
    if (!m_styleProject || !m_arrangement || m_arrangement->pi_Periods == 0)
        return position;
    return ScaledPosition(m_styleProject->pi_Periods, m_arrangement->pi_Periods, position);
}

int32_t CECAWrapper::ToArrangementRate(int32_t position) const
{
    // Negative positions are handed back as they are, so a -1 for "none" is not scaled into
    // another number.
    if (!m_styleProject || !m_arrangement || position < 0 || m_styleProject->pi_Periods == 0)
        return position;
    return ScaledPosition(m_arrangement->pi_Periods, m_styleProject->pi_Periods, position);
}

void CECAWrapper::AddFileToDelete(const PlayListEntry* object)
{
    // The paths are stored as text of their own and stay usable after the object is removed. An
    // object without a source adds nothing.
    if (object && object->ple_PI)
        m_filesToDelete.push_back({JoinPathString(object->ple_PI->pi_DirName, object->ple_PI->pi_FileName),
                                   object->ple_PI->pi_SourceFileName});
}

void CECAWrapper::RemoveGeneratedObjects(ProjektInfo* arrangement)
{
    if (!IsVIPInList(arrangement))
        return;
    ForEachObject(arrangement, [this](SampleInfo* track, PlayListEntry* object) {
        if (object->ple_Flags2 & PLE2_EMOTION_MUSIC) {
            AddFileToDelete(object);
            RemovePlayListEntry(track, object);
        }
    });
}

bool CECAWrapper::OpenStyleProject(const char* path)
{
    if (!path || !*path)
        return false;
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    SplitPath(path, folder, name);
    // Music from an earlier run leaves the arrangement before the new style is looked for.
    RemoveGeneratedObjects(m_arrangement);
    bool alreadyOpen = false;
    for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (strcasecmp(p->pi_FileName, name) == 0) {
            m_styleProject = p;
            alreadyOpen = true;
            break;
        }
    // The former style project is closed only when the new one was not found among the open
    // projects. In the other case the pointer already names the project that was found.
    if (!alreadyOpen && m_styleProject) {
        CloseProjekt(m_styleProject);
        m_styleProject = nullptr;
    }
    // The style's wave projects need no overviews: nobody looks at them.
    const DisplayOptionsScope keptView(m_arrangement);
    // Both scopes end when the function returns, so the draw mode and the view options come back
    // whether or not the load succeeds.
    const DrawModeBitScope noOverviews(DRAW_MODE_NO_OVERVIEWS);
    const HRESULT loaded = LoadProjectEx(&m_styleProject, path, LOAD_MODE_STANDALONE, nullptr, kStyleLoadFlags,
                                         LO_MOVIE_BY_CONTENT, -1, kStyleLoadTempo, nullptr);
    return alreadyOpen || (loaded == S_OK && m_styleProject);
}

double CECAWrapper::GetStyleTempo()
{
    return m_styleProject ? ProjectTempo(m_styleProject) : kStyleTempoWithoutProject;
}

bool CECAWrapper::NextSectionMarker(int32_t* position, SECAVIPMarker* out)
{
    if (!m_styleProject)
        return false;
    MarkerListEntry* m = FindAdjacentCursorEntry(m_styleProject, *position, 1, MARKER_EMOTION, MARKER_EMOTION);
    if (!m)
        return false;
    // Moving the caller's position onto the marker lets the next call go on from there. When
    // nothing is found, neither output is written.
    out->position = *position = m->mle_StartSample;
    StrCopySafe(out->name, m->mle_Name, sizeof out->name);
    return true;
}

bool CECAWrapper::NextTrack(SECATrack* track)
{
    if (!m_styleProject)
        return false;
    // The record's own index is the cursor: -1 asks for index 0. It moves on only when the track
    // exists, so a failed call leaves the record unchanged.
    const int32_t n = track->trackIndex + 1;
    SampleInfo* t = GetProjektTrackAt(m_styleProject, n);
    if (!t)
        return false;
    track->sampleRate = m_styleProject->pi_Periods;
    StrCopySafe(track->name, t->si_Name, sizeof track->name);
    track->muted = (t->si_Flags & SI_MUTED) ? 1 : 0;
    track->trackIndex = n;
    return true;
}

bool CECAWrapper::MostUsedSampleBetween(int32_t* position, int32_t* sampleId)
{
    if (!m_styleProject)
        return false;
    const int32_t from = *position;
    const int32_t next = EmotionMarkerPosition(m_styleProject, from, 1);
    // Without a further marker there is no section: nothing is counted, the position becomes 0 and
    // the result is false.
    const int32_t end = next < 0 ? 0 : next;
    SampleUse use;
    if (next >= 0)
        ForEachObject(m_styleProject, [&](SampleInfo*, PlayListEntry* o) {
            // Only the part inside the section counts. For a section from 1000 to 5000, an object
            // from 500 to 2000 adds 1000, one from 1500 to 6000 adds 3500, and one from 500 to
            // 6000 adds the full 4000.
            const int32_t f = o->ple_StartZeit, g = o->ple_EndZeit, id = ObjectSampleId(o);
            if (f >= from) {
                if (g <= end)
                    use.Add(id, g - f);
                else if (f < end)
                    use.Add(id, end - f);
            } else if (g > from) {
                use.Add(id, (g > end ? end : g) - from);
            }
        });
    *position = end;
    // The identifier is input and output: the value passed in is left out of the search and then
    // overwritten by the winner. If there is none, it keeps its value.
    return use.Best(*sampleId, sampleId);
}

void CECAWrapper::CountObjectsOfSample(int32_t sampleId, int32_t* count)
{
    *count = 0;
    if (m_styleProject)
        ForEachObject(m_styleProject, [&](SampleInfo*, PlayListEntry* o) { *count += ObjectSampleId(o) == sampleId; });
}

bool CECAWrapper::NextObjectOfSample(int32_t sampleId, SECALoop* loop, int32_t* index, int32_t* trackIndex)
{
    if (!m_styleProject)
        return false;
    // n numbers all objects of the project, i only those of the sample. With objects A, B, A and
    // index 1, the second A is returned with object number 2, and the index becomes 2.
    int32_t n = 0, i = 0;
    for (SampleInfo* track : TracksOf(m_styleProject))
        for (PlayListEntry* o : ObjectsOf(track)) {
            // i goes up only on a match, because the right side is not evaluated otherwise.
            if (ObjectSampleId(o) == sampleId && i++ == *index) {
                SECAObjectInfo& info = loop->objectInfo;
                info.objectIndex = n;
                info.sampleId = sampleId;
                const double tempo = o->ple_PI ? ProjectTempo(o->ple_PI) : 0.0;
                // Without a usable tempo of its own the object takes the style's. Fractions are
                // cut off, so 124.9 becomes 124.
                info.tempo = static_cast<int32_t>(tempo > 0 ? tempo : m_style.tempo);
                info.start = o->ple_StartZeit;
                info.end = o->ple_EndZeit;
                StrCopySafe(info.name, o->ple_Name, kEcaNameSize);
                *trackIndex = GetProjektTrackIndex(m_styleProject, track);
                ++*index;
                return true;
            }
            ++n;
        }
    return false;
}

bool CECAWrapper::SectionBoundsOfSample(int32_t sampleId, SECAVIPMarker* before, SECAVIPMarker* after)
{
    if (!m_styleProject)
        return false;
    ForEachObject(m_styleProject, [&](SampleInfo*, PlayListEntry* o) {
        if (ObjectSampleId(o) != sampleId)
            return;
        const int32_t a = EmotionMarkerPosition(m_styleProject, o->ple_StartZeit, -1) + 1;
        const int32_t b = EmotionMarkerPosition(m_styleProject, o->ple_StartZeit, 1) - 1;
        const int32_t c = EmotionMarkerPosition(m_styleProject, o->ple_EndZeit, -1) + 1;
        const int32_t d = EmotionMarkerPosition(m_styleProject, o->ple_EndZeit, 1) - 1;
        // Start and end must lie between the same two markers. With markers at 1000 and 5000, an
        // object from 1200 to 4000 gives 1001 and 4999 both times; one that runs past 5000 gives
        // different pairs and is passed over. Of several fitting objects, the last one sets the
        // bounds.
        if (a == c && b == d) {
            before->position = a;
            after->position = b;
        }
    });
    return false;
}

void CECAWrapper::CloseStyleProject()
{
    if (!m_styleProject)
        return;
    CloseProjekt(m_styleProject);
    // Cleared at once, so that later queries find no project instead of using a closed one.
    m_styleProject = nullptr;
    CloseUnusedWaveProjekte();
}

int32_t CECAWrapper::GetMarkedEmotion(SECAEmotionMarker* out, int32_t* position)
{
    constexpr int32_t kFound = 0, kNoMore = 1, kNoStyle = 4;
    if (!m_styleCopied)
        return kNoStyle;
    MarkerListEntry* m = m_arrangement
                             ? FindAdjacentCursorEntry(m_arrangement, *position, 1, MARKER_EMOTION, MARKER_EMOTION)
                             : nullptr;
    if (!m)
        return kNoMore;
    const int32_t at = m->mle_StartSample;
    // The result is in the style's rate, while the caller's position stays in the arrangement's,
    // where the next search needs it.
    out->position = ToStyleRate(at);
    *position = at;
    // The end marker "-1" has no leading digits: emotion 0.
    int32_t number = std::isdigit(static_cast<unsigned char>(m->mle_Name[0])) ? std::atoi(m->mle_Name) : 0;
    const INT_PTR count = m_style.emotions.GetCount();
    // Numbers past the end of the list wrap round: with 5 emotions, 7 gives 2. An empty list skips
    // the division, and the missing entry then ends the search below.
    if (count > 0)
        number %= count;
    POSITION place = m_style.emotions.FindIndex(number);
    out->emotion = place ? m_style.emotions.GetAt(place) : nullptr;
    if (!out->emotion)
        return kNoMore;
    out->isFirst = EmotionMarkerPosition(m_arrangement, at, -1) < 0;
    const int32_t next = EmotionMarkerPosition(m_arrangement, at, 1);
    out->isLast = next < 0;
    // After the last marker the range is empty, so no object can lie in it and isGenerated stays
    // false.
    const int32_t end = next < 0 ? at : next;
    out->isGenerated = false;
    if (!m_varyAll)
        ForEachObject(m_arrangement, [&](SampleInfo*, PlayListEntry* o) {
            // The middle decides, so an object reaching slightly over a marker counts for one
            // range only: 900 to 3000 has its middle at 1950 and belongs to the range from 1000 to
            // 5000. The sum is formed in 64 bits because two large positions could overflow.
            // Selected objects do not count as generated.
            const int64_t middle = (int64_t(o->ple_StartZeit) + o->ple_EndZeit) / 2;
            if ((o->ple_Flags2 & PLE2_EMOTION_MUSIC) && !(o->ple_Flags & PLE_SELECTED) && middle > at && middle < end)
                out->isGenerated = true;
        });
    return kFound;
}
