// The audio cleaning dialog driven on the offscreen screen over an
// arrangement of audio objects: the pages get the working copies of the
// current object's chains, OK keeps every visited object's edits, Cancel
// puts the unchanged chains back, and apply to all survives Cancel.
#include "restoration/cleaning/AudioCleaningDialog.h"
#include "restoration/cleaning/CompressorPage.h"
#include "restoration/cleaning/DenoiserAdvancedDialog.h"
#include "restoration/cleaning/EqualizerPage.h"
#include "restoration/cleaning/NoiseReductionPage.h"
#include "restoration/cleaning/OpenAudioCleaning.h"
#include "restoration/cleaning/StereoFXPage.h"

#include "ArrangementBuilder.h"
#include "DialogScripts.h"
#include "Flags2InMemory.h"
#include "InstalledSkin.h"
#include "KeptServiceTables.h"
#include "ToneArrangement.h"
#include "tests/support/LoaderFixture.h"
#include "tests/gui/fixture/ControlFixture.h"

#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "audiofx/AudioFXSlots.h"
#include "import/WaveProjects.h"
#include "core/HeadlessUiSink.h"
#include "core/MainFrameServices.h"
#include "listeners/TransportServices.h"
#include "monitor/AsyncVideoPlayer.h"
#include "platform/user/Timer.h"
#include "transport/ShuttleHandler.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "core/SettingsServices.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "restoration/RestorationEngines.h"
#include "ResourceIds.h"
#include "platform/media/AudioOutput.h"
#include "platform/user/ToolTips.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

using namespace tev::test;

namespace {

using ScriptedCleaning = Scripted<CDlgAudioCleaning>;

// Drives the cleaning dialog modally over one track with three audio objects at 0, 20000 and
// 40000, each 10000 long, so that a position tells which object it belongs to. Run opens the
// dialog on the first object and hands control to a script; the script moves faders and clicks
// buttons, then must close the dialog itself. Band reads the result from the object's own chain,
// inside the script or after it. The objects start without chains, and the derived fixtures add a
// transport and the opening function on top of this one.
struct AudioCleaning : loader::LoaderTest {
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallRestorationServices();
        KeepFlags2InMemory();
        arrangement = std::make_unique<ArrangementBuilder>(1);
        first = arrangement->Add(0, 0, 10000, MF_WAVEFILE);
        second = arrangement->Add(0, 20000, 30000, MF_WAVEFILE);
        third = arrangement->Add(0, 40000, 50000, MF_WAVEFILE);
    }
    void TearDown() override
    {
        // The chains hang on the objects, so they are freed while the arrangement still exists;
        // after the reset these three pointers must not be used.
        for (PlayListEntry* o : {first, second, third})
            FreeObjectAudioChain(o);
        arrangement.reset();
        RemoveRestorationServices();
        LoaderTest::TearDown();
    }

    // DoModal blocks until the script ends the dialog, and its result is the code the dialog
    // closed with, such as IDCANCEL after OnCancel. A failed ASSERT returns only from the script's
    // lambda, not from the test, so the wrapper checks for it and closes with IDABORT.
    INT_PTR Run(std::function<void(ScriptedCleaning&)> script)
    {
        ScriptedCleaning dialog(&window);
        dialog.m_pProject = arrangement->vip;
        dialog.m_pObject = first;
        dialog.m_pTrack = arrangement->Track(0);
        // A script stopped by a failed assertion still closes the dialog.
        dialog.script = [script = std::move(script)](ScriptedCleaning& d) {
            script(d);
            if (::testing::Test::HasFatalFailure())
                d.EndDialog(IDABORT);
        };
        return dialog.DoModal();
    }
    // The value of an equalizer band in the object's own first chain.
    static float Band(PlayListEntry* object, int band)
    {
        CAudioEffChain* chain = GetObjectChain(object, 0);
        // Looked up without creation, so that asking for a band does not itself put an equalizer
        // into the chain. An object without a chain or equalizer answers -99, which cannot be
        // mistaken for a band standing at 0.
        CAudioEffect* eq = chain ? chain->FindFirstEff(101, AFX_FIND_NO_CREATE) : nullptr;
        return eq ? eq->GetParameterValueById(band) : -99.0f;
    }
    // Moves the fader and then sends the page the scroll message a user's drag would cause, which
    // makes it take the position over. Positions run in tenths around 120: 180 gives (180 - 120) /
    // 10 = 6.0, 60 gives -6.0 and 200 gives 8.0.
    static void MoveBand(ScriptedCleaning& d, int band, long position)
    {
        CZQ_Fader& fader = d.m_pEqualizer->m_Faders[static_cast<size_t>(band)];
        fader.SetPos(position, FALSE, FALSE);
        d.m_pEqualizer->SendMessage(WM_VSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(fader.GetSafeHwnd()));
    }
    // SendMessage returns only after the button's handler has run, so the effect of a click can be
    // checked on the next line.
    static void Click(CWnd& dialog, int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK); }

    // The order of these members matters. The skin is built from the folder's path, so the folder
    // comes before it, and destruction runs in reverse: the arrangement goes before the window,
    // and the kept service tables go last.
    KeptServiceTables kept;
    TempDir folder;
    InstalledSkin skin{folder.Path()};
    RecordingParent window{0, 0, 1000, 700};
    std::unique_ptr<ArrangementBuilder> arrangement;
    PlayListEntry *first = nullptr, *second = nullptr, *third = nullptr;
};

TEST_F(AudioCleaning, ThePagesEditTheCurrentObjectsWorkingChain)
{
    // Long enough that the label cannot show it whole, which the check for the trailing dots
    // needs.
    std::strcpy(first->ple_Name, "Speech recorded WWWWWWWWWWWWW");
    Run([&](ScriptedCleaning& d) {
        ASSERT_NE(d.m_pWorkChain, nullptr);
        ASSERT_NE(d.m_pEqualizer->m_pEqualizer, nullptr);
        // The page must hold the very effect of the working chain and not a copy, or moving a
        // fader would change something the dialog never saves.
        EXPECT_EQ(d.m_pEqualizer->m_pEqualizer, d.m_pWorkChain->FindFirstEff(101, AFX_FIND_NO_CREATE));
        EXPECT_NE(d.m_pNoiseReduction->m_pDenoiser, nullptr);
        EXPECT_EQ(g_nAudioCleaningSamplePos, 0);
        CString name;
        d.GetDlgItemText(IDC_ACD_OBJECT_NAME, name);
        EXPECT_EQ(std::string(name).substr(0, 6), "Speech");
        EXPECT_EQ(std::string(name).substr(std::string(name).size() - 3), "...") << "shortened to the label";
        Screenshot(d.GetSafeHwnd(), "audio-cleaning");
        // A tab shows its page and hides the others.
        d.m_Tabs.SetCurSel(1);
        // Selecting a tab by code sends no TCN_SELCHANGE, so the notification that switches the
        // pages is sent by hand.
        NMHDR change{d.m_Tabs.GetSafeHwnd(), IDC_ACD_TABS, TCN_SELCHANGE};
        d.SendMessage(WM_NOTIFY, IDC_ACD_TABS, reinterpret_cast<LPARAM>(&change));
        EXPECT_TRUE(d.m_pEqualizer->IsWindowVisible());
        EXPECT_FALSE(d.m_pNoiseReduction->IsWindowVisible());
        Screenshot(d.GetSafeHwnd(), "audio-cleaning-equalizer");
        MoveBand(d, 0, 180);
        EXPECT_FLOAT_EQ(Band(first, 0), 6.0f) << "the working copy stands in the object's chain";
        d.OnOK();
    });
    // Read again after the dialog is gone: the 6.0 seen inside was still a working copy that
    // Cancel would have taken back.
    EXPECT_FLOAT_EQ(Band(first, 0), 6.0f);
    EXPECT_TRUE(first->ple_Flags & 0x800);
}

