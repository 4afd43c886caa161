// The numbered conditions of the command-state rules on an arrangement of
// objects of several materials, and the checks whether a project may be
// edited.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/LoaderFixture.h"

#include "shell/CommandStateRules.h"
#include "shell/DocumentChecks.h"
#include "shell/ObjectCommands.h"

#include "audio/RequesterServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/MusicServices.h"
#include "listeners/ViewServices.h"

#include "model/ProjectAccessors.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/TitleServices.h"
#include "model/Undo.h"
#include "platform/mfc/CmdTarget.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using ConditionTest = loader::LoaderTest;

// Each row builds a new arrangement, so no object or selection carries over from the row before.
// EnableByCondition answers 1 or 0 and, through its last argument, can also hand back the object
// it judged. Both results are checked here.
TEST_F(ConditionTest, ConditionsOnTheSelectedCurrentObject)
{
    struct Case {
        int condition;
        uint32_t media; // of the first object; 0: no object
        // This has no effect on a row with media 0, since such a row adds no object that could
        // carry the selection flag.
        bool selected;
        int expected;
    };
    // For several conditions one row holds and a near neighbour fails, so that a condition that
    // ignores the material or the selection would be noticed. COND_HAS_OBJECTS is asked with an
    // unselected object and still expects 1: it counts objects and does not look at the selection.
    const Case cases[] = {
        {COND_SELECTED_OBJECT, MF_VIDEO, true, 1},
        {COND_SELECTED_OBJECT, MF_VIDEO, false, 0},
        {COND_SELECTED_OBJECT, 0, false, 0},
        {COND_SELECTED_TITLE, MF_TITLE, true, 1},
        {COND_SELECTED_TITLE, MF_VIDEO, true, 0},
        {COND_SELECTED_AUDIO_OR_MIDI, MF_MIDI, true, 1},
        {COND_SELECTED_PAGED_AUDIO, MF_MIDI, true, 0},
        {COND_SELECTED_PAGED_AUDIO, MF_FILE, true, 1},
        {COND_SELECTED_MIDI, MF_MIDI, true, 1},
        {COND_SELECTED_NOT_MIDI, MF_MIDI, true, 0},
        {COND_SELECTED_NOT_MIDI, MF_VIDEO, true, 1},
        {COND_SELECTED_PICTURE, MF_PICTURE, true, 1},
        {COND_SELECTED_PICTURE_OR_VIDEO, MF_VIDEO, true, 1},
        {COND_CURRENT_SELECTED_VIDEO, MF_VIDEO, true, 1},
        {COND_CURRENT_SELECTED_VIDEO, MF_PICTURE, true, 0},
        {COND_HAS_OBJECTS, MF_VIDEO, false, 1},
        {COND_HAS_OBJECTS, 0, false, 0},
        {COND_HAS_OBJECTS_AND_BURNER, MF_VIDEO, false, 0}, // no burning program here
        {COND_CLIPBOARD_OF_KIND, MF_VIDEO, true, 0},
        {0, 0, false, 1}, // numbers outside the table hold
        {20, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "condition " << c.condition << " media " << c.media);
        ArrangementBuilder arrangement(2);
        PlayListEntry* object = nullptr;
        if (c.media) {
            object = arrangement.Add(0, 0, 1000, c.media);
            if (c.selected)
                object->ple_Flags |= PLE_SELECTED;
        }
        // The out pointer starts as a value that is neither null nor a real object. This tells a
        // null written by the call from a pointer the call left alone. It must not be
        // dereferenced.
        PlayListEntry* found = reinterpret_cast<PlayListEntry*>(1);
        EXPECT_EQ(EnableByCondition(nullptr, c.condition, arrangement.vip, 0, &found), c.expected);
        // The returned object is compared for this condition alone. In the row without an object
        // selected is false, so nullptr is expected there too, just as for the object that is
        // present but not selected.
        if (c.condition == COND_SELECTED_OBJECT) {
            EXPECT_EQ(found, c.selected ? object : nullptr);
        }
    }
}

