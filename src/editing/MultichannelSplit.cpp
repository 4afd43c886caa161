/*
 * Cuts a wave file of two or more channels into stereo wave projects, plus a mono one for an odd
 * channel left over. SplitMultichannelWave parses the format, has CreateChannelPairProjects make
 * the whole set of projects, and only then copies the audio block by block, picking each project's
 * bytes out of every frame. The file position is shared state: FindRiffChunk leaves it at the
 * chunk's body, and the caller reads or measures from there.
 */
#include "editing/MultichannelSplit.h"

#include "editing/WaveProjektSize.h"

#include "audio/SampleBase.h"
#include "audio/SamplePages.h"
#include "audio/VPointer.h"
#include "core/File.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"
#include "core/UiSink.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Holds one block of a pair: 131072 / 4 = 32768 frames at 16 bits, 131072 / 6 = 21845 frames at 24
// bits.
constexpr int32_t kTransferBytes = 131072;
constexpr int kMaxChunks = 10000;

uint32_t Le32(const uint8_t* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
uint64_t Le64(const uint8_t* b) { return uint64_t(Le32(b)) | uint64_t(Le32(b + 4)) << 32; }

struct WaveFormat {
    uint16_t tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
};

// Base Song with count 3 gives Song_01.WAV to Song_03.WAV, with count 1 plain Song.WAV. A path
// equal to the source but for case gets _import, since the source is still being read while the
// new files are written.
std::string PairPath(const char* folder, const char* base, int32_t index, int32_t count, const char* source)
{
    char name[MODEL_NAME_LEN];
    if (count > 1)
        std::snprintf(name, sizeof name, "%s_%02d.WAV", base, int(index + 1));
    else
        std::snprintf(name, sizeof name, "%s.WAV", base);
    std::string path = WithTrailingSlash(folder) + name;
    if (strcasecmp(path.c_str(), source) == 0)
        path = PathWithoutExtension(path) + "_import.WAV";
    return path;
}

} // namespace

// Walks from behind the 12 bytes of RIFF header on each call, so calls may ask for chunks in any
// order. With stopAtData a chunk that lies behind the audio data counts as not found.
bool FindRiffChunk(std::FILE* file, const char* id, int64_t* size, bool stopAtData)
{
    if (!file || std::fseek(file, 12, SEEK_SET) != 0)
        return false;
    int64_t ds64Data = -1;
    for (int i = 0; i < kMaxChunks; ++i) {
        uint8_t header[8];
        if (std::fread(header, 1, 8, file) != 8)
            return false;
        int64_t chunk = Le32(header + 4);
        const bool isData = std::memcmp(header, "data", 4) == 0;
        if (std::memcmp(header, id, 4) == 0) {
            // 0xFFFFFFFF is RF64's mark that the real size stands in ds64. Without a ds64 before
            // it the mark itself is returned, and the caller has to bound it.
            if (size)
                *size = isData && ds64Data >= 0 && chunk == 0xFFFFFFFF ? ds64Data : chunk;
            return true;
        }
        if (isData) {
            if (stopAtData)
                return false;
            if (chunk == 0xFFFFFFFF) {
                if (ds64Data < 0)
                    return false;
                chunk = ds64Data;
            }
        } else if (std::memcmp(header, "ds64", 4) == 0) {
            const long at = std::ftell(file);
            uint8_t body[28];
            // The data size stands at offset 8, after the 8-byte RIFF size. The position is put
            // back afterwards, so that the skip below counts from the body's start.
            if (std::fread(body, 1, std::min<int64_t>(chunk, 28), file) == 28)
                ds64Data = int64_t(Le64(body + 8));
            std::fseek(file, at, SEEK_SET);
        }
        // RIFF pads a chunk of odd size with one byte.
        if (std::fseek(file, long(chunk + (chunk & 1)), SEEK_CUR) != 0)
            return false;
    }
    return false;
}

// Makes the files from firstIndex on, so that two calls can share one numbering; the overwrite
// question and the disk check run for the set's first file alone. A count of 0 succeeds and makes
// nothing.
bool CreateChannelPairProjects(int32_t count, const char* folder, const char* source, std::vector<ProjektInfo*>& out,
                               const char* baseName, int64_t frames, int32_t bits, int32_t rate, int layout,
                               int32_t firstIndex, int32_t fileCount)
{
    if (layout != 1 && layout != 2)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const std::string path = PairPath(folder, baseName, firstIndex + i, fileCount, source);
        if (firstIndex + i == 0 && FileExists(path.c_str())) {
            char text[MODEL_NAME_LEN + 128];
            std::snprintf(text, sizeof text, LoadResString(1642), path.c_str());
            if (AskTwoButtons(text, 1643, 1583, MB_ICONQUESTION) != 1)
                return false;
        }
        const std::string name = GetFileNameString(SetFileExtensionString(path.c_str(), ".HDP").c_str());
        const std::string dir = GetDirectoryString(path.c_str());
        // Name and folder are entered as pointers into the two strings above, which have to live
        // until CreateProjekt has returned.
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.npp_TrackCount = 1;
        params.nsp_Length = int32_t(frames);
        params.nsp_Bits = bits;
        params.npp_SampleRate = rate;
        params.nsp_MediaFlags = layout == 1 ? 0x62 : 0xA2;
        params.npp_Tempo = 120.0;
        params.npp_TicksPerQuarter = 384;
        params.npp_Name = name.c_str();
        params.npp_Folder = dir.c_str();
        if (firstIndex + i == 0) {
            // Checks the room for the whole set at once: this copy has one track for each file,
            // while the project itself gets one.
            NewProjektParams all = params;
            all.npp_TrackCount = fileCount;
            if (!CheckDiskSpaceForSample(nullptr, &all))
                return false;
        }
        if (ProjektInfo* p = CreateProjekt(&params, 4))
            out.push_back(p);
    }
    return true;
}

