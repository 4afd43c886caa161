/*
 * Lets the user set up an export in one modal dialog and hands the result back to the job.
 * RunQuickConfiguration copies the job into a record, Run ties the dialog to the export module,
 * and OnOK fills the record that is then copied back. Video settings live in the module rather
 * than in the dialog: a handler sends its change through Settings, then UpdateControls reads the
 * module again so the boxes show what it accepted. Path, ticks and destination are dialog members,
 * moved by TakeControls and ShowMembers. InstallQuickConfigDialog has to run before the engine can
 * reach the dialog through the export services.
 */
#include "export/ExportQuickConfDlg.h"

#include "audio/RequesterServices.h"
#include "audio/ShellServices.h"
#include "core/File.h"
#include "core/InfoException.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "core/UsageCounterServices.h"
#include "export/ExportConfigEasy.h"
#include "export/ExportHelpers.h"
#include "export/ExportInterfaces.h"
#include "export/ExportOptions.h"
#include "export/ExportTargetFile.h"
#include "export/ExportUtilities.h"
#include "export/QuickValueDialogs.h"
#include "import/ImportInterfaces.h"
#include "listeners/DiscServices.h"
#include "listeners/ExportServices.h"
#include "model/Queries.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/CompiledResources.h"
#include "platform/win32/MessageBoxCodes.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT kUserDefined = 3922, kNoTransfer = 5338, kAutoAspect = 5761, kSizeNotSupported = 1464;
constexpr UINT kShortDiskSpace = 6576, kIgnoreButton = 1089;
constexpr UINT kSizeLine = 1020, kSizeEntryTitle = 1021, kSizeEntryLabel = 1022;
constexpr UINT kUnitSingle = 1027, kUnitVideoAndAudio = 1028;
constexpr uint32_t kHelpContextBase = 0x20000;
// The preset box item of user-defined settings.
constexpr int kNoPreset = -1;
// Marks the automatic item in the aspect box, whose other items carry a packed ratio. It has to be
// tested for before RateDataToValue, or the mark would be read as a ratio.
constexpr uint32_t kAutoAspectDatum = uint32_t(-2);
// The six lock bits below added up: 0x100000 + 0x200000 + 0x400000 + 0x800000 + 0x1000000 +
// 0x2000000 = 0x3F00000. A new lock bit has to be added here too, since ReadLockMask falls back to
// this value.
constexpr uint32_t kAllLocked = 0x3F00000;
constexpr uint32_t kLockAdvanced = 0x100000, kLockSize = 0x200000, kLockRate = 0x400000, kLockAspect = 0x800000,
                   kLockStreams = 0x1000000, kLockInterlace = 0x2000000;
// For this export kind SetTransferTarget has to get the code accepted by the module before the
// record changes.
constexpr int32_t kDvKind = 8;
// Transfer targets that go to a folder of the user's choice.
constexpr int32_t kFolderTransfers[] = {16, 32, 64};
// The first parameter holds the module's transfer code, read and written here. The second is only
// read, and decides whether code 128 may be offered.
constexpr uint32_t kTransferParameter = 27, kHdTransferParameter = 32;

// A code is both the value stored as the transfer target and one bit of the mask of allowed
// transfers, so it has to be a power of two.
struct TransferEntry {
    int32_t code;
    UINT text;
};
// These codes add up to 0x1FFF, the mask FillTransferCombo tests before it lists anything. A code
// beyond 4096 needs that mask widened as well.
constexpr TransferEntry kTransfers[] = {{1, 5339},    {2, 5340},    {4, 5341},   {8, 5974},   {16, 6098},
                                        {32, 6099},   {64, 6100},   {128, 2154}, {256, 6566}, {512, 7336},
                                        {1024, 7337}, {2048, 8279}, {4096, 8371}};

// Pairs an export kind with its window title. UpdateCaption compares the whole kind, not single
// bits, so several kinds can share a text, as 4, 0x10000 and 0x2000000 do.
struct CaptionEntry {
    uint32_t kind;
    UINT text;
};
constexpr CaptionEntry kCaptions[] = {{1, 8121},         {2, 8129},         {4, 8125},         {0x10000, 8125},
                                      {0x2000000, 8125}, {8, 8124},         {32, 8128},        {256, 8130},
                                      {1024, 8132},      {8192, 8126},      {0x20000, 8133},   {0x40000, 8122},
                                      {0x4000000, 8179}, {0x5000000, 8135}, {0x6000000, 8136}, {0x7000000, 8127},
                                      {0x9000000, 8134}, {0xB000000, 8123}, {0xD000000, 8131}, {0xE000000, 9308}};

// True for 16, 32 and 64. Other codes, 0 included, leave the destination row disabled and the
// destination in the record untouched.
bool TakesDestination(int32_t code)
{
    return std::find(std::begin(kFolderTransfers), std::end(kFolderTransfers), code) != std::end(kFolderTransfers);
}

// Needs an exact table code: 4 passes, while 0 and a sum such as 3 do not.
bool IsTransferCode(int32_t code)
{
    for (const TransferEntry& t : kTransfers)
        if (t.code == code)
            return true;
    return false;
}

// The module writes its answer into the value it is given, so a fresh one is made for a new
// question. The rest starts at zero, the size is filled in, and sv_Code names the setting; after a
// call the same bit in sv_Code tells whether the answer covers that setting.
SettingValue NewValue(uint32_t setting)
{
    SettingValue v{};
    v.sv_Size = sizeof v;
    v.sv_Code = setting;
    return v;
}

// Clears the pointer as well, so ReleaseExporter can run again from Run, AttachExporter and the
// destructor without releasing anything twice.
template <class T>
void Release(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// The export folder as the fallback path: a name inside it.
std::string ExportFolderPath()
{
    // An empty folder stays empty: adding the slash would turn it into the root directory. A
    // folder that already ends in either kind of slash is left alone, so "D:/out" and "D:/out/"
    // both give "D:/out/".
    std::string folder = GetExportFolder();
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

// The leading blank parts the number from the text UpdateDescription puts before it. Halves round
// away from zero, so 2.5 units appear as 3.
std::string SizeText(int64_t bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, " %lld kByte",
                  static_cast<long long>(std::llround(double(bytes) / EXPORT_SIZE_UNIT)));
    return text;
}

} // namespace

// The two edit fields report on losing the focus, so a half-typed number or folder is not acted
// on. A Win32 combo box sends CBN_SELCHANGE for the user's choice and not for SetCurSel, which is
// why the Fill methods can select an item without calling these handlers again.
BEGIN_MESSAGE_MAP(CExportQuickConfDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_QEX_RESET, OnReset)
    ON_BN_CLICKED(IDC_QEX_ADVANCED, OnAdvanced)
    ON_BN_CLICKED(IDC_QEX_SIZE_CUSTOM, OnEditResolution)
    ON_BN_CLICKED(IDC_QEX_RATE_CUSTOM, OnEditFrameRate)
    ON_BN_CLICKED(IDC_QEX_ASPECT_CUSTOM, OnEditAspectRatio)
    ON_BN_CLICKED(IDC_QEX_BROWSE, OnBrowseTarget)
    ON_BN_CLICKED(IDC_QEX_PRESET_SAVE, OnSavePreset)
    ON_BN_CLICKED(IDC_QEX_PRESET_DELETE, OnDeletePreset)
    ON_BN_CLICKED(IDC_QEX_HELP, OnHelp)
    ON_BN_CLICKED(IDC_QEX_FIT_SIZE, OnFitToSize)
    ON_BN_CLICKED(IDC_QEX_RANGE, OnRangeClicked)
    ON_BN_CLICKED(IDC_QEX_DEFAULT_FOLDER, OnDefaultFolder)
    ON_BN_CLICKED(IDC_QEX_DESTINATION_BROWSE, OnBrowseDestination)
    ON_CONTROL(EN_KILLFOCUS, IDC_QEX_DESTINATION, OnDestinationEdited)
    ON_CONTROL(EN_KILLFOCUS, IDC_QEX_BITRATE, OnBitrateEdited)
    ON_CONTROL(CBN_SELCHANGE, IDC_QEX_SIZE, OnSizeChange)
    ON_CONTROL(CBN_SELCHANGE, IDC_QEX_RATE, OnRateChange)
    ON_CONTROL(CBN_SELCHANGE, IDC_QEX_ASPECT, OnAspectChange)
    ON_CONTROL(CBN_SELCHANGE, IDC_QEX_INTERLACE, OnInterlaceChange)
    ON_CONTROL(CBN_SELCHANGE, IDC_QEX_STREAMS, OnStreamsChange)
    ON_CONTROL(CBN_SELCHANGE, IDC_QEX_TRANSFER, OnTransferChange)
    ON_CONTROL(CBN_SELCHANGE, IDC_QEX_PRESET, OnPresetChange)
END_MESSAGE_MAP()

std::string QuickConfLayoutName(UINT templateId)
{
    // The default template, which the constructor takes for id 0, gets the layout with transfer
    // and presets. An id that matches neither test falls through to the plain name.
    if (templateId == IDD_QUICK_EXPORT_PRESET)
        return "CExportQuickConfDlg_Preset.ini";
    if (templateId == IDD_QUICK_EXPORT)
        return "CExportQuickConfDlg_Transfer_Preset.ini";
    return "CExportQuickConfDlg.ini";
}

// The id is resolved twice because the base class is constructed before m_templateId has a value.
CExportQuickConfDlg::CExportQuickConfDlg(CWnd* parent, UINT templateId)
    : CZQPako_BeautyDialog(templateId ? templateId : IDD_QUICK_EXPORT, parent),
      m_templateId(templateId ? templateId : IDD_QUICK_EXPORT)
{
    // Item data means something different in each box: a packed frame size, a packed rate, a
    // packed ratio or a transfer code. The comparer has to match the packing its Fill method uses.
    m_size.m_compare = &CompareFrameSizeData;
    m_rate.m_compare = &CompareRateDataExact;
    m_aspect.m_compare = &CompareRateDataNearly;
    m_transfer.m_compare = &CompareUnsignedData;
}

