// The shipped loop collection: made by its script, read by the program's
// own collection reader, every loop decoded by an independent tool, with
// the tempo of its style's tag as the program's beat detection hears it and
// without a click where it repeats.
#include "ArrangementBuilder.h"
#include "ContentFixture.h"
#include "ToneArrangement.h"

#include "editing/AddFile.h"
#include "music/CDTarniskInfo.h"
#include "music/FileInfo.h"
#include "music/GlobalTarniskInfo.h"
#include "shell/SaveSampleBase.h"
#include "tempo/TempoAnalysis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRepeats = 6; // a loop is heard repeated: the detector needs a few bars

tev::test::CommandResult MakeLoops(const fs::path& folder)
{
    return tev::test::RunCommand(
        {tev::test::PythonInterpreter(), tev::test::SourceDir() + "/app/content/make_loops.py", folder.string()});
}

// The file's samples in 16-bit scale, mono, as sox decodes them; empty when it cannot.
std::vector<float> Decoded(const fs::path& wave, const fs::path& scratch)
{
    const tev::test::CommandResult r = tev::test::RunCommand(
        {"sox", wave.string(), "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", scratch.string()});
    if (r.exitCode != 0)
        return {};
    std::ifstream in(scratch, std::ios::binary);
    std::vector<float> v;
    for (float x; in.read(reinterpret_cast<char*>(&x), sizeof x);)
        v.push_back(x * 32768);
    return v;
}

int Rate(const fs::path& wave)
{
    const std::string out = tev::test::RunCommand({"soxi", "-r", wave.string()}).output;
    return std::atoi(out.c_str());
}

