/*
 * Turns an easy record into a configured one by opening its export module, restoring settings,
 * optionally running the quick dialog and storing the outcome in the registry. Configure drives
 * the steps on a private copy of the job, m_job, which the steps change in place. Steps report
 * failure by exception, and the two entry points turn that into a result code and release the
 * module on either path. Module settings live under a key per export kind and target, the user's
 * dialog choices under DialogItems beside them.
 */
#include "export/ExportConfigEasy.h"

#include "core/InfoException.h"
#include "export/ExportFailure.h"
#include "core/Logger.h"
#include "core/ProgramVersion.h"
#include "core/ServiceCall.h"
#include "export/Export.h"
#include "export/ExportHelpers.h"
#include "export/ExportPresets.h"
#include "export/ExportUtilities.h"
#include "export/ExporterSettings.h"
#include "platform/registry/Registry.h"
#include "listeners/ExportServices.h"

#include <cstdio>
#include <cstring>

namespace {

// Carries a failed call into the exception path. Code after such calls counts on ExportConfigFail
// not returning.
void Check(HRESULT result, int line)
{
    if (FAILED(result))
        ExportConfigFail(result, nullptr, line);
}

// Owns one registry handle and closes it on destruction. Open or Create should run once per
// object, since a second success would overwrite the first handle, and a copy would close the same
// handle twice.
struct Key {
    HKEY handle = nullptr;
    ~Key()
    {
        if (handle)
            RegCloseKey(handle);
    }
    bool Open(const std::string& path)
    {
        return RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &handle) == ERROR_SUCCESS;
    }
    bool Create(const std::string& path)
    {
        return RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &handle, nullptr) == ERROR_SUCCESS;
    }
    // The value may have been written even when the type check fails, so callers use it only after
    // true.
    bool ReadDword(const char* name, DWORD* value) const
    {
        DWORD type = 0, size = sizeof *value;
        return RegQueryValueEx(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
               type == REG_DWORD;
    }
    std::string ReadText(const char* name) const
    {
        char text[260] = {};
        // Holding back one byte of the zeroed buffer keeps the text terminated even if the stored
        // value has no terminator. Text that does not fit reads as empty.
        DWORD type = 0, size = sizeof text - 1;
        if (RegQueryValueEx(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            return {};
        return text;
    }
    void WriteDword(const char* name, DWORD value)
    {
        RegSetValueEx(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    void WriteText(const char* name, const std::string& text)
    {
        RegSetValueEx(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1));
    }
};

// Accepts exactly one set bit from 1 to 4096. 64 passes because 64 & 63 is 0, while 96 fails
// because 96 & 95 is 64.
bool IsTransferTargetCode(DWORD value) { return value && value <= 4096 && (value & (value - 1)) == 0; }

// A plain function that fits the service entry's pointer. Each call gets its own configuration
// object, so no state carries over between records.
HRESULT ResolveEasyRecord(const ExportParams* easy, ExportParams* configured)
{
    CExportConfigEasy configuration;
    return configuration.Configure(easy, configured);
}

} // namespace

// Builds the root that the other paths extend. A missing name has to fail here, because the same
// path is also used to delete a whole key tree. Passing null asks just whether a path exists.
bool GetExportConfiguratorKey(std::string* out)
{
    const std::string company = GetVersionString("CompanyName"), name = GetVersionString("InternalName");
    if (company.empty() || name.empty())
        return false;
    if (out)
        *out = "Software\\" + company + "\\" + name + "\\ExportConfigurator";
    return true;
}

bool GetDialogItemsKey(std::string* out)
{
    std::string root;
    if (!GetExportConfiguratorKey(&root))
        return false;
    if (out)
        *out = root + "\\DialogItems";
    return true;
}

bool CopyExportConfiguratorKey(char* buffer, int size)
{
    std::string root;
    // Equality is refused too, as the terminator needs one more byte.
    if (!buffer || !GetExportConfiguratorKey(&root) || static_cast<int>(root.size()) >= size)
        return false;
    std::memcpy(buffer, root.c_str(), root.size() + 1);
    return true;
}

// Kind 32 with target 4 gives "exp-0x20-0x4". Saved settings are found again by this text, so
// changing the format orphans them.
void FormatModuleKeyName(uint32_t exportKind, uint32_t targetCode, char* buffer, int size)
{
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "exp-0x%x-0x%x", exportKind, targetCode);
}

namespace {

// A missing key, a missing value and a wrong type all read as 0, which callers cannot tell from a
// stored 0.
DWORD ReadDialogItem(const char* name)
{
    std::string path;
    Key key;
    DWORD value = 0;
    if (!GetDialogItemsKey(&path) || !key.Open(path) || !key.ReadDword(name, &value))
        return 0;
    return value;
}

// Creates the DialogItems key if needed and lets the callback write to it while it is open.
// Without a key the write is silently skipped.
template <class Write>
void WriteDialogItem(Write write)
{
    std::string path;
    Key key;
    if (GetDialogItemsKey(&path) && key.Create(path))
        write(key);
}

} // namespace

uint32_t ReadOverwriteSetting() { return ReadDialogItem("Overwrite"); }
int32_t ReadExportRangeSetting() { return static_cast<int32_t>(ReadDialogItem("ExportRange")); }

std::string ReadLastFile()
{
    std::string path;
    Key key;
    if (!GetDialogItemsKey(&path) || !key.Open(path))
        return {};
    return key.ReadText("LastFile");
}

void WriteOverwriteSetting(bool overwrite)
{
    WriteDialogItem([&](Key& key) { key.WriteDword("Overwrite", overwrite ? 1 : 0); });
}

void WriteExportRangeSetting(int32_t mode)
{
    WriteDialogItem([&](Key& key) { key.WriteDword("ExportRange", static_cast<DWORD>(mode)); });
}

void WriteLastFile(const std::string& file)
{
    WriteDialogItem([&](Key& key) { key.WriteText("LastFile", file); });
}

void DeleteAllExportSettings() { (void)DeleteExportConfiguratorKey(); }

HRESULT DeleteExportConfiguratorKey()
{
    std::string root;
    if (!GetExportConfiguratorKey(&root))
        return E_FAIL;
    // The tree holds the module keys as well as DialogItems, so both go together.
    return DeleteUserRegistryKeyTree(reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER), root.c_str());
}

