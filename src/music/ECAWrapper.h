// The wrapper between the emotion engine and the program's projects: the
// user's arrangement, which receives the music, and the style project, from
// which the engine takes its material. One wrapper lives per opening of the
// emotion dialog; it remembers the files of the generated objects it removes
// and deletes them when it goes.
#pragma once

#include "music/EmotionRecords.h"
#include "music/StyleVIP.h"
#include "music/UserProject.h"

#include "model/records/ModelRecords.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ProjektInfo;
struct PlayListEntry;
struct SECAStyleInfo;

// Whether the emotion music generator made the object.
inline bool IsGenerated(const PlayListEntry* object) { return object->ple_Flags2 & PLE2_EMOTION_MUSIC; }

// The generator's numbers of its objects in an arrangement: -1 for an object
// without one.
int32_t GetEmotionNumber(const PlayListEntry* object);
void SetEmotionNumber(PlayListEntry* object, int32_t number);
// The next free number; generated objects without one get theirs first.
int32_t NextEmotionNumber(ProjektInfo* arrangement);
PlayListEntry* FindGeneratedObjectByNumber(ProjektInfo* arrangement, int32_t number);
// A beat grid in the wave project of the object from position a: a bar
// every fourth beat, the tempo at least 20.
void SetBeatMarkers(PlayListEntry* object, int32_t a, int32_t tempo);
// "Emotion <name> <n>.wav" in the folder, the name reduced to one file-name
// component and n counted on from the time until no file has the name.
std::string FreeEmotionFileName(const std::string& folder, const char* name);

// The number that names an object's material: the same for every object of
// one source file, 0 without a source project.
int32_t ObjectSampleId(const PlayListEntry* object);

class CECAWrapper : public IStyleVIP, public IUserProject {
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
    // Mixes the pattern's loops into a file appended to the pattern project.
    bool RenderPattern(const SECAPattern* pattern) override;
    // Mixes the pattern project into one file placed on the music track at
    // the position; fills the info with the placed object.
    bool PlaceEmotion(int32_t position, SECAObjectInfo* info) override;

    int32_t GetMarkedEmotion(SECAEmotionMarker* out, int32_t* position) override;
    std::string GetStyleFolder() override;
    void SetStyle(const SECAStyle* style) override;
    void FitObject(SECAObjectInfo info) override;
    void EndGeneration() override;
    void StartPreview(const char* file) override;
    void StopPreview() override;
    ProjektInfo* GetUserProject() override { return m_arrangement; }
    bool CheckOverwrittenObjects() override;
    void RemoveEmotionObjects(const SECAObjectInfo* info) override;
    void CountStyleUse(const char* styleName, const char* emotionName, int32_t start, int32_t end) override;
    void Finish(bool keep) override;
    void SetVaryAll(bool varyAll) override { m_varyAll = varyAll; }
    // Where the start and end markers stood before the generator moved them
    // into the arrangement: a discarding finish puts them back.
    void KeepMarkersOfBefore(int32_t start, int32_t end)
    {
        m_startBefore = start;
        m_endBefore = end;
    }
    // The arrangement is being deleted: every operation leaves it alone.
    void ForgetArrangement()
    {
        m_arrangement = nullptr;
        m_undoMark = nullptr;
    }
    // The marker commands: the emotion at position p (-1: the cursor) for
    // the range from a to b, with the end marker after the last emotion.
    bool InsertEmotionMarker(const SECAEmotion* emotion, int32_t a, int32_t b, int32_t p);
    // The emotion marker at or before the position (-1: the cursor).
    bool DeleteEmotionMarker(int32_t position);
    // Where the emotion fits best after the emotion before the cursor: may
    // ask, then moves *position there, or marks the emotion's length as
    // accepted.
    void CheckEmotionLength(const SECAStyleInfo* style, SECAEmotion* emotion, int32_t rangeStart, int32_t rangeEnd,
                            int32_t* position);
    // The display names of the current style's emotions become the markers'
    // labels, and the arrangement's markers show them.
    void SetEmotionNames(const std::vector<std::string>& names);
    // The name the usage counters count a style's emotion under.
    std::string StyleUseName(const char* styleName, const char* emotionName, int32_t start, int32_t end) const;
    // The arrangement track that receives the music.
    int32_t MusicTrack() const { return m_musicTrack; }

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
    void SetStyleTempo(float tempo) { m_style.tempo = tempo; }
    const std::vector<MaterialFiles>& FilesToDelete() const { return m_filesToDelete; }

private:
    // Drops the wrapper's copy of the style: its own instrument copies go,
    // the engine's emotion records stay.
    void ForgetStyle();
    // Removes the pattern project with the pattern files it played.
    void ClosePatternProject();

    SECAStyle m_style; // the wrapper's copy of the engine's current style
    bool m_styleCopied = false;
    bool m_varyAll = true; // every range is generated again
    ProjektInfo* m_styleProject = nullptr;
    ProjektInfo* m_patternProject = nullptr; // the patterns of one emotion, one after the other
    int32_t m_patternEnd = 0;                // where the next pattern goes in it; adding files resets
                                             // the project's own range
    std::map<std::vector<PlayListEntry*>, std::string> m_patternFiles; // the mix of each set of sounding loops
    ProjektInfo* m_arrangement = nullptr;
    ProjektInfo* m_undoMark = nullptr; // the arrangement as it was when the wrapper came
    std::string m_audioFolder;         // of the pattern and emotion files too
    int32_t m_preRoll = 0;             // negative: the emotion's audio starts before its range
    int32_t m_tail = 0;                // audio beyond the rendered range
    int32_t m_musicTrack = 5;          // the arrangement track that receives the emotions; 4 once checked
    std::vector<MaterialFiles> m_filesToDelete;
    int32_t m_startBefore = -1, m_endBefore = -1; // -1: none kept
};
