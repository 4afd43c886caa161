/*
 * Answers the questions that surround an export by querying interfaces from the export module, and
 * keeps the list of part files a splitting module writes. Both aspect-ratio questions go through
 * AskSettings, which turns a missing module or interface into a failure code. The smart-render
 * check for a whole export runs the check for one project on each project concerned, merges the
 * answers and may then ask the user. Interfaces obtained from a module are counted references, so
 * a new early return has to release them first. Only the part-file list holds state between calls;
 * the free functions work from their arguments and the program's global project data.
 */
#include "export/ExportHelpers.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/InfoException.h"
#include "core/Logger.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "core/ServiceCall.h"
#include "export/ExportSegmenter.h"
#include "export/ExportUtilities.h"
#include "export/ModuleHost.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "platform/registry/Registry.h"
#include "platform/win32/MessageBoxCodes.h"
#include "audio/RequesterServices.h"
#include "listeners/DiscServices.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// Stores the limit and flags for the deriving class, which reads the protected members. The value
// is not checked, and nothing in this class compares file sizes with it.
HRESULT CExportFileSplitter::SetMaxFileSize(uint64_t maxSize, uint32_t flags)
{
    m_splitSize = maxSize;
    m_splitFlags = flags;
    return S_OK;
}

// Empties the list but keeps the split size and flags. The constructor calls it too, where the
// virtual call runs this version even when a deriving class overrides it.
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

// Serves both steps of the usual size query: with name null, nameSize receives the needed size
// including the terminator, so "a.mpg" gives 6. With a buffer, nameSize is only read, as the
// buffer's capacity. Each output is optional.
HRESULT CExportFileSplitter::GetPartFileInfo(uint32_t index, uint64_t* value, char* name, uint32_t* nameSize)
{
    if (index >= m_parts.size())
        return E_INVALIDARG;
    const Part& part = m_parts[index];
    if (value)
        *value = part.value;
    if (name && nameSize && *nameSize > 0) {
        // A name that does not fit is cut without an error: strncpy writes no terminator then, so
        // the last byte is set by hand. The test for a size above 0 keeps the subtraction from
        // wrapping around.
        std::strncpy(name, part.name.c_str(), *nameSize - 1);
        name[*nameSize - 1] = 0;
    } else if (!name && nameSize) {
        *nameSize = static_cast<uint32_t>(part.name.size() + 1);
    }
    return S_OK;
}

// Appends in call order, and that order is the index GetPartFileInfo expects. Duplicate names are
// kept, and a missing value is stored as 0.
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
    // Starts as a failure so that the two branches that never reach DoWithSettings still return
    // E_FAIL.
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
    // The option bit is read from the record DoWithSettings was given, so it is only looked at
    // after the call succeeded.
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

// Passes the module's own success code through, so S_FALSE reaches the caller unchanged. A null
// aspectRatio is asked as 0.0.
HRESULT CExportHelper::IsAspectRatioAccepted(IZQVideoExport* exporter, const double* aspectRatio)
{
    SettingValue value{};
    value.sv_Size = sizeof value;
    value.sv_AspectRatio = aspectRatio ? *aspectRatio : 0.0;
    return AskSettings(exporter, &value, SETTING_ASPECT | SETTING_OP_TEST, nullptr);
}

// A failing format query throws, while a null module or a missing settings interface returns
// E_FAIL; callers have to handle both. Any answer other than 1 leaves the module's setting alone
// and counts as success.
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
    // A project without a valid period rate counts as 0 seconds, which leaves needed at its
    // default further down.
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

HRESULT CheckProjectSmartRenderModeForOne(ProjektInfo* project, IZQVideoExport* exporter, bool* hasSmart,
                                          bool* copyAsWhole, bool allSources)
{
    try {
        auto* compressed = QueryExportInterface<IZQCompressedVideoExport>(exporter, IID_IZQCompressedVideoExport);
        if (!project || !compressed)
            THROW_INFO_EXCEPTION(E_FAIL);
        // Releases the interface on every way out, including a throw. Being declared before the
        // segmenter, it is destroyed after it, so the interface outlives the segmenter that was
        // given it.
        struct Release {
            IZQCompressedVideoExport* c;
            ~Release() { c->Release(); }
        } release{compressed};
        FormatInfo info = MakeFormatInfo(0x27F);
        if (const HRESULT r = exporter->GetFormatInfo(&info, nullptr); FAILED(r))
            THROW_INFO_EXCEPTION(r);
        CExportSegmenter segmenter;
        segmenter.Analyze(0, GetProjektEnd(project, false), project, exporter, compressed, allSources ? 0x524 : 0x520);
        // dolbyOnly starts true and one segment with another audio type clears it for good: types
        // 2, 2 leave it true, 2, 1 make it false. Segments that are not smart rendered, or carry
        // no McSrInfo, do not count.
        bool smart = false, dolbyOnly = true;
        CExportSegment segment;
        for (int32_t i = 0; i < segmenter.GetSegmentCount(); ++i) {
            if (!segmenter.GetSegment(i, &segment) || !segment.IsSmartRender() || !segment.GetMcSrInfo())
                continue;
            smart = true;
            dolbyOnly = dolbyOnly && segment.GetMcSrInfo()->mcsr_AudioType == 2;
        }
        // The outputs are written only on success, so callers must initialise them.
        if (hasSmart)
            *hasSmart = smart;
        if (copyAsWhole)
            *copyAsWhole = segmenter.IsDp4SmartCopyMode() == 1 && dolbyOnly;
        return S_OK;
    } catch (const CInfoException& e) {
        e.Trace(GetExportLogLevel(), "CExportEngine::CheckProjectSmartRenderModeForOne");
        return e.GetResult();
    }
}

