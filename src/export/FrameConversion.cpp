#include "export/FrameConversion.h"

#include "core/Memory.h"
#include "export/ExportEngine.h"
#include "core/ServiceCall.h"
#include "export/ExportInterfaces.h"
#include "export/ExportSegmenter.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMemoryCategory = 10;

bool IsRgb(const BITMAPINFOHEADER* h) { return h->biCompression == BI_RGB; }

// The pixels behind a packed DIB's header and its masks or colour table.
const BYTE* PixelsOf(const BITMAPINFOHEADER* h)
{
    const size_t table = h->biCompression == BI_BITFIELDS ? 12 : 4 * static_cast<size_t>(h->biClrUsed);
    return reinterpret_cast<const BYTE*>(h) + h->biSize + table;
}

BYTE Clamp(int v) { return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// YUY2 (top-down rows of Y0 U Y1 V) into a bottom-up 24-bit picture, BT.601.
void Yuy2ToRgb24(const BITMAPINFOHEADER* source, const BYTE* pixels, const BITMAPINFOHEADER* target, BYTE* bits)
{
    const int32_t w = source->biWidth, h = DibHeight(source);
    const int32_t sourceRow = ((w * 2) + 3) & ~3, targetRow = DibRowBytes(target);
    for (int32_t y = 0; y < h; ++y) {
        const BYTE* s = pixels + static_cast<size_t>(y) * sourceRow;
        BYTE* d = bits + static_cast<size_t>(h - 1 - y) * targetRow;
        for (int32_t x = 0; x < w; x += 2) {
            const int u = s[2 * x + 1] - 128, v = s[2 * x + 3] - 128;
            for (int i = 0; i < 2 && x + i < w; ++i) {
                const int c = 298 * (s[2 * (x + i)] - 16);
                BYTE* p = d + 3 * (x + i);
                p[0] = Clamp((c + 516 * u + 128) >> 8);
                p[1] = Clamp((c - 100 * u - 208 * v + 128) >> 8);
                p[2] = Clamp((c + 409 * v + 128) >> 8);
            }
        }
    }
}

} // namespace

void VideoStreamFrameConverter::Init()
{
    m_target = nullptr;
    m_targetSize = 0;
    Reset();
}

void VideoStreamFrameConverter::Reset()
{
    m_passthrough = true;
    std::memset(&m_source, 0, sizeof m_source);
    if (m_target)
        FreeMem(m_target, static_cast<LONG>(m_targetSize + sizeof(BITMAPINFOHEADER)), kMemoryCategory);
    m_target = nullptr;
    m_targetSize = 0;
}

HRESULT VideoStreamFrameConverter::ResetAndSucceed()
{
    Reset();
    return S_OK;
}

HRESULT VideoStreamFrameConverter::Prepare(const BITMAPINFOHEADER* source, const BITMAPINFOHEADER* target,
                                           uint32_t flags)
{
    if (!source || !target)
        return E_POINTER;
    const bool sameSize = source->biWidth == target->biWidth && DibHeight(source) == DibHeight(target);
    const bool sizeOk = sameSize || (IsRgb(source) && IsRgb(target));
    const bool formatOk = source->biCompression == target->biCompression ||
                          (IsRgb(target) && (IsRgb(source) || source->biCompression == FOURCC_YUY2));
    const bool fieldsOk = (flags & 0x3F) == 0 || IsRgb(target);
    Reset();
    if (!sizeOk || !formatOk || !fieldsOk)
        return E_FAIL;
    const uint32_t size = static_cast<uint32_t>(
        std::max<int32_t>(static_cast<int32_t>(target->biSizeImage), DibImageBytes(target)));
    m_target = static_cast<BYTE*>(AllocMem(static_cast<LONG>(size + sizeof(BITMAPINFOHEADER)), kMemoryCategory));
    if (!m_target)
        return E_FAIL;
    m_source = *source;
    m_targetSize = size;
    std::memcpy(m_target, target, sizeof(BITMAPINFOHEADER));
    m_passthrough = false;
    return S_OK;
}

