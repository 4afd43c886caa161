/*
 * Turns engine frames and picture files into packed pictures: a BITMAPINFOHEADER and, right behind
 * it, the pixel rows in one byte vector. An empty vector stands for failure throughout.
 * RenderProjectFrameAt renders one position; RenderProjectThumbnail calls it along the movie until
 * a picture is not black, and GetThumbnailFromVIP picks between these two and a picture file.
 * InstallProjectPictures puts the functions into the editing services, and RemoveProjectPictures
 * takes them out again.
 */
#include "editing/ProjectPictures.h"

#include "editing/EffectFileCommands.h"

#include "core/TextFormat.h"
#include "model/Projekt.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "projectfiles/TakeFiles.h"
#include "projectfiles/Thumbnails.h"
#include "video/ObjectGeometry.h"
#include "video/ReaderFrames.h"
#include "video/VideoEffects.h"
#include "video/VideoEngine.h"

#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/records/ModelRecords.h"
#include "audio/EditingServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

constexpr uint32_t kThumbnailFrameFlags = 0x810;
// A fade from black is over within this; a movie still black after it is
// shown by its first frame.
constexpr double kBlackSearchSeconds = 10.0;
// Codecs leave black a few steps above 0.
constexpr uint8_t kBlackLevel = 24;

// The frame's picture as a bitmap header followed by its rows. The frame's
// image size counts its headers and alpha plane too: only the picture
// plane's rows are copied.
std::vector<uint8_t> PackFrame(IZQVideoFrame* frame)
{
    const BITMAPINFOHEADER* header = frame->GetFormat();
    const BYTE* bits = frame->GetBits();
    const int32_t size = header ? DibImageBytes(header) : 0;
    if (!header || !bits || size <= 0)
        return {};
    const auto* head = reinterpret_cast<const uint8_t*>(header);
    std::vector<uint8_t> picture(head, head + sizeof(BITMAPINFOHEADER));
    picture.insert(picture.end(), bits, bits + size);
    // The copied header still holds the frame's larger count, so it is set to the bytes stored
    // here.
    reinterpret_cast<BITMAPINFOHEADER*>(picture.data())->biSizeImage = DWORD(size);
    return picture;
}

} // namespace

std::vector<uint8_t> GetObjectStartFrame(PlayListEntry* object, SampleInfo* track)
{
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    if (!source || !source->pi_VideoReader || source->pi_Periods <= 0)
        return {};
    // Sample position to milliseconds: 1470 at 44100 per second is 33.3, cut to 33, and the added
    // 1 lands past the true start. The 64-bit product does not overflow, where 32 bits would after
    // about 2.1 million samples.
    LONGLONG time = int64_t(object->ple_StartSample) * 1000 / source->pi_Periods + 1;
    IZQVideoFrame* frame = nullptr;
    if (FAILED(ProjektReader_GetFrameRGB24(source, &time, &frame, 0, __FILE__, __LINE__)) || !frame)
        return {};
    // The effects work on the frame's own bits, so they must run before the packing.
    if (frame->GetFormat() && frame->GetBits())
        DoVideoFX24(frame->GetFormat(), frame->GetBits(), nullptr, nullptr, nullptr, object, track,
                    object->ple_StartZeit, 0, CEffFlags(), 0, 0);
    std::vector<uint8_t> picture = PackFrame(frame);
    frame->Release();
    return picture;
}

bool IsBlackPicture(const std::vector<uint8_t>& picture)
{
    // A failed render counts as black too, which lets the thumbnail search go on to the next
    // frame.
    if (picture.size() <= sizeof(BITMAPINFOHEADER))
        return true;
    return std::all_of(picture.begin() + sizeof(BITMAPINFOHEADER), picture.end(),
                       [](uint8_t value) { return value <= kBlackLevel; });
}

namespace {

RECT ThumbnailBoxOf(double aspect)
{
    return FitRectToAspect(RECT{0, 0, PROJECT_THUMBNAIL_WIDTH, PROJECT_THUMBNAIL_HEIGHT}, aspect, FIT_INSIDE);
}

// The picture file stretched into the thumbnail box at its own aspect.
std::vector<uint8_t> PictureFileThumbnail(const char* path)
{
    DecodedPicture decoded;
    if (!path || !*path || LoadPictureFile(path, &decoded) != PictureRead::Decoded)
        return {};
    const BITMAPINFOHEADER* source = decoded.picture;
    const int32_t w = source->biWidth, h = std::abs(source->biHeight);
    // The height of a top-down bitmap is negative, hence the absolute value above; a zero size
    // passes -1.0 instead of dividing by zero.
    const RECT box = ThumbnailBoxOf(w > 0 && h > 0 ? double(w) / h : -1.0);
    std::vector<uint8_t> picture;
    // When the allocation fails the picture stays empty, but the decoded bitmaps below are still
    // freed.
    if (BITMAPINFOHEADER* target = AllocDib(box.right - box.left, box.bottom - box.top, 24)) {
        const RECT all{0, 0, target->biWidth, std::abs(target->biHeight)};
        const RECT from{0, 0, w, h};
        if (StretchCopyBitmap(target, DibBits(target), &all, source, DibBits(source), &from)) {
            const auto* head = reinterpret_cast<const uint8_t*>(target);
            picture.assign(head, head + sizeof(BITMAPINFOHEADER));
            const BYTE* bits = DibBits(target);
            picture.insert(picture.end(), bits, bits + DibImageBytes(target));
            reinterpret_cast<BITMAPINFOHEADER*>(picture.data())->biSizeImage = DWORD(DibImageBytes(target));
        }
        FreeDib(target);
    }
    FreeDib(decoded.picture);
    FreeDib(decoded.alpha);
    return picture;
}

} // namespace

