// The rich edit: character formats in runs, paragraph alignment, and
// streaming its own rich text form and plain text in and out.
#include "ControlFixture.h"

#include "platform/user/Edit.h"
#include "platform/user/RichEdit.h"
#include "platform/user/RichTextForm.h"
#include "platform/gdi/Gdi.h"

#include <cstring>
#include <string>

using namespace tev::test;

namespace {

class RichEditTest : public ControlFixture {
protected:
    HWND Rich(const char* text)
    {
        HWND r = Control(RICHEDIT_CLASS, text, ES_MULTILINE, 10, 10, 260, 120, 80); // wrapping from the start
        SetFocus(r);
        PumpPendingMessages();
        Log().Clear();
        return r;
    }
    static void Format(HWND r, WPARAM scope, DWORD mask, DWORD effects, LONG twips = 0, COLORREF color = 0,
                       const char* face = "")
    {
        CHARFORMAT cf{sizeof cf, mask, effects, twips, 0, color, 0, 0, {}};
        std::strncpy(cf.szFaceName, face, sizeof cf.szFaceName - 1);
        SendMessage(r, EM_SETCHARFORMAT, scope, reinterpret_cast<LPARAM>(&cf));
    }
    static CHARFORMAT Read(HWND r, WPARAM scope = SCF_SELECTION)
    {
        CHARFORMAT cf{sizeof cf, 0, 0, 0, 0, 0, 0, 0, {}};
        SendMessage(r, EM_GETCHARFORMAT, scope, reinterpret_cast<LPARAM>(&cf));
        return cf;
    }
    static std::string StreamOut(HWND r, WPARAM kind)
    {
        std::string out;
        EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&out), 0,
                      [](DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* done) -> DWORD {
                          reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<char*>(buffer),
                                                                         static_cast<size_t>(size));
                          *done = size;
                          return 0;
                      }};
        SendMessage(r, EM_STREAMOUT, kind, reinterpret_cast<LPARAM>(&es));
        return out;
    }
    static DWORD StreamIn(HWND r, WPARAM kind, const std::string& data)
    {
        struct Source {
            std::string data;
            size_t at = 0;
        } source{data};
        EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&source), 0,
                      [](DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* done) -> DWORD {
                          auto* s = reinterpret_cast<Source*>(cookie);
                          size_t n = std::min(static_cast<size_t>(size), s->data.size() - s->at);
                          std::memcpy(buffer, s->data.data() + s->at, n);
                          s->at += n;
                          *done = static_cast<LONG>(n);
                          return 0;
                      }};
        SendMessage(r, EM_STREAMIN, kind, reinterpret_cast<LPARAM>(&es));
        return es.dwError;
    }
};

TEST_F(RichEditTest, FormatsApplyToRunsAndFollowEdits)
{
    HWND r = Rich("plain bold plain");
    SendMessage(r, EM_SETSEL, 6, 10);
    Format(r, SCF_SELECTION, CFM_BOLD | CFM_COLOR, CFE_BOLD, 0, RGB(200, 0, 0));
    CHARFORMAT cf = Read(r);
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    EXPECT_EQ(cf.crTextColor, RGB(200, 0, 0));
    EXPECT_EQ(cf.dwMask & (CFM_BOLD | CFM_COLOR), CFM_BOLD | CFM_COLOR); // the same all over
    SendMessage(r, EM_SETSEL, 4, 8);                                     // half plain, half bold
    cf = Read(r);
    EXPECT_EQ(cf.dwMask & CFM_BOLD, 0u);
    EXPECT_EQ(cf.dwMask & CFM_FACE, CFM_FACE);
    // Typing inside the bold run takes its format; a format set on no
    // selection is what typing takes next.
    SendMessage(r, EM_SETSEL, 8, 8);
    Type("X");
    SendMessage(r, EM_SETSEL, 8, 9);
    EXPECT_TRUE(Read(r).dwEffects & CFE_BOLD);
    SendMessage(r, EM_SETSEL, 0, 0);
    Format(r, SCF_SELECTION, CFM_ITALIC | CFM_SIZE, CFE_ITALIC, 400);
    Type("Big");
    SendMessage(r, EM_SETSEL, 0, 3);
    cf = Read(r);
    EXPECT_TRUE(cf.dwEffects & CFE_ITALIC);
    EXPECT_EQ(cf.yHeight, 400);
    SendMessage(r, EM_SETSEL, 3, 4);
    EXPECT_FALSE(Read(r).dwEffects & CFE_ITALIC);
    // Change notifications come only as the event mask asks.
    EXPECT_TRUE(CommandCodes(80).empty());
    SendMessage(r, EM_SETEVENTMASK, 0, ENM_CHANGE);
    Type("!");
    EXPECT_EQ(CommandCodes(80), std::vector<WORD>{EN_CHANGE});
}

