/*
 * Runs the dialog that edits a movie's name, the current disc project's date and the source of its
 * preview picture; its extended form also collects media files to append to the movie. The preview
 * is edited in a working copy, m_preview: choices and slider moves go through SetWorkingPreview,
 * which fetches a picture, fits its rectangle and has the area repainted through WM_DRAWITEM.
 * Apply checks the input and writes it into the projects, whether OnOK calls it or the sheet that
 * owns the page. EditMovieProperties decides whether the dialog has to open at all.
 */
#include "settings/newproject/EpisodeProperties.h"

#include "core/DateTime.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "core/UsageCounterServices.h"
#include "editing/AddFile.h"
#include "editing/InsertModes.h"
#include "editing/ProjectNaming.h"
#include "editing/ProjectPictures.h"
#include "gui/core/SafeWindow.h"
#include "import/ImportFileFilters.h"
#include "listeners/DiscServices.h"
#include "listeners/ViewServices.h"
#include "model/ObjectNumbers.h"
#include "model/TitleServices.h"
#include "model/Undo.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "pictures/PaintVideo.h"
#include "platform/mfc/DataExchange.h"
#include "settings/PropertyDialog.h"
#include "shell/CompactPath.h"
#include "shell/RequesterQuestions.h"
#include "video/ObjectGeometry.h"

#include <cstring>
#include <filesystem>
#include <strings.h>

