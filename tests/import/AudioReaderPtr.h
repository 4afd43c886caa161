// An audio reader a test holds: released when the pointer goes.
#pragma once

#include "import/ImportInterfaces.h"

#include <memory>

struct ReleaseReader {
    void operator()(IZQBasicAudioReader* r) const { r->Release(); }
};
using ReaderPtr = std::unique_ptr<IZQBasicAudioReader, ReleaseReader>;
