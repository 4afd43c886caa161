// The stored sample rates of a capture device as the ZQV writer's settings
// dialog reads and writes them through the TV capture services: one ini
// section per device and nominal rate, a longer measurement replacing a
// shorter one, and rates far off the nominal one never kept.
#include "audio/TvCaptureServices.h"
#include "core/SpecialFolders.h"
#include "tests/support/TestSupport.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/TvCaptureServiceLinks.h"
#include "tvcapture/UsageMinutes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <sstream>

namespace {

// A controller whose sound comes from a device of that name.
class NamedSoundController final : public CDirectShowController {
public:
    explicit NamedSoundController(const char* audioDevice) : CDirectShowController("rates", nullptr, nullptr)
    {
        AddRef();
        // No device is opened: the name alone makes up the first part of the ini section, so "Mic"
        // at 48000 gives "Mic | 48000".
        m_audioDeviceName = audioDevice;
    }
};

class RateCorrectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ini = std::make_unique<CProfileProgramIni>((m_dir.Path() / "tev4.ini").string());
        SetProgramIniAccess(m_ini.get());
        InstallTvCaptureServices();
    }
    // Undoes SetUp in reverse: the services go first, then the global pointer, which must not
    // outlive m_ini, destroyed with the fixture after this.
    void TearDown() override
    {
        RemoveTvCaptureServices();
        SetProgramIniAccess(nullptr);
    }
    // Reads the file with a separate script instead of CProfileProgramIni, so that a mistake
    // shared by its writing and reading would still show. A failing script yields an empty map, on
    // which at() throws.
    std::map<std::string, std::string> Section(const std::string& name)
    {
        const auto read = tev::test::RunPythonScript("monitor/read_ini_section.py",
                                                     {(m_dir.Path() / "tev4.ini").string(), name});
        std::map<std::string, std::string> values;
        std::istringstream lines(read.output);
        for (std::string line; read.exitCode == 0 && std::getline(lines, line);)
            if (const auto eq = line.find('='); eq != std::string::npos)
                values[line.substr(0, eq)] = line.substr(eq + 1);
        return values;
    }
    // What the dialog shows for the nominal rates.
    std::vector<double> Corrected(void* controller, std::vector<double> nominal)
    {
        // -1 marks a slot the service left unwritten, since 0 is its answer for a rate with
        // nothing stored.
        std::vector<double> corrected(nominal.size(), -1);
        GetTvCaptureServices().GetCorrectedSampleRates(controller, nominal.data(), corrected.data(),
                                                       int(nominal.size()));
        return corrected;
    }
    void Store(void* controller, std::vector<double> nominal, std::vector<double> corrected, int64_t weight)
    {
        GetTvCaptureServices().SetCorrectedSampleRates(controller, nominal.data(), corrected.data(),
                                                       int(nominal.size()), weight);
    }

    tev::test::TempDir m_dir;
    std::unique_ptr<CProfileProgramIni> m_ini;
};

