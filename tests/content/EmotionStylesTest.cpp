// The emotion music generator's shipped styles, read from the copy beside
// the program with the folder they were made in gone: the style list shows
// each style and its moods in the program's language, every mood of every
// style makes music whose loops the loader found beside the style project,
// and the styles come out the same wherever they are made.
#include "ContentFixture.h"

#include "content/EmotionStyleSet.h"
#include "music/ECAEngine.h"
#include "music/ECAWrapper.h"
#include "music/EmotionRandom.h"
#include "music/EmotionStyles.h"

#include "core/PathNames.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "shell/WorkFolders.h"

#include <cstring>
#include <set>

namespace {

namespace fs = std::filesystem;

constexpr int32_t kUserRate = 48000;
// 480000 samples, ten seconds for each mood's range.
constexpr int32_t kRangeSamples = 10 * kUserRate;

// Scans the styles in the copied program folder, and its helpers then play the dialog's part:
// MarkedArrangement() makes the user's project with its mood markers, and Offer() hands a scanned
// style to the engine that fills the ranges.
class ShippedEmotionStyles : public ContentTest {
protected:
    void SetUp() override
    {
        // The base has to run first, because StyleFolder() reads the manager and the settings it
        // creates.
        ContentTest::SetUp();
        fs::create_directories(work);
        SetPathSetting(kWorkFolderHardDisk, nullptr, work.c_str(), 0);
        styles.GetLanguageIndex();
        styles.ScanStyles(StyleFolder().c_str());
    }
    void TearDown() override
    {
        // The work folder lies in this fixture's temporary folder, so it is forgotten before that
        // folder goes.
        ForgetWorkFolders();
        ContentTest::TearDown();
    }
    // Where the program's settings look for styles.
    std::string StyleFolder()
    {
        char folder[MAX_PATH] = {};
        InitContentPathSetting(manager.get(), programIni.get(), folder,
                               (std::string(kShippedEmotionStyleFolder) + "/").c_str(), "Paths", "BarcadonStyles",
                               false);
        return folder;
    }
    // Matches by the exact style name and gives null when no shipped style has it.
    static const EmotionStyleLook* LookOf(const SECAStyleInfo& info)
    {
        for (const EmotionStyleLook& look : kShippedEmotionStyles)
            if (std::strcmp(look.name, info.styleName) == 0)
                return &look;
        return nullptr;
    }
    // The user's arrangement with a range of each mood, the moods in style
    // order, as the dialog marks them.
    ProjektInfo* MarkedArrangement(int moods)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_VIP;
        params.npp_Name = "Utente.VIP";
        // The parameters hold a bare pointer, so the string needs a name of its own to live until
        // CreateProjekt() has run.
        const std::string folder = work.string() + "/";
        params.npp_Folder = folder.c_str();
        params.npp_SampleRate = kUserRate;
        params.npp_TrackCount = 6;
        ProjektInfo* arrangement = CreateProjekt(&params, 0);
        if (!arrangement)
            return nullptr;
        CreateUndoProjekt(arrangement);
        // One marker more than there are moods, to close the last range. Two moods give "0" at 0,
        // "1" at 480000 and the closing "-1" at 960000, which also gets flags 3 instead of 1.
        for (int m = 0; m <= moods; ++m) {
            MarkerPlacement placement;
            placement.mp_Position = placement.mp_Position2 = m * kRangeSamples;
            const std::string name = m < moods ? std::to_string(m) : "-1";
            placement.mp_Name = name.c_str();
            if (MarkerListEntry* marker = NewCursorEntry(arrangement, MARKER_EMOTION, &placement, nullptr))
                marker->mle_Flags |= m < moods ? 1 : 3;
        }
        return arrangement;
    }
    // The style as the dialog offers it to the engine.
    static void Offer(CECAEngine* engine, const SECAStyleInfo& info)
    {
        SECAStyle offered;
        offered.tempo = info.bpm;
        std::snprintf(offered.name, sizeof offered.name, "%s", info.styleName);
        // Slots after a style's last mood have an empty key, which the listing test checks, so the
        // first empty key ends the moods.
        for (int m = 0; m < kStyleEmotions && info.emotions[m].keyName[0]; ++m) {
            auto* emotion = new SECAEmotion;
            emotion->index = int16_t(m);
            std::snprintf(emotion->name, sizeof emotion->name, "%s", info.emotions[m].keyName);
            std::snprintf(emotion->displayName, sizeof emotion->displayName, "%s", info.emotions[m].displayName);
            offered.emotions.AddTail(emotion);
        }
        engine->UseStyle(&offered, info.vipFile);
        offered.emotions.RemoveAll();
    }
    double Quietest(const std::string& file, double seconds)
    {
        const tev::test::CommandResult r = tev::test::RunPythonScript("content/content_check.py",
                                                                      {"quietest", file, std::to_string(seconds)});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        double level = 0;
        // Without a readable number the level stays 0, which would pass a lower limit such as -40.
        // The check on the sscanf count is what fails the test then.
        EXPECT_EQ(std::sscanf(r.output.c_str(), "quietest=%lf", &level), 1) << r.output;
        return level;
    }

