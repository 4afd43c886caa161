// The chain editor and the property window on the offscreen screen: the
// installed plug-ins inserted, moved, muted and soloed in the chain, the
// property window setting a control within its range, and Cancel giving
// the chain back as it was.
#include "tests/support/Lv2Presets.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowScreenshot.h"

#include "plugineditor/PluginEditor.h"

#include "audio/FilterGraph.h"
#include "audio/PluginHost.h"
#include "platform/mfc/StandardControls.h"
#include "platform/user/ComboBox.h"
#include "platform/plugins/AudioPlugins.h"
#include "platform/user/MessageQueue.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

namespace {

// Constructed before main runs, so it exists before the first test and lasts until the program
// ends.
const tev::test::AmplifierPresets amplifierPresets;

// Gives each test a freshly filled plug-in host and an empty chain pointer. The host is shared by
// the whole process, so it is reset on both sides of a test.
class PluginEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetDxPluginHost().Reset();
        EnsureDxPluginHost();
    }
    void TearDown() override
    {
        // The chain's nodes hold plug-in instances, so the chain is closed before the host is
        // reset.
        CloseGraf(&chain);
        GetDxPluginHost().Reset();
    }
    void ChooseInstalled(CDirectEdDlg& editor, const char* name)
    {
        // The host's index is used directly as the list row, which holds only while the list shows
        // the plug-ins in the host's order.
        static_cast<CListBox*>(editor.GetDlgItem(IDC_PLUGIN_INSTALLED))->SetCurSel(GetDxPluginHost().IndexOfName(name));
    }
    FilterGraph* chain = nullptr;
};

TEST_F(PluginEditorTest, TheEditorBuildsTheChainAndCancelGivesItBack)
{
    ASSERT_GE(GetDxPluginHost().IndexOfName("Mono Amplifier"), 0) << "the ladspa-sdk package is not installed";
    // The editor gets the address of the pointer, not a chain: chain is still null here and is
    // filled in by the time the two plug-ins have been inserted.
    CDirectEdDlg editor(&chain, nullptr);
    ASSERT_TRUE(editor.Create(IDD_PLUGIN_EDITOR, nullptr));
    editor.ShowWindow(SW_SHOW);
    ChooseInstalled(editor, "Mono Amplifier");
    // SendMessage returns after the handler has run, so the chain can be checked without pumping
    // messages.
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLUGIN_INSERT, BN_CLICKED));
    ChooseInstalled(editor, "Simple Delay Line");
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLUGIN_INSERT, BN_CLICKED));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(editor.ChainRows(), (std::vector<std::string>{"Mono Amplifier", "Simple Delay Line"}));
    // The value marks this instance, so that the move below can be told from a new plug-in
    // inserted in the other row.
    chain->Plugin(0)->plugin->SetControl(0, 0.75f);

    editor.Select(0);
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLUGIN_DOWN, BN_CLICKED));
    EXPECT_EQ(editor.ChainRows(), (std::vector<std::string>{"Simple Delay Line", "Mono Amplifier"}));
    EXPECT_FLOAT_EQ(chain->Plugin(1)->plugin->GetControl(0), 0.75f); // moved with its settings
    // No new selection is made: it follows the moved plug-in to row 1, so the mute falls on "Mono
    // Amplifier".
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLUGIN_MUTE, BN_CLICKED));
    editor.Select(0);
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLUGIN_SOLO, BN_CLICKED));
    EXPECT_EQ(editor.ChainRows(), (std::vector<std::string>{"Simple Delay Line (solo)", "Mono Amplifier (mute)"}));
    // A second click takes the solo off again. The copy then acts on row 0, and having something
    // copied is what enables the paste button.
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLUGIN_SOLO, BN_CLICKED));
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLUGIN_COPY, BN_CLICKED));
    EXPECT_TRUE(editor.GetDlgItem(IDC_PLUGIN_PASTE)->IsWindowEnabled());
    PumpWindowMessages();
    SaveWindowScreenshot(editor.m_hWnd, "plugin-editor");

    // Cancel: the chain was empty when the editor opened.
    editor.SendMessage(WM_COMMAND, IDCANCEL);
    // Cancel empties the chain but leaves the graph itself in place, so the pointer may still be
    // used.
    EXPECT_EQ(chain->PluginCount(), 0);
    editor.DestroyWindow();
}

