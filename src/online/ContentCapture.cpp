// The capture tools of the content catalogue: a picture of the page or of
// a part the user selects over it (the screen capture tool takes the
// picture's name and says when to take it), a recording of the screen
// through the capture dialog, and a recording of sound through the record
// window. Every result is processed as a download is.
#include "online/BrowserSelection.h"
#include "online/ContentBrowser.h"

#include "audio/CaptureServices.h"
#include "audio/RecordUnit.h"
#include "core/ResourceString.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "online/HtmlParser.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "recording/RecordWindow.h"
#include "shell/UsageCounters.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Both codes are handed to the tool when it opens and are handled in OnCaptureToolMessage: 101
// takes the picture, 100 closes the tool and drops the selection.
constexpr int kSnapshotCode = 101, kSnapshotCloseCode = 100;
// The tool draws no frame of its own: the selection is the catalogue's.
constexpr int kSnapshotToolFlags = 0x40;
// Keeps the tool and the selection after a picture.
constexpr int kSnapshotKeepTool = 0x20;
constexpr UINT kSnapshotCaption = 7982, kScreenCaptureDialog = 2667;
// Screen capture of an area, hiding only the capture dialog, with the
// overlay check and the screen options.
constexpr int kScreenRecordingFlags = 58;
// The rate of an audio recording, and its room: three hours.
constexpr int32_t kAudioRecordingRate = 44100;
// At 44100 per second the 10800 seconds come to 476,280,000, the size OnAudioRecording gives the
// project. The 64-bit type makes that product a 64-bit one.
constexpr int64_t kAudioRecordingSeconds = 10800;
constexpr uint32_t kAudioRecordTrackFlag = 0x100, kAudioRecordedObjectFlag = 0x1000;
// The bottom-right place of the capture tool, inside the page's window.
constexpr int kCaptureToolInset = 20;

void CountBrowserCapture(const char* name) { CCRMSession::CountUse(name, "EMBEDDED_BROWSER", 0, 1, 1); }

// A rectangle the tool takes over and frees.
LPARAM NewCaptureRect(const RECT& rect) { return reinterpret_cast<LPARAM>(new RECT(rect)); }

// The file of the recording that just stopped: its take's object in the
// recording's arrangement (marked as recorded) once the record window has
// placed it, else the take the record unit wrote.
std::string RecordedAudioFile(ProjektInfo* project)
{
    // Tracks are searched from 0 until the first null one, and the first object whose sample has a
    // file name wins. Objects without a sample, an extension or a name are passed over.
    for (int32_t t = 0; SampleInfo* track = GetProjektTrackAt(project, t); ++t)
        for (auto* object = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); object; object = NextEntry(object))
            if (object->ple_SI && object->ple_SI->si_Extension && object->ple_SI->si_Extension->fsi_Name[0]) {
                object->ple_Flags |= kAudioRecordedObjectFlag;
                return object->ple_SI->si_Extension->fsi_Name;
            }
    // Nothing with a file name was found in the arrangement, so the first sample of the record
    // unit's first target project is used. A null at any step gives an empty name, which
    // OnAudioCaptured ignores.
    ProjektInfo* take = GetRecordUnit(0)->targetProject[0];
    SampleInfo* sample = take ? FirstEntry<SampleInfo>(&take->pi_SampleInfoList) : nullptr;
    return sample && sample->si_Extension ? sample->si_Extension->fsi_Name : std::string();
}

} // namespace

// False without a page window, and then the rectangle is left untouched, so callers must test the
// result before they use it.
bool CZqBrinlo::BrowserScreenRect(RECT* rect) const
{
    return m_browserWindow && ::GetWindowRect(m_browserWindow, rect);
}

// The page's window hidden and shown again, so that it and the frame over
// it are drawn anew.
void CZqBrinlo::FlashBrowserWindow()
{
    if (!m_browserWindow)
        return;
    ::ShowWindow(m_browserWindow, SW_HIDE);
    ::ShowWindow(m_browserWindow, SW_SHOW);
}

