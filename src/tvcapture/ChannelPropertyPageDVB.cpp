#include "tvcapture/ChannelPropertyPageDVB.h"

#include "ResourceIds.h"
#include "core/Messages.h"
#include "core/UiSink.h"
#include "gui/core/SafeWindow.h"
#include "listeners/TvRecorderServices.h"
#include "shell/RequesterQuestions.h"
#include "tvcapture/BDACaptureCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT kDvbScanStepMs = 500, kDvbScanEndMs = 1000, kSignalMs = 500, kFirstRepeatMs = 500;
constexpr int kRepeatUp = 1, kRepeatDown = 2;
// The recorder stays busy for as long as a scan may take, checked twice a second.
constexpr DWORD kScanBusyMs = 0xFFFFFFF, kScanIdleMs = 10000;
constexpr UINT kBusyPollMs = 500;
constexpr const char* kSearchListName = "IDC_DVB_SEARCH_TVCHANNEL_LIST";

const char* const kFecNames[] = {"not defined", "1/2", "2/3", "3/4", "3/5", "4/5", "5/6", "5/11", "7/8"};
const char* const kPolarisationNames[] = {"not defined", "LINEAR H", "LINEAR V", "CIRCULAR L", "CIRCULAR R"};
const char* const kBandwidthNames[] = {"not set", "not defined", "6 MHz", "7 MHz", "8 MHz", "Auto", "Maximum"};
const char* const kDvbInversionNames[] = {"keine", "Automatisch", "Normal", "Invertiert", "Maximum"};

// Leading decimal digits, as the tuning record takes a typed frequency.
int32_t LeadingNumber(const CString& text) { return int32_t(std::strtol(text.GetString(), nullptr, 10)); }

} // namespace

std::string NewServicesText(const std::vector<DVB_PROGRAM*>& services)
{
    std::string text;
    for (size_t i = 0; i < services.size(); ++i) {
        if (i == kNewServicesListed) {
            text += "..............";
            break;
        }
        if (services[i])
            text += services[i]->name + " ... " + services[i]->provider + "\n";
    }
    return text;
}

UINT AutoRepeatDelayMs(int counter) { return UINT(std::max(230 - 10 * counter, int(USER_TIMER_MINIMUM))); }

BEGIN_MESSAGE_MAP(CChannelPropertyPage_DVB, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_DVB_SCAN, OnScanButton)
    ON_BN_CLICKED(IDC_DVB_FAVOURITE, OnFavourite)
    ON_BN_CLICKED(IDC_DVB_GUIDE, OnGuideMark)
    ON_BN_CLICKED(IDC_DVB_MULTI_LNB, OnMultiLnb)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_DVB_UP, IDC_DVB_DOWN, OnMoveClicked)
    ON_BN_CLICKED(IDC_DVB_ALPHABETICAL, OnAlphabetical)
    ON_BN_CLICKED(IDC_CHANNEL_PAGE_IMPORT, OnImport)
    ON_BN_CLICKED(IDC_CHANNEL_PAGE_EXPORT, OnExport)
    ON_BN_CLICKED(IDC_DVB_SINGLE, OnSingleClicked)
    ON_CONTROL(CBN_SELCHANGE, IDC_DVB_NETWORK, OnNetworkChosen)
    ON_CONTROL(CBN_SELCHANGE, IDC_DVB_AUDIO, OnAudioChosen)
    ON_CONTROL(CBN_SELCHANGE, IDC_DVB_MODULATION, OnModulationChosen)
    ON_CONTROL(EN_CHANGE, IDC_DVB_SEARCH, OnSearchChanged)
    ON_CONTROL(LBN_SELCHANGE, IDC_DVB_SEARCH_LIST, OnSearchResultChosen)
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CChannelPropertyPage_DVB::CChannelPropertyPage_DVB(UINT templateId, const char* layoutFile, CBDACaptureCtrl* controller,
                                                   CWnd* parent, CChannelListStore* store)
    : CChannelPageBase(templateId, parent, store), m_controller(controller), m_layoutFile(layoutFile)
{
}

CChannelPropertyPage_DVB::~CChannelPropertyPage_DVB() = default;