std::vector<uint8_t> RenderProjectFrameAt(ProjektInfo* project, int32_t position, double aspect)
{
    if (!project)
        return {};
    const RECT box = ThumbnailBoxOf(aspect);
    VideoFrameInfo request;
    request.Set(MEDIASUBTYPE_RGB24, SIZE{box.right - box.left, box.bottom - box.top}, aspect, 0);
    IZQVideoFrame* frame = GetArrangementVideoFrame(project, position, &request, kThumbnailFrameFlags, nullptr);
    if (!frame)
        return {};
    std::vector<uint8_t> picture = PackFrame(frame);
    frame->Release();
    return picture;
}

std::vector<uint8_t> RenderProjectThumbnail(ProjektInfo* project, double aspect)
{
    if (!project)
        return {};
    std::vector<uint8_t> first = RenderProjectFrameAt(project, 0, aspect);
    const double fps = GetProjektFrameRate(project);
    // Without a frame rate or sample rate no frame step can be computed, and the first picture
    // stands, black or not.
    if (!IsBlackPicture(first) || fps <= 0 || project->pi_Periods <= 0)
        return first;
    // Samples per frame, kept as a fraction: 48000 at 25 frames is 1920, 44100 at 29.97 about
    // 1471.5.
    const double step = project->pi_Periods / fps;
    // At 48000 and 25 frames the limit of 480000 allows frames 1 to 249, so a long black opening
    // costs up to 249 more renderings.
    const double last = std::min<double>(GetProjektEnd(project, false), kBlackSearchSeconds * project->pi_Periods);
    for (int frame = 1; frame * step < last; ++frame) {
        // Multiplying by the frame number keeps rounding errors from adding up, and rounding up
        // avoids a position just before the frame, which could show the previous one.
        std::vector<uint8_t> picture = RenderProjectFrameAt(project, static_cast<int32_t>(std::ceil(frame * step)),
                                                            aspect);
        if (!IsBlackPicture(picture))
            return picture;
    }
    return first;
}

std::vector<uint8_t> GetThumbnailFromVIP(ProjektInfo* project, const MoviePreviewSettings& settings)
{
    if (!project)
        return {};
    const double aspect = GetProjektAspectRatio(project);
    switch (settings.pt_Mode) {
    case PREVIEW_PICTURE_FILE: return PictureFileThumbnail(settings.pt_FileName);
    case PREVIEW_POSITION: return RenderProjectFrameAt(project, settings.pt_Position, aspect);
    default: return RenderProjectThumbnail(project, aspect);
    }
}

void ValidatePreviewSource(const ProjektInfo* project, MoviePreviewSettings* settings)
{
    namespace fs = std::filesystem;
    if (!settings || settings->pt_Mode != PREVIEW_PICTURE_FILE)
        return;
    std::error_code error;
    // The error code overload reports an unreadable path as no file instead of throwing.
    if (settings->pt_FileName[0] && fs::is_regular_file(settings->pt_FileName, error))
        return;
    if (project && settings->pt_FileName[0]) {
        // "/old/cover.jpg" is sought as "cover.jpg" in the project's folder, which finds pictures
        // that moved with the project.
        const fs::path moved = fs::path(project->pi_DirName) / fs::path(settings->pt_FileName).filename();
        if (fs::is_regular_file(moved, error)) {
            StrCopySafe(settings->pt_FileName, moved.c_str(), sizeof settings->pt_FileName);
            return;
        }
    }
    settings->pt_Mode = PREVIEW_AUTOMATIC;
    settings->pt_Position = 0;
    settings->pt_FileName[0] = '\0';
}

void InstallProjectPictures()
{
    EditingServices& takes = GetEditingServices();
    takes.GetObjectStartFrame = GetObjectStartFrame;
    // The service takes two arguments; the file function's other two are filled with null.
    takes.SaveTitleEffectFile = [](ProjektInfo* project, PlayListEntry* title) {
        return SaveTitleEffectFile(project, title, nullptr, nullptr);
    };
    GetEditingServices().RenderProjectFrame = RenderProjectThumbnail;
}

// Clears the same three entries that InstallProjectPictures fills; an entry added there needs its
// counterpart here.
void RemoveProjectPictures()
{
    GetEditingServices().GetObjectStartFrame = nullptr;
    GetEditingServices().SaveTitleEffectFile = nullptr;
    GetEditingServices().RenderProjectFrame = nullptr;
}
