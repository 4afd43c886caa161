// The embedded browser of the content catalogue: the component's browser
// interfaces, the program's callbacks the browser reports to, and the web
// browser control the component drives. The control is the program's own
// page view; the program hands its maker to the component library when it
// loads it (RegisterHostClass), and the component makes it by class id.
#pragma once

#include "explorer/album/AlbumInterfaces.h"
#include "platform/user/UserTypes.h"
#include "platform/win32/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zqkeb {

#pragma pack(push, 1)

// The context menu the extended catalogue adds to the page.
struct BrowserMenuRecord {
    uint32_t size;
    uint32_t resourceInstance;
    uint32_t menuId;
    char text[128];
};

// A picture the program wants saved: the component fetches it into the
// folder and answers the written path.
struct FileDownloadRequest {
    uint32_t size;
    uint32_t one;
    char address[256];
    char targetFolder[260];
    char resultPath[260];
    uint32_t subSize;
    char text1[256];
    char text2[128];
    char text3[256];
};

#pragma pack(pop)

static_assert(sizeof(BrowserMenuRecord) == 140 && sizeof(FileDownloadRequest) == 1428);
static_assert(offsetof(FileDownloadRequest, resultPath) == 524 && offsetof(FileDownloadRequest, subSize) == 784);

inline constexpr IID IID_IZqKEBEmbeddedBrowser = {
    0x07B64C44, 0xA415, 0x49EB, {0xB2, 0x18, 0x39, 0x85, 0x14, 0xBC, 0xA4, 0x6F}};
inline constexpr IID IID_IZqKEBBrowserMenu = {
    0x1539A3E3, 0xB014, 0x4336, {0x80, 0x3E, 0xF5, 0xC6, 0x43, 0xF6, 0x27, 0x33}};
inline constexpr IID IID_IZqKEBFileDownload = {
    0xA45C3026, 0x6686, 0x420D, {0x8B, 0x4B, 0x46, 0x0F, 0xA4, 0x58, 0xC2, 0xED}};
inline constexpr IID IID_IZqKEBCB_WebBrowserNotifyEvents = {
    0xB5792525, 0x28AF, 0x44A2, {0x84, 0x0F, 0x02, 0xB0, 0x58, 0xF5, 0x18, 0xD2}};
inline constexpr IID IID_IZqKEBCB_WebBrowserNotifyEventsEx = {
    0xC5AE8729, 0xFBE7, 0x4326, {0xB1, 0xC7, 0x2A, 0x92, 0xC0, 0x9A, 0x5A, 0x8C}};
inline constexpr IID IID_IZqKEBCB_WebBrowserNotifyEventsEx2 = {
    0x0D13EE0F, 0xB80A, 0x4FBC, {0x9D, 0xAF, 0xD0, 0xD6, 0xA3, 0xBE, 0xDF, 0xD4}};
inline constexpr IID IID_IZqKEBCB_ActionStatusInfo = {
    0x0E5A67F6, 0xA6B1, 0x47CC, {0x82, 0xF9, 0x54, 0x94, 0x82, 0x67, 0x5D, 0x90}};
