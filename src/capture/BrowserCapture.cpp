/*
 * Keeps at most one screen capture dialog and one capture dialog in file-level pointers; a
 * non-null pointer is what the functions take for an open dialog. Opening sets the pointer before
 * the window is created, and a dialog that goes away reports back through the two Forget
 * functions, which clear it. Closing destroys the window, or deletes an object that has none.
 * Other code reaches these functions through the capture services table, filled on install and
 * emptied on removal.
 */
#include "capture/BrowserCapture.h"
#include "capture/CaptureDlg.h"
#include "capture/ScreenCaptureDlg.h"

#include "audio/CaptureServices.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "monitor/VideoModeCreation.h"

namespace {

constexpr UINT kBrowserScreenCaptionString = 7981;
constexpr int32_t kBrowserVideoModeOverlay = 4;

CScreenCaptureDlg* g_browserScreenCapture = nullptr;
CCaptureDlg* g_browserCapture = nullptr;
IZqVideoMode* g_browserVideoMode = nullptr;

} // namespace

CScreenCaptureDlg* BrowserScreenCaptureDialog() { return g_browserScreenCapture; }

// The result tells the dialog who owns it: false leaves the kept pointer alone, so a screen
// capture dialog opened elsewhere can end without disturbing the one kept here.
bool ForgetBrowserScreenCapture(CScreenCaptureDlg* dialog)
{
    if (!dialog || dialog != g_browserScreenCapture)
        return false;
    g_browserScreenCapture = nullptr;
    return true;
}

// Only compares addresses and never looks into the object, so it can be called while the dialog is
// being torn down. The address must be that of the CCaptureDlg itself.
void ForgetBrowserCapture(const void* dialog)
{
    if (dialog && dialog == g_browserCapture)
        g_browserCapture = nullptr;
}

HRESULT BrowserOpenScreenCapture(CWnd* parent, HWND owner, UINT message, int startCode, int stopCode, int dialogOptions,
                                 const char* layoutFile, UINT captionId)
{
    if (g_browserScreenCapture)
        return E_OUTOFMEMORY;
    auto* dialog = new CScreenCaptureDlg(parent, owner, message, startCode, stopCode, dialogOptions, layoutFile);
    // Must be set before Create: a window that fails half way can free the dialog and clear this
    // pointer. If it still matches after the failure, the object is alive and has to be deleted
    // here; otherwise it must not be touched again.
    g_browserScreenCapture = dialog;
    if (!dialog->Create(IDD_SCREEN_CAPTURE_DIALOG, parent)) {
        // A window made and gone again already freed the dialog.
        if (g_browserScreenCapture == dialog) {
            g_browserScreenCapture = nullptr;
            delete dialog;
        }
        return E_FAIL;
    }
    // A captionId of 0 picks the default caption string.
    dialog->SetCaption(LoadResString(captionId ? captionId : kBrowserScreenCaptionString));
    dialog->ShowWindow(SW_SHOW);
    return S_OK;
}

HRESULT BrowserCloseScreenCapture()
{
    CScreenCaptureDlg* dialog = g_browserScreenCapture;
    if (!dialog)
        return E_FAIL;
    if (dialog->GetSafeHwnd()) {
        // The window's end frees the dialog (and clears the reference).
        dialog->DestroyWindow();
    } else {
        g_browserScreenCapture = nullptr;
        delete dialog;
    }
    return S_OK;
}

// A missing dialog and a dialog that refuses the name give the same E_FAIL; the caller cannot tell
// them apart.
HRESULT BrowserSetPhotoFileName(const char* name, int maxLength)
{
    return g_browserScreenCapture && SUCCEEDED(g_browserScreenCapture->SetPhotoFileName(name, maxLength)) ? S_OK
                                                                                                          : E_FAIL;
}

HRESULT BrowserGetPhotoFileName(std::string* name)
{
    return g_browserScreenCapture && SUCCEEDED(g_browserScreenCapture->GetPhotoFileName(name)) ? S_OK : E_FAIL;
}

// On E_FAIL the caller's variable keeps its old value.
HRESULT BrowserGetScreenCaptureOptions(int* options)
{
    if (!g_browserScreenCapture || !options)
        return E_FAIL;
    *options = g_browserScreenCapture->GetDialogOptions();
    return S_OK;
}

HRESULT BrowserApplyScreenCaptureDefaults()
{
    if (!g_browserScreenCapture)
        return E_FAIL;
    g_browserScreenCapture->ApplyOptionFlags(0);
    return S_OK;
}

