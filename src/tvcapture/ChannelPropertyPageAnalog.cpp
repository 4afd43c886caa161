/*
 * Lets the user edit, tune, reorder, import, export and scan for the channels of an analog tuner,
 * and supplies the station-name table and the helpers of the page's base class. ShowChannel sets
 * m_entry, and the edit handlers then write straight into that entry, using the controller for
 * tuning and the list window to redraw its line. A scan is a state machine in m_scanState: the
 * button starts or ends it, a timer polls the tuner, and FinishScan restores the controls.
 * Handlers that lack the controller or entry they need return without effect.
 */
#include "tvcapture/ChannelPropertyPageAnalog.h"

#include "ResourceIds.h"
#include "core/InstallationFiles.h"
#include "core/Messages.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "gui/controls/ProgressCtrl.h"
#include "import/ImportFileFilters.h"
#include "platform/profile/Profile.h"
#include "shell/FileRequesters.h"
#include "tvcapture/CaptureControllerInterface.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/CountryLookup.h"
#include "tvcapture/DirectShowController.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kAnalogLayoutFile = "vcr/CChannelPropertyPage_Analog.ini";
constexpr DWORD kMediaCenterFolderKind = 0x30000A;
constexpr UINT kScanStepMs = 1000;
constexpr size_t kStationNameChars = 255;

// The page text itself is the format, so it may hold one %s and no other conversion. A result
// longer than 1023 bytes is cut.
std::string FormatText(UINT id, const char* fallback, const std::string& argument)
{
    char text[1024];
    std::snprintf(text, sizeof text, CChannelPageBase::PageText(id, fallback).c_str(), argument.c_str());
    return text;
}

// The file's name without its folder and extension.
std::string BareFileName(const std::string& path) { return std::filesystem::path(path).stem().string(); }

} // namespace

// ---- the station-name table ----------------------------------------------------------------

std::string StationNamesPath() { return ProgramFilePath("Bitmaps/Default/ZQ_ChannelList.ini"); }

// Returns an empty table if the file is missing or its count is unusable. The order matters:
// OnNameChosen uses the row of the name box as an index into this table.
std::vector<StationName> LoadStationNames(const std::string& path)
{
    std::vector<StationName> stations;
    if (path.empty() || !std::filesystem::is_regular_file(path))
        return stations;
    const int count = int(GetPrivateProfileInt("INTERNAL", "EntrySize", 0, path.c_str()));
    // A count beyond what the file could describe is a damaged file, not a table.
    const auto bytes = std::filesystem::file_size(path);
    // An entry needs at least a byte, so a count of 5000 in a file of 2000 bytes is refused before
    // the loop can build thousands of empty stations.
    if (count <= 0 || uintmax_t(count) > bytes)
        return stations;
    for (int i = 0; i < count; ++i) {
        char section[32];
        // The sections are numbered from 0, so a count of 3 reads INTERNAL0 to INTERNAL2. A
        // missing section still gives a station, with ids of 0 and "-" for both names.
        std::snprintf(section, sizeof section, "INTERNAL%d", i);
        StationName station;
        station.tvUid = int32_t(GetPrivateProfileInt(section, "TVUID", 0, path.c_str()));
        station.svUid = int32_t(GetPrivateProfileInt(section, "SVUID", 0, path.c_str()));
        char name[kStationNameChars + 1];
        GetPrivateProfileString(section, "CH_SHORT", "-", name, sizeof name, path.c_str());
        station.shortName = name;
        GetPrivateProfileString(section, "CH_LONG", "-", name, sizeof name, path.c_str());
        station.longName = name;
        stations.push_back(std::move(station));
    }
    return stations;
}

// ---- what both pages share -----------------------------------------------------------------

std::string CChannelPageBase::PageText(UINT id, const char* fallback) { return LoadResStringDefault(id, fallback); }

CChannelPageBase::CChannelPageBase(UINT templateId, CWnd* parent, CChannelListStore* store)
    : CZQPako_BeautyDialog(templateId, parent), m_store(store)
{
}

