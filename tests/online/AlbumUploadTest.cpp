// Uploads to the online album: the bridge loads the real component library
// of the build, which talks to the test service on 127.0.0.1; the service
// keeps what it received, read back here. The login dialog is played by
// dialog steps.
#include "ConfigTestFixture.h"
#include "DialogSteps.h"
#include "GlobalLogCapture.h"
#include "IndexClipMovie.h"
#include "LoopbackServer.h"
#include "RecordingScript.h"
#include "RequesterFixture.h"
#include "StreamProbe.h"
#include "TestSupport.h"

#include "ResourceIds.h"
#include "audio/SampleBase.h"
#include "core/ConfigurationManager.h"
#include "core/DateTime.h"
#include "core/HeadlessUiSink.h"
#include "core/LogChannels.h"
#include "core/Messages.h"
#include "core/ProgramVersion.h"
#include "core/StringTable.h"
#include "shell/ProgramServices.h"
#include "shell/SaveSampleBase.h"
#include "model/Markers.h"
#include "model/ObjectExtras.h"
#include "export/ExportPresets.h"
#include "export/ModuleHost.h"
#include "export/WebPresets.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "video/ObjectGeometry.h"
#include "online/KebLoginDialog.h"
#include "online/CommunityDialog.h"
#include "disc/module/DiscMakerRecords.h"
#include "listeners/DiscServices.h"
#include "listeners/ViewServices.h"
#include "shell/ExternalProgramLinks.h"
#include "shell/OnlineCommands.h"
#include "shell/OnlineServices.h"
#include "online/ContentBrowser.h"
#include "online/OnlineHelpers.h"
#include "online/PageWindow.h"
#include "online/UploadCommands.h"
#include "shell/ExternalProgramLinks.h"
#include "model/ExplorerServices.h"
#include "KeptServiceTables.h"
#include "online/OrvexKeb.h"
#include "online/UploadExport.h"
#include "online/UploadPictures.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "platform/mfc/WinApp.h"
#include "platform/shell/Shell.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Controls.h"
#include "platform/user/Timer.h"
#include "shell/ProgramIni.h"
#include "shell/WorkFolders.h"
#include "shell/UsageCounters.h"
#include "projectfiles/ProjectFileServices.h"
#include "listeners/VideoServices.h"
#include "core/SpecialFolders.h"
#include "editing/EditingInstall.h"
#include "titles/TitlesInstall.h"
#include "titles/TitleCaptions.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// One object plays two parts: the application, whose m_pMainWnd some tests lend a window, and the
// program ini, whose path SetUp sets and whose entries the tests read back with GetIniText.
struct UploadTestApp : CWinApp, CProgramIni {};

// The digest comes from the sha256sum tool and not from project code, so what the service logged
// is compared with an independent value. It is taken from the file on disk at the time of the
// call.
std::string Sha256Of(const fs::path& file)
{
    const auto r = RunCommand({"sha256sum", file.string()});
    // sha256sum prints the digest before the file name, and a SHA-256 written in hex has 64
    // characters, so the cut drops the name.
    return r.output.substr(0, 64);
}

// Asks the shell for the application data folder on each call, so the path belongs to the
// installation the current test runs in. The settings that UpdateServices fetches land in the same
// "tev4" folder.
std::string AlbumCredentialFile()
{
    char folder[MAX_PATH] = {};
    SHGetFolderPath(nullptr, CSIDL_APPDATA, nullptr, 0, folder);
    return std::string(folder) + "/tev4/album-credentials";
}

// Types the login into the dialog and confirms it.
DialogSteps::Step EnterLogin(const char* email, const char* password)
{
    // The step captures the two pointers and not the text behind them, so the strings must outlive
    // the dialog. The callers pass literals, which do.
    return [email, password](HWND dialog) {
        SetDlgItemText(dialog, IDC_KEBLOGIN_EMAIL, email);
        SetDlgItemText(dialog, IDC_KEBLOGIN_PASSWORD, password);
        // Posted and not sent: the step has returned before the dialog handles OK, so the dialog
        // is not closed underneath the step that is still working on it.
        PostMessage(dialog, WM_COMMAND, IDC_KEBLOGIN_OK, 0);
    };
}

// Starts a test service of its own for each test, writes its address into Install.cfg and points
// the bridge at the component library of the build. Members are initialised in the order they are
// declared, so "received" has to stay above "server", which gets that folder as an argument.
class AlbumUploadTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        // The addresses below are built from this port. A fatal failure in SetUp keeps gtest from
        // running the test body, so a service that did not start is reported here and not as a
        // puzzling upload error.
        ASSERT_GT(server.Port(), 0);
        // The whole file is written, not one entry. A test that needs another address or a further
        // key therefore writes the complete file again, with the [install] part and ProgName
        // included.
        WriteFileText(Root("prog/Install.cfg"),
                      "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n"
                      "ServiceBaseURL=" +
                          server.Url("") + "\n");
        app.SetProgramIniPath(Root("prog/tev4.ini").c_str());
        // COrvexKeb looks for its component in this folder. The setting does not belong to the
        // fixture object, which is why TearDown has to put it back before the next test.
        SetKebProgramFolder(BinaryDir() + "/app");
    }
    void TearDown() override
    {
        SetKebProgramFolder("");
        InstalledProgramTest::TearDown();
    }
    // The folder part of the name matters, because the bridge names an album after the folder a
    // file lies in: "Musica/song.mp3" goes to the album "Musica". Missing folders are made, so a
    // test can name any album it likes.
    fs::path Media(const std::string& name, const std::string& bytes)
    {
        const fs::path path = m_dir.Path() / "media" / name;
        fs::create_directories(path.parent_path());
        WriteFileText(path, bytes);
        return path;
    }
    // Reads the log afresh on each call. Tests note its length before a step and look at the text
    // after that point, which keeps lines of earlier steps out of the check.
    std::string Received() { return ReadFileText(received / "uploads.log"); }

    // The folder is made in the initialiser because the server below is started while the fixture
    // is being constructed, before SetUp runs, and it has to find the folder then.
    fs::path received = [this] {
        fs::create_directories(m_dir.Path() / "received");
        return m_dir.Path() / "received";
    }();
    LoopbackServer server{{PythonInterpreter(), SourceDir() + "/tests/support/online_server.py", received.string()}};
    UploadTestApp app;
};

