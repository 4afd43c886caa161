// The DV transmit dialog and the playback decision on the offscreen
// screen, with two simulated decks that take what they receive on the
// real clock: each deck listed under its own name, Escape not closing the
// dialog, "Nuova lettura" doing nothing while a transmission runs, the
// default clip reaching the deck, and the decision's commands by mode.
#include "capture/DVTransmitDlg.h"

#include "tests/support/InstalledSkin.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/DialogScripts.h"
#include "tests/support/PlainWindowClass.h"

#include "core/HeadlessUiSink.h"
#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "audio/RequesterServices.h"
#include "export/DvExport.h"
#include "export/ExportParams.h"
#include "platform/dshow/DShow.h"
#include "platform/mfc/WinApp.h"
#include "platform/dshow/DvDeck.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "shell/ProgramIni.h"
#include "tvcapture/DVTransmitter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives each test a skin, a default clip, longer material and two decks with different names. The
// decks write what they receive to files of their own, so a test can tell which one was sent to.
class DVTransmitDlgTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the skin and the files below are placed in its
        // directory.
        LoaderTest::SetUp();
        skin = std::make_unique<InstalledSkin>(dir.Path());
        RegisterFilterGraphClasses();
        char clip[MAX_PATH] = {};
        GetProgramFolderPath(clip, "Default", "default.avi", true);
        // The default clip is only two frames long, in blue and without sound, so it cannot be
        // confused with the 20 seconds of material.
        ASSERT_TRUE(loader::Run({"ffmpeg",    "-loglevel", "error", "-y",
                                 "-f",        "lavfi",     "-i",    "color=blue:size=720x576:rate=25",
                                 "-f",        "lavfi",     "-i",    "anullsrc=sample_rate=48000:channel_layout=stereo",
                                 "-frames:v", "2",         "-c:v",  "dvvideo",
                                 "-pix_fmt",  "yuv420p",   "-c:a",  "pcm_s16le",
                                 "-shortest", clip}));
        material = dir / "material.avi";
        ASSERT_TRUE(loader::Run({"ffmpeg", "-loglevel", "error",    "-y",
                                 "-f",     "lavfi",     "-i",       "testsrc=size=720x576:rate=25",
                                 "-f",     "lavfi",     "-i",       "sine=frequency=1000:sample_rate=48000",
                                 "-t",     "20",        "-ac",      "2",
                                 "-c:v",   "dvvideo",   "-pix_fmt", "yuv420p",
                                 "-c:a",   "pcm_s16le", material}));
        // The decks are created in the order the tests expect in the list, so this one is the
        // default choice.
        first = std::make_unique<CSimulatedDvDeck>(DvDeckSetup{"", "ORVEX DV Camcorder", dir / "a.dv"});
        second = std::make_unique<CSimulatedDvDeck>(DvDeckSetup{"", "Piastra DV studio", dir / "b.dv"});
    }
    void TearDown() override
    {
        // The decks and the skin go before the base class, whose directory they use.
        first.reset();
        second.reset();
        skin.reset();
        LoaderTest::TearDown();
    }
    std::vector<std::string> Devices(CWnd& dialog)
    {
        std::vector<std::string> names;
        auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_DVT_DEVICES));
        // If the dialog has no such combo the loop does not run, and the empty result fails the
        // comparison instead of crashing the test.
        for (int i = 0; combo && i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            names.push_back(text.GetString());
        }
        return names;
    }
    // Pumps the dialog's messages until the condition holds, on the real clock.
    static bool PumpUntil(const std::function<bool()>& condition)
    {
        // The ceiling of 30 seconds turns a condition that never holds into a false result rather
        // than a test that hangs.
        const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > ceiling)
                return false;
            PumpWindowMessages();
            std::this_thread::yield();
        }
        return true;
    }
    // Sends the notification straight to the dialog without touching the button, so the handler is
    // reached even if the button is disabled. This is what lets a test try a command while a
    // transmission runs.
    void Click(CWnd& dialog, int id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        PumpWindowMessages();
    }

    std::unique_ptr<InstalledSkin> skin;
    std::string material;
    std::unique_ptr<CSimulatedDvDeck> first, second;
};