namespace {

constexpr int IDC_EPISODE_NAME = 7728, IDC_EPISODE_DATE = 7650, IDC_EPISODE_DATE_SHOWN = 7943,
              IDC_EPISODE_EXPLANATION = 7775;
constexpr int IDC_EPISODE_PREVIEW_AUTOMATIC = 7724, IDC_EPISODE_PREVIEW_PICTURE = 7725,
              IDC_EPISODE_PREVIEW_POSITION = 7726;
constexpr int IDC_EPISODE_PREVIEW_PATH = 7727, IDC_EPISODE_PREVIEW_CHOOSE = 7866, IDC_EPISODE_PREVIEW_SLIDER = 584,
              IDC_EPISODE_PREVIEW_AREA = 988;
constexpr UINT IDS_EPISODE_NAME_TAKEN = 7730, IDS_EPISODE_NUMBER_NAME = 7777, IDS_EPISODE_CANCEL = 1583;
constexpr UINT IDS_EPISODE_CHOOSE_PICTURE = 2699;
constexpr UINT IDS_EPISODE_NAME_INVALID = 62332;
constexpr int IDC_EPISODE_EXTENDED = 7944, IDC_EPISODE_ADD_FILES = 7867, IDC_EPISODE_ADDED_COUNT = 7946,
              IDC_EPISODE_APPLY_STYLE = 7949, IDC_EPISODE_STYLES = 7950;
// DoDataExchange runs over these lists and uses the same index into m_hiddenChoices and
// m_hiddenTexts, so a control added here needs another element in the matching member.
constexpr int kEpisodeHiddenCombos[] = {7641, 7642, 7643}, kEpisodeHiddenTexts[] = {7951, 8211};
constexpr UINT IDS_EPISODE_ADD_FILES_TITLE = 7869, IDS_EPISODE_STYLE_QUESTION = 7947, IDS_EPISODE_ADDED_COUNT = 7948,
               IDS_EPISODE_APPLY_STYLE = 7956, IDS_EPISODE_ADD_ONLY = 7957;
constexpr DWORD kEpisodeAddFilesFlags = 0x40001000;
constexpr size_t kLongestEpisodeName = 256;
// A movie without a date that carries either flag is not asked about again by EditMovieProperties
// unless the call is forced.
constexpr uint32_t kEpisodeDateFlagsAsked = PROJECT_DATE_NONE | PROJECT_DATE_UNRECOGNISED;
constexpr int kEpisodePathCompaction = 3;

// False for an empty path, a folder or a path that cannot be examined: the error_code overload of
// is_regular_file reports trouble through its argument instead of throwing.
bool EpisodeFileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

void CountEpisodeUse(const char* name, const char* group) { GetUsageCounterServices().CountUse(name, group, 0, 1, 1); }

// A combo box's selection exchanged as an index (-1 for none).
void ExchangeEpisodeComboIndex(CDataExchange* dx, int id, int& index)
{
    // The two templates need not hold the same controls. When the combo box is absent, index keeps
    // its value in both directions.
    CWnd* combo = dx->m_pDlgWnd->GetDlgItem(id);
    if (!SafeWindowExists(combo))
        return;
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(combo->GetSafeHwnd(), CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(combo->GetSafeHwnd(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

} // namespace

CEpisodeProperties::CEpisodeProperties(CWnd* parent) : CEpisodeProperties(kTemplate, FindFirstVIPWithView(), parent) {}

CEpisodeProperties::CEpisodeProperties(UINT templateId, ProjektInfo* movie, CWnd* parent)
    : CZQPako_BeautyDialog(templateId, parent), m_templateId(templateId), m_movie(movie)
{
}

CEpisodeProperties::~CEpisodeProperties() = default;

// Ties the control names used by the layout to their ids and members before the layout is loaded,
// then prepares the slider. False when the layout cannot be loaded, in which case OnInitDialog
// fills in nothing further.
bool CEpisodeProperties::LoadLayout()
{
    RegisterControlName("IDC_IE_POS_SLIDER", IDC_EPISODE_PREVIEW_SLIDER, &m_fader, nullptr);
    RegisterControlName("IDC_COMBO_EPISODE_STYLES", IDC_EPISODE_STYLES, &m_styles, nullptr);
    const char* layout = m_templateId == kExtendedTemplate ? "CEpisodePropertiesExtended.ini"
                                                           : "CEpisodeProperties.ini";
    if (!LoadDialogLayout(layout, false))
        return false;
    // The slider may have no window after loading, so the other places that use m_fader test its
    // handle as well. Its range runs from 0 to the movie's end, or from 0 to 0 without a movie.
    if (m_fader.GetSafeHwnd()) {
        m_fader.SetRange(0, m_movie ? GetProjektEnd(m_movie, true) : 0, 0);
        m_fader.SetPos(0, FALSE, FALSE);
        // Listening starts after the range and the start position are set, so these first settings
        // do not reach OnFaderPositionChanged.
        m_fader.CZQ_FaderListenerAccu::AddListener(static_cast<CZQ_FaderListener*>(this), 0);
    }
    return true;
}

BOOL CEpisodeProperties::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadLayout())
        return TRUE;
    ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    if (disc) {
        // Mode, position and file name are copied one by one. The kept settings also hold a
        // pointer to an allocated picture, which a copy of the whole record would share with
        // m_preview.
        const MoviePreviewSettings& kept = disc->pi_Thumbnail;
        m_preview.pt_Mode = kept.pt_Mode;
        m_preview.pt_Position = kept.pt_Position;
        StrCopySafe(m_preview.pt_FileName, kept.pt_FileName, sizeof m_preview.pt_FileName);
    }
    // The base class has already run its own initialisation when m_name gets its value, so the
    // name has to be sent to the control here.
    if (m_movie) {
        m_name = m_movie->pi_FileName;
        UpdateData(FALSE);
    }
    ShowAddedFilesCount();
    // The date belongs to the disc project; without one the date manager is left unbound from the
    // three date controls.
    if (disc)
        Bind(this, disc, IDC_EPISODE_DATE, IDC_EPISODE_DATE_SHOWN, IDC_EPISODE_EXPLANATION);
    FillEpisodeStyles();
    return TRUE;
}

void CEpisodeProperties::DoDataExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    // Each control is tested before its exchange because the dialog runs from two templates. A
    // value whose control is missing stays as it was.
    if (SafeWindowExists(GetDlgItem(IDC_EPISODE_NAME)))
        DDX_Text(dx, IDC_EPISODE_NAME, m_name);
    // DDX_Radio exchanges the index of the ticked button within its group. That index is compared
    // with the PREVIEW_ constants elsewhere, so the order of the buttons must follow their values.
    if (SafeWindowExists(GetDlgItem(IDC_EPISODE_PREVIEW_AUTOMATIC)))
        DDX_Radio(dx, IDC_EPISODE_PREVIEW_AUTOMATIC, m_previewChoice);
    for (size_t i = 0; i < std::size(kEpisodeHiddenCombos); ++i)
        ExchangeEpisodeComboIndex(dx, kEpisodeHiddenCombos[i], m_hiddenChoices[i]);
    for (size_t i = 0; i < std::size(kEpisodeHiddenTexts); ++i)
        if (SafeWindowExists(GetDlgItem(kEpisodeHiddenTexts[i])))
            DDX_Text(dx, kEpisodeHiddenTexts[i], m_hiddenTexts[i]);
    if (SafeWindowExists(GetDlgItem(IDC_EPISODE_APPLY_STYLE)))
        DDX_Check(dx, IDC_EPISODE_APPLY_STYLE, m_applyStyle);
}

// ---- the preview ----

void CEpisodeProperties::ShowPreviewChoice()
{
    // The source is checked through a pointer to the working copy, so the mode is read after this
    // call and not before it.
    ValidatePreviewSource(GetDiscServices().GetCurrentDiscProject(), &m_preview);
    m_previewChoice = m_preview.pt_Mode;
    switch (m_preview.pt_Mode) {
    case PREVIEW_PICTURE_FILE:
        SetPreviewImagePath(m_preview.pt_FileName);
        // The radio buttons are set before the handler runs. Each of the three handlers starts by
        // reading the controls back, which would otherwise replace m_previewChoice with the button
        // ticked earlier.
        UpdateData(FALSE);
        OnPictureFilePreview();
        break;
    case PREVIEW_POSITION:
        m_previewChoice = PREVIEW_POSITION;
        // Marks the slider's move as the program's own, so that OnFaderPositionChanged does not
        // answer it. OnPositionPreview below then sets the working copy once, from the slider's
        // position.
        m_settingFader = true;
        if (m_fader.GetSafeHwnd())
            m_fader.SetPos(m_preview.pt_Position, FALSE, FALSE);
        m_settingFader = false;
        UpdateData(FALSE);
        OnPositionPreview();
        break;
    default:
        m_previewChoice = PREVIEW_AUTOMATIC;
        UpdateData(FALSE);
        OnAutomaticPreview();
        break;
    }
}

void CEpisodeProperties::EnablePreviewControls(bool picture, bool position)
{
    SafeEnableDlgItem(this, IDC_EPISODE_PREVIEW_PATH, picture);
    SafeEnableDlgItem(this, IDC_EPISODE_PREVIEW_CHOOSE, picture);
    SafeEnableDlgItem(this, IDC_EPISODE_PREVIEW_SLIDER, position);
}

// The common end of the preview handlers. The pending flag is set before UpdatePreviewFrame passes
// the settings on for a new picture, and the redraw comes last because DrawPreview uses the
// picture and the rectangle made by that call.
void CEpisodeProperties::SetWorkingPreview(int32_t mode, const std::string& path, int32_t position)
{
    m_preview.pt_Mode = mode;
    StrCopySafe(m_preview.pt_FileName, path.c_str(), sizeof m_preview.pt_FileName);
    m_preview.pt_Position = position;
    m_preview.pt_Flags |= THUMBNAIL_PICTURE_PENDING;
    UpdatePreviewFrame();
    RedrawPreview();
}

void CEpisodeProperties::OnAutomaticPreview()
{
    EnablePreviewControls(false, false);
    UpdateData(TRUE);
    SetWorkingPreview(PREVIEW_AUTOMATIC, "", 0);
}

void CEpisodeProperties::OnPictureFilePreview()
{
    EnablePreviewControls(true, false);
    UpdateData(TRUE);
    // A file that has gone since it was chosen counts as no choice, which leads to the file
    // requester below.
    if (!EpisodeFileExists(m_picturePath))
        m_picturePath.clear();
    if (m_picturePath.empty() && !ChoosePreviewImage()) {
        // No picture: the choice goes back to the automatic one.
        m_previewChoice = PREVIEW_AUTOMATIC;
        // Must come before OnAutomaticPreview, which reads the radio buttons back and would
        // otherwise find the picture button still ticked.
        UpdateData(FALSE);
        OnAutomaticPreview();
        return;
    }
    SetWorkingPreview(PREVIEW_PICTURE_FILE, m_picturePath, 0);
}

void CEpisodeProperties::OnPositionPreview()
{
    EnablePreviewControls(false, true);
    UpdateData(TRUE);
    SetWorkingPreview(PREVIEW_POSITION, "", m_fader.GetSafeHwnd() ? static_cast<int32_t>(m_fader.GetPos()) : 0);
}

void CEpisodeProperties::OnChoosePicture()
{
    (void)ChoosePreviewImage();
    // After a cancelled requester m_picturePath is unchanged, so this merely sets the same source
    // again. The mode is kept, since EnablePreviewControls enables this button for the picture
    // mode alone.
    SetWorkingPreview(m_preview.pt_Mode, m_picturePath, m_preview.pt_Position);
}

void CEpisodeProperties::OnFaderPositionChanged(const CZQ_Sender&, long position, int)
{
    // The file name is passed as a std::string, hence as a temporary copy: SetWorkingPreview
    // writes into the same pt_FileName buffer and would otherwise read from its own target.
    if (!m_settingFader)
        SetWorkingPreview(m_preview.pt_Mode, m_preview.pt_FileName, static_cast<int32_t>(position));
}

// Opens the requester at the present picture if there is one, else in the user's pictures folder,
// else in the movie's folder. False, with m_picturePath untouched, when nothing was chosen.
bool CEpisodeProperties::ChoosePreviewImage()
{
    std::string folder, name;
    if (!m_picturePath.empty()) {
        folder = GetDirectoryString(m_picturePath.c_str());
        name = GetFileNameString(m_picturePath.c_str());
    } else {
        char pictures[MAX_PATH] = "";
        if (GetSpecialWindowsFolder(pictures, FOLDER_MY_PICTURES) && pictures[0])
            folder = pictures;
        else if (m_movie)
            folder = m_movie->pi_DirName;
    }
    char chosen[MAX_PATH] = "";
    if (!AskImportFileName(chosen, StringTableText(IDS_EPISODE_CHOOSE_PICTURE).c_str(), folder.c_str(), name.c_str(),
                           FILTER_PHOTOS, 0, nullptr) ||
        !chosen[0])
        return false;
    SetPreviewImagePath(chosen);
    return true;
}

void CEpisodeProperties::SetPreviewImagePath(const char* path)
{
    if (!path)
        return;
    // The member keeps the full path while the field gets a text shortened to its width.
    // DoDataExchange does not read that field back, so the shortened form cannot end up as the
    // path.
    m_picturePath = path;
    std::string shown = m_picturePath;
    if (CWnd* edit = GetDlgItem(IDC_EPISODE_PREVIEW_PATH); SafeWindowExists(edit) && !shown.empty())
        CompactPathToWindow(edit->GetSafeHwnd(), shown, kEpisodePathCompaction);
    SafeSetDlgItemText(this, IDC_EPISODE_PREVIEW_PATH, shown.c_str());
}

void CEpisodeProperties::UpdatePreviewFrame()
{
    // A result no longer than the bitmap header has no rows to paint and is dropped, and the
    // picture shown before stays. The rectangle is worked out again in either case.
    if (m_movie)
        if (std::vector<uint8_t> picture = GetThumbnailFromVIP(m_movie, m_preview);
            picture.size() > sizeof(BITMAPINFOHEADER))
            m_previewPicture = std::move(picture);
    UpdatePreviewRect();
}

// Fits the picture's shape into the area and stores the result in dialog coordinates. The shape
// comes from the picture, else from the movie; without either, or when the fitted rectangle is
// empty, the whole area is taken.
void CEpisodeProperties::UpdatePreviewRect()
{
    CWnd* area = GetDlgItem(IDC_EPISODE_PREVIEW_AREA);
    if (!SafeWindowExists(area))
        return;
    CRect whole;
    area->GetWindowRect(&whole);
    ScreenToClient(&whole);
    RECT fitted = whole;
    if (!m_previewPicture.empty()) {
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(m_previewPicture.data());
        // A bitmap stored from the top down has a negative height, so the sign is dropped. A
        // header of 720 by -576 gives 720 / 576 = 1.25; a width or height of zero passes -1.0 as
        // the ratio.
        const int32_t w = header->biWidth, h = std::abs(header->biHeight);
        fitted = FitRectToAspect(whole, w > 0 && h > 0 ? double(w) / h : -1.0, FIT_INSIDE);
    } else if (m_movie) {
        fitted = FitRectToAspect(whole, GetProjektAspectRatio(m_movie), FIT_INSIDE);
    }
    if (IsRectEmpty(&fitted))
        fitted = whole;
    m_previewRect = fitted;
}

// The preview rectangle of the area 988, on its own device context: the
// picture, or black without one, on the dialog's face.
void CEpisodeProperties::DrawPreview(HDC dc)
{
    CWnd* area = GetDlgItem(IDC_EPISODE_PREVIEW_AREA);
    if (!dc || !SafeWindowExists(area))
        return;
    CRect whole, client;
    area->GetWindowRect(&whole);
    ScreenToClient(&whole);
    area->GetClientRect(&client);
    HBRUSH face = CreateSolidBrush(GetBackgroundColor());
    FillRect(dc, &client, face);
    DeleteObject(face);
    RECT picture = m_previewRect;
    // m_previewRect is in dialog coordinates, but this device context starts at the area's own
    // corner. With the area at (100, 50), a picture starting at (100, 80) is drawn from (0, 30).
    OffsetRect(&picture, -whole.left, -whole.top);
    if (m_previewPicture.size() > sizeof(BITMAPINFOHEADER)) {
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(m_previewPicture.data());
        // The rows are taken to follow the header directly, without a colour table between them.
        // If painting does not succeed, the black rectangle below is drawn instead.
        if (PaintVideo(dc, picture, header, m_previewPicture.data() + sizeof(BITMAPINFOHEADER), nullptr))
            return;
    }
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &picture, black);
    DeleteObject(black);
}

