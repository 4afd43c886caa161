/*
 * Sends generated sample values through VPointers into wave projects and compares what comes back
 * from memory, from disk and from reopened projects. A test writes through a pointer and frees it;
 * then it either flushes the pages, finishes the wave file and lets a Python script inspect it, or
 * keeps the files and opens them with a second project. The expected values are computed from the
 * sample index, so no copy of the data is held. SampleBase is shared state: lowering its page
 * limit forces blocks out to disk between writing and reading.
 */
#include "ModelFixture.h"

#include "audio/SamplePages.h"
#include "audio/VPointer.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Sample.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The remainder runs from 0 to 65535, so the values cover the full 16-bit range. The shifted term
// keeps the pattern from repeating after 65536 samples: there it adds 8192 * 31, which leaves
// 57344 modulo 65536. A block read from the wrong place therefore shows up as mismatches.
int32_t Value16(int64_t i) { return static_cast<int32_t>((i * 7919 + (i >> 3) * 31) % 65536) - 32768; }
// Adding 17 for every 32 samples has the same purpose as the shifted term in Value16; the range is
// the 24-bit one, from -8388608 to 8388607.
int32_t Value24(int64_t i) { return static_cast<int32_t>((i * 104729 + (i >> 5) * 17) % 16777216) - 8388608; }

// The float that a 24-bit file value reads as.
float Float24(int32_t v) { return static_cast<float>(v * 256.0 / 2147483392.0); }

// Supplies wave projects on disk for the tests below; the folder is kept as a member because the
// tests build the paths of the written files from it.
class PagedSampleTest : public ModelFixture {
protected:
    // The length is given in frames, not in samples. The sample rate is left at what Init sets,
    // which the checks below expect to be 48000. The tests delete the returned project themselves.
    ProjektInfo* CreateWaveProjekt(const char* name, int32_t frames, int32_t bits, uint32_t flags)
    {
        // The trailing slash matters: file names are appended directly to this string.
        folder = temp.Path().string() + "/";
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = flags;
        params.nsp_Bits = bits;
        params.nsp_Length = frames;
        params.npp_Name = name;
        // The parameters hold a bare pointer into the member string, so the string must not change
        // before CreateProjekt has run.
        params.npp_Folder = folder.c_str();
        return CreateProjekt(&params, 0);
    }
    std::string folder;
};

