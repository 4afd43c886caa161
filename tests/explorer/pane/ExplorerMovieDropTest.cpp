// Entries of the files tab dragged with the mouse onto the movie's view:
// pictures land on the track under the pointer one after another (or as a
// run of short pictures in one group), an effect file goes onto the object
// under the pointer only, content packages install instead of landing, and a
// style's title goes to the end of its track.
#include "ArrangementBuilder.h"
#include "DialogScripts.h"
#include "LoaderFixture.h"
#include "MediaClips.h"
#include "PlainWindowClass.h"
#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "explorer/pane/ExplorerPaneInstall.h"
#include "explorer/pane/ExplorerLayoutWindow.h"
#include "explorer/pane/ExplorerViewState.h"
#include "explorer/pane/ExplorerLocationBar.h"

#include "effectpages/EffectPageMessagingCenter.h"
#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListView.h"
#include "gui/composite/TreeListViewItem.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "mainframe/LayoutWndManager.h"
#include "views/DrawingDriver.h"
#include "views/ViewsInstall.h"

#include "audio/EditingServices.h"
#include "audio/RequesterServices.h"
#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "editing/EditingInstall.h"
#include "editing/TemplateSlots.h"
#include "listeners/MonitorServices.h"
#include "listeners/TransportServices.h"
#include "model/ExplorerServices.h"
#include "model/MultiSelection.h"
#include "model/PlayListEntry.h"
#include "model/TimeFormats.h"
#include "model/TitleServices.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"
#include "shell/OnlineServices.h"
#include "shell/ProjectViewLayout.h"
#include "transport/PreviewTakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// This bit is served only as part of program flag word 1. Answering it for any other word would
// leave dropped pictures at their usual length.
constexpr uint32_t kPictureRunOption = 0x2000000;

// The titles live in a function-local static because the progress hook is a lambda without
// captures and has no fixture to write into. They outlive a test, so SetUp clears them before it
// sets the hook.
std::vector<std::string>& ProgressTitles()
{
    static std::vector<std::string> titles;
    return titles;
}

// A copy of what matters about one object, holding no pointer into the movie. Because of the
// defaulted comparison, a whole list taken before a drop can be compared with one taken after it,
// which shows any moved, added or removed object at once.
struct Placed {
    std::string file;
    int32_t track;
    int32_t start;
    int32_t end;
    bool operator==(const Placed&) const = default;
};

// Each test gets a real explorer pane, a temporary folder of sample files and a three-track movie
// with its own view window. Tests drive them with injected mouse input through Drag and read the
// outcome back from the movie with Objects or ObjectOf. The program's services are process-wide
// hooks, so whatever a test sets there must be cleared again.
class ExplorerMovieDrop : public loader::LoaderTest {
protected:
    void SetUp() override
    {
        InstallEffectPageHub();
        LoaderTest::SetUp();
        RegisterSkinnedControlClasses();
        InstallEditingServices();
        InstallViewServices();
        InstallExplorerPane();
        // The list shows every file, effect files too.
        ExplorerViewState everything;
        everything.showAllFiles = true;
        ExplorerViewStates().fill(everything);
        // The trailing slash is part of the value: the helpers and tests build paths as folder +
        // name with no separator between them.
        folder = (dir / "media") + "/";
        std::filesystem::create_directories(folder);
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            tev::test::WriteBmp(folder + name, 32, 24, [](int, int) { return 0x3060C0u; });
        // An image-effect file: a QOWA form whose first chunk is SIFX.
        for (const char* name : {"glow.IFX", "haze.IFX"})
            std::ofstream(folder + name, std::ios::binary).write("RIFF\x0c\0\0\0QOWASIFX\0\0\0\0", 20);
        // The content is a single byte, so nothing can recognise it as a package by reading it.
        // Tests that need a package replace IsContentPackageFile with a check of the name's
        // ending.
        std::ofstream(folder + "pack.MTP") << "x";
        parent = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                nullptr, nullptr, nullptr);
        // The pane is made through the layout manager's own creation table, so the drop code runs
        // in the same kind of window the program would create, not in one built specially for the
        // test.
        for (const _creationEntry& entry : CLayoutWndManager::CreationTable())
            if (entry.id == LAYOUT_WINDOW_VISIBLE_EXPLORER) {
                CLayoutWnd* made = entry.create();
                ASSERT_EQ(made->CreateLayoutWindow(parent, LAYOUT_WINDOW_VISIBLE_EXPLORER, nullptr), 1);
                made->SetOwned(true);
                pane = dynamic_cast<CExplorerLayoutWindowKRVT*>(made);
                pane->MoveWindow(0, 0, 600, 400);
            }
        // Without a table entry for the explorer the loop makes nothing. The fatal check ends the
        // set-up here, before the pane is used for browsing.
        ASSERT_NE(pane, nullptr);
        pane->BrowseTo(folder);
        list = pane->GetFileList();

