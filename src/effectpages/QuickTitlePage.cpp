/*
 * Keeps a plain edit field and the title over the page's object in agreement. Typing restarts a
 * timer; when it fires, or when the object changes or the page goes inactive with typing pending,
 * ApplyPendingText compares both texts and lets ApplyTitleText create, rewrite or delete the
 * title. UpdateControls works the other way, from title to field, with m_writingText set so that
 * its own write does not count as typing. GetTitleText answers from a cache of the stored bytes
 * and their plain text. m_templateTitle lends its settings to new titles.
 */
#include "effectpages/QuickTitlePage.h"

#include "core/IniFileReader.h"
#include "core/SpecialFolders.h"
#include "editing/EffectFileCommands.h"
#include "effectpages/RangeObjects.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "listeners/PictureServices.h"
#include "listeners/ProgramNotify.h"
#include "model/ObjectExtras.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "model/TitleServices.h"
#include "titles/TitleEditing.h"
#include "titles/TitleInsertion.h"
#include "titles/TitleSettings.h"
#include "titles/TitleText.h"
#include "views/ArrangementRedraw.h"
#include "views/RangeCursor.h"
#include "ResourceIds.h"

#include <cstring>

namespace {

constexpr const char* kQuickTitleLayoutFile = "CEasyFx_QuickTitleDialog.ini";
constexpr const char* kEasyFxIni = "easyfx.ini";
constexpr UINT_PTR kUpdateTimer = 2;
// The play cursor moves into a new title as the arranger's own moves do.
constexpr uint32_t kCursorMoveFlags = 10;
// The cached frames of a title whose text changed.
constexpr int kTextChangedCacheLevel = 1;

std::string WindowText(HWND window)
{
    // GetWindowText also writes a terminating zero, so the buffer is one longer and is cut
    // afterwards: "Abc" has length 3, reads into 4 bytes and ends with size 3. A null window gives
    // an empty text.
    const int length = window ? ::GetWindowTextLength(window) : 0;
    std::string text(size_t(length) + 1, '\0');
    if (length > 0)
        ::GetWindowText(window, text.data(), length + 1);
    text.resize(size_t(length));
    return text;
}

// The ungrouped title over an object of the track, walking from `from`.
PlayListEntry* FirstUngroupedTitle(PlayListEntry* from, SampleInfo* track, bool backwards)
{
    // A grouped title does not end the walk; the next object is tried. A null start gives null.
    for (PlayListEntry* o = from; o; o = backwards ? PrevEntry(o) : NextEntry(o))
        if (PlayListEntry* title = FindOverlappingVisualObject(o, track, MF_TITLE, 0); title && title->ple_Group == 0)
            return title;
    return nullptr;
}

} // namespace

CEasyFx_QuickTitleDialog::CEasyFx_QuickTitleDialog() : CEasyFx_ContainedPage(IDD_EASYFX_QUICK_TITLE)
{
    SetExplorerTabId(EXPLORER_TAB_TITLES);
    if (CGeneralProgramListenerAccu* listeners = GetProgramListenerAccu())
        listeners->AddApplicationStateListener(this);
}

CEasyFx_QuickTitleDialog::~CEasyFx_QuickTitleDialog()
{
    // The listener list was given this page's pointer in the constructor, so the page must leave
    // the list before it is gone.
    if (CGeneralProgramListenerAccu* listeners = GetProgramListenerAccu())
        listeners->RemoveApplicationStateListener(this);
    // While the title edit still exists.
    if (m_hWnd)
        DestroyWindow();
}

bool CEasyFx_QuickTitleDialog::CreatePageControls()
{
    RegisterControlName("IDC_EASYFX_OBJ_TITLE", IDC_EASYFX_QT_TEXT, &m_titleEdit, nullptr);
    if (!LoadDialogLayout(kQuickTitleLayoutFile, false, EASYFX_LAYOUT_FOLDER))
        return false;
    // A first comparison of the text shortly after opening; no typing is
    // pending yet.
    m_timerId = SetTimer(kUpdateTimer, QUICK_TITLE_DELAY_MS, nullptr);
    return true;
}

void CEasyFx_QuickTitleDialog::GetToolTipText(CString& text, int controlId) { ControlIdToolTip(text, controlId); }