void CEpisodeProperties::RedrawPreview()
{
    // RDW_UPDATENOW paints before the call returns, so the picture keeps up while the slider is
    // dragged.
    if (CWnd* area = GetDlgItem(IDC_EPISODE_PREVIEW_AREA); SafeWindowExists(area))
        area->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// ---- commands ----

BOOL CEpisodeProperties::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_EPISODE_PREVIEW_AUTOMATIC: OnAutomaticPreview(); return TRUE;
        case IDC_EPISODE_PREVIEW_PICTURE: OnPictureFilePreview(); return TRUE;
        case IDC_EPISODE_PREVIEW_POSITION: OnPositionPreview(); return TRUE;
        case IDC_EPISODE_PREVIEW_CHOOSE: OnChoosePicture(); return TRUE;
        case IDC_EPISODE_EXTENDED: OnExtendedVariant(); return TRUE;
        case IDC_EPISODE_ADD_FILES: OnAddFiles(); return TRUE;
        case IDC_EPISODE_APPLY_STYLE: UpdateAddFilesControls(); return TRUE;
        default: break;
        }
    }
    if (id == IDC_EPISODE_DATE && code == EN_SETFOCUS) {
        OnEditSetFocus();
        return TRUE;
    }
    // The typed date is parsed once the field is left, not with each key, so a half-typed date is
    // not judged.
    if (id == IDC_EPISODE_DATE && code == EN_KILLFOCUS) {
        OnEditKillFocus();
        ParseEditText();
        return TRUE;
    }
    return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
}

