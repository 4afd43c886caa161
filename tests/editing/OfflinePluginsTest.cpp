// The offline plug-in chain applied to a wave project: the installed
// amplifier against sox's own volume change of the same wave, with values
// beyond 16 bits saturated as sox clips them, a range that leaves the rest
// of the project as it was, and the chain built in its modal editor and
// applied through the wave project's command.
#include "DialogScripts.h"
#include "DialogSteps.h"
#include "EditingFixture.h"

#include "editing/OfflinePlugins.h"
#include "plugineditor/OfflineEditing.h"
#include "plugineditor/PluginEditor.h"

#include "audio/FilterGraph.h"
#include "audio/MixHooks.h"
#include "audio/PluginHost.h"
#include "platform/mfc/StandardControls.h"
#include "platform/plugins/AudioPlugins.h"
#include "ResourceIds.h"
#include "audio/EditingServices.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace editing {
namespace {

// The plug-in host and the offline chain are shared by the whole process, so both are cleared
// around each test. The helpers build a chain with one amplifier and let sox make the wave that
// the result is compared with.
class OfflinePluginsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // The reset comes before the set-up, so that each test starts from a newly filled host and
        // not from the plug-ins an earlier test used.
        GetDxPluginHost().Reset();
        EnsureDxPluginHost();
    }
    void TearDown() override
    {
        // The chain is closed before the host is reset, as its plug-ins were inserted through that
        // host.
        CloseOfflineChain();
        GetDxPluginHost().Reset();
        EditingTest::TearDown();
    }
    // A chain of the stereo amplifier at `gain` for the project.
    void AmplifierChain(ProjektInfo* p, float gain)
    {
        // A failed ASSERT leaves this helper, not the calling test, which then carries on and
        // fails at its own checks.
        FilterGraph* chain = CreateOfflineChain(p);
        ASSERT_NE(chain, nullptr);
        const int32_t index = GetDxPluginHost().IndexOfName("Mono Amplifier");
        ASSERT_GE(index, 0) << "the ladspa-sdk package is not installed";
        // The plug-in is named by its index in the host, so the index is looked up each time. In a
        // new chain the inserted plug-in is entry 0, which the next line relies on.
        ASSERT_EQ(chain->InsertPlugin(-1, index, nullptr, false), 0);
        chain->Plugin(0)->plugin->SetControl(0, gain);
    }
    std::string SoxVolume(const std::string& in, const char* name, const char* gain)
    {
        const std::string out = work + "/" + name;
        // -D turns off sox's dither, whose random noise would otherwise make the two waves differ.
        EXPECT_TRUE(loader::Run({"sox", "-D", in, out, "vol", gain}));
        return out;
    }
};

TEST_F(OfflinePluginsTest, TheAmplifierMatchesSoxAndSaturatesWhereSoxClips)
{
    // A gain of 0.5 stays within 16 bits, while 4 drives loud samples past the limit and so tests
    // the saturation.
    for (const auto& [gain, text] : {std::pair{0.5f, "0.5"}, std::pair{4.0f, "4"}}) {
        ProjektInfo* p = FilledWaveProjekt(gain < 1 ? "half.wav" : "loud.wav", 20000, 2);
        ASSERT_NE(p, nullptr);
        // The copy is made before processing, because sox has to start from the wave without the
        // gain.
        const std::string original = work + "/original-" + text + ".wav";
        std::filesystem::copy_file(WrittenWave(p), original);
        AmplifierChain(p, gain);
        // The result counts blocks: 20000 frames are 8192 + 8192 + 3616, so the last of the three
        // is only partly filled.
        EXPECT_EQ(ProcessOfflineRange(p, 0, p->pi_Size), 3); // 8192-frame blocks
        const auto r = tev::test::RunPythonScript(
            "editing/compare_waves.py",
            {SoxVolume(original, (std::string("sox-") + text + ".wav").c_str(), text), WrittenWave(p), "1"});
        EXPECT_EQ(r.exitCode, 0) << "gain " << text << ": " << r.output;
    }
}

TEST_F(OfflinePluginsTest, ARangeShorterThanABlockChangesOnlyItsFramesAndAnEmptyChainNone)
{
    ProjektInfo* p = FilledWaveProjekt("range.wav", 3000, 2);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    const std::vector<int32_t> before = Values(s);
    CreateOfflineChain(p);
    // An empty chain still runs its one block and counts it, but must hand the values back
    // unchanged.
    EXPECT_EQ(ProcessOfflineRange(p, 0, 3000), 1);
    EXPECT_EQ(Values(s), before);

    // Gain 0 turns every processed frame into zeros, which marks exactly where the range was
    // applied.
    AmplifierChain(p, 0.0f);
    EXPECT_EQ(ProcessOfflineRange(p, 1000, 500), 1);
    const std::vector<int32_t> after = Values(s);
    for (size_t i = 0; i < after.size(); ++i) {
        // The values are interleaved in two channels: frame 1000 starts at value 2000, and frame
        // 1500, the first one after the range, at value 3000.
        const bool inside = i >= 2000 && i < 3000;
        ASSERT_EQ(after[i], inside ? 0 : before[i]) << i;
    }
}

