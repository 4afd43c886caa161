#include "export/ExportInstall.h"

#include "audio/MixHooks.h"
#include "export/BatchConfigDialog.h"
#include "export/BatchExporter.h"
#include "export/Export.h"
#include "export/ExportConfigEasy.h"
#include "export/ExportEngine.h"
#include "export/ExportUtilities.h"
#include "export/ListRequesterDialog.h"
#include "model/ModelServices.h"

namespace {

bool ExportFrameRate(ProjektInfo* project, double* frameRate)
{
    IZQVideoExport* exporter = GetProjectExporter(project);
    if (!exporter || !frameRate)
        return false;
    FormatInfo info = MakeFormatInfo(VSI_FRAMERATE);
    *frameRate = SUCCEEDED(exporter->GetFormatInfo(&info, nullptr)) && (info.vsi_Mask & VSI_FRAMERATE)
                     ? info.vsi_FrameRate
                     : 0.0;
    return true;
}

} // namespace

void InstallExportServices()
{
    GetMixPlaybackServices().IsExportRunning = &IsExportRunning;
    GetMixPlaybackServices().GetExportFrameRate = &ExportFrameRate;
    GetPlaybackServices().IsExportRunning = &IsExportRunning;
    InstallExportConfigServices();
    GetBatchServices().ShowResultsList = &ShowListRequesterWithTimeout;
    GetBatchServices().ShowConfigDialog = &ShowBatchExportConfigDialog;
}

void RemoveExportServices()
{
    GetMixPlaybackServices().IsExportRunning = nullptr;
    GetMixPlaybackServices().GetExportFrameRate = nullptr;
    GetPlaybackServices().IsExportRunning = nullptr;
    GetExportConfigServices().ResolveEasyRecord = nullptr;
    GetBatchServices().ShowResultsList = nullptr;
    GetBatchServices().ShowConfigDialog = nullptr;
}
