// Album files: the records read from the form and every listed file looked
// for from its recorded paths (which are only probed).
#include "FuzzInput.h"

#include "import/AlbumFile.h"

#include "core/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("album.alb", data, size);
    HMMIO file = OpenFile(path.c_str(), MMIO_READ, false);
    if (!file)
        return 0;
    AlbumRecords records;
    if (CheckAlbumFileType(file, path.c_str()) && ReadAlbumRecords(file, &records) == MMSYSERR_NOERROR)
        for (FMFileInfo& f : records.files)
            if (GetAlbumMediaUse(f.fi_Type) != AlbumMediaUse::None)
                FindAlbumMediaFile(f, records.album, path.c_str());
    CloseFile(file);
    return 0;
}
