// What the module lays onto a menu: a background picture, its audio, and
// the menu picture seen through its alpha picture, mixed by the video
// engine as the disc shows them.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/Picture24.h"
#include "tests/support/KeptServiceTables.h"

#include "disc/DiscMenuMediaInfo.h"
#include "disc/DiscMenus.h"

#include "editing/EditingInstall.h"
#include "listeners/DiscServices.h"
#include "projectfiles/ProjectWriter.h"
#include "model/Queries.h"
#include "pictures/PictureFiles.h"
#include "pictures/VideoFrameInfo.h"
#include "shell/WorkFolders.h"
#include "video/SourceFrames.h"
#include "video/VideoEngine.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Lays pictures, sound and an alpha-masked picture onto an 80 by 60 menu, and checks the result
// through rendered frames, track contents and the readings of outside tools. The fixture installs
// the editing and video services and opens a new menu for each test; the tests then go through the
// module's CB calls, and the helpers turn milliseconds and colours into the records and files
// those calls take. The menu, the temporary folder setting and the installed services are shared
// state, so they are set up and taken down in a fixed order.
constexpr int kW = 80, kH = 60;

// A time in the module's ticks of 1/48000 s.
TDiscTime Ms(int64_t ms) { return TDiscTime{0, 0, ms * 48}; }

class DiscMenuMediaTest : public loader::LoaderTest {
protected:
    // The old temporary folder is taken before it is overwritten, so that TearDown can put it
    // back, and the services are in place before the first menu is made. The menu gets the size of
    // the test pictures, so a column of a picture is the same column of the mixed frame. An
    // assertion that fails here ends the setup early and can leave the menu null.
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallEditingServices();
        InstallVideoSourceServices();
        temporaryBefore = TakePathSetting(kWorkFolderTemp);
        ASSERT_EQ(SetPathSetting(kWorkFolderTemp, nullptr, work.c_str(), 0), S_OK);
        menu = static_cast<ProjektInfo*>(CBNewMenu());
        ASSERT_NE(menu, nullptr);
        menu->pi_Res[0] = kW;
        menu->pi_Res[1] = kH;
        menu->pi_FrameRate = 25.0;
        menu->pi_AspectRatio = 4.0 / 3.0;
    }
    // Undoes SetUp roughly backwards: the menu is closed and the background media and mixed frames
    // are let go while the services are still installed, and the path setting is restored last.
    // The menu is tested for null because setup, or a test that reopens it, can fail and leave
    // none.
    void TearDown() override
    {
        if (menu)
            (void)CBCloseMenu(menu);
        ReleaseBackgroundMedia();
        ClearMixResultCache();
        RemoveVideoSourceServices();
        RemoveEditingServices();
        RestorePathSetting(temporaryBefore);
        LoaderTest::TearDown();
    }
    // A picture file of one colour in the media folder.
    std::string PictureFile(const char* name, COLORREF colour)
    {
        const Picture24 picture(kW, kH, [colour](int, int) { return colour; });
        const std::string path = dir / ("media/" + std::string(name));
        // The picture's bytes are a bitmap header followed directly by the pixels, so the pixels
        // begin one header size in. The result is checked with EXPECT because ASSERT can only be
        // used in functions that return nothing.
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(picture.bytes.data());
        EXPECT_TRUE(SaveDibAsBmp(path, header, picture.bytes.data() + sizeof *header));
        return path;
    }
    // The record starts zeroed, so looping is off unless a test turns it on. Item and content get
    // the same length, which means the content fills the item exactly once: Insert(0, 2000) gives
    // both 2000 * 48 = 96000 ticks.
    static TInsertInfo Insert(int64_t positionMs, int64_t lengthMs)
    {
        TInsertInfo insert{};
        insert.cbSize = sizeof insert;
        insert.position = Ms(positionMs);
        insert.itemLength = Ms(lengthMs);
        insert.contentLength = Ms(lengthMs);
        return insert;
    }
    // A red picture as the menu's background for its first two seconds.
    int AddRedBackground()
    {
        // The record only holds a pointer into this string, so the string has to live until the
        // insert call has returned.
        const std::string red = PictureFile("red.bmp", RGB(220, 0, 0));
        TMenuVisual background{};
        background.cbSize = sizeof background;
        background.source = red.c_str();
        background.background = 1;
        const TInsertInfo whole = Insert(0, 2000);
        return CBAddMenuVisual(menu, &background, &whole);
    }
    // The colour of the menu's frame at a column, mid-height.
    COLORREF At(int32_t position, int x)
    {
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{kW, kH}, -1.0, 0);
        // The tests ask for the same position before and after changing the menu. Without emptying
        // the cache, the second question could be answered with the frame mixed before the change.
        ClearMixResultCache();
        IZQVideoFrame* f = GetVideoFrameFromVIP(menu, position, &request, 0, nullptr);
        // CLR_INVALID has 255 in all three channels, so a missing frame is near neither the red
        // nor the blue the tests look for and fails the comparison instead of passing unnoticed.
        if (!f)
            return CLR_INVALID;
        // A pixel is three bytes in the order blue, green, red, hence the offset of 3 * x and the
        // reversed indexes below. The colour is copied out before the frame is released, since the
        // bits belong to the frame.
        const BYTE* p = DibRowAddress(f->GetFormat(), f->GetBits(), kH / 2) + 3 * x;
        const COLORREF c = RGB(p[2], p[1], p[0]);
        f->Release();
        return c;
    }
    ProjektInfo* menu = nullptr;
    PathSettingSnapshot temporaryBefore;
};

