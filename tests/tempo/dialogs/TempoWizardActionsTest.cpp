// The tempo wizard's manipulations on arrangements built in code: the bar
// grid offset and the object shift, splits at the bar markers named
// " R001" and on, the tempo-ratio question, the speed adaptations that
// answer their outcome, and the arrangement taking the file tempo.
#include "tempo/dialogs/TempoWizardActions.h"

#include "tempo/BeatMarkers.h"
#include "tempo/TempoAnalysis.h"
#include "tempo/dialogs/TempoArrangement.h"
#include "tempo/dialogs/TempoDialogState.h"

#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "ToneArrangement.h"
#include "TestSupport.h"
#include "WaveProject.h"

#include "audio/MixerChannel.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "model/records/ModelRecords.h"

#include "audio/RequesterServices.h"
#include "audio/ShellServices.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"
#include "projectfiles/ProjectFileServices.h"
#include "TempoTestTimes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBarFrames = 88200; // four beats at 120 BPM

class TempoWizardActions : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ResetBpmDialogState();
        ClearTapResults();
        built = std::make_unique<ArrangementBuilder>(2);
        a = built->vip;
        a->pi_Periods = kRate;
        a->pi_Size = 40 * kBarFrames;
        a->pi_BPM = 120;
        state.resultTempo = 120;
        state.beatsPerBar = 4;
        state.gridSampleRate = kRate;
        wave.project.pi_Periods = kRate;
        NewList(&wave.project.pi_DspMarkerList, &wave.project.pi_DspMarkerCount);
    }
    void TearDown() override
    {
        for (PlayListEntry* o : AllObjects())
            o->ple_SI = o == object ? placedSample : o->ple_SI;
        FreeDspMarkerList(&wave.project.pi_DspMarkerList, &wave.project.pi_DspMarkerCount);
        built.reset();
        ModelFixture::TearDown();
    }
    // The object at `start` playing the wave's material from 0; bars every
    // kBarFrames with three beats between them.
    void Place(int32_t start)
    {
        object = built->Add(1, start, start + wave.project.pi_Size, MF_WAVEFILE);
        object->ple_PI = &wave.project;
        std::snprintf(object->ple_Name, sizeof object->ple_Name, "Drums");
        object->ple_Flags |= PLE_SELECTED;
        placedSample = object->ple_SI;
        for (int32_t beat = 0; beat * kBarFrames / 4 < wave.project.pi_Size; ++beat)
            AddProjectBeatMarker(&wave.project, beat * kBarFrames / 4, beat % 4 == 0 ? 3 : 2);
    }
    std::vector<PlayListEntry*> AllObjects()
    {
        std::vector<PlayListEntry*> v;
        for (auto* t = FirstEntry<SampleInfo>(&a->pi_SampleInfoList); t; t = NextEntry(t))
            for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
                v.push_back(o);
        return v;
    }

    BpmDialogState& state = GetBpmDialogStateRecord();
    TempoStretchContext& context = GetTempoStretchContext();
    WaveProject wave{std::vector<int16_t>(static_cast<size_t>(10 * kBarFrames), 0)};
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* a = nullptr;
    PlayListEntry* object = nullptr;
    SampleInfo* placedSample = nullptr;
};

TEST_F(TempoWizardActions, TheGridOffsetLeadsToTheNearerBarLine)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {100, -100},                       // just after a line
        {kBarFrames - 100, 100},           // just before the next
        {kBarFrames / 2, -kBarFrames / 2}, // halfway: the earlier line
        {kBarFrames, 0},                   // on a line
        {39 * kBarFrames + 50000, 0},      // the later line is the arrangement's end
    };
    for (const auto& [p, offset] : cases)
        EXPECT_EQ(NearestGridOffset(&wave.project, a, p, 120), offset) << p;
    EXPECT_EQ(NearestGridOffset(&wave.project, a, -1, 120), 0);
    EXPECT_EQ(NearestGridOffset(&wave.project, a, 100, 0), 0);
    int32_t bar = 0;
    NearestGridOffset(&wave.project, a, 100, 60, nullptr, &bar);
    EXPECT_EQ(bar, 2 * kBarFrames);
}

