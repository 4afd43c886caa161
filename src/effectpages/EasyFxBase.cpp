/*
 * Base classes for effect pages that work on one video object. The first shows a hint while no
 * usable object is attached, keeps the play cursor inside the object and lends the object the
 * page's frame cache level while the page is in use. The second adds registration with the
 * messaging center and refreshes the page when a value or curve of one of its effects changes. The
 * borrowed level ties activation and object changes together: it is taken on activation or with a
 * new object, and given back on deactivation or before the object changes.
 */
#include "effectpages/EasyFxBase.h"

#include "core/ResourceString.h"
#include "effectpages/EffectPageMessagingCenter.h"
#include "effectpages/RangeObjects.h"
#include "gui/controls/Static.h"
#include "gui/core/GuiLibrary.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "pictures/FrameCacheLevels.h"
#include "transport/PreviewStates.h"
#include "video/VideoObjects.h"
#include "views/RangeCursor.h"

#include <algorithm>

bool IsVideoEffectObject(const PlayListEntry* object) { return (ObjectMediaFlags(object) & VIDEO_KIND_MASK) != 0; }

CEasyFx_Base::CEasyFx_Base(UINT templateId, CWnd* parent) : CNonModalObjectDialog(templateId, parent) {}

CEasyFx_Base::~CEasyFx_Base() = default;

int32_t CEasyFx_Base::GetPreferredCursorPos() { return GetObjectStartPos(m_object); }

bool CEasyFx_Base::HasUsableObject() const { return m_project && IsVideoEffectObject(m_object); }

BOOL CEasyFx_Base::OnInitDialog()
{
    // The pages take part in the creation of their own controls.
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    CNonModalObjectDialog::OnInitDialog();
    // The hint takes its looks from the skin's frame template, placed over
    // the page; without the template it is a plain static.
    if (!m_hint) {
        tagsZQSDescription description{};
        if (const auto* frame = FindTemplateRecord<tagsZQStaticTemplate>(*this, kHintTemplate))
            description = *frame;
        else
            description.style = WS_CHILD;
        // Set after the template is copied, so the page's own placement wins over the template's.
        description.options |= ZQS_OPT_CREATE | ZQS_OPT_MOVEWINDOW;
        description.windowRect = kHintPlacement;
        m_hint = std::make_unique<CZQ_Static>();
        if (m_hint->Setup(this, static_cast<UINT>(GetFreeControlId(m_hWnd)), &description))
            m_hint->SetStaticText(LoadStringChecked(IDS_SELECT_PICTURE_OBJECT).c_str(), false);
        else
            m_hint.reset();
    }
    UpdateControls();
    return TRUE;
}

bool CEasyFx_Base::TakesToolTip(HWND window) const { return !m_hint || window != m_hint->GetSafeHwnd(); }

void CEasyFx_Base::PostNcDestroy()
{
    m_hint.reset();
    CNonModalObjectDialog::PostNcDestroy();
    // Comes last, after the hint and the base have finished; nothing of the page is used after it.
    OnPageDestroyed();
}

void CEasyFx_Base::UpdateControls()
{
    if (!m_hWnd)
        return;
    if (!::GetFocus())
        SetFocus();
    if (m_hint && m_hint->m_hWnd)
        m_hint->ShowWindow(HasUsableObject() ? SW_HIDE : SW_SHOW);
    // Refreshing a page that is not the active window leaves the play cursor where it is.
    if (::GetActiveWindow() == m_hWnd)
        KeepCursorInObject();
}

void CEasyFx_Base::SetActive(bool active)
{
    CNonModalObjectDialog::SetActive(active);
    // The object took the page's level when it was attached; only a level
    // not yet saved is saved, so the source's own one comes back later.
    if (active && m_project && m_object && m_savedFrameCacheLevel == 0)
        m_savedFrameCacheLevel = SetObjectFrameCacheLevel(m_object, m_frameCacheLevel);
    else if (!active)
        RestoreFrameCacheLevel();
}

void CEasyFx_Base::OnBeforeObjectChange(int flag)
{
    CNonModalObjectDialog::OnBeforeObjectChange(flag);
    // The restore goes through m_object, so it must happen before OnObjectChanged brings the next
    // object.
    RestoreFrameCacheLevel();
}