inline constexpr IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
inline constexpr CLSID CLSID_WebBrowser = {
    0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

// The commands of ExecWB: text zoom and its range, page zoom and its range.
// A range answers the minimum in its low 16 bits, the maximum in its high.
constexpr int32_t OLECMDID_ZOOM = 19, OLECMDID_GETZOOMRANGE = 20, OLECMDID_OPTICAL_ZOOM = 63,
                  OLECMDID_OPTICAL_GETZOOMRANGE = 64;

class IZqKEBCB_WebBrowserNotifyEvents : public IUnknown {
public:
    virtual HRESULT OnBrowserCreated(HWND window, IUnknown* browser) = 0;
    virtual HRESULT OnBrowserQuit(void* unused) = 0;
    virtual HRESULT OnSecureChanged(uint8_t secure) = 0;
    virtual HRESULT OnWindowClosing() = 0;
    virtual HRESULT Reserved7(void*, void*) = 0;
    // A whole download in memory.
    virtual HRESULT OnDataDownloaded(const char* address, const void* data, uint64_t size) = 0;
    virtual HRESULT OnContextCommand(int32_t command, IUnknown* element) = 0;
    virtual HRESULT QueryContextCommand(int32_t command, IUnknown* element) = 0;

protected:
    ~IZqKEBCB_WebBrowserNotifyEvents() = default;
};

class IZqKEBCB_WebBrowserNotifyEventsEx : public IZqKEBCB_WebBrowserNotifyEvents {
public:
    virtual HRESULT OnNavigateBegin(void*, void*, void*, void*, void*, void*) = 0;
    virtual HRESULT OnNavigateComplete(const char* address) = 0;
    virtual HRESULT OnStatusTextChange(const char* text) = 0;
    virtual HRESULT OnProgressChange(int32_t progress, int32_t maximum) = 0;
    virtual HRESULT OnNewWindow(const char* first, const char* address, int16_t* cancel) = 0;
    virtual HRESULT Reserved16(void*) = 0;

protected:
    ~IZqKEBCB_WebBrowserNotifyEventsEx() = default;
};

// A download streamed in pieces: begin, the data, the end.
class IZqKEBCB_WebBrowserNotifyEventsEx2 : public IZqKEBCB_WebBrowserNotifyEventsEx {
public:
    virtual HRESULT OnDownloadBegin(const char* fileName, uint64_t size) = 0;
    virtual HRESULT OnDownloadEnd() = 0;
    virtual HRESULT OnDownloadData(const void* data, uint32_t length, void* unused) = 0;

protected:
    ~IZqKEBCB_WebBrowserNotifyEventsEx2() = default;
};

// The progress of the component's own actions.
class IZqKEBCB_ActionStatusInfo : public IUnknown {
public:
    virtual HRESULT Reserved3(void*) = 0;
    virtual HRESULT BeginProgress(int32_t maximum, int32_t unused) = 0;
    virtual HRESULT StepProgress(int32_t position, int32_t second) = 0;
    virtual HRESULT EndProgress() = 0;
    virtual HRESULT SetStatusText(const char* text) = 0;

protected:
    ~IZqKEBCB_ActionStatusInfo() = default;
};

// The web browser control. Create puts its window into the parent and
// reports what happens to the events interface, which must outlive it.
class IWebBrowser2 : public IUnknown {
public:
    virtual HRESULT Create(IZqKEBCB_WebBrowserNotifyEventsEx2* events, HWND parent, const RECT* area,
                           uint32_t flags) = 0;
    virtual HRESULT Navigate(const char* address) = 0;
    virtual HRESULT GoBack() = 0;
    virtual HRESULT GoForward() = 0;
    virtual HRESULT Refresh() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT get_Busy(int16_t* busy) = 0;
    // The page document (one reference), E_FAIL while there is none.
    virtual HRESULT get_Document(IUnknown** document) = 0;
    virtual HRESULT ExecWB(int32_t command, const int32_t* in, int32_t* out) = 0;
    virtual HRESULT get_Width(int32_t* width) = 0;
    virtual HRESULT get_Height(int32_t* height) = 0;
    virtual HRESULT get_HWND(HWND* window) = 0;
    // Answers of these content types and of these address schemes (lists
    // with "," or ";") are downloads and the addresses it may open.
    virtual HRESULT SetDownloadFilter(const char* mimeTypes, const char* schemes) = 0;
    virtual HRESULT SetContextMenu(const BrowserMenuRecord* record, uint32_t flags) = 0;
    // Destroys the window; the object stays until released.
    virtual HRESULT Quit() = 0;

protected:
    ~IWebBrowser2() = default;
};

// The program's page window, a class the component makes like the browser
// control: a page in a window of its own of the given size, centred over
// the parent (may be null), which waits for it disabled; ShowPage returns
// once the window has closed.
inline constexpr IID IID_IKebPageWindow = {
    0xD77DC9BA, 0x1216, 0x493D, {0xBB, 0x4B, 0x6E, 0x90, 0xC4, 0x3C, 0x74, 0xAA}};
inline constexpr CLSID CLSID_KebPageWindow = {
    0x6E2F5A4F, 0x75D1, 0x40FC, {0xA4, 0x21, 0x50, 0xD5, 0x45, 0x95, 0x97, 0x8B}};
class IKebPageWindow : public IUnknown {
public:
    virtual HRESULT ShowPage(HWND parent, int32_t width, int32_t height, const char* title, const char* address) = 0;

protected:
    ~IKebPageWindow() = default;
};
// The caption of the services' setup window.
constexpr const char* kServicesSetupTitle = "Configurazione dei servizi online";

class IZqKEBEmbeddedBrowser : public IUnknown {
public:
    virtual HRESULT CreateBrowser(IZqKEBCB_WebBrowserNotifyEventsEx2* events, HWND parent, const RECT* area,
                                  const char* title, uint32_t flags) = 0;
    virtual HRESULT Navigate(const char* address) = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT DestroyBrowser() = 0;
    virtual HRESULT SetDownloadFilter(const char* mimeTypes, const char* schemes) = 0;

protected:
    ~IZqKEBEmbeddedBrowser() = default;
};

class IZqKEBBrowserMenu : public IUnknown {
public:
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT SetMenuFlags(HWND window, uint32_t flags) = 0;
    virtual HRESULT AddContextMenu(HWND window, const BrowserMenuRecord* record) = 0;

protected:
    ~IZqKEBBrowserMenu() = default;
};

class IZqKEBFileDownload : public IUnknown {
public:
    virtual HRESULT DownloadFile(FileDownloadRequest* request) = 0;

protected:
    ~IZqKEBFileDownload() = default;
};

// What the component answers IID_IZqKEBEmbeddedBrowser with: the browser
// object (one reference), which also answers the menu, download and
// account interfaces.
IUnknown* CreateEmbeddedBrowser(IUnknown* accounts);

// The program's class maker for a class the component makes (the web
// browser control); the library's entry "RegisterHostClass".
using RegisterHostClassFn = void (*)(const CLSID* clsid, HRESULT (*maker)(REFIID iid, void** object));
constexpr const char* kRegisterHostClass = "RegisterHostClass";

// A file name of a service address: the last part of its path, without
// query; empty when that is no plain name (separators, "..", control
// characters).
std::string SafeFileNameOfUrl(const std::string& address);

} // namespace zqkeb
