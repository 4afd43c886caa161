// The export engine's run: cancelling through the progress display or a
// caller's callback, a full disk, splitting into numbered part files, and
// the jobs it refuses.
#include "ExportFixture.h"

#include "core/SpecialFolders.h"
#include "export/BouncePerfLog.h"
#include "export/ExportAudioResampler.h"
#include "export/ModuleHost.h"
#include "export/PlayoutEngine.h"
#include "export/UserInterfaceCallback.h"
#include "import/ReaderFrameBuffer.h"
#include "video/ThreeDManager.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "model/Markers.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ExportServices.h"
#include "audio/RequesterServices.h"
#include "listeners/VideoServices.h"
#include "listeners/PictureServices.h"
#include "listeners/MonitorServices.h"
#include "core/UsageCounterServices.h"
#include "audio/TvCaptureServices.h"
#include "video/SettingsDialogServices.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

class ExportEngineTest : public ExportFixture {
protected:
    // Two seconds of a tone at 48 kHz.
    ToneArrangement arrangement{1, 48000, 96000};
    void SetUp() override
    {
        ExportFixture::SetUp();
        tone = arrangement.AddTone(0, 0, 96000, 1000.0);
    }
    PlayListEntry* tone = nullptr;
    HRESULT Run(const std::string& path, uint64_t flags = JOB_CONFIGURED | JOB_SILENT,
                IZQUserInterfaceCallback* callback = nullptr, uint64_t maxFileSize = 0)
    {
        IZQVideoExport* module = WavModule(2, 48000);
        ExportParams p = Job(&arrangement.project, module, path);
        p.ep_ullFlags = flags;
        p.ep_pUserInterface = callback;
        p.ep_ullMaxFileSize = maxFileSize;
        const HRESULT result = front.Export(&p);
        module->Release();
        return result;
    }
    CExport front;
};

// A caller's callback that stops the export at a given frame.
class StoppingCallback final : public CUserInterfaceCallbackBase {
public:
    explicit StoppingCallback(int stopAt) : m_stopAt(stopAt) {}
    HRESULT SetProgressText(const char*, int32_t) override { return S_OK; }
    HRESULT OpenProgress(const char*, int32_t, int32_t end) override
    {
        total = end;
        return S_OK;
    }
    HRESULT SetProgress(int32_t) override { return S_OK; }
    HRESULT CloseProgress() override { return S_OK; }
    HRESULT CloseUI() override { return S_OK; }
    HRESULT CheckContinue() override
    {
        runningSeen = IsExportRunning();
        return ++checks >= m_stopAt ? VID_E_EXP_USER_CANCEL : S_OK;
    }
    HRESULT SetMode(uint32_t, void*, uint32_t) override { return S_OK; }
    int checks = 0;
    int32_t total = 0;
    bool runningSeen = false;

private:
    int m_stopAt;
};

TEST_F(ExportEngineTest, CancelOnTheProgressDisplayAsksAndKeepsThePartialFile)
{
    const std::string path = temp / "cancel.wav";
    sink.CancelProgressAfter(10);
    sink.QueueAnswer(1); // "really cancel?" yes
    EXPECT_EQ(Run(path, JOB_CONFIGURED), VID_E_EXP_USER_CANCEL);
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_TRUE(BoxTexts().empty()); // a cancel is no failure to report
    const WaveReport w = ReadWave(path);
    EXPECT_EQ(w.frames, 10 * 1920); // the frames written before the cancel
    int32_t count = 0;
    EXPECT_EQ(front.GetOutputFileCount(&count), E_FAIL);
    EXPECT_EQ(count, -1);

    // Declining the question goes on to the end.
    sink.Clear();
    sink.CancelProgressAfter(10);
    for (int frame = 0; frame < 50; ++frame)
        sink.QueueAnswer(0); // asked again at every further frame
    EXPECT_EQ(Run(path, JOB_CONFIGURED), S_OK);
    EXPECT_EQ(ReadWave(path).frames, 96000);
}

