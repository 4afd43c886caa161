/*
 * Answers small questions about the open projects by asking the services or walking the loaded
 * movie list, keeping no state of its own.
 */
#include "editing/ProjectLookups.h"

#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"
#include "listeners/ViewServices.h"
#include "audio/SampleBase.h"
#include "model/Projekt.h"

ProjektInfo* CurrentArrangement() { return GetMainFrameServices().GetCurrentProject(); }

ProjektInfo* CurrentDiscProject() { return GetDiscServices().GetCurrentDiscProject(); }

std::string ProjectPath(const ProjektInfo* project)
{
    // Reads both fields unchecked, so the project must not be null.
    return JoinPathString(project->pi_DirName, project->pi_FileName);
}

SampleInfo* FirstSample(ProjektInfo* project)
{
    return project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
}

int32_t CountShownMovies()
{
    int32_t shown = 0;
    // Without a sample base the walk starts at null and the count stays 0.
    for (auto* p = SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList) : nullptr; p; p = NextEntry(p))
        shown += HasProjektView(p) ? 1 : 0;
    return shown;
}

std::string MovieFolder()
{
    // Starting as an empty string, the buffer yields an empty folder when the service writes
    // nothing.
    char folder[MODEL_NAME_LEN] = "";
    GetSettingsServices().GetWorkFolder(1, folder, static_cast<int>(sizeof folder));
    return folder;
}

bool IsStoryboard(ProjektInfo* arrangement) { return GetViewServices().IsStoryboardViewMode(arrangement); }

int32_t PlayCursor(ProjektInfo* arrangement) { return GetViewServices().GetPlayCursorPos(arrangement); }
