// The advanced denoiser dialog driven through its controls on the
// offscreen screen, over a compound's denoiser whose panel lists three
// noise prints: the levels and options it sets, the hints panel and its
// Flags2 bit, which buttons it offers, the noise print view and the
// transport it drives.
#include "restoration/cleaning/DenoiserAdvancedDialog.h"
#include "restoration/cleaning/DenoiserPresets.h"

#include "DialogScripts.h"
#include "Flags2InMemory.h"
#include "InstalledSkin.h"
#include "KeptServiceTables.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "CompoundStage.h"

#include "core/HeadlessUiSink.h"
#include "listeners/MixerServices.h"
#include "restoration/FFTEngine.h"
#include "core/SettingsServices.h"
#include "import/WaveProjects.h"
#include "model/records/ModelRecords.h"
#include "core/StringTable.h"
#include "restoration/DenoiserPanel.h"
#include "restoration/RestorationEngines.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tev::test;

namespace {

using ScriptedDenoiser = Scripted<CDlgDenoisAdv>;

// Each test runs the real dialog through DoModal, with a script acting as the user, and reads the
// results from the denoiser, its panel or the recording parent. Member order matters: the skin is
// built from the folder's path and the denoiser pointer is fetched from the stage, so both must
// stay below what they use. The constructor and destructor bodies run while all members exist, so
// the restoration services come and go around a living stage.
struct DenoiserAdvanced : ::testing::Test {
    DenoiserAdvanced()
    {
        InstallRestorationServices();
        KeepFlags2InMemory();
        // Search mode is 1 and at-cursor mode is 0. The global outlives a dialog, so it is set
        // here to keep a test from starting in the mode another one left.
        g_nNoiseSampleExtractMode = 1;
        // Recording WM_COMMAND alone lets the transport test compare the whole list of commands
        // without other messages in between.
        cleaning.logged = {WM_COMMAND};
        // The compound made its own engine holder; its panel answers the denoiser.
        CComboBoxList& list = DenoiserPanelOf(denoiser)->m_NoisePrintList;
        // The order fixes the indices the tests select by: 0 is the learned print, 1 is "Default",
        // 2 is "Hum".
        for (const char* name : {"NoisePrint", "Default", "Hum"})
            list.AddString(kNoisePrintListId, name);
        list.SetCurSel(kNoisePrintListId, 0);
    }
    ~DenoiserAdvanced() override { RemoveRestorationServices(); }

    // Runs the dialog with the script; a script that does not close it
    // ends with IDABORT.
    INT_PTR Run(std::function<void(ScriptedDenoiser&)> script, bool closes = false, PlayListEntry* object = nullptr)
    {
        ScriptedDenoiser dialog(denoiser, object, &cleaning);
        // The script is captured by reference, which holds because DoModal returns before Run
        // does. With closes set, the script has to end the dialog itself, or the modal loop keeps
        // running.
        dialog.script = [&](ScriptedDenoiser& d) {
            script(d);
            if (!closes)
                d.EndDialog(IDABORT);
        };
        // The result is the code the dialog ended with, so a test can tell IDOK and IDCANCEL from
        // the IDABORT of a script that just ran out.
        return dialog.DoModal();
    }
    static std::string Text(CWnd& dialog, int id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return std::string(text);
    }
    // Setting the text does not move the focus, so the EN_KILLFOCUS that makes the dialog take the
    // value over is sent by hand, with the id in the low word and the notification in the high
    // word.
    static void Type(CWnd& dialog, int id, const char* text)
    {
        dialog.SetDlgItemText(id, text);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
    }
    static void Click(CWnd& dialog, int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK); }
    static bool Enabled(CWnd& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled(); }
    // Reads the effect and not the dialog, so a match shows that a setting has really arrived
    // there.
    float Value(int id) const { return denoiser->GetParameterValueById(id); }

    KeptServiceTables kept;
    TempDir folder;
    InstalledSkin skin{folder.Path()};
    CompoundStage stage;
    // Belongs to the stage; the fixture does not delete it.
    CAudioEffect* denoiser = stage.Denoiser();
    RecordingParent cleaning{0, 0, 800, 600};
};

