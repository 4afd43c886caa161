/*
 * Shows an online album as a tree and a thumbnail list, and downloads the checked media into a
 * local folder. Control runs from the login through reading the tree, loading the selected media
 * and fetching thumbnails to the download. The slow component calls run on workers under
 * m_treeLock; these leave the lists alone and post Mail, which the dialog's thread delivers.
 * m_goOn is both the busy mark and the stop signal, and m_generation tells mail of a replaced
 * selection from current mail. Workers have to be joined before anything they use is freed.
 */
#include "online/AlbumSyncDialog.h"

#include "ResourceIds.h"
#include "core/ConfigurationManager.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "gui/composite/ToolTip.h"
#include "gui/composite/TreeListView.h"
#include "gui/controls/ProgressCtrl.h"
#include "gui/core/DialogMenuTemplates.h"
#include "core/InstallationFiles.h"
#include "online/ContentBrowser.h"
#include "online/KebLoginDialog.h"
#include "online/OnlineHelpers.h"
#include "online/OrvexKeb.h"
#include "online/WebLinks.h"
#include "platform/mfc/WinApp.h"
#include "platform/net/UrlEncoding.h"
#include "platform/user/ImageList.h"
#include "platform/user/Window.h"
#include "shell/FileRequesters.h"
#include "shell/FlexReq.h"
#include "shell/FolderCreation.h"
#include "shell/GlobalUserInterface.h"
#include "shell/ProgramIni.h"
#include "shell/UsageCounters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <strings.h>

namespace fs = std::filesystem;
using namespace zqkeb;

namespace {

constexpr const char* kLeftName = "IDC_KEBZ_DIALOG_TREE_LEFT";
constexpr const char* kRightName = "IDC_KEBZ_DIALOG_TREE_RIGHT";
constexpr const char* kLayoutFile = "CZqKEBSyncDlg.ini";
constexpr const char* kWaitPictureFile = "Bitmaps/wait_for_server.bmp";
constexpr const char* kTreeButtonsFile = "Bitmaps/zqgui.4.0/kebz/TreeButtons.bmp";
constexpr const char* kMediaTypesFile = "Bitmaps/zqgui.4.0/kebz/MediaTypes.bmp";
constexpr const char* kCheckIconsFile = "Bitmaps/zqgui.4.0/kebz/CheckIcons.bmp";
constexpr UINT_PTR kAnimationTimer = 1;
// At 50 ms a tick, the 20 ticks of the fade-in take one second and the 40 ticks of a pulse two.
constexpr UINT kAnimationPeriodMs = 50;
constexpr int kPathBufferSize = 260;
// The skin bitmaps, their masks and the wait picture share this key colour, so all of them depend
// on its value.
constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr COLORREF kWaitBackground = RGB(255, 255, 255);
constexpr DWORD kCollisionStyle = 0x402500;
constexpr int kThumbnailWidth = 70 + 2 * 12, kThumbnailHeight = 52 + 2 * 12;

// An empty folder stays empty: a slash added to it would turn "no folder" into the root folder.
std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string IniText(const char* section, const char* key, const std::string& fallback)
{
    CProgramIni* ini = GetAppIni();
    return ini ? ini->GetIniText(section, key, fallback.c_str()) : fallback;
}

void WriteIni(const char* section, const char* key, const std::string& value)
{
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniText(section, key, value.c_str());
}

// Gives null for a null entry and for one of another class, so callers can chain it onto list
// calls and test once.
CZqKEBSyncDlgTreeViewItem* AsAlbumItem(CZQ_ZQTLCViewItem* item)
{
    return dynamic_cast<CZqKEBSyncDlgTreeViewItem*>(item);
}

// Kind 0 means there is no node. Entries of the right list carry a link to their left entry
// instead of a node, so they give 0 as well.
int NodeKind(const CZqKEBSyncDlgTreeViewItem* item) { return item && item->Node() ? item->Node()->kind : 0; }

// Makes an entry that owns the node. The text and media type are read from the node before it is
// moved into the entry.
std::unique_ptr<CZqKEBSyncDlgTreeViewItem> MakeItem(std::unique_ptr<AlbumNode> node, int side, CImageList* images)
{
    auto item = std::make_unique<CZqKEBSyncDlgTreeViewItem>();
    item->SetText(node->Name().c_str());
    item->SetSide(side);
    if (node->kind == AlbumEntryItem) {
        item->SetMediaType(node->MediaType());
        item->SetImageList(images);
    }
    item->SetNode(std::move(node));
    return item;
}

// A strip of pictures of the skin added to the list, its magenta transparent.
void AddSkinPicture(CImageList& list, const char* file)
{
    CZQ_DIB picture;
    const std::string path = CurrentProgramFolder() + file;
    // A missing picture leaves the list without images and the dialog usable; InitAlbumTreeList
    // checks the image count before it uses the tree buttons.
    if (!picture.LoadFile(path.c_str()) || picture.IsEmpty())
        return;
    HBITMAP bitmap = nullptr;
    picture.ToBitmap(&bitmap, picture.GetWidth(), picture.GetHeight(), kTransparent);
    if (!bitmap)
        return;
    // The image list copies the pixels, so the bitmap remains this function's to delete.
    ImageList_AddMasked(list.GetSafeHandle(), bitmap, kTransparent);
    ::DeleteObject(bitmap);
}

// The dialog's thumbnails, apart from the explorer's in the same cache.
std::string SyncCacheFolder() { return ProgramCacheFolder() + "/album-cache/sync/"; }

} // namespace

// What a worker hands to the dialog's thread.
struct CZqKEBSyncDlg::Mail {
    // Which fields count depends on the kind: TreeItem uses node and numbers, MediaLoaded parent
    // and media, Thumbnail generation, mediaId and path, MediaReady the generation, Message the
    // text id and DownloadDone the path. TreeDone, Progress and Wake carry nothing else.
    enum Kind {
        TreeItem,
        TreeDone,
        MediaLoaded,
        MediaReady,
        Thumbnail,
        Progress,
        Message,
        DownloadDone,
        Wake
    } kind = TreeItem;
    // The mail owns the node until delivery moves it into a list entry; mail that is dropped frees
    // it.
    std::unique_ptr<AlbumNode> node;
    // The left item a new item goes under (null: the top), or the item loaded.
    CZqKEBSyncDlgTreeViewItem* parent = nullptr;
    // Tree items are numbered so that a later one can name an earlier as its parent.
    int number = -1, parentNumber = -1;
    // The media of one album travel together, so an album's entries arrive in one step.
    std::vector<std::unique_ptr<AlbumNode>> media;
    // Checked for Thumbnail and MediaReady, which concern the current content of the right list.
    // Mail that fills the tree is valid whatever is selected.
    uint64_t generation = 0;
    int32_t mediaId = 0;
    std::string path;
    UINT message = 0;
};

// A copy of all that the worker needs, so that it does not read list entries while the dialog's
// thread may change them.
struct CZqKEBSyncDlg::DownloadJob {
    AlbumNode media;
    int32_t albumId = 0;
    std::string albumName, folderName;
    bool hasAlbum = false;
};

// The worker carries the album pointer along without following it; Deliver uses it on the dialog's
// thread. The id is copied for the component calls.
struct CZqKEBSyncDlg::MediaJob {
    CZqKEBSyncDlgTreeViewItem* album = nullptr;
    int32_t albumId = 0;
};

CZqKEBSyncDlg::CZqKEBSyncDlg(IUnknown* component, const char* syncAddress, const char* user, const char* password,
                             CWnd* parent)
    : CZQPako_BeautyDialog(IDD_ALBUM_SYNC, parent), m_syncAddress(syncAddress ? syncAddress : ""),
      m_password(password ? password : ""), m_user(user ? user : ""), m_component(component)
{
    // The dialog keeps a reference of its own, given back at the end of the destructor.
    if (m_component)
        m_component->AddRef();
    // The questions and messages go through replaceable callbacks, so the download logic does not
    // depend on a particular window. This one is called by MakeTargetPath, and its answer is
    // compared with the collision constants there.
    askCollision = [] {
        CFlexReq request(nullptr, 3);
        request.SetStyle(kCollisionStyle);
        request.SetTextId(6089);
        request.SetButtonTextId(0, 6091);
        request.SetButtonTextId(1, 6090);
        request.SetButtonTextId(2, 1583);
        return request.DoModal();
    };
    showMessage = [](UINT id) { ShowMessageId(id, MB_OK); };
    askLogin = [this](KebCredentials* login, int32_t* save, const KebServiceRecord* service) {
        return AskUserData(login, save, this, service);
    };
}

