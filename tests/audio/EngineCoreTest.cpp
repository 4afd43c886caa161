/*
 * Checks the engine's start-up values, its element pool and its paged sample access through Google
 * Test. The fixture tests find a running engine and read results from the shared SampleBase
 * record, from return values and from the message box texts the fixture collects. The pointer
 * tests follow one path: create a sample, take a VPointer at a value position, read or write while
 * it advances, free it, inspect pages, file or boxes, then delete the sample. Sample data lies in
 * blocks of 16384 values, 32768 bytes at 16 bits, and the pages behind them are counted for the
 * whole engine.
 */
#include "ModelFixture.h"

#include "audio/ElementPool.h"
#include "audio/SamplePages.h"
#include "audio/VPointer.h"
#include "model/Sample.h"
#include "listeners/ProgramNotify.h"
#include "platform/media/WaveIn.h"
#include "platform/mmio/Mmio.h"
#include "platform/media/WaveOut.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "core/SettingsServices.h"
#include "listeners/ModelServices.h"
#include "audio/TvCaptureServices.h"
#include "audio/RequesterServices.h"
#include "listeners/VideoServices.h"
#include "listeners/EffectPageServices.h"

#include <cstdio>
#include <cstring>

namespace {

using EngineTest = ModelFixture;

// Pins the values found right after the fixture's start. Two pages already exist before a test
// creates a sample, which matters wherever a test counts pages.
TEST_F(EngineTest, GlobalRecordDefaults)
{
    ASSERT_NE(SampleBase, nullptr);
    EXPECT_EQ(SampleBase->sb_MaxPages, 8);
    EXPECT_EQ(SampleBase->sb_PageCount, 2);
    EXPECT_EQ(SampleBase->sb_ClockRate, 44100);
    EXPECT_EQ(SampleBase->sb_StopPosition, -1);
    EXPECT_EQ(SampleBase->sb_StudioBuffer, 32768);
    EXPECT_EQ(SampleBase->sb_EffectTail, 220500);
    EXPECT_EQ(SampleBase->sb_NewProjektRes[1], 576);
    EXPECT_EQ(SampleBase->sb_Arrays32[1][31], -1);
    EXPECT_NE(SampleBase->sb_ListenerAccu, nullptr);
    EXPECT_EQ(GetProgramListenerAccu(), SampleBase->sb_ListenerAccu);
}

// The engine started again with the services of a country, a configuration
// and a sound system: the folders, buffer settings and new-project defaults
// they give, and the template result that decides the start.
TEST_F(EngineTest, StartDefaultsFollowTheServices)
{
    struct Case {
        const char* name;
        bool ntsc, configured;
        int templates;
        int32_t height;
        double frameRate;
        const char* hdFolder;
        const char* listFolder;
    };
    // The expected folders mix slash and backslash because the engine appends its own
    // backslash-terminated names to whatever prefix the services return. The third row differs
    // from the first only in the template result, so it shows that a failed start still fills the
    // record.
    const Case cases[] = {
        {"PAL, configured", false, true, 1, 576, 25.0, "/data/AudioTemp\\", "/data/Film\\"},
        {"NTSC, no configuration", true, false, 1, 480, 30000.0 / 1001.0, "/opt/tev4/Vu Dezor Eduzu\\AudioTemp\\",
         "/opt/tev4/Vu Dezor Eduzu\\"},
        {"templates fail", false, true, 0, 576, 25.0, "/data/AudioTemp\\", "/data/Film\\"},
    };
    // Static, so the captureless lambdas below can read it. It points into the local cases array,
    // so the services that use it must be cleared before this test returns.
    static const Case* current = nullptr;
    GetTvCaptureServices().IsNTSCCountry = [] { return current->ntsc; };
    // Returning false makes the engine build its folders from the program folder instead, as the
    // second row expects.
    GetSettingsServices().GetPathSetting = [](const char* key, const char* fallback, char* out, int size) {
        if (!current->configured)
            return false;
        std::snprintf(out, size_t(size), "/data/%s", std::strcmp(key, "HDDirectory") == 0 ? fallback : "Film\\");
        return true;
    };
    GetShellServices().GetProgramFolder = [](char* out, int size) { std::snprintf(out, size_t(size), "/opt/tev4/"); };
    GetModelServices().InitVipTemplates = [] { return current->templates; };
    GetSettingsServices().GetDefaultProjectName = [](char* out, int size) {
        std::snprintf(out, size_t(size), "Vacanze");
    };
    GetAudioEngineServices().CountWaveInDevices = [] { return 1u; };
    for (const Case& c : cases) {
        // Selected before the restart, because the services read the current case while
        // InitAudioEngine runs.
        current = &c;
        ExitAudioEngine();
        EXPECT_EQ(InitAudioEngine(), c.templates) << c.name;
        ASSERT_NE(SampleBase, nullptr) << c.name;
        EXPECT_EQ(SampleBase->sb_NewProjektRes[0], 720) << c.name;
        EXPECT_EQ(SampleBase->sb_NewProjektRes[1], c.height) << c.name;
        EXPECT_DOUBLE_EQ(SampleBase->sb_NewProjektFrameRate, c.frameRate) << c.name;
        EXPECT_STREQ(SampleBase->ssb_HDDirectory, c.hdFolder) << c.name;
        EXPECT_STREQ(SampleBase->ssb_PlayListDirectory, c.listFolder) << c.name;
        EXPECT_STREQ(SampleBase->ssb_ExportDirectory, c.listFolder) << c.name;
        EXPECT_STREQ(SampleBase->ssb_ImportDirectory0, c.hdFolder) << c.name;
        // The same in each case: this path comes from the program folder even when a configuration
        // supplies the others.
        EXPECT_STREQ(SampleBase->ssb_MixToFilePath, "/opt/tev4/HDP\\PlaySession.wav") << c.name;
        EXPECT_STREQ(SampleBase->sb_DefaultProjektName, "Vacanze") << c.name;
        EXPECT_EQ(SampleBase->sb_PlayBufferNumber, 2) << c.name;
        EXPECT_EQ(SampleBase->sb_RecordBufferNumber, 4) << c.name;
        EXPECT_EQ(SampleBase->sb_WaveOutDevices, waveOutGetNumDevs()) << c.name;
        EXPECT_EQ(SampleBase->sb_WaveInDevices, 1u) << c.name;
    }
    // Empties the service slots, including ones this test did not set, so the last start shows the
    // engine's built-in behaviour.
    GetVideoServices().Create3dManager = nullptr;
    GetVideoServices().Destroy3dManager = nullptr;
    GetVideoServices().CreateVFXPluginHost = nullptr;
    GetVideoServices().DestroyVFXPluginHost = nullptr;
    GetEffectPageServices().CreateEffectPageHub = nullptr;
    GetEffectPageServices().DestroyEffectPageHub = nullptr;
    GetVideoServices().DestroyVideoEffects = nullptr;
    GetShellServices().ProcessMonitorStep = nullptr;
    GetTvCaptureServices().IsNTSCCountry = nullptr;
    GetSettingsServices().GetPathSetting = nullptr;
    GetShellServices().GetProgramFolder = nullptr;
    GetModelServices().InitVipTemplates = nullptr;
    GetSettingsServices().GetDefaultProjectName = nullptr;
    GetAudioEngineServices().CountWaveInDevices = nullptr;
    GetRequesterServices().ShowMessageText = nullptr;
    GetRequesterServices().ProgressOpen = nullptr;
    GetRequesterServices().ProgressSetPos = nullptr;
    GetRequesterServices().ProgressClose = nullptr;
    GetShellServices().PumpPaintMessages = nullptr;
    ExitAudioEngine();
    // With no template service the start still reports 1, and the project name falls back to Film
    // instead of the Vacanze supplied above.
    ASSERT_EQ(InitAudioEngine(), 1);
    EXPECT_STREQ(SampleBase->sb_DefaultProjektName, "Film");
    // Without a recording layer the engine counts the platform's inputs.
    EXPECT_EQ(SampleBase->sb_WaveInDevices, waveInGetNumDevs());
    // The equality alone would also hold with zero inputs on both sides.
    EXPECT_GE(SampleBase->sb_WaveInDevices, 1u);
}

TEST(ElementPool, ChunksFreeListAndClearing)
{
    constexpr int index = 40; // a sub-pool nobody else uses in this program
    struct Element : ListNode {
        int64_t payload[4];
    };
    EXPECT_EQ(GetCommonPoolChunkCount(index), 0);
    // The last argument is the number of elements per chunk: the first request creates a chunk of
    // three and hands out one, leaving two free.
    auto* first = static_cast<Element*>(AllocElement(index, sizeof(Element), __FILE__, __LINE__, 3));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetCommonPoolChunkCount(index), 1);
    EXPECT_EQ(GetCommonPoolFreeCount(index), 2);
    // Leaves a mark in the payload, beyond the ListNode part, so the zero read after the next
    // allocation shows that the element's body was cleared and not just its links.
    first->payload[2] = 77;
    FreeElement(first, index);
    auto* again = static_cast<Element*>(AllocElement(index, sizeof(Element), __FILE__, __LINE__, 3));
    EXPECT_EQ(again, first); // the element freed last comes first
    EXPECT_EQ(again->payload[2], 0);
    auto* second = AllocElement(index, sizeof(Element), __FILE__, __LINE__, 3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetCommonPoolFreeCount(index), 1);
    // The interlocked form needs two free elements and makes no chunk.
    EXPECT_EQ(AllocElement(index, sizeof(Element), __FILE__, __LINE__, 3, POOL_INTERLOCKED), nullptr);
    EXPECT_EQ(GetCommonPoolChunkCount(index), 1);
    // Three refusals: index 56, a chunk of zero elements, and a first-chunk-only request for a
    // pool that already has its chunk.
    EXPECT_FALSE(CreateCommonPool(56, 16, 1, 0));
    EXPECT_FALSE(CreateCommonPool(index, 16, 0, 0));
    EXPECT_FALSE(CreateCommonPool(index, sizeof(Element), 3, POOL_FIRST_CHUNK_ONLY));
    FreeElement(second, index);
    FreeElement(again, index);
}

