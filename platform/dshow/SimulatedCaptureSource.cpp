/*
 * Simulates an analog capture device: it draws numbered test pictures and sends them through a
 * capture pin and a second preview or video-port pin. Run starts a clocked job; DeliverDue draws a
 * frame or drops it on purpose, and DeliverNumbered passes the picture to both pins, each
 * converting it to its connected type. Crossbar, tuner and decoder are small objects that share
 * the filter's reference count and lock. Input and frequency set through them decide what the next
 * frame shows. A format applies to both pins and waits while either is connected.
 */
#include "platform/dshow/SimulatedCaptureSource.h"

#include "platform/dshow/DevicePropertyPages.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/CaptureOutputPin.h"
#include "platform/dshow/ColourConverter.h"
#include "platform/dshow/ObjectMaker.h"
#include "platform/dshow/OverlayMixer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace {

// The width is divided into 16 blocks, one for each counter bit, so a picture shows the frame
// number modulo 65,536. The first four block positions carry the input number, 0 to 15.
constexpr int kCounterBits = 16, kInputBits = 4;
constexpr ULONG kTuningGranularity = 62'500;
// 75% bars: white, yellow, cyan, green, magenta, red, blue, black (R, G, B).
constexpr BYTE kBars[8][3] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                              {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0}};

// The bar at an eighth of the width: in order from the tuner, mirrored from
// the composite input, turned by half from S-Video.
const BYTE* BarOfInput(int input, int eighth)
{
    // The eighth must be 0 to 7. At the left edge, eighth 0, the tuner shows white, input 1 black
    // (7 - 0) and input 2 magenta ((0 + 4) % 8 = 4).
    switch (input) {
    case 1: return kBars[7 - eighth];
    case 2: return kBars[(eighth + 4) % 8];
    default: return kBars[eighth];
    }
}

// YUY2, UYVY or planar I420 with a top-down picture, or RGB24 with a bottom-up one.
HRESULT MakeCaptureType(const GUID& subtype, int width, int height, REFERENCE_TIME interval, AM_MEDIA_TYPE* type)
{
    // Built as RGB24 first, which stands for any subtype not handled below; the others change the
    // fields that differ. On success the caller owns the format block.
    HRESULT hr = MakeRgb24VideoType(width, height, type);
    if (FAILED(hr))
        return hr;
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat);
    info->AvgTimePerFrame = interval;
    // For RGB a positive height means that the bottom row comes first; Fill goes by this sign. YUV
    // pictures are top-down with either sign.
    info->bmiHeader.biHeight = height;
    const bool i420 = subtype == MEDIASUBTYPE_I420;
    if (subtype == MEDIASUBTYPE_YUY2 || subtype == MEDIASUBTYPE_UYVY || i420) {
        type->subtype = subtype;
        // I420 takes 12 bits a pixel and the packed formats 16: 720 x 576 gives 622,080 or 829,440
        // bytes.
        type->lSampleSize = ULONG(i420 ? width * height * 3 / 2 : 2 * width * height);
        info->bmiHeader.biBitCount = i420 ? 12 : 16;
        // The first field of these subtype identifiers is the format's four-character code.
        info->bmiHeader.biCompression = subtype.Data1;
        info->bmiHeader.biSizeImage = type->lSampleSize;
    }
    // Reckoned in 64 bits and cut to what a DWORD holds: 829,440 bytes at an interval of 400,000
    // make 165,888,000 bits a second. The lower bound of 1 keeps a zero interval from dividing by
    // zero.
    info->dwBitRate = DWORD(std::min<int64_t>(0xFFFFFFFF, int64_t(type->lSampleSize) * 8 * kReferenceTimePerSecond /
                                                              std::max<REFERENCE_TIME>(1, interval)));
    return S_OK;
}

bool IsCaptureSubtype(const GUID& subtype)
{
    return subtype == MEDIASUBTYPE_YUY2 || subtype == MEDIASUBTYPE_UYVY || subtype == MEDIASUBTYPE_I420 ||
           subtype == MEDIASUBTYPE_RGB24;
}

// Packed YUY2 rows into the planes of I420: every luma, the chroma of each
// even row for the two rows it covers.
void Yuy2ToI420(const BYTE* yuy2, int width, int height, BYTE* i420)
{
    // The planes follow each other without gaps: width * height luma bytes, then U and V with half
    // the width and half the height each.
    BYTE* y = i420;
    BYTE* u = y + size_t(width) * height;
    BYTE* v = u + size_t(width / 2) * (height / 2);
    for (int row = 0; row < height; ++row) {
        const BYTE* s = yuy2 + size_t(row) * width * 2;
        for (int x = 0; x < width; ++x)
            *y++ = s[2 * x];
        // Chroma of odd rows is dropped. The second test covers an odd height: 5 rows have 2
        // chroma rows, so row 4 must add none, or U would run into V.
        if (row % 2 != 0 || row / 2 >= height / 2)
            continue;
        // Four YUY2 bytes hold two pixels as Y, U, Y, V, so U is at offset 1 and V at offset 3.
        for (int x = 0; x < width / 2; ++x)
            *u++ = s[4 * x + 1], *v++ = s[4 * x + 3];
    }
}

// On the air from the start: the first station, or the first channel.
ULONG StartFrequencyOf(const SimulatedAnalogSetup& setup)
{
    // Answers 0 when the setup has neither stations nor channels.
    return !setup.stations.empty() ? setup.stations.front() : !setup.channels.empty() ? setup.channels.front() : 0;
}

} // namespace

class CSimulatedCaptureSource::OutputPin final : public CCaptureOutputPin {
public:
    OutputPin(CSimulatedCaptureSource& source, const char* name, const GUID& category)
        : CCaptureOutputPin(source, name, category), m_source(source), m_isCapture(category == PIN_CATEGORY_CAPTURE),
          m_isVideoPort(category == PIN_CATEGORY_VIDEOPORT)
    {
    }
    // ---- IAMStreamConfig: the device's format, shared by both pins.
    HRESULT SetFormat(AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        // Goes to the filter, so a format set on one pin changes what both pins offer.
        return m_source.ApplyFormat(*type);
    }
    int CapabilityCount() override { return int(m_source.m_setup.capabilities.size()); }

