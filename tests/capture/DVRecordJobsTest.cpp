/*
 * Drives the DV recording job list and the scene marker queue against a simulated deck. A test
 * sets start and end points, by locating the tape or through values the owner pretends were typed,
 * and the batch then records the jobs on its own thread. That thread depends on the test: the
 * device posts its transport commands to a window, so the test must dispatch messages and move the
 * simulated clock while it waits. The owner stands in for the dialog and notes the messages, mode
 * changes and closing that reach it.
 */
#include "capture/DVRecordJobs.h"

#include "CaptureDevices.h"
#include "DvDeck.h"
#include "TestSupport.h"

#include "import/ProgressCallback.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"
#include "tvcapture/DVController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

// Builds a marker by writing at the byte offsets the sink reads: the time at 32, the type at 40,
// with the rest zero. The copies go through memcpy because the record is a plain byte array.
SceneMarkerInfo Marker(uint32_t type, int64_t ms)
{
    SceneMarkerInfo record{};
    std::memcpy(record.bytes + 32, &ms, sizeof ms);
    std::memcpy(record.bytes + 40, &type, sizeof type);
    return record;
}

TEST(DVSceneSinkTest, QueuedScenesGoToTheFilesTheyBelongTo)
{
    CSceneFinderProxy sink;
    auto* job = new RecordItem();
    job->AddPhysFile("a.AVI", 0);
    job->AddPhysFile("b.AVI", 0);
    // Type 8 separates files and is not kept as a marker: the two before it go to a.AVI, the one
    // after it to b.AVI.
    for (const auto& [type, ms] : std::vector<std::pair<uint32_t, int64_t>>{{0, 100}, {0, 200}, {8, 300}, {0, 400}}) {
        const SceneMarkerInfo record = Marker(type, ms);
        ASSERT_EQ(sink.Notify(&record), S_OK);
    }
    // A null record is refused and must leave the queue as it was, which the counts below confirm.
    EXPECT_EQ(sink.Notify(nullptr), E_FAIL);
    sink.MoveToJobFiles(job);
    POSITION p = job->PhysFiles().GetHeadPosition();
    EXPECT_EQ(job->PhysFiles().GetNext(p)->markers.GetCount(), 2);
    EXPECT_EQ(job->PhysFiles().GetNext(p)->markers.GetCount(), 1);
    EXPECT_EQ(sink.PendingCount(), 0);

    for (int64_t ms : {1, 2, 3}) {
        const SceneMarkerInfo record = Marker(0, ms);
        sink.Notify(&record);
    }
    // Takes one marker from the three still queued; nothing has been moved to a job yet.
    sink.DropLastNotification();
    EXPECT_EQ(sink.PendingCount(), 2);
    sink.ClearPending();
    EXPECT_EQ(sink.PendingCount(), 0);
    job->Release();
}

TEST(DVSceneSinkTest, TheLimiterThreadAndTheDialogShareTheQueue)
{
    CSceneFinderProxy sink;
    std::thread limiter([&] {
        for (int i = 0; i < 5000; ++i) {
            const SceneMarkerInfo record = Marker(0, i);
            sink.Notify(&record);
        }
    });
    auto* job = new RecordItem();
    job->AddPhysFile("a.AVI", 0);
    // Moving and dropping run while the other thread is still adding, so how many markers reach
    // the job differs from run to run. The test therefore asserts no total, only that the queue
    // ends empty.
    for (int i = 0; i < 200; ++i) {
        sink.MoveToJobFiles(job);
        sink.DropLastNotification();
    }
    // The join has to come before the last move, or the thread could add a marker after it and the
    // final count would not be zero.
    limiter.join();
    sink.MoveToJobFiles(job);
    EXPECT_EQ(sink.PendingCount(), 0);
    job->Release();
}

