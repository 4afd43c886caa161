// The DV recording dialog on the offscreen screen with the simulated deck
// on the stepped clocks: still pictures from its preview, a recording
// the deck breaks off (the question whether to go on without a preview),
// the picture at its own size, and the post-processing progress.
#include "capture/DVPostProcessDlg.h"
#include "capture/DVRecord.h"
#include "capture/DVRecordList.h"

#include "tests/support/CaptureDialogFixture.h"
#include "tests/support/DvDeck.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/WindowScreenshot.h"

#include "capture/DVRecordFields.h"
#include "core/File.h"
#include "core/ResourceString.h"
#include "core/SettingsServices.h"
#include "monitor/VideoModeOwner.h"
#include "gui/composite/TreeListBase.h"
#include "gui/composite/TreeListEvents.h"
#include "shell/WorkFolders.h"
#include "import/ImportInterfaces.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/ListBox.h"
#include "platform/user/Window.h"
#include "tvcapture/DVController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

using namespace tev::test;

namespace {

using ScriptedDvRecord = Scripted<CDVRecord>;

class DVRecordDialogTest : public CaptureDialogFixture {
protected:
    static void SetUpTestSuite() { s_tape = std::make_unique<DvTape>(); }
    static void TearDownTestSuite() { s_tape.reset(); }

    void SetUp() override
    {
        CaptureDialogFixture::SetUp();
        ASSERT_TRUE(s_tape->Failure().empty()) << s_tape->Failure();
        // A copy of its own: a test may damage it.
        tape = (dir.Path() / "tape.dv").string();
        std::filesystem::copy_file(s_tape->Path(), tape);
        deck = std::make_unique<CSimulatedDvDeck>(DvDeckSetup{tape});
        SetPathSetting(kWorkFolderCapture, nullptr, dir.Path().string().c_str(), 0);
    }
    void TearDown() override
    {
        device->Release();
        deck.reset();
        CaptureDialogFixture::TearDown();
    }

    void Run(std::function<void(ScriptedDvRecord&)> script, const char* layout = "")
    {
        CaptureDialogParameters parameters{};
        parameters.layoutFile = layout;
        ScriptedDvRecord dialog(IDD_DV_RECORD, device, 0x1, &parameters, main);
        dialog.script = [&](ScriptedDvRecord& d) {
            script(d);
            if (d.GetSafeHwnd())
                d.EndDialog(IDCANCEL);
        };
        dialog.DoModal();
    }
    static void Click(CWnd& dialog, int id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog.GetSafeHwnd(), id)));
    }
    static std::string Text(CWnd& dialog, int id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return text.GetString();
    }
    void StepMs(int64_t ms)
    {
        for (int64_t done = 0; done < ms; done += 40) {
            devices.AdvanceMs(40);
            Pump();
        }
    }
    // The tape moves on another thread while the dialog's thread waits in the call.
    template <class Call>
    void WhileTheTapeMoves(Call call)
    {
        std::atomic<bool> done{false};
        std::thread tape([&] {
            while (!done) {
                devices.AdvanceMs(40);
                std::this_thread::yield();
            }
        });
        call();
        done = true;
        tape.join();
    }
    static RecordItem* Job(CDVRecord& dialog, int index)
    {
        RecordItem* job = nullptr;
        return dialog.Jobs().GetItemAt(index, &job) ? job : nullptr;
    }

    static inline std::unique_ptr<DvTape> s_tape;
    std::string tape;
    std::unique_ptr<CSimulatedDvDeck> deck;
    CDVController* device = new CDVController();
};

