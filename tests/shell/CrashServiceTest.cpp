// The next start after a crash: the decision whether to offer anything, on
// real file times; the dialog with its layouts and the restore; the report
// zipped and sent to a loopback server.
#include "ConfigTestFixture.h"
#include "DialogScripts.h"
#include "LoopbackServer.h"

#include "shell/CrashGuard.h"
#include "shell/CrashService.h"

#include "audio/SampleBase.h"
#include "core/HeadlessUiSink.h"
#include "core/InstallationFiles.h"
#include "core/PathNames.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/WinApp.h"
#include "platform/profile/Profile.h"
#include "projectfiles/ProjectLoader.h"
#include "shell/ReqZQGUI.h"
#include "ResourceIds.h"
#include "listeners/ViewServices.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/time.h>
#include <unistd.h>
#include "TestSupport.h"

using namespace tev::test;

namespace {

// A disc project file as the loader recognises it: RIFF QOWA with an MVPH chunk.
void WriteDiscProjectFile(const std::string& path)
{
    // The smallest file the loader takes for a disc project: a RIFF header, the form type QOWA and
    // one MVPH chunk with four bytes of content.
    std::string data = "RIFF";
    // Appends a 32-bit value low byte first, as RIFF sizes are stored; 16 becomes the bytes 10 00
    // 00 00.
    const auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data += char((v >> (8 * i)) & 0xFF);
    };
    // The RIFF size counts what follows it: 4 bytes of form type, 8 of chunk header and 4 of
    // content, 16 in all.
    word(4 + 8 + 4);
    data += "QOWAMVPH";
    word(4);
    data += "disc";
    WriteFileText(path, data);
}

// Sets access and modification time to the same whole second, so that a test can place a file
// before or after the recorded check time without waiting.
void SetModified(const std::string& path, time_t time)
{
    const timeval times[2] = {{time, 0}, {time, 0}};
    utimes(path.c_str(), times);
}

std::unique_ptr<ProjektInfo> g_opened;
std::string g_projectFolder;
ProjektInfo* OpenDisc(const char* path, DWORD)
{
    // Stands in for the real opener: it makes an empty disc project that carries the name and
    // folder of the path it was given, so a test can tell what the restore changed afterwards.
    g_opened = std::make_unique<ProjektInfo>();
    g_opened->pi_Kind = PROJEKT_KIND_DISC;
    SetDiscProjectName(g_opened.get(), GetFileNameString(path).c_str());
    SetDiscProjectFolder(g_opened.get(), GetDirectoryString(path).c_str());
    // Marked as named on purpose: the restore has to clear this, and a project that started at 0
    // could not show that it did.
    SetProjectNamed(g_opened.get(), 1);
    return g_opened.get();
}
std::string ProjectFolder() { return g_projectFolder; }

// The program's requester, answered with its default button and counted.
class DefaultAnswers : public IRequesterAnswers {
public:
    // Returning nothing leaves the box to its default button. A box can ask for several rounds, so
    // it is recorded in round 0 only and counts once however long it stays open.
    std::optional<RequesterAction> NextAction(const CReqZQGUI& box, int round) override
    {
        if (round == 0) {
            ++shown;
            icons.push_back(box.GetIconId());
            checks.push_back((box.GetStyle() & ReqStyle::Check) != 0);
        }
        return std::nullopt;
    }
    int shown = 0;
    std::vector<UINT> icons;
    std::vector<bool> checks;
};