BOOL CChannelPropertyPage_DVB::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!m_searchList) {
        m_searchList = std::make_unique<CDVBsearch_ZQ_ListBox>();
        m_searchList->Create(WS_CHILD | WS_VSCROLL | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
                             RECT{0, 0, 0, 0}, this, IDC_DVB_SEARCH_LIST);
        RegisterControlName(kSearchListName, IDC_DVB_SEARCH_LIST, m_searchList.get(), this);
    }
    SafeModifyChildStyles(this, 0, WS_CLIPSIBLINGS, 0, 0, 0, 0);
    if (GetDlgItem(IDC_DVB_NETWORK))
        RegisterControlName("IDC_DVB_NETWORK", IDC_DVB_NETWORK, &m_network, this);
    RegisterControlName("IDC_DVB_AUDIO", IDC_DVB_AUDIO, &m_audio, this);
    // The skin subclasses the combos the controller fills and places the search list.
    if (!LoadDialogLayout(m_layoutFile, false))
        return FALSE;
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    // The pending network is taken here, so that the scan it asks for starts once.
    const int pending = m_controller ? m_controller->pendingNetwork : -1;
    if (m_controller && GetDlgItem(IDC_DVB_NETWORK)) {
        m_controller->FillNetworkCombo(&m_network, 0);
        m_network.SetCurSel(pending >= 0 ? pending : 0);
    }
    if (m_controller)
        m_controller->SelectNetwork(GetDlgItem(IDC_DVB_NETWORK) ? std::max(m_network.GetCurSel(), 0) : 0);
    SetTimer(PAGE_TIMER_SIGNAL, kSignalMs);
    EnablePageControls();
    if (pending >= 0)
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_DVB_SCAN, BN_CLICKED), LPARAM(::GetDlgItem(m_hWnd, IDC_DVB_SCAN)));
    ShowItem(IDC_CHANNEL_PAGE_PROGRESS, false);
    ShowItem(IDC_DVB_FOUND, false);
    UpdateChannelControls(nullptr);
    return TRUE;
}

void CChannelPropertyPage_DVB::FillModulations(const std::vector<std::pair<const char*, int>>& modulations)
{
    ItemMessage(IDC_DVB_MODULATION, CB_RESETCONTENT, 0, 0);
    DvbTuningBlock tuning{};
    if (m_controller)
        m_controller->GetTuning(&tuning);
    for (const auto& [name, value] : modulations) {
        const LRESULT item = ItemMessage(IDC_DVB_MODULATION, CB_ADDSTRING, 0, LPARAM(name));
        ItemMessage(IDC_DVB_MODULATION, CB_SETITEMDATA, WPARAM(item), LPARAM(value));
        if (value == tuning[TUNE_MODULATION])
            ItemMessage(IDC_DVB_MODULATION, CB_SETCURSEL, WPARAM(item), 0);
    }
}

void CChannelPropertyPage_DVB::UpdateChannelControls(CHANNEL_LIST_ENTRY* entry)
{
    if (!entry && m_store)
        entry = m_store->CurrentChannel();
    const DVB_PROGRAM* service = m_controller && entry ? m_controller->ProgramOfCode(entry->number) : nullptr;
    if (service) {
        SetDlgItemText(IDC_DVB_ORDER_GROUP, entry->type == CHANNEL_ENTRY_CHANNEL
                                                ? PageText(5390, "Ordina canali").c_str()
                                                : PageText(5849, "Ordina bouquet").c_str());
        CheckDlgButton(IDC_DVB_FAVOURITE, (service->flags & DVB_PROGRAM_FAVOURITE) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_DVB_GUIDE, (service->flags & DVB_PROGRAM_MARKED) ? BST_CHECKED : BST_UNCHECKED);
        m_controller->FillAudioCombo(&m_audio);
        const bool choice = m_audio.CComboBox::GetCount() > 1;
        EnableItem(IDC_DVB_AUDIO, choice);
        EnableItem(IDC_DVB_AUDIO_LABEL, choice);
    }
    ShowTuningParameters(entry);
}

