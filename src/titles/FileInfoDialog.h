// "Inserisci informazione file": the user picks a media object under the
// title and ticks the pieces of its information; OK writes them into the
// title, fits the title to the object and, when asked, makes titles for
// the track's other objects of that kind.
#pragma once

#include "gui/controls/ComboBox.h"
#include "gui/controls/ListCtrl.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "model/records/ModelRecords.h"

class CTtlAddFileInfoDlg : public CZQPako_BeautyDialog {
public:
    CTtlAddFileInfoDlg(ProjektInfo* project, PlayListEntry* title, HWND textControl, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The pieces of the selected object, ticked.
    void FillInformationList();
    PlayListEntry* Selected() const { return m_selected; }

    CZQ_ComboBox files;
    CZQ_ListCtrl list;

protected:
    void OnSourceChosen();
    void OnAdvanced();
    DECLARE_MESSAGE_MAP()

private:
    ProjektInfo* m_project;
    PlayListEntry* m_title;
    HWND m_text;
    PlayListEntry* m_selected = nullptr;
};
