// The wrapper between the emotion engine and the program's projects: the
// user's arrangement, which receives the music, and the style project, from
// which the engine takes its material. One wrapper lives per opening of the
// emotion dialog; it remembers the files of the generated objects it removes
// and deletes them when it goes.
#pragma once

#include "music/EmotionRecords.h"
#include "music/StyleVIP.h"

#include <cstdint>
#include <string>
#include <vector>

struct ProjektInfo;
struct PlayListEntry;

// The number that names an object's material: the same for every object of
// one source file, 0 without a source project.
int32_t ObjectSampleId(const PlayListEntry* object);

class CECAWrapper : public IStyleVIP {
public:
    explicit CECAWrapper(ProjektInfo* arrangement);
    ~CECAWrapper() override;
    CECAWrapper(const CECAWrapper&) = delete;
    CECAWrapper& operator=(const CECAWrapper&) = delete;

    bool OpenStyleProject(const char* path) override;
    double GetStyleTempo() override;
    bool NextSectionMarker(int32_t* position, SECAVIPMarker* out) override;
    bool NextTrack(SECATrack* track) override;
    bool MostUsedSampleBetween(int32_t* position, int32_t* sampleId) override;
    void CountObjectsOfSample(int32_t sampleId, int32_t* count) override;
    bool NextObjectOfSample(int32_t sampleId, SECALoop* loop, int32_t* index, int32_t* trackIndex) override;
    bool AcceptAll() override { return true; }
    bool SectionBoundsOfSample(int32_t sampleId, SECAVIPMarker* before, SECAVIPMarker* after) override;
    void CloseStyleProject() override;

    // Positions between the two projects' sample rates.
    int32_t ToStyleRate(int32_t position) const;
    int32_t ToArrangementRate(int32_t position) const;
    // Removes the generated objects of an arrangement the program knows,
    // remembering their files.
    void RemoveGeneratedObjects(ProjektInfo* arrangement);
    // Remembers the files of the object's source project for deletion.
    void AddFileToDelete(const PlayListEntry* object);

    // A source project's file and the media file it reads.
    struct MaterialFiles {
        std::string project;
        std::string media;
    };
    ProjektInfo* StyleProject() const { return m_styleProject; }
    const std::vector<MaterialFiles>& FilesToDelete() const { return m_filesToDelete; }

private:
    SECAStyle m_style; // the wrapper's copy of the engine's current style
    ProjektInfo* m_styleProject = nullptr;
    ProjektInfo* m_arrangement = nullptr;
    ProjektInfo* m_undoMark = nullptr; // the arrangement as it was when the wrapper came
    std::string m_audioFolder;
    std::vector<MaterialFiles> m_filesToDelete;
};
