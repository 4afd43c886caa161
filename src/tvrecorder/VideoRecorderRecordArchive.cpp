/*
 * Scans a folder for recordings, offers them in a modal dialog for sorting, inspection and
 * deletion, and has the recorder play the chosen one. ListRecordArchive yields plain entries,
 * FillList turns them into list items, and each item reads its own programme description. The list
 * control is made on demand through the designer listener's callbacks, so the dialog registers as
 * listener before it loads its layout. OnOK only stores the chosen path; ShowRecordArchive opens
 * it once the dialog has ended. Opening also changes a reader bit in the shared
 * SaveSampleBase.VidRecFlags, which is put back on failure.
 */
#include "tvrecorder/VideoRecorderRecordArchive.h"

#include "ResourceIds.h"
#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/TextFormat.h"
#include "editing/MaintenanceServices.h"
#include "gui/core/DialogMenuTemplates.h"
#include "import/FileKinds.h"
#include "model/Projekt.h"
#include "platform/mmio/Mmio.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"
#include "projectfiles/DerivedFileNames.h"
#include "shell/FileRequesters.h"
#include "shell/LocalTimeTexts.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/EpgExtendedInfoDlg.h"
#include "tvrecorder/RecordNameDialog.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderProjectData.h"
#include "tvrecorder/RecorderState.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The layout's name for the list; the create, setup and release callbacks ignore controls with
// other names.
constexpr const char* kListName = "IDC_RECARC_CAPTURED_FILES";
constexpr UINT IDS_RECARC_COLUMNS = 6350, IDS_RECARC_DELETE = 4942, IDS_RECARC_YES = 1638, IDS_RECARC_NO = 1940,
               IDS_RECARC_OPEN_TITLE = 325;
constexpr const char* kRecordingFilter = "Registrazioni (*.mvm;*.mpg;*.zqv)|*.mvm;*.mpg;*.zqv|Tutti i file (*.*)|*.*||";
// The recorder's message that shows one of its screens, and its recordings screen.
constexpr UINT kShowRecorderScreenMessage = 2073, kRecordingsScreen = 6612;
constexpr int kFolderTextLength = 36;
// The kinds of media file listed as recordings besides the movie projects.
constexpr int kRecordingKinds[] = {40, 43, 48, 49, 50, 105, 117, 124, 125};
// Media import makes video readers in their basic form while it is set.
constexpr int32_t kBasicReadersFlag = int32_t(VRF_DIGITAL_LIVE_OPEN);
// The files a recording's project names as its recording.
constexpr const char* kRecordingMediaExtensions[] = {".MPG", ".ZQV"};

