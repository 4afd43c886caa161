// Reading the service information of the three fixture transponders (PAT,
// every PMT, SDT) through the digital tuner's section reader, on the
// stepped graph clock, against reading the same transport-stream files
// into memory.
#include "CaptureDevices.h"
#include "TsTuner.h"

#include "bench/BenchRatios.h"
#include "tvcapture/BDACaptureCtrl.h"
#include "tvcapture/ServiceInformation.h"

#include <fstream>
#include <iterator>

namespace {

using tev::test::TsTunerBroadcast;

void ReadFilesIntoMemory(const TsTunerBroadcast& broadcast, size_t* bytes)
{
    for (const auto& t : TsTunerBroadcast::Transponders()) {
        std::ifstream in(broadcast.FileOf(t.frequency), std::ios::binary);
        // A default-constructed iterator marks the end of the stream. The braces still pick the
        // range constructor, since a stream iterator does not convert to char.
        const std::vector<char> file{std::istreambuf_iterator<char>(in), {}};
        *bytes += file.size();
    }
}

// Adds one to sections for each PMT and SDT that could be read; the PAT itself is not counted. A
// transponder with four services, all readable, adds 4 + 1 = 5.
void ReadTablesThroughTheTuner(CBDACaptureCtrl& controller, size_t* sections)
{
    for (const auto& t : TsTunerBroadcast::Transponders()) {
        // The frequency is set before the graph runs, and the graph is stopped before the next one
        // is set, so each transponder gets a run of its own.
        controller.currentTuning[TUNE_FREQUENCY] = t.frequency;
        controller.RunGraph();
        std::vector<BYTE> table;
        CProgramAssociationTable parsed;
        // The PAT is table 0x00 on PID 0 and supplies the PIDs of the PMTs. If it can't be read or
        // parsed, the PMTs are skipped, but the SDT (PID 0x11, table 0x42) is still tried.
        if (controller.ReadTable(&table, 0, 0x00, 5000) && parsed.ParseSections(table.data(), int(table.size()))) {
            WORD number = 0, pmtPid = 0;
            parsed.ResetProgramIteration();
            // Program number 0 in a PAT points to the network information, not to a PMT, so that
            // entry is passed over.
            while (parsed.GetNextProgram(&number, &pmtPid))
                if (number)
                    *sections += size_t(controller.ReadTable(&table, pmtPid, 0x02, 5000) > 0);
        }
        *sections += size_t(controller.ReadTable(&table, 0x11, 0x42, 5000) > 0);
        controller.StopGraph();
    }
}

void BM_ScanTablesAgainstFileReads(benchmark::State& state)
{
    TsTunerBroadcast broadcast;
    CaptureDevices devices;
    // The tuner is built on the broadcast's folder, so it is declared after the broadcast and
    // destroyed before it.
    CTransportStreamTuner tuner(TsTunerSetup{broadcast.Folder(), DVB_NETWORK_T, TsTunerBroadcast::kTunerName});
    auto* controller = new CBDACaptureCtrl("BDA", nullptr, nullptr);
    // The controller is reference counted: this reference is given back by the Release at the end,
    // and there is no delete.
    controller->AddRef();
    controller->DeviceRecord().networkType = DVB_NETWORK_T;
    IMoniker* moniker = CaptureDevices::Moniker(KSCATEGORY_BDA_NETWORK_TUNER, tuner.DisplayName());
    ZQVideoDevice record{};
    // The record takes its hold on the moniker before the local reference is released.
    record.moniker = HoldDeviceMoniker(moniker);
    moniker->Release();
    controller->SetVideoDevice(&record);
    controller->SetupPreview(BDA_PREVIEW_NEEDS_CHANNEL, 0);
    size_t sections = 0, bytes = 0;
    ReportInTurns(
        state, "vs_file_reads", [&] { ReadFilesIntoMemory(broadcast, &bytes); }, 2.0,
        [&] { ReadTablesThroughTheTuner(*controller, &sections); });
    // The count runs on over every call of the second lambda, so it grows with the number of
    // turns.
    state.counters["tables"] = double(sections);
    controller->CloseVideoDevice();
    controller->Release();
}
BENCHMARK(BM_ScanTablesAgainstFileReads)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
