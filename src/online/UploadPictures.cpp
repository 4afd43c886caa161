#include "online/UploadPictures.h"

#include "export/ExportUtilities.h"
#include "import/MemJpeg.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/ObjectNumbers.h"
#include "online/UploadExport.h"
#include "pictures/DibToolkit.h"
#include "pictures/ImageInfo.h"
#include "pictures/PictureFiles.h"
#include "pictures/VideoFrameInfo.h"
#include "shell/CommandStateRules.h"
#include "shell/WorkFolders.h"
#include "video/ReaderFrames.h"
#include "video/VideoEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

constexpr int kUploadDefaultQuality = 85;
constexpr double kThumbnailDarkThreshold = 35.0;
constexpr int64_t kThumbnailSearchMilliseconds = 50000;
constexpr uint32_t kThumbnailFrameFlags = 0x810;

// One encoding into a block of its own; false when the encoder fails.
bool EncodeUploadJpeg(MemJpegCodec* codec, const BITMAPINFOHEADER* picture, int quality, void** data, uint32_t* size)
{
    void* stream = nullptr;
    int bytes = 0;
    if (!CopyDibToJpegBuff(codec, &stream, &bytes, picture, DibBits(picture), quality) || bytes <= 0)
        return false;
    void* copy = std::malloc(static_cast<size_t>(bytes));
    if (!copy)
        return false;
    std::memcpy(copy, stream, static_cast<size_t>(bytes));
    std::free(*data);
    *data = copy;
    *size = static_cast<uint32_t>(bytes);
    return true;
}

struct CodecCloser {
    void operator()(MemJpegCodec* codec) const { DeleteJpegCodec(&codec); }
};

using OwnedUploadDib = std::unique_ptr<BITMAPINFOHEADER, decltype(&FreeDib)>;

// The file's picture as a 24-bit bitmap, or null.
OwnedUploadDib DecodeUploadPicture(const std::string& file)
{
    DecodedPicture decoded;
    if (LoadPictureFile(file, &decoded) != PictureRead::Decoded)
        return OwnedUploadDib(nullptr, &FreeDib);
    FreeDib(decoded.alpha);
    return OwnedUploadDib(decoded.picture, &FreeDib);
}

} // namespace

bool PictureFileSize(const std::string& file, int32_t* width, int32_t* height)
{
    const OwnedUploadDib picture = DecodeUploadPicture(file);
    if (!picture || picture->biWidth <= 0 || picture->biHeight == 0)
        return false;
    *width = picture->biWidth;
    *height = std::abs(picture->biHeight);
    return true;
}

UploadPicturePlan PlanUploadPicture(int width, int height, const zqkeb::KebExportRequest& request, bool jpegFile)
{
    int maxWidth = std::max(width, 1), maxHeight = std::max(height, 1), minWidth = 1, minHeight = 1;
    int requestMaxWidth = request.maxWidth, requestMaxHeight = request.maxHeight;
    if (request.sizeClass == 1) {
        requestMaxWidth = requestMaxWidth > 0 ? requestMaxWidth : 120;
        requestMaxHeight = requestMaxHeight > 0 ? requestMaxHeight : 120;
    } else if (request.sizeClass == 2) {
        requestMaxWidth = requestMaxWidth > 0 ? requestMaxWidth : 800;
        requestMaxHeight = requestMaxHeight > 0 ? requestMaxHeight : 600;
    }
    if (requestMaxWidth > 0)
        maxWidth = std::min(maxWidth, requestMaxWidth);
    if (requestMaxHeight > 0)
        maxHeight = std::min(maxHeight, requestMaxHeight);
    if (request.minWidth > 0)
        minWidth = request.minWidth;
    if (request.minHeight > 0)
        minHeight = request.minHeight;
    UploadPicturePlan plan;
    plan.quality = request.quality > 0 ? std::clamp(request.quality, 1, 100) : kUploadDefaultQuality;
    plan.asIs = jpegFile && request.quality <= 0 && width >= minWidth && width <= maxWidth && height >= minHeight &&
                height <= maxHeight;
    const double w = std::max(width, 1), h = std::max(height, 1);
    const double lower = std::max(minWidth / w, minHeight / h), upper = std::min(maxWidth / w, maxHeight / h);
    const double scale = lower > upper ? (lower + upper) / 2 : upper;
    plan.height = static_cast<int>(std::lround(scale * h));
    plan.width = (static_cast<int>(std::lround(scale * w)) + 2) & ~3;
    return plan;
}

