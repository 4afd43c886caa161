/*
 * Reads and writes the chunks of a RIFF file that carry everything but the audio: markers, loop
 * range, info texts, the pako block with tempo, key and colours, and the dspm markers.
 * WaveExtraData stands between file and project: the data overloads deal only with chunks, while
 * the project overloads fill it from, or spread it over, a ProjektInfo. Reading walks the chunks
 * in file order, so labels find only markers of an earlier cue chunk, the order the writer keeps.
 * The rest are tempo conversions, short read-only queries on a file and the handling of a
 * project's owned info strings.
 */
#include "audio/WaveFile.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "platform/mmio/RiffChunks.h"
#include "platform/win32/Errors.h"
#include "listeners/ModelServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

const FOURCC kInfoTextIds[INFO_TEXT_COUNT] = {
    mmioFOURCC('I', 'N', 'A', 'M'), mmioFOURCC('I', 'C', 'M', 'T'), mmioFOURCC('I', 'S', 'B', 'J'),
    mmioFOURCC('I', 'K', 'E', 'Y'), mmioFOURCC('I', 'S', 'F', 'T'), mmioFOURCC('I', 'E', 'N', 'G'),
    mmioFOURCC('I', 'T', 'C', 'H'), mmioFOURCC('I', 'C', 'O', 'P'), mmioFOURCC('I', 'A', 'R', 'T'),
};

namespace {

constexpr FOURCC kCue = mmioFOURCC('c', 'u', 'e', ' ');
constexpr FOURCC kSmpl = mmioFOURCC('s', 'm', 'p', 'l');
constexpr FOURCC kAdtl = mmioFOURCC('a', 'd', 't', 'l');
constexpr FOURCC kInfo = mmioFOURCC('I', 'N', 'F', 'O');
constexpr FOURCC kLabl = mmioFOURCC('l', 'a', 'b', 'l');
constexpr FOURCC kLtxt = mmioFOURCC('l', 't', 'x', 't');
constexpr FOURCC kPako = mmioFOURCC('p', 'a', 'k', 'o');
constexpr FOURCC kDspm = mmioFOURCC('d', 's', 'p', 'm');
constexpr FOURCC kPlst = mmioFOURCC('p', 'l', 's', 't');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');
constexpr int kTextCategory = 12;

// A fixed text field: at most size - 1 characters, always terminated.
void CopyField(char* target, int size, const char* source, int sourceSize)
{
    // Stops at a zero, at the source's size or one short of the target's, so the source needs no
    // terminator. The rest of the target is zeroed, which keeps leftover memory out of the written
    // file.
    int n = 0;
    while (n < size - 1 && n < sourceSize && source[n])
        ++n;
    std::memcpy(target, source, static_cast<size_t>(n));
    std::memset(target + n, 0, static_cast<size_t>(size - n));
}

// Reads the chunk's data (at most `limit` bytes, bounded by the chunk size);
// empty when the read fails.
std::vector<uint8_t> ReadChunkBytes(HMMIO file, const MMCKINFO& ck, uint32_t limit)
{
    // A damaged size can't make us allocate more than the file still holds.
    const LONGLONG here = mmioSeek64(file, 0, SEEK_CUR);
    // The file's size is found by going to its end, so the position has to be put back before the
    // read: callers stand at the chunk's data start.
    const LONGLONG end = mmioSeek64(file, 0, SEEK_END);
    mmioSeek64(file, here, SEEK_SET);
    uint32_t n = std::min<uint32_t>(ck.cksize, limit);
    if (here >= 0 && end >= here && static_cast<ULONGLONG>(end - here) < n) {
        TracePrintf("Wave file chunk %.4s claims %u bytes, the file holds %lld\n",
                    reinterpret_cast<const char*>(&ck.ckid), ck.cksize, static_cast<long long>(end - here));
        n = static_cast<uint32_t>(end - here);
    }
    std::vector<uint8_t> data(n);
    // A short read drops everything, so a failed read looks like an empty chunk; callers that care
    // compare with ck.cksize.
    if (n && mmioRead(file, data.data(), static_cast<LONG>(n)) != static_cast<LONG>(n))
        data.clear();
    return data;
}

// Text from an offset up to the first zero or the end of the data, so an unterminated chunk is
// fine. An offset at or past the end gives an empty string.
std::string TextOf(const std::vector<uint8_t>& data, size_t from = 0)
{
    if (from >= data.size())
        return {};
    const auto* begin = reinterpret_cast<const char*>(data.data() + from);
    const size_t n = data.size() - from;
    return std::string(begin, strnlen(begin, n));
}

// Accepts either of the two form types; functions that want just one of them call FindRiffForm
// themselves.
bool FindForm(HMMIO file, MMCKINFO* riff)
{
    return FindRiffForm(file, FOURCC_WAVE, riff) || FindRiffForm(file, FOURCC_QOWA, riff);
}

// Visits each chunk of a parent in file order; the visitor reads from the
// chunk's data start. A data chunk cut short is still visited.
template <class Visit>
void ForEachChunk(HMMIO file, const MMCKINFO& parent, Visit visit)
{
    // The inner visitor keeps answering true, so the walk can't be ended early from outside; a
    // visitor that has what it wants must ignore the remaining chunks itself.
    WalkChunks(
        file, parent,
        [&](const MMCKINFO& ck) {
            visit(ck);
            return true;
        },
        ChunkBounds::Lenient);
}

// Carries an mmio error out of the nested writing steps. It is thrown by Check and caught inside
// WriteWaveExtraChunks, so callers see a plain result code.
struct WriteFailure {
    MMRESULT error;
};

void Check(MMRESULT r)
{
    if (r != MMSYSERR_NOERROR)
        throw WriteFailure{r};
}

// Returns the address of the string pointer, not the string, so callers can free and replace the
// text in place. Null for an index outside 0 to 8.
char** InfoSlot(ProjektInfo* project, int index)
{
    switch (index) {
    case 0: return &project->pi_InfoName;
    case 1: return &project->pi_InfoComment;
    case 2: return &project->pi_InfoSubject;
    case 3: return &project->pi_InfoKeywords;
    case 4: return &project->pi_InfoSoftware;
    case 5: return &project->pi_InfoEngineer;
    case 6: return &project->pi_InfoTechnician;
    case 7: return &project->pi_InfoCopyright;
    case 8: return &project->pi_InfoArtist;
    default: return nullptr;
    }
}

} // namespace

