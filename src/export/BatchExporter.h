// The batch conversion: many inputs exported in one run, each with an
// export type of its own. CBatchExporter holds the items (an export job, the
// input it came from, the export type with its settings, forced input
// properties and the item's result), runs them one after the other, keeps
// their results and usage statistics, and saves and loads them as batch
// configuration files (".bcf", ini format).
#pragma once

#include "core/ServiceCall.h"
#include "export/EncoderList.h"
#include "export/ExportParams.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

struct VipInformation;

// pi_Flags: the project was created or loaded by the batch and is freed by it.
constexpr uint32_t PI_FLAG_BATCH_OWNED = 0x400000;

// Item and batch results.
constexpr HRESULT BATCH_NOT_RUN = static_cast<HRESULT>(0x80040001);
constexpr HRESULT BATCH_USER_CANCEL = static_cast<HRESULT>(0x80040006);
constexpr HRESULT BATCH_IMPORT_FAILED = static_cast<HRESULT>(0x80040008);
// ExportBatchFile: items that cannot be stored were left out.
constexpr HRESULT BATCH_FILE_PARTIAL = 50;

// Item types.
constexpr int32_t BATCH_OBJECT_OF_MOVIE = 1;
constexpr int32_t BATCH_OPEN_MOVIE = 2;
constexpr int32_t BATCH_FILE = 3;

constexpr int32_t BATCH_DEFAULT_EXPORT_TYPE = 42;

// Forced interlace flags: field order (bits 0-3) and treatment (bits 4-7).
constexpr uint32_t BATCH_INTERLACE_TOP_FIRST = 1;
constexpr uint32_t BATCH_INTERLACE_BOTTOM_FIRST = 2;
constexpr uint32_t BATCH_INTERLACE_AUTO = 16;
constexpr uint32_t BATCH_INTERLACE_DEINTERLACE = 32;
constexpr uint32_t BATCH_INTERLACE_SPLIT = 64;

struct SBatchConfig {
    int32_t bc_lId = -1;
    int32_t bc_lType = 0;
    uint8_t bc_bIsProject = 0;
    int32_t bc_lObjectIndex = -1;
    std::unique_ptr<VipInformation> bc_pDiscMovie;
    char bc_szInput[EXPORT_PATH_CHARS] = {};
    char bc_szDiscProject[EXPORT_PATH_CHARS] = {};
    SEncoder bc_Encoder;
    ExportParams bc_Job;
    char bc_szEncoderInfo[4096] = {};
    char bc_szTargetExtension[EXPORT_EXTENSION_CHARS] = {};
    int32_t bc_lForceFrameRate = 0;
    int32_t bc_lForceWidth = 0, bc_lForceHeight = 0;
    int32_t bc_lForceAspectX = 0, bc_lForceAspectY = 0;
    uint32_t bc_ulForceInterlace = 0;
    HRESULT bc_hrResult = BATCH_NOT_RUN;

    SBatchConfig();
    // A full copy: the disc movie record and the settings blob are duplicated.
    SBatchConfig(const SBatchConfig& other);
    SBatchConfig& operator=(const SBatchConfig&) = delete;
    ~SBatchConfig();
};

class CBatchExporter {
public:
    CBatchExporter();
    virtual ~CBatchExporter();
    CBatchExporter(const CBatchExporter&) = delete;
    CBatchExporter& operator=(const CBatchExporter&) = delete;

    HRESULT AddInput(int32_t type, const char* input, const char* discProject, const char* movieFilter,
                     const VipInformation* source, int32_t exportType, ProjektInfo* project, int32_t objectIndex,
                     int32_t* newId);
    HRESULT DuplicateConfig(int32_t id, int32_t* newId);
    HRESULT RemoveConfig(int32_t id);
    int32_t RenumberConfigs();
    SBatchConfig* FindConfig(int32_t id);
    int32_t GetMode() const;
    HRESULT ApplyEncoder(SBatchConfig* item, const SEncoder* entry);
    HRESULT GetEncoderInfo(SBatchConfig* item, char* info, char* extension);
    std::string FormatConfigLine(const SBatchConfig* item, bool fullPaths, bool withResult) const;
    static void SetForcedProperties(SBatchConfig* item, int32_t width, int32_t height, int32_t aspectX, int32_t aspectY,
                                    uint32_t interlace, int32_t frameRate);
    static HRESULT ApplyForcedProperties(SBatchConfig* item, ProjektInfo* project);

    // Runs, results and statistics.
    int ShowConfigDialog();
    HRESULT RunConfig(SBatchConfig* item, int32_t index);
    HRESULT RunAll();
    void CountStatistics();
    static std::string GetBatchResultText(const SBatchConfig* item);

    // The batch configuration dialog's advanced settings: the export type's
    // own settings dialog on one item (the names of several items kept or
    // taken from the first), and its outcome passed on to further items.
    HRESULT EditAdvancedSettings(SBatchConfig* item, int32_t exportType, bool several, bool keepNames);
    static void CopyEncoder(const SBatchConfig* item, SEncoder* out);
    // The template keeps its own, empty, project.
    static void TakeTemplateJob(const SBatchConfig* item, ExportParams* out);
    static void ApplyTemplateJob(bool keepNames, SBatchConfig* item, const ExportParams* job);

    // Batch configuration files.
    int32_t ImportBatchFile(const char* path);
    HRESULT ExportBatchFile(const char* path);

    std::list<SBatchConfig>& Configs() { return m_Configs; }
    int32_t m_nConfigs = 0;
    int32_t m_lShutdownMode = 0;
    int32_t m_lLastId = -1;
    HRESULT m_hrResult = BATCH_NOT_RUN;

private:
    HRESULT AddDiscProjectMovies(const char* discProject, const char* movieFilter, int32_t exportType, int32_t* newId);
    // The item's settings (or the module defaults) handed to the job's exporter.
    static void ApplyItemSettings(SBatchConfig* item);
    static void FreeItemProject(SBatchConfig& item);

    std::list<SBatchConfig> m_Configs;
};

bool IsBatchInputFile(const char* path);
// An empty movie project for the file, owned by the batch; null when it
// could not be created.
ProjektInfo* CreateBatchPlaceholderProject(const char* path);
// The same for a movie project, with the movie's video format from the
// record or from the file's own header.
ProjektInfo* CreateMoviePlaceholder(const VipInformation* source, const char* path);

// The batch conversion command: from the document (its project) or from the
// media explorer's selection.
void RunBatchConversion(bool fromDocument, ProjektInfo* project);
bool IsBatchConversionAvailable();

// Target name patterns of the batch configuration files.
bool DeriveOutputNamePattern(const char* input, const char* target, char* pattern, int room);
bool ApplyOutputNamePattern(const char* current, const char* pattern, char* out, int room);
HRESULT ComposeInputName(const char* discProject, const char* input, char* out);
HRESULT ReadProjectFormat(ProjektInfo* project, int32_t* width, int32_t* height, int32_t* aspectX, int32_t* aspectY,
                          uint32_t* interlace, int32_t* frameRate);
void JoinPathInto(char* buffer, const char* folder, const char* name);
