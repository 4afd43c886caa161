/*
 * Offers a first-time channel setup and carries out the choice after the dialog has closed.
 * RunRecorderWizardIfNeeded decides whether to ask, runs the wizard modally, then reads its public
 * fields to load a prepared list or start a search. The dialog itself changes nothing in the
 * tuner: it fills its combos from the digital controller, or with two fixed inputs for an analog
 * one, and records the selection. A selection of -1 means that nothing was chosen. The network
 * kind decides the layout, the visible controls and the way the choice is applied.
 */
#include "tvrecorder/VideoRecorderWizard.h"

#include "ResourceIds.h"
#include "core/StringTable.h"
#include "platform/mfc/StandardControls.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/DVBCaptureController.h"
#include "tvcapture/KnownDevices.h"
#include "tvrecorder/Recorder.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT IDS_WIZARD_CABLE = 4905, IDS_WIZARD_ANTENNA = 4906;
// The channel list's button that opens its channel page, where a requested search starts.
constexpr UINT ID_CHANNEL_LIST_PAGE_BUTTON = 6775;
// The tuner's tuning-state request: its size, a progress word, the command and two unused words.
constexpr uint32_t kTuningRequestSize = 20, kTuningStateSearchRequested = 4;
// The analog tuner's inputs.
constexpr int kInputCable = 0, kInputAntenna = 1;

// Null covers three cases: no recorder, no controller, and a controller that is not the digital
// one. Callers take null as the analog path.
CDVBCaptureController* DigitalController(CRecorder* recorder)
{
    return recorder ? dynamic_cast<CDVBCaptureController*>(recorder->Controller()) : nullptr;
}

// A failed query is reported as 0, the value that stands for analog, so callers need no separate
// error case.
int32_t NetworkKind(CRecorder* recorder)
{
    int32_t kind = 0;
    if (recorder && FAILED(recorder->GetNetworkType(&kind)))
        kind = 0;
    return kind;
}

// The combo's first entry whose text holds the word, else its first entry.
void SelectEntryWith(CComboBox& combo, const char* word)
{
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        if (std::strstr(text.GetString(), word)) {
            combo.SetCurSel(i);
            return;
        }
    }
    if (combo.GetCount() > 0)
        combo.SetCurSel(0);
}

void FillCombo(CComboBox& combo, const CDVBCaptureController& controller, int kind)
{
    combo.ResetContent();
    // The data is attached at the position AddString returns, since a sorting combo may insert the
    // name elsewhere than at the end. It holds the controller's own index, so the choice does not
    // depend on the display order.
    for (const auto& [name, index] : controller.NetworkNames(kind))
        combo.SetItemData(combo.AddString(name.c_str()), DWORD_PTR(index));
}

} // namespace

// Kind 3, for example, shows the region text, the preset button and both combos. Kind 2 shows the
// satellite text, the preset button and the search combo; its preset combo is hidden, yet
// OnUsePresetList still reads the selection from it.
RecorderWizardControls RecorderWizardControlsFor(int32_t networkKind)
{
    // By the tuner's network type: cable (1) has one list and only shows it,
    // terrestrial (3) offers the regions, satellite (2) its prepared list.
    RecorderWizardControls c{};
    c.regionText = networkKind == DVB_NETWORK_T;
    c.satelliteText = networkKind == DVB_NETWORK_S;
    c.presetButton = networkKind == DVB_NETWORK_S || networkKind == DVB_NETWORK_T;
    c.presetCombo = networkKind != DVB_NETWORK_S;
    c.analogSearchText = networkKind == 0;
    c.searchCombo = networkKind != DVB_NETWORK_C;
    c.channelListText = networkKind == DVB_NETWORK_C;
    return c;
}

CVideoRecorderWizard::CVideoRecorderWizard(CRecorder* recorder)
    : CRemoteControlDialog(IDD_RECORDER_WIZARD, nullptr), m_pRecorder(recorder)
{
}