// Follows one upload from AddFile to the bytes the service stored, with a refused and then an
// accepted login, and afterwards a second upload that has to manage without the dialog.
TEST_F(AlbumUploadTest, TheFirstUploadAsksTheLoginUntilTheServiceTakesItAndKeepsItForTheNext)
{
    const fs::path song = Media("Musica/song.mp3", "ID3 not really a song");
    const fs::path clip = Media("Vacanze/clip.wmv", "a clip of bytes");
    {
        COrvexKeb bridge(0);
        ASSERT_TRUE(bridge.IsComponentLoaded()) << bridge.ErrorText();
        bridge.AddFile(song.c_str(), true, 0);
        bridge.AddFile(clip.c_str(), true, 0);
        // The dialog names the service the login is for.
        std::string group;
        // Each step answers one opening of the dialog with this title, so two steps allow for two
        // openings. The first reads the group's text before it types, since confirming the dialog
        // ends it.
        DialogSteps login("mondo online di Orvex", {[&](HWND dialog) {
                                                        char text[256] = {};
                                                        GetDlgItemText(dialog, IDC_KEBLOGIN_GROUP, text, sizeof text);
                                                        group = text;
                                                        EnterLogin("me@example.org", "wrong")(dialog);
                                                    },
                                                    EnterLogin("me@example.org", "right")});
        EXPECT_EQ(bridge.Run(zqkeb::KEB_RUN_UPLOAD_FLAGS), S_OK);
        EXPECT_EQ(login.opened, 2);
        // The service's name holds one "&". It is doubled in the control's text because a single
        // one would be taken as the mark of a shortcut letter and vanish.
        EXPECT_EQ(group, "Album && Foto");
    }
    const std::string log = Received();
    // Both lines stand in one search text, so the accepted login has to follow the refused one
    // directly, with no request in between.
    EXPECT_NE(log.find("login me@example.org refused\nlogin me@example.org ok\n"), std::string::npos) << log;
    // "Vacanze" exists on the service (id 1); "Musica" is made.
    EXPECT_NE(log.find("album 2 Musica\n"), std::string::npos) << log;
    // The fields are the album id, the file name, the kind, the byte count and the digest. "ID3
    // not really a song" is 21 bytes long and an MP3 is kind 2; the WMV in the next check is kind
    // 4 with 15 bytes.
    EXPECT_NE(log.find("upload 2 song.mp3 2 21 " + Sha256Of(song)), std::string::npos) << log;
    EXPECT_NE(log.find("upload 1 clip.wmv 4 15 " + Sha256Of(clip)), std::string::npos) << log;
    EXPECT_EQ(ReadFileText(received / "1/clip.wmv"), "a clip of bytes");

    // The login stays in the owner-only store; the ini keeps the address only.
    EXPECT_EQ(ModeOf(AlbumCredentialFile()), 0600u);
    // The ini is written out first, because the next checks read the file and not the settings
    // held in memory.
    ASSERT_TRUE(app.SaveProgramIni());
    const std::string ini = ReadFileText(Root("prog/tev4.ini"));
    EXPECT_NE(ini.find("username=me@example.org"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("right"), std::string::npos) << ini;

    // A second bridge, made after the first one is gone, cannot take the login from the first
    // one's memory: it has to come from the store.
    COrvexKeb again(0);
    again.AddFile(song.c_str(), true, 0);
    // There are no steps, so no dialog is expected. If one with this title came up it would be
    // counted in "opened".
    DialogSteps none("mondo online di Orvex", {});
    EXPECT_EQ(again.Run(zqkeb::KEB_RUN_UPLOAD_FLAGS), S_OK);
    EXPECT_EQ(none.opened, 0);
    // The part of the log after the first run holds one login and one upload. There is no second
    // "album" line, so the album made before, id 2, was found and used again.
    EXPECT_EQ(Received().substr(log.size()),
              "login me@example.org ok\nupload 2 song.mp3 2 21 " + Sha256Of(song) + "\n");
}

// Each run counts its use before the component works: an upload its items,
// the services overview once, a run that only checks nothing.
TEST_F(AlbumUploadTest, ARunCountsItsItemsUnderItsModeUnlessItOnlyChecks)
{
    // The services run opens a web page through xdg-open. A recording script of that name is put
    // at the front of PATH, so no browser starts and the call leaves a trace.
    fs::create_directories(Root("bin"));
    WriteRecordingScript(Root("bin/xdg-open"), Root("opened.txt"));
    // Copied into a string before setenv is called, since the pointer getenv returns may no longer
    // hold once the variable changes. The copy restores PATH at the end.
    const std::string path = std::getenv("PATH");
    setenv("PATH", (Root("bin") + ":" + path).c_str(), 1);
    {
        // Files a working login beforehand, so that the runs below need no dialog. The key of
        // service 2 is fetched first because StoreLogin takes it along with the login.
        COrvexKeb bridge(0);
        auto* accounts = bridge.QueryComponent<zqkeb::IZqKEBAccounts>(zqkeb::IID_IZqKEBAccounts);
        ASSERT_NE(accounts, nullptr);
        uint8_t key[128] = {};
        ASSERT_EQ(accounts->GetServiceKey(2, key, sizeof key), S_OK);
        auto login = std::make_unique<zqkeb::KebCredentials>();
        // The record states its own size, so this is set before the record is handed to the
        // component.
        login->size = sizeof *login;
        std::snprintf(login->email, sizeof login->email, "me@example.org");
        std::snprintf(login->password, sizeof login->password, "right");
        ASSERT_EQ(accounts->StoreLogin(&bridge, login.get(), key), S_OK);
        // QueryComponent handed out a counted reference, which is given back while the bridge that
        // loaded the component still exists.
        accounts->Release();
    }
    // A case takes the first "items" of these files: 2 gives one album with two files, 3 adds a
    // second album.
    const fs::path files[] = {Media("Vacanze/a.wmv", "one"), Media("Vacanze/b.wmv", "two"),
                              Media("Musica/c.mp3", "three")};
    struct Case {
        int32_t mode;
        uint32_t flags;
        int items;
        std::map<std::string, int32_t> counted;
    };
    const Case cases[] = {
        {zqkeb::KEB_RUN_ALBUM_UPLOAD, zqkeb::KEB_RUN_UPLOAD_FLAGS, 3, {{"KEBExports_BUTTON", 3}}},
        {zqkeb::KEB_RUN_ALBUM_UPLOAD, zqkeb::KEB_RUN_CHECK_ONLY, 3, {}},
        {zqkeb::KEB_RUN_SECOND_UPLOAD, zqkeb::KEB_RUN_UPLOAD_FLAGS, 2, {{"WUFExports_BUTTON", 2}}},
        {zqkeb::KEB_RUN_SECOND_UPLOAD, zqkeb::KEB_RUN_CHECK_ONLY, 2, {}},
        {zqkeb::KEB_RUN_SERVICES, 0, 3, {{"ShowServices_BUTTON", 1}}},
        {zqkeb::KEB_RUN_SERVICES, zqkeb::KEB_RUN_CHECK_ONLY, 3, {}},
        {zqkeb::KEB_RUN_SERVICES_UPDATE, zqkeb::KEB_RUN_CHECK_ONLY, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " 0x" << std::hex << c.flags);
        // The counters belong to the session and not to the bridge. Without the reset the 3
        // counted in the first case would still stand in the ones after it.
        CCRMSession::Reset();
        COrvexKeb bridge(c.mode);
        for (int at = 0; at < c.items; ++at)
            bridge.AddFile(files[at].c_str(), true, 0);
        // An HRESULT of zero or more is a success, so S_FALSE would do as well as S_OK here; what
        // matters is that the run did not fail.
        EXPECT_GE(bridge.Run(c.flags), 0);
        // The whole ONLINE_SERVICES group is collected, not just the expected name, so a use
        // booked under a wrong name in that group makes the maps differ too.
        std::map<std::string, int32_t> counted;
        for (const auto& [name, counter] : CCRMSession::Counters())
            if (counter.group == "ONLINE_SERVICES")
                counted[name] = counter.count;
        EXPECT_EQ(counted, c.counted);
    }
    setenv("PATH", path.c_str(), 1);
    // Only the two real uploads reached the service.
    const std::string log = Received();
    size_t uploads = 0;
    // The search goes on one character past each hit until nothing is found. The blank at the end
    // of the search text ties it to the start of an upload line's fields.
    for (size_t at = log.find("upload "); at != std::string::npos; at = log.find("upload ", at + 1))
        ++uploads;
    // Three files from the first case and two from the third make five. The checking runs and the
    // services overview add no upload line.
    EXPECT_EQ(uploads, 5u) << log;
}

// The bridge's log channel at the level the logging console gives it.
void SetAlbumLogChannelLevel(int level)
{
    // The whole record is read, the entries with the channel's name are changed and the record is
    // applied again, so the other channels keep their levels. If no entry has that name the record
    // goes back unchanged.
    LoggerConsoleRecord record;
    GetLoggerRegistry().ReadConsoleRecord(record);
    for (LoggerConsoleEntry& entry : record.entries)
        if (std::string(entry.name) == "Orvex KEB/UTZ (orvexkeb.dll)")
            entry.level = level;
    GetLoggerRegistry().ApplyConsoleRecord(record);
}

// Runs the same upload at four levels of the channel and looks in the global log for what must be
// there and what must not. The login's address and passwords are looked for at each level.
TEST_F(AlbumUploadTest, TheComponentsTraceReachesTheLogAsFarAsItsChannelAsksAndNeverHoldsTheLogin)
{
    // Comes before the levels are set, because SetAlbumLogChannelLevel finds the channel by its
    // name among the registry's entries.
    RegisterAlbumLogChannel();
    const fs::path song = Media("Musica/song.mp3", "ID3 not really a song");
    struct Case {
        int channel;
        std::vector<std::string> seen, unseen;
    };
    // The level works as a threshold: 5 lets the single items through, 4 still has the logins, 1
    // keeps the end of the run and 0 silences the channel. "run of mode 0 (" with its bracket
    // matches the line at the start of a run and not the one that says "ended".
    const Case cases[] = {
        {5,
         {"run of mode 0 (flags 0x300000, texts of OrvexKEB-it.dll)", "login to service 2: refused",
          "login to service 2: accepted", "no podcast", "album \"Musica\" (2): 1 items",
          "item song.mp3 (kind 2, 21 bytes): 0x00000000", "run of mode 0 ended with 0x00000000"},
         {}},
        {4, {"login to service 2: accepted", "run of mode 0 ended with 0x00000000"}, {"item song.mp3"}},
        {1, {"run of mode 0 ended with 0x00000000"}, {"run of mode 0 (", "login to service"}},
        {0, {}, {"run of mode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // Without this the second case would find the login stored by the first, no dialog would
        // come, and the trace would have no refused login to report.
        fs::remove(AlbumCredentialFile());
        SetAlbumLogChannelLevel(c.channel);
        GlobalLogCapture capture;
        {
            COrvexKeb bridge(0);
            bridge.AddFile(song.c_str(), true, 0);
            DialogSteps login("mondo online di Orvex",
                              {EnterLogin("me@example.org", "wrong"), EnterLogin("me@example.org", "right")});
            EXPECT_EQ(bridge.Run(zqkeb::KEB_RUN_UPLOAD_FLAGS), S_OK);
            // A line of its own marks the end of the run's lines in the file.
            LogPrintfEx(5, LOGF_WRITE_NOW, "end of the upload");
        }
        // The log file may lag behind the calls that write to it. Waiting for the marker line,
        // which was written last, makes sure that a text not found is really absent and not just
        // late.
        ASSERT_TRUE(capture.WaitFor("end of the upload"));
        const std::string log = capture.Text();
        for (const std::string& text : c.seen)
            EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
        for (const std::string& text : c.unseen)
            EXPECT_EQ(log.find(text), std::string::npos) << text << "\n" << log;
        // Checks the address as well as both passwords, the refused one included, and does so also
        // at level 5, where the trace says most.
        for (const char* secret : {"me@example.org", "wrong", "right"})
            EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
    }
    SetAlbumLogChannelLevel(1);
    UnregisterAlbumLogChannel();
}

// Walks through the rules for when the settings are due. The steps share one ini and one bridge,
// so each starts from the times the step before it left behind.
TEST_F(AlbumUploadTest, TheServicesSettingsAreFetchedWhenDue)
{
    // UpdateServices is given the time, so half a day passes by adding seconds and the test does
    // not have to wait.
    constexpr int64_t kStart = 1'800'000'000;
    struct Step {
        const char* link; // below the service
        int64_t after;    // seconds after the start
        HRESULT result;
        bool fetched;
        const char *lastOk, *lastFailed;
    };
    // A success holds for 43200 seconds, twelve hours: at 43200 exactly it is still too early, at
    // 43201 a request goes out. That one fails and holds off the next for five minutes: 43501 -
    // 43201 = 300 is refused, 301 is let through. The result 1 is S_FALSE, which here means that
    // nothing was fetched.
    const Step steps[] = {
        {"/services/setting.ini", 0, S_OK, true, "1800000000", ""},   // never done: due
        {"/services/setting.ini", 43200, 1, false, "1800000000", ""}, // not yet a half day
        {"/services/missing.ini", 43201, E_FAIL, true, "1800000000", "1800043201"},
        {"/services/setting.ini", 43501, 1, false, "1800000000", "1800043201"}, // five minutes after a failure
        {"/services/setting.ini", 43502, S_OK, true, "1800043502", "1800043201"},
    };
    COrvexKeb bridge(0);
    ASSERT_TRUE(bridge.IsComponentLoaded());
    size_t seen = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.after);
        // The link changes while the bridge stays the same, so the update has to read the address
        // from Install.cfg at the time of the call. A link remembered from the first step would
        // never reach "missing.ini".
        WriteFileText(Root("prog/Install.cfg"),
                      "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n"
                      "ServicesSettingLink=" +
                          server.Url(step.link) + "\n");
        EXPECT_EQ(bridge.UpdateServices(false, kStart + step.after), step.result);
        const std::string log = Received().substr(seen);
        // Moves past the lines just read, so that the next step sees its own requests and nothing
        // older.
        seen += log.size();
        const std::string asked = "settings " + fs::path(step.link).filename().string() +
                                  " langid=00000410&keb=1&utz=1&jvq=1\n";
        // A step that is not due must leave no trace on the service, not even a request whose
        // answer is thrown away.
        EXPECT_EQ(log, step.fetched ? asked : "");
        // Success and failure are noted apart, and neither clears the other: after the last step
        // LastUpdateOk is 1800043502 while LastUpdateFailed is still 1800043201.
        EXPECT_EQ(app.GetIniText("Services", "LastUpdateOk", ""), step.lastOk);
        EXPECT_EQ(app.GetIniText("Services", "LastUpdateFailed", ""), step.lastFailed);
    }
    char folder[MAX_PATH] = {};
    SHGetFolderPath(nullptr, CSIDL_APPDATA, nullptr, 0, folder);
    // Compares the kept file with the service's text, so a fetch that merely noted its time
    // without storing the settings would be found out.
    EXPECT_EQ(ReadFileText(std::string(folder) + "/tev4/setting.ini"), "[Services]\nCount=13\n");
}

// The services bridge: its run opens the service's overview page in the
// desktop's browser (a stand-in opener records it), and it updates the
// services' settings as the catalogue does when it closes.
TEST_F(AlbumUploadTest, TheServicesBridgeOpensTheOverviewAndUpdatesTheSettings)
{
    fs::create_directories(Root("bin"));
    WriteRecordingScript(Root("bin/xdg-open"), Root("opened.txt"));
    const std::string path = std::getenv("PATH");
    setenv("PATH", (Root("bin") + ":" + path).c_str(), 1);
    // The mode is fixed when the bridge is made; Run is given flags alone. With KEB_RUN_SERVICES
    // the run opens a page, so no file has to be added.
    COrvexKeb bridge(zqkeb::KEB_RUN_SERVICES);
    ASSERT_TRUE(bridge.IsComponentLoaded()) << bridge.ErrorText();
    EXPECT_EQ(bridge.Run(0), S_OK);
    // The script noted its arguments, and there has to be exactly one: the complete address, with
    // the program's language as a parameter.
    EXPECT_EQ(RecordedArguments(Root("opened.txt")),
              std::vector<std::string>{server.Url("/services/overview?lang=0410")});
    setenv("PATH", path.c_str(), 1);
    // Written over the config that named the service's base address. From here on the bridge is
    // asked for the settings alone, which have a link of their own.
    WriteFileText(Root("prog/Install.cfg"),
                  "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n"
                  "ServicesSettingLink=" +
                      server.Url("/services/setting.ini") + "\n");
    EXPECT_EQ(bridge.UpdateServices(false, 1'800'000'000), S_OK);
    EXPECT_EQ(app.GetIniText("Services", "LastUpdateOk", ""), "1800000000");

    // The online update's bridge fetches them at once, though not due.
    const auto before = static_cast<long long>(std::time(nullptr));
    CreateKebAlbumBridge(zqkeb::KEB_RUN_SERVICES)->UpdateComponentNow();
    // UpdateComponentNow takes no time, so it goes by the real clock. A stamp between the two
    // readings shows that this call wrote it and that it is not the 1800000000 of the update
    // before.
    const long long fetched = std::atoll(app.GetIniText("Services", "LastUpdateOk", "").c_str());
    EXPECT_GE(fetched, before);
    EXPECT_LE(fetched, static_cast<long long>(std::time(nullptr)));
}

// The runs the component knows, and the files each takes: a run it does
// not know is refused, and so is its mode record.
TEST(KebComponentModes, EachKnownRunCanRunAndTheUploadsAndTheServicesTakeFiles)
{
    // The component is made directly, with no bridge and no library to load, so its rules about
    // modes can be checked without a service or an installation.
    zqkeb::IZqKEB* component = zqkeb::CreateKebComponent();
    ASSERT_NE(component, nullptr);
    zqkeb::IZqKEBInfo* info = nullptr;
    // QueryInterface adds a reference of its own, so "info" and "component" are each released at
    // the end.
    ASSERT_EQ(component->QueryInterface(zqkeb::IID_IZqKEBInfo, reinterpret_cast<void**>(&info)), S_OK);
    // Modes 0 to 3 and 5 are known, 4 and 6 are not. For an unknown mode the two calls refuse with
    // different codes: Run with E_NOTIMPL, GetModeRecord with E_INVALIDARG.
    struct {
        int32_t mode;
        HRESULT check;  // a run with the check flag
        HRESULT record; // the mode record
        bool takesFiles;
    } const cases[] = {
        {0, S_OK, S_OK, true},
        {1, S_OK, S_OK, true},
        {2, S_OK, S_OK, true},
        {3, S_OK, S_OK, false},
        {5, S_OK, S_OK, false},
        {4, E_NOTIMPL, E_INVALIDARG, false},
        {6, E_NOTIMPL, E_INVALIDARG, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // No bridge is passed. With the check flag the component says whether it could do the run
        // and needs nobody to call back.
        EXPECT_EQ(component->Run(nullptr, c.mode, zqkeb::KEB_RUN_CHECK_ONLY), c.check);
        const zqkeb::KebModeRecord* record = nullptr;
        EXPECT_EQ(info->GetModeRecord(c.mode, &record), c.record);
        // The pointer starts as null and is tested before it is used, so a refused mode counts as
        // one that takes no files.
        EXPECT_EQ(record && record->kindCount > 0, c.takesFiles);
    }
    info->Release();
    component->Release();
}

// Only a secure address, or plain http on this machine, opens.
TEST_F(AlbumUploadTest, TheOverviewOfAPlainRemoteServiceDoesNotOpen)
{
    fs::create_directories(Root("bin"));
    WriteRecordingScript(Root("bin/xdg-open"), Root("opened.txt"));
    const std::string path = std::getenv("PATH");
    setenv("PATH", (Root("bin") + ":" + path).c_str(), 1);
    // The port is the running service's own, so the page could be reached. The name "localhost" in
    // place of the numeric loopback address is what makes the bridge refuse it.
    WriteFileText(Root("prog/Install.cfg"),
                  "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n"
                  "ServiceBaseURL=http://localhost:" +
                      std::to_string(server.Port()) + "\n");
    COrvexKeb bridge(zqkeb::KEB_RUN_SERVICES);
    EXPECT_EQ(bridge.Run(0), E_FAIL);
    setenv("PATH", path.c_str(), 1);
    // The script creates this file when it is called, so its absence shows that the refusal came
    // before the browser and not after it.
    EXPECT_FALSE(fs::exists(Root("opened.txt")));
}

// Takes one bridge through several downloads: with nothing asked, to a file, to a file and a data
// sink together, and at last a protected one, which must also clear the name of the file before.
TEST_F(AlbumUploadTest, TheDownloadRunWritesTheAskedFileAndNamesIt)
{
    fs::create_directories(received / "catalogue");
    // Longer than one piece handed to a data sink.
    std::string clip;
    // The lines are numbered, so a piece that was lost, doubled or put in the wrong place changes
    // the text. Equal bytes throughout would hide that.
    for (int line = 0; clip.size() < 150'000; ++line)
        clip += "clip line " + std::to_string(line) + "\n";
    WriteFileText(received / "catalogue/Clip.ZQV", clip);
    COrvexKeb bridge(zqkeb::KEB_RUN_DOWNLOAD);
    ASSERT_TRUE(bridge.IsComponentLoaded());
    EXPECT_EQ(bridge.RunDownload(nullptr, false), E_FAIL) << "nothing asked";
    const fs::path target = m_dir.Path() / "Clip.ZQV";
    bridge.downloadAddress = server.Url("/brinlo/files/Clip.ZQV");
    bridge.downloadTarget = target.string();
    EXPECT_EQ(bridge.RunDownload(nullptr, true), S_OK);
    EXPECT_EQ(ReadFileText(target), clip);
    EXPECT_EQ(bridge.downloadedFile, target.string());
    // A caller's data sink gets the same bytes in place of what it held.
    std::vector<uint8_t> kept{'o', 'l', 'd'};
    // The bridge writes through this pointer and does not own the vector. "kept" was declared
    // later and is destroyed before the bridge, so the pointer is taken back once the check is
    // done.
    bridge.dataSink = &kept;
    // With the file of the run before out of the way, finding it again shows that a sink does not
    // replace the target: both receive the bytes.
    fs::remove(target);
    EXPECT_EQ(bridge.RunDownload(nullptr, true), S_OK);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), clip);
    EXPECT_EQ(ReadFileText(target), clip);
    bridge.dataSink = nullptr;
    // A protected picture needs a key this program does not have.
    bridge.protectedDownload = true;
    EXPECT_EQ(bridge.RunDownload(nullptr, true), E_FAIL);
    // The name of the last good download must not survive a failed one, or a caller could take the
    // old file for the new.
    EXPECT_EQ(bridge.downloadedFile, "");
}

// The settings' "Esegui..." where no service is named: the user is told
// instead of the button doing nothing; without a parent nothing runs.
TEST_F(AlbumUploadTest, TheServicesSetupWithoutAServiceSaysItIsNotAvailableYet)
{
    // The config names no ServiceBaseURL here, which is the condition the message stands for.
    WriteFileText(Root("prog/Install.cfg"), "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n");
    HeadlessUiSink sink;
    // While this scope lives, message boxes go to the sink, which records them instead of waiting
    // for someone to press a button.
    UiSinkScope scope{sink};
    RunOnlineServicesSetup(nullptr);
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
    HWND parent = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    RunOnlineServicesSetup(parent);
    // The window is destroyed before the assertions, because a failing ASSERT leaves the test at
    // once and would leave the window behind.
    DestroyWindow(parent);
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Questa funzione non è ancora disponibile.");
}

// The setup's window as it shows the service's page, then closed.
struct SetupSeen {
    RECT rect{};
    HWND owner = nullptr;
    // The fields start with the opposite of what the test expects: this one true, the others false
    // or null. A step that did not run can therefore not pass for a good result.
    bool ownerEnabled = true;
    bool active = false;
    bool focused = false;
    bool pageAsked = false;
};

// Opens the setup window in three ways and looks at it from inside a dialog step, while it is
// still up; afterwards the page window is asked directly for pages it has to refuse.
TEST_F(AlbumUploadTest, TheServicesSetupShowsTheServicesPageInTheBrowserSizeOverTheWindowItStartedFrom)
{
    // The page in the program's language, for its partner.
    WriteFileText(Root("prog/Install.cfg"),
                  "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n"
                  "keb_mandant=m 1&x\nServiceBaseURL=" +
                      server.Url("") + "\n");
    // The setup window has to be centred over this one, so its place gives the expected middle:
    // 100 + 400 / 2 = 300 across and 40 + 300 / 2 = 190 down.
    HWND settings = CreateWindowEx(0, "STATIC", "Impostazioni", WS_POPUP | WS_VISIBLE, 100, 40, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(settings, nullptr);
    // Without a size the run is a download that names no file.
    {
        COrvexKeb bridge(zqkeb::KEB_RUN_DOWNLOAD);
        DialogSteps none(zqkeb::kServicesSetupTitle, {});
        EXPECT_EQ(bridge.RunDownload(settings, true), E_FAIL);
        EXPECT_EQ(none.opened, 0);
    }
    struct Case {
        const char* name;
        std::function<void()> run;
        LONG width, height;
        UINT close; // Escape or the window's close
    } const cases[] = {
        {"the system settings' button", [&] { RunOnlineServicesSetup(settings); }, 700, 800, WM_KEYDOWN},
        {"a bridge of another size",
         [&] {
             COrvexKeb bridge(zqkeb::KEB_RUN_DOWNLOAD);
             // Giving the bridge a size is what turns a download run into showing the setup page.
             // No address and no target are set, and the run still succeeds.
             bridge.ieWidth = 500;
             bridge.ieHeight = 360;
             EXPECT_EQ(bridge.RunDownload(settings, true), S_OK);
         },
         500, 360, WM_CLOSE},
        {"no parent: the program's main window",
         [&] {
             // Without a parent the program's main window takes its place. The settings window is
             // lent to the application for this run and taken away right after it.
             app.m_pMainWnd = CWnd::FromHandle(settings);
             COrvexKeb bridge(zqkeb::KEB_RUN_DOWNLOAD);
             bridge.ieWidth = 300;
             bridge.ieHeight = 200;
             EXPECT_EQ(bridge.RunDownload(nullptr, true), S_OK);
             app.m_pMainWnd = nullptr;
         },
         300, 200, WM_CLOSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same page is asked for in each case, so the search below starts behind the requests
        // that were there before.
        const size_t asked = Received().size();
        SetupSeen seen;
        DialogSteps setup(zqkeb::kServicesSetupTitle, {[&](HWND window) {
                              GetWindowRect(window, &seen.rect);
                              // For a popup window GetParent answers its owner, which is what has
                              // to be the settings window.
                              seen.owner = GetParent(window);
                              seen.ownerEnabled = IsWindowEnabled(settings);
                              seen.active = GetActiveWindow() == window;
                              seen.focused = GetFocus() == window;
                              // The page loads while the step holds up the window's message loop,
                              // so the step has to dispatch messages itself until the request
                              // arrives; waiting alone would stop the loading.
                              seen.pageAsked = WaitUntil([&] {
                                  PumpPendingMessages();
                                  // The partner "m 1&x" arrives with its blank as %20 and its "&"
                                  // as %26. Sent as it stands, the "&" would end the parameter and
                                  // start another.
                                  return Received().find("settings setup lang=0410&mandant=m%201%26x\n", asked) !=
                                         std::string::npos;
                              });
                              // For a key message the first parameter is the key's code; WM_CLOSE
                              // has no use for it and gets 0. Being posted, the message is handled
                              // after the step has returned.
                              PostMessage(window, c.close, c.close == WM_KEYDOWN ? VK_ESCAPE : 0, 0);
                          }});
        c.run();
        EXPECT_EQ(setup.opened, 1);
        EXPECT_EQ(seen.rect.right - seen.rect.left, c.width);
        EXPECT_EQ(seen.rect.bottom - seen.rect.top, c.height);
        // Centred over the window it belongs to, which waits meanwhile.
        EXPECT_EQ((seen.rect.left + seen.rect.right) / 2, 300);
        EXPECT_EQ((seen.rect.top + seen.rect.bottom) / 2, 190);
        EXPECT_EQ(seen.owner, settings);
        EXPECT_FALSE(seen.ownerEnabled);
        EXPECT_TRUE(seen.active);
        EXPECT_TRUE(seen.focused);
        // A modal window disables its owner while it is open. If the owner were not enabled again,
        // the settings could no longer be used after closing the setup.
        EXPECT_TRUE(IsWindowEnabled(settings));
        EXPECT_TRUE(seen.pageAsked);
        EXPECT_EQ(FindWindow(nullptr, zqkeb::kServicesSetupTitle), nullptr);
    }
    // A page the browser may not open, or no size, shows no window.
    void* made = nullptr;
    // Asks for the page window past the bridge, whose own result would not tell the reasons apart.
    // Here a plain address of another machine gives E_ACCESSDENIED, and a width or height of 0
    // gives E_INVALIDARG.
    ASSERT_EQ(MakePageWindow(zqkeb::IID_IKebPageWindow, &made), S_OK);
    auto* window = static_cast<zqkeb::IKebPageWindow*>(made);
    EXPECT_EQ(window->ShowPage(settings, 300, 200, "Pagina", "http://192.0.2.1/services/setup"), E_ACCESSDENIED);
    EXPECT_EQ(window->ShowPage(settings, 0, 200, "Pagina", server.Url("/services/setup").c_str()), E_INVALIDARG);
    EXPECT_EQ(window->ShowPage(settings, 300, 0, "Pagina", server.Url("/services/setup").c_str()), E_INVALIDARG);
    EXPECT_EQ(FindWindow(nullptr, "Pagina"), nullptr);
    // A refused page must not have disabled the owner on the way.
    EXPECT_TRUE(IsWindowEnabled(settings));
    window->Release();
    DestroyWindow(settings);
}

TEST_F(AlbumUploadTest, PlainHttpGoesToTheLocalMachineOnly)
{
    WriteFileText(Root("prog/Install.cfg"),
                  "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\n"
                  "ServiceBaseURL=http://localhost:" +
                      std::to_string(server.Port()) + "\n");
    COrvexKeb bridge(0);
    bridge.AddFile(Media("Musica/song.mp3", "bytes").c_str(), true, 0);
    DialogSteps login("mondo online di Orvex", {EnterLogin("me@example.org", "right")});
    EXPECT_LT(bridge.Run(zqkeb::KEB_RUN_UPLOAD_FLAGS), 0);
    // The log has no login line either, so the refusal came before the login could leave for the
    // service. That is why the run is offered a login that would work.
    EXPECT_EQ(Received(), "");
}

// The component fetches the list from the service and hands it over in its records; the bridge
// keeps the order. The checks pick fields with distinctive values out of the second and third
// entry.
TEST_F(AlbumUploadTest, TheServiceNamesTheOnlineMenusEntries)
{
    COrvexKeb bridge(0);
    std::vector<zqkeb::KebMandator> entries;
    ASSERT_EQ(bridge.QueryMandators(&entries), S_OK);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].kind, 6);
    EXPECT_EQ(entries[1].mode, 6);
    EXPECT_STREQ(entries[1].text, "Vandrel nel browser");
    EXPECT_STREQ(entries[1].address, "https://vandrel.example/");
    EXPECT_EQ(entries[2].runFlags, 0x1000u);
    // 516 bytes is the length of a whole entry record, the same length ReadMandatorRecords brings
    // shorter and longer ones to.
    EXPECT_EQ(entries[2].size, 516u);
}

// The main frame's list of the online menu's entries, as the service gave it.
std::vector<OnlineMenuEntry> g_menuEntries;

// A menu entry's state as an update handler leaves it: -1 untouched.
struct TestCmdUI : CCmdUI {
    // Notes the call and touches no menu. Any non-zero BOOL counts as on, so it is folded to 1,
    // which leaves -1 to mean that the handler did not decide.
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    int enabled = -1;
};

bool FindListedEntry(uint32_t command, OnlineMenuEntry* entry)
{
    // Commands are numbered from the first online entry onwards. The subtraction is unsigned, so a
    // command below that number would wrap to a huge index; the condition tests the lower bound by
    // itself.
    const size_t index = command - ID_FIRST_ONLINE_ENTRY;
    if (command < ID_FIRST_ONLINE_ENTRY || index >= g_menuEntries.size())
        return false;
    *entry = g_menuEntries[index];
    return true;
}

// The entries the service lists through the bridge the frame builds: the
// browser entry opens its address (only a web address), the explorer's
// entry uploads the chosen files in its mode; the update rules follow the
// kinds, and a command without an entry does nothing.
TEST_F(AlbumUploadTest, TheServicesMenuEntriesOpenTheirAddressOrUploadTheChosenFiles)
{
    // Stands before the function pointers are set, so that what it keeps is the state from before
    // the test.
    KeptServiceTables kept;
    GetOnlineServices().CreateAlbumBridge = &CreateKebAlbumBridge;
    GetMainFrameServices().FindOnlineMenuEntry = &FindListedEntry;
    ASSERT_TRUE(CreateKebAlbumBridge(0)->QueryMenuEntries(&g_menuEntries));
    ASSERT_EQ(g_menuEntries.size(), 4u);
    EXPECT_EQ(g_menuEntries[0].text, "Carica su Vandrel");
    EXPECT_EQ(g_menuEntries[3].text, "File & foto scelti");

    fs::create_directories(Root("bin"));
    WriteRecordingScript(Root("bin/xdg-open"), Root("opened.txt"));
    const std::string path = std::getenv("PATH");
    setenv("PATH", (Root("bin") + ":" + path).c_str(), 1);
    OnOnlineMenuCommand(ID_FIRST_ONLINE_ENTRY + 1, nullptr);
    // The second entry's address goes to the opener just as the service listed it.
    EXPECT_EQ(RecordedArguments(Root("opened.txt")), std::vector<std::string>{"https://vandrel.example/"});
    fs::remove(Root("opened.txt"));
    // The same entry with a path in place of a web address. The script's file was removed just
    // before, so if it stayed away, the command handed nothing to the opener.
    g_menuEntries[1].address = "/etc/passwd";
    OnOnlineMenuCommand(ID_FIRST_ONLINE_ENTRY + 1, nullptr);
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(fs::exists(Root("opened.txt")));

    // The lambda below captures nothing, so that it fits a plain function pointer. It can reach
    // the list because the list is static.
    static std::vector<std::string> selected;
    selected = {Media("Gita/mare.mp3", "waves").string()};
    GetExplorerServices().GetExplorerSelectedFiles = [](std::vector<std::string>* files) { *files = selected; };
    ProjektInfo movie{};
    struct Case {
        uint32_t command;
        int enabled; // -1: left as it was
    };
    // The service listed four entries, so +1 and +3 have one and are enabled, while +4 is one past
    // the end: the handler leaves its state at the initial -1.
    for (const Case& c : {Case{ID_FIRST_ONLINE_ENTRY + 1, 1}, Case{ID_FIRST_ONLINE_ENTRY + 3, 1},
                          Case{ID_FIRST_ONLINE_ENTRY + 4, -1}}) {
        TestCmdUI state;
        state.m_nID = c.command;
        OnUpdateOnlineMenuCommand(&movie, &state);
        EXPECT_EQ(state.enabled, c.enabled) << c.command;
    }
    TestCmdUI none;
    none.m_nID = ID_FIRST_ONLINE_ENTRY + 1;
    OnUpdateOnlineMenuCommand(nullptr, &none);
    EXPECT_EQ(none.enabled, -1) << "no movie";

    // The command behind the last entry comes first, while the service has not yet been spoken to,
    // so an empty log is enough to show that it did nothing.
    OnOnlineMenuCommand(ID_FIRST_ONLINE_ENTRY + 4, &movie);
    EXPECT_EQ(Received(), "");
    DialogSteps login("mondo online di Orvex", {EnterLogin("me@example.org", "right")});
    OnOnlineMenuCommand(ID_FIRST_ONLINE_ENTRY + 3, &movie);
    const std::string log = Received();
    EXPECT_NE(log.find("album 2 Gita\n"), std::string::npos) << log;
    // "Gita" is new to the service and becomes album 2, since its own "Vacanze" has id 1. "waves"
    // is 5 bytes long and an MP3 is kind 2.
    EXPECT_NE(log.find("upload 2 mare.mp3 2 5 " + Sha256Of(selected[0])), std::string::npos) << log;
}

// The video portal (the services' mode) takes the chosen files when one of
// them is a video.
TEST_F(AlbumUploadTest, ThePortalIsOfferedForChosenVideosOnly)
{
    KeptServiceTables kept;
    GetOnlineServices().CreateAlbumBridge = &CreateKebAlbumBridge;
    static std::vector<std::string> selected;
    GetExplorerServices().GetExplorerSelectedFiles = [](std::vector<std::string>* files) { *files = selected; };
    const std::string song = Media("mare.mp3", "waves").string(), note = Media("note.txt", "words").string();
    struct {
        std::vector<std::string> files;
        bool enabled;
    } const cases[] = {
        {{}, false},
        {{song, note}, false},
        {{song, Media("gita.mp4", "frames").string()}, true},
        {{Media("gita.wmv", "frames").string()}, true},
        {{Media("gita.flv", "frames").string()}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.empty() ? "nothing chosen" : c.files.back());
        selected = c.files;
        TestCmdUI state;
        // The answer is given twice, as the return value and through the menu entry's state, and
        // the two must agree.
        EXPECT_EQ(CanUploadExplorerSelectionToAlbum(zqkeb::KEB_RUN_SERVICES, &state), c.enabled);
        EXPECT_EQ(state.enabled, c.enabled ? 1 : 0);
    }
}

// The disc maker's files go in order into the album of the disc project
// until one is missing; without a disc project nothing goes.
TEST_F(AlbumUploadTest, DiscFilesGoToTheDiscProjectsAlbumUpToTheFirstMissingFile)
{
    KeptServiceTables kept;
    const std::string song = Media("Disco/uno.mp3", "first").string(), clip = Media("Disco/due.wmv", "second").string();
    const std::string missing = (m_dir.Path() / "media/tre.mp3").string(), after = Media("quattro.mp3", "x").string();
    // The third file is not created. The fourth exists, so the missing one before it is the reason
    // it stays behind.
    const TUploadEntry entries[] = {{nullptr, 0, song.c_str()},
                                    {nullptr, 0, clip.c_str()},
                                    {nullptr, 0, missing.c_str()},
                                    {nullptr, 0, after.c_str()}};
    // A count of 0 and a count without a list are both refused, with a component at hand in both
    // cases.
    EXPECT_EQ(UploadDiscFilesToAlbum(0, entries), E_FAIL);
    EXPECT_EQ(UploadDiscFilesToAlbum(4, nullptr), E_FAIL);

    // Static because the lambda below hands out its address without capturing it.
    static ProjektInfo disc{};
    std::snprintf(disc.pi_FileName, sizeof disc.pi_FileName, "Viaggio.dvp");
    GetDiscServices().GetCurrentDiscProject = [] { return &disc; };
    DialogSteps login("mondo online di Orvex", {EnterLogin("me@example.org", "right")});
    // A missing file ends the list but is no error: what stood before it went up, and the call
    // succeeds.
    EXPECT_EQ(UploadDiscFilesToAlbum(4, entries), S_OK);
    const std::string log = Received();
    // The album is called after the disc project's file without its extension, although the files
    // lie in folders of other names.
    EXPECT_NE(log.find("album 2 Viaggio\n"), std::string::npos) << log;
    EXPECT_NE(log.find("upload 2 uno.mp3 2 5 " + Sha256Of(song)), std::string::npos) << log;
    EXPECT_NE(log.find("upload 2 due.wmv 4 6 " + Sha256Of(clip)), std::string::npos) << log;
    EXPECT_EQ(log.find("quattro"), std::string::npos) << log;

    // The count given bounds the entries read.
    fs::remove(received / "uploads.log");
    // No further login step is needed: the login taken in the first upload is in the store by now.
    // With a count of 1 the second entry must not be looked at, though it would be valid.
    EXPECT_EQ(UploadDiscFilesToAlbum(1, entries), S_OK);
    EXPECT_EQ(ReadFileText(received / "uploads.log").find("due.wmv"), std::string::npos);

    // A folder is no file to upload: the list ends there as at a missing file.
    fs::remove(received / "uploads.log");
    const std::string folder = (m_dir.Path() / "media/Disco").string();
    const TUploadEntry withFolder[] = {
        {nullptr, 0, song.c_str()}, {nullptr, 0, folder.c_str()}, {nullptr, 0, after.c_str()}};
    EXPECT_EQ(UploadDiscFilesToAlbum(3, withFolder), S_OK);
    const std::string uploaded = ReadFileText(received / "uploads.log");
    EXPECT_NE(uploaded.find("uno.mp3"), std::string::npos) << uploaded;
    // An upload line has a blank after the file name, so "Disco " would match the folder had it
    // been sent as a file.
    EXPECT_EQ(uploaded.find("Disco "), std::string::npos) << uploaded;
    EXPECT_EQ(uploaded.find("quattro"), std::string::npos) << uploaded;

    fs::remove(received / "uploads.log");
    GetDiscServices().GetCurrentDiscProject = nullptr;
    // Without a disc project there is no album to name, and the call ends well without sending.
    // That differs from the missing component below, which is a failure.
    EXPECT_EQ(UploadDiscFilesToAlbum(4, entries), S_OK);
    EXPECT_EQ(ReadFileText(received / "uploads.log").find("upload"), std::string::npos);

    SetKebProgramFolder((m_dir.Path() / "media").string());
    EXPECT_EQ(UploadDiscFilesToAlbum(4, entries), E_FAIL) << "no component";
}

// A disc's movie project is offered as video, in the disc project's album.
TEST_F(AlbumUploadTest, ADiscsMovieProjectIsOfferedAsVideo)
{
    KeptServiceTables kept;
    static ProjektInfo disc{};
    std::snprintf(disc.pi_FileName, sizeof disc.pi_FileName, "Viaggio.dvp");
    GetDiscServices().GetCurrentDiscProject = [] { return &disc; };
    COrvexKeb bridge(0);
    bridge.AddDiscItem(nullptr, Media("Gita.MVM", "x").c_str());
    // An empty path adds no item, so the count stays at 1.
    bridge.AddDiscItem(nullptr, "");
    ASSERT_EQ(bridge.ItemCount(), 1u);
    // ADiscItem's extension decides the kind: a movie project counts as video here, where the same
    // extension could also stand for the movie's sound.
    EXPECT_EQ(bridge.GetItem(0, 0)->kind, zqkeb::KEB_KIND_PROJECT_VIDEO);
    EXPECT_EQ(bridge.GetItem(0, 0)->category, KEB_CATEGORY_DISC);
    // The file lies in the folder "media", but for a disc the project's name wins over the
    // folder's.
    EXPECT_EQ(bridge.GetItem(0, 0)->albumName, "Viaggio");
}

TEST(AlbumMandatorsTest, ARecordOfAnImpossibleSizeEndsTheList)
{
    // Records of the sizes given, one after the other, each filled with its index.
    const auto block = [](const std::vector<uint32_t>& sizes, int extra) {
        std::vector<uint8_t> bytes;
        for (size_t at = 0; at < sizes.size(); ++at) {
            // A record is given at least 4 bytes, so that even one that claims 0 or 3 has room for
            // its size field. The filler is 'a' for the first record and 'b' for the second, so a
            // field read from the wrong one shows.
            std::vector<uint8_t> record(std::max<uint32_t>(sizes[at], 4), static_cast<uint8_t>('a' + at));
            std::memcpy(record.data(), &sizes[at], 4);
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        // "extra" moves the end of the block without changing what the records claim: -1 cuts the
        // last one short by a byte, 2 leaves a remnant too small for a size field.
        bytes.resize(static_cast<size_t>(static_cast<int>(bytes.size()) + extra), 0);
        return bytes;
    };
    struct Case {
        std::vector<uint32_t> sizes;
        uint32_t count;
        int extra; // bytes added to (or cut from) the end of the block
        size_t taken;
    };
    // The list ends at the first record that cannot be right, and those before it are kept. For
    // {516, 600} cut by one the block has 1115 bytes, while the second record would end at 1116,
    // so one is taken. For {516, 3, 516} the third is sound but lies behind a bad one and is not
    // reached.
    const Case cases[] = {
        {{516, 516}, 2, 0, 2},    {{600, 100}, 2, 0, 2}, // longer records are cut, shorter ones zero-filled
        {{516, 3, 516}, 3, 0, 1},                        // below its own size field
        {{516, 0}, 2, 0, 1},                             // would never advance
        {{516, 600}, 2, -1, 1},                          // past the block
        {{516, 516}, 3, 2, 2},                           // a count beyond the records: no size field left
        {{516}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.sizes));
        const std::vector<uint8_t> bytes = block(c.sizes, c.extra);
        const std::vector<zqkeb::KebMandator> list = ReadMandatorRecords(bytes.data(), c.count,
                                                                         static_cast<uint32_t>(bytes.size()));
        ASSERT_EQ(list.size(), c.taken);
        for (const zqkeb::KebMandator& m : list) {
            EXPECT_EQ(m.size, 516u);
            // The filler has no zero byte in it, so in a record of full length the end of the text
            // must have been set by the reader.
            EXPECT_EQ(m.text[sizeof m.text - 1], '\0');
        }
        if (c.sizes[0] == 600) {
            // Four filler bytes read as one number: 'a' is 0x61 and 'b' is 0x62. The field lies
            // within the first 100 bytes, so the short second record has it too.
            EXPECT_EQ(list[0].kind, 0x61616161);
            EXPECT_EQ(list[1].kind, 0x62626262);
            EXPECT_EQ(list[1].text[0], '\0'); // beyond its 100 bytes
        }
    }
    COrvexKeb bridge(0);
    const std::vector<uint8_t> bytes = block({516}, 0);
    EXPECT_EQ(bridge.SetMandators(bytes.data(), 1, 516), E_FAIL); // no list asked for
}

// The account manager's service list: names and service ids in order.
std::vector<std::pair<std::string, int>> ListedServices(HWND dialog)
{
    std::vector<std::pair<std::string, int>> listed;
    HWND list = GetDlgItem(dialog, IDC_KEBLOGIN_SERVICES);
    for (LRESULT at = 0; at < SendMessage(list, CB_GETCOUNT, 0, 0); ++at) {
        char name[256] = {};
        SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name));
        // A row shows the service's name, and its item data carries the id. The two are read
        // together so that a name paired with the wrong id shows up.
        listed.emplace_back(name, static_cast<int>(SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
    }
    return listed;
}

void ChooseService(HWND dialog, int index)
{
    // CB_SETCURSEL changes the choice without telling the parent window, so the notification a
    // user's click would cause is sent by hand. Without it the dialog would go on showing the
    // fields of the service chosen before.
    SendMessage(GetDlgItem(dialog, IDC_KEBLOGIN_SERVICES), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_KEBLOGIN_SERVICES, CBN_SELCHANGE), 0);
}

// The opener of LinkOpenerScope adds to this list and LinkAddress empties it before each click. It
// is global because the opener captures nothing.
std::vector<std::string> g_openedLinks;

// The address a click on the dialog's link opens.
std::string LinkAddress(HWND dialog, int link)
{
    // Emptied first, so that a link that opens nothing answers with an empty text and not with the
    // address of the click before.
    g_openedLinks.clear();
    SendMessage(GetDlgItem(dialog, link), WM_LBUTTONUP, 0, 0);
    return g_openedLinks.empty() ? "" : g_openedLinks.back();
}

std::string DialogText(HWND dialog, int id = 0)
{
    char text[256] = {};
    // Id 0 stands for the dialog itself, whose window text is its title.
    GetWindowText(id ? GetDlgItem(dialog, id) : dialog, text, sizeof text);
    return text;
}

// Takes the browser's place for as long as it lives: a clicked address is noted and reported as
// opened. The opener is a static setting of CStaticUrl, so the destructor takes it away again.
struct LinkOpenerScope {
    LinkOpenerScope()
    {
        CStaticUrl::SetAddressOpener([](const char* address) {
            g_openedLinks.emplace_back(address);
            return true;
        });
    }
    ~LinkOpenerScope() { CStaticUrl::SetAddressOpener(nullptr); }
};

// The focused control's id, and whether it is the default button.
std::string FocusedButton(HWND dialog)
{
    HWND focus = GetFocus();
    // The button's type is a number within the masked bits and not a flag of its own, so the bits
    // are compared as a whole.
    const bool isDefault = focus && (GetWindowLong(focus, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    // The answer reads like "34961 not default". The id is 0 when the focus is nowhere or outside
    // the dialog.
    return std::to_string(focus && IsChild(dialog, focus) ? GetDlgCtrlID(focus) : 0) +
           (isDefault ? " default" : " not default");
}

// Opens the login dialog twice: with nothing stored, where its texts and pages come from the
// service, and then with a stored login and texts given by the opener, which take precedence.
TEST_F(AlbumUploadTest, TheSingleLoginShowsTheStoredLoginAndTheServicesPagesAndOffersSavingOnceComplete)
{
    LinkOpenerScope opener;
    // Nothing stored: the service's own pages, the nickname from the address.
    struct Seen {
        std::string title, group, forgotten, registration, nickname, focus;
        // "saveBefore" starts true and "saveAfter" false, the reverse of what is expected, so the
        // checks mean something even if the step did not run.
        bool saveBefore = true, saveAfter = false;
    } seen;
    DialogSteps first("mondo online di Orvex", {[&](HWND dialog) {
                          seen.title = DialogText(dialog);
                          seen.group = DialogText(dialog, IDC_KEBLOGIN_GROUP);
                          seen.forgotten = LinkAddress(dialog, IDC_KEBLOGIN_FORGOTTEN);
                          seen.registration = LinkAddress(dialog, IDC_KEBLOGIN_REGISTER);
                          // Looked at before anything is typed: saving is not offered while the
                          // login is incomplete. The same control is asked again after the
                          // password.
                          seen.saveBefore = IsWindowVisible(GetDlgItem(dialog, IDC_KEBLOGIN_SAVE));
                          seen.focus = FocusedButton(dialog);
                          SetDlgItemText(dialog, IDC_KEBLOGIN_EMAIL, "anna@example.org");
                          // Read straight after the address was set and with nothing typed into
                          // the nickname, so the dialog itself must have derived it.
                          seen.nickname = DialogText(dialog, IDC_KEBLOGIN_NICKNAME);
                          SetDlgItemText(dialog, IDC_KEBLOGIN_PASSWORD, "right");
                          seen.saveAfter = IsWindowVisible(GetDlgItem(dialog, IDC_KEBLOGIN_SAVE)) &&
                                           IsWindowVisible(GetDlgItem(dialog, IDC_KEBLOGIN_SAVE_NOTE));
                          PostMessage(dialog, WM_COMMAND, IDC_KEBLOGIN_OK, 0);
                      }});
    auto login = std::make_unique<zqkeb::KebCredentials>();
    login->size = sizeof *login;
    int32_t save = 0;
    ASSERT_EQ(AskUserData(login.get(), &save, nullptr), S_OK);
    EXPECT_EQ(seen.title, "I tuoi dati login");
    EXPECT_EQ(seen.group, "Orvex Album Online");
    EXPECT_EQ(seen.forgotten, "https://forgot.example/2");
    EXPECT_EQ(seen.registration, "https://reg.example/2");
    EXPECT_FALSE(seen.saveBefore) << "no password yet";
    EXPECT_TRUE(seen.saveAfter);
    EXPECT_EQ(seen.nickname, "anna");
    EXPECT_EQ(seen.focus, "34961 not default");
    // The caller's record receives the derived nickname too, not just the dialog's edit.
    EXPECT_STREQ(login->nickname, "anna");
    EXPECT_EQ(save, 1);

    // The service's stored login fills the edits; the opener's texts win.
    {
        COrvexKeb bridge(0);
        auto* accounts = bridge.QueryComponent<zqkeb::IZqKEBAccounts>(zqkeb::IID_IZqKEBAccounts);
        ASSERT_NE(accounts, nullptr);
        uint8_t key[128] = {};
        ASSERT_EQ(accounts->GetServiceKey(2, key, sizeof key), S_OK);
        // The record filled by the first dialog is used again with other texts, and goes under the
        // key of service 2, where the second dialog looks for it.
        std::snprintf(login->email, sizeof login->email, "bob@example.org");
        std::snprintf(login->password, sizeof login->password, "kept");
        std::snprintf(login->nickname, sizeof login->nickname, "bobby");
        ASSERT_EQ(accounts->StoreLogin(&bridge, login.get(), key), S_OK);
        accounts->Release();
    }
    std::string email, password, nickname, label;
    DialogSteps second("mondo online di Orvex", {[&](HWND dialog) {
                           email = DialogText(dialog, IDC_KEBLOGIN_EMAIL);
                           password = DialogText(dialog, IDC_KEBLOGIN_PASSWORD);
                           nickname = DialogText(dialog, IDC_KEBLOGIN_NICKNAME);
                           seen.group = DialogText(dialog, IDC_KEBLOGIN_GROUP);
                           label = DialogText(dialog, IDC_KEBLOGIN_EMAIL_LABEL);
                           seen.forgotten = LinkAddress(dialog, IDC_KEBLOGIN_FORGOTTEN);
                           seen.registration = LinkAddress(dialog, IDC_KEBLOGIN_REGISTER);
                           PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                       }});
    CZqKEBSyncLoginDlg dialog(nullptr, 0);
    // The third text is empty, so the registration page stays the service's own, while the other
    // three replace what the service gives. The "&" of "Foto & Co" is doubled for display.
    dialog.SetTexts("Foto & Co", "https://own.example/forgot", "", "Nome:");
    // The step cancels the dialog, and 1 is what DoModal answers then. It is not to be read as
    // IDOK, although that constant has the same value.
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(email, "bob@example.org");
    EXPECT_EQ(password, "kept");
    EXPECT_EQ(nickname, "bobby");
    EXPECT_EQ(seen.group, "Foto && Co");
    EXPECT_EQ(label, "Nome:");
    EXPECT_EQ(seen.forgotten, "https://own.example/forgot");
    EXPECT_EQ(seen.registration, "https://reg.example/2");
}

// One login typed for one service is stored for the others as well, and storing an empty address
// deletes them again. The file is read by python, independently of the program's own reader.
TEST_F(AlbumUploadTest, TheAccountManagerKeepsOneLoginForEveryServiceAndDeletesThemAll)
{
    LinkOpenerScope opener;
    std::string title, forgotten, registration, focus;
    bool linksShownFor17 = true;
    std::vector<std::pair<std::string, int>> listed;
    bool passwordShownFor17 = true, passwordShownFor2 = false;
    DialogSteps store("mondo online di Orvex", {[&](HWND dialog) {
                          listed = ListedServices(dialog);
                          focus = FocusedButton(dialog);
                          title = DialogText(dialog);
                          // The list opens on service 17, which takes neither a password nor links
                          // of its own here; the fields appear once a service is chosen that has
                          // them.
                          passwordShownFor17 = IsWindowVisible(GetDlgItem(dialog, IDC_KEBLOGIN_PASSWORD));
                          linksShownFor17 = IsWindowVisible(GetDlgItem(dialog, IDC_KEBLOGIN_FORGOTTEN)) ||
                                            IsWindowVisible(GetDlgItem(dialog, IDC_KEBLOGIN_REGISTER));
                          // Index 5 is the sixth row, "Servizio Foto Plus" with id 9. That is why
                          // the two addresses read afterwards end in 9.
                          ChooseService(dialog, 5);
                          passwordShownFor2 = IsWindowVisible(GetDlgItem(dialog, IDC_KEBLOGIN_PASSWORD)) &&
                                              IsWindowVisible(GetDlgItem(dialog, IDC_KEBLOGIN_FORGOTTEN));
                          forgotten = LinkAddress(dialog, IDC_KEBLOGIN_FORGOTTEN);
                          registration = DialogText(dialog, IDC_KEBLOGIN_REGISTER) + " " +
                                         LinkAddress(dialog, IDC_KEBLOGIN_REGISTER);
                          SetDlgItemText(dialog, IDC_KEBLOGIN_EMAIL, "anna@example.org");
                          SetDlgItemText(dialog, IDC_KEBLOGIN_PASSWORD, "s3cret");
                          PostMessage(dialog, WM_COMMAND, IDC_KEBLOGIN_STORE, 0);
                      }});
    EXPECT_EQ(ManageOnlineLogins(), 0);
    // The names and the order matter: the rows run from the highest id down, and services the list
    // leaves out, such as 5 or 7, must not turn up.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Servizio 17", 17}, {"Servizio 16", 16},       {"Servizio 15", 15}, {"Servizio 14", 14},
        {"Servizio 13", 13}, {"Servizio Foto Plus", 9}, {"Servizio 8", 8},   {"Servizio 6", 6},
        {"Servizio 4", 4},   {"Servizio 3", 3},         {"Album & Foto", 2}};
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(passwordShownFor17);
    EXPECT_FALSE(linksShownFor17);
    EXPECT_TRUE(passwordShownFor2);
    EXPECT_EQ(title, "Dati di accesso online");
    EXPECT_EQ(focus, "34962 not default");
    EXPECT_EQ(forgotten, "https://forgot.example/9");
    EXPECT_EQ(registration, "Registrazione https://reg.example/9");

    // The store as python reads it: thirteen logins, the owner's alone.
    const std::string check =
        "import stat,os,sys,urllib.parse as u\n"
        "p=sys.argv[1]\n"
        "rows=[[u.unquote(f) for f in l.rstrip('\\n').split('\\t')] for l in open(p)]\n"
        "print(oct(stat.S_IMODE(os.stat(p).st_mode)), len(rows),"
        " sorted(set((r[1],r[2],r[3]) for r in rows)), sorted(r[0] for r in rows)[:2])\n";
    // There are 13 rows for 11 listed services, so the login is filed for services the list does
    // not show as well. The set of logins has one member, which means that the rows agree. The
    // names are sorted as text, so the ones with "-1" come before "-2".
    EXPECT_EQ(RunCommand({PythonInterpreter(), "-c", check, AlbumCredentialFile()}).output,
              "0o600 13 [('anna@example.org', 's3cret', 'anna')] ['album-service-13', 'album-service-14']\n");

    // An empty address together with the store button means delete. The file itself stays, with
    // its rights unchanged and no rows in it.
    DialogSteps erase("mondo online di Orvex", {[](HWND dialog) {
                          SetDlgItemText(dialog, IDC_KEBLOGIN_EMAIL, "");
                          PostMessage(dialog, WM_COMMAND, IDC_KEBLOGIN_STORE, 0);
                      }});
    EXPECT_EQ(ManageOnlineLogins(), 0);
    EXPECT_EQ(RunCommand({PythonInterpreter(), "-c", check, AlbumCredentialFile()}).output, "0o600 0 [] []\n");
}

// Asking the services outlasting five seconds brings the notice of why,
// once; after the list is filled time passes without it.
TEST_F(AlbumUploadTest, TheAccountManagerExplainsASlowFillOnce)
{
    tev::test::ScriptedAnswers script;
    // Undoes both replacements however the test ends, also when an ASSERT leaves it early.
    // SetRequesterAnswers returns the answers that were in use before, and that is what is kept
    // here.
    struct Back {
        IRequesterAnswers* answers;
        ~Back()
        {
            SetRequesterAnswers(answers);
            UseRealUserClock();
        }
    } back{SetRequesterAnswers(&script)};
    // The notice shows through the main window.
    tev::test::CMainWindow main;
    ASSERT_TRUE(main.CreateEx(0, "STATIC", "tev4", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100}, nullptr, 0));
    app.m_pMainWnd = &main;
    // Declared after the window, so it is destroyed first: the application lets go of the window,
    // the window is closed, and only then does the object itself go.
    struct MainBack {
        CWinApp& app;
        CWnd& main;
        ~MainBack()
        {
            app.m_pMainWnd = nullptr;
            main.DestroyWindow();
        }
    } mainBack{app, main};
    // Set before the dialog opens, so that the timer the dialog starts is measured by the clock
    // the test moves.
    UseManualUserClock(1000);
    // Moves the clock past a timer of five seconds and dispatches the timer messages that are due.
    // The filter takes nothing but WM_TIMER of this dialog, so its other messages keep their place
    // in the queue.
    const auto sixSecondsOn = [](HWND dialog) {
        AdvanceUserClock(6000);
        MSG message;
        while (PeekMessage(&message, dialog, WM_TIMER, WM_TIMER, PM_REMOVE))
            DispatchMessage(&message);
    };
    // "afterFill" starts at 1 and the other two at 0, which is not what the test expects, so a
    // step that did not run fails the checks.
    size_t afterFill = 1, whileFilling = 0, later = 0;
    DialogSteps steps("mondo online di Orvex", {[&](HWND dialog) {
                          // When the step runs the list is already filled, so the dialog's own
                          // timer must have been stopped and six seconds bring no notice.
                          sixSecondsOn(dialog);
                          afterFill = script.seen.size();
                          // As when the services answer slowly while messages go on.
                          script.Queue({Press(1)});
                          // Starts the timer again by hand, which puts the dialog in the state it
                          // has while it is still asking the services.
                          SetTimer(dialog, 1, 5000, nullptr);
                          sixSecondsOn(dialog);
                          whileFilling = script.seen.size();
                          // The notice has to stop the timer it came from; otherwise these further
                          // six seconds would bring it a second time, with no answer queued for
                          // it.
                          sixSecondsOn(dialog);
                          later = script.seen.size();
                          PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                      }});
    // 1 is the answer for a cancelled account manager, 0 the one after storing.
    EXPECT_EQ(ManageOnlineLogins(), 1);
    EXPECT_EQ(afterFill, 0u);
    EXPECT_EQ(whileFilling, 1u);
    EXPECT_EQ(later, 1u);
    ASSERT_EQ(script.seen.size(), 1u);
    // The box wraps the text into its lines.
    const auto words = [](std::string text) {
        std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        return text;
    };
    EXPECT_EQ(words(script.seen[0].message), words(FindStringTableText(8506)));
    EXPECT_EQ(script.seen[0].captions[0], "OK");
    EXPECT_FALSE(script.seen[0].shown[1]) << "one button";
}

TEST_F(AlbumUploadTest, ACancelledLoginUploadsNothing)
{
    COrvexKeb bridge(0);
    bridge.AddFile(Media("Musica/song.mp3", "bytes").c_str(), true, 0);
    DialogSteps login("mondo online di Orvex", {[](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); }});
    EXPECT_LT(bridge.Run(zqkeb::KEB_RUN_UPLOAD_FLAGS), 0);
    // One opening: a cancel ends the run, whereas a login the service refuses would bring the
    // dialog back.
    EXPECT_EQ(login.opened, 1);
    EXPECT_EQ(Received().find("upload"), std::string::npos);
}

TEST_F(AlbumUploadTest, OnlyAFileOfTheProgramFolderLoads)
{
    const std::string library = BinaryDir() + "/app/orvexkeb.so";
    struct Case {
        const char* installCfg; // empty: none
        const char* copiedAs;   // the library's copy in the program folder, or null
        bool loads;
    };
    // The override may name another file, but it has to lie in the program folder itself, so a
    // path upwards or an absolute one is refused. In the last case the standard library is present
    // and is still not used: an override that leads nowhere does not fall back to it.
    const Case cases[] = {
        {"", "orvexkeb.so", true},
        {"", nullptr, false},
        {"[orvexkeb-overrides]\ndll*path_name=album.so\n", "album.so", true},
        {"[orvexkeb-overrides]\ndll*path_name=../orvexkeb.so\n", nullptr, false},
        {"[orvexkeb-overrides]\ndll*path_name=/tmp/orvexkeb.so\n", nullptr, false},
        {"[orvexkeb-overrides]\ndll*path_name=missing.so\n", "orvexkeb.so", false},
    };
    // Beside the folder, where "../orvexkeb.so" would point.
    fs::copy_file(library, m_dir.Path() / "orvexkeb.so");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installCfg);
        const fs::path folder = m_dir.Path() / "program";
        // Each case starts from an empty folder, so a library or config left by the case before
        // cannot make it load.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // An empty text means that there is no Install.cfg at all, not one without entries.
        if (*c.installCfg)
            WriteFileText(folder / "Install.cfg", c.installCfg);
        if (c.copiedAs)
            fs::copy_file(library, folder / c.copiedAs);
        SetKebProgramFolder(folder.string());
        COrvexKeb bridge(0);
        EXPECT_EQ(bridge.IsComponentLoaded(), c.loads);
        // The refusals share one text, entry 3835 of the string table; a bridge that loaded its
        // component has an empty error.
        EXPECT_EQ(bridge.ErrorText(), c.loads ? "" : LoadResStringDefault(3835, "?"));
    }
}