TEST_F(ExportEngineTest, ACallersCallbackStopsTheExportWithoutAQuestion)
{
    const std::string path = temp / "stopped.wav";
    auto* callback = new StoppingCallback(5);
    EXPECT_EQ(Run(path, JOB_CONFIGURED, callback), VID_E_EXP_USER_CANCEL);
    EXPECT_EQ(callback->total, 2000); // milliseconds of the range
    EXPECT_TRUE(callback->runningSeen);
    EXPECT_FALSE(IsExportRunning());
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
    callback->Release();
    EXPECT_EQ(ReadWave(path).frames, 4 * 1920);
}

// In the program a job handed no callback reports to the program's own user
// interface (its progress window), not to the UI sink.
TEST_F(ExportEngineTest, AJobWithoutACallbackReportsToTheProgramsUserInterface)
{
    auto* program = new StoppingCallback(1000);
    SetApplicationUserInterface(program);
    const HRESULT result = Run(temp / "program.wav", JOB_CONFIGURED);
    SetApplicationUserInterface(nullptr);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(program->total, 2000);
    EXPECT_GE(program->checks, 50) << "asked at every frame";
    EXPECT_TRUE(sink.Events(UiEventKind::ProgressPercent).empty());
    program->Release();
}

// The end of an export the user started names the written file, with the
// choice to play it or open its folder; silent jobs and the batch's end
// without it.
TEST_F(ExportEngineTest, AFinishedExportNamesItsFileAndOffersToPlayItOrOpenItsFolder)
{
    static std::vector<std::string> asked;
    static std::vector<UINT> buttons;
    static int answer;
    asked.clear();
    GetRequesterServices().AskThreeButtonsAfterSuccess = [](const char* text, UINT first, UINT second, UINT third) {
        asked.push_back(text);
        buttons = {first, second, third};
        return answer;
    };
    // The player and the desktop's opener write what they were given.
    const std::filesystem::path played = temp / "played.txt", opened = temp / "opened.txt", tools = temp / "tools";
    using tev::test::ReadFileText;
    std::filesystem::create_directory(tools);
    for (const auto& [tool, record] : {std::pair{tools / "player", played}, std::pair{tools / "xdg-open", opened}}) {
        std::ofstream(tool) << "#!/bin/sh\necho \"$1\" >> '" << record.string() << "'\n";
        std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    }
    const std::string path = std::getenv("PATH");
    setenv("PATH", (tools.string() + ":" + path).c_str(), 1);
    SetExternalPreviewProgram((tools / "player").c_str());

    const std::string target = temp / "finished.wav";
    answer = 2; // "OK"
    ASSERT_EQ(Run(target, JOB_CONFIGURED), S_OK);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "L'esportazione è terminata:\n" + target);
    EXPECT_EQ(buttons, (std::vector<UINT>{62315, 2719, 62316})) << "Riproduci, OK, Apri cartella";
    answer = 3;
    ASSERT_EQ(Run(target, JOB_CONFIGURED), S_OK);
    EXPECT_TRUE(tev::test::WaitUntil([&] { return ReadFileText(opened) == temp / "\n"; })) << ReadFileText(opened);
    answer = 1;
    ASSERT_EQ(Run(target, JOB_CONFIGURED), S_OK);
    EXPECT_TRUE(tev::test::WaitUntil([&] { return ReadFileText(played) == target + "\n"; }))
        << "played once, when asked";
    EXPECT_EQ(asked.size(), 3u);
    for (const uint64_t quiet : {JOB_SILENT, JOB_NO_PREVIEW}) {
        ASSERT_EQ(Run(target, JOB_CONFIGURED | quiet), S_OK);
        EXPECT_EQ(asked.size(), 3u) << std::hex << quiet;
    }
    SetExternalPreviewProgram(nullptr);
    setenv("PATH", path.c_str(), 1);
    GetRequesterServices().AskThreeButtonsAfterSuccess = nullptr;
}