    // The format the pin takes next: one waiting for the pins to be free, else its own.
    HRESULT GetFormat(AM_MEDIA_TYPE** type) override
    {
        if (!type)
            return E_POINTER;
        // Held through the whole call, so the waiting format cannot be taken or replaced between
        // the test and its use.
        std::lock_guard lock(m_source.FilterLock());
        if (!m_source.m_waitingFormat)
            return CCaptureOutputPin::GetFormat(type);
        *type = nullptr;
        const auto& waiting = *m_source.m_waitingFormat;
        AM_MEDIA_TYPE made;
        if (const HRESULT hr = MakeCaptureType(waiting.subtype, waiting.width, waiting.height, waiting.interval, &made);
            FAILED(hr))
            return hr;
        *type = CreateMediaType(&made);
        // CreateMediaType made a copy of its own, so the local type's format block has to be freed
        // here.
        FreeMediaType(made);
        return *type ? S_OK : E_OUTOFMEMORY;
    }

    // The capture pin of a device with a capability table names its format page.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // The pages object is a member of the pin, so the reference handed out is counted on the
        // pin.
        if (object && iid == IID_ISpecifyPropertyPages && m_isCapture && !m_source.m_setup.capabilities.empty()) {
            *object = static_cast<ISpecifyPropertyPages*>(&m_pages);
            AddRef();
            return S_OK;
        }
        return CCaptureOutputPin::QueryInterface(iid, object);
    }
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override
    {
        if (!type || !caps)
            return E_POINTER;
        *type = nullptr;
        const auto& table = m_source.m_setup.capabilities;
        // S_FALSE tells the caller that the table has ended; a device without a table answers it
        // at index 0.
        if (index < 0 || size_t(index) >= table.size())
            return S_FALSE;
        const SimulatedVideoCapability& c = table[size_t(index)];
        AM_MEDIA_TYPE made;
        // The type offered has the shortest interval, hence the highest frame rate, of the
        // capability.
        HRESULT hr = MakeCaptureType(c.subtype, c.width, c.height, c.minInterval, &made);
        if (FAILED(hr))
            return hr;
        *type = CreateMediaType(&made);
        FreeMediaType(made);
        if (!*type)
            return E_OUTOFMEMORY;
        VIDEO_STREAM_CONFIG_CAPS record{};
        record.guid = FORMAT_VideoInfo2;
        // An interval of 400,000, 25 frames a second, is reported as PAL B; other intervals name
        // no standard.
        record.VideoStandard = c.minInterval == kReferenceTimePerSecond / 25 ? ULONG(AnalogVideo_PAL_B) : 0;
        // Each capability stands for one size, so smallest and largest are equal and nothing can
        // be cropped or scaled.
        record.InputSize = record.MinCroppingSize = record.MaxCroppingSize = {c.width, c.height};
        record.MinOutputSize = record.MaxOutputSize = {c.width, c.height};
        record.CropGranularityX = record.CropGranularityY = record.CropAlignX = record.CropAlignY = 1;
        record.OutputGranularityX = record.OutputGranularityY = 0;
        record.MinFrameInterval = c.minInterval;
        record.MaxFrameInterval = c.maxInterval;
        // The longest interval gives the lowest bit rate and the shortest the highest. Both are
        // reckoned in 64 bits and cut to the largest LONG.
        const int64_t frameBits = int64_t((*type)->lSampleSize) * 8;
        record.MinBitsPerSecond = LONG(
            std::min<int64_t>(0x7FFFFFFF, frameBits * kReferenceTimePerSecond / c.maxInterval));
        record.MaxBitsPerSecond = LONG(
            std::min<int64_t>(0x7FFFFFFF, frameBits * kReferenceTimePerSecond / c.minInterval));
        // The caller's buffer must hold a whole VIDEO_STREAM_CONFIG_CAPS.
        std::memcpy(caps, &record, sizeof record);
        return S_OK;
    }

    // The device's format first (once one was set, only that), else YUY2 then
    // RGB24; a video port hands on the device's size as packed pictures only.
    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        const CSimulatedCaptureSource& s = m_source;
        if (m_isVideoPort) {
            if (index != 0)
                return S_FALSE;
            // Asked for as YUY2 to get the packed 16-bit layout, since MakeCaptureType would
            // describe RGB24 for the video-port subtype; the subtype is put in afterwards.
            const HRESULT hr = MakeCaptureType(MEDIASUBTYPE_YUY2, s.m_width, s.m_height, s.m_interval, type);
            type->subtype = MEDIASUBTYPE_VPVideo;
            return hr;
        }
        // The number of picture types offered, which is also the index after them: the MPEG-2
        // entry comes at 1 once a format was set, else at 2.
        const int own = s.m_formatSet ? 1 : 2;
        if (index == own && s.m_setup.offersMpeg2 && m_isCapture) {
            *type = AM_MEDIA_TYPE{};
            type->majortype = MEDIATYPE_Stream;
            type->subtype = MEDIASUBTYPE_MPEG2_PROGRAM;
            return S_OK;
        }
        if (s.m_formatSet)
            return index == 0 ? MakeCaptureType(s.m_subtype, s.m_width, s.m_height, s.m_interval, type) : S_FALSE;
        if (index > 1)
            return S_FALSE;
        return MakeCaptureType(index == 0 ? MEDIASUBTYPE_YUY2 : MEDIASUBTYPE_RGB24, s.m_width, s.m_height, s.m_interval,
                               type);
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        // Size and subtype decide, and the height may have either sign. A capture or preview pin
        // takes each of the four capture subtypes, even one it does not offer at the moment. The
        // MPEG-2 entry from GetMediaType is listed but refused here, as it is not a capture
        // subtype.
        const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
        const bool subtype = m_isVideoPort ? type.subtype == MEDIASUBTYPE_VPVideo : IsCaptureSubtype(type.subtype);
        return info && subtype && info->bmiHeader.biWidth == m_source.m_width &&
                       std::abs(info->bmiHeader.biHeight) == m_source.m_height
                   ? S_OK
                   : S_FALSE;
    }

    // The frame in this pin's type, in a sample of the pin's allocator.
    HRESULT Send(const std::vector<BYTE>& rgb, const REFERENCE_TIME* start, const REFERENCE_TIME* stop,
                 bool discontinuity)
    {
        // DeliverNumbered reads S_FALSE as a pin that took no part, not as a failure.
        if (!IsConnected())
            return S_FALSE;
        IMediaSample* sample = FreeSample();
        if (!sample)
            return VFW_E_TIMEOUT;
        BYTE* target = nullptr;
        sample->GetPointer(&target);
        const LONG length = Fill(rgb, target, sample->GetSize());
        sample->SetActualDataLength(length);
        // Null times, as the preview pin gets them, leave the sample without a time stamp.
        sample->SetTime(start, stop);
        sample->SetSyncPoint(TRUE);
        sample->SetDiscontinuity(discontinuity);
        const HRESULT hr = Deliver(sample);
        sample->Release();
        return hr;
    }

    // Takes a top-down R, G, B picture without row padding and answers the bytes written. It
    // answers 0, with the target untouched, when the picture does not fit.
    LONG Fill(const std::vector<BYTE>& rgb, BYTE* target, LONG capacity)
    {
        const AM_MEDIA_TYPE& type = ConnectionType();
        const int w = m_source.m_width, h = m_source.m_height;
        const bool uyvy = type.subtype == MEDIASUBTYPE_UYVY;
        if (type.subtype == MEDIASUBTYPE_I420) {
            const LONG bytes = w * h * 3 / 2;
            if (bytes > capacity)
                return 0;
            // Kept between frames, so the memory is not allocated anew for each picture.
            m_packed.resize(size_t(2) * w * h);
            PackedRgbToYuy2(rgb.data(), 3 * w, false, w, h, m_packed.data());
            Yuy2ToI420(m_packed.data(), w, h, target);
            return bytes;
        }
        if (type.subtype == MEDIASUBTYPE_YUY2 || type.subtype == MEDIASUBTYPE_VPVideo || uyvy) {
            const LONG bytes = 2 * w * h;
            if (bytes > capacity)
                return 0;
            PackedRgbToYuy2(rgb.data(), 3 * w, false, w, h, target);
            // UYVY: each luma byte after its chroma byte.
            for (LONG i = 0; uyvy && i + 1 < bytes; i += 2)
                std::swap(target[i], target[i + 1]);
            return bytes;
        }
        // RGB rows are padded to four bytes: 34 pixels take 102 bytes, padded to 104.
        const int rowBytes = (3 * w + 3) & ~3;
        if (rowBytes * h > capacity)
            return 0;
        // The connected type decides the row order, since CheckMediaType accepts both signs of the
        // height.
        const bool bottomUp = VideoInfo2Of(type)->bmiHeader.biHeight > 0;
        // Clears the padding bytes as well, which the loop below does not write.
        std::memset(target, 0, size_t(rowBytes) * h);
        for (int row = 0; row < h; ++row) {
            const BYTE* s = rgb.data() + size_t(row) * w * 3;
            BYTE* t = target + size_t(bottomUp ? h - 1 - row : row) * rowBytes;
            for (int x = 0; x < w; ++x)
                t[3 * x] = s[3 * x + 2], t[3 * x + 1] = s[3 * x + 1], t[3 * x + 2] = s[3 * x];
        }
        return rowBytes * h;
    }

    // A format set while a pin is connected waits for the pins to be free.
    void OnConnectionChanged() override
    {
        // Each pin calls this for its own changes; the waiting format is taken once neither pin is
        // connected.
        CCaptureOutputPin::OnConnectionChanged();
        m_source.TakeWaitingFormat();
    }

    CSimulatedCaptureSource& m_source;
    const bool m_isCapture, m_isVideoPort;
    std::vector<BYTE> m_packed; // a picture on its way to I420
    // Built with a reference to the pin that owns it, so it does not outlive the pin.
    CCapturePinFormatPages m_pages{*this};
};