        movie = std::make_unique<ArrangementBuilder>(3);
        p = movie->vip;
        // Times in these tests count 48000 units to the second, so 96000 is two seconds into the
        // movie and 240000 is five.
        p->pi_Periods = 48000;
        // The view starts at x 620, to the right of the 600 wide parent window. The injected mouse
        // works with screen points, so if the two overlapped, a point meant for a track could hit
        // the list instead.
        ASSERT_TRUE(view.CreateEx(0, tev::test::PlainWindowClass(), "view", WS_POPUP | WS_VISIBLE, 620, 30, 400, 200,
                                  nullptr, nullptr));
        p->pi_View = &view;
        // This gives each track the strip rectangle that OnTrack later turns into screen points,
        // so it has to come before any drag.
        LayOutSingleView(p, 400, 20);
        // The view shows the first ten seconds.
        for (SampleInfo* track : TracksOf(p))
            track->si_Views[0].tv_LastPos = 480000;
        RedrawDirtyTracks(p);
        g_movie = p;
        // The hook can capture nothing, so the current movie reaches it through the static
        // g_movie. TearDown clears both.
        GetMainFrameServices().GetCurrentProject = [] { return g_movie; };
        ProgressTitles().clear();
        GetRequesterServices().ProgressOpen = [](const char* title, int) { ProgressTitles().push_back(title); };
    }
    // The hooks go first, so that nothing asks for the movie while it is taken apart. The movie
    // lets go of its view before that window is destroyed, and the installed services are removed
    // in the reverse of their order in SetUp, with the effect page hub last because it was
    // installed first.
    void TearDown() override
    {
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetSettingsServices().GetProgramFlagWord = nullptr;
        GetRequesterServices().ProgressOpen = nullptr;
        g_movie = nullptr;
        if (pane)
            DestroyWindow(pane->m_hWnd);
        DestroyWindow(parent);
        p->pi_View = nullptr;
        view.DestroyWindow();
        movie.reset();
        RemoveExplorerPane();
        RemoveViewServices();
        RemoveEditingServices();
        LoaderTest::TearDown();
        RemoveEffectPageHub();
    }

    // Finds the entry by exact comparison of its full path, letter case included. A missing name
    // is recorded as a failure and gives null, which the callers do not expect, so a file made
    // after SetUp must be listed with another BrowseTo first. Tests ask again by name instead of
    // keeping item pointers.
    CZQ_ZQTLCViewItem* Item(const std::string& name)
    {
        for (CZQ_ZQTLCViewItem* item = list->GetItemAt(0); item; item = list->GetNextItem(item))
            if (CZQExplorerZqtlcFileList::GetItemFileEntry(item)->GetFullPath().GetString() == folder + name)
                return item;
        ADD_FAILURE() << name << " is not listed";
        return nullptr;
    }
    // The row's rectangle is relative to the item area, so the area's own offset is added before
    // the conversion to screen coordinates. A row from 0 to 100 in an area starting at 10 has its
    // centre at x 60 in the control. Nothing is scrolled, so the row must already be in sight.
    POINT Centre(CZQ_ZQTLCViewItem* item)
    {
        CZQTreeListBaseV1_16* control = list->GetView()->GetControl();
        RECT row{};
        control->GetItemRect(item->m_handle, &row, 0);
        const RECT area = list->GetView()->GetItemAreaRect();
        POINT centre{(row.left + row.right) / 2 + area.left, (row.top + row.bottom) / 2 + area.top};
        control->ClientToScreen(&centre);
        return centre;
    }
    // The screen point at the time on the track's strip.
    POINT OnTrack(int32_t track, int32_t time)
    {
        // The time is scaled from the strip's visible range to its width. On a strip 400 wide
        // showing 0 to 480000, time 48000 lies 48000 * 400 / 480000 = 40 pixels from the left
        // edge. The product is taken in 64 bits because long movies would overflow 32, and the
        // divisor is kept at 1 or more for an empty range.
        const TrackViewRect& strip = movie->Track(track)->si_Views[0];
        POINT point{strip.tv_X + int(int64_t(time - strip.tv_FirstPos) * strip.tv_Width /
                                     std::max(1, strip.tv_LastPos - strip.tv_FirstPos)),
                    strip.tv_Top + strip.tv_Height / 2};
        ::ClientToScreen(view.m_hWnd, &point);
        return point;
    }
    // The entries chosen (the first pressed) dragged by the mouse to the
    // point, maybe with Escape held down as the button goes up.
    void Drag(const std::vector<std::string>& names, POINT to, bool escape = false)
    {
        // Drops what an earlier drag left selected; otherwise those entries would travel along
        // with the new ones.
        list->SelectAll(false);
        for (const std::string& name : names)
            list->SelectItem(Item(name), true, true);
        // The first name is the row that gets pressed, so the list of names must not be empty. Two
        // drags in quick succession starting on the same row can count as a double click, which is
        // why some tests change the first name.
        const POINT from = Centre(Item(names[0]));
        InjectMouseMove(from.x, from.y);
        InjectMouseButton(MouseButton::Left, true, from.x, from.y);
        PumpWindowMessages();
        // The way is covered in four moves, each pumped so that the windows see it before the
        // next. Multiplying before dividing makes the last step exact: a distance of 403 gives
        // 100, 201, 302 and then 403, so the release happens where the last move ended.
        for (int step = 1; step <= 4; ++step) {
            InjectMouseMove(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
            PumpWindowMessages();
        }
        // The key goes down only once the pointer has arrived, and it stays down through the pump
        // that handles the drop. It is let go afterwards, so that the next drag does not start
        // with Escape held.
        if (escape)
            InjectKey(VK_ESCAPE, true);
        InjectMouseButton(MouseButton::Left, false, to.x, to.y);
        PumpWindowMessages();
        if (escape)
            InjectKey(VK_ESCAPE, false);
    }
    // The list runs track by track, and within a track in the order of ObjectsOf, so the indexes
    // used by the tests follow the track number and not the order of dropping. Only the bare file
    // name is kept, which means that the picture and the sound of one clip appear as two entries
    // of the same name.
    std::vector<Placed> Objects()
    {
        std::vector<Placed> placed;
        int32_t index = 0;
        for (SampleInfo* track : TracksOf(p)) {
            for (PlayListEntry* object : ObjectsOf(track))
                placed.push_back({std::filesystem::path(object->ple_SourceFileName).filename().string(), index,
                                  object->ple_StartZeit, object->ple_EndZeit});
            ++index;
        }
        return placed;
    }
    // Returns the first match in track order, or null when no object uses the file. If a file was
    // placed several times, the object on the lowest track wins.
    PlayListEntry* ObjectOf(const std::string& name)
    {
        for (SampleInfo* track : TracksOf(p))
            for (PlayListEntry* object : ObjectsOf(track))
                if (std::filesystem::path(object->ple_SourceFileName).filename() == name)
                    return object;
        return nullptr;
    }

    static inline ProjektInfo* g_movie = nullptr;
    std::string folder;
    HWND parent = nullptr;
    CExplorerLayoutWindowKRVT* pane = nullptr;
    CZQExplorerZqtlcFileList* list = nullptr;
    std::unique_ptr<ArrangementBuilder> movie;
    ProjektInfo* p = nullptr;
    CWnd view;
    // The sink has to be declared before the scope that refers to it: members are destroyed in
    // reverse order, so the scope ends while the sink still exists.
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};

