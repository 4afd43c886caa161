// The cursor shape over the project view: the cursor resources of the
// program over objects and their handles, the system's sizing shapes over
// edges, trims, fades and the volume, and the arrow elsewhere.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

// The program's cursor resources (images in resources/ui).
constexpr uintptr_t IDC_VIEW_OBJECT = 1019;
constexpr uintptr_t IDC_VIEW_OBJECT_HELD = 1022;
constexpr uintptr_t IDC_VIEW_MODE_4096 = 1023;
constexpr uintptr_t IDC_VIEW_MODE_2048 = 1024;
constexpr uintptr_t IDC_VIEW_MODE_8192 = 1025;
constexpr uintptr_t IDC_VIEW_MODE_8000 = 1026;
constexpr uintptr_t IDC_VIEW_MODE_512 = 1027;
constexpr uintptr_t IDC_VIEW_HAND = 1030;
constexpr uintptr_t IDC_VIEW_RULER_LABEL = 1031;
constexpr uintptr_t IDC_VIEW_LOCKED_OBJECT = 3702;

// The cursor id for the view point; 0 keeps the cursor as it is. Over an
// object's transition button its rectangle (view coordinates) goes to
// transitionTip for the button's tip; else transitionTip is left empty.
uintptr_t ViewCursorAt(ProjektInfo* project, int x, int y, bool leftButtonDown, RECT* transitionTip = nullptr);
