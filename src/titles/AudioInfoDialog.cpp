/*
 * Lets the user edit the song title, album and artist of an object and builds a title text from
 * such data. EditObjectAudioInfo copies the stored texts into the dialog, runs it modally and
 * writes them back only after OK.
 */
#include "titles/AudioInfoDialog.h"

#include "core/Messages.h"
#include "model/ObjectAudioInfo.h"
#include "titles/TitleEditing.h"
#include "ResourceIds.h"

#include <utility>

namespace {

constexpr UINT IDS_UNKNOWN_ARTIST = 3613;

} // namespace

CEditAudioInfoDlg::CEditAudioInfoDlg(std::string songTitle, std::string album, std::string artist, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_EDIT_AUDIO_INFO, parent), songTitle(std::move(songTitle)), album(std::move(album)),
      artist(std::move(artist))
{
}

BOOL CEditAudioInfoDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (LoadDialogLayout("CEditAudioInfoDlg.ini", false))
        (void)SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    SetDlgItemText(IDC_AUDIO_INFO_TITLE, songTitle.c_str());
    SetDlgItemText(IDC_AUDIO_INFO_ALBUM, album.c_str());
    SetDlgItemText(IDC_AUDIO_INFO_ARTIST, artist.c_str());
    CheckDlgButton(IDC_AUDIO_INFO_APPLY, applyToTitle ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CEditAudioInfoDlg::OnOK()
{
    // The table pairs each edit field with its member, so a further text needs just one more row
    // here and its counterpart in OnInitDialog.
    const std::pair<int, std::string*> fields[] = {
        {IDC_AUDIO_INFO_TITLE, &songTitle}, {IDC_AUDIO_INFO_ALBUM, &album}, {IDC_AUDIO_INFO_ARTIST, &artist}};
    for (const auto& [id, field] : fields) {
        CString text;
        GetDlgItemText(id, text);
        *field = text.GetString();
    }
    applyToTitle = IsDlgButtonChecked(IDC_AUDIO_INFO_APPLY) == BST_CHECKED;
    CZQPako_BeautyDialog::OnOK();
}

std::string AudioInfoTitleText(const std::string& songTitle, const std::string& artist, const std::string& length)
{
    // The placeholder artist is recognised by its text in the program's resources. Song "B" by "A"
    // lasting 3:05 gives "A" and, on a second line, "B (3:05)"; with the placeholder only "B
    // (3:05)" remains.
    if (artist == LoadResString(IDS_UNKNOWN_ARTIST))
        return songTitle + " (" + length + ")";
    return artist + "\n" + songTitle + " (" + length + ")";
}

bool EditObjectAudioInfo(PlayListEntry* object, CWnd* parent, bool* applyToTitle)
{
    const ObjectAudioInfo* info = AudioInfoOf(object);
    if (!info)
        return false;
    // The dialog works on its own copies, so Cancel leaves the object and *applyToTitle untouched.
    CEditAudioInfoDlg editor(info->ai_Title, info->ai_Album, info->ai_Artist, parent);
    if (editor.DoModal() != IDOK)
        return false;
    SetObjectAudioInfo(object, {editor.songTitle, editor.album, editor.artist});
    if (applyToTitle)
        *applyToTitle = editor.applyToTitle != 0;
    return true;
}