TEST_F(ExplorerMovieDrop, PicturesLandOnTheTrackUnderThePointerOneAfterAnotherOrAsAGroupedRunOfMoments)
{
    Drag({"a.bmp", "b.bmp"}, OnTrack(1, 48000));
    const std::vector<Placed> placed = Objects();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].track, 1);
    EXPECT_EQ(placed[1].track, 1);
    // From where the big cursor showed it, centred on the pointer.
    EXPECT_LE(placed[0].start, 48000);
    // The pointer is at 48000, and the start may lie up to a twentieth of the visible ten seconds,
    // 24000, plus a margin of 1920 before it. Any start from 22080 to 48000 passes.
    EXPECT_GE(placed[0].start, 48000 - 480000 / 20 - 1920);
    EXPECT_EQ(placed[1].start, placed[0].end) << "the second after the first";
    EXPECT_GT(placed[0].end - placed[0].start, 48000) << "a picture's own length";
    EXPECT_EQ(ProgressTitles().size(), 1u) << "pictures alone show the progress";

    EXPECT_EQ(ProgressTitles()[0], "Importazione in corso...");
    const auto marked = [&](const char* name) {
        return (static_cast<CZQExplorerZqtlcFileEntry*>(Item(name))->m_marks & EXPLORER_MARK_USED) != 0;
    };
    EXPECT_TRUE(marked("a.bmp") && marked("b.bmp")) << "the list marks the files the movie uses";
    EXPECT_FALSE(marked("c.bmp"));
    ASSERT_FALSE(RecentExplorerLocations().empty());
    EXPECT_NE(RecentExplorerLocations().front().find("a.bmp"), std::string::npos)
        << "the first dropped entry is the newest recent location";

    // With the option, a drop of pictures alone is a run of moments in a group of its own.
    static uint32_t option = kPictureRunOption;
    GetSettingsServices().GetProgramFlagWord = [](int word) { return word == 1 ? option : 0u; };
    Drag({"c.bmp", "a.bmp", "b.bmp"}, OnTrack(2, 0));
    // The expected length comes from the same snapping to the movie's frames instead of a fixed
    // number. It must be above zero, or the length checks below would also accept pictures with no
    // length at all.
    const int32_t moment = SnapToVideoFrame(p, 100, 1.0);
    ASSERT_GT(moment, 0);
    std::vector<PlayListEntry*> run;
    for (PlayListEntry* object : ObjectsOf(movie->Track(2)))
        run.push_back(object);
    ASSERT_EQ(run.size(), 3u);
    for (PlayListEntry* picture : run) {
        // The picture's length is stored in more than one field. All of them have to agree on the
        // short length, since a stale temporary end would still describe the long picture.
        EXPECT_EQ(picture->ple_EndSample, moment);
        EXPECT_EQ(picture->ple_EndZeit - picture->ple_StartZeit, moment);
        EXPECT_EQ(picture->ple_TempEndZeit, picture->ple_EndZeit);
        EXPECT_EQ(picture->ple_Group, run[0]->ple_Group);
    }
    EXPECT_GT(run[0]->ple_Group, 0);
    EXPECT_NE(run[0]->ple_Group, (*ObjectsOf(movie->Track(1)).begin())->ple_Group) << "a group not in use";
    EXPECT_EQ(run[1]->ple_StartZeit, run[0]->ple_EndZeit);
    // Mixed with another kind the files are placed as any others.
    Drag({"glow.IFX", "a.bmp"}, OnTrack(0, 0));
    // The file a.bmp is now on tracks 0, 1 and 2. ObjectOf searches from track 0, so it finds the
    // object of this mixed drop and not the short one on track 2.
    EXPECT_GT(ObjectOf("a.bmp")->ple_EndZeit - ObjectOf("a.bmp")->ple_StartZeit, moment);
    // The count covers the whole test: one for the first drop, one for the run on track 2, and no
    // third one for the mixed drop.
    EXPECT_EQ(ProgressTitles().size(), 2u) << "no progress for mixed files";
    // Escape held down stops the placing before the next file.
    const size_t placedBefore = Objects().size();
    Drag({"b.bmp", "c.bmp"}, OnTrack(0, 240000), true);
    // An unchanged count shows that not even the first of the two files was placed.
    EXPECT_EQ(Objects().size(), placedBefore);
}