// Gives each test an installed program with a crash folder and replaces the services the restore
// calls, so that opening a project and finding the project folder need no running program. The
// hooks are global; TearDown takes them back.
class CrashServiceTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        m_crash = GetCrashFolder(true);
        // The import controller tells a disc project file from others.
        ASSERT_NE(CreateImportController(), nullptr);
        // Cleared here and again in TearDown, so that file information cached in one test cannot
        // answer for a file of the same name in another.
        ClearImportFileInfoCache();
        g_projectFolder = Root("projects/");
        GetDiscServices().OpenDiscProject = OpenDisc;
        GetSettingsServices().GetProjectFolder = ProjectFolder;
        // The previous answers are kept because m_answers dies with the fixture; the global
        // pointer must not outlive it.
        m_answersBefore = SetRequesterAnswers(&m_answers);
    }
    void TearDown() override
    {
        SetRequesterAnswers(m_answersBefore);
        GetDiscServices().OpenDiscProject = nullptr;
        GetViewServices().OpenProjectInteractive = nullptr;
        GetSettingsServices().GetProjectFolder = nullptr;
        // The project goes only after the hooks that hand it out are removed.
        g_opened.reset();
        DestroyImportController();
        ClearImportFileInfoCache();
        InstalledProgramTest::TearDown();
    }
    void WriteService(const std::string& text) { WriteFileText(m_crash + "CrashService.ini", text); }
    // Reads the check time as raw text, so that rows can compare it exactly. A missing key reads
    // the same before and after a check, so the "not rewritten" comparison also holds for a row
    // without one.
    std::string CheckTime()
    {
        char value[64] = {};
        GetPrivateProfileString("System", "lastCrashDirectoryCheck", "", value, sizeof value,
                                (m_crash + "CrashService.ini").c_str());
        return value;
    }

    std::string m_crash;
    DefaultAnswers m_answers;
    IRequesterAnswers* m_answersBefore = nullptr;
    HeadlessUiSink m_sink;
    // Declared after m_sink and therefore destroyed before it: the scope ends while the sink it
    // refers to still exists.
    UiSinkScope m_scope{m_sink};
};

// Adds what the real dialogs need beyond the base fixture: the skin pictures in the program folder
// and a visible main window known to the application.
class CrashServiceDialogTest : public CrashServiceTest {
protected:
    void SetUp() override
    {
        CrashServiceTest::SetUp();
        // A link to the skin in the source tree instead of a copy; it needs the program folder
        // that the base SetUp has prepared.
        std::filesystem::create_directory_symlink(tev::test::SourceDir() + "/resources/skin",
                                                  m_dir.Path() / "prog/Bitmaps");
        ASSERT_TRUE(m_main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
    }
    void TearDown() override
    {
        // The application forgets the window before it is destroyed, so m_pMainWnd never points at
        // a dead one.
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        CrashServiceTest::TearDown();
    }
    CWinApp m_app{"crash"};
    CWnd m_main;
};

// A control the layout lacks counts as hidden. IsWindowVisible also looks at the parents, so the
// answer means something only while the dialog is on screen, which is why the scripts ask from
// inside DoModal.
bool Shown(CWnd& dialog, int id)
{
    CWnd* control = dialog.GetDlgItem(id);
    return control && control->IsWindowVisible();
}

} // namespace

