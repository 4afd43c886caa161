// The content catalogue "Brinlo": the window in which the user browses the
// content service's pages (shown by the component's embedded browser, the
// program's page view), with navigation, an address box and its history,
// zoom, status and progress, the download folder and the switch that takes
// downloads into the movie, and the capture buttons. Downloads, saved
// pictures and texts are processed into the download folders; content
// packages install through their task.ini.
#pragma once

#include "explorer/album/BrowserInterfaces.h"
#include "gui/controls/ProgressCtrl.h"
#include "platform/mfc/Dialog.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

constexpr UINT kBrinloDialogId = 7515, kBrinloExDialogId = 7710;
// The capture tools' messages: the tools' notifications (wParam a code,
// lParam its data), the screen recording's end, the audio recording's end
// (wParam the recording's project).
constexpr UINT WM_BRINLO_CAPTURE_STATE = 0x820, WM_BRINLO_SCREEN_CAPTURED = 0x821, WM_BRINLO_AUDIO_CAPTURED = 0x823,
               WM_BRINLO_SNAPSHOT_TOOL = 0x824;

class CBrowserSelection;

#pragma pack(push, 1)
struct ContentServiceRequest {
    uint32_t cbSize;
    int32_t kind;
    uint8_t reserved[40];
    char downloadFolder[260];
};
#pragma pack(pop)
static_assert(sizeof(ContentServiceRequest) == 308);

constexpr int kContentKindCount = 20, kContentKindTimeContent = 19;
// The "suggestion" texts of the content kinds; empty for 0 and outside.
const char* ContentKindName(int kind);

// What the start address is built of.
struct ContentUrlInputs {
    std::string serviceAddress;
    std::string section; // "brinlo" or "brinlo_ex"
    bool extended = false;
    std::string suggestion;
    const struct ProjektInfo* project = nullptr;
};
// The catalogue's start address: the service address with the connection
// parameters the component gives (at most ten), or the product and its
// version; the suggestion and the movie's date.
// The names of the connection parameters appended go into parameterNames
// (when given).
std::string BuildContentServiceUrl(const ContentUrlInputs& inputs, IUnknown* browserInterface,
                                   zqkeb::IZqUserDataCB* userData, std::vector<std::string>* parameterNames = nullptr);
// The address without the query parameters of those names.
std::string WithoutUrlParameters(const std::string& address, const std::vector<std::string>& names);

// A text shortened in its middle to maxChars characters.
std::string AbbreviateText(const std::string& text, const std::string& ellipsis, int maxChars);

// The download folder of a file by its extension (with its separator).
std::string GetTargetFolderForFile(const std::string& fileName);
// The file name of an address, a single plain name or empty.
std::string FileNameFromUrl(const std::string& address);
bool HasFreeSpaceFor(const std::string& path, uint64_t size);
// A capture's or a saved text's file name: the movie's title (else the
// page's, else the kind word), the page's title and the time.
std::string MakeCaptureFileName(zqkeb::IWebBrowser2* browser, const char* kind, const char* extension);