void CEasyFx_Base::OnObjectChanged(ProjektInfo* project, PlayListEntry* object)
{
    CNonModalObjectDialog::OnObjectChanged(project, object);
    // Zero means that no level is saved. SetActive tests the same, so whichever comes first saves
    // the level. If the source has 3 and the page sets 5, a second save would store 5 and lose the
    // 3.
    if (m_project && m_object && IsPageVisible() && m_savedFrameCacheLevel == 0)
        m_savedFrameCacheLevel = SetObjectFrameCacheLevel(m_object, m_frameCacheLevel);
}

void CEasyFx_Base::RestoreFrameCacheLevel()
{
    // An object that left the arrangement is not touched again; the next
    // object saves its own level all the same.
    if (m_project && m_object && m_savedFrameCacheLevel != 0 && FindVIPOfObject(m_object))
        SetObjectFrameCacheLevel(m_object, m_savedFrameCacheLevel);
    m_savedFrameCacheLevel = 0;
}

void CEasyFx_Base::KeepCursorInObject()
{
    if (!m_project || !m_object || (GetPreviewState() & PREVIEW_STATE_KEEP_CURSOR))
        return;
    // Both ends count as inside. For an object from 1000 to 5000, a cursor at 5000 stays, while
    // one at 7000 goes to the preferred position, by default the start at 1000.
    const int32_t cursor = GetPlayCursorPos(m_project);
    if (GetObjectStartPos(m_object) <= cursor && cursor <= GetObjectEndPos(m_object))
        return;
    // A title keeps the cursor where the user put it.
    if (ObjectMediaFlags(m_object) & MF_TITLE)
        return;
    // A page that overrides this can return -1 to leave the cursor alone.
    const int32_t preferred = GetPreferredCursorPos();
    if (preferred != cursor && preferred != -1)
        SetPlayCursorPos(m_project, preferred, 10, 0);
}

CEasyFx_Base_EffectPage::CEasyFx_Base_EffectPage(UINT templateId, CWnd* parent) : CEasyFx_Base(templateId, parent) {}

void CEasyFx_Base_EffectPage::SetActive(bool active)
{
    CEasyFx_Base::SetActive(active);
    EffectPageMessagingCenter* center = EffectPageMessagingCenter::Get();
    // A change that came through SetActiveExternally neither registers nor unregisters the page
    // here; the base has already done its part by then.
    if (!center || m_activatingThroughInterface)
        return;
    if (active)
        center->Register(this);
    else
        center->Unregister(this);
}

int32_t CEasyFx_Base_EffectPage::GetPositionInObject()
{
    if (!m_project || !m_object)
        return 0;
    const int32_t cursor = GetPlayCursorPos(m_project);
    // The result is a position in the arrangement, not an offset from the object's start: for an
    // object from 1000 to 5000, a cursor at 200 gives 1000 and one at 7000 gives 5000.
    return std::max(std::min(cursor, GetObjectEndPos(m_object)), GetObjectStartPos(m_object));
}

void CEasyFx_Base_EffectPage::UpdateForEffect(PlayListEntry* object, int32_t id)
{
    if (!m_object || object != m_object || !IsPageVisible())
        return;
    // Walks the page's own effect ids up to the end mark -1. An id of -1 stands for all effects
    // and matches the first one; a page without effects is not refreshed. Returning at the first
    // match keeps it to one refresh.
    for (int effect = GetFirstEffectId(); effect != -1; effect = GetNextEffectId(effect))
        if (id == -1 || effect == id) {
            UpdateControls();
            return;
        }
}

void CEasyFx_Base_EffectPage::ObjectEffectValueSet(ProjektInfo*, PlayListEntry* object, int32_t id)
{
    UpdateForEffect(object, id);
}

void CEasyFx_Base_EffectPage::ObjectCurveChanged(ProjektInfo*, PlayListEntry* object, int32_t id)
{
    UpdateForEffect(object, id);
}

bool CEasyFx_Base_EffectPage::SetActiveExternally(bool active)
{
    if (m_active != active) {
        // The flag must enclose the whole SetActive call, which reads it after the base has run.
        // When the state already fits, nothing is called and the answer is still true.
        m_activatingThroughInterface = true;
        SetActive(active);
        m_activatingThroughInterface = false;
    }
    return true;
}

BOOL CEasyFx_Base_EffectPage::Redraw() { return CEasyFx_Base::Redraw(); }