// The editor reopens where it was closed on the chain it edits.
TEST_F(PluginEditorTest, TheEditorOpensWhereItWasClosedOnItsChain)
{
    // The chain is made here and not by the editor, since it has to outlive the first editor and
    // be handed to the second.
    ASSERT_TRUE(InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false));
    {
        CDirectEdDlg editor(&chain, nullptr);
        ASSERT_TRUE(editor.Create(IDD_PLUGIN_EDITOR, nullptr));
        // SWP_NOSIZE makes the two zeros for the size ignored, so the window moves and keeps its
        // size.
        editor.SetWindowPos(nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        editor.SendMessage(WM_COMMAND, IDOK);
        editor.DestroyWindow();
    }
    CDirectEdDlg editor(&chain, nullptr);
    ASSERT_TRUE(editor.Create(IDD_PLUGIN_EDITOR, nullptr));
    RECT place;
    editor.GetWindowRect(&place);
    EXPECT_EQ(place.left, 120);
    EXPECT_EQ(place.top, 90);
    editor.DestroyWindow();
}

TEST_F(PluginEditorTest, ThePropertyWindowSetsTheControlsWithinTheirRanges)
{
    InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false);
    ASSERT_EQ(chain->InsertPlugin(-1, GetDxPluginHost().IndexOfName("Simple Delay Line"), nullptr, false), 0);
    // A borrowed pointer: the chain's node owns the instance, so neither it nor the window may be
    // used after the chain is closed.
    CAudioPluginInstance* delay = chain->Plugin(0)->plugin.get();
    CAMProperties window(delay, nullptr);
    ASSERT_TRUE(window.Create(IDD_PLUGIN_PROPERTIES, nullptr));
    window.ShowWindow(SW_SHOW);
    CString shown;
    window.GetDlgItemText(IDC_PROPERTY_FIRST_NAME, shown);
    EXPECT_EQ(std::string(shown.GetString()), delay->Info().controls[0].name);
    // The value fields have consecutive ids, so adding 2 gives the third row, which has no control
    // to show.
    EXPECT_FALSE(window.GetDlgItem(IDC_PROPERTY_FIRST_VALUE + 2)->IsWindowVisible()); // two controls only
    window.SetDlgItemText(IDC_PROPERTY_FIRST_VALUE, "0.5");
    // Out of range on purpose: the field accepts the text, and the value has become 1 when it is
    // read after OK.
    window.SetDlgItemText(IDC_PROPERTY_FIRST_VALUE + 1, "7");
    PumpWindowMessages();
    SaveWindowScreenshot(window.m_hWnd, "plugin-properties");
    EXPECT_FALSE(window.GetDlgItem(IDC_PROPERTY_PREVIOUS)->IsWindowEnabled()); // one page
    EXPECT_FALSE(window.GetDlgItem(IDC_PROPERTY_NEXT)->IsWindowEnabled());
    window.SendMessage(WM_COMMAND, IDOK);
    EXPECT_FLOAT_EQ(delay->GetControl(0), 0.5f);
    EXPECT_FLOAT_EQ(delay->GetControl(1), 1.0f); // clamped to the balance's range
    window.DestroyWindow();
}

