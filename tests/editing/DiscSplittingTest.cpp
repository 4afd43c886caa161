/*
 * Checks how a movie too large for one disc is cut into several numbered movies, each saved in a
 * disc project of its own. The fixture provides a movie of ten equal objects and a size estimate
 * that grows with movie length, so the expected cuts can be worked out by hand. Movies made by the
 * split arrive through the CreateMovieDocument hook, which collects them in made. One test splits
 * 1500 MB over three discs, and the other covers the cases where nothing is cut.
 */
#include "EditingFixture.h"

#include "editing/DiscSplitting.h"

#include "editing/EditingServices.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "projectfiles/DiscProjectReader.h"
#include "projectfiles/DiscSplit.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "listeners/DiscServices.h"

#include <filesystem>

namespace editing {
namespace {

// Bytes on the disc per sample of movie length: 1,000,000 samples make
// 1500 MB.
constexpr int64_t kBytesPerThousandSamples = 1572864;

class DiscSplittingTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        disc = std::make_unique<DiscProjectStandIn>("Trip.MFI", work);
        movie = std::make_unique<ArrangementBuilder>(1);
        RenameProjekt(movie->vip, "Holiday.MVM");
        std::snprintf(movie->vip->pi_DirName, MODEL_NAME_LEN, "%s/", work.c_str());
        // Ten objects of 100,000 samples end to end give a movie of 1,000,000 samples.
        for (int32_t i = 0; i < 10; ++i)
            movie->Add(0, i * 100000, (i + 1) * 100000);
        movie->vip->pi_Size = 1000000;
        // The views keep the drawn ends of objects in step with their ends.
        GetViewServices().UpdateTrackOverlaps = [](ProjektInfo*, SampleInfo* track) {
            for (PlayListEntry* o : ObjectsOf(track))
                o->ple_TempEndZeit = o->ple_EndZeit;
        };
        current = movie->vip;
        currentDisc = disc->vip;
        // made is static and would otherwise still hold the previous test's projects.
        made.clear();
        GetMainFrameServices().GetCurrentProject = [] { return current; };
        GetDiscServices().GetCurrentDiscProject = [] { return currentDisc; };
        // Measured anew from the current end, so a shortened movie also gets smaller on disc. The
        // product needs 64 bits: 1,000,000 * 1,572,864 / 1000 is 1,572,864,000 bytes, or 1500 MB.
        GetDiscServices().EstimateMovieSizeOnDisc = [](ProjektInfo* p) {
            return int64_t(GetProjektEnd(p, false)) * kBytesPerThousandSamples / 1000;
        };
        GetDocumentServices().CreateMovieDocument = [](const NewProjektParams* params) {
            // CreateProjekt takes a pointer it may write through, while the hook receives its
            // parameters as const.
            NewProjektParams copy = *params;
            ProjektInfo* p = CreateProjekt(&copy, 0);
            // The project's own address serves as a view that is merely not null.
            p->pi_View = p; // shown
            made.push_back(p);
            return p;
        };
    }
    void TearDown() override
    {
        for (ProjektInfo* p : made)
            p->pi_View = nullptr;
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetDiscServices().GetCurrentDiscProject = nullptr;
        GetDiscServices().EstimateMovieSizeOnDisc = nullptr;
        GetDocumentServices().CreateMovieDocument = nullptr;
        GetViewServices().UpdateTrackOverlaps = nullptr;
        movie.reset();
        disc.reset();
        EditingTest::TearDown();
    }

    std::unique_ptr<DiscProjectStandIn> disc;
    std::unique_ptr<ArrangementBuilder> movie;
    static inline ProjektInfo* current = nullptr;
    static inline ProjektInfo* currentDisc = nullptr;
    static inline std::vector<ProjektInfo*> made;
};