TEST_F(TempoWizardActions, ShiftingKeepsTheObjectInsideTheArrangement)
{
    Place(400);
    ShiftObjectInTime(object, -1000, false);
    EXPECT_EQ(object->ple_StartZeit, 0);
    EXPECT_EQ(object->ple_StartSample, 600);
    EXPECT_EQ(object->ple_EndZeit, 400 - 1000 + wave.project.pi_Size);
    ShiftObjectInTime(object, a->pi_Size, false); // past the end: cut there
    EXPECT_EQ(object->ple_EndZeit, a->pi_Size);
    const int32_t end = object->ple_EndZeit;
    ShiftObjectInTime(object, 500, true); // grown with it
    EXPECT_EQ(a->pi_Size, end + 500);
}

TEST_F(TempoWizardActions, SplitsAtTheBarsIntoNumberedPieces)
{
    Place(1000);
    const int32_t end = object->ple_EndZeit;
    ASSERT_TRUE(SplitObjectAtBars(context, &wave.project, a, object, true));
    std::vector<PlayListEntry*> pieces = AllObjects();
    ASSERT_EQ(pieces.size(), 10u); // nine inner bar lines
    EXPECT_STREQ(pieces[0]->ple_Name, "Drums");
    for (size_t i = 1; i < pieces.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Drums R%03d", static_cast<int>(i));
        EXPECT_STREQ(pieces[i]->ple_Name, name);
        EXPECT_EQ(pieces[i]->ple_StartZeit, 1000 + static_cast<int32_t>(i) * kBarFrames);
        EXPECT_TRUE(pieces[i]->ple_Flags2 & 0x2000000);
    }
    EXPECT_EQ(pieces.back()->ple_EndZeit, end);
    EXPECT_FALSE(pieces.back()->ple_Flags & PLE_SELECTED);
    // The first cut gave the two first pieces one new group.
    EXPECT_NE(pieces[0]->ple_Group, 0);
    EXPECT_EQ(pieces[0]->ple_Group, pieces[1]->ple_Group);
}

// The cuts begin at the first bar at or after the start marker; with the
// marker past every bar they begin at the first bar.
TEST_F(TempoWizardActions, SplittingBeginsAtTheStartMarkersBar)
{
    const std::pair<int32_t, size_t> cases[] = {
        {5 * kBarFrames, 6u},     // bars 5 to 9 cut
        {5 * kBarFrames + 1, 5u}, // the marker just after bar 5: from bar 6
        {11 * kBarFrames, 10u},   // no bar at or after the marker: all of them
    };
    for (const auto& [marker, count] : cases) {
        SCOPED_TRACE(marker);
        TearDown();
        SetUp();
        Place(1000);
        state.result.analysisStart = marker;
        ASSERT_TRUE(SplitObjectAtBars(context, &wave.project, a, object, false));
        EXPECT_EQ(AllObjects().size(), count);
    }
}

// A first cut that snaps onto the object's start leaves no left piece: the
// object alone takes the new group and the first number.
TEST_F(TempoWizardActions, AFirstCutWithoutALeftPieceStillGroupsTheObject)
{
    Place(1000);
    state.result.analysisStart = kBarFrames; // the first bar cut is the first index
    GetViewServices().SnapPositionInCurrentView = [](ProjektInfo*, int32_t p, double, int) {
        return p == 1000 + kBarFrames ? 1000 : p;
    };
    ASSERT_TRUE(SplitObjectAtBars(context, &wave.project, a, object, false));
    GetViewServices().SnapPositionInCurrentView = nullptr;
    const std::vector<PlayListEntry*> pieces = AllObjects();
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_STREQ(pieces[0]->ple_Name, "Drums R001");
    EXPECT_NE(pieces[0]->ple_Group, 0);
}