TEST_F(DVTransmitDlgTest, EachDeckIsListedUnderItsOwnNameAndTheFirstGetsTheDefaultClip)
{
    // The transmitter outlives the dialog: the inner block destroys the dialog before the
    // reference is released.
    auto* transmitter = new CZQTransmiter();
    {
        CDVTransmitDlg dialog(transmitter, nullptr, material.c_str(), DV_TRANSMIT_PAL, "Trasmissione DV", nullptr);
        ASSERT_TRUE(dialog.Create(CDVTransmitDlg::kTemplate, nullptr));
        EXPECT_EQ(Devices(dialog), (std::vector<std::string>{"ORVEX DV Camcorder", "Piastra DV studio"}));
        // The clip has two frames, so a third can only come from sending it again.
        EXPECT_TRUE(PumpUntil([&] { return first->FramesReceived() >= 3; }));
        EXPECT_EQ(second->FramesReceived(), 0);

        // Escape, as a key and as the dialog's cancel, leaves it open.
        MSG escape{dialog.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
        // A true result means the key was taken and is not passed on for the dialog's default
        // handling.
        EXPECT_TRUE(dialog.PreTranslateMessage(&escape));
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        PumpWindowMessages();
        EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd()));

        // A running transmission keeps the chosen device, and the main
        // window's status line says what runs.
        static std::vector<std::string> statusTexts;
        // Static, so that the callback can reach it without a capture; cleared here because a
        // static keeps its contents between runs.
        statusTexts.clear();
        GetMainFrameServices().SetStatusText = [](const char* text) { statusTexts.emplace_back(text); };
        auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_DVT_DEVICES));
        Click(dialog, IDC_DVT_TRANSMIT);
        // Taken away right after the click, so only the text set by starting the transmission is
        // noted.
        GetMainFrameServices().SetStatusText = nullptr;
        EXPECT_EQ(statusTexts, std::vector<std::string>{"Trasmetti DV a dispositivo esterno..."});
        ASSERT_TRUE(dialog.ProgressRunning());
        // 20 seconds at 25 frames a second.
        EXPECT_EQ(dialog.TotalFrames(), 500);
        // Selecting from code sends no change notification. A reread would put the choice back to
        // 0, as it does after the cancel below, so finding 1 shows that the button did nothing.
        combo->SetCurSel(1);
        Click(dialog, IDC_DVT_REREAD);
        EXPECT_EQ(combo->GetCurSel(), 1) << "the list was read again";
        EXPECT_TRUE(PumpUntil([&] { return first->ModeChanges().size() == 1; })) << "the tape went into record";
        // The transmission stays with the first deck although the list now shows the second.
        EXPECT_EQ(second->FramesReceived(), 0);

        // Cancelled, the list may be read again: the first deck again.
        Click(dialog, IDC_DVT_CANCEL_TRANSMIT);
        EXPECT_FALSE(dialog.ProgressRunning());
        EXPECT_EQ(first->Mode(), ED_MODE_STOP);
        Click(dialog, IDC_DVT_REREAD);
        EXPECT_EQ(combo->GetCurSel(), 0);
        dialog.DestroyWindow();
    }
    transmitter->Release();
}

TEST_F(DVTransmitDlgTest, TheDecisionSendsTheCommandOfItsMode)
{
    // A result of 0 means that the mode has no command of its own.
    const std::pair<int, UINT> commands[] = {{1, 33394}, {2, 0}, {3, 0}, {4, 33343}, {8, 34170}};
    for (const auto& [mode, command] : commands)
        EXPECT_EQ(PlayoutCommandOfMode(mode), command) << mode;

    // The application object also carries the program's ini, which the decision reads when it
    // opens and writes on OK. It must exist before the dialog is created.
    struct App : CWinApp, CProgramIni {};
    App app;
    // The stored mode 3 belongs to none of the four buttons, so the dialog opens with no choice
    // made.
    tev::test::WriteFileText(dir / "tev4.ini", "[AudioVideo Playout]\nMode=3\n");
    app.SetProgramIniPath((dir / "tev4.ini").c_str());
    CPlayoutDec decision;
    ASSERT_TRUE(decision.Create(CPlayoutDec::kTemplate, nullptr));
    for (int radio : {1019, 1020, 1021, 1023})
        EXPECT_EQ(decision.IsDlgButtonChecked(radio), BST_UNCHECKED) << radio;
    decision.SendMessage(WM_COMMAND, MAKEWPARAM(1021, BN_CLICKED), 0);
    EXPECT_EQ(decision.Mode(), 4);
    EXPECT_EQ(decision.IsDlgButtonChecked(1021), BST_CHECKED);
    CString description;
    decision.GetDlgItemText(1022, description);
    EXPECT_NE(std::string(description.GetString()).find("DV"), std::string::npos);
    decision.SendMessage(WM_COMMAND, IDOK, 0);
    // Read back through the program's ini, which shows that OK stored the new mode over the 3.
    EXPECT_EQ(GetAppIni()->GetIniInt("AudioVideo Playout", "Mode", 0), 4);
    decision.DestroyWindow();
}

