#include "platform/dshow/V4l2CaptureSource.h"

#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/OverlayMixer.h"
#include "platform/dshow/V4l2MpegEncoder.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

int RetryVideoIoctl(int fd, unsigned long request, void* argument)
{
    int result;
    do
        result = ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

namespace {

REFERENCE_TIME IntervalOf(const v4l2_fract& fraction)
{
    return fraction.denominator ? REFERENCE_TIME(fraction.numerator) * kReferenceTimePerSecond / fraction.denominator
                                : 0;
}

HRESULT MakeV4l2Type(const V4l2Format& format, REFERENCE_TIME interval, AM_MEDIA_TYPE* type)
{
    HRESULT hr = MakeRgb24VideoType(format.width, format.height, type); // top-down
    if (FAILED(hr))
        return hr;
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat);
    info->AvgTimePerFrame = interval;
    if (format.subtype == MEDIASUBTYPE_YUY2) {
        type->subtype = MEDIASUBTYPE_YUY2;
        type->lSampleSize = ULONG(2 * format.width * format.height);
        info->bmiHeader.biHeight = format.height;
        info->bmiHeader.biBitCount = 16;
        info->bmiHeader.biCompression = MEDIASUBTYPE_YUY2.Data1;
        info->bmiHeader.biSizeImage = type->lSampleSize;
    }
    return S_OK;
}

// The rates of one size: a record for each rate the driver names, or one
// for its range of rates; when it names none, the rate the node runs at
// (25 fps when it tells none either).
void AddSizeFormats(int fd, uint32_t fourcc, const GUID& subtype, uint32_t width, uint32_t height,
                    std::vector<V4l2Format>& formats)
{
    V4l2Format format{fourcc, subtype, LONG(width), LONG(height), 0, 0};
    const size_t before = formats.size();
    v4l2_frmivalenum interval{};
    interval.pixel_format = fourcc;
    interval.width = width, interval.height = height;
    for (; RetryVideoIoctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            format.minInterval = format.maxInterval = IntervalOf(interval.discrete);
        } else {
            format.minInterval = IntervalOf(interval.stepwise.min);
            format.maxInterval = IntervalOf(interval.stepwise.max);
        }
        if (format.minInterval > 0 && format.maxInterval >= format.minInterval)
            formats.push_back(format);
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
            break;
    }
    if (formats.size() == before) {
        v4l2_streamparm running{};
        running.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        const REFERENCE_TIME current = RetryVideoIoctl(fd, VIDIOC_G_PARM, &running) == 0
                                           ? IntervalOf(running.parm.capture.timeperframe)
                                           : 0;
        format.minInterval = format.maxInterval = current > 0 ? current : kReferenceTimePerSecond / 25;
        formats.push_back(format);
    }
}

using PictureSize = std::pair<uint32_t, uint32_t>;

// What a TV card's driver is asked for when it names a range of sizes, or
// none: after the size it has, the full TV pictures and their halves.
constexpr PictureSize kUsualCaptureSizes[] = {{720, 576}, {720, 480}, {640, 480}, {352, 288}, {320, 240}};

