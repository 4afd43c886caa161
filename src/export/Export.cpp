/*
 * Runs an export from a parameter record, or from loose arguments packed into one. Playback is
 * stopped first, an easy record that is not yet configured is resolved into a local copy, and the
 * engine then runs a job built from whichever record applies. Failures inside travel as exceptions
 * and come back as a result code.
 */
#include "export/Export.h"

#include "core/InfoException.h"
#include "core/ServiceCall.h"
#include "export/ExportUtilities.h"
#include "listeners/ExportServices.h"

HRESULT CExport::Export(ExportParams* params)
{
    if (!params)
        return E_POINTER;
    ExportParams local;
    local.Clear();
    const ExportParams* run = params;
    HRESULT result = S_OK;
    try {
        if (FAILED(StopPlaybackForExport(params->ep_pProject)))
            THROW_INFO_EXCEPTION_TEXT(E_FAIL, "CExportEngine::IsPlayingAndStopIt failed");
        if (!(params->ep_ullFlags & JOB_CONFIGURED) && (params->ep_ullFlags & JOB_EASY)) {
            const HRESULT resolved = GetExportServices().ResolveEasyRecord(static_cast<const ExportParams*>(params),
                                                                           &local);
            if (FAILED(resolved))
                THROW_INFO_EXCEPTION(resolved);
            // Set only after resolving succeeded, so a failed resolve leaves the caller's record
            // as it was.
            run = &local;
        }
        ExportJob job;
        job.FromParams(*run);
        const HRESULT exported = m_engine.Export(&job);
        // Copied back before the result is checked, so the caller gets the resolved values after a
        // failed export too.
        params->CopyFrom(*run);
        if (FAILED(exported))
            THROW_INFO_EXCEPTION(exported);
    } catch (const CInfoException& e) {
        if (run == &local)
            params->CopyFrom(local);
        // Reached only on failure; any success code of the engine is returned as S_OK.
        result = e.GetResult();
    }
    // The resolved record's own reference; the caller's copy carries none.
    if (local.ep_pExporter)
        local.ep_pExporter->Release();
    return result;
}

HRESULT RunExportJob(ProjektInfo* project, CreateExporterFn createExporter, uint32_t filterTextId,
                     const char* defaultExtension, int32_t formatMode, uint32_t writerFlags, const char* fileName,
                     bool flag11, uint32_t jobFlags, IZQUserInterfaceCallback* userInterface)
{
    // The record lives only for this call, so values resolved during the export do not reach the
    // caller, who sees just the result.
    ExportParams params;
    params.Clear();
    params.ep_pProject = project;
    params.ep_pfnCreateExporter = createExporter;
    params.ep_uFilterTextId = filterTextId;
    params.SetDefaultExtension(defaultExtension);
    params.ep_lFormatMode = formatMode;
    params.ep_ulWriterFlags = writerFlags;
    params.SetFileName(fileName);
    params.ep_ullFlags = jobFlags | (flag11 ? 0x800u : 0u);
    params.ep_pUserInterface = userInterface;
    params.ep_lRangeMode = EXPORT_RANGE_WHOLE;
    CExport exporter;
    return exporter.Export(&params);
}
