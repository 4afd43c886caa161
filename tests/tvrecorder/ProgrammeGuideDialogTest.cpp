// The rules of the guide's windows without a recorder: where the windows
// go, what a programme's recording is named and timed, the days' lists of
// programmes, the checks of the timer entry editor and the options' bits.
#include "DialogScripts.h"
#include "DialogSteps.h"
#include "GuideFolderTest.h"
#include "IdleTuner.h"
#include "InstalledSkin.h"
#include "ScopedTimeZone.h"
#include "TestSupport.h"
#include "WindowScreenshot.h"

#include "core/StringTable.h"
#include "platform/user/Compositor.h"
#include "platform/user/Input.h"
#include "shell/LocalTimeTexts.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/ProgrammeGuideEvent.h"
#include "tvrecorder/EPGDlg.h"
#include "tvrecorder/EPGRecordDialogs.h"
#include "tvrecorder/ProgrammeGuideData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// The rule checked here: left of the parent if the whole dialog fits, else right of it, else the
// side with more room, pushed back inside the screen.
TEST(ProgrammeGuidePlacement, TheGuideGoesWhereItsParentLeavesRoomAndStaysOnTheScreen)
{
    // With a 760 wide dialog, a parent at 800 leaves 800 - 760 = 40 on the left. A parent ending
    // at 1800 leaves 120 on the right, so the dialog is pushed back to 1920 - 760 = 1160. A top of
    // 900 becomes 1080 - 540 = 540.
    const RECT screen{0, 0, 1920, 1080};
    const SIZE dialog{760, 540};
    struct Case {
        RECT parent;
        LONG left, top;
        const char* why;
    } cases[] = {
        {{800, 100, 1500, 700}, 40, 100, "room on the left"},
        {{100, 100, 800, 700}, 800, 100, "too little on the left, room on the right"},
        {{100, 100, 1800, 700}, 1160, 100, "room on neither side, more on the right: right, shifted back"},
        {{600, 100, 1800, 700}, 0, 100, "room on neither side, more on the left: left, shifted back"},
        {{800, 900, 1500, 1000}, 40, 540, "the bottom kept on the screen"},
    };
    for (const Case& c : cases) {
        const RECT placed = PlaceBesideParent(c.parent, dialog, screen);
        EXPECT_EQ(placed.left, c.left) << c.why;
        EXPECT_EQ(placed.top, c.top) << c.why;
        // Shifting must move the window without shrinking it, so the size is checked in every
        // case.
        EXPECT_EQ(placed.right - placed.left, dialog.cx) << c.why;
        EXPECT_EQ(placed.bottom - placed.top, dialog.cy) << c.why;
    }
    // The editor prefers the left of the list.
    EXPECT_EQ(PlaceBesideList({800, 100, 1500, 700}, {460, 330}, screen).left, 340);
    // 300 on the left is less than the 460 needed, while 1920 - 1000 = 920 on the right is enough.
    EXPECT_EQ(PlaceBesideList({300, 100, 1000, 700}, {460, 330}, screen).left, 1000);
    // Neither 100 on the left nor 220 on the right holds 460, so the wider side wins and the
    // window is shifted back to 1920 - 460 = 1460.
    EXPECT_EQ(PlaceBesideList({100, 100, 1700, 700}, {460, 330}, screen).left, 1460) << "right has more room";
}

// Gives each test an empty recording list and a fresh folder, so a name counts as taken only if
// the test itself took it.
class ProgrammeRecordingTest : public InstalledProgramTest {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        // The list lives strictly inside the base fixture's span: created after its SetUp and, in
        // TearDown, released before it.
        owned = std::make_unique<CExtRecCtrl>();
    }
    void TearDown() override
    {
        owned.reset();
        InstalledProgramTest::TearDown();
    }
    // CTime is built from local time, so a fixed zone keeps the expected hours and names the same
    // on every machine. As the first member here it is in force before the later members are
    // built.
    ScopedTimeZone zone{"UTC0"};
    TempDir dir;
    std::unique_ptr<CExtRecCtrl> owned;
    // The pointer's constness does not reach the list, so const helpers and tests can still insert
    // entries through this.
    CExtRecCtrl& List() const { return *owned; }
    std::string Folder() const { return dir.Path().string(); }
    // Builds the path without creating a file. A test that needs the name taken on disk writes the
    // file itself.
    std::string Named(const char* name) const { return (dir.Path() / name).string(); }
};