// The standard shown is the program's, whatever the tape plays; the folder
// button carries the folder icon; the dialog holds the program's video
// output on top while it lives.
TEST_F(DVRecordDialogTest, TheDialogShowsTheProgramsVideoStandardAndHoldsTheVideoOutput)
{
    const size_t owners = VideoModeOwners().size();
    for (const bool ntsc : {false, true}) {
        static uint32_t s_options;
        s_options = ntsc ? 0x1000u : 0u;
        GetSettingsServices().GetProgramOptionFlags = [] { return s_options; };
        Run([&](ScriptedDvRecord& d) {
            EXPECT_EQ(Text(d, IDC_DVR_STANDARD), LoadStringChecked(ntsc ? 3653 : 3652)) << ntsc;
            EXPECT_NE(d.GetDlgItem(IDC_DVR_CHOOSE_FOLDER)->SendMessage(BM_GETIMAGE, IMAGE_ICON), 0);
            EXPECT_EQ(VideoModeOwners().size(), owners + 1);
        });
        EXPECT_EQ(VideoModeOwners().size(), owners);
    }
}

TEST_F(DVRecordDialogTest, ASnapshotIsARecordedStillOfThePlayingTapeWithTheClickSound)
{
    char click[MAX_PATH] = {};
    ASSERT_TRUE(GetProgramFolderPath(click, "Default", "click.wav", true));
    WriteFileText(click, "RIFF");
    static std::vector<std::string> played;
    played.clear();
    GetMainFrameServices().PlayWave = [](const char* path) {
        played.push_back(path);
        return TRUE;
    };
    Run([&](ScriptedDvRecord& d) {
        Click(d, IDC_DVR_TAPE_PLAY);
        StepMs(200);
        const std::string title = Text(d, IDC_DVR_TITLE);
        WhileTheTapeMoves([&] { Click(d, IDC_DVR_SNAPSHOT); });
        ASSERT_EQ(d.Jobs().GetCount(), 1);
        RecordItem* still = Job(d, 0);
        EXPECT_EQ(still->flags, DV_JOB_RECORDED);
        ASSERT_EQ(still->PhysFiles().GetCount(), 1);
        const std::string picture = still->PhysFiles().GetHead()->path;
        EXPECT_EQ(std::filesystem::path(picture).filename(), title + ".jpg");
        const auto probed = RunCommand(
            {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0", picture});
        EXPECT_EQ(probed.output, "mjpeg,360,288\n") << "the picture the dialog shows: half the frame";
        EXPECT_EQ(d.GetRecordedCount(), 1);
        // The next picture gets a name of its own.
        EXPECT_NE(Text(d, IDC_DVR_TITLE), title);
    });
    EXPECT_EQ(played, std::vector<std::string>{click});
}

// The tape buttons show their pictures; a disabled one is dotted over.
TEST_F(DVRecordDialogTest, TheTapeButtonsShowTheirPicturesDimmedWhileDisabled)
{
    // The pictures' blue.
    const auto picturePixels = [](CWnd& button) {
        PumpWindowMessages();
        RECT r;
        button.GetClientRect(&r);
        const std::vector<BYTE> rgb = WindowRgb24(button.GetSafeHwnd(), r.right, r.bottom);
        std::vector<bool> blue;
        for (size_t i = 0; i < rgb.size(); i += 3)
            blue.push_back(rgb[i] < 90 && rgb[i + 2] > 140);
        return blue;
    };
    const auto count = [](const std::vector<bool>& pixels) { return std::count(pixels.begin(), pixels.end(), true); };
    Run([&](ScriptedDvRecord& d) {
        std::map<int, std::vector<bool>> pictures;
        for (const int id : {IDC_DVR_TAPE_STOP, IDC_DVR_TAPE_PAUSE, IDC_DVR_TAPE_PLAY, IDC_DVR_TAPE_WIND,
                             IDC_DVR_TAPE_REWIND, IDC_DVR_TAPE_STEP_FORWARD, IDC_DVR_TAPE_STEP_BACK}) {
            CWnd& button = *d.GetDlgItem(id);
            ASSERT_TRUE(button.IsWindowEnabled()) << id;
            pictures[id] = picturePixels(button);
            const auto shown = count(pictures[id]);
            EXPECT_GT(shown, 30) << id;
            button.EnableWindow(FALSE);
            const auto dimmed = count(picturePixels(button));
            EXPECT_GT(dimmed, shown / 3) << id;
            EXPECT_LT(dimmed, shown * 2 / 3) << id;
            button.EnableWindow(TRUE);
        }
        for (const auto& [id, picture] : pictures)
            for (const auto& [other, otherPicture] : pictures)
                EXPECT_TRUE(id == other || picture != otherPicture) << id << " looks like " << other;
    });
}

// The capture engine's notices of a full file system and of too few
// resources end the recording on the dialog's thread and say why.
TEST_F(DVRecordDialogTest, TheEnginesStopNoticesEndTheRecordingAndSayWhy)
{
    for (const uint32_t notice : {1014u, 1015u}) {
        sink.Clear();
        Run([&](ScriptedDvRecord& d) {
            Click(d, IDC_DVR_RECORD);
            StepMs(200);
            ASSERT_EQ(device->IsCaptureIdle(), 0) << notice;
            std::thread([&] { d.SetMode(notice, nullptr, 0); }).join();
            Pump();
            EXPECT_EQ(device->IsCaptureIdle(), 1) << notice;
        });
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{LoadStringChecked(notice == 1014u ? 6439 : 6438)});
    }
}

// A layout that cannot be loaded is reported and ends the dialog before
// the user sees it.
TEST_F(DVRecordDialogTest, WithoutItsLayoutTheDialogEndsAtOnce)
{
    bool shown = false;
    Run([&](ScriptedDvRecord&) { shown = true; }, "CDVRecord_Missing.ini");
    EXPECT_FALSE(shown);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("CDVRecord_Missing.ini"), std::string::npos) << BoxTexts()[0];
}