// Birth time where the file system keeps one, else the last change; 0 when the file cannot be read.
time_t CreationTime(const std::string& path)
{
    // statx can succeed without supplying a birth time, so stx_mask has to be checked before
    // stx_btime is used.
    struct statx sx {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return 0;
    return time_t((sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec);
}

std::vector<std::string> MediaFilesOfProject(const std::string& project)
{
    // A project that cannot be opened gives an empty result, which callers treat like a project
    // without media.
    std::vector<std::string> files;
    if (HMMIO file = mmioOpen(project.c_str(), nullptr, MMIO_READ)) {
        static_cast<void>(ListMediaFilesOfProjectFile(project.c_str(), file, &files));
        mmioClose(file, 0);
    }
    return files;
}

bool IsRecordingMedia(const std::string& path)
{
    return std::any_of(std::begin(kRecordingMediaExtensions), std::end(kRecordingMediaExtensions),
                       [&](const char* extension) { return EndsWithExtension(path, extension); });
}

// The user's collation of two texts, ignoring case when asked.
int Collate(std::string a, std::string b, bool ignoreCase)
{
    // The texts are taken by value, so lowering them leaves the caller's strings alone. The
    // unsigned char parameter matters because tolower is undefined for negative values other than
    // EOF.
    if (ignoreCase) {
        for (std::string* text : {&a, &b})
            std::transform(text->begin(), text->end(), text->begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
    }
    // strcoll promises only a sign; reducing it to -1, 0 or 1 lets CompareItems negate it without
    // overflow. A result of 7 becomes 1 - 0 = 1, and -3 becomes 0 - 1 = -1.
    const int order = strcoll(a.c_str(), b.c_str());
    return (order > 0) - (order < 0);
}

ProjektInfo* FindOpenArrangement(const std::string& path)
{
    // Open projects are matched by directory joined with file name, so one of the same name in
    // another folder does not count. Without a SampleBase nothing is open.
    if (!SampleBase)
        return nullptr;
    for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (SamePath(JoinPathString(p->pi_DirName, p->pi_FileName).c_str(), path.c_str()))
            return p;
    return nullptr;
}

// The recorder opens the file for playback; the basic-reader bit comes back when that fails.
bool OpenForPlayback(CRecorder* recorder, const std::string& path)
{
    // The bit must be off before the project opens, because media import consults it while making
    // the readers. After a success it stays off; after a failure it returns only if it was set
    // before.
    const bool basicReaders = (SaveSampleBase.VidRecFlags & kBasicReadersFlag) != 0;
    SaveSampleBase.VidRecFlags &= ~kBasicReadersFlag;
    if (!recorder->OpenAsPlaybackProject(path.c_str(), 0)) {
        if (basicReaders)
            SaveSampleBase.VidRecFlags |= kBasicReadersFlag;
        return false;
    }
    // Playback state is entered only once the recorder has a project to play.
    recorder->SetRecorderState(VRS_PLAYBACK);
    return true;
}

void SaveGuideState()
{
    // Runs the guide's own OK handler, and does nothing when there is no guide window.
    if (CEPGDlg* guide = GetProgrammeGuideDialog(); guide && guide->GetSafeHwnd())
        guide->OnOK();
}

} // namespace

// ---- the recordings of a folder ----------------------------------------------------------------

std::vector<RecordArchiveEntry> ListRecordArchive(const std::string& folder)
{
    // A folder that cannot be opened gives an empty list, because the iterator reports through the
    // error code and starts at its end.
    std::vector<RecordArchiveEntry> entries;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (item.is_directory(ignored))
            continue;
        const std::string path = item.path().string();
        RecordArchiveEntry entry{path, std::string(), 0};
        // A movie project is always listed, even when it names no .MPG or .ZQV file; mediaFile
        // then stays empty. The first such file it names counts as its recording.
        if (EndsWithExtension(path, ".MVM")) {
            for (const std::string& media : MediaFilesOfProject(path))
                if (IsRecordingMedia(media)) {
                    entry.mediaFile = media;
                    break;
                }
            // The media file's time is preferred, since a project file can be rewritten long after
            // the recording was made.
            entry.recorded = CreationTime(entry.mediaFile.empty() ? path : entry.mediaFile);
        } else {
            // Other files are listed only if the import code recognises them as one of
            // kRecordingKinds. Such a file gets its own entry even when a project in the folder
            // names it too.
            const int kind = GetImportFileType(path.c_str(), __FILE__, __LINE__);
            if (std::find(std::begin(kRecordingKinds), std::end(kRecordingKinds), kind) == std::end(kRecordingKinds))
                continue;
            entry.mediaFile = path;
            entry.recorded = CreationTime(path);
        }
        entries.push_back(std::move(entry));
    }
    // Oldest first; equal times keep the directory's order, and files whose time could not be read
    // have 0 and come first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RecordArchiveEntry& a, const RecordArchiveEntry& b) { return a.recorded < b.recorded; });
    return entries;
}

std::string RecordArchiveFreeSpaceText(const std::string& folder)
{
    // Whole megabytes of 1,048,576 bytes, rounded down: 5,242,880,000 free bytes give 5000, and
    // anything under one megabyte gives 0.
    const int64_t megabytes = int64_t(GetDiskFreeBytes(folder.c_str()) / (1024 * 1024));
    char number[32] = {};
    FormatThousands64(megabytes, number);
    return std::string(number) + " MB";
}

// ---- the list ----------------------------------------------------------------------------------

CRecordArchiveZQTLCItem::CRecordArchiveZQTLCItem(const std::string& file, const std::string& mediaFile, time_t recorded)
    : m_szFile(file), m_szMediaFile(mediaFile), m_tRecorded(recorded)
{
    // The row shows the bare file name, while m_szFile keeps the full path for opening, deleting
    // and comparing.
    SetText(std::filesystem::path(file).filename().string().c_str());
    if (!mediaFile.empty())
        if (HMMIO avd = mmioOpen(MakeAvdFileName(mediaFile.c_str(), 1).c_str(), nullptr, MMIO_READ)) {
            // A description counts only if it loads and at least one of its texts is filled. This
            // flag decides whether the channel column has text and whether the information button
            // is enabled.
            m_bHasDescription = LoadProgramInfoList(&m_Description, mediaFile.c_str(), avd) &&
                                std::any_of(std::begin(m_Description.texts), std::end(m_Description.texts),
                                            [](const std::string& text) { return !text.empty(); });
            mmioClose(avd, 0);
        }
    // This is the state when the list is filled; deletion looks again, as a project may be opened
    // later.
    m_bIsOpen = FindOpenArrangement(file) != nullptr;
}

const std::string& CRecordArchiveZQTLCItem::ChannelName() const { return m_Description.texts[EPG_CHANNEL]; }

bool CRecordArchiveZQTLCItem::GetColumnText(int key, char* buffer, int size)
{
    // False means that the item has no text for the column, which includes the channel of an entry
    // without a description.
    if (!buffer || size <= 0)
        return false;
    std::string text;
    if (key == RECARC_COLUMN_FILE)
        text = GetText().GetString();
    else if (key == RECARC_COLUMN_RECORDED)
        text = FormatShortDate(m_tRecorded) + ", " + FormatLocalTime(m_tRecorded, 0);
    else if (key == RECARC_COLUMN_CHANNEL && m_bHasDescription)
        text = ChannelName();
    else
        return false;
    // Text that is too long is cut but still terminated: a buffer of 8 takes seven characters and
    // the zero.
    std::snprintf(buffer, size_t(size), "%s", text.c_str());
    return true;
}

int CRecordArchiveZQTLC::CompareItems(CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b, int key, bool descending)
{
    auto* first = dynamic_cast<CRecordArchiveZQTLCItem*>(a);
    auto* second = dynamic_cast<CRecordArchiveZQTLCItem*>(b);
    int order = 0;
    // Items of another class, and channel comparisons where either name is empty, go to the base
    // class. It receives the direction as well, so its result must not be negated again here.
    if (!first || !second)
        return CZQ_ZQTLCBaseListbox::CompareItems(a, b, key, descending);
    // Times are compared, not subtracted, because a time_t difference might not fit an int. Times
    // 100 and 200 give 0 - 1 = -1, which becomes 1 when descending.
    if (key == RECARC_COLUMN_FILE)
        order = Collate(first->m_szFile, second->m_szFile, true);
    else if (key == RECARC_COLUMN_RECORDED)
        order = (first->m_tRecorded > second->m_tRecorded) - (first->m_tRecorded < second->m_tRecorded);
    else if (key == RECARC_COLUMN_CHANNEL && !first->ChannelName().empty() && !second->ChannelName().empty())
        order = Collate(first->ChannelName(), second->ChannelName(), false);
    else
        return CZQ_ZQTLCBaseListbox::CompareItems(a, b, key, descending);
    return descending ? -order : order;
}

// ---- the dialog --------------------------------------------------------------------------------

CVideoRecorderRecordArchive::CVideoRecorderRecordArchive(const char* folder, CWnd* owner)
    : CRemoteControlDialog(IDD_RECORD_ARCHIVE, owner), m_szFolder(folder ? folder : "")
{
    // An overlong path is dropped as a whole, since a shortened one could name a different folder.
    if (m_szFolder.size() > 256)
        m_szFolder.clear();
}

CVideoRecorderRecordArchive::~CVideoRecorderRecordArchive()
{
    // Uses the release callback so that the list is taken down in one place. If the layout has
    // already released it, m_pList is null and the call does nothing.
    CZQ_Sender none;
    OnReleaseUnknownControl(&none, kListName, RECT{}, false);
}

void CVideoRecorderRecordArchive::OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool,
                                                         CWnd** object)
{
    // Creates just the object, and only once; its window follows in OnSetupUnknownControl. The
    // dialog keeps the pointer and deletes it on release.
    if (!object || name != kListName || m_pList)
        return;
    m_pList = new CRecordArchiveZQTLC;
    *object = m_pList;
}

