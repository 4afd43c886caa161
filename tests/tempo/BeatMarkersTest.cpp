/*
 * Tests how beat markers are counted, deleted, moved and handed on around a time stretch, on
 * projects built in memory without audio. Markers live in two lists, the named marker list and the
 * DSP marker list, and a word in the project decides which of them takes its beats. The tests fill
 * a project, call the functions under test and read the lists back in list order, so the order is
 * checked too. Beats for a stream are collected in a plain vector instead, through the installed
 * service or directly.
 */
#include "tempo/BeatMarkers.h"

#include "audio/TempoServices.h"
#include "core/List.h"
#include "model/Markers.h"
#include "model/SmallRecords.h"
#include "tempo/TempoPitchCall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A wave project with its marker and DSP marker lists.
struct MarkedProject {
    // The lists have to be set up before a marker is added. The size is only a number here: no
    // sample data stands behind it.
    explicit MarkedProject(int32_t size)
    {
        NewList(&project.pi_CursorList, &project.pi_CursorCount);
        NewList(&project.pi_DspMarkerList, &project.pi_DspMarkerCount);
        project.pi_Kind = PROJEKT_KIND_WAVE;
        project.pi_Size = size;
    }
    ~MarkedProject()
    {
        FreeCursorList(&project.pi_CursorList, &project.pi_CursorCount);
        FreeDspMarkerList(&project.pi_DspMarkerList, &project.pi_DspMarkerCount);
    }
    // A copy would point at the same list entries, and both destructors would free them.
    MarkedProject(const MarkedProject&) = delete;
    MarkedProject& operator=(const MarkedProject&) = delete;

    // Gives the marker the beat type whatever its name, so "Verse" and "Bar" differ from a beat by
    // name alone. A failed assertion ends only this helper, not the test.
    void Mark(int32_t position, const char* name)
    {
        MarkerPlacement placement;
        placement.mp_Position = placement.mp_Position2 = position;
        placement.mp_Name = name;
        ASSERT_TRUE(NewCursorEntry(&project, MARKER_BEAT, &placement, nullptr));
    }
    void MarkEvery(int32_t spacing, int32_t from = 0)
    {
        for (int32_t p = from; p < project.pi_Size; p += spacing)
            Mark(p, "Beat");
    }
    std::vector<std::pair<int32_t, std::string>> Markers()
    {
        std::vector<std::pair<int32_t, std::string>> v;
        for (auto* m = FirstEntry<MarkerListEntry>(&project.pi_CursorList); m; m = NextEntry(m))
            v.emplace_back(m->mle_StartSample, m->mle_Name);
        return v;
    }
    std::vector<uint32_t> DspPositions()
    {
        std::vector<uint32_t> v;
        for (auto* d = FirstEntry<DspMarkerEntry>(&project.pi_DspMarkerList); d; d = NextEntry(d))
            v.push_back(d->dm_Position);
        return v;
    }

    ProjektInfo project{};
};

} // namespace

// The count compares the whole name in any case; deletion by name takes
// every name holding "Beat" as written.
TEST(BeatMarkers, NamesCountWholeInAnyCaseAndDeleteByTheirPart)
{
    MarkedProject p(100000);
    p.Mark(100, "Beat");
    p.Mark(200, "BEAT");
    p.Mark(300, "beat");
    p.Mark(400, "Beat 2");
    EXPECT_EQ(CountBeatMarkers(&p.project, 0), 3);
    EXPECT_TRUE(HasBeatMarkers(&p.project, 3, 0));
    EXPECT_FALSE(HasBeatMarkers(&p.project, 4, 0));
    EXPECT_EQ(CountBeatMarkers(&p.project, 1), 0);
    // A marker named otherwise has the beat type too; "Downbeat" holds no
    // "Beat" as written and stays.
    ASSERT_TRUE(AddNamedMarker(&p.project, 500, "Downbeat"));
    int32_t downbeatType = -1;
    for (auto* m = FirstEntry<MarkerListEntry>(&p.project.pi_CursorList); m; m = NextEntry(m))
        if (std::string(m->mle_Name) == "Downbeat")
            downbeatType = m->mle_Type;
    EXPECT_EQ(downbeatType, MARKER_BEAT);
    EXPECT_FALSE(AddNamedMarker(nullptr, 500, "Downbeat"));
    // The range spans the project, so only the names decide: "Beat" at 100 and "Beat 2" at 400 go,
    // while "BEAT", "beat" and "Downbeat" lack the exact letters.
    DeleteBeatMarkers(&p.project, 0, 100000, true, kBeatsInMarkerList);
    const std::vector<std::pair<int32_t, std::string>> left{{200, "BEAT"}, {300, "beat"}, {500, "Downbeat"}};
    EXPECT_EQ(p.Markers(), left);
}