// Videos dragged together off a stick while the explorer shows a disc are
// asked about once: copied into one chosen folder, or all left where they are.
TEST_F(ExplorerMovieDrop, TheVideosOfADiscDraggedTogetherAreAskedAboutOnceForTheirCopy)
{
    // The names dragged below include clip.avi, so the first container clip has to carry that
    // name. The copies give each drag files of its own.
    const std::string clip = MakeClip(folder, ContainerClips()[0]);
    ASSERT_FALSE(clip.empty());
    for (const char* name : {"clip2.avi", "clip3.avi", "clip4.avi", "clip5.avi"})
        std::filesystem::copy_file(clip, folder + name);
    // The test folder poses as removable drive E until the mapping is taken away at the end of the
    // test.
    SetDriveRoot('E', folder.c_str(), DRIVE_REMOVABLE);
    GetExplorerServices().IsExplorerInDvdMode = [] { return true; };
    static std::string copies;
    copies = dir / "copies";
    static int folderQuestions = 0;
    // The stub stands in for the folder dialog: it counts how often it is asked and always chooses
    // the copies folder, cut to the caller's buffer size if need be.
    GetRequesterServices().AskDirectory = [](UINT, UINT, const char*, char* chosen, int size) {
        ++folderQuestions;
        std::snprintf(chosen, size, "%s", copies.c_str());
        return true;
    };
    // No movie is current: the drag shows no drop, so only the drop loads the files.
    GetMainFrameServices().GetCurrentProject = nullptr;
    pane->BrowseTo(folder);
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copied" : "declined");
        sink.Clear();
        folderQuestions = 0;
        // The queued answer is given to the question about copying: 1 accepts it and 0 leaves the
        // videos where they are.
        sink.QueueAnswer(copy ? 1 : 0);
        const auto onTrack = [&] {
            int count = 0;
            for (PlayListEntry* object : ObjectsOf(movie->Track(1)))
                count += object != nullptr;
            return count;
        };
        const auto before = onTrack();
        // Other entries the second time, so that the presses make no double click.
        const std::vector<std::string> names = copy ? std::vector<std::string>{"clip.avi", "clip2.avi"}
                                                    : std::vector<std::string>{"clip3.avi", "clip4.avi"};
        Drag(names, OnTrack(1, copy ? 0 : 5 * 48000));
        // Only track 1 is counted, so anything the clips put on other tracks does not disturb the
        // expected two.
        EXPECT_EQ(onTrack(), before + 2);

        // Two videos were dropped, so a question for each file would show up here as two events.
        EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
        EXPECT_EQ(folderQuestions, copy ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(copies + "/" + names[0]) && std::filesystem::exists(copies + "/" + names[1]),
                  copy);
        EXPECT_EQ(GlobalMultiSelection().batch, 0u) << "the chain ends with the drop";
        // Leftover copies would make the file check of a later round or of the mixed drop pass
        // without any copying.
        std::filesystem::remove_all(copies);
    }
    // After a picture the video asks nothing more, but its folder is still chosen.
    sink.Clear();
    folderQuestions = 0;
    Drag({"a.bmp", "clip5.avi"}, OnTrack(2, 0));
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
    EXPECT_EQ(folderQuestions, 1);
    EXPECT_TRUE(std::filesystem::exists(copies + "/clip5.avi"));
    GetRequesterServices().AskDirectory = nullptr;
    SetDriveRoot('E', nullptr);
}

