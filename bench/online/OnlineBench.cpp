// The online roads that move many bytes, each against a tool doing the
// same in the same run: a 500 MB download sent in chunks, taken by the
// catalogue's page view and written through its stream (against curl -o);
// a package of 2,000 files (300 MB) installed by its task.ini (against
// unzip); and 200 album media of 250 KB (50 MB) downloaded by the album
// dialog's run (against one curl fetching the same 200 addresses).
// Everything lives in memory (/dev/shm) when it can: the disk of a shared
// machine would measure its neighbours.
#include "AlbumSyncRows.h"
#include "ConfigTestFixture.h"
#include "DialogSteps.h"
#include "InstalledSkin.h"
#include "LoopbackServer.h"
#include "ResourceIds.h"
#include "TestSupport.h"

#include "core/HeadlessUiSink.h"
#include "online/AlbumSyncDialog.h"
#include "online/ContentBrowser.h"
#include "online/ContentPackages.h"
#include "online/OnlineHelpers.h"
#include "online/PageView.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "shell/ProgramIni.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

namespace fs = std::filesystem;
using namespace tev::test;

namespace {

// Each benchmark sets up a fresh installed program in a temporary folder, prepares its data, and
// hands two lambdas to OnlineBestRatio: the program's own road and the tool's. The ratio goes into
// a counter beside a fixed "limit" counter; nothing here compares the two. The own lambdas delete
// their earlier result first, so each turn does the full work, and the two that use windows pump
// messages while they wait. After the timing the files left by the last turn are counted or
// measured, and an incomplete result marks the run as skipped with an error. One iteration is
// enough because the repeats happen inside OnlineBestRatio.
struct OnlineBenchApp : CWinApp, CProgramIni {};

// The installed program of the online tests, set up outside a test.
struct OnlineBenchProgram : InstalledProgramTest {
    // No test runner drives this fixture, so the constructor and destructor make the SetUp and
    // TearDown calls. The program therefore lasts as long as the local object in a benchmark.
    OnlineBenchProgram() { SetUp(); }
    ~OnlineBenchProgram() override { TearDown(); }
    // The empty override only makes the fixture a class that can be created directly.
    void TestBody() override {}
    const fs::path& Folder() const { return m_dir.Path(); }
    const std::string& Content() const { return m_content; }
};

double OnlineWallSeconds()
{
    // Only differences between two of these values mean anything; the steady clock has no fixed
    // starting date and does not jump when the system time is set.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void UseMemoryForTemporaries()
{
    // This changes the environment of the whole process and of the tools it starts later, so the
    // benchmarks call it before they create their program folder. Without /dev/shm, TMPDIR stays
    // as it was.
    if (fs::is_directory("/dev/shm"))
        setenv("TMPDIR", "/dev/shm", 1);
}

// The best of a few turns of each, taken alternately; the best times
// themselves go to `seconds` when given (own, then the reference's).
template <class Own, class Reference>
double OnlineBestRatio(Own own, Reference reference, int turns = 3, std::pair<double, double>* seconds = nullptr)
{
    // The starting values are far longer than a real turn, so the first turn replaces both.
    double bestOwn = 1e9, bestReference = 1e9;
    for (int turn = 0; turn < turns; ++turn) {
        // The reference runs first in each turn. The two minima may come from different turns: own
        // times of 2.4, 2.0 and 2.2 s against 2.5, 2.6 and 2.7 s give 2.0 / 2.5 = 0.8, and a value
        // below 1 means the own road was faster.
        double t0 = OnlineWallSeconds();
        reference();
        bestReference = std::min(bestReference, OnlineWallSeconds() - t0);
        t0 = OnlineWallSeconds();
        own();
        bestOwn = std::min(bestOwn, OnlineWallSeconds() - t0);
    }
    if (seconds)
        *seconds = {bestOwn, bestReference};
    return bestOwn / bestReference;
}

void BM_ChunkedDownload(benchmark::State& state)
{
    UseMemoryForTemporaries();
    OnlineBenchProgram program;
    OnlineBenchApp app;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    const fs::path received = program.Folder() / "received";
    fs::create_directories(received / "catalogue");
    const fs::path offered = received / "catalogue/Grande.WMV";
    // With sh -c the argument after the script becomes $0, so the path reaches the shell as one
    // quoted word. 524288000 is 500 * 1024 * 1024.
    RunCommand({"sh", "-c", "head -c 524288000 /dev/urandom > \"$0\"", offered.string()});
    LoopbackServer server({PythonInterpreter(), SourceDir() + "/tests/support/online_server.py", received.string()});
    // The size check catches a file cut short, for instance because the memory file system was
    // full.
    if (server.Port() <= 0 || fs::file_size(offered) != 524288000u) {
        state.SkipWithError("no service or no file to offer");
        return;
    }
    // The configuration can only be written once the server runs, since the service address
    // contains its port.
    WriteFileText(program.Folder() / "prog/Install.cfg",
                  "[install]\nUserShareConfigAndData=0\n[WEB]\nProgName=TestProg\nServiceBaseURL=" + server.Url("") +
                      "\n");
    app.SetProgramIniPath((program.Folder() / "prog/tev4.ini").c_str());
    EnsureDownloadRoot();
    const std::string address = server.Url("/brinlo/files/Grande.WMV?chunked=1");
    CZqBrinlo dialog(nullptr, kBrinloDialogId);
    HWND parent = CreateWindowEx(0, "STATIC", "catalogue", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                 nullptr);
    zqkeb::IWebBrowser2* browser = nullptr;
    RECT area{0, 0, 800, 600};
    // The chain stops at the first failure, so Create and SetDownloadFilter are not reached
    // without a browser.
    if (FAILED(MakePageBrowser(zqkeb::IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) ||
        FAILED(browser->Create(&dialog, parent, &area, 0)) ||
        FAILED(browser->SetDownloadFilter("application/octet-stream", "http"))) {
        state.SkipWithError("no page view");
        return;
    }
    const fs::path landed = fs::path(GetTargetFolderForFile("Grande.WMV")) / "Grande.WMV";
    const auto own = [&] {
        // The file's presence is what ends the wait below, so the one from the previous turn has
        // to go first; otherwise the loop would end at once and time nothing.
        fs::remove(landed);
        browser->Navigate(address.c_str());
        while (!fs::exists(landed)) {
            PumpPendingMessages();
            // Wakes for a new message or after 5 ms, so the landed file is noticed soon even when
            // no message announces it.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
    };
    const fs::path copied = program.Folder() / "curl.WMV";
    // The address is the same one, with its chunked query, so both sides receive the same kind of
    // reply.
    const auto curl = [&] { RunCommand({"curl", "-s", "-o", copied.string(), address}); };
    for (auto _ : state)
        state.counters["vs_curl"] = OnlineBestRatio(own, curl);
    state.counters["limit"] = 1.2;
    if (fs::file_size(landed) != fs::file_size(offered))
        state.SkipWithError("the download is not whole");
    browser->Quit();
    browser->Release();
    DestroyWindow(parent);
}
BENCHMARK(BM_ChunkedDownload)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PackageInstall(benchmark::State& state)
{
    UseMemoryForTemporaries();
    OnlineBenchProgram program;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    const fs::path package = program.Folder() / "Grande.MTP";
    // 2,000 files of 150 KiB that do not shrink, and the script that
    // unpacks them into the content folder.
    const std::string script =
        "import os, sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    z.writestr('task.ini', '[start]\\ncount=1\\nitem1=p\\n[p]\\ncount=1\\ntask1=t1\\n"
        "[t1]\\ntask=Deflate\\nsource=Grande/*\\ntarget=#installdir#\\\\\\n')\n"
        "    for i in range(2000):\n"
        "        z.writestr('Grande/%04d.bin' % i, os.urandom(153600), zipfile.ZIP_DEFLATED)\n";
    // With -c, Python puts the first argument after the script into sys.argv[1], here the package
    // path. Building the package stays outside the timing.
    if (RunCommand({PythonInterpreter(), "-c", script, package.string()}).exitCode != 0) {
        state.SkipWithError("no package");
        return;
    }
    const fs::path installed = fs::path(program.Content()) / "Grande";
    const auto own = [&] {
        // Removing the old files counts in the measured time, as it does in the unzip lambda, so
        // both sides carry the same extra work.
        fs::remove_all(installed);
        InstallContentPackage(package.c_str(), nullptr);
    };
    const fs::path unzipped = program.Folder() / "unzipped";
    const auto unzip = [&] {
        fs::remove_all(unzipped);
        // -o overwrites without asking, so unzip cannot stop at a prompt, and -q spares it the
        // listing of 2,000 names.
        RunCommand({"unzip", "-q", "-o", package.string(), "-d", unzipped.string()});
    };
    for (auto _ : state)
        state.counters["vs_unzip"] = OnlineBestRatio(own, unzip);
    state.counters["limit"] = 1.5;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(installed))
        files += entry.is_regular_file() ? 1 : 0;
    if (files != 2000)
        state.SkipWithError("the package did not install whole");
}
BENCHMARK(BM_PackageInstall)->Iterations(1)->Unit(benchmark::kSecond);

void PumpUntilOnline(const std::function<bool()>& condition)
{
    // The condition is tested before any message is pumped, so one that already holds returns at
    // once. There is no time limit: it has to come true through the messages handled here or
    // through another thread.
    while (!condition()) {
        PumpPendingMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// The files of a folder that have the given size.
int FilesOfSize(const fs::path& folder, uintmax_t size)
{
    int files = 0;
    // With the error code a missing folder gives an empty iteration and a count of 0, which the
    // caller then reports as an incomplete download.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        files += entry.is_regular_file() && entry.file_size() == size ? 1 : 0;
    return files;
}

void BM_AlbumMediaDownload(benchmark::State& state)
{
    // The server gets the same two numbers as arguments, so the counts and sizes checked at the
    // end match what it was asked to offer.
    constexpr int kMedia = 200, kMediaBytes = 256000;
    UseMemoryForTemporaries();
    OnlineBenchProgram program;
    OnlineBenchApp app;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    LoopbackServer server({PythonInterpreter(), SourceDir() + "/tests/explorer/library/album_server.py",
                           (program.Folder() / "service.log").string(), std::to_string(kMedia),
                           std::to_string(kMediaBytes)});
    if (server.Port() <= 0) {
        state.SkipWithError("no album service");
        return;
    }
    app.SetProgramIniPath((program.Folder() / "prog/tev4.ini").c_str());
    InstalledSkin::LinkSkin(SourceDir() + "/resources/skin", program.Folder() / "prog/Bitmaps");
    RegisterSkinnedControlClasses();
    const fs::path downloads = program.Folder() / "downloads";
    fs::create_directories(downloads);
    app.WriteIniText("kebz", "download_path", downloads.c_str());
    const fs::path landed = downloads / "Bulk/Many";

    // One curl for the 200 addresses, each to its own file.
    const fs::path fetched = program.Folder() / "curl";
    const fs::path config = program.Folder() / "curl.config";
    {
        // The enclosing block closes the stream, so the whole configuration is on file before curl
        // reads it.
        std::ofstream out(config);
        out << "silent\nheader = \"Authorization: Bearer t0ken\"\n";
        // Media 0 to 199 map to items 1000 to 1199 and to the files m0.jpg to m199.jpg.
        for (int media = 0; media < kMedia; ++media)
            out << "url = \"" << server.Url("/items/" + std::to_string(1000 + media) + "/file") << "\"\noutput = \""
                << (fetched / ("m" + std::to_string(media) + ".jpg")).string() << "\"\n";
    }
    const auto curl = [&] {
        fs::remove_all(fetched);
        // curl does not create a missing output folder by itself unless told to.
        fs::create_directories(fetched);
        RunCommand({"curl", "-K", config.string()});
    };

    zqkeb::IZqKEBAlbumAccess* component = zqkeb::CreateAlbumComponent();
    CZqKEBSyncDlg dialog(component, server.Url("").c_str(), nullptr, nullptr, nullptr);
    // These callbacks answer in place of a user, so the modal dialog never waits for input at a
    // login or a name collision.
    dialog.askLogin = [](zqkeb::KebCredentials* login, int32_t*, const zqkeb::KebServiceRecord*) {
        std::strcpy(login->email, "me@example.org");
        std::strcpy(login->password, "right");
        return S_OK;
    };
    dialog.askCollision = [] { return CZqKEBSyncDlg::kOverwrite; };
    std::vector<UINT> messages;
    // Messages are collected instead of shown; a single one makes the final check fail.
    dialog.showMessage = [&](UINT id) { messages.push_back(id); };
    // The album's media are listed and all checked once; each turn
    // downloads them into an emptied album folder.
    const auto own = [&] {
        fs::remove_all(downloads / "Bulk");
        dialog.OnDownload();
        // Messages must keep flowing while the dialog is busy. WaitForWorkers then makes sure no
        // worker is still active when the next turn empties the folder.
        PumpUntilOnline([&] { return !dialog.IsBusy(); });
        dialog.WaitForWorkers();
    };
    for (auto _ : state) {
        // The steps are registered before DoModal because that call blocks until the dialog
        // closes; the measuring itself happens inside the step.
        DialogSteps steps("Orvex Album Online", {[&](HWND window) {
                              CZqKEBSyncDlgBaseListbox* left = dialog.LeftList();
                              CZqKEBSyncDlgBaseListbox* right = dialog.RightList();
                              // The folder shows the media of its album.
                              PumpUntilOnline([&] { return AlbumRowNamed(left, "Many") && !dialog.IsBusy(); });
                              left->SelectAndNotify(AlbumRowNamed(left, "Bulk")->m_handle, true, false);
                              // Waiting for all 200 thumbnails and an idle dialog keeps their
                              // loading out of the timed turns.
                              PumpUntilOnline(
                                  [&] { return AlbumRowsWithThumbnails(right) == kMedia && !dialog.IsBusy(); });
                              for (CZQ_ZQTLCViewItem* at = right->GetItemAt(0); at; at = right->GetNextItem(at))
                                  right->SetCheck(at, true, false);
                              std::pair<double, double> seconds;
                              state.counters["vs_curl"] = OnlineBestRatio(own, curl, 5, &seconds);
                              state.counters["own_s"] = seconds.first;
                              state.counters["curl_s"] = seconds.second;
                              // Posting lets this step return before the dialog handles the close
                              // command and DoModal ends.
                              PostMessage(window, WM_COMMAND, IDC_KEBZ_CLOSE, 0);
                          }});
        dialog.DoModal();
    }
    state.counters["limit"] = 1.3;
    // curl's files are checked too, since a reference that failed early would look fast and spoil
    // the ratio.
    if (FilesOfSize(landed, kMediaBytes) != kMedia || FilesOfSize(fetched, kMediaBytes) != kMedia || !messages.empty())
        state.SkipWithError("the downloads are not whole");
    component->Release();
}
BENCHMARK(BM_AlbumMediaDownload)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
