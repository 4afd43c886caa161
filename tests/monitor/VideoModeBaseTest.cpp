/*
 * Checks the ground that the video modes share, through TestMode, a small mode that answers with
 * its own stored description and notes the frame it is sent. The description tests write with
 * SetDescription and read back; the frame tests take a frame through the size check, the fitting,
 * the conversion and SendFrame; the lock tests set a painter thread against the thread that owns a
 * window. Modes, frames and locks are counted objects, so the tests give them up with Release, not
 * delete. The conversion test compares with pictures made by the ffmpeg tool and skips itself
 * where that is absent.
 */
#include "monitor/VfwVideoMode.h"
#include "monitor/VideoModeBase.h"
#include "monitor/VideoModeLock.h"
#include "tests/monitor/VideoModeFrames.h"

#include <gtest/gtest.h>

#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

namespace {
// A deinterlace mode that differs from the null GUID; the tests need no more of it than that.
inline constexpr GUID kSomeMode = {0x7249B9CE, 0x2B21, 0x4757, {0xAB, 0xD7, 0x02, 0xF1, 0x94, 0x7C, 0x13, 0xF8}};

// The base with a description of its own and a handler, as a playback mode has.
class TestMode final : public CZqVideoModeBase, public CZqPlaybackVideoModeHandler {
public:
    bool IsGraphConnected() override { return false; }
    const VideoModeDescription* GetModeDescription() override { return &m_description; }
    // Keeps the bare pointer without a reference, so it may be compared only while the test itself
    // still holds the frame.
    HRESULT SendFrame(IZQVideoFrame* frame, uint32_t) override
    {
        sent = frame;
        return S_OK;
    }
    IZQVideoFrame* sent = nullptr;
};

// Sets the mask alone. The other fields keep what the constructor gave them, including a cbSize
// that the description operations accept.
VideoModeDescription Asking(uint32_t mask)
{
    VideoModeDescription d;
    d.mask = mask;
    return d;
}

TEST(VideoModeContracts, EveryDescriptionOperationRefusesAWrongSizeOrNull)
{
    TestMode* mode = new TestMode;
    VideoModeDescription wrong = Asking(VMD_FULL);
    // The mask stays full, so the size is the one thing the three calls below can object to.
    wrong.cbSize = 143;
    EXPECT_EQ(mode->GetDescription(&wrong), E_UNEXPECTED);
    EXPECT_EQ(mode->SetDescription(&wrong), E_UNEXPECTED);
    EXPECT_EQ(mode->Create(&wrong, nullptr, nullptr), E_UNEXPECTED);
    EXPECT_EQ(mode->GetDescription(nullptr), E_POINTER);
    EXPECT_EQ(mode->SetDescription(nullptr), E_POINTER);
    mode->Release();
}

TEST(VideoModeContracts, NullDeinterlaceModeForcesFlags128AndPitchZeroReadsAsWidth)
{
    TestMode* mode = new TestMode;
    // The deinterlace mode is named in the mask but left as constructed, which is the null mode.
    // That is why the 133 set below comes back as 128.
    VideoModeDescription d = Asking(VMD_DEINTERLACE_MODE | VMD_INTERLACE_FLAGS | VMD_FRAME_RECT | VMD_PITCH);
    d.interlaceFlags = 133;
    d.frameRect = RECT{0, 0, 640, 360};
    d.pitch = 999; // the pitch is the frame handler's to set
    ASSERT_EQ(mode->SetDescription(&d), S_OK);

    VideoModeDescription read = Asking(VMD_FULL);
    ASSERT_EQ(mode->GetDescription(&read), S_OK);
    EXPECT_EQ(read.interlaceFlags, 128);
    // The 999 was not taken over. The pitch is still zero inside and is read as the frame width,
    // 640 - 0.
    EXPECT_EQ(read.pitch, 640);
    EXPECT_EQ(mode->Description().mask, VMD_FULL);

    d = Asking(VMD_DEINTERLACE_MODE | VMD_INTERLACE_FLAGS);
    // With a mode that is not null the flags are stored as given, so 133 stays 133.
    d.deinterlaceMode = kSomeMode;
    d.interlaceFlags = 133;
    mode->SetDescription(&d);
    EXPECT_EQ(mode->Description().interlaceFlags, 133);
    d = Asking(VMD_INTERLACE_FLAGS); // flags alone keep the stored mode
    d.interlaceFlags = 131;
    mode->SetDescription(&d);
    EXPECT_EQ(mode->Description().interlaceFlags, 131);
    mode->Release();
}

TEST(VideoModeContracts, DefaultDescriptionIsPalYuy2AtFourThirds)
{
    const VideoModeDescription d = DefaultVideoModeDescription();
    EXPECT_EQ(d.frameRect.bottom, 576);
    EXPECT_EQ(d.subtype, MEDIASUBTYPE_YUY2);
    EXPECT_DOUBLE_EQ(d.aspectRatio, 4.0 / 3.0);
    EXPECT_EQ(d.interlaceFlags, 129);
    EXPECT_EQ(d.modeId, -1);
}

// One row of the size check: the frame's format and size, then the mode's, then the expected
// answer. A bufferWidth or modePitch of 0 means that no separate line width is given and the
// picture width counts.
struct SizeCase {
    GUID frameSubtype;
    int width, height, bufferWidth;
    GUID modeSubtype;
    int modeWidth, modeHeight, modePitch;
    bool accepted;
};

TEST(FrameHandler, FrameSizeIsCheckedAgainstTheModeBySubtype)
{
    // For equal subtypes the line widths must agree: a buffer of 768 fits a pitch of 768, while a
    // frame without a buffer width counts as 720 and is refused by the same pitch. RGB24 to YV12
    // passes with a buffer of 768 against pitch 0, because there the picture widths, 720 and 720,
    // decide.
    const SizeCase cases[] = {
        {MEDIASUBTYPE_YUY2, 720, 576, 0, MEDIASUBTYPE_YUY2, 720, 576, 0, true},
        {MEDIASUBTYPE_YUY2, 720, 575, 0, MEDIASUBTYPE_YUY2, 720, 576, 0, false}, // one line short
        {MEDIASUBTYPE_YUY2, 720, 576, 768, MEDIASUBTYPE_YUY2, 720, 576, 768, true},
        {MEDIASUBTYPE_YUY2, 720, 576, 0, MEDIASUBTYPE_YUY2, 720, 576, 768, false},
        {MEDIASUBTYPE_RGB24, 720, 576, 768, MEDIASUBTYPE_YV12, 720, 576, 0, true}, // converted: widths compared
        {MEDIASUBTYPE_RGB24, 700, 576, 0, MEDIASUBTYPE_YUY2, 720, 576, 0, false},
        {MEDIASUBTYPE_YV12, 720, 576, 0, MEDIASUBTYPE_YUY2, 720, 576, 0, false}, // no such conversion
    };
    // CheckFrameSize gets the description as an argument, so one mode serves all the rows and its
    // own stored description plays no part.
    TestMode* mode = new TestMode;
    for (const SizeCase& c : cases) {
        VideoModeDescription d;
        d.subtype = c.modeSubtype;
        d.frameRect = RECT{0, 0, c.modeWidth, c.modeHeight};
        d.pitch = c.modePitch;
        VideoFrameInfo info{};
        info.Set(c.frameSubtype, SIZE{c.width, c.height}, -1.0, c.bufferWidth);
        EXPECT_EQ(SUCCEEDED(mode->CheckFrameSize(&d, info)), c.accepted) << c.width << "x" << c.height;
    }
    mode->Release();
}

TEST(FrameHandler, FixedAspectRefusesADifferenceOfOneHundredth)
{
    TestMode* mode = new TestMode;
    VideoModeDescription d;
    d.aspectRatio = 4.0 / 3.0;
    EXPECT_EQ(mode->CheckAspectRatio(&d, 16.0 / 9.0), S_OK); // without the fixed flag anything passes
    d.flags = VMD_FIXED_ASPECT;
    // The limit itself is already outside: a difference of 0.009 passes and 0.01 fails.
    EXPECT_EQ(mode->CheckAspectRatio(&d, 4.0 / 3.0 + 0.009), S_OK);
    EXPECT_EQ(mode->CheckAspectRatio(&d, 4.0 / 3.0 + 0.01), E_FAIL);
    EXPECT_EQ(mode->CheckAspectRatio(nullptr, 1.0), E_POINTER);
    mode->Release();
}

TEST(FrameHandler, FittingCentresAZoomedSourceOnTheNewFrame)
{
    TestMode* mode = new TestMode;
    VideoModeDescription d;
    d.subtype = MEDIASUBTYPE_RGB24;
    d.frameRect = RECT{0, 0, 720, 576};
    // The source is 360 of 720 wide and 288 of 576 high. Half of the new 400x300 frame is 200x150,
    // and centring gives left (400 - 200) / 2 = 100 and top (300 - 150) / 2 = 75, hence right 300
    // and bottom 225.
    d.sourceRect = RECT{0, 0, 360, 288}; // shows half of each side
    VideoFrameInfo info{};
    info.Set(MEDIASUBTYPE_RGB24, SIZE{400, 300}, 16.0 / 9.0, 416);
    EXPECT_EQ(mode->FitFrameToMode(info, &d), 0);
    EXPECT_EQ(d.frameRect.right, 400);
    EXPECT_EQ(d.sourceRect.left, 100);
    EXPECT_EQ(d.sourceRect.top, 75);
    EXPECT_EQ(d.sourceRect.right, 300);
    EXPECT_EQ(d.sourceRect.bottom, 225);
    // The pitch follows the frame's buffer width, 416, and not its picture width of 400.
    EXPECT_EQ(d.pitch, 416);
    EXPECT_NEAR(d.aspectRatio, 16.0 / 9.0, 1e-3);

    // A source that shows the whole frame goes on showing the whole of the new one, so it becomes
    // 320x240. The aspect of -1 is carried into the description unchanged.
    d.sourceRect = d.frameRect;
    info.Set(MEDIASUBTYPE_RGB24, SIZE{320, 240}, -1.0, 0);
    EXPECT_EQ(mode->FitFrameToMode(info, &d), 0);
    EXPECT_EQ(d.sourceRect.right, 320);
    EXPECT_EQ(d.sourceRect.bottom, 240);
    EXPECT_EQ(d.aspectRatio, -1.0);
    mode->Release();
}

TEST(FrameHandler, AFrameOfTheModesSubtypeIsSentWithoutACopy)
{
    TestMode* mode = new TestMode;
    VideoModeDescription d = Asking(VMD_SUBTYPE | VMD_FRAME_RECT);
    d.subtype = MEDIASUBTYPE_RGB24;
    d.frameRect = RECT{0, 0, 64, 48};
    mode->SetDescription(&d);
    IZQVideoFrame* frame = MakeRgbFrame(64, 48, -1.0, [](int, int) { return RGB(1, 2, 3); });
    ASSERT_EQ(mode->PaintVideo(frame, 0), S_OK);
    // The same pointer arrives in SendFrame, which proves that no converted copy was put in
    // between.
    EXPECT_EQ(mode->sent, frame);

    // One line more than the mode's 48 is enough for a refusal.
    IZQVideoFrame* taller = MakeRgbFrame(64, 49, -1.0, [](int, int) { return RGB(1, 2, 3); });
    // Cleared first, as the pointer left from the successful paint would otherwise look like a
    // second delivery.
    mode->sent = nullptr;
    EXPECT_EQ(mode->PaintVideo(taller, 0), E_FAIL);
    EXPECT_EQ(mode->sent, nullptr);
    EXPECT_EQ(mode->PaintVideo(nullptr, 0), E_POINTER);
    taller->Release();
    frame->Release();
    mode->Release();
}

TEST(VideoModeLock, TheUiThreadWaitingForTheLockHandlesWhatThePainterSendsIt)
{
    // The window belongs to the test's own thread, so a message sent by the painter can only be
    // handled here.
    HWND window = CreateWindowEx(0, tev::test::PlainWindowClass(), "before", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    CZqVideoModeLock* lock = new CZqVideoModeLock;
    // A new lock starts without a reference, unlike a new TestMode; this call makes the test its
    // owner.
    lock->AddRef();
    std::atomic<bool> held{false};
    std::thread painter([&] {
        lock->Lock();
        held = true;
        // Answered only by the UI thread, which is waiting for this lock.
        SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("painted"));
        lock->Unlock();
    });
    // The painter must hold the lock before this thread asks for it, otherwise the Lock below
    // would succeed at once and test nothing.
    while (!held)
        std::this_thread::yield();
    // Waiting here has to let sent messages through. A plain wait would deadlock: the painter
    // would wait in SendMessage for this thread, and this thread for the painter's Unlock.
    lock->Lock();
    lock->Unlock();
    painter.join();
    char text[16] = {};
    GetWindowText(window, text, sizeof text);
    EXPECT_STREQ(text, "painted");
    lock->Release();
    DestroyWindow(window);
}

TEST(VideoModeLock, PainterAndUiThreadTakeTurnsWhileTheWaiterHandlesSentMessages)
{
    CZqVideoModeLock* lock = new CZqVideoModeLock;
    lock->AddRef();
    // Deliberately a plain int: if the lock let both threads in together, increments could be lost
    // and the sum would miss 2000 + 2000 = 4000.
    int shared = 0;
    // Holds the painter back until this thread is about to start its own loop, so that the two
    // loops overlap.
    std::atomic<bool> go{false};
    std::thread painter([&] {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < 2000; ++i) {
            lock->Lock();
            ++shared;
            lock->Unlock();
        }
    });
    go = true;
    for (int i = 0; i < 2000; ++i) {
        lock->Lock();
        // Each Lock needs its own Unlock; the painter gets its turn only after the second one.
        lock->Lock(); // the owner may take it again
        ++shared;
        lock->Unlock();
        lock->Unlock();
    }
    painter.join();
    EXPECT_EQ(shared, 4000);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(lock->QueryInterface(IID_IZqVideoModeLock, reinterpret_cast<void**>(&unknown)), S_OK);
    unknown->Release();
    // A count of 0 shows that the reference from QueryInterface was the only extra one and has
    // been given back.
    EXPECT_EQ(lock->Release(), 0u);
}
} // namespace

