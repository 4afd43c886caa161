/*
 * Checks how message boxes, two-button questions and progress reports reach the sink in force, and
 * how texts are found by number. A HeadlessUiSink records calls as events and answers from a
 * queue, so nothing waits for a user; a UiSinkScope puts it in force for a block, and free
 * functions such as ShowMessageBox then end in it. The string tests cover the lookup, LoadString
 * on top of it, and the Python script that turns text files into the table.
 */
#include "core/HeadlessUiSink.h"
#include "core/StringTable.h"
#include "core/UiSink.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

TEST(UiSinkTest, DefaultAnswerIsTheDefaultButtonOfTheBoxType)
{
    // The answer depends on the button set and the default button together. The icon bits must not
    // disturb it: MB_YESNO with MB_ICONQUESTION and MB_DEFBUTTON2 gives IDNO just as without the
    // icon.
    struct Case {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY}, // no third button: the first
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
        {0x6, IDOK}, // unknown button set: one OK
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMessageBoxDefaultAnswer(c.type), c.answer) << std::hex << c.type;
    EXPECT_EQ(GetMessageBoxIcon(MB_ICONERROR), UiIcon::Stop);
    EXPECT_EQ(GetMessageBoxIcon(0x50), UiIcon::Exclamation); // any other value
    // All bits set means that the box has no help topic.
    EXPECT_FALSE(MessageBoxHasHelp(0xFFFFFFFFu));
    EXPECT_TRUE(MessageBoxHasHelp(0x18FF7));
}

TEST(UiSinkTest, HeadlessSinkRecordsAndAnswersFromItsScript)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    // Answers are used up in the order queued, whichever kind of question asks. A queued 0 is an
    // answer in its own right and not the same as an empty queue, which yields the default button.
    sink.QueueAnswer(IDNO);
    sink.QueueAnswer(0);
    EXPECT_EQ(ShowMessageBox("Delete?", MB_YESNO | MB_ICONQUESTION, 0x18FF7), IDNO);
    EXPECT_EQ(AskTwoButtons("Overwrite?", 1, 2, MB_ICONEXCLAMATION), 0);
    EXPECT_EQ(ShowMessageText("Done", MB_OKCANCEL), IDOK); // script used up: default button
    EXPECT_EQ(AskTwoButtons("Again?", 1, 2, 0), 1);

    auto events = sink.Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, UiEventKind::Box);
    EXPECT_EQ(events[0].boxKind, UiBoxKind::Skinned);
    EXPECT_EQ(events[0].text, "Delete?");
    EXPECT_EQ(events[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(events[0].helpContext, 0x18FF7u);
    EXPECT_EQ(events[1].kind, UiEventKind::TwoButtons);
    EXPECT_EQ(events[1].value, 0);
    EXPECT_EQ(events[2].value, IDOK);
    EXPECT_EQ(sink.PendingAnswers(), 0);
}

TEST(UiSinkTest, ScopeRestoresThePreviousSink)
{
    HeadlessUiSink outer, inner;
    // Scopes must end in the reverse order of their making, as nested blocks ensure, for each puts
    // back the sink it found. The sinks are declared first and so outlive the scopes that refer to
    // them.
    UiSinkScope a(outer);
    {
        UiSinkScope b(inner);
        ShowMessageText("inner", MB_OK);
    }
    ShowMessageText("outer", MB_OK);
    ASSERT_EQ(inner.Events().size(), 1u);
    ASSERT_EQ(outer.Events().size(), 1u);
    EXPECT_EQ(outer.Events()[0].text, "outer");
}

TEST(UiSinkTest, MessageIdShowsTheTableTextOrErrorNumber)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    ShowMessageId(61472, MB_OK);
    // This number is not in the table. The box then shows the number itself, and its type falls
    // back to plain MB_OK, losing the question icon as well as the Yes and No buttons.
    ShowMessageId(65001, MB_YESNO | MB_ICONQUESTION);
    auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Nessun messaggio di errore è disponibile.");
    EXPECT_EQ(boxes[1].text, "Error #65001");
    EXPECT_EQ(boxes[1].type, UINT(MB_OK)) << "a missing text asks no question";
}

