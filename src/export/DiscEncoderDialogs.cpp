/*
 * Two modal dialogs set up a disc encoder module, one for MPEG and one for Windows Media, on a
 * common base. DoModalWithSettings takes the exporter's interfaces, saves the module's status,
 * runs the dialog and restores the status unless it was closed with OK. In between the controls
 * mirror the module: values are read from it, kept in members while the user edits, and written
 * back by Apply. The preset list is shared too, and choosing a preset changes the module at once.
 */
#include "export/DiscEncoderDialogs.h"

#include "export/ExportHelpers.h"
#include "import/ImportInterfaces.h"

#include "core/InfoException.h"
#include "core/Messages.h"
#include "audio/RequesterServices.h"
#include "export/ModuleHost.h"
#include "platform/mfc/WinApp.h"
#include "listeners/DiscServices.h"
#include "platform/mfc/StandardControls.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

namespace {

// The MPEG dialog compares at most this many list items with the current status; the Windows Media
// dialog sets no such limit.
constexpr int kMaxComparedPresets = 20;
// The Windows Media status is read at a fixed size, and only its leading part decides whether a
// preset matches.
constexpr uint32_t kWmStatusBytes = 1472, kWmComparedBytes = 448;
// The unit is also the factor between the shown value and the module's: bitrates are shown in
// thousands, quality as it is.
constexpr uint32_t kUnitQuality = 1, kUnitBitrate = 1000;
constexpr int32_t kDiscTypeWithoutFitting = 9;
// The module's quality parameters.
constexpr uint32_t kQualityValue = 18, kQualityDefault = 19, kQualityMaximum = 20, kQualityMinimum = 21;

// Clearing the pointer makes a second call do nothing, so ReleaseExporter may run at any time.
template <class T>
void ReleaseInterface(T*& pointer)
{
    if (pointer)
        pointer->Release();
    pointer = nullptr;
}

// The disc capacity a type holds and the text of its playing time.
struct DiscCapacity {
    double bytes;
    UINT text;
};

// Disc types without a known capacity give no value, and the playing time then stays blank.
std::optional<DiscCapacity> CapacityOf(int32_t discType)
{
    switch (discType) {
    case 0:
    case 8:
    case 9:
    case 10:
    case 13: return DiscCapacity{4700000000.0, 7354};
    case 1:
    case 2:
    case 3: return DiscCapacity{681574400.0, 7353};
    default: return std::nullopt;
    }
}

} // namespace

// ---- the base ----

CEasyBurnBase::CEasyBurnBase(UINT templateId, CWnd* parent) : CZQPako_BeautyDialog(templateId, parent) {}

CEasyBurnBase::~CEasyBurnBase() { ReleaseExporter(); }

// The status is saved before the dialog can change anything and restored while the exporter is
// still attached. The options remain the caller's; the pointer is dropped at the end because it is
// valid only for this call.
INT_PTR CEasyBurnBase::DoModalWithSettings(IZQVideoExport* exporter, int32_t discType, DiscEncoderOptions* options,
                                           uint32_t targetCode)
{
    AttachExporter(exporter);
    (void)SaveModuleStatus();
    m_targetCode = targetCode;
    m_discOptions = options;
    m_discType = discType;
    const INT_PTR result = DoModal();
    if (result != IDOK)
        (void)RestoreModuleStatus();
    ReleaseExporter();
    m_discOptions = nullptr;
    return result;
}

// Holds a reference of its own on the exporter. The further interfaces may be missing, which is
// why each user of them checks for null first.
void CEasyBurnBase::AttachExporter(IZQVideoExport* exporter)
{
    ReleaseExporter();
    if (!exporter)
        return;
    exporter->AddRef();
    m_exporter = exporter;
    m_parameter = QueryExportInterface<IZQParameter>(exporter, IID_IZQParameter);
    m_rates = QueryExportInterface<IZQBitrateInfoAndControl>(exporter, IID_IZQBitrateInfoAndControl);
    m_settings = QueryExportInterface<IZQExportSettings>(exporter, IID_IZQExportSettings);
    m_status = QueryExportInterface<IZQStatus>(exporter, IID_IZQStatus);
    m_format = MakeFormatInfo(VSI_KIND);
    // When the format can't be read, a default record replaces whatever the failed call may have
    // left in it.
    if (FAILED(exporter->GetFormatInfo(&m_format, nullptr)))
        m_format = FormatInfo{};
}

void CEasyBurnBase::ReleaseExporter()
{
    // The interfaces obtained from the exporter go before the exporter itself.
    ReleaseInterface(m_parameter);
    ReleaseInterface(m_rates);
    ReleaseInterface(m_settings);
    ReleaseInterface(m_status);
    ReleaseInterface(m_exporter);
    m_format = FormatInfo{};
}

