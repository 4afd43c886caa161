/*
 * Builds transport stream tables byte by byte, hands them to CProgramAssociationTable and checks
 * both the result and what the table holds afterwards. In these tests 1 means that a table was
 * completed and 0 that the bytes were refused or the table is still incomplete. The parser keeps
 * state between calls: a PMT is accepted on its own PID once the PAT has named that PID, and
 * FindStreams then joins PMT streams with SDT names. Single descriptors and text strings are
 * decoded without a table. The last test feeds a stream made by ffmpeg through the same calls and
 * compares the outcome with two other readers.
 */
#include "DvbSectionBuilder.h"
#include "TestSupport.h"
#include "tvcapture/DvbChannelTypes.h"
#include "tvcapture/ServiceInformation.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace dvbsi;

namespace {

int ParseAll(CProgramAssociationTable& table, const Bytes& bytes)
{
    return table.ParseSections(bytes.data(), int(bytes.size()));
}

// Rewrites a section's length field and its CRC, as a broken multiplexer would send it.
Bytes WithLength(Bytes section, unsigned length)
{
    // A section is 3 bytes plus its length, and the last 4 of those are the CRC that AppendCrc
    // puts back. For a 16-byte PAT and length 14 this cuts to 13 bytes, so one byte of the old CRC
    // stays behind the single entry as the surplus byte. The length must not be 0, since the
    // unsigned sum would then wrap for an empty result.
    section.resize(3 + length - 4, 0);
    // The length has 12 bits: the top four go into the low nibble here, while the flag bits in the
    // high nibble are kept.
    section[1] = BYTE((section[1] & 0xF0) | (length >> 8 & 0x0F));
    section[2] = BYTE(length);
    AppendCrc(section);
    return section;
}

Bytes Concatenated(std::initializer_list<Bytes> sections)
{
    Bytes all;
    for (const Bytes& s : sections)
        Append(all, s);
    return all;
}

} // namespace

TEST(ServiceInformationTest, TheStandardsWorkedDateDecodesToItsUtcTime)
{
    CTime t;
    // The date is a Modified Julian Day: 45218 is 4631 days after 1 January 1970. The time fields
    // are BCD, so 0x12 means 12 hours, not 18.
    MjdBcdToTime(&t, 45218, 0x12, 0x45, 0x00);
    EXPECT_EQ(t.GetTime(), Utc(1982, 9, 6, 12, 45));
    MjdBcdToTime(&t, 45218, 0x99, 0x99, 0x99);
    EXPECT_EQ(t.GetTime(), Utc(1982, 9, 6, 23, 59, 59)) << "BCD fields are capped";
}

TEST(ServiceInformationTest, PatLengthsOtherThanFivePlusFourPerEntryAreRefused)
{
    const Bytes oneProgram = Pat(7, {{1, 0x100}});
    // 13 is 5 bytes of header after the length field, 4 for the one program and 4 for the CRC.
    ASSERT_EQ(oneProgram[2], 13);
    CProgramAssociationTable table;
    ASSERT_EQ(ParseAll(table, oneProgram), 1);
    WORD number = 0, pid = 0;
    table.ResetProgramIteration();
    ASSERT_TRUE(table.GetNextProgram(&number, &pid));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(pid, 0x100);
    EXPECT_FALSE(table.GetNextProgram(&number, &pid));
    EXPECT_EQ(table.TransportStreamId(), 7);

    CProgramAssociationTable refused;
    // Length 14 leaves 5 bytes for the program loop, which is not a multiple of four. The CRC is
    // valid again, so the length is what gets the section refused.
    EXPECT_EQ(ParseAll(refused, WithLength(oneProgram, 14)), 0);
    EXPECT_FALSE(refused.PatValid());
}

