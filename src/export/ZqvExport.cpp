/*
 * Stores video frames as JPEG chunks and audio as PCM chunks in a file of 64-bit chunks, with a
 * table of their positions behind them. DeriveHeader turns the settings into m_header, InitWriter
 * opens the file, and the two write methods append at the file information's writePosition.
 * CloseWriter then writes the table, followed by the list sizes and headers that depend on it. If
 * a size limit is set, WriteVideoFrame calls SplitFile to finish one part and go on in the next.
 * The lock of the file information is held while a chunk and its table entry are added, so that
 * position and table agree.
 */
#include "export/ZqvExport.h"

#include "export/ZqvExportDialog.h"

#include "core/DebugFlags.h"
#include "core/Logger.h"
#include "core/PerformanceTimers.h"
#include "export/ExportOptions.h"
#include "export/ExportUtilities.h"
#include "import/MemJpeg.h"
#include "import/Riff64.h"
#include "import/SubFileWriter.h"
#include "import/ZQVFileInfo.h"
#include "import/ZQVFrameTable.h"
#include "import/ZqvStepTrace.h"
#include "model/ModelServices.h"
#include "model/records/ModelRecords.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrameInfo.h"
#include "platform/media/WaveFormat.h"
#include "platform/mmio/FileSystem.h"
#include "platform/mmio/Files.h"
#include "platform/mmio/Mmio.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Time.h"
#include "platform/win32/VersionInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The performance timers of the writer: the whole export, and the time
// between two frames.
CPerfTimer** FrameExportTotalTimer() { return PerformanceTimerSlot(kPtFrameExportTotal); }
// The row is looked up by name once, on the first call, and kept; the slot is fetched anew each
// time.
CPerfTimer** FrameExportDiffTimer()
{
    static const int row = FindPerformanceTimerRow("FrameExportDiff");
    return PerformanceTimerSlot(row);
}

// The sites of the writer's timing traces.
ZqvStepTrace::Site g_frameSite{""};
ZqvStepTrace::Site g_fieldSite{"  ZQVW frame to field"}, g_yv12Site{"  ConvertYUY2ToYV12"},
    g_compressSite{"  Compress frame"}, g_writeSite{"  Write to file"};
ZqvStepTrace::Site g_videoHandleSite{"    ZQVW get file handle for video write"},
    g_videoSeekSite{"    ZQVW file seek for video write"}, g_videoWriteSite{"    ZQVW file write video"};
ZqvStepTrace::Site g_audioSite{""};
ZqvStepTrace::Site g_audioHandleSite{"    ZQVWA get file handle for audio write"},
    g_audioSeekSite{"    ZQVWA file seek for audio write"}, g_audioWriteSite{"    ZQVWA file write audio"};

// A compression as four characters; the codes 0 to 3 by their names.
std::string CompressionText(const BITMAPINFOHEADER* frame)
{
    if (!frame)
        return "EROR";
    static const char* const kNamed[] = {"RGB ", "RLE8", "RLE4", "BFLD"};
    if (frame->biCompression < 4)
        return kNamed[frame->biCompression];
    // A FOURCC has its first character in the lowest byte, so 0x32595559 reads as "YUY2".
    const DWORD c = frame->biCompression;
    return std::string{char(c), char(c >> 8), char(c >> 16), char(c >> 24)};
}

constexpr uint32_t kZqvKind = EXPORT_KIND_ZQV;
// Eight bytes of id and a 64-bit size. The size stored in a chunk does not count these 16 bytes,
// while the entries of the frame table do.
constexpr int kChunkHeader = 16;
// What a write answers when the disk is full or the file is gone.
constexpr HRESULT kDiskFullResult = HRESULT(0x80040007);

// Only the difference of two results has a meaning. A frequency of zero gives 0.0 instead of a
// division by zero.
double NowMs()
{
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart > 0 ? double(count.QuadPart) * 1000.0 / double(frequency.QuadPart) : 0.0;
}

// The codec record's class identifier, in the usual GUID byte layout.
constexpr BYTE kCodecRecord[24] = {0x7F, 0x74, 0x96, 0xB5, 0xE3, 0x71, 0x87, 0x4D, 0x9A, 0x8F, 0x1C, 0x69,
                                   0xEA, 0xA3, 0xE4, 0x16, 0,    0,    0,    0,    0,    0,    0,    0};

// A seek counts as done only if the file pointer ends exactly at the wanted offset.
bool Seek(HANDLE file, uint64_t to) { return R64Seek(file, int64_t(to), FILE_BEGIN) == int64_t(to); }

// A plain chunk holding `data`, its size patched on closing.
bool WritePlainChunk(HANDLE file, const char* id, const void* data, DWORD n)
{
    // Starts as null because the description is freed on every path, even when creating the chunk
    // failed.
    R64ChunkDesc* chunk = nullptr;
    const bool ok = R64CreateChunk(file, &chunk, id) && WriteAll(file, data, n) && R64CloseChunk(file, chunk);
    R64FreeDesc(&chunk);
    return ok;
}

// Packed YUY2 (Y0 U Y1 V) to planar YV12 (Y, V, U): chroma of each row
// pair averaged.
bool ConvertYUY2ToYV12(const BITMAPINFOHEADER* from, const BYTE* src, BITMAPINFOHEADER* to)
{
    // Both pictures must agree in size and have at least 2 by 2 pixels, as chroma is shared by
    // blocks of that size. Rows are read in memory order from the top.
    const int w = from->biWidth, h = DibHeight(from);
    if (w != to->biWidth || h != DibHeight(to) || w < 2 || h < 2)
        return false;
    const int stride = DibRowBytes(w, 16);
    BYTE* y = DibBits(to);
    // YV12 puts the V plane before the U plane. At 640x480 luma takes 307200 bytes, V starts
    // there, and U follows 320 * 240 = 76800 bytes later at 384000.
    BYTE* v = y + size_t(w) * size_t(h);
    BYTE* u = v + size_t(w / 2) * size_t(h / 2);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            y[size_t(r) * size_t(w) + size_t(x)] = src[size_t(r) * size_t(stride) + size_t(2 * x)];
    for (int r = 0; r < h / 2; ++r)
        for (int x = 0; x < w / 2; ++x) {
            // Four bytes hold two pixels, so each chroma column advances by four; a and b are the
            // two rows of a pair. The added 1 rounds halves up: 100 and 103 give 102. With an odd
            // height the last row supplies luma only.
            const BYTE* a = src + size_t(2 * r) * size_t(stride) + size_t(4 * x);
            const BYTE* b = a + stride;
            u[size_t(r) * size_t(w / 2) + size_t(x)] = BYTE((a[1] + b[1] + 1) / 2);
            v[size_t(r) * size_t(w / 2) + size_t(x)] = BYTE((a[3] + b[3] + 1) / 2);
        }
    return true;
}

// Rows parity, parity + 2, ... of a frame (counted from the top picture
// row) into the field picture.
bool TakeField(const BITMAPINFOHEADER* frame, const BYTE* bits, int parity, BITMAPINFOHEADER* field)
{
    // Only 24-bit RGB and packed YUV can be split by copying whole rows, and the field must have
    // the same format since no conversion takes place.
    const bool rgb = frame->biCompression == 0 && frame->biBitCount == 24;
    if (frame->biCompression != field->biCompression || (!rgb && !IsPackedYuvFormat(frame->biCompression)))
        return false;
    const int rowBytes = DibRowBytes(frame->biWidth, frame->biBitCount);
    if (rowBytes != DibRowBytes(field->biWidth, field->biBitCount))
        return false;
    const int h = DibHeight(frame), fieldRows = DibHeight(field);
    // Parity 0 takes the longer half of an odd height: of 5 rows it copies 0, 2 and 4, while
    // parity 1 copies 1 and 3. A field picture with fewer rows would be overrun.
    if (fieldRows < (parity == 0 ? (h + 1) / 2 : h / 2))
        return false;
    // A bottom-up RGB picture keeps its top row last in memory.
    const bool bottomUp = rgb && frame->biHeight > 0;
    BYTE* out = DibBits(field);
    int n = 0;
    for (int row = parity; row < h; row += 2, ++n) {
        // In a bottom-up frame of 4 rows, picture rows 0 and 2 lie at memory rows 3 and 1. They go
        // to field rows 1 and 0, so the field is bottom-up as well.
        const int memoryRow = bottomUp ? h - 1 - row : row;
        const int fieldRow = bottomUp ? fieldRows - 1 - n : n;
        std::memcpy(out + size_t(fieldRow) * size_t(rowBytes), bits + size_t(memoryRow) * size_t(rowBytes),
                    size_t(rowBytes));
    }
    return true;
}

} // namespace