    fs::path work = dir.Path() / "work";
    EmotionStyleList styles;
};

// Holds each scanned style against its entry in the shipped table, including the mood slots it
// leaves unused.
TEST_F(ShippedEmotionStyles, AreListedWithTheirMoodsInTheProgramsLanguage)
{
    ASSERT_EQ(styles.Styles().size(), std::size(kShippedEmotionStyles));
    std::set<std::string> moods;
    for (const SECAStyleInfo* info : styles.Styles()) {
        const EmotionStyleLook* look = LookOf(*info);
        ASSERT_NE(look, nullptr) << info->styleName;
        EXPECT_EQ(info->bpm, float(look->bpm));
        EXPECT_TRUE(IsPathInsideFolder(info->vipFile, StyleFolder().c_str())) << info->vipFile;
        EXPECT_TRUE(fs::is_regular_file(info->vipFile)) << info->vipFile;
        for (int m = 0; m < kStyleEmotions; ++m) {
            SCOPED_TRACE(std::string(info->styleName) + " " + std::to_string(m));
            if (m >= int(std::size(look->moods))) {
                EXPECT_STREQ(info->emotions[m].keyName, "");
                continue;
            }
            EXPECT_STREQ(info->emotions[m].keyName, look->moods[m].key);
            EXPECT_STREQ(info->emotions[m].displayName, look->moods[m].displayName);
            moods.insert(info->emotions[m].displayName);
            char preview[MAX_PATH] = {};
            CopyStylePreviewFile(*info, m, preview);
            EXPECT_TRUE(fs::is_regular_file(preview)) << preview;
            int32_t min = 0, max = 0;
            StyleEmotionLengthLimits(*info, m, kUserRate, &min, &max);
            // Eight beats in samples: at 120 beats a minute a beat takes half a second, so the
            // minimum is 4 seconds or 192000 samples. Rounding matters where 60 / bpm is no finite
            // fraction, as at 90, which gives 256000.
            EXPECT_EQ(min, int32_t(std::lround(60.0 / look->bpm * 8 * kUserRate))) << "two bars at least";
            // Works out from left to right as 57600000 / 100 = 576000 samples, twelve seconds at
            // this rate.
            EXPECT_GT(max, 20 * 60 * kUserRate / 100) << "longer than a short film";
        }
    }
    EXPECT_GE(moods.size(), 8u) << "each mood its own name";
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

// Generates music for each style over ten seconds a mood, then checks the loops the style project
// refers to and the objects laid on the music track.
TEST_F(ShippedEmotionStyles, EveryMoodMakesMusicFromTheLoopsBesideItsStyle)
{
    ASSERT_EQ(styles.Styles().size(), std::size(kShippedEmotionStyles));
    const std::string styleFolder = StyleFolder();
    // A fixed seed makes the engine's random choices repeat from run to run.
    SeedEmotionRandom(3);
    for (const SECAStyleInfo* info : styles.Styles()) {
        SCOPED_TRACE(info->styleName);
        const int moods = int(std::size(LookOf(*info)->moods));
        ProjektInfo* arrangement = MarkedArrangement(moods);
        ASSERT_NE(arrangement, nullptr);
        std::vector<std::string> files;
        {
            // The block ends the wrapper's life before DeleteProjekt() frees the arrangement it
            // was built on.
            CECAWrapper wrapper(arrangement);
            CECAEngine* engine = GetEngine();
            engine->Attach(&wrapper, &wrapper);
            Offer(engine, *info);
            ASSERT_TRUE(engine->Generate());
            // Every loop of the style project was found beside it.
            int loops = 0;
            for (SampleInfo* track : TracksOf(wrapper.StyleProject()))
                for (PlayListEntry* o : ObjectsOf(track)) {
                    ASSERT_NE(o->ple_PI, nullptr);
                    const std::string loop = JoinPathString(o->ple_PI->pi_DirName, o->ple_PI->pi_FileName);
                    EXPECT_TRUE(IsPathInsideFolder(loop.c_str(), styleFolder.c_str())) << loop;
                    ++loops;
                }
            // Each mood brings one loop for each section, so a loop lost or doubled in loading
            // shows up in the count.
            EXPECT_EQ(loops, moods * kEmotionSections);
            // The music runs from the first marker to the last without a gap.
            int32_t end = 0;
            for (PlayListEntry* o : ObjectsOf(GetProjektTrackAt(arrangement, wrapper.MusicTrack()))) {
                EXPECT_TRUE(o->ple_Flags2 & PLE2_EMOTION_MUSIC);
                // Neighbours may overlap by up to 480 samples, 10 ms, but leave no gap. After an
                // end at 480000 the next piece must start from 479520 to 480000; the first is held
                // against 0 in the same way.
                EXPECT_LE(o->ple_StartZeit, end);
                EXPECT_GE(o->ple_StartZeit, end - kUserRate / 100) << "a few milliseconds of tail at most";
                end = o->ple_EndZeit;
                files.push_back(o->ple_PI->pi_SourceFileName);
            }
            EXPECT_GE(end, moods * kRangeSamples);
            // Ends the test on a wrong count, since files[0] and files[1] are read below. That
            // also needs a style to have at least two moods.
            ASSERT_EQ(files.size(), size_t(moods)) << "one piece of music for each mood's range";
            for (const std::string& file : files)
                EXPECT_GT(Quietest(file, 0.5), -40) << file << ": sound all through";
            EXPECT_NE(tev::test::ReadFileText(files[0]), tev::test::ReadFileText(files[1])) << "the moods sound unlike";
            // The engine was attached to the wrapper, so both calls come while the wrapper still
            // exists. Deleting the engine lets the next style start with a new one.
            wrapper.Finish(false);
            DeleteEngine();
        }
        DeleteProjekt(arrangement);
    }
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()) << "no loop asked for";
}

