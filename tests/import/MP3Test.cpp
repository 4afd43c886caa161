/*
 * The MP3 reader is compared with ffmpeg's decode of the same file, and the tag code with tags
 * that are either encoded by ffmpeg or built byte by byte. The helpers put frames, tags and silent
 * audio together as strings, so a test can place one wrong byte or size exactly where it wants it.
 * Reader tests follow the order of check, open, read and exit, because an open reader refuses a
 * second open. Tag tests go from reading texts to repairing a file whose audio does not start
 * where its tag ends.
 */
#include "AudioReaderPtr.h"
#include "MediaFiles.h"

#include "import/ID3Tags.h"
#include "import/MP3Reader.h"

#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"

#include <gtest/gtest.h>

#include <fstream>

using tev::test::TempDir;

namespace {

// An MP3 with an ID3v2.3 tag in front and an ID3v1 tag at the end, without
// the encoder's info frame so that every frame is audio.
std::string MakeMp3(const TempDir& dir, const std::string& name, int channels)
{
    // Two seconds at 44100 Hz are 88200 sample frames, the number the length checks below are
    // built around. The source name is derived from the MP3 name, so two files in one folder do
    // not share a tone.
    std::string tone = media::MakeTone(dir, name + ".src.wav", 44100, channels, 2.0);
    std::string path = dir / name;
    // clang-format off
    media::Run({"ffmpeg", "-v", "error", "-y", "-i", tone, "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0",
                "-id3v2_version", "3", "-write_id3v1", "1", "-metadata", "title=Notte stellata", "-metadata",
                "artist=Coro Alpino", "-metadata", "album=Canti", path});
    // clang-format on
    return path;
}

// Takes ints because a value such as 0xFF in braces would be a narrowing error for char. Zero
// bytes are kept, as nothing here goes through a C string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

std::string Frame3(const std::string& id, const std::string& payload)
{
    // An ID3v2.3 frame header is ten bytes: the id, the payload size as a plain big-endian number,
    // and two flag bytes. A payload of 7 gives 0, 0, 0, 7, 0, 0.
    DWORD n = DWORD(payload.size());
    return id + Bytes({int(n >> 24), int((n >> 16) & 0xFF), int((n >> 8) & 0xFF), int(n & 0xFF), 0, 0}) + payload;
}

std::string Tag3(const std::string& body, int flags = 0)
{
    // The tag size, unlike the frame size, has seven bits in each byte and leaves out the ten
    // header bytes. A body of 300 bytes is written as 0, 0, 2, 44, since 2 * 128 + 44 = 300.
    DWORD n = DWORD(body.size());
    return "ID3" +
           Bytes({3, 0, flags, int((n >> 21) & 0x7F), int((n >> 14) & 0x7F), int((n >> 7) & 0x7F), int(n & 0x7F)}) +
           body;
}

// Two frames of silence that the frame search accepts (MPEG-1 Layer III,
// 128 kbit/s, 44.1 kHz: 417 bytes each).
std::string AudioFrames(int count)
{
    // Four header bytes and 413 zeros make the 417 bytes, so the next header stands exactly where
    // this one says it should.
    std::string frame = Bytes({0xFF, 0xFB, 0x90, 0x44}) + std::string(413, '\0');
    std::string out;
    for (int i = 0; i < count; ++i)
        out += frame;
    return out;
}

} // namespace