std::optional<ULONG> CSimulatedCaptureSource::StationWithin(ULONG range) const
{
    // Answers the first station of the table within the range, limits included, which need not be
    // the nearest. The difference is taken in 64 bits because unsigned values would wrap when the
    // station lies below the frequency.
    for (ULONG station : m_setup.stations)
        if (ULONG(std::abs(int64_t(station) - int64_t(m_frequency))) <= range)
            return station;
    return std::nullopt;
}

// The parts of the filter that answer interfaces of their own; they count on the filter.
template <class Interface>
class CSimulatedSourcePart : public Interface {
public:
    explicit CSimulatedSourcePart(CSimulatedCaptureSource& source) : m_source(source) {}
    virtual ~CSimulatedSourcePart() = default;
    // Sent to the filter, so each interface of the device can be reached from any part, and all of
    // them count as one COM object.
    HRESULT QueryInterface(REFIID iid, void** object) override { return m_source.QueryInterface(iid, object); }
    ULONG AddRef() override { return m_source.AddRef(); }
    ULONG Release() override { return m_source.Release(); }

protected:
    // A setting of the part, under the filter's lock.
    HRESULT Store(LONG& field, LONG value)
    {
        // Frame delivery runs under the same lock, so a setting does not change while a frame is
        // being made.
        std::lock_guard lock(m_source.FilterLock());
        field = value;
        return S_OK;
    }
    HRESULT Load(const LONG& field, LONG* value)
    {
        if (!value)
            return E_POINTER;
        std::lock_guard lock(m_source.FilterLock());
        *value = field;
        return S_OK;
    }

    CSimulatedCaptureSource& m_source;
};

// The video inputs of the setup, then the audio inputs tuner and line,
// onto outputs 0 (video decoder) and 1 (audio decoder). A video input goes
// with the tuner's sound when it is the tuner, else with the line.
class CSimulatedCaptureSource::Crossbar final : public CSimulatedSourcePart<IAMCrossbar> {
public:
    using CSimulatedSourcePart::CSimulatedSourcePart;

    // With the inputs tuner, composite and S-Video there are five inputs: 0 to 2 for video, 3 for
    // the tuner's sound and 4 for the line.
    HRESULT get_PinCounts(LONG* outputs, LONG* inputs) override
    {
        if (!outputs || !inputs)
            return E_POINTER;
        *outputs = 2, *inputs = VideoInputs() + 2;
        return S_OK;
    }

