// The fixture broadcast's frequencies for a digital tuner's scan, a whole
// scan by its controller as the channel page runs it, and the channels it
// put into the store by name.
#pragma once

#include "TsTuner.h"

#include "tvcapture/BDACaptureCtrl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tev::test {

// The fixture's transponders, with the frequency that has none last when asked.
inline std::vector<TRANSPONDER_INFO> FixtureTransponderLines(bool withEmpty)
{
    std::vector<TRANSPONDER_INFO> lines;
    for (const auto& t : TsTunerBroadcast::Transponders())
        lines.push_back({t.frequency, 0, 0, 8, 1, 0, 0});
    if (withEmpty)
        lines.push_back({TsTunerBroadcast::kEmptyFrequency, 0, 0, 8, 1, 0, 0});
    return lines;
}

// The lists kept, one step per transponder; answers the new services each step found.
inline std::vector<int32_t> ScanTransponders(CBDACaptureCtrl* controller)
{
    std::vector<int32_t> found;
    controller->SetScanListQuestion([] { return 1; }); // keep the lists
    CDirectShowController::ScanCommand start{sizeof start, 0, 1, {}};
    EXPECT_EQ(controller->SetScanState(&start, 0), S_OK);
    EXPECT_EQ(controller->StartTransponderScan(true), S_OK);
    do {
        CDirectShowController::TuningState state{sizeof state, 0, 0, {}};
        EXPECT_EQ(controller->GetTuningState(&state, 1), S_OK);
        found.push_back(int32_t(state.unused[1]));
    } while (controller->TuneCurrentTransponder());
    CDirectShowController::ScanCommand stop{sizeof stop, 0, 3, {}};
    EXPECT_EQ(controller->SetScanState(&stop, 0), S_OK);
    return found;
}

// The store's channel of that name, or null.
inline CHANNEL_LIST_ENTRY* StoreChannelNamed(CChannelListStore& store, const std::string& name)
{
    for (int i = 0; i < store.EntryCount(); ++i)
        if (store.EntryAt(i)->type == CHANNEL_ENTRY_CHANNEL && name == store.EntryAt(i)->name)
            return store.EntryAt(i);
    return nullptr;
}

} // namespace tev::test
