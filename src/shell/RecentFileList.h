// The program's recent-file list: kept in the program ini's section "Recent
// File List" (File1, File2, ...), holding only files that exist, and shown
// in the menu without numbers. The application owns the list and calls the
// operations below for its recent-file commands.
#pragma once

#include "platform/mfc/RecentFileList.h"

#include <memory>
#include <string>
#include <vector>

class CMenu;

class CZQCRecentFileList : public CRecentFileList {
public:
    CZQCRecentFileList(UINT start, const char* section, const char* entryFormat, int size, int maxDisplayLength);

    // The items of the list's commands in the record's menu are made again
    // from the entries (ampersands doubled, no number prefix); when the first
    // item sits in a pop-up and the list is empty, the pop-up goes.
    void UpdateMenu(CCmdUI* state) override;
    // Entries whose file is missing or is a folder are left out; the others
    // close up.
    void ReadList() override;
    // The section is written anew with the entries whose files exist.
    void WriteList() override;
};

// The recent-file list of `maximum` entries read from the program ini; none
// without a positive maximum.
std::unique_ptr<CZQCRecentFileList> LoadRecentFileList(int maximum);
// Disc projects (".MFI", any case) join the list; other paths do not.
void AddToRecentFileList(CZQCRecentFileList* list, const char* path);
// Every entry, empty ones included.
void GetRecentFiles(const CZQCRecentFileList* list, std::vector<std::string>* out);
// Opens the entry of the command (ID_FILE_MRU_FILE1 and on) as a file
// double-clicked in the media explorer; false without a list or when the
// file no longer exists.
bool OpenRecentFile(CZQCRecentFileList* list, UINT id);

bool IsDiscProjectPath(const char* path);
// Whether a pop-up of the menu holds an item with the id; position receives
// the pop-up's position.
bool FindMenuItemInSubMenus(CMenu* menu, UINT id, int* position);
// Of two separators that follow each other the second goes, until none are left.
void RemoveDoubleSeparators(CMenu* menu);