TEST_F(ExportEngineTest, AFullDiskStopsTheExportAndSaysSo)
{
    const std::string path = temp / "full.wav";
    static int checks;
    checks = 0;
    // Plenty of room at the first check, 10 MiB at the second.
    SetDiskFreeBytesProbe([](const char*) -> uint64_t { return ++checks == 1 ? 30u << 20 : 10u << 20; });
    EXPECT_EQ(Run(path, JOB_CONFIGURED), VID_E_EXP_DISK_FULL);
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(ShowedBoxContaining("disco fisso è pieno"));
    EXPECT_EQ(ReadWave(path).frames, 20 * 1920); // the first check asks again after 20 frames

    // With job bit 6 nothing is shown.
    sink.Clear();
    checks = 1;
    EXPECT_EQ(Run(path), VID_E_EXP_DISK_FULL);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ExportEngineTest, AMaximumFileSizeSplitsIntoNumberedParts)
{
    const std::string path = temp / "parts.wav";
    // 10 MiB of reserve plus 100,000 bytes: a part ends after 14 frames.
    ASSERT_EQ(Run(path, JOB_CONFIGURED | JOB_SILENT, nullptr, 10485760 + 100000), S_OK);
    int32_t count = 0;
    ASSERT_EQ(front.GetOutputFileCount(&count), S_OK);
    ASSERT_EQ(count, 4);
    long total = 0;
    for (int32_t i = 0; i < count; ++i) {
        char name[260];
        ASSERT_EQ(front.GetOutputFileName(i, name, sizeof name), S_OK);
        EXPECT_EQ(std::filesystem::path(name).filename().string(),
                  i == 0 ? "parts.wav" : "parts_00" + std::to_string(i) + ".wav");
        const WaveReport w = ReadWave(name);
        EXPECT_EQ(w.channels, 2);
        total += w.frames;
    }
    EXPECT_EQ(total, 96000);
    char small[8];
    EXPECT_EQ(front.GetOutputFileName(0, small, sizeof small), E_FAIL); // cut short
    EXPECT_EQ(front.GetOutputFileName(count, small, sizeof small), E_INVALIDARG);
}

// A part is cut only when a frame follows: a size reached on the last
// frame leaves no empty part behind (the disc's file list names each part).
TEST_F(ExportEngineTest, NoPartIsLeftEmptyWhereTheSizeIsReachedOnTheLastFrame)
{
    constexpr uint64_t kFrameBytes = 1920 * 4;
    // A movie a sample longer than its whole frames ends on the same frame.
    for (const int32_t length : {96000, 96001})
        for (uint64_t frames = 20; frames <= 26; ++frames) {
            SCOPED_TRACE(std::to_string(length) + " samples, parts of " + std::to_string(frames) + " frames");
            arrangement.project.pi_Size = length;
            tone->ple_EndZeit = length;
            const std::string path = temp / ("last" + std::to_string(length) + "_" + std::to_string(frames) + ".wav");
            ASSERT_EQ(Run(path, JOB_CONFIGURED | JOB_SILENT, nullptr, 10485760 + frames * kFrameBytes - 1), S_OK);
            int32_t count = 0;
            ASSERT_EQ(front.GetOutputFileCount(&count), S_OK);
            long total = 0;
            for (int32_t i = 0; i < count; ++i) {
                char name[260];
                ASSERT_EQ(front.GetOutputFileName(i, name, sizeof name), S_OK);
                const long written = ReadWave(name).frames;
                EXPECT_GT(written, 0) << name;
                total += written;
            }
            EXPECT_EQ(total, 96000);
        }
}

TEST_F(ExportEngineTest, AnExistingTargetTurnsIntoTheFirstFreeNumberedName)
{
    const std::string path = temp / "take.wav";
    std::ofstream(path) << "kept";
    std::ofstream(temp / "take_001.wav") << "kept";
    ASSERT_EQ(Run(path, JOB_CONFIGURED | JOB_SILENT | JOB_NUMBER_EXISTING), S_OK);
    char name[260];
    ASSERT_EQ(front.GetOutputFileName(0, name, sizeof name), S_OK);
    EXPECT_EQ(std::string(name), temp / "take_002.wav");
    EXPECT_EQ(ReadWave(name).frames, 96000);
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
}

