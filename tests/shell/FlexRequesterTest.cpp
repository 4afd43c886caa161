// The self-sizing requester: how it fits and wraps its texts, how its keys
// and buttons end it, the keyboard guard, requests with remembered answers,
// and the common questions built on them.
#include "RequesterFixture.h"
#include "WindowPicture.h"
#include "core/ServiceCall.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "platform/user/Input.h"
#include "shell/FlexReq.h"
#include "shell/HiddenDialogs.h"
#include "shell/Req.h"
#include "shell/RequesterQuestions.h"
#include "shell/RequesterTextFit.h"
#include "shell/RequesterUiSink.h"
#include "shell/SaveSampleBase.h"
#include "audio/ShellServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include "TestSupport.h"

using namespace tev::test;

namespace {

// Ten pixels a character (code point), ten a line.
SIZE TenPerCharacter(std::string_view line)
{
    int characters = 0;
    for (unsigned char c : line)
        characters += (c & 0xC0) != 0x80;
    return {10 * characters, 10};
}

TEST(RequesterTextFit, FlatBlocksBecomeSquarerAndNoneExceedsTheLimit)
{
    struct Case {
        SIZE block;
        int limit, width;
    } cases[] = {
        {{600, 10}, 560, 189},   // 600 / 10 > 6: the square root of 6 x 600 x 10
        {{60, 10}, 560, 60},     // six times as wide as high stays
        {{100, 40}, 560, 100},   // taller blocks stay
        {{6000, 100}, 560, 560}, // squarer, yet above the limit
        {{900, 0}, 560, 560},    // no height: only the limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRequesterWidth(c.block, c.limit), c.width) << c.block.cx << "x" << c.block.cy;
}

TEST(RequesterTextFit, LinesBreakAfterTheSeparatorsTheStyleAllows)
{
    struct Case {
        const char* line;
        int width;
        DWORD style;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaa bbb ccc", 80, 0, {"aaa bbb", "ccc"}},
        {"aaa bbb,ccc", 80, 0x8, {"aaa bbb,", "ccc"}},              // no break after a blank
        {"C:/video/clip.avi", 100, 0, {"C:/video/", "clip.avi"}},   // after '/', and '.' joins on
        {"C:/video/clip.avi", 100, 0x2, {"C:/video/c", "lip.avi"}}, // not after '/': '.' is the first break
        {"abcdefghij", 35, 0, {"abc", "def", "ghi", "j"}},          // no separator: cut by characters
        {"èèèèè", 25, 0, {"èè", "èè", "è"}},                        // never inside a character
        {"aaa  bbb", 40, 0, {"aaa", "bbb"}},                        // wrapped lines are trimmed
        {"aaa  bbb", 40, 0x100, {"aaa ", " bbb"}},                  // ...unless the style keeps blanks
        {"kurz", 80, 0, {"kurz"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapRequesterLines({c.line}, c.width, c.style, TenPerCharacter), c.lines) << c.line;

    EXPECT_EQ(SplitRequesterLines("uno\r\ndue\n\n  \n"), (std::vector<std::string>{"uno", "due"}));
    const SIZE block = MeasureRequesterLines({"uno", "quattro", ""}, TenPerCharacter);
    EXPECT_EQ(block.cx, 70);
    EXPECT_EQ(block.cy, 30);
}

// The self-sizing requester with its texts.
int Ask(DWORD style, const char* text, std::initializer_list<const char*> buttons, const char* check = nullptr,
        const DWORD* helpIds = nullptr)
{
    const char* row[4] = {};
    int i = 0;
    for (const char* b : buttons)
        row[i++] = b;
    CReq box(style, text, check, row, helpIds, 0x30, nullptr);
    return box.Run();
}

TEST_F(Requester, KeysAndButtonsEndTheBoxWithTheirCodes)
{
    struct Case {
        DWORD style;
        std::vector<RequesterAction> actions;
        int code;
    } cases[] = {
        {0, {Press(2)}, 2},
        {0, {Press(3, 1)}, 3 + 8},
        {0, {Do(Kind::Cancel)}, 6},                // Escape without an Escape button: a close
        {0, {Do(Kind::CloseButton), Press(1)}, 6}, // the "x" too
        {0, {Do(Kind::Close)}, 6},                 // and the window's close command
        {0x400, {Do(Kind::Cancel)}, 2},            // Escape as button 2
        {0x800, {Do(Kind::Close)}, 3},
        {0x4000, {Do(Kind::Ok)}, 2},      // Enter as button 2
        {0, {Do(Kind::Ok), Press(1)}, 1}, // no Enter button: Enter does nothing
        {0x1, {Do(Kind::Cancel)}, 6 + 8}, // ticked at start
        {0x1, {Press(1, 0)}, 1},
    };
    for (const Case& c : cases) {
        script.actions.assign(c.actions.begin(), c.actions.end());
        EXPECT_EQ(Ask(c.style, "Continuare?", {"Uno", "Due", "Tre"}, "Non più"), c.code) << std::hex << c.style;
    }
    script.actions.clear();
    script.seen.clear();
    Ask(0x8000, "Continuare?", {"  Uno ", "Due\t", "Tre"});
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].focusId, IDC_REQ_BUTTON3) << "the Enter button has the focus";
    EXPECT_EQ(script.seen[0].captions[0], "Uno") << "captions lose the blanks around them";
    EXPECT_EQ(script.seen[0].captions[1], "Due");
    EXPECT_FALSE(script.seen[0].style & ReqStyle::Check) << "no check box without its text";
    EXPECT_FALSE(script.seen[0].shown[3]) << "three buttons";
}

TEST_F(Requester, AButtonWithAHelpIdOpensTheTopicAndTheBoxStays)
{
    static std::vector<DWORD> topics;
    topics.clear();
    ShellServices& services = GetShellServices();
    auto before = services.ShowHelpTopic;
    services.ShowHelpTopic = [](DWORD id) { topics.push_back(id); };
    const DWORD help[4] = {0, 4711, 0, 0};
    script.Queue({Press(2), Press(1)});
    EXPECT_EQ(Ask(0, "Aiuto?", {"OK", "Aiuto"}, nullptr, help), 1);
    services.ShowHelpTopic = before;
    EXPECT_EQ(topics, std::vector<DWORD>{4711});
}

TEST_F(Requester, BoxGrowsToItsTextAndWrapsLongLines)
{
    int boxes = 0;
    bool pictured = false;
    std::vector<uint32_t> pixels;
    SIZE size{};
    script.look = [&](const CReqZQGUI& box) {
        if (++boxes == 2)
            pictured = WriteWindowPng(box.m_hWnd, tev::test::BinaryDir() + "/requester-sized.png", &pixels, &size);
    };
    Ask(0, "Breve", {"OK"});
    const std::string path = "/home/utente/Video/" + std::string(150, 'x') + "/clip.avi";
    Ask(0, ("Impossibile aprire il file\n" + path + "\nVerificare il percorso.\n\n1\n2\n3\n4\n5\n6").c_str(), {"OK"});
    Ask(0, std::string(400, 'y').c_str(), {"OK"});
    ASSERT_EQ(script.seen.size(), 3u);
    const SeenBox &small = script.seen[0], &large = script.seen[1], &solid = script.seen[2];
    EXPECT_EQ(small.message, "Breve");
    EXPECT_GT(large.client.right, small.client.right);
    EXPECT_GT(large.client.bottom, small.client.bottom);
    EXPECT_LE(large.messageRect.right - large.messageRect.left, kRequesterMaxTextWidth + 1);
    // The path was cut into lines, each line of the text kept whole after it.
    EXPECT_NE(large.message.find("/home/utente/Video/\r\nxxx"), std::string::npos) << large.message;
    EXPECT_NE(large.message.find("x/clip.avi\r\nVerificare il percorso.\r\n\r\n1\r\n"), std::string::npos)
        << large.message;
    // A line without separators is cut by characters and loses none.
    std::string joined = solid.message;
    std::erase(joined, '\r');
    std::erase(joined, '\n');
    EXPECT_EQ(joined, std::string(400, 'y'));
    EXPECT_NE(solid.message.find("\r\n"), std::string::npos);
    EXPECT_TRUE(pictured);
}

// A caption longer than its button widens every button of the row to the
// widest caption, so that none is cut; short captions keep the buttons' size.
TEST_F(Requester, ButtonsGrowToTheirWidestCaption)
{
    std::vector<int> captionWidths;
    script.look = [&](const CReqZQGUI& box) {
        CWnd* button = box.GetDlgItem(IDC_REQ_BUTTON2);
        CClientDC dc(button);
        dc.SelectObject(button->GetFont());
        CString caption;
        button->GetWindowText(caption);
        captionWidths.push_back(int(dc.GetTextExtent(caption).cx));
    };
    Ask(0, "Aree vuote?", {"Ignora", "OK", "Annulla"});
    Ask(0, "Aree vuote?", {"Ignora", "Vai alle aree vuote", "Annulla"});
    ASSERT_EQ(script.seen.size(), 2u);
    ASSERT_EQ(captionWidths.size(), 2u);
    const auto width = [](const RECT& r) { return int(r.right - r.left); };
    const SeenBox &plain = script.seen[0], &wide = script.seen[1];
    EXPECT_GT(width(wide.buttons[1]), captionWidths[1]);
    EXPECT_GT(width(wide.buttons[1]), width(plain.buttons[1]));
    for (int n : {0, 2})
        EXPECT_EQ(width(wide.buttons[n]), width(wide.buttons[1])) << n;
    // The row still lies inside the box.
    EXPECT_LE(wide.buttons[2].right, wide.client.right);
    EXPECT_GE(wide.buttons[0].left, 0);
}

TEST_F(Requester, KeyboardGuardKeepsAHeldEscapeFromClosingTheBox)
{
    // Paced by what the box shows, not by the clock: a loaded machine may take
    // any time to open the box or to fire the guard's timer.
    SetRequesterAnswers(nullptr); // keys, as a person would press them
    std::atomic<bool> released = false, ended = false;
    std::atomic<int> heldRepeatsSeen = 0;
    std::thread keys([&] {
        InjectKey(VK_ESCAPE, true); // held from before the box opens
        const auto waitUntil = [&](auto done) {
            for (int i = 0; i < 3000 && !done() && !ended; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        waitUntil([] { return ::GetActiveWindow() != nullptr; });
        // The key repeats while held; each repeat reaches the open box.
        for (int i = 0; i < 10 && !ended; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            heldRepeatsSeen += ::GetActiveWindow() != nullptr;
            InjectKey(VK_ESCAPE, true);
        }
        released = true;
        InjectKey(VK_ESCAPE, false);
        // Fresh presses until one is taken: those the guard drops while it
        // lets go are pressed again.
        while (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            InjectKey(VK_ESCAPE, true);
            InjectKey(VK_ESCAPE, false);
        }
    });
    const int code = Ask(FlexStyle::KeyboardGuard | FlexStyle::EscapeButton(2), "Registrazione in corso",
                         {"OK", "Stop"});
    const bool releasedAtEnd = released;
    ended = true;
    keys.join();
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(releasedAtEnd) << "the held Escape closed the box";
    EXPECT_GT(heldRepeatsSeen, 0) << "no held Escape reached the open box";
}

TEST(FlexReq, SettersFormatKeepTextsAndRefuseBadArguments)
{
    CFlexReq request(nullptr, 2);
    EXPECT_EQ(request.GetButtonCount(), 2);
    char buffer[64];
    const int size = sizeof buffer;
    EXPECT_FALSE(request.GetText(buffer, &size)) << "no text yet";

    request.SetText("%s", "sconto_100%_%d.avi"); // outside text passes through "%s"
    ASSERT_TRUE(request.GetText(buffer, &size));
    EXPECT_STREQ(buffer, "sconto_100%_%d.avi");
    request.SetText("%d file", 3);
    ASSERT_TRUE(request.GetText(buffer, &size));
    EXPECT_STREQ(buffer, "3 file");
    const int tight = 6;
    EXPECT_FALSE(request.GetText(buffer, &tight)) << "no room for the zero";
    const int none = 0;
    EXPECT_FALSE(request.GetText(buffer, &none));

    request.SetButtonText(1, "%s", "Due");
    request.SetButtonText(2, "%s", "Tre"); // beyond the count
    EXPECT_TRUE(request.GetButtonText(1, buffer, &size));
    EXPECT_FALSE(request.GetButtonText(2, buffer, &size));

    request.SetText("%s", std::string(5000, 'a').c_str());
    std::vector<char> big(6000);
    const int bigSize = int(big.size());
    ASSERT_TRUE(request.GetText(big.data(), &bigSize));
    EXPECT_EQ(std::string(big.data()).size(), 3999u);

    EXPECT_TRUE(request.SetHideMode(1, nullptr));
    EXPECT_FALSE(request.SetHideMode(2, ""));
    EXPECT_FALSE(request.SetHideMode(3, "Chiave"));
    EXPECT_EQ(request.GetHideModeValue(), 1);
    request.SetButtonCount(5);
    EXPECT_EQ(request.GetButtonCount(), 2);
    request.SetTextId(0xFFFF0); // missing id: empty
    ASSERT_TRUE(request.GetText(buffer, &size));
    EXPECT_STREQ(buffer, "");
    int value = 0;
    EXPECT_FALSE(request.ReadHiddenAnswer(&value)) << "no key";
    EXPECT_EQ(value, kNoHiddenAnswer);
}

CFlexReq& Prepare(CFlexReq& request, DWORD style, const char* key)
{
    request.SetButtonCount(2);
    request.SetText("%s", "Sovrascrivere il file?");
    request.SetButtonText(0, "%s", "Sì");
    request.SetButtonText(1, "%s", "No");
    request.SetStyle(style);
    request.SetHideMode(2, key);
    return request;
}

TEST_F(Requester, RememberedAnswersAreGivenWithoutShowing)
{
    {
        CFlexReq request;
        script.Queue({Press(2, 1)});
        EXPECT_EQ(Prepare(request, 0, "Sovrascrivi").Show(), 1);
        EXPECT_TRUE(request.IsHideChecked());
        EXPECT_FALSE(request.IsAnswerRemembered());
    }
    {
        CFlexReq request;
        EXPECT_EQ(Prepare(request, 0, "Sovrascrivi").Show(), 1);
        EXPECT_TRUE(request.IsAnswerRemembered());
        EXPECT_EQ(script.seen.size(), 1u) << "nothing shown";
    }
    // A ticked close without an Escape button is kept too, as 14.
    script.Queue({Do(Kind::Close)});
    script.actions.front().tick = 1;
    {
        CFlexReq request;
        EXPECT_EQ(Prepare(request, 0, "Chiudi").Show(), 4);
        CFlexReq again;
        EXPECT_EQ(Prepare(again, 0, "Chiudi").Show(), 4);
        EXPECT_EQ(script.seen.size(), 2u);
    }
    // A stored button whose answers must not be kept is deleted and asked again.
    {
        CFlexReq request;
        script.Queue({Press(1, 1)});
        EXPECT_EQ(Prepare(request, FlexStyle::NotRemembered(2), "Sovrascrivi").Show(), 0);
        EXPECT_EQ(script.seen.size(), 3u);
    }
    app.SaveProgramIni();
    const std::string ini = RunPythonScript("shell/dump_ini.py", {home / "tev4.ini"}).output;
    EXPECT_NE(ini.find("Hidden Dialogs.Sovrascrivi=9\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Hidden Dialogs.Chiudi=14\n"), std::string::npos) << ini;
}

TEST_F(Requester, ThreeButtonQuestionsShowAndAnswerInTheirOrder)
{
    // Strings 2719 OK, 1583 Annulla, 1638 Sì.
    script.Queue({Do(Kind::Cancel)});
    EXPECT_EQ(AskThreeButtons("Usare il file?", 2719, 1583, 1638, 0x30), 2) << "Escape answers as B";
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].captions[0], FindStringTableText(2719));
    EXPECT_EQ(script.seen[0].captions[1], FindStringTableText(1638)) << "C in the middle";
    EXPECT_EQ(script.seen[0].captions[2], FindStringTableText(1583));
    script.Queue({Press(2)});
    EXPECT_EQ(AskThreeButtons("Usare il file?", 2719, 1583, 1638, 0x30), 5);
    script.Queue({Press(1)});
    EXPECT_EQ(AskThreeButtons("Usare il file?", 2719, 1583, 1638, 0x30), 1);
}

// A two-button question of string ids carries no icon of its own: the
// requester shows its exclamation; Enter answers as button 1, Escape as 2.
TEST_F(Requester, TwoButtonQuestionsOfIdsAnswerOneForTheFirstButton)
{
    InstallRequesterUiSink(false);
    script.Queue({Press(1)});
    EXPECT_EQ(AskTwoButtonsId(3568, 2719, 1583), 1);
    script.Queue({Do(Kind::Cancel)});
    EXPECT_EQ(AskTwoButtonsId(3568, 2719, 1583), 0);
    RemoveRequesterUiSink();
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].icon, 32515u);
    EXPECT_EQ(script.seen[0].captions[0], FindStringTableText(2719));
    EXPECT_EQ(script.seen[0].focusId, IDC_REQ_BUTTON1);
}

