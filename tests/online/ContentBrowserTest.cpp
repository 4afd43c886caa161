// The content catalogue offscreen: the real component library of the build
// makes the program's page view, which talks to the test service on
// 127.0.0.1. Steps played inside the dialog's modal loop drive it; files
// that arrive are compared with the service's by SHA-256.
#include "ConfigTestFixture.h"
#include "DialogSteps.h"
#include "LoopbackServer.h"
#include "KeptServiceTables.h"
#include "RectCompare.h"
#include "TestSupport.h"

#include "ResourceIds.h"
#include "core/DateTime.h"
#include "core/HeadlessUiSink.h"
#include "core/ProgramVersion.h"
#include "core/SpecialFolders.h"
#include "model/records/ModelRecords.h"
#include "audio/CaptureServices.h"
#include "audio/SampleBase.h"
#include "model/ExplorerServices.h"
#include "model/ModelServices.h"
#include "online/BrowserSelection.h"
#include "online/ContentBrowser.h"
#include "online/HtmlParser.h"
#include "online/PageDocument.h"
#include "online/PageView.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Compositor.h"
#include "platform/user/Paint.h"
#include "online/OnlineHelpers.h"
#include "online/OrvexKeb.h"
#include "platform/mfc/WinApp.h"
#include "platform/net/HttpGet.h"
#include "platform/user/ComboBox.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "shell/ProgramIni.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <set>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <list>
#include <tuple>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// Plays the catalogue's dialog as a user would. A fixture test builds a CZqBrinlo and most often
// passes a step to RunCatalogue, which waits until the page shows, plays the step inside DoModal
// and then posts the close button. Steps start work with Navigate or window messages and wait for
// its effect with PumpUntil, because pages and files arrive while messages are handled. Results
// that settle at the close, such as the ini history and the produced counter, are checked after
// the loop has ended. The fixture owns the service, the program folders and the sink that answers
// questions. The plain TEST cases at the page, address, menu and explorer level need no running
// dialog.
constexpr const char* kCatalogueCaption = "Brinlo - il catalogo multimediale online";

// Joins the application object and the ini access in one object, so that a test can pump a message
// and read the address history through the same app member.
struct CatalogueTestApp : CWinApp, CProgramIni {};