HRESULT DeleteExportSettings()
{
    DeleteAllExportSettings();
    return DeleteExportConfiguratorKey();
}

void DeleteDialogItems()
{
    std::string path;
    if (GetDialogItemsKey(&path))
        (void)DeleteUserRegistryKeyTree(reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER), path.c_str());
}

// Rebuilds the generated key name, so targetCode has to be the low byte of the writer flags that
// loading and saving use. The dialog items removed with it are shared by all modules.
void DeleteModuleSettings(uint32_t exportKind, uint32_t targetCode)
{
    std::string root;
    if (!GetExportConfiguratorKey(&root) || root.size() >= 512)
        return;
    // With a target code of at most two hex digits the longest name is 19 characters plus the
    // terminator.
    char name[21];
    FormatModuleKeyName(exportKind, targetCode, name, sizeof name);
    (void)DeleteUserRegistryKeyTree(reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER), (root + "\\" + name).c_str());
    DeleteDialogItems();
}

CExportConfigEasy::CExportConfigEasy() { Reset(); }

CExportConfigEasy::~CExportConfigEasy() { ReleaseModule(); }

// Drops the pointers without releasing them, so ReleaseModule has to come first if a module is
// open. The title and the log level stay as they are.
void CExportConfigEasy::Reset()
{
    m_job.Clear();
    m_info = MakeFormatInfo(0);
    m_module = nullptr;
    m_settings = nullptr;
    m_status = nullptr;
    m_overwrite = false;
    m_lastPreset[0] = '\0';
    m_presetBlob = nullptr;
    m_presetBlobSize = 0;
    m_callerTransferTarget = 0;
}

void CExportConfigEasy::CopyJob(const ExportParams* job)
{
    m_info = MakeFormatInfo(0);
    m_logLevel = GetExportLogLevel();
    m_job.CopyFrom(*job);
    // The copy holds no reference of its own to the exporter. OpenModule therefore takes the
    // caller's record, not m_job.
    m_job.ep_pfnCreateExporter = nullptr;
    m_job.ep_pExporter = nullptr;
    m_callerTransferTarget = job->ep_lTransferTarget;
}

// Runs before each opening, at the end of a configuration and in the destructor. Nulling the blob
// keeps a repeated run from freeing it twice.
void CExportConfigEasy::ReleaseModule()
{
    FreePresetData(m_presetBlob);
    m_presetBlob = nullptr;
    m_presetBlobSize = 0;
    SafeRelease(m_status);
    SafeRelease(m_settings);
    SafeRelease(m_module);
}

