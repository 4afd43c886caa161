/*
 * Sends a movie's pieces or a DV file to a DV device from a modal dialog, and asks in a second
 * dialog how a movie is to be played. Opening a device starts two threads that stay inside the
 * transmitter's status calls, so playout has to be closed or stopped before they are joined, and
 * they are joined before the interfaces are released. The buttons hand over settings and material
 * as status values and raise the progress flag; a timer polls the sent count and lowers the flag
 * at the total. While that flag is up and the device is playing, no other device can be opened.
 */
#include "capture/DVTransmitDlg.h"

#include "audio/CaptureServices.h"
#include "audio/RequesterServices.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "export/SmartCopier.h"
#include "platform/mfc/WinApp.h"
#include "shell/ProgramIni.h"
#include "shell/WorkFolders.h"
#include "tvcapture/CountryLookup.h"
#include "tvcapture/DVTransmitter.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT IDS_DVT_FRAMES_SENT = 118, IDS_DVT_TRANSMITTING = 119, IDS_DVT_CONNECT_CAMERA = 126,
               IDS_DVT_TITLE = 6501, IDS_DVT_CHOOSE_FILE = 2715, IDS_DVT_FILE_FILTER = 9136, IDS_DVT_OK = 2719,
               IDS_DVT_CANCEL = 1583;
// The transmission's steps that failed; the table has no text for them.
constexpr UINT IDS_DVT_DELAY_FAILED = 9253, IDS_DVT_RECORD_FAILED = 9254, IDS_DVT_QUEUE_FAILED = 9255;
// The sent count is polled, and the progress moved, about ten times a second.
constexpr int kDvTimerMs = 100;
constexpr const char* kPlayoutSection = "AudioVideo Playout";

std::string DvTransmitText(UINT id) { return LoadResStringDefault(id, ""); }

// The body of one of the player's threads: the transmitter's status value
// that runs it until playout stops.
void RunPlayerThread(IZQTransmitToDevice* transmitter, bool producer)
{
    // The thread takes its own reference to the status interface and gives it back at the end. The
    // transmitter itself is kept alive by the dialog, which joins the threads before releasing it.
    IZQStatus* status = nullptr;
    if (FAILED(transmitter->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))) || !status)
        return;
    if (producer) {
        // The default clip has to match the format the transmitter works in, so the mode is asked
        // of it first. If the mode cannot be read, no producer runs.
        uint32_t mode = 0;
        uint64_t size = sizeof mode;
        if (SUCCEEDED(status->GetStatus(&mode, &size, DV_TX_MODE))) {
            char clip[MAX_PATH] = {};
            GetProgramFolderPath(clip, "Default", (mode & DV_TRANSMIT_NTSC) ? "defNTSC.avi" : "default.avi", false);
            // The value handed over is the pointer, so the size is that of a pointer and not of
            // the text. The buffer lies on this thread's stack and lasts for the whole call.
            const char* path = clip;
            (void)status->SetStatus(&path, sizeof path, DV_TX_RUN_PRODUCER);
        }
    } else {
        (void)status->SetStatus(nullptr, 0, DV_TX_RUN_CONSUMER);
    }
    status->Release();
}

} // namespace

// ---- the transmit dialog -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDVTransmitDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_DVT_TRANSMIT, OnTransmit)
    ON_BN_CLICKED(IDC_DVT_CANCEL_TRANSMIT, OnCancelTransmit)
    ON_BN_CLICKED(IDC_DVT_QUEUE_RECORDING, OnQueueRecording)
    ON_BN_CLICKED(IDC_DVT_REREAD, OnReread)
    ON_CONTROL(CBN_CLOSEUP, IDC_DVT_DEVICES, OnDeviceCloseUp)
    ON_COMMAND_RANGE(IDC_DVT_PLAY, IDC_DVT_RECORD, OnRemote)
    ON_BN_CLICKED(834, OnNothing)
    ON_BN_CLICKED(IDC_DVT_INFO, OnNothing)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDVTransmitDlg::CDVTransmitDlg(IZQTransmitToDevice* transmitter, VideoExportList* copier, const char* file,
                               uint32_t mode, const char* title, CWnd* parent)
    : CZQPako_BeautyDialog(kTemplate, parent), CZQUnknown<IZQUserInterfaceCallback>("CDVTransmitDlg"), m_copier(copier),
      m_file(copier || !file ? "" : file), m_mode(mode), m_title(title ? title : "")
{
    // m_transmitter is set only after the status interface was obtained, so a non-null transmitter
    // implies a non-null m_status. FillDeviceList and OpenSelectedDevice test just the transmitter
    // and rely on this.
    if (!transmitter || FAILED(transmitter->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&m_status))))
        return;
    // The dialog's own reference, given back in the destructor; the creator keeps and releases its
    // own.
    transmitter->AddRef();
    m_transmitter = transmitter;
    (void)m_transmitter->Init(mode);
}

