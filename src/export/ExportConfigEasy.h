// The easy export configuration: an easy record (a job that names its type)
// becomes a configured job with a ready module: the module's settings come
// back from the registry or from the job's preset, the user's last choices
// (range, overwrite, anti-flicker, last preset, transfer target) from the
// registry's DialogItems, the quick configuration runs unless the job says
// not to, and the outcome is stored again.
#pragma once

#include "export/ExportInterfaces.h"
#include "export/ExportParams.h"

#include <string>

// Bits of ep_ullFlags this configuration reads.
constexpr uint64_t JOB_FROM_DIALOG_12 = 1ull << 12;
constexpr uint64_t JOB_OVERWRITE = 1ull << 33;
constexpr uint64_t JOB_NO_DIALOG_ITEMS = 1ull << 39;
constexpr uint64_t JOB_NO_QUICK_DIALOG = 1ull << 40;

// Transfer targets whose files are limited to 2 GiB.
constexpr uint64_t EXPORT_TRANSFER_MAX_FILE_SIZE = 0x80000000ull;

// Registry helpers (HKEY_CURRENT_USER).
bool GetExportConfiguratorKey(std::string* out);
bool GetDialogItemsKey(std::string* out);
bool CopyExportConfiguratorKey(char* buffer, int size);
void FormatModuleKeyName(uint32_t exportKind, uint32_t targetCode, char* buffer, int size);
uint32_t ReadOverwriteSetting();
int32_t ReadExportRangeSetting();
std::string ReadLastFile();
void WriteOverwriteSetting(bool overwrite);
void WriteExportRangeSetting(int32_t mode);
void WriteLastFile(const std::string& path);
void DeleteAllExportSettings();
// The configurator's key with everything below it; E_FAIL without the
// program's company and internal name.
HRESULT DeleteExportConfiguratorKey();
// The program's reset of its stored settings: every export setting.
HRESULT DeleteExportSettings();
void DeleteDialogItems();
// Forgets one module's settings and the dialog items (the quick dialog's reset).
void DeleteModuleSettings(uint32_t exportKind, uint32_t targetCode);

// What the quick configuration dialog is handed and gives back.
struct QuickConfigRequest {
    ExportParams* job; // in and out: file name, range mode, flags, transfer target, destination
    IZQVideoExport* module;
    const char* caption;
    const void* presetBlob; // the job's preset, to recognise it
    uint32_t presetBlobSize;
    char* lastPreset;  // 260 characters, in and out
    int32_t overwrite; // out: 1 overwrite the target
    int32_t callerTransferTarget;
};

class CExportConfigEasy {
public:
    CExportConfigEasy();
    virtual ~CExportConfigEasy();
    CExportConfigEasy(const CExportConfigEasy&) = delete;
    CExportConfigEasy& operator=(const CExportConfigEasy&) = delete;

    virtual HRESULT Configure(const ExportParams* job, ExportParams* out);
    virtual void SetTitle(const std::string& title) { m_title = title; }
    virtual void Reset();
    virtual void CopyJob(const ExportParams* job);
    virtual void OpenModule(const ExportParams* job);
    virtual void ReleaseModule();
    virtual bool LoadModuleSettings();
    virtual HRESULT SaveModuleSettings();
    virtual void PrepareSettings();
    virtual void LoadDialogItems();
    virtual void SaveSettings(bool withLastFile);
    virtual void SaveDialogItems(bool withLastFile);
    virtual bool UsesPlayOut() { return true; }
    virtual void ShowConfigurator();

protected:
    bool Job(uint64_t bit) const { return (m_job.ep_ullFlags & bit) != 0; }
    std::string ModuleKeyName() const;

    ExportParams m_job;
    FormatInfo m_info;
    bool m_overwrite = false;
    char m_lastPreset[260] = {};
    void* m_presetBlob = nullptr;
    uint32_t m_presetBlobSize = 0;
    int32_t m_callerTransferTarget = 0;
    IZQVideoExport* m_module = nullptr;
    IZQExportSettings* m_settings = nullptr;
    IZQStatus* m_status = nullptr;
    int32_t m_logLevel = 0;
    std::string m_title;
};

class CExportConfigEasyForDirectExport : public CExportConfigEasy {
public:
    // targetPath holds 260 characters (in and out).
    virtual HRESULT ConfigureDirect(char* targetPath, ExportParams* job, bool showDialog);
};

// Fills the front end's easy-record entry (start-up).
void InstallExportConfigServices();
