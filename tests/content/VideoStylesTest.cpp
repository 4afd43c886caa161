// The video style wizard's shipped styles, read where the program's
// settings put the style root and the style music in the copy beside the
// program: the wizard's list shows all six in their order, and each style
// run on a movie of three pictures opens it with its title, puts its
// effects on every picture, joins them with its transition, closes it with
// its title and lays its music under it; a styled movie of real pictures
// saves and loads back as it was.
#include "ArrangementBuilder.h"
#include "AutomaticStyleRun.h"
#include "ContentFixture.h"

#include "content/VideoStyleSet.h"
#include "editing/AddFile.h"
#include "editing/WaveProjektObjects.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "model/EffectValues.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "shell/SaveSampleBase.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/StyleQueries.h"
#include "stylewizard/StyleRun.h"
#include "video/TransitionInfo.h"

#include <cstring>

namespace {

namespace fs = std::filesystem;

// The movies' sample rate. Times in this file are counted in samples, so five seconds are 240000.
constexpr int32_t kRate = 48000;
constexpr int32_t kPictureSamples = 5 * kRate;
// The expected object counts are built from this, including in the save test, whose list of three
// colours has to keep the same number.
constexpr int kPictures = 3;

// Fixture that fills the program's style list from the shipped folders and offers a movie to run
// styles on. A test chooses a style by name, passes it to Run, then gives the resulting state to
// ApplyStyle.
class ShippedVideoStyles : public ContentTest {
protected:
    // Both folder settings are filled before the scan, which takes its root from GetStyleRoot. The
    // scan is asserted, so a failure here keeps the test body from running against an empty list.
    void SetUp() override
    {
        ContentTest::SetUp();
        // The program's settings of the two folders, with their defaults.
        InitContentPathSetting(manager.get(), programIni.get(), SaveSampleBase.StyleDirectory,
                               (std::string(kShippedVideoStyleFolder) + "/").c_str(), "Paths", "StyleDirectory", false);
        InitContentPathSetting(manager.get(), programIni.get(), SaveSampleBase.AudioDirectoryForStyles,
                               kShippedStyleMusicFolder, "Paths", "AudioDirectoryForStyles", false);
        ASSERT_TRUE(ScanStyleFolders(movie.vip, GetStyleRoot().c_str(), 0));
    }
    // The style list and the two settings outlive the fixture object, so they are emptied here to
    // keep one test's styles from reaching the next.
    void TearDown() override
    {
        FreeAllStyles();
        SaveSampleBase.StyleDirectory[0] = SaveSampleBase.AudioDirectoryForStyles[0] = '\0';
        ContentTest::TearDown();
    }
    // Three pictures one after the other on the first track, as a loaded
    // movie with its undo copy.
    ArrangementBuilder& Movie()
    {
        movie.vip->pi_Periods = kRate;
        movie.vip->pi_FrameRate = 25;
        // Lays the pictures edge to edge at 0 to 240000, 240000 to 480000 and 480000 to 720000,
        // leaving the junctions for the style to fill.
        for (int i = 0; i < kPictures; ++i)
            pictures.push_back(movie.Add(0, i * kPictureSamples, (i + 1) * kPictureSamples, MF_PICTURE));
        (void)CreateUndoProjekt(movie.vip);
        return movie;
    }
    // Only prepares the state of a run; nothing is laid out until the caller hands it to
    // ApplyStyle.
    StyleRunState Run(VideoStyleListEntry* style) { return AutomaticStyleRun(movie.vip, kRate, style); }
    // Every track's objects with their times, media and names.
    static std::string Layout(ProjektInfo* project)
    {
        // A picture on the first five seconds of a track reads as "|0-240000:flags:name ". The bar
        // is written for an empty track too, so the text also tells on which track an object lies.
        std::string shown;
        for (SampleInfo* track : TracksOf(project)) {
            shown += "|";
            for (PlayListEntry* o : ObjectsOf(track))
                shown += std::to_string(o->ple_StartZeit) + "-" + std::to_string(o->ple_EndZeit) + ":" +
                         std::to_string(o->ple_SI ? o->ple_SI->si_MediaFlags : 0) + ":" + o->ple_Name + " ";
        }
        return shown;
    }
    // An object may have no sample info, so the pointer is tested before its flags are read.
    static bool IsPicture(const PlayListEntry* o) { return o->ple_SI && (o->ple_SI->si_MediaFlags & MF_PICTURE); }
    static bool IsTitle(const PlayListEntry* o) { return o->ple_SI && (o->ple_SI->si_MediaFlags & MF_TITLE); }

