// The dialog in which the user edits a batch before it runs: the list of
// items, adding files, removing and duplicating items, the export type of
// the selected items, saving and loading batch configuration files and the
// shutdown afterwards. Every change goes to the batch at once; Cancel only
// keeps the batch from running.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"
#include "platform/mfc/StandardControls.h"

#include <vector>

class CBatchExporter;
struct SBatchConfig;

// The export-type list: drawn by the dialog so that it can show a text while
// no entry is selected.
class CBatchFormatCombo : public CComboBox {
public:
    CString m_placeholder;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
};

class CBatchExportConfigDialog : public CZQPako_BeautyDialog {
public:
    explicit CBatchExportConfigDialog(CBatchExporter* batch, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Closes with OK, also where the skinned base would keep the dialog
    // open on Enter.
    void OnOK() override;

protected:
    void OnAddFiles();
    void OnRemove();
    void OnDuplicate();
    void OnImportConfig();
    void OnExportConfig();
    void OnAdvancedSettings();
    void OnRunWithDialogOpen();
    void OnShutdown();
    void OnSelectionChange();
    void OnFormatChange();
    void OnHelp();
    LRESULT OnAddWhenEmpty(WPARAM, LPARAM);
    void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    CListBox* List();
    std::vector<int> SelectedLines();
    // The line index of the only item, or -1.
    int FillList(bool select);
    // 1 keep each item's file name, 2 take the first's, 0 stop.
    int AskFileNameMode(const SBatchConfig& first);
    void AddItemLine(int32_t id);
    void RebuildLine(int32_t id);
    void AddNewLines(int32_t after, int32_t count);
    void MeasureLine(const CString& text);
    void UpdateFormatDisplay();
    void UpdateInfo();
    void UpdateButtons();

    CBatchExporter* m_batch;
    CBatchFormatCombo m_format;
    int m_widest = 0;
};

// Shows the dialog modally over the main window: IDOK or IDCANCEL (a run
// inside the dialog leaves its result in the batch).
int ShowBatchExportConfigDialog(CBatchExporter* batch);
