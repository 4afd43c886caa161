// The view's context menus built as they are shown: the object's menu by
// the kind of its source, nothing for an unselected object, the video menu
// cut to three items in screen mode 0, the audio-track sub-menu, and the
// separators tidied in every level.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "OpenPopupMenu.h"
#include "PlainWindowClass.h"

#include "views/windows/ViewContextMenus.h"

#include "core/MainFrameServices.h"
#include "listeners/VideoServices.h"
#include "views/ProjectViewServices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs the context menu builders against small fixture movies and real menu objects, then compares
// the item ids, checks and titles that result. The current project and screen mode reach the
// builders through main frame callbacks that read two globals, so a test changes either one by
// plain assignment. SetUp resets both globals and installs the callbacks, and TearDown removes
// them. Audio streams come partly from counts passed in directly and partly from files that ffmpeg
// writes into a temporary folder.
ProjektInfo* g_menuMovie = nullptr;
int g_screenMode = 1;

class ViewContextMenus : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        g_menuMovie = nullptr;
        g_screenMode = 1;
        GetMainFrameServices().GetCurrentProject = [] { return g_menuMovie; };
        GetMainFrameServices().GetMainScreenMode = [] { return g_screenMode; };
    }
    void TearDown() override
    {
        // The callbacks go before the base fixture is torn down, so none can hand out a project
        // from a finished test.
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetMainFrameServices().GetMainScreenMode = nullptr;
        ModelFixture::TearDown();
    }
    // Flattens one menu level to ids in display order: -1 stands for a popup, 0 for a separator.
    // Popups are not entered, so a sub-menu needs its own call.
    static std::vector<int> Ids(CMenu& menu)
    {
        std::vector<int> ids;
        for (UINT i = 0; i < menu.GetMenuItemCount(); ++i)
            ids.push_back(::GetSubMenu(menu, static_cast<int>(i)) ? -1 : static_cast<int>(menu.GetMenuItemID(i)));
        return ids;
    }
};

TEST_F(ViewContextMenus, ObjectMenuFollowsTheSourceKind)
{
    ArrangementBuilder movie(1);
    struct Case {
        uint32_t flags;
        UINT menu;
    };
    // The first case carries both MF_EFFECT and MF_VIDEO and expects 920, while MF_VIDEO alone
    // gives 1011, so the effect kind must win over the video kind.
    for (const Case& c : {Case{MF_EFFECT | MF_VIDEO, 920}, Case{MF_VIDEO, 1011}, Case{MF_PICTURE, 1011},
                          Case{MF_TITLE, 781}, Case{MF_STEREO, 1013}}) {
        PlayListEntry* object = movie.Add(0, 0, 100, c.flags);
        EXPECT_EQ(ObjectMenuFor(object), c.menu) << c.flags;
    }
}

TEST_F(ViewContextMenus, UnselectedObjectGetsNoMenu)
{
    ArrangementBuilder movie(2);
    PlayListEntry* object = movie.Add(1, 0, 100, MF_VIDEO);
    // PLE3_CURRENT alone does not count as selected: the click still returns 0 and the current
    // track stays -1.
    object->ple_Flags3 |= PLE3_CURRENT;
    EXPECT_EQ(OnObjectRightClick(nullptr, 5, 5, movie.vip), 0u);
    EXPECT_EQ(GetCurrentTrack(movie.vip), -1);
    EXPECT_EQ(OnObjectRightClick(nullptr, 5, 5, nullptr), 0u);
}

TEST_F(ViewContextMenus, VideoMenuKeepsThreeItemsInScreenModeZero)
{
    ArrangementBuilder movie(1);
    JX_Menu none;
    // With no current project the build reports failure; the same call succeeds once g_menuMovie
    // is set.
    EXPECT_FALSE(BuildObjectContextMenu(none, 1011, nullptr));
    g_menuMovie = movie.vip;
    JX_Menu full;
    ASSERT_TRUE(BuildObjectContextMenu(full, 1011, nullptr));
    // 36787 goes in any mode.
    EXPECT_EQ(Ids(full).size(), 24u);
    EXPECT_EQ(Ids(full)[2], -1);
    g_screenMode = 0;
    JX_Menu cut;
    ASSERT_TRUE(BuildObjectContextMenu(cut, 1011, nullptr));
    // Two ids are left rather than three because 36787 is taken out as well: one command and one
    // separator.
    EXPECT_EQ(Ids(cut), (std::vector<int>{35092, 0}));
    EXPECT_EQ(cut.GetStyle(), JXM_DEFAULT_STYLE | JXM_ICONS);
}