// The window the decision sends its command to, noting each command.
class CommandTarget : public CWnd {
public:
    std::vector<UINT> commands;
    // The low word holds the command id. The message still goes on to the base class, so the
    // window behaves as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The frame getter below is a lambda without captures, so it takes the test's window from here.
CFrameWnd* g_decisionMainFrame = nullptr;

// Sized by its skin, the decision stands centred on the main window, not at
// the corner of the screen.
TEST_F(DVTransmitDlgTest, TheDecisionStandsCentredOnTheMainWindow)
{
    struct App : CWinApp, CProgramIni {};
    App app;
    app.SetProgramIniPath((dir / "tev4.ini").c_str());
    CFrameWnd main;
    // The window spans 300 to 1100 across and 200 to 800 down, so its centre is at 700, 500.
    ASSERT_TRUE(main.CreateEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, CRect(300, 200, 1100, 800),
                              nullptr, 0));
    g_decisionMainFrame = &main;
    GetMainFrameServices().GetMainFrame = [] { return g_decisionMainFrame; };
    CRect shownAt;
    tev::test::Scripted<CPlayoutDec> decision(&main);
    // The position has to be read while the dialog is open. The cancel then ends the modal loop;
    // without it RunPlayoutDecision would not return.
    decision.script = [&shownAt](CPlayoutDec& shown) {
        shown.GetWindowRect(&shownAt);
        shown.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    RunPlayoutDecision(decision, &main);
    // Cleared before the window goes, so that no later caller is handed a destroyed frame.
    GetMainFrameServices().GetMainFrame = nullptr;
    main.DestroyWindow();
    // Fails if the script did not run, since the rectangle would still be empty.
    EXPECT_GT(shownAt.Width(), 0);
    // A tolerance of one pixel allows for the halving of an odd width or height.
    EXPECT_NEAR(shownAt.CenterPoint().x, 700, 1);
    EXPECT_NEAR(shownAt.CenterPoint().y, 500, 1);
}

TEST_F(DVTransmitDlgTest, AChosenWayWithoutItsOwnCommandSaysItIsNotAvailableYet)
{
    struct App : CWinApp, CProgramIni {};
    App app;
    app.SetProgramIniPath((dir / "tev4.ini").c_str());
    CommandTarget target;
    ASSERT_TRUE(target.CreateEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    struct Case {
        int radio;
        std::vector<UINT> sent;
        size_t boxes;
    };
    // A choice either sends its command or shows one box, never both: 1020 has no command, the
    // other two send theirs and stay silent.
    const Case cases[] = {{1020, {}, 1}, {1021, {33343}, 0}, {1023, {34170}, 0}};
    for (const Case& c : cases) {
        // Emptied for each case, since the one window serves all three; the sink and the dialog
        // are made anew in each pass.
        target.commands.clear();
        HeadlessUiSink sink;
        UiSinkScope scope(sink);
        tev::test::Scripted<CPlayoutDec> decision(&target);
        decision.script = [radio = c.radio](CPlayoutDec& shown) {
            shown.SendMessage(WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), 0);
            shown.SendMessage(WM_COMMAND, IDOK, 0);
        };
        RunPlayoutDecision(decision, &target);
        EXPECT_EQ(target.commands, c.sent) << c.radio;
        const auto boxes = sink.Events(UiEventKind::Box);
        // An assertion that ends the test, because the text of the first box is read next.
        ASSERT_EQ(boxes.size(), c.boxes) << c.radio;
        if (c.boxes) {
            EXPECT_EQ(boxes[0].text, "Questa funzione non è ancora disponibile.");
        }
    }
    target.DestroyWindow();

    // Without a main window a chosen command has nowhere to go.
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    tev::test::Scripted<CPlayoutDec> decision;
    decision.script = [](CPlayoutDec& shown) {
        shown.SendMessage(WM_COMMAND, MAKEWPARAM(1021, BN_CLICKED), 0);
        shown.SendMessage(WM_COMMAND, IDOK, 0);
    };
    RunPlayoutDecision(decision, nullptr);
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

// What the transmit dialog opened by TransmitToDVDevice shows, read by a
// timer inside its modal loop: transmit, note the queued frames, cancel and
// close.
struct ShownTransmitDialog {
    bool shown = false;
    uint32_t mode = 0;
    int64_t totalFrames = 0;

    // A timer callback has no argument for the caller's data, so the result being filled in is
    // found through this pointer. It is null outside a run.
    static ShownTransmitDialog*& Current()
    {
        static ShownTransmitDialog* current = nullptr;
        return current;
    }
    static void CALLBACK Read(HWND, UINT, UINT_PTR id, DWORD)
    {
        // Until the transmit dialog is the active window the cast gives null, and the timer stays
        // on to try again at its next tick.
        auto* dialog = dynamic_cast<CDVTransmitDlg*>(CWnd::FromHandlePermanent(GetActiveWindow()));
        ShownTransmitDialog* self = Current();
        if (!dialog || !self)
            return;
        // Stopped before any click is sent, so that a message loop run by the handlers cannot
        // start this a second time.
        KillTimer(nullptr, id);
        self->shown = true;
        self->mode = dialog->Mode();
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DVT_TRANSMIT, BN_CLICKED), 0);
        // Read between starting and cancelling, while the transmission is set up.
        self->totalFrames = dialog->TotalFrames();
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DVT_CANCEL_TRANSMIT, BN_CLICKED), 0);
        // Ends the modal loop, so that TransmitToDVDevice can return to the test.
        dialog->EndDialog(IDOK);
    }
};