TEST(DVPreRollTest, TheTapeWindsBackSevenSecondsBeforeTheStart)
{
    // The distance is 2160 units, 180 frames of 12. A start at or below it gives 0, since an
    // unsigned subtraction would wrap to a huge position; 10000 gives 10000 - 2160 = 7840.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {2160, 0}, {2161, 1}, {10000, 7840}};
    for (const auto& [start, located] : cases)
        EXPECT_EQ(DvPreRollPosition(start), located) << start;
}

// The dialog as the job list sees it, and its window that runs the
// device's posted transport commands.
class JobOwner final : public IDVRecordJobOwner, public IZQUserInterfaceCallback {
public:
    explicit JobOwner(std::string folder) : m_folder(std::move(folder)) {}

    DWORD CurrentCaptureFlags() override { return 0; }
    HWND PreviewWindow() override { return nullptr; }
    bool FileNameTaken(const char*) override { return false; }
    void ShowMessage(UINT id) override { messages.push_back(id); }
    // Answers at once as if the user had typed both points and pressed OK, so a test sets
    // typedStart and typedEnd before it calls EnterStartEndPoints.
    bool AskStartAndEnd(uint32_t* start, uint32_t* end, double) override
    {
        *start = typedStart;
        *end = typedEnd;
        return true;
    }
    // Decides which files RemoveJob may delete: those outside this folder stay on disk.
    std::string CaptureFolder() override { return m_folder; }

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts are constant because the owner is a fixture member or a local, and its lifetime
    // does not depend on references.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SetProgressText(const char*, int32_t) override { return E_NOTIMPL; }
    HRESULT OpenProgress(const char*, int32_t, int32_t) override { return S_OK; }
    HRESULT SetProgress(int32_t) override { return 0; }
    HRESULT CloseProgress() override
    {
        // The batch reports its end here. The flag is atomic because the test thread polls it in
        // its message loop.
        closed = true;
        return S_OK;
    }
    HRESULT CloseUI() override { return E_NOTIMPL; }
    HRESULT CheckContinue() override { return E_NOTIMPL; }
    HRESULT ReportMessage(const char*, int32_t) override { return E_NOTIMPL; }
    // Keeps only the notice's kind, read during the call, so the pointer is not needed afterwards.
    // A call without data is noted as -1. The lock covers calls from the batch thread while the
    // test reads.
    HRESULT SetMode(uint32_t code, void* data, uint32_t) override
    {
        std::lock_guard lock(m_lock);
        modes.push_back({code, data ? static_cast<DvJobNotice*>(data)->kind : -1});
        return S_OK;
    }
    // Returns a copy made under the lock, so the caller can go through it while further modes
    // arrive.
    std::vector<std::pair<uint32_t, int32_t>> Modes()
    {
        std::lock_guard lock(m_lock);
        return modes;
    }

    std::vector<UINT> messages;
    std::vector<std::pair<uint32_t, int32_t>> modes;
    std::atomic<bool> closed{false};
    uint32_t typedStart = 0, typedEnd = 0;

private:
    std::string m_folder;
    std::mutex m_lock;
};

// The window procedure is a free function and cannot reach the fixture, so SetUp puts the device
// here and TearDown clears it before the window goes.
CDVController* g_windowDevice = nullptr;

// Runs the device's posted commands on the thread that dispatches them and returns the device's
// own result. Without a device the messages fall through to the default handling.
LRESULT DeckWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DV_TRANSPORT_COMMAND && g_windowDevice)
        return g_windowDevice->TransportCommand(int32_t(wParam));
    if (message == WM_DV_LOCATE_ATN && g_windowDevice)
        return g_windowDevice->LocateATN(int32_t(wParam));
    return DefWindowProc(window, message, wParam, lParam);
}

