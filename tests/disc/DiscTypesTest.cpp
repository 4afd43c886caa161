// The disc type: the commands that choose it, the exporter and profile it
// brings, the disc sizes the module reports and the last type kept in the
// registry. The scripted module logs what it is told and reports the disc
// metrics of its script.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/TestSupport.h"

#include "disc/DiscConversion.h"
#include "disc/DiscEstimates.h"
#include "disc/DiscExporterSupport.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscProject.h"
#include "disc/DiscMakerWindow.h"
#include "disc/DiscTypes.h"

#include "core/InfoException.h"
#include "export/ModuleHost.h"
#include "gui/dialogs/SkinFiles.h"
#include "core/SettingsServices.h"
#include "model/Queries.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives disc commands against a scripted shared library and checks two things: the disc state
// kept in the process and the lines the library writes to a log. Start writes the script, loads
// the library and empties the log; a test then issues commands and reads back what the library was
// told through Calls. The disc state, the loaded module and its exporter outlive a single test, so
// TearDown has to undo them before the next one. Tests of the registry and of the picture and HD
// sizes work without calling Start.
class DiscTypesTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
        log = temp.Path().string() + "/calls.log";
        // The script file does not exist yet at this point; only its path goes into the
        // environment. Start has to write it before the module is loaded.
        script = temp.Path().string() + "/script.txt";
        ::setenv("TEV_DISC_SCRIPT", script.c_str(), 1);
    }
    void TearDown() override
    {
        // The module is ended before its library is unloaded. The exporter is released before the
        // state is reset, because the state holds the pointer to it and the assignment would
        // overwrite that pointer.
        ExitDiscMaker();
        UnloadDiscMakerModule();
        ReleaseDiscExporter();
        CurrentDisc() = DiscState{};
        ReleaseDiscProjectRecord();
        ::unsetenv("TEV_DISC_SCRIPT");
        ReopenDllPool();
        SetModuleLibraryFolder(nullptr);
        ModelFixture::TearDown();
    }
    // Starts the scripted module with these script lines.
    void Start(const std::string& lines = "")
    {
        // The stream is a temporary that closes at the end of this statement, so the whole script
        // is on disk before the module loads. Extra script lines need their own line ends.
        std::ofstream(script) << "log " << log << "\n" << lines;
        // A failed assertion in a helper leaves only the helper; the calling test carries on.
        ASSERT_TRUE(
            InitDiscMakerFrom(tev::test::BinaryDir() + "/tests/disc/scripted_module/scripted_discmaker.so", nullptr));
        // Drops whatever was logged while the module started, so tests can count calls from zero.
        std::ofstream(log, std::ios::trunc).close();
    }
    // Returns the log lines whose first word is exactly this entry, in the order they were logged
    // and with their arguments. The space in the comparison keeps a longer name with the same
    // beginning out. A log that cannot be opened gives an empty list.
    std::vector<std::string> Calls(const std::string& entry)
    {
        std::vector<std::string> calls;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(entry + " ", 0) == 0 || line == entry)
                calls.push_back(line);
        return calls;
    }
    // Gives 0 when there is no exporter, so a missing one shows up as a failed comparison and not
    // as a crash.
    static uint32_t ExporterKind()
    {
        return CurrentDisc().exporter ? QueryExporterFormat(CurrentDisc().exporter, VSI_KIND).vsi_ExportKind : 0;
    }

    std::string log, script;
};