// A recording shows its figures while it runs and is kept when it stops.
// Without a camcorder the dialog says so and closes by itself.
TEST_F(DVRecordDialogTest, ARecordingShowsItsFiguresAndWithoutADeviceTheDialogCloses)
{
    Run([&](ScriptedDvRecord& d) {
        SetDlgItemChecked(&d, IDC_DVR_START_TAPE, true);
        Click(d, IDC_DVR_RECORD);
        // The figures are a timer tick (250 ms) behind the tape.
        StepMs(2400);
        EXPECT_EQ(Text(d, IDC_DVR_RECORD_TIME), "0hr : 0min : 2s");
        const std::string pictures = Text(d, IDC_DVR_PICTURES);
        EXPECT_TRUE(pictures.ends_with(" / 0 persi")) << pictures;
        EXPECT_GT(std::atoi(pictures.c_str()), 40) << pictures;
        Click(d, IDC_DVR_STOP);
        EXPECT_EQ(d.GetRecordedCount(), 1);
        EXPECT_EQ(Job(d, 0)->PhysFiles().GetCount(), 1);
        // The hand-over describes the file from the tape's recording.
        EXPECT_EQ(Job(d, 0)->recordFlags & CAPTURE_FLAG_MPEG_FROM_DV, CAPTURE_FLAG_MPEG_FROM_DV);
        EXPECT_EQ(Job(d, 0)->sourceValue & 0x80, 0x80u);
    });
    deck.reset();
    sink.Clear();
    // The script may find the dialog gone already, or not run at all.
    bool closedByItself = true;
    Run([&](ScriptedDvRecord& d) {
        Pump();
        closedByItself = !d.GetSafeHwnd();
    });
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LoadStringChecked(3258)});
}

