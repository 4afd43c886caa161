// Standard MIDI Files: what the writer puts down byte by byte and mido reads
// back, what mido writes and the reader hands on, the header cases, and
// damaged files the reader stops at.
#include "OpenDescriptors.h"
#include "TestSupport.h"

#include "music/SmfFile.h"

#include "core/File.h"
#include "core/LargeBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Every test writes its files into a fresh temporary folder, and the reader or writer under test
// opens them by path. Byte comparisons skip the first 22 bytes where only the track counts: 14 of
// the MThd chunk and 8 of the MTrk chunk's tag and length.
class SmfFiles : public ::testing::Test {
protected:
    std::string Path(const char* name) { return temp / name; }
    // A file that cannot be opened gives an empty vector and no error, so callers compare the
    // whole content or check the size before they index into it.
    Bytes Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& path, const Bytes& bytes)
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before a test opens it again. What the file held before is dropped.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A file of one track chunk with these data bytes (and a header of the format and division).
    std::string OneTrack(const Bytes& data, uint16_t format = 0, uint16_t division = 96, uint32_t length = 0)
    {
        // A length other than 0 goes into the chunk header in place of the true size, which lets a
        // test claim more data than the file has. With 7 data bytes and a length of 1000 the
        // header says 1000.
        const uint32_t size = length ? length : static_cast<uint32_t>(data.size());
        Bytes bytes{'M',
                    'T',
                    'h',
                    'd',
                    0,
                    0,
                    0,
                    6,
                    uint8_t(format >> 8),
                    uint8_t(format),
                    0,
                    1,
                    uint8_t(division >> 8),
                    uint8_t(division),
                    'M',
                    'T',
                    'r',
                    'k',
                    uint8_t(size >> 24),
                    uint8_t(size >> 16),
                    uint8_t(size >> 8),
                    uint8_t(size)};
        bytes.insert(bytes.end(), data.begin(), data.end());
        // The name is the same on each call, so a second call in a test replaces the file of the
        // first. Data that has to survive must be copied or stored under another name.
        const std::string path = Path("one.mid");
        Write(path, bytes);
        return path;
    }
    // Gives the events from the track's current read position, at most 64 of them. A second call
    // goes on where the first stopped and is empty at the end of the track, until SmfRewind.
    std::vector<SmfEvent> ReadAll(SmfFile* file, int track)
    {
        std::vector<SmfEvent> events(64);
        events.resize(static_cast<size_t>(SmfReadEvents(file, track, events.data(), 64)));
        return events;
    }
    tev::test::TempDir temp;
};

// The second note needs no status byte because it is 0x90 like the first: the track is 4 + 3 + 4 =
// 11 bytes with its end mark. The other track's delta of 200 takes two bytes, 0x81 0x48 (1 * 128 +
// 72), which makes 2 + 6 + 4 = 12.
TEST_F(SmfFiles, NotesUnderOneStatusAreWrittenWithRunningStatusAndTwoTracksMakeFormatOne)
{
    const std::string path = Path("out.mid");
    SmfFile* file = nullptr;
    int format = 0;
    ASSERT_EQ(SmfOpen(&file, path.c_str(), &format, 'w'), 0);
    EXPECT_EQ(SmfSetDivision(file, 96), 96);
    const SmfEvent notes[] = {{0, 0x90, 0x3C, 0x40, 0}, {96, 0x90, 0x3C, 0x00, 0}};
    EXPECT_EQ(SmfWriteEvents(file, 0, notes, 2), 2);
    const SmfEvent tempo[] = {{200, kSmfTempoStatus, 0x07, 0xA1, 0x20}};
    // Writing to track 1 is what makes the second track. No format is handed to the writer, yet
    // the header has to come out as format 1 with 2 tracks.
    SmfWriteEvents(file, 1, tempo, 1);
    SmfClose(&file);
    // Closing takes the address of the pointer and clears it, so the variable can go straight into
    // the next SmfOpen.
    EXPECT_EQ(file, nullptr);
    const Bytes bytes = Read(path);
    const Bytes expected{'M',  'T',  'h',  'd',  0,    0,    0,    6,   0,    1,    0,    2,    0,    96,
                         'M',  'T',  'r',  'k',  0,    0,    0,    11,  0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C,
                         0x00, 0,    0xFF, 0x2F, 0,    'M',  'T',  'r', 'k',  0,    0,    0,    12,   0x81,
                         0x48, 0xFF, 0x51, 3,    0x07, 0xA1, 0x20, 0,   0xFF, 0x2F, 0};
    EXPECT_EQ(bytes, expected);
    const std::string report = tev::test::RunPythonScript("music/smf_mido.py", {"dump", path}).output;
    EXPECT_NE(report.find("type 1 ticks 96 tracks 2"), std::string::npos) << report;
    EXPECT_NE(report.find("0 96 note_on channel=0 note=60 velocity=0"), std::string::npos) << report;
    // The three data bytes of the tempo event are one big-endian number: 0x07A120 is 500000
    // microseconds per quarter note.
    EXPECT_NE(report.find("1 200 MetaMessage('set_tempo', tempo=500000"), std::string::npos) << report;
}

