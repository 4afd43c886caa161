// What the online album component and the program exchange: the packed
// entry structures, the credential and login-parameter records, and the
// component's album and account interfaces with the program's callbacks.
// Only the fields the program uses are named; the rest stay zero.
#pragma once

#include "platform/com/Com.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zqkeb {

#pragma pack(push, 1)

struct KebFolder {
    uint32_t size;
    char name[30];
    int32_t id;
    uint8_t reserved[271];
    uint32_t albumCount;
};

struct KebAlbum {
    uint32_t size;
    char name[30];
    int32_t id;
    int32_t folderId;
    uint8_t reserved[255];
    int32_t contentTypes[10];
    uint8_t tail[20];
};

struct KebItem {
    uint32_t size;
    char name[100];
    uint8_t reserved[255]; // the second text line of a listed item
    int32_t id;
    uint8_t reserved2[4];
    int32_t mediaKind;
    uint64_t time; // a file time
    uint64_t bytes;
    char date[11]; // the event's day of an upload, "yyyy-mm-dd" or empty
    uint8_t tail[77];
};

struct KebCredentials {
    uint32_t size;
    char email[512];
    char password[512];
    char nickname[512];
    char fourth[512];
    int32_t value;
};

struct KebLoginParameter {
    uint32_t size;
    char name[512];
    char value[512];
};

struct KebLoginParameters {
    uint32_t size;
    uint32_t count;
    KebLoginParameter parameters[10];
    char address[512];
};

// A login service's texts: 0 registration address, 1 forgot-password
// address, 2 unused, 3 display name, 4 terms address, 5 login label.
struct KebServiceRecord {
    uint32_t size;
    char texts[6][512];
};

// A video community with its categories; an empty name ends the list.
struct KebCommunityCategory {
    char name[256];
    int32_t id;
};
struct KebCommunity {
    uint32_t size;
    char name[128];
    int32_t id;
    KebCommunityCategory categories[100];
    uint8_t reserved[1320];
};

// One video for a community: what the user said of it and its file.
struct KebCommunityUpload {
    uint32_t size;
    char title[256];
    char description[1024];
    char keywords[256];
    int32_t categoryId;
    uint8_t reserved[4];
    int32_t isPrivate;
    char file[260];
};

#pragma pack(pop)

static_assert(sizeof(KebCommunity) == 27456 && sizeof(KebCommunityUpload) == 1812);
static_assert(offsetof(KebCommunityUpload, categoryId) == 1540 && offsetof(KebCommunityUpload, isPrivate) == 1548 &&
              offsetof(KebCommunityUpload, file) == 1552);
static_assert(sizeof(KebServiceRecord) == 3076);
static_assert(sizeof(KebFolder) == 313 && sizeof(KebAlbum) == 357 && sizeof(KebItem) == 475);

enum AlbumEntryKind : int32_t {
    AlbumEntryItem = 1,
    AlbumEntryAlbum = 2,
    AlbumEntryFolder = 3,
};

enum AlbumMediaKind : int32_t {
    AlbumMediaNone = 0,
    AlbumMediaPicture = 1,
    AlbumMediaAudio = 2,
    AlbumMediaVideo = 4,
    AlbumMediaFlashVideo = 6,
};

#pragma pack(push, 1)
// A folder, album or item as the component describes it, behind the kind
// of entry it is: what the explorer and the download dialog keep of each.
struct AlbumRecord {
    int32_t kind = 0;
    union {
        KebFolder folder;
        KebAlbum album;
        KebItem item;
        uint8_t raw[476];
    };
    AlbumRecord() : raw{} {}
};
#pragma pack(pop)
static_assert(sizeof(AlbumRecord) == 480);
static_assert(sizeof(KebCredentials) == 2056 && sizeof(KebLoginParameters) == 10800);

constexpr uint32_t kItemStructureSize = 475;
constexpr int kFetchThumbnail = 1;
constexpr int kFetchFile = 5;
constexpr int kCredentialsStored = 0;
constexpr int kCredentialsStoredOnly = 1;
constexpr int kCredentialsRefused = 2;

inline constexpr IID IID_IZqKEBAlbumAccess = {
    0xFABA3977, 0x0A3A, 0x4D05, {0xA0, 0x55, 0xD8, 0x07, 0x8D, 0x28, 0x2A, 0x04}};
inline constexpr IID IID_IZqKEBAccounts = {
    0xA49D3E64, 0x01D0, 0x4C83, {0xB8, 0x1D, 0x56, 0x23, 0x91, 0x9B, 0x4E, 0xCC}};
