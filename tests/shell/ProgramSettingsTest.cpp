// The program settings in an installed program with a temporary HOME: the
// rules of loading (defaults, flag words, limits, folder fall-backs), the
// save against the snapshot (a run that changes one value changes one key
// of the file, read back by python's configparser), and a start that did
// not complete leaving the file as it was.
#include "ConfigTestFixture.h"

#include "audio/MouseModes.h"
#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/SpecialFolders.h"
#include "model/Sample.h"
#include "shell/ProgramSettings.h"
#include "audio/ImportServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/MixerServices.h"
#include "listeners/ModelServices.h"
#include "listeners/MonitorServices.h"
#include "model/TitleServices.h"
#include "core/UsageCounterServices.h"
#include "editing/MaintenanceServices.h"
#include "shell/OnlineServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Fixture for loading and saving the settings against one ini file. Load parses hand-written text
// and keeps the settings object for later questions, while Run plays a complete start and exit.
// Both fill the process-wide SaveSampleBase and register their own object as the program's ini
// access, then hand that access back to the fixture's m_ini.
class ProgramSettingsTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because m_manager, which supplies the ini path, belongs to
        // it.
        InstalledProgramTest::SetUp();
        m_iniPath = m_manager->GetUserIniPath();
        // Loading settings overwrites the process-wide mouse mode word, so the value from before
        // the test is kept for TearDown.
        m_mouseMode = GetMouseModeWord();
        SaveSampleBase = SaveSampleBaseInfo{};
    }
    void TearDown() override
    {
        // The record, the mode words and the service hooks are globals that outlast the test
        // object. Each is put back so that a value or a lambda set by one test does not reach the
        // next one in the same process.
        SaveSampleBase = SaveSampleBaseInfo{};
        SetMouseModeWord(m_mouseMode);
        SetArrangerDrawModeOptions(0);
        GetMixerServices().MixerSkinExists = nullptr;
        GetAudioEngineServices().ValidateRecordDevice = nullptr;
        GetImportServices().GetDefaultSubsampleStreamsMask = nullptr;
        GetEditingServices().LoadArrangementObjectColors = nullptr;
        GetExplorerServices().LoadExplorerTabSettings = nullptr;
        GetExplorerServices().SaveExplorerTabSettings = nullptr;
        GetExplorerServices().SetRecentExplorerLocations = nullptr;
        GetExplorerServices().GetRecentExplorerLocations = nullptr;
        GetMonitorServices().GetDefaultVideoModeSettings = nullptr;
        GetMonitorServices().IsVideoMonitorOpen = nullptr;
        GetModelServices().MeasureProcessorSpeed = nullptr;
        GetTitleServices().RefreshStyleMusicShortcut = nullptr;
        GetShellServices().RefreshFolderShortcuts = nullptr;
        GetOnlineServices().CreateDownloadFolder = nullptr;
        GetMaintenanceServices().LaunchCompanionProgramsSetup = nullptr;
        GetUsageCounterServices().WriteValue = nullptr;
        InstalledProgramTest::TearDown();
    }

    // One run of the program: the settings loaded into a fresh record,
    // `during` run, and the exit at the given start stage.
    void Run(const std::function<void(CProgramSettings&)>& during, int32_t stage = START_STAGE_COMPLETE)
    {
        // The record starts from its initial values, so whatever `during` sees was put there by
        // this load and not by an earlier run. Load does not do this, which lets a test preset
        // fields before loading.
        SaveSampleBase = SaveSampleBaseInfo{};
        CProgramSettings settings;
        settings.SetProgramIniPath(m_iniPath.c_str());
        // The registered access points to a local object. It has to be exchanged for m_ini again
        // at the end of this method, before `settings` goes out of scope.
        SetProgramIniAccess(&settings);
        LOGFONT font{};
        settings.LoadSettings("Font", &font);
        // The save receives the font as it was after loading next to the current one. Both are
        // equal here, so the font counts as unchanged.
        const LOGFONT oldFont = font;
        // The stage is set before `during` runs, so the callback sees the same stage that the exit
        // will act on.
        settings.SetStartStage(stage);
        if (during)
            during(settings);
        settings.SaveAtExit("Font", &font, &oldFont);
        settings.SaveProgramIni(); // the exit's last step
        SetProgramIniAccess(m_ini.get());
    }
    // Loads an ini written by hand.
    void Load(const std::string& text)
    {
        m_settings.reset(); // an earlier run's settings must not write over the new text
        tev::test::WriteFileText(m_iniPath, text);
        m_settings = std::make_unique<CProgramSettings>();
        m_settings->SetProgramIniPath(m_iniPath.c_str());
        SetProgramIniAccess(m_settings.get());
        LOGFONT font{};
        m_settings->LoadSettings("Font", &font);
        SetProgramIniAccess(m_ini.get());
    }
    std::string Dump()
    {
        // Reading the file through a separate parser checks what is really on disk, independent of
        // the program's own ini code. Each setting comes back as one line of the form
        // Section.Key=value.
        const auto result = tev::test::RunPythonScript("shell/dump_ini.py", {m_iniPath});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }
    // Splits a dump into a set of lines, so that comparisons ignore the order of the keys and look
    // for whole lines, not substrings.
    static std::set<std::string> Lines(const std::string& text)
    {
        std::set<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.insert(line);
        return lines;
    }

    std::string m_iniPath;
    uint32_t m_mouseMode = 0;
    // Stays alive after Load so that a test can still query the ini through it. Load resets it
    // before it writes the next text.
    std::unique_ptr<CProgramSettings> m_settings;
};

