// Small services of the export host: the process-wide state of a running
// export, free numbered file names, disk-space and file-size checks, the
// export range from the range markers, the external preview of a written
// file, pseudo file-system prefixes and thin wrappers of the value rules.
#pragma once

#include "core/ProgramLaunch.h"
#include "import/DrmProtection.h" // IsWmDrmError, for the exporters

#include "model/records/ModelRecords.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// The level of the channel "Export: Engine".
int GetExportLogLevel();

void SetExportRunning(bool running);
bool IsExportRunning();

// Gives the path the first free name "<base>_%.3d" (continuing after a name
// that already ends in "_" and three digits); with mayDelete an existing
// candidate that could be deleted also serves. path holds MAX_PATH chars.
HRESULT MakeFreeNumberedPath(char* path, bool mayDelete);
// The folder made of the two parts (a separator put between them where the
// first ends in none) exists; false without a folder.
bool ExportFolderExists(const char* folder, const char* name);
// The largest file the volume of the path holds; 0 for no path.
uint64_t GetMaxFileSizeForPath(const char* path);

// The free bytes of the volume holding a path (tests put a probe in place;
// null restores the file system's answer).
using DiskFreeBytesProbe = uint64_t (*)(const char* path);
void SetDiskFreeBytesProbe(DiskFreeBytesProbe probe);
constexpr int64_t EXPORT_DEFAULT_MIN_FREE = 0x1400000; // 20 MiB
// VID_E_EXP_DISK_FULL when the volume has less than minimum free (a
// negative minimum: 20 MiB). checkInterval, when given, receives the frames
// until the next check.
HRESULT CheckTargetDiskSpace(const char* path, int32_t* checkInterval, int64_t minimum);

// The range to export: the whole project, or the range markers (the user
// may choose the whole movie unless silent).
void GetExportRangeText(ProjektInfo* project, int32_t* start, int32_t* length, bool silent, bool useMarkers);

// The external preview program (settings; empty: none). It is started with
// the file as its one argument, never through a shell.
void SetExternalPreviewProgram(const char* program);
// Opens a written file in the preview program, else (openWithShell) in the
// desktop's default program; E_FAIL when neither applies.
HRESULT ExternalPreview(const char* path, bool noPlayer, bool openWithShell);
HRESULT PreviewExportedFile(const char* path);
// The end of an export: the written file named, with the choice to play it
// or to open its folder; a desktop that cannot open them says so.
void OfferExportedFile(const char* path);
// The desktop openers started there that have not answered yet.
size_t DesktopOpenersWaiting();
bool IsExplorerExportKind(uint32_t exportKind);

// The online upload's encoder, from the installation's [OnlineFeatures]
// EncoderToUse: 1 for "H264" (the default), else 0.
bool IsH264EncoderAvailable();
int GetEncoderToUse();
bool IsFlvEncoderSelected();
bool IsEncoderAvailable();
// While the encoder is not H.264, asks once whether to switch the upload to
// it; true once the user agreed.
bool UseMpeg4InsteadOfWmv();

// Deletes the program's own key below HKEY_CURRENT_USER (its company and
// internal name from the version block).
HRESULT DeleteProgramRegistrySettings();

// The kind of the pseudo file-system prefix a path starts with ("fs::" 1 ...
// "vi::" 6), 0 for none.
uint32_t HasFileSystemPrefix(const char* path);
bool IsAiffFile(const char* path);
bool IsInRange(uint32_t value, uint32_t low, uint32_t high);

// Frame sizes for an aspect ratio: width from height and ratio, else 4:3,
// else 320 x 240 (each width a multiple of the alignment).
void FitFrameSizeToAspect(int32_t* width, int32_t* height, double* aspect, int32_t alignment);
bool IsInvalidExportFrameSizeValue(int32_t width, int32_t height);
bool IsInvalidFrameRateValue(double rate);
bool IsInvalidAspectRatioValue(double ratio);
bool FrameRatesEqual(double a, double b);