TEST_F(DiscTypesTest, EachCommandSetsItsTypeProfileExporterAndCheckedCommand)
{
    Start();
    struct Case {
        UINT command;
        int type, profile;
        uint32_t kind; // 0: the exporter of the type before stays
        // The command expected back afterwards. It equals the command given, except that 6942
        // comes back as 2884.
        UINT remembered;
    };
    const Case cases[] = {
        {2884, 0, 27, kExporterMpeg2, 2884},
        {2886, 1, 28, kExporterMpeg2, 2886},
        {2885, 2, 29, kExporterMpeg2, 2885},
        {2887, 3, 31, kExporterMpeg2, 2887},
        {5225, 4, 0, 0, 5225},
        {5226, 5, 0, 0, 5226},
        {5227, 6, 0, 0, 5227},
        {5228, 7, 0, 0, 5228},
        {5842, 8, 53, kExporterWindowsMedia, 5842},
        {6117, 9, 53, kExporterWindowsMedia, 6117},
        {6942, 0, 27, kExporterMpeg2, 2884}, // not supported: DVD
        {7467, 12, 73, kExporterMpeg2, 7467},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case starts from DVD, so the exporter before the switch is known. That is why a row
        // with kind 0 can expect the MPEG-2 exporter: 5225 leaves the one that 2884 brought.
        ASSERT_TRUE(SetDiscTypeFromCommand(2884));
        ASSERT_TRUE(SetDiscTypeFromCommand(c.command));
        EXPECT_EQ(CurrentDisc().type, c.type);
        EXPECT_EQ(CurrentDisc().profile, c.profile);
        EXPECT_EQ(ExporterKind(), c.kind ? c.kind : kExporterMpeg2);
        EXPECT_EQ(CurrentDisc().rememberedCommand, c.remembered);
        UINT command = 0;
        EXPECT_TRUE(GetDiscTypeCommand(&command, true));
        EXPECT_EQ(command, c.remembered);
    }
    // A number that is no disc command is refused.
    EXPECT_FALSE(SetDiscTypeFromCommand(1234));
}

TEST_F(DiscTypesTest, TheModuleHearsEveryTypeAndTheUnsupportedOneAsDvd)
{
    Start();
    ASSERT_TRUE(SetDiscTypeFromCommand(2886));
    ASSERT_TRUE(SetDiscTypeFromCommand(6942));
    // Exactly two lines are expected, one for each command. The last number is the type: 1 for
    // 2886, then 0 for 6942, so the replacement type is really sent and not just kept in the
    // state.
    const auto told = Calls("SetDiscType");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "SetDiscType 7 1");
    EXPECT_EQ(told[1], "SetDiscType 7 0");
}

TEST_F(DiscTypesTest, NoSwitchWhileTheModuleWorks)
{
    // The script makes the module answer 1 when asked for its work state, which counts as busy.
    Start("answer GetWorkState 1\n");
    const int before = CurrentDisc().type;
    EXPECT_FALSE(SetDiscTypeFromCommand(2886));
    EXPECT_EQ(CurrentDisc().type, before);
    // The refusal comes before the module is told, so both sides keep the same type.
    EXPECT_TRUE(Calls("SetDiscType").empty());
}

TEST_F(DiscTypesTest, TheExporterStaysWhileTheKindStaysAndIsReplacedWhenItChanges)
{
    Start();
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    // A plain pointer without a reference, used only to compare identity. After the switch to
    // Windows Media the test asks for the kind instead, since a new object could lie at the old
    // address.
    IZQVideoExport* dvd = CurrentDisc().exporter;
    ASSERT_NE(dvd, nullptr);
    ASSERT_TRUE(SetDiscTypeFromCommand(2886));
    EXPECT_EQ(CurrentDisc().exporter, dvd);
    ASSERT_TRUE(SetDiscTypeFromCommand(5842));
    EXPECT_EQ(ExporterKind(), kExporterWindowsMedia);
}