// Handles the thread's messages until the condition holds (30 s at most).
bool PumpUntil(const std::function<bool()>& condition)
{
    // A steady clock keeps the limit right when the system time is changed during a run. The limit
    // is tested between rounds, so a message handler that runs long can pass it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition comes before the clock: one that already holds returns true without handling a
    // message, and one that became true in the last round still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpPendingMessages();
        // Sleeps until a message comes or 20 ms pass. The short limit matters because conditions
        // such as a file's existence change without a message to this thread; the loop looks again
        // soon and still doesn't spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

// The tool prints the 64 hex digits first and the file's name after them. Cutting at 64 makes the
// results of two files in different folders comparable.
std::string CatalogueSha256(const fs::path& file)
{
    return RunCommand({"sha256sum", file.string()}).output.substr(0, 64);
}

// A page counts as shown when the browser exists, reports that it isn't busy and can hand out its
// document. Testing busy alone would also accept a browser that has not loaded a page yet.
bool PageShown(const CZqBrinlo& dialog)
{
    // Starts as busy, so a get_Busy that succeeds without writing its answer doesn't pass for a
    // finished page.
    int16_t busy = -1;
    IUnknown* document = nullptr;
    if (!dialog.Browser() || FAILED(dialog.Browser()->get_Busy(&busy)) || busy ||
        FAILED(dialog.Browser()->get_Document(&document)))
        return false;
    // get_Document hands over a reference. This function needs to know only that a document
    // exists, so it gives the reference back at once.
    document->Release();
    return true;
}

// Reads what the status line shows at this moment, cut to 511 characters. A test looks here when a
// download fails, since there is then no file to wait for.
std::string StatusText(const CZqBrinlo& dialog)
{
    char text[512] = {};
    GetWindowText(GetDlgItem(dialog.m_hWnd, IDC_BRINLO_STATUS), text, sizeof text);
    return text;
}

// Copies the drop-down list of the address box in its order, without the text in its edit field.
// The items come as values, so a test can compare them after it has changed the list.
std::vector<std::string> AddressItems(HWND dialog)
{
    HWND box = GetDlgItem(dialog, IDC_BRINLO_ADDRESS);
    std::vector<std::string> items;
    for (LRESULT i = 0; i < SendMessage(box, CB_GETCOUNT, 0, 0); ++i) {
        char text[512] = {};
        // CB_GETLBTEXT takes no buffer size, so the 512 bytes must hold the longest address in the
        // list and its closing zero.
        SendMessage(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// Builds a program installation in a temporary folder, with the service beside it. The members are
// made before SetUp runs, so the server already has its port when the configuration is written.
// Their declaration order matters: the folder, then the server that is told of it, and the sink
// before its scope.
class ContentBrowserTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        // The port is part of the addresses the tests open. A fatal failure in SetUp makes the
        // test framework skip the test's body, so a server that didn't start is reported here and
        // not as a row of time-outs.
        ASSERT_GT(server.Port(), 0);
        // Written at run time because the service's address holds the port of this run's server.
        // It has to be in place before a test builds its dialog.
        WriteFileText(Root("prog/Install.cfg"),
                      "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n"
                      "ServiceBaseURL=" +
                          server.Url("") + "\n");
        app.SetProgramIniPath(Root("prog/tev4.ini").c_str());
        // This setting lies outside the fixture and would outlive it, so TearDown replaces it
        // before the base class clears up.
        SetKebProgramFolder(BinaryDir() + "/app");
        EnsureDownloadRoot();
    }
    void TearDown() override
    {
        SetKebProgramFolder("");
        InstalledProgramTest::TearDown();
    }
    // Makes a file of random bytes for the service to hand out; tests fetch it under
    // /brinlo/files/ by its name. Random content makes an equal SHA-256 proof that these bytes
    // arrived, which a file of zeros or repeated text would not give so clearly.
    fs::path Offer(const std::string& name, size_t bytes)
    {
        const fs::path path = received / "catalogue" / name;
        fs::create_directories(path.parent_path());
        // The path travels as the shell's $0 and stands quoted in the command, so spaces or
        // special characters in it are not read as shell syntax. The command text itself takes in
        // only the byte count.
        RunCommand({"sh", "-c", "head -c " + std::to_string(bytes) + " /dev/urandom > \"$0\"", path.string()});
        return path;
    }
    // Runs the catalogue with the step played once its page shows.
    void RunCatalogue(CZqBrinlo& dialog, const std::function<void(HWND)>& step)
    {
        // The close is posted, not sent, so the step function returns before the dialog handles
        // it. An ASSERT that fails inside the test's step leaves just that step; control comes
        // back here and the close is still posted, so DoModal ends and the failure is reported.
        DialogSteps steps(kCatalogueCaption, {[&](HWND window) {
                              ASSERT_TRUE(PumpUntil([&] { return PageShown(dialog); }));
                              step(window);
                              PostMessage(window, WM_COMMAND, IDC_BRINLO_CLOSE, 0);
                          }});
        // The close button ends the dialog with 0. A dialog ended by its browser component gives
        // -1, which is why the test for that case runs DoModal itself and not through this method.
        EXPECT_EQ(dialog.DoModal(), 0);
        EXPECT_EQ(steps.opened, 1);
    }

    // The folder is created by the initializer and not in SetUp, because the server member below
    // gets its path while the fixture is being constructed.
    fs::path received = [this] {
        fs::create_directories(m_dir.Path() / "received");
        return m_dir.Path() / "received";
    }();
    // Must stay below received: members are initialized in the order of their declaration, and
    // this one reads the folder's path for its command line.
    LoopbackServer server{{PythonInterpreter(), SourceDir() + "/tests/support/online_server.py", received.string()}};
    CatalogueTestApp app;
    HeadlessUiSink sink;
    // Declared after the sink, so it is destroyed first and the sink is still there when its scope
    // ends.
    UiSinkScope scope{sink};
};

} // namespace

TEST_F(ContentBrowserTest, DownloadsLandInTheirFoldersWholeOrStreamed)
{
    // The sizes differ on purpose: big.ZQV has 16,777,216 + 4,096 = 16,781,312 bytes, a little
    // more than 16 MiB, while the others are well below 1 MiB. The test keeps the paths of clip
    // and big as the originals for the comparison at the end.
    const fs::path clip = Offer("clip.MPG", 100000), big = Offer("big.ZQV", (16u << 20) + 4096),
                   song = Offer("song.mp3", 300000), broken = Offer("broken.WMV", 200000);
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    RunCatalogue(dialog, [&](HWND) {
        const fs::path music = GetMusicDownloadFolder(), photo = GetPhotoVideoDownloadFolder();
        // An .MPG lands in the music folder while the .ZQV goes to the folder for photos and
        // videos. Waiting for one file before the next Navigate keeps the downloads in a known
        // order, on which the last folder checked at the end depends.
        dialog.Navigate(server.Url("/brinlo/files/clip.MPG"));
        ASSERT_TRUE(PumpUntil([&] { return fs::exists(music / "clip.MPG"); }));
        dialog.Navigate(server.Url("/brinlo/files/big.ZQV"));
        ASSERT_TRUE(PumpUntil([&] { return fs::exists(photo / "big.ZQV"); }));
        dialog.Navigate(server.Url("/brinlo/files/song.mp3?chunked=1"));
        ASSERT_TRUE(PumpUntil([&] { return fs::exists(music / "song.mp3"); }));
        // A stream that breaks leaves neither the file nor a part of it.
        dialog.Navigate(server.Url("/brinlo/broken/broken.WMV"));
        ASSERT_TRUE(PumpUntil([&] { return StatusText(dialog).find("partial") != std::string::npos; }));
        // The same stream onto an existing file asks first; "Annulla" keeps it.
        sink.QueueAnswer(0);
        // Replaces the song downloaded above by a short text. If "mine" is still there at the end,
        // the refused stream has not touched the file.
        WriteFileText(music / "song.mp3", "mine");
        dialog.Navigate(server.Url("/brinlo/files/song.mp3?chunked=1"));
        ASSERT_TRUE(PumpUntil([&] { return !sink.Events(UiEventKind::TwoButtons).empty(); }));
    });
    const fs::path music = GetMusicDownloadFolder(), photo = GetPhotoVideoDownloadFolder();
    EXPECT_EQ(CatalogueSha256(music / "clip.MPG"), CatalogueSha256(clip));
    EXPECT_EQ(CatalogueSha256(photo / "big.ZQV"), CatalogueSha256(big));
    EXPECT_EQ(ReadFileText(music / "song.mp3"), "mine");
    // Three files arrived in this dialog and the value is still 1. It tells that something was
    // produced, not how many files; a dialog without a file gives 0.
    EXPECT_EQ(dialog.produced, 1u);
    // A download under way has ".part-" in its name. None may be left in either folder, neither
    // from the files that arrived nor from the broken stream or the refused one.
    for (const fs::path& folder : {music, photo})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
    EXPECT_FALSE(fs::exists(photo / "broken.WMV"));
    EXPECT_EQ(dialog.GetLastDownloadFolder(), music.string()); // the song came last
}

TEST_F(ContentBrowserTest, TheAddressHistoryLoadsLosesAPrefixAndClears)
{
    CProgramIni& ini = app;
    // url_3 is left out to make the gap at which loading stops, so url_4 stays unread. url_1 is
    // then overwritten with an address that doesn't share the others' beginning, so that one item
    // survives the deletion by prefix.
    for (const char* key : {"url_0", "url_1", "url_2", "url_4"})
        ini.WriteIniText("BrowserHistory", key, (std::string("https://") + key + ".example/").c_str(), nullptr);
    ini.WriteIniText("BrowserHistory", "url_1", "https://keep.example/", nullptr);
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    RunCatalogue(dialog, [&](HWND window) {
        // Loading stops at the first gap; the page's own address came after.
        std::vector<std::string> items = AddressItems(window);
        // At least three, not exactly three: the page's own address may already follow the loaded
        // ones, depending on how far the page has come.
        ASSERT_GE(items.size(), 3u);
        EXPECT_EQ(
            std::vector<std::string>(items.begin(), items.begin() + 3),
            (std::vector<std::string>{"https://url_0.example/", "https://keep.example/", "https://url_2.example/"}));
        // "cancella percorso" with a short text takes every address it begins.
        SetWindowText(GetDlgItem(window, IDC_BRINLO_ADDRESS), "HTTPS://URL_");
        dialog.DeleteHistoryEntry();
        EXPECT_EQ(AddressItems(window), std::vector<std::string>{"https://keep.example/"});
        EXPECT_EQ(ini.GetIniText("BrowserHistory", "url_0", ""), "");
    });
    // The items left are written back at the close.
    EXPECT_EQ(ini.GetIniText("BrowserHistory", "url_0", ""), "https://keep.example/");
    EXPECT_EQ(ini.GetIniText("BrowserHistory", "url_1", ""), "");

    // A second dialog reads what the first one wrote, which checks the stored form and not just
    // the list in memory. Clearing then empties the list without waiting for a close.
    CZqBrinlo second(nullptr, kBrinloDialogId);
    RunCatalogue(second, [&](HWND window) {
        EXPECT_EQ(AddressItems(window).front(), "https://keep.example/");
        second.ClearBrowserHistory();
        EXPECT_TRUE(AddressItems(window).empty());
    });
}

TEST_F(ContentBrowserTest, CallbacksAnswerTheirInterfacesAndShowProgress)
{
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    RunCatalogue(dialog, [&](HWND window) {
        // The three versions of the event interface have to give the same pointer, since the later
        // ones extend the first. A component may ask for one of them and call through it.
        void* events[3] = {};
        const IID eventIds[3] = {zqkeb::IID_IZqKEBCB_WebBrowserNotifyEvents,
                                 zqkeb::IID_IZqKEBCB_WebBrowserNotifyEventsEx,
                                 zqkeb::IID_IZqKEBCB_WebBrowserNotifyEventsEx2};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dialog.QueryInterface(eventIds[i], &events[i]), S_OK);
        EXPECT_EQ(events[0], events[1]);
        EXPECT_EQ(events[1], events[2]);
        // Starts with a value that isn't null, so that a write on the refused query would show.
        // The dialog answers for the component's callback interfaces and refuses even IUnknown.
        void* other = &dialog;
        EXPECT_EQ(dialog.QueryInterface(IID_IUnknown, &other), E_NOINTERFACE);
        EXPECT_EQ(other, &dialog); // left as it was
        void* status = nullptr;
        EXPECT_EQ(dialog.QueryInterface(zqkeb::IID_IZqKEBCB_ActionStatusInfo, &status), S_OK);
        // The action status is a separate interface with its own function table, so its pointer
        // must differ from the one for the events. Equal pointers would send its calls to the
        // wrong methods.
        EXPECT_NE(status, events[0]);
        // Release answers 0 although four queries succeeded before it, and the dialog goes on
        // working. It is a local variable of the test, so its lifetime can't hang on references;
        // the AddRef after it answers 1.
        EXPECT_EQ(dialog.Release(), 0u);
        EXPECT_EQ(dialog.AddRef(), 1u);

        // FromHandlePermanent finds the C++ object that the dialog attached to the control and
        // makes no temporary wrapper. The cast gives null if the control is not tied to the
        // program's own progress class.
        auto* bar = dynamic_cast<CZQ_ProgressCtrl*>(CWnd::FromHandlePermanent(GetDlgItem(window, IDC_BRINLO_PROGRESS)));
        ASSERT_NE(bar, nullptr);
        // 50 of 200 stands at 25, yet 30 of 60 below stands at 30 and not at 50. The bar's
        // position is therefore not a plain percentage, and a change to the scaling has to keep
        // both values.
        EXPECT_EQ(dialog.OnProgressChange(50, 200), S_OK);
        EXPECT_EQ(bar->GetPos(), 25);
        EXPECT_TRUE(GetWindowLong(bar->m_hWnd, GWL_STYLE) & WS_VISIBLE);
        EXPECT_EQ(dialog.OnProgressChange(30, 60), S_OK);
        EXPECT_EQ(bar->GetPos(), 30);
        // Refused are a maximum of 0, a progress beyond the maximum (5 of 4) and a negative
        // progress (-1 of 10). A refusal also hides the bar, which the accepted call before had
        // made visible.
        for (auto [progress, maximum] : {std::pair{0, 0}, {5, 4}, {-1, 10}}) {
            EXPECT_EQ(dialog.OnProgressChange(progress, maximum), E_FAIL) << progress << "/" << maximum;
            EXPECT_FALSE(GetWindowLong(bar->m_hWnd, GWL_STYLE) & WS_VISIBLE);
        }
        // The component's own actions show their window over the catalogue
        // and keep it from closing until they end.
        EXPECT_EQ(dialog.StepProgress(1, 0), E_FAIL);
        // Collects the top-level windows by walking the desktop's children. The dialog doesn't
        // hand out its action window, so the test finds it as the one handle present after
        // BeginProgress and not before.
        const auto topWindows = [] {
            std::set<HWND> windows;
            for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                windows.insert(w);
            return windows;
        };
        const std::set<HWND> before = topWindows();
        EXPECT_EQ(dialog.BeginProgress(10, 0), S_OK);
        std::set<HWND> opened = topWindows();
        for (HWND w : before)
            opened.erase(w);
        ASSERT_EQ(opened.size(), 1u);
        const HWND action = *opened.begin();
        EXPECT_TRUE(IsWindowVisible(action));
        // While an action runs the close button is disabled, which keeps the catalogue open
        // beneath the component's work. EndProgress destroys the action's window and enables the
        // button again.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_BRINLO_CLOSE)));
        EXPECT_EQ(dialog.StepProgress(4, 0), S_OK);
        EXPECT_EQ(dialog.EndProgress(), S_OK);
        EXPECT_FALSE(IsWindow(action));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDC_BRINLO_CLOSE)));
        // Null arguments are answered with E_INVALIDARG, and so is a finished download reported
        // with 0 as its last argument, though its address and data pointer are given.
        EXPECT_EQ(dialog.OnNavigateComplete(nullptr), E_INVALIDARG);
        EXPECT_EQ(dialog.OnStatusTextChange(nullptr), E_INVALIDARG);
        EXPECT_EQ(dialog.OnContextCommand(0, nullptr), E_INVALIDARG);
        EXPECT_EQ(dialog.OnDataDownloaded("http://127.0.0.1/x.MP3", "x", 0), E_INVALIDARG);
    });
}

TEST_F(ContentBrowserTest, AClosingDuringASlowPageWaitsForThePage)
{
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    bool stayed = false;
    RunCatalogue(dialog, [&](HWND window) {
        dialog.Navigate(server.Url("/brinlo/slow"));
        // Both ways to close are tried while the page is still loading: the button and the
        // window's own close. They are sent, so the dialog has handled them on return; the pump
        // after them lets posted messages take effect before the window is looked at.
        SendMessage(window, WM_COMMAND, IDC_BRINLO_CLOSE, 0);
        SendMessage(window, WM_CLOSE, 0, 0);
        PumpPendingMessages();
        stayed = IsWindowVisible(window) != FALSE;
        // The service holds the slow page until this file appears. Once the page is there,
        // RunCatalogue posts its own close, and that one must end the dialog with 0.
        WriteFileText(received / "release-slow", "");
        ASSERT_TRUE(PumpUntil([&] { return PageShown(dialog); }));
    });
    EXPECT_TRUE(stayed);
}