// Gives the list window only if this page is its direct child. A page shown elsewhere gets null,
// so its buttons do not move or redraw lines in a window it does not belong to.
IChannelListWindow* CChannelPageBase::ChannelListWindow() const
{
    IChannelListWindow* window = m_store ? m_store->Dialog() : nullptr;
    return window && m_hWnd && window->WindowHandle() == ::GetParent(m_hWnd) ? window : nullptr;
}

// An empty result means that no file was chosen; callers treat it as a quiet cancel.
std::string CChannelPageBase::AskImportFile(UINT filterId)
{
    char path[MAX_PATH] = {};
    const std::string folder = GetEpgDataFolder(kMediaCenterFolderKind);
    if (!AskImportFileName(path, PageText(8068, "Importa la lista dei canali").c_str(), folder.c_str(), "", filterId, 0,
                           nullptr))
        return {};
    return path;
}

std::string CChannelPageBase::AskExportFile()
{
    std::string path, folder = GetEpgDataFolder(kMediaCenterFolderKind), name;
    const std::string filter = PageText(8070, "");
    if (!AskFileNameEx(&path, 8069, &folder, &name, filter.c_str(), false, 0, this) || path.empty())
        return {};
    // A name typed as "list" becomes "list.dat", while "list.txt" keeps its extension.
    if (std::filesystem::path(path).extension().empty())
        path += ".dat";
    return path;
}

// Names the file without folder and extension, unlike ReportFailedExport, which shows the full
// path.
void CChannelPageBase::ReportBrokenImport(const std::string& file)
{
    ShowMessageBox(FormatText(8071, "%s", BareFileName(file)).c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
}

void CChannelPageBase::ReportFailedExport(const std::string& file)
{
    ShowMessageBox(FormatText(8073, "%s", file).c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
}

// An id without a control in the dialog is passed over, so callers need not know which controls
// the template has.
void CChannelPageBase::ShowItem(int id, bool show)
{
    if (HWND item = ::GetDlgItem(m_hWnd, id))
        ::ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

void CChannelPageBase::EnableItem(int id, bool enable)
{
    if (HWND item = ::GetDlgItem(m_hWnd, id))
        ::EnableWindow(item, enable);
}

void CChannelPageBase::ShowMeter(int id, int span, int level)
{
    ShowItem(id, true);
    // The lookup gives null if the control is missing or has no permanent window object, and the
    // cast gives null for another class. In those cases the meter is shown but not set.
    if (auto* meter = dynamic_cast<CZQ_ProgressCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, id)))) {
        meter->SetRange32(0, span);
        meter->SetPos(level);
    }
}

// Leaves the range as ShowMeter set it, so the level must be in the units of that span.
void CChannelPageBase::SetMeterLevel(int id, int level)
{
    if (auto* meter = dynamic_cast<CZQ_ProgressCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, id))))
        meter->SetPos(level);
}

// ---- the analog page -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CChannelPropertyPage_Analog, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_ANALOG_SCAN, OnScanButton)
    ON_BN_CLICKED(IDC_ANALOG_ADD, OnAddChannel)
    ON_BN_CLICKED(IDC_ANALOG_REMOVE, OnRemoveChannel)
    ON_BN_CLICKED(IDC_ANALOG_UP, OnMoveUp)
    ON_BN_CLICKED(IDC_ANALOG_DOWN, OnMoveDown)
    ON_BN_CLICKED(IDC_ANALOG_FINE_UP, OnFineUp)
    ON_BN_CLICKED(IDC_ANALOG_FINE_DOWN, OnFineDown)
    ON_BN_CLICKED(IDC_ANALOG_FINE_RESET, OnFineReset)
    ON_BN_CLICKED(IDC_CHANNEL_PAGE_IMPORT, OnImport)
    ON_BN_CLICKED(IDC_CHANNEL_PAGE_EXPORT, OnExport)
    ON_CONTROL(CBN_SELCHANGE, IDC_ANALOG_NUMBER, OnNumberChosen)
    ON_CONTROL(CBN_SELCHANGE, IDC_ANALOG_NAME, OnNameChosen)
    ON_CONTROL(CBN_EDITCHANGE, IDC_ANALOG_NAME, OnNameTyped)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CChannelPropertyPage_Analog::CChannelPropertyPage_Analog(CDirectShowController* controller, CWnd* parent,
                                                         CChannelListStore* store)
    : CChannelPageBase(kTemplate, parent, store), m_controller(controller),
      m_stations(LoadStationNames(StationNamesPath()))
{
}

