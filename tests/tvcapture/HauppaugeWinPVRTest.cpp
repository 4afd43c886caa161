// The PVR card's controller on a simulated card: its preview pin feeds the
// colour converter, whose output becomes the preview pin; a card that has
// only an MPEG-2 capture pin is refused; without a converter the card's
// pins stay.
#include "tvcapture/HauppaugeWinPVR.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/PassThroughFilter.h"
#include "tests/support/CaptureDevices.h"
#include "tvcapture/DShowHelpers.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kPvrIds = "VEN_4444&DEV_0016&SUBSYS_88010070";

class HauppaugeWinPVRTest : public ::testing::Test {
protected:
    HRESULT Open(SimulatedAnalogSetup setup = {})
    {
        devices.AddConverter(std::move(setup), {}, "WinTV PVR", kPvrIds);
        int count = 0;
        controller.EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL);
        ZQVideoDevice record{};
        record.size = sizeof record;
        controller.GetDeviceItem(0, &record);
        return controller.SetVideoDevice(&record);
    }

    static std::string OwnerName(IPin* pin)
    {
        PIN_INFO info{};
        if (!pin || FAILED(pin->QueryPinInfo(&info)) || !info.pFilter)
            return {};
        std::string name = info.pFilter->GetFilterName();
        info.pFilter->Release();
        return name;
    }

    CaptureDevices devices;
    CHauppaugeWinPVR controller{"pvr", nullptr, nullptr};
};

TEST_F(HauppaugeWinPVRTest, TheCardsPreviewFeedsTheConverterWhoseOutputIsThePreview)
{
    ASSERT_EQ(Open(), S_OK);
    EXPECT_EQ(controller.GetDeviceName(), "WinTV PVR");
    ASSERT_TRUE(controller.ColorConverter());
    EXPECT_EQ(CaptureDevices::PinName(controller.CapturePin()), "Preview") << "the card's preview pin";
    EXPECT_EQ(OwnerName(controller.PreviewPin()), "HauppaugeColorConverter");
    IPin* peer = nullptr;
    ASSERT_EQ(controller.CapturePin()->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(OwnerName(peer), "HauppaugeColorConverter");
    peer->Release();
    EXPECT_EQ(controller.HasOwnAudioPin(), 1);
    EXPECT_EQ(controller.ApplyFormatRequest(GUID_NULL), 1);
    const CaptureFormatTable& table = controller.FormatTables().capture;
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.front().record.caps.MinOutputSize.cx, table.front().record.caps.MaxOutputSize.cx);
    EXPECT_EQ(table.front().record.caps.MinOutputSize.cy, table.front().record.caps.MaxOutputSize.cy);
}

TEST_F(HauppaugeWinPVRTest, ACardWithOnlyAnMpegCapturePinIsRefused)
{
    SimulatedAnalogSetup mpegOnly;
    mpegOnly.previewPin = false;
    mpegOnly.offersMpeg2 = true;
    EXPECT_EQ(Open(mpegOnly), E_FAIL);
    EXPECT_EQ(controller.GetDeviceDisplayName(), "");
    EXPECT_FALSE(controller.DeviceFilter());
}

TEST_F(HauppaugeWinPVRTest, WithoutAConverterTheCardsPinsStay)
{
    // Entered once by the first device opened; taken away here for one opening.
    CHauppaugeWinPVR first("first", nullptr, nullptr);
    first.SetVideoDevice(nullptr);
    CoRegisterInProcessClass(CLSID_CardColorConverter, nullptr);
    CoRegisterInProcessClass(CLSID_CardColorConverterOld, nullptr);
    const HRESULT opened = Open();
    RegisterCardColorConverterClasses();
    ASSERT_EQ(opened, S_OK);
    EXPECT_FALSE(controller.ColorConverter());
    EXPECT_EQ(CaptureDevices::PinName(controller.CapturePin()), "Preview");
    EXPECT_EQ(CaptureDevices::PinName(controller.PreviewPin()), "Preview");
    EXPECT_EQ(OwnerName(controller.PreviewPin()), OwnerName(controller.CapturePin()));
}

// The program's simulated card has a SCART socket beside its other inputs;
// the controller tells when its video decoder takes that socket.
TEST_F(HauppaugeWinPVRTest, TheCardTellsWhenItsDecoderTakesTheScartSocket)
{
    ASSERT_EQ(Open(PvrCardSetup()), S_OK);
    const struct {
        LONG type;
        bool scart;
    } routes[] = {{PhysConn_Video_SCART, true}, {PhysConn_Video_Composite, false}, {PhysConn_Video_Tuner, false}};
    for (const auto& route : routes) {
        ASSERT_TRUE(controller.SetVideoSource(route.type, 1)) << route.type;
        EXPECT_EQ(controller.GetRoutedVideoInputType(), route.type);
        EXPECT_EQ(controller.IsScartInput(), route.scart) << route.type;
    }
}

} // namespace