TEST(MP3Reader, DecodesLikeTheReferenceDecoderFromAnyPosition)
{
    TempDir dir;
    std::string path = MakeMp3(dir, "song.mp3", 2);
    std::vector<int16_t> reference = media::FfmpegDecode(path);
    ASSERT_GT(reference.size(), 88200u * 2);

    std::unique_ptr<CMP3Reader, ReleaseReader> reader(CreateMP3Reader());
    ASSERT_EQ(reader->CheckFile(path.c_str()), S_OK);
    AudioStreamInfo info{};
    ASSERT_EQ(reader->GetAudioInfo(&info, 0), S_OK);
    EXPECT_EQ(info.asi_Mask, 179u) << "not open: the estimate of the header scan";
    EXPECT_EQ(info.asi_BitRate, 128u);
    // The scan only estimates, so about two and a half frames of 1152 samples are allowed either
    // way. After the open the length must be exact.
    EXPECT_NEAR(double(info.asi_Length), 88200.0, 3000.0);

    ASSERT_EQ(reader->InitAudioStream(path.c_str(), nullptr, 0, nullptr), S_OK);
    EXPECT_EQ(reader->InitAudioStream(path.c_str(), nullptr, 0, nullptr), E_FAIL) << "already open";
    ASSERT_EQ(reader->GetAudioInfo(&info, 0), S_OK);
    EXPECT_EQ(info.asi_Mask, 251u);
    EXPECT_EQ(info.asi_Kind, ASI_KIND_MP3);
    EXPECT_STREQ(info.asi_Description, "44100 Hz, Stereo, 128 kBit/s");
    EXPECT_EQ(info.asi_Length, LONGLONG(reader->FrameCount()) * 1152);
    EXPECT_EQ(info.asi_Length, LONGLONG(reference.size() / 2)) << "every frame is audio";
    // The extra data is a table of one DWORD for each frame and one more at the end.
    EXPECT_EQ(info.asi_ExtraSize, DWORD(reader->FrameCount() + 1) * 4);

    LONGLONG frames = info.asi_Length;
    // 5000 is no multiple of 1152, so pieces start and end inside MP3 frames and the reader has to
    // carry on in the middle of one.
    std::vector<int16_t> all = media::ReadFrames(reader.get(), 0, frames, 2, 5000);
    EXPECT_LE(media::MaxDifference(all, reference), 1);
    // Each start lies inside a frame: 777 in the first, 40000 at 832 past the start of frame 34,
    // and the last one 152 into the final frame. The offset is doubled because the reference holds
    // two samples per sample frame.
    for (LONGLONG start : {LONGLONG(777), LONGLONG(40000), frames - 1000}) {
        std::vector<int16_t> part = media::ReadFrames(reader.get(), start, 1000, 2, 1000);
        EXPECT_LE(media::MaxDifference(part, reference, size_t(start) * 2), 1) << "start " << start;
    }
    // Near the end the read is cut to the last frame and the rest is silence.
    std::vector<int16_t> tail(4000, 0x4444);
    // 8000 bytes are 2000 stereo frames, of which 500 exist. The first 1000 samples are audio and
    // the other 3000 must be zero; the 0x4444 filling would show any that were left untouched. A
    // start beyond the end fails instead.
    EXPECT_EQ(reader->GetAudioBuffer(frames - 500, tail.data(), 8000, nullptr), S_OK);
    EXPECT_TRUE(std::all_of(tail.begin() + 1000, tail.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(reader->GetAudioBuffer(frames + 50000, tail.data(), 8000, nullptr), E_FAIL);

    // Handing the frame table back skips the scan on the next open.
    std::vector<BYTE> table(info.asi_ExtraSize);
    // Copied while the stream is open, so what is handed back does not depend on how long the
    // reader keeps its own table.
    std::memcpy(table.data(), info.asi_Extra, table.size());
    AudioOpenData data{1, DWORD(table.size()), table.data()};
    EXPECT_EQ(reader->ExitAudioStream(), S_OK);
    // The counter is shared by all readers, so only its change counts, not its value.
    int scans = CMP3Reader::TableScans();
    ASSERT_EQ(reader->InitAudioStream(path.c_str(), &data, 0, nullptr), S_OK);
    EXPECT_EQ(CMP3Reader::TableScans(), scans);
    // Another piece size must give the very same samples, so the result depends neither on the
    // pieces nor on where the table came from.
    EXPECT_EQ(media::ReadFrames(reader.get(), 0, frames, 2, 8192), all);

    // A table that does not fit the file (another file, a damaged cache)
    // is scanned again. The third frame is moved one byte into its header,
    // where no frame can start; a larger move could land on header-like
    // bytes inside the audio data.
    reader->ExitAudioStream();
    DWORD third;
    // Entry 2 is at byte 8. `data` points into `table`, so the changed entry reaches the next open
    // without building `data` again.
    std::memcpy(&third, table.data() + 8, sizeof third);
    ++third;
    std::memcpy(table.data() + 8, &third, sizeof third);
    ASSERT_EQ(reader->InitAudioStream(path.c_str(), &data, 0, nullptr), S_OK);
    EXPECT_EQ(CMP3Reader::TableScans(), scans + 1);
}

TEST(MP3Reader, MonoAndFilesWithoutAudio)
{
    TempDir dir;
    std::string path = MakeMp3(dir, "mono.mp3", 1);
    std::unique_ptr<CMP3Reader, ReleaseReader> reader(CreateMP3Reader());
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    ASSERT_EQ(reader->InitAudioStream(path.c_str(), nullptr, 0, reader.get()), S_OK) << "with progress";
    AudioStreamInfo info{};
    ASSERT_EQ(reader->GetAudioInfo(&info, 0), S_OK);
    EXPECT_EQ(info.asi_Format.nChannels, 1);
    EXPECT_EQ(info.asi_Format.nBlockAlign, 2);
    DWORD rate = 0;
    EXPECT_NEAR(double(GetMP3Info(path.c_str(), &rate)), 88200.0, 3000.0);
    EXPECT_EQ(rate, 44100u);
    // Without this the opens below would fail because the reader is already open, whatever the
    // files contain.
    reader->ExitAudioStream();

    std::string junk = dir / "junk.mp3";
    // No byte here is 0xFF, so no frame header can begin anywhere.
    std::ofstream(junk, std::ios::binary) << std::string(20000, '\x55');
    std::string twoFrames = dir / "two.mp3";
    // Both frames are valid, but two in a row are too few for the reader to take the file as MP3.
    std::ofstream(twoFrames, std::ios::binary) << AudioFrames(2);
    std::string hugeTag = dir / "hugetag.mp3";
    // Four bytes of 0x7F claim a tag of 268435455 bytes, far past the end of the file, so the five
    // good frames behind it do not help.
    std::ofstream(hugeTag, std::ios::binary) << "ID3" + Bytes({3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}) + AudioFrames(5);
    for (const std::string& p : {junk, twoFrames, hugeTag, dir / "missing.mp3"})
        EXPECT_EQ(reader->InitAudioStream(p.c_str(), nullptr, 0, nullptr), E_FAIL) << p;
    EXPECT_EQ(reader->CheckFile(junk.c_str()), S_FALSE);
    EXPECT_EQ(GetMP3Info(junk.c_str(), nullptr), 0u);
    EXPECT_EQ(reader->GetAudioFileInfo(nullptr), E_NOTIMPL);

    // Headers with bit-rate index 0 or 15 or sample-rate index 3 are passed over.
    std::string skip = dir / "skip.mp3";
    // The first three headers have bit-rate index 0, bit-rate index 15 and sample-rate index 3.
    // The fourth is MPEG-2 Layer III, mono, and gives the 64 kbit/s and 22050 Hz expected below.
    std::ofstream(skip, std::ios::binary)
        << Bytes({0xFF, 0xFB, 0x00, 0x44, 0xFF, 0xFB, 0xF0, 0x44, 0xFF, 0xFB, 0x9C, 0x44, 0xFF, 0xF3, 0x80, 0xC0})
        << std::string(4000, '\0');
    LONGLONG length = 0;
    WAVEFORMATEX format{};
    DWORD bitRate = 0;
    ASSERT_EQ(ScanMpegAudioHeader(skip.c_str(), &length, &format, &bitRate), 1);
    EXPECT_EQ(bitRate, 64u);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.nChannels, 1);
}

TEST(ID3Tags, TagsOfAnEncodedFileAndItsVersion1Tag)
{
    TempDir dir;
    std::string path = MakeMp3(dir, "tags.mp3", 1);
    ID3V2Tags tags(path.c_str());
    ASSERT_TRUE(tags.HasTag());
    EXPECT_EQ(tags.Tag().MajorVersion(), 3);
    // The text is the caller's to free. A file without a tag gives an empty string, not null, so
    // this holds there too.
    char* title = tags.GetTitle();
    EXPECT_STREQ(title, "Notte stellata");
    std::free(title);
    char* artist = GetID3Artist(path.c_str());
    EXPECT_STREQ(artist, "Coro Alpino");
    std::free(artist);
    char* album = GetID3Album(path.c_str());
    EXPECT_STREQ(album, "Canti");
    std::free(album);
    EXPECT_TRUE(GetID3TagVersion(path.c_str()));

    ID3V1Texts v1;
    ASSERT_TRUE(ReadID3V1Tag(path.c_str(), &v1));
    EXPECT_EQ(v1.title, "Notte stellata");
    EXPECT_EQ(v1.album, "Canti");
    struct Seen {
        std::string title, artist, album;
    };
    // Static, so that the lambda can reach it without a capture.
    static Seen seen;
    SetProjectMediaTextSetter([](ProjektInfo*, const char* t, const char* a, const char* b) { seen = {t, a, b}; });
    LookUpID3(path.c_str(), reinterpret_cast<ProjektInfo*>(&seen));
    EXPECT_EQ(seen.artist, "Coro Alpino");
    // Taken out again, or later look-ups in this process would still write into `seen`.
    SetProjectMediaTextSetter(nullptr);

    EXPECT_EQ(ID3V2Tags::FindFirstAudioFrame(nullptr, 0), -1);
}

TEST(ID3Tags, FramesExtendedHeaderPaddingAndIds)
{
    TempDir dir;
    // Text payloads begin with an encoding byte, 0 or 1 here. Strings with zeros inside are given
    // their length, as they would otherwise end at the first zero.
    std::string body = Bytes({0, 0, 0, 6}) + std::string(6, '\0') + // extended header of size 6
                       Frame3("TIT2", std::string(1, '\0') + "Titolo") + Frame3("COMM", "first") +
                       Frame3("COMM", "second") + Frame3("XABC", "private") +
                       Frame3("TPE1", std::string("\x01\xFF\xFEN\0o\0", 7)) + std::string(20, '\0') +
                       Frame3("TALB", std::string("\0Never", 6));
    // (TPE1 is UTF-16 with a byte-order mark: "No".)
    std::string path = dir / "ext.mp3";
    std::string tag = Tag3(body, 0x40);
    std::ofstream(path, std::ios::binary) << tag << AudioFrames(3);
    ID3V2Tags tags(path.c_str());
    ASSERT_TRUE(tags.HasTag());
    // The size counts the ten header bytes as well, so it is also the offset of the audio.
    EXPECT_EQ(tags.GetTagSize(), DWORD(tag.size()));
    EXPECT_EQ(tags.Tag().FrameCount(), 5u) << "padding ends the list";
    char* title = tags.GetTitle();
    EXPECT_STREQ(title, "Titolo");
    std::free(title);
    char* artist = tags.GetArtist();
    EXPECT_STREQ(artist, "No");
    std::free(artist);
    // TALB stands behind the padding and is never reached.
    char* album = tags.GetAlbum();
    EXPECT_STREQ(album, "");
    std::free(album);
    // Of two frames with the same id the first is found. Its payload has no closing zero, so the
    // length is given.
    ASSERT_NE(tags.GetFrame("COMM"), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tags.GetFrame("COMM")->Payload()), 5), "first");
    EXPECT_NE(tags.GetFrame("XABC"), nullptr);

    // An unknown id ends the list; a frame larger than the tag is refused.
    std::string bad = dir / "bad.mp3";
    // TIT2 is counted, QQQQ stops the list, and the valid TPE1 behind it is lost.
    std::ofstream(bad, std::ios::binary) << Tag3(Frame3("TIT2", std::string(1, '\0') + "A") + Frame3("QQQQ", "x") +
                                                 Frame3("TPE1", std::string(1, '\0') + "B"))
                                         << AudioFrames(3);
    EXPECT_EQ(ID3V2Tags(bad.c_str()).Tag().FrameCount(), 1u);
    std::string big = dir / "big.mp3";
    // The frame claims 2147483647 bytes where 40 follow. The tag itself still counts as present,
    // just without frames.
    std::string bigFrame = "TIT2" + Bytes({0x7F, 0xFF, 0xFF, 0xFF, 0, 0}) + std::string(40, 'a');
    std::ofstream(big, std::ios::binary) << Tag3(bigFrame) << AudioFrames(3);
    ID3V2Tags bigTags(big.c_str());
    EXPECT_TRUE(bigTags.HasTag());
    EXPECT_EQ(bigTags.Tag().FrameCount(), 0u);

    std::string none = dir / "none.mp3";
    std::ofstream(none, std::ios::binary) << AudioFrames(3);
    ID3V2Tags empty(none.c_str());
    EXPECT_FALSE(empty.HasTag());
    EXPECT_EQ(empty.GetTagSize(), 0u);
    char* t = empty.GetTitle();
    EXPECT_STREQ(t, "");
    std::free(t);

    // Ids have four characters, or three in ID3v2.2, and must match the length given.
    EXPECT_TRUE(IsValidID3FrameId("TDRC", 4));
    EXPECT_TRUE(IsValidID3FrameId("TT2", 3));
    EXPECT_TRUE(IsValidID3FrameId("Zxy", 3));
    EXPECT_FALSE(IsValidID3FrameId("TT2", 4));
    EXPECT_FALSE(IsValidID3FrameId("ABCD", 4));
}