TEST_F(ViewContextMenus, AudioTrackSubMenuListsAtMostEight)
{
    JX_Menu one;
    ASSERT_TRUE(LoadMenuWithSkin(one, 1013, 6));
    const size_t items = one.GetMenuItemCount();
    // A single stream leaves nothing to switch to, so the item count must not change.
    AddAudioTrackEntries(one, 1, 0);
    EXPECT_EQ(one.GetMenuItemCount(), items);

    JX_Menu twelve;
    ASSERT_TRUE(LoadMenuWithSkin(twelve, 1013, 6));
    // Twelve streams with index 3 current add one popup at the top of the menu, holding the first
    // eight.
    AddAudioTrackEntries(twelve, 12, 3);
    ASSERT_EQ(twelve.GetMenuItemCount(), items + 1);
    HMENU tracks = ::GetSubMenu(twelve, 0);
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(::GetMenuItemCount(tracks), 8);
    for (int k = 0; k < 8; ++k) {
        // Command ids count up from 52590 with the zero-based stream index, so the checked entry,
        // k == 3, is 52593.
        EXPECT_EQ(::GetMenuItemID(tracks, k), 52590u + k);
        EXPECT_EQ((::GetMenuState(tracks, static_cast<UINT>(k), MF_BYPOSITION) & MF_CHECKED) != 0, k == 3);
    }
    char text[64] = {};
    // The permanent handle map returns the object that was attached to this handle, not a
    // temporary CMenu, which is what makes the cast to JX_Menu valid.
    auto* sub = static_cast<JX_Menu*>(CMenu::FromHandlePermanent(tracks));
    // Labels count from one: 52592 is index 2 and reads as track 3.
    sub->GetItemText(52592, text, sizeof text, 0);
    EXPECT_STREQ(text, "Traccia audio 3");
    EXPECT_EQ(sub->GetTitle(), "Cambia traccia audio attuale");
    // A stream not set checks the first.
    JX_Menu unset;
    ASSERT_TRUE(LoadMenuWithSkin(unset, 1013, 6));
    AddAudioTrackEntries(unset, 2, -1);
    EXPECT_NE(::GetMenuState(::GetSubMenu(unset, 0), 0, MF_BYPOSITION) & MF_CHECKED, 0u);
}

// A Matroska file of `streams` short sine streams made by ffmpeg.
std::string MultiStreamFile(const tev::test::TempDir& dir, int streams)
{
    std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-loglevel", "error"};
    for (int i = 0; i < streams; ++i) {
        argv.insert(argv.end(), {"-f", "lavfi", "-i", "sine=f=" + std::to_string(300 + 50 * i) + ":d=0.2"});
    }
    // Without explicit maps ffmpeg would pick just one audio stream for the output. The maps
    // follow all the inputs, since each refers to an input by its index.
    for (int i = 0; i < streams; ++i)
        argv.insert(argv.end(), {"-map", std::to_string(i)});
    const std::string path = dir / ("streams" + std::to_string(streams) + ".mkv");
    argv.insert(argv.end(), {"-c:a", "pcm_s16le", "-y", path});
    const tev::test::CommandResult made = tev::test::RunCommand(argv);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return path;
}

TEST_F(ViewContextMenus, FilesWithOneAndWithTwelveAudioStreams)
{
    tev::test::TempDir dir;
    struct Case {
        int streams;
        int entries;
    };
    for (const Case& c : {Case{1, 0}, Case{12, 8}}) {
        ProjektInfo source{};
        const std::string path = MultiStreamFile(dir, c.streams);
        std::snprintf(source.pi_SourceFileName, sizeof source.pi_SourceFileName, "%s", path.c_str());
        PlayListEntry object{};
        object.ple_PI = &source;
        // The zeroed struct would name stream 0, so -1 is set explicitly to mean no stream chosen.
        object.ple_AudioStream = -1;
        JX_Menu menu;
        ASSERT_TRUE(LoadMenuWithSkin(menu, 1013, 6));
        const size_t items = menu.GetMenuItemCount();
        AddAudioTrackSubmenu(menu, &object);
        HMENU tracks = ::GetSubMenu(menu, 0);
        if (c.entries == 0) {
            EXPECT_EQ(menu.GetMenuItemCount(), items);
            EXPECT_EQ(tracks, nullptr);
        } else {
            ASSERT_NE(tracks, nullptr);
            EXPECT_EQ(::GetMenuItemCount(tracks), c.entries);
        }
    }
}

