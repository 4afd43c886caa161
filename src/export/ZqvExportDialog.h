// The ZQV writer's settings dialog: frame size, frame rate, aspect ratio,
// interlace mode, JPEG quality, audio on or off, channels, sample rate and
// the two correction switches. Opened from the capture dialog or the video
// recorder settings it also edits the manual sample-rate corrections the
// capture controller keeps per sample rate. The caller's options record
// shows, disables or hides groups of controls.
#pragma once

#include "export/DataSortedComboBox.h"
#include "platform/mfc/Dialog.h"

#include <cstdint>
#include <vector>

class CExportQuickConfDecimalDlg;
struct ZqvSettings;

// The options record: its size (20), then one state byte per control
// group: 0 shown and enabled, 1 disabled, 2 hidden (others count as 1).
struct ZqvDialogOptions {
    uint32_t size = 20;
    BYTE states[16] = {};
};
static_assert(sizeof(ZqvDialogOptions) == 20);
// The byte offsets of the groups in the record.
enum ZqvDialogState : int {
    ZQV_STATE_SIZE = 4,
    ZQV_STATE_SIZE_BUTTON = 5,
    ZQV_STATE_RATE = 6,
    ZQV_STATE_RATE_BUTTON = 7,
    ZQV_STATE_INTERLACE = 8,
    ZQV_STATE_NO_AUDIO = 12,
    ZQV_STATE_SAMPLE_RATE = 13,
    ZQV_STATE_SAMPLE_RATE_BUTTON = 14,
    ZQV_STATE_CHANNELS = 15,
    ZQV_STATE_ENCODER = 16,
    ZQV_STATE_JITTER = 17,
    ZQV_STATE_DEVIATION = 18,
};
// Everything shown but the audio encoder button and both corrections.
ZqvDialogOptions DefaultZqvDialogOptions();

// The base the option-list combo functions work on.
class CExportReservoirDlgHelper {
public:
    virtual ~CExportReservoirDlgHelper() = default;
};

class CExportJpegConfigDlg : public CDialog, public CExportReservoirDlgHelper {
public:
    explicit CExportJpegConfigDlg(CWnd* parent = nullptr);
    ~CExportJpegConfigDlg() override;

    // Runs the dialog on a copy of the settings (and of the options when
    // given); OK writes the settings back. The dialog's result.
    virtual INT_PTR DoModalWithSettings(ZqvSettings* settings, const ZqvDialogOptions* options);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);
    void OnCustomSize();
    void OnCustomRate();
    void OnCustomAspect();
    void OnCustomSampleRate();
    void OnAudioOff();
    void OnStereo();
    void OnMono();
    void OnEncoder();
    void OnJitter();
    void OnDeviation();
    void OnHelp();
    void OnSampleRateChange();
    DECLARE_MESSAGE_MAP()

private:
    // A value typed in the dialog joins the box and is chosen.
    void EditDecimal(CZQ_DataSortedComboBox& box, CExportQuickConfDecimalDlg& dialog, double& field,
                     bool (*fill)(CZQ_DataSortedComboBox*, double));
    int State(int offset) const;
    void ApplyState(int id, int state);
    bool AudioOff() const;
    void FillAudioGroup();
    void FillChannels();
    void FillCorrections();
    // The correction flag follows its check box.
    void SetCorrection(int id, uint32_t flag);
    void SetQuality(int quality);
    // Keeps the edit's value as the shown item's correction, then shows the
    // correction of the selected item.
    void KeepAndShowCorrection();
    // The correction arrays for the sample-rate list as it stands, keeping
    // the corrections of rates that were there before.
    void BuildCorrections(bool keepOld);

    ZqvSettings* m_settings; // the dialog's copy
    ZqvDialogOptions m_options = DefaultZqvDialogOptions();
    CZQ_DataSortedComboBox m_size, m_rate, m_aspect, m_interlace, m_sampleRate;
    void* m_controller = nullptr;
    std::vector<double> m_nominal, m_corrected;
    int m_shown = -1;
};
