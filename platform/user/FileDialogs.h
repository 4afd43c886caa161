// The open, save and folder choosers: a window of the layer's own listing
// the folders and files of a folder (files through the chosen filter), with
// a name field, the caller's places (folders entered with one click) and an
// optional description field; double clicks enter folders. Paths are the
// system's (with "/"). Tests (and scripted runs) answer the choosers through
// a hook instead of the window.
#pragma once

#include "platform/user/UserTypes.h"

#include <functional>
#include <string>
#include <vector>

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// lpstrFilter: pairs of NUL-ended strings (label, patterns separated by
// ";"), ended by an empty one. lpstrFile: in, the name proposed; out, the
// path, or with OFN_ALLOWMULTISELECT and several files the folder and then
// each name, each NUL-ended, and a final NUL.
struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
// Why the last chooser answered FALSE: 0 when it was cancelled.
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003; // the first two bytes of lpstrFile hold the size needed
DWORD CommDlgExtendedError();

// The folder chooser. The answer is a list the caller frees with
// CoTaskMemFree after reading it with SHGetPathFromIDList.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
struct BROWSEINFO {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    LPSTR pszDisplayName; // out: the folder's name (MAX_PATH bytes)
    LPCSTR lpszTitle;
    UINT ulFlags;
    void* lpfn;
    LPARAM lParam;
    int iImage;
};
LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info);
BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPSTR path); // MAX_PATH bytes

// What a chooser asks, as the test hook sees it.
struct FileDialogRequest {
    enum class Kind { Open, Save, Folder } kind = Kind::Open;
    std::string title;
    std::string folder;                                       // where it starts
    std::string fileName;                                     // proposed
    std::vector<std::pair<std::string, std::string>> filters; // label, patterns
    int filterIndex = 0;                                      // 0-based
    DWORD flags = 0;
    std::vector<std::string> places; // further folders offered to choose from
    // A row below the file types with this label and an edit field for a
    // description of the file (none when the label is empty); description
    // is the field's text, in and out.
    std::string descriptionLabel;
    std::string description;
    // The description a file already carries ("" for none), asked whenever
    // the name changes; a non-empty one replaces the field's text.
    std::function<std::string(const std::string& path)> describe;
    // Asked on OK with the field's text (trimmed at the right); false keeps
    // the chooser open.
    std::function<bool(const std::string& description)> acceptDescription;
    // Folder choosers: a path field with this label, where typing at the end
    // completes the path (the completed text, and where the added rest
    // begins, which is selected); OK then takes the typed path. None
    // without the function.
    std::function<std::pair<std::string, size_t>(const std::string& typed)> completeFolder;
    std::string pathLabel;
    // Enter in the path field goes into the typed folder and ends the text
    // with a separator; Enter on a text that ends with one already chooses
    // as OK does. Asked first with the full path of a typed folder that does
    // not exist (it may make it); false leaves the chooser as it is. The
    // field shows the folder the chooser is in; OK on that text leaves the
    // choice to the list.
    std::function<bool(const std::string& typed)> prepareFolder;
    // Folder choosers: with filters, a file-type row whose files are listed
    // beside the folders (a file chosen is answered as it is); a further
    // row with extraLabel and a field whose text comes back in extraText
    // (none when the label is empty); and lines below the rows, asked
    // again whenever the folder changes (none without the function).
    std::string extraLabel;
    std::string extraText;
    std::function<std::vector<std::string>(const std::string& folder)> informationLines;
};
// Answers with the chosen paths (true) or cancels (false); it may fill
// request.description as a person would type it. An empty function brings
// the window back.
using FileDialogAnswer = std::function<bool(FileDialogRequest& request, std::vector<std::string>* paths)>;
void SetFileDialogAnswer(FileDialogAnswer answer);
// The choosers' own words, in the program's language. A message holds the
// path it is about in place of its "%s".
struct FileDialogTexts {
    std::string openTitle = "Open", saveTitle = "Save As", folderTitle = "Browse for Folder";
    std::string lookIn = "Look in:", folder = "Folder:", fileName = "File name:", fileType = "Files of type:";
    std::string path = "Path:";
    std::string open = "&Open", save = "&Save", ok = "OK", cancel = "Cancel", yes = "&Yes", no = "&No";
    std::string fileNotFound = "%s\nFile not found.\nCheck the file name and try again.";
    std::string pathNotFound = "%s\nPath does not exist.";
    std::string replaceFile = "%s already exists.\nDo you want to replace it?";
};
void SetFileDialogTexts(FileDialogTexts texts);
// The file types of a filter written "Label|*.a;*.b|Label|*.c||".
std::vector<std::pair<std::string, std::string>> SplitFilterText(const std::string& filter);
// The chooser without the caller's buffers: the chosen paths (as many as
// were chosen) and, in request.filterIndex, the file type chosen; false when
// cancelled.
bool ChooseFiles(HWND owner, FileDialogRequest& request, std::vector<std::string>* paths);