// The stereo enhancer comes from an outside module this program lacks: its
// page takes no input and its tab says the effect is not available yet.
TEST_F(AudioCleaning, TheStereoPageWithoutItsEffectSaysSo)
{
    // Message boxes are recorded here instead of shown. The sink is declared before its scope, so
    // it outlives the scope that points to it.
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    Run([&](ScriptedCleaning& d) {
        // The precondition of the test: the working chain holds no effect of type 235. If it did,
        // the stereo page would have something to control and the checks below would mean nothing.
        ASSERT_EQ(d.m_pWorkChain->FindFirstEff(235, AFX_FIND_NO_CREATE), nullptr);
        const auto choose = [&](int tab) {
            d.m_Tabs.SetCurSel(tab);
            NMHDR change{d.m_Tabs.GetSafeHwnd(), IDC_ACD_TABS, TCN_SELCHANGE};
            d.SendMessage(WM_NOTIFY, IDC_ACD_TABS, reinterpret_cast<LPARAM>(&change));
        };
        choose(3);
        EXPECT_TRUE(d.m_pStereo->IsWindowVisible());
        for (int id : {IDC_ACS_ON, IDC_ACS_PRESET, IDC_ACS_WIDTH_FADER, IDC_ACS_LEFT_EDIT})
            EXPECT_FALSE(d.m_pStereo->GetDlgItem(id)->IsWindowEnabled()) << id;
        // The compressor has its effect, so this switch must enable the controls and add no box.
        // With tab 3 and then tab 2 chosen, exactly one box is expected below.
        choose(2);
        EXPECT_TRUE(d.m_pCompressor->GetDlgItem(IDC_ACC_ON)->IsWindowEnabled());
        d.OnCancel();
    });
    std::vector<std::string> boxes;
    for (const auto& e : sink.Events(UiEventKind::Box))
        boxes.push_back(e.text);
    EXPECT_EQ(boxes, std::vector<std::string>{StringTableText(62300)}) << "only the stereo tab says it";
}

// The chains are brought to the configuration when the object is shown:
// the cleaning effects in their order, an effect the slot does not hold
// dropped. An object whose slot array holds no chain shows no effects.
TEST_F(AudioCleaning, AnObjectsChainsComeToTheConfigurationAndASlotArrayWithoutChainsShowsNone)
{
    // The list goes in as 101, 24, 353. Once the dialog has shown the object, the first slot holds
    // 353 and then 101, and 24 is found alone in the second slot.
    const int32_t types[] = {101, 24, 353};
    InitObjectAudioFX(arrangement->vip, first, types, 3);
    // Reads the effect types in chain order, because the order of the effects is checked as well
    // as which ones are present.
    const auto typesOf = [](CAudioEffChain* chain) {
        std::vector<int32_t> kinds;
        for (int n = 0; n < chain->GetEffectCount(); ++n)
            kinds.push_back(chain->GetEffectAt(n)->GetEffectType());
        return kinds;
    };
    Run([&](ScriptedCleaning& d) {
        ASSERT_NE(d.m_pWorkChain, nullptr);
        EXPECT_NE(d.m_pEqualizer->m_pEqualizer, nullptr);
        EXPECT_EQ(typesOf(GetObjectChain(first, 0)), (std::vector<int32_t>{353, 101}));
        d.OnCancel();
    });
    // Cancel does not bring the old order back: the chains are put in order before the dialog
    // takes its unchanged copies, so the ordered form is what it returns to.
    EXPECT_EQ(typesOf(GetObjectChain(first, 0)), (std::vector<int32_t>{353, 101}));
    EXPECT_EQ(typesOf(GetObjectChain(first, 1)), (std::vector<int32_t>{24}));

    // The old chains are freed first, since the next line overwrites the pointer that leads to
    // them.
    FreeObjectAudioChain(first);
    // The zeroed array gives an object that has its slots but a null chain in each. That differs
    // from an object without an array, which gets its chains when the dialog shows it, as the
    // other tests rely on.
    first->ple_AudioFX = static_cast<void**>(std::calloc(AFX_SLOT_COUNT, sizeof(void*)));
    first->ple_AudioFXCount = 0;
    Run([&](ScriptedCleaning& d) {
        EXPECT_EQ(d.m_pWorkChain, nullptr);
        EXPECT_EQ(d.m_pEqualizer->m_pEqualizer, nullptr);
        d.OnCancel();
    });
}

// The space bar starts playback of the arrangement on the device and stops it.
TEST_F(AudioCleaning, TheSpaceBarStartsAndStopsPlayback)
{
    // The device is a local, so it has to be taken out of use again before the test returns.
    CVirtualAudioDevice device;
    UseVirtualAudioDevice(&device);
    arrangement->vip->pi_Size = 50000; // an arrangement without a length does not play
    Run([&](ScriptedCleaning& d) {
        MSG space{};
        space.hwnd = d.GetSafeHwnd();
        space.message = WM_KEYDOWN;
        space.wParam = VK_SPACE;
        // Called directly because PreTranslateMessage belongs to the message loop, and a key sent
        // with SendMessage would go past it. TRUE says the dialog used the key, so it is not
        // passed on to the focused button.
        EXPECT_TRUE(d.PreTranslateMessage(&space));
        EXPECT_TRUE(IsPlaying(arrangement->vip, 0));
        EXPECT_TRUE(d.PreTranslateMessage(&space));
        EXPECT_FALSE(IsPlaying(nullptr, 0));
        d.OnCancel();
    });
    // Playback ends before its units are closed, and the pending buffer messages are worked off
    // while the virtual device is still in use. Only then is the device detached.
    StopPlaying();
    CloseAllPlayUnits();
    DispatchWaveOutDoneMessages(0);
    UseVirtualAudioDevice(nullptr);
}

// An object's chains as their saved settings words.
std::vector<uint32_t> ChainWords(PlayListEntry* object)
{
    // Strings together the words of every slot from the first to the last. A slot without a chain
    // adds nothing, so an object without chains gives an empty list. Comparing two such lists
    // covers the settings of all effects at once, where Band sees a single value.
    std::vector<uint32_t> all;
    for (int slot = 0; slot < AFX_SLOT_COUNT; ++slot) {
        CAudioEffChain* chain = GetObjectChain(object, slot);
        int32_t count = 0;
        const uint32_t* words = chain ? chain->SaveEffectSpecToDWORDBuf(&count) : nullptr;
        if (words)
            all.insert(all.end(), words, words + count);
        // The words lie in a buffer the chain owns, so it is released only after they have been
        // copied out.
        if (chain)
            chain->FreeEffectSpecBuffer();
    }
    return all;
}

