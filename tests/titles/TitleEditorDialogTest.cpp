// The title editor's window on the offscreen screen over an arrangement of
// titles: it shows the title's text and length, keeps what was typed on
// OK, steps between titles giving each the length typed for it, puts the
// arrangement back on Cancel and removes a title given no length.
#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "ModelFixture.h"
#include "TitleObject.h"
#include "tests/support/ArrangementBuilder.h"

#include "audio/RequesterServices.h"
#include "audio/ShellServices.h"
#include "core/HeadlessUiSink.h"
#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "model/EffectValues.h"
#include "listeners/MonitorServices.h"
#include "listeners/PictureServices.h"
#include "listeners/VideoServices.h"
#include "model/ObjectAudioInfo.h"
#include "model/TrackObjects.h"
#include "model/ObjectExtras.h"
#include "model/PlayListEntry.h"
#include "model/ProjectFileServices.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "platform/user/Timer.h"
#include "titles/TitleCaptions.h"
#include "titles/TitlePreset.h"
#include "titles/TitlePreview.h"
#include "titles/TitleTemplates.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "platform/user/Compositor.h"
#include "platform/user/ListView.h"
#include "platform/user/RichEdit.h"
#include "platform/user/RichTextForm.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/TreeView.h"
#include "platform/user/UpDown.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleMotion.h"
#include "titles/TitlePlacement.h"
#include "titles/TitleRender.h"
#include "ResourceIds.h"
#include "export/ModuleHost.h"
#include "titles/TitleEditing.h"
#include "titles/TitleEditor.h"
#include "audio/SampleBase.h"
#include "editing/WaveProjektObjects.h"
#include "gui/composite/TreeItemTree.h"
#include "gui/controls/ColorChooser.h"
#include "model/ObjectMoves.h"
#include "titles/TitleEditorDialog.h"
#include "titles/TitleTemplateListLook.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "platform/mfc/WinApp.h"
#include "tests/support/DarkeningMainWindow.h"
#include "gui/core/SkinIni.h"
#include "titles/TitleFiles.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleSettings.h"
#include "titles/TitleText.h"
#include "titles/TitleTextScrollBars.h"
#include "gui/core/SkinIni.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include "TestSupport.h"

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

using ScriptedEditor = Scripted<CVideoTitle>;

// The requesters shown through the shell, each answered with a button.
struct ShownRequest {
    // The texts are copied into strings, so a record can be read after the request that carried
    // them is gone.
    std::string text;
    std::vector<std::string> buttons;
    uint32_t icon = 0;
    std::string key;
    uint32_t style = 0;
};
std::vector<ShownRequest> g_requests;
// Given back for each recorded request: 1 stands for the first button and 2 for the second. It is
// shared by the tests here, so the template fixture sets it to 1 again before a test.
int g_requestAnswer = 1;

// Stands in for the program's requester. It notes what would have been shown and answers at once,
// so a test never waits for a user. Null texts become empty strings and empty button slots are
// skipped, which makes the number of entries in buttons the number of buttons seen.
int RecordRequest(FlexRequest* request)
{
    ShownRequest shown{
        request->text ? request->text : "", {}, request->icon, request->key ? request->key : "", request->style};
    for (const char* button : request->buttons)
        if (button)
            shown.buttons.emplace_back(button);
    g_requests.push_back(shown);
    return g_requestAnswer;
}

// Two titles on track 0, at 0..2000 and 3000..4000, with track 1 free for music, pictures or a
// further title. A test calls Edit with a script, which runs inside the editor's modal loop and
// has to close the editor itself. Values read there are kept in locals of the test and checked
// after the editor has gone.
class TitleEditorDialog : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        arrangement = std::make_unique<ArrangementBuilder>(2);
        p = arrangement->vip;
        // A thousand periods a second make positions milliseconds, and 25 frames a second make a
        // frame 40 of them. The expected lengths below rest on these two numbers.
        p->pi_Periods = 1000;
        p->pi_FrameRate = 25.0;
        first = Title(0, 0, 2000, "Good morning");
        second = Title(0, 3000, 4000, "Good evening");
        // Taken once both titles are in place, so the step holds the arrangement as the tests
        // first see it.
        ASSERT_NE(CreateUndoProjekt(p), nullptr) << "the undo step of the last edit";
    }
    void TearDown() override
    {
        // The registered window function, the module's switches and the arrangement outlive a
        // single editor. They are cleared here, before the base fixture goes, so that a switch
        // such as noDelete set by one test does not reach the next.
        SetTitleEditorWindow(nullptr);
        GetTitleEditorModule() = {};
        arrangement.reset();
        ModelFixture::TearDown();
    }
    PlayListEntry* Title(int32_t track, int32_t start, int32_t end, const std::string& text)
    {
        PlayListEntry* t = arrangement->Add(track, start, end, MF_TITLE);
        EXPECT_TRUE(CreateTitleData(t));
        // A number of its own for each title, from 101 up. Cancel replaces the objects, and the
        // number is then the way to find a title again.
        t->ple_ID = ++lastId;
        SetText(t, text);
        return t;
    }
    // Runs the editor on *object with the script inside its modal loop.
    bool Edit(PlayListEntry** object, std::function<void(ScriptedEditor&)> script)
    {
        // OpenTitleEditor calls this function with the session it has prepared. The value of
        // DoModal is dropped because whether the edit was kept is what OpenTitleEditor itself
        // returns. The function stays registered until the next Edit replaces it or TearDown
        // removes it.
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
    // Digits typed into the length field as the keyboard gives them: the
    // focus selects the whole time, and each digit runs in from the right.
    static void TypeLength(CWnd& dialog, const char* digits)
    {
        // The digits fill hours...
        CWnd* edit = dialog.GetDlgItem(IDC_TTL_LENGTH);
        edit->SetFocus();
        for (const char* c = digits; *c; ++c) {
            // A sent message skips the message loop, where PreTranslateMessage would normally see
            // it first. The helper therefore offers the key there itself and sends it on only if
            // the field did not take it. The six digits end up as three pairs: "000305" reads
            // 00:03:05, which is 3 seconds and 5 frames.
            MSG msg{edit->GetSafeHwnd(), WM_CHAR, static_cast<WPARAM>(*c), 1, 0, {}};
            if (!edit->PreTranslateMessage(&msg))
                edit->SendMessage(msg.message, msg.wParam, msg.lParam);
        }
    }
    static HWND Item(CWnd& dialog, int id) { return dialog.GetDlgItem(id)->GetSafeHwnd(); }
    static std::string NumberedLines(int count)
    {
        // The last line gets no line break, so the text has exactly count lines and no empty one
        // at its end.
        std::string lines;
        for (int i = 0; i < count; ++i)
            lines += "Line " + std::to_string(i) + (i + 1 < count ? "\n" : "");
        return lines;
    }
    static LONG FirstVisibleLine(HWND text)
    {
        return static_cast<LONG>(::SendMessage(text, EM_GETFIRSTVISIBLELINE, 0, 0));
    }
    // Six lines down, characters 60 to 64 selected; the first line seen.
    static LONG ScrollDownAndSelect(HWND text)
    {
        ::SendMessage(text, EM_LINESCROLL, 0, 6);
        CHARRANGE some{60, 64};
        ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&some));
        return FirstVisibleLine(text);
    }

    // The order of these members matters: skin is built from the folder's path and needs it to
    // exist already. Members are destroyed in reverse, so the folder goes after the skin.
    TempDir folder;
    InstalledSkin skin{folder.Path()};
    std::unique_ptr<ArrangementBuilder> arrangement;
    ProjektInfo* p = nullptr;
    PlayListEntry *first = nullptr, *second = nullptr;
    int64_t lastId = 100;
};

TEST(TitleEditorPlacement, TheEditorStandsBesideTheMonitorInsideTheWorkArea)
{
    const RECT dialog{0, 0, 400, 300}, work{0, 0, 1600, 900};
    // The normal place has its right edge at main.right + 3 - 5 and its top 3 + 20 above the
    // monitor: 1198 and 177 in the first row. In the second row a top of 777 would end at 1077, so
    // the window is lifted to 600. In the last three rows the normal place overlaps the monitor.
    // The left is tried first (900 - 400 = 500), then the right (300 - 400 is off the screen, 1200
    // + 400 just fits), and failing both the normal place stands.
    const struct {
        RECT monitor, main;
        RECT place;
    } cases[] = {
        {{100, 200, 500, 500}, {0, 0, 1200, 900}, {1200 + 3 - 5 - 400, 200 - 3 - 20, 1198, 177 + 300}},
        // Low on the screen: lifted so the bottom stays in the work area.
        {{100, 800, 500, 900}, {0, 0, 1200, 900}, {798, 600, 1198, 900}},
        // A main window beyond the screen: past the screen's edge.
        {{100, 200, 500, 500}, {0, 0, 1700, 900}, {1600 + 3 + 5 - 400, 177, 1608, 477}},
        // Where it would hide the monitor: beside it on the left,
        {{900, 200, 1300, 500}, {0, 0, 1600, 900}, {500, 177, 900, 477}},
        // or on the right when the left has no room,
        {{300, 200, 1200, 500}, {0, 0, 1600, 900}, {1200, 177, 1600, 477}},
        // and over it when neither side has.
        {{200, 200, 1400, 500}, {0, 0, 1600, 900}, {1198, 177, 1598, 477}},
    };
    for (const auto& c : cases) {
        const RECT r = PlaceBesideMonitor(dialog, c.monitor, c.main, work, 1600, 3, 20);
        EXPECT_EQ(r.left, c.place.left);
        EXPECT_EQ(r.top, c.place.top);
        EXPECT_EQ(r.right, c.place.right);
        EXPECT_EQ(r.bottom, c.place.bottom);
    }
}

TEST_F(TitleEditorDialog, TheTextAndLengthTypedAreKeptOnOK)
{
    std::string shownText, shownLength, fontCaption;
    COLORREF shownColour = 0;
    LRESULT secondsTyped = 0;
    bool rightChecked = false;
    std::string rich = RichText("Good morning", 30, 0x0000FF);
    // Swaps the paragraph's alignment code from 3, centred, to 2, right. The replacement has the
    // same length and leaves the rest of the stored form where it was.
    rich.replace(rich.find("P 3"), 3, "P 2");
    ASSERT_TRUE(SetTitleText(first, rich.data(), static_cast<int32_t>(rich.size())));
    LRESULT seconds = 0;
    // The starting values are the opposite of what is expected. A script that did not run would
    // fail the checks instead of passing by chance.
    BOOL previousEnabled = TRUE, nextEnabled = FALSE;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        shownText = TextOf(Item(d, IDC_TTL_TEXT));
        shownLength = TextOf(Item(d, IDC_TTL_LENGTH));
        rightChecked = ::SendMessage(Item(d, IDC_TTL_ALIGN_RIGHT), BM_GETCHECK, 0, 0) == BST_CHECKED;
        fontCaption = TextOf(Item(d, IDC_TTL_FONT));
        shownColour = d.ShownColour();
        seconds = ::SendMessage(Item(d, IDC_TTL_LENGTH_SPIN), UDM_GETPOS32, 0, 0);
        previousEnabled = ::IsWindowEnabled(Item(d, IDC_TTL_PREVIOUS));
        nextEnabled = ::IsWindowEnabled(Item(d, IDC_TTL_NEXT));
        Type(d, IDC_TTL_TEXT, "\r\n  Happy birthday  \r\nto you");
        // Three seconds and five frames: 3000 + 5 * 40 = 3200, the end checked below. The spin
        // counts whole seconds and rounds up, so it shows 4.
        TypeLength(d, "000305");
        secondsTyped = ::SendMessage(Item(d, IDC_TTL_LENGTH_SPIN), UDM_GETPOS32, 0, 0);
        Click(d, IDOK);
    }));
    EXPECT_EQ(shownText, "Good morning");
    EXPECT_EQ(shownLength, "00:02:00");
    EXPECT_TRUE(rightChecked) << "the alignment of the text shown";
    EXPECT_EQ(fontCaption, "DejaVu Sans, 22") << "the caret's font";
    EXPECT_EQ(shownColour, 0x0000FFu);
    EXPECT_EQ(seconds, 2);
    EXPECT_EQ(secondsTyped, 4) << "3.2 seconds show as 4 whole ones";
    EXPECT_FALSE(previousEnabled);
    EXPECT_TRUE(nextEnabled);
    EXPECT_EQ(object, first);
    EXPECT_EQ(first->ple_EndZeit, 3200);
    // The name is the first line that holds words, without its outer blanks. The text itself keeps
    // the empty line and the blanks as typed.
    EXPECT_STREQ(first->ple_Name, "Happy birthday");
    EXPECT_EQ(PlainText(first), "\r\n  Happy birthday  \r\nto you");
    EXPECT_TRUE(GetTitleData(first)->td_Flags & TD_TEXT_FROM_USER);
}

// The title leads a linked series (its link with master word 1): a new
// length grows what runs across the title's end and moves what follows.
TEST_F(TitleEditorDialog, ALengthTypedForASeriesTitleCarriesTheSeriesAlong)
{
    // Replaces the search for linked objects with a walk over all tracks that compares the links.
    // The test against max keeps the writes inside the caller's array. The lambda captures
    // nothing, so it can serve as a plain function pointer.
    GetProjectFileServices().FindObjectsWithEffect = [](ProjektInfo* project, PlayListEntry* object,
                                                        PlayListEntry** out, int32_t max) {
        int32_t n = 0;
        for (SampleInfo* t : TracksOf(project))
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_Link == object->ple_Link && n < max)
                    out[n++] = o;
        return n;
    };
    // Only the address of key counts, as a link value that the four objects share. It is a local,
    // so the links are set back to null before the test ends.
    int key = 0;
    PlayListEntry* across = arrangement->Add(1, 500, 2000, MF_VIDEO);
    PlayListEntry* after = arrangement->Add(1, 2200, 2600, MF_PICTURE);
    PlayListEntry* before = arrangement->Add(1, 0, 400, MF_PICTURE);
    PlayListEntry* unlinked = arrangement->Add(1, 2700, 2900, MF_PICTURE);
    for (PlayListEntry* o : {first, across, after, before})
        o->ple_Link = &key;
    first->ple_LinkMaster = 1;
    RECT format{}, box = GetTitleReferenceRect(p);
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        ::SendMessage(Item(d, IDC_TTL_TEXT), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        // From 2000 to 3000 the title grows by 1000. What runs across its old end grows with it
        // (2000 to 3000), and what starts later moves (2200 to 3200, keeping its 400). The linked
        // picture before the title's end and the unlinked one after it stay where they are.
        TypeLength(d, "000300");
        Click(d, IDOK);
    }));
    EXPECT_EQ(format.right - format.left, box.right - box.left) << "the text box breaks as the title layout box";
    EXPECT_EQ(format.bottom - format.top, box.bottom - box.top);
    EXPECT_EQ(first->ple_EndZeit, 3000);
    EXPECT_EQ(across->ple_StartZeit, 500);
    EXPECT_EQ(across->ple_EndZeit, 3000);
    EXPECT_EQ(after->ple_StartZeit, 3200);
    EXPECT_EQ(after->ple_EndZeit, 3600);
    EXPECT_EQ(before->ple_EndZeit, 400);
    EXPECT_EQ(unlinked->ple_StartZeit, 2700);

    // The links are still there, so this shows that the master word decides. The title reaches
    // 4000 alone and the others keep the places from the first edit.
    first->ple_LinkMaster = 0; // a member of the series, not its lead: alone
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        TypeLength(d, "000400");
        Click(d, IDOK);
    }));
    EXPECT_EQ(first->ple_EndZeit, 4000);
    EXPECT_EQ(across->ple_EndZeit, 3000);
    EXPECT_EQ(after->ple_StartZeit, 3200);
    for (PlayListEntry* o : {first, across, after, before})
        o->ple_Link = nullptr;
    GetProjectFileServices().FindObjectsWithEffect = nullptr;
}