CZqKEBSyncDlg::~CZqKEBSyncDlg()
{
    // Every worker ends before anything it may touch goes.
    m_goOn = false;
    JoinWorkers();
    // Logging out has to follow the joining, because a worker may still be inside a call on this
    // interface.
    if (m_sync) {
        m_sync->Logout();
        m_sync->Release();
    }
    StopWaitAnimation();
    m_waitPicture.reset();
    {
        std::lock_guard lock(m_mailLock);
        m_mail.clear();
    }
    // The right list is emptied first: its entries link to entries of the left list, which must
    // not go before them.
    if (m_right)
        m_right->DeleteAllItems();
    if (m_left)
        m_left->DeleteAllItems();
    if (m_component)
        m_component->Release();
}

// Hands out the three callback interfaces the component may ask for. The casts matter, since each
// base class can lie at another address within the object. For any other id the result is null and
// E_FAIL.
HRESULT CZqKEBSyncDlg::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_FAIL;
    if (iid == IID_IZqKEBCB_SyncInfo)
        *object = static_cast<IZqKEBCB_SyncInfo*>(this);
    else if (iid == IID_IZqUserDataCB)
        *object = static_cast<IZqUserDataCB*>(this);
    else if (iid == IID_IZqKEBCB_GetProductInfo)
        *object = static_cast<IZqKEBCB_GetProductInfo*>(this);
    else
        return *object = nullptr, E_FAIL;
    AddRef();
    return S_OK;
}

ULONG CZqKEBSyncDlg::Release()
{
    // The opener keeps the first reference and destroys the dialog itself.
    const ULONG left = --m_references;
    return left;
}

HRESULT CZqKEBSyncDlg::GetMandant(char* buffer, uint32_t size) { return CopyKebMandant(buffer, size); }

// The component shows its own progress through the program's display.
HRESULT CZqKEBSyncDlg::GetProgressCallback(void** callback)
{
    if (!callback)
        return E_FAIL;
    *callback = static_cast<IZQUserInterfaceCallback*>(&GetGlobalUserInterface());
    return S_OK;
}

HRESULT CZqKEBSyncDlg::GetUserData(KebCredentials* credentials, int32_t* result, int32_t,
                                   const KebServiceRecord* service)
{
    if (!credentials || !askLogin)
        return E_INVALIDARG;
    return askLogin(credentials, result, service);
}

HRESULT CZqKEBSyncDlg::GetProductInfo(void* info)
{
    COrvexKeb bridge(0);
    return bridge.GetProductInfo(info);
}

// ---- downloading: names, folders, space and progress ----

std::string CZqKEBSyncDlg::ExtensionOfMediaType(int32_t type)
{
    // An unknown type gives no extension, which makes MakeTargetPath return an empty path and the
    // download skip that medium.
    switch (type) {
    case AlbumMediaPicture: return ".jpg";
    case AlbumMediaAudio: return ".mp3";
    case AlbumMediaVideo: return ".wmv";
    case AlbumMediaFlashVideo: return ".flv";
    default: return {};
    }
}

void CZqKEBSyncDlg::SetDownloadFolder(const std::string& folder) { m_downloadFolder = WithSlash(folder); }

// Builds the local path for one medium, or returns empty when it is to be skipped. It settles the
// extension, has PrepareTargetFolders place the file below folder and album, and handles a file
// that exists already.
std::string CZqKEBSyncDlg::MakeTargetPath(const std::string& folder, const std::string& album, const std::string& media,
                                          const std::string& extension)
{
    if (m_downloadFolder.empty() || album.empty() || media.empty())
        return {};
    std::string base = SafeNameComponent(media), ownExtension;
    // A dot at the very start is no extension, so a name such as ".jpg" keeps its whole text as
    // the base.
    if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) {
        ownExtension = base.substr(dot);
        base.resize(dot);
    }
    static const char* const kKnown[] = {".jpg", ".mp3", ".wmv", ".flv"};
    const bool known = std::any_of(std::begin(kKnown), std::end(kKnown),
                                   [&](const char* k) { return strcasecmp(ownExtension.c_str(), k) == 0; });
    std::string chosen;
    // The name's own extension survives when it is a known one that matches the type, ignoring
    // case: "Beach.JPG" with ".jpg" stays "Beach.JPG". Otherwise the type decides: "clip.avi" with
    // ".wmv" becomes "clip.wmv".
    if (known && strcasecmp(ownExtension.c_str(), extension.c_str()) == 0)
        chosen = ownExtension;
    else if (!extension.empty())
        chosen = extension;
    else
        return {};
    // A provisional path directly in the download folder; PrepareTargetFolders takes the file name
    // from it and replaces the path with the final one.
    std::string path = m_downloadFolder + base + chosen;
    // The answer 1 means that the file is there already; with any other answer the path is used
    // without a question.
    if (PrepareTargetFolders(folder, album, &path) != 1)
        return path;
    // The answer is remembered for the run. Once m_askOnCollision is cleared, later collisions are
    // decided by the stored answer; DownloadCheckedMedia sets it again for the next run.
    if (m_askOnCollision && askCollision)
        m_collisionAnswer = askCollision();
    switch (m_collisionAnswer) {
    case kOnlyNewFiles:
    // Both answers skip this file and all later ones that exist, while new files are still
    // fetched.
    case kCancelled: m_askOnCollision = false; return {};
    case kOverwrite: {
        std::error_code ignored;
        fs::remove(path, ignored);
        m_askOnCollision = false;
        return path;
    }
    default: return path;
    }
}

// Creates the folders for folder name and album and rewrites the path to lie in them. It returns 1
// when the target file exists. A return of 0 covers a new file and also the early exits, which
// leave the path as it was.
int CZqKEBSyncDlg::PrepareTargetFolders(const std::string& folder, const std::string& album, std::string* path)
{
    if (!path || m_downloadFolder.empty() || album.empty() || path->empty())
        return 0;
    const std::string name = fs::path(*path).filename().string();
    // The key for the folders prepared last. The zero character between the parts keeps "ab" + "c"
    // apart from "a" + "bc".
    std::string parts = m_downloadFolder;
    for (const std::string* part : {&folder, &album})
        parts.append(1, '\0').append(*part);
    // Media of the same album follow one another, so the folder made for the last one is used
    // again, provided it still exists on disk.
    const bool prepared = parts == m_preparedParts && fs::is_directory(m_preparedBase);
    std::string base = prepared ? m_preparedBase : m_downloadFolder;
    // An empty part adds no level: folder "Trips" and album "Rome" give ".../Trips/Rome/", an
    // album without a folder name gives ".../Rome/".
    for (const std::string* part : {&folder, &album}) {
        if (prepared || part->empty())
            continue;
        const std::string next = base + SafeNameComponent(*part) + "/";
        // The names come from the album service, so the combined path is tested before anything is
        // created; it must stay below the download folder.
        if (!IsPathInsideFolder(next.c_str(), m_downloadFolder.c_str()))
            return 0;
        if (!fs::is_directory(next) && !CreateDirectoryTree(next))
            return 0;
        base = next;
    }
    std::string full = base + SafeNameComponent(name);
    if (full.empty() || (!prepared && !fs::is_directory(base)) ||
        !IsPathInsideFolder(full.c_str(), m_downloadFolder.c_str()))
        return 0;
    // Remembered only now, when all checks have passed, so that a failed attempt cannot be taken
    // for a prepared folder.
    m_preparedParts = std::move(parts);
    m_preparedBase = base;
    *path = full;
    return fs::exists(full) ? 1 : 0;
}

bool CZqKEBSyncDlg::HasFreeSpaceFor(int64_t size) const
{
    // A size of 0 passes without asking the drive. For other sizes, 0 or negative free bytes count
    // as no space.
    if (size == 0)
        return true;
    const LONGLONG free = GetDriveFreeBytes(m_downloadFolder.c_str());
    return free > 0 && free >= size;
}

std::string CZqKEBSyncDlg::FormatSize(int64_t bytes)
{
    double value = static_cast<double>(bytes);
    int divisions = 0;
    // Divides by 1024 until the value falls below it: 1536 gives one division and "1.50 KB",
    // 1048576 gives two and "1.00 MB". Values under 1024 or beyond the TB step are shown as a
    // plain number of bytes.
    while (value / 1024.0 >= 1.0) {
        value /= 1024.0;
        ++divisions;
    }
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    if (divisions < 1 || divisions > 4)
        return std::to_string(bytes);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", value, kUnits[divisions - 1]);
    return text;
}