// The base call comes first because it prepares the dialog whose controls are filled below. If the
// layout cannot be loaded, the page stops here with its lists empty.
BOOL CChannelPropertyPage_Analog::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadDialogLayout(kAnalogLayoutFile, false))
        return FALSE;
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    if (m_controller) {
        // Cable is preset, so it is also what the page shows if the tuner does not report its
        // input.
        TunerInputType input = TunerInputCable;
        m_controller->GetTunerInputType(&input);
        SetDlgItemText(IDC_ANALOG_INPUT,
                       input == TunerInputCable ? PageText(4905, "Cavo").c_str() : PageText(4906, "Antenna").c_str());
        // The preset range is empty, and a failed call skips the loop, so the number box then
        // stays without items.
        LONG lowest = 0, highest = -1;
        if (SUCCEEDED(m_controller->GetChannelRange(&lowest, &highest)))
            for (LONG number = lowest; number <= highest; ++number)
                ItemMessage(IDC_ANALOG_NUMBER, CB_ADDSTRING, 0, LPARAM(std::to_string(number).c_str()));
        CHANNEL_LIST_ENTRY* current = m_store ? m_store->GetCurrentChannel() : nullptr;
        // Must follow the filling of the number box, because ShowChannel selects the channel's
        // number among its items. With no current channel it does nothing, and the next line locks
        // the name and number boxes.
        ShowChannel(current);
        EnableEditing(current && !(current->flags & CHANNEL_FLAG_INPUT));
    }
    // One row is added per station in table order, so that a row number can serve as an index into
    // m_stations.
    for (const StationName& station : m_stations) {
        const std::string item = station.shortName + " (" + station.longName + ")";
        ItemMessage(IDC_ANALOG_NAME, CB_ADDSTRING, 0, LPARAM(item.c_str()));
    }
    ShowItem(IDC_CHANNEL_PAGE_PROGRESS, false);
    ShowItem(IDC_ANALOG_RESULTS, false);
    std::string country = "sconosciuto";
    if (m_controller) {
        LONG code = 0;
        // A failed call gives 0, which is not looked up, so the page keeps the text for an unknown
        // country.
        const int16_t record = SUCCEEDED(m_controller->GetTunerCountryCode(&code)) ? int16_t(code) : int16_t(0);
        char name[COUNTRY_NAME_SIZE] = {};
        if (record != 0 && GetCountryNameForCode(&record, name) && name[0])
            country = name;
    }
    SetDlgItemText(IDC_ANALOG_COUNTRY, country.c_str());
    ShowItem(IDC_CHANNEL_PAGE_IMPORT, true);
    ShowItem(IDC_CHANNEL_PAGE_EXPORT, true);
    if (m_controller) {
        PageScanRecord state;
        state.mode = 0;
        IZQTuner* tuner = m_controller;
        // Another part of the program can ask for a scan before the page opens. The request is
        // cleared first so that it starts one scan and not another each time the page is opened.
        // The click is posted, not called, so that it is handled after this initialization has
        // returned.
        if (SUCCEEDED(tuner->GetTuningState(&state, 0)) && state.commandOrState == PAGE_SCAN_REQUESTED) {
            PageScanRecord reset;
            reset.commandOrState = 0;
            tuner->SetScanState(&reset, 0);
            PostMessage(WM_COMMAND, MAKEWPARAM(IDC_ANALOG_SCAN, BN_CLICKED),
                        LPARAM(::GetDlgItem(m_hWnd, IDC_ANALOG_SCAN)));
        }
    }
    return TRUE;
}