// The sizes of a pixel format: those the driver names one by one, else
// those it takes unchanged among the size it has and the usual ones (a
// range's ends would offer pictures no one captures, such as 16x16).
std::vector<PictureSize> ReadSizes(int fd, uint32_t fourcc)
{
    std::vector<PictureSize> sizes;
    v4l2_frmsizeenum size{};
    size.pixel_format = fourcc;
    for (; RetryVideoIoctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
        if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.clear();
            break;
        }
        sizes.emplace_back(size.discrete.width, size.discrete.height);
    }
    if (!sizes.empty())
        return sizes;
    v4l2_format current{};
    current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    std::vector<PictureSize> asked(std::begin(kUsualCaptureSizes), std::end(kUsualCaptureSizes));
    if (RetryVideoIoctl(fd, VIDIOC_G_FMT, &current) == 0)
        asked.insert(asked.begin(), {current.fmt.pix.width, current.fmt.pix.height});
    for (const auto& [width, height] : asked) {
        v4l2_format tried{};
        tried.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        tried.fmt.pix.width = width;
        tried.fmt.pix.height = height;
        tried.fmt.pix.pixelformat = fourcc;
        tried.fmt.pix.field = V4L2_FIELD_ANY;
        const bool taken = RetryVideoIoctl(fd, VIDIOC_TRY_FMT, &tried) == 0 && tried.fmt.pix.pixelformat == fourcc &&
                           tried.fmt.pix.width == width && tried.fmt.pix.height == height;
        if (taken && std::find(sizes.begin(), sizes.end(), PictureSize{width, height}) == sizes.end())
            sizes.emplace_back(width, height);
    }
    return sizes;
}

std::string ReadSysfsText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

} // namespace

class CV4l2CaptureSource::OutputPin final : public CCaptureOutputPin {
public:
    explicit OutputPin(CV4l2CaptureSource& source)
        : CCaptureOutputPin(source, "Capture", PIN_CATEGORY_CAPTURE), m_source(source)
    {
    }

    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        const auto& formats = m_source.m_formats;
        if (m_chosen >= 0)
            return index == 0 ? MakeV4l2Type(formats[size_t(m_chosen)], m_interval, type) : S_FALSE;
        if (index < 0 || size_t(index) >= formats.size())
            return S_FALSE;
        return MakeV4l2Type(formats[size_t(index)], formats[size_t(index)].minInterval, type);
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override { return FormatOf(type) >= 0 ? S_OK : S_FALSE; }
    // A node with formats names the format page.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_ISpecifyPropertyPages && !m_source.m_formats.empty()) {
            *object = static_cast<ISpecifyPropertyPages*>(&m_pages);
            AddRef();
            return S_OK;
        }
        return CCaptureOutputPin::QueryInterface(iid, object);
    }
    HRESULT SetFormat(AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        if (IsConnected())
            return VFW_E_WRONG_STATE;
        const int index = FormatOf(*type);
        if (index < 0)
            return VFW_E_INVALIDMEDIATYPE;
        const V4l2Format& format = m_source.m_formats[size_t(index)];
        const REFERENCE_TIME asked = VideoInfo2Of(*type)->AvgTimePerFrame;
        m_chosen = index;
        m_interval = asked ? std::clamp(asked, format.minInterval, format.maxInterval) : format.minInterval;
        return S_OK;
    }
    int CapabilityCount() override { return int(m_source.m_formats.size()); }
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override
    {
        if (!type || !caps)
            return E_POINTER;
        *type = nullptr;
        if (index < 0 || size_t(index) >= m_source.m_formats.size())
            return S_FALSE;
        const V4l2Format& f = m_source.m_formats[size_t(index)];
        AM_MEDIA_TYPE made;
        if (FAILED(MakeV4l2Type(f, f.minInterval, &made)))
            return E_OUTOFMEMORY;
        *type = CreateMediaType(&made);
        FreeMediaType(made);
        VIDEO_STREAM_CONFIG_CAPS record{};
        record.guid = FORMAT_VideoInfo2;
        record.InputSize = record.MinOutputSize = record.MaxOutputSize = {f.width, f.height};
        record.MinCroppingSize = record.MaxCroppingSize = {f.width, f.height};
        record.MinFrameInterval = f.minInterval;
        record.MaxFrameInterval = f.maxInterval;
        std::memcpy(caps, &record, sizeof record);
        return *type ? S_OK : E_OUTOFMEMORY;
    }

    // The format the connection has, as the driver's.
    const V4l2Format* Connected() const
    {
        const int index = IsConnected() ? FormatOf(ConnectionType()) : -1;
        return index >= 0 ? &m_source.m_formats[size_t(index)] : nullptr;
    }
    REFERENCE_TIME Interval() const
    {
        const VIDEOINFOHEADER2* info = VideoInfo2Of(ConnectionType());
        return info && info->AvgTimePerFrame ? info->AvgTimePerFrame : Connected()->minInterval;
    }
    // One filled driver buffer, row by row into a sample of the connection's layout.
    void Send(const BYTE* data, size_t bytes, uint32_t bytesPerLine, REFERENCE_TIME start)
    {
        const V4l2Format* format = Connected();
        IMediaSample* sample = format ? FreeSample() : nullptr;
        if (!sample)
            return;
        const size_t rowBytes = format->subtype == MEDIASUBTYPE_YUY2 ? size_t(2) * format->width
                                                                     : (size_t(3) * format->width + 3) & ~size_t(3);
        const size_t used = std::min<size_t>(rowBytes, bytesPerLine);
        BYTE* target = nullptr;
        sample->GetPointer(&target);
        const size_t rows = std::min<size_t>(size_t(format->height), bytesPerLine ? bytes / bytesPerLine : 0);
        if (rows * rowBytes <= size_t(sample->GetSize())) {
            for (size_t row = 0; row < rows; ++row)
                std::memcpy(target + row * rowBytes, data + row * bytesPerLine, used);
            sample->SetActualDataLength(LONG(rows * rowBytes));
            const REFERENCE_TIME stop = start + Interval();
            sample->SetTime(&start, &stop);
            sample->SetSyncPoint(TRUE);
            Deliver(sample);
        }
        sample->Release();
    }