// The range between the markers, read back from the written file: an end
// marker past the movie's end stops with the movie, one inside it cuts; a
// range wholly past the end is still written as it stands.
TEST_F(ExportEngineTest, TheMarkerRangeEndsWithTheMovie)
{
    const struct {
        int32_t start, end;
        long frames;
    } cases[] = {{0, 144000, 96000}, {24000, 72000, 48000}, {24000, 144000, 72000}, {120000, 144000, 24000}};
    NewList(&arrangement.project.pi_CursorList, &arrangement.project.pi_CursorCount);
    for (const auto& c : cases) {
        // Moving a marker keeps it within the movie; a new movie's markers
        // stand where they were put before anything was added.
        SetStartEndMarkers(&arrangement.project, 0, 96000);
        FindStartMarker(&arrangement.project)->mle_StartSample = c.start;
        FindEndMarker(&arrangement.project)->mle_StartSample = c.end;
        const std::string path = temp / ("range" + std::to_string(c.start) + "-" + std::to_string(c.end) + ".wav");
        IZQVideoExport* module = WavModule(2, 48000);
        ExportParams p = Job(&arrangement.project, module, path);
        p.ep_lRangeMode = EXPORT_RANGE_MARKERS;
        EXPECT_EQ(front.Export(&p), S_OK);
        module->Release();
        EXPECT_EQ(ReadWave(path).frames, c.frames) << c.start << " to " << c.end;
    }
}

TEST_F(ExportEngineTest, JobsTheEngineRefuses)
{
    const std::string path = temp / "refused.wav";
    ExportParams p = Job(&arrangement.project, nullptr, path);
    EXPECT_EQ(front.Export(&p), E_INVALIDARG); // configured without a module
    p.ep_pProject = nullptr;
    p.ep_pfnCreateExporter = &CreateWavExportModule;
    p.ep_ullFlags = JOB_SILENT;
    EXPECT_EQ(front.Export(&p), E_INVALIDARG); // no project

    IZQVideoExport* module = WavModule(2, 48000);
    p = Job(&arrangement.project, module, path);
    p.ep_lRangeMode = EXPORT_RANGE_EXPLICIT;
    p.ep_llRangeStart = 100;
    p.ep_llRangeLength = 0;
    EXPECT_EQ(front.Export(&p), E_FAIL); // no valid range
    module->Release();

    // Six channels cannot come out of an arrangement.
    module = WavModule(6, 48000);
    p = Job(&arrangement.project, module, path);
    p.ep_ullFlags = JOB_CONFIGURED;
    EXPECT_EQ(front.Export(&p), VID_E_EXP_VIP_NO_51);
    EXPECT_TRUE(ShowedBoxContaining("sei canali"));
    module->Release();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(IsExportRunning());
}

// What the engine hands the program around an export, in order.
std::vector<std::string> g_host;
bool g_transferLaunchWorks = true;

TEST_F(ExportEngineTest, TheProgramHearsOfTheExportAndTheFileGoesToItsTransferTarget)
{
    GetTvCaptureServices().DisableScreenSaver = [] { g_host.push_back("screen saver off"); };
    GetTvCaptureServices().EnableScreenSaver = [] { g_host.push_back("screen saver on"); };
    GetExplorerServices().ShowFileInExplorer = [](const char* path) {
        g_host.push_back(std::string("explorer ") + path);
    };
    GetUsageCounterServices().CountUse = [](const char* key, const char* section, uint32_t, int32_t amount, int32_t) {
        g_host.push_back(std::string(section) + " " + key + " " + std::to_string(amount));
    };
    SetTransferLauncher([](const std::vector<std::string>& argv) {
        std::string line = "launch";
        for (const std::string& a : argv)
            line += " " + a;
        g_host.push_back(line);
        return g_transferLaunchWorks;
    });
    const std::string path = temp / "mailed.wav";
    for (const bool works : {true, false}) {
        g_host.clear();
        g_transferLaunchWorks = works;
        IZQVideoExport* module = WavModule(2, 48000);
        ExportParams p = Job(&arrangement.project, module, path);
        p.ep_ullFlags |= JOB_SHOW_IN_EXPLORER | JOB_NO_PREVIEW;
        p.ep_lTransferTarget = TRANSFER_MAIL;
        EXPECT_EQ(front.Export(&p), works ? S_OK : E_FAIL);
        module->Release();
        EXPECT_EQ(g_host, (std::vector<std::string>{"screen saver off", "EXPORT_TYPES .wav 1", "explorer " + path,
                                                    "launch xdg-email --attach " + path, "screen saver on"}));
    }
    SetTransferLauncher(nullptr);
    GetRequesterServices().ShowFlexRequester = nullptr;
    GetUsageCounterServices().CountUse = nullptr;
    GetShellServices().ShowHelpTopic = nullptr;
    GetShellServices().MixdownProject = nullptr;
    GetShellServices().HasMixdownPresetName = nullptr;
    GetMainFrameServices().SetDvExportRunning = nullptr;
    GetShellServices().FocusMainFrame = nullptr;
    GetSettingsServices().SetExportDirectory = nullptr;
    GetShellServices().RunAutoShutdown = nullptr;
    GetViewServices().IsVideoModeActive = nullptr;
    GetTvCaptureServices().DisableScreenSaver = nullptr;
    GetTvCaptureServices().EnableScreenSaver = nullptr;
    GetDiscServices().IsArrangementOnDisc = nullptr;
    GetExplorerServices().ShowFileInExplorer = nullptr;
}

