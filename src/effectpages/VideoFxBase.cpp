/*
 * Keeps the fader, the value edit and the stored effect of each slider row in agreement, and shows
 * which rows are selected. A derived page fills m_rows in CreateSliderRows; CreatePageControls
 * then registers the control objects, and OnInitDialog sets the fader ranges and builds the item
 * map. Fader moves arrive as WM_HSCROLL and typed numbers as WM_EASYFX_EDIT_VALUE; both write to
 * the row's item and bring the other control in line. Selected items and mapped items are separate
 * objects that are matched by IsSameItem. While m_busy is set, the selection refuses changes.
 */
#include "effectpages/VideoFxBase.h"

#include "effectpages/CopyTargets.h"
#include "effectpages/RedrawAtCursor.h"

#include "effectpages/NonModalObjectDialog.h"
#include "gui/controls/Fader.h"
#include "listeners/PictureServices.h"
#include "pictures/FrameCacheLevels.h"
#include "platform/mfc/WinApp.h"
#include "shell/OnlineServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "video/VideoObjects.h"
#include "video/VideoOutput.h"
#include "views/RangeCursor.h"

#include <algorithm>
#include <cmath>

namespace {

// Notification codes of the commands that select a row: a click (0) and
// the focus reports of edits.
constexpr UINT ROW_CLICK = 0;
constexpr UINT ROW_FOCUS = 256;
constexpr int32_t FRAME_CACHE_LEVEL_IMAGE_PAGES = 4;

constexpr const char* kPageLayoutFolder = "Bitmaps/zqgui.4.0/mainscreen/easyfx/";

void ShowControl(CWnd& page, int32_t id, bool show)
{
    if (CWnd* control = page.GetDlgItem(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

CEasyFx_Base_VideoFx::CEasyFx_Base_VideoFx(UINT templateId, CWnd* parent) : CEasyFx_Base_EffectPage(templateId, parent)
{
    // The source frames survive every change of the image effects.
    SetFrameCacheLevel(FRAME_CACHE_LEVEL_IMAGE_PAGES);
}

CEasyFx_Base_VideoFx::~CEasyFx_Base_VideoFx() = default;

void CEasyFx_Base_VideoFx::AddSliderRow(int32_t effectId, int32_t labelId, int32_t faderId, int32_t editId,
                                        int32_t frameId, const char* editName, const char* faderName)
{
    // The edit and the fader stay empty until CreatePageControls makes them, and the range keeps
    // its 0 to 100. A page that needs another range has to change the row in m_rows before
    // OnInitDialog hands the range to the fader.
    EasyFxSliderEffect row;
    row.item = std::make_shared<SimpleFxItem>(m_object, effectId);
    row.labelId = labelId;
    row.faderId = faderId;
    row.editId = editId;
    row.frameId = frameId;
    row.editName = editName;
    row.faderName = faderName;
    m_rows.push_back(row);
}

CZQ_Fader* CEasyFx_Base_VideoFx::FaderOf(const EasyFxSliderEffect& row) const
{
    // A fader object exists before its window does, so callers get null until the layout has made
    // the control and must test for it.
    return row.fader && row.fader->m_hWnd ? row.fader.get() : nullptr;
}

long CEasyFx_Base_VideoFx::ScaledPosition(const EasyFxSliderEffect& row) const
{
    // Rounding to the nearest whole number lets the result be compared with a fader position: a
    // stored 49.6 gives 50, where a plain cast would give 49.
    auto* page = const_cast<CEasyFx_Base_VideoFx*>(this);
    return std::lround(row.item->GetScaledValue(page->GetPositionInObject(), static_cast<int>(row.maximum)));
}

bool CEasyFx_Base_VideoFx::CreatePageControls()
{
    // The layout makes each value edit and fader as these objects.
    for (EasyFxSliderEffect& row : m_rows) {
        // The layout is handed raw pointers, while the row owns the objects. Shared pointers keep
        // those addresses unchanged when m_rows moves its elements.
        row.edit = std::make_shared<CEasyFxEditIntValue>();
        RegisterControlName(row.editName.c_str(), row.editId, row.edit.get(), nullptr);
        row.fader = std::make_shared<CZQ_Fader>();
        RegisterControlName(row.faderName.c_str(), row.faderId, row.fader.get(), nullptr);
    }
    return true;
}

BOOL CEasyFx_Base_VideoFx::OnInitDialog()
{
    // The rows come before the base initialisation, so that CreatePageControls and UpdateControls
    // find them in m_rows whenever they are called.
    CreateSliderRows();
    CEasyFx_Base_EffectPage::OnInitDialog();
    const int32_t position = GetPositionInObject();
    for (EasyFxSliderEffect& row : m_rows) {
        CZQ_Fader* fader = FaderOf(row);
        if (!fader || !row.item)
            continue;
        const auto range = static_cast<int>(row.maximum);
        fader->SetRange(static_cast<long>(row.minimum), static_cast<long>(row.maximum),
                        static_cast<long>(row.item->GetScaledDefault(range)));
        fader->SetPos(std::lround(row.item->GetScaledValue(position, range)), FALSE, FALSE);
    }
    // The map has to be filled before the frames are updated: with nothing selected yet, that
    // update hides every frame in the map.
    CreateItemMap();
    UpdateSelectionFrames();
    CollectEffectIds();
    return TRUE;
}

void CEasyFx_Base_VideoFx::AddToItemMap(int32_t effectId, int32_t frameId)
{
    auto item = std::make_shared<SimpleFxItem>(m_object, effectId);
    // The map is ordered by address, so a new item is a new entry even when its effect is already
    // mapped to another frame.
    if (!m_busy)
        m_itemMap[item] = frameId;
}

void CEasyFx_Base_VideoFx::OpenContentService(int category)
{
    GetOnlineServices().RunContentServiceDialog(AfxGetMainWnd(), 1, CONTENT_SERVICE_REQUEST_SIZE, category, 1);
    OnContentServiceClosed();
}

bool CEasyFx_Base_VideoFx::LoadPageLayout(const char* file) { return LoadDialogLayout(file, false, kPageLayoutFolder); }

void CEasyFx_Base_VideoFx::ControlToolTip(CString& text, int controlId, int resetId)
{
    ControlIdToolTip(text, controlId == resetId ? int(IDS_RESET_TIP) : controlId);
}

void CEasyFx_Base_VideoFx::ShowControls(std::initializer_list<int> ids, bool show)
{
    for (int id : ids)
        ShowControl(*this, id, show);
}

void CEasyFx_Base_VideoFx::CreateItemMap()
{
    for (const EasyFxSliderEffect& row : m_rows)
        AddToItemMap(row.item->GetEffectId(), row.frameId);
}

void CEasyFx_Base_VideoFx::ClearSelection()
{
    // The loops that set m_busy walk m_selection, and clearing it under them would leave their
    // iterators invalid.
    if (!m_busy)
        m_selection.clear();
}

bool CEasyFx_Base_VideoFx::SelectEffectItem(CRefCountPtr<IEffectItem> item, bool keepOthers)
{
    if (m_busy || !item)
        return false;
    if (!keepOthers)
        ClearSelection();
    // The set compares addresses, so with keepOthers a second item for an effect that is already
    // selected is added beside the first.
    m_selection.insert(std::move(item));
    UpdateSelectionFrames();
    return true;
}

void CEasyFx_Base_VideoFx::UpdateSelectionFrames()
{
    // The earlier value is put back instead of false, so a call made while an outer method is busy
    // does not end that method's guard.
    const bool wasBusy = m_busy;
    m_busy = true;
    // This pass compares addresses and therefore also hides the frame of a selected effect whose
    // item was made anew, as SelectEffectAlone does. The next pass finds such items by IsSameItem
    // and shows their frames again, so hiding must come first.
    for (const auto& [item, frame] : m_itemMap)
        if (!m_selection.count(item))
            ShowControl(*this, frame, false);
    for (const auto& [item, frame] : m_itemMap)
        for (const auto& selected : m_selection)
            if (item->IsSameItem(selected.get()))
                ShowControl(*this, frame, true);
    m_busy = wasBusy;
}

void CEasyFx_Base_VideoFx::CollectEffectIds()
{
    for (const EasyFxSliderEffect& row : m_rows)
        m_effectIds.insert(row.item->GetEffectId());
}

void CEasyFx_Base_VideoFx::SelectEffectAlone(int32_t effectId)
{
    SelectEffectItem(std::make_shared<SimpleFxItem>(m_object, effectId), false);
}

void CEasyFx_Base_VideoFx::SelectRow(const EasyFxSliderEffect& row) { SelectEffectAlone(row.item->GetEffectId()); }

void CEasyFx_Base_VideoFx::ResetSliderRows()
{
    // Only the stored effects change here; updating the controls and committing are left to the
    // caller.
    for (EasyFxSliderEffect& row : m_rows)
        row.item->Reset();
}

void CEasyFx_Base_VideoFx::UpdateControls()
{
    CEasyFx_Base_EffectPage::UpdateControls();
    if (!m_hWnd)
        return;
    const bool usable = HasUsableObject();
    // Without a usable object the selection goes first, so that the frames are hidden at the end
    // along with the controls of the rows.
    if (!usable)
        ClearSelection();
    for (EasyFxSliderEffect& row : m_rows) {
        for (int32_t id : {row.editId, row.faderId, row.labelId})
            ShowControl(*this, id, usable);
        // The hidden controls are set to the effect's default rather than left at the last
        // object's value.
        const long position = usable ? ScaledPosition(row)
                                     : std::lround(row.item->GetScaledDefault(static_cast<int>(row.maximum)));
        if (CZQ_Fader* fader = FaderOf(row))
            fader->SetPos(position, FALSE, FALSE);
        if (row.edit)
            row.edit->SetValue(static_cast<int>(position), false);
    }
    UpdateSelectionFrames();
}

void CEasyFx_Base_VideoFx::OnObjectChanged(ProjektInfo* project, PlayListEntry* object)
{
    // The base goes first because the loops below hand m_object on. Giving a mapped item another
    // object does not disturb the map, whose order depends on addresses alone.
    CEasyFx_Base_EffectPage::OnObjectChanged(project, object);
    for (EasyFxSliderEffect& row : m_rows)
        row.item->SetObject(m_object);
    for (const auto& entry : m_itemMap)
        entry.first->SetObject(m_object);
}

void CEasyFx_Base_VideoFx::OnPageDestroyed()
{
    m_rows.clear();
    m_itemMap.clear();
    m_selection.clear();
}

void CEasyFx_Base_VideoFx::OnFaderMoved(HWND fader, long position)
{
    const int id = ::GetDlgCtrlID(fader);
    for (EasyFxSliderEffect& row : m_rows) {
        if (row.faderId != id || !row.item)
            continue;
        // A report that brings no new whole position ends here and costs no redraw.
        if (ScaledPosition(row) == position)
            return;
        // While the fader moves only the value and the frame change; the
        // release commits.
        row.item->SetScaledValue(GetPositionInObject(), static_cast<int>(position), static_cast<int>(row.maximum),
                                 false);
        // The value is read back from the item, so the edit shows what was stored and not what the
        // fader asked for.
        if (row.edit)
            row.edit->SetValue(static_cast<int>(ScaledPosition(row)), false);
        RedrawVideoAtCursor(m_project);
        return;
    }
}

void CEasyFx_Base_VideoFx::OnValueTyped(HWND edit, LPARAM value)
{
    for (EasyFxSliderEffect& row : m_rows) {
        if (!row.edit || row.edit->m_hWnd != edit || !row.item)
            continue;
        const auto range = static_cast<int>(row.maximum);
        // A typed 250 on a range of 100 becomes 100, and a negative number becomes 0.
        const auto typed = static_cast<int>(std::clamp<LPARAM>(value, 0, range));
        if (typed == ScaledPosition(row))
            return;
        row.item->SetScaledValue(GetPositionInObject(), typed, range, false);
        if (CZQ_Fader* fader = FaderOf(row))
            fader->SetPos(static_cast<long>(row.item->GetScaledValue(GetPositionInObject(), range)), FALSE, FALSE);
        // Typing has no button release that could commit later, so the undo step is made at once.
        CommitChange(true);
        return;
    }
}

LRESULT CEasyFx_Base_VideoFx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL && m_project && m_object && lParam) {
        // The sender may be another kind of control; the cast then gives null and the message ends
        // here without a change.
        auto* fader = dynamic_cast<CZQ_Fader*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
        if (fader)
            OnFaderMoved(fader->m_hWnd, fader->GetPos());
        return 0;
    }
    if (message == WM_EASYFX_EDIT_VALUE) {
        if (m_project && m_object)
            OnValueTyped(reinterpret_cast<HWND>(wParam), lParam);
        return 1;
    }
    return CEasyFx_Base_EffectPage::WindowProc(message, wParam, lParam);
}

BOOL CEasyFx_Base_VideoFx::PreTranslateMessage(MSG* msg)
{
    // The release is seen here before the fader receives it, and is still passed on below so that
    // the fader can end its drag.
    if (msg->message == WM_LBUTTONUP)
        for (const EasyFxSliderEffect& row : m_rows)
            if (CZQ_Fader* fader = FaderOf(row); fader && fader->m_hWnd == msg->hwnd) {
                CommitChange(true);
                break;
            }
    return CEasyFx_Base_EffectPage::PreTranslateMessage(msg);
}

BOOL CEasyFx_Base_VideoFx::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    const auto id = static_cast<int32_t>(LOWORD(wParam));
    // Touching any of a row's four controls selects the row. The command then ends here even if
    // the selection was refused because the page is busy.
    if (code == ROW_CLICK || code == ROW_FOCUS)
        for (const EasyFxSliderEffect& row : m_rows)
            if (id == row.labelId || id == row.faderId || id == row.editId || id == row.frameId) {
                SelectRow(row);
                return TRUE;
            }
    return CEasyFx_Base_EffectPage::OnCommand(wParam, lParam);
}

bool CEasyFx_Base_VideoFx::InsertKeysAtPosition(int32_t)
{
    if (!m_project || !IsVideoEffectObject(m_object))
        return false;
    const bool wasBusy = m_busy;
    m_busy = true;
    for (const auto& selected : m_selection)
        if (auto* item = dynamic_cast<SimpleFxItem*>(selected.get())) {
            // The position passed in is not used; the keys go to the page's own position inside
            // the object. Selected items of other kinds are passed over.
            const int32_t position = GetPositionInObject();
            const auto value = static_cast<int>(item->GetScaledValue(position, 100));
            item->SetScaledValue(position, value, 100, true);
        }
    m_busy = wasBusy;
    return true;
}

bool CEasyFx_Base_VideoFx::SelectItem(CRefCountPtr<IEffectItem> item)
{
    if (!IsVideoEffectObject(m_object))
        return false;
    SelectEffectItem(std::move(item), false);
    return true;
}

bool CEasyFx_Base_VideoFx::IsItemSelected(const IEffectItem& item) const
{
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [&item](const auto& selected) { return item.IsSameItem(selected.get()); });
}