    HRESULT CanRoute(LONG output, LONG input) override
    {
        // Sound cannot go to the video decoder nor a picture to the audio decoder. A route that
        // does not exist is S_FALSE, not an error.
        if (output == 0)
            return input >= 0 && input < VideoInputs() ? S_OK : S_FALSE;
        if (output == 1)
            return input == AudioTunerInput() || input == AudioTunerInput() + 1 ? S_OK : S_FALSE;
        return S_FALSE;
    }

    HRESULT Route(LONG output, LONG input) override
    {
        // Compared with S_OK, because S_FALSE counts as success and would slip past a FAILED test.
        if (CanRoute(output, input) != S_OK)
            return E_INVALIDARG;
        // The next frame shows the new video input, as DeliverNumbered reads it under this lock.
        std::lock_guard lock(m_source.FilterLock());
        (output == 0 ? m_source.m_videoInput : m_source.m_audioInput) = input;
        return S_OK;
    }

    HRESULT get_IsRoutedTo(LONG output, LONG* input) override
    {
        if (!input)
            return E_POINTER;
        if (output != 0 && output != 1)
            return E_INVALIDARG;
        std::lock_guard lock(m_source.FilterLock());
        *input = output == 0 ? m_source.m_videoInput : m_source.m_audioInput;
        return S_OK;
    }

    HRESULT get_CrossbarPinInfo(BOOL isInput, LONG index, LONG* related, LONG* physicalType) override
    {
        if (!related || !physicalType)
            return E_POINTER;
        const std::vector<LONG>& video = m_source.m_setup.videoInputs;
        if (!isInput) {
            // The two outputs belong together, so each names the other as related: 1 - 0 = 1 and 1
            // - 1 = 0.
            if (index != 0 && index != 1)
                return E_INVALIDARG;
            *physicalType = index == 0 ? PhysConn_Video_VideoDecoder : PhysConn_Audio_AudioDecoder;
            *related = 1 - index;
            return S_OK;
        }
        if (index < 0 || index >= VideoInputs() + 2)
            return E_INVALIDARG;
        // A tuner picture goes with the first audio input, any other picture with the second, the
        // line.
        if (index < VideoInputs()) {
            *physicalType = video[size_t(index)];
            *related = AudioTunerInput() + (video[size_t(index)] == PhysConn_Video_Tuner ? 0 : 1);
            return S_OK;
        }
        const bool tunerSound = index == AudioTunerInput();
        *physicalType = tunerSound ? PhysConn_Audio_Tuner : PhysConn_Audio_Line;
        // Finds the first video input that goes with this sound: a tuner for the tuner's sound,
        // some other type for the line. Without one the answer is input 0.
        const auto first = std::find_if(video.begin(), video.end(),
                                        [&](LONG type) { return (type == PhysConn_Video_Tuner) == tunerSound; });
        *related = first == video.end() ? 0 : LONG(first - video.begin());
        return S_OK;
    }

private:
    LONG VideoInputs() const { return LONG(m_source.m_setup.videoInputs.size()); }
    LONG AudioTunerInput() const { return VideoInputs(); }
};

// The pages the device names: the crossbar's, and the tuner's when it has one.
class CSimulatedCaptureSource::PropertyPages final : public CSimulatedSourcePart<ISpecifyPropertyPages> {
public:
    using CSimulatedSourcePart::CSimulatedSourcePart;

    HRESULT GetPages(CAUUID* pages) override
    {
        if (!pages)
            return E_POINTER;
        std::vector<GUID> named;
        if (m_source.m_setup.crossbar)
            named.push_back(CLSID_CrossbarPropertyPage);
        if (m_source.HasTuner())
            named.push_back(CLSID_TvTunerPropertyPage);
        pages->cElems = ULONG(named.size());
        // At least one entry is allocated, so that an empty list is not taken for a failed
        // allocation. The caller frees the array with CoTaskMemFree.
        pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * std::max<size_t>(named.size(), 1)));
        if (!pages->pElems)
            return E_OUTOFMEMORY;
        std::copy(named.begin(), named.end(), pages->pElems);
        return S_OK;
    }
};

// The tuner's mode capabilities, frequency and status.
class CSimulatedCaptureSource::Tuner final : public CSimulatedSourcePart<IKsPropertySet> {
public:
    using CSimulatedSourcePart::CSimulatedSourcePart;

    // Set and Get call this first to check the set and the id, passing null because they do not
    // need the flags.
    HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) override
    {
        if (set != PROPSETID_TUNER)
            return E_PROP_SET_UNSUPPORTED;
        if (id != KSPROPERTY_TUNER_MODE_CAPS && id != KSPROPERTY_TUNER_FREQUENCY && id != KSPROPERTY_TUNER_STATUS)
            return E_PROP_ID_UNSUPPORTED;
        if (support)
            *support = KSPROPERTY_SUPPORT_GET | (id == KSPROPERTY_TUNER_FREQUENCY ? KSPROPERTY_SUPPORT_SET : 0);
        return S_OK;
    }

    HRESULT Set(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD dataBytes) override
    {
        if (const HRESULT hr = QuerySupported(set, id, nullptr); FAILED(hr))
            return hr;
        // Mode capabilities and status can be read but not set.
        if (id != KSPROPERTY_TUNER_FREQUENCY)
            return E_PROP_ID_UNSUPPORTED;
        if (!data || dataBytes < sizeof(KSPROPERTY_TUNER_FREQUENCY_S))
            return E_INVALIDARG;
        KSPROPERTY_TUNER_FREQUENCY_S request;
        // Copied out, as the caller's untyped memory need not be aligned for the structure.
        std::memcpy(&request, data, sizeof request);
        std::lock_guard lock(m_source.FilterLock());
        // Taken as it comes, without a check against the range reported in the mode capabilities.
        // The TV tuner's channel number stays as it was.
        m_source.m_frequency = request.Frequency;
        return S_OK;
    }

    HRESULT Get(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD dataBytes, DWORD* returned) override
    {
        if (const HRESULT hr = QuerySupported(set, id, nullptr); FAILED(hr))
            return hr;
        if (!data)
            return E_POINTER;
        std::lock_guard lock(m_source.FilterLock());
        // Shared by the three records, which differ in type and size. A buffer too small gets
        // nothing written, and the returned size is set on success alone.
        auto answer = [&](const auto& record) {
            if (dataBytes < sizeof record)
                return E_INVALIDARG;
            std::memcpy(data, &record, sizeof record);
            if (returned)
                *returned = sizeof record;
            return S_OK;
        };
        const KSPROPERTY header{PROPSETID_TUNER, id, 0};
        if (id == KSPROPERTY_TUNER_MODE_CAPS)
            return answer(KSPROPERTY_TUNER_MODE_CAPS_S{
                header, KSPROPERTY_TUNER_MODE_TV, AnalogVideo_PAL_B | AnalogVideo_PAL_G | AnalogVideo_PAL_I, 45'250'000,
                863'250'000, kTuningGranularity, 1, 100, KS_TUNER_STRATEGY_SIGNAL_STRENGTH});
        if (id == KSPROPERTY_TUNER_FREQUENCY)
            return answer(
                KSPROPERTY_TUNER_FREQUENCY_S{header, m_source.m_frequency, m_source.m_frequency, 0, 0, 0, 0, 0, 0});
        // The offset from the nearest station in tuning steps.
        int64_t nearest = 0;
        // The first station is taken whatever its distance, since the starting value 0 would
        // otherwise look like a perfect match. Without stations the offset stays 0.
        for (ULONG station : m_source.m_setup.stations) {
            const int64_t off = int64_t(m_source.m_frequency) - int64_t(station);
            if (station == m_source.m_setup.stations.front() || std::abs(off) < std::abs(nearest))
                nearest = off;
        }
        // At 100,250,000 with a station at 100,125,000 the offset is 125,000 / 62,500 = 2. Less
        // than one step gives 0.
        const int64_t offset = nearest / int64_t(kTuningGranularity);
        // A negative offset travels as its 32-bit two's complement in an unsigned field, so the
        // reader has to turn it back into a signed value. The 1 or 0 after it tells whether a
        // station is within the fine-tuning range, the same test that decides whether bars are
        // drawn.
        return answer(KSPROPERTY_TUNER_STATUS_S{header, m_source.m_frequency, ULONG(int32_t(offset)),
                                                m_source.StationWithin(m_source.m_setup.fineTuneRange) ? 1u : 0u, 0});
    }
};