TEST_F(ContentBrowserTest, TextsAreShortenedInTheirMiddle)
{
    // The result has at most max characters, ellipsis included. With max 7 and three dots, 4
    // characters are left: "ab" and "ij". With max 10, 7 are left and the front gets the odd one:
    // "abcd...hij". A text as long as max is thus shortened too, and just a shorter one stays
    // whole, as with 11. Exactly the ellipsis' length gives the ellipsis alone, and less gives
    // nothing, as does an empty text or an empty ellipsis.
    struct {
        const char* text;
        const char* ellipsis;
        int max;
        const char* expected;
    } cases[] = {
        {"abcdefghij", "...", 7, "ab...ij"},
        {"abcdefghij", "...", 11, "abcdefghij"},
        {"abcdefghij", "...", 10, "abcd...hij"},
        {"abcdefghij", "...", 3, "..."},
        {"abcdefghij", "...", 2, ""},
        {"", "...", 7, ""},
        {"abcdefghij", "", 7, ""},
        {"abcdefghij", "...", 0, ""},
        {"abcdefghij", "....", 4, "...."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AbbreviateText(c.text, c.ellipsis, c.max), c.expected) << c.text << " " << c.max;
}

namespace {

// The component's account interface as a test names it: a service key and
// a record of connection parameters, or failures.
class FakeAccounts final : public zqkeb::IZqKEBAccounts {
public:
    // May be larger than the ten places a record has. GetLoginParameters then still reports the
    // full number, so the program has to limit its reading itself.
    int count = 0;
    bool keyFails = false;
    // Left empty, it makes the program keep the service address from its inputs; a text here takes
    // that address's place.
    std::string address;
    int parameterCalls = 0;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != zqkeb::IID_IZqKEBAccounts)
            return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    // Fixed answers without a count: tests hold this object as a local variable, so no release may
    // destroy it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetCredentials(zqkeb::IZqUserDataCB*, zqkeb::KebCredentials*, int32_t, const uint8_t*, int32_t,
                           int32_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT DeleteLogin(zqkeb::IZqUserDataCB*, const uint8_t*) override { return E_NOTIMPL; }
    HRESULT StoreLogin(zqkeb::IZqUserDataCB*, const zqkeb::KebCredentials*, const uint8_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetServiceInfo(zqkeb::IZqUserDataCB*, zqkeb::KebServiceRecord*, const uint8_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetLoginParameters(zqkeb::IZqUserDataCB*, zqkeb::KebLoginParameters* record, int32_t, const uint8_t* key,
                               int32_t, int32_t) override
    {
        // Counted before the key is looked at, so a call with a wrong key counts as well. The
        // tests use the number to show that the extended catalogue does not ask for parameters.
        ++parameterCalls;
        // Accepts just the key that GetServiceKey makes for service 3. If the program asked for
        // another service or changed the key on its way, this call would fail and the expected
        // parameters would be missing from the address.
        if (std::string(reinterpret_cast<const char*>(key)) != "service-3")
            return E_FAIL;
        // With count 12 the record says 12 but holds p0 to p9. The values contain a space, such as
        // "v 3", so the address must show them escaped as v%203.
        record->count = static_cast<uint32_t>(count);
        for (int i = 0; i < std::min(count, 10); ++i) {
            std::snprintf(record->parameters[i].name, sizeof record->parameters[i].name, "p%d", i);
            std::snprintf(record->parameters[i].value, sizeof record->parameters[i].value, "v %d", i);
        }
        std::strncpy(record->address, address.c_str(), sizeof record->address - 1);
        return S_OK;
    }
    HRESULT GetServiceKey(int32_t service, uint8_t* key, uint32_t size) override
    {
        if (keyFails)
            return E_FAIL;
        // Puts the number of the service into the key, which lets GetLoginParameters check which
        // service was asked for.
        std::snprintf(reinterpret_cast<char*>(key), size, "service-%d", service);
        return S_OK;
    }
};

// One row of the start address table: what the component and the movie offer, and the query that
// must come of it. Markers in braces stand for parts that are known only at run time or are too
// long to repeat.
struct UrlCase {
    const char* name;
    bool extended;
    int parameters; // -1: the service key fails
    const char* suggestion;
    int dated; // 0 no movie, 1 undated movie, 2 dated with a description, 3 dated without
    // The query the start page shows: {product} the product and version,
    // {ten} the first ten parameters, {date} the movie's date and title.
    const char* query;
};

// Replaces each occurrence and goes on behind the inserted value. That step is needed because the
// value may contain the name: with "&" turned into "&amp;", a search from the same place would
// find the new ampersand again and never end.
std::string ExpandUrlCase(std::string text, const std::string& name, const std::string& value)
{
    for (size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += value.size())
        text.replace(at, name.size(), value);
    return text;
}

} // namespace

TEST_F(ContentBrowserTest, TheStartAddressTellsTheServiceWhoAsksForWhat)
{
    // Gives "p0=v%200&p1=v%201" and so on up to p9: the separator stands before each pair but the
    // first, and the space in the values is already escaped.
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += (i ? "&p" : "p") + std::to_string(i) + "=v%20" + std::to_string(i);
    const std::string product = "prodid=" + PercentEncode(GetOnlineVideoPath().c_str()) +
                                "&version=" + PercentEncode(GetProductVersion().c_str());
    // The product is sent where there are no login parameters to use: in the extended catalogue,
    // even when the component offers two, and when the service key fails. The movie's data goes
    // along for the suggestion time_content or in the extended catalogue, and only if the movie
    // has a date. An undated one adds nothing, not even its title.
    const UrlCase cases[] = {
        {"normal with parameters", false, 2, "", 0, "p0=v%200&p1=v%201"},
        {"twelve parameters name ten", false, 12, "", 0, "{ten}"},
        {"no service key", false, -1, "", 0, "{product}"},
        {"extended", true, 2, "", 0, "{product}"},
        {"suggestion", false, 0, "styles", 0, "suggestion=styles"},
        {"time content of a dated movie", false, 0, "time_content", 2,
         "suggestion=time_content&{date}&customTime=Festa&episode=Gita%20al%20mare"},
        {"time content of an undated movie", false, 0, "time_content", 1, "suggestion=time_content"},
        {"an empty description", false, 0, "time_content", 3,
         "suggestion=time_content&{date}&episode=Gita%20al%20mare"},
        {"extended sends the date without the kind", true, 0, "", 2,
         "{product}&{date}&customTime=Festa&episode=Gita%20al%20mare"},
    };
    for (const UrlCase& c : cases) {
        // A new object for each row, so the number of parameter calls starts at 0.
        FakeAccounts accounts;
        accounts.count = std::max(c.parameters, 0);
        accounts.keyFails = c.parameters < 0;
        ProjektInfo project{};
        // A zeroed date is not the mark for "no date", so it is set on purpose before the dated
        // rows replace it.
        project.pi_ProjectDate = kNoProjectDate;
        // The episode in the address is this file's name without folder and extension: "Gita al
        // mare", with its spaces sent as %20.
        std::strcpy(project.pi_FileName, "/films/Gita al mare.MVM");
        if (c.dated >= 2) {
            // 17 May 2024 has to arrive as absoluteTime=17.05.2024, day first. The text beside the
            // date becomes customTime; when it is empty, that parameter is left out and not sent
            // without a value.
            project.pi_ProjectDate.ticks = CDateTime::TicksOfDate(2024, 5, 17);
            if (c.dated == 2)
                std::strcpy(project.pi_ProjectDate.text, "Festa");
        }
        ContentUrlInputs inputs;
        inputs.serviceAddress = server.Url("/brinlo/");
        inputs.section = c.extended ? "brinlo_ex" : "brinlo";
        inputs.extended = c.extended;
        inputs.suggestion = c.suggestion;
        inputs.project = c.dated ? &project : nullptr;
        const std::string url = BuildContentServiceUrl(inputs, &accounts, nullptr);
        // The login parameters are fetched once, or not at all for the extended catalogue and when
        // there is no service key to fetch them with.
        EXPECT_EQ(accounts.parameterCalls, c.extended || c.parameters < 0 ? 0 : 1) << c.name;
        std::string query = ExpandUrlCase(c.query, "{ten}", ten);
        query = ExpandUrlCase(query, "{product}", product);
        query = ExpandUrlCase(query, "{date}", "absoluteTime=17.05.2024");
        // The service shows what it was asked, its ampersands escaped.
        const HttpGetResult page = HttpGet(url, 1 << 20, 10);
        ASSERT_TRUE(page.received) << c.name << " " << url;
        // The text is tied at both ends, by "query: " and by the closing tag, so a parameter too
        // many before or after the expected ones fails as well. Ampersands are escaped last, over
        // the completed query.
        EXPECT_NE(page.body.find("query: " + ExpandUrlCase(query, "&", "&amp;") + "</p>"), std::string::npos)
            << c.name << "\n"
            << url;
    }
}

TEST_F(ContentBrowserTest, TheComponentsAddressAndTheIniReplaceTheServiceAddress)
{
    FakeAccounts accounts;
    accounts.address = server.Url("/brinlo/?from=component");
    ContentUrlInputs inputs;
    // An address that may appear in neither of the first two results; if it did, the component's
    // or the ini's address would have been passed over.
    inputs.serviceAddress = "https://unused.example/";
    inputs.section = "brinlo";
    EXPECT_EQ(BuildContentServiceUrl(inputs, &accounts, nullptr), server.Url("/brinlo/?from=component"));
    // The ini entry wins over the component's address. Its section is the one named in the inputs.
    app.WriteIniText("brinlo", "url", "https://ini.example/", nullptr);
    EXPECT_EQ(BuildContentServiceUrl(inputs, &accounts, nullptr), "https://ini.example/");
    // Without a component only the suggestion follows the address.
    inputs.suggestion = "audio";
    // The ini entry from above is still set, yet the address of the inputs is used: with no
    // component, neither replacement applies.
    EXPECT_EQ(BuildContentServiceUrl(inputs, nullptr, nullptr), "https://unused.example/?suggestion=audio");
}

TEST_F(ContentBrowserTest, TheRequestEntryChecksItsRecordAndOpensAtOnceWithoutAsking)
{
    ContentServiceRequest request{};
    // The size field tells the callee which layout the caller used. A record with another size and
    // a null record are both turned away before a window opens or a question appears.
    request.cbSize = 307;
    {
        // Watches for the catalogue without having a step to play. The block ends this watcher
        // before the one below starts looking for the same caption.
        DialogSteps never(kCatalogueCaption, {});
        EXPECT_EQ(RunContentServiceDialog(nullptr, 1, &request, nullptr, 0), 0u);
        EXPECT_EQ(RunContentServiceDialog(nullptr, 1, nullptr, nullptr, 0), 0u);
        EXPECT_EQ(never.opened, 0);
    }
    EXPECT_TRUE(sink.Events().empty());
    request.cbSize = sizeof request;
    request.kind = kContentKindTimeContent;
    // Cleared first, so that the bit seen inside the dialog can only have been set by this call.
    SaveSampleBase.Flags = 0;
    std::string shownAddress;
    // The dialog is made inside RunContentServiceDialog and the test has no object to ask, so it
    // waits for text in the address box. The wait is an EXPECT: after a time-out the close is
    // still posted and the modal loop ends.
    DialogSteps steps(kCatalogueCaption, {[&](HWND window) {
                          // The option bit is set before the catalogue opens.
                          EXPECT_EQ(SaveSampleBase.Flags & 0x100, 0x100);
                          EXPECT_TRUE(PumpUntil([&] {
                              char text[512] = {};
                              GetWindowText(GetDlgItem(window, IDC_BRINLO_ADDRESS), text, sizeof text);
                              shownAddress = text;
                              return !shownAddress.empty();
                          }));
                          PostMessage(window, WM_COMMAND, IDC_BRINLO_CLOSE, 0);
                      }});
    EXPECT_EQ(RunContentServiceDialog(nullptr, 1, &request, "unused", 0), 0u);
    // The count is needed beside the return value, because 0 is also what the refused calls above
    // returned.
    EXPECT_EQ(steps.opened, 1);
    EXPECT_NE(shownAddress.find("suggestion=time_content"), std::string::npos) << shownAddress;
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()); // no requester first
    // On return the caller's record holds the folder of the last download. It is filled even
    // though nothing was downloaded here.
    EXPECT_EQ(std::string(request.downloadFolder), GetLastDownloadDirectory());
    EXPECT_FALSE(std::string(request.downloadFolder).empty());
    EXPECT_EQ(std::string(ContentKindName(19)), "time_content");
    EXPECT_EQ(std::string(ContentKindName(13)), "styles");
    EXPECT_EQ(std::string(ContentKindName(20)), "");
}

TEST_F(ContentBrowserTest, NamesFromTheServiceStayOneFileInsideTheirFolder)
{
    // The name is the last part of the path, without query and fragment. Escapes are not decoded:
    // in "x%2F..%2Fy.MP3" the %2F stays text, so the name can't turn into a path with folders.
    // Nothing is returned for "..", for a control character and for an address that has no last
    // part.
    struct {
        const char* address;
        const char* name;
    } cases[] = {
        {"http://127.0.0.1:8/brinlo/files/clip.MPG?x=1#top", "clip.MPG"},
        {"http://127.0.0.1:8/a/b/..", ""},
        {"http://127.0.0.1:8/a/%2e%2e", "%2e%2e"},
        {"http://127.0.0.1:8/a/x%2F..%2Fy.MP3", "x%2F..%2Fy.MP3"},
        {"http://127.0.0.1:8/a/bad\x01name.MP3", ""},
        {"http://127.0.0.1:8/", ""},
        {"http://127.0.0.1:8", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameFromUrl(c.address), c.name) << c.address;
    // The extension picks the folder, in upper, lower or mixed case. One without a folder of its
    // own, here .pdf, goes to the last download directory.
    struct {
        const char* name;
        std::string folder;
    } folders[] = {
        {"clip.MPG", GetMusicDownloadFolder()},   {"clip.mpg", GetMusicDownloadFolder()},
        {"plain.ZIP", GetMusicDownloadFolder()},  {"x.ogg", GetMusicDownloadFolder()},
        {"b.mtp", GetBackupDownloadFolder()},     {"s.MIS", GetStoryDownloadFolder()},
        {"v.zqv", GetPhotoVideoDownloadFolder()}, {"p.Jpg", GetPhotoVideoDownloadFolder()},
        {"t.TAK", GetTextDownloadFolder()},       {"other.pdf", GetLastDownloadDirectory()},
    };
    for (const auto& f : folders)
        EXPECT_EQ(GetTargetFolderForFile(f.name), f.folder) << f.name;
    // An empty folder name and a size of 0 both answer false, so a caller must know the size
    // before it asks. The last call asks for 2 to the power of 62 bytes, more than a disk offers,
    // to reach the refusal.
    EXPECT_FALSE(HasFreeSpaceFor("", 1));
    EXPECT_FALSE(HasFreeSpaceFor(m_dir.Path().string(), 0));
    EXPECT_TRUE(HasFreeSpaceFor(m_dir.Path().string(), 1));
    EXPECT_FALSE(HasFreeSpaceFor(m_dir.Path().string(), 1ull << 62));
}

namespace {

// The window's client area on the composed screen as a PPM file.
bool SaveWindowPixels(HWND window, const fs::path& ppm)
{
    RECT rect{};
    GetClientRect(window, &rect);
    // Treats the rectangle as two points and moves both from client to screen coordinates, in
    // which the composed picture is addressed.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    const ScreenImage& screen = ComposeScreen();
    // A binary PPM: the header with width, height and greatest value, then three bytes per pixel
    // in the order red, green, blue, rows from the top and without padding. It stores the pixels
    // without loss, as a reference for the JPEG files.
    std::string bytes = "P6\n" + std::to_string(rect.right - rect.left) + " " + std::to_string(rect.bottom - rect.top) +
                        "\n255\n";
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            const COLORREF c = screen.ColorAt(x, y);
            bytes += {static_cast<char>(GetRValue(c)), static_cast<char>(GetGValue(c)),
                      static_cast<char>(GetBValue(c))};
        }
    WriteFileText(ppm, bytes);
    return true;
}

} // namespace

TEST_F(ContentBrowserTest, APageSnapshotIsTheViewsPictureAsJpeg)
{
    // The page refers to a picture the service takes from this folder. It must be there before the
    // dialog opens, or the page would load without it.
    WriteFileText(received / "logo.png", ReadFileText(SourceDir() + "/docs/screenshots/online-login.png"));
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    const fs::path shown = m_dir.Path() / "shown.ppm", whole = m_dir.Path() / "whole.JPG",
                   part = m_dir.Path() / "part.JPG";
    RunCatalogue(dialog, [&](HWND) {
        PumpPendingMessages(); // the page painted
        ASSERT_TRUE(SaveWindowPixels(dialog.BrowserWindow(), shown));
        IUnknown* document = nullptr;
        // GetDocument passes a reference to the caller. It is given back right after the parser is
        // made, and the parser goes on working with the document.
        ASSERT_TRUE(GetDocument(dialog.Browser(), &document));
        CZqHtmlParser parser(document);
        document->Release();
        EXPECT_EQ(parser.GetTitle(), "Brinlo");
        // An empty rectangle asks for the whole view. The second one runs from 10,20 to 110,70 and
        // must give a picture of 100 by 50 pixels.
        EXPECT_TRUE(parser.SaveSnapshot(whole.string(), dialog.Browser(), RECT{}));
        EXPECT_TRUE(parser.SaveSnapshot(part.string(), dialog.Browser(), RECT{10, 20, 110, 70}));
        // Onto an existing file only when the user agrees.
        sink.QueueAnswer(IDNO);
        // Tries to put a picture of 5 by 5 pixels over part.JPG. That the refusal left the file
        // alone shows below, where its size is still 100 by 50.
        EXPECT_FALSE(parser.SaveSnapshot(part.string(), dialog.Browser(), RECT{0, 0, 5, 5}));
    });
    // JPEG loses detail, so the pictures can't be compared byte by byte. The sizes must be equal
    // and the mean difference per colour channel below 3 of 255. The part is compared with the
    // same cut of the saved view, which finds a picture taken from the wrong place.
    const CommandResult compared = RunCommand(
        {PythonInterpreter(), "-c",
         "import sys\nfrom PIL import Image, ImageChops, ImageStat\n"
         "shown = Image.open(sys.argv[1]).convert('RGB')\nwhole = Image.open(sys.argv[2])\n"
         "part = Image.open(sys.argv[3])\nassert whole.format == 'JPEG' and part.format == 'JPEG'\n"
         "assert whole.size == shown.size, (whole.size, shown.size)\nassert part.size == (100, 50), part.size\n"
         "diff = ImageStat.Stat(ImageChops.difference(shown, whole.convert('RGB'))).mean\n"
         "assert max(diff) < 3, diff\n"
         "cut = ImageStat.Stat(ImageChops.difference(shown.crop((10, 20, 110, 70)), part.convert('RGB'))).mean\n"
         "assert max(cut) < 3, cut\n",
         shown.string(), whole.string(), part.string()});
    EXPECT_EQ(compared.exitCode, 0) << compared.output;
}

namespace {

// The returned page carries the reference that QueryInterface added, and the caller has to release
// it. The document's own reference is given back here. Null means that there is no document or
// that it isn't one of the program's pages.
CPageDocument* ShownPage(const CZqBrinlo& dialog)
{
    IUnknown* document = nullptr;
    if (!GetDocument(dialog.Browser(), &document))
        return nullptr;
    void* page = nullptr;
    document->QueryInterface(IID_IPageDocument, &page);
    document->Release();
    return static_cast<CPageDocument*>(page);
}

// A point of the view over the word, found by walking the view.
bool PointOfWord(CPageDocument& page, const std::string& word, POINT* point)
{
    // Looks at every second pixel of an area of 600 by 600, row by row, so the topmost place of
    // the word is found. The point returned lies 2 pixels further in than the first hit and thus
    // not on the word's edge.
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 600; x += 2) {
            const int item = page.ItemAt({x, y});
            if (item >= 0 && page.Items()[static_cast<size_t>(item)].text == word) {
                *point = {x + 2, y + 2};
                return true;
            }
        }
    return false;
}

// Reads the page zoom: the input pointer is null, so the command only writes the present value.
// The same command with an input sets it, as the zoom test does with 1000.
int OpticalZoom(const CZqBrinlo& dialog)
{
    int32_t value = 0;
    dialog.Browser()->ExecWB(zqkeb::OLECMDID_OPTICAL_ZOOM, nullptr, &value);
    return value;
}

int TextZoom(const CZqBrinlo& dialog)
{
    int32_t value = 0;
    dialog.Browser()->ExecWB(zqkeb::OLECMDID_ZOOM, nullptr, &value);
    return value;
}

} // namespace