bool CEasyFx_Base_VideoFx::SelectedItemHasRowFlag()
{
    const bool wasBusy = m_busy;
    m_busy = true;
    const bool any = std::any_of(m_selection.begin(), m_selection.end(),
                                 [](const auto& item) { return item->GetRowFlag() != 0; });
    m_busy = wasBusy;
    return any;
}

int CEasyFx_Base_VideoFx::GetFirstEffectId() { return m_effectIds.empty() ? -1 : *m_effectIds.begin(); }

int CEasyFx_Base_VideoFx::GetNextEffectId(int id)
{
    // The id asked for need not be in the set: with 3, 7 and 9, both 3 and 5 lead to 7, and 9
    // gives -1, which ends the walk.
    auto next = m_effectIds.upper_bound(id);
    return next == m_effectIds.end() ? -1 : *next;
}

bool CEasyFx_Base_VideoFx::ApplyToAllObjects(bool onlySelected)
{
    if (!m_project || !m_object)
        return false;
    CopyToEachTarget(m_project, m_object, onlySelected, GetFrameCacheLevel(), [this](PlayListEntry* target) {
        // A temporary item bound to the target does the copying, so the row's own item stays with
        // the page's object. OnCopiedToObject then lets a derived page copy what its rows do not
        // cover.
        for (const EasyFxSliderEffect& row : m_rows)
            SimpleFxItem(target, row.item->GetEffectId()).CopyFromObject(m_object);
        OnCopiedToObject(target);
    });
    MarkProjektChanged(m_project, __FILE__, __LINE__);
    // Its own undo step, so that undo takes back the whole copy alone.
    CreateUndoProjekt(m_project);
    return true;
}
