/*
 * Places chapter markers on a movie from a parameter set, and keeps the markers of a disc movie in
 * step with the objects of its first track. A generator run is a fixed chain on one object: range,
 * removal, making, pruning, optional cutting, naming, then undo. NewMarker puts a working flag on
 * what it makes, and the later steps use that flag to tell this run's markers from older ones. The
 * parameter sets live in SaveSampleBase, and the functions at the end hand the generator and its
 * dialog to the rest of the program as pointers in DiscServices.
 */
#include "disc/ChapterMarkerGenerator.h"

#include "core/PathNames.h"
#include "disc/DiscMovies.h"
#include "editing/DiscBackup.h"
#include "editing/MakeRoom.h"
#include "listeners/DiscServices.h"
#include "listeners/ViewServices.h"
#include "model/Groups.h"
#include "model/Markers.h"
#include "model/ObjectExtras.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TextFields.h"
#include "model/TimeFormats.h"
#include "model/Undo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Flag of the markers made by the current run.
constexpr uint32_t kNewChapterMarker = 0x800;
// The longest base name that still leaves room for " 99".
constexpr size_t kBaseNameLength = 27;

// Returns a reference into the saved settings, so writing through it changes them. An unknown kind
// would get the user's set, which is why callers check IsKnownKind first.
TChapterMarkerParams& StoredSet(int kind)
{
    return kind == kChapterKindRecording ? SaveSampleBase.AutoBurnChapterMarkers : SaveSampleBase.UserChapterMarkers;
}

bool IsKnownKind(int kind)
{
    return kind == kChapterKindUser || kind == kChapterKindDisc || kind == kChapterKindRecording;
}

// The flag has a meaning only during a run: Run takes it off the chapter markers before it
// returns.
bool IsNewChapter(const MarkerListEntry* m)
{
    return m->mle_Type == MARKER_CHAPTER && (m->mle_Flags & kNewChapterMarker);
}

// A snapshot in list order, so that callers can delete entries while they loop. The pointers still
// belong to the movie's list and dangle once their entry is deleted.
std::vector<MarkerListEntry*> ChapterMarkersOf(ProjektInfo* movie)
{
    std::vector<MarkerListEntry*> chapters;
    for (auto* m = FirstEntry<MarkerListEntry>(&movie->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_CHAPTER)
            chapters.push_back(m);
    return chapters;
}

int32_t OneSecondOf(ProjektInfo* movie) { return static_cast<int32_t>(ProjektMillisecondsToSamples(movie, 1000.0)); }

} // namespace

void GetChapterMarkerDefaults(TChapterMarkerParams* set, int kind)
{
    if (set)
        *set = IsKnownKind(kind) ? StoredSet(kind) : TChapterMarkerParams{};
}

void SetChapterMarkerDefaults(int kind, const TChapterMarkerParams& set)
{
    if (!IsKnownKind(kind))
        return;
    TChapterMarkerParams& stored = StoredSet(kind);
    // The disc kind writes into the same set as the user's command, so without this its mode would
    // replace the one stored there.
    const int32_t keptMode = stored.Mode;
    stored = set;
    if (kind == kChapterKindDisc)
        stored.Mode = keptMode;
}

CChapterMarkerGenerator::CChapterMarkerGenerator(ProjektInfo* movie, const TChapterMarkerParams& set, int sourceKind)
    : m_movie(movie), m_set(set), m_sourceKind(sourceKind)
{
}

// The order matters: old markers go before new ones exist, pruning comes before cutting so that no
// object is split at a marker that is then dropped, and naming comes last so that numbers count
// only the markers that remain. Steps that make fewer markers than asked do not fail the run; only
// a null movie and a failed cut do.
HRESULT CChapterMarkerGenerator::Run()
{
    if (!m_movie)
        return E_INVALIDARG;
    FindRange();
    RemoveOldMarkers();
    MakeMarkers();
    PruneChapterMarkers();
    HRESULT result = S_OK;
    if (m_set.CutObjectsAtMarkers == 1)
        result = CutObjectsAtNewMarkers();
    if (SUCCEEDED(result))
        NameNewMarkers();
    // Done after a failure too: a flag left behind would make the next run take this marker for
    // one of its own and let it be pruned.
    for (MarkerListEntry* m : ChapterMarkersOf(m_movie))
        m->mle_Flags &= ~kNewChapterMarker;
    // Also after a failed cut: what was made can be undone and is asked about.
    if (m_made) {
        (void)CreateUndoProjekt(m_movie);
        MarkProjektChanged(m_movie, __FILE__, __LINE__);
    }
    return SUCCEEDED(result) ? S_OK : E_FAIL;
}

