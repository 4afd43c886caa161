// The program's requester: message boxes with the platform's types and
// answers, its layout and closing rules, questions the user may hide, and
// questions from worker threads shown on the UI thread.
#include "ResourceIds.h"
#include "TestSupport.h"
#include "core/HeadlessUiSink.h"
#include "core/StringTable.h"
#include "RequesterFixture.h"
#include "WindowPicture.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Timer.h"
#include "platform/user/Window.h"
#include "model/records/ModelRecords.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectLoader.h"
#include "shell/ProgramIni.h"
#include "shell/ProgramServices.h"
#include "shell/RequesterMessages.h"
#include "shell/RequesterUiSink.h"
#include "core/MainFrameServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

using namespace tev::test;
using Kind = RequesterAction::Kind;

namespace {

// Each row queues two actions for one box. When the first closes the box, the answer is the first
// one's; when the box ignores it, the second ends the box. For MB_YESNO, Cancel is followed by
// Press(1), so IDYES shows that Cancel did nothing, while for MB_OKCANCEL the same pair gives
// IDCANCEL.
TEST_F(Requester, MessageBoxTypesAnswerAsThePlatformBoxDoes)
{
    struct Case {
        UINT type;
        RequesterAction first, second;
        int answer;
    } cases[] = {
        {MB_OK, Do(Kind::Cancel), Press(1), IDOK},           // Escape ends an OK box with OK
        {MB_OKCANCEL, Do(Kind::Cancel), Press(1), IDCANCEL}, // ...and an OK/Cancel box with Cancel
        {MB_OKCANCEL, Press(1), Press(2), IDOK},
        {MB_YESNO, Do(Kind::Cancel), Press(1), IDYES},      // Escape is ignored: only Sì and No close
        {MB_YESNO, Do(Kind::Close), Press(1), IDYES},       // so is the window's close command
        {MB_YESNO, Do(Kind::CloseButton), Press(1), IDYES}, // and the disabled "x"
        {MB_ABORTRETRYIGNORE, Do(Kind::Cancel), Press(2), IDRETRY},
        {MB_YESNOCANCEL, Press(3), Press(1), IDCANCEL},
        {MB_YESNOCANCEL, Do(Kind::Close), Press(1), IDCANCEL},
        {MB_ABORTRETRYIGNORE, Press(2), Press(1), IDRETRY},
        {MB_ABORTRETRYIGNORE, Press(3), Press(1), IDIGNORE},
        {MB_ABORTRETRYIGNORE, Press(1), Press(2), IDABORT},
        {MB_RETRYCANCEL, Press(1), Press(2), IDRETRY},
        {MB_RETRYCANCEL, Do(Kind::CloseButton), Press(1), IDCANCEL},
    };
    for (const Case& c : cases) {
        script.Queue({c.first, c.second});
        EXPECT_EQ(ShowRequesterBox("Continuare?", c.type, 0), c.answer) << "type " << c.type;
        // A first action that ended the box leaves the second in the queue; without this clearing
        // it would answer the next row's box.
        script.actions.clear();
    }
}

// Timer callback for a box that is already open: ShowRequesterBox does not return until the box
// ends, so the key has to come from inside its message loop. The timer has no window and would
// repeat, so it is killed by its id before the key is injected, which keeps it to one key press
// per timer.
void CALLBACK PressEscape(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    InjectKey(VK_ESCAPE, true);
    InjectKey(VK_ESCAPE, false);
}

// The Escape key as the user presses it on an open box: it ends the box as
// its cancel command does.
TEST_F(Requester, TheEscapeKeyEndsABoxAsItsCancelCommandDoes)
{
    // With no scripted answers set, the injected key is what has to end the box.
    SetRequesterAnswers(nullptr);
    // MB_YESNO and MB_ABORTRETRYIGNORE are left out on purpose: Escape does not close them, so
    // with nothing else to answer the test would wait forever.
    struct Case {
        UINT type;
        int answer;
    } cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        ::SetTimer(nullptr, 0, 10, PressEscape);
        EXPECT_EQ(ShowRequesterBox("Continuare?", c.type, 0), c.answer) << "type " << c.type;
    }
}

// Kept outside the test so that the status line lambda can fill it without a capture.
std::vector<std::string> g_statusTexts;