// Builds the status line with the remaining time, or returns empty while an input is 0 or out of
// range. The elapsed time is measured in whole seconds, so a download shows no text in its first
// second.
std::string CZqKEBSyncDlg::FormatProgressText(int64_t position, int64_t maximum, double elapsed, int64_t total) const
{
    if (maximum == 0 || position == 0 || elapsed == 0 || total == 0 || position > maximum)
        return {};
    // The component counts in units of its own, so its share is applied to the file size. Position
    // 50 of 100 with 2000000 bytes after 10 seconds gives 1000000 bytes done, 100000 a second and
    // "00:00:10" left.
    const auto done = static_cast<int64_t>(static_cast<double>(position) * static_cast<double>(total) /
                                           static_cast<double>(maximum));
    if (done == 0)
        return {};
    const double rate = static_cast<double>(done) / elapsed;
    if (rate == 0)
        return {};
    const auto seconds = static_cast<int64_t>(static_cast<double>(total - done) / rate);
    char time[48];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
    std::string name;
    {
        std::lock_guard lock(m_textLock);
        name = m_shownFileName;
    }
    // The text resource serves as the format and has to take exactly four strings in this order:
    // name, bytes done, total size and time.
    const std::string format = LoadStringChecked(6562);
    char text[1024];
    std::snprintf(text, sizeof text, format.c_str(), name.c_str(), FormatSize(done).c_str(), FormatSize(total).c_str(),
                  time);
    return text;
}

// Progress callback for the component. It touches no window: it stores the figures and the text
// and asks for one mail. The result follows m_goOn, which is how a stop by the user reaches a
// running transfer.
HRESULT CZqKEBSyncDlg::CheckContinuePaint(int32_t position, int32_t maximum)
{
    if (position > maximum)
        return E_FAIL;
    // The maximum only grows here, so a smaller value reported later does not shrink the bar's
    // range.
    if (m_progressMaximum < maximum)
        m_progressMaximum = maximum;
    m_progressPosition = position;
    const int64_t now = std::time(nullptr);
    m_lastReportTime = now;
    const double elapsed = std::difftime(static_cast<time_t>(now), static_cast<time_t>(m_startTime.load()));
    const std::string text = FormatProgressText(position, maximum, elapsed, m_currentSize);
    {
        std::lock_guard lock(m_textLock);
        m_statusText = text;
    }
    PostProgress();
    return m_goOn ? S_OK : E_FAIL;
}

void CZqKEBSyncDlg::PostProgress()
{
    // The bar and the text show the latest state when the mail arrives:
    // one waiting mail is enough, however often the component reports.
    if (m_progressPending.exchange(true))
        return;
    auto mail = std::make_unique<Mail>();
    mail->kind = Mail::Progress;
    Post(std::move(mail));
}

// Opacity of the wait picture at a timer tick: it rises from 0 to 1 over 20 ticks, then swings
// between 1 and 0.5 with a period of 40. Tick 30 gives 0.75, tick 40 gives 0.5 and tick 50 gives
// 0.75 again.
double CZqKEBSyncDlg::WaitOpacity(int tick)
{
    if (tick <= 20)
        return tick * 0.05;
    const int t = (tick - 20) % 40;
    return t < 20 ? 1.0 - 0.025 * t : 0.5 + 0.025 * (t - 20);
}

// Null without a window, or when the layout has put another kind of control in that place; callers
// then leave the bar out.
CZQ_ProgressCtrl* CZqKEBSyncDlg::ProgressBar()
{
    return m_hWnd ? dynamic_cast<CZQ_ProgressCtrl*>(GetDlgItem(IDC_KEBZ_UPDATE_PROGRESS)) : nullptr;
}

// ---- workers and their mail ----

template <class Work>
void CZqKEBSyncDlg::StartWorker(Work work)
{
    // Counted before the thread starts, so that WaitForWorkers cannot see 0 between the start and
    // the first step of the work.
    ++m_running;
    m_workers.emplace_back([this, work = std::move(work)]() mutable {
        work();
        auto done = std::make_unique<Mail>();
        done->kind = Mail::Wake;
        // Lowered before the last mail is posted: whoever that mail wakes finds the count already
        // down.
        --m_running;
        Post(std::move(done));
    });
}

// Blocks until all workers have ended, so callers that cannot wait for the full work clear m_goOn
// first. It must run on the dialog's thread, as a thread cannot join itself. A worker's last mail
// is merely queued, so it does not wait for this thread.
void CZqKEBSyncDlg::JoinWorkers()
{
    for (std::thread& worker : m_workers)
        if (worker.joinable())
            worker.join();
    m_workers.clear();
}

// May be called from any thread. Mail is queued before the window is told, so the message finds it
// there. Without a window it stays queued until DeliverMail is called directly.
void CZqKEBSyncDlg::Post(std::unique_ptr<Mail> mail)
{
    {
        std::lock_guard lock(m_mailLock);
        m_mail.push_back(std::move(mail));
    }
    if (m_hWnd)
        ::PostMessage(m_hWnd, WM_ALBUM_SYNC_MAIL, 0, 0);
}

void CZqKEBSyncDlg::DeliverMail()
{
    for (;;) {
        std::unique_ptr<Mail> mail;
        {
            std::lock_guard lock(m_mailLock);
            if (m_mail.empty())
                return;
            // Taken off the queue before delivery and with the lock released afterwards, because a
            // delivery can start workers that post, or come back to DeliverMail through
            // ClearMediaList.
            mail = std::move(m_mail.front());
            m_mail.pop_front();
        }
        Deliver(*mail);
    }
}

// Keeps handling window messages until no worker is left and the mail queue is empty. A delivery
// can start the next worker, as the end of a media load starts the thumbnails, so the state is
// tested again after delivering.
void CZqKEBSyncDlg::WaitForWorkers()
{
    for (;;) {
        const bool running = m_running > 0;
        if (!running)
            JoinWorkers();
        DeliverMail();
        if (!running && m_running == 0) {
            std::lock_guard lock(m_mailLock);
            if (m_mail.empty() && m_workers.empty())
                return;
        }
        MSG message;
        // Ends the wait on a quit message or an error as well, even if workers are still running.
        if (::GetMessage(&message, nullptr, 0, 0) <= 0)
            return;
        ::TranslateMessage(&message);
        ::DispatchMessage(&message);
    }
}

