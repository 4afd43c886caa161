// The smart preview: a media file heard in context before it is added.
// While the movie plays, the file is laid tentatively onto a free place of
// the movie (in the movie's tempo) and plays along; committing turns the
// tentative objects into real ones with one undo step, ending removes them.
#pragma once

#include "music/CDTarniskInfo.h"

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <mutex>
#include <string>

// Objects a preview laid into a movie (ple_Flags).
constexpr uint32_t PLE_PREVIEW_INSERTED = PLE_HIDDEN;
constexpr uint32_t kPreviewInMovieOption = 0x80000;
constexpr COLORREF kPreviewColors[2][2] = {{0xFF00FF, 0x8A2F12}, {0xFFFF, 0xCD5127}}; // fill value, colour
constexpr unsigned kSmartPreviewEndKey = 8;                                           // Backspace

bool IsSmartPreviewProject(const ProjektInfo* project);
ProjektInfo* FindSmartPreviewProject();
// The smart-preview project, made when missing, set up like the current
// project (its tempo when it has objects, its resolution and aspect ratio).
ProjektInfo* PrepareSmartPreviewProject();
// The smart-preview project (null without one) after taking the project's
// mix flags and master volumes.
ProjektInfo* SyncSmartPreviewProject(ProjektInfo* project);
// The playing movie in in-movie mode, else the smart-preview project.
ProjektInfo* GetSmartPreviewTarget();
// The preview's loaded sample project, or a source of an object of the
// preview's target when that is a preview project.
bool IsPreviewSource(const ProjektInfo* project);
// The project shown in the preview: current, its whole length its range.
void ShowPreviewProject(ProjektInfo* project);
bool IsRemoteSource(const char* path);
bool IsPreviewableType(const char* path, int type);
bool CanPreviewInMovie(const char* path, int type);
bool IsProjectFileType(int type);
// While the engine plays the arrangement of a movie with a view (no
// preview project) and the program option allows it, files are previewed
// inside that movie.
bool IsInMoviePreviewMode();
// Removes the preview objects of every movie (the project's first) with the
// pictures only they showed; the project is redrawn when one went from a
// track other than `keep`. Whether any were removed.
bool RemovePreviewObjects(ProjektInfo* project, SampleInfo* keep);
bool EndSmartPreview();
void SetSmartPreviewPlaying(bool playing);
// Where a file of the movie's length goes: the first free place from the
// start marker on the tracks the file may go to; false when none. In a
// playback the preview started, the next bar from the play position (the
// track null when the file's tracks have no room there).
bool FindInsertPlace(ProjektInfo* movie, const char* path, SampleInfo** track, int32_t* position);
// Loads a ".PRV" project with the project folder setting and the work
// directory pointed at its folder for the load; both are restored on every
// path.
ProjektInfo* LoadPreviewProjectFile(const char* path, ProjektInfo* project, uint32_t loadFlags);
bool HandleSmartPreviewKey(unsigned key, ProjektInfo* project);
// What the transport shows of a preview in the preview project: 0 none,
// 1 loaded and paused, 2 playing.
int GetSmartPreviewRunState();

class CSmartPreviewObject : public CCDTarniskInfo {
public:
    CSmartPreviewObject();
    ~CSmartPreviewObject() override;
    void SetLoadedProject(ProjektInfo* project);
    void Reset();
    bool PrepareFile(const char* path, bool adaptToHarmony, bool replace);
    PlayListEntry* Run(bool preview, bool play);
    // The preview's objects become real ones: the first of them, or null.
    PlayListEntry* Commit();
    // The object inserted for real, or null.
    PlayListEntry* InsertFile(const char* path, bool adaptToHarmony);
    bool OnKey(unsigned key, ProjektInfo* project);
    // The preview's object was dragged: the preview goes on from its new
    // track and start, where a commit then puts the file.
    void Refresh(PlayListEntry* object);
    ProjektInfo* Target() const { return m_target; }
    const std::string& Path() const { return m_path; }
    ProjektInfo* Loaded() const { return m_loaded; }
    bool StartedPlayback() const { return m_startedPlayback; }
    PlayListEntry* Inserted() const { return m_inserted; }
    bool Prepared() const { return m_prepared; }
    // The play-state events or the preview's own start say it plays.
    bool Running() const { return m_playing || m_startedPlayback; }
    // The play-state follow-up: the state before.
    bool SetPlaying(bool playing);

private:
    // A target movie closed since is forgotten with the whole preview: true
    // when it was.
    bool DropClosedTarget();
    // The prepared file: its loaded project (or none), where it goes.
    void Store(ProjektInfo* loaded, const std::string& path, int type, ProjektInfo* target, SampleInfo* track,
               int32_t position);
    PlayListEntry* InsertLoaded(bool preview);
    // The prepared file inserted into the target for real, with one undo
    // step; the preview is idle afterwards.
    PlayListEntry* InsertForReal();
    // A loaded movie previewed: its objects moved into the playing movie, or
    // the movie itself made the preview project; the first object.
    PlayListEntry* PreviewLoadedMovie();
    PlayListEntry* MoveLoadedObjects(COLORREF fill, COLORREF colour);
    // A transition or 3D file between the two demonstration clips in the
    // preview project; the first clip.
    PlayListEntry* PreviewTransition(bool play);
    // Outside the movie the preview's own playback ends before the next file.
    void StopOwnPlayback(bool inMovie);
    // A remote source or an object file names itself in the object it
    // became, whose track the first view draws again.
    void NoteSourceOf(PlayListEntry* object);
    // The prepared file added to the target for real by its path.
    PlayListEntry* InsertByPath();
    // Plays the preview project the file went into; false when nothing plays.
    bool PlayPreviewProject(bool play);
    // The project becomes the engine's and the monitor's and plays when
    // asked (else its first frame is drawn), unless running playback does
    // not stop; false when nothing plays. A 3D file's rendering is readied
    // first, under the wait cursor.
    bool HandOver(ProjektInfo* played, bool play, bool prepare3D = false);

    std::recursive_mutex m_lock;
    std::string m_path;
    PlayListEntry* m_inserted = nullptr;
    ProjektInfo* m_loaded = nullptr;
    int m_type = 0;
    ProjektInfo* m_target = nullptr;
    SampleInfo* m_track = nullptr;
    int32_t m_position = 0;
    bool m_prepared = false;
    bool m_colorToggle = true;
    bool m_playing = false;
    bool m_harmony = false;
    bool m_startedPlayback = false;
};

CSmartPreviewObject* GetSmartPreviewObject();
void DeleteSmartPreviewObject();
// The open smart preview follows its dragged object; nothing without one.
void RefreshSmartPreviewObject(PlayListEntry* object);
