// The recorder's own use of the remote control: its settings offer the key
// maps of the key-map folder by their names, the chosen one is loaded at
// once, and entering recorder mode loads the stored one and sends the
// receivers' input to the recorder.
#include "tvrecorder/Recorder.h"
#include "tvrecorder/VideoRecorderSettingsDlg.h"
#include "tests/support/RecorderFixture.h"

#include "core/SpecialFolders.h"
#include "shell/UsageCounters.h"
#include "tests/support/DialogSteps.h"

#include "editing/MaintenanceServices.h"
#include "listeners/TvRecorderServices.h"
#include "maintenance/MaintenanceInstall.h"
#include "maintenance/RemoteControlKeyMap.h"
#include "maintenance/SimulatedRemote.h"
#include "platform/user/Messages.h"
#include "platform/user/RawInput.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// Apart from its type this map has one key, Enter on key code 0D. It has no Guide section, so G
// translates to 0 while it is loaded; that 0 is how the tests recognise that this map, and not the
// living-room one, is in force.
constexpr const char* kKeyboardMap =
    "[Main]\nType=REMOTE_TYPE_INFRARED\n[Enter]\nMessage=WM_KEYDOWN\nMessageParam=0D\n";
// Guide from the keyboard's G, Play from the code of report bytes 1 and 3.
constexpr const char* kLivingRoomMap =
    "[Main]\nType=REMOTE_TYPE_INFRARED\nLowWordValue=3\nHighWordValue=1\n"
    "[Guide]\nMessage=WM_KEYDOWN\nMessageParam=47\n"
    "[Play]\nMessage=WM_INPUT\nMessageParam=1234\n";
// The command numbers the translation returns for the sections [Guide] and [Play] of the
// living-room map. A key without a section in the loaded map gives 0.
constexpr int kGuide = 33;
constexpr int kPlay = 21;

class RecorderRemoteControlTest : public RecorderFixture {
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        folder = GetRemoteControlFolder();
        std::filesystem::create_directories(folder);
        // The names are appended to the folder without a separator, so the folder's path has to
        // end in one.
        WriteFileText(folder + "01_Default_IR.ini", kKeyboardMap);
        WriteFileText(folder + "20_LivingRoom.ini", kLivingRoomMap);
        // A section here is named after a key map's file without its extension and gives the name
        // to show. The first map has no section, so it is offered as plain "01_Default_IR".
        WriteFileText(folder + "translation.ini", "[20_LivingRoom]\nname=Telecomando del salotto\n");
        WriteFileText(folder + "notes.ini", "[Main]\nAuthor=me\n"); // no type: no key map
        // This text would pass as a key map but for its extension, and the link further down leads
        // to a complete map. Each decoy therefore differs from a real key map in a single point.
        WriteFileText(folder + "readme.txt", "[Main]\nType=REMOTE_TYPE_INFRARED\n");
        WriteFileText(dir.Path() / "outside.ini", kKeyboardMap);
        std::filesystem::create_symlink(dir.Path() / "outside.ini", folder + "linked.ini");
        InstallMaintenanceServices();
        InstallRecorderServices();
    }
    void TearDown() override
    {
        // The recorder window goes first, while the remote-control manager and the maintenance
        // services it was opened with are still there; the fixture's own tear-down comes last.
        CloseRecorder();
        GetMaintenanceServices().DestroyRemoteControlManager();
        RemoveMaintenanceServices();
        RecorderFixture::TearDown();
    }
    static int Translate(UINT message, LPARAM value)
    {
        // Asks through the service table, so the answer shows which key map is loaded at this
        // moment. For a key message the value is the key code, for raw input the lParam of the
        // message.
        return GetMaintenanceServices().TranslateRemoteControlInput(int(message), value);
    }

    std::string folder;
};

} // namespace

TEST_F(RecorderRemoteControlTest, TheSettingsOfferTheKeyMapsByTheirNamesAndTheChoiceActsAtOnce)
{
    std::vector<std::pair<std::string, std::string>> offered;
    // Name and file are compared as ordered pairs, so the check covers the order of the offer too:
    // the default map stands before the living-room map.
    for (const RemoteControlPresetFile& preset : ListRemoteControlPresets(folder))
        offered.emplace_back(preset.name, std::filesystem::path(preset.path).filename().string());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"01_Default_IR", "01_Default_IR.ini"}, {"Telecomando del salotto", "20_LivingRoom.ini"}};
    EXPECT_EQ(offered, expected) << "key maps only, by their translated names; no link, no other file";

    MaintenanceServices& m = GetMaintenanceServices();
    // An empty name loads the default map. From here G changes from 0 to 33 as soon as the
    // living-room map is in, because its Guide section names key code 47, which is the hexadecimal
    // code of G.
    ASSERT_TRUE(m.LoadRemoteControlKeyMap(""));
    EXPECT_EQ(Translate(WM_KEYDOWN, 'G'), 0) << "the default map has no Guide key";
    ASSERT_TRUE(m.LoadRemoteControlKeyMap("20_LivingRoom.ini"));
    EXPECT_EQ(Translate(WM_KEYDOWN, 'G'), kGuide);
    EXPECT_FALSE(m.LoadRemoteControlKeyMap("gone.ini"));
    // The file this path leads to exists and holds a complete map, so the refusal can come only
    // from the form of the name.
    EXPECT_FALSE(m.LoadRemoteControlKeyMap("../outside.ini")) << "a name, never a path";
    EXPECT_EQ(Translate(WM_KEYDOWN, 'G'), kGuide) << "a failed load keeps the map";
}

