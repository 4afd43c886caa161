// A video4linux2 capture node with an MPEG-2 encoder of its own: the
// encoder card of a machine that has one. Its capture pin offers the
// program stream the device encodes, read from the node while the filter
// runs. The encoder's property set keeps what is written to it; on each run
// the node is set to the picture size and analog standard they give and
// takes the rest as its MPEG controls (stream type, bit rate, group of
// pictures, sound). A node that knows analog standards answers for them as
// the card's video decoder; one without standards has no decoder.
#pragma once

#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/EncoderPropertySet.h"
#include "platform/dshow/V4l2CaptureSource.h"

#include <cstdint>
#include <string>
#include <vector>

// clang-format off
inline constexpr CLSID CLSID_V4l2MpegEncoder = {0x459AC6C0, 0x9DEF, 0x4EF3, {0xB4, 0xED, 0xE6, 0xFB, 0xDB, 0x32, 0x95, 0xE4}};
// clang-format on

struct V4l2EncoderControl {
    uint32_t id;
    int32_t value;
    bool operator==(const V4l2EncoderControl&) const = default;
};

// What a node is set to before it encodes: the picture size, the standard
// (a v4l2_std_id, 0 for none) and the MPEG controls in the order they are set.
struct V4l2EncoderSetup {
    uint32_t width = 0, height = 0;
    uint64_t standard = 0;
    std::vector<V4l2EncoderControl> controls;
};
// The setup of the encoder settings under an analog standard (0: the node
// has none). A standard other than NTSC-M and PAL-B takes the sizes of its
// line count.
V4l2EncoderSetup V4l2EncoderSetupFor(const EncoderSettings& settings, LONG standard);

// Analog video standard bits and the node's standards, both ways; a bit
// without a counterpart is left out.
LONG AnalogStandardsOfV4l2(uint64_t standards);
uint64_t V4l2StandardsOfAnalog(LONG standards);

class CV4l2MpegEncoder final : public CEncoderCardFilter {
public:
    explicit CV4l2MpegEncoder(std::string node);
    ~CV4l2MpegEncoder() override;

    HRESULT Stop() override;
    HRESULT Pause() override;
    // E_FAIL when the node cannot be opened or refuses the picture size.
    HRESULT Run() override;

    // Only what the node offers; taken when the filter runs next.
    HRESULT get_AvailableTVFormats(LONG* standards) override;
    HRESULT put_TVFormat(LONG standard) override;
    HRESULT get_TVFormat(LONG* standard) override;

    // Whether the node opened can be read as an MPEG stream.
    static bool DeliversMpeg(int fd);

private:
    bool HasDecoder() const override { return m_standards != 0; }
    bool StartEncoding();
    void StopEncoding();
    // What the node has encoded since, handed on; false when the node is gone.
    bool ReadStream();

    std::string m_node;
    LONG m_standards = 0, m_standard = 0;
    int m_fd = -1;
    std::vector<BYTE> m_block;
    CVideoNodeWorker m_worker;
};
