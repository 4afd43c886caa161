// The small files kept beside projects and media, each input read by all
// their readers: the quick looks into project, object, effect and take
// files, envelope-curve files (.MOK), the backup descriptor Content.plv and
// backup zip archives (unpacked into a scratch folder).
#include "FuzzInput.h"
#include "LoaderSetting.h"

#include "model/Curves.h"
#include "projectfiles/BackupRestore.h"
#include "projectfiles/CurveFiles.h"
#include "projectfiles/ProjectFilePeeks.h"

#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::SetUpLoading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("input.TAK", data, size);
    (void)IsGroupEffectFile(path.c_str());
    (void)GetProjectFileSampleRate(path.c_str());
    ObjectFileFirstObject first;
    (void)ReadObjectFileFirstObject(path.c_str(), &first);
    (void)IsSingleAudioObjectFile(path.c_str());
    (void)TakeFileHasTitle(path.c_str());
    (void)TakeFileHasTitle("");
    if (RubberCurve* curve = LoadObjectRubberBandFromFile(path.c_str(), true))
        FreeRubberCurve(&curve);
    DiscBackupDescriptor descriptor;
    (void)ReadDiscBackupDescriptor(path, &descriptor);
    const std::filesystem::path disc = tev::fuzz::Scratch() / "disc", unpacked = tev::fuzz::Scratch() / "unpacked";
    std::filesystem::remove_all(disc);
    std::filesystem::remove_all(unpacked);
    std::filesystem::create_directories(disc);
    std::filesystem::create_directories(unpacked / "inner");
    std::ofstream(disc / "backup.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::string name, folder;
    (void)UnpackBackupFromDisc(disc.string(), (unpacked / "inner").string(), descriptor, false, &name, &folder);
    return 0;
}
