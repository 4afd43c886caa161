/*
 * Presents an online album service as a tree the explorer can scan, and downloads, uploads and
 * deletes its items. COAScanner holds the connection: Login obtains credentials and empties the
 * cache folder, after which CreateBaseScanner gives the top scanner. A scanner turns service
 * entries into elements, and an element yields the scanner of the next level, from folders to
 * albums to items. Local paths and the cache folder are handed down along the same chain. Files
 * and thumbnails are fetched when asked for. COAScanner also serves as the callback through which
 * credentials are requested and long work is continued or stopped.
 */
#include "explorer/library/OnlineAlbum.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/SpecialFolders.h"
#include "gui/core/DIB.h"
#include "platform/net/HttpUpload.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <strings.h>

namespace fs = std::filesystem;
using namespace zqkeb;

namespace {

constexpr size_t kPathBuffer = 260;
constexpr int32_t kAlbumService = 2;

struct Extension {
    const char* text;
    AlbumMediaKind kind;
};
// Read both ways: GetMediaKind goes from ending to kind, GetFileNameWithExtension from kind to
// ending.
constexpr Extension kExtensions[] = {
    {".jpg", AlbumMediaPicture}, {".mp3", AlbumMediaAudio}, {".wmv", AlbumMediaVideo}, {".flv", AlbumMediaFlashVideo}};

std::string FolderWithSlash(std::string folder)
{
    // An empty folder stays empty; a slash would turn it into the root folder.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// A full field has no terminator, so the capacity bounds the length.
std::string Text(const char* field, size_t capacity) { return std::string(field, strnlen(field, capacity)); }

// A zeroed field takes as many characters as it holds.
void CopyField(char* field, size_t capacity, const std::string& text)
{
    std::memcpy(field, text.data(), std::min(text.size(), capacity));
}

// The text from the last dot of the file-name part on.
std::string ExtensionOf(const std::string& path)
{
    // A dot before the last separator belongs to a folder: "a.b/c" gives "", while "a/b.tar.JPG"
    // gives ".JPG".
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot);
}

// Compares whole path components after "." and ".." are folded: with the folder "/dl/", "/dl/a"
// passes, but "/dl2/a" and "/dl/../x" do not. The folder itself passes as well. Symbolic links are
// not resolved.
bool LiesBelow(const std::string& path, const std::string& folder)
{
    const fs::path base = fs::absolute(folder).lexically_normal();
    const fs::path target = fs::absolute(path).lexically_normal();
    const auto [end, unused] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    // A folder with a final slash has an empty last component, which need not match the target's.
    return end == base.end() || (std::next(end) == base.end() && end->empty());
}

std::string DownloadFolder() { return FolderWithSlash(GetDownloadDirectory() ? GetDownloadDirectory() : ""); }

// The program's own cache of album pictures, never a shared one.
std::string AlbumCacheFolder() { return ProgramCacheFolder() + "/album-cache/"; }

// A size of 0 or an empty folder passes unchecked; otherwise a free space of 0 or below counts as
// no room.
bool HasRoomFor(const std::string& folder, uint64_t size)
{
    if (size == 0 || folder.empty())
        return true;
    const LONGLONG free = GetDriveFreeBytes(folder.c_str());
    return free > 0 && static_cast<uint64_t>(free) >= size;
}

// A folder with id 0 is scanned for items directly, as an album with id 0.
bool IsAlbumLike(const AlbumRecord& record)
{
    return record.kind == AlbumEntryAlbum || (record.kind == AlbumEntryFolder && record.folder.id == 0);
}

// A file time (100 ns since 1601) of a calendar time.
uint64_t AlbumFileTimeOf(time_t time) { return (static_cast<uint64_t>(time) + 11644473600ULL) * 10000000ULL; }

} // namespace

// ---- elements

COAScannerElement::COAScannerElement(IZqKEBAlbumAccess* album, IScanner* scanner, const AlbumRecord* parentRecord,
                                     const std::string& parentFolder)
    : m_parentFolder(parentFolder), m_album(album), m_scanner(scanner)
{
    if (parentRecord)
        m_parentRecord = *parentRecord;
}

