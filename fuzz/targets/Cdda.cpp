// CD track records (".cda"): the record read within its chunk, the file test
// of the import, the name and length an import of the track would take.
#include "FuzzInput.h"

#include "import/CdAudioTracks.h"

#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    const std::string path = tev::fuzz::WriteScratchFile("Track07.cda", data, size);
    CdaRecord record;
    (void)ReadCdaRecord(path.c_str(), &record);
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    if (file) {
        (void)IsCdaFile(file, path.c_str());
        mmioClose(file, 0);
    }
    char name[64];
    (void)MakeCdTrackName(name, sizeof name, path.c_str());
    (void)GetCdTrackLength(path.c_str());
    return 0;
}
