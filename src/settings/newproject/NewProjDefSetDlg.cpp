/*
 * Shows the dialog that picks an existing project or sets the defaults for a new one: name, disc
 * type, video format, slide length and date. OnInitDialog fills the lists, the choice handlers
 * enable the matching controls, and OnOK stores the values in SaveSampleBase, SampleBase, the disc
 * services and the caller's request. The chosen path travels in m_result, a buffer owned by the
 * caller, where kNoProjectText stands for no project. TakeNewProjectChoice turns the dialog's end
 * and that buffer into 0, -1 or 1. InstallNewProjectDefaults hooks the dialog into the settings
 * services.
 */
#include "settings/newproject/NewProjDefSetDlg.h"

#include "audio/SampleBase.h"
#include "core/ConfigurationManager.h"
#include "core/File.h"
#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/ProgramVersion.h"
#include "core/Rounding.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "editing/ProjectNaming.h"
#include "explorer/pane/ExplorerEntryImages.h"
#include "gui/composite/ToolTip.h"
#include "gui/core/DIB.h"
#include "gui/core/SafeWindow.h"
#include "import/FileKinds.h"
#include "listeners/DiscServices.h"
#include "listeners/ViewServices.h"
#include "mainframe/MainFrameSkin.h"
#include "maintenance/TutorialVideos.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "platform/mfc/Menu.h"
#include "platform/mmio/FileSystem.h"
#include "platform/profile/Profile.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/ProjectLoader.h"
#include "shell/FileRequesters.h"
#include "shell/HiddenDialogs.h"
#include "shell/LocalTimeTexts.h"
#include "shell/RecentFileList.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"
#include "shell/VideoFormats.h"
#include "shell/Tev4App.h"
#include "shell/WorkFolders.h"
#include "ResourceIds.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <algorithm>
#include <utility>

namespace {

constexpr double kAspect4To3 = 4.0 / 3.0;
constexpr double kAspect16To9 = 16.0 / 9.0;
constexpr DWORD kDemoSettings = 0x60009;
constexpr UINT kFirstTutorialCommand = 33338;
constexpr UINT kDemoProjectCommand = 35156;
constexpr int kProjectFolderKind = 1;
// Bits that can be combined: a movie below its disc project is added with both.
constexpr int kAddWithPath = 1, kAddIndented = 2;
constexpr uint32_t kExtendedViewFlag = 1u << 1; // [Project] NewProjDlgFlags
constexpr const char* kHiddenKey = "0x0b17";    // [Hidden Dialogs] of template 2839

constexpr UINT IDS_FRAMES = 1962;
constexpr UINT IDS_SECONDS = 8935;
constexpr UINT IDS_NAME_TAKEN = 7382;
constexpr UINT IDS_FOLDER_NOT_EMPTY = 7332;
constexpr UINT IDS_YES = 1638;
constexpr UINT IDS_NO = 1940;
constexpr UINT IDS_USER_DEFINED = 8241;
constexpr UINT IDS_LOAD_PROJECT = 1526;
constexpr UINT IDS_PROJECT_FILTER = 8376;
constexpr UINT IDS_WELCOME = 9310;

std::string ProjectFolder()
{
    std::string folder;
    (void)GetPathSettingStr(kProjectFolderKind, nullptr, &folder, 4);
    return folder;
}

std::string DlgText(CWnd* dialog, int id)
{
    CString text;
    SafeGetWindowText(dialog->GetDlgItem(id), &text);
    return text.GetString();
}

// The result buffer holds either a path or the text for no project, so both an empty buffer and
// that text are ruled out before the file is looked for.
bool IsUsablePath(const char* path) { return path[0] && std::strcmp(path, CNewProjDefSetDlg::kNoProjectText) != 0; }

// Any value other than 0 hides the dialog. Without an ini access the buffer stays empty, atoi
// gives 0 and the dialog is shown.
int HiddenDialogValue()
{
    CProgramIniAccess* ini = GetProgramIniAccess();
    char value[32] = {};
    if (ini)
        ini->ReadIniText(kHiddenDialogsSection, kHiddenKey, "0", value, sizeof value);
    return std::atoi(value);
}

// The file name without folder and extension: "films/Holiday.mfi" gives "Holiday".
std::string TitleOfPath(const std::string& path)
{
    return std::filesystem::path(ToNativePath(path.c_str())).stem().string();
}

} // namespace

// Pairs a menu command with the string id of its disc type. The string id also serves as the
// type's value: FillDiscTypeCombo compares it with the current type, and OnOK hands it to
// SetCurrentDiscType.
const DiscTypeMenuEntry DiscTypeMenuTable[DISC_TYPE_MENU_COUNT] = {
    {34605, 2886}, {34604, 2885}, {34606, 2887}, {34603, 2884}, {34607, 5225},
    {34608, 5226}, {34611, 5842}, {34612, 6117}, {34614, 7467},
};

// Returns the row in GetVideoFormats, or -1 if no row fits. Sizes must be equal, while the ratios
// have small tolerances: a rate of 29.97 matches 30000/1001, which differs by about 0.00003, but
// not 30.
int FindVideoFormatPreset(int width, int height, double aspect, double frameRate)
{
    const std::vector<VideoFormatRecord>& formats = GetVideoFormats();
    for (int row = 0; row < int(formats.size()); ++row) {
        const VideoFormatRecord& p = formats[size_t(row)];
        if (p.width == width && p.height == height && IsNearlyEqual(p.aspect, aspect, 0.000001) &&
            IsNearlyEqual(p.frameRate, frameRate, 0.0001))
            return row;
    }
    return -1;
}

// Translates the menu's commands through the table, so the result follows the menu's order and not
// the table's: 2886, 2885, 2887, 2884, 5842, 7467. Table rows whose command is not in the menu are
// left out.
std::vector<UINT> OfferedDiscTypes()
{
    // The commands of the disc-type menu, in its order.
    static const UINT kMediaTypeMenu[] = {34605, 34604, 34606, 34603, 34611, 34614};
    std::vector<UINT> types;
    for (UINT command : kMediaTypeMenu)
        for (const DiscTypeMenuEntry& entry : DiscTypeMenuTable)
            if (entry.command == command)
                types.push_back(entry.stringId);
    return types;
}

// Reads digits up to the first other character: "12s" gives 12, while "-5", an empty text and null
// give 0. Overflow is not checked; the caller here passes at most three characters, so 999 is the
// highest value.
int LeadingNumber(const char* text)
{
    int value = 0;
    for (const char* at = text; at && *at >= '0' && *at <= '9'; ++at)
        value = value * 10 + (*at - '0');
    return value;
}