// Each level is driven both ways: typing must move the parameter and the fader, and moving the
// fader must change the parameter and the text.
TEST_F(DenoiserAdvanced, LevelsAndOptionsReachTheDenoiser)
{
    Run(
        [&](ScriptedDenoiser& d) {
            EXPECT_EQ(Text(d, IDC_DNA_LEVEL_EDIT), "50.00");
            Type(d, IDC_DNA_LEVEL_EDIT, "12.5");
            EXPECT_FLOAT_EQ(Value(0), 12.5f);
            // The fader holds whole steps, so 12.5 shows as position 12 while the parameter keeps
            // 12.5. Writing the fader's position back after typing would lose the fraction.
            EXPECT_EQ(d.m_FaderNoiseLevel.GetPos(), 12);
            EXPECT_EQ(Text(d, IDC_DNA_LEVEL_EDIT), "12.50");
            // A text that is no number is read as 0, as any typed value.
            Type(d, IDC_DNA_LEVEL_EDIT, "abc");
            EXPECT_FLOAT_EQ(Value(0), 0.0f);
            EXPECT_EQ(d.m_FaderNoiseLevel.GetPos(), 0);
            EXPECT_EQ(Text(d, IDC_DNA_LEVEL_EDIT), "0.00");
            Type(d, IDC_DNA_LEVEL_EDIT, "12.5");
            Type(d, IDC_DNA_REDUCTION_EDIT, "30");
            EXPECT_FLOAT_EQ(Value(1), 30.0f);
            EXPECT_EQ(d.m_FaderNoiseReduction.GetPos(), 30);

            // The message below carries no position in its high word, so the dialog has to read
            // the 7 from the fader itself; lParam tells it which of the faders moved.
            d.m_FaderNoiseReduction.SetPos(7, FALSE, FALSE);
            d.SendMessage(WM_VSCROLL, SB_THUMBPOSITION,
                          reinterpret_cast<LPARAM>(d.m_FaderNoiseReduction.GetSafeHwnd()));
            EXPECT_FLOAT_EQ(Value(1), 7.0f);
            EXPECT_EQ(Text(d, IDC_DNA_REDUCTION_EDIT), "7.00");
            d.m_FaderNoiseLevel.SetPos(40, FALSE, FALSE);
            d.SendMessage(WM_VSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(d.m_FaderNoiseLevel.GetSafeHwnd()));
            EXPECT_FLOAT_EQ(Value(0), 40.0f);
            EXPECT_EQ(Text(d, IDC_DNA_LEVEL_EDIT), "40.00");

            // Camcorder and voice start ticked (their defaults are 1).
            Click(d, IDC_DNA_CAMCORDER);
            EXPECT_FLOAT_EQ(Value(26), 0.0f);
            Click(d, IDC_DNA_VOICE);
            EXPECT_FLOAT_EQ(Value(27), 0.0f);
            Click(d, IDC_DNA_REMOVED_ONLY);
            EXPECT_FLOAT_EQ(Value(12), 1.0f);
            d.OnOK();
        },
        true);
    EXPECT_FLOAT_EQ(Value(12), 0.0f) << "listening to the removed noise ends with the dialog";
    // OK has just cleared the parameter, so it is set again; otherwise the check after Cancel
    // would pass on the 0 left over.
    denoiser->SetParameterValueById(12, 1.0f);
    EXPECT_EQ(Run([](ScriptedDenoiser& d) { d.OnCancel(); }, true), IDCANCEL);
    EXPECT_FLOAT_EQ(Value(12), 0.0f);
}

TEST_F(DenoiserAdvanced, TheHintsPanelFollowsItsFlags2Bit)
{
    // The extra bit 1 stands for other settings in the same word. It must survive both the showing
    // and the hiding of the panel, as the later comparisons of the whole value check.
    g_flags2 = kDenoiserHintsHidden | 1;
    Run([&](ScriptedDenoiser& d) {
        CRect collapsed, panel;
        d.GetWindowRect(&collapsed);
        d.GetDlgItem(IDC_DNA_HINTS_FRAME)->GetWindowRect(&panel);
        EXPECT_EQ(collapsed.bottom, panel.top) << "collapsed above the hints frame";
        EXPECT_EQ(Text(d, IDC_DNA_HINTS_TOGGLE), ">>");
        Click(d, IDC_DNA_HINTS_TOGGLE);
        CRect full;
        d.GetWindowRect(&full);
        EXPECT_GT(full.Height(), collapsed.Height());
        EXPECT_EQ(Text(d, IDC_DNA_HINTS_TOGGLE), "<<");
        Screenshot(d.GetSafeHwnd(), "denoiser-advanced");
        EXPECT_EQ(g_flags2, 1u);
        const std::string hints = Text(d, IDC_DNA_HINTS_TEXT);
        // Searching backwards from position 0 can match nowhere but at the start, so a result of 0
        // means the text begins with these two strings; more hints may follow.
        EXPECT_EQ(hints.rfind(StringTableText(2080) + "\n\n" + StringTableText(2081) + "\n", 0), 0u) << hints;
        Click(d, IDC_DNA_HIDE_HINTS);
        EXPECT_EQ(g_flags2, kDenoiserHintsHidden | 1);
        d.GetWindowRect(&full);
        EXPECT_EQ(full.Height(), collapsed.Height());
    });
}

