/*
 * Lets the user describe a media database search, as a quick text or as up to three column rows,
 * and turns it into a CDBSearchResultScanner. The kColumns table drives a row: the chosen column
 * decides the value control, comparisons and start value that SetUpRow puts up, and BuildRow later
 * reads the same controls back. The settings of an earlier search are written into the controls
 * once the window exists. On OK the controls are saved to the members, BuildSearch makes the
 * condition, and the scanner waits in m_result to be taken.
 */
#include "explorer/library/SearchDialog.h"

#include "core/Logger.h"
#include "core/Messages.h"
#include "core/StringTable.h"
#include "explorer/library/DatabaseTree.h"
#include "mediadb/ColumnCondition.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/StandardControls.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/DateTimePicker.h"
#include "platform/user/UpDown.h"
#include "platform/win32/Time.h"
#include "ResourceIds.h"

#include <cinttypes>
#include <cstdio>

using namespace zqdba;

namespace {

// GetDescription in SearchResults.cpp uses the same two ids as plain numbers; change them
// together, or the dialog and the description will join rows with different words.
constexpr UINT IDS_AND = 5206, IDS_OR = 6315;

// Which control holds a row's value. Spin is the edit field plus its up-down arrows; None still
// shows the edit field, but disabled.
enum class ValueControl { None, Edit, Spin, Date, Combo };

// A comparison as the combo offers it: the string table id of its label, and the code kept as item
// data, which becomes SearchRow::comparator and is looked up again by RestoreRow.
struct ComparisonEntry {
    UINT text;
    int32_t code;
};
using ComparisonSet = std::vector<ComparisonEntry>;

const ComparisonSet kTextComparisons{{6314, 0}, {6328, 1}, {6311, 3}, {6312, 2}, {6313, 6}};
const ComparisonSet kNumberComparisons{{6314, 0}, {6328, 1}, {6311, 3}, {6312, 2}};
const ComparisonSet kSizeComparisons{{6311, 3}, {6312, 2}};
// The labels 6314 and 6328 stand for codes 6 and 7 here but for 0 and 1 in the text and number
// sets, so a comparison must be identified by its code, not by its label.
const ComparisonSet kChoiceComparisons{{6314, 6}, {6328, 7}};
const ComparisonSet kDateComparisons{{6314, 0}, {6311, 3}, {6312, 2}};

// The comparisons may be null for kNoSearchColumn alone: SetUpRow dereferences the pointer for any
// other column.
struct ColumnEntry {
    UINT id;
    ValueControl control;
    const ComparisonSet* comparisons;
};

// The columns a row offers, in the order of its combo.
const ColumnEntry kColumns[] = {
    {kNoSearchColumn, ValueControl::None, nullptr},   {6274, ValueControl::Edit, &kTextComparisons},
    {6285, ValueControl::Edit, &kTextComparisons},    {6316, ValueControl::Spin, &kNumberComparisons},
    {6275, ValueControl::Edit, &kTextComparisons},    {6268, ValueControl::Spin, &kNumberComparisons},
    {6279, ValueControl::Combo, &kTextComparisons},   {6325, ValueControl::Combo, &kChoiceComparisons},
    {6318, ValueControl::Edit, &kTextComparisons},    {6319, ValueControl::Edit, &kTextComparisons},
    {6321, ValueControl::Date, &kDateComparisons},    {6327, ValueControl::Date, &kDateComparisons},
    {6335, ValueControl::Date, &kDateComparisons},    {6310, ValueControl::Combo, &kChoiceComparisons},
    {6284, ValueControl::Combo, &kChoiceComparisons}, {6322, ValueControl::Edit, &kTextComparisons},
    {6323, ValueControl::Edit, &kNumberComparisons},  {6336, ValueControl::Combo, &kNumberComparisons},
    {6324, ValueControl::Spin, &kNumberComparisons},  {6326, ValueControl::Spin, &kSizeComparisons},
    {6333, ValueControl::Combo, &kChoiceComparisons}, {6283, ValueControl::Spin, &kNumberComparisons},
};

// An id missing from the table gets the first entry, so it behaves like a row with no column. This
// relies on the kNoSearchColumn entry staying first.
const ColumnEntry& EntryOf(UINT columnId)
{
    for (const ColumnEntry& entry : kColumns)
        if (entry.id == columnId)
            return entry;
    // Returning a reference to a table entry, never a null, spares the callers a check.
    return kColumns[0];
}

// Limits and start position of the up-down control, in the unit that SpinText formats: seconds for
// 6316, the plain number for the others.
struct SpinRange {
    UINT column;
    int lower, upper, start;
};
// Each Spin column of kColumns needs an entry here, or its arrows keep the range of the column
// chosen before. For 6316 the start of 210 shows as 00:03:30 and the upper limit of 32000 as
// 08:53:20.
const SpinRange kSpinRanges[] = {
    {6316, 0, 32000, 210}, {6268, 0, 3000, 2001}, {6326, 0, 9999, 800}, {6324, 40, 240, 120}, {6283, 8, 320, 128},
};

// The data becomes SearchRowValue::itemData. Columns searched by their text, such as the genre,
// carry 0 because RowCondition does not read it for them.
struct ChoiceEntry {
    std::string text;
    int32_t data;
};

// The fixed choices of a value combo; the genres and extensions come from
// the database.
std::vector<ChoiceEntry> Choices(UINT columnId)
{
    std::vector<ChoiceEntry> choices;
    auto add = [&](UINT text, int32_t data) { choices.push_back({StringTableText(text), data}); };
    switch (columnId) {
    case 6279:
        for (const std::string& genre : DatabaseGenres())
            choices.push_back({genre, 0});
        break;
    case 6284:
        for (const auto& [name, id] : UsedExtensions())
            choices.push_back({name, id});
        break;
    // These are single bits, passed on unchanged as the flags of MediatypeCondition.
    case 6310: add(6273, 1), add(6278, 2), add(6277, 4), add(6308, 8); break;
    // These are drive kinds, not location values; LocationOfDriveKind translates them when the
    // condition is made, so 3 is searched as 1.
    case 6325: add(6337, 3), add(6338, 2), add(6339, 5), add(6341, 4); break;
    case 6333: add(6340, 0x200000), add(6332, 0x10000), add(6334, 0x20000); break;
    case 6336:
        choices.push_back({"-", 0});
        for (int stars = 1; stars <= 5; ++stars) {
            std::string text;
            for (int i = 0; i < stars; ++i)
                text += " *";
            // The step of 51 must match RatingCondition: three stars carry 153, five carry 255,
            // and the dash above carries 0.
            choices.push_back({text, stars * 51});
        }
        break;
    default: break;
    }
    return choices;
}

// Yields null when the dialog has no such control. Apart from ChosenColumn the callers use the
// result unchecked, so the combos named in kRows must exist in the dialog.
CComboBox* ComboAt(CWnd* dialog, UINT id) { return static_cast<CComboBox*>(dialog->GetDlgItem(static_cast<int>(id))); }

std::string ControlText(CWnd* dialog, UINT id)
{
    CString text;
    dialog->GetDlgItemText(static_cast<int>(id), text);
    return text.GetString();
}

void ShowControl(CWnd* dialog, UINT id, bool shown)
{
    if (CWnd* control = dialog->GetDlgItem(static_cast<int>(id)))
        control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

} // namespace

// The control ids of the three rows, in the member order of RowControls. Handlers receive a
// control id and search this table for the row it belongs to.
const std::array<CDBSearchDlg::RowControls, 3> CDBSearchDlg::kRows{{
    {IDC_DBS_COLUMN_1, IDC_DBS_COMPARISON_1, IDC_DBS_VALUE_COMBO_1, IDC_DBS_VALUE_1, IDC_DBS_DATE_1, IDC_DBS_SPIN_1},
    {IDC_DBS_COLUMN_2, IDC_DBS_COMPARISON_2, IDC_DBS_VALUE_COMBO_2, IDC_DBS_VALUE_2, IDC_DBS_DATE_2, IDC_DBS_SPIN_2},
    {IDC_DBS_COLUMN_3, IDC_DBS_COMPARISON_3, IDC_DBS_VALUE_COMBO_3, IDC_DBS_VALUE_3, IDC_DBS_DATE_3, IDC_DBS_SPIN_3},
}};

// The range entries cover the ids from the first to the third row, so the three ids of each kind
// must be consecutive numbers in the order of the rows.
BEGIN_MESSAGE_MAP(CDBSearchDlg, CZQPako_BeautyDialog)
    ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_DBS_COLUMN_1, IDC_DBS_COLUMN_3, OnColumnChosen)
    ON_BN_CLICKED(IDC_DBS_AND, OnCombination)
    ON_BN_CLICKED(IDC_DBS_OR, OnCombination)
    ON_NOTIFY_RANGE(UDN_DELTAPOS, IDC_DBS_SPIN_1, IDC_DBS_SPIN_3, OnSpin)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_DBS_VALUE_1, IDC_DBS_VALUE_3, OnValueEdited)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_DBS_VALUE_1, IDC_DBS_VALUE_3, OnValueEdited)
