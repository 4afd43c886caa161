// How a title moves (ple_TitleMotion) and the editor's motion choices:
// bit 0x10 is the horizontal axis, 0x20 the vertical one, 0x40 and 0x80
// reverse them. Also the editing background of a title (ple_PictureFlags).
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

constexpr int32_t TITLE_MOTION_NONE = 0;
constexpr int32_t TITLE_MOTION_UP = 0x20;
constexpr int32_t TITLE_MOTION_DOWN = 0xA0;
constexpr int32_t TITLE_MOTION_RIGHT_TO_LEFT = 0x10;
constexpr int32_t TITLE_MOTION_LEFT_TO_RIGHT = 0x50;
constexpr int32_t TITLE_MOTION_HORIZONTAL = 0x10;
constexpr int32_t TITLE_MOTION_VERTICAL = 0x20;
constexpr int32_t TITLE_MOTION_AXES = TITLE_MOTION_HORIZONTAL | TITLE_MOTION_VERTICAL;

// ple_PictureFlags: the title's (and the editor's) background.
constexpr uint32_t PLE_TITLE_BLACK_BACKGROUND = 0x2000;
constexpr uint32_t PLE_TITLE_WHITE_BACKGROUND = 0x4000;
// ple_PictureFlags: the letters are drawn with smoothed (soft) edges.
constexpr uint32_t PLE_TITLE_SOFT_EDGES = 0x80000000;

// The per-object effect that distorts a title in 3D.
constexpr int32_t kTitleDistortionEffect = 101;

// The editor's motion radio (0 none, then up, down, right to left, left to
// right) for a motion value; values not listed are "none".
int MotionChoiceOf(int32_t motion);
int32_t MotionOfChoice(int choice);

// A motion may change along its axis; across axes only while the object's
// 3D distortion is off. False for no object; with showMessage the refusal
// is explained.
bool AllowMotionChange(const PlayListEntry* object, int32_t motion, bool showMessage);
