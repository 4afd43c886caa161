// The component's main object: its version, modes and menu texts, and the
// album upload run, which walks the program's upload list, asks for each
// item's file in a form the service takes and puts it into the album of its
// group on the service (made when missing). The album and account
// interfaces are those of the album component inside.
#include "explorer/album/KebInterfaces.h"

#include "explorer/album/BrowserInterfaces.h"
#include "explorer/album/KebNewsFeed.h"
#include "platform/com/ClassRegistry.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <strings.h>
#include <thread>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zqkeb {

namespace {

// The service's overview page in the desktop's browser: only an https
// address, or plain http on this machine, and never through a shell.
HRESULT KebOpenServicesOverview(const std::string& service, const std::string& query)
{
    const bool local = service.rfind("http://127.0.0.1:", 0) == 0 || service.rfind("http://127.0.0.1/", 0) == 0;
    // Blanks and control characters anywhere in the service address refuse the whole call; an
    // empty address fails as well, since it has neither accepted beginning.
    if ((service.rfind("https://", 0) != 0 && !local) ||
        std::any_of(service.begin(), service.end(), [](unsigned char c) { return c <= ' '; }))
        return E_FAIL;
    std::string address = service + "/services/overview" + query;
    char opener[] = "xdg-open";
    char* argv[] = {opener, address.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child would otherwise inherit the program's open files and sockets and could keep them
    // open as long as the browser runs. Only the three standard streams are left to it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t child = -1;
    // posix_spawnp looks the opener up in PATH and returns an error number directly, so anything
    // but 0 is a failure. Success means only that the opener was started, not that a page
    // appeared.
    const int failed = posix_spawnp(&child, opener, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return E_FAIL;
    std::thread([child] { waitpid(child, nullptr, 0); }).detach(); // no zombie is left behind
    return S_OK;
}

constexpr int32_t kKebUploadFolder = 0; // the service's folder of loose albums
// The language of the component's own texts, which the program may not want.
constexpr int32_t kKebTextLanguage = 0x0410;

// The kinds an upload run takes.
constexpr int32_t kKebUploadKinds[] = {KEB_KIND_PICTURE,       KEB_KIND_MP3,           KEB_KIND_WMV,
                                       KEB_KIND_PROJECT_VIDEO, KEB_KIND_PROJECT_AUDIO, KEB_KIND_MP4};
// The video files the services' run takes for a video community.
constexpr int32_t kKebPortalKinds[] = {KEB_KIND_WMV, KEB_KIND_FLV, KEB_KIND_MP4};

// Null stands for both a null object and an interface the object does not answer, so callers test
// just the pointer. The caller owns the reference of a non-null result. The cast is unchecked: the
// iid must be that of the Interface named in the template argument.
template <class Interface>
Interface* KebQuery(IUnknown* object, REFIID iid)
{
    void* found = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &found)))
        return nullptr;
    return static_cast<Interface*>(found);
}

// One deleter on IUnknown serves all interface types, since each of them converts to that base.
struct KebReleaser {
    void operator()(IUnknown* object) const
    {
        if (object)
            object->Release();
    }
};
// The pointer takes over the reference KebQuery returns without adding another, so the early
// returns in the methods below need no Release of their own.
template <class Interface>
using KebPointer = std::unique_ptr<Interface, KebReleaser>;

// Fixed text fields filled by the program may lack a closing zero, so the length never runs past
// the capacity.
std::string KebText(const char* text, size_t capacity) { return std::string(text, strnlen(text, capacity)); }

