// Services of the export engine for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "listeners/ListenerEvents.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Errors.h"
#include "platform/win32/MessageBoxCodes.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

class CBatchExporter;
struct ExportParams;
struct QuickConfigRequest;

struct ExportServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"ExportServices", 9, "export engine"};

    // Empty: No export engine: nothing is being exported.
    SERVICE(IsExportRunning, bool(), false);

    // Export rendering of a unit: the frame rate of the export settings the
    // export engine attached to the project (false: none), closing the play
    // units, preparing a unit for a project and starting its effects.
    // Empty: No export settings are attached, so no unit is prepared for export.
    SERVICE(GetExportFrameRate, bool(ProjektInfo* project, double* frameRate), false);

    // Empty: No easy configuration: the record stays unresolved and the export reports it.
    SERVICE(ResolveEasyRecord, HRESULT(const ExportParams* easy, ExportParams* configured), E_NOTIMPL);

    // 1 play (Space), 0 cancel (Escape): the key that decided.
    // Empty: No key poll: counts as Escape, so nothing plays.
    SERVICE(WaitForPlayoutKey, int(), 0);

    // Empty: No dialog: the job stays as configured, as if OK was pressed unchanged.
    SERVICE(RunQuickConfiguration, HRESULT(QuickConfigRequest* request), S_OK);

    // The configuration dialog on the batch: IDOK, IDCANCEL or another code.
    // Empty: No dialog: the batch counts as cancelled and does not run.
    SERVICE(ShowConfigDialog, int(class CBatchExporter* batch), IDCANCEL);

    // The results list; a time-out above 0 closes it by itself.
    // Empty: No results list is shown.
    SERVICE(ShowResultsList, void(const std::vector<std::string>& lines, int32_t timeoutSeconds));

    // Empty: No export type switch hears the play state.
    SERVICE(NotifyExportSwitch, void(PlayStateEvent event, ProjektInfo* project));

    // Empty: No module host: the module gets no host; the result is unused.
    SERVICE(SetLibraryHost, HRESULT(void* library), E_FAIL);
};

inline ExportServices& GetExportServices() { return ServiceTable<ExportServices>(); }