void CVideoRecorderRecordArchive::OnSetupUnknownControl(CZQ_Sender*, const std::string& name,
                                                        const std::string& templateName, const RECT& rect, bool,
                                                        HWND* window, int* id,
                                                        CZQControlTemplateCacheEntry* templateFile)
{
    if (name != kListName || !m_pList || !window || !id)
        return;
    // The list takes the place holder's rectangle unless the layout places it.
    RECT place = rect;
    // The placeholder's rectangle comes in screen coordinates, so both corners are mapped to the
    // dialog's client area, where the child list is placed. The placeholder is hidden so that it
    // does not show with the list.
    if (HWND placeholder = ::GetDlgItem(m_hWnd, IDC_RECARC_LIST_PLACE)) {
        if (::IsRectEmpty(&place)) {
            ::GetWindowRect(placeholder, &place);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        }
        ::ShowWindow(placeholder, SW_HIDE);
    }
    // Takes the first free control ID after the placeholder's: if the next two are in use, the
    // third is chosen.
    UINT listId = IDC_RECARC_LIST_PLACE + 1;
    while (::GetDlgItem(m_hWnd, int(listId)))
        ++listId;
    // Any result but 0 is a failure. The list object then remains without a window, which is why
    // other methods test GetSafeHwnd as well as the pointer.
    if (m_pList->Create(this, listId, place) != 0)
        return;
    m_pList->SetNotifyWindow(this);
    tagsZQTLCViewTemplate settings;
    if (templateFile && LoadTreeListViewTemplate(templateFile, templateName.c_str(), &settings))
        m_pList->ApplyViewSettings(&settings);
    if (CZQ_ZQTLCView* view = m_pList->GetView()) {
        view->SetViewMode(2);
        // The strings become "0,1,2,3" and "0,300,200,120". Column 0 has no width and an empty
        // title, so the titles from the string table belong to the three columns after it.
        char order[32], widths[48];
        std::snprintf(order, sizeof order, "%d,%d,%d,%d", 0, 1, 2, 3);
        std::snprintf(widths, sizeof widths, "0,%d,%d,%d", 300, 200, 120);
        const std::string titles = "\"\"," + StringTableText(IDS_RECARC_COLUMNS);
        view->SetColumns(order, widths, titles.c_str());
        view->SetExpandIcons(false, nullptr);
    }
    // From here on the list reports selection changes and double clicks to the dialog, and the
    // remote control can steer it.
    m_pList->CZQ_ZQTLCBaseListboxListenerAccu::AddListener(static_cast<CZQ_ZQTLCBaseListboxListener*>(this), 0);
    m_RemoteTreeLists.push_back(m_pList);
    *id = int(listId);
    *window = m_pList->GetSafeHwnd();
}