HRESULT FitJpeg(const BITMAPINFOHEADER* picture, int quality, int minBytes, int maxBytes, void** data, uint32_t* size)
{
    if (!picture || !data || !size)
        return E_INVALIDARG;
    MemJpegCodec* made = nullptr;
    if (!CreateJpegCodec(&made))
        return E_OUTOFMEMORY;
    const std::unique_ptr<MemJpegCodec, CodecCloser> codec(made);
    void* block = nullptr;
    uint32_t bytes = 0;
    bool encoded = EncodeUploadJpeg(codec.get(), picture, quality, &block, &bytes);
    const auto tooSmall = [&] { return minBytes > 0 && bytes < static_cast<uint32_t>(minBytes); };
    const auto tooLarge = [&] { return maxBytes > 0 && bytes > static_cast<uint32_t>(maxBytes); };
    if (encoded && (tooSmall() || tooLarge())) {
        int lo = 0, hi = 100;
        do {
            const int q = (lo + hi) / 2;
            encoded = EncodeUploadJpeg(codec.get(), picture, q, &block, &bytes);
            if (!encoded)
                break;
            if (tooSmall())
                lo = q + 1;
            else if (tooLarge())
                hi = q - 1;
            else
                break;
        } while (hi > lo);
        if (!encoded)
            encoded = EncodeUploadJpeg(codec.get(), picture, quality, &block, &bytes);
    }
    if (!encoded) {
        std::free(block);
        return E_FAIL;
    }
    *data = block;
    *size = bytes;
    return S_OK;
}

HRESULT RenderPictureForUpload(const std::string& file, bool render, const zqkeb::KebExportRequest& request,
                               zqkeb::KebItemData* result)
{
    if (!result || (request.kind != 0 && request.kind != 1))
        return E_INVALIDARG;
    const OwnedUploadDib source = DecodeUploadPicture(file);
    const int width = source ? source->biWidth : 0, height = source ? std::abs(source->biHeight) : 0;
    if (width <= 0 || height <= 0)
        return E_FAIL;
    const UploadPicturePlan plan = PlanUploadPicture(width, height, request, IsJpegPictureFile(file));
    if (plan.asIs && !render) {
        if (!ReadKebFileToMemory(file, result))
            return E_FAIL;
        result->width = width;
        result->height = height;
        return S_OK;
    }
    const OwnedUploadDib scaled(AllocDib(std::max(plan.width, 1), std::max(plan.height, 1), 24), &FreeDib);
    if (!scaled)
        return E_OUTOFMEMORY;
    const DoubleRect target{0, 0, static_cast<double>(scaled->biWidth), static_cast<double>(scaled->biHeight)};
    if (HQStretchBitmap(scaled.get(), DibBits(scaled.get()), target, source.get(), DibBits(source.get()),
                        RECT{0, 0, width, height}) < 0)
        return E_FAIL;
    const HRESULT fitted = FitJpeg(scaled.get(), plan.quality, request.minBytes, request.maxBytes, &result->data,
                                   &result->bytes);
    if (FAILED(fitted))
        return fitted;
    result->width = scaled->biWidth;
    result->height = scaled->biHeight;
    return S_OK;
}

bool CreateThumbnail(ProjektInfo* project, PlayListEntry* object, bool jpeg, std::string* fileName,
                     const zqkeb::KebExportRequest& request)
{
    std::string folder;
    if (!project || !fileName || FAILED(GetPathSettingStr(7, project, &folder, 0)) || folder.empty() ||
        !IsVideoModeActive(project))
        return false;
    int width = 160, height = 120;
    if (request.maxWidth > 0 && request.maxHeight > 0)
        width = request.maxWidth, height = request.maxHeight;
    const double aspect = GetProjektAspectRatio(project);
    if (aspect > 0 && std::abs(aspect - static_cast<double>(width) / height) > 1e-6)
        width = static_cast<int>(std::lround(aspect * height));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string title = std::filesystem::path(project->pi_FileName).stem().string();
    const std::string path =
        (std::filesystem::path(folder) / ((title.empty() ? "movie" : title) + (jpeg ? ".jpg" : ".bmp"))).string();
    const int64_t rate = std::max<int64_t>(project->pi_Periods, 1);
    const int64_t start = object ? GetObjectStartPos(object) : project->RangeInfo.ri_Left;
    const int64_t end = GetProjektEnd(project, false);
    VideoFrameInfo format;
    format.Set(MEDIASUBTYPE_RGB24, SIZE{width, height}, aspect, 0);
    // The arrangement renders as for an export: the readers deliver the
    // export's colour formats while the frames are searched.
    project->pi_Flags = (project->pi_Flags & ~0x30000u) | 0x8000u;
    FindFrameInWaveProjekte(project, 0x8, MEDIASUBTYPE_YUY2);
    FindFrameInWaveProjekte(project, 0x12405, MEDIASUBTYPE_RGB24);
    SetExportRunning(true);
    bool written = false;
    for (int64_t position = start; !written; position += rate) {
        if (IZQVideoFrame* frame = GetArrangementVideoFrame(project, static_cast<int32_t>(position), &format,
                                                            kThumbnailFrameFlags, nullptr)) {
            const BITMAPINFOHEADER* header = frame->GetFormat();
            const BYTE* bits = frame->GetBits();
            const bool found = header && bits && !IsUniformDarkFrame(header, bits, kThumbnailDarkThreshold);
            if (found)
                written = jpeg ? SaveDibAsJpeg(path, header, bits, -1) : SaveDibAsBmp(path, header, bits);
            frame->Release();
            if (found)
                break;
        }
        const int64_t next = position + rate;
        if (next >= end || (next - start) * 1000 / rate >= kThumbnailSearchMilliseconds)
            break;
    }
    SetExportRunning(false);
    FindFrameInWaveProjekte(project, 0x1240D, MEDIASUBTYPE_RGB24);
    if (written)
        *fileName = path;
    return written;
}
