// The chroma key page: its mode radios and threshold sliders follow the
// object, slider drags take one undo step at the release, and a rectangle
// drawn over a green bar in the "Colore" mode keys exactly that colour out
// of the picture, so the lower track shows through there.
#include "EffectAreaFixture.h"
#include "FakeVideoMonitor.h"

#include "effectpages/ChromaKeyPage.h"
#include "effectpages/ObjectMixMode.h"
#include "listeners/MonitorServices.h"
#include "listeners/ProgramNotify.h"
#include "model/EffectValues.h"
#include "platform/user/Input.h"
#include "pictures/BitmapCache.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrameInfo.h"
#include "platform/dshow/MediaTypes.h"
#include "pictures/PictureFiles.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The scripts that draw and check the pictures repeat these sizes and the bar's columns as plain
// numbers, so both have to be changed together.
constexpr int kWidth = 64, kHeight = 36;
// The picture: grey with a green bar over columns 20 to 39; below it a red track.
constexpr int kBarLeft = 20, kBarRight = 40;

// Puts two picture objects one above the other, the upper one selected and open in the page, with
// the play cursor inside both. Tests can then compare stored key values as well as composed
// frames.
class ChromaKeyPageTest : public EffectAreaFixture {
protected:
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        // Pillow includes both corners of a rectangle, so 20 to 39 here is the same bar as
        // kBarLeft up to, but not including, kBarRight.
        const auto script =
            "from PIL import Image, ImageDraw\n"
            "import sys\n"
            "top = Image.new('RGB', (64, 36), (128, 128, 128))\n"
            "ImageDraw.Draw(top).rectangle([20, 0, 39, 35], fill=(0, 200, 0))\n"
            "top.save(sys.argv[1])\n"
            "Image.new('RGB', (64, 36), (200, 30, 40)).save(sys.argv[2])\n";
        const std::string topPath = (temp.Path() / "bar.png").string(), lowPath = (temp.Path() / "red.png").string();
        const auto made = tev::test::RunCommand({"/usr/bin/python3", "-c", script, topPath, lowPath});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        // Cached bitmaps are dropped before the objects are pointed at the files just written.
        FreeCachedBitmaps();
        lower = PictureOn(0, lowSource, lowPath);
        picture = PictureOn(1, topSource, topPath);
        SetPlayCursorPos(builder->vip, 10000, -1, 0);
        s_player = parent;
        // The player's area has exactly the size of the picture, so a rectangle drawn on the
        // monitor has the same coordinates as the picture's pixels. The lambda captures nothing
        // and reaches the window through the static member.
        GetMonitorServices().GetPlayerWindow = [](HWND* window, RECT* rect) {
            *window = s_player;
            *rect = RECT{0, 0, kWidth, kHeight};
            return true;
        };
        picture->ple_Flags |= PLE_SELECTED;
        page = dynamic_cast<CEasyFxChromakeyPage*>(
            pages->Add(EXPLORER_TAB_EFFECTS, "IDC_DIALOG_SM_CHROMAKEY_SUB_PAGE"));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetPageObject(), picture);
    }
    void TearDown() override
    {
        // The services are not part of the fixture and would keep the lambda, and with it this
        // test's window, beyond the test. It is taken out before the base class tears down.
        GetMonitorServices().GetPlayerWindow = nullptr;
        EffectAreaFixture::TearDown();
    }
    // Adds a picture object that shows the given file. The object only points to the source, so
    // the source has to live as long as the object is used; the fixture's members do. The flag
    // 0x400 is the mode the page shows as its stamp radio and also the one a reset returns to.
    PlayListEntry* PictureOn(int track, ProjektInfo& source, const std::string& path)
    {
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", path.c_str());
        PlayListEntry* o = builder->Add(track, 0, 40000, MF_PICTURE);
        o->ple_VideoFXFlags[0] = 0x400;
        o->ple_PI = &source;
        return o;
    }
    // Sending the command does not move the check mark, so all nine radios are set by hand first,
    // with only the wanted one checked. The page then receives the click with the buttons in the
    // state a user would leave.
    void Click(int radioId)
    {
        for (int id : {IDC_EASYFX_CHROMA_MIX, IDC_EASYFX_CHROMA_STAMP, IDC_EASYFX_CHROMA_COLOUR,
                       IDC_EASYFX_CHROMA_BLACK, IDC_EASYFX_CHROMA_BLUE, IDC_EASYFX_CHROMA_ALPHA,
                       IDC_EASYFX_CHROMA_WHITE, IDC_EASYFX_CHROMA_GREEN, IDC_EASYFX_CHROMA_WATER})
            page->CheckDlgButton(id, id == radioId ? BST_CHECKED : BST_UNCHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(radioId, BN_CLICKED), 0);
    }
    void Drag(CZQ_Fader& slider, std::initializer_list<long> positions)
    {
        for (long position : positions)
            slider.SetPos(position, FALSE, TRUE);
        MSG release{};
        release.hwnd = slider.m_hWnd;
        release.message = WM_LBUTTONUP;
        page->PreTranslateMessage(&release);
    }
    // The arrangement frame at the play cursor, written as PNG.
    std::string FramePng(const char* name)
    {
        const VideoFrameInfo request = OutputFrameInfo(builder->vip, nullptr);
        const VideoFramePtr frame(
            GetArrangementVideoFrame(builder->vip, GetPlayCursorPos(builder->vip), &request, 0, nullptr));
        // A fatal assertion can only be used in a function returning void, so a missing frame is
        // recorded here and the path is returned all the same. The script that opens the file then
        // fails as well.
        EXPECT_NE(frame, nullptr);
        const std::string path = (temp.Path() / name).string();
        if (frame) {
            EXPECT_TRUE(WritePngFile(path, frame->GetFormat(), frame->GetBits()));
        }
        return path;
    }
    static void HoldControl(bool down)
    {
        // GetKeyState follows the messages a thread has taken from its queue, so the injected key
        // counts only after the loop has fetched them. Each press needs its release, or later
        // rectangles would widen the range instead of replacing it.
        InjectKey(VK_CONTROL, down);
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&message);
        ASSERT_EQ((GetKeyState(VK_CONTROL) & 0x8000) != 0, down);
    }
    // The default allocator's references held by others than this call.
    static ULONG AllocatorReferences()
    {
        // Getting the allocator adds a reference, which Release gives back at once. Its return
        // value is the count that remains, so two calls can be compared to find a reference that
        // was kept.
        IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
        const ULONG references = allocator->Release();
        return references;
    }
    std::vector<int32_t> KeyRange() const
    {
        // The first six values are three pairs of lowest and highest, one pair for each colour
        // channel with green in the middle. Pure (0, 200, 0) gives 0, 0, 200, 200, 0, 0.
        return std::vector<int32_t>(picture->ple_EffectDefaults, picture->ple_EffectDefaults + 6);
    }
    // A control without a window counts as hidden, and the handle is tested first so that no call
    // is made on a missing window.
    bool IsVisible(CWnd& control) { return control.m_hWnd && control.IsWindowVisible(); }

    // The window the monitor's player answers with.
    static inline HWND s_player = nullptr;
    ProjektInfo topSource{}, lowSource{};
    PlayListEntry* picture = nullptr;
    PlayListEntry* lower = nullptr;
    CEasyFxChromakeyPage* page = nullptr;
};

