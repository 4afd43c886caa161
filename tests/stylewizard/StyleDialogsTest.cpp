// The style wizard's small dialogs on the offscreen screen: the effect
// tuning lists the entries inside the fader's intensity window and switches
// them, Cancel gives them back; the intro text is taken on "Applica" only.
#include "ConfigTestFixture.h"
#include "DialogScripts.h"

#include "core/HeadlessUiSink.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "platform/mfc/WinApp.h"
#include "stylewizard/EffectTuningDialog.h"
#include "stylewizard/IntroEditDialog.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "TestSupport.h"

using namespace tev::test;

namespace {

namespace fs = std::filesystem;
using ScriptedTuning = Scripted<CEffectTuningDlg>;
using ScriptedIntro = Scripted<CIntroEditDlg>;

// SendMessage returns only after the button's handler has run, so a script can read the result on
// its next line. The id must belong to a control of the dialog, as the pointer from GetDlgItem is
// used unchecked.
void Click(CWnd& dialog, int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK, 0, 0); }

class StyleDialogsTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        RegisterSkinnedControlClasses();
        // The skin is reached through a link inside the temporary program directory, so a test can
        // take it away by removing the link while the source directory stays whole.
        fs::create_directory_symlink(tev::test::SourceDir() + "/resources/skin", m_dir.Path() / "prog/Bitmaps");
        ASSERT_TRUE(m_main.CreateEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
        // The order here is the order the tests expect in the list. Spin alone has a window that
        // starts above 0, so an intensity of 30 drops it and 50 keeps it.
        Entry("Zoom", STYLE_COMBI_EFFECT, 0, 100);
        Entry("Spin", STYLE_COMBI_EFFECT, 40, 100);
        // Scenes starts active, so finding it inactive after OK shows that the dialog switched it
        // off and not that it was never on.
        Entry("Scenes", STYLE_SCENE_CUT, 0, 100)->vsee_Flags |= VSEE_ACTIVE;
        Entry("Opening", STYLE_COMBI_EFFECT, 0, 100)->vsee_Flags |= VSEE_FIRST_OBJECT;
        Entry("Closing", STYLE_COMBI_EFFECT, 0, 100)->vsee_Flags |= VSEE_LAST_OBJECT;
    }
    void TearDown() override
    {
        // The application lets go of the window before it is destroyed, so it never points to a
        // dead one.
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        InstalledProgramTest::TearDown();
    }
    // The style owns the new entry. The returned pointer stays good when later entries make the
    // vector grow, because the vector moves the owning pointers and not the entries. The name must
    // fit vsee_Name with its closing zero.
    VideoStyleEffectEntry* Entry(const char* name, int32_t type, int32_t minVal, int32_t maxVal)
    {
        auto e = std::make_unique<VideoStyleEffectEntry>();
        std::strcpy(e->vsee_Name, name);
        e->vsee_Type = type;
        e->vsee_MinVal = minVal;
        e->vsee_MaxVal = maxVal;
        m_style.vsle_Effects.push_back(std::move(e));
        return m_style.vsle_Effects.back().get();
    }
    // Gives the first entry of that name, or null. Active and the tests use the result unchecked,
    // so they may only ask for names made in SetUp.
    VideoStyleEffectEntry* Named(const char* name)
    {
        for (const auto& e : m_style.vsle_Effects)
            if (!std::strcmp(e->vsee_Name, name))
                return e.get();
        return nullptr;
    }
    bool Active(const char* name) { return (Named(name)->vsee_Flags & VSEE_ACTIVE) != 0; }
    // The list's items, "-" before an unchecked one.
    static std::string Items(CListCtrl& list)
    {
        // Every item ends in a bar, so an empty list gives an empty string; Zoom checked and Spin
        // unchecked would give "Zoom|-Spin|".
        std::string all;
        for (int i = 0; i < list.GetItemCount(); ++i)
            all += std::string(list.GetCheck(i) ? "" : "-") + list.GetItemText(i, 0).GetString() + '|';
        return all;
    }

    CWinApp m_app{"styles"};
    CWnd m_main;
    HeadlessUiSink m_sink;
    // Declared after the sink it refers to, so it is destroyed first.
    UiSinkScope m_scope{m_sink};
    VideoStyleListEntry m_style{};
};

