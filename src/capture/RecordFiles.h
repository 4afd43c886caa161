// The record file's extension by the video format of the writer that
// records it.
#pragma once

#include "platform/com/Com.h"

// clang-format off
// The video subtype of the ZQV writer.
inline constexpr GUID RECORD_SUBTYPE_ZQV = {0xAFA28FD6, 0x006B, 0x49B9, {0xB6, 0x75, 0xE7, 0xE4, 0xAB, 0x39, 0xCB, 0xF9}};
// clang-format on

// ".AVI", ".MPG" or ".ZQV" for the writer's video subtype; empty for another.
const char* RecordFileExtension(const GUID& subtype);