TEST_F(ChromaKeyPageTest, AKeyRectangleOverTheGreenBarShowsTheLowerTrackThereOnly)
{
    const std::string before = FramePng("before.png");
    FakeVideoMonitor monitor;
    // The page was activated before the fake monitor existed. Switching it off and on gives it an
    // activation with the fake in place.
    page->SetActive(false);
    page->SetActive(true);
    Click(IDC_EASYFX_CHROMA_COLOUR);
    EXPECT_EQ(GetObjectMixMode(picture), 0x1000u);
    EXPECT_TRUE(page->IsPickingKeyColour());
    EXPECT_EQ(monitor.flags, 1) << "the monitor draws rectangles";
    // Choosing the mode took an undo step of its own, so the count is read after the click and the
    // rectangle must add exactly one.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    const ULONG allocatorRefs = AllocatorReferences();
    // The rectangle covers columns 18 to 41 and so includes grey on both sides of the bar. With
    // five pixels left out at each edge, columns 23 to 36 and rows 7 to 28 are scanned, which are
    // all green.
    monitor.Draw(RECT{kBarLeft - 2, 2, kBarRight + 2, kHeight - 2});
    EXPECT_EQ(AllocatorReferences(), allocatorRefs); // taken once, released once
    EXPECT_FALSE(page->IsPickingKeyColour());
    EXPECT_EQ(monitor.flags, 0);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    EXPECT_EQ(KeyRange(), (std::vector<int32_t>{0, 0, 200, 200, 0, 0}));
    const std::string after = FramePng("after.png");
    // The bar's edges are scaled to the width of the output frame. One column on each side of an
    // edge is left out and colours may differ by 2, so blending at the edges does not count. At
    // width 64, columns 21 to 38 must turn red, while 0 to 18 and 41 onwards must not.
    const auto check = tev::test::RunCommand(
        {"/usr/bin/python3", "-c",
         "import sys, numpy\nfrom PIL import Image\n"
         "b = numpy.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(int)\n"
         "a = numpy.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(int)\n"
         "red = numpy.all(numpy.abs(a - (200, 30, 40)) <= 2, axis=2)\n"
         "w = a.shape[1]; l, r = w * 20 // 64, w * 40 // 64\n"
         "assert numpy.all(numpy.abs(b[:, l + 1:r - 1] - (0, 200, 0)) <= 2), 'bar before'\n"
         "assert red[:, l + 1:r - 1].all(), 'the bar shows the lower track'\n"
         "assert not red[:, :l - 1].any() and not red[:, r + 1:].any(), 'only the bar'\n"
         "assert numpy.array_equal(a[:, :l - 1], b[:, :l - 1]), 'the rest is unchanged'\n",
         before, after});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

// The scan leaves out the five pixels along every edge of the rectangle,
// where the monitor draws its frame: not one pixel more or less.
TEST(ScanColourRangeTest, TheScanStopsFivePixelsInsideEveryEdge)
{
    VideoFrameInfo request;
    request.Set(MEDIASUBTYPE_RGB24, SIZE{kWidth, 16}, 4.0 / 3.0, kWidth);
    const std::unique_ptr<IZQVideoAllocator, ComRelease> allocator(GetDefaultVideoAllocator());
    IZQVideoFrame* raw = nullptr;
    ASSERT_TRUE(SUCCEEDED(allocator->AllocVideoFrame(&raw, &request, VFA_REUSABLE, __FILE__, __LINE__)));
    // Takes over the frame from the raw pointer. It is declared after the allocator and therefore
    // released before it.
    const VideoFramePtr frame(raw);
    FillDibRectColor(frame->GetFormat(), frame->GetBits(), RGB(128, 128, 128), nullptr);
    const RECT bar{kBarLeft, 0, kBarRight, 16};
    FillDibRectColor(frame->GetFormat(), frame->GetBits(), RGB(0, 200, 0), &bar);
    // Grey (128, 128, 128) added to the green widens the outer channels to 0..128 and the green
    // one to 128..200. A single grey pixel is enough for that.
    const std::vector<int32_t> green{0, 0, 200, 200, 0, 0}, withGrey{0, 128, 128, 200, 0, 128};
    // The first rectangle runs from 15 to 45 and shrinks to 20 to 40, exactly the bar. Starting at
    // 14 lets in the grey column 19, and ending at 46 lets in column 40. From -5 to 21 the rows
    // shrink to the full height of 16.
    const struct {
        RECT drawn;
        const std::vector<int32_t>& range;
    } cases[] = {
        {{kBarLeft - 5, -5, kBarRight + 5, 21}, green},
        {{kBarLeft - 6, -5, kBarRight + 5, 21}, withGrey},
        {{kBarLeft - 5, -5, kBarRight + 6, 21}, withGrey},
    };
    for (const auto& c : cases) {
        int32_t range[6] = {};
        // The zeros in the array do not enter the result: the lowest green is expected as 200 and
        // not as 0.
        ScanColourRange(frame.get(), c.drawn, true, range);
        EXPECT_EQ(std::vector<int32_t>(range, range + 6), c.range) << c.drawn.left << ".." << c.drawn.right;
    }
}

TEST_F(ChromaKeyPageTest, CtrlWidensTheRangeAndOtherModesIgnoreRectangles)
{
    Click(IDC_EASYFX_CHROMA_COLOUR);
    page->OnKeyRectangle(RECT{kBarLeft, 0, kBarRight, kHeight}); // inner pixels all green
    HoldControl(true);
    // Shrunk by five pixels, this leaves columns 49 and 50 in rows 13 to 22, all grey. As Ctrl is
    // down they are merged into the green range stored before.
    page->OnKeyRectangle(RECT{44, 8, 56, 28}); // grey
    HoldControl(false);
    EXPECT_EQ(KeyRange(), (std::vector<int32_t>{0, 128, 128, 200, 0, 128}));
    // A rectangle too small to scan stores the empty start range.
    page->OnKeyRectangle(RECT{0, 0, 10, 10});
    // Ten pixels less five at either side leave nothing to scan. The start range has every lowest
    // at 255 and every highest at 0, so the first pixel of a scan would set both, and without one
    // no colour lies inside.
    const std::vector<int32_t> empty{255, 0, 255, 0, 255, 0};
    EXPECT_EQ(KeyRange(), empty);
    // In another mode a rectangle changes nothing but still commits.
    Click(IDC_EASYFX_CHROMA_GREEN);
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    page->OnKeyRectangle(RECT{kBarLeft, 0, kBarRight, kHeight});
    EXPECT_EQ(KeyRange(), empty);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
}

} // namespace

