// The program's file and folder requesters: one file name (open or save
// form chosen from the title), several files, and a folder. Every file
// requester offers the project folder and the video folder as places and
// starts with the file type chosen last in any of them. Paths are kept
// whole (std::string), never cut to a fixed length.
#pragma once

#include "platform/win32/Types.h"

#include <string>
#include <vector>

class CWnd;

// Flags of AskFileName beside the dialog flags.
constexpr DWORD ASKFILE_OPEN_FORM = 0x40000000;
constexpr DWORD ASKFILE_SAVE_FORM = 0x20000000;

// The file type chosen last (1-based), shared by the file requesters.
int GetRememberedFilterIndex();
void SetRememberedFilterIndex(int index);

// True for the title ids that ask for a file to open.
bool IsOpenFileTitle(UINT titleId);
// One file. folder: where to start, in and out (a path that is not an
// existing folder is split into folder and name when no name is given);
// fileName: in and out (may be null). 1 for OK with the full path in path,
// 0 for cancel or without a folder.
int AskFileName(std::string* path, UINT titleId, std::string* folder, std::string* fileName, UINT filterId,
                DWORD flags);
int AskFileNameEx(std::string* path, UINT titleId, std::string* folder, std::string* fileName, const char* filter,
                  bool openForm, DWORD dialogFlags, CWnd* owner);
// The same with the title as text and the file type to start with
// (1-based; 0: the one chosen last).
int AskFileNameTitled(std::string* path, const std::string& title, std::string* folder, std::string* fileName,
                      const char* filter, int filterIndex, bool openForm, DWORD dialogFlags, CWnd* owner);
// Copies a chosen path into a caller's buffer whole, or refuses it (false):
// a cut path could name another file.
bool CopyWholePath(const std::string& path, char* out, size_t size);
// Several files to open, appended to files in the order chosen; 1 for OK.
int AskOpenFileNames(std::vector<std::string>* files, const char* title, const char* folder, const char* fileName,
                     const char* filter, DWORD flags);
// One file with a description of it (title and effect files keep theirs in
// the file): the row for it is shown in the open form or when a description
// is given, a chosen file's own description fills it, and saving without
// one asks first. Buffers in and out as for AskFileNameEx, description too
// (may be null). 1 for OK.
int AskFileNameWithDescription(std::string* path, UINT titleId, std::string* folder, std::string* fileName,
                               const char* filter, bool openForm, DWORD dialogFlags, std::string* description,
                               CWnd* owner);
// The same with the filter from a string id, in the open form for the
// title ids that ask for a file to open.
int AskFileNameWithDescriptionId(std::string* path, UINT titleId, std::string* folder, std::string* fileName,
                                 UINT filterId, DWORD dialogFlags, std::string* description, CWnd* owner);
// One file to open, with a file type remembered apart from the others.
bool AskOpenFileNameOwnIndex(std::string* path, const char* title, std::string* folder, std::string* fileName,
                             const char* filter);
// A folder: the folder requester with its path field, starting in folder
// (in and out); 1 for OK.
int AskDirectory(UINT titleId, std::string* folder, CWnd* owner);
// The file and folder choosers speak the program's language.
void InstallFileRequesterTexts();
// The system's message boxes answer with the program's words for their buttons.
void InstallSystemBoxTexts();
