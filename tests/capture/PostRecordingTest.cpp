// After a recording: the take folder of each recording, the takes written
// for a clip with and without a scene cut, and the options dialog's
// enabling rules and the bits its OK writes.
#include "capture/CaptureOptions.h"
#include "capture/PostRecording.h"

#include "tests/support/ArrangementBuilder.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/InstalledSkin.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/MediaClips.h"
#include "tests/support/RequesterFixture.h"

#include "ResourceIds.h"
#include "core/HeadlessUiSink.h"
#include "editing/AddFile.h"
#include "editing/EditingInstall.h"
#include "listeners/ViewServices.h"
#include "shell/WorkFolders.h"
#include "video/SceneCutMarkers.h"

#include "core/PathNames.h"
#include "platform/user/ComboBox.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// Two parts of the work after a recording are exercised here: the takes written to disk and the
// options dialog that controls them. The folder name test calls MakeTakeFolderName directly, while
// TakesTest puts clips into an arrangement, runs SaveScenesAsTakes and inspects the resulting
// files. OptionsDialog stores flags in the settings, runs the modal dialog with a scripted step,
// and reads the settings again once it has closed. That order matters, because the dialog takes
// its state from the settings on opening and writes it on OK.
TEST(TakeFolderName, NumberedPastTheLastFreeNameAndAlwaysOneComponentInsideTheTakeFolder)
{
    TempDir dir;
    const std::string takes = dir / "Take";
    fs::create_directories(takes);
    const std::string first = MakeTakeFolderName(takes, "Registra.zqv");
    EXPECT_EQ(first, takes + "/Registra");
    // The function only proposes a path. The folder has to be created here for the second call to
    // find the name in use and go on to 001.
    fs::create_directory(first);
    EXPECT_EQ(MakeTakeFolderName(takes, "Registra.zqv"), takes + "/Registra001");
    // Every three-digit number is taken, from 001 to 999. The next name grows to four digits
    // instead of starting again or returning a used folder.
    for (int i = 1; i <= 999; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Registra%03d", i);
        fs::create_directory(fs::path(takes) / name);
    }
    EXPECT_EQ(MakeTakeFolderName(takes, "Registra"), takes + "/Registra1000") << "never a folder in use";

    for (const char* unsafe : {"../../etc/passwd.avi", "a/b\\c.zqv", "..", "", "/", "."}) {
        SCOPED_TRACE(unsafe);
        const fs::path made = MakeTakeFolderName(takes, unsafe);
        // The parent check catches names that would nest a folder or climb out by several steps. A
        // plain ".." would still have the take folder as its parent path, which is why the file
        // name is compared separately.
        EXPECT_EQ(made.parent_path(), fs::path(takes));
        EXPECT_NE(made.filename(), "..");
        EXPECT_TRUE(IsPathInsideFolder(made.c_str(), takes.c_str()));
    }
    // Without a take folder there is no place to propose, so the answer is empty and not a
    // relative path.
    EXPECT_EQ(MakeTakeFolderName("", "Registra"), "");
}

// Prepares the loader fixture, the editing services and a take folder setting below the test's
// directory. The services are installed after the base SetUp and removed before the base TearDown,
// so they exist only while the base fixture is up. The take folder itself is not created here.
class TakesTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallEditingServices();
        takes = dir / "Take";
        ASSERT_EQ(SetPathSetting(kWorkFolderTakes, nullptr, takes.c_str(), 0), S_OK);
    }
    void TearDown() override
    {
        RemoveEditingServices();
        LoaderTest::TearDown();
    }
    PlayListEntry* AddClip(ArrangementBuilder& b, const char* name)
    {
        MediaClip clip = ContainerClips()[0];
        clip.name = name;
        const std::string path = MakeClip(dir / "media", clip);
        // EXPECT is used because ASSERT returns without a value and can't stand in a function that
        // returns one. Callers therefore check the returned entry for null before using it.
        EXPECT_FALSE(path.empty());
        return AddFileToArrangement(path.c_str(), path.c_str(), 0, ENDLESS, b.vip, 2, 1, 0, 0, -1);
    }
    // The chunk lines of a written take, as the independent reader sees them.
    std::string Dump(const fs::path& take)
    {
        const CommandResult r = RunPythonScript("support/dump_riff.py", {take.string(), "QOWA"});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
    std::string takes;
};