private:
    // The record of the type's size that takes its rate, else the size's first.
    int FormatOf(const AM_MEDIA_TYPE& type) const
    {
        const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
        const auto& formats = m_source.m_formats;
        int found = -1;
        for (size_t i = 0; info && i < formats.size(); ++i) {
            const V4l2Format& f = formats[i];
            if (f.subtype != type.subtype || f.width != info->bmiHeader.biWidth ||
                f.height != std::abs(info->bmiHeader.biHeight))
                continue;
            if (info->AvgTimePerFrame >= f.minInterval && info->AvgTimePerFrame <= f.maxInterval)
                return int(i);
            if (found < 0)
                found = int(i);
        }
        return found;
    }

    CV4l2CaptureSource& m_source;
    int m_chosen = -1;
    REFERENCE_TIME m_interval = 0;
    CCapturePinFormatPages m_pages{*this};
};

CV4l2CaptureSource::CV4l2CaptureSource(std::string node)
    : CBaseFilter("Video Capture", CLSID_V4l2CaptureSource), m_node(std::move(node))
{
    const int fd = open(m_node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        m_formats = ReadFormats(fd);
        close(fd);
    }
    m_pin = std::make_unique<OutputPin>(*this);
}

CV4l2CaptureSource::~CV4l2CaptureSource() { StopStreaming(); }

CBasePin* CV4l2CaptureSource::PinAt(int index) { return index == 0 ? m_pin.get() : nullptr; }

std::vector<V4l2Format> CV4l2CaptureSource::ReadFormats(int fd)
{
    std::vector<V4l2Format> formats;
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (; RetryVideoIoctl(fd, VIDIOC_ENUM_FMT, &description) == 0; ++description.index) {
        const uint32_t fourcc = description.pixelformat;
        if (fourcc != V4L2_PIX_FMT_YUYV && fourcc != V4L2_PIX_FMT_BGR24)
            continue;
        const GUID subtype = fourcc == V4L2_PIX_FMT_YUYV ? MEDIASUBTYPE_YUY2 : MEDIASUBTYPE_RGB24;
        for (const auto& [width, height] : ReadSizes(fd, fourcc))
            AddSizeFormats(fd, fourcc, subtype, width, height, formats);
    }
    return formats;
}

HRESULT CV4l2CaptureSource::Stop()
{
    const HRESULT hr = CBaseFilter::Stop();
    StopStreaming();
    return hr;
}