// Text that does not fit is cut to capacity - 1 bytes and closed with a zero; the capacity must
// not be 0.
void KebCopy(char* target, size_t capacity, const std::string& text)
{
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

bool IsKebVideoKind(int32_t kind)
{
    return kind == KEB_KIND_WMV || kind == KEB_KIND_PROJECT_VIDEO || kind == KEB_KIND_MP4 ||
           kind == KEB_KIND_IMPORT45 || kind == KEB_KIND_FLV || kind == KEB_KIND_OTHER_VIDEO;
}

bool IsKebAudioKind(int32_t kind)
{
    return kind == KEB_KIND_MP3 || kind == KEB_KIND_PROJECT_AUDIO || kind == KEB_KIND_OTHER_AUDIO ||
           kind == KEB_KIND_WMA;
}

// Pictures in the standard size, videos as MP4 when the program offers it
// (else WMV), sound as MP3.
KebExportRequest RequestForKind(int32_t kind, bool mp4Offered)
{
    KebExportRequest request{};
    request.size = sizeof request;
    if (kind == KEB_KIND_PICTURE) {
        request.kind = KEB_KIND_PICTURE;
        request.sizeClass = KEB_SIZE_CLASS_STANDARD;
        request.maxWidth = 800;
        request.maxHeight = 600;
        request.quality = 85;
    } else if (IsKebVideoKind(kind)) {
        request.kind = mp4Offered ? KEB_KIND_MP4 : KEB_KIND_WMV;
        request.maxWidth = 640;
        request.maxHeight = 480;
        request.frameRate = 25;
        request.audioBitRate = 128000;
        request.audioChannels = 2;
        request.aspectRatio = 4.0 / 3.0;
    } else if (IsKebAudioKind(kind)) {
        request.kind = KEB_KIND_MP3;
        request.audioBitRate = 128000;
        request.audioChannels = 2;
        request.sampleRate = 44100;
    }
    return request;
}

// Whether the program offers a podcast record with its upload; this
// component sends none, so it only traces the answer.
bool OffersPodcast(IUnknown* callback)
{
    KebPointer<IZqKEBCB_PodcastInfo> podcast(KebQuery<IZqKEBCB_PodcastInfo>(callback, IID_IZqKEBCB_PodcastInfo));
    std::vector<uint8_t> record(4096);
    // Only S_OK counts as an offer; another success code such as S_FALSE reads as none. The record
    // itself is thrown away.
    return podcast && podcast->GetPodcastInfo(record.data()) == S_OK;
}

bool OffersMp4(IZqKEBCB_ExportInfoEx* exportInfo)
{
    if (!exportInfo)
        return false;
    // Each entry carries its own size, which is set before the call that fills the table. A null
    // interface or a failed call means no MP4, and the run then falls back to WMV.
    KebFormat formats[5] = {};
    for (KebFormat& format : formats)
        format.size = sizeof format;
    if (FAILED(exportInfo->GetExtraFormats(formats)))
        return false;
    // Both low flag bits must be set together: flags of 1 or 2 do not qualify, 3 and 7 do.
    for (const KebFormat& format : formats)
        if (format.valid && format.kind == KEB_KIND_MP4 && (format.flags & 3) == 3)
            return true;
    return false;
}

// A text of the upload list by the size protocol: asked for its size first.
std::string AskKebText(const std::function<HRESULT(char*, uint32_t*)>& ask)
{
    uint32_t size = 0;
    if (FAILED(ask(nullptr, &size)) || size == 0 || size > 4096)
        return {};
    std::string text(size, '\0');
    if (FAILED(ask(text.data(), &size)))
        return {};
    return KebText(text.c_str(), text.size());
}

// The bytes a program handed out, put into a file of our own for the
// transfer.
std::string WriteKebTemporary(const KebItemData& data)
{
    // mkstemp writes the unique ending over the X characters, so the name has to be a writable
    // array. It creates the file as well, which means that the caller must delete it after use.
    char name[] = "/tmp/keb-upload-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return {};
    // A write that stores fewer bytes than asked counts as a failure, so a shortened file is
    // removed here and never uploaded. The empty name tells UploadItem to give up on the item.
    const bool written = write(fd, data.data, data.bytes) == static_cast<ssize_t>(data.bytes);
    close(fd);
    if (!written) {
        std::remove(name);
        return {};
    }
    return name;
}

class KebComponent final : public IZqKEB, public IZqKEBInfo {
public:
    // The mode records are filled once here, since GetModeRecord hands out pointers to them rather
    // than copies. CreateAlbumComponent's reference is kept in m_album until the destructor
    // releases it.
    KebComponent() : m_album(CreateAlbumComponent())
    {
        m_mode.size = sizeof m_mode;
        m_mode.kindCount = static_cast<int32_t>(std::size(kKebUploadKinds));
        std::copy(std::begin(kKebUploadKinds), std::end(kKebUploadKinds), m_mode.kinds);
        m_portalMode.size = sizeof m_portalMode;
        m_portalMode.kindCount = static_cast<int32_t>(std::size(kKebPortalKinds));
        std::copy(std::begin(kKebPortalKinds), std::end(kKebPortalKinds), m_portalMode.kinds);
    }
    ~KebComponent() { m_album->Release(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown)
            *object = static_cast<IZqKEB*>(this);
        else if (iid == IID_IZqKEBInfo)
            *object = static_cast<IZqKEBInfo*>(this);
        else if (iid == news::IID_IZqKEBNewsFeed) {
            *object = CreateKebNewsFeed();
            // This return and the one for the browser skip the AddRef at the end, because the
            // caller receives a different object with a reference of its own. Each query makes a
            // fresh object, so asking twice does not give the same one.
            return S_OK;
        } else if (iid == IID_IZqKEBEmbeddedBrowser) {
            // The album component goes along so that the browser can answer the account interface
            // too. The browser holds its own reference to it and may therefore outlive this
            // object.
            IUnknown* browser = CreateEmbeddedBrowser(m_album);
            *object = browser;
            return S_OK;
        } else
            return m_album->QueryInterface(iid, object); // the album and account interfaces
        // Only the two interfaces of this object itself get here; an interface of the album
        // component is counted there.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetVersion(KebVersion* version) override
    {
        if (!version)
            return E_POINTER;
        version->major = 2;
        version->minor = 1;
        version->build = 0;
        version->revision = 0;
        return S_OK;
    }
    HRESULT Run(IUnknown* callback, int32_t mode, uint32_t flags) override
    {
        // The mode is tested before the check-only flag, so a program can ask whether a mode is
        // supported: an unknown one gives E_NOTIMPL, a known one S_OK without a single call to the
        // callback.
        if (mode != KEB_RUN_ALBUM_UPLOAD && mode != KEB_RUN_SECOND_UPLOAD && mode != KEB_RUN_SERVICES &&
            mode != KEB_RUN_SERVICES_UPDATE && mode != KEB_RUN_DOWNLOAD)
            return E_NOTIMPL;
        if (flags & KEB_RUN_CHECK_ONLY)
            return S_OK;
        KebTrace trace(callback);
        trace.Line(KebTrace::kSteps, "run of mode %d (flags 0x%x, texts of %s)", static_cast<int>(mode), flags,
                   ResourceLibrary(callback).c_str());
        const HRESULT result = RunMode(callback, mode, flags, trace);
        trace.Line(KebTrace::kOutcomes, "run of mode %d ended with 0x%08x", static_cast<int>(mode),
                   static_cast<unsigned>(result));
        return result;
    }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT QueryInfo(IUnknown*, KebComponentInfo* info) override
    {
        if (!info)
            return E_POINTER;
        info->languageId = kKebTextLanguage;
        info->settingsQuery = 1;
        return S_OK;
    }

    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    // The record belongs to the component and is valid only as long as the component lives; the
    // caller must not free it. Both upload modes share one record. An unknown mode sets the
    // pointer to null and fails.
    HRESULT GetModeRecord(int32_t mode, const KebModeRecord** record) override
    {
        if (!record)
            return E_POINTER;
        // The services' run takes the video files its video portal sends;
        // the update and the download runs take no files.
        *record = mode == KEB_RUN_ALBUM_UPLOAD || mode == KEB_RUN_SECOND_UPLOAD ? &m_mode
                  : mode == KEB_RUN_SERVICES                                    ? &m_portalMode
                  : mode == KEB_RUN_SERVICES_UPDATE || mode == KEB_RUN_DOWNLOAD ? &m_noFilesMode
                                                                                : nullptr;
        return *record ? S_OK : E_INVALIDARG;
    }
    HRESULT GetRecord(KebComponentRecord* record) override
    {
        if (!record)
            return E_POINTER;
        record->size = sizeof *record;
        KebCopy(record->uploadMovieText, sizeof record->uploadMovieText, "Carica il film come video");
        KebCopy(record->photoOrderText, sizeof record->photoOrderText, "Stampa foto");
        return S_OK;
    }

private:
    HRESULT RunMode(IUnknown* callback, int32_t mode, uint32_t flags, KebTrace& trace)
    {
        // This is a comparison and not a bit test: the flag combined with another bit falls
        // through to the mode's normal run. Standing first, it delivers the menu entries whatever
        // accepted mode was given.
        if (flags == KEB_RUN_MANDATORS)
            return DeliverMandators(callback);
        if (mode == KEB_RUN_SERVICES)
            return KebOpenServicesOverview(ServiceAddress(callback), PageQuery(callback));
        if (mode == KEB_RUN_SERVICES_UPDATE || mode == KEB_RUN_DOWNLOAD)
            return Download(callback, mode == KEB_RUN_SERVICES_UPDATE, flags & KEB_RUN_INTERACTIVE, trace);
        // The two upload modes are all that is left here, because Run has turned away unknown
        // modes.
        return Upload(callback, trace);
    }

    // The file the program asks for (or its services settings) fetched
    // into the file it names. A run the user started that asks for no file
    // is the services' setup.
    HRESULT Download(IUnknown* callback, bool settings, bool interactive, KebTrace& trace)
    {
        KebPointer<IZqKEBCB_TralmoDownload> download(
            KebQuery<IZqKEBCB_TralmoDownload>(callback, IID_IZqKEBCB_TralmoDownload));
        if (!download)
            return E_NOINTERFACE;
        auto request = std::make_unique<KebDownloadRequest>();
        request->size = sizeof *request;
        // Both requests fill the same record. A failed settings request is an error even in an
        // interactive run; only the plain download turns into the setup page.
        if (FAILED(settings ? download->GetSettingsDownloadRequest(request.get())
                            : download->GetDownloadRequest(request.get())))
            return !settings && interactive ? ServicesSetup(callback, trace) : E_FAIL;
        const std::string target = KebText(request->targetFile, sizeof request->targetFile);
        const std::string address = KebText(request->address, sizeof request->address);
        // The query stays out of the log: it may carry the download's key.
        trace.Line(KebTrace::kSteps, "download of %s into %s", address.substr(0, address.find('?')).c_str(),
                   target.c_str());
        KebPointer<IZqKEBCB_DataSink> sink(KebQuery<IZqKEBCB_DataSink>(callback, IID_IZqKEBCB_DataSink));
        // The bytes are collected in memory only for a sink that reports ready with S_OK;
        // otherwise the download gets a null pointer and goes to the file alone.
        const bool keep = sink && sink->IsReady() == S_OK;
        std::string bytes;
        if (target.empty() || FAILED(DownloadAlbumFile(address, target, keep ? &bytes : nullptr)))
            return E_FAIL;
        if (keep && FAILED(HandToSink(*sink, bytes)))
            return E_FAIL;
        // The program's function comes last, after the file is written and a ready sink has taken
        // the bytes, so it is not called for a run that failed on the way. The context is passed
        // back untouched.
        if (request->done)
            request->done(target.c_str(), request->context);
        return S_OK;
    }

    // The setup page in a window of the program's browser size over the
    // program's window; a program that gives no size wants no setup.
    HRESULT ServicesSetup(IUnknown* callback, KebTrace& trace)
    {
        int32_t width = 0, height = 0;
        KebPointer<IZqKEBCB_GetIESize> size(KebQuery<IZqKEBCB_GetIESize>(callback, IID_IZqKEBCB_GetIESize));
        const std::string address = ServiceAddress(callback);
        if (!size || FAILED(size->GetIESize(&width, &height)) || address.empty())
            return E_FAIL;
        HWND parent = nullptr;
        KebPointer<IZqKEBCB_GetParentWindow> owner(
            KebQuery<IZqKEBCB_GetParentWindow>(callback, IID_IZqKEBCB_GetParentWindow));
        // The parent window is optional: without one the page is shown with a null parent, which
        // ShowPage allows.
        if (!owner || FAILED(owner->GetParentWindow(&parent)))
            parent = nullptr;
        void* made = nullptr;
        if (FAILED(CoCreateInstance(CLSID_KebPageWindow, nullptr, CLSCTX_INPROC_SERVER, IID_IKebPageWindow, &made)))
            return E_FAIL;
        KebPointer<IKebPageWindow> window(static_cast<IKebPageWindow*>(made));
        trace.Line(KebTrace::kSteps, "services setup in %d x %d", static_cast<int>(width), static_cast<int>(height));
        // ShowPage returns only after the window has closed, so the run blocks here, and the
        // joined address, a temporary, lives until then.
        return window->ShowPage(parent, width, height, kServicesSetupTitle,
                                (address + "/services/setup" + PageQuery(callback)).c_str());
    }

    // The downloaded bytes where the program keeps them, in pieces.
    static HRESULT HandToSink(IZqKEBCB_DataSink& sink, const std::string& bytes)
    {
        // A download of 150000 bytes arrives as two pieces of 65536 and one of 18928. Clear comes
        // first so that earlier content does not stay in front of the new bytes; an empty download
        // leaves the sink cleared without a Write.
        constexpr size_t kPiece = 64 * 1024;
        if (FAILED(sink.Clear()))
            return E_FAIL;
        for (size_t at = 0; at < bytes.size(); at += kPiece)
            if (FAILED(sink.Write(bytes.data() + at, static_cast<uint32_t>(std::min(kPiece, bytes.size() - at)))))
                return E_FAIL;
        return S_OK;
    }

    // The service's pages in the language the program wants first (else
    // the component's own) and for the partner it is sold for.
    static std::string PageQuery(IUnknown* callback)
    {
        KebLanguageList languages{};
        KebPointer<IZqKEBCB_GetDesiredLanguage> wanted(
            KebQuery<IZqKEBCB_GetDesiredLanguage>(callback, IID_IZqKEBCB_GetDesiredLanguage));
        // A failed call may have left something in the list, so the count is put back to 0 and the
        // component's own language is used.
        if (!wanted || FAILED(wanted->AddDesiredLanguage(&languages)))
            languages.count = 0;
        char query[16];
        // The mask keeps the number to four hex digits, so the text, such as "?lang=0410", is 10
        // characters long and fits the array of 16.
        std::snprintf(query, sizeof query, "?lang=%04x",
                      static_cast<unsigned>(languages.count > 0 ? languages.ids[0] & 0xFFFF : kKebTextLanguage));
        auto wap = std::make_unique<KebWapInfo>();
        wap->size = sizeof *wap;
        KebPointer<IZqWap_CB> program(KebQuery<IZqWap_CB>(callback, IID_IZqWap_CB));
        const std::string mandant = program && SUCCEEDED(program->GetWapInfo(wap.get()))
                                        ? KebText(wap->mandant, sizeof wap->mandant)
                                        : std::string();
        // The partner's name comes from the program and is escaped, so that a character like "&"
        // in it cannot begin another parameter.
        return mandant.empty() ? query : query + ("&mandant=" + EscapeAlbumText(mandant));
    }

    // The program's name of the library of the component's texts; this
    // component has its texts inside and only names it in its trace.
    static std::string ResourceLibrary(IUnknown* callback)
    {
        char name[260] = {};
        KebPointer<IZqKEBCB_SelectResource> select(
            KebQuery<IZqKEBCB_SelectResource>(callback, IID_IZqKEBCB_SelectResource));
        // Any answer other than S_OK, success codes included, counts as no library named.
        if (!select || select->GetResourceLibrary(name, sizeof name) != S_OK)
            return "its own";
        return KebText(name, sizeof name);
    }

    // The service's menu entries, one record each, handed over in one block.
    HRESULT DeliverMandators(IUnknown* callback)
    {
        KebPointer<IZqKEBCB_Impersonation> target(
            KebQuery<IZqKEBCB_Impersonation>(callback, IID_IZqKEBCB_Impersonation));
        const std::string address = ServiceAddress(callback);
        std::vector<std::vector<std::string>> rows;
        // Nothing is handed over unless the program takes such records, a service address is known
        // and the rows could be fetched. A fetch that succeeds without rows still calls
        // SetMandators, with a count of 0.
        if (!target || address.empty() || FAILED(FetchAlbumRows(address + "/mandators", &rows)))
            return E_FAIL;
        std::vector<KebMandator> records(rows.size());
        for (size_t at = 0; at < rows.size(); ++at) {
            const std::vector<std::string>& row = rows[at];
            KebMandator& record = records[at];
            record.size = sizeof record;
            // The columns are kind, run flags, mode, text and address in this order. A short row
            // is accepted: missing numbers become 0 and missing texts empty. The run flags are
            // read with base 0, so "0x10" and "16" both give 16, while "010" is octal and gives 8.
            record.kind = row.size() > 0 ? std::atoi(row[0].c_str()) : 0;
            record.runFlags = row.size() > 1 ? static_cast<uint32_t>(std::strtoul(row[1].c_str(), nullptr, 0)) : 0;
            record.mode = row.size() > 2 ? std::atoi(row[2].c_str()) : 0;
            KebCopy(record.text, sizeof record.text, row.size() > 3 ? row[3] : "");
            KebCopy(record.address, sizeof record.address, row.size() > 4 ? row[4] : "");
        }
        // The size in bytes goes along with the count. The block is a local vector and is freed
        // when this method returns.
        return target->SetMandators(records.data(), static_cast<uint32_t>(records.size()),
                                    static_cast<uint32_t>(records.size() * sizeof(KebMandator)));
    }

    static std::string ServiceAddress(IUnknown* callback)
    {
        KebPointer<IZqKEBCB_ApplicationInfo> application(
            KebQuery<IZqKEBCB_ApplicationInfo>(callback, IID_IZqKEBCB_ApplicationInfo));
        auto info = std::make_unique<KebApplicationInfo>();
        info->size = sizeof *info;
        if (!application || FAILED(application->GetApplicationInfo(info.get())))
            return {};
        std::string address = KebText(info->serviceAddress, sizeof info->serviceAddress);
        while (!address.empty() && address.back() == '/')
            address.pop_back();
        return address;
    }

    HRESULT Upload(IUnknown* callback, KebTrace& trace)
    {
        KebPointer<IZqKEBCB_AlbumEx> list(KebQuery<IZqKEBCB_AlbumEx>(callback, IID_IZqKEBCB_AlbumEx));
        if (!list)
            return E_NOINTERFACE;
        const std::string address = ServiceAddress(callback);
        if (address.empty())
            return E_FAIL;
        // The login comes before any album call of the run. Its error is returned unchanged, so
        // the program can tell it from the general E_FAIL, and no logout follows since no session
        // was opened here.
        const HRESULT login = LogInToService(m_album, callback, KEB_ALBUM_SERVICE, address);
        if (FAILED(login))
            return login;
        KebPointer<IZqKEBCB_ExportInfoEx> exportInfo(
            KebQuery<IZqKEBCB_ExportInfoEx>(callback, IID_IZqKEBCB_ExportInfoEx));
        const bool mp4 = OffersMp4(exportInfo.get());
        trace.Line(KebTrace::kSteps, "%s", OffersPodcast(callback) ? "podcast offered, not sent" : "no podcast");
        HRESULT result = S_OK;
        int32_t groups = 0;
        list->GetAlbumCount(&groups);
        KebPointer<IZqKEBCB_Tags> tags(KebQuery<IZqKEBCB_Tags>(callback, IID_IZqKEBCB_Tags));
        // The first failing group ends the loop, but not the method: there is no return between
        // the login and the Logout below, so the session is closed after a failed upload too.
        for (int32_t group = 0; group < groups && SUCCEEDED(result); ++group)
            result = UploadGroup(*list, tags.get(), group, mp4, trace);
        m_album->Logout();
        return result;
    }

    HRESULT UploadGroup(IZqKEBCB_AlbumEx& list, IZqKEBCB_Tags* tags, int32_t group, bool mp4, KebTrace& trace)
    {
        const std::string name = AskKebText(
            [&](char* buffer, uint32_t* size) { return list.GetAlbumName(group, buffer, size); });
        int32_t albumId = 0;
        // An album of the same name is reused, so a repeated run adds to it instead of making a
        // second one. After CreateAlbum the album is looked up again, because its id is taken from
        // the service's list and not from the record passed in.
        if (!FindAlbum(name, &albumId)) {
            KebAlbum album{};
            album.size = sizeof album;
            album.folderId = kKebUploadFolder;
            KebCopy(album.name, sizeof album.name, name);
            if (FAILED(m_album->CreateAlbum(&album)) || !FindAlbum(name, &albumId))
                return E_FAIL;
        }
        int32_t items = 0;
        if (FAILED(list.GetItemCount(group, &items)))
            return E_FAIL;
        trace.Line(KebTrace::kSteps, "album \"%s\" (%d): %d items", name.c_str(), static_cast<int>(albumId),
                   static_cast<int>(items));
        // The first item that fails ends the group, and its error goes up through Upload. Items
        // sent before it are not taken back here.
        for (int32_t item = 0; item < items; ++item)
            if (const HRESULT sent = UploadItem(list, tags, group, item, albumId, mp4, trace); FAILED(sent))
                return sent;
        return S_OK;
    }

    bool FindAlbum(const std::string& name, int32_t* id)
    {
        uint32_t count = 0;
        if (FAILED(m_album->GetAlbumCount(kKebUploadFolder, &count)))
            return false;
        // Album entries are counted from 1, so the last index equals the count. An entry that
        // cannot be read is passed over, and the first match wins. Names are compared without
        // regard to case: "Holiday" finds "HOLIDAY".
        for (uint32_t index = 1; index <= count; ++index) {
            KebAlbum album{};
            if (SUCCEEDED(m_album->GetAlbumEntry(kKebUploadFolder, index, &album)) &&
                strcasecmp(KebText(album.name, sizeof album.name).c_str(), name.c_str()) == 0) {
                *id = album.id;
                return true;
            }
        }
        return false;
    }

    // The event's day the program tags the item with, or empty.
    static std::string ItemDate(IZqKEBCB_Tags* tags, int32_t group, int32_t item)
    {
        std::vector<char> record(KEB_TAG_RECORD_SIZE);
        // The size goes in as the buffer's capacity and comes back as the length filled. A record
        // too short to hold the whole date field counts as having no date.
        uint32_t size = KEB_TAG_RECORD_SIZE;
        if (!tags || FAILED(tags->GetItemTag(group, item, KEB_TAG_RECORD, record.data(), &size)) ||
            size < KEB_TAG_DATE_OFFSET + KEB_TAG_DATE_CHARS)
            return {};
        return KebText(record.data() + KEB_TAG_DATE_OFFSET, KEB_TAG_DATE_CHARS);
    }

    // The steps build on each other: the kind decides the form asked for, the program then
    // delivers a path or bytes in memory, and the file found on disk supplies the size and time
    // sent with it. A failure at any step ends the item with an error and so the whole run.
    HRESULT UploadItem(IZqKEBCB_AlbumEx& list, IZqKEBCB_Tags* tags, int32_t group, int32_t item, int32_t albumId,
                       bool mp4, KebTrace& trace)
    {
        int32_t kind = 0;
        uint32_t kindSize = sizeof kind;
        if (FAILED(list.GetItemInfo(group, item, KEB_INFO_KIND, &kind, &kindSize)))
            return E_FAIL;
        const std::string title = AskKebText(
            [&](char* buffer, uint32_t* size) { return list.GetItemInfo(group, item, KEB_INFO_TITLE, buffer, size); });
        const KebExportRequest request = RequestForKind(kind, mp4);
        auto file = std::make_unique<KebItemFile>();
        if (FAILED(list.GetItemFile(group, item, &request, title.c_str(), title.c_str(), file.get())))
            return E_FAIL;
        std::string path = KebText(file->path, sizeof file->path);
        std::string temporary;
        // Bytes in memory take precedence over a path. They are copied to a file first, since
        // UploadFile takes a path, and then given back to the list that supplied them, even when
        // the copy failed.
        if (file->result.data) {
            temporary = WriteKebTemporary(file->result);
            list.FreeData(file->result.data);
            path = temporary;
        }
        struct stat status {};
        // This test also catches a temporary file that could not be written, as its name is empty
        // then. The stat result is used again below for the size and time.
        if (path.empty() || stat(path.c_str(), &status) != 0) {
            if (!temporary.empty())
                std::remove(temporary.c_str());
            return E_FAIL;
        }
        KebItem sent{};
        sent.size = kItemStructureSize;
        KebCopy(sent.name, sizeof sent.name, UploadName(title, path));
        // The kind reported is that of the delivered form: a project video exported as MP4 is sent
        // as MP4. Only when no form was requested does the item's own kind stand.
        sent.mediaKind = request.kind ? request.kind : kind;
        sent.bytes = static_cast<uint64_t>(status.st_size);
        sent.time = static_cast<uint64_t>(status.st_mtime);
        KebCopy(sent.date, sizeof sent.date, ItemDate(tags, group, item));
        const HRESULT result = m_album->UploadFile(albumId, path.c_str(), &sent);
        trace.Line(KebTrace::kItems, "item %s (kind %d, %llu bytes): 0x%08x", sent.name,
                   static_cast<int>(sent.mediaKind), static_cast<unsigned long long>(sent.bytes),
                   static_cast<unsigned>(result));
        // The temporary file is deleted only after UploadFile has returned, whatever the result; a
        // file the program named by path is its own and stays.
        if (!temporary.empty())
            std::remove(temporary.c_str());
        return result;
    }

    // The title with the extension of the file sent (an export has its own).
    static std::string UploadName(const std::string& title, const std::string& path)
    {
        // The dot must come after the last slash to start an extension: "/tmp/a.b/clip" has none.
        // Title "Beach.avi" with file "/tmp/out.mp4" becomes "Beach.mp4", and title "Beach" gives
        // the same.
        const size_t dot = path.rfind('.'), slash = path.rfind('/');
        const std::string extension = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                          ? path.substr(dot)
                                          : "";
        const size_t titleDot = title.rfind('.');
        return (titleDot == std::string::npos ? title : title.substr(0, titleDot)) + extension;
    }

    // The count starts at 1 for the creator and is atomic, so references may be taken and dropped
    // on different threads.
    std::atomic<ULONG> m_references{1};
    IZqKEBAlbumAccess* m_album;
    KebModeRecord m_mode{};
    KebModeRecord m_portalMode{};
    // Apart from its size this record is all zero, so it lists no kinds.
    KebModeRecord m_noFilesMode{sizeof(KebModeRecord), {}, 0, {}};
};

} // namespace

// The caller receives the object's first reference and ends its life with Release.
IZqKEB* CreateKebComponent() { return new KebComponent; }

} // namespace zqkeb