// The tuner's channels: the frequencies of the setup's channel table (or
// what AutoTune found and was told to keep), and a station where one is
// near enough.
class CSimulatedCaptureSource::TvTuner final : public CSimulatedSourcePart<IAMTVTuner> {
public:
    // On the channel nearest the frequency the device starts on.
    explicit TvTuner(CSimulatedCaptureSource& source) : CSimulatedSourcePart(source)
    {
        // Reads the setup and not m_frequency, which the filter sets later, in its constructor's
        // body. The setup must therefore be in place before this part is made.
        const SimulatedAnalogSetup& setup = source.m_setup;
        int64_t nearest = -1;
        for (size_t i = 0; i < setup.channels.size(); ++i) {
            // Of two channels equally near, the lower number stays. Without channels m_channel
            // keeps its 0.
            const int64_t off = std::abs(int64_t(setup.channels[i]) - int64_t(StartFrequencyOf(setup)));
            if (nearest < 0 || off < nearest)
                nearest = off, m_channel = setup.firstChannel + LONG(i);
        }
    }

    HRESULT put_Channel(LONG channel, LONG, LONG) override
    {
        std::lock_guard lock(m_source.FilterLock());
        // Looked up before anything is stored, so an unknown channel leaves channel and frequency
        // as they were.
        const std::optional<ULONG> frequency = ChannelFrequency(channel);
        if (!frequency)
            return E_INVALIDARG;
        m_channel = channel;
        m_source.m_frequency = *frequency;
        return S_OK;
    }
    HRESULT get_Channel(LONG* channel, LONG* videoSubChannel, LONG* audioSubChannel) override
    {
        if (!channel || !videoSubChannel || !audioSubChannel)
            return E_POINTER;
        std::lock_guard lock(m_source.FilterLock());
        *channel = m_channel, *videoSubChannel = -1, *audioSubChannel = -1;
        return S_OK;
    }
    HRESULT ChannelMinMax(LONG* minimum, LONG* maximum) override
    {
        if (!minimum || !maximum)
            return E_POINTER;
        // First channel 2 with ten entries gives 2 to 11. An empty table gives a maximum one below
        // the minimum.
        const SimulatedAnalogSetup& setup = m_source.m_setup;
        *minimum = setup.firstChannel;
        *maximum = setup.firstChannel + LONG(setup.channels.size()) - 1;
        return S_OK;
    }
    HRESULT put_CountryCode(LONG code) override { return Store(m_country, code); }
    HRESULT get_CountryCode(LONG* code) override { return Load(m_country, code); }
    HRESULT put_TuningSpace(LONG space) override { return Store(m_tuningSpace, space); }
    HRESULT get_TuningSpace(LONG* space) override { return Load(m_tuningSpace, space); }
    HRESULT SignalPresent(LONG* strength) override
    {
        if (!strength)
            return E_POINTER;
        // Uses a range of its own: a signal can count as present although the station is outside
        // the fine-tuning range and the picture stays black.
        std::lock_guard lock(m_source.FilterLock());
        *strength = m_source.StationWithin(m_source.m_setup.presentRange) ? AMTUNER_SIGNALPRESENT : AMTUNER_NOSIGNAL;
        return S_OK;
    }
    HRESULT put_Mode(AMTunerModeType mode) override
    {
        if (mode != AMTUNER_MODE_TV)
            return E_INVALIDARG;
        return Store(m_mode, LONG(mode));
    }
    HRESULT get_Mode(AMTunerModeType* mode) override
    {
        if (!mode)
            return E_POINTER;
        std::lock_guard lock(m_source.FilterLock());
        *mode = AMTunerModeType(m_mode);
        return S_OK;
    }
    HRESULT AutoTune(LONG channel, LONG* found) override
    {
        if (!found)
            return E_POINTER;
        *found = 0;
        // Tunes to the channel's own frequency first, so the search starts there and not from
        // wherever the tuner was.
        if (const HRESULT hr = put_Channel(channel, -1, -1); FAILED(hr))
            return hr;
        std::lock_guard lock(m_source.FilterLock());
        // Without a station in reach the channel's frequency stays and the answer is still S_OK,
        // so callers must look at the found flag.
        if (const std::optional<ULONG> station = m_source.StationWithin(m_source.m_setup.autoTuneRange)) {
            m_source.m_frequency = *station;
            *found = 1;
        }
        return S_OK;
    }
    HRESULT StoreAutoTune() override
    {
        std::lock_guard lock(m_source.FilterLock());
        // From now on put_Channel uses this frequency for the channel in place of the table's. It
        // is kept in this object alone and goes with it.
        m_kept[m_channel] = m_source.m_frequency;
        return S_OK;
    }
    HRESULT put_InputType(LONG index, TunerInputType type) override
    {
        return index == 0 ? Store(m_inputType, LONG(type)) : E_INVALIDARG;
    }
    HRESULT get_InputType(LONG index, TunerInputType* type) override
    {
        if (index != 0)
            return E_INVALIDARG;
        if (!type)
            return E_POINTER;
        std::lock_guard lock(m_source.FilterLock());
        *type = TunerInputType(m_inputType);
        return S_OK;
    }
    HRESULT get_VideoFrequency(LONG* frequency) override
    {
        if (!frequency)
            return E_POINTER;
        std::lock_guard lock(m_source.FilterLock());
        *frequency = LONG(m_source.m_frequency);
        return S_OK;
    }

private:
    std::optional<ULONG> ChannelFrequency(LONG channel) const
    {
        const SimulatedAnalogSetup& setup = m_source.m_setup;
        // Channel numbers start at firstChannel: with a first channel of 2, channel 5 is entry 3.
        // The lower limit is tested first, so the difference is not negative when it becomes an
        // index.
        if (channel < setup.firstChannel || channel - setup.firstChannel >= LONG(setup.channels.size()))
            return std::nullopt;
        const auto kept = m_kept.find(channel);
        return kept != m_kept.end() ? kept->second : setup.channels[size_t(channel - setup.firstChannel)];
    }
    LONG m_channel = 0;
    LONG m_country = 1, m_tuningSpace = 0, m_mode = AMTUNER_MODE_TV, m_inputType = TunerInputCable;
    std::map<LONG, ULONG> m_kept;
};

