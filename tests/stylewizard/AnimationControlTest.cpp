// The preview animation on the offscreen screen: an AVI made by ffmpeg, a
// red square on pure green, painted over a blue parent shows the parent
// where the key colour was; the timer steps through the frames on the
// window layer's clock; a copy held in memory lives in a temporary file
// of its own until the control closes.
#include "DialogScripts.h"
#include "PlainWindowClass.h"
#include "TestSupport.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Timer.h"
#include "stylewizard/AnimationControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

namespace fs = std::filesystem;

constexpr COLORREF kParentColour = RGB(0, 0, 200);
constexpr COLORREF kKey = RGB(0, 255, 0);

constexpr COLORREF kStripeColour = RGB(250, 220, 0);

// A parent that paints itself one colour, and a stripe of another right of
// stripeFrom.
class BlueParent : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message carries the device context in wParam. Returning 1 reports the background as
        // erased, so the base class does not paint over the two colours.
        if (message == WM_ERASEBKGND) {
            RECT client;
            ::GetClientRect(m_hWnd, &client);
            Fill(reinterpret_cast<HDC>(wParam), client, kParentColour);
            client.left = std::max(client.left, stripeFrom);
            Fill(reinterpret_cast<HDC>(wParam), client, kStripeColour);
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    static void Fill(HDC dc, const RECT& area, COLORREF colour)
    {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    }
    // The default lies far beyond the right edge of the 200 pixel wide parent, which therefore
    // shows blue alone until a test sets a smaller value.
    int stripeFrom = 1 << 20;
};

class AnimationControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Time now moves only when a test advances it, so frame steps can be counted exactly
        // however slowly the test runs.
        UseManualUserClock(1000);
        ASSERT_TRUE(
            parent.CreateEx(0, PlainWindowClass(), "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 160), nullptr, 0));
        // The rectangle is 160 by 120, the size of the clip's frame, so in a stretched picture the
        // control's coordinates are the frame's coordinates as well.
        ASSERT_TRUE(control.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(20, 10, 180, 130), &parent, 2257));
        clip = temp / "preview.avi";
        // Ten frames of a red square and a stripe of almost the key colour
        // on pure green, both at the right edge, and a red run on the top
        // row (the picture's first row is drawn too), written raw by python
        // and kept raw by ffmpeg, so that the key stays exact.
        frames = temp / "frames.bgr";
        // The bytes stand in blue, green, red order, and near has green 254 instead of 255, so
        // only an exact comparison tells it from the key. In rows 30 to 89, columns 0 to 39 and
        // 120 to 125 are near, 40 to 119 are red and the rest is green. All ten frames are
        // identical: pixel checks hold on whichever frame is shown, and stepping can be seen only
        // through CurrentFrame.
        const CommandResult made = RunCommand(
            {PythonInterpreter(), "-c",
             "import sys\n"
             "red, near, green = b'\\x00\\x00\\xff', b'\\x00\\xfe\\x00', b'\\x00\\xff\\x00'\n"
             "def px(x, y):\n"
             "    if y == 0 and x < 8: return red\n"
             "    if 100 <= y < 110 and x >= 150: return red if x < 156 else near\n"
             "    return green if not 30 <= y < 90 else red if 40 <= x < 120 else near if x < 126 else green\n"
             "frame = b''.join(px(x, y) for y in range(120) for x in range(160))\n"
             "open(sys.argv[1], 'wb').write(frame * 10)\n",
             frames});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // The rate of 10 stands before the input and so applies to the raw frames. It gives the
        // 100 ms per frame that the interval checks start from.
        const CommandResult r = RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
                                            "160x120", "-r", "10", "-i", frames, "-c:v", "rawvideo", "-pix_fmt",
                                            "bgr24", clip});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    void TearDown() override
    {
        // The child goes before its parent, and the real clock comes back last, so that later
        // tests in the same process do not inherit a clock that stands still.
        control.DestroyWindow();
        parent.DestroyWindow();
        UseRealUserClock();
    }
    // Takes client coordinates of the control, not of the parent: (5, 5) here is (25, 15) in the
    // parent as long as the control stands where SetUp put it.
    COLORREF Pixel(int x, int y)
    {
        HDC dc = ::GetDC(control.GetSafeHwnd());
        const COLORREF colour = GetPixel(dc, x, y);
        ::ReleaseDC(control.GetSafeHwnd(), dc);
        return colour;
    }
    // The 32-bit words (alpha too) that a DC shows in a rectangle.
    static std::vector<uint32_t> Words(HDC from, int x, int y, int width, int height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // The negative height makes the section top-down, so the word of (x, y) is found at y *
        // width + x.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HDC copy = CreateCompatibleDC(from);
        HBITMAP section = CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ old = SelectObject(copy, section);
        BitBlt(copy, 0, 0, width, height, from, x, y, SRCCOPY);
        const auto* words = static_cast<const uint32_t*>(bits);
        // The words are copied out while the section still exists, since bits points into its
        // memory and is dead after DeleteObject.
        std::vector<uint32_t> result(words, words + size_t(width) * size_t(height));
        // A bitmap should not be deleted while it is selected, so the old one goes back into the
        // context first.
        SelectObject(copy, old);
        DeleteObject(section);
        DeleteDC(copy);
        return result;
    }
    // Moves the clock by exactly one frame of the animation now open, then pumps so that the timer
    // message due is handled. The interval is asked for each time, so it follows the speed
    // options.
    void Tick()
    {
        AdvanceUserClock(control.FrameInterval());
        Pump();
    }

    // Declared first and therefore destroyed last: the clip's folder outlives the control that may
    // still hold the file open.
    TempDir temp;
    BlueParent parent;
    CAVICtrl control;
    std::string clip, frames;
};