void CChapterMarkerGenerator::FindRange()
{
    // At the movie's start (mode 1) UseRange is ignored and the range is the whole movie.
    const bool rangeModes = m_set.Mode >= CMG_AT_TRACK_OBJECTS && m_set.Mode <= CMG_SPREAD;
    if (m_set.UseRange == 1 && rangeModes) {
        // If the start or end marker is missing, the range stays empty at -1 to -1: no old marker
        // and no object position lies in it, and MarkSpread stops at its zero length.
        m_from = m_to = -1;
        if (FindStartMarker(m_movie) && FindEndMarker(m_movie)) {
            m_from = GetStartMarkerPosition(m_movie);
            m_to = GetEndMarkerPosition(m_movie);
        }
        return;
    }
    m_from = 0;
    m_to = GetProjektEnd(m_movie, true);
}

void CChapterMarkerGenerator::RemoveOldMarkers()
{
    // In movie-start mode old markers stay even with RemoveOld set. The range is half open, so a
    // marker exactly at m_to is kept.
    if (m_set.RemoveOld != 1 || m_set.Mode < CMG_AT_TRACK_OBJECTS || m_set.Mode > CMG_SPREAD)
        return;
    for (MarkerListEntry* m : ChapterMarkersOf(m_movie))
        if (m->mle_StartSample >= m_from && m->mle_StartSample < m_to)
            DeleteCursorEntry(m_movie, m);
}

// Makes a flagged, unnamed marker with an unused object number, or returns null. m_made stays set
// even if pruning deletes the marker again, so Run still records the undo step.
MarkerListEntry* CChapterMarkerGenerator::NewMarker(int32_t position)
{
    MarkerPlacement placement;
    placement.mp_Position = placement.mp_Position2 = position;
    placement.mp_Name = "";
    MarkerListEntry* m = NewCursorEntry(m_movie, MARKER_CHAPTER, &placement, nullptr);
    if (!m)
        return nullptr;
    m->mle_Name[0] = '\0';
    m->mle_Flags |= kNewChapterMarker;
    m->mle_ObjectNumber = FindUnusedObjectId();
    m_made = true;
    return m;
}

// A mode that fails (a missing track, a marker that cannot be made, an
// empty range) ends there; the run goes on with what it made.
void CChapterMarkerGenerator::MakeMarkers()
{
    switch (m_set.Mode) {
    case CMG_AT_MOVIE_START: (void)NewMarker(m_from); break;
    case CMG_AT_TRACK_OBJECTS:
        // -1 stands for all tracks; otherwise the index counts from 0, and a track that does not
        // exist yields no markers.
        if (m_set.ScanTrack != -1) {
            if (SampleInfo* track = GetProjektTrackAt(m_movie, m_set.ScanTrack))
                (void)MarkTrackObjects(track, 0);
            break;
        }
        for (SampleInfo* track : TracksOf(m_movie))
            if (FAILED(MarkTrackObjects(track, 0)))
                break;
        break;
    case CMG_AT_STILL_PICTURES:
        // ScanTrack plays no part here: still pictures are looked for on all tracks.
        for (SampleInfo* track : TracksOf(m_movie))
            if (FAILED(MarkTrackObjects(track, MF_TITLE)))
                break;
        break;
    case CMG_AT_INTERVAL: (void)MarkIntervals(); break;
    case CMG_SPREAD: (void)MarkSpread(); break;
    default: break;
    }
}

// Without a media mask: every object but the auxiliary ones; with one: the
// objects of that media, auxiliary or not.
HRESULT CChapterMarkerGenerator::MarkTrackObjects(SampleInfo* track, uint32_t mediaMask)
{
    for (PlayListEntry* o : ObjectsOf(track)) {
        if (mediaMask ? !(ObjectMediaFlags(o) & mediaMask) : (o->ple_Flags2 & PLE2_PARKED) != 0)
            continue;
        // Snapped before the range test, so it is the marker's final position that must lie in the
        // range, not the object's start.
        const int32_t position = GetViewServices().SnapPositionInCurrentView(m_movie, GetObjectStartPos(o), 0.5, 6);
        if (position < m_from || position >= m_to)
            continue;
        MarkerListEntry* m = NewMarker(position);
        if (!m)
            return E_FAIL;
        // Replaces the unused number from NewMarker and so ties the marker to its object. The name
        // is set whatever the NameOption; NameNewMarkers later keeps, clears or replaces it.
        m->mle_ObjectNumber = o->ple_ObjectNumber;
        CopyModelText(m->mle_Name, NameWithoutExtension(o->ple_Name).c_str());
    }
    return S_OK;
}

