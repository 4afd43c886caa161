// The TV recorder's settings ("Impostazioni: videoregistratore"): the video
// and audio device, the recording mixer's TV input, the capture preset, the
// analog tuner's country and antenna or cable input, the mixer handling,
// the record folder, the recorder's flags and the remote-control preset.
// Device, input, preset, country, input type and mixer changes go to the
// running capture engine at once; OK keeps the folder and the flags.
#pragma once

#include "ResourceIds.h"
#include "shell/RemoteControlDialog.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/PeakMeterCtrl.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <string>
#include <vector>

class CRecorder;

constexpr UINT ID_SETTINGS_METER_TIMER = 2091, kSettingsMeterMs = 200;
// The VidRecFlags bits this dialog edits besides the recorder's own.
constexpr uint32_t VRF_NO_PREVIEW_ON_PLAYBACK = 0x1, VRF_NO_PICTURE_DVB = 0x20;
// The capture settings' FLAGS bit: a picture while recording.
constexpr uint32_t CAPTURE_FLAG_PICTURE_WHILE_RECORDING = 0x4;

// The text id of what keeps a folder from being the record folder (no
// folder, a read-only one); 0 when it can be.
UINT RecordFolderProblem(const std::string& folder);
// Why a record folder does not suit recordings: compressed, encrypted, on
// a removable medium (the words of the question), empty when it suits.
std::string RecordFolderWarnings(const std::string& folder);
// The remote-control presets of the folder: display name and file, by name.
struct RemoteControlPresetFile {
    std::string name, path;
};
// The key maps among the "*.ini" files of the folder, by their display
// names in the order of those names.
std::vector<RemoteControlPresetFile> ListRemoteControlPresets(const std::string& folder);

class CVideoRecorderSettingsDlg : public CRemoteControlDialog<CZQPako_BeautyDialog> {
public:
    explicit CVideoRecorderSettingsDlg(CWnd* owner);
    ~CVideoRecorderSettingsDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    virtual void ConfigurePreset();

    // The record folder; the creator may set it before the dialog opens.
    void SetRecordFolder(const std::string& folder) { m_szRecordFolder = folder; }
    const std::string& RecordFolder() const { return m_szRecordFolder; }
    bool IsSmallLayout() const { return m_smallLayout; }

    CZQ_ComboBox m_cbVideoDevice, m_cbAudioDevice, m_cbCountry, m_cbCapturePreset, m_cbTvInputLine, m_cbRemotePreset;
    int m_bRemotePresetChanged = 0;
    CZQ_PeakMeterCtrl m_meterLeft, m_meterRight;
    CRecorder* m_pRecorder = nullptr;
    int m_bShowPreviewOnPlayback = 1, m_bNoPictureDvb = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool LoadSkinLayout(bool dvb);
    void FillDevices();
    void FillTvInputLines();
    void ReleaseDeviceObjects(CComboBox& combo);
    void FillCapturePresets(bool initial);
    void SelectCurrentPreset(bool initial);
    void UpdateTunerControls(bool initial);
    void UpdateMixerControls();
    void UpdateDeinterlaceCheck();
    void ShowRecordFolder();
    void ShowVideoStandard();
    void ResetPeakMeters();
    void FillRemoteControlPresets();
    void DisableForHardwareEncoder();
    void OnVideoDeviceChanged();
    void OnAudioDeviceChanged();
    void OnTvInputChanged();
    void OnAutomaticMixer();
    void OnPresetChanged();
    void OnAntennaCable();
    void OnCountryChanged();
    void OnDeinterlace();
    void OnNoPictureWhileRecording();
    void ToggleFlag(uint32_t bit, UINT checkId);
    void OnPreferDolbyDigital();
    void OnVolume();
    void OnAdvanced();
    void OnChooseFolder();
    void OnPostProcessing();
    void OnRemoteControlPresetChanged();
    bool IsChecked(UINT id);
    void SetChecked(UINT id, bool on);
    void Show(UINT id, bool on);
    void Enable(UINT id, bool on);
    void SaveAndRecreate();

    std::string m_szRecordFolder;
    std::vector<std::string> m_presetPaths;
    bool m_smallLayout = false;
};
