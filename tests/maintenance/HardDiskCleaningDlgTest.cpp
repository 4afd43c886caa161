// The hard-disk cleaning wizard on the offscreen screen, over a folder of
// real project files: its frame and pages, the search for superfluous
// files, the list with its checks and total, the settings dialog, and
// "Cancella" removing exactly the checked files.
#include "CleanerFolder.h"
#include "DialogScripts.h"

#include "ResourceIds.h"
#include "core/HeadlessUiSink.h"
#include "gui/composite/TreeListView.h"
#include "maintenance/HardDiskCleaningDlg.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/FileDialogs.h"
#include "platform/user/ListBox.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace {

// Gives each test the cleaner's project folder plus a running app object and a sink that records
// questions. The skin is linked in rather than copied, and only after the base SetUp, since the
// link is made inside the directory tree that the base prepares.
struct CleaningWizardTest : CleanerFixture {
    void SetUp() override
    {
        CleanerFixture::SetUp();
        fs::create_directory_symlink(SourceDir() + "/resources/skin", m_dir.Path() / "prog/Bitmaps");
    }
    // Runs the messages until the search has ended.
    static void UntilSearchEnds(CHardDiskCleaningDlg& wizard)
    {
        // GetMessage waits for the next message, so the loop spins only as fast as messages
        // arrive. It ends when the wizard leaves page 1, the page shown while searching, or when
        // GetMessage returns 0 for WM_QUIT or a negative value on failure. Callers must therefore
        // check the page they arrived at.
        MSG msg;
        while (wizard.GetCurrentPage() == 1 && GetMessage(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // Looks the control up on the frame and its pages, then reads the text through the control's
    // direct parent, because a dialog item is found by id only in the window that owns it. A
    // missing control gives "(none)", so a comparison fails with a readable value instead of a
    // crash.
    static std::string Text(CHardDiskCleaningDlg& wizard, int id)
    {
        CWnd* control = wizard.GetDlgItemAnyPage(id);
        return control ? DlgItemText(::GetParent(control->GetSafeHwnd()), id) : "(none)";
    }
    // A control that doesn't exist counts as disabled, so a false result alone doesn't prove that
    // the control is there.
    static bool Enabled(CHardDiskCleaningDlg& wizard, int id)
    {
        CWnd* control = wizard.GetDlgItemAnyPage(id);
        return control && control->IsWindowEnabled();
    }
    // Walks the view's items from the first one and compares each row's path, made relative by
    // Rel, with the name. Items of another type fail the dynamic_cast and are passed over. Returns
    // null when no row matches, so callers assert the result before using it.
    CHDCleaningZQTLCItem* Row(CHardDiskCleaningDlg& wizard, const std::string& name)
    {
        CZQ_ZQTLCView* view = wizard.FileList()->GetView();
        for (CZQ_ZQTLCViewItem* i = view->GetItemAt(0); i; i = view->GetNextItem(i))
            if (auto* row = dynamic_cast<CHDCleaningZQTLCItem*>(i); row && Rel(row->GetEntry()->GetPath()) == name)
                return row;
        return nullptr;
    }
    CWinApp app{"tev4"};
    HeadlessUiSink sink;
    // Declared after the sink, so it is destroyed first and the sink is still alive when the scope
    // ends.
    UiSinkScope sinkScope{sink};
};

TEST(FormatByteCount, PointsGroupThreeDigitsFromTheRight)
{
    // 999 and 1000 sit on either side of the first point. The last value needs more than 32 bits,
    // so it also shows that the count isn't narrowed: 123456789012 splits from the right into 012,
    // 789, 456 and 123.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1.000"}, {1234567, "1.234.567"}, {123456789012LL, "123.456.789.012"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(FormatByteCount(count), text);
}

TEST_F(CleaningWizardTest, FrameShowsOnePageAndItsButtons)
{
    Scripted<CHardDiskCleaningDlg> wizard;
    // The script is set before DoModal and works on the open wizard. It ends by sending a command
    // that closes the dialog, which is what lets DoModal return.
    wizard.script = [&](CHardDiskCleaningDlg& w) {
        ASSERT_EQ(w.GetPageCount(), 4);
        EXPECT_EQ(w.GetCurrentPage(), 0);
        EXPECT_EQ(w.Settings().mode, HDC_MODE_CHOSEN_FILES);
        EXPECT_EQ(w.Settings().folders, std::vector<std::string>{work + "/export/"}) << "the export folder";
        w.SetPageByWnd(w.GetPage(3));
        EXPECT_EQ(w.GetCurrentPage(), 3);
        CWizardPage stranger;
        w.SetPageByWnd(&stranger);
        EXPECT_EQ(w.GetCurrentPage(), 3) << "a page not in the wizard changes nothing";
        w.SetPage(0);
        // Both out-of-range calls start from page 0 of four. 7 reports 3 and -1 reports 0, and the
        // page check after them shows that the reported 3 was not a move.
        EXPECT_EQ(w.SetPage(7), 3) << "past the end: the last index, nothing changes";
        EXPECT_EQ(w.SetPage(-1), 0);
        EXPECT_EQ(w.GetCurrentPage(), 0);
        EXPECT_TRUE(w.GetPage(0)->IsWindowVisible());
        EXPECT_FALSE(w.GetPage(2)->IsWindowVisible());
        EXPECT_EQ(w.GetPageWithControl(IDC_HDC_FILELIST_PLACE), w.GetPage(2));
        // page -> Back enabled, Next text, Next enabled
        const struct {
            int page;
            bool back;
            const char* next;
            bool nextOn;
        } rows[] = {{0, false, "Avanti", true}, {2, true, "Cancella", true}, {3, true, "Avanti", false}};
        // Page 1 is not among the rows: it is the search page, which UntilSearchEnds waits on.
        // Each row sets its page first, because the buttons' text and state belong to the current
        // page.
        for (const auto& row : rows) {
            w.SetPage(row.page);
            EXPECT_EQ(Enabled(w, IDC_HDC_BACK), row.back) << row.page;
            EXPECT_EQ(Text(w, IDC_HDC_NEXT), row.next) << row.page;
            EXPECT_EQ(Enabled(w, IDC_HDC_NEXT), row.nextOn) << row.page;
            EXPECT_EQ(Text(w, IDCANCEL), "Annulla") << row.page;
        }
        // Back from the last pages leads to the first.
        w.SendMessage(WM_COMMAND, IDC_HDC_BACK, 0);
        EXPECT_EQ(w.GetCurrentPage(), 0);
        // A click on a page's radio button reaches the wizard's data.
        w.GetDlgItemAnyPage(IDC_HDC_MODE_WASTE)->SendMessage(BM_CLICK, 0, 0);
        EXPECT_EQ(w.Settings().mode, HDC_MODE_WASTE);
        Screenshot(w.m_hWnd, "cleaning-wizard-choice");
        w.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
}

TEST_F(CleaningWizardTest, ACancelledFileRequesterKeepsTheChoicePage)
{
    int asked = 0;
    // Returning false stands for a cancelled requester, and the path vector is left untouched.
    // Next asks for files here because a new wizard starts in the mode for chosen files.
    SetFileDialogAnswer([&](const FileDialogRequest&, std::vector<std::string>*) {
        ++asked;
        return false;
    });
    Scripted<CHardDiskCleaningDlg> wizard;
    wizard.script = [&](CHardDiskCleaningDlg& w) {
        w.SendMessage(WM_COMMAND, IDC_HDC_NEXT, 0);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(w.GetCurrentPage(), 0);
        w.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
    // The answer function holds a reference to the local counter, so it must be taken out before
    // the test returns.
    SetFileDialogAnswer(nullptr);
}

TEST_F(CleaningWizardTest, WithoutAFrameThereAreNoPages)
{
    // Works on its own copy of the descriptor and changes just the frame id, to one for which the
    // wizard finds no pages.
    WizardDescriptor descriptor = CHardDiskCleaningDlg::Descriptor();
    descriptor.frameId = 4321;
    Scripted<CWizardDlg> wizard(descriptor, nullptr);
    wizard.script = [&](CWizardDlg& w) {
        EXPECT_EQ(w.GetPageCount(), 0);
        // With no pages, Next and Back have nowhere to go: the current page stays -1, and the
        // dialog can still be cancelled in the usual way.
        w.SendMessage(WM_COMMAND, IDC_WIZARD_NEXT, 0);
        w.SendMessage(WM_COMMAND, IDC_WIZARD_BACK, 0);
        EXPECT_EQ(w.GetCurrentPage(), -1);
        w.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
}

TEST_F(CleaningWizardTest, WasteSearchListsTheFilesAndCancellaDeletesTheCheckedOnes)
{
    // Keeps held.mp4 in use for the whole test. It has to live past DoModal, since both the list's
    // refusal to check the file and its survival depend on it.
    std::unique_ptr<FileHolder> holder = std::make_unique<FileHolder>(work + "/export/held.mp4");
    Scripted<CHardDiskCleaningDlg> wizard;
    wizard.script = [&](CHardDiskCleaningDlg& w) {
        w.GetDlgItemAnyPage(IDC_HDC_MODE_WASTE)->SendMessage(BM_CLICK, 0, 0);
        // Set directly in the wizard's data, without the settings dialog. This must come before
        // Next, which starts the search over these folders.
        w.Settings().folders = folders;
        w.SendMessage(WM_COMMAND, IDC_HDC_NEXT, 0);
        UntilSearchEnds(w);
        ASSERT_EQ(w.GetCurrentPage(), 2);
        CHDCleaningZQTLCListBox* list = w.FileList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCount(), 10);
        CZQ_ZQTLCView* view = list->GetView();
        CHDCleaningZQTLCItem* held = Row(w, "export/held.mp4");
        CHDCleaningZQTLCItem* orphan = Row(w, "media/orphan_mpg.H0");
        CHDCleaningZQTLCItem* overview = Row(w, "media/a_mpg.H0");
        ASSERT_TRUE(held && orphan && overview);
        EXPECT_TRUE(view->IsItemChecked(orphan)) << "no note: checked by default";
        EXPECT_FALSE(view->IsItemChecked(held));
        Screenshot(w.m_hWnd, "cleaning-wizard-list");
        // Checks every row that may be checked; the held file is the exception.
        w.SendMessage(WM_COMMAND, IDC_HDC_SELECT_ALL, 0);
        EXPECT_FALSE(view->IsItemChecked(held)) << "a file in use is never checked";
        w.SendMessage(WM_COMMAND, IDC_HDC_UNSELECT_ALL, 0);
        // rfind with position 0 matches at the start or not at all, so this is a prefix test. The
        // rest of the total's text is left open.
        EXPECT_EQ(Text(w, IDC_HDC_TOTAL).rfind("0 File(s), 0", 0), 0u) << Text(w, IDC_HDC_TOTAL);
        // Everything was unchecked just before, so exactly these two rows count from here on. The
        // total, the number in the question and the deleted files must all agree on 2.
        list->SetCheck(orphan, true, false);
        list->SetCheck(overview, true, false);
        EXPECT_EQ(Text(w, IDC_HDC_TOTAL).rfind("2 File(s)", 0), 0u) << Text(w, IDC_HDC_TOTAL);
        // The notes of all files name the files in use and the foreign ones.
        const std::string notes = w.GetAllNotesText();
        EXPECT_NE(notes.find("held.mp4\nQuesto file non può essere eliminato."), std::string::npos) << notes;
        // The answer must be queued before Next, because SendMessage returns only after the
        // question has been handled. Answer 1 lets the deletion go ahead.
        sink.QueueAnswer(1);
        w.SendMessage(WM_COMMAND, IDC_HDC_NEXT, 0);
    };
    EXPECT_EQ(wizard.DoModal(), IDOK);
    const std::vector<UiEvent> questions = sink.Events(UiEventKind::TwoButtons);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Vuoi davvero eliminare i file 2 selezionati?");
    // Asks a separate process which paths are left. lexists doesn't follow links, so a dangling
    // link would still count as present. The first two were checked and are gone; a.PRV was left
    // unchecked, and held.mp4 was in use.
    const CommandResult left = RunCommand(
        {PythonInterpreter(), "-c", "import os,sys\nprint(*[os.path.lexists(p) for p in sys.argv[1:]])\n",
         work + "/media/orphan_mpg.H0", work + "/media/a_mpg.H0", work + "/media/a.PRV", work + "/export/held.mp4"});
    EXPECT_EQ(left.output, "False False True True\n");
}

TEST_F(CleaningWizardTest, PlusReplacesTheOneSelectedFileAndAFolderComesWithItsSeparator)
{
    HDCleaningSettings settings;
    settings.mode = HDC_MODE_CHOSEN_FILES;
    settings.chosen = {work + "/media/a.mpg", work + "/media/b.mpg", work + "/media/a.PRV"};
    // The requests are copied, so they can be examined after the dialog has closed.
    std::vector<FileDialogRequest> asked;
    SetFileDialogAnswer([&](const FileDialogRequest& request, std::vector<std::string>* paths) {
        asked.push_back(request);
        if (request.kind == FileDialogRequest::Kind::Folder)
            *paths = {work + "/capture"};
        else
            *paths = {work + "/export/out.mp4", work + "/export/held.mp4"};
        return true;
    });
    Scripted<CHDCleaningExtendedSettingsDlg> dialog(&settings, nullptr);
    dialog.script = [&](CHDCleaningExtendedSettingsDlg& d) {
        // Selects index 1, b.mpg. The requester then returns out.mp4 and held.mp4, which replace
        // it in reverse order, so a, b, PRV becomes a, held, out, PRV.
        d.GetDlgItem(IDC_HDC_FILES)->SendMessage(LB_SETSEL, TRUE, 1);
        d.SendMessage(WM_COMMAND, IDC_HDC_FILES_ADD, 0);
        d.SendMessage(WM_COMMAND, IDC_HDC_FOLDERS_ADD, 0);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    SetFileDialogAnswer(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(fs::path(asked[0].folder), fs::path(work + "/media")) << "the requester starts at the selected file";
    EXPECT_EQ(asked[0].fileName, "b.mpg");
    // The chosen files stand where the selected one stood, the last chosen first.
    EXPECT_EQ(settings.chosen, (std::vector<std::string>{work + "/media/a.mpg", work + "/export/held.mp4",
                                                         work + "/export/out.mp4", work + "/media/a.PRV"}));
    // The requester gave "/capture" without an end separator; the stored folder has one.
    EXPECT_EQ(settings.folders, std::vector<std::string>{work + "/capture/"});
}

// The list shows a long path shortened; choosing that file again still
// finds it listed.
TEST_F(CleaningWizardTest, PlusListsAFileWithALongPathOnce)
{
    const std::string longPath = work + "/a/very/long/folder/name/that/does/not/fit/the/list/at/all/clip.mpg";
    HDCleaningSettings settings;
    settings.mode = HDC_MODE_CHOSEN_FILES;
    settings.chosen = {longPath};
    // Offers one path that is already listed and one that is new. Just the new one may be added,
    // so the comparison has to use the full path and not the shortened text in the list.
    SetFileDialogAnswer([&](const FileDialogRequest&, std::vector<std::string>* paths) {
        *paths = {longPath, work + "/export/out.mp4"};
        return true;
    });
    Scripted<CHDCleaningExtendedSettingsDlg> dialog(&settings, nullptr);
    dialog.script = [&](CHDCleaningExtendedSettingsDlg& d) {
        d.SendMessage(WM_COMMAND, IDC_HDC_FILES_ADD, 0);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    SetFileDialogAnswer(nullptr);
    EXPECT_EQ(settings.chosen, (std::vector<std::string>{longPath, work + "/export/out.mp4"}));
}

TEST_F(CleaningWizardTest, SettingsDialogEditsTheFoldersAndCancelChangesNothing)
{
    HDCleaningSettings settings;
    settings.mode = HDC_MODE_WASTE;
    settings.folders = {work + "/media/", work + "/a/very/long/folder/name/that/does/not/fit/the/list/at/all/"};
    settings.defaults = {work + "/export/"};
    const HDCleaningSettings before = settings;
    // Cancel comes first on the same settings object. If it changed anything, the OK round would
    // start from other folders and its first checks would fail too.
    for (const UINT end : {UINT(IDCANCEL), UINT(IDOK)}) {
        Scripted<CHDCleaningExtendedSettingsDlg> dialog(&settings, nullptr);
        dialog.script = [&](CHDCleaningExtendedSettingsDlg& d) {
            EXPECT_FALSE(d.GetDlgItem(IDC_HDC_FILES)->IsWindowEnabled()) << "mode 1: no files to choose";
            EXPECT_TRUE(d.GetDlgItem(IDC_HDC_FOLDERS)->IsWindowEnabled());
            EXPECT_EQ(d.ListPaths(IDC_HDC_FOLDERS), settings.folders) << "the full paths, however shown";
            // LB_GETTEXT is not told the buffer's size, so the buffer must be large enough for the
            // whole text. Index 1 is the long folder.
            char shown[1024] = {};
            d.GetDlgItem(IDC_HDC_FOLDERS)->SendMessage(LB_GETTEXT, 1, reinterpret_cast<LPARAM>(shown));
            EXPECT_NE(std::string(shown), settings.folders[1]) << "a long path is shortened";
            // Index -1 selects every entry of a multiple-selection list, so Remove empties it.
            // What Standard shows afterwards can then come only from the defaults.
            d.GetDlgItem(IDC_HDC_FOLDERS)->SendMessage(LB_SETSEL, TRUE, -1);
            d.SendMessage(WM_COMMAND, IDC_HDC_FOLDERS_REMOVE, 0);
            d.SendMessage(WM_COMMAND, IDC_HDC_STANDARD, 0);
            EXPECT_EQ(d.ListPaths(IDC_HDC_FOLDERS), settings.defaults);
            // Clears the subfolder option in the dialog alone; the bit in the settings changes
            // only when the dialog ends with OK.
            d.CheckDlgButton(IDC_HDC_SUBFOLDERS, BST_UNCHECKED);
            d.SendMessage(WM_COMMAND, end, 0);
        };
        EXPECT_EQ(dialog.DoModal(), INT_PTR(end));
        if (end == IDCANCEL) {
            EXPECT_EQ(settings.folders, before.folders);
            EXPECT_EQ(settings.options, before.options);
        }
    }
    // The state after the second round: OK has stored the defaults as the folders and dropped the
    // subfolder bit.
    EXPECT_EQ(settings.folders, settings.defaults);
    EXPECT_EQ(settings.options & HDC_OPTION_SUBFOLDERS, 0u);
}

} // namespace