// Begins with fixed values and replaces each by the project's where that is positive. Without a
// current project the audio rate stays 44100.
ZqvSettings DefaultZqvSettings()
{
    ZqvSettings s{};
    s.kind = kZqvKind;
    s.size = sizeof s;
    s.width = 640;
    s.height = 480;
    s.frameRate = 25.0;
    s.quality = 75;
    s.aspectRatio = 4.0 / 3.0;
    int32_t rate = 44100;
    if (const ProjektInfo* project = HookCurrentProject()) {
        if (project->pi_Res[0] > 0 && project->pi_Res[1] > 0) {
            s.width = project->pi_Res[0];
            s.height = project->pi_Res[1];
        }
        if (project->pi_FrameRate > 0)
            s.frameRate = project->pi_FrameRate;
        if (project->pi_AspectRatio > 0)
            s.aspectRatio = project->pi_AspectRatio;
        rate = HookProjectSampleRate();
    }
    // A nonzero answer means the project's aspect ratio is dropped for that of the resulting size,
    // as for square pixels: 640x480 gives 1.333.
    if (ClampExportFrameSize(s.width, s.height, 0) != 0)
        s.aspectRatio = double(s.width) / double(s.height);
    s.wFormatTag = 1;
    s.nChannels = 2;
    s.nSamplesPerSec = DWORD(rate);
    s.nBlockAlign = 4;
    s.wBitsPerSample = 16;
    s.nAvgBytesPerSec = DWORD(rate) * 4;
    return s;
}

// The gate for settings that come from outside: kind and size must match before the other fields
// count.
bool IsValidZqvSettings(const ZqvSettings& s)
{
    if (s.kind != kZqvKind || s.size != sizeof s || IsInvalidExportFrameSize(s.width, s.height, 0))
        return false;
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
    if (!(s.frameRate >= 0.00001 && s.frameRate <= 100) || !(s.aspectRatio >= 0.1 && s.aspectRatio <= 10))
        return false;
    // With audio off the audio fields are not looked at. A channel count of 0 passes, because
    // DeriveHeader replaces it by 2.
    return s.audioMode == 1 || (s.nChannels <= 7 && s.nSamplesPerSec >= 8000 && s.nSamplesPerSec <= 96000);
}

CJpegVideoExport::CJpegVideoExport()
{
    m_settings = DefaultZqvSettings();
    DeriveHeader();
}

// Lets go of memory and references but writes no frame table; finishing a file is the work of
// CloseWriter. Each deferred part holds a reference of its own, taken in WriteFrameTable, and
// needs its own Release.
CJpegVideoExport::~CJpegVideoExport()
{
    ReleaseFile();
    for (CZQVFileInfo* part : m_deferredParts)
        part->Release();
    R64FreeDesc(&m_riff);
    R64FreeDesc(&m_frames);
}

void* CJpegVideoExport::FindInterface(REFIID iid)
{
    if (iid == IID_IZQStatus)
        return static_cast<IZQStatus*>(this);
    if (iid == IID_IZQExportSettings)
        return static_cast<IZQExportSettings*>(this);
    if (iid == IID_IZQColorFormatSupport)
        return static_cast<IZQColorFormatSupport*>(this);
    if (iid == IID_IZQExportFileSplitter)
        return static_cast<IZQExportFileSplitter*>(this);
    return nullptr;
}

// Has to run after every change of m_settings. It builds m_header from nothing, so compression,
// counts and table position set there before are lost; InitWriter and SplitFile therefore set the
// compression after calling it.
void CJpegVideoExport::DeriveHeader()
{
    ZqvSettings& s = m_settings;
    // Audio settings that are not PCM or lack channels or a rate fall back to stereo at the
    // project's rate. This comes first because the fields below are derived from them.
    if (s.wFormatTag != 1 || s.nChannels == 0 || s.nSamplesPerSec == 0) {
        s.nChannels = 2;
        s.nSamplesPerSec = DWORD(HookProjectSampleRate());
    }
    // What is written is always 16-bit PCM at the settings' rate and channels.
    s.wFormatTag = 1;
    s.wBitsPerSample = 16;
    // Two bytes per channel: stereo gives 4, which at 48000 Hz makes 192000 bytes per second on
    // the next line.
    s.nBlockAlign = WORD(2 * s.nChannels);
    s.nAvgBytesPerSec = s.nSamplesPerSec * s.nBlockAlign;
    s.cbSize = 0;
    m_header = ZqvHeader{};
    m_header.jpgvh_ulHeaderSize = sizeof(ZqvHeader);
    m_header.jpgvh_ulVersion = 3;
    // Holds only until WriteFrameTable stores where the table really begins. The audio length
    // below is likewise replaced there.
    m_header.jpgvh_ui64FrameTablePos = 16;
    m_header.jpgvh_ulReserved1 = 1;
    m_header.jpgvh_dFrameRate = s.frameRate;
    m_header.jpgvh_ulWidth = m_header.jpgvh_ulWidth2 = uint32_t(s.width);
    m_header.jpgvh_ulHeight = m_header.jpgvh_ulHeight2 = uint32_t(s.height);
    m_header.jpgvh_ulQuality = s.quality;
    m_header.jpgvh_dAspectRatio = s.aspectRatio;
    m_header.jpgvh_ui64AudioTotalLengthSamples = ~uint64_t(0);
    // Mode 1 turns audio off. The other modes set ZQV_FLAG_AVI, the flag that InitFile,
    // WriteHeaders and WriteAudioBuffer test before they handle audio.
    m_header.jpgvh_ulFlags = s.audioMode == 1 ? ZQV_FLAG_NO_AUDIO : ZQV_FLAG_AVI;
    if (s.interlaceMode == 1)
        m_header.jpgvh_ulFlags |= ZQV_FLAG_BOTTOM_FIELD_FIRST;
    else if (s.interlaceMode == 2)
        m_header.jpgvh_ulFlags |= ZQV_FLAG_TOP_FIELD_FIRST;
}

// ---- settings

HRESULT CJpegVideoExport::PrepareSettings(const void*, uint32_t, int32_t useGiven, uint32_t, FormatHeaderRef* header)
{
    // The settings decide the layout of the open file, so they may not be replaced while one is
    // being written.
    if (m_state == kStateWriting)
        return E_FAIL;
    ResetFileList();
    // A header of exactly the expected size supplies the settings without any dialog; in all other
    // cases the user is asked.
    if (useGiven && header && header->data && header->size == sizeof(ZqvHeader)) {
        ZqvHeader given;
        std::memcpy(&given, header->data, sizeof given);
        m_settings = DefaultZqvSettings();
        m_settings.width = int32_t(given.jpgvh_ulWidth);
        m_settings.height = int32_t(given.jpgvh_ulHeight);
        m_settings.frameRate = given.jpgvh_dFrameRate;
        m_settings.quality = given.jpgvh_ulQuality;
        m_settings.audioMode = (given.jpgvh_ulFlags & ZQV_FLAG_NO_AUDIO) ? 1 : 0;
        // Field order and aspect ratio are not taken from the given header: the export becomes
        // progressive, and the ratio is the project's, or 4:3 without one.
        m_settings.interlaceMode = 0;
        const ProjektInfo* project = HookCurrentProject();
        m_settings.aspectRatio = project && project->pi_AspectRatio > 0 ? project->pi_AspectRatio : 4.0 / 3.0;
        DeriveHeader();
        return S_OK;
    }
    const HRESULT hr = ShowSettingsDialog(nullptr, nullptr, 0, 0);
    // 1 is S_FALSE, the dialog's answer to Cancel. As a success code it would pass a FAILED test,
    // so it is turned into a failure.
    return hr == 1 ? HRESULT(0x80040006) : hr;
}

HRESULT CJpegVideoExport::SetAudioFormat(const WAVEFORMATEX*, uint32_t) { return S_OK; }

HRESULT CJpegVideoExport::GetFormatInfo(FormatInfo* info, FormatHeaderRef* header)
{
    if (!info)
        return E_FAIL;
    // Read before the record is cleared, since the caller passes the wanted fields in the record
    // itself. An empty mask becomes 127, the bits 0x1 to 0x40, so description, extension and
    // aspect ratio come only on request.
    const uint32_t mask = info->vsi_Mask ? info->vsi_Mask : 127;
    *info = FormatInfo{};
    info->vsi_Size = sizeof *info;
    const ZqvSettings& s = m_settings;
    if (mask & 0x1)
        info->vsi_ExportKind = kZqvKind;
    if (mask == 0x1) {
        info->vsi_Mask = 0x1;
        return S_OK;
    }
    if (mask & 0x2)
        info->vsi_Caps = 0xC0000 | (s.audioMode == 1 ? 0x4 : s.audioMode == 2 ? 0x2 : 0);
    if (mask & 0x4)
        info->vsi_Rect = {0, 0, s.width, s.height};
    if (mask & 0x200)
        info->vsi_AspectRatio = s.aspectRatio;
    if (mask & 0x8)
        info->vsi_FrameRate = s.frameRate;
    // The two numberings run opposite ways: interlace mode 1 is reported as 2, and mode 2 as 1.
    if (mask & 0x10)
        info->vsi_FieldOrder = s.interlaceMode == 1 ? 2 : s.interlaceMode == 2 ? 1 : 0;
    if (mask & 0x40) {
        info->vsi_wFormatTag = s.wFormatTag;
        info->vsi_nChannels = s.nChannels;
        info->vsi_nSamplesPerSec = s.nSamplesPerSec;
        info->vsi_nAvgBytesPerSec = s.nAvgBytesPerSec;
        info->vsi_nBlockAlign = s.nBlockAlign;
        info->vsi_wBitsPerSample = s.wBitsPerSample;
    }
    if (mask & 0x100)
        std::strcpy(info->vsi_Extension, "zqv");
    if (mask & 0x80) {
        char video[160] = {}, audio[160] = {};
        if (s.audioMode != 2)
            std::snprintf(video, sizeof video, "\r\nVideo: %dx%d; %.2f Frames/s", s.width, s.height, s.frameRate);
        if (s.audioMode != 1)
            std::snprintf(audio, sizeof audio, "\r\nAudio: %d Hz; %s%s", int(s.nSamplesPerSec),
                          s.nChannels == 1 ? "Mono" : "Stereo", s.wFormatTag == 1 ? "; PCM" : "");
        std::snprintf(info->vsi_Description, sizeof info->vsi_Description, "ZQV Export: %s%s", video, audio);
    }
    // Tells the caller which of the requested fields this module knows; other bits are dropped.
    info->vsi_Mask = mask & (0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x40 | 0x80 | 0x100 | 0x200);
    // The file header is copied only into a buffer of exactly its size. Otherwise the reference is
    // overwritten with a null pointer and the size needed, so the caller can come back with a
    // fitting buffer.
    if (header) {
        if (header->data && header->size == sizeof(ZqvHeader))
            std::memcpy(header->data, &m_header, sizeof m_header);
        else
            *header = {nullptr, sizeof(ZqvHeader)};
    }
    return S_OK;
}

