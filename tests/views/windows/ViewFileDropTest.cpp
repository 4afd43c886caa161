// Files dropped from the desktop on a project window: made by sox and
// ffmpeg, dropped through the window layer onto the arranger window, they
// land one after another from the drop point with one undo step; in the
// storyboard's row each goes to its default track at successive slots; an
// effect file is applied instead of imported.
#include "tests/support/DocumentFixture.h"
#include "tests/support/MediaClips.h"

#include "views/ClipGroups.h"
#include "views/SkinPieces.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"
#include "views/ViewsInstall.h"
#include "views/ViewWindows.h"
#include "views/windows/DrawModeRegistry.h"
#include "views/windows/DrawModeSwitch.h"
#include "views/windows/Tev4View.h"
#include "views/windows/ViewFileDrop.h"
#include "views/windows/ViewWindowsInstall.h"

#include "import/FileKinds.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "projectfiles/EffectFiles.h"
#include "model/Undo.h"
#include "platform/user/DropFiles.h"
#include "platform/user/MessageQueue.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Runs file drops end to end on a real project window. The tests make media or effect files in the
// work folder, turn a track position into a point of the arranger window, inject the drop there
// and pump messages until it has been handled, then read the result from the movie's tracks. They
// all start from the one empty movie made in SetUp. The last test goes on to compare saved files
// byte for byte.
class ViewFileDrop : public DocumentTest {
protected:
    void SetUp() override
    {
        // The view services and windows go in before the base SetUp and come out after the base
        // TearDown, in reverse order, so they are present for everything the base fixture does.
        SetDefaultViewModes();
        InstallViewServices();
        InstallViewWindows();
        DocumentTest::SetUp();
        main->ShowWindow(SW_SHOWNORMAL);
        movie = CreateNewProjektDocument(nullptr, 4, nullptr);
        ASSERT_NE(movie, nullptr);
        FrameOf(movie)->SetWindowPos(nullptr, 0, 0, 640, 420, SWP_NOZORDER);
        PumpPendingMessages();
        // The visible range becomes 0 to 10 * pi_Periods, so a drop at 2 * pi_Periods lies a fifth
        // of the way across the strip. It is set on the first track view and then carried over to
        // the other tracks.
        movie->pi_Size = 10 * movie->pi_Periods;
        TrackViewRect* first = FirstTrackView(movie, 0);
        ASSERT_NE(first, nullptr);
        first->tv_FirstPos = 0;
        first->tv_LastPos = movie->pi_Size;
        ApplyViewRangeToAllTracks(movie, 0);
    }
    void TearDown() override
    {
        DocumentTest::TearDown();
        RemoveViewWindows();
        RemoveViewServices();
    }
    // A second of a 440 Hz tone made by sox.
    std::string SoxTone(const char* name)
    {
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. If sox fails, the
        // test is marked failed but the path is still returned.
        const std::string path = work + "/" + name;
        EXPECT_EQ(tev::test::RunCommand(
                      {"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", "1", "sine", "440"})
                      .exitCode,
                  0);
        return path;
    }
    // Drops the files at the point of the arranger window's client area.
    void DropOnArranger(const std::vector<std::string>& paths, POINT client)
    {
        // The injected drop takes screen coordinates; client is a copy, so converting it in place
        // leaves the caller's point alone. Without the pump the tests would read the tracks before
        // the drop was handled.
        HWND arranger = FindRegisteredWindow(0)->GetHwnd();
        ::ClientToScreen(arranger, &client);
        ASSERT_TRUE(InjectDroppedFiles(paths, client.x, client.y));
        PumpPendingMessages();
    }
    // The point in the arranger window's client area over the track's strip.
    POINT OverTrack(int32_t index, int32_t position)
    {
        // Strip positions are relative to the project's view, hence the mapping to the arranger
        // window. The point follows the layout of the moment, so ask for it after a mode switch
        // has been pumped, not before.
        CTev4View* view = CTev4View::OfProject(movie);
        SampleInfo* track = GetProjektTrackAt(movie, index);
        POINT point{SampleToViewX(position, track->si_Views[0], movie),
                    track->si_Views[0].tv_Top + track->si_Views[0].tv_Height / 2};
        ::MapWindowPoints(view->m_hWnd, FindRegisteredWindow(0)->GetHwnd(), &point, 1);
        return point;
    }
    static std::vector<PlayListEntry*> Objects(SampleInfo* track)
    {
        // Keeps the track's own list order, since the tests use the index as the slot or drop
        // order.
        std::vector<PlayListEntry*> objects;
        for (PlayListEntry* object : ObjectsOf(track))
            if (!IsParkedObject(object))
                objects.push_back(object);
        return objects;
    }
    ProjektInfo* movie = nullptr;
};