BOOL CVideoRecorderWizard::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // The kind is read before the layout is loaded because it picks the layout: satellite and
    // terrestrial take the large one, cable and analog the small one.
    m_nNetworkKind = NetworkKind(m_pRecorder);
    const bool large = m_nNetworkKind == DVB_NETWORK_S || m_nNetworkKind == DVB_NETWORK_T;
    RegisterControlName("IDOK", IDOK, nullptr, nullptr);
    RegisterControlName("IDCANCEL", IDCANCEL, nullptr, nullptr);
    if (!LoadDialogLayout(large ? "vcr\\CVideoRecorderWizard.ini" : "vcr\\CVideoRecorderWizardSmall.ini", false))
        return TRUE;
    static_cast<void>(SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true));
    if (!m_pRecorder || !m_pRecorder->Controller())
        return FALSE;
    // A recognised device by its product name, any other by the name it reports.
    std::string device = m_pRecorder->Controller()->GetDeviceName();
    // The result can be ignored because the reported name is already in place and serves when the
    // device is not recognised.
    static_cast<void>(GetKnownCaptureDeviceName(m_pRecorder->Controller()->DeviceMoniker(), &device));
    CString format;
    // The control's own text is the format with a %s for the device name. It is read before being
    // overwritten, so this step works once per dialog.
    GetDlgItemText(IDC_VRWIZ_INSTALLED, format);
    char text[1024];
    std::snprintf(text, sizeof text, format.GetString(), device.c_str());
    SetDlgItemText(IDC_VRWIZ_INSTALLED, text);
    auto* presets = static_cast<CComboBox*>(GetDlgItem(IDC_VRWIZ_PRESET_LIST));
    auto* sources = static_cast<CComboBox*>(GetDlgItem(IDC_VRWIZ_SEARCH_SOURCE));
    if (CDVBCaptureController* digital = DigitalController(m_pRecorder)) {
        if (presets) {
            FillCombo(*presets, *digital, 2);
            // Preselecting sends no CBN_SELCHANGE, so m_nPresetList keeps its initial 0 for now;
            // the button handlers read the combo again before closing.
            SelectEntryWith(*presets, "Berlin");
        }
        if (sources) {
            FillCombo(*sources, *digital, 1);
            SelectEntryWith(*sources, "Europa");
        }
    } else if (sources) {
        sources->ResetContent();
        // The item data is the tuner input itself, which RunRecorderWizardIfNeeded later hands to
        // SetTunerInputType: 0 for cable, 1 for antenna.
        sources->SetItemData(sources->AddString(StringTableText(IDS_WIZARD_CABLE).c_str()), kInputCable);
        sources->SetItemData(sources->AddString(StringTableText(IDS_WIZARD_ANTENNA).c_str()), kInputAntenna);
        sources->SetCurSel(0);
    }
    const RecorderWizardControls shown = RecorderWizardControlsFor(m_nNetworkKind);
    const std::pair<UINT, bool> visibility[] = {
        {IDC_VRWIZ_REGION_TEXT, shown.regionText},           {IDC_VRWIZ_SATELLITE_TEXT, shown.satelliteText},
        {IDC_VRWIZ_USE_PRESET, shown.presetButton},          {IDC_VRWIZ_PRESET_LIST, shown.presetCombo},
        {IDC_VRWIZ_ANALOG_TEXT, shown.analogSearchText},     {IDC_VRWIZ_SEARCH_SOURCE, shown.searchCombo},
        {IDC_VRWIZ_CHANNEL_LIST_TEXT, shown.channelListText}};
    // Controls that the dialog does not have are skipped.
    for (const auto& [id, show] : visibility)
        if (CWnd* control = GetDlgItem(int(id)))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    return TRUE;
}

// Gives -1 for a missing combo as well as for no selection, so callers have one value to test.
int CVideoRecorderWizard::SelectedItemData(UINT comboId) const
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(int(comboId)));
    const int selected = combo ? combo->GetCurSel() : CB_ERR;
    return selected == CB_ERR ? -1 : int(combo->GetItemData(selected));
}

// Reads the selection at the click, which also catches a preselected entry the user did not touch.
// Without the combo the dialog stays open.
void CVideoRecorderWizard::OnUsePresetList()
{
    m_bSearch = false;
    if (!GetDlgItem(IDC_VRWIZ_PRESET_LIST))
        return;
    m_nPresetList = SelectedItemData(IDC_VRWIZ_PRESET_LIST);
    EndDialog(IDOK);
}