class DVRecordJobsTest : public ::testing::Test {
protected:
    // One tape serves the whole suite; each test builds its own deck from the tape's path.
    static void SetUpTestSuite() { s_tape = std::make_unique<tev::test::DvTape>(); }
    static void TearDownTestSuite() { s_tape.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_tape->Failure().empty()) << s_tape->Failure();
        // The deck has to exist before the lookup, because the moniker is found by the deck's
        // display name.
        m_deck = std::make_unique<CSimulatedDvDeck>(DvDeckSetup{s_tape->Path()});
        IMoniker* moniker = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, m_deck->DisplayName());
        ASSERT_NE(moniker, nullptr);
        CaptureDeviceOpenInfo open;
        CCaptureControllerBase::InitDeviceOpenInfo(&open);
        open.flags = OPEN_BY_MONIKER;
        open.moniker = moniker;
        ASSERT_EQ(m_device->OpenDevice(&open), S_OK);
        // Released only after OpenDevice, which receives the pointer through the open record.
        moniker->Release();
        WNDCLASS wc{};
        wc.lpfnWndProc = &DeckWindowProc;
        wc.lpszClassName = "DvDeckOwner";
        RegisterClass(&wc);
        m_window = CreateWindowEx(0, "DvDeckOwner", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        // Set before the device learns of the window, so that a command posted from then on finds
        // its device.
        g_windowDevice = m_device;
        DvVideoWindowRecord record{36, m_window, {}, 0, &m_sink, 0};
        m_device->SetVideoWindow(&record);
    }
    void TearDown() override
    {
        // The teardown order matters. The job list goes first because it works with the device;
        // then the device lets go of the window and the sink before the window is destroyed; the
        // deck goes last, after the device that plays it.
        m_jobs.reset();
        g_windowDevice = nullptr;
        DvVideoWindowRecord record{36, nullptr, {}, 0, nullptr, 0};
        m_device->SetVideoWindow(&record);
        DestroyWindow(m_window);
        m_device->Release();
        m_deck.reset();
    }
    // The head where the deck puts it.
    void LocateTo(int32_t atn) { ASSERT_EQ(m_device->LocateATN(atn), S_OK); }
    std::string Name(const char* title) const { return m_dir / title; }

    static inline std::unique_ptr<tev::test::DvTape> s_tape;
    CaptureDevices m_devices;
    tev::test::TempDir m_dir;
    JobOwner m_owner{m_dir.Path().string()};
    CSceneFinderProxy m_sink;
    std::unique_ptr<CSimulatedDvDeck> m_deck;
    CDVController* m_device = new CDVController();
    HWND m_window = nullptr;
    // Declared last, since its constructor takes the device and the owner, and members are
    // initialised in the order of declaration.
    std::unique_ptr<CDVRecordJobList> m_jobs = std::make_unique<CDVRecordJobList>(m_device, &m_owner, &m_owner);
};

TEST_F(DVRecordJobsTest, StartAndEndPointsMakeAScheduledJob)
{
    EXPECT_FALSE(m_jobs->SetEndPoint(4, Name("a.AVI").c_str(), Name("a.WAV").c_str(), "tape"));
    EXPECT_EQ(m_owner.messages, std::vector<UINT>{DV_MSG_NO_START_POINT});

    LocateTo(600);
    m_jobs->AddStartPoint(4, Name("a.AVI").c_str(), Name("a.WAV").c_str());
    ASSERT_EQ(m_jobs->GetCount(), 1);
    // A start point is still open, so this call adds nothing and the later end point completes the
    // first job, a.AVI.
    m_jobs->AddStartPoint(4, Name("b.AVI").c_str(), Name("b.WAV").c_str());
    EXPECT_EQ(m_jobs->GetCount(), 1) << "one start point at a time";
    // The tape has not moved since the start point, so the end would be 600 as well; equal points
    // are refused and the start stays open for another try.
    EXPECT_FALSE(m_jobs->SetEndPoint(4, Name("a.AVI").c_str(), Name("a.WAV").c_str(), "tape"));
    EXPECT_EQ(m_owner.messages.back(), DV_MSG_END_BEFORE_START) << "an end at the start";

    LocateTo(1800);
    ASSERT_TRUE(m_jobs->SetEndPoint(4, Name("a.AVI").c_str(), Name("a.WAV").c_str(), "tape"));
    RecordItem* job = nullptr;
    ASSERT_TRUE(m_jobs->GetItemAt(0, &job));
    EXPECT_EQ(job->start, 600u);
    EXPECT_EQ(job->end, 1800u);
    EXPECT_EQ(job->flags, DV_JOB_COMPLETE);
    EXPECT_STREQ(job->secondPath, Name("a.WAV").c_str());
    EXPECT_STREQ(job->text1, "tape");
    EXPECT_TRUE(CDVRecordJobList::IsJobPending(job));
    EXPECT_TRUE(m_jobs->HasPendingScheduledJob());
    // The start point gives a notice of kind 0 and the accepted end a call without data. The
    // ignored start and the two refused ends leave no entry.
    EXPECT_EQ(m_owner.Modes(), (std::vector<std::pair<uint32_t, int32_t>>{{DV_MODE_JOB, 0}, {DV_MODE_JOB, -1}}));
}

