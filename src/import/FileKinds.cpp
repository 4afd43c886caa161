#include "import/FileKinds.h"

#include "import/ImportController.h"

#include "core/File.h"
#include "core/UiSink.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// One cached query; used by the user-interface thread only.
struct ImportQueryCache {
    std::string path;
    int result = 0;
    GUID module = GUID_NULL;
};
ImportQueryCache& Cache()
{
    static ImportQueryCache cache;
    return cache;
}

constexpr FOURCC kQOWA = mmioFOURCC('Q', 'O', 'W', 'A');

int ChunkKindCode(FOURCC id, bool withDisc)
{
    if (withDisc && id == mmioFOURCC('M', 'V', 'P', 'H'))
        return IFK_DISC_PROJECT;
    if (id == mmioFOURCC('S', 'O', 'B', 'J'))
        return IFK_OBJECT_FILE;
    if (id == mmioFOURCC('S', 'R', 'A', 'P'))
        return IFK_RANGE_PROJECT;
    if (id == mmioFOURCC('S', 'H', 'D', 'P'))
        return IFK_SAMPLE_PROJECT;
    if (id == mmioFOURCC('S', 'V', 'I', 'P'))
        return IFK_MOVIE_PROJECT;
    if (id == mmioFOURCC('S', '3', 'F', 'X'))
        return IFK_3D_EFFECT;
    if (id == mmioFOURCC('M', 'A', 'F', 'X') || id == mmioFOURCC('S', 'A', 'F', 'X'))
        return IFK_AUDIO_EFFECT;
    if (id == mmioFOURCC('S', 'I', 'F', 'X'))
        return IFK_IMAGE_EFFECT;
    if (id == mmioFOURCC('t', 'r', 'n', 's'))
        return IFK_TRANSITION;
    return 0;
}

// Walks the direct sub-chunks of the form QOWA; the first listed one decides.
FOURCC FirstKnownQowaChunk(HMMIO file, bool withDisc, bool withClipAndTitle)
{
    if (mmioSeek(file, 0, SEEK_SET) != 0)
        return 0;
    MMCKINFO form{};
    form.fccType = kQOWA;
    if (mmioDescend(file, &form, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return 0;
    MMCKINFO ck{};
    while (mmioDescend(file, &ck, &form, 0) == MMSYSERR_NOERROR) {
        FOURCC id = ck.ckid;
        if (ChunkKindCode(id, withDisc) ||
            (withClipAndTitle && (id == mmioFOURCC('S', 'C', 'F', 'X') || id == mmioFOURCC('S', 'T', 'F', 'X'))))
            return id;
        if (mmioAscend(file, &ck, 0) != MMSYSERR_NOERROR)
            break;
    }
    return 0;
}

bool EndsWithCaseBlind(const char* path, const char* tail)
{
    size_t n = std::strlen(path), m = std::strlen(tail);
    return n >= m && strcasecmp(path + n - m, tail) == 0;
}

// The wave walk shared by the identification and the format query: 0 on
// success; the format bytes (at most the buffer's size) and the data size.
int WalkWaveFile(HMMIO file, BYTE* format, DWORD formatSize, DWORD* dataSize, WORD* tag)
{
    if (mmioSeek(file, 0, SEEK_SET) != 0)
        return -1;
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return -1;
    MMCKINFO fmt{};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &fmt, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        ShowMessageId(1493, MB_OK);
        return -1;
    }
    // Only the fixed part of the format is needed here; a damaged size in
    // the file never decides how much is read.
    BYTE bytes[16] = {};
    LONG want = LONG(fmt.cksize < sizeof bytes ? fmt.cksize : sizeof bytes);
    if (fmt.cksize < 2 || mmioRead(file, bytes, want) != want) {
        ShowMessageId(1602, MB_OK);
        return -1;
    }
    if (format)
        std::memcpy(format, bytes, formatSize < DWORD(want) ? formatSize : DWORD(want));
    *tag = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
    if (*tag != 1 && *tag != 3 && *tag != 0xFFFE)
        return -2;
    mmioAscend(file, &fmt, 0);
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        ShowMessageId(1601, MB_OK);
        return -1;
    }
    if (data.cksize == 0) {
        ShowMessageId(1553, MB_OK);
        return -1;
    }
    if (dataSize)
        *dataSize = data.cksize;
    return 0;
}

} // namespace

int GetImportFileInfo(const char* path, const char*, int, GUID* info, DWORD flags)
{
    if (!path)
        return IFK_MISSING;
    ImportQueryCache& cache = Cache();
    bool cached = !(flags & IFI_NEXT_MODULE) && !cache.path.empty() && strcasecmp(cache.path.c_str(), path) == 0 &&
                  cache.result != IFK_MISSING;
    if (!cached) {
        // The path is cached before the controller is asked: a module whose
        // test asks for the same file's kind gets 0 instead of recursing.
        cache.path = path;
        cache.result = 0;
        iFileImportController* controller = GetImportController();
        if (!controller)
            return 0;
        cache.result = controller->FindModuleForFile(path, &cache.module, flags);
    }
    if (cache.result > 0 && info)
        *info = cache.module;
    return cache.result;
}

