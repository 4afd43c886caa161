// The plug-in menu of a mixer slot on the offscreen screen: "nessun
// effetto" first, the reverb only for the master's effect slots, the
// plug-ins of a maker in their folder's sub-menu, the slot's plug-in and
// its folder checked, a pick returned; and the property window a slot
// opens, which belongs to its plug-in.
#include "ConfigTestFixture.h"
#include "tests/support/WindowScreenshot.h"

#include "plugineditor/PluginEditor.h"
#include "plugineditor/PluginMenu.h"

#include "audio/FilterGraph.h"
#include "audio/PluginHost.h"
#include "editing/PluginSlots.h"
#include "platform/profile/Profile.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/MessageQueue.h"
#include "platform/plugins/AudioPlugins.h"
#include "core/ServiceCall.h"
#include "ResourceIds.h"
#include "listeners/AudioEngineServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PluginMenuTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        WritePrivateProfileStringA("DirectX_Folders", "Folder01", "Simple", Root("prog/DxPlugins.ini").c_str());
        GetDxPluginHost().Reset();
        EnsureDxPluginHost();
        delay = GetDxPluginHost().IndexOfName("Simple Delay Line");
        ASSERT_GE(delay, 0) << "the ladspa-sdk package is not installed";
    }
    void TearDown() override
    {
        CloseGraf(&chain);
        GetDxPluginHost().Reset();
        InstalledProgramTest::TearDown();
    }
    static std::string Text(HMENU menu, int position)
    {
        char text[256] = {};
        GetMenuString(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
        return text;
    }
    static bool Checked(HMENU menu, int position)
    {
        return GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED;
    }
    FilterGraph* chain = nullptr;
    int32_t delay = -1;
};

TEST_F(PluginMenuTest, TheMakersPluginsGoIntoTheirFolderAndTheSlotsPluginIsChecked)
{
    InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_TRACK, false);
    ASSERT_EQ(chain->InsertPlugin(-1, delay, nullptr, false), 0);
    chain->Plugin(0)->slotNumber = 3;
    GetDxPluginHost().SetMenuContext({&chain, 3, GRAF_KIND_TRACK, 0});
    HMENU menu = BuildPluginMenu(nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Text(menu, 0), "nessun effetto");
    EXPECT_FALSE(Checked(menu, 0));

    // Every "Simple..." plug-in in the one folder, every other one in the main menu.
    std::vector<std::string> inFolder, inMain;
    int folders = 0;
    for (int i = 1; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            ++folders;
            EXPECT_EQ(Text(menu, i), "Simple");
            EXPECT_TRUE(Checked(menu, i)) << "the folder holding the slot's plug-in";
            for (int k = 0; k < GetMenuItemCount(sub); ++k) {
                inFolder.push_back(Text(sub, k));
                EXPECT_EQ(Checked(sub, k), Text(sub, k) == "Simple Delay Line") << Text(sub, k);
                EXPECT_EQ(GetMenuItemID(sub, k),
                          ID_PLUGIN_NONE + 1 + GetDxPluginHost().IndexOfName(Text(sub, k).c_str()) + 0u);
            }
        } else {
            inMain.push_back(Text(menu, i));
        }
    }
    EXPECT_EQ(folders, 1);
    EXPECT_NE(std::find(inFolder.begin(), inFolder.end(), "Simple Delay Line"), inFolder.end());
    for (const std::string& name : inFolder)
        EXPECT_EQ(name.rfind("Simple", 0), 0u) << name;
    for (const std::string& name : inMain)
        EXPECT_NE(name.rfind("Simple", 0), 0u) << name;
    EXPECT_EQ(inFolder.size() + inMain.size(), static_cast<size_t>(GetDxPluginHost().GetEntryCount() - 1));
    DestroyMenu(menu);

    // A master effect slot offers the reverb; without a plug-in there, "nessun effetto" is checked.
    FilterGraph* empty = nullptr;
    GetDxPluginHost().SetMenuContext({&empty, 1, GRAF_KIND_EFFECT_SLOT, 0});
    menu = BuildPluginMenu(nullptr);
    EXPECT_EQ(Text(menu, 1), "Riverbero");
    EXPECT_EQ(GetMenuItemID(menu, 1), ID_PLUGIN_REVERB);
    EXPECT_TRUE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_TRUE(Checked(menu, 0));
    DestroyMenu(menu);
}

TEST_F(PluginMenuTest, ShowingTheMenuSetsTheContextAndReturnsThePick)
{
    CAMProperties owner(nullptr, nullptr); // any window owns the menu
    ASSERT_TRUE(owner.Create(IDD_PLUGIN_PROPERTIES, nullptr));
    owner.ShowWindow(SW_SHOW);
    SetActiveWindow(owner.m_hWnd);
    SetFocus(owner.m_hWnd);
    PumpWindowMessages();
    for (UINT vk : {VK_DOWN, VK_DOWN, VK_RETURN}) {
        InjectKey(vk, true);
        InjectKey(vk, false);
    }
    EXPECT_EQ(ShowPluginMenu(owner.m_hWnd, nullptr, 100, 100, &chain, 0x102, GRAF_KIND_EFFECT_SLOT_B, nullptr, 0),
              ID_PLUGIN_REVERB);
    const PluginMenuContext& context = GetDxPluginHost().MenuContext();
    EXPECT_EQ(context.slot, &chain);
    EXPECT_EQ(context.slotNumber, 2);
    EXPECT_EQ(context.kind, GRAF_KIND_EFFECT_SLOT_B);
    EXPECT_EQ(ShowPluginMenu(nullptr, nullptr, 100, 100, &chain, 1, GRAF_KIND_TRACK, nullptr, PLUGIN_MENU_NOT_BUILT),
              0u);
}

