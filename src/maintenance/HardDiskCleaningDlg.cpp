/*
 * Runs a four-page wizard that takes the user's choice of files, has m_cleaner search, shows the
 * finds in a tree list and deletes the checked rows. Showing the search page starts the search;
 * its events come back through OnCleanerEvents and fill the list, until OnSearchFinished moves on
 * to the list page or the "nothing found" page. The file list belongs to the wizard but is created
 * and released by layout callbacks of a page, so m_list can be null and the handlers test for it.
 * m_settings carries the mode, files, folders and options between the pages, the settings dialog
 * and the search.
 */
#include "maintenance/HardDiskCleaningDlg.h"

#include "ResourceIds.h"
#include "gui/composite/TreeListView.h"
#include "gui/controls/ProgressCtrl.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/DIB.h"
#include "gui/core/ProgramFont.h"
#include "gui/core/SafeWindow.h"
#include "gui/core/SkinIni.h"
#include "core/IniFileReader.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "explorer/pane/ExplorerEntryImages.h"
#include "mainframe/MainFrameSkin.h"
#include "maintenance/CleanerDeletion.h"
#include "maintenance/CleanerTexts.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CommonControls.h"
#include "platform/user/ImageList.h"
#include "shell/CompactPath.h"
#include "shell/FileRequesters.h"
#include "shell/PakoToolTip.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"
#include "shell/WorkFolders.h"

#include <cstdio>
#include <set>

namespace {

// Strings of the wizard.
constexpr UINT IDS_HDC_CANCEL = 1583;
constexpr UINT IDS_HDC_NEXT = 1633;
constexpr UINT IDS_HDC_DELETE = 5344;
constexpr UINT IDS_HDC_PREPARING = 5347;
constexpr UINT IDS_HDC_SEARCHING = 5348;
constexpr UINT IDS_HDC_ANALYSING = 5349;
constexpr UINT IDS_HDC_TEXT_CHOSEN = 5354;
constexpr UINT IDS_HDC_TEXT_WASTE = 5355;
constexpr UINT IDS_HDC_INSTRUCTIONS = 5358;
constexpr UINT IDS_HDC_NOTHING_FOUND = 5362;
constexpr UINT IDS_HDC_TOTAL = 5359;
constexpr UINT IDS_HDC_NO_NOTES = 5320;
constexpr UINT IDS_HDC_SOME_NOTES = 5319;
constexpr UINT IDS_HDC_KEPT_WARNING = 5361;
constexpr UINT IDS_HDC_DELETE_ONE = 5346;
constexpr UINT IDS_HDC_DELETE_MANY = 5345;
constexpr UINT IDS_HDC_FILE_NAME = 5490;
constexpr UINT IDS_HDC_SIZE = 1772;
constexpr UINT IDS_YES = 1638, IDS_NO = 1940, IDS_IGNORE = 1089;
constexpr UINT kQuestionIcon = 48;
// These indices count from 0, while the page classes and their layout files count from 1:
// kPageList (2) is built by MakePage<3> and loads CHardDiskCleaningPage3.ini.
constexpr int kPageChoice = 0, kPageSearch = 1, kPageList = 2, kPageNothing = 3;
constexpr UINT kTipClassStyle = 6147; // CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS | CS_BYTEALIGNCLIENT

// The note texts by bit, in the order the first applying one is chosen.
struct NoteText {
    uint32_t bit;
    UINT id;
};
// The order is the priority, because GetNoteText stops at the first bit that matches: an entry
// with both HDC_NOTE_IN_USE and HDC_NOTE_DOWNLOADED shows text 5350 only.
constexpr NoteText kNoteTexts[] = {{HDC_NOTE_IN_USE, 5350},       {HDC_NOTE_KEPT_USER, 5321},
                                   {HDC_NOTE_DISC_IMAGE, 5353},   {HDC_NOTE_FOREIGN, 5360},
                                   {HDC_NOTE_DOWNLOADED, 5491},   {HDC_NOTE_REUSABLE_MEDIA, 5492},
                                   {HDC_NOTE_REQUIRES_KEPT, 5493}};

// Cuts after the last slash or backslash, so "a/b\c.txt" gives "c.txt". Null gives an empty
// string, and so does a path that ends in a separator.
std::string FileNameOf(const char* path)
{
    const std::string p = path ? path : "";
    const size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// One class serves all four pages, told apart only by m_number. It keeps no list of its own but
// passes the layout callbacks for the file list on to the wizard.
class CHardDiskCleaningPage : public CWizardPage, public CZQ_BeautyDialogDesignerListener {
public:
    explicit CHardDiskCleaningPage(int number) : m_number(number) {}

    bool LoadLayout() override
    {
        // Registered before the layout is loaded, so that the callbacks for the file list reach
        // this page while its controls are being made.
        CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
        char file[64];
        std::snprintf(file, sizeof file, "CHardDiskCleaningPage%d.ini", m_number);
        return LoadDialogLayout(file, false);
    }
    // Answers for the file list's name only; for other names *object stays as it was.
    void OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object) override
    {
        if (auto* wizard = Wizard(); wizard && object && name == kHDCFileListName)
            *object = wizard->CreateFileListObject();
    }
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName, const RECT& rect,
                               bool, HWND* window, int* id, CZQControlTemplateCacheEntry* templateFile) override
    {
        if (auto* wizard = Wizard(); wizard && name == kHDCFileListName)
            wizard->SetupFileList(this, rect, window, id, templateFile, templateName);
    }
    void OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool) override
    {
        if (auto* wizard = Wizard(); wizard && name == kHDCFileListName)
            wizard->ReleaseFileList();
    }

