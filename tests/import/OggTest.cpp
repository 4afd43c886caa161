/*
 * Tests Ogg Vorbis import from decoding to preview on short files made with the sox command.
 * Sample data is compared with sox's own decoding of the same file, and converted waves are taken
 * apart by a Python script, so the results are checked by separate programs. Comments are followed
 * into tag records, wave chunks and project markers. Marker and preview functions report through
 * installed callbacks, which reach the running test's data through file-level or static pointers;
 * a test therefore sets these up first and removes them before its data goes away.
 */
#include "AudioReaderPtr.h"
#include "MediaFiles.h"

#include "import/OGGReader.h"
#include "import/OggComments.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ModelServices.h"

#include <gtest/gtest.h>

#include <fstream>

using tev::test::TempDir;

namespace {

// Encodes a tone of 1.5 seconds at 22050 Hz, which is 33075 frames. The first comment goes in with
// --comment, which replaces sox's default text, and the others are appended, so their order and
// any duplicates are kept.
std::string MakeOgg(const TempDir& dir, const std::string& name, int channels, const std::vector<std::string>& comments)
{
    std::string tone = media::MakeTone(dir, name + ".src.wav", 22050, channels, 1.5);
    std::string path = dir / name;
    std::vector<std::string> argv = {"sox", tone};
    bool first = true;
    for (const std::string& c : comments) {
        argv.push_back(first ? "--comment" : "--add-comment");
        argv.push_back(c);
        first = false;
    }
    // Without this option sox would store a default comment of its own, and the file would not be
    // free of comments.
    if (comments.empty())
        argv.insert(argv.end(), {"--comment", ""});
    // The options before a file name belong to that file, so the comments must precede the output
    // path.
    argv.push_back(path);
    media::Run(argv);
    return path;
}

} // namespace

TEST(OGGReader, DecodesLikeTheReferenceAndSeeksOnlyWhenAsked)
{
    // Declared first so that it is destroyed last: the reader lets go of its file before the
    // folder is removed.
    TempDir dir;
    std::string path = MakeOgg(dir, "tone.ogg", 2, {"TITLE=Tramonto"});
    std::vector<int16_t> reference = media::SoxDecode(path);
    std::unique_ptr<COGGReader, ReleaseReader> reader(CreateOGGReader());
    EXPECT_EQ(reader->CheckFile(path.c_str()), S_OK);
    ASSERT_EQ(reader->InitAudioStream(path.c_str(), nullptr, 0, nullptr), S_OK);
    AudioStreamInfo info{};
    ASSERT_EQ(reader->GetAudioInfo(&info, 0), S_OK);
    EXPECT_EQ(info.asi_Size, AUDIO_STREAM_INFO_SIZE);
    EXPECT_EQ(info.asi_Mask, 243u);
    EXPECT_EQ(info.asi_Kind, ASI_KIND_OGG);
    // Lengths count frames, not samples: the reference holds two samples for each stereo frame.
    EXPECT_EQ(info.asi_Length, LONGLONG(reference.size() / 2));
    EXPECT_EQ(info.asi_Format.nBlockAlign, 4);
    EXPECT_EQ(info.asi_HasExtra, 1u);
    EXPECT_EQ(info.asi_ExtraSize, 18u);
    EXPECT_EQ(std::string(info.asi_Description), "22050 Hz, Stereo, " + std::to_string(info.asi_BitRate) + " kBit/s");
    EXPECT_EQ(reader->GetAudioFileInfo(&info), E_NOTIMPL);

    LONGLONG frames = info.asi_Length;
    std::vector<int16_t> all = media::ReadFrames(reader.get(), 0, frames, 2, 3000);
    // The samples must match exactly; both sides decode the same file to 16 bits.
    EXPECT_EQ(media::MaxDifference(all, reference), 0);
    EXPECT_EQ(reader->SeekCount(), 0) << "sequential reads go on without seeking";

    // The reader stands at the end, so frame 12345 needs one real seek. The reference is indexed
    // by sample, hence the factor 2.
    std::vector<int16_t> part = media::ReadFrames(reader.get(), 12345, 500, 2, 500);
    EXPECT_EQ(media::MaxDifference(part, reference, 12345 * 2), 0);
    EXPECT_EQ(reader->SeekCount(), 1);

    // Past the end: what is left is delivered, the rest keeps its content.
    std::vector<int16_t> tail(2000, 0x2222);
    // The size is in bytes: 4000 bytes are 1000 frames, but only 100 are left. The 200 samples
    // they hold are replaced and the filler behind them must survive.
    EXPECT_EQ(reader->GetAudioBuffer(frames - 100, tail.data(), 4000, nullptr), S_OK);
    EXPECT_EQ(media::MaxDifference(std::vector<int16_t>(tail.begin(), tail.begin() + 200), reference,
                                   size_t(frames - 100) * 2),
              0);
    EXPECT_EQ(tail[1999], 0x2222);
    std::vector<int16_t> more(200, 0x3333);
    EXPECT_EQ(reader->GetAudioBuffer(frames, more.data(), 400, nullptr), S_OK);
    // The two seeks are those to 12345 and to frames - 100. Had the position moved on by the 1000
    // frames requested, this read at the end would have needed a third.
    EXPECT_EQ(reader->SeekCount(), 2) << "the position advanced by what was delivered";
    EXPECT_EQ(reader->ExitAudioStream(), S_OK);
    // A closed reader refuses to read; it does not open the file again by itself.
    EXPECT_EQ(reader->GetAudioBuffer(0, more.data(), 400, nullptr), E_FAIL);
}