TEST_F(ExplorerMovieDrop, AnEffectFileGoesOntoTheObjectUnderThePointerAndNoneOther)
{
    Drag({"a.bmp"}, OnTrack(0, 0));
    Drag({"b.bmp"}, OnTrack(1, 0));
    ASSERT_EQ(Objects().size(), 2u);
    PlayListEntry* first = ObjectOf("a.bmp");
    PlayListEntry* second = ObjectOf("b.bmp");
    // The other object is selected on purpose: code that went by the selection instead of the
    // pointer would hand the effect to this one and fail the comparison below.
    first->ple_Flags |= PLE_SELECTED;
    static std::vector<PlayListEntry*> given;
    given.clear();
    // The stub only notes which object it was given and reports success, so no effect is really
    // loaded and the movie must stay as the snapshot below has it.
    GetEditingServices().LoadEffectFileIntoObject = [](PlayListEntry* object, const char*) {
        given.push_back(object);
        return true;
    };
    const std::vector<Placed> before = Objects();
    Drag({"glow.IFX"}, OnTrack(1, (second->ple_StartZeit + second->ple_EndZeit) / 2));
    EXPECT_EQ(given, std::vector<PlayListEntry*>{second}) << "not the selected one";
    // Over a free place of a track the effect lands nowhere. (Another
    // entry is pressed, so that the two presses make no double click.)
    given.clear();
    // Track 2 is empty, while both other tracks hold a picture around this time. An object on a
    // neighbouring track must not be taken instead.
    Drag({"haze.IFX"}, OnTrack(2, second->ple_StartZeit));
    EXPECT_TRUE(given.empty());
    // The sink was not cleared in between, so a single box also shows that the successful drop
    // before it raised none.
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u) << "the user is told";
    EXPECT_EQ(Objects(), before) << "no object made";
    GetEditingServices().LoadEffectFileIntoObject = nullptr;
}