void CVideoRecorderRecordArchive::OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool)
{
    if (name != kListName || !m_pList)
        return;
    // The list leaves the remote control's set before it is deleted, so no dangling pointer stays
    // there. Its items go while its window still exists, and clearing m_pList makes a second
    // release harmless.
    std::erase(m_RemoteTreeLists, static_cast<CWnd*>(m_pList));
    m_pList->DeleteAllItems();
    if (m_pList->GetSafeHwnd())
        m_pList->DestroyWindow();
    delete m_pList;
    m_pList = nullptr;
}

BOOL CVideoRecorderRecordArchive::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    RegisterControlName("IDOK", IDOK, nullptr, nullptr);
    RegisterControlName("IDCANCEL", IDCANCEL, nullptr, nullptr);
    // The listener has to be in place before the layout loads; otherwise nobody would create the
    // list and m_pList would stay null.
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    if (!LoadDialogLayout("vcr\\CVideoRecorderRecordArchive.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    ShowFolderInfo();
    FillList();
    // An empty or missing list has nothing to describe, delete or open.
    if (!m_pList || m_pList->GetCount() == 0)
        for (int id : {int(IDC_RECARC_MORE_INFO), int(IDC_RECARC_DELETE), int(IDOK)})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(FALSE);
    return TRUE;
}

void CVideoRecorderRecordArchive::ShowFolderInfo()
{
    SetDlgItemText(IDC_RECARC_FOLDER, ShortenPathForDisplay(m_szFolder.c_str(), kFolderTextLength, true).c_str());
    SetDlgItemText(IDC_RECARC_FREE_SPACE, RecordArchiveFreeSpaceText(m_szFolder).c_str());
}

void CVideoRecorderRecordArchive::FillList()
{
    if (!m_pList)
        return;
    for (const RecordArchiveEntry& entry : ListRecordArchive(m_szFolder))
        m_pList->AddItem(new CRecordArchiveZQTLCItem(entry.file, entry.mediaFile, entry.recorded));
    // Sorting comes before selecting, so the row selected at the start is the oldest recording.
    m_pList->SortBy(RECARC_COLUMN_RECORDED, false);
    if (CZQ_ZQTLCViewItem* first = m_pList->GetItemAt(0))
        m_pList->SelectItemNotify(first, true, false);
}

CRecordArchiveZQTLCItem* CVideoRecorderRecordArchive::SelectedEntry() const
{
    // Null covers a missing list, no selection and a row of another class; callers test for it
    // before using the entry.
    return m_pList ? dynamic_cast<CRecordArchiveZQTLCItem*>(m_pList->GetFirstSelectedItem()) : nullptr;
}

bool CVideoRecorderRecordArchive::OnSelectionChanged(const CZQ_Sender&, int)
{
    OnListSelectionChanged();
    return false;
}

bool CVideoRecorderRecordArchive::OnDoubleClick(const CZQ_Sender&, CZQ_ZQTLCViewItem*, POINT)
{
    OnOK();
    return true;
}

void CVideoRecorderRecordArchive::OnListSelectionChanged()
{
    // Without a selected entry the button keeps its last state.
    if (CRecordArchiveZQTLCItem* entry = SelectedEntry())
        if (CWnd* more = GetDlgItem(IDC_RECARC_MORE_INFO))
            more->EnableWindow(entry->m_bHasDescription);
}

void CVideoRecorderRecordArchive::OnMoreInfo() { ShowRecordInfo(this, SelectedEntry()); }

void CVideoRecorderRecordArchive::CloseOpenProject(const CRecordArchiveZQTLCItem& entry)
{
    ProjektInfo* project = FindOpenArrangement(entry.m_szFile);
    if (!project)
        return;
    CRecorder* recorder = GetRecorderWindow();
    // A project in playback is closed through the recorder, after switching back to live, so that
    // playback does not run on a closed project. Other open projects are closed directly.
    if (recorder && recorder->PlaybackProject() == project) {
        if (RecorderState() == VRS_PLAYBACK)
            recorder->SetRecorderState(VRS_LIVE);
        recorder->ClosePlaybackProject();
    } else {
        CloseProjekt(project);
    }
}

void CVideoRecorderRecordArchive::OnDeleteRecording()
{
    CRecordArchiveZQTLCItem* entry = SelectedEntry();
    // Only the first button, Yes, returns 1; any other answer leaves the recording alone.
    if (!entry || AskFlexTwoButtons(StringTableText(IDS_RECARC_DELETE).c_str(), IDS_RECARC_YES, IDS_RECARC_NO, nullptr,
                                    this, MB_ICONQUESTION) != 1)
        return;
    // The project is closed before its files are removed. CloseOpenProject searches again itself,
    // so an m_bIsOpen that is no longer true does no harm.
    if (entry->m_bIsOpen || FindOpenArrangement(entry->m_szFile))
        CloseOpenProject(*entry);
    // Only the archive folder's own files go: a project may name media anywhere.
    for (const std::string& file : CollectRecordingFiles(entry->m_szFile)) {
        // A file that cannot be removed does not stop the rest.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    std::error_code error;
    // The row goes only when the listed file itself is gone.
    if (std::filesystem::exists(entry->m_szFile, error))
        return;
    // The neighbour must be found while the entry still exists. The next row is preferred, then
    // the previous one: after deleting C from A, B, C the selection is B; after the last recording
    // there is none.
    CZQ_ZQTLCViewItem* neighbour = m_pList->GetNextItem(entry);
    if (!neighbour)
        neighbour = m_pList->GetPrevItem(entry);
    m_pList->DeleteItem(entry);
    if (neighbour) {
        m_pList->SelectItemNotify(neighbour, true, false);
        if (CZQ_ZQTLCView* view = m_pList->GetView(); view && view->GetControl())
            view->GetControl()->EnsureVisible(neighbour->m_handle);
    }
    ShowFolderInfo();
}

void CVideoRecorderRecordArchive::OnOK()
{
    CRecordArchiveZQTLCItem* entry = SelectedEntry();
    if (!entry)
        return;
    // The path is copied because the list item may not outlive the dialog, while the caller reads
    // ChosenFile after DoModal returns. With no selection the dialog stays open.
    m_szChosenFile = entry->m_szFile;
    EndDialog(IDOK);
}

void CVideoRecorderRecordArchive::OnBrowse()
{
    // The archive ends as cancelled whatever the file requester brings, so ShowRecordArchive does
    // not open a second file.
    EndDialog(IDCANCEL);
    // The bit is remembered here because it is already cleared when OpenForPlayback looks at it,
    // so that function would not restore it. This also covers a cancelled requester, where
    // OpenForPlayback is not reached.
    const bool basicReaders = (SaveSampleBase.VidRecFlags & kBasicReadersFlag) != 0;
    SaveSampleBase.VidRecFlags &= ~kBasicReadersFlag;
    if (!OpenRecordingFromFileRequester(GetRecorderWindow()) && basicReaders)
        SaveSampleBase.VidRecFlags |= kBasicReadersFlag;
}

void CVideoRecorderRecordArchive::SetInitialRemoteFocus()
{
    if (m_pList && m_pList->GetSafeHwnd())
        m_pList->SetFocus();
    else
        CRemoteControlNavigator::SetInitialRemoteFocus();
}

void CVideoRecorderRecordArchive::ActivateTreeList(CWnd* list)
{
    // Activating a row by remote control has the same effect as OK.
    if (list == m_pList)
        OnOK();
    else
        CRemoteControlNavigator::ActivateTreeList(list);
}

BOOL CVideoRecorderRecordArchive::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_pList && m_pList->GetSafeHwnd()) {
        const HWND list = m_pList->GetSafeHwnd();
        CZQ_ZQTLCView* view = m_pList->GetView();
        const HWND viewWindow = view && view->GetControl() ? view->GetControl()->GetSafeHwnd() : nullptr;
        // The key may arrive at the list, its inner view control or a child of that control; all
        // three mean the selected row. Enter elsewhere, such as on a button, takes the normal
        // path.
        if (msg->hwnd == list || (viewWindow && (msg->hwnd == viewWindow || ::IsChild(viewWindow, msg->hwnd)))) {
            OnOK();
            return TRUE;
        }
    }
    return CRemoteControlDialog::PreTranslateMessage(msg);
}

