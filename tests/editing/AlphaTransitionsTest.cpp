// An alpha video (".zqv", written by the program's own writer) laid as the
// mask of the junction between two clips made by ffmpeg: the engine's
// frames show the later clip where the mask's current frame is bright, the
// junction reads back as the mask with its file, and the saved movie keeps
// the mask between the clips.
#include "EditingFixture.h"
#include "WipeMaskVideo.h"

#include "core/MainFrameServices.h"
#include "editing/AddFile.h"
#include "editing/TransitionObjects.h"
#include "editing/TransitionPresets.h"
#include "editing/WaveProjektObjects.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "video/SourceFrames.h"
#include "video/TransitionInfo.h"
#include "video/TransitionServices.h"
#include "video/VideoEngine.h"
#include "video/VideoObjects.h"

#include "core/SettingsServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"

#include "pictures/VideoFrameInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace editing {
namespace {

constexpr int32_t kRate = 48000;
constexpr int kW = 80, kH = 60;

// Red or blue: which clip shows at a column of the engine's frame.
enum class Shows { Earlier, Later, Other };
std::ostream& operator<<(std::ostream& out, Shows s)
{
    return out << (s == Shows::Earlier ? "earlier" : s == Shows::Later ? "later" : "other");
}

class AlphaTransitionsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        InstallVideoSourceServices();
        built = std::make_unique<ArrangementBuilder>(4);
        built->vip->pi_Periods = kRate;
        built->vip->pi_FrameRate = 25.0;
        built->vip->pi_Res[0] = kW;
        built->vip->pi_Res[1] = kH;
        for (const char* colour : {"red", "blue"}) {
            const std::string path = work + "/" + colour + ".avi";
            loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                         std::string("color=") + colour + ":size=80x60:rate=25:duration=2", "-an", "-c:v", "mjpeg",
                         "-q:v", "2", path});
            clips.push_back(AddFileToArrangement(path.c_str(), path.c_str(), 0, ENDLESS, built->vip,
                                                 INSERT_OPTION_UPDATE_END, IsInsertableFileType(40), 0, 0, -1));
        }
        mask = work + "/wipe.zqv";
    }
    void TearDown() override
    {
        GetViewServices().SamplesPerPixel = nullptr;
        GetSettingsServices().GetSlideFolder = nullptr;
        ClearMixResultCache();
        built.reset();
        RemoveVideoSourceServices();
        EditingTest::TearDown();
    }
    Shows At(ProjektInfo* movie, int32_t position, int x)
    {
        VideoFrameInfo request;
        request.Clear();
        request.Set(MEDIASUBTYPE_RGB24, SIZE{kW, kH}, -1.0, 0);
        ClearMixResultCache();
        IZQVideoFrame* f = GetVideoFrameFromVIP(movie, position, &request, 0, nullptr);
        if (!f)
            return Shows::Other;
        const BYTE* p = DibRowAddress(f->GetFormat(), f->GetBits(), kH / 2) + 3 * x;
        const Shows s = p[2] > 180 && p[0] < 80   ? Shows::Earlier
                        : p[0] > 180 && p[2] < 80 ? Shows::Later
                                                  : Shows::Other;
        f->Release();
        return s;
    }
    // The columns at 1/8, 1/2 and 7/8 of the width at a position.
    std::vector<Shows> Columns(ProjektInfo* movie, int32_t position)
    {
        return {At(movie, position, kW / 8), At(movie, position, kW / 2), At(movie, position, kW * 7 / 8)};
    }

    std::unique_ptr<ArrangementBuilder> built;
    std::vector<PlayListEntry*> clips;
    std::string mask;
};

