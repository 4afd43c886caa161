// "Cambia nome file": after a recording the user names its project, keeps
// the proposed name, or deletes the recording with its files. Before a
// scheduled recording starts the dialog confirms itself.
#pragma once

#include "shell/RemoteControlDialog.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <string>
#include <vector>

class CRecorder;

// The dialog's result when the recording was deleted.
constexpr INT_PTR RECORD_NAME_DELETED = 3;
// Its timer: five seconds before the next scheduled recording it confirms.
constexpr UINT ID_RECORD_NAME_TIMER = 2088;

class CVideoRecorderRecordName : public CRemoteControlDialog<CZQPako_BeautyDialog> {
public:
    explicit CVideoRecorderRecordName(CWnd* owner);

    CRecorder* m_pRecorder = nullptr;
    std::string m_strProposedName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnDeleteRecording();
    std::string RecordFolder() const;
};

// The files deleting a recording removes: the media files its project file
// names and the project file, each with the partners the program writes
// beside it (.AVD and .H0 of a media file; .WAV, .H0, .AVD of a .HDP). Only files in the recording's folder are taken;
// the others are logged and left alone.
std::vector<std::string> CollectRecordingFiles(const std::string& projectFile);