// The length is a time code whose fields step alone: the frames stop at 00
// and at 24 and never borrow from or carry into the seconds.
TEST_F(TitleEditorDialog, TheArrowKeysStepOneFieldOfTheLength)
{
    std::string stepped;
    int32_t leftAt = 0;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        CWnd* edit = d.GetDlgItem(IDC_TTL_LENGTH);
        edit->SetFocus();
        const auto key = [&](UINT k) {
            // Arrow and page keys are handled before they reach the control's own key handling,
            // which is why the test asks PreTranslateMessage and expects it to take them.
            MSG msg{edit->GetSafeHwnd(), WM_KEYDOWN, k, 1, 0, {}};
            EXPECT_TRUE(edit->PreTranslateMessage(&msg));
        };
        // Characters 3 and 4 of 00:02:00 are the seconds, and three steps up make them 05. The
        // selection then moves to characters 6 and 7, the frames.
        edit->SendMessage(EM_SETSEL, 3, 5);
        for (int i = 0; i < 3; ++i)
            key(VK_UP);
        edit->SendMessage(EM_SETSEL, 6, 8);
        // A step below 00 stays at 00 and takes nothing from the seconds. The three page steps
        // that follow run into the upper stop, 24 at 25 frames a second.
        key(VK_DOWN);
        for (int i = 0; i < 3; ++i)
            key(VK_PRIOR);
        stepped = TextOf(Item(d, IDC_TTL_LENGTH));
        EXPECT_EQ(first->ple_EndZeit, 2000) << "nothing changes while the field is being edited";
        // Leaving the field is what hands its value to the title. The end is read right after this
        // and again after OK, and must be 5000 + 24 * 40 = 5960 both times.
        d.GetDlgItem(IDC_TTL_TEXT)->SetFocus();
        leftAt = first->ple_EndZeit;
        Click(d, IDOK);
    }));
    EXPECT_EQ(stepped, "00:05:24");
    EXPECT_EQ(leftAt, 5000 + 24 * 40) << "leaving the field gives the title its length";
    EXPECT_EQ(first->ple_EndZeit, 5000 + 24 * 40);
}

TEST_F(TitleEditorDialog, SteppingGivesEachTitleTheLengthTypedForIt)
{
    std::string secondText, secondLength;
    BOOL previousEnabled = FALSE;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        TypeLength(d, "000100");
        Type(d, IDC_TTL_TEXT, "First words");
        // Stepping on stores the typed length and words in the first title before the second is
        // shown, so the fields read next belong to the second.
        Click(d, IDC_TTL_NEXT);
        secondText = TextOf(Item(d, IDC_TTL_TEXT));
        secondLength = TextOf(Item(d, IDC_TTL_LENGTH));
        previousEnabled = ::IsWindowEnabled(Item(d, IDC_TTL_PREVIOUS));
        // The spin steps whole seconds.
        ::SendMessage(Item(d, IDC_TTL_LENGTH_SPIN), UDM_SETPOS32, 0, 4);
        // Setting the spin's position sends no message. A click on the spin would send this scroll
        // message with the spin's handle, and the dialog takes the new value from it. Four seconds
        // from the start at 3000 give the end 7000.
        d.SendMessage(WM_VSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(Item(d, IDC_TTL_LENGTH_SPIN)));
        Click(d, IDOK);
    }));
    EXPECT_EQ(secondText, "Good evening");
    EXPECT_EQ(secondLength, "00:01:00");
    EXPECT_TRUE(previousEnabled);
    EXPECT_EQ(first->ple_EndZeit, 1000);
    EXPECT_EQ(PlainText(first), "First words");
    // The caller's pointer follows the stepping and ends on the title shown when OK was pressed.
    // The mark of being edited has been taken off the title left behind.
    EXPECT_EQ(object, second);
    EXPECT_EQ(second->ple_EndZeit, 3000 + 4000);
    EXPECT_EQ(GetTitleData(first)->td_Flags & TD_BEING_EDITED, 0u);
}

TEST_F(TitleEditorDialog, CancelPutsTheArrangementBack)
{
    // The numbers are read before the edit because restoring the arrangement makes new objects.
    // After Cancel the old pointers first and second are not used again, and the titles are found
    // by number.
    const int64_t firstId = first->ple_ID, secondId = second->ple_ID;
    PlayListEntry* object = first;
    EXPECT_FALSE(Edit(&object, [&](ScriptedEditor& d) {
        TypeLength(d, "000500");
        Type(d, IDC_TTL_TEXT, "Never kept");
        Click(d, IDC_TTL_NEXT);
        Type(d, IDC_TTL_TEXT, "Nor this");
        Click(d, IDCANCEL);
    }));
    // The editor ends on the restored title it showed last.
    ASSERT_NE(object, nullptr);
    // The editor was on the second title when it was cancelled, so the caller's pointer leads to
    // that title's restored object and not to the one the edit began with.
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
        // A length of zero means removal: after OK the caller's pointer is null and one title is
        // left on the track. From here on first no longer names an object.
        TypeLength(d, "000000");
        Click(d, IDOK);
    }));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(arrangement->Track(0)->si_PlayListEntryCount, 1);

    object = second;
    // The delete button marks the title and leaves it on the track. UpdateTitleObjectBitmap sees
    // the mark afterwards and takes the title out, which brings the track to zero entries.
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) { Click(d, IDC_TTL_DELETE); }));
    EXPECT_EQ(GetTitleData(second)->td_Flags & TD_TO_DELETE, TD_TO_DELETE);
    UpdateTitleObjectBitmap(&object, p, false);
    EXPECT_EQ(arrangement->Track(0)->si_PlayListEntryCount, 0);

    // This switch disables the delete button. It belongs to the module and not to the one editor,
    // and the fixture's TearDown clears it.
    GetTitleEditorModule().noDelete = true;
    PlayListEntry* third = Title(1, 0, 1000, "Third");
    BOOL deleteEnabled = TRUE;
    int32_t snapshots = 0, afterSnapshot = 0;
    object = third;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        deleteEnabled = ::IsWindowEnabled(Item(d, IDC_TTL_DELETE));
        // The count is read inside the script, so an undo step taken while the editor opens is not
        // mistaken for the command's own.
        snapshots = p->pi_UndoPICount;
        d.SendMessage(WM_COMMAND, MAKEWPARAM(6363, BN_CLICKED), 0);
        afterSnapshot = p->pi_UndoPICount;
        Click(d, IDOK);
    }));
    EXPECT_FALSE(deleteEnabled);
    EXPECT_EQ(afterSnapshot, snapshots + 1) << "the snapshot command takes an undo step";
}

// Pixels of the title's frame in about this colour (the text's own; the
// background is white or black).
int PixelsOfColour(PlayListEntry* title, COLORREF colour)
{
    Rendered r(CreateBitmapFromRTF(title, SIZE{720, 576}, 4.0 / 3));
    // No frame gives -1, which a caller can tell from a frame without the colour, 0.
    if (!r.frame)
        return -1;
    const BITMAPINFOHEADER* format = r.frame->GetFormat();
    const int bytes = format->biBitCount / 8;
    // Rows are padded to a multiple of four bytes: a row of 5 pixels at 3 bytes takes 15 and is
    // stored in 16. Without the rounding the later rows would be read shifted.
    const int stride = (r.Width() * bytes + 3) & ~3;
    const BYTE* bits = r.frame->GetBits();
    int count = 0;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) {
            const BYTE* px = bits + y * stride + x * bytes;
            // The three channels are stored blue first. Each may differ by less than 24, which
            // takes in slight shading but leaves out the edge pixels that are blended well towards
            // the background.
            if (std::abs(px[2] - GetRValue(colour)) < 24 && std::abs(px[1] - GetGValue(colour)) < 24 &&
                std::abs(px[0] - GetBValue(colour)) < 24)
                ++count;
        }
    return count;
}

// Reading a colour moves the control's selection to the range, so a test that wants to check the
// selection must read it first. The control clears CFM_COLOR when the range holds more than one
// colour, and the answer is then -1.
COLORREF ColourAt(HWND text, LONG from, LONG to)
{
    CHARRANGE range{from, to};
    ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    ::SendMessage(text, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return (format.dwMask & CFM_COLOR) ? format.crTextColor : static_cast<COLORREF>(-1);
}

TEST_F(TitleEditorDialog, ColourGoesToTheSelectionOrTheWholeTextAndIsRendered)
{
    constexpr COLORREF kGreen = RGB(0, 200, 0), kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0);
    ASSERT_EQ(PixelsOfColour(first, kGreen), 0);
    // Read back before ColourAt is called, since that moves the selection. It shows that colouring
    // a part leaves it selected.
    CHARRANGE kept{-1, -1};
    COLORREF partStart = 0, partRest = 0, shown = 0;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        HWND text = Item(d, IDC_TTL_TEXT);
        d.ApplyTextColour(kGreen); // no selection: all of it
        CHARRANGE part{0, 4};
        ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&part));
        d.ApplyTextColour(kBlue);
        ::SendMessage(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
        shown = d.ShownColour();
        partStart = ColourAt(text, 0, 4);
        partRest = ColourAt(text, 5, 12);
        // "Good morning" has 12 characters, so this is a bare caret at the end. Green given now
        // goes to the whole text again, blue part included, which the rendered pixel count then
        // relies on.
        CHARRANGE none{12, 12};
        ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&none));
        d.ApplyTextColour(kGreen);
        Click(d, IDOK);
    }));
    EXPECT_EQ(kept.cpMin, 0);
    EXPECT_EQ(kept.cpMax, 4);
    EXPECT_EQ(shown, kBlue);
    EXPECT_EQ(partStart, kBlue);
    EXPECT_EQ(partRest, kGreen);
    EXPECT_GT(PixelsOfColour(first, kGreen), 300) << "the title renders in the colour chosen";
    EXPECT_EQ(PixelsOfColour(first, kRed), 0);
}

TEST_F(TitleEditorDialog, TextThatWouldVanishSwitchesTheBackground)
{
    first->ple_PictureFlags = PLE_TITLE_WHITE_BACKGROUND;
    uint32_t afterWhite = 0, afterBlack = 0;
    std::vector<COLORREF> frame; // the text's frame beside the text
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        // The window is painted and its messages handled before the screen is composed, or the old
        // frame would be read. The point lies two pixels inside the frame's left edge at half its
        // height, beside the text.
        const auto frameColour = [&] {
            ::UpdateWindow(d.GetSafeHwnd());
            Pump();
            RECT r{};
            ::GetWindowRect(Item(d, IDC_TTL_MONITOR_FRAME), &r);
            frame.push_back(ComposeScreen().ColorAt(r.left + 2, (r.top + r.bottom) / 2));
        };
        frameColour();
        // Near-white text on white switches the background to black, and near-black text on black
        // switches it back. Both the title's flags and the frame on screen must follow.
        d.ApplyTextColour(RGB(250, 250, 250));
        afterWhite = first->ple_PictureFlags;
        frameColour();
        d.ApplyTextColour(RGB(10, 10, 10));
        afterBlack = first->ple_PictureFlags;
        frameColour();
        Click(d, IDOK);
    }));
    EXPECT_EQ(frame, (std::vector<COLORREF>{RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255)}));
    EXPECT_EQ(afterWhite & (PLE_TITLE_BLACK_BACKGROUND | PLE_TITLE_WHITE_BACKGROUND), PLE_TITLE_BLACK_BACKGROUND);
    EXPECT_EQ(afterBlack & (PLE_TITLE_BLACK_BACKGROUND | PLE_TITLE_WHITE_BACKGROUND), PLE_TITLE_WHITE_BACKGROUND);
}

// The title is judged on the monitor of the main window: it stays bright
// while the editor runs, and darkens again for the next dialog.
TEST_F(TitleEditorDialog, TheMainWindowStaysBrightBehindTheEditor)
{
    CWinApp app("tev4");
    tev::test::DarkeningMainWindow main;
    // The application's main window is what the editor opens over, so the test puts its own window
    // there. The pointer is taken back before the window goes out of scope.
    app.m_pMainWnd = &main;
    // Both start at the wrong answer, so the script has to run for the test to pass.
    bool disabled = false, darkened = true;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        disabled = !::IsWindowEnabled(main.GetSafeHwnd());
        darkened = main.IsDarkened();
        Click(d, IDOK);
    }));
    app.m_pMainWnd = nullptr;
    EXPECT_TRUE(disabled) << "the editor is modal over the main window";
    EXPECT_FALSE(darkened);
    EXPECT_TRUE(main.IsDarkeningEnabled());
}

// The switch goes by the whole-number mean of the three channels: 234
// keeps the white background and 235 leaves it; 20 leaves the black one and
// 21 keeps it (21, 21, 20 averages 20).
TEST_F(TitleEditorDialog, TheBackgroundSwitchesAtTheEdgeOfItsBrightness)
{
    constexpr uint32_t kWhite = PLE_TITLE_WHITE_BACKGROUND, kBlack = PLE_TITLE_BLACK_BACKGROUND;
    const struct {
        uint32_t background;
        COLORREF colour;
        uint32_t after;
    } cases[] = {{kWhite, RGB(235, 235, 234), kWhite},
                 {kWhite, RGB(235, 235, 235), kBlack},
                 {kBlack, RGB(21, 21, 20), kWhite},
                 {kBlack, RGB(21, 21, 21), kBlack}};
    for (const auto& c : cases) {
        // Both background bits are cleared and one is set, while the title's other picture flags
        // stay. Each row thus starts from its own background, whatever the row before it left.
        first->ple_PictureFlags = (first->ple_PictureFlags & ~(kWhite | kBlack)) | c.background;
        uint32_t after = 0;
        PlayListEntry* object = first;
        EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
            d.ApplyTextColour(c.colour);
            after = first->ple_PictureFlags & (kWhite | kBlack);
            Click(d, IDOK);
        }));
        EXPECT_EQ(after, c.after) << std::hex << "colour " << c.colour << " on " << c.background;
    }
}

// The back colour every character of a stored title text stands on (-1
// for none or a mix).
COLORREF TextBackColour(const PlayListEntry* title)
{
    int32_t length = 0;
    const char* text = GetTitleText(title, &length);
    RichTextDocument document;
    // The stored text is taken by its length and not up to a terminator. Text that is absent,
    // unreadable or without formats gives -1, like a mixed one.
    if (!text || !ParseRichTextForm(std::string(text, static_cast<size_t>(length)), &document) ||
        document.formats.empty())
        return static_cast<COLORREF>(-1);
    // An automatic back colour counts as none: the text would then follow the control's background
    // instead of carrying a colour into the file.
    for (const RichTextFormat& f : document.formats)
        if ((f.effects & CFE_AUTOBACKCOLOR) || f.back != document.formats.front().back)
            return static_cast<COLORREF>(-1);
    return document.formats.front().back;
}