END_MESSAGE_MAP()

CDBSearchDlg::CDBSearchDlg(CWnd* parent) : CZQPako_BeautyDialog(IDD_DB_SEARCH, parent) {}

CDBSearchDlg::~CDBSearchDlg() = default;

// Anything but a search result scanner, null included, is ignored. Before the window exists just
// the pointer is kept, not owned, so the scanner must live until OnInitDialog has read it.
void CDBSearchDlg::SetPreviousSearch(IScanner* scanner)
{
    auto* previous = dynamic_cast<CDBSearchResultScanner*>(scanner);
    if (!previous)
        return;
    if (GetSafeHwnd())
        Restore(*previous);
    else
        m_previous = previous;
}

BOOL CDBSearchDlg::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    // If the layout or caption fails to load, the combos stay unfilled; ChosenColumn then reports
    // kNoSearchColumn and BuildRow yields no condition.
    if (!LoadDialogLayout("CDBSearchDlg.ini", true) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    for (int row = 0; row < 3; ++row) {
        CComboBox* columns = ComboAt(this, kRows[row].column);
        for (const ColumnEntry& entry : kColumns) {
            const std::string text = StringTableText(entry.id);
            // Rows are restored by column text, so a label may occur just once; of two columns
            // with the same label the first one in kColumns is kept.
            if (columns->FindStringExact(-1, text.c_str()) != CB_ERR)
                continue;
            const int at = columns->AddString(text.c_str());
            columns->SetItemData(at, entry.id);
            if (entry.id == kNoSearchColumn)
                columns->SetCurSel(at);
        }
        // Needs the selection made in the loop above, since SetUpRow asks the combo which column
        // is chosen.
        SetUpRow(row);
    }
    CheckRadioButton(IDC_DBS_AND, IDC_DBS_OR, IDC_DBS_AND);
    if (CWnd* quick = GetDlgItem(IDC_DBS_QUICK_TEXT))
        quick->SetFocus();
    // The defaults must be set before Restore, which replaces them with the previous search's
    // kinds.
    m_audio = m_picture = m_video = 1;
    if (m_previous)
        Restore(*m_previous);
    UpdateData(FALSE);
    // Reads the radio buttons rather than m_combination, so it has to follow the UpdateData call
    // that sets them.
    ShowJoinWords();
    CenterWindow(AfxGetMainWnd());
    // FALSE tells the system that the focus was already placed, here on the quick text; TRUE would
    // move it to the first control.
    return FALSE;
}

