/*
 * Runs the DV recording dialog on an IZQDVController: preview, tape control, single and scheduled
 * recordings, snapshots. Each recording is a RecordItem in m_jobs, with its row in m_recordList.
 * OnRecord starts the batch or one immediate recording; OnStop, reached by button, timer or
 * notice, completes the newest job. The engine reports through SetMode, possibly from another
 * thread, so notices that change the dialog are posted and handled in OnDeferred. A timer
 * refreshes the statistics and enforces the size and disk limits.
 */
#include "capture/DVRecord.h"

#include "capture/CaptureDlgControls.h"
#include "capture/CaptureFolderCheck.h"
#include "capture/CaptureOptions.h"
#include "capture/CapturePaths.h"
#include "capture/CaptureRun.h"
#include "capture/DVRecordFields.h"
#include "capture/DVPostProcessDlg.h"
#include "capture/DVRecordList.h"
#include "capture/PostRecording.h"

#include "audio/RequesterServices.h"
#include "audio/ShellServices.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/ProgramOptions.h"
#include "core/ProgramVersion.h"
#include "core/ResourceString.h"
#include "export/ExportOptions.h"
#include "export/ExporterSettings.h"
#include "core/SpecialFolders.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "model/ExplorerServices.h"
#include "model/Projekt.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/VideoModeSettings.h"
#include "platform/mfc/Frame.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/MessageQueue.h"
#include "platform/win32/Time.h"
#include "shell/WorkFolders.h"
#include "tvcapture/DVController.h"
#include "tvcapture/DShowHelpers.h"

#include "ResourceIds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <type_traits>

namespace {

constexpr UINT_PTR kStatusTimer = 10;
constexpr UINT kStatusTimerMs = 250;
// Messages and texts.
constexpr UINT kMsgNameTaken = 125, kMsgCannotConnect = 3258, kMsgNoDevice = 3330, kMsgDiskFull = 3302,
               kMsgScheduledJobsLost = 8549, kMsgAutoStop4Gb = 6439, kMsgAutoStopLowResources = 6438, kAnswerYes = 1638,
               kAnswerNo = 1940, kTextPal = 3652, kTextNtsc = 3653, kTextFolderTitle = 2707, kMsgNoStill = 3521,
               kMsgNoPreview = 3329, kTextOriginalSize = 153, kTextNormalSize = 154;
// The Win32 value IDYES, compared with the answer of the message box in OnGraphEvent.
constexpr int kAnswerYesBox = 6;
constexpr UINT kStatTotal = 3249, kStatAudio = 3250, kStatVideo = 3251, kStatFree = 3252, kStatFrames = 3253;
// The device's word 7 of a connected camcorder.
constexpr uint32_t kDeviceConnected = 4;
// The capture engine's notices, handed to the dialog's thread.
constexpr uint32_t kModeAbort = 1001, kModeDeviceLost = 1002, kModeNoDiskSpace = 1005, kModeAttach = 1011,
                   kMode4GbLimit = 1014, kModeLowResources = 1015, kModePostProcessDone = 1016, kModeArmConnect = 1017,
                   kModeConnectTime = 1018, kModeLogText = 1000, kDeferredPreview = 1021;
// The preview picture, centred in its frame.
constexpr int kPreviewWidth = 360, kPreviewHeight = 288;
// The file title's lettered variants that block a name, and those an aborted recording may have written.
constexpr int kLetteredVariants = 24, kAbortedLetteredVariants = 23;
// Device records of this kind keep their settings in the registry.
constexpr uint32_t kDeviceWithRegistrySettings = 4;
// The device dialogs of the output options and the device options buttons.
constexpr uint32_t kDeviceSourceDialog = 1, kDevicePropertyPages = 2;
constexpr int32_t kAllDeviceSettings = 3;

struct TransportButton {
    int id;
    int32_t command;
    UINT icon;
};
// BindTapeButtons pairs these rows with m_tapeButtons by index and checks the count at compile
// time; OnTransportButton finds its row by control id.
constexpr TransportButton kTransportButtons[] = {
    {IDC_DVR_TAPE_STOP, DV_CMD_STOP, IDI_DVR_TAPE_STOP},
    {IDC_DVR_TAPE_PAUSE, DV_CMD_PAUSE, IDI_DVR_TAPE_PAUSE},
    {IDC_DVR_TAPE_PLAY, DV_CMD_PLAY, IDI_DVR_TAPE_PLAY},
    {IDC_DVR_TAPE_WIND, DV_CMD_WIND, IDI_DVR_TAPE_WIND},
    {IDC_DVR_TAPE_REWIND, DV_CMD_REWIND, IDI_DVR_TAPE_REWIND},
    {IDC_DVR_TAPE_STEP_FORWARD, DV_CMD_STEP_FORWARD, IDI_DVR_TAPE_STEP_FORWARD},
    {IDC_DVR_TAPE_STEP_BACK, DV_CMD_STEP_BACK, IDI_DVR_TAPE_STEP_BACK}};

// Check box, capture flag.
constexpr std::pair<int, DWORD> kFlagBoxes[] = {{IDC_DVR_RECORD_AUDIO, 0x4},
                                                {IDC_DVR_VIDEO_PREVIEW, 0x1},
                                                {IDC_DVR_AUDIO_PREVIEW, 0x2},
                                                {IDC_DVR_START_TAPE, 0x20},
                                                {IDC_DVR_REFINE_SCENES, 0x10}};

// The low word comes first: the words 1 and 2 give 0x200000001. The high word is widened before
// the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t Word64(const uint32_t* record, int word) { return uint64_t(record[word]) | uint64_t(record[word + 1]) << 32; }

std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// The capture engine's name of a notice it hands on to the dialog's thread.
const char* DvEngineNoticeName(uint32_t code)
{
    // SetMode asks for five codes; kModeLowResources is the one that takes the default, so a new
    // notice needs a case of its own or it is logged under that name.
    switch (code) {
    case kModeAbort: return "CAP_MSG_ABROT";
    case kModeDeviceLost: return "CAP_MSG_DEVICELOST";
    case kModeNoDiskSpace: return "CAP_MSG_NODISKSPACE";
    case kMode4GbLimit: return "CAP_MSG_4GB_LIMIT_REACHED";
    default: return "CAP_MSG_LOW_RESOURCES";
    }
}

} // namespace

// The tape buttons share one entry for the id range from PLAY to PAUSE and the position edits one
// from HOURS to FRAMES, with MINUTES listed separately. Renumbering these controls in the
// resources can therefore cut a button or edit off from its handler.
BEGIN_MESSAGE_MAP(CDVRecord, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_DVR_RECORD, OnRecord)
    ON_BN_CLICKED(IDC_DVR_STOP, OnStop)
    ON_BN_CLICKED(IDC_DVR_SNAPSHOT, OnSnapshot)
    ON_BN_CLICKED(IDC_DVR_ORIGINAL_SIZE, ToggleOriginalSize)
    ON_BN_CLICKED(IDC_DVR_OUTPUT_OPTIONS, OnOutputOptions)
    ON_BN_CLICKED(IDC_DVR_DEVICE_OPTIONS, OnDeviceOptions)
    TEV_MSG_ENTRY(WM_COMMAND, BN_CLICKED, IDC_DVR_TAPE_PLAY, IDC_DVR_TAPE_PAUSE,
                  self->OnTransportButton(LOWORD(wParam)))
    ON_BN_CLICKED(IDC_DVR_GOTO, OnGotoPosition)
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, IDC_DVR_HOURS, IDC_DVR_FRAMES, self->OnPositionEdited(LOWORD(wParam)))
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, IDC_DVR_MINUTES, IDC_DVR_MINUTES, self->OnPositionEdited(IDC_DVR_MINUTES))
    ON_BN_CLICKED(IDC_DVR_SET_START, OnSetStartPoint)
    ON_BN_CLICKED(IDC_DVR_SET_END, OnSetEndPoint)
    ON_BN_CLICKED(IDC_DVR_ENTER_POINTS, OnEnterStartEndPoints)
    TEV_MSG_ENTRY(WM_COMMAND, BN_CLICKED, IDC_DVR_RECORD_LIST, IDC_DVR_RECORD_LIST, self->ShowRecordList(4))
    ON_BN_CLICKED(IDC_DVR_POST_OPTIONS, OnPostRecordingOptions)
    ON_BN_CLICKED(IDC_DVR_VIDEO_PREVIEW, OnVideoPreviewToggled)
    ON_BN_CLICKED(IDC_DVR_AUDIO_PREVIEW, OnDeviceChanged)
    ON_BN_CLICKED(IDC_DVR_CHOOSE_FOLDER, OnChooseFolder)
    ON_BN_CLICKED(IDC_DVR_DROP_SCENE, OnDropScene)
    TEV_MSG_ENTRY(WM_COMMAND, BN_CLICKED, IDC_DVR_REFINE_SCENES, IDC_DVR_REFINE_SCENES, self->UpdateData(TRUE))
    ON_CONTROL(CBN_SELCHANGE, IDC_DVR_DEVICE, OnDeviceChanged)
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, IDC_DVR_TITLE, IDC_DVR_TITLE, (self->ShowFolder(), self->ReadFileTitle()))
    TEV_MSG_ENTRY(WM_COMMAND, BN_CLICKED, IDC_DVR_CLOSE, IDC_DVR_CLOSE, self->PostMessage(WM_CLOSE))
    ON_WM_TIMER()
    ON_WM_DESTROY()
    TEV_MSG_ENTRY(WM_DV_TRANSPORT_COMMAND, 0, 0, 0, self->m_device->TransportCommand(int32_t(wParam)))
    TEV_MSG_ENTRY(WM_DV_LOCATE_ATN, 0, 0, 0, self->m_device->LocateATN(int32_t(wParam)))
    TEV_MSG_ENTRY(WM_DVR_UPDATE_STATUS, 0, 0, 0, self->UpdateStatus())