BEGIN_MESSAGE_MAP(CNewProjDefSetDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_NEWPROJ_SHOW_VIDEO, OnShowVideo)
    ON_BN_CLICKED(IDC_NEWPROJ_DEMO, OnDemoProject)
    ON_BN_CLICKED(IDC_NEWPROJ_CHOOSE_FILE, OnChooseFile)
    ON_BN_CLICKED(IDC_NEWPROJ_LOAD, OnLoadChoice)
    ON_BN_CLICKED(IDC_NEWPROJ_CREATE, OnCreateChoice)
    ON_BN_CLICKED(IDC_NEWPROJ_START_NOW, OnStartNowChoice)
    ON_BN_CLICKED(IDC_NEWPROJ_EXTENDED, OnExtendedView)
    ON_BN_CLICKED(4283, OnCloseButton)
    ON_CONTROL(CBN_SELCHANGE, IDC_NEWPROJ_PROJECTS, OnProjectSelected)
    ON_CONTROL(CBN_SELCHANGE, IDC_NEWPROJ_DISC_TYPE, OnDiscTypeChanged)
    ON_CONTROL(CBN_SELCHANGE, IDC_NEWPROJ_PRESETS, OnPresetChanged)
    ON_CONTROL(EN_SETFOCUS, IDC_NEWPROJ_NAME, OnNameSetFocus)
    ON_CONTROL(EN_UPDATE, IDC_NEWPROJ_NAME, OnNameUpdate)
    ON_CONTROL(EN_SETFOCUS, IDC_NEWPROJ_DATE, OnDateSetFocus)
    ON_CONTROL(EN_KILLFOCUS, IDC_NEWPROJ_DATE, OnDateKillFocus)
    ON_MESSAGE(WM_MENUSELECT, OnMenuSelect)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CNewProjDefSetDlg::CNewProjDefSetDlg(char* result, NewProjectRequest* request)
    : CZQPako_BeautyDialog(IDD_NEW_PROJECT_DEFAULTS, nullptr), m_result(result), m_request(request)
{
    // m_result and m_request point to the caller's data, which must outlive the dialog; the buffer
    // needs room for MAX_PATH characters. The folder is read again before the second helper, so
    // whatever the first one leaves in the variable does not reach it.
    std::string folder = ProjectFolder();
    m_name = MakeDefaultDiscProjectName("", folder);
    folder = ProjectFolder();
    m_name = MakeUniqueDiscProjectName(m_name, folder);
}

CNewProjDefSetDlg::~CNewProjDefSetDlg() = default;

BOOL CNewProjDefSetDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // The layout comes first, since the code below asks which controls exist and fills them. The
    // small form is used unless the extended view was stored at the last OK.
    LoadLayout(!(SaveSampleBase.NewProjDlgFlags & kExtendedViewFlag));
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    FillProjectsList();
    FillDiscTypeCombo();
    if (!GetTutorialVideoName(1, nullptr))
        SafeShowDlgItems(this, SW_HIDE, IDC_NEWPROJ_VIDEO_QUESTION, 2251, IDC_NEWPROJ_SHOW_VIDEO, 0);
    // Creating a new project is the starting choice. OnCreateChoice also resets the result, which
    // FillProjectsList may just have set to the first project in the list.
    m_choice = 1;
    OnCreateChoice();
    // A dialog without the button for the extended view has no way to switch, so its additional
    // controls are shown from the start.
    ShowExtendedControls(!GetDlgItem(IDC_NEWPROJ_EXTENDED) || (SaveSampleBase.NewProjDlgFlags & kExtendedViewFlag));
    FillVideoFormatPresets();
    Bind(this, nullptr, IDC_NEWPROJ_DATE, IDC_NEWPROJ_DATE_SHOWN, -1);
    SafeShowDlgItem(this, IDC_NEWPROJ_HIDDEN_NOTE, SW_HIDE);
    const std::string product = GetProductName(), format = LoadResStringDefault(IDS_WELCOME, "Benvenuto in %s");
    char welcome[256];
    std::snprintf(welcome, sizeof welcome, format.c_str(), product.c_str());
    SafeSetDlgItemText(this, IDC_NEWPROJ_WELCOME, welcome);
    if (GetDlgItem(IDC_NEWPROJ_SLIDE_LENGTH)) {
        // The sign of the stored length carries its unit: -75 shows "75" with the unit frames, and
        // 5 shows "5" with seconds. OnOK puts the sign back from m_frames.
        m_frames = SaveSampleBase.DefaultSlideLength < 0;
        m_slideText = std::to_string(std::abs(SaveSampleBase.DefaultSlideLength));
        SafeSetDlgItemText(this, IDC_NEWPROJ_SLIDE_UNIT, LoadResString(m_frames ? IDS_FRAMES : IDS_SECONDS));
        UpdateData(FALSE);
    }
    SafeSetFocusDlgItem(this, IDC_NEWPROJ_NAME, TRUE);
    OnNameSetFocus(); // typing replaces the proposed name
    // FALSE tells the dialog manager that the focus has already been set; with TRUE it would move
    // it to the first control.
    return FALSE;
}

void CNewProjDefSetDlg::LoadLayout(bool small)
{
    RegisterControlName("IDC_TITLE_X", 4283, GetDlgItem(4283), this);
    RegisterControlName("IDC_SHOWVIDEO", IDC_NEWPROJ_SHOW_VIDEO, GetDlgItem(IDC_NEWPROJ_SHOW_VIDEO), this);
    RegisterControlName("IDC_AUTOCROSSFADE", IDC_NEWPROJ_AUTO_TRANSITIONS, GetDlgItem(IDC_NEWPROJ_AUTO_TRANSITIONS),
                        this);
    RegisterControlName("IDC_OLDPROJECTS_COMBO", IDC_NEWPROJ_PROJECTS, GetDlgItem(IDC_NEWPROJ_PROJECTS), this);
    RegisterControlName("IDC_DISCTYPE_SELECTOR_COMBO", IDC_NEWPROJ_DISC_TYPE, GetDlgItem(IDC_NEWPROJ_DISC_TYPE), this);
    RegisterControlName("IDC_NEWPROJ_ARRANGEMENT_PRESETS", IDC_NEWPROJ_PRESETS, GetDlgItem(IDC_NEWPROJ_PRESETS), this);
    // The small layout is taken only if the button that leads back to the extended view exists.
    // OnExtendedView calls this method again to change the layout while the dialog is open.
    const char* file = small && GetDlgItem(IDC_NEWPROJ_EXTENDED) ? "CNewProjDefSetDlgSmall.ini"
                                                                 : "CNewProjDefSetDlg.ini";
    if (LoadDialogLayout(file, false))
        (void)SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
}

// The earlier state of the flag is restored, not simply false, so that an exchange started within
// another one does not end the protection too soon.
void CNewProjDefSetDlg::DoDataExchange(CDataExchange* dx)
{
    // Putting the name into its field reports an edit, which must not take
    // the fields back while they are being filled.
    const bool wasExchanging = std::exchange(m_exchanging, true);
    // DoExchange can return early when the dialog is hidden. Since it runs as a call of its own,
    // that way out also passes the line that restores the flag.
    DoExchange(dx);
    m_exchanging = wasExchanging;
}