class CSimulatedCaptureSource::TvAudio final : public CSimulatedSourcePart<IAMTVAudio> {
public:
    using CSimulatedSourcePart::CSimulatedSourcePart;
    HRESULT GetAvailableTVAudioModes(LONG* modes) override
    {
        if (!modes)
            return E_POINTER;
        *modes = AMTVAUDIO_MODE_MONO | AMTVAUDIO_MODE_STEREO;
        return S_OK;
    }
    HRESULT get_TVAudioMode(LONG* mode) override { return Load(m_mode, mode); }
    HRESULT put_TVAudioMode(LONG mode) override
    {
        // One mode at a time: the two flags together are refused, though GetAvailableTVAudioModes
        // answers them combined.
        if (mode != AMTVAUDIO_MODE_MONO && mode != AMTVAUDIO_MODE_STEREO)
            return E_INVALIDARG;
        return Store(m_mode, mode);
    }

private:
    LONG m_mode = AMTVAUDIO_MODE_MONO;
};

class CSimulatedCaptureSource::VideoDecoder final : public CSimulatedSourcePart<IAMAnalogVideoDecoder> {
public:
    using CSimulatedSourcePart::CSimulatedSourcePart;
    static constexpr LONG kStandards = AnalogVideo_NTSC_M | AnalogVideo_PAL_B | AnalogVideo_PAL_G | AnalogVideo_PAL_I |
                                       AnalogVideo_SECAM_L;
    HRESULT get_AvailableTVFormats(LONG* standards) override
    {
        if (!standards)
            return E_POINTER;
        *standards = kStandards;
        return S_OK;
    }
    HRESULT put_TVFormat(LONG standard) override
    {
        // Exactly one supported standard is accepted. Clearing the lowest set bit leaves something
        // when two are given, as 0x30 & 0x2F = 0x20. Zero passes both bit tests and so needs its
        // own.
        if (standard == 0 || (standard & ~kStandards) || (standard & (standard - 1)))
            return E_INVALIDARG;
        return Store(m_standard, standard);
    }
    HRESULT get_TVFormat(LONG* standard) override { return Load(m_standard, standard); }

private:
    LONG m_standard = AnalogVideo_PAL_B;
};

// The pins and parts read m_setup while they are made, so it has to be initialised before them.
// The second pin is made even when the setup has none; PinAt then keeps it from the graph. The
// audio input starts on the tuner's sound, the first after the video inputs.
CSimulatedCaptureSource::CSimulatedCaptureSource(SimulatedAnalogSetup setup)
    : CBaseFilter("Simulated Capture", CLSID_SimulatedCaptureSource), m_setup(std::move(setup)),
      m_capture(std::make_unique<OutputPin>(*this, "Capture", PIN_CATEGORY_CAPTURE)),
      m_preview(m_setup.videoPort ? std::make_unique<OutputPin>(*this, "VP", PIN_CATEGORY_VIDEOPORT)
                                  : std::make_unique<OutputPin>(*this, "Preview", PIN_CATEGORY_PREVIEW)),
      m_crossbar(std::make_unique<Crossbar>(*this)), m_tuner(std::make_unique<Tuner>(*this)),
      m_tvTuner(std::make_unique<TvTuner>(*this)), m_tvAudio(std::make_unique<TvAudio>(*this)),
      m_videoDecoder(std::make_unique<VideoDecoder>(*this)), m_pages(std::make_unique<PropertyPages>(*this)),
      m_audioInput(LONG(m_setup.videoInputs.size())), m_clock([this](REFERENCE_TIME due) { return DeliverDue(due); })
{
    m_frequency = StartFrequencyOf(m_setup);
    // The callback holds a bare pointer to this filter, so the destructor detaches it before
    // anything else.
    if (m_setup.plug)
        m_setup.plug->Attach(this, [this] { Unplug(); });
}

CSimulatedCaptureSource::~CSimulatedCaptureSource()
{
    if (m_setup.plug)
        m_setup.plug->Detach(this);
    // Waits for a frame under way, which uses the pins, before the members go.
    m_clock.Stop();
}

