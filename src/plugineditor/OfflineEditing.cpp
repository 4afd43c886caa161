/*
 * Runs the chain editor modally on the program's offline chain and, when it closes with OK and
 * plug-ins remain, applies that chain to the wave project. The chain is reached through one shared
 * slot: it has to be created before the dialog opens and is fetched again afterwards, because
 * Cancel closes it.
 */
#include "plugineditor/OfflineEditing.h"

#include "plugineditor/PluginEditor.h"

#include "editing/OfflinePlugins.h"

#include "audio/FilterGraph.h"
#include "audio/PluginHost.h"
#include "model/records/ModelRecords.h"

#include <cstdint>

namespace {

void LogWithProject(const char* text, ProjektInfo* project)
{
    GetDxPluginHost().WriteLogInfo(text, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(project)));
}

} // namespace

int RunOfflineEditing(ProjektInfo* project, CWnd* parent)
{
    EnsureDxPluginHost();
    LogWithProject("\nBEGIN OFFLINE EDITING", project);
    if (!project || !CreateOfflineChain(project))
        return 0;
    CDirectEdDlg editor(OfflineChainSlot(), parent);
    const bool ok = editor.DoModal() == IDOK;
    LogWithProject(ok ? "END OFFLINE DIALOG VIA OK" : "END OFFLINE DIALOG VIA CANCEL", project);
    GetDxPluginHost().WriteLog("\n");
    FilterGraph* chain = GetOfflineChain();
    return ok && chain && chain->PluginCount() > 0 ? 1 : 0;
}

int32_t ProcessWaveProjectWithPlugins(ProjektInfo* project, CWnd* parent)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_WAVE || RunOfflineEditing(project, parent) != 1)
        return 0;
    const RangeInfoRecord& range = project->RangeInfo;
    // A range from 100 to 500 is processed from 100 for 400; an empty or reversed one selects the
    // whole project.
    const bool marked = range.ri_Right > range.ri_Left && range.ri_Left >= 0;
    return marked ? ProcessOfflineRange(project, range.ri_Left, range.ri_Right - range.ri_Left)
                  : ProcessOfflineRange(project, 0, project->pi_Size);
}