// Also writes the name to the trace, so calling it just for the text leaves a log line. The
// returned string is a literal and must not be freed.
const char* MmioErrorName(MMRESULT error)
{
    const char* text = "MIOERROR: UNKNOWN";
    switch (error) {
    case MMIOERR_FILENOTFOUND: text = "MIOERROR: FILENOTFOUND"; break;
    case MMIOERR_OUTOFMEMORY: text = "MIOERROR: OUTOFMEMORY"; break;
    case MMIOERR_CANNOTOPEN: text = "MIOERROR: CANNOTOPEN"; break;
    case MMIOERR_CANNOTCLOSE: text = "MIOERROR: CANNOTCLOSE"; break;
    case MMIOERR_CANNOTREAD: text = "MIOERROR: CANNOTREAD"; break;
    case MMIOERR_CANNOTWRITE: text = "MIOERROR: CANNOTWRITE"; break;
    case MMIOERR_CANNOTSEEK: text = "MIOERROR: CANNOTSEEK"; break;
    case MMIOERR_CANNOTEXPAND: text = "MIOERROR: CANNOTEXPAND"; break;
    case MMIOERR_CHUNKNOTFOUND: text = "MIOERROR: CHUNKNOTFOUND"; break;
    case MMIOERR_UNBUFFERED: text = "MIOERROR: UNBUFFERED"; break;
    default: break;
    }
    TracePrintf("%s\n", text);
    return text;
}

// ---- PakoInfo ----

void ResetPakoInfoTail(PakoInfo* block)
{
    // These are the fields stored from byte 124 on. A chunk that ends before them leaves them
    // untouched, so clearing them first keeps values of an earlier block from showing through.
    if (!block)
        return;
    block->pako_TsAlgoInfo = 0;
    block->pako_BPM_Int_Patch_Ovx = 0;
    block->pako_BPM_Frc_Patch_Ovx = 0;
    std::memset(block->pako_Harmony_Patch_Ovx, 0, sizeof block->pako_Harmony_Patch_Ovx);
    block->pako_BPM_Int_Patch_Auto = 0;
    block->pako_BPM_Frc_Patch_Auto = 0;
}

// The byte layout is written out by hand so that it doesn't depend on the struct's padding.
// PakoInfoFromBytes must use the same offsets. The three 30-byte texts follow each other from 34,
// 64 and 94, which ends exactly at 124, where the tail begins.
void PakoInfoToBytes(const PakoInfo& b, uint8_t out[PAKO_INFO_SIZE])
{
    std::memset(out, 0, PAKO_INFO_SIZE);
    PutU32(out, 0, static_cast<uint32_t>(b.pako_Version));
    PutU32(out, 4, b.pako_BG);
    PutU32(out, 8, b.pako_FG);
    PutU32(out, 12, b.pako_TextColor);
    PutU32(out, 16, static_cast<uint32_t>(b.pako_BPM_Integer));
    PutU32(out, 20, static_cast<uint32_t>(b.pako_BPM_Fraction));
    PutU32(out, 24, static_cast<uint32_t>(b.pako_BarMeasures[0]));
    PutU32(out, 28, static_cast<uint32_t>(b.pako_BarMeasures[1]));
    // Stored as two bytes, low byte first, because the first text starts right after it at 34.
    out[32] = static_cast<uint8_t>(b.pako_IconNumber);
    out[33] = static_cast<uint8_t>(b.pako_IconNumber >> 8);
    CopyField(reinterpret_cast<char*>(out + 34), 30, b.pako_Harmony, 30);
    CopyField(reinterpret_cast<char*>(out + 64), 30, b.pako_InstGroup, 30);
    CopyField(reinterpret_cast<char*>(out + 94), 30, b.pako_InstSubGroup, 30);
    PutU32(out, 124, b.pako_TsAlgoInfo);
    PutU32(out, 128, static_cast<uint32_t>(b.pako_BPM_Int_Patch_Ovx));
    PutU32(out, 132, static_cast<uint32_t>(b.pako_BPM_Frc_Patch_Ovx));
    CopyField(reinterpret_cast<char*>(out + 136), 32, b.pako_Harmony_Patch_Ovx, 32);
    PutU32(out, 168, static_cast<uint32_t>(b.pako_BPM_Int_Patch_Auto));
    PutU32(out, 172, static_cast<uint32_t>(b.pako_BPM_Frc_Patch_Auto));
}

void PakoInfoFromBytes(PakoInfo& b, const uint8_t* data, int bytes)
{
    // Fields beyond what was read keep their values (the caller cleared the tail).
    uint8_t full[PAKO_INFO_SIZE];
    // The current values are laid out as bytes first and the chunk's bytes put over them. With a
    // 124-byte chunk, for example, the first 124 bytes come from the file and the tail from b.
    PakoInfoToBytes(b, full);
    if (bytes > 0) // an empty chunk has no data to copy
        std::memcpy(full, data, static_cast<size_t>(std::min(bytes, PAKO_INFO_SIZE)));
    b.pako_Version = static_cast<int32_t>(GetU32(full, 0));
    b.pako_BG = GetU32(full, 4);
    b.pako_FG = GetU32(full, 8);
    b.pako_TextColor = GetU32(full, 12);
    b.pako_BPM_Integer = static_cast<int32_t>(GetU32(full, 16));
    b.pako_BPM_Fraction = static_cast<int32_t>(GetU32(full, 20));
    b.pako_BarMeasures[0] = static_cast<int32_t>(GetU32(full, 24));
    b.pako_BarMeasures[1] = static_cast<int32_t>(GetU32(full, 28));
    b.pako_IconNumber = GetU16(full, 32);
    CopyField(b.pako_Harmony, 30, reinterpret_cast<const char*>(full + 34), 30);
    CopyField(b.pako_InstGroup, 30, reinterpret_cast<const char*>(full + 64), 30);
    CopyField(b.pako_InstSubGroup, 30, reinterpret_cast<const char*>(full + 94), 30);
    b.pako_TsAlgoInfo = GetU32(full, 124);
    b.pako_BPM_Int_Patch_Ovx = static_cast<int32_t>(GetU32(full, 128));
    b.pako_BPM_Frc_Patch_Ovx = static_cast<int32_t>(GetU32(full, 132));
    CopyField(b.pako_Harmony_Patch_Ovx, 32, reinterpret_cast<const char*>(full + 136), 32);
    b.pako_BPM_Int_Patch_Auto = static_cast<int32_t>(GetU32(full, 168));
    b.pako_BPM_Frc_Patch_Auto = static_cast<int32_t>(GetU32(full, 172));
}