    ArrangementBuilder movie{6};
    std::vector<PlayListEntry*> pictures;
};

TEST_F(ShippedVideoStyles, TheWizardListsAllSixWithTheirFilesAndMusic)
{
    std::vector<std::string> names;
    std::string current;
    GetSortedStyles(&names, &current, nullptr);
    std::vector<std::string> expected;
    for (const VideoStyleLook& look : kShippedVideoStyles)
        expected.push_back(look.name);
    // Compares the order as well as the names, so the table in VideoStyleSet.h has to be kept in
    // the order the wizard shows.
    EXPECT_EQ(names, expected);
    for (const VideoStyleLook& look : kShippedVideoStyles) {
        SCOPED_TRACE(look.name);
        ASSERT_EQ(ChooseStyleByName(look.name), 1);
        VideoStyleListEntry* style = GetChosenStyle();
        ASSERT_NE(style, nullptr);
        ASSERT_EQ(style->vsle_SoundCount, 1);
        EXPECT_TRUE(fs::is_regular_file(style->vsle_SoundFiles[0])) << style->vsle_SoundFiles[0];
        EXPECT_EQ(fs::path(style->vsle_SoundFiles[0]).parent_path(), Content() / kShippedStyleMusicFolder);
        std::vector<int32_t> types;
        for (const auto& e : style->vsle_Effects) {
            types.push_back(e->vsee_Type);
            // A dot marks the value as a file name, which must then exist in the style's folder.
            // Values without one are passed over here.
            if (std::strchr(e->vsee_Files[0], '.')) {
                const std::string file = JoinStyleValue(style->vsle_Folder, e->vsee_Files[0]);
                EXPECT_TRUE(fs::is_regular_file(file)) << e->vsee_Files[0];
                if (fs::path(file).extension() == ".tfx") {
                    EXPECT_TRUE(IsStyleEffectFile(file.c_str(), 2)) << file;
                }
            }
        }
        // Exactly these four entries in this order; a style with a further effect or a second
        // transition would fail.
        EXPECT_EQ(types, (std::vector<int32_t>{STYLE_INTRO, STYLE_COMBI_EFFECT, STYLE_TRANSITION, STYLE_OUTRO}));
        // Takes the current mark off again before the next style is chosen.
        ClearStyleFlags(VSLE_CURRENT);
    }
}

TEST_F(ShippedVideoStyles, EachMakesItsMovieOfThreePictures)
{
    for (const VideoStyleLook& look : kShippedVideoStyles) {
        SCOPED_TRACE(look.name);
        // The same movie object serves every style, so this relies on the end of the loop having
        // emptied its tracks.
        Movie();
        ClearStyleFlags(VSLE_CURRENT);
        ASSERT_EQ(ChooseStyleByName(look.name), 1);
        StyleRunState run = Run(GetChosenStyle());
        ApplyStyle(run);
        ASSERT_TRUE(run.vsw_RunFlags & VSW_RUN_FINISHED) << run.vsw_StatusText;

        std::vector<PlayListEntry*> first;
        for (PlayListEntry* o : ObjectsOf(movie.Track(0)))
            first.push_back(o);
        // Five objects are expected. The assertion guards the use of front, back and the indices
        // below.
        ASSERT_EQ(first.size(), size_t(kPictures + 2))
            << "opening title, the pictures, closing title " << Layout(movie.vip);
        EXPECT_TRUE(IsTitle(first.front()));
        EXPECT_TRUE(IsTitle(first.back()));
        // Leaves out the first and last objects, which are the titles, and so visits indices 1 to
        // 3.
        for (size_t i = 1; i + 1 < first.size(); ++i) {
            PlayListEntry* o = first[i];
            ASSERT_TRUE(IsPicture(o));
            // An id of zero marks an unused place in the look's effect list.
            for (const StyleEffectValue& e : look.effects)
                if (e.id) {
                    EXPECT_TRUE(SFXIsActive(o, e.id)) << e.id;
                }
            const int32_t length = o->ple_EndZeit - o->ple_StartZeit;
            // The pictures went in at five seconds, but a style may change that; anything from
            // three to eight seconds is accepted.
            EXPECT_GE(length, 3 * kRate);
            EXPECT_LE(length, 8 * kRate);
        }
        // The transitions between the pictures are the style's.
        const int32_t kind = std::string(look.transition) == "crossfade"   ? CTransitionInfo::kCrossFade
                             : std::string(look.transition) == "thrublack" ? CTransitionInfo::kThroughBlack
                                                                           : CTransitionInfo::kCut;
        // Stops one object earlier than the loop above, visiting indices 1 and 2. A transition is
        // read from the object before the junction, and the one after the last picture leads into
        // the closing title, which is not checked here.
        for (size_t i = 1; i + 2 < first.size(); ++i) {
            CTransitionInfo t;
            (void)t.ReadFromObject(first[i]);
            EXPECT_EQ(t.type, kind) << "after picture " << i;
            if (kind != CTransitionInfo::kCut) {
                // The expected length is exact to the sample: 1.5 seconds would have to give
                // 72000.
                EXPECT_EQ(t.GetLength(movie.vip), int32_t(look.transitionSeconds * kRate)) << i;
            }
        }
        // The style's music lies under the movie.
        int music = 0;
        // The music is recognised by its file name, whose stem must equal the style's folder name.
        // Objects without a file are skipped, and the track it lies on does not matter.
        for (SampleInfo* track : TracksOf(movie.vip))
            for (PlayListEntry* o : ObjectsOf(track))
                music += o->ple_PI && fs::path(o->ple_PI->pi_FileName).stem() == look.folder;
        EXPECT_GE(music, 1);
        // First the run is taken back, then whatever is left on the tracks is removed, so that the
        // next style starts from an empty movie.
        RevertStyleRuns(run);
        // Takes the head of the list until none is left, because walking the list while removing
        // from it would step on from a removed entry.
        for (SampleInfo* track : TracksOf(movie.vip))
            while (PlayListEntry* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList))
                RemovePlayListEntry(track, o);
        // The objects were just removed, so the pointers kept by Movie must not survive into the
        // next round.
        pictures.clear();
    }
    // Reports the text of each message box, which tells more than a bare check that there were
    // none.
    for (const auto& e : sink.Events(UiEventKind::Box))
        ADD_FAILURE() << e.text;
}

