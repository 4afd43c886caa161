// The emotion engine's view of the style project: the VIP file whose
// objects are a style's musical material, cut into sections by emotion
// markers. The engine reaches the project only through these operations.
#pragma once

#include "music/EmotionRecords.h"

#include <cstdint>

class IStyleVIP {
public:
    virtual ~IStyleVIP() = default;

    // Opens the style's VIP file read-only; a new style starts from an
    // arrangement without generated music.
    virtual bool OpenStyleProject(const char* path) = 0;
    // 125 without a style project.
    virtual double GetStyleTempo() = 0;
    // The first emotion marker after *position (strictly), which becomes the
    // new *position.
    virtual bool NextSectionMarker(int32_t* position, SECAVIPMarker* out) = 0;
    // The track after track->trackIndex (-1: the first).
    virtual bool NextTrack(SECATrack* track) = 0;
    // The sample covering the most of the section from *position to the next
    // emotion marker, never the *sampleId given; *position becomes the
    // section end.
    virtual bool MostUsedSampleBetween(int32_t* position, int32_t* sampleId) = 0;
    virtual void CountObjectsOfSample(int32_t sampleId, int32_t* count) = 0;
    // The *index-th object of the sample (from 0), counted in track order;
    // *index then counts on.
    virtual bool NextObjectOfSample(int32_t sampleId, SECALoop* loop, int32_t* index, int32_t* trackIndex) = 0;
    // The engine asks it to accept its material; the answer is always yes.
    virtual bool AcceptAll() = 0;
    // The section of an object of the sample that lies inside one section;
    // the answer is always false.
    virtual bool SectionBoundsOfSample(int32_t sampleId, SECAVIPMarker* before, SECAVIPMarker* after) = 0;
    virtual bool RenderPattern(const SECAPattern* pattern) = 0;
    virtual bool PlaceEmotion(int32_t position, SECAObjectInfo* info) = 0;
    virtual void CloseStyleProject() = 0;
};
