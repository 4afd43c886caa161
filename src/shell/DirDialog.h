// The folder requester: the system's folder chooser with the program's
// rules around it. The start folder may be created first and is otherwise
// shortened to the nearest existing folder; a typed or chosen folder that
// does not exist is offered for creation with all its parents; a file is
// refused. Its path field completes folder names as they are typed, and two
// information lines may show the free space of the current drive.
#pragma once

#include "platform/win32/Types.h"

#include <string>
#include <vector>

class CWnd;

namespace DirOption {
constexpr DWORD PathEdit = 0x1;   // the program's path field with completion
constexpr DWORD TypeList = 0x2;   // the file-type list stays as a filter row
constexpr DWORD ExtraRow = 0x4;   // an extra label ("EXTRA:") and field
constexpr DWORD InfoLine1 = 0x8;  // information line 1
constexpr DWORD InfoLine2 = 0x10; // information line 2; implies line 1
constexpr DWORD FreeSpace = 0x20; // "%d" of the lines becomes the free space; implies line 1
constexpr DWORD InKB = 0x40;      // ...in KB; implies FreeSpace
constexpr DWORD InMB = 0x80;      // ...in MB; implies InKB
constexpr DWORD Multiple = 0x4000;
constexpr DWORD CreateStart = 0x8000; // the start folder is created before the requester opens
} // namespace DirOption

// Keeps the bits 0x00FF and 0xC000 and adds the implied ones.
DWORD NormalizeDirOptions(DWORD options);
// An information line: the template as it is, or with FreeSpace its "%d"
// replaced by the free bytes (KB, MB), "." between groups of three digits.
std::string FormatInformationLine(const std::string& lineTemplate, DWORD options, ULONGLONG freeBytes);

// What typing in the path field completes: the text with the rest of the
// first folder (in case-insensitive order) whose path begins with the typed
// text, compared with case; selectionStart is where the added rest begins.
// The text unchanged when no folder matches.
struct FolderCompletion {
    std::string text;
    size_t selectionStart = 0;
};
FolderCompletion CompleteFolderPath(const std::string& typed);

class CDirDialog {
public:
    // filter null: string 5460.
    CDirDialog(const char* startFolder, const char* filter, DWORD options, CWnd* parent);

    // IDOK or IDCANCEL.
    INT_PTR DoModal();
    // The current folder and the first chosen name, or the folder alone.
    std::string GetSelectedPath() const;
    // The chosen folder names, sorted (several with DirOption::Multiple).
    const std::vector<std::string>& GetChosenNames() const { return m_chosen; }
    const std::string& GetCurrentFolder() const { return m_current; }
    DWORD GetOptions() const { return m_options; }
    int GetOptionalRowCount() const { return m_rows; }
    // The information lines shown for a folder: none, line 1, or both.
    std::vector<std::string> GetInformationLines(const std::string& folder) const;
    // Choosing a typed path: true when it is accepted (it exists or was
    // created on the user's word); refusals are shown.
    bool ChoosePath(const std::string& typed);

    std::string title;
    std::string pathLabel;
    std::string buttonText = "OK";
    std::string informationTemplates[2];
    std::string extraLabel;
    std::string extraText; // in and out (DirOption::ExtraRow)

private:
    std::string m_current;
    std::string m_filter;
    DWORD m_options;
    int m_rows = 0;
    std::vector<std::string> m_chosen;
    CWnd* m_parent;
};