// Only a component of version 2.1 or a later 2.x is used: an older or a
// newer major one is refused, and the run says which version was found.
TEST_F(AlbumUploadTest, AComponentOfAnotherVersionIsRefusedWithTheVersionsNamed)
{
    // Builds the complete message around the version found, so the whole wording is compared and
    // not just the number in it.
    const auto refusal = [](const char* found) {
        return std::string(
                   "La versione di ORVEX Album Online installata sul sistema non può essere utilizzata da "
                   "questo prodotto.\n\nInstallata:\t") +
               found + "\nRichiesta:\t2.1.x.x o superiore.";
    };
    struct Case {
        const char* library;
        std::string error;
    };
    const Case cases[] = {
        {"/app/orvexkeb.so", ""},
        {"/tests/online/orvexkeb_v20.so", refusal("2.0.7.3")},
        {"/tests/online/orvexkeb_v30.so", refusal("3.0.7.3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        // A folder of its own: a library once loaded stays under its path.
        const fs::path folder = m_dir.Path() / fs::path(c.library).stem();
        fs::create_directories(folder);
        // Copied under the standard name, since that is the name the bridge looks for; the version
        // has to come from inside the library.
        fs::copy_file(BinaryDir() + c.library, folder / "orvexkeb.so");
        SetKebProgramFolder(folder.string());
        HeadlessUiSink sink;
        UiSinkScope scope{sink};
        COrvexKeb bridge(0);
        EXPECT_EQ(bridge.IsComponentLoaded(), c.error.empty());
        EXPECT_EQ(bridge.ErrorText(), c.error);
        if (c.error.empty())
            continue;
        EXPECT_EQ(bridge.Run(0), E_FAIL);
        const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
        // The sink was in place before the bridge was made, so a single box says two things:
        // making the bridge stays silent, and the run shows the error once.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.error);
    }
}

// The component's record names the movie upload and the print service;
// the bridge hands it on whole, and nothing without a component.
TEST_F(AlbumUploadTest, TheComponentNamesTheMovieUploadAndThePrintService)
{
    std::unique_ptr<IAlbumBridge> bridge = CreateKebAlbumBridge(0);
    std::string uploadMovie, printService;
    ASSERT_TRUE(bridge->ReadMenuTexts(&uploadMovie, &printService));
    EXPECT_EQ(uploadMovie, "Carica il film come video");
    EXPECT_EQ(printService, "Stampa foto");
    COrvexKeb loaded(0);
    zqkeb::KebComponentRecord record{};
    ASSERT_EQ(loaded.GetComponentRecord(&record), S_OK);
    // The record went in zeroed, so its size was filled in on the other side of the call.
    EXPECT_EQ(record.size, sizeof record);
    EXPECT_EQ(loaded.GetComponentRecord(nullptr), E_FAIL);

    const fs::path empty = m_dir.Path() / "no-component";
    fs::create_directories(empty);
    SetKebProgramFolder(empty.string());
    // The folder exists but has no library in it. The bridge can still be made and asked; it just
    // has no component to pass the question to.
    COrvexKeb missing(0);
    EXPECT_EQ(missing.GetComponentRecord(&record), E_FAIL);
    // Filled beforehand to show that a failed call leaves the caller's texts as they were.
    uploadMovie = printService = "kept";
    EXPECT_FALSE(CreateKebAlbumBridge(0)->ReadMenuTexts(&uploadMovie, &printService));
    EXPECT_EQ(uploadMovie, "kept");
}

// The movie as video takes pictures, videos and titles, as sound the sound
// objects; an object of neither kind counts for both.
TEST(AlbumItemsTest, AnObjectGoesWithTheMovieAsVideoOrAsSoundByItsTrack)
{
    struct {
        uint32_t trackMedia;
        bool asVideo, asSound;
    } const cases[] = {
        {MF_VIDEO, true, false},
        {MF_PICTURE, true, false},
        {MF_TITLE, true, false},
        {MF_WAVEFILE, false, true},
        {MF_MIDI | MF_FILE, false, true},
        {MF_EFFECT, true, true},
        {0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trackMedia);
        SampleInfo track{};
        // A bare track and an object that points to it are enough, because the decision goes by
        // the track's media flags.
        track.si_MediaFlags = c.trackMedia;
        PlayListEntry object{};
        object.ple_SI = &track;
        EXPECT_EQ(ObjectMatchesUploadKind(&object, true), c.asVideo);
        // Asked both ways for the same object. That shows an effect track and one without flags
        // pass as video and as sound, so they are not dropped from either.
        EXPECT_EQ(ObjectMatchesUploadKind(&object, false), c.asSound);
    }
}

// The notices about files the album does not take can each be hidden, and
// stay hidden under their own names.
struct AlbumNotices : tev::test::RequesterWithMainWindow {};

TEST_F(AlbumNotices, EachNoticeOfUnsupportedFilesHidesUnderItsName)
{
    KeptServiceTables kept;
    InstallServiceTables();
    struct {
        void (*show)();
        UINT text;
        const char* key;
    } const cases[] = {
        {&ShowUnsupportedMediaType, 5846, "ShowUnsupportedMediaType"},
        {&ShowUnsupportedAudioType, 8449, "ShowUnsupportedAudioType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        script.seen.clear();
        // Presses the first button with the tick set that hides the notice from then on.
        script.Queue({Press(1, 1)});
        c.show();
        ASSERT_EQ(script.seen.size(), 1u);
        // The box wraps the text into its lines.
        const auto words = [](std::string text) {
            std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
            return text;
        };
        EXPECT_EQ(words(script.seen[0].message), words(FindStringTableText(c.text)));
        EXPECT_FALSE(script.seen[0].shown[1]) << "one button";
        c.show();
        // No answer was queued for the second call, and the count has not moved, so the notice did
        // not come up at all.
        EXPECT_EQ(script.seen.size(), 1u) << "hidden once ticked";
        // The tick is first kept in memory; it has to be saved before the ini can be searched for
        // its name.
        app.SaveProgramIni();
        EXPECT_NE(ReadFileText(home / "tev4.ini").find(std::string(c.key) + "="), std::string::npos);
    }
}

// Kinds come from the file's name alone here: none of these paths exists. Files then fall into
// groups by the name of their folder.
TEST(AlbumItemsTest, FilesGetTheirKindsAndShareAlbumsByName)
{
    struct Case {
        const char* file;
        bool projectsAsVideo;
        int32_t kind;
    };
    // Upper and lower case in the extension make no difference. Of these, the movie project is the
    // one the second column decides about: as video it is kind 5, as sound kind 6.
    const Case cases[] = {
        {"/m/a.MP3", true, 2},     {"/m/a.wmv", true, 4}, {"/m/a.Wma", true, 3}, {"/m/film.MVM", true, 5},
        {"/m/film.mvm", false, 6}, {"/m/a.dp4", true, 7}, {"/m/a.flv", true, 8}, {"/m/a.mp4", true, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COrvexKeb::ClassifyFile(c.file, nullptr, c.projectsAsVideo), c.kind) << c.file;

    COrvexKeb bridge(0);
    // "A" and "a" are the same album, since names are compared without regard to case, so three
    // files make two groups. The second file becomes item 1 of the first group.
    bridge.AddFile("/m/A/one.mp3", true, 0);
    bridge.AddFile("/m/a/two.wmv", true, 0);
    bridge.AddFile("/m/B/three.mp3", true, 0);
    ASSERT_EQ(bridge.GroupCount(), 2u);
    EXPECT_EQ(bridge.GetItem(0, 1)->title, "two.wmv");
    // A group of sound and video is mixed, every item of it.
    EXPECT_EQ(bridge.GetItem(0, 0)->category, KEB_CATEGORY_MIXED);
    EXPECT_EQ(bridge.GetItem(0, 1)->category, KEB_CATEGORY_MIXED);
    EXPECT_EQ(bridge.GetItem(1, 0)->category, KEB_CATEGORY_AUDIO);
    // A group or an item past the end gives null and not an error, so callers have to test the
    // pointer.
    EXPECT_EQ(bridge.GetItem(2, 0), nullptr);
    EXPECT_EQ(bridge.GetItem(0, 2), nullptr);
}

// The same protocol serves names and item data: a call without a buffer tells the size, a buffer
// that is too small is refused with the size needed, and a large enough one is filled.
TEST(AlbumItemsTest, AlbumNamesAndTitlesFollowTheSizeProtocol)
{
    COrvexKeb bridge(0);
    bridge.AddFile("/m/Festa/clip.wmv", true, 0);
    // Exactly as long as needed: "Festa" has 5 letters, and the end of the text takes the sixth
    // byte.
    char name[6] = {};
    uint32_t size = 0;
    EXPECT_EQ(bridge.GetAlbumName(0, nullptr, &size), S_OK);
    EXPECT_EQ(size, 6u);
    size = 5;
    // The refused call has put the needed size into "size", so the next one can use the same
    // variable as it stands.
    EXPECT_EQ(bridge.GetAlbumName(0, name, &size), zqkeb::KEB_E_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(bridge.GetAlbumName(0, name, &size), S_OK);
    EXPECT_STREQ(name, "Festa");
    EXPECT_EQ(bridge.GetAlbumName(1, name, &size), E_INVALIDARG);
    int32_t kind = 0;
    uint32_t kindSize = sizeof kind;
    EXPECT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_KIND, &kind, &kindSize), S_OK);
    EXPECT_EQ(kind, zqkeb::KEB_KIND_WMV);
    EXPECT_EQ(bridge.GetItemInfo(0, 1, zqkeb::KEB_INFO_KIND, &kind, &kindSize), E_INVALIDARG);
}

// The ids as the component writes them, "{8-4-4-4-12}".
IID IidOfText(const std::string& text)
{
    IID iid{};
    unsigned d[11] = {};
    // The check for 11 makes sure that the whole pattern was read; a mistyped id would otherwise
    // end up partly zero and be looked for in vain.
    EXPECT_EQ(std::sscanf(text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &d[0], &d[1], &d[2], &d[3], &d[4],
                          &d[5], &d[6], &d[7], &d[8], &d[9], &d[10]),
              11)
        << text;
    iid.Data1 = d[0];
    iid.Data2 = static_cast<uint16_t>(d[1]);
    iid.Data3 = static_cast<uint16_t>(d[2]);
    // The last eight bytes stand in the text in the order they have in memory, so they are copied
    // one by one without any swapping.
    for (int i = 0; i < 8; ++i)
        iid.Data4[i] = static_cast<uint8_t>(d[3 + i]);
    return iid;
}

// The ids are written out as text and not taken from the headers' constants, so a constant changed
// by accident would not change the test along with it.
TEST(AlbumItemsTest, TheBridgeAnswersTheCallbackIdsTheComponentAsksFor)
{
    COrvexKeb bridge(0);
    for (const char* id : {"{ADFC5CA8-8102-4028-BB56-A152E9493A38}", "{D9AED0E7-DFF1-48B7-86F4-FA98198DA22C}",
                           "{40441B95-1F6B-487D-9487-88676B9793DC}", "{59A8B4AA-1812-4346-B5A4-7C58EA7E0799}",
                           "{1FF63793-09A3-4948-AC8A-028465392A28}", "{644D5A6E-7C42-4295-B306-AB8CD604603C}",
                           "{75FFF409-B8DF-4557-B0BB-8F00FA8C460D}", "{0E5A67F6-A6B1-47CC-82F9-549482675D90}",
                           "{98A39FD9-F39C-49AA-8C4E-3155FAF3306C}", "{68D20CEF-2DC0-41E8-BE59-77B5EC3AA9BE}",
                           "{1BC4B43F-D272-48ED-A5EA-419A0DBB624F}", "{D8466031-69A2-400A-A061-A474E3DFC847}",
                           "{2613C53E-0E92-4243-B3E2-91466C8E3230}", "{BE4F0673-680C-4729-B527-D49752E78A23}",
                           "{FABCEAB4-CEF6-42CC-9B00-55AA41E06448}", "{E92C6E69-1B03-45F7-98DD-5AF1E84DB7BA}",
                           "{613418B2-6CC0-408F-A30D-F51AC2C1264D}", "{7E58B7C6-9F2D-4361-BA48-01757D77263A}",
                           "{B41BD3CA-F749-412E-BF57-B89FF0CE9C06}", "{6B7C628C-B2D2-4196-86A5-385C139AE491}"}) {
        void* found = nullptr;
        EXPECT_EQ(bridge.QueryInterface(IidOfText(id), &found), S_OK) << id;
        EXPECT_NE(found, nullptr) << id;
    }
}

// The component's questions about the program: its language added to the
// wanted ones while there is room, the name of the texts' library within
// the buffer, no podcast, and who it works for with texts only where they
// fit.
TEST_F(AlbumUploadTest, TheBridgeTellsTheComponentItsLanguageTextsAndPartner)
{
    COrvexKeb bridge(zqkeb::KEB_RUN_ALBUM_UPLOAD);
    const struct {
        int32_t count, added;
    } lists[] = {{0, 1}, {15, 16}, {16, 16}};
    for (const auto& list : lists) {
        zqkeb::KebLanguageList languages{};
        languages.count = list.count;
        EXPECT_EQ(bridge.AddDesiredLanguage(&languages), S_OK);
        EXPECT_EQ(languages.count, list.added) << list.count;
        // The list has room for 16. With 15 wanted languages the program's own takes the last
        // place, index 15; a full list is left alone, its last place still 0. The minimum keeps
        // the index inside the array for the full list.
        EXPECT_EQ(languages.ids[std::min(list.count, 15)], list.count < 16 ? 0x0410 : 0) << list.count;
    }
    char library[260] = {};
    EXPECT_EQ(bridge.GetResourceLibrary(library, sizeof library), S_OK);
    EXPECT_STREQ(library, "OrvexKEB-it.dll");
    // Room for 6 takes five letters and the end mark. The name is cut and the call still succeeds,
    // unlike the album name, which is refused when it does not fit.
    EXPECT_EQ(bridge.GetResourceLibrary(library, 6), S_OK);
    EXPECT_STREQ(library, "Orvex");
    EXPECT_EQ(bridge.GetPodcastInfo(library), S_FALSE);

    // The pointer is used later just to tell whether the variable was set at all; its text is
    // copied now, because setenv may leave the pointer without meaning.
    const char* locale = std::getenv("LC_ALL");
    const std::string keptLocale = locale ? locale : "";
    setenv("LC_ALL", "de_CH.UTF-8", 1);
    // A short name, one of the greatest length and one beyond it. The partner's name is left out
    // when it is too long and is not cut, since a cut name would be another partner's.
    for (const size_t length : {2u, 256u, 257u}) {
        const std::string mandant(length, 'm');
        WriteFileText(Root("prog/Install.cfg"),
                      "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\nkeb_mandant=" + mandant + "\n");
        auto wap = std::make_unique<zqkeb::KebWapInfo>();
        EXPECT_EQ(bridge.GetWapInfo(wap.get()), S_OK);
        // Reads no further than the field, so the check does not depend on an end mark being
        // there.
        EXPECT_EQ(std::string(wap->mandant, strnlen(wap->mandant, sizeof wap->mandant)), length <= 256 ? mandant : "");
        EXPECT_EQ(std::string(wap->productName), GetProductName());
        EXPECT_EQ(std::string(wap->productVersion), GetProductVersion());
        EXPECT_EQ(wap->languageId, 0x0410);
        // The locale follows LC_ALL, set to de_CH above, while the language stays that of the
        // program: the two are told apart.
        EXPECT_EQ(wap->localeId, 0x0807);
    }
    if (locale)
        setenv("LC_ALL", keptLocale.c_str(), 1);
    else
        unsetenv("LC_ALL");

    // The content's "Default" folder, where the shipped default files lie,
    // not a folder of that name beside the program.
    auto application = std::make_unique<zqkeb::KebApplicationInfo>();
    // The three paths are compared with what the program itself answers at this moment, not with
    // fixed texts.
    EXPECT_EQ(bridge.GetApplicationInfo(application.get()), S_OK);
    const std::string content = GetConfigurationManager()->GetContentPath();
    EXPECT_EQ(fs::path(application->contentFolder), fs::path(content) / "Default");
    EXPECT_NE(fs::path(application->contentFolder), fs::path(CurrentProgramFolder()) / "Default");
    EXPECT_EQ(std::string(application->iniPath), GetAppIni()->GetProgramIniPath());
}

// A data sink grows by what is written and empties; without one the
// component is told so at every call.
TEST(AlbumItemsTest, TheDataSinkKeepsWhatTheComponentWritesOnlyWhenTheCallerGaveOne)
{
    COrvexKeb bridge(zqkeb::KEB_RUN_DOWNLOAD);
    // Without a sink the three calls fail alike, so the component can find out early, by IsReady,
    // that there is nowhere to write.
    EXPECT_EQ(bridge.IsReady(), E_FAIL);
    EXPECT_EQ(bridge.Clear(), E_FAIL);
    EXPECT_EQ(bridge.Write("ab", 2), E_FAIL);
    std::vector<uint8_t> sink;
    bridge.dataSink = &sink;
    EXPECT_EQ(bridge.IsReady(), S_OK);
    // Writing no bytes succeeds and leaves the sink as it is.
    EXPECT_EQ(bridge.Write("ab", 0), S_OK);
    EXPECT_TRUE(sink.empty());
    // A null pointer with a length is refused before the sink grows, as the next check shows.
    EXPECT_EQ(bridge.Write(nullptr, 2), E_POINTER);
    EXPECT_TRUE(sink.empty());
    // It grows by an eighth of its size, at least 4 bytes, or to what is
    // written; what fits takes no new room.
    EXPECT_EQ(bridge.Write("ab", 2), S_OK);
    // The growth step by step: two bytes into an empty sink take the least step, 4. Two more fit.
    // The fifth needs room again, and an eighth of 4 is below the least step, so it becomes 4 + 4
    // = 8. Then 5 + 600 = 605 is more than such a step would give, so the room becomes exactly
    // that.
    EXPECT_EQ(sink.capacity(), 4u);
    EXPECT_EQ(bridge.Write("cd", 2), S_OK);
    EXPECT_EQ(sink.capacity(), 4u);
    EXPECT_EQ(bridge.Write("e", 1), S_OK);
    EXPECT_EQ(sink.capacity(), 8u);
    EXPECT_EQ(std::string(sink.begin(), sink.end()), "abcde");
    const std::string many(600, 'x');
    EXPECT_EQ(bridge.Write(many.data(), uint32_t(many.size())), S_OK);
    EXPECT_EQ(sink.capacity(), 605u);
    EXPECT_EQ(bridge.Clear(), S_OK);
    EXPECT_TRUE(sink.empty());
    // Emptying gives the memory back as well. The vector's own clear would keep the capacity.
    EXPECT_EQ(sink.capacity(), 0u);
}

// Asks for the tags while the disc project is there, has no date, and is gone. The order in which
// the date is looked for is the point: first the disc project, then the movie of the item.
TEST(AlbumItemsTest, TagsCarryTheEventsDayOfTheDiscProjectElseOfTheItemsMovie)
{
    KeptServiceTables kept;
    ProjektInfo movie{}, disc{};
    movie.pi_ProjectDate.ticks = CDateTime::TicksOfDate(2006, 12, 24);
    disc.pi_ProjectDate.ticks = CDateTime::TicksOfDate(2007, 1, 6);
    std::snprintf(disc.pi_FileName, sizeof disc.pi_FileName, "/d/Natale.MFI");
    // A static pointer lets the test put the disc project in place and take it away while the
    // bridge lives, since the bridge asks for it again at each question.
    static ProjektInfo* current = nullptr;
    current = &disc;
    GetDiscServices().GetCurrentDiscProject = [] { return current; };
    COrvexKeb bridge(0);
    bridge.AddDiscItem(&movie, "/m/clip.wmv");
    ASSERT_EQ(bridge.GroupCount(), 1u);
    const auto recordDate = [&](auto ask) {
        // Filled with 'x', so a zero or an empty text found in the record was written there and
        // was not there by chance.
        std::vector<char> record(zqkeb::KEB_TAG_RECORD_SIZE, 'x');
        uint32_t size = zqkeb::KEB_TAG_RECORD_SIZE;
        EXPECT_EQ(ask(record.data(), &size), S_OK);
        EXPECT_EQ(size, zqkeb::KEB_TAG_RECORD_SIZE);
        uint32_t fields[4] = {};
        for (size_t i = 0; const size_t offset : {0u, 132u, 648u + 9 * 1032u, 10972u})
            std::memcpy(&fields[i++], record.data() + offset, 4);
        EXPECT_EQ(fields[0], 12000u);
        EXPECT_EQ(fields[1], 10840u);
        EXPECT_EQ(fields[2], 10840u);
        EXPECT_EQ(fields[3], 1028u);
        EXPECT_EQ(record[11999], 0);
        // The date starts right behind the first four bytes and ends at its own zero byte, so it
        // can be read as a text.
        return std::string(record.data() + 4);
    };
    const auto itemDate = [&] {
        return recordDate([&](char* b, uint32_t* n) { return bridge.GetItemTag(0, 0, zqkeb::KEB_TAG_RECORD, b, n); });
    };
    const auto projectDate = [&] {
        return recordDate(
            [&](char* b, uint32_t* n) { return bridge.GetProjectTag(zqkeb::KEB_PROJECT_TAG_RECORD, b, n); });
    };
    EXPECT_EQ(itemDate(), "2007-01-06") << "the disc project's day";
    EXPECT_EQ(projectDate(), "2007-01-06");
    // The text the user typed is not the date.
    std::snprintf(disc.pi_ProjectDate.text, sizeof disc.pi_ProjectDate.text, "Epifania");
    EXPECT_EQ(itemDate(), "2007-01-06");
    // A value of -1 stands for no date. The disc project still decides, so the answer is empty;
    // falling back to the movie would give the 24th of December.
    disc.pi_ProjectDate.ticks = -1;
    EXPECT_EQ(itemDate(), "") << "a project without a date gives none";
    current = nullptr;
    EXPECT_EQ(itemDate(), "2006-12-24") << "without a disc project, the item's movie";

    char text[8] = {};
    uint32_t size = sizeof text;
    EXPECT_EQ(bridge.GetItemTag(0, 0, zqkeb::KEB_TAG_ALBUM, text, &size), S_OK);
    // The album is the disc project's file name without folder and extension. "Natale" with its
    // end mark needs 7 of the 8 bytes.
    EXPECT_STREQ(text, "Natale");
    int32_t category = 0;
    size = sizeof category;
    EXPECT_EQ(bridge.GetItemTag(0, 0, zqkeb::KEB_TAG_CATEGORY, &category, &size), S_OK);
    EXPECT_EQ(category, KEB_CATEGORY_DISC);
    // A block is copied up to the buffer's size.
    uint8_t block[6] = {9, 9, 9, 9, 9, 9};
    size = 5;
    EXPECT_EQ(bridge.GetItemTag(0, 0, zqkeb::KEB_TAG_EMPTY, block, &size), S_OK);
    EXPECT_EQ(size, 5u);
    // With a size of 5 the sixth byte keeps its 9, so nothing was written past what the caller
    // allowed.
    EXPECT_EQ(std::vector<uint8_t>(block, block + 6), (std::vector<uint8_t>{0x04, 0x04, 0, 0, 0, 9}));
    struct Refused {
        int32_t group, item, type;
        void* buffer;
        uint32_t size;
        HRESULT result;
    };
    // The first four are refused for their arguments: a group or item that does not exist, no
    // buffer, no room. The last has nothing wrong with those and asks for an unknown tag, which
    // gives E_FAIL instead.
    for (const Refused& r : {Refused{1, 0, 4, block, 6, E_INVALIDARG}, Refused{0, 1, 4, block, 6, E_INVALIDARG},
                             Refused{0, 0, 4, nullptr, 6, E_INVALIDARG}, Refused{0, 0, 4, block, 0, E_INVALIDARG},
                             Refused{0, 0, 5, block, 6, E_FAIL}}) {
        uint32_t n = r.size;
        EXPECT_EQ(bridge.GetItemTag(r.group, r.item, r.type, r.buffer, &n), r.result) << r.group << r.item << r.type;
    }
    EXPECT_EQ(bridge.GetProjectTag(zqkeb::KEB_PROJECT_TAG_TITLE, text, &size), E_FAIL) << "no disc project";
    current = &disc;
    size = sizeof text;
    EXPECT_EQ(bridge.GetProjectTag(zqkeb::KEB_PROJECT_TAG_TITLE, text, &size), S_OK);
    EXPECT_STREQ(text, "Natale");
    size = sizeof block;
    EXPECT_EQ(bridge.GetProjectTag(zqkeb::KEB_PROJECT_TAG_EMPTY, block, &size), S_OK);
    EXPECT_EQ(block[0], 0x04);
    EXPECT_EQ(bridge.GetProjectTag(4, block, &size), E_FAIL);
    size = 0;
    EXPECT_EQ(bridge.GetProjectTag(zqkeb::KEB_PROJECT_TAG_EMPTY, block, &size), E_INVALIDARG);
}

// Without a request for another kind the file goes as it is, as bytes in memory or by its path.
// Then the file is taken away and replaced, to see that the bridge reads it at the time it is
// asked.
TEST(AlbumItemsTest, AnItemsBytesAndFileAreHandedAsTheyAre)
{
    TempDir dir;
    const std::string clip = dir / "clip.wmv";
    WriteFileText(clip, "wmv bytes");
    COrvexKeb bridge(0);
    bridge.AddFile(clip.c_str(), true, 0);
    zqkeb::KebExportRequest request{};
    request.size = sizeof request;
    zqkeb::KebItemData data{};
    EXPECT_EQ(bridge.GetItemData(0, 1, &request, &data), E_INVALIDARG);
    EXPECT_EQ(bridge.GetItemData(0, 0, &request, nullptr), E_INVALIDARG);
    ASSERT_EQ(bridge.GetItemData(0, 0, &request, &data), S_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data.data), data.bytes), "wmv bytes");
    // The memory came from the bridge, so it goes back through the bridge.
    EXPECT_EQ(bridge.FreeData(data.data), S_OK);

    request.kind = zqkeb::KEB_KIND_WMV;
    zqkeb::KebItemFile file{};
    ASSERT_EQ(bridge.GetItemFile(0, 0, &request, "clip", "clip", &file), S_OK);
    // The asked kind is the kind of the file, so nothing is converted: the path is the original
    // one, and there is no data beside it.
    EXPECT_STREQ(file.path, clip.c_str());
    EXPECT_EQ(file.result.data, nullptr);
    uint64_t bytes = 0;
    uint32_t size = sizeof bytes;
    EXPECT_EQ(bridge.GetItemInfo(0, 0, 3, &bytes, &size), S_OK);
    // The length is a 64-bit number, so the buffer has to be one too; "wmv bytes" is 9 bytes long.
    EXPECT_EQ(bytes, 9u);
    fs::remove(clip);
    // The bridge does not answer from what it read before: once the file is gone, its length and
    // its bytes cannot be had.
    EXPECT_EQ(bridge.GetItemInfo(0, 0, 3, &bytes, &size), E_FAIL);
    EXPECT_EQ(bridge.GetItemData(0, 0, &request, &data), E_FAIL);
    // A folder of that name opens but cannot be read.
    fs::create_directory(clip);
    EXPECT_EQ(bridge.GetItemData(0, 0, &request, &data), E_FAIL);
    // A thumbnail needs the movie the video belongs to.
    request.kind = zqkeb::KEB_KIND_PICTURE;
    fs::remove(clip);
    WriteFileText(clip, "wmv bytes");
    EXPECT_EQ(bridge.GetItemData(0, 0, &request, &data), E_FAIL);
}

TEST(AlbumItemsTest, AFileWithoutAFolderNameGoesToTheAlbumOfItsKind)
{
    COrvexKeb bridge(0);
    // A file in the root has no folder whose name could serve, so the two files part by kind and
    // make two groups, although they lie side by side.
    bridge.AddFile("/clip.wmv", true, 0);
    bridge.AddFile("/song.mp3", true, 0);
    ASSERT_EQ(bridge.GroupCount(), 2u);
    EXPECT_EQ(bridge.GetItem(0, 0)->albumName, "I miei video");
    EXPECT_EQ(bridge.GetItem(1, 0)->albumName, "La mia musica");
}

TEST(WebPresetTest, TheSourceWidthRateAndAspectPickThePreset)
{
    struct Case {
        int width;
        double rate, aspect;
        const char* preset;
        HRESULT result;
        int used;
    };
    // Up to 640 pixels gives the low-definition preset, more gives the standard one. Above 768 the
    // answer is E_INVALIDARG, but preset and width are filled in all the same, the width held at
    // 768. The aspect has to be very close to 16:9: 1.7778 is about 0.00002 off and counts as 4:3.
    // 29.97 takes the 30 frame preset, 29.9 and 24 the 25 frame one.
    const Case cases[] = {
        {1280, 25.0, 16.0 / 9.0, "WebDVD_SD_16to9_25FPS.prs", E_INVALIDARG, 768},
        {720, 25.0, 16.0 / 9.0, "WebDVD_SD_16to9_25FPS.prs", S_OK, 720},
        {640, 25.0, 16.0 / 9.0, "WebDVD_LD_16to9_25FPS.prs", S_OK, 640},
        {641, 29.97, 4.0 / 3.0, "WebDVD_SD_4to3_30FPS.prs", S_OK, 641},
        {320, 29.9, 4.0 / 3.0, "WebDVD_LD_4to3_25FPS.prs", S_OK, 320},
        {768, 30.0, 1.7778, "WebDVD_SD_4to3_30FPS.prs", S_OK, 768},
        {769, 24.0, 16.0 / 9.0 + 0.000002, "WebDVD_SD_4to3_25FPS.prs", E_INVALIDARG, 768},
    };
    for (const Case& c : cases) {
        std::string preset;
        int used = 0;
        EXPECT_EQ(SelectWebPreset(c.width, c.rate, c.aspect, &preset, &used), c.result) << c.width;
        EXPECT_EQ(preset, c.preset) << c.width << " " << c.rate << " " << c.aspect;
        EXPECT_EQ(used, c.used);
    }
}

TEST(WebPresetTest, AWmvsKeyFramesComeLessOftenAsItsBitRateFalls)
{
    // Distances are in milliseconds. A rate of 0 or less means there is no rate to go by and gives
    // 2 seconds. The pairs 22000 and 22001, 1999999 and 2000000 stand on both sides of a limit,
    // where the distance must not jump.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 2000},       {-5, 2000},     {10000, 8000},   {22000, 8000},   {100000, 7700},
        {300000, 7000},  {450000, 6000}, {1300000, 4000}, {1999999, 3000}, {2000000, 3000},
        {5000000, 3000}, {22001, 8000},  {599999, 5000},
    };
    for (const auto& [bitRate, distance] : cases)
        EXPECT_EQ(WmvKeyFrameDistance(bitRate), distance) << bitRate;
}