// Two runs share the global mode: the first switches it from search to at-cursor, the second must
// open with that choice already checked.
TEST_F(DenoiserAdvanced, ButtonsFollowTheModeTheSearchAndTheDefaultPrint)
{
    Run([&](ScriptedDenoiser& d) {
        EXPECT_EQ(d.GetDlgItem(IDC_DNA_SEARCH)->SendMessage(BM_GETCHECK), BST_CHECKED);
        EXPECT_EQ(d.GetDlgItem(IDC_DNA_AT_CURSOR)->SendMessage(BM_GETCHECK), BST_UNCHECKED);
        EXPECT_TRUE(Enabled(d, IDC_DNA_NEXT));
        EXPECT_FALSE(Enabled(d, IDC_DNA_MAKE_SAMPLE)) << "search mode before the first search";
        EXPECT_FALSE(Enabled(d, IDC_DNA_PLAY_FOUND));
        EXPECT_FALSE(Enabled(d, IDC_DNA_PREVIOUS));
        EXPECT_FALSE(Enabled(d, IDC_DNA_SAVE_SAMPLE)) << "no temporary noise sample";
        EXPECT_TRUE(Enabled(d, IDC_DNA_PLAY_SAMPLE));
        EXPECT_TRUE(Enabled(d, IDC_DNA_SET_DEFAULT)) << "the learned print is selected";
        Click(d, IDC_DNA_AT_CURSOR);
        EXPECT_EQ(g_nNoiseSampleExtractMode, 0);
        EXPECT_TRUE(Enabled(d, IDC_DNA_MAKE_SAMPLE));
        EXPECT_FALSE(Enabled(d, IDC_DNA_NEXT));
        // Selecting by code sends no CBN_SELCHANGE, so the notification follows by hand; without
        // it the dialog would not learn of the new selection.
        d.m_NoiseSampleCombo.SetCurSel(1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DNA_NOISE_SAMPLE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(d.m_NoiseSampleCombo.GetSafeHwnd()));
        EXPECT_FALSE(Enabled(d, IDC_DNA_SET_DEFAULT)) << "\"Default\" is selected";
        EXPECT_EQ(DenoiserPanelOf(denoiser)->m_NoisePrintList.GetCurSel(kNoisePrintListId), 1);
    });
    EXPECT_EQ(g_nNoiseSampleExtractMode, 0) << "the mode is kept for the next opening";
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    ProjektInfo eightBits{};
    // One byte per sample is 8-bit material, which the Make Sample button has to refuse with a
    // message.
    eightBits.pi_BytesPerSample = 1;
    PlayListEntry object{};
    object.ple_PI = &eightBits;
    Run(
        [&](ScriptedDenoiser& d) {
            EXPECT_EQ(d.GetDlgItem(IDC_DNA_AT_CURSOR)->SendMessage(BM_GETCHECK), BST_CHECKED);
            Click(d, IDC_DNA_MAKE_SAMPLE);
        },
        false, &object);
    // The count is asserted first because the next line reads element 0.
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u) << "8-bit material makes no noise sample";
    EXPECT_EQ(sink.Events(UiEventKind::Box)[0].text, StringTableText(287));
}

// Opened, the dialog prepares the denoiser's panel for the movie the mixer
// shows, which the noise sample is grabbed from.
TEST_F(DenoiserAdvanced, OpeningPreparesThePanelForTheShownMovie)
{
    // Static, so the lambda can return its address without a capture.
    static ProjektInfo movie{};
    movie.pi_Periods = 48000;
    GetMixerServices().GetMixerProject = [] { return &movie; };
    CDSP1& panel = *DenoiserPanelOf(denoiser);
    CFFTMBFX& engine = *panel.m_pEngine;
    // Both engine values start away from what is expected later, so the 1 and the -65 can be put
    // down to the dialog and not to an earlier state.
    engine.m_pNoisePrint->m_bDirty = 0;
    engine.m_pCallInfo->m_nThresholdDb = 0;
    Run([&](ScriptedDenoiser&) {
        EXPECT_EQ(panel.m_pProject, &movie);
        EXPECT_EQ(engine.m_pFilterView->m_nSampleRate, 48000);
    });
    EXPECT_EQ(engine.m_pNoisePrint->m_bDirty, 1) << "the print is learned again";
    EXPECT_EQ(engine.m_pCallInfo->m_nThresholdDb, -65);
    EXPECT_EQ(panel.m_NoisePrintList.GetCount(), 3) << "the list stays";
}