int SplitMultichannelWave(std::vector<ProjektInfo*>& projects, const char* source, const char* target)
{
    std::FILE* file = source ? std::fopen(ToNativePath(source).c_str(), "rb") : nullptr;
    if (!file)
        return 0;
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{file};
    int64_t formatSize = 0;
    if (!FindRiffChunk(file, "fmt ", &formatSize, true) || formatSize < 16)
        return 0;
    // The extensible format's 40 bytes when the chunk has them.
    uint8_t raw[40] = {};
    const size_t wanted = formatSize >= 40 ? 40 : 16;
    if (std::fread(raw, 1, wanted, file) != wanted)
        return 0;
    WaveFormat f;
    f.tag = uint16_t(raw[0] | raw[1] << 8);
    f.channels = uint16_t(raw[2] | raw[3] << 8);
    f.rate = Le32(raw + 4);
    f.bits = uint16_t(raw[14] | raw[15] << 8);
    // Comparing with INT32_MAX first keeps the cast from turning the rate negative.
    if ((f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) || f.channels < 1 || f.channels > 99 ||
        f.rate > uint32_t(INT32_MAX) || !IsSupportedSampleRate(int32_t(f.rate)))
        return 0;
    const int64_t bytesPerSample = f.bits / 8;
    const int64_t bytesPerFrame = bytesPerSample * f.channels;
    int64_t dataSize = 0;
    if (bytesPerFrame <= 0 || !FindRiffChunk(file, "data", &dataSize, false))
        return 0;
    const int64_t dataStart = std::ftell(file);
    // The file's own length bounds what its data chunk may claim.
    std::fseek(file, 0, SEEK_END);
    const int64_t fileSize = std::ftell(file);
    dataSize = std::clamp<int64_t>(dataSize, 0, std::max<int64_t>(0, fileSize - dataStart));
    const int64_t frames = dataSize / bytesPerFrame;
    // Pairs of channels; an odd last channel above two becomes a mono file.
    const int32_t pairs = f.channels / 2;
    // 5 channels give 2 pairs and 1 single, 6 give 3 and 0, 2 give 1 and 0.
    const int32_t singles = f.channels > 2 ? f.channels % 2 : 0;
    if (pairs == 0)
        return 0;
    const std::string base = NameWithoutExtension(GetFileNameString(source));
    const std::string folder = GetDirectoryString(target ? target : source);
    std::vector<ProjektInfo*> made;
    // Pairs have to come first, because the copy loop tells a pair from a single by its index in
    // made. 5 channels give _01 and _02 in stereo and _03 in mono.
    if (!CreateChannelPairProjects(pairs, folder.c_str(), source, made, base.c_str(), frames, f.bits, int32_t(f.rate),
                                   2, 0, pairs + singles) ||
        !CreateChannelPairProjects(singles, folder.c_str(), source, made, base.c_str(), frames, f.bits, int32_t(f.rate),
                                   1, pairs, pairs + singles))
        return 0;
    const int64_t framesPerBlock = kTransferBytes / (2 * bytesPerSample);
    std::vector<uint8_t> block(size_t(framesPerBlock * bytesPerFrame));
    std::vector<uint8_t> transfer(kTransferBytes);
    std::fseek(file, long(dataStart), SEEK_SET);
    StartGlobalProgressRes(0, frames, 1548, 0, 0, 0);
    for (int64_t done = 0; done < frames;) {
        const int64_t n = std::min(framesPerBlock, frames - done);
        if (std::fread(block.data(), size_t(bytesPerFrame), size_t(n), file) != size_t(n))
            break;
        for (size_t k = 0; k < made.size(); ++k) {
            const int64_t width = (int32_t(k) < pairs ? 2 : 1) * bytesPerSample;
            // Each earlier file took two channels, which holds for the single as well. With 5
            // channels at 16 bits a frame has 10 bytes: file 0 takes bytes 0 to 3, file 1 bytes 4
            // to 7, file 2 bytes 8 and 9.
            const int64_t offset = int64_t(k) * 2 * bytesPerSample;
            for (int64_t i = 0; i < n; ++i)
                std::memcpy(&transfer[size_t(i * width)], &block[size_t(i * bytesPerFrame + offset)], size_t(width));
            SampleInfo* s = FirstEntry<SampleInfo>(&made[k]->pi_SampleInfoList);
            WriteSampleData(s, transfer.data(), done * width, int32_t(n * width), true);
        }
        done += n;
        // A stop from here, like a read that falls short, only ends the copying; the projects are
        // still finished below and handed to the caller.
        if (UpdateProgress(done, false))
            break;
    }
    EndProgress();
    for (ProjektInfo* p : made) {
        CopyTextField(p->pi_SourceFileName, MODEL_NAME_LEN, source);
        SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
        (void)FinishWaveFile(p, s, -1);
        BuildSampleOverviews(s);
        (void)SaveWaveProjektHeader(p);
    }
    projects.insert(projects.end(), made.begin(), made.end());
    return 0;
}