void CChannelPropertyPage_Analog::EnableEditing(bool enable)
{
    EnableItem(IDC_ANALOG_NAME, enable);
    EnableItem(IDC_ANALOG_NUMBER, enable);
}

// A null entry leaves the previous channel on the page.
void CChannelPropertyPage_Analog::ShowChannel(CHANNEL_LIST_ENTRY* entry)
{
    if (!entry)
        return;
    // The page keeps the pointer and not a copy, so edits take effect in the caller's entry at
    // once.
    m_entry = entry;
    SetDlgItemText(IDC_ANALOG_NAME, entry->name);
    SetDlgItemText(IDC_ANALOG_NAME_SHOWN, entry->name);
    if (m_controller) {
        const bool tunable = !(entry->flags & CHANNEL_FLAG_INPUT);
        // An input has no channel number to tune, so its name and number boxes are locked.
        EnableEditing(tunable);
        // Clearing the selection first means that a number missing from the list shows as none,
        // not as the previous channel's.
        ItemMessage(IDC_ANALOG_NUMBER, CB_SETCURSEL, WPARAM(-1), 0);
        // The search matches beginnings of items and starts at the top. As the numbers were added
        // in rising order, 1 is found before 10.
        if (tunable)
            ItemMessage(IDC_ANALOG_NUMBER, CB_SELECTSTRING, WPARAM(-1), LPARAM(std::to_string(entry->number).c_str()));
    }
    ShowTuningValue();
}

// Shows the value as it stands in the entry now, so callers run it after the tuner has had its
// chance to change it. The page text is the format and must take one integer.
void CChannelPropertyPage_Analog::ShowTuningValue()
{
    if (!m_entry)
        return;
    char text[64];
    std::snprintf(text, sizeof text, PageText(7373, "%d Hz").c_str(), int(m_entry->tuningValue));
    SetDlgItemText(IDC_ANALOG_FINE_VALUE, text);
}

void CChannelPropertyPage_Analog::RefreshWindowLine()
{
    if (IChannelListWindow* window = ChannelListWindow())
        window->RefreshSelectedItem();
}

void CChannelPropertyPage_Analog::OnNumberChosen()
{
    if (!m_entry || !m_controller)
        return;
    const int index = int(ItemMessage(IDC_ANALOG_NUMBER, CB_GETCURSEL, 0, 0));
    char digits[32] = {};
    // The box copies its text without knowing the buffer's size, so an item of 32 or more
    // characters is refused: the terminator would no longer fit.
    if (index < 0 || ItemMessage(IDC_ANALOG_NUMBER, CB_GETLBTEXTLEN, WPARAM(index), 0) >= LRESULT(sizeof digits))
        return;
    ItemMessage(IDC_ANALOG_NUMBER, CB_GETLBTEXT, WPARAM(index), LPARAM(digits));
    // Must be stored before tuning, since the request passes the entry itself to the tuner.
    m_entry->number = std::atoi(digits);
    TuneAtTunersFrequency();
}

// Relies on its callers having checked m_entry and m_controller.
void CChannelPropertyPage_Analog::TuneAtTunersFrequency()
{
    // Without a tuning value of its own the entry takes the one the tuner settles on.
    m_entry->tuningValue = 0;
    ChannelRequest request{{0, 0}, m_entry};
    static_cast<IZQTuner*>(m_controller)->SetChannel(&request);
    ShowTuningValue();
}

// The row reads "short (long)", but the entry takes the short name alone: choosing "ABC
// (Alphabet)" names the channel "ABC".
void CChannelPropertyPage_Analog::OnNameChosen()
{
    if (!m_entry)
        return;
    UpdateData(TRUE);
    const int index = int(ItemMessage(IDC_ANALOG_NAME, CB_GETCURSEL, 0, 0));
    // The bounds test covers both no selection, which gives -1, and a table shorter than the box.
    if (index >= 0 && size_t(index) < m_stations.size())
        SetChannelEntryName(*m_entry, m_stations[size_t(index)].shortName.c_str());
    RefreshWindowLine();
    SetDlgItemText(IDC_ANALOG_NAME_SHOWN, m_entry->name);
}

