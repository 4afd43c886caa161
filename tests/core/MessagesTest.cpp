/*
 * These tests check message boxes, resource strings and file-name filtering through their visible
 * results. A headless sink stands in for the user interface: while its scope object lives, each
 * box is recorded as an event, and answers queued beforehand become the boxes' return values. The
 * string loaders are compared both by returned text and by what a later call does to an earlier
 * pointer. The filter tests run tables of input and expected output through a helper that gives
 * the in-place filter a writable copy.
 */
#include "core/HeadlessUiSink.h"
#include "core/Messages.h"
#include "core/ResourceString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

namespace {

// The filter edits its argument in place, so the text is copied into a writable, null-terminated
// buffer first. The returned string is built up to the first null, which makes it shrink when
// characters are removed.
std::string Filter(std::string text, FileNameFilterMode mode = FileNameFilterMode::Path)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    FilterFileNameChars(buffer.data(), mode);
    return buffer.data();
}

} // namespace

TEST(MessagesTest, InternalErrorShowsTheFixedLayoutInThePlainBox)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    ShowInternalError("No Page", nullptr, 0);
    ShowInternalError("List error in CreatePlayListEntry", "model/Records.cpp", 1234);

    auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].boxKind, UiBoxKind::System);
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(boxes[0].helpContext, 0u);
    const std::string head = "Sorry, Internal Error!\n No Page\nFile: (null)\nLine: 0\nTime: ";
    // A reverse search limited to position 0 matches only at the very start, so this is a prefix
    // test; everything after the head must then be the time.
    ASSERT_EQ(boxes[0].text.rfind(head, 0), 0u) << boxes[0].text;
    std::string time = boxes[0].text.substr(head.size());
    std::tm parsed{};
    // The parser returns the first character it did not consume, or null on a mismatch. The two
    // checks after it therefore prove that the time has this format and that nothing follows it.
    const char* end = strptime(time.c_str(), "%A, %d.%B %Y; %H:%M:%S", &parsed);
    ASSERT_NE(end, nullptr) << time;
    EXPECT_EQ(*end, '\0') << time;
    // The year field counts from 1900, so 100 stands for the year 2000.
    EXPECT_GE(parsed.tm_year, 100);
    EXPECT_NE(boxes[1].text.find("\nFile: model/Records.cpp\nLine: 1234\n"), std::string::npos);
}

TEST(MessagesTest, LongInternalErrorIsShortenedInTheMessageAndKeepsTheRest)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    std::string message;
    for (int i = 0; i < 100; ++i)
        message += "è"; // two bytes each: the cut must not split one
    ShowInternalError(message.c_str(), "src/file.cpp", 77);
    std::string text = sink.Events()[0].text;
    EXPECT_LE(text.size(), 259u);
    // The message is 200 bytes long. Searching for a whole two-byte letter directly before the
    // dots fails if the cut falls inside a letter, and the rest of the pattern shows that file and
    // line survive the shortening.
    EXPECT_NE(text.find("è...\nFile: src/file.cpp\nLine: 77\nTime: "), std::string::npos) << text;
}

TEST(MessagesTest, MessageBoxesGoThroughTheSkinnedBoxWithTheirType)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    EXPECT_EQ(ShowMessage("Seek error"), IDOK);
    // An answer must be queued before the call that uses it. The first box had none queued and
    // returned IDOK.
    sink.QueueAnswer(IDNO);
    EXPECT_EQ(ShowMessageEx("Save?", MB_YESNO | MB_ICONQUESTION, 0x18FF7), IDNO);
    sink.QueueAnswer(IDRETRY);
    EXPECT_EQ(ShowMessageEx2("Again?", MB_RETRYCANCEL, 0x28FF7), IDRETRY);

    auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].boxKind, UiBoxKind::Skinned);
    EXPECT_EQ(boxes[0].type, MB_OK);
    EXPECT_EQ(boxes[0].helpContext, 0u);
    EXPECT_EQ(boxes[1].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes[1].helpContext, 0x18FF7u);
    EXPECT_EQ(boxes[2].helpContext, 0x28FF7u);
}