// Compares channel by channel with a tolerance of 39, which leaves room for rounding and
// compression in the mix. The channels are bytes widened to int before subtracting, so a negative
// difference does not wrap. The test's red (220, 0, 0) and blue (0, 0, 230) are far outside each
// other's range.
bool Near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) < 40 && std::abs(GetGValue(a) - GetGValue(b)) < 40 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 40;
}

TEST_F(DiscMenuMediaTest, TheMenuPictureShowsWhereItsAlphaIsBrightOverTheBackground)
{
    ASSERT_EQ(AddRedBackground(), 0);
    SampleInfo* first = GetProjektTrackAt(menu, 0);
    EXPECT_EQ(GetTrackMarks(first), kMenuBackgroundTracks);
    ASSERT_EQ(GetLastUsedTrackIndex(menu), 0);
    const int32_t second = menu->pi_Periods;
    // The end may be off by one frame: at 25 frames per second a frame lasts second / 25 samples.
    EXPECT_NEAR(GetProjektEnd(menu, false), 2 * second, second / 25);

    // A movie that is no open arrangement is refused.
    ArrangementBuilder unlisted(1);
    unlisted.Add(0, 0, 2 * second);
    // Takes the arrangement out of the project list by hand while it stays alive, so the pointer
    // in the record is valid and only the missing list entry can cause the refusal. It is added to
    // the list again right after the call, before the builder goes out of scope.
    RemoveNode(unlisted.vip, &SampleBase->sb_PLProjektCount, 0);
    TMenuVisual movie{};
    movie.cbSize = sizeof movie;
    movie.sourceKind = 1;
    movie.source = unlisted.vip;
    const TInsertInfo whole = Insert(0, 2000);
    EXPECT_EQ(CBAddMenuVisual(menu, &movie, &whole), 1);
    AddTailNode(&SampleBase->sb_PLProjektList, unlisted.vip, &SampleBase->sb_PLProjektCount, 0);
    // The module's picture: blue; its alpha: white on the left half.
    const Picture24 picture(kW, kH, [](int, int) { return RGB(0, 0, 230); });
    // White for columns 0 to 39 and black for 40 to 79, so the blue picture should cover the left
    // half only.
    const Picture24 alpha(kW, kH, [](int x, int) { return x < kW / 2 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    ASSERT_EQ(CBSetMenuPicture(menu, reinterpret_cast<const TDibHeader*>(picture.bytes.data()),
                               reinterpret_cast<const TDibHeader*>(alpha.bytes.data())),
              0);
    for (const char* name : {"_MenuPicture_.bmp", "_MenuAlpha_.bmp"})
        EXPECT_TRUE(std::filesystem::exists(work + "/" + name)) << name;
    // The picture and its alpha take the two last tracks, whatever the track count, while the
    // background stays on track 0.
    const int32_t last = menu->pi_SampleInfoCount - 1;
    EXPECT_EQ(GetTrackMarks(GetProjektTrackAt(menu, last)), kMenuPictureTracks);
    EXPECT_EQ(GetTrackMarks(GetProjektTrackAt(menu, last - 1)), kMenuPictureTracks);
    for (const int32_t overlay : {last - 1, last})
        EXPECT_TRUE(GetProjektTrackAt(menu, overlay)->si_Flags & SI_LOCKED) << "the picture's tracks are locked";
    EXPECT_FALSE(first->si_Flags & SI_LOCKED);
    // Columns 10 and 70 are the middles of the two halves, well away from the alpha's edge at 40.
    // The position, one second in, lies inside the two-second background, so red can show through
    // on the right.
    EXPECT_TRUE(Near(At(second, kW / 8), RGB(0, 0, 230))) << std::hex << At(second, kW / 8);
    EXPECT_TRUE(Near(At(second, kW * 7 / 8), RGB(220, 0, 0))) << std::hex << At(second, kW * 7 / 8);

    // No room for a second overlay: the picture's track is taken.
    EXPECT_EQ(CBSetMenuPicture(menu, reinterpret_cast<const TDibHeader*>(picture.bytes.data()), nullptr), 1);
    // Clearing empties both overlay tracks, so the last used track is 0 again, and column 10, blue
    // a moment ago, shows the red background.
    EXPECT_EQ(CBClearMenuPicture(menu), 0);
    EXPECT_EQ(GetLastUsedTrackIndex(menu), 0);
    EXPECT_FALSE(GetProjektTrackAt(menu, last)->si_Flags & SI_LOCKED) << "unlocked with its marks";
    EXPECT_TRUE(Near(At(second, kW / 8), RGB(220, 0, 0))) << std::hex << At(second, kW / 8);
}

// Menu audio: a sound file's first second looped over the item, and a video's sound
// without its pictures; each on the first track free at its place.
TEST_F(DiscMenuMediaTest, MenuAudioIsTheSoundOnlyLoopedOverTheItem)
{
    const std::string tone = Tone("tone.wav", 48000, 2, 2.0);
    const std::string clip = dir / "media/clip.avi";
    // The clip has both a picture and a sound stream, one second each, so the test can tell
    // whether the pictures are dropped and the sound kept.
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=red:size=80x60:rate=25:duration=1", "-f",
                 "lavfi", "-i", "sine=frequency=440:duration=1", "-c:v", "mjpeg", "-c:a", "pcm_s16le", "-shortest",
                 clip});
    const int32_t second = menu->pi_Periods;
    // An item of 3000 ms with 1000 ms of content and looping on: the first second is played three
    // times. The loop length read back below must therefore be one second, not the tone's full
    // two.
    TInsertInfo looped = Insert(0, 3000);
    looped.contentLength = Ms(1000);
    looped.loop = 1;
    ASSERT_EQ(CB_AddMenuAudio(menu, tone.c_str(), &looped), 0);
    ASSERT_EQ(CB_AddMenuAudio(menu, clip.c_str(), &looped), 0);
    struct Row {
        int32_t track, start, end;
        uint32_t media;
        bool loops;
        int32_t loopLength;
    };
    std::vector<Row> rows;
    int32_t index = 0;
    for (SampleInfo* t : TracksOf(menu)) {
        for (PlayListEntry* o : ObjectsOf(t)) {
            // Only the video and picture bits are kept from the media flags, so a zero here means
            // the object carries sound alone.
            rows.push_back({index, o->ple_StartZeit, o->ple_EndZeit, ObjectMediaFlags(o) & (MF_VIDEO | MF_PICTURE),
                            (o->ple_Flags & PLE_LOOP_INIT) != 0, o->ple_LoopEnd - o->ple_LoopStart});
            EXPECT_EQ(GetTrackMarks(t), kMenuVisualTracks) << index;
        }
        ++index;
    }
    // This has to stop the test on failure, because the lines below index both rows.
    ASSERT_EQ(rows.size(), 2u) << "the video's pictures went";
    EXPECT_EQ(rows[0].track, 0);
    EXPECT_EQ(rows[1].track, 2) << "the sound beside the video that went from track 1";
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].start, 0);
        EXPECT_NEAR(rows[i].end, 3 * second, second / 25) << i;
        EXPECT_EQ(rows[i].media, 0u) << i;
        EXPECT_TRUE(rows[i].loops) << i;
        EXPECT_NEAR(rows[i].loopLength, second, second / 25) << "the second played, repeated: " << i;
    }
    // Nothing to insert is no failure; a short record is.
    EXPECT_EQ(CB_AddMenuAudio(menu, "", &looped), 0);
    // A size one byte below the record's is refused even though the file and the times are good,
    // whereas the empty path above counts as success with nothing done.
    looped.cbSize = sizeof looped - 1;
    EXPECT_EQ(CB_AddMenuAudio(menu, tone.c_str(), &looped), 1);
    EXPECT_EQ(CB_AddMenuAudio(nullptr, tone.c_str(), &looped), 1);
}

