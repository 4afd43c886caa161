// The title editor's work on the arrangement, apart from its window: the
// module state callers set around it, the length and name it derives from
// the text, confirming, cancelling and deleting a title, and the opener
// that runs the editor on an object and finishes the use.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/user/User.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// td_Flags: set while a confirmed title's cached frames are dropped.
constexpr uint32_t TD_CONFIRMING = 0x04000000;

constexpr int TITLE_NAME_LENGTH = 30;

// One title editor in the program: callers that open it from another
// object dialog set the first three for the duration of the call; the
// title insertions set the last two while they insert.
struct TitleEditorModule {
    HWND parent = nullptr;
    bool noDelete = false;
    bool noSnapshot = false;
    bool newTitleInserted = false;
    bool applyLastTitleSettings = false;
};
TitleEditorModule& GetTitleEditorModule();

class CTitlePreset;
// The settings of the last title confirmed or left in the editor, and
// whether they were taken.
CTitlePreset& GetLastTitleSettings();
bool& LastTitleSettingsValid();

// Whole seconds the length spin shows for a length in samples.
int32_t TitleLengthSeconds(int32_t length, int32_t sampleRate);
// The first line with visible characters, control characters made spaces,
// cut to 30 characters and trimmed; empty for an empty text.
std::string TitleNameFromLines(const std::vector<std::string>& lines);
// The same from the lines of a text control.
std::string TitleNameFromControl(HWND control);

// One use of the editor on an arrangement: the object being edited, the
// undo copy taken at opening and what the editor ends with.
class TitleEditSession {
public:
    TitleEditSession(ProjektInfo* project, PlayListEntry* object, bool undo);

    // Takes the undo copy of this edit.
    void Open();
    // OK with the length typed (samples): a length of 0 or less removes the
    // object and leaves the session without one.
    void Confirm(int32_t length, HWND text);
    // Stepping to another title: the title left takes the length typed and
    // loses its editing marks; the next one is marked as being edited.
    void StepTo(PlayListEntry* next, int32_t length, HWND text);
    // "Cancella titolo": the title is removed after the editor has closed.
    void DeleteTitle();
    // Cancel: a title made for this use is removed with the unconfirmed
    // titles of its track; otherwise the arrangement goes back to the undo
    // copy and the restored object becomes current.
    void Cancel();

    ProjektInfo* Project() const { return m_project; }
    PlayListEntry* Current() const { return m_current; }
    const std::string& ObjectName() const { return m_name; }
    bool Deleted() const { return m_deleted; }
    // IDOK or IDCANCEL once closed, 0 while open.
    int Result() const { return m_result; }

private:
    void CommitUndo();
    void SelectGroupOfCurrent();

    ProjektInfo* m_project;
    PlayListEntry* m_current;
    bool m_undo;
    ProjektInfo* m_snapshot = nullptr;
    std::string m_name;
    bool m_deleted = false;
    int m_result = 0;
};

// Runs the editor's window on the session until it closes.
using TitleEditorWindow = std::function<void(TitleEditSession&)>;
void SetTitleEditorWindow(TitleEditorWindow window);

// Runs the editor on *object; true when it was confirmed. After a cancel
// *object is the object the editor ended with (null when it removed it).
bool OpenTitleEditor(PlayListEntry** object, ProjektInfo* project);
// Edits the object's title (the object itself, or the title over it), or
// inserts the default title at the object's start (the play cursor without
// an object).
void EditObjectTitle(PlayListEntry* object, ProjektInfo* project);