private:
    // Null when the page's wizard is absent or of another class, which is why the callbacks above
    // test the result.
    CHardDiskCleaningDlg* Wizard() const { return dynamic_cast<CHardDiskCleaningDlg*>(GetWizard()); }
    int m_number;
};

// With the page number as a template argument, each instance is a function without parameters, as
// the page table in Descriptor() needs.
template <int N>
CWizardPage* MakePage()
{
    return new CHardDiskCleaningPage(N);
}

} // namespace

BEGIN_MESSAGE_MAP(CHardDiskCleaningDlg, CWizardDlg)
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_NCLBUTTONDOWN()
    ON_MESSAGE(WM_HDC_EVENTS, OnCleanerEvents)
    ON_COMMAND(IDC_HDC_NEXT, OnWizardNext)
    ON_COMMAND(IDC_HDC_ADVANCED, OnAdvanced)
    ON_COMMAND(IDC_HDC_MODE_CHOSEN, OnModeClicked)
    ON_COMMAND(IDC_HDC_MODE_WASTE, OnModeClicked)
    ON_COMMAND(IDC_HDC_ALL_NOTES, OnAllNotes)
    ON_COMMAND(IDC_HDC_STOP, OnStop)
    ON_COMMAND(IDC_HDC_REFRESH, OnRefresh)
    ON_COMMAND(IDC_HDC_SELECT_ALL, OnSelectAll)
    ON_COMMAND(IDC_HDC_UNSELECT_ALL, OnUnselectAll)
END_MESSAGE_MAP()

WizardDescriptor CHardDiskCleaningDlg::Descriptor()
{
    // The position in pages[] must agree with the kPage constants, and pageCount with the number
    // of entries filled in.
    WizardDescriptor d;
    d.dialogId = IDD_HDC_WIZARD;
    d.frameId = IDC_HDC_PAGE_FRAME;
    d.pageCount = 4;
    d.pages[0] = {IDD_HDC_PAGE1, &MakePage<1>};
    d.pages[1] = {IDD_HDC_PAGE2, &MakePage<2>};
    d.pages[2] = {IDD_HDC_PAGE3, &MakePage<3>};
    d.pages[3] = {IDD_HDC_PAGE4, &MakePage<4>};
    return d;
}

// Descriptor() is static, so it can be called here before any part of the object has been
// constructed.
CHardDiskCleaningDlg::CHardDiskCleaningDlg(CWnd* parent) : CWizardDlg(Descriptor(), parent) {}

CHardDiskCleaningDlg::~CHardDiskCleaningDlg()
{
    // The search is stopped before the listener is taken away. The pages are deleted in this
    // destructor because CHardDiskCleaningPage::Wizard() finds the wizard with a dynamic_cast,
    // which no longer succeeds once this destructor has finished, and because m_list must still
    // exist when a page releases it.
    m_cleaner.Stop();
    m_cleaner.RemoveListener(static_cast<CHDCleanerListener*>(this));
    DeletePages();
}

BOOL CHardDiskCleaningDlg::OnInitDialog()
{
    m_cleaner.AddListener(static_cast<CHDCleanerListener*>(this), 0);
    m_cleaner.SetNotifyWindow(m_hWnd);
    // The settings have to be filled before the base class sets up the dialog, since
    // DoDataExchange reads m_settings.mode. InitTexts looks up controls and therefore comes after
    // it.
    InitData();
    CWizardDlg::OnInitDialog();
    InitTexts();
    // The kind icons of the list: the media explorer's small strip.
    CBitmap strip;
    // The icons are optional: if the bitmap or the image list fails, m_images stays null and
    // OnFileOffered adds rows without an icon. The image list copies the bitmap, so strip may go
    // out of scope.
    if (LoadSkinBitmap(strip, false)) {
        m_images = std::make_unique<CImageList>();
        if (!m_images->Create(16, 16, ILC_COLOR24 | ILC_MASK, 8, 8) || m_images->Add(&strip, kImageMaskColour) < 0)
            m_images.reset();
    }
    return TRUE;
}

bool CHardDiskCleaningDlg::LoadLayout()
{
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    if (!LoadDialogLayout("CHardDiskCleaningDlg.ini", false))
        return false;
    // The caption is a control of the layout, so its font can be set only after the layout has
    // loaded.
    SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    return true;
}

// Puts the settings back to their starting values: chosen files with subfolders included, and the
// export folder as the only folder. Without an export folder both folder lists stay empty.
void CHardDiskCleaningDlg::InitData()
{
    m_settings.defaults.clear();
    m_settings.chosen.clear();
    m_settings.folders.clear();
    std::string exportFolder;
    (void)GetPathSettingStr(kWorkFolderExport, nullptr, &exportFolder, 0);
    // Folder entries are stored with a closing slash: "D:/Export" becomes "D:/Export/".
    if (!exportFolder.empty())
        m_settings.defaults.push_back(exportFolder.back() == '/' ? exportFolder : exportFolder + "/");
    m_settings.options = HDC_OPTION_SUBFOLDERS;
    m_settings.mode = HDC_MODE_CHOSEN_FILES;
    // A copy, so later changes to folders leave the defaults as they are.
    m_settings.folders = m_settings.defaults;
}

// A control that does not exist is passed over, so callers need not know which pages have been
// built.
void CHardDiskCleaningDlg::SetPageText(int id, const std::string& text)
{
    if (CWnd* control = GetDlgItemAnyPage(id))
        control->SetWindowText(text.c_str());
}

