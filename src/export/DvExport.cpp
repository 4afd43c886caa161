/*
 * Writes a 720-pixel-wide DV AVI with optional 48 kHz stereo PCM and answers the engine's
 * questions about that format. The option bits in m_dvFlags are the shared state: the dialog,
 * stored records, settings and parameters change them, and the format answers and the writer's
 * setup are derived from them. A run goes from PrepareSettings through InitWriter and the write
 * calls to CloseWriter, which finishes the file and adds it to the list behind GetCount and
 * GetEntry. A copy reference must be set before InitWriter, because only there is it decided
 * whether compressed frames are accepted.
 */
#include "export/DvExport.h"

#include "audio/SampleBase.h"
#include "core/ServiceCall.h"
#include "export/DvExportDialog.h"
#include "export/ExportParams.h"
#include "listeners/ProgramNotify.h"
#include "core/MainFrameServices.h"
#include "audio/TvCaptureServices.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The tolerance absorbs rounding of computed ratios, not shortened decimals: 1.7778 is about
// 0.00002 away from 16/9 and does not count as equal.
bool IsNear(double a, double b) { return std::fabs(a - b) < 1e-6; }

// GetStatus stamps this into the record and SetStatus demands it back, so changing it makes states
// saved earlier fail to load.
constexpr uint32_t kDvStatusKind = 8;
// Bytes of one DV frame line of RGB24 at 720 pixels.
constexpr size_t kLineBytes = 720 * 3;

} // namespace

C1394Export::C1394Export() { SetDefaults(); }

// A file still open is closed here, so that its index and trailer get written; the result has
// nowhere to go.
C1394Export::~C1394Export()
{
    if (m_running)
        (void)CloseWriter();
}

// The result travels as a void pointer, so each branch must cast to exactly the interface asked
// for. With several bases these addresses differ, and returning plain `this` would hand out the
// wrong one. No reference is added here, and an unlisted id gives null.
void* C1394Export::FindInterface(REFIID iid)
{
    if (IsEqualIID(iid, IID_IZQStatus))
        return static_cast<IZQStatus*>(this);
    if (IsEqualIID(iid, IID_IZQExportSettings))
        return static_cast<IZQExportSettings*>(this);
    if (IsEqualIID(iid, IID_IZQCompressedVideoExport))
        return static_cast<IZQCompressedVideoExport*>(this);
    if (IsEqualIID(iid, IID_IZQParameter))
        return static_cast<IZQParameter*>(this);
    return nullptr;
}

// The first line assigns rather than adds, so transmit, no-audio and all other earlier bits are
// dropped. Without a current project the picture stays 4:3.
void C1394Export::SetDefaults()
{
    m_dvFlags = DV_SMART_RENDER;
    if (ProjektInfo* project = GetMainFrameServices().GetCurrentProject())
        if (IsNear(project->pi_AspectRatio, 16.0 / 9.0))
            m_dvFlags |= DV_WIDE;
    if (GetTvCaptureServices().IsNTSCCountry())
        m_dvFlags |= DV_NTSC;
}

// DV_REFERENCES has a meaning only together with smart rendering. Call this after flags were taken
// from a dialog or a record, which may hold one without the other.
void C1394Export::Normalise()
{
    if (!(m_dvFlags & DV_SMART_RENDER))
        m_dvFlags &= ~DV_REFERENCES;
}

// Transmitting requires sound, so switching it on clears DV_NO_AUDIO. Switching it off again does
// not bring that bit back.
void C1394Export::SetTransmit(bool on)
{
    if (on)
        m_dvFlags = (m_dvFlags & ~DV_NO_AUDIO) | DV_TRANSMIT;
    else
        m_dvFlags &= ~DV_TRANSMIT;
}

// The list of finished files is deliberately not part of this: m_written survives, as do
// m_exportFlags and the copy reference.
void C1394Export::Reset()
{
    SetDefaults();
    m_path.clear();
    m_frames = 0;
    m_reportedBytes = 0;
    m_settings.reset();
}