TEST_F(DVRecordJobsTest, RemovingTheOpenStartPointAllowsANewOne)
{
    m_jobs->AddStartPoint(0, Name("a.AVI").c_str(), "");
    RecordItem* job = nullptr;
    ASSERT_TRUE(m_jobs->GetItemAt(0, &job));
    m_jobs->RemoveJob(job);
    EXPECT_EQ(m_jobs->GetCount(), 0);
    // If the list still held the removed start point as open, this call would be ignored and the
    // count would stay 0.
    m_jobs->AddStartPoint(0, Name("b.AVI").c_str(), "");
    EXPECT_EQ(m_jobs->GetCount(), 1);
}

TEST_F(DVRecordJobsTest, RemovingAJobDeletesOnlyItsFilesInTheCaptureFolder)
{
    tev::test::TempDir elsewhere;
    const std::string outside = elsewhere / "other.AVI";
    // The job does not list take.H0; it has to go as a companion file that shares the job's title.
    const std::vector<std::string> mine = {Name("take.AVI"), Name("take.WAV"), Name("take.H0")};
    for (const std::string& file : mine)
        std::ofstream(file) << "x";
    std::ofstream(outside) << "x";
    // The title with a letter added may belong to another recording, so it must survive.
    std::ofstream(Name("takeB.AVI")) << "a lettered neighbour";
    auto* job = new RecordItem();
    std::snprintf(job->filePath, sizeof job->filePath, "%s", mine[0].c_str());
    std::snprintf(job->secondPath, sizeof job->secondPath, "%s", mine[1].c_str());
    job->AddPhysFile(mine[0].c_str(), 0);
    job->AddPhysFile(outside.c_str(), 0);
    job->UpdateFileFlag();
    m_jobs->AddItem(job);
    // The list keeps its own reference, which is why the pointer is still good for RemoveJob; it
    // is not used after that.
    job->Release();
    m_jobs->RemoveJob(job);
    EXPECT_EQ(m_jobs->GetCount(), 0);
    for (const std::string& file : mine)
        EXPECT_FALSE(FileExists(file.c_str())) << file;
    EXPECT_TRUE(FileExists(outside.c_str())) << "a listed file outside the capture folder stays";
    EXPECT_TRUE(FileExists(Name("takeB.AVI").c_str())) << "not a companion of the job";
}

// Lets ffprobe decode and count the video frames and returns the first line, the bare number. If
// the command fails, its output comes back instead, so the comparison fails and shows the reason.
std::string ProbeFrames(const std::string& path)
{
    const auto r = tev::test::RunCommand({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                          "-show_entries", "stream=nb_read_frames", "-of", "default=nw=1:nk=1", path});
    return r.exitCode == 0 ? r.output.substr(0, r.output.find('\n')) : r.output;
}