// A box that goes before anyone could answer it (as one that cannot be
// created) answers nothing, not OK, and the status line says so.
TEST_F(Requester, UnansweredBoxAnswersNothingAndSaysSoInTheStatusLine)
{
    g_statusTexts.clear();
    GetMainFrameServices().SetStatusText = [](const char* text) { g_statusTexts.push_back(text); };
    InstallRequesterUiSink(false);
    // The box is handed over as const, so the cast is needed to end it. The platform's dialog call
    // returns -1 when a dialog cannot be created, so ending with -1 looks the same to the caller.
    script.look = [](const CReqZQGUI& box) { const_cast<CReqZQGUI&>(box).EndDialog(-1); };
    script.Queue({Press(4)}); // a button the box does not have: no answer follows
    // 0 is no button's id, so a caller can tell "no answer" from IDNO and from IDOK.
    EXPECT_EQ(ShowMessageText("Progetto salvato.", MB_YESNO), 0);
    EXPECT_EQ(g_statusTexts, std::vector<std::string>{"Katastrophe: Kein Speicher"});
    // The same question again, this time left open for its queued answer: button 2 of a Yes/No box
    // is No. The size check at the end shows that an answered box adds no second status text.
    script.look = nullptr;
    script.Queue({Press(2)});
    EXPECT_EQ(ShowMessageText("Progetto salvato.", MB_YESNO), IDNO);
    RemoveRequesterUiSink();
    // The hook is shared by the whole program; left in place it would go on filling the list from
    // later tests.
    GetMainFrameServices().SetStatusText = nullptr;
    EXPECT_EQ(g_statusTexts.size(), 1u);
}

TEST_F(Requester, ButtonsIconsDefaultsAndHelpFollowTheType)
{
    // A help value of 0 and one of 0xFFFFFFFF both mean no help button, while 5 shows it. The icon
    // numbers are the platform's standard ids: 32513 stop, 32514 question, 32515 exclamation,
    // 32516 information. The close button is off for MB_YESNO, the one type here without a
    // cancelling answer.
    struct Case {
        UINT type;
        DWORD help;
        UINT icon;
        int defaultId;
        bool closeEnabled;
        bool helpShown;
    } cases[] = {
        {MB_OK, 0, 32515, IDC_REQ_BUTTON1, true, false}, // no icon bits: exclamation
        {MB_OK | MB_ICONINFORMATION, 0xFFFFFFFFu, 32516, IDC_REQ_BUTTON1, true, false},
        {MB_YESNO | MB_DEFBUTTON2, 5, 32515, IDC_REQ_BUTTON2, false, true}, // the focus on "No"
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, 0, 32514, IDC_REQ_BUTTON3, true, false},
        {MB_OKCANCEL | MB_ICONSTOP, 0, 32513, IDC_REQ_BUTTON1, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescribeMessageBox(c.type, c.help).icon, c.icon) << c.type;
        // The list grows with every box shown, so it is emptied for each row to make seen[0] this
        // row's box.
        script.seen.clear();
        ShowRequesterBox("Testo", c.type, c.help);
        ASSERT_EQ(script.seen.size(), 1u);
        const SeenBox& box = script.seen[0];
        EXPECT_EQ(box.focusId, c.defaultId) << c.type;
        EXPECT_EQ(box.closeEnabled, c.closeEnabled) << c.type;
        // Index 4 is the help button in both shown and buttons; the answer buttons start at index
        // 0.
        EXPECT_EQ(box.shown[4], c.helpShown) << c.type;
        if (c.helpShown) { // at the right end of the row
            EXPECT_EQ(box.buttons[4].right, box.client.right - RequesterOffsets{}.subline);
        }
    }
}

TEST_F(Requester, ButtonCaptionsAndTitleComeFromTheTable)
{
    CReqZQGUI box;
    // Texts are dealt out in slot order, and a slot whose style bit is missing uses none up. With
    // the Check bit missing, the second text moves on to button 1, the third to button 2 and the
    // fourth to the title; "Tre" and "Titolo" are left over.
    const char* texts[] = {"Messaggio", "Non più", "Uno", "Due", "Tre", "Titolo"};
    // Slots without their style bit take no text: "Non più" goes to button 1.
    box.SetContent(texts, 6, ReqStyle::Message | ReqStyle::Button1 | ReqStyle::Button2 | ReqStyle::OwnTitle, 0, 0);
    EXPECT_EQ(box.GetText(ReqSlot::Message), "Messaggio");
    EXPECT_EQ(box.GetText(ReqSlot::Check), "");
    EXPECT_EQ(box.GetText(ReqSlot::Button1), "Non più");
    EXPECT_EQ(box.GetText(ReqSlot::Button1 + 1), "Uno");
    EXPECT_EQ(box.GetText(ReqSlot::Title), "Due");
    EXPECT_EQ(box.GetDefaultButton(), 1) << "no default given: button 1";

    script.seen.clear();
    ShowRequesterBox("Salvare?", MB_YESNOCANCEL, 0);
    ASSERT_EQ(script.seen.size(), 1u);
    // No title was passed here, so the box has to find one itself.
    EXPECT_FALSE(script.seen[0].title.empty()) << "the program's title";
}