TEST_F(AnimationControlTest, TheKeyColourShowsTheParentAndTheRestThePicture)
{
    ASSERT_EQ(control.Open(clip.c_str(), AVI_STRETCH, kKey), S_OK);
    EXPECT_EQ(control.FrameCount(), 10u);
    EXPECT_EQ(control.FrameInterval(), 100u);
    ASSERT_EQ(control.Play(false), 1);
    // One call erases the parent and redraws its children at once, so both the blue and the
    // picture over it are current when the pixels are read.
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    Screenshot(parent.GetSafeHwnd(), "style-animation-control");
    EXPECT_EQ(Pixel(5, 5), kParentColour) << "green corner";
    // This corner is green as well: row 115 lies below the red and near block of rows 100 to 109.
    EXPECT_EQ(Pixel(155, 115), kParentColour);
    EXPECT_EQ(Pixel(80, 60), RGB(255, 0, 0)) << "the square";
    // One pixel inside the square, whose top left corner is (40, 30), so a picture shifted by two
    // pixels would show here.
    EXPECT_EQ(Pixel(41, 31), RGB(255, 0, 0));
}

// The wizard opens the next style's animation in the same place: the copy
// of the parent released with the first is taken again for the second.
TEST_F(AnimationControlTest, AnAnimationOpenedInThePlaceOfAnotherShowsTheParentToo)
{
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        // The second round opens without a Close in between, so Open itself has to let go of the
        // first animation and its background.
        ASSERT_EQ(control.Open(clip.c_str(), AVI_STRETCH, kKey), S_OK);
        parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
        EXPECT_EQ(Pixel(5, 5), kParentColour);
        EXPECT_EQ(Pixel(80, 60), RGB(255, 0, 0));
    }
}