HRESULT CSimulatedCaptureSource::QueryInterface(REFIID iid, void** object)
{
    // The parts offered depend on the setup: without a crossbar or tuner the request goes on to
    // the base class, as if the interface were unknown here.
    if (object && iid == IID_IAMCrossbar && m_setup.crossbar)
        *object = static_cast<IAMCrossbar*>(m_crossbar.get());
    else if (object && iid == IID_IKsPropertySet && HasTuner())
        *object = static_cast<IKsPropertySet*>(m_tuner.get());
    else if (object && iid == IID_IAMTVTuner && HasTuner())
        *object = static_cast<IAMTVTuner*>(m_tvTuner.get());
    else if (object && iid == IID_IAMTVAudio && HasTuner())
        *object = static_cast<IAMTVAudio*>(m_tvAudio.get());
    else if (object && iid == IID_IAMAnalogVideoDecoder)
        *object = static_cast<IAMAnalogVideoDecoder*>(m_videoDecoder.get());
    else if (object && iid == IID_ISpecifyPropertyPages && (m_setup.crossbar || HasTuner()))
        *object = static_cast<ISpecifyPropertyPages*>(m_pages.get());
    else
        return CBaseFilter::QueryInterface(iid, object);
    // All parts count on the filter, so one reference here serves whichever interface was chosen.
    AddRef();
    return S_OK;
}

CBasePin* CSimulatedCaptureSource::PinAt(int index)
{
    return index == 0 ? m_capture.get() : index == 1 && m_setup.previewPin ? m_preview.get() : nullptr;
}

// The clock is stopped outside the filter lock: its deliveries take it.
HRESULT CSimulatedCaptureSource::Stop()
{
    const HRESULT hr = CBaseFilter::Stop();
    m_clock.Stop();
    return hr;
}

HRESULT CSimulatedCaptureSource::Pause()
{
    const HRESULT hr = CBaseFilter::Pause();
    m_clock.Stop();
    return hr;
}

HRESULT CSimulatedCaptureSource::Run()
{
    const HRESULT hr = CBaseFilter::Run();
    // Run on a running device keeps the old start time, so stream times go on; an unplugged device
    // gets no clocked job.
    if (!m_unplugged && !m_clock.Running()) {
        {
            std::lock_guard lock(FilterLock());
            m_runStart = GraphClockTime();
        }
        // The first frame is due at the start time itself and gets stream time 0.
        m_clock.Start(m_runStart);
    }
    return hr;
}

HRESULT CSimulatedCaptureSource::SetFormat(int width, int height, int framesPerSecond)
{
    std::lock_guard lock(FilterLock());
    if (m_capture->IsConnected() || m_preview->IsConnected())
        return VFW_E_ALREADY_CONNECTED;
    // 32 pixels give each counter block at least two columns, and YUY2 pairs pixels, so the width
    // must be even. With 16 rows each band of the picture has at least one: bars 0 to 9, moving
    // bar 10 to 12, input 13, counter 14 and 15.
    if (width < 2 * kCounterBits || width % 2 || height < 16 || framesPerSecond <= 0)
        return E_INVALIDARG;
    m_width = width, m_height = height, m_interval = kReferenceTimePerSecond / framesPerSecond;
    return S_OK;
}

// A device with a capability table takes only its formats; one without takes any size it can draw.
HRESULT CSimulatedCaptureSource::ApplyFormat(const AM_MEDIA_TYPE& type)
{
    const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
    if (!info || !IsCaptureSubtype(type.subtype))
        return VFW_E_INVALIDMEDIATYPE;
    const LONG width = info->bmiHeader.biWidth, height = std::abs(info->bmiHeader.biHeight);
    // A type with no frame time keeps the device's present interval.
    const REFERENCE_TIME interval = info->AvgTimePerFrame ? info->AvgTimePerFrame : m_interval;
    if (width < 2 * kCounterBits || width % 2 || height < 16 || interval <= 0)
        return VFW_E_INVALIDMEDIATYPE;
    const auto& table = m_setup.capabilities;
    // Subtype and size must match one entry exactly, while the interval may lie anywhere between
    // that entry's limits, both included.
    if (!table.empty() && std::none_of(table.begin(), table.end(), [&](const SimulatedVideoCapability& c) {
            return c.subtype == type.subtype && c.width == width && c.height == height && interval >= c.minInterval &&
                   interval <= c.maxInterval;
        }))
        return VFW_E_INVALIDMEDIATYPE;
    std::lock_guard lock(FilterLock());
    if (m_capture->IsConnected() || m_preview->IsConnected()) {
        // Connected pins keep their format; a stopped device takes the new one once they are free.
        if (State() != State_Stopped)
            return VFW_E_NOT_STOPPED;
        // A later format replaces one still waiting. The caller gets S_OK at once, and GetFormat
        // already reports the waiting one.
        m_waitingFormat = WaitingFormat{type.subtype, width, height, interval};
        return S_OK;
    }
    m_width = width, m_height = height, m_interval = interval, m_subtype = type.subtype;
    m_formatSet = true;
    // An older waiting format is dropped, or it would overwrite this one at the next connection
    // change.
    m_waitingFormat.reset();
    return S_OK;
}

void CSimulatedCaptureSource::TakeWaitingFormat()
{
    std::lock_guard lock(FilterLock());
    // The size must not change under a connected pin, because Fill lays out pictures by m_width
    // and m_height.
    if (!m_waitingFormat || m_capture->IsConnected() || m_preview->IsConnected())
        return;
    m_width = m_waitingFormat->width, m_height = m_waitingFormat->height, m_interval = m_waitingFormat->interval;
    m_subtype = m_waitingFormat->subtype;
    m_formatSet = true;
    m_waitingFormat.reset();
}

HRESULT CSimulatedCaptureSource::DeliverFrame()
{
    std::lock_guard lock(FilterLock());
    // Stamped by frame count and not by the clock: frame 25 at an interval of 400,000 starts at
    // 10,000,000, one second.
    return DeliverNumbered(REFERENCE_TIME(m_frames) * m_interval);
}