// Runs in both directions: with m_bSaveAndValidate set it moves control values to the members,
// otherwise members to controls. The two radio buttons are handled by hand because they stand for
// kAnd and kOr.
void CDBSearchDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_DBS_AUDIO, m_audio);
    DDX_Check(dx, IDC_DBS_PICTURE, m_picture);
    DDX_Check(dx, IDC_DBS_VIDEO, m_video);
    if (dx->m_bSaveAndValidate)
        m_combination = IsDlgButtonChecked(IDC_DBS_OR) == BST_CHECKED ? kOr : kAnd;
    else
        CheckRadioButton(IDC_DBS_AND, IDC_DBS_OR, m_combination == kOr ? IDC_DBS_OR : IDC_DBS_AND);
    DDX_Text(dx, IDC_DBS_QUICK_TEXT, m_quickText);
    // A local copy takes the typed number, so that a rejected one never reaches m_maximum: 0 or
    // 10000 brings the range message and leaves the last accepted value in place.
    int maximum = m_maximum;
    DDX_Text(dx, IDC_DBS_MAXIMUM, maximum);
    if (dx->m_bSaveAndValidate && !dx->m_failed && (maximum < 1 || maximum > 9999)) {
        ShowMessage("Immettere un numero intero compreso tra 1 e 9999.");
        dx->m_failed = true;
    } else if (dx->m_failed) {
        ShowMessage("Immettere un numero intero.");
    } else {
        m_maximum = maximum;
    }
}