// Returns the folder with a final "/", or an empty path when there is no parent or the result
// would lie outside the download folder. A failed creation is not reported, so the folder may be
// missing.
std::string COAScannerElement::MakeLocalFolder(const std::string& parent, const std::string& name)
{
    const std::string folder = parent + SafeNameComponent(name) + "/";
    if (parent.empty() || !LiesBelow(folder, DownloadFolder()))
        return {};
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

// Works once per element and takes the record over. Paths build on the level above: folder "Trips"
// becomes "Trips/" in the download folder and its album "Rome" becomes "Trips/Rome/", if
// SafeNameComponent leaves the names as they are. Items get their path in GetLocalPath.
bool COAScannerElement::SetRecord(std::unique_ptr<AlbumRecord> record)
{
    if (m_record || !record)
        return false;
    switch (record->kind) {
    case AlbumEntryItem: m_name = Text(record->item.name, sizeof record->item.name); break;
    case AlbumEntryAlbum:
        m_name = Text(record->album.name, sizeof record->album.name);
        m_localPath = MakeLocalFolder(m_parentFolder, m_name);
        m_localCopyPresent = true;
        break;
    case AlbumEntryFolder:
        m_name = Text(record->folder.name, sizeof record->folder.name);
        m_localPath = MakeLocalFolder(DownloadFolder(), m_name);
        m_localCopyPresent = true;
        break;
    default: return false;
    }
    m_record = std::move(record);
    return true;
}

// Makes the scanner of the next level on first use and returns the same one afterwards. Items, and
// elements without a record, have none.
IScanner* COAScannerElement::GetSubScanner()
{
    if (!m_subScanner && m_record) {
        if (m_record->kind == AlbumEntryFolder && m_record->folder.id != 0)
            m_subScanner = new COAFolderScanner(m_album, this);
        else if (IsAlbumLike(*m_record))
            m_subScanner = new COAAlbumScanner(m_album, this);
    }
    return m_subScanner;
}

CZQ_AlphaDIB* COAScannerElement::GetThumbnail()
{
    const std::string file = GetThumbnailFile();
    if (file.empty() || !FileExists(file.c_str()))
        return nullptr;
    // Held by a unique_ptr so that a failed load frees it; on success the caller owns the picture.
    auto picture = std::make_unique<CZQ_AlphaDIB>();
    return picture->LoadFile(file.c_str()) ? picture.release() : nullptr;
}

// Replaces the item's facts with those the service reports now. m_record is used unchecked, so
// callers ask IsItem first.
bool COAScannerElement::RefreshItem()
{
    return m_album && SUCCEEDED(m_album->GetItemInfo(m_record->item.id, &m_record->item));
}

bool COAScannerElement::GetSize(uint64_t& size)
{
    size = 0;
    if (!IsItem())
        return true;
    // 0 bytes stand for a size not loaded yet.
    if (m_record->item.bytes == 0 && m_album && !RefreshItem())
        return false;
    size = m_record->item.bytes;
    return true;
}

std::string COAScannerElement::GetPath()
{
    if (!IsItem())
        return m_name;
    return m_localCopyPresent ? m_localPath : GetFileNameWithExtension();
}

FILETIME* COAScannerElement::GetTime(FILETIME* time)
{
    if (!time)
        return nullptr;
    uint64_t value = 0;
    if (IsItem()) {
        const uint64_t stored = m_record->item.time;
        // A time with either 32-bit half zero counts as not loaded; if asking the service fails,
        // it becomes 0.
        if (((stored & 0xFFFFFFFFu) == 0 || (stored >> 32) == 0) && m_album && !RefreshItem())
            m_record->item.time = 0;
        value = m_record->item.time;
    }
    time->dwLowDateTime = static_cast<DWORD>(value);
    time->dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

bool COAScannerElement::IsDirectory()
{
    return m_record && (m_record->kind == AlbumEntryAlbum || m_record->kind == AlbumEntryFolder);
}

bool COAScannerElement::IsFile() { return IsItem(); }

bool COAScannerElement::IsAvailable(bool fetch)
{
    if (!IsItem())
        return true;
    if (!m_localCopyPresent && fetch)
        GetLocalPath();
    return m_localCopyPresent;
}

// Check `known` before using the id: below a folder whose id is not 0 it is false, and the id is
// that folder's, not an album's.
int32_t COAScannerElement::ParentAlbumId(bool& known) const
{
    known = IsAlbumLike(m_parentRecord);
    return m_parentRecord.kind == AlbumEntryAlbum ? m_parentRecord.album.id : m_parentRecord.folder.id;
}

// A known ending stays, whatever its case or the item's kind, so "song.MP3" is kept. Otherwise the
// kind's ending is added: for a picture, "beach" becomes "beach.jpg" and "beach.png" becomes
// "beach.png.jpg".
std::string COAScannerElement::GetFileNameWithExtension() const
{
    if (!IsItem())
        return m_name;
    const std::string extension = ExtensionOf(m_name);
    for (const Extension& known : kExtensions)
        if (strcasecmp(extension.c_str(), known.text) == 0)
            return m_name;
    for (const Extension& known : kExtensions)
        if (known.kind == m_record->item.mediaKind)
            return m_name + known.text;
    return m_name;
}

// Downloads an item on first need; the path stays empty until a fetch has succeeded. The disk is
// asked on each call, so once a deleted file has been noticed the next call fetches it again.
std::string COAScannerElement::GetLocalPath()
{
    if (!m_localCopyPresent && IsItem() && !m_fetching && m_album) {
        try {
            // One component below the album's own folder, which lies below the download folder.
            const std::string target = m_parentFolder.empty()
                                           ? std::string()
                                           : m_parentFolder + SafeNameComponent(GetFileNameWithExtension());
            bool albumKnown = false;
            const int32_t albumId = ParentAlbumId(albumKnown);
            // RefreshItem runs before HasRoomFor, so the size checked is current. The length limit
            // keeps a byte for the terminator: at most 259 characters fit the 260-byte buffer.
            if (!target.empty() && LiesBelow(target, DownloadFolder()) && RefreshItem() &&
                HasRoomFor(m_parentFolder, m_record->item.bytes) && albumKnown && target.size() < kPathBuffer) {
                char path[kPathBuffer] = {};
                std::memcpy(path, target.c_str(), target.size());
                // Keeps a nested call from starting a second fetch, for instance one from a
                // message dispatched by Continues meanwhile.
                m_fetching = true;
                if (SUCCEEDED(m_album->FetchItemFile(albumId, m_record->item.id, m_parentFolder.c_str(), kFetchFile,
                                                     path, sizeof path)) &&
                    *path)
                    m_localPath = path;
            }
        } catch (...) {
        }
        // Outside the try block, so an exception cannot leave the flag set and block later
        // fetches.
        m_fetching = false;
    }
    // While a fetch runs the file may exist in part, so it counts as missing.
    m_localCopyPresent = !m_localPath.empty() && FileExists(m_localPath.c_str()) && !m_fetching;
    return m_localPath;
}

// Asks the service on each call and returns the path it filled in, or an empty one when a check,
// the fetch or an exception stops it. The room check uses the size of the whole item, not of the
// thumbnail.
std::string COAScannerElement::GetThumbnailFile()
{
    if (!IsItem() || !m_album)
        return {};
    try {
        bool albumKnown = false;
        const int32_t albumId = ParentAlbumId(albumKnown);
        if (!RefreshItem() || m_cacheFolder.empty() || !HasRoomFor(m_cacheFolder, m_record->item.bytes) || !albumKnown)
            return {};
        char path[kPathBuffer] = {};
        if (FAILED(m_album->FetchItemFile(albumId, m_record->item.id, m_cacheFolder.c_str(), kFetchThumbnail, path,
                                          sizeof path)))
            return {};
        return Text(path, sizeof path);
    } catch (...) {
        return {};
    }
}

// ---- scanners

COAAbstractScanner::COAAbstractScanner(IZqKEBAlbumAccess* album, const COAScannerElement* element) : m_album(album)
{
    if (!element)
        return;
    m_cacheFolder = element->CacheFolder();
    // The cast is needed because GetLocalPath also updates the element's state. Folders and albums
    // just return the path set in SetRecord.
    m_localFolder = const_cast<COAScannerElement*>(element)->GetLocalPath();
    m_parent = element->Scanner();
    if (element->Record())
        m_record = *element->Record();
}

// Scan returns at once while results are queued, so they are cleared first, which frees those not
// handed out. A scan that fails midway still yields the entries read before.
IScannerResult* COAAbstractScanner::GetFirst()
{
    m_results.clear();
    Scan();
    return GetNext();
}

IScannerResult* COAAbstractScanner::GetNext()
{
    if (m_results.empty())
        return nullptr;
    // Ownership of the element passes to the caller.
    COAScannerElement* first = m_results.front().release();
    m_results.pop_front();
    return first;
}

bool COAAbstractScanner::ScanEntries(uint32_t count, AlbumEntryKind kind,
                                     const std::function<HRESULT(uint32_t, AlbumRecord&)>& fill)
{
    // The service counts its entries from 1. The first failure ends the loop, with the earlier
    // elements still queued.
    for (uint32_t index = 1; index <= count; ++index) {
        auto record = std::make_unique<AlbumRecord>();
        record->kind = kind;
        if (FAILED(fill(index, *record)))
            return false;
        auto element = std::make_unique<COAScannerElement>(
            m_album, this, kind == AlbumEntryFolder ? nullptr : &m_record, m_localFolder);
        element->SetRecord(std::move(record));
        element->SetCacheFolder(m_cacheFolder);
        m_results.push_back(std::move(element));
    }
    return true;
}

COABaseScanner::COABaseScanner(IZqKEBAlbumAccess* album, const std::string& cacheFolder)
    : COAAbstractScanner(album, nullptr)
{
    // The cache folder enters the tree here; elements and their sub-scanners pass it on.
    m_cacheFolder = cacheFolder;
}

bool COABaseScanner::Scan()
{
    if (!m_results.empty())
        return true;
    uint32_t count = 0;
    if (!m_album || FAILED(m_album->GetFolderCount(&count)))
        return false;
    return ScanEntries(count, AlbumEntryFolder, [this](uint32_t index, AlbumRecord& record) {
        return m_album->GetFolderEntry(index, &record.folder);
    });
}

COAFolderScanner::COAFolderScanner(IZqKEBAlbumAccess* album, const COAScannerElement* element)
    : COAAbstractScanner(album, element)
{
}

bool COAFolderScanner::Scan()
{
    if (!m_results.empty())
        return true;
    if (!m_album || m_record.kind != AlbumEntryFolder ||
        FAILED(m_album->GetAlbumCount(m_record.folder.id, &m_record.folder.albumCount)))
        return false;
    const int32_t folderId = m_record.folder.id;
    return ScanEntries(m_record.folder.albumCount, AlbumEntryAlbum,
                       [this, folderId](uint32_t index, AlbumRecord& record) {
                           return m_album->GetAlbumEntry(folderId, index, &record.album);
                       });
}

COAAlbumScanner::COAAlbumScanner(IZqKEBAlbumAccess* album, const COAScannerElement* element)
    : COAAbstractScanner(album, element)
{
}

bool COAAlbumScanner::Scan()
{
    if (!m_results.empty())
        return true;
    if (!m_album || !IsAlbumLike(m_record))
        return false;
    const int32_t albumId = m_record.kind == AlbumEntryAlbum ? m_record.album.id : 0;
    uint32_t count = 0;
    if (FAILED(m_album->GetAlbumItemCount(albumId, &count)))
        return false;
    return ScanEntries(count, AlbumEntryItem, [this, albumId](uint32_t index, AlbumRecord& record) {
        return m_album->GetAlbumItem(albumId, index, &record.item);
    });
}

// ---- the access object

COAScanner::COAScanner(IUnknown* component)
{
    if (!component)
        return;
    void* album = nullptr;
    if (SUCCEEDED(component->QueryInterface(IID_IZqKEBAlbumAccess, &album)))
        m_album = static_cast<IZqKEBAlbumAccess*>(album);
    // The constructor uses up the caller's reference; m_album has its own from QueryInterface.
    component->Release();
}

COAScanner::~COAScanner()
{
    // Logout talks to m_album, so it has to come before the release.
    Logout();
    if (m_album)
        m_album->Release();
}

HRESULT COAScanner::QueryInterface(REFIID iid, void** object)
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
        return E_FAIL;
    AddRef();
    return S_OK;
}

ULONG COAScanner::Release()
{
    // Kept in a local, since the member is gone after the delete.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

// Sets m_cacheFolder, then creates the folder or clears its files. Removing a symbolic link leaves
// its target alone.
void COAScanner::EmptyCache()
{
    m_cacheFolder = AlbumCacheFolder();
    std::error_code error;
    if (!fs::is_directory(m_cacheFolder, error)) {
        fs::create_directories(m_cacheFolder, error);
        // Gives access to the owner alone, whatever the umask allowed.
        chmod(m_cacheFolder.c_str(), 0700);
        return;
    }
    // Only the files of this cache; its folders stay.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_cacheFolder, error))
        if (entry.is_regular_file(error) || entry.is_symlink(error))
            fs::remove(entry.path(), error);
}

// Stored credentials are tried first. After a refusal GetCredentials is asked again with
// kCredentialsRefused, until a login succeeds or that call fails; the number of tries has no
// limit. The address is built once and serves all tries.
bool COAScanner::Login(const std::string& address)
{
    if (m_loggedIn)
        return true;
    EmptyCache();
    if (!m_album)
        return false;
    void* accountsPointer = nullptr;
    if (FAILED(m_album->QueryInterface(IID_IZqKEBAccounts, &accountsPointer)))
        return false;
    auto* accounts = static_cast<IZqKEBAccounts*>(accountsPointer);
    auto credentials = std::make_unique<KebCredentials>();
    auto parameters = std::make_unique<KebLoginParameters>();
    try {
        *credentials = {};
        credentials->size = sizeof(KebCredentials);
        uint8_t key[128] = {};
        IZqUserDataCB* callback = this;
        if (SUCCEEDED(accounts->GetServiceKey(kAlbumService, key, sizeof key)) &&
            SUCCEEDED(accounts->GetCredentials(callback, credentials.get(), 0, key, 0, kCredentialsStored))) {
            *parameters = {};
            parameters->size = sizeof(KebLoginParameters);
            for (KebLoginParameter& parameter : parameters->parameters)
                parameter.size = sizeof(KebLoginParameter);
            // The result is not checked: if nothing is filled in, the zeroed structure has no
            // address and a count of 0, so the caller's address is used as it is.
            accounts->GetLoginParameters(callback, parameters.get(), 0, key, 0, 1);
            std::string login = parameters->address[0] ? Text(parameters->address, sizeof parameters->address)
                                                       : address;
            for (uint32_t at = 0; at < std::min<uint32_t>(parameters->count, 10); ++at)
                AppendUrlParameter(login, Text(parameters->parameters[at].name, 512).c_str(),
                                   Text(parameters->parameters[at].value, 512));
            for (;;) {
                if (SUCCEEDED(m_album->Login(this, login.c_str(), Text(credentials->email, 512).c_str(),
                                             Text(credentials->password, 512).c_str()))) {
                    m_loggedIn = true;
                    break;
                }
                if (FAILED(accounts->GetCredentials(callback, credentials.get(), 0, key, 0, kCredentialsRefused)))
                    break;
            }
        }
    } catch (...) {
        // Going on from here instead of leaving lets the wipe and the Release below run.
        m_loggedIn = false;
    }
    // The password lives no longer than the login.
    std::memset(credentials.get(), 0, sizeof(KebCredentials));
    accounts->Release();
    return m_loggedIn;
}

bool COAScanner::Logout()
{
    if (!m_loggedIn)
        return true;
    // Cleared before the service is told, so Continues answers E_FAIL from here on.
    m_loggedIn = false;
    return m_album && SUCCEEDED(m_album->Logout());
}

// Call it after Login, which sets the cache folder; with an empty one GetThumbnailFile returns
// nothing.
IScanner* COAScanner::CreateBaseScanner() { return new COABaseScanner(m_album, m_cacheFolder); }

// Without a parent this makes a folder, and below a folder an album; other parents are refused.
// CopyField cuts a name longer than its field.
bool COAScanner::CreateFolderOrAlbum(const std::string& name, const COAScannerElement* parent)
{
    if (name.empty() || !m_loggedIn || !m_album)
        return false;
    if (!parent) {
        KebFolder folder{};
        CopyField(folder.name, sizeof folder.name, name);
        return SUCCEEDED(m_album->CreateFolder(&folder));
    }
    if (!parent->Record() || parent->Record()->kind != AlbumEntryFolder)
        return false;
    KebAlbum album{};
    CopyField(album.name, sizeof album.name, name);
    album.folderId = parent->Record()->folder.id;
    // By IsKindAllowed these three admit pictures, videos and audio; Flash video would need type
    // 5.
    album.contentTypes[0] = 1;
    album.contentTypes[1] = 2;
    album.contentTypes[2] = 3;
    return SUCCEEDED(m_album->CreateAlbum(&album));
}

// Deletes on the service; the element and a downloaded copy stay as they are.
bool COAScanner::DeleteAlbumItem(COAScannerElement* element)
{
    return element && element->IsFile() && m_loggedIn && m_album && element->Record()->kind == AlbumEntryItem &&
           SUCCEEDED(m_album->DeleteItem(element->Record()->item.id));
}

// Files of a kind the album does not take are skipped; an empty path or a failed upload ends the
// run. The answer is that of the last upload tried: "a.jpg" and then "notes.txt" gives true if the
// picture went through, "notes.txt" alone gives false.
bool COAScanner::UploadFiles(const COAScannerElement* album, const std::vector<std::string>& paths)
{
    if (!album || paths.empty() || !m_album || !album->Record() || album->Record()->kind != AlbumEntryAlbum)
        return false;
    const KebAlbum& target = album->Record()->album;
    HRESULT result = E_FAIL;
    for (const std::string& path : paths) {
        if (path.empty())
            break;
        const AlbumMediaKind kind = GetMediaKind(path);
        bool accepted = false;
        for (int32_t type : target.contentTypes)
            accepted = accepted || IsKindAllowed(type, kind);
        if (!accepted)
            continue;
        KebItem item{};
        item.size = kItemStructureSize;
        item.mediaKind = kind;
        struct stat status {};
        // If stat fails, size and time stay 0 and the upload is still tried.
        if (stat(path.c_str(), &status) == 0) {
            item.bytes = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(status.st_size)));
            item.time = AlbumFileTimeOf(status.st_ctime);
        }
        CopyField(item.name, sizeof item.name, fs::path(path).filename().string());
        result = m_album->UploadFile(target.id, path.c_str(), &item);
        if (FAILED(result))
            break;
    }
    return SUCCEEDED(result);
}

