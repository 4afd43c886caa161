// A movie exported through the document's export command: the quick
// configuration dialog comes up, is answered as a user would, the progress
// runs, and ffprobe reads back the file the dialog's choices describe.
#include "ArrangementBuilder.h"
#include "DialogScripts.h"
#include "DialogControls.h"
#include "DialogSteps.h"
#include "ExportFixture.h"

#include "core/SettingsServices.h"
#include "export/ExportConfigEasy.h"
#include "export/ExportQuickConfDlg.h"
#include "export/ExportTypeSwitch.h"
#include "export/ModuleHost.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "listeners/ExportServices.h"
#include "listeners/VideoServices.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include "TestSupport.h"

namespace {

// Dialog, engine and test meet through process-wide service pointers. SetUp fills them, and
// TearDown clears the function pointers and the module folder before the base fixture goes, so
// that no hook of this test is left for the next one.
class QuickExportEndToEndTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        RegisterSkinnedControlClasses();
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
        GetVideoServices().GetVideoFrameFromPhysicalPI = &GreyFrame;
        // The earlier file is written straight into this folder before the command runs, so the
        // directory has to exist on disk by then.
        g_exportFolder = temp / "exports";
        std::filesystem::create_directories(g_exportFolder);
        GetSettingsServices().GetPathSetting = &ExportFolderSetting;
        InstallExportConfigServices();
        InstallQuickConfigDialog();
    }
    void TearDown() override
    {
        GetExportServices().RunQuickConfiguration = nullptr;
        GetExportServices().ResolveEasyRecord = nullptr;
        GetSettingsServices().GetPathSetting = nullptr;
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        SetModuleLibraryFolder(nullptr);
        ExportFixture::TearDown();
    }
};

