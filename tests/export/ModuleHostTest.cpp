// The module host: libraries of the build's RegModule folder loaded pooled
// and alone, the host object they are handed, the unload order at exit, and
// the host object's answers.
#include "TestSupport.h"

#include "export/ModuleHost.h"
#include "export/UploadSettings.h"
#include "import/ImportInterfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// clang-format off
constexpr CLSID kAnyClass = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
// clang-format on

class ModuleHostTest : public ::testing::Test {
protected:
    // The folder and the log variable must be in place before a test creates its first module,
    // because the test libraries report their loading there too. The log lies in the test's own
    // directory, so each test starts with no events.
    void SetUp() override
    {
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
        log = dir / "modules.log";
        setenv("TEV_TEST_MODULE_LOG", log.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("TEV_TEST_MODULE_LOG");
        // FreeDllPool closes the pool for the whole process. Without reopening it here, pooled
        // creations in later tests would fail.
        ReopenDllPool();
        SetModuleLibraryFolder(nullptr);
    }

    // The pointer starts as null, so a failed creation hands null to the test, with the code in
    // result if one was passed. A module that was made carries a reference the caller must
    // release.
    IZQVideoExport* Create(const char* library, uint32_t flags, HRESULT* result = nullptr)
    {
        void* module = nullptr;
        const HRESULT r = CreateModuleInstance(library, &kAnyClass, &IID_IZQVideoExport, &module, flags, nullptr);
        if (result)
            *result = r;
        return static_cast<IZQVideoExport*>(module);
    }
    // Reads the log afresh at each call, so a test can compare it before and after a step.
    std::string Events() const { return tev::test::ReadFileText(log); }

    tev::test::TempDir dir;
    std::string log;
};

// Two creations must log one load, one handing over of the host and two creates. Releasing both
// modules adds no line, which shows that the pool and not the modules keeps the library loaded.
TEST_F(ModuleHostTest, APooledLibraryIsLoadedOnceGivenTheHostOnceAndUnloadedAfterTheHostIsTakenBack)
{
    IZQVideoExport* first = Create("testexport.dll", MODULE_POOLED_WITH_HOST);
    IZQVideoExport* second = Create("testexport.dll", MODULE_POOLED_WITH_HOST);
    ASSERT_TRUE(first && second);
    FormatInfo info = MakeFormatInfo(VSI_KIND);
    EXPECT_EQ(first->GetFormatInfo(&info, nullptr), S_OK);
    EXPECT_EQ(info.vsi_ExportKind, 0x1234u);
    first->Release();
    second->Release();
    EXPECT_EQ(Events(), "testexport loaded\ntestexport host given\ntestexport create\ntestexport create\n")
        << "the host answered the library's question about its folder";

    // The order of the two new lines matters: the library is given a null host while its code is
    // still loaded, so that it can let go of the host before it is unloaded.
    EXPECT_EQ(FreeDllPool(), S_OK);
    EXPECT_EQ(Events(),
              "testexport loaded\ntestexport host given\ntestexport create\ntestexport create\n"
              "testexport host null\ntestexport unloaded\n");
    // Starts as success so that the E_FAIL below can only come from the call.
    HRESULT result = S_OK;
    EXPECT_EQ(Create("testexport.dll", MODULE_POOLED_WITH_HOST, &result), nullptr);
    EXPECT_EQ(result, E_FAIL) << "the pool is closed for good";

    // Only a test opens it again, for the next test.
    ReopenDllPool();
    IZQVideoExport* reopened = Create("testexport.dll", MODULE_POOLED_WITH_HOST);
    ASSERT_NE(reopened, nullptr);
    reopened->Release();
}

// With no flags the host is handed over again at the second creation, yet the load is logged once,
// because the first load was not undone when the module was released. FreeDllPool then adds
// neither a null host nor an unload: the pool doesn't know this library.
TEST_F(ModuleHostTest, AnUnpooledLibraryIsHandedTheHostAtEveryCreationAndStaysLoaded)
{
    IZQVideoExport* module = Create("testexport.dll", 0);
    ASSERT_NE(module, nullptr);
    module->Release();
    module = Create("testexport.dll", 0);
    ASSERT_NE(module, nullptr);
    module->Release();
    EXPECT_EQ(FreeDllPool(), S_OK);
    EXPECT_EQ(Events(),
              "testexport loaded\ntestexport host given\ntestexport create\n"
              "testexport host given\ntestexport create\n");
}

// The log has no host line and the creation still succeeds, so a missing entry point for the host
// must not be treated as a failed load.
TEST_F(ModuleHostTest, ALibraryWithoutZQSetHostStillGivesItsComponent)
{
    IZQVideoExport* module = Create("testnohost.dll", MODULE_POOLED_WITH_HOST);
    ASSERT_NE(module, nullptr);
    module->Release();
    EXPECT_EQ(Events(), "testnohost loaded\ntestnohost create\n");
}

TEST_F(ModuleHostTest, LibrariesComeOnlyFromTheModuleFolderByAbsolutePath)
{
    HRESULT result = S_OK;
    // The first name leads back to a library that exists, so it is refused for the path in it and
    // not for a missing file. The last is a plain name with no file behind it. Both kinds give the
    // same E_FAIL.
    for (const char* name : {"../RegModule/testexport.dll", "sub/testexport.dll", "missing.dll"}) {
        EXPECT_EQ(Create(name, 0, &result), nullptr) << name;
        EXPECT_EQ(result, E_FAIL) << name;
    }
    // MODULE_FULL_PATH lifts the rule against paths but demands an absolute one, so that the
    // result doesn't depend on the current directory.
    EXPECT_EQ(Create("testexport.so", MODULE_FULL_PATH, &result), nullptr) << "a relative full path";
    const std::string absolute = tev::test::BinaryDir() + "/RegModule/testexport.so";
    IZQVideoExport* module = Create(absolute.c_str(), MODULE_FULL_PATH);
    ASSERT_NE(module, nullptr);
    module->Release();
    // The extension is recognised in upper case as well and is replaced; the rest of the name is
    // kept.
    EXPECT_EQ(ModuleLibraryFileName("zqexp.DLL"), "zqexp.so");
}

TEST_F(ModuleHostTest, TheHostAnswersDefaultsFeaturesAndParameters)
{
    // The host object is used without being released here, while the two interfaces queried from
    // it below are references that must be.
    IZQHostComm* host = GetHostCommObject();
    SettingValue value{};
    value.sv_Size = sizeof value;
    // Each bit asks for one group of fields, and the checks below cover the groups asked for.
    value.sv_Code = SETTING_FRAME_SIZE | SETTING_FRAME_RATE | SETTING_ASPECT | SETTING_VIDEO_STANDARD |
                    SETTING_CHANNELS;
    EXPECT_EQ(host->GetDefaultSettings(nullptr, &value, 0), S_OK);
    EXPECT_EQ(value.sv_Width, 720);
    EXPECT_EQ(value.sv_Height, 576);
    EXPECT_DOUBLE_EQ(value.sv_FrameRate, 25.0);
    EXPECT_DOUBLE_EQ(value.sv_AspectRatio, 4.0 / 3.0);
    EXPECT_EQ(value.sv_VideoStandard, 1);
    EXPECT_EQ(value.sv_Channels, 2);
    // The record states its own size, and one too small for the fields is refused as a whole, even
    // though the codes are the same as before.
    value.sv_Size = 60;
    EXPECT_EQ(host->GetDefaultSettings(nullptr, &value, 0), E_FAIL);

    IZQParameter* parameter = nullptr;
    ASSERT_EQ(host->QueryInterface(IID_IZQParameter, reinterpret_cast<void**>(&parameter)), S_OK);
    // For parameter 28 the value buffer carries the question in: it holds a feature number, and
    // the return code is the answer. The three numbers tried bring out S_FALSE, S_OK and E_FAIL,
    // so a caller has to tell all three apart and not just test for failure.
    uint32_t type = PARAM_TYPE_CODE, size = 4;
    uint8_t feature = 3;
    EXPECT_EQ(parameter->GetParameter(28, &type, &feature, &size, 0), S_FALSE);
    feature = 26;
    EXPECT_EQ(parameter->GetParameter(28, &type, &feature, &size, 0), S_OK);
    feature = 28;
    EXPECT_EQ(parameter->GetParameter(28, &type, &feature, &size, 0), E_FAIL);
    uint32_t record[4] = {};
    // A null value with type and size at zero asks what the record looks like. The call fills in
    // both, and they go unchanged into the second call, which fetches the 16 bytes.
    type = 0;
    size = 0;
    EXPECT_EQ(parameter->GetParameter(5, &type, nullptr, &size, 0), S_OK);
    EXPECT_EQ(type, PARAM_TYPE_RECORD);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(parameter->GetParameter(5, &type, record, &size, 0), S_OK);
    EXPECT_EQ(record[0], 1u);
    EXPECT_EQ(record[1], 2u);
    char folder[8] = {};
    type = PARAM_TYPE_TEXT;
    size = sizeof folder;
    EXPECT_EQ(parameter->GetParameter(42, &type, folder, &size, 0), E_INVALIDARG) << "too small for the path";
    EXPECT_EQ(parameter->GetParameter(99, &type, folder, &size, 0), E_INVALIDARG);
    parameter->Release();

    IZQLogDelegator* logger = nullptr;
    ASSERT_EQ(host->QueryInterface(IID_IZQLogDelegator, reinterpret_cast<void**>(&logger)), S_OK);
    // The first argument selects the channel; 1 is accepted and 3 is refused, so the number is
    // checked before anything is logged.
    EXPECT_EQ(logger->LogMessage(1, 0, "from a 3D module"), S_OK);
    EXPECT_EQ(logger->LogMessage(3, 0, "no such channel"), E_FAIL);
    logger->Release();
    // The standard follows from the frame size alone. 1152 rows are twice the 576 of the default
    // frame and give the same code 1, while 640 by 480 belongs to no standard and gives 0.
    EXPECT_EQ(VideoStandardOfFrameSize(352, 240), 2);
    EXPECT_EQ(VideoStandardOfFrameSize(1920, 1152), 1);
    EXPECT_EQ(VideoStandardOfFrameSize(640, 480), 0);
}

TEST_F(ModuleHostTest, TheFfmpegLibrariesMakeTheirModulesOrReportThemNotInstalled)
{
    // Holds the factory as a function pointer, so each module is created, checked and released
    // within its own turn of the loop.
    struct Case {
        IZQVideoExport* (*create)();
        uint32_t kind;
        const char* extension;
    };
    for (const Case& c : {Case{&CreateExportModule3, 0x2000000, "mpg"}, Case{&CreateAviExportModule, 0x1, "avi"},
                          Case{&CreateDefaultExportModule, 0x20, "wmv"}, Case{&CreateQuickTimeExportModule, 0x2, "mov"},
                          Case{&CreateSecondaryExportModule, 0x800000, "wav"}}) {
        IZQVideoExport* module = c.create();
        ASSERT_NE(module, nullptr) << c.extension;
        // VSI_ALL asks for every field, as both the kind and the extension are compared.
        FormatInfo info = MakeFormatInfo(VSI_ALL);
        EXPECT_EQ(module->GetFormatInfo(&info, nullptr), S_OK);
        EXPECT_EQ(info.vsi_ExportKind, c.kind);
        EXPECT_STREQ(info.vsi_Extension, c.extension);
        module->Release();
    }
    void* missing = nullptr;
    // clang-format off
    constexpr CLSID unknownClass = {0x0BADC0DE, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    // clang-format on
    EXPECT_EQ(CreateModuleInstance("zqexp.dll", &unknownClass, &IID_IZQVideoExport, &missing, 3, nullptr),
              CLASS_E_CLASSNOTAVAILABLE);
    // Here the library is found but doesn't know the class, which gives a code of its own instead
    // of the E_FAIL of a library that can't be loaded. The output pointer must still be null.
    EXPECT_EQ(missing, nullptr);
}

// The wave module given a wave format with the project writes that format:
// MPEG layer 3 in stereo, at a rate it tells the engine.
TEST_F(ModuleHostTest, TheWaveModuleTakesAGivenMp3FormatAndRefusesOthers)
{
    // One wave format header and the answer expected for it. Each refused row differs from the
    // first one in a single field, so a wrong answer points at the rule that failed.
    struct Given {
        uint16_t tag, channels;
        uint32_t rate, bytesPerSecond, headerSize;
        HRESULT result;
    };
    ProjektInfo project{};
    // A header of 18 bytes is the shortest accepted, the size of a WAVEFORMATEX without extra
    // data, and 17 is cut short. Tag 0x55 is MPEG layer 3 and tag 1 is PCM. The rates 7999 and
    // 48001 lie one step outside 8000 to 48000.
    for (const Given& g : {Given{0x55, 2, 22050, 7000, 30, S_OK}, Given{0x55, 2, 22050, 7000, 18, S_OK},
                           Given{0x55, 2, 22050, 7000, 17, E_INVALIDARG}, Given{1, 2, 22050, 7000, 30, E_INVALIDARG},
                           Given{0x55, 1, 22050, 7000, 30, E_INVALIDARG}, Given{0x55, 2, 7999, 7000, 30, E_INVALIDARG},
                           Given{0x55, 2, 48001, 7000, 30, E_INVALIDARG}, Given{0x55, 2, 22050, 0, 30, E_INVALIDARG}}) {
        SCOPED_TRACE(testing::Message() << g.tag << " " << g.channels << " " << g.rate << " " << g.headerSize);
        IZQVideoExport* module = CreateSecondaryExportModule();
        ASSERT_NE(module, nullptr);
        uint8_t bytes[30] = {};
        WAVEFORMATEX format{g.tag, g.channels, g.rate, g.bytesPerSecond, 1, 0, 0};
        // Copies 18 bytes and not sizeof format, which can be 20 where the structure is padded.
        // The other 12 bytes of the buffer stay zero.
        std::memcpy(bytes, &format, 18);
        FormatHeaderRef header{bytes, g.headerSize};
        EXPECT_EQ(module->PrepareSettings(&project, PROJECT_RECORD_SIZE, 1, 0, &header), g.result);
        FormatInfo info = MakeFormatInfo(VSI_ALL);
        EXPECT_EQ(module->GetFormatInfo(&info, nullptr), S_OK);
        // A refused format must leave no trace: the module still reports its own 48000, not the
        // rate it was offered.
        EXPECT_EQ(info.vsi_nSamplesPerSec, g.result == S_OK ? g.rate : 48000u);
        if (g.result == S_OK) {
            // The bit rate comes from the bytes per second: 7000 * 8 is 56000 bits, shown as 56
            // kbit/s.
            EXPECT_NE(std::string(info.vsi_Description).find("22050 Hz, 56 kbit/s"), std::string::npos)
                << info.vsi_Description;
        }
        module->Release();
    }
}

// The FFmpeg modules write progressive frames only: they say so and take no
// field order, only progressive, whether asked or told.
TEST_F(ModuleHostTest, TheFfmpegModulesTakeProgressiveFramesOnly)
{
    IZQVideoExport* module = CreateAviExportModule();
    ASSERT_NE(module, nullptr);
    IZQExportSettings* settings = nullptr;
    ASSERT_EQ(module->QueryInterface(IID_IZQExportSettings, reinterpret_cast<void**>(&settings)), S_OK);
    SettingValue value{};
    value.sv_Size = sizeof value;
    // Set to something other than the expected 0, so the check after the call proves that the
    // module wrote the field.
    value.sv_Interlace = 2;
    EXPECT_EQ(settings->DoWithSettings(&value, SETTING_INTERLACE | SETTING_OP_GET), S_OK);
    EXPECT_EQ(value.sv_Interlace, 0);
    // Testing and setting must agree: order 0 is accepted, while 1, 2 and the invalid -1 all get
    // S_FALSE, a polite refusal and not an error.
    for (const uint32_t operation : {SETTING_OP_TEST, SETTING_OP_SET})
        for (const int32_t order : {0, 1, 2, -1}) {
            SCOPED_TRACE(testing::Message() << "operation " << operation << " order " << order);
            value.sv_Interlace = order;
            EXPECT_EQ(settings->DoWithSettings(&value, SETTING_INTERLACE | operation), order == 0 ? S_OK : S_FALSE);
        }
    settings->Release();
    module->Release();
}

// The upload settings records: the MP3 module takes its sound's rate and
// channels, the Windows Media module its frame and a sound-only file; a
// sound the modules cannot make, or a record of another module, is refused.
TEST_F(ModuleHostTest, TheUploadSettingsRecordsSetTheSoundAndTheFrame)
{
    const auto formatOf = [](IZQVideoExport* module) {
        FormatInfo info = MakeFormatInfo(VSI_ALL);
        EXPECT_EQ(module->GetFormatInfo(&info, nullptr), S_OK);
        return info;
    };
    // Hands a whole settings record to the module with its size. The status interface is released
    // before returning, so the module's own reference remains the only one the test has to track.
    const auto apply = [](IZQVideoExport* module, const void* record, uint64_t size) {
        IZQStatus* status = nullptr;
        EXPECT_EQ(module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)), S_OK);
        const HRESULT result = status->SetStatus(record, size, 0);
        status->Release();
        return result;
    };
    IZQVideoExport* mp3 = CreateMp3sExportModule();
    ASSERT_NE(mp3, nullptr);
    Mp3ExportSettings sound;
    sound.sampleRate = 22050;
    sound.channels = 1;
    ASSERT_EQ(apply(mp3, &sound, sizeof sound), S_OK);
    FormatInfo info = formatOf(mp3);
    // The derived fields must follow the new sound: one channel of 16 bits is a block of 2 bytes,
    // and 22050 * 2 gives 44100 bytes per second.
    EXPECT_EQ(info.vsi_nSamplesPerSec, 22050u);
    EXPECT_EQ(info.vsi_nChannels, 1);
    EXPECT_EQ(info.vsi_nBlockAlign, 2);
    EXPECT_EQ(info.vsi_nAvgBytesPerSec, 44100u);
    // Each pair breaks one rule: a rate above the range, one just below it, three channels and
    // none. The last pair uses 8000, which the record after the loop shows to be a valid rate, so
    // there the channel count alone is at fault.
    for (const auto& [rate, channels] :
         {std::pair{96000, 2}, std::pair{7999, 2}, std::pair{44100, 3}, std::pair{8000, 0}}) {
        Mp3ExportSettings refused;
        refused.sampleRate = rate;
        refused.channels = channels;
        EXPECT_EQ(apply(mp3, &refused, sizeof refused), E_INVALIDARG) << rate << " " << channels;
    }
    Mp3ExportSettings lowest;
    lowest.sampleRate = 8000;
    lowest.channels = 1;
    EXPECT_EQ(apply(mp3, &lowest, sizeof lowest), S_OK);
    EXPECT_EQ(formatOf(mp3).vsi_nSamplesPerSec, 8000u);
    // The same record serves both modules: the MP3 module must refuse it and keep its 8000, and
    // the Windows Media module takes it further down. SetDefaults has to come first, as only a few
    // fields are changed afterwards.
    WMExportSettings windowsMedia;
    windowsMedia.SetDefaults();
    EXPECT_EQ(apply(mp3, &windowsMedia, sizeof windowsMedia), E_INVALIDARG) << "not the MP3 module's";
    EXPECT_EQ(formatOf(mp3).vsi_nSamplesPerSec, 8000u) << "kept";
    mp3->Release();

