#include "export/ExportHelpers.h"

#include "core/File.h"
#include "core/InfoException.h"
#include "core/Logger.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "export/ExportUtilities.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "platform/registry/Registry.h"
#include "platform/win32/MessageBoxCodes.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

HRESULT CExportFileSplitter::SetMaxFileSize(uint64_t maxSize, uint32_t flags)
{
    m_splitSize = maxSize;
    m_splitFlags = flags;
    return S_OK;
}

HRESULT CExportFileSplitter::ResetFileList()
{
    m_parts.clear();
    return S_OK;
}

HRESULT CExportFileSplitter::GetMaxFileSize(uint64_t* maxSize)
{
    if (!maxSize)
        return E_POINTER;
    *maxSize = m_splitSize;
    return S_OK;
}

HRESULT CExportFileSplitter::GetFileCount(uint32_t* count)
{
    if (!count)
        return E_POINTER;
    *count = static_cast<uint32_t>(m_parts.size());
    return S_OK;
}

HRESULT CExportFileSplitter::GetPartFileInfo(uint32_t index, uint64_t* value, char* name, uint32_t* nameSize)
{
    if (index >= m_parts.size())
        return E_INVALIDARG;
    const Part& part = m_parts[index];
    if (value)
        *value = part.value;
    if (name && nameSize && *nameSize > 0) {
        std::strncpy(name, part.name.c_str(), *nameSize - 1);
        name[*nameSize - 1] = 0;
    } else if (!name && nameSize) {
        *nameSize = static_cast<uint32_t>(part.name.size() + 1);
    }
    return S_OK;
}

HRESULT CExportFileSplitter::AddFile(const char* name, const uint64_t* value)
{
    if (!name)
        return E_POINTER;
    if (!*name)
        return E_INVALIDARG;
    m_parts.push_back({name, value ? *value : 0});
    return S_OK;
}

namespace {

// The module's settings through DoWithSettings; the failure text is traced.
HRESULT AskSettings(IZQVideoExport* exporter, SettingValue* value, uint32_t request, bool* carried)
{
    const char* failure = nullptr;
    HRESULT result = E_FAIL;
    IZQExportSettings* settings = nullptr;
    if (!exporter)
        failure = "NULL == pExporter";
    else if (!(settings = QueryExportInterface<IZQExportSettings>(exporter, IID_IZQExportSettings)))
        failure = "QueryInterface failed!";
    else if (FAILED(result = settings->DoWithSettings(value, request)))
        failure = "pSettings->DoWithSettings failed!";
    if (settings)
        settings->Release();
    if (failure) {
        LogPrintf(GetExportLogLevel(), "CExportHelper::SupportAspectRatio failed! %s (0x%.8x)", failure,
                  static_cast<unsigned>(result));
        return FAILED(result) ? result : E_FAIL;
    }
    if (carried)
        *carried = (value->sv_Options & SETTING_OPTION_OWN_ASPECT) != 0;
    return result;
}

} // namespace

HRESULT CExportHelper::SupportAspectRatio(IZQVideoExport* exporter)
{
    SettingValue value{};
    value.sv_Size = sizeof value;
    bool settable = false;
    const HRESULT result = AskSettings(exporter, &value, SETTING_OPTIONS | SETTING_OP_TEST, &settable);
    if (FAILED(result))
        return result;
    return settable ? S_OK : S_FALSE;
}

HRESULT CExportHelper::IsAspectRatioAccepted(IZQVideoExport* exporter, const double* aspectRatio)
{
    SettingValue value{};
    value.sv_Size = sizeof value;
    value.sv_AspectRatio = aspectRatio ? *aspectRatio : 0.0;
    return AskSettings(exporter, &value, SETTING_ASPECT | SETTING_OP_TEST, nullptr);
}

