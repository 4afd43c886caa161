// The digital tuner's controller on the transport-stream tuner of the
// fixture broadcast (made once per suite), registered in a channel store of
// its own: opening it by network type, the fixture's frequencies, a whole
// scan as the channel page runs it and the store's channels by name.
#pragma once

#include "CaptureDevices.h"
#include "ConfigTestFixture.h"
#include "export/ModuleHost.h"
#include "TsTuner.h"
#include "TsTunerScan.h"

#include "tvcapture/BDACaptureCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tev::test {

class BdaTunerFixture : public OnTsBroadcast<InstalledProgramTest> {
protected:
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        ASSERT_EQ(s_broadcast->Failure(), "");
        SetModuleLibraryFolder((tev::test::BinaryDir() + "/RegModule").c_str());
    }
    void TearDown() override
    {
        if (controller) {
            controller->CloseVideoDevice();
            controller->Release();
        }
        tuner.reset();
        SetModuleLibraryFolder(nullptr);
        InstalledProgramTest::TearDown();
    }

    // Opens the tuner of that network type on the broadcast's folder
    // (networkType 0 leaves the controller to find it).
    void Open(int tunerNetworkType, int controllerNetworkType, const std::string& folder = {})
    {
        tuner = std::make_unique<CTransportStreamTuner>(TsTunerSetup{folder.empty() ? s_broadcast->Folder() : folder,
                                                                     tunerNetworkType, TsTunerBroadcast::kTunerName});
        controller = new CBDACaptureCtrl("BDA", nullptr, nullptr);
        controller->AddRef();
        controller->DeviceRecord().networkType = controllerNetworkType;
        controller->databasePath = Root("DVBT_ChannelList.dat");
        TSettings settings;
        std::snprintf(settings.videoDriver, sizeof settings.videoDriver, "%s", TsTunerBroadcast::kTunerName);
        ASSERT_EQ(store.RegisterDevice(controller, &settings), S_OK);
        device = store.FindDeviceByObject(controller);
        ASSERT_TRUE(device);
        ASSERT_EQ(controller->SetChannelStore(&store), S_OK);
        IMoniker* moniker = CaptureDevices::Moniker(KSCATEGORY_BDA_NETWORK_TUNER, tuner->DisplayName());
        ASSERT_TRUE(moniker);
        ZQVideoDevice record{};
        record.size = sizeof record;
        record.moniker = HoldDeviceMoniker(moniker);
        moniker->Release();
        ASSERT_EQ(controller->SetVideoDevice(&record), S_OK);
    }

    // The fixture's frequencies and one without a transponder.
    void UseFixtureFrequencies() { controller->SetNetworkTransponders(FixtureTransponderLines(true)); }

    std::vector<int32_t> Scan() { return ScanTransponders(controller); }

    CHANNEL_LIST_ENTRY* ChannelNamed(const std::string& name) { return StoreChannelNamed(store, name); }

    ITuneRequest* LastTuneRequest()
    {
        ITuneRequest* request = nullptr;
        EXPECT_TRUE(controller->ScanningTuner());
        if (controller->ScanningTuner())
            controller->ScanningTuner()->get_TuneRequest(&request);
        return request;
    }

    CaptureDevices devices;
    std::unique_ptr<CTransportStreamTuner> tuner;
    CChannelListStore store{""}; // no channel map file
    CHANNEL_LIST_ENTRY* device = nullptr;
    CBDACaptureCtrl* controller = nullptr;
};

} // namespace tev::test