// Settings come from one of three places: the dialog when useGiven is 0, else a stored record in
// the header, else the export flags. Reset runs first, so cancelling the dialog fails with the
// former settings already gone. A header whose size does not match is passed over, and the
// defaults stand with S_OK.
HRESULT C1394Export::PrepareSettings(const void*, uint32_t, int32_t useGiven, uint32_t exportFlags,
                                     FormatHeaderRef* header)
{
    Reset();
    if (!useGiven) {
        if (!RunDvExportDialog(&m_dvFlags))
            return E_FAIL;
        m_exportFlags = exportFlags;
    } else if (header) {
        if (header->data && header->size == sizeof(DvSettingsRecord)) {
            // The record is kept whole because its format, resolution and standard are handed back
            // by GetFormatInfo while a file is being written.
            m_settings = std::make_unique<DvSettingsRecord>();
            std::memcpy(m_settings.get(), header->data, sizeof(DvSettingsRecord));
            m_exportFlags = m_settings->exportFlags;
            m_dvFlags = m_settings->dvFlags;
        }
    } else if (exportFlags & 0x21) {
        m_exportFlags = exportFlags;
        // This replaces the defaults set by Reset, including the wide and NTSC bits taken from the
        // project and the country.
        m_dvFlags = DV_SMART_RENDER;
    }
    Normalise();
    return S_OK;
}

HRESULT C1394Export::SetAudioFormat(const WAVEFORMATEX*, uint32_t) { return S_OK; }

// Answers two independent questions: the settings record through header and the readable format
// through info. Either may be null.
HRESULT C1394Export::GetFormatInfo(FormatInfo* info, FormatHeaderRef* header)
{
    if (header) {
        if (header->size == sizeof(DvSettingsRecord) && header->data) {
            // The encoder's format exists only while a file is being written.
            if (!m_running) {
                // With no file running the record is left unfilled; that is an error only if the
                // caller asked for nothing else.
                if (!info)
                    return E_FAIL;
            } else {
                DvSettingsRecord record{DVENCODERFORMAT_DVSD, DVENCODERRESOLUTION_720x480,
                                        Ntsc() ? DV_ENCODER_NTSC : DV_ENCODER_PAL, m_exportFlags, m_dvFlags};
                if (m_settings)
                    record = {m_settings->format, m_settings->resolution, m_settings->standard, m_exportFlags,
                              m_dvFlags};
                std::memcpy(header->data, &record, sizeof record);
            }
        } else {
            // A wrong size or a missing buffer is answered with the size needed, so the caller can
            // allocate and ask again.
            header->data = nullptr;
            header->size = sizeof(DvSettingsRecord);
        }
    }
    if (!info)
        return S_OK;
    // The request must be read before the memset, which wipes the caller's mask along with the
    // rest.
    const uint32_t mask = info->vsi_Mask ? info->vsi_Mask : VSI_DEFAULT_MASK;
    std::memset(info, 0, sizeof *info);
    info->vsi_Size = FORMAT_INFO_SIZE;
    uint32_t answered = 0;
    if (mask & VSI_KIND) {
        info->vsi_ExportKind = EXPORT_KIND_DV;
        answered |= VSI_KIND;
        if (mask == VSI_KIND) {
            info->vsi_Mask = answered;
            return S_OK;
        }
    }
    const bool audio = !(m_dvFlags & DV_NO_AUDIO);
    if (mask & VSI_CAPS) {
        info->vsi_Caps = m_dvFlags;
        answered |= VSI_CAPS;
    }
    if (mask & VSI_RECT) {
        info->vsi_Rect = RECT{0, 0, 720, Height()};
        answered |= VSI_RECT;
    }
    if (mask & VSI_ASPECT) {
        info->vsi_AspectRatio = Aspect();
        answered |= VSI_ASPECT;
    }
    if (mask & VSI_FRAMERATE) {
        // In field mode the engine delivers single fields, so the rate told to it is twice that of
        // the file. The NTSC value is a float widened to double, not exactly 59.94, so compare it
        // with a tolerance.
        if (FieldMode())
            info->vsi_FrameRate = Ntsc() ? static_cast<double>(59.94f) : 50.0;
        else
            info->vsi_FrameRate = FrameRate();
        answered |= VSI_FRAMERATE;
    }
    if (mask & VSI_FIELDORDER) {
        info->vsi_FieldOrder = 2;
        answered |= VSI_FIELDORDER;
    }
    // With sound off the audio bit stays out of the answered mask, which is how the caller learns
    // that there is none.
    if ((mask & VSI_AUDIO) && audio) {
        SetStereoPcm48k(*info);
        answered |= VSI_AUDIO;
    }
    if (mask & VSI_EXTENSION) {
        std::strcpy(info->vsi_Extension, "avi");
        answered |= VSI_EXTENSION;
    }
    if (mask & VSI_DESCRIPTION) {
        char audioLine[32] = {};
        if (audio)
            std::snprintf(audioLine, sizeof audioLine, "\r\nAudio: %d Hz", 48000);
        std::snprintf(info->vsi_Description, sizeof info->vsi_Description,
                      "DV Export:\r\nVideo: %dx%d, %s, %.2f Frames/s%s%s", 720, Height(), Ntsc() ? "NTSC" : "PAL",
                      FrameRate(), (m_dvFlags & DV_WIDE) ? ", 16:9" : "", audioLine);
        answered |= VSI_DESCRIPTION;
    }
    info->vsi_Mask = answered;
    return S_OK;
}