TEST_F(ContentBrowserTest, TheViewSelectsByDraggingSavesPicturesAndZoomsWithTheWheel)
{
    WriteFileText(received / "logo.png", ReadFileText(SourceDir() + "/docs/screenshots/online-login.png"));
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    RunCatalogue(dialog, [&](HWND window) {
        CPageDocument* page = ShownPage(dialog);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->Pictures().size(), 1u);
        EXPECT_NE(page->Pictures()[0].dib, nullptr); // fetched and decoded
        POINT from{}, to{};
        ASSERT_TRUE(PointOfWord(*page, "Musica", &from));
        ASSERT_TRUE(PointOfWord(*page, "film.", &to));
        HWND view = dialog.BrowserWindow();
        // Press, move and release are sent in the order a real drag has. The selection takes whole
        // words and includes the one under the release, so "film." belongs to the text.
        SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        EXPECT_EQ(page->SelectionText(), "Musica e foto per il tuo film.");
        // The picture: a click selects it, the button saves it.
        int picture = -1;
        for (size_t i = 0; i < page->Items().size(); ++i)
            if (page->Items()[i].picture >= 0)
                picture = static_cast<int>(i);
        ASSERT_GE(picture, 0);
        // Picks the picture by its item number, first and last being the same. The save command
        // works on this selection, so the selection must be made before it.
        page->Select(picture, picture);
        EXPECT_EQ(page->SelectedPicture(), 0);
        SendMessage(window, WM_COMMAND, IDC_BRINLO_SAVE_PICTURE, 0);
        // Gives back the reference from ShownPage; the pointer is not used after this.
        page->Release();

        // Ctrl and the wheel zoom the page; with F held, the text.
        const int zoom = OpticalZoom(dialog), text = TextZoom(dialog);
        SendMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), 0);
        EXPECT_EQ(OpticalZoom(dialog), zoom + 1);
        char shown[32] = {};
        GetWindowText(GetDlgItem(window, IDC_BRINLO_ZOOM), shown, sizeof shown);
        EXPECT_EQ(std::string(shown), std::to_string(zoom + 1) + "%");
        // Key messages are posted and pumped, so they take the way through the message loop. The
        // view remembers that F is down until the key-up below; without that one, later turns of
        // the wheel would go on changing the text size.
        PostMessage(view, WM_KEYDOWN, 'F', 0);
        PumpPendingMessages();
        SendMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -WHEEL_DELTA), 0);
        EXPECT_EQ(TextZoom(dialog), text - 1);
        EXPECT_EQ(OpticalZoom(dialog), zoom + 1);
        PostMessage(view, WM_KEYUP, 'F', 0);
        PumpPendingMessages();
        // The zoom box's entries: in, out, then fixed values.
        HWND box = GetDlgItem(window, IDC_BRINLO_ZOOM);
        // CB_SETCURSEL changes the choice without notifying the parent, as Windows defines it. The
        // test therefore sends CBN_SELCHANGE itself, as a choice by the user would.
        SendMessage(box, CB_SETCURSEL, 4, 0);
        SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_BRINLO_ZOOM, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
        EXPECT_EQ(OpticalZoom(dialog), 125);
        // At the most the page zoom stays and still answers.
        const int32_t most = 1000;
        dialog.Browser()->ExecWB(zqkeb::OLECMDID_OPTICAL_ZOOM, &most, nullptr);
        EXPECT_TRUE(ZoomIn(dialog.Browser(), false));
        EXPECT_EQ(OpticalZoom(dialog), 1000);
    });
    const fs::path saved = fs::path(GetLastDownloadDirectory()) / "logo.png";
    // The saved picture equals the served file byte for byte. Saving keeps the data as it came and
    // does not encode the decoded picture again.
    EXPECT_EQ(CatalogueSha256(saved), CatalogueSha256(received / "logo.png"));
    EXPECT_EQ(dialog.produced, 1u);
}