namespace {

TEST_F(ChromaKeyPageTest, TheSlidersShowTheModesPairAndCommitOnRelease)
{
    // No mix bit: "Mix", sliders hidden.
    picture->ple_VideoFXFlags[0] &= ~MIX_MODE_MASK;
    page->UpdateControls();
    EXPECT_TRUE(page->IsDlgButtonChecked(IDC_EASYFX_CHROMA_MIX));
    EXPECT_FALSE(IsVisible(page->GetSlider(1)));

    // Each mode keeps its thresholds in its own pair of ple_EffectDefaults: green in 12 and 13,
    // water in 16 and 17. They are filled in before the click, so the sliders have to load them
    // when the mode changes.
    picture->ple_EffectDefaults[12] = 30; // the green pair
    picture->ple_EffectDefaults[13] = 60;
    const int32_t beforeMode = builder->vip->pi_UndoPICount;
    Click(IDC_EASYFX_CHROMA_GREEN);
    EXPECT_EQ(GetObjectMixMode(picture), 0x20000000u);
    EXPECT_EQ(builder->vip->pi_UndoPICount, beforeMode + 1) << "a mode is one undo step";
    EXPECT_TRUE(IsVisible(page->GetSlider(1)));
    EXPECT_TRUE(IsVisible(page->GetSlider(2)));
    EXPECT_EQ(page->GetSlider(1).GetPos(), 30);
    EXPECT_EQ(page->GetSlider(2).GetPos(), 60);
    CString caption;
    page->GetDlgItemText(IDC_EASYFX_CHROMA_LABEL1, caption);
    EXPECT_EQ(caption.str(), "Soglia");
    page->GetDlgItemText(IDC_EASYFX_CHROMA_LABEL2, caption);
    EXPECT_EQ(caption.str(), "Sezione di dissolvenza");

    const int32_t snapshots = builder->vip->pi_UndoPICount, changes = builder->vip->pi_ChangeCount;
    Drag(page->GetSlider(1), {35, 40, 45});
    EXPECT_EQ(picture->ple_EffectDefaults[12], 45);
    EXPECT_EQ(picture->ple_EffectDefaults[13], 60);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    EXPECT_EQ(builder->vip->pi_ChangeCount, changes + 1);
    // The second slider goes to 20 although the first stands at 45. The two are independent, and
    // neither pushes the other along.
    Drag(page->GetSlider(2), {20});
    EXPECT_EQ(picture->ple_EffectDefaults[13], 20);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 2);