HRESULT CJpegVideoExport::GetStatus(void* buffer, uint64_t* size, int32_t which)
{
    if (!size)
        return E_POINTER;
    // A negative selector asks for the open file's information instead of the settings, and a null
    // buffer again asks only for the size.
    if (which < 0) {
        if (!buffer) {
            *size = sizeof(void*);
            return S_OK;
        }
        // OpenFileInfo has added a reference, which passes to the receiver with the pointer and
        // must be released there. Marking the information as shared comes before the pointer is
        // handed out.
        CZQVFileInfo* info = m_state == kStateWriting ? OpenFileInfo() : nullptr;
        if (!info)
            return 0x80040001;
        info->SetShared(true);
        *static_cast<CZQVFileInfo**>(buffer) = info;
        return S_OK;
    }
    return CopyStatusBlob(m_settings, buffer, size);
}

HRESULT CJpegVideoExport::SetStatus(const void* buffer, uint64_t size, uint32_t flags)
{
    // This flag makes the call a pause switch that leaves the settings alone: a 4-byte value of 1
    // sets the paused bit, any other value clears it.
    if (flags & 0x2) {
        if (!buffer || size != 4)
            return E_FAIL;
        int32_t pause = 0;
        std::memcpy(&pause, buffer, 4);
        m_state = pause == 1 ? (m_state | kStatePaused) : (m_state & ~kStatePaused);
        return S_OK;
    }
    if (flags & STATUS_FLAG_RESET) {
        m_settings = DefaultZqvSettings();
    } else {
        if (!buffer || size != sizeof(ZqvSettings))
            return E_INVALIDARG;
        // Checked as a local copy, so that a refused blob leaves both m_settings and the header
        // derived from them untouched.
        ZqvSettings given;
        std::memcpy(&given, buffer, sizeof given);
        if (!IsValidZqvSettings(given))
            return E_FAIL; // a blob from a file is checked before it is taken
        m_settings = given;
    }
    DeriveHeader();
    return S_OK;
}

HRESULT CJpegVideoExport::SetStatusContext(const StatusContext*) { return 1; }

// One entry for three operations: test says whether a value would be taken, get reads and set
// stores. A value out of range is answered with 1 rather than a failure code and changes nothing;
// E_FAIL is for an unknown code or operation.
HRESULT CJpegVideoExport::DoWithSettings(SettingValue* value, uint32_t request)
{
    if (!value)
        return E_POINTER;
    // The request packs two things: the low byte is the operation, the masked part the setting.
    const uint32_t code = request & SETTING_MASK, operation = request & 0xFF;
    value->sv_Code = code;
    const bool test = operation == SETTING_OP_TEST, get = operation == SETTING_OP_GET,
               set = operation == SETTING_OP_SET;
    if (!test && !get && !set)
        return E_FAIL;
    ZqvSettings& s = m_settings;
    bool acceptable = true;
    switch (code) {
    case SETTING_FRAME_SIZE:
        if (get) {
            value->sv_Width = s.width;
            value->sv_Height = s.height;
            return S_OK;
        }
        acceptable = !IsInvalidExportFrameSize(value->sv_Width, value->sv_Height, 0);
        if (set && acceptable) {
            s.width = value->sv_Width;
            s.height = value->sv_Height;
        }
        break;
    case SETTING_FRAME_RATE:
        if (get) {
            value->sv_FrameRate = s.frameRate;
            return S_OK;
        }
        // A NaN fails both comparisons and is refused.
        acceptable = value->sv_FrameRate >= 0.00001 && value->sv_FrameRate <= 100;
        if (set && acceptable)
            s.frameRate = value->sv_FrameRate;
        break;
    case SETTING_ASPECT:
        if (get) {
            value->sv_AspectRatio = s.aspectRatio;
            return S_OK;
        }
        acceptable = value->sv_AspectRatio >= 0.1 && value->sv_AspectRatio <= 10;
        if (set && acceptable)
            s.aspectRatio = value->sv_AspectRatio;
        break;
    case SETTING_STREAM_KIND: // audio off
        if (get) {
            // Reading folds mode 2 into 0, so storing the value just read turns mode 2 into mode
            // 0.
            value->sv_StreamKind = s.audioMode == 1 ? 1 : 0;
            return S_OK;
        }
        acceptable = value->sv_StreamKind == 0 || value->sv_StreamKind == 1;
        if (set && acceptable)
            s.audioMode = value->sv_StreamKind;
        break;
    case SETTING_INTERLACE:
        if (get) {
            value->sv_Interlace = s.interlaceMode;
            return S_OK;
        }
        acceptable = value->sv_Interlace >= 0 && value->sv_Interlace <= 2;
        if (set && acceptable)
            s.interlaceMode = value->sv_Interlace;
        break;
    case SETTING_OPTIONS: // the bit rate: answered with zeros, never set
        if (set)
            return E_FAIL;
        value->sv_Options = value->sv_OptionMask = 0;
        return S_OK;
    default: return E_FAIL;
    }
    // A test must leave no trace, so the header is rebuilt only when a value was really stored.
    if (set && acceptable)
        DeriveHeader();
    return acceptable ? S_OK : 1;
}

// The settings dialog belongs to the capture and export dialogs, which are
// not built yet.
HRESULT CJpegVideoExport::ShowSettingsDialog(HWND parent, void* options, uint32_t optionsSize, uint32_t)
{
    ZqvDialogOptions given = DefaultZqvDialogOptions();
    // Options are taken only if the passed size and the size field inside both match. The passed
    // size is compared first, as the field may not be read from a smaller block.
    if (options && optionsSize == sizeof given && static_cast<const ZqvDialogOptions*>(options)->size == sizeof given)
        given = *static_cast<const ZqvDialogOptions*>(options);
    // The dialog edits a copy; Cancel or a failure drops it and leaves m_settings as it was.
    ZqvSettings copy = m_settings;
    CExportJpegConfigDlg dialog(parent ? CWnd::FromHandle(parent) : nullptr);
    switch (dialog.DoModalWithSettings(&copy, &given)) {
    case IDOK:
        m_settings = copy;
        DeriveHeader();
        return S_OK;
    case IDCANCEL: return S_FALSE;
    default: return E_FAIL;
    }
}

HRESULT CJpegVideoExport::SetColorFormat(GUID subtype, LONG, DWORD)
{
    // Only answers whether frames of this format are accepted and stores nothing: the format used
    // comes from InitWriter or from the frame itself.
    return subtype == MEDIASUBTYPE_RGB24 || subtype == MEDIASUBTYPE_YV12 || subtype == MEDIASUBTYPE_YUY2 ? S_OK : 1;
}

HRESULT CJpegVideoExport::WriteProprietaryData(uint32_t, int64_t, const void*, uint32_t, uint32_t) { return E_NOTIMPL; }

HRESULT CJpegVideoExport::PreviewFile() { return PreviewExportedFile(m_fileName.c_str()); }

// ---- the file