AlbumMediaKind COAScanner::GetMediaKind(const std::string& path)
{
    const std::string extension = ExtensionOf(path);
    for (const Extension& known : kExtensions)
        if (strcasecmp(extension.c_str(), known.text) == 0)
            return known.kind;
    return AlbumMediaNone;
}

// Type 2 takes no Flash video, type 5 takes both video kinds. AlbumMediaNone fits no type, so
// UploadFiles skips files with unknown endings.
bool COAScanner::IsKindAllowed(int32_t contentType, int32_t kind)
{
    switch (contentType) {
    case 1: return kind == AlbumMediaPicture;
    case 2: return kind == AlbumMediaVideo;
    case 3: return kind == AlbumMediaAudio;
    case 5: return kind == AlbumMediaVideo || kind == AlbumMediaFlashVideo;
    default: return false;
    }
}

HRESULT COAScanner::GetMandant(char* buffer, uint32_t size)
{
    if (!buffer)
        return E_INVALIDARG;
    if (m_mandant.empty())
        return E_FAIL;
    // The terminator needs a byte of its own: a text of 4 characters takes a buffer of 5.
    if (size < m_mandant.size() + 1)
        return TYPE_E_BUFFERTOOSMALL;
    std::memcpy(buffer, m_mandant.c_str(), m_mandant.size() + 1);
    return S_OK;
}