END_MESSAGE_MAP()

CDVRecord::CDVRecord(UINT dialogId, IZQDVController* device, DWORD captureFlags,
                     const CaptureDialogParameters* parameters, CWnd* parent)
    : CZQPako_BeautyDialog(dialogId, parent), CZQUnknown<IZQUserInterfaceCallback>("CDVRecord"),
      m_jobs(device, this, this), m_captureFlags(captureFlags), m_device(device), m_dialogId(dialogId)
{
    if (parameters) {
        m_title = parameters->title;
        m_layoutFile = parameters->layoutFile;
        m_command = parameters->command;
    }
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    std::string folder;
    GetPathSettingStr(kWorkFolderCapture, project, &folder, 0);
    std::string title = LoadStringChecked(1673);
    // A dot would be taken for the start of an extension later: with ".AVI" put in place of the
    // extension, "Rec. 1" would become "Rec.AVI".
    std::erase(title, '.');
    // A project the user has named gives its own file title to the recording; otherwise the
    // default text stays.
    if (project && project->pi_UserNamed)
        title = std::filesystem::path(project->pi_FileName).stem().string();
    m_capturePath = MakeUniqueCapturePath((std::filesystem::path(folder) / title).string(), true, true, false);
    RefreshFreeSpace();
    m_overlayOwner.Activate(0);
}

CDVRecord::~CDVRecord()
{
    // The window goes first, because OnDestroy still uses the device, the job list and the record
    // list.
    if (GetSafeHwnd())
        DestroyWindow();
    if (m_device) {
        // The device outlives the dialog: it forgets the window and the scene sink.
        const DvVideoWindowRecord none{36, nullptr, {}, 0, nullptr, 0};
        m_device->SetVideoWindow(&none);
        m_device->CloseDevice();
    }
    // Gives back the reference that QueryInterface added in OnInitDialog.
    if (m_status)
        m_status->Release();
    delete m_recordList;
}

CDVRecord::CZQOverlayOwner::~CZQOverlayOwner()
{
    // The overlay is deactivated before its video mode is released, as the counterpart of the
    // Activate call in the dialog's constructor.
    Deactivate(0);
    ReleaseVideoMode();
}

HRESULT CDVRecord::CZQOverlayOwner::GetVideoModeDescription(VideoModeDescription* description, void** graphInfo,
                                                            int32_t modeId)
{
    if (!description)
        return E_POINTER;
    // The owner is activated in the dialog's constructor, when there is no window yet; until then
    // no description can be given.
    if (!m_dialog.GetSafeHwnd())
        return E_FAIL;
    const RECT preview = m_dialog.PreviewRect();
    // The default id is only a placeholder and is replaced by the mode now configured before the
    // description is filled.
    const int32_t id = modeId == VIDEO_MODE_DEFAULT ? GetDefaultVideoModeId() : modeId;
    const HRESULT hr = FillVideoModeDescription(description, m_dialog.GetSafeHwnd(), &preview, id,
                                                GetMainFrameServices().GetCurrentProject(), 0, GetUsage());
    if (SUCCEEDED(hr) && graphInfo)
        *graphInfo = nullptr;
    return hr;
}

// ---- the capture run's view ---------------------------------------------------------------

void CDVRecord::SetProject(ProjektInfo* project)
{
    if (!project || !project->pi_UserNamed)
        return;
    const std::filesystem::path old(m_capturePath);
    const std::string title = std::filesystem::path(project->pi_FileName).stem().string();
    // Only the title changes; folder and extension stay. With the path D:\Cap\Tape and a project
    // called Holiday the result is D:\Cap\Holiday, made unique.
    m_capturePath = MakeUniqueCapturePath((old.parent_path() / (title + old.extension().string())).string(), true, true,
                                          false);
    if (GetSafeHwnd())
        ShowFileTitle();
}

bool CDVRecord::GetRecordedItem(int index, RecordItem** item)
{
    if (!item)
        return false;
    // The index counts recorded jobs only: with a pending job followed by two recorded ones, index
    // 1 gives the third job. The counter moves only when the tests before it hold. No reference is
    // added here.
    for (int i = 0, seen = 0; i < m_jobs.GetCount(); ++i) {
        RecordItem* job = nullptr;
        if (m_jobs.GetItemAt(i, &job) && CDVRecordJobList::IsJobRecorded(job) && seen++ == index) {
            *item = job;
            return true;
        }
    }
    return false;
}

int CDVRecord::GetBurnDiscType() { return PostRecordingSettings::Load().burnDiscType; }

// ---- the callback part --------------------------------------------------------------------

HRESULT CDVRecord::QueryInterface(REFIID iid, void** object)
{
    if (object && iid == IID_IZQUserInterfaceCallback) {
        *object = static_cast<IZQUserInterfaceCallback*>(this);
        AddRef();
        return S_OK;
    }
    return CZQUnknown<IZQUserInterfaceCallback>::QueryInterface(iid, object);
}

HRESULT CDVRecord::OpenProgress(const char*, int32_t, int32_t)
{
    // OnStop reads this flag after stopping the capture and shows the progress dialog when it is
    // set.
    m_postProcessing = true;
    return S_OK;
}

HRESULT CDVRecord::CloseProgress()
{
    m_postProcessing = false;
    // After an automatic stop nobody may be there to press OK, so a requested burn ends the dialog
    // by itself. A stop by the user is handled at the end of OnStop.
    if (IsBurnRequested() && m_stoppedAutomatically) {
        PostMessage(WM_COMMAND, IDOK);
    } else if (m_jobs.BatchRunning()) {
        // Only the flag is cleared here. The join is left to OnDeferred, because the batch thread
        // cannot wait for its own end.
        m_jobs.ClearBatchRunning();
        // The batch thread may call this: the controls change on the dialog's thread.
        PostMessage(WM_DVR_DEFERRED, kDeferredPreview);
    }
    return S_OK;
}