CDVTransmitDlg::~CDVTransmitDlg()
{
    // The order matters: Stop ends the playout that keeps the threads in their status calls, the
    // join waits for them, and only then may the interfaces go. A std::thread destroyed while
    // still joinable would terminate the program.
    if (m_transmitter)
        (void)m_transmitter->Stop();
    JoinPlayerThreads();
    if (m_status)
        m_status->Release();
    if (m_transmitter)
        m_transmitter->Release();
}

// Answers for the callback interface here and leaves other ids, and a null object pointer, to the
// base. The reference added belongs to the caller.
HRESULT CDVTransmitDlg::QueryInterface(REFIID iid, void** object)
{
    if (object && iid == IID_IZQUserInterfaceCallback) {
        *object = static_cast<IZQUserInterfaceCallback*>(this);
        AddRef();
        return S_OK;
    }
    return CZQUnknown<IZQUserInterfaceCallback>::QueryInterface(iid, object);
}

BOOL CDVTransmitDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDC_DV_DEVICECOMBO", IDC_DVT_DEVICES, &m_devices, this);
    // When the layout or the caption font fails to load, set-up ends here: the dialog has no
    // timer, no device list and no player threads.
    if (!LoadDialogLayout("CTransmitDlg.ini", false) ||
        !SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    CheckDlgButton(IDC_DVT_AUTO_RECORD, m_autoRecord ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_DVT_START_DELAY, std::to_string(m_startDelayMs).c_str());
    // The transmitter gets this dialog as its user interface callback before the first device is
    // opened and the threads start.
    if (m_status) {
        StatusContext context{};
        context.sc_Callback = this;
        (void)m_status->SetStatusContext(&context);
    }
    SetTimer(kTimer, kDvTimerMs, nullptr);
    FillDeviceList();
    // OpenSelectedDevice works from the combo's selection, so the first entry is chosen
    // beforehand. With an empty list the selection stays negative and nothing is opened.
    if (m_devices.GetSafeHwnd() && m_devices.CComboBox::GetCount() > 0)
        m_devices.SetCurSel(0);
    OpenSelectedDevice();
    SetWindowText(m_title.c_str());
    return TRUE;
}

void CDVTransmitDlg::OnOK() { EndDialog(IDOK); }

// Swallows both halves of the Escape key press, so the dialog manager never turns it into a cancel
// command.
BOOL CDVTransmitDlg::PreTranslateMessage(MSG* message)
{
    if ((message->message == WM_KEYDOWN || message->message == WM_KEYUP) && message->wParam == VK_ESCAPE)
        return TRUE;
    return CZQPako_BeautyDialog::PreTranslateMessage(message);
}

// The player plays the default clip whenever a device is open: only queued
// material that is still being sent holds the device.
bool CDVTransmitDlg::TransmissionRunning()
{
    BYTE playing = 0;
    uint64_t size = sizeof playing;
    // The flag is tested first, so the transmitter is asked only while progress is open. A query
    // that fails counts as not running.
    return m_progressRunning && m_status && SUCCEEDED(m_status->GetStatus(&playing, &size, DV_TX_PLAYING)) && playing;
}

// Each device under its own name: the record of the index asked.
void CDVTransmitDlg::FillDeviceList()
{
    if (!m_transmitter || !m_devices.GetSafeHwnd())
        return;
    // Emptied before the devices are counted, so a failed enumeration leaves an empty list rather
    // than an outdated one.
    m_devices.ResetContent();
    int count = 0;
    if (FAILED(m_transmitter->EnumerateDevices(&count)))
        return;
    for (int i = 0; i < count; ++i) {
        ZQVideoDevice record{};
        // The record serves as question and answer: it goes in with its size and with the device
        // index in the reserved field, and comes back with the name.
        record.size = kVideoDeviceRecordSize;
        record.reserved = uint32_t(i);
        uint64_t size = sizeof record;
        // InsertString does not sort, and the position has to be the device index, because
        // OpenSelectedDevice opens by the position selected.
        if (SUCCEEDED(m_status->GetStatus(&record, &size, DV_TX_DEVICE_RECORD)))
            m_devices.InsertString(i, record.name);
    }
}

