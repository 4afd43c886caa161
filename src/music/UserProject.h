// The emotion engine's view of the user's arrangement: the marked ranges it
// reads, the style it is told, and the generated objects it fits, removes
// and, at the end of the dialog, keeps or discards.
#pragma once

#include "music/EmotionRecords.h"

#include <cstdint>
#include <string>

struct ProjektInfo;

// Results of GetMarkedEmotion.
constexpr int32_t kMarkedEmotionFound = 0;
constexpr int32_t kMarkedEmotionNoMore = 1;
constexpr int32_t kMarkedEmotionNoStyle = 4;

class IUserProject {
public:
    virtual ~IUserProject() = default;

    // The first emotion marker after *position with its emotion, in the
    // style's rate; *position becomes its own position.
    virtual int32_t GetMarkedEmotion(SECAEmotionMarker* out, int32_t* position) = 0;
    // The program's style folder.
    virtual std::string GetStyleFolder() = 0;
    // The engine's current style becomes the wrapper's copy.
    virtual void SetStyle(const SECAStyle* style) = 0;
    // Moves and trims the generated object named by info.objectIndex onto
    // the range the engine aligned it to (style rate).
    virtual void FitObject(SECAObjectInfo info) = 0;
    virtual void EndGeneration() = 0;
    // Plays the file as the preview; stopping stops the transport too.
    virtual void StartPreview(const char* file) = 0;
    virtual void StopPreview() = 0;
    virtual ProjektInfo* GetUserProject() = 0;
    // Offers to remove the user's objects over the music range of the music
    // track; false when the user keeps them.
    virtual bool CheckOverwrittenObjects() = 0;
    // Removes the generated objects that play the info's file.
    virtual void RemoveEmotionObjects(const SECAObjectInfo* info) = 0;
    virtual void CountStyleUse(const char* styleName, const char* emotionName, int32_t start, int32_t end) = 0;
    // Keeps the generated music as plain objects, or puts the arrangement
    // back as it was; the emotion markers go either way.
    virtual void Finish(bool keep) = 0;
    virtual void SetVaryAll(bool varyAll) = 0;
};