// The code decides what data points to: a flag, a job notice, a remove notice, a text or nothing.
// Codes that are not listed are accepted and ignored.
HRESULT CDVRecord::SetMode(uint32_t code, void* data, uint32_t size)
{
    // Keeps notices from different threads apart. CloseProgress is called further down with the
    // lock held and must not take it itself.
    std::lock_guard lock(m_lock);
    switch (code) {
    case DV_MODE_ENABLE:
        if (data)
            EnableWindow(*static_cast<int32_t*>(data) != 0);
        break;
    case DV_MODE_JOB: {
        auto* notice = static_cast<DvJobNotice*>(data);
        // A missing or too small notice carries no job and only asks for the rows to be redrawn.
        if (!notice || size < sizeof *notice) {
            if (m_recordList)
                m_recordList->RedrawRows();
        } else if (notice->kind == 0) {
            // The new row's index goes back to the sender in the notice itself.
            if (m_recordList)
                notice->row = m_recordList->AddRecording(notice->job->filePath, notice->job, 1);
        } else if (!notice->job->PhysFiles().IsEmpty()) {
            // The collected scenes are moved to the job's files before the list is given the
            // finished recording.
            m_sceneSink.MoveToJobFiles(notice->job);
            if (m_recordList)
                m_recordList->AddRecording(notice->job->PhysFiles().GetHead()->path.c_str(), notice->job, 2);
        }
        break;
    }
    case DV_MODE_REMOVE_JOB:
        if (auto* notice = static_cast<DvRemoveNotice*>(data); notice && notice->kind == 1)
            m_jobs.RemoveJob(notice->job);
        break;
    case kModeLogText:
        // The text is printed with %s, so the sender has to end it with a zero; size only tells
        // whether there is a text.
        if (data && size > 0)
            LogPrintf(5, "%s", static_cast<const char*>(data));
        break;
    case kModeAbort:
    case kModeDeviceLost:
    case kModeNoDiskSpace:
    case kMode4GbLimit:
    case kModeLowResources:
        LogPrintf(5, "ZQCaptureEngine::%s", DvEngineNoticeName(code));
        // Handling such a notice can mean stopping, which joins the batch thread and calls the
        // device again. Posting moves that to the dialog's thread and lets the sender return
        // first.
        PostMessage(WM_DVR_DEFERRED, code);
        break;
    case kModeAttach:
        if (m_status) {
            // Disarmed before posting, or the next timer tick in UpdateStatus could attach the
            // recording a second time.
            m_jobs.deferredConnectArmed = false;
            PostMessage(WM_DVR_DEFERRED, code);
        }
        break;
    case kModePostProcessDone:
        // While a batch runs, CloseProgress could clear the batch flag and make the dialog join
        // the thread, so the call is left out.
        if (!m_jobs.BatchRunning())
            CloseProgress();
        break;
    case kModeArmConnect:
        m_jobs.deferredConnectArmed = true;
        // A time of 0 makes the wait count as over at the next status tick once the system clock
        // has passed a second; kModeConnectTime starts a proper one-second wait instead.
        m_jobs.deferredConnectTime = 0;
        break;
    case kModeConnectTime: m_jobs.deferredConnectTime = timeGetTime(); break;
    default: break;
    }
    return S_OK;
}

// ---- the job list's questions --------------------------------------------------------------

HWND CDVRecord::PreviewWindow()
{
    // A layout without the preview area shows the picture in the dialog itself.
    CWnd* area = GetDlgItem(IDC_DVR_PREVIEW_AREA);
    return area ? area->GetSafeHwnd() : GetSafeHwnd();
}

bool CDVRecord::FileNameTaken(const char* videoName)
{
    // Tests the title with the letters A to X added: for Clip.AVI these are ClipA.AVI to
    // ClipX.AVI. One hit is enough to refuse the name, after a single message.
    for (int i = 0; i < kLetteredVariants; ++i) {
        const std::filesystem::path name(videoName);
        const std::string lettered = (name.parent_path() / (name.stem().string() + char('A' + i))).string() +
                                     name.extension().string();
        if (FileExists(lettered.c_str())) {
            ShowMessageId(kMsgNameTaken, MB_OK);
            return true;
        }
    }
    return false;
}

void CDVRecord::ShowMessage(UINT id) { ShowMessageId(id, MB_OK); }

bool CDVRecord::AskStartAndEnd(uint32_t* start, uint32_t* end, double frameRate)
{
    // Start and end are both input and output; a cancelled dialog leaves the caller's values as
    // they were.
    CDVRecordTime dialog(this);
    dialog.SetStart(int32_t(*start));
    dialog.SetEnd(int32_t(*end));
    dialog.SetFrameRate(frameRate);
    if (dialog.DoModal() != IDOK)
        return false;
    *start = uint32_t(dialog.GetStart());
    *end = uint32_t(dialog.GetEnd());
    return true;
}

std::string CDVRecord::CaptureFolder() { return FolderOf(m_capturePath); }

// ---- opening ------------------------------------------------------------------------------

BOOL CDVRecord::OnInitDialog()
{
    m_postRecordingOptions = 0;
    if (CWnd* folder = GetDlgItem(IDC_DVR_CHOOSE_FOLDER))
        folder->SendMessage(BM_SETIMAGE, IMAGE_ICON,
                            reinterpret_cast<LPARAM>(::LoadIcon(nullptr, MAKEINTRESOURCE(IDI_FOLDER))));
    // The list window is created now but kept hidden by mode 2 until a start point, an entered
    // range or its button shows it.
    m_recordList = new CDVRecordList(this, this);
    m_recordList->Create();
    ShowRecordList(2);
    CZQPako_BeautyDialog::OnInitDialog();
    ShowFileTitle();
    ShowFolder();
    ApplyCaptureFlags();
    // Without a device the dialog still opens with its names and check boxes, but nothing below
    // can run.
    if (!m_device)
        return TRUE;
    // The reference is kept in m_status until the destructor. The context makes this dialog the
    // callback, which is how the device's notices reach SetMode.
    if (SUCCEEDED(m_device->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&m_status))) && m_status) {
        StatusContext context{};
        context.sc_Callback = this;
        m_status->SetStatusContext(&context);
    }
    PassVideoWindow();
    if (!LoadLayout())
        return TRUE;
    FillDeviceList();
    CWnd* devices = GetDlgItem(IDC_DVR_DEVICE);
    // CB_SELECTSTRING matches the beginning of an entry, so any device whose name starts with this
    // text is preferred; otherwise the first entry is chosen.
    if (devices && devices->SendMessage(CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>("Microsoft DV")) == CB_ERR)
        devices->SendMessage(CB_SETCURSEL, 0);
    // A selection made by message sends no CBN_SELCHANGE, so the handler that opens the device is
    // called directly.
    OnDeviceChanged();
    uint32_t info[16] = {};
    const bool read = SUCCEEDED(m_device->GetVideoInfo(info));
    // Bit 0 of word 2 tells whether the tape can be driven; EnableControls keeps several tape
    // controls disabled without it.
    if (read)
        m_hasTransport = (info[2] & 1) != 0;
    if (!read || info[7] != kDeviceConnected) {
        ShowMessageId(kMsgCannotConnect, MB_OK);
        // The close is posted so that it is handled after the dialog has finished its
        // initialisation.
        PostMessage(WM_CLOSE);
        return FALSE;
    }
    SetDlgItemText(IDC_DVR_STANDARD, LoadStringChecked(ProgramUsesNtsc() ? kTextNtsc : kTextPal).c_str());
    SetTimer(kStatusTimer, kStatusTimerMs);
    for (const auto& [id, limit] : {std::pair{IDC_DVR_TAPE_LABEL, 256},
                                    {IDC_DVR_TITLE, 50},
                                    {IDC_DVR_HOURS, 1},
                                    {IDC_DVR_MINUTES, 2},
                                    {IDC_DVR_SECONDS, 2},
                                    {IDC_DVR_FRAMES, 2}})
        if (CWnd* edit = GetDlgItem(id))
            edit->SendMessage(EM_LIMITTEXT, WPARAM(limit));
    SetDlgItemText(IDC_DVR_TAPE_LABEL, "");
    if (!m_title.empty()) {
        SetWindowText(m_title.c_str());
        SetDlgItemText(IDC_DVR_TITLE_TEXT, m_title.c_str());
    }
    RefreshPreview();
    EnableControls(true, true);
    return TRUE;
}