// Does nothing after a normal Run, which has already released and cleared the pointers.
CExportQuickConfDlg::~CExportQuickConfDlg() { ReleaseExporter(); }

// Returns 0 for OK, 1 for Cancel and E_FAIL for the rest. The record is kept by pointer and
// written while the dialog is open, so it has to outlive the call.
HRESULT CExportQuickConfDlg::Run(ExportQuickConfRecord* record)
{
    m_record = record;
    if (!record)
        return E_FAIL;
    // m_target follows the user's edits, while m_incomingTarget keeps the caller's name for
    // BuildTargetPath until OnReset clears it.
    m_target = m_incomingTarget = record->qc_szFileName;
    // An explicit range shows as an unticked box; OnOK leaves that mode as it is.
    m_range = record->qc_lRangeMode == EXPORT_RANGE_MARKERS;
    m_overwrite = record->qc_lOverwrite != 0;
    m_shutdown = record->qc_lShutdownMode != 0;
    m_antiFlicker = record->qc_bAntiFlicker != 0;
    m_destination = record->qc_szTransferDestination;
    AttachExporter(record->qc_pExporter);
    // The settings and status interfaces are used without further tests in OnAdvanced, OnReset and
    // FindCurrentPreset, so no window opens without them. The -1 is neither IDOK nor IDCANCEL and
    // ends as E_FAIL.
    const INT_PTR result = m_module && m_settings && m_status ? DoModal() : -1;
    ReleaseExporter();
    return result == IDOK ? 0 : result == IDCANCEL ? 1 : E_FAIL;
}

// Lets go of an earlier module first, then takes a reference of its own, so the module stays alive
// while the dialog uses it. A null module leaves the members null, which Run turns into a failure.
void CExportQuickConfDlg::AttachExporter(IZQVideoExport* module)
{
    ReleaseExporter();
    if (!module)
        return;
    module->AddRef();
    m_module = module;
    m_settings = QueryExportInterface<IZQExportSettings>(module, IID_IZQExportSettings);
    m_status = QueryExportInterface<IZQStatus>(module, IID_IZQStatus);
    m_rates = QueryExportInterface<IZQBitrateInfoAndControl>(module, IID_IZQBitrateInfoAndControl);
    m_parameters = QueryExportInterface<IZQParameter>(module, IID_IZQParameter);
}

// Goes in the reverse order of AttachExporter: the interfaces first, the module they came from
// last.
void CExportQuickConfDlg::ReleaseExporter()
{
    Release(m_parameters);
    Release(m_rates);
    Release(m_status);
    Release(m_settings);
    Release(m_module);
}

// The order matters: own boxes, their names, the skin that looks the names up, then the record's
// restrictions, and last UpdateControls, which needs the controls, the export kind and the target
// code.
BOOL CExportQuickConfDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    for (auto [box, id] : {std::pair{&m_size, IDC_QEX_SIZE},
                           {&m_rate, IDC_QEX_RATE},
                           {&m_aspect, IDC_QEX_ASPECT},
                           {&m_transfer, IDC_QEX_TRANSFER}})
        box->CreateInPlaceOf(this, id);
    RegisterLayoutControls();
    // A skin may lay the dialog out; without one the template stands.
    const std::string& own = m_record->qc_szLayoutFile;
    // A layout file named in the record is used only if it exists in the layout folder. Otherwise
    // the name that belongs to the template is taken, so a stale name does not cost the dialog its
    // skin.
    const bool ownExists = !own.empty() && FileExists((ProgramFilePath(kDialogLayoutFolder) + own).c_str());
    const std::string layout = ownExists ? own : QuickConfLayoutName(m_templateId);
    if (LoadDialogLayout(layout.c_str(), false, kDialogLayoutFolder, true))
        SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    // The fader has a window only if the layout made one; without it there is nothing to listen
    // to.
    if (m_fader.GetSafeHwnd())
        m_fader.CZQ_FaderListenerAccu::AddListener(static_cast<CZQ_FaderListener*>(this), 0);
    CenterWindow(AfxGetMainWnd());
    for (auto [button, icon] : {std::pair{IDC_QEX_BROWSE, IDI_FOLDER},
                                {IDC_QEX_PRESET_DELETE, IDI_QEX_DELETE},
                                {IDC_QEX_PRESET_SAVE, IDI_QEX_SAVE}})
        if (CWnd* control = GetControl(button))
            control->SendMessage(BM_SETIMAGE, IMAGE_ICON,
                                 reinterpret_cast<LPARAM>(::LoadIcon(nullptr, MAKEINTRESOURCE(icon))));
    FormatInfo info = MakeFormatInfo(VSI_KIND);
    // Has to be known before SetTransferTarget, which treats one kind specially, and before the
    // preset list, which is opened by kind. A module that does not answer gives -1, which matches
    // no caption and not kDvKind.
    m_exportKind = SUCCEEDED(m_module->GetFormatInfo(&info, nullptr)) ? int32_t(info.vsi_ExportKind) : -1;
    // Only the low byte counts here: flags of 0x100203 give the code 3. Preset list and stored
    // module settings are both looked up with it.
    m_targetCode = m_record->qc_ulWriterFlags & 0xFF;
    SetTransferTarget(m_record->qc_lTransferTarget);
    const uint32_t batch = m_record->qc_ulBatchFlags;
    // Each restriction below overrides what Run took from the record and greys the control. This
    // has to happen before UpdateControls, whose last step shows the members.
    if (batch & QC_RANGE_FORCED) {
        m_range = true;
        Enable(IDC_QEX_RANGE, false);
    }
    if (batch & QC_TARGET_FIXED) {
        Enable(IDC_QEX_TARGET, false);
        Enable(IDC_QEX_BROWSE, false);
    }
    if (batch & QC_NO_SILENT_OVERWRITE) {
        m_overwrite = false;
        Enable(IDC_QEX_OVERWRITE, false);
    }
    if (m_record->qc_ulWriterFlags & QC_NO_SHUTDOWN) {
        m_shutdown = false;
        Enable(IDC_QEX_SHUTDOWN, false);
    }
    // The first fill also composes the target path and looks for the preset that matches the
    // module's state.
    UpdateControls(true);
    if (CWnd* edit = GetControl(IDC_QEX_TARGET)) {
        // Selects the whole path, which leaves the caret at its end, and scrolls there so that the
        // file name of a long path is in view.
        edit->SendMessage(EM_SETSEL, 0, -1);
        edit->SendMessage(EM_SCROLLCARET, 0, 0);
    }
    if (CWnd* ok = GetControl(IDOK))
        GotoDlgCtrl(ok);
    // The focus was placed by hand; TRUE would make Windows move it to the first control in the
    // tab order.
    return FALSE;
}

// The names under which a skin knows the dialog's own objects and the
// controls only a skin adds.
void CExportQuickConfDlg::RegisterLayoutControls()
{
    RegisterControlName("IDC_RESOLUTION", IDC_QEX_SIZE, &m_size, nullptr);
    RegisterControlName("IDC_FRAMERATE", IDC_QEX_RATE, &m_rate, nullptr);
    RegisterControlName("IDC_TARGETRATIO", IDC_QEX_ASPECT, &m_aspect, nullptr);
    RegisterControlName("IDC_PLAYOUT_TYPE", IDC_QEX_TRANSFER, &m_transfer, nullptr);
    RegisterControlName("IDC_QEX_BITRATE_FADER", IDC_QEX_BITRATE_FADER, &m_fader, nullptr);
    // These have no member object behind them, only an id, so the handlers find them through
    // GetControl.
    for (auto [name, id] : {std::pair{"IDC_QEX_DESTINATION_BROWSE", IDC_QEX_DESTINATION_BROWSE},
                            {"IDC_QEX_DESTINATION", IDC_QEX_DESTINATION},
                            {"IDC_QEX_DESTINATION_LABEL", IDC_QEX_DESTINATION_LABEL},
                            {"IDC_QEX_BITRATE_LABEL", IDC_QEX_BITRATE_LABEL},
                            {"IDC_QEX_BITRATE_MIN_LABEL", IDC_QEX_BITRATE_MIN_LABEL},
                            {"IDC_QEX_BITRATE_MAX_LABEL", IDC_QEX_BITRATE_MAX_LABEL},
                            {"IDC_QEX_DEFAULT_FOLDER", IDC_QEX_DEFAULT_FOLDER},
                            {"IDC_QEX_ANTI_FLICKER", IDC_QEX_ANTI_FLICKER}})
        RegisterControlName(name, id, nullptr, nullptr);
}

// A template or skin may leave controls out. A missing one is skipped here and in SetText, which
// is why the callers pass ids without testing them.
void CExportQuickConfDlg::Enable(int id, bool enable)
{
    if (CWnd* control = GetControl(id))
        control->EnableWindow(enable);
}

void CExportQuickConfDlg::SetText(int id, const char* text)
{
    if (CWnd* control = GetControl(id))
        control->SetWindowText(text);
}

// Without such a check box the value stays as it was instead of turning false. A shutdown mode set
// by the caller therefore survives a layout that has no box for it.
void CExportQuickConfDlg::TakeCheck(int id, bool& value)
{
    if (GetControl(id))
        value = IsDlgButtonChecked(id) == BST_CHECKED;
}

void CExportQuickConfDlg::ShowCheck(int id, bool value)
{
    if (GetControl(id))
        CheckDlgButton(id, value ? BST_CHECKED : BST_UNCHECKED);
}

