// Titles entering the arrangement from title files: the template look-up
// order, a title inserted from a ".tfx" that is saved with the movie and
// read back, the refusal of an occupied track, room made for layered
// effects, and the end of an edit that deletes its title.
#include "EditingFixture.h"

#include "editing/EffectFileCommands.h"
#include "model/ObjectExtras.h"
#include "model/Projekt.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectWriter.h"
#include "titles/TitleEditing.h"
#include "titles/TitleEditor.h"
#include "titles/TitleFiles.h"
#include "titles/TitleInsertion.h"
#include "titles/TitlePreview.h"
#include "titles/TitlesInstall.h"

#include "audio/RequesterServices.h"
#include "core/SpecialFolders.h"
#include "tests/support/MovieTestSupport.h"

#include <filesystem>
#include <fstream>

namespace editing {
namespace {

namespace fs = std::filesystem;

std::string g_answer;

class TitleInsertion : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        InstallTitleServices();
        titles = dir / "titles";
        fs::create_directories(titles);
        ASSERT_TRUE(SetPathSettingOfKey("Paths", "TitleDirectory", WithTrailingSlash(titles.string()).c_str()));
        g_answer.clear();
        GetRequesterServices().AskFileName = [](UINT, UINT, const char*, char* path, int size, bool*) {
            std::snprintf(path, size_t(size), "%s", g_answer.c_str());
            return !g_answer.empty();
        };
    }
    void TearDown() override
    {
        GetRequesterServices().AskFileName = nullptr;
        (void)SetPathSettingOfKey("Paths", "TitleDirectory", "");
        RemoveTitleServices();
        EditingTest::TearDown();
    }
    void Touch(const char* name) const { std::ofstream(titles / name) << "x"; }
    std::string Found(const char* name) const
    {
        char path[260] = {};
        return FindTitleTemplate(path, name) ? fs::path(path).filename().string() : std::string("none");
    }
    // A title preset holding `text`, written by the program's own command.
    void WriteTitleFile(ArrangementBuilder& b, const char* name, const std::string& text, int32_t motion = 0)
    {
        ProjektInfo* source = MediaStandInProjekt((titles / "look.tfx").c_str(), MF_TITLE, 1000, b.vip);
        PlayListEntry* model = Object(b, source, 0, 0, 1000);
        ASSERT_TRUE(CreateTitleData(model));
        ASSERT_TRUE(SetTitleText(model, text.data(), static_cast<int32_t>(text.size())));
        model->ple_TitleMotion = motion;
        g_answer = (titles / name).string();
        ASSERT_EQ(SaveTitleEffectFile(b.vip, model, nullptr, nullptr), 1);
        g_answer.clear();
        RemovePlayListEntry(b.Track(0), model);
    }
    static PlayListEntry* Object(ArrangementBuilder& b, ProjektInfo* media, int32_t track, int32_t start, int32_t end)
    {
        return PlaceMediaObject(b, media, track, start, end);
    }
    static std::string Text(const PlayListEntry* title)
    {
        int32_t length = 0;
        const char* text = GetTitleText(title, &length);
        return text ? std::string(text, size_t(length)) : std::string();
    }
    bool ShowedBoxContaining(const std::string& part) const
    {
        for (const UiEvent& e : sink.Events(UiEventKind::Box))
            if (e.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    fs::path titles;
};

TEST_F(TitleInsertion, TemplatesAreLookedUpByNameThenAnyTitleFileThenAsked)
{
    EXPECT_EQ(Found("title.tfx"), "none") << "an empty folder, and the user cancels";
    Touch("notes.rtf");
    EXPECT_EQ(Found("title.tfx"), "notes.rtf");
    Touch("b.TFX");
    Touch("a.tfx");
    EXPECT_EQ(Found("title.tfx"), "a.tfx") << "the first title file comes before rich text";
    Touch("title.tfx");
    EXPECT_EQ(Found("title.tfx"), "title.tfx");

    fs::remove_all(titles);
    fs::create_directories(titles);
    g_answer = dir / "chosen.tpt";
    EXPECT_EQ(Found("title.tfx"), "none");
    EXPECT_TRUE(ShowedBoxContaining("non ha un'estensione valida"));
    g_answer = dir / "chosen.RTF";
    EXPECT_EQ(Found("title.tfx"), "chosen.RTF");
}

TEST_F(TitleInsertion, AnInsertedTitleIsSavedWithTheMovieAndReadBack)
{
    ArrangementBuilder b(4);
    WriteTitleFile(b, "title.tfx", "Hello");
    const int32_t changes = GetProjektChangeCount(b.vip);
    PlayListEntry* title = InsertTitleFromFile(b.vip, 4410, "title.tfx", true, 1);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(GetTrackIndexOfObject(b.vip, title), 1);
    EXPECT_EQ(title->ple_StartZeit, 4410);
    EXPECT_EQ(Text(title), "Hello");
    ASSERT_NE(GetTitleData(title), nullptr);
    EXPECT_TRUE(GetTitleData(title)->td_Flags & TD_TEXT_FROM_USER);
    EXPECT_NE(GetProjektChangeCount(b.vip), changes);

    const std::string movie = dir / "Film.MVM";
    ASSERT_TRUE(SaveProjectFile(b.vip, movie.c_str(), true, 0, nullptr));
    ProjektInfo* loaded = LoadProjectDefault(movie.c_str(), nullptr, 0, LO_UNATTENDED);
    ASSERT_NE(loaded, nullptr);
    std::vector<std::string> texts;
    for (SampleInfo* t : TracksOf(loaded))
        for (PlayListEntry* o : ObjectsOf(t))
            texts.push_back(Text(o));
    EXPECT_EQ(texts, std::vector<std::string>{"Hello"});
}

TEST_F(TitleInsertion, AnOccupiedTrackIsRefusedAndLeavesTheProjectUnchanged)
{
    ArrangementBuilder b(4);
    WriteTitleFile(b, "title.tfx", "Hello");
    ProjektInfo* media = MediaStandInProjekt((dir / "media/v.avi").c_str(), MF_VIDEO, 9000, b.vip);
    (void)Object(b, media, 2, 8000, 9000);
    const int32_t changes = GetProjektChangeCount(b.vip);
    EXPECT_EQ(InsertTitleFromFile(b.vip, 0, "title.tfx", true, 2), nullptr);
    EXPECT_TRUE(ShowedBoxContaining("nella traccia 3."));
    EXPECT_EQ(GetProjektChangeCount(b.vip), changes);
    EXPECT_EQ(b.Track(2)->si_PlayListEntryCount, 1);
    // Without the check the title goes onto the track before the object.
    EXPECT_NE(InsertTitleFromFile(b.vip, 0, "title.tfx", false, 2), nullptr);
}

TEST_F(TitleInsertion, AnObjectEndingAtThePositionLeavesTheTrackFree)
{
    ArrangementBuilder b(4);
    WriteTitleFile(b, "title.tfx", "Hello");
    ProjektInfo* media = MediaStandInProjekt((dir / "media/v.avi").c_str(), MF_VIDEO, 9000, b.vip);
    const struct {
        int32_t track, end;
        bool inserted;
    } cases[] = {{1, 4410, true}, {2, 4411, false}};
    for (const auto& c : cases) {
        (void)Object(b, media, c.track, 0, c.end);
        EXPECT_EQ(InsertTitleFromFile(b.vip, 4410, "title.tfx", true, c.track) != nullptr, c.inserted)
            << "an object ending at " << c.end;
    }
}

TEST_F(TitleInsertion, ATitlePreviewedOnTheMonitorStopsWhenATitleIsInserted)
{
    ArrangementBuilder b(4);
    WriteTitleFile(b, "title.tfx", "Hello");
    ProjektInfo* source = CreateTitleProjekt((titles / "shown.tfx").c_str(), b.vip);
    ASSERT_NE(source, nullptr);
    PlayListEntry* shown = CreatePlayListEntry(__FILE__, __LINE__);
    ASSERT_NE(shown, nullptr);
    shown->ple_PI = source;
    shown->ple_SI = GetProjektTrackAt(source, 0);
    LockSample(shown->ple_SI);
    shown->ple_EndZeit = 1 << 30; // it would run for hours
    ASSERT_NE(ToggleTitlePreview(shown, false), 0u);
    ASSERT_TRUE(IsTitlePreviewRunning());
    EXPECT_NE(InsertTitleFromFile(b.vip, 0, "title.tfx", false, 1), nullptr);
    EXPECT_FALSE(IsTitlePreviewRunning());
    StopTitlePreview();
    StopTitlePreview(); // the previewed file forgotten
    UnLockSample(shown->ple_SI);
    FreePlayListEntry(shown);
}

// The editor opened on a new default title knows it is new: it gives it the
// last title's look, and its cancel takes the title out again.
TEST_F(TitleInsertion, TheEditorOnANewDefaultTitleKnowsItIsNew)
{
    ArrangementBuilder b(4);
    WriteTitleFile(b, "title.tfx", "Hello");
    static bool confirm = false;
    static std::vector<std::pair<bool, bool>> seen;
    seen.clear();
    SetTitleEditorWindow([](TitleEditSession& session) {
        const TitleEditorModule& module = GetTitleEditorModule();
        seen.emplace_back(module.newTitleInserted, module.applyLastTitleSettings);
        if (confirm)
            session.Confirm(1000, nullptr);
        else
            session.Cancel();
    });
    for (const bool ok : {false, true}) {
        confirm = ok;
        const int32_t changes = GetProjektChangeCount(b.vip);
        PlayListEntry* title = InsertDefaultTitle(b.vip, 0, 1);
        EXPECT_EQ(title != nullptr, ok);
        EXPECT_EQ(b.Track(1)->si_PlayListEntryCount, ok ? 1 : 0);
        if (!ok) {
            EXPECT_EQ(GetProjektChangeCount(b.vip), changes);
        }
        EXPECT_FALSE(GetTitleEditorModule().newTitleInserted) << "only while the title is inserted";
        EXPECT_FALSE(GetTitleEditorModule().applyLastTitleSettings);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}}));
}