HRESULT CheckProjectSmartRenderMode(ProjektInfo* project, IZQVideoExport* exporter, int32_t* switchToCopy,
                                    int32_t* copyChosen, bool allDiscProjects)
{
    auto set = [&](int32_t value) {
        if (switchToCopy)
            *switchToCopy = value;
        if (copyChosen)
            *copyChosen = value;
    };
    set(0);
    if (!exporter)
        return E_FAIL;
    auto* parameter = QueryExportInterface<IZQParameter>(exporter, IID_IZQParameter);
    if (!parameter)
        return S_OK;
    // Reads one 32-bit parameter; size goes in as the capacity of value.
    auto read = [parameter](uint32_t id, uint32_t* value) {
        uint32_t type = 5, size = sizeof *value;
        return parameter->GetParameter(id, &type, value, &size, 0);
    };
    uint32_t smart = 0;
    if (FAILED(read(PAI_ENC_SMART, &smart)) || smart == 0) {
        parameter->Release();
        return S_OK;
    }
    bool anyCopyAsWhole = false;
    // A project whose check fails is logged and adds nothing, so the remaining projects are still
    // examined.
    auto check = [&](ProjektInfo* p, bool allSources) {
        bool hasSmart = false, copyAsWhole = false;
        if (FAILED(CheckProjectSmartRenderModeForOne(p, exporter, &hasSmart, &copyAsWhole, allSources)))
            LogPrintf(GetExportLogLevel(), "%sCExportEngine::CheckProjectSmartRenderModeForOne failed!",
                      "ExportEngine: ");
        anyCopyAsWhole = anyCopyAsWhole || copyAsWhole;
    };
    if (!project || allDiscProjects) {
        if (SampleBase)
            for (ProjektInfo* movie : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
                if (GetDiscServices().IsArrangementOnDisc(movie))
                    check(movie, true);
    } else {
        check(project, false);
    }
    // Read only when some project could be copied as a whole, and before the parameter interface
    // is released.
    uint32_t gopCopy = 0;
    const HRESULT gop = anyCopyAsWhole ? read(PAI_ENC_MPEG_DP4_GOP_COPY_SET, &gopCopy) : S_OK;
    parameter->Release();
    if (!anyCopyAsWhole)
        return S_OK;
    // When the module cannot report its copy mode, switchToCopy becomes 1 without a question and
    // copyChosen stays 0, so a caller can tell this from a choice by the user.
    if (FAILED(gop)) {
        if (switchToCopy)
            *switchToCopy = 1;
        return S_OK;
    }
    if (gopCopy != 0)
        return S_OK;
    // The request holds bare pointers into these strings, so they must live until the requester
    // returns.
    const std::string text = LoadStringChecked(7340), help = LoadStringChecked(2728), copy = LoadStringChecked(7339),
                      next = LoadStringChecked(1633);
    FlexRequest request{};
    request.text = text.c_str();
    request.buttons[0] = help.c_str();
    request.helpIds[0] = 1200020;
    request.buttons[1] = copy.c_str();
    request.buttons[2] = next.c_str();
    request.rememberMode = 2;
    request.key = "TEXT_DONT_SHOW_AGAIN_ADAPT_DP4SR_FOR_AC3_SOURCE";
    // Answers count from 1, so 2 is the copy button in buttons[1].
    if (GetRequesterServices().ShowFlexRequester(&request) == 2)
        set(1);
    return S_OK;
}

// Whatever info held before is overwritten, even when the query then fails.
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
    // Cleared before the project is checked, so a failure never leaves old positions in the list.
    list->clear();
    if (!project || !IsVIPInList(project))
        return E_FAIL;
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == 6 && !(skipFlagged && (m->mle_Flags & 1)))
            list->push_back(m->mle_StartSample);
    return S_OK;
}

// root only has to be nonzero; the key is looked for under HKEY_CURRENT_USER whatever its value.
// An empty subKey is refused, as it names no key below the root.
HRESULT DeleteUserRegistryKeyTree(uintptr_t root, const char* subKey)
{
    if (root == 0 || !subKey || !*subKey)
        return E_INVALIDARG;
    return SHDeleteKey(HKEY_CURRENT_USER, subKey) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

int AskRememberedChoice(const char* key, const char* text, const std::string& first, const std::string& second,
                        uint32_t style, uint32_t icon)
{
    const std::string cancel = LoadStringChecked(1583);
    FlexRequest request{};
    request.style = style;
    request.icon = icon;
    request.text = text;
    request.buttons[0] = first.c_str();
    request.buttons[1] = second.c_str();
    request.buttons[2] = cancel.c_str();
    request.rememberMode = 2;
    request.key = key;
    return GetRequesterServices().ShowFlexRequester(&request);
}

bool DeleteFileIfExists(const char* path) { return path && *path && RemoveFile(path, false); }

bool DirectoryExists(const char* path)
{
    if (!path || !*path)
        return false;
    std::string folder = path;
    // The length test keeps a lone "/" intact, while "/tmp/" becomes "/tmp".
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
    // Creates the levels from the top down, as mkdir makes only one at a time: "/a/b/c" gives
    // "/a", "/a/b" and, after the loop, the full path. Searching from index 1 skips a leading
    // slash, which would yield an empty name. Results are ignored because mkdir also fails for
    // levels that exist already.
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        ::mkdir(folder.substr(0, at).c_str(), 0777);
    ::mkdir(folder.c_str(), 0777);
    return DirectoryExists(path);
}