TEST_F(AlphaTransitionsTest, TheMaskVideoPlaysOverTheJunctionAndDecidesWhereTheLaterClipShows)
{
    ASSERT_TRUE(tev::test::WriteWipeMaskVideo(mask, kW, kH));
    ASSERT_EQ(clips.size(), 2u);
    ASSERT_NE(clips[0], nullptr);
    ASSERT_NE(clips[1], nullptr);
    ProjektInfo* movie = built->vip;
    CTransitionInfo transition;
    transition.SetType(CTransitionInfo::kNone, mask.c_str());
    EXPECT_EQ(transition.type, CTransitionInfo::kAlphaFile) << "the file decides";
    ASSERT_TRUE(transition.ApplyToObject(clips[0], -1));

    // The later clip moved in by the default length, one second; the mask
    // stands between the two over the overlap.
    EXPECT_EQ(clips[1]->ple_StartZeit, kRate);
    PlayListEntry* between = GetFollowingTransition(clips[0]);
    ASSERT_NE(between, nullptr);
    EXPECT_EQ(NextEntry(between), clips[1]);
    EXPECT_EQ(between->ple_StartZeit, kRate);
    EXPECT_EQ(between->ple_EndZeit, 2 * kRate);
    EXPECT_TRUE(IsAlphaTransitionSource(between));
    EXPECT_NE(between->ple_Flags5 & PLE5_TRANSITION_VIDEO, 0u);
    EXPECT_EQ(between->ple_SI->si_Users, 1) << "the mask object holds its video";
    EXPECT_EQ(GetNextTrackObject(clips[0]), clips[1]) << "the mask is no clip of the track";
    CTransitionInfo read;
    ASSERT_TRUE(read.ReadFromObject(clips[0]));
    EXPECT_EQ(read.type, CTransitionInfo::kAlphaFile);
    EXPECT_EQ(read.length, kRate);
    EXPECT_EQ(read.file, mask);

    const int32_t quarter = kRate + 6 * kRate / 25, threeQuarters = kRate + 18 * kRate / 25;
    using S = Shows;
    EXPECT_EQ(Columns(movie, kRate / 2), (std::vector<S>{S::Earlier, S::Earlier, S::Earlier}));
    EXPECT_EQ(Columns(movie, quarter), (std::vector<S>{S::Later, S::Earlier, S::Earlier}));
    EXPECT_EQ(Columns(movie, threeQuarters), (std::vector<S>{S::Later, S::Later, S::Earlier}));
    EXPECT_EQ(Columns(movie, 2 * kRate + kRate / 2), (std::vector<S>{S::Later, S::Later, S::Later}));

    // The saved movie holds the mask between the clips, as an independent
    // reader of its chunks lists them, and loads back with the junction.
    const std::string saved = work + "/masked.MVM";
    ASSERT_TRUE(SaveProjectFile(movie, saved.c_str(), true, 0));
    const tev::test::CommandResult walk = tev::test::RunPythonScript("support/movie_objects.py", {saved});
    ASSERT_EQ(walk.exitCode, 0) << walk.output;
    std::istringstream lines(walk.output);
    std::vector<std::string> spans;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string track, start, end, flags, in, out, volume, name;
        fields >> track >> start >> end >> flags >> in >> out >> volume >> name;
        spans.push_back(track + " " + start + "-" + end + " " + name);
    }
    EXPECT_EQ(spans,
              (std::vector<std::string>{"0 0-96000 red.avi", "0 48000-96000 wipe.zqv", "0 48000-144000 blue.avi"}))
        << walk.output;
    ProjektInfo* again = LoadRiffProjectFromPath(saved.c_str(), 0);
    ASSERT_NE(again, nullptr);
    PlayListEntry* first = GetFirstTrackObject(GetProjektTrackAt(again, 0));
    ASSERT_NE(GetFollowingTransition(first), nullptr);
    EXPECT_NE(GetFollowingTransition(first)->ple_Flags5 & PLE5_TRANSITION_VIDEO, 0u);
    ASSERT_TRUE(read.ReadFromObject(first));
    EXPECT_EQ(read.type, CTransitionInfo::kAlphaFile);
    EXPECT_EQ(read.length, kRate);
    EXPECT_EQ(Columns(again, threeQuarters), (std::vector<S>{S::Later, S::Later, S::Earlier}));
    DeleteProjekt(again);
}