// Brings the typed path and the ticks into the members. ShowMembers writes the members over the
// controls, so input not taken before it is lost. Destination and bit rate are not read here; they
// have handlers of their own.
void CExportQuickConfDlg::TakeControls()
{
    if (CWnd* edit = GetControl(IDC_QEX_TARGET)) {
        CString text;
        edit->GetWindowText(text);
        m_target = text.GetString();
    }
    TakeCheck(IDC_QEX_RANGE, m_range);
    TakeCheck(IDC_QEX_OVERWRITE, m_overwrite);
    TakeCheck(IDC_QEX_SHUTDOWN, m_shutdown);
    TakeCheck(IDC_QEX_ANTI_FLICKER, m_antiFlicker);
}

// The counterpart of TakeControls, and the last step of UpdateControls: a method that changes
// m_target or a tick has to end here for the user to see it.
void CExportQuickConfDlg::ShowMembers()
{
    if (CWnd* edit = GetControl(IDC_QEX_TARGET))
        edit->SetWindowText(m_target.c_str());
    ShowCheck(IDC_QEX_RANGE, m_range);
    ShowCheck(IDC_QEX_OVERWRITE, m_overwrite);
    ShowCheck(IDC_QEX_SHUTDOWN, m_shutdown);
    ShowCheck(IDC_QEX_ANTI_FLICKER, m_antiFlicker);
}

// ---- Video settings -------------------------------------------------------

HRESULT CExportQuickConfDlg::Settings(SettingValue& value, uint32_t request)
{
    // The request joins a setting bit with one operation: test, get or set. The module's answer
    // comes back in the same value, and callers that need real consent compare with S_OK, as a
    // success code such as S_FALSE can also mean no.
    return m_settings ? m_settings->DoWithSettings(&value, request) : E_FAIL;
}

// Takes the value as a copy, so whatever the module writes into it does not reach the caller. Both
// signs are needed: S_OK and the setting's bit still present in sv_Code.
bool CExportQuickConfDlg::Accepts(SettingValue value, uint32_t setting)
{
    return Settings(value, setting | SETTING_OP_TEST) == S_OK && (value.sv_Code & setting);
}

// Without a proper answer everything counts as locked, so the boxes show fixed values rather than
// offer choices the module may not take.
uint32_t CExportQuickConfDlg::ReadLockMask()
{
    SettingValue options = NewValue(SETTING_OPTIONS);
    if (Settings(options, SETTING_OPTIONS | SETTING_OP_TEST) == S_OK && (options.sv_Code & SETTING_OPTIONS))
        return options.sv_Locked;
    return kAllLocked;
}

// Runs after each accepted change, since one setting can alter what the module takes for another.
// Size, rate, stream kind and interlace are listed anew each time. With refill the aspect,
// transfer and preset lists are rebuilt too, the target path is composed afresh and the caption is
// set. The preset list may come after the value boxes because it picks a preset only if its data
// equals the module's state.
void CExportQuickConfDlg::UpdateControls(bool refill)
{
    const uint32_t mask = ReadLockMask();
    // The mask has to be stored before the Fill methods below ask for their locks.
    if (refill || mask != m_lockMask) {
        m_lockMask = mask;
        UpdateValueButtons();
    }
    FillResolutionCombo();
    FillFrameRateCombo();
    FillStreamKindCombo(refill);
    FillInterlaceCombo(refill);
    FillAspectRatioCombo(refill);
    UpdateExtension(refill);
    FillTransferCombo(refill);
    UpdateBitrateControls();
    FillPresetCombo(refill);
    UpdateDescription(refill);
    ShowMembers();
}

// The buttons for typed values follow the locks of their boxes. The advanced button has two
// stages: hidden when the record forbids it, greyed when only the module locks it.
void CExportQuickConfDlg::UpdateValueButtons()
{
    Enable(IDC_QEX_SIZE_CUSTOM, !Locked(kLockSize));
    Enable(IDC_QEX_RATE_CUSTOM, !Locked(kLockRate));
    Enable(IDC_QEX_ASPECT_CUSTOM, !Locked(kLockAspect));
    const bool advanced = !(m_record->qc_ulBatchFlags & QC_NO_ADVANCED);
    if (CWnd* button = GetControl(IDC_QEX_ADVANCED)) {
        button->ShowWindow(advanced ? SW_SHOW : SW_HIDE);
        button->EnableWindow(advanced && !Locked(kLockAdvanced));
    }
}

// With enable false the text becomes the only item of a disabled box, or the box stays empty if
// there is no text. With enable true the list is not touched.
void CExportQuickConfDlg::SetComboFixed(int id, bool enable, const std::string& text)
{
    CComboBox* box = GetCombo(id);
    if (!box)
        return;
    box->EnableWindow(enable);
    if (enable)
        return;
    box->ResetContent();
    if (!text.empty())
        box->SetCurSel(box->AddString(text.c_str()));
}

// Takes the first item with this datum; if there is none, the selection stays as it was and the
// caller decides. The full pointer width is compared, so the datum has to be widened the same way
// as when it was stored.
bool CExportQuickConfDlg::SelectComboData(int id, DWORD_PTR datum)
{
    CComboBox* box = GetCombo(id);
    if (!box)
        return false;
    for (int i = 0; i < box->GetCount(); ++i)
        if (box->GetItemData(i) == datum)
            return box->SetCurSel(i) == i;
    return false;
}

// Works with the index AddString returns, not with the last position, because a sorted box may
// insert elsewhere. False means the text, the datum or the selection did not take.
bool CExportQuickConfDlg::AddComboItem(int id, const std::string& text, DWORD_PTR datum)
{
    CComboBox* box = GetCombo(id);
    if (!box)
        return false;
    const int index = box->AddString(text.c_str());
    return index >= 0 && box->SetItemData(index, datum) != CB_ERR && box->SetCurSel(index) == index;
}

// Offers the standard sizes the module accepts and selects the size it has now. If the size is
// locked or the module fails to answer, the box shows the present size as fixed text.
void CExportQuickConfDlg::FillResolutionCombo()
{
    if (!GetControl(IDC_QEX_SIZE))
        return;
    m_size.ResetContent();
    SettingValue current = NewValue(SETTING_FRAME_SIZE);
    // Asks for the size again rather than using current, because the lambda can run before current
    // has been read.
    const auto fixed = [&] {
        SettingValue v = NewValue(SETTING_FRAME_SIZE);
        const bool known = Settings(v, SETTING_FRAME_SIZE | SETTING_OP_GET) == S_OK && (v.sv_Code & SETTING_FRAME_SIZE);
        SetComboFixed(IDC_QEX_SIZE, false, known ? FormatFrameSizeText(v.sv_Width, v.sv_Height) : std::string());
    };
    if (Locked(kLockSize))
        return fixed();
    const CExportResolutionList sizes;
    for (int32_t i = 0; i < sizes.GetCount(); ++i) {
        SettingValue v = NewValue(SETTING_FRAME_SIZE);
        sizes.GetAt(i, v.sv_Width, v.sv_Height);
        // Copied before the test because the module may change the value it is given; the item has
        // to carry the size that was offered.
        const int32_t w = v.sv_Width, h = v.sv_Height;
        const HRESULT answer = Settings(v, SETTING_FRAME_SIZE | SETTING_OP_TEST);
        // An error ends the listing and fixes the box, while a plain refusal only leaves this size
        // out.
        if (FAILED(answer))
            return fixed();
        if (answer == S_OK && (v.sv_Code & SETTING_FRAME_SIZE))
            m_size.AddItem(FormatFrameSizeText(w, h).c_str(), PackFrameSizeData(w, h));
    }
    if (FAILED(Settings(current, SETTING_FRAME_SIZE | SETTING_OP_GET)))
        return fixed();
    const uint32_t datum = PackFrameSizeData(current.sv_Width, current.sv_Height);
    int index = -1;
    for (int i = 0; i < m_size.GetCount() && index < 0; ++i)
        if (uint32_t(m_size.GetItemData(i)) == datum)
            index = i;
    // A size outside the standard list, typed by hand or set by a preset, gets an item of its own
    // so the box still tells the truth.
    if (index < 0)
        index = m_size.AddItem(FormatFrameSizeText(current.sv_Width, current.sv_Height).c_str(), datum);
    if (index < 0)
        return fixed();
    m_size.SetCurSel(index);
    // With a single item there is nothing to choose, so the box is greyed.
    m_size.EnableWindow(m_size.GetCount() > 1);
}

// Follows the same steps as FillResolutionCombo: test the standard rates, add the accepted ones,
// then select or add the present rate.
void CExportQuickConfDlg::FillFrameRateCombo()
{
    if (!GetControl(IDC_QEX_RATE))
        return;
    m_rate.ResetContent();
    const auto fixed = [&] {
        SettingValue v = NewValue(SETTING_FRAME_RATE);
        const bool known = Settings(v, SETTING_FRAME_RATE | SETTING_OP_GET) == S_OK && (v.sv_Code & SETTING_FRAME_RATE);
        SetComboFixed(IDC_QEX_RATE, false, known ? FormatFrameRateText(v.sv_FrameRate) : std::string());
    };
    if (Locked(kLockRate))
        return fixed();
    double rate = 0;
    // The loop ends when GetStandardFrameRate returns false for an index past its table.
    for (int i = 0; GetStandardFrameRate(i, rate); ++i) {
        SettingValue v = NewValue(SETTING_FRAME_RATE);
        v.sv_FrameRate = rate;
        const HRESULT answer = Settings(v, SETTING_FRAME_RATE | SETTING_OP_TEST);
        if (FAILED(answer))
            return fixed();
        if (answer == S_OK && (v.sv_Code & SETTING_FRAME_RATE))
            m_rate.AddItem(FormatFrameRateText(rate).c_str(), uint32_t(RateValueToData(rate)));
    }
    SettingValue current = NewValue(SETTING_FRAME_RATE);
    if (FAILED(Settings(current, SETTING_FRAME_RATE | SETTING_OP_GET)))
        return fixed();
    int index = -1;
    // Rates are matched by equivalence, not by equal bits, since a rate rebuilt from 32-bit item
    // data need not equal the module's double exactly. A strict test could list the same rate
    // twice.
    for (int i = 0; i < m_rate.GetCount() && index < 0; ++i)
        if (AreFrameRatesEquivalent(RateDataToValue(uint32_t(m_rate.GetItemData(i))), current.sv_FrameRate))
            index = i;
    if (index < 0)
        index = m_rate.AddItem(FormatFrameRateText(current.sv_FrameRate).c_str(),
                               uint32_t(RateValueToData(current.sv_FrameRate)));
    if (index < 0)
        return fixed();
    m_rate.SetCurSel(index);
    m_rate.EnableWindow(m_rate.GetCount() > 1);
}