void CChannelPropertyPage_DVB::ShowTuningParameters(CHANNEL_LIST_ENTRY* entry)
{
    if (m_controller) {
        DvbTuningBlock tuning{};
        m_controller->GetTuning(&tuning);
        SetDlgItemText(IDC_DVB_FREQUENCY, std::to_string(tuning[TUNE_FREQUENCY]).c_str());
        SetDlgItemText(IDC_DVB_SYMBOL_RATE, std::to_string(tuning[TUNE_SYMBOL_RATE]).c_str());
        const struct {
            int id;
            const char* const* names;
            size_t count;
            int word;
        } lists[] = {{IDC_DVB_FEC, kFecNames, std::size(kFecNames), TUNE_FEC_RATE},
                     {IDC_DVB_POLARISATION, kPolarisationNames, std::size(kPolarisationNames), TUNE_POLARISATION},
                     {IDC_DVB_INVERSION, kDvbInversionNames, std::size(kDvbInversionNames), TUNE_INVERSION},
                     {IDC_DVB_BANDWIDTH, kBandwidthNames, std::size(kBandwidthNames), TUNE_BANDWIDTH}};
        for (const auto& list : lists) {
            if (!GetDlgItem(list.id))
                continue;
            if (ItemMessage(list.id, CB_GETCOUNT, 0, 0) == 0)
                for (size_t i = 0; i < list.count; ++i)
                    ItemMessage(list.id, CB_ADDSTRING, 0, LPARAM(list.names[i]));
            ItemMessage(list.id, CB_SETCURSEL, WPARAM(tuning[size_t(list.word)]), 0);
        }
        const int modulations = int(ItemMessage(IDC_DVB_MODULATION, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < modulations; ++i)
            if (int(ItemMessage(IDC_DVB_MODULATION, CB_GETITEMDATA, WPARAM(i), 0)) == tuning[TUNE_MODULATION])
                ItemMessage(IDC_DVB_MODULATION, CB_SETCURSEL, WPARAM(i), 0);
    }
    if (!m_store)
        return;
    CheckDlgButton(IDC_DVB_FAVOURITE, BST_UNCHECKED);
    CheckDlgButton(IDC_DVB_GUIDE, BST_UNCHECKED);
    if (!entry)
        entry = m_store->CurrentChannel();
    const DVB_PROGRAM* service = m_controller && entry ? m_controller->ProgramOfCode(entry->number) : nullptr;
    if (!service)
        return;
    CheckDlgButton(IDC_DVB_FAVOURITE, (service->flags & DVB_PROGRAM_FAVOURITE) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_DVB_GUIDE, (service->flags & DVB_PROGRAM_MARKED) ? BST_CHECKED : BST_UNCHECKED);
    const CHANNEL_LIST_ENTRY* device = m_store->GetDeviceOf(entry);
    CheckDlgButton(IDC_DVB_ALPHABETICAL,
                   device && (device->flags & CHANNEL_FLAG_ALPHABETICAL) ? BST_CHECKED : BST_UNCHECKED);
}

void CChannelPropertyPage_DVB::EnableWhen(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        EnableItem(id, enable);
}

void CChannelPropertyPage_DVB::EnablePageControls()
{
    const bool idle = Idle();
    EnableWhen({IDC_DVB_SEARCH, IDC_DVB_AUDIO, IDC_DVB_ALPHABETICAL, IDC_DVB_UP, IDC_DVB_DOWN, IDC_DVB_FAVOURITE,
                IDC_DVB_GUIDE},
               idle);
    EnableItem(IDC_DVB_FREQUENCY, idle && Single());
    ShowItem(IDC_DVB_FOUND, !idle);
    ShowItem(IDC_CHANNEL_PAGE_PROGRESS, !idle);
    ShowItem(IDC_CHANNEL_PAGE_IMPORT, idle);
    ShowItem(IDC_CHANNEL_PAGE_EXPORT, idle);
    ShowItem(IDC_DVB_SINGLE, idle);
}

void CChannelPropertyPage_DVB::OnSingleClicked()
{
    UpdateData(TRUE);
    EnablePageControls();
}

void CChannelPropertyPage_DVB::ShowFrequency()
{
    DvbTuningBlock tuning{};
    m_controller->GetTuning(&tuning);
    SetDlgItemText(IDC_DVB_FREQUENCY, std::to_string(tuning[TUNE_FREQUENCY]).c_str());
}

void CChannelPropertyPage_DVB::ShowFound(int found, int total)
{
    char text[128];
    std::snprintf(text, sizeof text, PageText(5396, "Emittenti trovate: %d (%d)").c_str(), found, total);
    SetDlgItemText(IDC_DVB_FOUND, text);
}

// ---- the scan --------------------------------------------------------------------------------

HRESULT CChannelPropertyPage_DVB::OnScanButton()
{
    if (!m_controller)
        return 0;
    if (m_controller->pendingNetwork >= 0) {
        const int network = m_controller->pendingNetwork;
        m_controller->pendingNetwork = -1;
        if (GetDlgItem(IDC_DVB_NETWORK))
            m_network.SetCurSel(network);
        m_controller->SelectNetwork(network);
    }
    if (m_scanState == PAGE_SCAN_IDLE) {
        if (FAILED(StartScan()))
            return 0;
    } else if (m_scanState == PAGE_SCAN_STARTED || m_scanState == PAGE_SCAN_RUNNING) {
        m_scanState = PAGE_SCAN_ENDING;
    }
    EnablePageControls();
    return 0;
}

HRESULT CChannelPropertyPage_DVB::StartScan()
{
    if (!m_controller)
        return E_FAIL;
    PageScanRecord start;
    start.commandOrState = 1;
    if (FAILED(m_controller->SetScanState(&start, 0)))
        return 0;
    GetTvRecorderServices().SetRecorderBusy(true, kScanBusyMs, kBusyPollMs);
    SetDlgItemText(IDC_DVB_SCAN, PageText(4215, "Interrompi scansione canale").c_str());
    EnableItem(IDC_DVB_SCAN, false);
    m_controller->StopGraph();
    m_controller->StopPreview();
    m_controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0);
    if (Single()) {
        UpdateData(TRUE);
        DvbTuningBlock tuning{};
        m_controller->GetTuning(&tuning);
        CString frequency, symbolRate;
        GetDlgItemText(IDC_DVB_FREQUENCY, frequency);
        GetDlgItemText(IDC_DVB_SYMBOL_RATE, symbolRate);
        tuning[TUNE_FREQUENCY] = LeadingNumber(frequency);
        tuning[TUNE_SYMBOL_RATE] = LeadingNumber(symbolRate);
        if (GetDlgItem(IDC_DVB_FEC))
            tuning[TUNE_FEC_RATE] = int32_t(ItemMessage(IDC_DVB_FEC, CB_GETCURSEL, 0, 0));
        if (GetDlgItem(IDC_DVB_POLARISATION))
            tuning[TUNE_POLARISATION] = int32_t(ItemMessage(IDC_DVB_POLARISATION, CB_GETCURSEL, 0, 0));
        m_controller->SetTuning(tuning, false);
        m_controller->AdoptWriterFormat();
    } else {
        if (FAILED(m_controller->StartTransponderScan(true))) {
            FinishScan(true);
            EnablePageControls();
            return E_FAIL;
        }
        ShowMeter(IDC_CHANNEL_PAGE_PROGRESS, std::max(m_controller->GetNetworkTransponderCount() - 1, 0), 0);
    }
    m_controller->SwitchChannel(-1, false);
    ShowFrequency();
    ShowFound(0, 0);
    m_scanState = PAGE_SCAN_STARTED;
    SetTimer(PAGE_TIMER_SCAN, kDvbScanStepMs);
    return 0;
}