TEST_F(ShippedEmotionStyles, AreTheSameWhereverTheyAreMadeAndLoopWithoutAClick)
{
    // The second path differs in length and contains blanks, so a folder name that found its way
    // into a file would make the two sets differ.
    const fs::path one = dir.Path() / "one", other = dir.Path() / "an other place";
    ASSERT_TRUE(WriteEmotionStyles(session, one.string()));
    ASSERT_TRUE(WriteEmotionStyles(session, other.string()));
    const auto files = Files(one);
    EXPECT_EQ(DifferingFiles(Files(other), files), "");
    // The shipped copy came from a third folder that is gone by now, so it must match byte for
    // byte as well.
    EXPECT_EQ(DifferingFiles(Files(Content() / kShippedEmotionStyleFolder), files), "") << "the shipped copy";

    std::vector<std::string> loops = {"seam"};
    // Previews are left out, as they are not loops and have no seam to measure.
    for (const auto& [name, bytes] : files)
        if (name.find("_Anteprima") == std::string::npos && fs::path(name).extension() == ".WAV")
            loops.push_back((one / name).string());
    // One for the leading "seam", then two moods for each style with a loop for each section.
    // Checked before the script runs, so that a failed search cannot pass with too few files.
    ASSERT_EQ(loops.size(), 1 + 2 * kEmotionSections * std::size(kShippedEmotionStyles));
    const tev::test::CommandResult seams = tev::test::RunPythonScript("content/content_check.py", loops);
    ASSERT_EQ(seams.exitCode, 0) << seams.output;
    std::istringstream lines(seams.output);
    for (std::string line; std::getline(lines, line);) {
        long jump = 0, step = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "jump=%ld step=%ld", &jump, &step), 2) << line;
        // The jump at the seam is judged against the loop's own step and not a fixed limit:
        // jump=120 step=300 passes, jump=400 step=300 fails.
        EXPECT_LE(jump, step) << line;
    }
}

} // namespace