inline constexpr IID IID_IZqKEBCommunity = {
    0xD9CBE858, 0xD498, 0x4992, {0xA9, 0x73, 0xBA, 0xA5, 0xA5, 0x53, 0xF2, 0xAA}};
constexpr int kCommunityCount = 10;
inline constexpr IID IID_IZqKEBCB_SyncInfo = {
    0xD8466031, 0x69A2, 0x400A, {0xA0, 0x61, 0xA4, 0x74, 0xE3, 0xDF, 0xC8, 0x47}};
inline constexpr IID IID_IZqUserDataCB = {0x1BC4B43F, 0xD272, 0x48ED, {0xA5, 0xEA, 0x41, 0x9A, 0x0D, 0xBB, 0x62, 0x4F}};
inline constexpr IID IID_IZqKEBCB_GetProductInfo = {
    0x40441B95, 0x1F6B, 0x487D, {0x94, 0x87, 0x88, 0x67, 0x6B, 0x97, 0x93, 0xDC}};

// The program's answers while the component works.
class IZqKEBCB_SyncInfo : public IUnknown {
public:
    virtual HRESULT Reserved1(void*, void*, void*) = 0;
    virtual HRESULT Reserved2(void*, void*, void*) = 0;
    virtual HRESULT GetMandant(char* buffer, uint32_t size) = 0;
    virtual HRESULT GetProgressCallback(void** callback) = 0;
    // E_FAIL asks the component to stop.
    virtual HRESULT CheckContinuePaint(int32_t a, int32_t b) = 0;
    virtual HRESULT CheckContinue(int32_t a, int32_t b) = 0;

protected:
    ~IZqKEBCB_SyncInfo() = default;
};

class IZqUserDataCB : public IUnknown {
public:
    // Asks the user for the credentials of the service the record describes
    // (null when it is not known); negative when none are given.
    virtual HRESULT GetUserData(KebCredentials* credentials, int32_t* result, int32_t request,
                                const KebServiceRecord* service) = 0;

protected:
    ~IZqUserDataCB() = default;
};

class IZqKEBCB_GetProductInfo : public IUnknown {
public:
    virtual HRESULT GetProductInfo(void* info) = 0;

protected:
    ~IZqKEBCB_GetProductInfo() = default;
};

class IZqKEBAccounts : public IUnknown {
public:
    // Mode 0: the stored credentials (asked for when none are stored);
    // mode 1: the stored ones only; mode 2: the service refused them,
    // asked for anew. What is asked for is stored.
    virtual HRESULT GetCredentials(IZqUserDataCB* callback, KebCredentials* credentials, int32_t unused,
                                   const uint8_t* key, int32_t unused2, int32_t mode) = 0;
    virtual HRESULT DeleteLogin(IZqUserDataCB* callback, const uint8_t* key) = 0;
    virtual HRESULT StoreLogin(IZqUserDataCB* callback, const KebCredentials* credentials, const uint8_t* key) = 0;
    // The service's texts: its addresses, its name and its login label.
    virtual HRESULT GetServiceInfo(IZqUserDataCB* callback, KebServiceRecord* record, const uint8_t* key) = 0;
    virtual HRESULT GetLoginParameters(IZqUserDataCB* callback, KebLoginParameters* parameters, int32_t unused,
                                       const uint8_t* key, int32_t unused2, int32_t which) = 0;
    virtual HRESULT GetServiceKey(int32_t service, uint8_t* key, uint32_t keySize) = 0;

protected:
    ~IZqKEBAccounts() = default;
};