int GetImportFileInfoEx(const char* path, const char* sourceFile, int line, GUID* info, DWORD flags)
{
    return GetImportFileInfo(path, sourceFile, line, info, flags);
}

int GetImportFileInfoAt(const char* path, const char* sourceFile, int line, GUID* info)
{
    return GetImportFileInfo(path, sourceFile, line, info, 0);
}

int GetImportFileType(const char* path, const char* sourceFile, int line)
{
    return GetImportFileInfo(path, sourceFile, line, nullptr, 0);
}

int GetImportFileTypeEx(const char* path, const char* sourceFile, int line)
{
    return GetImportFileInfo(path, sourceFile, line, nullptr, 0);
}

int QueryImportFileInfo(const char* path, GUID* info)
{
    iFileImportController* controller = GetImportController();
    if (!controller)
        return 0;
    return controller->FindModuleForFile(path, info, IFI_QUICK);
}

int QueryImportFileType(const char* path) { return QueryImportFileInfo(path, nullptr); }

bool ImportModuleHasFlag8(REFGUID moduleId)
{
    iFileImportController* controller = GetImportController();
    DWORD caps = 0;
    if (!controller || FAILED(controller->GetModuleFlags(moduleId, nullptr, &caps)))
        return false;
    return (caps & 0x8) != 0;
}

void ClearImportFileInfoCache()
{
    ImportQueryCache& cache = Cache();
    cache.path.clear();
    cache.result = 0;
    cache.module = GUID_NULL;
}

FOURCC GetProjectFileChunkKind(const char* path)
{
    HMMIO file = OpenFile(path, MMIO_READ, true);
    if (!file)
        return 0;
    FOURCC id = FirstKnownQowaChunk(file, false, true);
    CloseFile(file);
    return id;
}

int IdentifyProjectFile(HMMIO file, const char* path)
{
    if (!file)
        return 0;
    FOURCC id = FirstKnownQowaChunk(file, true, false);
    if (id)
        return ChunkKindCode(id, true);
    if (mmioSeek(file, 0, SEEK_SET) == 0) {
        MMCKINFO form{};
        form.fccType = mmioFOURCC('A', 'U', 'F', 'X');
        if (mmioDescend(file, &form, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR)
            return IFK_AUDIO_EFFECT;
    }
    mmioSeek(file, 0, SEEK_SET);
    return path && EndsWithCaseBlind(path, ".DIP") ? IFK_DIP_UNKNOWN : 0;
}

int IdentifyWaveFile(HMMIO file, const char*)
{
    if (!file)
        return 0;
    WORD tag = 0;
    return WalkWaveFile(file, nullptr, 0, nullptr, &tag) == 0 ? IFK_WAVE : 0;
}

HRESULT HasWaveDataChunk(HMMIO file)
{
    if (!file || mmioSeek(file, 0, SEEK_SET) != 0)
        return E_FAIL;
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return E_FAIL;
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    return mmioDescend(file, &data, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR ? S_OK : E_FAIL;
}

HRESULT ReadWaveFormatAndDataSize(const char* path, BYTE format16[16], DWORD* dataSize)
{
    if (format16)
        std::memset(format16, 0, 16);
    HMMIO file = path ? OpenFile(path, MMIO_READ, false) : nullptr;
    if (!file)
        return E_INVALIDARG;
    struct Closer {
        HMMIO f;
        ~Closer() { CloseFile(f); }
    } closer{file};
    WORD tag = 0;
    DWORD size = 0;
    if (WalkWaveFile(file, format16, 16, &size, &tag) != 0)
        return E_INVALIDARG;
    if (dataSize)
        *dataSize = size;
    return S_OK;
}

HRESULT GetWaveFileInfo(const char* path, IFI* ifi)
{
    if (!ifi)
        return E_INVALIDARG;
    BYTE f[16];
    DWORD size = 0;
    HRESULT hr = ReadWaveFormatAndDataSize(path, f, &size);
    if (FAILED(hr))
        return hr;
    WORD channels = static_cast<WORD>(f[2] | (f[3] << 8));
    DWORD rate = DWORD(f[4]) | (DWORD(f[5]) << 8) | (DWORD(f[6]) << 16) | (DWORD(f[7]) << 24);
    WORD bits = static_cast<WORD>(f[14] | (f[15] << 8));
    ifi->ifi_FormatCode = IFK_WAVE;
    ifi->ifi_Bits = bits;
    ifi->ifi_Bytes = bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
    ifi->ifi_Mode = channels;
    ifi->ifi_Length = static_cast<int32_t>(size);
    ifi->ifi_Rate = static_cast<int32_t>(rate);
    ifi->ifi_MediaFlags = channels == 1 ? 0x60 : channels == 2 ? 0xA0 : 0x20;
    return S_OK;
}