void CNewProjDefSetDlg::DoExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    const auto exists = [this](int id) { return GetDlgItem(id) != nullptr; };
    // Exchanges a text field with a std::string and cuts it to the limit when reading: with a
    // limit of 3, "1250" becomes "125". A missing control leaves the value unchanged.
    const auto text = [&](int id, std::string& value, size_t limit) {
        if (!exists(id))
            return;
        CString field(value.c_str());
        DDX_Text(dx, id, field);
        if (dx->m_bSaveAndValidate)
            value = std::string(field.GetString()).substr(0, limit);
    };
    if (exists(IDC_NEWPROJ_AUTO_TRANSITIONS))
        DDX_Check(dx, IDC_NEWPROJ_AUTO_TRANSITIONS, m_autoTransitions);
    text(IDC_NEWPROJ_NAME, m_name, 128);
    text(IDC_NEWPROJ_SLIDE_LENGTH, m_slideText, 3);
    // The choice's radio buttons, one group with the controls of the first
    // choice between them.
    if (!dx->m_bSaveAndValidate) {
        // The position in this array is the value of m_choice: 0 loads, 1 creates, 2 starts at
        // once. When reading back, 2 is what remains if neither of the first two buttons is
        // ticked.
        const int choices[] = {IDC_NEWPROJ_LOAD, IDC_NEWPROJ_CREATE, IDC_NEWPROJ_START_NOW};
        for (int choice = 0; choice < 3; ++choice)
            SafeCheckDlgButton(this, choices[choice], choice == m_choice ? BST_CHECKED : BST_UNCHECKED);
    } else if (exists(IDC_NEWPROJ_LOAD))
        m_choice = SafeIsDlgButtonChecked(this, IDC_NEWPROJ_LOAD) == BST_CHECKED     ? 0
                   : SafeIsDlgButtonChecked(this, IDC_NEWPROJ_CREATE) == BST_CHECKED ? 1
                                                                                     : 2;
    if (exists(IDC_NEWPROJ_WIDE))
        DDX_Check(dx, IDC_NEWPROJ_WIDE, m_wide);
    if (!dx->m_bSaveAndValidate) {
        // Read again from the ini on each filling of the controls, so a value stored in between
        // takes effect at the next UpdateData(FALSE).
        m_hidden = HiddenDialogValue();
        if (m_hidden != 0) {
            // Hidden from now on: a new project with the defaults unchanged.
            EndDialog(IDOK);
            return;
        }
    }
    if (exists(IDC_NEWPROJ_DONT_SHOW))
        DDX_Check(dx, IDC_NEWPROJ_DONT_SHOW, m_hidden);
    // Stored at each reading of the controls and not just on OK. Code that reads and then refills
    // the controls must therefore have the box unticked, or the refill ends the dialog; see
    // OnExtendedView.
    if (dx->m_bSaveAndValidate)
        if (CProgramIniAccess* ini = GetProgramIniAccess())
            ini->WriteIniText(kHiddenDialogsSection, kHiddenKey, std::to_string(m_hidden).c_str());
}

void CNewProjDefSetDlg::FillProjectsList()
{
    tagsZQCBDescription combo;
    combo.options = ZQCB_OPT_SUBCLASS;
    // Attaches the three combo boxes that exist in the template. The later methods test for a
    // window handle and pass over a box that was not attached.
    for (auto [box, id] : {std::pair{&m_projects, IDC_NEWPROJ_PROJECTS}, std::pair{&m_discTypes, IDC_NEWPROJ_DISC_TYPE},
                           std::pair{&m_presets, IDC_NEWPROJ_PRESETS}})
        if (GetDlgItem(id))
            box->Setup(this, id, &combo);
    if (!m_projects.GetSafeHwnd())
        return;
    SetupProjectsMenu();
    std::vector<std::string> recent;
    if (auto* app = dynamic_cast<CTev4App*>(AfxGetApp()))
        GetRecentFiles(app->RecentFiles(), &recent);
    // The list of recent files can hold other kinds too; disc projects alone are offered. Files
    // that no longer exist are dropped by AddProjectToList.
    for (const std::string& path : recent)
        if (!path.empty() && CProjectFileName(path.c_str()).IsDiscProjectFile(1))
            AddProjectToList(path, kAddWithPath);
    // The demo projects fill the list only if no recent project could be added.
    if (m_projects.CComboBox::GetCount() == 0)
        AddDemoProjects();
    if (m_projects.CComboBox::GetCount() > 0) {
        m_projects.SetCurSel(0);
        OnProjectSelected();
    }
}

// Adds the file's name to the list and returns its index, or -1 if the path is empty, the file is
// missing, the list has no window or the entry was refused.
int CNewProjDefSetDlg::AddProjectToList(const std::string& path, int flags)
{
    if (path.empty() || !FileExists(ToNativePath(path.c_str()).c_str()) || !m_projects.GetSafeHwnd())
        return -1;
    const std::string name = std::filesystem::path(ToNativePath(path.c_str())).filename().string();
    const int index = m_projects.AddString(((flags & kAddIndented) ? "      " + name : name).c_str());
    if (index < 0)
        return -1;
    if (flags & kAddWithPath) {
        m_itemPaths.push_back(path);
        // The item data is the path's place in m_itemPaths plus one: the first path is stored at 0
        // and gets 1. That keeps 0 free for the entry chosen through the file requester, whose
        // path is in m_chosenByFile.
        m_projects.SetItemData(index, m_itemPaths.size());
    }
    // m_movieItems runs parallel to the list, one flag for each entry. The new flag is false, and
    // AddDiscProjectWithMovies sets it for movies.
    m_movieItems.resize(static_cast<size_t>(m_projects.CComboBox::GetCount()), false);
    return index;
}

void CNewProjDefSetDlg::AddDiscProjectWithMovies(const std::string& path)
{
    // The movies are read only if the project itself could be added, so none appear without their
    // project above them.
    if (strcasecmp(std::filesystem::path(path).extension().string().c_str(), ".MFI") != 0 ||
        AddProjectToList(path, kAddWithPath) < 0)
        return;
    const std::string file = ToNativePath(path.c_str());
    // The project file is read as an ini file. With Movies=2 in COMMON, the sections Movie0 and
    // Movie1 are read; an entry without an existing file adds nothing.
    const int movies = static_cast<int>(GetPrivateProfileInt("COMMON", "Movies", 0, file.c_str()));
    for (int n = 0; n < movies; ++n) {
        char section[32], movie[MAX_PATH] = {};
        std::snprintf(section, sizeof section, "Movie%d", n);
        GetPrivateProfileString(section, "Moviefile", "", movie, MAX_PATH - 1, file.c_str());
        const int index = AddProjectToList(movie, kAddWithPath | kAddIndented);
        if (index >= 0)
            m_movieItems[static_cast<size_t>(index)] = true;
    }
}