LRESULT CEpisodeProperties::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The first picture is fetched when the window is shown and not in OnInitDialog. Later
    // showings skip this as long as a picture is held, so choices already made are not reset.
    if (message == WM_SHOWWINDOW && wParam && m_previewPicture.empty())
        ShowPreviewChoice();
    if (message == WM_DRAWITEM && wParam == IDC_EPISODE_PREVIEW_AREA) {
        DrawPreview(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hDC);
        return TRUE;
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

// ---- the extended form: files added to the movie ----

void CEpisodeProperties::OnExtendedVariant()
{
    // The inner dialog edits the same movie and writes its values through its own OnOK, so its
    // result is not needed here.
    CEpisodeProperties extended(kExtendedTemplate, m_movie, this);
    (void)extended.DoModal();
}

void CEpisodeProperties::FillEpisodeStyles()
{
    if (!m_movie || !SafeWindowExists(GetDlgItem(IDC_EPISODE_STYLES)))
        return;
    // The layout may already have attached the combo box; Setup runs only if it still has no
    // window.
    if (!m_styles.GetSafeHwnd()) {
        tagsZQCBDescription combo;
        combo.options = ZQCB_OPT_SUBCLASS;
        m_styles.Setup(this, IDC_EPISODE_STYLES, &combo);
    }
    (void)GetTitleServices().LoadVideoStyles(m_movie);
    std::vector<std::string> names;
    GetTitleServices().GetVideoStyleNames(&names);
    if (names.empty())
        return;
    for (const std::string& name : names)
        m_styles.AddString(name.c_str());
    m_styles.SetCurSel(0);
    UpdateAddFilesControls();
}

void CEpisodeProperties::OnAddFiles()
{
    std::string folder = m_addFolder;
    if (folder.empty()) {
        char documents[MAX_PATH] = "";
        if (GetSpecialWindowsFolder(documents, FOLDER_MY_DOCUMENTS))
            folder = documents;
    }
    std::vector<std::string> chosen;
    if (!AskImportFileNames(&chosen, IDS_EPISODE_ADD_FILES_TITLE, folder.c_str(), nullptr, FILTER_PHOTOS_AND_VIDEOS,
                            kEpisodeAddFilesFlags, nullptr) ||
        chosen.empty())
        return;
    // Brings the fields up to date before the UpdateData(FALSE) below, which would otherwise
    // overwrite what the user has typed with older values.
    UpdateData(TRUE);
    // The question about the style comes with the first addition alone; afterwards the check box
    // holds the answer. The first button means that the style is applied.
    if (m_firstAddition) {
        const std::string apply = StringTableText(IDS_EPISODE_APPLY_STYLE);
        char question[2048];
        std::snprintf(question, sizeof question, StringTableText(IDS_EPISODE_STYLE_QUESTION).c_str(),
                      static_cast<int>(chosen.size()), apply.c_str());
        m_applyStyle = AskFlexTwoButtonsKeyed(question, IDS_EPISODE_APPLY_STYLE, IDS_EPISODE_ADD_ONLY,
                                              "NewProjDefSetDlg", 2916, this, MB_ICONEXCLAMATION) == 1;
        UpdateData(FALSE);
        m_firstAddition = false;
    }
    // Later choices go behind earlier ones. ApplyAddedFiles relies on this order, as it takes the
    // first and last elements as the ends of the styled range.
    m_addedFiles.insert(m_addedFiles.end(), chosen.begin(), chosen.end());
    m_addFolder = GetDirectoryString(chosen.front().c_str());
    ShowAddedFilesCount();
    UpdateAddFilesControls();
}

void CEpisodeProperties::ShowAddedFilesCount()
{
    char text[256];
    std::snprintf(text, sizeof text, StringTableText(IDS_EPISODE_ADDED_COUNT).c_str(),
                  static_cast<int>(m_addedFiles.size()));
    SafeSetDlgItemText(this, IDC_EPISODE_ADDED_COUNT, text);
}

void CEpisodeProperties::UpdateAddFilesControls()
{
    // Reads the check box first, because m_applyStyle decides whether the list of styles is
    // enabled.
    UpdateData(TRUE);
    SafeEnableDlgItem(this, IDC_EPISODE_APPLY_STYLE, !m_addedFiles.empty());
    SafeEnableDlgItem(this, IDC_EPISODE_STYLES, m_applyStyle != FALSE);
}

// Appends the files in one call; if that is refused, they are added one by one and the undo state
// is made once after the loop. The style is then laid from the start of the first file's object to
// the end of the last one's.
void CEpisodeProperties::ApplyAddedFiles()
{
    if (!m_movie || m_addedFiles.empty())
        return;
    if (!AppendFilesToArrangement(m_movie, m_addedFiles, 1)) {
        for (const std::string& file : m_addedFiles)
            (void)AddFileToArrangement(file.c_str(), file.c_str(), 0, ENDLESS, m_movie, 2, 1, 0,
                                       AddedSoundInsertFlags(), -1);
        CreateUndoProjekt(m_movie);
    }
    if (!m_applyStyle)
        return;
    const PlayListEntry* first = FindObjectBySourcePath(m_movie, m_addedFiles.front(), nullptr);
    const PlayListEntry* last = FindObjectBySourcePath(m_movie, m_addedFiles.back(), nullptr);
    CString style;
    if (first && last && m_styles.GetSafeHwnd() && m_styles.GetCurSel() >= 0)
        m_styles.GetLBText(m_styles.GetCurSel(), style);
    // A style text can be present only if both objects were found, so first and last are not null
    // here.
    if (!style.IsEmpty())
        (void)GetTitleServices().ApplyVideoStyleToRange(m_movie, style.GetString(), first->ple_StartZeit,
                                                        last->ple_EndZeit);
}

// ---- confirming ----

void CEpisodeProperties::CountDateAndPreviewUse(int64_t oldTicks, const std::string& oldText, int32_t oldMode)
{
    ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    if (!disc)
        return;
    if (m_previewChoice == PREVIEW_PICTURE_FILE && oldMode != PREVIEW_PICTURE_FILE)
        CountEpisodeUse("UseProjectThumbnail_ExternalFile", "MODULES");
    if (m_previewChoice == PREVIEW_POSITION && oldMode != PREVIEW_POSITION)
        CountEpisodeUse("UseProjectThumbnail_ProjectPosition", "MODULES");
    const ProjectDateInfo& date = disc->pi_ProjectDate;
    if (date.ticks == oldTicks && strcasecmp(date.text, oldText.c_str()) == 0)
        return;
    if (date.HasNoDate()) {
        CountEpisodeUse("INVALID_DATE", "PROJECT_DATE_TIME");
        return;
    }
    char year[16] = "";
    if (CDateTime(date.ticks).Format(year, sizeof year, "%yyyy"))
        CountEpisodeUse(year, "PROJECT_DATE_TIME");
}

bool AcceptProjectFileName(const char* name)
{
    // A separator would put the file elsewhere, or where no folder is.
    if (IsPlainFileName(name))
        return true;
    char message[1024];
    std::snprintf(message, sizeof message, StringTableText(IDS_EPISODE_NAME_INVALID).c_str(), name ? name : "");
    ShowMessageText(message, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Takes the input over in steps: the name, the date, the preview and then the added files. The
// preview and the files are touched only after Validate has accepted the date; a false result
// keeps the dialog open with the input in place.
bool CEpisodeProperties::Apply()
{
    if (!UpdateData(TRUE))
        return false;
    ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    bool changed = false;
    int64_t oldTicks = kNoProjectDate.ticks;
    std::string oldText;
    int32_t oldMode = PREVIEW_AUTOMATIC;
    if (disc && m_movie) {
        char name[MAX_PATH];
        StrCopySafe(name, std::string(m_name.GetString()).substr(0, kLongestEpisodeName).c_str(), sizeof name);
        if (!AcceptProjectFileName(name))
            return false;
        SetExtensionMvm(name, true);
        const std::string folder = m_movie->pi_DirName;
        std::string wanted = name;
        // The helper returns a name that is free in the movie's folder. If it equals the wanted
        // name apart from case, nothing is asked; otherwise the user either accepts the numbered
        // name or goes back to the dialog.
        if (const std::string numbered = MakeFreeMovieName(folder, wanted, m_movie);
            strcasecmp(numbered.c_str(), name) != 0) {
            char question[2048];
            std::snprintf(question, sizeof question, StringTableText(IDS_EPISODE_NAME_TAKEN).c_str(), name,
                          StringTableText(IDS_EPISODE_NUMBER_NAME).c_str(),
                          StringTableText(IDS_EPISODE_CANCEL).c_str());
            if (AskTwoButtons(question, IDS_EPISODE_NUMBER_NAME, IDS_EPISODE_CANCEL, MB_ICONEXCLAMATION) != 1)
                return false;
            wanted = numbered;
        }
        // Names that differ only in upper and lower case count as equal, so such an edit neither
        // rewrites the name nor marks the movie as named.
        if (strcasecmp(m_movie->pi_FileName, wanted.c_str()) != 0) {
            StrCopySafe(m_movie->pi_FileName, wanted.c_str(), sizeof m_movie->pi_FileName);
            SetProjectNamed(m_movie, 1);
        }
    }
    if (disc) {
        // The old values are saved before the assignments below, both to detect a change and for
        // the usage counts at the end.
        oldTicks = disc->pi_ProjectDate.ticks;
        oldText = disc->pi_ProjectDate.text;
        oldMode = disc->pi_Thumbnail.pt_Mode;
        if (!Validate())
            return false;
        disc->pi_ProjectDate = GetProjectDate();
        // The movie's file keeps the date too.
        if (m_movie)
            m_movie->pi_ProjectDate = disc->pi_ProjectDate;
        changed = disc->pi_ProjectDate.ticks != oldTicks || oldText != disc->pi_ProjectDate.text;
        MoviePreviewSettings& kept = disc->pi_Thumbnail;
        // The three fields copied in OnInitDialog are compared and written back singly, which
        // leaves the disc project's own picture pointer and size alone.
        if (kept.pt_Mode != m_preview.pt_Mode || kept.pt_Position != m_preview.pt_Position ||
            std::strcmp(kept.pt_FileName, m_preview.pt_FileName) != 0) {
            kept.pt_Mode = m_preview.pt_Mode;
            kept.pt_Position = m_preview.pt_Position;
            StrCopySafe(kept.pt_FileName, m_preview.pt_FileName, sizeof kept.pt_FileName);
            changed = true;
        }
        ApplyAddedFiles();
    }
    CountDateAndPreviewUse(oldTicks, oldText, oldMode);
    if (GetMainFrameServices().GetMainScreenMode() == 0)
        GetViewServices().NotifyVipSelectors(m_movie);
    if (changed && m_movie)
        SetProjektChangeCount(m_movie, 1);
    return true;
}

int CEpisodeProperties::ReleaseCachedPreview()
{
    // The buffer is released with std::free, so it must come from the malloc family. Clearing the
    // pointer and the size makes a second call harmless.
    if (m_movie && m_movie->pi_Thumbnail.pt_Picture) {
        std::free(m_movie->pi_Thumbnail.pt_Picture);
        m_movie->pi_Thumbnail.pt_Picture = nullptr;
        m_movie->pi_Thumbnail.pt_PictureSize = 0;
    }
    return 1;
}

void CEpisodeProperties::OnOK()
{
    // On a page the sheet confirms the whole dialog and calls Apply.
    if (!PostToTabPageOwner(this, IDOK) && Apply())
        CZQPako_BeautyDialog::OnOK();
}

void CEpisodeProperties::OnCancel()
{
    // On a page the owner handles the cancelling and releases the cached picture; a dialog
    // standing alone does so itself.
    if (PostToTabPageOwner(this, IDCANCEL))
        return;
    (void)ReleaseCachedPreview();
    CZQPako_BeautyDialog::OnCancel();
}

int EditMovieProperties(ProjektInfo* movie, int force)
{
    if (!movie)
        return 0;
    const ProjectDateInfo& date = movie->pi_ProjectDate;
    // For example, a movie with no date and neither flag opens the dialog, while one flagged
    // PROJECT_DATE_NONE goes straight on and gives 1. Cancelling gives 0 and skips the updates
    // below.
    if (force || (date.HasNoDate() && !(date.flags & kEpisodeDateFlagsAsked))) {
        CEpisodeProperties dialog(CEpisodeProperties::kTemplate, movie, nullptr);
        if (dialog.DoModal() != IDOK)
            return 0;
    }
    GetMainFrameServices().UpdateCaptionTexts();
    GetViewServices().NotifyVipSelectors(movie);
    return 1;
}