// The wizard's split runs under the please-wait window and one wait cursor
// (the split's own nested one does not drop it early).
TEST_F(TempoWizardActions, SplittingFromTheWizardShowsThePleaseWaitWindow)
{
    static std::vector<std::string> shown;
    shown.clear();
    GetRequesterServices().OpenPleaseWait = [](const char* text) { shown.push_back(text); };
    GetRequesterServices().ClosePleaseWait = [] { shown.push_back("closed"); };
    GetShellServices().SetWaitCursor = [](bool on) { shown.push_back(on ? "wait" : "arrow"); };
    Place(1000);
    SetBpmWizardFlag(0x10 | 0x800); // split without the ratio question
    RunBpmWizardActions(context, object, a);
    GetRequesterServices().OpenPleaseWait = nullptr;
    GetRequesterServices().ClosePleaseWait = nullptr;
    GetShellServices().SetWaitCursor = nullptr;
    EXPECT_EQ(AllObjects().size(), 10u);
    EXPECT_EQ(shown, (std::vector<std::string>{"wait", "Please wait ... Processing BPM- and bar wizard actions",
                                               "closed", "arrow"}));
}

TEST_F(TempoWizardActions, ALongNameIsShortenedToKeepTheNumber)
{
    Place(0);
    std::snprintf(object->ple_Name, sizeof object->ple_Name, "%s", "A very long name of a drum lo");
    ASSERT_TRUE(SplitObjectAtBars(context, &wave.project, a, object, false));
    const std::vector<PlayListEntry*> pieces = AllObjects();
    EXPECT_STREQ(pieces[1]->ple_Name, "A very long name of a dr R001");
    EXPECT_EQ(std::strlen(pieces[1]->ple_Name), 29u);
}

TEST_F(TempoWizardActions, ATempoRatioOutsideHalfToDoubleAsks)
{
    Place(0);
    // 120 against 60 is exactly 2.0: no question.
    a->pi_BPM = 60;
    ASSERT_TRUE(SplitObjectAtBars(context, &wave.project, a, object, false));
    EXPECT_TRUE(BoxTexts().empty());
    // Against 59 the user is asked; Cancel leaves the object whole.
    PlayListEntry* last = AllObjects().back();
    a->pi_BPM = 59;
    sink.QueueAnswer(IDCANCEL);
    const size_t before = AllObjects().size();
    last->ple_Flags |= PLE_SELECTED;
    EXPECT_FALSE(SplitObjectAtBars(context, &wave.project, a, last, false));
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(AllObjects().size(), before);
}

TEST_F(TempoWizardActions, MaterialShorterThanTheObjectIsCutAtItsEnd)
{
    Place(0);
    object->ple_EndZeit += kBarFrames / 2;
    object->ple_EndSample += kBarFrames / 2;
    ASSERT_TRUE(SplitObjectAtBars(context, &wave.project, a, object, false));
    const std::vector<PlayListEntry*> pieces = AllObjects();
    ASSERT_EQ(pieces.size(), 11u);
    EXPECT_EQ(pieces.back()->ple_StartZeit, wave.project.pi_Size);
}

TEST_F(TempoWizardActions, StretchingAnswersWhetherTheSpeedChanged)
{
    Place(1000);
    SetBpmWizardFlag(0x10000); // by time-stretch
    // At the file's own tempo there is no factor to set: nothing happened.
    a->pi_BPMInitial = 0;
    object->ple_Flags &= ~0x800u;
    EXPECT_FALSE(AdaptObjectSpeed(context, object, a));
    EXPECT_EQ(a->pi_BPMInitial, 0);
    EXPECT_EQ(object->ple_Flags & 0x800, 0u);
    // Half the tempo: twice as long, its first bar on the grid, and the
    // arrangement takes its tempo as the initial one.
    a->pi_BPM = 60;
    EXPECT_TRUE(AdaptObjectSpeed(context, object, a));
    EXPECT_EQ(a->pi_BPMInitial, 60);
    EXPECT_FLOAT_EQ(object->ple_BPM, 60);
    EXPECT_TRUE(object->ple_Flags & 0x800);
    EXPECT_EQ(object->ple_StartZeit % (2 * kBarFrames), 0);
}

