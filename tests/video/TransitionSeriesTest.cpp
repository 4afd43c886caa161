// 3D transition series: which files are series, the lengths their
// descriptions name, and the junctions of a run that receive one.
#include "ModelFixture.h"
#include "tests/support/ArrangementBuilder.h"

#include "model/TrackObjects.h"
#include "video/TransitionSeries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Covers three steps around 3D transition series: recognising a file, reading its lengths, and
// planning which junctions of a run receive it. Write puts small description files into the
// fixture's temporary folder, and their paths go to the functions under test. The planning test
// works on six abutting clips and compares plans by clip index. It then calls
// ApplyTransitionSeries on the same run and checks that the clips stay where they were.
class TransitionSeriesTest : public ModelFixture {
protected:
    std::string Write(const char* name, const std::string& text)
    {
        const fs::path path = temp.Path() / name;
        // The stream closes with the statement, so the text can be read once the path is returned.
        // A second call with the same name replaces the file.
        std::ofstream(path) << text;
        return path.string();
    }
};

TEST_F(TransitionSeriesTest, ASeriesIsAnExistingS3DFileAndNamesItsLengths)
{
    const std::string named = Write("Cube.S3D", "[ORVEX VFX Plugin]\nDefaultLength=1500\nStaticLength=250\n");
    const std::string bare = Write("plain.s3d", "[ORVEX VFX Plugin]\nDisplayName=Plain\n");
    const std::string morph = Write("Morph.M3D", "[ORVEX VFX Plugin]\nDefaultLength=1500\n");
    // The extension fits, but a folder is not a series.
    fs::create_directory(temp.Path() / "Folder.S3D");
    // The lengths do not depend on the extension: Morph.M3D is no series and still yields its
    // 1500. A key, file or path that is not there falls back to the constants.
    const struct {
        std::string path;
        bool series;
        int32_t defaultLength, staticLength;
    } cases[] = {
        {named, true, 1500, 250},
        {bare, true, kSeriesDefaultLengthMs, kSeriesStaticLengthMs},
        {morph, false, 1500, kSeriesStaticLengthMs},
        {(temp.Path() / "Missing.S3D").string(), false, kSeriesDefaultLengthMs, kSeriesStaticLengthMs},
        {(temp.Path() / "Folder.S3D").string(), false, kSeriesDefaultLengthMs, kSeriesStaticLengthMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Is3DSeriesFile(c.path.c_str()), c.series);
        EXPECT_EQ(ReadTransitionDefaultLength(c.path.c_str()), c.defaultLength);
        EXPECT_EQ(ReadTransitionStaticLength(c.path.c_str()), c.staticLength);
    }
    EXPECT_FALSE(Is3DSeriesFile(nullptr));
    EXPECT_EQ(ReadTransitionDefaultLength(nullptr), kSeriesDefaultLengthMs);
}

TEST_F(TransitionSeriesTest, EveryKthJunctionOfTheRunGetsTheSeriesWhichTheLayoutCannotLayYet)
{
    const std::string file = Write("Cube.S3D", "[ORVEX VFX Plugin]\n");
    ArrangementBuilder movie(1);
    std::vector<PlayListEntry*> clips;
    // Six clips of 10000 leave five cuts, at 10000 to 50000.
    for (int i = 0; i < 6; ++i)
        clips.push_back(movie.Add(0, i * 10000, (i + 1) * 10000));
    PlayListEntry* parked = movie.Add(0, 19000, 21000); // a transition object in the second junction
    // It straddles the cut at 20000. The plan has to pass over it and still join clips 1 and 2.
    parked->ple_Flags2 |= PLE2_PARKED;
    // Names a junction by the index of its earlier clip. An object that is not one of the clips,
    // such as the parked one, would show up as 6.
    const auto junctions = [&](PlayListEntry* first, PlayListEntry* last, int32_t every) {
        std::vector<int> at;
        for (const SeriesJunction& j : PlanTransitionSeries(first, last, every, file.c_str(), 3000, 700)) {
            at.push_back(int(std::find(clips.begin(), clips.end(), j.object) - clips.begin()));
            EXPECT_EQ(j.transition.type, CTransitionInfo::kThreeDSeries);
            EXPECT_EQ(j.transition.file, file);
            EXPECT_EQ(j.transition.length, 3000);
            EXPECT_EQ(j.staticLength, 700);
        }
        return at;
    };
    EXPECT_EQ(junctions(clips[0], clips[5], 1), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(junctions(clips[0], clips[5], 2), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(junctions(clips[1], clips[4], 2), (std::vector<int>{1, 3})) << "counted from the run's first";
    // The first junction counts even when the step is longer than the run.
    EXPECT_EQ(junctions(clips[0], clips[5], 10), (std::vector<int>{0}));
    EXPECT_TRUE(junctions(clips[3], clips[3], 1).empty()) << "one object: no junction";
    EXPECT_TRUE(junctions(clips[4], clips[1], 1).empty()) << "a last that does not follow";
    // A step of 0 gives an empty plan.
    EXPECT_TRUE(junctions(clips[0], clips[5], 0).empty());
    EXPECT_TRUE(junctions(nullptr, clips[5], 1).empty());

    // 0 means accepted with nothing laid, although the plan for these arguments has three
    // junctions; -1 below means refused.
    EXPECT_EQ(ApplyTransitionSeries(clips[0], clips[5], 2, file.c_str(), 3000, 700, SERIES_OVER_RUN), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(clips[i]->ple_StartZeit, i * 10000) << "no junction changed";
    EXPECT_EQ(GetFollowingTransition(clips[1]), parked);
    EXPECT_EQ(ApplyTransitionSeries(clips[0], clips[5], 2, file.c_str(), 3000, 700, 1), -1) << "another mode";
    // The file exists, so the refusal comes from its extension.
    const std::string notSeries = Write("Cube.M3D", "");
    EXPECT_EQ(ApplyTransitionSeries(clips[0], clips[5], 2, notSeries.c_str(), 3000, 700, SERIES_OVER_RUN), -1);
}

} // namespace