void CHardDiskCleaningDlg::InitTexts()
{
    SetPageText(IDC_HDC_TEXT_CHOSEN, CleanerString(IDS_HDC_TEXT_CHOSEN));
    SetPageText(IDC_HDC_TEXT_WASTE, CleanerStringWith(IDS_HDC_TEXT_WASTE, SaveSampleBase.ProgramText));
    SetPageText(IDC_HDC_INSTRUCTIONS, CleanerString(IDS_HDC_INSTRUCTIONS));
    SetPageText(IDC_HDC_NOTHING_FOUND, CleanerString(IDS_HDC_NOTHING_FOUND));
}

void CHardDiskCleaningDlg::DoDataExchange(CDataExchange* dx)
{
    CWizardDlg::DoDataExchange(dx);
    // Works in both directions: UpdateData(TRUE) brings the buttons' state into m_settings.mode,
    // UpdateData(FALSE) sets the buttons from it.
    ExchangeOnPage(dx, IDC_HDC_MODE_CHOSEN, m_settings.mode);
}

void CHardDiskCleaningDlg::UpdateButtons(int index)
{
    // Both ids get the cancel text, so the button reads the same whichever of the two a page uses.
    for (int id : {IDOK, IDCANCEL})
        if (CWnd* button = GetDlgItemAnyPage(id))
            button->SetWindowText(CleanerString(IDS_HDC_CANCEL).c_str());
    if (CWnd* back = GetDlgItemAnyPage(IDC_HDC_BACK))
        back->EnableWindow(index == kPageList || index == kPageNothing);
    // Next turns into Delete on the list page, where OnWizardNext deletes instead of going on. It
    // is disabled on the search page, which OnSearchFinished leaves by itself, and on the last
    // page.
    if (CWnd* next = GetDlgItemAnyPage(IDC_HDC_NEXT)) {
        next->SetWindowText(CleanerString(index == kPageList ? IDS_HDC_DELETE : IDS_HDC_NEXT).c_str());
        next->EnableWindow(index == kPageChoice || index == kPageList);
    }
}

int CHardDiskCleaningDlg::PrevPageIndex()
{
    // Back from either result page skips the search page, as showing that would start a new
    // search: from 3 it leads to 0, not 2.
    return m_current == kPageList || m_current == kPageNothing ? kPageChoice : m_current - 1;
}

// Only the search page has a condition: there must be something to search for, and ChooseFiles may
// open the file requester to get it.
bool CHardDiskCleaningDlg::CanShowPage(int index) { return index == kPageSearch ? ChooseFiles() : true; }

int CHardDiskCleaningDlg::OnPageShown(int index)
{
    if (index == kPageChoice && (m_settings.options & HDC_OPTION_FILES_FROM_REQUESTER)) {
        // Files picked with the requester are asked for again next time.
        m_settings.chosen.clear();
        // The flag goes together with the files. Files that were chosen without the requester do
        // not carry it and survive a return to this page.
        m_settings.options &= ~HDC_OPTION_FILES_FROM_REQUESTER;
    } else if (index == kPageSearch) {
        // Sets the waiting text directly, and UpdateWindow paints it at once, before StartSearch
        // gets to work.
        OnPhase(&m_cleaner, HDC_PHASE_PREPARING);
        UpdateWindow();
        StartSearch();
    } else if (index == kPageList) {
        // OnSearchFinished has set the default checks before it shows this page, so the total
        // already includes them.
        UpdateSelectedTotal();
    }
    return index;
}

bool CHardDiskCleaningDlg::ChooseFiles()
{
    // Waste mode needs no files, and files already chosen are used again. That is why OnRefresh
    // can repeat a search without asking.
    if (m_settings.mode == HDC_MODE_WASTE || !m_settings.chosen.empty())
        return true;
    std::string exportFolder;
    (void)GetPathSettingStr(kWorkFolderExport, nullptr, &exportFolder, 0);
    std::vector<std::string> files;
    const std::string title = CleanerString(IDS_HDC_CHOOSE_FILES);
    const std::string filter = CleanerString(IDS_ALL_FILES_FILTER);
    // Any result other than 1, or an empty selection, leaves the settings untouched and keeps the
    // search page from being shown.
    if (AskOpenFileNames(&files, title.c_str(), exportFolder.c_str(), "", filter.c_str(), kOpenManyFlags) != 1 ||
        files.empty())
        return false;
    m_settings.chosen = files;
    // Marks the files as picked here, so that OnPageShown drops them when the choice page is shown
    // again.
    m_settings.options |= HDC_OPTION_FILES_FROM_REQUESTER;
    return true;
}

void CHardDiskCleaningDlg::StartSearch()
{
    if (m_settings.mode == HDC_MODE_WASTE)
        CCRMSession::CountUse("UseCleaningAssistentWasteSearch", "MODULES", 0, 1, 0);
    // The input must be in place before StartSearch. The cleaner is given pointers to the lists in
    // m_settings, not lists made for this call.
    m_cleaner.SetSearchInput(&m_settings.chosen, &m_settings.folders, m_settings.options & HDC_OPTION_SUBFOLDERS);
    m_cleaner.StartSearch(m_settings.mode);
}

CZQ_ProgressCtrl* CHardDiskCleaningDlg::Progress()
{
    CWnd* bar = GetDlgItemAnyPage(IDC_HDC_STATIC_PROGRESS);
    // GetDlgItem-style lookups can yield a temporary CWnd on which the cast would fail. The
    // permanent handle map returns the real control object or null, and callers must expect null.
    return bar ? dynamic_cast<CZQ_ProgressCtrl*>(CWnd::FromHandlePermanent(bar->m_hWnd)) : nullptr;
}