// Calling this again is harmless: a selection that already exists stays as it is, and the
// rectangle passed is ignored. The result tells whether there is a selection afterwards.
bool CZqBrinlo::StartSelectionTracker(const RECT* screenRect)
{
    if (!m_browserWindow || m_selection)
        return m_selection != nullptr;
    m_selection = std::make_unique<CBrowserSelection>(m_browserWindow);
    RECT client{};
    ::GetClientRect(m_browserWindow, &client);
    // Without a rectangle the selection starts as the whole client area, which GetSelectionRect
    // reports as no selection.
    RECT selection = client;
    if (screenRect) {
        RECT window{};
        ::GetWindowRect(m_browserWindow, &window);
        // Screen coordinates become relative to the page's window. With the window at (200,100), a
        // rectangle (250,160)-(450,310) becomes (50,60)-(250,210); code 6 of OnCaptureToolMessage
        // turns it back with the same origin.
        selection = *screenRect;
        OffsetRect(&selection, -window.left, -window.top);
    }
    m_selection->SetSelection(selection);
    return true;
}

// True only when a real part of the page is selected. The rectangle is filled in even when it
// covers the whole client area and the result is false, so the result decides and not the
// rectangle.
bool CZqBrinlo::GetSelectionRect(RECT* out) const
{
    if (!m_selection || !out)
        return false;
    *out = m_selection->GetSelection();
    RECT client{};
    ::GetClientRect(m_browserWindow, &client);
    return !EqualRect(out, &client);
}

void CZqBrinlo::DeleteSelectionTracker() { m_selection.reset(); }

void CZqBrinlo::FitSelectionToBrowser()
{
    if (!m_selection || !m_browserWindow)
        return;
    RECT client{};
    ::GetClientRect(m_browserWindow, &client);
    m_selection->FitInto(client);
}

// The selection is made before the tool opens, so that it exists when the tool asks for it through
// OnCaptureToolMessage, as codes 6 and 13 do.
void CZqBrinlo::OnWebsiteSnapshot()
{
    if (!StartSelectionTracker(nullptr))
        return;
    m_selection->SetAspectLock(false);
    // With this off, code 15 leaves the tool's settings file name alone.
    m_screenRecording = false;
    CaptureServices& capture = GetCaptureServices();
    if (FAILED(capture.OpenScreenCaptureTool(this, m_hWnd, WM_BRINLO_SNAPSHOT_TOOL, kSnapshotCode, kSnapshotCloseCode,
                                             kSnapshotToolFlags, "CSnapShotBrinloEx.ini", kSnapshotCaption))) {
        // Without the tool nothing else would end the selection, so it goes at once.
        DeleteSelectionTracker();
        return;
    }
    const std::string name = MakeCaptureFileName(m_browser, "Image", ".JPG");
    // The name and its folder share 255 characters: a folder of 40 leaves 215 for the name. A
    // folder of 255 or more would give zero or less, so at least 1 is passed.
    const int room = 255 - static_cast<int>(GetTargetFolderForFile("test.jpg").size());
    capture.SetScreenCaptureFileName(name.c_str(), std::max(room, 1));
}

// Runs when the tool sends kSnapshotCode. The name comes from the tool, the area from the
// selection and the picture from the page's document; the file then goes through
// ProcessDownloadedFile.
HRESULT CZqBrinlo::TakePageSnapshot()
{
    // GetDocument hands over a reference, which has to be released on each way out, the early
    // return below included.
    IUnknown* document = nullptr;
    if (!GetDocument(m_browser, &document))
        return E_FAIL;
    CaptureServices& capture = GetCaptureServices();
    std::string name;
    if (const HRESULT read = capture.GetScreenCaptureFileName(&name); FAILED(read)) {
        document->Release();
        return read;
    }
    // The name the user typed stays one file inside the picture folder.
    char filtered[261] = {};
    // At most 260 characters are copied into the zeroed buffer, so the last byte stays as the
    // terminator.
    std::strncpy(filtered, name.c_str(), sizeof filtered - 1);
    FilterFileNameChars(filtered, FileNameFilterMode::SingleName);
    // A name with nothing left after filtering gives an empty path, which is refused below; joined
    // to the folder it would name the folder itself.
    const std::string path = filtered[0] ? (fs::path(GetTargetFolderForFile("test.jpg")) / filtered).string() : "";
    // An all-zero rectangle is passed on when no part of the page is selected.
    RECT selection{};
    if (!GetSelectionRect(&selection))
        selection = RECT{0, 0, 0, 0};
    const CZqHtmlParser parser(document);
    document->Release();
    // After a failure the tool is reset but stays open, and the selection stays too, so the user
    // can try again.
    if (path.empty() || !parser.SaveSnapshot(path, m_browser, selection)) {
        capture.ResetScreenCaptureTool();
        return E_FAIL;
    }
    // Only bit 0x20 counts here: options of 0x60 keep the tool, 0x40 closes it. When the options
    // cannot be read, the tool closes as well.
    int options = 0;
    if (FAILED(capture.GetScreenCaptureOptions(&options)) || !(options & kSnapshotKeepTool)) {
        capture.CloseScreenCaptureTool();
        DeleteSelectionTracker();
    } else if (m_selection) {
        m_selection->SetFrozen(false); // ready for the next picture
    }
    SetLastDownloadDirectory(m_downloadFolder.c_str());
    ProcessDownloadedFile(path);
    CountBrowserCapture("WebsiteSnapShot");
    produced = 1;
    return S_OK;
}

