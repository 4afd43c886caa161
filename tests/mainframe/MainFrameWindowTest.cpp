// The main frame's window answers: the instance check with the check
// message's own number, status texts sent to it, the messages it takes
// without work, and the end of the session asking the projects once. The
// program-wide brushes and the velocity colours it makes.
#include "ModelFixture.h"

#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "mainframe/ProgramBrushes.h"
#include "mainframe/VelocityColors.h"

#include "listeners/AudioEngineServices.h"
#include "listeners/DiscServices.h"
#include "listeners/ExportServices.h"
#include "listeners/TvRecorderServices.h"

#include "pictures/DIB.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "platform/win32/Time.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "shell/ChildCaptionButtons.h"
#include "shell/FlexReq.h"
#include "shell/ReqZQGUI.h"
#include "shell/SaveSampleBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sends window messages straight to a frame that is created but not shown, and compares the return
// values, the status text and the calls that reach replaced services. The timer tests swap in
// their own service functions and a manual clock, drive WM_TIMER by hand and put everything back
// at their end, because tables, clocks and settings are shared by the whole program. The brush and
// colour tests at the end need no frame and call the functions directly.
struct MainFrameWindow : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, "tev4"));
    }
    void TearDown() override
    {
        // A test may have destroyed the window itself; the accessor is null then, and the frame
        // pointer must not be used again.
        if (GetMainFrame())
            frame->DestroyWindow();
        ModelFixture::TearDown();
    }
    // SendMessage returns only after the frame has handled the message, so its effects can be
    // checked on the next line, which a posted message would not allow.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::SendMessage(frame->m_hWnd, message, wParam, lParam);
    }

    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameWindow, AnswersTheInstanceCheckAndTakesStatusTexts)
{
    EXPECT_EQ(GetMainFrameHwnd(), frame->m_hWnd);
    const UINT check = GetCheckMultipleInstancesMessage();
    // The number is not a constant: RegisterWindowMessage hands out the same one for the same
    // string, which lets separate processes agree on it. The frame proves itself by returning that
    // number.
    EXPECT_EQ(check, ::RegisterWindowMessage("UWM_CHECK_MULTIPLE_INSTANCES2"));
    EXPECT_EQ(Send(check), static_cast<LRESULT>(check));
    EXPECT_EQ(Send(WM_USER + 0x78, 0, reinterpret_cast<LPARAM>("Salvataggio...")), 0);
    EXPECT_STREQ(frame->GetStatusText(), "Salvataggio...");
    // Static because a posted message carries only the pointer; the text is read later, when the
    // loop below dispatches it.
    static const char kPosted[] = "Esportazione";
    PostToMainFrame(WM_USER + 0x78, 0, reinterpret_cast<LPARAM>(kPosted));
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessage(&msg);
    EXPECT_STREQ(frame->GetStatusText(), kPosted);
    struct Case {
        UINT message;
        LRESULT answer;
    };
    // Requests of other threads without a request: none to show.
    for (const Case& c : {Case{WM_ERASEBKGND, 1}, Case{WM_NCACTIVATE, 1}, Case{0x3BB, 1}, Case{0x80C, 1},
                          Case{WM_DISPLAYCHANGE, 0}, Case{WM_FLEX_REQUEST, -1}, Case{WM_SHOW_REQUESTER, 2}})
        EXPECT_EQ(Send(c.message), c.answer) << std::hex << c.message;
}

TEST_F(MainFrameWindow, AnIdleRequestDropsTheRequestsQueuedBehindIt)
{
    for (int i = 0; i < 3; ++i)
        ::PostMessage(frame->m_hWnd, 0x493, 0, 0);
    ::PostMessage(frame->m_hWnd, WM_USER + 0x78, 0, reinterpret_cast<LPARAM>("dopo"));
    // The sent message is handled at once, ahead of the three still in the queue, and takes those
    // out. The loop then has to find none of them left.
    EXPECT_EQ(Send(0x493), 0);
    MSG msg;
    int left = 0;
    while (::PeekMessage(&msg, frame->m_hWnd, 0, 0, PM_REMOVE)) {
        // Everything still queued is dispatched as well, so the status text behind the idle
        // requests shows that only their own kind was dropped.
        left += msg.message == 0x493;
        ::DispatchMessage(&msg);
    }
    EXPECT_EQ(left, 0);
    EXPECT_STREQ(frame->GetStatusText(), "dopo");
}

TEST_F(MainFrameWindow, OnlyTheFirstEndOfSessionQueryAsksTheProjects)
{
    // TRUE allows the session to end. The repeated query has to give the same answer and not turn
    // into a refusal.
    EXPECT_EQ(Send(WM_QUERYENDSESSION), TRUE);
    EXPECT_EQ(Send(WM_QUERYENDSESSION), TRUE);
}

