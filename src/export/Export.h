// The front end every export runs through: it stops playback, resolves an
// easy record, hands the job to the export engine and leaves the record
// that was run in the caller's hands.
#pragma once

#include "export/ExportEngine.h"

class CExport {
public:
    CExport() = default;
    virtual ~CExport() = default;

    // 0, the engine's result, or E_FAIL for a failure without a code.
    virtual HRESULT Export(ExportParams* params);
    virtual HRESULT GetOutputFileCount(int32_t* count) { return m_engine.GetOutputFileCount(count); }
    virtual HRESULT GetOutputFileName(int32_t index, char* buffer, int32_t size)
    {
        return m_engine.GetOutputFileName(index, buffer, size);
    }
    virtual HRESULT GetExportRange(int64_t* start, int64_t* length) { return m_engine.GetExportRange(start, length); }

private:
    CExportEngine m_engine;
};

// The whole project exported through a fresh record.
HRESULT RunExportJob(ProjektInfo* project, CreateExporterFn createExporter, uint32_t filterTextId,
                     const char* defaultExtension, int32_t formatMode, uint32_t writerFlags, const char* fileName,
                     bool flag11, uint32_t jobFlags, IZQUserInterfaceCallback* userInterface);
