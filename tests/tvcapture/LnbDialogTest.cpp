// The LNB configuration of a satellite tuner, opened as the device dialog of
// its controller: the frequencies and spectral inversion go into every
// transponder, the further LNBs keep the satellite chosen for them.
#include "tests/support/DialogScripts.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/BdaTunerFixture.h"

#include "tvcapture/BDAAdvanced.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace tev::test;

// A satellite tuner with two transponders that share one tuning block except for the frequency, so
// a value written to only one of them by the dialog would show. The parent window is created
// without being made visible.
class LnbDialogTest : public BdaTunerFixture {
protected:
    void SetUp() override
    {
        BdaTunerFixture::SetUp();
        InstalledSkin::LinkSkin(SourceDir() + "/resources/skin", Root("prog/Bitmaps"));
        RegisterSkinnedControlClasses();
        // Written before the tuner is opened; the dialog is later expected to show this 1 as its
        // item 2.
        GetProgramIniAccess()->WriteIniText("VCR", "DVBS_Inversion", "1");
        Open(DVB_NETWORK_S, DVB_NETWORK_S);
        controller->SetUseDefaultTuningValues(true);
        ASSERT_EQ(controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0), S_OK);
        for (int32_t frequency : {11954000, 12188000}) {
            auto transponder = std::make_unique<DVB_STREAM_INFO>();
            // Copies the whole current tuning, LNB values included, and then replaces only the
            // frequency. SetupPreview therefore has to come first.
            transponder->tuning = controller->currentTuning;
            transponder->tuning[TUNE_FREQUENCY] = frequency;
            controller->transponders.push_back(std::move(transponder));
        }
        parent.CreateEx(0, nullptr, "tuner", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr);
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        BdaTunerFixture::TearDown();
    }
    // CB_SETCURSEL does not send CBN_SELCHANGE to the parent, so the notification is sent by hand;
    // without it the dialog would not learn of the choice.
    static void Choose(HWND dialog, int comboId, int index)
    {
        HWND combo = GetDlgItem(dialog, comboId);
        SendMessage(combo, CB_SETCURSEL, WPARAM(index), 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), LPARAM(combo));
    }
    CWnd parent;
};