// Leaves m_module with one reference that belongs to this object, whether the exporter came with
// the job or from its factory.
void CExportConfigEasy::OpenModule(const ExportParams* job)
{
    ReleaseModule();
    if (job->ep_pExporter) {
        m_module = job->ep_pExporter;
        // Balances the release in ReleaseModule, so the caller's reference survives.
        m_module->AddRef();
    } else {
        if (!job->ep_pfnCreateExporter)
            ExportConfigFail(E_INVALIDARG, "CExportConfigEasy::OpenModule: no exporter", __LINE__);
        m_module = job->ep_pfnCreateExporter();
        if (!m_module)
            ExportConfigFail(E_POINTER, "CExportConfigEasy::OpenModule: exporter not created", __LINE__);
    }
    Check(m_module->QueryInterface(IID_IZQExportSettings, reinterpret_cast<void**>(&m_settings)), __LINE__);
    if (FAILED(m_module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&m_status))) || !m_status) {
        m_status = nullptr;
        // Without a status interface the flag goes, and with it the loading and saving of module
        // settings and the saving of dialog items.
        m_job.ep_ullFlags &= ~JOB_WANT_STATUS;
    }
    m_info = MakeFormatInfo(VSI_KIND);
    // A failure is tolerated here and leaves the export kind at 0, which LoadModuleSettings
    // refuses later.
    if (FAILED(m_module->GetFormatInfo(&m_info, nullptr)))
        std::memset(&m_info, 0, sizeof m_info);
}

std::string CExportConfigEasy::ModuleKeyName() const
{
    // A key named by the job takes precedence over the generated one.
    if (m_job.ep_EasyConfig.ec_SettingsKey[0])
        return m_job.ep_EasyConfig.ec_SettingsKey;
    char name[64];
    FormatModuleKeyName(m_info.vsi_ExportKind, m_job.ep_ulWriterFlags & 0xFF, name, sizeof name);
    return name;
}

// Returns true when the registry supplied the settings, which tells PrepareSettings to leave the
// job's preset unapplied.
bool CExportConfigEasy::LoadModuleSettings()
{
    if (m_info.vsi_ExportKind == 0)
        ExportConfigFail(E_FAIL, "CExportConfigEasy::LoadModuleSettings: no export kind", __LINE__);
    bool loaded = false;
    std::string root;
    if (Job(JOB_WANT_STATUS) && GetExportConfiguratorKey(&root) && root.size() < 512)
        loaded = VidXExportSettingsFromRegistry(m_module, (root + "\\" + ModuleKeyName()).c_str(),
                                                m_job.ep_ulWriterFlags & 0xFF) == S_OK;
    // With nothing restored, the module is reset for this target instead of keeping whatever state
    // it came with.
    if (!loaded && m_status)
        Check(m_status->SetStatus(nullptr, 0, (m_job.ep_ulWriterFlags & 0xFF) | STATUS_FLAG_RESET), __LINE__);
    // The format is read again in full, because restoring or resetting may have changed it.
    m_info = MakeFormatInfo(VSI_ALL);
    Check(m_module->GetFormatInfo(&m_info, nullptr), __LINE__);
    return loaded;
}

// Having no status support or no usable key path counts as success, so SaveSettings does not abort
// the export over it. An unknown export kind is an error.
HRESULT CExportConfigEasy::SaveModuleSettings()
{
    if (!Job(JOB_WANT_STATUS))
        return S_OK;
    if (m_info.vsi_ExportKind == 0)
        return E_FAIL;
    std::string root;
    if (!GetExportConfiguratorKey(&root) || root.size() >= 512)
        return S_OK;
    return VidXSaveSettingsToRegistry(m_module, (root + "\\" + ModuleKeyName()).c_str(), 0);
}

