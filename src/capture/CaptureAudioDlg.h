// The skinned audio recording dialog of the video editor: the input device,
// a recording quality the device offers, the record folder and file name,
// the input levels, the volume control, normalising afterwards, and record
// and stop. The recording itself (wave-in, the take file, the objects placed
// in the movie) is the record window's, which this dialog is.
#pragma once

#include "recording/RecordWindow.h"
#include "capture/CaptureAdv.h"

#include "gui/controls/DataComboBox.h"
#include "gui/controls/PeakMeterCtrl.h"
#include "gui/controls/UniButton.h"

#include <string>
#include <vector>

// Recording qualities: the item data of the quality list.
enum CaptureAudioQuality : int {
    CAPTURE_AUDIO_AM = 0,  // 11025 Hz, offered with 16-bit stereo at 11 kHz
    CAPTURE_AUDIO_FM = 1,  // 22050 Hz, offered with 16-bit stereo at 22 kHz
    CAPTURE_AUDIO_CD = 3,  // 44100 Hz, always offered, the default
    CAPTURE_AUDIO_DAT = 4, // 48000 Hz, always offered
};
int32_t CaptureAudioQualityRate(int quality);
// The qualities a device with these wave-in format bits offers, in list order.
std::vector<int> CaptureAudioQualitiesFor(DWORD formats);
// "44.1 kHz, Mono,  172.3kByte/s": the rate always counted as 16-bit stereo;
// empty for rate 0.
std::string CaptureAudioFormatText(int32_t rate, bool mono);

class CCaptureAudioDlg : public CRecordPako, public ICaptureAudioAdvOwner {
public:
    static constexpr UINT kTemplate = 1016;
    static constexpr UINT kRecordButton = 1013;
    explicit CCaptureAudioDlg(CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The record end: the take finished by the base, then normalised when
    // asked and its objects in the movie marked for redrawing.
    void StopRecording() override;
    void ShowLevels(RecordUnit* unit) override;
    void RecordingStateChanged(bool recording) override;
    UINT RecordButtonCommand() const override { return kRecordButton; }

    // Taken only when the path is an existing folder.
    bool SetRecordFolder(const char* path);
    // Taken only by a dialog with the play-during-recording default (8161).
    void SetPlayDuringDefault(int value);
    const std::string& RecordFolder() const { return m_RecordFolder; }
    const std::string& DeviceName() const { return m_DeviceName; }
    bool Normalize() const { return m_Normalize; }
    bool Mono() const { return m_Mono; }
    int32_t SampleRate() const { return m_SampleRate; }

    void SetNormalize(bool on) override { m_Normalize = on; }
    // The recording base follows at once, so its record tracks take the channels too.
    void SetMono(bool on) override;
    void SetRealTimeAdaptation(bool on) override { m_RealTimeAdaptation = on; }

protected:
    void OnClose();
    void OnPaint();
    void OnShowWindow(BOOL show, UINT status);
    LRESULT OnUserMessage(WPARAM, LPARAM) { return 0; }
    void OnApply();
    void OnReset();
    void OnNormalizeToggled();
    void OnVolumeControl();
    void OnAdvanced();
    void OnRecordButton();
    void OnBrowseFolder();
    void OnQualityChosen();
    void OnDeviceChanged();
    DECLARE_MESSAGE_MAP()

private:
    void FillDevices();
    void FillQualities(DWORD formats);
    void ApplyQuality();
    void ShowFormat();
    void ShowFileName();
    void ShowRecordFolder();
    void ResetMeters();
    void EnableForState(bool idle);
    void FillEmptyFolder();
    void MarkRecordedObjects();

    CDataComboBox m_DeviceCombo, m_QualityCombo;
    CZQ_UniButton m_VolumeButton;
    CZQ_PeakMeterCtrl m_LeftMeter, m_RightMeter;
    std::string m_RecordFolder;
    std::string m_DeviceName = "Creative 128 PCI";
    std::string m_FileName;
    int m_DefaultQuality = -1;
    bool m_Normalize = false;
    bool m_Mono = false;
    bool m_RealTimeAdaptation = true;
    int32_t m_SampleRate = 0;
};

// Opens the audio recording dialog for the project, or shows the one open,
// and hands it the folder (when not null) and the play-during-recording
// default (unless -1); the dialog's template id, 0 when it could not be made.
int OpenAudioRecordDialog(ProjektInfo* project, CWnd* parent, const char* folder, int mode);
// The capture services' entry that the recording command opens.
void InstallAudioRecordDialog();
void RemoveAudioRecordDialog();