TEST(ServiceInformationTest, DamagedSectionsGiveNothingAndLeaveTheTable)
{
    const Bytes pat = Pat(7, {{1, 0x100}, {2, 0x200}});
    Bytes badCrc = pat;
    // Byte 8 is the high byte of the first program number. The CRC is left as it was and so no
    // longer matches.
    badCrc[8] ^= 0x01;
    const Bytes pmt = Pmt(1, 0x101, {{2, 0x101, {}}, {3, 0x102, Descriptor(0x0A, Text("ita\0"))}});
    Bytes shortDescriptor = pmt;
    // The last stream's descriptor claims one byte more than the section holds before its CRC.
    shortDescriptor[shortDescriptor.size() - 4 - 6 - 1] += 1;
    // The old CRC has to go before a new one is appended, so that the section is refused for its
    // descriptor and not for its checksum.
    shortDescriptor.resize(shortDescriptor.size() - 4);
    AppendCrc(shortDescriptor);
    // The length field still counts the byte that is cut off here.
    const Bytes truncated(pat.begin(), pat.end() - 1);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"bad CRC", badCrc},
        {"truncated buffer", truncated},
        {"PMT descriptor one byte short", shortDescriptor},
        {"short-syntax PAT",
         [&] {
             Bytes s = pat;
             // The top bit of the second byte is the section syntax indicator, which a PAT must
             // have set.
             s[1] &= 0x7F;
             return s;
         }()},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh table, so the checks for emptiness cannot be upset by an earlier
        // case.
        CProgramAssociationTable table;
        EXPECT_EQ(ParseAll(table, c.bytes), 0) << c.what;
        EXPECT_FALSE(table.PatValid()) << c.what;
        EXPECT_TRUE(table.Pmts().empty()) << c.what;
    }
    CProgramAssociationTable table;
    // This is the control for the descriptor case. It also shows that ParseSections takes a PMT
    // with no PAT loaded, whereas ParsePmtSections checks the PID against the PAT.
    EXPECT_EQ(ParseAll(table, pmt), 1) << "the undamaged PMT parses";
}

TEST(ServiceInformationTest, ATableOfSeveralSectionsNeedsThemAllInTheBuffer)
{
    // The last two arguments are the section number and the last section number, so these are
    // sections 0 and 1 of one table.
    const Bytes first = Pat(7, {{1, 0x100}}, 0, 1), second = Pat(7, {{2, 0x200}}, 1, 1);
    CProgramAssociationTable alone;
    // A result of 0 does not mean that nothing was stored: the first section's programs are
    // already in the table, although the second is still awaited.
    EXPECT_EQ(ParseAll(alone, first), 0);
    EXPECT_TRUE(alone.PatValid()) << "what was parsed stays";

    CProgramAssociationTable both;
    EXPECT_EQ(ParseAll(both, Concatenated({first, second})), 1);
    WORD number = 0, pid = 0;
    both.ResetProgramIteration();
    ASSERT_TRUE(both.GetNextProgram(&number, &pid));
    // The second call overwrites number and pid, so the checks below see the program from the
    // second section.
    ASSERT_TRUE(both.GetNextProgram(&number, &pid));
    EXPECT_EQ(number, 2);
    EXPECT_EQ(pid, 0x200);
}

TEST(ServiceInformationTest, ATimeOffsetTableParsesAtAnySecondAndNeedsItsCrc)
{
    for (int second : {0, 17, 59}) {
        const int64_t utc = Utc(2026, 3, 29, 0, 59, second);
        CProgramAssociationTable table;
        Bytes lto = Text("ita");
        // The local time offset descriptor continues here: region 0 with a positive offset, then
        // 0x0100 for one hour in BCD, the moment of change and 0x0200 for the offset after it.
        // With the three-letter country code that makes 13 bytes.
        lto.push_back(0x02);
        Put16(lto, 0x0100);
        Append(lto, TimeField(Utc(2026, 3, 29, 1, 0)));
        Put16(lto, 0x0200);
        ASSERT_EQ(ParseAll(table, Tot(utc, Descriptor(0x58, lto))), 1) << second;
        CTime t;
        ASSERT_TRUE(table.GetTotTime(&t));
        EXPECT_EQ(t.GetTime(), utc);
    }
    Bytes damaged = Tot(Utc(2026, 3, 29, 0, 59));
    // Byte 4 is the low byte of the day number, so the flipped bit moves the date by 16 days while
    // the CRC stays the same.
    damaged[4] ^= 0x10;
    CProgramAssociationTable table;
    EXPECT_EQ(ParseAll(table, damaged), 0);
    // The value 5 is a marker: a failed GetTotTime must leave the caller's time as it was.
    CTime untouched(5);
    EXPECT_FALSE(table.GetTotTime(&untouched));
    EXPECT_EQ(untouched.GetTime(), 5);
}

