// Tracks and objects in movie files: a movie whose objects play real media
// (audio made by sox, a video and a picture made by ffmpeg) is saved,
// walked by two independent python readers, loaded back field by field and
// saved again byte for byte; then the reader's rules for short, early,
// damaged and out-of-range records.
#include "LoaderFixture.h"
#include "KeptServiceTables.h"
#include "MovieTestSupport.h"

#include "audio/LinkRecords.h"
#include "core/Messages.h"
#include "core/ProgramOptions.h"
#include "core/PathNames.h"
#include "model/Curves.h"
#include "model/ModelDump.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Sample.h"
#include "model/Undo.h"
#include "model/TrackObjects.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "audio/EditingServices.h"
#include "audio/TempoServices.h"
#include "core/SettingsServices.h"
#include "model/ProjectFileServices.h"

#include <array>
#include <cmath>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// Builds movies in memory, writes them through the program's writer or as hand-made chunk bytes,
// and compares what the readers make of them. ObjectChunksTest swaps service table entries so
// videos and pictures need no engine, and owns the movie that tests fill with Place and read back
// as text fields with Walk. ObjectReading adds an audio and a video project and a read state, and
// passes ObjcBytes records to the object loader through Read. Records name their media by number,
// so pi_MediaFileIndex has to be set on the media projects before objects are read. The fixture
// keeps the shared program flags and services per test: set in SetUp, read by the callbacks when
// they are called.
constexpr int32_t kRate = 44100;

using tev::test::Chunk;
using tev::test::Fields;
using tev::test::List;
using tev::test::ReadFileText;

// The save time inside PROI is the only field that follows the clock.
std::string MaskSaveTime(std::string bytes)
{
    // The chunk id is followed by a four-byte size, so the body starts at offset 8 and the time is
    // the four bytes at 484 of the body. The text is taken by value, so the caller's bytes stay as
    // they were.
    const size_t at = bytes.find("PROI");
    // 488 is 484 plus the four bytes cleared. A file without the chunk, or one that ends earlier,
    // comes back unchanged.
    if (at != std::string::npos && at + 8 + 488 <= bytes.size())
        std::memset(&bytes[at + 8 + 484], 0, 4);
    return bytes;
}

// The program's [Factors] Flags as the readers ask for it.
int32_t g_programFlags = 0;
// Bit 26 of the program flags. Effect word A of an object uses the same number for its add-mix
// mark further down; the two words have nothing to do with each other.
constexpr int32_t kDisplayOption = 0x4000000;

