// "Elaborazione dopo la registrazione": the dialog in which the user chooses
// what happens to a recording in the movie (scene recognition, takes,
// scenes as clips, the commercial search, chapters) and whether the disc
// project is burnt right after it. OK writes the choices to the program
// settings; the caller takes back only the burn choice.
#pragma once

#include "capture/PostRecording.h"
#include "shell/RemoteControlDialog.h"

#include "gui/dialogs/PakoBeautyDialog.h"

class CCaptureOptions : public CRemoteControlDialog<CZQPako_BeautyDialog> {
public:
    // The analog capture dialog and the TV recorder: mode 1; the DV recording: 3.
    static constexpr int kModeCapture = 1;
    static constexpr int kModeDv = 3;

    CCaptureOptions(int mode, CWnd* parent);
    ~CCaptureOptions() override;

    // Set by the caller before the dialog runs and read back after OK.
    int burnAfterRecording = 0;
    // The caller's second value, kept for it.
    int callerValue = 0;
    // The commercial mode chosen (0 mark, 1 cut, 2 cut and delete the block).
    int commercialModeIndex = 2;

    // The scene-recognition bit of the mode.
    uint32_t SceneRecognitionBit() const;
    const PostRecordingSettings& Settings() const { return m_settings; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnScenesToggled();
    void OnCommercialsToggled();
    void OnChaptersToggled();
    void OnBurnToggled();
    void OnDiscTypeChanged();
    void OnChapterSettings();
    void OnDiscSettings();
    void Enable(int id, bool on);
    bool Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
    int SelectedDiscTypeIndex() const;
    LRESULT SendToDiscTypes(UINT message, WPARAM wParam, LPARAM lParam) const;

    int m_mode;
    PostRecordingSettings m_settings;
    int m_discTypeChanges = 0;

    DECLARE_MESSAGE_MAP()
};