// The stream-kind and interlace boxes: codes 0 to 2 in the order asked.
void CExportQuickConfDlg::FillStreamKindCombo(bool)
{
    FillCodeCombo(IDC_QEX_STREAMS, SETTING_STREAM_KIND, kLockStreams, &GetStreamKindName);
}

void CExportQuickConfDlg::FillInterlaceCombo(bool)
{
    FillCodeCombo(IDC_QEX_INTERLACE, SETTING_INTERLACE, kLockInterlace, &GetInterlaceModeName);
}

// The stream-kind and interlace boxes list the codes 0 to 2 the module takes,
// in code order.
void CExportQuickConfDlg::FillCodeCombo(int id, uint32_t setting, uint32_t lockBit, std::string (*name)(int32_t))
{
    auto* box = GetCombo(id);
    if (!box)
        return;
    // A pointer to the member lets one loop serve both boxes. A setting other than
    // SETTING_INTERLACE ends up at the stream kind, so a third user of this method needs a case of
    // its own.
    int32_t SettingValue::*field = setting == SETTING_INTERLACE ? &SettingValue::sv_Interlace
                                                                : &SettingValue::sv_StreamKind;
    box->ResetContent();
    SettingValue current = NewValue(setting);
    const HRESULT got = Settings(current, setting | SETTING_OP_GET);
    // For interlace the setting's bit must be present as well; for the stream kind S_OK is enough.
    // This decides only whether the fixed box shows a text.
    const bool known = got == S_OK && (setting != SETTING_INTERLACE || (current.sv_Code & setting));
    const auto fixed = [&] { SetComboFixed(id, false, known ? name(current.*field) : std::string()); };
    if (Locked(lockBit))
        return fixed();
    for (int32_t code = 0; code <= 2; ++code) {
        SettingValue v = NewValue(setting);
        v.*field = code;
        if (Accepts(v, setting))
            box->SetItemData(box->AddString(name(code).c_str()), DWORD_PTR(code));
    }
    if (FAILED(got))
        return fixed();
    const DWORD_PTR datum = DWORD_PTR(current.*field);
    // A present code the module would not accept as a new choice is still added, so that the box
    // shows the real state.
    if (!SelectComboData(id, datum) && !AddComboItem(id, name(current.*field), datum))
        return fixed();
    box->EnableWindow(box->GetCount() > 1);
}

// Unlike the size and rate boxes, this list is kept when refill is false and only the selection is
// worked out again. A foreign ratio added earlier therefore stays in the list until the next
// refill.
void CExportQuickConfDlg::FillAspectRatioCombo(bool refill)
{
    if (!GetControl(IDC_QEX_ASPECT))
        return;
    const auto fixed = [&] {
        SettingValue v = NewValue(SETTING_ASPECT);
        const bool known = Settings(v, SETTING_ASPECT | SETTING_OP_GET) == S_OK && (v.sv_Code & SETTING_ASPECT);
        SetComboFixed(IDC_QEX_ASPECT, false, known ? FormatAspectRatioText(v.sv_AspectRatio) : std::string());
    };
    if (Locked(kLockAspect))
        return fixed();
    if (refill) {
        m_aspect.ResetContent();
        SettingValue options = NewValue(SETTING_OPTIONS);
        // sv_OptionMask tells whether the module offers an aspect of its own, sv_Options further
        // down whether that is switched on. Only the first decides if the automatic item exists.
        if (SUCCEEDED(Settings(options, SETTING_OPTIONS | SETTING_OP_TEST)) &&
            (options.sv_OptionMask & SETTING_OPTION_OWN_ASPECT)) {
            const std::string autoText = StringTableText(kAutoAspect);
            // The plain word steps in when the string table has no text, so the item is never
            // blank.
            m_aspect.AddItem(autoText.empty() ? "Auto" : autoText.c_str(), kAutoAspectDatum);
        }
        double ratio = 0;
        for (int type = 0; GetStandardAspectRatio(type, ratio); ++type) {
            SettingValue v = NewValue(SETTING_ASPECT);
            v.sv_AspectRatio = ratio;
            if (Accepts(v, SETTING_ASPECT))
                m_aspect.AddItem(FormatAspectRatioText(ratio).c_str(), uint32_t(RateValueToData(ratio)));
        }
    }
    SettingValue options = NewValue(SETTING_OPTIONS);
    if (FAILED(Settings(options, SETTING_OPTIONS | SETTING_OP_TEST)))
        return fixed();
    int index = -1;
    // While the module uses its own aspect, the ratio it reports is not looked at and the
    // automatic item is selected. If the list has no such item, the index stays -1 and the box
    // becomes fixed.
    if (options.sv_Options & SETTING_OPTION_OWN_ASPECT) {
        for (int i = 0; i < m_aspect.GetCount() && index < 0; ++i)
            if (uint32_t(m_aspect.GetItemData(i)) == kAutoAspectDatum)
                index = i;
    } else {
        SettingValue current = NewValue(SETTING_ASPECT);
        if (FAILED(Settings(current, SETTING_ASPECT | SETTING_OP_GET)))
            return fixed();
        for (int i = 0; i < m_aspect.GetCount() && index < 0; ++i) {
            const uint32_t datum = uint32_t(m_aspect.GetItemData(i));
            // The mark is excluded first because it is no packed ratio. Close ratios count as the
            // same item, which absorbs the loss from packing.
            if (datum != kAutoAspectDatum && AreValuesNearlyEqual(RateDataToValue(datum), current.sv_AspectRatio))
                index = i;
        }
        if (index < 0)
            index = m_aspect.AddItem(FormatAspectRatioText(current.sv_AspectRatio).c_str(),
                                     uint32_t(RateValueToData(current.sv_AspectRatio)));
    }
    if (index < 0)
        return fixed();
    m_aspect.SetCurSel(index);
    m_aspect.EnableWindow(m_aspect.GetCount() > 1);
}

// Common end of the box handlers. Only S_OK counts as a change; then the settings no longer stand
// for the selected preset, and the other boxes are read again. Passing false keeps the user's
// target folder and name and leaves the preset list alone.
void CExportQuickConfDlg::SetAfterChange(SettingValue& value, uint32_t request)
{
    if (Settings(value, request) != S_OK)
        return;
    MarkUserDefined();
    UpdateControls(false);
}

// Unpacks the item data that FillResolutionCombo packed. An index below zero means nothing is
// selected, and asking for its data would be meaningless.
void CExportQuickConfDlg::OnSizeChange()
{
    TakeControls();
    if (m_size.GetCurSel() < 0)
        return;
    SettingValue v = NewValue(SETTING_FRAME_SIZE);
    UnpackFrameSizeData(uint32_t(m_size.GetItemData(m_size.GetCurSel())), v.sv_Width, v.sv_Height);
    SetAfterChange(v, SETTING_FRAME_SIZE | SETTING_OP_SET);
}

void CExportQuickConfDlg::OnRateChange()
{
    TakeControls();
    if (m_rate.GetCurSel() < 0)
        return;
    SettingValue v = NewValue(SETTING_FRAME_RATE);
    v.sv_FrameRate = RateDataToValue(uint32_t(m_rate.GetItemData(m_rate.GetCurSel())));
    SetAfterChange(v, SETTING_FRAME_RATE | SETTING_OP_SET);
}

void CExportQuickConfDlg::OnInterlaceChange()
{
    TakeControls();
    auto* box = GetCombo(IDC_QEX_INTERLACE);
    if (!box || box->GetCurSel() < 0)
        return;
    SettingValue v = NewValue(SETTING_INTERLACE);
    v.sv_Interlace = SettingCodeFromData(uint32_t(box->GetItemData(box->GetCurSel())));
    SetAfterChange(v, SETTING_INTERLACE | SETTING_OP_SET);
}

void CExportQuickConfDlg::OnStreamsChange()
{
    TakeControls();
    auto* box = GetCombo(IDC_QEX_STREAMS);
    if (!box || box->GetCurSel() < 0)
        return;
    SettingValue v = NewValue(SETTING_STREAM_KIND);
    v.sv_StreamKind = SettingCodeFromData(uint32_t(box->GetItemData(box->GetCurSel())));
    SetAfterChange(v, SETTING_STREAM_KIND | SETTING_OP_SET);
}

