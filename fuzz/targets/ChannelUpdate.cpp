// The channel update file as another user of the machine may have left it
// in the shared folder: read into records, each record written out again
// and read back, which must give the same fields.
#include "FuzzInput.h"

#include "platform/win32/Errors.h"
#include "tvcapture/ChannelUpdateFile.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<UPDATECHANNEL_NFO> records;
    const HRESULT read = ReadChannelUpdateData(data, size, &records);
    if (read == S_OK && records.empty())
        std::abort();
    for (UPDATECHANNEL_NFO& record : records) {
        record.text.clear(); // written empty
        std::vector<uint8_t> again;
        AppendChannelUpdateHeader(&again);
        AppendUpdateRecord(&again, &record);
        std::vector<UPDATECHANNEL_NFO> back;
        if (ReadChannelUpdateData(again.data(), again.size(), &back) != S_OK || back.size() != 1)
            std::abort();
        const UPDATECHANNEL_NFO& b = back[0];
        if (b.kind != record.kind || b.networkType != record.networkType ||
            b.newHalf.service.name != record.newHalf.service.name ||
            b.oldHalf.service.provider != record.oldHalf.service.provider ||
            b.newHalf.service.streams.size() != record.newHalf.service.streams.size() ||
            b.oldHalf.tuning != record.oldHalf.tuning)
            std::abort();
    }
    return 0;
}