// Fixture with one movie, vip, and replaced services. The callbacks capture nothing, so what a
// test wants to change about them goes through globals such as g_programFlags.
class ObjectChunksTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // A copy of the whole table, taken before the next lines change an entry, so that TearDown
        // can put back what was there.
        savedSettings = GetSettingsServices();
        g_programFlags = kDisplayOption;
        // The flags are read at each call, not when the callback is installed, so a test may
        // change g_programFlags between two reads.
        GetSettingsServices().GetProgramOptionFlags = [] { return static_cast<uint32_t>(g_programFlags); };
        // The video engine is not part of these tests: videos and pictures
        // open as media projects of the length ffprobe measures, and a movie
        // finds them among the loaded projects by name.
        GetProjectFileServices().LoadPhysicalFiles = [](ProjektInfo* movie, std::vector<PhysicalFileRecord>& records,
                                                        const char* path, void* argument, uint32_t flags) {
            // Becomes true once a record names a loaded video or picture. From then on the whole
            // list counts as loaded and the program's own media loader is not called.
            bool visual = false;
            // The position in the list is the number that object records use for their media.
            // Names are compared without folder and without regard to case; if two records carry
            // the same name, the later position wins.
            for (size_t i = 0; i < records.size(); ++i)
                for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
                    if (IsVisual(p) && !strcasecmp(p->pi_FileName, records[i].fileName)) {
                        // Has to be in place before the tracks are read, because an object finds
                        // its media project by this number.
                        p->pi_MediaFileIndex = static_cast<int32_t>(i);
                        visual = true;
                    }
            if (visual) {
                // The own loader is passed over in this branch, so the audio projects in the list
                // need their numbers from here as well. Without this pass, audio objects in a
                // movie with a video would look for media under a stale number.
                for (size_t i = 0; i < records.size(); ++i)
                    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
                        if (!IsVisual(p) && !strcasecmp(p->pi_FileName, records[i].fileName))
                            p->pi_MediaFileIndex = static_cast<int32_t>(i);
                return MediaLoad::Loaded;
            }
            // No loaded visual media is named, so the real loader opens the files.
            // AudioMediaOpensAgainFromDisk takes this way.
            return LoadMovieMediaFiles(movie, records, path, argument, flags);
        };
        vip = NewMovie("Film.MVM");
    }
    void TearDown() override
    {
        // The settings go back before the base fixture is torn down, the reverse of the order in
        // SetUp.
        GetSettingsServices() = savedSettings;
        LoaderTest::TearDown();
    }

    // Creates an empty movie at 120 BPM with the given number of tracks. It returns a value, so it
    // can only use EXPECT and not ASSERT; after a failure the caller gets null.
    ProjektInfo* NewMovie(const char* name, int32_t tracks = 3)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_VIP;
        params.npp_Name = name;
        // A named string, because npp_Folder is given just the pointer and the text has to live
        // until CreateProjekt has run.
        std::string folder = dir / "";
        params.npp_Folder = folder.c_str();
        params.npp_SampleRate = kRate;
        params.npp_TrackCount = tracks;
        ProjektInfo* m = CreateProjekt(&params, 0);
        EXPECT_NE(m, nullptr);
        if (m) {
            m->pi_BPM = 120.0;
            m->pi_BPMInitial = 120.0;
            m->pi_Res[0] = 320;
            m->pi_Res[1] = 240;
        }
        return m;
    }

    // Judged by the first sample alone; a project without samples counts as not visual.
    static bool IsVisual(ProjektInfo* p)
    {
        SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        return s && (s->si_MediaFlags & MF_VISUAL_MASK);
    }
    // ffprobe is told to print the bare number of seconds, which atof turns into a double. Output
    // that does not start with a number gives 0.
    static double Duration(const char* path)
    {
        auto r = tev::test::RunCommand(
            {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
        return std::atof(r.output.c_str());
    }
    // Stands in for opening a video or picture: a wave project with visual media flags and the
    // given length. The file at the path is not read here, so it need not exist. Static, so that a
    // callback without captures can call it too.
    static ProjektInfo* VisualMedia(const char* path, uint32_t mediaFlags, int32_t length)
    {
        char folder[MAX_PATH], name[MAX_PATH];
        // The project gets its bare file name and its folder separately, since the media lookup in
        // SetUp compares bare names.
        SplitPath(path, folder, name);
        NewProjektParams p;
        p.Init();
        p.npp_Kind = PROJEKT_KIND_WAVE;
        p.nsp_MediaFlags = mediaFlags;
        p.nsp_Length = length;
        p.npp_Name = name;
        p.npp_Folder = folder;
        p.npp_SampleRate = kRate;
        ProjektInfo* m = CreateProjekt(&p, 0);
        if (m) {
            std::snprintf(m->pi_SourceFileName, sizeof m->pi_SourceFileName, "%s", path);
            m->pi_AspectRatio = 4.0 / 3.0;
        }
        return m;
    }

    // The media is loaded on behalf of vip, so the movie has to exist first. A failed load is
    // reported with its path; the pointer starts as null and callers check it before use.
    ProjektInfo* LoadMedia(const std::string& path)
    {
        ClearImportFileInfoCache();
        ProjektInfo* p = nullptr;
        EXPECT_EQ(LoadProjectEx(&p, path.c_str(), LOAD_MODE_EDIT, vip, 0, 0, -1, 120.0f, nullptr), S_OK) << path;
        return p;
    }
    // Two seconds of test picture at 25 frames a second, 50 frames. At 44100 samples a second that
    // is about 88200 samples, which is why one test can demand a length above kRate.
    std::string Video()
    {
        const std::string path = dir / "media/clip.avi";
        loader::Run(
            {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-t", "2", path});
        return path;
    }
    // One red frame. A still has no length of its own; the tests pass one to VisualMedia, such as
    // ten seconds.
    std::string Picture()
    {
        const std::string path = dir / "media/still.bmp";
        loader::Run(
            {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1", path});
        return path;
    }

    // Counts from 0 along the track list. A number past the last track gives null, so tests that
    // load a movie check its track count or know it from the file.
    SampleInfo* TrackOf(ProjektInfo* m, int n)
    {
        auto* t = FirstEntry<SampleInfo>(&m->pi_SampleInfoList);
        while (t && n-- > 0)
            t = NextEntry(t);
        return t;
    }

    // Puts an object on a track that plays the media's first sample from its beginning. Place(0,
    // audio, 1000, 30000) lasts from time 1000 to 31000 and plays samples up to 30000. End,
    // original end and loop end get the same length, so a test changes just the field it is about.
    // The media must not be null.
    PlayListEntry* Place(int track, ProjektInfo* media, int32_t at, int32_t length)
    {
        PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
        o->ple_PI = media;
        o->ple_SI = FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
        // The object refers to the sample from here on, so it takes its lock before it goes into
        // the track.
        LockSample(o->ple_SI);
        o->ple_StartZeit = at;
        o->ple_EndZeit = at + length;
        o->ple_TempEndZeit = at + length;
        o->ple_EndSample = length;
        o->ple_OrigEndSample = length;
        o->ple_LoopEnd = length;
        o->ple_OrigLoopEnd = length;
        InsertObjectSorted(o, TrackOf(vip, track), true);
        return o;
    }

    // The first reader only has to accept the file; the fields come from the second. Keys look
    // like trck0.obj0.name, and a key the reader did not print yields an empty text, which then
    // fails the comparison with the expected value.
    std::map<std::string, std::string> Walk(const std::string& path)
    {
        tev::test::RunChecker("projectfiles/movie/check_qowa.py", path);
        lastWalk = tev::test::RunChecker("projectfiles/objectchunks/check_objects.py", path);
        return Fields(lastWalk);
    }

    // Writes a movie file with the frame of `vip` and the given LIST trks body.
    std::string MovieWithTracks(const std::string& name, const std::string& trksBody)
    {
        // The program writes the surrounding movie, so the hand-made track list sits in a file
        // whose other chunks are as the writer makes them.
        const std::string path = dir / name;
        EXPECT_EQ(SaveMovieFrameToFile(path.c_str(), vip, 0, nullptr), MMSYSERR_NOERROR);
        std::string bytes = ReadFileText(path);
        const size_t at = bytes.find("trks");
        EXPECT_NE(at, std::string::npos);
        // The empty LIST trks of the frame gives way to the one given.
        const size_t list = at - 8;
        // The size of a LIST counts its four-byte type and its body but not the eight bytes of id
        // and size before them. Removing 8 + oldSize bytes therefore takes the whole list away: a
        // list of size 4 holds nothing but its type and occupies 12 bytes.
        const uint32_t oldSize = *reinterpret_cast<const uint32_t*>(&bytes[list + 4]);
        bytes.replace(list, 8 + oldSize, List("trks", trksBody));
        // The list has changed the file's length, so the RIFF size at offset 4 is written again:
        // the whole file less the eight bytes of its own header. With the old size a reader would
        // stop at the wrong place.
        const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
        std::memcpy(&bytes[4], &riff, 4);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    KeptServiceTables keptTables;
    SettingsServices savedSettings;
    // A test that deletes the movie sets this to null, and one that needs another track count puts
    // a new movie here.
    ProjektInfo* vip = nullptr;
    // The second reader's whole output, kept for checks that something does not occur and for
    // failure messages.
    std::string lastWalk;
};

// One object field: its name and its value as a number.
struct ObjectField {
    const char* name;
    // A plain function pointer. Widening to 64 bits lets signed fields and unsigned flag words
    // share one type without a high flag bit turning into a minus sign.
    int64_t (*get)(const PlayListEntry*);
};
// The expression is written in terms of o, the lambda's parameter, and must have no comma outside
// parentheses, or the preprocessor would take it for a third argument.
#define FIELD(name, expr)                                                                                              \
    ObjectField                                                                                                        \
    {                                                                                                                  \
        name, [](const PlayListEntry* o) -> int64_t { return expr; }                                                   \
    }

// One table drives the field by field comparison, and the name tells which field differs.
// Fractions become whole numbers: a BPM of 98.5 gives 985 and a rate of 1.25 gives 1250. Effect
// word A is left out because saving derives some of its bits, so object and copy need not agree;
// the test checks it by itself.
const std::vector<ObjectField>& ObjectFields()
{
    static const std::vector<ObjectField> fields = {
        FIELD("StartZeit", o->ple_StartZeit),
        FIELD("EndZeit", o->ple_EndZeit),
        FIELD("StartSample", o->ple_StartSample),
        FIELD("EndSample", o->ple_EndSample),
        FIELD("OrigStart", o->ple_OrigStartSample),
        FIELD("OrigEnd", o->ple_OrigEndSample),
        FIELD("LoopStart", o->ple_LoopStart),
        FIELD("LoopEnd", o->ple_LoopEnd),
        FIELD("OrigLoopStart", o->ple_OrigLoopStart),
        FIELD("OrigLoopEnd", o->ple_OrigLoopEnd),
        FIELD("CrossPoint", o->ple_CrossPoint),
        FIELD("Flags", o->ple_Flags),
        FIELD("Flags2", o->ple_Flags2),
        FIELD("FlagsB", o->ple_VideoFXFlags[1]),
        FIELD("FlagsC", o->ple_VideoFXFlags[2]),
        FIELD("FlagsF", o->ple_FlagsF),
        FIELD("FG", o->ple_FGColor),
        FIELD("BG", o->ple_BGColor),
        FIELD("Group", o->ple_Group),
        FIELD("PrevGroup", o->ple_PrevGroup),
        FIELD("StartOffset", o->ple_StartOffset),
        FIELD("EndOffset", o->ple_EndOffset),
        FIELD("Volume", o->ple_Volume),
        FIELD("Word1", o->ple_Words[0]),
        FIELD("Word5", o->ple_Words[4]),
        FIELD("Word6", o->ple_Words[5]),
        FIELD("Word7", o->ple_Words[6]),
        FIELD("Byte1", o->ple_Bytes[0]),
        FIELD("Byte2", o->ple_Bytes[1]),
        FIELD("Display2", o->ple_DisplayWords[1]),
        FIELD("Dynamic0", o->ple_DynamicFX.words[0]),
        FIELD("Dynamic3", o->ple_DynamicFX.words[3]),
        FIELD("Active0", o->ple_FXActive.words[0]),
        FIELD("Active1", o->ple_FXActive.words[1]),
        FIELD("Active2", o->ple_FXActive.words[2]),
        FIELD("Value12", o->ple_FXValues[12]),
        FIELD("Value42", o->ple_FXValues[42]),
        FIELD("Value86", o->ple_FXValues[86]),
        FIELD("Value118", o->ple_FXValues[118]),
        FIELD("MixParameter3", o->ple_EffectDefaults[3]),
        FIELD("MixParameter17", o->ple_EffectDefaults[17]),
        FIELD("MixWord", o->ple_FXFlags),
        FIELD("BPMx10", static_cast<int64_t>(o->ple_BPM * 10)),
        FIELD("Transpose", o->ple_Transpose),
        FIELD("LinkId", o->ple_LinkId),
        FIELD("GroupId", o->ple_ObjectGroupId),
        FIELD("GroupLeader", o->ple_ObjectGroupLeader),
        FIELD("GroupWord", o->ple_ObjectGroupWord),
        FIELD("DecorationFlags", o->ple_DecorationFlags),
        FIELD("Curves", o->ple_RubberCount),
        FIELD("Links", o->ple_LinkCount),
        FIELD("TempoPermille", std::lround(o->ple_Tsps.ts_TempoFactor * 1000)),
        FIELD("RatePermille", std::lround(o->ple_Tsps.ts_RateFactor * 1000)),
        FIELD("Mode", o->ple_Tsps.ts_Mode),
    };
    return fields;
}

// Fields get values that differ from one another and from zero where possible, so that a swapped,
// shifted or forgotten field shows. The stages build on each other: the python readers check the
// file, the loaded movie is compared with the one in memory, and that loaded movie is saved and
// loaded once more.
TEST_F(ObjectChunksTest, MovieWithRealMediaTravelsThroughItsFile)
{
    ProjektInfo* audio = LoadMedia(Tone("voice.wav", kRate, 2, 1.0));
    const std::string clip = Video();
    // Seconds times sample rate, with the fraction of a sample dropped.
    ProjektInfo* video = VisualMedia(clip.c_str(), MF_VIDEO, static_cast<int32_t>(Duration(clip.c_str()) * kRate));
    ProjektInfo* picture = VisualMedia(Picture().c_str(), MF_PICTURE, 10 * kRate);
    ASSERT_TRUE(audio && video && picture);
    ASSERT_TRUE(FirstEntry<SampleInfo>(&audio->pi_SampleInfoList)->si_MediaFlags & MF_FILE);

    SampleInfo* t0 = TrackOf(vip, 0);
    std::strcpy(t0->si_Name, "Voice over");
    t0->si_TrackLevel = -1200;
    t0->si_TrackFlags2 = 0x5; // mirrored into bits 1 and 2 of the first flag word
    t0->si_TrackFlags3 = 0x30;
    // Eight different numbers, 10 to 17, so a word written to its neighbour's place is noticed.
    for (int i = 0; i < 8; ++i)
        t0->si_TrackWords[i] = 10 + i;
    t0->si_TrackEffectWord = 77;
    t0->si_TrackFX.Set(5);
    // The second bit lies far from the first: 5 is bit 5 of word 0 and 100 is bit 4 of word 3,
    // since 100 = 3 * 32 + 4. The reader prints them in hexadecimal as 20,0,0,10.
    t0->si_TrackFX.Set(100);
    t0->si_EqBands[1][0] = 2.5f;

    GetMasterTrack(vip)->si_TrackLevel = 1234;

    PlayListEntry* a = Place(0, audio, 1000, 30000);
    std::strcpy(a->ple_Name, "Narration");
    std::strcpy(a->ple_SourceFileName, (dir / "media/voice.wav").c_str());
    a->ple_Flags |= PLE_MUTED;
    a->ple_Volume = 20000;
    a->ple_StartOffset = 500;
    a->ple_EndOffset = 700;
    a->ple_FGColor = 0x123456;
    a->ple_BGColor = 0x654321;
    a->ple_Group = 7;
    a->ple_PrevGroup = 3;
    a->ple_Words[0] = 41;
    a->ple_Words[4] = 45;
    a->ple_Words[5] = 46;
    a->ple_Words[6] = 47;
    a->ple_Bytes[0] = -3;
    a->ple_Bytes[1] = 9;
    a->ple_DisplayWords[1] = 222;
    a->ple_FlagsF = 0x1001;
    a->ple_DynamicFX.Set(3);
    // 99 = 3 * 32 + 3, so this effect lands in word 3 while effect 3 lies in word 0; the field
    // table compares both words.
    a->ple_DynamicFX.Set(99);
    a->ple_BPM = 98.5f;
    a->ple_Transpose = -2;
    a->ple_LinkId = 31;
    a->ple_ObjectGroupId = 12;
    a->ple_ObjectGroupLeader = 1;
    a->ple_ObjectGroupWord = 5;
    // The rate differs from 1 while the tempo factor is left as created; in the file the two show
    // up as a single time factor of 1.2500.
    a->ple_Tsps.ts_RateFactor = 1.25f;
    a->ple_Tsps.ts_Mode = 2;
    a->ple_OrigStartSample = 250; // not the start sample, which a reader would take without it
    // The last argument asks for the curve to be created. After loading, the same call with false
    // has to find it.
    RubberCurve* volume = GetRubberCurve(a, 0, true);
    ASSERT_NE(volume, nullptr);
    AppendCurvePoint(volume, 0, 1000, 0, 0.0);
    AppendCurvePoint(volume, 15000, 30000, 1, 0.5);
    // Eight words of four bytes, which is the 32-byte recs chunk expected below.
    const int32_t link[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(AppendLinkRecord(a, link));

    const int32_t videoLength = static_cast<int32_t>(video->pi_Size);
    // Catches a clip that was not made or measured properly, before its length goes into the
    // object.
    ASSERT_GT(videoLength, kRate);
    PlayListEntry* v = Place(1, video, 0, videoLength);
    std::strcpy(v->ple_Name, "A name of exactly thirty-one ch"); // the field's whole length
    // 12, 42 and 86 lie in the first, second and third word of the active effects, so each of
    // these words has something to carry.
    v->ple_FXActive.Set(12);
    v->ple_FXActive.Set(42);
    v->ple_FXActive.Set(86);
    v->ple_FXValues[12] = 3000;
    v->ple_FXValues[42] = -500;
    v->ple_FXValues[86] = 250;
    // Effect 118 is not switched on here. Its value has to travel all the same, independent of the
    // active bits.
    v->ple_FXValues[118] = 9;
    // Bit 0x800 is all that is set by hand. Saving adds 0x2 for active effect 42, which makes the
    // 802 expected in the file and after loading.
    v->ple_VideoFXFlags[0] = 0x800; // a mix mode
    v->ple_VideoFXFlags[2] = 0x1000;
    v->ple_EffectDefaults[3] = 66;
    v->ple_EffectDefaults[17] = 88;
    v->ple_FXFlags = 0x11;
    // The host of a decoration: its mark and its decoration file.
    v->ple_DecorationFlags = PLE_DECORATION_MASTER;
    std::strcpy(v->ple_DecorationFile, "Frames/Golden.CFX");

    PlayListEntry* p = Place(2, picture, 2000, 44100);
    std::strcpy(p->ple_Name, "Still");
    // A host whose decoration was taken away keeps its mark without a file.
    p->ple_DecorationFlags = PLE_DECORATION_MASTER;

    // A movie has its first undo snapshot, as a loaded one has, which makes
    // a zero tempo multiple 1.0.
    CreateUndoProjekt(vip);
    const std::string first = dir / "Film.MVM";
    ASSERT_TRUE(SaveProjectFile(vip, first.c_str(), false, 0));
    auto f = Walk(first);
    EXPECT_EQ(f["tracks"], "3");
    EXPECT_EQ(f["trck0.trciSize"], "420");
    EXPECT_EQ(f["trck0.name"], "Voice over");
    EXPECT_EQ(f["trck0.volume"], "-1200");
    EXPECT_EQ(f["trck0.volumeFactor"], "0.9634");
    EXPECT_EQ(f["trck0.flags1"], "3006"); // created 0x3000, bits 1 and 2 from the second word
    EXPECT_EQ(f["trck0.words"], "10,11,12,13,14,15,16,17");
    EXPECT_EQ(f["trck0.fx"], "20,0,0,10");
    EXPECT_EQ(f["trck0.flags3"], "30");
    EXPECT_EQ(f["mtrc.volume"], "1234");
    EXPECT_EQ(f["mtrc.objects"], "0");
    // The audio object has no effect records, the video and the picture
    // (even without effects) have all three.
    EXPECT_EQ(f["trck0.obj0.chunks"], "objc:324 otrn:8 orul:48 orup:32 orup:32 recs:32 sfnm:" +
                                          std::to_string(std::strlen(a->ple_SourceFileName)) + " hcin:8 usgr:12");
    // odec holds four bytes of flags, the name and a closing zero: 4 + 17 + 1 = 22 for
    // Frames/Golden.CFX. The picture's object has the mark but no file name, so 4 + 0 + 1 = 5.
    EXPECT_EQ(f["trck1.obj0.chunks"], "objc:324 oeff:236 oefa:476 oefc:20 odec:22 otrn:8 usgr:12");
    EXPECT_EQ(f["trck1.obj0.odec"], "1,Frames/Golden.CFX");
    EXPECT_EQ(f["trck2.obj0.chunks"], "objc:324 oeff:236 oefa:476 oefc:20 odec:5 otrn:8 usgr:12");
    EXPECT_EQ(f["trck0.obj0.name"], "Narration");
    EXPECT_EQ(f["trck0.obj0.start"], "0");
    EXPECT_EQ(f["trck0.obj0.startTime"], "1000");
    EXPECT_EQ(f["trck0.obj0.endTime"], "31000");
    EXPECT_EQ(f["trck0.obj0.fadeIn"], "500");
    EXPECT_EQ(f["trck0.obj0.volume"], "20000");
    EXPECT_EQ(f["trck0.obj0.track"], "0");
    EXPECT_EQ(f["trck0.obj0.sample"], "0");
    EXPECT_EQ(f["trck0.obj0.minus1"], "-1,-1");
    EXPECT_EQ(f["trck0.obj0.timeFactor"], "1.2500");
    EXPECT_EQ(f["trck0.obj0.usgr"], "12,1,5");
    EXPECT_EQ(f["trck0.obj0.otrn"], "98.5,-2");
    EXPECT_EQ(f["trck1.obj0.name"], "A name of exactly thirty-one ch");
    EXPECT_EQ(f["trck1.obj0.track"], "1");
    EXPECT_EQ(f["trck1.obj0.oeffVersion"], "8");
    EXPECT_EQ(f["trck1.obj0.oefcVersion"], "8");
    EXPECT_EQ(f["trck1.obj0.oeffA"], "802"); // the mix mode and active effect 42; no add-mix mark
    EXPECT_EQ(f["trck1.obj0.oeffFixed"], "-1,5,200,100");
    EXPECT_EQ(f["trck1.obj0.fxValue42"], "-500");
    EXPECT_EQ(f["trck2.obj0.oeffA"], "4000000"); // no mix mode: the add-mix mark
    // Media file numbers follow LIST phys.
    std::set<std::string> numbers = {f["trck0.obj0.file"], f["trck1.obj0.file"], f["trck2.obj0.file"]};
    // Compared as a set: the three objects must name three different media files, while the order
    // of the media list is left open.
    EXPECT_EQ(numbers, (std::set<std::string>{"0", "1", "2"}));

    // The original movie and its media stay open, so the media is found among the loaded projects
    // and pointers can be compared directly.
    ProjektInfo* loaded = LoadRiffProjectFromPath(first.c_str(), LOAD_DIRECT_CREATION);
    ASSERT_NE(loaded, nullptr);
    // If the loader handed back the movie that is already open under this path, the comparisons
    // below would compare it with itself and prove nothing.
    ASSERT_NE(loaded, vip);
    SampleInfo* u0 = TrackOf(loaded, 0);
    EXPECT_STREQ(u0->si_Name, "Voice over");
    EXPECT_EQ(u0->si_TrackLevel, -1200);
    EXPECT_EQ(u0->si_Flags, 0x3006u);
    EXPECT_EQ(u0->si_TrackFlags2, 0x5u);
    EXPECT_EQ(u0->si_TrackFlags3, 0x30u);
    EXPECT_EQ(std::memcmp(u0->si_TrackWords, t0->si_TrackWords, sizeof t0->si_TrackWords), 0);
    EXPECT_EQ(u0->si_TrackEffectWord, 77);
    EXPECT_TRUE(u0->si_TrackFX.IsSet(100));
    EXPECT_EQ(u0->si_EqBands[1][0], 2.5f);
    EXPECT_EQ(GetMasterTrack(loaded)->si_TrackLevel, 1234);
    for (int track = 0; track < 3; ++track) {
        SCOPED_TRACE(track);
        SampleInfo* before = TrackOf(vip, track);
        SampleInfo* after = TrackOf(loaded, track);
        // Checked before the first entries are taken, as an empty track would give null pointers
        // to follow.
        ASSERT_EQ(after->si_PlayListEntryCount, 1);
        PlayListEntry* x = FirstEntry<PlayListEntry>(&before->si_PlayListEntryList);
        PlayListEntry* y = FirstEntry<PlayListEntry>(&after->si_PlayListEntryList);
        // The media number in the record has to lead back to the very project the object played
        // before, not to a second one opened from the same file.
        EXPECT_EQ(y->ple_PI, x->ple_PI) << "the media project loaded for the file";
        EXPECT_EQ(y->ple_SI, x->ple_SI);
        EXPECT_STREQ(y->ple_Name, x->ple_Name);
        EXPECT_STREQ(y->ple_SourceFileName, x->ple_SourceFileName);
        EXPECT_STREQ(y->ple_DecorationFile, x->ple_DecorationFile);
        for (const ObjectField& field : ObjectFields())
            EXPECT_EQ(field.get(y), field.get(x)) << field.name;
    }
    // Effect word A comes back with the bits the record derives from the
    // effects: 42 is active on the video, the picture has no mix mode.
    EXPECT_EQ(FirstEntry<PlayListEntry>(&TrackOf(loaded, 1)->si_PlayListEntryList)->ple_VideoFXFlags[0], 0x802u);
    EXPECT_EQ(FirstEntry<PlayListEntry>(&TrackOf(loaded, 2)->si_PlayListEntryList)->ple_VideoFXFlags[0], 0x4000000u);
    PlayListEntry* back = FirstEntry<PlayListEntry>(&u0->si_PlayListEntryList);
    // Asked without creating, so a curve that did not travel gives null and not a new empty one.
    RubberCurve* curve = GetRubberCurve(back, 0, false);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->rb_PointCount, 2);
    EXPECT_EQ(LastEntry<RubberPoint>(&curve->rb_Points)->rp_Value, 30000);

    // The canonical dumps agree apart from names and object ids.
    auto dump = [&](ProjektInfo* m) {
        // Undo is left out of the dump. Lines with object ids, which differ between two movies in
        // memory, and lines with the movie's file name are dropped before the texts are compared.
        std::string text = DumpProjekt(m, DUMP_CANONICAL | DUMP_NO_UNDO);
        std::istringstream in(text);
        std::string line, out;
        while (std::getline(in, line))
            if (line.find("ple_ID") == std::string::npos && line.find(".MVM") == std::string::npos &&
                line.find(".mvm") == std::string::npos)
                out += line + "\n";
        return out;
    };
    // The folder is made equal first, so that it cannot be the reason for a difference between the
    // dumps.
    std::strcpy(loaded->pi_DirName, vip->pi_DirName);
    EXPECT_EQ(dump(loaded), dump(vip));

    // Saved again, loaded again and saved a third time: the same bytes.
    fs::create_directories(dir / "second");
    fs::create_directories(dir / "third");
    // Both copies are called Film.MVM and lie in folders of their own, so that no difference in
    // name gets into the bytes and the first file is still there for the last comparison.
    const std::string second = dir / "second/Film.MVM";
    const std::string third = dir / "third/Film.MVM";
    ASSERT_TRUE(SaveProjectFile(loaded, second.c_str(), false, 0));
    ProjektInfo* again = LoadRiffProjectFromPath(second.c_str(), LOAD_DIRECT_CREATION);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(SaveProjectFile(again, third.c_str(), false, 0));
    // The third file came out of two loads; the python readers have to accept it like the first.
    Walk(third);
    const std::string b = MaskSaveTime(ReadFileText(second)), c = MaskSaveTime(ReadFileText(third));
    EXPECT_EQ(b.size(), c.size());
    // Compared with == inside EXPECT_TRUE so that a failure prints its message and not two whole
    // binary files. The sizes are compared before, which tells a change in length from a change in
    // content.
    EXPECT_TRUE(b == c) << "save, load and save again changed the file";
    EXPECT_TRUE(MaskSaveTime(ReadFileText(first)) == b) << "the first save and the save of what it loaded differ";
}

// An object record as a file holds it, with the fields the cases change.
struct ObjcBytes {
    // Begins as zeros of the full record size. The setters write at byte offsets without checking
    // them, so an offset plus the value's size has to stay inside the record; they return the
    // object so that calls can be chained.
    std::string bytes = std::string(FILE_OBJECT_SIZE, '\0');
    ObjcBytes& I32(int at, int32_t v)
    {
        std::memcpy(&bytes[size_t(at)], &v, 4);
        return *this;
    }
    ObjcBytes& I64(int at, int64_t v)
    {
        std::memcpy(&bytes[size_t(at)], &v, 8);
        return *this;
    }
    ObjcBytes& F32(int at, float v)
    {
        std::memcpy(&bytes[size_t(at)], &v, 4);
        return *this;
    }
    // Writes the characters without a closing zero. Text that fills its field is therefore
    // unterminated, which one of the tests needs.
    ObjcBytes& Text(int at, const std::string& text)
    {
        std::memcpy(&bytes[size_t(at)], text.data(), text.size());
        return *this;
    }
    // An object of `length` samples at time `at` of media file `file`.
    static ObjcBytes Of(int32_t file, int32_t at, int32_t length)
    {
        // Offsets used here: 0 media number, 12 end sample, 16 and 24 start and end time in 64
        // bits, 100 loop end, 188 time factor, 316 and 320 original start and end. Of(1, 100,
        // 4410) lasts from time 100 to 4510 and plays samples 0 to 4410 of media 1. The factor has
        // to be written because the record starts as zeros.
        ObjcBytes r;
        r.I32(0, file).I32(12, length).I64(16, at).I64(24, at + length).I32(100, length);
        r.F32(188, 1.0f).I32(192, 0).I32(196, length).I32(232, 0).I32(264, -1).I32(296, -1);
        r.I32(316, 0).I32(320, length);
        return r;
    }
    // The first n bytes, as a writer with a shorter record layout would have left them.
    std::string Head(size_t n) const { return bytes.substr(0, n); }
};

// Fixture for hand-made records. Media number 0 is the audio project and number 1 the video, so
// ObjcBytes::Of(1, ...) makes a video object.
class ObjectReading : public ObjectChunksTest {
protected:
    void SetUp() override
    {
        ObjectChunksTest::SetUp();
        audio = LoadMedia(Tone("tone.wav", kRate, 1, 1.0));
        const std::string clip = Video();
        video = VisualMedia(clip.c_str(), MF_VIDEO, 2 * kRate);
        ASSERT_TRUE(audio && video);
        // No media list is read in the tests that call Read, so the numbers are given by hand
        // here.
        audio->pi_MediaFileIndex = 0;
        video->pi_MediaFileIndex = 1;
        state.fileName = "hand-made.MVM";
        // With the current version no conversion applies unless a test sets an older version in
        // the state.
        state.fileVersion = PROJECT_FILE_VERSION;
    }

    // Reads one LIST objs of the given body into track 0.
    PlayListEntry* Read(const std::string& objsBody)
    {
        // Writes a QOWA file with a single LIST objs, steps into it and calls the object loader
        // directly, without the rest of the movie reader. The result is null if the object was
        // refused. The track is not emptied between calls, so objects pile up in track 0 and a
        // test that calls Read twice counts both.
        const std::string path = dir / "objects.bin";
        std::ofstream(path, std::ios::binary) << tev::test::QowaFile(List("objs", objsBody));
        HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
        EXPECT_NE(file, nullptr);
        MMCKINFO riff{}, list{};
        // The list can only be entered through its parent: first the RIFF chunk, then the first
        // chunk inside it, which leaves the file at the start of the object records.
        EXPECT_EQ(mmioDescend(file, &riff, nullptr, 0), MMSYSERR_NOERROR);
        EXPECT_EQ(mmioDescend(file, &list, &riff, 0), MMSYSERR_NOERROR);
        PlayListEntry* o = LoadObjectChunks(file, list, TrackOf(vip, 0), vip, -1, state, FILE_KIND_SVIP, false,
                                            nullptr);
        mmioClose(file, 0);
        return o;
    }
    size_t Questions() const { return sink.Events(UiEventKind::TwoButtons).size(); }

    ProjektInfo* audio = nullptr;
    ProjektInfo* video = nullptr;
    ProjectReadState state;
};

TEST_F(ObjectReading, RecordsBeforeTheObjectAndShortRecords)
{
    // An effect record before objc has no object to go to.
    std::string oeff(FILE_EFFECTS_SIZE, '\0');
    // Bit 0x2 of word A is effect 42, so a record wrongly kept for the next object would show both
    // in the flags and in the active effects.
    const uint32_t effect42 = 0x2;
    std::memcpy(&oeff[0], &effect42, 4);
    PlayListEntry* o = Read(Chunk("oeff", oeff) + Chunk("objc", ObjcBytes::Of(1, 0, 4410).bytes));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ple_VideoFXFlags[0], 0u);
    EXPECT_FALSE(o->ple_FXActive.IsSet(42));

    // A record of an older, shorter layout keeps the defaults of its tail:
    // originals from the samples, loop originals from the loop, no name.
    ObjcBytes shortRecord = ObjcBytes::Of(1, 100, 4410);
    // Offset 8 is the start sample. Being 10 and not 0, it shows that the original start was taken
    // from it.
    shortRecord.I32(8, 10);
    // 88 bytes end before the loop points at 96, the name at 120, the factor at 188 and the
    // originals at 316, so all of these come from defaults.
    o = Read(Chunk("objc", shortRecord.Head(88)));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ple_StartZeit, 100);
    EXPECT_EQ(o->ple_StartSample, 10);
    EXPECT_EQ(o->ple_OrigStartSample, 10);
    EXPECT_EQ(o->ple_OrigEndSample, 4410);
    EXPECT_EQ(o->ple_OrigLoopStart, o->ple_LoopStart);
    EXPECT_EQ(o->ple_OrigLoopEnd, o->ple_LoopEnd);
    EXPECT_EQ(o->ple_Volume, 0);
    EXPECT_STREQ(o->ple_Name, "");
    // Not every default is zero: this word has to be -1, and the time factor below has to be 1.0,
    // where a tail filled with zeros would give 0.
    EXPECT_EQ(o->ple_Words[7], -1);
    EXPECT_FLOAT_EQ(GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL), 1.0f);

    // A record cut inside the file fails the object.
    const std::string cut = Chunk("objc", ObjcBytes::Of(1, 0, 4410).bytes);
    std::string damaged = cut;
    const uint32_t claimed = 4000;
    // Bytes 4 to 7 of a chunk are its size. 4000 is far more than the bytes that follow, so the
    // read runs into the end of the file.
    std::memcpy(&damaged[4], &claimed, 4);
    EXPECT_EQ(Read(damaged), nullptr);
    // The two objects read before are there, and the failed one has left nothing in the track.
    EXPECT_EQ(TrackOf(vip, 0)->si_PlayListEntryCount, 2);
}

// Objects written by older versions are converted as they are read: the
// effect record's version marks the old effect meanings, and a writer before
// 14/2.0 leaves loop points that are not to be trusted.
// A decoration host's record: its flags and its file, whose name may end
// with the chunk; one shorter than the flags fails the object.
TEST_F(ObjectReading, ADecorationRecordGivesItsMarksAndAShortOneFailsTheObject)
{
    const std::string objc = Chunk("objc", ObjcBytes::Of(1, 0, 4410).bytes);
    // The length is given because the text contains zeros: four bytes of flags and ten characters
    // of name, without a closing zero. The name ends with the chunk.
    PlayListEntry* o = Read(objc + Chunk("odec", std::string("\x01\0\0\0Golden.CFX", 14)));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ple_DecorationFlags, PLE_DECORATION_MASTER);
    EXPECT_STREQ(o->ple_DecorationFile, "Golden.CFX");
    // Two bytes are fewer than the four of the flags, so there is no decoration to read and the
    // whole object is refused.
    EXPECT_EQ(Read(objc + Chunk("odec", std::string("\x01\0", 2))), nullptr);
}

TEST_F(ObjectReading, OlderRecordsAreConvertedAsTheyAreRead)
{
    // Fills the words of a writer's version. Major and minor share a word, so 1.5 becomes 0x10005,
    // and the build goes into the upper half of the next one.
    const auto versionRecord = [](uint32_t major, uint32_t minor, uint32_t build) {
        std::array<uint32_t, 13> v{};
        v[0] = 0xFEEF04BD;
        v[2] = v[4] = major << 16 | minor;
        v[3] = v[5] = build << 16;
        return v;
    };
    // The two conversions are independent. Effect version 4 sets the old-effects mark even though
    // the writer is 4.0 and its loop points stay; effect version 8 with a 1.5 writer of file
    // version 14 has no mark but loses its loop points.
    const struct {
        int32_t effectVersion, fileVersion;
        std::array<uint32_t, 13> writer;
        bool oldEffects, loopKept;
    } cases[] = {
        {4, 15, versionRecord(4, 0, 1), true, true},
        {8, 15, versionRecord(4, 0, 1), false, true},
        {8, 14, versionRecord(1, 5, 0), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effectVersion * 100 + c.fileVersion);
        state.fileVersion = c.fileVersion;
        std::copy(c.writer.begin(), c.writer.end(), state.versionRecord);
        std::string oeff(FILE_EFFECTS_SIZE, '\0');
        // The effect record carries its own version at offset 220, apart from the version of the
        // file.
        std::memcpy(&oeff[220], &c.effectVersion, 4);
        // Loop points 10 and 20 replace the full length that Of writes, so a kept loop end of 20
        // cannot be mistaken for one derived from the samples.
        PlayListEntry* o = Read(Chunk("objc", ObjcBytes::Of(1, 0, 4410).I32(96, 10).I32(100, 20).bytes) +
                                Chunk("oeff", oeff));
        ASSERT_NE(o, nullptr);
        // 0x8000000 in word B is the mark that the effects have their old meaning.
        EXPECT_EQ((o->ple_VideoFXFlags[1] & 0x8000000) != 0, c.oldEffects);
        EXPECT_EQ(o->ple_LoopEnd, c.loopKept ? 20 : 0);
    }
}

// The stored display words count only while the program's display option
// is on; without it an object keeps the words it was created with.
TEST_F(ObjectReading, DisplayWordsFollowTheProgramsDisplayOption)
{
    ObjcBytes r = ObjcBytes::Of(0, 0, 4410);
    r.I32(236, 31).I32(240, 32);
    // The same bytes are read twice, so the program's option is the one thing that differs.
    // Switched off, the stored 31 and 32 are passed over and the words stay 0.
    for (const int32_t flags : {kDisplayOption, 0}) {
        SCOPED_TRACE(flags);
        g_programFlags = flags;
        PlayListEntry* o = Read(Chunk("objc", r.bytes));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->ple_DisplayWords[0], flags ? 31 : 0);
        EXPECT_EQ(o->ple_DisplayWords[1], flags ? 32 : 0);
    }
}

TEST_F(ObjectReading, TextFieldsEndInsideTheirFields)
{
    // A name that fills its 32 bytes and a source name longer than the
    // object's field.
    const std::string name(32, 'N');
    ObjcBytes r = ObjcBytes::Of(0, 0, 4410);
    // The 32 characters fill offsets 120 to 151, and the next eight bytes are letters too. A
    // reader that ran past the field would bring some of them into the name, where zeros would
    // have hidden it.
    r.Text(120, name).I32(152, 0x41414141).I32(156, 0x41414141);
    PlayListEntry* o = Read(Chunk("objc", r.bytes) + Chunk("sfnm", std::string(300, 'S')));
    ASSERT_NE(o, nullptr);
    // One place of the object's field is kept for the closing zero, so the last character of the
    // name is dropped.
    EXPECT_EQ(std::string(o->ple_Name), name.substr(0, OBJECT_NAME_LEN - 1));
    EXPECT_EQ(std::string(o->ple_SourceFileName), std::string(SOURCE_NAME_CHUNK_MAX, 'S'));
}

TEST_F(ObjectReading, MediaRulesWhenTheObjectIsCreated)
{
    struct Case {
        const char* what;
        int32_t file;
        int32_t sample;
        int32_t origStart;
        uint32_t flagsA;
        int answer; // to the correction question; -1 none expected
        bool created;
    };
    // As samples count from 0, an original start equal to the size lies just behind the last
    // sample and there is nothing to play.
    const int32_t size = static_cast<int32_t>(audio->pi_Size);
    // The last three cases start at the media end. With flag 0x40, whole media, the object is
    // created without a question. Without it the user is asked: answer 0 drops the object and
    // answer 1 corrects it.
    const Case cases[] = {
        {"audio sample 1 is a left-over", 0, 1, 0, 0, -1, false},
        {"no media of that number", 5, 0, 0, 0, -1, false},
        {"starts at the media end, whole media", 0, 0, size, 0x40, -1, true},
        {"starts at the media end, cancelled", 0, 0, size, 0, 0, false},
        {"starts at the media end, corrected", 0, 0, size, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Questions counts what the sink has collected, so it is emptied for each case.
        sink.Clear();
        if (c.answer >= 0)
            sink.QueueAnswer(c.answer);
        ObjcBytes r = ObjcBytes::Of(c.file, 500, 1000);
        // Offset 4 is the sample number within the media, 48 the object flags, 316 and 320 the
        // original start and end.
        r.I32(4, c.sample).I32(48, static_cast<int32_t>(c.flagsA)).I32(316, c.origStart).I32(320, c.origStart + 1000);
        PlayListEntry* o = Read(Chunk("objc", r.bytes));
        EXPECT_EQ(o != nullptr, c.created);
        // A question nobody expected fails here, as does one that was expected and not asked.
        EXPECT_EQ(Questions(), c.answer >= 0 ? 1u : 0u);
        if (Questions()) {
            const UiEvent question = sink.Events(UiEventKind::TwoButtons)[0];
            EXPECT_NE(question.text.find(audio->pi_FileName), std::string::npos) << question.text;
            EXPECT_EQ(question.firstButton, "Avanti");
            EXPECT_EQ(question.secondButton, "Annulla");
        }
        if (o && c.answer == 1) {
            // Restarted at the media start with the whole media.
            EXPECT_TRUE(o->ple_Flags & 0x40);
            EXPECT_EQ(o->ple_OrigStartSample, 0);
            EXPECT_EQ(o->ple_OrigEndSample, size);
            EXPECT_EQ(o->ple_EndSample, size);
            // The object keeps its start time of 500; its end moves so that the whole media fits.
            EXPECT_EQ(o->ple_EndZeit, 500 + size);
        }
    }
}

// Source positions have to fit a 32-bit position and may not lie before the media. The reader must
// notice this before a product or quotient with the factor is turned into an integer.
TEST_F(ObjectReading, SourcePositionsAndFactorsPastAPositionFailTheObject)
{
    struct Case {
        const char* what;
        int32_t origStart, origEnd;
        float factor;
        int answer;         // to the correction question; -1 none expected
        int32_t createdEnd; // the object's source end; 0 when it is not created
    };
    const int32_t size = static_cast<int32_t>(audio->pi_Size);
    // -1 in both positions stands for not stored, and they are derived: 1000 samples at factor 2
    // give a source end of 2000. At factor 1e30 the same product is far beyond 32 bits. In the
    // last case the question is answered with a correction, but the media's length at factor 1e-30
    // fits no position either. -5 is not taken for the -1 and is refused.
    const Case cases[] = {
        {"source positions from the samples and the factor", -1, -1, 2.0f, -1, 2000},
        {"a source end of the lowest integer", 0, INT32_MIN, 1.0f, -1, 0},
        {"a source start before the media", -5, 1000, 1.0f, -1, 0},
        {"source positions past a position at a huge factor", -1, -1, 1e30f, -1, 0},
        {"a correction past a position at a tiny factor", size, size + 1000, 1e-30f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.Clear();
        if (c.answer >= 0)
            sink.QueueAnswer(c.answer);
        ObjcBytes r = ObjcBytes::Of(0, 500, 1000);
        r.F32(188, c.factor).I32(316, c.origStart).I32(320, c.origEnd);
        PlayListEntry* o = Read(Chunk("objc", r.bytes));
        // The expected source end also says whether an object is expected at all, so 0 cannot be
        // used as the end of a created one.
        EXPECT_EQ(o != nullptr, c.createdEnd != 0);
        EXPECT_EQ(Questions(), c.answer >= 0 ? 1u : 0u);
        if (o) {
            EXPECT_EQ(o->ple_OrigEndSample, c.createdEnd);
        }
    }
}

// The record is written by the program's own track writer and extended by hand with the two
// settings chunks. It is then read into another track three times: as a current file, as version 1
// and as a layout-only load.
TEST_F(ObjectReading, TrackRecordRules)
{
    SampleInfo* source = TrackOf(vip, 1);
    std::memset(source->si_Name, 'T', 40); // no terminator inside the record's 40 bytes
    source->si_TrackLevel = -9000;
    source->si_Flags = 0x3841;
    source->si_TrackWords[3] = 4;
    const std::string path = dir / "track.bin";
    {
        HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
        MMCKINFO riff{}, list{};
        // RIFF and LIST are opened from the outside in and closed below from the inside out.
        // Closing a chunk writes its final size into its header, and the RIFF size has to include
        // the finished list.
        riff.fccType = FORM_QOWA;
        mmioCreateChunk(file, &riff, MMIO_CREATERIFF);
        list.fccType = LIST_TRCK;
        mmioCreateChunk(file, &list, MMIO_CREATELIST);
        ASSERT_EQ(SaveTrackInFile(vip, source, "track.bin", file, 0), MMSYSERR_NOERROR);
        // Settings chunks of older files.
        const float band = 3.0f;
        std::string teq(TRACK_EQ_BAND_SIZE, '\0');
        // The rest of the band stays zero. The chunk ends in 2 and its first value is expected in
        // si_EqBands[1][0], the second band.
        std::memcpy(&teq[0], &band, 4);
        for (const auto& [id, body] : {std::pair{"teq2", teq}, std::pair{"tcmp", std::string(200, '\x07')}}) {
            MMCKINFO ck{};
            ck.ckid = mmioFOURCC(id[0], id[1], id[2], id[3]);
            mmioCreateChunk(file, &ck, 0);
            mmioWrite(file, body.data(), LONG(body.size()));
            mmioAscend(file, &ck, 0);
        }
        mmioAscend(file, &list, 0);
        mmioAscend(file, &riff, 0);
        mmioClose(file, 0);
    }
    struct Case {
        int32_t version;
        uint32_t loadFlags;
        int32_t volume;
        bool layoutOnly;
    };
    // Each band read has the track equaliser designed from the bands so far.
    KeptServiceTables kept;
    // Static, because the callback captures nothing and has to reach it, and therefore emptied
    // here before use. The value of the band is stored at the moment of the call, which shows that
    // the equaliser is designed after the band was taken over.
    static std::vector<std::pair<SampleInfo*, float>> designed;
    designed.clear();
    GetTempoServices().ComputeTrackEqBlocks = [](SampleInfo* t) { designed.emplace_back(t, t->si_EqBands[1][0]); };
    for (const Case& c :
         {Case{15, 0, -9000, false}, Case{1, 0, 0, false}, Case{15, LOAD_INTO_ONE_TRACK, -9000, true}}) {
        SCOPED_TRACE(c.version);
        SampleInfo* target = TrackOf(vip, 2);
        designed.clear();
        // The target starts each round with known values, so it is visible which of them the
        // record replaced. The level is not reset: the 0 expected for version 1 follows a round
        // that left -9000, so it comes from the read itself.
        std::strcpy(target->si_Name, "kept");
        target->si_Flags = 0x3000;
        target->si_TrackWords[3] = 0;
        state.fileVersion = c.version;
        state.loadFlags = c.loadFlags;
        HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
        MMCKINFO riff{}, list{};
        mmioDescend(file, &riff, nullptr, 0);
        mmioDescend(file, &list, &riff, 0);
        EXPECT_EQ(LoadTrackChunks(file, list, target, vip, state, nullptr), ChunkRead::Applied);
        mmioClose(file, 0);
        EXPECT_EQ(target->si_TrackLevel, c.volume);
        EXPECT_EQ(target->si_EqBands[1][0], 3.0f);
        // Called once, for the right track and with the new band already in place.
        EXPECT_EQ(designed, (std::vector<std::pair<SampleInfo*, float>>{{target, 3.0f}}));
        EXPECT_EQ(target->si_CompressorSettings[115], 7);
        if (c.layoutOnly) {
            EXPECT_STREQ(target->si_Name, "kept");
            // Of the stored 0x3841 a layout-only load takes just bit 0x800, added to the track's
            // own 0x3000. Name and words stay, while level, equaliser and compressor are still
            // read.
            EXPECT_EQ(target->si_Flags, 0x3800u);
            EXPECT_EQ(target->si_TrackWords[3], 0);
        } else {
            // The stored name fills its 40 bytes without a zero, so the reader has to end the text
            // itself.
            EXPECT_EQ(std::string(target->si_Name), std::string(40, 'T'));
            EXPECT_EQ(target->si_Flags, 0x3841u);
            EXPECT_EQ(target->si_TrackWords[3], 4);
        }
    }
}

TEST_F(ObjectReading, DamagedTrackListFailsTheLoad)
{
    // A LIST objs whose objc claims more than the list holds.
    std::string objc = Chunk("objc", ObjcBytes::Of(0, 0, 4410).bytes);
    const uint32_t claimed = 9999;
    // The outer lists keep their correct sizes; only the innermost chunk claims too much. Its
    // failure has to reach the top, where the whole movie is given up.
    std::memcpy(&objc[4], &claimed, 4);
    const std::string path = MovieWithTracks("Damaged.MVM", List("trck", List("objs", objc)));
    EXPECT_EQ(LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION), nullptr);
    bool told = false;
    for (const UiEvent& e : sink.Events(UiEventKind::Box))
        told = told || e.text.find("Damaged.MVM") != std::string::npos;
    EXPECT_TRUE(told) << "the user learns which file is damaged";
}

TEST_F(ObjectReading, TrackListsBeyondTheMoviesTracksAreSkipped)
{
    std::string body;
    for (int i = 0; i < 5; ++i) {
        std::string trci(TRACK_INFO_SIZE, '\0');
        // Offset 44 is the track name. The zero behind the letter ends it, so the lists are called
        // A to E.
        trci[44] = static_cast<char>('A' + i);
        body += List("trck", Chunk("trci", trci));
    }
    const std::string path = MovieWithTracks("Many.MVM", body);
    ProjektInfo* loaded = LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->pi_SampleInfoCount, 3);
    EXPECT_STREQ(TrackOf(loaded, 0)->si_Name, "A");
    // The third track still has the third list's name, so D and E were passed over and did not
    // overwrite the last track.
    EXPECT_STREQ(TrackOf(loaded, 2)->si_Name, "C");
}

// More than three tracks show their loading on the progress: from 89
// percent, where the media files end, to 100 with the last track.
TEST_F(ObjectReading, TheTracksOfABiggerMovieShowTheirLoading)
{
    for (const int32_t tracks : {3, 5}) {
        SCOPED_TRACE(tracks);
        sink.Clear();
        // The file is made from the frame of vip, so the movie itself needs the track count of
        // this round.
        vip = NewMovie("Tracks.MVM", tracks);
        std::string body;
        for (int i = 0; i < tracks; ++i) {
            std::string trci(TRACK_INFO_SIZE, '\0');
            trci[44] = static_cast<char>('A' + i);
            body += List("trck", Chunk("trci", trci));
        }
        ASSERT_NE(LoadRiffProjectFromPath(MovieWithTracks("Tracks.MVM", body).c_str(), LOAD_DIRECT_CREATION), nullptr);
        std::vector<int> percents;
        for (const UiEvent& e : sink.Events(UiEventKind::ProgressPercent))
            percents.push_back(e.value);
        std::vector<std::string> texts;
        for (const UiEvent& e : sink.Events(UiEventKind::ProgressText))
            texts.push_back(e.text);
        if (tracks == 3) {
            // Three tracks are not enough for a progress display, so none may have been opened.
            EXPECT_TRUE(sink.Events(UiEventKind::ProgressBegin).empty());
            continue;
        }
        ASSERT_EQ(sink.Events(UiEventKind::ProgressBegin).size(), 1u);
        EXPECT_EQ(sink.Events(UiEventKind::ProgressBegin)[0].text, "Caricamento in corso...");
        // After the opening 89 the steps agree with 90 + 10 * i / 4 for tracks 0 to 4, cut to
        // whole numbers: 90, 92, 95, 97 and 100.
        EXPECT_EQ(percents, (std::vector<int>{89, 90, 92, 95, 97, 100}));
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[0], "Caricamento traccia: A");
        EXPECT_EQ(texts[4], "Caricamento traccia: E");
        // The display has to be closed again when the load is done.
        EXPECT_FALSE(sink.ProgressActive());
    }
}