// The undo index counts back from the newest copy, which has index 0. Undo needs a copy older than
// the current index and redo needs an index above 0. With two copies and index 0 undo is therefore
// possible and redo is not.
TEST_F(ConditionTest, UndoAndRedoConditionsFollowTheUndoIndex)
{
    ArrangementBuilder arrangement(1);
    ProjektInfo* p = arrangement.vip;
    CreateUndoProjekt(p);
    EXPECT_EQ(EnableByCondition(nullptr, COND_CAN_UNDO, p, 0, nullptr), 0) << "one copy: nothing older";
    CreateUndoProjekt(p);
    EXPECT_EQ(EnableByCondition(nullptr, COND_CAN_UNDO, p, 0, nullptr), 1);
    EXPECT_EQ(EnableByCondition(nullptr, COND_CAN_REDO, p, 0, nullptr), 0);
    // Setting the index by hand puts the movie one step back without restoring anything. The copy
    // at index 0 is now newer than the current one, which is what makes redo possible.
    p->pi_UndoIndex = 1;
    EXPECT_EQ(EnableByCondition(nullptr, COND_CAN_REDO, p, 0, nullptr), 1);
}

TEST_F(ConditionTest, WaveProjectsAndHelpClicksAnswerNo)
{
    NewProjektParams params;
    // Init comes before the fields that the test chooses, so that its defaults cannot replace
    // them.
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_Length = 100;
    params.npp_Name = "wave.HDP";
    params.npp_Folder = "";
    ProjektInfo* wave = CreateProjekt(&params, 0);
    ASSERT_NE(wave, nullptr);
    // Condition 0 lies outside the table and holds for an arrangement, as the rows of the first
    // test show. The 0 expected here therefore comes from the kind of project and not from the
    // condition.
    EXPECT_EQ(EnableByCondition(nullptr, 0, wave, 0, nullptr), 0) << "every condition needs an arrangement";
    // This project was made directly and not by an ArrangementBuilder, so the test has to delete
    // it itself.
    DeleteProjekt(wave);

    ArrangementBuilder arrangement(1);
    // The flag lasts for one question. The first call uses it up and answers 0. The second call
    // asks a condition number that holds for an arrangement, so an answer of 0 there would mean
    // that the flag was still set.
    SetHelpCommandFlag();
    EXPECT_EQ(EnableByCondition(nullptr, COND_HAS_OBJECTS, arrangement.vip, 0, nullptr), 0);
    EXPECT_EQ(EnableByCondition(nullptr, 0, arrangement.vip, 0, nullptr), 1) << "the flag was consumed";
}

// A name that is already taken counts up the digits at its end and keeps their width: 009 becomes
// 010, while 9 grows to 10. A taken name without digits gets a 1, and a name that is still free
// comes back unchanged.
TEST_F(ConditionTest, NumberedFileNamesCountUpTheirDigits)
{
    const std::filesystem::path folder = dir / "takes";
    std::filesystem::create_directories(folder);
    // These names have to exist on disk, because the function looks for the file before it changes
    // the name. Free.avi is left out so that it counts as free.
    for (const char* file : {"Take9.avi", "Take009.avi", "Clip.avi"})
        std::ofstream(folder / file) << "x";
    struct Case {
        const char* name;
        const char* expected;
    };
    // The digits of this name are more than a 64-bit number can hold. The expected result ends in
    // 9223372036854775807, the largest signed 64-bit value, so the count stops there and does not
    // wrap to a negative number.
    std::ofstream(folder / "Long99999999999999999999999.avi") << "x";
    for (const Case& c :
         {Case{"Take9.avi", "Take10.avi"}, Case{"Take009.avi", "Take010.avi"}, Case{"Clip.avi", "Clip1.avi"},
          Case{"Free.avi", "Free.avi"}, Case{"Long99999999999999999999999.avi", "Long9223372036854775807.avi"}}) {
        const std::string path = (folder / c.name).string();
        // With this set of flags the result is the bare file name, although a full path goes in.
        // The call after the loop uses other flags and gets the folder back as well.
        EXPECT_EQ(MakeNumberedFileName(path.c_str(), false, true, false, true), c.expected) << c.name;
    }
    // Free.avi does not exist, so without skipFirst the name would come back as it is. The flag
    // forces one step before the name is tried, which gives Free1.avi.
    EXPECT_EQ(MakeNumberedFileName((folder / "Free.avi").c_str(), false, false, true, false),
              (folder / "Free1.avi").string())
        << "skipFirst counts up once; the folder stays";
}

