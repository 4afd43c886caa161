/*
 * Keeps the module's disc in step with the open movies and manages the module's data for chapter
 * markers. InstallDiscMovies hooks the functions into the program's disc services and movie file
 * writers, through which movies are added or removed and chapter data is copied, released, read
 * and written. A side table links each marker's address to the module's handle. A movie that could
 * not be added sets a pending flag, and SendPendingMovieChanges later sends the shown movies
 * again.
 */
#include "disc/DiscMovies.h"

#include "disc/DiscMakerModule.h"
#include "disc/DiscProject.h"

#include "audio/SampleBase.h"
#include "listeners/DiscServices.h"
#include "model/Markers.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "projectfiles/MovieProject.h"

#include <unordered_map>
#include <vector>

namespace {

// The disc's movie list must be sent to the module again: a movie could not
// join the disc when it opened.
bool g_discMoviesChanged = false;

// The module's data of each chapter marker that has some; a marker copied
// byte by byte takes none with it.
std::unordered_map<const MarkerListEntry*, uint32_t>& ChapterTable()
{
    // The key is the marker's address, so an entry has to go before its marker is freed; otherwise
    // a new marker at the same address would inherit the data.
    static std::unordered_map<const MarkerListEntry*, uint32_t> table;
    return table;
}

void SetChapterDataOfMarker(const MarkerListEntry* marker, uint32_t data)
{
    // Zero means no data and is never stored: setting it removes the entry.
    if (data)
        ChapterTable()[marker] = data;
    else
        ChapterTable().erase(marker);
}

uint32_t CurrentVideoDisc() { return GetDiscProjectVideoDisc(GetCurrentDiscProject()); }

// The module's disc follows the open movies by itself. That changes a disc
// project the user has as a file; the unnamed disc every session starts
// with is no work of theirs, and the program's end must not ask to save it.
void MarkDiscChangedByMovies()
{
    if (ProjektInfo* disc = GetCurrentDiscProject(); disc && IsProjectNamed(disc))
        SetProjektChangeCount(disc, 1);
}

// Both of a pair of entries (the movie, then its audio title set); the
// first one's failure is answered at once.
int CallMovieEntries(const char* first, const char* second, ProjektInfo* movie)
{
    // An entry the module does not offer is skipped and not treated as a failure; with neither
    // present the result is 0.
    if (const auto entry = DiscMakerEntry<MovieOnDiscFn>(first)) {
        MarkDiscChangedByMovies();
        if (const int result = entry(CurrentVideoDisc(), movie))
            return result;
    }
    if (const auto entry = DiscMakerEntry<MovieOnDiscFn>(second)) {
        MarkDiscChangedByMovies();
        return entry(CurrentVideoDisc(), movie);
    }
    return 0;
}

// The hook returns nothing, but a failure is not lost: DiscMakerAddMovie notes it in
// g_discMoviesChanged.
void AddMovie(ProjektInfo* movie) { (void)DiscMakerAddMovie(movie); }
void RemoveMovie(ProjektInfo* movie) { (void)DiscMakerRemoveMovie(movie); }
void ReleaseChapterData(MarkerListEntry* marker) { DeleteChapterDataOfMarker(marker); }
void CopyChapterData(MarkerListEntry* target, const MarkerListEntry* source)
{
    (void)DuplicateChapterDataOfMarker(target, source);
}

ChunkRead ReadChapterChunk(HMMIO file, ProjektInfo*, MarkerListEntry* marker, const MMCKINFO& chunk)
{
    // The second check is needed because CreateChapterDataForMarker also answers 1 for a marker of
    // another type, which gets no data.
    if (!CreateChapterDataForMarker(marker) || !GetChapterDataOfMarker(marker))
        return ChunkRead::NotMine;
    return LoadChapterDataFromFile(file, GetChapterDataOfMarker(marker), chunk.cksize) ? ChunkRead::Applied
                                                                                       : ChunkRead::Damaged;
}

bool HasChapterData(MarkerListEntry* marker, void*) { return GetChapterDataOfMarker(marker) != 0; }
MMRESULT WriteChapterData(HMMIO file, MarkerListEntry* marker, void*)
{
    // Translates the 1 or 0 of the save function into the multimedia result the file writer
    // expects.
    return SaveChapterDataToFile(file, GetChapterDataOfMarker(marker)) ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
}

int ChapterDataIo(const char* entry, HMMIO file, uint32_t data, uint32_t size)
{
    const auto io = DiscMakerEntry<ChapterDataIoFn>(entry);
    if (!IsDiscMakerLoaded() || !io)
        return 0;
    TChapterDataIo record{0, 0, file, size};
    // The module answers 0 for success, while this function and its callers use 1 for success,
    // hence the reversal.
    return io(data, &record) == 0 ? 1 : 0;
}

} // namespace

uint32_t GetChapterDataOfMarker(const MarkerListEntry* marker)
{
    // Uses find, since the index operator would insert an empty entry for each marker that is
    // merely asked about.
    const auto found = ChapterTable().find(marker);
    return found == ChapterTable().end() ? 0 : found->second;
}

int DiscMakerAddMovie(ProjektInfo* movie)
{
    MarkDiscChangedByMovies();
    const int result = CallMovieEntries("AddMovieToDisc", "AddDvdaToDisc", movie);
    if (result != 0)
        g_discMoviesChanged = true;
    return result;
}

