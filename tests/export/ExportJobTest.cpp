// Job records, the easy record's resolution, the format rules the engine
// applies to a module, chapter marks and the gap hint.
#include "ArrangementBuilder.h"
#include "ExportFixture.h"
#include "FakeExporter.h"

#include "model/Markers.h"
#include "platform/win32/MessageBoxCodes.h"
#include "listeners/ExportServices.h"
#include "listeners/VideoServices.h"

#include "audio/RequesterServices.h"
#include "export/ModuleHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The export services are process-wide pointers, so whatever a test installs would outlive it.
// TearDown clears both, even for tests that never set ResolveEasyRecord, and it also runs after a
// failed ASSERT has ended the test body.
class ExportJobTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        // Each requested picture is answered with a plain 0x202020 frame in the wanted format, so
        // these tests need no decoder or media file.
        GetVideoServices().GetVideoFrameFromPhysicalPI =
            [](ProjektInfo*, int64_t, int32_t, const VideoFrameInfo* wanted, uint32_t, PlayListEntry*,
               IZQVideoAllocator* allocator) { return FilledFrame(wanted, allocator, 0x202020); };
    }
    void TearDown() override
    {
        GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
        GetExportServices().ResolveEasyRecord = nullptr;
        ExportFixture::TearDown();
    }
};

TEST_F(ExportJobTest, RecordsCutTheirTextsAndTheJobCopiesItsFields)
{
    ExportParams p;
    p.Clear();
    const std::string longName(400, 'n');
    p.SetFileName(longName.c_str());
    // The 400 characters are cut, not rejected, and the result stays terminated: std::string reads
    // up to the zero and finds 259 characters here, 255 for the extension below.
    EXPECT_EQ(std::string(p.ep_szFileName).size(), 259u);
    p.SetDefaultExtension(longName.c_str());
    EXPECT_EQ(std::string(p.ep_szDefaultExtension).size(), 255u);
    // A null text is accepted and leaves an empty string.
    p.SetProgressText(nullptr);
    EXPECT_EQ(p.ep_szProgressText[0], 0);
    p.ep_ullFlags = JOB_SILENT | JOB_CHAPTERS;
    p.ep_llRangeLength = 1234;
    p.ep_ullMaxFileSize = 99;
    ExportJob job;
    job.FromParams(p);
    EXPECT_EQ(job.ep_ullFlags, p.ep_ullFlags);
    EXPECT_EQ(job.ep_llRangeLength, 1234);
    EXPECT_EQ(job.ep_ullMaxFileSize, 99u);
    EXPECT_STREQ(job.ep_szFileName, p.ep_szFileName);
}

TEST_F(ExportJobTest, AnEasyRecordIsResolvedAndTheResolvedRecordComesBackEvenOnFailure)
{
    // A static local can be used by the callback without a capture. It is zeroed separately
    // because its initialisation would not run again if the test were repeated in one process.
    static int resolved;
    resolved = 0;
    GetExportServices().ResolveEasyRecord = [](const ExportParams* easy, ExportParams* configured) {
        ++resolved;
        configured->CopyFrom(*easy);
        configured->ep_pExporter = CreateWavExportModule(); // the resolved record's own reference
        // JOB_EASY | JOB_SILENT becomes JOB_CONFIGURED | JOB_SILENT; the silent bit passes through
        // from the easy record.
        configured->ep_ullFlags = (easy->ep_ullFlags | JOB_CONFIGURED) & ~(JOB_EASY | JOB_WANT_STATUS);
        return S_OK;
    };
    ToneArrangement a(1, 48000, 48000);
    a.AddTone(0, 0, 48000, 440.0);
    ExportParams p;
    p.Clear();
    p.ep_pProject = &a.project;
    p.SetFileName((temp / "easy.wav").c_str());
    p.ep_ullFlags = JOB_EASY | JOB_SILENT;
    p.ep_lRangeMode = EXPORT_RANGE_EXPLICIT; // an empty range: the engine fails
    CExport front;
    EXPECT_EQ(front.Export(&p), E_FAIL);
    EXPECT_EQ(resolved, 1);
    // The caller's own record now carries the resolver's flags, although Export returned E_FAIL.
    EXPECT_TRUE(p.ep_ullFlags & JOB_CONFIGURED);
    EXPECT_FALSE(p.ep_ullFlags & JOB_EASY);

    // Without the easy bit the record runs as it is.
    p.ep_ullFlags = JOB_SILENT;
    p.ep_pExporter = nullptr;
    // With no exporter in the record, the module comes from this create function. The 4800 samples
    // set next are a tenth of a second at 48 kHz, so the explicit range is no longer empty.
    p.ep_pfnCreateExporter = &CreateWavExportModule;
    p.ep_llRangeLength = 4800;
    EXPECT_EQ(front.Export(&p), S_OK);
    EXPECT_EQ(resolved, 1);
}