// The capture folder's volume is watched as the recording runs: exactly
// the 125 MiB reserve free is read as such, and a volume with less stops
// the recording at the next tick and says how much is left.
TEST_F(DVRecordDialogTest, ARecordingStopsWhenItsVolumeHasLessThanTheReserveFree)
{
    const std::string exact = (dir.Path() / "exact").string(), short_ = (dir.Path() / "short").string();
    const std::string reserve = std::to_string(kDvMinimumFreeBytes),
                      pageLess = std::to_string(kDvMinimumFreeBytes - 4096);
    EXPECT_EQ(InPrivateMounts([&]() -> std::string {
                  if (std::string failed = MountTmpfs(exact, "none", reserve.c_str()) +
                                           MountTmpfs(short_, "none", pageLess.c_str());
                      !failed.empty())
                      return failed;
                  if (GetDiskFreeBytes(exact.c_str()) != ULONGLONG(kDvMinimumFreeBytes) ||
                      DvFreeSpaceStops(int64_t(GetDiskFreeBytes(exact.c_str()))))
                      return "the reserve is not read as enough";
                  SetPathSetting(kWorkFolderCapture, nullptr, short_.c_str(), 0);
                  std::string failure;
                  Run([&](ScriptedDvRecord& d) {
                      SetDlgItemChecked(&d, IDC_DVR_START_TAPE, true);
                      Click(d, IDC_DVR_RECORD);
                      StepMs(1000);
                      if (d.GetRecordedCount() != 1 || device->IsCaptureIdle() != 1)
                          failure = "the recording went on";
                  });
                  const std::vector<std::string> boxes = BoxTexts();
                  const std::string said = LoadStringChecked(3302);
                  if (boxes.size() != 1 || !boxes[0].starts_with(said))
                      failure += "; not said: " + said;
                  return failure;
              }),
              "");
}

// A frame the deck cannot read breaks the stream off: the recording and
// its files go, and the user is asked whether to record without a preview.
TEST_F(DVRecordDialogTest, ABrokenStreamDropsTheRecordingAndAsksToGoOnWithoutPreview)
{
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        std::filesystem::copy_file(s_tape->Path(), tape, std::filesystem::copy_options::overwrite_existing);
        Run([&](ScriptedDvRecord& d) {
            SetDlgItemChecked(&d, IDC_DVR_START_TAPE, true);
            Click(d, IDC_DVR_RECORD);
            ASSERT_EQ(device->IsCaptureIdle(), 0);
            StepMs(1000);
            const std::string video = Job(d, 0)->filePath;
            EXPECT_TRUE(std::filesystem::exists(video));
            // The tape ends in a damaged place a second further on.
            std::filesystem::resize_file(tape, 50 * kDvFrameBytesPal + 1000);
            sink.Clear();
            sink.QueueAnswer(answer);
            StepMs(1200);
            ASSERT_EQ(BoxTexts(), std::vector<std::string>{LoadStringChecked(3329)});
            EXPECT_FALSE(std::filesystem::exists(video));
            EXPECT_FALSE(IsDlgItemChecked(&d, IDC_DVR_VIDEO_PREVIEW));
            if (answer == IDNO) {
                EXPECT_EQ(d.Jobs().GetCount(), 0);
                EXPECT_EQ(device->IsCaptureIdle(), 1);
                EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d.GetSafeHwnd(), IDC_DVR_RECORD)));
            } else {
                ASSERT_EQ(d.Jobs().GetCount(), 1);
                EXPECT_NE(Job(d, 0)->filePath, video);
                EXPECT_EQ(device->IsCaptureIdle(), 0);
                Click(d, IDC_DVR_STOP);
            }
        });
    }
}