TEST_F(ProgrammeRecordingTest, CorrectionsWidenTheProgrammesTime)
{
    TZQEvent event;
    event.tStart = CTime(2026, 3, 29, 20, 15, 0);
    event.tEnd = CTime(2026, 3, 29, 21, 0, 0);
    CTime start, end;
    // The two numbers are minutes, the first taken off the start and the second added to the end:
    // 20:15 to 21:00 becomes 20:13 to 21:05.
    GuideRecordingTimes(event, 2, 5, &start, &end);
    EXPECT_EQ(start, CTime(2026, 3, 29, 20, 13, 0));
    EXPECT_EQ(end, CTime(2026, 3, 29, 21, 5, 0));
}

TEST_F(ProgrammeRecordingTest, TheFileIsTheTitleAsMpgUnlessTakenThenTheListsUniqueName)
{
    // The start matters only when the plain name is taken; it then supplies the suffix
    // 29-03-2026_20ore15-00.
    const CTime start(2026, 3, 29, 20, 15, 0);
    EXPECT_EQ(GuideRecordingFileName(List(), Folder(), "Telegiornale", start), Named("Telegiornale.MPG"));
    // The extension has to be appended. Replacing what follows the last dot would turn this title
    // into "Dr.MPG".
    EXPECT_EQ(GuideRecordingFileName(List(), Folder(), "Dr. House", start), Named("Dr. House.MPG"))
        << "the dot is part of the title";
    // A title is one name inside the folder.
    EXPECT_EQ(GuideRecordingFileName(List(), Folder(), "../../etc/passwd", start), Named("....etcpasswd.MPG"));
    // An empty result means that no file name can be made: the title is empty or names a folder
    // instead of a file.
    EXPECT_EQ(GuideRecordingFileName(List(), Folder(), "..", start), "");
    EXPECT_EQ(GuideRecordingFileName(List(), Folder(), "", start), "");

    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next line asks for a name. Film.MPG itself is free here: the .ZQV file alone takes the
    // title, and the unique name keeps .ZQV.
    std::ofstream(Named("Film.ZQV")) << "x";
    EXPECT_EQ(GuideRecordingFileName(List(), Folder(), "Film", start), Named("Film29-03-2026_20ore15-00.ZQV"))
        << "an existing .ZQV file: the unique name of its .ZQV name";
    std::ofstream(Named("Sport.MPG")) << "x";
    EXPECT_EQ(GuideRecordingFileName(List(), Folder(), "Sport", start), Named("Sport29-03-2026_20ore15-00.MPG"));
    // No Meteo.MPG exists on disk, so this clash can come only from the list: a name is taken as
    // soon as another entry is due to record into it.
    auto* other = new struct_ExtendedRecordList;
    other->pStartTime = start;
    other->pszFileName = Named("Meteo.MPG");
    List().InsertEntry(other);
    EXPECT_EQ(GuideRecordingFileName(List(), Folder(), "Meteo", start), Named("Meteo29-03-2026_20ore15-00.MPG"))
        << "another entry records into the name";
}