TEST(ServiceInformationTest, OnlyAnElevenByteSatelliteDescriptorDecodes)
{
    // The fields are packed BCD. 01 19 54 00 is 11.95400 GHz, expected as 11954000 kHz, and 01 92
    // is 19.2 degrees, expected as 192. 0xA1 is 1 01 00 0 01 in bits: east, polarisation 1,
    // roll-off 0, system 0, modulation 1. The seven digits 0275000 are the symbol rate and the
    // last nibble, 3, is the inner FEC.
    const Bytes payload{0x01, 0x19, 0x54, 0x00, 0x01, 0x92, 0xA1, 0x02, 0x75, 0x00, 0x03};
    for (size_t length : {10u, 11u, 12u}) {
        RAW_DESCRIPTOR raw;
        raw.tag = 0x43;
        raw.payload = payload;
        // The payload is cut to 10 bytes or padded to 12, and raw.length follows it. The two agree
        // in each case, so a refusal is due to the size alone.
        raw.payload.resize(length, 0);
        raw.length = BYTE(length);
        std::unique_ptr<DECODED_DESCRIPTOR> decoded;
        int tag = DecodeDescriptor(raw, &decoded);
        if (length != 11) {
            EXPECT_EQ(tag, 0) << length;
            EXPECT_EQ(decoded, nullptr);
            continue;
        }
        ASSERT_EQ(tag, 0x43);
        // The cast is unchecked and relies on the returned tag, which the assertion above has just
        // confirmed.
        auto* sat = static_cast<SAT_DELIVERY_DESCR*>(decoded.get());
        EXPECT_EQ(sat->Frequency, 11954000);
        EXPECT_EQ(sat->OrbitalPosition, 192);
        EXPECT_EQ(sat->WestEast, 1);
        EXPECT_EQ(sat->Polarisation, 1);
        EXPECT_EQ(sat->Modulation, 1);
        EXPECT_EQ(sat->SymbolRate, 275000);
        EXPECT_EQ(sat->InnerFEC, 3);
    }
}

TEST(ServiceInformationTest, FindStreamsTakesStreamsFromThePmtAndNamesFromTheSdt)
{
    CProgramAssociationTable table;
    ASSERT_EQ(ParseAll(table, Pat(1, {{28106, 0x100}})), 1);
    const Bytes pmt = Pmt(28106, 0x1FF,
                          {{2, 0x101, Descriptor(0x52, {7})},
                           {3, 0x102, {}},
                           {6, 0x106, Descriptor(0x6A, {0})},
                           {6, 0x107, Descriptor(0x56, Text("ita\x09\x00"))}});
    // The PAT must be parsed first, because it gives the PMT PID of each program. The same bytes
    // are refused on 0x101 and accepted on 0x100.
    EXPECT_EQ(table.ParsePmtSections(pmt.data(), int(pmt.size()), 0x101), 0) << "not a PMT PID of the PAT";
    ASSERT_EQ(table.ParsePmtSections(pmt.data(), int(pmt.size()), 0x100), 1);
    ASSERT_EQ(ParseAll(table, Sdt(1, 0x22D4, {{28106, true, false, true, "Rai", "Rai 1"}})), 1);

    DVB_PROGRAM program;
    program.serviceId = 28106;
    // A name already in the record is replaced by the one from the SDT.
    program.name = "old";
    ASSERT_TRUE(table.FindStreams(&program));
    EXPECT_EQ(program.name, "Rai 1");
    EXPECT_EQ(program.provider, "Rai");
    EXPECT_EQ(program.videoPid, 0x101);
    EXPECT_EQ(program.audioPid, 0x102) << "the MPEG audio, not the AC-3";
    EXPECT_EQ(program.pid2, 0x1FF);
    EXPECT_EQ(program.scrambled, 1);
    EXPECT_EQ(program.extra1, 1);
    EXPECT_EQ(program.extra2, 0);
    ASSERT_EQ(program.streams.size(), 4u);
    // Stream types 2 and 3 give video (1) and audio (2). Type 6 is private data whose descriptor
    // decides: 0x6A marks AC-3 and gives 2, while 0x56 marks teletext and gives -1.
    const int subTypes[] = {1, 2, 2, -1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(program.streams[i].subType, subTypes[i]) << i;
        EXPECT_EQ(program.streams[i].serviceId, 28106);
        // In a stream record videoPid holds the PCR PID of the PMT, 0x1FF. In the program record
        // the field of the same name is the PID of the video stream, 0x101, and the PCR PID is in
        // pid2.
        EXPECT_EQ(program.streams[i].videoPid, 0x1FF);
    }
    // The 7 comes from the stream identifier descriptor, tag 0x52, of the video stream.
    EXPECT_EQ(program.streams[0].flags8, 7);
    EXPECT_EQ(CountAudioStreams(&program), 2);
    EXPECT_FALSE(table.FindStreams(nullptr));
    ASSERT_EQ(table.Services().size(), 1u);
    EXPECT_EQ(table.Services()[0].running, 1) << "running status 4";

    // One broadcaster's misspelt provider is put right, for its own service only.
    for (int id : {10020, 10021}) {
        CProgramAssociationTable dw;
        ASSERT_EQ(ParseAll(dw, Sdt(1, 1, {{unsigned(id), false, false, false, "Deutshe Welle", "DW-TV"}})), 1);
        DVB_PROGRAM p;
        p.serviceId = id;
        // Neither a PAT nor a PMT is loaded here: an SDT entry for the service is enough for
        // FindStreams to succeed.
        ASSERT_TRUE(dw.FindStreams(&p));
        EXPECT_EQ(p.provider, id == 10020 ? "Deutsche Welle" : "Deutshe Welle") << id;
    }
}

