// The album download dialog against the album service on 127.0.0.1: the
// tree of folders and albums, the media of a chosen album with their
// thumbnails, and checked media downloaded into folder and album
// sub-folders, compared with the service's bytes by SHA-256. The file
// names, the collision question and the progress texts as tables.
#include "AlbumSyncRows.h"
#include "ConfigTestFixture.h"
#include "DialogSteps.h"
#include "InstalledSkin.h"
#include "LoopbackServer.h"
#include "ResourceIds.h"
#include "TestSupport.h"
#include "WindowScreenshot.h"
#include "core/HeadlessUiSink.h"
#include "core/SpecialFolders.h"
#include "gui/composite/TreeListView.h"
#include "gui/controls/ProgressCtrl.h"
#include "online/AlbumSyncDialog.h"
#include "online/OrvexKeb.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/MessageQueue.h"
#include "shell/GlobalUserInterface.h"
#include "shell/ProgramIni.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// One object carries both bases: the fixture points it at an ini file in the test's own program
// folder and the tests then write and read the "kebz" entries through it.
struct AlbumTestApp : CWinApp, CProgramIni {};

// Keeps the calling thread's messages flowing until the condition holds, and gives up with false
// after 30 seconds. The condition is tested before the deadline, so one that is already true
// returns at once without handling a message. The result has to be checked by the caller; a
// timeout raises no failure of its own.
bool PumpUntilAlbum(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpPendingMessages();
        // No handles are waited for, so this sleeps until a message arrives or 20 ms have passed.
        // The time limit is needed because a condition may become true without a message, and
        // because the deadline above must be looked at again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

// Gives the names of one level in sibling order, without going deeper. A null parent means the top
// level, starting at row 0. So a row that was not found, passed in as null, lists the top level
// and not an empty vector.
std::vector<std::string> Children(CZqKEBSyncDlgBaseListbox* list, CZQ_ZQTLCViewItem* parent)
{
    std::vector<std::string> names;
    CZQ_ZQTLCViewItem* at = parent ? list->GetChildItem(parent) : list->GetItemAt(0);
    for (; at; at = list->GetNextSibling(at))
        names.push_back(at->GetText().GetString());
    return names;
}

// With sh -c, the first argument after the script becomes $0, so the bytes reach printf without
// being quoted into the script text. "%s" writes them unchanged and adds no newline, which would
// alter the hash. The first 64 characters of sha256sum's output are the hex digest. Suited to text
// without NUL bytes, since it travels as a command argument.
std::string Sha256OfBytes(const std::string& bytes)
{
    return RunCommand({"sh", "-c", "printf %s \"$0\" | sha256sum", bytes}).output.substr(0, 64);
}

// A missing file yields no digest, so comparing with Sha256OfBytes fails and no separate check for
// existence is needed.
std::string Sha256OfFile(const fs::path& file) { return RunCommand({"sha256sum", file.string()}).output.substr(0, 64); }

// GoogleTest builds this fixture anew for each test, so every test gets its own service process,
// component and empty message list. Member order matters: members are made from top to bottom and
// destroyed in reverse.
class AlbumSyncDialogTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        // A fatal failure here skips the test body, but TearDown still runs. It can release the
        // component even then, because that is created with the members and not in SetUp.
        ASSERT_GT(server.Port(), 0);
        // Must come before the WriteIniText below, so that the entry goes to this test's ini file.
        app.SetProgramIniPath(Root("prog/tev4.ini").c_str());
        InstalledSkin::LinkSkin(SourceDir() + "/resources/skin", Root("prog/Bitmaps"));
        RegisterSkinnedControlClasses();
        fs::create_directories(downloads);
        // The tests that run OnDownload never call SetDownloadFolder; this entry is how their
        // files end up below downloads.
        app.WriteIniText("kebz", "download_path", downloads.c_str());
    }
    // Makes a dialog whose questions are answered by the test. Nothing is opened until DoModal, so
    // several tests use the result only to call its methods. The message hook holds a pointer to
    // the fixture, so the dialog must not outlive it.
    std::unique_ptr<CZqKEBSyncDlg> Dialog()
    {
        auto dialog = std::make_unique<CZqKEBSyncDlg>(component, server.Url("").c_str(), nullptr, nullptr, nullptr);
        // Fills in the account and reports success in place of a login prompt, so a run never
        // waits for a person.
        dialog->askLogin = [](zqkeb::KebCredentials* login, int32_t*, const zqkeb::KebServiceRecord*) {
            std::strcpy(login->email, "me@example.org");
            std::strcpy(login->password, "right");
            return S_OK;
        };
        // Message ids are collected instead of shown. Tests compare the list afterwards: empty for
        // a run without trouble, or the exact ids expected.
        dialog->showMessage = [this](UINT id) { messages.push_back(id); };
        return dialog;
    }
    void TearDown() override
    {
        // Gives back the reference obtained from CreateAlbumComponent. The dialogs that were
        // handed the raw pointer are locals of the test bodies and are already gone.
        component->Release();
        InstalledProgramTest::TearDown();
    }

    // The trailing slash is kept in the string given to the ini file and to SetDownloadFolder,
    // while joining with / adds no second one.
    fs::path downloads = m_dir.Path() / "downloads/";
    // The log lies in the test's temporary folder, and there the tests also put the marker files
    // that change how the service behaves: slow-files, release-slow and huge-sizes.
    LoopbackServer server{{PythonInterpreter(), SourceDir() + "/tests/explorer/library/album_server.py",
                           (m_dir.Path() / "service.log").string()}};
    zqkeb::IZqKEBAlbumAccess* component = zqkeb::CreateAlbumComponent();
    AlbumTestApp app;
    HeadlessUiSink sink;
    // Declared after the sink it is built from, so it is destroyed before it.
    UiSinkScope scope{sink};
    std::vector<UINT> messages;
};

} // namespace