// Without an at sign the whole text is the nickname; with nothing before it the nickname is empty.
TEST(LoginDialogTest, TheNicknameIsTheAddressBeforeTheAtSign)
{
    EXPECT_EQ(NicknameOfEmail("anna@example.org"), "anna");
    EXPECT_EQ(NicknameOfEmail("anna"), "anna");
    EXPECT_EQ(NicknameOfEmail("@x"), "");
}

} // namespace

namespace {

// A noisy picture (so that its JPEG size follows the quality) made by PIL.
std::string NoisyPicture(const TempDir& dir, const std::string& name, int width, int height)
{
    const std::string path = dir / name;
    // The name may contain a folder, which later names the album, so the folder is made first.
    fs::create_directories(fs::path(path).parent_path());
    // The random generator gets a fixed seed, so the same size gives the same pixels in each run.
    // PIL chooses the file format by the extension of the name.
    const CommandResult made = RunCommand(
        {PythonInterpreter(), "-c",
         "import sys, random\nfrom PIL import Image\n"
         "w, h = int(sys.argv[2]), int(sys.argv[3])\nrandom.seed(7)\n"
         "Image.frombytes('RGB', (w, h), random.randbytes(w * h * 3)).save(sys.argv[1])\n",
         path, std::to_string(width), std::to_string(height)});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return path;
}

// The format and size PIL reads from data handed to the album.
std::string PictureSeenByPil(const TempDir& dir, const zqkeb::KebItemData& data)
{
    const std::string path = dir / "seen.bin";
    // The name says nothing about the format, so what PIL reports comes from the bytes. The file
    // is overwritten on each call.
    WriteFileText(path, std::string(static_cast<const char*>(data.data), data.bytes));
    return RunCommand({PythonInterpreter(), "-c",
                       "import sys\nfrom PIL import Image\ni = Image.open(sys.argv[1])\n"
                       "print(i.format, i.size[0], i.size[1], end='')\n",
                       path})
        .output;
}

// A picture joins the album only once the model loaded it as a project of
// its own, which tells its frame size.
class PictureModel {
public:
    // Fatal assertions cannot be used in a constructor, so a failure is noted here and the test
    // goes on. The destructor takes things down in the reverse order, the controller first.
    PictureModel()
    {
        InstallModelServices();
        InstallAudioEngineLinks();
        EXPECT_EQ(InitAudioEngine(), 1);
        InstallImportServices();
        EXPECT_NE(CreateImportController(), nullptr); // tells a picture by its content
    }
    ~PictureModel()
    {
        DestroyImportController();
        RemoveImportServices();
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveModelServices();
    }
    // A copy would take the services down a second time when it is destroyed.
    PictureModel(const PictureModel&) = delete;
    PictureModel& operator=(const PictureModel&) = delete;
};

// Fills in what the tests have in common. A quality of 0 leaves the choice to the code under test,
// which then uses 85.
zqkeb::KebExportRequest PictureRequest(int sizeClass, int quality = 0)
{
    zqkeb::KebExportRequest request{};
    request.size = sizeof request;
    request.kind = 1;
    request.sizeClass = sizeClass;
    request.quality = quality;
    return request;
}

} // namespace