TEST_F(ExportJobTest, FrameRateAndAspectRatioMustBeToldByAModuleThatTakesVideo)
{
    ArrangementBuilder b(1);
    b.vip->pi_Periods = 48000;
    b.vip->pi_Size = 48000;
    b.Add(0, 0, 48000, MF_VIDEO)->ple_VideoFXFlags[0] = 0;

    FormatInfo video = VideoFormat(0x1000000, 64, 48, 25.0);
    // The mask says which fields the module has filled in; clearing both bits leaves rate and
    // aspect undeclared, whatever values the fields hold.
    video.vsi_Mask &= ~(VSI_FRAMERATE | VSI_ASPECT);
    auto* silentOnRate = new FakeExporter(video);
    ExportParams p = Job(b.vip, silentOnRate, temp / "video.fake");
    CExport front;
    EXPECT_EQ(front.Export(&p), E_FAIL);
    silentOnRate->Release();

    // An audio module needs neither: it gets 25 frames a second.
    FormatInfo audio = MakeFormatInfo(0);
    // Neither VSI_FRAMERATE nor VSI_ASPECT is set, as in the failing case above, but this module
    // declares itself audio only.
    audio.vsi_Mask = VSI_KIND | VSI_CAPS | VSI_AUDIO;
    audio.vsi_Caps = VSI_CAP_AUDIO_ONLY;
    audio.vsi_wFormatTag = WAVE_FORMAT_PCM;
    audio.vsi_nChannels = 2;
    audio.vsi_nSamplesPerSec = 48000;
    // Follows from the other fields: 2 channels of 16 bits make a block of 4 bytes, and 48000
    // blocks a second make 192000 bytes.
    audio.vsi_nAvgBytesPerSec = 192000;
    audio.vsi_nBlockAlign = 4;
    audio.vsi_wBitsPerSample = 16;
    auto* sound = new FakeExporter(audio);
    p = Job(b.vip, sound, temp / "sound.fake");
    ASSERT_EQ(front.Export(&p), S_OK);
    // One second at 48 kHz gives 48000 sample frames. The arrangement's only entry is video, yet
    // no picture reaches the module.
    EXPECT_EQ(sound->audioFrames, 48000);
    EXPECT_EQ(sound->videoFrames, 0);
    // A file the module cannot finish (its header or trailer) is no export.
    sound->closeResult = E_FAIL;
    EXPECT_EQ(front.Export(&p), E_FAIL);
    sound->Release();
}

TEST_F(ExportJobTest, ChapterMarksInTheRangeAndTheClosingEntry)
{
    ArrangementBuilder b(1);
    b.vip->pi_Periods = 48000;
    b.vip->pi_Size = 96000;
    b.Add(0, 0, 96000, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    // The range set below runs from 12000 to 60000, so the first three marks fall inside it and
    // 72000 lies beyond.
    for (int32_t at : {12000, 48000, 60000, 72000})
        ASSERT_NE(SetCursorEntry(b.vip, ("chapter " + std::to_string(at)).c_str(), 6, at, 0), nullptr);
    auto* module = new FakeExporter(VideoFormat(0x1000000, 64, 48, 25.0));
    ExportParams p = Job(b.vip, module, temp / "chapters.fake");
    p.ep_ullFlags |= JOB_CHAPTERS;
    p.ep_lRangeMode = EXPORT_RANGE_EXPLICIT;
    p.ep_llRangeStart = 12000;
    p.ep_llRangeLength = 48000; // to 60000, a mark exactly at its end included
    CExport front;
    ASSERT_EQ(front.Export(&p), S_OK);
    ASSERT_EQ(module->chapters.size(), 4u);
    // Times count 100 ns units from the start of the range, not of the arrangement: (48000 -
    // 12000) / 48000 is 0.75 s, or 7500000. The mark at 60000 gives 10000000, and the closing
    // entry repeats that time as the range's end, told apart only by cr_End.
    const int64_t times[] = {0, 7500000, 10000000, 10000000};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(module->chapters[i].cr_Time, times[i]) << i;
        EXPECT_EQ(module->chapters[i].cr_Kind, 3u);
        EXPECT_EQ(module->chapters[i].cr_End, i == 3 ? 1u : 0u);
    }
    module->Release();
}