// Text deleted whole keeps its format for what is typed next, and the
// caret reports it: a coloured title emptied and typed again stays so.
TEST_F(RichEditTest, TypingIntoEmptiedTextKeepsItsLastFormat)
{
    HWND r = Rich("Title");
    SendMessage(r, EM_SETSEL, 0, -1);
    Format(r, SCF_SELECTION, CFM_BOLD | CFM_COLOR | CFM_SIZE | CFM_FACE, CFE_BOLD, 560, RGB(250, 250, 0),
           "DejaVu Serif");
    SendMessage(r, EM_SETSEL, 0, -1);
    Type("\b"); // the whole text deleted
    ASSERT_EQ(GetWindowTextLength(r), 0);
    CHARFORMAT caret = Read(r);
    EXPECT_STREQ(caret.szFaceName, "DejaVu Serif");
    EXPECT_EQ(caret.yHeight, 560);
    Type("New");
    SendMessage(r, EM_SETSEL, 0, 3);
    const CHARFORMAT typed = Read(r);
    EXPECT_TRUE(typed.dwEffects & CFE_BOLD);
    EXPECT_EQ(typed.crTextColor, RGB(250, 250, 0));
    EXPECT_STREQ(typed.szFaceName, "DejaVu Serif");
    // A new document starts from the default format again.
    StreamIn(r, SF_RTF, "");
    Type("x");
    SendMessage(r, EM_SETSEL, 0, 1);
    EXPECT_STRNE(Read(r).szFaceName, "DejaVu Serif");
}