// The box covers two module settings: the switch for the module's own aspect and the ratio itself.
// Choosing the automatic item sets the switch and sends no ratio; choosing a ratio clears the
// switch first and then sends the ratio.
void CExportQuickConfDlg::OnAspectChange()
{
    TakeControls();
    if (m_aspect.GetCurSel() < 0) {
        LogPrintf(GetExportLogLevel(), "CExportQuickConfDlg::OnAspectChange: no selection\n");
        return;
    }
    const uint32_t datum = uint32_t(m_aspect.GetItemData(m_aspect.GetCurSel()));
    const bool automatic = datum == kAutoAspectDatum;
    SettingValue options = NewValue(SETTING_OPTIONS);
    HRESULT result = S_OK;
    // A module that does not offer the switch skips this step; the result stays S_OK and the ratio
    // is sent directly.
    if (SUCCEEDED(Settings(options, SETTING_OPTIONS | SETTING_OP_TEST)) &&
        (options.sv_OptionMask & SETTING_OPTION_OWN_ASPECT)) {
        options.sv_Options = automatic ? SETTING_OPTION_OWN_ASPECT : 0;
        // The test call filled the mask with what the module offers. It is narrowed to the one
        // option meant here, and the code is set again because the module may have changed it.
        options.sv_OptionMask = SETTING_OPTION_OWN_ASPECT;
        options.sv_Code = SETTING_OPTIONS;
        result = Settings(options, SETTING_OPTIONS | SETTING_OP_SET);
    }
    if (SUCCEEDED(result) && !automatic) {
        SettingValue v = NewValue(SETTING_ASPECT);
        v.sv_AspectRatio = RateDataToValue(datum);
        result = Settings(v, SETTING_ASPECT | SETTING_OP_SET);
    }
    if (FAILED(result))
        LogPrintf(GetExportLogLevel(), "CExportQuickConfDlg::OnAspectChange: 0x%08x\n", unsigned(result));
    // Reached after a failure too: the first of the two steps may have worked, and the refresh
    // shows what the module holds now.
    MarkUserDefined();
    UpdateControls(false);
}

// Starts from the module's present size, not from the box, which may have no selection. Cancel in
// the inner dialog leaves the module untouched.
void CExportQuickConfDlg::OnEditResolution()
{
    TakeControls();
    SettingValue v = NewValue(SETTING_FRAME_SIZE);
    if (FAILED(Settings(v, SETTING_FRAME_SIZE | SETTING_OP_GET)))
        return;
    int width = v.sv_Width, height = v.sv_Height;
    CExportQuickConfResDlg dialog(this);
    if (dialog.Edit(width, height) != IDOK)
        return;
    SettingValue typed = NewValue(SETTING_FRAME_SIZE);
    typed.sv_Width = width;
    typed.sv_Height = height;
    Settings(typed, SETTING_FRAME_SIZE | SETTING_OP_SET);
    // The module may settle on another size than the one typed. Reading it back reveals that: if
    // 721 x 577 was typed and 720 x 576 comes back, the user is told, and the box then shows 720 x
    // 576.
    SettingValue now = NewValue(SETTING_FRAME_SIZE);
    if (Settings(now, SETTING_FRAME_SIZE | SETTING_OP_GET) == S_OK &&
        (now.sv_Width != width || now.sv_Height != height))
        ShowMessage(StringTableText(kSizeNotSupported).c_str());
    MarkUserDefined();
    UpdateControls(false);
}

// Shared by frame rate and aspect ratio. The member pointer picks the field, the edit function
// asks the user and returns false on Cancel. After the set request UpdateControls reads the
// module, so the box shows the value it really holds.
void CExportQuickConfDlg::EditDecimal(uint32_t setting, bool (*edit)(double&), double SettingValue::*field)
{
    TakeControls();
    SettingValue v = NewValue(setting);
    if (FAILED(Settings(v, setting | SETTING_OP_GET)))
        return;
    double value = v.*field;
    if (!edit(value))
        return;
    SettingValue typed = NewValue(setting);
    typed.*field = value;
    Settings(typed, setting | SETTING_OP_SET);
    MarkUserDefined();
    UpdateControls(false);
}

void CExportQuickConfDlg::OnEditFrameRate()
{
    // The lambda must not capture anything, because EditDecimal takes a plain function pointer.
    EditDecimal(
        SETTING_FRAME_RATE, [](double& value) { return CExportQuickConfFrameRateDlg().Edit(value) == IDOK; },
        &SettingValue::sv_FrameRate);
}

void CExportQuickConfDlg::OnEditAspectRatio()
{
    EditDecimal(
        SETTING_ASPECT, [](double& value) { return CExportQuickConfAspectRatioDlg().Edit(value) == IDOK; },
        &SettingValue::sv_AspectRatio);
}

// The flag is tested again although UpdateValueButtons hides the button for it, so the settings
// dialog stays closed however the command arrives.
void CExportQuickConfDlg::OnAdvanced()
{
    if (m_record->qc_ulBatchFlags & QC_NO_ADVANCED)
        return;
    TakeControls();
    // UpdateControls(true) composes a new target path, which would discard the one the user typed.
    // The kept path goes back afterwards, and CheckTargetPath gives it the current extension at
    // OK.
    const std::string kept = m_target;
    if (m_settings->ShowSettingsDialog(m_hWnd, nullptr, 0, m_record->qc_ulWriterFlags) == S_OK)
        MarkUserDefined();
    UpdateControls(true);
    m_target = kept;
    ShowMembers();
}

// ---- Transfer target ------------------------------------------------------

bool CExportQuickConfDlg::SetTransferTarget(int32_t code)
{
    if (!m_record)
        return false;
    // The module has to take the code first. If it has no parameter interface or refuses, the
    // record keeps its old target and both stay in step. For other export kinds the code goes to
    // the record alone.
    if (m_exportKind == kDvKind &&
        (!m_parameters || m_parameters->SetParameter(kTransferParameter, 13, &code, sizeof code, 0) != S_OK))
        return false;
    m_record->qc_lTransferTarget = code;
    return true;
}

// A missing interface, a failed call and a value of zero all count as no support. Type and size
// are passed by address along with the value.
bool CExportQuickConfDlg::SupportsHdTransfer()
{
    uint32_t type = 5, size = 4, value = 0;
    return m_parameters && SUCCEEDED(m_parameters->GetParameter(kHdTransferParameter, &type, &value, &size, 0)) &&
           value != 0;
}

// Lists the transfers that the job allows and the module can do, then selects the present one.
// Anything that leaves nothing to select ends in the failure case: target 0, destination row off
// and a greyed box with the text for no transfer.
void CExportQuickConfDlg::FillTransferCombo(bool refill)
{
    if (!GetControl(IDC_QEX_TRANSFER))
        return;
    const auto failure = [&] {
        m_record->qc_lTransferTarget = 0;
        ShowDestinationRow();
        SetComboFixed(IDC_QEX_TRANSFER, false, StringTableText(kNoTransfer));
    };
    if (!m_module)
        return failure();
    int32_t current = 0;
    uint32_t type = 13, size = 4;
    // If the module knows its transfer code, that code replaces the one in the record, so a change
    // the module did not take disappears from the box here.
    if (m_parameters && SUCCEEDED(m_parameters->GetParameter(kTransferParameter, &type, &current, &size, 0)))
        m_record->qc_lTransferTarget = current;
    if (refill) {
        uint32_t offered = m_record->qc_ulAllowedTransfers;
        // Example: 0x90 allows 128 and 16. Without HD support bit 128 is cleared, and 0x10 leaves
        // only transfer 16 on offer.
        if (!SupportsHdTransfer())
            offered &= ~128u;
        m_transfer.ResetContent();
        // With no known transfer allowed, not even the item for no transfer is added; the
        // selection below then fails and the box is greyed. A mask of 48 gives three items: 0, 16
        // and 32.
        if (offered & 0x1FFF) {
            m_transfer.AddItem(StringTableText(kNoTransfer).c_str(), 0);
            for (const TransferEntry& t : kTransfers)
                if ((offered & uint32_t(t.code)) && !StringTableText(t.text).empty())
                    m_transfer.AddItem(StringTableText(t.text).c_str(), uint32_t(t.code));
        }
    }
    // The code goes through uint32_t because the items were stored that way; a negative code would
    // otherwise be sign-extended and match nothing.
    if (!SelectComboData(IDC_QEX_TRANSFER, DWORD_PTR(uint32_t(m_record->qc_lTransferTarget))))
        return failure();
    ShowDestinationRow();
    m_transfer.EnableWindow(TRUE);
}

// Only a transfer to a folder has a destination to show.
void CExportQuickConfDlg::ShowDestinationRow()
{
    const bool folder = TakesDestination(m_record->qc_lTransferTarget);
    for (int id : {IDC_QEX_DESTINATION_BROWSE, IDC_QEX_DESTINATION, IDC_QEX_DESTINATION_LABEL})
        Enable(id, folder);
    // Only the display is blanked. m_destination keeps the folder, so it reappears when the user
    // returns to a folder transfer.
    SetText(IDC_QEX_DESTINATION, folder ? m_destination.c_str() : "");
}

void CExportQuickConfDlg::OnDestinationEdited()
{
    CWnd* edit = GetControl(IDC_QEX_DESTINATION);
    // For other transfers the field is blank, and reading it would overwrite the remembered folder
    // with nothing.
    if (!edit || !TakesDestination(m_record->qc_lTransferTarget))
        return;
    CString text;
    edit->GetWindowText(text);
    m_destination = text.GetString();
    FillTransferCombo(false);
}

void CExportQuickConfDlg::OnBrowseDestination()
{
    char folder[4096] = {};
    // The buffer is larger than what the job can store; CheckTransferDestination refuses a folder
    // that is too long at OK.
    if (GetRequesterServices().AskDirectory(0, 0, "", folder, sizeof folder)) {
        m_destination = folder;
        FillTransferCombo(false);
    }
}

// No selection and an unknown code both become 0, no transfer. The refill afterwards shows the
// code in force, so a choice the module refused jumps back.
void CExportQuickConfDlg::OnTransferChange()
{
    TakeControls();
    const int selected = m_transfer.GetCurSel();
    const int32_t datum = selected < 0 ? 0 : int32_t(m_transfer.GetItemData(selected));
    SetTransferTarget(IsTransferCode(datum) ? datum : 0);
    FillTransferCombo(false);
}

// ---- Target file ----------------------------------------------------------