class PointerTest : public ModelFixture {
protected:
    // Makes a sample without a file, given its length in values and its bits per value. Init must
    // run first, since the two fields set afterwards replace its defaults. The caller deletes the
    // sample.
    SampleInfo* Memory(int32_t values, int32_t bits)
    {
        NewSampleParams r;
        r.Init();
        r.nsp_Length = values;
        r.nsp_Bits = bits;
        return CreateSample(nullptr, &r, nullptr, true);
    }
};

TEST_F(PointerTest, CreationChecks)
{
    SampleInfo* s = Memory(100, 16);
    // Valid positions are 0 to 99. Position 100 is refused without a box, while 101 below raises
    // one, so the empty-box check has to stand between the two calls.
    EXPECT_EQ(CreateVPointer(s, 100, VP_READ, 2, __FILE__, __LINE__), nullptr);
    EXPECT_TRUE(BoxTexts().empty()); // one past the end only traces
    EXPECT_EQ(CreateVPointer(s, 101, VP_READ, 2, __FILE__, __LINE__), nullptr);
    EXPECT_TRUE(ShowedBoxContaining("AddressError in CreateVPointer"));
    SampleInfo* bytes = Memory(100, 8);
    EXPECT_EQ(CreateShortPointer(bytes, 0, VP_READ, __FILE__, __LINE__), nullptr);
    EXPECT_TRUE(ShowedBoxContaining("Cannot allocate ShortPointer for other sample"));
    DeleteSample(nullptr, s);
    DeleteSample(nullptr, bytes);
}

