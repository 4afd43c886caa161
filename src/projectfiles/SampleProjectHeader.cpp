// The sample-project header of a ".HDP" file whose audio lives in a media
// file: enough of the project-file reader to open such a project through
// the loader until the full reader takes over (it installs its own).
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"

#include "import/CompressedAudio.h"
#include "import/FileInfoCache.h"
#include "import/FileKinds.h"
#include "import/WaveProjects.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "model/Projekt.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr FOURCC CK_SHDP_ID = mmioFOURCC('S', 'H', 'D', 'P');

// Assembles a little-endian 32-bit value byte by byte, so the offset needs no alignment. Each byte
// becomes unsigned before it is shifted, which keeps a top byte of 0x80 or more out of a signed
// shift. The bytes 44 AC 00 00 give 44100.
int32_t Word(const BYTE* b, int offset)
{
    return int32_t(uint32_t(b[offset]) | (uint32_t(b[offset + 1]) << 8) | (uint32_t(b[offset + 2]) << 16) |
                   (uint32_t(b[offset + 3]) << 24));
}

void PutWord(BYTE* b, int offset, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[offset + i] = BYTE(uint32_t(v) >> (8 * i));
}

std::string Text(const BYTE* b, int offset)
{
    // One byte more than the 260 copied, and zeroed, so a name that fills its whole field still
    // ends in a terminator. The caller must leave 260 readable bytes after the offset.
    char text[261] = {};
    std::memcpy(text, b + offset, 260);
    return text;
}

void CopyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

} // namespace