// The facts of media files as independent tools read them: a movie's
// frame, rate and length (ffprobe), an audio file's rate and length (soxi),
// a picture's size and pixels (PIL); and a movie's frame in a rectangle of
// the module's bitmap.
TEST_F(DiscMenuMediaTest, MediaFactsAgreeWithTheTools)
{
    const std::string clip = dir / "media/clip.avi";
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x0000e6:size=96x64:rate=25:duration=2",
                 "-c:v", "mjpeg", "-q:v", "2", clip});
    const std::string tone = Tone("tone.wav", 44100, 2, 1.5);
    const std::string picture = dir / "media/gradient.png";
    loader::Run({tev::test::PythonInterpreter(), "-c",
                 "import sys; from PIL import Image; i=Image.new('RGB',(37,21)); "
                 "i.putdata([(x*6,y*12,99) for y in range(21) for x in range(37)]); i.save(sys.argv[1])",
                 picture});
    const auto probe = [](const std::vector<std::string>& args) { return tev::test::RunCommand(args).output; };

    TVideoFileInfo video{};
    video.cbSize = sizeof video;
    ASSERT_EQ(CBGetVideofileInfo(clip.c_str(), &video), 0);
    // ffprobe prints the stream's line, then the container's, as in "96,64" and "2.000000". The
    // single char swallows the comma, and the line break before the duration is skipped as white
    // space.
    std::istringstream probed(probe({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                     "stream=width,height:format=duration", "-of", "csv=p=0:s=,", clip}));
    int width = 0, height = 0;
    double seconds = 0;
    char comma = 0;
    probed >> width >> comma >> height >> seconds;
    EXPECT_EQ(video.width, width);
    EXPECT_EQ(video.height, height);
    EXPECT_NEAR(video.frameRate, 25.0f, 1e-3);
    EXPECT_EQ(video.filled, 1u);
    // At 25 frames per second a frame lasts 40 ms, so 41 ms allows the two readings to differ by
    // one frame.
    EXPECT_NEAR(static_cast<double>(video.durationMs), seconds * 1000.0, 41.0);
    EXPECT_EQ(CBGetVideofileInfo((dir / "media/missing.avi").c_str(), &video), 1);

    // The movie's frame centred in the module's bitmap, the rest untouched.
    std::vector<uint8_t> bits(static_cast<size_t>(((40 * 3 + 3) & ~3) * 30), 7);
    // Rows of a bitmap are padded to a multiple of four bytes; 40 pixels take 120 bytes, which
    // needs no padding, so 30 rows make 3600 bytes. Each is preset to 7, a value that shows
    // afterwards which pixels were left alone.
    TDibHeader header{40, 40, 30, 1, 24, 0, 0, 0, 0, 0, 0};
    TShowFrameRequest frame{};
    frame.target = {10, 5, 30, 25};
    frame.header = &header;
    frame.bits = bits.data();
    ASSERT_EQ(CBGetVideoFrame(clip.c_str(), &frame), 0);
    // Takes the row counted from the top, while the bitmap is stored bottom-up: row 15 is stored
    // row 29 - 15 = 14, so pixel (20, 15) starts at byte 14 * 120 + 60 = 1740.
    const auto pixel = [&](int x, int row) { return bits.data() + ((40 * 3 + 3) & ~3) * (29 - row) + 3 * x; };
    EXPECT_GT(pixel(20, 15)[0], 200) << "blue inside";
    EXPECT_LT(pixel(20, 15)[2], 40);
    EXPECT_EQ(pixel(2, 15)[0], 7) << "outside the rectangle";

    TAudioFileInfo audio{};
    audio.cbSize = sizeof audio;
    ASSERT_EQ(CBGetAudiofileInfo(tone.c_str(), &audio), 0);
    // The reported rate is the project's, not the 44100 Hz the tone was written with. The check
    // against soxi below makes sure the two really differ, so that this one means something.
    EXPECT_EQ(audio.sampleRate, menu->pi_Periods) << "the rate of the project that holds the file";
    EXPECT_NE(audio.sampleRate, std::stoi(probe({"soxi", "-r", tone})));
    EXPECT_EQ(audio.length.unit, 1) << "milliseconds";
    EXPECT_NEAR(static_cast<double>(audio.length.value), std::stod(probe({"soxi", "-D", tone})) * 1000.0, 2.0);
    ASSERT_EQ(CBGetAudiofileInfo(tone.c_str(), &audio), 0) << "the same background again";
    // A background project that went from the list fails once.
    for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (std::strcmp(p->pi_FileName, "BG_AUDIO.zur") == 0) {
            // The loop must end right after the deletion, since stepping on would read the next
            // link from a project that is gone.
            DeleteProjekt(p);
            break;
        }
    // The first call after the deletion fails and the one after it succeeds again, so a caller can
    // recover by asking once more.
    EXPECT_EQ(CBGetAudiofileInfo(tone.c_str(), &audio), 1);
    EXPECT_EQ(CBGetAudiofileInfo(tone.c_str(), &audio), 0);
    EXPECT_EQ(CBGetAudiofileInfo(nullptr, &audio), 1);
    ReleaseBackgroundMedia();
    EXPECT_TRUE(std::filesystem::is_regular_file(tone)) << "the measured file stays";

    TPictureInfo info{};
    info.cbSize = sizeof info;
    ASSERT_EQ(CBGetPictureInfo(picture.c_str(), &info), 0);
    EXPECT_EQ(info.width, 37);
    EXPECT_EQ(info.height, 21);
    // 37 pixels take 111 bytes, padded to 112, and 21 rows make 2352 bytes. The buffer for the
    // pixels is sized from this reported value.
    EXPECT_EQ(info.imageSize, static_cast<uint32_t>(((37 * 3 + 3) & ~3) * 21));
    std::vector<uint8_t> pixels(info.imageSize);
    TDibHeader pictureHeader{};
    const TPictureBits request{sizeof(TPictureBits), 0, &pictureHeader, pixels.data()};
    ASSERT_EQ(CBGetPictureBits(picture.c_str(), &request), 0);
    EXPECT_EQ(pictureHeader.width, 37);
    EXPECT_EQ(pictureHeader.bitCount, 24);
    // PIL's pixel (x 30, y 4) against the bottom-up row of the bits.
    const auto expected = probe({tev::test::PythonInterpreter(), "-c",
                                 "import sys; from PIL import Image; print(*Image.open(sys.argv[1]).getpixel((30,4)))",
                                 picture});
    // Row 4 from the top is stored row 21 - 1 - 4 = 16, so the pixel starts at byte 16 * 112 + 90
    // = 1882. The gradient holds (30 * 6, 4 * 12, 99) there, so both sides read "180 48 99"; the
    // line break is the one Python's print adds.
    const uint8_t* p = pixels.data() + ((37 * 3 + 3) & ~3) * (pictureHeader.height - 1 - 4) + 3 * 30;
    EXPECT_EQ(std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]) + "\n", expected);
    // The codes tell two failures apart: 3 for a missing argument or buffer, 1 for a file that is
    // there but is no picture.
    EXPECT_EQ(CBGetPictureInfo(nullptr, &info), 3);
    EXPECT_EQ(CBGetPictureInfo(tone.c_str(), &info), 1);
    const TPictureBits noBuffers{sizeof(TPictureBits), 0, &pictureHeader, nullptr};
    EXPECT_EQ(CBGetPictureBits(picture.c_str(), &noBuffers), 3);
}

