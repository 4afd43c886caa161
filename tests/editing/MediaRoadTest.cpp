// Video, pictures and sound made by ffmpeg and sox reach a movie through
// the program's own loaders and readers, and a movie saved with them loads
// back with the same objects.
#include "EditingFixture.h"

#include "editing/AddFile.h"
#include "editing/WaveProjektObjects.h"
#include "import/DecoderClassIds.h"
#include "import/ImportInterfaces.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"

#include "model/Projekt.h"

#include <gtest/gtest.h>

namespace editing {
namespace {

// Positions and lengths in the movies below count samples at this rate, so one frame at 25 frames
// a second is 48000 / 25 = 1920 units and a ten-frame clip is 19200.
constexpr int32_t kMovieRate = 48000;

enum class Kind { Video, Picture, Sound };

struct MediaCase {
    const char* name;
    std::vector<std::string> encoding; // ffmpeg output options
    Kind kind;
    int32_t frames; // at 25 frames a second (0: no picture stream)
    // The decoder the opened reader names: the interlaced families' own
    // ids; any other video's is none of those.
    GUID decoder = GUID_NULL;
};

// Ten frames of a test picture with a tone of the same length.
const std::vector<std::string> kClipInput = {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=0.4",
                                             "-f", "lavfi", "-i", "sine=frequency=440:duration=0.4:sample_rate=48000"};

// A video row that names no decoder keeps GUID_NULL, which the test reads as "some decoder, but
// none of the interlaced ones". The DV row fixes frame size and pixel format because that encoder
// accepts only the standard DV picture layouts.
const MediaCase kCases[] = {
    {"clip.avi", {"-c:v", "mjpeg", "-c:a", "pcm_s16le"}, Kind::Video, 10},
    {"clip.mp4", {"-c:v", "mpeg4", "-c:a", "aac"}, Kind::Video, 10},
    {"clip.mpg", {"-c:v", "mpeg2video", "-c:a", "mp2"}, Kind::Video, 10, CLSID_DecoderMpeg2Video},
    {"clip.dv",
     {"-s", "720x576", "-pix_fmt", "yuv420p", "-c:v", "dvvideo", "-c:a", "pcm_s16le", "-ac", "2"},
     Kind::Video,
     10,
     CLSID_DecoderDv},
    {"clip.mkv", {"-c:v", "mpeg4", "-c:a", "pcm_s16le"}, Kind::Video, 10},
    {"still.jpg", {"-frames:v", "1"}, Kind::Picture, 0},
    {"still.png", {"-frames:v", "1"}, Kind::Picture, 0},
    {"still.bmp", {"-frames:v", "1"}, Kind::Picture, 0},
    {"tone.wav", {"-vn", "-c:a", "pcm_s16le"}, Kind::Sound, 0},
    {"tone.mp3", {"-vn", "-c:a", "libmp3lame"}, Kind::Sound, 0},
    {"tone.ogg", {"-vn", "-c:a", "libvorbis"}, Kind::Sound, 0},
};

class MediaRoadTest : public EditingTest {
protected:
    // Builds one ffmpeg command line and returns the path it writes. The order matters: ffmpeg
    // applies options to the next file named, so the encoding must follow both inputs and the
    // output path must come last.
    std::string Make(const MediaCase& c)
    {
        const std::string path = dir / ("media/" + std::string(c.name));
        std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
        argv.insert(argv.end(), kClipInput.begin(), kClipInput.end());
        if (c.kind == Kind::Video)
            argv.insert(argv.end(), {"-shortest"});
        argv.insert(argv.end(), c.encoding.begin(), c.encoding.end());
        argv.push_back(path);
        loader::Run(argv);
        return path;
    }
};

// Video is asked for before picture, so an object with both flags counts as video. An object
// without a sample has flags 0 and, like anything with neither flag, counts as sound.
Kind KindOf(const PlayListEntry* o)
{
    const uint32_t media = o->ple_SI ? o->ple_SI->si_MediaFlags : 0;
    return (media & MF_VIDEO) ? Kind::Video : (media & MF_PICTURE) ? Kind::Picture : Kind::Sound;
}

// Plain values copied out of an object, with no pointer into the project, so a movie and its
// reloaded copy can be compared field by field.
struct Placed {
    Kind kind;
    int32_t length;
    int32_t track;
    int32_t group;
};

// Asks the project's video reader which decoder it uses. A missing reader, a missing interface or
// a failed query all give GUID_NULL, which the test accepts for no video, so such failures show up
// there.
GUID ReaderDecoder(ProjektInfo* source)
{
    // The reader stays the project's and is not released here; the plug-in interface obtained by
    // QueryInterface carries a reference of its own, given back by Release below.
    auto* reader = static_cast<IZQVideoStream*>(source->pi_VideoReader);
    IZQVideoImportPlugIn* plugIn = nullptr;
    if (!reader || FAILED(reader->QueryInterface(IID_IZQVideoImportPlugIn, reinterpret_cast<void**>(&plugIn))))
        return GUID_NULL;
    ImportPlugInInfo info{};
    // The structure is zeroed and told its own size before the call. The decoder id is taken out
    // as a value, so it is still good after the strings are freed.
    info.ipi_Size = sizeof info;
    const GUID decoder = SUCCEEDED(plugIn->GetPlugInInfo(&info)) ? info.ipi_DecoderClassId : GUID_NULL;
    FreeImportPlugInInfoStrings(&info);
    plugIn->Release();
    return decoder;
}

// Lists the objects track by track, in list order within a track. Empty tracks still advance the
// number, so an object on the second track reports 1 even if the first holds nothing.
std::vector<Placed> Objects(ProjektInfo* vip)
{
    std::vector<Placed> placed;
    int32_t track = 0;
    for (SampleInfo* t : TracksOf(vip)) {
        for (PlayListEntry* o : ObjectsOf(t))
            placed.push_back({KindOf(o), o->ple_EndZeit - o->ple_StartZeit, track, o->ple_Group});
        ++track;
    }
    return placed;
}

TEST_F(MediaRoadTest, EachKindOfFileBecomesItsObjectAndComesBackFromTheSavedMovie)
{
    for (const MediaCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c);
        // A new four-track movie for each file, so that the object counts below concern this file
        // alone.
        ArrangementBuilder b(4);
        // Set before the file is added, because the expected lengths are all counted at this rate.
        b.vip->pi_Periods = kMovieRate;
        PlayListEntry* first = AddFileToArrangement(path.c_str(), path.c_str(), 0, ENDLESS, b.vip,
                                                    INSERT_OPTION_UPDATE_END, IsInsertableFileType(40), 0, 0, -1);
        ASSERT_NE(first, nullptr);
        const std::vector<Placed> placed = Objects(b.vip);
        ASSERT_FALSE(placed.empty());
        EXPECT_EQ(placed[0].kind, c.kind);
        if (c.kind == Kind::Video) {
            EXPECT_EQ(first->ple_PI->pi_FrameRate, 25.0);
            const GUID decoder = ReaderDecoder(first->ple_PI);
            // GUID_NULL is in the list of refused ids too, so a reader that names no decoder at
            // all fails here instead of passing as "not interlaced".
            if (c.decoder != GUID_NULL)
                EXPECT_TRUE(IsEqualGUID(decoder, c.decoder));
            else
                for (const GUID& interlaced : {GUID_NULL, CLSID_DecoderDv, CLSID_DecoderMpeg2Video, CLSID_DecoderH264,
                                               CLSID_DecoderMpeg2TransportStream})
                    EXPECT_FALSE(IsEqualGUID(decoder, interlaced));
            // Containers that keep no exact duration may lose the last frame.
            EXPECT_NEAR(placed[0].length * 25.0 / kMovieRate, c.frames, 1.0);
            // Its sound, extracted into a wave project of its own, lies
            // below it in step, in one group with it.
            ASSERT_EQ(placed.size(), 2u);
            EXPECT_EQ(placed[1].kind, Kind::Sound);
            EXPECT_EQ(placed[1].track, 1);
            // The tolerance is one frame, 1920 units: an audio stream is cut in blocks of its own
            // size and need not end exactly with the picture.
            EXPECT_NEAR(placed[1].length, placed[0].length, kMovieRate / 25);
            EXPECT_NE(placed[0].group, 0);
            EXPECT_EQ(placed[1].group, placed[0].group);
            EXPECT_NE(FirstEntry<PlayListEntry>(&b.Track(1)->si_PlayListEntryList)->ple_PI, first->ple_PI);
        } else {
            ASSERT_EQ(placed.size(), 1u);
            EXPECT_GT(placed[0].length, 0);
            if (c.kind == Kind::Sound) { // the encoders may pad the 0.4 s
                // In numbers the length must lie from 19200 - 480 = 18720 up to, but not
                // including, 24000: at most 10 ms short of the tone and less than 100 ms over it.
                EXPECT_GE(placed[0].length, kMovieRate * 4 / 10 - kMovieRate / 100);
                EXPECT_LT(placed[0].length, kMovieRate / 2);
            }
            if (c.kind == Kind::Picture) { // a still's default length
                EXPECT_EQ(placed[0].length, 5 * kMovieRate);
            }
        }
        // The media name is kept whole, giving for example clip.avi.MVM and clip.mp4.MVM, so that
        // the cases do not overwrite one another's movie.
        const std::string movie = work + "/" + c.name + ".MVM";
        ASSERT_TRUE(SaveProjectFile(b.vip, movie.c_str(), true, 0));
        ProjektInfo* again = LoadRiffProjectFromPath(movie.c_str(), 0);
        ASSERT_NE(again, nullptr);
        const std::vector<Placed> reloaded = Objects(again);
        ASSERT_EQ(reloaded.size(), placed.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            // Kind, length and track must return exactly, without the tolerances used above for
            // the import. Group numbers are not compared.
            EXPECT_EQ(reloaded[i].kind, placed[i].kind);
            EXPECT_EQ(reloaded[i].length, placed[i].length);
            EXPECT_EQ(reloaded[i].track, placed[i].track);
        }
        DeleteProjekt(again);
    }
}

} // namespace
} // namespace editing
