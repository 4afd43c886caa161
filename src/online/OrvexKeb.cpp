#include "online/OrvexKeb.h"

#include "core/ConfigurationManager.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/ProgramVersion.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "export/ExportSegmenter.h"
#include "import/FileKinds.h"
#include "audio/TvCaptureServices.h"
#include "listeners/DiscServices.h"
#include "listeners/VideoServices.h"
#include "video/JpxPictures.h"
#include "video/ObjectGeometry.h"
#include "model/ObjectExtras.h"
#include "model/ProjectDateText.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "core/Logger.h"
#include "online/ContentBrowser.h"
#include "online/KebLoginDialog.h"
#include "online/OnlineHelpers.h"
#include "online/PageView.h"
#include "online/PageWindow.h"
#include "online/UploadCommands.h"
#include "online/UploadExport.h"
#include "online/UploadPictures.h"
#include "online/WebLinks.h"
#include "platform/profile/Profile.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/ProjectLoader.h"
#include "core/InstallationFiles.h"
#include "editing/VirtClip.h"
#include "titles/TitleCaptions.h"
#include "titles/TitlePlacement.h"
#include "platform/user/RichTextForm.h"
#include "platform/mfc/WinApp.h"
#include "platform/shell/Shell.h"
#include "platform/user/Input.h"
#include "platform/win32/Time.h"
#include "platform/win32/UserLocale.h"
#include "shell/GlobalUserInterface.h"
#include "shell/ProgramIni.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"
#include "shell/WorkFolders.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;
using namespace zqkeb;