// Asks for the size first, then fetches the data. The member is filled only after both calls
// succeeded, so an empty m_savedStatus means that there is nothing to restore. The exceptions stay
// inside and come out as the HRESULT.
HRESULT CEasyBurnBase::SaveModuleStatus()
{
    m_savedStatus.clear();
    try {
        if (!m_exporter || !m_status)
            THROW_INFO_EXCEPTION(E_POINTER);
        uint64_t size = 0;
        if (const HRESULT hr = m_status->GetStatus(nullptr, &size, 0); FAILED(hr))
            THROW_INFO_EXCEPTION(hr);
        // Bounds the allocation below, whose size comes from the module.
        if (size == 0 || size > kMaxSavedStatusBytes)
            THROW_INFO_EXCEPTION(E_FAIL);
        std::vector<uint8_t> buffer;
        try {
            buffer.resize(size);
        } catch (const std::bad_alloc&) {
            THROW_INFO_EXCEPTION(E_OUTOFMEMORY);
        }
        if (const HRESULT hr = m_status->GetStatus(buffer.data(), &size, 0); FAILED(hr))
            THROW_INFO_EXCEPTION(hr);
        m_savedStatus = std::move(buffer);
        return S_OK;
    } catch (const CInfoException& e) {
        return e.GetResult();
    }
}

// Gives E_FAIL when nothing was saved, or when OnReset dropped the saved status on purpose. A
// status the module refuses is discarded, so it is not tried again.
HRESULT CEasyBurnBase::RestoreModuleStatus()
{
    try {
        if (m_savedStatus.empty())
            THROW_INFO_EXCEPTION(E_FAIL);
        if (!m_status)
            THROW_INFO_EXCEPTION(E_POINTER);
        if (const HRESULT hr = m_status->SetStatus(m_savedStatus.data(), m_savedStatus.size(), TargetMode());
            FAILED(hr)) {
            m_savedStatus.clear();
            THROW_INFO_EXCEPTION(hr);
        }
        return S_OK;
    } catch (const CInfoException& e) {
        return e.GetResult();
    }
}

// The control names are registered before the layout is loaded, because the layout refers to them.
// Faders have no usable window before this point, so the derived dialogs attach their listeners
// afterwards.
BOOL CEasyBurnBase::InitDialogWithLayout(const char* iniName)
{
    const BOOL result = CZQPako_BeautyDialog::OnInitDialog();
    if (CWnd* main = AfxGetMainWnd())
        CenterWindow(main);
    RegisterLayoutControls();
    return LoadDialogLayout(iniName) ? result : TRUE;
}

bool CEasyBurnBase::LoadDialogLayout(const char* iniName)
{
    return iniName && CZQPako_BeautyDialog::LoadDialogLayout(iniName, false) &&
           SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
}

// The move is posted and not handled here, so WindowProc deals with it after the fader's own
// callback has returned. Without a window there is nobody to post to.
void CEasyBurnBase::OnFaderPositionChanged(const CZQ_Sender& sender, long position, int)
{
    if (GetSafeHwnd())
        PostMessage(WM_ENCODER_FADER_MOVED, sender.m_nID, position);
}

// A reversed range leaves the value as it is, since std::clamp is undefined for it.
long CEasyBurnBase::Clamp(long value, long minimum, long maximum)
{
    return minimum > maximum ? value : std::clamp(value, minimum, maximum);
}

// A disabled fader standing on its default gets an artificial range of one step to each side, so a
// value of 5 sits in the middle of 4 to 6. The range is set before the position, which has to fit
// into it.
void CEasyBurnBase::SetFaderRange(CZQ_Fader& fader, bool enabled, long minimum, long maximum, long defaultValue,
                                  long value)
{
    if (!fader.GetSafeHwnd())
        return;
    fader.EnableWindow(enabled);
    if (enabled)
        fader.SetRange(minimum, maximum, defaultValue);
    else if (value == defaultValue)
        fader.SetRange(value - 1, value + 1, defaultValue);
    fader.SetDefaultPos(defaultValue);
    fader.SetPos(value, FALSE, FALSE);
}

// False when the module has no parameter interface or does not know the id; the dialogs disable
// the matching control then.
bool CEasyBurnBase::ReadParameter(uint32_t id, int32_t* value)
{
    uint32_t type = 5, size = sizeof *value;
    return m_parameter && SUCCEEDED(m_parameter->GetParameter(id, &type, value, &size, 0));
}

void CEasyBurnBase::WriteParameter(uint32_t id, int32_t value)
{
    if (m_parameter)
        (void)m_parameter->SetParameter(id, 5, &value, sizeof value, 0);
}

void CEasyBurnBase::EnableItem(int id, bool enable)
{
    if (CWnd* item = GetControl(id))
        item->EnableWindow(enable);
}

void CEasyBurnBase::SetItemNumber(int id, long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    SetDlgItemText(id, text);
}