// A source's video reader that keeps the colour formats it is set to.
class FormatKeepingReader final : public IZQColorFormatSupport {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryOneInterface(this, IID_IZQColorFormatSupport, iid, object);
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SetColorFormat(GUID subtype, LONG, DWORD mode) override
    {
        if (mode == COLOR_FORMAT_SELECT)
            formats.push_back(IsEqualGUID(subtype, MEDIASUBTYPE_YUY2) ? "YUY2" : "RGB24");
        return S_OK;
    }
    std::vector<std::string> formats;
};

int g_shutdowns = 0;
int g_threeDAnswer = 0;

// The program's side of an export: a project outside video mode is refused,
// the readers are set to the export's colour formats and back, a project
// with 3D transitions is checked against the renderer, and the computer is
// switched off after the export as the job's shutdown mode says.
TEST_F(ExportEngineTest, TheProgramIsAskedAroundTheExport)
{
    GetShellServices().RunAutoShutdown = [] { ++g_shutdowns; };
    struct Shutdown {
        int32_t mode;
        bool fails;
        int expected;
    };
    for (const Shutdown& c : {Shutdown{0, false, 0}, Shutdown{1, false, 1}, Shutdown{1, true, 0}, Shutdown{2, false, 0},
                              Shutdown{2, true, 1}, Shutdown{3, true, 1}}) {
        SCOPED_TRACE(c.mode);
        g_shutdowns = 0;
        IZQVideoExport* module = WavModule(2, 48000);
        ExportParams p = Job(&arrangement.project, module, temp / "off.wav");
        p.ep_lShutdownMode = c.mode;
        if (c.fails) {
            p.ep_lRangeMode = EXPORT_RANGE_EXPLICIT; // an empty range
            p.ep_llRangeLength = 0;
        }
        EXPECT_EQ(SUCCEEDED(front.Export(&p)), !c.fails);
        module->Release();
        EXPECT_EQ(g_shutdowns, c.expected);
    }

    GetViewServices().IsVideoModeActive = [](ProjektInfo*) { return false; };
    EXPECT_EQ(Run(temp / "audio mode.wav"), E_INVALIDARG);
    EXPECT_FALSE(std::filesystem::exists(temp / "audio mode.wav"));
    GetRequesterServices().ShowFlexRequester = nullptr;
    GetUsageCounterServices().CountUse = nullptr;
    GetShellServices().ShowHelpTopic = nullptr;
    GetShellServices().MixdownProject = nullptr;
    GetShellServices().HasMixdownPresetName = nullptr;
    GetMainFrameServices().SetDvExportRunning = nullptr;
    GetShellServices().FocusMainFrame = nullptr;
    GetSettingsServices().SetExportDirectory = nullptr;
    GetShellServices().RunAutoShutdown = nullptr;
    GetViewServices().IsVideoModeActive = nullptr;
    GetTvCaptureServices().DisableScreenSaver = nullptr;
    GetTvCaptureServices().EnableScreenSaver = nullptr;
    GetDiscServices().IsArrangementOnDisc = nullptr;
    GetExplorerServices().ShowFileInExplorer = nullptr;

    FormatKeepingReader reader;
    ProjektInfo source{};
    source.pi_VideoReader = &reader;
    tone->ple_PI = &source;
    ASSERT_EQ(Run(temp / "formats.wav"), S_OK);
    EXPECT_EQ(reader.formats, (std::vector<std::string>{"YUY2", "RGB24", "RGB24"}));
    reader.formats.clear();
    ASSERT_EQ(Run(temp / "kept.wav", JOB_CONFIGURED | JOB_SILENT | JOB_KEEP_COLOR_FORMATS), S_OK);
    EXPECT_TRUE(reader.formats.empty());
    tone->ple_PI = nullptr;

    // Without its module the 3D renderer cannot take the export: the user
    // decides.
    ZQ3dManagerCommunicator manager;
    SetThreeDManagerModulePath((temp / "missing3d.so").c_str());
    SetThreeDManager(&manager);
    GetVideoServices().Is3DTransitionObject = [](PlayListEntry*) { return true; };
    GetRequesterServices().AskMessage = [](int32_t id, const int32_t*, int, const char*) {
        return id == 5271 ? g_threeDAnswer : -1;
    };
    for (const int answer : {0, 1}) {
        g_threeDAnswer = answer;
        EXPECT_EQ(Run(temp / "3d.wav", JOB_CONFIGURED), answer == 0 ? S_OK : E_ABORT);
    }
    GetMainFrameServices().GetMainFrameHwnd = nullptr;
    GetSettingsDialogServices().ShowHardwareMessages = nullptr;
    GetMonitorServices().IsForeignVideoModeOwner = nullptr;
    GetRequesterServices().ShowMessageId = nullptr;
    GetRequesterServices().AskMessage = nullptr;
    GetPictureServices().SwitchVideoProcessingToCpu = nullptr;
    GetPictureServices().SetVideoProcessingFlags = nullptr;
    GetMonitorServices().RecreateDefaultVideoMode = nullptr;
    GetMonitorServices().SwitchActiveVideoMode = nullptr;
    GetMonitorServices().SetDefaultVideoModeId = nullptr;
    GetMonitorServices().CreateVideoMode = nullptr;
    GetExportServices().IsExportRunning = nullptr;
    GetVideoServices().Is3DTransitionObject = nullptr;
    GetAudioEngineServices().GetThreeDFlag = nullptr;
    GetExportServices().SetLibraryHost = nullptr;
    SetThreeDManager(nullptr);
    SetThreeDManagerModulePath("");
}

