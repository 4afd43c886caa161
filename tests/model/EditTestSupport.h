// Helpers of the editing tests: the model's call tables restored around
// each test, the canonical dump that undo round trips compare, and the
// short forms their tables of cases use.
#pragma once

#include "KeptServiceTables.h"
#include "model/Markers.h"
#include "model/ModelDump.h"
#include "model/ModelServices.h"
#include "model/ObjectMoves.h"
#include "model/records/ModelRecords.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>

// The kind word of an audio object, short for the tables of moves.
const uint32_t AUDIO = MF_WAVEFILE;

// A marker at position, named or not.
inline MarkerPlacement At(int32_t position, const char* name = nullptr)
{
    MarkerPlacement m;
    m.mp_Position = m.mp_Position2 = position;
    m.mp_Name = name;
    return m;
}

// Restores the tables the edit commands call up through, and the move
// state, after a test.
class ModelCallTablesScope {
public:
    ModelCallTablesScope() : m_mouseMode(GetMouseModeWord()) { ClearMoveState(); }
    ~ModelCallTablesScope()
    {
        SetMouseModeWord(m_mouseMode);
        ClearMoveState();
    }
    ModelCallTablesScope(const ModelCallTablesScope&) = delete;
    ModelCallTablesScope& operator=(const ModelCallTablesScope&) = delete;

private:
    KeptServiceTables m_kept;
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