// The order matters: the preset path is resolved first, stored module settings win over the
// preset, and the size limit comes last because LoadDialogItems can change the transfer target.
void CExportConfigEasy::PrepareSettings()
{
    char* preset = m_job.ep_EasyConfig.ec_PresetPath;
    if (preset[0]) {
        char resolved[260] = {};
        if (CExportPresets::ResolvePresetPath(preset, resolved, sizeof resolved, m_module, m_job.ep_ulWriterFlags) ==
            S_OK)
            std::memcpy(preset, resolved, sizeof resolved);
        else
            preset[0] = '\0';
    }
    // The bit is tested first because LoadModuleSettings raises an error for an unknown export
    // kind.
    const bool loaded = Job(JOB_WANT_STATUS) && LoadModuleSettings();
    if (preset[0]) {
        if (!loaded &&
            FAILED(CExportPresets::Load(preset, m_module, m_job.ep_ulWriterFlags, PRESET_LOAD_RESET_ON_FAILURE)))
            LogPrintf(m_logLevel, "%sConfig: loading preset failed (%s)\n", "ExportConfig: ", preset);
        // The preset's data is fetched even when it was not applied, since the dialog uses it to
        // recognise the preset.
        if (FAILED(CExportPresets::GetDataAlloc(preset, &m_presetBlob, &m_presetBlobSize, 0))) {
            FreePresetData(m_presetBlob);
            m_presetBlob = nullptr;
            m_presetBlobSize = 0;
        }
    }
    if (!Job(JOB_NO_DIALOG_ITEMS))
        LoadDialogItems();
    const int32_t target = m_job.ep_lTransferTarget;
    if (target == 2 || target == 4 || target == 16 || target == 32 || target == 64)
        m_job.ep_ullMaxFileSize = EXPORT_TRANSFER_MAX_FILE_SIZE;
}

// Overlays the user's stored choices on the job. The stored range mode replaces the job's, with 0
// if none was stored, while a file name already in the job is kept.
void CExportConfigEasy::LoadDialogItems()
{
    std::string items;
    if (!GetDialogItemsKey(&items))
        return;
    m_job.ep_lRangeMode = ReadExportRangeSetting();
    m_overwrite = ReadOverwriteSetting() != 0;
    if (!m_job.ep_szFileName[0])
        m_job.SetFileName(ReadLastFile().c_str());
    Key key;
    if (key.Open(items)) {
        std::snprintf(m_lastPreset, sizeof m_lastPreset, "%s", key.ReadText("LastPreset").c_str());
        DWORD antiFlicker = 0;
        if (key.ReadDword("AntiFlicker", &antiFlicker) && antiFlicker)
            m_job.ep_ullFlags |= JOB_ANTI_FLICKER;
        else
            m_job.ep_ullFlags &= ~JOB_ANTI_FLICKER;
    }
    Key playOut;
    if (UsesPlayOut() && playOut.Open(items + "\\PlayOut")) {
        char name[64];
        FormatModuleKeyName(m_info.vsi_ExportKind, m_job.ep_ulWriterFlags & 0xFF, name, sizeof name);
        DWORD target = 0;
        // A stored target counts only if its bit is set in ep_lConfigState. With state 6, a stored
        // 4 is taken, while a stored 16 leaves the job's target alone. A missing or malformed
        // value sets the target to 0.
        if (playOut.ReadDword(name, &target) && IsTransferTargetCode(target)) {
            if (static_cast<DWORD>(m_job.ep_lConfigState) & target)
                m_job.ep_lTransferTarget = static_cast<int32_t>(target);
        } else {
            m_job.ep_lTransferTarget = 0;
        }
    }
}

void CExportConfigEasy::SaveSettings(bool withLastFile)
{
    if (!Job(JOB_WANT_STATUS))
        return;
    // A failure here raises, so the dialog items are not written either.
    Check(SaveModuleSettings(), __LINE__);
    SaveDialogItems(withLastFile);
}

void CExportConfigEasy::SaveDialogItems(bool withLastFile)
{
    WriteExportRangeSetting(m_job.ep_lRangeMode);
    WriteOverwriteSetting(m_overwrite);
    if (withLastFile)
        WriteLastFile(m_job.ep_szFileName);
    std::string items;
    Key key;
    if (!GetDialogItemsKey(&items) || !key.Create(items))
        return;
    key.WriteDword("AntiFlicker", Job(JOB_ANTI_FLICKER) ? 1 : 0);
    key.WriteText("LastPreset", m_lastPreset);
    Key playOut;
    if (UsesPlayOut() && playOut.Create(items + "\\PlayOut")) {
        char name[64];
        // Must match the name LoadDialogItems builds, so that each export kind and target gets its
        // own remembered transfer target.
        FormatModuleKeyName(m_info.vsi_ExportKind, m_job.ep_ulWriterFlags & 0xFF, name, sizeof name);
        playOut.WriteDword(name, static_cast<DWORD>(m_job.ep_lTransferTarget));
    }
}

