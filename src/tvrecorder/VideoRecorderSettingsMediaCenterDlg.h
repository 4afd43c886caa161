// "Impostazioni" of the recorder's media-centre screens: how long a photo
// of a photo show stays, music in random order, the smart preview for
// videos, and the three folders in which the photo, music and video screens
// start browsing.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "shell/RemoteControlDialog.h"

#include <cstdint>
#include <string>

class CRecorder;

// The folder settings hold at most this many characters.
constexpr size_t kMediaCenterFolderLength = 259;

// The photo length typed: the decimal digits at the start of the text ("12s" 12, " 5" 0).
int32_t ParsePhotoLength(const char* text);
// The user's own folder of the kind (FOLDER_MY_PICTURES, _MUSIC, _VIDEOS), made when missing.
std::string DefaultMediaCenterFolder(int kind);

class CVideoRecorderSettingsMediaCenterDlg : public CRemoteControlDialog<CZQPako_BeautyDialog> {
public:
    explicit CVideoRecorderSettingsMediaCenterDlg(CWnd* owner);

    CRecorder* m_pRecorder = nullptr;
    std::string m_strVideoFolder, m_strMusicFolder, m_strPhotoFolder;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowFolder(UINT controlId, const std::string& folder);
    void OnBrowseFolder(UINT commandId);
    void OnResetFolders();
    std::string* FolderOfCommand(UINT commandId);
    void ShowCannotUseFolder(const std::string& folder);
};

// "Setup" of a media page: playback stops and the dialog runs; IDOK when the settings changed.
INT_PTR RunMediaCenterSettings(CRecorder* recorder);