TEST_F(TakesTest, EachSceneOfAClipIsATakeAndAClipWithoutCutsIsOneTake)
{
    ArrangementBuilder b(4);
    b.vip->pi_Periods = 48000;
    PlayListEntry* cut = AddClip(b, "Registra.avi");
    ASSERT_NE(cut, nullptr);
    // One marker halfway between the clip's start and end splits it into two scenes, which is
    // where the two expected takes come from.
    const int32_t middle = (cut->ple_StartSample + cut->ple_EndSample) / 2;
    ASSERT_NE(AddCallbackMarker(cut->ple_PI, middle, SceneCutRecord{}), nullptr);
    // The counter is static so that a lambda without captures can reach it. It is set to 0
    // separately because a static is initialized only once, even when the test is repeated in one
    // process.
    static int redraws;
    redraws = 0;
    GetViewServices().RedrawArrangement = [](ProjektInfo*, int) { ++redraws; };
    SaveScenesAsTakes(b.vip, {cut}, false, true);
    // The view services outlive this call, so the handler is taken out again. The second save
    // below then runs without one.
    GetViewServices().RedrawArrangement = nullptr;
    EXPECT_EQ(redraws, 1) << "the movie is drawn again after its takes";

    std::vector<fs::path> written;
    for (const auto& f : fs::directory_iterator(fs::path(takes) / "Registra"))
        written.push_back(f.path());
    // A directory iterator gives no fixed order; sorting keeps the order of the checks and their
    // messages the same between runs.
    std::sort(written.begin(), written.end());
    ASSERT_EQ(written.size(), 2u) << "one take per scene";
    for (const fs::path& take : written) {
        EXPECT_EQ(take.extension(), ".tak");
        EXPECT_NE(Dump(take).find("SOBJ"), std::string::npos) << take;
    }

    // A second recording of the same name gets the next folder; without
    // a cut the clip is one take named after its file.
    ArrangementBuilder second(4);
    second.vip->pi_Periods = 48000;
    // The other extension keeps this clip's name distinct from the first one, while the stem
    // "Registra" stays the same and leads to the numbered folder.
    PlayListEntry* whole = AddClip(second, "Registra.mov");
    ASSERT_NE(whole, nullptr);
    whole->ple_Name[0] = 0;
    std::snprintf(whole->ple_Name, sizeof whole->ple_Name, "Registra");
    SaveScenesAsTakes(second.vip, {whole}, false, true);
    const fs::path take = fs::path(takes) / "Registra001" / "Registra.tak";
    ASSERT_TRUE(fs::exists(take));
    EXPECT_NE(Dump(take).find("SOBJ"), std::string::npos);
}

TEST_F(TakesTest, NothingIsWrittenWithoutSavingTakesOrWithoutClips)
{
    ArrangementBuilder b(4);
    PlayListEntry* clip = AddClip(b, "Registra.avi");
    ASSERT_NE(clip, nullptr);
    // Each of the three calls lacks one condition: the flag for saving takes, the clips, or the
    // project. The check comes after all three, so a folder made by any of them fails the test.
    SaveScenesAsTakes(b.vip, {clip}, false, false);
    SaveScenesAsTakes(b.vip, {}, false, true);
    SaveScenesAsTakes(nullptr, {clip}, false, true);
    EXPECT_FALSE(fs::exists(fs::path(takes) / "Registra"));
}