TEST_F(ExplorerMovieDrop, ContentPackagesInstallAndAStylesTitleGoesToTheEndOfItsTrack)
{
    static std::vector<std::string> installed;
    installed.clear();
    GetOnlineServices().IsContentPackageFile = [](const char* path) { return std::string(path).ends_with(".MTP"); };
    GetOnlineServices().InstallContentPackage = [](const char* path) {
        installed.push_back(path);
        return true;
    };
    Drag({"pack.MTP"}, OnTrack(0, 0));
    EXPECT_EQ(installed, std::vector<std::string>{folder + "pack.MTP"});
    EXPECT_TRUE(Objects().empty());
    GetOnlineServices().IsContentPackageFile = nullptr;
    GetOnlineServices().InstallContentPackage = nullptr;

    // A title of the styles goes behind what the track holds, wherever it is let go.
    Drag({"a.bmp"}, OnTrack(0, 96000));
    // The hook is set only after a.bmp has been placed, so that picture lands like any other file.
    // From here b.bmp counts as a style file, but only when the caller asks with bit 2 among the
    // kinds.
    GetTitleServices().IsStyleEffectFile = [](const char* path, int kinds) {
        return (kinds & 2) && std::string(path).ends_with("b.bmp");
    };
    Drag({"b.bmp"}, OnTrack(0, 0));
    GetTitleServices().IsStyleEffectFile = nullptr;
    ASSERT_NE(ObjectOf("b.bmp"), nullptr);
    // The pointer was at time 0, ahead of a.bmp. Starting exactly at the end of a.bmp proves that
    // the pointer's time was ignored.
    EXPECT_EQ(ObjectOf("b.bmp")->ple_StartZeit, ObjectOf("a.bmp")->ple_EndZeit);
}

} // namespace

