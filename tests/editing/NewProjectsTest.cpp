/*
 * Checks how a new movie gets its parameters, from the settings or from an existing project, and
 * how it is finished once created. Settings come from a map, and the window, disc and mixer
 * services are replaced by small functions that record their calls. The services are shared by the
 * whole process, so what a test installs is taken out again afterwards. A movie's road is followed
 * in the order of the program: fill in parameters, create the project, apply display options, set
 * it up.
 */
#include "EditingFixture.h"

#include "editing/NewProjects.h"

#include "editing/EditingServices.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Undo.h"
#include "model/TimeFormats.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "audio/EditingServices.h"
#include "core/SettingsServices.h"
#include "listeners/MixerServices.h"
#include "listeners/DiscServices.h"

#include <map>

namespace editing {
namespace {

// Program settings of [Project] read from a map.
std::map<std::string, int32_t> g_settings;
// Stands in for the program's settings reader. A key missing from the map, or any section but
// "Project", gives the caller's fallback, so unset keys show the built-in defaults.
int32_t SettingFromMap(const char* section, const char* key, int32_t fallback)
{
    const auto it = g_settings.find(key);
    return std::string(section) == "Project" && it != g_settings.end() ? it->second : fallback;
}

class NewProjectsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        g_settings.clear();
        GetSettingsServices().GetProgramSetting = SettingFromMap;
    }
    void TearDown() override
    {
        // Put back to null so that later tests do not read this map or a folder function of this
        // class; GetWorkFolder is cleared here although the tests install it themselves.
        GetSettingsServices().GetProgramSetting = nullptr;
        GetSettingsServices().GetWorkFolder = nullptr;
        EditingTest::TearDown();
    }
};

TEST_F(NewProjectsTest, DefaultParametersMakeAMovieOfTheDefaultLayout)
{
    g_settings = {{"TrackNumber", 2}, {"SampleRate", 44100}};
    GetSettingsServices().GetWorkFolder = [](int number, char* out, int size) {
        // Folder 1 is the one expected for movies; asking for any other number would give
        // "/other/" and fail the comparison below.
        std::snprintf(out, size, "%s", number == 1 ? "/movies/" : "/other/");
    };
    NewMovieParams defaults;
    InitNewProjektParamsForVip(defaults);
    EXPECT_EQ(defaults.name, std::string(SampleBase->sb_DefaultProjektName) + ".MVM");
    EXPECT_STREQ(defaults.params.npp_Folder, "/movies/");
    EXPECT_EQ(defaults.trackMode, 8);
    EXPECT_EQ(defaults.params.npp_TrackCount, 16);
    // Eight seconds at the rate from the settings, 352800 samples, so the length has to follow
    // SampleRate.
    EXPECT_EQ(defaults.params.nsp_Length, 8 * 44100);
    EXPECT_EQ(defaults.params.nsp_Bits, 16);

    // The folder above is invented, so it is emptied before a project is really created.
    defaults.params.npp_Folder = "";
    ProjektInfo* movie = CreateProjekt(&defaults.params, 0);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->pi_SampleInfoCount, 16);
    // The track mode lies outside the parameters CreateProjekt receives, so it is written into the
    // project by hand for the copy below to find.
    movie->pi_NewProjectKind = defaults.trackMode;

    // A project made like it keeps its rate, tracks, layout, tempo and name.
    movie->pi_BPM = 97.0;
    movie->pi_Size = 12345;
    NewMovieParams like;
    NewProjektParamsFromProject(like, movie);
    EXPECT_EQ(like.params.npp_SampleRate, 44100);
    EXPECT_EQ(like.params.npp_TrackCount, 16);
    EXPECT_EQ(like.trackMode, 8);
    EXPECT_EQ(like.params.npp_Tempo, 97.0);
    EXPECT_EQ(like.params.nsp_Length, 12345);
    EXPECT_EQ(like.name, movie->pi_FileName);
    DeleteProjekt(movie);
}