TEST(UploadPictureTest, TheRequestDecidesTheSizeAndWhetherThePictureGoesAsItIs)
{
    struct Case {
        const char* name;
        int width, height;
        zqkeb::KebExportRequest request;
        bool jpeg;
        UploadPicturePlan expected;
    };
    zqkeb::KebExportRequest between = PictureRequest(0);
    // The minimum is above the maximum on purpose. The width then is the mean, (2000 + 800) / 2 =
    // 1400, and 1000 x 500 grows to 1400 x 700.
    between.minWidth = 2000;
    between.maxWidth = 800;
    zqkeb::KebExportRequest capped = PictureRequest(2);
    capped.maxWidth = 400;
    // Class 1 fits a picture into 120 x 120 and class 2 into 800 x 600, keeping its shape. 3000 x
    // 4000 in class 1 would be 90 wide at a height of 120, and the width goes up to 92, a multiple
    // of 4; in class 2 450 becomes 452. A picture goes as it is when it is a JPEG, fits, and no
    // quality is asked for.
    const Case cases[] = {
        {"class 1 and no maximum", 4000, 3000, PictureRequest(1), true, {120, 90, 85, false}},
        {"a JPEG that fits goes as it is", 640, 480, PictureRequest(2), true, {640, 480, 85, true}},
        {"a quality re-encodes it", 640, 480, PictureRequest(2, 90), true, {640, 480, 90, false}},
        {"a quality above 100 counts as 100", 640, 480, PictureRequest(2, 400), true, {640, 480, 100, false}},
        {"a PNG is re-encoded", 640, 480, PictureRequest(2), false, {640, 480, 85, false}},
        {"class 2 takes 800 x 600", 4000, 3000, PictureRequest(2), true, {800, 600, 85, false}},
        {"a request maximum caps the class", 4000, 3000, capped, true, {400, 300, 85, false}},
        {"a minimum above the maximum takes the mean", 1000, 500, between, true, {1400, 700, 85, false}},
        {"widths go to a multiple of 4", 1001, 1000, PictureRequest(1), true, {120, 120, 85, false}},
        {"class 1 caps the height too", 3000, 4000, PictureRequest(1), true, {92, 120, 85, false}},
        {"class 2 caps the height too", 3000, 4000, PictureRequest(2), true, {452, 600, 85, false}},
        {"no class and no maximum keep the size", 640, 480, PictureRequest(0), false, {640, 480, 85, false}},
    };
    for (const Case& c : cases) {
        const UploadPicturePlan plan = PlanUploadPicture(c.width, c.height, c.request, c.jpeg);
        EXPECT_EQ(plan.width, c.expected.width) << c.name;
        EXPECT_EQ(plan.height, c.expected.height) << c.name;
        EXPECT_EQ(plan.quality, c.expected.quality) << c.name;
        EXPECT_EQ(plan.asIs, c.expected.asIs) << c.name;
    }
}

// Goes through the real encoding and has PIL look at the result, where the test above looks at the
// plan alone.
TEST(UploadPictureTest, PicturesReachTheAlbumScaledOrByteForByte)
{
    TempDir dir;
    const std::string large = NoisyPicture(dir, "large.jpg", 1600, 1200);
    const std::string fits = NoisyPicture(dir, "fits.jpg", 640, 480);
    zqkeb::KebItemData data{};
    ASSERT_EQ(RenderPictureForUpload(large, false, PictureRequest(1), &data), S_OK);
    EXPECT_EQ(PictureSeenByPil(dir, data), "JPEG 120 90");
    EXPECT_EQ(std::make_pair(data.width, data.height), std::make_pair(120, 90));
    // The function hands out plain allocated memory that the caller frees; no bridge is involved
    // here.
    std::free(data.data);

    ASSERT_EQ(RenderPictureForUpload(fits, false, PictureRequest(2), &data), S_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data.data), data.bytes), ReadFileText(fits));
    std::free(data.data);
    ASSERT_EQ(RenderPictureForUpload(fits, false, PictureRequest(2, 90), &data), S_OK);
    // The size stays 640 x 480, but asking for a quality has the picture encoded again, so the
    // bytes must differ from the file's.
    EXPECT_NE(std::string(static_cast<const char*>(data.data), data.bytes), ReadFileText(fits));
    EXPECT_EQ(PictureSeenByPil(dir, data), "JPEG 640 480");
    std::free(data.data);

    // Two different refusals: content that is no picture is a failure, while asking for a kind
    // that is not a picture is a wrong argument, even for a good file.
    WriteFileText(dir / "broken.jpg", "not a picture");
    EXPECT_EQ(RenderPictureForUpload(dir / "broken.jpg", false, PictureRequest(1), &data), E_FAIL);
    zqkeb::KebExportRequest sound = PictureRequest(1);
    sound.kind = 2;
    EXPECT_EQ(RenderPictureForUpload(large, false, sound, &data), E_INVALIDARG);
}

// A file the album takes as it is goes whole; what cannot be read hands out
// nothing, whatever the record held.
TEST(UploadPictureTest, AFileIsReadWholeOrNotAtAll)
{
    TempDir dir;
    const std::string file = NoisyPicture(dir, "whole.jpg", 320, 240);
    zqkeb::KebItemData data{};
    ASSERT_TRUE(ReadKebFileToMemory(file, &data));
    EXPECT_EQ(std::string(static_cast<const char*>(data.data), data.bytes), ReadFileText(file));
    // The failing calls below set the record's pointer to null, so the block read first is
    // remembered here; otherwise it could not be freed any more.
    void* read = data.data;
    // A file that does not exist and a folder. The record still holds the values of the good read,
    // so the checks show that they are cleared.
    for (const std::string& unreadable : {dir / "missing.jpg", dir.Path().string()}) {
        EXPECT_FALSE(ReadKebFileToMemory(unreadable, &data)) << unreadable;
        EXPECT_EQ(data.data, nullptr) << unreadable;
        EXPECT_EQ(data.bytes, 0u) << unreadable;
    }
    std::free(read);
    WriteFileText(dir / "empty.jpg", "");
    // An empty file is read successfully with 0 bytes, which is different from a file that cannot
    // be read.
    ASSERT_TRUE(ReadKebFileToMemory(dir / "empty.jpg", &data));
    EXPECT_EQ(data.bytes, 0u);
    std::free(data.data);
    // Past what the record's 32-bit size can tell (a sparse file).
    std::filesystem::resize_file(dir / "whole.jpg", uintmax_t{UINT32_MAX} + 1);
    // The file is now 4294967296 bytes long, the first length that 32 bits cannot hold. It has to
    // be refused, since a shortened number would announce 0 bytes.
    EXPECT_FALSE(ReadKebFileToMemory(dir / "whole.jpg", &data));
    EXPECT_EQ(data.data, nullptr);
}

// The byte budget: met by a search over the quality, or the extreme quality
// when no quality meets it.
TEST(UploadPictureTest, FitJpegKeepsToTheByteLimitsItCan)
{
    TempDir dir;
    DecodedPicture decoded;
    ASSERT_EQ(LoadPictureFile(NoisyPicture(dir, "noise.png", 320, 240), &decoded), PictureRead::Decoded);
    // Copies the bytes into a string and frees the encoder's block, so that results can be
    // compared freely. A limit of 0 means that there is none.
    const auto encoded = [&](int quality, int minBytes, int maxBytes) {
        void* data = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(FitJpeg(decoded.picture, quality, minBytes, maxBytes, &data, &size), S_OK);
        std::string bytes(static_cast<const char*>(data), size);
        std::free(data);
        return bytes;
    };
    // The limits used below are worked out from what the encoder really gives at three qualities,
    // so the test does not rest on fixed file sizes.
    const size_t at0 = encoded(0, 0, 0).size(), at99 = encoded(99, 0, 0).size(), at85 = encoded(85, 0, 0).size();
    ASSERT_LT(at0, at85);
    ASSERT_LT(at85, at99);
    // Makes sure that the limit of 1000 bytes in the next check is out of reach even for the
    // lowest quality.
    ASSERT_GT(at0, 1000u);
    // No quality gets below 1000 bytes, so the result is that of quality 0. In the same way a
    // minimum of ten times the size at 99 ends with quality 99. Comparing inside EXPECT_TRUE keeps
    // a mismatch from printing a whole JPEG.
    EXPECT_TRUE(encoded(85, 0, 1000) == encoded(0, 0, 0));
    EXPECT_TRUE(encoded(85, static_cast<int>(at99) * 10, 0) == encoded(99, 0, 0));
    EXPECT_TRUE(encoded(85, int(at85), int(at85)) == encoded(85, 0, 0)) << "a size on both limits meets them";
    // Halfway between the sizes at quality 0 and 85, so the starting quality of 85 is too large
    // and the search has to find a lower one within 2000 bytes of the middle.
    const int middle = static_cast<int>((at0 + at85) / 2);
    const size_t fitted = encoded(85, middle - 2000, middle + 2000).size();
    EXPECT_GE(fitted, size_t(middle - 2000));
    EXPECT_LE(fitted, size_t(middle + 2000));
    FreeDib(decoded.picture);
}

// The album asks the bridge for a picture item: as it is without a request,
// scaled for a picture request of class 1.
TEST(UploadPictureTest, TheBridgeHandsPictureItemsAsTheRequestAsks)
{
    TempDir dir;
    const std::string photo = NoisyPicture(dir, "Gita/photo.jpg", 800, 600);
    // Stands before the bridge, so that the bridge and its items are gone before the model's
    // services are removed.
    PictureModel model;
    COrvexKeb bridge(0);
    bridge.AddFile(photo.c_str(), true, 0);
    ASSERT_EQ(bridge.GroupCount(), 1u);
    ASSERT_EQ(bridge.GetItem(0, 0)->kind, zqkeb::KEB_KIND_PICTURE);
    // Only its size is set. Such a request asks for nothing in particular, so the file goes
    // unchanged, and the record still tells its frame.
    zqkeb::KebExportRequest asIs{};
    asIs.size = sizeof asIs;
    zqkeb::KebItemData data{};
    ASSERT_EQ(bridge.GetItemData(0, 0, &asIs, &data), S_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data.data), data.bytes), ReadFileText(photo));
    EXPECT_EQ(std::make_pair(data.width, data.height), std::make_pair(800, 600));
    bridge.FreeData(data.data);
    const zqkeb::KebExportRequest small = PictureRequest(1);
    ASSERT_EQ(bridge.GetItemData(0, 0, &small, &data), S_OK);
    EXPECT_EQ(PictureSeenByPil(dir, data), "JPEG 120 90");
    bridge.FreeData(data.data);
    zqkeb::KebItemFile file{};
    ASSERT_EQ(bridge.GetItemFile(0, 0, &asIs, "photo", "photo", &file), S_OK);
    EXPECT_STREQ(file.path, photo.c_str());
    // Nothing was converted, so the path is the photo itself and no data comes with it. The frame
    // is filled in all the same.
    EXPECT_EQ(file.result.data, nullptr);
    EXPECT_EQ(std::make_pair(file.result.width, file.result.height), std::make_pair(800, 600));
    // The component's upload asks for a file in the standard size.
    zqkeb::KebExportRequest standard = PictureRequest(2, 85);
    // The maximum of 400 x 300 is below the 800 x 600 that class 2 would allow, so it decides. 800
    // x 600 has the same shape and fits exactly.
    standard.maxWidth = 400;
    standard.maxHeight = 300;
    zqkeb::KebItemFile converted{};
    ASSERT_EQ(bridge.GetItemFile(0, 0, &standard, "photo", "photo", &converted), S_OK);
    // A converted picture comes as memory with the result and has to be given back by FreeData,
    // unlike a file that goes by its path.
    ASSERT_NE(converted.result.data, nullptr);
    EXPECT_EQ(PictureSeenByPil(dir, converted.result), "JPEG 400 300");
    bridge.FreeData(converted.result.data);
    // A picture the arrangement renders is converted even without a request.
    WriteFileText(fs::path(photo).replace_extension("jpx").string(), "[Description]\n");
    COrvexKeb::_TExtPicInfo rendered;
    rendered.sourceName = photo;
    // This mark is what has the picture encoded although the request asks for nothing: the frame
    // stays 800 x 600, but the bytes are no longer the file's.
    rendered.render = true;
    bridge.AddItem(rendered, true, 0, 0);
    zqkeb::KebItemFile again{};
    ASSERT_EQ(bridge.GetItemFile(0, 1, &asIs, "photo", "photo", &again), S_OK);
    ASSERT_NE(again.result.data, nullptr);
    EXPECT_NE(std::string(static_cast<const char*>(again.result.data), again.result.bytes), ReadFileText(photo));
    EXPECT_EQ(PictureSeenByPil(dir, again.result), "JPEG 800 600");
    bridge.FreeData(again.result.data);
}

// A picture's description is the comment of the "jpx" file beside it; a
// picture without one, an empty comment or another kind has none.
TEST(UploadPictureTest, APicturesDescriptionIsTheCommentOfTheFileBesideIt)
{
    // Four files share one folder: a picture with a comment, one without a description file, one
    // whose file has a title but no comment, and a sound whose comment must not count.
    TempDir dir;
    const std::string described = NoisyPicture(dir, "Gita/mare.jpg", 64, 48);
    const std::string plain = NoisyPicture(dir, "Gita/monti.jpg", 64, 48);
    const std::string empty = NoisyPicture(dir, "Gita/lago.jpg", 64, 48);
    WriteFileText((dir.Path() / "Gita/mare.jpx").string(), "[Description]\nComment=Al mare con gli amici\n");
    WriteFileText((dir.Path() / "Gita/lago.jpx").string(), "[Description]\nTitle=Lago\n");
    const fs::path song = dir.Path() / "Gita/canzone.mp3";
    WriteFileText(song.string(), "ID3");
    WriteFileText((dir.Path() / "Gita/canzone.jpx").string(), "[Description]\nComment=Sound\n");
    PictureModel model;
    COrvexKeb bridge(0);
    for (const std::string& file : {described, plain, empty, song.string()})
        bridge.AddFile(file.c_str(), true, 0);
    // The folder is the same, so the four are items 0 to 3 of one group in the order they were
    // added; the loop at the end relies on that.
    ASSERT_EQ(bridge.GroupCount(), 1u);
    char text[64] = "";
    uint32_t size = 0;
    ASSERT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_DESCRIPTION, nullptr, &size), S_OK);
    // "Al mare con gli amici" has 21 characters, and the end mark makes 22.
    EXPECT_EQ(size, 22u);
    size = 5;
    EXPECT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_DESCRIPTION, text, &size), zqkeb::KEB_E_BUFFER_TOO_SMALL);
    size = sizeof text;
    ASSERT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_DESCRIPTION, text, &size), S_OK);
    EXPECT_STREQ(text, "Al mare con gli amici");
    for (int32_t item : {1, 2, 3}) {
        size = sizeof text;
        EXPECT_EQ(bridge.GetItemInfo(0, item, zqkeb::KEB_INFO_DESCRIPTION, text, &size), E_FAIL) << item;
    }
}

// A picture's frame is its project's: a 24-bit bitmap header of that size
// for the album; a picture the model cannot load joins no album.
TEST(UploadPictureTest, APictureJoinsAsTheProjectItLoadsAsAndTellsItsFrameByIt)
{
    TempDir dir;
    const std::string photo = NoisyPicture(dir, "Gita/photo.png", 96, 64);
    const std::string broken = (dir / "Gita/broken.jpg");
    // The first 200 bytes of a real JPEG: enough to be taken for a picture, as the check of its
    // kind below confirms, but not enough to be loaded.
    WriteFileText(broken, ReadFileText(NoisyPicture(dir, "whole.jpg", 96, 64)).substr(0, 200));
    const fs::path song = dir.Path() / "Gita/canzone.mp3";
    WriteFileText(song.string(), "ID3");
    PictureModel model;
    ASSERT_EQ(COrvexKeb::ClassifyFile(broken.c_str(), nullptr, true), zqkeb::KEB_KIND_PICTURE);
    COrvexKeb bridge(0);
    for (const std::string& file : {photo, broken, song.string()})
        bridge.AddFile(file.c_str(), true, 0);
    // Three files were added and two remain. The broken picture got no item, so the song moves up
    // to index 1.
    ASSERT_EQ(bridge.GroupCount(), 1u);
    int32_t count = 0;
    ASSERT_EQ(bridge.GetItemCount(0, &count), S_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(bridge.GetItem(0, 0)->file, photo);
    uint32_t size = 0;
    ASSERT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_PICTURE_HEADER, nullptr, &size), S_OK);
    ASSERT_EQ(size, sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header{};
    ASSERT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_PICTURE_HEADER, &header, &size), S_OK);
    EXPECT_EQ(header.biSize, sizeof header);
    EXPECT_EQ(std::make_pair(header.biWidth, header.biHeight), std::make_pair(96, 64));
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    // Item 1 is the song, which exists but has no frame, so this fails; item 2 does not exist,
    // which is a wrong argument.
    EXPECT_EQ(bridge.GetItemInfo(0, 1, zqkeb::KEB_INFO_PICTURE_HEADER, &header, &size), E_FAIL);
    EXPECT_EQ(bridge.GetItemInfo(0, 2, zqkeb::KEB_INFO_PICTURE_HEADER, &header, &size), E_INVALIDARG);

    // A picture of the disc is loaded the same way.
    KeptServiceTables kept;
    static ProjektInfo disc{};
    std::snprintf(disc.pi_FileName, sizeof disc.pi_FileName, "Viaggio.dvp");
    GetDiscServices().GetCurrentDiscProject = [] { return &disc; };
    COrvexKeb discBridge(0);
    // No movie is given with the picture, so its frame has to come from a project loaded for the
    // picture itself.
    discBridge.AddDiscItem(nullptr, photo.c_str());
    header = {};
    ASSERT_EQ(discBridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_PICTURE_HEADER, &header, &size), S_OK);
    EXPECT_EQ(std::make_pair(header.biWidth, header.biHeight), std::make_pair(96, 64));
}

// Drives the community interface of the component directly, without the dialog: list, two uploads
// and the logout that ends them.
TEST_F(AlbumUploadTest, CommunitiesAreListedAndTheirVideosUploadedUnderOneLoginUntilFinish)
{
    COrvexKeb bridge(0);
    ASSERT_TRUE(bridge.IsComponentLoaded()) << bridge.ErrorText();
    auto* community = bridge.QueryComponent<keb::IZqKEBCommunity>(keb::IID_IZqKEBCommunity);
    ASSERT_NE(community, nullptr);
    keb::IZqKEBCB_ApplicationInfo* callback = &bridge;
    // The array is zeroed, and an empty name marks the end, both of the communities and of the
    // categories inside one. That is what the checks below look for.
    auto communities = std::make_unique<keb::KebCommunity[]>(keb::kCommunityCount);
    ASSERT_EQ(community->GetCommunities(callback, 2, communities.get()), S_OK);
    EXPECT_STREQ(communities[0].name, "Video & Amici");
    EXPECT_EQ(communities[0].id, 31);
    EXPECT_STREQ(communities[0].categories[1].name, "Musica & Danza");
    EXPECT_EQ(communities[0].categories[1].id, 2);
    EXPECT_EQ(communities[0].categories[2].name[0], '\0') << "the list ends";
    EXPECT_STREQ(communities[1].name, "Clip");
    EXPECT_EQ(communities[1].categories[0].name[0], '\0');
    EXPECT_EQ(communities[2].name[0], '\0');
    int32_t service = 0;
    EXPECT_EQ(community->GetCommunityService(31, &service), S_OK);
    // A community is not an account of its own: 31 belongs to service 17, whose login it uses. An
    // unknown community has none.
    EXPECT_EQ(service, 17);
    EXPECT_LT(community->GetCommunityService(99, &service), 0);

    const fs::path first = Media("first.mp4", "first video"), second = Media("second.mp4", "second video");
    keb::KebCommunityUpload upload{};
    upload.size = sizeof upload;
    std::strcpy(upload.title, "Al mare");
    std::strcpy(upload.description, "Una giornata");
    std::strcpy(upload.keywords, "mare estate");
    upload.categoryId = 2;
    upload.isPrivate = 1;
    // One step for two uploads: the login has to last until Finish, and a second dialog would
    // raise the count of openings.
    DialogSteps login("mondo online di Orvex", {EnterLogin("me@example.org", "right")});
    std::strcpy(upload.file, first.c_str());
    EXPECT_EQ(community->Upload(callback, 31, &upload), S_OK);
    // The record is filled once and used twice; the file and the private mark are what changes
    // between the uploads.
    std::strcpy(upload.file, second.c_str());
    upload.isPrivate = 0;
    EXPECT_EQ(community->Upload(callback, 31, &upload), S_OK);
    EXPECT_EQ(community->Finish(31), S_OK);
    EXPECT_EQ(community->Finish(31), S_FALSE) << "logged out";
    community->Release();
    EXPECT_EQ(login.opened, 1);
    // The texts arrive with their blanks as %20, since a blank separates the fields. After them
    // come the category, 2, and the private mark, 1 for the first video and 0 for the second.
    EXPECT_EQ(Received(),
              "login me@example.org ok\n"
              "community 31 first.mp4 Al%20mare Una%20giornata mare%20estate 2 1 " +
                  Sha256Of(first) + "\ncommunity 31 second.mp4 Al%20mare Una%20giornata mare%20estate 2 0 " +
                  Sha256Of(second) + "\nfinish 31\n");
    EXPECT_EQ(ReadFileText(received / "community-31/second.mp4"), "second video");
}

namespace {

LRESULT ItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

std::string ComboText(HWND dialog, int id, int at)
{
    char text[300] = {};
    ItemMessage(dialog, id, CB_GETLBTEXT, WPARAM(at), reinterpret_cast<LPARAM>(text));
    return text;
}

void FillCommunityDialog(HWND dialog, const char* title, const char* description, const char* keywords)
{
    SetDlgItemText(dialog, IDC_COMMUNITY_TITLE, title);
    SetDlgItemText(dialog, IDC_COMMUNITY_DESCRIPTION, description);
    SetDlgItemText(dialog, IDC_COMMUNITY_KEYWORDS, keywords);
}

void StoreCommunityLogin(COrvexKeb& bridge)
{
    auto* accounts = bridge.QueryComponent<keb::IZqKEBAccounts>(keb::IID_IZqKEBAccounts);
    ASSERT_NE(accounts, nullptr);
    uint8_t key[128] = {};
    // Service 17 is the one community 31 logs in to, so a login under this key lets a community
    // upload run without the login dialog.
    accounts->GetServiceKey(17, key, sizeof key);
    keb::KebCredentials login{};
    login.size = sizeof login;
    std::strcpy(login.email, "me@example.org");
    std::strcpy(login.password, "right");
    EXPECT_EQ(accounts->StoreLogin(nullptr, &login, key), S_OK);
    accounts->Release();
}

} // namespace