// Runs the quick dialog directly on m_job and m_lastPreset through pointers, so its edits are in
// place on return. Only the overwrite choice comes back in the request and is copied over.
void CExportConfigEasy::ShowConfigurator()
{
    // Taken before the call because the dialog can change the range mode in m_job.
    const int32_t rangeBefore = m_job.ep_lRangeMode;
    QuickConfigRequest request{&m_job,
                               m_module,
                               m_title.empty() ? m_job.ep_EasyConfig.ec_Caption : m_title.c_str(),
                               m_presetBlob,
                               m_presetBlobSize,
                               m_lastPreset,
                               0,
                               m_callerTransferTarget};
    const HRESULT result = GetExportServices().RunQuickConfiguration(&request);
    if (FAILED(result))
        ExportConfigFail(result, nullptr, __LINE__);
    // S_FALSE passes the FAILED test, so a cancel needs its own check. Raising it skips
    // SaveSettings, and the cancelled choices are not stored.
    if (result == S_FALSE)
        ExportConfigFail(VID_E_EXP_USER_CANCEL, "CExportConfigEasy::ShowConfigurator: user cancel", __LINE__);
    m_overwrite = request.overwrite != 0;
    if (request.overwrite == 1)
        m_job.ep_ullFlags |= JOB_OVERWRITE;
    else
        m_job.ep_ullFlags &= ~JOB_OVERWRITE;
    // An explicit range stays explicit: the dialog cannot make one.
    if (rangeBefore == EXPORT_RANGE_EXPLICIT)
        m_job.ep_lRangeMode = EXPORT_RANGE_EXPLICIT;
}

// On success the caller receives a record with its own reference to the module and must release
// it. The two records must be distinct, because out is wiped before job is read.
HRESULT CExportConfigEasy::Configure(const ExportParams* job, ExportParams* out)
{
    if (!out)
        return E_POINTER;
    std::memset(out, 0, sizeof *out);
    if (!job || (job->ep_ullFlags & JOB_CONFIGURED) || !(job->ep_ullFlags & JOB_EASY))
        return E_FAIL;
    HRESULT result = S_OK;
    try {
        CopyJob(job);
        OpenModule(job);
        PrepareSettings();
        if (!Job(JOB_NO_QUICK_DIALOG))
            ShowConfigurator();
        SaveSettings(true);
        out->CopyFrom(m_job);
        out->ep_pExporter = m_module;
        // This reference belongs to out; the one held here is dropped by ReleaseModule below.
        m_module->AddRef();
        out->ep_EasyConfig.ec_PresetPath[0] = '\0';
        // The swapped flags mark the record as finished, and Configure would refuse it if it were
        // passed in again.
        out->ep_ullFlags = (out->ep_ullFlags | JOB_CONFIGURED) & ~(JOB_WANT_STATUS | JOB_EASY);
    } catch (const CInfoException& e) {
        // An exception whose code is not negative would look like success, so it becomes E_FAIL.
        result = e.GetCode() < 0 ? e.GetCode() : E_FAIL;
        SafeRelease(out->ep_pExporter);
    }
    ReleaseModule();
    return result;
}

// Works on the caller's record itself, which is changed only if every step succeeds. Without the
// dialog the settings are prepared, but nothing is stored and targetPath stays as it was.
HRESULT CExportConfigEasyForDirectExport::ConfigureDirect(char* targetPath, ExportParams* job, bool showDialog)
{
    if (!job)
        return E_FAIL;
    HRESULT result = S_OK;
    try {
        CopyJob(job);
        // CopyJob cleared the exporter fields; copying again brings the caller's values back, so
        // the final copy into job does not wipe them.
        m_job.CopyFrom(*job);
        m_callerTransferTarget = job->ep_lTransferTarget;
        OpenModule(job);
        PrepareSettings();
        // PrepareSettings may have put the remembered transfer target in place, and here the
        // caller's choice takes over again.
        m_job.ep_lTransferTarget = job->ep_lTransferTarget;
        m_job.SetFileName(targetPath);
        if (showDialog) {
            ShowConfigurator();
            SaveSettings(true);
            if (targetPath)
                std::snprintf(targetPath, 260, "%s", m_job.ep_szFileName);
        }
    } catch (const CInfoException& e) {
        result = e.GetCode() < 0 ? e.GetCode() : E_FAIL;
    }
    ReleaseModule();
    if (SUCCEEDED(result))
        job->CopyFrom(m_job);
    return result;
}

// Has to run before an easy record is resolved through the service entry, as this assignment
// connects the entry to the code above.
void InstallExportConfigServices() { GetExportServices().ResolveEasyRecord = &ResolveEasyRecord; }