// The recording dialog as the record list reaches it: the removals it is
// asked for, refused while refuse is set.
class RemovalsAsked final : public IZQUserInterfaceCallback {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SetProgressText(const char*, int32_t) override { return E_NOTIMPL; }
    HRESULT OpenProgress(const char*, int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT SetProgress(int32_t) override { return 0; }
    HRESULT CloseProgress() override { return E_NOTIMPL; }
    HRESULT CloseUI() override { return E_NOTIMPL; }
    HRESULT CheckContinue() override { return E_NOTIMPL; }
    HRESULT ReportMessage(const char*, int32_t) override { return E_NOTIMPL; }
    HRESULT SetMode(uint32_t code, void* data, uint32_t) override
    {
        if (code != DV_MODE_REMOVE_JOB || refuse)
            return E_FAIL;
        removed.push_back(static_cast<DvRemoveNotice*>(data)->job);
        return S_OK;
    }
    std::vector<RecordItem*> removed;
    bool refuse = false;
};

// A tree-list row as the list draws it on a white row, selected or not:
// its pixels as RGB, top first.
std::string DrawnTreeRow(CDVRecordList& list, HTLITEM item, bool selected)
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 300, kDvRowHeight);
    HGDIOBJ old = SelectObject(memory, target);
    const RECT row{0, 0, 300, kDvRowHeight};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(memory, &row, white);
    DeleteObject(white);
    TLCDrawInfo info;
    info.dc = memory;
    info.rect = row;
    info.kind = selected ? TLDI_SELECTED : TLDI_NOT_SELECTED;
    info.item = item;
    list.SendMessage(0x707, TLN_DRAW_ITEM, LPARAM(&info));
    SelectObject(memory, old);
    BITMAPINFO bits{};
    bits.bmiHeader.biSize = sizeof bits.bmiHeader;
    bits.bmiHeader.biWidth = 300;
    bits.bmiHeader.biHeight = -kDvRowHeight;
    bits.bmiHeader.biPlanes = 1;
    bits.bmiHeader.biBitCount = 24;
    std::string bgr(size_t(300 * kDvRowHeight * 3), '\0');
    EXPECT_EQ(GetDIBits(screen, target, 0, kDvRowHeight, bgr.data(), &bits, DIB_RGB_COLORS), kDvRowHeight);
    DeleteObject(target);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    for (size_t i = 0; i + 2 < bgr.size(); i += 3)
        std::swap(bgr[i], bgr[i + 2]);
    return bgr;
}

// The picture's 48x36 pixels of a drawn row.
std::string PictureOfRow(const std::string& row)
{
    std::string picture;
    for (int y = 18; y < 18 + kDvThumbnailHeight; ++y)
        picture += row.substr(size_t((y * 300 + 3) * 3), size_t(kDvThumbnailWidth * 3));
    return picture;
}

// The record list with the program's readers and its layout: its rows are
// seen through the tree list, a recording's row with the picture of its
// frame at 120 ms, a scheduled one without; a row goes with its job on
// the delete button or the Delete key, and stays while the dialog keeps it.
class DVRecordListTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        skin = std::make_unique<InstalledSkin>(dir.Path());
    }
    void TearDown() override
    {
        skin.reset();
        LoaderTest::TearDown();
    }
    std::unique_ptr<InstalledSkin> skin;
};