// A layered effect over an object needs its layers' tracks above the object
// free where the object plays: the first taken track up, not linked to the
// object, moves the object down by the layers that do not fit.
TEST_F(TitleInsertion, ALayeredEffectMovesTheObjectDownByTheLayersInTheWay)
{
    using namespace tev::test;
    const auto effect = [&](const char* name, uint32_t layers) {
        const fs::path path = titles / name;
        const std::string block = LittleEndian32(0) + LittleEndian32(layers) + std::string(12, '\0');
        std::ofstream(path, std::ios::binary) << QowaFile(Chunk("SCOI", block));
        return path.string();
    };
    const std::string three = effect("three.cfx", 3), one = effect("one.cfx", 1);
    // What stands above the object on track 3 (from 1000 to 2000).
    const struct {
        const char* what;
        int32_t track, start, end;
        int32_t link;
        const std::string* file;
        int32_t movedTo;
    } cases[] = {
        {"the next track up taken", 2, 1500, 2500, 0, &three, 5},
        {"the second track up taken", 1, 0, 1001, 0, &three, 4},
        {"a neighbour ending where the object starts", 2, 0, 1000, 0, &three, 3},
        {"an object linked to it", 2, 1000, 2000, 9, &three, 3},
        {"an object linked to another", 2, 1000, 2000, 8, &three, 5},
        {"an effect of one layer", 2, 1000, 2000, 0, &one, 3},
    };
    for (const auto& c : cases) {
        ArrangementBuilder b(8);
        ProjektInfo* media = MediaStandInProjekt((dir / "media/v.avi").c_str(), MF_VIDEO, 9000, b.vip);
        PlayListEntry* object = Object(b, media, 3, 1000, 2000);
        object->ple_LinkId = 9;
        Object(b, media, c.track, c.start, c.end)->ple_LinkId = c.link;
        MakeRoomForLayeredEffect(b.vip, object, c.file->c_str());
        EXPECT_EQ(GetTrackIndexOfObject(b.vip, object), c.movedTo) << c.what;
    }
}