std::string CExportQuickConfDlg::BuildTargetPath(bool usePreferred) const
{
    // The name comes from one of two sources. With QC_NAME_FROM_FILE it is the record's file name,
    // and the preferred path is used whatever the caller passed. Otherwise it is the project's
    // file name, or an empty one without a project, and usePreferred decides.
    const std::string fallback = ExportFolderPath();
    if (m_record->qc_ulFlagsHigh & QC_NAME_FROM_FILE)
        return CExportFileDlgHelper::ComposeTargetPath(fallback, m_record->qc_szFileName, m_extension, m_incomingTarget,
                                                       true);
    const char* project = m_record->qc_pProject ? m_record->qc_pProject->pi_FileName : "";
    return CExportFileDlgHelper::ComposeTargetPath(fallback, project, m_extension, m_incomingTarget, usePreferred);
}

// The job's default extension wins over the module's. With refill the whole path is composed
// again; without it only the ending changes, so "D:/a/trip.avi" becomes "D:/a/trip.mpg" and the
// user's folder and name remain.
void CExportQuickConfDlg::UpdateExtension(bool refill)
{
    std::string extension = m_record->qc_szDefaultExtension;
    if (extension.empty()) {
        FormatInfo info = MakeFormatInfo(VSI_EXTENSION);
        // The length is bounded by the field, so a text that fills it without a closing zero is
        // not read past its end.
        if (SUCCEEDED(m_module->GetFormatInfo(&info, nullptr)))
            extension.assign(info.vsi_Extension, strnlen(info.vsi_Extension, sizeof info.vsi_Extension));
    }
    // With no extension from either source, the previous one and the path stay as they are.
    if (extension.empty())
        return;
    m_extension = extension;
    if (refill)
        m_target = BuildTargetPath(true);
    else
        CExportFileDlgHelper::SetExtension(m_target, m_extension);
    ShowMembers();
}

// The job's record holds 259 characters of a destination folder too.
bool CExportQuickConfDlg::CheckTransferDestination()
{
    // A transfer without a folder passes at once, because OnOK does not store the destination
    // then.
    if (!TakesDestination(m_record->qc_lTransferTarget) || m_destination.size() <= EXPORT_TARGET_MAX_CHARS)
        return true;
    ShowPathTooLong(m_destination, IDC_QEX_DESTINATION);
    return false;
}

// Serves target and destination alike and puts the focus on the field to be corrected.
void CExportQuickConfDlg::ShowPathTooLong(const std::string& path, int editId)
{
    ReportPathTooLong(path);
    if (CWnd* edit = GetControl(editId))
        GotoDlgCtrl(edit);
}

// The extension comes first because it can lengthen the path: 257 characters plus ".mpg" make 261
// and have to fail the length test. The question about replacing a file comes last, so it is not
// asked for a path that is refused anyway.
bool CExportQuickConfDlg::CheckTargetPath()
{
    ForceFileExtension(m_target, m_extension);
    if (m_target.size() > EXPORT_TARGET_MAX_CHARS) {
        // The job's record holds 259 characters: a longer path is refused
        // rather than cut into another path.
        ShowPathTooLong(m_target, IDC_QEX_TARGET);
        return false;
    }
    const char* project = m_record->qc_pProject ? m_record->qc_pProject->pi_FileName : "";
    const std::string fallback = ExportFolderPath();
    if (CExportFileDlgHelper::CheckPathAndSetFocusIfWrong(GetControl(IDC_QEX_TARGET), fallback, project, m_extension,
                                                          m_target) != S_OK) {
        LogPrintf(GetExportLogLevel(), "CExportFileDlgHelper::CheckPathAndSetFocusIfWrong failed!\n");
        return false;
    }
    if (!CExportFileDlgHelper::MayReplaceFile(m_target, m_overwrite)) {
        LogPrintf(GetExportLogLevel(), "CExportFileDlgHelper::MayReplaceFile == FALSE!\n");
        return false;
    }
    return true;
}

// Reads qc_lRangeMode from the record, so OnOK has to store the user's range before calling this;
// the check would otherwise measure the wrong stretch.
bool CExportQuickConfDlg::CheckTargetDiskSpace()
{
    const HRESULT r = CheckAvailableDiscSpace(m_record->qc_pProject, m_module, m_target.c_str(),
                                              m_record->qc_lRangeMode == EXPORT_RANGE_MARKERS);
    if (r == S_OK)
        return true;
    // A positive code or the disk-full error leaves the decision to the user: button 0 ignores the
    // shortage, button 1 goes back to the dialog. Another answer, or another error from the check,
    // is thrown and caught in OnOK, which then keeps the dialog open.
    if (r > 0 || r == VID_E_EXP_DISK_FULL) {
        const int32_t buttons[] = {int32_t(kIgnoreButton), int32_t(kExportCancelButton)};
        const int answer = GetRequesterServices().AskMessage(kShortDiskSpace, buttons, 2,
                                                             "DONT_SHOW_AGAIN_SHORT_DISKSPACE");
        if (answer == 0)
            return true;
        if (answer == 1)
            return false;
        ThrowInfoException(E_FAIL, "CExportQuickConfDlg", __LINE__);
    }
    ThrowInfoException(r, "CExportQuickConfDlg", __LINE__);
}

// Only S_OK lets the export go on; another success code stops OnOK quietly, an error stops it
// through the exception.
bool CExportQuickConfDlg::CheckSmartRender()
{
    int32_t switchToCopy = 0, copyChosen = 0;
    const HRESULT r = CheckProjectSmartRenderMode(m_record->qc_pProject, m_module, &switchToCopy, &copyChosen, false);
    if (FAILED(r))
        ThrowInfoException(r, "CExportQuickConfDlg", __LINE__);
    // The two marks land in different halves of the job's 64-bit flags: 0x1000 in the low word is
    // bit 12, 0x20 in the high word is bit 37 once RunQuickConfiguration joins them.
    if (switchToCopy == 1)
        m_record->qc_ulFlagsLow |= 0x1000;
    if (copyChosen == 1)
        m_record->qc_ulFlagsHigh |= 0x20;
    return r == S_OK;
}

void CExportQuickConfDlg::OnBrowseTarget()
{
    TakeControls();
    CExportFileDlgHelper::BrowseTargetFile(m_target, m_extension, m_record->qc_uFilterTextId);
    ShowMembers();
}

void CExportQuickConfDlg::OnDefaultFolder()
{
    TakeControls();
    // Only the file name survives: "D:/clips/trip.avi" becomes "trip.avi" in the export folder.
    m_target = ExportFolderPath() + std::filesystem::path(m_target).filename().string();
    if (CWnd* edit = GetControl(IDC_QEX_TARGET))
        GotoDlgCtrl(edit);
    ShowMembers();
}

// ---- Bit rate and description ---------------------------------------------

double CExportQuickConfDlg::GetExportSeconds() const
{
    // Gives the length as samples divided by samples per second: 480000 at 48000 are 10 seconds.
    // Without a project or a sample rate the result is -1, which the callers treat as unknown.
    ProjektInfo* project = m_record->qc_pProject;
    if (!project)
        return -1.0;
    int32_t start = 0, length = 0;
    if (m_range)
        GetExportRangeText(project, &start, &length, true, true);
    // An empty range with a start at or after 0 counts as the whole project. With a negative start
    // the length stays as reported, so zero or less can come out; OnFitToSize tests for that.
    if (!m_range || (length <= 0 && start >= 0))
        length = GetProjektEnd(project, true);
    return project->pi_Periods > 0 ? double(length) / project->pi_Periods : -1.0;
}

// -1 means unknown; the size line and the proposed size appear only for values above 0.
int64_t CExportQuickConfDlg::EstimatedSize() const
{
    return m_record->qc_pProject ? m_bitrate.EstimateFileSize(GetExportSeconds(), ExportSizeOverhead(m_exportKind))
                                 : -1;
}

// Reads the rate back from the module each time, so after Apply the fader and the number show what
// it took rather than what was asked.
void CExportQuickConfDlg::UpdateBitrateControls()
{
    m_bitrate = ExportBitrate::Read(m_rates);
    const bool row = m_bitrate.mode != ExportBitrate::None;
    // Fitting to a size needs a module that controls video and audio together, and a job that does
    // not forbid it. The typed bit rate follows the same condition, while the fader needs only
    // some rate control.
    const bool fitting = m_bitrate.mode == ExportBitrate::VideoAndAudio && !(m_record->qc_ulBatchFlags & QC_NO_FITTING);
    if (row && m_fader.GetSafeHwnd() && GetControl(IDC_QEX_BITRATE_FADER)) {
        m_fader.SetRange(long(m_bitrate.minimum), long(m_bitrate.maximum), long(m_bitrate.defaultValue));
        m_fader.SetPos(long(m_bitrate.total), FALSE, FALSE);
    }
    for (int id : {IDC_QEX_BITRATE_FADER, IDC_QEX_BITRATE_LABEL, IDC_QEX_BITRATE_MIN_LABEL, IDC_QEX_BITRATE_MAX_LABEL})
        Enable(id, row);
    Enable(IDC_QEX_FIT_SIZE, fitting);
    Enable(IDC_QEX_BITRATE_UNIT, row);
    SetText(IDC_QEX_BITRATE_UNIT, m_bitrate.mode == ExportBitrate::VideoAndAudio
                                      ? StringTableText(kUnitVideoAndAudio).c_str()
                                  : row ? StringTableText(kUnitSingle).c_str()
                                        : "");
    Enable(IDC_QEX_BITRATE, fitting);
    char text[32] = {};
    // The combined rate is shown in whole size units, so a total of 4.4 units reads 4. In the
    // other modes the module's number appears unchanged.
    if (m_bitrate.mode == ExportBitrate::VideoAndAudio)
        std::snprintf(text, sizeof text, "%d", int(std::lround(double(m_bitrate.total) / EXPORT_SIZE_UNIT)));
    else if (row)
        std::snprintf(text, sizeof text, "%u", m_bitrate.total);
    SetText(IDC_QEX_BITRATE, text);
}