bool AreDiscMoviesPending() { return g_discMoviesChanged; }
void ForgetPendingMovieChanges() { g_discMoviesChanged = false; }

void SendPendingMovieChanges()
{
    if (!g_discMoviesChanged)
        return;
    // Reset before the movies are sent, because DiscMakerAddMovie sets it again on failure. If the
    // second of three movies fails, the flag is set afterwards and the next call sends all three
    // again.
    g_discMoviesChanged = false;
    std::vector<ProjektInfo*> shown;
    if (SampleBase)
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
            if (HasProjektView(p) && !IsDiscProject(p))
                shown.push_back(p);
    // Taken off and put on again, the disc lists the movies in their order.
    for (ProjektInfo* movie : shown)
        (void)DiscMakerRemoveMovie(movie);
    for (ProjektInfo* movie : shown)
        (void)DiscMakerAddMovie(movie);
}

int DiscMakerRemoveMovie(ProjektInfo* movie)
{
    if (!IsDiscMakerLoaded() || !GetCurrentDiscProject())
        return 0;
    // A failed removal is returned to the caller but, unlike a failed addition, does not set the
    // pending flag.
    return CallMovieEntries("RemoveMovieFromDisc", "RemoveDvdaFromDisc", movie);
}

int CreateChapterDataForMarker(MarkerListEntry* marker)
{
    if (!IsDiscMakerLoaded())
        return 0;
    // Nothing to create counts as success: no marker, data already present, or a marker of another
    // type. Existing data is thus never overwritten and its handle never lost.
    if (!marker || GetChapterDataOfMarker(marker) || marker->mle_Type != MARKER_CHAPTER)
        return 1;
    const auto create = DiscMakerEntry<CreateChapterDataFn>("CreateChapterData");
    if (!create)
        return 0;
    // If the module returns 0, no entry is stored, and the lookup below turns that into a failure.
    SetChapterDataOfMarker(marker, create());
    return GetChapterDataOfMarker(marker) ? 1 : 0;
}

int DuplicateChapterDataOfMarker(MarkerListEntry* target, const MarkerListEntry* source)
{
    if (!IsDiscMakerLoaded())
        return 0;
    const uint32_t data = GetChapterDataOfMarker(source);
    // A source without chapter data leaves nothing to copy, which counts as success and keeps
    // whatever the target has.
    if (!source || !data || source->mle_Type != MARKER_CHAPTER)
        return 1;
    const auto duplicate = DiscMakerEntry<DuplicateChapterDataFn>("DuplicateChapterData");
    if (!duplicate || !target)
        return 0;
    // The target's previous data is handed back to the module first; storing the new handle over
    // it would lose the old one.
    DeleteChapterDataOfMarker(target);
    SetChapterDataOfMarker(target, duplicate(data));
    return GetChapterDataOfMarker(target) ? 1 : 0;
}

void DeleteChapterDataOfMarker(MarkerListEntry* marker)
{
    const uint32_t data = GetChapterDataOfMarker(marker);
    // The entry goes even if the module is not loaded. Since the handle leaves the table before
    // the module deletes it, a second call finds nothing to delete.
    SetChapterDataOfMarker(marker, 0);
    if (!IsDiscMakerLoaded() || !data)
        return;
    if (const auto remove = DiscMakerEntry<DeleteChapterDataFn>("DeleteChapterData"))
        remove(data);
}

// Drops the table alone, without asking the module to delete the data behind the handles.
void ForgetChapterData() { ChapterTable().clear(); }

// Saving passes a size of 0; loading passes the length of the chunk in the file.
int SaveChapterDataToFile(HMMIO file, uint32_t data) { return ChapterDataIo("SaveChapterData", file, data, 0); }

int LoadChapterDataFromFile(HMMIO file, uint32_t data, uint32_t size)
{
    return ChapterDataIo("LoadChapterData", file, data, size);
}

PlayListEntry* FindObjectOfChapterMarker(ProjektInfo* movie, const MarkerListEntry* marker)
{
    if (!movie || !marker || marker->mle_Type != MARKER_CHAPTER)
        return nullptr;
    for (SampleInfo* track : TracksOf(movie))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_ObjectNumber == marker->mle_ObjectNumber)
                return o;
    return nullptr;
}

void InstallDiscMovies()
{
    DiscServices& disc = GetDiscServices();
    disc.DiscMakerAddMovie = &AddMovie;
    disc.DiscMakerRemoveMovie = &RemoveMovie;
    disc.ReleaseChapterData = &ReleaseChapterData;
    disc.CopyChapterData = &CopyChapterData;
    disc.ReadMarkerContent = &ReadChapterChunk;
    MovieFrameWriters& writers = GetDefaultMovieFrameWriters();
    writers.HasChapterData = &HasChapterData;
    writers.WriteChapterData = &WriteChapterData;
}

// Must reset the same hooks that InstallDiscMovies sets: a hook added there and forgotten here
// would go on calling into this code.
void RemoveDiscMovies()
{
    DiscServices& disc = GetDiscServices();
    disc.DiscMakerAddMovie = nullptr;
    disc.DiscMakerRemoveMovie = nullptr;
    disc.ReleaseChapterData = nullptr;
    disc.CopyChapterData = nullptr;
    disc.ReadMarkerContent = nullptr;
    MovieFrameWriters& writers = GetDefaultMovieFrameWriters();
    writers.HasChapterData = nullptr;
    writers.WriteChapterData = nullptr;
}