TEST(PageDocumentTest, PagesKeepTheirTextLinksAndTheServicesPicturesOnly)
{
    // Each part of the page tests one rule: the script, the rule line and the frame must leave no
    // item, one link is relative and one runs script, and one of the two pictures comes from
    // another server.
    CPageDocument* page = CPageDocument::Parse(
        "<html><head><title>T</title><script>var hidden = 1;</script></head><body><h2>Head line</h2>"
        "<hr><p>one <a href='next.html'>two</a> <a href='javascript:alert(1)'>three</a></p>"
        "<img src='/pic.png'><img src='http://other.example/pic.png'><iframe>framed</iframe></body></html>",
        "http://127.0.0.1:9/dir/page.html");
    // Flattens the items to text: a heading word gets "#" and its level, a picture becomes a
    // placeholder. The script link's word "three" stays in the text although its target is missing
    // from the links.
    std::vector<std::string> words;
    for (const CPageDocument::Item& item : page->Items())
        words.push_back(item.picture >= 0 ? "[picture]"
                                          : item.text + (item.heading ? "#" + std::to_string(item.heading) : ""));
    EXPECT_EQ(words, (std::vector<std::string>{"Head#2", "line#2", "one", "two", "three", "[picture]"}));
    EXPECT_EQ(page->Title(), "T");
    // The relative address is completed from the page's folder, /dir/, while /pic.png starts at
    // the server's root.
    EXPECT_EQ(page->Links(), std::vector<std::string>{"http://127.0.0.1:9/dir/next.html"});
    ASSERT_EQ(page->Pictures().size(), 1u);
    EXPECT_EQ(page->Pictures()[0].address, "http://127.0.0.1:9/pic.png");
    // A selection names items of the page only.
    const int count = static_cast<int>(page->Items().size());
    // The first number behind the last item is out of range, and the selection stays empty, shown
    // by a start of -1.
    page->Select(count, count);
    EXPECT_EQ(page->SelectionStart(), -1);
    // Both ends belong to the selection: 0 to 3 gives four words. Heading and paragraph are
    // separate blocks, so a line break joins them where a space joins words of one block.
    page->Select(0, 3);
    EXPECT_EQ(page->SelectionText(), "Head line\none two");
    EXPECT_EQ(page->SelectedPicture(), -1);
    page->Select(count - 1, count - 1);
    EXPECT_EQ(page->SelectedPicture(), 0);
    page->Release();
    // Two addresses belong to the same service when scheme, host and port agree; the path doesn't
    // count, nor does the case of the scheme. An empty address matches nothing.
    EXPECT_TRUE(IsSameService("http://127.0.0.1:9/a", "HTTP://127.0.0.1:9/b"));
    EXPECT_FALSE(IsSameService("http://127.0.0.1:9/a", "http://127.0.0.1:10/a"));
    EXPECT_FALSE(IsSameService("http://a.example/", "https://a.example/"));
    EXPECT_FALSE(IsSameService("", "http://a.example/"));
}

TEST_F(ContentBrowserTest, TheComponentEndingTheBrowserEndsTheCatalogue)
{
    // Runs the dialog once for each of the component's two ways to end the browser. Both must end
    // DoModal with -1 and without a close button message.
    for (int which = 0; which < 2; ++which) {
        CZqBrinlo dialog(nullptr, kBrinloDialogId);
        DialogSteps steps(kCatalogueCaption, {[&](HWND) {
                              // Nothing arrived: the folder to show is the download folder.
                              EXPECT_EQ(dialog.GetLastDownloadFolder(), GetLastDownloadDirectory());
                              EXPECT_FALSE(dialog.GetLastDownloadFolder().empty());
                              if (which == 0)
                                  dialog.OnBrowserQuit(nullptr);
                              else
                                  dialog.OnWindowClosing();
                          }});
        EXPECT_EQ(dialog.DoModal(), -1) << which;
        EXPECT_EQ(dialog.produced, 0u);
    }
}

TEST_F(ContentBrowserTest, TheExtendedCatalogueTakesFilesAndSendsTheProductWithoutLogin)
{
    // The switch is shared by the dialogs of the class. It is turned off first, so the ticked box
    // and the value read at the end show that the extended catalogue turned it on.
    CZqBrinlo::SetTakeFilesSwitch(false);
    CZqBrinlo dialog(nullptr, kBrinloExDialogId);
    RunCatalogue(dialog, [&](HWND window) {
        char caption[256] = {};
        GetWindowText(window, caption, sizeof caption);
        EXPECT_EQ(std::string(caption), GetProductName());
        EXPECT_EQ(IsDlgButtonChecked(window, IDC_BRINLO_TAKE_FILES), BST_CHECKED);
        char address[1024] = {};
        GetWindowText(GetDlgItem(window, IDC_BRINLO_ADDRESS), address, sizeof address);
        // The extended catalogue names the product and leaves out the login. "client=" is the
        // parameter that the component adds in the ordinary catalogue.
        EXPECT_NE(std::string(address).find("prodid="), std::string::npos) << address;
        EXPECT_EQ(std::string(address).find("client="), std::string::npos) << address;
    });
    EXPECT_TRUE(CZqBrinlo::TakeFilesSwitch());
    EXPECT_TRUE(dialog.IsExtended());
}