// Switching the editing background colours the characters' back, keeps the
// view and selection where they were, and the title keeps that back colour
// through its file.
TEST_F(TitleEditorDialog, TheBackgroundSwitchGoesIntoTheTextAndKeepsTheViewAndSelection)
{
    // Thirty lines are more than the control shows, so there is a scroll position that the switch
    // could lose.
    SetText(first, NumberedLines(30));
    first->ple_PictureFlags = PLE_TITLE_WHITE_BACKGROUND;
    LONG firstBefore = -1, firstAfter = -1;
    CHARRANGE selected{-1, -1};
    bool visible = false;
    CHARFORMAT2 whole{}, standard{};
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        HWND text = Item(d, IDC_TTL_TEXT);
        firstBefore = ScrollDownAndSelect(text);
        d.SetDarkBackground(false);
        // The view and selection are read first, because selecting the whole text for the format
        // query below replaces both.
        firstAfter = FirstVisibleLine(text);
        ::SendMessage(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selected));
        visible = ::IsWindowVisible(text) != FALSE;
        CHARRANGE all{0, -1};
        ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
        // The structure's size tells the control which version it is given and has to be set
        // before the queries. The selection query describes the existing characters, and the
        // default query describes what is typed next.
        whole.cbSize = standard.cbSize = sizeof(CHARFORMAT2);
        ::SendMessage(text, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&whole));
        ::SendMessage(text, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&standard));
        Click(d, IDOK);
    }));
    EXPECT_GT(firstBefore, 0);
    EXPECT_EQ(firstAfter, firstBefore);
    EXPECT_EQ(selected.cpMin, 60);
    EXPECT_EQ(selected.cpMax, 64);
    EXPECT_TRUE(visible);
    // This mask bit stays set when the whole selection has one back colour, so together with the
    // next line it shows that no character was left out.
    EXPECT_EQ(whole.dwMask & CFM_BACKCOLOR, CFM_BACKCOLOR);
    EXPECT_EQ(whole.crBackColor, RGB(0, 0, 0));
    EXPECT_FALSE(standard.dwEffects & (CFE_AUTOBACKCOLOR | CFE_AUTOCOLOR)) << "new text is typed on black";
    EXPECT_EQ(standard.crBackColor, RGB(0, 0, 0));
    EXPECT_EQ(TextBackColour(first), RGB(0, 0, 0));

    // Saved as a title file and loaded into another title, the text keeps it.
    int32_t length = 0;
    const char* stored = GetTitleText(first, &length);
    const fs::path file = folder.Path() / "Dark.ttl";
    // Written in binary mode and by length, so the stored bytes reach the file unchanged.
    std::ofstream(file, std::ios::binary).write(stored, length);
    ProjektInfo* source = CreateTitleProjekt(file.c_str(), nullptr);
    // Loading goes by the title's project, so the second title borrows the one made for the file.
    // Its own project is put back before the borrowed one is deleted, and the title is not left
    // pointing at freed memory.
    ProjektInfo* kept = second->ple_PI;
    second->ple_PI = source;
    EXPECT_EQ(LoadTitleFromFile(second), TitleLoad::Loaded);
    second->ple_PI = kept;
    DeleteProjekt(source);
    EXPECT_EQ(TextBackColour(second), RGB(0, 0, 0));

    // Back to light: the characters stand on white again.
    object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        d.SetLightBackground(false);
        Click(d, IDOK);
    }));
    EXPECT_TRUE(first->ple_PictureFlags & PLE_TITLE_WHITE_BACKGROUND);
    // The earlier black has to be replaced in the characters too, and not just behind them.
    // Otherwise the text would stand on black stripes.
    EXPECT_EQ(TextBackColour(first), RGB(255, 255, 255));
}

WORD AlignmentOf(HWND text, LONG at)
{
    // Puts a bare caret at the position and asks for that paragraph's alignment. The selection is
    // moved by this.
    CHARRANGE range{at, at};
    ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    PARAFORMAT paragraph{};
    paragraph.cbSize = sizeof paragraph;
    ::SendMessage(text, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
    return paragraph.wAlignment;
}

TEST_F(TitleEditorDialog, ATickerIsLeftAlignedAndLocksTheAlignmentUntilItStops)
{
    std::vector<WORD> alignments;
    std::vector<BOOL> rightEnabled;
    std::vector<double> xs;
    std::vector<LRESULT> lines;
    PlayListEntry* object = first;
    SetTitlePosX(first, 0.2);
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        HWND text = Item(d, IDC_TTL_TEXT);
        // "one" and its break take positions 0 to 3, so position 5 lies in the second paragraph.
        // The forty words added there make it wrap over several lines.
        std::string words = "one\rtwo";
        for (int i = 0; i < 40; ++i)
            words += " words";
        Type(d, IDC_TTL_TEXT, words.c_str());
        auto countLines = [&] { lines.push_back(::SendMessage(text, EM_GETLINECOUNT, 0, 0)); };
        countLines();
        // The second paragraph is right-aligned before the ticker starts. Finding both paragraphs
        // left-aligned afterwards shows that the ticker changed the whole text.
        Click(d, IDC_TTL_ALIGN_RIGHT);
        alignments.push_back(AlignmentOf(text, 5));
        Click(d, IDC_TTL_MOTION_RIGHT_TO_LEFT);
        countLines();
        alignments.push_back(AlignmentOf(text, 0));
        alignments.push_back(AlignmentOf(text, 5));
        rightEnabled.push_back(::IsWindowEnabled(Item(d, IDC_TTL_ALIGN_RIGHT)));
        xs.push_back(GetTitlePosX(first));
        // A disabled button ignores a click, so the command is sent to the dialog directly. The
        // dialog itself has to refuse it while the ticker runs.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TTL_ALIGN_RIGHT, BN_CLICKED),
                      reinterpret_cast<LPARAM>(Item(d, IDC_TTL_ALIGN_RIGHT)));
        alignments.push_back(AlignmentOf(text, 5));
        // Moved off the middle again, so the 0.5 read after the stop shows that stopping centres
        // the text as well. Starting the ticker had already brought it from 0.2 to 0.5.
        SetTitlePosX(first, 0.3);
        Click(d, IDC_TTL_MOTION_NONE);
        countLines();
        rightEnabled.push_back(::IsWindowEnabled(Item(d, IDC_TTL_ALIGN_RIGHT)));
        xs.push_back(GetTitlePosX(first));
        Click(d, IDOK);
    }));
    EXPECT_EQ(alignments, (std::vector<WORD>{PFA_RIGHT, PFA_LEFT, PFA_LEFT, PFA_LEFT}));
    EXPECT_EQ(rightEnabled, (std::vector<BOOL>{FALSE, TRUE}));
    EXPECT_EQ(xs, (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(first->ple_TitleMotion, TITLE_MOTION_NONE);
    // The ticker runs each paragraph on one line; stopped, the text wraps again.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_GT(lines[0], 3);
    // Two paragraphs make at most two lines when nothing wraps. After the stop the count must
    // equal the first one exactly, so the old wrapping width is back.
    EXPECT_LE(lines[1], 2) << "no soft breaks";
    EXPECT_EQ(lines[2], lines[0]);
}

// Turned into a ticker the text keeps its view and selection, and the
// keys go on into the text whatever had the focus.
TEST_F(TitleEditorDialog, ATickerKeepsTheViewOfTheTextAndGivesItTheFocus)
{
    SetText(first, NumberedLines(30));
    LONG firstBefore = -1, firstAfter = -1;
    CHARRANGE selected{-1, -1};
    std::vector<bool> focused;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        HWND text = Item(d, IDC_TTL_TEXT);
        firstBefore = ScrollDownAndSelect(text);
        // The focus is put into the length field before each click. Without that the second round
        // would find it in the text from the first.
        for (int motion : {IDC_TTL_MOTION_RIGHT_TO_LEFT, IDC_TTL_MOTION_UP}) {
            ::SetFocus(Item(d, IDC_TTL_LENGTH));
            Click(d, motion);
            focused.push_back(::GetFocus() == text);
        }
        // A third change of motion follows before the view is read, so the scroll position and
        // selection have survived going to a ticker, away from it and back.
        Click(d, IDC_TTL_MOTION_RIGHT_TO_LEFT);
        firstAfter = FirstVisibleLine(text);
        ::SendMessage(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selected));
        Click(d, IDOK);
    }));
    EXPECT_GT(firstBefore, 0);
    EXPECT_EQ(firstAfter, firstBefore);
    EXPECT_EQ(selected.cpMin, 60);
    EXPECT_EQ(selected.cpMax, 64);
    EXPECT_EQ(focused, (std::vector<bool>{true, true}));
}

// A title with neither background bit gets the light one when asked,
// which sets its bit; asked again, nothing changes.
TEST_F(TitleEditorDialog, ATitleWithoutABackgroundBitTakesTheLightOne)
{
    // A colour that neither background uses. EM_SETBKGNDCOLOR gives back the colour it replaces,
    // so the test plants this one, asks for the light background and reads what stood there. White
    // means that the call painted, and the odd colour means that it left the control alone.
    constexpr COLORREF kOdd = RGB(1, 2, 3);
    first->ple_PictureFlags = 0;
    std::vector<COLORREF> backgrounds;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        HWND text = Item(d, IDC_TTL_TEXT);
        for (int i = 0; i < 2; ++i) {
            ::SendMessage(text, EM_SETBKGNDCOLOR, FALSE, kOdd);
            d.SetLightBackground(false);
            backgrounds.push_back(static_cast<COLORREF>(::SendMessage(text, EM_SETBKGNDCOLOR, FALSE, kOdd)));
        }
        Click(d, IDOK);
    }));
    EXPECT_EQ(backgrounds, (std::vector<COLORREF>{RGB(255, 255, 255), kOdd})) << "the second time it was light";
    EXPECT_EQ(first->ple_PictureFlags & (PLE_TITLE_WHITE_BACKGROUND | PLE_TITLE_BLACK_BACKGROUND),
              PLE_TITLE_WHITE_BACKGROUND);
}

// A paint shows the title's position on the faders and the text's format
// on the format controls, whatever changed them.
TEST_F(TitleEditorDialog, APaintShowsThePositionAndTheFormatAgain)
{
    LRESULT horizontal = -1, vertical = -1;
    COLORREF shown = 0;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        HWND text = Item(d, IDC_TTL_TEXT);
        // The position and colour are changed behind the dialog's back, on the title and in the
        // control. Nothing but the paint that follows can bring the faders and the shown colour
        // into step.
        SetTitlePosX(first, 0.3);
        SetTitlePosY(first, 0.8);
        CHARFORMAT format{};
        format.cbSize = sizeof format;
        format.dwMask = CFM_COLOR;
        format.crTextColor = RGB(10, 200, 30);
        ::SendMessage(text, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
        d.Invalidate();
        // Invalidate marks the window and UpdateWindow has it painted at once, so the controls can
        // be read on the next lines.
        d.UpdateWindow();
        horizontal = ::SendMessage(Item(d, IDC_TTL_HORIZONTAL), SBM_GETPOS, 0, 0);
        vertical = ::SendMessage(Item(d, IDC_TTL_VERTICAL), SBM_GETPOS, 0, 0);
        shown = d.ShownColour();
        Click(d, IDOK);
    }));
    // The position is kept in steps finer than the fader's.
    EXPECT_EQ(horizontal, 1000 - std::lround(GetTitlePosX(first) * 1000));
    EXPECT_EQ(vertical, 1000 - std::lround(GetTitlePosY(first) * 1000));
    EXPECT_NEAR(horizontal, 700, 2);
    EXPECT_NEAR(vertical, 200, 2);
    EXPECT_EQ(shown, RGB(10, 200, 30));
}

TEST_F(TitleEditorDialog, UnderA3DDistortionTheMotionKeepsItsAxis)
{
    first->ple_TitleMotion = TITLE_MOTION_UP;
    SFXSetActive(first, kTitleDistortionEffect);
    // With the effect active a change along the same axis, up to down, is allowed. A change to the
    // other axis or to no motion is refused, and so is a call without a title. With the effect
    // passive the same title may change axis.
    EXPECT_TRUE(AllowMotionChange(first, TITLE_MOTION_DOWN, false));
    EXPECT_FALSE(AllowMotionChange(first, TITLE_MOTION_RIGHT_TO_LEFT, false));
    EXPECT_FALSE(AllowMotionChange(first, TITLE_MOTION_NONE, false));
    EXPECT_FALSE(AllowMotionChange(nullptr, TITLE_MOTION_NONE, false));
    SFXSetPassive(first, kTitleDistortionEffect);
    EXPECT_TRUE(AllowMotionChange(first, TITLE_MOTION_LEFT_TO_RIGHT, false));

    SFXSetActive(first, kTitleDistortionEffect);
    int choice = -1;
    BOOL upChecked = FALSE;
    PlayListEntry* object = first;
    g_requests.clear();
    GetRequesterServices().ShowFlexRequester = &RecordRequest;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        // The refused click must leave the earlier choice in place, in the dialog's value (1, up)
        // and on the button, although the click itself had already moved the check mark.
        Click(d, IDC_TTL_MOTION_LEFT_TO_RIGHT);
        choice = d.MotionChoice();
        upChecked = ::SendMessage(Item(d, IDC_TTL_MOTION_UP), BM_GETCHECK, 0, 0) == BST_CHECKED;
        // Down keeps the axis and is taken without a question. That is why one request, and not
        // two, is expected below.
        Click(d, IDC_TTL_MOTION_DOWN);
        Click(d, IDOK);
    }));
    EXPECT_EQ(choice, 1);
    EXPECT_TRUE(upChecked);
    GetRequesterServices().ShowFlexRequester = nullptr;
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0].text.substr(0, 23), "Il movimento del titolo");
    EXPECT_EQ(g_requests[0].buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(g_requests[0].style, 0x402100u) << "Escape is given no button of its own";
    EXPECT_EQ(g_requests[0].icon, static_cast<uint32_t>(MB_ICONEXCLAMATION));
    EXPECT_FALSE(g_requests[0].key.empty()) << "the user may choose not to be told again";
    EXPECT_EQ(first->ple_TitleMotion, TITLE_MOTION_DOWN);
    const struct {
        int32_t motion;
        int choice;
    } table[] = {{0, 0}, {0x20, 1}, {0xA0, 2}, {0x10, 3}, {0x50, 4}, {0x30, 0}};
    // Motion values and the button numbers they belong to. 0x30 matches no button and falls back
    // to 0, so it is left out of the way back: 0 would turn into 0 and not into 0x30.
    for (const auto& row : table) {
        EXPECT_EQ(MotionChoiceOf(row.motion), row.choice) << row.motion;
        if (row.motion != 0x30) {
            EXPECT_EQ(MotionOfChoice(row.choice), row.motion);
        }
    }
}

TEST_F(TitleEditorDialog, FadersPlaceTheTextAndTheBoxesSwitchItsEffects)
{
    SetTitlePosX(first, 0.25);
    SetTitlePosY(first, 0.75);
    std::vector<int> shown;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        shown = {static_cast<int>(::SendMessage(Item(d, IDC_TTL_HORIZONTAL), SBM_GETPOS, 0, 0)),
                 static_cast<int>(::SendMessage(Item(d, IDC_TTL_VERTICAL), SBM_GETPOS, 0, 0))};
        // A fader at 0 means x = 1 - 0 = 1.0, and the vertical one at 900 means y = 1 - 0.9 = 0.1.
        // The y check has some room because the position is rounded when it is stored.
        d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0),
                      reinterpret_cast<LPARAM>(Item(d, IDC_TTL_HORIZONTAL)));
        d.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 900),
                      reinterpret_cast<LPARAM>(Item(d, IDC_TTL_VERTICAL)));
        Click(d, IDC_TTL_SHADOW);
        Click(d, IDC_TTL_3D);
        Click(d, IDOK);
    }));
    // x 0.25 (right of the middle) holds 750; y 0.75 (above it) shows at
    // 250 from the scroll bar's top, as the title stands.
    EXPECT_EQ(shown, (std::vector<int>{750, 250}));
    EXPECT_DOUBLE_EQ(GetTitlePosX(first), 1.0);
    EXPECT_NEAR(GetTitlePosY(first), 0.1, 0.005) << "the thumb near the foot: near the bottom, on the pixel grid";
    EXPECT_EQ(GetTitleData(first)->td_Flags & (TD_SHADOW_ON | TD_OUTLINE_ON | TD_3D_ON), TD_SHADOW_ON | TD_3D_ON);
    // A switched-on effect shows: sizes of 0 take their defaults, a colour
    // that would vanish turns.
    EXPECT_EQ(GetTitleData(first)->td_ShadowOffsetX, 3);
    EXPECT_EQ(GetTitleData(first)->td_ShadowOffsetY, 3);
    EXPECT_EQ(GetTitleData(first)->td_3DWidth, 3);
    EXPECT_EQ(GetTitleData(first)->td_OutlineWidth, 0) << "not switched on";
}

