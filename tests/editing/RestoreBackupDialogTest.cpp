// The restore dialog on the offscreen screen: a folder mapped as the optical
// drive D: holds a backed-up disc; the dialog lists its movies ticked,
// greys the list for a pictures-only restore, refuses a missing folder or
// an empty choice, and closes at once when no disc is inside.
#include "ConfigTestFixture.h"
#include "DialogScripts.h"

#include "editing/DiscBackup.h"
#include "editing/RestoreBackupDialog.h"

#include "core/HeadlessUiSink.h"
#include "core/PathNames.h"
#include "platform/mfc/WinApp.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/Timer.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "TestSupport.h"

using namespace tev::test;

namespace {

namespace fs = std::filesystem;
using ScriptedRestore = Scripted<RestoreProjectBackupDlg>;

// SendMessage returns only after the button's handler has run, so a test can look at the result on
// the next line. The id must exist in the dialog, as the window is used straight away.
void Click(CWnd& dialog, int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK, 0, 0); }

// What SetUp changes outside the object (drive D:, the global backup paths, the user clock) is put
// back in TearDown, so a test does not inherit it from the one before.
class RestoreDialog : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        UseManualUserClock(1000);
        fs::create_directory_symlink(tev::test::SourceDir() + "/resources/skin", m_dir.Path() / "prog/Bitmaps");
        ASSERT_TRUE(m_main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
        m_drive = m_dir / "disc";
        fs::create_directories(m_drive);
        // The stream is a temporary: the file is flushed and closed at the end of this statement,
        // before a dialog can read it. The File values are the names expected in the list.
        std::ofstream(m_drive + "/Content.plv") << "[DISK]\nName=Trip.MFI\n"
                                                << "[Track_1]\nOrigin=a.mpg\nFile=Holiday\nPath=E:\\a.mpg\n"
                                                << "[Track_2]\nOrigin=b.mpg\nFile=Wedding\nPath=E:\\b.mpg\n";
        // The tests hand the dialog no drive letter; it is expected to find this one by itself.
        SetDriveRoot('D', m_drive.c_str(), DRIVE_CDROM);
        m_restore = m_dir / "restore";
        fs::create_directories(m_restore);
        // The paths are global, so they start from a fresh value before the restore folder is set.
        GetDiscBackupPaths() = DiscBackupPaths{};
        GetDiscBackupPaths().restoreFolder = m_restore;
    }
    void TearDown() override
    {
        SetDriveRoot('D', nullptr);
        GetDiscBackupPaths() = DiscBackupPaths{};
        // The app lets go of the window first, so that m_pMainWnd does not point at a destroyed
        // one.
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        UseRealUserClock();
        InstalledProgramTest::TearDown();
    }
    // Gives the texts of the boxes recorded since the sink was last cleared, in order. Comparing
    // the whole list also catches a box too many.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const UiEvent& e : m_sink.Events(UiEventKind::Box))
            texts.push_back(e.text);
        return texts;
    }

    CWinApp m_app{"restore"};
    CWnd m_main;
    HeadlessUiSink m_sink;
    // Declared after m_sink, which it is built on: members are destroyed in reverse, so the scope
    // ends while the sink still exists.
    UiSinkScope m_scope{m_sink};
    std::string m_drive, m_restore;
};