TEST_F(ExportEngineTest, AnExplicitRangeAndAFactoryModuleAtTheProjectRate)
{
    const std::string path = temp / "range.wav";
    ExportParams p;
    p.Clear();
    p.ep_pProject = &arrangement.project;
    p.ep_pfnCreateExporter = &CreateWavExportModule;
    p.SetFileName(path.c_str());
    p.ep_lFormatMode = 0; // the module takes the current project's rate (48000 without one)
    p.ep_ullFlags = JOB_SILENT;
    p.ep_lRangeMode = EXPORT_RANGE_EXPLICIT;
    p.ep_llRangeStart = 24000;
    p.ep_llRangeLength = 30001;
    ASSERT_EQ(front.Export(&p), S_OK);
    int64_t start = 0, length = 0;
    ASSERT_EQ(front.GetExportRange(&start, &length), S_OK);
    EXPECT_EQ(start, 24000);
    EXPECT_EQ(length, 30001);
    EXPECT_EQ(ReadWave(path).frames, 30001);
}

TEST_F(ExportEngineTest, TheBouncePerformanceLogFollowsTheObjectsOfTheFirstTrack)
{
    const std::string ini = temp / "program.ini";
    std::ofstream(ini) << "[Special]\nBouncingPerformanceLog=0\n";
    CProfileProgramIni access(ini);
    SetProgramIniAccess(&access);
    ASSERT_EQ(Run(temp / "quiet.wav"), S_OK);
    EXPECT_FALSE(std::filesystem::exists(GetBouncePerfLogPath())); // switched off

    std::ofstream(ini) << "[Special]\nBouncingPerformanceLog=1\n";
    ASSERT_EQ(Run(temp / "logged.wav"), S_OK);
    SetProgramIniAccess(nullptr);
    std::ifstream in(temp / "performance.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* part :
         {"bounce performance logging of '", "started obj #001 @ position 00:00:00",
          "\tfinished\t\t\t\t\tduration: ", "object length 2.000 ms", "bounce performance logging properly closed: "})
        EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
}

