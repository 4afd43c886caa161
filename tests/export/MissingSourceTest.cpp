// A movie whose clip is gone from the disk when it is exported: no frame
// can be drawn from it, and the user is told which file the movie misses.
#include "ArrangementBuilder.h"
#include "ExportFixture.h"

#include "export/DvExport.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The reader of a file that cannot be opened gives no frame.
IZQVideoFrame* NoFrame(ProjektInfo*, int64_t, int32_t, const VideoFrameInfo*, uint32_t, PlayListEntry*,
                       IZQVideoAllocator*)
{
    return nullptr;
}

class MissingSourceTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        GetVideoServices().GetVideoFrameFromPhysicalPI = &NoFrame;
    }
    void TearDown() override
    {
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        ExportFixture::TearDown();
    }
};

// Only a source that is really gone is named, and only to a job that may
// speak; a failing reader of a file that is there stays the reader's to tell.
TEST_F(MissingSourceTest, AFrameFromAFileGoneFromTheDiskNamesTheFile)
{
    struct Case {
        const char* name;
        bool fileThere;
        uint64_t flags;
        bool told;
    };
    const Case cases[] = {
        {"gone", false, JOB_CONFIGURED, true},
        {"there", true, JOB_CONFIGURED, false},
        {"silent", false, JOB_CONFIGURED | JOB_SILENT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        const std::string source = temp / (std::string(c.name) + ".avi");
        if (c.fileThere)
            tev::test::WriteFileText(source, "a clip");
        ArrangementBuilder b(1);
        PlayListEntry* clip = b.Add(0, 0, 25 * 1920, MF_VIDEO);
        clip->ple_VideoFXFlags[0] = 0;
        std::snprintf(clip->ple_SourceFileName, sizeof clip->ple_SourceFileName, "%s", source.c_str());
        b.vip->pi_Size = 25 * 1920;
        b.vip->pi_FrameRate = 25.0;
        IZQVideoExport* module = CreateDvExportModule();
        ExportParams p = Job(b.vip, module, temp / (std::string(c.name) + "-dv.avi"));
        p.ep_ullFlags = c.flags;
        CExport front;
        EXPECT_LT(front.Export(&p), 0);
        module->Release();
        const std::vector<std::string> boxes = BoxTexts();
        if (c.told) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].rfind(source + "\nIl file non è stato trovato.", 0), 0u) << boxes[0];
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0];
        }
    }
}

} // namespace
