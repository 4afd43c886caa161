// The program's side of the online-album component: one bridge a command
// builds on its stack, fills with upload items, runs and destroys. It
// loads the component from the program folder, keeps the message for a
// missing or too old one, and answers the component's questions about the
// items: their names, kinds and files, exported in the form it asks for.
#pragma once

#include "core/MainFrameServices.h"
#include "explorer/album/AlbumInterfaces.h"
#include "explorer/album/BrowserInterfaces.h"
#include "explorer/album/KebInterfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ProjektInfo;
struct PlayListEntry;

namespace keb = zqkeb;

// Category bits of an item and its group.
constexpr int32_t KEB_CATEGORY_PICTURE = 1, KEB_CATEGORY_VIDEO = 2, KEB_CATEGORY_AUDIO = 4, KEB_CATEGORY_MIXED = 8,
                  KEB_CATEGORY_DISC = 16;

// The component library's path: the value of the program folder's
// Install.cfg ("orvexkeb-overrides", "dll*path_name"), which must name a
// file in that folder, else "orvexkeb.so" there; empty when the folder
// holds no such file.
std::string FindKebComponentPath(const std::string& programFolder);
// The folder FindKebComponentPath is asked for (the program's); tests name
// their own, empty restores the program's.
void SetKebProgramFolder(const std::string& folder);
// The folder in use: the tests' own, else the program's (with a trailing '/').
std::string CurrentKebProgramFolder();

// The redirect table's mandant ([web] keb_mandant) into the buffer; E_FAIL
// without one, TYPE_E_BUFFERTOOSMALL when it does not fit.
HRESULT CopyKebMandant(char* buffer, uint32_t size);