TEST_F(RecorderRemoteControlTest, EnteringRecorderModeLoadsTheStoredKeyMapAndTakesTheReceiversInput)
{
    app->WriteIniText("VCR", "RemoteControlPreset", "20_LivingRoom.ini");
    // The default map is loaded on purpose although the ini already names the other one. A G that
    // gives 33 further down therefore proves that entering recorder mode did the loading.
    ASSERT_TRUE(GetMaintenanceServices().LoadRemoteControlKeyMap(""));
    ClearRawInputRegistrations();
    CSimulatedRemote remote;
    // The map takes byte 1 as the high and byte 3 as the low part of the code: 0x12 and 0x34 give
    // 0x1234, the value of its Play section. Bytes 0 and 2 play no part.
    EXPECT_FALSE(remote.SendHidReport({0x00, 0x12, 0xFF, 0x34})) << "no window takes the receiver's input yet";

    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(Translate(WM_KEYDOWN, 'G'), kGuide) << "the stored key map";
    ASSERT_TRUE(remote.SendHidReport({0x00, 0x12, 0xFF, 0x34}));
    MSG msg{};
    // The report arrives as a posted WM_INPUT, whose number is 0xFF. Its lParam stands for the
    // report, so it is passed on to the translation unchanged.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_INPUT, WM_INPUT, PM_REMOVE));
    EXPECT_EQ(Translate(0xFF, msg.lParam), kPlay);
}

// The settings' key-map choice: one that loads is stored and counted once on
// OK; one that no longer loads leaves the stored choice and counts nothing.
TEST_F(RecorderRemoteControlTest, TheSettingsStoreAndCountOnlyAKeyMapThatLoads)
{
    UseRecordFolder();
    SwitchToRecorderMode();
    CRecorder* recorder = GetRecorderWindow();
    ASSERT_NE(recorder, nullptr);
    app->WriteIniText("VCR", "RemoteControlPreset", "01_Default_IR.ini");
    CCRMSession::Reset();
    CCRMSession::SetCollectionAllowed(true);
    // Lists a counter's name as many times as it was counted. A choice counted twice would show up
    // as two equal names and fail the comparison with a list of one.
    const auto counted = [] {
        std::vector<std::string> names;
        for (const auto& [key, counter] : CCRMSession::Counters())
            for (int i = 0; i < counter.count && counter.group == "REMOTE_CONTROL_PRESETS"; ++i)
                names.push_back(counter.name);
        return names;
    };
    const auto stored = [] {
        char name[260] = {};
        GetProgramIniAccess()->ReadIniText("VCR", "RemoteControlPreset", "", name, sizeof name);
        return std::string(name);
    };
    const std::string livingRoom = folder + "20_LivingRoom.ini";
    // The failing round comes first: the file is removed with the dialog already open, so the list
    // still offers a map that can no longer be loaded. The file is written again at the end of
    // that round for the second one.
    for (const bool present : {false, true}) {
        std::string storedBeforeOk;
        DialogSteps settings("Impostazioni: videoregistratore", {[&](HWND dialog) {
                                 if (!present)
                                     std::filesystem::remove(livingRoom);
                                 // CB_SELECTSTRING does not tell the dialog of the new selection,
                                 // so the CBN_SELCHANGE a user's click would cause is sent by
                                 // hand.
                                 HWND combo = ::GetDlgItem(dialog, IDC_VRSET_REMOTE_PRESET);
                                 ::SendMessage(combo, CB_SELECTSTRING, WPARAM(-1), LPARAM("Telecomando del salotto"));
                                 ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_VRSET_REMOTE_PRESET, CBN_SELCHANGE),
                                               LPARAM(combo));
                                 // Read before OK is pressed, because the choice is stored as soon
                                 // as the map has loaded, while the count is looked at after the
                                 // dialog has gone. The Cancel posted last ends a dialog that OK
                                 // left open.
                                 storedBeforeOk = stored();
                                 ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                                 ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                             }});
        CVideoRecorderSettingsDlg dialog(recorder);
        dialog.m_pRecorder = recorder;
        dialog.DoModal();
        EXPECT_EQ(settings.opened, 1);
        if (present) {
            EXPECT_EQ(storedBeforeOk, "20_LivingRoom.ini") << "stored once loaded";
            EXPECT_EQ(counted(), std::vector<std::string>{"20_LivingRoom.ini_MENU"});
        } else {
            EXPECT_EQ(storedBeforeOk, "01_Default_IR.ini") << "a map that does not load is not stored";
            EXPECT_TRUE(counted().empty());
            WriteFileText(livingRoom, kLivingRoomMap);
        }
    }
    CCRMSession::Reset();
}
