/*
 * Gives the engine's float arrays their memory and takes it back, at four bytes per float.
 */
#include "restoration/EngineArray.h"

#include "core/Memory.h"

namespace {
constexpr int kEngineCategory = 37;
}

bool AllocArray(EngineArray& array, int32_t count)
{
    // An array already present keeps its old size, even when count differs.
    if (array.data)
        return true;
    array.data = static_cast<float*>(AllocMem(count * 4, kEngineCategory));
    array.count = array.data ? count : 0;
    return array.data != nullptr;
}

void FreeArray(EngineArray& array)
{
    if (array.data)
        FreeMem(array.data, array.count * 4, kEngineCategory);
    array = {};
}

int32_t MyGetMemSize(const EngineArray& array) { return array.data ? array.count * 4 : 0; }