void CZqKEBSyncDlg::Deliver(Mail& mail)
{
    switch (mail.kind) {
    case Mail::TreeItem: {
        if (!m_left || !mail.node)
            return;
        const bool folder = mail.node->kind == AlbumEntryFolder;
        auto item = MakeItem(std::move(mail.node), CZqKEBSyncDlgTreeViewItem::kLeftSide, &m_mediaImages);
        CZqKEBSyncDlgTreeViewItem* parent = nullptr;
        // Numbers are turned into entries here because the builder cannot know list pointers: a
        // folder posted as 0 is found again when an album names 0 as its parent. Without a usable
        // parent the entry goes to the top.
        if (mail.parentNumber >= 0 && size_t(mail.parentNumber) < m_treeItems.size())
            parent = m_treeItems[size_t(mail.parentNumber)];
        CZqKEBSyncDlgTreeViewItem* placed = item.get();
        // The list takes the entry over only when the insertion succeeds; otherwise the unique_ptr
        // still owns and frees it.
        if (!m_left->InsertItem(item.get(), parent, nullptr))
            placed = nullptr;
        else
            item.release(); // the list owns it
        if (mail.number >= 0) {
            m_treeItems.resize(std::max(m_treeItems.size(), size_t(mail.number) + 1), nullptr);
            // A failed insertion is recorded as null, so the children of that entry find no parent
            // and do not follow a dangling pointer.
            m_treeItems[size_t(mail.number)] = placed;
        }
        // What the user chose while the tree comes in stays chosen.
        if (placed && folder && !parent && !m_shown)
            SelectInCode(placed);
        return;
    }
    case Mail::TreeDone: RestoreSelection(); return;
    case Mail::MediaLoaded: {
        if (!mail.parent || !m_left)
            return;
        // The number of media really read replaces the count from the album's own record.
        if (mail.parent->Node())
            mail.parent->Node()->SetMediaCount(static_cast<uint32_t>(mail.media.size()));
        for (auto& node : mail.media) {
            auto item = MakeItem(std::move(node), CZqKEBSyncDlgTreeViewItem::kLeftSide, &m_mediaImages);
            if (m_left->InsertItem(item.get(), mail.parent, nullptr))
                item.release();
        }
        return;
    }
    case Mail::Thumbnail: {
        // The selection has changed since this was fetched, so the tile it was meant for is gone.
        if (mail.generation != m_generation || !m_right)
            return;
        for (CZQ_ZQTLCViewItem* at = m_right->GetItemAt(0); at; at = m_right->GetNextItem(at)) {
            auto* item = AsAlbumItem(at);
            // Looks for the first tile of this medium that has no picture yet. If the medium is
            // shown twice, the second mail therefore reaches the second tile.
            if (item && item->Link() && item->Link()->Node() && item->Link()->Node()->Id() == mail.mediaId &&
                !item->Thumbnail()) {
                item->LoadThumbnail(mail.path);
                m_right->RedrawItem(item);
                break;
            }
        }
        return;
    }
    case Mail::Progress: {
        // Cleared before the state is read: a report that comes in after this posts a new mail, so
        // the last state is not missed.
        m_progressPending = false;
        std::string text;
        {
            std::lock_guard lock(m_textLock);
            text = m_statusText;
        }
        if (CZQ_ProgressCtrl* bar = ProgressBar()) {
            int lower = 0, upper = 0;
            bar->GetRange(&lower, &upper);
            if (upper < m_progressMaximum)
                bar->SetRange32(0, static_cast<int>(m_progressMaximum.load()));
            bar->SetPos(static_cast<int>(m_progressPosition.load()));
        }
        ::SetDlgItemText(m_hWnd, IDC_KEBZ_DOWNLOAD_STATUS_TEXT, text.c_str());
        return;
    }
    case Mail::Message:
        if (showMessage)
            showMessage(mail.message);
        return;
    case Mail::MediaReady:
        // An abandoned load still posts this mail; the test keeps it from filling the list of the
        // newer selection.
        if (mail.generation != m_generation)
            return;
        StopWaitAnimation();
        FillMediaList();
        return;
    case Mail::DownloadDone:
        // A run that saved nothing has an empty path, and the folder of an earlier run is then
        // kept for the opener to show.
        if (!mail.path.empty())
            m_lastDownloadFolder = mail.path;
        SaveSelection();
        RefreshSelectAllText();
        return;
    case Mail::Wake: return;
    }
}

// ---- opening and connecting ----

BOOL CZqKEBSyncDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // The folder saved by ChooseDownloadFolder wins over the album's default; the general download
    // directory is the last resort.
    SetDownloadFolder(IniText("kebz", "download_path", GetAlbumDownloadFolder()));
    if (m_downloadFolder.empty())
        SetDownloadFolder(GetDownloadDirectory() ? GetDownloadDirectory() : "");
    std::error_code ignored;
    if (!m_downloadFolder.empty())
        fs::create_directory(m_downloadFolder, ignored);
    // The thumbnails live in the program's own cache; only its files go.
    m_cacheFolder = SyncCacheFolder();
    if (fs::is_directory(m_cacheFolder)) {
        for (const auto& entry : fs::directory_iterator(m_cacheFolder, ignored))
            if (entry.is_regular_file(ignored))
                fs::remove(entry.path(), ignored);
    } else {
        fs::create_directories(m_cacheFolder, ignored);
    }
    // The login comes before the layout, so that a refused login closes the dialog with -1 before
    // any list is built.
    if (!ConnectToAlbum()) {
        EndDialog(-1);
        return FALSE;
    }
    // The two lists are created in the listener's callbacks while the layout loads, so the names
    // and the listener have to be registered before it.
    RegisterControlName(kLeftName, IDC_KEBZ_DIALOG_TREE_LEFT, nullptr, nullptr);
    RegisterControlName(kRightName, IDC_KEBZ_DIALOG_TREE_RIGHT, nullptr, nullptr);
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    if (!LoadDialogLayout(kLayoutFile, false)) {
        EndDialog(-1);
        return FALSE;
    }
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    RefreshDownloadPathText();
    CenterWindow(AfxGetMainWnd());
    if (HWND restore = ::GetDlgItem(m_hWnd, IDC_TITLE_RESTORE))
        ::ShowWindow(restore, SW_HIDE);
    m_waitPicture = std::make_unique<CZQ_DIB>();
    const std::string wait = CurrentProgramFolder() + kWaitPictureFile;
    // The picture is optional; without it the pointer stays null and the dialog works on.
    if (!m_waitPicture->LoadFile(wait.c_str()) || m_waitPicture->IsEmpty())
        m_waitPicture.reset();
    StartWaitAnimation();
    // Marks the dialog busy before the worker starts, so OnDownload refuses to run while the tree
    // is being read.
    m_goOn = true;
    StartWorker([this] { BuildAlbumTree(); });
    if (CZQ_ProgressCtrl* bar = ProgressBar()) {
        bar->SetRange32(0, 100);
        bar->SetPos(0);
    }
    RefreshSelectAllText();
    return TRUE;
}

// Logs in to the album and keeps the access interface in m_sync. The accounts interface is needed
// for the login data alone and is released before returning. False leaves the dialog without a
// connection, and OnInitDialog closes it.
bool CZqKEBSyncDlg::ConnectToAlbum()
{
    void* found = nullptr;
    IZqKEBAccounts* accounts = nullptr;
    if (m_component && SUCCEEDED(m_component->QueryInterface(IID_IZqKEBAlbumAccess, &found)) && found)
        m_sync = static_cast<IZqKEBAlbumAccess*>(found);
    found = nullptr;
    if (m_component && SUCCEEDED(m_component->QueryInterface(IID_IZqKEBAccounts, &found)) && found)
        accounts = static_cast<IZqKEBAccounts*>(found);
    // Both interfaces are needed; if one is missing, the other is given back and m_sync is reset,
    // so the destructor does not release it again.
    if (!m_sync || !accounts) {
        if (m_sync)
            m_sync->Release();
        if (accounts)
            accounts->Release();
        m_sync = nullptr;
        m_user.clear();
        m_password.clear();
        return false;
    }
    uint8_t key[128] = {};
    accounts->GetServiceKey(KEB_ALBUM_SERVICE, key, sizeof key);
    auto login = std::make_unique<KebCredentials>();
    login->size = sizeof(KebCredentials);
    // The fields have a fixed size and may be filled to the last byte without a terminator, so the
    // length is limited to the field.
    const auto take = [&] {
        m_user.assign(login->email, strnlen(login->email, sizeof login->email));
        m_password.assign(login->password, strnlen(login->password, sizeof login->password));
    };
    // Stored login data replaces what the constructor received. When there is none, the login is
    // tried with the constructor's values.
    if (SUCCEEDED(accounts->GetCredentials(this, login.get(), 0, key, 0, kCredentialsStored)))
        take();
    auto parameters = std::make_unique<KebLoginParameters>();
    parameters->size = sizeof(KebLoginParameters);
    if (SUCCEEDED(accounts->GetLoginParameters(this, parameters.get(), 0, key, 0, 1))) {
        const std::string address(parameters->address, strnlen(parameters->address, sizeof parameters->address));
        if (!address.empty())
            m_syncAddress = address;
        // At most 10 pairs are read, whatever count the component reports.
        for (uint32_t at = 0; at < std::min<uint32_t>(parameters->count, 10); ++at) {
            const KebLoginParameter& pair = parameters->parameters[at];
            AppendUrlParameter(m_syncAddress, std::string(pair.name, strnlen(pair.name, sizeof pair.name)).c_str(),
                               std::string(pair.value, strnlen(pair.value, sizeof pair.value)));
        }
    }
    bool connected = false;
    // Repeats until a login succeeds or no new login data is given. Each refusal asks for fresh
    // data with the "refused" reason.
    for (;;) {
        if (SUCCEEDED(m_sync->Login(this, m_syncAddress.c_str(), m_user.c_str(), m_password.c_str()))) {
            connected = true;
            break;
        }
        *login = {};
        // Clearing the record has wiped its size as well, so it has to be set again before the
        // next call.
        login->size = sizeof(KebCredentials);
        if (FAILED(accounts->GetCredentials(this, login.get(), 0, key, 0, kCredentialsRefused))) {
            m_user.clear();
            m_password.clear();
            break;
        }
        take();
    }
    // The password is the component's to keep, not the dialog's.
    std::fill(m_password.begin(), m_password.end(), '\0');
    m_password.clear();
    *login = {};
    accounts->Release();
    return connected;
}

// ---- the lists ----

