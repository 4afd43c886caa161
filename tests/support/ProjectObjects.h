// Every object of a project, track by track in list order.
#pragma once

#include "model/records/ModelRecords.h"

#include <vector>

namespace tev::test {

inline std::vector<PlayListEntry*> AllObjectsOf(ProjektInfo* project)
{
    std::vector<PlayListEntry*> objects;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track))
            objects.push_back(object);
    return objects;
}

} // namespace tev::test