TEST_F(RichEditTest, ParagraphsKeepTheirAlignmentAndTheRichFormRoundTrips)
{
    HWND r = Rich("Title\r\nBody text\r\nEnd");
    SendMessage(r, EM_SETSEL, 0, 0);
    PARAFORMAT pf{sizeof pf, PFM_ALIGNMENT, 0, 0, 0, 0, 0, PFA_CENTER, 0, {}};
    SendMessage(r, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    SendMessage(r, EM_SETSEL, 0, 5);
    Format(r, SCF_SELECTION, CFM_BOLD | CFM_SIZE | CFM_FACE, CFE_BOLD, 280, 0, "DejaVu Sans");
    SendMessage(r, EM_SETSEL, 20, 20);
    pf.wAlignment = PFA_RIGHT;
    SendMessage(r, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    // The centred title starts further right than the left-aligned body.
    EXPECT_GT(GET_X_LPARAM(SendMessage(r, EM_POSFROMCHAR, 0, 0)),
              GET_X_LPARAM(SendMessage(r, EM_POSFROMCHAR, 7, 0)) + 20);
    SendMessage(r, EM_SETSEL, 2, 2);
    std::string rich = StreamOut(r, SF_RTF);
    EXPECT_EQ(rich.rfind("TEVRICH 1\n", 0), 0u);
    EXPECT_NE(rich.find("P 3\nP 1\nP 2\n"), std::string::npos) << rich;
    EXPECT_NE(rich.find("R 0 5\nTitle\n"), std::string::npos) << rich;
    EXPECT_EQ(StreamOut(r, SF_TEXT), "Title\r\nBody text\r\nEnd");

    HWND copy = Control(RICHEDIT_CLASS, "", ES_MULTILINE, 10, 140, 260, 50, 81);
    EXPECT_EQ(StreamIn(copy, SF_RTF, rich), 0u);
    EXPECT_EQ(StreamOut(copy, SF_RTF), rich);
    SendMessage(copy, EM_SETSEL, 1, 3);
    CHARFORMAT cf = Read(copy);
    EXPECT_STREQ(cf.szFaceName, "DejaVu Sans");
    EXPECT_EQ(cf.yHeight, 280);
    PARAFORMAT got{sizeof got, 0, 0, 0, 0, 0, 0, 0, 0, {}};
    SendMessage(copy, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wAlignment, PFA_CENTER);

    // Damaged rich text changes nothing; plain text streams in as it is.
    std::string damaged = rich;
    damaged.replace(damaged.find("R 0 5"), 5, "R 0 500");
    EXPECT_NE(StreamIn(copy, SF_RTF, damaged), 0u);
    EXPECT_EQ(StreamOut(copy, SF_TEXT), "Title\r\nBody text\r\nEnd");
    EXPECT_NE(StreamIn(copy, SF_RTF, "TEVRICH 1\nF 0 0 0 0 0 99999999 -1 X\n"), 0u);
    EXPECT_EQ(StreamIn(copy, SF_TEXT, "just text"), 0u);
    char text[32];
    GetWindowText(copy, text, sizeof text);
    EXPECT_STREQ(text, "just text");
    TEXTRANGE range{{5, -1}, text};
    EXPECT_EQ(SendMessage(copy, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)), 4);
    EXPECT_STREQ(text, "text");
    // An empty rich stream empties the control.
    EXPECT_EQ(StreamIn(copy, SF_RTF, ""), 0u);
    EXPECT_EQ(GetWindowTextLength(copy), 0);
}

// A control that shows one document after another (an editor's session)
// keeps the formats of the document it shows, not of every one it showed.
TEST_F(RichEditTest, EachNewDocumentStartsFromTheDefaultFormatAlone)
{
    HWND r = Control(RICHEDIT_CLASS, "", ES_MULTILINE, 10, 10, 260, 50, 82);
    auto document = [](int color) {
        return "TEVRICH 1\nF 0 0 0 0 0 200 -1 DejaVu Sans\nF 1 1 0 0 0 200 " + std::to_string(color) +
               " DejaVu Sans\nP 1\nR 0 2\nab\nR 1 2\ncd\n";
    };
    ASSERT_EQ(StreamIn(r, SF_RTF, document(0)), 0u);
    const DWORD objects = GdiGetObjectCount();
    const int last = static_cast<int>(kRichTextFormMaxFormats);
    for (int color = 1; color <= last; ++color)
        ASSERT_EQ(StreamIn(r, SF_RTF, document(color)), 0u);
    EXPECT_LE(GdiGetObjectCount(), objects + 1) << "fonts of earlier documents are let go";
    SendMessage(r, EM_SETSEL, 2, 4);
    EXPECT_EQ(Read(r).crTextColor, static_cast<COLORREF>(last));
    EXPECT_EQ(StreamOut(r, SF_RTF), document(last));
}

TEST_F(RichEditTest, LinesBreakAtTheLineWidthOrTheFormattingRectangle)
{
    HWND r = Rich("one two three four five six seven eight nine ten eleven twelve thirteen");
    auto lines = [r] { return SendMessage(r, EM_GETLINECOUNT, 0, 0); };
    const LRESULT wrapped = lines();
    ASSERT_GT(wrapped, 1);
    SendMessage(r, EM_SETTARGETDEVICE, 0, 1);
    EXPECT_EQ(lines(), 1) << "width 1: no wrapping";
    SendMessage(r, EM_SETTARGETDEVICE, 0, 0x7FFFFFFF);
    EXPECT_EQ(lines(), 1);
    SendMessage(r, EM_SETTARGETDEVICE, 0, 1440); // one inch, 96 pixels
    EXPECT_GT(lines(), wrapped);
    SendMessage(r, EM_SETTARGETDEVICE, 0, 0);
    EXPECT_EQ(lines(), wrapped) << "0: the formatting rectangle again";

    RECT narrow{10, 0, 110, 100}, got{};
    SendMessage(r, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&narrow));
    SendMessage(r, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.left + got.right * 1000, 10 + 110 * 1000);
    EXPECT_GT(lines(), wrapped);
    SendMessage(r, EM_SETRECTNP, 0, 0);
    EXPECT_EQ(lines(), wrapped) << "null: the default rectangle";
}