void CZqKEBSyncDlg::OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object)
{
    if (!object)
        return;
    std::unique_ptr<CZqKEBSyncDlgBaseListbox>* slot = name == kLeftName    ? &m_left
                                                      : name == kRightName ? &m_right
                                                                           : nullptr;
    // Other control names are left to other listeners, and a list that exists already is not
    // replaced.
    if (!slot || *slot)
        return;
    *slot = std::make_unique<CZqKEBSyncDlgBaseListbox>();
    (*slot)->CZQ_ZQTLCBaseListboxListenerAccu::AddListener(static_cast<CZQ_ZQTLCBaseListboxListener*>(this), 0);
    *object = slot->get();
}

void CZqKEBSyncDlg::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                          const RECT& rect, bool, HWND* window, int* id,
                                          CZQControlTemplateCacheEntry* templateFile)
{
    // The control was made in OnCreateUnknownControl; here it gets its window, position and look.
    // Window and id are reported back to the layout.
    const bool left = name == kLeftName;
    CZqKEBSyncDlgBaseListbox* list = left ? m_left.get() : name == kRightName ? m_right.get() : nullptr;
    if (!list || !window || !id)
        return;
    const int control = left ? IDC_KEBZ_DIALOG_TREE_LEFT : IDC_KEBZ_DIALOG_TREE_RIGHT;
    RECT place = rect;
    // When the layout gives no rectangle, the place of the template's control is used, converted
    // from screen to dialog coordinates.
    if (HWND placeholder = ::GetDlgItem(m_hWnd, control); placeholder && ::IsRectEmpty(&rect)) {
        ::GetWindowRect(placeholder, &place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    }
    InitAlbumTreeList(left ? 1 : 2, list, place);
    tagsZQTLCViewTemplate settings;
    if (templateFile && LoadTreeListViewTemplate(templateFile, templateName.c_str(), &settings))
        list->ApplyViewSettings(&settings);
    *id = control;
    *window = list->GetSafeHwnd();
}

void CZqKEBSyncDlg::OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool)
{
    std::unique_ptr<CZqKEBSyncDlgBaseListbox>* slot = name == kLeftName    ? &m_left
                                                      : name == kRightName ? &m_right
                                                                           : nullptr;
    if (!slot || !*slot)
        return;
    // Both lists depend on the workers' results, so these are stopped for either one. After that
    // the entries go while the list's window still exists, then the window, then the object.
    m_goOn = false;
    JoinWorkers();
    (*slot)->DeleteAllItems();
    if ((*slot)->GetSafeHwnd())
        (*slot)->DestroyWindow();
    slot->reset();
}

// Sets up the tree for kind 1 and the thumbnail list for any other kind. The image lists are
// members handed over by address, so they must outlive both views and their entries.
void CZqKEBSyncDlg::InitAlbumTreeList(int kind, CZqKEBSyncDlgBaseListbox* list, const RECT& rect)
{
    LOGFONT font{};
    font.lfHeight = 15;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_STRING_PRECIS;
    font.lfClipPrecision = CLIP_STROKE_PRECIS;
    font.lfQuality = ANTIALIASED_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(font.lfFaceName, "Arial");
    if (kind == 1) {
        // Filled once: if the layout creates the list again, the existing images are kept.
        if (!m_leftImages.GetSafeHandle()) {
            m_leftImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
            AddSkinPicture(m_leftImages, kTreeButtonsFile);
        }
        // Create reports success with 0.
        if (list->Create(this, IDC_KEBZ_DIALOG_TREE_LEFT, rect) != 0)
            return;
        list->SetNotifyWindow(this);
        if (CZQ_ZQTLCView* view = list->GetView()) {
            view->SetViewMode(0);
            // The skin's buttons for collapsed and expanded entries.
            if (m_leftImages.GetImageCount() >= 2)
                view->SetExpandIcons(true, &m_leftImages);
            font.lfWeight = 500;
            view->SetFont(&font);
        }
    } else {
        if (!m_mediaImages.GetSafeHandle()) {
            m_mediaImages.Create(48, 36, ILC_COLOR24 | ILC_MASK, 0, 1);
            AddSkinPicture(m_mediaImages, kMediaTypesFile);
            m_checkImages.Create(12, 12, ILC_COLOR24 | ILC_MASK, 0, 1);
            AddSkinPicture(m_checkImages, kCheckIconsFile);
        }
        if (list->Create(this, IDC_KEBZ_DIALOG_TREE_RIGHT, rect) != 0)
            return;
        list->SetNotifyWindow(this);
        if (CZQ_ZQTLCView* view = list->GetView()) {
            view->SetViewMode(4);
            view->SetItemExtent(kThumbnailWidth, kThumbnailHeight);
            font.lfWeight = 700;
            view->SetFont(&font);
            view->SetCheckIcons(1, &m_checkImages, 4, 1, 1, 4);
        }
        // Lets the check marks follow the selection, so choosing tiles also marks them for the
        // download.
        list->SetCheckFollowsSelection(true);
    }
}

// ---- the tree and the selection ----

void CZqKEBSyncDlg::BuildAlbumTree()
{
    // Held for the whole build, so a load or download started meanwhile does not mix its component
    // calls with these.
    std::lock_guard lock(m_treeLock);
    int number = 0;
    // Posts an entry and returns its number, which its children then pass as their parent number.
    // For example, a folder gets 0, its first album 1 and that album's first medium 2.
    const auto post = [&](std::unique_ptr<AlbumNode> node, int parentNumber) {
        auto mail = std::make_unique<Mail>();
        mail->kind = Mail::TreeItem;
        mail->node = std::move(node);
        mail->number = number;
        mail->parentNumber = parentNumber;
        Post(std::move(mail));
        return number++;
    };
    uint32_t folders = 0;
    if (m_sync && SUCCEEDED(m_sync->GetFolderCount(&folders))) {
        bool failed = false;
        // The component counts entries from 1. An error ends the reading, but what was posted so
        // far stays in the tree and TreeDone still follows.
        for (uint32_t i = 1; i <= folders && !failed; ++i) {
            auto folder = std::make_unique<AlbumNode>(AlbumEntryFolder);
            if (m_sync->GetFolderEntry(i, &folder->folder) != S_OK)
                break;
            // Read before the node is moved into the mail; the pointer is empty after that.
            const int32_t folderId = folder->folder.id;
            // A folder of id 0 is no folder of its own: its albums stand at the top.
            const int folderNumber = folderId != 0 ? post(std::move(folder), -1) : -1;
            uint32_t albums = 0;
            if (m_sync->GetAlbumCount(folderId, &albums) != S_OK)
                break;
            for (uint32_t j = 1; j <= albums && !failed; ++j) {
                auto album = std::make_unique<AlbumNode>(AlbumEntryAlbum);
                if (m_sync->GetAlbumEntry(folderId, j, &album->album) != S_OK) {
                    failed = true;
                    break;
                }
                const uint32_t media = album->MediaCount();
                const int32_t albumId = album->album.id;
                const int albumNumber = post(std::move(album), folderNumber);
                uint32_t listed = 0;
                if (media > 0 && m_sync->GetAlbumItemCount(albumId, &listed) != S_OK)
                    failed = true;
                // The album's own count and the count of listed items can differ, and the smaller
                // one is used: 12 against 10 reads 10.
                for (uint32_t k = 1; k <= std::min(media, listed) && !failed; ++k) {
                    auto node = std::make_unique<AlbumNode>(AlbumEntryItem);
                    // The record states its own size, so this has to be set before the component
                    // fills it.
                    node->item.size = kItemStructureSize;
                    if (m_sync->GetAlbumItem(albumId, k, &node->item) != S_OK)
                        failed = true;
                    else
                        post(std::move(node), albumNumber);
                }
            }
        }
    }
    auto done = std::make_unique<Mail>();
    done->kind = Mail::TreeDone;
    Post(std::move(done));
}

// Finds the entry SaveSelection stored in the program settings, or null. Kind and id must both
// match, so an album with the number of a remembered folder is not mistaken for it.
CZqKEBSyncDlgTreeViewItem* CZqKEBSyncDlg::FindSavedSelection() const
{
    const int32_t id = GetAppIni() ? GetAppIni()->GetIniInt("kebz", "id", 0) : 0;
    const std::string type = IniText("kebz", "type", "");
    if (id == 0 || type.empty() || !m_left)
        return nullptr;
    const int kind = type == "media"    ? AlbumEntryItem
                     : type == "album"  ? AlbumEntryAlbum
                     : type == "folder" ? AlbumEntryFolder
                                        : 0;
    for (CZQ_ZQTLCViewItem* at = m_left->GetItemAt(0); at; at = m_left->GetNextItem(at)) {
        auto* item = AsAlbumItem(at);
        if (item && NodeKind(item) == kind && item->Node()->Id() == id)
            return item;
    }
    return nullptr;
}