// Opens the dialog three times through one object and ends with its reference counting, which is
// why the object lives on the heap.
TEST_F(AlbumUploadTest, TheCommunityDialogListsCommunitiesAndTheirCategoriesAndWantsEveryText)
{
    COrvexKeb bridge(0);
    IUnknown* component = bridge.QueryComponent<IUnknown>(IID_IUnknown);
    ASSERT_NE(component, nullptr);
    keb::IZqKEBCB_ApplicationInfo* callback = &bridge;
    // The dialog counts its references and deletes itself with the last one, so it must not be a
    // local object.
    CCommunityDialog* made = new CCommunityDialog(component, callback, nullptr);
    CCommunityDialog& dialog = *made;
    dialog.title = "Vacanze";
    struct Seen {
        std::vector<std::string> communities, categories, clipCategories;
        bool terms = false, clipTerms = true, stayedOpen = false, descriptionFocused = false;
    } seen;
    DialogSteps steps("Descrivi il tuo video",
                      {[&](HWND d) {
                           for (int at = 0; at < ItemMessage(d, IDC_COMMUNITY_LIST, CB_GETCOUNT, 0, 0); ++at)
                               seen.communities.push_back(ComboText(d, IDC_COMMUNITY_LIST, at));
                           for (int at = 0; at < ItemMessage(d, IDC_COMMUNITY_CATEGORIES, CB_GETCOUNT, 0, 0); ++at)
                               seen.categories.push_back(ComboText(d, IDC_COMMUNITY_CATEGORIES, at));
                           seen.terms = IsWindowVisible(GetDlgItem(d, IDC_COMMUNITY_TERMS));
                           // The second community: no categories, and its service has no terms.
                           ItemMessage(d, IDC_COMMUNITY_LIST, CB_SETCURSEL, 1, 0);
                           // Setting the choice by message does not notify the dialog, so the
                           // notification is sent by hand. Without it the categories and the link
                           // would remain those of the first community.
                           SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_COMMUNITY_LIST, CBN_SELCHANGE),
                                       LPARAM(GetDlgItem(d, IDC_COMMUNITY_LIST)));
                           // The number of rows alone is kept, as that many empty texts; an empty
                           // vector means that the second community offers no categories.
                           seen.clipCategories.resize(
                               size_t(ItemMessage(d, IDC_COMMUNITY_CATEGORIES, CB_GETCOUNT, 0, 0)));
                           seen.clipTerms = IsWindowVisible(GetDlgItem(d, IDC_COMMUNITY_TERMS));
                           ItemMessage(d, IDC_COMMUNITY_LIST, CB_SETCURSEL, 0, 0);
                           SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_COMMUNITY_LIST, CBN_SELCHANGE),
                                       LPARAM(GetDlgItem(d, IDC_COMMUNITY_LIST)));
                           ItemMessage(d, IDC_COMMUNITY_CATEGORIES, CB_SETCURSEL, 1, 0);
                           FillCommunityDialog(d, "Vacanze", "", "mare");
                           // Sent and not posted, so that OK has been dealt with when the next
                           // lines ask whether the dialog is still there. The OK that really
                           // closes it is posted instead.
                           SendMessage(d, WM_COMMAND, IDOK, 0);
                           seen.stayedOpen = IsWindow(d);
                           seen.descriptionFocused = GetFocus() == GetDlgItem(d, IDC_COMMUNITY_DESCRIPTION);
                           // Fills the description that was empty; the title and keywords are the
                           // same, so this text alone makes the difference between staying open
                           // and closing.
                           FillCommunityDialog(d, "Vacanze", "Una giornata", "mare");
                           CheckRadioButton(d, IDC_COMMUNITY_PRIVATE, IDC_COMMUNITY_PUBLIC, IDC_COMMUNITY_PRIVATE);
                           PostMessage(d, WM_COMMAND, IDOK, 0);
                       },
                       // Again: a community without categories, then no category chosen,
                       // keep the category as it was.
                       [](HWND d) {
                           ItemMessage(d, IDC_COMMUNITY_LIST, CB_SETCURSEL, 1, 0);
                           SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_COMMUNITY_LIST, CBN_SELCHANGE),
                                       LPARAM(GetDlgItem(d, IDC_COMMUNITY_LIST)));
                           PostMessage(d, WM_COMMAND, IDOK, 0);
                       },
                       [](HWND d) {
                           ItemMessage(d, IDC_COMMUNITY_CATEGORIES, CB_SETCURSEL, WPARAM(-1), 0);
                           PostMessage(d, WM_COMMAND, IDOK, 0);
                       }});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The lists show their texts as they stand, so the names keep their one "&".
    EXPECT_EQ(seen.communities, (std::vector<std::string>{"Video & Amici", "Clip"}));
    EXPECT_EQ(seen.categories, (std::vector<std::string>{"Film", "Musica & Danza"}));
    EXPECT_TRUE(seen.terms);
    EXPECT_TRUE(seen.clipCategories.empty());
    EXPECT_FALSE(seen.clipTerms) << "no terms address, no link";
    EXPECT_TRUE(seen.stayedOpen) << "an empty description keeps the dialog";
    EXPECT_TRUE(seen.descriptionFocused) << "the first empty text gets the focus";

    keb::KebCommunityUpload upload{};
    // Asked after the dialog has closed, so the values must have been taken over from the controls
    // when OK was accepted.
    EXPECT_EQ(dialog.FillUploadRecord(&upload), 1);
    EXPECT_STREQ(upload.title, "Vacanze");
    EXPECT_STREQ(upload.description, "Una giornata");
    EXPECT_STREQ(upload.keywords, "mare");
    EXPECT_EQ(upload.categoryId, 2);
    EXPECT_EQ(upload.isPrivate, 1);
    EXPECT_EQ(dialog.communityId, 31);
    EXPECT_EQ(dialog.categoryName, "Musica & Danza");

    // The second step chooses community 32. The third chooses none and ends with 31, so each
    // opening starts again at the first community. The category from the first opening survives
    // both, as neither step chose one.
    for (const int32_t community : {32, 31}) {
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.communityId, community);
        EXPECT_EQ(dialog.categoryId, 2);
        EXPECT_EQ(dialog.categoryName, "Musica & Danza");
    }

    // Counted from one, answering only its IUnknown; the last release
    // deletes it and lets its reference to the component go.
    void* unknown = nullptr;
    EXPECT_EQ(made->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(made));
    // Points somewhere beforehand, to show that a refused question sets the pointer to null and
    // does not just leave it.
    void* other = &upload;
    EXPECT_EQ(made->QueryInterface(keb::IID_IZqKEBCommunity, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // The object started at one and QueryInterface added one, so this leaves one.
    EXPECT_EQ(made->Release(), 1u);
    const ULONG withDialog = component->Release();
    EXPECT_EQ(made->Release(), 0u);
    // The count was read while the dialog still held the component. If deleting the dialog gave
    // one reference back, adding one now reaches the same number again.
    EXPECT_EQ(component->AddRef(), withDialog);
    component->Release();
}

// The login is stored first, so the only dialogs are those that describe the videos. Cancelling
// the second of three leaves the third unasked.
TEST_F(AlbumUploadTest, ChosenFilesGoToTheCommunityUntilADialogIsCancelledThenTheUploadFinishes)
{
    {
        // In a block of its own: this bridge just stores the login and is gone before the upload
        // makes its own way to the component.
        COrvexKeb bridge(0);
        StoreCommunityLogin(bridge);
    }
    static std::vector<std::string> selected;
    selected = {Media("uno.mp4", "first").string(), Media("due.mp4", "second").string(),
                Media("tre.mp4", "third").string()};
    KeptServiceTables kept;
    GetExplorerServices().GetExplorerSelectedFiles = [](std::vector<std::string>* files) { *files = selected; };
    std::vector<std::string> titles;
    const auto describe = [&](HWND d) {
        char title[64] = {};
        // The dialog comes up with the file's name without extension as its title; it is read here
        // and left as it is.
        GetDlgItemText(d, IDC_COMMUNITY_TITLE, title, sizeof title);
        titles.push_back(title);
        FillCommunityDialog(d, title, "Descrizione", "parole");
        PostMessage(d, WM_COMMAND, IDOK, 0);
    };
    DialogSteps steps("Descrivi il tuo video", {describe, [&](HWND d) {
                                                    titles.push_back("cancelled");
                                                    PostMessage(d, WM_COMMAND, IDCANCEL, 0);
                                                }});
    UploadToCommunity(nullptr);
    EXPECT_EQ(titles, (std::vector<std::string>{"uno", "cancelled"}));
    // The first file went with category 1 and as public, the state the dialog opened with. The
    // cancel stops the remaining files, but the logout for the community is still sent.
    EXPECT_EQ(Received(), "login me@example.org ok\ncommunity 31 uno.mp4 uno Descrizione parole 1 0 " +
                              Sha256Of(selected[0]) + "\nfinish 31\n");
}

namespace {

// The album's service with a running model, for uploads of a movie.
class AlbumMovieTest : public AlbumUploadTest {
protected:
    void SetUp() override
    {
        // The service and the installation come first, then the model and the audio engine, and
        // last the video sources. TearDown goes the other way round.
        AlbumUploadTest::SetUp();
        InstallModelServices();
        InstallAudioEngineLinks();
        ASSERT_EQ(InitAudioEngine(), 1);
        InstallVideoSourceServices();
    }
    void TearDown() override
    {
        // Some tests point the module folder at a directory inside the test's own, so the setting
        // is taken back before that directory goes.
        SetModuleLibraryFolder(nullptr);
        RemoveVideoSourceServices();
        ExitAudioEngine();
        RemoveAudioEngineLinks();
        RemoveModelServices();
        AlbumUploadTest::TearDown();
    }
    // A library folder holding every export module but the MPEG-4 one.
    void LeaveOutMpeg4Module()
    {
        // Links to two of the build's modules make up the folder. With this in force the program
        // finds no MPEG-4 export and has to fall back to a WMV.
        const fs::path folder = m_dir.Path() / "modules";
        fs::create_directories(folder);
        for (const char* name : {"zqexp.so", "zqmp3s.so"})
            fs::create_symlink(BinaryDir() + "/RegModule/" + name, folder / name);
        SetModuleLibraryFolder(folder.c_str());
    }
};

} // namespace

// Uploads a movie in two shapes through the community dialog and has ffprobe look at what arrived.
TEST_F(AlbumMovieTest, WithoutTheMpeg4ModuleTheMovieGoesAsAWebSizedWmv)
{
    for (const char* tool : {"ffmpeg", "ffprobe"})
        if (!OnPath(tool))
            GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    {
        COrvexKeb bridge(0);
        StoreCommunityLogin(bridge);
    }
    LeaveOutMpeg4Module();
    const WorkFolderScope exportFolder(kWorkFolderExport, (m_dir.Path() / "export").c_str());
    struct Case {
        double aspect;
        const char* width;
    };
    // The height is 360 for both and the width follows the shape: 360 * 4 / 3 = 480 and 360 * 16 /
    // 9 = 640.
    for (const Case& c : {Case{4.0 / 3.0, "480"}, Case{16.0 / 9.0, "640"}}) {
        IndexClipMovie movie;
        ASSERT_TRUE(movie.Make(m_dir.Path().string(), 50, 25, 44100));
        ProjektInfo* project = movie.Project();
        movie.clip.object.ple_TempEndZeit = movie.clip.object.ple_EndZeit;
        movie.arrangement->object.ple_TempEndZeit = movie.arrangement->object.ple_EndZeit;
        project->pi_AspectRatio = c.aspect;
        // The width is part of the name, so the second upload is a file of its own and cannot be
        // mistaken for the first.
        std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "Gita%s.MVM", c.width);
        DialogSteps steps("Descrivi il tuo video", {[](HWND d) {
                              FillCommunityDialog(d, "Gita", "Una giornata", "mare");
                              PostMessage(d, WM_COMMAND, IDOK, 0);
                          }});
        UploadToCommunity(project);
        const fs::path uploaded = received / "community-31" / (std::string("Gita") + c.width + ".wmv");
        ASSERT_TRUE(fs::exists(uploaded)) << Received();
        auto video = ProbeStream(uploaded.string(), "v:0");
        EXPECT_EQ(video["codec_name"], "wmv2");
        EXPECT_EQ(video["width"], c.width);
        EXPECT_EQ(video["height"], "360");
        // The movie was made with 50 frames at 25 a second, and all of them have to arrive.
        EXPECT_EQ(video["nb_read_frames"], "50");
        EXPECT_EQ(ProbeStream(uploaded.string(), "a:0")["codec_name"], "wmav2");
    }
    const std::string log = Received();
    // Three lines for each of the two movies make six.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6) << "a login, an upload and a finish each time: " << log;
}

// The first 100 frames of the file's first video stream, its key frames
// marked 'k'.
std::string KeyFrames(const fs::path& file)
{
    // ffprobe prints one line for each frame, beginning with 1 for a key frame.
    const CommandResult frames = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                             "frame=key_frame", "-of", "csv=p=0", file.string()});
    std::istringstream lines(frames.output);
    std::string keys(100, '.');
    int number = 0;
    // Stops at 100 lines, the length of the text, so a longer file does not write past its end. A
    // shorter one leaves dots behind.
    for (std::string line; std::getline(lines, line) && number < 100; ++number)
        if (line.rfind('1', 0) == 0)
            keys[number] = 'k';
    return keys;
}

// Calls the export directly with one request after the other, each changed in a few fields, and
// reads the finished files back. Fields set earlier stay in force until they are changed.
TEST_F(AlbumMovieTest, TheRequestsSoundSizeAndRateReachTheWmvAndTheMp3)
{
    for (const char* tool : {"ffmpeg", "ffprobe"})
        if (!OnPath(tool))
            GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    SetModuleLibraryFolder((BinaryDir() + "/RegModule").c_str());
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(m_dir.Path().string(), 100, 25, 44100));
    ProjektInfo* project = movie.Project();
    movie.clip.object.ple_TempEndZeit = movie.clip.object.ple_EndZeit;
    movie.arrangement->object.ple_TempEndZeit = movie.arrangement->object.ple_EndZeit;

    zqkeb::KebExportRequest request{};
    request.size = sizeof request;
    request.kind = zqkeb::KEB_KIND_WMV;
    request.maxWidth = 320;
    request.maxHeight = 240;
    request.frameRate = 25;
    request.sampleRate = 32000;
    request.audioChannels = 1;
    request.audioBitRate = 64000;
    // Quality-based, a key frame every 2 s; at 300 kbit/s every 7 s. The
    // clip's patterns start one every 32 frames, so within a span of 32
    // frames there is none of the encoder's own (every 12).
    for (const int32_t videoBitRate : {0, 300000}) {
        request.videoBitRate = videoBitRate;
        // The name goes in with a placeholder for its extension. ExportForUpload changes the text
        // it is given, so "target" names the file that was really written.
        std::string target = (m_dir.Path() / ("rate" + std::to_string(videoBitRate) + ".x")).string();
        ASSERT_TRUE(ExportForUpload(project, request, &target));
        EXPECT_EQ(fs::path(target).extension(), ".wmv");
        auto video = ProbeStream(target, "v:0");
        EXPECT_EQ(video["codec_name"], "wmv2");
        EXPECT_EQ(video["width"], "320");
        EXPECT_EQ(video["height"], "240");
        EXPECT_EQ(video["nb_read_frames"], "100");
        const std::string keys = KeyFrames(target);
        // The first frame is the only key frame among the first 32. Two seconds at 25 frames would
        // bring the next at frame 50, seven seconds not within this clip at all.
        EXPECT_EQ(keys.substr(0, 32), "k" + std::string(31, '.')) << keys;
        auto audio = ProbeStream(target, "a:0");
        EXPECT_EQ(audio["codec_name"], "wmav2");
        EXPECT_EQ(audio["sample_rate"], "32000");
        EXPECT_EQ(audio["channels"], "1");
    }

    // Quality-based, the finest quality keeps more of the picture than the
    // coarsest (the clip's flat patterns need few bytes at either).
    request.videoBitRate = 0;
    std::vector<uintmax_t> sizes;
    for (const int32_t quality : {100, 1}) {
        request.quality = quality;
        std::string target = (m_dir.Path() / ("quality" + std::to_string(quality) + ".x")).string();
        ASSERT_TRUE(ExportForUpload(project, request, &target));
        EXPECT_EQ(ProbeStream(target, "v:0")["nb_read_frames"], "100");
        // Adds up the packets of the video alone, so the sound and the container, which do not
        // depend on the quality, do not blur the comparison.
        const std::string packets = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                                "packet=size", "-of", "csv=p=0", target})
                                        .output;
        std::istringstream lines(packets);
        uintmax_t bytes = 0;
        for (std::string line; std::getline(lines, line);)
            bytes += std::stoull(line);
        sizes.push_back(bytes);
    }
    // In whole numbers: the finest quality has to need more than 5/4 of what the coarsest needs. A
    // bare "greater" could be met by a few bytes of difference.
    EXPECT_GT(sizes[0] * 4, sizes[1] * 5) << sizes[0] << " " << sizes[1];
    request.quality = 0;

    // A WMA holds the sound alone.
    request.kind = zqkeb::KEB_KIND_WMA;
    std::string wma = (m_dir.Path() / "sound-only.x").string();
    ASSERT_TRUE(ExportForUpload(project, request, &wma));
    EXPECT_EQ(fs::path(wma).extension(), ".wma");
    EXPECT_EQ(ProbeStream(wma, "a:0")["codec_name"], "wmav2");
    // Lists the video streams; no output means there are none.
    EXPECT_EQ(RunCommand({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "stream=index", "-of",
                          "csv=p=0", wma})
                  .output,
              "");

    request.kind = zqkeb::KEB_KIND_MP3;
    request.sampleRate = 22050;
    request.audioBitRate = 96000;
    std::string target = (m_dir.Path() / "sound.x").string();
    ASSERT_TRUE(ExportForUpload(project, request, &target));
    auto audio = ProbeStream(target, "a:0");
    EXPECT_EQ(audio["codec_name"], "mp3");
    EXPECT_EQ(audio["sample_rate"], "22050");
    EXPECT_EQ(audio["channels"], "1");
    EXPECT_EQ(audio["bit_rate"], "96000");

    // Without a rate of its own the MP3 takes the movie's, in stereo.
    request.sampleRate = 0;
    request.audioChannels = 0;
    target = (m_dir.Path() / "movie-rate.x").string();
    ASSERT_TRUE(ExportForUpload(project, request, &target));
    audio = ProbeStream(target, "a:0");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], "2");

    // A sound the module cannot make ends the export.
    request.sampleRate = 96000;
    target = (m_dir.Path() / "refused.x").string();
    // MPEG layer 3 has no rate of 96000 Hz. The export fails and does not quietly choose a rate
    // that was not asked for.
    EXPECT_FALSE(ExportForUpload(project, request, &target));
}

// Works on one small movie that is changed and put back again and again: first what may be sent at
// all, then what is sent, and which sounds join the MP3.
TEST_F(AlbumMovieTest, TheMoviesMediaGoAsTheirFilesAndTheFreeSoundAsOneMp3)
{
    for (const char* tool : {"ffmpeg", "ffprobe"})
        if (!OnPath(tool))
            GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    const fs::path temp = m_dir.Path() / "temp";
    // The mixdown is written to the temporary folder, so a folder of the test's own allows the
    // later check that nothing was left in it.
    const WorkFolderScope tempFolder(kWorkFolderTemp, temp.c_str());
    SetModuleLibraryFolder((BinaryDir() + "/RegModule").c_str());
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(m_dir.Path().string(), 50, 25, 44100));
    ProjektInfo* project = movie.Project();
    movie.clip.object.ple_TempEndZeit = movie.clip.object.ple_EndZeit;
    movie.arrangement->object.ple_TempEndZeit = movie.arrangement->object.ple_EndZeit;
    std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "Gita.MVM");
    // The album takes the clip as an MP4 file.
    const fs::path clip = m_dir.Path() / "index.mp4";
    ASSERT_EQ(
        RunCommand({"ffmpeg", "-v", "error", "-i", (m_dir.Path() / "index.mpg").string(), clip.string()}).exitCode, 0);
    // The clip's source is given the name of the MP4 just made, so the album sees a file of a kind
    // it takes and sends that file itself.
    ProjektInfo* source = movie.clip.object.ple_PI;
    std::snprintf(source->pi_FileName, sizeof source->pi_FileName, "index.mp4");

    // The sound object is free sound, from a WAV file the album does not take.
    PlayListEntry* sound = &movie.arrangement->object;
    ProjektInfo wave{};
    std::snprintf(wave.pi_FileName, sizeof wave.pi_FileName, "song.wav");
    sound->ple_PI = &wave;
    // The third argument asks for the whole movie with 1 and for the selection with 0; that is why
    // the next line, with nothing selected, is refused.
    EXPECT_TRUE(CanExportToOnlineAlbum(project, 0, 1, nullptr));
    EXPECT_FALSE(CanExportToOnlineAlbum(project, 0, 0, nullptr)) << "nothing selected";
    EXPECT_FALSE(CanExportToOnlineAlbum(nullptr, 0, 1, nullptr)) << "no movie";
    EXPECT_TRUE(CanUploadCurrentMovie(project, zqkeb::KEB_RUN_SERVICES, 1, nullptr)) << "the portal, nothing selected";
    EXPECT_FALSE(CanUploadCurrentMovie(nullptr, zqkeb::KEB_RUN_SERVICES, 1, nullptr));
    EXPECT_TRUE(CanUploadCurrentMovie(project, 0, 0, nullptr)) << "the movie's sound";
    // With the sound object on the clip's track the movie has no sound to send.
    SampleInfo* soundTrack = sound->ple_SI;
    // The sound is put on the clip's track for two checks and back again. As video the movie can
    // still go; as sound it has nothing left.
    sound->ple_SI = movie.clip.object.ple_SI;
    EXPECT_FALSE(CanUploadCurrentMovie(project, 0, 0, nullptr));
    EXPECT_TRUE(CanUploadCurrentMovie(project, 0, 1, nullptr));
    sound->ple_SI = soundTrack;
    sound->ple_Flags |= PLE_SELECTED;
    // The selected sound comes from a WAV the album does not take. The command is offered all the
    // same, because its message explains the refusal.
    EXPECT_TRUE(CanExportToOnlineAlbum(project, 0, 0, nullptr)) << "the command tells why it cannot";
    EXPECT_FALSE(CanExportToOnlineAlbum(project, 2, 0, nullptr));
    sound->ple_Flags &= ~PLE_SELECTED;
    // "wave" was lent for the checks above. For the upload the object is without a source project
    // again.
    sound->ple_PI = nullptr;

    // Both files carry the day of the movie's event.
    project->pi_ProjectDate.ticks = CDateTime::TicksOfDate(2006, 12, 24);
    DialogSteps login("mondo online di Orvex", {EnterLogin("me@example.org", "right")});
    ExportToOnlineAlbum(project, 0, 1, 0);
    const std::string log = Received();
    // The clip goes untouched: kind 11 is MP4, and length and digest are those of the file on
    // disk. The date is the day set in the project.
    EXPECT_NE(log.find("upload 2 index.mp4 11 " + std::to_string(fs::file_size(clip)) + " " + Sha256Of(clip) +
                       " date=2006-12-24\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Gita.MP3 2 " + std::to_string(fs::file_size(received / "2/Gita.MP3")) + " " +
                       Sha256Of(received / "2/Gita.MP3") + " date=2006-12-24\n"),
              std::string::npos)
        << log;
    const fs::path mp3 = received / "2/Gita.MP3";
    ASSERT_TRUE(fs::exists(mp3)) << log;
    // The album's MP3 wave format: MPEG layer 3 in a wave file, stereo at
    // 22050 Hz and 7000 bytes a second.
    const CommandResult format = RunCommand(
        {"ffprobe", "-v", "error", "-show_entries",
         "format=format_name:stream=codec_name,codec_tag,sample_rate,channels,bit_rate", "-of", "csv=p=0",
         mp3.string()});
    // 7000 bytes a second are 56000 bits, and 0x0055 is the tag that marks MPEG layer 3 inside a
    // wave file, hence the container "wav" under the name "MP3".
    EXPECT_EQ(format.output, "mp3,0x0055,22050,2,56000\nwav\n");
    const CommandResult duration = RunCommand(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", mp3.string()});
    EXPECT_NEAR(std::atof(duration.output.c_str()), 2.0, 0.1);
    EXPECT_TRUE(fs::is_empty(temp)) << "the MP3 is removed after the upload";

    // A clip on the sound's track, below the first, stays out of the movie's media.
    const fs::path lower = m_dir.Path() / "lower.mp4";
    fs::copy_file(clip, lower);
    ProjektInfo lowerSource = *source;
    std::snprintf(lowerSource.pi_FileName, sizeof lowerSource.pi_FileName, "lower.mp4");
    PlayListEntry lowerClip = movie.clip.object;
    lowerClip.ple_PI = &lowerSource;
    AddTailNode(&movie.arrangement->track.si_PlayListEntryList, &lowerClip,
                &movie.arrangement->track.si_PlayListEntryCount, 0);
    ExportToOnlineAlbum(project, 0, 1, 0);
    const std::string again = Received().substr(log.size());
    // The added entry is a local object, so it has to leave the track's list before it goes out of
    // scope; the list would otherwise point to nothing.
    RemoveNode(&lowerClip, &movie.arrangement->track.si_PlayListEntryCount, 0);
    EXPECT_NE(again.find("upload 2 index.mp4"), std::string::npos) << again;
    EXPECT_EQ(again.find("lower.mp4"), std::string::npos) << again;
    // Removed so that the measurement below cannot read the MP3 of this upload.
    fs::remove(received / "2/Gita.MP3");

    // The clip's own sound, a tone grouped with it below, stays out of the
    // MP3; ungrouped it is free sound and joins the mixdown.
    const int32_t frames = movie.arrangement->object.ple_EndZeit;
    // Two values for each moment, left and right. "at / 2" therefore counts the moments, and both
    // channels carry the same 1000 Hz tone with an amplitude of 8000.
    std::vector<int16_t> tone(2 * size_t(frames));
    for (size_t at = 0; at < tone.size(); ++at)
        tone[at] = int16_t(std::lround(8000 * std::sin(2 * M_PI * 1000.0 * double(at / 2) / 44100)));
    MemorySample toneSample(std::move(tone), 2, 4096);
    PlayListEntry clipSound{};
    clipSound.ple_SI = &toneSample.info;
    clipSound.ple_EndZeit = clipSound.ple_EndSample = clipSound.ple_OrigEndSample = frames;
    clipSound.ple_Volume = 65535;
    AddTailNode(&movie.arrangement->track.si_PlayListEntryList, &clipSound,
                &movie.arrangement->track.si_PlayListEntryCount, 0);
    // The tone's amplitude in the decoded MP3, by correlation at 1 kHz.
    const std::string toneLevel =
        "import subprocess,sys,numpy as np\n"
        "raw=subprocess.run(['ffmpeg','-v','error','-i',sys.argv[1],'-f','s16le','-ac','1',"
        "'-ar','22050','-'],capture_output=True,check=True).stdout\n"
        "x=np.frombuffer(raw,np.int16).astype(float)[2205:-2205]\n"
        "t=np.arange(len(x))/22050.0\n"
        "print(int(2*abs(np.mean(x*np.exp(-2j*np.pi*1000*t)))))\n";
    // Uploads the movie, measures the tone in the MP3 that arrived and deletes the file, so each
    // measurement is of its own upload. The script leaves out a tenth of a second at both ends,
    // where the coder's edges lie.
    const auto uploadedToneLevel = [&] {
        ExportToOnlineAlbum(project, 0, 1, 0);
        const fs::path mp3 = received / "2/Gita.MP3";
        const CommandResult r = RunCommand({PythonInterpreter(), "-c", toneLevel, mp3.string()});
        fs::remove(mp3);
        return std::atoi(r.output.c_str());
    };
    // The same group number ties the tone to the clip as its own sound; 0 means no group and sets
    // both free.
    movie.clip.object.ple_Group = clipSound.ple_Group = 7;
    const int grouped = uploadedToneLevel();
    movie.clip.object.ple_Group = clipSound.ple_Group = 0;
    const int free = uploadedToneLevel();
    RemoveNode(&clipSound, &movie.arrangement->track.si_PlayListEntryCount, 0);
    // Measured against an amplitude of 8000: under 200 leaves room for the coder's noise, above
    // 3000 the tone is clearly part of the mix.
    EXPECT_LT(grouped, 200);
    EXPECT_GT(free, 3000);

    // Only the selected clip, and the selection is cleared afterwards.
    movie.clip.object.ple_Flags |= PLE_SELECTED;
    const size_t before = Received().size();
    ExportToOnlineAlbum(project, 0, 0, 0);
    const std::string selected = Received().substr(before);
    EXPECT_NE(selected.find("upload 2 index.mp4"), std::string::npos) << selected;
    EXPECT_EQ(selected.find("Gita.mp3"), std::string::npos) << selected;
    // The upload has to clear the selection it worked from, otherwise the next command would go by
    // it again.
    EXPECT_EQ(movie.clip.object.ple_Flags & PLE_SELECTED, 0u);
}