// A mask dropped on the time line goes after the clip under the drop, and a
// drop at the junction, or up to five pixels into the later clip, goes
// between the two clips; a drop at the junction used to fade the later clip
// out at its end instead, and nothing blended.
TEST_F(AlphaTransitionsTest, AMaskDroppedAtTheJunctionGoesBetweenTheClips)
{
    // The program's transitions lie in its slide folder.
    static std::string slides;
    slides = work + "/slides/";
    std::filesystem::create_directories(slides);
    const std::string dropped = slides + "wipe.zqv";
    ASSERT_TRUE(tev::test::WriteWipeMaskVideo(dropped, kW, kH));
    GetSettingsServices().GetSlideFolder = [] { return slides.c_str(); };
    constexpr int32_t kSamplesPerPixel = 100;
    GetViewServices().SamplesPerPixel = [](ProjektInfo*) { return kSamplesPerPixel; };
    const auto drop = [&](int32_t position) {
        return AddFileToArrangement(dropped.c_str(), dropped.c_str(), 0, position, built->vip, 0,
                                    IsInsertableFileType(40), 0, 0, -1);
    };
    const int32_t junction = 2 * kRate;
    EXPECT_EQ(drop(junction + 5 * kSamplesPerPixel), clips[1]);
    EXPECT_EQ(GetFollowingTransition(clips[0]), nullptr);
    EXPECT_EQ(clips[1]->ple_StartZeit, junction);

    // The info bar's playing time is told of the shorter movie.
    static int fillUpdates = 0;
    GetMainFrameServices().UpdateDiscFillLevel = [] { ++fillUpdates; };
    EXPECT_EQ(drop(junction + 5 * kSamplesPerPixel - 1), clips[0]);
    GetMainFrameServices().UpdateDiscFillLevel = nullptr;
    EXPECT_EQ(fillUpdates, 1);
    ASSERT_NE(GetFollowingTransition(clips[0]), nullptr);
    EXPECT_EQ(clips[1]->ple_StartZeit, junction - kRate) << "the clips overlap by the default length";
    CTransitionInfo read;
    ASSERT_TRUE(read.ReadFromObject(clips[0]));
    EXPECT_EQ(read.type, CTransitionInfo::kAlphaFile);
    EXPECT_EQ(read.length, kRate);
}

// What stands in the junction after each step: the later clip's start and
// the file of the transition object between the clips ("" for none).
TEST_F(AlphaTransitionsTest, AMaskTakesThePlaceOfWhatStoodInTheJunctionAndAFileThatDoesNotLoadChangesNothing)
{
    ASSERT_TRUE(tev::test::WriteWipeMaskVideo(mask, kW, kH));
    const std::string other = work + "/other.zqv";
    ASSERT_TRUE(tev::test::WriteWipeMaskVideo(other, kW, kH));
    ProjektInfo* movie = built->vip;
    const auto between = [&] {
        PlayListEntry* t = GetFollowingTransition(clips[0]);
        return t ? std::string(t->ple_PI->pi_FileName) : std::string();
    };
    const auto lay = [&](int32_t type, const std::string& file, int32_t length) {
        CTransitionInfo t;
        t.SetType(type, file.empty() ? nullptr : file.c_str());
        return t.ApplyToObject(clips[0], length);
    };
    EXPECT_FALSE(lay(CTransitionInfo::kNone, work + "/missing.zqv", -1));
    EXPECT_FALSE(lay(CTransitionInfo::kNone, work + "/red.avi", -1)) << "a file the engine does not lay itself";
    EXPECT_EQ(clips[1]->ple_StartZeit, 2 * kRate);
    EXPECT_EQ(between(), "");

    ASSERT_TRUE(lay(CTransitionInfo::kCrossFade, "", kRate / 4));
    int32_t length = 0;
    ASSERT_TRUE(GetVideoServices().ApplyTransitionFile(clips[0], mask.c_str(), &length)) << "dropped as a file";
    EXPECT_EQ(length, kRate);
    EXPECT_EQ(between(), "wipe.zqv");
    EXPECT_EQ(clips[0]->ple_EndOffset, 0) << "the mask alone mixes, no cross-fade";
    EXPECT_EQ(clips[1]->ple_StartOffset, 0);
    ASSERT_TRUE(lay(CTransitionInfo::kAlphaFile, other, kRate / 2));
    EXPECT_EQ(between(), "other.zqv");
    EXPECT_EQ(clips[1]->ple_StartZeit, 2 * kRate - kRate / 2);
    EXPECT_EQ(GetProjektTrackAt(movie, 0)->si_PlayListEntryCount, 3) << "the first mask went";
    EXPECT_FALSE(lay(CTransitionInfo::kNone, work + "/missing.zqv", kRate));
    EXPECT_EQ(between(), "other.zqv") << "a failed mask leaves the one that stood there";
    EXPECT_EQ(clips[1]->ple_StartZeit, 2 * kRate - kRate / 2);
    SetAllTransitionLengthsInProject(movie, kRate / 3);
    EXPECT_EQ(between(), "other.zqv");
    EXPECT_EQ(clips[1]->ple_StartZeit, 2 * kRate - kRate / 3) << "a mask takes the movie's new length";

    ASSERT_TRUE(lay(CTransitionInfo::kCrossFade, "", kRate / 4));
    EXPECT_EQ(between(), "");
    EXPECT_EQ(clips[1]->ple_StartZeit, 2 * kRate - kRate / 4);
    EXPECT_EQ(GetProjektTrackAt(movie, 0)->si_PlayListEntryCount, 2);
}

} // namespace
} // namespace editing