void CChannelPropertyPage_Analog::OnNameTyped()
{
    if (!m_entry)
        return;
    CString typed;
    GetDlgItemText(IDC_ANALOG_NAME, typed);
    // Unchanged text returns early, which saves rewriting the name and redrawing the line in the
    // list.
    if (std::strcmp(typed.GetString(), m_entry->name) == 0)
        return;
    SetChannelEntryName(*m_entry, typed.GetString());
    RefreshWindowLine();
}

// The sign of steps gives the direction. The value is shown again afterwards because the request
// lets the controller change the entry.
void CChannelPropertyPage_Analog::FineTune(int steps)
{
    if (!m_entry || !m_controller)
        return;
    ChannelRequest request{{0, 0}, m_entry};
    m_controller->FineTuneChannel(&request, steps);
    ShowTuningValue();
}

// Drops the fine tuning by clearing the stored value and tuning anew by channel number.
void CChannelPropertyPage_Analog::OnFineReset()
{
    if (m_entry && m_controller)
        TuneAtTunersFrequency();
}

void CChannelPropertyPage_Analog::OnAddChannel()
{
    if (!m_controller)
        return;
    LONG lowest = 0, highest = 0;
    if (FAILED(m_controller->GetChannelRange(&lowest, &highest)))
        return;
    // The new channel starts at the lowest number the tuner accepts; the user can then pick
    // another in the number box. The list is redrawn only if the channel was added.
    if (SUCCEEDED(m_controller->AddScannedChannel(int32_t(lowest), 0)) && m_store)
        m_store->RefreshDialog();
}

// Acts on the selection in the list, not on m_entry.
void CChannelPropertyPage_Analog::OnRemoveChannel()
{
    if (m_controller && m_store)
        m_store->DeleteSelectedEntry(nullptr);
}

// Does nothing if the page does not sit in the list window, as does OnMoveDown.
void CChannelPropertyPage_Analog::OnMoveUp()
{
    if (IChannelListWindow* window = ChannelListWindow())
        window->MoveSelectedUp();
}

void CChannelPropertyPage_Analog::OnMoveDown()
{
    if (IChannelListWindow* window = ChannelListWindow())
        window->MoveSelectedDown();
}

// ---- the scan --------------------------------------------------------------------------------

namespace {
// Held still while a scan runs.
constexpr int kControlsOffDuringScan[] = {IDC_ANALOG_UP,           IDC_ANALOG_DOWN,           IDC_ANALOG_ADD,
                                          IDC_ANALOG_REMOVE,       IDC_ANALOG_SCAN_FINE_TUNE, IDC_ANALOG_NUMBER,
                                          IDC_ANALOG_NAME,         IDC_ANALOG_NAME_SHOWN,     IDC_CHANNEL_PAGE_IMPORT,
                                          IDC_CHANNEL_PAGE_EXPORT, IDC_ANALOG_FINE_UP,        IDC_ANALOG_FINE_DOWN};
} // namespace

// One button both starts and stops. A press during a scan just marks it as ending, and the next
// timer tick, at most about a second later, does the cleanup. Further presses until then are
// ignored.
void CChannelPropertyPage_Analog::OnScanButton()
{
    if (!m_controller)
        return;
    // A pending request counts as idle, so that this press starts the scan.
    if (m_scanState == PAGE_SCAN_REQUESTED)
        m_scanState = PAGE_SCAN_IDLE;
    if (m_scanState == PAGE_SCAN_STARTED || m_scanState == PAGE_SCAN_RUNNING) {
        m_scanState = PAGE_SCAN_ENDING;
        return;
    }
    if (m_scanState != PAGE_SCAN_IDLE)
        return;
    PageScanRecord start;
    start.commandOrState = 1;
    const bool fineTune = IsDlgButtonChecked(IDC_ANALOG_SCAN_FINE_TUNE) == BST_CHECKED;
    // The tuner is asked before anything on the page changes, so a refusal leaves no button text
    // or disabled control to restore.
    if (FAILED(static_cast<IZQTuner*>(m_controller)->SetScanState(&start, fineTune ? 1 : 0)))
        return;
    SetDlgItemText(IDC_ANALOG_SCAN, PageText(4215, "Interrompi scansione canale").c_str());
    ShowMeter(IDC_CHANNEL_PAGE_PROGRESS, 100, 0);
    // The scan button is not in this list, because it must stay usable to interrupt the scan.
    for (int id : kControlsOffDuringScan)
        EnableItem(id, false);
    m_scanState = PAGE_SCAN_STARTED;
    SetTimer(PAGE_TIMER_SCAN, kScanStepMs);
}

