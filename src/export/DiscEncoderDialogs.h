// The encoder settings a disc is encoded with, adjusted before the disc is
// made: an MPEG dialog (quality, bit rate with the disc's playing time,
// smart rendering, anti-flicker) and a Windows Media dialog (quality or bit
// rate, the format's description). Both work live on the exporter, with its
// presets, and put its state back when the user cancels.
#pragma once

#include "export/ExportInterfaces.h"
#include "export/ExportPresets.h"
#include "gui/controls/Fader.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <string>
#include <vector>

class IZQBitrateInfoAndControl;
class IZQStatus;

// The disc authoring's options of one encoder target.
struct DiscEncoderOptions {
    int32_t value;
    uint8_t antiFlicker; // 1 on
    uint8_t reserved[3];
};
static_assert(sizeof(DiscEncoderOptions) == 8);

// A fader that moves posts this to its dialog: the fader's id, its value.
constexpr UINT WM_ENCODER_FADER_MOVED = 1230;
// Module states larger than this are not kept for a cancel.
constexpr uint64_t kMaxSavedStatusBytes = 0x1400000;

class CEasyBurnBase : public CZQPako_BeautyDialog, public CZQ_FaderListener {
public:
    CEasyBurnBase(UINT templateId, CWnd* parent);
    ~CEasyBurnBase() override;

    // 1 for OK; any other result puts back the exporter's state from before.
    virtual INT_PTR DoModalWithSettings(IZQVideoExport* exporter, int32_t discType, DiscEncoderOptions* options,
                                        uint32_t targetCode);
    virtual BOOL InitDialogWithLayout(const char* iniName);
    virtual bool LoadDialogLayout(const char* iniName);
    virtual CWnd* GetControl(int id) { return GetKnownControl(id); }
    virtual CWnd* GetKnownControl(int id) { return GetControlIfKnown(id); }
    virtual void AttachExporter(IZQVideoExport* exporter);
    virtual void ReleaseExporter();
    virtual HRESULT SaveModuleStatus();
    virtual HRESULT RestoreModuleStatus();

    void OnFaderPositionChanged(const CZQ_Sender& sender, long position, int horizontal) override;
    bool HasSavedStatus() const { return !m_savedStatus.empty(); }

protected:
    // The skinned controls the layout subclasses, named before it loads.
    virtual void RegisterLayoutControls() {}
    uint32_t TargetMode() const { return m_targetCode & 0xFF; }
    // Enabled: the range [minimum, maximum]; disabled at its default: a
    // range of one either side; the default marked and the thumb at the value.
    static void SetFaderRange(CZQ_Fader& fader, bool enabled, long minimum, long maximum, long defaultValue,
                              long value);
    static long Clamp(long value, long minimum, long maximum);
    bool ReadParameter(uint32_t id, int32_t* value);
    void WriteParameter(uint32_t id, int32_t value);
    void EnableItem(int id, bool enable);
    void SetItemNumber(int id, long value);
    // The combo box's preset: it is applied; "Canc..." only for a preset the
    // user may delete. -1 (or a preset that fails) shows "Definito dall'utente".
    void SelectPreset(int index);
    // The presets of the export kind and target again (reload), then the one
    // whose data equals the module's state selected: `compared` bytes of a
    // `size`-byte read, or the whole state when size is 0.
    void FindCurrentPreset(uint32_t size, uint32_t compared, int maxItems);
    void ReloadPresets();
    void OnDeletePreset();
    void OnSavePreset();

    IZQVideoExport* m_exporter = nullptr;
    IZQParameter* m_parameter = nullptr;
    IZQBitrateInfoAndControl* m_rates = nullptr;
    IZQExportSettings* m_settings = nullptr;
    IZQStatus* m_status = nullptr;
    FormatInfo m_format{};
    uint32_t m_targetCode = 0;
    DiscEncoderOptions* m_discOptions = nullptr;
    int32_t m_discType = 0;
    std::vector<uint8_t> m_savedStatus;
    CExportPresets m_presets;
};

class CEasyBurnConfigDlg : public CEasyBurnBase {
public:
    explicit CEasyBurnConfigDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    virtual void UpdateControls(bool reloadPresets);
    virtual void UpdateDurationText();

    CZQ_Fader m_qualityFader, m_bitrateFader;
    int32_t m_quality = 0, m_qualityMin = 0, m_qualityMax = 0, m_qualityDefault = 0;
    uint32_t m_bitrate = 0, m_bitrateMin = 0, m_bitrateMax = 0, m_bitrateDefault = 0; // kbit/s, video and audio
    uint32_t m_audioKbit = 0;

protected:
    void RegisterLayoutControls() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Apply();
    void TakeEdits();
    void OnAdvanced();
    void OnFitBitrate();
    void OnReset();
    DECLARE_MESSAGE_MAP()

private:
    int32_t m_parameter17 = 0;
};

class CEasyBurnWm2Dlg : public CEasyBurnBase {
public:
    explicit CEasyBurnWm2Dlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void SetText(const char* text) { m_caption = text ? text : ""; }
    // The previous setting; false hides "Adatta bitrate".
    bool SetShowFitBitrate(bool show);
    // E_FAIL for a missing name or one of 260 bytes or more (kind and value are kept).
    HRESULT SetTarget(uint32_t kind, uint32_t value, const char* presetName);

    void ReadRate();
    void WriteRate();
    void UpdateRateControls(bool reread);
    void UpdateInfo();

    CZQ_Fader m_fader;
    // 0 no rate control, 1 quality, 1000 bit rate (kbit/s).
    uint32_t m_unit = 0;
    uint32_t m_minimum = 0, m_maximum = 0, m_default = 0, m_value = 0, m_raw = 0, m_audio = 0;

protected:
    void RegisterLayoutControls() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Apply();
    void OnAdvanced();
    void OnFitBitrate();
    void OnReset();
    void OnPresetChosen();
    void WarnWhenSwitchedToQuality(uint32_t unitBefore);
    DECLARE_MESSAGE_MAP()

private:
    std::string m_caption;
    bool m_showFit = true;
    uint32_t m_targetKind = 0, m_targetValue = 0;
    char m_presetName[260] = {};
};