namespace {

TEST_F(ExplorerMovieDrop, ATemplateMoviesSlotTakesTheFileAndWithoutASlotThereTheFileIsPlacedAsAnyOther)
{
    p->pi_VideoFlags |= TEMPLATE_ARRANGEMENT;
    // The slot covers 48000 to 144000 on track 0, so the drop at 96000 hits its middle.
    PlayListEntry* slot = movie->Add(0, 48000, 144000);
    slot->ple_PlaceHolder = NewPlaceHolderRecord();
    slot->ple_PlaceHolder->ph_Kind = PLACE_HOLDER_MATERIAL_TO_SLOT;
    ASSERT_EQ(AddSlotTemplateObject(p, slot), S_OK);
    Drag({"a.bmp"}, OnTrack(0, 96000));
    ASSERT_EQ(Objects().size(), 1u) << "no object beside the slot";
    // The object is read from the track again because filling the slot may have put another object
    // in place of the one added above.
    PlayListEntry* filled = *ObjectsOf(movie->Track(0)).begin();
    ASSERT_NE(filled->ple_PlaceHolder, nullptr);
    EXPECT_TRUE(filled->ple_PlaceHolder->ph_Word & PLACE_HOLDER_FILLED);

    Drag({"b.bmp"}, OnTrack(1, 48000));
    const std::vector<Placed> placed = Objects();
    ASSERT_EQ(placed.size(), 2u);
    // Objects lists track 0 first, so index 0 is the filled slot and index 1 the new picture on
    // the track without a slot.
    EXPECT_EQ(placed[1].track, 1);
}

// A video longer than the slot it is dropped on: when the user would
// choose its parts, it plays in the video monitor and the insert run waits
// at the slot for the ranges taken there; letting the program fit it fills
// the slot at once.
TEST_F(ExplorerMovieDrop, AVideoTooLongForItsSlotPlaysInTheMonitorForItsPartsToBeChosen)
{
    ASSERT_TRUE(MakeCounterClip(folder + "long.avi", 4));
    pane->BrowseTo(folder);
    p->pi_VideoFlags |= TEMPLATE_ARRANGEMENT;
    PlayListEntry* slot = movie->Add(0, 48000, 144000);
    slot->ple_PlaceHolder = NewPlaceHolderRecord();
    slot->ple_PlaceHolder->ph_Kind = PLACE_HOLDER_MATERIAL_TO_SLOT;
    ASSERT_EQ(AddSlotTemplateObject(p, slot), S_OK);
    // The monitor is a small hidden window that merely receives messages; the procedure put in
    // below records its commands.
    CWnd monitor;
    ASSERT_TRUE(
        monitor.CreateEx(0, tev::test::PlainWindowClass(), "monitor", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    static HWND monitorWindow;
    static std::vector<std::string> previewed;
    static std::vector<WPARAM> monitorCommands;
    monitorWindow = monitor.m_hWnd;
    previewed.clear();
    monitorCommands.clear();
    static WNDPROC plain;
    // The replacement procedure notes each command and then passes every message on to the
    // previous one, kept in a static because the lambda cannot capture it.
    plain = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(monitor.m_hWnd, GWLP_WNDPROC,
                         reinterpret_cast<LONG_PTR>(+[](HWND w, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                             if (message == WM_COMMAND)
                                 monitorCommands.push_back(wParam);
                             return CallWindowProc(plain, w, message, wParam, lParam);
                         })));
    GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) { return monitorWindow; };
    GetTransportServices().StartPreviewPlayback = [](const char* path) { previewed.emplace_back(path); };
    GetTransportServices().GetPreviewState = [] { return 1u; };                      // nothing previewed
    GetTransportServices().GetPreviewFileClass = [](int, const char*) { return 0; }; // a media file
    // The insert run is global state, so it is emptied before the drop; a leftover target would
    // make the checks below meaningless.
    GetPreviewInsertRun() = {};

    sink.QueueAnswer(1); // choose the parts
    Drag({"long.avi"}, OnTrack(0, 96000));
    // One more pump, so that a command still waiting after the drag reaches the recording
    // procedure before the check.
    PumpWindowMessages();
    EXPECT_EQ(monitorCommands, std::vector<WPARAM>{ID_PREVIEW_INSERT_STARTED}) << "the monitor hears of the run";
    EXPECT_EQ(previewed, std::vector<std::string>(2, folder + "long.avi")) << "armed, then played";
    EXPECT_EQ(GetPreviewInsertRun().target, p);
    EXPECT_GE(GetPreviewInsertRun().position, 48000) << "at the drop, in the slot";
    EXPECT_LT(GetPreviewInsertRun().position, 144000);
    EXPECT_FALSE((*ObjectsOf(movie->Track(0)).begin())->ple_PlaceHolder->ph_Word & PLACE_HOLDER_FILLED)
        << "the slot waits";

    // Left to the program, the video fills the slot at once.
    GetPreviewInsertRun() = {};
    previewed.clear();
    sink.QueueAnswer(0);
    Drag({"long.avi"}, OnTrack(0, 96000));
    EXPECT_TRUE((*ObjectsOf(movie->Track(0)).begin())->ple_PlaceHolder->ph_Word & PLACE_HOLDER_FILLED);
    // The run was emptied before this drop, so a null target shows that filling the slot directly
    // started no new one.
    EXPECT_EQ(GetPreviewInsertRun().target, nullptr);

    // A movie that is no template previews nothing this way.
    GetPreviewInsertRun() = {};
    previewed.clear();
    p->pi_VideoFlags &= ~TEMPLATE_ARRANGEMENT;
    // With the template flag taken away the call must refuse although the file exists. The flag is
    // then put back, so that the second refusal can only come from the file, which was never made.
    EXPECT_EQ(pane->GetConfig().PreviewEffectOnObject(p, 0, 0, folder + "long.avi"), E_FAIL);
    p->pi_VideoFlags |= TEMPLATE_ARRANGEMENT;
    EXPECT_EQ(pane->GetConfig().PreviewEffectOnObject(p, 0, 0, folder + "gone.avi"), E_FAIL);
    EXPECT_TRUE(previewed.empty());
    EXPECT_EQ(GetPreviewInsertRun().target, nullptr);

    GetMonitorServices().GetVideoMonitorWindow = nullptr;
    GetTransportServices().StartPreviewPlayback = nullptr;
    GetTransportServices().GetPreviewState = nullptr;
    GetTransportServices().GetPreviewFileClass = nullptr;
    // The run can hold a pointer to this test's movie, which TearDown destroys, so it must not
    // outlive the test.
    GetPreviewInsertRun() = {};
    // The former procedure is put back before the window goes, so that its closing messages no
    // longer pass through the recorder.
    SetWindowLongPtr(monitor.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(plain));
    monitor.DestroyWindow();
}

} // namespace