TEST_F(CrashServiceTest, OfferedOnlyForSomethingNewerThanTheLastCheck)
{
    const time_t now = time(nullptr);
    const std::string log = m_crash + "Crash.log", rescue = m_crash + "Urlaub_Crash_05032027_140709.MFI";
    // Past lies between the two log ages used below: a log 6000 seconds old is older than the
    // check, one 100 seconds old is newer. The wide gaps keep a slow run from changing any row.
    const std::string past = std::to_string(now - 5000), future = std::to_string(now + 5000);
    // Each row is one state of the crash folder together with its CrashService.ini. The row
    // without CrashServiceVersion shows that a new log alone is not enough; the one with a check
    // time of 0 shows that even an old log counts when nothing was checked before.
    const struct {
        const char* what;
        bool withLog;
        time_t logTime;
        bool withRescue;
        std::string service; // CrashService.ini
        bool offered;
    } rows[] = {
        {"nothing there", false, 0, false, "[System]\nCrashServiceVersion=1\n", false},
        {"log older than the check", true, now - 6000, false,
         "[System]\nCrashServiceVersion=1\nlastCrashDirectoryCheck=" + past + "\n", false},
        {"new log, no version", true, now - 100, false, "[System]\nlastCrashDirectoryCheck=" + past + "\n", false},
        {"new log", true, now - 100, false, "[System]\nCrashServiceVersion=1\nlastCrashDirectoryCheck=" + past + "\n",
         true},
        {"never checked", true, now - 6000, false, "[System]\nCrashServiceVersion=1\nlastCrashDirectoryCheck=0\n",
         true},
        {"old log, new rescue", true, now - 6000, true,
         "[System]\nCrashServiceVersion=1\nlastCrashDirectoryCheck=" + past + "\n", true},
        {"rescue older than the check", false, 0, true,
         "[System]\nCrashServiceVersion=1\nlastCrashDirectoryCheck=" + future + "\n", false},
    };
    for (const auto& row : rows) {
        // The rows share one folder, so files of the previous row must go first or they would
        // count for this one.
        std::filesystem::remove(log);
        std::filesystem::remove(rescue);
        WriteService(row.service);
        if (row.withLog) {
            WriteFileText(log, "report");
            SetModified(log, row.logTime);
        }
        // The rescue file keeps the time of writing, which is newer than the past check and older
        // than the future one.
        if (row.withRescue)
            WriteDiscProjectFile(rescue);
        const std::string before = CheckTime();
        m_sink.Clear();
        // Without a window the sink is asked; its first button restores.
        EXPECT_EQ(CheckCrashAtStartup(), row.offered && row.withRescue ? CRASH_PROJECT_RESTORED : 0u) << row.what;
        const std::string after = CheckTime();
        // A log alone gives the result 0 and no two-button question, just like no offer at all.
        // The rewritten check time is what tells the two apart.
        if (row.offered) {
            EXPECT_NE(after, before) << row.what;
            // Five seconds of tolerance, as the clock runs on between the check and this
            // comparison.
            EXPECT_LE(std::abs(std::atoll(after.c_str()) - (long long)time(nullptr)), 5) << row.what;
        } else {
            EXPECT_EQ(after, before) << row.what << ": the check time is not rewritten";
        }
        EXPECT_EQ(m_sink.Events(UiEventKind::TwoButtons).size(), row.offered && row.withRescue ? 1u : 0u) << row.what;
    }
}

TEST_F(CrashServiceTest, NewestUsableRescueFileAndItsRestore)
{
    // Three things that match by extension only: an empty file, plain text and a folder. The
    // search has to look at the content and skip all of them.
    WriteFileText(m_crash + "Empty.MFI", "");
    WriteFileText(m_crash + "Text.MFI", "not a project");
    std::filesystem::create_directory(m_crash + "Folder.MFI");
    EXPECT_EQ(FindNewestRescueFile(), "") << "no usable project file";
    WriteDiscProjectFile(m_crash + "Urlaub_Crash_05032027_140709.MFI");
    EXPECT_EQ(FindNewestRescueFile(), m_crash + "Urlaub_Crash_05032027_140709.MFI");

    // The restore cuts "_Crash_" with the date and time from the name and keeps the extension, so
    // Urlaub_Crash_05032027_140709.MFI becomes Urlaub.MFI. The project also moves to the project
    // folder, counts as not yet named, and its rescue file is deleted.
    ASSERT_TRUE(RestoreRescuedProject(m_crash + "Urlaub_Crash_05032027_140709.MFI"));
    EXPECT_STREQ(GetDiscProjectName(g_opened.get()), "Urlaub.MFI");
    EXPECT_EQ(std::string(GetDiscProjectFolder(g_opened.get())), Root("projects/"));
    EXPECT_EQ(IsProjectNamed(g_opened.get()), 0);
    EXPECT_FALSE(std::filesystem::exists(m_crash + "Urlaub_Crash_05032027_140709.MFI"));

    // A file that cannot be opened changes nothing.
    GetDiscServices().OpenDiscProject = nullptr;
    // With no opener set the restore must fail and leave the rescue file in place, since deleting
    // it would lose the rescued work.
    WriteDiscProjectFile(m_crash + "Other.MFI");
    EXPECT_FALSE(RestoreRescuedProject(m_crash + "Other.MFI"));
    EXPECT_TRUE(std::filesystem::exists(m_crash + "Other.MFI"));
}

