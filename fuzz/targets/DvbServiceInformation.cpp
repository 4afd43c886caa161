// The service-information sections of a digital-TV broadcast: the input's
// first byte picks the road (a buffer of sections, one event section of the
// service it names, or the descriptors of a loop), the rest is the bytes
// a tuner would deliver. Every service and event that parses is read out.
#include "FuzzInput.h"

#include "tvcapture/DvbChannelTypes.h"
#include "tvcapture/ServiceInformation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const BYTE* bytes = data + 1;
    const int length = int(size - 1);
    CProgramAssociationTable table;
    switch (data[0] % 3) {
    case 0:
        table.ParseSections(bytes, length);
        table.ParsePmtSections(bytes, length, 0x100);
        break;
    case 1: {
        const int service = length >= 5 ? bytes[3] << 8 | bytes[4] : 0;
        table.PrepareRequest(service, CTimeSpan(3600), CTime(1774778400), nullptr);
        table.AddEitSection(bytes, length);
        EIT_SECTION_HEADER header;
        ParseEitSectionHeader(&header, bytes, length);
        break;
    }
    default:
        for (int p = 0; p + 2 <= length;) {
            RAW_DESCRIPTOR raw;
            raw.tag = bytes[p];
            raw.length = bytes[p + 1];
            const int end = std::min(length, p + 2 + raw.length);
            raw.payload.assign(bytes + p + 2, bytes + end);
            std::unique_ptr<DECODED_DESCRIPTOR> decoded;
            DecodeDescriptor(raw, &decoded);
            DvbTextToUtf8(std::string(raw.payload.begin(), raw.payload.end()));
            p = end;
        }
        break;
    }
    WORD number = 0, pid = 0;
    table.ResetProgramIteration();
    while (table.GetNextProgram(&number, &pid)) {
        DVB_PROGRAM program;
        program.serviceId = number;
        table.FindStreams(&program);
    }
    for (const SERVICE_DESCR& service : table.Services()) {
        DVB_PROGRAM program;
        program.serviceId = service.serviceId;
        table.FindStreams(&program);
    }
    table.SortEvents();
    table.ResetEventIteration();
    for (const auto& event : table.Events()) {
        TZQEvent out;
        table.GetNextEvent(&out, event->serviceId);
    }
    CTime tot;
    table.GetTotTime(&tot);
    return 0;
}
