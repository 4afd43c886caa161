/*
 * Hangs one lazily made block on a project's untyped pi_TVRecorderData pointer and hands out its
 * two halves, the commercial analysis and the guide data. The getters go through DataOf, which
 * allocates on first use, while the two release functions test the pointer themselves and allocate
 * nothing. SetProjektEpgInfo fills the guide half from an event and keeps its picture in the size
 * ScaleEpgPicture gives it. Pointers from the getters hold until ReleaseRecorderProjectData
 * deletes the block.
 */
#include "tvrecorder/RecorderProjectData.h"

#include "model/records/ModelRecords.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "tvcapture/ProgrammeGuideEvent.h"
#include "tvrecorder/CommercialAnalysis.h"

#include <bit>
#include <cstring>

namespace {

struct RecorderProjectData {
    FrameAnalysis analysis;
    ProjektEpgInfo guide;

    RecorderProjectData()
    {
        // A new project: offset 0, threshold 5.0, parameter 1, mostly letterboxed.
        CommercialAnalysisInfo{}.StoreIn(&analysis);
    }
};

// Even a mere read through a getter makes the block, so null comes back only for a null project.
RecorderProjectData* DataOf(ProjektInfo* project)
{
    if (!project)
        return nullptr;
    if (!project->pi_TVRecorderData)
        project->pi_TVRecorderData = new RecorderProjectData;
    return static_cast<RecorderProjectData*>(project->pi_TVRecorderData);
}

// A text of the event; the event texts are numbered from 1.
const std::string& Text(const TZQEvent& event, int number) { return event.Text(number); }

// The separator appears only between two non-empty texts: "Film" and "Krimi" with ": " give "Film:
// Krimi", "Film" and "" give just "Film".
std::string JoinOrEither(const std::string& first, const std::string& second, const char* separator, bool secondFirst)
{
    if (!first.empty() && !second.empty())
        return first + separator + second;
    if (secondFirst)
        return second.empty() ? first : second;
    return first.empty() ? second : first;
}

} // namespace

FrameAnalysis* GetProjectFrameAnalysis(ProjektInfo* project)
{
    RecorderProjectData* data = DataOf(project);
    return data ? &data->analysis : nullptr;
}

ProjektEpgInfo* GetProjektEpgInfo(ProjektInfo* project)
{
    RecorderProjectData* data = DataOf(project);
    return data ? &data->guide : nullptr;
}

std::vector<uint8_t> ScaleEpgPicture(const BITMAPINFOHEADER* picture)
{
    // Only 24-bit pictures pass, as the target below is allocated with 24 bits too.
    if (!picture || picture->biBitCount != 24 || picture->biWidth <= 0 || DibHeight(picture) == 0)
        return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(picture);
    if (picture->biWidth == EPG_PICTURE_WIDTH && DibHeight(picture) == EPG_PICTURE_HEIGHT)
        return std::vector<uint8_t>(bytes, bytes + PackedDibSize(picture));
    BITMAPINFOHEADER* scaled = AllocDib(EPG_PICTURE_WIDTH, EPG_PICTURE_HEIGHT, 24);
    if (!scaled)
        return {};
    const RECT source{0, 0, picture->biWidth, DibHeight(picture)};
    const DoubleRect target{0, 0, double(EPG_PICTURE_WIDTH), double(EPG_PICTURE_HEIGHT)};
    std::vector<uint8_t> result;
    // Zero means the stretch succeeded; otherwise the result stays empty, and the scaled bitmap is
    // freed either way.
    if (HQStretchBitmap(scaled, DibBits(scaled), target, picture, DibBits(picture), source) == 0) {
        const auto* out = reinterpret_cast<const uint8_t*>(scaled);
        result.assign(out, out + PackedDibSize(scaled));
    }
    FreeDib(scaled);
    return result;
}

void SetProjektEpgInfo(ProjektInfo* project, const TZQEvent& event, const char* channelName)
{
    ProjektEpgInfo* info = GetProjektEpgInfo(project);
    if (!info)
        return;
    info->values[EPG_AGE] = event.nValue1;
    info->values[EPG_FLAGS] = std::bit_cast<int32_t>(event.dwFlags);
    info->values[EPG_EPISODE] = event.nValue3;
    info->values[EPG_RATING] = event.nValue4;
    info->values[EPG_START] = int32_t(event.tStart.GetTime());
    info->values[EPG_END] = int32_t(event.tEnd.GetTime());
    // Texts the event has replace the block's; the others stay.
    constexpr std::pair<ProjektEpgText, int> kCopied[] = {
        {EPG_TITLE, 2},     {EPG_SUBTITLE, 3},   {EPG_TOPIC, 7},          {EPG_ACTORS, 13},
        {EPG_DIRECTOR, 12}, {EPG_PRESENTER, 10}, {EPG_STUDIO_GUESTS, 11},
    };
    for (const auto& [field, number] : kCopied)
        if (!Text(event, number).empty())
            info->texts[field] = Text(event, number);
    if (channelName)
        info->texts[EPG_CHANNEL] = channelName;
    // Unlike the texts above, the description is assigned even when texts 4 and 5 are both empty,
    // which clears an earlier one.
    info->texts[EPG_DESCRIPTION] = Text(event, 4).empty() ? Text(event, 5) : Text(event, 4);
    if (!Text(event, 1).empty() || !Text(event, 6).empty())
        info->texts[EPG_CATEGORY] = JoinOrEither(Text(event, 1), Text(event, 6), ": ", true);
    if (!Text(event, 8).empty() || !Text(event, 9).empty())
        info->texts[EPG_COUNTRY_YEAR] = JoinOrEither(Text(event, 8), Text(event, 9), " ", false);
    DecodedPicture decoded;
    // The length is bounded by the array, so a name filling szFile without a terminator is not
    // read past its end.
    const std::string file(event.szFile, strnlen(event.szFile, sizeof event.szFile));
    if (!file.empty() && LoadPictureFile(file, &decoded) == PictureRead::Decoded) {
        // A file that fails to decode leaves the earlier picture, but a decoded one that can't be
        // scaled empties it. The result is a copy, so both bitmaps can be freed here.
        info->picture = ScaleEpgPicture(decoded.picture);
        FreeDib(decoded.picture);
        FreeDib(decoded.alpha);
    }
}

int ReleaseProjektEpgInfo(ProjektInfo* project)
{
    if (!project || !project->pi_TVRecorderData)
        return 0;
    // Only the guide half is reset; the analysis and the allocation stay, so pointers to the block
    // remain valid.
    static_cast<RecorderProjectData*>(project->pi_TVRecorderData)->guide = ProjektEpgInfo{};
    return 1;
}

void ReleaseRecorderProjectData(ProjektInfo* project)
{
    if (!project || !project->pi_TVRecorderData)
        return;
    // The cast back to the real type is needed for the destructors of its texts and picture to
    // run.
    delete static_cast<RecorderProjectData*>(project->pi_TVRecorderData);
    // With the pointer cleared a second call does nothing, and a later getter would start a fresh
    // block.
    project->pi_TVRecorderData = nullptr;
}
