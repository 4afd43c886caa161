// A project date record as text for display: the user's description or the
// recognised date in a pattern of the string table.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>

// "Senza data", what a record without a date shows.
std::string NoProjectDateText();
// The record's text unless always is set; else "Senza data" without a date,
// else the date in the pattern of string patternId (-1: "%dd.%mm.%yyyy").
std::string FormatProjectDate(const ProjectDateInfo& date, int always, int patternId);
std::string FormatProjectDateOf(const ProjektInfo* project, int always, int patternId);
