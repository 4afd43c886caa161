// The small files kept beside projects and media, each input read by all
// their readers: the quick looks into project, object, effect and take
// files, envelope-curve files (.MOK), the backup descriptor Content.plv and
// backup zip archives (unpacked into a scratch folder), the lists of
// applied effect files (cfxu, ifxu) among the chunks of a QOWA form, and a
// file's thumbnail read at a size of its own (stretched).
#include "FuzzInput.h"
#include "LoaderSetting.h"

#include "model/Curves.h"
#include "model/PlayListEntry.h"
#include "projectfiles/AppliedEffectFiles.h"
#include "projectfiles/BackupRestore.h"
#include "projectfiles/CurveFiles.h"
#include "projectfiles/ProjectFilePeeks.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/Thumbnails.h"
#include "platform/mmio/RiffChunks.h"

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
    if (HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ)) {
        MMCKINFO form{};
        if (FindRiffForm(file, FORM_QOWA, &form))
            if (PlayListEntry* object = CreatePlayListEntry(__FILE__, __LINE__)) {
                static_cast<void>(WalkChunks(file, form, [&](const MMCKINFO& ck) {
                    if (ck.ckid == FOURCC_LIST && (ck.fccType == LIST_CFXU || ck.fccType == LIST_IFXU))
                        (void)ReadAppliedEffectFileChunk(object, ck, path.c_str(), file,
                                                         ck.fccType == LIST_IFXU ? APPLIED_IMAGE_EFFECT
                                                                                 : APPLIED_CLIP_EFFECT);
                    return true;
                }));
                FreeAppliedEffectFile(object, APPLIED_CLIP_EFFECT);
                FreeAppliedEffectFile(object, APPLIED_IMAGE_EFFECT);
                FreePlayListEntry(object);
            }
        std::vector<uint8_t> thumbnail;
        (void)ReadThumbnailFromFile(file, &thumbnail, 24, 18);
        mmioClose(file, 0);
    }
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