// Swaps the open device for the selected one and restarts the player. Nothing happens while queued
// material is going out or when no entry is selected.
void CDVTransmitDlg::OpenSelectedDevice()
{
    if (!m_transmitter || TransmissionRunning() || !m_devices.GetSafeHwnd())
        return;
    const int selected = m_devices.GetCurSel();
    if (selected < 0)
        return;
    (void)m_transmitter->Close();
    // The old threads must be gone before StartPlayerThreads assigns new ones, since assigning
    // over a joinable std::thread terminates the program. The join lasts as long as their status
    // calls do, which is why Close comes first.
    JoinPlayerThreads();
    CaptureDeviceOpenInfo open{};
    open.size = kDeviceOpenInfoSize;
    open.flags = OPEN_BY_INDEX;
    open.index = selected;
    // On failure the previous device is already closed and no threads run; a new selection or a
    // reread tries again.
    if (FAILED(m_transmitter->OpenDevice(&open)))
        return;
    ZQVideoDevice record{};
    record.size = kVideoDeviceRecordSize;
    record.reserved = uint32_t(selected);
    uint64_t size = sizeof record;
    (void)m_status->GetStatus(&record, &size, DV_TX_DEVICE_RECORD);
    StartPlayerThreads();
}

void CDVTransmitDlg::StartPlayerThreads()
{
    // The lambdas capture a copy of the pointer instead of the dialog, so the threads touch none
    // of its members. The pointer stays valid because the dialog releases it only after joining
    // them.
    IZQTransmitToDevice* transmitter = m_transmitter;
    m_producer = std::thread([transmitter] { RunPlayerThread(transmitter, true); });
    m_consumer = std::thread([transmitter] { RunPlayerThread(transmitter, false); });
}

// Waits for whichever threads exist. Ones never started or already joined are skipped, so it can
// be called after a failed open and again from the destructor.
void CDVTransmitDlg::JoinPlayerThreads()
{
    for (std::thread* thread : {&m_producer, &m_consumer})
        if (thread->joinable())
            thread->join();
}

void CDVTransmitDlg::ShowInfo(const std::string& text)
{
    // The callback methods end up here too and may be called while the dialog has no window; the
    // text is then dropped.
    if (GetSafeHwnd())
        SetDlgItemText(IDC_DVT_INFO, text.c_str());
}

// Hands the material to the transmitter, the copier taking precedence over the file. In both cases
// the value is a pointer and the size that of a pointer. m_status is not tested here, so callers
// must have done it.
HRESULT CDVTransmitDlg::QueueMaterial()
{
    if (m_copier)
        return m_status->SetStatus(&m_copier, sizeof m_copier, DV_TX_OPEN_ARRANGEMENT);
    const char* path = m_file.c_str();
    return m_status->SetStatus(&path, sizeof path, DV_TX_OPEN_FILE);
}

void CDVTransmitDlg::OnTransmit()
{
    if (!m_transmitter || !m_status)
        return;
    // The recording flag and the start delay are sent before the material is queued. If either is
    // refused, a message is shown and the transmission goes on; only a refused queue ends it, and
    // then no progress is opened.
    m_autoRecord = IsDlgButtonChecked(IDC_DVT_AUTO_RECORD) == BST_CHECKED;
    CString delay;
    GetDlgItemText(IDC_DVT_START_DELAY, delay);
    // Text that does not start with a number gives 0, so an empty field means no delay; "5000"
    // gives five seconds.
    m_startDelayMs = std::atoi(delay.GetString());
    const BYTE record = m_autoRecord ? 1 : 0;
    if (FAILED(m_status->SetStatus(&record, 1, DV_TX_RECORD_ON_TAPE)))
        ShowInfo(DvTransmitText(IDS_DVT_RECORD_FAILED));
    const int32_t delayMs = m_startDelayMs;
    if (FAILED(m_status->SetStatus(&delayMs, sizeof delayMs, DV_TX_START_DELAY)))
        ShowInfo(DvTransmitText(IDS_DVT_DELAY_FAILED));
    if (FAILED(QueueMaterial())) {
        ShowInfo(DvTransmitText(IDS_DVT_QUEUE_FAILED));
        return;
    }
    uint64_t size = sizeof m_totalFrames;
    (void)m_status->GetStatus(&m_totalFrames, &size, DV_TX_TOTAL_FRAMES);
    (void)OpenProgress(DvTransmitText(IDS_DVT_TRANSMITTING).c_str(), 0, 0);
}