bool CDVRecord::LoadLayout()
{
    // A layout or caption font that cannot be loaded ends the dialog.
    if (!LoadDialogLayout(m_layoutFile.empty() ? "CDVRecord.ini" : m_layoutFile.c_str(), true) ||
        !SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", true, false))
        return false;
    BindTapeButtons();
    IZQDevTransport* transport = nullptr;
    if (FAILED(m_device->QueryInterface(IID_IZQDevTransport, reinterpret_cast<void**>(&transport))) || !transport) {
        // A device without a transport interface cannot move a tape, so the controls for
        // positions, the list and the tape label are hidden. The layout still counts as loaded.
        ShowDlgItems(this,
                     {4541, IDC_DVR_SET_START, IDC_DVR_SET_END, IDC_DVR_ENTER_POINTS, 4542, IDC_DVR_GOTO,
                      IDC_DVR_RECORD_LIST, IDC_DVR_ORIGINAL_SIZE, IDC_DVR_SNAPSHOT, 4540, IDC_DVR_TAPE_LABEL, 4592,
                      IDC_DVR_AUDIO},
                     false);
        return true;
    }
    // The interface was asked for only to learn whether it exists.
    transport->Release();
    return true;
}

void CDVRecord::BindTapeButtons()
{
    static_assert(std::size(kTransportButtons) == std::extent_v<decltype(m_tapeButtons)>);
    for (size_t i = 0; i < std::size(kTransportButtons); ++i) {
        CTapeButton& button = m_tapeButtons[i];
        // Buttons already bound are skipped, and so are those the loaded layout does not have.
        if (button.GetSafeHwnd() || !button.SubclassDlgItem(kTransportButtons[i].id, this))
            continue;
        button.m_style = kOwnerDrawnFrame | kOwnerDrawnIcon;
        button.SetIcon(::LoadIcon(nullptr, MAKEINTRESOURCE(kTransportButtons[i].icon)));
    }
}

void CDVRecord::CTapeButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    COwnerDrawnButton::DrawItem(item);
    if (!(item->itemState & ODS_DISABLED))
        return;
    const RECT& face = item->rcItem;
    // Paints every second pixel in the face colour, shifted by one on odd rows. With the left edge
    // at 0, row 0 covers x 0, 2, 4 and row 1 covers x 1, 3, 5, which gives a disabled button its
    // dimmed look.
    for (int y = face.top; y < face.bottom; ++y)
        for (int x = face.left + y % 2; x < face.right; x += 2)
            SetPixelV(item->hDC, x, y, m_faceColor);
}

void CDVRecord::FillDeviceList()
{
    CWnd* combo = GetDlgItem(IDC_DVR_DEVICE);
    int count = 0;
    if (!combo || FAILED(m_device->EnumerateDevices(&count, ENUM_SELECT | ENUM_1394)))
        return;
    for (int i = 0; i < count; ++i) {
        ZQVideoDevice record{};
        // The record tells its own size, which has to be set before the call.
        record.size = sizeof record;
        if (SUCCEEDED(m_device->GetDeviceRecord(i, &record)))
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record.name));
    }
}

void CDVRecord::OnDeviceChanged()
{
    CWnd* combo = GetDlgItem(IDC_DVR_DEVICE);
    if (!combo)
        return;
    int selected = int(combo->SendMessage(CB_GETCURSEL));
    // With nothing selected the first entry is taken; an empty list ends the method before the
    // open device is touched.
    if (selected < 0 && ComboCount(*combo) > 0)
        selected = int(combo->SendMessage(CB_SETCURSEL, 0));
    if (selected < 0)
        return;
    // The graph is given up before its device is closed. Settings, video window and preview are
    // then set again below, because they have to reach the newly opened device.
    m_device->ReleasePreviewGraph();
    m_device->CloseDevice();
    CaptureDeviceOpenInfo open{};
    open.size = kDeviceOpenInfoSize;
    open.flags = OPEN_BY_INDEX;
    // The combo index serves as device index, which relies on FillDeviceList adding the names in
    // enumeration order and on a combo box that does not sort.
    open.index = selected;
    m_device->OpenDevice(&open);
    LoadDeviceSettings(kAllDeviceSettings);
    PassVideoWindow();
    RefreshPreview();
}

// The settings of a device that keeps them in the registry: the key below
// the program's own; empty for any other device.
std::string CDVRecord::DeviceSettingsKey()
{
    ZQVideoDevice record{};
    record.size = sizeof record;
    const std::string company = GetVersionString("CompanyName"), name = GetVersionString("InternalName");
    // The record's reserved field tells the device's kind. The empty result for other kinds makes
    // loading and saving end with E_FAIL, which the callers here ignore as nothing to do.
    if (FAILED(m_device->GetDeviceRecord(0, &record)) || record.reserved != kDeviceWithRegistrySettings ||
        (company.empty() && name.empty()))
        return {};
    return "Software\\" + company + "\\" + name + "\\DV2MPEGSettings";
}

HRESULT CDVRecord::LoadDeviceSettings(int32_t mode)
{
    const std::string key = DeviceSettingsKey();
    return key.empty() ? E_FAIL : VidXExportSettingsFromRegistry(m_device, key.c_str(), uint32_t(mode));
}

HRESULT CDVRecord::SaveDeviceSettings(int32_t mode)
{
    const std::string key = DeviceSettingsKey();
    return key.empty() ? E_FAIL : VidXSaveSettingsToRegistry(m_device, key.c_str(), mode);
}

void CDVRecord::OnOutputOptions()
{
    // The preview is released while the dialog may change the output and rebuilt afterwards. The
    // settings are saved however the dialog was left, as its result is not looked at.
    m_device->ReleasePreviewGraph();
    m_device->ShowDeviceDialog(GetSafeHwnd(), kDeviceSourceDialog);
    SaveDeviceSettings(kAllDeviceSettings);
    RefreshPreview();
}

void CDVRecord::OnDeviceOptions() { m_device->ShowDeviceDialog(GetSafeHwnd(), kDevicePropertyPages); }

RECT CDVRecord::PreviewRect()
{
    CWnd* frame = GetDlgItem(IDC_DVR_PREVIEW_FRAME);
    if (!frame)
        frame = GetDlgItem(IDC_DVR_PREVIEW_AREA);
    // Used as it stands when the layout has neither control; the centring below then gives 0, 0,
    // 360, 288 again.
    RECT area{0, 0, kPreviewWidth, kPreviewHeight};
    if (frame) {
        frame->GetWindowRect(&area);
        ScreenToClient(&area);
    }
    // With a frame from 10 to 410 across, left becomes (10 + 410 - 360) / 2 = 30 and right 390. A
    // frame smaller than the picture is overlapped equally on both sides.
    const int left = (area.left + area.right - kPreviewWidth) / 2, top = (area.top + area.bottom - kPreviewHeight) / 2;
    return {left, top, left + kPreviewWidth, top + kPreviewHeight};
}

void CDVRecord::PassVideoWindow()
{
    // The record carries the scene sink together with the window, so scene notices depend on this
    // call too; it is repeated after each opening of a device.
    DvVideoWindowRecord record{36, GetSafeHwnd(), PreviewRect(), 0, &m_sceneSink, 0};
    m_device->SetVideoWindow(&record);
}

HRESULT CDVRecord::RefreshPreview()
{
    m_device->ReleasePreviewGraph();
    // The audio preview flag 0x2 chooses between the two build modes. Without a preview graph the
    // snapshot button is disabled.
    const HRESULT hr = m_device->BuildPreviewGraph((GetCaptureFlags() & 0x2) ? 9 : 8, PreviewWindow());
    EnableDlgItems(this, {IDC_DVR_SNAPSHOT}, SUCCEEDED(hr));
    return hr;
}

void CDVRecord::OnVideoPreviewToggled()
{
    if (IsDlgItemChecked(this, IDC_DVR_VIDEO_PREVIEW))
        RefreshPreview();
    else
        m_device->ReleasePreviewGraph();
    EnableDlgItems(this, {IDC_DVR_SNAPSHOT}, false);
}

// ---- flags, controls and names ------------------------------------------------------------

DWORD CDVRecord::GetCaptureFlags()
{
    DWORD flags = 0;
    for (const auto& [id, flag] : kFlagBoxes)
        if (IsDlgItemChecked(this, id))
            flags |= flag;
    // The options are loaded on each call, so a change in the post-recording dialog already holds
    // for the next recording.
    const uint32_t options = PostRecordingSettings::Load().flags;
    // The device gets the word with the check box flags already in it and may change it; the
    // option flags are added only afterwards and so are kept in any case.
    if (m_status && (options & PostRecordingSettings::kSceneRecognitionDv))
        m_status->GetStatus(&flags, nullptr, DV_STATUS_SCENE_FLAGS);
    const std::pair<uint32_t, DWORD> optionFlags[] = {{PostRecordingSettings::kSaveScenesAsTakes, 0x200},
                                                      {PostRecordingSettings::kImportScenes, 0x400},
                                                      {PostRecordingSettings::kFindCommercials, 0x800},
                                                      {PostRecordingSettings::kCreateChapters, 0x1000}};
    // Options map one to one to flags: importing scenes and finding commercials together add 0x400
    // and 0x800, which is 0xC00.
    for (const auto& [option, flag] : optionFlags)
        if (options & option)
            flags |= flag;
    return flags;
}