TEST_F(TempoWizardActions, TheArrangementTakesTheFileTempo)
{
    Place(kBarFrames);
    PlayListEntry* other = built->Add(0, 2 * kBarFrames, 3 * kBarFrames);
    a->pi_BPM = 100;
    a->pi_BPMInitial = 0;
    ASSERT_TRUE(ApplyFileTempo(object, a));
    EXPECT_DOUBLE_EQ(a->pi_BPM, 120);
    EXPECT_DOUBLE_EQ(a->pi_BPMInitial, 120);
    EXPECT_DOUBLE_EQ(wave.project.pi_BPM, 120);
    EXPECT_NEAR(StoredSampleTempo(&wave.project), 120, 1e-6);
    // The reference object stays, the other follows the bars: a video
    // plays its bar in the shorter time of the faster tempo.
    EXPECT_EQ(object->ple_StartZeit, kBarFrames);
    EXPECT_EQ(other->ple_StartZeit, 2 * kBarFrames * 100 / 120);
    EXPECT_EQ(other->ple_EndZeit - other->ple_StartZeit, kBarFrames * 100 / 120);
    state.resultTempo = 0;
    EXPECT_FALSE(ApplyFileTempo(object, a));
}

// The mixed-down copy of a tone object: only the object's track sounds
// over its span, the file takes the wave's base name alone into the
// sample-project folder (the next free number), soxi reads the span's
// length back, and the copy lands as a new object on the track.
// The arrangement the main window's commands go to, the commands sent and
// the please-wait windows opened and closed.
ProjektInfo* arrangement = nullptr;
std::vector<UINT> commands;
std::vector<std::string> waits;
bool headerAfterCommand = false;

class MixedDownCopy : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_NE(CreateImportController(), nullptr);
        InstallImportServices();
        InstallProjectFileServices();
        ClearImportFileInfoCache();
        // The main window routes the mixdown command to the arrangement at hand.
        GetDocumentServices().SendMainWindowCommand = [](UINT command) {
            commands.push_back(command);
            if (command == kMixRangeToTrackCommand) {
                MixRangeToTargetTrack(arrangement);
                // The command alone leaves a whole sample project.
                headerAfterCommand = std::filesystem::exists(GetBpmDialogStateRecord().mixdownFile);
            }
        };
        GetRequesterServices().OpenPleaseWait = [](const char* text) { waits.push_back(text); };
        GetRequesterServices().ClosePleaseWait = [] { waits.push_back("closed"); };
    }
    void TearDown() override
    {
        GetDocumentServices().SendMainWindowCommand = nullptr;
        GetRequesterServices().OpenPleaseWait = nullptr;
        GetRequesterServices().ClosePleaseWait = nullptr;
        commands.clear();
        headerAfterCommand = false;
        waits.clear();
        RemoveProjectFileServices();
        DestroyImportController();
        ClearImportFileInfoCache();
        RemoveImportServices();
        ModelFixture::TearDown();
    }
};