// --- the resampler ---

TEST(ExportAudioResamplerTest, FramesAddUpToTheExportRate)
{
    struct Case {
        int32_t from, to;
        double fps;
    };
    for (const Case& c :
         {Case{44100, 48000, 25.0}, Case{48000, 48000, 29.97}, Case{32000, 48000, 29.97}, Case{48000, 44100, 25.0}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " at " + std::to_string(c.fps));
        CExportAudioResampler r;
        ASSERT_EQ(r.Init(c.from, c.to, c.fps, 16, 2, 0), S_OK);
        const double inPerFrame = c.from / c.fps, outPerFrame = c.to / c.fps;
        std::vector<int16_t> input(2 * (static_cast<size_t>(inPerFrame) + 2), 1000);
        int64_t fed = 0, out = 0;
        for (int frame = 0; frame < 300; ++frame) {
            HRESULT more = r.GetFrameBuffer() ? S_OK : S_FALSE;
            while (more == S_FALSE) {
                const auto n = static_cast<int32_t>(std::trunc((fed + 1) * inPerFrame) - std::trunc(fed * inPerFrame));
                ++fed;
                more = r.AddInput(input.data(), n * 4);
            }
            ASSERT_EQ(more, S_OK);
            const int32_t size = r.GetFrameSize();
            EXPECT_GE(size, static_cast<int32_t>(outPerFrame));
            EXPECT_LE(size, static_cast<int32_t>(outPerFrame) + 1);
            ASSERT_NE(r.GetFrameBuffer(), nullptr);
            EXPECT_EQ(r.GetFrameBuffer()[2 * size - 1], 1000);
            out += size;
            r.NextFrame();
            EXPECT_NEAR(static_cast<double>(out), (frame + 1) * outPerFrame, 0.5);
        }
        EXPECT_EQ(r.GetTotal(), out);
    }
    CExportAudioResampler r;
    ASSERT_EQ(r.Init(44100, 48000, 25.0, 16, 2, 0), S_OK);
    EXPECT_EQ(r.GetStep(), 60211);
    EXPECT_EQ(r.GetFrameSize(), 0); // nothing yet
}

// Output sample k lies k steps (16.16) into the source: a 1 kHz sine at
// 44.1 kHz, a phase of its own on every channel, stays within linear
// interpolation's error of the ideal curve there (a held sample is off by
// up to 2800).
TEST(ExportAudioResamplerTest, ASineIsInterpolatedOnEveryChannel)
{
    constexpr double kAmplitude = 20000.0, kRadiansPerSample = 2 * M_PI * 1000.0 / 44100.0;
    const auto ideal = [&](double t, int channel) { return kAmplitude * std::sin(kRadiansPerSample * t + channel); };
    for (const int channels : {2, 6}) {
        SCOPED_TRACE(channels);
        CExportAudioResampler r;
        ASSERT_EQ(r.Init(44100, 48000, 25.0, 16, channels, 0), S_OK);
        std::vector<int16_t> input(static_cast<size_t>(channels) * 1764);
        int64_t fed = 0, out = 0;
        double worst = 0.0;
        for (int frame = 0; frame < 5; ++frame) {
            HRESULT more = r.GetFrameBuffer() ? S_OK : S_FALSE;
            while (more == S_FALSE) {
                for (size_t i = 0; i < input.size(); ++i)
                    input[i] = static_cast<int16_t>(
                        std::lround(ideal(static_cast<double>(fed + i / channels), static_cast<int>(i % channels))));
                fed += 1764;
                more = r.AddInput(input.data(), static_cast<int32_t>(input.size() * 2));
            }
            ASSERT_EQ(more, S_OK);
            const int16_t* samples = r.GetFrameBuffer();
            for (int32_t k = 0; k < r.GetFrameSize(); ++k, ++out)
                for (int c = 0; c < channels; ++c)
                    worst = std::max(worst, std::abs(samples[k * channels + c] -
                                                     ideal(static_cast<double>(out) * r.GetStep() / 65536.0, c)));
            r.NextFrame();
        }
        EXPECT_EQ(out, 5 * 1920);
        EXPECT_LT(worst, 60.0);
    }
}