TEST(MessagesTest, ResStringLoadersShareOneBuffer)
{
    const char* first = LoadResString(61472);
    EXPECT_STREQ(first, "Nessun messaggio di errore è disponibile.");
    const char* second = LoadResString(65000);
    EXPECT_STREQ(second, "");
    // Both pointers refer to the same buffer, so a caller that needs a text after the next load
    // must copy it.
    EXPECT_STREQ(first, ""); // the second call overwrote the first text
    EXPECT_STREQ(LoadResStringDefault(65000, nullptr), "");
    EXPECT_STREQ(LoadResStringDefault(65000, "fallback"), "fallback");
    EXPECT_STREQ(LoadResStringDefault(61472, "fallback"), "Nessun messaggio di errore è disponibile.");
}

TEST(ResourceStringTest, CheckedLoadNamesMissingIds)
{
    EXPECT_EQ(LoadStringChecked(65000), "RC String 65000 not found.");
    EXPECT_EQ(LoadStringChecked(61472), "Nessun messaggio di errore è disponibile.");
}

TEST(ResourceStringTest, PathFilterFollowsItsTable)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\a?b*c", "C:\\ab-c"},
        {"ab:c", "ab;c"},
        {"x:y:z", "x:y;z"}, // the drive colon comes back whatever the first character
        {"\"q\"<a>|b/c~d\x7f\x01\x1f", "'q'(a)!b-cd"},
        {"Città \xc3\xa8 \\ ok", "Città \xc3\xa8 \\ ok"},
        {"", ""},
        {"??", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Filter(c.in), c.out) << c.in;
    EXPECT_EQ(FilterFileNameChars(nullptr), 0);

    char buffer[] = "a?b?c";
    FilterFileNameChars(buffer);
    EXPECT_STREQ(buffer, "abc");
    // Removing two characters from five leaves three; the two freed places must hold zeros, not
    // the old tail.
    EXPECT_EQ(buffer[3], '\0');
    EXPECT_EQ(buffer[4], '\0');
}

// A name from a disc or an album becomes one path component: it must not
// climb out of or into folders.
TEST(ResourceStringTest, SingleNameFilterLeavesNoSeparatorAndNoDotDot)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"..", "_"},
        {".", "_"},
        {"...", "_"},
        {"../../etc/passwd", ".-.-etc-passwd"},
        {"..\\..\\Windows", ".-.-Windows"},
        {"C:\\x", "C;-x"},
        {"Hits... 2005", "Hits. 2005"},
        {"Live: Roma/Milano", "Live; Roma-Milano"},
        {".hidden", ".hidden"},
    };
    // Here the backslash is replaced as well and runs of dots shrink to one: "..\\..\\Windows"
    // becomes ".-.-Windows". A result of a lone dot becomes an underscore, while ".hidden" keeps
    // its dot.
    for (const Case& c : cases)
        EXPECT_EQ(Filter(c.in, FileNameFilterMode::SingleName), c.out) << c.in;

    // Several of these inputs have a removable character between dots. Dropping the control
    // character from ".\x01." brings the dots together, so the rule against double dots has to
    // hold for the final text, not just for the input.
    for (const char* nasty : {"..", "/..", "..\\", "a/../b", ". .", ".\x01.", "..?..", "\x01..", "C:..", "~/.."}) {
        std::string out = Filter(nasty, FileNameFilterMode::SingleName);
        EXPECT_EQ(out.find('/'), std::string::npos) << nasty;
        EXPECT_EQ(out.find('\\'), std::string::npos) << nasty;
        EXPECT_EQ(out.find(".."), std::string::npos) << nasty;
        EXPECT_NE(out, ".") << nasty;
    }
}
