/*
 * Keeps an effect page attached to one object of an arrangement and passes changes both ways.
 * Activation, selection changes and undo lead to SetObject, which fills m_project, m_object and
 * the stored id; events about the object's content end in UpdateIfShowing, which refreshes the
 * controls. CommitChange serves the other direction, after a page has written new values into the
 * object. OnInitDialog joins the effect area's listeners and activates the page, and WM_DESTROY
 * undoes both. AnswerToolTip and WindowProc together show and hide the tips of the page's
 * controls.
 */
#include "effectpages/NonModalObjectDialog.h"

#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"
#include "core/ProgramOptions.h"
#include "core/StringTable.h"
#include "effectpages/RangeObjects.h"
#include "effectpages/UberDialog.h"
#include "listeners/GeneralProgramListenerAccu.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "platform/mfc/FrameworkIds.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/ToolTips.h"
#include "shell/PakoToolTip.h"
#include "shell/CommandStateRules.h"
#include "video/VideoOutput.h"
#include "views/ArrangementRedraw.h"
#include "views/DrawingDriver.h"
#include "views/RangeCursor.h"
#include "views/ViewKeys.h"
#include "effectpages/RedrawAtCursor.h"

#include <cstring>

namespace {

// The program's option that switches the pages' tool tips on.
constexpr UINT kToolTipDelayMs = 50;

} // namespace

// The page's ear on the effect area: tab switches and showing.
class CNonModalObjectDialog::pImpl : public CExplorerLayoutWindowKRVTListener {
public:
    explicit pImpl(CNonModalObjectDialog& page) : m_page(page) {}

    void OnTabActivated(CExplorerLayoutWindow*, int tabId) override
    {
        // The m_active tests drop repeated notifications, so a page that is already active does
        // not take its object and join the registries a second time.
        if (tabId == m_tabId && !m_page.m_active)
            m_page.SetActive(true);
        else if (tabId != m_tabId && m_page.m_active)
            m_page.SetActive(false);
    }
    void OnShown(CExplorerLayoutWindow* sender, bool shown) override
    {
        if (shown && !m_page.m_active) {
            // The area's answer to the query is compared with the page's own tab: an area that
            // appears with another tab in front leaves this page inactive.
            if (sender && sender->ActivateTab(EXPLORER_TAB_QUERY) == m_tabId) {
                // With this set, IsPageVisible answers true even while the window is still hidden;
                // without it SetObject would take the page for hidden and store no object.
                m_page.m_activating = true;
                m_page.SetActive(true);
                m_page.m_activating = false;
            }
        } else if (!shown && m_page.m_active) {
            m_page.m_activating = false;
            m_page.SetActive(false);
        }
    }

    int m_tabId = EXPLORER_TAB_EFFECTS;

private:
    CNonModalObjectDialog& m_page;
};

std::string WrapToolTipText(const std::string& text)
{
    std::string wrapped;
    size_t sinceBreak = 0;
    for (char c : text) {
        // The break replaces the space, so the text keeps its length and no word is cut. A space
        // after exactly 40 characters stays and counts as the 41st; one after 41 characters
        // becomes the break.
        if (c == ' ' && sinceBreak > TOOLTIP_LINE_LENGTH) {
            wrapped += '\n';
            sinceBreak = 0;
            continue;
        }
        wrapped += c;
        sinceBreak = c == '\n' ? 0 : sinceBreak + 1;
    }
    return wrapped;
}

CNonModalObjectDialog::CNonModalObjectDialog(UINT templateId, CWnd* parent)
    : CZQPako_BeautyDialog(templateId, parent), m_impl(std::make_unique<pImpl>(*this))
{
}

CNonModalObjectDialog::~CNonModalObjectDialog()
{
    // A page destroyed without its window's WM_DESTROY still leaves the
    // registries it joined.
    if (CExplorerLayoutWindow* area = GetExplorerLayoutWindow())
        area->GetListeners().Remove(m_impl.get());
    // Called directly rather than through SetActive(false): the derived page is already destroyed
    // here, so its overrides of the object hooks could no longer run.
    RegisterListeners(false);
}

