// The time-code edit on a real (offscreen) window over a project: the texts
// of every time format against an independent reckoning, field stepping
// with carries, typing, keys, drags and the wheel, the value model, the
// recent values, the notifications and the unit button's pixels.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "tests/gui/fixture/ControlFixture.h"

#include "core/MainFrameServices.h"
#include "listeners/AudioEngineServices.h"
#include "gui/core/DIB.h"
#include "model/TimeFormats.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"
#include "platform/user/Timer.h"
#include "views/timecode/SmpteEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace tev::test;

namespace {

// Drives the edit through window messages and its public calls, then checks text, selection, value
// and the messages its parent logged. SetUp gives a project with fixed rates, and Make puts a
// fresh edit on it in a chosen format. Keys and characters go through Send, mouse messages through
// Mouse, and results come back through Text, GetSel and GetValue. With 48000 samples a second, a
// frame at 25 fps is 1920 samples, a beat at 120 bpm 24000 and a 4/4 bar 96000. The sample counts
// below rest on these numbers.
constexpr int kParentX = 40, kParentY = 40, kEditWidth = 160, kEditHeight = 22;
constexpr UINT kId = 41;

// Holds the project, a parent window that logs chosen messages, and the edit under test. The edit
// does not exist until a test calls Make, and a test may call Make repeatedly, for instance once
// per table row.
struct SmpteEditFixture : ModelFixture {
    void SetUp() override
    {
        ModelFixture::SetUp();
        // Time stands still until a test moves it, so outcomes don't depend on how fast the test
        // runs. TearDown has to hand the real clock back.
        UseManualUserClock(1000000);
        built = std::make_unique<ArrangementBuilder>(1, false);
        project = built->vip;
        ASSERT_NE(project, nullptr);
        project->pi_Periods = 48000;
        project->pi_FrameRate = 25;
        project->pi_BPM = 120;
        project->pi_BarMeasures[0] = project->pi_BarMeasures[1] = 4;
        project->pi_TicksPerBeat = 384;
        // CountCommands and the tests that search parent.messages depend on this list: the parent
        // must be told which messages to log.
        parent.logged = {WM_COMMAND, WM_SMPTE_FORMAT_CHANGED, WM_LBUTTONDOWN};
        // The recent values are global, so entries left by an earlier test would shift the indices
        // and counts that later tests expect.
        GetSmpteRecentValues() = SmpteRecentValues{};
    }
    // The edit goes before the arrangement because Init gave it a pointer to the project. The
    // global icon getter is cleared as well, so that no later test draws with this test's strip.
    void TearDown() override
    {
        if (edit && edit->GetSafeHwnd())
            edit->DestroyWindow();
        edit.reset();
        PumpMessages();
        GetMainFrameServices().GetUnitIconStrip = nullptr;
        built.reset();
        UseRealUserClock();
        ModelFixture::TearDown();
    }
    // A fresh edit in `format` showing `value`.
    void Make(int32_t format, int64_t value, uint32_t options = 0)
    {
        // The previous edit's window is destroyed before its object is replaced, so two edits
        // never share the parent and the id.
        if (edit && edit->GetSafeHwnd())
            edit->DestroyWindow();
        edit = std::make_unique<CSmpteEdit>();
        ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                                 CRect(10, 10, 10 + kEditWidth, 10 + kEditHeight), &parent, kId));
        // Init takes no format argument, so the format is handed over through the project and must
        // be set first.
        project->pi_TimeUnit = format;
        edit->Init(project, value, options, nullptr);
        PumpMessages();
        // Messages caused by creation and Init are pumped through and then dropped, so counts and
        // messages[0] refer to what the test itself does.
        parent.messages.clear();
    }
    // Follows the order of a message loop: PreTranslateMessage sees the message first, and the
    // window gets it only if that returns false. No WM_CHAR is generated from a key press, which
    // is why Key and Type are separate. The 1 in lParam is the repeat count.
    void Send(UINT message, WPARAM wParam)
    {
        MSG msg{edit->GetSafeHwnd(), message, wParam, 1, 0, {}};
        if (!edit->PreTranslateMessage(&msg))
            edit->SendMessage(msg.message, msg.wParam, msg.lParam);
    }
    void Key(UINT key) { Send(WM_KEYDOWN, key); }
    void Type(const std::string& text)
    {
        for (char c : text)
            Send(WM_CHAR, static_cast<WPARAM>(c));
    }
    CString Text() const
    {
        CString t;
        edit->GetWindowText(t);
        return t;
    }
    void Select(int start, int end) { edit->SetSel(start, end); }
    // A client point over character `index`.
    CPoint OverChar(int index) const
    {
        // PosFromChar gives the character's upper left corner. Two pixels to the right lies inside
        // the glyph, and half the edit's height keeps the point clear of the top and bottom edges.
        const CPoint p = edit->PosFromChar(index);
        return {p.x + 2, kEditHeight / 2};
    }
    void Mouse(UINT message, CPoint p, UINT keys = MK_LBUTTON)
    {
        // Sent straight to the window with client coordinates; the real cursor stays where it is.
        // A drag may leave the window: from y = 11, forty pixels up is -29, which travels as the
        // 16-bit word 0xFFE3 and has to be read back as signed.
        edit->SendMessage(message, keys, MAKELPARAM(p.x, p.y));
    }
    int CountCommands(WORD code) const
    {
        int n = 0;
        // The high word of WM_COMMAND's wParam holds the notification code; the comparison adds 0
        // or 1 to the count. Counting starts at the last Make, which empties the log.
        for (const ParentMessage& m : parent.messages)
            n += m.message == WM_COMMAND && HIWORD(m.wParam) == code;
        return n;
    }

    std::unique_ptr<ArrangementBuilder> built;
    // Borrowed from built, so it must not be used after built is reset.
    ProjektInfo* project = nullptr;
    RecordingParent parent{kParentX, kParentY, 240, 60};
    // Declared after parent and therefore destroyed before it, should TearDown not have released
    // it already.
    std::unique_ptr<CSmpteEdit> edit;
};

