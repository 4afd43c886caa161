// The disc type the program authors for (DVD, VCD, Blu-ray...): it picks the
// encoder profile and the exporter the module's conversions run with, the
// checked command of the disc-type menu, the disc's capacity and the
// encoder settings loaded and saved. Also the disc's sizes as the module
// reports them, the video norm told to it and the last type kept in the
// registry.
#pragma once

#include "disc/module/DiscMakerRecords.h"

#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <cstdint>

class IZQVideoExport;

namespace disctype {
constexpr int kDvd = 0, kVcd = 1, kSvcd = 2, kMiniDvd = 3, kJpegTv = 4, kJpegPc = 5, kHd720 = 6, kHd1080 = 7,
              kWmvHd = 8, kMultiDisc = 9, kUnsupported = 10, kNone = 11, kBluRay = 12, kWmvHd2 = 13, kWeb = 14;
constexpr int kCount = 15;
} // namespace disctype

// Exporter kinds of the format record.
constexpr uint32_t kExporterMpeg2 = 0x2000000;
constexpr uint32_t kExporterWindowsMedia = 0x20;
constexpr uint32_t kExporterH264 = 0x7000000;
constexpr uint32_t kExporterFlash = 0xD000000;

// The disc-type commands: the string id of each type's name.
constexpr UINT kCommandDvd = 2884;

// What the disc authoring keeps of the current disc.
struct DiscState {
    int type = disctype::kDvd;
    int profile = 0;
    IZQVideoExport* exporter = nullptr; // owned; the other parts borrow it
    UINT rememberedCommand = kCommandDvd;
    int moduleType = disctype::kDvd; // as the module last reported it
    bool sizeQueriesSuspended = false;
    // Filled by the estimates while a disc-space computation runs.
    bool metricsQueryRunning = false;
    int64_t movieBytes = 0, menuBytes = 0;
    double movieSeconds = 0, menuSeconds = 0;
};
DiscState& CurrentDisc();
// Releases the exporter (at the exit).
void ReleaseDiscExporter();

int GetEncoderProfileForDiscType(int type);
int DiscTypeOfProfile(int profile);
// The exporter kind a type encodes with; 0 for the types that keep the
// exporter they find (4 to 7) and for the unsupported ones.
uint32_t ExporterKindOfDiscType(int type);

bool SetDiscTypeFromCommand(UINT command);
bool SelectDiscType(int type);
HRESULT SwitchDiscType(int type, bool notifyModule, bool loadSettings);
HRESULT SwitchDiscTypeForConversion(int conversionType, bool notifyModule, bool loadSettings);
// The command showing a disc type (8, 13 and 14 share one; unknown types
// show DVD).
UINT CommandOfDiscType(int type);
bool QueryModuleDiscType(int* type);
bool GetDiscTypeCommand(UINT* command, bool useRemembered);

HRESULT GetDiscMetrics(TDiscMetrics* metrics, bool querySize);
// The disc's used bytes, its capacity (checked against the type's class)
// and the bytes of its fixed data; throws CInfoException.
void ComputeDiscSpace(int64_t* used, int64_t* capacity, int64_t* fixed);
bool GetUsedDiskSize(int64_t* bytes);
void SuspendDiscSizeQueries(bool suspend);

// 0 PAL, 1 NTSC, from the exporter's settings (the country's norm when it
// gives none).
int GetCurrentVideoNorm();
bool PushVideoDiscProperties();

int LoadLastDiscType();
void SaveLastDiscType(int type);
HRESULT GetDiscMakerRegistryKey(char* buffer, int size);

// The exporter's format record with the given request mask; throws.
struct FormatInfo;
FormatInfo QueryExporterFormat(IZQVideoExport* exporter, uint32_t mask);

// The traces' prefix.
inline constexpr const char* kDiskMakerPrefix = "DiskMaker: ";
// The log channel "Export: DiscMaker".
int DiscMakerLogLevel();
