#include "effectpages/EffectSelection.h"

#include "gui/controls/Static.h"
#include "gui/controls/UniButton.h"
#include "gui/core/GuiLibrary.h"
#include "listeners/EffectPageServices.h"
#include "ResourceIds.h"

#include <cstdio>

namespace {

constexpr const char* kEffectSelectionLayoutFile = "EffectSelectionDialog.ini";
constexpr const char* kLabelTemplate = "ZQ_STC_DEFAULT";
constexpr const char* kCheckTemplate = "ZQ_BTN_CHECKBOX";
// Between two rows, and the dialog's height beside its rows.
constexpr int kRowGap = 2;
constexpr int kDialogHeightBesideRows = 150;
// The check box: 15 pixels square, 5 pixels left of its label.
constexpr int kCheckSize = 15;
constexpr int kCheckGap = 5;

} // namespace

EffectSelectionDialog::EffectSelectionDialog(UINT templateId, CWnd* parent) : CZQPako_BeautyDialog(templateId, parent)
{
}

EffectSelectionDialog::~EffectSelectionDialog() { DestroyRows(); }

void EffectSelectionDialog::AddRow(const std::string& text)
{
    Row row;
    row.text = text;
    m_rows.push_back(std::move(row));
}

void EffectSelectionDialog::GetUncheckedTexts(std::vector<std::string>& list) const
{
    for (const Row& row : m_rows)
        if (!row.checked)
            list.push_back(row.text);
}

std::vector<size_t> EffectSelectionDialog::GetUncheckedRows() const
{
    std::vector<size_t> rows;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i].checked)
            rows.push_back(i);
    return rows;
}

void EffectSelectionDialog::SetAllChecked(bool checked)
{
    for (Row& row : m_rows) {
        if (row.check && row.check->GetSafeHwnd())
            row.check->SetCheck(checked ? 1 : 0, true);
        row.checked = checked;
    }
}

BOOL EffectSelectionDialog::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->SetFocus();
    if (!LoadDialogLayout(kEffectSelectionLayoutFile, false))
        return TRUE;
    const auto* label = FindTemplateRecord<tagsZQStaticTemplate>(*this, kLabelTemplate);
    const auto* check = FindTemplateRecord<tagsZQUniButtonTemplate>(*this, kCheckTemplate);
    if (label && check) {
        tagsZQStaticTemplate labelTemplate = *label;
        tagsZQUniButtonTemplate checkTemplate = *check;
        labelTemplate.options |= ZQS_OPT_CREATE;
        checkTemplate.options |= ZQB_OPT_CREATE;
        BuildRows(labelTemplate, checkTemplate);
    }
    SetAllChecked(true);
    return FALSE; // the focus was given to "Avanti"
}

void EffectSelectionDialog::BuildRows(const tagsZQStaticTemplate& labelTemplate,
                                      const tagsZQUniButtonTemplate& checkTemplate)
{
    CWnd* place = GetDlgItem(IDC_EFFSEL_FIRST_ROW);
    if (!place)
        return;
    RECT r{};
    place->GetWindowRect(&r);
    ScreenToClient(&r);
    const int h = r.bottom - r.top;
    const int n = static_cast<int>(m_rows.size());
    RECT window{};
    GetWindowRect(&window);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&window);
    MoveWindow(window.left, window.top, window.right - window.left, h * n + kRowGap * n + kDialogHeightBesideRows);
    for (Row& row : m_rows) {
        tagsZQStaticTemplate label = labelTemplate;
        label.options |= ZQS_OPT_MOVEWINDOW;
        label.windowRect = r;
        std::snprintf(label.text, sizeof label.text, "%s", row.text.c_str());
        row.labelId = GetFreeControlId(m_hWnd);
        row.label = std::make_unique<CZQ_Static>();
        if (row.label->Setup(this, static_cast<UINT>(row.labelId), &label)) {
            row.label->SetWindowText(row.text.c_str());
            row.label->ShowWindow(SW_SHOW);
        }
        tagsZQUniButtonTemplate check = checkTemplate;
        check.options |= ZQB_OPT_MOVEWINDOW;
        check.windowRect = {r.left - kCheckSize - kCheckGap, r.top, r.left - kCheckGap, r.top + kCheckSize};
        row.checkId = GetFreeControlId(m_hWnd);
        row.check = std::make_unique<CZQ_UniButton>();
        if (row.check->Setup(this, static_cast<UINT>(row.checkId), &check))
            row.check->ShowWindow(SW_SHOW);
        r.top += h + kRowGap;
        r.bottom = r.top + h;
    }
}