// The length of the MP3 tells which range went. The movie is 100 frames at 25 a second long, so 4
// seconds, and the scripted answers play the question.
TEST_F(AlbumMovieTest, MarkersAroundPartOfTheMovieAskWhetherTheRangeOrTheWholeMovieGoes)
{
    if (!OnPath("ffprobe"))
        GTEST_SKIP() << "ffprobe is needed";
    const WorkFolderScope tempFolder(kWorkFolderTemp, (m_dir.Path() / "temp").c_str());
    SetModuleLibraryFolder((BinaryDir() + "/RegModule").c_str());
    tev::test::ScriptedAnswers script;
    IRequesterAnswers* before = SetRequesterAnswers(&script);
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(m_dir.Path().string(), 100, 25, 44100));
    ProjektInfo* project = movie.Project();
    movie.clip.object.ple_TempEndZeit = movie.clip.object.ple_EndZeit;
    std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "Gita.MVM");
    // Two free sounds, of the first second and of the last.
    PlayListEntry& first = movie.arrangement->object;
    // A copy of the first sound, moved to the last second: it starts at 3 * 44100 and lasts 44100
    // samples. Between the two lies silence, so a range can hold one without the other.
    PlayListEntry last = first;
    first.ple_EndZeit = first.ple_EndSample = 44100;
    last.ple_StartZeit = 3 * 44100;
    last.ple_StartSample = 0;
    last.ple_EndSample = 44100;
    AddTailNode(&movie.arrangement->track.si_PlayListEntryList, &last, &movie.arrangement->track.si_PlayListEntryCount,
                0);
    // Measures the MP3 of the last upload and removes it, so that an upload that sent nothing
    // cannot be taken for the one before.
    const auto uploadedSeconds = [&] {
        const fs::path mp3 = received / "2/Gita.MP3";
        const CommandResult r = RunCommand(
            {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", mp3.string()});
        fs::remove(mp3);
        return std::atof(r.output.c_str());
    };
    DialogSteps login("mondo online di Orvex", {EnterLogin("me@example.org", "right")});

    // Starts with an empty list of markers, so the ones set below are the ones the question is
    // about.
    NewList(&project->pi_CursorList, &project->pi_CursorCount);
    // The markers hold the first sound only: asked, "Area" keeps to them.
    SetStartEndMarkers(project, 0, 2 * 44100);
    script.Queue({Press(1)});
    ExportToOnlineAlbum(project, 0, 1, 0);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].title, "Controllo intervallo");
    // The range from 0 to 2 * 44100 leaves out the sound that starts at second 3, so the question
    // comes up; keeping to the range gives 2 seconds.
    EXPECT_NEAR(uploadedSeconds(), 2.0, 0.1);
    // "Tutto": the whole movie.
    script.Queue({Press(2)});
    ExportToOnlineAlbum(project, 0, 1, 0);
    EXPECT_EQ(script.seen.size(), 2u);
    EXPECT_NEAR(uploadedSeconds(), 4.0, 0.1);
    // Markers from the end of the first sound hold both: nothing to ask.
    SetStartEndMarkers(project, 44100, 4 * 44100);
    ExportToOnlineAlbum(project, 0, 1, 0);
    // No answer is queued for this upload, and the count stays at 2, so there was no box. The
    // whole 4 seconds go, not the 3 between the markers.
    EXPECT_EQ(script.seen.size(), 2u);
    EXPECT_NEAR(uploadedSeconds(), 4.0, 0.1);

    // Takes the first marker out again and again until none is left, since deleting changes the
    // list it would be walking along.
    while (auto* marker = FirstEntry<MarkerListEntry>(&project->pi_CursorList))
        DeleteCursorEntry(project, marker);
    RemoveNode(&last, &movie.arrangement->track.si_PlayListEntryCount, 0);
    SetRequesterAnswers(before);
}

// The program's readers of media files while it lives.
struct MediaReaders {
    // The controller is made before the services that use it, and the destructor goes the other
    // way round. "created" carries the outcome out, because a constructor cannot end the test by
    // itself.
    MediaReaders() : created(CreateImportController() != nullptr) { InstallImportServices(); }
    ~MediaReaders()
    {
        RemoveImportServices();
        DestroyImportController();
    }
    MediaReaders(const MediaReaders&) = delete;
    MediaReaders& operator=(const MediaReaders&) = delete;
    bool created;
};

// A file of another kind than the service asks for is converted: a chosen
// MP4 goes as a WMV through an arrangement of its own when the MPEG-4
// module is missing, a movie's MPEG clip as the movie's span of it; an FLV
// never.
TEST_F(AlbumMovieTest, AnMp4IsMadeByTheShippedWebPresetOfTheMoviesWidthRateAndAspect)
{
    for (const char* tool : {"ffmpeg", "ffprobe"})
        if (!OnPath(tool))
            GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    SetModuleLibraryFolder((BinaryDir() + "/RegModule").c_str());
    // Depends on the FFmpeg of the machine, so without the encoder the test is skipped and not
    // failed. The module folder has to be set before, as the question goes to the module.
    if (!IsMp4ExportAvailable())
        GTEST_SKIP() << "this FFmpeg has no H.264 encoder";
    // The presets as the build ships them, in this installation's folder.
    const fs::path shipped = BinaryDir() + "/content/_Content/Default/Presets/" +
                             CExportPresets::GetPresetFolderName(0x7000000, kWebPresetTarget);
    const fs::path installed = CExportPresets::GetPresetFolder(0x7000000, kWebPresetTarget);
    // The export looks for presets in the installation's folder, which is empty in a test, so the
    // shipped files are copied there under the names the table of web presets gives.
    fs::create_directories(installed);
    for (const WebPreset& preset : kWebPresets)
        fs::copy_file(shipped / preset.file, installed / preset.file, fs::copy_options::overwrite_existing);

    struct Case {
        int sourceWidth, fps;
        double aspect;
        const char *width, *height, *rate;
    };
    // 720 is above 640 and takes the standard preset, 768 wide; 16:9 makes that 432 high. 640
    // takes the low-definition one: 480 high at 4:3, 360 at 16:9. The movie of 30 frames comes out
    // at 30000/1001, which is 29.97.
    for (const Case& c :
         {Case{720, 25, 16.0 / 9.0, "768", "432", "25/1"}, Case{640, 25, 4.0 / 3.0, "640", "480", "25/1"},
          Case{640, 30, 16.0 / 9.0, "640", "360", "30000/1001"}}) {
        IndexClipMovie movie;
        ASSERT_TRUE(movie.Make(m_dir.Path().string(), c.fps * 2, c.fps, 44100));
        ProjektInfo* project = movie.Project();
        movie.clip.object.ple_TempEndZeit = movie.clip.object.ple_EndZeit;
        movie.arrangement->object.ple_TempEndZeit = movie.arrangement->object.ple_EndZeit;
        // The choice goes by the width the project states, so it is set here without making a
        // larger clip.
        project->pi_Res[0] = c.sourceWidth;
        project->pi_AspectRatio = c.aspect;
        zqkeb::KebExportRequest request{};
        request.size = sizeof request;
        request.kind = zqkeb::KEB_KIND_MP4;
        request.maxWidth = 1024;
        std::string target = (m_dir.Path() / ("web" + std::to_string(c.sourceWidth) + "-" + c.height + ".x")).string();
        ASSERT_TRUE(ExportForUpload(project, request, &target)) << c.sourceWidth;
        EXPECT_EQ(fs::path(target).extension(), ".mp4");
        // The request asked for up to 1024 and comes back with the preset's frame, so the caller
        // learns what was really made.
        EXPECT_EQ(std::to_string(request.maxWidth), c.width) << "the request takes the preset's frame";
        EXPECT_EQ(std::to_string(request.maxHeight), c.height);
        auto video = ProbeStream(target, "v:0");
        EXPECT_EQ(video["codec_name"], "h264");
        EXPECT_EQ(video["width"], c.width);
        EXPECT_EQ(video["height"], c.height);
        EXPECT_EQ(ProbeStream(target, "a:0")["codec_name"], "aac");
        const std::string probed = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                               "stream=r_frame_rate:format=duration", "-of", "csv=p=0", target})
                                       .output;
        // ffprobe prints the frame rate on the first line and the duration on the second; the text
        // is parted at the line break.
        EXPECT_EQ(probed.substr(0, probed.find('\n')), c.rate);
        EXPECT_NEAR(std::stod(probed.substr(probed.find('\n') + 1)), 2.0, 0.1) << probed;
    }

    // A file alone follows its own width: 320 pixels take the
    // low-definition preset.
    const MediaReaders readers;
    ASSERT_TRUE(readers.created);
    const ProjectFolderScope projectFolder((m_dir.Path() / "projects").c_str());
    fs::create_directories(m_dir.Path() / "projects");
    const fs::path clip = m_dir.Path() / "media" / "mare.mov";
    fs::create_directories(clip.parent_path());
    ASSERT_EQ(
        RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f",
                    "lavfi", "-i", "sine=frequency=440:duration=2:sample_rate=48000", "-shortest", clip.string()})
            .exitCode,
        0);
    zqkeb::KebExportRequest request{};
    request.size = sizeof request;
    request.kind = zqkeb::KEB_KIND_MP4;
    request.maxWidth = 1024;
    fs::create_directories(m_dir.Path() / "export");
    std::string target = (m_dir.Path() / "export" / "mare.mov").string();
    ASSERT_TRUE(ExportFileForUpload(clip.c_str(), request, &target));
    EXPECT_EQ(fs::path(target).extension(), ".mp4");
    auto video = ProbeStream(target, "v:0");
    EXPECT_EQ(video["width"], "640");
    // The clip is 320 x 240 and comes out at 640 x 480: the preset fixes the frame, so a small
    // source is enlarged.
    EXPECT_EQ(video["height"], "480");
    EXPECT_EQ(request.maxWidth, 640);

    // A sound alone has no width of its own: the asked one decides.
    const fs::path song = m_dir.Path() / "media" / "canto.wav";
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                          "sine=frequency=440:duration=2:sample_rate=48000", song.string()})
                  .exitCode,
              0);
    request.maxWidth = 1024;
    target = (m_dir.Path() / "export" / "canto.wav").string();
    ASSERT_TRUE(ExportFileForUpload(song.c_str(), request, &target));
    // With no picture to go by, the asked 1024 is used. It is above 768, so the standard preset
    // with its 768 pixels is taken.
    EXPECT_EQ(request.maxWidth, 768);
}

// The MP4 files the album keeps, recursively.
std::vector<fs::path> ReceivedMp4s(const fs::path& folder)
{
    std::vector<fs::path> files;
    // Walks the whole tree, so the caller need not know which number the service gave the album.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".mp4")
            files.push_back(entry.path());
    return files;
}

// Uploads the same movie three times: freshly exported, then the earlier export again, then
// exported anew. The export's time of writing tells whether the file was made again.
TEST_F(AlbumMovieTest, TheMovieGoesAsAnMp4OfItsLengthAndAnEarlierExportOfItCanGoAgain)
{
    for (const char* tool : {"ffmpeg", "ffprobe"})
        if (!OnPath(tool))
            GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    SetModuleLibraryFolder((BinaryDir() + "/RegModule").c_str());
    if (!IsMp4ExportAvailable())
        GTEST_SKIP() << "this FFmpeg has no H.264 encoder";
    const fs::path exports = m_dir.Path() / "export";
    const WorkFolderScope exportFolder(kWorkFolderExport, exports.c_str());
    // Static so that the callback, which captures nothing, can reach it. It is emptied because it
    // would keep its contents if the test ran twice in one process.
    static std::vector<std::string> shown;
    shown.clear();
    GetExplorerServices().ShowExplorerFolder = [](int, const char* folder) { shown.emplace_back(folder); };
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(m_dir.Path().string(), 50, 25, 44100));
    ProjektInfo* project = movie.Project();
    movie.clip.object.ple_TempEndZeit = movie.clip.object.ple_EndZeit;
    movie.arrangement->object.ple_TempEndZeit = movie.arrangement->object.ple_EndZeit;
    std::snprintf(project->pi_DirName, sizeof project->pi_DirName, "%s/", m_dir.Path().c_str());
    std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "Gita.MVM");
    DialogSteps login("mondo online di Orvex", {EnterLogin("me@example.org", "right")});

    UploadCurrentMovie(project, 0, 1, 1, 0);
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty()) << "nothing exported before: no question";
    std::vector<fs::path> uploads = ReceivedMp4s(received);
    ASSERT_EQ(uploads.size(), 1u) << Received();
    EXPECT_EQ(ProbeStream(uploads[0].string(), "v:0")["codec_name"], "h264");
    const std::string duration = RunCommand({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                             "csv=p=0", uploads[0].string()})
                                     .output;
    EXPECT_NEAR(std::stod(duration), 2.0, 0.1);
    CProgramIni* ini = GetAppIni();
    ASSERT_NE(ini, nullptr);
    const std::string exported = ini->GetIniText("keb", "LastExportedFile", "");
    EXPECT_EQ(ini->GetIniText("keb", "LastExportedProject", ""), "Gita.MVM");
    // The file's name is kept in the ini together with its project's. That is what the second
    // upload goes by when it offers the earlier export.
    ASSERT_EQ(fs::path(exported).parent_path(), exports);
    EXPECT_EQ(Sha256Of(exported), Sha256Of(uploads[0])) << "the album has the file the export wrote";
    ASSERT_FALSE(shown.empty()) << "the explorer shows the export folder";
    // Adding an empty name puts a slash at the end, as the folder handed to the explorer has one;
    // both sides are normalised before they are compared.
    EXPECT_EQ(fs::path(shown.back()).lexically_normal(), (exports / "").lexically_normal());

    // Asked again, "Carica film..." sends the earlier export as it is:
    // nothing is exported, and the file the album gets is the same.
    fs::remove(uploads[0]);
    const fs::file_time_type written = fs::last_write_time(exported);
    shown.clear();
    // Answer 0 is "Carica film...", which the box carries as its second button. The 1 used further
    // down is the one that exports again.
    sink.QueueAnswer(0);
    UploadCurrentMovie(project, 0, 1, 1, 0);
    const std::vector<UiEvent> asked = sink.Events(UiEventKind::TwoButtons);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].secondButton, "Carica film...");
    uploads = ReceivedMp4s(received);
    ASSERT_EQ(uploads.size(), 1u) << Received();
    EXPECT_EQ(Sha256Of(uploads[0]), Sha256Of(exported));
    // The time of writing has not moved, so the file was sent and not made a second time with the
    // same content.
    EXPECT_EQ(fs::last_write_time(exported), written);
    EXPECT_TRUE(shown.empty()) << "no export, no folder to show";
    EXPECT_EQ(ini->GetIniText("keb", "LastExportedFile", ""), exported);

    // "Esporta film...": exported anew.
    sink.QueueAnswer(1);
    UploadCurrentMovie(project, 0, 1, 1, 0);
    EXPECT_NE(fs::last_write_time(exported), written);
    EXPECT_EQ(shown.size(), 1u);
    // The callback is taken out again, since the table outlives the test.
    GetExplorerServices().ShowExplorerFolder = nullptr;
}

TEST_F(AlbumMovieTest, FilesOfAnotherKindReachTheAlbumInTheAskedForm)
{
    for (const char* tool : {"ffmpeg", "ffprobe"})
        if (!OnPath(tool))
            GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    const MediaReaders readers;
    ASSERT_TRUE(readers.created);
    LeaveOutMpeg4Module();
    const WorkFolderScope exportFolder(kWorkFolderExport, (m_dir.Path() / "export").c_str());
    const ProjectFolderScope projectFolder((m_dir.Path() / "projects").c_str());
    fs::create_directories(m_dir.Path() / "projects");
    // Makes two seconds of a test picture with a tone. The extension of the name chooses the
    // container, so the MP4 and the FLV have the same content.
    const auto makeClip = [&](const std::string& name) {
        const fs::path path = m_dir.Path() / "media/Gita" / name;
        fs::create_directories(path.parent_path());
        EXPECT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
                              "sine=frequency=440:duration=2:sample_rate=48000", "-shortest", path.string()})
                      .exitCode,
                  0);
        return path;
    };
    const fs::path clip = makeClip("mare.mp4");
    const fs::path flv = makeClip("monti.flv");
    {
        COrvexKeb bridge(0);
        bridge.AddFile(clip.c_str(), true, 0);
        bridge.AddFile(flv.c_str(), true, 0);
        DialogSteps login("mondo online di Orvex", {EnterLogin("me@example.org", "right")});
        // One file that cannot be converted makes the run a failure, yet it does not hold up the
        // other: the checks that follow find the MP4's conversion on the service.
        EXPECT_EQ(bridge.Run(zqkeb::KEB_RUN_UPLOAD_FLAGS), E_FAIL) << "the FLV cannot go";
    }
    const fs::path uploaded = received / "2/mare.wmv";
    ASSERT_TRUE(fs::exists(uploaded)) << Received();
    auto video = ProbeStream(uploaded.string(), "v:0");
    EXPECT_EQ(video["codec_name"], "wmv2");
    // The source is 320 x 240 with sound at 48000 Hz; 640 x 480 and 44100 Hz show that the file
    // was converted to the asked form and not just renamed.
    EXPECT_EQ(video["width"], "640");
    EXPECT_EQ(video["height"], "480");
    EXPECT_EQ(video["nb_read_frames"], "50");
    auto audio = ProbeStream(uploaded.string(), "a:0");
    EXPECT_EQ(audio["codec_name"], "wmav2");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(Received().find("monti"), std::string::npos) << Received();
    EXPECT_TRUE(fs::is_empty(m_dir.Path() / "projects")) << "the arrangement is deleted";

    zqkeb::KebExportRequest request{};
    request.size = sizeof request;
    request.kind = zqkeb::KEB_KIND_WMV;
    request.maxWidth = 320;
    request.maxHeight = 240;
    request.frameRate = 25;
    std::string target = (m_dir.Path() / "x.wmv").string();
    // The conversion builds an arrangement of its own in the model. The number of open movies
    // before and after shows that it was taken away again.
    const int32_t movies = SampleBase->sb_PLProjektCount;
    {
        const KeptServiceTables kept;
        static bool switched;
        switched = false;
        // Notes any attempt to move the storyboard switch, which opening an arrangement by hand
        // might do.
        GetViewServices().SetStoryboardIndicator = [](bool) { switched = true; };
        EXPECT_TRUE(ExportFileForUpload(clip.c_str(), request, &target));
        EXPECT_FALSE(switched) << "the storyboard switch stays as the user set it";
    }
    EXPECT_EQ(SampleBase->sb_PLProjektCount, movies) << "the arrangement is deleted";
    fs::remove(target);
    target = (m_dir.Path() / "x.wmv").string();
    // An FLV is refused although the request is the same that worked for the MP4, and a file that
    // does not exist is refused too. Neither may leave a half-made target behind.
    EXPECT_FALSE(ExportFileForUpload(flv.c_str(), request, &target));
    EXPECT_FALSE(ExportFileForUpload((m_dir.Path() / "missing.mp4").c_str(), request, &target));
    EXPECT_FALSE(fs::exists(target));

    // A movie's MPEG clip goes as the movie's span of it.
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(m_dir.Path().string(), 50, 25, 44100));
    ProjektInfo* project = movie.Project();
    movie.clip.object.ple_TempEndZeit = movie.clip.object.ple_EndZeit;
    movie.arrangement->object.ple_TempEndZeit = movie.arrangement->object.ple_EndZeit;
    std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "Gita.MVM");
    PlayListEntry& object = movie.clip.object;
    // Half of the clip's 50 frames, which is why 25 are expected at the end.
    object.ple_EndZeit /= 2;
    object.ple_Flags |= PLE_SELECTED;
    ExportToOnlineAlbum(project, 0, 0, 0);
    const fs::path span = received / "2/index.wmv";
    ASSERT_TRUE(fs::exists(span)) << Received();
    EXPECT_TRUE(fs::exists(m_dir.Path() / "export/index.wmv"));
    video = ProbeStream(span.string(), "v:0");
    EXPECT_EQ(video["codec_name"], "wmv2");
    EXPECT_EQ(video["nb_read_frames"], "25");
}

// The loudest sample of a file's sound, in dB (-inf silent: below -90).
double MaxVolumeOf(const fs::path& file)
{
    // The filter reports its result as a message of level "info", so the level must not be lowered
    // as in the other calls.
    const CommandResult result = RunCommand(
        {"ffmpeg", "-v", "info", "-nostats", "-i", file.string(), "-af", "volumedetect", "-f", "null", "-"});
    const size_t at = result.output.find("max_volume: ");
    // 12 is the length of "max_volume: ", so the number starts right behind it. Without such a
    // line the answer is -1000, lower than a real level gets.
    return at == std::string::npos ? -1000.0 : std::atof(result.output.c_str() + at + 12);
}