TEST_F(ContentBrowserTest, TheHistoryKeepsAddressesWithoutTheLoginsParameters)
{
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    RunCatalogue(dialog, [&](HWND window) {
        HWND box = GetDlgItem(window, IDC_BRINLO_ADDRESS);
        char shown[1024] = {};
        GetWindowText(box, shown, sizeof shown);
        ASSERT_NE(std::string(shown).find("client="), std::string::npos) << shown; // the component's parameter
        SetWindowText(box, (std::string(shown) + "&page=2").c_str());
        // This notification is what makes the dialog open the address typed. The history then
        // holds it without the client parameter, and page=2, which followed an ampersand, now
        // follows the question mark.
        SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_BRINLO_ADDRESS, CBN_DBLCLK), reinterpret_cast<LPARAM>(box));
        EXPECT_EQ(AddressItems(window), std::vector<std::string>{server.Url("/brinlo/?page=2")});
        ASSERT_TRUE(PumpUntil([&] { return PageShown(dialog); })); // the address typed opens
    });
    EXPECT_EQ(app.GetIniText("BrowserHistory", "url_0", ""), server.Url("/brinlo/?page=2"));
    // Removing the first and the last parameter leaves "?b=2" with its separator put right.
    // Removing the one parameter there is takes the question mark away too, and an address without
    // a query comes back unchanged.
    const std::vector<std::string> names{"token", "client"};
    EXPECT_EQ(WithoutUrlParameters("https://a.example/x?token=1&b=2&client=3", names), "https://a.example/x?b=2");
    EXPECT_EQ(WithoutUrlParameters("https://a.example/x?token=1", names), "https://a.example/x");
    EXPECT_EQ(WithoutUrlParameters("https://a.example/x", names), "https://a.example/x");
}

TEST(PageAddressTest, OnlyHttpsAndLocalPlainHttpOpen)
{
    struct {
        const char* address;
        const char* schemes;
        bool allowed;
    } cases[] = {
        {"https://service.example/brinlo/", "http;https", true},
        {"http://127.0.0.1:8080/brinlo/", "http;https", true},
        {"http://127.0.0.1", "http", true},
        {"http://127.0.0.10/", "http;https", false},
        {"http://127.0.0.1.evil.example/", "http;https", false},
        {"http://localhost/", "http;https", false},
        {"http://service.example/", "http;https", false},
        {"ftp://127.0.0.1/", "ftp;http", false},
        {"file:///etc/passwd", "file;http", false},
        {"https://service.example/", "http", false},
        {"HTTPS://service.example/", "HTTPS", true},
        {"service.example", "http;https", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPageAddressAllowed(c.address, c.schemes), c.allowed) << c.address << " " << c.schemes;
}

namespace {

// The capture library's tools as the catalogue reaches them: this one keeps
// what it is told and asks the catalogue what a real tool asks, by its
// notification message.
struct CatalogueCaptureTool {
    // The window and the message to ask with. Opening the tool fills them in, so Send has no
    // receiver before that.
    HWND notify = nullptr;
    UINT message = 0;
    int captureCode = 0, closeCode = 0, flags = 0;
    std::string layout;
    UINT caption = 0;
    std::string fileName;
    int maxLength = 0, options = 0, resets = 0, closes = 0;
    bool open = false;
    std::string recordFolder;
    int recordFlags = 0;
    std::list<std::string> recorded;

    LRESULT Send(WPARAM code, const void* data) const
    {
        // SendMessage returns after the catalogue has handled the question. Data passed by address
        // can therefore be a local variable of the test, and answers written through the pointer
        // are there at once.
        return SendMessage(notify, message, code, reinterpret_cast<LPARAM>(data));
    }
};

// The functions put into the service table capture nothing and reach the tool through this
// pointer. The tool of a test must live as long as the table may be called.
CatalogueCaptureTool* g_catalogueTool = nullptr;

void UseCatalogueCaptureTool(CatalogueCaptureTool* tool)
{
    g_catalogueTool = tool;
    CaptureServices& s = GetCaptureServices();
    s.OpenScreenCaptureTool = [](CWnd*, HWND notify, UINT message, int capture, int close, int flags,
                                 const char* layout, UINT caption) {
        CatalogueCaptureTool& t = *g_catalogueTool;
        // One tool at a time: a second opening fails and leaves the values of the first untouched.
        if (t.open)
            return E_OUTOFMEMORY;
        t.open = true;
        t.notify = notify, t.message = message, t.captureCode = capture, t.closeCode = close, t.flags = flags;
        t.layout = layout, t.caption = caption;
        return S_OK;
    };
    // Keeps the name even when no tool is open, but then reports failure.
    s.SetScreenCaptureFileName = [](const char* name, int maxLength) {
        g_catalogueTool->fileName = name;
        g_catalogueTool->maxLength = maxLength;
        return g_catalogueTool->open ? S_OK : E_FAIL;
    };
    s.GetScreenCaptureFileName = [](std::string* name) {
        *name = g_catalogueTool->fileName;
        return g_catalogueTool->open ? S_OK : E_FAIL;
    };
    s.GetScreenCaptureOptions = [](int* options) {
        *options = g_catalogueTool->options;
        return S_OK;
    };
    s.ResetScreenCaptureTool = [] { return ++g_catalogueTool->resets, S_OK; };
    s.CloseScreenCaptureTool = [] {
        ++g_catalogueTool->closes;
        g_catalogueTool->open = false;
        return S_OK;
    };
    s.OpenCaptureDialogForBrowser = [](UINT id, CWnd*, int, int flags, const char* folder) {
        g_catalogueTool->recordFolder = folder;
        g_catalogueTool->recordFlags = flags;
        return id == 2667 ? S_OK : E_FAIL;
    };
    s.GetCapturedFiles = [](std::list<std::string>* files) {
        // Moves the names out of the tool's list, so a second question doesn't report the same
        // recordings again.
        files->splice(files->end(), g_catalogueTool->recorded);
        return S_OK;
    };
    s.OpenCaptureVideoMode = [](HWND) { return S_OK; };
    s.IsCaptureWindowOpen = [] { return g_catalogueTool->open; };
}

RECT ScreenRectOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// Adds the left and top of the second rectangle to the first, which turns page coordinates into
// screen coordinates. With the view at 300,200, the part 10,20,110,70 becomes 310,220,410,270.
RECT Shifted(RECT rect, const RECT& by)
{
    OffsetRect(&rect, by.left, by.top);
    return rect;
}

// The picture files a test made: the two JPEGs equal to the cut of the view.
std::string ComparePictureWithView(const fs::path& shown, const fs::path& picture, const RECT& cut)
{
    // Returns nothing when format, size and pixels agree, otherwise what Python printed. Comparing
    // the result with an empty text thus puts the reason into the test's report.
    const CommandResult compared = RunCommand(
        {PythonInterpreter(), "-c",
         "import sys\nfrom PIL import Image, ImageChops, ImageStat\n"
         "box = tuple(int(v) for v in sys.argv[3:7])\n"
         "shown = Image.open(sys.argv[1]).convert('RGB').crop(box)\npicture = Image.open(sys.argv[2])\n"
         "assert picture.format == 'JPEG' and picture.size == shown.size, (picture.format, picture.size)\n"
         "diff = ImageStat.Stat(ImageChops.difference(shown, picture.convert('RGB'))).mean\n"
         "assert max(diff) < 3, diff\n",
         shown.string(), picture.string(), std::to_string(cut.left), std::to_string(cut.top), std::to_string(cut.right),
         std::to_string(cut.bottom)});
    return compared.exitCode == 0 ? "" : compared.output;
}

} // namespace

TEST_F(ContentBrowserTest, TheCaptureToolAsksAboutThePageAndTakesAPictureOfTheSelection)
{
    KeptServiceTables kept;
    CatalogueCaptureTool tool;
    UseCatalogueCaptureTool(&tool);
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    const fs::path shown = m_dir.Path() / "shown.ppm";
    const std::string pictures = GetTargetFolderForFile("test.jpg");
    RunCatalogue(dialog, [&](HWND window) {
        PumpPendingMessages();
        // Taken before the tool opens, so the reference has no selection frame in it. The picture
        // made later through the frame is compared with this one.
        ASSERT_TRUE(SaveWindowPixels(dialog.BrowserWindow(), shown));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDC_BRINLO_SNAPSHOT)));
        SendMessage(window, WM_COMMAND, IDC_BRINLO_SNAPSHOT, 0);
        ASSERT_TRUE(tool.open);
        EXPECT_EQ(tool.notify, window);
        EXPECT_EQ(tool.message, WM_BRINLO_SNAPSHOT_TOOL);
        // The catalogue tells the tool which codes to send back: 101 to take the picture and 100
        // to close. The tests below send these two numbers.
        EXPECT_EQ(std::tie(tool.captureCode, tool.closeCode, tool.flags, tool.caption),
                  std::tuple(101, 100, 64, 7982u));
        EXPECT_EQ(tool.layout, "CSnapShotBrinloEx.ini");
        // No movie: the page's title twice, then the time.
        EXPECT_EQ(tool.fileName.rfind("Brinlo_Brinlo_", 0), 0u) << tool.fileName;
        EXPECT_EQ(fs::path(tool.fileName).extension(), ".JPG");
        // The tool may accept a name only as long as the folder leaves room for: folder and name
        // together stay within 255 characters.
        EXPECT_EQ(tool.maxLength, 255 - static_cast<int>(pictures.size()));
        ASSERT_NE(dialog.SelectionTracker(), nullptr);
        RECT selection{}, client{};
        GetClientRect(dialog.BrowserWindow(), &client);
        // False means that no part was chosen, yet the rectangle is filled with the whole client
        // area, so a caller can use it either way.
        EXPECT_FALSE(dialog.GetSelectionRect(&selection)) << "the whole page";
        EXPECT_EQ(selection, client);

        const RECT browser = ScreenRectOf(dialog.BrowserWindow());
        // For codes 3 and 6 the catalogue allocates the rectangle and the asker owns it, hence the
        // delete after each check.
        RECT* given = nullptr;
        EXPECT_EQ(tool.Send(3, &given), 0);
        ASSERT_NE(given, nullptr);
        EXPECT_EQ(*given, browser);
        delete given;
        int32_t dpi = 0;
        bool videoMode = false;
        EXPECT_EQ(tool.Send(9, &dpi), 0);
        EXPECT_EQ(tool.Send(10, &videoMode), 0);
        EXPECT_EQ(dpi, 96);
        EXPECT_TRUE(videoMode);
        // Asks where to put a window of 100 by 50. The size is kept and the place moves to the
        // view's bottom right corner, 20 pixels from both edges: right - 20 - 100 = right - 120,
        // and bottom - 20 - 50 = bottom - 70.
        RECT place{0, 0, 100, 50};
        EXPECT_EQ(tool.Send(11, &place), 0);
        EXPECT_EQ(place, (RECT{browser.right - 120, browser.bottom - 70, browser.right - 20, browser.bottom - 20}));
        std::string layout = "kept";
        EXPECT_EQ(tool.Send(15, &layout), 0);
        EXPECT_EQ(layout, "kept") << "a picture has no recording layout";
        ISelectionFrame* frame = nullptr;
        EXPECT_EQ(tool.Send(13, &frame), 0);
        EXPECT_EQ(frame, dialog.SelectionTracker());

        // The tool's area becomes the selection, in the page's coordinates.
        const RECT part{10, 20, 110, 70};
        // With the selection gone, code 4 has to make a new one from the area and not merely move
        // the old one. The area comes in screen coordinates and is stored relative to the view.
        dialog.DeleteSelectionTracker();
        const RECT area = Shifted(part, browser);
        EXPECT_EQ(tool.Send(4, &area), 0);
        ASSERT_NE(dialog.SelectionTracker(), nullptr);
        EXPECT_TRUE(dialog.GetSelectionRect(&selection));
        EXPECT_EQ(selection, part);
        EXPECT_EQ(tool.Send(6, &given), 0);
        ASSERT_NE(given, nullptr);
        EXPECT_EQ(*given, area);
        delete given;
        // Sending a ratio also locks it; there is no separate message for the lock.
        const double ratio = 2.0;
        EXPECT_EQ(tool.Send(5, &ratio), 0);
        EXPECT_EQ(dialog.SelectionTracker()->AspectRatio(), 2.0);
        EXPECT_TRUE(dialog.SelectionTracker()->IsAspectLocked());
        EXPECT_EQ(tool.Send(8, nullptr), 0);
        EXPECT_TRUE(dialog.SelectionTracker()->IsFrozen());

        tool.fileName = "part.JPG";
        EXPECT_EQ(tool.Send(101, nullptr), 0);
        EXPECT_EQ(tool.closes, 1) << "without the keep option the tool closes";
        EXPECT_EQ(dialog.SelectionTracker(), nullptr);
    });
    EXPECT_EQ(ComparePictureWithView(shown, fs::path(pictures) / "part.JPG", RECT{10, 20, 110, 70}), "");
    EXPECT_EQ(dialog.produced, 1u);
    // Joining an empty name adds the closing separator, which the dialog's folder carries.
    EXPECT_EQ(dialog.GetLastDownloadFolder(), (fs::path(pictures) / "").string());
}