// What data points to depends on the code: codes 4 and 5 read from it, codes 3, 6, 9, 10, 13 and
// 15 write their answer through it, and code 11 does both. Codes not listed are answered with 0.
LRESULT CZqBrinlo::OnCaptureToolMessage(WPARAM code, LPARAM data)
{
    RECT browser{};
    switch (code) {
    case 0:
    case 7: DeleteSelectionTracker(); return 0;
    case 3:
        // Without a page window the tool gets an error, and its pointer is not written.
        if (!BrowserScreenRect(&browser))
            return E_FAIL;
        *reinterpret_cast<RECT**>(data) = reinterpret_cast<RECT*>(NewCaptureRect(browser));
        return 0;
    // A null rectangle selects the whole client area, and a selection that already exists is kept.
    case 4:
        StartSelectionTracker(reinterpret_cast<const RECT*>(data));
        FlashBrowserWindow();
        return 0;
    case 5:
        m_aspectRatio = *reinterpret_cast<const double*>(data);
        if (m_selection) {
            m_selection->SetFixedRatio(m_aspectRatio);
            m_selection->SetAspectLock(true);
        }
        return 0;
    // The answer is in screen coordinates. Without a selection it is an empty rectangle at the top
    // left corner of the page's window.
    case 6: {
        RECT selection = m_selection ? m_selection->GetSelection() : RECT{0, 0, 0, 0};
        if (BrowserScreenRect(&browser))
            OffsetRect(&selection, browser.left, browser.top);
        *reinterpret_cast<RECT**>(data) = reinterpret_cast<RECT*>(NewCaptureRect(selection));
        return 0;
    }
    case 8:
        // While frozen, the selection takes no mouse input, as TrackSelection lets every message
        // pass. TakePageSnapshot thaws it when the tool stays open.
        if (m_selection) {
            m_selection->SetFrozen(true);
            m_selection->Redraw();
        }
        return 0;
    case 9: *reinterpret_cast<int32_t*>(data) = 96; return 0;
    case 10: *reinterpret_cast<bool*>(data) = m_captureVideoMode; return 0;
    case 11: {
        if (!BrowserScreenRect(&browser))
            return E_FAIL;
        auto* rect = reinterpret_cast<RECT*>(data);
        // The size is taken before the edges are overwritten, since the tool keeps it and only
        // moves. For a page window ending at (1000,800), a tool of 300 by 200 lands at
        // (680,580)-(980,780).
        const LONG width = rect->right - rect->left, height = rect->bottom - rect->top;
        rect->right = browser.right - kCaptureToolInset;
        rect->bottom = browser.bottom - kCaptureToolInset;
        rect->left = rect->right - width;
        rect->top = rect->bottom - height;
        return 0;
    }
    case 12: FlashBrowserWindow(); return 0;
    // The pointer is lent: m_selection stays the owner, so it is valid only until
    // DeleteSelectionTracker. Without a selection it is null.
    case 13: *reinterpret_cast<ISelectionFrame**>(data) = m_selection.get(); return 0;
    case 15:
        if (m_screenRecording)
            *reinterpret_cast<std::string*>(data) = "CScreenCaptureBrinloEx.ini";
        return 0;
    case kSnapshotCloseCode:
        GetCaptureServices().CloseScreenCaptureTool();
        DeleteSelectionTracker();
        return 0;
    case kSnapshotCode: return TakePageSnapshot();
    default: return 0;
    }
}

// A selection means that a page picture is under way, so no recording starts beside it.
void CZqBrinlo::OnScreenRecording()
{
    if (m_selection)
        return;
    m_screenRecording = true;
    GetCaptureServices().OpenCaptureDialogForBrowser(kScreenCaptureDialog, this, 0, kScreenRecordingFlags,
                                                     GetTargetFolderForFile("test.zqv").c_str());
}