TEST(OGGReader, MonoFilesAndFilesThatAreNotOgg)
{
    TempDir dir;
    std::string path = MakeOgg(dir, "mono.ogg", 1, {});
    std::unique_ptr<COGGReader, ReleaseReader> reader(CreateOGGReader());
    ASSERT_EQ(reader->InitAudioStream(path.c_str(), nullptr, 0, nullptr), S_OK);
    AudioStreamInfo info{};
    ASSERT_EQ(reader->GetAudioInfo(&info, 0), S_OK);
    EXPECT_EQ(info.asi_Format.nBlockAlign, 2);
    EXPECT_NE(std::string(info.asi_Description).find("Mono"), std::string::npos);
    DWORD rate = 0;
    // The length is in frames, like asi_Length. The rate pointer may be null, as the loop below
    // shows.
    EXPECT_EQ(GetOggLength(path.c_str(), &rate), DWORD(info.asi_Length));
    EXPECT_EQ(rate, 22050u);

    std::string bad = dir / "bad.ogg";
    std::ofstream(bad, std::ios::binary) << std::string(4000, 'O');
    std::string cut = dir / "cut.ogg";
    // The first 60 bytes still hold a valid Ogg page with the identification header, but not the
    // comment and setup headers that decoding needs. This fails later than the file of plain
    // letters does.
    std::ofstream(cut, std::ios::binary) << tev::test::ReadFileText(path).substr(0, 60);
    for (const std::string& p : {bad, cut, dir / "missing.ogg"}) {
        // S_FALSE is a success code, so callers must compare with S_OK. The reader is the one that
        // just opened the mono file, so a failed opening after a good one is covered too.
        EXPECT_EQ(reader->CheckFile(p.c_str()), S_FALSE) << p;
        EXPECT_EQ(reader->InitAudioStream(p.c_str(), nullptr, 0, nullptr), E_FAIL) << p;
        EXPECT_EQ(GetOggLength(p.c_str(), nullptr), 0u);
    }
    // Upper and lower case are alike, and only the last extension counts.
    EXPECT_EQ(IsOggFileName("a/b/Song.Ogg"), OGG_FILE_KIND);
    EXPECT_EQ(IsOggFileName("song.ogg.wav"), 0);
    EXPECT_STREQ(VorbisErrorName(-132), "bitstream is not vorbis data");
    EXPECT_STREQ(VorbisErrorName(-3), "interruption in the data");
    EXPECT_STREQ(VorbisErrorName(-999), "unknown error code from vorbis library");
}