HRESULT BrowserOpenCapture(UINT, CWnd* parent, int, int modeFlags, const char* recordFolder)
{
    if (g_browserCapture)
        return E_OUTOFMEMORY;
    auto* dialog = new CCaptureDlg(CAPTURE_KIND_VIDEO, parent, 0, modeFlags);
    // Same order as for the screen capture dialog: ForgetBrowserCapture may clear the pointer
    // during Create, and the comparison after a failure then prevents a second delete.
    g_browserCapture = dialog;
    if (!dialog->Create(CAPTURE_KIND_VIDEO, parent)) {
        if (g_browserCapture == dialog) {
            g_browserCapture = nullptr;
            delete dialog;
        }
        return E_FAIL;
    }
    dialog->SetRecordName(recordFolder);
    dialog->ShowWindow(SW_SHOW);
    return S_OK;
}

// Collects the recordings first and closes afterwards, because the item list belongs to the dialog
// and goes with it.
HRESULT BrowserCloseCapture(std::string* folder, std::list<std::string>* files)
{
    CCaptureDlg* dialog = g_browserCapture;
    if (!dialog)
        return E_FAIL;
    const CRecordItemList& items = dialog->RecordItems();
    // The list holds the newest first: from its end, the oldest comes first.
    for (int index = items.GetCount() - 1; index >= 0; --index) {
        // With three items the loop visits 2, 1, 0, so the files are appended oldest first and
        // index 0, the newest, supplies the folder.
        RecordItem* item = nullptr;
        if (!items.GetItemAt(index, &item) || !CRecordItemList::IsKind8Item(item))
            continue;
        // The extra reference holds the item while its path is copied.
        item->AddRef();
        if (files)
            files->push_back(item->filePath);
        if (index == 0 && folder)
            *folder = GetDirectoryString(item->filePath);
        item->Release();
    }
    if (dialog->GetSafeHwnd()) {
        // A modeless capture dialog frees itself as its window goes, and forgets the reference.
        dialog->DestroyWindow();
    } else {
        delete dialog;
    }
    // Covers both branches, so BrowserOpenCapture can open a new dialog afterwards.
    g_browserCapture = nullptr;
    return S_OK;
}

// Calls are not counted: a second one returns S_OK with the mode already there, and a single
// release ends it for all callers.
HRESULT PrepareScreenCaptureVideoMode(HWND window)
{
    if (g_browserVideoMode)
        return S_OK;
    if (IsWindows60Class())
        return E_FAIL;
    const RECT empty{0, 0, 0, 0};
    return CreateVideoModeForWindow(&g_browserVideoMode, window, &empty, kBrowserVideoModeOverlay, nullptr, nullptr, 0);
}

HRESULT ReleaseScreenCaptureVideoMode()
{
    // In the Windows 6.0 class PrepareScreenCaptureVideoMode creates nothing, so there is nothing
    // to give back and the answer is still S_OK.
    if (g_browserVideoMode && !IsWindows60Class()) {
        g_browserVideoMode->Release();
        g_browserVideoMode = nullptr;
    }
    return S_OK;
}

void InstallBrowserCaptureServices()
{
    CaptureServices& services = GetCaptureServices();
    services.OpenScreenCaptureTool = &BrowserOpenScreenCapture;
    services.SetScreenCaptureFileName = &BrowserSetPhotoFileName;
    services.GetScreenCaptureFileName = &BrowserGetPhotoFileName;
    services.GetScreenCaptureOptions = &BrowserGetScreenCaptureOptions;
    services.ResetScreenCaptureTool = &BrowserApplyScreenCaptureDefaults;
    services.CloseScreenCaptureTool = &BrowserCloseScreenCapture;
    services.OpenCaptureDialogForBrowser = &BrowserOpenCapture;
    // This service has no folder parameter, so null is passed. Fetching the files also closes the
    // dialog.
    services.GetCapturedFiles = [](std::list<std::string>* files) { return BrowserCloseCapture(nullptr, files); };
    services.OpenCaptureVideoMode = &PrepareScreenCaptureVideoMode;
    services.CloseCaptureVideoMode = &ReleaseScreenCaptureVideoMode;
    // Counts any current CCaptureDlg too, not just the one opened through BrowserOpenCapture.
    services.IsCaptureWindowOpen = [] {
        return g_browserScreenCapture != nullptr || CCaptureDlg::Current() != nullptr;
    };
}

// Clears each entry that InstallBrowserCaptureServices sets; an entry added there needs its line
// here, or the table keeps pointing at these functions. Open dialogs and a kept video mode are not
// touched.
void RemoveBrowserCaptureServices()
{
    CaptureServices& services = GetCaptureServices();
    services.OpenScreenCaptureTool = nullptr;
    services.SetScreenCaptureFileName = nullptr;
    services.GetScreenCaptureFileName = nullptr;
    services.GetScreenCaptureOptions = nullptr;
    services.ResetScreenCaptureTool = nullptr;
    services.CloseScreenCaptureTool = nullptr;
    services.OpenCaptureDialogForBrowser = nullptr;
    services.GetCapturedFiles = nullptr;
    services.OpenCaptureVideoMode = nullptr;
    services.CloseCaptureVideoMode = nullptr;
    services.IsCaptureWindowOpen = nullptr;
}
