// Windows Media files whose sound is locked by digital rights management:
// their error codes, and the look at a file's header that tells them.
#pragma once

#include <cstdint>

// The code a protected Windows Media file's decoding fails with: the file
// holds no licence this program could use.
constexpr int32_t kWmLicenceNotAcquired = int32_t(0xC00D2759u);

// True for the Windows Media rights-management error codes.
bool IsWmDrmError(int32_t code);

// True when the file is an ASF (Windows Media) file whose header carries a
// content-encryption object: its streams are encrypted.
bool IsDrmProtectedWindowsMediaFile(const char* path);
