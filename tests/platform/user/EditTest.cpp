// The "Edit" control driven through the input path and its messages:
// typing, selection by keys and mouse, the clipboard, undo, limits and the
// notifications to the parent.
#include "ControlFixture.h"

#include "platform/user/Caret.h"
#include "platform/user/Edit.h"

using namespace tev::test;

namespace {

// Edits text fields through typed characters, keys, the mouse and edit messages, then compares the
// text, the selection and the notification codes logged for the parent. The Edit helper focuses a
// new field, pumps and clears the log, so a test counts from a quiet start and clears again before
// a new count. Selections are byte offsets into UTF-8 text with the end left out. Undo, clipboard
// and caret carry over from one step of a test to the next, so the steps depend on their order.
class EditTest : public ControlFixture {
protected:
    // The field gets id 7, which the counting helpers look for; a second field living beside it
    // needs another id to stay out of the counts.
    HWND Edit(DWORD style = ES_AUTOHSCROLL, const char* text = "", int w = 200, int h = 22)
    {
        HWND e = Control("Edit", text, style | WS_TABSTOP, 10, 10, w, h, 7);
        SetFocus(e);
        PumpPendingMessages();
        // Drops what creating and focusing the field sent to the parent.
        Log().Clear();
        return e;
    }
    static std::string TextOf(HWND e)
    {
        // GetWindowText cuts at the buffer, so text beyond 511 bytes would come back shortened.
        char buffer[512];
        GetWindowText(e, buffer, sizeof buffer);
        return buffer;
    }
    static std::pair<DWORD, DWORD> Sel(HWND e)
    {
        DWORD start = 0, end = 0;
        // The pointers receive full 32-bit offsets, whereas the return value packs both into
        // 16-bit words.
        SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    int Changes() { return static_cast<int>(std::count(CommandCodes(7).begin(), CommandCodes(7).end(), EN_CHANGE)); }
    int CountCode(WORD code)
    {
        auto codes = CommandCodes(7);
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }
};

TEST_F(EditTest, TypingEditsTheTextWithOneChangeNotificationPerChange)
{
    HWND e = Edit();
    Type("hello");
    EXPECT_EQ(TextOf(e), "hello");
    EXPECT_EQ(CountCode(EN_CHANGE), 5);
    EXPECT_EQ(CommandCodes(7).front(), EN_UPDATE); // EN_UPDATE comes before each EN_CHANGE
    Log().Clear();
    Press(VK_LEFT);
    // From the end at 5, the first Left goes to 4 and this one extends back to 3, which selects
    // the second "l".
    Press(VK_LEFT, true); // selects "l"
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{3}, DWORD{4}));
    Type("L");
    EXPECT_EQ(TextOf(e), "helLo");
    Press(VK_HOME);
    Press(VK_DELETE);
    Press(VK_END);
    Press(VK_BACK);
    EXPECT_EQ(TextOf(e), "elL");
    // Replacing the selection, Delete and Back make three changes: "helLo", "elLo", "elL". The
    // caret moves between them count for none.
    EXPECT_EQ(CountCode(EN_CHANGE), 3);
    Press(VK_HOME);
    Press(VK_END, true);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{3}));
    Log().Clear();
    // With a selection, Right goes to its end, 3, instead of stepping on by a character.
    Press(VK_RIGHT); // collapses without a change
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{3}, DWORD{3}));
    EXPECT_EQ(CountCode(EN_CHANGE), 0);
    // Text set from outside is one change and clears the modified flag.
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    SetWindowText(e, "new");
    EXPECT_EQ(CountCode(EN_CHANGE), 1);
    EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
    InjectChar(0x00E4); // letters beyond ASCII are kept as UTF-8 and stepped over whole
    InjectChar(0x00FC);
    PumpPendingMessages();
    EXPECT_EQ(TextOf(e), "\xC3\xA4\xC3\xBCnew");
    Press(VK_LEFT);
    // Each of the two letters takes two bytes, so the caret goes from 4 to 2; a step of one byte
    // would land inside a character.
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{2}, DWORD{2}));
    Press(VK_BACK);
    EXPECT_EQ(TextOf(e), "\xC3\xBCnew");
}