TEST_F(PagedSampleTest, WaveFileWrittenThroughPointersReadsBackAndMatchesPython)
{
    constexpr int32_t frames = 100000;
    SampleBase->sb_MaxPages = 2; // every block goes out of the pool again
    ProjektInfo* p = CreateWaveProjekt("take.wav", frames, 16, MF_FILE | MF_WAVEFILE | MF_STEREO);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    ASSERT_NE(s, nullptr);
    // A sample's size counts the values of both channels: 100000 stereo frames make 200000.
    EXPECT_EQ(s->si_Size, 2 * frames);
    EXPECT_EQ(s->si_Channels, 2);
    ASSERT_NE(s->si_Overview, nullptr);
    // The overview has one value per 128 frames and channel. 100000 / 128 is cut to 781, so the
    // last 32 frames have no entry of their own, and two channels give 1562.
    EXPECT_EQ(s->si_Overview->si_Size, 2 * (frames / 128));
    EXPECT_EQ(s->si_Overview->si_Overview->si_OverviewLevel, 2);

    VPointer* w = CreateShortPointer(s, 0, VP_WRITE | VP_OVERVIEW, __FILE__, __LINE__);
    ASSERT_NE(w, nullptr);
    // Float values in the 16-bit range go in unscaled, because the pointer was created for shorts.
    for (int64_t i = 0; i < s->si_Size; ++i)
        WriteSampleFromFloat(w, static_cast<float>(Value16(i)));
    FreeVPointer(w, __FILE__, __LINE__);
    // The pool stays at its limit although the whole sample has passed through it.
    EXPECT_EQ(SampleBase->sb_PageCount, 2);

    // Page everything in again through the small pool.
    VPointer* r = CreateShortPointer(s, 0, VP_READ, __FILE__, __LINE__);
    ASSERT_NE(r, nullptr);
    int64_t mismatches = 0;
    // Mismatches are counted rather than expected one by one, so a broken block gives one failure
    // instead of thousands.
    for (int64_t i = 0; i < s->si_Size; ++i)
        mismatches += ReadSampleAsShort(r) != Value16(i);
    FreeVPointer(r, __FILE__, __LINE__);
    EXPECT_EQ(mismatches, 0);

    // Changed pages may still be in memory only; they are written out before the file is finished
    // and the script reads it from disk.
    WriteAllPagesForProject(p);
    ASSERT_EQ(FinishWaveFile(p, s, -1), MMSYSERR_NOERROR);
    // The extension is written in capitals although the project was named "take.wav"; on a file
    // system that tells case apart, the other spelling would not be found.
    const std::string wav = folder + "take.WAV";
    const std::string header = folder + "take.H0";
    // The script gets the frame count, channels, rate and bits as the test knows them, so the
    // header is checked against values that do not come from the code that wrote it.
    const auto result = tev::test::RunPythonScript("model/check_wave.py",
                                                   {wav, header, std::to_string(frames), "2", "48000", "16"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(BoxTexts().empty());
    DeleteProjekt(p);
    EXPECT_EQ(SampleBase->sb_ProjektCount, 0);
}

// A new wave file carries the project's markers as cue points, and ends
// where its RIFF form ends also when its chunks behind the data shrink.
TEST_F(PagedSampleTest, FinishingANewWaveWritesTheMarkersAndCutsTheFileAtItsEnd)
{
    ProjektInfo* p = CreateWaveProjekt("take.wav", 1000, 16, MF_FILE | MF_WAVEFILE | MF_STEREO);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    // This marker is present in the first finish and deleted before the second, which makes the
    // chunks behind the data shorter on the second pass.
    MarkerListEntry* gone = SetCursorEntry(p, "a marker that goes", MARKER_POSITION, 100, 0);
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(SetCursorEntry(p, "m", MARKER_POSITION, 250, 0), nullptr);
    WriteAllPagesForProject(p);
    ASSERT_EQ(FinishWaveFile(p, s, -1), MMSYSERR_NOERROR);
    DeleteCursorEntry(p, gone);
    ASSERT_EQ(FinishWaveFile(p, s, -1), MMSYSERR_NOERROR);
    const auto result = tev::test::RunPythonScript("model/check_wave_chunks.py", {folder + "take.WAV"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("riff-ends-file\n"), std::string::npos) << result.output;
    // The match includes the line end, so the list must hold 250 alone; a leftover 100 would break
    // it.
    EXPECT_NE(result.output.find("cues=250\n"), std::string::npos) << result.output;
    DeleteProjekt(p);
}

TEST_F(PagedSampleTest, TwentyFourBitFileHoldsFloatsInMemoryAndThreeBytesOnDisk)
{
    constexpr int32_t frames = 30000;
    SampleBase->sb_MaxPages = 2;
    ProjektInfo* p = CreateWaveProjekt("hi.wav", frames, 24, MF_FILE | MF_WAVEFILE | MF_MONO);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    // Memory and file differ in width, so byte offsets must be computed with the size that belongs
    // to the side being addressed.
    EXPECT_EQ(s->si_BytesPerSample, 4);
    EXPECT_EQ(s->si_FileBytesPerSample, 3);
    VPointer* w = CreateFloatPointer(s, 0, VP_WRITE, __FILE__, __LINE__);
    ASSERT_NE(w, nullptr);
    for (int64_t i = 0; i < s->si_Size; ++i)
        WriteSampleFromFloat(w, Float24(Value24(i)));
    FreeVPointer(w, __FILE__, __LINE__);
    VPointer* r = CreateFloatPointer(s, 0, VP_READ, __FILE__, __LINE__);
    int64_t mismatches = 0;
    // The comparison is exact on purpose: a value that went to disk as three bytes must come back
    // as the same float as one that stayed in memory.
    for (int64_t i = 0; i < s->si_Size; ++i)
        mismatches += ReadSampleAsFloat(r) != Float24(Value24(i));
    FreeVPointer(r, __FILE__, __LINE__);
    EXPECT_EQ(mismatches, 0);
    WriteAllPagesForProject(p);
    ASSERT_EQ(FinishWaveFile(p, s, -1), MMSYSERR_NOERROR);
    // The dash takes the place of the header path, as this test wrote its samples without an
    // overview.
    const auto result = tev::test::RunPythonScript(
        "model/check_wave.py", {folder + "hi.WAV", "-", std::to_string(frames), "1", "48000", "24"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    DeleteProjekt(p);
}

TEST_F(PagedSampleTest, ReopenedProjectUsesItsWaveAndHeaderFiles)
{
    constexpr int32_t frames = 40000;
    ProjektInfo* p = CreateWaveProjekt("again.wav", frames, 16, MF_FILE | MF_WAVEFILE);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    VPointer* w = CreateShortPointer(s, 0, VP_WRITE | VP_OVERVIEW, __FILE__, __LINE__);
    for (int64_t i = 0; i < s->si_Size; ++i)
        WriteSampleFromFloat(w, static_cast<float>(Value16(i)));
    FreeVPointer(w, __FILE__, __LINE__);
    BuildSampleOverviews(s); // level 2 from level 1
    // The coarsest overview is copied out now, because the samples it belongs to go away with the
    // project.
    std::vector<int32_t> level2;
    {
        VPointer* r = CreateShortPointer(s->si_Overview->si_Overview, 0, VP_READ, __FILE__, __LINE__);
        for (int64_t i = 0; i < s->si_Overview->si_Overview->si_Size; ++i)
            level2.push_back(ReadSampleAsShort(r));
        FreeVPointer(r, __FILE__, __LINE__);
    }
    ASSERT_EQ(level2.size(), 2u); // 40000 / 128 / 128
    p->pi_Flags |= 0x1000;        // keep the files
    DeleteProjekt(p);
    EXPECT_TRUE(CheckSampleFileLength(nullptr, nullptr, 1));

    NewProjektParams params;
    // The existing files are announced twice, by MF_EXISTS in the media flags and by
    // CP_FILES_EXIST in the options; the length is passed in again as well.
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_FILE | MF_EXISTS | MF_WAVEFILE;
    params.nsp_Bits = 16;
    params.nsp_Length = frames;
    params.npp_Name = "again.wav";
    params.npp_Folder = folder.c_str();
    ProjektInfo* q = CreateProjekt(&params, CP_FILES_EXIST);
    ASSERT_NE(q, nullptr);
    SampleInfo* t = FirstEntry<SampleInfo>(&q->pi_SampleInfoList);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->si_Size, frames);
    ASSERT_NE(t->si_Overview, nullptr);
    EXPECT_TRUE(CheckSampleFileLength(t, (folder + "again.H0").c_str(), 0));
    VPointer* r = CreateShortPointer(t, 0, VP_READ, __FILE__, __LINE__);
    int64_t bad = 0;
    for (int64_t i = 0; i < t->si_Size; ++i)
        bad += ReadSampleAsShort(r) != Value16(i);
    FreeVPointer(r, __FILE__, __LINE__);
    EXPECT_EQ(bad, 0);
    VPointer* o2 = CreateShortPointer(t->si_Overview->si_Overview, 0, VP_READ, __FILE__, __LINE__);
    ASSERT_NE(o2, nullptr);
    // These values were saved before the first project was deleted, so the reopened one must
    // arrive at the same second level.
    EXPECT_EQ(ReadSampleAsShort(o2), level2[0]);
    EXPECT_EQ(ReadSampleAsShort(o2), level2[1]);
    FreeVPointer(o2, __FILE__, __LINE__);
    EXPECT_TRUE(BoxTexts().empty());
    DeleteProjekt(q);
}

// A wave whose header file is missing gets its overview built, and the
// header file written holds the peaks: its length alone makes the next
// load trust it.
TEST_F(PagedSampleTest, AWaveWithoutItsHeaderFileWritesTheOverviewBuiltForIt)
{
    constexpr int32_t frames = 40000;
    ProjektInfo* p = CreateWaveProjekt("peaks.wav", frames, 16, MF_FILE | MF_WAVEFILE);
    ASSERT_NE(p, nullptr);
    // Without VP_OVERVIEW the writing itself does not ask for peaks, unlike in the test above.
    VPointer* w = CreateShortPointer(FirstEntry<SampleInfo>(&p->pi_SampleInfoList), 0, VP_WRITE, __FILE__, __LINE__);
    for (int64_t i = 0; i < frames; ++i)
        WriteSampleFromFloat(w, static_cast<float>(Value16(i)));
    FreeVPointer(w, __FILE__, __LINE__);
    p->pi_Flags |= 0x1000; // keep the files
    DeleteProjekt(p);
    const std::string header = folder + "peaks.H0";
    std::remove(header.c_str());

    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_FILE | MF_EXISTS | MF_WAVEFILE;
    params.nsp_Bits = 16;
    params.nsp_Length = frames;
    params.npp_Name = "peaks.wav";
    params.npp_Folder = folder.c_str();
    ProjektInfo* q = CreateProjekt(&params, CP_FILES_EXIST);
    ASSERT_NE(q, nullptr);

    // The header is read while the project is still open, so its peaks must have reached the disk
    // during CreateProjekt and not at closing.
    std::ifstream in(header, std::ios::binary);
    // The level 1 peaks stand at the very start of the file: 40000 / 128 gives 312 of them, and
    // the last 64 frames have none.
    std::vector<int16_t> stored(frames / 128);
    in.read(reinterpret_cast<char*>(stored.data()), static_cast<std::streamsize>(stored.size() * 2));
    ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(stored.size() * 2));
    int64_t bad = 0;
    for (size_t block = 0; block < stored.size(); ++block) {
        int32_t peak = 0;
        // A peak is the largest absolute value in its block. The absolute value of -32768 does not
        // fit into 16 bits, so it counts as 32767.
        for (int64_t i = block * 128; i < static_cast<int64_t>(block + 1) * 128; ++i)
            peak = std::max(peak, Value16(i) == -32768 ? 32767 : std::abs(Value16(i)));
        bad += stored[block] != peak;
    }
    EXPECT_EQ(bad, 0);
    q->pi_Flags |= 0x1000;
    DeleteProjekt(q);
}

} // namespace