void CEasyFx_QuickTitleDialog::FocusTitleRequested()
{
    if (!m_titleEdit.m_hWnd)
        return;
    m_titleEdit.SetFocus();
    // Selects the whole text, so that typing replaces it.
    m_titleEdit.SetSel(0, -1);
}

PlayListEntry* CEasyFx_QuickTitleDialog::GetTitleObject() const
{
    if (!m_project || !m_object)
        return nullptr;
    // A title object is its own title. For another object it is the title overlapping it, which
    // may not exist, so callers test for null.
    if (ObjectMediaFlags(m_object) & MF_TITLE)
        return m_object;
    return FindOverlappingVisualObject(m_object, FindTrackOfObjectInProjekt(m_project, m_object), MF_TITLE, 1);
}

void CEasyFx_QuickTitleDialog::CacheTitleText(PlayListEntry* title, const std::string& text)
{
    // A title without title data is not cached; GetTitleText then reads its rich edit at each
    // call.
    if (!GetTitleData(title))
        return;
    int32_t length = 0;
    const char* bytes = ::GetTitleText(title, &length);
    // The stored bytes are the key and the plain text is the value. Null bytes count as length 0.
    m_cachedBytes.assign(bytes, bytes + (bytes ? length : 0));
    m_cachedText = text;
}

std::string CEasyFx_QuickTitleDialog::GetTitleText()
{
    PlayListEntry* title = GetTitleObject();
    if (!title)
        return {};
    if (GetTitleData(title)) {
        int32_t length = 0;
        const char* bytes = ::GetTitleText(title, &length);
        if (!bytes)
            length = 0;
        // Compares content, not the title pointer: another title with the same stored bytes gets
        // the same text, and a change made elsewhere to the bytes leads to a new read.
        if (size_t(length) == m_cachedBytes.size() &&
            (length == 0 || std::memcmp(bytes, m_cachedBytes.data(), size_t(length)) == 0))
            return m_cachedText;
    }
    const std::string text = WindowText(GetTitleRichEdit(title));
    CacheTitleText(title, text);
    return text;
}

void CEasyFx_QuickTitleDialog::UpdateControls()
{
    if (!m_hWnd)
        return;
    const bool attached = m_project && m_object;
    PlayListEntry* title = GetTitleObject();
    for (UINT id : {IDC_EASYFX_QT_TEXT, IDC_EASYFX_QT_EDITOR})
        if (CWnd* item = GetDlgItem(static_cast<int>(id)))
            item->EnableWindow(attached);
    // Deleting needs a title, while the field and the editor button need just an object, since
    // both can create a title.
    if (CWnd* remove = GetDlgItem(IDC_EASYFX_QT_DELETE))
        remove->EnableWindow(attached && title);
    if (m_titleEdit.m_hWnd) {
        const std::string text = GetTitleText();
        // Writing an equal text would needlessly move the caret of someone typing.
        if (text != WindowText(m_titleEdit.m_hWnd)) {
            // A change notification from SetWindowText arrives during the call, so the flag has to
            // be set around it.
            m_writingText = true;
            m_titleEdit.SetWindowText(text.c_str());
            m_writingText = false;
        }
    }
    // No window of this thread has the focus, for instance after the focused control went away;
    // without this, keys would reach no control of the page.
    if (!::GetFocus()) {
        if (CWnd* editor = GetDlgItem(IDC_EASYFX_QT_EDITOR))
            editor->SetFocus();
        else
            SetFocus();
    }
}

void CEasyFx_QuickTitleDialog::OnTextChanged()
{
    // Stopped before the m_writingText test: when the page itself replaces the text, the typing
    // that was waiting is no longer in the field.
    if (m_timerRunning)
        StopTimer();
    if (m_writingText)
        return;
    // Using the same timer id restarts the delay. Keys at 0 and at half the delay lead to one
    // write, one and a half delays after the first key.
    m_timerId = SetTimer(kUpdateTimer, QUICK_TITLE_DELAY_MS, nullptr);
    // Set for typing alone. The timer started in CreatePageControls leaves it false, so changing
    // the object before that first tick writes nothing.
    m_timerRunning = m_timerId != 0;
}