// An export job's DV exporter gives the transmission its mode and, without
// a copier, the files it wrote; the camera question comes first.
TEST_F(DVTransmitDlgTest, AnExportWithoutACopierSendsTheFilesItsDvExporterWrote)
{
    auto* module = static_cast<C1394Export*>(CreateDvExportModule());
    // The settings ask for NTSC, so the transmission's mode below can only be right if it is taken
    // from the exporter; the other test passes PAL itself.
    DvSettingsRecord settings{DVENCODERFORMAT_DVSD, DVENCODERRESOLUTION_720x480, DV_ENCODER_NTSC, 0,
                              DV_NTSC | DV_NO_AUDIO};
    FormatHeaderRef header{&settings, sizeof settings};
    ASSERT_EQ(module->PrepareSettings(nullptr, 0, 1, 0, &header), S_OK);
    BITMAPINFOHEADER format{sizeof(BITMAPINFOHEADER), 720, 480, 1, 24, 0, 720 * 480 * 3, 0, 0, 0, 0};
    const std::string written = dir / "exported.avi";
    ASSERT_EQ(module->InitWriter(written.c_str(), &format, 3, nullptr, 0), S_OK);
    // One block holds the header and, right after it, 720 * 480 * 3 = 1,036,800 bytes of picture,
    // because the writer takes a pointer to the header alone.
    std::vector<uint8_t> frame(sizeof format + format.biSizeImage, 0x80);
    std::memcpy(frame.data(), &format, sizeof format);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(module->WriteVideoFrame(TIME_FORMAT_FRAMES, i, reinterpret_cast<BITMAPINFOHEADER*>(frame.data()),
                                          nullptr, 0),
                  S_OK);
    // The file must be closed before it is sent, since the dialog opens it to count the frames.
    ASSERT_EQ(module->CloseWriter(), S_OK);

    // Static for the sake of the lambda, which has no captures; both are set again for each case.
    static int asked, answer;
    GetRequesterServices().AskHideableQuestionId = [](UINT, UINT, UINT, DWORD) {
        ++asked;
        return answer;
    };
    struct Case {
        IZQVideoExport* exporter;
        int answer;
        int asked;
        bool shown;
    };
    // Answer 1 goes on to the dialog and 2 stops there. Without an exporter the question is not
    // even asked. The call returns S_OK in all three cases.
    const Case cases[] = {{module, 1, 1, true}, {module, 2, 1, false}, {nullptr, 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ExportJob job{};
        job.ep_pExporter = c.exporter;
        asked = 0;
        answer = c.answer;
        ShownTransmitDialog seen;
        ShownTransmitDialog::Current() = &seen;
        // A timer without a window, started before the call because TransmitToDVDevice blocks
        // while its dialog is open.
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, ShownTransmitDialog::Read);
        EXPECT_EQ(TransmitToDVDevice(&job, nullptr), S_OK);
        // Needed when no dialog came up, as the callback then never stopped the timer and would
        // find a null pointer later.
        KillTimer(nullptr, timer);
        ShownTransmitDialog::Current() = nullptr;
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(seen.shown, c.shown);
        if (c.shown) {
            EXPECT_EQ(seen.mode, DV_TRANSMIT_NTSC);
            EXPECT_EQ(seen.totalFrames, 3) << "the exporter's file, all its frames";
        }
    }
    GetRequesterServices().AskHideableQuestionId = nullptr;
    // The jobs hold only a plain pointer to the exporter, so it is released after the last one has
    // been sent.
    module->Release();
}

} // namespace