// ---- the searcher's events (delivered on this thread) ----

void CHardDiskCleaningDlg::OnFileOffered(CHardDiskCleaner*, IDelFile* entry)
{
    if (!m_list || !entry)
        return;
    auto item = std::make_unique<CHDCleaningZQTLCItem>(entry);
    // An icon index of 0 means that the kind of file has no icon.
    if (m_images)
        if (const int icon = GetKindIcon(GetMediaKind(entry->GetPath())); icon != 0)
            item->SetIcon(m_images.get(), icon);
    // If the list refuses the row, the unique_ptr still owns it and frees it on return.
    if (!m_list->AddItem(item.get()))
        return;
    item.release(); // the list owns its rows
    // The parent's row counts how many offered files depend on it. A parent that has no row at
    // this moment is not counted.
    if (IDelFile* parent = entry->GetParent())
        if (CHDCleaningZQTLCItem* parentItem = m_list->ItemOfEntry(parent))
            parentItem->AddDependent();
}

void CHardDiskCleaningDlg::OnFileWithdrawn(CHardDiskCleaner*, IDelFile* entry)
{
    // An entry that never got a row is ignored.
    if (CHDCleaningZQTLCItem* item = m_list ? m_list->ItemOfEntry(entry) : nullptr)
        m_list->DeleteItem(item);
}

void CHardDiskCleaningDlg::OnCleared(CHardDiskCleaner*)
{
    if (m_list)
        m_list->DeleteAllItems();
}

void CHardDiskCleaningDlg::OnProgressRange(CHardDiskCleaner*, int low, int high)
{
    if (CZQ_ProgressCtrl* progress = Progress()) {
        progress->SetRange32(low, high);
        // With a step of 1, each OnProgressStep advances the bar by one unit: in a range of 0 to
        // 40, ten steps bring it to 10.
        progress->SetStep(1);
        progress->SetPos(0);
    }
}

void CHardDiskCleaningDlg::OnProgressStep(CHardDiskCleaner*)
{
    if (CZQ_ProgressCtrl* progress = Progress())
        progress->StepIt();
}

void CHardDiskCleaningDlg::OnCurrentFolder(CHardDiskCleaner*, const std::string& path)
{
    CWnd* control = GetDlgItemAnyPage(IDC_HDC_CURRENT_FOLDER);
    if (!control)
        return;
    // The path is shortened in place to fit the control, so this works on a copy of the caller's
    // string.
    std::string shown = path;
    CompactPathToWindow(control->GetSafeHwnd(), shown, 0);
    control->SetWindowText(shown.c_str());
}

// Starts each phase with an empty bar and an empty folder line. A phase not listed here clears the
// waiting text. OnPageShown also calls this directly.
void CHardDiskCleaningDlg::OnPhase(CHardDiskCleaner*, int phase)
{
    if (CZQ_ProgressCtrl* progress = Progress())
        progress->SetPos(0);
    SetPageText(IDC_HDC_CURRENT_FOLDER, "");
    const UINT text = phase == HDC_PHASE_SEARCHING   ? IDS_HDC_SEARCHING
                      : phase == HDC_PHASE_ANALYSING ? IDS_HDC_ANALYSING
                      : phase == HDC_PHASE_PREPARING ? IDS_HDC_PREPARING
                                                     : 0;
    SetPageText(IDC_HDC_STATIC_WAIT, text ? CleanerString(text) : std::string());
}

void CHardDiskCleaningDlg::OnSearchFinished(CHardDiskCleaner*)
{
    if (m_list)
        if (CZQ_ZQTLCView* view = m_list->GetView()) {
            // Gives each row its default check and removes any selection, so that the page opens
            // with the summary note and not the note of one row.
            for (CZQ_ZQTLCViewItem* i = view->GetItemAt(0); i; i = view->GetNextItem(i)) {
                auto* row = dynamic_cast<CHDCleaningZQTLCItem*>(i);
                m_list->SetCheck(i, m_cleaner.IsCheckedByDefault(row ? row->GetEntry() : nullptr), false);
                m_list->SelectItem(i, false, true);
            }
            m_list->SortBy(HDC_SORT_GROUP, false);
        }
    ShowSummaryNote();
    // Comes last because showing the list page adds up the checks set above. Without a list or
    // without rows, the wizard goes to the "nothing found" page.
    SetPage(m_list && m_list->GetCount() > 0 ? kPageList : kPageNothing);
}

LRESULT CHardDiskCleaningDlg::OnCleanerEvents(WPARAM, LPARAM)
{
    // Running the callbacks from a window message keeps them on the thread that owns the controls,
    // so they may change the list and texts directly.
    m_cleaner.DeliverEvents();
    return 0;
}

// ---- notes and totals ----