HRESULT CChapterMarkerGenerator::MarkIntervals()
{
    const double rangeMs = ProjektSamplesToMilliseconds(m_movie, static_cast<double>(m_to) - m_from);
    // Raises an interval that is too short for the range. Three hours give 10800 / 99 = 109 whole
    // seconds, so a set interval of 60 becomes 109, while one of 300 stays.
    const int32_t leastSeconds = static_cast<int32_t>(rangeMs * 0.001 / kMaxChapters);
    const int32_t seconds = std::max(m_set.Interval, leastSeconds);
    const int32_t step = static_cast<int32_t>(ProjektMillisecondsToSamples(m_movie, seconds * 1000.0));
    // Without this a step of 0 would loop forever, as with an interval of 0 in a range of 60
    // seconds, where leastSeconds is 0 too.
    if (step <= 0)
        return E_FAIL;
    // 64 bits wide, so that adding a step near the top of the 32-bit range cannot overflow before
    // the test against m_to.
    int64_t position = m_from;
    do {
        if (!NewMarker(SnapToVideoFrame(m_movie, static_cast<int32_t>(position), 0)))
            return E_FAIL;
        position += step;
    } while (position < m_to);
    return S_OK;
}

HRESULT CChapterMarkerGenerator::MarkSpread()
{
    const int32_t length = m_to - m_from;
    if (length <= 0 || m_set.NumMarkers <= 0)
        return E_FAIL;
    // Markers begin at m_from and none falls on the end: 5 markers in 600 seconds lie at 0, 120,
    // 240, 360 and 480. The step is at least a second, so asking for 10 in 3 seconds gives only 0,
    // 1 and 2.
    const double step = std::max(static_cast<double>(OneSecondOf(m_movie)), double(length) / m_set.NumMarkers);
    for (int32_t made = 0; made < m_set.NumMarkers; ++made) {
        // Computed from m_from each time instead of adding steps up, so rounding errors do not
        // accumulate.
        const int32_t position = static_cast<int32_t>(m_from + made * step + 0.5);
        if (position >= m_to)
            break;
        if (!NewMarker(SnapToVideoFrame(m_movie, position, 0)))
            return E_FAIL;
    }
    return S_OK;
}

// No two chapters closer than a second, none within a second of either end
// but at the very start: new markers give way to older ones.
void CChapterMarkerGenerator::PruneChapterMarkers()
{
    const int32_t second = OneSecondOf(m_movie);
    MarkerListEntry* previous = nullptr;
    for (MarkerListEntry* m : ChapterMarkersOf(m_movie)) {
        // With a second of 48000 samples, a new marker at 100000 and an older one at 120000 are
        // too close: the new one is deleted although it comes first. Two older markers both stay.
        if (previous && m->mle_StartSample - previous->mle_StartSample < second) {
            if (IsNewChapter(m)) {
                DeleteCursorEntry(m_movie, m);
                continue;
            }
            if (IsNewChapter(previous)) {
                DeleteCursorEntry(m_movie, previous);
                // The deleted entry must not be used again. The marker before it needs no second
                // look: the new one was kept only because it lay at least a second after it, and m
                // lies later still.
                previous = nullptr;
            }
        }
        // Position 0 is exempt, and a marker exactly one second in stays. The end is that of the
        // whole movie, even when the run worked on a smaller range.
        const bool nearStart = m->mle_StartSample > 0 && m->mle_StartSample < second;
        const bool nearEnd = m_movie->pi_Size - m->mle_StartSample < second;
        if ((nearStart || nearEnd) && IsNewChapter(m))
            DeleteCursorEntry(m_movie, m);
        else
            previous = m;
    }
}