TEST_F(QuickExportEndToEndTest, TheExportCommandRunsTheDialogAndWritesWhatItShowed)
{
    ArrangementBuilder b(1);
    b.Add(0, 0, 96000, MF_VIDEO)->ple_VideoFXFlags[0] = 0; // 2 s at 48 kHz
    // The movie ends where its one object ends, so nothing follows the clip: 96000 samples at 48
    // kHz are the 2.0 seconds ffprobe has to report.
    b.vip->pi_Size = 96000;
    b.vip->pi_FrameRate = 25.0;
    const std::string target = std::string(g_exportFolder) + "/quick.mpg";
    // An earlier file stays until the export writes over it.
    tev::test::WriteFileText(target, "an earlier export");
    // The dialog step fills these by reference while the window exists. They are checked after the
    // command has returned, when the controls can no longer be read.
    std::string size, rate, before, shownRate, description;
    std::vector<std::string> cutTexts;
    int shown = 0, offered = 0, listRows = 0;
    bool sizeBoxEnabled = false;
    tev::test::DialogSteps steps("Esportazione video", {[&](HWND w) {
                                     ++shown;
                                     tev::test::Screenshot(w, "quick-export-end-to-end");
                                     cutTexts = tev::test::CutTexts(w);
                                     // The user picks another frame size of the module's.
                                     HWND sizes = GetDlgItem(w, IDC_QEX_SIZE);
                                     // Read before the loop below moves the selection, because the
                                     // later check compares the user's size with this one.
                                     before = Selected(w, IDC_QEX_SIZE);
                                     offered = int(SendMessage(sizes, CB_GETCOUNT, 0, 0));
                                     sizeBoxEnabled = IsWindowEnabled(sizes);
                                     // Both rectangles are in screen coordinates, and the dropped
                                     // one includes the open list, so the difference of their
                                     // bottoms is the height of the list.
                                     RECT closed{}, open{};
                                     GetWindowRect(sizes, &closed);
                                     SendMessage(sizes, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&open));
                                     const LRESULT row = SendMessage(sizes, CB_GETITEMHEIGHT, 0, 0);
                                     // With rows of 20 pixels, a list reaching 100 pixels below
                                     // the closed box shows 5 rows. The lower limit of 1 keeps a
                                     // zero or failed row height from dividing by zero or turning
                                     // the sign.
                                     listRows = int((open.bottom - closed.bottom) / std::max<LRESULT>(row, 1));
                                     // Stops at the first entry whose text is neither the old size
                                     // nor empty. If there is none, the last entry stays selected.
                                     for (int i = 0; i < offered; ++i) {
                                         SendMessage(sizes, CB_SETCURSEL, WPARAM(i), 0);
                                         if (Selected(w, IDC_QEX_SIZE) != before && Selected(w, IDC_QEX_SIZE) != "")
                                             break;
                                     }
                                     // CB_SETCURSEL sends no notification to the parent, so
                                     // CBN_SELCHANGE is sent by hand; without it the dialog would
                                     // not learn of the choice.
                                     SendMessage(w, WM_COMMAND, MAKEWPARAM(IDC_QEX_SIZE, CBN_SELCHANGE),
                                                 reinterpret_cast<LPARAM>(sizes));
                                     // Read after the notification, so a handler that puts the old
                                     // size back is noticed.
                                     size = Selected(w, IDC_QEX_SIZE);
                                     // The bit rate with the audio part, then the user's lower one.
                                     shownRate = Text(w, IDC_QEX_BITRATE);
                                     SetDlgItemText(w, IDC_QEX_BITRATE, "2224");
                                     // Setting the text moves no focus, so the leaving of the
                                     // field is reported by hand before the description is read.
                                     SendMessage(w, WM_COMMAND, MAKEWPARAM(IDC_QEX_BITRATE, EN_KILLFOCUS),
                                                 reinterpret_cast<LPARAM>(GetDlgItem(w, IDC_QEX_BITRATE)));
                                     description = Text(w, IDC_QEX_DESCRIPTION);
                                     rate = Selected(w, IDC_QEX_RATE);
                                     SetDlgItemText(w, IDC_QEX_TARGET, target.c_str());
                                     // Queued before the click, since SendMessage comes back only
                                     // when the click has been handled, and the target already
                                     // exists at that point.
                                     sink.QueueAnswer(1); // "Sovrascrivi"
                                     SendMessage(GetDlgItem(w, IDOK), BM_CLICK, 0, 0);
                                     // Posted rather than sent, so it waits until this step has
                                     // returned. A dialog that OK did not close then gets a cancel
                                     // instead of waiting for input.
                                     PostMessage(w, WM_COMMAND, IDCANCEL, 0);
                                 }});
    EXPECT_EQ(OnExportCommand(b.vip, EXPORT_COMMAND_FIRST - 1 + 46, 0), S_OK);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(cutTexts, std::vector<std::string>()) << "each check box and label shows its whole text";
    EXPECT_TRUE(sizeBoxEnabled);
    EXPECT_GT(offered, 1);
    EXPECT_GE(listRows, 5) << "the open list shows several sizes";
    EXPECT_NE(size, before) << "the size the user picked stays picked";
    EXPECT_EQ(shownRate, "6224") << "6000 kbit/s of video and 224 of audio";
    // The user typed 2224 in total; less the 224 of audio, that leaves 2000 for the video.
    EXPECT_NE(description.find("2000 kbit/s"), std::string::npos) << description;
    EXPECT_NE(description.find(" kByte"), std::string::npos) << "the estimated size: " << description;
    int percents = 0, questions = 0;
    for (const UiEvent& e : sink.Events()) {
        percents += e.kind == UiEventKind::ProgressPercent;
        questions += e.kind == UiEventKind::TwoButtons && e.firstButton == "Sovrascrivi";
    }
    EXPECT_EQ(questions, 1);
    EXPECT_GT(percents, 0) << "the export's progress reaches the UI sink";
    // The earlier text file has the same path, so existence proves little. The codec and the size
    // read back below show that the export replaced it.
    ASSERT_TRUE(std::filesystem::exists(target));
    // The output format gives plain key=value lines without section marks, which the searches
    // below depend on.
    const auto probe = tev::test::RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                              "stream=codec_name,width,height,r_frame_rate:format=duration", "-of",
                                              "default=nw=1", target});
    ASSERT_EQ(probe.exitCode, 0) << probe.output;
    EXPECT_NE(probe.output.find("codec_name=mpeg2video"), std::string::npos) << probe.output;
    // The size text is cut at the x: "720x576" would give "width=720" and "height=576". Anything
    // after the height in the list entry would end up in the search too.
    const size_t x = size.find('x');
    ASSERT_NE(x, std::string::npos) << size;
    EXPECT_NE(probe.output.find("width=" + size.substr(0, x)), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("height=" + size.substr(x + 1)), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("r_frame_rate=25/1"), std::string::npos) << rate << "\n" << probe.output;
    const size_t at = probe.output.find("duration=");
    ASSERT_NE(at, std::string::npos);
    // The 9 skips "duration=", and stod stops at the line's end. The tolerance of 0.1 seconds is
    // two and a half frames at 25 frames a second.
    EXPECT_NEAR(std::stod(probe.output.substr(at + 9)), 2.0, 0.1);
}

} // namespace
