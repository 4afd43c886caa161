// The program's progress callback: continue results, Escape, progress steps
// with a scale, host questions and texts, the background-work display, and
// progress from a worker thread drawn by the UI thread.
#include "TestSupport.h"
#include "WindowPicture.h"
#include "audio/RunFlag.h"
#include "audio/SampleBase.h"
#include "audio/VPointer.h"
#include "gui/core/Animation.h"
#include "gui/core/DecorationWindowEffect.h"
#include "platform/win32/Time.h"
#include "core/HeadlessUiSink.h"
#include "core/ServiceCall.h"
#include "core/SystemQueries.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "platform/win32/Sync.h"
#include "export/ExportInterfaces.h"
#include "export/UserInterfaceCallback.h"
#include "shell/GlobalUserInterface.h"
#include "shell/ProgressDisplay.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "audio/RequesterServices.h"
#include "core/MainFrameServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/TvRecorderServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The main frame's progress display as the audio layer is asked for it.
struct RecordedDisplay {
    RecordedDisplay()
    {
        // The replacement functions below capture nothing, so they reach the recordings through
        // static lists. Those lists outlive each object, which is why a new one empties them
        // first.
        positions().clear();
        titles().clear();
        // The whole table is copied before any slot is replaced, so the destructor can put all of
        // its slots back with one assignment, whichever of them a test used.
        before = GetRequesterServices();
        GetRequesterServices().ProgressOpen = [](const char* text, int) { titles().push_back(text); };
        GetRequesterServices().ProgressSetPos = [](int64_t position, int64_t, int64_t) {
            positions().push_back(position);
            return 0;
        };
        GetRequesterServices().ProgressClose = [] {};
        GetShellServices().PumpPaintMessages = nullptr;
    }
    ~RecordedDisplay() { GetRequesterServices() = before; }
    static std::vector<int64_t>& positions()
    {
        static std::vector<int64_t> p;
        return p;
    }
    static std::vector<std::string>& titles()
    {
        static std::vector<std::string> t;
        return t;
    }
    RequesterServices before;
};

// Fakes the Escape key for one test. The foreground query decides whether the program counts as
// the active one while the key is pressed. The destructor lets the key go and removes the query,
// so a key still held at the end of a test is not down in the next one.
struct EscapeKey {
    explicit EscapeKey(bool foreground)
    {
        // The unary plus turns each lambda into a plain function pointer. Without it the two arms
        // would have different closure types and the conditional would not compile.
        SetForegroundQuery(foreground ? +[] { return true; } : +[] { return false; });
    }
    ~EscapeKey()
    {
        InjectKey(VK_ESCAPE, false);
        SetForegroundQuery(nullptr);
    }
};

TEST(GlobalUserInterface, StopsUntilOpenedAndAfterEscapeOrClose)
{
    CGlobalUserInterface ui;
    RecordedDisplay display;
    // An object that has not been opened answers like a stopped one, so work that forgets to open
    // its progress ends at its first look.
    EXPECT_EQ(ui.CheckContinue(), E_ABORT) << "before any operation";
    ui.OpenProgress("Esportazione", 0, 100);
    EXPECT_EQ(ui.CheckContinue(), S_OK);
    ui.CloseUI();
    EXPECT_EQ(ui.CheckContinue(), E_ABORT);
    // Opened again because CloseUI left the object answering E_ABORT, which would hide the effect
    // of the Escape key below.
    ui.OpenProgress("Esportazione", 0, 100);

    EscapeKey escape(true);
    uint32_t ignoreEscape = ZQ_UI_MODE_IGNORE_ESCAPE;
    InjectKey(VK_ESCAPE, true);
    // The mode has to be set before the first look at the pressed key. A look without it would
    // record the cancel, and that record stays until the next operation.
    ui.SetMode(ignoreEscape, nullptr, 0);
    EXPECT_EQ(ui.CheckContinue(), S_OK) << "the mode looks past Escape";
    ui.SetMode(0, nullptr, 0);
    EXPECT_EQ(ui.CheckContinue(), ZQ_E_USER_ESCAPE);
    // The key is up from here on, so the cancel in the next check can come only from the recorded
    // result and not from the state of the key.
    InjectKey(VK_ESCAPE, false);
    EXPECT_EQ(ui.CheckContinue(), ZQ_E_USER_ESCAPE) << "stays until the next operation";

    HRESULT go = S_OK;
    // Writing S_OK over the recorded result lifts the cancel without a new OpenProgress. The 4 is
    // the size of an HRESULT in bytes, and with the key already up the next look finds no fresh
    // reason to stop.
    ui.SetMode(SET_CONTINUE_RESULT, &go, 4);
    EXPECT_EQ(ui.CheckContinue(), S_OK);
}