// A rescued movie comes back under its name before the crash, as a movie
// file of the project folder.
TEST_F(CrashServiceTest, ARestoredMovieTakesItsNameBeforeTheCrash)
{
    GetViewServices().OpenProjectInteractive = [](const char* path) {
        g_opened = std::make_unique<ProjektInfo>();
        g_opened->pi_Kind = PROJEKT_KIND_VIP;
        std::snprintf(g_opened->pi_FileName, sizeof g_opened->pi_FileName, "%s", GetFileNameString(path).c_str());
        return g_opened.get();
    };
    const std::string rescue = m_crash + "Urlaub_Crash_05032027_140709.MVM";
    WriteFileText(rescue, "movie");
    ASSERT_TRUE(RestoreRescuedProject(rescue));
    EXPECT_STREQ(g_opened->pi_FileName, "Urlaub.MVM");
    EXPECT_EQ(std::string(g_opened->pi_DirName), Root("projects/"));
    EXPECT_FALSE(std::filesystem::exists(rescue));
}

// The movies the restored disc project shows are saved into the project
// folder too, never into the crash folder where old rescue files go.
TEST_F(CrashServiceTest, TheShownMoviesOfARestoredDiscProjectMoveToTheProjectFolder)
{
    // This test needs real projects that the restore can find, so the model services and the audio
    // engine run for its duration.
    InstallModelServices();
    InstallAudioEngineLinks();
    ASSERT_EQ(InitAudioEngine(), 1);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_VIP;
    ProjektInfo* shown = CreateProjekt(&params, 0);
    ProjektInfo* unshown = CreateProjekt(&params, 0);
    ASSERT_TRUE(shown && unshown);
    // Both movies start in the crash folder; the view set below is the only difference between
    // them that the restore can go by.
    for (ProjektInfo* movie : {shown, unshown})
        std::snprintf(movie->pi_DirName, sizeof movie->pi_DirName, "%s", m_crash.c_str());
    int view = 0; // any window stands for the movie's view
    shown->pi_View = &view;
    WriteDiscProjectFile(m_crash + "Urlaub_Crash_05032027_140709.MFI");
    const bool restored = RestoreRescuedProject(m_crash + "Urlaub_Crash_05032027_140709.MFI");
    // The view is taken off before the shutdown because it points at a local int and not at a
    // window.
    shown->pi_View = nullptr;
    // Copied out now, so that the checks below do not read the projects after the engine and the
    // services are gone.
    const std::string shownFolder = shown->pi_DirName, unshownFolder = unshown->pi_DirName;
    ExitAudioEngine();
    RemoveAudioEngineLinks();
    RemoveModelServices();
    // Checked only after the shutdown: a failed ASSERT leaves the function at once and would skip
    // it.
    ASSERT_TRUE(restored);
    EXPECT_EQ(shownFolder, Root("projects/"));
    EXPECT_EQ(unshownFolder, m_crash) << "a movie without a view is not the project's";
}