// A project whose time-stretch word asks for it keeps its beats as sorted
// DSP markers.
TEST(BeatMarkers, TheTimeStretchWordSendsBeatsToTheDspMarkers)
{
    MarkedProject p(100000);
    p.project.pi_Pako.pako_TsAlgoInfo = 0x400;
    for (int32_t at : {3000, 1000, 2000})
        ASSERT_TRUE(AddProjectBeatMarker(&p.project, at, kBeatsInMarkerList | kDspBeatBit));
    // Carries no beat bit, so it joins the DSP markers but not their beat count, which stays 3 of
    // the 4.
    ASSERT_TRUE(AddProjectBeatMarker(&p.project, 2500, 0x8));
    EXPECT_TRUE(p.Markers().empty());
    EXPECT_EQ(p.DspPositions(), (std::vector<uint32_t>{1000, 2000, 2500, 3000}));
    EXPECT_EQ(CountDspBeatMarkers(&p.project), 3);
    EXPECT_TRUE(HasDspBeatMarkers(&p.project, 3));
    // Only the DSP markers that share a bit with the flags go.
    DeleteBeatMarkers(&p.project, 1500, 3000, true, kDspBeatBit);
    // Both 2000 and the range's very end, 3000, are gone. 2500 lies inside but has only the 0x8
    // flag, and 1000 lies before the range.
    EXPECT_EQ(p.DspPositions(), (std::vector<uint32_t>{1000, 2500}));
    p.project.pi_Pako.pako_TsAlgoInfo = 0;
    ASSERT_TRUE(AddProjectBeatMarker(&p.project, 5000, kBeatsInMarkerList));
    EXPECT_EQ(p.Markers(), (std::vector<std::pair<int32_t, std::string>>{{5000, "Beat"}}));
}

TEST(BeatMarkers, RegularMarkersMayDriveTheBeatStretch)
{
    struct Case {
        int32_t spacing;
        int32_t gapAt; // a marker left out there, 0: none
        bool strict, regular;
    } const cases[] = {{22050, 0, false, true},      {22050, 0, true, true},  {40000, 0, false, true},
                       {40000, 0, true, false},      {6000, 0, false, false}, {25000, 100000, false, true},
                       {25001, 100010, false, false}};
    for (const Case& c : cases) {
        MarkedProject source(1000000), target(1000000);
        // The gap is rounded down to a marker: 100010 with a spacing of 25001 leaves out 100004,
        // and the hole of 50002 is refused, where 25000 makes one of 50000 that passes. With gapAt
        // 0 the second condition keeps the marker at 0.
        for (int32_t p = 0; p < 1000000; p += c.spacing)
            if (p != c.gapAt - c.gapAt % c.spacing || c.gapAt == 0)
                target.Mark(p, "Beat");
        EXPECT_EQ(CheckRegularBeatMarkers(&source.project, &target.project, c.strict), c.regular)
            << c.spacing << " " << c.gapAt << " " << c.strict;
    }
    MarkedProject source(100000), empty(100000);
    EXPECT_FALSE(CheckRegularBeatMarkers(&source.project, &empty.project, false));
}

TEST(BeatMarkers, AStretchMovesTheMarkersByItsFactor)
{
    for (double factor : {2.0, 1.0}) {
        MarkedProject p(40000);
        p.Mark(1000, "Beat");
        p.Mark(3000, "Bar");
        p.Mark(60000, "Beat"); // beyond the length: only the offset, and once
        p.Mark(-10, "Beat");   // not taken, and left
        auto dsp = [&](uint32_t at, uint32_t status) {
            DspMarkerEntry* d = CreateDspMarkerEntry(__FILE__, __LINE__);
            d->dm_Position = at;
            d->dm_Status = status;
            ASSERT_TRUE(InsertDspMarkerSorted(&p.project, d));
        };
        dsp(500, 0x2);
        dsp(700, 0x4);
        TransferBeatMarkersAfterStretch(&p.project, factor, 0);
        const auto at = [&](int32_t g) { return static_cast<int32_t>(g * factor); };
        // At factor 2 the marks move to 2000 and 6000, at factor 1 they stay; either way "Bar"
        // comes out as "Beat".
        const std::vector<std::pair<int32_t, std::string>> moved{
            {-10, "Beat"}, {at(1000), "Beat"}, {at(3000), "Beat"}, {60000, "Beat"}};
        EXPECT_EQ(p.Markers(), moved) << factor;
        // The entry with status 0x4 stays at 700. At factor 2 the other goes from 500 to 1000 and
        // remains ahead of it: the list is not sorted again.
        EXPECT_EQ(p.DspPositions(), (std::vector<uint32_t>{static_cast<uint32_t>(at(500)), 700})) << factor;
    }
}