void CZqKEBSyncDlg::RestoreSelection()
{
    if (m_shown)
        return; // the user chose before the tree was whole
    // Without a remembered item the right list shows what the tree left
    // highlighted, so that both lists agree.
    CZqKEBSyncDlgTreeViewItem* item = FindSavedSelection();
    if (!item && m_left)
        item = AsAlbumItem(m_left->GetFirstSelectedItem());
    if (!item) {
        StopWaitAnimation();
        return;
    }
    SelectInCode(item);
    // Needed as a separate step because a selection made in code is ignored by OnSelectionChanged.
    LoadSelection(item);
}

void CZqKEBSyncDlg::SelectInCode(CZqKEBSyncDlgTreeViewItem* item)
{
    // The list reports this selection like a click; it is no choice of the
    // user's and loads nothing by itself.
    m_selectingInCode = true;
    m_left->SelectItem(item, true, false);
    m_selectingInCode = false;
}

void CZqKEBSyncDlg::SaveSelection()
{
    auto* item = m_left ? AsAlbumItem(m_left->GetFirstSelectedItem()) : nullptr;
    // Falls back to the entry whose media are shown when the tree has no selection. With neither,
    // id 0 and an empty type are written, which FindSavedSelection reads as nothing remembered.
    if (!item)
        item = m_shown;
    const int kind = NodeKind(item);
    const char* type = kind == AlbumEntryItem     ? "media"
                       : kind == AlbumEntryAlbum  ? "album"
                       : kind == AlbumEntryFolder ? "folder"
                                                  : "";
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniInt("kebz", "id", *type ? item->Node()->Id() : 0, nullptr);
    WriteIni("kebz", "type", type);
}

// A choice in the left tree loads its media. A change in the right list just decides what the
// select-all button says, and that is skipped while work is running.
bool CZqKEBSyncDlg::OnSelectionChanged(const CZQ_Sender& sender, int)
{
    if (m_left && sender.m_nID == IDC_KEBZ_DIALOG_TREE_LEFT) {
        if (m_selectingInCode)
            return true;
        if (auto* item = AsAlbumItem(m_left->GetFirstSelectedItem()))
            LoadSelection(item);
        return true;
    }
    if (m_right && sender.m_nID == IDC_KEBZ_DIALOG_TREE_RIGHT && !m_goOn) {
        m_selectAll = 0;
        CZQ_ZQTLCView* view = m_right->GetView();
        // One checked tile is enough to turn the button to its other state.
        for (CZQ_ZQTLCViewItem* at = m_right->GetItemAt(0); view && at; at = m_right->GetNextItem(at))
            if (view->IsItemChecked(at)) {
                m_selectAll = 1;
                break;
            }
        RefreshSelectAllText();
        return true;
    }
    return false;
}

// Replaces the content of the right list: stops the old work, collects the albums not read yet and
// starts a worker for them. The list itself is filled later, when MediaReady arrives.
void CZqKEBSyncDlg::LoadSelection(CZqKEBSyncDlgTreeViewItem* item)
{
    // Chosen before the clearing waits for the tree builder and hands over
    // its last items, so that these leave the choice alone.
    m_shown = item;
    ClearMediaList();
    StartWaitAnimation();
    std::vector<MediaJob> jobs;
    // Albums that already have children are not loaded again. A folder with id 0 holds media
    // directly and is treated like an album.
    const auto wants = [&](CZqKEBSyncDlgTreeViewItem* at) {
        if (NodeKind(at) == AlbumEntryAlbum || (NodeKind(at) == AlbumEntryFolder && at->Node()->Id() == 0))
            if (!m_left->GetChildItem(at))
                jobs.push_back(MediaJob{at, at->Node()->Id()});
    };
    // A real folder is loaded through the albums below it; a single medium needs no job at all.
    if (NodeKind(item) == AlbumEntryFolder && item->Node()->Id() != 0) {
        for (CZQ_ZQTLCViewItem* child = m_left->GetChildItem(item); child; child = m_left->GetNextSibling(child))
            wants(AsAlbumItem(child));
    } else if (NodeKind(item) != AlbumEntryItem) {
        wants(item);
    }
    // Taken after ClearMediaList has raised it, so that the mail of this load counts as current.
    const uint64_t generation = m_generation;
    m_goOn = true;
    // Started even without jobs, because the MediaReady mail at its end is what stops the wait
    // animation and fills the list.
    StartWorker([this, jobs = std::move(jobs), generation]() mutable { LoadMedia(std::move(jobs), generation); });
}

void CZqKEBSyncDlg::LoadMedia(std::vector<MediaJob> jobs, uint64_t generation)
{
    {
        std::lock_guard lock(m_treeLock);
        for (const MediaJob& job : jobs) {
            if (!m_goOn)
                break;
            uint32_t count = 0;
            if (!m_sync || m_sync->GetAlbumItemCount(job.albumId, &count) != S_OK)
                break;
            auto mail = std::make_unique<Mail>();
            mail->kind = Mail::MediaLoaded;
            mail->parent = job.album;
            for (uint32_t k = 1; k <= count; ++k) {
                auto node = std::make_unique<AlbumNode>(AlbumEntryItem);
                node->item.size = kItemStructureSize;
                // An unreadable item ends this album, but the items read before it are still
                // delivered.
                if (m_sync->GetAlbumItem(job.albumId, k, &node->item) != S_OK)
                    break;
                mail->media.push_back(std::move(node));
            }
            Post(std::move(mail));
        }
    }
    // Posted after a stop or an error too. Mail is delivered in order, so the albums' entries are
    // in the tree before FillMediaList looks for them.
    auto ready = std::make_unique<Mail>();
    ready->kind = Mail::MediaReady;
    ready->generation = generation;
    Post(std::move(ready));
}

// Walks down the tree below the parent and adds a tile for every medium, so a folder shows the
// media of all its albums. Each tile links to its tree entry and does not own a node. The pairs
// collected for fetching are parent id and media id.
void CZqKEBSyncDlg::AddMediaItems(CZqKEBSyncDlgTreeViewItem* parent,
                                  std::vector<std::pair<int32_t, int32_t>>& thumbnails)
{
    for (CZQ_ZQTLCViewItem* at = m_left->GetChildItem(parent); at; at = m_left->GetNextSibling(at)) {
        auto* child = AsAlbumItem(at);
        if (NodeKind(child) != AlbumEntryItem) {
            if (child)
                AddMediaItems(child, thumbnails);
            continue;
        }
        auto item = std::make_unique<CZqKEBSyncDlgTreeViewItem>();
        item->SetText(child->GetText());
        item->SetLink(child);
        item->SetSide(CZqKEBSyncDlgTreeViewItem::kRightSide);
        item->SetMediaType(child->MediaType());
        item->SetImageList(&m_mediaImages);
        if (m_right->InsertItem(item.get(), nullptr, nullptr))
            item.release();
        if (NodeKind(parent) == AlbumEntryAlbum || NodeKind(parent) == AlbumEntryFolder)
            thumbnails.emplace_back(parent->Node()->Id(), child->Node()->Id());
    }
}

// Runs on the dialog's thread after the load: adds the tiles at once with their type pictures,
// then fetches the thumbnails on a worker, which replace these one by one.
void CZqKEBSyncDlg::FillMediaList()
{
    // The item whose media were loaded, chosen when the load began.
    CZqKEBSyncDlgTreeViewItem* selected = m_shown;
    if (!selected || !m_right) {
        m_goOn = false;
        return;
    }
    if (NodeKind(selected) == AlbumEntryItem) {
        TracePrintf("PRINT: %s\n", selected->GetText().GetString());
        // For a single medium the right list stays empty, and the busy state ends here.
        m_goOn = false;
        return;
    }
    std::vector<std::pair<int32_t, int32_t>> thumbnails;
    AddMediaItems(selected, thumbnails);
    // Nothing to fetch: the fill ends here, and with it the busy state.
    if (thumbnails.empty()) {
        m_goOn = false;
        return;
    }
    const uint64_t generation = m_generation;
    m_goOn = true;
    StartWorker([this, thumbnails = std::move(thumbnails), generation] {
        std::lock_guard lock(m_treeLock);
        for (const auto& [albumId, mediaId] : thumbnails) {
            if (!m_goOn || !m_sync)
                break;
            char path[kPathBufferSize] = "";
            // One thumbnail that cannot be fetched, or lies outside the cache folder, is passed
            // over, and its tile keeps the type picture.
            if (m_sync->FetchItemFile(albumId, mediaId, m_cacheFolder.c_str(), kFetchThumbnail, path, sizeof path) !=
                    S_OK ||
                !*path || !IsPathInsideFolder(path, m_cacheFolder.c_str()))
                continue;
            auto mail = std::make_unique<Mail>();
            mail->kind = Mail::Thumbnail;
            mail->generation = generation;
            mail->mediaId = mediaId;
            mail->path = path;
            Post(std::move(mail));
        }
        // Ends the busy state, so that the buttons start a download or check tiles again where
        // they would have stopped the fill.
        m_goOn = false;
    });
}