void CChannelPropertyPage_DVB::EndScanStep()
{
    m_scanState = PAGE_SCAN_ENDING;
    if (m_stopOnEnd) {
        PageScanRecord stop;
        stop.commandOrState = 3;
        m_controller->SetScanState(&stop, 0);
    }
}

HRESULT CChannelPropertyPage_DVB::ScanStep()
{
    if (!m_controller)
        return E_FAIL;
    PageScanRecord state;
    state.commandOrState = m_scanState;
    if (FAILED(m_controller->GetTuningState(&state, 1))) {
        EndScanStep();
        return E_FAIL;
    }
    const int found = int(state.found);
    EnableItem(IDC_DVB_SCAN, true);
    ShowFound(found, m_controller->CountPrograms());
    if (Single()) {
        EndScanStep();
        const std::vector<DVB_PROGRAM*>& fresh = m_controller->NewServices();
        if (!fresh.empty() && found != 0) {
            char text[4096];
            std::snprintf(
                text, sizeof text,
                PageText(5995, "Sono stati trovati ed aggiunti %d nuovi canali\\blla tua lista:\n\n%s").c_str(), found,
                NewServicesText(fresh).c_str());
            ShowMessageBox(text, MB_OK | MB_ICONINFORMATION, 0);
        } else {
            ShowMessageBox(PageText(5997, "Nessuna nuova emittente trovata.").c_str(), MB_OK | MB_ICONINFORMATION, 0);
        }
        return 0;
    }
    ShowItem(IDC_CHANNEL_PAGE_PROGRESS, true);
    EnableItem(IDC_CHANNEL_PAGE_PROGRESS, true);
    if (m_controller->TuneCurrentTransponder()) {
        m_controller->PutTuneRequest();
        if (auto* meter = dynamic_cast<CZQ_ProgressCtrl*>(GetDlgItem(IDC_CHANNEL_PAGE_PROGRESS)))
            meter->SetPos(meter->GetPos() + 1);
        ShowFrequency();
        SetTimer(PAGE_TIMER_SCAN, kDvbScanStepMs);
    } else {
        EndScanStep();
    }
    return 0;
}

