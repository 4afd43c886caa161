// Helpers of the editing tests: the edit service table reset around each
// test, and the canonical dump that undo round trips compare.
#pragma once

#include "model/EditServices.h"
#include "model/ModelDump.h"
#include "model/ObjectMoves.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// Restores the program-wide edit services and move state after a test.
class EditServicesScope {
public:
    EditServicesScope() : m_saved(GetEditServices()), m_mouseMode(GetMouseModeWord()) { ClearMoveState(); }
    ~EditServicesScope()
    {
        GetEditServices() = m_saved;
        SetMouseModeWord(m_mouseMode);
        ClearMoveState();
    }
    EditServicesScope(const EditServicesScope&) = delete;
    EditServicesScope& operator=(const EditServicesScope&) = delete;

private:
    EditServices m_saved;
    uint32_t m_mouseMode;
};

inline std::string CanonicalDump(ProjektInfo* p) { return DumpProjekt(p, DUMP_CANONICAL | DUMP_NO_UNDO | DUMP_STATE); }

// Compares two dumps and names the first line that differs, so a failure
// does not print whole models.
inline ::testing::AssertionResult SameDump(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::istringstream a(actual), e(expected);
    std::string la, le;
    int line = 1;
    for (;; ++line) {
        const bool ha = static_cast<bool>(std::getline(a, la));
        const bool he = static_cast<bool>(std::getline(e, le));
        if (!ha || !he || la != le)
            return ::testing::AssertionFailure() << "line " << line << ": got '" << (ha ? la : "<end>")
                                                 << "', expected '" << (he ? le : "<end>") << "'";
    }
}