TEST_F(EditTest, SelectionMessagesAsATableOfCases)
{
    HWND e = Edit(ES_AUTOHSCROLL, "abcdefgh");
    struct Case {
        int anchor, caret;
        DWORD start, end;
    } cases[] = {{2, 5, 2, 5}, {5, 2, 2, 5}, {0, -1, 0, 8}, {3, 100, 3, 8}, {-1, 0, 8, 8}, {4, 4, 4, 4}};
    // EM_GETSEL reports the smaller offset first, so {5, 2} reads as 2 to 5. A caret of -1 means
    // the end, 8, and 100 is cut to 8. An anchor of -1 drops the selection and leaves the caret at
    // 8, where the case before it ended.
    for (const Case& c : cases) {
        SendMessage(e, EM_SETSEL, static_cast<WPARAM>(c.anchor), c.caret);
        EXPECT_EQ(Sel(e), std::make_pair(c.start, c.end)) << c.anchor << "," << c.caret;
    }
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELRESULT(4, 4));
    SendMessage(e, EM_SETSEL, 2, 4);
    // TRUE makes the replacement undoable, which the undo checks below need. "XYZ" takes the place
    // of "cd" at 2, so the caret ends at 2 + 3 = 5.
    SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("XYZ"));
    EXPECT_EQ(TextOf(e), "abXYZefgh");
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{5}, DWORD{5}));
    EXPECT_EQ(CountCode(EN_CHANGE), 1);
    EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
    SendMessage(e, EM_UNDO, 0, 0);
    EXPECT_EQ(TextOf(e), "abcdefgh");
    SendMessage(e, EM_UNDO, 0, 0); // undoing the undo redoes
    EXPECT_EQ(TextOf(e), "abXYZefgh");
    SendMessage(e, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
}

TEST_F(EditTest, MouseSelectsByClickDragAndShiftClick)
{
    HWND e = Edit(ES_AUTOHSCROLL, "one two three");
    // Asks the control where a character starts, so the clicks below do not depend on the width of
    // the font.
    auto x = [&](int pos) { return GET_X_LPARAM(SendMessage(e, EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0)); };
    ClickAt(e, x(4) + 1, 5);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{4}, DWORD{4}));
    // Shift keeps the anchor at 4 from the click before and moves just the caret.
    ClickAt(e, x(7) + 1, 5, true);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{4}, DWORD{7}));
    // A drag with the button held, through the capture.
    POINT from{x(8) + 1, 5}, to{x(13) + 5, 5};
    ClientToScreen(e, &from);
    ClientToScreen(e, &to);
    InjectMouseButton(MouseButton::Left, true, from.x, from.y);
    // Pumped before the move, so that the capture taken on the press can be seen while the button
    // is held.
    PumpPendingMessages();
    EXPECT_EQ(GetCapture(), e);
    InjectMouseMove(to.x, to.y);
    InjectMouseButton(MouseButton::Left, false, to.x, to.y);
    PumpPendingMessages();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{8}, DWORD{13}));
    // Lets the double-click time run out, so the next press cannot pair with an earlier one. The
    // two presses below then come with no time between them.
    AdvanceUserClock(1000);
    // A double click selects the word.
    POINT w{x(1), 5};
    ClientToScreen(e, &w);
    for (int i = 0; i < 2; ++i) {
        InjectMouseButton(MouseButton::Left, true, w.x, w.y);
        InjectMouseButton(MouseButton::Left, false, w.x, w.y);
    }
    PumpPendingMessages();
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{3}));
}

