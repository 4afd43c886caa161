// An ini file held in memory that answers like the profile functions.
// Sections are kept sorted by name and entries by key (case-insensitive,
// ASCII letters folded) for lookups by halving; every header and entry keeps
// its line number so listing and saving follow the file's own order.
// "$include<name>" lines are replaced by the named file (relative to the
// folder of the opened file), at most five levels deep. Saving rewrites the
// whole file in CR LF lines without comments.
//
// A reader takes no locks: one thread at a time (CZQIniFile adds sharing).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct IniEntry {
    std::string Key;
    std::string Value; // as written (blanks around it removed, quotes kept)
    int32_t Line = 0;
};

struct IniSection {
    std::string Name; // as written between the brackets
    int32_t Line = 0;
    std::vector<IniEntry> Entries;
};

struct IniModel {
    std::vector<IniSection> Sections;
    std::optional<std::string> CurrentSectionName;
    std::string Path;
    bool DumpExpanded = false; // writes "<Path>_unrolled.ini" when opening
};

// One successful write, kept while recording so that a shared file can
// replay its changes onto a newer copy of the file before saving.
struct IniChange {
    std::string Section;
    std::optional<std::string> Key;
    std::optional<std::string> Value;
};

class CZQIniFileReader {
public:
    CZQIniFileReader();
    virtual ~CZQIniFileReader();
    CZQIniFileReader(const CZQIniFileReader&) = delete;
    CZQIniFileReader& operator=(const CZQIniFileReader&) = delete;

    // lastOffset: index of the last character to read (inclusive).
    virtual bool ParseText(const char* text, int lastOffset);
    virtual bool Open(const char* path);
    virtual bool IsLoaded();
    virtual const char* GetFileName();
    virtual bool CopyFrom(CZQIniFileReader* other);
    virtual bool Save();
    virtual int GetString(const char* section, const char* key, const char* defaultText, char* buffer, int size,
                          const char* fileName = nullptr);
    virtual int GetInt(const char* section, const char* key, int defaultValue, const char* fileName = nullptr);
    // key null deletes the section, value null deletes the key; 1 done, 0 nothing to do.
    virtual int WriteString(const char* section, const char* key, const char* value, const char* fileName = nullptr);
    virtual int GetSectionNames(char* buffer, int size, const char* fileName = nullptr);
    virtual int GetSection(const char* section, char* buffer, int size, const char* fileName = nullptr);
    // list: "key=value" texts, each zero-terminated, an empty text ends it.
    virtual bool WriteSection(const char* section, const char* list, const char* fileName = nullptr);

    bool FindFirstKey(const char* section, char* keyBuffer, char* valueBuffer, int size);
    bool FindNextKey(const char* section, char* keyBuffer, char* valueBuffer, int size);
    // The key that stands first in the file (the cursor keys above follow
    // the sorted order); false for a missing or empty section.
    bool FindFirstWrittenKey(const char* section, char* keyBuffer, char* valueBuffer, int size);
    bool HasSection(const char* section);
    int GetMemorySize();

protected:
    // Record every successful write into m_changes (for CZQIniFile).
    void RecordChanges(bool on) { m_recording = on; }
    void ForgetChanges() { m_changes.clear(); }
    // Reads the file at the model's path again and replays the recorded
    // changes onto it, so that a save keeps what other writers of the file
    // stored meanwhile. False (model unchanged) when the file cannot be read.
    bool ReloadKeepingChanges();
    bool IsModified() const { return Modified; }

    bool Modified = false;
    bool Loaded = false;
    int32_t CurrentSection = 0;
    int32_t KeyCursor = 0;
    bool OwnsModel = true;
    IniModel* Model = nullptr;

private:
    void Unload();
    void Build(const std::vector<std::string>& lines);
    int FindSectionIndex(const char* section) const;
    bool CopyEntry(const char* section, int index, char* keyBuffer, char* valueBuffer, int size);

    bool m_recording = false;
    std::vector<IniChange> m_changes;
};