TEST(ProgrammeGuideTexts, RepetitionsAndDatesReadAsTheUserKnowsThem)
{
    ScopedTimeZone zone{"UTC0"};
    // The last pair is outside the known values 0 to 5 and must read like 0, a single recording.
    const std::pair<int, const char*> repeats[] = {{0, "Una volta"},   {1, "giornaliera"}, {2, "giorni feriali"},
                                                   {3, "settimanale"}, {4, "mensile"},     {5, "annuale"},
                                                   {9, "Una volta"}};
    for (const auto& [repeat, text] : repeats)
        EXPECT_EQ(RecordingRepeatText(repeat), text) << repeat;
    // The day in the user's short day names: a Monday and a Sunday.
    EXPECT_EQ(FormatRecordingDate(CTime(2029, 3, 5, 10, 0, 0)), LocaleDayName(0, true) + ", 05.03.");
    // Day names count from Monday as 0 to Sunday as 6, and both day and month are written with two
    // digits.
    EXPECT_EQ(FormatRecordingDate(CTime(2029, 3, 11, 10, 0, 0)), LocaleDayName(6, true) + ", 11.03.");
    // Without this check the two comparisons above would also pass if the day names were empty on
    // both sides.
    EXPECT_FALSE(LocaleDayName(0, true).empty());
    // Reading stops at the first character that is not a digit, and no leading digit gives 0. A
    // minus sign is not a digit, so "-3" gives 0 and not a negative number.
    const std::pair<const char*, int> numbers[] = {{"12", 12}, {"07x", 7}, {"", 0}, {"-3", 0}, {"x5", 0}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(LeadingDigits(text), value) << text;
}

// The first three arguments stand for the bits 0x2, 0x4 and 0x8. The last two of these exclude
// each other, and the fourth argument settles which stays when both are set: true keeps 0x8, false
// keeps 0x4.
TEST(ProgrammeGuideOptions, AtMostOneUpdateSourceAndOnlyTheThreeBits)
{
    EXPECT_EQ(SuspendModeOf(true, false, false, false), 0x2);
    EXPECT_EQ(SuspendModeOf(false, true, false, false), 0x4);
    EXPECT_EQ(SuspendModeOf(false, true, true, true), 0x8) << "the box clicked last stays";
    // The first bit is independent of the choice between the sources: 0x2 | 0x4 = 0x6, with 0x8
    // dropped.
    EXPECT_EQ(SuspendModeOf(true, true, true, false), 0x6);
    EXPECT_EQ(SuspendModeOf(false, false, true, false), 0x8) << "one source alone stays, whichever came last";
    EXPECT_EQ(SuspendModeOf(false, true, false, true), 0x4);
    EXPECT_EQ(SuspendModeOf(false, false, false, false), 0);
}

// Builds on one set of fields that passes every check, so a test changes just what it is about.
class ManualEntryTest : public ProgrammeRecordingTest {
protected:
    // An entry from 22:00 to 23:30 with a channel and a file name without extension. Fields added
    // to the checks need a valid value here, or every test built on it is refused for the wrong
    // reason.
    ManualEntryFields Valid() const
    {
        ManualEntryFields f;
        f.title = "Film";
        f.path = Named("Film");
        f.startHour = "22", f.startMinute = "00", f.endHour = "23", f.endMinute = "30";
        // Noon is just a carrier for the day; the hour and minute texts give the time, so the
        // stored start is 22:00.
        f.startDate = f.endDate = CTime(2026, 3, 29, 12, 0, 0);
        f.hasChannel = true;
        f.channelKey = 0x10005;
        f.channelName = "Rete Uno";
        return f;
    }
    // Two hours before the valid start, which leaves room for a start in the past. The base
    // class's zone is already set when this is built.
    const CTime now{2026, 3, 29, 20, 0, 0};
};

TEST_F(ManualEntryTest, EachRefusalHasItsMessageAndLeavesTheEntryAlone)
{
    auto* taken = new struct_ExtendedRecordList;
    // Stored with its extension, while the case below asks for "Taken" without one. The clash is
    // found only if .ZQV is added before the names are compared.
    taken->pszFileName = Named("Taken.ZQV");
    List().InsertEntry(taken);
    // The lambdas capture nothing, so that they convert to plain function pointers; the test's
    // folder therefore comes in as an argument.
    struct Case {
        void (*change)(ManualEntryFields&, const std::string& folder);
        UINT message;
    } cases[] = {
        {[](ManualEntryFields& f, const std::string&) { f.title.clear(); }, 4274},
        {[](ManualEntryFields& f, const std::string& d) { f.path = d + "/nowhere/Film"; }, 4943},
        {[](ManualEntryFields& f, const std::string& d) { f.path = d + "/Fi*lm"; }, 4943},
        {[](ManualEntryFields& f, const std::string&) { f.path.clear(); }, 4275},
        {[](ManualEntryFields& f, const std::string& d) { f.path = d + "/Taken"; }, 4944},
        {[](ManualEntryFields& f, const std::string&) { f.hasChannel = false; }, 4280},
        {[](ManualEntryFields& f, const std::string&) { f.endHour = "21"; }, 4278},
        {[](ManualEntryFields& f, const std::string&) { f.endHour = "22", f.endMinute = "00"; }, 4278},
        {[](ManualEntryFields& f, const std::string&) { f.startHour = "19", f.endHour = "21"; }, 4279},
    };
    // Every case starts from fresh valid fields, so its message can come only from its one change.
    // The end "21" gives 21:30, before the 22:00 start; an end equal to the start is refused too;
    // a start at 19:00 lies before now although its end does not.
    for (const Case& c : cases) {
        ManualEntryFields f = Valid();
        c.change(f, Folder());
        struct_ExtendedRecordList entry;
        // A marker that must survive: a refusal may not leave a half-filled entry behind, so
        // neither title nor start may be written before all checks have passed.
        entry.pszTitle = "before";
        EXPECT_EQ(ValidateManualEntry(f, &List(), nullptr, now, &entry), c.message) << StringTableText(c.message);
        EXPECT_EQ(entry.pszTitle, "before");
        EXPECT_FALSE(entry.pStartTime);
    }
    // The entry that records into the file may keep it.
    ManualEntryFields f = Valid();
    // The same path was refused with 4944 above. Passing the entry that owns it as the edited one
    // is the whole difference, and 0 means accepted.
    f.path = Named("Taken");
    struct_ExtendedRecordList stored;
    EXPECT_EQ(ValidateManualEntry(f, &List(), taken, now, &stored), 0u);
}

TEST_F(ManualEntryTest, AStoredEntryGetsItsTimesAcrossMidnightAndAZqvFile)
{
    ManualEntryFields f = Valid();
    // 01:00 lies before 22:00 on the same day, so the end's date has to move as well; the check
    // itself takes the dates as given.
    f.endHour = "01", f.endMinute = "00";
    f.endDate = f.startDate + CTimeSpan(86400); // the start's date picked moves the end a day on
    f.timeshift = true;
    f.repeat = REPEAT_WEEKLY;
    struct_ExtendedRecordList entry;
    // An assertion, not an expectation, because the times dereferenced below are set only when the
    // entry is accepted.
    ASSERT_EQ(ValidateManualEntry(f, &List(), nullptr, now, &entry), 0u);
    EXPECT_EQ(*entry.pStartTime, CTime(2026, 3, 29, 22, 0, 0));
    EXPECT_EQ(*entry.pEndTime, CTime(2026, 3, 30, 1, 0, 0));
    EXPECT_EQ(entry.pszFileName, Named("Film.ZQV"));
    EXPECT_EQ(entry.nRepeat, REPEAT_WEEKLY);
    // Masked, so other flags may be set beside this one.
    EXPECT_EQ(entry.dwFlags & RECF_TIMESHIFT, RECF_TIMESHIFT);
    EXPECT_STREQ(entry.szChannelName, "Rete Uno");
    EXPECT_EQ(entry.nChannelKey, 0x10005);

    f = Valid();
    f.path = Named("Film.MPG");
    // The minutes are added as a duration, not checked against 59: 23:00 plus 75 minutes is 00:15
    // on the next day.
    f.endHour = "23", f.endMinute = "75"; // 75 minutes run into the next hour
    ASSERT_EQ(ValidateManualEntry(f, &List(), nullptr, now, &entry), 0u);
    EXPECT_EQ(entry.pszFileName, Named("Film.MPG")) << "an extension stays";
    EXPECT_EQ(*entry.pEndTime, CTime(2026, 3, 30, 0, 15, 0));
}

// The recording options opened with the real skin: the two labels of the
// time corrections keep their texts on the skinned face.
TEST_F(ManualEntryTest, TheRecordingOptionsShowTheirLabelsOnTheSkin)
{
    // Skin and control classes come before DoModal, which creates the controls that are drawn with
    // them.
    InstalledSkin::LinkSkin(SourceDir() + "/resources/skin", Root("prog/Bitmaps"));
    RegisterSkinnedControlClasses();
    CAdvancedRecordOptions options(nullptr);
    // DoModal blocks until the dialog ends, so the checks are handed over beforehand and run while
    // it is open.
    DialogSteps steps("Opzione registrazione", {[&](HWND dialog) {
                          EXPECT_EQ(DlgItemText(dialog, IDC_ARO_START_LABEL), "Avvio registrazione (min):");
                          EXPECT_EQ(DlgItemText(dialog, IDC_ARO_END_LABEL), "Fine registrazione: (min):");
                          // On the screen whatever an earlier test left the screen or the main window.
                          SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                          // Paints the dialog and its children at once; the pixels read below
                          // would otherwise depend on paint messages still waiting.
                          RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                          SaveWindowScreenshot(dialog, "recording-options");
                          // Each label shows ink of its own on the face.
                          for (int id : {IDC_ARO_START_LABEL, IDC_ARO_END_LABEL}) {
                              RECT r{};
                              GetWindowRect(GetDlgItem(dialog, id), &r);
                              const ScreenImage& screen = ComposeScreen();
                              const RECT shown{0, 0, screen.width, screen.height};
                              IntersectRect(&r, &r, &shown); // only what lies on the screen is read
                              // The top right corner serves as the sample of the bare face, so the
                              // label's text must not reach it.
                              const COLORREF face = screen.ColorAt(r.right - 2, r.top + 1);
                              // Counts the pixels that differ from the face. A label with the
                              // right text but nothing drawn would pass the text checks above and
                              // fail here.
                              int ink = 0;
                              for (int y = r.top; y < r.bottom; ++y)
                                  for (int x = r.left; x < r.right; ++x)
                                      ink += screen.ColorAt(x, y) != face;
                              EXPECT_GT(ink, 40) << id;
                          }
                          // Posted, not sent, so this step returns before the dialog handles the
                          // cancel and closes.
                          PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                      }});
    options.DoModal();
    // Proves that the step ran; a dialog that never opened would otherwise skip all its checks
    // unnoticed.
    EXPECT_EQ(steps.opened, 1);
}

// Where a shown calendar marks its selected day on the composed screen: the
// rows with a few pixels of the mark's colour (the rule under the weekdays,
// in the colour of an unfocused mark, spans the width).
RECT MarkedDayBox(HWND calendar)
{
    RECT r{};
    GetWindowRect(calendar, &r);
    const ScreenImage& screen = ComposeScreen();
    // The mark's colour follows the focus, so the calendar must have been painted with the focus
    // it has now.
    const COLORREF mark = GetFocus() == calendar ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNSHADOW);
    // Starts inside out, so that the first matching row sets all edges. If no row matches, width
    // and height stay zero or negative, which the caller tests for.
    RECT box{r.right, r.bottom, r.left, r.top};
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, screen.height); ++y) {
        int left = r.right, right = r.left;
        for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, screen.width); ++x)
            if (screen.ColorAt(x, y) == mark)
                left = std::min(left, x), right = x + 1;
        // A day's cell is about a seventh of the width, so a run of half the width or more is the
        // rule and not the mark. A row without a match has right before left and drops out too.
        if (right > left && right - left < (r.right - r.left) / 2) {
            box.left = std::min<LONG>(box.left, left), box.right = std::max<LONG>(box.right, right);
            box.top = std::min<LONG>(box.top, y), box.bottom = y + 1;
        }
    }
    return box;
}