// A missing combo or one without a selection counts as kNoSearchColumn. The const_cast is there
// because ComboAt takes a non-const window.
UINT CDBSearchDlg::ChosenColumn(int row) const
{
    CComboBox* columns = ComboAt(const_cast<CDBSearchDlg*>(this), kRows[row].column);
    const int chosen = columns ? columns->GetCurSel() : CB_ERR;
    return chosen == CB_ERR ? kNoSearchColumn : static_cast<UINT>(columns->GetItemData(chosen));
}

void CDBSearchDlg::FillValueCombo(int row, UINT columnId)
{
    CComboBox* values = ComboAt(this, kRows[row].valueCombo);
    values->ResetContent();
    // The data is attached at the index AddString returns, so it stays with its text even where
    // the combo sorts its entries.
    for (const ChoiceEntry& choice : Choices(columnId))
        values->SetItemData(values->AddString(choice.text.c_str()), static_cast<DWORD_PTR>(choice.data));
    values->SetCurSel(0);
}

// Resets the row to the state its chosen column calls for: value cleared, fitting control shown,
// comparisons refilled. Whatever a caller wants to keep or restore in the row must therefore be
// written after this call.
void CDBSearchDlg::SetUpRow(int row)
{
    const RowControls& controls = kRows[row];
    const ColumnEntry& entry = EntryOf(ChosenColumn(row));
    SetDlgItemText(static_cast<int>(controls.valueEdit), "");
    if (entry.control == ValueControl::Date) {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        static_cast<CDateTimeCtrl*>(GetDlgItem(static_cast<int>(controls.date)))->SetTime(&now);
    } else if (entry.control == ValueControl::Combo) {
        FillValueCombo(row, entry.id);
    }
    const bool enabled = entry.id != kNoSearchColumn;
    for (UINT id : {controls.comparison, controls.valueCombo, controls.valueEdit, controls.date, controls.spin})
        if (CWnd* control = GetDlgItem(static_cast<int>(id)))
            control->EnableWindow(enabled);
    const bool edit = entry.control == ValueControl::Edit || entry.control == ValueControl::Spin;
    ShowControl(this, controls.valueEdit, edit || entry.control == ValueControl::None);
    ShowControl(this, controls.spin, entry.control == ValueControl::Spin);
    ShowControl(this, controls.date, entry.control == ValueControl::Date);
    ShowControl(this, controls.valueCombo, entry.control == ValueControl::Combo);
    // Without a column the old comparisons stay in the disabled combo, which is why BuildRow tests
    // the column as well as the comparison.
    if (enabled) {
        CComboBox* comparisons = ComboAt(this, controls.comparison);
        comparisons->ResetContent();
        for (const ComparisonEntry& comparison : *entry.comparisons)
            comparisons->SetItemData(comparisons->AddString(StringTableText(comparison.text).c_str()),
                                     static_cast<DWORD_PTR>(comparison.code));
        comparisons->SetCurSel(0);
    }
    for (const SpinRange& range : kSpinRanges) {
        if (range.column != entry.id)
            continue;
        auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(static_cast<int>(controls.spin)));
        // The range goes first, because an up-down control limits a new position to the range it
        // has at that moment.
        spin->SetRange32(range.lower, range.upper);
        spin->SetPos32(range.start);
        // The optional is dereferenced unchecked, so SpinText must know each column listed in
        // kSpinRanges.
        SetDlgItemText(static_cast<int>(controls.valueEdit), SpinText(entry.id, range.start)->c_str());
    }
}

void CDBSearchDlg::OnColumnChosen(UINT columnComboId)
{
    for (int row = 0; row < 3; ++row) {
        if (kRows[row].column != columnComboId)
            continue;
        SetUpRow(row);
        // A column chosen means an advanced search: the quick text goes.
        UpdateData(TRUE);
        // The exchange before this saves what the user has just ticked or typed; without it the
        // one after would write older member values over those controls.
        m_quickText.Empty();
        UpdateData(FALSE);
    }
}

void CDBSearchDlg::ShowJoinWords()
{
    const std::string word = StringTableText(IsDlgButtonChecked(IDC_DBS_OR) == BST_CHECKED ? IDS_OR : IDS_AND);
    SetDlgItemText(IDC_DBS_JOIN_1, word.c_str());
    SetDlgItemText(IDC_DBS_JOIN_2, word.c_str());
}