// The two checks answer for different kinds of project: the same unlocked arrangement passes the
// first and fails the wave check. A null project is refused like a locked one and must not crash.
TEST_F(ConditionTest, LockedProjectsAreRefusedWithAMessage)
{
    ArrangementBuilder arrangement(1);
    EXPECT_TRUE(CheckProjektEditable(arrangement.vip));
    EXPECT_FALSE(CheckWaveProjektEditable(arrangement.vip)) << "not a wave project";
    // This bit in pi_Flags marks the project as locked. It is the one thing that changes between
    // the check that passed above and the refusal that follows.
    arrangement.vip->pi_Flags |= 0x10;
    EXPECT_FALSE(CheckProjektEditable(arrangement.vip));
    EXPECT_FALSE(CheckProjektEditable(nullptr));
    // Three checks were refused up to here, yet two boxes are expected, so not every refusal is
    // announced. A change that makes another refusal speak, or silences one, shows up in this
    // count.
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 2u);
}

// "Switch off style-wizard effects": offered for a current visual object
// with style-wizard objects; it removes those of its link (no others) and
// empties its volume and pan curves (the other curves stay).
TEST_F(ConditionTest, StyleWizardEffectsOfTheCurrentObjectAreSwitchedOff)
{
    // A stand-alone state object that keeps the last answer of the rule. It starts as enabled, so
    // a false has to come from a call to Enable.
    struct State : CCmdUI {
        void Enable(BOOL on) override { enabled = on != FALSE; }
        bool enabled = true;
    };
    // A new State is made for every question, so an earlier answer cannot leak into the next one.
    auto offered = [](ProjektInfo* p) {
        State state;
        UpdateStyleWizardCommand(p, &state);
        return state.enabled;
    };
    ArrangementBuilder b(2);
    // The values of these two numbers do not matter, their addresses do. Objects whose ple_Link
    // holds the same address belong together: owner and wizard share one link and foreign has the
    // other.
    int link = 0, otherLink = 0;
    PlayListEntry* owner = b.Add(0, 0, 1000, MF_PICTURE);
    PlayListEntry* wizard = b.Add(1, 0, 1000, MF_PICTURE, 8);
    PlayListEntry* foreign = b.Add(1, 2000, 3000, MF_PICTURE, 8);
    owner->ple_Link = wizard->ple_Link = &link;
    foreign->ple_Link = &otherLink;
    owner->ple_LinkMaster = 1;
    wizard->ple_Flags2 |= PLE2_STYLE_WIZARD;
    // The foreign object carries the same style-wizard flag as the wizard object and differs from
    // it by its link. It shows that the removal goes by link and not by the flag alone.
    foreign->ple_Flags2 |= PLE2_STYLE_WIZARD;
    // Each of the three curves gets two points. Volume and panorama have to end up empty, while
    // the filter curve serves as the comparison and must keep both of its points.
    for (const int32_t curve : {RFX_VOLUME, RFX_PANORAMA, RFX_FILTER_SOFT})
        for (const int32_t at : {0, 500})
            ASSERT_NE(AppendCurvePoint(GetRubberCurve(owner, curve, true), at, 1000, 0, 0.0), nullptr);

    EXPECT_FALSE(offered(b.vip)) << "no current object";
    owner->ple_Flags3 |= PLE3_CURRENT;
    EXPECT_TRUE(offered(b.vip));
    // Nothing but the material is exchanged here. The object stays current and linked, so the
    // changed answer comes from the kind of media.
    owner->ple_SI = b.SampleOf(MF_WAVEFILE);
    EXPECT_FALSE(offered(b.vip)) << "not visual material";
    owner->ple_SI = b.SampleOf(MF_TITLE);
    EXPECT_TRUE(offered(b.vip)) << "titles are visual";

    // A copy is taken before the command so that the count read next is a firm starting point. The
    // count is expected to be one higher afterwards, which shows that the command takes its own
    // undo copy.
    CreateUndoProjekt(b.vip);
    const int32_t copies = b.vip->pi_UndoPICount;
    RemoveStyleWizardEffects(b.vip);
    // Track 1 held the wizard object and the foreign one. One entry is left, and the next line
    // makes sure that it is the foreign object.
    EXPECT_EQ(b.Track(1)->si_PlayListEntryCount, 1);
    EXPECT_EQ(FirstEntry<PlayListEntry>(&b.Track(1)->si_PlayListEntryList), foreign);
    // The last argument is false, so the curve is looked up and not created. It still has to exist
    // after the command: the points are removed, but the curve itself stays with the object.
    EXPECT_EQ(GetRubberCurve(owner, RFX_VOLUME, false)->rb_PointCount, 0);
    EXPECT_EQ(GetRubberCurve(owner, RFX_PANORAMA, false)->rb_PointCount, 0);
    EXPECT_EQ(GetRubberCurve(owner, RFX_FILTER_SOFT, false)->rb_PointCount, 2);
    EXPECT_EQ(b.vip->pi_UndoPICount, copies + 1);
    EXPECT_FALSE(offered(b.vip)) << "nothing left to switch off";
}

