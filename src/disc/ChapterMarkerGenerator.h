// Chapter markers made automatically: at the start of the movie, at the
// objects of a track, at still pictures, at an interval or spread evenly;
// thinned so that no two lie closer than a second, optionally cut into the
// objects, and named. Two parameter sets are remembered: the user's own
// ("User", kinds 1 and 2) and the one for recordings and disc movies
// ("AutoBurn", kind 3).
#pragma once

#include "shell/SaveSampleBase.h"

#include "model/records/ModelRecords.h"
#include "platform/win32/Errors.h"

using TChapterMarkerParams = CMGOptions;
static_assert(sizeof(TChapterMarkerParams) == 64, "the parameter set is 64 bytes");

// Modes of TChapterMarkerParams::Mode.
enum : int32_t {
    CMG_AT_MOVIE_START = 1,
    CMG_AT_TRACK_OBJECTS = 2,
    CMG_AT_STILL_PICTURES = 3,
    CMG_AT_INTERVAL = 4,
    CMG_SPREAD = 5,
};

// Naming choices of TChapterMarkerParams::NameOption.
enum : int32_t {
    CMG_NO_NAME = 1,
    CMG_NUMBERED_NAME = 2,
    CMG_OBJECT_NAME = 3,
};

// The kind a set is asked for: the user's command, the disc maker's and a recording's.
constexpr int kChapterKindUser = 1;
constexpr int kChapterKindDisc = 2;
constexpr int kChapterKindRecording = 3;

// The most chapters a movie may hold, which the interval grows to keep.
constexpr int kMaxChapters = 99;

// The set of a kind (zeros for unknown kinds).
void GetChapterMarkerDefaults(TChapterMarkerParams* set, int kind);
// Kind 2 keeps the stored mode; unknown kinds change nothing.
void SetChapterMarkerDefaults(int kind, const TChapterMarkerParams& set);

// One run of the generator over a movie.
class CChapterMarkerGenerator {
public:
    CChapterMarkerGenerator(ProjektInfo* movie, const TChapterMarkerParams& set, int sourceKind);
    virtual ~CChapterMarkerGenerator() = default;

    // 0; E_FAIL when cutting the objects failed (the markers made stay and
    // can be undone).
    HRESULT Run();

private:
    void FindRange();
    void RemoveOldMarkers();
    void MakeMarkers();
    HRESULT MarkTrackObjects(SampleInfo* track, uint32_t mediaMask);
    HRESULT MarkIntervals();
    HRESULT MarkSpread();
    MarkerListEntry* NewMarker(int32_t position);
    void PruneChapterMarkers();
    HRESULT CutObjectsAtNewMarkers();
    void NameNewMarkers();

    ProjektInfo* m_movie;
    TChapterMarkerParams m_set;
    int m_sourceKind;
    int32_t m_from = 0;
    int32_t m_to = 0;
    bool m_made = false;
};

HRESULT GenerateChapterMarkers(ProjektInfo* movie, const TChapterMarkerParams& set, int sourceKind);

// The chapters of a disc movie: automatic ones from the "AutoBurn" set, or
// else those of the objects of its first track (SyncObjectChapterMarkers);
// then every chapter marker gets the module's data. 0 for a project that is
// no listed movie, else 1.
int UpdateDiscChapterMarkers(ProjektInfo* movie, bool automatic);
void SyncObjectChapterMarkers(ProjektInfo* movie);

// The chapter-marker dialog on the set: 0 after OK (the set is updated),
// E_ABORT after Cancel, E_FAIL for any other end.
HRESULT RunChapterMarkerDialog(ProjektInfo* movie, TChapterMarkerParams* set, int kind);

// The disc services of the generator and its dialog.
void InstallChapterMarkerGenerator();
void RemoveChapterMarkerGenerator();