void PakoInfoFromProject(PakoInfo& b, const ProjektInfo* project)
{
    // Zeroes the whole struct before the fields are taken over. The project's harmony text has its
    // own length, HARMONY_TEXT_LEN, and is cut to 29 characters here if longer.
    std::memset(&b, 0, sizeof b);
    const PakoBlock& p = project->pi_Pako;
    b.pako_Version = p.pako_Version;
    b.pako_BG = p.pako_BG;
    b.pako_FG = p.pako_FG;
    b.pako_TextColor = p.pako_TextColor;
    b.pako_BPM_Integer = p.pako_BPM_Integer;
    b.pako_BPM_Fraction = p.pako_BPM_Fraction;
    b.pako_BarMeasures[0] = p.pako_BarMeasures[0];
    b.pako_BarMeasures[1] = p.pako_BarMeasures[1];
    b.pako_IconNumber = p.pako_IconNumber;
    CopyField(b.pako_Harmony, 30, p.pako_Harmony, HARMONY_TEXT_LEN);
    CopyField(b.pako_InstGroup, 30, p.pako_InstGroup, 30);
    CopyField(b.pako_InstSubGroup, 30, p.pako_InstSubGroup, 30);
    CopyField(b.pako_Harmony_Patch_Ovx, 32, p.pako_Harmony_Patch_Ovx, 32);
    b.pako_TsAlgoInfo = static_cast<uint32_t>(p.pako_TsAlgoInfo);
    b.pako_BPM_Int_Patch_Ovx = p.pako_BPM_Int_Patch_Ovx;
    b.pako_BPM_Frc_Patch_Ovx = p.pako_BPM_Frc_Patch_Ovx;
    b.pako_BPM_Int_Patch_Auto = p.pako_BPM_Int_Patch_Auto;
    b.pako_BPM_Frc_Patch_Auto = p.pako_BPM_Frc_Patch_Auto;
}

// Copies the block field by field and leaves the rest of the project alone. pi_BarMeasures and the
// pi_Harmony fields aren't derived here; ApplyPakoInfo sets the latter.
void PakoInfoToProject(const PakoInfo& b, ProjektInfo* project)
{
    PakoBlock& p = project->pi_Pako;
    p.pako_Version = b.pako_Version;
    p.pako_BG = b.pako_BG;
    p.pako_FG = b.pako_FG;
    p.pako_TextColor = b.pako_TextColor;
    p.pako_BPM_Integer = b.pako_BPM_Integer;
    p.pako_BPM_Fraction = b.pako_BPM_Fraction;
    p.pako_BarMeasures[0] = b.pako_BarMeasures[0];
    p.pako_BarMeasures[1] = b.pako_BarMeasures[1];
    p.pako_IconNumber = b.pako_IconNumber;
    CopyField(p.pako_Harmony, HARMONY_TEXT_LEN, b.pako_Harmony, 30);
    CopyField(p.pako_InstGroup, 30, b.pako_InstGroup, 30);
    CopyField(p.pako_InstSubGroup, 30, b.pako_InstSubGroup, 30);
    CopyField(p.pako_Harmony_Patch_Ovx, 32, b.pako_Harmony_Patch_Ovx, 32);
    p.pako_TsAlgoInfo = static_cast<int32_t>(b.pako_TsAlgoInfo);
    p.pako_BPM_Int_Patch_Ovx = b.pako_BPM_Int_Patch_Ovx;
    p.pako_BPM_Frc_Patch_Ovx = b.pako_BPM_Frc_Patch_Ovx;
    p.pako_BPM_Int_Patch_Auto = b.pako_BPM_Int_Patch_Auto;
    p.pako_BPM_Frc_Patch_Auto = b.pako_BPM_Frc_Patch_Auto;
}

// ---- Tempo helpers ----

double FixedToTempo(int32_t integer, int32_t fraction)
{
    if (fraction == 0)
        return integer;
    return integer + fraction * 1e-8;
}

// Splits 128.5 into 128 and 50000000. The fraction is cut, not rounded, at the eighth decimal;
// being below 1, it stays under 100000000 and fits the 32-bit field.
void TempoToFixed(double tempo, int32_t* integer, int32_t* fraction)
{
    double whole = 0.0;
    const double frac = std::modf(tempo, &whole);
    *integer = static_cast<int32_t>(whole);
    *fraction = static_cast<int32_t>(frac * 100000000.0);
}

// Type 0 is the base tempo, 1 the Ovx patch and 2 the Auto patch. A null block or another type
// gives 0.0, which GetEffectiveSampleTempo takes as not set.
double GetSampleTempo(const PakoInfo* block, int type)
{
    if (!block)
        return 0.0;
    switch (type) {
    case 0: return FixedToTempo(block->pako_BPM_Integer, block->pako_BPM_Fraction);
    case 1: return FixedToTempo(block->pako_BPM_Int_Patch_Ovx, block->pako_BPM_Frc_Patch_Ovx);
    case 2: return FixedToTempo(block->pako_BPM_Int_Patch_Auto, block->pako_BPM_Frc_Patch_Auto);
    default: return 0.0;
    }
}