TEST_F(AudioCleaning, CancelRestoresEveryVisitedObjectAndSteppingBackKeepsTheEdits)
{
    // Both objects get their chains before the dialog opens. Otherwise the snapshots below would
    // be empty, and comparing empty lists would prove nothing about Cancel.
    for (PlayListEntry* o : {first, second}) {
        InitObjectAudioFX(arrangement->vip, o, nullptr, -1);
        UpdateObjectAudioChain(o, arrangement->vip);
    }
    const std::vector<uint32_t> firstBefore = ChainWords(first), secondBefore = ChainWords(second);
    ASSERT_FALSE(firstBefore.empty());
    EXPECT_EQ(Run([&](ScriptedCleaning& d) {
                  // Position 180 puts band 0 of the first object at 6.0; further down, position 60
                  // puts band 1 of the second at -6.0. Different bands and signs show whose edit
                  // is being read.
                  MoveBand(d, 0, 180);
                  Click(d, IDC_ACD_NEXT_OBJECT);
                  ASSERT_EQ(d.m_pObject, second);
                  EXPECT_EQ(g_nAudioCleaningSamplePos, 20000);
                  EXPECT_EQ(GetViewServices().GetPlayCursorPos(arrangement->vip), 20000);
                  // The page now shows the second object's equalizer, where band 0 was never
                  // moved. A 6.0 here would mean the page still points at the first object's
                  // effect.
                  EXPECT_FLOAT_EQ(d.m_pEqualizer->m_pEqualizer->GetParameterValueById(0), 0.0f);
                  MoveBand(d, 1, 60);
                  Click(d, IDC_ACD_PREV_OBJECT);
                  ASSERT_EQ(d.m_pObject, first);
                  EXPECT_FLOAT_EQ(d.m_pEqualizer->m_pEqualizer->GetParameterValueById(0), 6.0f)
                      << "the first object's unsaved edit is still there";
                  // The second object is no longer shown, yet its edit stays in its own chain; the
                  // dialog keeps the working copies of visited objects in place until it closes.
                  EXPECT_FLOAT_EQ(Band(second, 1), -6.0f);
                  d.OnCancel();
              }),
              IDCANCEL);
    EXPECT_FLOAT_EQ(Band(first, 0), 0.0f);
    EXPECT_FLOAT_EQ(Band(second, 1), 0.0f);
    // The band checks above look at two values only, while the saved words would also show an
    // effect that was added, dropped or left with other settings.
    EXPECT_EQ(ChainWords(first), firstBefore) << "the chains as they were";
    EXPECT_EQ(ChainWords(second), secondBefore);
}

TEST_F(AudioCleaning, CopyFromThePreviousObjectAndApplyToAllWhichSurvivesCancel)
{
    HeadlessUiSink sink;
    // Answer 1 lets an action go ahead, as in the multiple selection tests further down, where 2
    // holds it back.
    sink.QueueAnswer(1);
    UiSinkScope scope{sink};
    Run([&](ScriptedCleaning& d) {
        // Position 200 gives 8.0, the value followed from object to object through the rest of
        // this test.
        MoveBand(d, 2, 200);
        Click(d, IDC_ACD_NEXT_OBJECT);
        Click(d, IDC_ACD_COPY_FROM_LAST);
        EXPECT_FLOAT_EQ(Band(second, 2), 8.0f) << "copied from the first object";
        // The pointers must differ: with a shared effect, an edit of one object would change the
        // other, and both chains would claim the same effect when they are freed.
        EXPECT_NE(GetObjectChain(second, 0)->FindFirstEff(101, AFX_FIND_NO_CREATE),
                  GetObjectChain(first, 0)->FindFirstEff(101, AFX_FIND_NO_CREATE))
            << "an independent copy";
        // From an object never visited there is nothing to copy.
        d.m_pPrevObject = third;
        Click(d, IDC_ACD_COPY_FROM_LAST);
        // Still the 8.0 of the first copy, so a source without anything to copy neither clears nor
        // resets the target.
        EXPECT_FLOAT_EQ(Band(second, 2), 8.0f);
        // Set back by hand after the detour through the third object, so that the dialog goes on
        // with the previous object it had chosen itself.
        d.m_pPrevObject = first;
        Click(d, IDC_ACD_FOR_ALL_OBJECTS);
        EXPECT_FLOAT_EQ(Band(third, 2), 8.0f);
        d.OnCancel();
    });
    // The first two objects were visited, so the dialog has unchanged copies to put back and both
    // return to 0. The third was never shown; it was reached by apply to all alone, and no copy of
    // it exists to restore.
    EXPECT_FLOAT_EQ(Band(first, 2), 0.0f);
    EXPECT_FLOAT_EQ(Band(second, 2), 0.0f);
    EXPECT_FLOAT_EQ(Band(third, 2), 8.0f) << "apply to all is never undone";
}

TEST_F(AudioCleaning, TheTabsAreSkinnedButtonsOverABevelledFrame)
{
    std::strcpy(first->ple_Name, "Speech recorded WWWWWWWWWWWWW"); // 29 characters
    Run([&](ScriptedCleaning& d) {
        Pump(); // the tab control lines its buttons up when it paints
        for (int tab = 0; tab < 4; ++tab) {
            CZQ_UniButton* button = d.m_Tabs.GetTabButton(tab);
            ASSERT_NE(button, nullptr) << tab;
            ASSERT_TRUE(button->IsWindowVisible()) << tab;
            // The button ids and the text numbers must both be consecutive: tab 0 has the first
            // button id and text 2085, tab 3 the first id plus 3 and text 2088.
            EXPECT_EQ(button->GetDlgCtrlID(), static_cast<int>(IDC_ACD_TAB_BUTTON1) + tab);
            EXPECT_EQ(std::string(button->TextValue.Get()), StringTableText(2085u + static_cast<UINT>(tab)));
        }
        // The buttons run side by side along the tab row.
        CRect firstFace, secondFace, tabs;
        d.m_Tabs.GetTabButton(0)->GetWindowRect(&firstFace);
        d.m_Tabs.GetTabButton(1)->GetWindowRect(&secondFace);
        d.m_Tabs.GetWindowRect(&tabs);
        EXPECT_EQ(firstFace.left, tabs.left);
        EXPECT_EQ(firstFace.top, tabs.top);
        EXPECT_EQ(secondFace.left, firstFace.right);
        // A click on the third shows the compressor page.
        CRect third;
        d.m_Tabs.GetTabButton(2)->GetWindowRect(&third);
        // A real press and release, 1 for down and -1 for up, at screen coordinates, which is why
        // the rectangle comes from GetWindowRect. Unlike SetCurSel, this goes the whole way from
        // the mouse through the button to the page.
        LeftMouse(third.CenterPoint().x, third.CenterPoint().y, 1);
        LeftMouse(third.CenterPoint().x, third.CenterPoint().y, -1);
        EXPECT_EQ(d.m_Tabs.GetCurSel(), 2);
        EXPECT_TRUE(d.m_Pages[2]->IsWindowVisible());
        EXPECT_FALSE(d.m_Pages[0]->IsWindowVisible());
        // The buttons act as a group: the pressed one stays checked and the first one has to come
        // up again.
        EXPECT_EQ(d.m_Tabs.GetTabButton(2)->GetCheck(), 1);
        EXPECT_EQ(d.m_Tabs.GetTabButton(0)->GetCheck(), 0);
        // The pages sit below the buttons in a frame: dark outside, light inside.
        CRect page;
        d.m_Pages[2]->GetWindowRect(&page);
        EXPECT_EQ(page.top, firstFace.bottom + 1);
        const int y = page.CenterPoint().y;
        // A rectangle's right and bottom lie just outside it, so right - 1 is the last column.
        // Upwards from the bottom, the rows are face colour at bottom - 1, the dark line at bottom
        // - 2, the light one at bottom - 3 and face colour again at bottom - 4.
        EXPECT_EQ(PixelAt(tabs.left, y), RGB(69, 69, 69));
        EXPECT_EQ(PixelAt(tabs.left + 1, y), RGB(133, 133, 133));
        EXPECT_EQ(PixelAt(tabs.right - 1, y), RGB(69, 69, 69));
        EXPECT_EQ(PixelAt(page.CenterPoint().x, tabs.bottom - 3), RGB(133, 133, 133));
        EXPECT_EQ(PixelAt(page.CenterPoint().x, tabs.bottom - 2), RGB(69, 69, 69));
        const COLORREF face = PixelAt(page.CenterPoint().x, tabs.bottom - 4);
        EXPECT_EQ(PixelAt(page.CenterPoint().x, tabs.bottom - 1), face);
        EXPECT_EQ(PixelAt(tabs.right - 1, tabs.bottom - 2), face); // the right edge stops short
        // Beside fewer buttons the frame's top edge runs on to the right.
        d.m_Tabs.GetTabButton(3)->ShowWindow(SW_HIDE);
        d.m_Tabs.Invalidate();
        const int edge = firstFace.bottom + 1; // one below the frame's top
        EXPECT_EQ(PixelAt(tabs.right - 2, edge - 1), face);
        EXPECT_EQ(PixelAt(tabs.right - 2, edge), RGB(69, 69, 69));
        EXPECT_EQ(PixelAt(tabs.right - 2, edge + 1), RGB(133, 133, 133)); // the right edge's light line
        d.m_Tabs.GetTabButton(3)->ShowWindow(SW_SHOW);
        d.m_Tabs.Invalidate();
        // The same pixel as the dark one above, read again with the fourth button back, which ties
        // the line to the gap in the row.
        EXPECT_EQ(PixelAt(tabs.right - 2, edge), face) << "the buttons fill the row";
        Screenshot(d.GetSafeHwnd(), "audio-cleaning-compressor");

        // The object name's tool tip shows the whole name.
        const auto tip = [&] {
            // Asks for the tip text the way a tool tip control does. TTF_IDISHWND says that idFrom
            // carries a window handle instead of a control id. The structure starts zeroed, so a
            // dialog that leaves szText alone yields an empty string.
            NMTTDISPINFO info{};
            info.hdr.code = TTN_NEEDTEXT;
            info.hdr.idFrom = reinterpret_cast<UINT_PTR>(d.GetDlgItem(IDC_ACD_OBJECT_NAME)->GetSafeHwnd());
            info.uFlags = TTF_IDISHWND;
            d.SendMessage(WM_NOTIFY, IDC_ACD_OBJECT_NAME, reinterpret_cast<LPARAM>(&info));
            return std::string(info.szText);
        };
        // At 29 characters the tip adds the dots; one W fewer, at 28, it shows the name plain.
        EXPECT_EQ(tip(), "Speech recorded WWWWWWWWWWWWW...");
        // The name is changed in the object while the dialog is open, and the next tip already
        // shows it, so the text is fetched anew for each request.
        std::strcpy(first->ple_Name, "Speech recorded WWWWWWWWWWWW");
        EXPECT_EQ(tip(), "Speech recorded WWWWWWWWWWWW");
        // The frame's skinned tip takes the name beside the label, and the
        // dialog's own then shows nothing.
        static std::string framed;
        static RECT framedAt;
        GetMainFrameServices().ShowFrameToolText = [](const char* text, const RECT& screen) {
            framed = text;
            framedAt = screen;
            // Returning true says the frame has taken the tip over, which is what makes the dialog
            // leave its own text empty.
            return true;
        };
        EXPECT_EQ(tip(), "");
        EXPECT_EQ(framed, "Speech recorded WWWWWWWWWWWW");
        CRect label;
        d.GetDlgItem(IDC_ACD_OBJECT_NAME)->GetWindowRect(&label);
        EXPECT_TRUE(EqualRect(&framedAt, &label));
        GetMainFrameServices().ShowFrameToolText = nullptr;
        d.OnCancel();
    });
}