// Each file is processed and counted by itself, and produced keeps the result of the last one. An
// empty list leaves it unchanged.
HRESULT CZqBrinlo::OnScreenCaptured()
{
    std::list<std::string> files;
    const HRESULT result = GetCaptureServices().GetCapturedFiles(&files);
    if (SUCCEEDED(result))
        for (const std::string& file : files) {
            produced = static_cast<uint32_t>(ProcessDownloadedFile(file));
            CountBrowserCapture("ScreenCaptured");
        }
    return result;
}

// The record window is closed before its project is deleted, as it works on that project. Clearing
// the pointer makes a second call do nothing.
void CZqBrinlo::DeleteAudioRecordingProject()
{
    if (!m_audioProject)
        return;
    CloseRecordWindowFor(m_audioProject);
    DeleteProjekt(m_audioProject);
    m_audioProject = nullptr;
}

void CZqBrinlo::OnAudioRecording()
{
    // The project of an earlier recording goes first, so there is at most one at a time.
    DeleteAudioRecordingProject();
    const std::string name = MakeCaptureFileName(m_browser, "AudioCapture", ".WAV");
    m_audioProject = CreateProjektForFile(fs::path(name).stem().string().c_str(), nullptr);
    if (!m_audioProject)
        return;
    m_audioProject->pi_Periods = kAudioRecordingRate;
    m_audioProject->pi_Size = kAudioRecordingRate * kAudioRecordingSeconds;
    if (SampleInfo* track = GetProjektTrackAt(m_audioProject, 0))
        track->si_Flags |= kAudioRecordTrackFlag;
    OpenRecordDialog(m_audioProject, this, GetTargetFolderForFile("Test.mp3").c_str(), 0);
}

// Only the project made by OnAudioRecording is accepted; a recording into another project is
// ignored. The project is kept here, and the next recording deletes it.
HRESULT CZqBrinlo::OnAudioCaptured(ProjektInfo* project)
{
    if (!project || project != m_audioProject)
        return 0;
    const std::string path = RecordedAudioFile(project);
    if (!path.empty() && fs::is_regular_file(path)) {
        produced = static_cast<uint32_t>(ProcessDownloadedFile(path));
        CountBrowserCapture("AudioCaptured");
    }
    return 0;
}

// True means that the message was used for the selection and should go no further; false leaves it
// to the page. Messages for child windows count too, since the page may draw in one.
bool CZqBrinlo::TrackSelection(const MSG* msg)
{
    if (!m_selection || m_selection->IsFrozen() || !m_browserWindow ||
        (msg->hwnd != m_browserWindow && !::IsChild(m_browserWindow, msg->hwnd)))
        return false;
    // The position is relative to the window that got the message, so it is mapped to the page's
    // window: (5,5) in a child placed at (30,40) becomes (35,45). The macros keep the sign, which
    // matters when a drag leaves the window to the left or above.
    POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    ::MapWindowPoints(msg->hwnd, m_browserWindow, &point, 1);
    switch (msg->message) {
    case WM_MOUSEMOVE: {
        if (m_selection->IsDragging()) {
            m_selection->DragTo(point);
            return true;
        }
        // Without a drag only the cursor changes, and only over a handle while a capture window is
        // open; otherwise the page keeps its own cursor.
        const int handle = m_selection->HitTest(point);
        if (handle == TRACKER_HIT_NONE || !GetCaptureServices().IsCaptureWindowOpen())
            return false;
        ::SetCursor(m_selection->HandleCursor(handle));
        return true;
    }
    case WM_LBUTTONDOWN: {
        const int handle = m_selection->HitTest(point);
        // A press that starts no drag goes on to the page. After one that does, the mouse is
        // captured, so that moves and the release outside the window still arrive.
        if (!m_selection->BeginDrag(point, handle))
            return false;
        ::SetCursor(m_selection->HandleCursor(handle));
        ::SetCapture(m_browserWindow);
        return true;
    }
    case WM_LBUTTONUP:
        // A release without a drag belongs to the page, so ordinary clicks keep working.
        if (!m_selection->IsDragging())
            return false;
        m_selection->EndDrag(point);
        ::ReleaseCapture();
        return true;
    default: return false;
    }
}
