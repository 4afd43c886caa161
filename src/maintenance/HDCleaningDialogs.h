// The two small dialogs of the hard-disk cleaning wizard: the extended
// settings (files to delete, folders to search, subfolders) and all notes.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <string>
#include <vector>

// Options bits of the wizard's settings.
constexpr uint32_t HDC_OPTION_SUBFOLDERS = 0x1;
constexpr uint32_t HDC_OPTION_FILES_FROM_REQUESTER = 0x2;

// The wizard's settings block, edited in place by the settings dialog.
struct HDCleaningSettings {
    std::vector<std::string> chosen;
    std::vector<std::string> folders; // each with a trailing separator
    std::vector<std::string> defaults;
    uint32_t options = HDC_OPTION_SUBFOLDERS;
    int mode = 1;
};

class CHDCleaningExtendedSettingsDlg : public CZQPako_BeautyDialog {
public:
    CHDCleaningExtendedSettingsDlg(HDCleaningSettings* settings, CWnd* parent);
    BOOL OnInitDialog() override;

    // The paths of a list in list order.
    std::vector<std::string> ListPaths(int listId);
    // Inserts at the index (-1: at the end); the text shown is the path
    // shortened to the list's width.
    void InsertPath(int listId, const std::string& path, int index);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnAddFiles();
    void OnAddFolder();
    void OnRemoveFiles();
    void OnRemoveFolders();
    void OnStandard();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void ClearList(int listId);
    void RemoveSelected(int listId);
    std::vector<int> Selected(int listId);
    HDCleaningSettings* m_settings;
};

class CHDCleaningDetailsDlg : public CZQPako_BeautyDialog {
public:
    CHDCleaningDetailsDlg(const std::string& text, CWnd* parent);
    BOOL OnInitDialog() override;

private:
    std::string m_text;
};