HRESULT COAScanner::GetProgressCallback(void** callback)
{
    if (!callback)
        return E_FAIL;
    // The program's progress window is not reachable from the explorer's library.
    *callback = nullptr;
    return E_NOTIMPL;
}

// Lets windows work during a long operation, then tells whether to go on: E_FAIL without a login
// or while Escape is held down. The login flag is read after the loop, as a dispatched message may
// have changed it.
HRESULT COAScanner::Continues(bool paintOnly)
{
    MSG message{};
    // A filter of 0 to 0 lets all messages through; with WM_PAINT, keys and clicks stay queued.
    const UINT filter = paintOnly ? WM_PAINT : 0;
    while (PeekMessage(&message, nullptr, filter, filter, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return !m_loggedIn || (GetAsyncKeyState(VK_ESCAPE) & 0x8000) ? E_FAIL : S_OK;
}

HRESULT COAScanner::CheckContinuePaint(int32_t, int32_t) { return Continues(true); }

HRESULT COAScanner::CheckContinue(int32_t, int32_t) { return Continues(false); }

HRESULT COAScanner::GetUserData(KebCredentials* credentials, int32_t* result, int32_t request, const KebServiceRecord*)
{
    // Without a dialog set the request fails, as nobody can be asked.
    return m_loginDialog ? m_loginDialog(credentials, result, request) : E_FAIL;
}

HRESULT COAScanner::GetProductInfo(void*) { return E_NOTIMPL; }