TEST_F(CrashServiceDialogTest, LayoutsFollowWhatIsThereAndRestoreRenames)
{
    const std::string rescue = m_crash + "Urlaub_Crash_05032027_140709.MFI";
    WriteDiscProjectFile(rescue);
    // No log path, only a rescue file: this combination selects the small layout.
    Scripted<CCrashServiceDialog> small("", rescue, nullptr);
    // Both start with the opposite of what is expected, so a script that never ran makes the test
    // fail.
    bool logShown = true, restoreShown = false;
    small.script = [&](Scripted<CCrashServiceDialog>& d) {
        logShown = Shown(d, IDC_CRASHSVC_SEND) || Shown(d, IDC_CRASHSVC_LOG_GROUP);
        restoreShown = Shown(d, IDC_CRASHSVC_RESTORE);
        Screenshot(d.m_hWnd, "crash-service-small");
        // Clicked like a user would, so the path from the button to the restore is tested too and
        // not just the function behind it.
        d.GetDlgItem(IDC_CRASHSVC_RESTORE)->SendMessage(BM_CLICK, 0, 0);
        d.EndDialog(IDOK);
    };
    small.DoModal();
    EXPECT_STREQ(small.LayoutFileName(), "CCrashServiceDialogSmall.ini");
    EXPECT_FALSE(logShown);
    EXPECT_TRUE(restoreShown);
    EXPECT_EQ(small.m_Result, CRASH_PROJECT_RESTORED);
    // The notice that the project came back, over the dialog.
    EXPECT_EQ(m_answers.icons, std::vector<UINT>{32516}) << "one notice with the information icon";
    EXPECT_EQ(m_answers.checks, std::vector<bool>{true}) << "it offers not to show it again";
    EXPECT_FALSE(std::filesystem::exists(rescue));
    ASSERT_TRUE(g_opened);
    EXPECT_STREQ(GetDiscProjectName(g_opened.get()), "Urlaub.MFI");

    WriteFileText(m_crash + "Crash.log", "report");
    // The reverse case. The flags still hold the opposite values from the first dialog, so they
    // again prove that this script ran.
    Scripted<CCrashServiceDialog> onlyLog(m_crash + "Crash.log", "", nullptr);
    onlyLog.script = [&](Scripted<CCrashServiceDialog>& d) {
        logShown = Shown(d, IDC_CRASHSVC_SEND);
        restoreShown = Shown(d, IDC_CRASHSVC_RESTORE) || Shown(d, IDC_CRASHSVC_PROJECT_TEXT1);
        d.EndDialog(IDOK);
    };
    onlyLog.DoModal();
    EXPECT_TRUE(logShown);
    EXPECT_FALSE(restoreShown);

    // "Visualizza protocollo errore" hands the log, as one argument, to the
    // desktop's opener on the path.
    const std::string bin = Root("bin");
    std::filesystem::create_directories(bin);
    WriteFileText(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + Root("opened.txt") + ".new\"\nmv \"" +
                                         Root("opened.txt") + ".new\" \"" + Root("opened.txt") + "\"\n");
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Put in front of the old path, so this opener is found before one the system may have, while
    // the shell tools it uses stay reachable.
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    EXPECT_EQ(FindTextViewer(), bin + "/xdg-open");
    onlyLog.OnViewLog();
    setenv("PATH", path.c_str(), 1);
    // The opener runs on its own, so its output is awaited for up to 200 times 20 ms, four
    // seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(Root("opened.txt")); ++i)
        usleep(20000);
    EXPECT_EQ(ReadFileText(Root("opened.txt")), m_crash + "Crash.log|");

    // Written again, as the restore in the first dialog deleted it.
    WriteDiscProjectFile(rescue);
    Scripted<CCrashServiceDialog> both(m_crash + "Crash.log", rescue, nullptr);
    both.script = [&](Scripted<CCrashServiceDialog>& d) {
        logShown = Shown(d, IDC_CRASHSVC_SEND);
        restoreShown = Shown(d, IDC_CRASHSVC_RESTORE);
        Screenshot(d.m_hWnd, "crash-service");
        d.EndDialog(IDOK);
    };
    both.DoModal();
    EXPECT_STREQ(both.LayoutFileName(), "CCrashServiceDialog.ini");
    EXPECT_TRUE(logShown && restoreShown);
}