TEST_F(AudioCleaning, BypassAllAndTheHintsPanel)
{
    // The flag is set before the dialog is built, so it opens collapsed and the button offers
    // ">>". The click must clear the flag as well as grow the window, since g_flags2 is where the
    // choice is kept.
    g_flags2 = kCleaningHintsHidden;
    Run([&](ScriptedCleaning& d) {
        CRect collapsed;
        d.GetWindowRect(&collapsed);
        CString text;
        d.GetDlgItemText(IDC_ACD_SHOW_HINTS, text);
        EXPECT_EQ(std::string(text), ">>");
        Click(d, IDC_ACD_SHOW_HINTS);
        CRect full;
        d.GetWindowRect(&full);
        EXPECT_GT(full.Height(), collapsed.Height());
        EXPECT_EQ(g_flags2, 0u);
        // The same pointer is used across both switches, so bypassing has to change the effect in
        // place and not exchange it.
        CAudioEffect* eq = d.m_pEqualizer->m_pEqualizer;
        Click(d, IDC_ACD_BYPASS_ALL);
        EXPECT_TRUE(eq->IsBypassed());
        // The return value is the state before the call: true, because the click has just turned
        // the bypass on.
        EXPECT_TRUE(d.SetBypassAll(false)) << "the previous setting";
        EXPECT_FALSE(eq->IsBypassed());
        d.OnOK();
    });
}

TEST_F(AudioCleaning, TheAdvancedDenoiserWorksOnABackupOfTheCompound)
{
    // The advanced dialog's noise level edit, typed and then closed.
    const auto typeLevelAndClose = [](UINT close) {
        // Queued before the button is clicked, because that click does not return until the
        // advanced dialog has closed. Setting the text does not take the focus away, so
        // EN_KILLFOCUS is sent by hand to make the dialog read the number.
        RunWhenModal([close] {
            const HWND advanced = GetActiveWindow();
            ::SetDlgItemText(advanced, IDC_DNA_LEVEL_EDIT, "33");
            ::SendMessage(advanced, WM_COMMAND, MAKEWPARAM(IDC_DNA_LEVEL_EDIT, EN_KILLFOCUS),
                          reinterpret_cast<LPARAM>(::GetDlgItem(advanced, IDC_DNA_LEVEL_EDIT)));
            ::SendMessage(advanced, WM_COMMAND, close, 0);
        });
    };
    Run([&](ScriptedCleaning& d) {
        CACDenoiserDehisser& page = *d.m_pNoiseReduction;
        CAudioEffect* before = page.m_pDenoiser;
        ASSERT_NE(before, nullptr);
        const float level = before->GetParameterValueById(0);
        // Switched off to tell the two ways out apart: Cancel must leave the denoiser off, while
        // OK turns it on.
        before->SwitchOn(false);
        typeLevelAndClose(IDCANCEL);
        page.GetDlgItem(IDC_ACN_DENOISER_ADVANCED)->SendMessage(BM_CLICK);
        // The effect is read from the page again and not through the earlier pointer, which may no
        // longer be the one in the chain after the backup was put back.
        EXPECT_FLOAT_EQ(page.m_pDenoiser->GetParameterValueById(0), level) << "the unchanged compound is back";
        EXPECT_FALSE(page.m_pDenoiser->IsOn());
        typeLevelAndClose(IDOK);
        page.GetDlgItem(IDC_ACN_DENOISER_ADVANCED)->SendMessage(BM_CLICK);
        EXPECT_FLOAT_EQ(page.m_pDenoiser->GetParameterValueById(0), 33.0f);
        EXPECT_TRUE(page.m_pDenoiser->IsOn());
        // After OK the page and the working chain must still name the same effect, or later edits
        // on the page would miss what OK saves.
        EXPECT_EQ(page.m_pDenoiser, d.m_pWorkChain->FindFirstEff(350, AFX_FIND_NO_CREATE));
        d.OnOK();
    });
    CAudioEffect* kept = GetObjectChain(first, 0)->FindFirstEff(350, AFX_FIND_NO_CREATE);
    ASSERT_NE(kept, nullptr);
    EXPECT_FLOAT_EQ(kept->GetParameterValueById(0), 33.0f);
}