TEST_F(DVRecordListTest, RowsShowInTheTreeListWithTheirPicturesAndGoWithTheirJobs)
{
    const std::string clip = (dir.Path() / "clip.AVI").string();
    ASSERT_EQ(RunCommand({"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-t",
                          "1", "-target", "pal-dv", clip})
                  .exitCode,
              0);
    const std::string notAPicture = (dir.Path() / "notes.AVI").string();
    WriteFileText(notAPicture, "no video here");
    RemovalsAsked owner;
    CDVRecordList list(nullptr, &owner);
    ASSERT_TRUE(list.Create());
    CZQTreeListBase* tree = list.TreeList();
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(list.ListBox().IsWindowVisible());
    auto* recorded = new RecordItem();
    auto* scheduled = new RecordItem();
    EXPECT_EQ(list.AddRecording(clip.c_str(), recorded, 4), 0);
    EXPECT_EQ(list.AddRecording(notAPicture.c_str(), scheduled, 4), -1);
    EXPECT_EQ(list.AddRecording(notAPicture.c_str(), scheduled, 1), 1);
    // A job's row takes its picture; a job without a row takes none.
    EXPECT_EQ(list.AddRecording(clip.c_str(), scheduled, 2), 0);
    EXPECT_EQ(list.AddRecording(clip.c_str(), recorded, 2), 0);
    auto* unlisted = new RecordItem();
    EXPECT_EQ(list.AddRecording(clip.c_str(), unlisted, 2), -1);
    unlisted->Release();
    ASSERT_EQ(list.ListBox().EntryCount(), 2);
    ASSERT_EQ(tree->GetCount(), 2);
    // The keys up and down move the list's caret, and nowhere past its ends.
    struct Key {
        UINT key;
        int caret, moved;
    };
    for (const Key& k : {Key{VK_UP, 0, 0}, Key{VK_DOWN, 0, 1}, Key{VK_DOWN, 1, 1}, Key{VK_UP, 1, 0}}) {
        list.ListBox().SendMessage(LB_SETCARETINDEX, WPARAM(k.caret));
        EXPECT_EQ(list.SendMessage(WM_VKEYTOITEM, MAKEWPARAM(k.key, k.caret), LPARAM(list.ListBox().GetSafeHwnd())),
                  -2);
        EXPECT_EQ(list.ListBox().GetCaretIndex(), k.moved) << k.key << " at " << k.caret;
    }
    HTLITEM first = tree->GetChildItem(TLI_ROOT);
    HTLITEM second = tree->GetNextSiblingItem(first);
    EXPECT_EQ(tree->GetSelectedItem(), second);

    const std::string raw = (dir.Path() / "row.rgb").string();
    for (HTLITEM item : {first, second}) {
        WriteFileText(raw, PictureOfRow(DrawnTreeRow(list, item, false)));
        const CommandResult compared = RunPythonScript("explorer/library/thumbnail_matches.py",
                                                       {clip, raw, "48", "36", "0.12"});
        EXPECT_EQ(compared.exitCode, 0) << compared.output;
    }
    // A selected row is inverted beside its texts; its picture is not.
    const std::string plain = DrawnTreeRow(list, first, false), selected = DrawnTreeRow(list, first, true);
    const size_t besideTexts = size_t((50 * 300 + 290) * 3);
    EXPECT_EQ(plain.substr(besideTexts, 3), std::string(3, '\xFF'));
    EXPECT_EQ(selected.substr(besideTexts, 3), std::string(3, '\0'));
    EXPECT_EQ(PictureOfRow(selected), PictureOfRow(plain));

    // The button removes the selected row's job; a job the dialog keeps keeps its row.
    tree->SelectItem(first);
    owner.refuse = true;
    list.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DVL_DELETE, BN_CLICKED), 0);
    EXPECT_EQ(tree->GetCount(), 2);
    owner.refuse = false;
    list.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DVL_DELETE, BN_CLICKED), 0);
    EXPECT_EQ(owner.removed, std::vector<RecordItem*>{recorded});
    EXPECT_EQ(list.ListBox().EntryCount(), 1);
    EXPECT_EQ(tree->GetCount(), 1);
    // The Delete key in the tree list removes the row now first, and its job.
    tree->SelectItem(tree->GetChildItem(TLI_ROOT));
    tree->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(owner.removed, (std::vector<RecordItem*>{recorded, scheduled}));
    EXPECT_EQ(list.ListBox().EntryCount(), 0);
    EXPECT_EQ(tree->GetCount(), 0);
    list.DestroyWindow();
    recorded->Release();
    scheduled->Release();
}

// The renderer's window: a child of the dialog, or a captioned window of its own.
HWND PreviewWindowOf(HWND dialog, bool own)
{
    struct Search {
        HWND dialog;
        bool own;
        HWND found = nullptr;
    } search{dialog, own};
    const WNDENUMPROC visit = [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        RECT r{};
        GetWindowRect(window, &r);
        const bool frameSized = s->own ? r.right - r.left >= 720 && r.bottom - r.top >= 576
                                       : r.right - r.left == 360 && r.bottom - r.top == 288;
        if (frameSized && IsWindowVisible(window) && (GetParent(window) == s->dialog) != s->own)
            s->found = window;
        return !s->found;
    };
    if (own)
        EnumWindows(visit, LPARAM(&search));
    else
        EnumChildWindows(dialog, visit, LPARAM(&search));
    return search.found;
}

