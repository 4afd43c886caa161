// What the composite-control tests share: a plain window class for owners
// and openers, and a message pump that runs each message through the
// windows' own key translation first, as the program's loop does.
#pragma once

#include "PlainWindowClass.h"

namespace tev::test {

void Pump();

} // namespace tev::test
