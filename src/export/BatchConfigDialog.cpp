/*
 * Edits a batch in place: the handlers change the CBatchExporter and then bring the list, the
 * format combo, the info text and the buttons back in line with it. Every list line carries its
 * item's id as item data, and handlers go from selected lines to ids to FindConfig, so ids and not
 * line positions tie the list to the batch. Handlers that rebuild or add lines collect the ids
 * first, because that work changes the selection they started from. New items are found by
 * comparing m_lLastId before and after an add, which relies on ids being handed out in ascending
 * order.
 */
#include "export/BatchConfigDialog.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/ServiceCall.h"
#include "core/UiSink.h"
#include "export/BatchExporter.h"
#include "export/EncoderList.h"
#include "export/ExportHelpers.h"
#include "export/ModuleHost.h"
#include "import/ImportFileFilters.h"
#include "model/ModelServices.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/WinApp.h"
#include "ResourceIds.h"
#include "audio/ShellServices.h"
#include "audio/RequesterServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A private message above WM_USER, which the dialog posts to itself.
constexpr UINT WM_BATCH_ADD_WHEN_EMPTY = 0x826;
// MFC numbers the help contexts of dialogs from 0x20000, so the topic follows from the resource
// id.
constexpr DWORD kHelpContext = 0x20000 + IDD_BATCH_CONFIG;
constexpr int32_t kShutdownAfterBatch = 3;
// "...Impossibile salvare dati.": the program's text for a save that failed.
constexpr UINT IDS_BATCH_FILE_NOT_WRITTEN = 3326;

// The string of this id must be a format that takes one text. The result is cut at 2047
// characters, which a long path can reach.
std::string Formatted(UINT id, const char* value)
{
    char text[2048];
    std::snprintf(text, sizeof text, LoadStringChecked(id).c_str(), value);
    return text;
}

