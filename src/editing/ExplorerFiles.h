// Files from the media explorer and from drops onto the arrangement: the
// action for one chosen file, dropped lists expanded (folders into their
// files) and thinned out (project files against media files), the media
// texts (album, artist, title) of a new object, and small queries on the
// open arrangements.
#pragma once

#include "import/FileKinds.h"
#include "model/records/ModelRecords.h"

#include <string>
#include <vector>

// Type codes of dropped files (import type codes).
constexpr int32_t DROP_UNKNOWN = IFK_NONE;
constexpr int32_t DROP_DEFAULT_KIND = IFK_PICTURE;
constexpr int32_t DROP_PROJECT = IFK_MOVIE_PROJECT;
constexpr int32_t DROP_PROJECT_OTHER = IFK_ALBUM;
constexpr int32_t DROP_DISC_PROJECT = IFK_DIP_UNKNOWN;
constexpr int32_t DROP_DISC_PROJECT_FILE = IFK_DISC_PROJECT;

// Results beside S_OK, E_POINTER and E_FAIL (lists of different length).
constexpr HRESULT E_DROP_NOTHING_USABLE = HRESULT(0x80004F01);
constexpr HRESULT E_DROP_EMPTY_LIST = HRESULT(0x80004F07);

struct DropCounters {
    int32_t others = 0;       // every code but 100, 127 and 208 (51 too)
    int32_t projects = 0;     // 100
    int32_t discProjects = 0; // 127
    int32_t unused = 0;
    int32_t deepestLevel = 0;     // of the folders expanded
    int32_t defaultKind = 0;      // 51
    int32_t discProjectFiles = 0; // 208
};

using DropFilter = bool (*)(int32_t type);
bool IsDefaultFolderFileType(int32_t type);

// Folders become their files that pass the filter (default: 51), in name
// order; other paths are kept with their detected type.
HRESULT ExpandDroppedFiles(std::vector<std::string>& paths, std::vector<int32_t>& types, DropCounters* counters,
                           const std::vector<std::string>& dropped, DropFilter filter = nullptr);
void CollectFolderFiles(std::vector<std::string>& paths, std::vector<int32_t>& types, DropFilter filter,
                        DropCounters* counters, int32_t depth, const std::string& folder, int32_t* deepest);
HRESULT CountFilesByType(DropCounters* counters, const std::vector<std::string>& paths,
                         const std::vector<int32_t>& types);
HRESULT RemoveFilesOfType(std::vector<std::string>& paths, std::vector<int32_t>& types, int32_t* removed, int32_t type);
HRESULT KeepFirstFileOfType(std::vector<std::string>& paths, std::vector<int32_t>& types, int32_t type);
// Project files give way to media files; disc projects to both.
HRESULT ReduceDroppedFileList(const DropCounters& counters, std::vector<std::string>& paths,
                              std::vector<int32_t>& types);
HRESULT RemoveProjectFilesFromList(std::vector<std::string>* paths);
// Opens the dropped projects and the first disc project; E_DROP_NOTHING_USABLE
// when the list held neither.
HRESULT HandleExplorerDragDrop(const std::vector<std::string>& paths, const std::vector<int32_t>& types);

// A file chosen in the explorer (double-click or its insert command).
void HandleExplorerFileAction(const char* path, uint32_t actionFlags, int32_t trackIndex);

// The album, artist and name texts of a new object, from the file's tags;
// texts that only repeat the defaults are not kept.
void SetObjectMediaTexts(PlayListEntry* object, const char* path, const char* defaultAlbum, const char* defaultArtist,
                         const char* name = nullptr);
// Album, artist and title, or null when the object has none.
const char* const* GetObjectMediaTexts(const PlayListEntry* object);
// The overlay kind from the name; a file of a numbered loop series in the
// sound pool is recorded as one (ple_Flags2 0x800).
void MarkInsertedObject(PlayListEntry* object, const char* name);
// An object of the aquarium loops (under the program folder) plays its
// whole source in a loop.
void LoopAquariumObject(PlayListEntry* object);
// Counts the import of a file that the sibling audio editor has a project
// of; never stops the insertion (false).
bool CountSiblingEditorImport(const char* path);
// The arrangement whose view or frame (or a window of its view) the window is.
ProjektInfo* FindVIPOfWindow(void* window);

bool IsProjektUsedByObjects(ProjektInfo* wave, ProjektInfo* arrangement);
// A wave-project file whose parent video (HOVN) still exists.
bool HdpHasExistingOriginalVideo(const char* path);
// The arrangements with a view that pass the filter (on the template
// kind), appended to the list when one is given.
using TemplateFilter = bool (*)(ProjektInfo* arrangement);
int32_t CollectVIPsWithViews(TemplateFilter filter, std::vector<ProjektInfo*>* out);
bool IsEscapePressed();
