// The programme guide's files: the input's first byte picks the kind (an
// event file of the event store, a day file of the guide, a digital channel
// database), the rest is the file. A database that loads is saved and must
// load the same again.
#include "FuzzInput.h"

#include "tvcapture/DVBCaptureController.h"
#include "tvcapture/EventStore.h"
#include "tvcapture/ProgrammeGuideEvent.h"
#include "tvrecorder/ProgrammeGuideData.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

class NoGuideHost : public IGuideHost {
public:
    CChannelListStore* ChannelStore() override { return nullptr; }
    CEPGInterface* GuideInterface() override { return nullptr; }
};

std::string Saved(CDVBCaptureController& dvb, const std::string& path)
{
    if (!dvb.SaveDatabase(path))
        std::abort();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: {
        const std::string path = tev::fuzz::WriteScratchFile("EPGtemp1.ini", file);
        std::vector<std::unique_ptr<TZQEvent>> events;
        int64_t reference = 0;
        (void)ReadEventFile(path, &events, &reference);
        break;
    }
    case 1: {
        const std::string path = tev::fuzz::WriteScratchFile("20260329.epg", file);
        NoGuideHost host;
        CZQEPG guide(&host);
        guide.LoadDayFile(path, 0);
        guide.DeleteDayFile(path);
        break;
    }
    default: {
        HRESULT made = E_FAIL;
        auto* dvb = new CDVBCaptureController("fuzz", nullptr, &made);
        dvb->AddRef();
        dvb->databasePath = tev::fuzz::WriteScratchFile("DVBT_ChannelList.dat", file);
        if (dvb->LoadDatabase()) {
            const std::string first = Saved(*dvb, (tev::fuzz::Scratch() / "again.dat").string());
            dvb->databasePath = (tev::fuzz::Scratch() / "again.dat").string();
            dvb->LoadDatabase();
            if (Saved(*dvb, (tev::fuzz::Scratch() / "third.dat").string()) != first)
                std::abort();
        }
        dvb->Release();
        break;
    }
    }
    return 0;
}