// The selection at the moment of OK decides: with index 0 no file appears, with "Default" at index
// 1 exactly one .nsa file does.
TEST_F(DenoiserAdvanced, OkWithTheDefaultPrintSelectedWritesItsAdditions)
{
    SetNoiseSampleFolder((folder.Path().string() + "/").c_str());
    // Counts the folder's files afresh at each call, so the same lambda serves before and after
    // the second run.
    const auto additions = [&] {
        int count = 0;
        for (const auto& f : std::filesystem::directory_iterator(folder.Path()))
            count += f.path().extension() == ".nsa";
        return count;
    };
    EXPECT_EQ(Run([&](ScriptedDenoiser& d) { d.OnOK(); }, true), IDOK);
    EXPECT_EQ(additions(), 0) << "the learned print was selected";
    Run(
        [&](ScriptedDenoiser& d) {
            d.m_NoiseSampleCombo.SetCurSel(1);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DNA_NOISE_SAMPLE, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(d.m_NoiseSampleCombo.GetSafeHwnd()));
            d.OnOK();
        },
        true);
    EXPECT_EQ(additions(), 1);
    // The folder is set through a free function and not held by the fixture, so it is taken back
    // before the temporary folder goes.
    SetNoiseSampleFolder(nullptr);
}

TEST_F(DenoiserAdvanced, ResetSelectsTheDefaultPrintOrResetsTheDenoiser)
{
    Run([&](ScriptedDenoiser& d) {
        Click(d, IDC_DNA_RESET);
        EXPECT_EQ(d.m_NoiseSampleCombo.GetCurSel(), 1) << "\"Default\"";
        EXPECT_EQ(DenoiserPanelOf(denoiser)->m_NoisePrintList.GetCurSel(kNoisePrintListId), 1);
    });
    // Without a "Default" entry there is nothing to select, and Reset acts on the denoiser's
    // parameters instead. The level is moved to 80 first so that its return to 50 can be seen.
    DenoiserPanelOf(denoiser)->m_NoisePrintList.DeleteString(kNoisePrintListId, "Default");
    denoiser->SetParameterValueById(0, 80.0f);
    Run([&](ScriptedDenoiser& d) {
        Click(d, IDC_DNA_RESET);
        EXPECT_FLOAT_EQ(Value(0), 50.0f);
        EXPECT_EQ(Text(d, IDC_DNA_LEVEL_EDIT), "50.00");
    });
}

TEST_F(DenoiserAdvanced, ANoiseSampleNeedsASourceOfMoreThanEightBits)
{
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    ProjektInfo source{};
    PlayListEntry object{};
    EXPECT_FALSE(CDlgDenoisAdv::CanMakeNoiseSample(nullptr, true));
    EXPECT_FALSE(CDlgDenoisAdv::CanMakeNoiseSample(&object, true)) << "no source project";
    object.ple_PI = &source;
    source.pi_BytesPerSample = 2;
    EXPECT_TRUE(CDlgDenoisAdv::CanMakeNoiseSample(&object, true));
    // The sink is still empty although the two refusals above were asked to tell: a missing object
    // or source project is turned down silently, and just the 8-bit case shows a box.
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
    source.pi_BytesPerSample = 1;
    EXPECT_FALSE(CDlgDenoisAdv::CanMakeNoiseSample(&object, false));
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()) << "not asked to tell";
    EXPECT_FALSE(CDlgDenoisAdv::CanMakeNoiseSample(&object, true));
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_EQ(sink.Events(UiEventKind::Box)[0].text, StringTableText(287));
}

TEST_F(DenoiserAdvanced, TheViewShowsTheNoisePrintOnBlack)
{
    Run([&](ScriptedDenoiser& d) {
        // Lets the waiting paint messages run before a pixel is read from the screen.
        Pump();
        CRect view;
        d.GetDlgItem(IDC_DNA_PRINT_VIEW)->GetWindowRect(&view);
        EXPECT_EQ(PixelAt(view.left + 10, view.top + 10), RGB(0, 0, 0)) << "the view's background";
    });
}

TEST_F(DenoiserAdvanced, TransportCommandsGoToTheCleaningDialog)
{
    Run([&](ScriptedDenoiser& d) {
        Click(d, IDC_DNA_STOP);
        // The key message is built by hand and given straight to PreTranslateMessage, where the
        // message loop would offer it; TRUE means the dialog used the key up.
        MSG space{};
        space.hwnd = d.GetSafeHwnd();
        space.message = WM_KEYDOWN;
        space.wParam = VK_SPACE;
        EXPECT_TRUE(d.PreTranslateMessage(&space));
        Click(d, IDC_DNA_PLAY);
    });
    std::vector<WPARAM> commands;
    for (const ParentMessage& m : cleaning.messages)
        commands.push_back(m.wParam);
    // Three actions give four commands. The whole list is compared after the dialog has closed, so
    // order, repeats and anything sent while opening or closing count.
    EXPECT_EQ(commands, (std::vector<WPARAM>{1127, 1131, 1128, 1128}));
}

} // namespace
