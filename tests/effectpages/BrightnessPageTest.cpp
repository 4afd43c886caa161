// The brightness page in the effect area: its rows follow the object's
// values, a fader drag writes the value and takes one undo step at the
// release, and its own controls set tonal range, exposure and reset.
#include "EffectAreaFixture.h"

#include "core/StringTable.h"
#include "effectpages/BrightnessPage.h"
#include "effectpages/CopyTargets.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/Fader.h"
#include "gui/controls/Static.h"
#include "listeners/PictureServices.h"
#include "listeners/ProgramNotify.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "platform/user/ToolTips.h"
#include "views/RangeCursor.h"
#include "WindowScreenshot.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test starts with the page already open on the fixture's selected object. The helpers act on
// the page's real child windows, so a test covers the path from control to object values, undo
// count and redraw.
class BrightnessPageTest : public EffectAreaFixture {
protected:
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        // The object is selected before the page is added, so the page has to find it by itself.
        // The two assertions below end the setup if it did not, and the tests can then use page
        // and object without checking them.
        object->ple_Flags |= PLE_SELECTED;
        page = dynamic_cast<CEasyFxBrightnessPage*>(
            pages->Add(EXPLORER_TAB_EFFECTS, "IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE"));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetPageObject(), object);
    }
    // Looks a fader up by its control id among the page's rows and takes only one that has a
    // window. On a miss it records a failure and returns a windowless static fader, so the calling
    // expression can still dereference the result and the test runs on to report more.
    CZQ_Fader* Fader(int id)
    {
        for (const auto& row : page->GetRows())
            if (row.faderId == id && row.fader && row.fader->m_hWnd)
                return row.fader.get();
        ADD_FAILURE() << "no fader " << id;
        static CZQ_Fader none;
        return &none;
    }
    // The fader dragged through the positions, then released.
    void Drag(int id, std::initializer_list<long> positions)
    {
        CZQ_Fader* fader = Fader(id);
        ASSERT_NE(fader, nullptr);
        for (long position : positions)
            fader->SetPos(position, FALSE, TRUE);
        // The release goes straight to PreTranslateMessage and not through the message queue. Only
        // the window and the message are filled in, the rest stays zero. This is the step at which
        // a drag is expected to be committed, so a test that leaves it out would see moves without
        // an undo step.
        MSG release{};
        release.hwnd = fader->m_hWnd;
        release.message = WM_LBUTTONUP;
        page->PreTranslateMessage(&release);
    }
    CEasyFxBrightnessPage* page = nullptr;
};

TEST_F(BrightnessPageTest, TheRowsShowTheObjectsValues)
{
    EXPECT_EQ(page->GetRows().size(), 3u);
    EXPECT_EQ(Fader(IDC_EASYFX_BRT_BRTFADER)->GetPos(), 50);
    // 16383 is what position 75 stands for: 65535 * 75 / 100 is 49151, less 32768 gives 16383. The
    // way back gives 74.9996, so the page has to round to show 75. Writing the array tells the
    // page nothing, hence the call of UpdateControls.
    object->ple_FXValues[RFX_CONTRAST] = 16383;
    SFXSetActive(object, RFX_CONTRAST);
    page->UpdateControls();
    EXPECT_EQ(Fader(IDC_EASYFX_BRT_CONFADER)->GetPos(), 75);
    EXPECT_EQ(page->GetRows()[1].edit->GetIntValue(), 75);
    std::vector<int> ids;
    // The walk over the effect ids ends with -1. It yields four ids for three rows, as auto
    // exposure belongs to the page without having a fader row. The tone range, FX_GAMMA_TYPE, is
    // not among them.
    for (int id = page->GetFirstEffectId(); id != -1; id = page->GetNextEffectId(id))
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{RFX_BRIGHTNESS, RFX_CONTRAST, FX_BRIGHT_GAMMA, FX_COLOR_RED_AUTO_EXPOSURE}));
}

TEST_F(BrightnessPageTest, AFaderDragWritesTheValueAndTakesOneUndoStep)
{
    // Both counters are read before the drag and compared as differences, so steps taken during
    // the setup do not matter. Four moves and one release must add exactly one to each.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    const int32_t changes = builder->vip->pi_ChangeCount;
    Drag(IDC_EASYFX_BRT_BRTFADER, {55, 60, 70, 80});
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    EXPECT_EQ(builder->vip->pi_ChangeCount, changes + 1);
    EXPECT_TRUE(SFXIsActive(object, RFX_BRIGHTNESS));
    // Position 80 gives 65535 * 80 / 100 = 52428, less 32768 makes 19660. The centre of the scale,
    // 50, lies next to zero.
    EXPECT_EQ(object->ple_FXValues[RFX_BRIGHTNESS], 65535 * 80 / 100 - 32768);
    EXPECT_EQ(page->GetRows()[0].edit->GetIntValue(), 80);
}