LRESULT CVideoRecorderRecordArchive::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the dialog's own four buttons are answered here; OK, Cancel and the rest go to the base
    // class.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_RECARC_MORE_INFO: OnMoreInfo(); return 0;
        case IDC_RECARC_DELETE: OnDeleteRecording(); return 0;
        case IDC_RECARC_CATALOGUE: GetMaintenanceServices().LaunchCompanionMediaProgram(false); return 0;
        case IDC_RECARC_BROWSE: OnBrowse(); return 0;
        default: break;
        }
    }
    return CRemoteControlDialog::WindowProc(message, wParam, lParam);
}

// ---- the recorder's ways in --------------------------------------------------------------------

bool ShowRecordArchive(CRecorder* recorder, const char* folder)
{
    if (!recorder)
        return false;
    CVideoRecorderRecordArchive archive(folder, recorder);
    if (archive.DoModal() != IDOK)
        return false;
    // Sent, not posted, so the recorder has handled the change of screen before the recording is
    // opened.
    if (SaveSampleBase.VidRecMCStartMode == 1)
        recorder->SendMessage(kShowRecorderScreenMessage, kRecordingsScreen, 0);
    return !archive.ChosenFile().empty() && OpenForPlayback(recorder, archive.ChosenFile());
}

bool ShowRecorderArchive(CRecorder* recorder)
{
    if (!recorder)
        return false;
    SaveGuideState();
    char folder[MAX_PATH] = {};
    // Without a recordings folder the dialog is not shown at all.
    if (FAILED(GetPathSetting(kWorkFolderTvRecords, nullptr, folder, sizeof folder, 4)))
        return false;
    return ShowRecordArchive(recorder, folder);
}