TEST_F(ProgramSettingsTest, AnIniWithoutFactorsGivesTheDefaultsAndFlagRules)
{
    // Preset before the load to show which bits survive. 305419896 is 0x12345678, of which only
    // the leading 1 is taken, so 0x0ABCDEF0 becomes 0x1ABCDEF0.
    SaveSampleBase.VEFlags = 0x0ABCDEF0;
    Load(
        "[Factors]\nFlags3=0\n[Video Settings]\nVEFlags=305419896\nAntiCroppingPercentTop=0\n"
        "AntiCroppingPercentLeft=7\n[system]\nmaxMRU=40\n");
    const SaveSampleBaseInfo& r = SaveSampleBase;
    EXPECT_EQ(r.StudioBufferDirectSound, 8192);
    EXPECT_EQ(r.PlayBufferNumber, 6);
    EXPECT_EQ(r.Flags, 0x3400B83);
    // Compared as unsigned because the expected word, 0x81C81148, has its top bit set.
    EXPECT_EQ(uint32_t(r.Flags2), 0x81081148u | 0xC00000u);
    EXPECT_EQ(r.Flags3, 0xF90) << "the stored bits of the mask are 0, the set bits outside it stay";
    EXPECT_EQ(r.Flags4, 3744);
    EXPECT_EQ(r.Flags6, 0x4CC280);
    EXPECT_EQ(r.VEFlags, 0x1ABCDEF0) << "only the top four bits come from the ini";
    // The stored 40 is limited to 16. A stored 0 is accepted as it is, as
    // ValuesAreCutAndCheckedOnTheWayIn shows.
    EXPECT_EQ(r.maxMRU, 16);
    // A stored 0 is replaced by the default 10, whereas the 7 stored for the left side is kept.
    EXPECT_EQ(r.AntiCroppingPercentTop, 10);
    EXPECT_EQ(r.AntiCroppingPercentLeft, 7);
    EXPECT_EQ(r.MouseMode, 1026);
    // The load also passes the mode on to the global word, not just to the record.
    EXPECT_EQ(GetMouseModeWord(), 1026u);
    EXPECT_EQ(r.VidRecFlags, 1184);
    EXPECT_EQ(r.ProcessWorkingSize, 201326592);
    EXPECT_EQ(r.getlasttrakoid, 34663);
    EXPECT_FLOAT_EQ(r.CommercialThreshold, 35.0f);
    EXPECT_EQ(r.UserChapterMarkers.Mode, 2);
    EXPECT_EQ(r.AutoBurnChapterMarkers.Mode, 1);
    EXPECT_EQ(r.AutoBurnChapterMarkers.CutObjectsAtMarkers, 1);
    EXPECT_EQ(r.DirectSoundDevice.Data1, 0u) << "no Data1 and fewer than two devices: all zero";
    // The four pairs are compared as raw memory, so their order and the layout of two 32-bit
    // values per pair both count.
    const int32_t pairs[4][2] = {{0x2055, 0}, {0x113, 4}, {0x10055, 1}, {0x101, 10}};
    EXPECT_EQ(std::memcmp(r.FixedSettingPairs, pairs, sizeof pairs), 0);
    EXPECT_EQ(r.Limit, 10);
}