void CNonModalObjectDialog::SetExplorerTabId(int tabId) { m_impl->m_tabId = tabId; }

int CNonModalObjectDialog::GetExplorerTabId() const { return m_impl->m_tabId; }

bool CNonModalObjectDialog::IsPageVisible() const { return m_activating || (m_hWnd && IsWindowVisible()); }

void CNonModalObjectDialog::RegisterListeners(bool add)
{
    CGeneralProgramListenerAccu* registry = SampleBase ? SampleBase->sb_ListenerAccu : nullptr;
    if (!registry)
        return;
    if (add) {
        registry->AddObjectListener(this);
        registry->AddProjectListener(this);
        registry->AddPlayStateListener(this);
        registry->AddMarkerListener(this);
    } else {
        registry->RemoveObjectListener(this);
        registry->RemoveProjectListener(this);
        registry->RemovePlayStateListener(this);
        registry->RemoveMarkerListener(this);
    }
}

void CNonModalObjectDialog::SetActive(bool active)
{
    m_active = active;
    if (active) {
        // The object is attached before the page joins the registries, so the first event it hears
        // already finds m_object set to the current selection.
        TakeCurrentObject(true);
        RegisterListeners(true);
        if (m_hWnd && ProgramToolTipsOn())
            EnableToolTips(true);
        if (m_hWnd)
            UpdateControls();
    } else {
        TakeCurrentObject(false);
        RegisterListeners(false);
        // TakeCurrentObject and SetObject are virtual; clearing both pointers here leaves an
        // inactive page without an object whatever an override did.
        m_object = nullptr;
        m_project = nullptr;
    }
}

bool CNonModalObjectDialog::SetHostedCursor()
{
    SetNcCursor(1, IDC_PAGE_CURSOR);
    return true;
}

void CNonModalObjectDialog::TakeCurrentObject(bool take)
{
    ProjektInfo* project = take ? GetMainFrameServices().GetCurrentProject() : nullptr;
    PlayListEntry* object = project ? FindFirstSelectedObjectAndTrack(project, nullptr) : nullptr;
    SetObjectIfChanged(project, object, 0);
}

// A null project, as deactivation passes it, gets past the first test and detaches the page. When
// project and object are both unchanged, neither the hooks nor a refresh run.
void CNonModalObjectDialog::SetObjectIfChanged(ProjektInfo* project, PlayListEntry* object, int flag)
{
    // Nothing selected any more in the page's own arrangement: stay.
    if (!object && m_object && project && FindVIPOfObject(m_object) == project)
        return;
    if (project != m_project || object != m_object)
        SetObject(project, object, flag);
}

void CNonModalObjectDialog::SetObject(ProjektInfo* project, PlayListEntry* object, int flag)
{
    // m_object still names the old object here, so an override can finish its work on it.
    OnBeforeObjectChange(flag);
    if (project && object && object != m_object) {
        const int32_t cursor = GetPlayCursorPos(project);
        // The object's end is exclusive: for an object from 1000 to 2000, a cursor at 1999 stays
        // and one at 2000 moves to 1000.
        if (cursor < GetObjectStartPos(object) || cursor >= GetObjectEndPos(object))
            SetPlayCursorPos(project, GetObjectStartPos(object), -1, 0);
    }
    const bool visible = IsPageVisible();
    // The two pointers are stored together or are both null; a hidden page gets null even when the
    // caller passes a valid pair.
    if (visible && project && object) {
        m_project = project;
        m_object = object;
        // The id halves are not cleared on detaching, so FindObjectAgain can still look for the
        // object attached last.
        m_objectIdLow = static_cast<int32_t>(object->ple_ID & 0xFFFFFFFF);
        m_objectIdHigh = static_cast<int32_t>(object->ple_ID >> 32);
    } else {
        m_project = nullptr;
        m_object = nullptr;
    }
    OnObjectChanged(m_project, m_object);
    // An object that is not the arrangement's current one becomes its sole selected object. If it
    // already is the current one the block is skipped, which leaves a multiple selection alone.
    // m_object is set by now, so an ObjectCurrentChanged for this object ends at its comparison.
    if (m_project && m_object && GetCurrentOrFirstObject(m_project) != m_object) {
        ClearObjectFlagsInProjekt(m_project, PLE_SELECTED);
        m_object->ple_Flags |= PLE_SELECTED;
        SetCurrentObject(m_project, m_object, true);
        RedrawArrangement(m_project, REDRAW_WITHOUT_VIDEO);
    }
    if (visible)
        UpdateControls();
}