class IZqKEBAlbumAccess : public IUnknown {
public:
    virtual HRESULT Login(IZqKEBCB_SyncInfo* sync, const char* address, const char* email, const char* password) = 0;
    virtual HRESULT Logout() = 0;
    virtual HRESULT GetFolderCount(uint32_t* count) = 0;
    // Indexes count from 1.
    virtual HRESULT GetFolderEntry(uint32_t index, KebFolder* folder) = 0;
    virtual HRESULT GetAlbumItemCount(int32_t albumId, uint32_t* count) = 0;
    virtual HRESULT GetAlbumEntry(int32_t folderId, uint32_t index, KebAlbum* album) = 0;
    virtual HRESULT GetAlbumItem(int32_t albumId, uint32_t index, KebItem* item) = 0;
    virtual HRESULT Reserved11() = 0;
    // Writes the item's file (what 5) or thumbnail (what 1) into the folder:
    // under the path the buffer holds, else a name of its own; the path
    // written is returned in the buffer.
    virtual HRESULT FetchItemFile(int32_t albumId, int32_t itemId, const char* folder, int32_t what, char* path,
                                  uint32_t pathSize) = 0;
    virtual HRESULT UploadFile(int32_t albumId, const char* path, KebItem* item) = 0;
    virtual HRESULT DeleteItem(int32_t itemId) = 0;
    virtual HRESULT Reserved15() = 0;
    virtual HRESULT CreateAlbum(KebAlbum* album) = 0;
    virtual HRESULT CreateFolder(KebFolder* folder) = 0;
    virtual HRESULT GetItemInfo(int32_t itemId, KebItem* item) = 0;
    // The logged-in user's own page on the service.
    virtual HRESULT GetWebPageUrl(char* buffer, uint32_t size) = 0;
    virtual HRESULT GetAlbumCount(int32_t folderId, uint32_t* count) = 0;
    virtual HRESULT Reserved20() = 0;
    virtual HRESULT Reserved21() = 0;
    virtual HRESULT Reserved22() = 0;
    virtual HRESULT Reserved23() = 0;
    // The service's media organiser for the logged-in user, in the browser.
    virtual HRESULT OpenVandrel() = 0;

protected:
    ~IZqKEBAlbumAccess() = default;
};

// The video communities of the service: listed without a login; an upload
// logs in with the community's login service and stays logged in until
// Finish.
class IZqKEBCommunity : public IUnknown {
public:
    // Fills kCommunityCount records; `what` 2 asks for the categories too.
    virtual HRESULT GetCommunities(IUnknown* callback, int32_t what, KebCommunity* communities) = 0;
    virtual HRESULT Upload(IUnknown* callback, int32_t community, const KebCommunityUpload* upload) = 0;
    virtual HRESULT Finish(int32_t community) = 0;
    // The login service of a community GetCommunities listed.
    virtual HRESULT GetCommunityService(int32_t community, int32_t* service) = 0;

protected:
    ~IZqKEBCommunity() = default;
};

inline constexpr IID IID_IZqKEBWebAccess = {
    0x4015903C, 0x087C, 0x4CB3, {0xBB, 0x03, 0xFD, 0xEB, 0x86, 0xA2, 0xE8, 0x6E}};
inline constexpr IID IID_IZqKEBKnowledge = {
    0x435F39E8, 0xC084, 0x4E68, {0x84, 0x0D, 0xDF, 0x9E, 0x81, 0xB4, 0x0F, 0xE7}};

// Pages of the service in the desktop's browser, and files sent to it.
class IZqKEBWebAccess : public IUnknown {
public:
    // Only web addresses open.
    virtual HRESULT OpenUrl(const char* address, int32_t unused, int32_t flags) = 0;
    virtual HRESULT Reserved4() = 0;
    // Posts the file to the address (https, or http to this machine);
    // `status` may answer IZqKEBCB_ActionStatusInfo for the progress, whose
    // failing step stops the transfer.
    virtual HRESULT SendFile(const char* address, const char* file, IUnknown* status, int32_t unused,
                             int32_t flags) = 0;

protected:
    ~IZqKEBWebAccess() = default;
};

// The service's knowledge pages: kind 1 searches for the text; the
// callback's IZqKEBCB_ApplicationInfo names the service.
class IZqKEBKnowledge : public IUnknown {
public:
    virtual HRESULT Show(int32_t kind, IUnknown* callback, const char* search, int32_t unused) = 0;

protected:
    ~IZqKEBKnowledge() = default;
};

// The component's main object, with one reference; it answers
// IID_IZqKEBAlbumAccess, IID_IZqKEBAccounts, IID_IZqKEBCommunity,
// IID_IZqKEBWebAccess and IID_IZqKEBKnowledge.
IZqKEBAlbumAccess* CreateAlbumComponent();
// Logs the album into the service at the address with the stored login of
// the service, asking the callback's IZqUserDataCB anew while the service
// refuses it. The login record is cleared once the service has seen it.
HRESULT LogInToService(IZqKEBAlbumAccess* album, IUnknown* callback, int32_t service, const std::string& address);
// The rows of a list of the service that needs no login.
HRESULT FetchAlbumRows(const std::string& url, std::vector<std::vector<std::string>>* rows);
// Fetches a file of the service (at most a few megabytes) and writes it
// whole to the path; its bytes also into bytes when given.
HRESULT DownloadAlbumFile(const std::string& url, const std::string& path, std::string* bytes = nullptr);
// A text as one value of an address's query.
std::string EscapeAlbumText(const std::string& text);

} // namespace zqkeb