void CNewProjDefSetDlg::AddDemoProjects()
{
    char setting[MAX_PATH] = {};
    ReadInstallationStringBuf(setting, sizeof setting, kDemoSettings, "DEMO_PROJECTS", "DemoDefault", "");
    // A demo project named in the installation settings takes precedence and ends the search if
    // its file exists. Otherwise the folders below are looked through.
    if (setting[0]) {
        const std::string demo = GetContentFilePath(setting, 0);
        if (FileExists(demo.c_str())) {
            AddDiscProjectWithMovies(demo);
            return;
        }
    }
    for (const char* folder : {"_Demo/", "__Demo/", "Demo/"}) {
        std::error_code error;
        // With the error_code argument, a folder that cannot be opened gives an empty range
        // instead of an exception, and the loop goes on to the next name.
        for (const auto& entry : std::filesystem::directory_iterator(GetContentFilePath(folder, 0), error))
            if (strcasecmp(entry.path().extension().string().c_str(), ".MFI") == 0)
                AddDiscProjectWithMovies(entry.path().string());
    }
}

std::vector<CNewProjDefSetDlg::ProjectItem> CNewProjDefSetDlg::ProjectItems() const
{
    std::vector<ProjectItem> items;
    for (int i = 0; m_projects.GetSafeHwnd() && i < m_projects.CComboBox::GetCount(); ++i) {
        ProjectItem item;
        CString text;
        m_projects.CComboBox::GetLBText(i, text);
        item.text = text.GetString();
        const DWORD_PTR data = m_projects.GetItemData(i);
        // Undoes the offset of one from AddProjectToList. An entry with data 0 has no stored path
        // and is reported with an empty one.
        item.path = data ? m_itemPaths[data - 1] : std::string();
        item.movieOfDisc = m_movieItems[static_cast<size_t>(i)];
        items.push_back(item);
    }
    return items;
}

// Copies the selected entry's path into the caller's buffer, but only if the file exists. With no
// selection or a missing file the buffer keeps what it held, which is why OnOK resets it first.
void CNewProjDefSetDlg::TakeSelectedProject()
{
    const int selected = m_projects.GetSafeHwnd() ? m_projects.GetCurSel() : -1;
    if (selected < 0)
        return;
    const DWORD_PTR data = m_projects.GetItemData(selected);
    m_selectedPath = data ? m_itemPaths[data - 1] : m_chosenByFile;
    if (FileExists(ToNativePath(m_selectedPath.c_str()).c_str()))
        std::snprintf(m_result, MAX_PATH, "%s", m_selectedPath.c_str());
}

void CNewProjDefSetDlg::OnProjectSelected()
{
    TakeSelectedProject();
    // The button shows the plain file name, without the spaces that indent a movie in the list.
    if (CZQ_UniButton* button = m_projects.GetButton();
        button && button->GetSafeHwnd() && *m_result && std::strcmp(m_result, kNoProjectText) != 0)
        button->SetWindowText(std::filesystem::path(ToNativePath(m_result)).filename().string().c_str());
}

// ---- the projects list's drop-down menu: file icons and tips ----

namespace {

constexpr const char* kListFace = "Bitmaps/zqgui.4.0/menu_combo.bmp";
constexpr const char* kListFacePressed = "Bitmaps/zqgui.4.0/menu_combo_pressed.bmp";
// The faces' parts: the stretched face on the left, the arrow on the right.
constexpr RECT kListFacePart{0, 0, 40, 22}, kListArrowPart{40, 0, 58, 22};
constexpr int kListTextIndent = 6;
// The menu's entries leave room for the icon before their text.
constexpr RECT kMenuTextMargins{22, 2, 8, 2};
// A project's icon covers 2 to 18, ahead of the text margin of 22. A movie's icon covers 20 to 36
// and uses the room made by the six spaces AddProjectToList puts before the name.
constexpr int kIconSize = 16, kIconLeft = 2, kMovieIconLeft = 20;
// The menu in the dialogs' light face, the chosen entry lit as in the lists.
constexpr COLORREF kMenuBack = RGB(255, 255, 255), kMenuLit = RGB(0, 120, 215);
constexpr COLORREF kMenuText = RGB(30, 34, 44), kMenuLitText = RGB(255, 255, 255);

// Null when the file cannot be loaded or holds no picture. SetupProjectsMenu then leaves the list
// as the ordinary combo box it already is.
std::unique_ptr<CZQ_DIB> SkinPicture(const char* file)
{
    auto picture = std::make_unique<CZQ_DIB>();
    const std::string path = CurrentProgramFolder() + file;
    if (!picture->LoadFile(path.c_str()) || picture->IsEmpty())
        return nullptr;
    return picture;
}

// A file time counts steps of 100 ns, so ten million make a second: 116444736010000000 gives 1.
// Times at or before the start of 1970 give 0, which also keeps the unsigned subtraction from
// wrapping round.
time_t FileTimeToUnixTime(const FILETIME& time)
{
    const uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    constexpr uint64_t kUnixEpoch = 116444736000000000ULL; // 1970 in 100 ns since 1601
    return ticks > kUnixEpoch ? static_cast<time_t>((ticks - kUnixEpoch) / 10000000ULL) : 0;
}

} // namespace

void CNewProjDefSetDlg::SetupProjectsMenu()
{
    // The list opens as a menu of the skin, whose entries show their files' icons and tips.
    m_listFace = SkinPicture(kListFace);
    m_listFacePressed = SkinPicture(kListFacePressed);
    if (!m_listFace || !m_listFacePressed)
        return;
    tagsZQCBDescription menuStyle;
    menuStyle.options = ZQCB_OPT_INIT | ZQCB_OPT_LEFTPIXELS | ZQCB_OPT_GETBUTTONID | ZQCB_OPT_MENUCOLOR |
                        ZQCB_OPT_TEXTCOLOR | ZQCB_OPT_MENUALIGN | ZQCB_OPT_MENUPOPUPFLAGS;
    menuStyle.backgroundColor = kMenuBack;
    menuStyle.backgroundSelectedColor = kMenuLit;
    menuStyle.textColor = kMenuText;
    menuStyle.selectedTextColor = kMenuLitText;
    // Below the list from its left edge, as a list drops down.
    menuStyle.menuAlign = ZQCB_MENUALIGN_BOTTOMLEFT;
    menuStyle.menuPopupFlagsToAdd = TPM_LEFTALIGN | TPM_TOPALIGN;
    // The dialog hears which entry is lit, for its tip.
    menuStyle.menuPopupFlagsToRemove = TPM_CENTERALIGN | TPM_RIGHTALIGN | TPM_VCENTERALIGN | TPM_BOTTOMALIGN |
                                       TPM_NONOTIFY;
    menuStyle.flags = ZQCB_STYLE_OTHER;
    // Only plain pointers are handed over. The pictures are owned by members of the dialog and not
    // by locals, so they remain after this method returns.
    menuStyle.standardDib = m_listFace.get();
    menuStyle.pressedDib = m_listFacePressed.get();
    menuStyle.comboPlacement = kListFacePart;
    menuStyle.buttonPlacement = kListArrowPart;
    menuStyle.buttonFlags = ZQCB_DEFAULT_BUTTONFLAGS;
    menuStyle.buttonXFlags = ZQCB_DEFAULT_BUTTONXFLAGS;
    menuStyle.leftPixels = kListTextIndent;
    if (!m_projects.Setup(this, IDC_NEWPROJ_PROJECTS, &menuStyle) || !m_projects.GetMenu())
        return;
    const RECT& m = kMenuTextMargins;
    m_projects.GetMenu()->SetTextMargins(m.left, m.top, m.right, m.bottom);
    // Through this listener the menu reports drawn entries to OnItemDrawn and asks
    // OnMenuItemSelect for a tip's text.
    m_projects.GetMenu()->CZQ_MenuListenerAccu::AddListener(static_cast<CZQ_MenuListener*>(this), 0);
    CreateFileIconList();
}

