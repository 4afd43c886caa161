/*
 * Compares the samples of the reader from CreateACMReader with ffmpeg's decode of the same wave
 * files, and checks its answers to missing, damaged and truncated input. sox or ffmpeg encodes a
 * generated tone in a temporary folder, the reader opens the result with InitAudioStream, and the
 * samples come back through GetAudioBuffer or media::ReadFrames. Information and sample calls fail
 * until a file has been opened. The folder is declared before the reader and so outlives it. Some
 * tests cast to CACMReader to watch the slots that remember where earlier reads stopped.
 */
#include "AudioReaderPtr.h"
#include "MediaFiles.h"

#include "import/ACMReader.h"
#include "import/MP3Reader.h"

#include <gtest/gtest.h>

#include <fstream>

using tev::test::TempDir;

namespace {

// One encoding to test. It is an aggregate filled by position in the list of cases below, so the
// order of the fields matters.
struct WaveCase {
    const char* name;
    std::vector<std::string> soxEncoding; // sox output options
    int channels;
    // The expected start of the description. Its spaces and any bit rate are compared as well.
    const char* formatName;
};

// googletest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const WaveCase& c, std::ostream* os) { *os << c.name; }

class CompressedWave : public ::testing::TestWithParam<WaveCase> {};

// Every PCM-like format decodes to exactly the samples ffmpeg's own decoder
// gives; sequential pieces continue where the last read stopped, and reads
// starting anywhere (also inside an ADPCM block) give the same samples.
TEST_P(CompressedWave, DecodesLikeTheReferenceDecoder)
{
    const WaveCase& c = GetParam();
    TempDir dir;
    std::string tone = media::MakeTone(dir, "tone.wav", 22050, c.channels, 1.3);
    std::string path = dir / (std::string(c.name) + ".wav");
    std::vector<std::string> argv = {"sox", tone};
    // sox applies format options to the file named after them, so they have to stand between the
    // input and the output path.
    argv.insert(argv.end(), c.soxEncoding.begin(), c.soxEncoding.end());
    argv.push_back(path);
    ASSERT_TRUE(media::Run(argv));
    std::vector<int16_t> reference = media::FfmpegDecode(path);
    ASSERT_FALSE(reference.empty());

    ReaderPtr reader(CreateACMReader());
    ASSERT_EQ(reader->CheckFile(path.c_str()), S_OK);
    ASSERT_EQ(reader->InitAudioStream(path.c_str(), nullptr, 0, nullptr), S_OK);
    AudioStreamInfo info{};
    info.asi_Size = AUDIO_STREAM_INFO_SIZE;
    ASSERT_EQ(reader->GetAudioInfo(&info, 0), S_OK);
    EXPECT_EQ(info.asi_Kind, ASI_KIND_ACM);
    EXPECT_EQ(info.asi_Mask, 63u);
    // The format told is that of the decoded samples, not of the file: 8-bit, 24-bit and float
    // waves are given as 16-bit PCM too.
    EXPECT_EQ(info.asi_Format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(info.asi_Format.wBitsPerSample, 16);
    EXPECT_EQ(info.asi_Format.nChannels, c.channels);
    EXPECT_EQ(info.asi_Format.nSamplesPerSec, 22050u);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(std::string(info.asi_Description).rfind(c.formatName, 0), 0u) << "description: " << info.asi_Description;
    // The reference counts samples of all channels, so it is divided by the channels to get
    // frames. Taking the smaller length keeps the comparison inside what both decoders supply.
    LONGLONG frames = std::min<LONGLONG>(info.asi_Length, LONGLONG(reference.size()) / c.channels);
    // 1.3 seconds at 22050 Hz are 28665 frames; one fewer is tolerated, and more are accepted.
    EXPECT_GE(info.asi_Length, 22050 * 13 / 10 - 1);

    std::vector<int16_t> whole = media::ReadFrames(reader.get(), 0, frames, c.channels, frames);
    EXPECT_EQ(media::MaxDifference(whole, reference), 0);
    // Pieces of 1777 frames end at uneven places: 28665 frames would give 16 full pieces and a
    // last one of 233.
    std::vector<int16_t> pieces = media::ReadFrames(reader.get(), 0, frames, c.channels, 1777);
    EXPECT_EQ(pieces, whole) << "reads continued from a slot differ from one long read";
    // The last start makes the read end exactly on the final frame.
    for (LONGLONG start : {LONGLONG(1), LONGLONG(1234), LONGLONG(10000), frames - 300}) {
        std::vector<int16_t> part = media::ReadFrames(reader.get(), start, 300, c.channels, 300);
        // The offset into the reference is in samples, so frame 1234 of a stereo file is sample
        // 2468.
        EXPECT_EQ(media::MaxDifference(part, reference, size_t(start) * c.channels), 0) << "start " << start;
    }
    EXPECT_LE(static_cast<CACMReader*>(reader.get())->SlotsInUse(), CACMReader::kSlotCount);
    EXPECT_EQ(reader->ExitAudioStream(), S_OK);
}

// The bit rates are those of the encoded file, cut to whole thousands: 22050 Hz x 2 channels x 8
// bits is 352800, shown as 352kbs, and 22050 x 24 gives 529kbs. The ADPCM entries stop before the
// rate, so it isn't checked for them. The lambda's names become test names, which must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, CompressedWave,
                         ::testing::Values(WaveCase{"ima_mono", {"-e", "ima-adpcm"}, 1, "IMA ADPCM  "},
                                           WaveCase{"ima_stereo", {"-e", "ima-adpcm"}, 2, "IMA ADPCM  "},
                                           WaveCase{"msadpcm_mono", {"-e", "ms-adpcm"}, 1, "MS ADPCM  "},
                                           WaveCase{"msadpcm_stereo", {"-e", "ms-adpcm"}, 2, "MS ADPCM  "},
                                           WaveCase{"mulaw", {"-e", "mu-law"}, 2, "CCITT u-Law  352kbs"},
                                           WaveCase{"alaw", {"-e", "a-law"}, 1, "CCITT A-Law  176kbs"},
                                           WaveCase{"pcm8", {"-b", "8", "-e", "unsigned-integer"}, 2, "PCM  352kbs"},
                                           WaveCase{"pcm24", {"-b", "24"}, 1, "PCM  529kbs"},
                                           WaveCase{
                                               "float32", {"-b", "32", "-e", "floating-point"}, 2, "PCM  1411kbs"}),
                         [](const ::testing::TestParamInfo<WaveCase>& p) { return std::string(p.param.name); });

TEST(ACMReader, Mp3InsideWaveNeedsTheCodecAndDecodesCloseToTheReference)
{
    TempDir dir;
    std::string tone = media::MakeTone(dir, "tone.wav", 44100, 2, 2.0);
    std::string path = dir / "mp3.wav";
    ASSERT_TRUE(media::Run({"ffmpeg", "-v", "error", "-y", "-i", tone, "-c:a", "libmp3lame", "-b:a", "160k", path}));
    ReaderPtr reader(CreateACMReader());
    {
        EXPECT_EQ(reader->CheckFile(path.c_str()), S_FALSE) << "no MPEG codec installed yet";
        // The codec is there while this object lives. The stream is therefore closed inside the
        // block, before the loader is destroyed.
        CL3CodecPLoader codec;
        ASSERT_TRUE(codec.IsInstalled());
        // The same reader said S_FALSE a moment ago, so the answer must be worked out anew on each
        // call and not remembered.
        ASSERT_EQ(reader->CheckFile(path.c_str()), S_OK);
        ASSERT_EQ(reader->InitAudioStream(path.c_str(), nullptr, 0, nullptr), S_OK);
        AudioStreamInfo info{};
        ASSERT_EQ(reader->GetAudioInfo(&info, 0), S_OK);
        EXPECT_STREQ(info.asi_Description, "MPEG Layer-3  160kbs");
        std::vector<int16_t> reference = media::FfmpegDecode(path);
        LONGLONG frames = std::min<LONGLONG>(info.asi_Length, LONGLONG(reference.size()) / 2);
        // Two seconds are 88200 frames. The floor keeps a nearly empty decode from passing the
        // comparison below.
        ASSERT_GT(frames, 80000);
        std::vector<int16_t> pieces = media::ReadFrames(reader.get(), 0, frames, 2, 4096);
        // MP3 decoders may round differently, so a distance of 2 steps is allowed where the
        // PCM-like formats must match exactly.
        EXPECT_LE(media::MaxDifference(pieces, reference), 2);
        reader->ExitAudioStream();
    }
}

TEST(ACMReader, FileInformationAndAnswersWithoutAFile)
{
    TempDir dir;
    std::string tone = media::MakeTone(dir, "tone.wav", 8000, 1, 0.5);
    std::string path = dir / "ima.wav";
    ASSERT_TRUE(media::Run({"sox", tone, "-e", "ima-adpcm", path}));
    ReaderPtr reader(CreateACMReader());
    BYTE block[AUDIO_FILE_INFO_SIZE];
    // The fill pattern makes any byte the reader leaves alone recognisable afterwards.
    std::memset(block, 0xAB, sizeof block);
    DWORD capacity = 16;
    // The caller states the room it offers in the first four bytes of the block, which must be set
    // before the call.
    std::memcpy(block, &capacity, 4);
    EXPECT_EQ(reader->GetAudioFileInfo(block), E_FAIL) << "nothing parsed yet";
    AudioStreamInfo info{};
    EXPECT_EQ(reader->GetAudioInfo(&info, 0), E_FAIL);
    EXPECT_EQ(reader->GetAudioInfo(nullptr, 0), E_POINTER);
    char buffer[64];
    EXPECT_EQ(reader->GetAudioBuffer(0, buffer, sizeof buffer, nullptr), E_FAIL);

    ASSERT_EQ(reader->InitAudioStream(path.c_str(), nullptr, 0, nullptr), S_OK);
    // A null block is answered with E_INVALIDARG here, whereas GetAudioInfo answers a null pointer
    // with E_POINTER.
    EXPECT_EQ(reader->GetAudioFileInfo(nullptr), E_INVALIDARG);
    ASSERT_EQ(reader->GetAudioFileInfo(block), S_OK);
    EXPECT_EQ(block[16], 0xAB) << "only the 16 bytes asked for";
    LONGLONG length;
    // Copied out rather than read through a pointer, because a byte array promises no alignment
    // for a 64-bit value. Half a second at 8000 Hz gives the 4000 frames expected.
    std::memcpy(&length, block + 8, 8);
    EXPECT_EQ(length, 4000);
    capacity = 1000;
    std::memcpy(block, &capacity, 4);
    ASSERT_EQ(reader->GetAudioFileInfo(block), S_OK);
    const auto* fileInfo = reinterpret_cast<const AudioFileInfo*>(block);
    EXPECT_STREQ(fileInfo->afi_FileKind, "Microsoft Wave");
    EXPECT_STREQ(fileInfo->afi_FormatName, "IMA ADPCM");
    // Here the format is the file's own encoding, unlike GetAudioInfo, which describes the decoded
    // PCM.
    EXPECT_EQ(fileInfo->afi_Format[0], WAVE_FORMAT_IMA_ADPCM);

    // A read past the end: result 0 and a silent buffer.
    std::vector<int16_t> tail(1000, 0x5555);
    // 2000 bytes are 1000 mono samples, but from frame 3900 only 100 of the 4000 are left. The
    // check for silence begins at sample 200, which leaves a margin after the end.
    EXPECT_EQ(reader->GetAudioBuffer(3900, tail.data(), 2000, nullptr), S_OK);
    EXPECT_TRUE(std::all_of(tail.begin() + 200, tail.end(), [](int16_t v) { return v == 0; }));
}

TEST(ACMReader, NinthReadPositionAndExpiredSlots)
{
    TempDir dir;
    std::string tone = media::MakeTone(dir, "tone.wav", 8000, 1, 2.0);
    std::string path = dir / "mulaw.wav";
    ASSERT_TRUE(media::Run({"sox", tone, "-e", "mu-law", path}));
    std::vector<int16_t> reference = media::FfmpegDecode(path);
    ReaderPtr reader(CreateACMReader());
    auto* acm = static_cast<CACMReader*>(reader.get());
    ASSERT_EQ(reader->InitAudioStream(path.c_str(), nullptr, 0, nullptr), S_OK);
    // Nine interleaved readers: the ninth finds no free slot and still reads.
    for (int round = 0; round < 3; ++round) {
        for (int r = 0; r < 9; ++r) {
            // Each reader continues its own run: reader 2 reads at 3000, 3100 and 3200. The
            // furthest read ends at 12300, well within the 16000 frames of the file.
            LONGLONG start = r * 1500 + round * 100;
            std::vector<int16_t> part = media::ReadFrames(reader.get(), start, 100, 1, 100);
            EXPECT_EQ(media::MaxDifference(part, reference, size_t(start)), 0) << r << "/" << round;
        }
    }
    EXPECT_EQ(acm->SlotsInUse(), CACMReader::kSlotCount);
    // One position read again and again: the others age out.
    for (int i = 0; i < 40; ++i)
        media::ReadFrames(reader.get(), 100 + i * 10, 10, 1, 10);
    // The 40 reads follow one another without a gap, from frame 100 up to 500, so a single slot
    // serves them while the unused ones expire.
    EXPECT_EQ(acm->SlotsInUse(), 1);
}

TEST(ACMReader, DamagedFilesGiveClearErrors)
{
    TempDir dir;
    std::string tone = media::MakeTone(dir, "tone.wav", 8000, 1, 0.5);
    std::string good = dir / "ima.wav";
    ASSERT_TRUE(media::Run({"sox", tone, "-e", "ima-adpcm", good}));
    std::string bytes = tev::test::ReadFileText(good);
    // A RIFF chunk is a four-byte id, a four-byte size and then its body, so fmt + 4 is the size
    // field and fmt + 8 the body.
    size_t fmt = bytes.find("fmt ");
    size_t data = bytes.find("data");
    ASSERT_NE(fmt, std::string::npos);
    ASSERT_NE(data, std::string::npos);

    auto write = [&](const std::string& name, const std::string& content) {
        std::string p = dir / name;
        // The unnamed stream is destroyed at the end of the statement, so the file is complete
        // before its path is returned.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    };
    std::string hugeFmt = bytes;
    // Little-endian, these bytes are the size 0x7FFFFFF0, far more than the file holds.
    hugeFmt.replace(fmt + 4, 4, std::string("\xF0\xFF\xFF\x7F", 4));
    std::string hugeExtra = bytes;
    hugeExtra.replace(fmt + 8 + 16, 2, std::string("\xFF\xFF", 2)); // cbSize far beyond the chunk
    std::string noData = bytes.substr(0, data);
    std::string cut = bytes.substr(0, data + 8 + 300); // data size claims more than the file holds

    // One reader serves all the files below, so a failed open must leave it fit to open the next.
    ReaderPtr reader(CreateACMReader());
    for (const char* name : {"garbage.wav", "hugefmt.wav", "nodata.wav", "empty.wav"}) {
        std::string content = std::string(name) == "garbage.wav"   ? std::string(500, 'x')
                              : std::string(name) == "hugefmt.wav" ? hugeFmt
                              : std::string(name) == "nodata.wav"  ? noData
                                                                   : std::string();
        std::string p = write(name, content);
        EXPECT_EQ(reader->CheckFile(p.c_str()), E_FAIL) << name;
        EXPECT_EQ(reader->InitAudioStream(p.c_str(), nullptr, 0, nullptr), E_FAIL) << name;
    }
    EXPECT_EQ(reader->CheckFile((dir / "missing.wav").c_str()), E_FAIL);

    std::string p = write("hugeextra.wav", hugeExtra);
    ASSERT_EQ(reader->InitAudioStream(p.c_str(), nullptr, 0, nullptr), S_OK) << "the extra size is cut to the chunk";
    p = write("cut.wav", cut);
    // hugeextra.wav was never closed, so opening a file must also work while another is open.
    ASSERT_EQ(reader->InitAudioStream(p.c_str(), nullptr, 0, nullptr), S_OK);
    AudioStreamInfo info{};
    ASSERT_EQ(reader->GetAudioInfo(&info, 0), S_OK);
    std::vector<int16_t> all(4000, 0x1234);
    EXPECT_EQ(reader->GetAudioBuffer(0, all.data(), 8000, nullptr), S_OK);
    // The 300 bytes kept hold 4-bit codes, which give at most about 600 samples. From sample 1200
    // on, the 0x1234 fill must have been replaced by zeros.
    EXPECT_TRUE(std::all_of(all.begin() + 1200, all.end(), [](int16_t v) { return v == 0; }))
        << "what the cut file lacks is silence";
}

} // namespace
