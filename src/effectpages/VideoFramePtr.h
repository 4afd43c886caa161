// One reference to a COM object, released once by whoever holds it last.
#pragma once

#include "pictures/VideoFrame.h"

#include <memory>

struct ComRelease {
    void operator()(IUnknown* object) const
    {
        if (object)
            object->Release();
    }
};
using VideoFramePtr = std::unique_ptr<IZQVideoFrame, ComRelease>;