TEST_F(SmpteEditFixture, EveryFormatShowsAndReadsBackTheIndependentlyReckonedText)
{
    const CommandResult table = RunPythonScript("views/timecode_expected.py", {});
    ASSERT_EQ(table.exitCode, 0) << table.output;
    std::istringstream lines(table.output);
    int format, exact, cases = 0;
    double fps, bpm;
    int64_t samples;
    std::string text;
    Make(18, 0);
    // Reading with >> splits at white space, so a text in the table must not contain any. The loop
    // ends at the first line that doesn't parse.
    while (lines >> format >> fps >> bpm >> samples >> text >> exact) {
        ++cases;
        SCOPED_TRACE(std::to_string(format) + " at " + std::to_string(samples) + ": " + text);
        project->pi_FrameRate = fps;
        project->pi_BPM = bpm;
        edit->SetTimeFormat(format);
        EXPECT_EQ(std::string(edit->FormatValue(samples, edit->GetFormatFlags(), false)), text);
        const int64_t read = edit->ParseText(text.c_str(), edit->GetFormatFlags());
        // Some texts are coarser than a sample. Format 18 writes whole seconds, so 49920 samples
        // (one second and 1920) can't be recovered from its text. For such rows the value read
        // back must give the same text again.
        if (exact)
            EXPECT_EQ(read, samples);
        else
            EXPECT_EQ(std::string(edit->FormatValue(read, edit->GetFormatFlags(), false)), text);
    }
    // An empty or broken table would otherwise pass, since the loop body would simply not run.
    EXPECT_GT(cases, 80);
}

