// The quick export configuration: the dialog in which the user sets up one
// export before it runs. It shows the export presets, the module's video
// settings (frame size, frame rate, aspect ratio, interlace mode, streams),
// the target file with its checks, the bit rate with the expected size,
// range, overwrite, shutdown and the transfer target. Every setting goes
// straight to the module; the record is written back only by OK.
#pragma once

#include "export/DataSortedComboBox.h"
#include "export/ExportBitrate.h"
#include "export/ExportPresets.h"
#include "gui/controls/Fader.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <string>

class CComboBox;
class IZQVideoExport;
class IZQExportSettings;
class IZQStatus;
class IZQBitrateInfoAndControl;
class IZQParameter;
struct SettingValue;

// Restrictions of qc_ulBatchFlags.
constexpr uint32_t QC_NO_ADVANCED = 0x1;
constexpr uint32_t QC_NO_FITTING = 0x4;
constexpr uint32_t QC_RANGE_FORCED = 0x8;
constexpr uint32_t QC_TARGET_FIXED = 0x10;
constexpr uint32_t QC_NO_SILENT_OVERWRITE = 0x20;
// qc_ulWriterFlags: no shutdown offered.
constexpr uint32_t QC_NO_SHUTDOWN = 0x1000000;
// qc_ulFlagsHigh: the target's name comes from qc_szFileName.
constexpr uint32_t QC_NAME_FROM_FILE = 0x800;

// What the caller hands the dialog and reads back after OK. Paths are kept
// whole; the dialog refuses a target that the job's record cannot hold.
struct ExportQuickConfRecord {
    ProjektInfo* qc_pProject = nullptr;
    IZQVideoExport* qc_pExporter = nullptr;
    uint32_t qc_uFilterTextId = 0;
    std::string qc_szFileName;
    std::string qc_szDefaultExtension; // empty: the module's
    std::string qc_szCaption;          // empty: by export kind
    std::string qc_szLayoutFile;       // empty or missing: the dialog's own layout
    std::string qc_szPresetPath;
    std::string qc_szCurrentPreset; // empty: user-defined settings
    int32_t qc_lOverwrite = 0;
    int32_t qc_lRangeMode = 0; // 2 (explicit) is left alone
    int32_t qc_lShutdownMode = 0;
    uint32_t qc_ulWriterFlags = 0;
    uint32_t qc_ulFlagsLow = 0;
    uint32_t qc_ulFlagsHigh = 0;
    uint32_t qc_ulBatchFlags = 0;
    int32_t qc_lTransferTarget = 0;
    int32_t qc_lCallerTransferTarget = 0;
    uint32_t qc_ulAllowedTransfers = 0;
    std::string qc_szTransferDestination;
    uint8_t qc_bAntiFlicker = 0;
    const void* qc_pPresetBlob = nullptr;
    uint32_t qc_ulPresetBlobSize = 0;
};

// The layout of a quick configuration template: the one with the transfer
// row, the one without it, or the plain name for any other.
std::string QuickConfLayoutName(UINT templateId);

class CExportQuickConfDlg : public CZQPako_BeautyDialog, public CZQ_FaderListener {
public:
    // Template 0 is the one with the transfer row (IDD_QUICK_EXPORT);
    // IDD_QUICK_EXPORT_PRESET lacks that row.
    explicit CExportQuickConfDlg(CWnd* parent = nullptr, UINT templateId = 0);
    ~CExportQuickConfDlg() override;
    CExportQuickConfDlg(const CExportQuickConfDlg&) = delete;
    CExportQuickConfDlg& operator=(const CExportQuickConfDlg&) = delete;

    void SetCaptionPrefix(const std::string& prefix) { m_captionPrefix = prefix; }
    // 0 after OK, 1 after Cancel, E_FAIL when the module lacks what the
    // dialog needs.
    virtual HRESULT Run(ExportQuickConfRecord* record);
    virtual void AttachExporter(IZQVideoExport* module);
    virtual void ReleaseExporter();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnFaderPositionChanged(const CZQ_Sender& sender, long position, int horizontal) override;