// The back colour is a character format like the others: kept per run,
// read only through the larger CHARFORMAT2, streamed, and drawn behind the
// characters (not behind the selection).
TEST_F(RichEditTest, BackColourIsKeptPerRunStreamedAndDrawnBehindTheCharacters)
{
    HWND r = Rich("plain back plain");
    auto back = [](HWND r, WPARAM scope, DWORD effects, COLORREF colour) {
        CHARFORMAT2 cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_BACKCOLOR;
        cf.dwEffects = effects;
        cf.crBackColor = colour;
        SendMessage(r, EM_SETCHARFORMAT, scope, reinterpret_cast<LPARAM>(&cf));
    };
    auto read = [](HWND r) {
        CHARFORMAT2 cf{};
        cf.cbSize = sizeof cf;
        SendMessage(r, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        return cf;
    };
    SendMessage(r, EM_SETSEL, 6, 10);
    back(r, SCF_SELECTION, 0, RGB(0, 0, 255));
    CHARFORMAT2 cf = read(r);
    EXPECT_EQ(cf.dwMask & CFM_BACKCOLOR, CFM_BACKCOLOR);
    EXPECT_EQ(cf.dwEffects & CFE_AUTOBACKCOLOR, 0u);
    EXPECT_EQ(cf.crBackColor, RGB(0, 0, 255));
    SendMessage(r, EM_SETSEL, 0, 6);
    EXPECT_TRUE(read(r).dwEffects & CFE_AUTOBACKCOLOR) << "the rest has none";
    SendMessage(r, EM_SETSEL, 4, 8);
    EXPECT_EQ(read(r).dwMask & CFM_BACKCOLOR, 0u) << "not the same over the selection";
    // The small form neither reports nor takes it.
    struct {
        CHARFORMAT small;
        COLORREF after;
    } guarded{};
    guarded.small.cbSize = sizeof guarded.small;
    guarded.after = 0x12345678;
    SendMessage(r, EM_SETSEL, 6, 10);
    SendMessage(r, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&guarded.small));
    EXPECT_EQ(guarded.small.dwMask & CFM_BACKCOLOR, 0u);
    EXPECT_EQ(guarded.after, 0x12345678u);
    guarded.small.dwMask = CFM_BACKCOLOR;
    guarded.small.dwEffects = CFE_AUTOBACKCOLOR;
    SendMessage(r, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&guarded.small));
    EXPECT_EQ(read(r).crBackColor, RGB(0, 0, 255));

    // Drawn behind the run only; the selection's highlight covers it.
    SendMessage(r, EM_SETSEL, 0, 0);
    PumpPendingMessages();
    const int inRun = GET_X_LPARAM(SendMessage(r, EM_POSFROMCHAR, 6, 0)) + 1;
    const int before = GET_X_LPARAM(SendMessage(r, EM_POSFROMCHAR, 2, 0));
    EXPECT_EQ(ComposeScreen().ColorAt(110 + inRun, 110), RGB(0, 0, 255));
    EXPECT_EQ(ComposeScreen().ColorAt(110 + before, 110), GetSysColor(COLOR_WINDOW));
    SendMessage(r, EM_SETSEL, 6, 10);
    PumpPendingMessages();
    EXPECT_EQ(ComposeScreen().ColorAt(110 + inRun, 110), GetSysColor(COLOR_HIGHLIGHT));

    // The rich form carries it; a copy reads it back and writes the same.
    const std::string rich = StreamOut(r, SF_RTF);
    EXPECT_NE(rich.find("B 1 " + std::to_string(RGB(0, 0, 255)) + "\n"), std::string::npos) << rich;
    HWND copy = Control(RICHEDIT_CLASS, "", ES_MULTILINE, 10, 140, 260, 50, 81);
    ASSERT_EQ(StreamIn(copy, SF_RTF, rich), 0u);
    EXPECT_EQ(StreamOut(copy, SF_RTF), rich);
    SendMessage(copy, EM_SETSEL, 7, 9);
    EXPECT_EQ(read(copy).crBackColor, RGB(0, 0, 255));
    SendMessage(copy, EM_SETSEL, 11, 12);
    EXPECT_TRUE(read(copy).dwEffects & CFE_AUTOBACKCOLOR);
    // Automatic again: no back colour streamed.
    SendMessage(copy, EM_SETSEL, 0, -1);
    back(copy, SCF_SELECTION, CFE_AUTOBACKCOLOR, 0);
    EXPECT_EQ(StreamOut(copy, SF_RTF).find("\nB "), std::string::npos);
    // A back colour for no format just declared, or out of range, is damage.
    for (const char* bad : {"TEVRICH 1\nB 0 0\nF 0 0 0 0 0 200 -1 X\nR 0 1\na\n",
                            "TEVRICH 1\nF 0 0 0 0 0 200 -1 X\nB 0 16777216\nR 0 1\na\n",
                            "TEVRICH 1\nF 0 0 0 0 0 200 -1 X\nF 1 0 0 0 0 200 -1 X\nB 0 5\nR 0 1\na\n"})
        EXPECT_NE(StreamIn(copy, SF_RTF, bad), 0u) << bad;
    // The default format takes it too: typed text into an empty document.
    ASSERT_EQ(StreamIn(copy, SF_RTF, ""), 0u);
    back(copy, SCF_DEFAULT, 0, RGB(0, 0, 0));
    SetFocus(copy);
    Type("x");
    SendMessage(copy, EM_SETSEL, 0, 1);
    EXPECT_FALSE(read(copy).dwEffects & CFE_AUTOBACKCOLOR);
    EXPECT_EQ(read(copy).crBackColor, RGB(0, 0, 0));
}

