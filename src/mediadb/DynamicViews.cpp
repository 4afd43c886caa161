#include "mediadb/DynamicViews.h"

#include "mediadb/DBAccessMap.h"
#include "mediadb/DBTrace.h"
#include "mediadb/HandleExceptionState.h"

#include <cstdio>
#include <cstdlib>

namespace zqdba {

namespace {

// The server refused the change of meta-data: the name is taken.
constexpr int kMetadataUpdateFailed = 335544351;

} // namespace

int32_t FirstDynamicViewNumber() { return static_cast<int32_t>(static_cast<long>(std::rand()) * 9999 / RAND_MAX); }

std::string CreateDynamicView(int32_t& number, const std::function<std::string(const std::string& name)>& create,
                              const char* traceLabel)
{
    CHandleExceptionState state;
    for (;;) {
        char name[32];
        std::snprintf(name, sizeof name, "DYN_VIEW_%04i", static_cast<int>(number++));
        try {
            IBPP::Database database = GetDBAccessMap().GetDBAccessPtr()->GetDatabase();
            IBPP::Transaction transaction = IBPP::TransactionFactory(database, IBPP::amWrite, IBPP::ilConcurrency,
                                                                     IBPP::lrNoWait);
            transaction->Start();
            const std::string statement = create(name);
            DBTrace(3, std::string(traceLabel) + statement);
            IBPP::StatementFactory(database, transaction)->Execute(statement);
            transaction->Commit();
            return name;
        } catch (const IBPP::Exception& exception) {
            if (exception.EngineCode() == kMetadataUpdateFailed) {
                DBTrace(2, std::string("CDBAccessMap::HandleException ") + exception.Origin() + " :\n" +
                               exception.ErrorMessage());
                if (!state.CountRetry())
                    throw;
            } else if (HandleDBException(exception, state) != 1 || !state.CountRetry()) {
                throw;
            }
        }
    }
}

} // namespace zqdba