TEST_F(ManualEntryTest, TheDateButtonsOpenOneCalendarAtATimeAndAPickedStartTakesTheEndAlong)
{
    InstalledSkin::LinkSkin(SourceDir() + "/resources/skin", Root("prog/Bitmaps"));
    RegisterSkinnedControlClasses();
    struct_ExtendedRecordList entry;
    entry.pStartTime = CTime(2026, 3, 29, 22, 0, 0);
    entry.pEndTime = CTime(2026, 3, 29, 23, 30, 0);
    entry.pszTitle = "Film";
    CEPGManualEditDlg editor(&entry, nullptr);
    // Filled while the dialog's controls exist and compared after it has closed.
    ManualEntryFields picked, crossing;
    DialogSteps steps(
        "Modifica", {[&](HWND dialog) {
            HWND start = GetDlgItem(dialog, IDC_EPGM_START_CALENDAR), end = GetDlgItem(dialog, IDC_EPGM_END_CALENDAR);
            HWND title = GetDlgItem(dialog, IDC_EPGM_TITLE);
            // Sends the notification a click would cause without touching the button itself, so
            // the checked state seen below is the dialog's own doing. Being sent, it is fully
            // handled on return.
            const auto press = [&](int button) {
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(dialog, button)));
            };
            // Typed keys go where the focus is.
            const auto type = [](std::initializer_list<UINT> vks) {
                for (const UINT vk : vks) {
                    InjectKey(vk, true);
                    InjectKey(vk, false);
                }
                // Delivers the injected keys before the next line reads the dialog.
                PumpWindowMessages();
            };
            ASSERT_TRUE(start && end);
            EXPECT_EQ(DlgItemText(dialog, IDC_EPGM_CHANNEL_LABEL), "Canale:") << "the skinned labels keep their texts";
            EXPECT_EQ(DlgItemText(dialog, IDC_EPGM_FREE_SPACE_LABEL), "Spazio disponibile sul drive:");
            EXPECT_FALSE(IsWindowVisible(start) || IsWindowVisible(end));
            press(IDC_EPGM_SS_START);
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            SaveWindowScreenshot(dialog, "timer-entry-calendar");
            EXPECT_TRUE(IsWindowVisible(start));
            RECT button{}, under{};
            GetWindowRect(GetDlgItem(dialog, IDC_EPGM_SS_START), &button);
            GetWindowRect(start, &under);
            EXPECT_EQ(under.left, button.left) << "the calendar opens under its button";
            EXPECT_EQ(under.top, button.bottom + 2);
            EXPECT_FALSE(IsWindowVisible(title)) << "the calendar covers the title";
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_EPGM_SS_START), UINT(BST_CHECKED));
            press(IDC_EPGM_SS_END);
            EXPECT_FALSE(IsWindowVisible(start)) << "one calendar at a time";
            EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_EPGM_SS_START), UINT(BST_UNCHECKED));
            EXPECT_TRUE(IsWindowVisible(end));
            // Client point 2, 2 is in the dialog's corner, away from the calendars.
            SendMessage(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            EXPECT_FALSE(IsWindowVisible(end)) << "a click on the dialog closes it";
            EXPECT_TRUE(IsWindowVisible(title));

            // Picked with the mouse on the screen: the lit day, Sunday 29 March, ends
            // the fifth row of a month whose weeks start on Monday; 31 March is two
            // cells on, in the next row.
            SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            press(IDC_EPGM_SS_START);
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            // The marked cell doubles as the measure for the click: its width and height are the
            // steps from day to day and from week to week.
            const RECT lit = MarkedDayBox(start);
            const int w = lit.right - lit.left, h = lit.bottom - lit.top;
            // Without a usable mark the click would land anywhere. The dialog is still cancelled,
            // since DoModal would not return otherwise.
            if (w <= 20 || h <= 10) {
                ADD_FAILURE() << "no day marked: " << w << "x" << h;
                PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return;
            }
            RECT shown{};
            GetWindowRect(start, &shown);
            EXPECT_GT(lit.top - shown.top, 4 * h) << "the month's band and four weeks lie above";
            EXPECT_LT(shown.right - lit.right, w) << "Sunday is the last column";
            // Five columns left of Sunday is Tuesday and one row down is the next week, so this
            // hits 31 March; the halves aim at the middle of the cell.
            ClickAt(lit.left - 5 * w + w / 2, lit.bottom + h / 2);
            EXPECT_FALSE(IsWindowVisible(start)) << "a picked day closes its calendar";
            EXPECT_EQ(DlgItemText(dialog, IDC_EPGM_SS_START), FormatRecordingDate(CTime(2026, 3, 31, 22, 0, 0)));
            EXPECT_EQ(DlgItemText(dialog, IDC_EPGM_SS_END), FormatRecordingDate(CTime(2026, 3, 31, 23, 30, 0)));
            // Read before the next steps change the fields again; start and end are both on 31
            // March here.
            picked = editor.ReadFields();

            // The minutes stay 30, so the end is 01:30 against a start at 22:00.
            SetDlgItemText(dialog, IDC_EPGM_HH_END, "01"); // now the end lies before the start on one day
            press(IDC_EPGM_SS_START);
            EXPECT_EQ(GetFocus(), start) << "the opened calendar takes the keys";
            // Down moves from 31 March to 7 April and Return picks it. With the end at 01:30 its
            // date must become 8 April, or the entry would end before it starts.
            type({VK_DOWN, VK_RETURN}); // a week on: 7 April
            crossing = editor.ReadFields();
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_EPGM_SS_START)) << "closed, its button has them again";
            // The end's calendar obeys the keys as well. The fields were read before this, so the
            // day picked here does not reach the comparisons below.
            press(IDC_EPGM_SS_END);
            type({VK_LEFT, VK_RETURN});
            EXPECT_FALSE(IsWindowVisible(end));
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }});
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
    EXPECT_EQ(picked.startDate.Format("%Y-%m-%d"), "2026-03-31");
    EXPECT_EQ(picked.endDate.Format("%Y-%m-%d"), "2026-03-31");
    EXPECT_EQ(crossing.startDate.Format("%Y-%m-%d"), "2026-04-07");
    EXPECT_EQ(crossing.endDate.Format("%Y-%m-%d"), "2026-04-08") << "an end before the start moves a day on";
}