// The objects of the master track play the built-in picture, which is
// found or loaded before the master track is read.
TEST_F(ObjectReading, TheMasterTracksPictureIsLoadedBeforeItsObjects)
{
    // The callback captures nothing, so picture and folder are handed over in statics, which are
    // set anew here because they outlive a run of the test.
    static ProjektInfo* s_picture = nullptr;
    static std::string s_folder;
    s_picture = nullptr;
    s_folder = dir / "";
    GetEditingServices().LoadMasterTrackPicture = [] {
        s_picture = VisualMedia((s_folder + "Z14EA941-A4B1.bmp").c_str(), MF_PICTURE, 10 * kRate);
        // The object record below uses ENDLESS as its media number, and it is matched through this
        // field. If the master track were read first, no project would carry the number yet.
        s_picture->pi_MediaFileIndex = ENDLESS;
    };
    const std::string body = List("mtrc", List("objs", Chunk("objc", ObjcBytes::Of(ENDLESS, 0, 4410).bytes)));
    ProjektInfo* loaded = LoadRiffProjectFromPath(MovieWithTracks("Master.MVM", body).c_str(), LOAD_DIRECT_CREATION);
    ASSERT_NE(loaded, nullptr);
    // Shows that the loader really asked for the picture, before the object's media is compared
    // with it.
    ASSERT_NE(s_picture, nullptr);
    PlayListEntry* master = GetFirstMasterTrackObject(loaded);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->ple_PI, s_picture);
}