TEST_F(ContentBrowserTest, AKeptToolTakesMorePicturesAndNoNameLeavesThePictureFolder)
{
    KeptServiceTables kept;
    CatalogueCaptureTool tool;
    UseCatalogueCaptureTool(&tool);
    tool.options = 0x20;
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    const fs::path pictures = fs::path(GetTargetFolderForFile("test.jpg")).parent_path();
    RunCatalogue(dialog, [&](HWND window) {
        SendMessage(window, WM_COMMAND, IDC_BRINLO_SNAPSHOT, 0);
        ASSERT_TRUE(tool.open);
        tool.fileName = "first.JPG";
        // Freezes the selection as a tool does before it takes the picture. After the picture a
        // kept selection must be movable again, which is checked below.
        EXPECT_EQ(tool.Send(8, nullptr), 0);
        EXPECT_EQ(tool.Send(101, nullptr), 0);
        EXPECT_EQ(tool.closes, 0);
        ASSERT_NE(dialog.SelectionTracker(), nullptr) << "kept for the next picture";
        EXPECT_FALSE(dialog.SelectionTracker()->IsFrozen());
        // Onto an existing file only when the user agrees; No fails and resets the tool.
        sink.QueueAnswer(IDNO);
        // The name is still first.JPG, which the capture above has just written, so the question
        // comes up without further preparation.
        EXPECT_EQ(tool.Send(101, nullptr), E_FAIL);
        EXPECT_EQ(tool.resets, 1);
        // Names that lead out of the picture folder or into a folder below it. The result of the
        // call isn't checked: refusing the name and using its last part alone are both allowed.
        // The checks after the dialog decide, for they search the test's whole folder and accept
        // such a file only directly in the picture folder.
        for (const char* name : {"../../evil.JPG", "/tmp/evil.JPG", "sub/evil.JPG"}) {
            tool.fileName = name;
            tool.Send(101, nullptr);
        }
        EXPECT_EQ(tool.Send(100, nullptr), 0);
        EXPECT_EQ(tool.closes, 1);
        EXPECT_EQ(dialog.SelectionTracker(), nullptr);
    });
    EXPECT_TRUE(fs::is_regular_file(pictures / "first.JPG"));
    EXPECT_FALSE(fs::exists(pictures.parent_path().parent_path() / "evil.JPG"));
    EXPECT_FALSE(fs::exists("/tmp/evil.JPG"));
    EXPECT_FALSE(fs::exists(pictures / "sub"));
    for (const auto& entry : fs::recursive_directory_iterator(m_dir.Path())) {
        if (entry.path().filename().string().find("evil") != std::string::npos) {
            EXPECT_EQ(entry.path().parent_path(), pictures) << entry.path();
        }
    }
}

TEST_F(ContentBrowserTest, TheSelectionFollowsTheMouseInsideThePageAndKeepsItsRatio)
{
    KeptServiceTables kept;
    CatalogueCaptureTool tool;
    UseCatalogueCaptureTool(&tool);
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    RunCatalogue(dialog, [&](HWND window) {
        RECT none{};
        EXPECT_FALSE(dialog.GetSelectionRect(&none)) << "no selection yet";
        SendMessage(window, WM_COMMAND, IDC_BRINLO_SNAPSHOT, 0);
        ASSERT_NE(dialog.SelectionTracker(), nullptr);
        CBrowserSelection& selection = *dialog.SelectionTracker();
        HWND view = dialog.BrowserWindow();
        // Posts a press at the first point, a move to the second and a release there. The release
        // carries no button flag, since the button is already up by then.
        auto drag = [&](POINT from, POINT to) {
            for (auto [message, at] : {std::pair{WM_LBUTTONDOWN, from}, {WM_MOUSEMOVE, to}, {WM_LBUTTONUP, to}})
                PostMessage(view, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(at.x, at.y));
            // Through the windows' pre-translation, as the dialog's loop does.
            for (MSG pending{}; PeekMessage(&pending, nullptr, 0, 0, PM_NOREMOVE);)
                app.PumpMessage();
        };
        // The whole page's bottom-right corner moved in; the top-right one.
        RECT page{};
        GetClientRect(view, &page);
        // The right and bottom of a rectangle lie just outside it, so the last pixel that belongs
        // to the corner is one less. The moves of -50,-30 and then -50,+20 change only the two
        // sides that meet at the corner taken.
        drag({page.right - 1, page.bottom - 1}, {page.right - 51, page.bottom - 31});
        EXPECT_EQ(selection.GetSelection(), (RECT{0, 0, page.right - 50, page.bottom - 30}));
        drag({page.right - 51, 0}, {page.right - 101, 20});
        EXPECT_EQ(selection.GetSelection(), (RECT{0, 20, page.right - 100, page.bottom - 30}));
        // The bottom-right corner handle, then the inside.
        selection.SetSelection(RECT{100, 100, 300, 200});
        drag({299, 199}, {349, 229});
        EXPECT_EQ(selection.GetSelection(), (RECT{100, 100, 350, 230}));
        // A press inside moves the whole selection by -10,-10 and leaves its size of 250 by 130 as
        // it was.
        drag({200, 150}, {190, 140});
        EXPECT_EQ(selection.GetSelection(), (RECT{90, 90, 340, 220}));
        // The top-left corner and the left edge: the other sides stay.
        drag({90, 90}, {120, 110});
        EXPECT_EQ(selection.GetSelection(), (RECT{120, 110, 340, 220}));
        // 165 is half way between 110 and 220, so the press meets the left edge away from the
        // corner handles. Only the left side follows, by 20 pixels.
        drag({120, 165}, {100, 165});
        EXPECT_EQ(selection.GetSelection(), (RECT{100, 110, 340, 220}));
        selection.SetSelection(RECT{90, 90, 340, 220});
        // Beyond the page's window the last place inside stays.
        RECT client{};
        GetClientRect(view, &client);
        drag({339, 219}, {client.right + 40, client.bottom + 40});
        const RECT clamped = selection.GetSelection();
        EXPECT_LE(clamped.right, client.right);
        EXPECT_LE(clamped.bottom, client.bottom);
        // With the ratio locked the height follows the width.
        selection.SetSelection(RECT{100, 100, 300, 200});
        selection.SetFixedRatio(2.0);
        selection.SetAspectLock(true);
        // The width grows by 100 to 300, so the height becomes 300 / 2 = 150 and the bottom 250.
        // The mouse's own 20 pixels downwards have no effect while the ratio is locked.
        drag({299, 199}, {399, 219});
        EXPECT_EQ(selection.GetSelection(), (RECT{100, 100, 400, 250}));
        // A frozen selection ignores the mouse, and the page gets it.
        selection.SetFrozen(true);
        drag({399, 249}, {349, 219});
        EXPECT_EQ(selection.GetSelection(), (RECT{100, 100, 400, 250}));
        // A smaller page cuts the selection to it, 2 pixels inside, and keeps the ratio;
        // one that still fits moves back inside.
        selection.SetFrozen(false);
        selection.SetSelection(client);
        // A selection too large is cut to 2..298, a width of 296; the locked ratio of 2 gives a
        // height of 148 and a bottom of 150. The next case, 400 by 100, ends the same, because the
        // ratio comes from the lock and not from the selection's old shape.
        selection.FitInto(RECT{0, 0, 300, 200});
        EXPECT_EQ(selection.GetSelection(), (RECT{2, 2, 298, 150}));
        selection.SetSelection(RECT{0, 0, 400, 100}); // wider only
        selection.FitInto(RECT{0, 0, 300, 200});
        EXPECT_EQ(selection.GetSelection(), (RECT{2, 2, 298, 150}));
        selection.SetSelection(RECT{250, 150, 350, 200});
        // 100 by 50 fits, so it keeps its size and moves left by 50 until its right side is at
        // 300. A selection at the top left corner moves in by 1 pixel instead, as the next case
        // shows.
        selection.FitInto(RECT{0, 0, 300, 200});
        EXPECT_EQ(selection.GetSelection(), (RECT{200, 150, 300, 200}));
        selection.SetSelection(RECT{0, 0, 100, 50});
        selection.FitInto(RECT{0, 0, 300, 200});
        EXPECT_EQ(selection.GetSelection(), (RECT{1, 1, 101, 51}));
        // The window's new size reaches the selection.
        selection.SetSelection(client);
        SetWindowPos(window, nullptr, 0, 0, 900, 500, SWP_NOMOVE | SWP_NOZORDER);
        RECT resized{};
        GetClientRect(view, &resized);
        // If the view kept its size, the two comparisons below would hold without the selection
        // having been fitted.
        ASSERT_FALSE(resized == client);
        const RECT cut = selection.GetSelection();
        EXPECT_LE(cut.right, resized.right);
        EXPECT_LE(cut.bottom, resized.bottom);
    });
}

