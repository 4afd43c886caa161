// The layer's own exception: a result code with a message and where it
// was raised. Its SQL code tells the exception handling that it is never
// worth repeating.
#pragma once

#include "platform/ibpp/Ibpp.h"

#include <cstdint>
#include <string>

namespace zqdba {

// SqlCode() returns this one value whatever went wrong, so the cause has to be read from Result()
// or EngineCode().
constexpr int DB_SELF_GENERATED_SQL_ERR = -99999;

// Result codes of the layer.
constexpr int32_t kResultFailed = static_cast<int32_t>(0x80000000);
// The casts turn the unsigned literals into negative numbers: 0x80000001 becomes -2147483647. That
// is why callers can test a result with "< 0", and a new failure code must keep the top bit set.
constexpr int32_t kResultFolderNotCreated = static_cast<int32_t>(0x80000001);
constexpr int32_t kResultNotSupported = static_cast<int32_t>(0x80000004);
constexpr int32_t kResultOutOfMemory = static_cast<int32_t>(0x80000006);
constexpr int32_t kResultBadArgument = static_cast<int32_t>(0x8000000B);
constexpr int32_t kResultAccessDenied = static_cast<int32_t>(0x8000000A);
constexpr int32_t kResultTimedOut = static_cast<int32_t>(0x8000000E);
constexpr int32_t kResultLockWaitGivenUp = static_cast<int32_t>(0x80000011);
constexpr int32_t kResultEngine336330797 = static_cast<int32_t>(0x80000013);
constexpr int32_t kResultNoDrive = static_cast<int32_t>(0x80000014);
constexpr int32_t kResultNotShare = static_cast<int32_t>(0x80000015);
constexpr int32_t kResultParentExcluded = static_cast<int32_t>(0x80000016);
constexpr int32_t kResultServerNotStarted = static_cast<int32_t>(0x80000017);
constexpr int32_t kResultCodePageDiffers = static_cast<int32_t>(0x80000022);
constexpr int32_t kResultNoCodePageCollation = static_cast<int32_t>(0x80000023);

// Derives from IBPP::Exception so that one catch clause handles the layer's own failures together
// with those of the database library.
class CIBPPExtensionException : public IBPP::Exception {
public:
    CIBPPExtensionException(int32_t result, std::string message, std::string origin)
        : m_result(result), m_message(std::move(message)), m_origin(std::move(origin))
    {
    }
    // Both text pointers lead into this object's strings and end with it; copy the text if it must
    // outlive the catch block.
    const char* Origin() const noexcept override { return m_origin.c_str(); }
    const char* ErrorMessage() const noexcept override { return m_message.c_str(); }
    int SqlCode() const noexcept override { return DB_SELF_GENERATED_SQL_ERR; }
    // Passes the layer's result through the base interface, so a handler that holds only an
    // IBPP::Exception can still read it.
    int EngineCode() const noexcept override { return m_result; }
    int32_t Result() const { return m_result; }

private:
    int32_t m_result;
    std::string m_message;
    std::string m_origin;
};

} // namespace zqdba
