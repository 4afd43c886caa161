/*
 * Turns a video node's built-in encoder into a filter that pushes an MPEG-2 program stream. The
 * constructor opens the node only briefly, to learn its analog standards and choose a starting
 * one; each run then opens it afresh, applies standard, format and controls in that order, and
 * starts a worker that reads blocks and delivers them through the pin. Settings and the chosen
 * standard are shared with callers under the filter lock and copied once at start, so a change
 * made during a run waits for the next start. Stop, Pause, the destructor and a failed start all
 * end in the same teardown.
 */
#include "platform/dshow/V4l2MpegEncoder.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The most one read takes from the node, and so the largest block delivered at once.
constexpr size_t kReadBlock = 64 * 1024;

// Each analog standard bit with the node's standards it stands for.
constexpr std::pair<LONG, uint64_t> kStandardPairs[] = {
    {AnalogVideo_NTSC_M, V4L2_STD_NTSC_M},     {AnalogVideo_NTSC_M_J, V4L2_STD_NTSC_M_JP},
    {AnalogVideo_NTSC_433, V4L2_STD_NTSC_443}, {AnalogVideo_PAL_B, V4L2_STD_PAL_B | V4L2_STD_PAL_B1},
    {AnalogVideo_PAL_D, V4L2_STD_PAL_D},       {AnalogVideo_PAL_G, V4L2_STD_PAL_G},
    {AnalogVideo_PAL_I, V4L2_STD_PAL_I},       {AnalogVideo_PAL_M, V4L2_STD_PAL_M},
    {AnalogVideo_PAL_N, V4L2_STD_PAL_N},       {AnalogVideo_SECAM_B, V4L2_STD_SECAM_B},
    {AnalogVideo_SECAM_D, V4L2_STD_SECAM_D},   {AnalogVideo_SECAM_G, V4L2_STD_SECAM_G},
    {AnalogVideo_SECAM_K, V4L2_STD_SECAM_K},   {AnalogVideo_SECAM_L, V4L2_STD_SECAM_L},
};

// Any rate other than 44100 or 32000 becomes 48000.
int32_t V4l2SamplingFrequency(int32_t rate)
{
    return rate == 44100   ? V4L2_MPEG_AUDIO_SAMPLING_FREQ_44100
           : rate == 32000 ? V4L2_MPEG_AUDIO_SAMPLING_FREQ_32000
                           : V4L2_MPEG_AUDIO_SAMPLING_FREQ_48000;
}

// The controls at once; a driver that lacks one of them refuses the whole
// list, so then each on its own, those it lacks left out.
void SetMpegControls(int fd, const std::vector<V4l2EncoderControl>& controls)
{
    std::vector<v4l2_ext_control> list(controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
        list[i].id = controls[i].id;
        list[i].value = controls[i].value;
    }
    v4l2_ext_controls all{};
    all.ctrl_class = V4L2_CTRL_CLASS_MPEG;
    all.count = uint32_t(list.size());
    all.controls = list.data();
    if (RetryVideoIoctl(fd, VIDIOC_S_EXT_CTRLS, &all) == 0)
        return;
    // List order is kept here too, so the peak bit rate still precedes the bit rate. Results are
    // ignored: a refused control doesn't stop the run.
    for (v4l2_ext_control& control : list) {
        v4l2_ext_controls one{};
        one.ctrl_class = V4L2_CTRL_CLASS_MPEG;
        one.count = 1;
        one.controls = &control;
        RetryVideoIoctl(fd, VIDIOC_S_EXT_CTRLS, &one);
    }
}

} // namespace

// One shared bit is enough: a node with only V4L2_STD_PAL_B1 reports AnalogVideo_PAL_B, which
// converts back to both B and B1.
LONG AnalogStandardsOfV4l2(uint64_t standards)
{
    LONG analog = 0;
    for (const auto& [bit, v4l2] : kStandardPairs)
        if (standards & v4l2)
            analog |= bit;
    return analog;
}

// Zero gives zero, which StartEncoding takes as leaving the node's standard alone.
uint64_t V4l2StandardsOfAnalog(LONG standards)
{
    uint64_t v4l2 = 0;
    for (const auto& [bit, node] : kStandardPairs)
        if (standards & bit)
            v4l2 |= node;
    return v4l2;
}