void CZqKEBSyncDlg::ClearMediaList()
{
    // The running fill or download stops at its next call and is waited for.
    m_goOn = false;
    JoinWorkers();
    // What the stopped workers left for the old content is dropped.
    ++m_generation;
    // Delivers after the generation was raised: finished thumbnails and MediaReady are dropped,
    // while entries for the tree are still inserted and need no second load.
    DeliverMail();
    if (m_right)
        m_right->DeleteAllItems();
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    m_selectAll = 0;
    RefreshSelectAllText();
}

void CZqKEBSyncDlg::OnSelectAll()
{
    // While work is running, the same button stops it and leaves the check marks alone.
    if (m_goOn) {
        m_goOn = false;
        RefreshSelectAllText();
        return;
    }
    if (!m_right)
        return;
    {
        std::lock_guard lock(m_treeLock);
        // Switches between all and none. The state also becomes "all" when OnSelectionChanged
        // finds one checked tile, so the next press then clears.
        m_selectAll = m_selectAll ? 0 : 1;
        for (CZQ_ZQTLCViewItem* at = m_right->GetItemAt(0); at; at = m_right->GetNextItem(at))
            m_right->SetCheck(at, m_selectAll != 0, false);
    }
    RefreshSelectAllText();
}

std::string CZqKEBSyncDlg::SelectAllText() const { return LoadStringChecked(m_selectAll ? 6551 : 6550); }

void CZqKEBSyncDlg::RefreshSelectAllText()
{
    if (m_hWnd)
        ::SetDlgItemText(m_hWnd, IDC_KEBZ_SELECT_ALL, SelectAllText().c_str());
}

void CZqKEBSyncDlg::RefreshDownloadPathText()
{
    HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_KEBZ_STATIC_DOWNLOAD_PATH) : nullptr;
    if (!control)
        return;
    RECT rect{};
    ::GetClientRect(control, &rect);
    // Estimates 6 pixels for a character: a control 300 pixels wide gets 50 characters. At least 1
    // is passed for a control without width.
    std::string shown = ShortenPathForDisplay(m_downloadFolder.c_str(), std::max<int>(1, (rect.right - rect.left) / 6),
                                              false);
    // The text is no mnemonic: its first lone "&" is doubled.
    for (size_t at = shown.find('&'); at != std::string::npos; at = shown.find('&', at + 2)) {
        // A pair that is doubled already is stepped over by 2, so neither half is taken for a lone
        // one.
        if (at + 1 < shown.size() && shown[at + 1] == '&')
            continue;
        shown.insert(at, 1, '&');
        break;
    }
    ::SetWindowText(control, shown.c_str());
}

void CZqKEBSyncDlg::ChooseDownloadFolder()
{
    std::string folder = GetPhotoVideoDownloadFolder();
    // A cancelled question or a path that is no folder changes nothing.
    if (AskDirectory(4380, &folder, this) <= 0 || !fs::is_directory(folder))
        return;
    SetDownloadFolder(folder);
    // Saved with its closing slash under the key that OnInitDialog reads at the next start.
    WriteIni("kebz", "download_path", m_downloadFolder);
    RefreshDownloadPathText();
}

std::string CZqKEBSyncDlg::ToolTipText(CZqKEBSyncDlgBaseListbox* list, CZqKEBSyncDlgTreeViewItem* item) const
{
    if (!item)
        return {};
    // Tiles have no node of their own, so the text comes from the linked tree entry.
    if (list == m_right.get())
        item = item->Link();
    const AlbumNode* node = item ? item->Node() : nullptr;
    if (!node)
        return {};
    std::string text = node->Name() + "\n" + node->SecondLine() + "\n";
    if (node->kind == AlbumEntryItem && node->Size() != 0)
        text += FormatSize(node->Size());
    return text.substr(0, 1023);
}

bool CZqKEBSyncDlg::OnHoverItem(const CZQ_Sender& sender, CZQ_ZQTLCViewItem* item)
{
    CZqKEBSyncDlgBaseListbox* list = sender.m_nID == IDC_KEBZ_DIALOG_TREE_LEFT ? m_left.get() : m_right.get();
    const std::string text = ToolTipText(list, AsAlbumItem(item));
    if (text.empty() || !list)
        return false;
    std::unique_ptr<CZQ_ToolTip>& tip = list == m_left.get() ? m_leftTip : m_rightTip;
    // Each list gets its tip at the first hover and keeps it. If the creation fails, the pointer
    // is reset so that the next hover tries again.
    if (!tip) {
        tip = std::make_unique<CZQ_ToolTip>();
        tip->SetDelayTime(1000);
        if (!tip->Create(this, 0, nullptr)) {
            tip.reset();
            return false;
        }
    }
    POINT cursor{};
    ::GetCursorPos(&cursor);
    tip->ShowText(text.c_str(), &cursor, 0);
    return true;
}

// ---- the wait animation ----

void CZqKEBSyncDlg::StartWaitAnimation()
{
    // A running timer is left alone, so a second start does not throw the fade back to its
    // beginning.
    if (!m_animationTimer && m_hWnd) {
        m_animation = 0;
        m_animationTimer = SetTimer(kAnimationTimer, kAnimationPeriodMs, nullptr);
    }
    if (m_right && m_right->GetSafeHwnd())
        m_right->RedrawItem(nullptr);
}

void CZqKEBSyncDlg::StopWaitAnimation()
{
    // Minus 1 marks the animation as off. A timer message queued before KillTimer can still
    // arrive, and OnAnimationTimer then shows no picture.
    m_animation = -1;
    if (m_animationTimer && m_hWnd)
        KillTimer(m_animationTimer);
    m_animationTimer = 0;
    if (m_right) {
        m_right->SetWaitPicture(nullptr, kTransparent, kWaitBackground, 1.0);
        if (CZQ_ZQTLCView* view = m_right->GetView(); view && view->GetControl())
            view->GetControl()->Invalidate();
    }
}

void CZqKEBSyncDlg::OnAnimationTimer()
{
    if (!m_right)
        return;
    if (m_animation < 0) {
        m_right->SetWaitPicture(nullptr, kTransparent, kWaitBackground, 1.0);
        return;
    }
    ++m_animation;
    m_right->SetWaitPicture(m_waitPicture.get(), kTransparent, kWaitBackground, WaitOpacity(m_animation));
    m_right->DrawWaitPicture();
}

// ---- commands ----

void CZqKEBSyncDlg::OnCancel()
{
    // Escape stops what runs; the dialog stays.
    m_goOn = false;
}

