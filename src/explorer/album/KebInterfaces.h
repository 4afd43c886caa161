// The online-album component's main and info interfaces and the program's
// callbacks an upload run asks: the records they exchange keep fixed
// layouts, as both sides are built apart (the component is a library the
// program loads).
#pragma once

#include "explorer/album/AlbumInterfaces.h"
#include "platform/user/UserTypes.h"

#include <cstddef>
#include <cstdint>

namespace zqkeb {

#pragma pack(push, 1)

// GetVersion's answer: four numbers from byte 128.
struct KebVersion {
    uint8_t reserved[128];
    int32_t major, minor, build, revision;
    uint8_t tail[128];
};

// What the component tells of itself (QueryInfo); byte 64 flags that the
// settings address takes the language and component parameters.
struct KebComponentInfo {
    uint32_t size;
    uint32_t languageId;
    uint8_t reserved[56];
    uint32_t settingsQuery;
};

// The info interface's mode record: the media kinds a run of the mode takes.
struct KebModeRecord {
    uint32_t size;
    uint8_t reserved[261];
    int32_t kindCount;
    int32_t kinds[64];
};

// The component's two menu texts.
struct KebComponentRecord {
    uint32_t size;
    char uploadMovieText[256];
    char photoOrderText[256];
};

// The file the component wants of an item.
struct KebExportRequest {
    uint32_t size;
    int32_t kind; // 0 as it is, 1 picture, 2 MP3, 3 WMA, 4 WMV, 11 MP4
    int32_t sizeClass;
    int32_t minWidth, maxWidth, minHeight, maxHeight;
    int32_t minBytes, maxBytes;
    int32_t quality;
    int32_t reserved;
    int32_t audioBitRate, audioChannels, sampleRate, frameRate, videoBitRate;
    double aspectRatio;
};

// An item's bytes in memory (the component frees them through FreeData),
// with the picture's size; the first field stays the component's.
struct KebItemData {
    uint32_t keep;
    void* data;
    uint32_t bytes;
    int32_t width, height;
};

struct KebItemFile {
    uint32_t reserved;
    KebItemData result;
    char path[260];
};

// One format the program offers to export besides the component's own.
struct KebFormat {
    uint32_t size;
    int32_t valid;
    char name[128];
    char extension[5];
    int32_t kind;
    int32_t flags;
};

// The program's folders and the service address the component talks to.
struct KebApplicationInfo {
    uint32_t size;
    char contentFolder[780];
    char iniPath[260];
    char serviceAddress[1024];
};

// What the program wants downloaded: the address and the file to write,
// and whom to tell the written file's name.
using KebDownloadDone = void (*)(const char* writtenFile, void* context);
struct KebDownloadRequest {
    uint32_t size;
    char address[1024];
    uint8_t mediaFile; // 1 a media file, 0 a settings file
    char targetFile[260];
    char extension[256];
    char defaultName[260];
    char filter[1024];
    KebDownloadDone done;
    void* context;
    char key[256];
    int32_t keyValue;
};

// One entry of the online menu the component offers: what the program
// runs for it (kind, run flags and mode) or the address it opens, and the
// partner's name the menu shows.
struct KebMandator {
    uint32_t size;
    int32_t kind;
    uint32_t runFlags;
    int32_t mode;
    char address[244];
    char text[256];
};

// The program's product: its online video path, then the four numbers of
// its version from byte 128.
struct KebProductInfo {
    char videoPath[128];
    int32_t version[4];
};

// An item's media as the program hands it (GetItemInfo's media type).
struct KebMediaInfo {
    int64_t durationSeconds;
    int32_t width, height;
    uint8_t reserved[8];
    int32_t sampleRate;
    int64_t frameRate;
    double aspectRatio;
};
static_assert(sizeof(KebMediaInfo) == 44);

// The caption of a picture (GetItemInfo's caption type): the title over
// it, its look and its place.
struct KebCaption {
    uint32_t size;
    int32_t durationMs; // of the picture
    char text[256];
    float layoutX, layoutY; // 0..1
    uint32_t color;
    int32_t fontSize; // the character height in twips / 10
    char fontName[128];
    char weight[128];    // "BOLD" or "NORMAL"
    uint32_t styleFlags; // shadow, outline, 3D and fine rendering in bits 8-15
    int32_t look[9];     // shadow colour and offsets, outline, 3D colour and depth
};

// The languages the component may speak, the most wanted first.
struct KebLanguageList {
    int32_t ids[16];
    int32_t count;
};

// Who the component works for: the partner (mandant), the program's name
// and version, its language and the user's locale. Texts without their end
// when they fill the field.
struct KebWapInfo {
    uint32_t size;
    char mandant[256];
    char productName[256];
    char productVersion[256];
    int32_t languageId;
    int32_t localeId;
};

#pragma pack(pop)

static_assert(sizeof(KebProductInfo) == 144);
static_assert(sizeof(KebVersion) == 272 && sizeof(KebComponentInfo) == 68 && sizeof(KebComponentRecord) == 516);
static_assert(sizeof(KebExportRequest) == 72 && sizeof(KebItemData) == 24 && sizeof(KebItemFile) == 288);
static_assert(sizeof(KebFormat) == 149 && offsetof(KebModeRecord, kindCount) == 265);
static_assert(offsetof(KebApplicationInfo, iniPath) == 784);
static_assert(sizeof(KebMandator) == 516 && offsetof(KebMandator, text) == 260);
static_assert(offsetof(KebDownloadRequest, done) == 2829 && sizeof(KebDownloadRequest) == 3105);
static_assert(offsetof(KebCaption, layoutX) == 264 && offsetof(KebCaption, fontName) == 280 &&
              offsetof(KebCaption, weight) == 408 && offsetof(KebCaption, styleFlags) == 536 &&
              sizeof(KebCaption) == 576);
static_assert(sizeof(KebLanguageList) == 68 && offsetof(KebWapInfo, productVersion) == 516);
static_assert(offsetof(KebWapInfo, languageId) == 772 && offsetof(KebWapInfo, localeId) == 776);

// The kinds of the component's items and requests.
enum KebKind : int32_t {
    KEB_KIND_OTHER_VIDEO = 0,
    KEB_KIND_PICTURE = 1,
    KEB_KIND_MP3 = 2,
    KEB_KIND_WMA = 3,
    KEB_KIND_WMV = 4,
    KEB_KIND_PROJECT_VIDEO = 5,
    KEB_KIND_PROJECT_AUDIO = 6,
    KEB_KIND_DP4 = 7,
    KEB_KIND_FLV = 8,
    KEB_KIND_IMPORT45 = 9,
    KEB_KIND_OTHER_AUDIO = 10,
    KEB_KIND_MP4 = 11,
};

// Run modes and flags.
constexpr int32_t KEB_RUN_ALBUM_UPLOAD = 0, KEB_RUN_SECOND_UPLOAD = 1, KEB_RUN_SERVICES = 2,
                  KEB_RUN_SERVICES_UPDATE = 3, KEB_RUN_DOWNLOAD = 5;
constexpr uint32_t KEB_RUN_CHECK_ONLY = 0x10000;
constexpr uint32_t KEB_RUN_UPLOAD_FLAGS = 0x300000;
constexpr uint32_t KEB_RUN_MANDATORS = 17; // delivers the menu entries through SetMandators
// A download run the user started: without a file to fetch, and with a
// browser size from the program, it is the services' setup.
constexpr uint32_t KEB_RUN_INTERACTIVE = 1;
// A buffer too small for the answer; the size holds the needed one.
constexpr HRESULT KEB_E_BUFFER_TOO_SMALL = static_cast<HRESULT>(0xE1350000);
constexpr int32_t KEB_SIZE_CLASS_THUMBNAIL = 1, KEB_SIZE_CLASS_STANDARD = 2, KEB_SIZE_CLASS_KEEP_JPEG = 3;
// GetItemInfo's types the component asks.
constexpr int32_t KEB_INFO_TITLE = 0, KEB_INFO_PATH = 1, KEB_INFO_WRITE_TIME = 2, KEB_INFO_PICTURE_HEADER = 5,
                  KEB_INFO_DESCRIPTION = 7, KEB_INFO_KIND = 8, KEB_INFO_MEDIA = 9, KEB_INFO_CAPTION = 10;
// The login the upload takes: the album service's.
constexpr int32_t KEB_ALBUM_SERVICE = 2;

// The tags the program hands over with an item (GetItemTag) and with the
// current disc project (GetProjectTag).
constexpr int32_t KEB_TAG_ALBUM = 1, KEB_TAG_CATEGORY = 2, KEB_TAG_EMPTY = 3, KEB_TAG_RECORD = 4;
constexpr int32_t KEB_PROJECT_TAG_TITLE = 1, KEB_PROJECT_TAG_EMPTY = 2, KEB_PROJECT_TAG_RECORD = 3;
// The tag record: its size, then the event's date ("yyyy-mm-dd", or empty),
// then blocks the program leaves empty.
constexpr uint32_t KEB_TAG_RECORD_SIZE = 12000, KEB_TAG_DATE_OFFSET = 4, KEB_TAG_DATE_CHARS = 128;
constexpr uint32_t KEB_EMPTY_TAG_SIZE = 1028;

inline constexpr IID IID_IZqKEBInfo = {0x454C96C2, 0x4E1A, 0x4F10, {0x9B, 0x55, 0x82, 0x84, 0x71, 0xD4, 0x01, 0x9F}};
inline constexpr IID IID_IZqKEBCB_Album = {
    0xADFC5CA8, 0x8102, 0x4028, {0xBB, 0x56, 0xA1, 0x52, 0xE9, 0x49, 0x3A, 0x38}};
inline constexpr IID IID_IZqKEBCB_AlbumEx = {
    0xD9AED0E7, 0xDFF1, 0x48B7, {0x86, 0xF4, 0xFA, 0x98, 0x19, 0x8D, 0xA2, 0x2C}};
inline constexpr IID IID_IZqKEBCB_ExportInfo = {
    0x644D5A6E, 0x7C42, 0x4295, {0xB3, 0x06, 0xAB, 0x8C, 0xD6, 0x04, 0x60, 0x3C}};
inline constexpr IID IID_IZqKEBCB_ExportInfoEx = {
    0x75FFF409, 0xB8DF, 0x4557, {0xB0, 0xBB, 0x8F, 0x00, 0xFA, 0x8C, 0x46, 0x0D}};
inline constexpr IID IID_IZqKEBCB_Log = {0xBE4F0673, 0x680C, 0x4729, {0xB5, 0x27, 0xD4, 0x97, 0x52, 0xE7, 0x8A, 0x23}};
inline constexpr IID IID_IZqKEBCB_GetParentWindow = {
    0x2613C53E, 0x0E92, 0x4243, {0xB3, 0xE2, 0x91, 0x46, 0x6C, 0x8E, 0x32, 0x30}};
inline constexpr IID IID_IZqKEBCB_GetIESize = {
    0xFABCEAB4, 0xCEF6, 0x42CC, {0x9B, 0x00, 0x55, 0xAA, 0x41, 0xE0, 0x64, 0x48}};
inline constexpr IID IID_IZqKEBCB_TralmoDownload = {
    0x59A8B4AA, 0x1812, 0x4346, {0xB5, 0xA4, 0x7C, 0x58, 0xEA, 0x7E, 0x07, 0x99}};
inline constexpr IID IID_IZqKEBCB_Impersonation = {
    0x1FF63793, 0x09A3, 0x4948, {0xAC, 0x8A, 0x02, 0x84, 0x65, 0x39, 0x2A, 0x28}};
inline constexpr IID IID_IZqKEBCB_ApplicationInfo = {
    0x98A39FD9, 0xF39C, 0x49AA, {0x8C, 0x4E, 0x31, 0x55, 0xFA, 0xF3, 0x30, 0x6C}};
inline constexpr IID IID_IZqKEBCB_Tags = {0x68D20CEF, 0x2DC0, 0x41E8, {0xBE, 0x59, 0x77, 0xB5, 0xEC, 0x3A, 0xA9, 0xBE}};
inline constexpr IID IID_IZqKEBCB_GetDesiredLanguage = {
    0xE92C6E69, 0x1B03, 0x45F7, {0x98, 0xDD, 0x5A, 0xF1, 0xE8, 0x4D, 0xB7, 0xBA}};
inline constexpr IID IID_IZqKEBCB_SelectResource = {
    0x613418B2, 0x6CC0, 0x408F, {0xA3, 0x0D, 0xF5, 0x1A, 0xC2, 0xC1, 0x26, 0x4D}};
inline constexpr IID IID_IZqKEBCB_DataSink = {
    0x7E58B7C6, 0x9F2D, 0x4361, {0xBA, 0x48, 0x01, 0x75, 0x7D, 0x77, 0x26, 0x3A}};
inline constexpr IID IID_IZqKEBCB_PodcastInfo = {
    0xB41BD3CA, 0xF749, 0x412E, {0xBF, 0x57, 0xB8, 0x9F, 0xF0, 0xCE, 0x9C, 0x06}};
inline constexpr IID IID_IZqWap_CB = {0x6B7C628C, 0xB2D2, 0x4196, {0x86, 0xA5, 0x38, 0x5C, 0x13, 0x9A, 0xE4, 0x91}};

// The component's main object.
class IZqKEB : public IUnknown {
public:
    virtual HRESULT GetVersion(KebVersion* version) = 0;
    // Works with the program through the callback's interfaces until done.
    virtual HRESULT Run(IUnknown* callback, int32_t mode, uint32_t flags) = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT QueryInfo(IUnknown* callback, KebComponentInfo* info) = 0;

protected:
    ~IZqKEB() = default;
};

class IZqKEBInfo : public IUnknown {
public:
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    // The record stays the component's.
    virtual HRESULT GetModeRecord(int32_t mode, const KebModeRecord** record) = 0;
    virtual HRESULT GetRecord(KebComponentRecord* record) = 0;

protected:
    ~IZqKEBInfo() = default;
};

// The program's upload list: groups of items that share an album name.
class IZqKEBCB_Album : public IUnknown {
public:
    virtual HRESULT GetAlbumCount(int32_t* count) = 0;
    virtual HRESULT GetAlbumName(int32_t group, char* buffer, uint32_t* size) = 0;
    virtual HRESULT Reserved5(void*, void*, void*) = 0;
    virtual HRESULT Reserved6(void*, void*) = 0;
    virtual HRESULT GetItemCount(int32_t group, int32_t* count) = 0;
    virtual HRESULT GetItemInfo(int32_t group, int32_t item, int32_t type, void* buffer, uint32_t* size) = 0;
    virtual HRESULT GetItemData(int32_t group, int32_t item, const KebExportRequest* request, KebItemData* result) = 0;
    virtual HRESULT FreeData(void* data) = 0;

protected:
    ~IZqKEBCB_Album() = default;
};

class IZqKEBCB_AlbumEx : public IZqKEBCB_Album {
public:
    virtual HRESULT GetConvertedItemData(int32_t group, int32_t item, const KebExportRequest* request,
                                         KebItemData* result, const char* targetName, const char* secondText) = 0;
    virtual HRESULT GetUserInterface(void** userInterface) = 0;
    // The item as a file the request describes.
    virtual HRESULT GetItemFile(int32_t group, int32_t item, const KebExportRequest* request, const char* targetName,
                                const char* secondText, KebItemFile* file) = 0;

protected:
    ~IZqKEBCB_AlbumEx() = default;
};

// Tags of the upload list's items: texts by the size rule, blocks copied up
// to the buffer's size.
class IZqKEBCB_Tags : public IUnknown {
public:
    virtual HRESULT GetItemTag(int32_t group, int32_t item, int32_t type, void* buffer, uint32_t* size) = 0;
    virtual HRESULT GetProjectTag(int32_t type, void* buffer, uint32_t* size) = 0;

protected:
    ~IZqKEBCB_Tags() = default;
};

class IZqKEBCB_ExportInfo : public IUnknown {
public:
    virtual HRESULT GetExportFlags(int32_t* record) = 0;

protected:
    ~IZqKEBCB_ExportInfo() = default;
};

class IZqKEBCB_ExportInfoEx : public IZqKEBCB_ExportInfo {
public:
    // Five format records, each with its size set.
    virtual HRESULT GetExtraFormats(KebFormat* formats) = 0;

protected:
    ~IZqKEBCB_ExportInfoEx() = default;
};

class IZqKEBCB_Log : public IUnknown {
public:
    virtual HRESULT GetLogLevel(int32_t* level) = 0;
    virtual HRESULT Log(const char* text) = 0;

protected:
    ~IZqKEBCB_Log() = default;
};

// The window the component's own windows belong to.
class IZqKEBCB_GetParentWindow : public IUnknown {
public:
    virtual HRESULT GetParentWindow(HWND* window) = 0;

protected:
    ~IZqKEBCB_GetParentWindow() = default;
};

// The size of the component's browser window.
class IZqKEBCB_GetIESize : public IUnknown {
public:
    virtual HRESULT GetIESize(int32_t* width, int32_t* height) = 0;

protected:
    ~IZqKEBCB_GetIESize() = default;
};

// The program's language, added to the component's list of wanted ones.
class IZqKEBCB_GetDesiredLanguage : public IUnknown {
public:
    virtual HRESULT AddDesiredLanguage(KebLanguageList* list) = 0;

protected:
    ~IZqKEBCB_GetDesiredLanguage() = default;
};

// The library of the component's texts in the program's language.
class IZqKEBCB_SelectResource : public IUnknown {
public:
    virtual HRESULT GetResourceLibrary(char* buffer, uint32_t size) = 0;

protected:
    ~IZqKEBCB_SelectResource() = default;
};

// Where the program wants a download's bytes kept in memory; every call
// fails while it wants none.
class IZqKEBCB_DataSink : public IUnknown {
public:
    virtual HRESULT Clear() = 0;
    virtual HRESULT IsReady() = 0;
    virtual HRESULT Write(const void* data, uint32_t length) = 0;

protected:
    ~IZqKEBCB_DataSink() = default;
};

// A podcast the program offers with an upload (S_OK and the record), or
// none (1).
class IZqKEBCB_PodcastInfo : public IUnknown {
public:
    virtual HRESULT GetPodcastInfo(void* record) = 0;

protected:
    ~IZqKEBCB_PodcastInfo() = default;
};

class IZqWap_CB : public IUnknown {
public:
    // Into a zeroed record.
    virtual HRESULT GetWapInfo(KebWapInfo* info) = 0;

protected:
    ~IZqWap_CB() = default;
};

// The component's steps in the program's log, as far as its level asks
// (0 none; 1 the outcomes, 2 the steps, 3 every item). A login's e-mail
// address and password never go into a line.
class KebTrace {
public:
    static constexpr int32_t kOutcomes = 1, kSteps = 2, kItems = 3;
    explicit KebTrace(IUnknown* callback);
    ~KebTrace();
    KebTrace(const KebTrace&) = delete;
    KebTrace& operator=(const KebTrace&) = delete;
    void Line(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    IZqKEBCB_Log* m_log = nullptr;
    int32_t m_level = 0;
};

class IZqKEBCB_ApplicationInfo : public IUnknown {
public:
    virtual HRESULT GetApplicationInfo(KebApplicationInfo* info) = 0;

protected:
    ~IZqKEBCB_ApplicationInfo() = default;
};

class IZqKEBCB_TralmoDownload : public IUnknown {
public:
    virtual HRESULT GetDownloadRequest(KebDownloadRequest* request) = 0;
    // The services' settings file of the program.
    virtual HRESULT GetSettingsDownloadRequest(KebDownloadRequest* request) = 0;

protected:
    ~IZqKEBCB_TralmoDownload() = default;
};

class IZqKEBCB_Impersonation : public IUnknown {
public:
    // The partner the program is sold for.
    virtual HRESULT GetImpersonation(char* buffer, uint32_t size) = 0;
    // `count` records one after the other in `bytes` bytes, each beginning
    // with its own size.
    virtual HRESULT SetMandators(const void* records, uint32_t count, uint32_t bytes) = 0;

protected:
    ~IZqKEBCB_Impersonation() = default;
};

// The library's entry: the main interface with one reference, or null.
using CreateKEBInstanceFn = IZqKEB* (*)();
constexpr const char* kCreateKEBInstance = "CreateKEBInstance";
// Builds the component inside the caller (the library's entry calls it).
IZqKEB* CreateKebComponent();

} // namespace zqkeb