TEST_F(TitleEditorDialog, ApplyToAllKeepsEachTitlesWordsInTheCurrentLook)
{
    // This title stands on the other track, so the look has to reach beyond the track of the title
    // being edited.
    PlayListEntry* third = Title(1, 0, 1000, "Third words");
    SetText(first, "Styled", 44, RGB(0, 128, 255));
    GetTitleData(first)->td_Flags |= TD_SHADOW_ON;
    GetTitleData(first)->td_ShadowOffsetX = 5;
    first->ple_PictureFlags = PLE_TITLE_BLACK_BACKGROUND;
    first->ple_TitleMotion = TITLE_MOTION_UP;
    // The service is a plain function pointer and its lambda cannot capture, so the list is
    // static. It is emptied first because a static keeps its contents when the test is repeated.
    static std::vector<PlayListEntry*> dropped;
    dropped.clear();
    GetPictureServices().InvalidateObjectFrameCache = [](PlayListEntry* o, int) { dropped.push_back(o); };
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [](ScriptedEditor& d) { Click(d, IDC_TTL_APPLY_TO_ALL); }));
    GetPictureServices().InvalidateObjectFrameCache = nullptr;
    // Exactly once for each changed title: without it the old frames would go on being shown, and
    // more often would mean needless rendering.
    EXPECT_EQ(std::count(dropped.begin(), dropped.end(), second), 1) << "its old frames are dropped";
    EXPECT_EQ(std::count(dropped.begin(), dropped.end(), third), 1);
    EXPECT_EQ(PlainText(first), "Styled");
    for (const auto& [title, words] : {std::pair{second, "Good evening"}, std::pair{third, "Third words"}}) {
        // The words stay the title's own, while shadow, background, motion and text colour come
        // from the first title. The colour is checked in the rendered frame and not just in the
        // stored form.
        EXPECT_EQ(PlainText(title), words);
        EXPECT_EQ(GetTitleData(title)->td_ShadowOffsetX, 5);
        EXPECT_TRUE(GetTitleData(title)->td_Flags & TD_SHADOW_ON);
        EXPECT_EQ(title->ple_PictureFlags, PLE_TITLE_BLACK_BACKGROUND);
        EXPECT_EQ(title->ple_TitleMotion, TITLE_MOTION_UP);
        EXPECT_GT(PixelsOfColour(title, RGB(0, 128, 255)), 100) << words << " in the current title's colour";
    }
    EXPECT_TRUE(third->ple_Flags & PLE_SELECTED) << "the last title changed is selected";
}

TEST_F(TitleEditorDialog, ANewTitleTakesTheSettingsOfTheLastConfirmedOne)
{
    GetTitleData(first)->td_Flags |= TD_SHADOW_ON;
    GetTitleData(first)->td_ShadowOffsetX = 6;
    first->ple_PictureFlags = PLE_TITLE_BLACK_BACKGROUND;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [](ScriptedEditor& d) { Click(d, IDOK); }));
    // OK alone makes the settings valid and records them, even though the script changed nothing.
    ASSERT_TRUE(LastTitleSettingsValid());
    EXPECT_EQ(GetLastTitleSettings().shadowX, 6);

    // The switch works for one opening: the editor applies the recorded settings to the second
    // title and clears it, as the check after the edit shows.
    GetTitleEditorModule().applyLastTitleSettings = true;
    object = second;
    EXPECT_TRUE(Edit(&object, [](ScriptedEditor& d) { Click(d, IDOK); }));
    EXPECT_FALSE(GetTitleEditorModule().applyLastTitleSettings);
    EXPECT_EQ(GetTitleData(second)->td_ShadowOffsetX, 6);
    EXPECT_TRUE(second->ple_PictureFlags & PLE_TITLE_BLACK_BACKGROUND);
    EXPECT_EQ(PlainText(second), "Good evening") << "the words stay";
}

// A title file whose only chunk is its subject.
void WriteSubjectFile(const fs::path& file, const std::string& subject)
{
    // RIFF files keep their numbers with the lowest byte first.
    const auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    std::string data = subject + '\0';
    // The size counts the terminating zero but not the padding that brings the data to an even
    // length. "Ignored: subject" has 16 letters, so its size is 17 and 18 bytes are written.
    const auto size = static_cast<uint32_t>(data.size());
    if (data.size() % 2)
        data += '\0';
    const std::string chunk = "ISBJ" + le32(size) + data;
    // The outer size covers the four-letter form type and the chunk with its header and padding.
    // For an empty subject that is 4 + (4 + 4 + 2) = 14.
    std::ofstream(file, std::ios::binary) << "RIFF" << le32(static_cast<uint32_t>(4 + chunk.size())) << "QOWA" << chunk;
}

// Adds a folder of templates to the two titles and points the program's title directory at it.
// Between them the files cover a translated name, a subject, an empty subject, a hidden folder and
// a file that is no template. Requests go to RecordRequest, so a test chooses the answer through
// g_requestAnswer.
class TitleTemplateList : public TitleEditorDialog {
protected:
    void SetUp() override
    {
        TitleEditorDialog::SetUp();
        root = folder.Path() / "Titles";
        fs::create_directories(root / "Elegant");
        fs::create_directories(root / "Plain");
        fs::create_directories(root / ".hidden");
        std::ofstream(root / "Elegant/translation.ini") << "[category]\nname=Eleganza\n[Gold]\nname=Oro - Brillante\n";
        // The minimum is in seconds: 10 here becomes a length of 10000 in the tests.
        std::ofstream(root / "Elegant/presetinfo.ini") << "[Gold]\nminlength=10\n";
        WriteSubjectFile(root / "Elegant/Gold.tfx", "Ignored: subject");
        WriteSubjectFile(root / "Elegant/Silver.tfx", "");
        WriteSubjectFile(root / "Plain/B.tfx", "Party: Confetti");
        WriteSubjectFile(root / "Plain/A.cfx", "Party:   Balloons");
        WriteSubjectFile(root / ".hidden/Secret.tfx", "Secret: one");
        std::ofstream(root / "Plain/readme.txt") << "x";
        ASSERT_TRUE(SetPathSettingOfKey("Paths", "TitleDirectory", (root.string() + "/").c_str()));
        g_requests.clear();
        g_requestAnswer = 1;
        GetRequesterServices().ShowFlexRequester = &RecordRequest;
    }
    void TearDown() override
    {
        // The requester, the path setting and the layout overlay are shared by the whole program.
        // They are put back here because the folder they refer to is removed with the fixture.
        GetRequesterServices().ShowFlexRequester = nullptr;
        (void)SetPathSettingOfKey("Paths", "TitleDirectory", "");
        if (overlaid)
            CZQ_BeautyDialogDesigner::SetLayoutOverlayFolder("");
        TitleEditorDialog::TearDown();
    }
    // An overlay of the shipped layout without its list section, and with
    // `more` added; in use until the test ends.
    void OverlayShippedLayout(const std::string& more)
    {
        std::ifstream in(fs::path(tev::test::SourceDir() + "/resources/skin/zqgui.4.0/CVideoTitle.ini"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The list's section is cut from its heading up to the line that opens the next section,
        // whose bracket is kept. If it is the last section, the cut runs to the end of the text.
        // The layout's remaining sections stay, so the editor still finds its other controls.
        const size_t section = text.find("[IDC_TTL_PRESETS]");
        if (section != std::string::npos) {
            const size_t next = text.find("\n[", section);
            text.erase(section, next == std::string::npos ? std::string::npos : next + 1 - section);
        }
        const fs::path overlay = folder.Path() / "layouts";
        fs::create_directories(overlay);
        std::ofstream(overlay / "CVideoTitle.ini") << text << "\n" << more;
        // Layouts are read when an editor is built, so a test has to call this before Edit.
        CZQ_BeautyDialogDesigner::SetLayoutOverlayFolder((overlay.string() + "/").c_str());
        overlaid = true;
    }
    bool overlaid = false;
    static std::vector<std::string> Rows(CZQTreeListBase* list)
    {
        // Flattens the tree into lines, templates indented by two spaces under their group, so
        // that one comparison checks names, grouping and order together. Collapsed groups are
        // listed as well.
        std::vector<std::string> rows;
        for (HTLITEM group = list->GetRootItem(); group; group = list->GetNextSiblingItem(group)) {
            rows.push_back(list->GetItemText(group).GetString());
            for (HTLITEM item = list->GetChildItem(group); item; item = list->GetNextSiblingItem(item))
                rows.push_back("  " + std::string(list->GetItemText(item).GetString()));
        }
        return rows;
    }
    // A click on the row of the list with that text (its group opened).
    static bool ClickRow(CZQTreeListBase* list, const std::string& text)
    {
        HTLITEM found = nullptr;
        for (HTLITEM group = list->GetRootItem(); group && !found; group = list->GetNextSiblingItem(group)) {
            if (text == list->GetItemText(group).GetString())
                found = group;
            for (HTLITEM item = list->GetChildItem(group); item && !found; item = list->GetNextSiblingItem(item))
                if (text == list->GetItemText(item).GetString()) {
                    // The group is opened before the row's place is asked for, since a row inside
                    // a closed group is not on screen and could not be clicked.
                    list->Expand(group, TLE_EXPAND);
                    found = item;
                }
        }
        // Reported instead of asserted, so the caller's check names the place in the test that
        // asked for the row.
        if (!found)
            return false;
        // Scrolling comes before the rectangle is read, because it moves the row. The click then
        // goes to the middle of the place the row has now.
        list->EnsureVisible(found);
        RECT r{};
        list->GetItemRect(found, &r, 0);
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        list->SendMessage(WM_LBUTTONUP, 0, at);
        return true;
    }

    fs::path root;
};

TEST_F(TitleTemplateList, TemplatesAreGroupedByFolderAndNamedByTranslationOrSubject)
{
    EXPECT_EQ(ReadTitleFileSubject((root / "Plain/B.tfx").c_str()), "Party: Confetti");
    EXPECT_EQ(ReadTitleFileSubject((root / "Plain/readme.txt").c_str()), "");
    std::vector<std::string> rows;
    // Makes the first title look as if it came from this template, which the list then selects
    // when the editor opens.
    std::snprintf(first->ple_SourceFileName, sizeof first->ple_SourceFileName, "%s", (root / "Plain/B.tfx").c_str());
    std::string selected;
    RECT firstRow{-1, -1, -1, -1};
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        Screenshot(d.GetSafeHwnd(), "title_editor_templates");
        rows = Rows(d.TemplateList());
        if (HTLITEM chosen = d.TemplateList()->GetSelectedItem())
            selected = d.TemplateList()->GetItemText(chosen).GetString();
        d.TemplateList()->GetItemRect(d.TemplateList()->GetRootItem(), &firstRow, 0);
        Click(d, IDOK);
    }));
    // "Elegant" and "Gold" take their translated names, the dash being dropped from the second,
    // and the translation wins over the file's subject. Silver has neither and shows its file
    // name. In "Plain" the subject is split at the colon into group and name and the blanks after
    // it go. The hidden folder and the text file do not appear.
    EXPECT_EQ(rows, (std::vector<std::string>{"Eleganza", "  Oro Brillante", "  Silver.tfx", "Party", "  Balloons",
                                              "  Confetti"}));
    EXPECT_EQ(selected, "Confetti") << "the template the title was made from";
    EXPECT_EQ(firstRow.top, 0) << "the list fits: its first row shows whole";
    EXPECT_EQ(firstRow.bottom, 26) << "a group row's height";
}

TEST_F(TitleTemplateList, ATemplatesMinimumLengthIsAskedForAndGivenBack)
{
    const std::string gold = (root / "Elegant/Gold.tfx").string(), silver = (root / "Elegant/Silver.tfx").string();
    std::vector<int32_t> lengths;
    std::vector<bool> agreed;
    PlayListEntry* object = first;
    // The second button refuses the longer length, so the first check leaves the title at 2000 and
    // reports no agreement.
    g_requestAnswer = 2;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        agreed.push_back(d.CheckTemplateMinLength(gold));
        lengths.push_back(first->ple_EndZeit - first->ple_StartZeit);
        g_requestAnswer = 1;
        agreed.push_back(d.CheckTemplateMinLength(gold));
        lengths.push_back(first->ple_EndZeit - first->ple_StartZeit);
        // A template without a minimum gives back the length that the title had before it was
        // stretched, 2000, and asks nothing.
        agreed.push_back(d.CheckTemplateMinLength(silver));
        lengths.push_back(first->ple_EndZeit - first->ple_StartZeit);
        // The checks were called directly and passed the length field by. Showing the length again
        // keeps OK from storing an outdated value.
        d.ShowLength(first->ple_EndZeit - first->ple_StartZeit);
        Click(d, IDOK);
    }));
    EXPECT_EQ(agreed, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(lengths, (std::vector<int32_t>{2000, 10000, 2000}));
    ASSERT_EQ(g_requests.size(), 2u) << "asked for the template with a minimum only";
    EXPECT_EQ(g_requests[0].text.substr(0, 28), "La durata di default attuale");
    EXPECT_EQ(g_requests[0].buttons, (std::vector<std::string>{"Sì", "Ignora"}));
    EXPECT_EQ(g_requests[0].style, 0x402100u | 0x400u) << "Escape answers the second";
    EXPECT_EQ(g_requests[0].icon, static_cast<uint32_t>(MB_ICONEXCLAMATION));
    EXPECT_EQ(g_requests[0].key, "TtlLengthHint") << "the user may choose not to be asked again";
}

// A template refused for its length leaves the title as it was, the caret
// at the text's start, and the editor taking what is typed.
TEST_F(TitleTemplateList, ARefusedTemplateLeavesTheCaretAtTheStartAndTypingReachesTheTitle)
{
    const std::string gold = (root / "Elegant/Gold.tfx").string();
    CHARRANGE caret{-1, -1};
    bool applied = true, typed = false;
    int32_t length = 0;
    PlayListEntry* object = first;
    g_requestAnswer = 2;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        HWND text = d.GetDlgItem(IDC_TTL_TEXT)->GetSafeHwnd();
        // The caret starts away from the beginning, so finding it at 0 afterwards is the refusal's
        // doing.
        const CHARRANGE end{3, 3};
        ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
        // With the mark cleared first, its return after the typed letter proves that the editor is
        // listening to changes of the text again.
        GetTitleData(first)->td_Flags &= ~TD_TEXT_FROM_USER;
        applied = d.ApplyTemplate(gold);
        ::SendMessage(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
        length = first->ple_EndZeit - first->ple_StartZeit;
        ::SendMessage(text, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("x"));
        typed = (GetTitleData(first)->td_Flags & TD_TEXT_FROM_USER) != 0;
        Click(d, IDOK);
    }));
    EXPECT_FALSE(applied);
    EXPECT_EQ(length, 2000);
    EXPECT_EQ(caret.cpMin, 0);
    EXPECT_EQ(caret.cpMax, 0);
    EXPECT_TRUE(typed);
}

// The length a template stretched is that title's: the next title, given a
// template without a minimum, keeps its own.
TEST_F(TitleTemplateList, TheNextTitleKeepsItsLengthAfterAnotherWasStretched)
{
    const std::string gold = (root / "Elegant/Gold.tfx").string(), silver = (root / "Elegant/Silver.tfx").string();
    int32_t stretched = 0, next = 0;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        (void)d.CheckTemplateMinLength(gold);
        stretched = first->ple_EndZeit - first->ple_StartZeit;
        Click(d, IDC_TTL_NEXT);
        (void)d.CheckTemplateMinLength(silver);
        next = second->ple_EndZeit - second->ple_StartZeit;
        Click(d, IDOK);
    }));
    // The first title was stretched from 2000 to 10000. If the remembered length were kept for the
    // editor and not for the title, the second one would come out at 2000 instead of its own 1000.
    EXPECT_EQ(stretched, 10000);
    EXPECT_EQ(next, 1000);
}

TEST_F(TitleTemplateList, ASavedTemplateIsListedAndChoosingItPlaysItOnTheTitle)
{
    // Both are static because the file requester is replaced by a lambda that cannot capture.
    static std::string proposal, target;
    proposal.clear();
    // Given without an extension. The file looked for afterwards is Mine.tfx, so saving has to add
    // it.
    target = (root / "Plain/Mine").string();
    GetRequesterServices().AskFileName = [](UINT, UINT, const char* offered, char* path, int size, bool*) {
        proposal = offered ? offered : "";
        std::snprintf(path, static_cast<size_t>(size), "%s", target.c_str());
        return true;
    };
    CWnd monitor;
    // Playing needs a monitor window to draw on, so the test offers a small visible one through
    // the monitor service.
    ASSERT_TRUE(monitor.CreateEx(0, "STATIC", "monitor", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0));
    static HWND shown;
    shown = monitor.GetSafeHwnd();
    GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) { return shown; };
    std::vector<std::string> rows;
    bool playing = false;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        Type(d, IDC_TTL_TEXT, "Template words");
        Click(d, IDC_TTL_SAVE_TEMPLATE);
        CZQTreeListBase* list = d.TemplateList();
        // Read straight after saving and without reopening the editor, so the list must have
        // refreshed itself.
        rows = Rows(list);
        Click(d, IDC_TTL_NEXT);
        // The editor has stepped to the second title by now. The template made from the first
        // title's words is put on the second and starts to play.
        EXPECT_TRUE(ClickRow(list, "Mine.tfx"));
        playing = d.Playing();
        Click(d, IDOK);
    }));
    GetMonitorServices().GetVideoMonitorWindow = nullptr;
    GetRequesterServices().AskFileName = nullptr;
    monitor.DestroyWindow();
    EXPECT_NE(proposal.find("Template words"), std::string::npos) << "named after the words: " << proposal;
    EXPECT_TRUE(fs::exists(root / "Plain/Mine.tfx"));
    EXPECT_NE(std::find(rows.begin(), rows.end(), "  Mine.tfx"), rows.end());
    EXPECT_TRUE(playing) << "a chosen template plays";
    EXPECT_STREQ(second->ple_SourceFileName, (root / "Plain/Mine.tfx").c_str()) << "the template was put on it";
}