TEST_F(DiscTypesTest, TheCapacityIsCheckedAgainstTheTypesClass)
{
    struct Case {
        UINT command;
        const char* metrics; // type used size valid
        int64_t capacity;
    };
    // A size is kept only if it is marked valid and is large enough for the type; otherwise the
    // type's standard size is used. 1,047,527,424 is 999 * 1,048,576 and is kept for a DVD, while
    // one byte less gives 4,700,000,000. The CD row marked invalid gives 681,574,400, which is 650
    // MiB.
    const Case cases[] = {
        {2884, "0 5000000 1047527424 1", 1'047'527'424}, // 999 MiB is a DVD size
        {2884, "0 5000000 1047527423 1", 4'700'000'000},
        {2886, "1 5000000 0 0", 681'574'400},
        {2886, "1 5000000 700000000 1", 700'000'000},
        {5842, "8 5000000 200000000 1", 200'000'000}, // a CD size is taken too
        {5842, "8 5000000 50 1", 4'700'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metrics);
        // A new script needs a freshly loaded module, so each round ends and unloads the previous
        // one. In the first round nothing has been started yet.
        ExitDiscMaker();
        UnloadDiscMakerModule();
        Start(std::string("metrics ") + c.metrics + "\n");
        ASSERT_TRUE(SetDiscTypeFromCommand(c.command));
        int64_t used = 0, capacity = 0, fixed = 0;
        ComputeDiscSpace(&used, &capacity, &fixed);
        EXPECT_EQ(used, 5'000'000);
        EXPECT_EQ(fixed, 5'000'000); // no movie estimated
        EXPECT_EQ(capacity, c.capacity);
    }
    // The module of the last row is still loaded here. The failure line after the call is reached
    // only if nothing is thrown.
    ASSERT_TRUE(SetDiscTypeFromCommand(7467));
    try {
        int64_t used = 0, capacity = 0, fixed = 0;
        ComputeDiscSpace(&used, &capacity, &fixed);
        ADD_FAILURE() << "a Blu-ray disc has no size";
    } catch (const CInfoException& e) {
        EXPECT_STREQ(e.GetText(), "no disc size for Blu-ray!");
    }
}

TEST_F(DiscTypesTest, TheUsedSizeComesFromTheModuleUnlessQueriesAreSuspended)
{
    Start("metrics 0 123456789 4700000000 1\n");
    // An unlikely start value shows that a suspended query leaves the caller's variable untouched.
    int64_t bytes = -7;
    SuspendDiscSizeQueries(true);
    EXPECT_FALSE(GetUsedDiskSize(&bytes));
    EXPECT_EQ(bytes, -7);
    SuspendDiscSizeQueries(false);
    EXPECT_TRUE(GetUsedDiskSize(&bytes));
    EXPECT_EQ(bytes, 123'456'789);
    int type = -1;
    EXPECT_TRUE(QueryModuleDiscType(&type));
    EXPECT_EQ(type, 0);
    // The newest query in the log is the one for the type, which asks without the size.
    EXPECT_EQ(Calls("QueryDiscMetrics").back(), "QueryDiscMetrics 7 noSize=1");
}

TEST_F(DiscTypesTest, TheNormGoesToTheModuleAsTheExporterHasIt)
{
    Start();
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    HeldInterface<IZQExportSettings> settings(CurrentDisc().exporter, IID_IZQExportSettings);
    ASSERT_TRUE(settings);
    // The norm is the exporter's standard minus one: 2 gives 1 and 1 gives 0. Two values are
    // needed to show that the norm follows the setting.
    for (int standard : {2, 1}) {
        SettingValue value{};
        value.sv_Size = sizeof value;
        value.sv_VideoStandard = standard;
        ASSERT_EQ(settings->DoWithSettings(&value, SETTING_VIDEO_STANDARD | SETTING_OP_SET), S_OK);
        EXPECT_EQ(GetCurrentVideoNorm(), standard - 1);
        EXPECT_TRUE(PushVideoDiscProperties());
        // Each round adds another line to the log, so only the newest belongs to this standard.
        EXPECT_EQ(Calls("SetVideoDiscProp").back(), "SetVideoDiscProp 7 mask=4 norm=" + std::to_string(standard - 1));
    }
}

TEST_F(DiscTypesTest, OnlyTheTypesMeantToLastAreTakenFromTheRegistry)
{
    char key[240];
    ASSERT_EQ(GetDiscMakerRegistryKey(key, sizeof key), S_OK);
    EXPECT_EQ(LoadLastDiscType(), 0); // nothing stored
    for (int type : {0, 1, 2, 3, 8, 12, 13, 14}) {
        SaveLastDiscType(type);
        EXPECT_EQ(LoadLastDiscType(), type);
    }
    // These types are stored like the others but read back as 0. The raw value checked below is
    // still 15, the last one saved, so the filtering happens on loading and not on saving.
    for (int type : {4, 5, 6, 7, 9, 10, 11, 15}) {
        SaveLastDiscType(type);
        EXPECT_EQ(LoadLastDiscType(), 0) << type;
    }
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened), ERROR_SUCCESS);
    // The size goes in as the room available in the value, so it must be set before the call.
    DWORD value = 0, kind = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueEx(opened, "LastSetting", nullptr, &kind, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(kind, REG_DWORD);
    EXPECT_EQ(value, 15u);
    RegCloseKey(opened);
    // Eight characters cannot hold the key, and the call reports failure.
    char small[8];
    EXPECT_EQ(GetDiscMakerRegistryKey(small, sizeof small), E_FAIL);
}

TEST_F(DiscTypesTest, ConversionNumbersMapToDiscTypes)
{
    Start();
    struct Case {
        int conversion, type;
    };
    // Conversion 5 is left out because it fails, as checked below.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 8}, Case{6, 12}}) {
        SCOPED_TRACE(c.conversion);
        EXPECT_EQ(SwitchDiscTypeForConversion(c.conversion, false, false), S_OK);
        EXPECT_EQ(CurrentDisc().type, c.type);
    }
    // Conversion 4 gave type 8 above; with a multi disc reported as the module's type, it keeps
    // that type instead.
    CurrentDisc().moduleType = disctype::kMultiDisc;
    EXPECT_EQ(SwitchDiscTypeForConversion(4, false, false), S_OK);
    EXPECT_EQ(CurrentDisc().type, disctype::kMultiDisc);
    EXPECT_EQ(SwitchDiscTypeForConversion(5, false, false), E_FAIL);
    EXPECT_EQ(SwitchDiscTypeForConversion(9, false, false), E_FAIL);
}