// A video of the movie goes with its own sound alone, up to the start of a
// next object that fades in over its end.
TEST_F(AlbumMovieTest, AMoviesVideoGoesWithItsOwnSoundUpToANextObjectFadingIn)
{
    for (const char* tool : {"ffmpeg", "ffprobe"})
        if (!OnPath(tool))
            GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    const MediaReaders readers;
    ASSERT_TRUE(readers.created);
    LeaveOutMpeg4Module();
    const WorkFolderScope exportFolder(kWorkFolderExport, (m_dir.Path() / "export").c_str());
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(m_dir.Path().string(), 50, 25, 44100));
    ProjektInfo* project = movie.Project();
    std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "Gita.MVM");
    PlayListEntry& clip = movie.clip.object;
    PlayListEntry& sound = movie.arrangement->object;
    clip.ple_TempEndZeit = clip.ple_EndZeit;
    sound.ple_TempEndZeit = sound.ple_EndZeit;
    // The clip and its sound, grouped.
    clip.ple_Group = sound.ple_Group = 1;
    const fs::path uploaded = received / "2/index.wmv";
    // Removes the file of the upload before and selects the clip again, because an upload clears
    // the selection. The check of the muted flag makes sure that other sounds are silenced for the
    // export alone.
    const auto upload = [&] {
        fs::remove(uploaded);
        clip.ple_Flags |= PLE_SELECTED;
        ExportToOnlineAlbum(project, 0, 0, 0);
        EXPECT_TRUE(fs::exists(uploaded)) << Received();
        EXPECT_EQ(sound.ple_Flags & PLE_MUTED, 0u) << "the sound is back afterwards";
    };
    {
        // The login is needed for the first upload; the later ones find it in the store and must
        // run without a step.
        DialogSteps login("mondo online di Orvex", {EnterLogin("me@example.org", "right")});
        upload();
    }
    EXPECT_EQ(ProbeStream(uploaded.string(), "v:0")["nb_read_frames"], "50");
    EXPECT_GT(MaxVolumeOf(uploaded), -30.0) << "the clip's own sound";
    // A sound of another group is not the clip's own.
    sound.ple_Group = 2;
    upload();
    // The two limits lie far apart, so they tell a sound from silence without depending on the
    // exact level after coding.
    EXPECT_LT(MaxVolumeOf(uploaded), -80.0) << "another object's sound is left out";
    sound.ple_Group = 1;

    // A copy of the clip fading in from 0.4 s ends the first at its start.
    const int32_t length = clip.ple_EndZeit;
    // The clip now ends after half its length, one second or 25 frames.
    clip.ple_EndZeit = clip.ple_TempEndZeit = length / 2;
    PlayListEntry next = clip;
    // 17640 / 44100 is 0.4 seconds, and at 25 frames a second that is frame 10. With the fade mark
    // the clip ends there; without it, further below, it keeps its 25 frames.
    next.ple_StartZeit = 17640;
    next.ple_EndZeit = next.ple_TempEndZeit = length;
    next.ple_Flags = PLE_CROSSFADE_PREV;
    SampleInfo* track = FindTrackOfObjectInProjekt(project, &clip);
    ASSERT_NE(track, nullptr);
    AddTailNode(&track->si_PlayListEntryList, &next, &track->si_PlayListEntryCount, 0);
    upload();
    EXPECT_EQ(ProbeStream(uploaded.string(), "v:0")["nb_read_frames"], "10");
    next.ple_Flags = 0;
    upload();
    EXPECT_EQ(ProbeStream(uploaded.string(), "v:0")["nb_read_frames"], "25") << "an object that does not fade in";
    // The added object is local and leaves the track's list before the test goes on; the clip gets
    // its full length back for the sound checks.
    RemoveNode(&next, &track->si_PlayListEntryCount, 0);
    clip.ple_EndZeit = clip.ple_TempEndZeit = length;

    // An MP3 of the movie asked for as MP3 carries its free sound only.
    COrvexKeb bridge(0);
    COrvexKeb::_TExtPicInfo song;
    // An item with a project but no object stands for the whole movie, here for its sound.
    song.project = project;
    song.sourceName = (m_dir.Path() / "Gita.MP3").string();
    bridge.AddItem(song, true, 0, 0);
    zqkeb::KebExportRequest mp3{};
    mp3.size = sizeof mp3;
    mp3.kind = zqkeb::KEB_KIND_MP3;
    mp3.audioBitRate = 128000;
    // Asks for the finished file and measures it. Each call has its own name, so the two results
    // do not overwrite each other.
    const auto soundOf = [&](const char* name) {
        zqkeb::KebItemFile file{};
        EXPECT_EQ(bridge.GetItemFile(0, 0, &mp3, name, name, &file), S_OK);
        EXPECT_EQ(sound.ple_Flags & PLE_MUTED, 0u) << "the sound is back afterwards";
        return MaxVolumeOf(file.path);
    };
    EXPECT_LT(soundOf("grouped.mp3"), -80.0) << "the clip's sound is left out";
    sound.ple_Group = 0;
    EXPECT_GT(soundOf("free.mp3"), -30.0) << "free sound";
}

// A picture of a movie is described by the text of the title over it.
TEST_F(AlbumMovieTest, APicturesDescriptionInAMovieIsTheTitleOverIt)
{
    const MediaReaders readers;
    ASSERT_TRUE(readers.created);
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(m_dir.Path().string(), 50, 25, 44100));
    PlayListEntry& picture = movie.clip.object;
    picture.ple_TempEndZeit = picture.ple_EndZeit;
    SampleInfo titleMedia{};
    titleMedia.si_MediaFlags = MF_TITLE;
    PlayListEntry title{};
    title.ple_SI = &titleMedia;
    // Starts a little after the picture: the title need not cover it from its first moment, an
    // overlap is enough.
    title.ple_StartZeit = picture.ple_StartZeit + 100;
    title.ple_EndZeit = picture.ple_EndZeit;
    ASSERT_EQ(CreateTitleData(&title), 1);
    const std::string text = "Tramonto";
    ASSERT_TRUE(SetTitleText(&title, text.data(), int32_t(text.size())));
    SampleInfo& below = movie.arrangement->track;
    AddTailNode(&below.si_PlayListEntryList, &title, &below.si_PlayListEntryCount, 0);
    TempDir dir;
    COrvexKeb::_TExtPicInfo item;
    item.project = movie.Project();
    item.object = &picture;
    item.sourceName = NoisyPicture(dir, "Gita/sole.jpg", 64, 48);
    // This comment would describe the picture if it stood alone. While a title lies over it the
    // title wins, and once the title has moved away the comment comes through.
    WriteFileText((dir.Path() / "Gita/sole.jpx").string(), "[Description]\nComment=Commento\n");
    COrvexKeb bridge(0);
    bridge.AddItem(item, true, 0, 0);
    char buffer[64] = "";
    uint32_t size = sizeof buffer;
    EXPECT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_DESCRIPTION, buffer, &size), S_OK);
    EXPECT_STREQ(buffer, "Tramonto");
    // A title that starts after the picture ends describes nothing.
    title.ple_StartZeit = picture.ple_EndZeit + 1;
    size = sizeof buffer;
    EXPECT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_DESCRIPTION, buffer, &size), S_OK);
    EXPECT_STREQ(buffer, "Commento");
    // The title is a local object, so it is taken from the track's list first; after that its data
    // can be freed.
    RemoveNode(&title, &below.si_PlayListEntryCount, 0);
    FreeTitleData(&title);
}

// The component learns an item's media from its object in the movie, or
// from its file opened for the while; a movie's from its length.
// The caption of a picture in a movie: the words of the title over it
// (the rich edit's form read as the user sees it, also as the picture's
// description), the look of its first character, its place and the title
// record's effects; nothing without a title or words, or for another kind.
TEST_F(AlbumMovieTest, APicturesCaptionIsTheTitleOverItWithItsLookAndPlace)
{
    const MediaReaders readers;
    ASSERT_TRUE(readers.created);
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(m_dir.Path().string(), 50, 25, 44100));
    PlayListEntry& picture = movie.clip.object;
    picture.ple_TempEndZeit = picture.ple_EndZeit;
    SampleInfo titleMedia{};
    titleMedia.si_MediaFlags = MF_TITLE;
    PlayListEntry title{};
    title.ple_SI = &titleMedia;
    title.ple_StartZeit = picture.ple_StartZeit;
    title.ple_EndZeit = picture.ple_EndZeit;
    title.ple_Flags = 0x301; // only the low byte goes with the caption
    ASSERT_EQ(CreateTitleData(&title), 1);
    // Two looks and three runs. A run tells the number of its look and its length: 3 for "Al ", 8
    // for "tramonto", 1 for the line break at the end, which the caption drops. The first run's
    // look counts for the whole caption, so its Arial is expected and not the Tahoma.
    const std::string form =
        "TEVRICH 1\nF 0 1 0 0 0 480 255 Arial\nF 1 0 1 0 0 200 65280 Tahoma\nP 2\n"
        "R 0 3\nAl \nR 1 8\ntramonto\nR 1 1\n\n\n";
    ASSERT_TRUE(SetTitleText(&title, form.data(), int32_t(form.size())));
    TitleData& record = *GetTitleData(&title);
    record.td_Flags = 0x04000000 | 0x400 | 0x100;
    record.td_ShadowColor = 0x112233;
    record.td_ShadowOffsetY = -2;
    record.td_ShadowOffsetX = 3;
    record.td_OutlineColor = 0x445566;
    record.td_OutlineWidth = 4;
    record.td_OutlineFilled = 1;
    record.td_3DColor = 0x778899;
    record.td_3DHeight = 5;
    record.td_3DWidth = -6;
    SampleInfo& below = movie.arrangement->track;
    AddTailNode(&below.si_PlayListEntryList, &title, &below.si_PlayListEntryCount, 0);
    TempDir dir;
    COrvexKeb::_TExtPicInfo item;
    item.project = movie.Project();
    item.object = &picture;
    item.sourceName = NoisyPicture(dir, "Gita/sole.jpg", 64, 48);
    COrvexKeb bridge(0);
    bridge.AddItem(item, true, 0, 0);
    bridge.AddFile(NoisyPicture(dir, "Sola/luna.jpg", 64, 48).c_str(), true, 0);
    ASSERT_EQ(bridge.ItemCount(), 2u);

    zqkeb::KebCaption caption{};
    caption.styleFlags = 0x10000; // the component's own bits stay
    uint32_t size = sizeof caption;
    ASSERT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_CAPTION, &caption, &size), S_OK);
    // Positions are counted in samples, 44100 to the second, so times 1000 and divided by 44100
    // gives milliseconds.
    EXPECT_EQ(caption.durationMs, (picture.ple_EndZeit - picture.ple_StartZeit) * 1000 / 44100);
    EXPECT_STREQ(caption.text, "Al tramonto");
    // A title without a placement of its own stands in the middle.
    EXPECT_FLOAT_EQ(caption.layoutX, 0.5f);
    EXPECT_FLOAT_EQ(caption.layoutY, 0.5f);
    EXPECT_EQ(caption.color, 255u);
    // The form says 480 and the caption 48; the 300 of the plain words below likewise becomes 30.
    EXPECT_EQ(caption.fontSize, 48);
    EXPECT_STREQ(caption.fontName, "Arial");
    EXPECT_STREQ(caption.weight, "BOLD");
    // Three sources are joined: the bit that was there before, 0x400 and 0x100 from the title's
    // record, and 0x01, the low byte of the object's 0x301. The record's 0x04000000 is not passed
    // on.
    EXPECT_EQ(caption.styleFlags, 0x10000u | 0x500u | 0x01u);
    // The order is shadow, outline, 3D, with the colour first in each. The shadow gives its
    // vertical offset before the horizontal one, and the outline its width before the filled mark.
    EXPECT_EQ(std::vector<int32_t>(std::begin(caption.look), std::end(caption.look)),
              (std::vector<int32_t>{0x112233, -2, 3, 0x445566, 4, 1, 0x778899, 5, -6}));
    char description[64] = "";
    size = sizeof description;
    EXPECT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_DESCRIPTION, description, &size), S_OK);
    EXPECT_STREQ(description, "Al tramonto");

    // Plain words in the first character's look: not bold.
    const std::string plain = "TEVRICH 1\nF 0 0 0 0 0 300 -1 Verdana\nP 1\nR 0 4\nLuna\n";
    ASSERT_TRUE(SetTitleText(&title, plain.data(), int32_t(plain.size())));
    // Emptied, because the call adds to the style bits and leaves those that are there; the old
    // ones would otherwise still be set.
    caption = {};
    ASSERT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_CAPTION, &caption, &size), S_OK);
    EXPECT_STREQ(caption.text, "Luna");
    EXPECT_STREQ(caption.weight, "NORMAL");
    EXPECT_EQ(caption.fontSize, 30);
    EXPECT_EQ(caption.color, 0u) << "the automatic colour";

    // A title without words, no title, a picture alone (its file brings no
    // caption) and a null record give none.
    const std::string empty = "TEVRICH 1\nF 0 0 0 0 0 300 -1 Verdana\nP 1\nR 0 1\n\n\n";
    ASSERT_TRUE(SetTitleText(&title, empty.data(), int32_t(empty.size())));
    // The title is still there, with nothing but a line break in it. Words are what makes a
    // caption, not the object.
    EXPECT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_CAPTION, &caption, &size), E_FAIL);
    // From here on there is no title over the picture at all, which has to give the same answer as
    // one without words.
    RemoveNode(&title, &below.si_PlayListEntryCount, 0);
    EXPECT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_CAPTION, &caption, &size), E_FAIL);
    const COrvexKeb::_TExtPicInfo* lone = bridge.GetItem(1, 0);
    ASSERT_NE(lone, nullptr);
    ASSERT_EQ(lone->kind, zqkeb::KEB_KIND_PICTURE);
    EXPECT_EQ(bridge.GetItemInfo(1, 0, zqkeb::KEB_INFO_CAPTION, &caption, &size), E_FAIL);
    // The null record is refused with E_FAIL also where the size is right.
    EXPECT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_CAPTION, nullptr, &size), E_FAIL);
    FreeTitleData(&title);
}

// A picture alone whose media carries a caption: the caption title it
// brings into the clip arrangement (from the shipped "ticker1.tfx") is its
// caption.
TEST_F(AlbumMovieTest, APictureAlonesCaptionIsTheCaptionTitleItsMediaBrings)
{
    const MediaReaders readers;
    ASSERT_TRUE(readers.created);
    // The caption title is made in an arrangement of its own, which needs the services for project
    // files, editing and titles. They are removed in the reverse order below.
    InstallProjectFileServices();
    InstallEditingServices();
    InstallTitleServices();
    const std::string titles = BinaryDir() + "/content/_Content/Titles/standard/";
    ASSERT_TRUE(SetPathSettingOfKey("Paths", "TitleDirectory", titles.c_str()));
    // Plays the media's caption: writes the font height at 0, the colour at 4, the font name from
    // 8 on and the two coordinates at 64 and 72. The block is cleared first, so the fields not
    // named here read as zero.
    GetVideoServices().GetCaptionStyle = [](PlayListEntry*, void* style, char* text, int32_t size) {
        std::memset(style, 0, kCaptionStyleBytes);
        const int32_t twips = 400;
        const COLORREF red = 0x0000FF;
        std::memcpy(style, &twips, sizeof twips);
        std::memcpy(static_cast<char*>(style) + 4, &red, sizeof red);
        // 12 bytes are the 11 letters of the name and its end mark.
        std::memcpy(static_cast<char*>(style) + 8, "DejaVu Sans", 12);
        const double middle = 0.5;
        std::memcpy(static_cast<char*>(style) + 64, &middle, sizeof middle);
        std::memcpy(static_cast<char*>(style) + 72, &middle, sizeof middle);
        std::snprintf(text, size_t(size), "%s", "Luna piena");
        return S_OK;
    };
    TempDir dir;
    COrvexKeb bridge(0);
    bridge.AddFile(NoisyPicture(dir, "Sola/luna.jpg", 64, 48).c_str(), true, 0);
    ASSERT_EQ(bridge.ItemCount(), 1u);
    zqkeb::KebCaption caption{};
    uint32_t size = sizeof caption;
    // The result is kept and checked after the services are gone, since a failing ASSERT in
    // between would leave them installed for the next test.
    const HRESULT asked = bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_CAPTION, &caption, &size);
    GetVideoServices().GetCaptionStyle = nullptr;
    (void)SetPathSettingOfKey("Paths", "TitleDirectory", "");
    RemoveTitleServices();
    RemoveEditingServices();
    RemoveProjectFileServices();
    ASSERT_EQ(asked, S_OK);
    EXPECT_STREQ(caption.text, "Luna piena");
    EXPECT_EQ(caption.color, 0x0000FFu);
    // The 400 given by the style comes back as 40, a tenth, as with the title texts.
    EXPECT_EQ(caption.fontSize, 40);
    EXPECT_STREQ(caption.fontName, "DejaVu Sans");
    EXPECT_GT(caption.durationMs, 0);
}

TEST_F(AlbumMovieTest, AnItemsMediaComeFromItsObjectElseFromItsFile)
{
    if (!OnPath("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is needed";
    const MediaReaders readers;
    ASSERT_TRUE(readers.created);
    InstallVideoGeometryServices();
    // Takes the geometry services away even if an ASSERT ends the test early.
    struct GeometryBack {
        ~GeometryBack() { RemoveVideoGeometryServices(); }
    } geometryBack;
    const ProjectFolderScope projectFolder((m_dir.Path() / "projects").c_str());
    fs::create_directories(m_dir.Path() / "projects");
    const fs::path clip = m_dir.Path() / "media/mare.wmv";
    fs::create_directories(clip.parent_path());
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=3", "-f",
                          "lavfi", "-i", "sine=duration=3:sample_rate=32000", "-shortest", "-c:v", "wmv2", "-c:a",
                          "wmav2", clip.string()})
                  .exitCode,
              0);
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(m_dir.Path().string(), 50, 25, 44100));
    ProjektInfo* project = movie.Project();
    std::snprintf(project->pi_FileName, sizeof project->pi_FileName, "Gita.MVM");
    // A little over five seconds: the length in the media record is counted in whole seconds, so
    // the odd 100 samples must not show.
    project->pi_Size = 5 * 44100 + 100;

    // The file alone makes up group 0. The clip's object and the whole movie share group 1, as
    // items 0 and 1.
    COrvexKeb bridge(0);
    bridge.AddFile(clip.c_str(), true, 0);
    bridge.AddObject(project, &movie.clip.object, 0, 0);
    COrvexKeb::_TExtPicInfo whole;
    whole.project = project;
    whole.sourceName = (m_dir.Path() / "Gita.MVM").string();
    bridge.AddItem(whole, true, 0, 0);
    // Puts the fields into one list, so a case is a single comparison and a mismatch prints them
    // together. The 44 checks that the record's full length is reported.
    const auto media = [&](int32_t group, int32_t item) {
        zqkeb::KebMediaInfo info{};
        uint32_t size = sizeof info;
        EXPECT_EQ(bridge.GetItemInfo(group, item, zqkeb::KEB_INFO_MEDIA, &info, &size), S_OK);
        EXPECT_EQ(size, 44u);
        return std::vector<double>{double(info.durationSeconds), double(info.width),     double(info.height),
                                   double(info.sampleRate),      double(info.frameRate), info.aspectRatio};
    };
    // The file's own: 320x240 at 30 fps, 3 s, at the rate of the
    // arrangement it was opened in.
    EXPECT_EQ(media(0, 0), (std::vector<double>{3, 320, 240, 48000, 30, 4.0 / 3.0}));
    // The arrangement the file was opened in has been deleted from the projects folder again.
    EXPECT_TRUE(fs::is_empty(m_dir.Path() / "projects"));
    // Once the file is gone the media read before still stand.
    fs::rename(clip, m_dir.Path() / "mare.wmv");
    // The answer must come from what was read the first time, since there is no file to open at
    // this moment.
    EXPECT_EQ(media(0, 0), (std::vector<double>{3, 320, 240, 48000, 30, 4.0 / 3.0}));
    fs::rename(m_dir.Path() / "mare.wmv", clip);
    // The clip's in the movie: 80x60 at 25 fps, 44.1 kHz, 2 s.
    EXPECT_EQ(media(1, 0), (std::vector<double>{2, 80, 60, 44100, 25, 4.0 / 3.0}));
    // The movie's length alone.
    EXPECT_EQ(media(1, 1), (std::vector<double>{5, 0, 0, 0, 0, 0}));
    // A picture of the movie has none.
    const fs::path picture = m_dir.Path() / "media/foto.jpg";
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1",
                          picture.string()})
                  .exitCode,
              0);
    COrvexKeb::_TExtPicInfo still;
    still.project = project;
    still.sourceName = picture.string();
    bridge.AddItem(still, true, 0, 0);
    zqkeb::KebMediaInfo none{};
    uint32_t noneSize = sizeof none;
    // A still picture has no running time or rate, so the question fails and does not answer with
    // zeros as for the movie's missing fields.
    EXPECT_EQ(bridge.GetItemInfo(1, 2, zqkeb::KEB_INFO_MEDIA, &none, &noneSize), E_FAIL);
    // The movie as sound: its length too.
    bridge.AddItem(whole, false, 0, 0);
    EXPECT_EQ(media(1, 3), (std::vector<double>{5, 0, 0, 0, 0, 0}));

    uint64_t time = 0;
    uint32_t size = sizeof time;
    ASSERT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_WRITE_TIME, &time, &size), S_OK);
    const auto unixSeconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(fs::last_write_time(clip)).time_since_epoch());
    // The time counts steps of 100 nanoseconds, ten million to the second, from the year 1601.
    // 11644473600 seconds lie between that and 1970, where the file system's clock starts.
    EXPECT_EQ(time / 10000000, uint64_t(unixSeconds.count()) + 11644473600u) << "seconds since 1601";
    fs::remove(clip);
    EXPECT_EQ(bridge.GetItemInfo(0, 0, zqkeb::KEB_INFO_WRITE_TIME, &time, &size), E_FAIL);
}

// With the render switch on, an object goes as the movie shows it when the
// movie alters it: by its sound level, an effect or a turn; a picture with
// its own description file beside it keeps the flag it was given. A file
// alone follows the switch.
TEST_F(AlbumMovieTest, TheRenderSwitchSendsWhatTheMovieAltersAsTheMovieShowsIt)
{
    const MediaReaders readers;
    ASSERT_TRUE(readers.created);
    IndexClipMovie movie;
    ASSERT_TRUE(movie.Make(m_dir.Path().string(), 50, 25, 44100));
    ProjektInfo* project = movie.Project();
    PlayListEntry& clip = movie.clip.object;
    // The switch is part of the program's settings, so the flags are put back however the test
    // ends.
    struct FlagsBack {
        uint32_t flags = SaveSampleBase.Flags;
        ~FlagsBack() { SaveSampleBase.Flags = flags; }
    } back;
    // Starts from the saved flags each time and changes one bit, so the other settings stay as
    // they were.
    const auto setSwitch = [&](bool on) {
        SaveSampleBase.Flags = on ? back.flags | (1u << 23) : back.flags & ~(1u << 23);
    };
    // Uses a fresh bridge for each question, because the decision is made when the object is added
    // and then kept with the item.
    const auto objectRendered = [&] {
        COrvexKeb bridge(0);
        bridge.AddObject(project, &clip, 0, 0);
        EXPECT_EQ(bridge.ItemCount(), 1u);
        return bridge.ItemCount() == 1 && bridge.GetItem(0, 0)->render;
    };
    setSwitch(true);
    // The switch alone changes nothing: an object the movie leaves as it is still goes as its
    // file.
    EXPECT_FALSE(objectRendered()) << "as in its file";
    const int32_t volume = clip.ple_Volume;
    const CEffFlags effects = clip.ple_FXActive;
    const uint32_t fxFlags = clip.ple_FXFlags;
    const struct {
        const char* change;
        void (*apply)(PlayListEntry&);
    } changes[] = {
        {"quieter", [](PlayListEntry& o) { o.ple_Volume = 0x8000; }},
        {"an effect", [](PlayListEntry& o) { o.ple_FXActive = CEffFlags::FromFlagNumber(10); }},
        {"a quarter turn", [](PlayListEntry& o) { o.ple_FXFlags |= 1; }},
        {"half a turn", [](PlayListEntry& o) { o.ple_FXFlags |= 2; }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        change.apply(clip);
        setSwitch(true);
        EXPECT_TRUE(objectRendered());
        EXPECT_TRUE(COrvexKeb::NeedsRendering(project, &clip));
        EXPECT_FALSE(COrvexKeb::NeedsRendering(nullptr, &clip));
        EXPECT_FALSE(COrvexKeb::NeedsRendering(project, nullptr));
        // The object is still altered, but with the switch off it goes as its file all the same.
        setSwitch(false);
        EXPECT_FALSE(objectRendered());
        // The three values are put back after each change, so the next one is judged by itself and
        // not together with those before.
        clip.ple_Volume = volume, clip.ple_FXActive = effects, clip.ple_FXFlags = fxFlags;
    }

    // A picture passes with anti-flicker or anti-cropping alone.
    setSwitch(true);
    const uint32_t media = clip.ple_SI->si_MediaFlags;
    // Makes the clip count as a picture by adding the flag to its track; the flags are restored
    // after the checks.
    clip.ple_SI->si_MediaFlags = media | MF_PICTURE;
    const CEffFlags dynamic = clip.ple_DynamicFX;
    for (const int effect : {77, 84}) {
        clip.ple_DynamicFX = CEffFlags::FromFlagNumber(effect);
        EXPECT_FALSE(COrvexKeb::NeedsRendering(project, &clip)) << effect;
    }
    // Another effect in the same place does need rendering, so it is the two numbers above that
    // are let through, not dynamic effects as such.
    clip.ple_DynamicFX = CEffFlags::FromFlagNumber(10);
    EXPECT_TRUE(COrvexKeb::NeedsRendering(project, &clip));
    clip.ple_DynamicFX = dynamic;
    clip.ple_SI->si_MediaFlags = media;

    // A picture over the altered object: rendered, unless its description
    // file says how it looks.
    clip.ple_FXFlags |= 1;
    setSwitch(true);
    TempDir dir;
    COrvexKeb::_TExtPicInfo picture;
    picture.project = project;
    picture.object = &clip;
    picture.sourceName = NoisyPicture(dir, "Gita/sole.jpg", 64, 48);
    COrvexKeb bridge(0);
    bridge.AddItem(picture, true, 0, 0);
    WriteFileText((dir.Path() / "Gita/sole.jpx").string(), "[Description]\nComment=Commento\n");
    // The same picture is added before and after its description file is written, so the file is
    // the one difference between the two items.
    bridge.AddItem(picture, true, 0, 0);
    // The turn is taken back before the items are looked at. They keep the decision made when they
    // were added.
    clip.ple_FXFlags = fxFlags;
    ASSERT_EQ(bridge.ItemCount(), 2u);
    EXPECT_TRUE(bridge.GetItem(0, 0)->render);
    EXPECT_FALSE(bridge.GetItem(0, 1)->render);
    for (const bool on : {false, true}) {
        setSwitch(on);
        COrvexKeb files(0);
        files.AddFile("/m/Musica/song.mp3", true, 0);
        ASSERT_EQ(files.ItemCount(), 1u);
        // A file has no object the movie could have altered, so the switch by itself decides.
        EXPECT_EQ(files.GetItem(0, 0)->render, on);
    }
}