void CChannelPropertyPage_Analog::OnTimer(UINT_PTR id)
{
    if (id != PAGE_TIMER_SCAN) {
        CZQPako_BeautyDialog::OnTimer(id);
        return;
    }
    // Makes each tick a single shot. The timer is set again only after the poll, so a slow tuner
    // cannot make ticks pile up.
    KillTimer(PAGE_TIMER_SCAN);
    if (m_scanState == PAGE_SCAN_STARTED)
        m_scanState = PAGE_SCAN_RUNNING;
    // A tick at progress 40 sets the meter to 40 and arms the next one. A tick at 100 marks the
    // scan as ending instead, and the test below finishes it within the same tick.
    if (m_controller && m_scanState == PAGE_SCAN_RUNNING) {
        PageScanRecord state;
        state.commandOrState = PAGE_SCAN_RUNNING;
        static_cast<IZQTuner*>(m_controller)->GetTuningState(&state, 1);
        SetMeterLevel(IDC_CHANNEL_PAGE_PROGRESS, int(state.progress));
        if (state.progress == 100.0f)
            m_scanState = PAGE_SCAN_ENDING;
        else
            SetTimer(PAGE_TIMER_SCAN, kScanStepMs);
    }
    // Also reached when the button ended the scan: the poll above is then skipped and the timer is
    // not armed again.
    if (m_scanState == PAGE_SCAN_ENDING) {
        m_scanState = PAGE_SCAN_IDLE;
        FinishScan();
    }
}

// Needs a controller and does not check for one; a scan can start only with one. It undoes what
// OnScanButton did to the button text, the meter and the controls.
void CChannelPropertyPage_Analog::FinishScan()
{
    SetDlgItemText(IDC_ANALOG_SCAN, PageText(6778, "Avvia processo ricerca emittenti").c_str());
    if (m_store)
        m_store->RefreshDialog();
    PageScanRecord stop;
    stop.commandOrState = 3;
    static_cast<IZQTuner*>(m_controller)->SetScanState(&stop, 0);
    ShowItem(IDC_CHANNEL_PAGE_PROGRESS, false);
    for (int id : kControlsOffDuringScan)
        EnableItem(id, true);
}

// ---- import and export -----------------------------------------------------------------------

void CChannelPropertyPage_Analog::OnImport()
{
    if (!m_controller)
        return;
    const std::string file = AskImportFile(8070);
    if (file.empty())
        return;
    // A failed import leaves the list display alone and reports the file; a successful one redraws
    // the list to show the new channels.
    if (FAILED(m_controller->ImportChannelList(file.c_str())))
        ReportBrokenImport(file);
    else if (m_store)
        m_store->RefreshDialog();
}

void CChannelPropertyPage_Analog::OnExport()
{
    if (!m_controller)
        return;
    const std::string file = AskExportFile();
    // A canceled request and a successful export both end without a message.
    if (!file.empty() && FAILED(m_controller->ExportChannelList(file.c_str())))
        ReportFailedExport(file);
}

void CChannelPropertyPage_Analog::OnDestroy()
{
    // Stops a scan's polling before the window goes, so that no further tick is scheduled for it.
    // The base class is called last, after the page's own cleanup.
    KillTimer(PAGE_TIMER_SCAN);
    m_stations.clear();
    CZQPako_BeautyDialog::OnDestroy();
}