void CDVRecord::ApplyCaptureFlags()
{
    // Only the five flags with a check box are shown; the option flags are not taken from
    // m_captureFlags but from the stored options.
    for (const auto& [id, flag] : kFlagBoxes)
        SetDlgItemChecked(this, id, (m_captureFlags & flag) != 0);
}

void CDVRecord::EnableControls(bool enable, bool transportGroup)
{
    // Controls that need the tape follow both the wanted state and the device's transport.
    const bool withTape = enable && m_hasTransport;
    EnableDlgItems(this, {IDC_DVR_DEVICE, IDC_DVR_OUTPUT_OPTIONS, IDC_DVR_CHOOSE_FOLDER, IDC_DVR_POST_OPTIONS}, enable);
    EnableDlgItems(this,
                   {IDC_DVR_TITLE, IDCANCEL, IDOK, IDC_DVR_RECORD, IDC_DVR_RECORD_AUDIO, IDC_DVR_AUDIO_PREVIEW,
                    IDC_DVR_VIDEO_PREVIEW, IDC_DVR_START_TAPE, IDC_DVR_REFINE_SCENES, IDC_DVR_SNAPSHOT, IDC_DVR_FOLDER,
                    IDC_DVR_CLOSE},
                   enable);
    EnableDlgItems(this, {IDC_DVR_SET_START, IDC_DVR_SET_END, IDC_DVR_ENTER_POINTS, IDC_DVR_ORIGINAL_SIZE}, withTape);
    // Stop is the opposite of the others: enable false is the state during a recording, when it is
    // the button that must work.
    EnableDlgItems(this, {IDC_DVR_STOP}, !enable);
    // Without the transport group the tape buttons keep their state, so the user can still work
    // the tape in a recording started without it.
    if (!transportGroup)
        return;
    EnableDlgItems(this, {IDC_DVR_DEVICE_OPTIONS}, enable);
    EnableDlgItems(this,
                   {IDC_DVR_TAPE_PLAY, IDC_DVR_TAPE_STOP, IDC_DVR_TAPE_WIND, IDC_DVR_TAPE_REWIND,
                    IDC_DVR_TAPE_STEP_FORWARD, IDC_DVR_TAPE_STEP_BACK, IDC_DVR_TAPE_PAUSE, IDC_DVR_GOTO, IDC_DVR_HOURS,
                    IDC_DVR_MINUTES, IDC_DVR_SECONDS, IDC_DVR_FRAMES},
                   withTape);
}

std::string CDVRecord::DlgText(int id)
{
    CString text;
    GetDlgItemText(id, text);
    return std::string(text.GetString());
}

void CDVRecord::ShowFileTitle()
{
    SetDlgItemText(IDC_DVR_TITLE, std::filesystem::path(m_capturePath).filename().string().c_str());
}

void CDVRecord::ShowFolder()
{
    // Only the displayed text is shortened; m_capturePath keeps the full folder.
    SetDlgItemText(IDC_DVR_FOLDER, ShortenPathForDisplay(FolderOf(m_capturePath).c_str(), 36, false).c_str());
}

void CDVRecord::ReadFileTitle()
{
    const std::string title = SafeRecordTitle(DlgText(IDC_DVR_TITLE));
    // An empty edit field, as while the user retypes the title, keeps the last usable name in
    // m_capturePath.
    if (!title.empty())
        m_capturePath = (std::filesystem::path(FolderOf(m_capturePath)) / title).string();
}

void CDVRecord::MakeFileNames(std::string* videoName, std::string* audioName)
{
    // The typed title is taken over first, then both names are built from it: Tape gives Tape.AVI
    // for the video and Tape.WAV for the separate sound.
    ReadFileTitle();
    *videoName = std::filesystem::path(m_capturePath).replace_extension(".AVI").string();
    *audioName = std::filesystem::path(*videoName).replace_extension(".WAV").string();
}

void CDVRecord::NextFileName(bool force)
{
    // Without this the unique name would be formed from an older path and ShowFileTitle would
    // overwrite what the user typed.
    ReadFileTitle();
    m_capturePath = MakeUniqueCapturePath(m_capturePath, true, true, force);
    ShowFileTitle();
}

void CDVRecord::OnChooseFolder()
{
    char folder[MAX_PATH] = {};
    if (!GetRequesterServices().AskDirectory(kTextFolderTitle, 0u, FolderOf(m_capturePath).c_str(), folder, MAX_PATH))
        return;
    m_capturePath = (std::filesystem::path(folder) / std::filesystem::path(m_capturePath).filename()).string();
    ShowFolder();
    // The new folder may lie on another volume, so the free space is read again.
    RefreshFreeSpace();
}

void CDVRecord::RefreshFreeSpace() { m_freeBytes = GetDiskFreeBytes(FolderOf(m_capturePath).c_str()); }

bool CDVRecord::CheckTarget()
{
    const RecordTargetProblem problem = CheckRecordTarget(m_capturePath);
    if (problem != RecordTargetProblem::None) {
        ReportRecordTargetProblem(problem);
        return false;
    }
    // The folder check can answer with more than yes or no; anything but IDYES prevents the
    // recording.
    return CheckCaptureFolder(FolderOf(m_capturePath)) == IDYES;
}

// ---- recording ----------------------------------------------------------------------------

void CDVRecord::OnRecord()
{
    // Locks the explorer for the time of the recording; OnStop and the end of a batch release it
    // with 0. The function is optional.
    if (auto& lock = GetExplorerServices().SetExplorerCaptureLock)
        lock(1);
    // Both flags belong to one recording. Left set, an earlier stop request would still be passed
    // to the limit check in UpdateStatus.
    m_stoppedAutomatically = false;
    m_stopRequested = false;
    // Scheduled jobs go before an immediate recording: as long as one is pending, the record
    // button runs the batch.
    if (m_jobs.HasPendingScheduledJob()) {
        EnableControls(false, true);
        m_jobs.StartBatch();
        return;
    }
    StartRecording(IsDlgItemChecked(this, IDC_DVR_START_TAPE));
}

void CDVRecord::StartRecording(bool startTape)
{
    if (!m_device)
        return;
    // All checks come before the tape and the preview are touched, so a refused target leaves the
    // dialog ready for another try.
    if (!CheckTarget()) {
        RefreshPreview();
        return;
    }
    std::string video, audio;
    MakeFileNames(&video, &audio);
    if (FileNameTaken(video.c_str()))
        return;
    // The tape is halted and the preview graph released before BuildCaptureGraph sets up the
    // recording on the same device.
    m_device->TransportCommand(DV_CMD_STOP);
    m_device->ReleasePreviewGraph();
    RefreshFreeSpace();
    auto* job = new RecordItem();
    int32_t atn = 0;
    m_device->GetATN(&atn);
    // Start and end are both the present tape position; TakeNewestJob puts in the real end when
    // the recording stops.
    job->start = job->end = uint32_t(atn);
    std::snprintf(job->filePath, sizeof job->filePath, "%s", video.c_str());
    job->freeSpace = m_freeBytes;
    job->flags = DV_JOB_IMMEDIATE;
    job->recordFlags = GetCaptureFlags();
    std::snprintf(job->text1, 256, "%s", DlgText(IDC_DVR_TAPE_LABEL).substr(0, 255).c_str());
    // The second path is filled only with the separate sound flag 0x4. An empty one tells
    // AbortRecording that there is no sound file to delete.
    std::snprintf(job->secondPath, sizeof job->secondPath, "%s", (job->recordFlags & 0x4) ? audio.c_str() : "");
    // The list is given the job before the graph is built, so that a stop or abort finds it as the
    // newest one. The reference from new is dropped at the end of this method.
    m_jobs.AddItem(job);
    if (m_status) {
        // Some file systems limit the size of a file, FAT32 to just under 4 GB, so the device is
        // told the target volume's limit before it starts.
        const uint64_t limit = GetMaxFileSizeForVolume(video.c_str());
        m_status->SetStatus(&limit, sizeof limit, 4);
    }
    if (m_device->BuildCaptureGraph(job, nullptr, nullptr) == S_OK) {
        // Scenes left over from an earlier recording must not end up in this job's files.
        m_sceneSink.ClearPending();
        if (startTape) {
            EnableControls(false, true);
            m_device->TransportCommand(DV_CMD_PLAY);
        } else {
            // The tape is not started for the user here, so the transport buttons stay usable,
            // unlike in the branch above.
            EnableControls(false, false);
            m_device->TransportCommand(DV_CMD_RECORD_PAUSE);
        }
        // The sound joins the recording a second after its start.
        m_jobs.deferredConnectArmed = true;
        m_jobs.deferredConnectTime = timeGetTime();
    }
    job->Release();
    UpdateWindow();
}