// Stops at the first split that fails; splits already made remain, and groups are then not
// renumbered. The error makes Run skip the naming.
HRESULT CChapterMarkerGenerator::CutObjectsAtNewMarkers()
{
    if (!GetProjektTrackAt(m_movie, 0))
        return E_FAIL;
    for (MarkerListEntry* m : ChapterMarkersOf(m_movie))
        if (IsNewChapter(m) && FAILED(SplitTracksAt(m_movie, m->mle_StartSample, ALL_TRACKS)))
            return E_FAIL;
    (void)RenumberCollidingGroups(m_movie);
    return S_OK;
}

void CChapterMarkerGenerator::NameNewMarkers()
{
    // MarkTrackObjects has already written the object names, so there is nothing left to do.
    const bool objectModes = m_set.Mode == CMG_AT_TRACK_OBJECTS || m_set.Mode == CMG_AT_STILL_PICTURES;
    if (objectModes && m_set.NameOption == CMG_OBJECT_NAME)
        return;
    int32_t count = 0;
    for (MarkerListEntry* m : ChapterMarkersOf(m_movie)) {
        // Older chapters count as well, so the number is the chapter's place in the movie: after
        // two older ones the first new marker gets 3.
        ++count;
        if (!IsNewChapter(m))
            continue;
        // This mode makes a single marker, named after the movie's file whatever the NameOption,
        // so the loop can end here.
        if (m_set.Mode == CMG_AT_MOVIE_START) {
            char cut[MARKER_NAME_LEN];
            CopyModelText(cut, m_movie->pi_FileName);
            CopyModelText(m->mle_Name, NameWithoutExtension(cut).c_str());
            return;
        }
        // Needed in the object modes, where the marker already carries a name. CMG_OBJECT_NAME in
        // the interval and spread modes matches neither branch and leaves the name empty.
        if (m_set.NameOption == CMG_NO_NAME) {
            m->mle_Name[0] = '\0';
        } else if (m_set.NameOption == CMG_NUMBERED_NAME) {
            // strnlen stops after 27 characters, so a longer DefName is cut and one without a
            // terminator in that span is not read further.
            const std::string base(m_set.DefName, strnlen(m_set.DefName, kBaseNameLength));
            char name[64];
            std::snprintf(name, sizeof name, "%s %d", base.c_str(), count);
            CopyModelText(m->mle_Name, name);
        }
    }
}

HRESULT GenerateChapterMarkers(ProjektInfo* movie, const TChapterMarkerParams& set, int sourceKind)
{
    CChapterMarkerGenerator generator(movie, set, sourceKind);
    return generator.Run();
}

namespace {

// A new chapter marker of an object at its start, named after it, with its
// title, artist and album when it has all three.
void AddObjectChapterMarker(ProjektInfo* movie, PlayListEntry* o)
{
    MarkerPlacement placement;
    placement.mp_Position = placement.mp_Position2 = GetObjectStartPos(o);
    placement.mp_Name = "";
    // Made without kNewChapterMarker, so a later generator run treats it as an older marker that
    // new ones give way to.
    MarkerListEntry* m = NewCursorEntry(movie, MARKER_CHAPTER, &placement, nullptr);
    if (!m)
        return;
    CopyModelText(m->mle_Name, o->ple_Name);
    m->mle_ObjectNumber = o->ple_ObjectNumber;
    // A single null or empty text means that none is copied; it also keeps null away from strdup
    // below.
    const bool allTexts = std::all_of(std::begin(o->ple_TextNotes), std::end(o->ple_TextNotes),
                                      [](const char* t) { return t && *t; });
    if (!allTexts)
        return;
    for (int i = 0; i < OBJECT_TEXT_NOTES; ++i) {
        // The marker owns its texts as heap copies, so the old one is freed before it is replaced.
        std::free(m->mle_Texts[i]);
        m->mle_Texts[i] = strdup(o->ple_TextNotes[i]);
    }
}

} // namespace