    // Water: shown scaled by 0.4 and 4, stored by 2.5 and 0.25.
    picture->ple_EffectDefaults[16] = 99;
    picture->ple_EffectDefaults[17] = 7;
    Click(IDC_EASYFX_CHROMA_WATER);
    // 99 * 0.4 is 39.6 and is cut to 39, while 7 * 4 is exactly 28.
    EXPECT_EQ(page->GetSlider(1).GetPos(), 39);
    EXPECT_EQ(page->GetSlider(2).GetPos(), 28);
    page->GetDlgItemText(IDC_EASYFX_CHROMA_LABEL2, caption);
    EXPECT_EQ(caption.str(), "Trasparenza");
    // 41 * 2.5 is 102.5 and is stored as 102, which reads back as 40.8 and is shown as 40. Storing
    // the shown position again would make 100 of it, so refreshing the sliders must not write to
    // the object.
    Drag(page->GetSlider(1), {41});
    // Shown again as 40 after the commit, without storing 40 x 2.5 back.
    EXPECT_EQ(page->GetSlider(1).GetPos(), 40);
    EXPECT_EQ(picture->ple_EffectDefaults[16], 102);
    EXPECT_EQ(picture->ple_EffectDefaults[17], 7);
    // The green pair stayed as it was.
    EXPECT_EQ(picture->ple_EffectDefaults[12], 45);
}