TEST_F(RequesterWithMainWindow, KeyedQuestionsRememberTheirAnswer)
{
    script.Queue({Press(3, 1)});
    EXPECT_EQ(AskThreeButtonsKeyed("Usare il file?", 2719, 1583, 1638, "UsaFile", nullptr, 0x30), 5);
    EXPECT_EQ(AskThreeButtonsKeyed("Usare il file?", 2719, 1583, 1638, "UsaFile", nullptr, 0x30), 5);
    EXPECT_EQ(AskFlexThreeButtonsHide("Usare il file?", 2719, 1583, 1638, 77, "UsaFile", nullptr, 0x30), 77);
    EXPECT_EQ(script.seen.size(), 1u);

    script.Queue({Press(2)}); // not ticked: nothing kept
    EXPECT_EQ(AskFlexTwoButtonsKeyed("Salvare?", 1638, 1940, "Doc.cpp", 42, nullptr, 0x30), 2);
    script.Queue({Press(1, 1)});
    EXPECT_EQ(AskFlexTwoButtonsKeyed("Salvare?", 1638, 1940, "Doc.cpp", 42, nullptr, 0x30), 1);
    EXPECT_EQ(AskFlexTwoButtonsHideKeyed("Salvare?", 1638, 1940, 9, "Doc.cpp", 42, nullptr, 0x30), 9);
    EXPECT_EQ(script.seen.size(), 3u);

    const std::string key = BuildHideKeyFromSource("Doc.cpp", 42);
    const std::string expected =
        RunCommand({PythonInterpreter(), "-c", "import hashlib; print(hashlib.md5(b'Doc.cpp42').hexdigest())"}).output;
    EXPECT_EQ(key + "\n", expected);
    EXPECT_EQ(BuildHideKeyFromSource(nullptr, 42), "");
    EXPECT_EQ(app.GetIniInt(kHiddenDialogsSection, key.c_str(), 0), 9);
}