// A menu the disc project file holds under the name the module asks for
// is opened from there, with what was laid onto it, not from the template.
TEST_F(DiscMenuMediaTest, AMenuStoredInTheDiscProjectFileIsOpenedFromThere)
{
    const KeptServiceTables kept;
    // The function installed below captures nothing, so it can only reach a variable with static
    // storage. Being static, it keeps its contents between runs of the test and is reset on the
    // next line.
    static ProjektInfo disc{};
    disc = ProjektInfo{};
    disc.pi_Kind = PROJEKT_KIND_DISC;
    std::snprintf(disc.pi_DirName, sizeof disc.pi_DirName, "%s/", work.c_str());
    std::snprintf(disc.pi_FileName, sizeof disc.pi_FileName, "Holidays.MFI");
    GetDiscServices().GetCurrentDiscProject = [] { return &disc; };
    ASSERT_EQ(AddRedBackground(), 0);
    // The stored menu is found by file name alone: the path asked for later lies in the templates
    // folder, yet its last part, Classico.MVM, is what has to match.
    RenameProjekt(menu, "Classico.MVM");
    menu->pi_StateFlags |= PI_STATE_KEEP_OPEN;
    // The disc project file is written while the menu is still open; the close that follows leaves
    // the stored copy as the only one.
    ASSERT_TRUE(SaveDiscProjectFile(&disc, (work + "/Holidays.MFI").c_str(), 0, 0));
    (void)CBCloseMenu(menu);

    // The template's folder holds no such file: only the stored menu can answer.
    menu = static_cast<ProjektInfo*>(CBOpenMenu((dir / "templates/Classico.MVM").c_str(), nullptr, 0));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->pi_StateFlags & PI_STATE_DISC_MENU);
    const PlayListEntry* first = FirstEntry<PlayListEntry>(&GetProjektTrackAt(menu, 0)->si_PlayListEntryList);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ObjectMediaFlags(first) & MF_PICTURE, MF_PICTURE);
    EXPECT_EQ(GetTrackMarks(GetProjektTrackAt(menu, 0)), kMenuBackgroundTracks) << "its marks kept";
    EXPECT_EQ(CBOpenMenu((dir / "templates/Other.MVM").c_str(), nullptr, 0), nullptr) << "neither stored nor a file";

    // Asked for as a plain template, the stored menu stays the disc maker's
    // under the name it is found by again.
    (void)CBCloseMenu(menu);
    menu = static_cast<ProjektInfo*>(CBOpenMenu((dir / "templates/Classico.MVM").c_str(), nullptr, 1));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->pi_StateFlags & PI_STATE_DISC_MENU);
    EXPECT_STREQ(menu->pi_FileName, "Classico.MVM");

    // A template the disc project does not hold comes as the new "Menu".
    std::filesystem::create_directories(dir / "templates");
    // The open menu is moved to the templates folder under a new name and saved there as an
    // ordinary file. The disc project file was written earlier and holds only Classico.MVM, so
    // this name has to come from the folder.
    std::snprintf(menu->pi_DirName, sizeof menu->pi_DirName, "%s/", (dir / "templates").c_str());
    RenameProjekt(menu, "Nuovo.MVM");
    menu->pi_UserNamed = 1;
    ASSERT_TRUE(SaveProjektChanges(menu, 0));
    ProjektInfo* fresh = static_cast<ProjektInfo*>(CBOpenMenu((dir / "templates/Nuovo.MVM").c_str(), nullptr, 1));
    ASSERT_NE(fresh, nullptr);
    // The saved menu is still open under the name asked for, yet the call has to load a project of
    // its own instead of handing that one back.
    EXPECT_NE(fresh, menu);
    EXPECT_STREQ(fresh->pi_FileName, "Menu");
    (void)CBCloseMenu(fresh);
}

} // namespace
