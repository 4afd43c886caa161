/*
 * Fills a dialog page with the facts of one project. OnInitDialog copies the names, times and
 * object count into string members, and UpdateData(FALSE) sends them through DoDataExchange to the
 * controls. The audio file list bypasses that exchange and is filled directly, so its window has
 * to be attached first. OK and Cancel are offered to the owner of the tab before the dialog
 * handles them itself.
 */
#include "settings/newproject/VirtualProjectInformation.h"

#include "audio/SampleBase.h"
#include "core/PathNames.h"
#include "import/FileKinds.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "settings/PropertyDialog.h"

#include <ctime>

namespace {

constexpr int IDC_PROJINFO_FILE_NAME = 333, IDC_PROJINFO_FOLDER = 334, IDC_PROJINFO_CREATED = 337,
              IDC_PROJINFO_MODIFIED = 338, IDC_PROJINFO_OBJECTS = 339, IDC_PROJINFO_AUDIO_FILES = 341;

} // namespace

CString ProjectTimeStampText(time_t stamp)
{
    // The buffer starts empty so that a failed conversion that writes nothing gives an empty text.
    // For time 0 in UTC, strcspn finds the line break at index 24 and the text ends there.
    char text[64] = "";
    if (ctime_r(&stamp, text))
        text[strcspn(text, "\n")] = '\0';
    return text;
}

CVirtualProjectInformation::CVirtualProjectInformation(CWnd* parent, UINT templateId)
    : CZQPako_BeautyDialog(templateId, parent)
{
}

BOOL CVirtualProjectInformation::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDC_PROJECT_LIST", IDC_PROJINFO_AUDIO_FILES, &m_audioFiles, nullptr);
    if (!LoadDialogLayout("CVirtualProjectInformation.ini", false))
        return TRUE;
    // A list that already has its window is left alone, because MFC can subclass only through an
    // object with no window attached.
    if (!m_audioFiles.GetSafeHwnd())
        m_audioFiles.SubclassDlgItem(IDC_PROJINFO_AUDIO_FILES, this);
    // Without a project the count shows 0 and the other texts keep their present values.
    m_objectCount = "0";
    if (ProjektInfo* project = m_project) {
        m_fileName = project->pi_FileName;
        m_folder = project->pi_DirName;
        m_created = ProjectTimeStampText(project->pi_CreationTime);
        m_modified = ProjectTimeStampText(project->pi_ModificationTime);
        m_objectCount.Format("%ld", static_cast<long>(CountObjects(project)));
        // This tests every entry of the sample base against the project, so the time taken grows
        // with the whole base, not with the project alone.
        if (SampleBase && m_audioFiles.GetSafeHwnd())
            for (auto* wave = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); wave; wave = NextEntry(wave))
                if (ProjectUsesSample(project, wave))
                    m_audioFiles.AddString(JoinPathString(wave->pi_DirName, wave->pi_FileName).c_str());
    }
    UpdateData(FALSE);
    return TRUE;
}

void CVirtualProjectInformation::DoDataExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    const struct {
        int id;
        CString& text;
    } fields[] = {{IDC_PROJINFO_FILE_NAME, m_fileName},
                  {IDC_PROJINFO_FOLDER, m_folder},
                  {IDC_PROJINFO_CREATED, m_created},
                  {IDC_PROJINFO_MODIFIED, m_modified},
                  {IDC_PROJINFO_OBJECTS, m_objectCount}};
    // DDX_Text fails on a control that does not exist, so fields absent from the template are
    // skipped.
    for (const auto& field : fields)
        if (GetDlgItem(field.id))
            DDX_Text(dx, field.id, field.text);
}

LRESULT CVirtualProjectInformation::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Long paths scroll sideways.
    if (message == WM_SHOWWINDOW && wParam && m_audioFiles.GetSafeHwnd())
        m_audioFiles.SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(m_audioFiles.GetMaxTextWidth()));
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

void CVirtualProjectInformation::OnOK()
{
    if (!PostToTabPageOwner(this, IDOK))
        CZQPako_BeautyDialog::OnOK();
}

void CVirtualProjectInformation::OnCancel()
{
    if (!PostToTabPageOwner(this, IDCANCEL))
        CZQPako_BeautyDialog::OnCancel();
}