// The play cursor of the zoom commands' test and the objects their tool reached.
int32_t g_cursor = 0;
// The replaced services are lambdas without captures, so what they record has to live outside the
// test body. The list keeps its content between tests and is cleared before use.
std::vector<PlayListEntry*> g_zoomed;

TEST_F(ConditionTest, AZoomCommandZoomsThePicturesAndBringsThePlayCursorOntoEachOfThem)
{
    ViewServices& views = GetViewServices();
    MonitorServices& monitor = GetMonitorServices();
    // The service tables are shared by the whole program. What they hold now is kept and put back
    // at the end, or later tests would run into the replacements made here.
    const auto keptGet = views.GetPlayCursorPos.Provided();
    const auto keptSet = views.SetPlayCursorPos.Provided();
    const auto keptTool = monitor.SetObjectTool.Provided();
    views.GetPlayCursorPos = [](ProjektInfo*) { return g_cursor; };
    views.SetPlayCursorPos = [](ProjektInfo*, int32_t position, int32_t, uint32_t) { g_cursor = position; };
    monitor.SetObjectTool = [](PlayListEntry* object, ProjektInfo*, int) { g_zoomed.push_back(object); };

    ArrangementBuilder b(3);
    // The title lies on the first track and is selected like the others, so it is met by a walk
    // through the tracks but has to be passed over.
    PlayListEntry* title = b.Add(0, 6000, 7000, MF_TITLE);
    PlayListEntry* late = b.Add(1, 2000, 3000, MF_VIDEO);
    PlayListEntry* long_ = b.Add(2, 0, 3000, MF_PICTURE);
    for (PlayListEntry* object : {title, late, long_})
        object->ple_Flags |= PLE_SELECTED;
    // Position 5000 lies on none of the three objects: they cover 6000 to 7000, 2000 to 3000 and 0
    // to 3000. The command therefore has to move the cursor before the first picture can be shown.
    g_cursor = 5000;
    g_zoomed.clear();
    SetSelectedPictureZoom(b.vip, 33502);
    EXPECT_EQ(g_zoomed, (std::vector<PlayListEntry*>{late, long_})) << "a title has no picture to zoom";
    // The cursor came to the first picture's start, which lies on the second one too.
    EXPECT_EQ(g_cursor, 2000);

    // The checks above are EXPECTs, which let the test run on after a failure, so the services are
    // put back in that case too. An ASSERT added above would skip this.
    views.GetPlayCursorPos = keptGet;
    views.SetPlayCursorPos = keptSet;
    monitor.SetObjectTool = keptTool;
}

// One call of the number requester. The same type serves for what was recorded and, inside the
// table of cases, for what is expected.
struct AskedNumber {
    double start;
    unsigned title, caption, text;
    double minimum, maximum;
};
std::vector<AskedNumber> g_numberAsked;
// The answer the replaced requester gives. It is written to the caller's value only while
// g_numberConfirmed is true, as for a user who closed the requester with OK.
double g_numberAnswer = 0.0;
bool g_numberConfirmed = false;
std::vector<std::pair<PlayListEntry*, double>> g_numberProcessed;

