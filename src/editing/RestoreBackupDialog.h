// The restore dialog: the user picks the optical drive holding a backed-up
// disc, the folder the project is restored into and the movies of the disc
// to restore (or only the original pictures), then starts the restore.
#pragma once

#include "gui/controls/ComboBox.h"
#include "gui/controls/ListCtrl.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <string>
#include <vector>

class RestoreProjectBackupDlg : public CZQPako_BeautyDialog {
public:
    explicit RestoreProjectBackupDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnDriveChanged();
    // The project and the ticked movies restored from the chosen drive; the
    // result is shown.
    void RestoreCheckedMovies();

    // The optical drives with a disc inside ("D:\"), in letter order, and
    // whether any optical drive exists at all.
    static std::vector<std::string> ReadyDiscDrives(bool* anyDrive);

    int32_t m_PicturesOnly = 0;

protected:
    void OnDriveSelection();
    void OnChooseFolder();
    void OnPicturesOnly();
    void OnStart();
    DECLARE_MESSAGE_MAP()

private:
    void ShowRestoreFolder();

    CZQ_ListCtrl m_List;
    CZQ_ComboBox m_Drives;
};

// The menu command: the dialog, shown until it is closed.
void RunRestoreProjectBackupDlg();
