// What the module lays onto a menu: a background picture, its audio, and
// the menu picture seen through its alpha picture, mixed by the video
// engine as the disc shows them.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/Picture24.h"

#include "disc/DiscMenus.h"

#include "editing/EditingInstall.h"
#include "model/Queries.h"
#include "pictures/PictureFiles.h"
#include "pictures/VideoFrameInfo.h"
#include "shell/WorkFolders.h"
#include "video/SourceFrames.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 80, kH = 60;

// A time in the module's ticks of 1/48000 s.
TDiscTime Ms(int64_t ms) { return TDiscTime{0, 0, ms * 48}; }

class DiscMenuMediaTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallEditingServices();
        InstallVideoSourceServices();
        ASSERT_EQ(SetPathSetting(kWorkFolderTemp, nullptr, work.c_str(), 0), S_OK);
        menu = static_cast<ProjektInfo*>(CBNewMenu());
        ASSERT_NE(menu, nullptr);
        menu->pi_Res[0] = kW;
        menu->pi_Res[1] = kH;
        menu->pi_FrameRate = 25.0;
        menu->pi_AspectRatio = 4.0 / 3.0;
    }
    void TearDown() override
    {
        if (menu)
            (void)CBCloseMenu(menu);
        ClearMixResultCache();
        RemoveVideoSourceServices();
        RemoveEditingServices();
        LoaderTest::TearDown();
    }
    // A picture file of one colour in the media folder.
    std::string PictureFile(const char* name, COLORREF colour)
    {
        const Picture24 picture(kW, kH, [colour](int, int) { return colour; });
        const std::string path = dir / ("media/" + std::string(name));
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(picture.bytes.data());
        EXPECT_TRUE(SaveDibAsBmp(path, header, picture.bytes.data() + sizeof *header));
        return path;
    }
    static TInsertInfo Insert(int64_t positionMs, int64_t lengthMs)
    {
        TInsertInfo insert{};
        insert.cbSize = sizeof insert;
        insert.position = Ms(positionMs);
        insert.itemLength = Ms(lengthMs);
        insert.contentLength = Ms(lengthMs);
        return insert;
    }
    // The colour of the menu's frame at a column, mid-height.
    COLORREF At(int32_t position, int x)
    {
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{kW, kH}, -1.0, 0);
        ClearMixResultCache();
        IZQVideoFrame* f = GetVideoFrameFromVIP(menu, position, &request, 0, nullptr);
        if (!f)
            return CLR_INVALID;
        const BYTE* p = DibRowAddress(f->GetFormat(), f->GetBits(), kH / 2) + 3 * x;
        const COLORREF c = RGB(p[2], p[1], p[0]);
        f->Release();
        return c;
    }
    ProjektInfo* menu = nullptr;
};

bool Near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) < 40 && std::abs(GetGValue(a) - GetGValue(b)) < 40 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 40;
}