HRESULT CheckCaptureInterlaceAndShowWarning(IZQVideoExport* exporter)
{
    if (!exporter)
        return E_FAIL;
    FormatInfo info = MakeFormatInfo(VSI_ALL);
    const HRESULT queried = exporter->GetFormatInfo(&info, nullptr);
    if (FAILED(queried))
        THROW_INFO_EXCEPTION(queried);
    if (info.vsi_FieldOrder != 2)
        return S_OK;
    const std::string text = LoadStringChecked(7374);
    if (AskTwoButtons(text.c_str(), 3953, 1089, MB_ICONQUESTION) != 1)
        return S_OK;
    SettingValue value{};
    value.sv_Size = sizeof value;
    value.sv_Interlace = 2;
    IZQExportSettings* settings = QueryExportInterface<IZQExportSettings>(exporter, IID_IZQExportSettings);
    if (!settings)
        return E_FAIL;
    const HRESULT result = settings->DoWithSettings(&value, SETTING_INTERLACE | SETTING_OP_SET);
    settings->Release();
    return result;
}

HRESULT CheckAvailableDiscSpace(ProjektInfo* project, IZQVideoExport* exporter, const char* target,
                                bool useRangeMarkers)
{
    static constexpr const char* kWhere = "CExportEngine::CheckAvailableDiscSpace";
    if (!project || !exporter || !target)
        return E_FAIL;
    int32_t start = 0, length = 0;
    GetExportRangeText(project, &start, &length, true, useRangeMarkers);
    const double seconds = project->pi_Periods > 0 ? static_cast<double>(length) / project->pi_Periods : 0.0;
    int64_t needed = -1; // the default minimum
    auto* rates = QueryExportInterface<IZQBitrateInfoAndControl>(exporter, IID_IZQBitrateInfoAndControl);
    if (rates) {
        uint32_t bitrate = 0;
        if (FAILED(rates->GetBitrate(&bitrate, nullptr, nullptr, nullptr, 3)))
            LogPrintf(GetExportLogLevel(), "%s: IZQBitrateInfoAndControl::GetBitrate failed!", kWhere);
        else if (bitrate == 0)
            LogPrintf(GetExportLogLevel(), "%s: IZQBitrateInfoAndControl::GetBitrate delivered 0-bitrate!", kWhere);
        else if (const auto bytes = static_cast<int64_t>(seconds * bitrate * 0.14375); bytes > 0)
            needed = bytes;
        rates->Release();
    }
    return CheckTargetDiskSpace(target, nullptr, needed);
}

HRESULT QueryExportFormatInfo(IZQVideoExport* exporter, FormatInfo* info)
{
    if (!exporter || !info)
        return E_FAIL;
    *info = MakeFormatInfo(0x43);
    const HRESULT result = exporter->GetFormatInfo(info, nullptr);
    if (FAILED(result))
        LogPrintf(GetExportLogLevel(), "CExportEngine::CheckAudioAc3 failed (0x%.8x)", static_cast<unsigned>(result));
    return result;
}

HRESULT CollectChapterMarkers(ProjektInfo* project, std::vector<int32_t>* list, bool skipFlagged)
{
    if (!list)
        return E_POINTER;
    list->clear();
    if (!project || !IsVIPInList(project))
        return E_FAIL;
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == 6 && !(skipFlagged && (m->mle_Flags & 1)))
            list->push_back(m->mle_StartSample);
    return S_OK;
}

HRESULT DeleteUserRegistryKeyTree(uintptr_t root, const char* subKey)
{
    if (root == 0 || !subKey || !*subKey)
        return E_INVALIDARG;
    return SHDeleteKey(HKEY_CURRENT_USER, subKey) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

bool DeleteFileIfExists(const char* path) { return path && *path && RemoveFile(path, false); }

bool DirectoryExists(const char* path)
{
    if (!path || !*path)
        return false;
    std::string folder = path;
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryPath(const char* path)
{
    if (!path || !*path)
        return false;
    if (DirectoryExists(path))
        return true;
    std::string folder = path;
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        ::mkdir(folder.substr(0, at).c_str(), 0777);
    ::mkdir(folder.c_str(), 0777);
    return DirectoryExists(path);
}