// The batch, the tape and the recording stop; the tape's place, 0 when unknown.
int32_t CDVRecord::StopTapeAndRecording()
{
    // The batch thread is joined first, so that it cannot start another job while tape and capture
    // are being stopped.
    m_jobs.StopAndJoinBatch();
    m_device->TransportCommand(DV_CMD_STOP);
    int32_t position = 0;
    if (FAILED(m_device->GetATN(&position)))
        position = 0;
    // A result of 0 means that a recording is running, whose name is now used up. This has to be
    // asked before StopCapture ends it.
    if (m_device->IsCaptureIdle() == 0)
        NextFileName(false);
    m_device->StopCapture();
    return position;
}

// The newest job with a reference, its scenes moved in and its end at the
// tape's place (kept when that is unknown); null without a job.
RecordItem* CDVRecord::TakeNewestJob(int32_t position)
{
    RecordItem* job = nullptr;
    // Index 0 is the newest job. The caller owns the added reference and must release it.
    if (!m_jobs.GetItemAt(0, &job) || !job)
        return nullptr;
    job->AddRef();
    m_sceneSink.MoveToJobFiles(job);
    // Position 0 stands for unknown, so the job keeps the end it already has.
    if (position != 0)
        job->end = uint32_t(position);
    return job;
}

void CDVRecord::OnStop()
{
    // Set before anything else, because the status timer goes on ticking in the modal progress
    // dialog below and passes this flag to its limit check.
    m_stopRequested = true;
    const int32_t position = StopTapeAndRecording();
    // OpenProgress has set the flag if the device still has frames to process. After the dialog
    // closes, the device is told that the waiting is over.
    if (m_postProcessing && m_status) {
        CDVPostProcessDlg progress(m_status, this);
        progress.DoModal();
        m_status->SetStatus(nullptr, 0, kModePostProcessDone);
    }
    if (IsDlgItemChecked(this, IDC_DVR_VIDEO_PREVIEW))
        RefreshPreview();
    // The next recording starts with the picture at its normal size inside the dialog.
    if (m_originalSize)
        ToggleOriginalSize();
    // Done after the post-processing dialog, when the job's files can be put in the list.
    FinishNewestJob(position);
    EnableControls(true, true);
    RefreshFreeSpace();
    if (auto& lock = GetExplorerServices().SetExplorerCaptureLock)
        lock(0);
    // The burn starts from the finished dialog, so the dialog is ended as if the user had pressed
    // OK.
    if (IsBurnRequested())
        PostMessage(WM_COMMAND, IDOK);
}

// Stops like OnStop but throws the recording away: its files are deleted and its job leaves the
// list. OnGraphEvent uses it before a new start without preview.
void CDVRecord::AbortRecording()
{
    const int32_t position = StopTapeAndRecording();
    RefreshPreview();
    if (RecordItem* job = TakeNewestJob(position)) {
        if (!job->PhysFiles().IsEmpty()) {
            const std::filesystem::path video(job->filePath);
            RemoveFile(job->filePath, false);
            // A recording may have been split into lettered files, so the names with A to W added
            // are removed as well as the plain one.
            for (int i = 0; i < kAbortedLetteredVariants; ++i)
                RemoveFile((video.parent_path() / (video.stem().string() + char('A' + i)))
                               .string()
                               .append(video.extension().string())
                               .c_str(),
                           false);
            // The separate sound goes too, with the .H0 file of the same name beside it.
            if (job->secondPath[0]) {
                RemoveFile(job->secondPath, false);
                RemoveFile(std::filesystem::path(job->secondPath).replace_extension(".H0").string().c_str(), false);
            }
        }
        // The reference from TakeNewestJob keeps the job valid while the list gives it up; only
        // the Release after it may end its life.
        m_jobs.RemoveJob(job);
        job->Release();
    }
    EnableControls(true, true);
    RefreshPreview();
}

// The newest job, an immediate recording, gets its scenes, end and row.
void CDVRecord::FinishNewestJob(int32_t position)
{
    RecordItem* job = TakeNewestJob(position);
    if (!job)
        return;
    if (!(job->flags & 0x10) && !job->PhysFiles().IsEmpty() && m_recordList)
        m_recordList->AddRecording(job->PhysFiles().GetHead()->path.c_str(), job, 4);
    if (m_status)
        m_status->SetStatus(nullptr, 0, DV_STATUS_REPAIR_SUBFILE);
    job->Release();
}

// ---- tape ---------------------------------------------------------------------------------

void CDVRecord::OnTransportButton(int id)
{
    for (const TransportButton& button : kTransportButtons) {
        if (button.id != id)
            continue;
        m_device->TransportCommand(button.command);
        // Only Stop needs more than its command: the preview is rebuilt if wanted and the picture
        // goes back to normal size.
        if (button.command != DV_CMD_STOP)
            continue;
        if (IsDlgItemChecked(this, IDC_DVR_VIDEO_PREVIEW))
            RefreshPreview();
        if (m_originalSize)
            ToggleOriginalSize();
    }
}

void CDVRecord::ToggleOriginalSize()
{
    m_device->ReleasePreviewGraph();
    m_originalSize = !m_originalSize;
    const uint32_t sound = (GetCaptureFlags() & 0x2) ? DV_PREVIEW_SOUND : 0;
    const uint32_t place = m_originalSize ? DV_PREVIEW_FULL_SIZE : DV_PREVIEW_IN_OWNER;
    // The button names the size the next press gives, so at full size it offers the normal one.
    // The text changes only when the new graph was built.
    if (SUCCEEDED(m_device->BuildPreviewGraph(place | sound, PreviewWindow())))
        SetDlgItemText(IDC_DVR_ORIGINAL_SIZE,
                       LoadStringChecked(m_originalSize ? kTextNormalSize : kTextOriginalSize).c_str());
}

void CDVRecord::OnSnapshot()
{
    UpdateData(TRUE);
    std::string video, audio;
    MakeFileNames(&video, &audio);
    if (!CheckTarget()) {
        EnableControls(true, false);
        RefreshPreview();
        return;
    }
    ScopedWaitCursor waiting;
    m_capturePath = MakeUniqueCapturePath(m_capturePath, true, true, false);
    ShowFileTitle();
    // The picture takes the unique title just found, with .jpg in place of the video's extension.
    const std::string picture = std::filesystem::path(m_capturePath).replace_extension(".jpg").string();
    if (FAILED(m_device->TakeSnapshot(picture.c_str()))) {
        ShowMessageId(kMsgNoStill, MB_OK);
    } else {
        PlayClickSound({"Media", "Default"});
        // A size of 0 or more shows that the file exists; without it no job is added.
        if (GetFileSize64(picture.c_str()) >= 0) {
            RefreshFreeSpace();
            auto* job = new RecordItem();
            std::snprintf(job->filePath, sizeof job->filePath, "%s", video.c_str());
            job->freeSpace = m_freeBytes;
            // Marked as recorded at once, so the batch has nothing to do for it. The flags stay 0,
            // as a still picture has no sound or scenes to hand over.
            job->flags = DV_JOB_RECORDED;
            job->recordFlags = 0;
            job->AddPhysFile(picture.c_str(), 0);
            m_jobs.AddItem(job);
            job->Release();
            // The title is now used by the picture, so the next recording gets a new one.
            m_capturePath = MakeUniqueCapturePath(m_capturePath, true, true, false);
            ShowFileTitle();
        }
    }
}