// A meta event ends the running status: a strict reader would take the
// data bytes behind it for another event.
TEST_F(SmfFiles, TheStatusIsWrittenAgainBehindAMetaEvent)
{
    const std::string path = Path("meta.mid");
    SmfFile* file = nullptr;
    int format = 0;
    ASSERT_EQ(SmfOpen(&file, path.c_str(), &format, 'w'), 0);
    SmfSetDivision(file, 96);
    const SmfEvent notes[] = {{0, 0x90, 0x3C, 0x40, 0}, {0, kSmfTempoStatus, 0x07, 0xA1, 0x20}, {96, 0x90, 0x3C, 0, 0}};
    SmfWriteEvents(file, 0, notes, 3);
    const char name[] = "Piano";
    // The text goes down with a length byte of 5, without the terminating zero of the array.
    SmfWriteMeta(file, 0, 0x03, name, 0);
    const SmfEvent last[] = {{0, 0x90, 0x40, 0x40, 0}};
    SmfWriteEvents(file, 0, last, 1);
    SmfClose(&file);
    const Bytes bytes = Read(path);
    const Bytes track{0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x51, 3,   0x07, 0xA1, 0x20, 0x60, 0x90, 0x3C, 0x00, 0x00,
                      0xFF, 0x03, 5,    'P',  'i',  'a',  'n',  'o', 0x00, 0x90, 0x40, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    // Stepping 22 bytes into a shorter file would run past its end, so a file that is too short
    // has to end the test here.
    ASSERT_GE(bytes.size(), 22 + track.size());
    EXPECT_EQ(Bytes(bytes.begin() + 22, bytes.end()), track);
}

// A delta longer than four bytes of a variable-length quantity hold
// (0x0FFFFFFF) is no number a reader takes: it is written as empty text
// events of the longest delta before the event, and read back whole.
TEST_F(SmfFiles, DeltasBeyondFourBytesAreWrittenAsSeveralEventsAndReadBackWhole)
{
    const struct {
        uint32_t delta;
        int fillers;
    } cases[] = {{0x0FFFFFFF, 0}, {0x10000000, 1}, {0x1FFFFFFE, 1}, {0x1FFFFFFF, 2}, {0xFFFFFFFF, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        const std::string path = Path("long.mid");
        SmfFile* file = nullptr;
        int format = 0;
        ASSERT_EQ(SmfOpen(&file, path.c_str(), &format, 'w'), 0);
        SmfSetDivision(file, 96);
        const SmfEvent notes[] = {{c.delta, 0x90, 0x3C, 0x40, 0}, {96, 0x90, 0x3C, 0, 0}};
        SmfWriteEvents(file, 0, notes, 2);
        SmfClose(&file);
        const Bytes bytes = Read(path);
        // The first four bytes are the delta 0x0FFFFFFF, seven bits to a byte with the top bit set
        // on all but the last. 0xFF 0x01 0x00 is a text meta event of length 0.
        const Bytes filler{0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00};
        int fillers = 0;
        // The search moves on by a whole filler after each find, so fillers that follow one
        // another directly are counted once each.
        for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), filler.begin(), filler.end())) != bytes.end();
             at += filler.size())
            ++fillers;
        EXPECT_EQ(fillers, c.fillers);

        ASSERT_EQ(SmfOpen(&file, path.c_str(), &format, 'r'), 1) << "one track";
        const std::vector<SmfEvent> read = ReadAll(file, 0);
        SmfClose(&file);
        ASSERT_EQ(read.size(), 2u);
        // The reader adds the deltas of the skipped text events to the next note, so the caller
        // gets one event with the full 32-bit wait and never sees the fillers.
        EXPECT_EQ(read[0].time, c.delta);
        EXPECT_EQ(read[0].status, 0x90) << "the status written again behind the fillers";
        EXPECT_EQ(read[1].time, 96u);
    }
    // The bytes of one: the filler, the rest of the delta, the event.
    const std::string path = Path("one.mid");
    SmfFile* file = nullptr;
    int format = 0;
    ASSERT_EQ(SmfOpen(&file, path.c_str(), &format, 'w'), 0);
    SmfSetDivision(file, 96);
    // 0x10000005 is 0x0FFFFFFF + 6, hence one filler and a delta byte of 0x06 before the note.
    const SmfEvent note[] = {{0x10000005, 0x90, 0x3C, 0x40, 0}};
    SmfWriteEvents(file, 0, note, 1);
    SmfClose(&file);
    const Bytes bytes = Read(path);
    const Bytes track{0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00, 0x06, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    ASSERT_GE(bytes.size(), 22 + track.size());
    EXPECT_EQ(Bytes(bytes.begin() + 22, bytes.end()), track);
}