// Callers write the new values into the object first: the undo step, the controls and the redraw
// all follow from what it holds at this point.
void CNonModalObjectDialog::CommitChange(bool undo)
{
    if (!m_project || !m_object)
        return;
    MarkProjektChanged(m_project, __FILE__, __LINE__);
    if (undo)
        CreateUndoProjekt(m_project);
    if (m_hWnd && IsWindowVisible())
        UpdateControls();
    // The flag goes on before RedrawDirtyTracks runs, so that the object counts as due for
    // redrawing.
    m_object->ple_Flags |= PLE_REDRAW;
    RedrawDirtyTracks(m_project);
    RedrawVideoAtCursor(m_project);
}

PlayListEntry* CNonModalObjectDialog::FindObjectAgain(ProjektInfo* project) const
{
    // The low half is widened as unsigned. A low half of 0x80000000 is negative as int32_t, and
    // its sign would otherwise fill the high half with ones.
    const int64_t id = (static_cast<int64_t>(m_objectIdHigh) << 32) | static_cast<uint32_t>(m_objectIdLow);
    return project ? FindObjectById(project, id) : nullptr;
}

void CNonModalObjectDialog::UpdateIfShowing(PlayListEntry* object)
{
    if (m_object && object == m_object && IsPageVisible())
        UpdateControls();
}

void CNonModalObjectDialog::ObjectRemoved(ProjektInfo*, PlayListEntry* object)
{
    // The flag 1 reaches OnBeforeObjectChange and tells it that the object is going away;
    // selection changes pass 0.
    if (object && object == m_object)
        SetObject(nullptr, nullptr, 1);
}

void CNonModalObjectDialog::ObjectCurrentChanged(ProjektInfo* project, PlayListEntry* object)
{
    // Unlike SetObjectIfChanged this has no rule for staying, so a null object detaches the page.
    if (object != m_object)
        SetObject(project, object, 0);
}

void CNonModalObjectDialog::ObjectChanged(ProjektInfo*, PlayListEntry* object) { UpdateIfShowing(object); }

void CNonModalObjectDialog::ObjectMidiDataDuplicated(ProjektInfo*, PlayListEntry* object) { UpdateIfShowing(object); }

void CNonModalObjectDialog::ObjectTempoPitchChanged(ProjektInfo*, PlayListEntry* object) { UpdateIfShowing(object); }

void CNonModalObjectDialog::ObjectEffectValueSet(ProjektInfo*, PlayListEntry* object, int32_t)
{
    UpdateIfShowing(object);
}

void CNonModalObjectDialog::ObjectCurveChanged(ProjektInfo*, PlayListEntry* object, int32_t)
{
    UpdateIfShowing(object);
}

void CNonModalObjectDialog::ProjectDeleted(ProjektInfo* project)
{
    if (project && project == m_project)
        SetObject(nullptr, nullptr, 1);
}

// The argument is ignored; the project comes from the main frame, as on activation.
void CNonModalObjectDialog::ProjectWindowActivated(ProjektInfo*) { TakeCurrentObject(true); }

void CNonModalObjectDialog::ProjectRestoredFromUndo(ProjektInfo*)
{
    // Undo and redo replace the objects: find the page's one by its id.
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    SetObjectIfChanged(project, FindObjectAgain(project), 0);
}

BOOL CNonModalObjectDialog::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // A page without its controls keeps its window but joins no listeners, so tab switches do not
    // activate it.
    if (!CreatePageControls())
        return TRUE;
    m_toolTip = std::make_unique<CZQPako_ToolTip>();
    if (m_toolTip->Create(this, IDC_PAGE_TOOLTIP, "TT_DEFAULT_STYLE"))
        m_toolTip->SetDelayTime(kToolTipDelayMs);
    else
        m_toolTip.reset();
    if (CExplorerLayoutWindow* area = GetExplorerLayoutWindow())
        area->GetListeners().Add(m_impl.get());
    // The page starts active whatever tab is in front; if its window is not visible yet, SetObject
    // stores no object.
    SetActive(true);
    return TRUE;
}