TEST_F(AudioCleaning, OkCarriesTheEditsToTheOtherSelectedObjectsWhenAsked)
{
    // Bit 1 of ple_Flags marks an object as selected. The first object needs no mark, as it is the
    // one the dialog opens on, and it must not appear in the list of the others.
    second->ple_Flags |= 1;
    third->ple_Flags |= 1;
    // The refusal has to come first. With answer 1 first, the other two objects would already own
    // chains, and the check for -99 in the second pass would fail.
    for (int answer : {2, 1}) {
        SCOPED_TRACE(answer);
        HeadlessUiSink sink;
        UiSinkScope scope{sink};
        sink.QueueAnswer(answer);
        // Built here and not through Run, because the multiple selection has to be switched on and
        // collected before DoModal.
        ScriptedCleaning dialog(&window);
        dialog.m_pProject = arrangement->vip;
        dialog.m_pObject = first;
        dialog.m_pTrack = arrangement->Track(0);
        dialog.m_bMultiSelection = true;
        dialog.InitSelection();
        // A second call must rebuild the list and not append to it; otherwise it would hold four
        // entries in place of two.
        dialog.InitSelection();
        EXPECT_EQ(dialog.m_Selected, (std::vector<PlayListEntry*>{second, third}));
        dialog.script = [&](ScriptedCleaning& d) {
            // Answer 2 gives position 120, which is 0.0, and answer 1 gives position 60, which is
            // -6.0. Only the second pass should reach the other objects.
            MoveBand(d, 3, 60 * answer);
            d.OnOK();
        };
        dialog.DoModal();
        // Objects never visited keep no chains unless the edits go to them.
        EXPECT_FLOAT_EQ(Band(second, 3), answer == 1 ? -6.0f : -99.0f);
        EXPECT_FLOAT_EQ(Band(third, 3), answer == 1 ? -6.0f : -99.0f);
    }
}

TEST_F(AudioCleaning, SteppingAwayFromAMultipleSelectionAsksFirst)
{
    second->ple_Flags |= 1;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    // The answers are used in order, one per click on the next button: 2 keeps the dialog on the
    // first object, 1 lets it move on.
    sink.QueueAnswer(2);
    sink.QueueAnswer(1);
    ScriptedCleaning dialog(&window);
    dialog.m_pProject = arrangement->vip;
    dialog.m_pObject = first;
    dialog.m_pTrack = arrangement->Track(0);
    dialog.m_bMultiSelection = true;
    dialog.InitSelection();
    // This script lacks the wrapper Run adds, so it uses EXPECT only. A failed ASSERT would return
    // before OnCancel and leave the dialog open for good.
    dialog.script = [&](ScriptedCleaning& d) {
        Click(d, IDC_ACD_NEXT_OBJECT);
        EXPECT_EQ(d.m_pObject, first) << "\"Annulla\" stays";
        EXPECT_EQ(d.m_Selected.size(), 1u);
        Click(d, IDC_ACD_NEXT_OBJECT);
        EXPECT_EQ(d.m_pObject, second);
        EXPECT_TRUE(d.m_Selected.empty()) << "stepping gives up the selection";
        d.OnCancel();
    };
    dialog.DoModal();
}

// The transport of the dialog on the virtual device, a play clock the test
// steps and a user clock that moves only when told, with the dialog's
// project as the program's current one (the shuttle handler works on it).
struct AudioCleaningTransport : AudioCleaning {
    void SetUp() override
    {
        AudioCleaning::SetUp();
        UseManualUserClock(100000);
        // Playback time comes from g_playClock, which PlayBuffers moves on, while the shuttle runs
        // on the separate user clock. Neither moves by itself, so the positions below do not
        // depend on the speed of the machine.
        SetPlaybackTimeSource([] { return g_playClock; });
        UseVirtualAudioDevice(&device);
        // SampleBase is shared by the whole program, so its buffer size and count are noted here
        // and put back in TearDown.
        saved = {SampleBase->sb_StudioBuffer, SampleBase->sb_PlayBufferNumber};
        SampleBase->sb_StudioBuffer = kBuffer;
        SampleBase->sb_PlayBufferNumber = 4;
        arrangement->vip->pi_Size = 50000;
        // The transport locates the start marker.
        SetStartEndMarkers(arrangement->vip, 0, 50000);
        // Kept in a static because the hook cannot capture the fixture. A test with a project of
        // its own only has to point this elsewhere.
        g_current = arrangement->vip;
        GetMainFrameServices().GetCurrentProject = [] { return g_current; };
    }
    void TearDown() override
    {
        // The shuttle goes first, since ending a drag can start playback again; stopping playback
        // before it could leave the engine running. The device is detached once its last buffer
        // messages are worked off, and the base class, which destroys the arrangement, comes last.
        GetShuttleButtons().EndCurrentAction();
        StopPlaying();
        CloseAllPlayUnits();
        DispatchWaveOutDoneMessages(0);
        UseVirtualAudioDevice(nullptr);
        SetPlaybackTimeSource(nullptr);
        UseRealUserClock();
        SampleBase->sb_StudioBuffer = saved.first;
        SampleBase->sb_PlayBufferNumber = saved.second;
        GetMainFrameServices().GetCurrentProject = nullptr;
        AudioCleaning::TearDown();
    }
    int32_t Cursor() { return GetViewServices().GetPlayCursorPos(arrangement->vip); }
    static std::string TimeShown(CWnd& d)
    {
        CString shown;
        d.GetDlgItemText(IDC_ACD_TIME_DISPLAY, shown);
        return std::string(shown);
    }
    // The expected text is split by the arrangement's own time settings, so it stays right
    // whatever frame rate they give.
    std::string Smpte(int32_t position)
    {
        int32_t h = 0, m = 0, s = 0, f = 0;
        SplitSmpteTime(arrangement->vip, position, &h, &m, &s, &f);
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", h, m, s, f);
        return text;
    }
    // Press and release are separate, so that a test can move the clock while the button is held.
    // The point 3, 3 lies in the button's own coordinates.
    static void Press(CWnd& button, bool down)
    {
        button.SendMessage(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0, MAKELPARAM(3, 3));
    }
    // Each round lets the device use up one buffer, moves the play clock by the time it lasts and
    // then delivers the done messages. 1024 samples at 44100 Hz take about 23 ms, so six rounds
    // stand for 6144 samples and 138 ms.
    void PlayBuffers(int buffers)
    {
        for (int i = 0; i < buffers; ++i) {
            device.Step(kBuffer);
            g_playClock += 23;
            DispatchWaveOutDoneMessages(0);
        }
    }

    static constexpr int32_t kBuffer = 1024;
    std::pair<decltype(SampleBase->sb_StudioBuffer), decltype(SampleBase->sb_PlayBufferNumber)> saved;
    static inline DWORD g_playClock = 0;
    static inline ProjektInfo* g_current = nullptr;
    CVirtualAudioDevice device;
};