TEST_F(DiscSplittingTest, AMovieTooLargeForOneDiscIsCutIntoNumberedDiscProjects)
{
    ASSERT_EQ(SplitIntoDiscs(disc->vip, "Trip_disc", true, 28, 650), 1);
    // 1500 MB on 580 usable MB: the first cut at 38 % of the end, the 930 MB
    // rest at 62 % of its end, and 353 MB left for the third disc.
    ASSERT_EQ(made.size(), 2u);
    // 580 of 1500 MB is 38.6 %, rounded down to 38 %, so the cut falls at 380,000 of 1,000,000
    // samples.
    EXPECT_EQ(GetProjektEnd(movie->vip, false), 380000);
    // 380,000 lies inside the fourth object, which spans 300,000 to 400,000. Its last 20,000
    // samples open the second part and still play 80,000 to 100,000 of their source.
    EXPECT_EQ(Rows(made[0]).front(), (ObjectRow{0, 0, 20000, 80000, 100000}));
    // The remaining 620,000 samples take 930 MB. 580 of these is 62 %, which gives 384,400 and
    // leaves 235,600 for the third part.
    EXPECT_EQ(GetProjektEnd(made[0], false), 384400);
    EXPECT_EQ(GetProjektEnd(made[1], false), 235600);
    const std::vector<ProjektInfo*> parts{movie->vip, made[0], made[1]};
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string name = "Trip_disc" + std::to_string(i + 1);
        EXPECT_EQ(std::string(parts[i]->pi_FileName), name + ".MVM");
        EXPECT_EQ(parts[i]->RangeInfo.ri_Right, GetProjektEnd(parts[i], false)) << name;
        EXPECT_EQ(parts[i]->pi_ExtraFlags & PI_EXTRA_NOT_ON_DISC, 0) << name;
        // Each disc project holds its part alone.
        std::vector<VipInformation> movies;
        ListDiscProjectMovies((work + "/" + name + ".MFI").c_str(), &movies, DISC_LIST_MOVIES);
        ASSERT_EQ(movies.size(), 1u) << name;
        EXPECT_STREQ(movies[0].header.fileName, (name + ".MVM").c_str());
    }
    // The parts remember the movie they were cut from (named as the first
    // part before the first cut).
    EXPECT_EQ(GetSplitOrigin(made[0]), work + "/Trip_disc1.MVM");
    EXPECT_EQ(GetSplitOrigin(made[1]), work + "/Trip_disc1.MVM");
    EXPECT_EQ(GetSplitPartNumber(made[0]), 1);
    EXPECT_EQ(GetSplitPartNumber(made[1]), 2);
    // The path is matched without regard to case, and 3 follows the highest number in use, 2. A
    // movie nothing was cut from starts at 1.
    EXPECT_EQ(GetNextSplitPartNumber(work + "/TRIP_DISC1.MVM"), 3);
    EXPECT_EQ(GetNextSplitPartNumber(work + "/Holiday.MVM"), 1);
    // The cut span stays named in the movie it was cut from.
    RangeListEntry* range = FirstEntry<RangeListEntry>(&movie->vip->pi_RangeList);
    ASSERT_NE(range, nullptr);
    uint8_t record[SPLIT_COUNT_RECORD_SIZE] = {};
    // The record begins with its own size, low byte first. The count is returned in byte 4.
    record[0] = SPLIT_COUNT_RECORD_SIZE & 0xFF;
    record[1] = SPLIT_COUNT_RECORD_SIZE >> 8;
    EXPECT_TRUE(CountSplitDiscProjects(record, work, "Trip.MFI"));
    EXPECT_EQ(record[4], 3);
}

TEST_F(DiscSplittingTest, AMovieThatFitsStaysWholeAndNoDiscProjectIsWritten)
{
    // Replaces the fixture's estimate with a fixed 500 MB, below the 580 MB usable on a disc.
    GetDiscServices().EstimateMovieSizeOnDisc = [](ProjektInfo*) { return int64_t(500) * 1048576; };
    // A second movie in memory, to show that an attempt without a cut takes no other movie off the
    // disc.
    ArrangementBuilder other(1);
    EXPECT_EQ(SplitProjectForDiscs(true, 28, 650), 0);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(Rows(movie->vip).size(), 10u);
    EXPECT_EQ(other.vip->pi_ExtraFlags & PI_EXTRA_NOT_ON_DISC, 0); // still on the disc
    EXPECT_TRUE(std::filesystem::exists(work + "/Trip.MFI"));      // saved before the attempt
    EXPECT_FALSE(std::filesystem::exists(work + "/Trip_disc1.MFI"));
    // Without a current disc project the call also returns 0, the same result as for a movie that
    // fits.
    currentDisc = nullptr;
    EXPECT_EQ(SplitProjectForDiscs(true, 28, 650), 0);
}

} // namespace
} // namespace editing