TEST(OggComments, DecodedWaveCarriesInfoTextsAndThePakoChunk)
{
    TempDir dir;
    std::string path = MakeOgg(dir, "tagged.ogg", 2,
                               {"TITLE=Tramonto sul lago", "ARTIST=Banda", "DESCRIPTION=prova", "Tempo=120.5"});
    std::string wave = dir / "tagged.wav";
    // The target comes first and the source second.
    ASSERT_EQ(ConvertOggToWave(wave.c_str(), path.c_str(), OGG_CONVERT_NO_PROGRESS), MMSYSERR_NOERROR);
    std::string raw = path + ".sox.raw";
    // Called for the raw file it leaves beside the source, which the script compares with the
    // wave; the returned samples are not needed.
    media::SoxDecode(path);
    tev::test::CommandResult r = tev::test::RunPythonScript("import/check_wave_info.py", {wave, raw});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("channels=2 rate=22050 width=2 frames=33075"), std::string::npos) << r.output;
    // The converter sets the order of the texts: the description comes before the artist although
    // the file has them the other way round. No comment supplies the ICOP text; it comes from the
    // converter itself.
    EXPECT_NE(r.output.find("INFO INAM=Tramonto sul lago\nINFO ICMT=prova\nINFO ICOP=ORVEX AG\nINFO IART=Banda\n"),
              std::string::npos)
        << r.output;
    // The tempo is split in two: 120.5 becomes the integer 120 and the fraction 0.5 in units of a
    // hundred-millionth, 50000000.
    EXPECT_NE(r.output.find("pako 176 version=1 bpmint=120 bpmfrc=50000000"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("top fmt  data LIST pako"), std::string::npos) << r.output;
    // 33075 frames of two channels make 66150 samples, so this also proves that nothing was left
    // out of the comparison.
    EXPECT_NE(r.output.find("maxdiff=0 compared=66150"), std::string::npos) << r.output;
}

TEST(OggComments, WithoutCommentsOnlyFormatAndDataEmptyTextsAndZeroTempoWriteNothing)
{
    TempDir dir;
    std::string bare = MakeOgg(dir, "bare.ogg", 1, {});
    std::string wave = dir / "bare.wav";
    ASSERT_EQ(ConvertOggToWave(wave.c_str(), bare.c_str(), OGG_CONVERT_NO_PROGRESS), MMSYSERR_NOERROR);
    tev::test::CommandResult r = tev::test::RunPythonScript("import/check_wave_info.py", {wave});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The line break right after data is part of the check: no LIST or pako chunk may follow.
    EXPECT_NE(r.output.find("top fmt  data\n"), std::string::npos) << r.output;

    std::string sparse = MakeOgg(dir, "sparse.ogg", 1, {"TITLE=", "Tempo=0", "ARTIST=Io"});
    // Writes over the wave of the first half, so nothing of the earlier file may remain in it.
    ASSERT_EQ(ConvertOggToWave(wave.c_str(), sparse.c_str(), 0), MMSYSERR_NOERROR) << "with the progress display";
    r = tev::test::RunPythonScript("import/check_wave_info.py", {wave});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("INAM"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("ICOP"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("INFO IART=Io"), std::string::npos) << r.output;
    // A tempo comment of zero still produces the chunk, with zero in both parts, whereas the file
    // without comments gets none.
    EXPECT_NE(r.output.find("pako 176 version=1 bpmint=0 bpmfrc=0"), std::string::npos) << r.output;

    EXPECT_EQ(ConvertOggToWave(wave.c_str(), (dir / "missing.ogg").c_str(), OGG_CONVERT_NO_PROGRESS),
              MMIOERR_CANNOTOPEN);
}

TEST(OggComments, CommentLookupsAndTagRecord)
{
    TempDir dir;
    std::string path = MakeOgg(dir, "c.ogg", 1,
                               {"ALBUM=Primo", "TITLE=Un titolo molto lungo che non entra in trentadue",
                                "ALBUM=Secondo", "ARTIST=Eco", "GENRE=17 rock", "no equals sign"});
    // The returned text is allocated and belongs to the caller, who releases it with free. Null
    // means that the comment is absent or the file cannot be read.
    char* album = GetOggAlbum(path.c_str());
    ASSERT_NE(album, nullptr);
    EXPECT_STREQ(album, "Secondo") << "the last matching comment";
    std::free(album);
    char* title = GetOggTitle(path.c_str());
    ASSERT_NE(title, nullptr);
    // The title has 48 characters and is cut to 31, which leaves room for the terminator in 32
    // bytes.
    EXPECT_EQ(std::strlen(title), 31u);
    std::free(title);
    EXPECT_EQ(GetOggComment(path.c_str(), "COMPOSER", 32), nullptr);
    EXPECT_EQ(GetOggArtist((dir / "missing.ogg").c_str()), nullptr);

    const char* comments[] = {"GENRE=17 rock",        "DATE=2024-05-01", "StartOffset=1000",
                              "FilelenSamples=44100", "Tempo=98.25",     "GENRE=300"};
    // Vorbis comments are counted, not terminated, so the lengths travel beside the texts.
    int lengths[6];
    for (int i = 0; i < 6; ++i)
        lengths[i] = int(std::strlen(comments[i]));
    OggTagRecord tag;
    FillOggTagRecord(&tag, const_cast<char**>(comments), lengths, 6);
    EXPECT_EQ(tag.genre, 17) << "an out-of-range genre keeps the earlier one";
    // Five characters are kept, so the full date ends at its first dash.
    EXPECT_STREQ(tag.date, "2024-");
    EXPECT_EQ(tag.startOffset, 1000u);
    EXPECT_EQ(tag.lengthSamples, 44100u);
    EXPECT_FLOAT_EQ(tag.tempo, 98.25f);
}

TEST(OggComments, PakoKeysAreMatchedExactly)
{
    PakoChunkRecord r{};
    // The filler serves two checks: the icon number must not spill into this field, and the
    // harmony text must bring its own terminator.
    std::memset(r.pako_Harmony, 'x', sizeof r.pako_Harmony);
    EXPECT_TRUE(ParsePakoComment(&r, "_ZQPAKO_IconNumber", "70000"));
    // 70000 does not fit into 16 bits; 4464 is what remains.
    EXPECT_EQ(r.pako_IconNumber, 70000 & 0xFFFF);
    EXPECT_EQ(r.pako_Harmony[0], 'x') << "the icon number stores 16 bits only";
    EXPECT_TRUE(ParsePakoComment(&r, "_ZQPAKO_Harmony", "Do maggiore con settima e nona aggiunta"));
    EXPECT_EQ(std::strlen(r.pako_Harmony), 29u);
    EXPECT_TRUE(ParsePakoComment(&r, "_ZQPAKO_BPMInt", "128"));
    EXPECT_EQ(r.pako_BPM_Integer, 128u);
    EXPECT_TRUE(ParsePakoComment(&r, "_ZQPAKO_TZ", "3"));
    EXPECT_EQ(r.pako_BarMeasures[0], 3u);
    // A shortened key, a key in the wrong case and a value that is not a number are each refused.
    EXPECT_FALSE(ParsePakoComment(&r, "_ZQPAKO_BPMIn", "1"));
    EXPECT_FALSE(ParsePakoComment(&r, "_zqpako_BPMInt", "1"));
    EXPECT_FALSE(ParsePakoComment(&r, "_ZQPAKO_BPMInt", "none"));
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&r);
    EXPECT_EQ(bytes[16], 128) << "BPM integer at offset 16";
    // The offsets belong to the layout of the chunk, so a field added or resized in front of them
    // would break this check.
    EXPECT_EQ(offsetof(PakoChunkRecord, pako_TsAlgoInfo), 124u);
    EXPECT_EQ(offsetof(PakoChunkRecord, pako_BPM_Frc_Patch_Auto), 172u);
}