bool HasValidSampleTempo(const PakoInfo* block, int type) { return block && IsValidTempo(GetSampleTempo(block, type)); }

double GetEffectiveSampleTempo(const ProjektInfo* project, double defaultTempo)
{
    if (!project)
        return defaultTempo;
    PakoInfo block;
    PakoInfoFromProject(block, project);
    // The patches go before the base tempo, Ovx first. With a base of 120, no Ovx patch and an
    // Auto patch of 60, the answer is 60; the default is used only if none is above zero.
    for (int type : {1, 2, 0}) {
        const double t = GetSampleTempo(&block, type);
        if (t > 0.0)
            return t;
    }
    return defaultTempo;
}

// Changes only the base tempo. With keepPatch, a valid patch tempo of either kind makes it refuse,
// and false tells the caller that the block is unchanged and needn't be stored.
bool SetSampleTempo(PakoInfo* block, double tempo, bool keepPatch)
{
    if (!block)
        return false;
    if (keepPatch && (HasValidSampleTempo(block, 1) || HasValidSampleTempo(block, 2)))
        return false;
    TempoToFixed(tempo, &block->pako_BPM_Integer, &block->pako_BPM_Fraction);
    return true;
}

bool SetSampleTempoFloat(PakoInfo* block, float tempo, bool keepPatch)
{
    return SetSampleTempo(block, static_cast<double>(tempo), keepPatch);
}

// Copies the two parts as they are, without going through double, so the patch equals the base
// tempo exactly.
bool CopyTempoToAutoPatch(PakoInfo* block)
{
    if (!block)
        return false;
    block->pako_BPM_Int_Patch_Auto = block->pako_BPM_Integer;
    block->pako_BPM_Frc_Patch_Auto = block->pako_BPM_Fraction;
    return true;
}

// ---- Writing ----

MMRESULT WriteWaveExtraChunks(const WaveExtraData& data, HMMIO file, bool markers)
{
    try {
        if (markers) {
            // A 36-byte sampler header followed by one 24-byte loop. The header is kept from the
            // project, but its loop count at 28 is set to 1 to match what is written.
            uint8_t smpl[36 + 24];
            std::memcpy(smpl, data.samplerHeader, 36);
            PutU32(smpl, 28, 1);
            std::memset(smpl + 36, 0, 24);
            PutU32(smpl, 36 + 8, static_cast<uint32_t>(data.rangeLeft));
            // A right edge of 0 means that no range end was set, so the loop then runs to
            // data.size.
            PutU32(smpl, 36 + 12, static_cast<uint32_t>(data.rangeRight ? data.rangeRight : data.size));
            Check(WriteChunk(file, kSmpl, smpl, sizeof smpl));

            std::vector<uint8_t> cue(4 + 24 * data.markers.size(), 0);
            PutU32(cue.data(), 0, static_cast<uint32_t>(data.markers.size()));
            for (size_t i = 0; i < data.markers.size(); ++i) {
                uint8_t* p = cue.data() + 4 + 24 * i;
                // Ids are the positions in the vector, not the markers' cueId fields. The labels
                // below use the same numbers, and that is what ties a name to its marker.
                PutU32(p, 0, static_cast<uint32_t>(i));
                PutU32(p, 4, static_cast<uint32_t>(data.markers[i].position));
                PutU32(p, 20, static_cast<uint32_t>(data.markers[i].position));
            }
            Check(WriteChunk(file, kCue, cue.data(), static_cast<LONG>(cue.size())));

            // The label list comes after the cue chunk because the reader attaches names only to
            // markers it already has.
            MMCKINFO list;
            Check(BeginListChunk(file, &list, kAdtl));
            for (size_t i = 0; i < data.markers.size(); ++i) {
                // Cue id, text and closing zero: "Intro" takes 4 + 5 + 1 = 10 bytes.
                std::vector<uint8_t> labl(4 + data.markers[i].name.size() + 1, 0);
                PutU32(labl.data(), 0, static_cast<uint32_t>(i));
                std::memcpy(labl.data() + 4, data.markers[i].name.data(), data.markers[i].name.size());
                Check(WriteChunk(file, kLabl, labl.data(), static_cast<LONG>(labl.size())));
            }
            // Ascending out of a chunk being created writes its final size into the header, so a
            // list without this step would stay unreadable.
            Check(mmioAscend(file, &list, 0));
        }

        MMCKINFO list;
        Check(BeginListChunk(file, &list, kInfo));
        for (int i = 0; i < INFO_TEXT_COUNT; ++i) {
            // Empty texts get no chunk, though the list itself is written even if all are empty.
            if (data.texts[i].empty())
                continue;
            Check(
                WriteChunk(file, kInfoTextIds[i], data.texts[i].c_str(), static_cast<LONG>(data.texts[i].size() + 1)));
        }
        Check(mmioAscend(file, &list, 0));

        PakoInfo pako = data.pako;
        // The bar measures are taken from their own field of data and replace those in the pako
        // block; the change is made on a copy.
        pako.pako_BarMeasures[0] = data.barMeasures[0];
        pako.pako_BarMeasures[1] = data.barMeasures[1];
        uint8_t bytes[PAKO_INFO_SIZE];
        PakoInfoToBytes(pako, bytes);
        Check(WriteChunk(file, kPako, bytes, sizeof bytes));

        std::vector<BeatMarkerValue> kept;
        // Entries with the top status bit set are left out of the file, so the count has to come
        // from kept and not from data.dspMarkers.
        for (const BeatMarkerValue& m : data.dspMarkers)
            if (!(m.status & 0x80000000u))
                kept.push_back(m);
        std::vector<uint8_t> dspm(8 + 8 * kept.size());
        // The first two bytes hold 1, the next two the entry size 8, low byte first, then comes
        // the count. ReadDspMarkerChunk steps by that entry size. Three entries give 8 + 3 * 8 =
        // 32 bytes.
        dspm[0] = 1;
        dspm[1] = 0;
        dspm[2] = 8;
        dspm[3] = 0;
        PutU32(dspm.data(), 4, static_cast<uint32_t>(kept.size()));
        for (size_t i = 0; i < kept.size(); ++i) {
            PutU32(dspm.data(), 8 + 8 * i, kept[i].status);
            PutU32(dspm.data(), 12 + 8 * i, kept[i].position);
        }
        Check(WriteChunk(file, kDspm, dspm.data(), static_cast<LONG>(dspm.size())));
    } catch (const WriteFailure& failure) {
        // Chunks written before the failure stay in the file; undoing them is up to the caller.
        MmioErrorName(failure.error);
        return failure.error;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT WriteWaveExtraChunks(ProjektInfo* project, HMMIO file, const char* /*path*/, bool markers)
{
    if (!project)
        return MMSYSERR_INVALPARAM;
    WaveExtraData data;
    if (markers) {
        int32_t cueId = 0;
        for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m)) {
            WaveMarker w;
            // The number is also stored in the project's marker, so after a save with markers
            // FindMarkerByCueId finds it by the id in the file. Counting from 0 in list order
            // makes it equal to the index that the other overload writes.
            m->mle_CueId = cueId;
            w.cueId = cueId++;
            w.position = m->mle_StartSample;
            // The name field may fill its array without a closing zero, hence the bounded length.
            w.name.assign(m->mle_Name, strnlen(m->mle_Name, MARKER_NAME_LEN));
            data.markers.push_back(std::move(w));
        }
    }
    for (int i = 0; i < INFO_TEXT_COUNT; ++i) {
        char** slot = InfoSlot(project, i);
        if (slot && *slot)
            data.texts[i] = *slot;
    }
    PakoInfoFromProject(data.pako, project);
    std::memcpy(data.samplerHeader, project->pi_SamplerHeader, sizeof data.samplerHeader);
    data.rangeLeft = project->RangeInfo.ri_Left;
    data.rangeRight = project->RangeInfo.ri_Right;
    data.size = project->pi_Size;
    data.barMeasures[0] = project->pi_BarMeasures[0];
    data.barMeasures[1] = project->pi_BarMeasures[1];
    // The supplier of these markers is optional; without it an empty dspm chunk is written.
    if (const auto& get = GetModelServices().GetDspMarkers)
        get(project, data.dspMarkers);
    return WriteWaveExtraChunks(data, file, markers);
}