TEST_F(BrightnessPageTest, ATypedValueIsClampedAndCommitted)
{
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    CEasyFxEditIntValue& edit = *page->GetRows()[2].edit;
    // The edit field reports a typed number by this message, with its window in WPARAM and the
    // value in LPARAM. 150 lies above the scale, so the fader stops at 100 and the object gets the
    // effect's maximum.
    page->SendMessage(WM_EASYFX_EDIT_VALUE, reinterpret_cast<WPARAM>(edit.m_hWnd), 150);
    EXPECT_EQ(Fader(IDC_EASYFX_BRT_GAMMAFADER)->GetPos(), 100);
    EXPECT_EQ(object->ple_FXValues[FX_BRIGHT_GAMMA], GetEffectMaximum(FX_BRIGHT_GAMMA));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    // The value it already has: nothing, no undo step.
    page->SendMessage(WM_EASYFX_EDIT_VALUE, reinterpret_cast<WPARAM>(edit.m_hWnd), 100);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
}

TEST_F(BrightnessPageTest, TheToneRangeListFollowsTheObject)
{
    CZQ_ComboBox* list = &page->GetToneRangeList();
    ASSERT_NE(list->m_hWnd, nullptr);
    // The qualified call asks the base class for the number of entries, whatever CZQ_ComboBox
    // itself declares under that name.
    EXPECT_EQ(list->CComboBox::GetCount(), 4);
    // The entries are not in the order of their values: 7, 50, 34 and 18 stand at 0 to 3. The
    // sequence here changes the entry at every step, so a list that was not refreshed would fail.
    for (auto [value, entry] : {std::pair{34, 2}, {7, 0}, {18, 3}, {50, 1}}) {
        object->ple_FXValues[FX_GAMMA_TYPE] = value;
        page->UpdateControls();
        EXPECT_EQ(list->GetCurSel(), entry) << value;
    }
    // The user's choice in the list reaches the page as its selection change.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    // Setting the selection by code sends no CBN_SELCHANGE, so the test sends the notification
    // itself. The loop left the object at 50, which makes entry 2 with its value 34 a real change.
    list->SetCurSel(2);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_BRT_TONERANGE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(list->m_hWnd));
    EXPECT_EQ(object->ple_FXValues[FX_GAMMA_TYPE], 34);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
}

TEST_F(BrightnessPageTest, AutoExposureReplacesAutoColour)
{
    // All three colour channels start with an active automatic value of 1. The red effect id
    // serves both automatics and its value tells them apart, so switching exposure on must
    // overwrite red and deactivate green and blue.
    for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR}) {
        SFXSetActive(object, id);
        SFXSetValue(object, id, 1, false);
    }
    // CheckDlgButton only sets the box and sends no click, so the handler is called by hand. It
    // has to find the new state in the box, therefore the box is set first.
    page->CheckDlgButton(IDC_EASYFX_BRT_AUTOEXPOSURE, BST_CHECKED);
    page->OnAutoExposure();
    EXPECT_TRUE(SFXIsActive(object, FX_COLOR_RED_AUTO_EXPOSURE));
    EXPECT_EQ(object->ple_FXValues[FX_COLOR_RED_AUTO_EXPOSURE], AUTO_EXPOSURE_ON);
    EXPECT_FALSE(SFXIsActive(object, FX_COLOR_GREEN_AUTO_COLOR));
    EXPECT_FALSE(SFXIsActive(object, FX_COLOR_BLUE_AUTO_COLOR));
    EXPECT_TRUE(page->IsDlgButtonChecked(IDC_EASYFX_BRT_AUTOEXPOSURE));
    page->CheckDlgButton(IDC_EASYFX_BRT_AUTOEXPOSURE, BST_UNCHECKED);
    page->OnAutoExposure();
    // Switching off clears red to 0 and does not bring the earlier auto colour back: green stays
    // inactive.
    EXPECT_FALSE(SFXIsActive(object, FX_COLOR_RED_AUTO_EXPOSURE));
    EXPECT_EQ(object->ple_FXValues[FX_COLOR_RED_AUTO_EXPOSURE], 0);
    EXPECT_FALSE(SFXIsActive(object, FX_COLOR_GREEN_AUTO_COLOR));
}