// The service hands an object's source beats to its stream: those of the
// source range at their output places.
TEST(BeatMarkers, TheSourceBeatsOfARangeTravelWithTheStream)
{
    InstallTempoServices();
    MarkedProject source(200000);
    // Beats at 1000, 23050, 45100, 67150 and on; the three from 23050 lie between 20000 and 70000.
    // "Verse" lies there too and is left out for its name.
    source.MarkEvery(22050, 1000);
    source.Mark(50000, "Verse");
    std::vector<StreamMarker> markers;
    GetTempoServices().CopySourceBeatMarkers(&source.project, 20000, 70000, 5000, markers);
    ASSERT_EQ(markers.size(), 3u);
    // The range's start is taken off and the output start added: 23050 becomes 8050, 67150 becomes
    // 52150.
    EXPECT_EQ(markers[0].position, 23050 - 20000 + 5000);
    EXPECT_EQ(markers[2].position, 67150 - 20000 + 5000);
    EXPECT_STREQ(markers[0].name, "Beat");
    EXPECT_EQ(markers[0].value, -1);
    // Beats kept as DSP markers stay with the project.
    source.project.pi_Pako.pako_TsAlgoInfo = 0x400;
    markers.clear();
    GetTempoServices().CopySourceBeatMarkers(&source.project, 20000, 70000, 5000, markers);
    EXPECT_TRUE(markers.empty());
    RemoveTempoServices();
}

TEST(BeatMarkers, StreamMarkersAreBeatsUnlessNamedWithTheirNamesCutTo29)
{
    std::vector<StreamMarker> markers;
    bool cut = false;
    EXPECT_STREQ(AddBeatMarker(markers, 100, nullptr, -1, cut).name, "Beat");
    EXPECT_FALSE(cut);
    // The reference is read before the next call, as a growing vector may move its elements.
    const StreamMarker& hint = AddBeatMarker(markers, 200, "Tempo_BPM_W_128.5", -2, cut);
    EXPECT_EQ(hint.value, -2); // read by the engine
    EXPECT_EQ(AddBeatMarker(markers, 300, "Beat", 4000, cut).value, 4000);
    EXPECT_EQ(AddBeatMarker(markers, 400, "Beat", -7, cut).value, -1);
    EXPECT_FALSE(cut);
    const std::string longName(31, 'x');
    EXPECT_EQ(std::string(AddBeatMarker(markers, 500, longName.c_str(), -1, cut).name), std::string(29, 'x'));
    EXPECT_TRUE(cut);
    EXPECT_EQ(std::string(AddBeatMarker(markers, 600, std::string(29, 'y').c_str(), -1, cut).name).size(), 29u);
    ASSERT_EQ(markers.size(), 6u);
    EXPECT_EQ(markers[1].position, 200);
}

// The positions kept across a stretch come back as "Beat" markers.
TEST(BeatMarkers, SavedPositionsComeBackAsBeats)
{
    MarkedProject p(100000);
    std::vector<int32_t> saved;
    EXPECT_FALSE(SaveMarkerPositions(&p.project, saved));
    p.Mark(1000, "Verse");
    p.Mark(5000, "Beat");
    ASSERT_TRUE(SaveMarkerPositions(&p.project, saved));
    EXPECT_EQ(saved, (std::vector<int32_t>{1000, 5000}));
    // Added after the saving, so restoring has to remove it. Only positions were saved, which is
    // why "Verse" returns as "Beat".
    p.Mark(7000, "Beat");
    RestoreBeatMarkers(&p.project, 100000, saved);
    EXPECT_EQ(p.Markers(), (std::vector<std::pair<int32_t, std::string>>{{1000, "Beat"}, {5000, "Beat"}}));
}

TEST(BeatMarkers, TheEngineGetsThePositionsInsideTheSourceAndItsLength)
{
    MarkedProject p(100000);
    p.Mark(-5, "Beat");
    p.Mark(1000, "Beat");
    p.Mark(2000, "Beat");
    p.Mark(150000, "Beat");
    // -5 and 150000 lie outside the source and are dropped. Behind the two positions left come the
    // length, two zeros and the length again.
    EXPECT_EQ(MarkerPositionsForEngine(&p.project, 100000), (std::vector<int32_t>{1000, 2000, 100000, 0, 0, 100000}));
    EXPECT_TRUE(MarkerPositionsForEngine(nullptr, 100000).empty());
}

TEST(BeatMarkers, MarkersFarApartAreUsableOnlyForTheFirstPassKinds)
{
    MarkedProject far(400000), near(400000);
    // The first marker lies one spacing in, not at 0, so the start has a gap as wide as the
    // others: 120000 for one project, 90000 for the other.
    far.MarkEvery(120000, 120000);
    near.MarkEvery(90000, 90000);
    for (int32_t kind : {0, 1, 2, 3, 4, 6}) {
        EXPECT_EQ(MarkersUsable(&far.project, 400000, kind), kind >= 1 && kind <= 3) << kind;
        EXPECT_TRUE(MarkersUsable(&near.project, 400000, kind)) << kind;
    }
    MarkedProject none(400000);
    // Kind 4 accepted the closer markers above, so the refusal here comes from having none.
    EXPECT_FALSE(MarkersUsable(&none.project, 400000, 4));
}
