// Keeping the view windows, named ranges and markers of a project in step
// after a block edit changed its length, or after its rate was halved,
// doubled or scaled.
#pragma once

#include <cstdint>

struct ProjektInfo;

enum class BlockEditKind : int { Delete = 1, Insert = 2, Extract = 3, Halve = 4, Double = 5, Scale = 6 };

// pi_Size already holds the new length.
void AdjustAfterBlockEdit(ProjektInfo* project, int32_t oldLength, int32_t a, int32_t b, BlockEditKind kind,
                          double factor = 1.0);