// A rich edit with a horizontal bar that does not wrap: the bar spans the
// widest line, scrolls the text sideways and follows the caret.
TEST_F(RichEditTest, AHorizontalBarScrollsALongLineSideways)
{
    HWND r = Control(RICHEDIT_CLASS, "", ES_MULTILINE | WS_HSCROLL, 10, 10, 200, 60, 83);
    SendMessage(r, EM_SETTARGETDEVICE, 0, 0x7FFFFFFF);
    SetWindowText(r, "a long ticker line that runs far beyond the right edge of the box");
    auto info = [r] {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(r, SB_HORZ, &si);
        return si;
    };
    auto start = [r] { return GET_X_LPARAM(SendMessage(r, EM_POSFROMCHAR, 0, 0)); };
    SendMessage(r, EM_SETSEL, 0, 0);
    const int atLeft = start();
    SCROLLINFO si = info();
    EXPECT_EQ(si.nPos, 0);
    EXPECT_GT(si.nMax + 1, static_cast<int>(si.nPage) + 50) << "the line runs well beyond the box";
    const auto scrolls = [this] {
        const std::vector<WORD> codes = CommandCodes(83);
        return std::count(codes.begin(), codes.end(), EN_HSCROLL);
    };
    const auto before = scrolls();
    SendMessage(r, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_GT(scrolls(), before) << "the parent hears of the scroll";
    EXPECT_LT(start(), atLeft);
    EXPECT_EQ(info().nPos, atLeft - start());
    SendMessage(r, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
    EXPECT_EQ(info().nPos, 40);
    EXPECT_EQ(start(), atLeft - 40);
    SendMessage(r, WM_HSCROLL, SB_RIGHT, 0);
    si = info();
    EXPECT_EQ(si.nPos + static_cast<int>(si.nPage), si.nMax + 1) << "no further than the line's end";
    SendMessage(r, WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(info().nPos, 0);
    // The caret at the end brings the end into view.
    const auto length = static_cast<WPARAM>(GetWindowTextLength(r));
    SendMessage(r, EM_SETSEL, length, static_cast<LPARAM>(length));
    EXPECT_GT(info().nPos, 0);
    RECT client{};
    GetClientRect(r, &client);
    EXPECT_LT(GET_X_LPARAM(SendMessage(r, EM_POSFROMCHAR, length - 1, 0)), client.right);
}

} // namespace