HRESULT CSimulatedCaptureSource::DeliverNumbered(REFERENCE_TIME streamTime)
{
    std::vector<BYTE> rgb;
    // The caller holds the filter lock, so input, frequency and size stay the same for the whole
    // frame.
    const int input = m_videoInput;
    // The setup needs at least one video input, since the routed input indexes this table.
    const bool fromTuner = m_setup.videoInputs[size_t(input)] == PhysConn_Video_Tuner;
    // A picture can be missing from the tuner alone, when no station is within the fine-tuning
    // range. The counter and input blocks are drawn all the same.
    DrawFrame(m_frames, m_width, m_height, rgb, input, !fromTuner || StationWithin(m_setup.fineTuneRange));
    const REFERENCE_TIME stop = streamTime + m_interval;
    HRESULT hr = S_FALSE;
    // S_FALSE from an unconnected pin does not count, so the result stays S_FALSE when neither pin
    // sent anything. A failure of the capture pin outweighs the second pin's result.
    if (const HRESULT sent = m_capture->Send(rgb, &streamTime, &stop, m_discontinuity); sent != S_FALSE)
        hr = sent;
    if (const HRESULT sent = m_preview->Send(rgb, nullptr, nullptr, m_discontinuity); sent != S_FALSE)
        hr = FAILED(hr) ? hr : sent;
    // Cleared after both pins had it, so it marks just the first frame after a drop.
    m_discontinuity = false;
    ++m_frames;
    return hr;
}

REFERENCE_TIME CSimulatedCaptureSource::DeliverDue(REFERENCE_TIME due)
{
    // Ends the clocked job at the first step after the unplug.
    if (m_unplugged)
        return -1;
    std::lock_guard lock(FilterLock());
    const uint32_t number = m_frames;
    // With dropEvery 5, frames 4, 9 and 14 are left out; 0 drops none. The number still advances,
    // so the gap shows in the drawn counter as well as in the times.
    if (m_setup.dropEvery && (number + 1) % m_setup.dropEvery == 0) {
        ++m_frames;
        m_discontinuity = true;
    } else {
        // Uses the due time, not the present one, so a late step does not disturb the time stamps.
        DeliverNumbered(due - m_runStart);
    }
    return due + m_interval;
}

void CSimulatedCaptureSource::Unplug()
{
    // Just the first call gets past the exchange, so the loss is reported once.
    if (m_unplugged.exchange(true))
        return;
    NotifyEvent(EC_DEVICE_LOST, LONG_PTR(static_cast<IUnknown*>(static_cast<IBaseFilter*>(this))), 0);
}

// ---- pictures ------------------------------------------------------------------------------

void CSimulatedCaptureSource::DrawFrame(uint32_t number, int width, int height, std::vector<BYTE>& rgb, int input,
                                        bool signal)
{
    // Starts all black, so the bands below draw only what is lit.
    rgb.assign(size_t(3) * width * height, 0);
    // A height of 480 gives bars in rows 0 to 319, the moving bar in 320 to 359, the input blocks
    // in 360 to 399 and the counter in 400 to 479.
    const int barsEnd = height * 2 / 3, counterTop = height - height / 6, inputTop = counterTop - height / 12;
    // The bar moves 8 pixels with each frame and wraps at the right edge: at width 640, frame 81
    // puts it at 648 % 640 = 8.
    const int barX = int((number * 8u) % uint32_t(width)), blockWidth = width / kCounterBits;
    const size_t rowBytes = size_t(3) * width;
    for (int row = 0; row < height; ++row) {
        // The picture is four bands of equal rows: the first row of each is drawn, the others copy it.
        if (row != 0 && row != barsEnd && row != inputTop && row != counterTop) {
            // The row above is already complete, as rows are made from the top down.
            std::memcpy(rgb.data() + row * rowBytes, rgb.data() + (row - 1) * rowBytes, rowBytes);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            BYTE* p = rgb.data() + (size_t(row) * width + x) * 3;
            if (row < barsEnd) {
                // Without a signal the band stays black.
                if (signal)
                    std::memcpy(p, BarOfInput(input, std::min(7, x * 8 / width)), 3);
            } else if (row < inputTop) {
                if (x >= barX && x < barX + 8)
                    p[0] = p[1] = p[2] = 235;
            } else if (row < counterTop) {
                // The lowest bit is leftmost: at width 640 a block is 40 pixels wide, and input 2
                // lights pixels 40 to 79.
                if (x < blockWidth * kInputBits && (input >> (x / blockWidth) & 1))
                    p[0] = p[1] = p[2] = 235;
            } else if (x < blockWidth * kCounterBits && (number >> (x / blockWidth) & 1)) {
                // Frame 5, binary 101, lights blocks 0 and 2. Columns left over when the width is
                // no multiple of 16 stay black.
                p[0] = p[1] = p[2] = 235;
            }
        }
    }
}

namespace {
uint32_t ReadSimulatedBlocks(const BYTE* rgb, int width, int row, int rowBytes, int bits)
{
    const int blockWidth = width / kCounterBits;
    uint32_t value = 0;
    for (int bit = 0; bit < bits; ++bit) {
        // Looks at the middle of each block, away from edges that conversion may have blurred: at
        // width 640, bit 3 is read at pixel 3 * 40 + 20 = 140.
        const BYTE* p = rgb + size_t(row) * rowBytes + size_t(bit * blockWidth + blockWidth / 2) * 3;
        // A mean above 128 counts as lit. The sum does not depend on the channel order, so R, G, B
        // and B, G, R both work.
        if (p[0] + p[1] + p[2] > 3 * 128)
            value |= 1u << bit;
    }
    return value;
}
} // namespace

uint32_t CSimulatedCaptureSource::ReadFrameNumber(const BYTE* rgb, int width, int height, int rowBytes)
{
    // The row is the middle of the counter band: 480 - 40 = 440 for a height of 480. Rows are
    // counted from the top, so the picture must be top-down. The answer is the number modulo
    // 65,536.
    return ReadSimulatedBlocks(rgb, width, height - height / 12, rowBytes, kCounterBits);
}

int CSimulatedCaptureSource::ReadInputId(const BYTE* rgb, int width, int height, int rowBytes)
{
    // Must match DrawFrame's reckoning of the band. For a height of 480 this gives 400, and the
    // row read is 380, the middle of the input band.
    const int counterTop = height - height / 6;
    return int(ReadSimulatedBlocks(rgb, width, counterTop - height / 24, rowBytes, kInputBits));
}

void RegisterSimulatedCaptureSourceClass()
{
    CoRegisterInProcessClass(CLSID_SimulatedCaptureSource, &MakeGraphObject<CSimulatedCaptureSource>);
}