V4l2EncoderSetup V4l2EncoderSetupFor(const EncoderSettings& settings, LONG standard)
{
    V4l2EncoderSetup setup;
    setup.standard = V4l2StandardsOfAnalog(standard);
    SIZE size = EncoderPictureSize(settings.resolutionCode, standard);
    // When the standard itself yields no size, its line count picks the table: PAL-M belongs to
    // the 525-line group and takes the NTSC-M size, while PAL-D takes the PAL-B size.
    if (size.cx <= 0 || size.cy <= 0)
        size = EncoderPictureSize(settings.resolutionCode, setup.standard & V4L2_STD_525_60 ? LONG(AnalogVideo_NTSC_M)
                                                                                            : LONG(AnalogVideo_PAL_B));
    setup.width = uint32_t(size.cx);
    setup.height = uint32_t(size.cy);
    // Multiplied in 64 bits, then narrowed to the 32-bit value a control carries.
    const auto bitRate = int32_t(int64_t(settings.bitRateUnits) * kEncoderBitRateUnit);
    // SetMpegControls applies these in list order. For the B pictures, a gop[1] of 3 gives 2,
    // while 1 or 0 gives none.
    setup.controls = {
        {V4L2_CID_MPEG_STREAM_TYPE, V4L2_MPEG_STREAM_TYPE_MPEG2_PS},
        {V4L2_CID_MPEG_VIDEO_ENCODING, V4L2_MPEG_VIDEO_ENCODING_MPEG_2},
        {V4L2_CID_MPEG_VIDEO_ASPECT, V4L2_MPEG_VIDEO_ASPECT_4x3},
        {V4L2_CID_MPEG_VIDEO_BITRATE_MODE, V4L2_MPEG_VIDEO_BITRATE_MODE_CBR},
        // The peak first: a constant rate may not lie above it.
        {V4L2_CID_MPEG_VIDEO_BITRATE_PEAK, bitRate},
        {V4L2_CID_MPEG_VIDEO_BITRATE, bitRate},
        {V4L2_CID_MPEG_VIDEO_GOP_SIZE, settings.gop[0]},
        // The distance between reference pictures: the B pictures between them, plus one.
        {V4L2_CID_MPEG_VIDEO_B_FRAMES, settings.gop[1] > 1 ? settings.gop[1] - 1 : 0},
        {V4L2_CID_MPEG_AUDIO_ENCODING, V4L2_MPEG_AUDIO_ENCODING_LAYER_2},
        {V4L2_CID_MPEG_AUDIO_SAMPLING_FREQ, V4l2SamplingFrequency(EncoderSampleRate(settings.sampleRateCode))},
    };
    return setup;
}

