// The smaller entry points around project files: opening a project file by
// its detected kind, inserting the objects of an object file into a movie,
// two quick looks into project files that do not load them, place-holder
// descriptions from a project's ini file, and copying and tracing the
// video effects of objects.
#pragma once

#include "platform/mmio/RiffChunks.h"
#include "platform/win32/Types.h"
#include "projectfiles/ProjectFileRecords.h"

#include <cstdint>
#include <string>

struct ProjektInfo;
struct PlayListEntry;
struct SampleInfo;

// openFlags of LoadProjectFileByType.
constexpr DWORD OPEN_CHECK_DISC_ASPECT = 0x10000; // disc projects: compare the movies' aspect ratio
constexpr DWORD OPEN_ALLOW_SAME_NAME = 0x20000;   // no question when a movie of the name is loaded

// Opens a movie, album or disc project file. A movie whose folder and name
// are already loaded is renamed on the user's word ("Nuovo nome") or not
// opened ("Annulla"). Every loaded movie has at least 8 tracks afterwards.
// `answer` is the one-character answer handed to the reader ('?': ask).
// The loaded project (the last one of a disc project) or null.
ProjektInfo* LoadProjectFileByType(const char* path, int windowFlags, int addToDisc, char* answer, DWORD openFlags);

// Option bits of an object-file request.
constexpr uint32_t OBJECT_FILE_REDRAW = 0x1;     // redraw the arrangement after each object
constexpr uint32_t OBJECT_FILE_UPDATE_END = 0x2; // recompute the movie's end and range after each object

struct ObjectFileRequest {
    const char* fileName = nullptr;
    HMMIO file = nullptr;
    ProjektInfo* movie = nullptr;
    int32_t trackCounter = -1;           // -1: the default track of the media
    int32_t insertPosition = 2147483647; // ENDLESS: the track's default insert position
    void* mediaArgument = nullptr;
    uint32_t options = 0;
    uint32_t loadFlags = 0;
};
// Reads an object file (header SOBJ, SCFX or STFX) into the request's
// movie; the last object created or null.
PlayListEntry* LoadObjectFile(const ObjectFileRequest& request);

// True when the open file is a sample project whose header names a parent
// video (HOVN) that exists.
bool IsSampleProjectWithSource(const char* name, HMMIO file);
// Fills `header` (and `settings`, when given) from a project file without
// loading it: 0, or E_FAIL when the file cannot be opened or is no QOWA form.
HRESULT ReadProjectQuickHeader(const char* path, FileProjectInfo* header, ProjectInfoChunk* settings = nullptr);

// The project's full path with the extension .ini.
std::string GetProjectIniPath(ProjektInfo* project);
// Objects named like a section of the project's ini file take the
// place-holder description of that section.
void ApplyPlaceHolderIniFile(ProjektInfo* project);

// Writes the dump of the object's video effects into the log.
void TraceObjectVideoEffects(PlayListEntry* object);
// Replaces the target's video effects with the source's and drops the
// target's cached frames.
void CopyObjectVideoEffects(PlayListEntry* target, PlayListEntry* source);

// Two objects of one file form a stereo pair when they play the same
// stretch of it: same start, end, start sample and end sample.
bool IsAlignedStereoPair(PlayListEntry* upper, PlayListEntry* lower);

// The default track of a media kind: video 0, title or picture 2, others
// 4, never beyond the movie's last track.
int32_t GetDefaultTrackForMedia(ProjektInfo* movie, uint32_t mediaFlags);

// Visits the top-level chunks of the open file's QOWA form (the file is
// at each chunk's data); `visit` returns false to stop, and a chunk that
// runs past the form ends the walk. False when the file has no such form.
template <class Visit>
bool WalkProjectForm(HMMIO file, Visit visit)
{
    MMCKINFO form;
    if (!file || !FindRiffForm(file, FORM_QOWA, &form))
        return false;
    WalkChunks(file, form, visit);
    return true;
}