void CExportQuickConfDlg::OnBitrateEdited()
{
    if (m_bitrate.mode == ExportBitrate::None)
        return;
    CString text;
    if (CWnd* edit = GetControl(IDC_QEX_BITRATE))
        edit->GetWindowText(text);
    // Turns the displayed units back into the module's scale. The product is formed in 64 bits, so
    // a long typed number reaches the limits in BitrateChanged instead of wrapping round.
    BitrateChanged(int64_t(EXPORT_SIZE_UNIT) * LeadingNumber(text.GetString()));
}

void CExportQuickConfDlg::OnFaderPositionChanged(const CZQ_Sender& sender, long position, int)
{
    if (sender.m_nID == IDC_QEX_BITRATE_FADER && m_bitrate.mode != ExportBitrate::None)
        BitrateChanged(position);
}

// Both the fader and the typed number arrive here. The new total goes to the module, is read back,
// and the description follows because the estimated size depends on it.
void CExportQuickConfDlg::BitrateChanged(int64_t total)
{
    // std::clamp is undefined when the lower bound exceeds the upper one, so limits in the wrong
    // order are not applied.
    if (m_bitrate.minimum <= m_bitrate.maximum)
        total = std::clamp<int64_t>(total, m_bitrate.minimum, m_bitrate.maximum);
    // An unchanged rate stops here. The preset therefore stays selected, and a fader that reports
    // the position it was just given starts no new round.
    if (uint32_t(total) == m_bitrate.total)
        return;
    m_bitrate.total = uint32_t(total);
    m_bitrate.Apply(m_rates);
    UpdateBitrateControls();
    UpdateDescription(false);
    MarkUserDefined();
}

void CExportQuickConfDlg::OnFitToSize()
{
    const double seconds = GetExportSeconds();
    // An empty range or a project without a sample rate has no length to
    // spread a size over.
    if (m_bitrate.mode != ExportBitrate::VideoAndAudio || !(seconds > 0)) {
        ShowMessageId(1024, MB_OK);
        return;
    }
    const int64_t estimate = EstimatedSize();
    // The present estimate, in size units, is proposed as a starting point; an unknown size
    // proposes 0.
    double value = estimate > 0 ? std::round(double(estimate) / EXPORT_SIZE_UNIT) : 0;
    if (!GetRequesterServices().AskNumberValue(&value, kSizeEntryTitle, 0, kSizeEntryLabel, 0, 1e9))
        return;
    // Zero means the rate was fitted. Message 1024 ends the attempt, while with another message
    // the user is told and the rate that was found is still applied. The limit of 1e9 in the entry
    // box keeps the value within 32 bits.
    if (const UINT message = m_bitrate.FitToSize(uint32_t(std::max(0.0, value)), seconds,
                                                 ExportSizeOverhead(m_exportKind))) {
        ShowMessageId(message, MB_OK);
        if (message == 1024)
            return;
    }
    m_bitrate.Apply(m_rates);
    UpdateBitrateControls();
    UpdateDescription(false);
    MarkUserDefined();
    GetUsageCounterServices().CountUse("UseFitToStick", "MODULES", 0, 1, 0);
}

// The tick has to be taken first: GetExportSeconds reads m_range, and the estimated size in the
// description depends on it.
void CExportQuickConfDlg::OnRangeClicked()
{
    TakeControls();
    UpdateDescription(false);
}

void CExportQuickConfDlg::UpdateDescription(bool refill)
{
    FormatInfo info = MakeFormatInfo(VSI_DESCRIPTION | VSI_KIND);
    std::string text;
    const bool answered = SUCCEEDED(m_module->GetFormatInfo(&info, nullptr));
    if (answered)
        text.assign(info.vsi_Description, strnlen(info.vsi_Description, sizeof info.vsi_Description));
    // The caption depends on the export kind, so it is set only on a full refill. A module that
    // does not answer gives -1.
    if (refill)
        UpdateCaption(answered ? int32_t(info.vsi_ExportKind) : -1);
    const int64_t estimate = EstimatedSize();
    // An unknown or empty size leaves the line out, so no zero or negative size is shown.
    if (estimate > 0)
        text += "\r\n" + StringTableText(kSizeLine) + SizeText(estimate);
    SetText(IDC_QEX_DESCRIPTION, text.c_str());
}

// A caption in the record wins over the table. An unknown kind keeps text 8120; that includes -1,
// which turns into 0xFFFFFFFF and matches no entry.
void CExportQuickConfDlg::UpdateCaption(int32_t exportKind)
{
    std::string caption = m_record->qc_szCaption;
    if (caption.empty()) {
        UINT id = 8120;
        for (const CaptionEntry& c : kCaptions)
            if (c.kind == uint32_t(exportKind))
                id = c.text;
        caption = StringTableText(id);
    }
    if (!caption.empty())
        SetWindowText((m_captionPrefix + caption).c_str());
}

// ---- Presets --------------------------------------------------------------

void CExportQuickConfDlg::FillPresetCombo(bool refill)
{
    // The list is built only on a refill. Item data holds the preset's index, because the position
    // in the box can differ from it: presets without a name are skipped and the user-defined item
    // may be present.
    auto* box = GetCombo(IDC_QEX_PRESET);
    if (!box || !refill)
        return;
    box->ResetContent();
    m_presets.Init(uint32_t(m_exportKind), m_targetCode, 0);
    for (int i = 0; i < m_presets.GetCount(); ++i) {
        std::string name;
        if (SUCCEEDED(m_presets.GetPresetName(i, &name, 0)))
            box->SetItemData(box->AddString(name.c_str()), DWORD_PTR(i));
    }
    // The search runs before SelectPreset clears qc_szCurrentPreset, one of the two paths it looks
    // for.
    SelectPreset(FindCurrentPreset());
}

// Returns a position in the box, not a preset index, or -1. The path alone is not enough: the
// preset's data has to equal the module's state byte for byte, so a preset whose settings were
// changed since counts as user-defined.
int CExportQuickConfDlg::FindCurrentPreset()
{
    auto* box = GetCombo(IDC_QEX_PRESET);
    // The first call with no buffer only asks for the size, the second fetches the state. A size
    // of 0 leaves nothing to compare.
    uint64_t size = 0;
    if (!box || FAILED(m_status->GetStatus(nullptr, &size, 0)) || size == 0)
        return -1;
    std::vector<BYTE> state(size), preset(size);
    if (FAILED(m_status->GetStatus(state.data(), &size, 0)))
        return -1;
    // The path from the job's configuration is tried before the last one used.
    for (const std::string* candidate : {&m_record->qc_szPresetPath, &m_record->qc_szCurrentPreset}) {
        if (candidate->empty())
            continue;
        for (int i = 0; i < box->GetCount(); ++i) {
            const int index = int(box->GetItemData(i));
            if (index == kNoPreset)
                continue;
            SExportPresetData record{};
            uint32_t got = uint32_t(preset.size());
            // The cheap path comparison, which ignores case, comes before the data is loaded. The
            // length test matters because the buffer is reused and a shorter preset would leave
            // old bytes at its end.
            if (SUCCEEDED(m_presets.GetPresetRecord(index, &record, 0)) &&
                strcasecmp(record.epd_szPath, candidate->c_str()) == 0 &&
                SUCCEEDED(m_presets.GetPresetData(index, preset.data(), &got, 0)) && got == state.size() &&
                preset == state)
                return i;
        }
    }
    return -1;
}

// Takes a position in the box; -1, the user-defined item and a preset that cannot be read or
// applied all end as user-defined. The remembered path is cleared first and set only after the
// module took the preset, so the caller never gets the name of one that failed.
void CExportQuickConfDlg::SelectPreset(int index)
{
    auto* box = GetCombo(IDC_QEX_PRESET);
    m_record->qc_szCurrentPreset.clear();
    const int preset = box && index >= 0 ? int(box->GetItemData(index)) : kNoPreset;
    SExportPresetData record{};
    if (preset != kNoPreset && SUCCEEDED(m_presets.GetPresetRecord(preset, &record, 0))) {
        ShowPresetItem(box, preset);
        // Presets marked as factory or read-only cannot be deleted from here.
        Enable(IDC_QEX_PRESET_DELETE, !(record.epd_ulFlags & (PRESET_FACTORY | PRESET_READ_ONLY)));
        if (SUCCEEDED(m_presets.ApplyPreset(preset, m_module, 0))) {
            m_record->qc_szCurrentPreset = record.epd_szPath;
            return;
        }
    }
    ShowPresetItem(box, kNoPreset);
    Enable(IDC_QEX_PRESET_DELETE, false);
}

// A drop-down list shows only its items: user-defined settings are an item
// of their own, there while no preset is selected.
void CExportQuickConfDlg::ShowPresetItem(CComboBox* box, int preset)
{
    if (!box)
        return;
    const auto find = [box](int datum) {
        for (int i = 0; i < box->GetCount(); ++i)
            if (int(box->GetItemData(i)) == datum)
                return i;
        return -1;
    };
    if (preset != kNoPreset) {
        // Deleting the item moves the ones after it up, so the position to select is looked up
        // again below.
        if (const int own = find(kNoPreset); own >= 0)
            box->DeleteString(UINT(own));
    } else if (find(kNoPreset) < 0) {
        box->SetItemData(box->AddString(StringTableText(kUserDefined).c_str()), DWORD_PTR(kNoPreset));
    }
    box->SetCurSel(find(preset));
}

// A preset can change any setting, so all lists are rebuilt. The preset box then finds its
// selection again through the path SelectPreset has just stored.
void CExportQuickConfDlg::OnPresetChange()
{
    auto* box = GetCombo(IDC_QEX_PRESET);
    SelectPreset(box ? box->GetCurSel() : -1);
    UpdateControls(true);
}

