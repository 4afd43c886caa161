// The capture engine driven as the TV recorder window drives it, on the
// simulated converter and the stepped clocks: the device opened from the
// "VCR" settings with its recording mixer lines, takes named from the
// clock, the files a recording owns, and the settings written back.
#include "capture/CaptureEngine.h"
#include "capture/CaptureDlg.h"
#include "capture/RecordItem.h"

#include "tests/support/CaptureDialogFixture.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TsTuner.h"
#include "tests/support/TsTunerScan.h"

#include "core/File.h"
#include "core/SpecialFolders.h"
#include "export/ModuleHost.h"
#include "platform/dshow/TsTuner.h"
#include "tvcapture/BDACaptureCtrl.h"
#include "platform/win32/Time.h"
#include "shell/WorkFolders.h"
#include "tvcapture/DirectShowController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tev::test;

namespace {

// The stream is a temporary that closes at the end of the statement, so all the bytes are on disk
// when the function returns and a size check straight afterwards is reliable. An existing file is
// overwritten.
void WriteBytes(const std::filesystem::path& path, size_t size)
{
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// Gives bare file names without folders, in the order the take holds its files, so a comparison
// also checks the order of the parts.
std::vector<std::string> TakeFiles(const RecordItem& take)
{
    std::vector<std::string> files;
    // GetNext returns the current entry and moves p on to the following one, so the loop has no
    // step of its own and GetNext must be called exactly once per pass.
    for (POSITION p = take.PhysFiles().GetHeadPosition(); p;)
        files.push_back(std::filesystem::path(take.PhysFiles().GetNext(p)->path).filename().string());
    return files;
}

// The raw value (item 0, or the selected item of a list) of a control of a
// named line of a mixer device, through the mixer API; -1 when not found.
LONG MixerRawValue(const char* device, DWORD destinationType, const char* lineShortName, DWORD controlType)
{
    // Stays null when no device has the wanted name; everything below that touches lines is
    // guarded by it, and the result is then -1.
    HMIXER mixer = nullptr;
    for (UINT d = 0; !mixer && d < mixerGetNumDevs(); ++d) {
        MIXERCAPS caps{};
        if (mixerGetDevCaps(d, &caps, sizeof caps) == MMSYSERR_NOERROR && std::strcmp(caps.szPname, device) == 0)
            mixerOpen(&mixer, d, 0, 0, 0);
    }
    LONG value = -1;
    MIXERCAPS caps{};
    // A null handle is taken here as device number 0, so without a match caps describes the first
    // device. The mixer test in the loop condition keeps that device's lines from being read by
    // mistake.
    mixerGetDevCaps(UINT_PTR(mixer), &caps, sizeof caps);
    for (DWORD d = 0; mixer && d < caps.cDestinations; ++d) {
        MIXERLINE destination{};
        destination.cbStruct = sizeof destination;
        destination.dwDestination = d;
        mixerGetLineInfo(mixer, &destination, MIXER_GETLINEINFOF_DESTINATION);
        if (destination.dwComponentType != destinationType)
            continue;
        // Pass 0 looks at the destination line itself and passes 1 to cConnections at its sources
        // 0 to cConnections - 1, hence the inclusive bound: 3 connections make 4 passes.
        for (DWORD s = 0; s <= destination.cConnections; ++s) {
            MIXERLINE line = destination;
            // On pass 0 this wraps round to the largest DWORD, which does no harm because no
            // source is queried then and the copied destination data is used as it is.
            line.dwSource = s - 1;
            if (s > 0)
                mixerGetLineInfo(mixer, &line, MIXER_GETLINEINFOF_SOURCE);
            if (std::strcmp(line.szShortName, lineShortName) != 0)
                continue;
            std::vector<MIXERCONTROL> controls(line.cControls);
            MIXERLINECONTROLS request{sizeof request, line.dwLineID,        0,
                                      line.cControls, sizeof(MIXERCONTROL), controls.data()};
            mixerGetLineControls(mixer, &request, MIXER_GETLINECONTROLSF_ALL);
            for (const MIXERCONTROL& control : controls) {
                if (control.dwControlType != controlType)
                    continue;
                // A plain control reports cMultipleItems as 0 but still delivers one value, so the
                // buffer needs at least one element. A list control fills one element per item.
                std::vector<LONG> values(std::max<DWORD>(control.cMultipleItems, 1));
                // Asking for one channel makes the mixer treat all channels alike, so a stereo
                // volume comes back as a single number.
                MIXERCONTROLDETAILS details{sizeof details,         control.dwControlID, 1,
                                            control.cMultipleItems, sizeof(DWORD),       values.data()};
                mixerGetControlDetails(mixer, &details, MIXER_GETCONTROLDETAILSF_VALUE);
                // For a list the result is the position of the first item set to 1: values of 0,
                // 0, 1 give 2. With no item set it is the number of items, not -1. The search goes
                // on after a hit, so a later line or control that also matches would replace the
                // value.
                value = control.cMultipleItems ? LONG(std::find(values.begin(), values.end(), 1) - values.begin())
                                               : values[0];
            }
        }
    }
    if (mixer)
        mixerClose(mixer);
    return value;
}

// Gives each test a capture folder of its own, a wall clock standing at a known second and an
// engine that is made only when asked for. Tests therefore first add devices and store settings,
// and then call Engine().
class CaptureEngineTest : public CaptureDialogFixture {
protected:
    void SetUp() override
    {
        CaptureDialogFixture::SetUp();
        std::filesystem::create_directories(Folder());
        SetPathSetting(kWorkFolderCapture, nullptr, Folder().c_str(), 0);
        // 3 March 2024, 20:15:07 UTC.
        std::tm start{};
        // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
        start.tm_year = 124, start.tm_mon = 2, start.tm_mday = 3;
        start.tm_hour = 20, start.tm_min = 15, start.tm_sec = 7;
        // timegm reads the fields as UTC, which agrees with the UTC0 zone of the fixture. Expected
        // titles can thus be written out as 03-03-2024_20ore15-07 on a machine in any time zone.
        UseManualWallClock(int64_t(timegm(&start)));
    }
    void TearDown() override
    {
        UseRealWallClock();
        CaptureDialogFixture::TearDown();
    }
    std::string Folder() const { return (dir.Path() / "rec").string(); }
    void StoreVcr(const char* key, const char* value) { ini->WriteIniText("VCR", key, value); }
    void StoreConverterDevice()
    {
        StoreVcr("VideoDriver", CaptureDevices::kConverterName);
        StoreVcr("AudioDriver", CaptureDevices::kConverterName);
    }
    // The default text tells a key that was never written from one stored with an empty value.
    std::string Stored(const char* key, const char* section = "VCR")
    {
        char text[512] = {};
        ini->ReadIniText(section, key, "<missing>", text, sizeof text);
        return text;
    }
    // The engine made as the recorder window makes it, released at the end.
    CCaptureEngine& Engine()
    {
        // Creation waits for the first call so that settings stored earlier in the test are
        // already there. After m_engine.reset() another call would make a fresh engine.
        if (!m_engine)
            m_engine.reset(new CCaptureEngine);
        return *m_engine;
    }
    // Lets unique_ptr give the engine up through Release instead of delete.
    struct Releaser {
        void operator()(CCaptureEngine* engine) const { engine->Release(); }
    };

    // Declared before m_engine and so destroyed after it: an engine still held at the end of a
    // test is released while the UTC zone is in force.
    ScopedTimeZone zone{"UTC0"};
    std::unique_ptr<CCaptureEngine, Releaser> m_engine;
};

TEST_F(CaptureEngineTest, TheDeviceOfTheVcrSettingsOpensWithItsTunerLineOnTheRecordingMixer)
{
    devices.AddConverter();
    StoreConverterDevice();
    StoreVcr("FLAGS", "-65536");
    StoreVcr("RecVolume", "60");
    ASSERT_EQ(Engine().ReopenDevice(), S_OK);
    ASSERT_NE(Engine().Controller(), nullptr);
    // A reference to the settings the engine itself works on, not a copy, so the checks below see
    // what opening the device has put there.
    const TSettings& settings = GetCaptureEngineSettings();
    EXPECT_EQ(settings.flags, 4u) << "FLAGS of -65536 reads as 4";
    EXPECT_STREQ(settings.audioDriver, CaptureDevices::kConverterName);
    ASSERT_NE(Engine().RecordingMixer(), nullptr) << "the mixer named like the sound device";
    EXPECT_STREQ(settings.tvInputLine, "Tuner") << "the tuner line the mixer found";
    EXPECT_EQ(Engine().GetMixerLineName(), "Tuner");
    EXPECT_EQ(Engine().RecVolume(), 60);
    EXPECT_EQ(Engine().PlayVolume(), 68) << "no PlayVolume yet: the master volume as the mixer found it";
    const char* card = CaptureDevices::kConverterName;
    EXPECT_EQ(MixerRawValue(card, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording", MIXERCONTROL_CONTROLTYPE_MUX), 0)
        << "the multiplexer's item of the tuner (its items run from the last source)";
    // 60 % of the full mixer range: 65535 * 60 / 100 = 39321.
    EXPECT_EQ(MixerRawValue(card, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Tuner", MIXERCONTROL_CONTROLTYPE_VOLUME), 39321)
        << "the recording line at RecVolume";
    // 85 % of 65535 is 55704.75, and the fraction is cut off, not rounded.
    EXPECT_EQ(MixerRawValue(card, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Tuner", MIXERCONTROL_CONTROLTYPE_VOLUME),
              55704)
        << "the tuner heard at 85 %";
    EXPECT_EQ(MixerRawValue(card, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Tuner", MIXERCONTROL_CONTROLTYPE_MUTE), 0);

    Engine().StartPreview(ENGINE_PREVIEW_RESTART);
    EXPECT_EQ(Engine().IsPreviewRunning(), 1);
    EXPECT_EQ(Engine().CloseDevice(), S_OK);
    EXPECT_EQ(Engine().Controller(), nullptr);
    EXPECT_EQ(Stored("TVInputLine"), "Tuner") << "closing writes the settings back";
    EXPECT_EQ(Stored("FLAGS"), "4");
    // The engine has to be gone before the last check, because it puts the line's mute back on
    // release; the same control read 0 while the device was open.
    m_engine.reset();
    EXPECT_EQ(MixerRawValue(card, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Tuner", MIXERCONTROL_CONTROLTYPE_MUTE), 1)
        << "the mixer as the engine found it";
}

// Neither stored name belongs to the one device added, so the video device has to be replaced. Had
// the stored sound device survived that, the mixer would have been looked up under a name that
// does not exist.
TEST_F(CaptureEngineTest, AnotherVideoDeviceClearsTheStoredSoundDeviceBeforeTheMixerIsChosen)
{
    devices.AddConverter();
    StoreVcr("VideoDriver", "Vecchio dispositivo");
    StoreVcr("AudioDriver", "Vecchia scheda audio");
    StoreVcr("TVInputLine", "Line");
    ASSERT_EQ(Engine().ReopenDevice(), S_OK);
    const TSettings& settings = GetCaptureEngineSettings();
    EXPECT_STREQ(settings.videoDriver, CaptureDevices::kConverterName) << "the first device stands in";
    EXPECT_STREQ(settings.audioDriver, CaptureDevices::kConverterName)
        << "the old sound device is forgotten, the device's own is taken";
    ASSERT_NE(Engine().RecordingMixer(), nullptr);
    EXPECT_STREQ(Engine().RecordingMixer()->GetDeviceName(), CaptureDevices::kConverterName);
}

TEST_F(CaptureEngineTest, TakesAreNamedByTheClockAndAClashInTheSameSecondWaitsOneSecond)
{
    devices.AddConverter();
    StoreConverterDevice();
    ASSERT_EQ(Engine().ReopenDevice(), S_OK);
    Engine().StartPreview(ENGINE_PREVIEW_RESTART);
    ASSERT_EQ(Engine().StartRecording(0), 0);
    devices.AdvanceMs(400);
    ASSERT_EQ(Engine().Stop(true), S_OK);
    ASSERT_EQ(Engine().Takes().GetCount(), 1);
    const RecordItem* first = Engine().Takes().GetHead();
    EXPECT_EQ(TakeFiles(*first), std::vector<std::string>{"03-03-2024_20ore15-07.ZQV"});
    EXPECT_GT(GetFileSize64((Folder() + "/03-03-2024_20ore15-07.ZQV").c_str()), 0);
    EXPECT_EQ(Engine().IsPreviewRunning(), 1) << "the preview comes back";

    // AdvanceMs moves the device clocks but not the manual wall clock, so this take asks for a
    // title whose file already exists and has to move on from 15-07 to 15-08.
    ASSERT_EQ(Engine().StartRecording(0), 0) << "still 20:15:07 on the clock";
    devices.AdvanceMs(200);
    Engine().Stop(false);
    ASSERT_EQ(Engine().Takes().GetCount(), 2);
    EXPECT_EQ(TakeFiles(*Engine().Takes().GetTail()), std::vector<std::string>{"03-03-2024_20ore15-08.ZQV"})
        << "the next second's title";
}

TEST_F(CaptureEngineTest, TheFirstTakeGoesBesideAProjectTheUserNamedElseIntoTheCaptureFolder)
{
    // Static because the hook below is a lambda without captures, which can reach only objects of
    // static duration.
    static ProjektInfo project{};
    const std::string films = (dir.Path() / "films").string();
    std::snprintf(project.pi_FileName, sizeof project.pi_FileName, "%s/Holiday.MVD", films.c_str());
    GetMainFrameServices().GetCurrentProject = [] { return &project; };
    // Pairs the user-named flag with the folder expected for it; the project's path is the same in
    // both rounds, so the flag alone decides.
    for (const auto& [userNamed, folder] : {std::pair{uint8_t(1), films}, std::pair{uint8_t(0), Folder()}}) {
        project.pi_UserNamed = userNamed;
        // Each round uses an engine of its own instead of Engine(), so that both ask for the name
        // of a first take. Nothing is recorded; only the path, still without extension, is
        // compared.
        CCaptureEngine* engine = new CCaptureEngine;
        EXPECT_EQ(engine->NextFileName(), folder + "/03-03-2024_20ore15-07") << int(userNamed);
        engine->Release();
    }
    // The services object outlives the test, so the hook must not stay behind for the tests that
    // follow.
    GetMainFrameServices().GetCurrentProject = nullptr;
}

TEST_F(CaptureEngineTest, ARecordingOnTheDefaultPresetComesBackToTheChosenOne)
{
    SetModuleLibraryFolder((BinaryDir() + "/RegModule").c_str());
    devices.AddConverter();
    StoreConverterDevice();
    ASSERT_EQ(Engine().ReopenDevice(), S_OK);
    // A reference into the controller's own list, to be used only while the device stays open.
    const std::vector<CCapturePresetData>& presets = Engine().Controller()->Presets();
    const auto other = std::find_if(presets.begin(), presets.end(),
                                    [](const CCapturePresetData& p) { return p.type != PRESET_TYPE_ZQV; });
    // Must stop the test here: with no such preset the subtraction below would give an index one
    // past the end.
    ASSERT_NE(other, presets.end()) << "an MPEG preset";
    const int32_t chosen = int32_t(other - presets.begin());
    ASSERT_EQ(Engine().SelectPreset(chosen), chosen);
    // Has to precede the next line, where a negative index cast to size_t would point far outside
    // the list.
    ASSERT_GE(Engine().DefaultZqvPreset(), 0);
    EXPECT_EQ(presets[size_t(Engine().DefaultZqvPreset())].type, PRESET_TYPE_ZQV);

    Engine().StartPreview(ENGINE_PREVIEW_RESTART);
    ASSERT_EQ(Engine().StartRecording(ENGINE_RECORD_DEFAULT_PRESET), 0);
    EXPECT_EQ(Engine().CurrentPreset(), Engine().DefaultZqvPreset());
    devices.AdvanceMs(400);
    Engine().Stop(true);
    EXPECT_EQ(TakeFiles(*Engine().CurrentTake()), std::vector<std::string>{"03-03-2024_20ore15-07.ZQV"});
    EXPECT_EQ(Engine().CurrentPreset(), chosen) << "the preset chosen before";
    SetModuleLibraryFolder(nullptr);
}

TEST_F(CaptureEngineTest, CancellingRemovesOnlyTheFilesOfThisRecording)
{
    devices.AddConverter();
    StoreConverterDevice();
    ASSERT_EQ(Engine().ReopenDevice(), S_OK);
    const std::filesystem::path film = std::filesystem::path(Folder()) / "Film.ZQV";
    // The name is the recording's title plus a letter, just as continuation parts are named, so
    // deleting by pattern alone would take this file too.
    const std::filesystem::path usersPart = std::filesystem::path(Folder()) / "FilmA.ZQV";
    WriteBytes(usersPart, 1000);
    auto* scheduled = new RecordItem;
    scheduled->AddPhysFile(film.c_str(), 0);
    Engine().SetScheduledItem(scheduled);
    // Drops the reference the test got from new. The engine goes on using the item below, so it
    // must hold one of its own.
    scheduled->Release();
    EXPECT_EQ(Engine().NextFileName(), Folder() + "/Film") << "the capture folder with the item's title";

    Engine().StartPreview(ENGINE_PREVIEW_RESTART);
    ASSERT_EQ(Engine().StartRecording(0), 0);
    devices.AdvanceMs(400);
    EXPECT_TRUE(std::filesystem::exists(film));
    ASSERT_EQ(Engine().CancelRecording(), S_OK);
    EXPECT_FALSE(std::filesystem::exists(film)) << "the recording's own file goes";
    EXPECT_TRUE(std::filesystem::exists(usersPart)) << "a file of the same pattern from before stays";
    EXPECT_EQ(std::filesystem::file_size(usersPart), 1000u);
    EXPECT_EQ(Engine().Takes().GetCount(), 0) << "the take leaves the list";
    EXPECT_EQ(Engine().IsPreviewRunning(), 1);
}

TEST_F(CaptureEngineTest, MonitoringForARecordingMutesTheWaveOutputAndHearsTheInput)
{
    devices.AddConverter();
    StoreConverterDevice();
    ASSERT_EQ(Engine().ReopenDevice(), S_OK);
    const char* card = CaptureDevices::kConverterName;
    // Reads the playback side, that is what is heard, and not the recording line of the same name.
    const auto mute = [&](const char* line) {
        return MixerRawValue(card, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, line, MIXERCONTROL_CONTROLTYPE_MUTE);
    };
    EXPECT_EQ(Engine().PrepareMonitoringForRecording(), 0);
    EXPECT_EQ(mute("Wave"), 1);
    EXPECT_EQ(mute("Tuner"), 0);
    // Turning monitoring off swaps both mutes: the input falls silent and the wave output is heard
    // again.
    EXPECT_EQ(Engine().SetLineMonitoring(false), 0);
    EXPECT_EQ(mute("Tuner"), 1) << "the input's playback follows the monitoring";
    EXPECT_EQ(mute("Wave"), 0);

    // Wave stands at 0 at this point, so the check below shows that the manual mode skips the
    // muting which the same call did earlier, although it again returns 0.
    Engine().SetManualSoundMix(SOUND_MIX_MANUAL);
    EXPECT_EQ(Engine().PrepareMonitoringForRecording(), 0);
    EXPECT_EQ(mute("Wave"), 0) << "a manual mix is left as the user set it";
    Engine().SetManualSoundMix(SOUND_MIX_OFF);
    EXPECT_EQ(Engine().PrepareMonitoringForRecording(), 1);
    EXPECT_EQ(Engine().SetRecVolume(40), 1);
}

TEST_F(CaptureEngineTest, AStillOfThePreviewClicksBecomesATakeAndWithoutFramesTheUserIsTold)
{
    devices.AddConverter();
    StoreConverterDevice();
    ASSERT_EQ(Engine().ReopenDevice(), S_OK);
    Engine().StartPreview(0); // with the still grabber (0x40 leaves it out)
    // Frames arrive only while the device clock moves, and the snapshot call occupies this thread,
    // so a second thread steps the clock in the meantime. The join comes before the return because
    // the stepper uses the local flag by reference.
    const auto whileStepping = [&](const std::function<void()>& action) {
        std::atomic<bool> done{false};
        std::thread stepper([&] {
            while (!done) {
                devices.AdvanceMs(40);
                std::this_thread::yield();
            }
        });
        action();
        done = true;
        stepper.join();
    };
    // The shutter click: the program's one, then the system's one.
    std::vector<std::string> clicks;
    // The paths are collected in the order in which the clicks must sound, since played is later
    // compared element by element.
    for (const char* folder : {"Default", "Media"}) {
        char click[MAX_PATH] = {};
        ASSERT_TRUE(GetProgramFolderPath(click, folder, "click.wav", true));
        WriteFileText(click, "RIFF");
        clicks.push_back(click);
    }
    // Static for the capture-free hook below; it therefore keeps its contents between runs in one
    // process and has to be cleared first.
    static std::vector<std::string> played;
    played.clear();
    const auto playWave = GetMainFrameServices().PlayWave;
    GetMainFrameServices().PlayWave = [](const char* path) {
        played.push_back(path);
        return TRUE;
    };
    // SingleFrameOptions gives access to the stored value itself, so the former bits are kept here
    // and put back after the two stills.
    const uint32_t options = SingleFrameOptions();
    SingleFrameOptions() = options | kSingleFrameClickSound;

    HRESULT taken = E_FAIL;
    whileStepping([&] { taken = Engine().TakeSnapshot((Folder() + "/Still").c_str()); });
    ASSERT_EQ(taken, S_OK);
    ASSERT_EQ(Engine().Takes().GetCount(), 1);
    EXPECT_EQ(TakeFiles(*Engine().Takes().GetHead()), std::vector<std::string>{"Still.jpg"});
    EXPECT_EQ(ReadFileText(Folder() + "/Still.jpg").substr(0, 2), "\xFF\xD8") << "a JPEG picture";
    EXPECT_EQ(played, clicks);
    SingleFrameOptions() = options & ~kSingleFrameClickSound;
    whileStepping([&] { taken = Engine().TakeSnapshot((Folder() + "/Quiet").c_str()); });
    EXPECT_EQ(taken, S_OK);
    EXPECT_EQ(played.size(), 2u) << "no click without the shutter-sound option";
    SingleFrameOptions() = options;
    GetMainFrameServices().PlayWave = playWave;
    EXPECT_EQ(Engine().TakeSnapshot(nullptr), E_FAIL);

    // With the graph stopped no frame can come, even though the clock is still being stepped.
    Engine().StopGraphAndCapture();
    whileStepping([&] { taken = Engine().TakeSnapshot((Folder() + "/Nothing").c_str()); });
    EXPECT_EQ(taken, E_FAIL);
    // One box over the whole test: the call with a null path failed as well, but without telling
    // the user.
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u) << "the still was not made";
    EXPECT_EQ(Engine().Takes().GetCount(), 2);
}

// Two tests decide about a file: whether it was there before the parts object was made, and, if it
// was not, how large it is. A new file that is too small is deleted, while an old one is neither
// attached nor deleted whatever its size.
TEST(RecordPartFilesTest, OnlyPartsWrittenSinceTheStartAreKeptOrDroppedBySize)
{
    TempDir dir;
    const std::filesystem::path record = dir.Path() / "Take.AVI";
    WriteBytes(dir.Path() / "TakeA.AVI", 5000); // a user's file from before
    WriteBytes(dir.Path() / "TakeC.AVI", 100);  // another, small
    // Has to be made after the user's files and before the recording's, because this moment
    // separates the two.
    const CRecordPartFiles parts(record.string());
    // The record file itself plus the letters A to T: 1 + 20 names, with A at index 1 and T at
    // index 20.
    ASSERT_EQ(parts.Names().size(), 21u);
    EXPECT_EQ(std::filesystem::path(parts.Names()[1]).filename(), "TakeA.AVI");
    EXPECT_EQ(std::filesystem::path(parts.Names()[20]).filename(), "TakeT.AVI");

    WriteBytes(record, 3000);
    WriteBytes(dir.Path() / "TakeB.AVI", 5000);
    WriteBytes(dir.Path() / "TakeT.AVI", 1000);
    auto* take = new RecordItem;
    // Of the three new files, those of 3000 and 5000 bytes are attached and the one of 1000 bytes
    // is removed from disk.
    AttachRecordParts(take, parts);
    EXPECT_EQ(TakeFiles(*take), (std::vector<std::string>{"Take.AVI", "TakeB.AVI"}));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "TakeT.AVI")) << "a 1000-byte part holds nothing";
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "TakeA.AVI"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "TakeC.AVI")) << "small, but not this recording's";
    take->Release();
}

TEST(CaptureEngineWarningTest, ManyInsertedFramesAreMoreThanOnePercent)
{
    struct Case {
        int64_t inserted, captured;
        bool warned;
    } cases[] = {{2, 100, true}, {1, 100, false}, {0, 0, false}, {11, 1000, true}, {10, 1000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(TooManyFramesInserted(c.inserted, c.captured), c.warned) << c.inserted << " of " << c.captured;
}

TEST_F(CaptureEngineTest, SettingsReadTheirDefaultsAndWriteTheRateInTheCLocale)
{
    StoreVcr("VideoInput", "0");
    Engine().LoadSettings("");
    EXPECT_EQ(GetCaptureEngineSettings().frameRate, 0.0) << "no FRAMERATE key";
    // This is the value as long as no volume is stored and no device is open. Opening one replaces
    // it, with 68 from the converter's mixer or 85 on the digital tuner in the other tests.
    EXPECT_EQ(Engine().PlayVolume(), 255);
    EXPECT_EQ(Engine().RecVolume(), 85);
    EXPECT_EQ(Engine().AudioInput(), 0x1001);
    GetCaptureEngineSettings().frameRate = 25;
    Engine().SaveSettings("Copia");
    EXPECT_EQ(Stored("FRAMERATE", "Copia"), "25.0000000000");
    EXPECT_EQ(Stored("VideoInput", "Copia"), "<missing>") << "a VideoInput of 0 is not written";
    // The default 0x1001 from above, written in decimal.
    EXPECT_EQ(Stored("AudioInput", "Copia"), "4097");
}

TEST_F(CaptureEngineTest, TheControllerReportsTheLevelsThroughSetMode)
{
    // Three 32-bit values, 12 bytes in all; the first one equals that size, and the left and right
    // levels follow at index 1 and 2.
    int32_t record[3] = {12, -6, -9};
    EXPECT_EQ(Engine().SetMode(1019, record, sizeof record), 0);
    EXPECT_EQ(Engine().LeftLevel(), -6);
    EXPECT_EQ(Engine().RightLevel(), -9);
    EXPECT_EQ(Engine().SetMode(1019, nullptr, 12), E_POINTER);
    // 8 bytes is not the size of the record, so the call reports success but the levels stay as
    // they were.
    EXPECT_EQ(Engine().SetMode(1019, record, 8), 0);
    EXPECT_EQ(Engine().LeftLevel(), -6) << "another size changes nothing";
}

} // namespace

namespace {

// The engine on the transport-stream tuner, as the recorder window drives
// a digital device: opened from the settings, previewed, scanned, switched
// to a service and recorded into an MPEG file.
class CaptureEngineDigitalTest : public OnTsBroadcast<CaptureEngineTest> {
protected:
    void SetUp() override
    {
        CaptureEngineTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a broadcast that could not
        // be made shows up here and not as a puzzling tuner error.
        ASSERT_EQ(s_broadcast->Failure(), "");
        SetModuleLibraryFolder((BinaryDir() + "/RegModule").c_str());
        // The simulated tuner must exist before the engine opens the device stored under its name.
        tuner = std::make_unique<CTransportStreamTuner>(
            TsTunerSetup{s_broadcast->Folder(), DVB_NETWORK_T, TsTunerBroadcast::kTunerName});
        StoreVcr("VideoDriver", TsTunerBroadcast::kTunerName);
    }
    void TearDown() override
    {
        // The engine goes first, while the tuner it may still be driving and the module folder are
        // both in place; left to the destructors, it would outlive the folder setting.
        m_engine.reset();
        tuner.reset();
        SetModuleLibraryFolder(nullptr);
        CaptureEngineTest::TearDown();
    }
    // Null when no device is open or the controller is of another kind, which is why the test
    // asserts it before use.
    CBDACaptureCtrl* Tuner() { return dynamic_cast<CBDACaptureCtrl*>(Engine().Controller()); }
    // The fixture's transponders scanned as the channel page scans them.
    void Scan()
    {
        Tuner()->SetNetworkTransponders(FixtureTransponderLines(false));
        ScanTransponders(Tuner());
    }
    CHANNEL_LIST_ENTRY* ChannelNamed(const std::string& name)
    {
        return StoreChannelNamed(Engine().ChannelStore(), name);
    }
    // Lists the codecs in stream order, so a missing, extra or swapped stream makes the comparison
    // fail. If ffprobe prints nothing, the list is empty.
    static std::vector<std::string> CodecsOf(const std::string& file)
    {
        const auto probed = RunCommand(
            {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file});
        std::vector<std::string> codecs;
        std::istringstream lines(probed.output);
        // ffprobe prints one line per stream; the name is cut at the first comma, and a line
        // without one is taken whole.
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                codecs.push_back(line.substr(0, line.find(',')));
        return codecs;
    }

    std::unique_ptr<CTransportStreamTuner> tuner;
};

TEST_F(CaptureEngineDigitalTest, ADigitalChannelIsScannedSwitchedAndRecordedIntoAnMpegFile)
{
    ASSERT_EQ(Engine().ReopenDevice(), S_OK);
    ASSERT_NE(Tuner(), nullptr) << "the tuner's controller";
    EXPECT_TRUE(Engine().IsDVBDevice());
    EXPECT_TRUE(Engine().IsTimeshiftOrDigital());
    EXPECT_EQ(Engine().PlayVolume(), 85) << "a digital device without a stored volume plays at 85 %";
    Engine().StartPreview(ENGINE_PREVIEW_RESTART);
    EXPECT_TRUE(Tuner()->GraphBuilt()) << "the preview built the tuner's graph";
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()) << "no device message";
    Scan();

    // A television service gives an .MPG with picture and sound, a radio service an .MPA with
    // sound only.
    const struct {
        const char* channel;
        const char* extension;
        std::vector<std::string> codecs;
    } cases[] = {{"Canale Èmme", ".MPG", {"mpeg2video", "mp2"}}, {"Radio Tre", ".MPA", {"mp2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        CHANNEL_LIST_ENTRY* entry = ChannelNamed(c.channel);
        ASSERT_TRUE(entry);
        ASSERT_EQ(Engine().ChannelStore().SelectChannel(entry, false), S_OK);
        // Taken directly before the start, so the expected title follows the wall clock wherever
        // it stands by then.
        const time_t now = time_t(GetWallClockSeconds());
        char title[64];
        // After %H the letters "ore" are plain text: 20:15:07 on 3 March 2024 gives
        // 03-03-2024_20ore15-07.
        std::strftime(title, sizeof title, "%d-%m-%Y_%Hore%M-%S", gmtime(&now));
        const std::string file = title + std::string(c.extension);
        ASSERT_EQ(Engine().StartRecording(0), 0);
        devices.AdvanceMs(20'000);
        ASSERT_EQ(Engine().Stop(true), S_OK);
        ASSERT_TRUE(Engine().CurrentTake());
        EXPECT_EQ(TakeFiles(*Engine().CurrentTake()), std::vector<std::string>{file}) << "named by the clock";
        EXPECT_EQ(CodecsOf(Folder() + "/" + file), c.codecs) << "exactly the service's streams";
    }
}

} // namespace
