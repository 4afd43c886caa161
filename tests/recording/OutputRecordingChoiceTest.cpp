// The recording of the play output once playback ends, on real files in the
// test's folder: deleted, kept under the chosen wave name (older files of
// the name going first), left in place when no name is given, reported
// when it cannot be moved, and kept and loaded into the current
// arrangement, under a numbered name while a project still reads the name.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/KeptServiceTables.h"
#include "tests/support/LoaderFixture.h"

#include "recording/RecordingServices.h"

#include "editing/EditingInstall.h"

#include "audio/RequesterServices.h"
#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "model/Queries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The scripted requesters: the button pressed, the name typed (empty:
// cancelled), and what the user was shown.
struct Answers {
    static inline int button = 0;
    static inline std::string name;
    static inline std::vector<std::string> proposals, questions, messages;
    static int Press(const char* text, UINT first, UINT second, UINT third)
    {
        questions.push_back(std::string(text) + "|" + std::to_string(first) + "|" + std::to_string(second) + "|" +
                            std::to_string(third));
        return button;
    }
    static bool Type(UINT title, UINT filter, char* path, int size)
    {
        proposals.push_back(std::to_string(title) + "|" + std::to_string(filter) + "|" + path);
        std::snprintf(path, size_t(size), "%s", name.c_str());
        return !name.empty();
    }
};

class OutputRecordingChoiceTest : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        InstallEditingServices();
        built = std::make_unique<ArrangementBuilder>(2);
        vip = built->vip;
        InstallRecordingServices();
        Answers::proposals.clear();
        Answers::questions.clear();
        Answers::messages.clear();
        RequesterServices& requesters = GetRequesterServices();
        requesters.AskThreeButtons = &Answers::Press;
        requesters.AskSavePath = &Answers::Type;
        requesters.ShowMessageText = [](const char* text) { Answers::messages.emplace_back(text); };
        static ProjektInfo* s_current;
        s_current = vip;
        GetMainFrameServices().GetCurrentProject = [] { return s_current; };
        vip->pi_Periods = 44100;
    }
    void TearDown() override
    {
        RemoveRecordingServices();
        built.reset();
        RemoveEditingServices();
        LoaderTest::TearDown();
    }
    // A fresh recording in the HD folder, as the engine leaves it.
    std::string Recorded()
    {
        const std::string recording = work + "/MixToFile.wv";
        std::filesystem::copy_file(Tone("tone.wav", 44100, 2, 0.25), recording,
                                   std::filesystem::copy_options::overwrite_existing);
        return recording;
    }
    void Keep(const std::string& recording, int button, const std::string& name)
    {
        Answers::button = button;
        Answers::name = name;
        GetAudioEngineServices().KeepOutputRecording(recording.c_str(), vip);
    }
    static void Touch(const std::string& path) { std::ofstream(path) << "old"; }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    std::vector<PlayListEntry*> Objects()
    {
        std::vector<PlayListEntry*> all;
        for (SampleInfo* t : TracksOf(vip))
            for (PlayListEntry* o : ObjectsOf(t))
                all.push_back(o);
        return all;
    }

    KeptServiceTables kept;
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* vip = nullptr;
};

TEST_F(OutputRecordingChoiceTest, DeletedOrKeptUnderTheChosenWaveName)
{
    const std::string recording = Recorded();
    Keep(recording, 3, "");
    EXPECT_FALSE(Exists(recording));
    EXPECT_EQ(
        Answers::questions,
        (std::vector<std::string>{"La sessione è stata salvata con successo.\nVuoi conservare il file?|397|398|1580"}));
    EXPECT_TRUE(Answers::proposals.empty());

    // No name given: the recording stays; the next one is proposed its folder.
    Keep(Recorded(), 1, "");
    EXPECT_TRUE(Exists(recording));

    for (const char* old : {"/kept.WAV", "/kept.HDP", "/kept.H0"})
        Touch(work + old);
    Keep(recording, 1, work + "/kept.wav");
    EXPECT_FALSE(Exists(recording));
    EXPECT_FALSE(Exists(work + "/kept.HDP"));
    EXPECT_FALSE(Exists(work + "/kept.H0"));
    EXPECT_EQ(tev::test::RunCommand({"soxi", "-s", work + "/kept.WAV"}).output, "11025\n");
    EXPECT_EQ(Answers::proposals, (std::vector<std::string>{"383|1518|" + work + "/", "383|1518|" + work + "/"}));
    EXPECT_EQ(SampleBase->sb_ProjektCount, 0); // only kept, not loaded
    EXPECT_TRUE(Answers::messages.empty());

    // The name kept last is the next proposal.
    Keep(Recorded(), 1, work + "/missing/folder/again.wav");
    EXPECT_EQ(Answers::proposals.back(), "383|1518|" + work + "/kept.WAV");
}

TEST_F(OutputRecordingChoiceTest, AMoveThatFailsIsReportedAndTheRecordingStays)
{
    const std::string recording = Recorded();
    const std::string target = work + "/missing/take.WAV";
    Keep(recording, 2, work + "/missing/take.wav");
    EXPECT_TRUE(Exists(recording));
    EXPECT_EQ(Answers::messages,
              (std::vector<std::string>{"Impossibile rinominare il file\n" + recording + "\n in\n" + target + "\n"}));
    EXPECT_EQ(SampleBase->sb_ProjektCount, 0);
}

TEST_F(OutputRecordingChoiceTest, LoadedIntoTheCurrentArrangementUnderAFreeName)
{
    Keep(Recorded(), 2, work + "/take.wav");
    const std::string first = work + "/take.WAV";
    ASSERT_EQ(SampleBase->sb_ProjektCount, 1);
    ProjektInfo* loaded = SampleBase->sb_CurrentWaveProjekt;
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->pi_SourceFileName, first.c_str());
    const std::vector<PlayListEntry*> objects = Objects();
    ASSERT_EQ(objects.size(), 1u);
    PlayListEntry* object = objects[0];
    EXPECT_EQ(object->ple_PI, loaded);
    EXPECT_EQ(object->ple_StartZeit, 0);
    EXPECT_EQ(object->ple_EndZeit, 11025);
    EXPECT_EQ(GetLastLoadedFileNameKey(), ComputeFileNameKey(first.c_str()));
    EXPECT_NE(FirstEntry<ProjektInfo>(&vip->pi_UndoPIList), nullptr);

    // The name is still read by the first take: the second takes "take1.wav",
    // replacing a file of that name no project reads, and the first take's
    // file stays as it was.
    const std::string second = work + "/take1.wav";
    Touch(second);
    Touch(work + "/take.HDP");
    Keep(Recorded(), 2, work + "/take.wav");
    EXPECT_TRUE(Answers::messages.empty());
    EXPECT_EQ(tev::test::RunCommand({"soxi", "-s", first}).output, "11025\n");
    EXPECT_TRUE(Exists(work + "/take.HDP"));
    EXPECT_TRUE(Exists(second));
    ASSERT_EQ(SampleBase->sb_ProjektCount, 2);
    EXPECT_NE(SampleBase->sb_CurrentWaveProjekt, loaded);
    EXPECT_STREQ(SampleBase->sb_CurrentWaveProjekt->pi_SourceFileName, second.c_str());
    EXPECT_EQ(Objects().size(), 2u);
}

} // namespace