TEST_F(Requester, RequestsForTheMainWindowFailWithoutOne)
{
    EXPECT_EQ(AskFlexTwoButtonsId(1638, 1638, 1940), 2);
    EXPECT_TRUE(script.seen.empty());
}

// A worker's request for the main window runs there whole, answered while
// the UI thread waits for the worker.
TEST_F(RequesterWithMainWindow, AWorkersRequestRunsOnTheMainWindowsThread)
{
    script.Queue({Press(2)});
    std::atomic<bool> done{false};
    int answer = 0;
    std::thread worker([&] {
        answer = AskFlexTwoButtonsId(1638, 1638, 1940);
        done = true;
    });
    WaitAnsweringRequesters([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(answer, 2);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].thread, GetCurrentThreadId());
    EXPECT_EQ(main.SendMessage(WM_FLEX_REQUEST, 0, 0), -1) << "no request";
}

TEST_F(Requester, YesNoQuestionKeepsATickedAnswer)
{
    script.Queue({Press(2, 1)});
    EXPECT_FALSE(AskYesNoRemembered("Sì", "No", "Adattare il formato?", "AdattaFormato", false));
    EXPECT_FALSE(AskYesNoRemembered("Sì", "No", "Adattare il formato?", "AdattaFormato", true)) << "stored no wins";
    EXPECT_EQ(script.seen.size(), 1u);
    EXPECT_TRUE(AskYesNoRemembered("Sì", "No", "Altro?", "Altro", true)) << "answered yes without asking";
    script.Queue({Do(Kind::Close)});
    EXPECT_FALSE(AskYesNoRemembered("Sì", "No", "Altro?", "Altro", false)) << "a close is no";
    EXPECT_EQ(app.GetIniInt(kHiddenDialogsSection, "AdattaFormato", 0), 2);
}

} // namespace

namespace {

TEST_F(Requester, TitleLineIsTheInstallationsProgramTitle)
{
    std::snprintf(SaveSampleBase.ProgramTextShort, sizeof SaveSampleBase.ProgramTextShort, "%s", "Montaggio 4");
    Ask(0, "Testo", {"OK"});
    SaveSampleBase.ProgramTextShort[0] = 0;
    Ask(0, "Testo", {"OK"});
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].title, "Montaggio 4");
    EXPECT_FALSE(script.seen[1].title.empty()) << "the product's name before the settings give one";
}

} // namespace