void CExportQuickConfDlg::OnSavePreset()
{
    auto* box = GetCombo(IDC_QEX_PRESET);
    SExportPresetData selected{};
    // Read before the list is filled again, while the item data still belongs to the preset the
    // user sees.
    if (box && box->GetCurSel() >= 0)
        m_presets.GetPresetRecord(int(box->GetItemData(box->GetCurSel())), &selected, 0);
    m_record->qc_szCurrentPreset.clear();
    char path[260];
    // Save receives the selected preset's path in a writable buffer, and whatever path stands
    // there afterwards identifies the saved preset below.
    std::snprintf(path, sizeof path, "%s", selected.epd_szPath);
    const HRESULT saved = m_presets.Save(path, m_module, 0);
    FillPresetCombo(true);
    if (saved == S_OK && box) {
        // The list has just been rebuilt, so the preset is found by its path, not its old
        // position. It is only shown and not applied, because the module already has these
        // settings.
        for (int i = 0; i < box->GetCount(); ++i) {
            SExportPresetData record{};
            const int preset = int(box->GetItemData(i));
            if (preset != kNoPreset && SUCCEEDED(m_presets.GetPresetRecord(preset, &record, 0)) &&
                strcasecmp(record.epd_szPath, path) == 0) {
                m_record->qc_szCurrentPreset = path;
                ShowPresetItem(box, preset);
                Enable(IDC_QEX_PRESET_DELETE, !(record.epd_ulFlags & (PRESET_FACTORY | PRESET_READ_ONLY)));
                return;
            }
        }
    }
    SelectPreset(-1);
}

void CExportQuickConfDlg::OnDeletePreset()
{
    auto* box = GetCombo(IDC_QEX_PRESET);
    if (!box || box->GetCurSel() < 0)
        return;
    const int item = box->GetCurSel();
    // The user-defined item is no stored preset, so there is nothing to delete.
    if (int(box->GetItemData(item)) == kNoPreset)
        return;
    // After a failure the list is read again, as it may no longer match what is stored.
    if (FAILED(m_presets.DeletePreset(int(box->GetItemData(item))))) {
        FillPresetCombo(true);
        return;
    }
    box->DeleteString(UINT(item));
    // The module keeps its settings; with their preset gone they are shown as user-defined.
    SelectPreset(-1);
}

// The help topic follows from the template: id 100 would open 0x20064.
void CExportQuickConfDlg::OnHelp() { GetShellServices().ShowHelpTopic(kHelpContextBase + m_templateId); }

// ---- OK and Reset ---------------------------------------------------------

void CExportQuickConfDlg::OnOK()
{
    TakeControls();
    // An explicit range cannot be expressed by the check box, so it is kept. The mode is stored
    // before the checks because the disk space check reads it.
    if (m_record->qc_lRangeMode != EXPORT_RANGE_EXPLICIT)
        m_record->qc_lRangeMode = m_range ? EXPORT_RANGE_MARKERS : EXPORT_RANGE_WHOLE;
    bool passed = false;
    try {
        // The checks stop at the first one that fails, so the user deals with one problem at a
        // time. An exception leaves passed false, which keeps the dialog open as a failed check
        // does.
        passed = CheckTargetPath() && CheckTargetDiskSpace() && CheckSmartRender();
    } catch (const CInfoException& e) {
        LogPrintf(GetExportLogLevel(), "CExportQuickConfDlg::OnOK: %s\n", e.GetText());
    }
    if (!passed || !CheckTransferDestination()) {
        // The path check may have changed the extension, so the fields are shown again. Without
        // the base class's OnOK the dialog stays open.
        ShowMembers();
        return;
    }
    m_record->qc_lShutdownMode = m_shutdown ? 1 : 0;
    // The computer goes down after the export: the disc project is kept first.
    if (m_shutdown)
        if (ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject())
            GetDiscServices().SaveProject(disc);
    // From here the remaining answers go into the record; a refused OK does not get this far.
    m_record->qc_lOverwrite = m_overwrite ? 1 : 0;
    m_record->qc_szFileName = m_target;
    m_record->qc_bAntiFlicker = m_antiFlicker ? 1 : 0;
    // For other transfers the caller's destination stays in the record.
    if (TakesDestination(m_record->qc_lTransferTarget))
        m_record->qc_szTransferDestination = m_destination;
    CZQPako_BeautyDialog::OnOK();
}

void CExportQuickConfDlg::OnReset()
{
    TakeControls();
    const uint32_t flags = m_record->qc_ulWriterFlags;
    // The caller's stored settings are the first choice. If there are none, or the module refuses
    // them, a null state with the target code and an extra flag is sent instead.
    if (!m_record->qc_pPresetBlob || m_record->qc_ulPresetBlobSize == 0 ||
        FAILED(m_status->SetStatus(m_record->qc_pPresetBlob, m_record->qc_ulPresetBlobSize, flags)))
        m_status->SetStatus(nullptr, 0, (flags & 0xFF) | 0x100000);
    CExportFileDlgHelper::SetExtension(m_target, m_extension);
    // Without the incoming name BuildTargetPath can no longer return to the caller's path. This
    // has to come before both the call below and the one UpdateControls makes through
    // UpdateExtension.
    m_incomingTarget.clear();
    m_target = BuildTargetPath(false);
    // Goes back to the target the caller started with, since the record's own field has followed
    // the user's choices. The destination can come straight from the record, as OnOK writes it
    // only on success.
    SetTransferTarget(m_record->qc_lCallerTransferTarget);
    m_destination = m_record->qc_szTransferDestination;
    // A forced range stays ticked, because its disabled box gives the user no way to set it again.
    if (!(m_record->qc_ulBatchFlags & QC_RANGE_FORCED))
        m_range = false;
    m_overwrite = m_shutdown = m_antiFlicker = false;
    DeleteModuleSettings(uint32_t(m_exportKind), m_targetCode);
    // Shows the module's settings after the reset and looks for a matching preset again.
    UpdateControls(true);
}

// ---- The export engine's entry --------------------------------------------

namespace {

// Moves the job into a record, runs the dialog and copies the answers back. OK gives S_OK, Cancel
// gives S_FALSE, so a caller has to compare with S_OK rather than test for success.
HRESULT RunQuickConfiguration(QuickConfigRequest* request)
{
    if (!request || !request->job || !request->module)
        return E_POINTER;
    ExportParams& job = *request->job;
    ExportQuickConfRecord record;
    record.qc_pProject = job.ep_pProject;
    record.qc_pExporter = request->module;
    record.qc_uFilterTextId = job.ep_uFilterTextId;
    record.qc_szFileName = job.ep_szFileName;
    record.qc_szDefaultExtension = job.ep_szDefaultExtension;
    // A std::string must not be built from a null pointer, so missing texts become empty ones here
    // and for the last preset.
    record.qc_szCaption = request->caption ? request->caption : "";
    record.qc_szPresetPath = job.ep_EasyConfig.ec_PresetPath;
    record.qc_szCurrentPreset = request->lastPreset ? request->lastPreset : "";
    record.qc_lOverwrite = (job.ep_ullFlags & JOB_OVERWRITE) ? 1 : 0;
    record.qc_lRangeMode = job.ep_lRangeMode;
    record.qc_lShutdownMode = job.ep_lShutdownMode;
    record.qc_ulWriterFlags = job.ep_ulWriterFlags;
    // The 64 flag bits are split into two words and joined again after OK: 0x2000001000 becomes
    // low 0x1000 and high 0x20.
    record.qc_ulFlagsLow = uint32_t(job.ep_ullFlags);
    record.qc_ulFlagsHigh = uint32_t(job.ep_ullFlags >> 32);
    record.qc_ulBatchFlags = job.ep_ulBatchFlags;
    record.qc_lTransferTarget = job.ep_lTransferTarget;
    record.qc_lCallerTransferTarget = request->callerTransferTarget;
    record.qc_ulAllowedTransfers = uint32_t(job.ep_lConfigState);
    record.qc_szTransferDestination = job.ep_szExtraText2;
    record.qc_bAntiFlicker = (job.ep_ullFlags & JOB_ANTI_FLICKER) ? 1 : 0;
    record.qc_pPresetBlob = request->presetBlob;
    record.qc_ulPresetBlobSize = request->presetBlobSize;

    CExportQuickConfDlg dialog;
    const HRESULT result = dialog.Run(&record);
    // The dialog keeps the chosen preset and transfer target even when cancelled.
    job.ep_lTransferTarget = record.qc_lTransferTarget;
    // The caller's buffer needs room for EXPORT_PATH_CHARS characters. A longer path is cut, and
    // the closing zero is written in any case.
    if (request->lastPreset)
        std::snprintf(request->lastPreset, EXPORT_PATH_CHARS, "%s", record.qc_szCurrentPreset.c_str());
    // On Cancel or failure the file name, range, shutdown mode and flags of the job stay as they
    // were.
    if (result != 0)
        return result == 1 ? S_FALSE : result;
    job.SetFileName(record.qc_szFileName.c_str());
    job.SetExtraText2(record.qc_szTransferDestination.c_str());
    job.ep_lRangeMode = record.qc_lRangeMode;
    job.ep_lShutdownMode = record.qc_lShutdownMode;
    job.ep_ullFlags = (uint64_t(record.qc_ulFlagsHigh) << 32) | record.qc_ulFlagsLow;
    // The joined flags still carry the bit the job came with, so it has to be cleared as well as
    // set. The overwrite answer travels separately, through the request.
    if (record.qc_bAntiFlicker)
        job.ep_ullFlags |= JOB_ANTI_FLICKER;
    else
        job.ep_ullFlags &= ~JOB_ANTI_FLICKER;
    request->overwrite = record.qc_lOverwrite;
    return S_OK;
}

} // namespace

// Stores a plain function; a dialog object exists only while a call is running.
void InstallQuickConfigDialog() { GetExportServices().RunQuickConfiguration = &RunQuickConfiguration; }