TEST_F(SmfFiles, AFileWithoutTracksHoldsOnlyItsHeaderAndAShorterOneOverALongerEndsWhereItShould)
{
    const std::string path = Path("out.mid");
    // The 500 old bytes are there to show that the writer cuts the file: only 14 may be left.
    Write(path, Bytes(500, 0xAB));
    SmfFile* file = nullptr;
    int format = 0;
    ASSERT_EQ(SmfOpen(&file, path.c_str(), &format, 'w'), 0);
    SmfClose(&file);
    // The last two bytes are the division that stands when SmfSetDivision was not called: 0x01E0,
    // 480 ticks per quarter note.
    EXPECT_EQ(Read(path), (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 1, 0xE0}));
}

TEST_F(SmfFiles, MidoFilesAreReadWithTheirDeltasTempoAndSystemExclusive)
{
    const std::string path = Path("mido.mid");
    ASSERT_EQ(tev::test::RunPythonScript("music/smf_mido.py", {"make", path}).exitCode, 0);
    SmfFile* file = nullptr;
    int format = -1;
    // Opened for reading, SmfOpen returns the number of tracks and puts the format into its third
    // argument; a refused file gives -1.
    ASSERT_EQ(SmfOpen(&file, path.c_str(), &format, 'r'), 2);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(SmfGetDivision(file), 96);
    const std::vector<SmfEvent> first = ReadAll(file, 0);
    ASSERT_EQ(first.size(), 4u);
    // The tempo at 0 leaves nothing; the one 48 ticks after the note-off
    // rides on into the controller's delta.
    EXPECT_EQ(first[0].time, 10u);
    EXPECT_EQ(first[0].status, 0xC2);
    EXPECT_EQ(first[0].data1, 19);
    EXPECT_EQ(first[1].status, 0x92);
    EXPECT_EQ(first[2].time, 96u);
    EXPECT_EQ(first[2].data2, 0);
    EXPECT_EQ(first[3].time, 60u);
    EXPECT_EQ(first[3].status, 0xB2);
    const std::vector<SmfEvent> second = ReadAll(file, 1);
    // A system exclusive message arrives as one record per byte: its start, four data bytes and
    // its end make six, and the 0xE0 event is the seventh.
    ASSERT_EQ(second.size(), 7u);
    EXPECT_EQ(second[0].time, 5u);
    EXPECT_EQ(second[0].data1, kSmfSysEx);
    EXPECT_EQ(second[1].data1, 0x7E);
    EXPECT_EQ(second[4].data1, 0x01);
    EXPECT_EQ(second[5].data1, kSmfSysExEnd);
    EXPECT_EQ(second[6].time, 7u);
    EXPECT_EQ(second[6].status, 0xE0);
    EXPECT_EQ(second[6].data2, 0);
    // Each tempo with its tick time from the track's start.
    const char* data = nullptr;
    int length = 0;
    // Track 0 has already been read to its end, yet the search finds the tempo at tick 0: the
    // search for meta events keeps a position of its own. It returns ticks from the start of the
    // track, not deltas, and -1 once no further event of the type is left.
    EXPECT_EQ(SmfReadMeta(file, 0, kSmfMetaTempo, &data, &length), 0);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(static_cast<uint8_t>(data[0]), 0x06);
    EXPECT_EQ(SmfReadMeta(file, 0, kSmfMetaTempo, &data, &length), 10 + 96 + 48);
    EXPECT_EQ(SmfReadMeta(file, 0, kSmfMetaTempo, &data, &length), -1);
    SmfRewind(file);
    EXPECT_EQ(ReadAll(file, 0).size(), 4u);
    SmfClose(&file);
}

