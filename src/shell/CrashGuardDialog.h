// Dialog 506 "Risoluzione del problema": after a program exception the
// user reads what happened, may save the open movies under new names, and
// chooses to end the program or to go on.
#pragma once

#include "platform/mfc/Dialog.h"

#include <string>

struct ProjektInfo;

class CCrashGuardDlg : public CDialog {
public:
    // description: the fault's paragraph (DescribeCrash), cut to 255 characters.
    CCrashGuardDlg(CWnd* parent, std::string description);
    BOOL OnInitDialog() override;
    // The movies shown in views, changed ones first; on a failure the list
    // and the save button are emptied and disabled.
    void FillOpenMoviesList();
    // Saves each selected movie (with its changed wave projects) under a new
    // name; a movie that fails does not stop the others.
    void SaveSelectedMovies();

protected:
    void OnContinue();
    void OnSaveMovies();
    DECLARE_MESSAGE_MAP()

private:
    std::string m_Description;
};

// True when the user chose to end the program. Without a main window the
// question goes to the program's sink as two buttons.
bool AskCrashGuardDialog();
