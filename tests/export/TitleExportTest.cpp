// A title over video in an exported DV movie: the first frame decoded by
// ffmpeg shows the letters in the middle and the video around them.
#include "ArrangementBuilder.h"
#include "ExportFixture.h"

#include "export/DvExport.h"
#include "model/ObjectExtras.h"
#include "pictures/BitmapCache.h"
#include "pictures/VideoTitleServices.h"
#include "titles/TitleRender.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace {

using TitleExport = ExportFixture;

// Runs a title through the whole path from rich text to a DV file and checks the decoded picture.
// Two global hooks supply the images: one returns a flat blue-grey for the video on track 0, the
// other renders the title on track 1. The movie is exported and its module released before a
// Python script decodes it and prints name=value lines. Title data, cached bitmaps and hooks are
// cleaned up by hand in between, since they outlive the export.
TEST_F(TitleExport, TheFirstFrameDecodedByFfmpegShowsYellowLettersOverTheVideo)
{
    GetVideoServices().GetVideoFrameFromPhysicalPI = [](ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted,
                                                        uint32_t, PlayListEntry*, IZQVideoAllocator* allocator) {
        // As a COLORREF this is blue 0x80, green 0x60 and red 0x40; the edge checks at the end
        // look for the red and blue parts.
        return FilledFrame(wanted, allocator, 0x806040); // blue-grey
    };
    GetVideoTitleServices().CreateTitleFrame = &CreateBitmapFromRTF;
    ArrangementBuilder b(2);
    b.Add(0, 0, 9600, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    b.vip->pi_Size = 9600; // a few frames at 48 kHz
    b.vip->pi_FrameRate = 25.0;
    ProjektInfo source{};
    std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", "caption.ttl");
    PlayListEntry* title = b.Add(1, 0, 9600, MF_TITLE);
    // The title borrows a local object. It is declared after the builder and so destroyed before
    // it, which is why the pointer is set back to null once the title data is freed.
    title->ple_PI = &source;
    ASSERT_EQ(CreateTitleData(title), 1);
    // "Title" 40 pixels high in the reference box, yellow, centred.
    const std::string rich = "TEVRICH 1\nF 0 0 0 0 0 600 65535 DejaVu Sans\nP 3\nR 0 5\nTitle\n";
    ASSERT_TRUE(SetTitleText(title, rich.data(), static_cast<int32_t>(rich.size())));

    auto* module = static_cast<C1394Export*>(CreateDvExportModule());
    const DvStatusRecord record{8, 12, 0};
    ASSERT_EQ(module->SetStatus(&record, sizeof record, 0), S_OK);
    const std::string path = temp / "movie.avi";
    ASSERT_EQ(ExportWith(b.vip, module, path), S_OK);
    module->Release();
    FreeTitleData(title);
    title->ple_PI = nullptr;
    FreeCachedBitmaps();
    GetVideoTitleServices().CreateTitleFrame = nullptr;
    GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;

    const auto r = tev::test::RunPythonScript("export/titleexport.py", {path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // A name the script did not print reads as 0 from the map, and 0 fails each of the three
    // checks below, so a missing value cannot pass unnoticed.
    std::map<std::string, int> f;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            f[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    EXPECT_GT(f["yellow"], 500) << r.output;
    // DV compression is lossy, hence the margin of 6 around the source colour.
    EXPECT_NEAR(f["edgeRed"], 0x40, 6) << r.output;
    EXPECT_NEAR(f["edgeBlue"], 0x80, 6) << r.output;
}

} // namespace