void CDBSearchDlg::OnCombination() { ShowJoinWords(); }

// The notification arrives before the control moves, so the new position is the current one plus
// the change: 210 with a step of 1 gives 211, shown as 00:03:31 for column 6316. The result of 0
// lets the move go ahead.
void CDBSearchDlg::OnSpin(UINT spinId, NMHDR* header, LRESULT* result)
{
    *result = 0;
    for (int row = 0; row < 3; ++row) {
        if (kRows[row].spin != spinId)
            continue;
        const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
        const int position = change->iPos + change->iDelta;
        TracePrintf("Spinpos %i\n", position);
        if (std::optional<std::string> text = SpinText(ChosenColumn(row), position))
            SetDlgItemText(static_cast<int>(kRows[row].valueEdit), text->c_str());
    }
}

// Carries typed text over to the arrows, so that the next step starts from it. SpinPositionOfText
// answers for the year and the length; for other columns the arrows keep their position.
void CDBSearchDlg::OnValueEdited(UINT editId)
{
    for (int row = 0; row < 3; ++row) {
        if (kRows[row].valueEdit != editId)
            continue;
        const std::optional<int> position = SpinPositionOfText(ChosenColumn(row), ControlText(this, editId));
        if (position)
            static_cast<CSpinButtonCtrl*>(GetDlgItem(static_cast<int>(kRows[row].spin)))->SetPos32(*position);
        UpdateData(FALSE);
    }
}

// Needs the whole text to match, though FindStringExact ignores case. On failure the present
// selection stays as it was.
bool CDBSearchDlg::SelectComboText(UINT comboId, const std::string& text)
{
    CComboBox* combo = ComboAt(this, comboId);
    const int at = combo->FindStringExact(-1, text.c_str());
    if (at == CB_ERR)
        return false;
    combo->SetCurSel(at);
    return true;
}

// Puts a recorded row back in a fixed order: column, then SetUpRow, then value and comparison.
// SetUpRow clears the value and rebuilds the comparisons, so it would undo anything restored
// earlier.
void CDBSearchDlg::RestoreRow(int row, const SearchRow& record)
{
    const RowControls& controls = kRows[row];
    if (!SelectComboText(controls.column, StringTableText(record.columnId)))
        return;
    SetUpRow(row);
    const ColumnEntry& entry = EntryOf(record.columnId);
    switch (entry.control) {
    case ValueControl::None:
    case ValueControl::Edit:
    case ValueControl::Spin:
        SetDlgItemText(static_cast<int>(controls.valueEdit), record.value.c_str());
        ShowControl(this, controls.valueEdit, true);
        break;
    case ValueControl::Date: {
        uint64_t stamp = 0;
        std::sscanf(record.value.c_str(), "%" SCNu64, &stamp);
        // Undoes the packing in BuildRow: the low 32 bits and the high 32 bits go to separate
        // members, so 4294967301 becomes low 5 and high 1.
        const FILETIME written{static_cast<DWORD>(stamp), static_cast<DWORD>(stamp >> 32)};
        SYSTEMTIME date{};
        if (FileTimeToSystemTime(&written, &date))
            static_cast<CDateTimeCtrl*>(GetDlgItem(static_cast<int>(controls.date)))->SetTime(&date);
        break;
    }
    case ValueControl::Combo:
        // A genre not in the list is typed into the combo.
        if (!SelectComboText(controls.valueCombo, record.value) && record.columnId == 6279)
            SetDlgItemText(static_cast<int>(controls.valueCombo), record.value.c_str());
        break;
    }
    if (entry.id == kNoSearchColumn)
        return;
    CComboBox* comparisons = ComboAt(this, controls.comparison);
    // Searches by code because the sets are ordered differently: code 3 is the third entry of
    // kTextComparisons but the first of kSizeComparisons. A code not on offer leaves the first
    // entry selected.
    for (int i = 0; i < comparisons->GetCount(); ++i)
        if (static_cast<int32_t>(comparisons->GetItemData(i)) == record.comparator)
            comparisons->SetCurSel(i);
}

