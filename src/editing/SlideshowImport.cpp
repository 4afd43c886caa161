/*
 * Turns a chosen folder into a new movie by expanding it to a file list, opening an empty movie
 * and adding each still picture to one track. The movie is created only once the list is known to
 * hold something, so a cancel or an empty folder leaves the current one in place.
 */
#include "editing/SlideshowImport.h"

#include "editing/AddFile.h"
#include "editing/ExplorerFiles.h"
#include "editing/ProjectLookups.h"

#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "model/ModelServices.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT IDS_CHOOSE_FOLDER = 3404;
constexpr UINT IDS_PATH_LABEL = 200;
constexpr UINT IDS_IMPORTING = 1556;
constexpr UINT CMD_NEW_MOVIE = 33114;
// Must match the type ExpandDroppedFiles reports for still pictures, or they are all passed over.
constexpr int32_t STILL_PICTURE_KIND = 51;
constexpr int32_t SLIDESHOW_TRACK = 2;
constexpr uint32_t SLIDE_INSERT_FLAGS = 0x1000;

} // namespace

int ImportFolderAsSlideshow()
{
    char folder[MAX_PATH] = {};
    if (!GetRequesterServices().AskDirectory(IDS_CHOOSE_FOLDER, IDS_PATH_LABEL, MovieFolder().c_str(), folder,
                                             int(sizeof folder)))
        return 0;
    std::vector<std::string> paths;
    std::vector<int32_t> types;
    DropCounters counters;
    ExpandDroppedFiles(paths, types, &counters, {folder});
    if (paths.empty())
        return 0;
    GetDocumentServices().SendMainWindowCommand(CMD_NEW_MOVIE);
    // The command returns no movie, so the new one is picked up as the current project, which
    // requires the command to have finished.
    ProjektInfo* movie = GetMainFrameServices().GetCurrentProject();
    if (!movie)
        return 0;
    std::string name = folder;
    // A trailing separator would leave no last component to use as the name: "D:/Pics/Rome/" is
    // cut to "D:/Pics/Rome", which gives "Rome".
    while (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    std::snprintf(movie->pi_FileName, sizeof movie->pi_FileName, "%s", GetFileNameString(name.c_str()).c_str());

    const uint32_t flags = SeriesInsertFlags(SLIDE_INSERT_FLAGS);
    IUiSink& sink = GetUiSink();
    sink.ProgressBegin({LoadStringChecked(IDS_IMPORTING), int(paths.size()), false});
    int added = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (types[i] != STILL_PICTURE_KIND)
            continue;
        // A picture that cannot be added is left out of the count and does not stop the rest.
        if (AddFileToArrangement(paths[i].c_str(), paths[i].c_str(), SLIDESHOW_TRACK, ENDLESS, movie, 2, 0, 0, flags,
                                 -1))
            ++added;
        sink.ProgressStep(1);
    }
    sink.ProgressEnd();
    // One undo snapshot covers the whole import, and none is made when no picture was added.
    if (added > 0) {
        GetViewServices().RedrawArrangement(movie, 0);
        GetViewServices().RedrawAllMarkers(movie);
        CreateUndoProjekt(movie);
    }
    return added;
}