TEST_F(ObjectReading, ALayoutOnlyLoadPutsEveryTrackListIntoOneTrack)
{
    // The same movie with an empty track list shows the flags that tracks have from their
    // creation, against which the layout-only load is measured.
    ProjektInfo* baseline = LoadRiffProjectFromPath(MovieWithTracks("Plain.MVM", "").c_str(), LOAD_DIRECT_CREATION);
    ASSERT_NE(baseline, nullptr);
    ASSERT_EQ(baseline->pi_SampleInfoCount, 3);
    uint32_t before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = TrackOf(baseline, i)->si_Flags;

    // Only the last list sets the layout bit: it is what the one track keeps.
    std::string body;
    for (uint32_t flags : {0x0u, 0x0u, 0x800u}) {
        std::string trci(TRACK_INFO_SIZE, '\0');
        std::memcpy(&trci[0], &flags, 4);
        body += List("trck", Chunk("trci", trci));
    }
    const std::string path = MovieWithTracks("Layout.MVM", body);
    ProjektInfo* loaded = LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION | LOAD_INTO_ONE_TRACK);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->pi_SampleInfoCount, 3);
    // The third list's bit has arrived in the first track. Had the lists been spread out as usual,
    // it would be in the third.
    EXPECT_EQ(TrackOf(loaded, 0)->si_Flags, before[0] | 0x800u);
    EXPECT_EQ(TrackOf(loaded, 1)->si_Flags, before[1]);
    EXPECT_EQ(TrackOf(loaded, 2)->si_Flags, before[2]);
}