void CDVTransmitDlg::OnCancelTransmit()
{
    // Only the queue is cleared: the device stays open and its threads keep running. Closing the
    // progress lowers the flag, so another device can be chosen again.
    if (m_transmitter)
        (void)m_transmitter->Command(DV_CMD_CLEAR_LIST);
    (void)CloseProgress();
}

// Unlike OnTransmit, this empties the queue first and asks for recording whatever the check box
// says. It leaves m_autoRecord as it is and sends no start delay.
void CDVTransmitDlg::OnQueueRecording()
{
    if (!m_transmitter || !m_status)
        return;
    (void)m_transmitter->Command(DV_CMD_CLEAR_LIST);
    const BYTE record = 1;
    (void)m_status->SetStatus(&record, 1, DV_TX_RECORD_ON_TAPE);
    (void)QueueMaterial();
    uint64_t size = sizeof m_totalFrames;
    (void)m_status->GetStatus(&m_totalFrames, &size, DV_TX_TOTAL_FRAMES);
    (void)OpenProgress(DvTransmitText(IDS_DVT_TRANSMITTING).c_str(), 0, int32_t(m_totalFrames));
}

void CDVTransmitDlg::OnReread()
{
    if (TransmissionRunning())
        return;
    // The combo is disabled while it is refilled. Afterwards the first device is opened anew, even
    // if it was the one open before, which also restarts the player threads.
    m_devices.EnableWindow(FALSE);
    FillDeviceList();
    m_devices.SetCurSel(0);
    m_devices.EnableWindow(TRUE);
    OpenSelectedDevice();
}

void CDVTransmitDlg::OnDeviceCloseUp() { OpenSelectedDevice(); }

void CDVTransmitDlg::OnRemote(UINT id)
{
    // Indexed by the distance from IDC_DVT_PLAY, so the order has to follow the control ids:
    // IDC_DVT_REWIND is 200, 200 - 197 = 3, and entry 3 is DV_CMD_REWIND. A new button needs a
    // consecutive id, an entry here and a wider range in the message map.
    static constexpr int32_t commands[] = {DV_CMD_PLAY,   DV_CMD_STOP,  DV_CMD_WIND,
                                           DV_CMD_REWIND, DV_CMD_PAUSE, DV_CMD_RECORD};
    if (m_transmitter && id >= IDC_DVT_PLAY && id <= IDC_DVT_RECORD)
        (void)m_transmitter->Command(commands[id - IDC_DVT_PLAY]);
}

void CDVTransmitDlg::OnTimer(UINT_PTR id)
{
    if (id != kTimer || !m_status)
        return;
    int64_t sent = 0;
    uint64_t size = sizeof sent;
    (void)m_status->GetStatus(&sent, &size, DV_TX_FRAMES_SENT);
    // With a total of 250, a count of 100 moves the progress to 100 and a count of 250 closes it.
    // With a total of 0 the timer leaves the progress alone, and it stays open until something
    // else closes it.
    if (m_totalFrames != 0 && m_progressRunning) {
        if (sent < m_totalFrames)
            (void)SetProgress(int32_t(sent));
        else
            (void)CloseProgress();
    }
    char text[128];
    // The temporary string lives until the end of this statement, so its c_str() is valid for the
    // call. Longer text is cut to the buffer.
    std::snprintf(text, sizeof text, "%s %" PRId64, DvTransmitText(IDS_DVT_FRAMES_SENT).c_str(), sent);
    ShowInfo(text);
}

void CDVTransmitDlg::OnDestroy()
{
    // The timer belongs to the window, and this is the last message in which its handle can be
    // used normally.
    KillTimer(kTimer);
    CZQPako_BeautyDialog::OnDestroy();
}

HRESULT CDVTransmitDlg::SetProgressText(const char* text, int32_t)
{
    if (text)
        ShowInfo(text);
    return S_OK;
}