HRESULT C1394Export::InitWriter(const char* path, const BITMAPINFOHEADER* videoFormat, int64_t, const WAVEFORMATEX*,
                                uint32_t)
{
    if (!path || !*path || !videoFormat)
        return E_FAIL;
    // A file left open by an earlier run is finished first, since there is one writer for all
    // runs.
    if (m_running)
        (void)CloseWriter();
    m_frames = 0;
    m_reportedBytes = 0;
    // Fixed for the whole file: changing DV_NO_AUDIO later does not affect a stream that is
    // already open.
    m_withAudio = !(m_dvFlags & DV_NO_AUDIO);
    // DV carries 48 kHz 16-bit stereo whatever the engine mixed before.
    m_audioFormat = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
    MovieFormat format;
    format.container = "avi";
    format.videoCodec = "dvvideo";
    format.audioCodec = m_withAudio ? "pcm_s16le" : nullptr;
    format.width = 720;
    format.height = Height();
    // The exact NTSC rate is 30000/1001, about 29.97; a rounded rate would let picture and sound
    // drift apart in long files.
    format.rateNumerator = Ntsc() ? 30000 : 25;
    format.rateDenominator = Ntsc() ? 1001 : 1;
    format.aspectRatio = Aspect();
    format.interlacedBottomFirst = true;
    format.encoderThreads = 0; // DV frames are independent: every core encodes
    const HRESULT opened = m_writer.Open(path, format, m_withAudio ? &m_audioFormat : nullptr);
    // m_running is still false here, so later video writes are refused after a failed open.
    if (FAILED(opened))
        return opened;
    m_path = path;
    m_running = true;
    // Decided once per file: a reference set after this point has no effect until the next
    // InitWriter.
    m_copying = m_copyReference != nullptr;
    m_pendingField = m_pendingAudio = false;
    if (FieldMode()) {
        m_fieldFrame.assign(sizeof(BITMAPINFOHEADER) + kLineBytes * static_cast<size_t>(Height()), 0);
        BITMAPINFOHEADER header = *videoFormat;
        header.biWidth = 720;
        header.biHeight = Height();
        header.biBitCount = 24;
        // A line is 720 * 3 = 2160 bytes, already a multiple of 4, so the bitmap rows need no
        // padding.
        header.biSizeImage = static_cast<DWORD>(kLineBytes * static_cast<size_t>(Height()));
        header.biSize = sizeof(BITMAPINFOHEADER);
        std::memcpy(m_fieldFrame.data(), &header, sizeof header);
        // Room for the sound of two frames, for example 4 * 48000 * 2 / 25 = 15360 bytes at 25
        // frames/s. WriteAudioBuffer enlarges it when a pair needs more.
        if (m_withAudio)
            m_audioPair.assign(
                static_cast<size_t>(m_audioFormat.nBlockAlign * m_audioFormat.nSamplesPerSec * 2 / FrameRate()), 0);
    }
    return S_OK;
}

// The running state is cleared whether or not closing succeeds, but only a file that closed
// properly enters the list.
HRESULT C1394Export::CloseWriter()
{
    // The source filters of the original graph needed a moment to drain;
    // the writer here is synchronous, so nothing waits.
    m_copyReference = nullptr;
    m_copying = false;
    // The writer finishes the file (encoders flushed, index and trailer
    // written) only here, so its failure is the export's.
    const HRESULT closed = m_writer.Close();
    m_running = false;
    m_settings.reset();
    m_fieldFrame.clear();
    m_audioPair.clear();
    SourceVideoStream entry{};
    std::snprintf(entry.svs_Path, sizeof entry.svs_Path, "%s", m_path.c_str());
    entry.svs_Start = 0.0;
    // The length comes from the frames written: 250 frames at 25 frames/s end at 10000 ms.
    entry.svs_End = static_cast<double>(m_frames) * 1000.0 / FrameRate();
    entry.svs_TimeFormat = TIME_FORMAT_MILLISECONDS;
    entry.svs_Kind = SOURCE_STREAM_KIND;
    if (FAILED(closed))
        return closed;
    m_written.push_back(entry);
    return S_OK;
}

