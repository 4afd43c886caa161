// Which controller the factory makes for a device, and which known device
// and product name a device's identity gives, as one table of simulated
// devices by their ids; the network tuners of digital TV with and without
// their device instance; the PVR card's refusal of an MPEG-only capture pin.
#include "tvcapture/BDACaptureCtrl.h"
#include "tvcapture/CaptureControllerFactory.h"

#include "core/Messages.h"
#include "tests/support/CaptureDevices.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/HauppaugeWinPVR.h"
#include "tvcapture/MPEG2HWEncoderController.h"
#include "tvcapture/KnownDevices.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

class ControllerFactoryTest : public ::testing::Test {
protected:
    CaptureDevices devices;
};

// One row: the ids and the MPEG-2 offer describe the simulated device, and the other fields are
// the answers expected for it.
struct KnownDeviceCase {
    const char* ids;
    bool offersMpeg2;
    KnownDeviceKind kind;
    UINT nameId; // 0: no product name
    CaptureControllerClass chosen;
};

TEST_F(ControllerFactoryTest, TheDeviceIdsDecideKindProductNameAndController)
{
    using C = CaptureControllerClass;
    // Some rows differ in one detail to show what decides. PID_0039 appears twice, and only the
    // MPEG-2 offer moves it to the hardware encoder controller while kind and name stay. For the
    // PVR card the last digit of SUBSYS decides: 88010070 gets its own controller, 88010071 the
    // analog one.
    const KnownDeviceCase cases[] = {
        {"VID_0CCD&PID_003C", false, KNOWN_DEVICE_GRABSTER_AV150, 9315, C::DirectShow},
        {"VID_0CCD&PID_0084", false, KNOWN_DEVICE_GRABSTER_AV350, 9316, C::DirectShow},
        {"VID_0CCD&PID_0039", false, KNOWN_DEVICE_GRABSTER_AV400, 9317, C::DirectShow},
        {"VID_0CCD&PID_0039", true, KNOWN_DEVICE_GRABSTER_AV400, 9317, C::HardwareMpegEncoder},
        {"VID_0CCD&PID_0096", false, KNOWN_DEVICE_GRABBY, 9318, C::DirectShow},
        {"VID_EB1A&PID_2861", false, KNOWN_DEVICE_EM2861, 0, C::DirectShow},
        {"VID_05E1&PID_0408", false, KNOWN_DEVICE_EASYCAP_USB, 9319, C::DirectShow},
        {"VID_0413&PID_6F07", false, KNOWN_DEVICE_LEADTEK_USB, 9320, C::DirectShow},
        {"VID_1B80&PID_E349", false, KNOWN_DEVICE_ORVEX_CONVERTER2, 9322, C::DirectShow},
        {"VID_1B80&PID_E3D6", false, KNOWN_DEVICE_ORVEX_CONVERTER2, 9322, C::DirectShow},
        {"VID_1B80&PID_E34B", false, KNOWN_DEVICE_ORVEX_CONVERTER3, 9323, C::DirectShow},
        {"VID_18B4&PID_1689", false, KNOWN_DEVICE_NONE, 9321, C::DirectShow},
        {"VID_2040&PID_7060", false, KNOWN_DEVICE_NONE, 0, C::BdaCapture},
        {"VID_0CCD&PID_0058", false, KNOWN_DEVICE_NONE, 0, C::BdaCapture},
        {"VEN_4444&DEV_0016&SUBSYS_88010070", false, KNOWN_DEVICE_NONE, 0, C::PvrCard},
        {"VEN_4444&DEV_0016&SUBSYS_88010071", false, KNOWN_DEVICE_NONE, 0, C::DirectShow},
        {"VID_046D&PID_0825", false, KNOWN_DEVICE_NONE, 0, C::DirectShow},
    };
    for (const KnownDeviceCase& c : cases) {
        SimulatedAnalogSetup setup;
        setup.offersMpeg2 = c.offersMpeg2;
        // Devices pile up over the loop, so each row is looked up by its own display name and must
        // not be confused with the ones before it.
        CSimulatedAnalogDevice& device = devices.AddConverter(setup, {}, std::string("Device ") + c.ids, c.ids);
        // The simulated devices' display names are in lower case.
        IMoniker* moniker = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, device.VideoDisplayName());
        ASSERT_TRUE(moniker) << c.ids;
        SCOPED_TRACE(GetMonikerDisplayName(moniker));
        EXPECT_EQ(GetKnownDeviceKind(moniker), c.kind);
        std::string name;
        // A device without a product name is not an error: the answer is S_FALSE and the name
        // stays empty.
        EXPECT_EQ(GetKnownCaptureDeviceName(moniker, &name), c.nameId ? S_OK : S_FALSE);
        EXPECT_EQ(name, c.nameId ? LoadResString(c.nameId) : "");
        EXPECT_EQ(ChooseCaptureControllerClass(moniker), c.chosen);

        // The second argument ends up as the recorder flag checked below. Building an analog
        // controller resets that flag, so the factory has to set it after the controller is made.
        IZQCaptureController* made = CreateCaptureController(moniker, 1);
        ASSERT_TRUE(made);
        // typeid of the object gives its exact class, so a controller of a derived class would not
        // pass for its base here.
        const std::type_info& expected = c.chosen == C::PvrCard               ? typeid(CHauppaugeWinPVR)
                                         : c.chosen == C::BdaCapture          ? typeid(CBDACaptureCtrl)
                                         : c.chosen == C::HardwareMpegEncoder ? typeid(CMPEG2HWEncoderController)
                                                                              : typeid(CDirectShowController);
        EXPECT_EQ(typeid(*made), expected);
        EXPECT_EQ(CaptureRecorderFlag(), 1);
        // Zero shows that the caller held the only reference and that the controller left none on
        // itself.
        EXPECT_EQ(made->Release(), 0u);
        moniker->Release();
    }
    // The loop compares each name with LoadResString of the same id; this ties one id to its
    // actual text.
    EXPECT_STREQ(LoadResString(9322), "ORVEX USB convertitore video 2");
}

