// Web and help pages named in the installation configuration (section
// "Web"), opened in the desktop's browser.
#pragma once

#include "platform/win32/Types.h"

// What opening a page answers when it was opened (above 32, as the
// desktop's open call counts success).
constexpr int kPageOpened = 33;

// The page the key names: a web address, or a page file looked up in the
// configuration folders (the user's copy first). kPageOpened when it went
// to the browser; otherwise, with a message id, that message's answer, else
// 0. A key the configuration lacks gives 0 and no message.
int OpenInstallationWebLink(const char* key, UINT messageId);
