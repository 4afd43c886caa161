/*
 * Works out how many bytes a wave project takes, asks the user when the disk is short of room, and
 * saves a project under a new path. The check before a sample is created starts from its
 * parameters, the one before saving from the open project; both go through CheckFolder and
 * RoomFor. Saving builds a second project in the target folder, fills it from the first, writes
 * it, hands the objects over and closes the first, in that order.
 */
#include "editing/WaveProjektSize.h"

#include "editing/EditingServices.h"
#include "editing/SampleCopy.h"
#include "editing/SourceAudio.h"

#include "import/CompressedAudio.h"

#include "audio/SampleBase.h"
#include "audio/SamplePages.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Ranges.h"
#include "model/SmallRecords.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/FileSystem.h"
#include "listeners/ViewServices.h"
#include "audio/ShellServices.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace {

constexpr int64_t kHeaderBytes = 36;
constexpr int64_t kWaveHeaderBytes = 40;
constexpr int64_t kSpare = 1000;

// An empty path is no folder, and the error_code overload turns a failed query into false instead
// of an exception.
bool IsFolder(const std::string& folder)
{
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(ToNativePath(folder.c_str()), ec);
}

int64_t FreeBytes(const std::string& folder)
{
    // A negative answer from the shell services means the system is asked instead. If that fails
    // too, the result is 0, so RoomFor puts the question to the user rather than going ahead.
    const int64_t given = GetShellServices().GetFreeDiskBytes(folder.c_str());
    if (given >= 0)
        return given;
    ULARGE_INTEGER free{};
    return GetDiskFreeSpaceEx(folder.c_str(), &free, nullptr, nullptr) ? int64_t(free.QuadPart) : 0;
}

// The folder must exist; "<path>: Path non valido !" otherwise.
bool CheckFolder(const std::string& folder)
{
    if (IsFolder(folder))
        return true;
    char text[MODEL_NAME_LEN + 64];
    std::snprintf(text, sizeof text, "%s: %s !", LoadResString(1778), folder.c_str());
    ShowMessage(text);
    return false;
}

// Enough room, or the user goes on anyway.
bool RoomFor(const std::string& folder, int64_t size)
{
    const int64_t free = FreeBytes(folder);
    TracePrintf("Diskfree %c: %lld MBytes\n", GetDriveLetterOfPath(folder.c_str()), static_cast<long long>(free >> 20));
    // The spare must be free on top of the size: 5000 bytes pass with 6000 free, while 5999 free
    // bring up the question.
    if (free >= size + kSpare)
        return true;
    char freeText[64], sizeText[64], text[512];
    FormatThousands64(free, freeText);
    FormatThousands64(size, sizeText);
    std::snprintf(text, sizeof text, LoadResString(1611), GetDriveLetterOfPath(folder.c_str()), freeText, sizeText);
    return AskTwoButtons(text, 1633, 1583, MB_ICONWARNING) == 1;
}

// Both paths that SaveWaveProjektCopyAs compares pass through here, so the extension is settled
// the same way on each side before the comparison.
std::string HdpPath(const char* path)
{
    char normalised[MODEL_NAME_LEN] = {};
    CopyTextField(normalised, MODEL_NAME_LEN, path);
    SetExtensionHdp(normalised, false);
    return normalised;
}

} // namespace

int64_t GetWaveProjektFileSize(ProjektInfo* p)
{
    if (!p)
        return 0;
    SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    // Such a project is measured by the referenced file itself, and a file that can't be queried
    // gives 0. Without an si_Extension record the size is computed from the length below.
    if ((p->pi_MediaFlags & MF_NO_OWN_FILE) && first && first->si_Extension) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(ToNativePath(first->si_Extension->fsi_Name), ec);
        return ec ? 0 : int64_t(size);
    }
    // Widening the first factor makes the whole product 64-bit, so long recordings don't overflow.
    // Without MF_FILE, 2 bytes, 1000 samples, 2 tracks and stereo give 2 * 1000 * 2 * 2 = 8000,
    // plus 36 = 8036.
    int64_t size = int64_t(p->pi_BytesPerSample) * p->pi_Size * p->pi_SampleInfoCount;
    if (p->pi_MediaFlags & MF_STEREO)
        size *= 2;
    if (p->pi_MediaFlags & MF_FILE)
        size += size / OVERVIEW_FACTOR;
    size += kHeaderBytes;
    const int64_t complete = size + kWaveHeaderBytes * p->pi_SampleInfoCount;
    TracePrintf("ProjectSize %lld\n", static_cast<long long>(size));
    TracePrintf("WaveHeader %lld\n", static_cast<long long>(kWaveHeaderBytes));
    TracePrintf("Complete Size1 %lld\n", static_cast<long long>(complete));
    // The track headers count just for a project with both flags; the trace above prints the
    // larger figure either way.
    return (p->pi_MediaFlags & MF_FILE) && (p->pi_MediaFlags & MF_WAVEFILE) ? complete : size;
}

int CheckDiskSpaceForSample(ProjektInfo* p, const NewProjektParams* params)
{
    if (!params)
        return 0;
    const int64_t tracks = std::max(1, params->npp_TrackCount);
    int64_t size = int64_t(BytesPerSampleFromBits(params->nsp_Bits)) * tracks * params->nsp_Length;
    if (params->nsp_MediaFlags & MF_STEREO)
        size *= 2;
    if (params->nsp_MediaFlags & MF_NO_OWN_FILE) {
        // Without a file of its own the sample is charged an overview share plus an eighth of the
        // raw size, with no headers: 8000 raw bytes give 8000 / OVERVIEW_FACTOR + 1000.
        size = size / OVERVIEW_FACTOR + size / 8;
    } else {
        if (params->nsp_MediaFlags & MF_FILE)
            size += size / OVERVIEW_FACTOR;
        if (p)
            size += kHeaderBytes;
        if ((params->nsp_MediaFlags & MF_FILE) && (params->nsp_MediaFlags & MF_WAVEFILE))
            size += kWaveHeaderBytes * tracks;
    }
    std::string folder = params->npp_Folder && *params->npp_Folder ? params->npp_Folder
                                                                   : GetDirectoryString(params->nsp_FileName);
    if (!CheckFolder(folder))
        return 0;
    TracePrintf("ProjektSize für %s %lld\n", params->npp_Name ? params->npp_Name : "", static_cast<long long>(size));
    return RoomFor(folder, size) ? 1 : 0;
}

