// The interpreter of a content package's installation script "task.ini":
// the first product whose id and version range fit the program runs its
// tasks in order (extract, copy and move files, ask the user, send a
// command, change ini files, the registry and folder settings, define
// variables, add files to the movie, open a project). Values hold #name#
// variables for folders, settings, temporary files and control characters.
//
// A script comes from outside, so nothing it names leaves the program's
// content folders: every path a task writes, reads or opens must lie,
// made canonical, inside the allowed roots; registry changes stay below the
// program's own key; no program is ever started; only commands that open
// or refresh views are sent; a run ends after 1000 tasks.
#pragma once

#include "import/InfoZip.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CProgressDlg1;

constexpr int kTaskIniMaxTasks = 1000;

class CTaskIniParser {
public:
    CTaskIniParser();
    virtual ~CTaskIniParser();
    CTaskIniParser(const CTaskIniParser&) = delete;
    CTaskIniParser& operator=(const CTaskIniParser&) = delete;

    void LoadTaskIni(const std::string& fileName);
    // Entries "section|key|value" ("|key|value" keeps the section), up to
    // the first empty one.
    void LoadFromString(const std::vector<std::string>& entries);
    void DefineVariable(const std::string& name, const std::string& value);
    std::string GetValue(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    std::string GetExpandedValue(const std::string& section, const std::string& key, const std::string& defaultValue);
    bool Parse();

    // The folders tasks may touch (canonical); the content folders when
    // never set.
    void SetAllowedRoots(std::vector<std::string> roots);
    const std::vector<std::string>& AllowedRoots() const { return m_roots; }
    // The program's version as four 16-bit parts, most significant first,
    // and its product id (the tests name their own).
    void SetProgramIdentity(uint64_t version, const std::string& productId);
    bool ProjectOpened() const { return m_projectOpened; }
    const std::string& LastMoveTarget() const { return m_lastMoveTarget; }
    const std::vector<std::string>& TaskList() const { return m_taskList; }

    virtual std::string ExpandVariables(const std::string& text);
    virtual bool ExpandSettingVariable(const std::string& name, std::string* value);
    virtual std::string ExpandFolderVariable(const std::string& name);
    virtual bool CheckVersionRange(const std::string& product);
    virtual bool HandleProduct(const std::string& product);
    virtual bool RunTask();
    virtual bool Task_Deflate(const std::string& section);
    virtual bool Task_Execute(const std::string& section);
    virtual bool Task_Fileop(const std::string& section);
    virtual bool Task_AskUser(const std::string& section);
    virtual bool Task_Cmdid(const std::string& section);
    virtual bool Task_IniModify(const std::string& section);
    virtual bool Task_RegModify(const std::string& section);
    virtual bool Task_SsbModify(const std::string& section);
    virtual bool Task_Define(const std::string& section);
    virtual bool Task_DropFile(const std::string& section);
    virtual bool Task_OpenProject(const std::string& section);

    // A script's path as this system writes it: "\" becomes "/". Empty
    // unless it lies, made canonical, inside an allowed root.
    std::string AllowedPath(const std::string& scriptPath) const;
    // The path with the style folders moved to the user's (the first row
    // that applies).
    std::string RedirectPath(const std::string& path, const std::string& condition);

protected:
    std::string CurrentTask() const;
    int m_currentIndex = 0;

private:
    std::map<std::string, std::string> m_entries; // upper-case section, 0x01, upper-case key
    std::map<std::string, std::string> m_variables;
    std::vector<std::string> m_taskList;
    std::vector<std::string> m_temporaryFiles;
    std::vector<std::string> m_roots;
    std::string m_lastMoveTarget;
    bool m_projectOpened = false;
    uint64_t m_version = 0;
    std::string m_productId;
    bool m_identitySet = false;
};

// The unpacking of a Deflate task, with a progress window while it runs.
class CTaskIniInfoZip : public CInfoZip {
public:
    explicit CTaskIniInfoZip(bool showProgress);
    ~CTaskIniInfoZip() override;

protected:
    void PrepareUnpack() override;
    void OnEntryUnpacked(const std::string& name, bool error) override;

private:
    std::unique_ptr<CProgressDlg1> m_progress;
    int m_step = 0;
    bool m_showProgress;
};

// The folders a package may install into: the content folder, the download
// folders and the content folders the settings name.
std::vector<std::string> DefaultContentRoots();
// The log channel "task.ini-Parser", registered while the program runs.
void RegisterTaskIniLogChannel();
void UnregisterTaskIniLogChannel();