TEST_F(OfflinePluginsTest, ThePreviewIsHeardWithoutChangingTheProject)
{
    ProjektInfo* p = FilledWaveProjekt("preview.wav", 3000, 2);
    ProjektInfo* other = FilledWaveProjekt("other.wav", 3000, 2);
    ASSERT_NE(p, nullptr);
    AmplifierChain(p, 0.5f);
    std::vector<int16_t> played = {1000, -2000, 300, 32767};
    const std::vector<int16_t> original = played;
    // Rounding shows in the last value: 32767 * 0.5 = 16383.5 becomes 16384.
    const std::vector<int16_t> halved = {500, -1000, 150, 16384};

    PreviewOfflineBuffer(p, played.data(), 2, 2); // the editor does not preview yet
    EXPECT_EQ(played, original);
    SetOfflinePreview(true);
    // The chain was created for p, so the buffer of another project passes through untouched even
    // with the preview on.
    PreviewOfflineBuffer(other, played.data(), 2, 2); // another project plays
    EXPECT_EQ(played, original);
    // This call goes through the services table and not straight to the function, so it also
    // checks that the table is wired to the preview.
    GetEditingServices().PreviewOfflineBuffer(p, played.data(), 2, 2);
    EXPECT_EQ(played, halved);
    EXPECT_EQ(ProcessOfflineRange(p, 0, 0), 0); // nothing applied to the project
    // Closing the chain has to switch the preview off as well; nothing else in this test does so.
    CloseOfflineChain();
    EXPECT_FALSE(IsOfflinePreviewOn());
}

TEST_F(OfflinePluginsTest, TheEditorsChainIsAppliedToTheWaveProjectAndKeptForTheNextEditor)
{
    ASSERT_GE(GetDxPluginHost().IndexOfName("Simple Delay Line"), 0) << "the ladspa-sdk package is not installed";
    ProjektInfo* p = FilledWaveProjekt("voice.wav", 20000, 2);
    ASSERT_NE(p, nullptr);
    const std::string original = work + "/original.wav";
    std::filesystem::copy_file(WrittenWave(p), original);
    auto insert = [](CDirectEdDlg& editor, const char* name) {
        // The list selection uses the host's index, so the list box must show the plug-ins in the
        // host's order. The command message then stands for a click on the insert button.
        static_cast<CListBox*>(editor.GetDlgItem(IDC_PLUGIN_INSTALLED))->SetCurSel(GetDxPluginHost().IndexOfName(name));
        editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLUGIN_INSERT, BN_CLICKED));
    };
    bool previewed = false;
    {
        // Half the level, then 10 ms later and fully wet.
        tev::test::DialogSteps steps("Plugin DirectX", {[&](HWND dialog) {
                                         auto* editor = static_cast<CDirectEdDlg*>(CWnd::FromHandlePermanent(dialog));
                                         EXPECT_FALSE(editor->GetDlgItem(IDC_PLUGIN_MONO)->IsWindowVisible());
                                         EXPECT_TRUE(editor->GetDlgItem(IDC_PLUGIN_PREVIEW)->IsWindowVisible());
                                         // Read while the editor is open, since the preview is
                                         // expected to be off again once the command returns. The
                                         // test never switches it on itself.
                                         previewed = IsOfflinePreviewOn();
                                         insert(*editor, "Mono Amplifier");
                                         insert(*editor, "Simple Delay Line");
                                         // The editor works on the shared offline chain, so the
                                         // controls can be set there directly, but not before both
                                         // plug-ins are inserted.
                                         FilterGraph* chain = GetOfflineChain();
                                         chain->Plugin(0)->plugin->SetControl(0, 0.5f);
                                         chain->Plugin(1)->plugin->SetControl(0, 0.01f);
                                         chain->Plugin(1)->plugin->SetControl(1, 1.0f);
                                         tev::test::Screenshot(dialog, "offline-plugin-editor");
                                         // Posted and not sent, so the dialog handles OK from its
                                         // own message loop after this step has returned.
                                         editor->PostMessage(WM_COMMAND, IDOK);
                                     }});
        // The call is modal and returns after the step above has closed the editor. 20000 frames
        // again make three blocks.
        EXPECT_EQ(ProcessWaveProjectWithPlugins(p), 3);
        EXPECT_EQ(steps.opened, 1);
    }
    EXPECT_TRUE(previewed);
    EXPECT_FALSE(IsOfflinePreviewOn());
    const std::string expected = work + "/sox.wav";
    // The delay is given once per channel. It lengthens sox's output, so trim cuts it back to
    // 20000 samples, the length the project keeps.
    ASSERT_TRUE(
        loader::Run({"sox", "-D", original, expected, "vol", "0.5", "delay", "0.01", "0.01", "trim", "0", "20000s"}));
    const auto r = tev::test::RunPythonScript("editing/compare_waves.py", {expected, WrittenWave(p), "1"});
    EXPECT_EQ(r.exitCode, 0) << r.output;

    // The next editor starts from that chain; Cancel closes the chain and
    // leaves the project alone.
    SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    // Taken after the first run, so Cancel is measured against the processed wave and not the
    // original one.
    const std::vector<int32_t> before = Values(s);
    std::vector<std::string> rows;
    {
        tev::test::DialogSteps steps("Plugin DirectX", {[&](HWND dialog) {
                                         auto* editor = static_cast<CDirectEdDlg*>(CWnd::FromHandlePermanent(dialog));
                                         // The rows are read before anything is inserted, so they
                                         // can only come from the chain kept since the first
                                         // editor.
                                         rows = editor->ChainRows();
                                         editor->PostMessage(WM_COMMAND, IDCANCEL);
                                     }});
        EXPECT_EQ(ProcessWaveProjectWithPlugins(p), 0);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Mono Amplifier", "Simple Delay Line"}));
    EXPECT_EQ(GetOfflineChain(), nullptr);
    EXPECT_EQ(Values(s), before);
}

} // namespace
} // namespace editing
