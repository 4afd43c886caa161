// Export presets: stored copies of one export module's state blob, factory
// presets (".prs") beside the user's own (".pru"), grouped in folders below
// "Default/Presets/" by the module's export kind and the job's target code,
// with display names from the folder's translation.ini.
#pragma once

#include "export/ExportInterfaces.h"

#include <cstdint>
#include <string>
#include <vector>

struct SExportPresetData {
    char epd_szPath[260];
    char epd_szName[260];
    uint32_t epd_ulFlags;
};
static_assert(sizeof(SExportPresetData) == 524);
constexpr uint32_t PRESET_FACTORY = 0x1;
constexpr uint32_t PRESET_READ_ONLY = 0x2;

// Flags of the operations.
constexpr uint32_t PRESET_SAVE_OVERWRITE = 0x1;
constexpr uint32_t PRESET_SAVE_NO_DIALOG = 0x2;
constexpr uint32_t PRESET_INIT_NO_LIST = 0x4;
constexpr uint32_t PRESET_LOAD_RESET_ON_FAILURE = 0x10;
// Preset files larger than this are refused.
constexpr uint64_t PRESET_MAX_FILE_BYTES = 0x2000000;

class CZQIniFileReader;

class CExportPresets {
public:
    CExportPresets();
    virtual ~CExportPresets();
    CExportPresets(const CExportPresets&) = delete;
    CExportPresets& operator=(const CExportPresets&) = delete;

    virtual HRESULT ApplyPreset(int index, IZQVideoExport* module, uint32_t flags);
    virtual HRESULT DeletePreset(int index);
    // path holds 260 characters; 1 when the user cancelled the file dialog.
    virtual HRESULT Save(char* path, IZQVideoExport* module, uint32_t flags);
    virtual HRESULT SavePresetRecord(const SExportPresetData* record, IZQVideoExport* module, uint32_t flags);
    virtual HRESULT SavePresetAt(int index, IZQVideoExport* module, uint32_t flags);
    virtual HRESULT GetPresetData(int index, void* buffer, uint32_t* size, uint32_t flags);
    virtual HRESULT Init(uint32_t exportKind, uint32_t targetCode, uint32_t flags);
    virtual void Clear();
    virtual int GetCount();
    virtual HRESULT GetPresetRecord(int index, SExportPresetData* out, uint32_t reserved);
    virtual HRESULT GetPresetName(int index, std::string* name, uint32_t reserved);
    virtual std::string GetFolder();
    // 0 when a path was chosen, 1 when not.
    virtual int ChooseSavePath(char* path);
    virtual HRESULT AddPresetFiles(const char* extension, CZQIniFileReader* translations);

    static HRESULT Load(const char* name, IZQVideoExport* module, uint32_t writerFlags, uint32_t flags);
    static HRESULT GetData(const char* path, void* buffer, uint32_t* size, uint32_t flags);
    static HRESULT GetDataAlloc(const char* path, void** buffer, uint32_t* size, uint32_t flags);
    // 0 found (out holds the path), 1 not found (out empty), E_FAIL for bad
    // arguments or a path that does not fit. A bare name is looked for in
    // the Default folder and the module's group folder, never the current one.
    static HRESULT ResolvePresetPath(const char* name, char* out, int outSize, IZQVideoExport* module,
                                     uint32_t writerFlags);
    static void JoinPath(char* base, int size, const char* folder, const char* name);
    static std::string GetDefaultFolder();
    static std::string GetPresetFolder(uint32_t exportKind, uint32_t targetCode);
    static std::string GetPresetFolderName(uint32_t exportKind, uint32_t targetCode);

private:
    bool ValidIndex(int index) const { return index >= 0 && index < static_cast<int>(m_list.size()); }

    std::vector<SExportPresetData> m_list;
    uint32_t m_exportKind = 0;
    uint32_t m_targetCode = 0;
    std::string m_folder;
};

// Frees a blob of GetDataAlloc.
void FreePresetData(void* buffer);