// Gives the growth since the last call: totals of 1000 and then 1500 yield 1000 and then 500. If
// the total ever falls, the answer is 0 and the mark stays where it was.
uint32_t C1394Export::TakeWrittenBytes()
{
    const int64_t total = m_writer.BytesWritten();
    const int64_t grown = total > m_reportedBytes ? total - m_reportedBytes : 0;
    m_reportedBytes += grown;
    return static_cast<uint32_t>(grown);
}

HRESULT C1394Export::Deliver(const BITMAPINFOHEADER* frame, uint32_t* written)
{
    const HRESULT result = m_writer.WriteFrame(frame);
    // Only accepted frames count, because CloseWriter derives the file's length from this number.
    if (SUCCEEDED(result))
        ++m_frames;
    if (written)
        *written = TakeWrittenBytes();
    return result;
}

// In field mode two calls make one frame: each contributes half of the lines to m_fieldFrame, and
// the second call sends it to the writer.
HRESULT C1394Export::WriteVideoFrame(uint32_t, int64_t, const BITMAPINFOHEADER* frame, uint32_t* written, uint32_t)
{
    if (!m_running)
        return E_FAIL;
    if (written)
        *written = 0;
    if (!FieldMode())
        return Deliver(frame, written);
    // The line copy below relies on a fixed line length and height, so any other bitmap would be
    // read out of bounds.
    if (!frame || frame->biBitCount != 24 || frame->biWidth != 720 || std::abs(frame->biHeight) != Height())
        return E_INVALIDARG;
    // The first frame of a pair gives the even lines, the second the odd ones.
    const auto* source = reinterpret_cast<const uint8_t*>(frame) + frame->biSize;
    uint8_t* target = m_fieldFrame.data() + sizeof(BITMAPINFOHEADER);
    for (int line = m_pendingField ? 1 : 0; line < Height(); line += 2)
        std::memcpy(target + kLineBytes * static_cast<size_t>(line), source + kLineBytes * static_cast<size_t>(line),
                    kLineBytes);
    if (!m_pendingField) {
        m_pendingField = true;
        return S_OK;
    }
    // Cleared before delivery, so a failed write does not shift the pairing of the fields that
    // follow.
    m_pendingField = false;
    return Deliver(reinterpret_cast<const BITMAPINFOHEADER*>(m_fieldFrame.data()), written);
}

// Sound arriving while no file runs or with audio off is swallowed with S_OK, so the engine may
// keep sending it. The byte count is reported at once, even for a buffer that is only held back.
HRESULT C1394Export::WriteAudioBuffer(uint32_t, int64_t, const void* samples, uint32_t sampleFrames, uint32_t* written,
                                      uint32_t)
{
    if (!m_running || !m_withAudio)
        return S_OK;
    const size_t bytes = static_cast<size_t>(sampleFrames) * m_audioFormat.nBlockAlign;
    if (written)
        *written = static_cast<uint32_t>(bytes);
    if (!FieldMode())
        return m_writer.WriteAudio(samples, sampleFrames);
    // Field mode keeps the first half frame's audio until its partner comes.
    if (m_audioPair.size() < 2 * bytes)
        m_audioPair.resize(2 * bytes);
    if (!m_pendingAudio) {
        std::memcpy(m_audioPair.data(), samples, bytes);
        m_pendingAudio = true;
        return S_OK;
    }
    // Both buffers of a pair must hold equally many sample frames, since the offset and the
    // doubled count come from the second. With 960 each, the second starts at byte 3840 and 1920
    // go out.
    std::memcpy(m_audioPair.data() + bytes, samples, bytes);
    m_pendingAudio = false;
    return m_writer.WriteAudio(m_audioPair.data(), 2 * sampleFrames);
}

