// The engine's work arrays: floats from the accounted allocator (category
// 37, zero-filled), each kept with the count it was allocated with, so a
// release gives back the same byte count and a size query answers from it.
#pragma once

#include <cstdint>
#include <span>

struct EngineArray {
    float* data = nullptr;
    int32_t count = 0;

    explicit operator bool() const { return data != nullptr; }
    std::span<float> Span() const { return {data, static_cast<size_t>(count)}; }
    float& operator[](int32_t i) const { return data[i]; }
};

// Allocates `count` floats where the array has none; false when the
// allocator refused (the array stays empty).
bool AllocArray(EngineArray& array, int32_t count);
// Frees the array when present and empties it.
void FreeArray(EngineArray& array);
// The bytes the array was allocated with; 0 for an empty one.
int32_t MyGetMemSize(const EngineArray& array);