TEST_F(AudioCleaningTransport, DraggingTheSliderShuttlesThePlayCursorAndTheDisplaysFollow)
{
    Run([&](ScriptedCleaning& d) {
        const int32_t end = GetProjektEnd(arrangement->vip, true);
        EXPECT_EQ(d.m_Slider.GetRangeMin(), 0);
        EXPECT_EQ(d.m_Slider.GetRangeMax(), end - 1);
        EXPECT_EQ(d.m_Slider.GetValue(), 0) << "at the object's start";
        // The slider has one value fewer than there are positions: its last value, end - 1, must
        // still reach end. A slider value is therefore not quite a position, and the checks below
        // go through SliderToPosition instead of comparing with 30000.
        EXPECT_EQ(d.SliderToPosition(end - 1), end);
        EXPECT_EQ(d.SliderToPosition(-5), 0) << "kept inside the arrangement";
        int32_t range[2];
        GetShuttleButtons().GetRange(range);
        EXPECT_EQ(range[0], 0);
        EXPECT_EQ(range[1], end);

        CTransportShuttleButtons& handler = GetShuttleButtons();
        // The dialog hears of the thumb only through these three messages, start, value and end,
        // so the drag is played by sending them.
        d.SendMessage(ZJF_MSG_DRAG_START, IDC_ACD_POS_SLIDER, 0);
        ASSERT_TRUE(handler.IsActive());
        EXPECT_EQ(handler.GetButtonAction(), SHUTTLE_ACTION_SLIDER);
        EXPECT_EQ(handler.GetSpeed(), 0.0) << "the thumb alone moves the position";
        d.SendMessage(ZJF_MSG_HORIZONTAL_VALUE, IDC_ACD_POS_SLIDER, 30000);
        EXPECT_EQ(Cursor(), d.SliderToPosition(30000));
        // A whole second passes on the user clock. At any speed other than 0 the step would carry
        // the cursor away from the thumb.
        AdvanceUserClock(1000);
        handler.Step();
        EXPECT_EQ(Cursor(), d.SliderToPosition(30000)) << "no run between the moves";
        // The control id in the message must be compared: value 1000 from a neighbouring id would
        // otherwise pull the cursor back.
        d.SendMessage(ZJF_MSG_HORIZONTAL_VALUE, IDC_ACD_POS_SLIDER + 1, 1000);
        EXPECT_EQ(Cursor(), d.SliderToPosition(30000)) << "another fader's message";
        d.SendMessage(ZJF_MSG_DRAG_END, IDC_ACD_POS_SLIDER, 30000);
        EXPECT_FALSE(handler.IsActive());
        EXPECT_EQ(handler.GetButtonAction(), SHUTTLE_ACTION_NONE);
        EXPECT_EQ(Cursor(), d.SliderToPosition(30000)) << "the position stays where the thumb was let go";

        // The command state brings the thumb and the time to the play cursor.
        SetPlayCursorPosition(arrangement->vip, 12345, false);
        // Called directly in place of the program's regular update. Nothing plays here, so the
        // play cursor is what the thumb and the time go by.
        d.UpdatePositionControls();
        EXPECT_EQ(d.m_Slider.GetValue(), 12345);
        EXPECT_EQ(TimeShown(d), Smpte(12345));
        d.OnCancel();
    });
    int32_t range[2];
    GetShuttleButtons().GetRange(range);
    EXPECT_EQ(range[0], -1) << "the dialog leaves the handler without a range";
    EXPECT_EQ(range[1], -1);
}

// Rewind and forward run while held; a press ends the run of the other.
TEST_F(AudioCleaningTransport, HeldRewindAndForwardShuttleAndEachPressEndsTheRunningOne)
{
    Run([&](ScriptedCleaning& d) {
        CTransportShuttleButtons& handler = GetShuttleButtons();
        ASSERT_TRUE(d.m_BtnForward.GetSafeHwnd() && d.m_BtnRewind.GetSafeHwnd());
        // Starts at 20000, so that the run has room both ways before it meets an end of the
        // arrangement.
        SetPlayCursorPosition(arrangement->vip, 20000, false);
        Press(d.m_BtnForward, true);
        EXPECT_EQ(handler.GetButtonAction(), SHUTTLE_ACTION_FORWARD);
        EXPECT_EQ(handler.GetSpeed(), 2.0);
        AdvanceUserClock(100);
        handler.Step();
        const int32_t rate = arrangement->vip->pi_Periods;
        // 100 ms at speed 2 is 0.2 seconds of audio, or rate / 5; at 44100 Hz that is 8820
        // samples, from 20000 to 28820. The 2 allows for rounding.
        EXPECT_NEAR(Cursor(), 20000 + rate / 5, 2) << "twice real time";
        Press(d.m_BtnRewind, true);
        EXPECT_EQ(handler.GetButtonAction(), SHUTTLE_ACTION_REWIND);
        EXPECT_EQ(handler.GetSpeed(), -2.0);
        Press(d.m_BtnForward, false);
        // The release of forward arrives while rewind is running, so a button may end only the
        // action it started itself.
        EXPECT_EQ(handler.GetButtonAction(), SHUTTLE_ACTION_REWIND) << "releasing forward leaves the rewind";
        AdvanceUserClock(50);
        handler.Step();
        // 50 ms at speed -2 takes back rate / 10, half of what forward had gained.
        EXPECT_NEAR(Cursor(), 20000 + rate / 5 - rate / 10, 2);
        Press(d.m_BtnRewind, false);
        EXPECT_FALSE(handler.IsActive());
        d.OnCancel();
    });
}

// PLAY plays the arrangement with the thumb and the time following the
// engine, and blinks meanwhile; STOP stops both.
TEST_F(AudioCleaningTransport, PlayPlaysWithTheDisplaysFollowingTheEngineAndStopStops)
{
    ToneArrangement tone(1, 44100, 44100);
    NewList(&tone.project.pi_CursorList, &tone.project.pi_CursorCount);
    PlayListEntry* object = tone.AddTone(0, 4000, 44100, 440.0);
    // The object reaches from 4000 to 44100, so its audio is 44100 - 4000 = 40100 samples long.
    object->ple_EndSample = object->ple_OrigEndSample = 40100;
    tone.project.pi_View = this; // shown: the arrangement plays, not a file preview
    // The project is a local of this test but is entered in the program's list, so it has to be
    // removed from there before the test returns.
    AddTailNode(&SampleBase->sb_PLProjektList, &tone.project, &SampleBase->sb_PLProjektCount, 0);
    g_current = &tone.project;
    ScriptedCleaning dialog(&window);
    dialog.m_pProject = &tone.project;
    dialog.m_pObject = object;
    dialog.script = [&](ScriptedCleaning& d) {
        Click(d, IDC_ACD_PLAY);
        EXPECT_TRUE(d.m_BtnPlay.IsAnimationRunning()) << "PLAY blinks while playing";
        // Nothing moves until the buffers are stepped; a position read straight after the click
        // would still be the start.
        PlayBuffers(6);
        EXPECT_TRUE(IsPlaying(&tone.project, 0));
        const int32_t playing = GetPlayPosition(&tone.project);
        EXPECT_GT(playing, 4000) << "the engine moved on";
        // The cursor is put far from the playing position on purpose. If the thumb followed the
        // cursor, it would show 30000.
        SetPlayCursorPosition(&tone.project, 30000, false);
        d.UpdatePositionControls();
        EXPECT_EQ(d.m_Slider.GetValue(), playing) << "the thumb follows the playback, not the cursor";
        int32_t h = 0, m = 0, s = 0, f = 0;
        SplitSmpteTime(&tone.project, playing, &h, &m, &s, &f);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%02d:%02d:%02d:%02d", h, m, s, f);
        EXPECT_EQ(TimeShown(d), expected);
        // A drag halts the playback under the thumb; letting go plays on from there.
        CTransportShuttleButtons& handler = GetShuttleButtons();
        d.SendMessage(ZJF_MSG_DRAG_START, IDC_ACD_POS_SLIDER, 0);
        EXPECT_EQ(handler.GetSpeed(), 0.0);
        EXPECT_FALSE(IsPlaying(&tone.project, 0));
        d.SendMessage(ZJF_MSG_HORIZONTAL_VALUE, IDC_ACD_POS_SLIDER, 20000);
        // Half a second passes with the thumb held still. The speed is 0, so the handler's start
        // position must remain where the drag put it.
        AdvanceUserClock(500);
        handler.Step();
        const int32_t dragged = d.SliderToPosition(20000);
        EXPECT_EQ(std::lround(handler.GetStartPosition()), dragged) << "the thumb alone moves the position";
        d.SendMessage(ZJF_MSG_DRAG_END, IDC_ACD_POS_SLIDER, 20000);
        EXPECT_TRUE(IsPlaying(&tone.project, 0));
        PlayBuffers(6);
        EXPECT_GT(GetPlayPosition(&tone.project), dragged);
        // Playing on starts at the dropped position, so after six buffers it lies above that and
        // below it plus 6 * 1024 = 6144. Going on from the place where the drag began would fall
        // outside.
        EXPECT_LT(GetPlayPosition(&tone.project), dragged + 6 * kBuffer);
        Click(d, IDC_ACD_STOP);
        EXPECT_FALSE(IsPlaying(nullptr, 0));
        EXPECT_FALSE(d.m_BtnPlay.IsAnimationRunning());
        d.OnCancel();
    };
    dialog.DoModal();
    // Everything that may still read the project is shut down first. Then it leaves the program's
    // list, and its chains and cursor list are freed, all before the local arrangement goes out of
    // scope.
    StopPlaying();
    CloseAllPlayUnits();
    DispatchWaveOutDoneMessages(0);
    RemoveNode(&tone.project, &SampleBase->sb_PLProjektCount, 0);
    FreeObjectAudioChain(object);
    FreeCursorList(&tone.project.pi_CursorList, &tone.project.pi_CursorCount);
    tone.project.pi_View = nullptr;
}