// Lets the list redraw while a long change runs.
void DispatchPaintMessages()
{
    // Only paint messages are taken out. Clicks and keys stay queued, so no other handler can
    // start and change the batch while the calling loop is still working through its ids.
    MSG message;
    while (PeekMessage(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessage(&message);
}

// The batch configuration file the user names (title string), or empty.
std::string AskConfigFile(UINT titleId)
{
    char path[MAX_PATH] = {};
    bool changed = false;
    if (!GetRequesterServices().AskFileName(titleId, 8470u, "", path, static_cast<int>(sizeof path), &changed))
        return {};
    return path;
}

} // namespace

void CBatchFormatCombo::DrawItem(LPDRAWITEMSTRUCT item)
{
    // FromHandle wraps the DC that Windows passed in; it is borrowed for this call and must not be
    // deleted or kept.
    CDC* dc = CDC::FromHandle(item->hDC);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    dc->FillSolidRect(&item->rcItem, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // Windows asks for item -1 when it draws the closed combo with no entry selected, and then the
    // placeholder stays as the text.
    CString text = m_placeholder;
    if (static_cast<int>(item->itemID) >= 0)
        GetLBText(static_cast<int>(item->itemID), text);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(::GetSysColor((item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                   : selected                       ? COLOR_HIGHLIGHTTEXT
                                                                    : COLOR_WINDOWTEXT));
    RECT area = item->rcItem;
    area.left += 2;
    // DT_NOPREFIX shows an "&" in a format name as it is instead of underlining the next letter.
    dc->DrawText(text, text.GetLength(), &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CBatchFormatCombo::MeasureItem(LPMEASUREITEMSTRUCT item) { item->itemHeight = 16; }

BEGIN_MESSAGE_MAP(CBatchExportConfigDialog, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_BATCH_ADD, OnAddFiles)
    ON_BN_CLICKED(IDC_BATCH_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_BATCH_DUPLICATE, OnDuplicate)
    ON_BN_CLICKED(IDC_BATCH_LOAD, OnImportConfig)
    ON_BN_CLICKED(IDC_BATCH_SAVE, OnExportConfig)
    ON_BN_CLICKED(IDC_BATCH_ADVANCED, OnAdvancedSettings)
    ON_BN_CLICKED(IDC_BATCH_RUN_OPEN, OnRunWithDialogOpen)
    ON_BN_CLICKED(IDC_BATCH_SHUTDOWN, OnShutdown)
    ON_CONTROL(LBN_SELCHANGE, IDC_BATCH_LIST, OnSelectionChange)
    ON_CONTROL(CBN_SELCHANGE, IDC_BATCH_FORMAT, OnFormatChange)
    ON_BN_CLICKED(IDC_BATCH_HELP, OnHelp)
    ON_MESSAGE(WM_BATCH_ADD_WHEN_EMPTY, OnAddWhenEmpty)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CBatchExportConfigDialog::CBatchExportConfigDialog(CBatchExporter* batch, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_BATCH_CONFIG, parent), m_batch(batch)
{
}

// Looked up on each use, since MFC may hand out a temporary object that must not be stored. The
// dialog's window has to exist.
CListBox* CBatchExportConfigDialog::List() { return static_cast<CListBox*>(GetDlgItem(IDC_BATCH_LIST)); }

BOOL CBatchExportConfigDialog::OnInitDialog()
{
    // The base sets up the dialog first, and the control names must be registered before
    // LoadDialogLayout, which resolves them.
    CZQPako_BeautyDialog::OnInitDialog();
    // The layout names the two standard buttons too.
    RegisterControlName("IDOK", IDOK, nullptr, nullptr);
    RegisterControlName("IDCANCEL", IDCANCEL, nullptr, nullptr);
    if (!LoadDialogLayout("CBatchExportConfigDialog.ini", false))
        return FALSE;
    // The combo must be attached before entries are added: AddString needs its window, and
    // DrawItem is reached only through the attached object.
    m_format.SubclassDlgItem(IDC_BATCH_FORMAT, this);
    CEncoders* encoders = CEncoders::Instance();
    encoders->Fill();
    for (const SEncoder& entry : encoders->Entries()) {
        const int index = m_format.AddString(entry.enc_szName);
        // The export type travels as item data. Going through uint32_t keeps a negative type
        // within 32 bits: -1 is stored as 0xFFFFFFFF and reads back as -1 through the int32_t
        // cast.
        m_format.SetItemData(index, static_cast<DWORD_PTR>(static_cast<uint32_t>(entry.enc_lExportType)));
    }
    if (m_batch->m_nConfigs > 0) {
        // All lines start selected, so the format and info shown next describe the whole batch.
        FillList(true);
        UpdateFormatDisplay();
        UpdateInfo();
    }
    UpdateButtons();
    return TRUE;
}

void CBatchExportConfigDialog::OnOK() { CDialog::OnOK(); }

void CBatchExportConfigDialog::OnShowWindow(BOOL show, UINT status)
{
    // The message is posted and not sent, so the dialog can finish appearing before the modal file
    // dialog opens over it.
    CZQPako_BeautyDialog::OnShowWindow(show, status);
    // An empty batch opens straight into the file dialog.
    if (show && m_batch->m_nConfigs == 0)
        PostMessage(WM_BATCH_ADD_WHEN_EMPTY);
}

LRESULT CBatchExportConfigDialog::OnAddWhenEmpty(WPARAM, LPARAM)
{
    // Checked again, as the batch may have been filled between posting and handling.
    if (m_batch->m_nConfigs == 0)
        OnAddFiles();
    return 0;
}

std::vector<int> CBatchExportConfigDialog::SelectedLines()
{
    CListBox* list = List();
    // GetSelCount gives LB_ERR, which is negative, for a list without multiple selection; that
    // counts as no lines. The vector is then cut to the number GetSelItems really filled.
    std::vector<int> lines(static_cast<size_t>(std::max(0, list->GetSelCount())));
    if (!lines.empty())
        lines.resize(static_cast<size_t>(list->GetSelItems(static_cast<int>(lines.size()), lines.data())));
    return lines;
}

// A list box does not work out its own horizontal scroll range, so the widest line seen so far is
// kept here. A line of 300 pixels asks for 308. The range only grows: removing the longest line
// does not shrink it.
void CBatchExportConfigDialog::MeasureLine(const CString& text)
{
    CListBox* list = List();
    CClientDC dc(list);
    // The list's font has to be selected into the DC, or the text would be measured in the DC's
    // default font.
    CFont* font = list->GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    m_widest = std::max(m_widest, static_cast<int>(dc.GetTextExtent(text).cx) + 8);
    // The previous font goes back before the DC is destroyed, since the list still owns the one
    // selected here.
    if (old)
        dc.SelectObject(old);
    if (m_widest > static_cast<int>(list->SendMessage(LB_GETHORIZONTALEXTENT)))
        list->SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(m_widest));
}

// Throws away all lines and their selection and builds them anew from the batch. It has to follow
// whatever changes ids, as the old lines would carry stale ones.
int CBatchExportConfigDialog::FillList(bool select)
{
    CListBox* list = List();
    list->ResetContent();
    for (const SBatchConfig& item : m_batch->Configs()) {
        const CString line = m_batch->FormatConfigLine(&item, false, false).c_str();
        const int index = list->AddString(line);
        list->SetItemData(index, static_cast<DWORD_PTR>(static_cast<uint32_t>(item.bc_lId)));
        if (select)
            list->SetSel(index, TRUE);
        MeasureLine(line);
    }
    return m_batch->m_nConfigs == 1 ? 0 : -1;
}

// Adds the plain input name first, only to have a line that carries the id; RebuildLine then finds
// it by that id and puts the formatted text in its place. An id without an item adds nothing.
void CBatchExportConfigDialog::AddItemLine(int32_t id)
{
    const SBatchConfig* item = m_batch->FindConfig(id);
    if (!item)
        return;
    CListBox* list = List();
    const int index = list->AddString(item->bc_szInput);
    list->SetItemData(index, static_cast<DWORD_PTR>(static_cast<uint32_t>(id)));
    list->SetSel(index, TRUE);
    RebuildLine(id);
}

// A list box cannot change the text of a line, so the line is deleted and inserted at the same
// index. Its item data and selection go with it and are set again. The line therefore ends up
// selected even if it was not before.
void CBatchExportConfigDialog::RebuildLine(int32_t id)
{
    const SBatchConfig* item = m_batch->FindConfig(id);
    CListBox* list = List();
    for (int i = 0; item && i < list->GetCount(); ++i) {
        if (static_cast<int32_t>(list->GetItemData(i)) != id)
            continue;
        const CString line = m_batch->FormatConfigLine(item, false, false).c_str();
        list->DeleteString(static_cast<UINT>(i));
        list->InsertString(i, line);
        list->SetItemData(i, static_cast<DWORD_PTR>(static_cast<uint32_t>(id)));
        list->SetSel(i, TRUE);
        MeasureLine(line);
        return;
    }
}

// Lines for the ids after `after`, `count` of them (all up to the last id
// when count is negative).
void CBatchExportConfigDialog::AddNewLines(int32_t after, int32_t count)
{
    // After id 7 with a last id of 12, a count of 2 gives ids 8 and 9, and a count of -1 gives 8
    // to 12. The minimum keeps a count that is too large from running past the last id.
    const int32_t last = count < 0 ? m_batch->m_lLastId : std::min(m_batch->m_lLastId, after + count);
    for (int32_t id = after + 1; id <= last; ++id) {
        AddItemLine(id);
        UpdateFormatDisplay();
        UpdateInfo();
    }
}

// Shows the selected items' common format, or a placeholder when there is none to show.
void CBatchExportConfigDialog::UpdateFormatDisplay()
{
    CListBox* list = List();
    // Entry starts at -2, which differs from -1 for "format not in the combo", so the first line
    // always counts as a change. Entries 3, 3 give one change and select entry 3; entries 3, 3, 5
    // give two and show the text for mixed formats; no lines give none and show the other text.
    int changes = 0, entry = -2;
    for (int line : SelectedLines()) {
        const SBatchConfig* item = m_batch->FindConfig(static_cast<int32_t>(list->GetItemData(line)));
        int found = -1;
        for (int i = 0; item && i < m_format.GetCount(); ++i)
            if (static_cast<int32_t>(m_format.GetItemData(i)) == item->bc_Encoder.enc_lExportType)
                found = i;
        if (found != entry) {
            ++changes;
            entry = found;
        }
    }
    if (changes == 1 && entry >= 0) {
        m_format.SetCurSel(entry);
    } else {
        m_format.SetCurSel(-1);
        m_format.m_placeholder = LoadStringChecked(changes == 0 ? 8416 : 8415).c_str();
        // The combo may already have had no selection, so the new placeholder needs a redraw of
        // its own.
        m_format.Invalidate();
    }
}

// Shows the encoder text only when all selected items agree on it. An item that is not found
// counts as empty text, and no selection clears the field.
void CBatchExportConfigDialog::UpdateInfo()
{
    CListBox* list = List();
    std::string common;
    bool first = true, equal = true;
    for (int line : SelectedLines()) {
        const SBatchConfig* item = m_batch->FindConfig(static_cast<int32_t>(list->GetItemData(line)));
        const std::string text = item ? item->bc_szEncoderInfo : "";
        if (first)
            common = text;
        else if (text != common)
            equal = false;
        first = false;
    }
    SetDlgItemText(IDC_BATCH_INFO, equal ? common.c_str() : "");
}

void CBatchExportConfigDialog::UpdateButtons()
{
    const bool items = m_batch->m_nConfigs > 0;
    const bool selection = items && List()->GetSelCount() > 0;
    // Adding is barred only when the batch has items and holds objects of a movie; an empty batch
    // accepts files in any mode.
    GetDlgItem(IDC_BATCH_ADD)->EnableWindow(!items || m_batch->GetMode() != BATCH_OBJECT_OF_MOVIE);
    for (UINT id : {IDC_BATCH_ADVANCED, IDC_BATCH_REMOVE, IDC_BATCH_DUPLICATE, IDC_BATCH_FORMAT})
        GetDlgItem(static_cast<int>(id))->EnableWindow(selection);
    GetDlgItem(IDC_BATCH_SAVE)->EnableWindow(items);
    GetDlgItem(IDOK)->EnableWindow(items);
    if (!items)
        SetDlgItemText(IDC_BATCH_INFO, "");
}

void CBatchExportConfigDialog::OnAddFiles()
{
    std::vector<std::string> files;
    if (!AskImportFileNames(&files, 8467, nullptr, nullptr, FILTER_MOVIES_AND_PROJECTS, 0, nullptr) || files.empty())
        return;
    // New lines are selected as they are added, so clearing first leaves just the new items
    // selected for the format and buttons.
    List()->SetSel(-1, FALSE);
    for (const std::string& path : files) {
        // Read before the add, so that AddNewLines finds all the ids a file brings, should it
        // bring more than one.
        const int32_t before = m_batch->m_lLastId;
        int32_t newId = -1;
        if (FAILED(m_batch->AddInput(BATCH_FILE, path.c_str(), nullptr, nullptr, nullptr, -1, nullptr, -1, &newId))) {
            ShowMessageText(Formatted(8417, path.c_str()).c_str(), MB_OK | MB_ICONEXCLAMATION);
        } else if (newId < 0) {
            // Here AddInput succeeded without giving an item, which gets a message different from
            // that of a failure.
            ShowMessageId(8414, MB_OK | MB_ICONEXCLAMATION);
        } else {
            AddNewLines(before, -1);
        }
        UpdateButtons();
    }
}

// Lines are read from the list while items leave the batch. That works because the list itself
// stays untouched until FillList, so the line indexes remain valid.
void CBatchExportConfigDialog::OnRemove()
{
    if (AskTwoButtons(LoadStringChecked(8399).c_str(), 1638, 1940, MB_ICONWARNING) == 1) {
        CListBox* list = List();
        std::vector<int> lines = SelectedLines();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            (void)m_batch->RemoveConfig(static_cast<int32_t>(list->GetItemData(*line)));
    }
    // Lines hold ids, so the list must be filled after the renumbering and not before. This also
    // runs when the user declines, which leaves the list without a selection.
    m_batch->RenumberConfigs();
    FillList(false);
    UpdateFormatDisplay();
    SetDlgItemText(IDC_BATCH_INFO, "");
    UpdateButtons();
}

void CBatchExportConfigDialog::OnDuplicate()
{
    CListBox* list = List();
    // AddItemLine selects every copy, so reading the selection inside the loop would duplicate the
    // copies too.
    std::vector<int32_t> ids;
    for (int line : SelectedLines())
        ids.push_back(static_cast<int32_t>(list->GetItemData(line)));
    for (int32_t id : ids) {
        int32_t copy = -1;
        if (SUCCEEDED(m_batch->DuplicateConfig(id, &copy))) {
            AddItemLine(copy);
            UpdateFormatDisplay();
            UpdateInfo();
        }
    }
    UpdateButtons();
}

void CBatchExportConfigDialog::OnImportConfig()
{
    std::string path;
    // Asks until an existing file is named; cancelling, or declining to try again, leaves the
    // batch as it was.
    for (;;) {
        path = AskConfigFile(8466);
        if (path.empty())
            return;
        if (FileExists(path.c_str()))
            break;
        if (AskTwoButtons(LoadStringChecked(235).c_str(), 1581, 1583, MB_ICONWARNING) != 1)
            return;
    }
    // The last id before the import marks where the new lines start. An import that adds nothing
    // keeps the lines and their selection.
    const int32_t before = m_batch->m_lLastId;
    const int32_t added = m_batch->ImportBatchFile(path.c_str());
    if (added > 0) {
        List()->SetSel(-1, FALSE);
        AddNewLines(before, added);
    }
    UpdateFormatDisplay();
    UpdateButtons();
}

void CBatchExportConfigDialog::OnExportConfig()
{
    for (;;) {
        std::string path = AskConfigFile(8469);
        if (path.empty())
            return;
        // The extension is set before the test for an existing file, so the question is about the
        // name that will be written.
        path = SetFileExtensionString(path.c_str(), ".bcf");
        if (FileExists(path.c_str()) &&
            AskTwoButtons(Formatted(1642, path.c_str()).c_str(), 1643, 1583, MB_ICONWARNING) != 1)
            continue;
        // The batch is written beside the old file and takes its place only
        // when whole, so a write that fails costs the user nothing.
        const std::string fresh = path + ".new";
        // ExportBatchFile adds to whatever its file already holds, counting on from the numbers
        // found there. A ".new" left by an earlier run would mix its items into this batch.
        DeleteFileIfExists(fresh.c_str());
        const HRESULT result = m_batch->ExportBatchFile(fresh.c_str());
        if (FAILED(result)) {
            DeleteFileIfExists(fresh.c_str());
            ShowMessageId(IDS_BATCH_FILE_NOT_WRITTEN, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // The new file holds only the current batch.
        if (FileExists(path.c_str()) && (!DeleteFileIfExists(path.c_str()) || FileExists(path.c_str()))) {
            DeleteFileIfExists(fresh.c_str());
            ShowMessageId(4838, MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        if (FileExists(fresh.c_str()) && std::rename(fresh.c_str(), path.c_str()) != 0) {
            ShowMessageId(IDS_BATCH_FILE_NOT_WRITTEN, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Partial is a success code, so it passes the failure test above: the file is in place but
        // lacks some items, and the user is told.
        if (result == BATCH_FILE_PARTIAL)
            ShowMessageId(8471, MB_OK | MB_ICONINFORMATION);
        return;
    }
}

int CBatchExportConfigDialog::AskFileNameMode(const SBatchConfig& first)
{
    const std::string name = GetFileNameString(first.bc_Job.ep_szFileName);
    const std::string keep = LoadStringChecked(8405), fromFirst = LoadStringChecked(8404);
    char text[2048];
    std::snprintf(text, sizeof text, LoadStringChecked(8421).c_str(), name.c_str(), keep.c_str(), name.c_str(),
                  fromFirst.c_str());
    // Answers 1 and 2 follow the order of the two choices passed in. Anything else, such as
    // closing the box, becomes 0, on which the caller stops.
    const int answer = AskRememberedChoice("CheckBatchFilenamemode", text, keep, fromFirst, 0, MB_ICONQUESTION);
    return answer == 1 || answer == 2 ? answer : 0;
}

// Opens the settings dialog once, for the first selected item that is found, and hands its result
// to the whole selection. If that dialog does not end with S_OK, the other items remain unchanged.
void CBatchExportConfigDialog::OnAdvancedSettings()
{
    const int chosen = m_format.GetCurSel();
    // The type stays -1 when the combo shows a placeholder; the user is then asked whether to go
    // on with the first item's format.
    int32_t type = chosen >= 0 ? static_cast<int32_t>(m_format.GetItemData(chosen)) : -1;
    CListBox* list = List();
    std::vector<int32_t> ids;
    for (int line : SelectedLines())
        ids.push_back(static_cast<int32_t>(list->GetItemData(line)));
    const bool several = ids.size() > 1;
    bool first = true;
    int nameMode = 1;
    SEncoder settings;
    ExportParams templateJob;
    templateJob.Clear();
    for (int32_t id : ids) {
        SBatchConfig* item = m_batch->FindConfig(id);
        if (!item)
            continue;
        if (type < 0) {
            if (AskTwoButtons(Formatted(8398, item->bc_Encoder.enc_szName).c_str(), 3976, 1583, MB_ICONQUESTION) != 1)
                return;
            type = item->bc_Encoder.enc_lExportType;
        }
        if (first) {
            nameMode = several ? AskFileNameMode(*item) : 1;
            if (nameMode == 0 || m_batch->EditAdvancedSettings(item, type, several, nameMode == 1) != S_OK)
                return;
            // Both templates are taken right after the dialog, before the loop applies them. The
            // first item gets them as well, so all items go through the same steps.
            CBatchExporter::CopyEncoder(item, &settings);
            CBatchExporter::TakeTemplateJob(item, &templateJob);
            type = item->bc_Encoder.enc_lExportType;
            first = false;
        }
        (void)m_batch->ApplyEncoder(item, &settings);
        CBatchExporter::ApplyTemplateJob(nameMode == 1, item, &templateJob);
        RebuildLine(id);
        UpdateInfo();
        UpdateFormatDisplay();
        DispatchPaintMessages();
    }
}

void CBatchExportConfigDialog::OnRunWithDialogOpen()
{
    // The IDOK button's text changes before the run, which happens inside this handler; the dialog
    // closes only after RunAll returns.
    SetDlgItemText(IDOK, LoadStringChecked(8400).c_str());
    (void)m_batch->RunAll();
    EndDialog(IDOK);
}

void CBatchExportConfigDialog::OnShutdown()
{
    m_batch->m_lShutdownMode = IsDlgButtonChecked(IDC_BATCH_SHUTDOWN) ? kShutdownAfterBatch : 0;
}

void CBatchExportConfigDialog::OnSelectionChange()
{
    UpdateButtons();
    UpdateInfo();
    UpdateFormatDisplay();
}

// Gives every selected item the chosen format.
void CBatchExportConfigDialog::OnFormatChange()
{
    const int chosen = m_format.GetCurSel();
    if (chosen < 0)
        return;
    const SEncoder* found = CEncoders::Instance()->FindEncoder(static_cast<int32_t>(m_format.GetItemData(chosen)));
    if (!found)
        return;
    SEncoder entry;
    // Works on a local copy of the entry's identity, so applying it to items does not touch the
    // shared encoder list.
    entry.CopyIdentity(found);
    CListBox* list = List();
    std::vector<int32_t> ids;
    for (int line : SelectedLines())
        ids.push_back(static_cast<int32_t>(list->GetItemData(line)));
    for (int32_t id : ids) {
        SBatchConfig* item = m_batch->FindConfig(id);
        if (!item)
            continue;
        // Items that already have this format are passed over and keep their encoder as it is,
        // with any settings made for it.
        if (item->bc_Encoder.enc_lExportType != entry.enc_lExportType)
            (void)m_batch->ApplyEncoder(item, &entry);
        RebuildLine(id);
        UpdateInfo();
        DispatchPaintMessages();
    }
}

void CBatchExportConfigDialog::OnHelp() { GetShellServices().ShowHelpTopic(kHelpContext); }

int ShowBatchExportConfigDialog(CBatchExporter* batch)
{
    if (!batch)
        return IDCANCEL;
    // The dialog borrows the batch, which must outlive the modal loop.
    CBatchExportConfigDialog dialog(batch, AfxGetMainWnd());
    return static_cast<int>(dialog.DoModal());
}