TEST_F(Requester, BoxSizeFollowsTheControlsNotTheText)
{
    ShowRequesterBox("Breve", MB_OK, 0);
    // 600 characters without a space or line break are far more than the message control holds on
    // one line, yet the box must keep the size it has for "Breve".
    ShowRequesterBox(std::string(600, 'x').c_str(), MB_OK, 0);
    // Three answer buttons plus help fill the row; the last check makes sure that button 1, the
    // leftmost, still starts inside the box.
    ShowRequesterBox("Breve", MB_YESNOCANCEL, 5);
    ASSERT_EQ(script.seen.size(), 3u);
    EXPECT_EQ(script.seen[0].client.right, script.seen[1].client.right);
    EXPECT_EQ(script.seen[0].client.bottom, script.seen[1].client.bottom);
    // Buttons run right to left from the help button, 3 pixels apart.
    const SeenBox& row = script.seen[2];
    EXPECT_EQ(row.buttons[2].right, row.buttons[4].left - RequesterOffsets{}.button);
    EXPECT_EQ(row.buttons[1].right, row.buttons[2].left - RequesterOffsets{}.button);
    EXPECT_EQ(row.buttons[0].right, row.buttons[1].left - RequesterOffsets{}.button);
    EXPECT_GE(row.buttons[0].left, 0);
}

TEST_F(Requester, OpenBoxShowsItsIconTextsAndButtons)
{
    std::vector<uint32_t> pixels;
    SIZE size{};
    POINT icon{};
    bool written = false;
    // The picture and the icon's place are taken while the box is open, because its window is gone
    // once RunReqZQGUI returns.
    script.look = [&](const CReqZQGUI& box) {
        RECT place{};
        ::GetWindowRect(::GetDlgItem(box.m_hWnd, IDC_REQ_ICON), &place);
        RECT window{};
        ::GetWindowRect(box.m_hWnd, &window);
        // GetWindowRect gives screen coordinates, while the picture starts at the window's own
        // corner, so that corner is subtracted.
        icon = {place.left - window.left, place.top - window.top};
        written = WriteWindowPng(box.m_hWnd, tev::test::BinaryDir() + "/requester.png", &pixels, &size);
    };
    script.Queue({Press(1)});
    const char* texts[] = {"Il progetto è stato modificato.\nSalvare le modifiche?", "Non mostrare più", "Sì", "No",
                           "Annulla"};
    const DWORD result = RunReqZQGUI(texts, 5, 0x2AE | ReqStyle::Help, ReqIcon::Exclamation, 5);
    // The result carries flags beside the button that ended the box, so it is tested with a mask
    // and not compared as a whole.
    EXPECT_TRUE(result & ReqResult::SkinLoaded) << "the program's skin beside the test program";
    ASSERT_TRUE(written);
    // The exclamation icon's yellow disc at the placeholder's top-left.
    const uint32_t disc = pixels[size_t(icon.y + 16) * size.cx + icon.x + 4] & 0xFFFFFF;
    EXPECT_EQ(disc, 0xE6B400u) << std::hex << disc;
}

TEST(RequesterLayout, AWiderMessageControlMakesAWiderBox)
{
    // Hand-made control places, so that the layout can be checked with plain numbers and without a
    // window.
    RequesterRects r;
    r.separator = {4, 16, 269, 17};
    r.message = {32, 23, 270, 76};
    r.check = {32, 80, 215, 90};
    r.buttonBar = {0, 94, 275, 114};
    r.title = {5, 3, 249, 13};
    r.closeButton = {255, 3, 271, 15};
    for (RECT& b : r.buttons)
        b = {0, 97, 50, 111};
    // The copy has to be made first: LayoutRequester moves the rectangles it is given, and the
    // checks below read r after it was laid out.
    RequesterRects wide = r;
    wide.message.right += 100;
    const RequesterParts parts{ReqStyle::Icon | ReqStyle::Message | ReqStyle::Button1, {32, 32}};
    const SIZE normal = LayoutRequester(r, {}, parts);
    const SIZE wider = LayoutRequester(wide, {}, parts);
    EXPECT_EQ(wider.cx, normal.cx + 100);
    EXPECT_EQ(wider.cy, normal.cy);
    // The message started at 32 and ends at 54, so the layout placed it anew for a 32-pixel icon.
    EXPECT_EQ(r.message.left, 10 + 32 + 12) << "after the border, the icon and the margin";
    EXPECT_EQ(r.buttonBar.bottom, normal.cy - 1) << "the bar sits on the inset";
    // The gap is the one set up above: bar bottom 114 less button bottom 111 is 3, and it survives
    // the move.
    EXPECT_EQ(r.buttons[0].bottom, r.buttonBar.bottom - 3) << "buttons move with the bar";
}

