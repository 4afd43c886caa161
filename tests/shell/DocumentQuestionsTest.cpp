// The questions of document commands in the requester: the box for not
// asking again, what a hidden question answers, and the keys under which
// the commands remember the user's choice (read back with python).
#include "tests/support/DocumentFixture.h"

#include "TestSupport.h"
#include "core/Messages.h"
#include "model/ModelServices.h"
#include "projectfiles/MovieProject.h"
#include "shell/DocumentQuestions.h"
#include "shell/HiddenDialogs.h"
#include "shell/ReqZQGUI.h"
#include "core/MainFrameServices.h"

#include <deque>

namespace {

using Kind = RequesterAction::Kind;

// Plays queued actions on the boxes and keeps each box's style and texts.
class ScriptedRequester : public IRequesterAnswers {
public:
    std::optional<RequesterAction> NextAction(const CReqZQGUI& box, int round) override
    {
        if (round == 0)
            seen.push_back({box.GetStyle(), box.GetText(ReqSlot::Message), box.GetText(ReqSlot::Button1),
                            box.GetText(ReqSlot::Button1 + 1), box.GetText(ReqSlot::Button1 + 2)});
        if (actions.empty())
            return std::nullopt;
        RequesterAction next = actions.front();
        actions.pop_front();
        return next;
    }
    struct Box {
        DWORD style;
        std::string text, button1, button2, button3;
    };
    std::deque<RequesterAction> actions;
    std::vector<Box> seen;
};

RequesterAction Press(int button, int tick = -1) { return {Kind::Button, button, tick}; }

class DocumentQuestions : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        SetRequesterAnswers(&script);
    }
    void TearDown() override
    {
        GetMainFrameServices().GetCurrentProject = nullptr;
        DocumentTest::TearDown();
    }
    // The remembered answer as python reads it from the saved program ini.
    std::string Stored(const std::string& key, const std::string& text)
    {
        app->SaveProgramIni();
        return tev::test::RunPythonScript("shell/hidden_dialogs.py", {dir / "tev4.ini", key, "ORVEX", text}).output;
    }
    ScriptedRequester script;
};

TEST_F(DocumentQuestions, TwoButtonQuestionHiddenByTheUserGoesOnWithoutAsking)
{
    struct Case {
        RequesterAction action;
        int answer;
        const char* stored; // what the ini holds afterwards
        int nextAnswer;     // the next time (asked again: button 2 is pressed)
        size_t shown;       // boxes shown by both calls
    } cases[] = {
        {Press(1), 1, "missing\n", 2, 2},
        {Press(2), 2, "missing\n", 2, 2},
        {{Kind::Cancel, 0, -1}, 2, "missing\n", 2, 2}, // Escape is the second button
        {Press(1, 1), 1, "1\n", 1, 1},
        {Press(2, 1), 2, "2\n", 1, 1}, // hidden after "Annulla": the command still goes on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ForgetHiddenDialogs();
        script.seen.clear();
        script.actions = {c.action, Press(2)};
        EXPECT_EQ(AskFlexTwoButtonsHide("Rimuovere?", 9249, 1583, "VipCloseQuestion"), c.answer);
        EXPECT_EQ(Stored("VipCloseQuestion", "Rimuovere?"), c.stored);
        EXPECT_EQ(AskFlexTwoButtonsHide("Rimuovere?", 9249, 1583, "VipCloseQuestion"), c.nextAnswer);
        ASSERT_EQ(script.seen.size(), c.shown);
        EXPECT_TRUE(script.seen[0].style & ReqStyle::Check);
        EXPECT_EQ(script.seen[0].button1, LoadResString(9249));
        EXPECT_EQ(script.seen[0].button2, LoadResString(1583));
    }
}