    // The refresh from the module; refill rebuilds the lists.
    virtual void UpdateControls(bool refill);
    virtual bool SetTransferTarget(int32_t code);
    virtual bool SupportsHdTransfer();

protected:
    void OnReset();
    void OnAdvanced();
    void OnEditResolution();
    void OnEditFrameRate();
    void OnEditAspectRatio();
    void OnBrowseTarget();
    void OnDefaultFolder();
    void OnBrowseDestination();
    void OnDestinationEdited();
    void OnSizeChange();
    void OnRateChange();
    void OnAspectChange();
    void OnInterlaceChange();
    void OnStreamsChange();
    void OnTransferChange();
    void OnSavePreset();
    void OnDeletePreset();
    void OnPresetChange();
    void OnHelp();
    void OnFitToSize();
    void OnBitrateEdited();
    void OnRangeClicked();
    DECLARE_MESSAGE_MAP()

private:
    // Module settings.
    HRESULT Settings(SettingValue& value, uint32_t request);
    bool Accepts(SettingValue value, uint32_t setting);
    uint32_t ReadLockMask();
    bool Locked(uint32_t bit) const { return (m_lockMask & bit) != 0; }
    void UpdateValueButtons();
    void FillResolutionCombo();
    void FillFrameRateCombo();
    void FillAspectRatioCombo(bool refill);
    void FillStreamKindCombo(bool refill);
    void FillInterlaceCombo(bool refill);
    void FillCodeCombo(int id, uint32_t setting, uint32_t lockBit, std::string (*name)(int32_t));
    void FillTransferCombo(bool refill);
    // Enables the box; a disabled one shows only the text (none when empty).
    void SetComboFixed(int id, bool enable, const std::string& text);
    // Selects the first item with the datum; false when there is none.
    bool SelectComboData(int id, DWORD_PTR datum);
    // Appends the item with its datum and selects it.
    bool AddComboItem(int id, const std::string& text, DWORD_PTR datum);
    void ShowDestinationRow();
    void SetAfterChange(SettingValue& value, uint32_t request);
    void EditDecimal(uint32_t setting, bool (*edit)(double&), double SettingValue::*field);

    // Target file.
    void UpdateExtension(bool refill);
    std::string BuildTargetPath(bool usePreferred) const;
    bool CheckTargetPath();
    bool CheckTransferDestination();
    void ShowPathTooLong(const std::string& path, int editId);
    bool CheckTargetDiskSpace();
    bool CheckSmartRender();

    // Bit rate, size and description.
    double GetExportSeconds() const;
    int64_t EstimatedSize() const;
    void UpdateBitrateControls();
    void BitrateChanged(int64_t total);
    void UpdateDescription(bool refill);
    void UpdateCaption(int32_t exportKind);

    // Presets.
    void FillPresetCombo(bool refill);
    int FindCurrentPreset();
    void SelectPreset(int index);
    void ShowPresetItem(CComboBox* box, int preset);
    void MarkUserDefined() { SelectPreset(-1); }

    void RegisterLayoutControls();
    // Every handler reaches controls through this: a layout may remove any.
    CWnd* GetControl(int id) { return GetControlIfKnown(id); }
    CComboBox* GetCombo(int id) { return static_cast<CComboBox*>(GetControl(id)); }
    void TakeControls();
    void ShowMembers();
    void Enable(int id, bool enable);
    void SetText(int id, const char* text);
    void TakeCheck(int id, bool& value);
    void ShowCheck(int id, bool value);

    ExportQuickConfRecord* m_record = nullptr;
    IZQVideoExport* m_module = nullptr;
    IZQExportSettings* m_settings = nullptr;
    IZQStatus* m_status = nullptr;
    IZQBitrateInfoAndControl* m_rates = nullptr;
    IZQParameter* m_parameters = nullptr;
    UINT m_templateId;
    CZQ_DataSortedComboBox m_size, m_rate, m_aspect, m_transfer;
    CZQ_Fader m_fader; // a skin's bit-rate fader
    CExportPresets m_presets;
    std::string m_target, m_incomingTarget, m_extension, m_captionPrefix, m_destination;
    bool m_range = false, m_overwrite = false, m_shutdown = false, m_antiFlicker = false;
    uint32_t m_lockMask = 0;
    int32_t m_exportKind = 0;
    uint32_t m_targetCode = 0;
    ExportBitrate m_bitrate;
};

// Fills the export engine's quick configuration entry.
void InstallQuickConfigDialog();