// The range arguments are not used: SetProgress takes m_totalFrames as its end, so the callers'
// differing ranges have the same effect. A null text is refused before the flag is raised.
HRESULT CDVTransmitDlg::OpenProgress(const char* text, int32_t, int32_t)
{
    if (!text)
        return E_POINTER;
    m_progressRunning = true;
    GetRequesterServices().ProgressOpen(text, 0);
    GetMainFrameServices().SetStatusText(text);
    return S_OK;
}

HRESULT CDVTransmitDlg::SetProgress(int32_t value)
{
    (void)GetRequesterServices().ProgressSetPos(value, 0, m_totalFrames);
    return S_OK;
}

// Can be called repeatedly: the requester's progress is closed only if it was opened here.
// OnCancelTransmit relies on this when OnTimer has already closed it.
HRESULT CDVTransmitDlg::CloseProgress()
{
    if (m_progressRunning)
        GetRequesterServices().ProgressClose();
    m_progressRunning = false;
    return S_OK;
}

HRESULT CDVTransmitDlg::CloseUI()
{
    if (GetSafeHwnd())
        PostMessage(WM_CLOSE);
    return S_OK;
}

HRESULT CDVTransmitDlg::ReportMessage(const char* text, int32_t)
{
    if (text)
        GetRequesterServices().ShowMessageText(text);
    return S_OK;
}

// ---- the playback decision ------------------------------------------------------------------

