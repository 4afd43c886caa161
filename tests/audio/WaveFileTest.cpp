// Wave and sample files: the extra chunks we write are read by python's wave
// module and soxi, files sox makes are read by ours sample for sample, and
// damaged chunks give bounded, sensible results.
#include "audio/MixKernels.h"
#include "audio/WaveFile.h"
#include "TestSupport.h"
#include "listeners/ModelServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

using tev::test::RunCommand;
using tev::test::RunPythonScript;
using tev::test::TempDir;

// RIFF WAVE with fmt and a 16-bit data ramp, the extra chunks after them.
void WriteTestWave(const std::string& path, int frames, int channels, int rate, const WaveExtraData* extra,
                   bool markers)
{
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff{};
    riff.fccType = FOURCC_WAVE;
    // The size is not known yet; mmioAscend fills it in when the chunk is left.
    ASSERT_EQ(mmioCreateChunk(file, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioCreateChunk(file, &ck, 0), MMSYSERR_NOERROR);
    // The members sit at their natural alignment without gaps, so the struct is exactly the 16
    // bytes of a plain PCM format chunk and can be written as it is.
    struct {
        uint16_t tag, channels;
        uint32_t rate, bytesPerSecond;
        uint16_t align, bits;
    } fmt{1,
          static_cast<uint16_t>(channels),
          static_cast<uint32_t>(rate),
          static_cast<uint32_t>(rate * channels * 2),
          static_cast<uint16_t>(channels * 2),
          16};
    ASSERT_EQ(mmioWrite(file, &fmt, 16), 16);
    mmioAscend(file, &ck, 0);
    // mmioCreateChunk and mmioAscend keep offsets and flags in the struct, so it is cleared before
    // it serves the next chunk.
    ck = {};
    ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
    mmioCreateChunk(file, &ck, 0);
    // The ramp steps by 37 from -1800. The longest use, 300 stereo frames, ends at 599 * 37 - 1800
    // = 20363 and stays within 16 bits.
    std::vector<int16_t> data(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<int16_t>(static_cast<int>(i) * 37 - 1800);
    mmioWrite(file, data.data(), static_cast<LONG>(data.size() * 2));
    mmioAscend(file, &ck, 0);
    // The extra chunks must be written before the RIFF chunk is left, otherwise its size would not
    // include them.
    if (extra) {
        ASSERT_EQ(WriteWaveExtraChunks(*extra, file, markers), MMSYSERR_NOERROR);
    }
    mmioAscend(file, &riff, 0);
    mmioClose(file, 0);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends the value with its lowest byte first, as RIFF stores numbers: 300 becomes 2C 01 00 00.
void Append32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// Appends a chunk with its 8-byte header. A nonzero claimed size goes into the header in place of
// the true one, while the body stays as it is; this is how the damaged files are made.
void AppendChunk(std::vector<uint8_t>& v, const char* id, const std::vector<uint8_t>& body, uint32_t claimed = 0)
{
    v.insert(v.end(), id, id + 4);
    Append32(v, claimed ? claimed : static_cast<uint32_t>(body.size()));
    v.insert(v.end(), body.begin(), body.end());
    // RIFF chunks start at even offsets. The padding byte is not counted in the size written
    // above.
    if (body.size() & 1)
        v.push_back(0);
}

// A RIFF WAVE around the given chunk bytes.
std::vector<uint8_t> RiffOf(const std::vector<uint8_t>& chunks)
{
    std::vector<uint8_t> v{'R', 'I', 'F', 'F'};
    // The RIFF size covers the four letters of the form type as well as the chunks.
    Append32(v, static_cast<uint32_t>(chunks.size() + 4));
    v.insert(v.end(), {'W', 'A', 'V', 'E'});
    v.insert(v.end(), chunks.begin(), chunks.end());
    return v;
}

// Reads the extra chunks of a file into fresh data. A file that does not open fails the test and
// gives NotMine; EXPECT is used because ASSERT cannot leave a function that returns a value.
WaveExtraData ReadExtra(const std::string& path, ChunkRead* result = nullptr)
{
    WaveExtraData data;
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    EXPECT_NE(file, nullptr);
    const ChunkRead r = file ? ReadWaveExtraChunks(data, file) : ChunkRead::NotMine;
    if (result)
        *result = r;
    if (file)
        mmioClose(file, 0);
    return data;
}

TEST(WaveFile, ExtraChunksRoundTripAndStayReadableByOtherTools)
{
    TempDir dir;
    const std::string path = dir / "take1.wav";
    WaveExtraData out;
    // The second name has exactly 29 characters, the longest that comes back whole; the damaged
    // file further down shows a longer one cut there.
    out.markers = {{10, "Intro", -1}, {250, "A marker name of exactly 29 c", -1}};
    out.texts[0] = "My take";
    out.texts[1] = "odd"; // odd data length: padded
    out.texts[8] = "Someone";
    SetSampleTempo(&out.pako, 120.5, false);
    std::strcpy(out.pako.pako_Harmony, "E");
    std::strcpy(out.pako.pako_InstGroup, "Drums");
    out.pako.pako_IconNumber = 7;
    // The bar measures are set beside the pako block, yet they come back inside it, as
    // pako_BarMeasures.
    out.barMeasures[0] = 3;
    out.barMeasures[1] = 4;
    out.rangeLeft = 5;
    out.rangeRight = 0;
    // The length in frames, needed to resolve the right mark of 0 into 300.
    out.size = 300;
    out.dspMarkers = {{1, 100}, {0x80000001u, 200}, {4, 300}};
    WriteTestWave(path, 300, 2, 44100, &out, true);

    // Frames, channels and rate repeat the values the file was written with, so an independent
    // reader confirms them.
    auto py = RunPythonScript("audio/check_wavefile.py", {"check", path, "300", "2", "44100"});
    EXPECT_EQ(py.exitCode, 0) << py.output;
    auto soxi = RunCommand({"soxi", "-s", path});
    EXPECT_EQ(soxi.exitCode, 0) << soxi.output;
    EXPECT_NE(soxi.output.find("300"), std::string::npos) << soxi.output;
    auto soxiChannels = RunCommand({"soxi", "-c", path});
    EXPECT_NE(soxiChannels.output.find("2"), std::string::npos) << soxiChannels.output;

    WaveExtraData in = ReadExtra(path);
    ASSERT_EQ(in.markers.size(), 2u);
    EXPECT_EQ(in.markers[0].position, 10);
    EXPECT_EQ(in.markers[0].name, "Intro");
    // Both markers went in with the id -1; writing numbers them in order from 0.
    EXPECT_EQ(in.markers[1].cueId, 1);
    EXPECT_EQ(in.markers[1].name, out.markers[1].name);
    EXPECT_EQ(in.texts[0], "My take");
    EXPECT_EQ(in.texts[1], "odd");
    EXPECT_EQ(in.texts[8], "Someone");
    EXPECT_TRUE(in.texts[2].empty());
    ASSERT_TRUE(in.hasPako);
    EXPECT_NEAR(GetSampleTempo(&in.pako, 0), 120.5, 1e-9);
    EXPECT_STREQ(in.pako.pako_InstGroup, "Drums");
    EXPECT_EQ(in.pako.pako_IconNumber, 7);
    EXPECT_EQ(in.pako.pako_BarMeasures[0], 3);
    EXPECT_TRUE(in.hasLoop);
    EXPECT_EQ(in.rangeLeft, 5);
    EXPECT_EQ(in.rangeRight, 300);       // a right mark of 0 loops to the end
    ASSERT_EQ(in.dspMarkers.size(), 2u); // the entry with bit 31 is not written
    EXPECT_EQ(in.dspMarkers[1].status, 4u);
    EXPECT_EQ(in.dspMarkers[1].position, 300u);
}

TEST(WaveFile, NoMarkersGivesEmptyCueAndAdtl)
{
    TempDir dir;
    const std::string path = dir / "empty.wav";
    WaveExtraData out;
    out.rangeLeft = 1;
    out.rangeRight = 20;
    // Markers are asked for although the list is empty, so the file must stay readable with
    // nothing in those chunks.
    WriteTestWave(path, 30, 1, 8000, &out, true);
    auto py = RunPythonScript("audio/check_wavefile.py", {"check", path, "30", "1", "8000"});
    EXPECT_EQ(py.exitCode, 0) << py.output;
    WaveExtraData in = ReadExtra(path);
    EXPECT_TRUE(in.markers.empty());
    // A right mark other than 0 is kept as it is and not moved to the end of the 30 frames.
    EXPECT_EQ(in.rangeRight, 20);
}

// Files sox makes are read sample for sample (fmt/data through mmio and our
// conversions); the extra-chunk reader takes them as plain wave files.
TEST(WaveFile, SoxFilesReadSampleForSample)
{
    TempDir dir;
    for (int bits : {8, 16, 24}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(testing::Message() << bits << " bit, " << channels << " channels");
            const std::string path = dir / ("sox" + std::to_string(bits) + "_" + std::to_string(channels) + ".wav");
            auto sox = RunCommand({"sox", "-n", "-r", "8000", "-b", std::to_string(bits), "-c",
                                   std::to_string(channels), path, "synth", "0.02", "sine", "440", "vol", "0.9"});
            ASSERT_EQ(sox.exitCode, 0) << sox.output;
            const std::string raw = dir / "expected.raw";
            auto py = RunPythonScript("audio/check_wavefile.py", {"dump", path, raw});
            ASSERT_EQ(py.exitCode, 0) << py.output;
            std::ifstream in(raw, std::ios::binary);
            std::vector<int32_t> expected;
            int32_t v;
            while (in.read(reinterpret_cast<char*>(&v), 4))
                expected.push_back(v);
            // 0.02 seconds at 8000 Hz are 160 frames. The count also guards against a dump that
            // came out empty, for which the comparison loop would pass without checking anything.
            ASSERT_EQ(expected.size(), static_cast<size_t>(160 * channels));

            HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
            ASSERT_NE(file, nullptr);
            MMCKINFO riff{};
            riff.fccType = FOURCC_WAVE;
            ASSERT_EQ(mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
            MMCKINFO data{};
            data.ckid = mmioFOURCC('d', 'a', 't', 'a');
            ASSERT_EQ(mmioDescend(file, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
            // cksize leaves out the padding byte, so the buffer holds sample bytes alone.
            std::vector<uint8_t> bytes(data.cksize);
            ASSERT_EQ(mmioRead(file, bytes.data(), static_cast<LONG>(bytes.size())), static_cast<LONG>(bytes.size()));
            std::vector<float> f(expected.size());
            // The conversions give floats within -1 to 1; the scale, 2 to the power of bits - 1,
            // brings them back to the integer units of the dump.
            double scale = 0;
            if (bits == 8) {
                Byte8ToFloat(f.data(), bytes.data(), static_cast<int>(bytes.size()), true);
                scale = 128.0;
            } else if (bits == 16) {
                ShortToFloat(f.data(), reinterpret_cast<const int16_t*>(bytes.data()),
                             static_cast<int>(bytes.size() / 2));
                scale = 32768.0;
            } else {
                // The count here is in bytes, three for each sample, whereas ShortToFloat above
                // takes the number of samples.
                Packed24ToFloat(f.data(), bytes.data(), static_cast<int>(bytes.size()));
                scale = 8388608.0;
            }
            // The tolerance grows with the value because a float carries about seven digits: a
            // sample of 1000000 may be off by about 1, a silent one by 0.001.
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR(f[i] * scale, expected[i], std::abs(expected[i]) * 1e-6 + 1e-3) << "sample " << i;

            WaveExtraData extra;
            // The file now stands behind the sample data, while ReadExtra calls the same reader at
            // the start; both positions have to work.
            EXPECT_EQ(ReadWaveExtraChunks(extra, file), ChunkRead::Applied);
            EXPECT_TRUE(extra.markers.empty());
            EXPECT_FALSE(extra.hasPako);
            mmioClose(file, 0);
        }
    }
}

TEST(WaveFile, DamagedChunksAreBoundedByTheirSize)
{
    TempDir dir;
    std::vector<uint8_t> chunks;
    // dspm: entry size 12 (the 4 extra bytes skipped), a count far beyond the chunk.
    std::vector<uint8_t> dspm{1, 0, 12, 0};
    Append32(dspm, 0x7FFFFFFF);
    // The third word of each entry is filler. A reader that stepped by 8 bytes and not by the
    // stated 12 would return it as a status or position.
    for (uint32_t i = 0; i < 3; ++i) {
        Append32(dspm, i + 1);
        Append32(dspm, 1000 * (i + 1));
        Append32(dspm, 0xDEADBEEF);
    }
    AppendChunk(chunks, "dspm", dspm);
    // cue: a count of a billion with two real points.
    std::vector<uint8_t> cue;
    Append32(cue, 1000000000);
    // Each point has 24 bytes: the id, the position and four words left at zero.
    for (uint32_t id : {7u, 9u}) {
        Append32(cue, id);
        Append32(cue, id * 10);
        for (int k = 0; k < 4; ++k)
            Append32(cue, 0);
    }
    AppendChunk(chunks, "cue ", cue);
    // adtl: a labl of 2 bytes, a labl with a long name, an ltxt.
    std::vector<uint8_t> adtl{'a', 'd', 't', 'l'};
    // Two bytes cannot hold the four-byte cue id that a labl begins with, so this one names no
    // marker.
    AppendChunk(adtl, "labl", {7, 0});
    std::vector<uint8_t> labl;
    Append32(labl, 9);
    const std::string longName = "This marker name is much longer than twenty-nine characters";
    labl.insert(labl.end(), longName.begin(), longName.end());
    labl.push_back(0);
    AppendChunk(adtl, "labl", labl);
    AppendChunk(adtl, "ltxt", std::vector<uint8_t>(20, 0));
    AppendChunk(chunks, "LIST", adtl);
    // smpl claiming 5000 loops with one present.
    std::vector<uint8_t> smpl(36, 0);
    smpl[28] = 0x88;
    smpl[29] = 0x13;
    // The one loop present has six words; the third and fourth are its start and end, 44 and 88.
    Append32(smpl, 0);
    Append32(smpl, 0);
    Append32(smpl, 44);
    Append32(smpl, 88);
    Append32(smpl, 0);
    Append32(smpl, 0);
    AppendChunk(chunks, "smpl", smpl);
    const std::string path = dir / "damaged.wav";
    WriteBytes(path, RiffOf(chunks));

    // Starts from a value the test does not expect, so Applied can only have come from the reader.
    ChunkRead result = ChunkRead::Damaged;
    WaveExtraData in = ReadExtra(path, &result);
    EXPECT_EQ(result, ChunkRead::Applied);
    // The count of 0x7FFFFFFF is cut to what the chunk holds: 44 bytes less the 8 of its head
    // leave three entries of 12.
    ASSERT_EQ(in.dspMarkers.size(), 3u);
    EXPECT_EQ(in.dspMarkers[1].status, 2u);
    EXPECT_EQ(in.dspMarkers[1].position, 2000u);
    EXPECT_EQ(in.dspMarkers[2].position, 3000u);
    ASSERT_EQ(in.markers.size(), 2u);
    EXPECT_EQ(in.markers[0].name, "7"); // its labl was too short to name it
    // The long name is cut to its first 29 characters and still reaches the marker with the id 9.
    EXPECT_EQ(in.markers[1].name, longName.substr(0, 29));
    EXPECT_EQ(in.rangeLeft, 44);
    EXPECT_EQ(in.rangeRight, 88);

    // A dspm of entry size 0 and a chunk that claims more than the file holds.
    std::vector<uint8_t> bad;
    // With an entry size of 0 the chunk's length sets no limit on the number of entries, and
    // stepping by it would stay on the same bytes; the result must be no markers.
    AppendChunk(bad, "dspm", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    AppendChunk(bad, "pako", std::vector<uint8_t>(8, 0), 0x7FFFFFF0);
    WriteBytes(path, RiffOf(bad));
    in = ReadExtra(path, &result);
    EXPECT_EQ(result, ChunkRead::Applied);
    EXPECT_TRUE(in.dspMarkers.empty());

    // A truncated last chunk that claims 2 GB: read as far as the file goes.
    std::vector<uint8_t> cut;
    // The head promises two entries of 8 bytes, but the file ends after the first, with status 9
    // and position 7.
    std::vector<uint8_t> dspmCut{1, 0, 8, 0, 2, 0, 0, 0, 9, 0, 0, 0, 7, 0, 0, 0};
    AppendChunk(cut, "dspm", dspmCut, 0x7FFFFFF0);
    WriteBytes(path, RiffOf(cut));
    in = ReadExtra(path, &result);
    EXPECT_EQ(result, ChunkRead::Applied);
    ASSERT_EQ(in.dspMarkers.size(), 1u);
    EXPECT_EQ(in.dspMarkers[0].position, 7u);

    // A proper RIFF file of another form is told apart from a damaged wave file by its own result.
    WriteBytes(path, {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '});
    ReadExtra(path, &result);
    EXPECT_EQ(result, ChunkRead::NotMine);
}

TEST(WaveFile, PakoBlocksAndTempoRules)
{
    // An old 124-byte block: patch tempos read as 0, then the tempo becomes the Ovx patch.
    PakoInfo block{};
    SetSampleTempo(&block, 97.25, false);
    std::strcpy(block.pako_Harmony, "E");
    uint8_t bytes[PAKO_INFO_SIZE];
    PakoInfoToBytes(block, bytes);
    PakoInfo old{};
    // A leftover value in the part that the short block does not reach. ResetPakoInfoTail has to
    // clear it, or the tempo checked below would not be 0.
    old.pako_BPM_Int_Patch_Ovx = 55;
    ResetPakoInfoTail(&old);
    // The bytes come from a full block, but only the old length is read, which leaves the tail as
    // the reset made it.
    PakoInfoFromBytes(old, bytes, PAKO_INFO_OLD_SIZE);
    EXPECT_EQ(GetSampleTempo(&old, 1), 0.0);

    ProjektInfo project{};
    ApplyPakoInfo(&project, old, "/loops/Bass Line 3.wav");
    PakoInfo applied;
    PakoInfoFromProject(applied, &project);
    // The second argument selects the tempo: 0 the sample's own, 1 the Ovx patch, 2 the Auto
    // patch.
    EXPECT_NEAR(GetSampleTempo(&applied, 1), 97.25, 1e-9);
    EXPECT_EQ(project.pi_HarmonyKey, 4);
    EXPECT_EQ(project.pi_HarmonyShift, 4);
    EXPECT_EQ(project.pi_HarmonyVariant, 2);

    struct Case {
        double autoTempo;
        bool kept;
    } cases[] = {{120.0000005, true}, {118.0, false}};
    // The Auto patch tempo survives the way through the project only if it agrees with the sample
    // tempo of 120: a difference of 0.0000005 is tolerated, one of 2 drops it.
    for (const Case& c : cases) {
        PakoInfo b{};
        SetSampleTempo(&b, 120.0, false);
        TempoToFixed(c.autoTempo, &b.pako_BPM_Int_Patch_Auto, &b.pako_BPM_Frc_Patch_Auto);
        ProjektInfo p{};
        // A null path is allowed; the tempo rules work without a file name.
        ApplyPakoInfo(&p, b, nullptr);
        PakoInfoFromProject(b, &p);
        EXPECT_EQ(GetSampleTempo(&b, 2) != 0.0, c.kept) << c.autoTempo;
    }
    PakoInfo b{};
    std::strcpy(b.pako_Harmony, "B");
    ProjektInfo p{};
    ApplyPakoInfo(&p, b, "x.wav");
    EXPECT_EQ(p.pi_HarmonyKey, 1);
    EXPECT_EQ(p.pi_HarmonyShift, 0);

    // keep-patch: a valid patch tempo blocks the write.
    PakoInfo k{};
    k.pako_BPM_Int_Patch_Ovx = 100;
    // The refusal is reported by the return value; the same call without keep-patch goes through,
    // and the sample tempo then reads 90.
    EXPECT_FALSE(SetSampleTempo(&k, 90.0, true));
    EXPECT_TRUE(SetSampleTempo(&k, 90.0, false));
    EXPECT_EQ(FixedToTempo(k.pako_BPM_Integer, k.pako_BPM_Fraction), 90.0);
}

TEST(WaveFile, ProjectTextChunksAndHdpBeatMarkers)
{
    TempDir dir;
    std::vector<uint8_t> chunks;
    AppendChunk(chunks, "ISBJ", {'F', 'i', 'r', 's', 't', 0});
    // One entry of 8 bytes with status 5; the position bytes 44 and 1 make 44 + 256 = 300.
    // Standing between the two text chunks, it also shows that only chunks of the wanted id are
    // counted.
    AppendChunk(chunks, "dspm", {1, 0, 8, 0, 1, 0, 0, 0, 5, 0, 0, 0, 44, 1, 0, 0});
    // The text ends at its zero byte, so the x behind it must not show up in the result.
    AppendChunk(chunks, "ISBJ", {'S', 'e', 'c', 'o', 'n', 'd', 0, 'x'});
    std::vector<uint8_t> file{'R', 'I', 'F', 'F'};
    Append32(file, static_cast<uint32_t>(chunks.size() + 4));
    // The form is QOWA and not WAVE, which is why RiffOf cannot build this file.
    file.insert(file.end(), {'Q', 'O', 'W', 'A'});
    file.insert(file.end(), chunks.begin(), chunks.end());
    const std::string path = dir / "Song.HDP";
    WriteBytes(path, file);

    const FOURCC isbj = mmioFOURCC('I', 'S', 'B', 'J');
    EXPECT_EQ(ReadProjectTextChunk(path.c_str(), isbj, 0), "First");
    EXPECT_EQ(ReadProjectTextChunk(path.c_str(), isbj, 1), "Second");
    // An index past the last matching chunk gives an empty text, the same answer as for a file
    // that does not exist.
    EXPECT_EQ(ReadProjectTextChunk(path.c_str(), isbj, 2), "");
    EXPECT_EQ(ReadProjectTextChunk((dir / "none.hdp").c_str(), isbj, 0), "");

    // Static, so that the lambda can reach it without a capture.
    static std::vector<BeatMarkerValue> read;
    GetModelServices().SetDspMarkers = [](ProjektInfo*, const std::vector<BeatMarkerValue>& m) { read = m; };
    ProjektInfo project{};
    std::strcpy(project.pi_FileName, "Song.HDP");
    std::strcpy(project.pi_DirName, dir.Path().string().c_str());
    EXPECT_EQ(ReadHdpDspMarkers(&project, false), ChunkRead::Applied);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].status, 5u);
    EXPECT_EQ(read[0].position, 300u);
    std::strcpy(project.pi_FileName, "Song.wav");
    EXPECT_EQ(ReadHdpDspMarkers(&project, false), ChunkRead::NotMine);
    // The services are shared beyond this test; left in place, the hook would go on writing into
    // this test's vector.
    GetModelServices().SetDspMarkers = nullptr;
}

TEST(WaveFile, InfoShowsTheLengthOfEveryBitDepth)
{
    TempDir dir;
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(testing::Message() << bits << " bit");
        const std::string path = dir / ("len" + std::to_string(bits) + ".wav");
        // 1.25 seconds at 8000 Hz are 10000 frames at every depth, yet the data grows from 20000
        // bytes at 8 bits to 80000 at 32. The length comes out the same only if the frame size is
        // taken into account.
        auto sox = RunCommand(
            {"sox", "-n", "-r", "8000", "-b", std::to_string(bits), "-c", "2", path, "synth", "1.25", "sine", "440"});
        ASSERT_EQ(sox.exitCode, 0) << sox.output;
        HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
        ASSERT_NE(file, nullptr);
        WaveFileInfoTexts info;
        EXPECT_EQ(ReadWaveFileInfo(&info, file, path.c_str()), ChunkRead::Applied);
        mmioClose(file, 0);
        EXPECT_EQ(info.length, "1.250 sec.");
        EXPECT_NE(info.format.find("8000"), std::string::npos) << info.format;
        EXPECT_NE(info.format.find(std::to_string(bits)), std::string::npos) << info.format;
    }
}

TEST(WaveFile, FindMarkerByCueIdTakesTheFirstMatch)
{
    ProjektInfo project{};
    NewList(&project.pi_CursorList, &project.pi_CursorCount);
    // The list links these entries themselves, so the array must live as long as the list is used,
    // and the results can be compared by address.
    MarkerListEntry markers[3]{};
    // The id 7 occurs twice; the entry added first has to win.
    const int32_t ids[] = {4, 7, 7};
    for (int i = 0; i < 3; ++i) {
        markers[i].mle_CueId = ids[i];
        AddTailNode(&project.pi_CursorList, &markers[i], &project.pi_CursorCount, 0);
    }
    EXPECT_EQ(FindMarkerByCueId(&project, 7), &markers[1]);
    EXPECT_EQ(FindMarkerByCueId(&project, 4), &markers[0]);
    EXPECT_EQ(FindMarkerByCueId(&project, 9), nullptr);
    // A null project is answered like an unknown id.
    EXPECT_EQ(FindMarkerByCueId(nullptr, 4), nullptr);
}

} // namespace
