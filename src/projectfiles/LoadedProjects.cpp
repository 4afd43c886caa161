/*
 * Finds a project by the path of a file, in two ways. FindProjektByPath hands the split path to
 * the loader's own search, while FindLoadedProjectOfFile walks the two project lists of SampleBase
 * itself. Both return null for a null or empty path or before SampleBase exists.
 */
#include "projectfiles/LoadedProjects.h"

#include "projectfiles/MediaProjects.h"
#include "projectfiles/ProjectLoader.h"

#include "audio/SampleBase.h"
#include "core/PathNames.h"
#include "model/records/ModelRecords.h"

#include <string>

namespace {

// Paths compare with either separator and without case.
bool SameGivenPath(const char* a, const char* b) { return a && b && *a && *b && SamePath(a, b); }

// Looks at the title without its extension: Clip_01 passes, Clip_02 does not, and a bare _01 fails
// because something must precede the suffix.
bool IsFirstPart(const ProjektInfo* p)
{
    char title[MAX_PATH] = {};
    SplitPathComponents(p->pi_FileName, nullptr, nullptr, title, nullptr);
    std::string t = title;
    return t.size() > 3 && t.compare(t.size() - 3, 3, "_01") == 0;
}

} // namespace

ProjektInfo* FindProjektByPath(const char* path)
{
    if (!path || !*path || !SampleBase)
        return nullptr;
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    SplitPath(path, folder, name);
    return FindOrLoadProjektForFile(path, name, folder, ASK_WHEN_ON_CDROM, nullptr, 1, LOAD_MODE_STANDALONE);
}

ProjektInfo* FindLoadedProjectOfFile(const char* path, ProjectFilter filter, int parts)
{
    if (!path || !*path || !SampleBase)
        return nullptr;
    // The first match wins, so sb_ProjektList takes precedence over sb_PLProjektList.
    for (ListHeader* list : {&SampleBase->sb_ProjektList, &SampleBase->sb_PLProjektList})
        for (ProjektInfo* p = FirstEntry<ProjektInfo>(list); p; p = NextEntry(p)) {
            if (filter && !filter(p))
                continue;
            if (parts > 1 && !IsFirstPart(p))
                continue;
            // The source names count only for wave projects; other kinds must match by their own
            // folder and file name.
            if (SameGivenPath(JoinPathString(p->pi_DirName, p->pi_FileName).c_str(), path) ||
                (p->pi_Kind == PROJEKT_KIND_WAVE &&
                 (SameGivenPath(p->pi_SourceFileName, path) || SameGivenPath(p->pi_OriginalFileNameForHDP, path))))
                return p;
        }
    return nullptr;
}