TEST_F(NewProjectsTest, ANewMovieBesideALoadedOneOfItsNameIsNumbered)
{
    GetSettingsServices().GetWorkFolder = [](int, char* out, int size) { std::snprintf(out, size, "/movies/"); };
    NewMovieParams defaults;
    InitNewProjektParamsForVip(defaults);
    ProjektInfo* first = CreateProjekt(&defaults.params, 0);
    ASSERT_NE(first, nullptr);
    NewMovieParams next;
    // The first movie is still loaded and has the default name, so this one must become " - 02".
    InitNewProjektParamsForVip(next);
    EXPECT_EQ(next.name, std::string(SampleBase->sb_DefaultProjektName) + " - 02.MVM");
    // The name in the parameters must be the numbered one as well, since that is what
    // CreateProjekt gets.
    EXPECT_STREQ(next.params.npp_Name, next.name.c_str());
    DeleteProjekt(first);
}

TEST_F(NewProjectsTest, AWaveProjectPassesOnItsFirstSample)
{
    ProjektInfo* wave = FilledWaveProjekt("voice.HDP", 1000, 1);
    ASSERT_NE(wave, nullptr);
    SampleInfo* sample = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);
    // Set to show that it is held back: the new sample's flags equal the old ones without this
    // bit.
    sample->si_MediaFlags |= MF_NO_OWN_FILE;
    NewMovieParams like;
    NewProjektParamsFromProject(like, wave);
    EXPECT_EQ(like.params.npp_Kind, PROJEKT_KIND_WAVE);
    EXPECT_EQ(like.params.nsp_Length, sample->si_Size);
    EXPECT_EQ(like.params.nsp_MediaFlags, sample->si_MediaFlags & ~MF_NO_OWN_FILE);
    EXPECT_STREQ(like.params.nsp_FileName, sample->si_Extension->fsi_Name);
    EXPECT_EQ(like.params.npp_CreationFlags & 0x10, 0u);
    // The same sample as MIDI: bit 0x10 of the creation flags must now be set, where it was clear
    // before.
    sample->si_MediaFlags |= MF_MIDI;
    NewProjektParamsFromProject(like, wave);
    EXPECT_EQ(like.params.npp_CreationFlags & 0x10, 0x10u);
    // The flags put on by hand are taken off again before the fixture clears up the project.
    sample->si_MediaFlags &= ~(MF_MIDI | MF_NO_OWN_FILE);
}

TEST_F(NewProjectsTest, OptionWordSetsViewSnapAndTimeUnit)
{
    // A word of 0 leaves the preset snap mode 7 and gives time unit mode 1. The three bits of the
    // second row together switch on the multi-line view, the display word, the raster and snap
    // mode 1. Bit 0x20 alone changes nothing but the time unit, to mode 6.
    const struct {
        int32_t option;
        int32_t multiLine, displayWord, rasterOn, snapMode;
        uint32_t flags;
        int32_t timeUnitMode;
    } cases[] = {
        {0, 0, 0, 0, 7, 0, 1},
        {0x40 | 0x80 | 0x100, 1, 1, 1, 1, 0, 1},
        {0x200 | 0x400 | 0x4 | 0x10, 0, 0, 0, 7, 0xC0, 12},
        {0x20, 0, 0, 0, 7, 0, 6},
    };
    for (const auto& c : cases) {
        ArrangementBuilder movie(1);
        movie.vip->pi_MultiLineView = 0;
        // A preset that the options do not produce in these rows, so a result of 7 means the snap
        // mode was left alone.
        movie.vip->pi_SnapMode = 7;
        movie.vip->pi_Flags = 0;
        g_settings["NewProjDlgFlags"] = c.option;
        ApplyNewProjectDisplayOptions(movie.vip);
        EXPECT_EQ(movie.vip->pi_MultiLineView, c.multiLine) << c.option;
        EXPECT_EQ(movie.vip->pi_ProjectViewWords[0], c.displayWord) << c.option;
        EXPECT_EQ(movie.vip->pi_RasterOn, c.rasterOn) << c.option;
        EXPECT_EQ(movie.vip->pi_SnapMode, c.snapMode) << c.option;
        EXPECT_EQ(movie.vip->pi_Flags, c.flags) << c.option;
        // The expected unit is worked out by the model's own function on a second movie, so no
        // unit values are written down here.
        ArrangementBuilder reference(1);
        SetProjektTimeUnitFromMode(reference.vip, c.timeUnitMode);
        EXPECT_EQ(movie.vip->pi_TimeUnit, reference.vip->pi_TimeUnit) << c.option;
    }
}