// A moved window takes the parent's pixels again from its new place; the
// window colour in place of the parent; a window made the frame's size
// keeps its centre.
TEST_F(AnimationControlTest, TheBackgroundFollowsTheWindowOrIsTheWindowColour)
{
    // The control starts at the parent's x = 20. Its pixel 5 lies over 25, which is blue, and its
    // pixel 155 over 175, which is in the stripe.
    parent.stripeFrom = 100;
    ASSERT_EQ(control.Open(clip.c_str(), AVI_STRETCH, kKey), S_OK);
    const auto paint = [this] {
        parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
    };
    paint();
    EXPECT_EQ(Pixel(5, 5), kParentColour);
    EXPECT_EQ(Pixel(155, 5), kStripeColour);
    // With the left edge at 90, pixel 5 lies over 95 and stays blue, while pixel 15 lies over 105
    // and must be in the stripe. A background kept from the old place would show blue there.
    control.SetWindowPos(nullptr, 90, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    paint();
    EXPECT_EQ(Pixel(5, 5), kParentColour);
    EXPECT_EQ(Pixel(15, 5), kStripeColour) << "the parent's pixels under the moved window";

    ASSERT_EQ(control.Open(clip.c_str(), AVI_STRETCH | AVI_WINDOW_BACKGROUND, kKey), S_OK);
    paint();
    EXPECT_EQ(Pixel(5, 5), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(Pixel(80, 60), RGB(255, 0, 0));

    // The centre of this window is (110, 80). A 160 by 120 frame around it runs from (30, 20) to
    // (190, 140), the rectangle expected below.
    control.SetWindowPos(nullptr, 20, 10, 180, 140, SWP_NOZORDER);
    ASSERT_EQ(control.Open(clip.c_str(), AVI_KEEP_CENTRE, kKey), S_OK);
    CRect window;
    control.GetWindowRect(&window);
    // GetWindowRect answers in screen coordinates, which have to be turned into the parent's
    // before they can be compared.
    parent.ScreenToClient(&window);
    EXPECT_EQ(window, CRect(30, 20, 190, 140));
    paint();
    EXPECT_EQ(Pixel(80, 60), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(0, 0), RGB(255, 0, 0)) << "the frame's top row from the window's corner";
}

// Every pixel of the control, alpha too, for pictures shrunk, unscaled,
// centred, cut by the window's edge and enlarged past it, against the first
// frame stretched by the drawing layer alone with its key pixels showing
// the parent.
TEST_F(AnimationControlTest, EveryPixelIsTheStretchedFrameOrTheParentWhereTheKeyWas)
{
    struct Layout {
        const char* name;
        uint32_t options;
        int width, height;            // of the control
        int x, y, pictureW, pictureH; // where the picture goes
    };
    // Centred leaves (176 - 160) / 2 = 8 columns and (140 - 120) / 2 = 10 rows on each side. A
    // window smaller than the picture gets no negative offset: cut starts at 0, 0 and loses the
    // right 10 columns and the bottom 20 rows. The largest control ends at (200, 150), still
    // inside the parent.
    const Layout layouts[] = {
        {"shrunk", AVI_STRETCH, 100, 70, 0, 0, 100, 70},     {"unscaled", 0, 160, 120, 0, 0, 160, 120},
        {"centred", AVI_CENTRE, 176, 140, 8, 10, 160, 120},  {"cut", AVI_CENTRE, 150, 100, 0, 0, 160, 120},
        {"enlarged", AVI_STRETCH, 180, 140, 0, 0, 180, 140},
    };
    std::ifstream in(frames, std::ios::binary);
    // The reference comes from the raw frames and not from the clip, so it does not depend on the
    // AVI reader. A row of 160 * 3 = 480 bytes is a multiple of four and needs no padding.
    std::vector<char> first(160 * 120 * 3);
    ASSERT_TRUE(in.read(first.data(), static_cast<std::streamsize>(first.size())));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 160;
    info.bmiHeader.biHeight = -120;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    const uint32_t key = 0x00FF00;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        control.SetWindowPos(nullptr, 0, 0, layout.width, layout.height, SWP_NOMOVE | SWP_NOZORDER);
        ASSERT_EQ(control.Open(clip.c_str(), layout.options, kKey), S_OK);
        CRect client;
        control.GetClientRect(&client);
        ASSERT_EQ(client.Width(), layout.width);
        ASSERT_EQ(client.Height(), layout.height);
        parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
        HDC parentDc = ::GetDC(parent.GetSafeHwnd());
        // The point (2, 2) lies outside the control, which starts at (20, 10), so this is the
        // parent's own paint with its alpha.
        const uint32_t parentWord = Words(parentDc, 2, 2, 1, 1)[0];
        ::ReleaseDC(parent.GetSafeHwnd(), parentDc);
        // In these words blue is the low byte, while a COLORREF has red there: blue 200 reads as
        // 0xC8.
        EXPECT_EQ(parentWord & 0xFFFFFF, 0xC8u) << "blue";
        HDC screen = ::GetDC(nullptr);
        HDC stretched = CreateCompatibleDC(screen);
        // Made compatible with the screen and not with the new memory context, whose initial
        // bitmap is monochrome and would give a monochrome copy.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, layout.pictureW, layout.pictureH);
        const HGDIOBJ old = SelectObject(stretched, bitmap);
        StretchDIBits(stretched, 0, 0, layout.pictureW, layout.pictureH, 0, 0, 160, 120, first.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
        const std::vector<uint32_t> picture = Words(stretched, 0, 0, layout.pictureW, layout.pictureH);
        HDC window = ::GetDC(control.GetSafeHwnd());
        const std::vector<uint32_t> shown = Words(window, 0, 0, layout.width, layout.height);
        ::ReleaseDC(control.GetSafeHwnd(), window);
        int wrong = 0;
        for (int y = 0; y < layout.height; ++y)
            for (int x = 0; x < layout.width; ++x) {
                const bool inPicture = x >= layout.x && x < layout.x + layout.pictureW && y >= layout.y &&
                                       y < layout.y + layout.pictureH;
                // Places outside the picture are treated as key pixels, so the margins of a
                // centred picture must show the parent too.
                const uint32_t word = inPicture ? picture[size_t(y - layout.y) * layout.pictureW + (x - layout.x)]
                                                : key;
                // The key is compared without the alpha byte, after the stretching. The wanted
                // word keeps its alpha, which the comparison below includes.
                const uint32_t want = (word & 0xFFFFFF) == key ? parentWord : word;
                const uint32_t got = shown[size_t(y) * layout.width + x];
                // Each mismatch is counted but only the first three are printed, so a wholly wrong
                // picture does not flood the output. The count is checked after the loops.
                if (got != want && ++wrong <= 3)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << got << " for " << want;
            }
        EXPECT_EQ(wrong, 0);
        SelectObject(stretched, old);
        DeleteObject(bitmap);
        DeleteDC(stretched);
        ::ReleaseDC(nullptr, screen);
    }
}

TEST_F(AnimationControlTest, TenFramesStoppingAtTheEndStopOnTheTenthTick)
{
    ASSERT_EQ(control.Open(clip.c_str(), AVI_STRETCH, kKey), S_OK);
    ASSERT_EQ(control.Play(true), 1);
    EXPECT_EQ(control.Play(true), 0) << "a second play only rewinds";
    // Ticks 1 to 9 show frames 1 to 9. The tenth has no frame left, so it stops the animation and
    // goes back to frame 0.
    for (int tick = 1; tick < 10; ++tick) {
        Tick();
        EXPECT_EQ(control.CurrentFrame(), static_cast<uint32_t>(tick));
        EXPECT_TRUE(control.IsPlaying()) << tick;
    }
    Tick();
    EXPECT_FALSE(control.IsPlaying());
    EXPECT_EQ(control.CurrentFrame(), 0u);
    // A timer still running would move on to frame 1 here.
    Tick();
    EXPECT_EQ(control.CurrentFrame(), 0u) << "no timer left";
}

TEST_F(AnimationControlTest, SpeedsSizesAndRefusals)
{
    // This control never gets a window, so Open fails although the file exists, and Play has
    // nothing to start.
    CAVICtrl unmade;
    EXPECT_EQ(unmade.Open(clip.c_str(), 0, kKey), E_FAIL);
    EXPECT_EQ(unmade.Play(false), 0) << "no stream kept";
    EXPECT_FALSE(SUCCEEDED(control.Open((temp / "missing.avi").c_str(), 0, kKey)));
    EXPECT_EQ(control.Play(false), 0);

    ASSERT_EQ(control.Open(clip.c_str(), AVI_STRETCH, RGB(1, 2, 3)), S_OK);
    EXPECT_EQ(control.TransparentColor(), RGB(1, 2, 3));
    // Neither the colour passed in nor the red at the clip's top left corner becomes the key.
    ASSERT_EQ(control.Open(clip.c_str(), AVI_STRETCH | AVI_KEY_FROM_FIRST_PIXEL, RGB(1, 2, 3)), S_OK);
    EXPECT_EQ(control.TransparentColor(), kKey) << "frames without a palette key on green";
    // The clip's 100 ms become 200 at half speed and 50 at double speed. With both flags set the
    // result is 200, not a cancelled-out 100.
    ASSERT_EQ(control.Open(clip.c_str(), AVI_HALF_SPEED | AVI_DOUBLE_SPEED, kKey), S_OK);
    EXPECT_EQ(control.FrameInterval(), 200u) << "half speed wins";
    ASSERT_EQ(control.Open(clip.c_str(), AVI_DOUBLE_SPEED | AVI_STRETCH, kKey), S_OK);
    EXPECT_EQ(control.FrameInterval(), 50u);
    CRect window;
    control.GetClientRect(&window);
    EXPECT_EQ(window.Width(), 160) << "stretched: the window keeps its size";
    control.SetWindowPos(nullptr, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(control.Open(clip.c_str(), 0, kKey), S_OK);
    control.GetClientRect(&window);
    EXPECT_EQ(window.Width(), 160) << "unstretched: the window takes the frame's size";
    EXPECT_EQ(window.Height(), 120);
}

TEST_F(AnimationControlTest, AnAnimationFromMemoryLivesInAUniqueTemporaryFileUntilClosed)
{
    std::ifstream in(clip, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(control.OpenFromMemory(bytes.data(), bytes.size(), ".avi", AVI_STRETCH, kKey), S_OK);
    // The name is noted before the next open, after which TemporaryFile names the new copy and the
    // old one could no longer be looked for.
    const std::string first = control.TemporaryFile();
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(fs::exists(first));
    EXPECT_EQ(fs::file_size(first), bytes.size());
    // mkstemp creates its file with access for the owner alone, so other users have no right to
    // read the copy.
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::others_read, fs::perms::none) << "made by mkstemp";
    ASSERT_EQ(control.OpenFromMemory(bytes.data(), bytes.size(), ".avi", AVI_STRETCH, kKey), S_OK);
    EXPECT_FALSE(fs::exists(first)) << "the first copy went with its stream";
    const std::string second = control.TemporaryFile();
    EXPECT_NE(second, first);
    control.Close();
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(control.TemporaryFile().empty());
    const char junk[] = "not a video";
    EXPECT_FALSE(SUCCEEDED(control.OpenFromMemory(junk, sizeof junk, ".avi", 0, kKey)));
    EXPECT_TRUE(control.TemporaryFile().empty()) << "a copy that cannot be read is removed at once";
}

} // namespace
