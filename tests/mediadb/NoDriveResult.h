// What the database answers for a volume that no drive holds now.
#pragma once

#include <cstdint>

constexpr int32_t kNoDrive = static_cast<int32_t>(0x80000014);