namespace {

constexpr const char* kKebDefaultLibrary = "orvexkeb.so";
// Bit of the program flags: pictures go as the arrangement renders them.
constexpr uint32_t kUploadRenderSwitch = 1u << 23;
// The object's turn in quarters (ple_FXFlags).
constexpr uint32_t kObjectTurnMask = 0x3u;

std::string& KebProgramFolderOverride()
{
    static std::string folder;
    return folder;
}

std::string KebProgramFolder()
{
    std::string folder = KebProgramFolderOverride().empty() ? CurrentProgramFolder() : KebProgramFolderOverride();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The library stays loaded for the run of the program: the component's
// objects live in it.
IZqKEB* LoadKebInstance(const std::string& path)
{
    if (path.empty())
        return nullptr;
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    // The component makes the program's own web browser control and page window.
    if (auto registerClass = reinterpret_cast<RegisterHostClassFn>(::dlsym(library, kRegisterHostClass))) {
        registerClass(&CLSID_WebBrowser, &MakePageBrowser);
        registerClass(&CLSID_KebPageWindow, &MakePageWindow);
    }
    auto create = reinterpret_cast<CreateKEBInstanceFn>(::dlsym(library, kCreateKEBInstance));
    return create ? create() : nullptr;
}

// A second instance kept for the program's run.
IZqKEB*& ProcessKebInstance()
{
    static IZqKEB* instance = nullptr;
    return instance;
}

bool HasExtension(const std::string& path, const char* extension)
{
    const size_t length = std::strlen(extension);
    return path.size() >= length && strcasecmp(path.c_str() + path.size() - length, extension) == 0;
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

std::string FileTitleOf(const char* name) { return fs::path(name ? name : "").stem().string(); }

std::string LastFolderName(const std::string& path) { return fs::path(path).parent_path().filename().string(); }

} // namespace

std::string FindKebComponentPath(const std::string& programFolder)
{
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (folder.empty() || folder[0] != '/')
        return {};
    char name[260] = {};
    GetPrivateProfileString("orvexkeb-overrides", "dll*path_name", kKebDefaultLibrary, name, sizeof name,
                            (folder + "Install.cfg").c_str());
    // Only a plain name of a file in the program folder.
    const std::string wanted = name;
    if (wanted.empty() || wanted.find('/') != std::string::npos || wanted == "." || wanted == "..")
        return {};
    const std::string path = folder + wanted;
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? path : std::string();
}

void SetKebProgramFolder(const std::string& folder) { KebProgramFolderOverride() = folder; }

std::string CurrentKebProgramFolder() { return KebProgramFolder(); }

COrvexKeb::COrvexKeb(int32_t mode) : m_mode(mode) { Load(); }

COrvexKeb::~COrvexKeb()
{
    if (m_component)
        m_component->Release();
}

void COrvexKeb::Load()
{
    const std::string path = FindKebComponentPath(KebProgramFolder());
    if (!ProcessKebInstance())
        ProcessKebInstance() = LoadKebInstance(path);
    m_component = LoadKebInstance(path);
    if (m_component) {
        IZqKEBInfo* info = nullptr;
        const KebModeRecord* record = nullptr;
        if (FAILED(m_component->QueryInterface(IID_IZqKEBInfo, reinterpret_cast<void**>(&info)))) {
            info = nullptr;
        } else if (SUCCEEDED(info->GetModeRecord(m_mode, &record)) && record) {
            std::memcpy(&m_modeRecord, record, std::min<size_t>(record->size, sizeof m_modeRecord));
        } else {
            info->Release();
            info = nullptr;
        }
        if (info) {
            info->Release();
        } else {
            m_component->Release();
            m_component = nullptr;
        }
    }
    if (!m_component) {
        m_errorText = LoadResStringDefault(3835, "");
        return;
    }
    KebVersion version{};
    m_component->GetVersion(&version);
    if (version.major != 2 || version.minor < 1) {
        char text[1024];
        std::snprintf(text, sizeof text, LoadResStringDefault(3836, "%ld.%ld.%ld.%ld %ld.%ld"),
                      static_cast<long>(version.major), static_cast<long>(version.minor),
                      static_cast<long>(version.build), static_cast<long>(version.revision), 2L, 1L);
        m_errorText = text;
        m_component->Release();
        m_component = nullptr;
        return;
    }
    // A component that cannot tell its record is not used.
    IZqKEBInfo* info = nullptr;
    KebComponentRecord record{};
    if (SUCCEEDED(m_component->QueryInterface(IID_IZqKEBInfo, reinterpret_cast<void**>(&info))) &&
        SUCCEEDED(info->GetRecord(&record))) {
        info->Release();
        std::memcpy(&m_componentRecord, &record, std::min<size_t>(record.size, sizeof m_componentRecord));
        return;
    }
    if (info)
        info->Release();
    m_component->Release();
    m_component = nullptr;
}

HRESULT COrvexKeb::Run(uint32_t flags)
{
    if (!m_component) {
        if (!m_errorText.empty())
            ShowMessageText(m_errorText.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return E_FAIL;
    }
    if (!(flags & KEB_RUN_CHECK_ONLY)) {
        const auto items = static_cast<int32_t>(m_items.size());
        if (m_mode == KEB_RUN_ALBUM_UPLOAD)
            CCRMSession::CountUse("KEBExports", "ONLINE_SERVICES", 0, items, 1);
        else if (m_mode == KEB_RUN_SECOND_UPLOAD)
            CCRMSession::CountUse("WUFExports", "ONLINE_SERVICES", 0, items, 1);
        else if (m_mode == KEB_RUN_SERVICES)
            CCRMSession::CountUse("ShowServices", "ONLINE_SERVICES", 0, 1, 1);
    }
    const HRESULT result = m_component->Run(static_cast<IZqKEBCB_AlbumEx*>(this), m_mode, flags);
    if (FAILED(result))
        LogPrintfAlways("online album: the run of mode %d (flags 0x%x) ended with 0x%08x\n", m_mode, flags,
                        static_cast<unsigned>(result));
    if ((m_mode == KEB_RUN_ALBUM_UPLOAD || m_mode == KEB_RUN_SECOND_UPLOAD) && SUCCEEDED(result))
        UpdateServices(false, static_cast<int64_t>(std::time(nullptr)));
    return result;
}

HRESULT COrvexKeb::RunDownload(HWND parent, bool flag)
{
    if (!m_component)
        return E_FAIL;
    downloadedFile.clear();
    m_parentWindow = parent;
    const HRESULT result = m_component->Run(static_cast<IZqKEBCB_AlbumEx*>(this), KEB_RUN_DOWNLOAD,
                                            flag ? KEB_RUN_INTERACTIVE : 0);
    m_parentWindow = nullptr;
    return result;
}

HRESULT COrvexKeb::UpdateServices(bool force, int64_t now)
{
    if (!m_component)
        return E_FAIL;
    CProgramIni* ini = GetAppIni();
    auto value = [ini](const char* key, const char* defaultText) {
        return ini ? std::atoll(ini->GetIniText("Services", key, defaultText).c_str()) : std::atoll(defaultText);
    };
    HRESULT result = 1;
    const bool due = now - value("LastUpdateOk", "0") > value("UpdateTimeOk", "43200") &&
                     now - value("LastUpdateFailed", "0") > value("UpdateTimeFailed", "300");
    if (force || due) {
        IUnknown* self = static_cast<IZqKEBCB_AlbumEx*>(this);
        if (!force) {
            result = m_component->Run(self, KEB_RUN_SERVICES_UPDATE, KEB_RUN_CHECK_ONLY);
            if (FAILED(result))
                return result;
        }
        result = m_component->Run(self, KEB_RUN_SERVICES_UPDATE, 0);
        if (ini)
            ini->WriteIniText("Services", SUCCEEDED(result) ? "LastUpdateOk" : "LastUpdateFailed",
                              std::to_string(now).c_str(), nullptr);
    }
    ::PostMessage(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, WM_KEB_SERVICES_UPDATED, 0, 0);
    return result;
}

HRESULT COrvexKeb::QueryComponentInfo(KebComponentInfo* info)
{
    return m_component ? m_component->QueryInfo(static_cast<IZqKEBCB_AlbumEx*>(this), info) : 1;
}

HRESULT COrvexKeb::GetComponentRecord(KebComponentRecord* destination) const
{
    if (!destination || m_componentRecord.size != sizeof m_componentRecord)
        return E_FAIL;
    *destination = m_componentRecord;
    return S_OK;
}

int32_t COrvexKeb::ClassifyFile(const char* path, bool* hasVideo, bool projectsAsVideo)
{
    if (hasVideo)
        *hasVideo = false;
    const std::string file = path ? path : "";
    if (HasExtension(file, ".mp3"))
        return KEB_KIND_MP3;
    if (HasExtension(file, ".wmv"))
        return KEB_KIND_WMV;
    if (HasExtension(file, ".wma"))
        return KEB_KIND_WMA;
    const int type = GetImportFileType(file.c_str(), __FILE__, __LINE__);
    if (type == 100 || CProjectFileName(file.c_str()).IsMovieFile(0))
        return projectsAsVideo ? KEB_KIND_PROJECT_VIDEO : KEB_KIND_PROJECT_AUDIO;
    if (HasExtension(file, ".dp4"))
        return KEB_KIND_DP4;
    if (HasExtension(file, ".flv"))
        return KEB_KIND_FLV;
    if (HasExtension(file, ".mp4"))
        return KEB_KIND_MP4;
    if (type == 45)
        return KEB_KIND_IMPORT45;
    for (int audio : {40, 43, 48, 49, 50, 105, 117, 124, 125})
        if (type == audio)
            return KEB_KIND_OTHER_AUDIO;
    if (GetImportFileInfoAt(file.c_str(), __FILE__, __LINE__, nullptr) == 51)
        return KEB_KIND_PICTURE;
    if (hasVideo)
        *hasVideo = type > 0;
    return KEB_KIND_OTHER_VIDEO;
}

int32_t COrvexKeb::CategoryOfKind(int32_t kind)
{
    switch (kind) {
    case KEB_KIND_PICTURE: return KEB_CATEGORY_PICTURE;
    case KEB_KIND_WMV:
    case KEB_KIND_PROJECT_VIDEO:
    case KEB_KIND_FLV:
    case KEB_KIND_IMPORT45:
    case KEB_KIND_MP4: return KEB_CATEGORY_VIDEO;
    case KEB_KIND_MP3:
    case KEB_KIND_PROJECT_AUDIO:
    case KEB_KIND_OTHER_AUDIO: return KEB_CATEGORY_AUDIO;
    case KEB_KIND_DP4: return KEB_CATEGORY_DISC;
    default: return 0;
    }
}

int32_t COrvexKeb::MergeCategory(int32_t kind, int32_t* category)
{
    const int32_t bit = CategoryOfKind(kind);
    if (*category == 0)
        *category = bit;
    else if (*category != 16 && *category != 32 && bit != *category)
        *category = KEB_CATEGORY_MIXED;
    return bit;
}

bool COrvexKeb::IsAcceptedKind(int32_t kind) const
{
    const int32_t count = std::clamp(m_modeRecord.kindCount, 0, static_cast<int32_t>(std::size(m_modeRecord.kinds)));
    return std::find(m_modeRecord.kinds, m_modeRecord.kinds + count, kind) != m_modeRecord.kinds + count;
}

bool COrvexKeb::IsFileAccepted(const char* path, int32_t* kind) const
{
    const int32_t found = ClassifyFile(path, nullptr, true);
    if (kind)
        *kind = found;
    return IsAcceptedKind(found);
}

bool COrvexKeb::IsVideoKind(int32_t kind, bool projects) const
{
    if (kind == KEB_KIND_WMV || kind == KEB_KIND_IMPORT45 || (projects && kind == KEB_KIND_PROJECT_VIDEO))
        return true;
    if (kind != KEB_KIND_FLV && kind != KEB_KIND_MP4)
        return false;
    KebFormat formats[5] = {};
    for (KebFormat& format : formats)
        format.size = sizeof format;
    const_cast<COrvexKeb*>(this)->GetExtraFormats(formats);
    return std::any_of(std::begin(formats), std::end(formats), [kind](const KebFormat& format) {
        return format.valid && format.kind == kind && (format.flags & 3) == 3;
    });
}

bool COrvexKeb::IsAudioKind(int32_t kind, bool projects)
{
    return kind == KEB_KIND_MP3 || kind == KEB_KIND_OTHER_AUDIO || (projects && kind == KEB_KIND_PROJECT_AUDIO);
}

namespace {

// A picture's project: its object's source, else the file loaded as one.
bool LoadPictureSize(COrvexKeb::_TExtPicInfo* item)
{
    const ProjektInfo* project = item->object && item->object->ple_PI
                                     ? item->object->ple_PI
                                     : LoadProject(item->file.c_str(), 5, nullptr, 0, 0, -1, 120.0f, nullptr);
    if (project)
        item->pictureSize = GetProjectVideoSize(project);
    return project != nullptr;
}

// A movie's video the service cannot take goes as a WMV written beside it.
void ConvertToWebVideo(std::string* file, int32_t* kind)
{
    KebExportRequest request{};
    request.size = sizeof request;
    request.kind = KEB_KIND_WMV;
    request.maxWidth = 640;
    request.maxHeight = 480;
    request.audioChannels = 2;
    request.frameRate = GetTvCaptureServices().IsNTSCCountry() ? 29 : 25;
    request.audioBitRate = 128000;
    request.videoBitRate = 1850000;
    request.aspectRatio = 4.0 / 3.0;
    request.sampleRate = 48000;
    std::string target = *file;
    std::error_code error;
    if (ExportFileForUpload(file->c_str(), request, &target) && fs::is_regular_file(target, error)) {
        *file = target;
        *kind = KEB_KIND_WMV;
    }
}

} // namespace

bool COrvexKeb::IsRenderEnabled() { return (SaveSampleBase.Flags & kUploadRenderSwitch) != 0; }

bool COrvexKeb::NeedsRendering(ProjektInfo* arrangement, PlayListEntry* object)
{
    if (!arrangement || !object || !IsRenderEnabled())
        return false;
    if (CollectObjectEffectFlags(arrangement, object, 0, 0, true) != 0 || (object->ple_FXFlags & kObjectTurnMask))
        return true;
    const RECT placement = GetObjectJpxCropRect(object, 0);
    return !IsRectEmpty(&placement);
}

void COrvexKeb::AddItem(const _TExtPicInfo& source, bool projectsAsVideo, int32_t mode, uint32_t)
{
    _TExtPicInfo item = source;
    item.file = source.sourceName;
    if (item.file.empty())
        return;
    item.kind = ClassifyFile(item.file.c_str(), nullptr, projectsAsVideo);
    const SampleInfo* media = item.object ? item.object->ple_SI : nullptr;
    if (item.kind == KEB_KIND_OTHER_VIDEO && mode != 1 && item.project && media &&
        (media->si_MediaFlags & MF_VIDEO_PICTURE_TITLE_MASK))
        ConvertToWebVideo(&item.file, &item.kind);
    if (item.kind == KEB_KIND_OTHER_VIDEO)
        return;
    if (IsAudioKind(item.kind, true))
        m_audioExport = 1;
    if (item.kind == KEB_KIND_PICTURE) {
        std::string sidecar = fs::path(item.file).replace_extension("jpx").string();
        if (fs::exists(sidecar))
            item.sidecar = std::move(sidecar);
        else
            item.render = NeedsRendering(item.project, item.object);
    }
    item.title = FileNameOf(item.file);
    const ProjektInfo* named = item.project;
    if (!named && GetMainFrameServices().GetCurrentProject)
        named = GetMainFrameServices().GetCurrentProject();
    if (named && named->pi_FileName[0])
        item.albumName = FileTitleOf(named->pi_FileName);
    if (item.albumName.empty())
        item.albumName = LastFolderName(item.file);
    if (item.albumName.empty()) {
        const UINT id = IsAudioKind(item.kind, true) ? 5748 : IsVideoKind(item.kind, true) ? 5746 : 3837;
        item.albumName = LoadResStringDefault(id, "");
    }
    if (item.kind == KEB_KIND_PICTURE && !LoadPictureSize(&item))
        return;
    item.category = 0;
    MergeCategory(item.kind, &item.category);
    AppendItem(item);
}

void COrvexKeb::AppendItem(const _TExtPicInfo& item)
{
    m_items.push_back(item);
    const size_t index = m_items.size() - 1;
    for (std::vector<size_t>& group : m_groups) {
        if (strcasecmp(m_items[group.front()].albumName.c_str(), item.albumName.c_str()) != 0)
            continue;
        for (size_t member : group) {
            MergeCategory(item.kind, &m_items[member].category);
            MergeCategory(m_items[member].kind, &m_items[index].category);
        }
        group.push_back(index);
        return;
    }
    m_groups.push_back({index});
}

void COrvexKeb::AddFile(const char* path, bool projectsAsVideo, int32_t mode)
{
    _TExtPicInfo source;
    source.sourceName = path ? path : "";
    source.render = IsRenderEnabled();
    AddItem(source, projectsAsVideo, mode, 0);
}

void COrvexKeb::AddObject(ProjektInfo* arrangement, PlayListEntry* object, int32_t mode, uint32_t flags)
{
    bool unsupported = false;
    if (!arrangement || !object || !IsUploadableObject(arrangement, object, &unsupported))
        return;
    const ProjektInfo* source = object->ple_PI;
    const char* original = source->pi_OriginalFileNameForHDP;
    const size_t length = std::strlen(original);
    _TExtPicInfo item;
    item.project = arrangement;
    item.object = object;
    if (length >= 4 && strcasecmp(original + length - 4, ".MP3") == 0) {
        item.sourceName = original;
    } else {
        item.sourceName = source->pi_DirName;
        if (!item.sourceName.empty() && item.sourceName.back() != '/')
            item.sourceName += '/';
        item.sourceName += source->pi_FileName;
    }
    item.render = NeedsRendering(arrangement, object);
    AddItem(item, true, mode, flags);
}

void COrvexKeb::AddDiscItem(ProjektInfo* project, const char* path)
{
    if (!path || !*path)
        return;
    _TExtPicInfo item;
    item.project = project;
    item.object = project ? FindObjectByNameInProjekt(project, path) : nullptr;
    item.sourceName = item.file = path;
    item.title = FileNameOf(item.file);
    item.kind = ClassifyFile(path, nullptr, true);
    const ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    if (item.kind == KEB_KIND_OTHER_VIDEO || !disc || !disc->pi_FileName[0])
        return;
    item.albumName = FileTitleOf(disc->pi_FileName);
    item.category = KEB_CATEGORY_DISC;
    if (item.kind == KEB_KIND_PICTURE)
        LoadPictureSize(&item);
    AppendItem(item);
    m_items.back().category = KEB_CATEGORY_DISC;
}

const COrvexKeb::_TExtPicInfo* COrvexKeb::Item(int32_t group, int32_t index) const
{
    if (group < 0 || static_cast<size_t>(group) >= m_groups.size())
        return nullptr;
    const std::vector<size_t>& members = m_groups[static_cast<size_t>(group)];
    if (index < 0 || static_cast<size_t>(index) >= members.size())
        return nullptr;
    return &m_items[members[static_cast<size_t>(index)]];
}

const COrvexKeb::_TExtPicInfo* COrvexKeb::GetItem(int32_t group, int32_t index) const { return Item(group, index); }

HRESULT COrvexKeb::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_NOINTERFACE;
    if (iid == IID_IZqKEBCB_Album || iid == IID_IZqKEBCB_AlbumEx)
        *object = static_cast<IZqKEBCB_AlbumEx*>(this);
    else if (iid == IID_IZqKEBCB_ExportInfo || iid == IID_IZqKEBCB_ExportInfoEx)
        *object = static_cast<IZqKEBCB_ExportInfoEx*>(this);
    else if (iid == IID_IZqKEBCB_ActionStatusInfo)
        *object = static_cast<IZqKEBCB_ActionStatusInfo*>(this);
    else if (iid == IID_IZqKEBCB_ApplicationInfo)
        *object = static_cast<IZqKEBCB_ApplicationInfo*>(this);
    else if (iid == IID_IZqKEBCB_TralmoDownload)
        *object = static_cast<IZqKEBCB_TralmoDownload*>(this);
    else if (iid == IID_IZqKEBCB_Impersonation)
        *object = static_cast<IZqKEBCB_Impersonation*>(this);
    else if (iid == IID_IZqUserDataCB)
        *object = static_cast<IZqUserDataCB*>(this);
    else if (iid == IID_IZqKEBCB_GetProductInfo)
        *object = static_cast<IZqKEBCB_GetProductInfo*>(this);
    else if (iid == IID_IZqKEBCB_GetParentWindow)
        *object = static_cast<IZqKEBCB_GetParentWindow*>(this);
    else if (iid == IID_IZqKEBCB_Log)
        *object = static_cast<IZqKEBCB_Log*>(this);
    else if (iid == IID_IZqKEBCB_GetIESize)
        *object = static_cast<IZqKEBCB_GetIESize*>(this);
    else if (iid == IID_IZqKEBCB_GetDesiredLanguage)
        *object = static_cast<IZqKEBCB_GetDesiredLanguage*>(this);
    else if (iid == IID_IZqKEBCB_SelectResource)
        *object = static_cast<IZqKEBCB_SelectResource*>(this);
    else if (iid == IID_IZqKEBCB_DataSink)
        *object = static_cast<IZqKEBCB_DataSink*>(this);
    else if (iid == IID_IZqKEBCB_PodcastInfo)
        *object = static_cast<IZqKEBCB_PodcastInfo*>(this);
    else if (iid == IID_IZqWap_CB)
        *object = static_cast<IZqWap_CB*>(this);
    else if (iid == IID_IZqKEBCB_SyncInfo)
        *object = static_cast<IZqKEBCB_SyncInfo*>(this);
    else if (iid == IID_IZqKEBCB_Tags)
        *object = static_cast<IZqKEBCB_Tags*>(this);
    else
        return *object = nullptr, E_NOINTERFACE;
    return S_OK;
}

HRESULT CopyKebText(const std::string& text, char* buffer, uint32_t* size)
{
    if (!size)
        return E_INVALIDARG;
    const uint32_t needed = static_cast<uint32_t>(text.size() + 1);
    if (!buffer) {
        *size = needed;
        return S_OK;
    }
    if (*size < needed) {
        *size = needed;
        return KEB_E_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, text.c_str(), needed);
    return S_OK;
}

HRESULT CopyKebBlock(const void* data, uint32_t bytes, void* buffer, uint32_t* size)
{
    if (!size)
        return E_INVALIDARG;
    if (!buffer) {
        *size = bytes;
        return S_OK;
    }
    if (*size < bytes) {
        *size = bytes;
        return KEB_E_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, data, bytes);
    *size = bytes;
    return S_OK;
}

HRESULT COrvexKeb::GetAlbumCount(int32_t* count)
{
    if (!count)
        return E_INVALIDARG;
    *count = static_cast<int32_t>(m_groups.size());
    return S_OK;
}

HRESULT COrvexKeb::GetAlbumName(int32_t group, char* buffer, uint32_t* size)
{
    const _TExtPicInfo* first = Item(group, 0);
    return first ? CopyKebText(first->albumName, buffer, size) : E_INVALIDARG;
}

HRESULT COrvexKeb::GetItemCount(int32_t group, int32_t* count)
{
    if (!Item(group, 0) || !count)
        return E_INVALIDARG;
    *count = static_cast<int32_t>(m_groups[static_cast<size_t>(group)].size());
    return S_OK;
}

namespace {

// The media of an object: its frame size, its source's sample rate, frame
// rate and aspect (else the current project's) and its source's length.
void FillMediaInfo(PlayListEntry* object, KebMediaInfo* media)
{
    ProjektInfo* source = object->ple_PI;
    ProjektInfo* current = GetMainFrameServices().GetCurrentProject ? GetMainFrameServices().GetCurrentProject()
                                                                    : nullptr;
    ProjektInfo* rates = source ? source : current;
    const SIZE size = GetVideoServices().GetSourceVideoSize(object);
    media->width = size.cx;
    media->height = size.cy;
    media->sampleRate = rates ? rates->pi_Periods : 0;
    media->frameRate = rates ? static_cast<int64_t>(GetProjektFrameRate(rates)) : 0;
    media->aspectRatio = rates ? GetProjektAspectRatio(rates) : 0.0;
    if (source && media->sampleRate > 0)
        media->durationSeconds = source->pi_Size / media->sampleRate;
}

int64_t ProjectEndMs(const ProjektInfo* project)
{
    return project->pi_Periods > 0 ? int64_t(project->pi_Size) * 1000 / project->pi_Periods : 0;
}

} // namespace

// The item's own object in its movie, else its file opened in an
// arrangement of its own for the while.
void COrvexKeb::ReadMediaInfo(const _TExtPicInfo& item, KebMediaInfo* media) const
{
    if (item.project && item.object && item.category != KEB_CATEGORY_DISC && item.category != 32) {
        FillMediaInfo(item.object, media);
        return;
    }
    KebExportRequest request{};
    request.size = sizeof request;
    ProjektInfo* arrangement = nullptr;
    PlayListEntry* object = nullptr;
    CreateExportProjectForFile(item.file.c_str(), request, &arrangement, &object);
    if (object)
        FillMediaInfo(object, media);
    if (arrangement)
        DeleteProjekt(arrangement);
    CloseUnusedWaveProjekte();
}

// A picture's description: the text of the title over it in its movie, else
// the comment of its description file.
namespace {

// What a title shows: its words and the look of its first character. A
// text that is not the rich edit's form is taken as it stands.
struct TitleLook {
    std::string text;
    RichTextFormat format;
};

bool ReadTitleLook(const PlayListEntry* title, TitleLook* look)
{
    int32_t length = 0;
    const char* text = title ? GetTitleText(title, &length) : nullptr;
    if (!text || length <= 0)
        return false;
    const std::string data(text, static_cast<size_t>(length));
    RichTextDocument document;
    if (ParseRichTextForm(data, &document)) {
        look->text = document.text;
        if (!document.formats.empty())
            look->format = document.formats.front();
    } else {
        look->text = data;
    }
    while (!look->text.empty() && (look->text.back() == '\n' || look->text.back() == '\r'))
        look->text.pop_back();
    return !look->text.empty();
}

PlayListEntry* TitleOver(ProjektInfo* project, PlayListEntry* object)
{
    return FindOverlappingVisualObject(object, FindTrackOfObjectInProjekt(project, object), MF_TITLE, 0);
}

// The caption of the picture from the title over it; E_FAIL without a
// title or words.
HRESULT FillCaption(const ProjektInfo* project, const PlayListEntry* picture, PlayListEntry* title, KebCaption* caption)
{
    const TitleData* record = title ? GetTitleData(title) : nullptr;
    TitleLook look;
    if (!record || !ReadTitleLook(title, &look))
        return E_FAIL;
    const int64_t rate = std::max(project->pi_Periods, 1);
    caption->durationMs = static_cast<int32_t>((static_cast<int64_t>(picture->ple_EndZeit) - picture->ple_StartZeit) *
                                               1000 / rate);
    std::snprintf(caption->text, sizeof caption->text, "%s", look.text.c_str());
    caption->layoutX = static_cast<float>(std::clamp(GetTitlePosX(title), 0.0, 1.0));
    caption->layoutY = static_cast<float>(std::clamp(GetTitlePosY(title), 0.0, 1.0));
    caption->color = look.format.effects & CFE_AUTOCOLOR ? 0 : look.format.color;
    caption->fontSize = look.format.twips / 10;
    std::snprintf(caption->fontName, sizeof caption->fontName, "%s", look.format.face.c_str());
    std::snprintf(caption->weight, sizeof caption->weight, "%s", look.format.effects & CFE_BOLD ? "BOLD" : "NORMAL");
    caption->styleFlags |= (record->td_Flags & 0xFF00u) | (title->ple_Flags & 0xFFu);
    const int32_t titleLook[] = {
        static_cast<int32_t>(record->td_ShadowColor),  record->td_ShadowOffsetY, record->td_ShadowOffsetX,
        static_cast<int32_t>(record->td_OutlineColor), record->td_OutlineWidth,  record->td_OutlineFilled,
        static_cast<int32_t>(record->td_3DColor),      record->td_3DHeight,      record->td_3DWidth};
    std::copy(std::begin(titleLook), std::end(titleLook), caption->look);
    return S_OK;
}

// A lone picture goes into the clip arrangement as a file is added; a
// title at its start there is its caption.
constexpr uint32_t kCaptionInsertFlags = 0x9440;

} // namespace

HRESULT COrvexKeb::PictureCaption(const _TExtPicInfo& item, KebCaption* caption) const
{
    if (item.kind != KEB_KIND_PICTURE || !caption)
        return E_FAIL;
    if (item.project && item.object)
        return FillCaption(item.project, item.object, TitleOver(item.project, item.object), caption);
    CVirtClip clip;
    ProjektInfo* clipProject = clip.GetProjekt();
    PlayListEntry* picture = clipProject ? clip.ImportFile(item.file.c_str(), 0, 0, kCaptionInsertFlags) : nullptr;
    // A picture whose media carries a caption brings it as a title over it.
    if (picture)
        (void)CreateCaptionTitle(picture, item.file.c_str(), 0);
    const HRESULT result = picture
                               ? FillCaption(clipProject, picture,
                                             FindObjectAtTimeWithFlags(clipProject, picture->ple_StartZeit, MF_TITLE),
                                             caption)
                               : E_FAIL;
    clip.Close();
    return result;
}

HRESULT COrvexKeb::PictureDescription(const _TExtPicInfo& item, char* buffer, uint32_t* size) const
{
    if (item.kind != KEB_KIND_PICTURE)
        return E_FAIL;
    TitleLook look;
    if (item.project && item.object && ReadTitleLook(TitleOver(item.project, item.object), &look))
        return CopyKebText(look.text, buffer, size);
    if (!item.sidecar.empty()) {
        char comment[1024] = "";
        GetPrivateProfileString("Description", "Comment", "", comment, sizeof comment, item.sidecar.c_str());
        if (comment[0])
            return CopyKebText(comment, buffer, size);
    }
    return E_FAIL;
}

HRESULT COrvexKeb::GetItemInfo(int32_t group, int32_t index, int32_t type, void* buffer, uint32_t* size)
{
    const _TExtPicInfo* item = Item(group, index);
    if (!item)
        return E_INVALIDARG;
    switch (type) {
    case 0:
    case 6: return CopyKebText(item->title, static_cast<char*>(buffer), size);
    case KEB_INFO_PATH: return CopyKebText(item->file, static_cast<char*>(buffer), size);
    case KEB_INFO_WRITE_TIME: {
        struct stat status {};
        if (stat(item->file.c_str(), &status) != 0)
            return E_FAIL;
        const uint64_t time = UnixTimeToFileTimeTicks(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
        return CopyKebBlock(&time, sizeof time, buffer, size);
    }
    case 3: {
        std::error_code error;
        const uint64_t bytes = fs::file_size(item->file, error);
        return error ? E_FAIL : CopyKebBlock(&bytes, sizeof bytes, buffer, size);
    }
    case KEB_INFO_PICTURE_HEADER: {
        if (item->kind != KEB_KIND_PICTURE)
            return E_FAIL;
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = item->pictureSize.cx;
        header.biHeight = item->pictureSize.cy;
        header.biPlanes = 1;
        header.biBitCount = 24;
        return CopyKebBlock(&header, sizeof header, buffer, size);
    }
    case KEB_INFO_DESCRIPTION: return PictureDescription(*item, static_cast<char*>(buffer), size);
    case KEB_INFO_KIND: return CopyKebBlock(&item->kind, sizeof item->kind, buffer, size);
    case KEB_INFO_CAPTION: return PictureCaption(*item, static_cast<KebCaption*>(buffer));
    case KEB_INFO_MEDIA: {
        KebMediaInfo& media = m_items[m_groups[static_cast<size_t>(group)][static_cast<size_t>(index)]].media;
        if (IsVideoKind(item->kind, false) || IsAudioKind(item->kind, false))
            ReadMediaInfo(*item, &media);
        else if (!item->project || (item->kind != KEB_KIND_PROJECT_VIDEO && item->kind != KEB_KIND_PROJECT_AUDIO))
            return E_FAIL;
        else
            media.durationSeconds = ProjectEndMs(item->project) / 1000;
        return CopyKebBlock(&media, sizeof media, buffer, size);
    }
    default: return E_FAIL;
    }
}

namespace {

constexpr int kTagDatePattern = 8041; // "%yyyy-%mm-%dd"
constexpr uint32_t kTagBlockMark = 10840;

void PutTagField(std::vector<uint8_t>& record, size_t offset, uint32_t value)
{
    std::memcpy(record.data() + offset, &value, sizeof value);
}

std::vector<uint8_t> EmptyTagBlock()
{
    std::vector<uint8_t> block(KEB_EMPTY_TAG_SIZE);
    PutTagField(block, 0, KEB_EMPTY_TAG_SIZE);
    return block;
}

// The tag record of a project's date; a project without a date leaves the
// date empty, as no project does.
std::vector<uint8_t> TagRecordOf(const ProjektInfo* project)
{
    std::vector<uint8_t> record(KEB_TAG_RECORD_SIZE);
    PutTagField(record, 0, KEB_TAG_RECORD_SIZE);
    if (project && !project->pi_ProjectDate.HasNoDate()) {
        const std::string date = FormatProjectDateOf(project, 1, kTagDatePattern);
        std::snprintf(reinterpret_cast<char*>(record.data() + KEB_TAG_DATE_OFFSET), KEB_TAG_DATE_CHARS, "%s",
                      date.c_str());
    }
    PutTagField(record, 132, kTagBlockMark);
    for (size_t block = 0; block < 10; ++block)
        PutTagField(record, 648 + block * 1032, kTagBlockMark);
    PutTagField(record, 10972, KEB_EMPTY_TAG_SIZE);
    return record;
}

HRESULT CopyTagBlock(const std::vector<uint8_t>& block, void* buffer, uint32_t* size)
{
    *size = std::min<uint32_t>(*size, static_cast<uint32_t>(block.size()));
    std::memcpy(buffer, block.data(), *size);
    return S_OK;
}

} // namespace

HRESULT COrvexKeb::GetItemTag(int32_t group, int32_t index, int32_t type, void* buffer, uint32_t* size)
{
    const _TExtPicInfo* item = Item(group, index);
    if (!item || !buffer || !size || !*size)
        return E_INVALIDARG;
    switch (type) {
    case KEB_TAG_ALBUM: return CopyKebText(item->albumName, static_cast<char*>(buffer), size);
    case KEB_TAG_CATEGORY: return CopyKebBlock(&item->category, sizeof item->category, buffer, size);
    case KEB_TAG_EMPTY: return CopyTagBlock(EmptyTagBlock(), buffer, size);
    case KEB_TAG_RECORD: {
        const ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
        return CopyTagBlock(TagRecordOf(disc ? disc : item->project), buffer, size);
    }
    default: return E_FAIL;
    }
}

HRESULT COrvexKeb::GetProjectTag(int32_t type, void* buffer, uint32_t* size)
{
    if (!buffer || !size || !*size)
        return E_INVALIDARG;
    const ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    if (!disc)
        return E_FAIL;
    switch (type) {
    case KEB_PROJECT_TAG_TITLE: return CopyKebText(FileTitleOf(disc->pi_FileName), static_cast<char*>(buffer), size);
    case KEB_PROJECT_TAG_EMPTY: return CopyTagBlock(EmptyTagBlock(), buffer, size);
    case KEB_PROJECT_TAG_RECORD: return CopyTagBlock(TagRecordOf(disc), buffer, size);
    default: return E_FAIL;
    }
}

HRESULT COrvexKeb::ItemFileInfo(const _TExtPicInfo& item, KebItemFile* file, bool read) const
{
    if (item.kind == KEB_KIND_PICTURE) {
        // A rendered picture goes in its project's size, as the movie shows it.
        if (item.render || !PictureFileSize(item.file, &file->result.width, &file->result.height)) {
            file->result.width = item.pictureSize.cx;
            file->result.height = item.pictureSize.cy;
        }
        if (file->result.width == 0 || file->result.height == 0)
            return E_FAIL;
    } else {
        file->result.width = item.media.width;
        file->result.height = item.media.height;
    }
    std::snprintf(file->path, sizeof file->path, "%s", item.file.c_str());
    if (read && !ReadKebFileToMemory(item.file, &file->result))
        return E_FAIL;
    return S_OK;
}

namespace {

// Whether a picture must be converted for the request rather than go as its
// file: a size class, a quality below 100 or the arrangement's rendering,
// unless the request only names JPEG files of class 3.
bool PictureNeedsConversion(const KebExportRequest& request, bool render, const std::string& file)
{
    if (request.kind == 0 && !render)
        return false;
    return (request.quality <= 99 || render || request.sizeClass >= 1) &&
           (request.quality >= 1 || render || request.sizeClass != 3 || !HasExtension(file, ".jpg"));
}

} // namespace

HRESULT COrvexKeb::GetItemData(int32_t group, int32_t index, const KebExportRequest* request, KebItemData* result)
{
    const _TExtPicInfo* item = Item(group, index);
    if (!item || !result)
        return E_INVALIDARG;
    const KebExportRequest asked = request ? *request : KebExportRequest{};
    if (item->kind == KEB_KIND_PICTURE && (asked.kind == 0 || asked.kind == 1) &&
        PictureNeedsConversion(asked, item->render, item->file))
        return RenderPictureForUpload(item->file, item->render, asked, result);
    if (item->kind != KEB_KIND_PICTURE && IsVideoKind(item->kind, true) && asked.kind == 1)
        return ThumbnailData(*item, asked, result);
    if (item->kind != KEB_KIND_PICTURE)
        return ReadKebFileToMemory(item->file, result) ? S_OK : E_FAIL;
    KebItemFile file{};
    const HRESULT passed = ItemFileInfo(*item, &file, true);
    if (SUCCEEDED(passed))
        *result = file.result;
    return passed;
}

// A still of a video item's movie, in the request's size. A file without a
// movie gives none (a video file of the service's own format answers 1).
HRESULT COrvexKeb::ThumbnailData(const _TExtPicInfo& item, const KebExportRequest& request, KebItemData* result) const
{
    if (!item.project)
        return item.kind == KEB_KIND_FLV ? S_FALSE : E_FAIL;
    PlayListEntry* object = item.object ? item.object : FindFirstPictureObject(item.project);
    std::string thumbnail;
    if (!object || !CreateThumbnail(item.project, object, true, &thumbnail, request))
        return E_FAIL;
    const bool read = ReadKebFileToMemory(thumbnail, result);
    std::error_code error;
    fs::remove(thumbnail, error);
    if (!read)
        return E_FAIL;
    result->width = request.maxWidth;
    result->height = request.maxHeight;
    return S_OK;
}

HRESULT COrvexKeb::FreeData(void* data)
{
    std::free(data);
    return S_OK;
}

HRESULT COrvexKeb::GetConvertedItemData(int32_t group, int32_t index, const KebExportRequest* request,
                                        KebItemData* result, const char* targetName, const char* secondText)
{
    if (!Item(group, index) || !targetName || !secondText || !result)
        return E_INVALIDARG;
    auto file = std::make_unique<KebItemFile>();
    const HRESULT found = GetItemFile(group, index, request, targetName, secondText, file.get());
    if (FAILED(found))
        return found;
    if (!file->result.data && !ReadKebFileToMemory(file->path, &file->result))
        return E_FAIL;
    *result = file->result;
    return S_OK;
}

HRESULT CopyKebMandant(char* buffer, uint32_t size)
{
    if (!buffer)
        return E_INVALIDARG;
    const std::string mandant = QueryRedirectValue("web", "keb_mandant", "", REDIRECT_LOCAL);
    if (mandant.empty())
        return E_FAIL;
    if (size < mandant.size() + 1)
        return TYPE_E_BUFFERTOOSMALL;
    std::memcpy(buffer, mandant.c_str(), mandant.size() + 1);
    return S_OK;
}

HRESULT COrvexKeb::BeginProgress(int32_t total, int32_t)
{
    CGlobalUserInterface& ui = GetGlobalUserInterface();
    const HRESULT opened = ui.OpenProgress("", 0, total);
    // The steps count from the start of the range.
    return FAILED(opened) ? opened : ui.SetProgress(0);
}

HRESULT COrvexKeb::StepProgress(int32_t step, int32_t)
{
    if (GetAsyncKeyState(VK_ESCAPE) != 0)
        return E_FAIL;
    // A negative position moves the display on by its amount.
    return step > 0 ? GetGlobalUserInterface().SetProgress(-step) : S_OK;
}

HRESULT COrvexKeb::EndProgress() { return GetGlobalUserInterface().CloseProgress(); }

HRESULT COrvexKeb::SetStatusText(const char* text)
{
    return GetGlobalUserInterface().SetProgressText(text ? text : "", 0);
}

HRESULT COrvexKeb::GetUserInterface(void** userInterface)
{
    if (!userInterface)
        return E_FAIL;
    *userInterface = static_cast<IZQUserInterfaceCallback*>(&GetGlobalUserInterface());
    return S_OK;
}

// The item's movie (for a video of it, the object's span alone), else its
// file through an arrangement of its own, in the requested form.
bool COrvexKeb::ExportItem(const _TExtPicInfo& item, KebExportRequest& request, std::string* target) const
{
    ProjektInfo* movie = item.project;
    if (!movie)
        return ExportFileForUpload(item.file.c_str(), request, target);
    PlayListEntry* object = IsVideoKind(item.kind, true) ? item.object : nullptr;
    if (!object) {
        // An MP3 of the movie carries its free sound, not that of its videos.
        const bool freeSoundOnly = request.kind == KEB_KIND_MP3 && item.kind == KEB_KIND_MP3;
        const ExcludedSound excluded(
            movie, [&](PlayListEntry* sound) { return freeSoundOnly && IsVideoSoundObject(movie, sound); });
        return ExportForUpload(movie, request, target);
    }
    // A video of the movie goes with its own sound alone, up to the start of
    // a next object that fades in over its end.
    const PlayListEntry* partner = FindAudioPartnerBelow(movie, object);
    const ExcludedSound excluded(movie, [&](PlayListEntry* sound) { return sound != partner; });
    PlayListEntry* next = NextEntry(object);
    const int32_t end = next && (next->ple_Flags & PLE_CROSSFADE_PREV) ? next->ple_StartZeit : object->ple_EndZeit;
    return ExportForUpload(movie, request, target, object->ple_StartZeit, end - object->ple_StartZeit);
}

// Files of the kinds the service takes go as they are, pictures in the size
// it asks for; a movie project is exported into the project's export folder
// in the requested form.
HRESULT COrvexKeb::GetItemFile(int32_t group, int32_t index, const KebExportRequest* request, const char* targetName,
                               const char* secondText, KebItemFile* file)
{
    const _TExtPicInfo* item = Item(group, index);
    if (!item || !file || !request)
        return E_INVALIDARG;
    std::error_code error;
    const bool project = item->kind == KEB_KIND_PROJECT_VIDEO || item->kind == KEB_KIND_PROJECT_AUDIO;
    // A picture asked for as a picture, or for the arrangement's rendering,
    // is converted; any other file of the asked kind goes as it is.
    if (item->kind == KEB_KIND_PICTURE && (request->kind == 1 || (request->kind == 0 && item->render)))
        return GetItemData(group, index, request, &file->result);
    if (!project && (request->kind == 0 || request->kind == item->kind) && fs::is_regular_file(item->file, error))
        return ItemFileInfo(*item, file, false);
    if (request->kind == 0 || !targetName || !*targetName || !secondText || !*secondText)
        return E_INVALIDARG;
    std::string folder;
    if (FAILED(GetPathSettingStr(7, item->project, &folder, 0)) || folder.empty())
        return E_INVALIDARG;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error))
        return E_INVALIDARG;
    if (folder.back() != '/')
        folder += '/';
    std::string target = folder + FileNameOf(targetName);
    // An MP4's request comes back with its preset's frame.
    KebExportRequest exported = *request;
    if (!ExportItem(*item, exported, &target))
        return E_FAIL;
    CProgramIni* ini = GetAppIni();
    if (ini && item->project && item->project->pi_FileName[0]) {
        ini->WriteIniText("keb", "LastExportedProject", item->project->pi_FileName, nullptr);
        ini->WriteIniText("keb", "LastExportedFile", target.c_str(), nullptr);
    }
    ShowFolderInExplorer(folder);
    std::snprintf(file->path, sizeof file->path, "%s", target.c_str());
    file->result.width = exported.maxWidth;
    file->result.height = exported.maxHeight;
    return S_OK;
}

HRESULT COrvexKeb::GetExportFlags(int32_t* record)
{
    if (record)
        record[1] = m_audioExport;
    return S_OK;
}

HRESULT COrvexKeb::GetExtraFormats(KebFormat* formats)
{
    if (formats && IsMp4ExportAvailable()) {
        formats[0].valid = 1;
        std::snprintf(formats[0].name, sizeof formats[0].name, "mp4");
        std::memcpy(formats[0].extension, ".MP4", 5);
        formats[0].kind = KEB_KIND_MP4;
        formats[0].flags |= 3;
    }
    return S_OK;
}

HRESULT COrvexKeb::GetApplicationInfo(KebApplicationInfo* info)
{
    if (!info)
        return E_INVALIDARG;
    // The "Default" folder of the program's content, wherever the installation keeps it.
    char folder[MAX_PATH] = {};
    (void)GetProgramFolderPath(folder, "Default", nullptr, false);
    std::string content = folder;
    while (content.size() > 1 && content.back() == '/')
        content.pop_back();
    std::snprintf(info->contentFolder, sizeof info->contentFolder, "%s", content.c_str());
    if (CProgramIni* ini = GetAppIni())
        std::snprintf(info->iniPath, sizeof info->iniPath, "%s", ini->GetProgramIniPath().c_str());
    std::snprintf(info->serviceAddress, sizeof info->serviceAddress, "%s", GetServiceBaseUrl().c_str());
    return S_OK;
}

HRESULT COrvexKeb::GetProductInfo(void* info)
{
    if (!info)
        return E_INVALIDARG;
    auto* product = static_cast<KebProductInfo*>(info);
    const std::string path = GetOnlineVideoPath();
    std::snprintf(product->videoPath, sizeof product->videoPath, "%s", path.c_str());
    int numbers[4] = {};
    if (ParseVersionNumbers(&numbers[0], &numbers[1], &numbers[2], &numbers[3], GetProductVersion().c_str()))
        std::copy(std::begin(numbers), std::end(numbers), product->version);
    return path.empty() ? S_FALSE : S_OK;
}

HRESULT COrvexKeb::QueryMandators(std::vector<KebMandator>* list)
{
    if (!m_component) {
        if (!m_errorText.empty())
            ShowMessageText(m_errorText.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return E_FAIL;
    }
    m_mandators = list;
    const HRESULT result = m_component->Run(static_cast<IZqKEBCB_AlbumEx*>(this), m_mode, KEB_RUN_MANDATORS);
    m_mandators = nullptr;
    return result;
}

HRESULT COrvexKeb::GetImpersonation(char* buffer, uint32_t size)
{
    CProgramIni* ini = GetAppIni();
    const std::string partner = ini ? ini->GetIniText("keb", "impersonate", "") : std::string();
    if (partner.empty() || !buffer || size == 0)
        return E_FAIL;
    std::snprintf(buffer, size, "%s", partner.c_str());
    return S_OK;
}

std::vector<KebMandator> ReadMandatorRecords(const void* records, uint32_t count, uint32_t bytes)
{
    std::vector<KebMandator> list;
    const auto* at = static_cast<const uint8_t*>(records);
    size_t offset = 0;
    for (uint32_t index = 0; at && index < count; ++index) {
        uint32_t size = 0;
        if (offset + sizeof size > bytes)
            break;
        std::memcpy(&size, at + offset, sizeof size);
        if (size < sizeof size || size > bytes - offset)
            break;
        KebMandator mandator{};
        std::memcpy(&mandator, at + offset, std::min<size_t>(size, sizeof mandator));
        mandator.size = sizeof mandator;
        mandator.text[sizeof mandator.text - 1] = '\0';
        mandator.address[sizeof mandator.address - 1] = '\0';
        list.push_back(mandator);
        offset += size;
    }
    return list;
}

HRESULT COrvexKeb::SetMandators(const void* records, uint32_t count, uint32_t bytes)
{
    if (!m_mandators)
        return E_FAIL;
    *m_mandators = ReadMandatorRecords(records, count, bytes);
    return S_OK;
}

void COrvexKeb::DownloadDone(const char* writtenFile, void* context)
{
    if (context)
        static_cast<COrvexKeb*>(context)->downloadedFile = writtenFile ? writtenFile : "";
}

// Protected pictures need the machine's picture key, which no setting gives
// here: such a download is refused.
HRESULT COrvexKeb::GetDownloadRequest(KebDownloadRequest* request)
{
    if (!request || downloadAddress.empty() || downloadTarget.empty() || protectedDownload)
        return E_FAIL;
    const std::string extension = fs::path(downloadTarget).extension().string();
    std::snprintf(request->address, sizeof request->address, "%s", downloadAddress.c_str());
    std::snprintf(request->targetFile, sizeof request->targetFile, "%s", downloadTarget.c_str());
    std::snprintf(request->extension, sizeof request->extension, "%s", extension.empty() ? "" : extension.c_str() + 1);
    request->mediaFile = 1;
    std::snprintf(request->filter, sizeof request->filter, LoadResStringDefault(4383, "%s|%s"), request->extension,
                  request->extension);
    std::snprintf(request->defaultName, sizeof request->defaultName, "%s", downloadTarget.c_str());
    request->done = &COrvexKeb::DownloadDone;
    request->context = this;
    return S_OK;
}

HRESULT COrvexKeb::GetSettingsDownloadRequest(KebDownloadRequest* request)
{
    if (!request)
        return E_FAIL;
    char folder[MAX_PATH] = {};
    if (SHGetFolderPath(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, folder) != S_OK || !folder[0])
        return E_FAIL;
    const std::string target = std::string(folder) + "/tev4/setting.ini";
    std::error_code error;
    fs::create_directories(fs::path(target).parent_path(), error);
    const std::string link = ReadInstallationString(LINK_TABLE_BOTH, "WEB", "ServicesSettingLink", "");
    KebComponentInfo info{};
    info.size = sizeof info;
    QueryComponentInfo(&info);
    if (info.settingsQuery)
        std::snprintf(request->address, sizeof request->address, "%s?langid=%.8x&keb=%i&utz=%i&jvq=%i", link.c_str(),
                      info.languageId, 1, 1, 1);
    else
        std::snprintf(request->address, sizeof request->address, "%s", link.c_str());
    request->mediaFile = 0;
    std::snprintf(request->targetFile, sizeof request->targetFile, "%s", target.c_str());
    std::snprintf(request->extension, sizeof request->extension, "ini");
    std::snprintf(request->defaultName, sizeof request->defaultName, "*.ini");
    std::snprintf(request->filter, sizeof request->filter, "ORVEX Setting (*.txt)|*.xml|*.ini|All Files (*.*)|*.*||");
    request->done = &COrvexKeb::DownloadDone;
    request->context = this;
    return S_OK;
}

HRESULT COrvexKeb::GetUserData(KebCredentials* login, int32_t* save, int32_t, const KebServiceRecord* service)
{
    if (!login)
        return E_INVALIDARG;
    return AskUserData(login, save, nullptr, service);
}

HRESULT COrvexKeb::GetParentWindow(HWND* window)
{
    if (!window)
        return E_FAIL;
    if (m_parentWindow) {
        *window = m_parentWindow;
        return S_OK;
    }
    CWinApp* thread = AfxGetApp();
    if (!thread)
        return E_FAIL;
    CWnd* main = thread->GetMainWnd();
    *window = main ? main->GetSafeHwnd() : nullptr;
    return S_OK;
}

HRESULT COrvexKeb::GetLogLevel(int32_t* level)
{
    if (!level)
        return E_POINTER;
    const int channel = AlbumLogLevel();
    *level = channel >= 5 ? 3 : channel == 4 ? 2 : channel >= 1 ? 1 : 0;
    return S_OK;
}

HRESULT COrvexKeb::Log(const char* text)
{
    LogPrintf(AlbumLogLevel(), "%s", text ? text : "");
    return S_OK;
}

HRESULT COrvexKeb::GetIESize(int32_t* width, int32_t* height)
{
    if (!width || !height || ieWidth == 0 || ieHeight == 0)
        return E_FAIL;
    *width = ieWidth;
    *height = ieHeight;
    return S_OK;
}

HRESULT COrvexKeb::AddDesiredLanguage(KebLanguageList* list)
{
    if (!list)
        return E_POINTER;
    if (list->count >= 0 && list->count < static_cast<int32_t>(std::size(list->ids)))
        list->ids[list->count++] = GetVersionLanguage();
    return S_OK;
}

HRESULT COrvexKeb::GetResourceLibrary(char* buffer, uint32_t size)
{
    const char* name = LoadResStringDefault(4390, "");
    if (buffer && size > 0)
        std::snprintf(buffer, size, "%s", name);
    return *name ? S_OK : S_FALSE;
}

HRESULT COrvexKeb::Clear()
{
    if (!dataSink)
        return E_FAIL;
    std::vector<uint8_t>().swap(*dataSink);
    return S_OK;
}

HRESULT COrvexKeb::Write(const void* data, uint32_t length)
{
    if (!dataSink)
        return E_FAIL;
    if (length == 0)
        return S_OK;
    if (!data)
        return E_POINTER;
    // Grows by an eighth of its size (4 to 1024 bytes), or to what the
    // write needs, so that many small writes do not copy it each time.
    const size_t needed = dataSink->size() + length;
    if (needed > dataSink->capacity())
        dataSink->reserve(std::max(needed, dataSink->size() + std::clamp<size_t>(dataSink->size() / 8, 4, 1024)));
    const auto* bytes = static_cast<const uint8_t*>(data);
    dataSink->insert(dataSink->end(), bytes, bytes + length);
    return S_OK;
}

HRESULT COrvexKeb::GetWapInfo(KebWapInfo* info)
{
    if (!info)
        return E_POINTER;
    // Each text only when it fits its field, without its end when it fills it.
    const auto put = [](char* field, size_t capacity, const std::string& text) {
        if (!text.empty() && text.size() <= capacity)
            std::memcpy(field, text.data(), text.size());
    };
    info->localeId = static_cast<int32_t>(UserLocaleId());
    info->languageId = GetVersionLanguage();
    put(info->productVersion, 128, GetProductVersion());
    put(info->productName, sizeof info->productName, GetProductName());
    put(info->mandant, sizeof info->mandant, QueryRedirectValue("web", "keb_mandant", "", REDIRECT_LOCAL));
    return S_OK;
}