// The guide on a store channel: a day lists, first, the programmes of the
// day before that start on its own date (before 05:00).
class GuideDayTest : public GuideFolderTest, public IGuideHost {
protected:
    void SetUp() override
    {
        GuideFolderTest::SetUp();
        TSettings settings;
        // The driver's name goes into a fixed array, so the copy is bounded by its size.
        std::snprintf(settings.videoDriver, sizeof settings.videoDriver, "%s", "DVB-T");
        ASSERT_EQ(store.RegisterDevice(&tuner, &settings), S_OK);
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        entry->type = CHANNEL_ENTRY_CHANNEL;
        entry->number = 0x10000;
        SetChannelEntryName(*entry, "Rete Uno");
        // The store hands back a plain pointer to the entry; linking, selecting and the tests' Add
        // all go through it.
        channel = store.AddEntry(entry, store.GetCurrentDevice(), false);
        store.LinkChild(store.GetCurrentDevice(), nullptr, channel);
        ASSERT_EQ(store.SelectChannel(channel, true), S_OK);
        // Made last, when the store it reaches through this host already has a device and a
        // selected channel.
        guide = std::make_unique<CZQEPG>(this);
    }
    void TearDown() override
    {
        // The guide refers back to this fixture as its host, so it goes before the base fixture is
        // taken down.
        guide.reset();
        GuideFolderTest::TearDown();
    }
    CChannelListStore* ChannelStore() override { return &store; }
    CEPGInterface* GuideInterface() override { return nullptr; }
    // Each programme lasts half an hour. A failed assertion here leaves only this helper; the test
    // goes on and its list of titles then differs.
    void Add(CTime start, const char* title)
    {
        auto entry = std::make_unique<EventListEntry>();
        entry->pEvent->tStart = start;
        entry->pEvent->tEnd = start + CTimeSpan(1800);
        entry->pEvent->Text(2) = title;
        ASSERT_TRUE(guide->InsertEvent(channel->name, store.GetChannelId(channel), entry, -1));
    }
    // Joins the titles in the order listed, each closed by a semicolon, so one comparison covers
    // content, order and count. The tests expect day 0 to be 29 March 2026.
    std::string Titles(int day) const
    {
        std::string titles;
        for (EventListEntry* e : GuideDayProgrammes(*guide, day, CTime::GetCurrentTime()))
            titles += e->pEvent->Text(2) + ";";
        return titles;
    }

