// The record that describes one export (arrangement, module, target file,
// range, flags) and the export engine's copy of the fields it runs on.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// Forward declarations are enough here because the records hold pointers to these interfaces and
// call nothing on them.
class IZQVideoExport;
class IZQUserInterfaceCallback;

using CreateExporterFn = IZQVideoExport* (*)();

// Bits of the job flag word (ep_ullFlags) the engine reads or sets.
constexpr uint64_t JOB_VIDEO_PASS = 1ull << 0;
constexpr uint64_t JOB_AUDIO_PASS = 1ull << 1;
constexpr uint64_t JOB_SILENT = 1ull << 6;
constexpr uint64_t JOB_NO_PREVIEW = 1ull << 7;
constexpr uint64_t JOB_SEGMENT_HINT = 1ull << 8;
constexpr uint64_t JOB_SHOW_IN_EXPLORER = 1ull << 9;
constexpr uint64_t JOB_SEGMENT_HINT_2 = 1ull << 10;
constexpr uint64_t JOB_MONO_LEFT = 1ull << 13;
constexpr uint64_t JOB_MONO_RIGHT = 1ull << 14;
constexpr uint64_t JOB_NO_AUDIO = 1ull << 15;
constexpr uint64_t JOB_NO_VIDEO = 1ull << 16;
constexpr uint64_t JOB_FOREIGN_PROGRESS = 1ull << 17;
constexpr uint64_t JOB_SMART_RENDER = 1ull << 18;
constexpr uint64_t JOB_DV_SMART_COPY = 1ull << 19;
constexpr uint64_t JOB_SINGLE_FRAME = 1ull << 20;
constexpr uint64_t JOB_BIT_21 = 1ull << 21;
constexpr uint64_t JOB_STILLS = 1ull << 22;
constexpr uint64_t JOB_WANT_STATUS = 1ull << 23;
constexpr uint64_t JOB_EASY = 1ull << 24;
constexpr uint64_t JOB_KEEP_ASPECT = 1ull << 25;
constexpr uint64_t JOB_CONFIGURED = 1ull << 27;
constexpr uint64_t JOB_KEEP_COLOR_FORMATS = 1ull << 29;
constexpr uint64_t JOB_NO_PROGRESS = 1ull << 30;
// From here on the bits lie above bit 31: 1ull << 32 is 0x100000000, which a uint32_t would cut to
// 0. The flag word must therefore stay 64 bits wide wherever it is stored or passed.
constexpr uint64_t JOB_ANTI_FLICKER = 1ull << 32;
constexpr uint64_t JOB_NO_MODULE_SPLIT = 1ull << 35;
constexpr uint64_t JOB_NO_FILE = 1ull << 36;
constexpr uint64_t JOB_GOP_COPY = 1ull << 37;
constexpr uint64_t JOB_CHAPTERS = 1ull << 41;
constexpr uint64_t JOB_NUMBER_EXISTING = 1ull << 45;

// Range modes.
constexpr int32_t EXPORT_RANGE_WHOLE = 0;
constexpr int32_t EXPORT_RANGE_MARKERS = 1;
constexpr int32_t EXPORT_RANGE_EXPLICIT = 2;

// Both counts include the terminating zero. The arrays of ExportParams and ExportJob must keep
// equal sizes, because CopyField deduces a single N for source and target and does not compile
// otherwise.
constexpr int EXPORT_PATH_CHARS = 260;
constexpr int EXPORT_EXTENSION_CHARS = 256;

// The easy export configuration's texts: caption, preset path, settings key.
struct ExportEasyConfig {
    char ec_Caption[EXPORT_PATH_CHARS];
    char ec_PresetPath[EXPORT_PATH_CHARS];
    char ec_SettingsKey[EXPORT_PATH_CHARS];
};

// Clear and CopyFrom treat this record as plain bytes, so a member such as std::string or a
// virtual method would break them.
struct ExportParams {
    ProjektInfo* ep_pProject;
    CreateExporterFn ep_pfnCreateExporter;
    // Copied as a bare pointer with no reference counting, so whoever holds the exporter must keep
    // it alive while a copy of the record is in use.
    IZQVideoExport* ep_pExporter;
    uint32_t ep_uFilterTextId;
    char ep_szFileName[EXPORT_PATH_CHARS];
    IZQUserInterfaceCallback* ep_pUserInterface;
    char ep_szDefaultExtension[EXPORT_EXTENSION_CHARS];
    char ep_szProgressText[EXPORT_PATH_CHARS];
    int32_t ep_lFormatMode;
    uint32_t ep_ulWriterFlags;
    uint64_t ep_ullFlags;
    // Stays behind in ExportParams: the job has no such field, and the same goes for
    // ep_EasyConfig, ep_bBatchOption and ep_lConfigState.
    uint32_t ep_ulBatchFlags;
    // Clear leaves 0 here, which is EXPORT_RANGE_WHOLE.
    int32_t ep_lRangeMode;
    int64_t ep_llRangeStart;
    int64_t ep_llRangeLength;
    ExportEasyConfig ep_EasyConfig;
    int32_t ep_lShutdownMode;
    uint8_t ep_bBatchOption;
    int32_t ep_lTransferTarget;
    int32_t ep_lConfigState;
    // No setter covers this array, so code that fills it must write the terminating zero itself;
    // FromParams copies the bytes as they are.
    char ep_szExtraText1[EXPORT_PATH_CHARS];
    char ep_szExtraText2[EXPORT_PATH_CHARS];
    uint64_t ep_ullMaxFileSize;

    void Clear();
    void CopyFrom(const ExportParams& other);
    // At most 259 characters (255 for the extension); null empties the field.
    void SetFileName(const char* text);
    void SetProgressText(const char* text);
    void SetExtraText2(const char* text);
    void SetDefaultExtension(const char* text);
};

// The fields of ExportParams the engine runs on.
struct ExportJob {
    // The layout differs from ExportParams, so the job is filled field by field in FromParams and
    // never by copying the whole record. A new field needs its own line there.
    ProjektInfo* ep_pProject;
    CreateExporterFn ep_pfnCreateExporter;
    IZQVideoExport* ep_pExporter;
    uint32_t ep_uFilterTextId;
    char ep_szFileName[EXPORT_PATH_CHARS];
    IZQUserInterfaceCallback* ep_pUserInterface;
    char ep_szDefaultExtension[EXPORT_EXTENSION_CHARS];
    char ep_szProgressText[EXPORT_PATH_CHARS];
    int32_t ep_lFormatMode;
    uint32_t ep_ulWriterFlags;
    uint64_t ep_ullFlags;
    int32_t ep_lRangeMode;
    int64_t ep_llRangeStart;
    int64_t ep_llRangeLength;
    int32_t ep_lShutdownMode;
    int32_t ep_lTransferTarget;
    char ep_szExtraText1[EXPORT_PATH_CHARS];
    char ep_szExtraText2[EXPORT_PATH_CHARS];
    uint64_t ep_ullMaxFileSize;

    void FromParams(const ExportParams& params);
    void Clear();
    void CopyFrom(const ExportJob& other);
};