// Every object of the first track starts a chapter, unless it came back
// from a disc's backup with chapters of its own; a chapter marker of no
// object goes unless the movie keeps it.
void SyncObjectChapterMarkers(ProjektInfo* movie)
{
    if (SampleInfo* first = GetProjektTrackAt(movie, 0))
        for (PlayListEntry* o : ObjectsOf(first)) {
            if ((o->ple_Flags2 & PLE2_PARKED) || HasChapterFlag(o))
                continue;
            MarkerListEntry* m = FindChapterMarkerOfObject(movie, o);
            if (!m) {
                AddObjectChapterMarker(movie, o);
                continue;
            }
            const int32_t start = GetObjectStartPos(o);
            // Follows an object that has moved. The entry is sorted in again because its place in
            // the list no longer fits its new start.
            if (m->mle_StartSample != start) {
                m->mle_StartSample = start;
                ResortCursorEntry(movie, m);
            }
        }
    // A fresh snapshot, taken after the loop above has added and moved markers.
    for (MarkerListEntry* m : ChapterMarkersOf(movie))
        if (!FindObjectOfChapterMarker(movie, m) && !IsChapterMarkerKept(movie, m))
            DeleteCursorEntry(movie, m);
}

int UpdateDiscChapterMarkers(ProjektInfo* movie, bool automatic)
{
    if (!movie || movie->pi_Kind != PROJEKT_KIND_VIP || !IsVIPInList(movie))
        return 0;
    if (automatic) {
        TChapterMarkerParams set;
        GetChapterMarkerDefaults(&set, kChapterKindRecording);
        (void)GenerateChapterMarkers(movie, set, kChapterKindRecording);
    } else {
        SyncObjectChapterMarkers(movie);
    }
    // Passes on every entry of the cursor list, not just chapters, and runs even when the
    // generator above failed.
    for (auto* m = FirstEntry<MarkerListEntry>(&movie->pi_CursorList); m; m = NextEntry(m))
        (void)CreateChapterDataForMarker(m);
    return 1;
}

namespace {

bool EditUserChapterSettings(ProjektInfo* movie)
{
    TChapterMarkerParams set;
    GetChapterMarkerDefaults(&set, kChapterKindUser);
    // The dialog works on a copy, so any end other than OK leaves the stored set untouched.
    if (RunChapterMarkerDialog(movie, &set, kChapterKindUser) != S_OK)
        return false;
    SetChapterMarkerDefaults(kChapterKindUser, set);
    return true;
}

// The user's command runs with kind 1 and the user's set.
bool GenerateFromStoredSet(ProjektInfo* movie, int kind)
{
    TChapterMarkerParams set;
    GetChapterMarkerDefaults(&set, kind);
    return GenerateChapterMarkers(movie, set, kind) == S_OK;
}

// Hands the set out as plain 32-bit words: the buffer must have room for 64 bytes, which is 16
// words.
bool CopyDefaultsAsWords(int kind, int32_t* words)
{
    if (!words || !IsKnownKind(kind))
        return false;
    TChapterMarkerParams set;
    GetChapterMarkerDefaults(&set, kind);
    std::memcpy(words, &set, sizeof set);
    return true;
}

// The reverse of CopyDefaultsAsWords: reads 16 words without a length to check. A null movie ends
// as false through Run.
bool GenerateFromWords(ProjektInfo* movie, const int32_t* words, int kind)
{
    if (!words)
        return false;
    TChapterMarkerParams set;
    std::memcpy(&set, words, sizeof set);
    return GenerateChapterMarkers(movie, set, kind) == S_OK;
}

void EditDefaultsOfKind(int kind)
{
    TChapterMarkerParams set;
    GetChapterMarkerDefaults(&set, kind);
    // There is no movie here, so the dialog gets null.
    if (RunChapterMarkerDialog(nullptr, &set, kind) == S_OK)
        SetChapterMarkerDefaults(kind, set);
}

} // namespace

void InstallChapterMarkerGenerator()
{
    DiscServices& disc = GetDiscServices();
    disc.EditChapterMarkerSettings = &EditUserChapterSettings;
    disc.GenerateChapterMarkers = &GenerateFromStoredSet;
    disc.GetChapterMarkerDefaults = &CopyDefaultsAsWords;
    disc.GenerateChapterMarkersWith = &GenerateFromWords;
    disc.EditChapterMarkerDefaults = &EditDefaultsOfKind;
}

// Leaves null pointers behind, so these services must not be called afterwards without a check.
void RemoveChapterMarkerGenerator()
{
    DiscServices& disc = GetDiscServices();
    disc.EditChapterMarkerSettings = nullptr;
    disc.GenerateChapterMarkers = nullptr;
    disc.GetChapterMarkerDefaults = nullptr;
    disc.GenerateChapterMarkersWith = nullptr;
    disc.EditChapterMarkerDefaults = nullptr;
}