// Selects a list item and applies its preset to the module. An index of -1, or a preset that can't
// be applied, clears the selection and shows a substitute text; callers pass -1 after a manual
// change, when the settings no longer belong to a preset. Delete is enabled only for an applied
// preset that is neither factory made nor read-only.
void CEasyBurnBase::SelectPreset(int index)
{
    auto* box = static_cast<CComboBox*>(GetControl(IDC_EBURN_PRESETS));
    bool deletable = false, applied = false;
    if (box && index >= 0) {
        int preset = -1;
        // The item data holds the preset's index, which may differ from the position in the list.
        if (box->SetCurSel(index) != CB_ERR)
            preset = int(box->GetItemData(index));
        if (preset >= 0) {
            SExportPresetData record{};
            if (SUCCEEDED(m_presets.GetPresetRecord(preset, &record, 0)))
                deletable = !(record.epd_ulFlags & (PRESET_FACTORY | PRESET_READ_ONLY));
            applied = SUCCEEDED(m_presets.ApplyPreset(preset, m_exporter, 0));
        }
    }
    if (!applied) {
        deletable = false;
        if (box) {
            box->SetCurSel(-1);
            box->SetWindowText(LoadResStringDefault(3922, ""));
        }
    }
    EnableItem(IDC_EBURN_DELETE_PRESET, deletable);
}

// Rebuilds the list for the module's kind of export and the target mode. The selection is lost, so
// callers that keep the dialog open follow with FindCurrentPreset.
void CEasyBurnBase::ReloadPresets()
{
    auto* box = static_cast<CComboBox*>(GetControl(IDC_EBURN_PRESETS));
    if (!box)
        return;
    box->ResetContent();
    (void)m_presets.Init(m_format.vsi_ExportKind, TargetMode(), 0);
    for (int i = 0; i < m_presets.GetCount(); ++i) {
        std::string name;
        // A preset without a readable name is left out, so list positions and preset indices can
        // drift apart; the item data keeps the link.
        if (FAILED(m_presets.GetPresetName(i, &name, 0)))
            continue;
        const int item = box->AddString(name.c_str());
        if (item >= 0)
            box->SetItemData(item, DWORD_PTR(i));
    }
    box->EnableWindow(m_presets.GetCount() > 0);
}

// Looks for the preset whose data equals the module's current status. With size 0 the real sizes
// are asked for and must agree, and all bytes are compared. With a fixed size only the first
// "compared" bytes count: the Windows Media dialog reads 1472 and compares 448.
void CEasyBurnBase::FindCurrentPreset(uint32_t size, uint32_t compared, int maxItems)
{
    auto* box = static_cast<CComboBox*>(GetControl(IDC_EBURN_PRESETS));
    int found = -1;
    uint64_t stateSize = size;
    if (box && m_status &&
        (size ||
         (SUCCEEDED(m_status->GetStatus(nullptr, &stateSize, 0)) && stateSize && stateSize <= kMaxSavedStatusBytes))) {
        std::vector<uint8_t> state(stateSize);
        if (SUCCEEDED(m_status->GetStatus(state.data(), &stateSize, 0))) {
            const int items = std::min(box->GetCount(), maxItems);
            for (int item = 0; item < items && found < 0; ++item) {
                const int preset = int(box->GetItemData(item));
                uint32_t presetSize = size;
                if (!size && FAILED(m_presets.GetPresetData(preset, nullptr, &presetSize, 0)))
                    continue;
                std::vector<uint8_t> data(presetSize);
                // With a fixed size an unreadable preset ends the search; with size 0 it is just
                // passed over.
                if (FAILED(m_presets.GetPresetData(preset, data.data(), &presetSize, 0))) {
                    if (size)
                        break;
                    continue;
                }
                const size_t bytes = size ? compared : presetSize;
                if ((size || presetSize == stateSize) && bytes <= state.size() &&
                    std::memcmp(data.data(), state.data(), bytes) == 0)
                    found = item;
            }
        }
    }
    // A match is also applied to the module again, and -1 clears the selection when none was
    // found.
    SelectPreset(found);
}

void CEasyBurnBase::OnDeletePreset()
{
    auto* box = static_cast<CComboBox*>(GetControl(IDC_EBURN_PRESETS));
    const int item = box ? box->GetCurSel() : -1;
    if (item >= 0 && SUCCEEDED(m_presets.DeletePreset(int(box->GetItemData(item))))) {
        box->DeleteString(item);
        SelectPreset(-1);
    }
}

// Save gets the path of the selected preset; without a selection the record stays zeroed. The
// caller reloads the list afterwards.
void CEasyBurnBase::OnSavePreset()
{
    auto* box = static_cast<CComboBox*>(GetControl(IDC_EBURN_PRESETS));
    SExportPresetData record{};
    if (const int item = box ? box->GetCurSel() : -1; item >= 0)
        (void)m_presets.GetPresetRecord(int(box->GetItemData(item)), &record, 0);
    (void)m_presets.Save(record.epd_szPath, m_exporter, 0);
}