TEST_F(ObjectReading, LongSourceNamesAreCutAndPlaceHoldersTravel)
{
    PlayListEntry* o = Place(0, audio, 0, 4410);
    // 300 characters in all, longer than the 259 that the source name chunk takes.
    std::string longName = "/" + std::string(299, 'x');
    std::strncpy(o->ple_SourceFileName, longName.c_str(), MODEL_NAME_LEN - 1);
    // Built by hand and not with Place, which would insert the object into a track. A place holder
    // hangs in a list of the movie itself.
    PlayListEntry* slot = CreatePlayListEntry(__FILE__, __LINE__);
    slot->ple_PI = video;
    slot->ple_SI = FirstEntry<SampleInfo>(&video->pi_SampleInfoList);
    LockSample(slot->ple_SI);
    slot->ple_EndZeit = slot->ple_EndSample = slot->ple_OrigEndSample = 4410;
    std::strcpy(slot->ple_Name, "Slot");
    std::strcpy(slot->ple_SourceFileName, "not written for place holders");
    AddTailNode(&vip->pi_PlaceHolderList, slot, &vip->pi_PlaceHolderCount, 0);
    (void)Place(1, video, 0, 4410);

    const std::string path = dir / "Slots.MVM";
    ASSERT_TRUE(SaveProjectFile(vip, path.c_str(), false, 0));
    auto f = Walk(path);
    EXPECT_NE(f["trck0.obj0.chunks"].find("sfnm:259"), std::string::npos) << lastWalk;
    EXPECT_EQ(f["phol.obj0.name"], "Slot");
    // On no track, hence -1 in place of a track number.
    EXPECT_EQ(f["phol.obj0.track"], "-1");
    EXPECT_EQ(f["phol.obj0.chunks"].find("sfnm"), std::string::npos);

    ProjektInfo* loaded = LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::strlen(FirstEntry<PlayListEntry>(&TrackOf(loaded, 0)->si_PlayListEntryList)->ple_SourceFileName),
              size_t(SOURCE_NAME_CHUNK_MAX));
    ASSERT_EQ(loaded->pi_PlaceHolderCount, 1);
    PlayListEntry* back = FirstEntry<PlayListEntry>(&loaded->pi_PlaceHolderList);
    EXPECT_STREQ(back->ple_Name, "Slot");
    EXPECT_EQ(back->ple_PI, video);
    EXPECT_EQ(back->ple_EndZeit, 4410);
}

