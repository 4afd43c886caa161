// A page of the project properties that tells about a project: its file
// name and folder, when it was made and last changed, how many objects it
// holds and the audio files it uses.
#pragma once

#include "gui/controls/ListBox.h"
#include "gui/dialogs/PakoBeautyDialog.h"

struct ProjektInfo;

class CVirtualProjectInformation : public CZQPako_BeautyDialog {
public:
    static constexpr UINT kTemplate = 1452;

    explicit CVirtualProjectInformation(CWnd* parent = nullptr, UINT templateId = kTemplate);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Inside a tab control the owning dialog closes.
    void OnOK() override;
    void OnCancel() override;

    // Set by the owner before the page is made; may be null.
    ProjektInfo* m_project = nullptr;
    CString m_fileName;
    CString m_folder;
    CString m_created;
    CString m_modified;
    CString m_objectCount;
    CZQ_ListBox m_audioFiles;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The C library's ctime form of a time stamp, without its line break.
CString ProjectTimeStampText(time_t stamp);
