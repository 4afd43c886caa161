/*
 * Creates a movie named after the file, has the object loader fill it from the open handle, then
 * sets its tempo and recomputes its end and range.
 */
#include "music/ObjectFileProjekt.h"

#include "core/PathNames.h"
#include "core/Rounding.h"
#include "core/TextFormat.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "platform/mmio/Mmio.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectFilePeeks.h"

#include <climits>

ProjektInfo* LoadObjectFileProjekt(const char* path, ProjektInfo* parent, int)
{
    if (!path || !*path)
        return nullptr;
    HMMIO file = mmioOpen(path, nullptr, MMIO_READ);
    if (!file)
        return nullptr;
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    SplitPath(path, folder, name);
    // A parent that is not a VIP project counts as null here.
    ProjektInfo* movie = CreateProjektForFile(name, parent && parent->pi_Kind == PROJEKT_KIND_VIP ? parent : nullptr);
    PlayListEntry* last = nullptr;
    if (movie && movie->pi_Kind == PROJEKT_KIND_VIP) {
        StrCopySafe(movie->pi_DirName, folder, sizeof movie->pi_DirName);
        ObjectFileRequest request;
        request.fileName = path;
        request.file = file;
        request.movie = movie;
        request.insertPosition = 0; // the file's own places, from the movie's start
        last = LoadObjectFile(request);
    }
    // Closed ahead of the failure check, so both outcomes release the handle.
    mmioClose(file, 0);
    // Null covers a movie not created, one of another kind and a load that gave no object; a movie
    // made by then is closed here.
    if (!last) {
        if (movie)
            CloseProjekt(movie);
        return nullptr;
    }
    // The movie plays in the tempo the objects were saved in.
    FileProjectInfo header;
    // With an unreadable header or invalid tempo, the movie keeps the tempo it has.
    if (ReadFileProjectInfoQuick(path, &header) && IsValidTempo(header.bpm))
        movie->pi_BPM = movie->pi_BPMInitial = header.bpm;
    UpdateProjektEndAndRange(movie, false, true, true);
    return movie;
}