// Needs the window, as the rows go straight into controls. The other settings pass through the
// members, and the UpdateData call must come before the join words, which are read from the radio
// buttons.
void CDBSearchDlg::Restore(const CDBSearchResultScanner& previous)
{
    for (int row = 0; row < 3; ++row)
        RestoreRow(row, previous.m_rows[static_cast<size_t>(row)]);
    m_audio = previous.m_audio;
    m_picture = previous.m_picture;
    m_video = previous.m_video;
    m_combination = previous.m_combination;
    m_quickText = previous.m_quickText.c_str();
    m_maximum = previous.m_maximum;
    UpdateData(FALSE);
    ShowJoinWords();
}

// Fills the record, from which the row can be restored and described, along with the condition
// that searches for it. A row without column or comparison leaves the record untouched.
CReference<IZQDBCondition> CDBSearchDlg::BuildRow(int row, SearchRow& record)
{
    const RowControls& controls = kRows[row];
    CComboBox* comparisons = ComboAt(this, controls.comparison);
    const int comparison = comparisons->GetCurSel();
    const UINT columnId = ChosenColumn(row);
    if (comparison == CB_ERR || columnId == kNoSearchColumn)
        return {};
    const ColumnEntry& entry = EntryOf(columnId);
    record.columnId = columnId;
    record.comparator = static_cast<int32_t>(comparisons->GetItemData(comparison));
    SearchRowValue value;
    switch (entry.control) {
    case ValueControl::Edit:
    case ValueControl::Spin: value.text = ControlText(this, controls.valueEdit); break;
    case ValueControl::Date: {
        static_cast<CDateTimeCtrl*>(GetDlgItem(static_cast<int>(controls.date)))->GetTime(&value.date);
        FILETIME stamp{};
        SystemTimeToFileTime(&value.date, &stamp);
        // The date is recorded as the decimal text of its 64-bit file time, the form RestoreRow
        // reads. The high half is widened before the shift, as a 32-bit value cannot be shifted by
        // 32.
        value.text = std::to_string((uint64_t{stamp.dwHighDateTime} << 32) | stamp.dwLowDateTime);
        break;
    }
    case ValueControl::Combo: {
        CComboBox* values = ComboAt(this, controls.valueCombo);
        const int chosen = values->GetCurSel();
        value.text = ControlText(this, controls.valueCombo);
        // Text typed into the combo has no selected entry and gets 0; a typed genre still works
        // because it is searched by its text.
        value.itemData = chosen == CB_ERR ? 0 : static_cast<int32_t>(values->GetItemData(chosen));
        break;
    }
    case ValueControl::None: break;
    }
    record.value = value.text;
    return RowCondition(record, value);
}

// A quick text takes precedence: the rows are then neither read nor recorded. If no condition
// results, m_result stays null, and although the dialog ends with IDOK, TakeResultScanner hands
// out null.
void CDBSearchDlg::BuildSearch()
{
    const std::string quickText = m_quickText.GetString();
    if (!quickText.empty()) {
        if (CReference<IZQDBCondition> quick = QuickSearchCondition(quickText, m_audio, m_picture, m_video))
            m_result = std::make_unique<CDBSearchResultScanner>(quick.get());
    } else {
        std::array<SearchRow, 3> records;
        CReference<IZQDBCondition> joined;
        for (int row = 0; row < 3; ++row) {
            CReference<IZQDBCondition> condition = BuildRow(row, records[static_cast<size_t>(row)]);
            // Rows join from the top with one operator, as ((first op second) op third). Rows
            // without a condition are passed over, so the first one that counts stands alone.
            if (condition)
                joined = joined ? CombinedCondition(joined.get(), condition.get(), m_combination) : condition;
        }
        if (joined) {
            m_result = std::make_unique<CDBSearchResultScanner>(joined.get());
            m_result->m_rows = records;
        }
    }
    if (!m_result)
        return;
    m_result->m_maximum = m_maximum;
    m_result->m_audio = m_audio != 0;
    m_result->m_picture = m_picture != 0;
    m_result->m_video = m_video != 0;
    m_result->m_quickText = quickText;
    m_result->m_combination = m_combination;
}

// A failed exchange closes the dialog as cancelled, with no search built. Otherwise BuildSearch
// runs before EndDialog because it still reads the row controls.
void CDBSearchDlg::OnOK()
{
    TracePrintf("ok");
    if (!UpdateData(TRUE)) {
        EndDialog(IDCANCEL);
        return;
    }
    BuildSearch();
    EndDialog(IDOK);
}
