// The tempo and pitch effect's upstream chain as the input ring's source:
// the effect's source data, read in pieces the chain can give, with the
// markers its fill function handed over with each piece.
#pragma once

#include "tempo/InputRing.h"

#include <cstdint>
#include <vector>

class CAudioEffect;
struct TAEMarker;

class EffectUpstream : public UpstreamSource {
public:
    static constexpr int32_t kPieceFrames = 1024; // frames the upstream gives at a time

    EffectUpstream(CAudioEffect& effect, int32_t frameBytes) : m_effect(effect), m_frameBytes(frameBytes) {}
    bool Read(void* target, int32_t bytes, std::vector<StretchMarker>& markers) override;

private:
    CAudioEffect& m_effect;
    int32_t m_frameBytes;
};

// A marker of the effect framework as the ring takes it, `offset` frames
// into the chunk; named markers carry parameters in their names.
StretchMarker StretchMarkerOf(const TAEMarker& marker, int32_t offset);