TEST_F(SmpteEditFixture, StepsCarryIntoTheNeighbouringFields)
{
    // fieldStart and fieldEnd are character positions in start, with the end exclusive: 9 to 11 in
    // "00:00:00:24" is the frame field "24".
    struct Case {
        int32_t format;
        uint32_t options;
        const char* start;
        int fieldStart, fieldEnd;
        UINT key;
        const char* shown;
    } cases[] = {
        {13, 0, "00:00:00:24", 9, 11, VK_UP, "00:00:01:00"},              // frames carry into the seconds
        {13, 0, "00:00:01:00", 9, 11, VK_DOWN, "00:00:00:24"},            // the borrow from the seconds
        {13, 0, "00:00:00:00", 9, 11, VK_DOWN, "00:00:00:00"},            // nothing below zero
        {13, SME_FIELD_ONLY, "00:00:00:24", 9, 11, VK_UP, "00:00:00:24"}, // no carry: the field holds
        {13, 0, "00:00:59:20", 6, 8, VK_PRIOR, "00:01:00:20"},            // ten up, clamped at 59, carries
        {18, 0, "00:59:59", 6, 8, VK_UP, "01:00:00"},                     // a carry runs through two fields
        {1, 0, "1.999", 2, 5, VK_UP, "2.000"},                            // samples in groups of three
        {1, SME_NEGATIVE, "-1.234", 3, 6, VK_UP, "-1.233"},               // up towards zero below it
        {6, 0, "001:01:000", 4, 6, VK_DOWN, "001:01:000"},                // the first beat of the first bar
        {6, 0, "002:01:000", 4, 6, VK_DOWN, "001:04:000"},                // a beat borrowed from the bar
        {7, 0, "00:00:74", 6, 8, VK_UP, "00:01:00"},                      // CD frames
        {10, 0, "3+39", 2, 4, VK_UP, "4+00"},                             // feet of 40 frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " -> " + c.shown);
        Make(c.format, 0, c.options);
        // Make showed the value 0, so the step can reach the expected result only by working from
        // this text.
        edit->SetWindowText(c.start);
        Select(c.fieldStart, c.fieldEnd);
        Key(c.key);
        EXPECT_EQ(Text(), c.shown);
        // Holds also for the rows whose text doesn't change, such as "00:00:00:00" stepped down:
        // the attempt alone sets the flag.
        EXPECT_TRUE(edit->IsModified());
        int start, end;
        edit->GetSel(start, end);
        // Compares the selected characters with the same field of the expected text. For "1.999"
        // stepped to "2.000" the selection must read "000".
        EXPECT_EQ(CString(Text()).Mid(start, end - start),
                  CString(c.shown).Mid(c.fieldStart, c.fieldEnd - c.fieldStart))
            << "the stepped field stays selected";
    }
}

TEST_F(SmpteEditFixture, TheMusicalOptionWritesBarsBeatsAndTicks)
{
    // 72000 samples are three beats of 24000. Bars and beats count from 1, so the position is beat
    // 4 of bar 1. The option wins over format 18, which would show seconds.
    Make(18, 48000 * 3 / 2, SME_MUSICAL); // a bar and a beat at 120 bpm
    EXPECT_EQ(Text(), "001:04:000");
    Key(VK_HOME);
    Key(VK_UP);
    EXPECT_EQ(Text(), "002:04:000");
    // One bar up adds 96000 samples: 72000 + 96000 = 168000, which is 48000 * 7 / 2.
    EXPECT_EQ(edit->GetValue(), 48000 * 7 / 2);
}

TEST_F(SmpteEditFixture, AStepLeavesTheValueUnsetUntilTheTextIsReadAgain)
{
    Make(13, 46080); // 00:00:00:24
    Select(9, 11);
    Key(VK_UP);
    // A step changes the text and marks the stored value as unset. GetValue then parses the text:
    // 24 frames plus one is 25 frames, or 48000 samples.
    EXPECT_EQ(edit->GetStoredValue(), SME_UNSET);
    EXPECT_EQ(edit->GetValue(), 48000);
    EXPECT_GE(CountCommands(EN_CHANGE), 1);
}

TEST_F(SmpteEditFixture, DigitsRunInFromTheRightAcrossTheFields)
{
    Make(18, 0);
    edit->SetFocus();
    PumpMessages();
    // The digits fill the seconds and spill into the minutes, so 123 becomes 1 minute 23 seconds,
    // which is 83 seconds and not 123.
    Type("123");
    EXPECT_EQ(Text(), "00:01:23");
    EXPECT_EQ(edit->GetValue(), 83 * 48000);
    // A selected field takes its digits one after the other, then the next field.
    Make(18, 0);
    // With the hours field selected, 4 and 5 both go into it. Once it is full the selection moves
    // on to the minutes, characters 3 to 5.
    Key(VK_HOME);
    Type("45");
    EXPECT_EQ(Text(), "45:00:00");
    int start, end;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
    // Any other character beeps and changes nothing.
    Type("x");
    EXPECT_EQ(Text(), "45:00:00");
}

