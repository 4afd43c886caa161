// What one retried operation has learnt about its failures: which repairs
// ran already (each runs at most once), how often it was repeated, how many
// server starts and lock waits it made, the result code to give up with and
// the collected message text.
#pragma once

#include "platform/ibpp/Ibpp.h"

#include <cstdint>
#include <sstream>

namespace zqdba {

// Repairs of one handling, each run at most once.
enum HandleFlag : uint16_t {
    // Not a repair: the unique volume procedure is running, so its own
    // failure is not answered by running it again.
    kFlagUniqueVolumeRunning = 0x0001,
    kFlagVerifyObjects = 0x0002,
    kFlagCreateDB = 0x0004,
    kFlagRepeatedIO = 0x0008,
    kFlagShutdown = 0x0010,
    kFlagRemoveDoubles = 0x0020,
    kFlagSwitchedToTcp = 0x0040, // not a repair: the connection went to TCP/IP
    kFlagRecreateUniques = 0x0080,
    kFlagRightsOnDir = 0x0100,
    kFlagReconnect = 0x0200,
    kFlagResetPassword = 0x0400,
};

constexpr uint16_t kMaxRetries = 20;

struct CHandleExceptionState {
    uint16_t flags = 0;
    uint16_t retryCount = 0;
    uint16_t restartCount = 0;
    uint16_t wait = 1;
    uint32_t firstWait = 0;
    int32_t result = 0;
    std::ostringstream message;

    // Sets the flag; false when it was set already.
    bool TakeFlag(uint16_t flag)
    {
        if (flags & flag)
            return false;
        flags |= flag;
        return true;
    }
    // Counts one more repeat while the bound allows it.
    bool CountRetry()
    {
        if (retryCount >= kMaxRetries)
            return false;
        ++retryCount;
        return true;
    }
    // Sleeps 1, 2, 4 ... ms until 2 s have passed since the first sleep.
    bool WaitAndRetry();
    void AppendException(const IBPP::Exception& exception);
};

} // namespace zqdba