TEST_F(ViewFileDrop, ThreeFilesLandOneAfterAnotherOnTheDropTrackWithOneUndoStep)
{
    const std::string first = SoxTone("first.wav");
    // -vn leaves out the video, so this clip is sound only like the two sox tones and all three
    // can share one track.
    const std::string second = MakeClip(work, {"second.wav", {"-vn"}, "160:120"});
    const std::string third = SoxTone("third.wav");
    ASSERT_FALSE(second.empty()) << "ffmpeg made no clip";
    const int32_t track = 2;
    const int32_t undoBefore = movie->pi_UndoPICount;
    DropOnArranger({first, second, third}, OverTrack(track, 2 * movie->pi_Periods));

    const std::vector<PlayListEntry*> placed = Objects(GetProjektTrackAt(movie, track));
    ASSERT_EQ(placed.size(), 3u);
    // The drop point is a whole pixel, so the start can only be near. The tolerance is a hundredth
    // of the visible range, about six pixels at most in a frame 640 wide.
    EXPECT_NEAR(placed[0]->ple_StartZeit, 2 * movie->pi_Periods, movie->pi_Periods / 10)
        << "the first starts at the drop point";
    for (size_t i = 1; i < placed.size(); ++i)
        EXPECT_EQ(placed[i]->ple_StartZeit, placed[i - 1]->ple_EndZeit) << "file " << i;
    EXPECT_STREQ(placed[1]->ple_PI->pi_SourceFileName, second.c_str()) << "in the order dropped";
    EXPECT_EQ(movie->pi_UndoPICount, undoBefore + 1);
}

} // namespace

namespace {

TEST_F(ViewFileDrop, OnTheStoryboardRowEachClipGoesToItsDefaultTrackAtTheNextSlot)
{
    // The metrics are shared state reached by reference; the copy is written back as the last
    // step.
    const StoryboardSlideMetrics saved = GetStoryboardSlideMetrics();
    GetStoryboardSlideMetrics().slideWidth = 100;
    GetStoryboardSlideMetrics().slideHeight = 60;
    GetStoryboardSlideMetrics().spacing = 10;
    ASSERT_TRUE(SwitchViewMode(movie, 1, true));
    PumpPendingMessages();
    const MediaClip avi = ContainerClips()[0];
    std::vector<std::string> clips;
    for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
        clips.push_back(MakeClip(work, {name, avi.codecArgs, avi.size}));
        ASSERT_FALSE(clips.back().empty());
    }
    SampleInfo* row = GetProjektTrackAt(movie, 0);
    DropOnArranger({clips[0], clips[1]}, OverTrack(0, 0));
    DropOnArranger({clips[2]}, {2, row->si_Views[0].tv_Top + 2}); // before the first slide
    // A clip of another folder, whose folder would take a track of its own,
    // still becomes a slide: behind the last one.
    std::filesystem::create_directories(work + "/other");
    const std::string other = MakeClip(work + "/other", {"d.avi", avi.codecArgs, avi.size});
    ASSERT_FALSE(other.empty());
    // Only the height of this point is kept. The x moves to four pixels inside the strip's right
    // end, past the slides already there.
    POINT behind = OverTrack(0, 0);
    behind.x = row->si_Views[0].tv_X + row->si_Views[0].tv_Width - 4;
    DropOnArranger({other}, behind);

    const std::vector<PlayListEntry*> slides = Objects(row);
    ASSERT_EQ(slides.size(), 4u);
    // The first drop gives a, b; c dropped in front gives c, a, b; d dropped at the far end gives
    // c, a, b, d.
    const char* order[] = {"c.avi", "a.avi", "b.avi", "other/d.avi"};
    for (size_t i = 0; i < slides.size(); ++i)
        EXPECT_EQ(std::string(slides[i]->ple_PI->pi_SourceFileName), work + "/" + order[i]) << "slot " << i;
    // Each clip is a group of its own with its sound on the track below: a
    // press on one takes only that clip along.
    SampleInfo* below = GetProjektTrackAt(movie, 1);
    for (size_t i = 0; i < slides.size(); ++i) {
        EXPECT_NE(slides[i]->ple_Group, 0) << "slot " << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(slides[i]->ple_Group, slides[j]->ple_Group) << "slots " << j << " and " << i;
        // Counts the objects on the track below that share both group and start with the slide. 0
        // would mean a lost or shifted sound, 2 a doubled one.
        int32_t sounds = 0;
        for (PlayListEntry* object : ObjectsOf(below))
            sounds += object->ple_Group == slides[i]->ple_Group && object->ple_StartZeit == slides[i]->ple_StartZeit;
        EXPECT_EQ(sounds, 1) << "the sound under slot " << i;
        EXPECT_FALSE(slides[i]->ple_Flags & PLE_SELECTED) << "slot " << i;
    }
    GetStoryboardSlideMetrics() = saved;
}