HRESULT VideoStreamFrameConverter::Convert(const BITMAPINFOHEADER* frame, const BITMAPINFOHEADER* target,
                                           const BITMAPINFOHEADER** out, uint32_t flags)
{
    if (!frame || !target || !out)
        return E_POINTER;
    const BITMAPINFOHEADER* current = m_passthrough ? frame : reinterpret_cast<const BITMAPINFOHEADER*>(m_target);
    if (std::memcmp(frame, &m_source, sizeof m_source) != 0 ||
        std::memcmp(target, current, sizeof(BITMAPINFOHEADER)) != 0) {
        (void)ResetAndSucceed();
        if (const HRESULT prepared = Prepare(frame, target, flags); FAILED(prepared))
            return prepared;
    }
    const BITMAPINFOHEADER* result = frame;
    if (!m_passthrough) {
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(m_target);
        BYTE* bits = m_target + sizeof(BITMAPINFOHEADER);
        if (frame->biCompression == FOURCC_YUY2 && IsRgb(header)) {
            Yuy2ToRgb24(frame, PixelsOf(frame), header, bits);
        } else if (frame->biWidth == header->biWidth && DibHeight(frame) == DibHeight(header)) {
            std::memcpy(bits, PixelsOf(frame), std::min<size_t>(m_targetSize, DibImageBytes(frame)));
        } else {
            const RECT from{0, 0, frame->biWidth, DibHeight(frame)}, to{0, 0, header->biWidth, DibHeight(header)};
            StretchCopyBitmap(header, bits, &to, frame, PixelsOf(frame), &from);
        }
        result = header;
    }
    if ((flags & 0x3F) && IsRgb(result) && result->biBitCount == 24)
        ApplyFieldOperation(result, const_cast<BYTE*>(PixelsOf(result)), flags);
    *out = result;
    return S_OK;
}

void CopyFieldLines(const BITMAPINFOHEADER* header, void* destination, const void* source, bool secondField)
{
    if (!header || !destination || !source)
        return;
    const int32_t row = DibRowBytes(header);
    for (int32_t y = secondField ? 1 : 0; y < DibHeight(header); y += 2)
        std::memcpy(static_cast<BYTE*>(destination) + static_cast<size_t>(y) * row,
                    static_cast<const BYTE*>(source) + static_cast<size_t>(y) * row, static_cast<size_t>(row));
}

void ApplyFieldOperation(const BITMAPINFOHEADER* header, BYTE* bits, uint32_t flags)
{
    if (!header || !bits)
        return;
    const int32_t row = DibRowBytes(header), h = DibHeight(header);
    auto line = [&](int32_t y) { return bits + static_cast<size_t>(y) * row; };
    const uint32_t operation = flags & 0x3F;
    if (operation == FIELD_KEEP_0 || operation == FIELD_KEEP_1) {
        const int32_t kept = operation == FIELD_KEEP_0 ? 0 : 1;
        for (int32_t y = kept; y < h; y += 2) {
            const int32_t other = kept == 0 ? y + 1 : y - 1;
            if (other >= 0 && other < h)
                std::memcpy(line(other), line(y), static_cast<size_t>(row));
        }
    } else if (operation == FIELD_REBUILD_1 || operation == FIELD_REBUILD_0) {
        for (int32_t y = operation == FIELD_REBUILD_1 ? 1 : 0; y < h; y += 2) {
            const BYTE* above = line(y > 0 ? y - 1 : y + 1);
            const BYTE* below = line(y + 1 < h ? y + 1 : y - 1);
            BYTE* d = line(y);
            for (int32_t i = 0; i < row; ++i)
                d[i] = static_cast<BYTE>((above[i] + below[i] + 1) / 2);
        }
    }
}

int32_t GetImageSizeForFormat(DWORD compression, int32_t width, int32_t height, bool aligned)
{
    if (width <= 0 || height <= 0)
        return 0;
    const int32_t n = width * height;
    auto up4 = [](int32_t v) { return (v + 3) & ~3; };
    switch (compression) {
    case BI_RGB: return aligned ? up4(width * 3) * height : width * 3 * height;
    case FOURCC_YV12: return aligned ? up4(n) + 2 * up4(n / 4) : n + 2 * (n / 4);
    case FOURCC_YUY2: return 2 * (aligned ? up4(n) : n);
    default: return 0;
    }
}