// The editor beside a visible monitor, on the stepped clock: the frames it
// draws on the monitor are recorded.
class TitleEditorPreview : public TitleEditorDialog {
protected:
    // Time stands still unless a test moves it, which makes the recorded frame positions exact.
    // The monitor and both services are set up before any editor opens, since the editor draws as
    // soon as it starts.
    void SetUp() override
    {
        TitleEditorDialog::SetUp();
        UseManualUserClock(1000);
        ASSERT_TRUE(monitor.CreateEx(0, "STATIC", "monitor", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0));
        static HWND shown;
        shown = monitor.GetSafeHwnd();
        GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) { return shown; };
        drawn.clear();
        GetVideoServices().ShowVideoFrameAt = [](ProjektInfo*, int32_t position, bool) { drawn.push_back(position); };
    }
    void TearDown() override
    {
        // The services are cleared before the window they hand out is destroyed, and the real
        // clock is back before the base fixture cleans up.
        GetVideoServices().ShowVideoFrameAt = nullptr;
        GetMonitorServices().GetVideoMonitorWindow = nullptr;
        monitor.DestroyWindow();
        UseRealUserClock();
        TitleEditorDialog::TearDown();
    }
    static void Wait(DWORD ms)
    {
        // Goes forward in steps of 10 ms and handles the messages after each. One large jump would
        // let a repeating timer fire once where it should have fired many times.
        for (DWORD t = 0; t < ms; t += 10) {
            AdvanceUserClock(10);
            Pump();
        }
    }

    CWnd monitor;
    // Shared by the class, because the drawing service is a plain function and has no fixture to
    // write to.
    static inline std::vector<int32_t> drawn;
};

TEST_F(TitleEditorPreview, PreviewPlaysToTheEndAndStopsOnTheStillFrame)
{
    std::vector<std::string> captions;
    bool stillPlaying = true;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        EXPECT_TRUE(::IsWindowEnabled(Item(d, IDC_TTL_PREVIEW)));
        // Opening the editor has already drawn a still frame. It is dropped here so that the list
        // begins with the preview.
        drawn.clear();
        Click(d, IDC_TTL_PREVIEW);
        captions.push_back(TextOf(Item(d, IDC_TTL_PREVIEW)));
        // Longer than the title's 2000, so playing reaches its end without being stopped.
        Wait(3000);
        stillPlaying = d.Playing();
        captions.push_back(TextOf(Item(d, IDC_TTL_PREVIEW)));
        Click(d, IDOK);
    }));
    EXPECT_EQ(captions, (std::vector<std::string>{"Stop", "Anteprima"}));
    EXPECT_FALSE(stillPlaying);
    // The start, then frame n at (n * 1000 + 12.5) / 25 up to the end, then
    // the still frame: without a start marker inside the title, its middle
    // (again on OK).
    std::vector<int32_t> expected{0};
    // Numerator and denominator are doubled so that the 12.5 stays a whole number. Frame 1 falls
    // at 2025 / 50 = 40 and frame 49 at 98025 / 50 = 1960, the last one before the end at 2000.
    for (int n = 0; n < 50; ++n)
        expected.push_back((n * 1000 * 2 + 25) / 50);
    expected.push_back(1000);
    expected.push_back(1000);
    EXPECT_EQ(drawn, expected);
}

// "Anteprima" takes the choices as the buttons show them before it plays.
TEST_F(TitleEditorPreview, ThePreviewButtonTakesTheChoicesShown)
{
    int alignment = -1;
    BOOL rightChecked = FALSE;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        // Setting a check mark by message sends no click to the dialog, so its stored choice still
        // differs from the buttons. The preview button has to read them.
        for (int id : {IDC_TTL_ALIGN_LEFT, IDC_TTL_ALIGN_CENTRE})
            ::SendMessage(Item(d, id), BM_SETCHECK, BST_UNCHECKED, 0);
        ::SendMessage(Item(d, IDC_TTL_ALIGN_RIGHT), BM_SETCHECK, BST_CHECKED, 0);
        Click(d, IDC_TTL_PREVIEW);
        alignment = d.AlignmentChoice();
        rightChecked = ::SendMessage(Item(d, IDC_TTL_ALIGN_RIGHT), BM_GETCHECK, 0, 0) == BST_CHECKED;
        Click(d, IDOK);
    }));
    EXPECT_EQ(alignment, 2);
    EXPECT_TRUE(rightChecked) << "shown again as taken";
}

TEST_F(TitleEditorPreview, TheButtonStopsPlayingAndTypingRendersOncePerPause)
{
    bool afterSecondClick = true;
    size_t afterTyping = 0, afterPause = 0;
    int invalidated = 0, rendered = 0;
    static int* counter;
    // The lambda cannot capture, so it counts through a static pointer to the local variable. The
    // service is cleared after the edit, before that local goes away.
    counter = &invalidated;
    GetPictureServices().InvalidateObjectFrameCache = [](PlayListEntry*, int) { ++*counter; };
    PlayListEntry* object = second;
    // A still title would show another frame after the pause. A moving one shows its middle: 3000
    // + 1000 / 2 = 3500.
    second->ple_TitleMotion = TITLE_MOTION_UP;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        Click(d, IDC_TTL_PREVIEW);
        Wait(100);
        Click(d, IDC_TTL_PREVIEW);
        afterSecondClick = d.Playing();
        drawn.clear();
        invalidated = 0;
        // The second text comes 300 ms after the first and starts the wait anew. Another 300 ms
        // later nothing may have been drawn yet, and 300 ms after that exactly one frame. Two
        // quick changes thus cost one rendering.
        Type(d, IDC_TTL_TEXT, "Good");
        Wait(300);
        Type(d, IDC_TTL_TEXT, "Good night");
        Wait(300);
        afterTyping = drawn.size();
        Wait(300);
        afterPause = drawn.size();
        rendered = invalidated;
        Click(d, IDOK);
    }));
    GetPictureServices().InvalidateObjectFrameCache = nullptr;
    EXPECT_FALSE(afterSecondClick);
    EXPECT_EQ(afterTyping, 0u);
    ASSERT_EQ(afterPause, 1u);
    EXPECT_EQ(drawn[0], 3500) << "a moving title shows its middle";
    EXPECT_EQ(rendered, 1);
    EXPECT_EQ(PlainText(second), "Good night");
}

TEST_F(TitleEditorPreview, TogglingTheSameFileAgainStopsThePreviewAndFreesTheObject)
{
    static std::vector<int32_t> frames;
    frames.clear();
    GetVideoServices().DrawObjectVideoFrame = [](PlayListEntry*, int32_t position, int) { frames.push_back(position); };
    EXPECT_EQ(DuplicateTTLProject(nullptr), nullptr);
    ProjektInfo* source = CreateTitleProjekt((folder.Path() / "Hello.tfx").c_str(), p);
    ASSERT_NE(source, nullptr);
    PlayListEntry* objects[2] = {CreatePlayListEntry(__FILE__, __LINE__), CreatePlayListEntry(__FILE__, __LINE__)};
    // Each object takes its own hold on the sample. The user count checked below tells from these
    // holds whether an object was freed, and how often.
    for (PlayListEntry* o : objects) {
        ASSERT_NE(o, nullptr);
        o->ple_PI = source;
        o->ple_SI = GetProjektTrackAt(source, 0);
        LockSample(o->ple_SI);
        o->ple_StartZeit = 100;
        o->ple_EndZeit = 180;
    }
    // The second argument hands the object over: with true the preview frees it when it stops,
    // with false it stays the caller's.
    EXPECT_NE(ToggleTitlePreview(objects[0], true), 0u);
    EXPECT_TRUE(IsTitlePreviewRunning());
    Wait(200);
    // Frames n at (1000 n + 12.5) / 25 from the start while they lie inside.
    EXPECT_EQ(frames, (std::vector<int32_t>{100, 140, 180}));
    EXPECT_FALSE(IsTitlePreviewRunning()) << "it stopped at the end, freeing its object";
    // The file stays the previewed one: toggling it again does not restart
    // and leaves an object the caller keeps alone.
    SampleInfo* sample = GetProjektTrackAt(source, 0);
    // Compared after the refused toggle: an unchanged count means that the object passed with
    // false was left alone. The test then lets go of it itself.
    int32_t users = sample->si_Users;
    EXPECT_EQ(ToggleTitlePreview(objects[1], false), 0u);
    EXPECT_FALSE(IsTitlePreviewRunning());
    EXPECT_EQ(sample->si_Users, users) << "not the preview's to free";
    UnLockSample(objects[1]->ple_SI);
    FreePlayListEntry(objects[1]);
    // Read after the caller's objects have gone. The remaining cases each have to bring the count
    // back to this number, since a second release would push it lower and a forgotten one would
    // leave it higher.
    users = sample->si_Users;
    StopTitlePreview();
    EXPECT_EQ(ToggleTitlePreview(nullptr, false), 0u);

    // The preview's own object toggled again is freed once: by the stop.
    PlayListEntry* own = CreatePlayListEntry(__FILE__, __LINE__);
    own->ple_PI = source;
    own->ple_SI = sample;
    LockSample(sample);
    own->ple_EndZeit = 1000;
    EXPECT_NE(ToggleTitlePreview(own, true), 0u);
    // The object is both the one playing and the one passed in, so two paths could free it. The
    // unchanged count shows that just one does.
    EXPECT_EQ(ToggleTitlePreview(own, true), 0u);
    EXPECT_FALSE(IsTitlePreviewRunning());
    EXPECT_EQ(sample->si_Users, users) << "its hold on the sample let go once";
    // Another object given of the file playing stops it and goes too.
    PlayListEntry* pair[2] = {CreatePlayListEntry(__FILE__, __LINE__), CreatePlayListEntry(__FILE__, __LINE__)};
    for (PlayListEntry* o : pair) {
        o->ple_PI = source;
        o->ple_SI = sample;
        LockSample(sample);
        o->ple_EndZeit = 1000;
    }
    EXPECT_NE(ToggleTitlePreview(pair[0], true), 0u);
    // The second object never plays, yet it was handed over with true. It has to be freed together
    // with the one it stops.
    EXPECT_EQ(ToggleTitlePreview(pair[1], true), 0u);
    EXPECT_EQ(sample->si_Users, users) << "both freed";

    // A running preview ends when the editor opens.
    PlayListEntry* third = CreatePlayListEntry(__FILE__, __LINE__);
    third->ple_PI = source;
    third->ple_SI = GetProjektTrackAt(source, 0);
    LockSample(third->ple_SI);
    third->ple_EndZeit = 1000;
    EXPECT_NE(ToggleTitlePreview(third, true), 0u);
    PlayListEntry* object = first;
    // The preview and the editor would both draw on the monitor, so opening the editor ends the
    // preview first.
    EXPECT_TRUE(Edit(&object, [](ScriptedEditor& d) { Click(d, IDOK); }));
    EXPECT_FALSE(IsTitlePreviewRunning());
    GetVideoServices().DrawObjectVideoFrame = nullptr;
}

TEST_F(TitleEditorPreview, ANewPictureGetsAProjectOfItsOwnOrKeepsTheOldOne)
{
    const std::string file = (folder.Path() / "Hello.tfx").string();
    ProjektInfo* source = CreateTitleProjekt(file.c_str(), p);
    ASSERT_NE(source, nullptr);
    std::snprintf(source->pi_FileName, sizeof source->pi_FileName, "%s", "Hello.tfx");
    source->pi_Size = 5000;
    SampleInfo* kept = first->ple_SI;
    // Without a project there is nothing to duplicate. The call must fail before it changes
    // anything, which the unchanged sample shows.
    first->ple_PI = nullptr;
    EXPECT_FALSE(RenewTitleProject(first));
    EXPECT_EQ(first->ple_SI, kept) << "without a project to copy the title keeps what it has";

    first->ple_PI = source;
    PlayListEntry* object = first;
    ProjektInfo* during = nullptr;
    int32_t users = 0;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        Type(d, IDC_TTL_TEXT, "New words");
        // Past the typing pause, so the new text has been rendered and the title has moved to its
        // own project by the time it is looked at.
        Wait(600);
        during = first->ple_PI;
        users = first->ple_SI->si_Users;
        Click(d, IDOK);
    }));
    ASSERT_NE(during, nullptr);
    // A project of its own keeps the new picture out of the old project. The file name, source
    // name and size are carried over, so the title still counts as coming from the same file.
    EXPECT_NE(during, source);
    EXPECT_STREQ(during->pi_FileName, "Hello.tfx");
    EXPECT_EQ(during->pi_SourceFileName, file);
    EXPECT_EQ(during->pi_Size, 5000);
    EXPECT_EQ(first->ple_SI, GetProjektTrackAt(during, 0));
    // A fresh duplicate shows how many users a track has when no title holds it. The title's
    // sample must have exactly one more. The duplicate is deleted straight away.
    ProjektInfo* probe = DuplicateTTLProject(during);
    ASSERT_NE(probe, nullptr);
    const int32_t unheld = GetProjektTrackAt(probe, 0)->si_Users;
    DeleteProjekt(probe);
    EXPECT_EQ(users, unheld + 1) << "the title holds its new sample";
    EXPECT_EQ(first->ple_SI->si_MediaFlags & MF_TITLE, MF_TITLE);
}

// The audio information dialog inside the editor's loop: what it shows, and
// the texts and the tick it is given before OK.
struct AudioInfoAnswer {
    // Filled by the timer function with the three texts it finds, each closed by a bar. The other
    // members tell it what to do: a null artist leaves the field as it is, and untick clears the
    // tick before OK.
    std::string shown;
    const char* artist = nullptr;
    bool untick = false;
    bool opened = false;
};
// A timer function gets no pointer from its owner, so its orders and its findings travel through
// this variable. A test empties it before every use.
AudioInfoAnswer g_audioAnswer;