void CEasyFx_QuickTitleDialog::StopTimer()
{
    m_timerRunning = false;
    // m_timerId keeps its value, so a WM_TIMER already queued still passes the test in WindowProc.
    // ApplyPendingText then compares the texts again and writes only a difference.
    if (m_hWnd && m_timerId)
        KillTimer(m_timerId);
}

void CEasyFx_QuickTitleDialog::ApplyPendingText()
{
    // Windows timers repeat until killed, so this makes it fire once. It also clears
    // m_timerRunning before the write, so an object change during the write finds nothing pending.
    StopTimer();
    if (!m_titleEdit.m_hWnd)
        return;
    const std::string text = WindowText(m_titleEdit.m_hWnd);
    // Without a title GetTitleText is empty: an empty field then changes nothing, and a filled one
    // leads to a new title.
    if (text != GetTitleText())
        ApplyTitleText(text);
}

void CEasyFx_QuickTitleDialog::OnBeforeObjectChange(int flag)
{
    // The waiting text belongs to the object being left, so it must be written while m_object
    // still points to it.
    if (m_timerRunning && m_project && m_object)
        ApplyPendingText();
    CEasyFx_ContainedPage::OnBeforeObjectChange(flag);
}

void CEasyFx_QuickTitleDialog::SetActive(bool active)
{
    if (!active && m_timerRunning && m_project && m_object)
        ApplyPendingText();
    CEasyFx_ContainedPage::SetActive(active);
}

const std::string& CEasyFx_QuickTitleDialog::StandardTitleFile()
{
    if (!m_standardFileRead) {
        // Set before the attempt, so a missing ini file is not looked for again at the next new
        // title.
        m_standardFileRead = true;
        CZQIniFileReader ini;
        if (ini.Open(ProgramFilePath(std::string(EASYFX_LAYOUT_FOLDER) + kEasyFxIni).c_str())) {
            char value[MAX_PATH] = {};
            ini.GetString("easyfx", "stdtitlefile", "", value, sizeof value);
            m_standardTitleFile = value;
        }
    }
    return m_standardTitleFile;
}

PlayListEntry* CEasyFx_QuickTitleDialog::FindNearbyTitle(ProjektInfo* project, PlayListEntry* object)
{
    SampleInfo* track = project && object ? FindTrackOfObjectInProjekt(project, object) : nullptr;
    if (!track)
        return nullptr;
    // Earlier objects come first, nearest first, then the later ones. For C in the row A B C D the
    // order is B, A, D; C itself is not looked at.
    if (PlayListEntry* title = FirstUngroupedTitle(PrevEntry(object), track, true))
        return title;
    return FirstUngroupedTitle(NextEntry(object), track, false);
}

PlayListEntry* CEasyFx_QuickTitleDialog::CreateTitleFor(ProjektInfo* project, PlayListEntry* object)
{
    // A template title that left its arrangement or is no title any more is
    // forgotten.
    if (m_templateTitle && (!FindVIPOfObject(m_templateTitle) || !IsTitleObject(m_templateTitle)))
        m_templateTitle = nullptr;
    // A remembered title goes before a nearby one, so titles created one after another share their
    // settings.
    if (!m_templateTitle)
        m_templateTitle = FindNearbyTitle(project, object);
    CTitlePreset preset;
    if (m_templateTitle)
        (void)CaptureTitlePreset(m_templateTitle, &preset);
    PlayListEntry* title = InsertTitleFromFile(project, GetObjectStartPos(object), StandardTitleFile().c_str(), true,
                                               TitleTrackFor(project, object));
    if (!title)
        return nullptr;
    if (m_templateTitle) {
        // The template's file is loaded first and the captured preset applied last, so the file
        // does not overwrite the preset.
        LoadTitleOrColorEffectFile(title, m_templateTitle->ple_SourceFileName, false, false, MF_TITLE);
        (void)ApplyTitlePreset(title, preset, false);
    }
    // The middle of the new title: from 1000 to 5000 the cursor goes to 3000.
    SetPlayCursorPos(project, (GetObjectStartPos(title) + GetObjectEndPos(title)) / 2, -1, kCursorMoveFlags);
    return title;
}