TEST_F(DVRecordJobsTest, TheBatchRecordsEachJobBetweenItsPointsUnattended)
{
    // The points are chosen by frame: 50 to 100 gives 50 frames and 140 to 200 gives 60, the
    // numbers probed at the end. The first job comes from typed points, the second from tape
    // positions.
    m_owner.typedStart = 50 * 12;
    m_owner.typedEnd = 100 * 12;
    ASSERT_TRUE(m_jobs->EnterStartEndPoints(4, Name("one.AVI").c_str(), Name("one.WAV").c_str(), "t", 0, 25.0));
    LocateTo(140 * 12);
    m_jobs->AddStartPoint(4, Name("two.AVI").c_str(), Name("two.WAV").c_str());
    LocateTo(200 * 12);
    ASSERT_TRUE(m_jobs->SetEndPoint(4, Name("two.AVI").c_str(), Name("two.WAV").c_str(), "t"));

    m_jobs->StartBatch();
    // The device's posted tape commands run here, as on the dialog's
    // thread; the tape's clock moves only while it plays.
    const auto ceiling = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!m_owner.closed && std::chrono::steady_clock::now() < ceiling) {
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&message);
        // One step of 40 ms is one frame at 25 frames a second. In other modes the clock stands
        // still and the batch thread gets the processor.
        if (m_deck->Mode() == ED_MODE_PLAY)
            m_devices.AdvanceMs(40);
        else
            std::this_thread::yield();
    }
    ASSERT_TRUE(m_owner.closed) << "the batch ended";
    // Joined before the files are probed, so nothing is still writing to them.
    m_jobs->StopAndJoinBatch();
    EXPECT_EQ(m_jobs->CountRecorded(), 2);
    EXPECT_EQ(ProbeFrames(Name("one.AVI")), "50");
    EXPECT_EQ(ProbeFrames(Name("two.AVI")), "60");
    // Kind 1 marks a finished job; the notices from setting the points have other kinds and are
    // not counted.
    int finished = 0;
    for (const auto& [code, kind] : m_owner.Modes())
        finished += code == DV_MODE_JOB && kind == 1;
    EXPECT_EQ(finished, 2) << "each job handed back";
}

TEST_F(DVRecordJobsTest, StoppingDuringAJobEndsAndJoinsTheBatch)
{
    m_owner.typedStart = 0;
    m_owner.typedEnd = 240 * 12;
    ASSERT_TRUE(m_jobs->EnterStartEndPoints(4, Name("long.AVI").c_str(), "", "t", 0, 25.0));
    m_jobs->StartBatch();
    // Here the clock moves in every step, whatever the deck is doing: at most 400 * 40 ms, 16
    // seconds of device time. The loop does not wait for the batch to end.
    for (int step = 0; step < 400; ++step) {
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&message);
        m_devices.AdvanceMs(40);
    }
    m_jobs->StopAndJoinBatch();
    // No message is dispatched after the stop, so the batch must be able to close without further
    // help from this thread.
    EXPECT_TRUE(m_owner.closed);
    EXPECT_FALSE(m_jobs->BatchRunning() && m_device->IsCaptureIdle() == 0) << "nothing records after the join";
}

TEST(DVRecordJobRemovalTest, WithoutACaptureFolderNothingIsDeleted)
{
    tev::test::TempDir dir;
    const std::string file = dir / "take.AVI";
    std::ofstream(file) << "x";
    JobOwner owner("");
    // Built without a device or a callback: adding and removing a job needs neither.
    CDVRecordJobList jobs(nullptr, &owner, nullptr);
    auto* job = new RecordItem();
    job->AddPhysFile(file.c_str(), 0);
    jobs.AddItem(job);
    job->Release();
    // The job leaves the list although its file may not be deleted.
    jobs.RemoveJob(job);
    EXPECT_EQ(jobs.GetCount(), 0);
    EXPECT_TRUE(FileExists(file.c_str()));
}

} // namespace