ProjektInfo* LoadSampleProjectHeaderFile(HMMIO file, const char* path, ProjektInfo* parent, DWORD loadFlags)
{
    if (!file || !path || mmioSeek(file, 0, SEEK_SET) != 0)
        return nullptr;
    MMCKINFO form{};
    form.fccType = mmioFOURCC('Q', 'O', 'W', 'A');
    if (mmioDescend(file, &form, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return nullptr;
    MMCKINFO ck{};
    ck.ckid = CK_SHDP_ID;
    if (mmioDescend(file, &ck, &form, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return nullptr;
    // The defaults go in before the read, because an older or shorter chunk overwrites only its
    // leading bytes. A chunk of 8 bytes would still leave one track and a rate of 44100, and the
    // fields without a default stay zero.
    BYTE h[SHDP_HEADER_SIZE] = {};
    PutWord(h, 0, 44100);
    PutWord(h, 8, 1);
    PutWord(h, 20, 9);
    PutWord(h, 24, 44100);
    // A chunk longer than the known header is read only up to the header's size; fewer bytes than
    // asked for fail the load.
    const LONG want = LONG(ck.cksize < DWORD(SHDP_HEADER_SIZE) ? ck.cksize : SHDP_HEADER_SIZE);
    if (mmioRead(file, h, want) != want)
        return nullptr;

    const std::string sampleFile = Text(h, SHDP_SAMPLE_NAME_OFFSET);
    const std::string original = Text(h, SHDP_ORIGINAL_NAME_OFFSET);
    const std::string source = Text(h, SHDP_SOURCE_NAME_OFFSET);
    std::string media;
    // The stored sample name wins if that file exists as written. The wave name derived from the
    // source is tried only when neither a sample name nor an original name is stored.
    if (!sampleFile.empty() && FileExists(sampleFile.c_str()))
        media = sampleFile;
    else if (sampleFile.empty() && !source.empty() && original.empty()) {
        char wave[MAX_PATH] = {};
        MakeWaveNameForMedia(wave, source.c_str());
        if (FileExists(wave))
            media = wave;
    }
    // A project moved together with its audio is found here: the stored folder is dropped and the
    // bare file name is looked up in the project's folder. With "D:\a\x.wav" gone and the project
    // in "E:\b", this tries "E:\b\x.wav".
    if (media.empty() && !sampleFile.empty()) {
        // Beside the project file.
        std::string beside = JoinPathString(GetDirectoryString(path).c_str(), GetFileNameString(sampleFile.c_str()).c_str());
        if (!FileExists(beside.c_str()))
            return nullptr;
        media = beside;
    }
    if (media.empty())
        return nullptr;

    // Only the masked bits of the stored flags are taken over. The two bits added hold by now,
    // since a media file has been found.
    const uint32_t flags = (uint32_t(Word(h, 28)) & 0x200000E0u) | MF_FILE | MF_EXISTS;
    IFI ifi{};
    int32_t length = Word(h, 0);
    // The 0x40000000 bit is tested in the stored word because the mask above does not let it
    // through. In this branch the length comes from the media's file info and replaces the
    // header's.
    if ((flags & MF_NO_OWN_FILE) && !(uint32_t(Word(h, 28)) & 0x40000000u)) {
        if (!PrepareCompressedAudioImport(media.c_str(), nullptr, nullptr, nullptr, loadFlags))
            return nullptr;
        if (!GetFileInfo(media.c_str(), &ifi)) {
            TracePrintf("%s(%ld) LoadRiffProjectfromFileBase - ERROR failed to get IFI for %s\n", __FILE__,
                        long(__LINE__), media.c_str());
            return nullptr;
        }
        length = ifi.ifi_Length;
    }
    int32_t bits = Word(h, 32);
    // The word at offset 12 overrides the one at 32 when it says 16: 32 and 16 give 16, while 24
    // and 24 stay 24. A zero that is left becomes 16 below.
    if (bits != 16 && Word(h, 12) == 16)
        bits = 16;
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    SplitPath(path, folder, name);
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_Bits = bits ? bits : 16;
    params.npp_TrackCount = Word(h, 8) > 0 ? Word(h, 8) : 1;
    params.nsp_Length = length;
    params.npp_SampleRate = Word(h, 24);
    params.nsp_MediaFlags = flags;
    CopyText(params.nsp_FileName, sizeof params.nsp_FileName, media.c_str());
    params.npp_Name = name;
    params.npp_Folder = folder;
    // The loader's flag bits are translated to CreateProjekt's own: 0x01 becomes 0x02 and 0x20
    // becomes 0x08, so 0x21 turns into 0x0A.
    uint32_t options = 0;
    if (loadFlags & 0x01)
        options |= 0x02;
    if (loadFlags & 0x20)
        options |= 0x08;
    (void)parent;
    ProjektInfo* p = CreateProjekt(&params, options);
    if (!p)
        return nullptr;
    p->pi_ViewCount = 1;
    p->pi_ActiveView = 0;
    SampleInfo* first = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    if (first && first->si_Extension) {
        CopyText(p->pi_OriginalFileNameForHDP, sizeof p->pi_OriginalFileNameForHDP, first->si_Extension->fsi_Name);
        // A source name that is itself a project file, or that no longer exists, is replaced by
        // the name held in the first sample's extension.
        if (HasExtension(source.c_str(), ".HDP") || !FileExists(source.c_str()))
            CopyText(p->pi_SourceFileName, sizeof p->pi_SourceFileName, p->pi_OriginalFileNameForHDP);
        else
            CopyText(p->pi_SourceFileName, sizeof p->pi_SourceFileName, source.c_str());
    } else
        CopyText(p->pi_SourceFileName, sizeof p->pi_SourceFileName, source.c_str());
    p->pi_UserNamed = 1;
    return p;
}

namespace {

ProjektInfo* LoadMovieFile(const char* path, int, int, char*, DWORD openFlags)
{
    // The error-display bit is cleared whatever the caller passes; the other open flags go through
    // unchanged.
    return LoadRiffProjectFromPath(path, openFlags & ~DWORD(LF_SHOW_ERRORS));
}

} // namespace

// The sample-project loader is set unconditionally, whereas the two slots below are filled only
// when empty, so a function installed there earlier keeps its place.
void InstallProjectLoaderServices()
{
    InstallWaveProjectServices();
    SetSampleProjectFileLoader(LoadSampleProjectHeaderFile);
    ProjectLoaderServices& services = GetProjectLoaderServices();
    if (!services.LoadProjectFileByType)
        services.LoadProjectFileByType = LoadMovieFile;
    ProjectReaderHooks& hooks = GetProjectReaderHooks();
    if (!hooks.LoadPhysicalFiles)
        hooks.LoadPhysicalFiles = LoadMovieMediaFiles;
}