TEST_F(ConditionTest, TheNumberRequestersOfferTheirRangeAndHandTheBlockCommandItsValue)
{
    RequesterServices& requesters = GetRequesterServices();
    MusicServices& music = GetMusicServices();
    const auto keptAsk = requesters.AskNumberValue.Provided();
    const auto keptProcess = music.ProcessMidiObject.Provided();
    music.ProcessMidiObject = [](ProjektInfo*, PlayListEntry* object, int32_t, double value) {
        g_numberProcessed.emplace_back(object, value);
    };
    requesters.AskNumberValue = [](double* value, unsigned title, unsigned caption, unsigned text, double minimum,
                                   double maximum) {
        // The record is made before the answer is written, because value carries the start value
        // in and the typed number out. In the other order start would show the answer.
        g_numberAsked.push_back({*value, title, caption, text, minimum, maximum});
        if (g_numberConfirmed)
            *value = g_numberAnswer;
        return g_numberConfirmed;
    };

    ArrangementBuilder b(2);
    // The objects get their media kind through this project record on the stack. It is declared
    // after the builder and is therefore destroyed first, which is why the pointers to it are
    // cleared further down.
    ProjektInfo material{};
    material.pi_MediaFlags = MF_MIDI;
    PlayListEntry* first = b.Add(0, 0, 1000, MF_MIDI);
    PlayListEntry* chosen = b.Add(1, 0, 1000, MF_MIDI);
    first->ple_PI = chosen->ple_PI = &material;
    // The two transpositions differ, so the start value tells which object it was read from: 5 is
    // the first MIDI object and -2 would be the selected one.
    first->ple_Transpose = 5;
    chosen->ple_Transpose = -2;
    chosen->ple_Flags |= PLE_SELECTED;

    struct Case {
        unsigned command;
        double answer;
        AskedNumber asked;
        double passed;
    };
    // The number passed on is not the number typed in every row. An answer of 80 arrives as 1.25,
    // which is 100 / 80. An answer of -12 arrives as 1.0594 to the power of -12, about 0.5. The
    // transposition of 7 is passed as it is.
    const Case cases[] = {
        {33150, 80.0, {100.0, 187, 5634, 365, 50.0, 200.0}, 1.25},
        {33152, -12.0, {0.0, 188, 5634, 366, -12.0, 12.0}, std::pow(1.0594, -12.0)},
        // The start is the first MIDI object's transposition, though another one is selected.
        {33153, 7.0, {5.0, 369, 5634, 368, -36.0, 36.0}, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each command runs twice with the same prepared answer, first cancelled and then
        // confirmed. The question has to be the same in both runs, while the processing follows in
        // the second alone.
        for (const bool confirmed : {false, true}) {
            g_numberAsked.clear();
            g_numberProcessed.clear();
            g_numberAnswer = c.answer;
            g_numberConfirmed = confirmed;
            AskValueAndProcess(b.vip, c.command);
            EXPECT_EQ(g_numberAsked.size(), 1u);
            // The size is tested again before front(), which is undefined on an empty list. An
            // ASSERT in its place would leave the test at once, with the services still replaced
            // and the objects still pointing at the local record.
            if (g_numberAsked.size() != 1)
                continue;
            const AskedNumber& asked = g_numberAsked.front();
            EXPECT_DOUBLE_EQ(asked.start, c.asked.start);
            EXPECT_EQ(asked.title, c.asked.title);
            EXPECT_EQ(asked.caption, c.asked.caption);
            EXPECT_EQ(asked.text, c.asked.text);
            EXPECT_DOUBLE_EQ(asked.minimum, c.asked.minimum);
            EXPECT_DOUBLE_EQ(asked.maximum, c.asked.maximum);
            if (!confirmed) {
                EXPECT_TRUE(g_numberProcessed.empty()) << "a cancelled requester changes nothing";
                continue;
            }
            EXPECT_EQ(g_numberProcessed.size(), 1u) << "only the selected object";
            if (g_numberProcessed.size() != 1)
                continue;
            EXPECT_EQ(g_numberProcessed.front().first, chosen);
            EXPECT_NEAR(g_numberProcessed.front().second, c.passed, 1e-6);
        }
    }
    // The local record goes out of scope before the builder does, so the objects must not refer to
    // it when the builder cleans up.
    first->ple_PI = chosen->ple_PI = nullptr;
    // Without MIDI objects the transposition starts at 0.
    ArrangementBuilder video(1);
    // A video object has the field as well. Its 5 must not turn up as the start value, because
    // only MIDI objects are asked for their transposition.
    video.Add(0, 0, 1000, MF_VIDEO)->ple_Transpose = 5;
    g_numberAsked.clear();
    g_numberConfirmed = false;
    AskValueAndProcess(video.vip, 33153);
    EXPECT_EQ(g_numberAsked.size(), 1u);
    // The test for an empty list comes first and keeps front() from being called on it.
    EXPECT_TRUE(!g_numberAsked.empty() && g_numberAsked.front().start == 0.0);

    requesters.AskNumberValue = keptAsk;
    music.ProcessMidiObject = keptProcess;
}

// Calls of all three title services go into one list, so their order is checked along with their
// arguments.
std::vector<std::pair<std::string, PlayListEntry*>> g_titleCalls;

TEST_F(ConditionTest, TheTitleEditorOpensOnTheEarliestTitleOrInsertsADefaultOne)
{
    TitleServices& titles = GetTitleServices();
    const auto keptOpen = titles.OpenTitleEditor.Provided();
    const auto keptBitmap = titles.UpdateTitleObjectBitmap.Provided();
    const auto keptInsert = titles.InsertDefaultTitle.Provided();
    // The replacement reports success, and the update of the title's bitmap is expected right
    // after it.
    titles.OpenTitleEditor = [](ProjektInfo*, PlayListEntry* title) {
        g_titleCalls.emplace_back("open", title);
        return true;
    };
    titles.UpdateTitleObjectBitmap = [](PlayListEntry* title, ProjektInfo*, int keep) {
        g_titleCalls.emplace_back("bitmap " + std::to_string(keep), title);
    };
    titles.InsertDefaultTitle = [](ProjektInfo*, int flags) {
        g_titleCalls.emplace_back("insert " + std::to_string(flags), nullptr);
    };

    ArrangementBuilder b(3);
    b.Add(0, 1000, 2000, MF_VIDEO); // the first track starts later than 0
    b.Add(1, 3000, 4000, MF_TITLE);
    // This title lies on the last track but starts at 2000, before the one at 3000 on the track
    // above. Taking the first title in track order would pick the wrong one.
    PlayListEntry* earliest = b.Add(2, 2000, 3000, MF_TITLE);
    g_titleCalls.clear();
    OpenFirstTitleEditor(b.vip);
    EXPECT_EQ(g_titleCalls,
              (std::vector<std::pair<std::string, PlayListEntry*>>{{"open", earliest}, {"bitmap 0", earliest}}));

    ArrangementBuilder untitled(1);
    untitled.Add(0, 0, 1000, MF_VIDEO);
    g_titleCalls.clear();
    OpenFirstTitleEditor(untitled.vip);
    // Without a title there is one call, the insertion with flags 0. Neither the editor nor the
    // bitmap update is reached.
    EXPECT_EQ(g_titleCalls, (std::vector<std::pair<std::string, PlayListEntry*>>{{"insert 0", nullptr}}));

    titles.OpenTitleEditor = keptOpen;
    titles.UpdateTitleObjectBitmap = keptBitmap;
    titles.InsertDefaultTitle = keptInsert;
}

TEST_F(ConditionTest, TheTrackParityValuesGoByTheIndexOfEachSelectedObjectsTrack)
{
    ArrangementBuilder b(2);
    ProjektInfo material{};
    material.pi_MediaFlags = MF_FILE;
    // The names follow the track index counted from 0: the first track is even and the second is
    // odd. The third object shares the odd track but is not selected, so no command may change it.
    PlayListEntry* even = b.Add(0, 0, 1000, MF_FILE);
    PlayListEntry* odd = b.Add(1, 0, 1000, MF_FILE);
    PlayListEntry* unselected = b.Add(1, 2000, 3000, MF_FILE);
    for (PlayListEntry* object : {even, odd, unselected})
        object->ple_PI = &material;
    even->ple_Flags |= PLE_SELECTED;
    odd->ple_Flags |= PLE_SELECTED;
    // None of the commands writes this value. It tells an object that was left alone from one that
    // was set to 0.
    constexpr float kUntouched = -7.0f;
    struct Case {
        unsigned command;
        // The value for odd tracks comes first, so the row of 33297 reads as 0.5 for the second
        // track and 0 for the first.
        float odd, even;
    };
    // The last two rows look alike but differ: 33300 writes 0 to both objects, while 33301 has no
    // values and must write nothing.
    const Case cases[] = {{33296, 1.0f, 0.0f}, {33297, 0.5f, 0.0f}, {33298, 0.0f, 0.5f},
                          {33299, 0.0f, 1.0f}, {33300, 0.0f, 0.0f}, {33301, kUntouched, kUntouched}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The mark is set again for every command, since the row before has overwritten it on the
        // selected objects.
        for (PlayListEntry* object : {even, odd, unselected})
            object->ple_Balance = kUntouched;
        SetTrackParityValue(b.vip, c.command);
        EXPECT_EQ(odd->ple_Balance, c.odd);
        EXPECT_EQ(even->ple_Balance, c.even);
        EXPECT_EQ(unselected->ple_Balance, kUntouched);
    }
    // As in the requester test, the local record is destroyed before the builder, so the objects
    // must let go of it first.
    for (PlayListEntry* object : {even, odd, unselected})
        object->ple_PI = nullptr;
}

} // namespace