TEST_F(SmpteEditFixture, HomeEndLeftAndRightWalkTheFieldsAndStopAtTheEnds)
{
    // Format 13 shows "00:00:00:00", whose fields start at characters 0, 3, 6 and 9.
    Make(13, 0);
    Key(VK_END);
    int start, end;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 9);
    Key(VK_RIGHT); // the last field: nothing
    edit->GetSel(start, end);
    EXPECT_EQ(start, 9);
    Key(VK_LEFT);
    edit->GetSel(start, end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 8);
    Key(VK_HOME);
    Key(VK_LEFT); // the first field: nothing
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
    Select(1, 1); // a bare caret in the first field stays
    Key(VK_LEFT);
    edit->GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 1);
    Key(VK_RIGHT); // a bare caret elsewhere selects its field
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
}

TEST_F(SmpteEditFixture, VerticalDragsStepEveryEightPixelsAndTenfoldWithControl)
{
    // Eight pixels make one step. Seven give none, sixteen with Control give two steps of ten, and
    // a drag downwards from zero stays at zero.
    struct Case {
        int pixels;
        bool control;
        const char* shown;
    } cases[] = {{7, false, "00:00:00"}, {8, false, "00:00:01"}, {16, true, "00:00:20"}, {-8, false, "00:00:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        Make(18, 0);
        // The edit needs the focus beforehand, because a press that brings the focus selects all
        // and starts no drag.
        edit->SetFocus();
        PumpMessages();
        const CPoint press = OverChar(6);
        Mouse(WM_LBUTTONDOWN, press);
        ASSERT_TRUE(edit->IsDragging());
        if (c.control) {
            // Control is injected as a key, since Mouse passes MK_LBUTTON alone. It is released
            // again below so that it doesn't act on the next row.
            InjectKey(VK_CONTROL, true);
            PumpMessages();
        }
        // Client y grows downwards, so a positive pixel count moves the mouse up and raises the
        // field.
        Mouse(WM_MOUSEMOVE, CPoint(press.x, press.y - c.pixels));
        if (c.control) {
            InjectKey(VK_CONTROL, false);
            PumpMessages();
        }
        Mouse(WM_LBUTTONUP, CPoint(press.x, press.y - c.pixels), 0);
        EXPECT_FALSE(edit->IsDragging());
        EXPECT_EQ(Text(), c.shown);
    }
}

TEST_F(SmpteEditFixture, TheFocusingPressSelectsAllAndMovingOnStartsTheDrag)
{
    Make(18, 0);
    // Puts the focus elsewhere, so that the press below is the one that brings it to the edit.
    parent.SetFocus();
    PumpMessages();
    const CPoint press = OverChar(1);
    Mouse(WM_LBUTTONDOWN, press);
    PumpMessages();
    EXPECT_FALSE(edit->IsDragging()) << "the press that gives the focus selects all";
    int start, end;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 8);
    const CPoint over = OverChar(6);
    // This move starts the drag at the seconds field without a step. The next move is measured
    // from here, and its eight pixels give one second.
    Mouse(WM_MOUSEMOVE, over);
    EXPECT_TRUE(edit->IsDragging()) << "moving on with the button down drags the field under the mouse";
    Mouse(WM_MOUSEMOVE, CPoint(over.x, over.y - 8));
    EXPECT_EQ(Text(), "00:00:01");
    Mouse(WM_LBUTTONUP, over, 0);
}

TEST_F(SmpteEditFixture, ADragPastTheBoundCarriesAndCountsOnFromThere)
{
    Make(18, 58 * 48000); // 00:00:58
    edit->SetFocus();
    PumpMessages();
    const CPoint press = OverChar(6);
    Mouse(WM_LBUTTONDOWN, press);
    // Sixteen pixels are two steps, and 58 + 2 passes the bound of 59, so the minute goes up and
    // the seconds restart at 00.
    Mouse(WM_MOUSEMOVE, CPoint(press.x, press.y - 16)); // 60: held at 59 and carried
    EXPECT_EQ(Text(), "00:01:00");
    // Now 24 pixels above the press but 8 above the new anchor. Counted from the press it would be
    // three steps instead of one.
    Mouse(WM_MOUSEMOVE, CPoint(press.x, press.y - 24)); // re-anchored: one more step
    EXPECT_EQ(Text(), "00:01:01");
    Mouse(WM_LBUTTONUP, press, 0);
}