// ---- the MPEG encoder ----

BEGIN_MESSAGE_MAP(CEasyBurnConfigDlg, CEasyBurnBase)
    ON_BN_CLICKED(IDC_EBURN_ADVANCED, OnAdvanced)
    ON_BN_CLICKED(IDC_EBURN_FIT, OnFitBitrate)
    ON_BN_CLICKED(IDC_EBURN_RESET, OnReset)
END_MESSAGE_MAP()

CEasyBurnConfigDlg::CEasyBurnConfigDlg(CWnd* parent) : CEasyBurnBase(IDD_EBURN_MPEG, parent) {}

void CEasyBurnConfigDlg::RegisterLayoutControls()
{
    RegisterControlName("IDC_EBURN_QUALITY_FADER", IDC_EBURN_QUALITY_FADER, &m_qualityFader, nullptr);
    RegisterControlName("IDC_EBURN_BITRATE_FADER", IDC_EBURN_BITRATE_FADER, &m_bitrateFader, nullptr);
}

BOOL CEasyBurnConfigDlg::OnInitDialog()
{
    const BOOL result = InitDialogWithLayout("CEasyBurnConfigDlg.ini");
    for (CZQ_Fader* fader : {&m_qualityFader, &m_bitrateFader})
        if (fader->GetSafeHwnd())
            fader->CZQ_FaderListenerAccu::AddListener(static_cast<CZQ_FaderListener*>(this), 0);
    UpdateControls(true);
    return result;
}

// Brings all controls in line with the module, so it must follow whatever changes the module
// behind the dialog's back. The list itself is rebuilt only on request, but the matching preset is
// looked up each time.
void CEasyBurnConfigDlg::UpdateControls(bool reloadPresets)
{
    const bool has17 = ReadParameter(17, &m_parameter17);
    if (CWnd* item = GetControl(4391)) {
        item->EnableWindow(FALSE);
        item->ShowWindow(SW_HIDE);
    }
    for (int id : {2291, 2292})
        if (CWnd* item = GetControl(id)) {
            item->EnableWindow(has17 && (TargetMode() == 27 || TargetMode() == 31));
            CheckDlgButton(id, m_parameter17 != 3 ? BST_CHECKED : BST_UNCHECKED);
        }

    // Value, default and both limits must all be readable, or the quality controls are disabled.
    const bool quality = ReadParameter(kQualityValue, &m_quality) &&
                         ReadParameter(kQualityDefault, &m_qualityDefault) &&
                         ReadParameter(kQualityMinimum, &m_qualityMin) && ReadParameter(kQualityMaximum, &m_qualityMax);
    EnableItem(IDC_EBURN_QUALITY_EDIT, quality);
    SetFaderRange(m_qualityFader, quality, m_qualityMin, m_qualityMax, m_qualityDefault, m_quality);
    SetItemNumber(IDC_EBURN_QUALITY_EDIT, m_quality);

    // The dialog shows audio and video together, while the module keeps them apart. Audio is added
    // to the value, default and limits alike: 6000000 for video and 224000 for audio show as 6224.
    uint32_t audio = 0;
    if (!m_rates || FAILED(m_rates->GetBitrate(&audio, nullptr, nullptr, nullptr, 1)))
        audio = 0;
    m_audioKbit = audio / 1000;
    uint32_t value = 0, def = 0, minimum = 0, maximum = 0;
    const bool rates = m_rates && SUCCEEDED(m_rates->GetBitrate(&value, &def, &minimum, &maximum, 2));
    if (rates) {
        m_bitrate = value / 1000 + m_audioKbit;
        m_bitrateDefault = def / 1000 + m_audioKbit;
        m_bitrateMin = minimum / 1000 + m_audioKbit;
        m_bitrateMax = maximum / 1000 + m_audioKbit;
        m_bitrate = uint32_t(Clamp(long(m_bitrate), long(m_bitrateMin), long(m_bitrateMax)));
    } else {
        m_bitrate = m_bitrateDefault = m_bitrateMin = m_bitrateMax = 0;
    }
    // When value, minimum and maximum are equal there is nothing to choose, so the bitrate
    // controls are disabled.
    const bool bitrateOn = rates && !(m_bitrate == m_bitrateMin && m_bitrate == m_bitrateMax);
    EnableItem(IDC_EBURN_BITRATE_EDIT, bitrateOn);
    EnableItem(IDC_EBURN_FIT, bitrateOn);
    SetFaderRange(m_bitrateFader, bitrateOn, long(m_bitrateMin), long(m_bitrateMax), long(m_bitrateDefault),
                  long(m_bitrate));
    SetItemNumber(IDC_EBURN_BITRATE_EDIT, long(m_bitrate));
    UpdateDurationText();

    int32_t smart = 0;
    const bool hasSmart = ReadParameter(PAI_ENC_SMART, &smart);
    EnableItem(IDC_EBURN_SMART, hasSmart);
    CheckDlgButton(IDC_EBURN_SMART, hasSmart && smart ? BST_CHECKED : BST_UNCHECKED);

    // Anti-flicker belongs to the disc options and not to the module, so without options it is off
    // and disabled.
    EnableItem(IDC_EBURN_ANTI_FLICKER, m_discOptions != nullptr);
    CheckDlgButton(IDC_EBURN_ANTI_FLICKER,
                   m_discOptions && m_discOptions->antiFlicker == 1 ? BST_CHECKED : BST_UNCHECKED);

    if (reloadPresets)
        ReloadPresets();
    FindCurrentPreset(0, 0, kMaxComparedPresets);
}

