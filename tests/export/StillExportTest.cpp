// One frame of an arrangement exported as a picture: the BMP read back from
// its own bytes, the JPEG through djpeg; and the still module's settings.
#include "ArrangementBuilder.h"
#include "ExportFixture.h"
#include "FakeExporter.h"

#include "export/PictureExport.h"
#include "pictures/DibToolkit.h"
#include "pictures/FrameCache.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Exports single frames and checks the picture that comes out. The fixture points the global video
// frame hook at a solid colour source, so what the export draws is known beforehand. StillModule
// builds a module for one target, CExport runs it, and Check hands the written file to a Python
// script whose printed size and colour are compared. The field test swaps in a time-dependent
// source and a fake exporter, and the last test calls the module directly without CExport.
constexpr COLORREF kColor = 0x3060C0; // red 0xC0, green 0x60, blue 0x30

// Every video object shows one colour.
IZQVideoFrame* SolidFrame(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t, PlayListEntry*,
                          IZQVideoAllocator* allocator)
{
    return FilledFrame(wanted, allocator, kColor);
}

class StillExportTest : public ExportFixture {
protected:
    // The hook is global, not part of the fixture, so it is set for each test here and cleared
    // again in TearDown. A test may replace it after this point, as the field test does, without
    // having to restore it.
    void SetUp() override
    {
        ExportFixture::SetUp();
        GetVideoServices().GetVideoFrameFromPhysicalPI = &SolidFrame;
    }
    void TearDown() override
    {
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        ExportFixture::TearDown();
    }
    // The target travels in the third argument of SetStatus, with no state data behind it. The
    // IZQStatus reference is given back here, while the module's own reference passes to the
    // caller, who must release it. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    static IZQVideoExport* StillModule(uint32_t target)
    {
        IZQVideoExport* module = CreatePictureExport();
        IZQStatus* status = nullptr;
        EXPECT_EQ(module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)), S_OK);
        EXPECT_EQ(status->SetStatus(nullptr, 0, target), S_OK);
        status->Release();
        return module;
    }
    // A failing script is recorded as a test failure, but its output is still returned, so the
    // caller's comparison runs as well and shows what was printed.
    std::string Check(const std::string& path)
    {
        const auto r = tev::test::RunPythonScript("export/stillcheck.py", {path});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
};

