// The title editor's window on the offscreen screen over an arrangement of
// titles: it shows the title's text and length, keeps what was typed on
// OK, steps between titles giving each the length typed for it, puts the
// arrangement back on Cancel and removes a title given no length.
#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "ModelFixture.h"
#include "TitleObject.h"
#include "tests/support/ArrangementBuilder.h"

#include "model/ObjectExtras.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "platform/user/RichEdit.h"
#include "platform/user/UpDown.h"
#include "ResourceIds.h"
#include "titles/TitleEditing.h"
#include "titles/TitleEditor.h"
#include "titles/TitleEditorDialog.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleLengthField.h"
#include "titles/TitleText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace tev::test;

namespace {

using ScriptedEditor = Scripted<CVideoTitle>;

std::string TextOf(HWND window)
{
    char text[256] = {};
    ::GetWindowText(window, text, sizeof text);
    return text;
}

class TitleEditorDialog : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        arrangement = std::make_unique<ArrangementBuilder>(2);
        p = arrangement->vip;
        p->pi_Periods = 1000;
        p->pi_FrameRate = 25.0;
        first = Title(0, 0, 2000, "Good morning");
        second = Title(0, 3000, 4000, "Good evening");
        ASSERT_NE(CreateUndoProjekt(p), nullptr) << "the undo step of the last edit";
    }
    void TearDown() override
    {
        SetTitleEditorWindow(nullptr);
        GetTitleEditorModule() = {};
        arrangement.reset();
        ModelFixture::TearDown();
    }
    PlayListEntry* Title(int32_t track, int32_t start, int32_t end, const std::string& text)
    {
        PlayListEntry* t = arrangement->Add(track, start, end, MF_TITLE);
        EXPECT_TRUE(CreateTitleData(t));
        t->ple_ID = ++lastId;
        SetText(t, text);
        return t;
    }
    // Runs the editor on *object with the script inside its modal loop.
    bool Edit(PlayListEntry** object, std::function<void(ScriptedEditor&)> script)
    {
        SetTitleEditorWindow([script](TitleEditSession& session) {
            ScriptedEditor editor(session);
            editor.script = script;
            (void)editor.DoModal();
        });
        return OpenTitleEditor(object, p);
    }
    static std::string PlainText(PlayListEntry* title) { return TextOf(GetTitleRichEdit(title)); }
    static void Click(CWnd& dialog, int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK); }
    static void Type(CWnd& dialog, int id, const char* text) { dialog.GetDlgItem(id)->SetWindowText(text); }
    static HWND Item(CWnd& dialog, int id) { return dialog.GetDlgItem(id)->GetSafeHwnd(); }

    TempDir folder;
    InstalledSkin skin{folder.Path()};
    std::unique_ptr<ArrangementBuilder> arrangement;
    ProjektInfo* p = nullptr;
    PlayListEntry *first = nullptr, *second = nullptr;
    int64_t lastId = 100;
};

TEST(TitleLengthFieldTest, LengthsReadBackAsTheyWereTyped)
{
    ProjektInfo project{};
    project.pi_Periods = 48000;
    project.pi_FrameRate = 25.0;
    struct Case {
        const char* text;
        int32_t samples;
    } cases[] = {{"00:02:00", 96000},
                 {"01:00:12", 60 * 48000 + 12 * 1920},
                 {"3:5", 3 * 48000 + 5 * 1920},
                 {"7", 7 * 1920},
                 {"", 0},
                 {"1:x:2", 0},
                 {"1:2:3:4", 0},
                 {"-1", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseTitleLength(&project, c.text), c.samples) << c.text;
        if (c.samples > 0 && std::strlen(c.text) == 8) {
            EXPECT_EQ(FormatTitleLength(&project, c.samples), c.text);
        }
    }
    // Part of a frame is not shown.
    EXPECT_EQ(FormatTitleLength(&project, 96000 + 1919), "00:02:00");
}

