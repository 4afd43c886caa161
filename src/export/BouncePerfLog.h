// The bounce performance log: when the program ini's [Special]
// BouncingPerformanceLog is set, an export notes in "performance.log" beside
// the program ini how long each object of the first track took to render,
// and the whole export against the project's length.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>

bool IsBouncePerfLogEnabled();
// The log file's path (beside the program ini).
std::string GetBouncePerfLogPath();
void StartBouncePerfLog(ProjektInfo* project);
// Called with every exported position (samples).
void LogBouncePosition(ProjektInfo* project, int32_t position);
void EndBouncePerfLog(ProjektInfo* project);
