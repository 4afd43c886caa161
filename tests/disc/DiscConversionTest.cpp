// A movie on the disc converted through the program's own module: the
// module asks the program for the conversion, the export engine writes the
// disc's format, and ffprobe, dvdauthor and lsdvd judge the files.
#include "tests/export/ExportFixture.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/TestSupport.h"

#include "disc/DiscBurnerUI.h"
#include "disc/DiscExporterSupport.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscProject.h"
#include "disc/DiscTypes.h"
#include "export/ModuleHost.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ConvertDiscMovieFn = int (*)(uint32_t disc, int index, const char* destination, int64_t splitPoint,
                                   ModuleProgressFn progress, void* user, TConvertInfo* info, TContentFormat* format);

int GoOn(int, void*) { return 0; }

// Stops once the percentage reaches 30.
int StopAtThirtyPercent(int percent, void* seen)
{
    *static_cast<int*>(seen) = percent;
    return percent >= 30 ? 1 : 0;
}

std::map<std::string, std::string> Probe(const std::string& file)
{
    std::map<std::string, std::string> values;
    for (const char* stream : {"v:0", "a:0"}) {
        const auto r = tev::test::RunCommand({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                              "stream=codec_name,width,height,r_frame_rate,sample_rate,"
                                              "display_aspect_ratio:format=format_name",
                                              "-of", "default=nw=1", file});
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                values[std::string(stream, 1) + "." + line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

double AspectValue(const std::string& ratio)
{
    const size_t colon = ratio.find(':');
    return colon == std::string::npos ? 0 : std::stod(ratio.substr(0, colon)) / std::stod(ratio.substr(colon + 1));
}

std::vector<std::string> ListedFiles(const TConvertInfo& info)
{
    std::vector<std::string> files;
    for (const char* at = info.fileList; *at; at += std::strlen(at) + 1)
        files.emplace_back(at);
    return files;
}

class DiscConversionTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
        GetVideoServices().GetVideoFrameFromPhysicalPI = &GreyFrame;
        movie = std::make_unique<ArrangementBuilder>(1);
        const int32_t rate = movie->vip->pi_Periods;
        movie->Add(0, 0, 10 * rate, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
        movie->vip->pi_Size = 10 * rate;
        movie->vip->pi_FrameRate = 25.0;
        movie->vip->pi_AspectRatio = 4.0 / 3.0;
        ASSERT_TRUE(InitDiscMakerFrom(tev::test::BinaryDir() + "/app/rarazuvi.so", movie->vip));
        convert = DiscMakerEntry<ConvertDiscMovieFn>("ConvertDiscMovie");
        ASSERT_NE(convert, nullptr);
    }
    void TearDown() override
    {
        ExitDiscMaker();
        UnloadDiscMakerModule();
        ReleaseDiscExporter();
        ReleaseDiscProjectRecord();
        movie.reset();
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        ReopenDllPool();
        SetModuleLibraryFolder(nullptr);
        ExportFixture::TearDown();
    }

    void SetNorm(int standard)
    {
        HeldInterface<IZQExportSettings> settings(CurrentDisc().exporter, IID_IZQExportSettings);
        ASSERT_TRUE(settings);
        SettingValue value{};
        value.sv_Size = sizeof value;
        value.sv_VideoStandard = standard;
        ASSERT_EQ(settings->DoWithSettings(&value, SETTING_VIDEO_STANDARD | SETTING_OP_SET), S_OK);
    }

    int Convert(const std::string& destination, TConvertInfo* info, TContentFormat* format,
                ModuleProgressFn progress = &GoOn, void* user = nullptr)
    {
        *info = TConvertInfo{};
        info->cbSize = sizeof *info;
        *format = TContentFormat{};
        format->cbSize = sizeof *format;
        return convert(GetDiscProjectVideoDisc(GetCurrentDiscProject()), 0, destination.c_str(), -1, progress, user,
                       info, format);
    }

    std::unique_ptr<ArrangementBuilder> movie;
    ConvertDiscMovieFn convert = nullptr;
};

TEST_F(DiscConversionTest, EachDiscTypeWritesTheStreamItsPlayersExpect)
{
    struct Case {
        UINT command;
        int norm; // 1 PAL, 2 NTSC
        const char* container;
        const char* video;
        const char* size[2];
        const char* rate;
        const char* audio;
        const char* audioRate;
        uint8_t generic;
        uint32_t frameSizeCode;
    };
    const Case cases[] = {
        {2884, 1, "mpeg", "mpeg2video", {"720", "576"}, "25/1", "ac3", "48000", 0, 0},
        {2884, 2, "mpeg", "mpeg2video", {"720", "480"}, "30000/1001", "ac3", "48000", 0, 0},
        {2886, 1, "mpeg", "mpeg1video", {"352", "288"}, "25/1", "mp2", "44100", 1, 0},
        {2885, 1, "mpeg", "mpeg2video", {"480", "576"}, "25/1", "mp2", "44100", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " norm " + std::to_string(c.norm));
        ASSERT_TRUE(SetDiscTypeFromCommand(c.command));
        SetNorm(c.norm);
        const std::string file = temp.Path().string() + "/movie_" + std::to_string(c.command) + "_" +
                                 std::to_string(c.norm) + ".mpg";
        TConvertInfo info;
        TContentFormat format;
        ASSERT_EQ(Convert(file, &info, &format), 0);
        EXPECT_EQ(info.resultFlags & 1, 1u);
        EXPECT_EQ(ListedFiles(info), std::vector<std::string>{file});
        const auto probed = Probe(file);
        EXPECT_EQ(probed.at("v.codec_name"), c.video);
        EXPECT_EQ(probed.at("v.width"), c.size[0]);
        EXPECT_EQ(probed.at("v.height"), c.size[1]);
        EXPECT_EQ(probed.at("v.r_frame_rate"), c.rate);
        // MPEG-1 keeps the pixel shape as one of its table's values.
        EXPECT_NEAR(AspectValue(probed.at("v.display_aspect_ratio")), 4.0 / 3.0, 0.01);
        EXPECT_EQ(probed.at("a.codec_name"), c.audio);
        EXPECT_EQ(probed.at("a.sample_rate"), c.audioRate);
        // The record describes what ffprobe found.
        EXPECT_EQ(format.cbSize, sizeof format);
        EXPECT_EQ(format.generic, c.generic);
        if (c.generic) {
            EXPECT_EQ(format.genEncoderType, 1u);
            EXPECT_EQ(std::to_string(format.genWidth), c.size[0]);
            EXPECT_EQ(std::to_string(format.genHeight), c.size[1]);
            EXPECT_EQ(std::to_string(format.genSampleRate), c.audioRate);
            EXPECT_EQ(format.genAudioFormat, 2u); // MPEG audio
        } else {
            EXPECT_EQ(format.frameSizeCode, c.frameSizeCode);
            EXPECT_EQ(format.aspectCode, 1u);  // 4:3
            EXPECT_EQ(format.audioFormat, 0u); // AC-3
            EXPECT_EQ(format.audioChannels, 2u);
        }
    }
}

// dvdauthor takes the DVD file into a title set, and lsdvd finds one title
// as long as the movie.
TEST_F(DiscConversionTest, DvdauthorBuildsATitleSetThatLsdvdReadsAsOneTitle)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    const std::string file = temp.Path().string() + "/movie.mpg", disc = temp.Path().string() + "/dvd";
    TConvertInfo info;
    TContentFormat format;
    ASSERT_EQ(Convert(file, &info, &format), 0);
    const auto titles = tev::test::RunCommand({"dvdauthor", "-o", disc, "-t", "-v", "pal+4:3", "-a", "ac3+en", file});
    ASSERT_EQ(titles.exitCode, 0) << titles.output;
    const auto toc = tev::test::RunCommand({"env", "VIDEO_FORMAT=PAL", "dvdauthor", "-o", disc, "-T"});
    ASSERT_EQ(toc.exitCode, 0) << toc.output;
    const auto listed = tev::test::RunCommand({"lsdvd", disc});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("Title: 01, Length: 00:00:10"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("Title: 02"), std::string::npos) << listed.output;
}

// The module's "stop" at 30 % ends the conversion as cancelled, and the
// exporter keeps the settings it had before.
TEST_F(DiscConversionTest, AStopFromTheModuleCancelsAndLeavesTheExporterAsItWas)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    HeldInterface<IZQStatus> status(CurrentDisc().exporter, IID_IZQStatus);
    ASSERT_TRUE(status);
    uint64_t size = 0;
    ASSERT_EQ(status->GetStatus(nullptr, &size, 0), S_OK);
    std::vector<uint8_t> before(size), after(size);
    ASSERT_EQ(status->GetStatus(before.data(), &size, 0), S_OK);

    int seen = -1;
    TConvertInfo info;
    TContentFormat format;
    EXPECT_EQ(Convert(temp.Path().string() + "/stopped.mpg", &info, &format, &StopAtThirtyPercent, &seen), 4);
    EXPECT_GE(seen, 30);
    EXPECT_LT(seen, 100);
    EXPECT_EQ(info.resultFlags & 1, 0u);
    ASSERT_EQ(status->GetStatus(after.data(), &size, 0), S_OK);
    EXPECT_EQ(after, before);
}

// A name the export job cannot hold whole is refused rather than cut.
TEST_F(DiscConversionTest, ADestinationLongerThanTheJobsFieldIsRefused)
{
    ASSERT_TRUE(SetDiscTypeFromCommand(2884));
    const std::string name = temp.Path().string() + "/" + std::string(300, 'm') + ".mpg";
    TConvertInfo info;
    TContentFormat format;
    EXPECT_EQ(Convert(name, &info, &format), 1);
    EXPECT_EQ(info.resultFlags & 1, 0u);
    for (const auto& entry : fs::directory_iterator(temp.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("mmmm", 0), 0u) << entry.path();
}

} // namespace