TEST_F(ObjectReading, ALayoutOnlySaveKeepsTracksWithoutObjectsOrMedia)
{
    (void)Place(0, audio, 0, 4410);
    (void)Place(1, video, 0, 4410);
    const std::string path = dir / "Layout.MVM";
    // This flag leaves out the media list; objects have to go with it, since their media numbers
    // would refer to nothing.
    ASSERT_EQ(SaveMovieFrameToFile(path.c_str(), vip, SAVE_NO_MEDIA_LIST, nullptr), MMSYSERR_NOERROR);
    auto f = Walk(path);
    // Searched in the reader's raw output, because looking up a key can only show what is there.
    // The check for trck1 makes sure that the output did list tracks.
    EXPECT_EQ(lastWalk.find("phys"), std::string::npos) << lastWalk;
    EXPECT_EQ(lastWalk.find("obj0"), std::string::npos) << lastWalk;
    EXPECT_NE(lastWalk.find("trck1"), std::string::npos) << lastWalk;
}

// The effects kept as bits of flag word C are written there, and read back.
TEST(FileEffects, TheEffectsOfFlagWordCTravelInIt)
{
    // Each effect with its bit in word C. The same bit can mean something else in word A: 0x2 is
    // effect 22 here and effect 42 there.
    const std::pair<int32_t, uint32_t> inC[] = {{48, 0x20},    {49, 0x40},    {22, 0x2},    {21, 0x1},  {20, 0x8},
                                                {19, 0x800},   {18, 0x400},   {17, 0x4},    {16, 0x10}, {52, 0x8000},
                                                {53, 0x10000}, {55, 0x20000}, {54, 0x40000}};
    for (const auto& [id, bit] : inC) {
        PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
        o->ple_FXActive.Set(id);
        uint8_t r[FILE_EFFECTS_SIZE];
        FillFileEffects(o, r, false, false);
        uint32_t a = 0, c = 0;
        std::memcpy(&a, r, 4);
        // The words are four bytes each, so word C starts at offset 8 behind A and B.
        std::memcpy(&c, r + 8, 4);
        EXPECT_EQ(c & bit, bit) << id;
        // A bit that strayed into word A would switch on another effect or mark when the record is
        // read.
        EXPECT_EQ(a & bit, 0u) << id;
        // A fresh object, so the effect can only have come from the record.
        PlayListEntry* back = CreatePlayListEntry(__FILE__, __LINE__);
        ApplyFileEffects(back, r, FILE_EFFECTS_VERSION, nullptr);
        EXPECT_TRUE(back->ple_FXActive.IsSet(id)) << id;
        FreePlayListEntry(o);
        FreePlayListEntry(back);
    }
}

