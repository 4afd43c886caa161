// The project date: texts recognised as dates with the program's month and
// holiday names, the record formatted for display, and the manager driving
// a date field of a dialog on the offscreen screen (placeholder, focus,
// confirming with the question for an unrecognised text).
#include "DialogScripts.h"
#include "TestSupport.h"

#include "core/DateTime.h"
#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "platform/mfc/Dialog.h"
#include "settings/ProjectDate.h"

#include <gtest/gtest.h>

#include <string>

using namespace tev::test;

namespace {

// Checks project dates at three levels: texts parsed to ticks, a date record formatted for
// display, and a manager bound to an edit field and two static texts. The manager tests pass a
// script to Run, which binds the manager on the shown dialog and closes it afterwards. Questions
// and messages go to a headless sink, so an answer has to be queued before the Validate call that
// asks for it. The name provider is set for the whole program and taken back after each test.
constexpr UINT kDateDialogTemplate = 7640;
constexpr int kDateField = 7650, kDateShown = 7943, kDateExplanation = 7944;

// "yyyy-mm-dd" of a recognised text, "none" for -1.
std::string Recognised(const char* text)
{
    const int64_t ticks = CDateTime::ParseText(text, true);
    // The value -1 means no date and is caught here, before a CDateTime is made from it.
    if (ticks == -1)
        return "none";
    char out[64] = {};
    CDateTime(ticks).Format(out, sizeof out, "%yyyy-%mm-%dd");
    return out;
}

// Registers a dialog with an edit field, two static texts and an OK button, and keeps the sink
// that answers in the user's place.
struct ProjectDateTest : ::testing::Test {
    void SetUp() override
    {
        SetDateNameProvider(ApplicationDateNameProvider);
        DialogTemplate t;
        t.cx = 240;
        t.cy = 120;
        t.title = "Data";
        for (int id : {kDateField, kDateShown, kDateExplanation, int(IDOK)}) {
            DialogItemTemplate item;
            item.className = id == kDateField ? "Edit" : id == IDOK ? "Button" : "Static";
            item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
            item.x = 4;
            // Each comparison counts as 0 or 1, so the rows lie at y 4 for the field, 24 for the
            // date shown, 44 for the explanation and 94 for OK.
            item.y = static_cast<short>(4 + 20 * (id == kDateShown) + 40 * (id == kDateExplanation) +
                                        90 * (id == IDOK));
            item.cx = 220;
            item.cy = 14;
            item.id = static_cast<WORD>(id);
            t.items.push_back(item);
        }
        RegisterDialogTemplate(kDateDialogTemplate, t);
    }
    void TearDown() override
    {
        UnregisterDialogTemplate(kDateDialogTemplate);
        SetDateNameProvider(nullptr);
    }
    // Runs the script on a shown dialog whose field the manager binds to
    // `source`.
    void Run(const ProjektInfo* source, const std::function<void(CDialog&, CDateTimeManager&)>& script)
    {
        // Dialog and manager live on this stack frame. The lambda may hold them by reference
        // because DoModal does not return before the dialog has ended.
        Scripted<CDialog> dialog(kDateDialogTemplate);
        CDateTimeManager manager;
        dialog.script = [&](CDialog& d) {
            manager.Bind(&d, source, kDateField, kDateShown, kDateExplanation);
            script(d, manager);
            // Ends the dialog for the script, which therefore needs no OK of its own.
            d.EndDialog(IDOK);
        };
        dialog.DoModal();
    }
    static std::string Text(CWnd& dialog, int id) { return DlgItemText(dialog.GetSafeHwnd(), id); }
    // Replaces the whole text without moving the focus. The tests call the manager's focus and
    // parse methods themselves.
    static void Type(CWnd& dialog, const std::string& text) { dialog.SetDlgItemText(kDateField, text.c_str()); }