namespace {

// A project that reads a compressed file of its own takes that file along:
// the copy in the new folder (made unless one is there) is what it reads.
void MoveReferencedFile(const SampleInfo* from, ProjektInfo* copy, const std::string& folder)
{
    SampleInfo* to = FirstEntry<SampleInfo>(&copy->pi_SampleInfoList);
    if (!(copy->pi_MediaFlags & MF_NO_OWN_FILE) || !to || !to->si_Extension || !from || !from->si_Extension)
        return;
    const std::string referenced = from->si_Extension->fsi_Name;
    const std::string moved = JoinPathString(folder.c_str(), GetFileNameString(referenced.c_str()).c_str());
    CopyTextField(to->si_Extension->fsi_Name, sizeof to->si_Extension->fsi_Name, moved.c_str());
    // A file already there under this name is used as it stands, without comparing contents. The
    // reader is attached afterwards, so that it gets the path in the new folder.
    if (!FileExists(moved.c_str())) {
        std::error_code ec;
        std::filesystem::copy_file(ToNativePath(referenced.c_str()), ToNativePath(moved.c_str()), ec);
    }
    AttachCompressedAudioReader(copy, to, moved.c_str(), nullptr);
}

} // namespace

// On success *out is the project to go on with: p itself when the path is its own, otherwise a new
// one, and then p has been closed and must not be used. On 0, *out isn't written and p stays open.
int SaveWaveProjektCopyAs(ProjektInfo* p, const char* path, ProjektInfo** out)
{
    if (!p || !path || !*path)
        return 0;
    const std::string own = HdpPath(JoinPathString(p->pi_DirName, p->pi_FileName).c_str());
    const std::string target = HdpPath(path);
    if (strcasecmp(own.c_str(), target.c_str()) == 0) {
        (void)SaveWaveProjektHeader(p);
        if (out)
            *out = p;
        return 1;
    }
    const std::string folder = GetDirectoryString(target.c_str());
    if (!CheckFolder(folder) || !RoomFor(folder, GetWaveProjektFileSize(p)))
        return 0;
    SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    const std::string name = GetFileNameString(target.c_str());
    NewProjektParams params;
    params.Init();
    params.npp_TrackCount = p->pi_SampleInfoCount;
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_SampleRate = p->pi_Periods;
    params.nsp_Length = p->pi_Size;
    params.nsp_Bits = first ? first->si_Bits : 16;
    params.nsp_MediaFlags = p->pi_MediaFlags;
    params.npp_Folder = folder.c_str();
    params.npp_Name = name.c_str();
    if ((p->pi_MediaFlags & MF_NO_OWN_FILE) && first && first->si_Extension) {
        std::error_code ec;
        std::filesystem::copy_file(ToNativePath(SetFileExtensionString(first->si_Extension->fsi_Name, ".H0").c_str()),
                                   ToNativePath(SetFileExtensionString(target.c_str(), ".H0").c_str()),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    ProjektInfo* copy = CreateProjekt(&params, 0);
    if (!copy) {
        ShowMessageId(1499, 0);
        return 0;
    }
    // Sample data is copied just for a copy with its own file; MoveReferencedFile deals with the
    // other kind. Tracks are paired in list order, stopping at the shorter list.
    if (!(copy->pi_MediaFlags & MF_NO_OWN_FILE)) {
        SampleInfo* t = FirstEntry<SampleInfo>(&copy->pi_SampleInfoList);
        for (SampleInfo* s = first; s && t; s = NextEntry(s), t = NextEntry(t)) {
            MarkPagesDirty(t, 0, int32_t(s->si_Size));
            CopySampleMem(s, t, 0, 0, s->si_Size, 1555);
        }
    }
    GetViewServices().ResetTrackObjectStates(copy);
    CopyProjektSettings(copy, p);
    CopyRangesInRange(p, copy, 0, p->pi_Size);
    CopyMarkersInRange(p, copy, 0, p->pi_Size);
    copy->RangeInfo.ri_Left = p->RangeInfo.ri_Left;
    // This name moves to the new folder but keeps its file part, while the two names after it are
    // taken over unchanged.
    CopyTextField(copy->pi_OriginalFileNameForHDP, MODEL_NAME_LEN,
                  JoinPathString(folder.c_str(), GetFileNameString(p->pi_OriginalFileNameForHDP).c_str()).c_str());
    CopyTextField(copy->pi_SourceFileName, MODEL_NAME_LEN, p->pi_SourceFileName);
    CopyTextField(copy->pi_InitialFileName, MODEL_NAME_LEN, p->pi_InitialFileName);
    MoveReferencedFile(first, copy, folder);
    WriteAllPagesForProject(copy);
    (void)SaveWaveProjektHeader(copy);
    // The objects must be switched before p is closed, or they would still refer to a closed
    // project.
    ReplaceSourceProjekt(p, copy, 0);
    copy->pi_Flags |= PI_FLAG_KEEP_FILES;
    CloseProjekt(p);
    if (out)
        *out = copy;
    return 1;
}