TEST_F(RateCorrectionTest, RatesAreKeptPerDeviceAndNominalRate)
{
    auto* controller = new NamedSoundController("Line [USB] In");
    // The services take the controller as void*, which loses its type, so the conversion to the
    // interface has to come first: a derived pointer passed directly could carry a different
    // address.
    IZQCaptureController* face = controller;
    EXPECT_EQ(Corrected(face, {48000, 44100}), (std::vector<double>{0, 0})) << "nothing stored yet";
    Store(face, {48000, 44100}, {48048.5, 44144}, 60'000);
    EXPECT_EQ(Corrected(face, {44100, 48000}), (std::vector<double>{44144, 48048.5}));
    // Square brackets delimit an ini section header, so those in the device name are stored as
    // underscores.
    const auto section = Section("Line _USB_ In | 48000");
    EXPECT_EQ(section.at("CorrectSampleRate"), "48048.500000");
    EXPECT_EQ(section.at("RecLength"), "60000");

    Store(face, {48000}, {48100}, 30'000);
    EXPECT_EQ(Corrected(face, {48000}), (std::vector<double>{48048.5})) << "a shorter measurement counts less";
    // 49440 is 1440 Hz off. Its weight of 90000 would beat the stored 60000, so only the distance
    // from the nominal rate can keep it out.
    Store(face, {48000}, {48000 * 1.03}, 90'000);
    EXPECT_EQ(Corrected(face, {48000}), (std::vector<double>{48048.5})) << "3 % off: never stored";
    // 48912 is 912 Hz off, inside the 960 Hz that 2 % of 48000 allow, and 90000 outweighs 60000,
    // so it replaces 48048.5.
    Store(face, {48000}, {48000 * 1.019}, 90'000);
    EXPECT_DOUBLE_EQ(Corrected(face, {48000})[0], 48912) << "within 2 %: stored";

    auto* other = new NamedSoundController("Other device");
    EXPECT_EQ(Corrected(static_cast<IZQCaptureController*>(other), {48000}), (std::vector<double>{0}));
    other->Release();
    controller->Release();
}

TEST_F(RateCorrectionTest, RatesAreWrittenAndReadInTheCLocale)
{
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the returned string, so the name is copied before the
    // locale changes.
    const std::string saved = before ? before : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE locale";
    auto* controller = new NamedSoundController("Mic");
    Store(static_cast<IZQCaptureController*>(controller), {48000}, {48048.25}, 1000);
    EXPECT_EQ(Section("Mic | 48000").at("CorrectSampleRate"), "48048.250000");
    // Read while the German locale, with its decimal comma, still holds: a parser that followed it
    // would stop at the point and return 48048.
    EXPECT_DOUBLE_EQ(controller->ReadCorrectSampleRate(48000), 48048.25);
    std::setlocale(LC_NUMERIC, saved.c_str());
    controller->Release();
}

TEST_F(RateCorrectionTest, AStoredRateFarOffTheNominalOneIsNotApplied)
{
    // A file from an older program may hold a broken measurement.
    m_ini->WriteIniText("Mic | 48000", "CorrectSampleRate", "52000.000000");
    // Written past the services and their check on storing, so the refusal must come from reading:
    // 52000 is 4000 Hz off, over 8 %.
    m_ini->WriteIniText("Mic | 48000", "RecLength", "60000");
    auto* controller = new NamedSoundController("Mic");
    EXPECT_EQ(controller->ReadCorrectSampleRate(48000), 0.0);
    controller->Release();
}

TEST_F(RateCorrectionTest, UsageMinutesAddUpPerSectionAndKind)
{
    struct Step {
        const char* section;
        int type, minutes;
    };
    // Repeated steps add up, 3 + 2 giving 5 record minutes, while the zero step leaves the preview
    // at 1. The types 5 and -1 name no counter and the null section has no place in the file, so
    // those three must leave no trace.
    const Step steps[] = {
        {"Grabber [USB]", CAPTURE_MINUTES_RECORD, 3},
        {"Grabber [USB]", CAPTURE_MINUTES_RECORD, 2},
        {"Grabber [USB]", CAPTURE_MINUTES_PREVIEW, 1},
        {"Grabber [USB]", CAPTURE_MINUTES_PREVIEW, 0},
        {"VCR", CAPTURE_MINUTES_VCR_RECORD, 7},
        {"VCR", CAPTURE_MINUTES_VCR_TIMESHIFT, 4},
        {"VCR", CAPTURE_MINUTES_VCR_PREVIEW, 9},
        {"VCR", 5, 11},
        {"VCR", -1, 11},
        {nullptr, CAPTURE_MINUTES_RECORD, 5},
    };
    for (const Step& step : steps)
        AddCaptureMinutes(step.section, step.type, step.minutes);

    // The whole section is compared, so a key written for an unknown type would fail the test as
    // surely as a wrong sum.
    EXPECT_EQ(Section("Grabber _USB_"), (std::map<std::string, std::string>{{"AnalogCap_RecordMinutes", "5"},
                                                                            {"AnalogCap_PreviewMinutes", "1"}}));
    EXPECT_EQ(Section("VCR"), (std::map<std::string, std::string>{{"VCR_RecordMinutes_Normal", "7"},
                                                                  {"VCR_RecordMinutes_Timeshift", "4"},
                                                                  {"VCR_PreviewMinutes", "9"}}));
    const std::pair<int, int> counters[] = {
        {CAPTURE_MINUTES_VCR_RECORD, 7}, {CAPTURE_MINUTES_VCR_PREVIEW, 9}, {CAPTURE_MINUTES_RECORD, 0}, {5, 0}};
    for (const auto& [type, minutes] : counters)
        EXPECT_EQ(GetUsageMinutes("VCR", type), minutes) << type;
    EXPECT_EQ(GetUsageMinutes("Grabber [USB]", CAPTURE_MINUTES_RECORD), 5) << "a name with brackets";
    EXPECT_EQ(GetUsageMinutes(nullptr, CAPTURE_MINUTES_RECORD), 0);
    SetProgramIniAccess(nullptr);
    EXPECT_EQ(GetUsageMinutes("VCR", CAPTURE_MINUTES_VCR_RECORD), 0) << "without a program ini";
}

} // namespace
