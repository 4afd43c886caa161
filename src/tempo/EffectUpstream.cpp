/*
 * Pulls a requested byte count from the effect's source piece by piece, moving each piece's
 * markers from the owner data holder into the caller's list.
 */
#include "tempo/EffectUpstream.h"

#include "audiofx/AudioEffect.h"

#include <algorithm>
#include <cstring>

StretchMarker StretchMarkerOf(const TAEMarker& marker, int32_t offset)
{
    StretchMarker m;
    m.position = static_cast<int32_t>(marker.position) + offset;
    // The length is bounded by the array, so a name filling it needs no terminator.
    m.name.assign(marker.name, strnlen(marker.name, sizeof marker.name));
    m.flags = marker.type == AE_MARKER_NAMED ? StretchMarker::kNameCarriesParameters : 0;
    return m;
}

bool EffectUpstream::Read(void* target, int32_t bytes, std::vector<StretchMarker>& markers)
{
    auto* at = static_cast<uint8_t*>(target);
    const int32_t piece = kPieceFrames * m_frameBytes;
    for (int32_t done = 0; done < bytes; done += piece) {
        AEOwnerDataHolder* holder = m_effect.GetOwnerDataHolder();
        // Emptied before each piece so that markers left by an earlier read are not collected
        // again.
        if (holder)
            holder->markers.clear();
        if (m_effect.GetSourceData(at + done, std::min(piece, bytes - done)) < 0)
            return false;
        if (!holder)
            continue;
        // Markers count from their own piece; those of the second piece are moved on by 1024
        // frames.
        for (const TAEMarker& marker : holder->markers)
            markers.push_back(StretchMarkerOf(marker, done / m_frameBytes));
        holder->markers.clear();
    }
    return true;
}