    // Members are destroyed in reverse order, so the store goes before the tuner whose address it
    // was given. Keep the tuner declared first.
    IdleTuner tuner;
    CChannelListStore store{""};
    CHANNEL_LIST_ENTRY* channel = nullptr;
    std::unique_ptr<CZQEPG> guide;
};

TEST_F(GuideDayTest, ProgrammesBeforeFiveInTheMorningHeadTheNextDay)
{
    // The night programme at 01:00 on the 30th belongs to two lists: it ends the evening of day 0
    // and heads day 1, its own date. The one at 09:00 is past 05:00 and so does not appear under
    // day 0.
    Add(CTime(2026, 3, 29, 20, 0, 0), "Sera");
    Add(CTime(2026, 3, 30, 1, 0, 0), "Notte");
    Add(CTime(2026, 3, 30, 9, 0, 0), "Mattina");
    EXPECT_EQ(Titles(0), "Sera;Notte;");
    EXPECT_EQ(Titles(1), "Notte;Mattina;");
    // Day 2 stays empty: nothing starts on its date, and programmes of the day before are not
    // carried over merely for being recent.
    EXPECT_EQ(Titles(2), "");
}

TEST_F(GuideDayTest, TheSearchFindsAccentedCapitalsByTheirSmallLetters)
{
    // The first two titles carry different accents, so a search that dropped accents altogether
    // would find both for "è" and fail.
    Add(CTime(2026, 3, 29, 20, 0, 0), "È la notte");
    Add(CTime(2026, 3, 29, 21, 0, 0), "Perché no");
    Add(CTime(2026, 3, 29, 22, 0, 0), "Notiziario");
    const auto found = [&](const char* text) {
        std::string titles;
        GuideSearch criteria;
        criteria.flags = GuideSearch::TEXT;
        criteria.text = text;
        // The callback writes into a local string by reference, so the hits must all arrive before
        // Search returns.
        criteria.hit = [&](EventListEntry* e, int) { titles += e->pEvent->Text(2) + ";"; };
        guide->Search(criteria);
        return titles;
    };
    EXPECT_EQ(found("è"), "È la notte;");
    // Case is ignored in both directions: here the capitals are in the search text and the small
    // letters in the title.
    EXPECT_EQ(found("PERCHÉ"), "Perché no;");
    // Part of a word is enough, and "notte" shows that sharing the first letters is not.
    EXPECT_EQ(found("notiz"), "Notiziario;");
}

} // namespace
