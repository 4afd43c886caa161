// A controller that opened the simulated converter through SetVideoDevice,
// with the device's entry in a channel store and a recorder window as the
// tuning calls need, on the stepped clocks.
#pragma once

#include "listeners/TvRecorderServices.h"
#include "tests/support/CaptureDevices.h"
#include "tvcapture/DirectShowController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Puts a controller on a simulated converter and lets tests compare the channel entries and the
// crossbar route that result. A test calls Open first; it registers the converter, selects it by
// enumeration and ties the controller to the store. Children and RoutedVideoInput then read the
// store's device entry and the controller, so both need an Open that succeeded. TearDown releases
// the controller before the members are destroyed, while store and devices still exist.
class AnalogTunerFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The services are global, so a hook left in place would carry over into the next test.
        GetTvRecorderServices().GetRecorderWindow = nullptr;
        if (controller)
            controller->Release();
    }

    void Open(SimulatedAnalogSetup setup = {})
    {
        devices.AddConverter(std::move(setup));
        controller = new CDirectShowController("tuner", nullptr, nullptr);
        controller->AddRef();
        int count = 0;
        ASSERT_TRUE(SUCCEEDED(controller->EnumerateDevices(&count, ENUM_SELECT | ENUM_ALL)));
        ZQVideoDevice record{};
        record.size = sizeof record;
        ASSERT_EQ(controller->GetDeviceItem(0, &record), S_OK);
        ASSERT_EQ(controller->SetVideoDevice(&record), S_OK);
        // Only the address serves, as a non-null handle; being static, it needs no capture and
        // outlives Open.
        static int window;
        GetTvRecorderServices().GetRecorderWindow = [] { return reinterpret_cast<HWND>(&window); };
        auto entry = std::make_unique<CHANNEL_LIST_ENTRY>();
        entry->type = CHANNEL_ENTRY_DEVICE;
        ASSERT_EQ(controller->FillDeviceEntry(entry.get()), S_OK);
        device = store.AddEntry(entry, nullptr, false);
        ASSERT_EQ(controller->SetChannelStore(&store), S_OK);
    }

    struct Channel {
        std::string name;
        int32_t number, tuningValue;
        uint32_t flags;
        bool operator==(const Channel&) const = default;
    };
    // Lets a failed comparison of channels print readable values.
    friend std::ostream& operator<<(std::ostream& out, const Channel& c)
    {
        return out << c.name << " #" << c.number << " @" << c.tuningValue << " flags " << c.flags;
    }
    // The device's children in their order, inputs included or not.
    std::vector<Channel> Children(bool withInputs = true) const
    {
        std::vector<Channel> children;
        for (const CHANNEL_LIST_ENTRY* c = device->firstChild; c; c = c->next)
            if (withInputs || !(c->flags & CHANNEL_FLAG_INPUT))
                children.push_back({c->name, c->number, c->tuningValue, c->flags});
        return children;
    }

    LONG RoutedVideoInput()
    {
        IAMCrossbar* crossbar = controller->FindCrossbar();
        // Stays -1 if the crossbar reports no route for output pin 0.
        LONG input = -1;
        crossbar->get_IsRoutedTo(0, &input);
        crossbar->Release();
        return input;
    }

    CaptureDevices devices;
    CDirectShowController* controller = nullptr;
    CChannelListStore store{""}; // no channel map file
    CHANNEL_LIST_ENTRY* device = nullptr;
};