void CEasyBurnConfigDlg::UpdateDurationText()
{
    const std::optional<DiscCapacity> disc = CapacityOf(m_discType);
    char text[128] = {};
    if (disc && m_bitrate > 0) {
        const int minutes = int(disc->bytes / 1.08 / (double(m_bitrate) * 1000.0 / 8.0) / 60.0 - 0.5);
        if (minutes >= 0)
            std::snprintf(text, sizeof text, LoadResStringDefault(disc->text, "%dh:%.2dmin"), minutes / 60,
                          minutes % 60);
    }
    SetDlgItemText(IDC_EBURN_DURATION, text);
}

// Text without a leading number reads as 0 and is then raised to the minimum, so the members stay
// within their ranges.
void CEasyBurnConfigDlg::TakeEdits()
{
    CString text;
    GetDlgItemText(IDC_EBURN_QUALITY_EDIT, text);
    m_quality = int32_t(Clamp(std::atol(text.GetString()), m_qualityMin, m_qualityMax));
    GetDlgItemText(IDC_EBURN_BITRATE_EDIT, text);
    m_bitrate = uint32_t(Clamp(std::atol(text.GetString()), long(m_bitrateMin), long(m_bitrateMax)));
}

// Starts with the edit fields, because a value typed just before the click may not have been taken
// yet.
void CEasyBurnConfigDlg::Apply()
{
    TakeEdits();
    WriteParameter(kQualityValue, m_quality);
    if (m_rates) {
        // The reverse of the sum in UpdateControls: 6224 less 224 gives 6000000 for video. The
        // check keeps the unsigned difference from wrapping when audio alone reaches the total.
        const uint32_t video = (m_bitrate > m_audioKbit ? m_bitrate - m_audioKbit : 0) * 1000;
        (void)m_rates->SetBitrate(&video, 2);
    }
    WriteParameter(PAI_ENC_SMART, IsDlgButtonChecked(IDC_EBURN_SMART) ? 1 : 0);
    if (m_discOptions)
        m_discOptions->antiFlicker = IsDlgButtonChecked(IDC_EBURN_ANTI_FLICKER) ? 1 : 0;
}

// The values have to be in the module before the dialog closes, as nothing is written after IDOK.
void CEasyBurnConfigDlg::OnOK()
{
    Apply();
    CEasyBurnBase::OnOK();
}

// The module's own dialog starts from the values set here, and on a result of 0 they are read
// back, since it may have changed any of them.
void CEasyBurnConfigDlg::OnAdvanced()
{
    if (!m_settings)
        return;
    Apply();
    if (m_settings->ShowSettingsDialog(GetSafeHwnd(), nullptr, 0, 0) == 0)
        UpdateControls(false);
}

// The current values are written first and everything is read again afterwards, because the
// fitting gets no values from this dialog and returns none to it.
void CEasyBurnConfigDlg::OnFitBitrate()
{
    Apply();
    GetDiscServices().AdaptBitrateToDisc(1, 1, 1, 0);
    UpdateControls(false);
}

// Puts both the disc options and the module back to their defaults. The reset is a SetStatus
// without data, with the reset flag added to the target mode.
void CEasyBurnConfigDlg::OnReset()
{
    if (m_discOptions)
        GetDiscServices().ResetDiscEncoderOptions(m_targetCode, m_discOptions);
    if (m_status) {
        (void)m_status->SetStatus(nullptr, 0, TargetMode() | STATUS_FLAG_RESET);
        // A later cancel keeps the defaults.
        m_savedStatus.clear();
    }
    UpdateControls(false);
}

