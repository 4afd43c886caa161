// A picture is usable when it is there and holds pixels.
#pragma once

#include "gui/core/DIB.h"

inline bool Usable(const CZQ_DIB* d) { return d && !d->IsEmpty(); }
