// The profile (ini file) functions with the semantics of their Windows
// namesakes: every call reads the file afresh and every write goes to disk
// at once (atomically, under an inter-process lock), keeping the file's
// other lines, comments and line ends as they were.
//
// File names may use '\' or '/'; a name without any folder refers to the
// per-user configuration folder ($XDG_CONFIG_HOME/tev4). Section and key
// names compare case-insensitively; the first of several equal ones counts.
#pragma once

#include "platform/win32/Types.h"

#include <string>

// Section null: the section names; key null: the keys of the section; both
// as a list of texts, each ending in NUL, with one more NUL at the end. A
// list that does not fit is cut and ends in two NULs; the result is then
// nSize - 2. A single value (or the default, when the key is missing) is cut
// to nSize - 1 characters; one pair of quotes and blanks around it are
// removed. Returns the characters placed, without the final NUL.
DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize,
                              LPCSTR lpFileName);
// Where a profile file lies: a bare file name stands for the file of that
// name in the user's configuration folder ($XDG_CONFIG_HOME/tev4).
std::string GetProfileFilePath(LPCSTR fileName);

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
// "key=value" texts of a section, as a NUL list.
DWORD GetPrivateProfileSection(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
DWORD GetPrivateProfileSectionNames(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
// lpString null deletes the key; lpKeyName null deletes the whole section.
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
// Replaces the section's lines with the "key=value" texts of the NUL list
// lpString (null deletes the section).
BOOL WritePrivateProfileSection(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);
// Empties the file (makes it when missing). In a write batch before the
// writes that fill it again, a file that ends as it was stays in place.
BOOL EmptyPrivateProfile(LPCSTR lpFileName);

// While one lives, this thread's reads check each file's stamp once: a run
// of many reads may take a file as it was when first read in the batch.
// Writes of this process are seen at once; another program's rewrite in
// the meantime is seen at the latest by the first read after the batch.
class ProfileReadBatch {
public:
    ProfileReadBatch();
    ~ProfileReadBatch();
    ProfileReadBatch(const ProfileReadBatch&) = delete;
    ProfileReadBatch& operator=(const ProfileReadBatch&) = delete;
};

// While one lives, this thread's writes are kept, and each file they touch
// is written once when the outermost batch ends: read again under its lock,
// the writes made on it in order (another program's rewrite in the
// meantime stays under them) and the file replaced when they changed it.
// Reads in the batch see the files as they were before it; the writes
// report success, and Commit tells whether they reached the disk.
class ProfileWriteBatch {
public:
    ProfileWriteBatch();
    // Commits unless Commit was called.
    ~ProfileWriteBatch();
    ProfileWriteBatch(const ProfileWriteBatch&) = delete;
    ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;
    // Ends the batch now: FALSE when the outermost batch could not write a
    // file (an inner one writes nothing itself and answers TRUE).
    BOOL Commit();

private:
    bool m_ended = false;
};

// The 8-bit ("A") forms are the same functions.
inline DWORD GetPrivateProfileStringA(LPCSTR a, LPCSTR k, LPCSTR d, LPSTR r, DWORD n, LPCSTR f)
{
    return GetPrivateProfileString(a, k, d, r, n, f);
}
inline UINT GetPrivateProfileIntA(LPCSTR a, LPCSTR k, INT d, LPCSTR f) { return GetPrivateProfileInt(a, k, d, f); }
inline DWORD GetPrivateProfileSectionA(LPCSTR a, LPSTR r, DWORD n, LPCSTR f)
{
    return GetPrivateProfileSection(a, r, n, f);
}
inline DWORD GetPrivateProfileSectionNamesA(LPSTR r, DWORD n, LPCSTR f)
{
    return GetPrivateProfileSectionNames(r, n, f);
}
inline BOOL WritePrivateProfileStringA(LPCSTR a, LPCSTR k, LPCSTR s, LPCSTR f)
{
    return WritePrivateProfileString(a, k, s, f);
}
inline BOOL WritePrivateProfileSectionA(LPCSTR a, LPCSTR s, LPCSTR f) { return WritePrivateProfileSection(a, s, f); }