TEST_F(DiscMenuMediaTest, TheMenuPictureShowsWhereItsAlphaIsBrightOverTheBackground)
{
    const std::string red = PictureFile("red.bmp", RGB(220, 0, 0));
    TMenuVisual background{};
    background.cbSize = sizeof background;
    background.source = red.c_str();
    background.background = 1;
    const TInsertInfo whole = Insert(0, 2000);
    ASSERT_EQ(CBAddMenuVisual(menu, &background, &whole), 0);
    SampleInfo* first = GetProjektTrackAt(menu, 0);
    EXPECT_EQ(GetTrackMarks(first), kMenuBackgroundTracks);
    ASSERT_EQ(GetLastUsedTrackIndex(menu), 0);
    const int32_t second = menu->pi_Periods;
    EXPECT_NEAR(GetProjektEnd(menu, false), 2 * second, second / 25);

    // The module's picture: blue; its alpha: white on the left half.
    const Picture24 picture(kW, kH, [](int, int) { return RGB(0, 0, 230); });
    const Picture24 alpha(kW, kH, [](int x, int) { return x < kW / 2 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    ASSERT_EQ(CBSetMenuPicture(menu, reinterpret_cast<const TDibHeader*>(picture.bytes.data()),
                               reinterpret_cast<const TDibHeader*>(alpha.bytes.data())),
              0);
    for (const char* name : {"_MenuPicture_.bmp", "_MenuAlpha_.bmp"})
        EXPECT_TRUE(std::filesystem::exists(work + "/" + name)) << name;
    const int32_t last = menu->pi_SampleInfoCount - 1;
    EXPECT_EQ(GetTrackMarks(GetProjektTrackAt(menu, last)), kMenuPictureTracks);
    EXPECT_EQ(GetTrackMarks(GetProjektTrackAt(menu, last - 1)), kMenuPictureTracks);
    EXPECT_TRUE(Near(At(second, kW / 8), RGB(0, 0, 230))) << std::hex << At(second, kW / 8);
    EXPECT_TRUE(Near(At(second, kW * 7 / 8), RGB(220, 0, 0))) << std::hex << At(second, kW * 7 / 8);

    // No room for a second overlay: the picture's track is taken.
    EXPECT_EQ(CBSetMenuPicture(menu, reinterpret_cast<const TDibHeader*>(picture.bytes.data()), nullptr), 1);
    EXPECT_EQ(CBClearMenuPicture(menu), 0);
    EXPECT_EQ(GetLastUsedTrackIndex(menu), 0);
    EXPECT_TRUE(Near(At(second, kW / 8), RGB(220, 0, 0))) << std::hex << At(second, kW / 8);
}

// Menu audio: a sound file looped over the item, and a video's sound
// without its pictures; each on the first track free at its place.
TEST_F(DiscMenuMediaTest, MenuAudioIsTheSoundOnlyLoopedOverTheItem)
{
    const std::string tone = Tone("tone.wav", 48000, 2, 1.0);
    const std::string clip = dir / "media/clip.avi";
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=red:size=80x60:rate=25:duration=1", "-f",
                 "lavfi", "-i", "sine=frequency=440:duration=1", "-c:v", "mjpeg", "-c:a", "pcm_s16le", "-shortest",
                 clip});
    const int32_t second = menu->pi_Periods;
    TInsertInfo looped = Insert(0, 3000);
    looped.contentLength = Ms(1000);
    looped.loop = 1;
    ASSERT_EQ(CB_AddMenuAudio(menu, tone.c_str(), &looped), 0);
    ASSERT_EQ(CB_AddMenuAudio(menu, clip.c_str(), &looped), 0);
    struct Row {
        int32_t track, start, end;
        uint32_t media;
        bool loops;
    };
    std::vector<Row> rows;
    int32_t index = 0;
    for (SampleInfo* t : TracksOf(menu)) {
        for (PlayListEntry* o : ObjectsOf(t)) {
            rows.push_back({index, o->ple_StartZeit, o->ple_EndZeit, ObjectMediaFlags(o) & (MF_VIDEO | MF_PICTURE),
                            (o->ple_Flags & PLE_LOOP_INIT) != 0});
            EXPECT_EQ(GetTrackMarks(t), kMenuVisualTracks) << index;
        }
        ++index;
    }
    ASSERT_EQ(rows.size(), 2u) << "the video's pictures went";
    EXPECT_EQ(rows[0].track, 0);
    EXPECT_EQ(rows[1].track, 2) << "the sound beside the video that went from track 1";
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].start, 0);
        EXPECT_NEAR(rows[i].end, 3 * second, second / 25) << i;
        EXPECT_EQ(rows[i].media, 0u) << i;
        EXPECT_TRUE(rows[i].loops) << i;
    }
    // Nothing to insert is no failure; a short record is.
    EXPECT_EQ(CB_AddMenuAudio(menu, "", &looped), 0);
    looped.cbSize = sizeof looped - 1;
    EXPECT_EQ(CB_AddMenuAudio(menu, tone.c_str(), &looped), 1);
    EXPECT_EQ(CB_AddMenuAudio(nullptr, tone.c_str(), &looped), 1);
}

} // namespace