// With `taken` numbered names in the folder, the copy is written as
// `written` (its audio beside the .HDP).
void MixDownWithNamesTaken(const std::filesystem::path& root, int taken, const char* written)
{
    ResetBpmDialogState();
    BpmDialogState& state = GetBpmDialogStateRecord();
    state.resultTempo = 120;
    ToneArrangement a(2, kRate, 12 * kBarFrames);
    a.project.pi_BPM = 120;
    MixSettings* mix = GetMixSettingsOf(&a.project, 0);
    mix->masterVolume[0] = mix->masterVolume[1] = 1.0f;
    PlayListEntry* object = a.AddTone(0, kBarFrames, 5 * kBarFrames, 440);
    a.AddTone(1, 0, 12 * kBarFrames, 1000); // silenced for the mixdown
    object->ple_EndSample = object->ple_OrigEndSample = 4 * kBarFrames;
    object->ple_SI->si_MediaFlags |= MF_WAVEFILE;
    object->ple_Flags |= PLE_SELECTED;
    WaveProject wave(std::vector<int16_t>(static_cast<size_t>(4 * kBarFrames), 0));
    wave.project.pi_Periods = kRate;
    NewList(&wave.project.pi_DspMarkerList, &wave.project.pi_DspMarkerCount);
    for (int32_t bar = 0; bar < 4; ++bar)
        AddProjectBeatMarker(&wave.project, bar * kBarFrames, 3);
    object->ple_PI = &wave.project;

    const std::filesystem::path folder = root / "samples";
    std::filesystem::create_directories(folder);
    std::snprintf(SampleBase->ssb_HDDirectory, MODEL_NAME_LEN, "%s/", folder.c_str());
    for (int n = 0; n < taken; ++n)
        std::ofstream(folder / ("Loop" + std::to_string(n) + ".HDP")) << "taken";
    // A name that tries to leave the folder keeps only its base.
    std::snprintf(wave.project.pi_FileName, MODEL_NAME_LEN, "%s", "../../elsewhere/Loop.wav");
    arrangement = &a.project;
    SetBpmWizardFlag(0x20 | 0x2000 | 0x40000); // adapt the speed by a mixed-down copy
    RunBpmWizardActions(GetTempoStretchContext(), object, &a.project);
    EXPECT_EQ(commands, std::vector<UINT>{34900});
    EXPECT_TRUE(headerAfterCommand);
    EXPECT_EQ(waits, (std::vector<std::string>{"Please wait ... Processing BPM- and bar wizard actions", "closed"}));
    EXPECT_EQ(a.project.pi_BPMInitial, 120);
    const std::filesystem::path file = folder / written;
    ASSERT_TRUE(std::filesystem::exists(file));
    // The sample project's header is written beside its audio.
    const std::filesystem::path header = std::filesystem::path(file).replace_extension(".HDP");
    std::ifstream stored(header, std::ios::binary);
    std::string riff(4, '\0');
    ASSERT_TRUE(stored.read(riff.data(), 4)) << header;
    EXPECT_EQ(riff, "RIFF");
    // It names its audio.
    const std::string body((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    EXPECT_NE(body.find(file.filename().string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root / "elsewhere"));
    EXPECT_EQ(std::stol(tev::test::RunCommand({"soxi", "-s", file.string()}).output), 4 * kBarFrames);
    // Only the 440 Hz object was heard.
    const std::string stat = tev::test::RunCommand({"sox", file.string(), "-n", "remix", "1", "stat"}).output;
    const double hz = std::stod(stat.substr(stat.find(':', stat.find("Rough   frequency")) + 1));
    EXPECT_NEAR(hz, 440, 10);
    ASSERT_NE(state.newObject, nullptr);
    EXPECT_EQ(state.newObject->ple_StartZeit, kBarFrames);
    EXPECT_EQ(FindTrackOfObjectInProjekt(&a.project, state.newObject), a.tracks[0].get());
    EXPECT_DOUBLE_EQ(state.newObject->ple_PI->pi_BPM, 120);
    EXPECT_EQ(state.mixdownTrack, -1);
    EXPECT_TRUE(state.mixdownFile.empty());
    // The tracks sound again as before.
    EXPECT_EQ(a.tracks[1]->si_Flags & 0x1, 0u);
    FreeDspMarkerList(&wave.project.pi_DspMarkerList, &wave.project.pi_DspMarkerCount);
}

TEST_F(MixedDownCopy, BecomesANewObjectOnTheTrack) { MixDownWithNamesTaken(temp.Path(), 5, "Loop5.WAV"); }

// All hundred numbered names taken: the user names the file, which gets the
// sample projects' extension.
TEST_F(MixedDownCopy, TakesTheUsersNameWhenEveryNumberIsTaken)
{
    static std::string folder;
    folder = (temp.Path() / "samples").string();
    GetRequesterServices().AskFileName = [](UINT title, UINT, const char* proposal, char* path, int size,
                                            bool* changed) {
        EXPECT_EQ(title, 1524u);
        EXPECT_EQ(std::string(proposal).rfind(folder, 0), 0u) << proposal;
        std::snprintf(path, size_t(size), "%s/Named.wav", folder.c_str());
        *changed = true;
        return true;
    };
    MixDownWithNamesTaken(temp.Path(), 100, "Named.WAV");
    GetRequesterServices().AskFileName = nullptr;
}

} // namespace