bool OpenRecordingFromFileRequester(CRecorder* recorder)
{
    if (!recorder)
        return false;
    SaveGuideState();
    if (SaveSampleBase.VidRecMCStartMode == 1)
        recorder->SendMessage(kShowRecorderScreenMessage, kRecordingsScreen, 0);
    std::string path, fileName;
    char folder[MAX_PATH] = {};
    // Here a missing folder setting is accepted: the requester still opens, just without a start
    // folder.
    static_cast<void>(GetPathSetting(kWorkFolderTvRecords, nullptr, folder, sizeof folder, 4));
    std::string start = folder;
    if (!AskFileNameEx(&path, IDS_RECARC_OPEN_TITLE, &start, &fileName, kRecordingFilter, true, 0, recorder) ||
        path.empty())
        return false;
    return OpenForPlayback(recorder, path);
}

bool OnRecordArchiveCommand(CRecorder* recorder, UINT command)
{
    // True means that the command was one of these two, not that a recording was opened; a
    // cancelled dialog also returns true.
    if (command == ID_RECORDER_ARCHIVE) {
        ShowRecorderArchive(recorder);
        return true;
    }
    if (command == ID_RECORDER_OPEN_RECORDING) {
        OpenRecordingFromFileRequester(recorder);
        return true;
    }
    return false;
}