TEST_F(PluginMenuTest, ASlotsPropertyWindowBelongsToItsPlugin)
{
    InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false);
    ASSERT_EQ(chain->InsertPlugin(-1, delay, nullptr, false), 0);
    InstallPluginEditor();
    GetAudioEngineServices().OpenProperties(chain, 0);
    auto* window = dynamic_cast<CAMProperties*>(chain->Plugin(0)->window.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsWindowVisible());
    CString title;
    window->GetWindowText(title);
    EXPECT_EQ(std::string(title.GetString()), "Simple Delay Line"); // a chain of no project: no place
    window->SetDlgItemText(IDC_PROPERTY_FIRST_VALUE, "0.25");
    window->SendMessage(WM_COMMAND, IDOK);
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_FLOAT_EQ(chain->Plugin(0)->plugin->GetControl(0), 0.25f);
    OpenPluginProperties(chain, 0); // the same window comes back
    EXPECT_EQ(chain->Plugin(0)->window.get(), window);
    EXPECT_TRUE(window->IsWindowVisible());
    const HWND shown = window->m_hWnd;
    chain->DeletePlugin(0); // the window goes with its plug-in
    EXPECT_FALSE(::IsWindow(shown));
    RemovePluginEditor();
}

TEST_F(PluginMenuTest, APropertyWindowOpensWhereItWasClosedAndInsideTheScreen)
{
    InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false);
    ASSERT_EQ(chain->InsertPlugin(-1, delay, nullptr, false), 0);
    PInNode* node = chain->Plugin(0);
    auto placeOf = [&] {
        CRect r;
        if (node->window)
            static_cast<CAMProperties*>(node->window.get())->GetWindowRect(&r);
        return r;
    };
    OpenPluginProperties(chain, 0);
    const CRect first = placeOf();
    EXPECT_EQ(first.TopLeft(), CPoint(0, 40)); // never closed yet
    static_cast<CAMProperties*>(node->window.get())->SetWindowPos(nullptr, 150, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    static_cast<CAMProperties*>(node->window.get())->SendMessage(WM_COMMAND, IDCANCEL);
    node->window.reset();
    OpenPluginProperties(chain, 0);
    EXPECT_EQ(placeOf(), CRect(150, 90, 150 + first.Width(), 90 + first.Height()));

    // The place travels with the chain's stream; one beyond the screen
    // comes back at its corner.
    node->window.reset();
    RECT far{5000, 4000, 5000 + first.Width(), 4000 + first.Height()};
    KeepPlacement(node->placement, far, SW_HIDE);
    const std::vector<uint8_t> stream = chain->WriteStream();
    while (chain->PluginCount() > 0)
        chain->DeletePlugin(0);
    ASSERT_EQ(chain->ReadStream(stream.data(), stream.size(), GRAF_MODE_REALTIME), 0);
    node = chain->Plugin(0);
    OpenPluginProperties(chain, 0);
    EXPECT_EQ(placeOf(), CRect(0, 0, first.Width(), first.Height()));
}

// A chain stored while a property window is shown opens it again when it
// is read back; one closed before is read back closed.
TEST_F(PluginMenuTest, APropertyWindowShownWhenTheChainWasStoredOpensAgain)
{
    InstallPluginEditor();
    InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false);
    for (bool shown : {true, false}) {
        ASSERT_EQ(chain->InsertPlugin(-1, delay, nullptr, false), 0);
        OpenPluginProperties(chain, 0);
        auto* window = static_cast<CAMProperties*>(chain->Plugin(0)->window.get());
        ASSERT_TRUE(window);
        window->SetWindowPos(nullptr, 120, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        (void)chain->WriteStream(); // stored once while it is shown
        if (!shown)
            window->SendMessage(WM_COMMAND, IDOK);
        const std::vector<uint8_t> stream = chain->WriteStream();
        chain->DeletePlugin(0);
        ASSERT_EQ(chain->ReadStream(stream.data(), stream.size(), GRAF_MODE_REALTIME), 0);
        auto* again = static_cast<CAMProperties*>(chain->Plugin(0)->window.get());
        EXPECT_EQ(again != nullptr && again->IsWindowVisible(), shown) << shown;
        if (again) {
            CRect place;
            again->GetWindowRect(&place);
            EXPECT_EQ(place.TopLeft(), CPoint(120, 80)); // where it stood
        }
        chain->DeletePlugin(0);
    }
    RemovePluginEditor();
}

// Of the show commands a stored placement can carry, only "normal" and
// "show" open the window on load; hidden, minimised and maximised leave it
// closed.
TEST_F(PluginMenuTest, OnlyAShownPlacementOpensThePropertyWindowOnLoad)
{
    InstallPluginEditor();
    InitializeGraf(&chain, nullptr, GRAF_MODE_REALTIME, GRAF_KIND_MASTER, false);
    const std::pair<int, bool> cases[] = {
        {SW_SHOWNORMAL, true}, {SW_SHOW, true}, {SW_HIDE, false}, {SW_SHOWMINIMIZED, false}, {SW_SHOWMAXIMIZED, false}};
    for (const auto& [show, opens] : cases) {
        ASSERT_EQ(chain->InsertPlugin(-1, delay, nullptr, false), 0);
        KeepPlacement(chain->Plugin(0)->placement, RECT{100, 60, 400, 260}, show);
        const std::vector<uint8_t> stream = chain->WriteStream();
        chain->DeletePlugin(0);
        ASSERT_EQ(chain->ReadStream(stream.data(), stream.size(), GRAF_MODE_REALTIME), 0);
        EXPECT_EQ(chain->Plugin(0)->window != nullptr, opens) << show;
        chain->DeletePlugin(0);
    }
    RemovePluginEditor();
}

} // namespace