HRESULT CJpegVideoExport::InitWriter(const char* path, const BITMAPINFOHEADER* videoFormat, int64_t,
                                     const WAVEFORMATEX*, uint32_t flags)
{
    // Without a format the header's compression stays 0. The first frame with another compression
    // then makes WriteVideoFrame build the buffers and rewrite the headers.
    if (!videoFormat)
        TracePrintf("%s(%ld) CJpegVideoExport::InitWriter:  WARNING no BITMAPINFOHEADER supplied\n", __FILE__,
                    long(__LINE__));
    if (m_state == kStateWriting)
        return E_FAIL;
    // Clears what the previous recording left in m_header. The compression has to follow this
    // call, yet precede InitFile, which writes the header to disk.
    DeriveHeader();
    if (videoFormat)
        m_header.jpgvh_ulCompression = videoFormat->biCompression;
    if (const HRESULT hr = InitFile(path); hr != S_OK)
        return hr;
    // The file is already open here, so a failure must release it; the state has not been set to
    // writing yet.
    if (const HRESULT hr = InitializeFile(videoFormat); hr != S_OK) {
        ReleaseFile();
        return hr;
    }
    m_fileName = path;
    m_unit = 0;
    m_lastPosition = 0;
    m_firstFrame = true;
    jpgv_n64VideoFramesWritten = m_bytesWritten = m_payloadBytes = 0;
    m_largestPayload = 0;
    // Starts at the largest value so that the first payload becomes the minimum.
    m_smallestPayload = ~0u;
    m_audioSamples = m_audioChunks = m_audioBytes = 0;
    m_largestAudioChunk = 0;
    m_diskFull = m_trimmed = false;
    m_pendingStartFrames = 0;
    m_loadSum = 0;
    m_loadCount = 0;
    m_peakLoad = 0;
    // With this flag a part that is split off gets its frame table when CloseWriter runs, not at
    // the split.
    m_deferred = (flags & 0x800000) != 0;
    // The rate InitFile has just put into the file; RewriteHeaders patches the format chunk only
    // if a later rate differs.
    m_lastSampleRateWritten = SampleRateWritten();
    // Set after the counters, because the write methods accept data as soon as they see this
    // state.
    m_state = kStateWriting;
    ResetFileList();
    AddFile(path, nullptr);
    CreatePerformanceTimerBySlot(FrameExportTotalTimer());
    if (CPerfTimer* total = *FrameExportTotalTimer()) {
        total->Reset();
        total->Start();
    }
    if (CPerfTimer* diff = *FrameExportDiffTimer())
        diff->Reset();
    return S_OK;
}

HRESULT CJpegVideoExport::InitFile(const char* path)
{
    if (!path)
        return E_POINTER;
    if (!*path)
        return E_INVALIDARG;
    CZQVFileInfo* opened = nullptr;
    const HRESULT opening = CZQVFileInfo::Open(&opened, path, ZQV_MODE_WRITER);
    // Stored even if opening failed, so that m_fileInfo reflects this attempt and not an older
    // file.
    SetFileInfo(opened);
    if (opening != S_OK)
        return opening;
    HANDLE file = m_fileInfo->Handle();
    // The order is the file's layout: root list, header chunks, then the list that takes the
    // frames. The root is closed here for the first time and again in FinishCurrentFile, when its
    // full length is known; the frame list stays open. The first failing step stops the chain.
    const bool ok = R64CreateList(file, &m_riff, "ZQRIFF64", "ZQJVID64") && WriteHeaders(file) == S_OK &&
                    R64CloseList(file, m_riff) && R64CreateList(file, &m_frames, "ZQLIST64", "ZQJVFL64");
    if (!ok) {
        ReleaseFile();
        return E_FAIL;
    }
    // The first chunk goes right behind the opened frame list. From here on the writers seek to
    // this position themselves, so other file accesses may move the pointer in between.
    m_fileInfo->writePosition = uint64_t(R64Seek(file, 0, FILE_CURRENT));
    if (m_header.jpgvh_ulFlags & ZQV_FLAG_AVI) {
        // The recording's waveform beside it; when its file cannot be
        // made the recording goes on without one.
        const WAVEFORMATEX format{WAVE_FORMAT_PCM,
                                  m_settings.nChannels,
                                  DWORD(SampleRateWritten()),
                                  m_settings.nAvgBytesPerSec,
                                  m_settings.nBlockAlign,
                                  16,
                                  0};
        m_overview = new CSubFileWriter;
        m_overview->OpenSubFile(path);
        m_overview->SetWaveFormat(&format);
    }
    return S_OK;
}

int32_t CJpegVideoExport::SampleRateWritten() const
{
    // A positive override wins over the settings, both when the headers are written and when
    // RewriteHeaders later compares the rate.
    return m_sampleRateOverride > 0 ? m_sampleRateOverride : int32_t(m_settings.nSamplesPerSec);
}

HRESULT CJpegVideoExport::WriteHeaders(HANDLE file)
{
    // Packed YUV is converted to YV12 before compression, and the file names that format. The
    // change is made in a copy, because WriteVideoFrame compares incoming frames with the
    // unconverted format in m_header.
    ZqvHeader written = m_header;
    if (IsPackedYuvFormat(written.jpgvh_ulCompression))
        written.jpgvh_ulCompression = FOURCC_YV12;
    // The header is stored twice: in full, and cut to its first ZQV_HEADER_V0_SIZE bytes in a
    // chunk with another id.
    bool ok = WritePlainChunk(file, "ZQJVH264", &written, sizeof written) &&
              WritePlainChunk(file, "ZQJVHD64", &written, ZQV_HEADER_V0_SIZE);
    if (ok && (m_header.jpgvh_ulFlags & ZQV_FLAG_AVI)) {
        const WAVEFORMATEX written{WAVE_FORMAT_PCM,
                                   m_settings.nChannels,
                                   DWORD(SampleRateWritten()),
                                   m_settings.nAvgBytesPerSec,
                                   m_settings.nBlockAlign,
                                   16,
                                   0};
        // The format is laid out into a byte array of fixed length, so the chunk does not depend
        // on how the compiler pads the structure.
        BYTE format[WAVEFORMATEX_BYTES];
        WriteWaveFormatBytes(written, format);
        ok = WritePlainChunk(file, "ZQWFMT64", format, sizeof format);
    }
    const VersionBlock& version = GetProgramVersionBlock();
    const uint32_t producer[5] = {15, 1, version.fileVersionMS, version.fileVersionLS, 0};
    ok = ok && WritePlainChunk(file, "ZQJVCO64", kCodecRecord, sizeof kCodecRecord) &&
         WritePlainChunk(file, "ZQJVPD64", producer, sizeof producer);
    return ok ? S_OK : E_FAIL;
}

