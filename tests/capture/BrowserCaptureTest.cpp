// The content browser's capture entry points: one screen capture dialog and
// one capture dialog at a time, the recordings handed over oldest first,
// and closed dialogs answering E_FAIL.
#include "capture/BrowserCapture.h"
#include "capture/ScreenCaptureDlg.h"

#include "tests/support/CaptureDialogFixture.h"
#include "tests/support/KeptServiceTables.h"

#include "ResourceIds.h"
#include "audio/CaptureServices.h"
#include "capture/CaptureDlgControls.h"
#include "tvcapture/DirectShowController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace tev::test;

namespace {

// Tests drive the dialogs by window messages and by the fixture's device clock. The entry points
// keep the open dialogs outside the test object, so a dialog that a test leaves open would still
// be there for the next one, whose first open would then answer E_FAIL's counterpart for a second
// dialog, E_OUTOFMEMORY.
class BrowserCaptureTest : public CaptureDialogFixture {
protected:
    void TearDown() override
    {
        // Both closes run whatever the test left open. Their results are ignored, because a test
        // that closed its own dialog makes them answer E_FAIL.
        BrowserCloseScreenCapture();
        BrowserCloseCapture(nullptr, nullptr);
        CaptureDialogFixture::TearDown();
    }
    static void Click(CWnd& dialog, int id)
    {
        // Sending rather than posting means the handler has run by the time this returns, so
        // callers can check its effect on the next line. The message goes straight to the dialog,
        // so it arrives even if the button is hidden or disabled.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog.GetSafeHwnd(), id)));
    }
    // A second of recording in the open capture dialog; its file.
    std::string RecordASecond(CCaptureDlg& dialog)
    {
        Click(dialog, IDC_CAP_RECORD);
        EXPECT_TRUE(dialog.Controller()->IsRecording()) << ::testing::PrintToString(BoxTexts());
        // 25 steps of 40 ms make the second. Messages are pumped after each step, so the dialog
        // handles them during the recording and not in one lump at the end.
        for (int ms = 0; ms < 1000; ms += 40) {
            devices.AdvanceMs(40);
            PumpWindowMessages();
        }
        Click(dialog, IDC_CAP_STOP);
        RecordItem* newest = nullptr;
        // Index 0 is the newest recording, so this has to be read before another take is made.
        // With no recording the result is an empty string.
        return dialog.GetRecordedItem(0, &newest) ? newest->filePath : "";
    }
    std::filesystem::path Uploads() const
    {
        const auto folder = dir.Path() / "uploads";
        // An existing folder is no error here, so a test may call this repeatedly and get the same
        // path.
        std::filesystem::create_directories(folder);
        return folder;
    }
};

TEST_F(BrowserCaptureTest, TheScreenDialogOpensOnceAndEveryOperationAnswersFailWhenItIsClosed)
{
    ASSERT_EQ(BrowserOpenScreenCapture(main, nullptr, 2080, -1, -1, -1, "", 0), S_OK);
    CScreenCaptureDlg* first = BrowserScreenCaptureDialog();
    ASSERT_NE(first, nullptr);
    // The refusal must not touch the open dialog, so the next check compares the pointer with the
    // one from the first open.
    EXPECT_EQ(BrowserOpenScreenCapture(main, nullptr, 2080, -1, -1, -1, "", 0), E_OUTOFMEMORY);
    EXPECT_EQ(BrowserScreenCaptureDialog(), first) << "the first stays open";
    EXPECT_TRUE(first->IsWindowVisible());
    CString caption;
    first->GetWindowText(caption);
    EXPECT_EQ(std::string(caption.GetString()), "Registrazione Screen");

    // Starts at a value other than the expected 0, so the check below shows that the call really
    // wrote the result.
    int options = -1;
    EXPECT_EQ(BrowserGetScreenCaptureOptions(&options), S_OK);
    EXPECT_EQ(options, 0);
    EXPECT_EQ(BrowserApplyScreenCaptureDefaults(), S_OK);
    EXPECT_EQ(BrowserSetPhotoFileName("Schermo", 32), S_OK);
    std::string name;
    EXPECT_EQ(BrowserGetPhotoFileName(&name), S_OK);
    EXPECT_EQ(name, "Schermo");

    EXPECT_EQ(BrowserCloseScreenCapture(), S_OK);
    EXPECT_EQ(BrowserScreenCaptureDialog(), nullptr);
    // The lambdas hold name and options by reference, as the getters need somewhere to write. The
    // capture dialog's close belongs here too, as this test never opens that dialog. The index in
    // the failure text counts along the rows: operation 3 is BrowserGetScreenCaptureOptions.
    const std::vector<std::function<HRESULT()>> closed = {
        [] { return BrowserCloseScreenCapture(); },         [] { return BrowserSetPhotoFileName("x", 8); },
        [&] { return BrowserGetPhotoFileName(&name); },     [&] { return BrowserGetScreenCaptureOptions(&options); },
        [] { return BrowserApplyScreenCaptureDefaults(); }, [] { return BrowserCloseCapture(nullptr, nullptr); },
    };
    for (size_t i = 0; i < closed.size(); ++i)
        EXPECT_EQ(closed[i](), E_FAIL) << "operation " << i;
}

TEST_F(BrowserCaptureTest, AToolGivenANameTakesPicturesAndIsReadyForTheNextAtOnce)
{
    ASSERT_EQ(BrowserOpenScreenCapture(main, nullptr, 2080, 101, 100, 64, "CSnapShotBrinloEx.ini", 7982), S_OK);
    CScreenCaptureDlg* tool = BrowserScreenCaptureDialog();
    ASSERT_NE(tool, nullptr);
    auto shown = [&](int id) { return IsWindowVisibleStyle(::GetDlgItem(tool->GetSafeHwnd(), id)); };
    // The name field starts hidden and appears once a name is set, so this check has to come
    // before BrowserSetPhotoFileName.
    EXPECT_FALSE(shown(IDC_SCR_PHOTO_NAME));
    ASSERT_EQ(BrowserSetPhotoFileName("Pagina", 200), S_OK);
    EXPECT_TRUE(shown(IDC_SCR_PHOTO_NAME));
    for (int id : {IDC_SCR_RECORD_MOUSE, IDC_SCR_SHOW_FRAME, IDC_SCR_AUTO_ADAPT, IDC_SCR_FIT_SELECTION,
                   IDC_SCR_FIT_RESOLUTION, IDC_SCR_STOP})
        EXPECT_FALSE(shown(id)) << id;
    EXPECT_TRUE(shown(IDC_SCR_SHOW_DIALOG)) << "the option that keeps the tool";
    // One click takes the whole picture. No stop follows, and the buttons must be enabled again as
    // soon as the click returns.
    Click(*tool, IDC_SCR_RECORD);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(tool->GetSafeHwnd(), IDC_SCR_RECORD)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(tool->GetSafeHwnd(), IDC_SCR_SHOW_DIALOG)));
    std::string name;
    ASSERT_EQ(BrowserGetPhotoFileName(&name), S_OK);
    EXPECT_EQ(name, "Pagina.jpg") << "the picture's extension is added";
}

