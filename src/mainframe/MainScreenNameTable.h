// The names under which the main screen's skinned windows and their layout
// ini files refer to controls and commands.
#pragma once

#include <span>

class CWnd;
class CZQ_BeautyDialogDesigner;

struct MainScreenName {
    int id;
    const char* name;
};

// The folder of the main screen's layout ini files, below the program folder.
constexpr const char* kMainScreenLayoutFolder = "Bitmaps/zqgui.4.0/mainscreen/";

// CMainScreenNameTable, in its order ("ID_EXPORT_ARRANGEMENT" stands twice).
std::span<const MainScreenName> MainScreenNameTable();
// Hands every name of the table to a dialog's designer before the dialog
// loads its layout ini; a name met twice keeps its first entry.
void RegisterMainScreenNames(CZQ_BeautyDialogDesigner& designer);
// Enters every control of the table that the dialog has and that is a
// skinned button into the application's map of main-screen button windows,
// so that their command states follow the program's.
void EnterMainScreenButtons(const CWnd& dialog);

// A skinned dialog of the main screen (T derives from CZQPako_BeautyDialog):
// its layout ini lives in the main screen's folder and may name every
// control of the table.
template <class T>
class CMainScreenNameTableTmpl : public T {
public:
    using T::T;

    bool LoadMainScreenLayout(const char* file, bool endDialogOnError, bool quiet = false)
    {
        RegisterMainScreenNames(*this);
        if (!this->LoadDialogLayout(file, endDialogOnError, kMainScreenLayoutFolder, quiet))
            return false;
        EnterMainScreenButtons(*this);
        return true;
    }
};