HRESULT CChannelPropertyPage_DVB::FinishScan(bool skipApply)
{
    if (!m_controller)
        return E_FAIL;
    SetDlgItemText(IDC_DVB_SCAN, PageText(6778, "Avvia processo ricerca emittenti").c_str());
    if (m_store)
        m_store->RefreshDialog();
    KillTimer(PAGE_TIMER_SCAN);
    GetTvRecorderServices().SetRecorderBusy(false, kScanIdleMs, kBusyPollMs);
    ShowItem(IDC_CHANNEL_PAGE_PROGRESS, false);
    EnableItem(IDC_DVB_SCAN, true);
    if (m_controller->freshScan && !Single() && !skipApply) {
        m_controller->SortChannelList();
        m_controller->BuildChannelTree(true, true);
        if (m_store)
            m_store->RefreshDialog();
    }
    // The live picture again, with its ring buffer.
    m_controller->StopGraph();
    m_controller->StopPreview();
    m_controller->SetupPreview(BDA_PREVIEW_LIVE, 0);
    m_controller->RunGraph();
    PageScanRecord stop;
    stop.commandOrState = 3;
    m_controller->SetScanState(&stop, 0);
    return 0;
}

void CChannelPropertyPage_DVB::OnTimer(UINT_PTR id)
{
    switch (id) {
    case PAGE_TIMER_SIGNAL:
        if (m_controller) {
            SetMeterLevel(IDC_DVB_QUALITY, int(m_controller->GetSignalQuality()));
            SetMeterLevel(IDC_DVB_STRENGTH, int(m_controller->GetSignalStrength()));
        }
        SetTimer(PAGE_TIMER_SIGNAL, kSignalMs);
        return;
    case PAGE_TIMER_SCAN:
        KillTimer(PAGE_TIMER_SCAN);
        if (m_scanState == PAGE_SCAN_STARTED)
            m_scanState = PAGE_SCAN_RUNNING;
        if (!m_controller) {
            FinishScan(false);
            return;
        }
        // A step that ends the scan, a failed one too, is followed by the
        // ending in the same tick: nothing else would start the timer again.
        if (m_scanState == PAGE_SCAN_RUNNING)
            ScanStep();
        if (m_scanState == PAGE_SCAN_ENDING) {
            m_scanState = PAGE_SCAN_IDLE;
            SetTimer(PAGE_TIMER_SCAN, kDvbScanEndMs);
        } else if (m_scanState == PAGE_SCAN_IDLE) {
            FinishScan(false);
            EnablePageControls();
        }
        return;
    case PAGE_TIMER_REPEAT: {
        KillTimer(PAGE_TIMER_REPEAT);
        if (m_repeatCounter < 1)
            return;
        MoveSelected(m_repeatCounter % 2 == 1);
        const int old = m_repeatCounter;
        m_repeatCounter += 2;
        SetTimer(PAGE_TIMER_REPEAT, AutoRepeatDelayMs(old));
        return;
    }
    default: CZQPako_BeautyDialog::OnTimer(id);
    }
}

// ---- moving, marks and the order ---------------------------------------------------------------

void CChannelPropertyPage_DVB::MoveSelected(bool up)
{
    if (IChannelListWindow* window = ChannelListWindow())
        up ? window->MoveSelectedUp() : window->MoveSelectedDown();
}

void CChannelPropertyPage_DVB::OnMoveClicked(UINT id)
{
    if (m_repeatCounter < 3)
        MoveSelected(id == IDC_DVB_UP);
    KillTimer(PAGE_TIMER_REPEAT);
    m_repeatCounter = 0;
}

BOOL CChannelPropertyPage_DVB::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_LBUTTONDOWN) {
        if (message->hwnd == ::GetDlgItem(m_hWnd, IDC_DVB_UP) || message->hwnd == ::GetDlgItem(m_hWnd, IDC_DVB_DOWN)) {
            m_repeatCounter = message->hwnd == ::GetDlgItem(m_hWnd, IDC_DVB_UP) ? kRepeatUp : kRepeatDown;
            SetTimer(PAGE_TIMER_REPEAT, kFirstRepeatMs);
        }
    }
    HWND list = m_searchList ? m_searchList->GetSafeHwnd() : nullptr;
    if (message->message == WM_KEYDOWN || message->message == WM_KEYUP) {
        if (message->wParam == VK_ESCAPE) {
            if (message->hwnd == list)
                HideSearchList();
            return TRUE;
        }
        if (list && message->hwnd == list) {
            if (message->wParam == VK_RETURN) {
                if (message->message == WM_KEYDOWN)
                    OnSearchResultChosen();
                return TRUE;
            }
            if (message->wParam == VK_UP || message->wParam == VK_DOWN) {
                m_searchList->movedByKeyboard = true;
                return FALSE;
            }
            // Typing goes on in the search box.
            message->hwnd = ::GetDlgItem(m_hWnd, IDC_DVB_SEARCH);
            return FALSE;
        }
    }
    return CZQPako_BeautyDialog::PreTranslateMessage(message);
}