TEST_F(ChromaKeyPageTest, ResetRestoresTheFrameByteForByte)
{
    const std::string original = FramePng("original.png");
    Click(IDC_EASYFX_CHROMA_COLOUR);
    page->OnKeyRectangle(RECT{kBarLeft, 0, kBarRight, kHeight});
    ASSERT_TRUE(page->GetRows().at(0).fader);
    // Changes the level as well as the key, so the reset has to undo two different things: the mix
    // mode and an active effect.
    Drag(*page->GetRows()[0].fader, {40});
    EXPECT_TRUE(SFXIsActive(picture, RFX_VIDEO_LEVEL));
    const std::string keyed = FramePng("keyed.png");
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_CHROMA_RESET, BN_CLICKED), 0);
    EXPECT_EQ(GetObjectMixMode(picture), 0x400u);
    EXPECT_FALSE(SFXIsActive(picture, RFX_VIDEO_LEVEL));
    EXPECT_TRUE(page->IsDlgButtonChecked(IDC_EASYFX_CHROMA_STAMP));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    const std::string reset = FramePng("reset.png");
    // The keyed frame must differ from the original first, otherwise the match after the reset
    // would prove nothing. The second comparison allows no tolerance.
    const auto check = tev::test::RunCommand(
        {"/usr/bin/python3", "-c",
         "import sys, numpy\nfrom PIL import Image\n"
         "o, k, r = (numpy.asarray(Image.open(p).convert('RGB')) for p in sys.argv[1:])\n"
         "assert not numpy.array_equal(o, k), 'the key changed the frame'\n"
         "assert numpy.array_equal(o, r), 'reset restores it'\n",
         original, keyed, reset});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST_F(ChromaKeyPageTest, AnAudioObjectDisablesThePageAndCopiesTakeTheModeOnly)
{
    Click(IDC_EASYFX_CHROMA_GREEN);
    PlayListEntry* other = builder->Add(0, 50000, 60000, MF_PICTURE);
    // The target gets a threshold of its own, so a copy that took more than the mode would show in
    // the value 77 being overwritten.
    other->ple_EffectDefaults[12] = 77;
    page->OnCopiedToObject(other);
    EXPECT_EQ(GetObjectMixMode(other), 0x20000000u);
    EXPECT_EQ(other->ple_EffectDefaults[12], 77);

    PlayListEntry* audio = builder->Add(1, 200000, 248000, MF_TRACK_L);
    picture->ple_Flags &= ~PLE_SELECTED;
    audio->ple_Flags |= PLE_SELECTED;
    NotifyObjectEvent(builder->vip, audio, ObjectEvent::CurrentChanged);
    // For an audio object the page treats its controls differently: the reset button is disabled,
    // while the mode radios and the sliders are hidden.
    EXPECT_FALSE(page->GetDlgItem(IDC_EASYFX_CHROMA_RESET)->IsWindowEnabled());
    EXPECT_FALSE(page->GetDlgItem(IDC_EASYFX_CHROMA_GREEN)->IsWindowVisible());
    EXPECT_FALSE(IsVisible(page->GetSlider(1)));
}

} // namespace