// A busy export looks at the key now and then: Escape pressed and let go
// between two looks stops it too, one pressed before the progress opened
// does not.
TEST(GlobalUserInterface, AShortEscapeBetweenTwoLooksStopsAndAnEarlierOneDoesNot)
{
    CGlobalUserInterface ui;
    RecordedDisplay display;
    EscapeKey escape(true);
    InjectKey(VK_ESCAPE, true);
    InjectKey(VK_ESCAPE, false);
    ui.OpenProgress("Esportazione", 0, 100);
    EXPECT_EQ(ui.CheckContinue(), S_OK) << "pressed before the work began";
    // No look falls between these two calls, so the check below finds the key already up. It has
    // to learn of the press in some other way than by asking whether the key is down now.
    InjectKey(VK_ESCAPE, true);
    InjectKey(VK_ESCAPE, false);
    EXPECT_EQ(ui.CheckContinue(), ZQ_E_USER_ESCAPE);
}

TEST(GlobalUserInterface, EscapeOutsideTheProgramIsNotACancel)
{
    CGlobalUserInterface ui;
    RecordedDisplay display;
    ui.OpenProgress(nullptr, 0, 10);
    // The key is really down during the look below, and only the foreground query answers false.
    // The result therefore rests on which program the key was meant for.
    EscapeKey escape(false);
    InjectKey(VK_ESCAPE, true);
    EXPECT_EQ(ui.CheckContinue(), S_OK);
}

TEST(GlobalUserInterface, EscapeThatStartedTheWorkIsWaitedOutNotTakenAsCancel)
{
    CGlobalUserInterface ui;
    RecordedDisplay display;
    EscapeKey escape(true);
    InjectKey(VK_ESCAPE, true);
    // The release comes from a second thread after 60 ms, because an OpenProgress that waits for
    // the key to go up holds this thread. Released on this thread after the call, the key would
    // stay down for as long as such a wait lasts.
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        InjectKey(VK_ESCAPE, false);
    });
    ui.OpenProgress("Analisi", 0, 10);
    // Joined before the check, so the key is up for certain and the thread is finished before the
    // objects it runs beside go away.
    release.join();
    EXPECT_EQ(ui.CheckContinue(), S_OK);
}

// A step of -1 moves the position on by one scaled unit, and the fraction that is cut off is
// carried into the next step. With 1.5 the running totals 1.5, 3.0 and 4.5 are cut to 1, 3 and 4,
// so the second step advances by 2 and the third by 1. Without the carry both would advance by 1.
TEST(GlobalUserInterface, RelativeStepsFollowTheScaleWithTheCarry)
{
    struct Case {
        double factor;
        std::vector<int64_t> advances; // of the second and third step
    } cases[] = {{1.0, {1, 1}}, {2.0, {2, 2}}, {1.5, {2, 1}}};
    for (const Case& c : cases) {
        // A new object and a new recording for each factor, so neither a carried fraction nor old
        // positions reach the next case.
        CGlobalUserInterface ui;
        RecordedDisplay display;
        ui.OpenProgress("Copia", 0, 100);
        double factor = c.factor;
        // SetMode takes untyped data with its size in bytes; 8 is the size of the double.
        EXPECT_EQ(ui.SetMode(SET_PROGRESS_SCALE, &factor, 8), S_OK);
        for (int i = 0; i < 3; ++i)
            ui.SetProgress(-1);
        const auto& p = RecordedDisplay::positions();
        // Asserted rather than expected, because the next line indexes three entries. Only
        // differences are compared, so the test does not depend on where the first step lands.
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(std::vector<int64_t>({p[1] - p[0], p[2] - p[1]}), c.advances) << c.factor;
    }
    CGlobalUserInterface ui;
    RecordedDisplay display;
    ui.OpenProgress("Copia", 0, 100);
    ui.SetProgress(40);
    EXPECT_EQ(RecordedDisplay::positions().back(), 40) << "a position is absolute";
}