TEST_F(PluginEditorTest, ThePropertyWindowTurnsPagesOfEightControls)
{
    const int32_t eq = GetDxPluginHost().IndexOfName("Triple band parametric with shelves");
    ASSERT_GE(eq, 0) << "the swh-lv2 package is not installed";
    InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false);
    ASSERT_EQ(chain->InsertPlugin(-1, eq, nullptr, false), 0);
    CAudioPluginInstance* bands = chain->Plugin(0)->plugin.get();
    // Fifteen controls at eight to a page make two pages, the second with 15 - 8 = 7 rows.
    ASSERT_EQ(bands->ControlCount(), 15);
    CAMProperties window(bands, nullptr);
    ASSERT_TRUE(window.Create(IDD_PLUGIN_PROPERTIES, nullptr));
    window.ShowWindow(SW_SHOW);
    EXPECT_EQ(window.PageCount(), 2);
    EXPECT_FALSE(window.GetDlgItem(IDC_PROPERTY_PREVIOUS)->IsWindowEnabled());
    EXPECT_TRUE(window.GetDlgItem(IDC_PROPERTY_NEXT)->IsWindowEnabled());
    // The same fields serve the next page, so this text has to reach the control before the page
    // turns or it would be lost.
    window.SetDlgItemText(IDC_PROPERTY_FIRST_VALUE, "-20");

    window.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROPERTY_NEXT, BN_CLICKED));
    EXPECT_EQ(window.Page(), 1);
    EXPECT_FLOAT_EQ(bands->GetControl(0), -20.0f); // kept when the page was left
    CString shown;
    // Row 6 of page 1 is control 8 + 6 = 14, the last of the fifteen.
    window.GetDlgItemText(IDC_PROPERTY_FIRST_NAME + 6, shown);
    EXPECT_EQ(std::string(shown.GetString()), bands->Info().controls[14].name);
    EXPECT_FALSE(window.GetDlgItem(IDC_PROPERTY_FIRST_VALUE + 7)->IsWindowVisible()); // seven on the last page
    EXPECT_TRUE(window.GetDlgItem(IDC_PROPERTY_PREVIOUS)->IsWindowEnabled());
    EXPECT_FALSE(window.GetDlgItem(IDC_PROPERTY_NEXT)->IsWindowEnabled());
    // This edit is on the page still shown when OK is pressed, so it tests the other way a value
    // is stored, without a page turn.
    window.SetDlgItemText(IDC_PROPERTY_FIRST_VALUE + 6, "0.5");
    PumpWindowMessages();
    SaveWindowScreenshot(window.m_hWnd, "plugin-properties-page-2");
    window.SendMessage(WM_COMMAND, IDOK);
    EXPECT_FLOAT_EQ(bands->GetControl(14), 0.5f);
    window.DestroyWindow();
}

// Stands outside the fixture, so it fills the host, closes the chain and resets the host itself.
TEST(PluginPresets, ThePropertyWindowListsThePresetsAndAppliesTheOneChosen)
{
    GetDxPluginHost().Reset();
    EnsureDxPluginHost();
    const int32_t amp = GetDxPluginHost().IndexOfName("Simple Amplifier");
    ASSERT_GE(amp, 0) << "the lv2-examples package is not installed";
    FilterGraph* chain = nullptr;
    InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false);
    ASSERT_EQ(chain->InsertPlugin(-1, amp, nullptr, false), 0);
    PInNode* node = chain->Plugin(0);
    {
        // The node is passed as well as its plug-in, because the window records the chosen preset
        // there. The inner scope ends the window before the chain that owns both is closed.
        CAMProperties window(node->plugin.get(), nullptr, node);
        ASSERT_TRUE(window.Create(IDD_PLUGIN_PROPERTIES, nullptr));
        window.ShowWindow(SW_SHOW);
        auto* presets = static_cast<CComboBox*>(window.GetDlgItem(IDC_PROPERTY_PRESETS));
        ASSERT_EQ(presets->GetCount(), 2);
        EXPECT_EQ(presets->GetCurSel(), 0);
        // A start of -1 searches the list from the top; the position found is also what the node
        // must hold later.
        const int quiet = presets->FindStringExact(-1, "Quiet");
        ASSERT_GE(quiet, 0);
        presets->SetCurSel(quiet);
        // SetCurSel sends no notification to the parent, so the test sends the one that a user's
        // choice would cause, with the combo box's handle as the sender.
        window.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROPERTY_PRESETS, CBN_SELENDOK),
                           reinterpret_cast<LPARAM>(presets->m_hWnd));
        // The preset takes effect on selection, before OK is pressed, and the value field below is
        // refreshed with it.
        EXPECT_FLOAT_EQ(node->plugin->GetControl(0), -20.0f);
        EXPECT_EQ(node->presetSelection, quiet);
        CString shown;
        window.GetDlgItemText(IDC_PROPERTY_FIRST_VALUE, shown);
        EXPECT_EQ(std::string(shown.GetString()), "-20");
        PumpWindowMessages();
        SaveWindowScreenshot(window.m_hWnd, "plugin-properties-presets");
        window.DestroyWindow();
    }
    CloseGraf(&chain);
    GetDxPluginHost().Reset();
}

} // namespace