    // Declared before the scope that refers to it, so it is built first and destroyed last.
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};

TEST_F(ProjectDateTest, DatesAndDescriptionsAreRecognised)
{
    struct Case {
        const char* text;
        const char* date;
    };
    // Numbers are read day first, a month without a day gives its first day, and a text without a
    // date gives -1, as the empty one does.
    const Case cases[] = {
        {"24/12/2006", "2006-12-24"},
        {"Dicembre 2006", "2006-12-01"},
        {"Santo Stefano 2006", "2006-12-26"},
        {"la festa", "none"},
        {"", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Recognised(c.text), c.date) << c.text;
    // Compares the first eight characters, year and month, and leaves the day open.
    EXPECT_EQ(Recognised("Natale 2006").substr(0, 8), "2006-12-");
    EXPECT_EQ(CDateTime::ParseText(nullptr, true), -1);
}

TEST_F(ProjectDateTest, TheRecordFormatsItsTextOrItsDate)
{
    ProjectDateInfo date = kNoProjectDate;
    EXPECT_EQ(FormatProjectDate(date, 0, -1), "Senza data");
    date.ticks = CDateTime::TicksOfDate(2006, 12, 24);
    EXPECT_EQ(FormatProjectDate(date, 0, -1), "24.12.2006");
    // With 1 as the second argument the date is formatted even when the record has a text; with 0
    // the text comes first, as the calls below show.
    EXPECT_EQ(FormatProjectDate(date, 1, 8041), "2006-12-24");
    std::snprintf(date.text, sizeof date.text, "Natale");
    EXPECT_EQ(FormatProjectDate(date, 0, -1), "Natale");
    EXPECT_EQ(FormatProjectDate(date, 1, -1), "24.12.2006");
    // No project gives an empty string, unlike a project without a date, which gives "Senza data".
    EXPECT_EQ(FormatProjectDateOf(nullptr, 0, -1), "");
}

TEST_F(ProjectDateTest, ThePlaceholderGivesWayToTheUsersText)
{
    Run(nullptr, [&](CDialog& d, CDateTimeManager& m) {
        EXPECT_EQ(Text(d, kDateField), "Senza data");
        EXPECT_EQ(Text(d, kDateShown), "");
        EXPECT_NE(Text(d, kDateExplanation).find("max. 128 caratteri"), std::string::npos);
        EXPECT_TRUE(m.GetProjectDate().flags & PROJECT_DATE_NONE);
        EXPECT_FALSE(m.IsTyped());
        // Focus takes the placeholder out so the user types into an empty field. Leaving it empty
        // brings the placeholder back, and confirming that keeps the record without a date.
        m.OnEditSetFocus();
        EXPECT_EQ(Text(d, kDateField), "");
        m.OnEditKillFocus();
        EXPECT_EQ(Text(d, kDateField), "Senza data");
        EXPECT_TRUE(m.Validate()) << "the placeholder confirmed changes nothing";
        EXPECT_TRUE(m.GetProjectDate().HasNoDate());
        m.OnEditSetFocus();
        // The quotes stay in the field but are missing from the confirmed text. Parsing ignores
        // them too: the date shown is 24.12.2006.
        Type(d, "\"24/12/2006\"");
        m.OnEditKillFocus();
        m.ParseEditText();
        EXPECT_TRUE(m.IsTyped());
        EXPECT_EQ(Text(d, kDateShown), "( 24.12.2006 )");
        m.OnEditSetFocus();
        EXPECT_EQ(Text(d, kDateField), "\"24/12/2006\"") << "the user's text stays when he comes back";
        EXPECT_TRUE(m.Validate());
        EXPECT_STREQ(m.GetProjectDate().text, "24/12/2006");
        EXPECT_EQ(m.GetProjectDate().flags, 0u);
    });
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
}

TEST_F(ProjectDateTest, ConfirmingChecksLengthAndAsksAboutUnrecognisedTexts)
{
    Run(nullptr, [&](CDialog& d, CDateTimeManager& m) {
        Type(d, std::string(127, 'x'));
        // Unrecognised but short enough, so the question is asked, and answer 0 makes Validate
        // fail.
        sink.QueueAnswer(0); // "Annulla"
        EXPECT_FALSE(m.Validate());
        // One character more is refused by a message box before any question, so no answer is
        // queued for it.
        Type(d, std::string(128, 'x'));
        EXPECT_FALSE(m.Validate());
        // 128 characters typed, but without the quote 127 are left, which passes the length check
        // and leads to the question.
        Type(d, std::string(127, 'x') + "\"");
        sink.QueueAnswer(1); // "Applica"
        EXPECT_TRUE(m.Validate()) << "quotes do not count";
        // Accepting keeps the text and marks it as unrecognised; the record still has no date.
        EXPECT_EQ(m.GetProjectDate().flags, PROJECT_DATE_UNRECOGNISED);
        EXPECT_TRUE(m.GetProjectDate().HasNoDate());
        EXPECT_EQ(std::string(m.GetProjectDate().text), std::string(127, 'x'));
    });
    const std::vector<UiEvent> questions = sink.Events(UiEventKind::TwoButtons);
    // Three confirmations, but two questions: the text that was too long ended in the box checked
    // below.
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_NE(questions[0].text.find("Seleziona \"Applica\""), std::string::npos) << questions[0].text;
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("massimo di 128 caratteri"), std::string::npos) << boxes[0].text;
}

TEST_F(ProjectDateTest, AnAcceptedUnrecognisedTextIsNotAskedAboutAgain)
{
    ProjektInfo project{};
    project.pi_ProjectDate = kNoProjectDate;
    // The mark says that the user has already accepted this text.
    project.pi_ProjectDate.flags = PROJECT_DATE_UNRECOGNISED;
    std::snprintf(project.pi_ProjectDate.text, sizeof project.pi_ProjectDate.text, "la festa");
    Run(&project, [&](CDialog& d, CDateTimeManager& m) {
        EXPECT_EQ(Text(d, kDateField), "la festa");
        EXPECT_TRUE(m.IsTyped());
        // Differs from the stored text in case alone. That counts as unchanged: no question comes,
        // and the stored spelling is kept.
        Type(d, "LA FESTA");
        EXPECT_TRUE(m.Validate());
        EXPECT_STREQ(m.GetProjectDate().text, "la festa") << "nothing changed";
    });
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
}

} // namespace