TEST_F(MainFrameWindow, TheAccessorsLetGoOfTheFrameWithItsWindow)
{
    // The project windows' caption buttons are the skin's.
    ASSERT_NE(GetCaptionButtonLook(), nullptr);
    EXPECT_EQ(GetCaptionButtonLook()->width, 20);
    EXPECT_NE(GetCaptionButtonLook()->normal[kCaptionRestore], nullptr);
    // The caption look and both accessors must be null afterwards, so that no caller gets a frame
    // or a skin that has gone.
    frame->DestroyWindow();
    EXPECT_EQ(GetCaptionButtonLook(), nullptr);
    EXPECT_EQ(GetMainFrame(), nullptr);
    EXPECT_EQ(GetMainFrameHwnd(), nullptr);
}

// The timers run the project backup once more than the set minutes have
// passed, never while a recording runs; the backup's own look at the disc
// project counts its runs.
TEST_F(MainFrameWindow, TimersBackUpTheProjectOnceTheIntervalHasPassed)
{
    // Static, so that the service functions below can use them without a capture.
    static int backups = 0;
    static bool recording = false, burning = false;
    const DiscServices keptDisc = GetDiscServices();
    const AudioEngineServices keptAudio = GetAudioEngineServices();
    const int32_t keptInterval = SaveSampleBase.AutoSaveInterval;
    // The comma expression counts the call and then returns null, so the backup finds no disc
    // project and the counter is the only trace of a run.
    GetDiscServices().GetCurrentDiscProject = []() -> ProjektInfo* { return ++backups, nullptr; };
    GetAudioEngineServices().IsAudioRecordingRunning = [] { return recording; };
    GetDiscServices().IsDiscMakerBusy = [] { return burning; };
    SaveSampleBase.AutoSaveInterval = 2;
    // The clock starts at 120000 ms, the two minutes of the interval. The comparison is strict:
    // 120000 elapsed is not enough, 120001 is.
    UseManualUserClock(120000);

    Send(WM_TIMER, CMainFrame::kFrameTimer);
    EXPECT_EQ(backups, 0) << "exactly two minutes since the clock's start";
    AdvanceUserClock(1);
    Send(WM_TIMER, CMainFrame::kPreviewTimer);
    // The recording and the disc being made are tried one at a time, at a moment when the interval
    // has already passed, so each must hold the backup back alone.
    recording = true;
    Send(WM_TIMER, CMainFrame::kScheduleTimer);
    recording = false, burning = true;
    Send(WM_TIMER, CMainFrame::kFrameTimer);
    EXPECT_EQ(backups, 0) << "the preview step, a running recording and a disc being made leave it";
    burning = false;
    Send(WM_TIMER, CMainFrame::kNewsTimer);
    EXPECT_EQ(backups, 1);
    // The backup at 120001 restarted the count. Now it is 240001, again exactly 120000 later, and
    // none is due.
    AdvanceUserClock(120000);
    Send(WM_TIMER, CMainFrame::kFrameTimer);
    EXPECT_EQ(backups, 1) << "the next one waits for the interval again";
    SaveSampleBase.AutoSaveInterval = 0;
    // With interval 0 a single millisecond is more than enough, since 1 is greater than 0; a tick
    // at the very same time would not be.
    AdvanceUserClock(1);
    Send(WM_TIMER, CMainFrame::kFrameTimer);
    EXPECT_EQ(backups, 2) << "without an interval every tick that moved on runs it";

    UseRealUserClock();
    SaveSampleBase.AutoSaveInterval = keptInterval;
    GetAudioEngineServices() = keptAudio;
    GetDiscServices() = keptDisc;
}