TEST(UiSinkTest, ProgressRecordsPercentsOnceAndCancelsOnScript)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    IUiSink& ui = GetUiSink();
    sink.CancelProgressAfter(3);
    ui.ProgressBegin({"Export", 1000, true});
    EXPECT_TRUE(sink.ProgressActive());
    int queries = 0;
    // Three queries answer no and the fourth answers yes, so the body runs three times. Three
    // steps of 1000 are 0.3 percent, which is why the last percent is still 0.
    for (int i = 0; i < 1000 && !ui.ProgressCancelled(); ++i, ++queries)
        ui.ProgressStep(1);
    ui.ProgressSetText("stopping");
    ui.ProgressEnd();
    EXPECT_EQ(queries, 3);
    EXPECT_FALSE(sink.ProgressActive());
    EXPECT_EQ(sink.LastPercent(), 0);

    sink.Clear();
    ui.ProgressBegin({"Copy", 400, false});
    // Four steps make one percent here. 400 steps therefore repeat most values, and a repeated
    // value must not be recorded again.
    for (int i = 0; i < 400; ++i)
        ui.ProgressStep(1);
    ui.ProgressEnd();
    auto percents = sink.Events(UiEventKind::ProgressPercent);
    ASSERT_EQ(percents.size(), 101u); // 0..100, each once
    EXPECT_EQ(percents.back().value, 100);
    EXPECT_FALSE(ui.ProgressCancelled());
}

TEST(UiSinkTest, HeadlessSinkTakesCallsFromSeveralThreads)
{
    HeadlessUiSink sink;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // No scope is set in this test, so the threads call the sink object directly.
            for (int i = 0; i < 250; ++i)
                sink.ShowBox({UiBoxKind::Skinned, "x", "", MB_OK, 0});
        });
    // Joining comes before the count: 4 * 250 boxes are due, and a lower figure would mean that
    // simultaneous calls lost a record.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(sink.Events().size(), 1000u);
}

TEST(StringTableTest, LookupAndLoadStringCutOnCharacterBoundaries)
{
    const char* text = FindStringTableText(61472);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Nessun messaggio di errore è disponibile.");
    EXPECT_EQ(FindStringTableText(65000), nullptr);

    char buffer[64];
    EXPECT_EQ(LoadString(nullptr, 61472, buffer, sizeof buffer), static_cast<int>(std::strlen(text)));
    EXPECT_STREQ(buffer, text);
    // "Nessun messaggio di errore " is 27 bytes; the next is the two-byte è.
    EXPECT_EQ(LoadString(nullptr, 61472, buffer, 29), 27);
    EXPECT_STREQ(buffer, "Nessun messaggio di errore ");
    // The old text makes visible that a missing number empties the buffer as well as returning 0.
    std::strcpy(buffer, "old");
    EXPECT_EQ(LoadString(nullptr, 65000, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadString(nullptr, 61472, nullptr, 10), 0);
}

TEST(StringTableTest, EscapesBecomeControlCharacters)
{
    const char* format = FindStringTableText(4384);
    ASSERT_NE(format, nullptr);
    // The first search wants real line breaks, the second a backslash followed by r, which would
    // be an escape that was not converted.
    EXPECT_NE(std::strstr(format, "\r\n\r\n%s"), nullptr);
    EXPECT_EQ(std::strstr(format, "\\r"), nullptr);
}

// The generator refuses what would silently lose or change a text.
TEST(StringTableTest, GeneratorRejectsBrokenFiles)
{
    // A line is a number, a tab and a text. Refused are a number with two different texts, one
    // that is no number or too large, a blank in place of the tab, an unknown or unfinished
    // escape, and an empty text.
    struct Case {
        const char* content;
        bool ok;
    } cases[] = {
        {"1\tOne\n# comment\n\n2\tTwo \\x41\\n\n", true},
        {"1\tOne\n1\tOne\n", true}, // the same text twice is fine
        {"1\tOne\n1\tUno\n", false},
        {"x\tOne\n", false},
        {"70000\tOne\n", false},
        {"1 One\n", false},
        {"1\tbad \\q escape\n", false},
        {"1\t\n", false},
        {"1\tends in \\\n", false},
    };
    for (const Case& c : cases) {
        // A folder per case keeps the output of one case from being taken for that of the next.
        tev::test::TempDir dir;
        std::filesystem::create_directories(dir.Path() / "strings");
        tev::test::WriteFileText(dir.Path() / "strings" / "a.txt", c.content);
        auto result = tev::test::RunCommand({tev::test::PythonInterpreter(),
                                             tev::test::SourceDir() + "/cmake/StringTable.py",
                                             (dir.Path() / "strings").string(), dir / "out.cpp"});
        EXPECT_EQ(result.exitCode == 0, c.ok) << c.content << result.output;
        // The address picks out the first case, the one with escapes. \x41 has become A, and the
        // newline is written as octal \012: an octal escape ends after three digits, while a hex
        // one could swallow the characters behind it.
        if (&c == &cases[0]) {
            EXPECT_NE(tev::test::ReadFileText(dir / "out.cpp").find("\"Two A\\012\""), std::string::npos);
        }
    }
}
