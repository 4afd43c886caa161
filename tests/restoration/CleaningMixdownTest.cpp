// An object cleaned through the audio cleaning dialog and mixed down as the
// user does: an equalizer preset chosen on its page and kept with OK lifts
// its band in the mixdown, as numpy measures it against a plain one.
#include "restoration/cleaning/AudioCleaningDialog.h"
#include "restoration/cleaning/EqualizerPage.h"

#include "DialogScripts.h"
#include "EffectMixdownFixture.h"
#include "InstalledSkin.h"
#include "ToneArrangement.h"
#include "tests/gui/fixture/ControlFixture.h"

#include "audio/Mixdown.h"
#include "model/Undo.h"
#include "restoration/RestorationEngines.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The restoration services are installed after the base fixture is set up and removed before it is
// torn down, so they exist only while the base fixture does.
class CleaningMixdownTest : public EffectMixdownFixture {
protected:
    void SetUp() override
    {
        EffectMixdownFixture::SetUp();
        InstallRestorationServices();
    }
    void TearDown() override
    {
        RemoveRestorationServices();
        EffectMixdownFixture::TearDown();
    }
};

} // namespace

TEST_F(CleaningMixdownTest, AnEqualizerPresetKeptWithOkLiftsItsBand)
{
    constexpr int32_t kFrames = 44100;
    ToneArrangement a(1, 44100, kFrames);
    NewList(&a.project.pi_UndoPIList, &a.project.pi_UndoPICount); // OK takes an undo snapshot
    PlayListEntry* object = a.AddTone(0, 0, kFrames, 1000.0, 3000.0);
    object->ple_EndSample = object->ple_OrigEndSample = kFrames;
    const std::string plain = temp / "plain.wav", cleaned = temp / "cleaned.wav";
    // The plain file has to be written before the dialog runs, because the dialog changes this
    // same object and there would be no untouched sound left to compare with.
    ASSERT_EQ(MixdownToWaveFile(&a.project, plain.c_str(), kFrames, false, -1), 1);

    tev::test::TempDir skinFolder;
    InstalledSkin skin{skinFolder.Path()};
    tev::test::RecordingParent window{0, 0, 1000, 700};
    tev::test::Scripted<CDlgAudioCleaning> dialog(&window);
    dialog.m_pProject = &a.project;
    dialog.m_pObject = object;
    dialog.script = [](tev::test::Scripted<CDlgAudioCleaning>& d) {
        CACEqualizer& page = *d.m_pEqualizer;
        CAudioEffect* eq = page.m_pEqualizer;
        ASSERT_NE(eq, nullptr);
        // After the equalizer's own presets.
        eq->AddPreset(0, "Voice", {0, 0, 0, 0, 0, 12, 0, 0, 0, 0});
        // The preset was added behind the page's back, so the page is handed its effect again
        // before the new entry, the last in the list, is chosen.
        page.SetEffect(eq);
        page.m_PresetCombo.SetCurSel(eq->GetPresetCount(0) - 1);
        // Setting a selection from code sends no CBN_SELCHANGE, so the notification a user's
        // choice would cause is sent by hand.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ACE_PRESET, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(page.m_PresetCombo.GetSafeHwnd()));
        d.OnOK();
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(MixdownToWaveFile(&a.project, cleaned.c_str(), kFrames, false, -1), 1);
    // The first quarter of the samples is left out, so the start of the sound does not count. The
    // level ratio is printed in whole decibels: 12 stands for a cleaned sound about 3.98 times as
    // strong as the plain one.
    const auto r = tev::test::RunCommand(
        {"/usr/bin/python3", "-c",
         "import sys, wave, numpy as np\n"
         "def rms(p):\n"
         "    w = wave.open(p); x = np.frombuffer(w.readframes(w.getnframes()), '<i2').astype(float)\n"
         "    x = x[len(x) // 4:]\n"
         "    return np.sqrt(np.mean(x * x))\n"
         "print(round(20 * np.log10(rms(sys.argv[2]) / rms(sys.argv[1]))))\n",
         plain, cleaned});
    EXPECT_EQ(r.output, "12\n") << "the 1 kHz band's gain in dB";
    // The object's effects are needed until the second mixdown is written, so they are freed here
    // and not right after the dialog.
    FreeObjectAudioChain(object);
    DeleteAllUndoProjekte(&a.project);
}