TEST_F(BrowserCaptureTest, TheServicesSayWhileACaptureWindowIsOpen)
{
    // Stands before the install, which changes a table that is shared beyond this test.
    KeptServiceTables kept;
    InstallBrowserCaptureServices();
    CaptureServices& services = GetCaptureServices();
    EXPECT_FALSE(services.IsCaptureWindowOpen());
    ASSERT_EQ(services.OpenScreenCaptureTool(main, nullptr, 2080, 101, 100, 64, "", 0), S_OK);
    EXPECT_TRUE(services.IsCaptureWindowOpen());
    EXPECT_EQ(services.CloseScreenCaptureTool(), S_OK);
    EXPECT_FALSE(services.IsCaptureWindowOpen());
    // The catalogue's screen recording: the screen is the only source.
    devices.AddScreen();
    ASSERT_EQ(services.OpenCaptureDialogForBrowser(2667, main, 0, 58, Uploads().string().c_str()), S_OK);
    ASSERT_NE(CCaptureDlg::Current(), nullptr);
    EXPECT_TRUE(services.IsCaptureWindowOpen());
    std::list<std::string> files;
    // Fetching the files also closes the capture dialog, which is why the next check finds no
    // window open without a separate close. Having recorded nothing still counts as success.
    EXPECT_EQ(services.GetCapturedFiles(&files), S_OK);
    EXPECT_FALSE(services.IsCaptureWindowOpen());
}