namespace {
// One testsrc frame in a pixel format ffmpeg writes as raw bytes; blurred,
// so that the ways of subsampling the chroma do not matter.
std::vector<uint8_t> FfmpegFrame(const tev::test::TempDir& dir, const char* pixelFormat)
{
    // The file is named after the pixel format, so the frames of one test do not overwrite each
    // other in the shared directory.
    const std::string path = dir / (std::string(pixelFormat) + ".raw");
    // The picture is blurred and brought to rgb24 before the final pixel format is made, so every
    // format asked for derives from the same RGB picture.
    const tev::test::CommandResult made = tev::test::RunCommand(
        {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=96x64:rate=1", "-frames:v", "1", "-vf",
         "gblur=sigma=3,format=rgb24", "-f", "rawvideo", "-pix_fmt", pixelFormat, "-y", path});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Both buffers must hold at least count bytes. The result is the worst single byte, not an
// average, so one bad pixel is enough to show.
int LargestDifference(const uint8_t* a, const uint8_t* b, size_t count)
{
    int largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

TEST(FrameHandler, ConversionsMatchFfmpegWithinTwoLevels)
{
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    constexpr int w = 96, h = 64;
    tev::test::TempDir dir;
    const std::vector<uint8_t> bgr = FfmpegFrame(dir, "bgr24");
    // Guards the indexing below: 3 * 96 * 64 = 18432 bytes, with rows of 288 bytes and no padding.
    ASSERT_EQ(bgr.size(), size_t(3 * w * h));
    IZQVideoFrame* frame = MakeRgbFrame(w, h, -1.0, [&](int x, int row) {
        // Raw bgr24 starts with the top row and stores blue first, while RGB() takes red first,
        // hence the order p[2], p[1], p[0].
        const uint8_t* p = &bgr[3 * (size_t(row) * w + x)];
        return RGB(p[2], p[1], p[0]);
    });

    struct Target {
        GUID subtype;
        const char* ffmpegFormat;
        bool swapChromaPlanes; // YV12 keeps V before U
    };
    for (const Target& t : {Target{MEDIASUBTYPE_YUY2, "yuyv422", false}, Target{MEDIASUBTYPE_YV12, "yuv420p", true}}) {
        TestMode* mode = new TestMode;
        VideoModeDescription d = Asking(VMD_SUBTYPE | VMD_FRAME_RECT);
        d.subtype = t.subtype;
        d.frameRect = RECT{0, 0, w, h};
        mode->SetDescription(&d);
        IZQVideoFrame* converted = nullptr;
        ASSERT_EQ(mode->PrepareBitmap(&converted, frame), S_OK);
        // Neither target is RGB24, so a real conversion must hand out a frame of its own.
        ASSERT_NE(converted, frame);
        std::vector<uint8_t> expected = FfmpegFrame(dir, t.ffmpegFormat);
        if (t.swapChromaPlanes) {
            // With 96x64 the luma plane has 6144 bytes and each chroma plane 1536. The file has U
            // at 6144 and V at 7680; swapping the two gives the order of YV12.
            const size_t plane = size_t(w) * h, quarter = plane / 4;
            std::swap_ranges(expected.begin() + plane, expected.begin() + plane + quarter,
                             expected.begin() + plane + quarter);
        }
        EXPECT_LE(LargestDifference(converted->GetBits(), expected.data(), expected.size()), 2) << t.ffmpegFormat;
        // PrepareBitmap gave the caller a reference, which is separate from the one on the source
        // frame.
        converted->Release();
        mode->Release();
    }
    frame->Release();
}
} // namespace
