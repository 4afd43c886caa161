#include "editing/ProjectPictures.h"

#include "editing/EffectFileCommands.h"

#include "projectfiles/TakeFiles.h"
#include "projectfiles/Thumbnails.h"
#include "video/ObjectGeometry.h"
#include "video/ReaderFrames.h"
#include "video/VideoEffects.h"
#include "video/VideoEngine.h"

#include "model/records/ModelRecords.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"

namespace {

constexpr uint32_t kThumbnailFrameFlags = 0x810;

// The frame's picture as a bitmap header followed by its rows.
std::vector<uint8_t> PackFrame(IZQVideoFrame* frame)
{
    const BITMAPINFOHEADER* header = frame->GetFormat();
    const BYTE* bits = frame->GetBits();
    const LONG size = frame->GetImageSize();
    if (!header || !bits || size <= 0)
        return {};
    const auto* head = reinterpret_cast<const uint8_t*>(header);
    std::vector<uint8_t> picture(head, head + sizeof(BITMAPINFOHEADER));
    picture.insert(picture.end(), bits, bits + size);
    reinterpret_cast<BITMAPINFOHEADER*>(picture.data())->biSizeImage = DWORD(size);
    return picture;
}

} // namespace

std::vector<uint8_t> GetObjectStartFrame(PlayListEntry* object, SampleInfo* track)
{
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    if (!source || !source->pi_VideoReader || source->pi_Periods <= 0)
        return {};
    LONGLONG time = int64_t(object->ple_StartSample) * 1000 / source->pi_Periods + 1;
    IZQVideoFrame* frame = nullptr;
    if (FAILED(ProjektReader_GetFrameRGB24(source, &time, &frame, 0, __FILE__, __LINE__)) || !frame)
        return {};
    if (frame->GetFormat() && frame->GetBits())
        DoVideoFX24(frame->GetFormat(), frame->GetBits(), nullptr, nullptr, nullptr, object, track,
                    object->ple_StartZeit, 0, CEffFlags(), 0, 0);
    std::vector<uint8_t> picture = PackFrame(frame);
    frame->Release();
    return picture;
}

std::vector<uint8_t> RenderProjectThumbnail(ProjektInfo* project, double aspect)
{
    if (!project)
        return {};
    const RECT box = FitRectToAspect(RECT{0, 0, PROJECT_THUMBNAIL_WIDTH, PROJECT_THUMBNAIL_HEIGHT}, aspect, FIT_INSIDE);
    VideoFrameInfo request;
    request.Set(MEDIASUBTYPE_RGB24, SIZE{box.right - box.left, box.bottom - box.top}, aspect, 0);
    IZQVideoFrame* frame = GetArrangementVideoFrame(project, 0, &request, kThumbnailFrameFlags, nullptr);
    if (!frame)
        return {};
    std::vector<uint8_t> picture = PackFrame(frame);
    frame->Release();
    return picture;
}

void InstallProjectPictures()
{
    EditingServices& takes = GetEditingServices();
    takes.GetObjectStartFrame = GetObjectStartFrame;
    takes.SaveTitleEffectFile = [](ProjektInfo* project, PlayListEntry* title) {
        return SaveTitleEffectFile(project, title, nullptr, nullptr);
    };
    GetEditingServices().RenderProjectFrame = RenderProjectThumbnail;
}

void RemoveProjectPictures()
{
    GetEditingServices().GetObjectStartFrame = nullptr;
    GetEditingServices().SaveTitleEffectFile = nullptr;
    GetExplorerServices().GetExplorerPage = nullptr;
    GetEditingServices().RenderProjectFrame = nullptr;
}
