/*
 * Runs one edit of a title on the arrangement and leaves the window itself to a function set from
 * outside. OpenTitleEditor builds a session, opens it (undo copy, editing mark), runs the window
 * on it and then reads the result, the name and the current object back. The session's current
 * pointer can become null or be replaced during the edit, so callers take it from the session
 * again afterwards. Deleting a title here just marks it; EditObjectTitle calls
 * UpdateTitleObjectBitmap after the editor to clear the marks and remove it.
 */
#include "titles/TitleEditor.h"

#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "core/UsageCounterServices.h"
#include "gui/dialogs/DarkenWndProvider.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ModelServices.h"
#include "listeners/PictureServices.h"
#include "listeners/ViewServices.h"
#include "model/Groups.h"
#include "model/ObjectMoves.h"
#include "model/ObjectExtras.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Edit.h"
#include "titles/TitleEditing.h"
#include "titles/TitleInsertion.h"
#include "titles/TitlePreset.h"
#include "titles/TitlePreview.h"
#include "titles/TitleText.h"
#include "titles/TitleValues.h"
#include "video/ObjectGeometry.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Lower bound for the text part of the line buffer, so that an empty line still gives EM_GETLINE
// some room: 4 + 2 = 6 bytes.
constexpr int kMinimumLineRequest = 4;

TitleEditorWindow& EditorWindow()
{
    static TitleEditorWindow window;
    return window;
}

// Cuts spaces and control characters from both ends. The comparison is on unsigned char, so
// accented characters above 127 count as visible.
std::string Trimmed(std::string text)
{
    const auto visible = [](unsigned char c) { return c > ' '; };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), visible));
    text.erase(std::find_if(text.rbegin(), text.rend(), visible).base(), text.end());
    return text;
}

// EM_GETLINE reads the buffer's size from its first WORD and writes no terminating zero, so the
// string is built from the count it returns. The last line has no following line index and ends at
// the text length instead.
std::string ControlLine(HWND control, int line, int lines, int length)
{
    const auto start = static_cast<int>(SendMessage(control, EM_LINEINDEX, line, 0));
    const int end = line + 1 < lines ? static_cast<int>(SendMessage(control, EM_LINEINDEX, line + 1, 0)) : length;
    std::vector<char> buffer(static_cast<size_t>(std::max(end - start, kMinimumLineRequest)) + sizeof(WORD));
    // The size has to fit a WORD, so a longer line is requested as 65535 characters.
    const WORD size = static_cast<WORD>(std::min<size_t>(buffer.size(), 0xFFFF));
    std::memcpy(buffer.data(), &size, sizeof size);
    const auto got = static_cast<size_t>(
        SendMessage(control, EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer.data())));
    return std::string(buffer.data(), std::min(got, buffer.size()));
}

// Linked objects are synchronised while the title is still on its track, then the title is taken
// off. A title found on no track is left alone.
void RemoveTitle(ProjektInfo* project, PlayListEntry* title)
{
    GetModelServices().SyncLinkedObjects(project, title);
    if (SampleInfo* track = FindTrackOfObjectInProjekt(project, title))
        RemovePlayListEntry(track, title);
}

// Null for a null object and for one without title data, so callers test the pointer before they
// touch a mark.
uint32_t* TitleFlagsOf(PlayListEntry* object)
{
    TitleData* t = object ? GetTitleData(object) : nullptr;
    return t ? &t->td_Flags : nullptr;
}

} // namespace

TitleEditorModule& GetTitleEditorModule()
{
    static TitleEditorModule module;
    return module;
}

CTitlePreset& GetLastTitleSettings()
{
    static CTitlePreset settings;
    return settings;
}

bool& LastTitleSettingsValid()
{
    static bool valid = false;
    return valid;
}

// Rounds up, so a started second counts as a whole one: at 48000 samples per second a length of
// 48000 gives 1 and 48001 gives 2. A length or rate of 0 or less gives 0.
int32_t TitleLengthSeconds(int32_t length, int32_t sampleRate)
{
    if (length <= 0 || sampleRate <= 0)
        return 0;
    return (length - 1) / sampleRate + 1;
}

