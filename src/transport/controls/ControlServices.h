// What the owner-drawn controls need of the parts above them. An empty
// entry answers "nothing happened".
#pragma once

#include "platform/win32/Types.h"

struct TransportControlServices {
    // Starts the preview of a sound or media file, or ends it when it plays.
    BOOL (*PlayWave)(const char* path) = nullptr; // FALSE
};
TransportControlServices& GetTransportControlServices();