// The gap question as the requester received it, and the button to answer.
struct GapQuestion {
    std::string text, buttons, key;
    int answer = 0;
};
// Global so that the requester callback can reach it without a capture: the test puts the answer
// in, the callback puts the question's parts in.
GapQuestion g_gapQuestion;

TEST_F(ExportJobTest, AGapInTheMovieIsPointedOut)
{
    ArrangementBuilder b(1);
    b.vip->pi_Periods = 48000;
    b.vip->pi_Size = 96000;
    b.Add(0, 0, 24000, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    // Leaves one gap, from sample 24000 to 48000.
    b.Add(0, 48000, 96000, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    MarkerPlacement at;
    at.mp_Position = at.mp_Position2 = 0;
    MarkerListEntry* cursor = NewCursorEntry(b.vip, MARKER_START, &at, nullptr);
    ASSERT_NE(cursor, nullptr);
    GetRequesterServices().ShowFlexRequester = [](FlexRequest* request) {
        g_gapQuestion.text = request->text;
        g_gapQuestion.buttons.clear();
        // Unused button slots are null and add nothing, so the joined string shows just the labels
        // offered, in order.
        for (const char* button : request->buttons)
            g_gapQuestion.buttons += button ? std::string(button) + "|" : "";
        // The key is kept only for rememberMode 2, so the key check below covers the mode as well.
        g_gapQuestion.key = request->rememberMode == 2 ? request->key : "";
        return g_gapQuestion.answer;
    };
    struct Case {
        int answer; // 1 "Ignora", 2 "Vai alle aree vuote", 3 "Annulla"
        HRESULT result;
        int32_t cursor; // "Vai alle aree vuote" moves the play cursor to the gap
    };
    // The order matters because all cases share one cursor. Cancelling leaves it at 0, the second
    // answer moves it to 24000, and ignoring the gap leaves it there, which is why the last case
    // expects 24000 too.
    for (const Case& c :
         {Case{3, VID_E_EXP_USER_CANCEL, 0}, Case{2, VID_E_EXP_USER_CANCEL, 24000}, Case{1, S_OK, 24000}}) {
        // Wiped for each case, so that an export which asks nothing cannot pass on the previous
        // case's text.
        g_gapQuestion = {};
        g_gapQuestion.answer = c.answer;
        auto* module = new FakeExporter(VideoFormat(0x1000000, 64, 48, 25.0));
        ExportParams p = Job(b.vip, module, temp / "gaps.fake");
        p.ep_ullFlags = JOB_CONFIGURED; // not silent: the user is told
        CExport front;
        EXPECT_EQ(front.Export(&p), c.result);
        EXPECT_NE(g_gapQuestion.text.find("Quantità delle aree trovate:\t1"), std::string::npos) << g_gapQuestion.text;
        EXPECT_EQ(g_gapQuestion.buttons, "Ignora|Vai alle aree vuote|Annulla|");
        EXPECT_EQ(g_gapQuestion.key, "HintForGapsWhileExporting");
        // Ignoring the gap exports the full length, gap included: 96000 samples are 2 s, or 50
        // frames at 25 a second. In both cancelled cases the question comes before any frame is
        // delivered.
        EXPECT_EQ(module->videoFrames, c.result == S_OK ? 50 : 0);
        EXPECT_EQ(cursor->mle_StartSample, c.cursor) << c.answer;
        module->Release();
    }
    // The fixture's TearDown does not reset this service, so the test does it here.
    GetRequesterServices().ShowFlexRequester = nullptr;
}

} // namespace