bool ObjectNeedsRendering(ProjektInfo* project, PlayListEntry* object, int64_t position)
{
    if (!object)
        return false;
    if (GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL) != 1.0f)
        return true;
    if (position < int64_t{object->ple_StartZeit} + object->ple_StartOffset ||
        position > int64_t{object->ple_TempEndZeit} - object->ple_TempEndOffset)
        return true;
    if (object->ple_Volume != 0xFFFF)
        return true;
    if (object->ple_FXActive.Any() || object->ple_DynamicFX.Any())
        return true;
    SampleInfo* track = project ? FindTrackOfObjectInProjekt(project, object) : nullptr;
    return track && track->si_TrackFX.Any();
}

bool IsSourceFormatLikeExport(ProjektInfo* project, PlayListEntry* object)
{
    IZQVideoExport* exporter = project ? GetProjectExporter(project) : nullptr;
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    if (!exporter || !source || !object->ple_SI || !(object->ple_SI->si_MediaFlags & MF_VIDEO) ||
        !Call(GetExportSourceServices().GetVideoReader, static_cast<IUnknown*>(nullptr), source))
        return false;
    FormatInfo mine = MakeFormatInfo(VSI_ALL), theirs = MakeFormatInfo(VSI_ALL);
    if (FAILED(exporter->GetFormatInfo(&mine, nullptr)) ||
        FAILED(Call(GetExportSourceServices().GetStreamInfo, E_NOTIMPL, source, &theirs)))
        return false;
    if (mine.vsi_ExportKind == EXPORT_KIND_DV && theirs.vsi_ExportKind == EXPORT_KIND_DV)
        return std::memcmp(&mine.vsi_Rect, &theirs.vsi_Rect, sizeof(RECT)) == 0;
    return mine.vsi_ExportKind == EXPORT_KIND_ZQV && theirs.vsi_ExportKind == EXPORT_KIND_ZQV;
}

bool IsInterlaceRelevantSource(ProjektInfo* source, bool)
{
    if (!source || !IsWaveProjektInList(source))
        return false;
    // The readers' media information is not kept yet: a source without a
    // reader answers by its flags, one with a reader by its frame height.
    if (!Call(GetExportSourceServices().GetVideoReader, static_cast<IUnknown*>(nullptr), source))
        return (source->pi_Flags & (0x10000 | 0x4000)) != 0;
    FormatInfo info = MakeFormatInfo(VSI_RECT);
    return SUCCEEDED(Call(GetExportSourceServices().GetStreamInfo, E_NOTIMPL, source, &info)) &&
           info.vsi_Rect.bottom - info.vsi_Rect.top >= 480;
}

bool ProjectHasInterlacedVideo(ProjektInfo* project)
{
    if (!project || project->pi_Kind == PROJEKT_KIND_WAVE)
        return false;
    for (SampleInfo* track : TracksOf(project))
        if (!(track->si_Flags & 1))
            for (PlayListEntry* object : ObjectsOf(track))
                if (IsInterlaceRelevantSource(object->ple_PI, true))
                    return true;
    return false;
}

void TakeFrameRateFromExporter(ProjektInfo* project, bool fields)
{
    IZQVideoExport* exporter = project ? GetProjectExporter(project) : nullptr;
    if (!exporter)
        return;
    FormatInfo info = MakeFormatInfo(VSI_FRAMERATE);
    if (SUCCEEDED(exporter->GetFormatInfo(&info, nullptr)) && (info.vsi_Mask & VSI_FRAMERATE) &&
        info.vsi_FrameRate > 0.0)
        project->pi_FrameRate = fields ? 2.0 * info.vsi_FrameRate : info.vsi_FrameRate;
}

HRESULT FindEmptyTrackPair(ProjektInfo* project, int32_t* index)
{
    if (!project)
        return E_INVALIDARG;
    if (index)
        *index = 0;
    int32_t i = 0;
    bool previousEmpty = false;
    for (SampleInfo* track : TracksOf(project)) {
        const bool empty = track->si_PlayListEntryCount == 0 && !(track->si_Flags & 1);
        if (empty && previousEmpty) {
            if (index)
                *index = i - 1;
            return S_OK;
        }
        previousEmpty = empty;
        ++i;
    }
    return S_FALSE;
}