namespace {

// The files tab's add button brings the selected files into the movie in
// list order; a selected folder adds nothing.
TEST_F(ExplorerMovieDrop, TheAddButtonBringsTheSelectedFilesIntoTheMovieAndSkipsFolders)
{
    std::filesystem::create_directories(folder + "sub");
    // The picture inside the folder is the witness: if the button opened folders and added their
    // contents, d.bmp would turn up among the placed files.
    tev::test::WriteBmp(folder + "sub/d.bmp", 32, 24, [](int, int) { return 0x3060C0u; });
    pane->BrowseTo(folder);
    CWnd* add = pane->GetConfig().GetMainWindow()->GetControlWindow("IDC_BTN_EXPADD");
    ASSERT_TRUE(add && add->IsWindowVisible());
    CString caption;
    add->GetWindowText(caption);
    EXPECT_STREQ(caption, "Aggiungi") << "the program has no text of its own for it";
    list->SelectAll(false);
    // The files are selected in the order c, sub, a, yet a.bmp is expected first, so the order of
    // selecting must not decide the order of placing.
    for (const char* name : {"c.bmp", "sub", "a.bmp"})
        list->SelectItem(Item(name), true, true);
    RECT r{};
    // The window rectangle is already in screen coordinates, so its centre can be clicked without
    // conversion.
    add->GetWindowRect(&r);
    tev::test::ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PumpWindowMessages();
    std::vector<std::string> files;
    for (const Placed& placed : Objects())
        files.push_back(placed.file);
    EXPECT_EQ(files, (std::vector<std::string>{"a.bmp", "c.bmp"}));
}

} // namespace

namespace {

// A double click or Enter opens a file into the movie: a clip with its
// sound, or without it under the program's option; a content package goes
// to the package runner, which asks the user, and places nothing.
TEST_F(ExplorerMovieDrop, AnOpenedClipComesWithOrWithoutItsSoundAndAnOpenedPackageGoesToItsRunner)
{
    ASSERT_FALSE(MakeClip(folder, ContainerClips()[0]).empty());
    pane->BrowseTo(folder);
    const std::string clip = ContainerClips()[0].name;
    const auto placedOf = [&] {
        // The picture and the sound carry the same file name, so one clip opened with its sound
        // counts as two.
        return std::ranges::count_if(Objects(), [&](const Placed& placed) { return placed.file == clip; });
    };
    pane->GetConfig().OnListItemDoubleClicked(Item(clip), "");
    EXPECT_EQ(placedOf(), 2) << "the picture and its sound";
    GetSettingsServices().GetProgramFlagWord = [](int word) { return word == 0 ? 0x10000000u : 0u; };
    pane->GetConfig().OnListItemDoubleClicked(Item(clip), "");
    // The second opening adds only one object to the two already there, 2 + 1 = 3.
    EXPECT_EQ(placedOf(), 3) << "the picture alone";
    GetSettingsServices().GetProgramFlagWord = nullptr;

    static std::vector<std::string> installed;
    installed.clear();
    GetOnlineServices().IsContentPackageFile = [](const char* path) { return std::string(path).ends_with(".MTP"); };
    GetOnlineServices().InstallContentPackage = [](const char* path) {
        installed.push_back(path);
        // Reporting failure stands for a package that was not installed. Even then the file must
        // not be placed in the movie as a fallback.
        return false;
    };
    const size_t before = Objects().size();
    pane->GetConfig().OnListItemDoubleClicked(Item("pack.MTP"), "");
    list->SetViewMode(DetailsMode);
    list->SelectAll(false);
    list->SelectItem(Item("pack.MTP"), true, false);
    // SendMessage returns only after the key has been handled, so the result can be checked
    // without pumping messages.
    list->GetView()->GetControl()->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    // The path appears twice, once from the double click and once from Enter, which shows that
    // both ways lead to the same runner.
    EXPECT_EQ(installed, (std::vector<std::string>{folder + "pack.MTP", folder + "pack.MTP"}));
    EXPECT_EQ(Objects().size(), before);
    GetOnlineServices().IsContentPackageFile = nullptr;
    GetOnlineServices().InstallContentPackage = nullptr;
}

} // namespace