void CNewProjDefSetDlg::CreateFileIconList()
{
    // A second call finds the list already made and does nothing.
    if (m_fileIcons.GetSafeHandle() || !m_fileIcons.Create(kIconSize, kIconSize, ILC_COLOR24 | ILC_MASK, 25, 1))
        return;
    CBitmap strip;
    // ImageList_AddMasked copies the bitmap, so the local strip may go when the method ends. On
    // failure the list is deleted again, and DrawMenuItemIcon takes the missing handle as a sign
    // to draw no icons.
    if (!LoadSkinBitmap(strip, false) ||
        ImageList_AddMasked(m_fileIcons.GetSafeHandle(), static_cast<HBITMAP>(strip.GetSafeHandle()),
                            kImageMaskColour) < 0)
        m_fileIcons.DeleteImageList();
}

std::string CNewProjDefSetDlg::ProjectPathAt(int index) const
{
    if (index < 0 || index >= m_projects.CComboBox::GetCount())
        return {};
    const DWORD_PTR data = m_projects.GetItemData(index);
    // Data 0 marks the entry from the file requester. A number beyond the stored paths gives the
    // same answer instead of reading past the end of the vector.
    return data && data <= m_itemPaths.size() ? m_itemPaths[data - 1] : m_chosenByFile;
}

int CNewProjDefSetDlg::ProjectFileIcon(const std::string& path)
{
    const int icon = GetKindIcon(GetMediaKind(path));
    // Zero counts as no icon, like a negative number; callers need to test only for a value below
    // 0.
    return icon > 0 ? icon : -1;
}

std::string CNewProjDefSetDlg::GetMenuItemToolTip(HMENU menu, int position) const
{
    CZQ_Menu* projects = m_projects.GetMenu();
    if (!projects || !menu || menu != projects->GetSafeHmenu())
        return {};
    // The entries' command ids start one above the menu's base id. With a base of 1000, id 1003 is
    // row 2. An id outside the list gives an index that ProjectPathAt rejects with an empty path.
    const int index = static_cast<int>(::GetMenuItemID(menu, position)) - m_projects.GetMenuIdBase() - 1;
    std::string text = ProjectPathAt(index);
    if (text.empty())
        return {};
    FileTimes times{};
    // The date is an addition: if the file's times cannot be read, the tip shows the path alone.
    if (ReadFileTimes(ToNativePath(text.c_str()).c_str(), &times))
        text += "\nUltima modifica: " + FormatShortDate(FileTimeToUnixTime(times.lastWriteTime));
    return text;
}

void CNewProjDefSetDlg::DrawMenuItemIcon(HDC dc, const DRAWITEMSTRUCT* item)
{
    if (!dc || !item || !m_fileIcons.GetSafeHandle())
        return;
    const int index = static_cast<int>(item->itemID) - m_projects.GetMenuIdBase() - 1;
    const int icon = ProjectFileIcon(ProjectPathAt(index));
    if (icon < 0)
        return;
    const RECT& r = item->rcItem;
    const bool movie = index >= 0 && static_cast<size_t>(index) < m_movieItems.size() && m_movieItems[index];
    // The icon is centred in the row's height: for a row from 100 to 122 it starts at 100 + 11 - 8
    // = 103.
    ImageList_Draw(m_fileIcons.GetSafeHandle(), icon, dc, r.left + (movie ? kMovieIconLeft : kIconLeft),
                   r.top + (r.bottom - r.top) / 2 - kIconSize / 2, ILD_TRANSPARENT);
}

void CNewProjDefSetDlg::OnItemDrawn(const CZQ_Sender&, HDC dc, const DRAWITEMSTRUCT* item, CZQ_MenuItem*)
{
    DrawMenuItemIcon(dc, item);
}

std::string CNewProjDefSetDlg::OnMenuItemSelect(CZQ_Sender*, HMENU menu, int position, const RECT&)
{
    return GetMenuItemToolTip(menu, position);
}

LRESULT CNewProjDefSetDlg::OnMenuSelect(WPARAM item, LPARAM menu)
{
    // The tip window is made when an entry is first lit. If that fails the pointer is cleared, so
    // the next selection tries again and the call below gets null.
    if (!m_menuTip) {
        m_menuTip = std::make_unique<CZQ_ToolTip>();
        if (!m_menuTip->Create(this, 0, nullptr))
            m_menuTip.reset();
    }
    OnMenuSelectToolTip(m_menuTip.get(), LOWORD(item), HIWORD(item), reinterpret_cast<HMENU>(menu));
    return 0;
}

void CNewProjDefSetDlg::OnDestroy()
{
    // The tip's window is destroyed while the dialog's own window still exists, and before its
    // object is released.
    if (m_menuTip && m_menuTip->GetSafeHwnd()) {
        m_menuTip->HideAndSuspend();
        m_menuTip->DestroyWindow();
    }
    m_menuTip.reset();
    if (m_fileIcons.GetSafeHandle())
        m_fileIcons.DeleteImageList();
    CZQ_BeautyDialog::OnDestroy();
}

void CNewProjDefSetDlg::OnChooseFile()
{
    std::string folder = ProjectFolder(), fileName;
    const int selected = m_projects.GetSafeHwnd() ? m_projects.GetCurSel() : -1;
    // The requester opens at the selected project, if its path is stored; otherwise it starts in
    // the project folder without a file name.
    if (selected >= 0 && m_projects.GetItemData(selected)) {
        const std::filesystem::path held(ToNativePath(m_itemPaths[m_projects.GetItemData(selected) - 1].c_str()));
        folder = held.parent_path().string();
        fileName = held.filename().string();
    }
    std::string path;
    if (!AskFileName(&path, IDS_LOAD_PROJECT, &folder, &fileName, IDS_PROJECT_FILTER, 0))
        return;
    // An earlier choice from the requester is the one entry with data 0, and the new choice
    // replaces it. Its flag is erased too, to keep m_movieItems in step with the list. m_itemPaths
    // needs no change, since that entry has no path there, and the numbers of the others stay
    // valid.
    for (int i = 0; i < m_projects.CComboBox::GetCount(); ++i)
        if (!m_projects.GetItemData(i)) {
            m_projects.DeleteString(static_cast<UINT>(i));
            m_movieItems.erase(m_movieItems.begin() + i);
            break;
        }
    // Set before the entry is added and selected, because OnProjectSelected finds the path of an
    // entry with data 0 in this member.
    m_chosenByFile = path;
    const int index = AddProjectToList(path, 0);
    if (index >= 0) {
        m_projects.SetCurSel(index);
        OnProjectSelected();
    }
}