TEST_F(BrightnessPageTest, ResetBringsTheDefaultsAndKeepsTheToneRange)
{
    Drag(IDC_EASYFX_BRT_CONFADER, {90});
    // The tone range is set to a value of its own before the reset, so that keeping it can be told
    // from the page's other values going back to their defaults.
    object->ple_FXValues[FX_GAMMA_TYPE] = 50;
    page->OnReset();
    EXPECT_FALSE(SFXIsActive(object, RFX_CONTRAST));
    EXPECT_EQ(object->ple_FXValues[RFX_CONTRAST], GetEffectDefaultValue(RFX_CONTRAST, 0));
    EXPECT_EQ(object->ple_FXValues[FX_GAMMA_TYPE], 50);
    EXPECT_EQ(Fader(IDC_EASYFX_BRT_CONFADER)->GetPos(), 50);
}

// Collects the calls of the hook below in their order. It lives longer than a single test, so it
// has to be emptied before it is used.
std::vector<std::pair<PlayListEntry*, int>> g_framesDropped;
void RecordFramesDropped(PlayListEntry* object, int level) { g_framesDropped.emplace_back(object, level); }

TEST_F(BrightnessPageTest, ApplyToAllReachesOnlyVideoAndPictureObjectsInItsOwnUndoStep)
{
    // One object for each case: a selected picture that must take the values, a selected title and
    // a selected audio object that must not, and a video object that would qualify but is not
    // selected.
    PlayListEntry* picture = builder->Add(1, 0, 48000, MF_PICTURE);
    PlayListEntry* title = builder->Add(1, 50000, 60000, MF_TITLE);
    PlayListEntry* audio = builder->Add(1, 70000, 80000, MF_TRACK_L);
    PlayListEntry* unselected = builder->Add(1, 90000, 100000, MF_VIDEO);
    for (PlayListEntry* o : {picture, title, audio})
        o->ple_Flags |= PLE_SELECTED;
    Drag(IDC_EASYFX_BRT_BRTFADER, {70});
    object->ple_FXValues[FX_GAMMA_TYPE] = 18;
    // Read after the drag, which took an undo step of its own. The difference checked later is
    // then the step of the copy alone.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    g_framesDropped.clear();
    GetPictureServices().InvalidateObjectFrameCache = &RecordFramesDropped;
    ASSERT_TRUE(page->ApplyToAllObjects(true));
    GetPictureServices().InvalidateObjectFrameCache = nullptr;
    // Calling back() on an empty vector is undefined, so the test ends here if no frames were
    // dropped. Only the last call is checked for the page's level, while the loop after it checks
    // the object of every call.
    ASSERT_FALSE(g_framesDropped.empty());
    EXPECT_EQ(g_framesDropped.back(), std::make_pair(picture, page->GetFrameCacheLevel()))
        << "the target's frames go at the page's level";
    for (const auto& [dropped, level] : g_framesDropped)
        EXPECT_EQ(dropped, picture) << "only the target's frames";
    EXPECT_NE(page->GetFrameCacheLevel(), FRAME_CACHE_EFFECTS_CHANGED) << "the page keeps more than other changes";
    EXPECT_EQ(picture->ple_FXValues[RFX_BRIGHTNESS], object->ple_FXValues[RFX_BRIGHTNESS]);
    EXPECT_TRUE(SFXIsActive(picture, RFX_BRIGHTNESS));
    EXPECT_EQ(picture->ple_FXValues[FX_GAMMA_TYPE], 18);
    for (PlayListEntry* untouched : {title, audio, unselected})
        EXPECT_FALSE(SFXIsActive(untouched, RFX_BRIGHTNESS));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    // Undo takes the copy back alone: the page's object keeps its value.
    const int64_t pictureId = picture->ple_ID, ownId = object->ple_ID;
    // The ids were noted before the undo and the objects are looked up again by them, so no
    // pointer from before is relied on. Had the copy shared the drag's undo step, the page's own
    // object would lose its brightness here too.
    UndoProjekt(builder->vip);
    PlayListEntry* restored = FindObjectById(builder->vip, pictureId);
    ASSERT_NE(restored, nullptr);
    EXPECT_FALSE(SFXIsActive(restored, RFX_BRIGHTNESS));
    PlayListEntry* own = FindObjectById(builder->vip, ownId);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(SFXIsActive(own, RFX_BRIGHTNESS));
}

TEST_F(BrightnessPageTest, AnAudioObjectHidesTheRowsAndShowsTheDefaults)
{
    // Moves the fader away from the centre first, so that the 50 expected below must come from the
    // defaults and cannot be left over from the previous object.
    Drag(IDC_EASYFX_BRT_BRTFADER, {70});
    PlayListEntry* audio = builder->Add(1, 200000, 248000, MF_TRACK_L);
    object->ple_Flags &= ~PLE_SELECTED;
    audio->ple_Flags |= PLE_SELECTED;
    // Changing the selection flags is a plain write to memory. The page learns of its new object
    // by this event, so the flags must be set before it is sent.
    NotifyObjectEvent(builder->vip, audio, ObjectEvent::CurrentChanged);
    EXPECT_FALSE(Fader(IDC_EASYFX_BRT_BRTFADER)->IsWindowVisible());
    EXPECT_EQ(Fader(IDC_EASYFX_BRT_BRTFADER)->GetPos(), 50);
    EXPECT_FALSE(page->HasSelectedItem());
}