// ---- Reading ----

namespace {

// A count read from a chunk, cut to what the chunk can hold (traced).
uint32_t BoundedCount(const char* chunk, uint32_t count, size_t room)
{
    // For a cue chunk of 52 bytes there is room for (52 - 4) / 24 = 2 entries, so a count of 1000
    // is cut to 2 and the loops stay inside the data.
    if (count <= room)
        return count;
    TracePrintf("Wave file chunk %s counts %u entries, it holds %zu\n", chunk, count, room);
    return static_cast<uint32_t>(room);
}

void ReadDspMarkerChunk(HMMIO file, const MMCKINFO& ck, WaveExtraData& data)
{
    const std::vector<uint8_t> bytes = ReadChunkBytes(file, ck, ck.cksize);
    if (bytes.size() < 8)
        return;
    const uint32_t entrySize = GetU16(bytes.data(), 2);
    uint32_t count = GetU32(bytes.data(), 4);
    // A later dspm chunk replaces the earlier one. The flag is set even if no entry follows,
    // because an empty list is also an answer: it is handed to the project like a filled one.
    data.dspMarkers.clear();
    data.hasDspMarkers = true;
    if (entrySize == 0)
        return; // entries of no size carry nothing
    // The count can't promise more entries than the chunk holds.
    count = BoundedCount("dspm", count, (bytes.size() - 8) / entrySize);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + 8 + static_cast<size_t>(i) * entrySize; // larger entries: rest skipped
        // Entries shorter than 8 bytes are filled up with zeros, so a 4-byte entry gives a status
        // and position 0.
        uint8_t pair[8]{};
        std::memcpy(pair, p, std::min<uint32_t>(entrySize, 8));
        data.dspMarkers.push_back({GetU32(pair, 0), GetU32(pair, 4)});
    }
}

} // namespace