// Fader moves and edits change only the members and the display; the module learns of them in
// Apply. Messages not handled here go on to the base and its message map.
LRESULT CEasyBurnConfigDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENCODER_FADER_MOVED) {
        if (wParam == IDC_EBURN_QUALITY_FADER) {
            m_quality = int32_t(lParam);
            // A value set by hand no longer matches the chosen preset.
            SelectPreset(-1);
            SetItemNumber(IDC_EBURN_QUALITY_EDIT, m_quality);
        } else if (wParam == IDC_EBURN_BITRATE_FADER) {
            m_bitrate = uint32_t(lParam);
            SelectPreset(-1);
            SetItemNumber(IDC_EBURN_BITRATE_EDIT, long(m_bitrate));
            UpdateDurationText();
        }
        return 0;
    }
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        // Only the preset selection is dropped here; Apply reads the check box later.
        if (id == IDC_EBURN_SMART && code == BN_CLICKED) {
            SelectPreset(-1);
            return 0;
        }
        if (id == IDC_EBURN_ANTI_FLICKER && code == BN_CLICKED) {
            if (m_discOptions)
                m_discOptions->antiFlicker = IsDlgButtonChecked(IDC_EBURN_ANTI_FLICKER) ? 1 : 0;
            return 0;
        }
        if (id == IDC_EBURN_PRESETS && code == CBN_SELCHANGE) {
            auto* box = static_cast<CComboBox*>(GetControl(IDC_EBURN_PRESETS));
            // The preset is applied to the module first, then the controls are filled from it.
            SelectPreset(box ? box->GetCurSel() : -1);
            UpdateControls(true);
            return 0;
        }
        if ((id == IDC_EBURN_QUALITY_EDIT || id == IDC_EBURN_BITRATE_EDIT) && code == EN_KILLFOCUS) {
            // Leaving either field takes both. They are written back because clamping may have
            // changed them, and the faders and the playing time follow.
            TakeEdits();
            SetItemNumber(IDC_EBURN_QUALITY_EDIT, m_quality);
            SetItemNumber(IDC_EBURN_BITRATE_EDIT, long(m_bitrate));
            m_qualityFader.SetPos(m_quality, FALSE, FALSE);
            m_bitrateFader.SetPos(long(m_bitrate), FALSE, FALSE);
            UpdateDurationText();
            return 0;
        }
        if (id == IDC_EBURN_DELETE_PRESET && code == BN_CLICKED) {
            OnDeletePreset();
            // Indices stored in the list may no longer fit after a deletion, so it is rebuilt and
            // searched again.
            ReloadPresets();
            FindCurrentPreset(0, 0, kMaxComparedPresets);
            return 0;
        }
        if (id == IDC_EBURN_SAVE_PRESET && code == BN_CLICKED) {
            OnSavePreset();
            ReloadPresets();
            FindCurrentPreset(0, 0, kMaxComparedPresets);
            return 0;
        }
    }
    return CEasyBurnBase::WindowProc(message, wParam, lParam);
}

// ---- the Windows Media encoder ----

BEGIN_MESSAGE_MAP(CEasyBurnWm2Dlg, CEasyBurnBase)
    ON_BN_CLICKED(IDC_EBURN_WM_ADVANCED, OnAdvanced)
    ON_BN_CLICKED(IDC_EBURN_WM_FIT, OnFitBitrate)
    ON_BN_CLICKED(IDC_EBURN_RESET, OnReset)
END_MESSAGE_MAP()

CEasyBurnWm2Dlg::CEasyBurnWm2Dlg(CWnd* parent) : CEasyBurnBase(IDD_EBURN_WM, parent) {}

// Returns the previous setting, so a caller can put it back.
bool CEasyBurnWm2Dlg::SetShowFitBitrate(bool show)
{
    const bool before = m_showFit;
    m_showFit = show;
    return before;
}

// Remembers what OnReset should return to. A name that doesn't fit is refused and not cut short,
// since a shortened name could denote another preset; kind and value are stored even then.
HRESULT CEasyBurnWm2Dlg::SetTarget(uint32_t kind, uint32_t value, const char* presetName)
{
    m_targetKind = kind;
    m_targetValue = value;
    if (!presetName || std::strlen(presetName) >= sizeof m_presetName)
        return E_FAIL;
    std::snprintf(m_presetName, sizeof m_presetName, "%s", presetName);
    return S_OK;
}

void CEasyBurnWm2Dlg::RegisterLayoutControls()
{
    RegisterControlName("IDC_EBURN_WM_FADER", IDC_EBURN_WM_FADER, &m_fader, nullptr);
}

BOOL CEasyBurnWm2Dlg::OnInitDialog()
{
    const BOOL result = InitDialogWithLayout("CEasyBurnWm2Dlg.ini");
    if (!m_caption.empty())
        SetWindowText(m_caption.c_str());
    if (m_fader.GetSafeHwnd())
        m_fader.CZQ_FaderListenerAccu::AddListener(static_cast<CZQ_FaderListener*>(this), 0);
    // The preset search comes before the rates are read, because a match is applied to the module
    // and may change them.
    ReloadPresets();
    FindCurrentPreset(kWmStatusBytes, kWmComparedBytes, INT32_MAX);
    UpdateRateControls(true);
    UpdateInfo();
    return result;
}