TEST_F(DocumentQuestions, ThreeButtonQuestionRemembersAChoiceButNeverTheCancel)
{
    struct Case {
        RequesterAction action;
        int answer;
        const char* stored;
        size_t shown;
    } cases[] = {
        {Press(1, 1), 1, "1\n", 1},
        {Press(3, 1), 3, "3\n", 1},
        {Press(2, 1), 2, "missing\n", 2},
        {Press(3), 3, "missing\n", 2},
        {{Kind::Cancel, 0, -1}, 2, "missing\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ForgetHiddenDialogs();
        script.seen.clear();
        script.actions = {c.action, Press(c.answer)};
        EXPECT_EQ(AskThreeButtonsKeyed("Sostituire?", 7596, 1583, 7597, "CheckReplaceDiscMenu"), c.answer);
        EXPECT_EQ(Stored("CheckReplaceDiscMenu", "Sostituire?"), c.stored);
        EXPECT_EQ(AskThreeButtonsKeyed("Sostituire?", 7596, 1583, 7597, "CheckReplaceDiscMenu"), c.answer);
        ASSERT_EQ(script.seen.size(), c.shown);
        const ScriptedRequester::Box& box = script.seen[0];
        EXPECT_EQ(box.style & (ReqStyle::Check | ReqStyle::ShowButton(3) | ReqStyle::ShowButton(4)),
                  ReqStyle::Check | ReqStyle::ShowButton(3));
        EXPECT_EQ(box.button1, LoadResString(7596));
        EXPECT_EQ(box.button2, LoadResString(1583));
        EXPECT_EQ(box.button3, LoadResString(7597));
    }
}

TEST_F(DocumentQuestions, ThreeButtonQuestionWithoutKeyOffersNoCheckBox)
{
    script.actions = {Press(3, 1)};
    EXPECT_EQ(AskThreeButtonsKeyed("Sostituire?", 7596, 1583, 7597, nullptr), 3);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_FALSE(script.seen[0].style & ReqStyle::Check);
    EXPECT_EQ(script.seen[0].button3, LoadResString(7597));
}

void Command(CTev4Doc* document, UINT id) { document->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

// Removing a movie from the disc project and closing all movies remember
// "do not ask again" under their own keys.
TEST_F(DocumentQuestions, MovieClosingQuestionsKeepTheirOwnKeys)
{
    struct Case {
        UINT command, textId, buttonId;
        const char* key;
    } cases[] = {{33480, 9248, 9249, "VipCloseQuestion"}, {34678, 9286, 9287, "VipCloseAllQuestion"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        script.seen.clear();
        const std::string text = FormatProjectFileText(c.textId, LoadResString(c.buttonId));
        for (int round = 0; round < 2; ++round) {
            ASSERT_NE(CreateNewProjektDocument(nullptr, 4, nullptr), nullptr);
            script.actions = {Press(1, 1)};
            Command(Documents().back(), c.command);
            EXPECT_TRUE(Documents().empty()) << "round " << round;
        }
        ASSERT_EQ(script.seen.size(), 1u) << "asked the first time only";
        EXPECT_EQ(script.seen[0].text, text);
        EXPECT_EQ(Stored(c.key, text), "1\n");
    }
}

ProjektInfo* g_current = nullptr;

// A new movie while a disc movie is the current project asks whether the
// new one takes its place in the disc menu; "Annulla" makes none.
TEST_F(DocumentQuestions, NewMovieOverADiscMovieAsksAboutTheDiscMenu)
{
    ProjektInfo* disc = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(disc, nullptr);
    disc->pi_Flags2 |= PI_FLAG2_DISC_MOVIE;
    g_current = disc;
    GetMainFrameServices().GetCurrentProject = [] { return g_current; };
    script.actions = {Press(2, 1)};
    Command(Documents()[0], 33114);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].text, LoadResString(7595));
    EXPECT_EQ(Documents().size(), 1u) << "cancelled: no new movie";
    EXPECT_EQ(Stored("CheckReplaceDiscMenu", LoadResString(7595)), "missing\n");

    script.actions = {Press(3, 1)};
    Command(Documents()[0], 33114);
    EXPECT_EQ(Stored("CheckReplaceDiscMenu", LoadResString(7595)), "3\n");
}

} // namespace