ChunkRead ReadWaveExtraChunks(WaveExtraData& data, HMMIO file)
{
    MMCKINFO riff;
    // NotMine here means that neither form was found, and data is still as the caller passed it.
    if (!FindForm(file, &riff))
        return ChunkRead::NotMine;
    ForEachChunk(file, riff, [&](const MMCKINFO& ck) {
        if (ck.ckid == kCue) {
            const std::vector<uint8_t> bytes = ReadChunkBytes(file, ck, ck.cksize);
            if (bytes.size() < 4)
                return;
            const uint32_t count = BoundedCount("cue ", GetU32(bytes.data(), 0), (bytes.size() - 4) / 24);
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* p = bytes.data() + 4 + 24 * i;
                WaveMarker m;
                m.cueId = static_cast<int32_t>(GetU32(p, 0));
                m.position = static_cast<int32_t>(GetU32(p, 4));
                // The id serves as the name until a label for it turns up further on in the file.
                m.name = std::to_string(m.cueId);
                data.markers.push_back(std::move(m));
            }
        } else if (ck.ckid == FOURCC_LIST && ck.fccType == kInfo) {
            ForEachChunk(file, ck, [&](const MMCKINFO& sub) {
                // An empty text chunk doesn't wipe a text read before it.
                if (sub.cksize == 0)
                    return;
                for (int i = 0; i < INFO_TEXT_COUNT; ++i)
                    if (sub.ckid == kInfoTextIds[i])
                        data.texts[i] = TextOf(ReadChunkBytes(file, sub, WAVE_TEXT_MAX));
            });
        } else if (ck.ckid == FOURCC_LIST && ck.fccType == kAdtl) {
            ForEachChunk(file, ck, [&](const MMCKINFO& sub) {
                if (sub.ckid != kLabl || sub.cksize < 4)
                    return; // ltxt and others carry nothing for us; a labl needs its cue id
                const std::vector<uint8_t> bytes = ReadChunkBytes(file, sub, WAVE_TEXT_MAX + 4);
                if (bytes.size() < 4)
                    return;
                const int32_t id = static_cast<int32_t>(GetU32(bytes.data(), 0));
                // Only the first marker with this id gets the name. Labels ahead of the cue chunk
                // find no marker and are lost.
                for (WaveMarker& m : data.markers)
                    if (m.cueId == id) {
                        // Cut to what the project's fixed name field can hold with its closing
                        // zero.
                        m.name = TextOf(bytes, 4).substr(0, MARKER_NAME_LEN - 1);
                        break;
                    }
            });
        } else if (ck.ckid == kPako) {
            ResetPakoInfoTail(&data.pako);
            const std::vector<uint8_t> bytes = ReadChunkBytes(file, ck, PAKO_INFO_SIZE);
            // A chunk that is really empty still counts as present, while one whose read failed
            // doesn't; the size in the header tells them apart.
            if (!bytes.empty() || ck.cksize == 0) {
                PakoInfoFromBytes(data.pako, bytes.data(), static_cast<int>(bytes.size()));
                data.hasPako = true;
            }
        } else if (ck.ckid == kSmpl) {
            const std::vector<uint8_t> bytes = ReadChunkBytes(file, ck, ck.cksize);
            if (bytes.size() < 36)
                return;
            std::memcpy(data.samplerHeader, bytes.data(), 36);
            const uint32_t loops = BoundedCount("smpl", GetU32(bytes.data(), 28), (bytes.size() - 36) / 24);
            // Each loop overwrites the one before, so the last in the chunk sets the range. With
            // no loops hasLoop stays as it was and the project keeps its range.
            for (uint32_t i = 0; i < loops; ++i) {
                const uint8_t* p = bytes.data() + 36 + 24 * i;
                data.rangeLeft = static_cast<int32_t>(GetU32(p, 8));
                data.rangeRight = static_cast<int32_t>(GetU32(p, 12));
                data.hasLoop = true;
            }
        } else if (ck.ckid == kDspm) {
            ReadDspMarkerChunk(file, ck, data);
        }
        // plst and everything else: skipped by the ascend.
    });
    return ChunkRead::Applied;
}

// Works on its own copy of the block, adjusts the tempo fields, stores the block in the project
// and then derives the key fields from the harmony text and the file name.
void ApplyPakoInfo(ProjektInfo* project, PakoInfo block, const char* path)
{
    const double t = GetSampleTempo(&block, 0);
    const double p = GetSampleTempo(&block, 1);
    const double a = GetSampleTempo(&block, 2);
    // A base tempo with no Ovx patch is taken over as that patch, unless the Auto patch says the
    // same. Base 120 and Auto 60 become Ovx 120 with Auto cleared; base 120 and Auto 120 stay as
    // they are.
    if (IsValidTempo(t) && !IsValidTempo(p) && (!IsValidTempo(a) || std::fabs(a - t) >= 1e-6)) {
        block.pako_BPM_Int_Patch_Ovx = block.pako_BPM_Integer;
        block.pako_BPM_Frc_Patch_Ovx = block.pako_BPM_Fraction;
        CopyField(block.pako_Harmony_Patch_Ovx, 32, block.pako_Harmony, 30);
        if (IsValidTempo(a)) {
            block.pako_BPM_Int_Patch_Auto = 0;
            block.pako_BPM_Frc_Patch_Auto = 0;
        }
    }
    PakoInfoToProject(block, project);
    // Only a single-letter harmony names a key here; with any other text the key fields keep what
    // they had, -1 when called from ReadWaveExtraChunks.
    if (std::strlen(block.pako_Harmony) != 1)
        return;
    const char key = block.pako_Harmony[0];
    // A gives 0, G gives 6.
    project->pi_HarmonyKey = key - 'A';
    switch (key) {
    // Semitones from C for the letters listed: D lies two above it, G seven above, A three below.
    case 'A': project->pi_HarmonyShift = -3; break;
    case 'D': project->pi_HarmonyShift = 2; break;
    case 'E': project->pi_HarmonyShift = 4; break;
    case 'F': project->pi_HarmonyShift = 5; break;
    case 'G': project->pi_HarmonyShift = 7; break;
    default: project->pi_HarmonyShift = 0; break;
    }
    if (!path)
        return;
    std::string name(path);
    // The directory goes first, so that a dot in a folder name isn't mistaken for the start of the
    // extension.
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    if (name.empty())
        return;
    // The last character before the extension picks the variant: "loop3.wav" gives 2, and so does
    // "loopc.wav". Other endings leave the field alone.
    const char last = name.back();
    if (last >= '0' && last <= '9')
        project->pi_HarmonyVariant = last - '0' - 1;
    else if (last >= 'a' && last <= 'g')
        project->pi_HarmonyVariant = last - 'a';
}

