// Keeps the program's service tables as a test found them and puts them
// back when it goes, however the test ends.
#pragma once

#include "core/ServiceCall.h"

class KeptServiceTables {
public:
    KeptServiceTables() = default;
    ~KeptServiceTables() { m_snapshot.Restore(); }
    KeptServiceTables(const KeptServiceTables&) = delete;
    KeptServiceTables& operator=(const KeptServiceTables&) = delete;

private:
    ServiceSnapshot m_snapshot;
};