TEST_F(EditTest, CutCopyPasteGoThroughTheClipboard)
{
    HWND e = Edit(ES_AUTOHSCROLL, "alpha beta");
    SendMessage(e, EM_SETSEL, 0, 5);
    // Press takes shift and then ctrl after the key, so this is Ctrl+C.
    Press('C', false, true);
    std::string clip;
    ASSERT_TRUE(GetClipboardText(nullptr, &clip));
    EXPECT_EQ(clip, "alpha");
    SendMessage(e, EM_SETSEL, 5, 10);
    Press('X', false, true);
    EXPECT_EQ(TextOf(e), "alpha");
    ASSERT_TRUE(GetClipboardText(nullptr, &clip));
    EXPECT_EQ(clip, " beta");
    Log().Clear();
    SendMessage(e, EM_SETSEL, 0, 0);
    Press('V', false, true);
    EXPECT_EQ(TextOf(e), " betaalpha");
    EXPECT_EQ(CountCode(EN_CHANGE), 1);
    // The paste was one change, so one undo takes out all five characters.
    Press('Z', false, true);
    EXPECT_EQ(TextOf(e), "alpha");
    // A single-line field takes only the first line of what is pasted.
    SetClipboardText(nullptr, "first\r\nsecond");
    SendMessage(e, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(e), "firstalpha");
    // Shift+Delete cuts, Shift+Insert pastes, Ctrl+Insert copies.
    SendMessage(e, EM_SETSEL, 0, 5);
    // The cut puts "first" on the clipboard, which is what Shift+Insert adds after the End key.
    Press(VK_DELETE, true);
    EXPECT_EQ(TextOf(e), "alpha");
    Press(VK_END);
    Press(VK_INSERT, true);
    EXPECT_EQ(TextOf(e), "alphafirst");
}

TEST_F(EditTest, PasswordAndReadOnlyFields)
{
    SetClipboardText(nullptr, "kept");
    HWND pw = Edit(ES_PASSWORD | ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessage(pw, EM_GETPASSWORDCHAR, 0, 0), '*');
    Type("secret");
    // Selects everything, so that copy and cut would have something to give if they did not
    // refuse.
    SendMessage(pw, EM_SETSEL, 0, -1);
    SendMessage(pw, WM_COPY, 0, 0);
    SendMessage(pw, WM_CUT, 0, 0);
    std::string clip;
    GetClipboardText(nullptr, &clip);
    EXPECT_EQ(clip, "kept"); // a password is never given away
    EXPECT_EQ(TextOf(pw), "secret");
    DestroyWindow(pw);

    HWND ro = Edit(ES_READONLY | ES_AUTOHSCROLL, "fixed");
    Type("x");
    Press(VK_BACK);
    // The clipboard still holds "kept", so the field has to turn down real text here.
    SendMessage(ro, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(ro), "fixed");
    EXPECT_EQ(CountCode(EN_CHANGE), 0);
    SendMessage(ro, EM_SETSEL, 0, 3);
    Press('C', false, true);
    GetClipboardText(nullptr, &clip);
    EXPECT_EQ(clip, "fix");
    SendMessage(ro, EM_SETREADONLY, FALSE, 0);
    Type("!");
    // The selection 0 to 3 outlived the change of mode, so "!" replaces "fix".
    EXPECT_EQ(TextOf(ro), "!ed");
}

TEST_F(EditTest, TheLimitCutsInputShortAndSaysSo)
{
    HWND e = Edit();
    EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 30000);
    SendMessage(e, EM_LIMITTEXT, 5, 0);
    Type("abcdefg");
    EXPECT_EQ(TextOf(e), "abcde");
    EXPECT_EQ(CountCode(EN_CHANGE), 5);
    // The "f" and the "g" are each refused with a notification of their own.
    EXPECT_EQ(CountCode(EN_MAXTEXT), 2);
    SendMessage(e, EM_SETSEL, 1, 3);
    SetClipboardText(nullptr, "12345");
    Log().Clear();
    SendMessage(e, WM_PASTE, 0, 0);
    // Five characters less the two selected leave three, so the limit of 5 has room for two: "12"
    // goes in and "345" is dropped.
    EXPECT_EQ(TextOf(e), "a12de");
    EXPECT_EQ(CommandCodes(7), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
    // Typing with ES_NUMBER takes digits only.
    HWND n = Control("Edit", "", ES_NUMBER, 10, 50, 100, 22, 8);
    SetFocus(n);
    Type("4a2");
    EXPECT_EQ(TextOf(n), "42");
}