// The stored arranger draw-mode word switches the waveform overviews: its
// bit 0x4 turns their computation off from the start on.
TEST_F(ProgramSettingsTest, TheArrangerDrawModeWordReachesTheOverviews)
{
    // Starts with bits 0x1, 0x2 and 0x4 set. The stored 5 is 0x4 + 0x1, so the result also proves
    // that the load replaces the word instead of adding bits to it.
    SetArrangerDrawModeOptions(0x7);
    Load("[DrawModeOptions]\nDrawModeArranger=5\n");
    EXPECT_EQ(GetArrangerDrawModeOptions(), 5u);
}

// The stored largest file size overrides what the volume's file system holds.
TEST_F(ProgramSettingsTest, TheLargestFileSizeReachesTheVolumeCheck)
{
    Load("[Video]\nMaxFileSizeInMegaByte=2000\n");
    EXPECT_EQ(GetMaxFileSizeForVolume(m_iniPath.c_str()), 2000ull * 1048576);
    // The limit is held outside the record and still has the 2000 from the load above. A file
    // without the key must therefore set it back to 0.
    Load("[Video]\n");
    EXPECT_EQ(GetMaxFileSizeInMegaByte(), 0) << "without the setting the file system decides";
}

// The folders read at start-up reach the core's helpers and the root
// record: the project finder's alternate folders, the effect folders, the
// download folder with its separator, the export folder once it exists.
TEST_F(ProgramSettingsTest, TheFoldersReadReachTheCoreAndTheRootRecord)
{
    // The export folder is taken over only if it exists, so it is created before the load. The
    // other folders named in the ini are accepted without being on disk.
    std::filesystem::create_directories(m_dir.Path() / "export");
    SampleBaseInfo root{};
    // SampleBase is pointed at a local record for the duration of the load and restored right
    // after it, before any check, so that the global does not keep an address on this stack frame.
    SampleBaseInfo* const kept = SampleBase;
    SampleBase = &root;
    Load(
        "[Paths]\nSlideDirectory=/srv/slides/\nAltHDDirectory=/srv/althd/\nIFXDirectory=/srv/fx/\n"
        "BorderDirectory=/srv/borders/\nExportDirectory=" +
        (m_dir / "export") + "\nVintageFXDirectory=/srv/vintage/\n[ZIW]\nLastDownloadDirectory=/srv/dl\n");
    SampleBase = kept;
    EXPECT_STREQ(GetSlideDirectory(), "/srv/slides/");
    EXPECT_STREQ(GetAlternateHDDirectory(), "/srv/althd/");
    EXPECT_STREQ(GetImageFXDirectory(), "/srv/fx/");
    EXPECT_STREQ(GetVintageFXDirectory(), "/srv/vintage/");
    // The ini has /srv/dl without a trailing slash; the load appends it.
    EXPECT_STREQ(GetLastDownloadDirectory(), "/srv/dl/");
    EXPECT_EQ(std::string(GetExportFolder()), m_dir / "export");
    EXPECT_STREQ(GetMyVideoDirectory(), SaveSampleBase.VideoPath) << "the default content folder";
    EXPECT_STREQ(root.ssb_BorderDirectory, "/srv/borders/");
    // A key that belongs to no known path setting is refused with false.
    EXPECT_FALSE(SetPathSettingOfKey("Paths", "NoSuchDirectory", "/x"));
}