// The slideshow caption: the picture shown (the current object, selected)
// gets the title of "font example.tfx" over its time, grouped with it;
// any other object gets the message and no title.
TEST_F(TitleInsertion, ASlideshowPictureGetsItsCaptionGroupedWithIt)
{
    ArrangementBuilder b(4);
    WriteTitleFile(b, "font example.tfx", "Caption");
    SetTitleEditorWindow([](TitleEditSession& session) {
        PlayListEntry* title = session.Current();
        session.Confirm(title->ple_EndZeit - title->ple_StartZeit, nullptr);
    });
    ProjektInfo* film = MediaStandInProjekt((dir / "media/v.avi").c_str(), MF_VIDEO, 9000, b.vip);
    ProjektInfo* photo = MediaStandInProjekt((dir / "media/p.jpg").c_str(), MF_PICTURE, 9000, b.vip);
    PlayListEntry* video = Object(b, film, 1, 0, 4000);
    PlayListEntry* picture = Object(b, photo, 1, 5000, 9000);
    const auto objects = [&] {
        int32_t count = 0;
        for (SampleInfo* t : TracksOf(b.vip))
            count += t->si_PlayListEntryCount;
        return count;
    };

    video->ple_Flags |= PLE_SELECTED;
    (void)SetCurrentObject(b.vip, video, false);
    EXPECT_EQ(AddFontExampleTitle(b.vip), 0);
    EXPECT_TRUE(ShowedBoxContaining("solo per gli oggetti bitmap"));
    EXPECT_EQ(objects(), 2);

    video->ple_Flags &= ~PLE_SELECTED;
    picture->ple_Flags |= PLE_SELECTED;
    (void)SetCurrentObject(b.vip, picture, false);
    EXPECT_EQ(AddFontExampleTitle(b.vip), 1);
    ASSERT_EQ(objects(), 3);
    PlayListEntry* caption = nullptr;
    for (SampleInfo* t : TracksOf(b.vip))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o != video && o != picture)
                caption = o;
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(Text(caption), "Caption");
    EXPECT_EQ(caption->ple_StartZeit, 5000);
    EXPECT_EQ(caption->ple_EndZeit, 9000) << "a still caption lasts as the picture";
    EXPECT_NE(picture->ple_Group, 0);
    EXPECT_EQ(caption->ple_Group, picture->ple_Group);
    EXPECT_EQ(video->ple_Group, 0);
}