void CDVRecord::OnGotoPosition()
{
    const int h = LeadingNumber(DlgText(IDC_DVR_HOURS)), m = LeadingNumber(DlgText(IDC_DVR_MINUTES)),
              s = LeadingNumber(DlgText(IDC_DVR_SECONDS)), f = LeadingNumber(DlgText(IDC_DVR_FRAMES));
    IZQDevTransport* transport = nullptr;
    if (FAILED(m_device->QueryInterface(IID_IZQDevTransport, reinterpret_cast<void**>(&transport))) || !transport)
        return;
    const int32_t size = 4;
    // One byte for each part, hours on top: 1:02:03:04 becomes 0x01020304.
    const uintptr_t packed[3] = {uintptr_t(uint32_t(h) << 24 | uint32_t(m) << 16 | uint32_t(s) << 8 | uint32_t(f)), 0,
                                 0};
    // The timecode is tried first. If the device refuses it, the position is sent once more as a
    // track number, unless the conversion gave -1.
    if (FAILED(transport->ExecuteTransport(DV_REQUEST_LOCATE, &size, packed, 2))) {
        const int64_t ticks = TimecodeToTicks(h, m, s, f, GetFrameRate());
        const uintptr_t atn[3] = {uintptr_t(ticks), 0, 0};
        if (ticks != -1)
            transport->ExecuteTransport(DV_REQUEST_LOCATE, &size, atn, 1);
    }
    transport->Release();
}

void CDVRecord::OnPositionEdited(int id)
{
    static constexpr std::pair<int, DvTimeField> fields[] = {{IDC_DVR_HOURS, DvTimeField::Hours},
                                                             {IDC_DVR_MINUTES, DvTimeField::Minutes},
                                                             {IDC_DVR_SECONDS, DvTimeField::Seconds},
                                                             {IDC_DVR_FRAMES, DvTimeField::Frames}};
    for (const auto& [field, kind] : fields) {
        if (field != id)
            continue;
        const std::string text = DlgText(id);
        const std::string clamped = std::to_string(ClampDvTimeField(kind, text, GetFrameRate()));
        // The text is replaced only when clamping changes the number. Comparing numbers leaves an
        // entry such as 07 alone, an empty field may stay empty while typing, and the EN_CHANGE
        // caused by the replacement finds nothing more to change.
        if (!text.empty() && clamped != std::to_string(LeadingNumber(text)))
            SetDlgItemText(id, clamped.c_str());
    }
}

double CDVRecord::GetFrameRate()
{
    if (m_frameRate <= 0) {
        uint32_t info[16] = {};
        // Words 4 and 5 together hold the rate as a double, hence the copy by bytes.
        if (SUCCEEDED(m_device->GetVideoInfo(info)))
            std::memcpy(&m_frameRate, info + 4, sizeof m_frameRate);
    }
    // The 25.0 is not stored, so a later call asks the device again until it gives a rate.
    return m_frameRate > 0 ? m_frameRate : 25.0;
}

// ---- scheduling ---------------------------------------------------------------------------

void CDVRecord::OnSetStartPoint()
{
    std::string video, audio;
    MakeFileNames(&video, &audio);
    m_jobs.AddStartPoint(GetCaptureFlags(), video.c_str(), audio.c_str());
    ShowRecordList(1);
}

void CDVRecord::OnSetEndPoint()
{
    const DWORD flags = GetCaptureFlags();
    std::string video, audio;
    MakeFileNames(&video, &audio);
    // A new title is needed only when the job list accepted the end point, because the present one
    // then belongs to that job.
    if (m_jobs.SetEndPoint(flags, video.c_str(), audio.c_str(), DlgText(IDC_DVR_TAPE_LABEL).c_str()))
        NextFileName(true);
}

void CDVRecord::OnEnterStartEndPoints()
{
    const DWORD flags = GetCaptureFlags();
    const std::string label = DlgText(IDC_DVR_TAPE_LABEL);
    std::string video, audio;
    MakeFileNames(&video, &audio);
    // A shown position below 0 goes in as 0, since the parameter is unsigned and -1 would turn
    // into 4294967295.
    if (m_jobs.EnterStartEndPoints(flags, video.c_str(), audio.c_str(), label.c_str(),
                                   uint32_t(std::max(m_shownAtn, 0)), GetFrameRate())) {
        NextFileName(true);
        ShowRecordList(1);
    }
}

void CDVRecord::OnDropScene()
{
    m_sceneSink.DropLastNotification();
    // One press drops one scene; the button is disabled again at once.
    EnableDlgItems(this, {IDC_DVR_DROP_SCENE}, false);
}

void CDVRecord::OnPostRecordingOptions()
{
    CCaptureOptions options(CCaptureOptions::kModeDv, nullptr);
    // The dialog works on copies, so leaving it without OK changes neither member.
    options.callerValue = m_postRecordingOptions;
    options.burnAfterRecording = m_burnAfterRecording;
    if (options.DoModal() == IDOK) {
        m_postRecordingOptions = options.callerValue;
        m_burnAfterRecording = options.burnAfterRecording;
    }
}

void CDVRecord::ShowRecordList(int mode)
{
    if (!m_recordList || !m_recordList->GetSafeHwnd())
        return;
    // The mode bits are 1 to show, 2 to hide and 4 to switch: 4 hides a visible list and shows a
    // hidden one, while 1 on a visible list does nothing.
    const bool visible = m_recordList->IsWindowVisible();
    if ((mode & (1 | 4)) && !visible) {
        m_recordList->PlaceBeside(*this);
        m_recordList->ShowWindow(SW_SHOW);
    } else if ((mode & (2 | 4)) && visible) {
        m_recordList->ShowWindow(SW_HIDE);
    }
}

// ---- the statistics timer -----------------------------------------------------------------

void CDVRecord::OnTimer(UINT_PTR id)
{
    if (id == kStatusTimer)
        UpdateStatus();
}

void CDVRecord::UpdateStatus()
{
    // The attach waits for the first tick that comes more than 1000 ms after the noted time, then
    // disarms itself so that it is sent once.
    if (m_jobs.deferredConnectArmed && m_status && timeGetTime() - m_jobs.deferredConnectTime > 1000) {
        m_status->SetStatus(nullptr, 0, DV_STATUS_ATTACH_RECORDING);
        m_jobs.deferredConnectArmed = false;
    }
    uint32_t record[10] = {};
    long dropped = 0;
    // The record is read as five 64-bit values at words 0, 2, 4, 6 and 8: time, total, audio and
    // video bytes, and frames. The shift by 20 turns bytes into megabytes: 52428800 gives 50.
    if (m_device->GetCaptureStatistics(record, &dropped) == S_OK) {
        if (DvLimitStopsRecording(Word64(record, 8), m_device->IsCaptureLimitReached() == 1, m_stopRequested,
                                  m_jobs.BatchRunning())) {
            // Set before OnStop, because CloseProgress uses it to end the dialog when a burn is
            // requested.
            m_stoppedAutomatically = true;
            OnStop();
        }
        SetDlgItemText(IDC_DVR_RECORD_TIME, FormatDvRecordingTime(Word64(record, 0)).c_str());
        SetDlgItemText(IDC_DVR_TOTAL,
                       FormatStringWithThousands(kStatTotal, (long long)(Word64(record, 2) >> 20)).c_str());
        SetDlgItemText(IDC_DVR_AUDIO,
                       FormatStringWithThousands(kStatAudio, (long long)(Word64(record, 4) >> 20)).c_str());
        SetDlgItemText(IDC_DVR_VIDEO,
                       FormatStringWithThousands(kStatVideo, (long long)(Word64(record, 6) >> 20)).c_str());
        char frames[32] = {}, text[128] = {};
        FormatInt64Thousands(int64_t(Word64(record, 8)), frames);
        // The text resource is the format itself, so each language's version has to take a string
        // first and then a long.
        std::snprintf(text, sizeof text, LoadStringChecked(kStatFrames).c_str(), frames, dropped);
        SetDlgItemText(IDC_DVR_PICTURES, text);
    }
    m_device->Reserved(0, 0);
    const int64_t free = int64_t(GetDiskFreeBytes(FolderOf(m_capturePath).c_str()));
    const std::string capacity = FormatStringWithThousands(kStatFree, (long long)(free / 1048576));
    SetDlgItemText(IDC_DVR_FREE, capacity.c_str());
    // Low space matters only while a recording is running; otherwise the message would come back
    // with each tick.
    if (DvFreeSpaceStops(free) && m_device->IsCaptureIdle() == 0) {
        // Stopped before the message, since the box waits for the user and the disk would go on
        // filling meanwhile.
        OnStop();
        ShowMessageText((LoadStringChecked(kMsgDiskFull) + capacity).c_str(), MB_OK);
    }
    int32_t atn = 0;
    // The field is written only when the position has changed.
    if (SUCCEEDED(m_device->GetATN(&atn)) && atn != m_shownAtn) {
        SetDlgItemText(IDC_DVR_ATN, std::to_string(atn).c_str());
        m_shownAtn = atn;
    }
    int32_t h = 0, m = 0, s = 0, f = 0;
    // The time fields are also where the user types a position for OnGotoPosition. Writing them
    // only when the tape has moved leaves that entry alone while it stands still.
    if (SUCCEEDED(m_device->GetTimecode(&h, &m, &s, &f)) &&
        (h != m_shownHours || m != m_shownMinutes || s != m_shownSeconds || f != m_shownFrames)) {
        // The unsigned comparison catches both ends: 75 and -1, which reads as 4294967295, become
        // 0.
        for (int32_t* value : {&h, &m, &s, &f})
            if (uint32_t(*value) >= 60)
                *value = 0;
        m_shownHours = h, m_shownMinutes = m, m_shownSeconds = s, m_shownFrames = f;
        const std::pair<int, int32_t> fields[] = {
            {IDC_DVR_HOURS, h}, {IDC_DVR_MINUTES, m}, {IDC_DVR_SECONDS, s}, {IDC_DVR_FRAMES, f}};
        for (const auto& [id, value] : fields)
            SetDlgItemText(id, std::to_string(value).c_str());
    }
}

