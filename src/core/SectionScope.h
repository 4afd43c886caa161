// The process-wide mutex and critical sections entered with the caller's
// source position.
#pragma once

#include "platform/win32/Sync.h"
#include "platform/win32/Types.h"

// A process-wide mutex (not owned) that lives from static initialisation
// to exit; the video plug-in host serialises on it.
HANDLE GetProcessMutex();

// Critical sections entered with the caller's source position; file, line
// and value are for diagnostics only.
void EnterSection(CRITICAL_SECTION* section, const char* sourceFile, int line, LONG value);
void LeaveSection(CRITICAL_SECTION* section, const char* sourceFile, int line, LONG value);

class CSectionScope {
public:
    CSectionScope(CRITICAL_SECTION* section, const char* sourceFile, int line, LONG value);
    ~CSectionScope();
    CSectionScope(const CSectionScope&) = delete;
    CSectionScope& operator=(const CSectionScope&) = delete;

    // Leaves the section (once; the destructor leaves it otherwise) and
    // deletes it when the delete flag is set.
    void Leave();
    void SetDeleteFlag(bool deleteSection) { m_delete = deleteSection; }

private:
    CRITICAL_SECTION* m_section;
    const char* m_sourceFile;
    int m_line;
    LONG m_value;
    bool m_delete = false;
    bool m_held = false;
};