// A moving caption runs long enough to cross the picture, four seconds at
// least (at its own material's rate), and the picture lasts as long.
TEST_F(TitleInsertion, AMovingCaptionRunsAtLeastFourSecondsAndThePictureWithIt)
{
    ArrangementBuilder b(4);
    WriteTitleFile(b, "font example.tfx", "Rolling", 0x20);
    SetTitleEditorWindow([](TitleEditSession& session) {
        PlayListEntry* title = session.Current();
        session.Confirm(title->ple_EndZeit - title->ple_StartZeit, nullptr);
    });
    ProjektInfo* photo = MediaStandInProjekt((dir / "media/p.jpg").c_str(), MF_PICTURE, 9000, b.vip);
    PlayListEntry* picture = Object(b, photo, 1, 5000, 6000);
    picture->ple_Flags |= PLE_SELECTED;
    (void)SetCurrentObject(b.vip, picture, false);
    ASSERT_EQ(AddFontExampleTitle(b.vip), 1);
    PlayListEntry* caption = nullptr;
    for (PlayListEntry* o : ObjectsOf(b.Track(1)))
        if (o != picture)
            caption = o;
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->ple_PI, nullptr);
    ASSERT_EQ(caption->ple_TitleMotion, 0x20);
    const int32_t end = 5000 + 4 * caption->ple_PI->pi_Periods;
    EXPECT_EQ(caption->ple_EndZeit, end);
    EXPECT_EQ(picture->ple_EndZeit, end) << "the picture is drawn out under it";
}

} // namespace
} // namespace editing