TEST(ServiceInformationTest, ConditionalAccessAndNetworkTablesParseWithinTheirLoops)
{
    Bytes ca{0x09, 6};
    Put16(ca, 0x0B00);
    // A PID has 13 bits. The three bits above it are reserved and set here, and they must not
    // appear in caPid.
    Put16(ca, 0xE000 | 0x1FF);
    ca.push_back(0xAA);
    ca.push_back(0xBB);
    CProgramAssociationTable table;
    ASSERT_EQ(ParseAll(table, LongSection(0x01, 0xFFFF, 0, 0, ca)), 1);
    ASSERT_EQ(table.CatRecords().size(), 1u);
    const CA_DESCRIPTOR& d = table.CatRecords()[0].descriptors.at(0);
    EXPECT_EQ(d.caSystemId, 0x0B00);
    EXPECT_EQ(d.caPid, 0x1FF);
    EXPECT_EQ(d.privateData, (Bytes{0xAA, 0xBB}));
    Bytes longCa = ca;
    // The descriptor now claims 7 bytes although 6 follow, so it would run past the end of the
    // loop.
    longCa[1] = 7;
    EXPECT_EQ(ParseAll(table, LongSection(0x01, 0xFFFF, 0, 0, longCa)), 0);

    Bytes network;
    PutLoop(network, Descriptor(0x40, Text("Rete")));
    Bytes entry;
    Put16(entry, 7);
    Put16(entry, 0x22D4);
    PutLoop(entry, Concatenated({Descriptor(0x43, Bytes(11, 0)), Descriptor(0x41, {0, 1, 1})}));
    Bytes streams = network;
    PutLoop(streams, entry);
    EXPECT_EQ(ParseAll(table, LongSection(0x40, 1, 0, 0, streams)), 1) << "the stream loop fills the section";
    Bytes overlong = streams;
    // Behind the network loop comes the two-byte length of the stream loop. Its low byte goes from
    // 24 to 25, one more than the entry's bytes.
    overlong[network.size() + 1] += 1;
    EXPECT_EQ(ParseAll(table, LongSection(0x40, 1, 0, 0, overlong)), 0);

    RAW_DESCRIPTOR content;
    content.tag = 0x54;
    // The content descriptor is a list of byte pairs, a genre byte followed by a user byte. Two
    // pairs therefore give the user bytes 0x00 and 0x05.
    content.payload = {0xB1, 0x00, 0xB3, 0x05};
    content.length = 4;
    std::unique_ptr<DECODED_DESCRIPTOR> decoded;
    ASSERT_EQ(DecodeDescriptor(content, &decoded), 0x54);
    EXPECT_EQ(static_cast<CONTENT_DESCR*>(decoded.get())->userBytes, (Bytes{0x00, 0x05}));
}

TEST(ServiceInformationTest, BroadcastTextsComeOutInUtf8WithoutControlCodes)
{
    // 0x8A is the DVB line break and becomes a space, while 0x86 switches emphasis on and is
    // dropped. The literals in this test are split because a letter such as E or C would otherwise
    // be read as part of the hex escape before it.
    EXPECT_EQ(DvbTextToUtf8("Tg1\x8A"
                            "Edizione\x86 serale"),
              "Tg1 Edizione serale");
    EXPECT_EQ(DvbTextToUtf8("\x05"
                            "Citt\xE0"),
              "Citt\xC3\xA0")
        << "ISO 8859-9 chosen";
    // ISO 6937 puts the accent before its letter, so 0xC1 and "a" together become one character.
    EXPECT_EQ(DvbTextToUtf8("Citt\xC1"
                            "a"),
              "Citt\xC3\xA0")
        << "ISO 6937 by default";
    // A leading 0x15 selects UTF-8. There the line break is U+008A, two bytes long, and it becomes
    // a space as well.
    EXPECT_EQ(DvbTextToUtf8("\x15"
                            "Caf\xC3\xA9\xC2\x8A"
                            "bar"),
              "Caf\xC3\xA9 bar");
}

