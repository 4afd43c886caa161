// The analog capture controller's preview of a DV device (the simulated
// tape deck): the device's frames pass the DV decoder before the
// statistics filter and the renderer, the decoder stays with the device
// when the preview goes, and a DV format's width sets the decoder's
// picture size.
#include "tvcapture/DirectShowController.h"

#include "platform/dshow/DvDeck.h"
#include "platform/dshow/DvInterfaces.h"
#include "tests/support/CaptureDevices.h"
#include "tests/support/DvDeck.h"
#include "tests/support/GraphContents.h"
#include "tvcapture/CaptureFilters.h"
#include "tvcapture/DvFilters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using tev::test::GraphHolds;

// The filter that feeds the filter's first input, empty when none does.
std::string FeedingFilterName(IBaseFilter* filter)
{
    IPin* input = nullptr;
    IPin* peer = nullptr;
    std::string name;
    // Each step runs only if the one before succeeded. An input without a connection leaves peer
    // null, and the name stays empty.
    if (filter && GetInputPin(filter, &input, FALSE) == S_OK && input->ConnectedTo(&peer) == S_OK) {
        PIN_INFO info{};
        peer->QueryPinInfo(&info);
        name = info.pFilter->GetFilterName();
        // QueryPinInfo hands out the filter with a reference, which would keep the filter alive if
        // it were not given back here.
        info.pFilter->Release();
    }
    SafeRelease(peer);
    SafeRelease(input);
    return name;
}

class DvDevicePreviewTest : public ::testing::Test {
protected:
    // The tape is made once and shared by all tests of the suite; the deck and the controller are
    // new for each test.
    static void SetUpTestSuite() { s_tape = std::make_unique<tev::test::DvTape>(); }
    static void TearDownTestSuite() { s_tape.reset(); }

    void SetUp() override
    {
        // A tape that could not be made stops the test here, with its own message, before a deck
        // tries to play it.
        ASSERT_TRUE(s_tape->Failure().empty()) << s_tape->Failure();
        m_deck = std::make_unique<CSimulatedDvDeck>(DvDeckSetup{s_tape->Path()});
        HRESULT made = E_FAIL;
        m_controller = new CDirectShowController("dv preview", nullptr, &made);
        m_controller->AddRef();
        // The deck is looked up by its display name and opened by moniker, so its place in the
        // device list does not matter.
        IMoniker* moniker = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, m_deck->DisplayName());
        ASSERT_NE(moniker, nullptr);
        CaptureDeviceOpenInfo info;
        CCaptureControllerBase::InitDeviceOpenInfo(&info);
        info.flags = OPEN_BY_MONIKER;
        info.moniker = moniker;
        ASSERT_EQ(m_controller->BuildDeviceGraph(&info), S_OK);
        moniker->Release();
    }
    void TearDown() override
    {
        // The graph is stopped before the controller goes, and the deck goes last, so it outlasts
        // the controller that opened it.
        m_controller->StopGraph();
        m_controller->Release();
        m_deck.reset();
    }
    void PlayTape()
    {
        IAMExtTransport* transport = nullptr;
        // The transport is an interface of the device filter itself, so a device has to be open.
        // Running the graph and playing the tape are separate steps, and the test does both.
        ASSERT_EQ(
            m_controller->DeviceFilter()->QueryInterface(IID_IAMExtTransport, reinterpret_cast<void**>(&transport)),
            S_OK);
        EXPECT_EQ(transport->put_Mode(ED_MODE_PLAY), S_OK);
        transport->Release();
    }
    // The size of the pictures the renderer takes.
    std::pair<LONG, LONG> RendererPictureSize()
    {
        VideoFormatRecord format{};
        m_controller->GetVideoFormat(&format, VIDEO_FORMAT_RENDERER);
        EXPECT_EQ(format.mediaType.subtype, MEDIASUBTYPE_YUY2);
        // A bitmap's height is negative when its rows run from the top down; the size asked for
        // here is the same either way.
        return {format.info.bmiHeader.biWidth, std::abs(format.info.bmiHeader.biHeight)};
    }
    // A decoder must exist, so a preview has to have been set up before this is called; the
    // pointer is not checked.
    int DecoderResolution()
    {
        IIPDVDec* decoder = nullptr;
        EXPECT_EQ(m_controller->DvDecoder()->QueryInterface(IID_IIPDVDec, reinterpret_cast<void**>(&decoder)), S_OK);
        int resolution = 0;
        decoder->get_IPDisplay(&resolution);
        decoder->Release();
        return resolution;
    }

    static inline std::unique_ptr<tev::test::DvTape> s_tape;
    // Declared before the deck and therefore destroyed after it. It also drives the simulated
    // time.
    CaptureDevices m_devices;
    std::unique_ptr<CSimulatedDvDeck> m_deck;
    CDirectShowController* m_controller = nullptr;
};

} // namespace