void CChannelPropertyPage_DVB::OnFavourite()
{
    if (!m_controller || !m_store)
        return;
    CHANNEL_LIST_ENTRY* current = m_store->CurrentChannel();
    const int32_t id = m_store->GetChannelId(current);
    const int now = m_controller->ToggleFavouriteChannel(current);
    m_store->RefreshDialog();
    CHANNEL_LIST_ENTRY* channel = id ? m_store->FindChannelById(id, 0) : nullptr;
    if (!now && channel)
        channel->flags &= ~(CHANNEL_FLAG_FAVOURITE | CHANNEL_FLAG_MARKED);
    if (IChannelListWindow* window = m_store->Dialog(); window && channel)
        window->MarkEntry(channel);
    CheckDlgButton(IDC_DVB_FAVOURITE, now ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_DVB_GUIDE, now ? BST_CHECKED : BST_UNCHECKED);
}

void CChannelPropertyPage_DVB::OnGuideMark()
{
    if (!m_controller || !m_store)
        return;
    CHANNEL_LIST_ENTRY* current = m_store->CurrentChannel();
    CheckDlgButton(IDC_DVB_GUIDE, m_controller->ToggleChannelMark(current) ? BST_CHECKED : BST_UNCHECKED);
    m_store->RefreshDialog();
    if (IChannelListWindow* window = m_store->Dialog(); window && m_store->CurrentChannel())
        window->MarkEntry(m_store->CurrentChannel());
}

void CChannelPropertyPage_DVB::OnAlphabetical()
{
    if (!m_store)
        return;
    CHANNEL_LIST_ENTRY* current = m_store->CurrentChannel();
    CHANNEL_LIST_ENTRY* device = current ? m_store->GetDeviceOf(current) : m_store->GetCurrentDevice();
    if (!device)
        return;
    device->flags ^= CHANNEL_FLAG_ALPHABETICAL;
    m_store->RefreshDialog();
}

void CChannelPropertyPage_DVB::OnMultiLnb()
{
    if (m_controller)
        m_controller->ShowDeviceProperties(m_hWnd);
}

void CChannelPropertyPage_DVB::OnNetworkChosen()
{
    UpdateData(TRUE);
    if (m_controller)
        m_controller->SelectNetwork(m_network.GetCurSel());
}

void CChannelPropertyPage_DVB::OnAudioChosen()
{
    if (m_controller)
        m_controller->ChangeAudioTrack(&m_audio);
}

void CChannelPropertyPage_DVB::OnModulationChosen()
{
    const int item = int(ItemMessage(IDC_DVB_MODULATION, CB_GETCURSEL, 0, 0));
    if (m_controller && item >= 0)
        m_controller->dvbtcModulation = int(ItemMessage(IDC_DVB_MODULATION, CB_GETITEMDATA, WPARAM(item), 0));
}

// ---- finding a channel -------------------------------------------------------------------------

void CChannelPropertyPage_DVB::HideSearchList()
{
    if (m_searchList && m_searchList->GetSafeHwnd())
        m_searchList->ShowWindow(SW_HIDE);
}

