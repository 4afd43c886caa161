// What the TV recorder keeps with every project: the commercial analysis
// results and the programme-guide block of the programme a recording shows.
// Both are made on first use and freed with the project.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "projectfiles/VideoDescription.h"

struct ProjektInfo;
struct TZQEvent;

// Fields of the programme-guide block, in the order of its texts.
enum ProjektEpgText {
    EPG_TITLE,
    EPG_SUBTITLE,
    EPG_DESCRIPTION,
    EPG_TOPIC,
    EPG_CATEGORY,
    EPG_COUNTRY_YEAR,
    EPG_ACTORS,
    EPG_DIRECTOR,
    EPG_PRESENTER,
    EPG_STUDIO_GUESTS,
    EPG_CHANNEL,
};
// Its six values.
enum ProjektEpgValue { EPG_AGE, EPG_FLAGS, EPG_EPISODE, EPG_RATING, EPG_START, EPG_END };
// The size programme pictures are kept at.
constexpr int32_t EPG_PICTURE_WIDTH = 120, EPG_PICTURE_HEIGHT = 90;

using ProjektEpgInfo = ProgramGuideRecord;

// The project's block; null for no project.
ProjektEpgInfo* GetProjektEpgInfo(ProjektInfo* project);
// Fills the block from a programme-guide event and the channel's name (may be null).
void SetProjektEpgInfo(ProjektInfo* project, const TZQEvent& event, const char* channelName);
// Empties the block; 0 without project or block.
int ReleaseProjektEpgInfo(ProjektInfo* project);
// The recorder's data of the project freed (the project is deleted).
void ReleaseRecorderProjectData(ProjektInfo* project);

// The picture as a packed bitmap of 120 x 90 (kept as it is when already
// that size); empty when the picture is not a usable bitmap.
std::vector<uint8_t> ScaleEpgPicture(const BITMAPINFOHEADER* picture);
