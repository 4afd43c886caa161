// A disc backup restored as the restore dialog does it: the input holds
// the disc's descriptor Content.plv, then after "--zip--\n" the archive of
// its Backup folder. The disc project is unpacked into a new folder and
// loaded, every title of the descriptor put back into its movie, and the
// restore finished; the restore folder goes afterwards.
#include "FuzzInput.h"
#include "LoaderSetting.h"
#include "ProgramSetting.h"

#include "editing/DiscBackup.h"

#include <filesystem>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::StartProgram();
    fs::create_directories(tev::fuzz::Scratch() / "disc" / "Backup");
    DiscBackupPaths& paths = GetDiscBackupPaths();
    paths.discDrive = (tev::fuzz::Scratch() / "disc").string();
    paths.restoreFolder = (tev::fuzz::Scratch() / "restored").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [descriptor, archive] = tev::fuzz::SplitInput(data, size, "--zip--\n");
    tev::fuzz::WriteScratchFile("disc/Content.plv", descriptor);
    tev::fuzz::WriteScratchFile("disc/Backup/backup.zip", archive);
    const fs::path restored = GetDiscBackupPaths().restoreFolder;
    fs::create_directories(restored);
    const size_t movies = ListRestorableMovies(GetDiscBackupPaths().discDrive).size();
    (void)RestoreCheckedMovies(std::vector<bool>(movies, true));
    tev::fuzz::CloseAllProjects();
    std::error_code ec;
    fs::remove_all(restored, ec);
    return 0;
}