TEST(GlobalUserInterface, LongTitlesAreCutAndModesCheckTheirData)
{
    CGlobalUserInterface ui;
    RecordedDisplay display;
    ui.OpenProgress(std::string(300, 't').c_str(), 0, 1);
    EXPECT_EQ(RecordedDisplay::titles().back(), std::string(127, 't'));

    // The number is E_FAIL written out. It is stored as data, so SetMode still answers S_OK for
    // it; only a wrong size or an unknown mode makes SetMode itself fail.
    HRESULT result = 0, stop = HRESULT(0x80004005);
    EXPECT_EQ(ui.SetMode(SET_CONTINUE_RESULT, &stop, 4), S_OK);
    EXPECT_EQ(ui.SetMode(GET_CONTINUE_RESULT, &result, 4), S_OK);
    EXPECT_EQ(result, stop);
    // The same valid pointer with 8 in place of 4: the size alone is enough to refuse the call.
    EXPECT_EQ(ui.SetMode(SET_CONTINUE_RESULT, &stop, 8), E_FAIL) << "wrong size";
    EXPECT_EQ(ui.SetMode(0, nullptr, 4), E_FAIL);
    EXPECT_EQ(ui.SetProgressText(nullptr, 0), E_POINTER);

    // Starts as true so that the false found below proves that SetDisabled wrote the earlier state
    // into it.
    bool old = true;
    ui.SetDisabled(true, &old);
    EXPECT_FALSE(old);
    ui.OpenProgress("Nascosto", 0, 1);
    // The one title is that of the long text opened at the top; the disabled opening adds no
    // second.
    EXPECT_EQ(RecordedDisplay::titles().size(), 1u) << "a disabled display shows nothing";
}

// Status texts of level 0 go to the status line, and to the recorder's
// while its window is up; deeper levels are not shown.
TEST(GlobalUserInterface, StatusTextsReachTheRecorderWhileItsWindowIsUp)
{
    static std::vector<std::string> shown;
    static HWND recorder = nullptr;
    shown.clear();
    GetMainFrameServices().SetStatusText = [](const char* text) { shown.push_back(std::string("main:") + text); };
    GetTvRecorderServices().SetRecorderStatusText = [](const char* text) {
        shown.push_back(std::string("recorder:") + text);
    };
    GetTvRecorderServices().GetRecorderWindow = [] { return recorder; };
    CGlobalUserInterface ui;
    ui.SetProgressText("a", 0);
    // A made-up handle that stands for a window being up. No real recorder window is needed, since
    // the texts go through the replaced function.
    recorder = reinterpret_cast<HWND>(0x1234);
    ui.SetProgressText("b", 0);
    ui.SetProgressText("deeper", 1);
    // The slots are emptied before the check, because their functions write to lists and handles
    // that belong to this test alone.
    GetMainFrameServices().SetStatusText = nullptr;
    GetTvRecorderServices().SetRecorderStatusText = nullptr;
    GetTvRecorderServices().GetRecorderWindow = nullptr;
    // The first text comes while the handle is still null and reaches the main line only. The
    // second reaches both, the main line first. The third has level 1 and reaches neither.
    EXPECT_EQ(shown, (std::vector<std::string>{"main:a", "main:b", "recorder:b"}));
}

// A piece of work (an export) shows its title in the status line while it
// runs; the line is empty again once its progress closes, the recorder's too.
TEST(GlobalUserInterface, TheWorksTitleLeavesTheStatusLineWhenItsProgressCloses)
{
    static std::vector<std::string> shown;
    static HWND recorder = reinterpret_cast<HWND>(0x1234);
    shown.clear();
    GetMainFrameServices().SetStatusText = [](const char* text) { shown.push_back(std::string("main:") + text); };
    GetTvRecorderServices().SetRecorderStatusText = [](const char* text) {
        shown.push_back(std::string("recorder:") + text);
    };
    GetTvRecorderServices().GetRecorderWindow = [] { return recorder; };
    static int closed = 0;
    closed = 0;
    // Only this one slot is replaced here, so its present content is kept by itself and put back
    // after the close.
    const auto keptClose = GetRequesterServices().ProgressClose.Provided();
    GetRequesterServices().ProgressClose = [] { ++closed; };
    CGlobalUserInterface ui;
    ui.OpenProgress("Esecuzione dell'azione \"Mixdown\"...", 0, 100);
    ui.SetProgress(50);
    ui.CloseProgress();
    GetRequesterServices().ProgressClose = keptClose;
    GetMainFrameServices().SetStatusText = nullptr;
    GetTvRecorderServices().SetRecorderStatusText = nullptr;
    GetTvRecorderServices().GetRecorderWindow = nullptr;
    EXPECT_EQ(closed, 1) << "the progress display closes as well";
    // The step to 50 leaves no entry between the title and the clearing. Both times the main line
    // is served before the recorder's.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"main:Esecuzione dell'azione \"Mixdown\"...",
                                        "recorder:Esecuzione dell'azione \"Mixdown\"...", "main:", "recorder:"}));
}

