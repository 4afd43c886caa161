// Disc project files: every movie loaded with the disc header, entry record
// and disc data handed over, then the movies and menus listed and the first
// one loaded by its position.
#include "FuzzInput.h"
#include "LoaderSetting.h"

#include "core/File.h"
#include "projectfiles/DiscProjectReader.h"
#include "projectfiles/ProjectReader.h"
#include "listeners/DiscServices.h"

namespace {

ProjektInfo g_disc{};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::SetUpLoading();
    DiscServices& s = GetDiscServices();
    s.GetCurrentDiscProject = [] { return &g_disc; };
    s.ReadDiscMakerDataChunk = [](const char*, HMMIO, const MMCKINFO&) { return 1; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("disc.MFI", data, size);
    g_disc = {};
    g_disc.pi_Kind = PROJEKT_KIND_DISC;
    if (HMMIO file = OpenFile(path.c_str(), MMIO_READ, false)) {
        (void)LoadDiscProjectFromOpenFile(path.c_str(), file, false, LOAD_DIRECT_CREATION | LOAD_UNATTENDED, nullptr);
        CloseFile(file);
    }
    tev::fuzz::CloseAllProjects();
    std::vector<VipInformation> list;
    ListDiscProjectMovies(path.c_str(), &list, DISC_LIST_MOVIES | DISC_LIST_MENUS);
    (void)LoadDiscProjectMovieByIndex(path.c_str(), 0, LOAD_DIRECT_CREATION | LOAD_UNATTENDED, DISC_LIST_MENUS);
    tev::fuzz::CloseAllProjects();
    return 0;
}