void CVideoRecorderWizard::OnSearchChannels()
{
    m_bSearch = true;
    if (!GetDlgItem(IDC_VRWIZ_SEARCH_SOURCE))
        return;
    m_nSearchSource = SelectedItemData(IDC_VRWIZ_SEARCH_SOURCE);
    EndDialog(IDOK);
}

LRESULT CVideoRecorderWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (code == CBN_SELCHANGE && id == IDC_VRWIZ_PRESET_LIST)
            m_nPresetList = SelectedItemData(id);
        else if (code == CBN_SELCHANGE && id == IDC_VRWIZ_SEARCH_SOURCE)
            m_nSearchSource = SelectedItemData(id);
        else if (code == BN_CLICKED && id == IDC_VRWIZ_USE_PRESET) {
            OnUsePresetList();
            return 0;
        } else if (code == BN_CLICKED && (id == IDC_VRWIZ_SEARCH || id == IDOK)) {
            // IDOK counts as the search button, so confirming the dialog starts a search and not
            // the prepared list.
            OnSearchChannels();
            return 0;
        }
    }
    return CRemoteControlDialog::WindowProc(message, wParam, lParam);
}

// Asks only in start mode 1, with an empty channel list and an analog tuner or DVB device present.
// Anything but IDOK from the wizard leaves the recorder as it was.
void RunRecorderWizardIfNeeded(CRecorder* recorder)
{
    if (!recorder || !recorder->Controller() || SaveSampleBase.VidRecMCStartMode != 1)
        return;
    CChannelListStore& store = recorder->ChannelStore();
    // The device's inputs are no channels to watch.
    if (!store.IsChannelListEmpty(true, true))
        return;
    bool analogTuner = false;
    recorder->QueryTunerSupport(&analogTuner);
    if (!analogTuner && !recorder->IsDVBDevice())
        return;
    CVideoRecorderWizard wizard(recorder);
    if (wizard.DoModal() != IDOK)
        return;
    // SendMessage returns after the recorder has handled the request, so the channel list window
    // can be looked up right below. Posting the message would let that lookup run too early.
    recorder->SendMessage(WM_RECORDER_CHANNEL_LIST, 0, 0);
    CDVBCaptureController* digital = DigitalController(recorder);
    const int32_t kind = NetworkKind(recorder);
    // For cable, showing the list is the whole job.
    if (digital && kind == DVB_NETWORK_C)
        return;
    // Clears an earlier network request first, so that a value is pending only if the search
    // branch sets a new one.
    if (digital)
        digital->pendingNetwork = -1;
    IChannelListWindow* list = store.Dialog();
    if (!list || !list->IsVisible())
        return;
    if (wizard.m_bSearch) {
        if (wizard.m_nSearchSource == -1)
            return;
        const uint32_t request[5] = {kTuningRequestSize, 0, kTuningStateSearchRequested, 0, 0};
        // The scan request and the source must be set before the button message below, because
        // SendMessage opens the channel page at once and the search starts there.
        static_cast<IZQTuner*>(recorder->Controller())->SetScanState(request, 0);
        if (digital)
            digital->pendingNetwork = wizard.m_nSearchSource;
        else
            recorder->SetTunerInputType(wizard.m_nSearchSource);
        if (HWND window = list->WindowHandle())
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(ID_CHANNEL_LIST_PAGE_BUTTON, BN_CLICKED), 0);
        return;
    }
    if (!digital || (kind != DVB_NETWORK_S && kind != DVB_NETWORK_T))
        return;
    // Without a selected list, satellite first loads its default list and then builds the tree;
    // terrestrial just builds the tree. A selected entry goes to SelectNetwork by the controller's
    // index, not by its position in the combo.
    if (wizard.m_nPresetList == -1) {
        if (kind == DVB_NETWORK_S)
            digital->LoadDefaultSatelliteList(0);
        digital->BuildChannelTree(false, true);
    } else {
        digital->SelectNetwork(wizard.m_nPresetList);
    }
}