bool CNonModalObjectDialog::AnswerToolTip(LPARAM lParam)
{
    auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
    // Only with this flag is idFrom a window handle; otherwise it is a plain id and the casts
    // below would be meaningless.
    if (!info || !(info->uFlags & TTF_IDISHWND))
        return false;
    if (!TakesToolTip(reinterpret_cast<HWND>(info->hdr.idFrom)))
        return false;
    const int controlId = ::GetDlgCtrlID(reinterpret_cast<HWND>(info->hdr.idFrom));
    CString text;
    GetToolTipText(text, controlId);
    if (text.IsEmpty())
        return false;
    const std::string wrapped = WrapToolTipText(static_cast<const char*>(text));
    // strncpy writes no terminator when the text fills the limit, so the next line sets one: of
    // 300 characters the first 255 remain.
    std::strncpy(m_toolTipBuffer, wrapped.c_str(), TOOLTIP_MAX_LENGTH);
    m_toolTipBuffer[TOOLTIP_MAX_LENGTH] = '\0';
    // The rich tip shows the text below the control; while it may not show
    // (the program's tips are off) the standard tip takes the text.
    if (m_toolTip) {
        RECT rect{};
        ::GetWindowRect(reinterpret_cast<HWND>(info->hdr.idFrom), &rect);
        m_toolTip->ShowToolText(m_toolTipBuffer, 0, rect);
        if (m_toolTip->IsWindowVisible()) {
            m_toolTipTool = reinterpret_cast<HWND>(info->hdr.idFrom);
            return true;
        }
    }
    // The tip reads this pointer after the method has returned, so it must point to the member
    // buffer and not to the local string.
    info->lpszText = m_toolTipBuffer;
    return true;
}

BOOL CNonModalObjectDialog::PreTranslateMessage(MSG* msg)
{
    if (PreTranslateEditKeys(this, msg, nullptr, true))
        return TRUE;
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

LRESULT CNonModalObjectDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->code == TTN_NEEDTEXT && AnswerToolTip(lParam))
            return TRUE;
        // The rich tip shows nothing of its own accord: it goes with the tool.
        if (header && header->code == TTN_POP && m_toolTip && m_toolTipTool &&
            reinterpret_cast<HWND>(header->idFrom) == m_toolTipTool) {
            m_toolTip->Hide();
            m_toolTipTool = nullptr;
            return TRUE;
        }
    } else if (message == WM_COMMAND && LOWORD(wParam) == ID_HELP) {
        // The page has no help of its own: the frame's help answers.
        if (CWnd* frame = AfxGetMainWnd(); frame && frame != this)
            frame->SendMessage(WM_COMMAND, ID_HELP, 0);
        return 0;
    } else if (message == WM_DESTROY) {
        // Leaving the area first means that no tab switch can activate the page again after
        // SetActive(false).
        if (CExplorerLayoutWindow* area = GetExplorerLayoutWindow())
            area->GetListeners().Remove(m_impl.get());
        SetActive(false);
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

void ControlIdToolTip(CString& text, int controlId)
{
    // Controls with the id 0 or -1, such as plain labels, get an empty text, which AnswerToolTip
    // takes as no tip.
    text = controlId > 0 ? StringTableText(static_cast<UINT>(controlId)).c_str() : "";
}

void RefreshExplorerEffectPages(bool take)
{
    CExplorerLayoutWindow* area = GetExplorerLayoutWindow();
    if (!area)
        return;
    // A page may sit in the area directly or inside a container, which passes the call on to its
    // own windows; other windows are skipped.
    for (CWnd* window : area->GetSubWindows())
        if (auto* page = dynamic_cast<CNonModalObjectDialog*>(window))
            page->RefreshObject(take);
        else if (auto* container = dynamic_cast<UberDialog*>(window))
            (void)container->RefreshSubWindows(take);
}
