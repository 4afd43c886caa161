// Every movie export module holds every frame of the arrangement: the
// encoders that keep frames back (B-frames, look-ahead) are drained when
// the file is closed. ffprobe decodes and counts the frames written. An
// AVI's sound lies in one chunk and one index entry per video frame, as a
// DV file's reader expects it, never cut into the encoder's smaller pieces.
#include "ArrangementBuilder.h"
#include "ExportFixture.h"

#include "export/DvExport.h"
#include "export/ModuleHost.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <string>
#include "TestSupport.h"

namespace {

constexpr int kFrames = 125; // five seconds at 25 frames per second

// The frames of the file's first video stream, decoded one by one.
long DecodedFrames(const std::string& path)
{
    const auto r = tev::test::RunCommand({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                          "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.exitCode == 0 ? std::stol(r.output) : -1;
}

class ExportFrameCountTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
        GetVideoServices().GetVideoFrameFromPhysicalPI = &GreyFrame;
    }
    void TearDown() override
    {
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        ReopenDllPool();
        SetModuleLibraryFolder(nullptr);
        ExportFixture::TearDown();
    }
};

TEST_F(ExportFrameCountTest, EveryModuleWritesEveryFrameOfTheArrangement)
{
    struct Case {
        const char* name;
        IZQVideoExport* (*create)();
        const char* file;
        bool aviSound;
    };
    const Case cases[] = {
        {"H.264", &CreateMpeg4ExportModule, "movie.mp4", false},
        {"MPEG-2", &CreateExportModule3, "movie.mpg", false},
        {"AVI MPEG-4", &CreateAviExportModule, "movie.avi", true},
        {"AVI uncompressed", &CreateAviExportModule2, "raw.avi", true},
        {"Windows Media", &CreateDefaultExportModule, "movie.wmv", false},
        {"Real Media", &CreateRealMediaExportModule, "movie.rm", false},
        {"QuickTime", &CreateQuickTimeExportModule, "movie.mov", false},
        {"DV", &CreateDvExportModule, "dv.avi", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangementBuilder b(1);
        b.Add(0, 0, kFrames * 1920, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
        b.vip->pi_Size = kFrames * 1920; // samples at 48 kHz
        b.vip->pi_FrameRate = 25.0;
        IZQVideoExport* module = c.create();
        ASSERT_NE(module, nullptr);
        const std::string path = temp / c.file;
        EXPECT_EQ(ExportWith(b.vip, module, path), S_OK);
        module->Release();
        EXPECT_EQ(DecodedFrames(path), kFrames);
        if (c.aviSound) {
            EXPECT_EQ(tev::test::RunPythonScript("export/avichunks.py", {path}).output, "125 125 7680\n");
        }
    }
}

} // namespace