TEST_F(StillExportTest, TheFrameAtThePlayCursorBecomesABitmapOrAJpegFile)
{
    ArrangementBuilder b(1);
    b.Add(0, 0, 96000, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    b.vip->pi_Size = 96000;
    b.vip->pi_FrameRate = 25.0;
    b.vip->RangeInfo.ri_Left = 24000; // the play cursor
    struct Case {
        uint32_t target;
        const char* name;
        const char* expected;
    };
    for (const Case& c : {Case{PICTURE_TARGET_BMP, "still.bmp", "320 240 192 96 48\n"},
                          Case{PICTURE_TARGET_SMALL_JPEG, "small.jpg", "176 144 192 96 48\n"}}) {
        SCOPED_TRACE(c.name);
        IZQVideoExport* module = StillModule(c.target);
        const std::string path = temp / c.name;
        ExportParams p = Job(b.vip, module, path);
        // The target is given twice: StillModule put it in the module's state, and here it goes
        // into the job as writer flags.
        p.ep_ulWriterFlags = c.target;
        CExport front;
        ASSERT_EQ(front.Export(&p), S_OK);
        module->Release();
        const std::string seen = Check(path);
        if (c.target == PICTURE_TARGET_BMP) {
            EXPECT_EQ(seen, c.expected);
        } else { // JPEG: the mean within a step or two of the colour
            int w = 0, h = 0, r = 0, g = 0, bl = 0;
            // The parse must yield all five numbers, otherwise the comparisons below would run on
            // the zeros the variables start with.
            ASSERT_EQ(std::sscanf(seen.c_str(), "%d %d %d %d %d", &w, &h, &r, &g, &bl), 5) << seen;
            EXPECT_EQ(w, 176);
            EXPECT_EQ(h, 144);
            EXPECT_NEAR(r, 192, 3);
            EXPECT_NEAR(g, 96, 3);
            EXPECT_NEAR(bl, 48, 3);
        }
    }
}

// Objects whose colour follows the field: blue (first byte 255) in the first
// half of each 25 fps frame at 48 kHz, black in the second.
IZQVideoFrame* FieldFrame(ProjektInfo*, int64_t, int32_t position, const VideoFrameInfo* wanted, uint32_t,
                          PlayListEntry*, IZQVideoAllocator* allocator)
{
    // At 48 kHz and 25 fps a frame lasts 1920 samples and a field 960. Positions 0 to 959 give 0
    // and so blue, 960 to 1919 give 1 and so black, and 1920 gives 2, which is blue again for the
    // next frame.
    return FilledFrame(wanted, allocator, (position / 960) % 2 ? 0 : 0xFF0000);
}

TEST_F(StillExportTest, FieldsAreDrawnAtTheirOwnTimesAndInterleaved)
{
    GetVideoServices().GetVideoFrameFromPhysicalPI = &FieldFrame;
    ArrangementBuilder b(1);
    b.Add(0, 0, 96000, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    // The 960 in FieldFrame is half a frame only at this rate: 48000 / 25 / 2.
    b.vip->pi_Periods = 48000;
    b.vip->pi_Size = 96000;
    FormatInfo format = VideoFormat(0x1000000, 64, 48, 25.0);
    format.vsi_FieldOrder = 2; // bottom field first: the second field fills the odd rows in memory
    // Held by its concrete type because the test reads the recorded frames from it, which has to
    // happen before the Release at the end.
    auto* module = new FakeExporter(format);
    ExportParams p = Job(b.vip, module, temp / "fields.fake");
    CExport front;
    ASSERT_EQ(front.Export(&p), S_OK);
    ASSERT_EQ(module->videoFrames, 50); // two seconds at 25 fps
    // Each pair holds a value from an even and an odd row of one frame. If both fields were drawn
    // at the frame's start, the odd value would be 255 too, so the 0 proves the second field was
    // fetched half a frame later.
    for (const auto& [even, odd] : module->firstRows) {
        EXPECT_EQ(even, 255);
        EXPECT_EQ(odd, 0);
    }
    module->Release();
}

TEST_F(StillExportTest, ModuleSettings)
{
    // The cast gives access to Description(), which is called on the concrete class and not
    // through an interface.
    auto* module = static_cast<CPictureExport*>(StillModule(PICTURE_TARGET_SMALL_BMP));
    FormatInfo info = MakeFormatInfo(VSI_ALL);
    ASSERT_EQ(module->GetFormatInfo(&info, nullptr), S_OK);
    EXPECT_EQ(info.vsi_ExportKind, EXPORT_KIND_STILL);
    EXPECT_EQ(info.vsi_Caps, 0x100004u);
    EXPECT_EQ(info.vsi_Rect.right, 176);
    EXPECT_STREQ(info.vsi_Extension, "bmp");
    // 176 x 144 is not 4:3, the stored ratio: the text says so.
    EXPECT_EQ(module->Description(), "Bitmap Export\r\n176x144 (4:3 )");
    // Only the kind is asked for this time. The mask comes back with that one bit and the
    // capabilities stay 0, so a caller must look at the mask before using a field.
    info = MakeFormatInfo(VSI_KIND);
    ASSERT_EQ(module->GetFormatInfo(&info, nullptr), S_OK);
    EXPECT_EQ(info.vsi_Mask, VSI_KIND);
    EXPECT_EQ(info.vsi_Caps, 0u);

    IZQExportSettings* settings = nullptr;
    ASSERT_EQ(module->QueryInterface(IID_IZQExportSettings, reinterpret_cast<void**>(&settings)), S_OK);
    SettingValue v{};
    v.sv_Size = sizeof v;
    v.sv_Width = 322;
    v.sv_Height = 240;
    EXPECT_EQ(settings->DoWithSettings(&v, SETTING_FRAME_SIZE | SETTING_OP_SET), S_FALSE); // not a multiple of 4
    // The same record is corrected and sent again. 320 x 240 is exactly 4:3, so the description no
    // longer names the ratio.
    v.sv_Width = 320;
    EXPECT_EQ(settings->DoWithSettings(&v, SETTING_FRAME_SIZE | SETTING_OP_SET), S_OK);
    EXPECT_EQ(module->Description(), "Bitmap Export\r\n320x240 ");
    // The options can be tested but not read: TEST fills in the locked bits and the code, while
    // GET on the same setting fails just below.
    EXPECT_EQ(settings->DoWithSettings(&v, SETTING_OPTIONS | SETTING_OP_TEST), S_OK);
    EXPECT_EQ(v.sv_Locked, 0x3D00000u);
    EXPECT_EQ(v.sv_Code, SETTING_OPTIONS);
    EXPECT_EQ(settings->DoWithSettings(&v, SETTING_OPTIONS | SETTING_OP_GET), E_FAIL);
    EXPECT_EQ(settings->DoWithSettings(nullptr, SETTING_ASPECT | SETTING_OP_GET), E_POINTER);
    settings->Release();

    IZQStatus* status = nullptr;
    ASSERT_EQ(module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status)), S_OK);
    // One byte short of the 40 that GetStatus reports further down. The refusal does not keep the
    // earlier state: the module was set up for a bitmap, and its extension is "jpg" afterwards.
    uint8_t blob[39] = {};
    EXPECT_EQ(status->SetStatus(blob, sizeof blob, 0), E_FAIL); // refused: back to a JPEG still
    info = MakeFormatInfo(VSI_EXTENSION);
    ASSERT_EQ(module->GetFormatInfo(&info, nullptr), S_OK);
    EXPECT_STREQ(info.vsi_Extension, "jpg");
    uint64_t size = 0;
    // With no buffer the call only reports the size needed.
    EXPECT_EQ(status->GetStatus(nullptr, &size, 0), S_OK);
    EXPECT_EQ(size, 40u);
    status->Release();

    // Target 61 writes no file.
    const std::string path = temp / "none.bmp";
    ASSERT_EQ(module->InitWriter(path.c_str(), nullptr, 0, nullptr, 61), S_OK);
    // One picture serves both writes below, so it is freed only after the second.
    BITMAPINFOHEADER* dib = AllocDib(16, 16, 24);
    EXPECT_EQ(module->WriteVideoFrame(TIME_FORMAT_FRAMES, 0, dib, nullptr, 0), S_OK);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A picture that cannot be written (its folder does not exist) fails.
    const std::string nowhere = temp / "missing-folder/still.bmp";
    // Opening succeeds even though the folder is missing, because the failure shows up only when
    // the frame is written. The module also accepts this second InitWriter without a CloseWriter
    // in between.
    ASSERT_EQ(module->InitWriter(nowhere.c_str(), nullptr, 0, nullptr, PICTURE_TARGET_BMP), S_OK);
    // Starts at 1 so that the 0 checked below must have been stored by the failing call.
    uint32_t written = 1;
    EXPECT_EQ(module->WriteVideoFrame(TIME_FORMAT_FRAMES, 0, dib, &written, 0), E_FAIL);
    EXPECT_EQ(written, 0u);
    FreeDib(dib);
    EXPECT_EQ(module->InitWriter("", nullptr, 0, nullptr, 59), E_FAIL);
    module->Release();
}

} // namespace
