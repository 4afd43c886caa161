// The explorer's online album: an access object that logs the user in to
// the album component and carries out its commands, and the scanners of
// its three levels (top-level folders, the albums of a folder, the items of
// an album) with the elements they hand out. Names from the service become
// single path components below the download folder.
#pragma once

#include "explorer/album/AlbumInterfaces.h"
#include "explorer/library/Scanner.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class COAAbstractScanner;

class COAScannerElement : public IScannerResult, public IFileResultBase {
public:
    COAScannerElement(zqkeb::IZqKEBAlbumAccess* album, IScanner* scanner, const zqkeb::AlbumRecord* parentRecord,
                      const std::string& parentFolder);
    ~COAScannerElement() override = default;

    // Takes the record once; false for a second record or an unknown kind.
    bool SetRecord(std::unique_ptr<zqkeb::AlbumRecord> record);
    void SetCacheFolder(const std::string& folder) { m_cacheFolder = folder; }
    const zqkeb::AlbumRecord* Record() const { return m_record.get(); }
    const std::string& CacheFolder() const { return m_cacheFolder; }
    IScanner* Scanner() const { return m_scanner; }

    IScanner* GetSubScanner() override;
    const char* GetName() override { return m_name.c_str(); }
    CZQ_AlphaDIB* GetThumbnail() override;

    bool GetSize(uint64_t& size) override;
    std::string GetPath() override;
    FILETIME* GetTime(FILETIME* time) override;
    bool IsCdDrive() override { return false; }
    bool IsDirectory() override;
    bool IsFile() override;
    bool IsFixedDrive() override { return true; }
    bool IsNetworkDrive() override { return true; }
    bool IsRemovableDrive() override { return true; }
    bool IsComputer() override { return true; }
    bool IsAvailable(bool fetch) override;
    bool GetVolumeName(std::string&) override { return false; }
    bool GetNetworkPath(std::string&) override { return false; }

    // An item's file, fetched when it is not here; an album's or a
    // folder's local folder.
    std::string GetLocalPath();
    // The thumbnail fetched into the cache folder; empty when none is had.
    std::string GetThumbnailFile();
    // The item's name with the extension of its media kind when it has none of the known ones.
    std::string GetFileNameWithExtension() const;

private:
    bool IsItem() const { return m_record && m_record->kind == zqkeb::AlbumEntryItem; }
    // The album whose items lie here: an album, or a top-level entry of id 0.
    int32_t ParentAlbumId(bool& known) const;
    bool RefreshItem();
    // A folder below the download folder, made when missing; empty when the
    // name would lead elsewhere.
    std::string MakeLocalFolder(const std::string& parent, const std::string& name);

    std::string m_name;
    std::string m_localPath;
    std::string m_cacheFolder;
    std::string m_parentFolder;
    zqkeb::IZqKEBAlbumAccess* m_album;
    std::unique_ptr<zqkeb::AlbumRecord> m_record;
    IScanner* m_subScanner = nullptr; // the caller's
    IScanner* m_scanner;
    zqkeb::AlbumRecord m_parentRecord;
    bool m_localCopyPresent = false;
    bool m_fetching = false;
};

class COAAbstractScanner : public IScanner {
public:
    ~COAAbstractScanner() override = default;
    IScannerResult* GetFirst() override;
    IScannerResult* GetNext() override;
    // Not a new object: the caller does not own it.
    IScanner* GetParentScanner() override { return m_parent; }
    virtual bool Scan() = 0;

protected:
    COAAbstractScanner(zqkeb::IZqKEBAlbumAccess* album, const COAScannerElement* element);
    // Asks the component for count entries of the kind, each filled by `fill`.
    bool ScanEntries(uint32_t count, zqkeb::AlbumEntryKind kind,
                     const std::function<HRESULT(uint32_t, zqkeb::AlbumRecord&)>& fill);

    zqkeb::AlbumRecord m_record;
    IScanner* m_parent = nullptr;
    zqkeb::IZqKEBAlbumAccess* m_album;
    std::string m_cacheFolder;
    std::string m_localFolder;
    std::deque<std::unique_ptr<COAScannerElement>> m_results;
};

class COABaseScanner : public COAAbstractScanner {
public:
    COABaseScanner(zqkeb::IZqKEBAlbumAccess* album, const std::string& cacheFolder);
    bool Scan() override;
};

class COAFolderScanner : public COAAbstractScanner {
public:
    COAFolderScanner(zqkeb::IZqKEBAlbumAccess* album, const COAScannerElement* element);
    bool Scan() override;
};

class COAAlbumScanner : public COAAbstractScanner {
public:
    COAAlbumScanner(zqkeb::IZqKEBAlbumAccess* album, const COAScannerElement* element);
    bool Scan() override;
};

class COAScanner final : public zqkeb::IZqKEBCB_SyncInfo,
                         public zqkeb::IZqUserDataCB,
                         public zqkeb::IZqKEBCB_GetProductInfo {
public:
    // Asks the user for album credentials (request 0 or 2); fills the record.
    using LoginDialog = std::function<HRESULT(zqkeb::KebCredentials*, int32_t*, int32_t)>;

    // Takes the component's reference; a null component leaves the album out.
    explicit COAScanner(IUnknown* component);
    ~COAScanner();
    COAScanner(const COAScanner&) = delete;
    COAScanner& operator=(const COAScanner&) = delete;

    bool Login(const std::string& address);
    bool Logout();
    bool LoggedIn() const { return m_loggedIn; }
    // Owned by the caller.
    IScanner* CreateBaseScanner();
    bool CreateFolderOrAlbum(const std::string& name, const COAScannerElement* parent);
    bool DeleteAlbumItem(COAScannerElement* element);
    bool UploadFiles(const COAScannerElement* album, const std::vector<std::string>& paths);
    void SetLoginDialog(LoginDialog dialog) { m_loginDialog = std::move(dialog); }
    // The value the component asks for as its mandant.
    void SetMandant(std::string mandant) { m_mandant = std::move(mandant); }
    const std::string& CacheFolder() const { return m_cacheFolder; }

    static zqkeb::AlbumMediaKind GetMediaKind(const std::string& path);
    static bool IsKindAllowed(int32_t contentType, int32_t kind);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;

    HRESULT Reserved1(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT Reserved2(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT GetMandant(char* buffer, uint32_t size) override;
    HRESULT GetProgressCallback(void** callback) override;
    HRESULT CheckContinuePaint(int32_t a, int32_t b) override;
    HRESULT CheckContinue(int32_t a, int32_t b) override;
    HRESULT GetUserData(zqkeb::KebCredentials* credentials, int32_t* result, int32_t request,
                        const zqkeb::KebServiceRecord* service) override;
    HRESULT GetProductInfo(void* info) override;

private:
    HRESULT Continues(bool paintOnly);
    void EmptyCache();

    zqkeb::IZqKEBAlbumAccess* m_album = nullptr;
    bool m_loggedIn = false;
    std::atomic<ULONG> m_references{1};
    std::string m_cacheFolder;
    std::string m_mandant;
    LoginDialog m_loginDialog;
};