class ShippedLoops : public ::testing::Test {
protected:
    void SetUp() override
    {
        const tev::test::CommandResult r = MakeLoops(content);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    // Every loop file of the collection, as the reader lists them.
    std::vector<std::string> LoopFiles(CGlobalCDTarniskInfo& collection)
    {
        std::vector<std::string> files;
        for (int style = 0; style < collection.GetStyleCount(); ++style)
            for (int sub = 0; sub < collection.GetSubStyleCount(style); ++sub)
                for (int loop = 0; loop < collection.GetLoopCount(style, sub); ++loop)
                    for (int n = 0; n < collection.GetVariantCount(style, sub, loop); ++n)
                        files.push_back(collection.GetSubStylePath(style, sub) +
                                        collection.GetVariantFileName(style, sub, loop, n, nullptr));
        return files;
    }

    tev::test::TempDir dir;
    fs::path content = dir.Path() / "_Content";
    CGlobalCDTarniskInfo collection{CollectionPlaces{content.string() + "/", ""}};
};

TEST_F(ShippedLoops, AreTheSameOnEveryRun)
{
    const fs::path again = dir.Path() / "again";
    ASSERT_EQ(MakeLoops(again).exitCode, 0);
    EXPECT_EQ(FilesBelow(again), FilesBelow(content));
}

TEST_F(ShippedLoops, HoldFourGenresAtThreeTempiWithTheirInstrumentsInPlace)
{
    ASSERT_EQ(collection.ScanCollections(true), (content / "Loops").string() + "/");
    ASSERT_TRUE(collection.LoadCollection());
    ASSERT_EQ(collection.GetStyleCount(), 12);
    int loops = 0;
    std::map<std::string, std::vector<std::string>> tempiOfGenre;
    for (int style = 0; style < collection.GetStyleCount(); ++style) {
        const std::string name = collection.GetStyleName(style);
        SCOPED_TRACE(name);
        const std::string genre = name.substr(0, name.find(' '));
        tempiOfGenre[genre].push_back(name.substr(name.find(' ') + 1));
        ASSERT_EQ(collection.GetSubStyleCount(style), 4);
        const char* order[] = {"Drums", "Bass", "Harmony", "Melody"};
        for (int sub = 0; sub < 4; ++sub) {
            EXPECT_EQ(collection.GetSubStyleName(style, sub), order[sub]);
            loops += collection.GetLoopCount(style, sub);
        }
        // Bass and harmony come in the harmony steps the style's table names.
        for (int sub : {1, 2}) {
            EXPECT_TRUE(collection.HasHarmonies(style, sub));
            ASSERT_EQ(collection.GetVariantCount(style, sub, 0), 3);
            EXPECT_EQ(collection.GetVariantPitch(style, sub, 0, 0), 0); // "1": the first step
            EXPECT_EQ(collection.GetVariantPitch(style, sub, 0, 2), 4);
        }
        EXPECT_FALSE(collection.HasHarmonies(style, 0));
    }
    EXPECT_GE(loops, 60);
    ASSERT_EQ(tempiOfGenre.size(), 4u);
    for (const auto& [genre, tempi] : tempiOfGenre)
        EXPECT_EQ(tempi.size(), 3u) << genre;
}

TEST_F(ShippedLoops, EveryLoopDecodesAndHasTheTempoOfItsTag)
{
    const std::vector<std::string> files = LoopFiles(collection);
    ASSERT_GE(files.size(), 60u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const double tagged = GetFileTempo(file.c_str());
        ASSERT_GT(tagged, 0) << "a tempo in the style's BPM.inf";
        const std::vector<float> loop = Decoded(file, dir.Path() / "loop.raw");
        ASSERT_FALSE(loop.empty());
        std::vector<float> heard;
        for (int i = 0; i < kRepeats; ++i)
            heard.insert(heard.end(), loop.begin(), loop.end());
        TempoStretchContext& context = GetTempoStretchContext();
        ResetAll(context); // each loop heard afresh
        const AnalysisSource source{heard.data(), 1, static_cast<int32_t>(heard.size()), Rate(file)};
        EXPECT_NEAR(AnalyseRangeTempo(context, source, 0, source.length), tagged, 1.0);
    }
}

TEST_F(ShippedLoops, RepeatWithoutAClickAtTheSeam)
{
    std::vector<std::string> args = {"seam"};
    for (const std::string& file : LoopFiles(collection))
        args.push_back(file);
    ASSERT_GE(args.size(), 61u);
    const tev::test::CommandResult r = tev::test::RunPythonScript("content/content_check.py", args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(r.output);
    int loops = 0;
    for (std::string jump, step, path; lines >> jump >> step && std::getline(lines, path); ++loops)
        EXPECT_LE(std::stoi(jump.substr(5)), std::stoi(step.substr(5))) << path;
    EXPECT_EQ(loops, static_cast<int>(args.size()) - 1);
}

// The program's own index, made as the music tools make it, finds the
// collection in the program's content folder and the user's own beside it.
class ProgramLoops : public ContentTest {
protected:
    void TearDown() override
    {
        SetCollectionPlaces({});
        SaveSampleBase.TarniskHDDirectory[0] = '\0';
        ContentTest::TearDown();
    }
};

TEST_F(ShippedLoops, ABassLaidUnderAHarmonyLoopComesInItsStep)
{
    ASSERT_FALSE(collection.ScanCollections(true).empty());
    constexpr int kBass = 1, kHarmony = 2;
    ToneArrangement movie(2, 44100, 441000);
    PlayListEntry* chord = movie.AddTone(1, 0, 88200, 220.0);
    const std::string fourth = collection.GetLoopFilePath(0, kHarmony, 0, 4, nullptr);
    ASSERT_FALSE(fourth.empty());
    std::snprintf(chord->ple_SourceFileName, sizeof chord->ple_SourceFileName, "%s", fourth.c_str());
    chord->ple_Flags2 |= PLE2_HARMONY_LOOP;
    EXPECT_EQ(collection.GetHarmonyAt(&movie.project, 44100), 4);
    for (const auto& [position, step] : {std::pair{44100, 4}, std::pair{100000, 1}}) {
        std::string bass = collection.GetLoopFilePath(0, kBass, 0, 5, nullptr);
        ASSERT_TRUE(collection.AdaptFileToHarmony(&movie.project, position, bass));
        EXPECT_EQ(bass, collection.GetLoopFilePath(0, kBass, 0, step, nullptr)) << position;
        EXPECT_FALSE(bass.empty());
    }
}

TEST_F(ProgramLoops, TheIndexFindsTheShippedCollectionAndTheUsersOwn)
{
    ASSERT_EQ(MakeLoops(Content()).exitCode, 0);
    const fs::path own = dir.Path() / "own";
    ASSERT_EQ(MakeLoops(own).exitCode, 0);
    // The setting is read after the music tools install.
    FollowProgramCollectionPlaces();
    std::snprintf(SaveSampleBase.TarniskHDDirectory, MAX_PATH, "%s/", own.c_str());
    CCDTarniskInfo index;
    ASSERT_EQ(index.GetCollectionCount(true), 2);
    EXPECT_EQ(index.GetCollectionRoot(0), (Content() / "Loops").string() + "/");
    EXPECT_EQ(index.GetCollectionLabel(1), CGlobalCDTarniskInfo::kOwnCollectionLabel);
    EXPECT_EQ(index.GetCollectionRoot(1), (own / "Loops").string() + "/");
    EXPECT_EQ(index.GetStyleCount(), 12) << "the shipped collection is the current one";
}

// Laid into a movie the loops bring their tempo along: the first gives the
// movie its tempo, a later one of another tempo is stretched to it.
class LoopsInAMovie : public ContentTest {};

TEST_F(LoopsInAMovie, TheFirstGivesTheMovieItsTempoAndALaterOneIsStretchedToIt)
{
    ASSERT_EQ(MakeLoops(Content()).exitCode, 0);
    ArrangementBuilder b(3);
    const int32_t rate = b.vip->pi_Periods;
    b.Add(0, 0, 20 * rate, MF_VIDEO)->ple_VideoFXFlags[0] = 0;
    b.vip->pi_Size = 20 * rate;
    const fs::path loops = Content() / "Loops";
    auto lay = [&](const char* style, int32_t track) {
        return AddFileToArrangement((loops / style / "Drums" / "Groove1.wav").c_str(), nullptr, track, 0, b.vip, 2, 1,
                                    0, 0, -1);
    };
    PlayListEntry* first = lay("Pop 90", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(b.vip->pi_BPM, 90.0);
    PlayListEntry* later = lay("Pop 120", 2);
    ASSERT_NE(later, nullptr);
    EXPECT_DOUBLE_EQ(b.vip->pi_BPM, 90.0) << "the movie keeps its tempo";
    // Both hold two bars at 90 BPM: the later one, a quarter shorter in its
    // file, plays as long as the first.
    const double firstLength = first->ple_EndZeit - first->ple_StartZeit;
    EXPECT_NEAR((later->ple_EndZeit - later->ple_StartZeit) / firstLength, 1.0, 0.01);
}

} // namespace