// Called with no buffer it tells the size; called with one, the size must match exactly.
HRESULT C1394Export::GetStatus(void* buffer, uint64_t* size, int32_t)
{
    if (!size)
        return E_POINTER;
    if (!buffer) {
        *size = sizeof(DvStatusRecord);
        return S_OK;
    }
    if (*size != sizeof(DvStatusRecord))
        return E_INVALIDARG;
    const DvStatusRecord record{kDvStatusKind, sizeof(DvStatusRecord), m_dvFlags};
    std::memcpy(buffer, &record, sizeof record);
    return S_OK;
}

HRESULT C1394Export::SetStatus(const void* buffer, uint64_t size, uint32_t flags)
{
    // A reset is handled before the buffer is looked at, so it may come without one.
    if (flags & STATUS_FLAG_RESET) {
        SetDefaults();
        return S_OK;
    }
    if (size != sizeof(DvStatusRecord) || !buffer)
        return E_INVALIDARG;
    // The record is checked as a local copy, so a rejected one leaves the current flags unchanged.
    DvStatusRecord record;
    std::memcpy(&record, buffer, sizeof record);
    if (record.kind != kDvStatusKind || record.size != sizeof(DvStatusRecord))
        return E_FAIL;
    m_dvFlags = record.flags;
    if ((flags & 0xFF) == 0x34)
        SetTransmit(true);
    Normalise();
    return S_OK;
}

// E_FAIL means the setting or operation is not handled, S_FALSE that the setting is known but the
// value cannot be had. sv_Code is filled in for everything except E_FAIL.
HRESULT C1394Export::DoWithSettings(SettingValue* value, uint32_t request)
{
    if (!value)
        return E_POINTER;
    const uint32_t setting = request & SETTING_MASK, operation = request & 0xFF;
    const bool transmit = m_dvFlags & DV_TRANSMIT;
    HRESULT result = E_FAIL;
    if (operation == SETTING_OP_TEST) {
        if (setting == SETTING_OPTIONS) {
            value->sv_Options = 0;
            value->sv_OptionMask = 0;
            value->sv_Locked = transmit ? 0x3600000 : 0x2600000;
            result = S_OK;
        } else if (setting == SETTING_ASPECT) {
            const double ratio = value->sv_AspectRatio;
            result = IsNear(ratio, 4.0 / 3.0) || IsNear(ratio, 16.0 / 9.0) ? S_OK : S_FALSE;
        } else if (setting == SETTING_STREAM_KIND) {
            // Kind 0 is always possible, kind 1 (no audio) only while not transmitting, and any
            // other kind is refused. The set operation below follows the same rule.
            result = value->sv_StreamKind != 0 && (transmit || value->sv_StreamKind != 1) ? S_FALSE : S_OK;
        }
    } else if (operation == SETTING_OP_GET) {
        result = S_OK;
        if (setting == SETTING_FRAME_SIZE) {
            value->sv_Width = 720;
            value->sv_Height = Height();
        } else if (setting == SETTING_FRAME_RATE) {
            value->sv_FrameRate = FrameRate();
        } else if (setting == SETTING_ASPECT) {
            value->sv_AspectRatio = Aspect();
        } else if (setting == SETTING_STREAM_KIND) {
            value->sv_StreamKind = (m_dvFlags & DV_NO_AUDIO) ? 1 : 0;
        } else if (setting == SETTING_INTERLACE) {
            value->sv_Interlace = 1;
        } else {
            result = E_FAIL;
        }
    } else if (operation == SETTING_OP_SET) {
        if (setting == SETTING_ASPECT) {
            result = S_OK;
            if (IsNear(value->sv_AspectRatio, 16.0 / 9.0))
                m_dvFlags |= DV_WIDE;
            else if (IsNear(value->sv_AspectRatio, 4.0 / 3.0))
                m_dvFlags &= ~DV_WIDE;
            else
                result = S_FALSE;
        } else if (setting == SETTING_STREAM_KIND) {
            result = S_OK;
            if (value->sv_StreamKind == 0)
                m_dvFlags &= ~DV_NO_AUDIO;
            else if (transmit || value->sv_StreamKind != 1)
                result = S_FALSE;
            else
                m_dvFlags |= DV_NO_AUDIO;
        }
    }
    if (result != E_FAIL)
        value->sv_Code = setting;
    return result;
}

HRESULT C1394Export::ShowSettingsDialog(HWND, void*, uint32_t, uint32_t)
{
    if (!RunDvExportDialog(&m_dvFlags))
        return E_FAIL;
    // The dialog works directly on the live flags, so the rule about references has to be restored
    // afterwards.
    Normalise();
    return S_OK;
}