namespace {
// pako points into the log's own copy, so null means that no record was delivered. A filled log
// must not be copied to another one, because the pointer would still refer to the first.
struct MarkerLog {
    std::vector<std::string> lines;
    const PakoChunkRecord* pako = nullptr;
    PakoChunkRecord copy{};
};
MarkerLog* g_log = nullptr;
} // namespace

TEST(OggComments, MarkersOfBothListVersionsAndTheMusicRecord)
{
    TempDir dir;
    // Version 2 announces itself and its count, and the text behind each position is a beat marker
    // status. The file below has no version line, and its words name marker types instead.
    std::string v2 = MakeOgg(dir, "v2.ogg", 1,
                             {"_MarkerListVersion=2", "_MarkerCount=2", "Marker1=44100 B $0003",
                              "Marker2=50000 PH $0010", "_ZQPAKO_BPMInt=99", "_ZQPAKO_Harmony=La minore"});
    std::string v1 = MakeOgg(dir, "v1.ogg", 1,
                             {"Marker1=88200 BAR", "Marker2=0 BAR", "Marker3=1000 quarter", "Marker4=5 X"});
    MarkerLog log;
    g_log = &log;
    GetModelServices().AddBeatMarker = [](ProjektInfo*, DWORD position, const char* text) {
        // Starting from all bits set shows both what the text sets and what it clears.
        g_log->lines.push_back("beat " + std::to_string(position) + " " +
                               std::to_string(ApplyBeatMarkerStatusText(0xFFFFFFFFu, text)));
        return true;
    };
    GetModelServices().AddCursorMarker = [](ProjektInfo*, int type, DWORD position) {
        g_log->lines.push_back("marker " + std::to_string(type) + " " + std::to_string(position));
        return true;
    };
    GetModelServices().ClearTsAlgoBit = [](ProjektInfo*) { g_log->lines.push_back("tsalgo"); };
    GetAudioEngineServices().ApplyPakoInfo = [](ProjektInfo*, const PakoChunkRecord* r) {
        // The record is copied because it is only known to exist during the callback.
        g_log->copy = *r;
        g_log->pako = &g_log->copy;
    };
    auto* project = reinterpret_cast<ProjektInfo*>(&log); // only handed through
    EXPECT_EQ(ReadOggMarkers(project, v2.c_str()), OggMarkerRead::Created);
    // The mask keeps the bits the text does not govern. B sets 0x4, and the hexadecimal number
    // moves up 12 bits: $0003 becomes 0x3000.
    const DWORD b = (0xFFFFFFFFu & 0xF0000FE0u) | 0x4 | 0x3000;
    // Each letter of a word counts by itself: P sets 0x8 and H sets 0x10. $0010 moved up 12 bits
    // is 0x10000.
    const DWORD ph = (0xFFFFFFFFu & 0xF0000FE0u) | 0x8 | 0x10 | 0x10000;
    std::vector<std::string> expected = {"beat 44100 " + std::to_string(b), "beat 50000 " + std::to_string(ph),
                                         "tsalgo"};
    EXPECT_EQ(log.lines, expected);
    ASSERT_NE(log.pako, nullptr);
    EXPECT_EQ(log.pako->pako_BPM_Integer, 99u);
    EXPECT_STREQ(log.pako->pako_Harmony, "La minore");

    // Also sets pako back to null, so the check below speaks for the second file alone.
    log = MarkerLog{};
    EXPECT_EQ(ReadOggMarkers(project, v1.c_str()), OggMarkerRead::Created);
    // BAR becomes type 7 and quarter type 8. The marker at position 0 and the one with the unknown
    // word are left out.
    expected = {"marker 7 88200", "marker 8 1000", "tsalgo"};
    EXPECT_EQ(log.lines, expected);
    EXPECT_EQ(log.pako, nullptr) << "no music values in the file";
    EXPECT_EQ(ReadOggMarkers(nullptr, v1.c_str()), OggMarkerRead::Unreadable);
    EXPECT_EQ(ReadOggMarkers(project, (dir / "missing.ogg").c_str()), OggMarkerRead::Unreadable);
    // The callbacks write through g_log, so they are removed before it is cleared and the log goes
    // out of scope.
    GetModelServices().AddBeatMarker = nullptr;
    GetModelServices().AddCursorMarker = nullptr;
    GetModelServices().ClearTsAlgoBit = nullptr;
    GetAudioEngineServices().ApplyPakoInfo = nullptr;
    g_log = nullptr;

    EXPECT_EQ(ApplyBeatMarkerStatusText(0x1234, "$0003"), 0x1234u) << "no word: unchanged";
}