TEST_F(NewProjectsTest, ANewMovieGetsItsMarkersGridUndoCopyAndDisc)
{
    // Static, so that the lambdas can reach it without a capture; it is emptied first because it
    // outlives the test.
    static std::vector<std::string> calls;
    calls.clear();
    GetDocumentServices().TileDocumentWindows = [] { calls.push_back("tile"); };
    GetMainFrameServices().ReapplyWindowLayout = [] { calls.push_back("layout"); };
    GetDiscServices().DiscMakerAddMovie = [](ProjektInfo*) { calls.push_back("disc"); };
    GetMixerServices().SyncMixSwitch = [](ProjektInfo*) { calls.push_back("mix"); };

    ArrangementBuilder current(1), movie(4);
    // The draw mode is handed on from the current movie to the new one, as checked below.
    current.vip->pi_DrawMode = 2;
    movie.vip->pi_Size = 160000;
    SetUpNewMovie(movie.vip, current.vip, 4, FNP_ADD_TO_DISC); // layout 4 arms the first track only
    EXPECT_EQ(movie.vip->pi_DrawMode, 2);
    EXPECT_EQ(movie.vip->pi_ViewCount, 1);
    EXPECT_EQ(movie.vip->pi_RasterOn, 1);
    EXPECT_EQ(movie.vip->pi_SnapMode, 2);
    EXPECT_EQ(movie.vip->pi_GridLength, 10000.0);
    EXPECT_EQ(movie.vip->RangeInfo.ri_Left, 0);
    EXPECT_EQ(movie.vip->RangeInfo.ri_Right, 160000);
    EXPECT_EQ(movie.vip->pi_UndoPICount, 1);
    // An edit undone leaves the untouched movie unchanged.
    MarkProjektChanged(movie.vip, __FILE__, __LINE__);
    // The order counts: a change is marked, its undo copy made and undone, and then the step
    // counted. The change count must end at 0, as if nothing had been edited.
    CreateUndoProjekt(movie.vip);
    (void)UndoProjekt(movie.vip);
    CountUndoStep(movie.vip);
    EXPECT_EQ(movie.vip->pi_ChangeCount, 0);
    EXPECT_EQ(movie.vip->pi_NewProjectKind, 4);
    EXPECT_EQ(movie.Track(0)->si_Flags & SI_TRACK_ARMED, SI_TRACK_ARMED);
    EXPECT_EQ(movie.Track(1)->si_Flags & SI_TRACK_ARMED, 0u);
    // Comparing the whole list checks the order of the calls too, not just that they happened.
    EXPECT_EQ(calls, (std::vector<std::string>{"tile", "layout", "disc", "mix"}));

    // Without markers, without the disc, alone on screen; nothing but the
    // event when no movie is shown.
    calls.clear();
    // Taking the view away makes a movie count as not shown. With both others hidden the new one
    // is alone, and the tiling drops out of the calls.
    current.vip->pi_View = nullptr;
    movie.vip->pi_View = nullptr;
    ArrangementBuilder alone(1);
    alone.vip->pi_Size = 500;
    FinishNewProject(alone.vip, FNP_NO_MARKERS);
    // The length is 500, yet without markers the range stays at 0 instead of reaching to the end.
    EXPECT_EQ(alone.vip->RangeInfo.ri_Right, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"layout", "mix"}));
    alone.vip->pi_View = nullptr;
    calls.clear();
    FinishNewProject(alone.vip, 0);
    EXPECT_TRUE(calls.empty());
    // The undo copy is made even for a movie that is not shown, although no service is called.
    EXPECT_EQ(alone.vip->pi_UndoPICount, 1);
    movie.vip->pi_View = &movie;
    // TearDown does not know these four services, so they are cleared here; otherwise later tests
    // would go on calling the lambdas above.
    GetDocumentServices().TileDocumentWindows = GetMainFrameServices().ReapplyWindowLayout = nullptr;
    GetDiscServices().DiscMakerAddMovie = GetMixerServices().SyncMixSwitch = nullptr;
}

} // namespace
} // namespace editing
