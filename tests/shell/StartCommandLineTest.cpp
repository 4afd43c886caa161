// The start-up's reading of the command line: the switches as whole lines
// (case ignored), the register switch as a prefix, and the file to open.
#include "shell/StartCommandLine.h"

#include <gtest/gtest.h>

namespace {

struct LineCase {
    const char* line;
    const char* switches; // r recorder, u unregister, g register, n no check, h hidden dialogs, e platform,
                          // w unwired services
    const char* file;     // what would be opened
};

std::string SwitchesOf(const StartCommandLine& l)
{
    std::string s;
    s += l.recorder ? "r" : "";
    s += l.unregister ? "u" : "";
    s += l.registerAgain ? "g" : "";
    s += l.noCheck ? "n" : "";
    s += l.forgetHidden ? "h" : "";
    s += l.platformSwitch ? "e" : "";
    s += l.listUnwired ? "w" : "";
    return s;
}

} // namespace

TEST(StartCommandLine, SwitchesAndFilesAsTheStartUpReadsThem)
{
    const LineCase cases[] = {
        {"", "", ""},
        {"-rec", "r", ""},
        {"/REC", "r", ""},
        {"-mc", "r", ""},
        {"/Mc", "r", ""},
        {"-rec x", "", "-rec x"}, // only the whole line counts
        {"-unregister", "u", ""},
        {"/UNREGISTER", "u", ""},
        // Not the whole line, and its first nine characters are not "-register".
        {"-unregister ", "", "-unregister"},
        {"-register", "g", ""},
        {"/register now", "g", ""},
        {"-registered", "g", ""},
        {"-nocheck", "n", ""},
        {"/SUITE_NO_HIDDEN_DIALOGS", "h", ""},
        {"/suite_no_hidden_dialogs", "h", ""},
        {"-Embedding", "e", ""},
        {"/e", "e", ""},
        {"--unwired", "w", ""},
        {"--UNWIRED", "w", ""},
        {"--unwired x", "", "--unwired x"},
        {"\"/home/me/My Movie.mvm\"", "", "/home/me/My Movie.mvm"},
        {"  film.mvm  ", "", "film.mvm"},
        {"\"\"", "", ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const StartCommandLine line = ParseStartCommandLine(c.line);
        EXPECT_EQ(SwitchesOf(line), c.switches);
        EXPECT_EQ(CommandLineFile(line), c.file);
    }
}

TEST(StartCommandLine, NoCheckEmptiesTheLineSoNoFileIsOpened)
{
    const StartCommandLine line = ParseStartCommandLine("/NOCHECK");
    EXPECT_TRUE(line.noCheck);
    EXPECT_TRUE(line.text.empty());
}

TEST(StartCommandLine, ArgumentsWithBlanksAreQuotedWhenJoined)
{
    EXPECT_EQ(JoinCommandLine({}), "");
    EXPECT_EQ(JoinCommandLine({"-rec"}), "-rec");
    EXPECT_EQ(JoinCommandLine({"/home/me/My Movie.mvm"}), "\"/home/me/My Movie.mvm\"");
    EXPECT_EQ(CommandLineFile(ParseStartCommandLine(JoinCommandLine({"/tmp/a b.mvm"}))), "/tmp/a b.mvm");
}
