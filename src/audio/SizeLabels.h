// The size classes of the export statistics.
#pragma once

#include <cstdint>

// Writes the size class label of a 64-bit size in KB ("01 0K-3K" ... "19 >9G").
void GetMemorySizeLabel(char* target, uint32_t sizeLow, uint32_t sizeHigh);