TEST(ID3Tags, Version1TitleOfThirtyCharactersStaysApart)
{
    TempDir dir;
    // The fields are 3, 30, 30, 30 and 35 bytes, 128 together. The title fills its field without a
    // closing zero, so a reader that looks for one would run on into the artist.
    std::string tag = "TAG" + std::string(30, 'T') + std::string("Artista") + std::string(23, '\0') +
                      std::string("Album") + std::string(25, '\0') + std::string(35, '\0');
    ASSERT_EQ(tag.size(), 128u);
    std::string path = dir / "v1.mp3";
    std::ofstream(path, std::ios::binary) << AudioFrames(3) << tag;
    ID3V1Texts v1;
    ASSERT_TRUE(ReadID3V1Tag(path.c_str(), &v1));
    EXPECT_EQ(v1.title, std::string(30, 'T'));
    EXPECT_EQ(v1.artist, "Artista");
    EXPECT_EQ(v1.album, "Album");
    LookUpID3(nullptr, nullptr);
    LookUpID3((dir / "missing.mp3").c_str(), nullptr);
}

TEST(ID3Tags, RepairAsksAndRemovesWhatPrecedesTheAudio)
{
    TempDir dir;
    // The tag claims 30 bytes, but 100 bytes of junk follow before the audio.
    std::string body = Frame3("TIT2", std::string(1, '\0') + "Rotto") + std::string(15, '\0');
    // The body is a frame of 16 bytes and 15 of padding. With its header the tag ends at byte 41,
    // but the audio starts at 111.
    std::string file = Tag3(body) + std::string(70, '\x11') + AudioFrames(3);
    std::string path = dir / "broken.mp3";
    std::ofstream(path, std::ios::binary) << file;

    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    sink.QueueAnswer(0); // the second button: leave the file alone
    ID3V2Tags tags;
    tags.ReadFromFile(path.c_str(), false);
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_EQ(tev::test::ReadFileText(path), file);

    ID3V2Tags silent;
    // With true the repair is made without a question. All 111 bytes before the audio go, the tag
    // included, and the count of questions stays at one.
    silent.ReadFromFile(path.c_str(), true);
    EXPECT_FALSE(silent.HasTag());
    EXPECT_EQ(tev::test::ReadFileText(path), AudioFrames(3));
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);

    // A matching tag is left as it is and nobody is asked.
    std::string good = dir / "good.mp3";
    std::ofstream(good, std::ios::binary) << Tag3(body) << AudioFrames(3);
    ID3V2Tags fine;
    fine.ReadFromFile(good.c_str(), false);
    EXPECT_TRUE(fine.HasTag());
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
}

TEST(ID3Tags, RepairCanPutANewHeaderInFront)
{
    TempDir dir;
    std::string path = dir / "f.bin";
    std::ofstream(path, std::ios::binary) << "0123456789";
    // Cuts the first 4 bytes and puts 6 in their place, so the file grows from 10 to 12 bytes. The
    // next call takes 6 and gives 1, which shrinks it to 7.
    EXPECT_TRUE(RepairFileStart(path.c_str(), 4, reinterpret_cast<const BYTE*>("ABCDEF"), 6));
    EXPECT_EQ(tev::test::ReadFileText(path), "ABCDEF456789");
    EXPECT_TRUE(RepairFileStart(path.c_str(), 6, reinterpret_cast<const BYTE*>("x"), 1));
    EXPECT_EQ(tev::test::ReadFileText(path), "x456789");
    // 100 bytes cannot be cut from a file of 7, so the call reports failure.
    EXPECT_FALSE(RepairFileStart(path.c_str(), 100, nullptr, 0));
}