TEST_F(SmpteEditFixture, AFieldOnlyDragIgnoresControlAndNeverCarries)
{
    Make(18, 58 * 48000, SME_FIELD_ONLY);
    edit->SetFocus();
    PumpMessages();
    const CPoint press = OverChar(6);
    Mouse(WM_LBUTTONDOWN, press);
    InjectKey(VK_CONTROL, true);
    PumpMessages();
    Mouse(WM_MOUSEMOVE, CPoint(press.x, press.y - 8));
    EXPECT_EQ(Text(), "00:00:59");
    // Forty pixels are five steps, and 58 + 5 = 63 is held at 59 while the minutes stay as they
    // are.
    Mouse(WM_MOUSEMOVE, CPoint(press.x, press.y - 40));
    EXPECT_EQ(Text(), "00:00:59");
    InjectKey(VK_CONTROL, false);
    PumpMessages();
    Mouse(WM_LBUTTONUP, press, 0);
}

TEST_F(SmpteEditFixture, EachWheelMessageStepsOnceWhateverItsDelta)
{
    Make(18, 0);
    Key(VK_END);
    // A delta of 360 is three wheel notches of 120, yet the field moves by one.
    edit->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 360), 0);
    EXPECT_EQ(Text(), "00:00:01");
    // The forwarded message carries the delta as the whole wParam, where WM_MOUSEWHEEL has it in
    // the high word. Its sign gives the direction.
    edit->SendMessage(WM_SMPTE_FORWARDED_WHEEL, static_cast<WPARAM>(-120), 0);
    EXPECT_EQ(Text(), "00:00:00");
}

TEST_F(SmpteEditFixture, NegativeValuesNeedTheirOptionAndKeepTheirSign)
{
    Make(1, 0);
    // Without SME_NEGATIVE a negative value is held at 0.
    edit->SetValue(-5);
    EXPECT_EQ(Text(), "0");
    Make(1, 0, SME_NEGATIVE);
    edit->SetValue(-1234);
    EXPECT_EQ(Text(), "-1.234");
    Key(VK_END); // reading the text, not the stored value
    EXPECT_EQ(edit->GetStoredValue(), SME_UNSET);
    EXPECT_EQ(edit->GetValue(), -1234);
}

TEST_F(SmpteEditFixture, SetValueOfTheStoredValueKeepsTheModifiedFlag)
{
    Make(18, 48000);
    Key(VK_END);
    Key(VK_UP);
    EXPECT_TRUE(edit->IsModified());
    // The step left the stored value unset, so 96000 counts as a new value and clears the flag.
    edit->SetValue(96000);
    EXPECT_FALSE(edit->IsModified());
    Key(VK_UP);
    edit->SetValue(edit->GetStoredValue()); // unset: equal, nothing changes
    EXPECT_TRUE(edit->IsModified());
}

TEST_F(SmpteEditFixture, AnEmptyTextMeansZeroOnlyWithItsOption)
{
    for (uint32_t options : {SME_ALLOW_EMPTY, 0u}) {
        SCOPED_TRACE(options);
        Make(18, 48000, options);
        edit->SetFocus();
        PumpMessages();
        edit->SetWindowText("");
        if (options) {
            EXPECT_EQ(edit->GetValue(), 0);
        }
        // Losing the focus settles the entry. With the option the text stays empty; without it the
        // value given to Make, 48000, is shown again.
        parent.SetFocus();
        PumpMessages();
        EXPECT_EQ(Text(), options ? "" : "00:00:01");
    }
}

TEST_F(SmpteEditFixture, APlusMakesTheEntryRelativeToTheBaseValue)
{
    Make(18, 60 * 48000);
    edit->SetFocus();
    PumpMessages();
    Type("+");
    EXPECT_EQ(edit->GetRelativeMode(), 4097);
    EXPECT_EQ(Text(), "+00:01:00");
    Type("5");
    // The first digit after the sign starts a new entry. Run into the text shown, the 5 would have
    // given "+00:10:05".
    EXPECT_EQ(Text(), "+00:00:05");
    // The text shows the offset, whereas GetValue returns the result: 60 + 5 seconds.
    EXPECT_EQ(edit->GetValue(), 65 * 48000);
    // A minus without its options only beeps.
    Type("-");
    EXPECT_EQ(Text(), "+00:00:05");
}

