/*
 * Runs the dialog that copies information from a media object into a title. OnInitDialog collects
 * the usable objects from the other tracks into the combo box, and each choice there sets
 * m_selected and refills the list of ticked pieces. Each list row carries its piece's flag, so
 * OnOK only has to combine the flags of the ticked rows and pass them on to build the text.
 * m_selected stays null when the project, the title or the text control is absent, and OnOK then
 * changes nothing.
 */
#include "titles/FileInfoDialog.h"

#include "audio/RequesterServices.h"
#include "core/Messages.h"
#include "listeners/TvRecorderServices.h"
#include "listeners/ViewServices.h"
#include "model/ObjectAudioInfo.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "platform/mfc/StandardControls.h"
#include "platform/user/ComboBox.h"
#include "gui/controls/ScrollBar.h"
#include "ResourceIds.h"
#include "titles/AudioInfoDialog.h"
#include "titles/FileInfoTitles.h"
#include "titles/TitleEditing.h"
#include "titles/TitleText.h"
#include "titles/TitleTextLines.h"
#include "titles/TitleValues.h"

#include <filesystem>
#include <string>

namespace {

constexpr UINT IDS_FOR_OTHERS_QUESTION = 6112;
constexpr UINT IDS_FOR_ALL = 6113;
constexpr UINT IDS_ONLY_SELECTED = 6114;

bool IsSoundObject(const PlayListEntry* o) { return o->ple_SI && (o->ple_SI->si_MediaFlags & kAudioMedia); }

std::string MediaFileName(const PlayListEntry* o)
{
    // Prefers the file name in the object's picture record, if there is a record with a non-empty
    // name, and falls back to the object's own source file name. Only the last path component is
    // returned.
    const char* path = o->ple_PI && o->ple_PI->pi_FileName[0] ? o->ple_PI->pi_FileName : o->ple_SourceFileName;
    return std::filesystem::path(path).filename().string();
}

// Another object of the source's kind on its track.
bool HasOtherOfKind(ProjektInfo* project, PlayListEntry* source, PlayListEntry* title)
{
    SampleInfo* track = FindTrackOfObjectInProjekt(project, source);
    // An object on no track has no neighbours, so the answer is false.
    if (track)
        for (PlayListEntry* o : ObjectsOf(track))
            if (o != source &&
                (IsSoundObject(source) ? HasAudioInfo(project, o, title, false) : HasEpgInfo(project, o, title, false)))
                return true;
    return false;
}

} // namespace

BEGIN_MESSAGE_MAP(CTtlAddFileInfoDlg, CZQPako_BeautyDialog)
    ON_CONTROL(CBN_SELCHANGE, IDC_FILE_INFO_SOURCE, OnSourceChosen)
    ON_BN_CLICKED(IDC_FILE_INFO_ADVANCED, OnAdvanced)
END_MESSAGE_MAP()

CTtlAddFileInfoDlg::CTtlAddFileInfoDlg(ProjektInfo* project, PlayListEntry* title, HWND textControl, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_ADD_FILE_INFO, parent), m_project(project), m_title(title), m_text(textControl)
{
}

BOOL CTtlAddFileInfoDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // The name is registered before the layout is loaded so that the layout can refer to the combo
    // box by it.
    RegisterControlName("IDC_TTL_FILE_LIST", IDC_FILE_INFO_SOURCE, &files, nullptr);
    if (!LoadDialogLayout("CTtlAddFileInfoDlg.ini", false))
        return TRUE;
    (void)SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    if (!m_project || !m_title || !m_text)
        return TRUE;
    // The controls may already be attached to their windows by now, and a CWnd must not be
    // subclassed a second time.
    if (!files.GetSafeHwnd())
        files.SubclassDlgItem(IDC_FILE_INFO_SOURCE, this);
    if (!list.GetSafeHwnd())
        list.SubclassDlgItem(IDC_FILE_INFO_LIST, this);
    // The layout's own scroll bar takes the place of the list's.
    if (auto* bar = dynamic_cast<CZQ_ScrollBar*>(GetControlWindow("IDC_VSCROLLBAR")))
        (void)list.InitSkin(ZQLC_SKIN_OWN_VSCROLLBAR, bar, nullptr);
    // The check boxes must be on before FillInformationList calls SetCheck, which depends on this
    // style.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    CRect client;
    list.GetClientRect(&client);
    list.InsertColumn(0, "", LVCFMT_LEFT, client.Width());
    SampleInfo* titleTrack = FindTrackOfObjectInProjekt(m_project, m_title);
    for (SampleInfo* track : TracksOf(m_project)) {
        // Objects on the title's own track are not offered as sources.
        if (track == titleTrack)
            continue;
        for (PlayListEntry* o : ObjectsOf(track)) {
            std::string name;
            // Audio information is tried first, so an object that has both kinds is listed once,
            // under its bare file name.
            if (HasAudioInfo(m_project, o, m_title, true))
                name = MediaFileName(o);
            else if (HasEpgInfo(m_project, o, m_title, true))
                name = o->ple_PI->pi_FileName[0] ? o->ple_PI->pi_FileName : o->ple_Name;
            else
                continue;
            // The row gets the object's pointer at the index AddString returned, since a sorted
            // combo box need not append. The combo box does not own the object.
            const int index = files.AddString(name.c_str());
            files.SetItemData(index, reinterpret_cast<DWORD_PTR>(o));
        }
    }
    if (files.CComboBox::GetCount() > 0) {
        // SetCurSel sends no CBN_SELCHANGE, so m_selected has to be set by hand for the first
        // entry.
        files.SetCurSel(0);
        m_selected = reinterpret_cast<PlayListEntry*>(files.GetItemData(0));
    }
    FillInformationList();
    return TRUE;
}

