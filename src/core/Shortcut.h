// Shell links (".lnk" files): reading a shortcut the user picked to follow it
// to its target, and writing shortcuts. The file format is read and written
// here directly (header, link info, string data, extra data blocks).
#pragma once

#include "platform/win32/ShowCommands.h"
#include "platform/win32/Types.h"

#include <string>

struct ShortcutDesc {
    std::string linkFile;
    std::string target;
    std::string workingFolder;
    std::string description;
    std::string iconFile;
    std::string arguments;
    int iconIndex = 0;
    DWORD hotKey = 0;
    DWORD showCommand = SW_SHOWNORMAL;
};

class CShortcut {
public:
    CShortcut();
    // With load set, Load runs at once (its result is not kept).
    CShortcut(const char* linkFile, bool load);
    virtual ~CShortcut();
    CShortcut(const CShortcut&) = delete;
    CShortcut& operator=(const CShortcut&) = delete;

    // Reads target, working folder, description, arguments, icon location,
    // hot key and show command; true only when every step succeeded (the
    // fields read before a failing step are kept).
    bool Load();
    // Copies the description, marks the object modified and saves it.
    bool Create(const ShortcutDesc& desc);
    // True without writing when nothing was changed since loading or saving.
    bool Save();

    const std::string& GetLinkFile() const { return m_linkFile; }
    void SetLinkFile(const std::string& path) { m_linkFile = path; }
    const std::string& GetTarget() const { return m_target; }
    const std::string& GetWorkingFolder() const { return m_workingFolder; }
    const std::string& GetDescription() const { return m_description; }
    const std::string& GetIconFile() const { return m_iconFile; }
    const std::string& GetArguments() const { return m_arguments; }
    int GetIconIndex() const { return m_iconIndex; }
    DWORD GetHotKey() const { return m_hotKey; }
    DWORD GetShowCommand() const { return m_showCommand; }
    bool IsModified() const { return m_modified != 0; }
    HICON GetLargeIcon() const { return m_largeIcon; }
    HICON GetSmallIcon() const { return m_smallIcon; }

private:
    void DestroyIcons();
    bool LoadIcon();

    DWORD m_modified = 0;
    std::string m_linkFile;
    std::string m_target;
    std::string m_workingFolder;
    std::string m_description;
    std::string m_iconFile;
    std::string m_arguments;
    int32_t m_iconIndex = 0;
    HICON m_largeIcon = nullptr;
    HICON m_smallIcon = nullptr;
    DWORD m_hotKey = 0;
    DWORD m_showCommand = 0;
};