ChunkRead ReadWaveExtraChunks(ProjektInfo* project, HMMIO file, const char* path)
{
    if (!project)
        return ChunkRead::NotMine;
    // These defaults are set before the file is looked at, so they hold even if it turns out not
    // to be of a known form. They also have to precede PakoInfoFromProject, which carries them
    // into the block as the values for whatever a short chunk leaves out.
    project->pi_Pako.pako_BG = 0xFFFFFFFF;
    project->pi_Pako.pako_FG = 0xFFFFFFFF;
    project->pi_Pako.pako_TextColor = 0xFFFFFFFFu;
    project->pi_HarmonyKey = -1;
    project->pi_HarmonyVariant = -1;

    WaveExtraData data;
    PakoInfoFromProject(data.pako, project);
    if (ReadWaveExtraChunks(data, file) == ChunkRead::NotMine)
        return ChunkRead::NotMine;
    if (GetModelServices().NewMarker)
        for (const WaveMarker& m : data.markers)
            GetModelServices().NewMarker(project, m.position, m.name.c_str());
    for (int i = 0; i < INFO_TEXT_COUNT; ++i) {
        if (data.texts[i].empty())
            continue;
        if (char** slot = InfoSlot(project, i)) {
            // DupStringMem overwrites the pointer without freeing, so the old text has to go
            // first. Slots with no text in the file keep theirs.
            FreeInfoText(slot);
            DupStringMem(slot, data.texts[i].c_str());
        }
    }
    if (data.hasPako) {
        ApplyPakoInfo(project, data.pako, path);
        project->pi_Flags |= 0x800000;
    }
    // Each part is applied only if its chunk was found, so a file without it leaves the project's
    // own values in place.
    if (data.hasLoop) {
        project->RangeInfo.ri_Left = data.rangeLeft;
        project->RangeInfo.ri_Right = data.rangeRight;
    }
    if (data.hasDspMarkers)
        GetModelServices().SetDspMarkers(project, data.dspMarkers);
    return ChunkRead::Applied;
}

// Fills block from the file and tells how complete that was: Applied for a full read, Damaged when
// fewer bytes came than the chunk promises, NotMine without such a chunk.
ChunkRead ReadPakoChunk(HMMIO file, const char* /*path*/, PakoInfo* block)
{
    MMCKINFO riff;
    if (!block || !FindForm(file, &riff))
        return ChunkRead::NotMine;
    // Every pako chunk is read; the last one decides.
    ChunkRead result = ChunkRead::NotMine;
    ForEachChunk(file, riff, [&](const MMCKINFO& ck) {
        if (ck.ckid != kPako)
            return;
        ResetPakoInfoTail(block);
        // A chunk shorter than the full block is complete in its own right: with cksize 124, 124
        // bytes are wanted and the tail stays cleared.
        const uint32_t wanted = std::min<uint32_t>(ck.cksize, PAKO_INFO_SIZE);
        const std::vector<uint8_t> bytes = ReadChunkBytes(file, ck, PAKO_INFO_SIZE);
        PakoInfoFromBytes(*block, bytes.data(), static_cast<int>(bytes.size()));
        result = bytes.size() == wanted ? ChunkRead::Applied : ChunkRead::Damaged;
    });
    return result;
}

// -1.0 says that no usable pako chunk was found, which differs from a stored tempo of 0. The file
// stays open and remains the caller's.
double ReadFileTempoFromOpenFile(HMMIO file, const char* path)
{
    PakoInfo block{};
    if (!file || ReadPakoChunk(file, path, &block) != ChunkRead::Applied)
        return -1.0;
    return GetSampleTempo(&block, 0);
}

double ReadFileTempo(const char* path)
{
    HMMIO file = OpenFile(path, MMIO_READ, false);
    if (!file)
        return -1.0;
    const double tempo = ReadFileTempoFromOpenFile(file, path);
    CloseFile(file);
    return tempo;
}

// For a caller that walks the chunks itself: the file must stand at the start of this chunk's
// data. Data under 8 bytes leaves the project's markers as they are.
ChunkRead ReadDspMarkerChunk(ProjektInfo* project, HMMIO file, const MMCKINFO& chunk)
{
    if (!project || !file)
        return ChunkRead::NotMine;
    WaveExtraData data;
    ReadDspMarkerChunk(file, chunk, data);
    if (data.hasDspMarkers)
        GetModelServices().SetDspMarkers(project, data.dspMarkers);
    return ChunkRead::Applied;
}

ChunkRead ReadHdpDspMarkers(ProjektInfo* project, bool errorBox)
{
    if (!project)
        return ChunkRead::NotMine;
    const std::string name = project->pi_FileName;
    // Only names ending in ".hdp", in any case, are looked at; the length test comes first so that
    // the suffix isn't taken from before the start of the string.
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".hdp") != 0)
        return ChunkRead::NotMine;
    std::string path = project->pi_DirName;
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    path += name;
    HMMIO file = OpenFile(path.c_str(), MMIO_READ, errorBox);
    // Damaged means that a file of the right name couldn't be opened; NotMine below means that it
    // opened but held no dspm chunk.
    if (!file)
        return ChunkRead::Damaged;
    MMCKINFO riff;
    bool read = false;
    WaveExtraData data;
    if (FindForm(file, &riff)) {
        ForEachChunk(file, riff, [&](const MMCKINFO& ck) {
            if (ck.ckid == kDspm) {
                ReadDspMarkerChunk(file, ck, data);
                read = true;
            }
        });
    }
    CloseFile(file);
    if (read)
        GetModelServices().SetDspMarkers(project, data.dspMarkers);
    return read ? ChunkRead::Applied : ChunkRead::NotMine;
}

// Looks only at files of form FOURCC_QOWA. index counts from 0 among the chunks with this id, so 1
// gives the second; an empty string stands for a missing file, form or chunk as well as for an
// empty text.
std::string ReadProjectTextChunk(const char* path, FOURCC id, int index)
{
    HMMIO file = OpenFile(path, MMIO_READ, false);
    if (!file)
        return {};
    std::string text;
    MMCKINFO riff;
    if (FindRiffForm(file, FOURCC_QOWA, &riff)) {
        int seen = 0;
        bool done = false;
        ForEachChunk(file, riff, [&](const MMCKINFO& ck) {
            // The walk can't be stopped, so done makes the remaining visits cheap and protects the
            // text found.
            if (done || ck.ckid != id)
                return;
            if (seen++ == index) {
                text = TextOf(ReadChunkBytes(file, ck, ck.cksize));
                done = true;
            }
        });
    }
    CloseFile(file);
    return text;
}