// The options dialog runs modally; a step reads it and clicks.
struct OptionsDialog : Requester {
    void SetUp() override
    {
        Requester::SetUp();
        // The skin is built from the home folder after the base SetUp. It is held by pointer so
        // that TearDown can release it before the base fixture is taken down.
        skin = std::make_unique<InstalledSkin>(home / "skin");
    }
    void TearDown() override
    {
        skin.reset();
        Requester::TearDown();
    }
    void SetFlags(uint32_t flags) { app.WriteIniInt("VideoCapture", "CaptureOptionFlags", int32_t(flags), nullptr); }
    // A missing entry reads as -1, which becomes 0xFFFFFFFF and matches none of the flag values
    // the tests expect.
    uint32_t Flags() { return uint32_t(app.GetIniInt("VideoCapture", "CaptureOptionFlags", -1)); }
    // Runs the dialog in the mode, plays the step and presses the button.
    INT_PTR Run(int mode, const std::function<void(HWND)>& step, int button = IDOK)
    {
        // DoModal doesn't return until the dialog is closed, so the step must be registered before
        // it. The references the lambda captures stay valid because Run is still waiting in
        // DoModal when the step plays.
        DialogSteps steps("Elaborazione dopo la registrazione", {[&, button](HWND dialog) {
                              step(dialog);
                              // The button press is posted and not sent, so the step has returned
                              // before the dialog handles it and closes.
                              PostMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                          }});
        CCaptureOptions options(mode, nullptr);
        return options.DoModal();
    }
    static void Click(HWND dialog, int id, bool check)
    {
        // CheckDlgButton changes the mark without notifying the dialog, so the click message is
        // sent by hand. SendMessage returns after it is handled, and the enabling rules have then
        // been applied. Nothing here asks whether the control is enabled, so a disabled box can be
        // checked too.
        CheckDlgButton(dialog, id, check ? BST_CHECKED : BST_UNCHECKED);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
    }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
    std::unique_ptr<InstalledSkin> skin;
    HeadlessUiSink sink;
    // The scope refers to the sink, so the sink is declared first and is destroyed last.
    UiSinkScope scope{sink};
};

TEST_F(OptionsDialog, ChaptersExcludeSceneRecognitionAndCommercialSearch)
{
    SetFlags(0);
    Run(CCaptureOptions::kModeCapture, [](HWND d) {
        EXPECT_FALSE(Enabled(d, IDC_CAPOPT_TAKES));
        EXPECT_FALSE(Enabled(d, IDC_CAPOPT_IMPORT_SCENES));
        EXPECT_FALSE(Enabled(d, IDC_CAPOPT_MARK_ONLY));
        EXPECT_TRUE(Enabled(d, IDC_CAPOPT_CHAPTERS));
        EXPECT_FALSE(Enabled(d, IDC_CAPOPT_CHAPTER_SETTINGS));
        Click(d, IDC_CAPOPT_CHAPTERS, true);
        EXPECT_FALSE(Enabled(d, IDC_CAPOPT_SCENES));
        EXPECT_FALSE(Enabled(d, IDC_CAPOPT_COMMERCIALS));
        EXPECT_TRUE(Enabled(d, IDC_CAPOPT_CHAPTER_SETTINGS));
        // Chapters are switched off first, since they disable the scene and commercial boxes. The
        // exclusion is then tried from the other side, with each of those two disabling the
        // chapters.
        Click(d, IDC_CAPOPT_CHAPTERS, false);
        Click(d, IDC_CAPOPT_SCENES, true);
        EXPECT_TRUE(Enabled(d, IDC_CAPOPT_TAKES));
        EXPECT_TRUE(Enabled(d, IDC_CAPOPT_IMPORT_SCENES));
        EXPECT_FALSE(Enabled(d, IDC_CAPOPT_CHAPTERS));
        Click(d, IDC_CAPOPT_SCENES, false);
        Click(d, IDC_CAPOPT_COMMERCIALS, true);
        EXPECT_TRUE(Enabled(d, IDC_CAPOPT_CUT_AND_DELETE));
        EXPECT_FALSE(Enabled(d, IDC_CAPOPT_CHAPTERS));
        Click(d, IDC_CAPOPT_COMMERCIALS, false);
        EXPECT_TRUE(Enabled(d, IDC_CAPOPT_CHAPTERS));
    });
}