// Tries the bitrate first and the quality second. If neither can be read the unit stays 0, which
// the other methods take as "no rate".
void CEasyBurnWm2Dlg::ReadRate()
{
    m_minimum = m_maximum = m_default = m_unit = m_value = m_raw = m_audio = 0;
    if (!m_rates)
        return;
    if (SUCCEEDED(m_rates->GetBitrate(&m_raw, &m_default, &m_minimum, &m_maximum, 2)))
        m_unit = kUnitBitrate;
    else if (SUCCEEDED(m_rates->GetBitrate(&m_raw, &m_default, &m_minimum, &m_maximum, 6)))
        m_unit = kUnitQuality;
    else
        return;
    m_value = m_raw;
    if (m_unit == kUnitBitrate) {
        uint32_t audio = 0;
        if (SUCCEEDED(m_rates->GetBitrate(&audio, nullptr, nullptr, nullptr, 1)))
            m_audio = uint32_t(std::abs(int32_t(audio))) / 1000 * 1000;
        else if (SUCCEEDED(m_rates->GetBitrate(&audio, nullptr, nullptr, nullptr, 5)))
            m_audio = m_format.vsi_wBitsPerSample * m_format.vsi_nChannels * m_format.vsi_nSamplesPerSec / 8000 * 1000;
    }
    // Shown values include the audio share and are in thousands for bitrates: 1000000 plus 128000
    // becomes 1128. For quality the audio share is 0 and the numbers stay as they are.
    for (uint32_t* v : {&m_minimum, &m_maximum, &m_default, &m_value}) {
        *v += m_audio;
        if (m_unit == kUnitBitrate)
            *v /= 1000;
    }
}

void CEasyBurnWm2Dlg::WriteRate()
{
    if (!m_rates)
        return;
    // Undoes the conversion of ReadRate: 1128 times 1000 less 128000 gives 1000000 again. The
    // 64-bit sum can go negative when the value is below the audio share, and nothing is written
    // then.
    const int64_t v = int64_t(m_unit) * m_value - m_audio;
    if (v < 0)
        return;
    const uint32_t rate = uint32_t(v);
    (void)m_rates->SetBitrate(&rate, m_unit == kUnitQuality ? 6 : 2);
}

// Without rereading, the value just typed or dragged is kept; rereading would replace it with the
// module's older one.
void CEasyBurnWm2Dlg::UpdateRateControls(bool reread)
{
    if (reread)
        ReadRate();
    // A rate whose limits both equal its value can't be changed, so the field is emptied and
    // disabled.
    const bool enabled = m_unit != 0 && !(m_value == m_minimum && m_value == m_maximum);
    EnableItem(IDC_EBURN_WM_EDIT, enabled);
    if (enabled)
        SetItemNumber(IDC_EBURN_WM_EDIT, long(m_value));
    else
        SetDlgItemText(IDC_EBURN_WM_EDIT, "");
    if (CWnd* fit = GetControl(IDC_EBURN_WM_FIT)) {
        fit->ShowWindow(m_showFit ? SW_SHOW : SW_HIDE);
        // Fitting works on bitrates only and is not offered for one of the disc types.
        fit->EnableWindow(m_showFit && enabled && m_unit == kUnitBitrate && m_discType != kDiscTypeWithoutFitting);
    }
    SetFaderRange(m_fader, enabled, long(m_minimum), long(m_maximum), long(m_default), long(m_value));
}

void CEasyBurnWm2Dlg::UpdateInfo()
{
    FormatInfo info = MakeFormatInfo(0xFFFFFFFF);
    if (!m_exporter || FAILED(m_exporter->GetFormatInfo(&info, nullptr)))
        info = FormatInfo{};
    // The text comes from the module, so its end is forced before it is shown.
    info.vsi_Description[sizeof info.vsi_Description - 1] = 0;
    SetDlgItemText(IDC_EBURN_WM_INFO, info.vsi_Description);
}

void CEasyBurnWm2Dlg::Apply() { WriteRate(); }

void CEasyBurnWm2Dlg::OnOK()
{
    Apply();
    CEasyBurnBase::OnOK();
}

// Speaks up only for a change from bitrate to quality. Callers must note the unit before the step
// that may change it, as rereading overwrites m_unit.
void CEasyBurnWm2Dlg::WarnWhenSwitchedToQuality(uint32_t unitBefore)
{
    if (unitBefore != kUnitBitrate || m_unit != kUnitQuality)
        return;
    const std::string text = LoadResStringDefault(7348, ""), ok = LoadResStringDefault(2719, "OK");
    FlexRequest request{};
    request.text = text.c_str();
    request.buttons[0] = ok.c_str();
    request.rememberMode = 2;
    request.key = "DONT_SHOW_WARNING_WINDOWSMEDIA_VBR_QUALITY_SETTING";
    (void)GetRequesterServices().ShowFlexRequester(&request);
}

