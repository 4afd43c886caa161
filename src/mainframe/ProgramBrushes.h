// The four brushes other windows paint their backgrounds with, made when
// the main frame's window is created and deleted when it closes.
#pragma once

#include "platform/gdi/GdiTypes.h"

enum class ProgramBrush { LightGrey, Window, MidGrey, NearBlack };

void CreateProgramBrushes();
void DeleteProgramBrushes();
// None outside the main frame's life.
HBRUSH GetProgramBrush(ProgramBrush brush);