TEST_F(SmfFiles, HeaderCases)
{
    struct Case {
        uint16_t format, division;
        int formatRead;
        int32_t ticks;
    };
    const Bytes end{0, 0xFF, 0x2F, 0};
    // Format 2 is reported as 1. A division with the top bit set counts frames per second,
    // negated, and ticks per frame, and is converted at 500000 microseconds per quarter note.
    // 0xE728 is 25 frames of 40 ticks, 1000 ticks a second, so 500. 0xE250 is 30 frames of 80
    // ticks, and 80 * 500000 / 33333 gives 1200.
    for (const Case c : {Case{2, 96, 1, 96}, Case{0, 0xE728, 0, 500}, Case{1, 0xE250, 1, 80 * 500000 / 33333}}) {
        SmfFile* file = nullptr;
        int format = -1;
        ASSERT_EQ(SmfOpen(&file, OneTrack(end, c.format, c.division).c_str(), &format, 'r'), 1);
        EXPECT_EQ(format, c.formatRead);
        EXPECT_EQ(SmfGetDivision(file), c.ticks) << c.division;
        SmfClose(&file);
    }
    // Wrapped as RIFF RMID.
    Bytes wrapped{'R', 'I', 'F', 'F', 40, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', 26, 0, 0, 0};
    // This call also leaves one.mid in the folder as an unwrapped file, which the loop over the
    // two names opens below.
    const Bytes plain = Read(OneTrack({0, 0x90, 0x40, 0x50, 0, 0xFF, 0x2F, 0}));
    EXPECT_TRUE(IsMidiFileHeader(plain.data(), plain.size()));
    wrapped.insert(wrapped.end(), plain.begin(), plain.end());
    EXPECT_TRUE(IsMidiFileHeader(wrapped.data(), wrapped.size()));
    // One byte further in, neither signature stands at the start; the check does not search for
    // it.
    EXPECT_FALSE(IsMidiFileHeader(wrapped.data() + 1, wrapped.size() - 1));
    Write(Path("rmid.mid"), wrapped);
    for (const auto& [name, midi] : {std::pair{"rmid.mid", true}, std::pair{"one.mid", true}}) {
        HMMIO stream = OpenFile(Path(name).c_str(), MMIO_READ, false);
        EXPECT_EQ(IsMidiFile(stream), midi) << name;
        CloseFile(stream);
    }
    // RIFF alone is not enough, as a wave file begins with it too. The other file ends inside the
    // signature.
    Write(Path("riff.wav"), Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    Write(Path("tiny.mid"), Bytes{'M', 'T', 'h'});
    for (const char* name : {"riff.wav", "tiny.mid"}) {
        HMMIO stream = OpenFile(Path(name).c_str(), MMIO_READ, false);
        EXPECT_FALSE(IsMidiFile(stream)) << name;
        CloseFile(stream);
    }
    // Reading, whether the file is taken or refused, leaves no handle open.
    const int handlesBefore = OpenDescriptors();
    SmfFile* file = nullptr;
    int format = -1;
    ASSERT_EQ(SmfOpen(&file, Path("rmid.mid").c_str(), &format, 'r'), 1);
    EXPECT_EQ(ReadAll(file, 0).size(), 1u);
    SmfClose(&file);
    // No header, or a short one.
    Write(Path("none.mid"), Bytes{'R', 'I', 'F', 'F', 'M', 'T', 'h'});
    EXPECT_EQ(SmfOpen(&file, Path("none.mid").c_str(), &format, 'r'), -1);
    EXPECT_EQ(file, nullptr);
    Write(Path("short.mid"), Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1});
    EXPECT_EQ(SmfOpen(&file, Path("short.mid").c_str(), &format, 'r'), -1);
    EXPECT_EQ(SmfOpen(&file, Path("short.mid").c_str(), &format, 'x'), -1);
    EXPECT_EQ(OpenDescriptors(), handlesBefore);
}

TEST_F(SmfFiles, DamagedTracksEndWhereTheDamageIs)
{
    struct Case {
        const char* what;
        Bytes data;
        uint32_t length; // 0: the data's
        size_t events;
        bool damaged;
    };
    // In the third case both notes come out before the missing bytes are noticed. In the last one
    // the chunk's length matches its data: the unfinished note is dropped, but the track does not
    // count as damaged.
    const Case cases[] = {
        {"a five-byte number", {0, 0x90, 0x40, 0x50, 0x81, 0x81, 0x81, 0x81, 0x01, 0x40, 0}, 0, 1, true},
        {"a data byte before any status", {0, 0x40, 0x50, 0, 0x90, 0x40, 0x50}, 0, 0, true},
        {"a chunk longer than the file", {0, 0x90, 0x40, 0x50, 10, 0x40, 0}, 1000, 2, true},
        {"a note cut off by the file's end", {0, 0x90, 0x40}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SmfFile* file = nullptr;
        int format = 0;
        ASSERT_EQ(SmfOpen(&file, OneTrack(c.data, 0, 96, c.length).c_str(), &format, 'r'), 1) << c.what;
        EXPECT_EQ(ReadAll(file, 0).size(), c.events) << c.what;
        // The reader stays where it stopped: a second call does not look for a later point to go
        // on from, although the second case has a complete note there.
        EXPECT_EQ(ReadAll(file, 0).size(), 0u) << c.what;
        EXPECT_EQ(SmfTrackDamaged(file, 0), c.damaged) << c.what;
        SmfClose(&file);
    }
    // A plain end is no damage.
    SmfFile* file = nullptr;
    int format = 0;
    SmfOpen(&file, OneTrack({0, 0x90, 0x40, 0x50, 0, 0xFF, 0x2F, 0}).c_str(), &format, 'r');
    ReadAll(file, 0);
    EXPECT_FALSE(SmfTrackDamaged(file, 0));
    SmfClose(&file);
}

// An escape of no bytes passes on its wait, and the wait before the end of
// the track is kept for whoever asks for the track's length.
TEST_F(SmfFiles, AnEmptyEscapeCarriesItsWaitAndTheEndMarkItsOwn)
{
    const Bytes data{0x10, 0x90, 0x40, 0x50, 0x20, 0xF7, 0x00, 0x30, 0x80, 0x40, 0x00, 0x81, 0x00, 0xFF, 0x2F, 0};
    // In steps of one record the wait of the empty escape must not get lost between two calls; the
    // results have to equal those of one large read.
    for (const int step : {64, 1}) {
        SmfFile* file = nullptr;
        int format = 0;
        ASSERT_EQ(SmfOpen(&file, OneTrack(data).c_str(), &format, 'r'), 1);
        // The wait before the end mark is known only once reading has reached it; until then it is
        // 0.
        EXPECT_EQ(SmfTrackEndDelta(file, 0), 0u);
        std::vector<SmfEvent> events(64);
        size_t read = 0;
        for (int n; (n = SmfReadEvents(file, 0, events.data() + read, step)) > 0;)
            read += static_cast<size_t>(n);
        events.resize(read);
        ASSERT_EQ(events.size(), 2u) << "one record at a time: " << (step == 1);
        EXPECT_EQ(events[0].time, 0x10u);
        // 0x20 from the empty escape and 0x30 of the note-off itself. The 0x81 0x00 before the end
        // mark is 128 ticks, the 0x80 checked below.
        EXPECT_EQ(events[1].time, 0x50u);
        EXPECT_EQ(events[1].status, 0x80);
        EXPECT_EQ(SmfTrackEndDelta(file, 0), 0x80u);
        EXPECT_FALSE(SmfTrackDamaged(file, 0));
        SmfClose(&file);
    }
}

TEST_F(SmfFiles, RecordsAmongMetaEventsReadAlikeInStepsAndWhole)
{
    // Running status, two- and four-byte deltas, a tempo and a text meta
    // event whose deltas carry on, and a system status a data byte runs on.
    const Bytes data{0,    0x90, 0x3C, 0x40, 0x81, 0x00, 0x3E, 0x40, 0,    0xFF, 0x51, 3,    7,    0xA1, 0x20,
                     0x10, 0xC1, 0x05, 0x08, 0x07, 0,    0xF6, 0x04, 0x33, 0x05, 0xFF, 0x01, 2,    'h',  'i',
                     0,    0x90, 0x40, 0,    0x81, 0x80, 0x80, 0,    0x41, 0x50, 0,    0xFF, 0x2F, 0};
    // Each record is its delta in decimal, then status and data in hexadecimal. 0xC1 takes one
    // data byte, so 0x07 alone is a second event under it. 0xF6 comes with no data, and the 0x33
    // after it becomes another 0xF6 record. The wait of 5 before the text moves to the next note.
    // 0x81 0x80 0x80 0x00 is 2097152.
    const std::string expected =
        "0:90 3c 40|128:90 3e 40|16:c1 5 0|8:c1 7 0|0:f6 0 0|4:f6 33 0|5:90 40 0|"
        "2097152:90 41 50|";
    const auto text = [](std::span<const SmfEvent> events) {
        std::string out;
        char one[48];
        for (const SmfEvent& e : events) {
            std::snprintf(one, sizeof one, "%u:%x %x %x|", e.time, e.status, e.data1, e.data2);
            out += one;
        }
        return out;
    };
    SmfFile* file = nullptr;
    int format = 0;
    ASSERT_EQ(SmfOpen(&file, OneTrack(data).c_str(), &format, 'r'), 1);
    std::vector<SmfEvent> steps;
    for (SmfEvent e{}; SmfReadEvents(file, 0, &e, 1) == 1;)
        steps.push_back(e);
    EXPECT_EQ(text(steps), expected);
    SmfRewind(file);
    EXPECT_EQ(text(SmfReadTrack(file, 0)), expected);
    EXPECT_FALSE(SmfTrackDamaged(file, 0));
    const char* found = nullptr;
    int length = 0;
    // The sum of the deltas up to the text: 128 + 16 + 8 + 4 + 5 = 161.
    EXPECT_EQ(SmfReadMeta(file, 0, 0x01, &found, &length), 161);
    EXPECT_STREQ(found, "hi");
    EXPECT_EQ(SmfReadMeta(file, 0, 0x01, &found, &length), -1);
    SmfClose(&file);
}

TEST_F(SmfFiles, EachMetaSearchGoesOnUnderTheRunningStatusItStoppedIn)
{
    // Notes under one status with tempo events between them, as the writer
    // puts them down: the second search starts among data bytes.
    const Bytes data{0,    0x90, 0x3C, 0x40, 0x10, 0xFF, 0x51, 3,    0x07, 0xA1, 0x20, 0x10, 0x3C, 0,    0x10, 0x3E,
                     0x40, 0x10, 0xFF, 0x51, 3,    0x0F, 0x42, 0x40, 0x10, 0x3E, 0,    0,    0xFF, 0x2F, 0};
    SmfFile* file = nullptr;
    int format = 0;
    ASSERT_EQ(SmfOpen(&file, OneTrack(data).c_str(), &format, 'r'), 1);
    const char* found = nullptr;
    int length = 0;
    EXPECT_EQ(SmfReadMeta(file, 0, kSmfMetaTempo, &found, &length), 16);
    // Four deltas of 16 lie between the start and the first tempo and on to this one: 16 + 3 * 16
    // = 64. The notes passed over count towards the time.
    EXPECT_EQ(SmfReadMeta(file, 0, kSmfMetaTempo, &found, &length), 64);
    ASSERT_EQ(length, 3);
    EXPECT_EQ(static_cast<uint8_t>(found[0]), 0x0F);
    EXPECT_EQ(SmfReadMeta(file, 0, kSmfMetaTempo, &found, &length), -1);
    EXPECT_EQ(ReadAll(file, 0).size(), 4u);
    SmfClose(&file);
}

// A large file is read into one of the large blocks, which stays for the
// next file's bytes once closed; a small one takes the heap's memory.
TEST_F(SmfFiles, AFileOfHalfALargeBlockOrMoreIsReadIntoAKeptLargeBlock)
{
    const struct {
        size_t bytes;
        int kept;
    } cases[] = {{kLargeBlockBytes / 2, 1}, {kLargeBlockBytes / 2 - 64, 0}, {3 * kLargeBlockBytes / 2, 1}};
    for (const auto& c : cases) {
        Bytes notes = {0, 0x90, 60, 100};
        // Each round adds a three-byte note under the running status. With the end mark and the 22
        // header bytes the file comes within one byte of the wanted size, so the case 64 bytes
        // below half a block stays clearly under it.
        while (notes.size() + 4 < c.bytes - 22 - 1)
            notes.insert(notes.end(), {10, 61, 90});
        notes.insert(notes.end(), {0, 0xFF, 0x2F, 0});
        // The count of kept blocks is shared by the whole program, so it is emptied before each
        // case; what is counted after closing then comes from this file alone.
        ReleaseKeptLargeBlocks();
        SmfFile* file = nullptr;
        int format = 0;
        ASSERT_EQ(SmfOpen(&file, OneTrack(notes).c_str(), &format, 'r'), 1) << c.bytes;
        EXPECT_GT(ReadAll(file, 0).size(), 0u);
        SmfClose(&file);
        EXPECT_EQ(KeptLargeBlockCount(), c.kept) << c.bytes;
    }
    ReleaseKeptLargeBlocks();
}

// Records of seven bytes each (a four-byte delta time, a status and two
// data bytes), the last one cut off before its last byte where the chunk
// ends and the next track's chunk begins: none of the next chunk is read.
TEST_F(SmfFiles, ARunOfTheLongestRecordsStopsWhereItsChunkEnds)
{
    Bytes first;
    for (int i = 0; i < 20; ++i)
        first.insert(first.end(), {0x81, 0x80, 0x80, 0x00, 0x90, 60, 100});
    // The missing byte would be followed by the M of the next MTrk. That is 0x4D, a valid data
    // byte, so a reader that ran over the chunk's end would hand on a 21st note.
    first.insert(first.end(), {0x81, 0x80, 0x80, 0x00, 0x90, 60});
    const Bytes second = {0, 0x90, 61, 100, 0, 0xFF, 0x2F, 0};
    Bytes bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96};
    // The cast gives both pointers the same type, which the braced list needs, since first is not
    // const and second is.
    for (const Bytes* chunk : {static_cast<const Bytes*>(&first), &second}) {
        const auto size = static_cast<uint32_t>(chunk->size());
        bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', 0, 0, uint8_t(size >> 8), uint8_t(size)});
        bytes.insert(bytes.end(), chunk->begin(), chunk->end());
    }
    const std::string path = Path("longest.mid");
    Write(path, bytes);
    SmfFile* file = nullptr;
    int format = 0;
    ASSERT_EQ(SmfOpen(&file, path.c_str(), &format, 'r'), 2);
    const std::vector<SmfEvent> events = ReadAll(file, 0);
    ASSERT_EQ(events.size(), 20u);
    EXPECT_EQ(events.back().time, 1u << 21);
    // The cut-off record in the first track leaves the second one untouched: its single note is
    // read in full.
    EXPECT_EQ(ReadAll(file, 1).size(), 1u);
    SmfClose(&file);
}

} // namespace