TEST_F(BrightnessPageTest, ClickingALabelSelectsItsRowAlone)
{
    ClickOnControl(*page, IDC_EASYFX_BRT_CONLABEL);
    EXPECT_TRUE(page->GetDlgItem(IDC_EASYFX_BRT_CONFRAME)->IsWindowVisible());
    EXPECT_FALSE(page->GetDlgItem(IDC_EASYFX_BRT_BRTFRAME)->IsWindowVisible());
    ClickOnControl(*page, IDC_EASYFX_BRT_BRTLABEL);
    EXPECT_FALSE(page->GetDlgItem(IDC_EASYFX_BRT_CONFRAME)->IsWindowVisible());
    EXPECT_TRUE(page->GetDlgItem(IDC_EASYFX_BRT_BRTFRAME)->IsWindowVisible());
    // Key frames go to the selected row at the cursor.
    SetPlayCursorPos(builder->vip, 60000, -1, 0);
    Drag(IDC_EASYFX_BRT_BRTFADER, {65});
    ASSERT_TRUE(page->InsertKeysAtPosition(0));
    EXPECT_NE(GetRubberCurve(object, RFX_BRIGHTNESS, false), nullptr);
    EXPECT_EQ(GetRubberCurve(object, RFX_CONTRAST, false), nullptr);
}

} // namespace

namespace {

// The fader's pixels on the composed screen.
std::vector<COLORREF> FaderPixels(HWND fader)
{
    // Waiting messages are handled first, so that pending paints reach the screen before it is
    // composed. The pixels are then copied out row by row, with right and bottom excluded, and an
    // earlier result stays as it was when the screen is composed again.
    PumpWindowMessages();
    RECT r;
    GetWindowRect(fader, &r);
    const ScreenImage& screen = ComposeScreen();
    std::vector<COLORREF> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            pixels.push_back(screen.ColorAt(x, y));
    return pixels;
}

TEST_F(BrightnessPageTest, TheDraggedFaderShowsItsNewPosition)
{
    HWND fader = Fader(IDC_EASYFX_BRT_BRTFADER)->m_hWnd;
    const std::vector<COLORREF> before = FaderPixels(fader);
    Drag(IDC_EASYFX_BRT_BRTFADER, {60, 80, 95});
    const std::vector<COLORREF> after = FaderPixels(fader);
    SaveWindowScreenshot(page->m_hWnd, "brightness_page");
    // Vectors of different length are always unequal, so a resized fader would pass the comparison
    // below without having been redrawn. Equal sizes make the comparison one of pixels.
    ASSERT_EQ(before.size(), after.size());
    EXPECT_NE(before, after);
}

} // namespace

TEST_F(BrightnessPageTest, ControlsWithoutATextOfTheirOwnHaveNoTip)
{
    // The text starts as something other than empty, so the first check shows that the page clears
    // it and does not just leave it alone.
    CString tip = "stale";
    page->GetToolTipText(tip, IDC_EASYFX_BRT_BRTFADER);
    EXPECT_STREQ(tip, "");
    page->GetToolTipText(tip, IDC_EASYFX_BRT_BRTEDIT);
    EXPECT_STREQ(tip, "");
    page->GetToolTipText(tip, IDC_EASYFX_BRT_RESET);
    EXPECT_STREQ(tip, "Ripristina le impostazioni di questa pagina del dialogo e cancella il processo temporale.");
    // The hint's free control id is no text's number: the mouse on it shows
    // no tip (it showed the program's name).
    CZQ_Static* hint = page->GetHintWindow();
    ASSERT_NE(hint, nullptr);
    // Makes sure the string table really has a text under the hint's control id. Without one the
    // tip would be empty in any case and the checks below would prove nothing.
    ASSERT_NE(StringTableText(UINT(::GetDlgCtrlID(hint->m_hWnd))), "");
    NMTTDISPINFO info{};
    info.hdr.code = TTN_NEEDTEXT;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(hint->m_hWnd);
    // With this flag idFrom holds a window handle and not a control id, so the page has to get the
    // id from the window. The structure starts zeroed, and lpszText stays null unless the page
    // fills it in.
    info.uFlags = TTF_IDISHWND;
    EXPECT_FALSE(page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(info.lpszText, nullptr);
}
