// The export type switch: turns an export command (an export type number)
// into a configured export job through a fixed table of module factories,
// extensions, file-dialog filters and preparation steps; runs it through
// the front end or the engine and hands the produced files to the transfer
// target. Also the batch export over the objects of a movie or the open
// movies, its usage counters, and the current project path that default
// export names come from.
#pragma once

#include "export/Export.h"

#include <cstdint>

// The commands: the document's export range, its batch range.
constexpr uint32_t EXPORT_COMMAND_FIRST = 34846;
constexpr uint32_t EXPORT_COMMAND_LAST = 34922;
constexpr uint32_t BATCH_EXPORT_COMMAND_FIRST = 35327;
constexpr uint32_t BATCH_EXPORT_COMMAND_LAST = 35403;
constexpr uint32_t DV_TRANSMIT_COMMAND = 33343;     // type 39 with writer flags 52
constexpr uint32_t PUBLISHING_AREA_COMMAND = 34727; // type 56

// Bits of ep_ullFlags the switch defines.
constexpr uint64_t JOB_EXPORTER_GIVEN = 1ull << 42;
constexpr uint64_t JOB_TARGET_GIVEN = 1ull << 43;
// Batch flags (ep_ulBatchFlags).
constexpr uint32_t BATCH_FLAG_RUN = 4;
constexpr uint32_t BATCH_FLAG_OBJECTS = 8;

// One run's work record.
struct ExportWork {
    int32_t* type;
    ProjektInfo* project;
    ExportParams params;
    CExportEngine engine;
    CExport front;
    int32_t useEngine; // 1: the engine runs the job directly
    int32_t done;      // 1: the job has run
};

using ExportPreparation = HRESULT (*)(ExportWork& work);

struct ExportTypeRow {
    int32_t type;
    ExportPreparation prepare;
    CreateExporterFn factory;
    uint32_t filterTextId;
    const char* extension; // with its dot, or null
};
// The row of a type; null for types without one.
const ExportTypeRow* FindExportTypeRow(int32_t type);
CreateExporterFn GetExportTypeFactory(int32_t type);

class CProjectExporter {
public:
    virtual ~CProjectExporter() = default;
};

HRESULT OnExportCommand(ProjektInfo* project, uint32_t commandId, uint32_t writerFlags);
void OnBatchExportCommand(ProjektInfo* project, uint32_t commandId);
HRESULT ExportByType(ProjektInfo* project, int32_t type, ExportParams* params);
HRESULT RunExportType(int32_t* type, ProjektInfo* project, ExportParams* params);
HRESULT PrepareExportParams(ExportParams* params, int32_t type);
// 0 cancel, 1 the objects of the movie, 2 all open movies.
int CheckBatchExportMode();
void CountBatchExportUse(const char* targetPath, int32_t filesDone, int mode);
IZQVideoExport* CreateMpeg4ExportModuleForType();

char* GetCurrentProjectPath();
bool SetCurrentProjectPath(const char* path);
bool SetCurrentProjectPathFromParts(const char* folder, const char* name);
// The default target of a configured job: its own or the project's name in
// the export folder, with the module's extension, numbered when it exists.
HRESULT BuildExportTargetName(ExportWork& work);
