// The link settings of a mixer's controls kept outside the controls, so that
// they survive a rebuild of the strips (track changes, skin reload): one
// buffer per track strip for the track table's controls and one per project
// for the master table's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

struct NSMControl;
struct ProjektInfo;
struct SampleInfo;

constexpr int kTrackLinkCapacity = 100;
constexpr int kProjectLinkCapacity = 300;
constexpr int32_t kLinkListEnd = -1;

// One control's link settings: sequence, id (0 no control), instance, the
// control's two link fields, a reserved word and the value part's two.
struct MixerLinkRecord {
    int32_t sequence;
    int32_t id;
    int32_t instance;
    int32_t linkGroup;
    int32_t linkFlags;
    int32_t reserved;
    int32_t valueLinks[2];
};
static_assert(sizeof(MixerLinkRecord) == 32);

using TrackLinkBuffer = std::array<MixerLinkRecord, kTrackLinkCapacity>;
using ProjectLinkBuffer = std::unique_ptr<std::array<MixerLinkRecord, kProjectLinkCapacity>>;

void SaveTrackLinks(ProjektInfo* project, const SampleInfo* track);
void RestoreTrackLinks(ProjektInfo* project, const SampleInfo* track);
void SaveProjectLinks(ProjektInfo* project);
void RestoreProjectLinks(ProjektInfo* project);