bool CHardDiskCleaningDlg::GetNoteText(std::string* text, const std::string& prefix, IDelFile* entry, bool withHeader)
{
    if (!text)
        return false;
    // Without an entry this makes the summary: the first row with a note decides the text and the
    // result is true. The prefix is used only if no row has one.
    if (!entry) {
        *text = prefix.empty() ? CleanerString(IDS_HDC_NO_NOTES) : prefix;
        CZQ_ZQTLCView* view = m_list ? m_list->GetView() : nullptr;
        for (CZQ_ZQTLCViewItem* i = view ? view->GetItemAt(0) : nullptr; i; i = view->GetNextItem(i))
            if (auto* row = dynamic_cast<CHDCleaningZQTLCItem*>(i); row && m_cleaner.GetFileNotes(row->GetEntry())) {
                *text = CleanerString(IDS_HDC_SOME_NOTES);
                return true;
            }
        return false;
    }
    const uint32_t notes = m_cleaner.GetFileNotes(entry);
    // An entry without notes hands the prefix back unchanged, or the "no notes" text if the prefix
    // is empty.
    if (!notes) {
        *text = prefix.empty() ? CleanerString(IDS_HDC_NO_NOTES) : prefix;
        return false;
    }
    std::string note;
    // Looks for the first applicable text in the order of kNoteTexts; the break at the end of the
    // loop leaves out any further bits.
    for (const NoteText& n : kNoteTexts) {
        if (!(notes & n.bit))
            continue;
        if (n.bit == HDC_NOTE_IN_USE) {
            note = CleanerStringWith(n.id, SaveSampleBase.ProgramText);
        } else {
            note = CleanerString(n.id);
            if (n.bit == HDC_NOTE_KEPT_USER) {
                // Names the users of this file that are being kept, one to a line, as the reason
                // for the note.
                for (IDelFile* user : entry->GetUsers())
                    if (user->GetFlags() & DELFILE_KEPT)
                        note += " \t" + FileNameOf(user->GetPath()) + "\n";
            } else if (n.bit == HDC_NOTE_REQUIRES_KEPT) {
                // Names the required files that carry neither the kept flag nor a default check.
                // This goes by the default, not by what is checked in the list at the moment.
                for (IDelFile* required : entry->GetRequired())
                    if (!(required->GetFlags() & DELFILE_KEPT) && !m_cleaner.IsCheckedByDefault(required))
                        note += " \t" + FileNameOf(required->GetPath()) + "\n";
            }
        }
        break;
    }
    *text = prefix + (withHeader ? std::string(entry->GetPath()) + "\n" : std::string()) + note;
    return true;
}

// Builds the text by handing what it has so far to GetNoteText as the prefix. Two rows with notes
// give path, note, path, note, each path on its own line.
std::string CHardDiskCleaningDlg::GetAllNotesText()
{
    std::string text;
    CZQ_ZQTLCView* view = m_list ? m_list->GetView() : nullptr;
    for (CZQ_ZQTLCViewItem* i = view ? view->GetItemAt(0) : nullptr; i; i = view->GetNextItem(i)) {
        auto* row = dynamic_cast<CHDCleaningZQTLCItem*>(i);
        // Rows without notes must be skipped here, since GetNoteText would return the text so far
        // and the line break below would add an empty line for each.
        if (!row || !m_cleaner.GetFileNotes(row->GetEntry()))
            continue;
        std::string next;
        GetNoteText(&next, text, row->GetEntry(), true);
        text = next + "\n";
    }
    return text;
}

void CHardDiskCleaningDlg::ShowSummaryNote()
{
    std::string text;
    // A null entry asks for the summary of the whole list.
    GetNoteText(&text, "", nullptr, false);
    SetPageText(IDC_HDC_NOTE, text);
}

void CHardDiskCleaningDlg::UpdateSelectedTotal()
{
    long count = 0;
    // 64 bits wide, because the sizes of several large files can add up to more than 4 GB.
    int64_t bytes = 0;
    CZQ_ZQTLCView* view = m_list ? m_list->GetView() : nullptr;
    for (CZQ_ZQTLCViewItem* i = view ? view->GetItemAt(0) : nullptr; i; i = view->GetNextItem(i)) {
        auto* row = dynamic_cast<CHDCleaningZQTLCItem*>(i);
        if (!row || !row->GetEntry() || !view->IsItemChecked(i))
            continue;
        ++count;
        bytes += row->GetEntry()->GetSize();
    }
    char size[128] = {};
    FormatByteSize(bytes, sizeof size, size, 10.0f, 1);
    // The text is filled in two steps: the count goes in first, then the size replaces the first
    // "%s" still left. If none is left, the text stays as it is.
    std::string text = CleanerStringWith(IDS_HDC_TOTAL, std::to_string(count));
    text = [&] {
        const size_t at = text.find("%s");
        return at == std::string::npos ? text : text.replace(at, 2, size);
    }();
    SetPageText(IDC_HDC_TOTAL, text);
}

// ---- deleting ----