TEST_F(Requester, HiddenMessageIsAnsweredFromTheIniWithoutShowing)
{
    const char* text = "Il file verrà sovrascritto.";
    // The second argument of Press is the state of the check box: 1 ticks it, 0 leaves it clear.
    script.Queue({Press(2, 1)}); // tick the box, choose button 2
    EXPECT_EQ(ShowHideableMessage(text, "Sì", "No", kHideableOffersCheck, 188), 2);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_TRUE(script.seen[0].style & ReqStyle::Check);

    // Nothing is queued for these two calls, as no box may open. A hidden message returns 0 unless
    // kHideableStoredAnswer asks for the remembered button, so callers without that flag must be
    // ready for 0.
    EXPECT_EQ(ShowHideableMessage(text, "Sì", "No", kHideableOffersCheck, 188), 0);
    EXPECT_EQ(ShowHideableMessage(text, "Sì", "No", kHideableOffersCheck | kHideableStoredAnswer, 188), 2);
    EXPECT_EQ(script.seen.size(), 1u) << "nothing shown once remembered";

    EXPECT_EQ(StoredAnswer("188", "ORVEX", text), "2\n");
    // 188 is 0xbc, written with four hex digits. The whole key has 15 characters: these 7 and 8
    // more after the star.
    EXPECT_EQ(HiddenDialogKeyText(188, "ORVEX", text).substr(0, 7), "0x00bc*");
    EXPECT_EQ(HiddenDialogKeyText(188, "ORVEX", text).size(), 15u);

    // Without the option nothing is looked up or stored; unticked answers are not kept.
    script.Queue({Press(1)});
    // Button 2 is still stored for this text, so an answer of 1 shows that the box was really
    // asked.
    EXPECT_EQ(ShowHideableMessage(text, "Sì", "No", 0, 188), 1);
    script.Queue({Press(1, 0)});
    // The number is the same but the text differs, and the box is asked again: the text is part of
    // what identifies a hidden message. If the number alone counted, this would return 0 without a
    // box.
    EXPECT_EQ(ShowHideableMessage("Altro", "Sì", "No", kHideableOffersCheck, 188), 1);
    // A null answer pointer is allowed when the caller just wants to know whether an answer is
    // stored.
    EXPECT_FALSE(GetHiddenDialogAnswer(188, "ORVEX", "Altro", nullptr));

    ForgetHiddenDialogs();
    script.Queue({Press(1)});
    EXPECT_EQ(ShowHideableMessage(text, "Sì", "No", kHideableOffersCheck, 188), 1) << "asked again";
}

// After a movie file was loaded, the program's loader shows its notice once
// with one button; ticked, it never comes back, and an unattended load or a
// file that is not a movie never shows it.
TEST_F(Requester, FilmLoadingHintIsANoticeTheUserMayHide)
{
    InstallServiceTables();
    CProjectLoader movie((home / "Film.MVM").c_str(), nullptr);
    CProjectLoader sample((home / "Suono.HDP").c_str(), nullptr);
    // Only a movie written in an earlier format is news: saving converts it.
    ProjektInfo older{}, current{};
    older.pi_FileVersion = 12;
    current.pi_FileVersion = PROJECT_FILE_VERSION;
    // Three loads that must stay silent, each for one reason: an unattended load, a file that is
    // not a movie, and a movie already in the current format. None of them has an answer queued.
    EXPECT_EQ(movie.FinishVirtualProjectLoad(&older, 0, LO_UNATTENDED), S_OK);
    EXPECT_EQ(sample.FinishVirtualProjectLoad(&older, 0, 0), S_OK);
    EXPECT_EQ(movie.FinishVirtualProjectLoad(&current, 0, 0), S_OK);
    EXPECT_TRUE(script.seen.empty());

    script.Queue({Press(1, 1)});
    EXPECT_EQ(movie.FinishVirtualProjectLoad(&older, 0, 0), S_OK);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_TRUE(script.seen[0].style & ReqStyle::Check);
    EXPECT_TRUE(script.seen[0].shown[0]);
    EXPECT_FALSE(script.seen[0].shown[1]) << "a notice has one button";
    // Nothing is queued now; the tick from the load before has to suppress the notice, and the
    // load still succeeds.
    EXPECT_EQ(movie.FinishVirtualProjectLoad(&older, 0, 0), S_OK);
    EXPECT_EQ(script.seen.size(), 1u) << "hidden once ticked";
    // The notice is stored under a name instead of a number, together with the text from the
    // string table, so the lookup must use that same text.
    EXPECT_EQ(StoredAnswer("FilmLoadingHint", "ORVEX", FindStringTableText(8448)), "1\n");
    RemoveServiceTables();
}