TEST_F(ShippedVideoStyles, AStyledMovieOfPicturesSavesAndLoadsBackAsItWas)
{
    // Three pictures made by ffmpeg, placed as the program places a file.
    movie.vip->pi_Periods = kRate;
    movie.vip->pi_FrameRate = 25;
    // SaveProjekt is given no path, so the folder and name are set here. They must match the path
    // loaded below, and the folder keeps its closing slash.
    std::snprintf(movie.vip->pi_DirName, sizeof movie.vip->pi_DirName, "%s/", dir.Path().c_str());
    std::snprintf(movie.vip->pi_FileName, sizeof movie.vip->pi_FileName, "Stile.mvm");
    int32_t at = 0;
    for (const char* colour : {"red", "green", "blue"}) {
        const std::string picture = (dir.Path() / (std::string(colour) + ".bmp")).string();
        ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         std::string("color=c=") + colour + ":s=64x48", "-frames:v", "1", picture})
                      .exitCode,
                  0);
        PlayListEntry* o = AddFileToArrangement(picture.c_str(), picture.c_str(), 0, at, movie.vip,
                                                INSERT_OPTION_UPDATE_END, 1, 0, 0, -1);
        ASSERT_NE(o, nullptr);
        // Each picture starts where the one before it ended, whatever length the program gave it.
        at = o->ple_EndZeit;
    }
    (void)CreateUndoProjekt(movie.vip);
    ASSERT_EQ(ChooseStyleByName(kShippedVideoStyles[0].name), 1);
    StyleRunState run = Run(GetChosenStyle());
    ApplyStyle(run);
    ASSERT_TRUE(run.vsw_RunFlags & VSW_RUN_FINISHED);
    // Taken after the style has run and before saving, as the reference for the loaded copy.
    const std::string styled = Layout(movie.vip);
    ASSERT_EQ(movie.Track(0)->si_PlayListEntryCount, kPictures + 2) << styled;
    SetProjectNamed(movie.vip, 1);
    ASSERT_TRUE(SaveProjekt(movie.vip, 0));

    char answer = '?';
    // The movie just saved is still open under this name, hence the flag that allows a second one.
    ProjektInfo* loaded = LoadProjectFileByType((dir.Path() / "Stile.mvm").c_str(), 0, 0, &answer,
                                                OPEN_ALLOW_SAME_NAME);
    ASSERT_NE(loaded, nullptr);
    const std::string back = Layout(loaded);
    // Only the beginning is compared, so the loaded project may have further tracks behind those
    // of the movie but no difference within them.
    EXPECT_EQ(back.substr(0, styled.size()), styled) << "the tracks the movie had, each as it was";
    // Layout says nothing about effects, so they are checked separately on the loaded pictures.
    for (PlayListEntry* o : ObjectsOf(GetProjektTrackAt(loaded, 0)))
        if (IsPicture(o)) {
            for (const StyleEffectValue& e : kShippedVideoStyles[0].effects)
                if (e.id) {
                    EXPECT_TRUE(SFXIsActive(o, e.id)) << e.id;
                }
        }
    CloseProjekt(loaded);
    for (const auto& e : sink.Events(UiEventKind::Box))
        ADD_FAILURE() << e.text;
}

} // namespace