void CTtlAddFileInfoDlg::FillInformationList()
{
    GetDlgItem(IDC_FILE_INFO_ADVANCED)->EnableWindow(m_selected != nullptr);
    list.EnableWindow(m_selected != nullptr);
    list.DeleteAllItems();
    if (!m_selected)
        return;
    // Refilling ticks every piece again; ticks the user had removed are not remembered when the
    // source changes.
    for (const FileInfoPiece& piece : FileInfoPieces(m_selected)) {
        const int item = list.InsertItem(list.GetItemCount(), piece.label.c_str());
        list.SetCheck(item, TRUE);
        list.SetItemData(item, piece.flag);
    }
}

void CTtlAddFileInfoDlg::OnSourceChosen()
{
    const int index = files.GetCurSel();
    // Without a selection GetCurSel gives CB_ERR, which is negative; m_selected then becomes null
    // and the list is emptied and disabled.
    m_selected = index >= 0 ? reinterpret_cast<PlayListEntry*>(files.GetItemData(index)) : nullptr;
    FillInformationList();
}

void CTtlAddFileInfoDlg::OnAdvanced()
{
    if (!m_selected)
        return;
    if (IsSoundObject(m_selected)) {
        // A text that was emptied or newly filled changes which pieces exist, so the list is
        // rebuilt after OK. The dialog's tick for the title is not wanted here, hence the null
        // pointer.
        if (EditObjectAudioInfo(m_selected, this, nullptr))
            FillInformationList();
    } else if (m_selected->ple_PI) {
        TvRecorderServices& recorder = GetTvRecorderServices();
        if (ProgramGuideRecord* guide = recorder.GetProjektEpgInfo(m_selected->ple_PI))
            recorder.ShowEpgInfoDialog(m_hWnd, guide);
    }
}

void CTtlAddFileInfoDlg::OnOK()
{
    uint32_t flags = 0;
    if (m_selected && list.GetSafeHwnd())
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetCheck(i))
                flags |= static_cast<uint32_t>(list.GetItemData(i));
    if (m_selected && flags) {
        // The order differs by kind. A sound gives the title its start and length, which do not
        // depend on the text. For a video the length is worked out from the title's stored text,
        // so the new text must be written and stored before the title is adapted.
        const bool audio = IsSoundObject(m_selected);
        if (audio)
            AdaptTitleToObject(m_project, m_selected, m_title, m_text);
        ReplaceRichEditText(m_text, BuildInfoText(m_selected, flags), true);
        if (!audio) {
            (void)StoreTitleTextFromRichEdit(m_title, m_text);
            AdaptTitleToObject(m_project, m_selected, m_title, m_text);
        }
        // The question appears only if another object on the source's track qualifies. Any answer
        // other than 1 leaves the change with this title alone.
        if (HasOtherOfKind(m_project, m_selected, m_title) &&
            GetRequesterServices().AskTwoButtons(LoadResString(IDS_FOR_OTHERS_QUESTION), IDS_FOR_ALL,
                                                 IDS_ONLY_SELECTED) == 1)
            CreateTitlesForOtherObjects(m_project, m_selected, m_title, flags);
        GetViewServices().RedrawDirtyTracks(m_project);
    }
    CZQPako_BeautyDialog::OnOK();
}