TEST_F(ContentBrowserTest, AScreenRecordingGoesToTheVideoFolderAndItsFilesArriveAsDownloads)
{
    KeptServiceTables kept;
    CatalogueCaptureTool tool;
    UseCatalogueCaptureTool(&tool);
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    const fs::path videos = GetTargetFolderForFile("test.zqv");
    const fs::path recorded = videos / "Screen 1.WMV";
    WriteFileText(recorded, "recorded");
    RunCatalogue(dialog, [&](HWND window) {
        // Opens the picture tool first: the recording command must do nothing while its selection
        // is there. Code 100 closes the tool, and the same command then goes through.
        SendMessage(window, WM_COMMAND, IDC_BRINLO_SNAPSHOT, 0);
        SendMessage(window, WM_COMMAND, IDC_BRINLO_SCREEN_RECORDING, 0);
        EXPECT_EQ(tool.recordFolder, "") << "not while a selection is drawn";
        tool.Send(100, nullptr);
        SendMessage(window, WM_COMMAND, IDC_BRINLO_SCREEN_RECORDING, 0);
        EXPECT_EQ(tool.recordFolder, videos.string());
        EXPECT_EQ(tool.recordFlags, 58);
        // The screen capture dialog asks for the recording's layout.
        std::string layout;
        // From here the tool asks as the recording dialog does, through another message of the
        // catalogue. Code 15, which left the layout alone for a picture, now fills it in.
        tool.notify = window, tool.message = WM_BRINLO_CAPTURE_STATE;
        EXPECT_EQ(tool.Send(15, &layout), 0);
        EXPECT_EQ(layout, "CScreenCaptureBrinloEx.ini");
        // The catalogue fetches the names when it handles the message after this, so the list must
        // be filled first.
        tool.recorded = {recorded.string()};
        EXPECT_EQ(SendMessage(window, WM_BRINLO_SCREEN_CAPTURED, 0, 0), S_OK);
    });
    EXPECT_EQ(dialog.produced, 1u);
    EXPECT_EQ(dialog.GetLastDownloadFolder(), (videos / "").string());
}

// The context menu offers saving the text only over a selected text and
// saving the picture only over a picture.
TEST(ContentContextMenuTest, TheMenuOffersWhatThePlaceHolds)
{
    CPageDocument* page = CPageDocument::Parse("<html><body><p>Ciao mondo</p><img src='/a.png'></body></html>",
                                               "http://127.0.0.1:9/page.html");
    const std::vector<CPageDocument::Item>& items = page->Items();
    const auto pictureAt = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.picture >= 0; });
    ASSERT_NE(pictureAt, items.end());
    // Elements stand for one item of the page: number 0 is "Ciao", and the picture's number is
    // searched so that the test doesn't depend on how the text is split. They are made with new
    // and given back by Release at the end.
    auto* word = new CPageElement(page, 0);
    auto* picture = new CPageElement(page, static_cast<int>(pictureAt - items.begin()));
    // The dialog is never opened; deciding about a menu command needs just the element and the
    // page's selection.
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    // The text command looks at the selection and the picture command at the element under the
    // mouse. The same word therefore allows saving the text here and no longer does once the
    // selection is cleared.
    page->Select(0, 1);
    EXPECT_EQ(GetSelectionTextOfElement(word), "Ciao mondo");
    EXPECT_EQ(dialog.QueryContextCommand(ID_BRINLO_SAVE_TITLE, word), S_OK);
    EXPECT_EQ(dialog.QueryContextCommand(ID_BRINLO_SAVE_PICTURE, word), E_FAIL);
    EXPECT_EQ(dialog.QueryContextCommand(ID_BRINLO_SAVE_PICTURE, picture), S_OK);
    EXPECT_EQ(GetImageUrl(picture), "http://127.0.0.1:9/a.png");
    EXPECT_EQ(dialog.QueryContextCommand(ID_BRINLO_SNAPSHOT, word), S_OK);
    EXPECT_EQ(dialog.QueryContextCommand(ID_BRINLO_AUDIO_RECORDING + 1, word), E_FAIL);
    page->ClearSelection();
    EXPECT_EQ(dialog.QueryContextCommand(ID_BRINLO_SAVE_TITLE, word), E_FAIL);
    EXPECT_EQ(GetSelectionTextOfElement(page), ""); // a page is no element
    word->Release();
    picture->Release();
    page->Release();
}

// The audio recording of the catalogue opens the record window with the
// catalogue as its parent, the music folder and a play-during default of 0.
TEST_F(ContentBrowserTest, TheAudioRecordingOpensTheRecordWindowOnTheMusicFolder)
{
    KeptServiceTables kept;
    // The starting values differ from what the checks at the end expect, so a record window that
    // was never asked for is noticed in each field.
    struct Opened {
        int32_t rate = 0;
        CWnd* parent = nullptr;
        std::string folder = "none";
        int mode = -1;
    };
    // Static, because the function put into the table captures nothing. It is reset on the next
    // line, since a static keeps its values when the test is run again in the same process.
    static Opened opened;
    opened = {};
    GetCaptureServices().OpenAudioRecordDialog = [](ProjektInfo* project, CWnd* parent, const char* folder, int mode) {
        opened = {project ? project->pi_Periods : -1, parent, folder ? folder : "null", mode};
        return 1016;
    };
    // The recording project is made in the audio engine.
    InstallModelServices();
    InstallAudioEngineLinks();
    ASSERT_EQ(InitAudioEngine(), 1);
    {
        CZqBrinlo dialog(nullptr, kBrinloDialogId);
        RunCatalogue(dialog, [&](HWND window) { SendMessage(window, WM_COMMAND, IDC_BRINLO_AUDIO_RECORDING, 0); });
        // Checked inside the block, while the dialog still exists and its address means something.
        EXPECT_EQ(opened.parent, &dialog);
    }
    ExitAudioEngine();
    RemoveAudioEngineLinks();
    RemoveModelServices();
    EXPECT_EQ(opened.rate, 44100) << "the recording project";
    EXPECT_EQ(opened.folder, GetTargetFolderForFile("Test.mp3"));
    EXPECT_NE(opened.folder, GetTargetFolderForFile("test.zqv"));
    EXPECT_EQ(opened.mode, 0);
}

namespace {

// Downloads are shown on the explorer's files tab, every list in the list
// look and sorted newest first, so that they come at the top.
TEST(DownloadFolderTest, TheFilesTabShowsTheFolderWithTheNewestFilesFirst)
{
    KeptServiceTables kept;
    // Static for the function table, which takes functions without captures, and cleared for a
    // repeated run.
    static std::vector<std::string> calls;
    calls.clear();
    ExplorerServices& explorer = GetExplorerServices();
    explorer.ShowExplorerFolder = [](int mode, const char* folder) {
        calls.push_back("show " + std::to_string(mode) + " " + folder);
    };
    explorer.ShowExplorerListsAsList = [] { calls.push_back("as list"); };
    explorer.SortExplorerListsByDate = [] { calls.push_back("by date"); };
    // Not expected to be called: an entry from it would make the list longer than the three
    // expected. The order counts as well, with the folder shown first and the list look and
    // sorting applied after it.
    explorer.ShowFileInExplorer = [](const char*) { calls.push_back("file put on the clipboard"); };
    ShowFolderInExplorer("/home/u/Downloads/");
    EXPECT_EQ(calls, (std::vector<std::string>{"show 0 /home/u/Downloads/", "as list", "by date"}));
}

} // namespace