TEST_F(RestoreDialog, TheDiscsMoviesAreListedTickedAndTheChoiceIsChecked)
{
    std::vector<std::string> movies;
    std::vector<bool> ticked;
    // Both start as the opposite of what is expected, so a script that did not run would fail the
    // test.
    bool listEnabledWithBox = true, startEnabled = false;
    std::string drive, folder;
    ScriptedRestore dialog;
    dialog.script = [&](ScriptedRestore& d) {
        auto* list = static_cast<CListCtrl*>(d.GetDlgItem(IDC_RESTORE_MOVIES));
        for (int i = 0; i < list->GetItemCount(); ++i) {
            movies.push_back(list->GetItemText(i, 0).GetString());
            ticked.push_back(list->GetCheck(i) != FALSE);
        }
        CString text;
        d.GetDlgItemText(IDC_RESTORE_DRIVE, text);
        drive = text.GetString();
        d.GetDlgItemText(IDC_RESTORE_FOLDER, text);
        folder = text.GetString();
        startEnabled = d.GetDlgItem(IDC_RESTORE_START)->IsWindowEnabled();
        // Only row 0 stays ticked from here on, so unticking it further down leaves no choice at
        // all.
        list->SetCheck(1, FALSE);
        Screenshot(d.m_hWnd, "restore-project-backup");

        // Pictures only: the list is greyed, and enabled again after.
        Click(d, IDC_RESTORE_PICTURES_ONLY);
        listEnabledWithBox = list->IsWindowEnabled();
        Click(d, IDC_RESTORE_PICTURES_ONLY);

        // Nothing ticked, then a folder that is gone: each is refused.
        list->SetCheck(0, FALSE);
        Click(d, IDC_RESTORE_START);
        list->SetCheck(0, TRUE);
        // The folder is changed behind the open dialog; the next click on Start must see the new
        // value to refuse it.
        GetDiscBackupPaths().restoreFolder = m_dir / "gone";
        Click(d, IDC_RESTORE_START);
        // A valid choice reaches the restore, which finds no backup here.
        GetDiscBackupPaths().restoreFolder = m_restore;
        Click(d, IDC_RESTORE_START);
        Click(d, IDOK);
    };
    dialog.DoModal();
    EXPECT_EQ(movies, (std::vector<std::string>{"Holiday", "Wedding"}));
    EXPECT_EQ(ticked, (std::vector<bool>{true, true}));
    EXPECT_EQ(drive, "D:\\");
    EXPECT_EQ(GetDiscBackupPaths().discDrive, "D:\\");
    // The dialog shows a shortened path, so the expectation is shortened the same way.
    EXPECT_EQ(folder, ShortenPathForDisplay(m_restore.c_str(), 32, false));
    EXPECT_TRUE(startEnabled);
    EXPECT_FALSE(listEnabledWithBox);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Seleziona un filmato!", "Path non valido",
                                                 "Impossibile trovare backup progetto su disco.\nVerifica di aver "
                                                 "inserito il disco giusto!"}));
}

TEST_F(RestoreDialog, WithoutADiscTheDialogSaysSoAndCloses)
{
    struct Case {
        bool driveMapped;
        const char* message;
    };
    // The mapped case has to come first: the second one unmaps D: and the loop does not map it
    // again.
    const Case cases[] = {{true, "Nel driver non è presente nessun CD-ROM/DVD"},
                          {false, "Impossibile trovare l'unità CD-ROM/ROM!"}};
    for (const Case& c : cases) {
        m_sink.Clear();
        // On the second pass the folder is already gone, and remove_all then simply removes
        // nothing.
        fs::remove_all(m_drive); // the tray is empty
        if (!c.driveMapped)
            SetDriveRoot('D', nullptr);
        bool scripted = false;
        ScriptedRestore dialog;
        dialog.script = [&](ScriptedRestore& d) {
            scripted = true;
            d.EndDialog(IDOK);
        };
        // The script would end the dialog with IDOK, so IDCANCEL and an unset flag show that it
        // closed before the script had its turn.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.message;
        EXPECT_FALSE(scripted);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
    }
}

TEST_F(RestoreDialog, ADiscWithoutBackupLeavesNothingToStart)
{
    fs::remove(m_drive + "/Content.plv");
    bool startEnabled = true;
    int rows = -1;
    ScriptedRestore dialog;
    dialog.script = [&](ScriptedRestore& d) {
        startEnabled = d.GetDlgItem(IDC_RESTORE_START)->IsWindowEnabled();
        rows = static_cast<CListCtrl*>(d.GetDlgItem(IDC_RESTORE_MOVIES))->GetItemCount();
        Click(d, IDOK);
    };
    dialog.DoModal();
    EXPECT_FALSE(startEnabled);
    EXPECT_EQ(rows, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    // rfind from position 0 gives 0 only if the text begins with this sentence; what follows it is
    // left open.
    EXPECT_EQ(Boxes()[0].rfind("Non creare backup su CD/DVD.", 0), 0u) << Boxes()[0];
}

} // namespace
