// Removing the objects of an arrangement that have no length left.
#pragma once

#include "model/records/ModelRecords.h"

// Removes every ungrouped object whose start and end are equal, keeping
// linked objects in step; true when one was removed.
bool RemoveEmptyObjects(ProjektInfo* project);