void CHardDiskCleaningDlg::DeleteCheckedFiles()
{
    std::vector<const CDelFile*> files;
    // Sets, so that an extension or a folder shared by several files is handled once: three
    // checked files with the same extension count as one use.
    std::set<std::string> extensions, folders;
    int warnings = 0;
    CZQ_ZQTLCView* view = m_list ? m_list->GetView() : nullptr;
    for (CZQ_ZQTLCViewItem* i = view ? view->GetItemAt(0) : nullptr; i; i = view->GetNextItem(i)) {
        auto* row = dynamic_cast<CHDCleaningZQTLCItem*>(i);
        IDelFile* entry = row ? row->GetEntry() : nullptr;
        if (!entry || !entry->GetFileName() || !view->IsItemChecked(i))
            continue;
        // Only entries that really are CDelFile objects can be deleted below. The extension,
        // folder and warning of other checked entries are still taken into account.
        if (auto* file = dynamic_cast<const CDelFile*>(entry))
            files.push_back(file);
        extensions.insert(entry->GetFileName()->Extension());
        // The folder of a disc image is remembered, to be removed afterwards if nothing remains in
        // it.
        if (entry->GetFileName()->IsDiscImageFile(true))
            folders.insert(std::string(entry->GetFileName()->Folder()));
        if (CHardDiskCleaner::HasKeptUser(entry))
            ++warnings;
    }
    bool deleted = false;
    if (!files.empty()) {
        // Nothing is deleted before the user agrees: first to the warning, if a checked file is
        // used by one that is kept, then to the question itself.
        bool go = true;
        if (warnings > 0)
            go = AskFlexTwoButtonsKeyed(CleanerString(IDS_HDC_KEPT_WARNING).c_str(), IDS_IGNORE, IDS_HDC_CANCEL,
                                        "HardDiskCleaningDlg", IDS_HDC_KEPT_WARNING, this, kQuestionIcon) == 1;
        if (go) {
            // A single file is asked about by name, several by their number.
            const std::string question = files.size() == 1
                                             ? CleanerStringWith(IDS_HDC_DELETE_ONE, FileNameOf(files[0]->GetPath()))
                                             : CleanerStringWith(IDS_HDC_DELETE_MANY, std::to_string(files.size()));
            if (AskTwoButtons(question.c_str(), IDS_YES, IDS_NO, kQuestionIcon) == 1) {
                (void)DeleteListedFiles(files, m_cleaner.OpenInProgram());
                deleted = true;
                for (const std::string& extension : extensions)
                    CCRMSession::CountUse(extension.c_str(), "CleaningAssistent_FileTypes", 0, 1, 0);
            }
        }
    }
    // Has to follow the deletion, because a folder can only be empty once its files have gone.
    for (const std::string& folder : folders)
        if (RemoveFolderWhenEmpty(folder))
            CCRMSession::CountUse(".folder", "CleaningAssistent_FileTypes", 0, 1, 0);
    // If nothing was deleted, the wizard stays open with the list as it was.
    if (deleted)
        EndDialog(IDOK);
}

// ---- the file list ----

CWnd* CHardDiskCleaningDlg::CreateFileListObject()
{
    // The wizard keeps ownership; the layout gets a plain pointer that is valid until
    // ReleaseFileList. A list left from before is destroyed by this assignment.
    m_list = std::make_unique<CHDCleaningZQTLCListBox>();
    return m_list.get();
}

bool CHardDiskCleaningDlg::SetupFileList(CWizardPage* page, const RECT& rect, HWND* window, int* id,
                                         CZQControlTemplateCacheEntry* templateFile, const std::string& templateName)
{
    if (!m_list || !page)
        return false;
    // The list has no fixed id, so it takes one that is free on the page and reports it through
    // id.
    const int listId = FindFreeDlgItemId(page->GetSafeHwnd());
    // Create returns 0 when it succeeds.
    const bool created = m_list->Create(page, UINT(listId), rect) == 0;
    if (created) {
        m_list->SetNotifyWindow(page);
        ConfigureFileList(templateFile, templateName);
    }
    if (CZQ_ZQTLCView* view = m_list->GetView()) {
        LOGFONT font{};
        // A positive height asks GDI for a cell height of 14, which includes the internal leading;
        // a negative one would mean the character height.
        font.lfHeight = 14;
        font.lfWeight = 500;
        font.lfCharSet = GetLibraryCharSet();
        font.lfQuality = GetFontQuality();
        StrCopySafe(font.lfFaceName, GetDefaultFontName(0), sizeof font.lfFaceName);
        view->SetFont(&font);
    }
    if (window)
        *window = m_list->GetSafeHwnd();
    if (id)
        *id = listId;
    return created;
}

void CHardDiskCleaningDlg::ReleaseFileList()
{
    if (m_list) {
        // Goes from the inside out: first the rows, then the window, then the object. The tooltip
        // was created on the same page, so it goes too, and the next ConfigureFileList makes a new
        // one.
        m_list->DeleteAllItems();
        if (m_list->GetSafeHwnd())
            m_list->DestroyWindow();
    }
    m_list.reset();
    m_tooltip.reset();
}

