// The frame size of the pictures and video a disc type carries: fixed per
// type, its height following the program's video standard.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

struct DiscPictureSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The size for a disc-type command (the string id of the type's name): any
// command outside the picture and HD types gives the DVD size. The standard
// is read anew on every call.
DiscPictureSize& GetDiscPictureSize(DiscPictureSize& size, UINT command);