TEST_F(ControllerFactoryTest, NoDeviceIsNoKnownDeviceAndGetsTheAnalogController)
{
    // A small number in place of a pointer, with no object behind it. Each function has to
    // recognise it before using it as a moniker.
    auto* placeholder = reinterpret_cast<IMoniker*>(uintptr_t(AUDIO_OF_VIDEO_DEVICE));
    std::string name = "kept";
    EXPECT_EQ(GetKnownCaptureDeviceName(nullptr, &name), E_POINTER);
    EXPECT_EQ(GetKnownCaptureDeviceName(placeholder, &name), S_FALSE);
    // With S_FALSE the caller's text is left as it was, not cleared.
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(GetKnownDeviceKind(placeholder), KNOWN_DEVICE_NONE);
    EXPECT_FALSE(IsOrvexUsbConverter2(placeholder));

    // The flag is raised first so that the 0 passed to the factory can be seen to lower it.
    SetCaptureRecorderFlag(1);
    IZQCaptureController* made = CreateCaptureController(nullptr, 0);
    EXPECT_EQ(typeid(*made), typeid(CDirectShowController));
    EXPECT_EQ(CaptureRecorderFlag(), 0);
    SetCaptureRecorderFlag(1);
    made->Release();
    HRESULT result = E_FAIL;
    // Built without the factory and with the flag raised again, so the reset can only come from
    // the constructor.
    CDirectShowController direct(nullptr, nullptr, &result);
    EXPECT_EQ(CaptureRecorderFlag(), 0) << "a new analog controller resets the flag";
}

TEST_F(ControllerFactoryTest, TheSoundOfTheGrabsterFamilyHasItsOwnKinds)
{
    CSimulatedAnalogDevice& usb = devices.AddConverter({}, {}, "USB Audio Device", "VID_0D8C&PID_000C");
    IMoniker* audio = CaptureDevices::Moniker(CLSID_AudioInputDeviceCategory, usb.AudioDisplayName());
    ASSERT_TRUE(audio);
    // A value that is neither kind, so the check below proves that the call wrote one.
    int kind = -1;
    EXPECT_TRUE(IsGrabsterAudio(audio, &kind));
    EXPECT_EQ(kind, 1);
    // The two questions differ: this sound device belongs to the family as kind 1, but
    // IsGrabsterAudioDevice accepts only the one of kind 2 below.
    EXPECT_FALSE(IsGrabsterAudioDevice(audio));
    std::string name;
    EXPECT_EQ(GetKnownCaptureDeviceName(audio, &name), S_OK);
    // The sound device carries the same product name as the video device with PID_003C in the
    // table above.
    EXPECT_EQ(name, LoadResString(9315));
    audio->Release();

    CSimulatedAnalogDevice& later = devices.AddConverter({}, {}, "Grabster Series, WaveIn", "VID_0CCD&PID_0077");
    audio = CaptureDevices::Moniker(CLSID_AudioInputDeviceCategory, later.AudioDisplayName());
    ASSERT_TRUE(audio);
    EXPECT_TRUE(IsGrabsterAudio(audio, &kind));
    EXPECT_EQ(kind, 2);
    EXPECT_TRUE(IsGrabsterAudioDevice(audio));
    audio->Release();

    IMoniker* video = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, later.VideoDisplayName());
    // The same simulated device asked through its video moniker is not one of the family. The kind
    // still holds 2 from the sound, so the 0 shows that a refusal writes it too.
    EXPECT_FALSE(IsGrabsterAudio(video, &kind));
    EXPECT_EQ(kind, 0);
    video->Release();

    // The later models by their serial numbers.
    for (const char* ids : {"VID_0CCD&PID_0079&C0345A000208", "VID_0CCD&PID_0079&C0345A000308"}) {
        CSimulatedAnalogDevice& serial = devices.AddConverter({}, {}, "Grabster", ids);
        video = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, serial.VideoDisplayName());
        EXPECT_TRUE(IsGrabsterAudio(video, &kind)) << ids;
        EXPECT_EQ(kind, 2);
        video->Release();
    }
}