void AnswerAudioInfo(HWND, UINT, UINT_PTR id, DWORD)
{
    // The timer may fire before the dialog is up. In that case it simply returns and tries again
    // at the next tick. Once the dialog is found the timer is stopped first, so that it cannot
    // fire again while the dialog is being answered.
    HWND dialog = ::FindWindow(nullptr, "Elabora informazioni audio...");
    if (!dialog)
        return;
    ::KillTimer(nullptr, id);
    g_audioAnswer.opened = true;
    for (int item : {IDC_AUDIO_INFO_TITLE, IDC_AUDIO_INFO_ALBUM, IDC_AUDIO_INFO_ARTIST})
        g_audioAnswer.shown += TextOf(::GetDlgItem(dialog, item)) + "|";
    if (g_audioAnswer.artist)
        ::SetWindowText(::GetDlgItem(dialog, IDC_AUDIO_INFO_ARTIST), g_audioAnswer.artist);
    if (g_audioAnswer.untick)
        ::SendMessage(::GetDlgItem(dialog, IDC_AUDIO_INFO_APPLY), BM_CLICK, 0, 0);
    Screenshot(dialog, "title_editor_audio_info");
    ::SendMessage(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

TEST_F(TitleEditorDialog, TheMusicsInformationIsEditedAndWrittenIntoTheTitle)
{
    PlayListEntry* music = arrangement->Add(1, 0, 65000, MF_WAVEFILE);
    // The title is still 2 seconds long while the music runs 65 seconds from the same start, so
    // the title lies over it. The 65 seconds appear in the text as 00:01:05.
    music->ple_TempEndZeit = music->ple_EndZeit;
    const struct {
        const char* what;
        const char* artist;
        bool untick;
        const char* text;
    } cases[] = {
        {"an unknown artist", "sconosciuto", false, "Summer (00:01:05)"},
        {"a known artist", "Nina", false, "Nina\nSummer (00:01:05)"},
        {"unticked", "Lou", true, "Good morning"},
    };
    for (const auto& c : cases) {
        // Text and information are set anew for each case, since the case before has changed both.
        SetText(first, "Good morning");
        SetObjectAudioInfo(music, {"Summer", "Hits", "Band"});
        g_audioAnswer = {};
        g_audioAnswer.artist = c.artist;
        g_audioAnswer.untick = c.untick;
        std::string text;
        bool fileInfo = false, centred = false;
        PlayListEntry* object = first;
        (void)Edit(&object, [&](ScriptedEditor& d) {
            fileInfo = ::IsWindowEnabled(Item(d, IDC_TTL_FILE_INFO));
            ::SetTimer(nullptr, 0, 0, &AnswerAudioInfo);
            // This call returns only when the audio dialog has closed. The timer that answers it
            // has to be running beforehand, or the test would hang here.
            d.SendMessage(WM_COMMAND, IDC_TTL_EDIT_AUDIO_INFO);
            text = TextOf(Item(d, IDC_TTL_TEXT));
            centred = ::SendMessage(Item(d, IDC_TTL_ALIGN_CENTRE), BM_GETCHECK, 0, 0) == BST_CHECKED;
            Click(d, IDOK);
        });
        EXPECT_TRUE(fileInfo) << "the music under the title offers its information";
        EXPECT_EQ(g_audioAnswer.shown, "Summer|Hits|Band|") << c.what;
        // "sconosciuto" stands for an unknown artist and is left out of the title. Unticked, the
        // title keeps its old text, but the artist typed still goes to the music, as the last
        // check of the loop shows.
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_TRUE(centred) << c.what;
        ASSERT_NE(GetObjectAudioInfo(music), nullptr);
        EXPECT_EQ(GetObjectAudioInfo(music)->ai_Artist, c.artist) << c.what;
    }
    SetObjectAudioInfo(music, {});
}

TEST_F(TitleEditorDialog, WithoutMusicUnderTheTitleTheAudioCommandDoesNothing)
{
    // The music begins at 500 and the title at 0, so the title's start has no music under it.
    PlayListEntry* music = arrangement->Add(1, 500, 3000, MF_WAVEFILE);
    music->ple_TempEndZeit = music->ple_EndZeit;
    SetObjectAudioInfo(music, {"Summer", "", "Band"});
    g_audioAnswer = {};
    bool fileInfo = true;
    PlayListEntry* object = first;
    (void)Edit(&object, [&](ScriptedEditor& d) {
        // The answering function stops its timer only when it finds a dialog. None is expected
        // here, so the number is kept and the timer stopped by hand, after Pump has given it a
        // chance to fire.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 0, &AnswerAudioInfo);
        d.SendMessage(WM_COMMAND, IDC_TTL_EDIT_AUDIO_INFO);
        Pump();
        ::KillTimer(nullptr, timer);
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(g_audioAnswer.opened) << "the title starts before the music";
    object = second;
    // With the information emptied, the second title's button must be disabled as well.
    SetObjectAudioInfo(music, {});
    (void)Edit(&object, [&](ScriptedEditor& d) {
        fileInfo = ::IsWindowEnabled(Item(d, IDC_TTL_FILE_INFO));
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(fileInfo) << "no information under the second title";
}

int g_forAllAnswer = 1;

// Answers the file information dialog in the same way as AnswerAudioInfo: wait for the window,
// stop the timer, note what is shown, press OK. It records the song's file name and the number of
// entries in the list.
void AnswerFileInfo(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = ::FindWindow(nullptr, "Inserisci informazione file");
    if (!dialog)
        return;
    ::KillTimer(nullptr, id);
    g_audioAnswer.opened = true;
    HWND list = ::GetDlgItem(dialog, IDC_FILE_INFO_LIST);
    const auto items = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    g_audioAnswer.shown = TextOf(::GetDlgItem(dialog, IDC_FILE_INFO_SOURCE)) + "|" + std::to_string(items);
    ::SendMessage(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

TEST_F(TitleEditorDialog, FileInformationGoesIntoTheTitleAndCopiesForTheOtherSongs)
{
    PlayListEntry* music = arrangement->Add(1, 0, 2500, MF_WAVEFILE);
    std::snprintf(music->ple_SourceFileName, sizeof music->ple_SourceFileName, "/music/summer.wav");
    SetObjectAudioInfo(music, {"Summer", "", "Nina"});
    PlayListEntry* later = arrangement->Add(1, 5000, 8000, MF_WAVEFILE);
    SetObjectAudioInfo(later, {"Winter", "", "Lou"});
    g_audioAnswer = {};
    // Accepts the offer to do the same for the other songs. That is what makes the copy for the
    // later music.
    GetRequesterServices().AskTwoButtons = [](const char*, UINT, UINT) { return g_forAllAnswer; };
    std::string text, length;
    PlayListEntry* object = first;
    (void)Edit(&object, [&](ScriptedEditor& d) {
        ::SetTimer(nullptr, 0, 0, &AnswerFileInfo);
        Click(d, IDC_TTL_FILE_INFO);
        text = TextOf(Item(d, IDC_TTL_TEXT));
        length = TextOf(Item(d, IDC_TTL_LENGTH));
        Click(d, IDOK);
    });
    GetRequesterServices().AskTwoButtons = nullptr;
    EXPECT_EQ(g_audioAnswer.shown, "summer.wav|2") << "the song and its artist, ticked";
    EXPECT_EQ(text, "Summer\nArtista: Nina");
    // 2500 is 2 seconds and 500 more, and 500 / 40 = 12.5 is cut to 12 whole frames.
    EXPECT_EQ(length, "00:02:12") << "the music's 2.5 seconds";
    std::vector<std::string> copies;
    // What is neither of the two known titles was made by the command. The later song gets one
    // title, placed at the song's own start and filled with its own name and artist.
    for (PlayListEntry* t : ObjectsOf(arrangement->Track(0)))
        if (t != first && t != second)
            copies.push_back(std::to_string(t->ple_StartZeit) + " " + PlainText(t));
    EXPECT_EQ(copies, (std::vector<std::string>{"5000 Winter\nArtista: Lou"}));
    SetObjectAudioInfo(music, {});
    SetObjectAudioInfo(later, {});
}

} // namespace
namespace {

// The title's layout box stands in the middle of the wider text control, so
// a centred title is centred there as it is in the frame.
TEST_F(TitleEditorDialog, ACentredTitleStandsInTheMiddleOfTheTextControl)
{
    RECT format{}, client{};
    // This local hides the fixture's title of the same name, which is why the title is reached
    // through this->first.
    int first = 0, end = 0;
    PlayListEntry* object = this->first;
    (void)Edit(&object, [&](ScriptedEditor& d) {
        HWND text = Item(d, IDC_TTL_TEXT);
        ::SendMessage(text, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        ::GetClientRect(text, &client);
        first = LOWORD(::SendMessage(text, EM_POSFROMCHAR, 0, 0));
        // The position after the last character is the right edge of the text. With the left edge
        // of the first character it gives the two margins that are compared.
        end = LOWORD(::SendMessage(text, EM_POSFROMCHAR, std::strlen("Good morning"), 0));
        Click(d, IDCANCEL);
    });
    const RECT box = GetTitleReferenceRect(p);
    EXPECT_EQ(format.right - format.left, box.right - box.left) << "the lines break as in the frame";
    // If the control were no wider than the layout box, equal margins would say nothing about
    // where the box stands in it.
    ASSERT_GT(client.right, format.right - format.left);
    EXPECT_NEAR(first - client.left, client.right - end, 2) << first << " to " << end << " in " << client.right;
}

// The text control has skinned bars of its own, cut from the editor's
// pictures, beside its text; they follow and drive its scrolling.
TEST_F(TitleEditorDialog, TheTextHasSkinnedScrollBarsThatScrollIt)
{
    SetText(first, NumberedLines(30));
    bool both = false, skinned = false, systemHidden = false;
    std::vector<int> ids;
    RECT text{}, up{}, down{}, corner{}, left{};
    COLORREF arrow = 0, rightOfArrow = 0;
    int thumbPixels = 0, trackWidth = 0;
    LONG lineBefore = -1, lineAfter = -1;
    int barPosition = -1;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        const CZQ_RichEditCtrlEx& control = d.TextControl();
        CZQ_ScrollBar* vertical = control.GetScrollBar(true);
        CZQ_ScrollBar* horizontal = control.GetScrollBar(false);
        // A missing bar ends the script through Cancel. The values below would otherwise be read
        // through null pointers, and the dialog must be closed either way.
        both = vertical && horizontal && vertical->GetSafeHwnd() && horizontal->GetSafeHwnd();
        if (!both)
            return Click(d, IDCANCEL);
        skinned = vertical->IsSkinned() && horizontal->IsSkinned() && vertical->IsVertical();
        // A piece that does not exist gives an empty rectangle, so the size checks fail instead of
        // the program.
        const auto rect = [](CWnd* w) {
            RECT r{};
            if (w && w->GetSafeHwnd())
                w->GetWindowRect(&r);
            return r;
        };
        ::GetWindowRect(Item(d, IDC_TTL_TEXT), &text);
        up = rect(vertical->GetSubControl(CZQ_ScrollBar::kLessButton, false));
        down = rect(vertical->GetSubControl(CZQ_ScrollBar::kMoreButton, false));
        corner = rect(vertical->GetSubControl(CZQ_ScrollBar::kMoreStatic, false));
        left = rect(horizontal->GetSubControl(CZQ_ScrollBar::kLessButton, false));
        // Two bars with two buttons and a thumb track each give the six numbers expected. None may
        // equal the text control's own, because the dialog tells its controls apart by number.
        for (CZQ_ScrollBar* bar : {vertical, horizontal})
            for (int part : {CZQ_ScrollBar::kLessButton, CZQ_ScrollBar::kMoreButton, CZQ_ScrollBar::kFader})
                if (CWnd* w = bar->GetSubControl(part, false))
                    ids.push_back(w->GetDlgCtrlID());
        ::UpdateWindow(d.GetSafeHwnd());
        // Painting and pending messages are finished before the screen is composed, as the colours
        // below are read from it.
        Pump();
        systemHidden = !vertical->IsWindowVisible() && !horizontal->IsWindowVisible();
        // The up button's arrow, from the editor's picture.
        const ScreenImage& screen = ComposeScreen();
        arrow = screen.ColorAt((up.left + up.right) / 2, (up.top + up.bottom) / 2);
        rightOfArrow = screen.ColorAt(up.right - 3, (up.top + up.bottom) / 2);
        // The horizontal thumb fills its track while the line fits.
        const RECT track = rect(horizontal->GetSubControl(CZQ_ScrollBar::kFader, false));
        // Counts the pixels of the thumb's colour along the middle of the track. All but a dozen
        // must have it, which leaves room for the thumb's ends.
        for (int x = track.left; x < track.right; ++x)
            thumbPixels += screen.ColorAt(x, (track.top + track.bottom) / 2) == RGB(140, 152, 182);
        trackWidth = track.right - track.left;
        // Pressing the down button scrolls the text, and the bar follows.
        lineBefore = static_cast<LONG>(::SendMessage(Item(d, IDC_TTL_TEXT), EM_GETFIRSTVISIBLELINE, 0, 0));
        // The clicks go through the screen position, so they also prove that the button lies on
        // top and is reachable there.
        for (int i = 0; i < 3; ++i)
            ClickAt((down.left + down.right) / 2, (down.top + down.bottom) / 2);
        lineAfter = static_cast<LONG>(::SendMessage(Item(d, IDC_TTL_TEXT), EM_GETFIRSTVISIBLELINE, 0, 0));
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        if (vertical->GetScrollInfo(&info))
            barPosition = info.nPos;
        Click(d, IDOK);
    }));
    ASSERT_TRUE(both);
    EXPECT_TRUE(skinned);
    EXPECT_TRUE(systemHidden) << "the system bar hides behind its pieces";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), IDC_TTL_TEXT), 0);
    // unique compares neighbours only, so the numbers have to be sorted for equal ones to meet.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "each piece has an id of its own";
    EXPECT_EQ(ids.size(), 6u);
    // Sized as the pieces in the picture, on the text's right and bottom.
    EXPECT_EQ(up.right - up.left, 14);
    EXPECT_EQ(up.bottom - up.top, 25);
    EXPECT_EQ(left.right - left.left, 25);
    EXPECT_LE(up.right, text.right);
    EXPECT_GE(up.left, text.left + (text.right - text.left) / 2);
    EXPECT_EQ(corner.top, down.bottom) << "the corner piece below the vertical bar";
    EXPECT_EQ(corner.right - corner.left, 15);
    EXPECT_EQ(arrow, RGB(50, 56, 72));
    EXPECT_EQ(rightOfArrow, RGB(232, 235, 241));
    EXPECT_GT(trackWidth, 100);
    EXPECT_GT(thumbPixels, trackWidth - 12);
    EXPECT_GT(lineAfter, lineBefore);
    EXPECT_GT(barPosition, 0);
}

// A ticker's one long line scrolls sideways with the skinned bar's buttons.
TEST_F(TitleEditorDialog, ATickersLongLineScrollsSidewaysWithTheSkinnedBar)
{
    SetText(first, "A ticker running far past the right edge of the text box, on and on and on");
    // Set before the editor opens, so the text is laid out on one line from the start and does not
    // wrap.
    first->ple_TitleMotion = TITLE_MOTION_RIGHT_TO_LEFT;
    int before = 0, after = 0;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        HWND text = Item(d, IDC_TTL_TEXT);
        CZQ_ScrollBar* bar = d.TextControl().GetScrollBar(false);
        CWnd* right = bar ? bar->GetSubControl(CZQ_ScrollBar::kMoreButton, false) : nullptr;
        if (right) {
            ::UpdateWindow(d.GetSafeHwnd());
            Pump();
            RECT r{};
            right->GetWindowRect(&r);
            // Read with its sign: once the text has moved left, the first character's x is below
            // zero, and an unsigned reading would turn it into a large positive number.
            before = GET_X_LPARAM(::SendMessage(text, EM_POSFROMCHAR, 0, 0));
            for (int i = 0; i < 3; ++i)
                ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            after = GET_X_LPARAM(::SendMessage(text, EM_POSFROMCHAR, 0, 0));
        }
        Click(d, IDOK);
    }));
    EXPECT_LT(after, before) << "the text moved left under the box";
}

// The pieces' places: a key of the layout's section moves its piece, the
// others keep their defaults.
TEST(TitleTextScrollBars, PlacementsComeFromTheLayoutOrTheirDefaults)
{
    TempDir folder;
    const fs::path layout = folder.Path() / "layout.ini";
    // Two keys of the section are given. The down button's place is not among them and has to come
    // out as the default.
    std::ofstream(layout) << "[IDC_RICHEDIT]\nplacementScrollUp=1,2,15,27\noffsetScrollVert=0,-2,0,0\n";
    // The cached file belongs to this cache, so both readings happen before it is shut down. The
    // placements are values and can be compared afterwards.
    InitIniFileCache();
    const TitleTextBarPlacements moved = ReadTitleTextBarPlacements(GetCachedIniFile(layout.c_str(), false),
                                                                    "IDC_RICHEDIT");
    // Without a layout the defaults are used throughout. The up button's 105..119 by 53..78 is the
    // 14 x 25 measured on screen in the test above.
    const TitleTextBarPlacements standard = ReadTitleTextBarPlacements(nullptr, nullptr);
    ShutdownIniFileCache();
    const auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    EXPECT_TRUE(same(moved.up, {1, 2, 15, 27}));
    EXPECT_TRUE(same(moved.offsetVertical, {0, -2, 0, 0}));
    EXPECT_TRUE(same(moved.down, {105, 132, 119, 157}));
    EXPECT_TRUE(same(standard.up, {105, 53, 119, 78}));
    EXPECT_TRUE(same(standard.corner, {105, 157, 120, 172}));
    EXPECT_TRUE(same(standard.horizontalThumb, {27, 159, 79, 169}));
    EXPECT_TRUE(same(standard.bordersVertical, {0, 5, 0, 5}));
    EXPECT_TRUE(same(standard.offsetHorizontal, {-4, 0, 0, 0}));
}

} // namespace