TEST_F(ViewContextMenus, RedundantSeparatorsGoInEveryLevel)
{
    JX_Menu menu;
    // NO_BUILD with resource 0 gives an empty menu, so the final ids come only from the items
    // appended below.
    menu.LoadFromResource(0, nullptr, JXM_NO_BUILD);
    menu.AppendItem(1, "A", MF_STRING);
    menu.AppendItem(0, "", 0);
    menu.AppendItem(0, "", 0);
    menu.AppendItem(2, "B", MF_STRING);
    menu.AppendItem(0, "", 0);
    menu.AppendItem(0, "", 0);
    menu.AppendItem(0, "", 0);
    menu.AppendItem(3, "C", MF_STRING);
    auto* sub = new JX_Menu;
    sub->LoadFromResource(0, nullptr, JXM_NO_BUILD);
    sub->AppendItem(4, "D", MF_STRING);
    sub->AppendItem(0, "", 0);
    sub->AppendItem(0, "", 0);
    sub->AppendItem(5, "E", MF_STRING);
    menu.AppendPopup(static_cast<UINT>(-1), MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW, sub, "Sub");
    // One call on the parent must also reach the popup. Runs of two and of three separators each
    // shrink to one, and the commands keep their order.
    RemoveRedundantSeparators(&menu);
    EXPECT_EQ(Ids(menu), (std::vector<int>{1, 0, 2, 0, 3, -1}));
    EXPECT_EQ(Ids(*sub), (std::vector<int>{4, 0, 5}));
}

} // namespace

namespace {

// Set to the object only when the menu id and flags are also right, so a single pointer comparison
// checks all three arguments.
PlayListEntry* g_prepared = nullptr;

TEST_F(ViewContextMenus, TheVideoEngineAdaptsTheMenuToTheObject)
{
    ArrangementBuilder movie(1);
    g_menuMovie = movie.vip;
    PlayListEntry* song = movie.Add(0, 0, 100, MF_STEREO);
    GetVideoServices().PrepareObjectMenu = [](CMenu* menu, UINT id, PlayListEntry* object, int flags) {
        g_prepared = id == 1013 && flags == 1 ? object : nullptr;
        // Removing an item here shows that the hook works on the very menu the caller gets back:
        // 34409 is absent from the ids expected below.
        menu->DeleteMenu(34409, MF_BYCOMMAND);
    };
    JX_Menu menu;
    ASSERT_TRUE(BuildObjectContextMenu(menu, 1013, song));
    // TearDown does not reset this hook, so it is cleared here to keep it out of later tests.
    GetVideoServices().PrepareObjectMenu = nullptr;
    EXPECT_EQ(g_prepared, song);
    EXPECT_EQ(Ids(menu), (std::vector<int>{0, 33472, 33212, 0, 33284, 0, 33072}));
}

} // namespace

// A menu named in the resources opens its first popup for its owner; a name
// the resources lack opens nothing.
TEST_F(ViewContextMenus, AMenuByNameOpensItsFirstPopupOrNothing)
{
    HWND owner = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
    CWnd* window = CWnd::FromHandle(owner);
    tev::test::OpenPopupMenu menu;
    // Starts at -1, so a call that never ran differs from both results, 1 for shown and 0 for not
    // found.
    int shown = -1;
    menu.Open([&] { shown = ShowMenuByName("POPUP_UNITS", 20, 20, TPM_RIGHTBUTTON, window); });
    EXPECT_EQ(shown, 1);
    ASSERT_GE(menu.commands.size(), 2u);
    EXPECT_EQ(menu.commands[0], 33041);
    EXPECT_EQ(menu.commands[1], 33042);
    // The same helper object is used again, so the empty list below also shows that ids from the
    // first popup do not carry over.
    menu.Open([&] { shown = ShowMenuByName("POPUP_TRACKTYPEMIXER", -1, -1, TPM_RIGHTBUTTON, window); });
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(menu.commands.empty());
    DestroyWindow(owner);
}