void CNewProjDefSetDlg::OnLoadChoice()
{
    SafeEnableDlgItems(this, FALSE, IDC_NEWPROJ_NAME, IDC_NEWPROJ_EXTENDED, IDC_NEWPROJ_OWN_FOLDER, 7271,
                       IDC_NEWPROJ_FOLDER, IDC_NEWPROJ_PRESETS, IDC_NEWPROJ_WIDE, 6908, IDC_NEWPROJ_DISC_TYPE,
                       IDC_NEWPROJ_AUTO_TRANSITIONS, IDC_NEWPROJ_SLIDE_LENGTH, IDC_NEWPROJ_DATE, IDC_NEWPROJ_DATE_LABEL,
                       IDC_NEWPROJ_PRESET_LABEL, 0);
    SafeEnableDlgItems(this, TRUE, IDC_NEWPROJ_PROJECTS, IDC_NEWPROJ_CHOOSE_FILE, 0);
    // The list may already have a selection, which sends no new message; its path is therefore
    // taken over here.
    TakeSelectedProject();
}

void CNewProjDefSetDlg::OnCreateChoice()
{
    SafeEnableDlgItems(this, FALSE, IDC_NEWPROJ_PROJECTS, IDC_NEWPROJ_CHOOSE_FILE, 0);
    // The own folder's field comes back with its box: the load choice
    // switched it off.
    SafeEnableDlgItems(this, TRUE, IDC_NEWPROJ_NAME, IDC_NEWPROJ_EXTENDED, IDC_NEWPROJ_OWN_FOLDER, IDC_NEWPROJ_FOLDER,
                       IDC_NEWPROJ_PRESETS, IDC_NEWPROJ_WIDE, 6908, IDC_NEWPROJ_DISC_TYPE, IDC_NEWPROJ_AUTO_TRANSITIONS,
                       IDC_NEWPROJ_SLIDE_LENGTH, IDC_NEWPROJ_DATE, IDC_NEWPROJ_DATE_LABEL, IDC_NEWPROJ_PRESET_LABEL, 0);
    SafeSetFocusDlgItem(this, IDC_NEWPROJ_NAME, TRUE);
    // Forgets a project taken over while the load choice was active.
    std::snprintf(m_result, MAX_PATH, "%s", kNoProjectText);
}

void CNewProjDefSetDlg::OnStartNowChoice()
{
    SafeEnableDlgItems(this, FALSE, IDC_NEWPROJ_PROJECTS, IDC_NEWPROJ_CHOOSE_FILE, 0);
}

// Enables the controls that belong to m_choice. OnExtendedView needs this because setting a radio
// button from the program does not run its click handler.
void CNewProjDefSetDlg::RunChoiceHandler()
{
    if (m_choice == 0)
        OnLoadChoice();
    else if (m_choice == 1)
        OnCreateChoice();
    else
        OnStartNowChoice();
}

