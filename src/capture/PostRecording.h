// What the program does with recorded clips in the arrangement once a
// recording has ended: scene recognition, each scene (or the whole clip)
// saved as a take file in a folder of its own under the take folder, and
// the commercial search that cuts or marks the advertising.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProjektInfo;
struct PlayListEntry;

// Chapters made after a recording take the generator's defaults of this
// disc type (mini DVD).
constexpr int kChapterMarkerDiscType = 3;

// The post-recording choices of the program ini.
struct PostRecordingSettings {
    // CaptureOptionFlags bits.
    static constexpr uint32_t kSceneRecognitionDv = 0x1; // the DV recording dialog's scene recognition
    static constexpr uint32_t kSaveScenesAsTakes = 0x2;
    static constexpr uint32_t kImportScenes = 0x4;
    static constexpr uint32_t kFindCommercials = 0x8;
    static constexpr uint32_t kCreateChapters = 0x10;
    static constexpr uint32_t kSceneRecognition = 0x20; // the capture dialog's and the TV recorder's

    uint32_t flags = 5;
    int32_t burnDiscType = 0;   // index of the disc type list
    int32_t commercialMode = 2; // 0 mark only, 1 cut at the markers, 2 cut and delete the block
    double commercialThreshold = 35.0;

    static PostRecordingSettings Load();
    void Save() const;
};

// The free folder for this recording's takes: the take folder and the clip
// name made one plain component without its extension, numbered "%03ld"
// from 001 on while a folder of that name exists. Empty when the take
// folder is empty.
std::string MakeTakeFolderName(const std::string& takeFolder, const std::string& clipName);

// Scene recognition over the clip's range; the clip's video description
// file takes the cuts.
void DetectScenes(PlayListEntry* clip);
// For each video clip: the scene recognition when asked, then with
// saveTakes each scene (or the clip whole) as a take file.
void SaveScenesAsTakes(ProjektInfo* project, const std::vector<PlayListEntry*>& clips, bool detectScenes,
                       bool saveTakes);
// The commercial search over the clips' track between the first clip's
// start and the last clip's end; the clips of the same files that remain.
std::vector<PlayListEntry*> CutCommercials(ProjektInfo* project, const std::vector<PlayListEntry*>& clips);