TEST_F(EditTest, MultiLineFieldsBreakAndWrapLines)
{
    HWND e = Edit(ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, "", 120, 60);
    Type("first");
    Press(VK_RETURN);
    Type("second line");
    EXPECT_EQ(TextOf(e), "first\r\nsecond line");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
    // "first" is 5 bytes and the line break 2, so the second line starts at 7.
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 7);
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 7, 0), 11);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 3, 0), 0);
    // EM_GETLINE takes the buffer size from the first word of the buffer and adds no terminator,
    // so the text is compared by its returned length, 11.
    char line[32] = {};
    *reinterpret_cast<WORD*>(line) = sizeof line;
    EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 11);
    EXPECT_EQ(std::string(line, 11), "second line");
    Press(VK_UP); // keeps the column as well as it can
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 0);
    Press(VK_HOME);
    Press(VK_DOWN, true);
    EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{7}));
    Press(VK_DELETE);
    EXPECT_EQ(TextOf(e), "second line");

    // Without ES_AUTOHSCROLL long lines wrap at spaces; the caret scrolls into view.
    SetWindowText(e,
                  "a rather long line that needs to wrap several times over here, and then some more words "
                  "so that it runs well past the bottom of the field");
    LRESULT lines = SendMessage(e, EM_GETLINECOUNT, 0, 0);
    EXPECT_GE(lines, 3);
    // The space at a wrap belongs to the line it ends, so no later line may start with one. Where
    // the wraps fall depends on the font, hence no exact count.
    for (LRESULT i = 1; i < lines; ++i) {
        LRESULT start = SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
        EXPECT_NE(TextOf(e)[static_cast<size_t>(start)], ' ') << "line " << i;
    }
    Press(VK_END, false, true);
    EXPECT_GT(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(e, SB_VERT, &si);
    // The range runs over line indexes from 0, so its maximum is one less than the number of
    // lines.
    EXPECT_EQ(si.nMax, lines - 1);
    EXPECT_EQ(si.nPos, SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    LRESULT first = SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0);
    POINT p{10, 10};
    ClientToScreen(e, &p);
    InjectMouseWheel(WHEEL_DELTA, false, p.x, p.y); // three lines up
    PumpPendingMessages();
    EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), std::max<LRESULT>(0, first - 3));
}

TEST_F(EditTest, FocusShowsTheCaretAndPaintsTheSelection)
{
    HWND e = Edit(ES_AUTOHSCROLL, "caret");
    EXPECT_EQ(CommandCodes(7), std::vector<WORD>{});
    // At the end of the text no letter lies under the caret, so the pixel tested below is plain
    // background.
    SendMessage(e, EM_SETSEL, 5, 5);
    PumpPendingMessages();
    POINT caret{};
    GetCaretPos(&caret);
    EXPECT_EQ(caret.x, GET_X_LPARAM(SendMessage(e, EM_POSFROMCHAR, 5, 0)));
    // The caret inverts its column of the field.
    const ScreenImage& s = ComposeScreen();
    EXPECT_EQ(s.ColorAt(100 + 10 + caret.x, 100 + 10 + caret.y + 3), RGB(0, 0, 0)); // white inverted
    SendMessage(e, EM_SETSEL, 0, 5);
    PumpPendingMessages();
    int x = GET_X_LPARAM(SendMessage(e, EM_POSFROMCHAR, 1, 0));
    bool highlighted = false;
    // One highlighted pixel in the column is enough, since the strokes of the letter may cover
    // others.
    for (int y = 0; y < 14; ++y)
        highlighted |= ComposeScreen().ColorAt(110 + x, 110 + y) == GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_TRUE(highlighted);
    SetFocus(m_dialog);
    PumpPendingMessages();
    EXPECT_EQ(CommandCodes(7).back(), EN_KILLFOCUS);
    // Without the focus the selection is not painted, so here each of the 14 rows has to be free
    // of the highlight.
    for (int y = 0; y < 14; ++y)
        EXPECT_NE(ComposeScreen().ColorAt(110 + x, 110 + y), GetSysColor(COLOR_HIGHLIGHT));
}

} // namespace