// HOME goes to the first object; a new object stops playback, puts the
// thumb at its start and the markers around it.
TEST_F(AudioCleaningTransport, HomeLocatesTheFirstObjectAndANewObjectStopsPlayback)
{
    // Moved away from 0, so that the first object's start can be told from the arrangement's
    // start.
    first->ple_StartZeit = 4000;
    Run([&](ScriptedCleaning& d) {
        EXPECT_EQ(GetStartMarkerPosition(arrangement->vip), 4000) << "the markers around the object";
        EXPECT_EQ(GetEndMarkerPosition(arrangement->vip), 10000);
        Click(d, IDC_ACD_NEXT_OBJECT);
        EXPECT_EQ(GetStartMarkerPosition(arrangement->vip), 20000) << "past the old end marker";
        EXPECT_EQ(GetEndMarkerPosition(arrangement->vip), 30000);
        Click(d, IDC_ACD_PREV_OBJECT);
        EXPECT_EQ(GetStartMarkerPosition(arrangement->vip), 4000) << "and back";
        EXPECT_EQ(GetEndMarkerPosition(arrangement->vip), 10000);

        // Takes the markers off the first object, so that HOME has something to change.
        SetStartEndMarkers(arrangement->vip, 30000, 50000);
        Click(d, IDC_ACD_HOME);
        EXPECT_EQ(GetStartMarkerPosition(arrangement->vip), 4000) << "the first object's start";
        Click(d, IDC_ACD_PLAY);
        ASSERT_TRUE(IsPlaying(arrangement->vip, 0));
        Click(d, IDC_ACD_NEXT_OBJECT);
        EXPECT_FALSE(IsPlaying(nullptr, 0)) << "a new object stops playback";
        EXPECT_FALSE(d.m_BtnPlay.IsAnimationRunning());
        EXPECT_EQ(d.m_Slider.GetValue(), 20000) << "the thumb at the new object";
        Click(d, IDC_ACD_PLAY);
        ASSERT_TRUE(IsPlaying(arrangement->vip, 0));
        d.OnCancel();
        // Checked right after OnCancel and still inside the script, so that it is the dialog that
        // stopped playback and not the clean-up in TearDown.
        EXPECT_FALSE(IsPlaying(nullptr, 0)) << "Cancel stops first";
    });
}