TEST_F(AlbumSyncDialogTest, TheTreeShowsAlbumsAndCheckedMediaDownloadIntoTheirFolders)
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // An empty XDG_CACHE_HOME counts as unset, and ~/.cache is used in its place. The path has to
    // come out the same as the one the program uses, or the checks on the two planted files say
    // nothing.
    const fs::path cache = (xdg && *xdg ? fs::path(xdg) : fs::path(std::getenv("HOME")) / ".cache") /
                           "tev4/album-cache";
    fs::create_directories(cache / "sync");
    // This file must be gone once the dialog has loaded, while the one next to the sync folder
    // must remain: the clean-up is limited to sync.
    WriteFileText(cache / "sync/old-thumbnail.png", "old");
    WriteFileText(cache / "explorer-picture.png", "kept");
    auto dialog = Dialog();
    // The step runs while DoModal below is running its message loop. It captures the test's locals
    // by reference, which holds because DoModal returns before they go out of scope.
    DialogSteps steps(
        "Orvex Album Online", {[&](HWND window) {
            CZqKEBSyncDlgBaseListbox* left = dialog->LeftList();
            CZqKEBSyncDlgBaseListbox* right = dialog->RightList();
            ASSERT_TRUE(left && right);
            // The folder of id 0 stays out; its album stands at the top.
            ASSERT_TRUE(PumpUntilAlbum([&] { return Children(left, nullptr).size() == 3; }));
            // ".." is the name of a folder sent by the service, not an entry for going up.
            EXPECT_EQ(Children(left, nullptr), (std::vector<std::string>{"Trips", "Sciolti", ".."}));
            EXPECT_EQ(Children(left, AlbumRowNamed(left, "Trips")),
                      (std::vector<std::string>{"Summer", "../../escape"}));
            // Choosing a folder loads its albums' media.
            CZqKEBSyncDlgTreeViewItem* summer = AlbumRowNamed(left, "Summer");
            ASSERT_NE(summer, nullptr);
            // The folder is chosen and not the album, so the media must arrive both in the right
            // list and as children of "Summer" in the left tree.
            left->SelectAndNotify(AlbumRowNamed(left, "Trips")->m_handle, true, false);
            // Thumbnails can be complete while the run is still finishing, hence the wait for
            // both. The counts are printed to show which part was missing on a timeout.
            ASSERT_TRUE(PumpUntilAlbum([&] { return AlbumRowsWithThumbnails(right) == 3 && !dialog->IsBusy(); }))
                << Children(right, nullptr).size() << " " << AlbumRowsWithThumbnails(right) << " " << dialog->IsBusy()
                << " " << Children(left, summer).size();
            // The tree keeps the service's names as they are; only the path on disk changes them.
            // The result checked further down fits this trace: each "../" becomes ".-", giving
            // ".-.-.-evil", and the part from the last dot is then replaced by the type's
            // extension, leaving ".-.-.jpg".
            EXPECT_EQ(Children(left, summer), (std::vector<std::string>{"holiday", "clip.wmv", "../../../evil"}));
            EXPECT_FALSE(AlbumRowNamed(left, "holiday")->CanExpand());
            EXPECT_TRUE(summer->CanExpand());
            // The last line is the file's size: "clip bytes" has 10 bytes, and sizes below 1024
            // carry no unit.
            EXPECT_EQ(dialog->ToolTipText(right, AlbumRowNamed(right, "clip.wmv")), "clip.wmv\n\n10");
            EXPECT_FALSE(fs::exists(cache / "sync/old-thumbnail.png"));
            EXPECT_TRUE(fs::exists(cache / "explorer-picture.png")) << RunCommand({"find", cache.string()}).output;
            for (const char* name : {"holiday", "clip.wmv", "../../../evil"})
                right->SetCheck(AlbumRowNamed(right, name), true, false);
            SaveWindowScreenshot(window, "album-download");
            dialog->OnDownload();
            // Not being busy is also true before a run begins, so the folder name, still empty in
            // a new dialog, is what shows that the download took place.
            ASSERT_TRUE(PumpUntilAlbum([&] { return !dialog->IsBusy() && !dialog->LastDownloadFolder().empty(); }));
            // Posted and not sent, so the dialog closes from its own loop after this step has
            // returned.
            PostMessage(window, WM_COMMAND, IDC_KEBZ_CLOSE, 0);
        }});
    EXPECT_EQ(dialog->DoModal(), 0);
    EXPECT_EQ(steps.opened, 1);
    const fs::path summer = downloads / "Trips/Summer";
    EXPECT_EQ(Sha256OfFile(summer / "holiday.jpg"), Sha256OfBytes("holiday picture bytes"));
    EXPECT_EQ(Sha256OfFile(summer / "clip.wmv"), Sha256OfBytes("clip bytes"));
    // A hostile name stays one file inside the album's folder.
    EXPECT_EQ(Sha256OfFile(summer / ".-.-.jpg"), Sha256OfBytes("evil bytes"));
    // Counting every regular file below downloads shows that nothing was saved twice or under an
    // additional name. On a mismatch the listing also covers the program's cache folder.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(downloads))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 3u) << RunCommand({"find", downloads.string(), fs::path(cache).parent_path().string()}).output;
    // Joining with an empty name appends the separator that the dialog's folder string ends with.
    EXPECT_EQ(dialog->LastDownloadFolder(), (summer / "").string());
    // The chosen item is remembered by kind and id, here folder 1, "Trips". The test on opening
    // the dialog writes the same two entries to have an item highlighted.
    EXPECT_EQ(app.GetIniText("kebz", "type", ""), "folder");
    EXPECT_EQ(app.GetIniInt("kebz", "id", 0), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(AlbumSyncDialogTest, AFileShowsItsProgressAndEscapeStopsItMidwayWithTheDialogOpen)
{
    // The service sends half of each file and holds the rest.
    WriteFileText(m_dir.Path() / "slow-files", "");
    auto dialog = Dialog();
    DialogSteps steps("Orvex Album Online", {[&](HWND window) {
                          // However the step ends, the service lets go and the dialog closes.
                          struct Finish {
                              fs::path release;
                              HWND window;
                              // A failed ASSERT leaves the lambda by a plain return, so only a
                              // destructor runs on every way out. Without it the service would go
                              // on holding the file and DoModal would not return.
                              ~Finish()
                              {
                                  WriteFileText(release, "");
                                  PostMessage(window, WM_COMMAND, IDC_KEBZ_CLOSE, 0);
                              }
                          } finish{m_dir.Path() / "release-slow", window};
                          CZqKEBSyncDlgBaseListbox* left = dialog->LeftList();
                          CZqKEBSyncDlgBaseListbox* right = dialog->RightList();
                          ASSERT_TRUE(left && right);
                          // The folder shown, as a user would choose it: its album "Summer" holds the media.
                          ASSERT_TRUE(PumpUntilAlbum([&] { return AlbumRowNamed(left, "Summer") != nullptr; }));
                          left->SelectAndNotify(AlbumRowNamed(left, "Trips")->m_handle, true, false);
                          ASSERT_TRUE(PumpUntilAlbum([&] {
                              // The row is looked up here as well because SetCheck below needs it.
                              return AlbumRowNamed(right, "clip.wmv") && AlbumRowsWithThumbnails(right) == 3 &&
                                     !dialog->IsBusy();
                          }));
                          right->SetCheck(AlbumRowNamed(right, "clip.wmv"), true, false);
                          // Gives null both when the control is missing and when it is of another
                          // class, so the next check covers the two cases.
                          auto* bar = dynamic_cast<CZQ_ProgressCtrl*>(dialog->GetDlgItem(IDC_KEBZ_UPDATE_PROGRESS));
                          ASSERT_NE(bar, nullptr);
                          dialog->OnDownload();
                          // Five of the file's ten bytes came.
                          EXPECT_TRUE(PumpUntilAlbum([&] { return bar->GetPos() == 5; })) << bar->GetPos();
                          // Windows dialogs turn the Escape key into this same command.
                          PostMessage(window, WM_COMMAND, IDCANCEL, 0);
                          // The transfer ends with the rest still held: the bar is reset.
                          EXPECT_TRUE(PumpUntilAlbum([&] { return bar->GetPos() == 0 && !dialog->IsBusy(); }));
                          // The cancel was used up by the transfer. The dialog is closed only by
                          // the command that Finish posts afterwards.
                          EXPECT_TRUE(IsWindow(window));
                      }});
    EXPECT_EQ(dialog->DoModal(), 0);
    EXPECT_EQ(steps.opened, 1);
    // The five bytes received must not remain as a truncated file under the final name.
    EXPECT_FALSE(fs::exists(downloads / "Trips/Summer/clip.wmv"));
    EXPECT_TRUE(messages.empty()) << "a stop asked for is no communication error";
}

TEST_F(AlbumSyncDialogTest, AFileLargerThanTheFreeSpaceEndsTheRunWithItsMessage)
{
    // Written before the dialog opens, so the sizes are already huge when the album's media are
    // listed.
    WriteFileText(m_dir.Path() / "huge-sizes", "");
    auto dialog = Dialog();
    DialogSteps steps("Orvex Album Online", {[&](HWND window) {
                          CZqKEBSyncDlgBaseListbox* left = dialog->LeftList();
                          CZqKEBSyncDlgBaseListbox* right = dialog->RightList();
                          ASSERT_TRUE(left && right);
                          // The folder shown, as a user would choose it: its album "Summer" holds the media.
                          ASSERT_TRUE(PumpUntilAlbum([&] { return AlbumRowNamed(left, "Summer") != nullptr; }));
                          left->SelectAndNotify(AlbumRowNamed(left, "Trips")->m_handle, true, false);
                          ASSERT_TRUE(
                              PumpUntilAlbum([&] { return AlbumRowsWithThumbnails(right) == 3 && !dialog->IsBusy(); }));
                          // Two files are checked so that a run which carried on after the first
                          // would report a second message.
                          for (const char* name : {"holiday", "clip.wmv"})
                              right->SetCheck(AlbumRowNamed(right, name), true, false);
                          dialog->OnDownload();
                          EXPECT_TRUE(PumpUntilAlbum([&] { return !messages.empty() && !dialog->IsBusy(); }));
                          PostMessage(window, WM_COMMAND, IDC_KEBZ_CLOSE, 0);
                      }});
    EXPECT_EQ(dialog->DoModal(), 0);
    EXPECT_EQ(messages, std::vector<UINT>{5412}) << "one message, and the run ended at the first file";
    // Even the folder is absent, so the space is checked before MakeTargetPath creates anything.
    EXPECT_FALSE(fs::exists(downloads / "Trips"));
}

TEST_F(AlbumSyncDialogTest, MediaNamesTakeTheirTypesExtensionAndStayBelowTheDownloadFolder)
{
    auto dialog = Dialog();
    dialog->SetDownloadFolder(downloads.string());
    // Rules shown by the rows: an ending that does not fit the type is replaced ("Holiday.2007" to
    // "Holiday.jpg"), one that fits in any letter case stays ("Beach.JPG"). Type 3 has no
    // extension and gives no path. An empty folder name drops that level, but an empty album name
    // gives no path. A name of only ".." becomes "_", and "../" inside a name becomes ".-".
    struct Case {
        const char *folder, *album, *media;
        int32_t type;
        std::string expected; // below the download folder; empty: not downloaded
    } cases[] = {
        {"Trips", "Summer", "Holiday.2007", 1, "Trips/Summer/Holiday.jpg"},
        {"Trips", "Summer", "Beach.JPG", 1, "Trips/Summer/Beach.JPG"},
        {"Trips", "Summer", "Song.jpg", 2, "Trips/Summer/Song.mp3"},
        {"Trips", "Summer", "Other", 3, ""},
        {"", "Loose", "clip", 6, "Loose/clip.flv"},
        {"..", "../../up", "../x", 4, "_/.-.-up/.-x.wmv"},
        {"Trips", "", "Holiday", 1, ""},
    };
    for (const Case& c : cases) {
        const std::string path = dialog->MakeTargetPath(c.folder, c.album, c.media,
                                                        CZqKEBSyncDlg::ExtensionOfMediaType(c.type));
        EXPECT_EQ(path, c.expected.empty() ? "" : (downloads / c.expected).string()) << c.media;
    }
}

// The folders of an album are made for its first file; one removed before
// the next file is made again, and another download folder has its own.
TEST_F(AlbumSyncDialogTest, AnAlbumsFoldersAreThereForEachOfItsFiles)
{
    auto dialog = Dialog();
    dialog->SetDownloadFolder(downloads.string());
    const std::string jpg = CZqKEBSyncDlg::ExtensionOfMediaType(1);
    EXPECT_EQ(dialog->MakeTargetPath("Trips", "Summer", "a", jpg), (downloads / "Trips/Summer/a.jpg").string());
    // Were the folder only remembered as made and not looked for again, the second file would get
    // a path into a folder that no longer exists.
    std::filesystem::remove_all(downloads / "Trips");
    EXPECT_EQ(dialog->MakeTargetPath("Trips", "Summer", "b", jpg), (downloads / "Trips/Summer/b.jpg").string());
    // The string alone proves little; this shows that MakeTargetPath creates the directories as
    // well.
    EXPECT_TRUE(std::filesystem::is_directory(downloads / "Trips/Summer"));
    EXPECT_EQ(dialog->MakeTargetPath("Trips", "Winter", "c", jpg), (downloads / "Trips/Winter/c.jpg").string());
    const std::filesystem::path other = m_dir.Path() / "other/";
    std::filesystem::create_directories(other);
    // "Trips/Winter" was just made under the old folder. The same names under the new one must be
    // created again.
    dialog->SetDownloadFolder(other.string());
    EXPECT_EQ(dialog->MakeTargetPath("Trips", "Winter", "d", jpg), (other / "Trips/Winter/d.jpg").string());
    EXPECT_TRUE(std::filesystem::is_directory(other / "Trips/Winter"));
}

TEST_F(AlbumSyncDialogTest, TheCollisionQuestionComesOncePerRunAndItsAnswerHolds)
{
    // The flags tell whether each existing file is left alone and whether the new one gets a path.
    // Cancelling gives the same results here as taking only new files.
    struct Case {
        int answer;
        bool firstKept, secondKept, newTaken;
    } cases[] = {
        {CZqKEBSyncDlg::kOnlyNewFiles, true, true, true},
        {CZqKEBSyncDlg::kOverwrite, false, false, true},
        {CZqKEBSyncDlg::kCancelled, true, true, true},
    };
    for (const Case& c : cases) {
        auto dialog = Dialog();
        dialog->SetDownloadFolder(downloads.string());
        int asked = 0;
        // The comma expression counts the call and then returns the row's answer.
        dialog->askCollision = [&] { return ++asked, c.answer; };
        const fs::path album = downloads / "F/A";
        fs::create_directories(album);
        // The folder is shared by all rows, and the overwrite row deletes these files, so each
        // pass puts them back.
        WriteFileText(album / "one.jpg", "old");
        WriteFileText(album / "two.jpg", "old");
        fs::remove(album / "three.jpg");
        // Marks the start of a run: the question may be asked again and any earlier answer is
        // dropped.
        dialog->ResetCollisionQuestion();
        const std::string one = dialog->MakeTargetPath("F", "A", "one.jpg", ".jpg");
        const std::string two = dialog->MakeTargetPath("F", "A", "two.jpg", ".jpg");
        const std::string three = dialog->MakeTargetPath("F", "A", "three.jpg", ".jpg");
        EXPECT_EQ(asked, 1) << c.answer;
        // An empty path is how MakeTargetPath says that a file is not to be downloaded.
        EXPECT_EQ(one.empty(), c.firstKept) << c.answer;
        EXPECT_EQ(two.empty(), c.secondKept) << c.answer;
        EXPECT_EQ(!three.empty(), c.newTaken) << c.answer;
        // Nothing is downloaded in this test, so with the overwrite answer it is MakeTargetPath
        // itself that removes the old file.
        EXPECT_EQ(fs::exists(album / "one.jpg"), c.firstKept) << c.answer;
    }
}

// A node is one of three kinds, and Name and Id read the record belonging to that kind. The ids
// and names all differ, so reading the wrong record would show.
TEST(AlbumNodeTest, OnlyAnAlbumKeepsAMediaCountAndEachKindNamesItsOwnFields)
{
    AlbumNode album(zqkeb::AlbumEntryAlbum), folder(zqkeb::AlbumEntryFolder), media(zqkeb::AlbumEntryItem);
    std::strcpy(album.album.name, "Summer");
    album.album.id = 7;
    std::strcpy(folder.folder.name, "Trips");
    folder.folder.id = 3;
    std::strcpy(media.item.name, "clip.wmv");
    media.item.id = 11;
    media.item.mediaKind = 4;
    media.item.bytes = 10;
    album.SetMediaCount(5);
    // A count set on a folder is dropped without an error, and MediaCount stays 0.
    folder.SetMediaCount(5);
    EXPECT_EQ(album.MediaCount(), 5u);
    EXPECT_EQ(folder.MediaCount(), 0u);
    EXPECT_EQ(std::vector<std::string>({album.Name(), folder.Name(), media.Name()}),
              (std::vector<std::string>{"Summer", "Trips", "clip.wmv"}));
    EXPECT_EQ(std::vector<int32_t>({album.Id(), folder.Id(), media.Id()}), (std::vector<int32_t>{7, 3, 11}));
    EXPECT_EQ(media.MediaType(), 4);
    EXPECT_EQ(media.Size(), 10);
    // Kind and size exist only for media; an album answers 0 to both.
    EXPECT_EQ(album.MediaType(), 0);
    EXPECT_EQ(album.Size(), 0);
}

TEST_F(AlbumSyncDialogTest, SizesProgressAndTheWaitPictureFollowTheirFormulas)
{
    // Units step by 1024: below that the bare number, then two decimals, as in 1536 / 1024 = 1.50
    // KB. The cast on the last row is needed because shifting a plain int by 40 bits is undefined.
    const std::pair<int64_t, const char*> sizes[] = {
        {0, "0"},          {1023, "1023"},       {1024, "1.00 KB"},
        {1536, "1.50 KB"}, {1048576, "1.00 MB"}, {int64_t(3) << 40, "3.00 TB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(CZqKEBSyncDlg::FormatSize(bytes), text) << bytes;

    auto dialog = Dialog();
    // No text comes back when the part done exceeds the total, is 0, or no time has passed.
    // Otherwise 50 of 100 gives half of 2 MB, and the rest at the same pace takes 10 * 50 / 50 =
    // 10 seconds.
    EXPECT_EQ(dialog->FormatProgressText(200, 100, 10, 2 << 20), "");
    EXPECT_EQ(dialog->FormatProgressText(0, 100, 10, 2 << 20), "");
    EXPECT_EQ(dialog->FormatProgressText(50, 100, 0, 2 << 20), "");
    EXPECT_EQ(dialog->FormatProgressText(50, 100, 10, 2 << 20), " 1.00 MB di 2.00 MB; 00:00:10 rimanente");
    EXPECT_EQ(dialog->CheckContinuePaint(200, 100), E_FAIL);

    // The opacity reaches 1.0 at tick 20, then swings between 1.0 and 0.5: lowest at 40, halfway
    // up at 50 with 0.75, full again at 60.
    const std::pair<int, double> ticks[] = {{10, 0.5}, {20, 1.0}, {40, 0.5}, {60, 1.0}, {50, 0.75}};
    for (const auto& [tick, opacity] : ticks)
        EXPECT_DOUBLE_EQ(CZqKEBSyncDlg::WaitOpacity(tick), opacity) << tick;

    CZQ_DIB picture;
    ASSERT_TRUE(picture.Create(2, 1, 24, 0));
    BYTE* row = picture.GetRowAddress(0);
    const BYTE pixels[] = {255, 0, 255, 0, 0, 200}; // magenta, then red 200 (blue, green, red)
    std::memcpy(row, pixels, sizeof pixels);
    const COLORREF text = RGB(10, 20, 30), white = RGB(255, 255, 255);
    // Each blend works in place, so it gets its own copy and the source pixels stay as they were.
    CZQ_DIB half(picture);
    const AlbumWaitColours colours = BlendAlbumWaitPicture(half, RGB(255, 0, 255), white, text, 0.5);
    // A pixel in the key colour takes the background whatever the opacity.
    EXPECT_EQ(half.GetPixelColorAt(0, 0), white);
    // Opacity 0.5 is a weight of 128 out of 256, and the shift cuts off the fraction: red is 58240
    // >> 8 = 227, green and blue 32640 >> 8 = 127.
    EXPECT_EQ(half.GetPixelColorAt(1, 0), RGB((200 * 128 + 255 * 128) >> 8, 127, 127));
    // The text colour is rounded, unlike the pixels: halfway between 10 and 255 is 132.5, which
    // gives 133.
    EXPECT_EQ(colours.text, RGB(133, 138, 143));
    CZQ_DIB full(picture);
    // At the ends of the range the colours come out exact: the text's own at 1.0, the background
    // at 0.0.
    EXPECT_EQ(BlendAlbumWaitPicture(full, RGB(255, 0, 255), white, text, 1.0).text, text);
    EXPECT_EQ(full.GetPixelColorAt(1, 0), RGB(200, 0, 0));
    CZQ_DIB none(picture);
    EXPECT_EQ(BlendAlbumWaitPicture(none, RGB(255, 0, 255), white, text, 0.0).text, white);

    // Types 1 and 2 have icons of their own; the others listed, 0 included, share icon 30.
    const std::pair<int32_t, int> icons[] = {{1, 31}, {2, 29}, {4, 30}, {6, 30}, {0, 30}};
    for (const auto& [type, icon] : icons)
        EXPECT_EQ(AlbumMediaIconIndex(type), icon) << type;
}

TEST_F(AlbumSyncDialogTest, TheComponentGetsTheProgramsProgressDisplayAndProductFromTheDialog)
{
    // Has to be in place before the product data is asked for: keb_mandant is the "m1" at the end
    // of the video path checked below.
    WriteFileText(Root("prog/Install.cfg"),
                  "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\nkeb_mandant=m1\n");
    auto dialog = Dialog();
    void* found = nullptr;
    // QueryInterface hands out a counted reference, which the Release further down gives back.
    ASSERT_EQ(dialog->QueryInterface(zqkeb::IID_IZqKEBCB_SyncInfo, &found), S_OK);
    auto* sync = static_cast<zqkeb::IZqKEBCB_SyncInfo*>(found);
    EXPECT_EQ(sync->GetProgressCallback(nullptr), E_FAIL);
    void* progress = nullptr;
    EXPECT_EQ(sync->GetProgressCallback(&progress), S_OK);
    // The cast matters: a void pointer holds the address of the interface part, which can differ
    // from the address of the whole object.
    EXPECT_EQ(progress, static_cast<IZQUserInterfaceCallback*>(&GetGlobalUserInterface()));
    sync->Release();

    ASSERT_EQ(dialog->QueryInterface(zqkeb::IID_IZqKEBCB_GetProductInfo, &found), S_OK);
    auto* product = static_cast<zqkeb::IZqKEBCB_GetProductInfo*>(found);
    // Both start zeroed, so fields that neither call fills are equal in the memcmp over the whole
    // structure.
    zqkeb::KebProductInfo asked{}, expected{};
    COrvexKeb bridge(0);
    EXPECT_EQ(product->GetProductInfo(&asked), bridge.GetProductInfo(&expected));
    EXPECT_STREQ(asked.videoPath, "/video/cinavo/std*m1");
    EXPECT_EQ(std::memcmp(&asked, &expected, sizeof asked), 0);
    product->Release();
}

TEST_F(AlbumSyncDialogTest, OnOpeningTheRightListShowsTheMediaOfTheHighlightedItem)
{
    // The first two fields are what the ini file remembers; the other two are what must be
    // highlighted on the left and listed on the right.
    struct Case {
        const char* type;
        int id;
        const char* highlighted;
        std::vector<std::string> media;
    };
    const std::vector<Case> cases = {
        // Nothing remembered: the last folder stays highlighted, and it holds no album.
        {"", 0, "..", {}},
        {"folder", 1, "Trips", {"holiday", "clip.wmv", "../../../evil"}},
        {"album", 12, "Sciolti", {"sunset.jpg"}},
        // A remembered item the service no longer has.
        {"album", 99, "..", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.id));
        // Both entries are written on each pass before the dialog is made, which also replaces
        // whatever the previous pass left there.
        app.WriteIniText("kebz", "type", c.type);
        app.WriteIniInt("kebz", "id", c.id, nullptr);
        auto dialog = Dialog();
        DialogSteps steps("Orvex Album Online", {[&](HWND window) {
                              CZqKEBSyncDlgBaseListbox* left = dialog->LeftList();
                              CZqKEBSyncDlgBaseListbox* right = dialog->RightList();
                              // Settled: the tree is built, the wait picture gone, nothing runs.
                              EXPECT_TRUE(PumpUntilAlbum([&] {
                                  return Children(left, nullptr).size() == 3 && dialog->AnimationTick() < 0 &&
                                         !dialog->IsBusy() &&
                                         AlbumRowsWithThumbnails(right) == static_cast<int>(c.media.size());
                              })) << dialog->IsBusy()
                                  << " " << dialog->AnimationTick();
                              // With nothing selected the comparison is against an empty string,
                              // so the test fails with readable text and does not crash. The
                              // checks in this step are not fatal, so the closing message is
                              // posted in any case.
                              CZQ_ZQTLCViewItem* selected = left->GetFirstSelectedItem();
                              EXPECT_STREQ(selected ? selected->GetText().GetString() : "", c.highlighted);
                              EXPECT_EQ(Children(right, nullptr), c.media);
                              PostMessage(window, WM_COMMAND, IDC_KEBZ_CLOSE, 0);
                          }});
        dialog->DoModal();
        EXPECT_EQ(steps.opened, 1);
    }
}