// The marker text comes from the file: a word of any length is read whole,
// with the number after it, and at most four digits count.
TEST(OggBeatMarkerText, LongWordsAndNumbersAreReadWithinTheirBounds)
{
    // None of the 10000 leading letters sets a bit, so the expected 0x4 appears only if the word
    // is read to its last letter.
    const std::string longWord = std::string(10000, 'x') + "B";
    const struct {
        std::string text;
        DWORD expected;
    } cases[] = {
        {"PT $0010", 0x8u | 0x1u | (0x10u << 12)},
        {longWord + " $00FF", 0x4u | (0xFFu << 12)},
        {"Q $12345", 0x2u | (0x1234u << 12)},
        {"H", 0x10u},
        {"T $zz", 0x1u},
    };
    // 0xF0000FE0 is what is left of all ones once the number field and the five letter bits are
    // cleared. A text without a usable number, like the last two, leaves that field at zero.
    for (const auto& c : cases)
        EXPECT_EQ(ApplyBeatMarkerStatusText(0xFFFFFFFFu, c.text.c_str()), 0xF0000FE0u | c.expected)
            << c.text.substr(0, 20);
}

namespace {
struct PreviewLog {
    int starts = 0, stops = 0, channels = 0, rate = 0, kind = 0;
    DWORD length = 0;
    // The handle given to the start callback; the test hands it back in the unit, as a playback
    // engine would.
    void* caller = nullptr;
};
PreviewLog* g_preview = nullptr;
} // namespace