// The preview keeps the project's picture shape inside its frame; without
// video it stays black, and a player runs from each object change to the
// dialog's end.
TEST_F(AudioCleaningTransport, ThePreviewKeepsThePicturesShapeAndStaysBlackWithoutVideo)
{
    arrangement->vip->pi_Res[0] = 1024;
    arrangement->vip->pi_Res[1] = 576;
    arrangement->vip->pi_AspectRatio = 16.0 / 9.0;
    Run([&](ScriptedCleaning& d) {
        Pump();
        ASSERT_NE(d.m_pVideo, nullptr);
        const CRect picture(d.m_rcPreview);
        ASSERT_GT(picture.Width(), 0);
        // Width / 16 and height / 9 are the same unit of length for a 16:9 picture; whole pixels
        // allow a difference of up to 1.
        EXPECT_NEAR(picture.Width() / 16.0, picture.Height() / 9.0, 1.0) << "16:9";
        CRect item, frame;
        d.GetDlgItem(IDC_ACD_PREVIEW)->GetWindowRect(&item);
        d.ScreenToClient(&item);
        EXPECT_EQ(item, picture);
        d.GetDlgItem(IDC_ACD_PREVIEW_FRAME)->GetWindowRect(&frame);
        d.ScreenToClient(&frame);
        // The frame lies 6 pixels outside the picture on each side. Its lower edge is worked out
        // from the width, so a height that was rounded differently would show up here.
        EXPECT_EQ(frame, CRect(picture.left - 6, picture.top - 6, picture.right + 6,
                               picture.top + static_cast<int>(picture.Width() / (16.0 / 9.0)) + 6));
        CRect screen(picture);
        d.ClientToScreen(&screen);
        // The centre and two opposite corners, each a pixel inside the edge; right and bottom lie
        // just outside the rectangle, which makes that right - 2 and bottom - 2.
        for (POINT p : {screen.CenterPoint(), CPoint(screen.left + 1, screen.top + 1),
                        CPoint(screen.right - 2, screen.bottom - 2)})
            EXPECT_EQ(PixelAt(p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
        // Three pixels to the left is the middle of the 6 pixel border, which must not be painted
        // black with the picture.
        EXPECT_NE(PixelAt(screen.left - 3, screen.CenterPoint().y), RGB(0, 0, 0)) << "the frame around it";
        Screenshot(d.GetSafeHwnd(), "audio-cleaning-preview");
        // The time display and the slider work without video.
        d.SendMessage(ZJF_MSG_DRAG_START, IDC_ACD_POS_SLIDER, 0);
        d.SendMessage(ZJF_MSG_HORIZONTAL_VALUE, IDC_ACD_POS_SLIDER, 25000);
        d.SendMessage(ZJF_MSG_DRAG_END, IDC_ACD_POS_SLIDER, 25000);
        d.UpdatePositionControls();
        EXPECT_EQ(TimeShown(d), Smpte(d.SliderToPosition(25000)));
        // The video position is brought up to date when the dialog paints, so a paint is forced
        // before it is compared with the slider.
        d.Invalidate();
        Pump();
        EXPECT_EQ(d.m_pVideo->GetCurrentPosition(), d.m_Slider.GetValue()) << "a paint shows the slider's frame";

        Click(d, IDC_ACD_NEXT_OBJECT);
        // The player is read from the dialog again, since the change of object replaces the one
        // used above.
        ASSERT_NE(d.m_pVideo, nullptr);
        EXPECT_EQ(GetCurrentVideoPlayer(), d.m_pVideo.get()) << "a new player for the new object";
        EXPECT_EQ(d.m_pVideo->GetCurrentPosition(), 20000) << "showing the frame at the new object";
        EXPECT_EQ(CRect(d.m_rcPreview), picture) << "placed again in the same place";
        // The skin's thumb is drawn where the new object starts.
        Pump();
        CRect thumb(d.m_Slider.GetThumbRect()), slider;
        d.m_Slider.ClientToScreen(&thumb);
        d.m_Slider.GetWindowRect(&slider);
        // The object starts at 20000 of 50000, so the thumb's centre should lie at 0.4 of the
        // slider's width, give or take one thumb.
        EXPECT_NEAR(thumb.CenterPoint().x - slider.left, slider.Width() * 20000.0 / 50000, thumb.Width());
        EXPECT_EQ(PixelAt(thumb.CenterPoint().x, thumb.CenterPoint().y), RGB(0x3c, 0x78, 0xc8));
        EXPECT_EQ(PixelAt(slider.left + 2, thumb.CenterPoint().y), RGB(0x5a, 0x64, 0x70)) << "the groove at the start";
        d.OnCancel();
    });
    EXPECT_EQ(GetCurrentVideoPlayer(), nullptr) << "the player ends with the dialog";
}

} // namespace

namespace {

// Tests the function that opens the dialog, with the checks it makes first and what it restores
// afterwards. Project and screen mode are statics, because the hooks that return them capture
// nothing, and SetUp resets them as they would otherwise carry over from one test to the next.
struct OpeningAudioCleaning : AudioCleaning {
    void SetUp() override
    {
        AudioCleaning::SetUp();
        g_project = nullptr;
        g_screenMode = 1;
        GetMainFrameServices().GetCurrentProject = [] { return g_project; };
        GetMainFrameServices().GetMainScreenMode = [] { return g_screenMode; };
        scope = std::make_unique<UiSinkScope>(sink);
    }
    void TearDown() override
    {
        // The scope is ended by hand before the base class takes the rest down. Should it still be
        // alive at destruction, it goes before the sink, which is declared ahead of it.
        scope.reset();
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetMainFrameServices().GetMainScreenMode = nullptr;
        AudioCleaning::TearDown();
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& e : sink.Events(UiEventKind::Box))
            texts.push_back(e.text);
        return texts;
    }
    static inline ProjektInfo* g_project = nullptr;
    static inline int g_screenMode = 1;
    HeadlessUiSink sink;
    std::unique_ptr<UiSinkScope> scope;
};

TEST_F(OpeningAudioCleaning, WithoutAMovieOrAnObjectItOnlyTellsWhy)
{
    // Static for the sake of the hook, which has no captures.
    static ProjektInfo* tipRemoved = nullptr;
    GetViewServices().RemoveViewToolTip = [](ProjektInfo* project) { tipRemoved = project; };
    OpenAudioCleaningDialog(nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{StringTableText(2073)});
    g_project = arrangement->vip;
    OpenAudioCleaningDialog(g_project);
    GetViewServices().RemoveViewToolTip = nullptr;
    // Only the newest box is compared, because the sink still holds the one from the call without
    // a project. Screen mode 1 from SetUp is the edit mode meant here.
    EXPECT_EQ(Boxes().back(), StringTableText(2069)) << "edit mode selects nothing";
    EXPECT_FALSE(first->ple_Flags & 1);
    EXPECT_EQ(tipRemoved, g_project) << "the calling view's tool tip goes first";
}

TEST_F(OpeningAudioCleaning, TheMarkersComeBackAfterTheDialog)
{
    ProjektInfo* project = g_project = arrangement->vip;
    g_screenMode = 0; // record and import: the first object is taken
    project->pi_Size = 60000;
    SetStartEndMarkers(project, 2000, 8000);
    // The markers are read back, so that the final comparison is with what the project really
    // held; the ASSERT makes sure the setting took effect.
    const int32_t start = GetStartMarkerPosition(project), end = GetEndMarkerPosition(project);
    ASSERT_EQ(start, 2000);
    int32_t seenStart = -1;
    // Queued beforehand, because the opening call returns only when the dialog has closed. The
    // first object starts at 0, so seeing 0 in place of 2000 shows that the dialog had set markers
    // of its own.
    RunWhenModal([&] {
        seenStart = GetStartMarkerPosition(project);
        ::SendMessage(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
    });
    OpenAudioCleaningDialog(project);
    EXPECT_TRUE(first->ple_Flags & 1) << "selected to be cleaned";
    EXPECT_EQ(seenStart, 0) << "the dialog marks its object";
    EXPECT_EQ(GetStartMarkerPosition(project), start);
    EXPECT_EQ(GetEndMarkerPosition(project), end);
    EXPECT_TRUE(Boxes().empty());
}

// The advanced denoiser's noise sample starts at the start marker the user
// set inside the object to clean, else at the object's start (the first
// object lies from 0 to 10000, the second from 20000), also after the dialog
// marked its object and when it steps to the next one.
TEST_F(OpeningAudioCleaning, TheNoiseSampleStartsAtTheUsersMarkerInsideTheObject)
{
    ProjektInfo* project = g_project = arrangement->vip;
    g_screenMode = 0; // record and import: the first object is taken
    project->pi_Size = 60000;
    // 9999 and 10000 lie on either side of the first object's end, which no longer counts as
    // inside: the one is used as it stands, the other falls back to 0. 25000 lies outside the
    // first object but inside the second, so it is used only after the step.
    const struct {
        int32_t marker, first, second;
    } cases[] = {{2000, 2000, 20000}, {9999, 9999, 20000}, {10000, 0, 20000}, {25000, 0, 25000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        SetStartEndMarkers(project, c.marker, c.marker + 1000);
        // Starting at -1, which is no position, shows up a script that never ran.
        int32_t atFirst = -1, atSecond = -1;
        RunWhenModal([&] {
            atFirst = g_nAudioCleaningSamplePos;
            HWND dialog = GetActiveWindow();
            ::SendMessage(::GetDlgItem(dialog, IDC_ACD_NEXT_OBJECT), BM_CLICK, 0, 0);
            atSecond = g_nAudioCleaningSamplePos;
            ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        OpenAudioCleaningDialog(project);
        EXPECT_EQ(atFirst, c.first);
        EXPECT_EQ(atSecond, c.second);
    }
}

} // namespace

// Every page gets its effect of the object's chain: the compressor of the
// family the chain holds ("no compressor" at first) lists its functions,
// and the noise types are the prints of the print folder.
TEST_F(AudioCleaning, ThePagesListTheCompressorsFunctionsAndTheNoisePrints)
{
    const std::filesystem::path prints = folder.Path() / "prints";
    std::filesystem::create_directories(prints);
    // Makes a short mono file of brown noise to serve as a print; -R keeps sox's random numbers
    // the same from run to run.
    loader::Run({"sox", "-R", "-n", "-r", "44100", "-c", "1", "-b", "16", (prints / "Wind_Noise.WAV").string(), "synth",
                 "0.2", "brownnoise", "vol", "0.1"});
    // Set before the dialog opens, so that the noise page finds the print when it fills its list.
    SetNoiseSampleFolder((prints.string() + "/").c_str());
    Run([&](ScriptedCleaning& d) {
        ASSERT_NE(d.m_pCompressor->m_pCompressor, nullptr);
        EXPECT_EQ(d.m_pCompressor->m_pCompressor->GetEffectType(), 84);
        EXPECT_GT(d.m_pCompressor->m_FunctionCombo.GetEntryCount(), 0);
        CDsp_ComboBox& noises = d.m_pNoiseReduction->m_NoiseTypeCombo;
        EXPECT_GE(noises.FindStringExact(-1, "Wind_Noise"), 0);
        // The box numbers its items and its entries separately, so the found item is turned into
        // an entry before it is compared with the selection.
        EXPECT_EQ(noises.GetSelectedEntry(), noises.GetEntryOfItem(noises.FindStringExact(-1, "Wind_Noise")));
        d.OnCancel();
    });
    // The prints lie in the fixture's temporary folder, so the setting must not outlast the test.
    SetNoiseSampleFolder(nullptr);
}
