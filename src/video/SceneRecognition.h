// Scene cuts of a video object: a new scene starts at a frame whose colour
// histograms differ strongly from those of the frame before it. The
// frames come from the object's reader, one per video frame of the
// arrangement, in a small picture (the histogram needs no detail).
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <vector>

class CSceneRecognition {
public:
    // False without an object in an arrangement.
    bool Setup(PlayListEntry* object);
    // The arrangement positions in [start, end) where a new scene starts.
    std::vector<int32_t> Run(int32_t start, int32_t end) const;

private:
    PlayListEntry* m_object = nullptr;
    ProjektInfo* m_project = nullptr;
};

// Scene markers at the object's scene cuts.
void RunSceneRecognition(PlayListEntry* object);
// Each object split where a new scene starts inside it, the parts one after
// another on its track.
void SplitObjectsAtSceneCuts(ProjektInfo* project, PlayListEntry** objects, int count);
// 0 ready for an analysis, 2 no usable reader, 4 no object.
int GetVideoAnalysisState(PlayListEntry* object);

// With the strength of the scene-cut markers.
void InstallSceneRecognitionServices();
void RemoveSceneRecognitionServices();