TEST_F(ControllerFactoryTest, TheVendorsUsbConvertersAndTheirSoundNeedAMatchingFormat)
{
    // The interface number matters for PID_003C: MI_00 and MI_01 count and MI_02 does not.
    // PID_0077 is listed with its two serial numbers, and the last two rows are known devices that
    // still need no matching format.
    const std::pair<const char*, bool> cases[] = {
        {"VID_0CCD&PID_003C&MI_00", true},
        {"VID_0CCD&PID_003C&MI_01", true},
        {"VID_0CCD&PID_0079", true},
        {"VID_0CCD&PID_0096", true},
        {"VID_0CCD&PID_0084", true},
        {"VID_0CCD&PID_0077&C0345A000208", true},
        {"VID_0CCD&PID_0077&C0345A000308", true},
        {"VID_0CCD&PID_003C&MI_02", false},
        {"VID_0CCD&PID_0039", false},
        {"VID_1B80&PID_E349", false},
    };
    for (const auto& [ids, sensitive] : cases) {
        CSimulatedAnalogDevice& device = devices.AddConverter({}, {}, std::string("Device ") + ids, ids);
        IMoniker* video = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, device.VideoDisplayName());
        ASSERT_TRUE(video) << ids;
        EXPECT_EQ(IsFormatSensitiveDevice(video), sensitive) << ids;
        video->Release();
    }
    CSimulatedAnalogDevice& later = devices.AddConverter({}, {}, "Grabster Series, WaveIn", "VID_0CCD&PID_0077");
    IMoniker* sound = CaptureDevices::Moniker(CLSID_AudioInputDeviceCategory, later.AudioDisplayName());
    EXPECT_TRUE(IsFormatSensitiveDevice(sound)) << "the later models' sound by its name";
    sound->Release();
    // Without a device, or with the placeholder for the video device's own sound, the answer is
    // no.
    EXPECT_FALSE(IsFormatSensitiveDevice(nullptr));
    EXPECT_FALSE(IsFormatSensitiveDevice(reinterpret_cast<IMoniker*>(uintptr_t(AUDIO_OF_VIDEO_DEVICE))));
}

// A network tuner of digital TV is driven by the digital controller only
// when its device instance can be found.
TEST_F(ControllerFactoryTest, ANetworkTunerNeedsItsDeviceInstance)
{
    // The path of a device interface, with # where a device instance id has backslashes. The
    // display name is this path behind a prefix, and the same path is used to enter the records
    // below.
    const std::string path =
        "\\\\?\\pci#ven_14f1&dev_8802&subsys_00000000#4&1d2b3c&0&0008#"
        "{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\\tuner";
    const std::string displayName = "@device:pnp:" + path;
    const int entry = RegisterCaptureDevice({KSCATEGORY_BDA_NETWORK_TUNER, displayName, "DVB-T Tuner", {}, {}, {}});
    IMoniker* tuner = CaptureDevices::Moniker(KSCATEGORY_BDA_NETWORK_TUNER, displayName);
    ASSERT_TRUE(tuner);
    EXPECT_TRUE(IsBdaNetworkTuner(tuner));
    // The category alone makes it a network tuner, but without records to lead to a device
    // instance the choice falls back to the analog controller.
    EXPECT_EQ(ChooseCaptureControllerClass(tuner), CaptureControllerClass::DirectShow);
    const std::string key = EnterDeviceInterfaceRecords(KSCATEGORY_BDA_NETWORK_TUNER, path, "DVB-T Tuner",
                                                        "PCI\\VEN_14F1&DEV_8802\\4&1D2B3C&0&0008");
    // The same moniker now gives another answer, so the choice is worked out on each call and not
    // remembered.
    EXPECT_EQ(ChooseCaptureControllerClass(tuner), CaptureControllerClass::BdaCapture);
    // The test takes back by hand what it entered: the device records here, the registered tuner
    // at the end.
    RemoveDeviceClassKey(key);

    CSimulatedAnalogDevice& converter = devices.AddConverter();
    IMoniker* video = CaptureDevices::Moniker(CLSID_VideoInputDeviceCategory, converter.VideoDisplayName());
    EXPECT_FALSE(IsBdaNetworkTuner(video));
    video->Release();
    tuner->Release();
    UnregisterCaptureDevice(entry);
}

} // namespace