BOOL CZqKEBSyncDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_KEBZ_DOWNLOAD: OnDownload(); return TRUE;
    case IDC_KEBZ_SELECT_ALL: OnSelectAll(); return TRUE;
    case IDC_KEBZ_CLOSE:
        m_goOn = false;
        EndDialog(0);
        return TRUE;
    case IDC_KEBZ_CHOOSE_FOLDER: ChooseDownloadFolder(); return TRUE;
    case IDC_TITLE_MAXIMIZE:
    case IDC_TITLE_RESTORE: {
        // The two title buttons share one place in turn: the pressed one is hidden and its
        // counterpart shown after the window has changed.
        const bool maximise = LOWORD(wParam) == IDC_TITLE_MAXIMIZE;
        ::ShowWindow(::GetDlgItem(m_hWnd, LOWORD(wParam)), SW_HIDE);
        SendMessage(WM_SYSCOMMAND, maximise ? SC_MAXIMIZE : SC_RESTORE, 0);
        ::ShowWindow(::GetDlgItem(m_hWnd, maximise ? IDC_TITLE_RESTORE : IDC_TITLE_MAXIMIZE), SW_SHOW);
        RefreshDownloadPathText();
        return TRUE;
    }
    default: return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CZqKEBSyncDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ALBUM_SYNC_MAIL: DeliverMail(); return 0;
    case WM_TIMER:
        if (wParam == kAnimationTimer) {
            OnAnimationTimer();
            return 0;
        }
        break;
    // Closing the window ends the dialog, unlike OnCancel. m_goOn is cleared so that the
    // destructor's joining need not wait for the full work.
    case WM_CLOSE:
        m_goOn = false;
        EndDialog(0);
        return 0;
    case WM_GETMINMAXINFO: {
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        // The base class answers first, then the limits are overwritten: maximised, the dialog
        // fills the work area and leaves the taskbar free, and it cannot be made smaller than 600
        // by 550.
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        RECT work{};
        if (info && ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) {
            info->ptMaxPosition = POINT{work.left, work.top};
            info->ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
        }
        if (info)
            info->ptMinTrackSize = POINT{600, 550};
        return result;
    }
    case WM_SIZE:
    case WM_SHOWWINDOW: {
        const LRESULT result = CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
        // The shortened path depends on the control's width, so it is computed again after the
        // layout has moved the controls.
        RefreshDownloadPathText();
        return result;
    }
    default: break;
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

// ---- the download run ----

void CZqKEBSyncDlg::OnDownload()
{
    // One task at a time: while something is loading or downloading, the button does nothing.
    if (!m_right || !m_left || m_goOn)
        return;
    // What to fetch is read off the lists here; the worker only talks to the component.
    std::vector<DownloadJob> jobs;
    CZQ_ZQTLCView* view = m_right->GetView();
    for (CZQ_ZQTLCViewItem* at = m_right->GetItemAt(0); view && at; at = m_right->GetNextItem(at)) {
        if (!view->IsItemChecked(at))
            continue;
        auto* item = AsAlbumItem(at);
        CZqKEBSyncDlgTreeViewItem* linked = item ? item->Link() : nullptr;
        if (!linked || !linked->Node()) {
            TracePrintf("ERROR...OnDownload()\n");
            // A tile without its tree entry ends the collecting; the jobs found before it are
            // still run.
            break;
        }
        if (NodeKind(linked) != AlbumEntryItem)
            continue;
        DownloadJob job;
        job.media = *linked->Node();
        auto* album = AsAlbumItem(m_left->GetParentItem(linked));
        // Media that do not stand below an album keep hasAlbum false, and the worker passes over
        // them.
        if (NodeKind(album) == AlbumEntryAlbum) {
            job.hasAlbum = true;
            job.albumId = album->Node()->Id();
            job.albumName = album->Node()->Name();
            auto* folder = AsAlbumItem(m_left->GetParentItem(album));
            // An album at the top of the tree has no folder entry above it, so the folder name
            // stays empty and no folder level is created.
            if (NodeKind(folder) == AlbumEntryFolder)
                job.folderName = folder->Node()->Name();
        }
        jobs.push_back(std::move(job));
    }
    m_goOn = true;
    StartWorker([this, jobs = std::move(jobs)]() mutable { DownloadCheckedMedia(std::move(jobs)); });
}

void CZqKEBSyncDlg::DownloadCheckedMedia(std::vector<DownloadJob> jobs)
{
    std::string lastFolder;
    {
        std::lock_guard lock(m_treeLock);
        // Each run asks anew about existing files, whatever was answered in the last one.
        m_askOnCollision = true;
        for (DownloadJob& job : jobs) {
            if (!m_goOn)
                break;
            // Refreshes the record first, since the size for the space test, the name and the type
            // are read from it below.
            if (m_sync && m_sync->GetItemInfo(job.media.Id(), &job.media.item) < 0) {
                TracePrintf("ERROR...OnDownload()\n");
                break;
            }
            m_currentSize = job.media.Size();
            if (!HasFreeSpaceFor(job.media.Size())) {
                auto mail = std::make_unique<Mail>();
                mail->kind = Mail::Message;
                mail->message = 5412;
                Post(std::move(mail));
                // Ends the whole run, not just this file, so the user sees one message and not one
                // for every remaining medium.
                break;
            }
            if (!job.hasAlbum)
                continue;
            std::string path = MakeTargetPath(job.folderName, job.albumName, job.media.Name(),
                                              ExtensionOfMediaType(job.media.MediaType()));
            // Empty means skip: the type is unknown or the user wants to keep the existing file.
            // The run goes on with the next medium.
            if (path.empty())
                continue;
            if (DownloadMedia(job.albumId, job.media.Id(), &path) < 0) {
                TracePrintf("ERROR...OnDownload()\n");
                break;
            }
            // Taken from the path after the download, because DownloadMedia may have changed it to
            // the one the component used.
            lastFolder = fs::path(path).parent_path().string() + "/";
        }
    }
    // Cleared before the last mail goes out, so the dialog is ready for a new run when it arrives.
    m_goOn = false;
    auto done = std::make_unique<Mail>();
    done->kind = Mail::DownloadDone;
    done->path = lastFolder;
    Post(std::move(done));
}

// Fetches one file to the path and stores the path really used back in it. Whatever the outcome,
// the progress state is reset at the end.
HRESULT CZqKEBSyncDlg::DownloadMedia(int32_t albumId, int32_t mediaId, std::string* path)
{
    if (!path || path->empty())
        return E_FAIL;
    const fs::path target(*path);
    const std::string folder = target.parent_path().string() + "/";
    HRESULT result = E_FAIL;
    // The buffer holds 260 characters with the terminator, so a path may have at most 259.
    if (m_sync && path->size() < kPathBufferSize) {
        m_startTime = std::time(nullptr);
        {
            std::lock_guard lock(m_textLock);
            m_shownFileName = target.filename().string();
        }
        // Input and output at once: it goes in with the wanted path, and the component may write
        // another one.
        char buffer[kPathBufferSize] = "";
        std::memcpy(buffer, path->c_str(), path->size() + 1);
        result = m_sync->FetchItemFile(albumId, mediaId, folder.c_str(), kFetchFile, buffer, sizeof buffer);
        // A path the component chose must stay below the download folder too.
        if (SUCCEEDED(result) && *path != buffer && !IsPathInsideFolder(buffer, m_downloadFolder.c_str())) {
            std::error_code ignored;
            fs::remove(buffer, ignored);
            result = E_ACCESSDENIED;
        }
        if (FAILED(result)) {
            // After a stop by the user the failure is expected, so no message is shown.
            if (m_goOn) {
                auto mail = std::make_unique<Mail>();
                mail->kind = Mail::Message;
                mail->message = 6436;
                Post(std::move(mail));
            }
        } else {
            *path = buffer;
            CCRMSession::CountUse("KEBFileDownloads", "MODULES", 0, 1, 1);
        }
    }
    // The zeros take the bar back to its start, and the cleared text removes the finished file's
    // name from the dialog.
    m_progressPosition = 0;
    m_currentSize = 0;
    m_startTime = 0;
    m_lastReportTime = 0;
    {
        std::lock_guard lock(m_textLock);
        m_shownFileName.clear();
        m_statusText.clear();
    }
    PostProgress();
    return result;
}

// ---- the opener ----

std::string AlbumSyncAddress()
{
    constexpr DWORD kInstallationWebSettings = 0x3000b;
    // Three levels: the program settings come first, then the installation's value, then the
    // built-in address.
    return IniText("WEB", "SyncURL",
                   ReadInstallationString(kInstallationWebSettings, "WEB", "SyncURL", "https://album.tev4.org/xml"));
}

void OpenAlbumDownloadDialog()
{
    CCRMSession::CountUse("OpenKEB-XML-API-Dialog", "ONLINE_SERVICES", 0, 1, 1);
    IZqKEBAlbumAccess* component = CreateAlbumComponent();
    if (!component)
        return;
    const std::string address = AlbumSyncAddress();
    std::string shown;
    {
        // The inner block destroys the dialog, and with it ends the workers and the session,
        // before this function gives up its own reference to the component. The folder is copied
        // out while the dialog still exists.
        CZqKEBSyncDlg dialog(component, address.c_str(), nullptr, nullptr, AfxGetMainWnd());
        dialog.DoModal();
        shown = dialog.LastDownloadFolder();
    }
    component->Release();
    // The folder opens after the dialog has gone, and only if something was downloaded.
    if (!shown.empty())
        ShowFolderInExplorer(shown);
}