TEST_F(CrashServiceDialogTest, ReportIsZippedAndSentToTheConfiguredAddress)
{
    // The folder where the server leaves what it receives: the request lines in requests.txt and
    // the archive as CrashLog.zip.
    TempDir received;
    LoopbackServer server(
        {PythonInterpreter(), tev::test::SourceDir() + "/tests/shell/upload_server.py", received.Path()});
    ASSERT_GT(server.Port(), 0);
    ASSERT_TRUE(WriteInstallationString(0x3000B, "WEB", "CrashLogDestination", server.Url("/crash/upload").c_str()));
    // The module name contains a space and an ampersand on purpose. Unencoded, the ampersand would
    // end the value and start a new field; in the address they must appear as %20 and %26.
    WriteService("[System]\nlastCrashModule=lib video&audio.so\nlastCrashAddress=0x00401000\nCrashServiceVersion=1\n");
    WriteFileText(m_crash + "Crash.log", "the report");

    const std::string address = BuildCrashUploadUrl();
    // A search backwards from position 0 can match only there, so this asks whether the address
    // starts with the configured one.
    EXPECT_EQ(address.rfind(server.Url("/crash/upload?progname="), 0), 0u) << address;
    EXPECT_NE(address.find("&modulename=lib%20video%26audio.so&moduleaddress=0x00401000"), std::string::npos)
        << address;

    // "Invia" with a description: the log and the notice in one archive.
    Scripted<CCrashServiceDialogSend> send(m_crash + "Crash.log", nullptr);
    send.script = [&](Scripted<CCrashServiceDialogSend>& d) {
        // Quotes, a line break and an accented letter must reach the archive byte for byte; the
        // comparison with the unpacked text below depends on it.
        d.SetDlgItemText(IDC_CRASHSVC_NOTICE, "Ho premuto \"Esporta\"\r\ne poi è crollato.");
        Screenshot(d.m_hWnd, "crash-service-send");
        d.OnOK();
    };
    EXPECT_EQ(send.DoModal(), IDOK);
    EXPECT_EQ(send.m_Sent, 1);
    const std::string requests = ReadFileText(received / "requests.txt");
    // The fields must arrive in exactly this order, checked by comparing where each one first
    // occurs in the request.
    const size_t order[] = {requests.find("progname="), requests.find("&versioninfo="), requests.find("&language="),
                            requests.find("&modulename="), requests.find("&moduleaddress=")};
    for (size_t i = 0; i < 5; ++i) {
        // Needed besides the order check: npos is the largest value, so a missing field would
        // otherwise pass as coming after the one before it.
        EXPECT_NE(order[i], std::string::npos) << requests;
        if (i) {
            EXPECT_GT(order[i], order[i - 1]) << requests;
        }
    }
    // Unpacked with Python's zipfile, so the archive is judged by a reader independent of the code
    // that wrote it.
    const CommandResult members = RunCommand(
        {PythonInterpreter(), "-c",
         "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nfor n in z.namelist(): print(n, z.read(n).decode())",
         received / "CrashLog.zip"});
    EXPECT_EQ(members.output, "Crash.log the report\nUserNotice.txt Ho premuto \"Esporta\"\r\ne poi è crollato.\n");
    // Archive and notice are only working files in the crash folder and must be gone after
    // sending.
    EXPECT_FALSE(std::filesystem::exists(m_crash + "CrashLog.zip"));
    EXPECT_FALSE(std::filesystem::exists(m_crash + "UserNotice.txt"));
    EXPECT_NE(m_sink.Events(UiEventKind::Box).back().text.find("inviato con successo"), std::string::npos);

    // An empty description sends the log alone.
    std::filesystem::remove(received / "CrashLog.zip");
    // SendReport is called directly, without showing the dialog.
    CCrashServiceDialogSend plain(m_crash + "Crash.log", nullptr);
    EXPECT_TRUE(plain.SendReport(""));
    const CommandResult alone = RunCommand({PythonInterpreter(), "-c",
                                            "import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).namelist())",
                                            received / "CrashLog.zip"});
    EXPECT_EQ(alone.output, "['Crash.log']\n");
}

TEST_F(CrashServiceTest, RefusedUploadLeavesTheReportAndSaysSo)
{
    TempDir received;
    LoopbackServer server(
        {PythonInterpreter(), tev::test::SourceDir() + "/tests/shell/upload_server.py", received.Path(), "500"});
    ASSERT_GT(server.Port(), 0);
    ASSERT_TRUE(WriteInstallationString(0x3000B, "WEB", "CrashLogDestination", server.Url("/up").c_str()));
    WriteFileText(m_crash + "Crash.log", "the report");
    // One dialog object serves both attempts below; it is never shown.
    CCrashServiceDialogSend send(m_crash + "Crash.log", nullptr);
    EXPECT_FALSE(send.SendReport("notice"));
    EXPECT_NE(m_sink.Events(UiEventKind::Box).back().text.find("Impossibile inviare"), std::string::npos);
    // After a failed upload the log has to stay, so that it can be sent again, while the notice
    // written for the archive is still cleaned up.
    EXPECT_TRUE(std::filesystem::exists(m_crash + "Crash.log"));
    EXPECT_FALSE(std::filesystem::exists(m_crash + "UserNotice.txt"));

    // Anything but http and https is never contacted.
    ASSERT_TRUE(WriteInstallationString(0x3000B, "WEB", "CrashLogDestination", "file:///etc/passwd"));
    EXPECT_FALSE(send.SendReport(""));
}