TEST_F(DVRecordDialogTest, OriginalSizeShowsThePictureInAWindowOfItsOwnUntilTheTapeStops)
{
    Run([&](ScriptedDvRecord& d) {
        const HWND dialog = d.GetSafeHwnd();
        Click(d, IDC_DVR_TAPE_PLAY);
        StepMs(200);
        EXPECT_NE(PreviewWindowOf(dialog, false), nullptr);
        Click(d, IDC_DVR_ORIGINAL_SIZE);
        EXPECT_TRUE(d.OriginalSize());
        EXPECT_EQ(Text(d, IDC_DVR_ORIGINAL_SIZE), LoadStringChecked(154));
        const HWND own = PreviewWindowOf(dialog, true);
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(GetWindowLong(own, GWL_STYLE) & WS_CAPTION);
        EXPECT_FALSE(GetWindowLong(own, GWL_STYLE) & WS_SYSMENU);
        Click(d, IDC_DVR_TAPE_STOP);
        EXPECT_FALSE(d.OriginalSize());
        EXPECT_EQ(Text(d, IDC_DVR_ORIGINAL_SIZE), LoadStringChecked(153));
        EXPECT_NE(PreviewWindowOf(dialog, false), nullptr);
        EXPECT_EQ(PreviewWindowOf(dialog, true), nullptr);
    });
}

// A device's post-processing as its status value 2 tells it.
class PostProcessingDevice final : public IZQStatus {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT GetStatus(void* value, uint64_t*, int32_t id) override
    {
        if (id != DV_STATUS_POST_PROCESS)
            return E_INVALIDARG;
        auto* record = static_cast<DvPostProcessStatus*>(value);
        record->received = received;
        record->processed = processed;
        return S_OK;
    }
    HRESULT SetStatus(const void* data, uint64_t size, uint32_t id) override
    {
        if (id == DV_STATUS_POST_PROCESS && size == sizeof(DvPostProcessStatus))
            aborted = static_cast<const DvPostProcessStatus*>(data)->abort;
        return S_OK;
    }
    HRESULT SetStatusContext(const StatusContext*) override { return E_NOTIMPL; }

    ULONG references = 1;
    uint32_t received = 1000, processed = 200, aborted = 0;
};

TEST_F(DVRecordDialogTest, ThePostProcessingProgressCountsTheFramesLeftAndCancelAsksToAbort)
{
    PostProcessingDevice status;
    {
        Scripted<CDVPostProcessDlg> progress(&status, main);
        progress.script = [&](Scripted<CDVPostProcessDlg>& d) {
            int lower = -1, upper = -1;
            d.Progress().GetRange(&lower, &upper);
            EXPECT_EQ(lower, 0);
            EXPECT_EQ(upper, 800);
            EXPECT_EQ(d.Progress().GetPos(), 0);
            EXPECT_EQ(Text(d, IDC_DVP_REMAINING), "800");
            EXPECT_EQ(Text(d, IDC_DVP_DONE), "200");
            status.processed = 700;
            StepMs(300);
            EXPECT_EQ(d.Progress().GetPos(), 500);
            EXPECT_EQ(Text(d, IDC_DVP_DONE), "300");
            EXPECT_EQ(Text(d, IDC_DVP_REMAINING), "800");
            Click(d, IDCANCEL);
        };
        EXPECT_EQ(progress.DoModal(), IDCANCEL);
        EXPECT_EQ(status.aborted, 1u);
        EXPECT_EQ(status.references, 2u);
    }
    EXPECT_EQ(status.references, 1u);
}

} // namespace
