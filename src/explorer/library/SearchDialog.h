// The search dialog of the media database: a quick text limited to media
// kinds or three rows of column, comparison and value, and the maximum
// number of results; OK keeps a result scanner for the caller to take.
#pragma once

#include "explorer/library/SearchResults.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <array>
#include <memory>

class CDBSearchDlg : public CZQPako_BeautyDialog {
public:
    explicit CDBSearchDlg(CWnd* parent = nullptr);
    ~CDBSearchDlg() override;

    // Only a search result scanner counts; its settings reach the controls
    // now or, before the window exists, when it is set up.
    void SetPreviousSearch(IScanner* scanner);
    CDBSearchResultScanner* TakeResultScanner() { return m_result.release(); }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    int32_t m_audio = 1, m_picture = 1, m_video = 1;
    int32_t m_combination = 0;
    CString m_quickText;
    int32_t m_maximum = 100;

protected:
    void OnColumnChosen(UINT columnComboId);
    void OnCombination();
    void OnSpin(UINT spinId, NMHDR* header, LRESULT* result);
    void OnValueEdited(UINT editId);
    DECLARE_MESSAGE_MAP()

private:
    struct RowControls {
        UINT column, comparison, valueCombo, valueEdit, date, spin;
    };
    static const std::array<RowControls, 3> kRows;

    UINT ChosenColumn(int row) const;
    void SetUpRow(int row);
    void FillValueCombo(int row, UINT columnId);
    void ShowJoinWords();
    void Restore(const CDBSearchResultScanner& previous);
    void RestoreRow(int row, const SearchRow& record);
    bool SelectComboText(UINT comboId, const std::string& text);
    // The row's record and condition; the condition is null when the row
    // does not count.
    zqdba::CReference<zqdba::IZQDBCondition> BuildRow(int row, SearchRow& record);
    void BuildSearch();

    std::unique_ptr<CDBSearchResultScanner> m_result;
    CDBSearchResultScanner* m_previous = nullptr;
};