// In the useLnb fields -1 means off and other values are the index of a satellite in the list. The
// three start values differ, so a mix-up between the LNBs would be noticed; the fourth is not
// touched in the dialog and has to keep its 3.
TEST_F(LnbDialogTest, ApplyPutsTheFrequenciesIntoEveryTransponderAndKeepsTheChosenSatellites)
{
    controller->useLnb2 = -1;
    controller->useLnb3 = 1;
    controller->useLnb4 = 3;
    std::string shown[3], satellites;
    bool secondOff = false, thirdOn = false, thirdIndex = false, secondOnAfterCheck = false;
    int inversion = -1;
    // The steps run while ShowDeviceDialog has the dialog open, so they are set up before that
    // call and store what they see in the locals above for checking afterwards.
    DialogSteps steps("Configurazione LNB", {[&](HWND dialog) {
                          shown[0] = DlgItemText(dialog, IDC_LNB_HIGH_OSCILLATOR);
                          shown[1] = DlgItemText(dialog, IDC_LNB_SWITCH);
                          shown[2] = DlgItemText(dialog, IDC_LNB_LOW_OSCILLATOR);
                          inversion = int(SendMessage(GetDlgItem(dialog, IDC_LNB_INVERSION), CB_GETCURSEL, 0, 0));
                          secondOff = !IsWindowEnabled(GetDlgItem(dialog, IDC_LNB_SATELLITE_SECOND)) &&
                                      IsDlgButtonChecked(dialog, IDC_LNB_USE_SECOND) == BST_UNCHECKED;
                          thirdOn = IsWindowEnabled(GetDlgItem(dialog, IDC_LNB_SATELLITE_THIRD)) &&
                                    IsDlgButtonChecked(dialog, IDC_LNB_USE_THIRD) == BST_CHECKED;
                          thirdIndex = SendMessage(GetDlgItem(dialog, IDC_LNB_SATELLITE_THIRD), CB_GETCURSEL, 0, 0) ==
                                       1;
                          satellites = DlgItemText(dialog, IDC_LNB_SATELLITE_THIRD);
                          // The second LNB on a satellite, the third off, new frequencies and inversion.
                          Choose(dialog, IDC_LNB_SATELLITE_SECOND, 2);
                          // The click enables the second satellite list, and the choice of 0 after
                          // it replaces the earlier 2, so useLnb2 ends as 0. The third is switched
                          // off first, so its later choice of 2 must not arrive and useLnb3
                          // becomes -1.
                          ClickDlgItem(dialog, IDC_LNB_USE_SECOND);
                          secondOnAfterCheck = IsWindowEnabled(GetDlgItem(dialog, IDC_LNB_SATELLITE_SECOND)) != FALSE;
                          Choose(dialog, IDC_LNB_SATELLITE_SECOND, 0);
                          ClickDlgItem(dialog, IDC_LNB_USE_THIRD);
                          Choose(dialog, IDC_LNB_SATELLITE_THIRD, 2); // off: not taken
                          SetDlgItemText(dialog, IDC_LNB_LOW_OSCILLATOR, "9700000");
                          SetDlgItemText(dialog, IDC_LNB_HIGH_OSCILLATOR, "10650000");
                          Choose(dialog, IDC_LNB_INVERSION, 3);
                          Screenshot(dialog, "lnb_configuration");
                          ClickDlgItem(dialog, IDOK);
                      }});
    EXPECT_EQ(controller->ShowDeviceDialog(parent.GetSafeHwnd(), 1), 0);
    // If the dialog never opened, the values below would still be the initial ones, so the test
    // ends here.
    ASSERT_EQ(steps.opened, 1);
    EXPECT_EQ(shown[0], "10600000");
    EXPECT_EQ(shown[1], "11700000");
    EXPECT_EQ(shown[2], "9750000");
    EXPECT_EQ(inversion, 2) << "spectral inversion 1 shows as its item 2";
    EXPECT_TRUE(secondOff);
    EXPECT_TRUE(thirdOn);
    EXPECT_TRUE(thirdIndex);
    EXPECT_TRUE(secondOnAfterCheck);
    EXPECT_EQ(satellites, "Hotbird 13.0E");

    EXPECT_EQ(controller->useLnb2, 0);
    EXPECT_EQ(controller->useLnb3, -1);
    EXPECT_EQ(controller->useLnb4, 3);
    // The switch frequency was left alone in the dialog and stays 11700000. The inversion list is
    // one ahead of the stored value, so item 3 is stored as 2.
    for (const auto& transponder : controller->transponders) {
        SCOPED_TRACE(transponder->tuning[TUNE_FREQUENCY]);
        EXPECT_EQ(transponder->tuning[TUNE_LNB_LOW], 9700000);
        EXPECT_EQ(transponder->tuning[TUNE_LNB_HIGH], 10650000);
        EXPECT_EQ(transponder->tuning[TUNE_LNB_SWITCH], 11700000);
        EXPECT_EQ(transponder->tuning[TUNE_INVERSION], 2);
    }
    EXPECT_EQ(controller->transponders[1]->tuning[TUNE_FREQUENCY], 12188000) << "the frequency is the transponder's";
}

// The changes are made in the dialog before it is cancelled, so they must be dropped.
// ShowDeviceDialog returns 0 here just as after OK; its result does not tell the two apart.
TEST_F(LnbDialogTest, CancelLeavesEverythingAndOtherFlagsShowNothing)
{
    controller->useLnb3 = 1;
    const DvbTuningBlock before = controller->transponders[0]->tuning;
    DialogSteps steps("Configurazione LNB", {[&](HWND dialog) {
                          ClickDlgItem(dialog, IDC_LNB_USE_THIRD);
                          SetDlgItemText(dialog, IDC_LNB_LOW_OSCILLATOR, "9000000");
                          ClickDlgItem(dialog, IDCANCEL);
                      }});
    EXPECT_EQ(controller->ShowDeviceDialog(parent.GetSafeHwnd(), 1), 0);
    EXPECT_EQ(steps.opened, 1);
    EXPECT_EQ(controller->useLnb3, 1);
    EXPECT_EQ(controller->transponders[0]->tuning, before);
    // With 0 or 2 the call fails without opening a dialog, which is why the opened count still
    // stands at 1 afterwards.
    EXPECT_EQ(controller->ShowDeviceDialog(parent.GetSafeHwnd(), 0), E_FAIL);
    EXPECT_EQ(controller->ShowDeviceDialog(parent.GetSafeHwnd(), 2), E_FAIL) << "a tuner has no capture pin";
    EXPECT_EQ(steps.opened, 1);
}

} // namespace