TEST(OggPreview, PlaysToTheEndAndANewPreviewEndsTheOldOne)
{
    TempDir dir;
    std::string path = MakeOgg(dir, "p.ogg", 2, {});
    PreviewLog log;
    g_preview = &log;
    OggPreviewEngine engine;
    engine.StartPreviewPlayback = [](int unit, int kind, int channels, int bits, int rate, DWORD length, void* caller) {
        EXPECT_EQ(unit, 0);
        EXPECT_EQ(bits, 16);
        ++g_preview->starts;
        g_preview->kind = kind;
        g_preview->channels = channels;
        g_preview->rate = rate;
        g_preview->length = length;
        g_preview->caller = caller;
    };
    // Adds the state itself, so only a nonzero state counts as a stop.
    engine.SetPlayStopState = [](int state) { g_preview->stops += state; };
    SetOggPreviewEngine(engine);

    LONGLONG length = 0;
    DWORD rate = 0;
    PlayOggPreview(path.c_str(), &length, &rate);
    EXPECT_TRUE(IsOggPreviewOpen());
    PlayOggPreview(path.c_str(), &length, &rate); // ends the first one
    EXPECT_EQ(log.starts, 2);
    EXPECT_EQ(log.kind, OGG_PREVIEW_KIND);
    EXPECT_EQ(log.channels, 2);
    EXPECT_EQ(log.rate, 22050);
    EXPECT_EQ(LONGLONG(log.length), length);
    EXPECT_EQ(rate, 22050u);

    std::vector<BYTE> a(8192), b(8192);
    BYTE* buffers[2] = {a.data(), b.data()};
    OggPreviewUnit unit;
    unit.pu_BufferCount = 2;
    unit.pu_Buffers = buffers;
    unit.pu_BufferSize = 8192;
    // This is the handle from the second start. The first preview has ended by then, and its
    // handle is no longer used.
    unit.pu_Caller = log.caller;
    int calls = 0;
    // The end of the file is announced by the callback, not by the return value, which stays 1.
    // The limit keeps the test from hanging if no stop arrives.
    while (log.stops == 0 && calls < 1000) {
        EXPECT_EQ(FillOggPreviewBuffer(&unit), 1);
        ++calls;
    }
    EXPECT_EQ(log.stops, 1);
    // Four bytes a frame, and only real audio counts: 33075 frames are 132300 bytes, which is not
    // a multiple of 8192, so the last buffer is only partly filled.
    EXPECT_EQ(unit.pu_PlayedBytes, length * 4);
    EXPECT_FALSE(IsOggPreviewOpen());
    EXPECT_EQ(FillOggPreviewBuffer(nullptr), 0);
    PlayOggPreview((dir / "missing.ogg").c_str(), nullptr, nullptr);
    // A file that cannot be opened must not start playback, so the count stays at 2.
    EXPECT_EQ(log.starts, 2);
    // An empty engine takes out the callbacks before g_preview is cleared.
    SetOggPreviewEngine(OggPreviewEngine{});
    g_preview = nullptr;
}

TEST(OggPreview, ClosingThePreviewsReaderEndsThePreview)
{
    TempDir dir;
    const std::string path = MakeOgg(dir, "c.ogg", 1, {});
    // Static so that the callback can reach it without a capture. It keeps its value between runs,
    // hence the separate reset.
    static void* reader;
    reader = nullptr;
    OggPreviewEngine engine;
    engine.StartPreviewPlayback = [](int, int, int, int, int, DWORD, void* caller) { reader = caller; };
    SetOggPreviewEngine(engine);
    PlayOggPreview(path.c_str(), nullptr, nullptr);
    ASSERT_TRUE(IsOggPreviewOpen());
    ASSERT_NE(reader, nullptr);
    // The preview's reader is closed directly, not through the preview. The preview has to notice,
    // or a later fill would read from a cleared file.
    CloseOggFile(static_cast<OggVorbis_File*>(reader));
    EXPECT_FALSE(IsOggPreviewOpen());
    // Closing clears the structure but does not free it, so it may still be read here and closed
    // once more.
    EXPECT_EQ(static_cast<OggVorbis_File*>(reader)->datasource, nullptr); // its file is closed
    CloseOggFile(static_cast<OggVorbis_File*>(reader));                   // a cleared reader stays cleared
    EXPECT_FALSE(IsOggPreviewOpen());
    SetOggPreviewEngine(OggPreviewEngine{});
}