void CEasyFx_QuickTitleDialog::ApplyTitleText(const std::string& text)
{
    ProjektInfo* project = m_project;
    PlayListEntry* object = m_object;
    if (!project || !object)
        return;
    PlayListEntry* title = GetTitleObject();
    // If no title can be created, neither branch below runs: the first needs a title, the second
    // an empty text.
    if (!text.empty() && !title)
        title = CreateTitleFor(project, object);
    if (!text.empty() && title) {
        HWND edit = GetTitleRichEdit(title);
        ::SendMessage(edit, EM_SETSEL, 0, -1);
        // With the whole text selected, dwMask reports the attributes that are uniform across it.
        // One bold word in a uniform font leaves the font in the mask and bold out, so setting
        // this format later restores the font but does not touch bold.
        CHARFORMAT2 character{};
        // The rich edit tells the versions of the structure apart by cbSize, so it must be set
        // before the call.
        character.cbSize = sizeof character;
        ::SendMessage(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&character));
        PARAFORMAT2 paragraph{};
        paragraph.cbSize = sizeof paragraph;
        ::SendMessage(edit, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
        ::SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
        ::SendMessage(edit, EM_SETSEL, 0, -1);
        ::SendMessage(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&character));
        if (paragraph.dwMask & PFM_ALIGNMENT) {
            // A fresh structure with one mask bit, so that the other paragraph attributes stay
            // untouched.
            PARAFORMAT2 alignment{};
            alignment.cbSize = sizeof alignment;
            alignment.dwMask = PFM_ALIGNMENT;
            alignment.wAlignment = paragraph.wAlignment;
            ::SendMessage(edit, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&alignment));
        }
        (void)StoreTitleTextFromRichEdit(title, edit);
        // Must follow the store, so that the new bytes are cached. The text is read back because
        // the rich edit may change it, such as its line ends.
        CacheTitleText(title, WindowText(edit));
        GetPictureServices().InvalidateObjectFrameCache(title, kTextChangedCacheLevel);
    } else if (text.empty() && title && GetTitleData(title)) {
        GetTitleData(title)->td_Flags |= TD_TO_DELETE;
        // Takes the pointer's address and so can change it; title must be tested again before any
        // further use.
        UpdateTitleObjectBitmap(&title, project, false);
    }
    CommitChange(true);
    (void)RedrawArrangement(project, 1);
}

void CEasyFx_QuickTitleDialog::OnTitleEditor()
{
    ProjektInfo* project = m_project;
    PlayListEntry* object = m_object;
    if (PlayListEntry* title = GetTitleObject()) {
        const bool changed = GetTitleServices().OpenTitleEditor(project, title);
        UpdateTitleObjectBitmap(&title, project, false);
        // The title last changed in the editor becomes the template for new ones.
        if (title && changed)
            m_templateTitle = title;
    } else if (project && object) {
        (void)InsertDefaultTitle(project, GetObjectStartPos(object), TitleTrackFor(project, object));
    }
    // Attaches the object held since before the editor opened, so the page shows its current
    // title.
    if (project && object)
        SetObject(project, object, 0);
}

void CEasyFx_QuickTitleDialog::OnDeleteTitle()
{
    if (PlayListEntry* title = GetTitleObject()) {
        // The delete mark lives in the title data, so a title without data gets some first.
        if (!GetTitleData(title))
            (void)CreateTitleData(title);
        if (TitleData* data = GetTitleData(title))
            data->td_Flags |= TD_TO_DELETE;
        UpdateTitleObjectBitmap(&title, m_project, false);
    }
    // Once the title is gone, GetTitleText returns an empty text and this clears the field.
    UpdateControls();
}

BOOL CEasyFx_QuickTitleDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == IDC_EASYFX_QT_TEXT && HIWORD(wParam) == EN_CHANGE) {
        OnTextChanged();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && id == IDC_EASYFX_QT_EDITOR) {
        OnTitleEditor();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && id == IDC_EASYFX_QT_DELETE) {
        OnDeleteTitle();
        return TRUE;
    }
    return CEasyFx_ContainedPage::OnCommand(wParam, lParam);
}

LRESULT CEasyFx_QuickTitleDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The first tick after opening and the typing delay both arrive here. The field is written to
    // the title before UpdateControls reads the title back; the other order would overwrite the
    // typed text.
    if (message == WM_TIMER && m_timerId && wParam == m_timerId) {
        ApplyPendingText();
        UpdateControls();
    }
    return CEasyFx_ContainedPage::WindowProc(message, wParam, lParam);
}