// Writes the current rate before the module's dialog opens. After a result of 0 the rate,
// description and presets are all refreshed, since the format itself may be a different one.
void CEasyBurnWm2Dlg::OnAdvanced()
{
    if (!m_settings)
        return;
    Apply();
    const uint32_t unit = m_unit;
    if (m_settings->ShowSettingsDialog(GetSafeHwnd(), nullptr, 0, m_targetCode) == 0) {
        UpdateRateControls(true);
        UpdateInfo();
        ReloadPresets();
        FindCurrentPreset(kWmStatusBytes, kWmComparedBytes, INT32_MAX);
        WarnWhenSwitchedToQuality(unit);
    }
}

// The disc service works with the full bitrate, so value and limits are multiplied by 1000 and the
// answer divided again. The fitted value goes to the controls, and to the module with the next
// Apply.
void CEasyBurnWm2Dlg::OnFitBitrate()
{
    if (m_unit != kUnitBitrate)
        return;
    Apply();
    uint32_t v = m_value * 1000;
    if (GetDiscServices().FitBitrateToDisc(&v, m_minimum * 1000, m_maximum * 1000) == 0) {
        m_value = v / 1000;
        UpdateRateControls(false);
    }
}

void CEasyBurnWm2Dlg::OnReset()
{
    if (!m_status)
        return;
    constexpr uint32_t kPresetKindA = 0x7000000, kPresetKindB = 0xE000000;
    // With a target value, one of these two kinds and a stored preset name, reset means loading
    // that preset; otherwise the module's own defaults are restored.
    if (m_targetValue && (m_targetKind == kPresetKindA || m_targetKind == kPresetKindB) && m_presetName[0] &&
        m_exporter)
        (void)CExportPresets::Load(m_presetName, m_exporter, m_targetValue, PRESET_LOAD_RESET_ON_FAILURE);
    else
        (void)m_status->SetStatus(nullptr, 0, m_targetCode | STATUS_FLAG_RESET);
    // Clears the old selection first; the search at the end selects a preset again if the reset
    // status matches one.
    SelectPreset(-1);
    UpdateRateControls(true);
    UpdateInfo();
    FindCurrentPreset(kWmStatusBytes, kWmComparedBytes, INT32_MAX);
}

// The unit is noted before the preset is applied, so a preset that switches to quality brings up
// the warning.
void CEasyBurnWm2Dlg::OnPresetChosen()
{
    const uint32_t unit = m_unit;
    auto* box = static_cast<CComboBox*>(GetControl(IDC_EBURN_PRESETS));
    SelectPreset(box ? box->GetCurSel() : -1);
    UpdateRateControls(true);
    UpdateInfo();
    WarnWhenSwitchedToQuality(unit);
}

LRESULT CEasyBurnWm2Dlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENCODER_FADER_MOVED && wParam == IDC_EBURN_WM_FADER) {
        m_value = uint32_t(lParam);
        // Clears the preset before the display is refreshed; the module keeps its old rate until
        // Apply.
        SelectPreset(-1);
        UpdateRateControls(false);
        return 0;
    }
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDC_EBURN_WM_EDIT && code == EN_KILLFOCUS) {
            CString text;
            GetDlgItemText(IDC_EBURN_WM_EDIT, text);
            // The leading digits are the value.
            const char* s = text.GetString();
            // Without a digit the value is 0 and clamps to the minimum; a very long number stops
            // at INT32_MAX.
            long typed = 0;
            for (; std::isdigit(static_cast<unsigned char>(*s)); ++s)
                typed = std::min(typed * 10 + (*s - '0'), long(INT32_MAX));
            // Without a readable rate there is no range to clamp to, so the entry is ignored.
            if (m_unit == kUnitQuality || m_unit == kUnitBitrate) {
                m_value = uint32_t(Clamp(typed, long(m_minimum), long(m_maximum)));
                UpdateRateControls(false);
            }
            return 0;
        }
        if (id == IDC_EBURN_PRESETS && code == CBN_SELCHANGE) {
            OnPresetChosen();
            return 0;
        }
        if (id == IDC_EBURN_DELETE_PRESET && code == BN_CLICKED) {
            auto* box = static_cast<CComboBox*>(GetControl(IDC_EBURN_PRESETS));
            const int item = box ? box->GetCurSel() : -1;
            if (item >= 0 && SUCCEEDED(m_presets.DeletePreset(int(box->GetItemData(item))))) {
                box->DeleteString(item);
                SelectPreset(-1);
            } else {
                // With nothing selected, or a deletion that failed, the list is built anew to show
                // what really exists.
                ReloadPresets();
                FindCurrentPreset(kWmStatusBytes, kWmComparedBytes, INT32_MAX);
            }
            return 0;
        }
        if (id == IDC_EBURN_SAVE_PRESET && code == BN_CLICKED) {
            OnSavePreset();
            // The saved preset enters the list only through a reload, and the search then selects
            // the one that matches the current status.
            ReloadPresets();
            FindCurrentPreset(kWmStatusBytes, kWmComparedBytes, INT32_MAX);
            return 0;
        }
    }
    return CEasyBurnBase::WindowProc(message, wParam, lParam);
}
