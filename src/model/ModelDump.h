// The model as text for developers and tests: the object list of an
// arrangement and the tree of SampleBase with every project, track, object,
// marker, range, undo copy and DSP marker, field by field under the
// records' own names. The inspector window shows these; tests compare them.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>
#include <vector>

struct ModelTreeItem {
    std::string text;
    std::vector<ModelTreeItem> children;
};

// Dump flags.
constexpr uint32_t DUMP_CANONICAL = 0x01; // addresses and pointers as 0: equal models give equal text
constexpr uint32_t DUMP_NO_UNDO = 0x02;   // leave out the undo copies
constexpr uint32_t DUMP_STATE = 0x04;     // also the state words, groups, numbers and colours

// Rows of the objects list: name, start, end, track index.
struct ModelObjectRow {
    std::string name;
    std::string start;
    std::string end;
    std::string track;
};
std::vector<ModelObjectRow> ListProjektObjects(ProjektInfo* project);

// The root "SB" with the wave projects and the arrangements; positions are
// formatted for `current` (the listed project). Empty without SampleBase.
ModelTreeItem BuildModelTree(ProjektInfo* current, uint32_t flags);
ModelTreeItem BuildProjektItem(ProjektInfo* project, ProjektInfo* current, uint32_t flags);
// Two blanks of indentation per level, one item a line.
std::string RenderModelTree(const ModelTreeItem& item);
// The rendered project node of one project (formatted for itself).
std::string DumpProjekt(ProjektInfo* project, uint32_t flags);

// The letters of a DSP marker's status ("PHTQB", '-' for clear flags).
std::string FormatDspMarkerType(uint32_t status);

// Finding the items the inspector selects; the path of child indexes from
// the root, empty when not found.
std::vector<size_t> FindObjectInTree(const ModelTreeItem& root, PlayListEntry* object);
std::vector<size_t> FindMarkerInTree(const ModelTreeItem& root, ProjektInfo* current, MarkerListEntry* marker);