// An ffmpeg-made stream read back by an independent section reader and by ffprobe.
TEST(ServiceInformationTest, ServicesOfAMultiplexedStreamEqualWhatFfprobeSees)
{
    tev::test::TempDir dir;
    const std::string ts = dir / "two.ts";
    // Two programs share the picture and tone sources, the first with MP2 sound and the second
    // with AC-3. The system_b flag asks for DVB signalling, in which AC-3 is private data marked
    // by a descriptor.
    auto made = tev::test::RunCommand({"ffmpeg",
                                       "-loglevel",
                                       "error",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "testsrc=size=160x120:rate=25",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=frequency=440:sample_rate=48000",
                                       "-t",
                                       "1",
                                       "-map",
                                       "0:v",
                                       "-map",
                                       "1:a",
                                       "-map",
                                       "0:v",
                                       "-map",
                                       "1:a",
                                       "-c:v",
                                       "mpeg2video",
                                       "-c:a:0",
                                       "mp2",
                                       "-c:a:1",
                                       "ac3",
                                       "-program",
                                       "title=Uno:program_num=1:st=0:st=1",
                                       "-program",
                                       "title=Due:program_num=2:st=2:st=3",
                                       "-metadata:p:0",
                                       "service_provider=Alfa",
                                       "-metadata:p:1",
                                       "service_provider=Beta",
                                       "-mpegts_flags",
                                       "system_b",
                                       "-f",
                                       "mpegts",
                                       ts});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // PID 0 carries the PAT, 17 the SDT, and 4096 and 4097 the PMTs of the two programs.
    auto sections = tev::test::RunPythonScript("tvcapture/ts_sections.py", {ts, "0", "17", "4096", "4097"});
    ASSERT_EQ(sections.exitCode, 0) << sections.output;
    auto probed = tev::test::RunPythonScript("tvcapture/ffprobe_programs.py", {ts});
    ASSERT_EQ(probed.exitCode, 0) << probed.output;

    CProgramAssociationTable table;
    std::istringstream lines(sections.output);
    int pid = 0;
    std::string hex;
    // Each line holds a PID and one section in hex. The PAT has to come before the PMTs, or their
    // PIDs would be unknown and the assertion below would fail.
    while (lines >> pid >> hex) {
        Bytes s;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            s.push_back(BYTE(std::stoi(hex.substr(i, 2), nullptr, 16)));
        int parsed = pid == 0 || pid == 17 ? ParseAll(table, s)
                                           : table.ParsePmtSections(s.data(), int(s.size()), WORD(pid));
        ASSERT_EQ(parsed, 1) << pid << " " << hex;
    }
    std::ostringstream ours, services;
    WORD number = 0, pmtPid = 0;
    table.ResetProgramIteration();
    while (table.GetNextProgram(&number, &pmtPid)) {
        DVB_PROGRAM program;
        program.serviceId = number;
        ASSERT_TRUE(table.FindStreams(&program));
        // The texts are compared whole with the scripts' output, so wording, spacing and order
        // must match on both sides.
        ours << "program " << number << " pmt " << pmtPid << " pcr " << program.pid2 << " name " << program.name
             << " provider " << program.provider << "\n";
        services << "service " << number << " name " << program.name << " provider " << program.provider << "\n";
        // AC-3 is asked about before general audio, so a stream that satisfies both tests is still
        // listed as ac3.
        for (const DVB_SERVICE& s : program.streams)
            ours << "stream " << s.pid << " "
                 << (IsVideoStream(s)   ? "mpeg2video"
                     : IsAc3Stream(s)   ? "ac3"
                     : IsAudioStream(s) ? "mp2"
                                        : "?")
                 << "\n";
    }
    EXPECT_EQ(ours.str(), probed.output);

    // The service table as a decoder of its own reads it.
    const tev::test::CommandResult dump = tev::test::RunCommand(
        {tev::test::BinaryDir() + "/tests/support/si_dump", ts});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    tev::test::WriteFileText(ts + ".json", dump.output);
    const auto decoded = tev::test::RunPythonScript("tvcapture/si_dump_json.py", {"services", ts + ".json"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.output;
    EXPECT_EQ(services.str(), decoded.output);
}