// Takes a frame that is already DV and passes it to the writer without encoding. It works only if
// a copy reference was present when InitWriter ran.
HRESULT C1394Export::WriteCompressedData(const CompressedDataInfo* info, uint32_t* written)
{
    if (!m_running || !m_copying)
        return E_FAIL;
    if (!info)
        return E_POINTER;
    const uint32_t flags = info->cdi_Flags;
    // Exactly one frame per call is accepted: first and last must be equal and counted in frames,
    // not in time.
    if ((flags & 0x3F) != COMPRESSED_KIND_DV || !(flags & COMPRESSED_FLAG_SET) || (flags & COMPRESSED_FLAG_REFUSED) ||
        info->cdi_First != info->cdi_Last || info->cdi_TimeFormat != TIME_FORMAT_FRAMES)
        return E_INVALIDARG;
    const auto* sample = static_cast<const CompressedFrameSample*>(info->cdi_Source);
    if (!sample || !sample->data || sample->size == 0)
        return E_FAIL;
    const HRESULT result = m_writer.WriteCompressedFrame(sample->data, sample->size);
    // Copied and encoded frames share one counter, so the file's length covers both.
    if (SUCCEEDED(result))
        ++m_frames;
    if (written)
        *written = TakeWrittenBytes();
    return result;
}

HRESULT C1394Export::CheckSource(IUnknown* source, uint32_t)
{
    if (!source)
        return E_POINTER;
    CLSID classId{};
    const HRESULT result = GetReaderPlugInClassId(source, &classId);
    if (FAILED(result))
        return result;
    return IsDvFilterClassId(classId) ? S_OK : VID_S_NOT_COMPATIBLE;
}

// The reference serves only as a mark that copying is wanted: it is tested for null, never read,
// and not owned.
HRESULT C1394Export::SetCopyReference(uint32_t kind, void* reference, uint32_t)
{
    if ((kind & 0x3F) != COMPRESSED_KIND_DV)
        return E_INVALIDARG;
    if (!reference)
        return E_POINTER;
    m_copyReference = reference;
    return S_OK;
}

// A file already running goes on accepting compressed frames, as m_copying is left alone; the next
// InitWriter starts without copying.
HRESULT C1394Export::EndCopy()
{
    m_copyReference = nullptr;
    return S_OK;
}

HRESULT C1394Export::GetCount(uint32_t listKind, uint32_t* count)
{
    if (!count)
        return E_POINTER;
    if (listKind != 0)
        return E_FAIL;
    *count = static_cast<uint32_t>(m_written.size());
    return S_OK;
}

HRESULT C1394Export::GetEntry(uint32_t listKind, uint32_t index, SourceVideoStream* entry)
{
    if (!entry)
        return E_POINTER;
    if (listKind != 0)
        return E_FAIL;
    if (index < m_written.size())
        *entry = m_written[index];
    return S_OK;
}

HRESULT C1394Export::GetParameter(uint32_t id, uint32_t* type, void* value, uint32_t* size, uint32_t)
{
    if (!type || !size)
        return E_INVALIDARG;
    if (id != DV_PARAM_TRANSMIT)
        return E_FAIL;
    // With no value pointer this is a query for the type and size, which the caller must then pass
    // in unchanged.
    if (!value) {
        *type = 13;
        *size = 4;
        return S_OK;
    }
    if (*type != 13 || *size != 4)
        return E_INVALIDARG;
    *static_cast<uint8_t*>(value) = (m_dvFlags & DV_TRANSMIT) ? 1 : 0;
    return S_OK;
}

HRESULT C1394Export::SetParameter(uint32_t id, uint32_t type, const void* value, uint32_t size, uint32_t)
{
    if (!value)
        return E_INVALIDARG;
    if (id != DV_PARAM_TRANSMIT || type != 13 || size != 4)
        return E_FAIL;
    const uint8_t on = *static_cast<const uint8_t*>(value);
    if (on > 1)
        return E_FAIL;
    // Going through SetTransmit keeps the rule that transmitting excludes DV_NO_AUDIO.
    SetTransmit(on == 1);
    return S_OK;
}

IZQVideoExport* CreateDvExportModule() { return new C1394Export(); }

// Null for a missing job and also for a job whose exporter is of another class, so callers must
// check the result.
C1394Export* GetExportJobExporter(const ExportJob* job)
{
    return job ? dynamic_cast<C1394Export*>(job->ep_pExporter) : nullptr;
}