// ---- device events, deferred notices, closing ---------------------------------------------

LRESULT CDVRecord::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // These two messages have no entry in the message map and are picked out here before the base
    // class gets the rest.
    if (message == WM_CAPTURE_GRAPH_EVENT) {
        OnGraphEvent();
        return 0;
    }
    if (message == WM_DVR_DEFERRED) {
        OnDeferred(wParam);
        return 0;
    }
    return CZQPako_BeautyDialog::DefWindowProc(message, wParam, lParam);
}

void CDVRecord::OnGraphEvent()
{
    int32_t event = 0;
    if (FAILED(m_device->HandleGraphEvents(&event)))
        return;
    if (event == MEDIA_EVENTS_DEVICE_LOST) {
        OnDeviceLost();
        return;
    }
    if (event != MEDIA_EVENTS_ERROR_ABORT)
        return;
    // The device cannot show the picture at this quality: the recording
    // starts again without a preview when the user wants it so.
    EnableDlgItems(this, {IDC_DVR_VIDEO_PREVIEW}, false);
    // Cleared before StartRecording reads the boxes through GetCaptureFlags, so the new recording
    // is made without the video preview flag.
    SetDlgItemChecked(this, IDC_DVR_VIDEO_PREVIEW, false);
    AbortRecording();
    if (ShowMessageId(kMsgNoPreview, MB_YESNO | MB_ICONSTOP) == kAnswerYesBox) {
        // The tape is not started by the program this time, whatever the check box says.
        StartRecording(false);
    } else {
        EnableControls(true, true);
        RefreshPreview();
    }
}

void CDVRecord::OnDeferred(WPARAM code)
{
    switch (code) {
    case kModeAbort: OnStop(); break;
    case kModeDeviceLost: OnDeviceLost(); break;
    case kModeAttach:
        // SetMode has disarmed the timed attach already, so this is the only request for it.
        if (m_status)
            m_status->SetStatus(nullptr, 0, DV_STATUS_ATTACH_RECORDING);
        break;
    case kMode4GbLimit:
    case kModeLowResources:
        // The recording is ended before the message box, which may wait a long time for an answer.
        OnStop();
        ShowMessageId(code == kMode4GbLimit ? kMsgAutoStop4Gb : kMsgAutoStopLowResources, MB_OK);
        break;
    case kDeferredPreview:
        // Completes what CloseProgress began: the thread is joined here, on the dialog's thread,
        // and only then are the controls and the explorer released.
        m_jobs.StopAndJoinBatch();
        EnableControls(true, true);
        if (auto& lock = GetExplorerServices().SetExplorerCaptureLock)
            lock(0);
        RefreshFreeSpace();
        if (IsDlgItemChecked(this, IDC_DVR_VIDEO_PREVIEW))
            RefreshPreview();
        break;
    default: break;
    }
}

void CDVRecord::OnDeviceLost()
{
    if (!m_device)
        return;
    ShowMessageId(kMsgNoDevice, MB_OK);
    // What has been recorded so far is finished as a normal job and not thrown away.
    OnStop();
    EnableControls(true, true);
    if (CWnd* combo = GetDlgItem(IDC_DVR_DEVICE)) {
        // The list is built anew, as the lost device may no longer be in it, and the first
        // remaining one is opened.
        combo->SendMessage(CB_RESETCONTENT);
        FillDeviceList();
        combo->SendMessage(CB_SETCURSEL, 0);
        OnDeviceChanged();
    }
    uint32_t info[16] = {};
    m_device->GetVideoInfo(info);
    m_hasTransport = (info[2] & 1) != 0;
    // The words start as 0, so a query that fails without filling them counts as not connected.
    // The dialog is then ended with OK, which keeps the finished recordings for the run.
    if (info[7] != kDeviceConnected) {
        ShowMessageId(kMsgCannotConnect, MB_OK);
        PostMessage(WM_COMMAND, IDOK);
    }
    RefreshPreview();
}

void CDVRecord::OnDestroy()
{
    KillTimer(kStatusTimer);
    // Joining must happen while the window's members still exist. With no batch the tape is simply
    // stopped, so that it does not run on after the dialog.
    if (m_jobs.BatchRunning())
        m_jobs.StopAndJoinBatch();
    else if (m_device)
        m_device->TransportCommand(DV_CMD_STOP);
    if (m_recordList && m_recordList->GetSafeHwnd())
        m_recordList->DestroyWindow();
    CZQPako_BeautyDialog::OnDestroy();
}

void CDVRecord::OnOK()
{
    // The question comes only when some job in the list is not recorded yet; any answer but 1
    // keeps the dialog open.
    if (m_jobs.CountRecorded() != m_jobs.GetCount() &&
        AskTwoButtonsId(kMsgScheduledJobsLost, kAnswerYes, kAnswerNo) != 1)
        return;
    // Read while the check boxes still exist, since the capture run asks for the flags after the
    // dialog has closed.
    m_captureFlags = GetCaptureFlags();
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->WriteIniText("DVRECORDVIDEO", "TapeLabel", DlgText(IDC_DVR_TAPE_LABEL).c_str());
    SetPathSetting(kWorkFolderCapture, GetMainFrameServices().GetCurrentProject(), FolderOf(m_capturePath).c_str(), 0);
    CZQPako_BeautyDialog::OnOK();
}

// ---- the capture run's DV command ---------------------------------------------------------

namespace {

std::unique_ptr<CCaptureDlgBase> MakeDvRecordDialog(UINT id, IUnknown* device,
                                                    const CaptureDialogParameters& parameters, int)
{
    IZQDVController* controller = nullptr;
    // A missing device, or one without the DV interface, gives no dialog at all.
    if (!device || FAILED(device->QueryInterface(IID_IZQDVController, reinterpret_cast<void**>(&controller))))
        return nullptr;
    controller->Release(); // the capture run holds the device while the dialog lives
    // The flags stored from earlier runs set the check boxes through ApplyCaptureFlags.
    return std::make_unique<CDVRecord>(id, controller, LoadCaptureOptions(), &parameters,
                                       static_cast<CWnd*>(GetMainFrameServices().GetMainFrame()));
}

} // namespace

// Has to be called before the DV dialog is first requested, because the capture run knows the
// class only through this maker.
void InstallDvRecordDialog() { SetCaptureDialogMaker(IDD_CAPTURE_DV, MakeDvRecordDialog); }