CV4l2MpegEncoder::CV4l2MpegEncoder(std::string node)
    : CEncoderCardFilter("MPEG Encoder", CLSID_V4l2MpegEncoder), m_node(std::move(node))
{
    const int fd = open(m_node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // A node that can't be opened leaves m_standards at 0, so the filter reports no decoder.
    if (fd < 0)
        return;
    v4l2_standard standard{};
    for (; RetryVideoIoctl(fd, VIDIOC_ENUMSTD, &standard) == 0; ++standard.index)
        m_standards |= AnalogStandardsOfV4l2(standard.id);
    v4l2_std_id current = 0;
    if (m_standards && RetryVideoIoctl(fd, VIDIOC_G_STD, &current) == 0)
        m_standard = AnalogStandardsOfV4l2(current) & LONG(AnalogVideo_PAL_B | AnalogVideo_NTSC_M);
    // Without PAL-B or NTSC-M as the current standard, PAL-B is preferred if offered, else the
    // lowest bit offered: of 0x30, m_standards & -m_standards keeps 0x10.
    if (m_standards && !m_standard)
        m_standard = m_standards & LONG(AnalogVideo_PAL_B) ? LONG(AnalogVideo_PAL_B) : LONG(m_standards & -m_standards);
    close(fd);
}

CV4l2MpegEncoder::~CV4l2MpegEncoder() { StopEncoding(); }

HRESULT CV4l2MpegEncoder::get_AvailableTVFormats(LONG* standards)
{
    // Needs no lock, as m_standards is written only in the constructor.
    if (!standards)
        return E_POINTER;
    *standards = m_standards;
    return S_OK;
}

HRESULT CV4l2MpegEncoder::put_TVFormat(LONG standard)
{
    // Every bit passed must be offered, so a node without standards refuses any value.
    if (standard == 0 || (standard & ~m_standards))
        return E_INVALIDARG;
    std::lock_guard lock(FilterLock());
    m_standard = standard;
    return S_OK;
}

HRESULT CV4l2MpegEncoder::get_TVFormat(LONG* standard)
{
    if (!standard)
        return E_POINTER;
    std::lock_guard lock(FilterLock());
    *standard = m_standard;
    return S_OK;
}

bool CV4l2MpegEncoder::DeliversMpeg(int fd)
{
    v4l2_capability caps{};
    if (RetryVideoIoctl(fd, VIDIOC_QUERYCAP, &caps) != 0)
        return false;
    // With V4L2_CAP_DEVICE_CAPS set, capabilities covers the whole physical device and device_caps
    // this node alone.
    const uint32_t device = caps.capabilities & V4L2_CAP_DEVICE_CAPS ? caps.device_caps : caps.capabilities;
    // Read/write access is required because ReadStream uses read() rather than mapped buffers.
    if (!(device & V4L2_CAP_VIDEO_CAPTURE) || !(device & V4L2_CAP_READWRITE))
        return false;
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (; RetryVideoIoctl(fd, VIDIOC_ENUM_FMT, &description) == 0; ++description.index)
        if (description.pixelformat == V4L2_PIX_FMT_MPEG)
            return true;
    return false;
}

HRESULT CV4l2MpegEncoder::Stop()
{
    const HRESULT hr = CBaseFilter::Stop();
    StopEncoding();
    return hr;
}

HRESULT CV4l2MpegEncoder::Pause()
{
    // Pausing closes the node, so the next Run opens it and sends the whole setup again.
    const HRESULT hr = CBaseFilter::Pause();
    StopEncoding();
    return hr;
}

HRESULT CV4l2MpegEncoder::Run()
{
    const HRESULT hr = CBaseFilter::Run();
    // A repeated Run keeps the open descriptor and the current stream.
    if (FAILED(hr) || m_worker.Running())
        return hr;
    return StartEncoding() ? hr : E_FAIL;
}

bool CV4l2MpegEncoder::StartEncoding()
{
    V4l2EncoderSetup setup;
    {
        // Copied under the lock so that the slower device calls below run without it.
        std::lock_guard lock(FilterLock());
        setup = V4l2EncoderSetupFor(m_settings, m_standard);
    }
    m_fd = open(m_node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    // The standard goes first because the picture sizes a driver accepts can depend on it.
    if (setup.standard) {
        v4l2_std_id standard = setup.standard;
        RetryVideoIoctl(m_fd, VIDIOC_S_STD, &standard);
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Reading the current format first keeps the driver's values in the fields not set here.
    bool ok = RetryVideoIoctl(m_fd, VIDIOC_G_FMT, &format) == 0;
    format.fmt.pix.width = setup.width;
    format.fmt.pix.height = setup.height;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_MPEG;
    // A driver may change the request and still succeed, so the pixel format is checked again; an
    // adjusted width or height is accepted.
    ok = ok && RetryVideoIoctl(m_fd, VIDIOC_S_FMT, &format) == 0 && format.fmt.pix.pixelformat == V4L2_PIX_FMT_MPEG;
    if (ok)
        SetMpegControls(m_fd, setup.controls);
    // Sized before the worker starts, since ReadStream fills it from that thread.
    m_block.resize(kReadBlock);
    if (!ok || !m_worker.Start(m_fd, [this] { return ReadStream(); })) {
        StopEncoding();
        return false;
    }
    return true;
}

// The node starts encoding at the first read and hands the stream on as it comes.
bool CV4l2MpegEncoder::ReadStream()
{
    const ssize_t got = read(m_fd, m_block.data(), m_block.size());
    // The node is non-blocking: no data yet, or a signal, just sends the worker back to waiting.
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    // End of stream counts as a lost device, like any other error; false ends the worker.
    if (got <= 0) {
        NotifyEvent(EC_DEVICE_LOST, LONG_PTR(static_cast<IUnknown*>(static_cast<IBaseFilter*>(this))), 0);
        return false;
    }
    // Without a connection the block is still read, then dropped.
    if (m_pin->IsConnected())
        m_pin->Deliver(m_block.data(), LONG(got));
    return true;
}

void CV4l2MpegEncoder::StopEncoding()
{
    // The worker stops before the descriptor closes, because ReadStream uses m_fd on its thread.
    // Resetting it to -1 makes repeated calls harmless.
    m_worker.Stop();
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}