TEST_F(SmpteEditFixture, AMinusWithTheRelativeOptionCountsBackFromTheBase)
{
    Make(18, 60 * 48000, SME_MINUS_RELATIVE);
    edit->SetFocus();
    PumpMessages();
    Type("-");
    EXPECT_EQ(edit->GetRelativeMode(), 1);
    Type("5");
    EXPECT_EQ(Text(), "-00:00:05");
    // Counted back from the base: 60 - 5 seconds. The minus belongs to the offset, so the result
    // is positive here.
    EXPECT_EQ(edit->GetValue(), 55 * 48000);
}

TEST_F(SmpteEditFixture, TheEleventhValueDropsTheOldestAndAListedValueKeepsItsPlace)
{
    // Round i enters i seconds by stepping up i times from zero, so eleven different values reach
    // a list that keeps ten.
    for (int i = 1; i <= 11; ++i) {
        Make(18, 0);
        edit->SetFocus();
        PumpMessages();
        Key(VK_END);
        for (int k = 0; k < i; ++k)
            Key(VK_UP);
        parent.SetFocus(); // losing the focus remembers the value
        PumpMessages();
    }
    const SmpteRecentValues& recent = GetSmpteRecentValues();
    ASSERT_EQ(recent.count, 10);
    // The newest value comes first, so index k holds 11 - k seconds.
    EXPECT_EQ(recent.values[0], 11 * 48000);
    EXPECT_EQ(recent.values[9], 2 * 48000) << "the first value dropped out";
    Make(18, 0);
    edit->SetFocus();
    PumpMessages();
    Key(VK_END);
    for (int k = 0; k < 5; ++k)
        Key(VK_UP);
    parent.SetFocus();
    PumpMessages();
    EXPECT_EQ(recent.values[0], 11 * 48000);
    // Five seconds was already at index 6 (11 - 5). Entering it again neither moves it to the
    // front nor adds a second entry.
    EXPECT_EQ(recent.values[6], 5 * 48000);
}

TEST_F(SmpteEditFixture, ARecentValueCommandShowsThatValue)
{
    GetSmpteRecentValues() = SmpteRecentValues{{3 * 48000, 7 * 48000}, 2};
    Make(18, 0);
    // The command's offset from SME_CMD_RECENT_FIRST is the index in the list: 1 picks seven
    // seconds.
    edit->SendMessage(WM_COMMAND, SME_CMD_RECENT_FIRST + 1, 0);
    EXPECT_EQ(Text(), "00:00:07");
    EXPECT_FALSE(edit->IsModified());
}

TEST_F(SmpteEditFixture, AUnitsCommandChangesTheFormatAndTellsTheParent)
{
    Make(18, 48000 + 1920);
    edit->SendMessage(WM_COMMAND, 33044, 0); // SMPTE 25
    EXPECT_EQ(edit->GetTimeFormat(), 13);
    // The value is kept and only written differently: 49920 samples are 26 frames of 1920, one
    // second and one frame.
    EXPECT_EQ(Text(), "00:00:01:01");
    bool told = false;
    // The parent gets the new format in wParam and the edit's window in lParam. The whole log is
    // searched, so other messages may come before it.
    for (const ParentMessage& m : parent.messages)
        told |= m.message == WM_SMPTE_FORMAT_CHANGED && m.wParam == 13 &&
                m.lParam == reinterpret_cast<LPARAM>(edit->GetSafeHwnd());
    EXPECT_TRUE(told);
}

TEST_F(SmpteEditFixture, StepEntriesHaveTheirLengthsInEveryFormatFamily)
{
    // Lengths are in samples and follow the project's rates: 24000 is a beat, 96000 a bar, 1500 a
    // sixteenth of a beat, 960 half a frame, 19200 ten frames and 48 a millisecond. A command from
    // another format's family gives 0.
    struct Case {
        int32_t format;
        UINT command;
        int64_t length;
    } cases[] = {
        {1, 50002, 100},  {1, 50003, 48000},  {6, 50034, 24000},  {6, 50036, 96000},
        {6, 50030, 1500}, {13, 50020, 960},   {13, 50023, 19200}, {16, 50021, 1920}, // frames at the project's rate
        {18, 50010, 48},  {18, 50013, 48000}, {18, 50021, 0},                        // an entry of another format
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Make(c.format, 0);
        EXPECT_EQ(edit->StepEntryLength(c.command), c.length);
    }
    Make(18, 0);
    edit->SendMessage(WM_COMMAND, 50013, 0);
    EXPECT_EQ(Text(), "00:00:01");
    // Unlike a recent value, a step length counts as a change by the user.
    EXPECT_TRUE(edit->IsModified());
}