void CNewProjDefSetDlg::OnExtendedView()
{
    // The UpdateData(TRUE) below stores this box in the ini, and the UpdateData(FALSE) after it
    // ends the dialog if the stored value is not 0. Without unticking it first, switching the view
    // could close the dialog.
    SafeCheckDlgButton(this, IDC_NEWPROJ_DONT_SHOW, BST_UNCHECKED);
    UpdateData(TRUE);
    // Choice and shape are saved across the change of layout and then written back into the
    // controls.
    const int choice = m_choice, wide = m_wide;
    const bool extended = SafeIsDlgButtonChecked(this, IDC_NEWPROJ_EXTENDED) == BST_CHECKED;
    LoadLayout(!extended);
    RedrawWindow();
    ShowExtendedControls(extended);
    m_choice = choice;
    m_wide = wide;
    UpdateData(FALSE);
    RunChoiceHandler();
    UpdateData(FALSE);
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd())
        return;
    RECT frame{}, mainRect{};
    GetFrameWindowRect(&frame);
    main->GetWindowRect(&mainRect);
    // Only a dialog that reaches beyond the main window is moved, and it is then centred on it:
    // with the main window from 0 to 1000 and a width of 400, the left edge is (0 + 1000 - 400) /
    // 2 = 300.
    if (frame.left < mainRect.left || frame.top < mainRect.top || frame.right > mainRect.right ||
        frame.bottom > mainRect.bottom) {
        const int width = frame.right - frame.left, height = frame.bottom - frame.top;
        SetWindowPos(nullptr, (mainRect.left + mainRect.right - width) / 2,
                     (mainRect.top + mainRect.bottom - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

void CNewProjDefSetDlg::ShowExtendedControls(bool on)
{
    // Ticks the box for calls that do not come from a click on it, as in OnInitDialog. OnOK reads
    // the box to decide which view is stored.
    if (on)
        SafeCheckDlgButton(this, IDC_NEWPROJ_EXTENDED, BST_CHECKED);
    SafeShowDlgItems(this, on ? SW_SHOW : SW_HIDE, IDC_NEWPROJ_PRESETS, IDC_NEWPROJ_DISC_TYPE, IDC_NEWPROJ_PRESET_LABEL,
                     IDC_NEWPROJ_DISC_TYPE_LABEL, 0);
}

void CNewProjDefSetDlg::FillDiscTypeCombo()
{
    if (!m_discTypes.GetSafeHwnd())
        return;
    for (UINT id : OfferedDiscTypes()) {
        const int index = m_discTypes.AddString(LoadResString(id));
        m_discTypes.SetItemData(index, id);
    }
    // The current type is looked for among the item data. If it is not offered, nothing is
    // selected here, and without a selection OnOK leaves the disc type as it is.
    const UINT current = GetDiscServices().GetCurrentDiscType();
    for (int i = 0; i < m_discTypes.CComboBox::GetCount(); ++i)
        if (m_discTypes.GetItemData(i) == current)
            m_discTypes.SetCurSel(i);
}

void CNewProjDefSetDlg::OnDiscTypeChanged() { UpdateData(TRUE); }

void CNewProjDefSetDlg::FillVideoFormatPresets()
{
    if (!m_presets.GetSafeHwnd())
        return;
    int selected = -1;
    const int match = SampleBase
                          ? FindVideoFormatPreset(SampleBase->sb_NewProjektRes[0], SampleBase->sb_NewProjektRes[1],
                                                  SampleBase->sb_NewProjektAspectRatio,
                                                  SampleBase->sb_NewProjektFrameRate)
                          : -1;
    const std::vector<VideoFormatRecord>& formats = GetVideoFormats();
    for (const VideoFormatRecord* listed : ListedVideoFormats()) {
        const int index = m_presets.AddString(VideoFormatDisplayText(*listed).c_str());
        // The row is the distance from the start of the format table, so the listed pointers must
        // point into that same vector. Row 4 is stored as 5, which keeps 0 for the entry without a
        // format.
        const auto row = static_cast<int>(listed - formats.data());
        m_presets.SetItemData(index, static_cast<DWORD_PTR>(row) + 1);
        if (row == match)
            selected = index;
    }
    // The user-defined entry gets no item data. Selected because no row matched, it lets OnOK keep
    // the stored size and frame rate.
    const int userDefined = m_presets.AddString(LoadResStringDefault(IDS_USER_DEFINED, "Definito dall'utente"));
    m_presets.SetCurSel(selected >= 0 ? selected : userDefined);
    // The 16:9 box starts as the defaults are, so that OK keeps their shape.
    if (SampleBase)
        SetWideBox(IsNearlyEqual(SampleBase->sb_NewProjektAspectRatio, kAspect16To9, 0.000001));
}

void CNewProjDefSetDlg::SetWideBox(bool wide)
{
    // The member and the box are set together, so that an exchange in either direction does not
    // bring back the older value.
    m_wide = wide ? 1 : 0;
    SafeCheckDlgButton(this, IDC_NEWPROJ_WIDE, wide ? BST_CHECKED : BST_UNCHECKED);
}

// A chosen row ticks the 16:9 box by its shape; the user may change it after.
void CNewProjDefSetDlg::OnPresetChanged()
{
    const int selected = m_presets.GetCurSel();
    // The limit is 4:3 plus 0.01, about 1.343: a ratio of 1.25 or 1.333 unticks the box, and 1.778
    // ticks it.
    if (selected >= 0 && m_presets.GetItemData(selected))
        SetWideBox(GetVideoFormats()[m_presets.GetItemData(selected) - 1].aspect > kAspect4To3 + 0.01);
}

void CNewProjDefSetDlg::OnNameSetFocus()
{
    // From 0 to -1 selects the whole text.
    if (CWnd* name = GetDlgItem(IDC_NEWPROJ_NAME))
        name->SendMessage(EM_SETSEL, 0, -1);
}

void CNewProjDefSetDlg::OnNameUpdate()
{
    // The field reports texts set by the program as well. During an exchange such a report must
    // neither start another exchange nor count as typing by the user.
    if (m_exchanging)
        return;
    UpdateData(TRUE);
    m_nameEdited = true;
}

void CNewProjDefSetDlg::OnDateSetFocus() { OnEditSetFocus(); }

void CNewProjDefSetDlg::OnDateKillFocus()
{
    OnEditKillFocus();
    ParseEditText();
    // As long as the user has not typed a name, leaving the date field puts a newly made default
    // name into the name field. OnOK still checks whether that name is taken.
    if (!m_nameEdited) {
        std::string folder = ProjectFolder();
        m_name = MakeDefaultDiscProjectName("", folder);
        SafeSetDlgItemText(this, IDC_NEWPROJ_NAME, m_name.c_str());
        m_nameEdited = false; // the update the text brought was not the user's
    }
}

// Takes the same way as the window's own close command.
void CNewProjDefSetDlg::OnCloseButton() { SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }

std::vector<UINT> CNewProjDefSetDlg::CollectTutorialVideos() const
{
    std::vector<UINT> commands;
    // Video n belongs to command 33338 + n - 1, so the five videos use 33338 to 33342 and the
    // third one 33340.
    for (int n = 1; n <= 5; ++n)
        if (FindTutorialVideo(nullptr, n))
            commands.push_back(kFirstTutorialCommand + static_cast<UINT>(n) - 1);
    return commands;
}

void CNewProjDefSetDlg::EndAndPost(UINT command)
{
    // Ends as cancelled, so TakeNewProjectChoice returns 0 and no project is made. The command is
    // posted and not sent, which lets this handler return and the dialog close before the main
    // window acts on it.
    EndDialog(IDCANCEL);
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, command, 0);
}

void CNewProjDefSetDlg::OnShowVideo()
{
    const std::vector<UINT> commands = CollectTutorialVideos();
    // A single video needs no menu: it is started directly, and the dialog closes. With several,
    // the user picks one from a menu.
    if (commands.size() == 1) {
        EndAndPost(commands.front());
        return;
    }
    if (commands.empty())
        return;
    // The skinned menu of the tutorials keeps the videos that are there.
    CZQ_Menu menu(nullptr, ZQM_DEFAULT_FLAGS);
    menu.LoadMenuResource(IDR_NEWPROJ_TUTORIALS, ZQM_DEFAULT_FLAGS, nullptr);
    // Runs from the last entry to the first, since removing an entry moves those behind it up by
    // one.
    for (int position = ::GetMenuItemCount(menu) - 1; position >= 0; --position) {
        const UINT command = ::GetMenuItemID(menu, position);
        if (std::find(commands.begin(), commands.end(), command) == commands.end())
            menu.RemoveItem(static_cast<UINT>(position), MF_BYPOSITION);
    }
    RECT button{};
    SafeGetDlgItemRect(this, IDC_NEWPROJ_SHOW_VIDEO, &button);
    POINT corner{button.left, button.bottom};
    ClientToScreen(&corner);
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it; 0 means the
    // menu was closed without a choice.
    const UINT chosen = static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_LEFTBUTTON | TPM_RETURNCMD, corner.x, corner.y, 0, m_hWnd, nullptr));
    // The main window plays the video while the dialog stays open.
    if (chosen)
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, chosen, 0);
}

void CNewProjDefSetDlg::OnDemoProject() { EndAndPost(kDemoProjectCommand); }