class CZqBrinlo : public CDialog,
                  public zqkeb::IZqKEBCB_WebBrowserNotifyEventsEx2,
                  public zqkeb::IZqKEBCB_ActionStatusInfo,
                  public zqkeb::IZqUserDataCB,
                  public zqkeb::IZqKEBCB_GetProductInfo {
public:
    CZqBrinlo(CWnd* parent, UINT dialogId);
    ~CZqBrinlo() override;

    ContentServiceRequest request{};
    // 1 after a download, capture or saved text was processed.
    uint32_t produced = 0;
    std::string GetLastDownloadFolder() const;
    std::string BuildServiceUrl() const;
    bool IsExtended() const { return m_extended; }

    // The history of addresses ([BrowserHistory] url_0, url_1, ...).
    void LoadBrowserHistory();
    void SaveBrowserHistory();
    void DeleteHistoryEntry();
    void ClearBrowserHistory();
    void ShowStatusText(const std::string& text);
    void ShowSecureIcon(bool visible);
    void Navigate(const std::string& address);
    // Processes a file that arrived: a package installs, a plain zip is
    // extracted beside itself, other media join the movie when the switch
    // says so. 0 for an empty path.
    int ProcessDownloadedFile(const std::string& path);
    HRESULT SaveSelectedPicture(IUnknown* element);
    bool SaveTextAsTitleObject(const std::string& text, const std::string& folder, std::string* path);
    // The take-files switch ("Accetta i file dopo il download").
    static bool TakeFilesSwitch();
    static void SetTakeFilesSwitch(bool on);
    zqkeb::IWebBrowser2* Browser() const { return m_browser; }
    HWND BrowserWindow() const { return m_browserWindow; }

    // The capture tools: a picture of the page (whole or a selected part)
    // through the screen capture tool, a screen recording through the
    // capture dialog, an audio recording through the record window.
    void OnWebsiteSnapshot();
    void OnScreenRecording();
    void OnAudioRecording();
    LRESULT OnCaptureToolMessage(WPARAM code, LPARAM data);
    HRESULT OnScreenCaptured();
    HRESULT OnAudioCaptured(struct ProjektInfo* project);
    // The selection over the page: the given screen rectangle, or (null)
    // the whole page. True when there is one.
    bool StartSelectionTracker(const RECT* screenRect);
    // The selection in page coordinates; true when it is less than the page.
    bool GetSelectionRect(RECT* out) const;
    void DeleteSelectionTracker();
    CBrowserSelection* SelectionTracker() const { return m_selection.get(); }
    struct ProjektInfo* AudioRecordingProject() const { return m_audioProject; }

    // IUnknown of the four interfaces: the dialog owns them.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 0; }

    HRESULT OnBrowserCreated(HWND window, IUnknown* browser) override;
    HRESULT OnBrowserQuit(void*) override;
    HRESULT OnSecureChanged(uint8_t secure) override;
    HRESULT OnWindowClosing() override;
    HRESULT Reserved7(void*, void*) override { return S_OK; }
    HRESULT OnDataDownloaded(const char* address, const void* data, uint64_t size) override;
    HRESULT OnContextCommand(int32_t command, IUnknown* element) override;
    HRESULT QueryContextCommand(int32_t command, IUnknown* element) override;
    HRESULT OnNavigateBegin(void*, void*, void*, void*, void*, void*) override;
    HRESULT OnNavigateComplete(const char* address) override;
    HRESULT OnStatusTextChange(const char* text) override;
    HRESULT OnProgressChange(int32_t progress, int32_t maximum) override;
    HRESULT OnNewWindow(const char* first, const char* address, int16_t* cancel) override;
    HRESULT Reserved16(void*) override { return E_NOTIMPL; }
    HRESULT OnDownloadBegin(const char* fileName, uint64_t size) override;
    HRESULT OnDownloadEnd() override;
    HRESULT OnDownloadData(const void* data, uint32_t length, void* unused) override;

    HRESULT Reserved3(void*) override { return E_NOTIMPL; }
    HRESULT BeginProgress(int32_t maximum, int32_t unused) override;
    HRESULT StepProgress(int32_t position, int32_t second) override;
    HRESULT EndProgress() override;
    HRESULT SetStatusText(const char* text) override;

    HRESULT GetUserData(zqkeb::KebCredentials* credentials, int32_t* result, int32_t request,
                        const zqkeb::KebServiceRecord* service) override;
    HRESULT GetProductInfo(void* info) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    void LayOutControls();
    void UpdateDownloadPathLabel();
    void OnClose();
    void OnChooseDownloadFolder();
    void OnAddressEntered();
    void OnAddressSelected();
    void OnZoomSelected();
    bool OnMouseWheel(WPARAM wParam);
    void ShowOpticalZoom();
    void ShowHistoryMenu(int x, int y);
    void OnSaveTextButton();
    void OnSavePictureButton();
    void SaveText(const std::string& text);
    void DropStream(); // a stream that failed: its file goes
    void OnDesktopSnapshot();
    HRESULT TakePageSnapshot();
    // The mouse on the selection's handles; true when the message was taken.
    bool TrackSelection(const MSG* msg);
    void FitSelectionToBrowser();
    bool BrowserScreenRect(RECT* rect) const;
    void FlashBrowserWindow();
    void DeleteAudioRecordingProject();
    HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    void ShowItem(int id, bool shown);

    bool m_extended;
    std::string m_serviceAddress, m_mimeTypes, m_namespaces, m_downloadFolder, m_suggestion;
    std::string m_lastFile;
    // The connection parameters of the start address: logins, never kept.
    mutable std::vector<std::string> m_connectionNames;
    FILE* m_stream = nullptr;
    std::string m_streamPath, m_streamTemporary;
    bool m_streamFailed = false;
    zqkeb::IZqKEBEmbeddedBrowser* m_embedded = nullptr;
    zqkeb::IWebBrowser2* m_browser = nullptr;
    HWND m_browserWindow = nullptr;
    bool m_secure = false;
    struct ZoomEntry {
        int value;
        std::string text;
    };
    std::vector<ZoomEntry> m_zoom;
    CZQ_ProgressCtrl m_progress;
    bool m_progressShown = false;
    std::unique_ptr<class CProgressDlg1> m_actionProgress;
    std::unique_ptr<CBrowserSelection> m_selection;
    double m_aspectRatio = 0;
    bool m_captureVideoMode = false, m_screenRecording = false;
    struct ProjektInfo* m_audioProject = nullptr;
};

// The entries the program's callers use.
uint32_t RunContentServiceDialog(CWnd* parent, int openFolderAfter, ContentServiceRequest* request, const char* text,
                                 int askFirst);
void OpenContentCatalogue(CWnd* parent, int openFolderAfter, int timeContentCounter);
void OpenContentCatalogueEx();
void RequestTimeContent(int noRequester);
void ShowFolderInExplorer(const std::string& folder);
// The settings dialog's download run of the online services; nothing for no parent.
void RunOnlineServicesSetup(HWND parent);