    IZQVideoExport* wmv = CreateDefaultExportModule();
    ASSERT_NE(wmv, nullptr);
    windowsMedia.width = 480;
    windowsMedia.height = 360;
    windowsMedia.frameRate = 30.0;
    ASSERT_EQ(apply(wmv, &windowsMedia, sizeof windowsMedia), S_OK);
    info = formatOf(wmv);
    EXPECT_EQ(info.vsi_Rect.right, 480);
    EXPECT_EQ(info.vsi_Rect.bottom, 360);
    EXPECT_DOUBLE_EQ(info.vsi_FrameRate, 30.0);
    // The test hasn't touched the sound yet, so this is the rate from SetDefaults.
    EXPECT_EQ(info.vsi_nSamplesPerSec, 44100u);
    EXPECT_STREQ(info.vsi_Extension, "wmv");
    windowsMedia.sampleRate = 96000;
    EXPECT_EQ(apply(wmv, &windowsMedia, sizeof windowsMedia), E_INVALIDARG);
    // Put back before the next step; with 96000 still in the record the sound-only settings would
    // be refused for their rate.
    windowsMedia.sampleRate = 44100;
    windowsMedia.content = WM_CONTENT_AUDIO_ONLY;
    ASSERT_EQ(apply(wmv, &windowsMedia, sizeof windowsMedia), S_OK);
    info = formatOf(wmv);
    EXPECT_STREQ(info.vsi_Extension, "wma");
    // Masked, so that other capability bits may be set without failing the test.
    EXPECT_EQ(info.vsi_Caps & VSI_CAP_AUDIO_ONLY, VSI_CAP_AUDIO_ONLY);
    wmv->Release();
}

