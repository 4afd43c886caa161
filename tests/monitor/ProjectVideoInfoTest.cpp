// What a project's media tells about its video: the reader of a video file
// and of a movie's first video object, the frame rate the reader reports,
// and preview positions snapped to its frames.
#include "monitor/ProjectVideoInfo.h"

#include "IndexClipMovie.h"
#include "ModelFixture.h"

#include "core/Rounding.h"

#include <gtest/gtest.h>

namespace {

class ProjectVideoInfoTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_TRUE(movie.Make(temp.Path().string(), 50, 25, 44100));
    }
    IndexClipMovie movie;
};

TEST_F(ProjectVideoInfoTest, TheReaderIsTheFilesOwnOrThatOfTheMoviesFirstVideoObject)
{
    IUnknown* reader = static_cast<IUnknown*>(movie.clip.reader);
    EXPECT_EQ(GetProjektVideoReader(&movie.clip.source), reader);
    EXPECT_EQ(GetProjektVideoReader(movie.Project()), reader);
    movie.clip.sample.si_MediaFlags = MF_WAVEFILE | MF_STEREO;
    EXPECT_EQ(GetProjektVideoReader(&movie.clip.source), nullptr) << "a sound file has no picture";
    EXPECT_EQ(GetProjektVideoReader(nullptr), nullptr);
}

TEST_F(ProjectVideoInfoTest, TheFrameRateComesFromTheReadersMediaInformation)
{
    double rate = 0;
    ASSERT_EQ(GetProjektVideoFrameRate(&movie.clip.source, &rate), S_OK);
    EXPECT_DOUBLE_EQ(rate, 25.0);
    EXPECT_EQ(GetProjektVideoFrameRate(&movie.clip.source, nullptr), E_INVALIDARG);
    EXPECT_EQ(GetProjektVideoInfo(&movie.clip.source, nullptr), E_INVALIDARG);
    ProjektInfo silent{};
    VideoStreamInfo info;
    EXPECT_EQ(GetProjektVideoInfo(&silent, &info), E_FAIL);
}

TEST_F(ProjectVideoInfoTest, APreviewPositionIsSnappedToTheMediasFrames)
{
    // 1764 samples a frame at 44100 and 25 frames a second.
    const struct {
        int32_t position;
        double mode;
        int32_t snapped;
    } cases[] = {{1764 * 3 + 100, ROUND_DOWN, 1764 * 3},
                 {1764 * 3 + 100, ROUND_NEAREST, 1764 * 3},
                 {1764 * 3 + 1000, ROUND_NEAREST, 1764 * 4},
                 {1764 * 3, ROUND_NEAREST, 1764 * 3}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapPreviewPosition(&movie.clip.source, c.position, c.mode), c.snapped)
            << c.position << " " << c.mode;
    ProjektInfo silent{};
    silent.pi_Periods = 44100;
    EXPECT_EQ(SnapPreviewPosition(&silent, 1234, ROUND_NEAREST), 1234) << "no frame rate";
    EXPECT_EQ(SnapPreviewPosition(nullptr, 1234, ROUND_NEAREST), 1234);
}

} // namespace
