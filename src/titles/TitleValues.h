// Values that several parts of the title code share.
#pragma once

#include "model/ObjectMoves.h"
#include "platform/win32/Types.h"

#include <cstdint>

// Audio media (memory, file or wave file sources).
constexpr uint32_t kAudioMedia = 0x23;
// The title alone: not its group, placed as an object.
constexpr uint32_t kMoveFlags = MOA_NO_GROUP | MOA_OBJECT_MODE;
// The level of the frame cache a changed title invalidates: its whole frame.
constexpr int kFrameCacheLevel = 1;
// Of the title data's flags: rendered at the movie's full resolution.
constexpr uint32_t kHighResolution = 0x800;
// The picture cache category of cropped title frames.
constexpr int kFrameCategory = 17;
constexpr COLORREF kWhite = 0xFFFFFF;