TEST_F(Requester, HideableQuestionUsesItsTitleAsPrefixAndKeyText)
{
    script.Queue({Press(1, 1)});
    EXPECT_EQ(ShowHideableQuestion("Esporta", "Sovrascrivere?", "Sì", "No", "OverwriteExport"), 1);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].title, "Esporta");
    // Unlike ShowHideableMessage without its stored-answer flag, a hidden question returns the
    // remembered button, here 1 and not 0.
    EXPECT_EQ(ShowHideableQuestion("Esporta", "Sovrascrivere?", "Sì", "No", "OverwriteExport"), 1);
    EXPECT_EQ(script.seen.size(), 1u);
    // The title takes the place that "ORVEX" has for hideable messages, so the same question under
    // another title is looked up separately.
    EXPECT_EQ(StoredAnswer("OverwriteExport", "Esporta", "Sovrascrivere?"), "1\n");
}

TEST(HiddenDialogs, WithoutAnApplicationNothingIsFoundOrKept)
{
    // No fixture is used here, so there is no application whose settings could take the answer;
    // the call has to cope with that.
    SetHiddenDialogAnswer("Chiave", "Titolo", "Testo", 1);
    int answer = 0;
    EXPECT_FALSE(GetHiddenDialogAnswer("Chiave", "Titolo", "Testo", &answer));
    // The answer is overwritten with 2 even when nothing is found, so callers must go by the
    // return value and not expect their own starting value to survive.
    EXPECT_EQ(answer, 2);
}

TEST_F(RequesterWithMainWindow, WorkerQuestionIsShownOnTheUiThreadAndAnsweredByTheSinkScript)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    SetRequesterAnswers(before); // the sink's script answers, as in the program without a display
    InstallRequesterUiSink(true);
    sink.QueueAnswer(IDNO);

    // Atomic because the waiting thread reads it while the worker runs. The plain answer is read
    // after the join, which makes the worker's write visible.
    std::atomic<bool> done{false};
    int answer = 0;
    DWORD worker = 0;
    std::thread thread([&] {
        worker = GetCurrentThreadId();
        answer = ShowMessageBox("Salvare le modifiche?", MB_YESNOCANCEL | MB_ICONQUESTION, 0);
        done = true;
    });
    // A bare join would hang here: the worker waits for its box, and the box needs this thread to
    // show it.
    WaitAnsweringRequesters([&] { return done.load(); });
    thread.join();
    RemoveRequesterUiSink();

    EXPECT_EQ(answer, IDNO);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Salvare le modifiche?");
    // The type arrives with its icon bits, not just the button bits.
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
}

TEST_F(RequesterWithMainWindow, WorkerBoxRunsOnTheUiThreadAndGetsTheTickBack)
{
    script.Queue({Press(2, 1)});
    std::atomic<bool> done{false};
    DWORD result = 0;
    std::thread thread([&] {
        const char* texts[] = {"Messaggio", "Non mostrare più", "Sì", "No"};
        result = RunReqZQGUI(texts, 4, 0xAE, ReqIcon::Question, 0);
        done = true;
    });
    WaitAnsweringRequesters([&] { return done.load(); });
    thread.join();
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].thread, GetCurrentThreadId()) << "shown on the UI thread";
    // One result holds both facts: the masked part names the button, and the Ticked flag tells of
    // the check box. Both have to travel back to the worker.
    EXPECT_EQ(result & ReqResult::HowEnded, ReqResult::Button2);
    EXPECT_TRUE(result & ReqResult::Ticked);
}

TEST_F(RequesterWithMainWindow, RememberedAnswerReachesAWorkerWhileTheUiThreadWaitsForIt)
{
    // Stored before the worker starts, so the worker can find the answer without a box.
    SetHiddenDialogAnswer(7000, "ORVEX", "Continuare?", 1);
    int answer = 0;
    // A plain join: the UI thread handles nothing while it waits.
    std::thread thread([&] { answer = ShowHideableMessage("Continuare?", "Sì", "No", kHideableOffersCheck, 7000); });
    // If the lookup needed the UI thread, this join would never return; a remembered answer must
    // therefore be read on the calling thread.
    thread.join();
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(script.seen.empty());
}

} // namespace