TEST_F(DvDevicePreviewTest, TheTapesFramesAreDecodedBeforeTheyAreCountedAndShown)
{
    VideoFormatRecord format{};
    EXPECT_EQ(m_controller->GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN)->info.bmiHeader.biWidth, 0)
        << "a DV pin has no picture format of its own";
    // With no flags the preview includes the still grabber, which the check for
    // CLSID_JYFrameGrabFilter relies on; PREVIEW_NO_STILL_GRAB is passed further down.
    ASSERT_EQ(m_controller->SetupPreview(0, 0), S_OK);
    ASSERT_NE(m_controller->DvDecoder(), nullptr);
    const std::string device = m_controller->DeviceFilter()->GetFilterName();
    // The two checks together give the chain from device to decoder to statistics filter. Without
    // the decoder in between, the statistics filter would count DV frames and not pictures.
    EXPECT_EQ(FeedingFilterName(m_controller->DvDecoder()), device);
    EXPECT_EQ(FeedingFilterName(m_controller->VideoStatisticsFilter()), "DVVideoCodec");
    EXPECT_TRUE(GraphHolds(m_controller->Graph(), CLSID_JYFrameGrabFilter));
    EXPECT_EQ(RendererPictureSize(), std::make_pair(LONG(360), LONG(288))) << "the decoder starts at half size";

    ASSERT_EQ(m_controller->RunGraph(), S_OK);
    PlayTape();
    // Two simulated seconds at 25 frames a second are 50 frames. The range from 45 to 51 leaves
    // room for frames lost while starting and for one more at the edge.
    m_devices.AdvanceMs(2000);
    CaptureStatistics statistics{};
    m_controller->GetVideoStatistics(&statistics);
    EXPECT_GE(statistics.words[0], 45u) << "two seconds of tape passed as pictures";
    EXPECT_LE(statistics.words[0], 51u);

    // The graph is stopped before the preview's filters are taken out of it.
    ASSERT_EQ(m_controller->StopGraph(), S_OK);
    ASSERT_EQ(m_controller->StopPreview(), S_OK);
    EXPECT_EQ(m_controller->VideoStatisticsFilter(), nullptr);
    EXPECT_FALSE(GraphHolds(m_controller->Graph(), CLSID_JYStatisticsFilter));
    EXPECT_TRUE(GraphHolds(m_controller->Graph(), CLSID_DVVideoDecoder)) << "the decoder stays with the device";
    // The decoder is not just left in the graph but still connected to the device, which is what
    // lets the next preview attach behind it.
    EXPECT_EQ(FeedingFilterName(m_controller->DvDecoder()), device);
    ASSERT_EQ(m_controller->SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK) << "the next preview takes it again";
    EXPECT_EQ(FeedingFilterName(m_controller->VideoStatisticsFilter()), "DVVideoCodec");

    m_controller->StopPreview();
    // Closing the device is what ends the decoder's life; stopping the preview, just above, does
    // not.
    ASSERT_EQ(m_controller->CloseVideoDevice(), S_OK);
    EXPECT_EQ(m_controller->DvDecoder(), nullptr);
}

// A DV format's width chooses the decoder's picture: 88 an eighth, 180 a
// quarter, 360 half, any other the full frame; the next preview shows it.
TEST_F(DvDevicePreviewTest, TheFormatsWidthSetsTheDecodersPictureSize)
{
    VideoFormatRecord format{};
    // The width reaches the decoder and not the DV pin, so before a decoder exists there is
    // nothing to set and the call fails.
    format.info.bmiHeader.biWidth = 720;
    EXPECT_EQ(m_controller->SetVideoFormat(GUID_NULL, VIDEO_FORMAT_CAPTURE_PIN, 0, format), E_FAIL)
        << "no decoder before the first preview";
    // Setting up a preview brings the decoder in, and stopping it leaves the decoder behind for
    // the cases below.
    ASSERT_EQ(m_controller->SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
    m_controller->StopPreview();

    // The widths are matched exactly and not by range: 89 and 361 lie one beside a known width,
    // and 500 lies between two, yet all three give the full frame.
    const struct {
        LONG width;
        int resolution;
    } cases[] = {{88, DVRESOLUTION_DC},    {180, DVRESOLUTION_QUARTER}, {360, DVRESOLUTION_HALF},
                 {361, DVRESOLUTION_FULL}, {500, DVRESOLUTION_FULL},    {89, DVRESOLUTION_FULL},
                 {720, DVRESOLUTION_FULL}};
    for (const auto& c : cases) {
        // Start from another size, so that each case shows its own.
        format.info.bmiHeader.biWidth = c.resolution == DVRESOLUTION_HALF ? 180 : 360;
        // For the width 360 the decoder is first set to a quarter, for the others to half. Without
        // this step the repeated full-size cases would pass even if their own call did nothing.
        ASSERT_EQ(m_controller->SetVideoFormat(GUID_NULL, VIDEO_FORMAT_CAPTURE_PIN, 0, format), S_OK);
        format.info.bmiHeader.biWidth = c.width;
        ASSERT_EQ(m_controller->SetVideoFormat(GUID_NULL, VIDEO_FORMAT_CAPTURE_PIN, 0, format), S_OK) << c.width;
        EXPECT_EQ(DecoderResolution(), c.resolution) << c.width;
        EXPECT_FALSE(m_controller->IsGraphRunning()) << "stopped again";
    }
    // The last case left the decoder at full size, so a new preview must show 720 x 576, twice the
    // half size of a first preview in each direction.
    ASSERT_EQ(m_controller->SetupPreview(PREVIEW_NO_STILL_GRAB, 0), S_OK);
    EXPECT_EQ(RendererPictureSize(), std::make_pair(LONG(720), LONG(576)));
}