// A first start has no export folder yet: exports go beside the movies, so
// the export dialogs have a folder to offer.
TEST_F(ProgramSettingsTest, AFirstStartExportsBesideTheMovies)
{
    ASSERT_EQ(InitWorkFolders(m_manager.get(), m_ini.get()), 1);
    // Guards the comparisons below, which would also hold if both folders were empty strings.
    ASSERT_STRNE(GetVipDirectory(), "");
    Load("[Paths]\n");
    EXPECT_STREQ(GetExportFolder(), GetVipDirectory());
    EXPECT_STREQ(SaveSampleBase.ExportDirectory, GetVipDirectory());
}

// Feeds values that are too long, out of range or incomplete, and checks what the load makes of
// each one.
TEST_F(ProgramSettingsTest, ValuesAreCutAndCheckedOnTheWayIn)
{
    Load(
        "[system]\nmaxMRU=0\n[Paths]\nFormatFileDialog_RecentDir0=/a\t/b\nFormatFileDialog_RecentDir2=/c\n"
        "[Video]\nCMG_UserDefName=" +
        std::string(40, 'n') +
        "\nCMG_UserUseRange=5\n[Special]\nPlayDevice=3\n[Video Settings]\nRealtime Precision=131073\n"
        "[DS-Treiber GUID]\nData1=-2\nData2=65535\nData4_8=171\n[NewsFeedControl]\nItemCount=2000000000\n"
        "Item_0=3,4\nItem_1=5,6\n[VideoOptiMode]\nModeA=1\nModeB=x=y\n");
    const SaveSampleBaseInfo& r = SaveSampleBase;
    EXPECT_EQ(r.maxMRU, 0);
    // RecentDir0 and RecentDir2 are present but RecentDir1 is not, so reading stops after the
    // first entry and /c is dropped. The size is asserted because the next line indexes the list.
    ASSERT_EQ(r.FormatFileDialogRecentDirs.size(), 1u) << "the first gap ends the list";
    // A line feed cannot stand inside an ini value, so the file holds a tab in its place and the
    // load turns it back.
    EXPECT_EQ(r.FormatFileDialogRecentDirs[0], "/a\n/b");
    // The 40 characters are cut to 31.
    EXPECT_EQ(std::string(r.UserChapterMarkers.DefName), std::string(31, 'n'));
    // Any stored value other than 0 is expected to arrive as a plain 1, here from 5.
    EXPECT_EQ(r.UserChapterMarkers.UseRange, 1);
    EXPECT_EQ(r.PlayDevice, 0) << "no such play device";
    // 131073 is 0x20001; the bits above the low word are dropped, which leaves 1.
    EXPECT_EQ(r.RealtimePrecision, 1);
    // The file holds this 32-bit value as a signed decimal, so -2 stands for 0xFFFFFFFE. The save
    // writes it in the same form.
    EXPECT_EQ(r.DirectSoundDevice.Data1, 0xFFFFFFFEu);
    EXPECT_EQ(r.DirectSoundDevice.Data2, 0xFFFF);
    // The keys count the bytes from 1 and the array from 0, so Data4_8 fills Data4[7].
    EXPECT_EQ(r.DirectSoundDevice.Data4[7], 171);
    // A count far beyond the items stops with the entries of the section.
    ASSERT_LE(r.NewsFeedItems.size(), 3u);
    // The section has three entries, ItemCount, Item_0 and Item_1, which gives the upper bound of
    // 3. The lower bound protects the two index accesses that follow.
    ASSERT_GE(r.NewsFeedItems.size(), 2u);
    EXPECT_EQ(r.NewsFeedItems[0], std::make_pair(3, 4));
    EXPECT_EQ(r.NewsFeedItems[1], std::make_pair(5, 6));
    EXPECT_EQ(r.VideoModes.at("ModeA"), "1");
    // Only the first equals sign separates key and value, so the second one remains part of the
    // value.
    EXPECT_EQ(r.VideoModes.at("ModeB"), "x=y");
}