// The schedule timer switches into recorder mode for a recording that has
// not ended and begins within the next minute, unless the recorder is open
// or an export runs.
TEST_F(MainFrameWindow, TheScheduleTimerSwitchesToTheRecorderForARecordingDueWithinAMinute)
{
    // Start and end are seconds relative to kNow. The flags after them each stand for a reason not
    // to switch.
    struct Case {
        int64_t start, end;
        bool recorderOpen, exporting, discBusy;
        UINT_PTR timer;
        bool switches;
    };
    constexpr UINT_PTR kSchedule = CMainFrame::kScheduleTimer;
    // The rows sit on the limits. A start 59 seconds ahead switches and 60 does not; an end 1
    // second ahead still counts and 0 means ended. A start 600 seconds ago switches as long as the
    // end lies ahead. The remaining rows would be due and are stopped by one cause each: open
    // recorder, export, busy disc maker, other timer.
    static const Case kCases[] = {
        {59, 1, false, false, false, kSchedule, true},    {-600, 1, false, false, false, kSchedule, true},
        {60, 600, false, false, false, kSchedule, false}, {-600, 0, false, false, false, kSchedule, false},
        {0, 600, true, false, false, kSchedule, false},   {0, 600, false, true, false, kSchedule, false},
        {0, 600, false, false, true, kSchedule, false},   {0, 600, false, false, false, CMainFrame::kFrameTimer, false},
    };
    static constexpr int64_t kNow = 1'800'000'000;
    // The service functions read the row through this pointer, so it must be set before the timer
    // message is sent.
    static const Case* current = nullptr;
    static int switches = 0;
    const TvRecorderServices keptRecorder = GetTvRecorderServices();
    const ExportServices keptExport = GetExportServices();
    const DiscServices keptDisc = GetDiscServices();
    TvRecorderServices& recorder = GetTvRecorderServices();
    recorder.GetFirstScheduledRecording = [](int64_t* start, int64_t* end) {
        *start = kNow + current->start, *end = kNow + current->end;
        return true;
    };
    // The main frame's handle merely stands in for an open recorder window: it only has to be
    // non-null.
    recorder.GetRecorderWindow = []() -> HWND { return current->recorderOpen ? GetMainFrameHwnd() : nullptr; };
    recorder.SwitchToRecorderMode = [] { ++switches; };
    GetExportServices().IsExportRunning = [] { return current->exporting; };
    GetDiscServices().IsDiscMakerBusy = [] { return current->discBusy; };
    // The clock stands still at kNow, otherwise a passing second could push the 59 and 60 second
    // rows over the limit.
    UseManualWallClock(kNow);
    for (const Case& c : kCases) {
        current = &c;
        switches = 0;
        Send(WM_TIMER, c.timer);
        EXPECT_EQ(switches, c.switches ? 1 : 0) << "start " << c.start << ", end " << c.end;
    }
    UseRealWallClock();
    GetDiscServices() = keptDisc;
    GetExportServices() = keptExport;
    GetTvRecorderServices() = keptRecorder;
}

TEST(ProgramBrushes, AreThereBetweenCreationAndDeletion)
{
    CreateProgramBrushes();
    for (ProgramBrush brush :
         {ProgramBrush::LightGrey, ProgramBrush::Window, ProgramBrush::MidGrey, ProgramBrush::NearBlack})
        EXPECT_NE(GetProgramBrush(brush), nullptr);
    DeleteProgramBrushes();
    // Deletion also has to clear the stored handle, so that a late caller gets null and not a
    // brush that no longer exists.
    EXPECT_EQ(GetProgramBrush(ProgramBrush::NearBlack), nullptr);
}

// A picture of the given size and depth whose first stored row counts up.
std::vector<BYTE> CountingPicture(int width, int bits)
{
    // Rows of a DIB are padded to a multiple of four bytes: 127 pixels of 24 bits take 381 bytes
    // and get 384, while 128 pixels take 384 as they are.
    const int stride = (width * bits / 8 + 3) & ~3;
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(stride) * 2);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    // Two rows tell a right from a wrong row. At 128 pixels of 24 bits the second starts at offset
    // 384, which a byte holds as 128, so its pixel 1 would be 131, 132, 133.
    header->biHeight = 2;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bits);
    for (size_t i = sizeof(BITMAPINFOHEADER); i < dib.size(); ++i)
        dib[i] = static_cast<BYTE>(i - sizeof(BITMAPINFOHEADER));
    return dib;
}

TEST(VelocityColors, ComeFromA24BitMapOfAtLeast128PixelsElseFromTheRamp)
{
    COLORREF table[kVelocityColorCount];
    // Without a map the ramp is used. The checked entries fit red = 2i and blue = 255 - i: entry
    // 127 is 254 and 128, and at entry 128 red reaches 256, which leaves 0 in a byte.
    BuildVelocityColorTable(nullptr, table);
    EXPECT_EQ(table[0], RGB(0, 0, 255));
    EXPECT_EQ(table[127], RGB(254, 0, 128));
    EXPECT_EQ(table[128], RGB(0, 0, 127));
    struct Case {
        int width, bits;
        bool fromMap;
    };
    // The first row is the smallest map accepted. The second is one pixel too narrow, the third
    // wide enough but of the wrong depth, and both fall back to the ramp.
    for (const Case& c : {Case{128, 24, true}, Case{127, 24, false}, Case{128, 32, false}}) {
        // Declared before the map, so the bytes outlive the object made from them.
        std::vector<BYTE> dib = CountingPicture(c.width, c.bits);
        CDIB map;
        ASSERT_TRUE(map.CreateFromPackedDib(reinterpret_cast<BITMAPINFOHEADER*>(dib.data()),
                                            dib.data() + sizeof(BITMAPINFOHEADER)));
        BuildVelocityColorTable(&map, table);
        // Blue, green, red as stored: pixel 1 holds the bytes 3, 4, 5.
        EXPECT_EQ(table[1], c.fromMap ? RGB(5, 4, 3) : RGB(2, 0, 254)) << c.width << " x " << c.bits;
        // Entry 128 is the ramp's value even when the map was taken.
        EXPECT_EQ(table[128], RGB(0, 0, 127));
    }
}

} // namespace