// Calls the display function directly with four calls, two of which must show nothing: a movie of
// one track, and no progress at all.
TEST(TrackLoadProgress, PositionAndText)
{
    std::vector<std::pair<int32_t, std::string>> shown;
    TrackLoadProgress progress;
    // The callback has no captures and gets the list to write to through this pointer.
    progress.context = &shown;
    progress.show = [](void* context, int32_t position, const char* text) {
        static_cast<std::vector<std::pair<int32_t, std::string>>*>(context)->push_back({position, text});
    };
    ShowTrackLoadProgress(&progress, 0, 3, "Voice");
    // Track index 2 of 3 is the last one and gives 100. It has no name, so its number stands in
    // the text, counted from 1: 3.
    ShowTrackLoadProgress(&progress, 2, 3, "");
    ShowTrackLoadProgress(&progress, 0, 1, "only track"); // one track: no progress
    ShowTrackLoadProgress(nullptr, 1, 3, "no window");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, 90);
    EXPECT_EQ(shown[0].second, std::string(LoadResString(3623)) + ": Voice");
    EXPECT_EQ(shown[1].first, 100);
    EXPECT_EQ(shown[1].second, std::string(LoadResString(3623)) + ": 3");
}

// Movie and media are removed from memory after the save, so the load cannot find anything open
// and has to get the audio from its file.
TEST_F(ObjectReading, AudioMediaOpensAgainFromDisk)
{
    DeleteProjekt(video); // audio only: the loader itself opens the media
    video = nullptr;
    PlayListEntry* o = Place(1, audio, 300, 20000);
    std::strcpy(o->ple_Name, "Tone");
    // 1000 to 21000 are still the 20000 samples that the object lasts. A start other than 0 shows
    // that the range in the source travels.
    o->ple_StartSample = 1000;
    o->ple_EndSample = 21000;
    const std::string path = dir / "Audio.MVM";
    ASSERT_TRUE(SaveProjectFile(vip, path.c_str(), false, 0));
    // Copied, because the project that owns the name is deleted next.
    const std::string mediaName = audio->pi_FileName;
    // The movie goes first, as its object refers to the audio project and holds a lock on its
    // sample.
    DeleteProjekt(vip);
    vip = nullptr;
    DeleteProjekt(audio);
    audio = nullptr;

    ProjektInfo* loaded = LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION);
    ASSERT_NE(loaded, nullptr);
    SampleInfo* track = TrackOf(loaded, 1);
    ASSERT_EQ(track->si_PlayListEntryCount, 1);
    PlayListEntry* back = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList);
    ASSERT_NE(back->ple_PI, nullptr);
    // The one media file of the movie has number 0, and the object must play the project opened
    // under it.
    EXPECT_EQ(back->ple_PI, GetLoadedMediaProject(loaded, 0));
    EXPECT_EQ(back->ple_PI->pi_FileName, mediaName);
    EXPECT_EQ(back->ple_SI, FirstEntry<SampleInfo>(&back->ple_PI->pi_SampleInfoList));
    EXPECT_STREQ(back->ple_Name, "Tone");
    EXPECT_EQ(back->ple_StartZeit, 300);
    EXPECT_EQ(back->ple_StartSample, 1000);
    EXPECT_EQ(back->ple_EndSample, 21000);
}