TEST_F(SmpteEditFixture, EnterAndEscapeFollowTheirOptions)
{
    Make(18, 0, SME_ENTER_KILLFOCUS);
    Key(VK_RETURN);
    EXPECT_EQ(CountCommands(EN_KILLFOCUS), 1);
    EXPECT_TRUE(edit->GetOptions() & SME_ENTER_PRESSED);
    Make(18, 0, SME_OWNER_KEYS);
    // Built by hand instead of through Key, because the return value of PreTranslateMessage is
    // what matters, and Send would pass the unconsumed key on to the window.
    MSG escape{edit->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
    EXPECT_FALSE(edit->PreTranslateMessage(&escape)) << "left to the owner";
    EXPECT_TRUE(edit->GetOptions() & SME_ESCAPE_PRESSED);
    // Escape without the owner option restores the base value.
    Make(18, 48000);
    Key(VK_END);
    Key(VK_UP);
    Key(VK_ESCAPE);
    EXPECT_EQ(Text(), "00:00:01");
}

TEST_F(SmpteEditFixture, ADoubleClickStartsAFreshEntryThatShowsZeroWhenLeft)
{
    Make(18, 5 * 48000);
    edit->SetFocus();
    PumpMessages();
    Mouse(WM_LBUTTONDBLCLK, OverChar(3));
    // The old five seconds are gone at once, so leaving without typing shows zero and doesn't
    // restore them.
    EXPECT_EQ(edit->GetStoredValue(), 0);
    parent.SetFocus();
    PumpMessages();
    EXPECT_EQ(Text(), "00:00:00");
}

TEST_F(SmpteEditFixture, PressesGoToTheParentWithTheirOption)
{
    Make(18, 0, SME_PRESS_TO_PARENT);
    Mouse(WM_LBUTTONDOWN, OverChar(1));
    ASSERT_FALSE(parent.messages.empty());
    EXPECT_EQ(parent.messages[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
}

TEST_F(SmpteEditFixture, TheUnitsMenuChecksTheFormatAndOffersItsStepLengths)
{
    // Static, so that the lambda below can use it without a capture.
    static ProjektInfo* playing;
    playing = project;
    GetAudioEngineServices().GetPlayingProject = [] { return playing; };
    Make(18, 0, SME_ACTIVE_PROJECT);
    RECT client;
    edit->GetClientRect(&client);
    bool seen = false;
    // Must be arranged before the right press, which doesn't return until the menu is closed.
    // EndMenu closes it from inside, and seen shows that the checks really ran.
    RunWhenModal([&] {
        HMENU menu = GetTrackedPopupMenu();
        ASSERT_NE(menu, nullptr);
        seen = true;
        EXPECT_TRUE(GetMenuState(menu, 33306, MF_BYCOMMAND) & MF_CHECKED) << "hours:minutes:seconds";
        EXPECT_FALSE(GetMenuState(menu, 33044, MF_BYCOMMAND) & MF_CHECKED);
        EXPECT_EQ(GetMenuItemCount(menu), 14 + 1 + 4) << "the formats, a separator and the four step lengths";
        EXPECT_NE(GetMenuState(menu, 50013, MF_BYCOMMAND), static_cast<UINT>(-1)) << "\"1 Second\"";
        EndMenu();
    });
    // Five pixels from the right edge lies on the unit button, which opens the units menu. A right
    // press over the text opens the other menu.
    Mouse(WM_RBUTTONDOWN, CPoint(client.right - 5, 5), MK_RBUTTON);
    EXPECT_TRUE(seen);
    // The getter is global, and the project it returns goes away in TearDown.
    GetAudioEngineServices().GetPlayingProject = nullptr;
}

TEST_F(SmpteEditFixture, TheRightButtonMenuListsTheRecentValuesButTheShownOne)
{
    GetSmpteRecentValues() = SmpteRecentValues{{3 * 48000, 7 * 48000, 9 * 48000}, 3};
    Make(18, 7 * 48000);
    bool seen = false;
    RunWhenModal([&] {
        HMENU menu = GetTrackedPopupMenu();
        ASSERT_NE(menu, nullptr);
        seen = true;
        EXPECT_EQ(GetMenuItemCount(menu), 2 + 1 + 2) << "Resetta, Seleziona tutto, a separator, two values";
        // Command ids keep their list index even when an entry is skipped: nine seconds stays at
        // offset 2 although seven, at offset 1, is missing.
        EXPECT_NE(GetMenuState(menu, SME_CMD_RECENT_FIRST + 2, MF_BYCOMMAND), static_cast<UINT>(-1));
        EXPECT_EQ(GetMenuState(menu, SME_CMD_RECENT_FIRST + 1, MF_BYCOMMAND), static_cast<UINT>(-1))
            << "the value shown is left out";
        EndMenu();
    });
    Mouse(WM_RBUTTONDOWN, OverChar(2), MK_RBUTTON);
    EXPECT_TRUE(seen);
}

TEST_F(SmpteEditFixture, ReleasingSendsKillFocusWithItsOption)
{
    Make(18, 0, SME_KILLFOCUS_ON_RELEASE);
    Mouse(WM_LBUTTONDOWN, OverChar(1));
    Mouse(WM_LBUTTONUP, OverChar(1), 0);
    EXPECT_EQ(CountCommands(EN_KILLFOCUS), 1);
}

TEST_F(SmpteEditFixture, TheFieldDragCursorShowsOverTheSelectedField)
{
    Make(18, 0);
    edit->SetFocus();
    PumpMessages();
    Key(VK_END);
    POINT over = OverChar(6);
    edit->ClientToScreen(&over);
    // WM_SETCURSOR carries no coordinates, so the real cursor has to be moved to the spot, in
    // screen coordinates.
    SetCursorPos(over.x, over.y);
    PumpMessages();
    edit->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(edit->GetSafeHwnd()), HTCLIENT);
    EXPECT_EQ(GetCursor(), MakeCursorHandle(SME_DRAG_CURSOR));
    // Character 1 belongs to the hours, while VK_END selected the seconds, so the plain arrow is
    // expected.
    POINT away = OverChar(1);
    edit->ClientToScreen(&away);
    SetCursorPos(away.x, away.y);
    PumpMessages();
    edit->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(edit->GetSafeHwnd()), HTCLIENT);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(SmpteEditFixture, TheUnitButtonShowsTheIconOfTheFormat)
{
    // Fifteen icons of 19 pixels, icon i in its own colour.
    std::vector<COLORREF> colours;
    // The colours differ from icon to icon, so one pixel tells which was drawn: icon 12 is (120,
    // 200, 135), icon 6 is (60, 200, 195).
    for (int i = 0; i < 15; ++i)
        colours.push_back(RGB(10 * i, 200, 255 - 10 * i));
    static std::unique_ptr<CZQ_DIB> strip;
    strip = MakeStrip(19, 16, colours);
    GetMainFrameServices().GetUnitIconStrip = [] { return static_cast<const CZQ_DIB*>(strip.get()); };
    Make(18, 0);
    edit->Invalidate(TRUE);
    RECT client;
    edit->GetClientRect(&client);
    // Ten pixels in from the right edge falls near the middle of a 19-pixel icon.
    POINT at{client.right - 10, client.bottom / 2};
    edit->ClientToScreen(&at);
    EXPECT_EQ(PixelAt(at.x, at.y), colours[12]) << "format 18 shows icon 12";
    edit->SetTimeFormat(1);
    edit->Invalidate(TRUE);
    EXPECT_EQ(PixelAt(at.x, at.y), colours[6]);
    POINT edge{client.right - 10, 0};
    edit->ClientToScreen(&edge);
    EXPECT_EQ(PixelAt(edge.x, edge.y), RGB(240, 240, 240)) << "the strip's ground above the icon";
    Make(18, 0, SME_NO_UNIT_BUTTON);
    EXPECT_EQ(edit->GetUnitButtonWidth(), 0);
    edit->Invalidate(TRUE);
    // Reads the same spot as before: without the button the icon's colour must not appear there.
    EXPECT_NE(PixelAt(at.x, at.y), colours[12]);
    strip.reset();
}

} // namespace
