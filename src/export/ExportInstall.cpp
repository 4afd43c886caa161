/*
 * Fills the export slots of the shared service table with this engine's functions at start-up and
 * sets them back to null on removal, so callers reach the engine only through GetExportServices().
 */
#include "export/ExportInstall.h"

#include "audio/MixHooks.h"
#include "export/BatchConfigDialog.h"
#include "export/BatchExporter.h"
#include "export/Export.h"
#include "export/ExportConfigEasy.h"
#include "export/ExportEngine.h"
#include "export/ExportQuickConfDlg.h"
#include "export/ExportUtilities.h"
#include "export/ListRequesterDialog.h"
#include "export/ModuleHost.h"
#include "export/PlayoutEngine.h"
#include "model/ModelServices.h"
#include "listeners/ExportServices.h"

namespace {

bool ExportFrameRate(ProjektInfo* project, double* frameRate)
{
    // The exporter is used without being released here, so this function takes over no reference.
    // On false, *frameRate is left untouched.
    IZQVideoExport* exporter = GetProjectExporter(project);
    if (!exporter || !frameRate)
        return false;
    // vsi_Mask carries the request in and the answered parts out, so both the result and the bit
    // are tested. A module that cannot tell its rate gives 0.0 with a true return, which callers
    // must tell apart from false.
    FormatInfo info = MakeFormatInfo(VSI_FRAMERATE);
    *frameRate = SUCCEEDED(exporter->GetFormatInfo(&info, nullptr)) && (info.vsi_Mask & VSI_FRAMERATE)
                     ? info.vsi_FrameRate
                     : 0.0;
    return true;
}

} // namespace

void InstallExportServices()
{
    GetExportServices().IsExportRunning = &IsExportRunning;
    GetExportServices().GetExportFrameRate = &ExportFrameRate;
    InstallExportConfigServices();
    InstallQuickConfigDialog();
    GetExportServices().ShowResultsList = &ShowListRequesterWithTimeout;
    GetExportServices().ShowConfigDialog = &ShowBatchExportConfigDialog;
    // The table passes a PlayStateEvent while the playout function takes an int, so this slot
    // needs a converting lambda instead of a plain address.
    GetExportServices().NotifyExportSwitch = [](PlayStateEvent event, ProjektInfo* project) {
        OnPlayoutPlayStateEvent(static_cast<int>(event), project);
    };
    GetExportServices().SetLibraryHost = &SetLibraryHost;
    GetExportServices().WaitForPlayoutKey = &WaitForPlayoutKey;
}

void RemoveExportServices()
{
    GetExportServices().IsExportRunning = nullptr;
    GetExportServices().GetExportFrameRate = nullptr;
    GetExportServices().ResolveEasyRecord = nullptr;
    GetExportServices().RunQuickConfiguration = nullptr;
    GetExportServices().ShowResultsList = nullptr;
    GetExportServices().ShowConfigDialog = nullptr;
    GetExportServices().NotifyExportSwitch = nullptr;
    GetExportServices().SetLibraryHost = nullptr;
    GetExportServices().WaitForPlayoutKey = nullptr;
}