namespace {

// One way of playing: the mode as stored in the ini, its radio button, the string that describes
// it and the command for the main window. A command of 0 means there is none.
struct PlayoutModeRow {
    int mode;
    int radio;
    UINT description;
    UINT command;
};
constexpr PlayoutModeRow kPlayoutModes[] = {
    {1, 1019, 1789, 33394}, {2, 1020, 1790, 0}, {4, 1021, 1791, 33343}, {8, 1023, 1934, 34170}};
// This control shows the description, so 1022 is left out of the radio ids above although it lies
// inside the message map's range.
constexpr int kPlayoutDescription = 1022;

// Without an ini object the answer is the same default as for a missing entry.
int StoredPlayoutMode()
{
    CProgramIni* ini = GetAppIni();
    return ini ? ini->GetIniInt(kPlayoutSection, "Mode", 2) : 2;
}

// The mode must match exactly: 3 finds no row even though 1 and 2 exist. Callers have to handle
// null, as the stored mode comes from an ini file that may hold another number.
const PlayoutModeRow* PlayoutRowOfMode(int mode)
{
    for (const PlayoutModeRow& row : kPlayoutModes)
        if (row.mode == mode)
            return &row;
    return nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CPlayoutDec, CZQPako_BeautyDialog)
    ON_CONTROL_RANGE(BN_CLICKED, 1019, 1023, OnModeChosen)
END_MESSAGE_MAP()

CPlayoutDec::CPlayoutDec(CWnd* parent) : CZQPako_BeautyDialog(kTemplate, parent), m_mode(StoredPlayoutMode()) {}

BOOL CPlayoutDec::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadDialogLayout("CPlayoutDec.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    for (int id : {6433, 6434, 6497, 6498, 5078, 5079})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
    // Sized by its layout, it stands centred on the main window.
    CenterWindow(GetMainFrameServices().GetMainFrame());
    // Read again on each opening, so a choice made earlier and then cancelled does not come back
    // when the same object is shown a second time.
    m_mode = StoredPlayoutMode();
    ShowMode();
    return TRUE;
}

void CPlayoutDec::ShowMode()
{
    const PlayoutModeRow* row = PlayoutRowOfMode(m_mode);
    if (!row)
        return;
    // CheckDlgButton changes only the button it is given, so the others have to be unchecked one
    // by one.
    for (const PlayoutModeRow& other : kPlayoutModes)
        CheckDlgButton(other.radio, other.mode == m_mode ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(kPlayoutDescription, LoadResStringDefault(row->description, ""));
}

void CPlayoutDec::OnModeChosen(UINT id)
{
    // An id in the range without a row, such as 1022, changes nothing. The choice is kept in the
    // object alone until OnOK writes it to the ini.
    for (const PlayoutModeRow& row : kPlayoutModes)
        if (UINT(row.radio) == id) {
            m_mode = row.mode;
            ShowMode();
        }
}

void CPlayoutDec::OnOK()
{
    CZQPako_BeautyDialog::OnOK();
    if (CProgramIni* ini = GetAppIni())
        ini->WriteIniInt(kPlayoutSection, "Mode", m_mode, nullptr);
}

// Gives 0 for an unknown mode as well as for a row without a command: 4 gives 33343, while 2 and 3
// both give 0.
UINT PlayoutCommandOfMode(int mode)
{
    const PlayoutModeRow* row = PlayoutRowOfMode(mode);
    return row ? row->command : 0;
}

void RunPlayoutDecision(CPlayoutDec& decision, CWnd* target)
{
    // After a cancel neither a command nor a notice follows, even if another mode was clicked.
    if (decision.DoModal() != IDOK)
        return;
    const UINT command = PlayoutCommandOfMode(decision.Mode());
    // Rendering the movie for a play without breaks has no road of its own
    // yet; an OK that did nothing would leave the user waiting.
    if (!command)
        ShowNotAvailableYet();
    else if (target && target->GetSafeHwnd())
        target->SendMessage(WM_COMMAND, command);
}

// ---- the entry point ------------------------------------------------------------------------

namespace {

// 525/60 when the exporter writes NTSC.
uint32_t DvModeOfExporter(C1394Export* exporter)
{
    // Zeroed first, so if the exporter fills nothing in, the NTSC bit is clear and the mode is
    // PAL.
    FormatInfo capabilities{};
    capabilities.vsi_Size = FORMAT_INFO_SIZE;
    capabilities.vsi_Mask = VSI_ALL;
    (void)exporter->GetFormatInfo(&capabilities, nullptr);
    return (capabilities.vsi_Caps & DV_NTSC) ? DV_TRANSMIT_NTSC : DV_TRANSMIT_PAL;
}

} // namespace

// With a job, its exporter decides the video mode and the user is asked about the camera first.
// With neither job nor copier a file is chosen and the country decides the mode. A copier without
// a job opens no dialog.
HRESULT TransmitToDVDevice(const ExportJob* job, CSmartCopier* copier)
{
    auto* transmitter = new CZQTransmiter();
    const std::string title = DvTransmitText(IDS_DVT_TITLE);
    CWnd* parent = AfxGetMainWnd();
    if (job) {
        C1394Export* exporter = GetExportJobExporter(job);
        if (exporter &&
            GetRequesterServices().AskHideableQuestionId(IDS_DVT_CONNECT_CAMERA, IDS_DVT_OK, IDS_DVT_CANCEL, 0) == 1) {
            // Without the copier's pieces the exporter's own files go out.
            VideoExportList* pieces = copier ? static_cast<VideoExportList*>(copier) : exporter;
            CDVTransmitDlg dialog(transmitter, pieces, nullptr, DvModeOfExporter(exporter), title.c_str(), parent);
            dialog.DoModal();
        }
    } else if (!copier) {
        const uint32_t mode = IsNTSCCountry() ? DV_TRANSMIT_NTSC : DV_TRANSMIT_PAL;
        // One buffer serves both ways: it goes in with the export folder as the starting point and
        // comes back with the chosen file. An empty result counts as no choice.
        char path[MAX_PATH] = {};
        std::string folder;
        (void)GetPathSettingStr(kWorkFolderExport, nullptr, &folder, 0);
        std::snprintf(path, sizeof path, "%s", folder.c_str());
        if (GetRequesterServices().AskFileName(IDS_DVT_CHOOSE_FILE, IDS_DVT_FILE_FILTER, path, path, sizeof path,
                                               nullptr) &&
            *path) {
            CDVTransmitDlg dialog(transmitter, nullptr, path, mode, title.c_str(), parent);
            dialog.DoModal();
        }
    }
    // Gives back the reference from creation. The dialogs live in inner blocks, so by now they
    // have joined their threads and released theirs.
    transmitter->Release();
    // The result is the same when the user declined or chose no file, so it does not tell whether
    // anything was sent.
    return S_OK;
}

void InstallDvTransmitDialogs()
{
    // Puts both entry points into the shared service table, through which other code reaches these
    // dialogs. The playback slot ignores its project argument and uses the main window as parent
    // and as target of the command.
    CaptureServices& services = GetCaptureServices();
    services.TransmitToDVDevice = &TransmitToDVDevice;
    services.PlayFullScreenOnDevice = [](ProjektInfo*) {
        CPlayoutDec decision(AfxGetMainWnd());
        RunPlayoutDecision(decision, AfxGetMainWnd());
    };
}

void RemoveDvTransmitDialogs()
{
    CaptureServices& services = GetCaptureServices();
    services.TransmitToDVDevice = nullptr;
    services.PlayFullScreenOnDevice = nullptr;
}