TEST_F(PointerTest, ValueConversions)
{
    SampleInfo* s = Memory(8, 16);
    VPointer* w = CreateShortPointer(s, 0, VP_WRITE, __FILE__, __LINE__);
    // Each write advances by one value. The tie 2.5 rounds to 2, not 3, and the plain form
    // truncates to 2 as well; -2.7 truncates toward zero to -2. Both forms clamp, so 40000 becomes
    // 32767 and -40000 becomes -32768.
    WriteSampleFromFloatRounded(w, 2.5f);
    WriteSampleFromFloat(w, 2.5f);
    WriteSampleFromFloat(w, 40000.0f);
    WriteSampleFromFloatRounded(w, -40000.0f);
    WriteSampleFromFloat(w, -2.7f);
    FreeVPointer(w, __FILE__, __LINE__);
    VPointer* r = CreateShortPointer(s, 0, VP_READ, __FILE__, __LINE__);
    EXPECT_EQ(ReadSampleAsShort(r), 2);
    EXPECT_EQ(ReadSampleAsShort(r), 2);
    EXPECT_EQ(ReadSampleAsShort(r), 32767);
    EXPECT_EQ(ReadSampleAsShort(r), -32768);
    EXPECT_EQ(ReadSampleAsShort(r), -2);
    FreeVPointer(r, __FILE__, __LINE__);

    SampleInfo* b = Memory(4, 8);
    VPointer* bw = CreateBytePointer(b, 0, VP_WRITE, __FILE__, __LINE__);
    WriteSampleFromFloat(bw, -1.0f);
    WriteSampleFromFloat(bw, 200.0f);
    WriteSampleFromFloat(bw, -300.0f);
    FreeVPointer(bw, __FILE__, __LINE__);
    VPointer* br = CreateBytePointer(b, 0, VP_READ, __FILE__, __LINE__);
    // Reading a byte as a short scales it by 256, so the stored -1 gives -256. Reading as float
    // does not scale: the clamped 200 and -300 come back as 127 and -128.
    EXPECT_EQ(ReadSampleAsShort(br), -256);
    EXPECT_EQ(ReadSampleAsFloat(br), 127.0f);
    EXPECT_EQ(ReadSampleAsFloat(br), -128.0f);
    FreeVPointer(br, __FILE__, __LINE__);
    DeleteSample(nullptr, s);
    DeleteSample(nullptr, b);
}