TEST_F(OptionsDialog, OkWritesTheModesSceneBitAndTakesOnlyWithSceneRecognition)
{
    struct Case {
        const char* name;
        int mode;
        uint32_t before;
        std::vector<std::pair<int, bool>> clicks;
        uint32_t after;
    };
    // Scene recognition has a bit for each mode, 0x20 for capture and 0x1 for DV, so both first
    // cases end at 0x21 with the other mode's bit kept. Takes without scenes checks a disabled
    // box, and OK drops it. Scenes, takes and import together give 0x20 + 0x2 + 0x4 = 0x26, and
    // commercials add 0x8 to an unrelated 0x100.
    const Case cases[] = {
        {"mode 1: bit 5, bit 0 kept", CCaptureOptions::kModeCapture, 0x1, {{IDC_CAPOPT_SCENES, true}}, 0x21},
        {"mode 3: bit 0, bit 5 kept", CCaptureOptions::kModeDv, 0x20, {{IDC_CAPOPT_SCENES, true}}, 0x21},
        {"takes without scenes", CCaptureOptions::kModeCapture, 0x0, {{IDC_CAPOPT_TAKES, true}}, 0x0},
        {"takes and scenes into the movie",
         CCaptureOptions::kModeCapture,
         0x0,
         {{IDC_CAPOPT_SCENES, true}, {IDC_CAPOPT_TAKES, true}, {IDC_CAPOPT_IMPORT_SCENES, true}},
         0x26},
        {"commercials and other bits kept",
         CCaptureOptions::kModeCapture,
         0x100,
         {{IDC_CAPOPT_COMMERCIALS, true}},
         0x108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFlags(c.before);
        EXPECT_EQ(Run(c.mode,
                      [&](HWND d) {
                          for (const auto& [id, check] : c.clicks)
                              Click(d, id, check);
                      }),
                  IDOK);
        EXPECT_EQ(Flags(), c.after);
    }
    SetFlags(0x4);
    EXPECT_EQ(Run(
                  CCaptureOptions::kModeCapture, [](HWND d) { Click(d, IDC_CAPOPT_SCENES, true); }, IDCANCEL),
              IDCANCEL);
    EXPECT_EQ(Flags(), 0x4u) << "cancel writes nothing";
}

TEST_F(OptionsDialog, TheCommercialModeAndTheDiscTypeComeBackAfterOk)
{
    // The commercial search starts switched on and Cut is 0, which the dialog shows as its
    // mark-only choice.
    SetFlags(0x8);
    app.WriteIniInt("Commercial Search Settings", "Cut", 0, nullptr);
    // Counts the notices in all box events the sink has kept, so the number is a running total
    // over the test and not per dialog.
    auto notices = [this] {
        int count = 0;
        for (const UiEvent& box : sink.Events(UiEventKind::Box))
            count += box.text.find("capacità sufficiente") != std::string::npos;
        return count;
    };
    Run(CCaptureOptions::kModeCapture, [&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_CAPOPT_MARK_ONLY), BST_CHECKED);
        EXPECT_FALSE(Enabled(d, IDC_COMBO_CAPTURE_BURNDISCTYPE)) << "only with burning";
        // Click changes one control and doesn't clear the others of a group, so the old choice is
        // switched off before the new one is switched on.
        Click(d, IDC_CAPOPT_MARK_ONLY, false);
        Click(d, IDC_CAPOPT_CUT_AT_MARKERS, true);
        Click(d, IDC_CAPOPT_BURN, true);
        EXPECT_EQ(notices(), 1) << "burning shows the stored disc type, the first change: the capacity notice";
        EXPECT_TRUE(Enabled(d, IDC_COMBO_CAPTURE_BURNDISCTYPE));
        const HWND list = GetDlgItem(d, IDC_COMBO_CAPTURE_BURNDISCTYPE);
        // A failing ASSERT leaves only this step. Run still posts the button afterwards, so the
        // modal dialog closes and the test can't hang on it.
        ASSERT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 4);
        SendMessage(list, CB_SETCURSEL, 1, 0); // "Mini DVD"
        // CB_SETCURSEL sends no change notification, so the one a user's choice would cause is
        // sent here. It is the second change of the disc type, and the notice count must stay at
        // 1.
        SendMessage(d, WM_COMMAND, MAKEWPARAM(IDC_COMBO_CAPTURE_BURNDISCTYPE, CBN_SELCHANGE), LPARAM(list));
    });
    EXPECT_EQ(notices(), 1) << "the capacity notice comes with the first change only";
    EXPECT_EQ(app.GetIniInt("Commercial Search Settings", "Cut", -1), 1);
    EXPECT_EQ(app.GetIniInt("VideoCapture", "DirectBurnTypeSetting", -1), 1);
    Run(CCaptureOptions::kModeCapture, [](HWND d) {
        const HWND list = GetDlgItem(d, IDC_COMBO_CAPTURE_BURNDISCTYPE);
        EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 1) << "the stored disc type";
        // No notification is sent this time. The setting still becomes 0, so OK takes the disc
        // type from the list's selection and doesn't depend on having seen the change.
        SendMessage(list, CB_SETCURSEL, 0, 0); // "DVD"
    });
    EXPECT_EQ(app.GetIniInt("VideoCapture", "DirectBurnTypeSetting", -1), 0);
}

} // namespace