// Applies the template to the list in a fixed order: view settings, check icons, text formats,
// position and finally columns, whose widths depend on the position. Returns false if the
// template, its name, the list or its view is missing.
bool CHardDiskCleaningDlg::ConfigureFileList(CZQControlTemplateCacheEntry* templateFile,
                                             const std::string& templateName)
{
    if (!templateFile || templateName.empty() || !m_list)
        return false;
    CZQ_ZQTLCView* view = m_list->GetView();
    if (!view || !LoadTreeListViewTemplate(templateFile, templateName.c_str(), &m_viewSettings))
        return false;
    // Added after loading, so that the template cannot overwrite them, and before
    // ApplyViewSettings, so that they take effect.
    m_viewSettings.mask |= ZQTLC_MASK_EXTENDEDFLAGS;
    m_viewSettings.treeFlagsToAdd |= 0x20;
    m_list->ApplyViewSettings(&m_viewSettings);
    view->SetViewMode(2);
    CWizardPage* page = GetPageWithControl(IDC_HDC_FILELIST_PLACE);
    // The list was created as a child of its page, so its parent serves when the placeholder is
    // not found. page can still be null after this and is tested below.
    if (!page)
        page = dynamic_cast<CWizardPage*>(m_list->GetParent());
    if (CZQIniFileReader* reader = templateFile->GetIniReader()) {
        const char* section = templateName.c_str();
        // The check icons: parts of the template's pictures of the pressed
        // (ticked) and standard states.
        char text[1024] = {};
        // Both hold left, top, right and bottom. The size of all icons comes from a; of b only the
        // left and top are used. "10,20,26,36" in a gives icons of 16 by 16.
        int a[4] = {}, b[4] = {};
        const bool hasChecks = reader->GetString(section, "placementCheckbox", "", text, sizeof text) > 0 &&
                               ParseIntQuad(text, a);
        // Without this entry b stays at zero, and the third icon is cut from the top left corner
        // of the picture.
        if (reader->GetString(section, "placementCheckboxIndeterminate", "", text, sizeof text) > 0)
            ParseIntQuad(text, b);
        // A list template may name pictures of its own for the two states.
        CZQ_DIB* pressed = templateFile->GetTemplateDib(section, "checkboxPressed", nullptr);
        CZQ_DIB* standard = templateFile->GetTemplateDib(section, "checkboxStandard", nullptr);
        // If either picture is missing, both are replaced, so that the two states come from the
        // same set.
        if (!pressed || !standard) {
            pressed = templateFile->GetStateDib(ZQ_STATE_PRESSED);
            standard = templateFile->GetStateDib(ZQ_STATE_STANDARD);
        }
        const int w = a[2] - a[0], h = a[3] - a[1];
        if (hasChecks && w > 0 && h > 0 && pressed && standard) {
            HDC screen = ::GetDC(nullptr);
            HDC memory = CreateCompatibleDC(screen);
            // Three icons side by side: pressed, standard and indeterminate. The bitmap is made
            // for the screen because a new memory DC is monochrome, and a bitmap compatible with
            // it would be too.
            HBITMAP strip = CreateCompatibleBitmap(screen, 3 * w, h);
            HGDIOBJ old = SelectObject(memory, strip);
            pressed->DrawRect(memory, 0, 0, w, h, a[0], a[1]);
            standard->DrawRect(memory, w, 0, w, h, a[0], a[1]);
            pressed->DrawRect(memory, 2 * w, 0, w, h, b[0], b[1]);
            // The strip must be out of the DC before the DC is deleted and before the image list
            // reads it.
            SelectObject(memory, old);
            DeleteDC(memory);
            ::ReleaseDC(nullptr, screen);
            m_checkIcons = std::make_unique<CImageList>();
            if (m_checkIcons->Create(w, h, ILC_COLOR24 | ILC_MASK, 3, 1)) {
                // Black pixels become transparent. The image list copies the strip, so it can be
                // deleted below, while m_checkIcons itself must stay alive as long as the view
                // uses it.
                ImageList_AddMasked(m_checkIcons->GetSafeHandle(), strip, RGB(0, 0, 0));
                view->SetCheckIcons(1, m_checkIcons.get(), 2, 0, 0, 1);
            }
            DeleteObject(strip);
        }
        // The text formats of the special cases.
        const int cases = reader->GetInt("special case", "cases", 0);
        // Case 0 reads "font0", "font0.alternative" and "font0.color", case 1 the same with 1, and
        // so on. The case number is also the index given to SetTextFormat.
        for (int i = 0; i < cases; ++i) {
            CHDCleaningZQTLCListBox::_tTextFormat format;
            format.font.lfCharSet = GetLibraryCharSet();
            char key[32], alternative[48], colourKey[48];
            std::snprintf(key, sizeof key, "font%d", i);
            std::snprintf(alternative, sizeof alternative, "font%d.alternative", i);
            std::snprintf(colourKey, sizeof colourKey, "font%d.color", i);
            ReadIniFontWithAlternative(&format.font, reader, "special case", key, alternative);
            char colour[128] = {};
            // A missing colour falls back to black. If the colour cannot be parsed, no format is
            // set for this case.
            if (reader->GetString("special case", colourKey, "0, 0, 0", colour, sizeof colour) > 0 &&
                ParseColorString(colour, &format.colour))
                m_list->SetTextFormat(format, i);
        }
    }
    m_list->SetHoverTracking(true, 1000);
    if (!m_tooltip && page) {
        m_tooltip = std::make_unique<CZQPako_ToolTip>();
        m_tooltip->Create(page, kTipClassStyle, "TT_DEFAULT_STYLE");
    }
    if (page)
        if (HWND place = ::GetDlgItem(page->GetSafeHwnd(), IDC_HDC_FILELIST_PLACE)) {
            // The list takes over the placeholder's rectangle. It is read in screen coordinates
            // and mapped to the page as two points, the top left and bottom right corners.
            RECT r{};
            ::GetWindowRect(place, &r);
            ::MapWindowPoints(nullptr, page->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
            m_list->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
        }
    m_list->SetTreeCheck(true);
    // Read after the list has been moved, so that the columns fit its final width. With 600 pixels
    // and a scroll bar of 17, the widths are "0,483,100": nothing for the first column, 483 for
    // the name and 100 for the size.
    RECT client{};
    m_list->GetClientRect(&client);
    char widths[64], headers[256];
    // The size column stays clear of the vertical scroll bar.
    std::snprintf(widths, sizeof widths, "0,%d,%d", int(client.right) - 100 - GetSystemMetrics(SM_CXVSCROLL), 100);
    std::snprintf(headers, sizeof headers, "\"\",\"%s\",\"%s\"", CleanerString(IDS_HDC_FILE_NAME).c_str(),
                  CleanerString(IDS_HDC_SIZE).c_str());
    view->SetColumns("0,1,2", widths, headers);
    view->SetExpandIcons(false, nullptr);
    // Registered last, so that the steps above do not call the wizard's own list handlers. The
    // qualified name picks the base class whose AddListener is meant.
    m_list->CZQ_ZQTLCBaseListboxListenerAccu::AddListener(static_cast<CZQ_ZQTLCBaseListboxListener*>(this), 0);
    return true;
}

bool CHardDiskCleaningDlg::OnSelectionChanged(const CZQ_Sender&, int)
{
    CZQ_ZQTLCViewItem* selected = m_list ? m_list->GetFirstSelectedItem() : nullptr;
    auto* row = dynamic_cast<CHDCleaningZQTLCItem*>(selected);
    std::string text;
    // With no row selected the entry is null and the summary appears; with several, the note is
    // that of the first.
    GetNoteText(&text, "", row ? row->GetEntry() : nullptr, false);
    SetPageText(IDC_HDC_NOTE, text);
    return false;
}

bool CHardDiskCleaningDlg::OnCheckChanged(const CZQ_Sender&, CZQ_ZQTLCViewItem*, bool, bool)
{
    // Counts all rows again instead of adding one, because checking a row in a tree can change
    // others as well.
    UpdateSelectedTotal();
    return false;
}

bool CHardDiskCleaningDlg::OnHoverItem(const CZQ_Sender&, CZQ_ZQTLCViewItem* item)
{
    if (!m_tooltip || !m_list || !item)
        return false;
    CZQ_ZQTLCView* view = m_list->GetView();
    RECT r{};
    if (!view || !view->GetItemRect(item, &r))
        return false;
    // The text must be measured in the font the row is drawn with, which depends on the row's
    // special case.
    CHDCleaningZQTLCListBox::_tTextFormat format;
    m_list->GetItemTextFormat(&format, item);
    CClientDC dc(m_list.get());
    CFont font;
    font.CreateFontIndirect(&format.font);
    CFont* old = dc.SelectObject(&font);
    const CString text = item->GetText();
    const CSize size = dc.GetTextExtent(text, text.GetLength());
    // The font must leave the DC before the local CFont is destroyed.
    dc.SelectObject(old);
    // Only a path too long for its row gets a tip.
    if (size.cx <= r.right - r.left - 100)
        return false;
    // The tip is placed in screen coordinates, while GetItemRect supplied those of the list.
    m_list->ClientToScreen(&r);
    m_tooltip->ShowToolText(text, 4, r);
    return false;
}

bool CHardDiskCleaningDlg::OnAfterMouseMove(const CZQ_Sender&, LPARAM screen)
{
    if (!m_tooltip || !m_list)
        return false;
    // The macros keep the sign, which matters on a monitor to the left of or above the main one,
    // where screen coordinates are negative.
    POINT at{GET_X_LPARAM(screen), GET_Y_LPARAM(screen)};
    m_list->ScreenToClient(&at);
    m_tooltip->RelayEvent(at.x, at.y, 0);
    return false;
}

// ---- commands ----

void CHardDiskCleaningDlg::OnWizardNext()
{
    if (m_current == kPageList) {
        DeleteCheckedFiles();
        return;
    }
    // Must precede SetPage, because ChooseFiles and StartSearch go by m_settings.mode.
    UpdateData(TRUE);
    if (m_current + 1 < GetPageCount())
        SetPage(m_current + 1);
}

void CHardDiskCleaningDlg::OnAdvanced()
{
    // The settings dialog edits m_settings directly, so the page's state is saved into it first
    // and the buttons are set from it afterwards.
    UpdateData(TRUE);
    CHDCleaningExtendedSettingsDlg settings(&m_settings, this);
    settings.DoModal();
    UpdateData(FALSE);
}

void CHardDiskCleaningDlg::OnModeClicked() { UpdateData(TRUE); }

void CHardDiskCleaningDlg::OnAllNotes()
{
    CHDCleaningDetailsDlg notes(GetAllNotesText(), this);
    notes.DoModal();
}

void CHardDiskCleaningDlg::OnStop()
{
    m_cleaner.Stop();
    // Showing the choice page also forgets files picked with the requester, so the next search
    // asks for them again.
    SetPage(kPageChoice);
}

// Goes straight to the search page without passing the choice page, so the same files are searched
// again.
void CHardDiskCleaningDlg::OnRefresh() { SetPage(kPageSearch); }

void CHardDiskCleaningDlg::CheckAll(bool ticked)
{
    // Files in use refuse the check (the list's CanCheck).
    CZQ_ZQTLCView* view = m_list ? m_list->GetView() : nullptr;
    for (CZQ_ZQTLCViewItem* i = view ? view->GetItemAt(0) : nullptr; i; i = view->GetNextItem(i))
        m_list->SetCheck(i, ticked, false);
    // One count after the loop is enough for the whole change.
    UpdateSelectedTotal();
}

void CHardDiskCleaningDlg::OnSelectAll() { CheckAll(true); }

void CHardDiskCleaningDlg::OnUnselectAll() { CheckAll(false); }

void CHardDiskCleaningDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // A click beside the list drops the selection, so the note goes back to the summary.
    // OnNcLButtonDown does the same for the title bar and frame.
    if (m_list)
        m_list->SelectAll(false);
    ShowSummaryNote();
    CWizardDlg::OnLButtonDown(flags, point);
}

void CHardDiskCleaningDlg::OnNcLButtonDown(UINT hit, CPoint point)
{
    if (m_list)
        m_list->SelectAll(false);
    ShowSummaryNote();
    CWizardDlg::OnNcLButtonDown(hit, point);
}

void CHardDiskCleaningDlg::OnCancel()
{
    // The search must not go on while the dialog is closing.
    m_cleaner.Stop();
    CWizardDlg::OnCancel();
}

void CHardDiskCleaningDlg::OnDestroy()
{
    // Stopped first, so that Clear does not empty the entries under a running search.
    m_cleaner.Stop();
    m_cleaner.Clear();
    Default();
}

void ShowHardDiskCleaningWizard()
{
    // The wizard exists for this one call, so each run begins with the values from InitData.
    CHardDiskCleaningDlg wizard;
    wizard.DoModal();
}