HRESULT CV4l2CaptureSource::Pause()
{
    const HRESULT hr = CBaseFilter::Pause();
    StopStreaming();
    return hr;
}

HRESULT CV4l2CaptureSource::Run()
{
    const HRESULT hr = CBaseFilter::Run();
    if (!m_worker.Running() && m_pin->Connected() && !StartStreaming())
        NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
    return hr;
}

bool CV4l2CaptureSource::StartStreaming()
{
    const V4l2Format& format = *m_pin->Connected();
    m_fd = open(m_node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    v4l2_format wanted{};
    wanted.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    wanted.fmt.pix.width = uint32_t(format.width);
    wanted.fmt.pix.height = uint32_t(format.height);
    wanted.fmt.pix.pixelformat = format.fourcc;
    wanted.fmt.pix.field = V4L2_FIELD_ANY;
    v4l2_streamparm rate{};
    rate.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    rate.parm.capture.timeperframe = {uint32_t(m_pin->Interval()), uint32_t(kReferenceTimePerSecond)};
    v4l2_requestbuffers request{};
    request.count = 4;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    bool ok = RetryVideoIoctl(m_fd, VIDIOC_S_FMT, &wanted) == 0 && wanted.fmt.pix.pixelformat == format.fourcc &&
              RetryVideoIoctl(m_fd, VIDIOC_REQBUFS, &request) == 0;
    RetryVideoIoctl(m_fd, VIDIOC_S_PARM, &rate); // drivers without rates keep their own
    m_bytesPerLine = wanted.fmt.pix.bytesperline;
    for (uint32_t i = 0; ok && i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        ok = RetryVideoIoctl(m_fd, VIDIOC_QUERYBUF, &buffer) == 0;
        void* mapped = ok ? mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset)
                          : MAP_FAILED;
        ok = ok && mapped != MAP_FAILED;
        if (ok) {
            m_buffers.emplace_back(mapped, buffer.length);
            ok = RetryVideoIoctl(m_fd, VIDIOC_QBUF, &buffer) == 0;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    ok = ok && RetryVideoIoctl(m_fd, VIDIOC_STREAMON, &type) == 0;
    m_runStart = GraphClockTime();
    if (!ok || !m_worker.Start(m_fd, [this] { return DeliverBuffer(); })) {
        StopStreaming();
        return false;
    }
    return true;
}

bool CV4l2CaptureSource::DeliverBuffer()
{
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (RetryVideoIoctl(m_fd, VIDIOC_DQBUF, &buffer) < 0) {
        if (errno == EAGAIN)
            return true;
        NotifyEvent(EC_DEVICE_LOST, LONG_PTR(static_cast<IUnknown*>(static_cast<IBaseFilter*>(this))), 0);
        return false;
    }
    {
        std::lock_guard lock(FilterLock());
        m_pin->Send(static_cast<const BYTE*>(m_buffers[buffer.index].first), buffer.bytesused, m_bytesPerLine,
                    GraphClockTime() - m_runStart);
    }
    RetryVideoIoctl(m_fd, VIDIOC_QBUF, &buffer);
    return true;
}

void CV4l2CaptureSource::StopStreaming()
{
    m_worker.Stop();
    if (m_fd >= 0) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        RetryVideoIoctl(m_fd, VIDIOC_STREAMOFF, &type);
    }
    for (const auto& [address, length] : m_buffers)
        munmap(address, length);
    m_buffers.clear();
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

bool CVideoNodeWorker::Start(int fd, std::function<bool()> step)
{
    Stop();
    m_wake = eventfd(0, EFD_CLOEXEC);
    if (m_wake < 0)
        return false;
    m_thread = std::thread([fd, wake = m_wake, step = std::move(step)] {
        for (;;) {
            pollfd waits[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
            if (poll(waits, 2, -1) < 0 && errno != EINTR)
                return;
            if (waits[1].revents)
                return;
            if ((waits[0].revents & (POLLIN | POLLERR | POLLHUP)) && !step())
                return;
        }
    });
    return true;
}

void CVideoNodeWorker::Stop()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        const ssize_t written = write(m_wake, &one, sizeof one);
        (void)written;
        m_thread.join();
    }
    if (m_wake >= 0) {
        close(m_wake);
        m_wake = -1;
    }
}

namespace {

int g_encodersEntered = 0;

} // namespace

Video4LinuxEntry EnterVideo4LinuxNode(const std::filesystem::path& entry, const std::string& node,
                                      const std::string& card, bool encoder)
{
    std::error_code ignored;
    const std::string name = entry.filename();
    std::string vendor, product, serial;
    for (std::filesystem::path dir = std::filesystem::canonical(entry / "device", ignored);
         !dir.empty() && dir != dir.root_path() && vendor.empty(); dir = dir.parent_path()) {
        vendor = ReadSysfsText(dir / "idVendor");
        product = ReadSysfsText(dir / "idProduct");
        serial = ReadSysfsText(dir / "serial");
    }
    char ids[64];
    std::snprintf(ids, sizeof ids, "vid_%s&pid_%s", vendor.c_str(), product.c_str());
    const std::string bus = vendor.empty() ? "v4l2" : "usb";
    const std::string identity = vendor.empty() ? name : ids;
    const std::string tail = serial.empty() ? name : serial;
    const std::string path = "\\\\?\\" + bus + "#" + identity + "#" + tail + "#" + GuidToString(AM_KSCATEGORY_CAPTURE) +
                             "\\" + (encoder ? kMpegEncoderReference : "") + name;
    std::string instance = bus + "\\" + identity + "\\" + tail;
    std::transform(instance.begin(), instance.end(), instance.begin(), ::toupper);
    DeviceFilterMaker make;
    if (encoder)
        make = [node](REFIID iid, void** object) -> HRESULT {
            auto* source = new CV4l2MpegEncoder(node);
            const HRESULT hr = source->QueryInterface(iid, object);
            source->Release();
            return hr;
        };
    else
        make = [node](REFIID iid, void** object) -> HRESULT {
            auto* source = new CV4l2CaptureSource(node);
            const HRESULT hr = source->QueryInterface(iid, object);
            source->Release();
            return hr;
        };
    Video4LinuxEntry entered;
    entered.entry = RegisterCaptureDevice({CLSID_VideoInputDeviceCategory,
                                           "@device:pnp:" + path,
                                           card,
                                           encoder ? CLSID_V4l2MpegEncoder : CLSID_V4l2CaptureSource,
                                           std::move(make),
                                           {{"DevicePath", path}, {"Description", card}}});
    entered.interfaceKey = EnterDeviceInterfaceRecords(AM_KSCATEGORY_CAPTURE, path, card, instance);
    return entered;
}

int RegisterVideo4LinuxDevices()
{
    static const int entered = [] {
        int count = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/sys/class/video4linux", ignored)) {
            const std::string node = "/dev/" + entry.path().filename().string();
            const int fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            v4l2_capability caps{};
            const bool known = RetryVideoIoctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
            const bool streams = known && (caps.device_caps & V4L2_CAP_VIDEO_CAPTURE) &&
                                 (caps.device_caps & V4L2_CAP_STREAMING) &&
                                 !CV4l2CaptureSource::ReadFormats(fd).empty();
            const bool encoder = known && !streams && CV4l2MpegEncoder::DeliversMpeg(fd);
            close(fd);
            if (!streams && !encoder)
                continue;
            EnterVideo4LinuxNode(entry.path(), node, reinterpret_cast<const char*>(caps.card), encoder);
            g_encodersEntered += encoder ? 1 : 0;
            ++count;
        }
        return count;
    }();
    return entered;
}

int Video4LinuxEncodersEntered() { return g_encodersEntered; }
