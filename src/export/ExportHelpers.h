// Pieces of the export front end that modules and other subsystems call on
// their own: the part-file list of splitting modules, the aspect-ratio
// questions to a module, the capture interlace warning, the disc-space check
// by bit rate, the format query, chapter markers, the registry tree
// deletion of export settings and small file and folder helpers.
#pragma once

#include "export/ExportInterfaces.h"
#include "model/records/ModelRecords.h"

#include <string>
#include <vector>

// The string of the Cancel button in the export's questions.
constexpr UINT kExportCancelButton = 1583;

// The part files a splitting module wrote, for the modules to derive from.
class CExportFileSplitter : public IZQExportFileSplitter {
public:
    HRESULT SetMaxFileSize(uint64_t maxSize, uint32_t flags) override;
    HRESULT ResetFileList() override;
    HRESULT GetMaxFileSize(uint64_t* maxSize) override;
    HRESULT GetFileCount(uint32_t* count) override;
    HRESULT GetPartFileInfo(uint32_t index, uint64_t* value, char* name, uint32_t* nameSize) override;
    virtual HRESULT AddFile(const char* name, const uint64_t* value);

protected:
    CExportFileSplitter() { ResetFileList(); }
    virtual ~CExportFileSplitter() = default;

    uint64_t m_splitSize = 0;
    uint32_t m_splitFlags = 0;

private:
    struct Part {
        std::string name;
        uint64_t value;
    };
    std::vector<Part> m_parts;
};

// Rate-query interface of module libraries (kinds: 1 audio, 2 video, 3 the
// file's total, in bits per second).
class IZQBitrateInfoAndControl : public IUnknown {
public:
    virtual HRESULT GetBitrate(uint32_t* value, uint32_t* defaultValue, uint32_t* minimum, uint32_t* maximum,
                               uint32_t kind) = 0;
    virtual HRESULT SetBitrate(const uint32_t* value, uint32_t kind) = 0;

protected:
    ~IZQBitrateInfoAndControl() = default;
};

class CExportHelper {
public:
    // 0 when the module lets its aspect ratio be set, 1 when not, or a failure.
    static HRESULT SupportAspectRatio(IZQVideoExport* exporter);
    // 0 when the module accepts the ratio, 1 when not, or a failure.
    static HRESULT IsAspectRatioAccepted(IZQVideoExport* exporter, const double* aspectRatio);
};

// Asks, for a module set to bottom field first, whether to correct it.
// Raises CInfoException on failure.
HRESULT CheckCaptureInterlaceAndShowWarning(IZQVideoExport* exporter);
// VID_E_EXP_DISK_FULL when the target volume lacks the bytes the export's
// bit rate asks for (plus 15 %).
HRESULT CheckAvailableDiscSpace(ProjektInfo* project, IZQVideoExport* exporter, const char* target,
                                bool useRangeMarkers);
// Whether the project's MPEG material would be copied rather than encoded
// again: hasSmart when a segment passes material through, copyAsWhole
// when the whole project runs as one copy of Dolby Digital sources.
HRESULT CheckProjectSmartRenderModeForOne(ProjektInfo* project, IZQVideoExport* exporter, bool* hasSmart,
                                          bool* copyAsWhole, bool allSources);
// Before a disc export with smart rendering on: when a project (the given
// one, or every movie of the disc without one or with allDiscProjects) could
// keep its Dolby Digital sound by copying, and the module's copy mode is
// off, the user may switch it on (switchToCopy and copyChosen become 1).
HRESULT CheckProjectSmartRenderMode(ProjektInfo* project, IZQVideoExport* exporter, int32_t* switchToCopy,
                                    int32_t* copyChosen, bool allDiscProjects);
HRESULT QueryExportFormatInfo(IZQVideoExport* exporter, FormatInfo* info);
// The positions of the project's chapter markers (type 6); with skipFlagged
// those whose flag bit 0 is set are left out.
HRESULT CollectChapterMarkers(ProjektInfo* project, std::vector<int32_t>* list, bool skipFlagged);
// Deletes a key of HKEY_CURRENT_USER with everything below it.
HRESULT DeleteUserRegistryKeyTree(uintptr_t root, const char* subKey);

// A question with two answers and a Cancel button whose answer the user may
// have the program remember under key: 1 or 2 for the answers, anything else
// for Cancel or a requester that could not be shown.
int AskRememberedChoice(const char* key, const char* text, const std::string& first, const std::string& second,
                        uint32_t style, uint32_t icon);

bool DeleteFileIfExists(const char* path);
// One trailing separator is ignored.
bool DirectoryExists(const char* path);
// Creates every missing level; true when the folder exists at the end.
bool CreateDirectoryPath(const char* path);