// Of the two content folders named in the ini, one is created and the other is left missing, so
// that a kept path and a replaced path are seen in the same load.
TEST_F(ProgramSettingsTest, FoldersFallBackToTheirDefaultsAndAMissingContentFolderIsWrittenBack)
{
    std::filesystem::create_directories(m_dir.Path() / "myvideos");
    Load("[ContentPath]\nVideoPath=" + (m_dir / "myvideos") + "\nAudioPath=" + (m_dir / "gone") +
         "\n[Paths]\nImportDirectory1=/media/in\n[VideoCapture]\nCaptureDirectory=NotYetInitialized\n");
    const SaveSampleBaseInfo& r = SaveSampleBase;
    EXPECT_EQ(std::string(r.VideoPath), m_dir / "myvideos");
    EXPECT_NE(std::string(r.AudioPath), m_dir / "gone");
    EXPECT_TRUE(std::filesystem::is_directory(r.AudioPath)) << r.AudioPath;
    // The replacement also has to be in the ini object, otherwise the missing folder would still
    // be the stored one. This asks the settings object that Load left in m_settings.
    EXPECT_EQ(m_settings->GetIniText("ContentPath", "AudioPath", ""), r.AudioPath);
    // Only ImportDirectory1 is stored; the second and the alternate import folder take over its
    // value.
    EXPECT_EQ(std::string(r.ImportDirectory2), "/media/in");
    EXPECT_EQ(std::string(r.AlternateImportDirectory), "/media/in");
    const std::string capture(r.CaptureDirectory);
    // The text NotYetInitialized counts as no folder at all, so the default is used and created on
    // disk.
    EXPECT_NE(capture.find("My Record/"), std::string::npos) << capture;
    EXPECT_TRUE(std::filesystem::is_directory(capture));
    EXPECT_NE(std::string(r.TempDirectory).find("Disc Images/"), std::string::npos);
    EXPECT_NE(std::string(r.AFXDirectory).find("AudioEffects/"), std::string::npos);
    EXPECT_NE(std::string(r.OverlayFXDirectory).find("OverlayFX/"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(r.OverlayFXDirectory)) << r.OverlayFXDirectory;
    EXPECT_NE(std::string(r.VidRecMC_LastFotosPath), "");
    EXPECT_EQ(std::string(r.VidRecMC_LastFotosPath), std::string(r.VidRecMC_DefaultFotosPath));
}

// Compares the dumps of three consecutive runs on the same file, each of which starts from what
// the one before it saved.
TEST_F(ProgramSettingsTest, ARunThatChangesOneValueChangesOneKeyOfTheFile)
{
    Run(nullptr);
    const std::string first = Dump();
    const auto lines = Lines(first);
    // These keys are written even by a run that changes nothing.
    for (const char* always :
         {"Special.NormalAbort=1", "DrawModeOptions.MouseMode=1026", "Special.RecordDevice=0",
          "Video Settings.VidRecFlags=1184", "Commercial Search Settings.Threshold=35.0000000000000000",
          "DS-Treiber GUID.Data1=0", "system.UpdateProcessorSpeed=1", "NewsFeedControl.ItemCount=0"})
        EXPECT_TRUE(lines.count(always)) << always << "\n" << first;
    // These settings still have the value they were loaded with, so they must not appear. The
    // search is for substrings; the equals sign on some names keeps a longer key with the same
    // beginning from matching.
    for (const char* untouched :
         {"Mixer.MixerWindowLeft", "Video Settings.VidRecStretchMode", "VideoCapture.Width=", "VideoCapture.Height=",
          "Factors.PlayBufferNumber=", "Factors.Flags3=", "system.maxMRU=", "Colors.MainframeSkinIndex"})
        EXPECT_EQ(first.find(untouched), std::string::npos) << untouched;

    Run([](CProgramSettings&) {});
    EXPECT_EQ(Dump(), first) << "a second run that changes nothing writes the same file";

    // The default is 6, so 9 differs from the loaded value and the key has to be written.
    Run([](CProgramSettings&) { SaveSampleBase.PlayBufferNumber = 9; });
    const std::string second = Dump();
    std::set<std::string> added, removed;
    for (const auto& line : Lines(second))
        if (!lines.count(line))
            added.insert(line);
    for (const auto& line : lines)
        if (!Lines(second).count(line))
            removed.insert(line);
    // The first dump had no PlayBufferNumber line, so the change shows up as one added line and no
    // removed one. A key that was rewritten would appear in both sets.
    EXPECT_EQ(added, std::set<std::string>{"Factors.PlayBufferNumber=9"});
    EXPECT_TRUE(removed.empty());
}

// Covers fields whose stored form differs from the one in memory, and fields whose change writes
// more than one key.
TEST_F(ProgramSettingsTest, SpecialWritesOfTheSave)
{
    Run([](CProgramSettings& s) {
        // Toggling guarantees a difference from the loaded value, whichever state the bit had.
        SaveSampleBase.Flags3 ^= 0x1000;     // inside the stored mask
        SaveSampleBase.Flags3 |= 0x10000000; // outside it
        SaveSampleBase.MixerLeft = 500;
        SaveSampleBase.VidRecStretchFlags = 2;
        SaveSampleBase.VideoCacheWidth = 720;
        // Only the low word is stored, so 0x20003 goes into the file as 3.
        SaveSampleBase.RealtimePrecision = 0x20003;
        SaveSampleBase.FormatFileDialogRecentDirs = {"/x\n/y"};
        SaveSampleBase.UserChapterMarkers.Interval = 120;
        // This one change is expected to produce two keys, Project.UseProperties and
        // Project.UseCustomSettings.
        SaveSampleBase.UseCustomSettings = 1;
        SaveSampleBase.DirectSoundDevice.Data1 = 0xFFFFFFFE;
        SaveSampleBase.NewsFeedItems = {{1, 2}};
        SaveSampleBase.MainframeSkinIndex = 3;
        EXPECT_EQ(s.GetStartStage(), START_STAGE_COMPLETE);
    });
    const auto lines = Lines(Dump());
    for (const char* expected :
         {"Factors.Flags3=44044288" /* 0x2A01000: the stored mask's bits only */, "Mixer.MixerWindowLeft=500",
          "Video Settings.VidRecStretchMode=2", "VideoCapture.Width=720", "Video Settings.Realtime Precision=3",
          "Paths.FormatFileDialog_RecentDir0=/x\t/y", "Video.CMG_UserInterval=120", "Project.UseProperties=1",
          "Project.UseCustomSettings=1", "DS-Treiber GUID.Data1=-2", "NewsFeedControl.ItemCount=1",
          "NewsFeedControl.Item_0=1,2", "Colors.MainframeSkinIndex=3"})
        EXPECT_TRUE(lines.count(expected)) << expected;
    // The user markers' interval was changed above but the auto-burn markers were not, so their
    // group must not be written along with it.
    EXPECT_FALSE(lines.count("Video.CMG_AutoBurnInterval=300")) << "unchanged chapter options stay out";
}

// The explorer's recent locations go into the file at the exit and come
// back at the next start, a database location's line feeds kept as tabs.
TEST_F(ProgramSettingsTest, TheExplorersRecentLocationsOutliveTheRun)
{
    // Static, so that the two hooks can reach it without capturing anything. It plays the part of
    // the explorer's own list.
    static std::vector<std::string> kept;
    ExplorerServices& explorer = GetExplorerServices();
    explorer.SetRecentExplorerLocations = [](const std::vector<std::string>& locations) { kept = locations; };
    explorer.GetRecentExplorerLocations = [](std::vector<std::string>* locations) { *locations = kept; };
    const std::vector<std::string> visited{"db::Video\nAlbum", "fs::/home/x/Film", "Risorse del computer"};
    // The list is filled inside the run because the load has already handed the explorer the
    // locations from the file by then. The exit then collects it through
    // GetRecentExplorerLocations.
    Run([&](CProgramSettings&) { kept = visited; });
    const auto lines = Lines(Dump());
    EXPECT_TRUE(lines.count("Paths.ExplorerRecentLocation0=db::Video\tAlbum"));
    EXPECT_TRUE(lines.count("Paths.ExplorerRecentLocation2=Risorse del computer"));
    // Emptied so that the locations checked below can come only from the file.
    kept.clear();
    Run(nullptr);
    EXPECT_EQ(kept, visited);
}

// Three runs with an incomplete start stage each change a value that a complete run would save.
TEST_F(ProgramSettingsTest, AStartThatDidNotCompleteLeavesTheFileAsItWas)
{
    tev::test::WriteFileText(m_iniPath, "[Special]\nPlayWhileRecord=0\n");
    for (int32_t stage : {START_STAGE_CONSTRUCTED, START_STAGE_GUARDED, 254})
        Run([](CProgramSettings&) { SaveSampleBase.PlayBufferNumber = 9; }, stage);
    // Compared as raw text, so even a rewrite with the same settings but different formatting
    // would be noticed.
    EXPECT_EQ(tev::test::ReadFileText(m_iniPath), "[Special]\nPlayWhileRecord=0\n");
    // The counterpart: a complete start on the same file does write, and keeps the value that was
    // stored there.
    Run(nullptr);
    const auto lines = Lines(Dump());
    EXPECT_TRUE(lines.count("Special.PlayWhileRecord=0"));
    EXPECT_TRUE(lines.count("Special.AlwaysSnapToFrames=0")) << "written back at load";
}

TEST_F(ProgramSettingsTest, TheProcessorSpeedIsMeasuredOnceWhenAsked)
{
    static int measured = 0;
    GetModelServices().MeasureProcessorSpeed = [] {
        ++measured;
        return int32_t(2400);
    };
    // Two calls in one run must lead to a single measurement.
    Run([](CProgramSettings& s) {
        s.UpdateProcessorSpeed();
        s.UpdateProcessorSpeed();
    });
    // Checked after Run has returned, because the measurement may still be in progress when
    // UpdateProcessorSpeed returns; the save at the exit needs its result.
    EXPECT_EQ(measured, 1);
    const auto lines = Lines(Dump());
    EXPECT_TRUE(lines.count("system.ProcessorSpeed=2400"));
    // The setting starts as 1, meaning a measurement is due, and is stored as 0 once it has been
    // made. The next run reads the 0 and does not measure again.
    EXPECT_TRUE(lines.count("system.UpdateProcessorSpeed=0"));
    Run([](CProgramSettings& s) { s.UpdateProcessorSpeed(); });
    EXPECT_EQ(measured, 1) << "the stored setting says it was done";
}

// The start goes on while the clock is measured: the measurement here ends
// only once UpdateProcessorSpeed has returned, and the save at the exit
// still stores its result.
TEST_F(ProgramSettingsTest, TheProcessorSpeedIsMeasuredWhileTheStartGoesOn)
{
    static std::mutex lock;
    static std::condition_variable changed;
    static bool returned = false;
    // Waits until the run reports that UpdateProcessorSpeed has returned. If the call itself
    // waited for the measurement, the flag could not be set in time: after 60 seconds this would
    // give 0 and the check for 3000 would fail instead of hanging.
    GetModelServices().MeasureProcessorSpeed = [] {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(60), [] { return returned; }) ? int32_t(3000) : 0;
    };
    Run([](CProgramSettings& s) {
        s.UpdateProcessorSpeed();
        {
            // The flag is changed under the same mutex the waiting side holds while testing it, so
            // the notification cannot be lost between its test and its wait.
            std::lock_guard<std::mutex> guard(lock);
            returned = true;
        }
        changed.notify_all();
    });
    const auto lines = Lines(Dump());
    EXPECT_TRUE(lines.count("system.ProcessorSpeed=3000"));
    EXPECT_TRUE(lines.count("system.UpdateProcessorSpeed=0"));
}

} // namespace