class COrvexKeb final : public keb::IZqKEBCB_AlbumEx,
                        public keb::IZqKEBCB_ExportInfoEx,
                        public keb::IZqKEBCB_ActionStatusInfo,
                        public keb::IZqKEBCB_ApplicationInfo,
                        public keb::IZqKEBCB_TralmoDownload,
                        public keb::IZqKEBCB_Impersonation,
                        public keb::IZqKEBCB_GetProductInfo,
                        public keb::IZqKEBCB_GetParentWindow,
                        public keb::IZqKEBCB_Log,
                        public keb::IZqKEBCB_GetIESize,
                        public keb::IZqKEBCB_GetDesiredLanguage,
                        public keb::IZqKEBCB_SelectResource,
                        public keb::IZqKEBCB_DataSink,
                        public keb::IZqKEBCB_PodcastInfo,
                        public keb::IZqWap_CB,
                        public keb::IZqUserDataCB,
                        public keb::IZqKEBCB_SyncInfo,
                        public keb::IZqKEBCB_Tags {
public:
    struct _TExtPicInfo {
        ProjektInfo* project = nullptr;
        PlayListEntry* object = nullptr;
        std::string sourceName;
        bool render = false;
        int32_t kind = 0;
        std::string file;
        std::string albumName;
        std::string title;
        int32_t category = 0;
        // A picture's description file beside it ("jpx"), when there is one.
        std::string sidecar;
        // A picture's video size in its project (its object's source, else
        // the file loaded as a project), read once: that project may be
        // closed as unused before the component asks.
        SIZE pictureSize{0, 0};
        // The media last read for the component; kept when they cannot be read again.
        keb::KebMediaInfo media{};
    };

    explicit COrvexKeb(int32_t mode);
    ~COrvexKeb();
    COrvexKeb(const COrvexKeb&) = delete;
    COrvexKeb& operator=(const COrvexKeb&) = delete;

    bool IsComponentLoaded() const { return m_component != nullptr; }
    const std::string& ErrorText() const { return m_errorText; }
    // Shows the error text without a component.
    HRESULT Run(uint32_t flags);
    // The component's download run (flags 1 with flag) of downloadAddress
    // into downloadTarget; downloadedFile names the file it wrote. The
    // component's windows belong to the parent during the run.
    HRESULT RunDownload(HWND parent, bool flag);
    // The services' settings fetched again when due ("Services" of the
    // program ini: after a success every UpdateTimeOk seconds, after a
    // failure every UpdateTimeFailed), or at once with force; 1 when not
    // due. The main frame is told (message 0x815) unless the check failed.
    HRESULT UpdateServices(bool force, int64_t now);
    HRESULT QueryComponentInfo(keb::KebComponentInfo* info);
    // The component's own record (its menu texts for the movie upload and
    // the print service); E_FAIL for a null destination or a record of
    // another size than its layout's.
    HRESULT GetComponentRecord(keb::KebComponentRecord* destination) const;
    // One of the component's interfaces (with a reference), or null.
    template <class Interface>
    Interface* QueryComponent(REFIID iid) const
    {
        void* found = nullptr;
        if (!m_component || FAILED(m_component->QueryInterface(iid, &found)))
            return nullptr;
        return static_cast<Interface*>(found);
    }
    // The component's online menu entries; without a component its message
    // is shown and E_FAIL returned.
    HRESULT QueryMandators(std::vector<keb::KebMandator>* list);
    // Set by the caller before a download run.
    std::string downloadAddress;
    std::string downloadTarget;
    bool protectedDownload = false;
    std::string downloadedFile;
    // The size of the component's browser window; 0 leaves it to the component.
    int32_t ieWidth = 0;
    int32_t ieHeight = 0;
    // Where the caller wants a run's downloaded bytes; none by default.
    std::vector<uint8_t>* dataSink = nullptr;

    static int32_t ClassifyFile(const char* path, bool* hasVideo, bool projectsAsVideo);
    static int32_t CategoryOfKind(int32_t kind);
    // The item's category bit; the group's category becomes it, stays a
    // disc category, or turns mixed.
    static int32_t MergeCategory(int32_t kind, int32_t* category);
    bool IsAcceptedKind(int32_t kind) const;
    bool IsFileAccepted(const char* path, int32_t* kind) const;
    bool IsVideoKind(int32_t kind, bool projects) const;
    static bool IsAudioKind(int32_t kind, bool projects);
    // The program-wide switch that uploads pictures as the arrangement
    // renders them.
    static bool IsRenderEnabled();
    // Whether the object looks otherwise in the arrangement than in its
    // file: effects, a turn or a placement; never with the switch off.
    static bool NeedsRendering(ProjektInfo* arrangement, PlayListEntry* object);

    // Adds one item when it qualifies: project, object, source name and
    // render flag as given.
    void AddItem(const _TExtPicInfo& source, bool projectsAsVideo, int32_t mode, uint32_t flags);
    void AddFile(const char* path, bool projectsAsVideo, int32_t mode);
    // An object of the arrangement as the file of its source.
    void AddObject(ProjektInfo* arrangement, PlayListEntry* object, int32_t mode, uint32_t flags);
    // A file of the disc maker's movie, in the album of the current disc
    // project (none without one).
    void AddDiscItem(ProjektInfo* project, const char* path);
    const _TExtPicInfo* GetItem(int32_t group, int32_t index) const;
    size_t ItemCount() const { return m_items.size(); }
    size_t GroupCount() const { return m_groups.size(); }

    // IUnknown: not counted, the bridge lives as long as its command.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 0; }

    HRESULT GetAlbumCount(int32_t* count) override;
    HRESULT GetAlbumName(int32_t group, char* buffer, uint32_t* size) override;
    HRESULT Reserved5(void*, void*, void*) override { return E_FAIL; }
    HRESULT Reserved6(void*, void*) override { return S_OK; }
    HRESULT GetItemCount(int32_t group, int32_t* count) override;
    HRESULT GetItemInfo(int32_t group, int32_t item, int32_t type, void* buffer, uint32_t* size) override;
    HRESULT GetItemData(int32_t group, int32_t item, const keb::KebExportRequest* request,
                        keb::KebItemData* result) override;
    HRESULT FreeData(void* data) override;
    HRESULT GetConvertedItemData(int32_t group, int32_t item, const keb::KebExportRequest* request,
                                 keb::KebItemData* result, const char* targetName, const char* secondText) override;
    HRESULT GetUserInterface(void** userInterface) override;
    HRESULT GetItemFile(int32_t group, int32_t item, const keb::KebExportRequest* request, const char* targetName,
                        const char* secondText, keb::KebItemFile* file) override;

    // The tag record carries the event's date of the current disc project,
    // else of the item's project.
    HRESULT GetItemTag(int32_t group, int32_t item, int32_t type, void* buffer, uint32_t* size) override;
    HRESULT GetProjectTag(int32_t type, void* buffer, uint32_t* size) override;

    HRESULT GetExportFlags(int32_t* record) override;
    HRESULT GetExtraFormats(keb::KebFormat* formats) override;

    // The component's own actions on the program's progress display: a
    // step advances it by its amount, and fails while Escape is down (the
    // component stops).
    HRESULT Reserved3(void*) override { return E_NOTIMPL; }
    HRESULT BeginProgress(int32_t total, int32_t) override;
    HRESULT StepProgress(int32_t step, int32_t) override;
    HRESULT EndProgress() override;
    HRESULT SetStatusText(const char* text) override;

    HRESULT GetApplicationInfo(keb::KebApplicationInfo* info) override;

    HRESULT GetImpersonation(char* buffer, uint32_t size) override;
    HRESULT SetMandators(const void* records, uint32_t count, uint32_t bytes) override;

    HRESULT GetDownloadRequest(keb::KebDownloadRequest* request) override;
    HRESULT GetSettingsDownloadRequest(keb::KebDownloadRequest* request) override;

    // A KebProductInfo: the online video path and the program's version;
    // 1 when the path is empty.
    HRESULT GetProductInfo(void* info) override;

    // The download run's parent, else the program's main window.
    HRESULT GetParentWindow(HWND* window) override;
    // The component's trace goes to the bridge's log channel.
    HRESULT GetLogLevel(int32_t* level) override;
    HRESULT Log(const char* text) override;
    HRESULT GetIESize(int32_t* width, int32_t* height) override;
    HRESULT AddDesiredLanguage(keb::KebLanguageList* list) override;
    HRESULT GetResourceLibrary(char* buffer, uint32_t size) override;
    HRESULT Clear() override;
    HRESULT IsReady() override { return dataSink ? S_OK : E_FAIL; }
    HRESULT Write(const void* data, uint32_t length) override;
    // This program offers no podcast with its uploads.
    HRESULT GetPodcastInfo(void*) override { return S_FALSE; }
    HRESULT GetWapInfo(keb::KebWapInfo* info) override;

    // The album login dialog for the component's login record.
    HRESULT GetUserData(keb::KebCredentials* login, int32_t* save, int32_t request,
                        const keb::KebServiceRecord* service) override;

    // While the component works for the media organiser: the partner's
    // mandant, the program's progress callback, and the work always goes on.
    HRESULT Reserved1(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT Reserved2(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT GetMandant(char* buffer, uint32_t size) override { return CopyKebMandant(buffer, size); }
    HRESULT GetProgressCallback(void** callback) override { return GetUserInterface(callback); }
    HRESULT CheckContinuePaint(int32_t, int32_t) override { return S_OK; }
    HRESULT CheckContinue(int32_t, int32_t) override { return S_OK; }

private:
    const _TExtPicInfo* Item(int32_t group, int32_t index) const;
    void ReadMediaInfo(const _TExtPicInfo& item, keb::KebMediaInfo* media) const;
    HRESULT PictureDescription(const _TExtPicInfo& item, char* buffer, uint32_t* size) const;
    // The title over the picture in its movie, else the one its file brings
    // along into the clip arrangement.
    HRESULT PictureCaption(const _TExtPicInfo& item, keb::KebCaption* caption) const;
    bool ExportItem(const _TExtPicInfo& item, keb::KebExportRequest& request, std::string* target) const;
    // Appends the item to the group of its album name (ignoring case), the
    // categories merged, or to a new group.
    void AppendItem(const _TExtPicInfo& item);
    void Load();
    static void DownloadDone(const char* writtenFile, void* context);
    HRESULT ItemFileInfo(const _TExtPicInfo& item, keb::KebItemFile* file, bool read) const;
    HRESULT ThumbnailData(const _TExtPicInfo& item, const keb::KebExportRequest& request,
                          keb::KebItemData* result) const;

    std::string m_errorText;
    int32_t m_mode;
    keb::IZqKEB* m_component = nullptr;
    keb::KebModeRecord m_modeRecord{};
    keb::KebComponentRecord m_componentRecord{};
    std::vector<_TExtPicInfo> m_items;
    std::vector<std::vector<size_t>> m_groups;
    int32_t m_audioExport = 0;
    std::vector<keb::KebMandator>* m_mandators = nullptr;
    HWND m_parentWindow = nullptr;
};

// One of the component's interfaces, released when it goes.
template <class Interface>
struct KebReleaser {
    void operator()(Interface* object) const { object->Release(); }
};
template <class Interface>
using KebPart = std::unique_ptr<Interface, KebReleaser<Interface>>;

// The message the main frame rebuilds its online entries on.
constexpr UINT WM_KEB_SERVICES_UPDATED = WM_ONLINE_SERVICES_UPDATED;

// The component's menu records, each beginning with its own size: a size
// below that field or running past the block's bytes ends the list, so the
// walk never reads beyond the block.
std::vector<keb::KebMandator> ReadMandatorRecords(const void* records, uint32_t count, uint32_t bytes);

// Copies a text by the component's size protocol: a null buffer asks for
// the size, a short one gets it and KEB_E_BUFFER_TOO_SMALL.
HRESULT CopyKebText(const std::string& text, char* buffer, uint32_t* size);
HRESULT CopyKebBlock(const void* data, uint32_t bytes, void* buffer, uint32_t* size);