// The picture and HD discs are sized without the module: per picture, per
// file on disc, or per second of the movies shown.
TEST_F(DiscTypesTest, PictureAndHdDiscsAreSizedFromTheMoviesShown)
{
    const fs::path folder = temp.Path();
    std::ofstream(folder / "beach.jpg") << std::string(1000, 'j');
    std::ofstream(folder / "beach.jpx") << std::string(30, 'x');
    // The project names voice.mp3, but only voice.WAV exists. Its 500 bytes can be counted only if
    // the estimate looks for the WAV file beside the named one.
    std::ofstream(folder / "voice.WAV") << std::string(500, 'w');
    ProjektInfo beach{}, voice{};
    for (auto [source, name] : {std::pair{&beach, "beach.jpg"}, std::pair{&voice, "voice.mp3"}}) {
        std::snprintf(source->pi_DirName, sizeof source->pi_DirName, "%s/", folder.c_str());
        std::snprintf(source->pi_FileName, sizeof source->pi_FileName, "%s", name);
    }
    // Five tracks, so that index 4, the comment track used below, exists.
    ArrangementBuilder movie(5);
    const int32_t rate = movie.vip->pi_Periods;
    // The same picture is shown twice, from second 0 to 5 and from 5 to 10, and counts twice.
    for (int32_t at : {0, 5 * rate})
        movie.Add(0, at, at + 5 * rate, MF_PICTURE)->ple_PI = &beach;
    movie.Add(0, 10 * rate, 20 * rate, MF_VIDEO);
    movie.Add(4, 0, 10 * rate, 0x1)->ple_PI = &voice;
    movie.Add(3, 0, 10 * rate, 0x1)->ple_PI = &voice; // not the comment track
    movie.vip->pi_Size = 20 * rate;
    struct Case {
        int type;
        int64_t bytes;
    };
    // Taken from the movie's end in whole seconds, so the HD sizes follow its length: 20 seconds
    // at 600,000 bytes make 12,000,000.
    const int64_t seconds = GetProjektEnd(movie.vip, false) / rate;
    // For the TV type, two pictures make 400,000 bytes whatever their files hold. The PC type adds
    // real files: 1000 + 30 bytes per picture, twice, plus 500 for the sound, which is 2560.
    for (const Case& c : {Case{disctype::kJpegTv, 2 * 200'000}, Case{disctype::kJpegPc, 2 * 1030 + 500},
                          Case{disctype::kHd720, seconds * 600'000}, Case{disctype::kHd1080, seconds * 1'500'000},
                          Case{disctype::kWmvHd, seconds * 600'000}}) {
        int64_t bytes = -1;
        EXPECT_EQ(EstimateJpegHdDiscSize(c.type, &bytes), S_OK) << c.type;
        EXPECT_EQ(bytes, c.bytes) << c.type;
    }
    int64_t bytes = -1;
    // A type this estimate does not cover fails and sets the size to 0 instead of leaving the -1.
    EXPECT_EQ(EstimateJpegHdDiscSize(disctype::kDvd, &bytes), E_FAIL);
    EXPECT_EQ(bytes, 0);
    // A movie without tracks has no pictures to count: the whole disc fails.
    ArrangementBuilder empty(0);
    EXPECT_EQ(EstimateJpegHdDiscSize(disctype::kJpegTv, &bytes), E_FAIL);
    EXPECT_EQ(bytes, 0);
}

} // namespace

namespace {

// Showing the edit tab hands the module the skin folder of the design the
// program shows: the selected skin's, the simple interface's own, or the
// plain folder of skins; the extended tab marks the disc's conversions.
TEST_F(DiscTypesTest, TheEditTabTellsTheModuleTheSkinOfTheDesignShown)
{
    Start();
    ASSERT_NE(GetCurrentDiscProject(), nullptr);
    struct Case {
        int skin;
        bool simple;
        int mode;
        const char* ending;
    };
    // The skin number is written with two digits, so 3 becomes _Skin03, and the same suffix is
    // handed over separately in the brackets. The simple interface puts its own name before it,
    // and skin 0 has no suffix.
    const Case cases[] = {
        {0, false, 0, "/Skins/ []"},
        {0, true, 1, "/Skins/Default_easy/ []"},
        {3, false, 1, "/Skins/Default_Skin03/ [_Skin03]"},
        {12, true, 0, "/Skins/Default_easy_Skin12/ [_Skin12]"},
    };
    const auto keptFlags = GetSettingsServices().GetProgramOptionFlags;
    // The replacement below captures nothing, so the flag it reads has to be static.
    static bool s_simple = false;
    GetSettingsServices().GetProgramOptionFlags = [] { return s_simple ? 0x200u : 0u; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        // Emptied for each case, so that exactly one SetSkin line can be expected.
        std::ofstream(log, std::ios::trunc).close();
        SetActiveSkinNumber(c.skin);
        s_simple = c.simple;
        // The extended edit tab runs while the disc's conversions carry
        // its flag; the plain one takes it away.
        if (c.mode == 0)
            (void)SetDiscMakerEditMode(0);
        else
            (void)ShowDiscMakerEditTab(1, 0, 0);
        // The last case is plain again after two extended ones, which shows that the flag is taken
        // away and not merely never set.
        EXPECT_EQ(BaseExportFlags().low & 0x40, c.mode == 0 ? 0u : 0x40u);
        const std::vector<std::string> calls = Calls("SetSkin");
        ASSERT_EQ(calls.size(), 1u);
        const std::string& call = calls[0];
        // Without this check the subtraction below would wrap around for a line shorter than the
        // ending.
        ASSERT_GE(call.size(), std::strlen(c.ending));
        EXPECT_EQ(call.substr(call.size() - std::strlen(c.ending)), c.ending);
        EXPECT_EQ(call.rfind("SetSkin " + std::to_string(c.mode) + " /", 0), 0u) << "an absolute folder";
    }
    // The skin number and the replaced service outlive the test, so both are put back.
    SetActiveSkinNumber(0);
    GetSettingsServices().GetProgramOptionFlags = keptFlags;
}

} // namespace
