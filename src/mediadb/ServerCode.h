// The stored procedures and triggers the database keeps: missing ones are
// created, older versions altered (told by their description records).
#pragma once

#include "platform/ibpp/Ibpp.h"
#include "mediadb/Schema.h"

namespace zqdba {

// The procedures come after the tables, generators, exceptions and
// functions they use; the triggers after the procedures they call.
void VerifyStoredProcedures(const IBPP::Database& database, const IBPP::Transaction& transaction);
void VerifyTriggers(const IBPP::Database& database, const IBPP::Transaction& transaction);

} // namespace zqdba