// The folders and names a content package's script may set outlive the run.
// The external programs of [Paths] replace the editors found, unless the
// text is empty or says "none" (in any case).
TEST_F(ProgramSettingsTest, AnExternalProgramNamedNoneKeepsTheEditorFound)
{
    // The mixed-case None must be recognised as the word and not stored as a path. The first name
    // belongs to the photo editor, the second to the music editor.
    Load("[Paths]\nExternalProgramName1=None\nExternalProgramName2=/opt/sound/editor\n");
    EXPECT_STREQ(SaveSampleBase.PhotoEditorPath, "");
    EXPECT_STREQ(SaveSampleBase.MusicEditorPath, "/opt/sound/editor");
    Load("[Paths]\nExternalProgramName1=/opt/photo/editor\nExternalProgramName2=\n");
    EXPECT_STREQ(SaveSampleBase.PhotoEditorPath, "/opt/photo/editor");
    // Load does not clear the record, so the path from the previous load is still there
    // beforehand. An empty name must not leave it standing.
    EXPECT_STREQ(SaveSampleBase.MusicEditorPath, "");
}

TEST_F(ProgramSettingsTest, TheScriptSettableFoldersAndNamesOutliveTheRun)
{
    // Pairs each path field with its key in [Paths], so that writing, the file check and reading
    // back all run over the same table.
    const std::pair<char(SaveSampleBaseInfo::*)[MAX_PATH], const char*> fields[] = {
        {&SaveSampleBaseInfo::SynthDirectory, "SynthDirectory"},
        {&SaveSampleBaseInfo::MediaAndMovieDirectory, "MediaAndMovieDirectory"},
        {&SaveSampleBaseInfo::RecordDirectory, "RecordDirectory"},
        {&SaveSampleBaseInfo::SessionDirectory, "SessionDirectory"},
        {&SaveSampleBaseInfo::OutputDirectoryName, "OutputDirectoryName"},
        {&SaveSampleBaseInfo::OutputProjektName, "OutputProjektName"},
    };
    Run([&](CProgramSettings&) {
        // Each field gets a text made from its own key, for example /srv/SynthDirectory, so two
        // keys that were mixed up would be noticed.
        for (const auto& [field, key] : fields)
            std::snprintf(SaveSampleBase.*field, MAX_PATH, "/srv/%s", key);
    });
    const auto lines = Lines(Dump());
    for (const auto& [field, key] : fields)
        EXPECT_TRUE(lines.count(std::string("Paths.") + key + "=/srv/" + key)) << key;
    // Run resets the record before loading, so the values seen here come from the file. The checks
    // sit in the callback, after the load and before the exit.
    Run([&](CProgramSettings&) {
        for (const auto& [field, key] : fields)
            EXPECT_EQ(std::string(SaveSampleBase.*field), std::string("/srv/") + key);
    });
}