void EffectSelectionDialog::DestroyRows()
{
    for (Row& row : m_rows) {
        for (CWnd* control : {static_cast<CWnd*>(row.check.get()), static_cast<CWnd*>(row.label.get())})
            if (control && control->GetSafeHwnd())
                control->DestroyWindow();
        row.check.reset();
        row.label.reset();
        row.checkId = -1;
        row.labelId = -1;
    }
}

BOOL EffectSelectionDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == 0) {
        if (id == IDC_EFFSEL_SELECT_ALL || id == IDC_EFFSEL_SELECT_NONE) {
            SetAllChecked(id == IDC_EFFSEL_SELECT_ALL);
            return TRUE;
        }
        for (Row& row : m_rows)
            if (row.check && row.checkId == id)
                row.checked = row.check->GetCheck() != 0;
    }
    return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
}

LRESULT EffectSelectionDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        DestroyRows();
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

AdvancedEffectSelection::AdvancedEffectSelection(PlayListEntry* object)
    : m_object(object), m_restore(std::make_unique<CVideoEffects>()), m_working(std::make_unique<CVideoEffects>())
{
    if (m_object) {
        m_restore->ReadFromPLE(m_object, 0);
        m_working->ReadFromPLE(m_object, 0);
    }
}

AdvancedEffectSelection::~AdvancedEffectSelection() { m_object = nullptr; }

bool AdvancedEffectSelection::DoModal()
{
    EffectSelectionDialog dialog(IDD_EFFECT_SELECTION, nullptr);
    m_rowEntries.clear();
    for (VideoEffectsEntry& entry : m_restore->GetEntries())
        if (!entry.text.empty()) {
            dialog.AddRow(entry.text);
            m_rowEntries.push_back(std::move(entry));
        }
    if (RunDialog(dialog) != IDOK)
        return false;
    // Each unticked row takes its own effects away, whatever its text.
    if (m_working)
        for (size_t row : dialog.GetUncheckedRows())
            m_working->RemoveEntry(m_rowEntries[row]);
    return true;
}

bool AdvancedEffectSelection::Apply()
{
    if (m_object && m_working)
        m_working->SetPLEVideoEffects(m_object, false);
    return true;
}

bool AdvancedEffectSelection::Cancel()
{
    if (m_object && m_restore)
        m_restore->SetPLEVideoEffects(m_object, false);
    m_working.reset();
    return true;
}

std::unique_ptr<CVideoEffects> SelectObjectEffects(PlayListEntry* object)
{
    AdvancedEffectSelection selection(object);
    if (!selection.DoModal())
        return nullptr;
    return selection.GetWorkingSnapshot();
}

bool SaveWithSelectedEffects(PlayListEntry* object, const std::function<bool()>& save)
{
    AdvancedEffectSelection selection(object);
    if (!selection.DoModal())
        return false;
    AdvancedEffectSelection::Applied applied(selection);
    return save && save();
}

void InstallEffectSelection()
{
    GetEffectPageServices().SelectObjectEffects = [](PlayListEntry* object, CVideoEffects* chosen) {
        std::unique_ptr<CVideoEffects> selected = SelectObjectEffects(object);
        if (selected && chosen)
            chosen->Assign(*selected);
        return selected != nullptr;
    };
    GetEffectPageServices().SaveWithSelectedEffects = SaveWithSelectedEffects;
}

void RemoveEffectSelection()
{
    GetEffectPageServices().SelectObjectEffects = nullptr;
    GetEffectPageServices().SaveWithSelectedEffects = nullptr;
}