TEST_F(PointerTest, WalkingPastTheEndCountsOverruns)
{
    SampleInfo* s = Memory(20000, 16); // two blocks
    VPointer* w = CreateShortPointer(s, 0, VP_WRITE, __FILE__, __LINE__);
    for (int i = 0; i < 20000; ++i)
        WriteSampleFromFloat(w, static_cast<float>(i % 1000));
    FreeVPointer(w, __FILE__, __LINE__);
    VPointer* r = CreateShortPointer(s, 19999, VP_READ, __FILE__, __LINE__);
    // The first read takes the last value, 19999 % 1000 = 999. The ten reads beyond the end repeat
    // it and raise no box.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(ReadSampleAsShort(r), 999);
    FreeVPointer(r, __FILE__, __LINE__);
    EXPECT_TRUE(BoxTexts().empty());
    r = CreateShortPointer(s, 19999, VP_READ, __FILE__, __LINE__);
    // One valid read and 201 beyond the end, enough for the overruns to be reported.
    for (int i = 0; i < 202; ++i)
        ReadSampleAsShort(r);
    FreeVPointer(r, __FILE__, __LINE__);
    EXPECT_TRUE(ShowedBoxContaining("ReadErrors in NextPage"));
    // Backwards across the block boundary.
    VPointer* b = CreateShortPointer(s, 16384, VP_READ, __FILE__, __LINE__);
    // From the start of the second block this steps to the last value of the first, position
    // 16383, which holds 383.
    ASSERT_EQ(PrevPage(b), 1);
    EXPECT_EQ(ReadSampleAsShort(b), 16383 % 1000);
    // The target is an absolute position: a step of 5 from 16384 would read 389, not 5.
    ASSERT_EQ(MovePointer(b, 5), 1);
    EXPECT_EQ(ReadSampleAsShort(b), 5);
    FreeVPointer(b, __FILE__, __LINE__);
    // Each pointer taken on the sample must have been given back before it is deleted.
    EXPECT_EQ(s->si_VPointerCount, 0);
    DeleteSample(nullptr, s);
}

TEST_F(PointerTest, LeastRecentlyReleasedPageIsReusedFirst)
{
    const std::string path = temp / "raw.S0";
    NewSampleParams r;
    r.Init();
    r.nsp_MediaFlags = MF_FILE;
    r.nsp_Length = 16384 * 10; // ten blocks of one page
    SampleInfo* s = CreateSample(nullptr, &r, path.c_str(), true);
    ASSERT_NE(s, nullptr);
    // Lowered from 8 so that three held pointers use up the limit and the fourth has no released
    // page to take over.
    SampleBase->sb_MaxPages = 3;
    VPointer* held[3];
    for (int i = 0; i < 3; ++i)
        held[i] = CreateShortPointer(s, 16384 * i, VP_READ, __FILE__, __LINE__);
    VPointer* fourth = CreateShortPointer(s, 16384 * 3, VP_READ, __FILE__, __LINE__);
    EXPECT_EQ(SampleBase->sb_PageCount, 4); // all in use: one beyond the limit
    // Noted while the pointer still holds its block. This is the page released first, although
    // block 0 was opened earlier, so reuse follows the order of release and not of opening.
    PageEntry* firstPage = held[1]->vp_BlockEntry->be_Page;
    FreeVPointer(held[1], __FILE__, __LINE__);
    FreeVPointer(held[0], __FILE__, __LINE__);
    VPointer* fifth = CreateShortPointer(s, 16384 * 5, VP_READ, __FILE__, __LINE__);
    EXPECT_EQ(fifth->vp_BlockEntry->be_Page, firstPage);
    // The fifth block took over a released page, so the count neither grows nor drops back to the
    // limit of 3.
    EXPECT_EQ(SampleBase->sb_PageCount, 4);
    FreeVPointer(fifth, __FILE__, __LINE__);
    FreeVPointer(fourth, __FILE__, __LINE__);
    FreeVPointer(held[2], __FILE__, __LINE__);
    DeleteSample(nullptr, s);
}