TEST_F(BrowserCaptureTest, TheVideoModeIsPreparedOnceAndReleasingWithoutOneIsHarmless)
{
    EXPECT_EQ(ReleaseScreenCaptureVideoMode(), S_OK);
    ASSERT_EQ(PrepareScreenCaptureVideoMode(main->GetSafeHwnd()), S_OK);
    EXPECT_EQ(PrepareScreenCaptureVideoMode(main->GetSafeHwnd()), S_OK) << "the one there is kept";
    EXPECT_EQ(ReleaseScreenCaptureVideoMode(), S_OK);
    EXPECT_EQ(ReleaseScreenCaptureVideoMode(), S_OK);
}

TEST_F(BrowserCaptureTest, AScreenDialogWhoseWindowGoesIsFreedOnceAndForgotten)
{
    ASSERT_EQ(BrowserOpenScreenCapture(main, nullptr, 2080, -1, -1, -1, "", 0), S_OK);
    // The window goes without BrowserCloseScreenCapture being called. The dialog is freed along
    // with it, so no pointer to it is kept here, and the entry points are asked again instead.
    BrowserScreenCaptureDialog()->DestroyWindow();
    EXPECT_EQ(BrowserScreenCaptureDialog(), nullptr);
    EXPECT_EQ(BrowserCloseScreenCapture(), E_FAIL) << "nothing is freed a second time";
    EXPECT_EQ(BrowserOpenScreenCapture(main, nullptr, 2080, -1, -1, -1, "", 0), S_OK) << "and a new one opens";
}

TEST_F(BrowserCaptureTest, ClosingTheCaptureDialogHandsOverItsRecordingsOldestFirst)
{
    devices.AddConverter();
    const auto folder = Uploads();
    ASSERT_EQ(BrowserOpenCapture(4711, main, 0, 5, folder.string().c_str()), S_OK);
    // A different first argument makes no difference: one open capture dialog blocks every further
    // open until it is closed.
    EXPECT_EQ(BrowserOpenCapture(2667, main, 0, 5, folder.string().c_str()), E_OUTOFMEMORY);
    CCaptureDlg* dialog = CCaptureDlg::Current();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->Controller(), nullptr);
    std::vector<std::string> recorded;
    for (int take = 0; take < 3; ++take)
        recorded.push_back(RecordASecond(*dialog));
    std::string handedFolder = "unchanged";
    std::list<std::string> files{"from before"};
    ASSERT_EQ(BrowserCloseCapture(&handedFolder, &files), S_OK);
    // The dialog counts from the newest, so takes 1, 2 and 3 sit at indexes 2, 1 and 0, and the
    // close has to walk them backwards. It appends to the caller's list, so the entry already
    // there stays in front.
    const std::list<std::string> expected{"from before", recorded[0], recorded[1], recorded[2]};
    EXPECT_EQ(files, expected);
    // Joining an empty name gives both paths a trailing separator, so "uploads" and "uploads/"
    // compare as equal.
    EXPECT_EQ((std::filesystem::path(handedFolder) / "").lexically_normal(), (folder / "").lexically_normal());
    EXPECT_EQ(CCaptureDlg::Current(), nullptr) << "the dialog is gone";
    EXPECT_EQ(BrowserCloseCapture(&handedFolder, &files), E_FAIL);
}

TEST_F(BrowserCaptureTest, ARecordingWithoutItsFilesIsLeftOutAndLeavesTheFolderAlone)
{
    devices.AddConverter();
    ASSERT_EQ(BrowserOpenCapture(2667, main, 0, 5, Uploads().string().c_str()), S_OK);
    CCaptureDlg* dialog = CCaptureDlg::Current();
    ASSERT_NE(dialog, nullptr);
    const std::string older = RecordASecond(*dialog);
    RecordASecond(*dialog);
    RecordItem* newest = nullptr;
    ASSERT_TRUE(dialog->GetRecordedItem(0, &newest));
    // The pointer leads to the dialog's own entry, so the flag set here is what the close sees. It
    // marks the second take, and the older one stays as it was.
    newest->flags |= RECORD_ITEM_FLAG4; // more than its files listed
    std::string folder = "unchanged";
    std::list<std::string> files;
    ASSERT_EQ(BrowserCloseCapture(&folder, &files), S_OK);
    EXPECT_EQ(files, std::list<std::string>{older});
    // The close succeeds and hands over a file, yet the folder is not written. A caller cannot
    // conclude from a filled list that the folder was set.
    EXPECT_EQ(folder, "unchanged");
}

} // namespace