TEST_F(ViewFileDrop, AnEffectFileIsAppliedInsteadOfImported)
{
    const std::string tone = SoxTone("tone.wav");
    DropOnArranger({tone}, OverTrack(1, 0));
    std::vector<PlayListEntry*> objects = Objects(GetProjektTrackAt(movie, 1));
    ASSERT_EQ(objects.size(), 1u);
    objects[0]->ple_Flags |= PLE_SELECTED;
    const std::string effect = work + "/echo.AFX";
    ASSERT_TRUE(SaveObjectEffectFile(effect.c_str(), objects[0]));
    // The importer does know this file type. Otherwise the unchanged object count below could
    // simply mean that an unknown file was ignored.
    ASSERT_NE(GetImportFileType(effect.c_str(), __FILE__, __LINE__), IFK_NONE);
    const int32_t undos = movie->pi_UndoPICount;
    // The effect comes first and the tone second; importing the tone as well would make the count
    // 2.
    DropOnArranger({effect, tone}, OverTrack(1, movie->pi_Periods / 2));
    EXPECT_EQ(Objects(GetProjektTrackAt(movie, 1)).size(), 1u) << "nothing imported, not even the second file";
    EXPECT_EQ(movie->pi_UndoPICount, undos) << "no undo step of an import";
}

} // namespace

namespace {

// Redraw marks come and go with the drawing (this suite draws no tracks):
// they are no part of the movie compared.
void ClearRedrawMarks(ProjektInfo* movie)
{
    // Parked objects are included here, unlike in Objects(), and the other flags stay as they are.
    for (SampleInfo* track : TracksOf(movie))
        for (PlayListEntry* o : ObjectsOf(track))
            o->ple_Flags &= ~PLE_REDRAW;
}

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The movie saved, its bytes with the save time blanked: saves in two
// different seconds differ there alone.
std::string SavedWithoutItsTime(ProjektInfo* movie, const std::string& path)
{
    // The clock is read on both sides of the save, so the stored time must lie between from and
    // to, even when the second changes in between.
    const int64_t from = std::time(nullptr);
    EXPECT_TRUE(SaveProjekt(movie, 0));
    const int64_t to = std::time(nullptr);
    std::string bytes = FileBytes(path);
    const size_t chunk = bytes.find("PROI");
    // Starts behind the tag and the four bytes after it and moves one byte at a time, as the
    // time's offset is not assumed; memcpy copes with unaligned places. The first value in the
    // range is zeroed and the search ends. Without the tag, the npos test stops the loop at once
    // and the bytes come back unchanged.
    for (size_t at = chunk + 8; chunk != std::string::npos && at + 4 <= bytes.size(); ++at) {
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        if (value >= from && value <= to) {
            bytes.replace(at, 4, 4, '\0');
            break;
        }
    }
    return bytes;
}

TEST_F(ViewFileDrop, UndoOfAClipGroupMoveGivesBackTheSameSavedMovie)
{
    const StoryboardSlideMetrics saved = GetStoryboardSlideMetrics();
    GetStoryboardSlideMetrics().slideWidth = 100;
    GetStoryboardSlideMetrics().slideHeight = 60;
    GetStoryboardSlideMetrics().spacing = 10;
    ASSERT_TRUE(SwitchViewMode(movie, 1, true));
    PumpPendingMessages();
    const MediaClip avi = ContainerClips()[0];
    std::vector<std::string> clips;
    for (const char* name : {"a.avi", "b.avi", "c.avi"})
        clips.push_back(MakeClip(work, {name, avi.codecArgs, avi.size}));
    DropOnArranger(clips, OverTrack(0, 0));
    // SaveProjekt is given no path, so folder and file name are set in the movie itself and must
    // together match the path read back below.
    std::snprintf(movie->pi_DirName, MODEL_NAME_LEN, "%s/", work.c_str());
    std::snprintf(movie->pi_FileName, MODEL_NAME_LEN, "%s", "moved.MVM");
    SetProjectNamed(movie, 1);
    const std::string path = work + "/moved.MVM";
    ClearRedrawMarks(movie);
    const std::string before = SavedWithoutItsTime(movie, path);

    SampleInfo* row = GetProjektTrackAt(movie, 0);
    PlayListEntry* first = Objects(row)[0];
    first->ple_Flags |= PLE_SELECTED;
    ClipGroupList groups;
    ASSERT_TRUE(BuildMoveGroupsForSelection(&groups, movie, false));
    RemoveMoveGroupsFromTracks(&groups);
    // Read after the removal, so it counts the entries left and puts the clip behind them; read
    // earlier, it would still include the clip being moved.
    int32_t slot = row->si_PlayListEntryCount;
    InsertMoveGroupsAt(&groups, movie, row, &slot, false, true);
    FreeMoveGroups(&groups, false);
    CreateUndoProjekt(movie);
    // Without a visible change here, the equality after the undo would prove nothing.
    EXPECT_NE(SavedWithoutItsTime(movie, path), before) << "the move changed the movie";

    const int32_t index = movie->pi_UndoIndex;
    UndoProjekt(movie);
    // Confirms that exactly one step was taken back before the contents are compared.
    ASSERT_EQ(movie->pi_UndoIndex, index + 1);
    ClearRedrawMarks(movie);
    // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
    EXPECT_TRUE(SavedWithoutItsTime(movie, path) == before) << "one undo step gives the movie back as it was saved";
    GetStoryboardSlideMetrics() = saved;
}

} // namespace