TEST_F(ObjectReading, AnObjectWhoseSampleItsMediaLacksFailsTheSave)
{
    PlayListEntry* o = Place(0, audio, 0, 4410);
    SampleInfo* own = o->ple_SI;
    // The object still names the audio project but holds the video's sample, so no sample number
    // within its media can be written for it.
    o->ple_SI = FirstEntry<SampleInfo>(&video->pi_SampleInfoList);
    const std::string path = dir / "Broken.MVM";
    EXPECT_FALSE(SaveProjectFile(vip, path.c_str(), false, 0));
    // Put back at once, so that the object is consistent again when the movie is torn down.
    o->ple_SI = own;
    // A failed save may not leave half a movie under the name.
    EXPECT_FALSE(fs::exists(path));
    bool told = false;
    for (const UiEvent& e : sink.Events(UiEventKind::Box))
        told = told || e.text.find("Problemi in salva oggetto") != std::string::npos;
    EXPECT_TRUE(told);
}

TEST_F(ObjectReading, ObjectsOfOlderFilesAreBroughtUpToDateAsTheyAreRead)
{
    // A record of effect version 4, in a file without version words.
    std::string oeff(FILE_EFFECTS_SIZE, '\0');
    const int32_t effectVersion = 4;
    std::memcpy(&oeff[220], &effectVersion, 4);
    PlayListEntry* o = Read(Chunk("objc", ObjcBytes::Of(1, 0, 4410).bytes) + Chunk("oeff", oeff));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->ple_VideoFXFlags[1] & 0x8000000);
    // Without version words nothing says that the writer was too old, so the loop points stay.
    EXPECT_EQ(o->ple_LoopEnd, 4410);

    // A file of a release before the one loop points came with (line 15's
    // 2.0; 14/2.0 stands for 15/2.5): loop points without their flag go.
    state.versionRecord[2] = 2u << 16;
    o = Read(Chunk("objc", ObjcBytes::Of(1, 0, 4410).bytes));
    ASSERT_NE(o, nullptr);
    // This time no effect record follows the object, so there is no old effect version and the
    // mark stays off; the loop points go for the age of the writer alone.
    EXPECT_FALSE(o->ple_VideoFXFlags[1] & 0x8000000);
    EXPECT_EQ(o->ple_LoopEnd, 0);
}

} // namespace
