// The program ini: the user's own settings file (the program's name with
// ".ini" in the per-user configuration folder). It is held in memory from
// the first access on, every read and write works on that model, and the
// model reaches the disk as a whole, at exit (SaveProgramIni) or when the
// object goes.
//
// The application object derives from this class, so the path is its own
// member: the start-up sets it (SetProgramIniPath) before anything reads
// the file, and every operation reads it from there. Other parts reach the
// operations through the current application (GetAppIni).
//
// Line breaks inside a value are stored as the three characters "\\n";
// GetIniText and the operations built on it turn them back into LF.
// Every operation takes the ini lock, so a thread other than the UI thread
// may read or write too; IniLock lets a caller make a read and a write one
// step.
#pragma once

#include "core/SpecialFolders.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CProgramIniReader;

class CProgramIni : public CProgramIniAccess {
public:
    // The longest text GetIniText returns (its buffer holds one more).
    static constexpr int kMaxIniText = 2047;

    CProgramIni();
    ~CProgramIni() override; // saves a modified model
    CProgramIni(const CProgramIni&) = delete;
    CProgramIni& operator=(const CProgramIni&) = delete;

    // The path is cut to 259 characters; a new path is loaded at the next access.
    void SetProgramIniPath(const char* path);
    std::string GetProgramIniPath() override;

    // The default when the key is missing.
    virtual int32_t GetIniInt(const char* section, const char* key, int32_t defaultValue);
    // The stored text (no unescaping) or the default, copied into the
    // buffer; the number of characters copied.
    virtual int GetIniString(const char* section, const char* key, const char* defaultText, char* buffer, int size);
    // At most kMaxIniText characters, escapes turned into LF.
    virtual std::string GetIniText(const char* section, const char* key, const char* defaultText);
    // With an old value equal to the value nothing is written (0); else the
    // text of the number is written (WriteIniText).
    virtual int WriteIniInt(const char* section, const char* key, int32_t value, const int32_t* oldValue);
    // With an old text equal to the text (case-sensitive) nothing is written
    // (0); else the escaped text is written and the reader's result (1)
    // returned. A null key deletes the section, a null text the key.
    virtual int WriteIniText(const char* section, const char* key, const char* text, const char* oldText);
    // The keys of the section's entries in file order (a line without an
    // equals sign is an entry whose key and value are the line).
    virtual void GetIniSection(const char* section, std::vector<std::string>& keys);
    // Whether the section has the key (compared without regard to case).
    bool HasIniKey(const char* section, const char* key);
    virtual void DeleteIniSection(const char* section);

    // An integer that other writers may store as text; the default when the
    // text does not begin with a decimal number.
    int32_t GetIniIntText(const char* section, const char* key, int32_t defaultValue);
    // The default for an empty or unreadable text.
    double GetIniDouble(const char* section, const char* key, double defaultValue);
    int WriteIniDouble(const char* section, const char* key, double value, const double* oldValue);
    // Entries "key=value", each followed by a zero, a second zero at the
    // end, replace the section's entries; null deletes the section.
    bool WriteIniSection(const char* section, const char* entries);
    // The section's raw entries (the layout of WriteIniSection); the reader's result.
    int GetIniSectionRaw(const char* section, char* buffer, int size);
    // GetIniText into a buffer of `size` characters: a longer text is cut
    // on a character boundary.
    void GetIniStringToBuffer(char* buffer, size_t size, const char* section, const char* key, const char* defaultText);
    template <size_t N>
    void GetIniStringToBuffer(char (&buffer)[N], const char* section, const char* key, const char* defaultText)
    {
        GetIniStringToBuffer(buffer, N, section, key, defaultText);
    }

    // Writes the model when it was changed; false when nothing was written.
    bool SaveProgramIni();
    // Drops every change not yet written: the next access loads the file again.
    void ForgetProgramIniChanges();
    std::recursive_mutex& IniLock() { return m_lock; }

    // The folder helpers' view of the program ini.
    void ReadIniText(const char* section, const char* key, const char* defaultText, char* buffer, int size) override;
    bool WriteIniText(const char* section, const char* key, const char* value) override;

private:
    CProgramIniReader& Loaded(); // with the lock held

    std::recursive_mutex m_lock;
    std::string m_path;
    std::unique_ptr<CProgramIniReader> m_reader;
};

// The text copied into a field of `size` bytes, cut on a character boundary
// when it does not fit.
void CopyTextCut(char* out, size_t size, std::string_view text);

// The program ini of the current application; null without one.
CProgramIni* GetAppIni();
// The current application's GetIniInt, or the default without one.
int32_t GetAppIniInt(const char* section, const char* key, int32_t defaultValue);
// The folder of the reference path joined with name and extension
// (extension with or without its dot).
std::string MakePathBeside(const char* name, const char* extension, const char* referencePath);
