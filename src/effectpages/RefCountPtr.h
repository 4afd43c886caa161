// The shared-ownership pointer through which pages, strips and items hold
// effect items and marker rows: the last release deletes the object through
// its virtual destructor.
#pragma once

#include <memory>

template <class T>
using CRefCountPtr = std::shared_ptr<T>;
