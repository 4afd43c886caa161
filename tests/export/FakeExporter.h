// A module of made-up format for the engine and segmenter tests: it answers
// the FormatInfo it is given, takes compressed copies when asked (and, with
// dp4 set, whole-source copies and its two encoder parameters), and counts
// what it is handed.
#pragma once

#include "export/ExportSegmenter.h"
#include "export/VideoExport.h"
#include "import/ImportInterfaces.h"

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Stands in for an export module so that a test can steer its answers and read back what it was
// handed. A test sets the public fields first; FindInterface then decides from dp4 and
// colorFormats which optional interfaces a caller can obtain. The write and copy calls append to
// the public lists and counters, which the test inspects afterwards. Settings, audio format and
// writer set-up are accepted without being looked at.
class FakeExporter final : public VideoExport,
                           public IZQCompressedVideoExport,
                           public IZQChapterInfo,
                           public IZQDp4SmartCopyVideoExport,
                           public IZQParameter,
                           public IZQColorFormatSupport {
public:
    // Several bases bring their own IUnknown methods; forwarding them to VideoExport gives the
    // object one reference count and one interface lookup, whichever interface is used.
    TEV_FORWARD_IUNKNOWN_TO(VideoExport)

    explicit FakeExporter(const FormatInfo& format) : info(format) {}

    HRESULT PrepareSettings(const void*, uint32_t, int32_t, uint32_t, FormatHeaderRef*) override { return S_OK; }
    HRESULT SetAudioFormat(const WAVEFORMATEX*, uint32_t) override { return S_OK; }
    HRESULT GetFormatInfo(FormatInfo* out, FormatHeaderRef*) override
    {
        // Copies the whole record over the caller's, including its mask, so which fields were
        // asked for makes no difference.
        std::memcpy(out, &info, sizeof info);
        return S_OK;
    }
    HRESULT InitWriter(const char*, const BITMAPINFOHEADER*, int64_t, const WAVEFORMATEX*, uint32_t) override
    {
        return S_OK;
    }
    HRESULT CloseWriter() override { return closeResult; }
    // The frame is counted before onFrame runs, so the callback already sees it in videoFrames.
    // Its first rows are recorded after the callback. The frame must have at least two rows, with
    // the pixels directly after the header and no palette between.
    HRESULT WriteVideoFrame(uint32_t, int64_t, const BITMAPINFOHEADER* frame, uint32_t*, uint32_t) override
    {
        ++videoFrames;
        if (onFrame)
            onFrame();
        // The first byte of the first two rows in memory.
        const BYTE* bits = reinterpret_cast<const BYTE*>(frame) + frame->biSize;
        // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is 4,
        // and 4 * 4 gives 16 bytes.
        const auto row = static_cast<size_t>(((frame->biWidth * frame->biBitCount + 31) / 32) * 4);
        firstRows.emplace_back(bits[0], bits[row]);
        return S_OK;
    }
    HRESULT WriteAudioBuffer(uint32_t, int64_t, const void*, uint32_t frames, uint32_t*, uint32_t) override
    {
        // Adds up sample frames, not bytes or buffers.
        audioFrames += frames;
        return S_OK;
    }
    HRESULT WriteProprietaryData(uint32_t, int64_t, const void*, uint32_t, uint32_t) override { return E_NOTIMPL; }
    HRESULT PreviewFile() override { return S_OK; }

    // The copy is recorded before it is judged, so a refused one is in copiedFrames too. With
    // refuseCopyAt at 2 the second call answers S_FALSE and the list then holds two entries. A
    // copy without a source name adds nothing to copiedSources, so the two lists need not line up
    // by index.
    HRESULT WriteCompressedData(const CompressedDataInfo* data, uint32_t*) override
    {
        copiedFrames.push_back(data->cdi_First);
        if (data->cdi_Source)
            copiedSources.emplace_back(static_cast<const char*>(data->cdi_Source));
        return static_cast<int>(copiedFrames.size()) == refuseCopyAt ? S_FALSE : S_OK;
    }
    HRESULT CheckSource(IUnknown*, uint32_t) override { return checkSource; }
    HRESULT SetCopyReference(uint32_t, void*, uint32_t) override { return S_OK; }
    HRESULT EndCopy() override { return S_OK; }

    HRESULT ClearChapters() override
    {
        chapters.clear();
        return S_OK;
    }
    HRESULT AddChapter(const ChapterRecord* chapter) override
    {
        chapters.push_back(*chapter);
        return S_OK;
    }

    HRESULT OpenDp4SmartCopy(int32_t audioType, uint32_t) override
    {
        dp4AudioType = audioType;
        return S_OK;
    }
    // Keeps its own copy of the file name, which must not be null. refuseCopyAt counts from 1 here
    // as well, against the segments, and the failing segment stays in the list.
    HRESULT AddDp4SmartCopySegment(const char* file, int64_t first, int64_t last, uint32_t) override
    {
        dp4Segments.emplace_back(file, first, last);
        return static_cast<int>(dp4Segments.size()) == refuseCopyAt ? E_FAIL : S_OK;
    }
    HRESULT CloseDp4SmartCopy() override
    {
        ++dp4Closed;
        return S_OK;
    }
    // Picks the field that answers the id, so a test may change the values between calls. The
    // value must have room for 32 bits; the type and size arguments are left untouched, and an
    // unknown id fails before the value is written.
    HRESULT GetParameter(uint32_t id, uint32_t*, void* value, uint32_t*, uint32_t) override
    {
        const uint32_t* found = id == PAI_ENC_MPEG_DP4_GOP_COPY_SET ? &gopCopy
                                : id == PAI_ENC_DISKTYPE            ? &diskType
                                : id == PAI_ENC_SMART               ? &smart
                                                                    : nullptr;
        if (!found)
            return E_INVALIDARG;
        *static_cast<uint32_t*>(value) = *found;
        return S_OK;
    }
    HRESULT SetParameter(uint32_t, uint32_t, const void*, uint32_t, uint32_t) override { return E_NOTIMPL; }
    // Only answers whether the format is in colorFormats; the choice itself is not remembered.
    HRESULT SetColorFormat(GUID subtype, LONG, DWORD) override
    {
        for (const GUID& taken : colorFormats)
            if (IsEqualGUID(taken, subtype))
                return S_OK;
        return E_FAIL;
    }

    FormatInfo info;
    HRESULT checkSource = S_OK;
    HRESULT closeResult = S_OK; // what finishing the file answers
    // Offers the DP4 copy and parameter interfaces; it must be set before the caller asks for
    // them.
    bool dp4 = false;
    uint32_t gopCopy = 1, diskType = 1, smart = 1;
    int32_t dp4AudioType = -1;
    int dp4Closed = 0;
    std::vector<std::tuple<std::string, int64_t, int64_t>> dp4Segments;
    int videoFrames = 0;
    int64_t audioFrames = 0;
    std::vector<ChapterRecord> chapters;
    // One pair per frame, in the order written, which shows whether the rows arrived in the
    // expected order.
    std::vector<std::pair<BYTE, BYTE>> firstRows;
    std::vector<int64_t> copiedFrames;
    std::vector<std::string> copiedSources;
    std::function<void()> onFrame;  // runs inside every frame written
    // Counted from 1, so the default of -1 never matches.
    int refuseCopyAt = -1;          // the copy that answers "render this frame instead" (DP4: fails)
    std::vector<GUID> colorFormats; // taken besides RGB; none: no colour-format interface

protected:
    // Each result is cast to its own base before it becomes a void pointer, because the bases lie
    // at different addresses in the object and the caller casts straight back to the interface. An
    // optional interface that is switched off ends in the null of the last line, as an unknown one
    // does.
    void* FindInterface(REFIID iid) override
    {
        if (IsEqualIID(iid, IID_IZQCompressedVideoExport))
            return static_cast<IZQCompressedVideoExport*>(this);
        if (!colorFormats.empty() && IsEqualIID(iid, IID_IZQColorFormatSupport))
            return static_cast<IZQColorFormatSupport*>(this);
        if (dp4 && IsEqualIID(iid, IID_IZQDp4SmartCopyVideoExport))
            return static_cast<IZQDp4SmartCopyVideoExport*>(this);
        if (dp4 && IsEqualIID(iid, IID_IZQParameter))
            return static_cast<IZQParameter*>(this);
        return IsEqualIID(iid, IID_IZQChapterInfo) ? static_cast<IZQChapterInfo*>(this) : nullptr;
    }
};

// A video format of the given kind, size and rate, progressive and square.
inline FormatInfo VideoFormat(uint32_t kind, int32_t width, int32_t height, double fps)
{
    FormatInfo f = MakeFormatInfo(0);
    // The mask is set by hand to the fields this format vouches for. The field order is among them
    // but is not assigned below, so it keeps what MakeFormatInfo gave.
    f.vsi_Mask = VSI_KIND | VSI_CAPS | VSI_RECT | VSI_FRAMERATE | VSI_FIELDORDER | VSI_ASPECT;
    f.vsi_ExportKind = kind;
    f.vsi_Caps = VSI_CAP_NO_AUDIO;
    f.vsi_Rect = RECT{0, 0, width, height};
    f.vsi_FrameRate = fps;
    // The cast keeps the fraction: 640 by 480 gives 1.333, where integer division would give 1.
    f.vsi_AspectRatio = static_cast<double>(width) / height;
    return f;
}