std::string TitleNameFromLines(const std::vector<std::string>& lines)
{
    for (std::string line : lines) {
        if (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        // Tabs, remaining line breaks and the codes 127 and 255 become spaces before trimming, so
        // a line made up of them counts as empty and the next line is tried.
        for (char& c : line) {
            const auto u = static_cast<unsigned char>(c);
            if (u < ' ' || u == 127 || u == 255)
                c = ' ';
        }
        line = Trimmed(line);
        // Trimmed a second time because the cut can fall just behind a space between two words.
        if (!line.empty())
            return Trimmed(line.substr(0, TITLE_NAME_LENGTH));
    }
    return {};
}

std::string TitleNameFromControl(HWND control)
{
    if (!control)
        return {};
    const auto lines = static_cast<int>(SendMessage(control, EM_GETLINECOUNT, 0, 0));
    const auto length = static_cast<int>(SendMessage(control, WM_GETTEXTLENGTH, 0, 0));
    std::vector<std::string> texts;
    for (int i = 0; i < lines; ++i)
        texts.push_back(ControlLine(control, i, lines, length));
    return TitleNameFromLines(texts);
}

TitleEditSession::TitleEditSession(ProjektInfo* project, PlayListEntry* object, bool undo)
    : m_project(project), m_current(object), m_undo(undo)
{
}

// The undo copy is taken before the mark is set, so the copy does not carry the mark of this edit.
void TitleEditSession::Open()
{
    if (m_undo && m_project)
        m_snapshot = MarkCurrentUndoProjekt(m_project);
    if (uint32_t* flags = TitleFlagsOf(m_current))
        *flags |= TD_BEING_EDITED;
}

// The editing mark stays set on a confirmed title, because OpenTitleEditor looks for the edited
// title afterwards. The undo step is committed in both branches, so removing the object by a
// length of 0 can be undone too.
void TitleEditSession::Confirm(int32_t length, HWND text)
{
    if (!m_current)
        return;
    if (length <= 0) {
        // The object is gone: nothing after this may look at it.
        if (SampleInfo* track = FindTrackOfObjectInProjekt(m_project, m_current))
            RemovePlayListEntry(track, m_current);
        m_current = nullptr;
    } else {
        // Both ends are derived from their own start, so the object has the same length on the
        // track and in its source.
        m_current->ple_EndZeit = m_current->ple_StartZeit + length;
        m_current->ple_EndSample = m_current->ple_StartSample + length;
        if (uint32_t* flags = TitleFlagsOf(m_current)) {
            const ScopedWaitCursor wait;
            *flags |= TD_CONFIRMING;
            GetPictureServices().InvalidateObjectFrameCache(m_current, kFrameCacheLevel);
            CopyObjectPictureSize(m_current, m_project);
            *flags &= ~TD_CONFIRMING;
        }
        m_name = TitleNameFromControl(text);
        if (uint32_t* flags = TitleFlagsOf(m_current))
            *flags = (*flags & ~TD_TO_DELETE) | TD_TEXT_FROM_USER;
        SelectGroupOfCurrent();
    }
    CommitUndo();
    m_result = IDOK;
}

// The caller must still have the length and text of the title being left in its controls, since
// both are read here for that title. Without a next title nothing changes.
void TitleEditSession::StepTo(PlayListEntry* next, int32_t length, HWND text)
{
    constexpr uint32_t kMoveFlags = 20;
    if (!next)
        return;
    if (PlayListEntry* left = m_current) {
        // The change is the wanted end minus the present one: start 1000, length 500 and end 1200
        // give 300, and a negative result shortens the title.
        const int32_t change = left->ple_StartZeit + length - left->ple_EndZeit;
        if (change != 0)
            (void)MoveObjectInTime(m_project, change, left, kMoveFlags);
        m_name = TitleNameFromControl(text);
        // The title left behind counts as accepted, so a later Cancel does not treat the use as a
        // new title to be thrown away.
        GetTitleEditorModule().newTitleInserted = false;
        if (uint32_t* flags = TitleFlagsOf(left))
            *flags &= ~(TD_TO_DELETE | TD_BEING_EDITED);
    }
    m_current = next;
    GetTitleEditorModule().applyLastTitleSettings = false;
    if (uint32_t* flags = TitleFlagsOf(m_current))
        *flags |= TD_BEING_EDITED;
}

// The object stays on its track and remains current; the marks tell UpdateTitleObjectBitmap to
// remove it. The result is IDOK although the title goes, so callers tell the cases apart by
// Deleted().
void TitleEditSession::DeleteTitle()
{
    m_deleted = true;
    CommitUndo();
    m_result = IDOK;
    if (uint32_t* flags = TitleFlagsOf(m_current))
        *flags |= TD_TO_DELETE | TD_BEING_EDITED;
}

// Ends with IDOK when the title was made for this use, as that path goes through DeleteTitle, and
// with IDCANCEL when the undo copy is restored.
void TitleEditSession::Cancel()
{
    uint32_t* flags = TitleFlagsOf(m_current);
    const bool abandoned = GetTitleEditorModule().newTitleInserted || (flags && (*flags & TD_NOT_CONFIRMED));
    if (abandoned) {
        if (SampleInfo* track = FindTrackOfObjectInProjekt(m_project, m_current)) {
            // Collected first and removed afterwards, because removing a title changes the track's
            // objects while they are being walked. The current title is left out; DeleteTitle
            // marks it below.
            std::vector<PlayListEntry*> unconfirmed;
            for (PlayListEntry* o : ObjectsOf(track)) {
                const uint32_t* f = o != m_current && IsTitleObject(o) ? TitleFlagsOf(o) : nullptr;
                if (f && (*f & TD_NOT_CONFIRMED))
                    unconfirmed.push_back(o);
            }
            for (PlayListEntry* o : unconfirmed)
                RemoveTitle(m_project, o);
        }
        DeleteTitle();
        return;
    }
    // The id is read before the revert, since the old pointer may no longer be valid after it; the
    // restored object is then looked up by this id.
    const int64_t id = m_current ? m_current->ple_ID : 0;
    if (m_undo && m_snapshot)
        RevertToUndoProjekt(m_project, m_snapshot);
    m_result = IDCANCEL;
    m_current = m_current ? FindObjectById(m_project, id) : nullptr;
    if (uint32_t* restored = TitleFlagsOf(m_current))
        *restored = (*restored & ~TD_TO_DELETE) | TD_BEING_EDITED;
}

// Does nothing when the session keeps no undo or Open took no copy.
void TitleEditSession::CommitUndo()
{
    if (m_undo && m_snapshot)
        CommitUndoProjekt(m_project, m_snapshot);
}

// An object without a group leaves the selection as it is; otherwise the group replaces the whole
// selection.
void TitleEditSession::SelectGroupOfCurrent()
{
    if (!m_current->ple_Group)
        return;
    (void)DeselectObjectsInRange(m_project, 0, INT32_MAX);
    SelectObjectsOfGroup(m_project, m_current->ple_Group);
}

void SetTitleEditorWindow(TitleEditorWindow window) { EditorWindow() = std::move(window); }

// The object's pointer is updated on every path that ran the editor, and it can come back null.
// False also means that there was no object or that no window function has been set.
bool OpenTitleEditor(PlayListEntry** object, ProjektInfo* project)
{
    if (!object || !*object || !EditorWindow())
        return false;
    MouseClickSave current;
    if (project) {
        (void)DeselectObjectsInRange(project, 0, INT32_MAX);
        (*object)->ple_Flags |= PLE_SELECTED;
        current.Save(project);
    }
    TitleEditSession session(project, *object, true);
    GetUsageCounterServices().CountUse("UseTitleEditor", "MODULES", 0, 1, 0);
    GetAudioEngineServices().StopPlaying();
    StopTitlePreview();
    session.Open();
    {
        // The title is judged in the main window's monitor: it stays bright.
        const CZQDarkeningWndDisabler bright(dynamic_cast<CZQ_DarkenWndProvider*>(AfxGetMainWnd()));
        EditorWindow()(session);
    }
    if (session.Result() == IDOK) {
        GetUsageCounterServices().CountUse("UseTitleEditorOK", "MODULES", 0, 1, 0);
        // Stepping may have changed the title, so the name goes to the one marked as being edited,
        // or to the session's current object when none is found.
        PlayListEntry* edited = FindEditedTitleObject(project, session.Current());
        if (!edited)
            edited = session.Current();
        if (edited) {
            std::memset(edited->ple_Name, 0, TITLE_NAME_LENGTH);
            // At most 29 characters are copied, so the last of the 30 zeroed bytes ends the name.
            std::strncpy(edited->ple_Name, session.ObjectName().c_str(), TITLE_NAME_LENGTH - 1);
            edited->ple_Flags |= PLE_REDRAW;
        }
        *object = session.Current();
        MarkProjektChanged(project, __FILE__, __LINE__);
        GetViewServices().RedrawArrangement(project, 0);
        (void)CreateUndoProjekt(project);
        return true;
    }
    *object = session.Current();
    if (project) {
        (void)CreateUndoProjekt(project);
        if (RedoProjekt(project))
            GetViewServices().RefreshProjectViews(project, 0);
        else
            GetViewServices().RedrawArrangement(project, 0);
        current.Restore(project);
    }
    return false;
}

// An object that is no title leads to the title lying over it on the first track. When something
// is found there that is not a title object, nothing is opened or inserted.
void EditObjectTitle(PlayListEntry* object, ProjektInfo* project)
{
    if (!project)
        return;
    PlayListEntry* title = object;
    if (object && !IsTitleObject(object))
        title = FindOverlappingVisualObject(object, GetProjektTrackAt(project, 0), MF_TITLE, 0);
    if (title) {
        if (IsTitleObject(title)) {
            (void)OpenTitleEditor(&title, project);
            // Needed whatever the editor returned: a cancelled or confirmed title still carries
            // marks, and one marked for deletion is removed here.
            UpdateTitleObjectBitmap(&title, project, false);
        }
        return;
    }
    if (object) {
        (void)InsertDefaultTitle(project, object->ple_StartZeit, TitleTrackFor(project, object));
        return;
    }
    const int32_t cursor = GetViewServices().GetPlayCursorPos(project);
    (void)InsertDefaultTitle(project, cursor, TitleTrackAt(project, cursor));
}