namespace {

// The text of a motion sample comes in at one edge and leaves at the other,
// the way the title moves.
TEST(TitleMotionSample, TheTextTravelsTheWayTheTitleMoves)
{
    constexpr int kSteps = CTitleMotionSample::kSteps, kSize = CTitleMotionSample::kSize;
    const struct {
        int32_t motion;
        int dx, dy; // the direction of travel
    } cases[] = {{TITLE_MOTION_UP, 0, -1},
                 {TITLE_MOTION_DOWN, 0, 1},
                 {TITLE_MOTION_RIGHT_TO_LEFT, -1, 0},
                 {TITLE_MOTION_LEFT_TO_RIGHT, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.motion);
        const POINT start = CTitleMotionSample::TextAt(c.motion, 0);
        const POINT middle = CTitleMotionSample::TextAt(c.motion, kSteps / 2);
        const POINT last = CTitleMotionSample::TextAt(c.motion, kSteps - 1);
        // Across the axis it stays put; along it, it moves every few steps.
        EXPECT_EQ(c.dx == 0 ? start.x - last.x : start.y - last.y, 0);
        // Multiplying by the direction makes progress positive whichever way the title moves, so
        // one test serves the four motions. Each half of the run has to cover more than half the
        // box.
        EXPECT_GT((middle.x - start.x) * c.dx + (middle.y - start.y) * c.dy, kSize / 2);
        EXPECT_GT((last.x - middle.x) * c.dx + (last.y - middle.y) * c.dy, kSize / 2);
        // Outside the box at the start, inside in the middle.
        const int along = c.dx ? middle.x : middle.y;
        EXPECT_TRUE(along > 0 && along < kSize) << along;
        // At the start the text stands past one edge: at kSize or beyond when it comes from the
        // far side, or just before 0 when it comes from the near one.
        const int entering = c.dx ? start.x : start.y;
        EXPECT_TRUE(entering >= kSize || entering <= -2) << entering;
        EXPECT_EQ(CTitleMotionSample::TextAt(c.motion, kSteps).x, start.x) << "over and over";
    }
}

TEST_F(TitleEditorPreview, EachMotionChoiceHasItsSampleMovingBesideIt)
{
    std::vector<HWND> samples;
    std::vector<int> steps;
    std::vector<RECT> places, rects;
    int darkAtMiddle = 0;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        for (const auto& sample : d.MotionSamples()) {
            samples.push_back(sample->GetSafeHwnd());
            // The size is read after the sample was added, so the numbers expected are 10, 11, 12
            // and 13.
            EXPECT_EQ(::GetDlgCtrlID(sample->GetSafeHwnd()), 10 + static_cast<int>(samples.size()) - 1);
        }
        // Listed in the order of the samples, since places and samples are compared index by
        // index.
        for (int place :
             {IDC_TTL_SAMPLE_UP, IDC_TTL_SAMPLE_DOWN, IDC_TTL_SAMPLE_RIGHT_TO_LEFT, IDC_TTL_SAMPLE_LEFT_TO_RIGHT}) {
            RECT r{};
            ::GetWindowRect(Item(d, place), &r);
            places.push_back(r);
        }
        for (HWND s : samples) {
            RECT r{};
            ::GetWindowRect(s, &r);
            rects.push_back(r);
        }
        // Half a round on the stepped clock. The step reached may differ by two, because the
        // samples were started a little before the wait.
        Wait(CTitleMotionSample::kSteps / 2 * CTitleMotionSample::kStepMs);
        for (const auto& sample : d.MotionSamples())
            steps.push_back(sample->CurrentStep());
        // Half way through, the up sample's text lies across its middle.
        HDC dc = ::GetDC(samples.front());
        // Walks down the middle column of the first sample and counts the dark pixels. This shows
        // that the text is painted there, and not just that the step counter runs.
        for (int y = 0; y < CTitleMotionSample::kSize; ++y)
            darkAtMiddle += GetRValue(::GetPixel(dc, CTitleMotionSample::kSize / 2, y)) < 100;
        ::ReleaseDC(samples.front(), dc);
        Click(d, IDOK);
    }));
    ASSERT_EQ(samples.size(), 4u);
    for (size_t i = 0; i < samples.size(); ++i) {
        // The samples belong to the dialog and their windows must go with it. The handles were
        // copied, so they can still be asked about.
        EXPECT_FALSE(::IsWindow(samples[i])) << "gone after OK";
        EXPECT_EQ(rects[i].left, places[i].left);
        EXPECT_EQ(rects[i].top, places[i].top);
        EXPECT_EQ(rects[i].right - rects[i].left, 20);
        EXPECT_EQ(rects[i].bottom - rects[i].top, 20);
        EXPECT_NEAR(steps[i], CTitleMotionSample::kSteps / 2, 2);
    }
    EXPECT_GE(darkAtMiddle, 4) << "three lines of text, two pixels each";
}

} // namespace

namespace {

// The font button is drawn in Arial, bold and italic as the text is.
TEST_F(TitleEditorDialog, TheFontButtonIsBoldOrItalicAsTheText)
{
    std::string rich = RichText("Good morning", 30, 0x0000FF);
    // Sets the last two of the three marks after F, bold and italic, and keeps the length of the
    // stored form.
    rich.replace(rich.find("F 0 0 0"), 7, "F 0 1 1");
    ASSERT_TRUE(SetTitleText(second, rich.data(), static_cast<int32_t>(rich.size())));
    std::vector<LOGFONT> shown;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        for (int step = 0; step < 2; ++step) {
            LOGFONT font{};
            const auto handle = reinterpret_cast<HFONT>(::SendMessage(Item(d, IDC_TTL_FONT), WM_GETFONT, 0, 0));
            // The font is read from its handle while the editor is open, because the dialog owns
            // it.
            EXPECT_EQ(handle, d.FontButtonFont());
            ::GetObject(handle, sizeof font, &font);
            shown.push_back(font);
            // The first round ends by stepping to the bold italic title, so the second round sees
            // the button change with the text.
            Click(d, IDC_TTL_NEXT);
        }
        Click(d, IDOK);
    }));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_STREQ(shown[0].lfFaceName, "Arial");
    EXPECT_EQ(shown[0].lfWeight, FW_NORMAL);
    EXPECT_EQ(shown[0].lfItalic, 0);
    EXPECT_EQ(shown[1].lfWeight, FW_BOLD);
    EXPECT_EQ(shown[1].lfItalic, 1);
}

} // namespace

namespace {

// The still frame of a title that fades in shows it whole (the video
// engine fades by the working copy of the fade); the fade stays.
TEST_F(TitleEditorPreview, TheStillFrameShowsAFadingTitleWhole)
{
    // Static, because the drawing service's lambda cannot capture them.
    static PlayListEntry* watched;
    static std::vector<int32_t> fades;
    watched = first;
    fades.clear();
    // Both the fade and its working copy are set, so the test can tell whether each is silenced
    // for the drawing and given back afterwards.
    first->ple_StartOffset = first->ple_TempStartOffset = 500;
    GetVideoServices().ShowVideoFrameAt = [](ProjektInfo*, int32_t, bool) {
        fades.push_back(watched->ple_StartOffset);
        fades.push_back(watched->ple_TempStartOffset);
    };
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) { Click(d, IDOK); }));
    // Without at least one drawing the comparison with a list of zeros of the same length would
    // hold for nothing.
    ASSERT_FALSE(fades.empty());
    EXPECT_EQ(fades, std::vector<int32_t>(fades.size(), 0));
    EXPECT_EQ(first->ple_StartOffset, 500);
    EXPECT_EQ(first->ple_TempStartOffset, 500);
}

// The editor as the program runs it, noting each showing of its data.
class DataShownEditor : public ScriptedEditor {
public:
    using ScriptedEditor::ScriptedEditor;
    void DoDataExchange(CDataExchange* dx) override
    {
        // Data moves two ways through this function. False means from the dialog's members to its
        // controls, and that is the direction counted as a showing.
        if (!dx->m_bSaveAndValidate)
            ++shown;
    }
    int shown = 0;
};

// A refresh drops the frames and draws under the wait cursor, and shows
// the dialog's data at its end.
TEST_F(TitleEditorPreview, ARefreshWorksUnderTheWaitCursorAndShowsTheDialogData)
{
    static bool waiting, watching;
    static std::vector<std::string> steps;
    waiting = watching = false;
    steps.clear();
    GetShellServices().SetWaitCursor = [](bool on) {
        // A second "on" without an "off" between them, or the reverse, fails here. That keeps
        // nested wait cursors from passing unnoticed.
        EXPECT_NE(on, waiting) << "shown and taken away in turn";
        waiting = on;
    };
    GetPictureServices().InvalidateObjectFrameCache = [](PlayListEntry*, int) {
        // Drops and drawings are noted between the two settings of watching, so opening and
        // closing the editor add nothing to the list.
        if (watching)
            steps.push_back(waiting ? "dropped waiting" : "dropped");
    };
    GetVideoServices().ShowVideoFrameAt = [](ProjektInfo*, int32_t, bool) {
        if (watching)
            steps.push_back(waiting ? "drawn waiting" : "drawn");
    };
    std::vector<int> shown;
    bool waitingAfter = true;
    // Registers the window function itself instead of going through Edit, because the editor has
    // to be the counting one. It refers to locals of this test, and the editor is opened and
    // closed within it.
    SetTitleEditorWindow([&](TitleEditSession& session) {
        DataShownEditor editor(session);
        editor.script = [&](ScriptedEditor& d) {
            shown.push_back(editor.shown);
            Type(d, IDC_TTL_TEXT, "Good day");
            watching = true;
            // Accounts for the first two steps, the frames dropped and one drawn. The preview
            // button adds the third, a drawing without a drop, and the second showing of the data.
            d.RefreshPreview(true, false, true);
            Click(d, IDC_TTL_PREVIEW);
            watching = false;
            waitingAfter = waiting;
            shown.push_back(editor.shown);
            Click(d, IDOK);
        };
        (void)editor.DoModal();
    });
    PlayListEntry* object = first;
    EXPECT_TRUE(OpenTitleEditor(&object, p));
    GetShellServices().SetWaitCursor = nullptr;
    GetPictureServices().InvalidateObjectFrameCache = nullptr;
    EXPECT_FALSE(waitingAfter) << "the cursor comes back";
    EXPECT_EQ(steps, (std::vector<std::string>{"dropped waiting", "drawn waiting", "drawn waiting"}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_GE(shown[0], 1) << "the opening refresh";
    EXPECT_EQ(shown[1], shown[0] + 2) << "the still frame and playing";
}

} // namespace

namespace {

// A picture file of one colour made by ffmpeg.
bool MakeIcon(const fs::path& file, int width, int height, const char* colour)
{
    fs::create_directories(file.parent_path());
    // The answer tells whether ffmpeg succeeded, so a test stops at the picture that failed and
    // not at a wrong colour later.
    return tev::test::RunCommand(
               {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                std::string("color=") + colour + ":s=" + std::to_string(width) + "x" + std::to_string(height),
                "-frames:v", "1", "-q:v", "1", file.string()})
               .exitCode == 0;
}

bool Near(COLORREF a, COLORREF b)
{
    // JPEG changes colours slightly, and this allows for it.
    return std::abs(GetRValue(a) - GetRValue(b)) < 16 && std::abs(GetGValue(a) - GetGValue(b)) < 16 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 16;
}

COLORREF PixelOf(HBITMAP picture, int x, int y)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, picture);
    // The bitmap is taken out of the device context before that is deleted. A bitmap can be
    // selected into one context at a time, and the list still uses it.
    const COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return c;
}

// Each template shows its picture from "Icons" beside it: a small one at
// the top, centred, on the list's background (the selected colour when
// selected), a large one scaled down, the folder's default for the rest.
TEST_F(TitleTemplateList, EachTemplateShowsItsPictureFromTheIconsFolder)
{
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "ffmpeg makes the pictures";
    // The picture's space is 48 x 36. At 40 x 30 this one is not enlarged: it covers x 4..43 and y
    // 0..29, so (24, 15) is red and (1, 34) is background.
    ASSERT_TRUE(MakeIcon(root / "Plain/Icons/B.jpg", 40, 30, "red"));
    // Twice the space in both directions, so it is halved and fills it to the corners. Neither
    // template in this folder has a picture of its own.
    ASSERT_TRUE(MakeIcon(root / "Elegant/Icons/_default_.jpg", 96, 72, "blue"));
    struct Shown {
        COLORREF middle = 0, corner = 0, selectedCorner = 0;
        bool group = false;
    };
    std::map<std::string, Shown> shown;
    COLORREF drawnRow = 0;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        CZQTreeListBase* list = d.TemplateList();
        for (HTLITEM group = list->GetRootItem(); group; group = list->GetNextSiblingItem(group)) {
            // A group row has no picture, and null is how that is told.
            shown[list->GetItemText(group).GetString()].group = d.PicturesOfTemplateRow(group) == nullptr;
            for (HTLITEM item = list->GetChildItem(group); item; item = list->GetNextSiblingItem(item)) {
                const TemplatePictures* pictures = d.PicturesOfTemplateRow(item);
                if (!pictures)
                    continue;
                Shown& s = shown[list->GetItemText(item).GetString()];
                s.middle = PixelOf(pictures->normal, 24, 15);
                s.corner = PixelOf(pictures->normal, 1, 34);
                s.selectedCorner = PixelOf(pictures->selected, 1, 34);
            }
        }
        // On screen: the opened row of "Confetti" holds its red picture.
        ASSERT_TRUE(ClickRow(list, "Party"));
        HTLITEM party = list->GetRootItem();
        while (party && std::string(list->GetItemText(party).GetString()) != "Party")
            party = list->GetNextSiblingItem(party);
        HTLITEM confetti = party ? list->GetChildItem(party) : nullptr;
        while (confetti && std::string(list->GetItemText(confetti).GetString()) != "Confetti")
            confetti = list->GetNextSiblingItem(confetti);
        ASSERT_NE(confetti, nullptr);
        ::RedrawWindow(d.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Pump();
        RECT r{};
        list->GetItemRect(confetti, &r, 0);
        // The middle of the picture inside the row: 24 and 15 are half its size, and the smaller
        // numbers are the distances from the row's edges to the picture. The point is then turned
        // into a screen position.
        POINT centre{r.left + 1 + 5 + 24, r.top + 1 + 2 + 15};
        ::ClientToScreen(list->GetSafeHwnd(), &centre);
        drawnRow = ComposeScreen().ColorAt(centre.x, centre.y);
        Click(d, IDOK);
    }));
    EXPECT_TRUE(shown["Eleganza"].group);
    EXPECT_TRUE(Near(shown["Confetti"].middle, RGB(255, 0, 0))) << std::hex << shown["Confetti"].middle;
    EXPECT_EQ(shown["Confetti"].corner, 0u) << "below the small picture: the background";
    EXPECT_EQ(shown["Confetti"].selectedCorner, 0x92D6FFu);
    EXPECT_TRUE(Near(shown["Oro Brillante"].corner, RGB(0, 0, 255))) << "the folder's default, scaled to the whole";
    EXPECT_TRUE(Near(shown["Silver.tfx"].middle, RGB(0, 0, 255)));
    // This folder has no default picture, and the picture of its neighbour must not be taken
    // instead.
    EXPECT_FALSE(Near(shown["Balloons"].middle, RGB(255, 0, 0))) << "no picture of its own: the program's";
    EXPECT_TRUE(Near(drawnRow, RGB(255, 0, 0))) << std::hex << drawnRow;
}