// An input that brings two frames' worth at once (more than three samples
// beyond the frame) keeps all it produced: the second frame is there
// without further input and goes on with the source's samples.
TEST(ExportAudioResamplerTest, AnInputOfTwoFramesGivesTwoFramesAndLosesNone)
{
    CExportAudioResampler r;
    ASSERT_EQ(r.Init(48000, 48000, 25.0, 16, 2, 0), S_OK);
    // One frame more than two: the interpolation holds the last one back.
    std::vector<int16_t> input(2 * 3841);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<int16_t>(i / 2);
    ASSERT_EQ(r.AddInput(input.data(), static_cast<int32_t>(input.size() * 2)), S_OK);
    ASSERT_EQ(r.GetFrameSize(), 1920);
    const int16_t first = r.GetFrameBuffer()[0];
    r.NextFrame();
    ASSERT_NE(r.GetFrameBuffer(), nullptr) << "the second frame from the same input";
    ASSERT_EQ(r.GetFrameSize(), 1920);
    EXPECT_EQ(r.GetFrameBuffer()[0], first + 1920) << "going on where the first frame ended";
}

TEST(ExportAudioResamplerTest, RefusesWhatItCannotConvertAndNeverOvershoots)
{
    CExportAudioResampler r;
    EXPECT_EQ(r.Init(44100, 48000, 25.0, 16, 1, 0), E_FAIL); // mono
    EXPECT_EQ(r.Init(44100, 48000, 25.0, 8, 2, 0), E_FAIL);  // 8 bits
    EXPECT_EQ(r.Init(0, 48000, 25.0, 16, 2, 0), E_FAIL);
    EXPECT_EQ(r.Init(44100, 48000, 0.0, 16, 2, 0), E_FAIL);
    EXPECT_EQ(r.AddInput(nullptr, 4), E_FAIL);

    // A jump from +30000 to -30000 stays between the two.
    ASSERT_EQ(r.Init(44100, 48000, 25.0, 16, 6, 0), S_OK);
    std::vector<int16_t> input(6 * 1764);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (i / 6) % 2 ? -30000 : 30000;
    HRESULT more = S_FALSE;
    for (int fed = 0; fed < 3 && more == S_FALSE; ++fed)
        more = r.AddInput(input.data(), static_cast<int32_t>(input.size() * 2));
    ASSERT_EQ(more, S_OK);
    const int16_t* out = r.GetFrameBuffer();
    ASSERT_NE(out, nullptr);
    for (int32_t i = 0; i < 6 * r.GetFrameSize(); ++i) {
        EXPECT_GE(out[i], -30000);
        EXPECT_LE(out[i], 30000);
    }
}

} // namespace

// A source far faster than the export brings more frames per call than a
// frame's buffer holds; the six-channel road clears only what fits.
TEST(ExportAudioResamplerTest, AFastSixChannelSourceStaysInsideTheBuffer)
{
    for (int round = 0; round < 3; ++round) {
        CExportAudioResampler r;
        ASSERT_EQ(r.Init(96000, 22050, 25.0, 16, 6, 0), S_OK);
        const std::vector<int16_t> input(6 * 3840, 1200);
        EXPECT_EQ(r.AddInput(input.data(), static_cast<int32_t>(input.size() * 2)), S_OK);
        ASSERT_NE(r.GetFrameBuffer(), nullptr);
        EXPECT_EQ(r.GetFrameBuffer()[6 * r.GetFrameSize() - 1], 1200);
    }
}
