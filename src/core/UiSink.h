// The one way the program talks to the user: message boxes, two-button
// questions and progress all go through an IUiSink. Without a display the
// headless sink answers (from a script in tests, with the default button
// otherwise); the GUI installs a sink with real windows through SetUiSink.
#pragma once

#include "platform/win32/MessageBoxCodes.h"
#include "platform/win32/Types.h"

#include <string>
#include <string_view>

// Icon a box type asks for.
enum class UiIcon { None, Stop, Question, Exclamation, Information };

// The buttons of a box type in display order (1 to 3 of them); returns how
// many. Types outside 0..5 show one OK button.
int GetMessageBoxButtons(UINT type, int buttons[3]);
// The code of the default button (bits 8 to 11: 1 the second, 2 the third,
// otherwise the first; a default beyond the last button means the first).
int GetMessageBoxDefaultAnswer(UINT type);
UiIcon GetMessageBoxIcon(UINT type);
// A help context other than 0 and -1 adds a help button.
inline bool MessageBoxHasHelp(DWORD helpContext) { return helpContext != 0 && helpContext != 0xFFFFFFFFu; }

enum class UiBoxKind {
    System,  // the plain system box (internal errors), not skinned
    Skinned, // the application's own requester
};

struct UiMessageBox {
    UiBoxKind kind = UiBoxKind::Skinned;
    std::string text;
    std::string caption; // empty: the program's name
    UINT type = MB_OK;
    DWORD helpContext = 0;
};

struct UiTwoButtonQuestion {
    std::string text;
    std::string firstButton;
    std::string secondButton;
    UINT icon = MB_ICONQUESTION; // MessageBox-style icon bits
};

struct UiProgress {
    std::string title;
    int total = 0; // steps of ProgressStep; 0: only percents are set
    bool cancellable = true;
};

class IUiSink {
public:
    virtual ~IUiSink() = default;

    // A modal box; answers the code of the pressed button (IDOK...).
    virtual int ShowBox(const UiMessageBox& box) = 0;
    // A modal two-button question; 1 when the first button was chosen,
    // 0 otherwise.
    virtual int AskTwoButtons(const UiTwoButtonQuestion& question) = 0;

    // Progress of a long operation, begun and ended in pairs. The sink may
    // be called from a worker thread.
    virtual void ProgressBegin(const UiProgress& progress) = 0;
    virtual void ProgressStep(int steps) = 0;         // advances by steps of the total
    virtual void ProgressSetPercent(int percent) = 0; // 0..100
    virtual void ProgressSetText(std::string_view text) = 0;
    virtual bool ProgressCancelled() = 0; // the user asked to stop
    virtual void ProgressEnd() = 0;
};

// A sink that shows its boxes itself and passes progress on to the sink
// installed before it (the window sinks, until progress windows of their
// own exist).
class ProgressPassingUiSink : public IUiSink {
public:
    explicit ProgressPassingUiSink(IUiSink& before) : m_before(before) {}
    void ProgressBegin(const UiProgress& progress) override { m_before.ProgressBegin(progress); }
    void ProgressStep(int steps) override { m_before.ProgressStep(steps); }
    void ProgressSetPercent(int percent) override { m_before.ProgressSetPercent(percent); }
    void ProgressSetText(std::string_view text) override { m_before.ProgressSetText(text); }
    bool ProgressCancelled() override { return m_before.ProgressCancelled(); }
    void ProgressEnd() override { m_before.ProgressEnd(); }

protected:
    IUiSink& m_before;
};

// The sink in use; the headless default until another is installed.
IUiSink& GetUiSink();
// Installs a sink (null: back to the headless default); returns the one
// installed before. The caller keeps the sink alive while it is installed.
IUiSink* SetUiSink(IUiSink* sink);

// Installs a sink for the lifetime of the scope, then puts back the one
// before (tests).
class UiSinkScope {
public:
    explicit UiSinkScope(IUiSink& sink) : m_previous(SetUiSink(&sink)) {}
    ~UiSinkScope() { SetUiSink(m_previous); }
    UiSinkScope(const UiSinkScope&) = delete;
    UiSinkScope& operator=(const UiSinkScope&) = delete;

private:
    IUiSink* m_previous;
};

// The application's message boxes, on the installed sink. Texts of string
// ids come from the string table.

// The skinned requester: text, box type, help context; the code of the
// pressed button.
int ShowMessageBox(const char* text, UINT type, DWORD helpContext);
// The skinned box with a text; the button pressed. The main window takes
// the keyboard first, so that it has it back when the box closes.
int ShowMessageText(const char* text, UINT type);
// The skinned box with the text of a string id; "Error #%ld" with the id
// when the table lacks it. The button pressed. The main window takes the
// keyboard first, as above.
int ShowMessageId(UINT id, UINT type);
// The answer of a command whose part of the program is not built yet: a
// one-line notice that says so, instead of nothing happening.
void ShowNotAvailableYet();
// A two-button question with button captions from string ids; 1 for the
// first button, 0 otherwise.
int AskTwoButtons(const char* text, UINT firstButtonId, UINT secondButtonId, UINT icon);

// The same with the text from a string id, without icon bits (the
// requester shows its exclamation).
int AskTwoButtonsId(UINT textId, UINT firstButtonId, UINT secondButtonId);