TEST_F(PointerTest, DirtyNeighboursAreWrittenInFileOrder)
{
    const std::string path = temp / "order.S0";
    NewSampleParams r;
    r.Init();
    r.nsp_MediaFlags = MF_FILE;
    r.nsp_Length = 16384 * 3;
    SampleInfo* s = CreateSample(nullptr, &r, path.c_str(), true);
    ASSERT_NE(s, nullptr);
    for (int block = 0; block < 3; ++block) {
        // One marked value at the start of each block makes its page dirty; freeing the pointer
        // does not write it out.
        VPointer* w = CreateShortPointer(s, 16384 * block, VP_WRITE, __FILE__, __LINE__);
        WriteSampleFromFloat(w, static_cast<float>(block + 1));
        FreeVPointer(w, __FILE__, __LINE__);
    }
    // Start from the middle page: the run goes down to the first, then up.
    BlockEntry* middle = NextEntry(FirstEntry<BlockEntry>(&s->si_Blocks));
    ASSERT_EQ(WritePageRun(middle->be_Page), 1);
    for (auto* p = FirstEntry<PageEntry>(&SampleBase->sb_PageList); p; p = NextEntry(p))
        EXPECT_FALSE(p->pe_Flags & PAGE_DIRTY);
    const std::string data = tev::test::ReadFileText(path);
    ASSERT_EQ(data.size(), 3u * 32768);
    // The file has no header, so block n starts at byte n * 32768. Values 1 to 3 show in the low
    // byte, which comes first.
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[32768], 2);
    EXPECT_EQ(data[65536], 3);
    DeleteSample(nullptr, s);
}

// A page whose file refuses the write (here opened for reading only) is
// reported as an internal error and stays dirty, to be written again.
TEST_F(PointerTest, APageItsFileRefusesIsReportedAndStaysDirty)
{
    const std::string path = temp / "refused.S0";
    NewSampleParams r;
    r.Init();
    r.nsp_MediaFlags = MF_FILE;
    r.nsp_Length = 16384;
    SampleInfo* s = CreateSample(nullptr, &r, path.c_str(), true);
    ASSERT_NE(s, nullptr);
    VPointer* w = CreateShortPointer(s, 0, VP_WRITE, __FILE__, __LINE__);
    WriteSampleFromFloat(w, 1.0f);
    FreeVPointer(w, __FILE__, __LINE__);
    // The block keeps its page after the pointer is freed, so the unwritten data can still be
    // reached here.
    PageEntry* page = FirstEntry<BlockEntry>(&s->si_Blocks)->be_Page;
    ASSERT_TRUE(page && (page->pe_Flags & PAGE_DIRTY));
    FileSampleExtension* ext = s->si_Extension;
    // The writable handle is kept open and put back later; only the handle the page writer uses is
    // exchanged.
    HMMIO writable = ext->fsi_File;
    ext->fsi_File = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    ASSERT_NE(ext->fsi_File, nullptr);

    EXPECT_EQ(WritePage(page), 0);
    EXPECT_TRUE(ShowedBoxContaining("WritePosition in WritePage"));
    EXPECT_TRUE(page->pe_Flags & PAGE_DIRTY);

    // Close the read-only handle first, then restore the original, so that DeleteSample does not
    // meet a closed handle. The error flags are reset so the deletion runs as for a sample without
    // errors.
    mmioClose(ext->fsi_File, 0);
    ext->fsi_File = writable;
    s->si_ErrorFlags = 0;
    DeleteSample(nullptr, s);
}

} // namespace
