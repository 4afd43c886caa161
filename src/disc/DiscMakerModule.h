// The disc-maker module: the library that authors the disc structure, loaded
// once at start-up from the program folder and kept until the exit. The
// program hands it an initialisation record with its callback table and
// looks each entry up by name whenever it calls one; a missing module or
// entry makes the operation do nothing and give its failure answer.
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include "core/InfoException.h"
#include "platform/mmio/Mmio.h"
#include "platform/win32/Errors.h"

#include <cstdint>
#include <string>

struct ProjektInfo;

// The module's file name beside the program.
constexpr const char* kDiscMakerModuleName = "rarazuvi.so";

// Sets the module up with the first movie: true when it is ready, and also
// when there is no module (the program then works without disc authoring);
// false when InitDMDLL is missing or fails or the version is too old.
bool InitDiscMaker(ProjektInfo* project);
// The same with the module at an absolute path; a relative path is never
// loaded, so no search path can bring in another library.
bool InitDiscMakerFrom(const std::string& modulePath, ProjektInfo* project);
// Deletes the video disc and ends the module (ExitDMDLL); the library is
// freed by UnloadDiscMakerModule.
void ExitDiscMaker();
void UnloadDiscMakerModule();
bool IsDiscMakerLoaded();

// An entry of the loaded module, looked up now; null without module or entry.
void* FindDiscMakerEntry(const char* name);
template <class Function>
Function DiscMakerEntry(const char* name)
{
    return reinterpret_cast<Function>(FindDiscMakerEntry(name));
}

// The video-disc handle kept in the disc project record (0: none).
uint32_t GetDiscProjectVideoDisc(ProjektInfo* disc);
void SetDiscProjectVideoDisc(ProjektInfo* disc, uint32_t handle);

// A zeroed video-disc record with its size and the program's host fields.
TVideoDiscProp MakeVideoDiscProp();
// A new video disc named after `name` (cut to the record's field, extension
// removed); with a movie it becomes the current disc project's disc and the
// movie joins it. The handle, 0 on failure.
uint32_t CreateVideoDiscForProject(ProjektInfo* movie, const char* name);
// Deletes the disc project's video disc; false when there was none to delete.
bool DeleteVideoDiscOf(ProjektInfo* disc);

// The module's data in a project file's "DPIN" chunk: read (1 when the
// module read it, else 0) and written (0 on success).
int LoadDiscFromProjectChunk(const char* path, HMMIO file);
int SaveDiscToProjectChunk(const char* path, HMMIO file, uint32_t flags);

// The source record handed to the module while it loads or saves its
// chunk; null between those calls.
const TVideoDiscSource* CurrentChunkSource();

// True while the module reports that it works.
bool IsDiscMakerBusy();
// The temporary folder handed to the module; true when it took it.
bool SetDiscMakerTempDir(const char* folder);
// The module's pictures from the program's skin folder: the selected skin's
// of the design shown (the simple interface has its own); true when the
// module took it.
bool ApplyDiscMakerSkin(int mode, bool simpleInterface);

// Project positions and the module's time values.
TDiscTime PositionToDiscTime(int64_t position, const ProjektInfo* project);
int32_t DiscTimeToPosition(const TDiscTime& time, const ProjektInfo* project);

// The module's result number of an exception code: 0 done, 4 cancelled,
// 10 the export engine's writing failure, 1 any other failure.
int MapModuleResult(HRESULT code);
// A callback's body, run so that no exception reaches the module: a caught
// CInfoException is traced as "DiskMaker: <name> failed" and answered with
// its result number.
template <class Body>
int RunModuleCallback(const char* name, Body body);
int ReportCallbackFailure(const char* name, const CInfoException& exception);

template <class Body>
int RunModuleCallback(const char* name, Body body)
{
    try {
        return body();
    } catch (const CInfoException& e) {
        return ReportCallbackFailure(name, e);
    }
}
