#include "mediadb/HandleExceptionState.h"

#include "mediadb/DBException.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"

namespace zqdba {

namespace {
constexpr uint32_t kLockWaitMs = 2000;
}

bool CHandleExceptionState::WaitAndRetry()
{
    result = kResultLockWaitGivenUp;
    uint32_t now = GetTickCount();
    if (firstWait != 0 && now - firstWait > kLockWaitMs)
        return false;
    if (firstWait == 0)
        firstWait = now ? now : 1;
    Sleep(wait);
    wait = static_cast<uint16_t>(wait * 2);
    return true;
}

void CHandleExceptionState::AppendException(const IBPP::Exception& exception)
{
    message << exception.Origin() << " :\n" << exception.ErrorMessage() << "--------------------------------\n";
}

} // namespace zqdba