// Collects texts for display without touching a project. A field whose chunk is missing keeps what
// the caller put in it.
ChunkRead ReadWaveFileInfo(WaveFileInfoTexts* info, HMMIO file, const char* /*path*/)
{
    MMCKINFO riff;
    if (!info || !file || !FindRiffForm(file, FOURCC_WAVE, &riff))
        return ChunkRead::NotMine;
    // Set by the fmt chunk and needed by the data chunk, so a length appears only if fmt comes
    // first, as it does in a regular wave file.
    uint32_t rate = 0;
    int channels = 0;
    int bytesPerSample = 0;
    ForEachChunk(file, riff, [&](const MMCKINFO& ck) {
        if (ck.ckid == kFmt) {
            const std::vector<uint8_t> fmt = ReadChunkBytes(file, ck, ck.cksize);
            // Bits per sample sit at offset 14, so fewer than 16 bytes don't hold the fields read
            // here.
            if (fmt.size() < 16)
                return;
            channels = GetU16(fmt.data(), 2);
            rate = GetU32(fmt.data(), 4);
            const int bits = GetU16(fmt.data(), 14);
            // The data chunk holds packed values: a 24-bit value takes three bytes.
            bytesPerSample = bits > 0 && bits <= 32 ? (bits + 7) / 8 : 0;
            char text[128];
            // The resource text is the format string, so both versions must take exactly two long
            // values, rate then bits.
            std::snprintf(text, sizeof text, LoadResString(channels == 2 ? 1939 : 1937), static_cast<long>(rate),
                          static_cast<long>(bits));
            info->format = text;
        } else if (ck.ckid == FOURCC_LIST && ck.fccType == kInfo) {
            ForEachChunk(file, ck, [&](const MMCKINFO& sub) {
                std::string* target = nullptr;
                if (sub.ckid == kInfoTextIds[0])
                    target = &info->name;
                else if (sub.ckid == kInfoTextIds[7])
                    target = &info->copyright;
                else if (sub.ckid == kInfoTextIds[4])
                    target = &info->software;
                else if (sub.ckid == kInfoTextIds[1])
                    target = &info->comment;
                if (target)
                    *target = TextOf(ReadChunkBytes(file, sub, WAVE_TEXT_MAX));
            });
        } else if (ck.ckid == kPako) {
            PakoInfo block{};
            const std::vector<uint8_t> bytes = ReadChunkBytes(file, ck, PAKO_INFO_SIZE);
            // After a failed read the block is still all zero, which shows as an empty harmony and
            // tempo "0".
            PakoInfoFromBytes(block, bytes.data(), static_cast<int>(bytes.size()));
            info->harmony = block.pako_Harmony;
            char text[64];
            std::snprintf(text, sizeof text, "%g", GetSampleTempo(&block, 0));
            info->tempo = text;
        } else if (ck.ckid == kData && channels > 0 && bytesPerSample > 0 && rate > 0) {
            // 1764000 bytes of 16-bit stereo are 1764000 / 2 / 2 = 441000 frames, at 44100 per
            // second "10.000 sec.". The size comes from the chunk header, not from the bytes
            // present.
            const double frames = static_cast<double>(ck.cksize) / channels / bytesPerSample;
            char text[64];
            std::snprintf(text, sizeof text, "%5.3f sec.", frames * 1000.0 / rate * 0.001);
            info->length = text;
        }
    });
    return ChunkRead::Applied;
}

// ---- Texts of a project ----

void FreeInfoText(char** text)
{
    if (!text || !*text)
        return;
    // The size given back is worked out from the text, so it matches the allocation only while the
    // string keeps its length: replace an info text, never shorten it in place.
    FreeMem(*text, static_cast<LONG>(std::strlen(*text) + 1), kTextCategory);
    *text = nullptr;
}

// Gives target a copy of its own, which FreeInfoText later frees. It doesn't free what target
// pointed to. If memory runs out the target stays unchanged, which after FreeInfoText means null.
void DupStringMem(char** target, const char* text)
{
    if (!target || !text)
        return;
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(AllocMem(static_cast<LONG>(n), kTextCategory));
    if (!copy)
        return;
    std::memcpy(copy, text, n);
    *target = copy;
}

// Texts missing in the source leave the target's as they are, so this merges and doesn't mirror.
// Target and source must be different projects, because the target's text is freed before the
// source's is copied.
void CopyInfoTexts(ProjektInfo* target, ProjektInfo* source)
{
    if (!target || !source)
        return;
    for (int i = 0; i < INFO_TEXT_COUNT; ++i) {
        char** from = InfoSlot(source, i);
        char** to = InfoSlot(target, i);
        if (!from || !to || !*from)
            continue;
        FreeInfoText(to);
        DupStringMem(to, *from);
    }
}

void SetupMixdownInfo(ProjektInfo* project, bool tempoFlag)
{
    if (!project)
        return;
    if (char** software = InfoSlot(project, 4)) {
        FreeInfoText(software);
        DupStringMem(software, "Created with Orvex tunelo");
    }
    if (char** name = InfoSlot(project, 0)) {
        FreeInfoText(name);
        DupStringMem(name, "Mix file");
    }
    if (tempoFlag) {
        PakoInfo block;
        PakoInfoFromProject(block, project);
        // keepPatch is true, so a project that already has a valid patch tempo keeps its whole
        // block and pi_BPM isn't stored.
        if (SetSampleTempo(&block, project->pi_BPM, true))
            PakoInfoToProject(block, project);
    }
    // The colours of the first selected object's material.
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if ((o->ple_Flags & PLE_SELECTED) && o->ple_PI) {
                // The return ends both loops, so later selected objects don't count; with nothing
                // selected the project keeps its colours.
                project->pi_Pako.pako_FG = o->ple_PI->pi_Pako.pako_FG;
                project->pi_Pako.pako_BG = o->ple_PI->pi_Pako.pako_BG;
                return;
            }
}

// Returns the first match in list order. The ids are handed out anew by each save with markers, so
// one kept from before such a save may point to another marker.
MarkerListEntry* FindMarkerByCueId(ProjektInfo* project, int32_t id)
{
    if (!project)
        return nullptr;
    for (auto* m = FirstEntry<MarkerListEntry>(&project->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_CueId == id)
            return m;
    return nullptr;
}