void CChannelPropertyPage_DVB::OnSearchChanged()
{
    if (!m_searchList || !m_searchList->GetSafeHwnd())
        return;
    CString typed;
    GetDlgItemText(IDC_DVB_SEARCH, typed);
    if (!m_controller) {
        HideSearchList();
        return;
    }
    m_searchList->ResetContent();
    for (const auto& [name, entry] : m_controller->ChannelsStartingWith(typed.GetString()))
        m_searchList->SetItemData(m_searchList->AddString(name.c_str()), DWORD_PTR(entry));
    if (m_searchList->GetCount() == 0) {
        HideSearchList();
        return;
    }
    m_searchList->ShowWindow(SW_SHOW);
    m_searchList->SetWindowPos(CWnd::FromHandle(HWND_TOP), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_searchList->SetCurSel(0);
    m_searchList->SetFocus();
}

void CChannelPropertyPage_DVB::OnSearchResultChosen()
{
    if (!m_searchList)
        return;
    if (m_searchList->movedByKeyboard) {
        m_searchList->movedByKeyboard = false;
        return;
    }
    const int item = m_searchList->GetCurSel();
    auto* entry = item >= 0 ? reinterpret_cast<CHANNEL_LIST_ENTRY*>(m_searchList->GetItemData(item)) : nullptr;
    HideSearchList();
    if (entry && m_store)
        m_store->SelectChannel(entry, false);
}

void CChannelPropertyPage_DVB::OnLButtonDown(UINT, CPoint) { HideSearchList(); }

// ---- import and export -------------------------------------------------------------------------

void CChannelPropertyPage_DVB::OnImport()
{
    if (!m_controller)
        return;
    const std::string file = AskImportFile(m_controller->DeviceRecord().networkType == DVB_NETWORK_T ? 8072 : 8070);
    if (file.empty())
        return;
    if (FAILED(m_controller->ImportChannelList(file.c_str())))
        ReportBrokenImport(file);
    else if (m_store)
        m_store->RefreshDialog();
}

void CChannelPropertyPage_DVB::OnExport()
{
    IChannelListWindow* window = ChannelListWindow();
    if (!m_controller || !window)
        return;
    const std::string file = AskExportFile();
    if (file.empty())
        return;
    m_controller->exportOrder.clear();
    m_controller->exportFavourites.clear();
    for (const CHANNEL_LIST_ENTRY* entry : window->DisplayedEntries()) {
        if (entry->type != CHANNEL_ENTRY_CHANNEL)
            continue;
        const DVB_SIMPLE_LIST pair = DvbChannelPair(entry->number);
        const bool copy = (entry->flags & CHANNEL_FLAG_FAVOURITE) && entry->parent &&
                          (entry->parent->flags & CHANNEL_FLAG_FAVOURITE);
        (copy ? m_controller->exportFavourites : m_controller->exportOrder).push_back(pair);
    }
    if (FAILED(m_controller->ExportChannelList(file.c_str())))
        ReportFailedExport(file);
}

void CChannelPropertyPage_DVB::OnDestroy()
{
    KillTimer(PAGE_TIMER_SIGNAL);
    KillTimer(PAGE_TIMER_SCAN);
    KillTimer(PAGE_TIMER_REPEAT);
    CZQPako_BeautyDialog::OnDestroy();
}

// ---- the three networks ------------------------------------------------------------------------

CChannelPropertyPage_DVBC::CChannelPropertyPage_DVBC(CBDACaptureCtrl* controller, CWnd* parent,
                                                     CChannelListStore* store)
    : CChannelPropertyPage_DVB(kTemplate, "vcr/CChannelPropertyPage_DVBC.ini", controller, parent, store)
{
}

BOOL CChannelPropertyPage_DVBC::OnInitDialog()
{
    if (!CChannelPropertyPage_DVB::OnInitDialog())
        return FALSE;
    EnableItem(IDC_DVB_BANDWIDTH, false);
    EnableItem(IDC_DVB_INVERSION, false);
    FillModulations({{"16QAM", 1}, {"32QAM", 2}, {"64QAM", 3}, {"128QAM", 7}, {"256QAM", 11}});
    return TRUE;
}

void CChannelPropertyPage_DVBC::EnablePageControls()
{
    CChannelPropertyPage_DVB::EnablePageControls();
    EnableItem(IDC_DVB_MODULATION, Idle());
    EnableWhen({IDC_DVB_FREQUENCY, IDC_DVB_SYMBOL_RATE, IDC_DVB_BANDWIDTH, IDC_DVB_INVERSION}, Idle() && Single());
}

CChannelPropertyPage_DVBS::CChannelPropertyPage_DVBS(CBDACaptureCtrl* controller, CWnd* parent,
                                                     CChannelListStore* store)
    : CChannelPropertyPage_DVB(kTemplate, "vcr/CChannelPropertyPage_DVBS.ini", controller, parent, store)
{
}

BOOL CChannelPropertyPage_DVBS::OnInitDialog()
{
    if (!CChannelPropertyPage_DVB::OnInitDialog())
        return FALSE;
    EnableItem(IDC_DVB_POLARISATION, false);
    EnableItem(IDC_DVB_FEC, false);
    return TRUE;
}

void CChannelPropertyPage_DVBS::EnablePageControls()
{
    CChannelPropertyPage_DVB::EnablePageControls();
    EnableWhen({IDC_DVB_NETWORK, IDC_DVB_MULTI_LNB}, Idle());
    EnableWhen({IDC_DVB_FREQUENCY, IDC_DVB_SYMBOL_RATE, IDC_DVB_FEC, IDC_DVB_POLARISATION}, Idle() && Single());
}

HRESULT CChannelPropertyPage_DVBS::StartScan()
{
    const int satellite = GetDlgItem(IDC_DVB_NETWORK) ? m_network.GetCurSel() : -1;
    if (!m_controller || m_controller->DeviceRecord().networkType != DVB_NETWORK_S || Single() ||
        !CDVBCaptureController::IsValidDefaultListKind(satellite))
        return CChannelPropertyPage_DVB::StartScan();
    const int answer = m_askPreset ? m_askPreset() : AskThreeButtonsId(5850, 1638, 1940, 1506, this);
    if (answer == IDCANCEL)
        return E_FAIL;
    if (answer != IDYES)
        return CChannelPropertyPage_DVB::StartScan();
    if (!m_controller->LoadDefaultSatelliteList(satellite))
        return E_FAIL;
    m_controller->StopGraph();
    m_controller->StopPreview();
    m_controller->BuildChannelTree(false, true);
    if (m_store) {
        for (int i = 0; i < m_store->EntryCount(); ++i) {
            CHANNEL_LIST_ENTRY* entry = m_store->EntryAt(i);
            if (entry->type == CHANNEL_ENTRY_CHANNEL && entry->logoId < kFirstNamedLogoId &&
                m_store->GetDeviceOf(entry) == m_store->GetCurrentDevice())
                entry->logoId = m_controller->GetServiceLogoId(entry);
        }
        m_store->RefreshDialog();
    }
    m_controller->SetupPreview(BDA_PREVIEW_LIVE, 0);
    m_controller->RunGraph();
    // No scan follows: the page stays idle.
    return E_FAIL;
}

HRESULT CChannelPropertyPage_DVBS::ScanStep()
{
    if (Single() || !m_controller)
        return CChannelPropertyPage_DVB::ScanStep();
    const HRESULT hr = CChannelPropertyPage_DVB::ScanStep();
    if (FAILED(hr) || m_scanState != PAGE_SCAN_ENDING)
        return hr;
    // The transponders of this satellite are done: the next LNB's satellite follows.
    if (!m_controller->TryNextLnb())
        return hr;
    m_controller->StartTransponderScan(false);
    ShowMeter(IDC_CHANNEL_PAGE_PROGRESS, std::max(m_controller->GetNetworkTransponderCount() - 1, 0), 0);
    m_controller->SwitchChannel(-1, false);
    ShowFrequency();
    ShowFound(0, 0);
    m_scanState = PAGE_SCAN_RUNNING;
    SetTimer(PAGE_TIMER_SCAN, 500);
    return 0;
}

CChannelPropertyPage_DVBT::CChannelPropertyPage_DVBT(CBDACaptureCtrl* controller, CWnd* parent,
                                                     CChannelListStore* store)
    : CChannelPropertyPage_DVB(kTemplate, "vcr/CChannelPropertyPage_DVBT.ini", controller, parent, store)
{
    m_stopOnEnd = true;
}

BOOL CChannelPropertyPage_DVBT::OnInitDialog()
{
    if (!CChannelPropertyPage_DVB::OnInitDialog())
        return FALSE;
    FillModulations({{"QPSK", 20}, {"16QAM", 1}, {"64QAM", 3}});
    return TRUE;
}

void CChannelPropertyPage_DVBT::EnablePageControls()
{
    CChannelPropertyPage_DVB::EnablePageControls();
    EnableWhen({IDC_DVB_NETWORK, IDC_DVB_MODULATION}, Idle());
    EnableWhen({IDC_DVB_BANDWIDTH, IDC_DVB_FREQUENCY}, Idle() && Single());
}

std::unique_ptr<CChannelPropertyPage_DVB> MakeDvbChannelPage(int networkType, CBDACaptureCtrl* controller, CWnd* parent,
                                                             CChannelListStore* store)
{
    switch (networkType) {
    case DVB_NETWORK_C: return std::make_unique<CChannelPropertyPage_DVBC>(controller, parent, store);
    case DVB_NETWORK_S: return std::make_unique<CChannelPropertyPage_DVBS>(controller, parent, store);
    case DVB_NETWORK_T: return std::make_unique<CChannelPropertyPage_DVBT>(controller, parent, store);
    default: return nullptr;
    }
}