TEST_F(TitleEditorDialog, TheTextAndLengthTypedAreKeptOnOK)
{
    std::string shownText, shownLength;
    LRESULT seconds = 0;
    BOOL previousEnabled = TRUE, nextEnabled = FALSE;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        shownText = TextOf(Item(d, IDC_TTL_TEXT));
        shownLength = TextOf(Item(d, IDC_TTL_LENGTH));
        seconds = ::SendMessage(Item(d, IDC_TTL_LENGTH_SPIN), UDM_GETPOS32, 0, 0);
        previousEnabled = ::IsWindowEnabled(Item(d, IDC_TTL_PREVIOUS));
        nextEnabled = ::IsWindowEnabled(Item(d, IDC_TTL_NEXT));
        Type(d, IDC_TTL_TEXT, "\r\n  Happy birthday  \r\nto you");
        Type(d, IDC_TTL_LENGTH, "00:03:05");
        Click(d, IDOK);
    }));
    EXPECT_EQ(shownText, "Good morning");
    EXPECT_EQ(shownLength, "00:02:00");
    EXPECT_EQ(seconds, 2);
    EXPECT_FALSE(previousEnabled);
    EXPECT_TRUE(nextEnabled);
    EXPECT_EQ(object, first);
    EXPECT_EQ(first->ple_EndZeit, 3200);
    EXPECT_STREQ(first->ple_Name, "Happy birthday");
    EXPECT_EQ(PlainText(first), "\r\n  Happy birthday  \r\nto you");
    EXPECT_TRUE(GetTitleData(first)->td_Flags & TD_TEXT_FROM_USER);
}

TEST_F(TitleEditorDialog, SteppingGivesEachTitleTheLengthTypedForIt)
{
    std::string secondText, secondLength;
    BOOL previousEnabled = FALSE;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        Type(d, IDC_TTL_LENGTH, "00:01:00");
        Type(d, IDC_TTL_TEXT, "First words");
        Click(d, IDC_TTL_NEXT);
        secondText = TextOf(Item(d, IDC_TTL_TEXT));
        secondLength = TextOf(Item(d, IDC_TTL_LENGTH));
        previousEnabled = ::IsWindowEnabled(Item(d, IDC_TTL_PREVIOUS));
        // The spin steps whole seconds.
        ::SendMessage(Item(d, IDC_TTL_LENGTH_SPIN), UDM_SETPOS32, 0, 4);
        d.SendMessage(WM_VSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(Item(d, IDC_TTL_LENGTH_SPIN)));
        Click(d, IDOK);
    }));
    EXPECT_EQ(secondText, "Good evening");
    EXPECT_EQ(secondLength, "00:01:00");
    EXPECT_TRUE(previousEnabled);
    EXPECT_EQ(first->ple_EndZeit, 1000);
    EXPECT_EQ(PlainText(first), "First words");
    EXPECT_EQ(object, second);
    EXPECT_EQ(second->ple_EndZeit, 3000 + 4000);
    EXPECT_EQ(GetTitleData(first)->td_Flags & TD_BEING_EDITED, 0u);
}

TEST_F(TitleEditorDialog, CancelPutsTheArrangementBack)
{
    const int64_t firstId = first->ple_ID, secondId = second->ple_ID;
    PlayListEntry* object = first;
    EXPECT_FALSE(Edit(&object, [&](ScriptedEditor& d) {
        Type(d, IDC_TTL_LENGTH, "00:05:00");
        Type(d, IDC_TTL_TEXT, "Never kept");
        Click(d, IDC_TTL_NEXT);
        Type(d, IDC_TTL_TEXT, "Nor this");
        Click(d, IDCANCEL);
    }));
    // The editor ends on the restored title it showed last.
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object, FindObjectById(p, secondId));
    EXPECT_EQ(PlainText(object), "Good evening");
    PlayListEntry* restored = FindObjectById(p, firstId);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->ple_EndZeit, 2000);
    EXPECT_EQ(PlainText(restored), "Good morning");
}

TEST_F(TitleEditorDialog, NoLengthRemovesTheTitleAndDeletingWaitsForTheEnd)
{
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        Type(d, IDC_TTL_LENGTH, "00:00:00");
        Click(d, IDOK);
    }));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(arrangement->Track(0)->si_PlayListEntryCount, 1);

    object = second;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) { Click(d, IDC_TTL_DELETE); }));
    EXPECT_EQ(GetTitleData(second)->td_Flags & TD_TO_DELETE, TD_TO_DELETE);
    UpdateTitleObjectBitmap(&object, p, false);
    EXPECT_EQ(arrangement->Track(0)->si_PlayListEntryCount, 0);

    GetTitleEditorModule().noDelete = true;
    PlayListEntry* third = Title(1, 0, 1000, "Third");
    BOOL deleteEnabled = TRUE;
    object = third;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        deleteEnabled = ::IsWindowEnabled(Item(d, IDC_TTL_DELETE));
        Click(d, IDOK);
    }));
    EXPECT_FALSE(deleteEnabled);
}

} // namespace