TEST(GlobalUserInterface, HostQuestionsAndTextsAnswerFromTheirTables)
{
    static std::vector<std::string> counted;
    counted.clear();
    UsageCounterServices& links = GetUsageCounterServices();
    auto before = links.CountUse;
    // Records group and name in place of the real counter, so the test can see which use a host
    // question counts.
    links.CountUse = [](const char* name, const char* group, uint32_t, int32_t, int32_t) {
        counted.push_back(std::string(group) + "/" + name);
    };
    CGlobalUserInterface ui;
    // Each row pairs a question with its fixed answer. The last two rows have no entry in the
    // table and give E_FAIL, while 0x4000E is answered with plain S_OK.
    const struct {
        HRESULT code, answer;
    } cases[] = {{0x40009, 0x40008}, {0x4000B, 0x40007}, {0x4000C, 0x40007}, {0x4000E, S_OK},
                 {0x40006, 0x40008}, {0x4000A, E_FAIL},  {0x12345, E_FAIL}};
    for (const auto& c : cases)
        EXPECT_EQ(ui.QueryHostAnswer(c.code, nullptr), c.answer) << std::hex << c.code;
    // This question has to hand something back through the second argument, so null is refused
    // here although the questions above accept it.
    EXPECT_EQ(ui.QueryHostAnswer(ZQ_HOST_MEDIA_PROJECT, nullptr), E_POINTER);
    links.CountUse = before;
    // The eight questions together count exactly one use.
    EXPECT_EQ(counted, std::vector<std::string>{"MODULES/VidSMPEG422Import"});

    IZQUserInterfaceCallback2* host = nullptr;
    ASSERT_EQ(ui.QueryInterface(IID_IZQUserInterfaceCallback2, reinterpret_cast<void**>(&host)), S_OK);
    DWORD size = 0;
    // Without a buffer the call only reports the size to provide, which is four more than the
    // length of the text: 55 characters give 59.
    EXPECT_EQ(host->GetHostText(1, nullptr, &size), S_OK);
    const std::string text = "Creazione tabella fotogrammi per rapido accesso MPEG...";
    EXPECT_EQ(size, text.size() + 4);
    char buffer[64];
    // A buffer said to hold 12 receives 10 characters and the terminator, here the first word and
    // the blank after it. The real array is larger, so the cut comes from the stated size.
    size = 12;
    EXPECT_EQ(host->GetHostText(1, buffer, &size), S_OK);
    EXPECT_STREQ(buffer, text.substr(0, 10).c_str()) << "cut to the buffer less two";
    EXPECT_EQ(host->GetHostText(3, buffer, &size), E_FAIL) << "no text in the table";
    EXPECT_EQ(host->GetHostText(9, buffer, &size), E_FAIL);
    void* none = nullptr;
    EXPECT_EQ(ui.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    constexpr IID other = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(ui.QueryInterface(other, &none), E_NOINTERFACE);
}

TEST(AnimatedBkgWorkDisplay, WithoutAMainFrameAnswersUnexpectedAndNeverStops)
{
    IZQUserInterfaceCallback* display = GetAnimatedBkgWorkDisplay();
    EXPECT_EQ(display->OpenProgress("x", 0, 1), E_UNEXPECTED);
    EXPECT_EQ(display->SetProgress(1), E_UNEXPECTED);
    EXPECT_EQ(display->CloseProgress(), E_UNEXPECTED);
    // The calls that would draw report that there is no display, but the question whether to go on
    // still says yes. Work that runs without a main frame is therefore not cancelled by the
    // missing display.
    EXPECT_EQ(display->CheckContinue(), S_OK);
    // The value 1 only makes the pointer non-null; it is not followed.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(display->QueryInterface(IID_IUnknown, &out), E_INVALIDARG) << "the out pointer must start empty";
}

TEST(ProgressDisplay, WorkerProgressIsDrawnOnTheUiThreadAndEscapeStopsIt)
{
    tev::test::TempDir folder;
    InstallProgressDisplay(nullptr);
    EscapeKey escape(true);
    CGlobalUserInterface& ui = GetGlobalUserInterface();
    // Both threads touch these two while they run, so they are atomic. The plain result next to
    // them is written by the worker and read after the join, which orders the two accesses.
    std::atomic<bool> done{false};
    std::atomic<int> steps{0};
    HRESULT stopped = S_OK;
    std::thread worker([&] {
        ui.OpenProgress("Esportazione del film", 0, 1000);
        HRESULT result = S_OK;
        // The look comes before each step. A thousand steps of at least 2 ms give the UI thread
        // some two seconds to draw, take its picture and press Escape; the step limit ends the
        // loop if no Escape arrives.
        while ((result = ui.CheckContinue()) == S_OK && steps < 1000) {
            ui.SetProgress(++steps);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        stopped = result;
        ui.CloseProgress();
        // Set last, so the UI thread goes on dispatching messages until the worker has closed its
        // progress.
        done = true;
    });
    std::vector<uint32_t> pixels;
    SIZE size{};
    bool pictured = false;
    HWND shown = nullptr;
    // This thread plays the program's UI thread. It has to keep dispatching while the worker runs:
    // if it went straight to the join, nothing would be drawn and no Escape pressed.
    while (!done) {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessage(&msg);
        const ProgressDisplayState state = GetProgressDisplayState();
        // At 20 percent the left end of the bar is filled and the right end still empty, which the
        // pixel checks at the end rely on.
        if (!pictured && state.percent >= 20) {
            shown = ::GetForegroundWindow();
            // The callback goes through the windows of this thread and the last visible one wins.
            // The foreground window found before stays as the fallback when none is visible.
            EnumThreadWindows(
                GetCurrentThreadId(),
                [](HWND hwnd, LPARAM found) {
                    if (::IsWindowVisible(hwnd))
                        *reinterpret_cast<HWND*>(found) = hwnd;
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&shown));
            pictured = WriteWindowPng(shown, tev::test::BinaryDir() + "/progress-display.png", &pixels, &size);
            // Pressed only after the picture is taken, since the worker closes the progress as
            // soon as it sees the key.
            InjectKey(VK_ESCAPE, true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    // Read after the join but before the display is removed, so the values are final and still
    // belong to this display.
    const ProgressDisplayState state = GetProgressDisplayState();
    RemoveProgressDisplay();
    EXPECT_EQ(stopped, ZQ_E_USER_ESCAPE);
    EXPECT_LT(steps, 1000) << "stopped before the end";
    EXPECT_EQ(state.drawingThread, GetCurrentThreadId()) << "drawn by the UI thread";
    EXPECT_GE(state.paints, 2);
    EXPECT_EQ(state.title, "Esportazione del film");
    // The pixel buffer is filled only by a successful picture, so the checks below must not run
    // without one.
    ASSERT_TRUE(pictured);
    // The bar's filled part (left) against its empty part (right).
    const int barY = 38, filledX = 14, emptyX = size.cx - 70;
    // Pixels lie row by row, so a point is found at y times the width plus x. The mask drops the
    // top byte and leaves the 24 bits of colour.
    EXPECT_EQ(pixels[size_t(barY) * size.cx + filledX] & 0xFFFFFF, 0x33609Bu);
    EXPECT_EQ(pixels[size_t(barY) * size.cx + emptyX] & 0xFFFFFF, 0xFFFFFFu);
}

// The program's own long work (a resampled copy, a noise analysis) reports
// through the audio layer's progress: Escape there stops it through the run
// flag, and the next piece of work starts with the flag set again.
TEST(ProgressDisplay, EscapeStopsTheProgramsOwnWorkAndTheNextStartsAgain)
{
    InstallProgressDisplay(nullptr);
    EscapeKey escape(true);
    StartGlobalProgress(0, 100, "Ricampionamento", 0, 0, 0);
    // Zero lets the work go on, any other value stops it; the run flag holds the same decision for
    // code that does not see the return value.
    EXPECT_EQ(UpdateProgress(10, true), 0);
    EXPECT_EQ(g_nRunFlag.load(), 1);
    InjectKey(VK_ESCAPE, true);
    InjectKey(VK_ESCAPE, false);
    EXPECT_NE(UpdateProgress(20, true), 0) << "a press between two looks";
    EXPECT_EQ(g_nRunFlag.load(), 0);
    EndProgress();
    StartGlobalProgress(0, 100, "Ricampionamento", 0, 0, 0);
    // Read straight after the start and before any step, so it is the start itself that sets the
    // flag again.
    EXPECT_EQ(g_nRunFlag.load(), 1);
    EXPECT_EQ(UpdateProgress(10, true), 0);
    EndProgress();
    RemoveProgressDisplay();
}

// An export's progress step passes the display, whose look may take the
// Escape before the export's own look does: the export still asks once
// whether to stop, and "No" lets it go on.
TEST(ProgressDisplay, AnExportAsksOnceAboutAnEscapeTheDisplaySawFirst)
{
    InstallProgressDisplay(nullptr);
    // Takes the place of the message box: it records each question and gives the answers queued
    // beforehand, so no window waits for a user.
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    EscapeKey escape(true);
    CExportUserInterface* front = CExportUserInterface::Create(&GetGlobalUserInterface());
    const auto pressEscapeDuringAStep = [&] {
        InjectKey(VK_ESCAPE, true);
        InjectKey(VK_ESCAPE, false);
        // The key is pressed and let go before the step, so the look made inside the step comes
        // before the export's own look in CheckContinue.
        front->SetProgress(10);
    };
    front->OpenProgress("Esportazione", 0, 100);
    pressEscapeDuringAStep();
    // The answer must be queued before the check, because the question is asked and answered
    // inside it.
    sink.QueueAnswer(0); // "No"
    EXPECT_EQ(front->CheckContinue(), S_OK);
    pressEscapeDuringAStep();
    sink.QueueAnswer(1); // "Si"
    EXPECT_EQ(front->CheckContinue(), VID_E_EXP_USER_CANCEL);
    // No answer is queued for this second check: once confirmed, the cancel is kept and returned
    // without a new question.
    EXPECT_EQ(front->CheckContinue(), VID_E_EXP_USER_CANCEL);
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 2u) << "asked once for each Escape";
    front->CloseProgress();
    front->Release();
    RemoveProgressDisplay();
}

// A job that pumps only paints through the display (an export) still lets
// a dialog's darkening fade out: it does not stand over the screen.
TEST(ProgressDisplay, ThePaintPumpLetsAFadeBegunBeforeTheJobEnd)
{
    InstallProgressDisplay(nullptr);
    // Time now moves only through AdvanceUserClock, so how far a fade gets does not depend on the
    // speed of the machine.
    UseManualUserClock(100000);
    {
        // The inner block ends the window and its effect before the shared animation helper is
        // released and the real clock returns.
        SmartPointer<CZQ_DecorationWindow> window(new CZQ_DecorationWindow(nullptr));
        window->Alpha.Set(0);
        CZQDecorationWindowBlendEffect effect(window, false);
        effect.BlendIn();
        // Nine steps of 30 ms make 270 ms, enough for the fade to reach 100 while all messages are
        // dispatched.
        for (int step = 0; step < 9; ++step) {
            AdvanceUserClock(30);
            MSG msg;
            while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessage(&msg);
        }
        ASSERT_EQ(window->Alpha.Get(), 100);
        effect.BlendOut();
        // The same 270 ms again, but with nothing except the paint pump running, as during an
        // export. The fade can reach 0 only if that pump drives the animation too.
        for (int step = 0; step < 9; ++step) {
            AdvanceUserClock(30);
            GetShellServices().PumpPaintMessages();
        }
        EXPECT_EQ(window->Alpha.Get(), 0);
    }
    zqlibs::animation::ReleaseSharedAnimationHelper();
    UseRealUserClock();
    RemoveProgressDisplay();
}

} // namespace
