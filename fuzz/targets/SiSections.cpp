// A digital tuner's transport stream on its way to the channel scan: the
// input is the stream as the tuner delivers it (bytes of 188-byte packets,
// cut anywhere), through the demultiplexer into the sections filter's
// streams of the PAT, the SDT and two PMT PIDs; every section gathered is
// handed to the service-information parser and its programs read out.
#include "FuzzInput.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/Mpeg2Filters.h"
#include "tvcapture/DvbChannelTypes.h"
#include "tvcapture/ServiceInformation.h"

#include <vector>

namespace {

IPin* PinOf(IBaseFilter* filter, int index)
{
    IPin* pin = nullptr;
    filter->GetPin(index, &pin);
    return pin;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterBdaClasses();
    IBaseFilter* demux = nullptr;
    IBaseFilter* sections = nullptr;
    CoCreateInstance(CLSID_MPEG2Demultiplexer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                     reinterpret_cast<void**>(&demux));
    CoCreateInstance(CLSID_Mpeg2Data, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                     reinterpret_cast<void**>(&sections));
    IPin* demuxInput = PinOf(demux, 0);
    IPin* sectionsPin = PinOf(demux, 1);
    IPin* sectionsInput = PinOf(sections, 0);
    sectionsPin->Connect(sectionsInput, nullptr);
    {
        std::shared_ptr<IMpeg2Data> reader = GetMpeg2Data(sections);
        const std::pair<WORD, BYTE> wanted[] = {{0x0000, 0x00}, {0x0011, 0x42}, {0x0100, 0x02}, {0x1000, 0x02}};
        std::vector<std::unique_ptr<IMpeg2SectionStream>> streams;
        std::vector<std::vector<BYTE>> buffers(std::size(wanted), std::vector<BYTE>(kSectionBufferBytes));
        for (size_t i = 0; i < std::size(wanted); ++i) {
            streams.push_back(reader->GetStreamOfSections(wanted[i].first, wanted[i].second, nullptr));
            streams.back()->SupplyDataBuffer(buffers[i].data(), DWORD(buffers[i].size()));
        }
        IMemInputPin* input = nullptr;
        demuxInput->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
        CProgramAssociationTable table;
        // Cut where the input's first byte says, as a tuner's blocks fall.
        const size_t cut = size ? 1 + data[0] % 200 : 1;
        for (size_t at = size ? 1 : 0; at < size; at += cut) {
            input->Receive(data + at, LONG(std::min(cut, size - at)));
            for (size_t i = 0; i < streams.size(); ++i) {
                LONG filled = 0;
                if (!streams[i]->TakeFilledBuffer(&filled))
                    continue;
                if (filled > 0 && i < 2)
                    table.ParseSections(buffers[i].data(), int(filled));
                else if (filled > 0)
                    table.ParsePmtSections(buffers[i].data(), int(filled), wanted[i].first);
                streams[i]->SupplyDataBuffer(buffers[i].data(), DWORD(buffers[i].size()));
            }
        }
        input->Release();
        WORD number = 0, pid = 0;
        table.ResetProgramIteration();
        while (table.GetNextProgram(&number, &pid)) {
            DVB_PROGRAM program;
            program.serviceId = number;
            table.FindStreams(&program);
        }
    }
    sectionsPin->Disconnect();
    sectionsInput->Disconnect();
    for (IPin* pin : {demuxInput, sectionsPin, sectionsInput})
        pin->Release();
    sections->Release();
    demux->Release();
    return 0;
}
