// The shipped files: made the same on every run; the effect previews of the
// default-files folder and the help wizard's topics, each loaded through the
// program's own reader without a question or a warning.
#include "ArrangementBuilder.h"
#include "ContentFixture.h"

#include "content/DvDefaultClips.h"
#include "content/PreviewFiles.h"
#include "mainframe/HelpWizardCtrl.h"
#include "mainframe/HelpWizardOutline.h"
#include "mainframe/LinkActions.h"
#include "model/Projekt.h"
#include "projectfiles/ProjectLoader.h"

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Looks at the generated files from two sides: ffprobe and a Python script read them as outside
// tools, and LoadPreview reads the same file into the project of effectFile. The fixture's sink
// collects the boxes the program would show, so an empty list after a load proves that it went
// through silently. The repeat test instead compares two whole output folders, and the help wizard
// test parses its text file directly and checks the tree built from it. gtest makes a new fixture
// object for each test, so no preview carries over to the next.
class ShippedFiles : public ContentTest {
protected:
    fs::path DefaultFiles() const { return Content() / "Default"; }
    // Loaded as the effect-file reader loads a preview into the file's project.
    ProjektInfo* LoadPreview(const char* name)
    {
        const std::string path = (DefaultFiles() / name).string();
        return LoadProject(path.c_str(), LOAD_MODE_AUXILIARY, effectFile.vip, 0, 0, -1, 120.0f, nullptr);
    }
    std::string Probe(const char* name, const char* entries)
    {
        // -count_frames makes ffprobe decode the streams, so nb_read_frames is what can really be
        // read and not what a header claims; nw=1 leaves plain key=value lines.
        const tev::test::CommandResult r = tev::test::RunCommand({"ffprobe", "-v", "error", "-count_frames",
                                                                  "-show_entries", entries, "-of", "default=nw=1",
                                                                  (DefaultFiles() / name).string()});
        // An ASSERT cannot stand in a function that returns a value, so a failed probe is recorded
        // here and its error text goes on to the caller's comparison.
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.output;
    }
    ArrangementBuilder effectFile{1};
};

TEST_F(ShippedFiles, AreTheSameOnEveryRun)
{
    ASSERT_TRUE(WriteShippedContent(session, made.string(), tev::test::BinaryDir() + "/RegModule"));
    const auto first = Files(made);
    // A second later, in a folder of another name: anything taken from the
    // clock or the folder would differ.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const fs::path elsewhere = dir.Path() / "built elsewhere";
    ASSERT_TRUE(WriteShippedContent(session, elsewhere.string(), tev::test::BinaryDir() + "/RegModule"));
    EXPECT_EQ(DifferingFiles(Files(elsewhere), first), "");
    // Two runs that both left out a file would still compare equal, so one file from each of
    // several folders is asked for by name.
    for (const char* file :
         {"_Content/Titles/standard/title.tfx", "_Content/Default/PreviewIFX.zqv",
          "_Content/Decorations/Cornici/pellicola.CFX", "Bitmaps/zqgui.4.0/mainscreen/easyfx/easyfx.ini"})
        EXPECT_EQ(first.count(file), 1u) << file;
}

TEST_F(ShippedFiles, TheAudioPreviewIsTheWaveTheEffectLoaderFallsBackTo)
{
    // The whole output is compared, so a second stream would fail as well.
    EXPECT_EQ(Probe(kAudioPreviewWave, "stream=codec_name,sample_rate,channels:format=duration"),
              "codec_name=pcm_s16le\nsample_rate=44100\nchannels=2\nduration=4.000000\n");
    const tev::test::CommandResult levels = tev::test::RunPythonScript(
        "content/content_check.py", {"wav", (DefaultFiles() / kAudioPreviewWave).string()});
    ASSERT_EQ(levels.exitCode, 0) << levels.output;
    double rms = 0, peak = 0;
    ASSERT_EQ(std::sscanf(levels.output.c_str(), "rms=%lf peak=%lf", &rms, &peak), 2) << levels.output;
    EXPECT_GT(rms, -30) << "loud enough to hear an effect on";
    EXPECT_LT(peak, -6) << "with room for effects that add level";
    ProjektInfo* preview = LoadPreview(kAudioPreviewWave);
    ASSERT_NE(preview, nullptr);
    SampleInfo* sample = FirstEntry<SampleInfo>(&preview->pi_SampleInfoList);
    ASSERT_NE(sample, nullptr);
    // The size counts the samples of both channels: with the rate and duration probed above, 2 *
    // 44100 * 4 = 352800.
    EXPECT_EQ(sample->si_Size, int64_t(2) * kAudioPreviewRate * kAudioPreviewSeconds);
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

TEST_F(ShippedFiles, TheVideoPreviewIsAClipOfTheZqvReader)
{
    EXPECT_EQ(Probe(kVideoPreview, "stream=width,height,nb_read_frames"), "width=320\nheight=240\nnb_read_frames=50\n");
    ProjektInfo* preview = LoadPreview(kVideoPreview);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->pi_MediaFlags & MF_VIDEO);
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

TEST_F(ShippedFiles, TheDvPlayoutHasADefaultClipForEachTvSystem)
{
    // Only a run of adjacent lines is searched for, because a sound stream in the clip would add a
    // codec_name line of its own.
    EXPECT_NE(
        Probe(kDvDefaultClipPal, "stream=codec_name,width,height").find("codec_name=dvvideo\nwidth=720\nheight=576"),
        std::string::npos);
    EXPECT_NE(
        Probe(kDvDefaultClipNtsc, "stream=codec_name,width,height").find("codec_name=dvvideo\nwidth=720\nheight=480"),
        std::string::npos);
}

TEST_F(ShippedFiles, EveryHelpTopicRunsALinkOfTheFrameInsideItsCategory)
{
    const std::string file = (program / "Bitmaps/default/helpwizard.ini").string();
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<HelpWizardEntry> entries = ParseHelpWizardEntries(text.str());
    BuildHelpWizardOutline(entries);
    std::set<int> links;
    int categories = 0;
    for (const HelpWizardEntry& e : entries) {
        SCOPED_TRACE(e.title);
        EXPECT_FALSE(e.title.empty());
        EXPECT_FALSE(e.text.empty());
        // An id of 0 marks a category, which runs no link and so skips the topic checks below.
        if (e.id == 0) {
            ++categories;
            EXPECT_EQ(e.level, 0);
            EXPECT_GE(e.childCount, 2);
            continue;
        }
        EXPECT_NE(HelpWizardLinkCommand(e.id), 0) << e.id;
        EXPECT_TRUE(links.insert(e.id).second) << "one topic per link";
        // Must be fatal: a negative parent cast to size_t would index far outside the list. The
        // parent's id of 0 then shows that the topic hangs directly under a category.
        ASSERT_GE(e.parent, 0);
        EXPECT_EQ(entries[size_t(e.parent)].id, 0);
    }
    // These counts also catch a missing or empty file, for which the loop above would check
    // nothing.
    EXPECT_EQ(categories, 4);
    EXPECT_GE(links.size(), 15u);
    EXPECT_EQ(ReadHelpWizardLook(file, 0).category.height, 30) << "the layout section is read";
}

} // namespace
