// A finished menu project encoded into the disc's video stream: the disc's
// exporter switched to the menu profile at the disc's frame size and the
// menu's aspect for the run, and put back afterwards.
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include "platform/win32/Errors.h"

class IZQExportSettings;
class IZQVideoExport;
struct ExportJob;

// The exporter profile of menus.
constexpr uint32_t kMenuProfile = 68;

// The exporter's own choice of aspect switched off (a failure is logged
// under the caller's name).
void ResetAutomaticAspect(IZQExportSettings* settings, const char* caller);
// 16:9 or 4:3, whichever the aspect is nearer.
double MenuAspectOf(double aspect);
HRESULT ConfigureExportForDvdMenu(IZQVideoExport* exporter, const TContentFormat& format, double aspect);
HRESULT EncodeMenuProject(ExportJob& job, TContentFormat* format, double aspect);
// The module's options copied into a zeroed record; E_FAIL for a short one.
HRESULT SetEncodeOptions(TEncodeOptions* copy, const TEncodeOptions* given);

extern "C" int CBEncodeMenu(void* menu, const char* output, const TEncodeOptions* options, TContentFormat* format);