// Prepares codec and conversion pictures for the size and compression in m_header. The given
// format serves only for a warning, so SplitFile may pass null. WriteVideoFrame calls it again
// when the compression of the frames changes.
HRESULT CJpegVideoExport::InitializeFile(const BITMAPINFOHEADER* format)
{
    if (!CreateJpegCodec(&m_codec))
        return E_FAIL;
    // The field picture is dropped each time, so that a null m_field below reliably means a
    // progressive file.
    FreeDib(m_field);
    m_field = nullptr;
    const int width = int(m_header.jpgvh_ulWidth), height = int(m_header.jpgvh_ulHeight);
    const uint32_t compression = m_header.jpgvh_ulCompression;
    const bool fields = m_header.jpgvh_ulFlags & (ZQV_FLAG_TOP_FIELD_FIRST | ZQV_FLAG_BOTTOM_FIELD_FIRST);
    if (width <= 0 || height <= 0) {
        TracePrintf("%s(%ld) CJpegVideoExport::InitializeFile:  ERROR zqv_width = %ld, zqv_height = %ld\n", __FILE__,
                    long(__LINE__), long(width), long(height));
        return E_FAIL;
    }
    if (fields) {
        if (compression != 0 && compression != FOURCC_YUY2)
            return E_FAIL;
        if (format && (format->biWidth != width || DibHeight(format) != height))
            TracePrintf(
                "%s(%ld) CJpegVideoExport::InitializeFile:  WARNING supplied with a BITMAPINFOHEADER with "
                "incompatible resolution (zqv_width = %ld, zqv_height = %ld, biWidth = %ld, biHeight = %ld)\n",
                __FILE__, long(__LINE__), long(width), long(height), long(format->biWidth), long(format->biHeight));
        BITMAPINFOHEADER h{};
        // Rounded up to hold the longer field: a frame of 5 rows needs 3. TakeField refuses a
        // smaller picture.
        FillBitmapInfoHeader(&h, width, (height + 1) / 2, compression == 0 ? 24 : 16, compression, 0, 0, 0, 0, 0);
        m_field = AllocDibFromHeader(h, DIB_MEMORY_CATEGORY);
        if (!m_field)
            return E_OUTOFMEMORY;
    }
    if (IsPackedYuvFormat(compression)) {
        // Fields are compressed one at a time, so the YV12 picture has a field's height if there
        // is one: 640x240 for an interlaced 640x480 file. ConvertYUY2ToYV12 insists on an exact
        // match.
        const int yvHeight = m_field ? DibHeight(m_field) : height;
        // An existing picture of the right size is kept; only another size costs a new allocation.
        if (!m_yv12 || m_yv12->biWidth != width || DibHeight(m_yv12) != yvHeight) {
            FreeDib(m_yv12);
            BITMAPINFOHEADER h{};
            FillBitmapInfoHeader(&h, width, yvHeight, 12, FOURCC_YV12, 0, 0, 0, 0, 0);
            m_yv12 = AllocDibFromHeader(h, DIB_MEMORY_CATEGORY);
            if (!m_yv12)
                return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

// Converts a position to frame periods at the header's rate: 120 ms at 25 frames per second is
// 0.12 * 25 = 3. A rounding of 0.5 means nearest, 1 or more means up, and other values cut towards
// zero. An unknown unit gives 0.
int64_t CJpegVideoExport::PosToFrames(uint32_t unit, int64_t position, double rounding) const
{
    const double rate = m_header.jpgvh_dFrameRate;
    if (rate < 1) {
        TracePrintf("%s(%ld) CJpegVideoExport::PosToFrames:  ERROR invalid frame rate\n", __FILE__, long(__LINE__));
        return 0;
    }
    double seconds = 0;
    switch (unit) {
    case TIME_FORMAT_SECONDS: seconds = double(position); break;
    case TIME_FORMAT_MILLISECONDS: seconds = double(position) * 0.001; break;
    case TIME_FORMAT_100NANOS: seconds = double(position) * 0.0001; break;
    case TIME_FORMAT_SAMPLES:
    case TIME_FORMAT_FRAMES: return position;
    default:
        TracePrintf("%s(%ld) CJpegVideoExport::PosToFrames:  ERROR unknown unit\n", __FILE__, long(__LINE__));
        return 0;
    }
    const double frames = seconds * rate;
    // Casting a double beyond the range of int64_t is undefined, so the limit is tested first.
    // Dividing by the rate compares the seconds with the longest time whose frame count still
    // fits.
    if (std::fabs(seconds) >= 9223372036854775807.0 / rate) {
        static const char* const units[] = {"", "SECONDS", "MILLIS", "100NANOS"};
        TracePrintf("%s(%ld) CJpegVideoExport::PosToFrames:  ERROR overflow (pos = %lld %s, FrameRate = %g)\n",
                    __FILE__, long(__LINE__), (long long)position, units[unit], rate);
        return std::numeric_limits<int64_t>::max();
    }
    if (rounding == 0.5)
        return int64_t(std::llround(frames));
    if (rounding >= 1)
        return int64_t(std::ceil(frames));
    // The small push away from zero makes up for inexact products: 2.9999999996 would be cut to 2,
    // but with 0.000001 added it gives 3.
    return int64_t(frames + (frames < 0 ? -1e-6 : 1e-6));
}

// Takes one frame through checks, padding, position, splitting, dropped frames and compression, in
// that order. m_lastPosition moves only after a successful write, so the next advance is counted
// from the last frame that is really in the file.
HRESULT CJpegVideoExport::WriteVideoFrame(uint32_t timeFormat, int64_t time, const BITMAPINFOHEADER* frame,
                                          uint32_t* written, uint32_t)
{
    // A paused frame is swallowed as a success. m_lastPosition stays, so if positions run on
    // during the pause, the next written frame shows them as an advance.
    if (m_state & kStatePaused)
        return S_OK;
    if (m_state != kStateWriting || !m_fileInfo || m_fileInfo->Handle() == INVALID_HANDLE_VALUE || !m_fileInfo->Table())
        return 0x80040001;
    if (!frame)
        return E_INVALIDARG;
    // Smaller frames can be handled, larger ones cannot: the buffers and the header are made for
    // the file's size.
    if (frame->biWidth > int32_t(m_header.jpgvh_ulWidth) || DibHeight(frame) > int32_t(m_header.jpgvh_ulHeight))
        return E_FAIL;
    // The new format must be in m_header before InitializeFile reads it to size the buffers. The
    // headers on disk are then brought in line; the write position does not change.
    if (frame->biCompression != m_header.jpgvh_ulCompression) {
        m_header.jpgvh_ulCompression = frame->biCompression;
        if (const HRESULT hr = InitializeFile(frame); hr != S_OK)
            return hr;
        RewriteHeaders();
    }
    // The YV12 and field pictures have the file's size: a smaller packed-YUV
    // frame is padded to it (a smaller RGB frame is compressed as it is).
    if (IsPackedYuvFormat(frame->biCompression) &&
        (frame->biWidth < int32_t(m_header.jpgvh_ulWidth) || DibHeight(frame) < int32_t(m_header.jpgvh_ulHeight))) {
        // From here on frame points to the module's own padded picture, not to the caller's.
        frame = PadToFileSize(frame);
        if (!frame)
            return E_OUTOFMEMORY;
    }
    const double started = NowMs();
    // Jitter correction moves the position by the frames it inserted and
    // dropped so far.
    int64_t position = time;
    if (m_jitterFlags & kJitterCorrectVideo)
        CalcJitterCorrectedPosition(timeFormat, &position);
    // How many frame periods this one advances: more than one leaves
    // dropped frames behind the last one written.
    int64_t advance = 0;
    if (m_firstFrame) {
        // For the first frame the advance is counted from position 0. It is not turned into
        // dropped frames, but it is handed to NoWritingAfterJitter.
        advance = PosToFrames(timeFormat, position, 0.5);
        m_unit = timeFormat;
    } else if (timeFormat != m_unit) {
        TracePrintf(
            "%s(%ld) CJpegVideoExport::WriteVideoFrame:  ERROR video frame units changed - cannot calculate "
            "dropped frames correctly\n",
            __FILE__, long(__LINE__));
        m_unit = timeFormat;
    } else {
        // The distance from the last written frame: at 25 frames per second, 1000 ms followed by
        // 1120 ms is 3 periods, so two frames were dropped in between.
        advance = PosToFrames(timeFormat, position - m_lastPosition, 0.5);
    }
    if (advance <= 0 && m_lastPosition > 0)
        TracePrintf(
            "%s(%ld) CJpegVideoExport::WriteVideoFrame:  ERROR video frame position decreased - cannot "
            "calculate dropped frames correctly\n",
            __FILE__, long(__LINE__));
    // Position and advance are passed by address, so they may come back changed; a true answer
    // means that this frame is left out and the call still succeeds.
    if ((m_jitterFlags & kJitterCorrectVideo) && NoWritingAfterJitter(timeFormat, &position, &advance))
        return S_OK;
    // A frame that would take the file and its table past the size limit
    // starts the next part; checked before the frame, so that no part is
    // left without one.
    if (m_splitSize != 0 && m_splitSize != ~uint64_t(0) && m_fileInfo->NumVideoFrames() > 0) {
        // The next JPEG's size is not known yet, so the largest so far serves with half as much
        // again in reserve: a payload of 100000 bytes counts as 100016 * 3 / 2 = 150024.
        const uint64_t nextFrame = m_largestPayload + kChunkHeader;
        // A split may report a failure of the finished part and still have opened the next one.
        // Writing stops only if no file is left.
        if (m_fileInfo->writePosition + m_fileInfo->FrameTableSize() + nextFrame * 3 / 2 > m_splitSize &&
            SplitFile() != S_OK && !m_fileInfo)
            return E_FAIL;
    }
    // Only the first frame is free to start anywhere: a later one that
    // skips periods leaves dropped frames, even behind a first frame at 0.
    if (advance > 1 && !m_firstFrame)
        RecordDroppedFrames(advance);
    StopPerformanceTimer(FrameExportDiffTimer(), false);
    StartPerformanceTimer(FrameExportDiffTimer(), true, false);
    if (ProgramDebugFlags() & DEBUG_FRAME_STAMPS)
        frame = StampFrame(frame);
    char label[64];
    std::snprintf(label, sizeof label, "Write %.4s video frame %9lld", CompressionText(frame).c_str(),
                  static_cast<long long>(jpgv_n64VideoFramesWritten));
    g_frameSite.label = label;
    uint32_t bytes = 0;
    HRESULT hr;
    {
        ZqvStepTrace trace(g_frameSite);
        hr = CompressAndWrite(frame, &bytes);
    }
    if (hr != S_OK) {
        // Any failure to compress or write raises the flag, which makes FinishCurrentFile give up
        // frames at the end to make room for the table.
        m_diskFull = true;
        return hr;
    }
    m_lastPosition = position;
    m_bytesWritten += bytes;
    if (written)
        *written = bytes;
    // Done once per recording, as m_firstFrame is set again only by InitWriter and not by a split.
    if (m_firstFrame)
        FlushFileBuffers(m_fileInfo->Handle());
    m_firstFrame = false;
    MeasureLoad(NowMs() - started);
    return S_OK;
}

// Copies a smaller packed YUV frame into the top left corner of a black picture of the file's
// size. The result belongs to the module and is reused, so the caller must not free it, and the
// next call overwrites it.
const BITMAPINFOHEADER* CJpegVideoExport::PadToFileSize(const BITMAPINFOHEADER* frame)
{
    const int width = int(m_header.jpgvh_ulWidth), height = int(m_header.jpgvh_ulHeight);
    if (!m_padded || m_padded->biWidth != width || DibHeight(m_padded) != height ||
        m_padded->biCompression != frame->biCompression) {
        FreeDib(m_padded);
        BITMAPINFOHEADER h{};
        FillBitmapInfoHeader(&h, width, height, 16, frame->biCompression, 0, 0, 0, 0, 0);
        m_padded = AllocDibFromHeader(h, DIB_MEMORY_CATEGORY);
        if (!m_padded)
            return nullptr;
    }
    const size_t rowBytes = size_t(DibRowBytes(width, 16)), frameRowBytes = size_t(DibRowBytes(frame->biWidth, 16));
    BYTE* out = DibBits(m_padded);
    const BYTE* in = DibBits(frame);
    // Black in video range is luma 16 with neutral chroma 128; zeros would come out as green. The
    // four bytes cover two pixels, hence the index modulo 4 below.
    static constexpr BYTE kBlack[4] = {16, 128, 16, 128}; // Y0 U Y1 V
    for (size_t i = 0; i < rowBytes * size_t(height); ++i)
        out[i] = kBlack[i % 4];
    // The two pictures may differ in row length, so each has its own stride, and only the visible
    // bytes are copied, two per pixel.
    for (int row = 0; row < DibHeight(frame); ++row)
        std::memcpy(out + size_t(row) * rowBytes, in + size_t(row) * frameRowBytes, size_t(2 * frame->biWidth));
    return m_padded;
}

// Every call overwrites m_field, so one field has to be compressed before the other is taken.
bool CJpegVideoExport::TakeTracedField(const BITMAPINFOHEADER* frame, int parity)
{
    ZqvStepTrace trace(g_fieldSite);
    return TakeField(frame, DibBits(frame), parity, m_field);
}

// Fills skipped periods by repeating the previous table entry's position with size 0; the video
// chunks themselves do not grow. An advance of 3 adds two entries, since the frame about to be
// written is the third.
void CJpegVideoExport::RecordDroppedFrames(int64_t frames)
{
    m_fileInfo->Lock();
    CZQVFrameTable* table = m_fileInfo->Table();
    if (table->NumVideoEntries() == 0) {
        // With no entry to repeat yet, the count is put aside in m_pendingStartFrames.
        m_pendingStartFrames += int32_t(frames);
    } else {
        const vfte shown = table->VideoFrameTableEntry(table->NumVideoEntries() - 1);
        // A position with all bits set names no chunk that could be shown again.
        if (shown.ui64Pos == ~uint64_t(0)) {
            TracePrintf("%s(%ld) CJpegVideoExport::WriteVideoFrame:  WARNING unable to insert dropped frames\n",
                        __FILE__, long(__LINE__));
        } else {
            for (int64_t i = 1; i < frames; ++i)
                if (table->AppendVideoEntry(shown.ui64Pos, 0))
                    ++jpgv_n64VideoFramesWritten;
        }
    }
    m_fileInfo->Unlock();
}

// Leaves the first reserve bytes of the output buffer free for headers and puts the JPEG behind
// them. On return *size counts both, so 24 reserved bytes and a JPEG of 1000 give 1024. Packed YUV
// takes the way through m_yv12, which InitializeFile must have made in the size of dib.
HRESULT CJpegVideoExport::CompressDib(const BITMAPINFOHEADER* dib, const BYTE* bits, int reserve, int* size, void** out)
{
    if (IsPackedYuvFormat(dib->biCompression)) {
        if (!m_yv12) {
            TracePrintf("%s(%ld) CJpegVideoExport::CompressDIB:  ERROR no conversion buffer available\n", __FILE__,
                        long(__LINE__));
            return E_FAIL;
        }
        ZqvStepTrace trace(g_yv12Site);
        if (!ConvertYUY2ToYV12(dib, bits, m_yv12)) {
            TracePrintf("%s(%ld) CJpegVideoExport::CompressDIB:  ERROR conversion failed\n", __FILE__, long(__LINE__));
            return E_FAIL;
        }
        // The compressor sees the converted picture; the caller's pointers are not used after
        // this.
        dib = m_yv12;
        bits = DibBits(m_yv12);
    }
    *size = reserve;
    ZqvStepTrace trace(g_compressSite);
    if (!CopyDibToJpegBuff(m_codec, out, size, dib, bits, int(m_header.jpgvh_ulQuality))) {
        TracePrintf("%s(%ld) CJpegVideoExport::CompressDIB:  ERROR CopyDibToJpegBuff failed\n", __FILE__,
                    long(__LINE__));
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CJpegVideoExport::CompressAndWrite(const BITMAPINFOHEADER* frame, uint32_t* written)
{
    void* out = nullptr;
    int size = 0;
    const uint32_t flags = m_header.jpgvh_ulFlags;
    if (!(flags & (ZQV_FLAG_TOP_FIELD_FIRST | ZQV_FLAG_BOTTOM_FIELD_FIRST))) {
        // A progressive frame is a single JPEG right behind the space for the chunk header.
        if (const HRESULT hr = CompressDib(frame, DibBits(frame), kChunkHeader, &size, &out); hr != S_OK)
            return hr;
    } else {
        // "FLDA", its length and the first field's JPEG, then "FLDB", its
        // length and the second's, compressed behind the first.
        const int first = (flags & ZQV_FLAG_TOP_FIELD_FIRST) ? 0 : 1;
        // Parity 0 starts with the top row, so the field that is shown first is also stored first.
        if (!TakeTracedField(frame, first))
            return E_FAIL;
        // Reserves 24 bytes: 16 for the chunk header, 4 for the tag and 4 for the field's length.
        // With a first JPEG of 1000 bytes, size is 1024.
        if (const HRESULT hr = CompressDib(m_field, DibBits(m_field), kChunkHeader + 8, &size, &out); hr != S_OK)
            return hr;
        const uint32_t firstLength = uint32_t(size - kChunkHeader - 8);
        std::memcpy(static_cast<BYTE*>(out) + kChunkHeader, "FLDA", 4);
        std::memcpy(static_cast<BYTE*>(out) + kChunkHeader + 4, &firstLength, 4);
        const int firstEnd = size;
        // Kept apart from size, so that if the second field fails, size still ends behind the
        // first and the frame is written with that field alone.
        int both = 0;
        // The finished first field counts as reserved space and must survive this compression.
        // Going on from 1024, the second tag sits there and its JPEG begins at 1032; with 900
        // bytes it ends at 1932, and the payload becomes 1916.
        if (TakeTracedField(frame, 1 - first) &&
            CompressDib(m_field, DibBits(m_field), firstEnd + 8, &both, &out) == S_OK) {
            const uint32_t secondLength = uint32_t(both - firstEnd - 8);
            std::memcpy(static_cast<BYTE*>(out) + firstEnd, "FLDB", 4);
            std::memcpy(static_cast<BYTE*>(out) + firstEnd + 4, &secondLength, 4);
            size = both;
        }
    }
    const uint32_t payload = uint32_t(size - kChunkHeader);
    ZqvStepTrace trace(g_writeSite);
    if (const HRESULT hr = WriteFileEnd(out, payload); hr != S_OK)
        return hr;
    *written = payload + kChunkHeader;
    return S_OK;
}

// The caller leaves 16 free bytes in front of the payload. They are filled here, so that header
// and picture go out in a single write.
HRESULT CJpegVideoExport::WriteFileEnd(void* chunk, uint32_t payload)
{
    std::memcpy(chunk, "ZQJVVF64", 8);
    const uint64_t size = payload;
    std::memcpy(static_cast<BYTE*>(chunk) + 8, &size, 8);
    HANDLE file;
    {
        ZqvStepTrace trace(g_videoHandleSite);
        // Held until the table entry and the new position are stored, so that nobody who takes the
        // lock sees one without the other.
        m_fileInfo->Lock();
        file = m_fileInfo->Handle();
    }
    // The position moves on only after a complete write; the remains of a failed one lie behind it
    // and are written over by what comes next.
    const uint64_t at = m_fileInfo->writePosition;
    bool ok;
    {
        ZqvStepTrace trace(g_videoSeekSite);
        ok = Seek(file, at);
    }
    if (ok) {
        ZqvStepTrace trace(g_videoWriteSite);
        ok = WriteAll(file, chunk, payload + kChunkHeader);
    }
    if (ok) {
        // The entry's size includes the chunk header, unlike the size field in the chunk. A
        // payload of 5000 is entered as 5016, and the next chunk starts that much further on.
        m_fileInfo->Table()->AppendVideoEntry(at, payload + kChunkHeader);
        m_fileInfo->writePosition = at + payload + kChunkHeader;
    }
    m_fileInfo->Unlock();
    if (!ok) {
        TracePrintf("%s(%ld) CJpegVideoExport::WriteFileEnd:  ERROR WriteFile failed\n", __FILE__, long(__LINE__));
        m_diskFull = true;
        return kDiskFullResult;
    }
    ++jpgv_n64VideoFramesWritten;
    m_payloadBytes += payload;
    m_largestPayload = std::max(m_largestPayload, payload);
    m_smallestPayload = std::min(m_smallestPayload, payload);
    return S_OK;
}

// Appends one PCM buffer as a chunk that records its own start and length. Video and audio chunks
// share the write position and so lie in the file in the order of the calls.
HRESULT CJpegVideoExport::WriteAudioBuffer(uint32_t timeFormat, int64_t startSample, const void* samples,
                                           uint32_t sampleFrames, uint32_t* written, uint32_t)
{
    if (m_state & kStatePaused)
        return S_OK;
    if (m_state != kStateWriting || !m_fileInfo)
        return E_FAIL;
    if (m_settings.audioMode == 1) {
        if (written)
            *written = sampleFrames;
        return S_OK;
    }
    if (!(m_header.jpgvh_ulFlags & ZQV_FLAG_AVI))
        return S_OK;
    if (timeFormat != TIME_FORMAT_SAMPLES || !samples)
        return E_FAIL;
    // 1024 stereo frames give 4096 bytes. The product is formed in 64 bits before it is divided.
    const uint32_t bytes = uint32_t((uint64_t(sampleFrames) * m_settings.nChannels * 16 + 7) / 8);
    BYTE head[32];
    // Counts the 16-byte audio head and the samples, but not the id and the size itself: 4112 for
    // 4096 bytes of samples, while the chunk takes 4128 in the file.
    const uint64_t chunkSize = 16 + uint64_t(bytes);
    const ZqvAudioHead audio{16, uint64_t(startSample), sampleFrames};
    std::memcpy(head, "ZQJVAF64", 8);
    std::memcpy(head + 8, &chunkSize, 8);
    std::memcpy(head + 16, &audio, 16);
    char label[96];
    std::snprintf(label, sizeof label, "Write video frame ( start = %9lld, end = %9lld, length = %ld )",
                  static_cast<long long>(startSample), static_cast<long long>(startSample + sampleFrames),
                  long(sampleFrames));
    g_audioSite.label = label;
    ZqvStepTrace trace(g_audioSite);
    HANDLE file;
    {
        ZqvStepTrace handleTrace(g_audioHandleSite);
        // Stays locked until the chunk is entered in the table; the early exit for an invalid
        // handle below has to unlock for itself.
        m_fileInfo->Lock();
        file = m_fileInfo->Handle();
    }
    if (file == INVALID_HANDLE_VALUE) {
        m_fileInfo->Unlock();
        TracePrintf("%s(%ld) CJpegVideoExport::WriteAudioBuffer:  FAILED - assuming disk is full\n", __FILE__,
                    long(__LINE__));
        m_diskFull = true;
        if (written)
            *written = 0;
        return kDiskFullResult;
    }
    const uint64_t at = m_fileInfo->writePosition;
    uint64_t counted = 0;
    HRESULT hr = S_OK;
    bool sought;
    {
        ZqvStepTrace seekTrace(g_audioSeekSite);
        sought = Seek(file, at);
    }
    ZqvStepTrace writeTrace(g_audioWriteSite);
    if (!sought) {
        hr = E_FAIL;
    } else if (!WriteAll(file, head, sizeof head)) {
        TracePrintf("%s(%ld) CJpegVideoExport::WriteAudioBuffer:  ERROR file is corrupt or disk is full\n", __FILE__,
                    long(__LINE__));
        // The next finish trims the file so that its frame table fits.
        m_diskFull = true;
        hr = kDiskFullResult;
    } else if (!WriteAll(file, samples, bytes)) {
        // The chunk stays as an empty one: its size 0, its 16 bytes counted.
        TracePrintf("%s(%ld) CJpegVideoExport::WriteAudioBuffer:  ERROR failed to write audio buffer\n", __FILE__,
                    long(__LINE__));
        // The size field lies 8 bytes into the chunk, behind the id. Setting it to 0 keeps the
        // chain of chunks readable although the samples are incomplete.
        const uint64_t none = 0;
        if (Seek(file, at + 8) && WriteAll(file, &none, 8))
            counted = 16;
        else
            TracePrintf("%s(%ld) CJpegVideoExport::WriteAudioBuffer:  ERROR file is corrupt\n", __FILE__,
                        long(__LINE__));
        m_diskFull = true;
    } else {
        counted = sizeof head + bytes;
    }
    // Nothing counted means that neither table nor position moves, and the next chunk takes the
    // same place. A count of exactly 16 is the emptied chunk, entered with a length of 0 samples.
    if (counted > 0) {
        m_fileInfo->Table()->AppendAudioEntry(at, uint32_t(counted), uint64_t(startSample),
                                              counted > 16 ? sampleFrames : 0);
        m_fileInfo->writePosition = at + counted;
        ++m_audioChunks;
        m_audioSamples += sampleFrames;
        m_audioBytes += counted;
        m_largestAudioChunk = std::max(m_largestAudioChunk, uint32_t(counted));
    }
    m_fileInfo->Unlock();
    // The overview writer only changes the samples when told to silence them, which it never is here.
    if (counted > 16 && m_overview &&
        m_overview->ProcessSamples(const_cast<int16_t*>(static_cast<const int16_t*>(samples)), bytes) < 0)
        TracePrintf("%s(%ld) CJpegVideoExport::WriteAudioBuffer:  ERROR failed to write subfile for buffer\n", __FILE__,
                    long(__LINE__));
    if (written)
        *written = uint32_t(counted);
    return hr;
}

// Puts the table behind the last chunk and collects the final counts in m_header. It changes the
// header in memory only; FinishCurrentFile calls RewriteHeaders afterwards to bring it to disk.
HRESULT CJpegVideoExport::WriteFrameTable(bool deferred)
{
    m_fileInfo->Lock();
    HANDLE file = m_fileInfo->Handle();
    CZQVFrameTable* table = m_fileInfo->Table();
    m_header.jpgvh_ui64FrameTablePos = m_fileInfo->writePosition;
    // Comes before the table is written and counted, so that frames added at the start are in
    // both.
    InsertStartFrames();
    uint32_t maxV0 = 0;
    HRESULT hr = S_OK;
    if (!deferred) {
        hr = Seek(file, m_fileInfo->writePosition) ? table->Write(file, m_header.jpgvh_ulFlags, &maxV0) : E_FAIL;
    } else {
        // CloseWriter appends this part's table once the recording ends.
        maxV0 = table->MaxVideoFrameSizeVersion0();
        // ReleaseFile will soon give up the module's own reference. This additional one keeps the
        // part's table and file available until WriteDeferredTables has used and released it.
        m_fileInfo->AddRef();
        m_deferredParts.push_back(m_fileInfo);
    }
    m_header.jpgvh_ulMaxVideoFrameSizeV0 = maxV0;
    m_header.jpgvh_ui64NumVideoFrames = table->NumVideoEntries();
    m_header.jpgvh_ulMaxVideoFrameSize = m_largestPayload;
    m_header.jpgvh_ui64NumAudioFrames = table->NumAudioEntries();
    m_header.jpgvh_ulMaxAudioFrameSize = table->MaxAudioEntrySize();
    m_header.jpgvh_ui64AudioTotalLengthSamples = uint64_t(table->AudioTotalLengthSamples());
    // If the table gives no maximum, the largest video payload and the largest audio chunk
    // together stand in for it.
    if (m_header.jpgvh_ulMaxVideoFrameSizeV0 == 0)
        m_header.jpgvh_ulMaxVideoFrameSizeV0 = m_largestPayload + m_largestAudioChunk;
    m_fileInfo->Unlock();
    return hr;
}

// Brings the header chunks on disk in line with m_header while the file is open. The format chunk
// is touched only if the sample rate has changed since it was last written.
HRESULT CJpegVideoExport::RewriteHeaders()
{
    m_fileInfo->Lock();
    HANDLE file = m_fileInfo->Handle();
    HRESULT hr = RewriteHeaderChunks(file, m_header);
    const int32_t rate = SampleRateWritten();
    if ((m_header.jpgvh_ulFlags & ZQV_FLAG_AVI) && rate != m_lastSampleRateWritten) {
        // The search below moves the file pointer, so it is remembered and put back afterwards.
        const int64_t kept = R64Seek(file, 0, FILE_CURRENT);
        R64ListDesc* root = R64FindRiff(file, "ZQJVID64");
        R64ChunkDesc* format = root ? R64FindChunk(file, root, "ZQWFMT64") : nullptr;
        // Skips the chunk header and then 4 bytes, the format tag and the channel count, which
        // come before the sample rate in a wave format.
        if (format && Seek(file, uint64_t(format->offset) + kChunkHeader + 4) && WriteAll(file, &rate, 4))
            m_lastSampleRateWritten = rate;
        else
            hr = E_FAIL;
        delete format;
        delete root;
        R64Seek(file, kept, FILE_BEGIN);
    }
    m_fileInfo->Unlock();
    return hr;
}

// After a failed write: frames come off the end until the space they held
// takes the frame table, so that the table fits where the disk ended.
void CJpegVideoExport::TrimForFrameTable()
{
    m_fileInfo->Lock();
    const CZQVFrameTable* table = m_fileInfo->Table();
    const uint64_t videos = table->NumVideoEntries();
    // The room the table needs, by number of entries: 100 video and 50 audio entries take 40 +
    // 2800 + 1600 = 4440 bytes.
    const uint64_t needed = 40 + 28 * videos + 32 * table->NumAudioEntries();
    uint64_t keep = videos, freed = 0;
    // Goes backwards from the last frame. With 4440 bytes needed, final frames of 3000 and 2000
    // bytes are both given up. Entries of dropped frames have size 0 and free nothing, so the loop
    // passes on to the one before.
    while (keep > 0 && freed < needed)
        freed += table->VideoEntry(--keep).sztSize;
    m_fileInfo->Unlock();
    if (keep > 0)
        TrimEndOfFile(keep, nullptr, nullptr);
}

// Table, root size and headers of the current file; the file information
// is released and a file that failed before holding any frame deleted.
HRESULT CJpegVideoExport::FinishCurrentFile(bool deferred)
{
    // TrimForFrameTable, WriteFrameTable and RewriteHeaders take this lock again while it is held
    // here, so it has to allow nested locking by one thread.
    m_fileInfo->Lock();
    HANDLE file = m_fileInfo->Handle();
    HRESULT result = Seek(file, m_fileInfo->writePosition) ? S_OK : E_FAIL;
    bool deleteFile = false;
    if (result == S_OK && m_diskFull) {
        deleteFile = m_fileInfo->Table()->NumVideoEntries() == 0;
        if (!deleteFile)
            TrimForFrameTable();
        // Trimming may have moved the end of the data, so the pointer is set again before anything
        // is written.
        result = Seek(file, m_fileInfo->writePosition) ? S_OK : E_FAIL;
    }
    if (result == S_OK) {
        // The frame list must end before the table, which follows it inside the root list. The
        // root is closed after the table so that its size covers both, and the headers come last
        // because they hold the table's position and counts.
        if (!R64CloseList(file, m_frames))
            result = E_FAIL;
        if (WriteFrameTable(deferred) != S_OK)
            result = E_FAIL;
        // Remembered because closing the root and rewriting the headers move the pointer; a
        // trimmed file is cut off exactly here.
        const int64_t tableEnd = R64Seek(file, 0, FILE_CURRENT);
        if (!R64CloseList(file, m_riff))
            result = E_FAIL;
        if (RewriteHeaders() != S_OK)
            result = E_FAIL;
        if (m_trimmed) {
            // What lay behind the trimmed frames goes with them.
            m_trimmed = false;
            result = R64Seek(file, tableEnd, FILE_BEGIN) == tableEnd && SetEndOfFile(file) ? result : E_FAIL;
        }
    }
    uint64_t audioLength = 0;
    // Read while the table is still at hand; the overview below is closed with this length in
    // samples.
    if (const CZQVFrameTable* table = m_fileInfo->Table(); table && table->NumAudioEntries() > 0)
        audioLength = uint64_t(std::max<int64_t>(table->AudioTotalLengthSamples(), 0));
    m_fileInfo->Unlock();
    if (m_overview) {
        m_overview->CloseSubFile(int64_t(audioLength));
        delete m_overview;
        m_overview = nullptr;
    }
    const std::string name = m_fileName;
    ReleaseFile();
    // Only after ReleaseFile, since Windows can refuse to delete a file that is still open.
    if (deleteFile)
        std::remove(ToNativePath(name.c_str()).c_str());
    return result;
}

HRESULT CJpegVideoExport::FinalizeFile()
{
    const HRESULT result = FinishCurrentFile(m_deferred);
    // Cleared even after a failure, so that further frames and buffers are refused.
    m_state = 0;
    return result;
}

// Moves the four things that make up an open part out of the members and leaves these null. No
// reference count changes: whoever holds the result now owns them. Codec and conversion pictures
// are not included.
CJpegVideoExport::PartFile CJpegVideoExport::TakePart()
{
    const PartFile part{m_fileInfo, m_riff, m_frames, m_overview};
    SetFileInfo(nullptr);
    m_riff = m_frames = nullptr;
    m_overview = nullptr;
    return part;
}

// Overwrites the members without releasing anything, so they must be empty, as they are after
// TakePart or ReleaseFile.
void CJpegVideoExport::PutPart(const PartFile& part)
{
    SetFileInfo(part.info);
    m_riff = part.riff;
    m_frames = part.frames;
    m_overview = part.overview;
}

HRESULT CJpegVideoExport::SplitFile()
{
    if (!m_fileInfo)
        return E_FAIL;
    CZQVFileInfo* current = m_fileInfo;
    // FinishCurrentFile gives up the module's reference while the lock is still held. This extra
    // one keeps the object alive until it has been unlocked.
    current->AddRef();
    current->Lock();
    char next[MAX_PATH] = {};
    std::snprintf(next, sizeof next, "%s", m_fileName.c_str());
    // Without a name for the next part the recording ends here: the current file is finished
    // properly and the state cleared.
    if (MakeFreeNumberedPath(next, true) != S_OK) {
        TracePrintf("%s(%ld) CJpegVideoExport::SplitFile:  ERROR GetNextFileName failed\n", __FILE__, long(__LINE__));
        current->Unlock();
        current->Release();
        FinalizeFile();
        return E_FAIL;
    }
    // The next part opens first, so that the audio running ahead of the
    // video can move into it.
    const uint32_t compression = m_header.jpgvh_ulCompression;
    // InitFile writes its headers from m_header, so the old part's values are set aside while the
    // next part is opened with a fresh header. They return before the old part is finished, and
    // the fresh header waits in freshHeader until it takes over.
    const ZqvHeader kept = m_header;
    const PartFile old = TakePart();
    DeriveHeader();
    m_header.jpgvh_ulCompression = compression;
    PartFile fresh;
    if (InitFile(next) == S_OK)
        fresh = TakePart();
    else
        TracePrintf("%s(%ld) CJpegVideoExport::SplitFile:  ERROR InitFile failed\n", __FILE__, long(__LINE__));
    const ZqvHeader freshHeader = m_header;
    m_header = kept;
    PutPart(old);
    // The number of frames to keep is the number there is, so no picture is lost; the call serves
    // to move audio over.
    if (fresh.info)
        TrimEndOfFile(uint64_t(m_fileInfo->NumVideoFrames()), fresh.info, fresh.overview);
    const HRESULT finished = FinishCurrentFile(m_deferred);
    current->Unlock();
    current->Release();
    // The old part has been finished all the same, but with nowhere to go on writing the state is
    // cleared.
    if (!fresh.info) {
        m_state = 0;
        return E_FAIL;
    }
    PutPart(fresh);
    m_header = freshHeader;
    // Finishing the old part went through ReleaseFile, which freed the codec and the conversion
    // pictures; the next frame needs new ones.
    if (InitializeFile(nullptr) != S_OK) {
        TracePrintf("%s(%ld) CJpegVideoExport::SplitFile:  ERROR InitWriteAudioVideo failed\n", __FILE__,
                    long(__LINE__));
        delete m_overview;
        m_overview = nullptr;
        ReleaseFile();
        m_state = 0;
        return E_FAIL;
    }
    m_fileName = next;
    m_lastSampleRateWritten = SampleRateWritten();
    // The sizes belong to one part, both for its header and for the estimate of the next frame.
    // The first frame of a part needs no estimate, as WriteVideoFrame splits only behind an
    // existing frame.
    m_largestPayload = 0;
    m_largestAudioChunk = 0;
    AddFile(next, nullptr);
    // Reports how finishing the old part went. The new part is in place even if this is a failure,
    // and WriteVideoFrame then goes on with it.
    return finished;
}

// Adds the tables that were put off at the splits. One failure does not stop the others, and each
// part is released whether its table was written or not.
HRESULT CJpegVideoExport::WriteDeferredTables()
{
    HRESULT result = S_OK;
    for (CZQVFileInfo* part : m_deferredParts) {
        if (part->AppendFrameTable(m_header.jpgvh_ulFlags) != S_OK)
            result = E_FAIL;
        part->Release();
    }
    m_deferredParts.clear();
    return result;
}

HRESULT CJpegVideoExport::CloseWriter()
{
    if (!m_fileInfo)
        return E_FAIL;
    const HRESULT earlier = WriteDeferredTables();
    // Makes the last part write its own table at once, since the list of deferred parts has
    // already been worked off.
    m_deferred = false;
    const HRESULT result = FinalizeFile();
    // A failure of the last part takes precedence; otherwise one from the deferred tables is
    // reported.
    return result == S_OK ? earlier : result;
}

// Exchanges the pointer under the lock without touching any reference count. What the old pointer
// held must be released or passed on by the caller.
void CJpegVideoExport::SetFileInfo(CZQVFileInfo* info)
{
    std::lock_guard lock(m_fileInfoLock);
    m_fileInfo = info;
}

CZQVFileInfo* CJpegVideoExport::OpenFileInfo()
{
    // Reading the pointer and adding the reference happen under one lock. Otherwise the file could
    // be released between the two steps and a dead object handed out. The result may be null.
    std::lock_guard lock(m_fileInfoLock);
    if (m_fileInfo)
        m_fileInfo->AddRef();
    return m_fileInfo;
}

// Drops everything tied to the open file without writing to its table or headers. It runs after
// failed openings, at the end of each part and in the destructor, so pointers are set to null as
// they are freed and a repeated call finds nothing left to do.
void CJpegVideoExport::ReleaseFile()
{
    delete m_overview;
    m_overview = nullptr;
    FreeDib(m_stamped);
    FreeDib(m_padded);
    m_stamped = m_padded = nullptr;
    DeleteJpegCodec(&m_codec);
    FreeDib(m_field);
    FreeDib(m_yv12);
    m_field = m_yv12 = nullptr;
    if (CZQVFileInfo* info = m_fileInfo) {
        // Withdrawn before the reference is given up, so that OpenFileInfo cannot return
        // information that is about to go.
        SetFileInfo(nullptr);
        info->SetShared(false);
        info->Release();
    }
    R64FreeDesc(&m_riff);
    R64FreeDesc(&m_frames);
}