// A template without any picture shows tile 36 of the skin's large icon
// strip, its white showing the black beneath, in both its rows.
TEST_F(TitleTemplateList, WithoutAPictureATemplateShowsTheSkinsDefaultTile)
{
    if (!tev::test::OnPath("ffmpeg"))
        GTEST_SKIP() << "ffmpeg makes the strip";
    // Green tiles, the 37th red with a white patch.
    static std::string strip;
    strip = (folder.Path() / "ImagesExplorerLarge.bmp").string();
    // The strip holds 50 tiles of 48 pixels, and tile 36 begins at 36 * 48 = 1728. The white patch
    // covers 10..29 by 10..19 inside it. The points (15, 14) and (25, 12) read below lie on the
    // patch, and (3, 3) and (40, 30) on the red.
    ASSERT_EQ(
        tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x00FF00:s=2400x36", "-vf",
                               "drawbox=x=1728:y=0:w=48:h=36:color=0xFF0000:t=fill,"
                               "drawbox=x=1738:y=10:w=20:h=10:color=0xFFFFFF:t=fill",
                               "-frames:v", "1", "-pix_fmt", "bgr24", strip})
            .exitCode,
        0);
    GetMainFrameServices().GetExplorerImagesPath = [](bool large) { return large ? strip : std::string(); };
    // The patches start at 1, which is not black, so a template that was not found cannot pass as
    // a patch turned black.
    COLORREF face = 0, patch = 1, selectedFace = 0, selectedPatch = 1;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        CZQTreeListBase* list = d.TemplateList();
        for (HTLITEM group = list->GetRootItem(); group; group = list->GetNextSiblingItem(group))
            for (HTLITEM item = list->GetChildItem(group); item; item = list->GetNextSiblingItem(item))
                if (std::string(list->GetItemText(item).GetString()) == "Balloons")
                    if (const TemplatePictures* pictures = d.PicturesOfTemplateRow(item)) {
                        face = PixelOf(pictures->normal, 3, 3);
                        patch = PixelOf(pictures->normal, 15, 14);
                        selectedFace = PixelOf(pictures->selected, 40, 30);
                        selectedPatch = PixelOf(pictures->selected, 25, 12);
                    }
        Click(d, IDOK);
    }));
    GetMainFrameServices().GetExplorerImagesPath = nullptr;
    EXPECT_TRUE(Near(face, RGB(255, 0, 0))) << std::hex << face;
    EXPECT_EQ(patch, RGB(0, 0, 0)) << std::hex << patch;
    EXPECT_TRUE(Near(selectedFace, RGB(255, 0, 0))) << std::hex << selectedFace;
    EXPECT_EQ(selectedPatch, RGB(0, 0, 0)) << std::hex << selectedPatch;
}

} // namespace

namespace {

// A pixel of a 24-bit BMP file, read straight from its rows.
COLORREF BmpPixel(const fs::path& file, int x, int y)
{
    // Reads the file without the program's own bitmap code, so the expected colour does not depend
    // on what is being tested.
    std::ifstream in(file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, data.data() + at, 4);
        return v;
    };
    // Places in the BMP header: the start of the pixels at 10, the width at 18 and the height at
    // 22.
    const uint32_t offset = u32(10), width = u32(18), height = u32(22);
    const size_t stride = (width * 3 + 3) / 4 * 4;
    // Rows are stored from the bottom up and padded to four bytes, so row y is found at height - 1
    // - y. The pixel's bytes come blue first.
    const size_t at = offset + (height - 1 - static_cast<uint32_t>(y)) * stride + static_cast<size_t>(x) * 3;
    return RGB(static_cast<uint8_t>(data[at + 2]), static_cast<uint8_t>(data[at + 1]), static_cast<uint8_t>(data[at]));
}

// The list's look comes from the layout: keys it leaves out keep the
// standard look, keys it gives change what is drawn.
TEST_F(TitleTemplateList, TheListsLookIsReadFromTheLayoutWithTheStandardLookForMissingKeys)
{
    // A few keys from both sections, with colours written once as a number and once as three
    // parts. The checks after it alternate between given keys and keys left out.
    const fs::path partial = folder.Path() / "partial.ini";
    std::ofstream(partial) << "[initialization]\nzqtlc_preset_heighttitle=50\nzqtlc_preset_textcolortitle=0x0000FF\n"
                              "zqtlc_preset_bkgcolor=40,50,60\nzqtlc_preset_font.name=Courier\n"
                              "zqtlc_preset_iconmargins=1,2,3,4\n[IDC_TTL_PRESETS]\nfaderBottom=9\n";
    TitleTemplateListLook read;
    // Without a bitmap the numbers are still read, but there is nothing to cut the row pictures
    // from, and they stay empty.
    ReadTitleTemplateListLook(read, GetCachedIniFile(partial.c_str(), true), nullptr);
    const TitleTemplateListLook standard;
    EXPECT_EQ(read.templateHeight, 50);
    EXPECT_EQ(read.templateText, 0x0000FFu);
    EXPECT_EQ(read.pictureBackground, RGB(40, 50, 60));
    EXPECT_STREQ(read.font.lfFaceName, "Courier");
    EXPECT_EQ(read.font.lfHeight, -14) << "a font key not given keeps its value";
    EXPECT_EQ(read.iconMargins.right, 3);
    EXPECT_EQ(read.faderBottom, 9);
    EXPECT_EQ(read.groupHeight, 26);
    EXPECT_EQ(read.vFaderWidth, 17);
    EXPECT_EQ(read.selected, 0x92D6FFu);
    EXPECT_EQ(read.groupText, 0xF6F6F6u);
    EXPECT_EQ(read.faderTop, 25);
    EXPECT_EQ(read.iconSize.cx, 48);
    EXPECT_EQ(read.iconSize.cy, 36);
    EXPECT_EQ(read.groupRow.picture, nullptr) << "no bitmap to cut it from";
    EXPECT_EQ(read.groupRow.borders.left, standard.groupRow.borders.left);

    // The shipped layout draws the list plainly: its pictures hold only the
    // text's scroll bars.
    bool shippedPieces = true;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        const TitleTemplateListLook& look = d.TemplateListLook();
        shippedPieces = look.groupRow.picture || look.groupRowOpen.picture || look.vFader.picture ||
                        look.background.picture;
        Click(d, IDOK);
    }));
    EXPECT_FALSE(shippedPieces);

    // Without the list's section the standard look is cut at its places.
    OverlayShippedLayout("");
    // The look belongs to the dialog and goes with it, so the values of interest are copied out
    // while the editor is open.
    TitleTemplateListLook shipped;
    SIZE groupRowSize{};
    COLORREF groupRowPixel = 0;
    bool openRowCut = true;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        const TitleTemplateListLook& look = d.TemplateListLook();
        shipped.groupHeight = look.groupHeight;
        shipped.templateHeight = look.templateHeight;
        shipped.selected = look.selected;
        shipped.iconSize = look.iconSize;
        // Its places are the standard ones, inside the standard bitmap or
        // beyond it.
        if (const CZQ_DIB* row = look.groupRow.picture.get()) {
            groupRowSize = SIZE{row->GetWidth(), row->GetHeight()};
            groupRowPixel = row->GetPixelColorAt(80, 16);
        }
        openRowCut = look.groupRowOpen.picture != nullptr;
        Click(d, IDOK);
    }));
    const fs::path skin = tev::test::SourceDir() + "/resources/skin/zqgui.4.0/";
    // Placeholder
    EXPECT_EQ(groupRowSize.cx, 160) << "0,0,179,26 of the 160 x 24 button";
    EXPECT_EQ(groupRowSize.cy, 24);
    // The cut starts at 0, 0, so a point in the piece has the same place in the bitmap file and
    // the two can be compared directly.
    EXPECT_EQ(groupRowPixel, BmpPixel(skin / "debug_button.bmp", 80, 16));
    EXPECT_FALSE(openRowCut) << "0,26,179,52 lies below it";
    EXPECT_EQ(shipped.groupHeight, 26);
    EXPECT_EQ(shipped.templateHeight, 44);
    EXPECT_EQ(shipped.selected, 0x92D6FFu);
    EXPECT_EQ(shipped.iconSize.cx, 48);
}

TEST_F(TitleTemplateList, ASkinWithItsOwnListKeysChangesTheRowsDrawn)
{
    const fs::path skin = tev::test::SourceDir() + "/resources/skin/zqgui.4.0/";
    // The closed row is cut from inside the button's face and the open one from the single column
    // at its left edge. The two states then have colours that can be told apart on screen.
    OverlayShippedLayout(
        "[initialization]\nzqtlc_preset_heightgroup=30\nzqtlc_preset_heighttitle=50\n"
        "zqtlc_preset_textcolortitleselected=0x00FF00\nzqtlc_preset_iconsize=0,0,40,30\n"
        // The face of the standard button closed, its frame open.
        "[IDC_TTL_PRESETS]\npreset=10,12,150,22\npresetBorder=0,0,0,0\n"
        "presetExp=0,0,1,24\npresetExpBorder=0,0,0,0\n");
    const COLORREF face = BmpPixel(skin / "debug_button.bmp", 80, 16);
    const COLORREF frame = BmpPixel(skin / "debug_button.bmp", 80, 0);
    // If the two colours were equal, the test could not tell an open row from a closed one.
    ASSERT_NE(face, frame);
    int groupHeight = 0, templateHeight = 0;
    BITMAP picture{};
    COLORREF selectedRow = 0, closedRow = 0, openRow = 0;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        CZQTreeListBase* list = d.TemplateList();
        HTLITEM group = list->GetRootItem();
        HTLITEM entry = list->GetChildItem(group);
        list->Expand(group, TLE_COLLAPSE);
        // Shared with rowPixel, which leaves the rectangle of the row it looked at here. The
        // heights are taken from it after the call, so they belong to the row measured last.
        RECT r{};
        // Left of the group's name; at the foot of a template's row.
        const auto rowPixel = [&](HTLITEM item, bool foot) {
            ::RedrawWindow(d.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            Pump();
            list->GetItemRect(item, &r, 0);
            POINT at = foot ? POINT{r.right - 3, r.bottom - 2} : POINT{r.left + 10, r.top + 5};
            ::ClientToScreen(list->GetSafeHwnd(), &at);
            return ComposeScreen().ColorAt(at.x, at.y);
        };
        closedRow = rowPixel(group, false);
        groupHeight = r.bottom - r.top;
        list->Expand(group, TLE_EXPAND);
        openRow = rowPixel(group, false);
        list->SelectItem(entry);
        selectedRow = rowPixel(entry, true);
        templateHeight = r.bottom - r.top;
        if (const TemplatePictures* pictures = d.PicturesOfTemplateRow(entry))
            ::GetObject(pictures->selected, sizeof picture, &picture);
        Click(d, IDOK);
    }));
    EXPECT_EQ(groupHeight, 30);
    EXPECT_EQ(templateHeight, 50);
    EXPECT_EQ(picture.bmWidth, 40);
    EXPECT_EQ(picture.bmHeight, 30);
    EXPECT_EQ(selectedRow, RGB(0, 255, 0)) << std::hex << selectedRow;
    EXPECT_EQ(closedRow, face) << std::hex << closedRow << " " << face;
    EXPECT_EQ(openRow, frame) << std::hex << openRow << " " << frame;
}

// Under a track layout a template chosen moves the title to the track its
// kind of title keeps.
TEST_F(TitleTemplateList, UnderATrackLayoutATemplateTakesTheTitleToItsTrack)
{
    const std::string silver = (root / "Elegant/Silver.tfx").string();
    int32_t layoutTrack = -1, after = -1;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        // The layout applies to the whole program. It is set inside the script and put back before
        // OK, so closing the editor and the tests that follow run without it.
        SampleBase->sb_TrackLayoutType = 2;
        // Asked from the same function that the program uses, so the test does not fix a track
        // number of its own. The check after the edit makes sure that it is another track than the
        // title's.
        layoutTrack = GetDefaultTrackForFile(p, silver.c_str());
        EXPECT_TRUE(d.ApplyTemplate(silver));
        after = GetTrackIndexOfObject(p, first);
        SampleBase->sb_TrackLayoutType = 0;
        Click(d, IDOK);
    }));
    ASSERT_NE(layoutTrack, 0) << "the layout's title track is another";
    EXPECT_EQ(after, layoutTrack);
}

} // namespace

namespace {

// A click on "Colore..." picks a colour in the button, which the text then
// takes.
TEST_F(TitleEditorDialog, TheColourButtonPicksTheColourTheTextTakes)
{
    static COLORREF offered;
    offered = 1;
    // Takes the place of the colour dialog. The pointer carries the current colour in and the
    // chosen one out, and true means that the user confirmed.
    SetColorChooser([](CWnd*, COLORREF* colour, const char*) {
        offered = *colour;
        *colour = RGB(0, 160, 0);
        return true;
    });
    COLORREF shown = 0;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        RECT r{};
        ::GetClientRect(Item(d, IDC_TTL_COLOR), &r);
        // The middle of the button in its own coordinates. The press and release are sent as the
        // mouse would give them, because the choice begins in the button itself and not with a
        // command to the dialog.
        const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
        ::SendMessage(Item(d, IDC_TTL_COLOR), WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessage(Item(d, IDC_TTL_COLOR), WM_LBUTTONUP, 0, at);
        Pump();
        shown = d.ShownColour();
        Click(d, IDOK);
    }));
    // The chooser is shared by the program, so the real one is put back as soon as the editor has
    // closed.
    SetColorChooser(nullptr);
    EXPECT_EQ(offered, 0x0000FFu) << "the chooser opens on the text's colour";
    EXPECT_EQ(shown, RGB(0, 160, 0)) << "the text took the colour picked";
    EXPECT_GT(PixelsOfColour(first, RGB(0, 160, 0)), 300) << "and renders in it";
}

} // namespace

namespace {

// The faders' arrows step the text by a hundredth, clicks beside the thumb
// by a tenth, to the ends at most.
TEST_F(TitleEditorDialog, TheFadersArrowsAndPagesStepTheText)
{
    SetTitlePosX(first, 0.5);
    SetTitlePosY(first, 0.5);
    std::vector<double> xs, ys;
    PlayListEntry* object = first;
    EXPECT_TRUE(Edit(&object, [&](ScriptedEditor& d) {
        // Sends what a scroll bar sends its parent: the code, and the bar's handle by which the
        // dialog knows which fader moved.
        const auto scroll = [&](UINT message, int id, WORD code) {
            d.SendMessage(message, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(Item(d, id)));
        };
        // The horizontal fader starts at 500. A line right makes 510, so x is 0.49; a page left
        // makes 410, so x is 0.59; and the right end, 1000, gives 0.
        scroll(WM_HSCROLL, IDC_TTL_HORIZONTAL, SB_LINERIGHT);
        xs.push_back(GetTitlePosX(first));
        scroll(WM_HSCROLL, IDC_TTL_HORIZONTAL, SB_PAGELEFT);
        xs.push_back(GetTitlePosX(first));
        scroll(WM_HSCROLL, IDC_TTL_HORIZONTAL, SB_RIGHT);
        xs.push_back(GetTitlePosX(first));
        // The vertical fader goes from 500 to 600 and back to 590, so y is 0.4 and then 0.41.
        scroll(WM_VSCROLL, IDC_TTL_VERTICAL, SB_PAGEDOWN);
        ys.push_back(GetTitlePosY(first));
        scroll(WM_VSCROLL, IDC_TTL_VERTICAL, SB_LINEUP);
        ys.push_back(GetTitlePosY(first));
        // Twelve pages from 590 would reach 1790. The fader stops at 1000 and y at 0.
        for (int i = 0; i < 12; ++i)
            scroll(WM_VSCROLL, IDC_TTL_VERTICAL, SB_PAGEDOWN);
        ys.push_back(GetTitlePosY(first));
        Click(d, IDOK);
    }));
    // The horizontal fader holds 1 - x: a step right moves the text left.
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[0], 0.49, 0.006);
    EXPECT_NEAR(xs[1], 0.59, 0.006);
    EXPECT_NEAR(xs[2], 0.0, 0.006);
    // The vertical thumb stands where the title does: a step down moves it
    // down (y 0 is the bottom).
    ASSERT_EQ(ys.size(), 3u);
    EXPECT_NEAR(ys[0], 0.4, 0.006);
    EXPECT_NEAR(ys[1], 0.41, 0.006);
    EXPECT_NEAR(ys[2], 0.0, 0.006) << "no further than the end";
}

} // namespace