TEST_F(StyleDialogsTest, TheFaderListsTheEntriesOfItsIntensityAndOkKeepsTheChecks)
{
    std::vector<std::string> seen;
    ScriptedTuning dialog;
    dialog.style = &m_style;
    dialog.intensity = 50;
    // The script runs inside DoModal and may therefore capture locals by reference. Its last click
    // is what ends the modal loop.
    dialog.script = [&](ScriptedTuning& d) {
        seen.push_back(Items(d.list));
        // 30 lies below Spin's minimum of 40 but inside the 0 to 100 of the others, so only Spin
        // leaves.
        d.fader.SetPos(30, FALSE, TRUE);
        seen.push_back(Items(d.list));
        // Item 0 is the scene item, so 1 is Zoom. The fader moves again before OK, and the next
        // list shows Zoom checked once more.
        d.list.SetCheck(1, FALSE);
        // 60 is inside Spin's window again; Spin comes back at the end of the list, not in its old
        // place.
        d.fader.SetPos(60, FALSE, TRUE);
        seen.push_back(Items(d.list));
        Screenshot(d.m_hWnd, "style-effect-tuning");
        // No fader move follows these two, so OK finds them as set: the scene item gives
        // sceneChecked, Zoom loses its active flag.
        d.list.SetCheck(0, FALSE);
        d.list.SetCheck(1, FALSE);
        Click(d, IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // An assertion, because the lines below index the vector and must not run on a shorter one.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "Riconoscimento e creazione scene|Zoom|Spin|Opening|Closing|");
    EXPECT_EQ(seen[1], "Riconoscimento e creazione scene|Zoom|Opening|Closing|") << "Spin starts at 40";
    EXPECT_EQ(seen[2], "Riconoscimento e creazione scene|Zoom|Opening|Closing|Spin|")
        << "back in its window, Spin is on again; a check not yet read is shown as the entry stands";
    EXPECT_EQ(dialog.intensity, 60);
    EXPECT_FALSE(dialog.sceneChecked);
    EXPECT_FALSE(Active("Zoom"));
    EXPECT_TRUE(Active("Spin"));
    EXPECT_FALSE(Active("Scenes")) << "scene cuts are never listed";
    EXPECT_TRUE(dialog.firstEnabled);
    EXPECT_TRUE(dialog.lastEnabled);
}

// The skinned list's colours and the fader's range; message 1230 fills the
// list again as a fader move does.
TEST_F(StyleDialogsTest, TheSkinnedListRefillsOnItsMessage)
{
    COLORREF listBackground = 0;
    // -1 is none of the expected values, so a script that did not run cannot pass.
    long minimum = -1, maximum = -1, middle = -1;
    std::string refilled;
    ScriptedTuning dialog;
    dialog.style = &m_style;
    dialog.intensity = 70;
    dialog.sceneOption = false;
    dialog.script = [&](ScriptedTuning& d) {
        CRect client;
        d.list.GetClientRect(&client);
        // Paints the list at once; otherwise the pixel could be read before anything was drawn.
        d.list.UpdateWindow();
        HDC dc = ::GetDC(d.list.GetSafeHwnd());
        // The bottom left corner, 4 pixels in, is away from the rows that fill the list from the
        // top, so it shows background and not text.
        listBackground = GetPixel(dc, client.left + 4, client.bottom - 4);
        ::ReleaseDC(d.list.GetSafeHwnd(), dc);
        minimum = d.fader.GetMinValue();
        maximum = d.fader.GetMaxValue();
        middle = d.fader.GetDefaultValue();
        // With the fader at 70, a minimum of 80 puts Spin outside its window. Changing the entry
        // does not touch the list, so Spin's absence must come from the message.
        Named("Spin")->vsee_MinVal = 80;
        d.SendMessage(1230);
        refilled = Items(d.list);
        Click(d, IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(listBackground, RGB(239, 238, 244));
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(middle, 50);
    EXPECT_EQ(refilled, "Zoom|Opening|Closing|");
}

TEST_F(StyleDialogsTest, DeselectingAllSwitchesTheEndsOffAndCancelGivesTheFlagsBack)
{
    // Several flags are set so that the comparison covers the whole flag word, not just the active
    // bit.
    Named("Zoom")->vsee_Flags = VSEE_ACTIVE | VSEE_SHOWN | VSEE_SHOWN_TOO;
    std::vector<uint32_t> before;
    for (const auto& e : m_style.vsle_Effects)
        before.push_back(e->vsee_Flags);
    // Both start true, so only the deselect button can make them false.
    bool firstAfterNone = true, lastAfterNone = true;
    std::string items;
    ScriptedTuning dialog;
    dialog.style = &m_style;
    dialog.sceneOption = false;
    // Set without a scene item to show it, the value must come through Cancel unchanged.
    dialog.sceneChecked = true;
    dialog.script = [&](ScriptedTuning& d) {
        items = Items(d.list);
        Click(d, IDC_VSW_SELECT_NONE);
        firstAfterNone = d.firstEnabled;
        lastAfterNone = d.lastEnabled;
        Click(d, IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(items, "Zoom|Spin|Opening|Closing|") << "no scene item without the scene option";
    EXPECT_FALSE(firstAfterNone);
    EXPECT_FALSE(lastAfterNone);
    EXPECT_TRUE(dialog.sceneChecked);
    std::vector<uint32_t> after;
    for (const auto& e : m_style.vsle_Effects)
        after.push_back(e->vsee_Flags);
    EXPECT_EQ(after, before);
}

// Without its skin the dialog stays unfilled, and its Cancel leaves the
// entries as they are instead of giving them flags saved at another time.
TEST_F(StyleDialogsTest, CancelOfAnUnskinnedTuningLeavesTheEntriesAlone)
{
    fs::remove(m_dir.Path() / "prog/Bitmaps");
    std::vector<uint32_t> before;
    for (const auto& e : m_style.vsle_Effects) {
        // Scenes, Opening and Closing have flags other than 0, so a Cancel that copied the saved 0
        // back would make the comparison fail.
        e->vsee_SavedFlags = 0;
        before.push_back(e->vsee_Flags);
    }
    int items = -1;
    ScriptedTuning dialog;
    dialog.style = &m_style;
    dialog.script = [&](ScriptedTuning& d) {
        // The scene option is not turned off here, so a count of 0 means that the scene item is
        // missing too.
        items = d.list.GetItemCount();
        Click(d, IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(items, 0);
    std::vector<uint32_t> after;
    for (const auto& e : m_style.vsle_Effects)
        after.push_back(e->vsee_Flags);
    EXPECT_EQ(after, before);
}

TEST_F(StyleDialogsTest, AnUnskinnedIntroEditKeepsTheTextOnApply)
{
    fs::remove(m_dir.Path() / "prog/Bitmaps");
    ScriptedIntro dialog;
    // Set before the dialog opens, this text must survive OK; taking an empty field instead would
    // return "".
    dialog.text = "Summer 2026";
    dialog.script = [](ScriptedIntro& d) { Click(d, IDOK); };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(dialog.text.GetString(), "Summer 2026");
}

TEST_F(StyleDialogsTest, TheIntroTextIsTakenOnApplyOnly)
{
    // A null typed text means nothing is typed. The first two rows clear the field and differ only
    // in the button: Cancel keeps the old text, OK takes the empty one.
    const struct {
        const char* typed;
        bool clear;
        int button;
        const char* text;
    } cases[] = {
        {nullptr, true, IDCANCEL, "Summer 2026"},
        {nullptr, true, IDOK, ""},
        {"Our trip", false, IDOK, "Our trip"},
    };
    for (const auto& c : cases) {
        std::string shown;
        // A new dialog for each row, so no text carries over from the row before.
        ScriptedIntro dialog;
        dialog.text = "Summer 2026";
        dialog.script = [&](ScriptedIntro& d) {
            CString text;
            d.GetDlgItemText(IDC_VSW_INTRO_TEXT, text);
            shown = text.GetString();
            // Clearing comes before typing, so a row that did both would end with the typed text.
            if (c.clear)
                Click(d, IDC_VSW_INTRO_CLEAR);
            if (c.typed)
                d.SetDlgItemText(IDC_VSW_INTRO_TEXT, c.typed);
            Click(d, c.button);
        };
        EXPECT_EQ(dialog.DoModal(), c.button);
        EXPECT_EQ(shown, "Summer 2026");
        EXPECT_STREQ(dialog.text.GetString(), c.text);
    }
}

} // namespace