// Makes its checks first and stores the settings only after the last question, so each early
// return leaves the dialog open with the stored defaults unchanged.
void CNewProjDefSetDlg::OnOK()
{
    if (!Validate())
        return;
    const bool create = SafeIsDlgButtonChecked(this, IDC_NEWPROJ_CREATE) == BST_CHECKED;
    const bool ownFolder = SafeIsDlgButtonChecked(this, IDC_NEWPROJ_OWN_FOLDER) == BST_CHECKED;
    const std::string typed = GetDlgItem(IDC_NEWPROJ_NAME) ? DlgText(this, IDC_NEWPROJ_NAME) : std::string();
    if (!typed.empty()) {
        std::string folder = ownFolder && GetDlgItem(IDC_NEWPROJ_FOLDER) ? DlgText(this, IDC_NEWPROJ_FOLDER)
                                                                         : ProjectFolder();
        // A copy of the folder as chosen, since the variable itself is passed to the helper; the
        // message and the check below use the copy.
        const std::string chosenFolder = folder;
        const std::string unique = MakeUniqueDiscProjectName(typed, folder);
        // A different name coming back means that the typed one is taken. The free name is put
        // into the field and the dialog stays open, so the user sees it before confirming again.
        if (strcasecmp(unique.c_str(), typed.c_str()) != 0) {
            char text[1024];
            std::snprintf(text, sizeof text, LoadResString(IDS_NAME_TAKEN), typed.c_str());
            ShowMessageText(text, MB_OK);
            if (!ownFolder)
                SafeSetDlgItemText(this, IDC_NEWPROJ_FOLDER, (chosenFolder + unique + "/").c_str());
            SafeSetDlgItemText(this, IDC_NEWPROJ_NAME, unique.c_str());
            return;
        }
        // The question about a folder with contents arises only for a new project in a folder of
        // the user's own; any answer but the first button returns to the dialog.
        if (create && ownFolder && std::filesystem::is_directory(ToNativePath(chosenFolder.c_str())) &&
            !IsDirectoryEmpty(ToNativePath(chosenFolder.c_str()).c_str())) {
            char text[1024];
            std::snprintf(text, sizeof text, LoadResString(IDS_FOLDER_NOT_EMPTY), chosenFolder.c_str());
            if (AskFlexTwoButtons(text, IDS_YES, IDS_NO, "CheckNewProjectDir", this, MB_ICONEXCLAMATION) != 1)
                return;
        }
    }
    // Reads the controls again after the checks, so the members used below hold what is now shown.
    UpdateData(TRUE);
    if (GetDlgItem(IDC_NEWPROJ_SLIDE_LENGTH)) {
        // With m_frames set, "75" is stored as -75, the form OnInitDialog reads. A field without
        // leading digits gives 0.
        const int length = LeadingNumber(m_slideText.c_str());
        SaveSampleBase.DefaultSlideLength = m_frames ? -length : length;
    }
    // The cleaning function changes the characters in place, so it gets a writable copy with its
    // own terminating zero.
    std::vector<char> name(m_name.begin(), m_name.end());
    name.push_back('\0');
    RemoveInvalidFileNameChars(name.data());
    m_name = name.data();
    const bool extended = SafeIsDlgButtonChecked(this, IDC_NEWPROJ_EXTENDED) == BST_CHECKED;
    // Changes only the bit for the extended view: flags of 5 become 7 with it and go back to 5
    // without it.
    SaveSampleBase.NewProjDlgFlags = static_cast<int32_t>(
        (static_cast<uint32_t>(SaveSampleBase.NewProjDlgFlags) & ~kExtendedViewFlag) |
        (extended ? kExtendedViewFlag : 0));
    std::snprintf(SaveSampleBase.ProjectName, MAX_PATH, "%s", m_name.c_str());
    if (SampleBase)
        std::snprintf(SampleBase->sb_DefaultProjektName, MODEL_NAME_LEN, "%s", m_name.c_str());
    const int preset = m_presets.GetSafeHwnd() ? m_presets.GetCurSel() : -1;
    // The user-defined entry has data 0 and skips this block, which leaves the stored size and
    // frame rate as they were.
    if (preset >= 0 && m_presets.GetItemData(preset) && SampleBase) {
        const VideoFormatRecord& row = GetVideoFormats()[m_presets.GetItemData(preset) - 1];
        SampleBase->sb_NewProjektRes[0] = row.width;
        SampleBase->sb_NewProjektRes[1] = row.height;
        SampleBase->sb_NewProjektAspectRatio = row.aspect;
        SampleBase->sb_NewProjektFrameRate = row.frameRate;
    }
    // Reset before the selection is read, because TakeSelectedProject writes nothing if the
    // selected file is missing.
    std::snprintf(m_result, MAX_PATH, "%s", kNoProjectText);
    if (m_choice == 0)
        TakeSelectedProject();
    const int discType = m_discTypes.GetSafeHwnd() ? m_discTypes.GetCurSel() : -1;
    if (discType >= 0)
        GetDiscServices().SetCurrentDiscType(static_cast<UINT>(m_discTypes.GetItemData(discType)));
    // Must follow the preset's block: the box has the last word on the shape, so the ratio stored
    // is 16:9 or 4:3 even when a preset supplied the size.
    if (SampleBase)
        SampleBase->sb_NewProjektAspectRatio = m_wide ? kAspect16To9 : kAspect4To3;
    if (m_request)
        m_request->date = GetProjectDate();
    CZQPako_BeautyDialog::OnOK();
}

// Gives 0 when the dialog was not confirmed, -1 when an existing project was chosen, with its path
// in the request, and 1 for a new project.
int TakeNewProjectChoice(INT_PTR end, const char* result, NewProjectRequest* request)
{
    if (end != IDOK)
        return 0;
    // The text for no project and a path whose file is missing both lead on to the new project
    // below.
    if (IsUsablePath(result) && FileExists(ToNativePath(result).c_str())) {
        std::snprintf(SaveSampleBase.ProjectName, MAX_PATH, "%s", TitleOfPath(result).c_str());
        if (request)
            std::snprintf(request->path, sizeof request->path, "%s", result);
        return -1;
    }
    const std::string name = SampleBase ? TitleOfPath(SampleBase->sb_DefaultProjektName) : std::string();
    std::snprintf(SaveSampleBase.ProjectName, MAX_PATH, "%s", name.c_str());
    // The open disc project is renamed only for a request whose keepName is 0; without a request
    // its name stays.
    if (request && request->keepName == 0)
        if (ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject()) {
            SetDiscProjectName(disc, name.c_str());
            GetMainFrameServices().UpdateCaptionTexts();
        }
    return 1;
}

int ShowNewProjectDefaultsDialog(NewProjectRequest* request, int)
{
    char result[MAX_PATH];
    std::snprintf(result, sizeof result, "%s", LoadResStringDefault(3555, CNewProjDefSetDlg::kNoProjectText));
    CNewProjDefSetDlg dialog(result, request);
    // The buffer is passed as a pointer and read inside TakeNewProjectChoice, after DoModal has
    // returned, so the order in which the arguments are evaluated does not matter.
    return TakeNewProjectChoice(dialog.DoModal(), result, request);
}

// Opens a movie project in a view and returns the current project. A disc project is loaded
// through the project loader and gives null, so null by itself does not tell a failure; other file
// types return null before the views are refreshed.
ProjektInfo* OpenProjectByFileType(const char* path)
{
    if (!path)
        return nullptr;
    CFileType type(path);
    ProjektInfo* project = nullptr;
    if (type.m_TypeCode == IFK_MOVIE_PROJECT) {
        GetViewServices().OpenProjectFromFile(path, true);
        project = HookCurrentProject();
    } else if (type.m_TypeCode == IFK_DIP_UNKNOWN || type.m_TypeCode == IFK_DISC_PROJECT) {
        (void)LoadProjectDefault(path, &type, 0, 0);
    } else {
        return nullptr;
    }
    GetViewServices().RefreshProjectViews(nullptr, 0);
    GetMainFrameServices().UpdateCaptionTexts();
    return project;
}

void InstallNewProjectDefaults(bool onScreen)
{
    // Without a screen the replacement returns 1, the same answer as a confirmed new project, so
    // callers go on with the defaults.
    SettingsDialogServices& settings = GetSettingsDialogServices();
    if (onScreen)
        settings.ShowNewProjectDefaultsDialog = [](NewProjectRequest* request) {
            return ShowNewProjectDefaultsDialog(request, 0);
        };
    else
        settings.ShowNewProjectDefaultsDialog = [](NewProjectRequest*) {
            LogPrintfAlways("no screen: the new project takes the defaults without the new-project dialog");
            return 1;
        };
    settings.OpenProjectByFileType = &OpenProjectByFileType;
}

void RemoveNewProjectDefaults()
{
    SettingsDialogServices& settings = GetSettingsDialogServices();
    // Clears the same two entries that InstallNewProjectDefaults fills.
    settings.ShowNewProjectDefaultsDialog = nullptr;
    settings.OpenProjectByFileType = nullptr;
}