// A WMV's settings stand in for the values out of their range: 2 s between
// key frames, and a rate of 0.02 bits a pixel per frame over three planes.
TEST(UploadSettingsTest, OutOfRangeValuesTakeTheirStandIns)
{
    WMExportSettings settings;
    settings.SetDefaults();
    EXPECT_EQ(settings.size, 1472u);
    EXPECT_EQ(settings.qualityBased, 1u);
    EXPECT_EQ(settings.videoBitRate, 800000);
    // The range runs from 0.1 to 30 with both ends included. A value outside takes the 2 seconds
    // and is not moved to the nearest end: 30.5 becomes 2, not 30.
    for (const auto& [given, used] : {std::pair{0.0, 2.0}, std::pair{0.1, 0.1}, std::pair{30.0, 30.0},
                                      std::pair{30.5, 2.0}, std::pair{0.09, 2.0}}) {
        settings.keyFrameSeconds = given;
        EXPECT_DOUBLE_EQ(settings.CheckedKeyFrameSeconds(), used) << given;
    }
    struct Case {
        int32_t rate, width, height;
        double frameRate;
        int32_t used;
    };
    // Rates from 1000 to 100000000 are used as they are. Otherwise the rate is width * height *
    // frames * 0.06: 640 * 480 * 25 * 0.06 is 460800. A frame rate of 0 counts as 25, giving the
    // same. The 8 by 8 frame counts as 320 by 240: 76800 * 30 * 0.06 is 138240.
    for (const Case& c :
         {Case{1000, 640, 480, 25, 1000}, Case{100000000, 640, 480, 25, 100000000}, Case{999, 640, 480, 25, 460800},
          Case{0, 640, 480, 0, 460800}, Case{0, 8, 8, 30, 138240}, Case{100000001, 320, 240, 25, 115200}}) {
        settings.videoBitRate = c.rate;
        settings.width = c.width;
        settings.height = c.height;
        settings.frameRate = c.frameRate;
        EXPECT_EQ(settings.CheckedVideoBitRate(), c.used) << c.rate << " " << c.width;
    }
    // The quality, the peak rate (three times the video rate) and its window.
    for (const auto& [given, used] : {std::pair{0, 75}, std::pair{1, 1}, std::pair{100, 100}, std::pair{101, 75}}) {
        // Quality is valid from 1 to 100; 0 and 101 both become 75.
        settings.quality = static_cast<uint8_t>(given);
        EXPECT_EQ(settings.CheckedQuality(), used) << given;
    }
    // Fixes the base for the fallback peak: 3 * 500000 is 1500000. Peaks from 1000 to 100000000
    // are kept, even 1000, which is below the video rate itself.
    settings.videoBitRate = 500000;
    for (const auto& [given, used] : {std::pair{0, 1500000}, std::pair{999, 1500000}, std::pair{1000, 1000},
                                      std::pair{100000000, 100000000}, std::pair{100000001, 1500000}}) {
        settings.peakBitRate = given;
        EXPECT_EQ(settings.CheckedPeakBitRate(), used) << given;
    }
    // The window is kept from 0.1 to 60 seconds, ends included; anything else becomes 3.
    for (const auto& [given, used] : {std::pair{0.0, 3.0}, std::pair{0.09, 3.0}, std::pair{0.1, 0.1},
                                      std::pair{60.0, 60.0}, std::pair{60.5, 3.0}}) {
        settings.bufferSeconds = given;
        EXPECT_DOUBLE_EQ(settings.CheckedBufferSeconds(), used) << given;
    }
}

} // namespace
