/*
 * Reads the comments of Ogg Vorbis files and decodes such files into 16-bit wave files. The
 * functions that take a file name open their own decoder through OpenOggFile, split each entry
 * with SplitOggComment and release the decoder with ov_clear, so texts that outlive the call are
 * copied first. The wave writer keeps its state in a WaveWriter and needs a fixed order:
 * CreateWaveFile, BeginDataChunk, WriteWaveData as often as needed, EndDataChunk,
 * WriteInfoAndPakoChunks, CloseWaveFile. ConvertOggToWave runs that order, and LoadOggAsSample
 * passes the finished wave file to a registered loader. That loader is the one piece of state
 * shared between calls, kept under a mutex.
 */
#include "import/OggComments.h"

#include "import/OGGReader.h"

#include "core/CompanyName.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/ResourceString.h"
#include "core/ServiceCall.h"
#include "core/UiSink.h"
#include "platform/mmio/RiffChunks.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ModelServices.h"

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <vector>

// WriteInfoAndPakoChunks hands PakoChunkRecord to the file as raw bytes, without converting its
// numbers, so a big-endian build would write them reversed.
static_assert(std::endian::native == std::endian::little, "the pako record is written as it lies in memory");

namespace {

constexpr int kCommentPartSize = 256; // name and value: up to 255 characters

// A key matches when its first (name length) characters equal the name.
bool KeyMatches(const char* key, const char* name) { return std::strncmp(key, name, std::strlen(name)) == 0; }

// Copies up to size - 1 bytes, never ending inside a UTF-8 sequence.
void CopyText(char* field, int size, const char* value)
{
    size_t n = std::strlen(value);
    // value[n] is the first byte that would be dropped. While it is a continuation byte (10xxxxxx)
    // the cut lies inside a character, so n steps back to that character's lead byte, which is
    // dropped too. With size 32 and a two-byte character at offsets 30 and 31, n goes from 31 to
    // 30 and bytes 0 to 29 are kept.
    if (n > size_t(size - 1)) {
        n = size_t(size - 1);
        while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(field, value, n);
    field[n] = 0;
}

// Leaves *out untouched when value does not start with a number, so callers keep their earlier
// value or default. Text after the digits is ignored: "120 bpm" gives 120.
bool ReadUnsigned(const char* value, DWORD* out)
{
    unsigned long v = 0;
    if (std::sscanf(value, "%lu", &v) != 1)
        return false;
    *out = static_cast<DWORD>(v);
    return true;
}

// Guards g_sampleLoader, which SetOggSampleLoader may replace while LoadOggAsSample reads it.
std::mutex g_servicesLock;
OggSampleLoader g_sampleLoader;

} // namespace

bool SplitOggComment(const char* comment, int length, char* name, int nameSize, char* value, int valueSize)
{
    if (!comment || length <= 0)
        return false;
    // The search is bounded by length, not by a terminating zero. The first "=" splits, so later
    // ones stay in the value: "TITLE=a=b" with length 9 gives nameLength 5 and valueLength 3,
    // hence "TITLE" and "a=b".
    const char* eq = static_cast<const char*>(std::memchr(comment, '=', length));
    if (!eq)
        return false;
    int nameLength = static_cast<int>(eq - comment);
    int valueLength = length - nameLength - 1;
    std::snprintf(name, nameSize, "%.*s", nameLength, comment);
    std::snprintf(value, valueSize, "%.*s", valueLength, eq + 1);
    return true;
}

void FillOggTagRecord(OggTagRecord* tag, char** comments, const int* lengths, int count)
{
    // Fields without a usable comment stay zero or empty, and WriteInfoAndPakoChunks relies on
    // that: a tempo of 0 means that none was given.
    std::memset(tag, 0, sizeof *tag);
    char name[kCommentPartSize], value[kCommentPartSize];
    for (int i = 0; i < count; ++i) {
        if (!SplitOggComment(comments[i], lengths[i], name, sizeof name, value, sizeof value))
            continue;
        // The comment's name may be shorter than the key, so the order of these tests decides: "D"
        // lands in date because DATE is tested before DESCRIPTION. Case matters, and a longer name
        // such as "TITLE2" matches nothing. When a key occurs twice, the later comment overwrites
        // the earlier one. Texts are cut to their field: date holds five characters, so
        // "2024-05-01" becomes "2024-".
        if (KeyMatches("TITLE", name))
            CopyText(tag->title, sizeof tag->title, value);
        else if (KeyMatches("ARTIST", name))
            CopyText(tag->artist, sizeof tag->artist, value);
        else if (KeyMatches("ALBUM", name))
            CopyText(tag->album, sizeof tag->album, value);
        else if (KeyMatches("DATE", name))
            CopyText(tag->date, sizeof tag->date, value);
        else if (KeyMatches("DESCRIPTION", name))
            CopyText(tag->description, sizeof tag->description, value);
        else if (KeyMatches("GENRE", name)) {
            char* end = nullptr;
            long n = std::strtol(value, &end, 10);
            // Only a value that starts with a number from 0 to 126 is taken. For a genre given as
            // a word, end stays at value and the field keeps what it had.
            if (end != value && n >= 0 && n < 127)
                tag->genre = static_cast<BYTE>(n);
        } else if (KeyMatches("StartOffset", name))
            ReadUnsigned(value, &tag->startOffset);
        else if (KeyMatches("FilelenSamples", name))
            ReadUnsigned(value, &tag->lengthSamples);
        else if (KeyMatches("FilelenMillies", name))
            ReadUnsigned(value, &tag->lengthMillis);
        else if (KeyMatches("InMarker", name))
            ReadUnsigned(value, &tag->inMarker);
        else if (KeyMatches("OutMarker", name))
            ReadUnsigned(value, &tag->outMarker);
        else if (KeyMatches("Tempo", name))
            tag->tempo = std::strtof(value, nullptr);
    }
}

// Names must match exactly here, including case, unlike the prefix test used for the media texts.
// A known key whose number cannot be read also returns 0 and leaves its field unchanged, so
// ReadOggMarkers does not count it as a value read.
int ParsePakoComment(PakoChunkRecord* r, const char* name, const char* value)
{
    if (!r || !name || !value)
        return 0;
    struct NumberKey {
        const char* key;
        DWORD PakoChunkRecord::*field;
    };
    // Member pointers do not depend on a particular record, so this table is built once and
    // applied to whichever record r points to.
    static const NumberKey numbers[] = {
        {"_ZQPAKO_Version", &PakoChunkRecord::pako_Version},
        {"_ZQPAKO_BG", &PakoChunkRecord::pako_BG},
        {"_ZQPAKO_FG", &PakoChunkRecord::pako_FG},
        {"_ZQPAKO_TextColor", &PakoChunkRecord::pako_TextColor},
        {"_ZQPAKO_BPMInt", &PakoChunkRecord::pako_BPM_Integer},
        {"_ZQPAKO_BPMFrc", &PakoChunkRecord::pako_BPM_Fraction},
        {"_ZQPAKO_TSAlgoInfo", &PakoChunkRecord::pako_TsAlgoInfo},
        {"_ZQPAKO_BPMIntPatchOvx", &PakoChunkRecord::pako_BPM_Int_Patch_Ovx},
        {"_ZQPAKO_BPMFrcPatchOvx", &PakoChunkRecord::pako_BPM_Frc_Patch_Ovx},
        {"_ZQPAKO_BPMIntPatchAuto", &PakoChunkRecord::pako_BPM_Int_Patch_Auto},
        {"_ZQPAKO_BPMFrcPatchAuto", &PakoChunkRecord::pako_BPM_Frc_Patch_Auto},
    };
    for (const NumberKey& k : numbers)
        if (std::strcmp(name, k.key) == 0)
            return ReadUnsigned(value, &(r->*k.field)) ? 1 : 0;
    DWORD n = 0;
    if (std::strcmp(name, "_ZQPAKO_TZ") == 0)
        return ReadUnsigned(value, &r->pako_BarMeasures[0]) ? 1 : 0;
    if (std::strcmp(name, "_ZQPAKO_TN") == 0)
        return ReadUnsigned(value, &r->pako_BarMeasures[1]) ? 1 : 0;
    // The field is a WORD while ReadUnsigned fills a DWORD, so the number goes through n and keeps
    // its low 16 bits: 65537 would be stored as 1.
    if (std::strcmp(name, "_ZQPAKO_IconNumber") == 0) {
        if (!ReadUnsigned(value, &n))
            return 0;
        r->pako_IconNumber = static_cast<WORD>(n);
        return 1;
    }
    struct TextKey {
        const char* key;
        char* field;
        int size;
    };
    // Not static, unlike the number table: the entries hold addresses inside the record of this
    // call.
    const TextKey texts[] = {
        {"_ZQPAKO_Harmony", r->pako_Harmony, sizeof r->pako_Harmony},
        {"_ZQPAKO_InstGroup", r->pako_InstGroup, sizeof r->pako_InstGroup},
        {"_ZQPAKO_InstSubGroup", r->pako_InstSubGroup, sizeof r->pako_InstSubGroup},
        {"_ZQPAKO_HarmonyPatchOvx", r->pako_HarmonyPatchOvx, sizeof r->pako_HarmonyPatchOvx},
    };
    for (const TextKey& k : texts) {
        if (std::strcmp(name, k.key) == 0) {
            CopyText(k.field, k.size, value);
            return 1;
        }
    }
    return 0;
}

// The name comparison is the prefix test of FillOggTagRecord, with key as the full name. Null
// means a null key, a size below 1, a file that does not open, no matching comment or no memory.
char* GetOggComment(const char* fileName, const char* key, int size)
{
    if (!key || size <= 0)
        return nullptr;
    OggVorbis_File vf;
    if (OpenOggFile(fileName, &vf) != 0)
        return nullptr;
    char* result = nullptr;
    // The comment block belongs to the decoder and is gone after ov_clear, hence the copy into a
    // separate buffer.
    vorbis_comment* vc = ov_comment(&vf, -1);
    char name[kCommentPartSize];
    std::vector<char> value(size_t(size) + 1);
    for (int i = 0; vc && i < vc->comments; ++i) {
        if (!SplitOggComment(vc->user_comments[i], vc->comment_lengths[i], name, sizeof name, value.data(), size))
            continue;
        if (!KeyMatches(key, name))
            continue;
        // Allocated at the first match and reused for later ones; the loop runs on, which is how
        // the last match wins. It has to be malloc because callers release the buffer with
        // std::free.
        if (!result)
            result = static_cast<char*>(std::malloc(size_t(size)));
        if (result)
            CopyText(result, size, value.data());
    }
    ov_clear(&vf);
    return result;
}

// These three return at most 31 bytes of text plus the terminating zero, and each call opens and
// closes the file again.
char* GetOggAlbum(const char* fileName) { return GetOggComment(fileName, "ALBUM", 32); }
char* GetOggTitle(const char* fileName) { return GetOggComment(fileName, "TITLE", 32); }
char* GetOggArtist(const char* fileName) { return GetOggComment(fileName, "ARTIST", 32); }

DWORD ApplyBeatMarkerStatusText(DWORD status, const char* text)
{
    // Read by hand: the word may be of any length (the text comes from the
    // file), and the number after it is up to four hexadecimal digits.
    if (!text)
        return status;
    const char* p = text;
    // The casts to unsigned char matter: the text may hold bytes above 127, and passing a negative
    // char to the ctype functions is undefined.
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* word = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* wordEnd = p;
    if (word == wordEnd || !std::isalpha(static_cast<unsigned char>(*word)))
        return status;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    DWORD number = 0;
    // The increment in the condition first steps over "$" and then over each digit. After four
    // digits the count ends the loop, so number never exceeds 0xFFFF.
    if (*p == '$')
        for (int digits = 0; digits < 4 && std::isxdigit(static_cast<unsigned char>(*++p)); ++digits)
            number = number * 16 + static_cast<DWORD>(std::isdigit(static_cast<unsigned char>(*p))
                                                          ? *p - '0'
                                                          : std::toupper(static_cast<unsigned char>(*p)) - 'A' + 10);
    // The mask clears bits 0 to 4, the five letter flags, and bits 12 to 27, the number, so
    // nothing of the old text remains; without "$" the number becomes 0. For "PB $1A", P gives
    // 0x8, B gives 0x4 and 0x1A shifted by 12 gives 0x1A000, so 0x1A00C is added to the kept bits.
    // Lower-case letters set no flag.
    status &= 0xF0000FE0u;
    for (const char* c = word; c < wordEnd; ++c) {
        switch (*c) {
        case 'P': status |= 0x8; break;
        case 'H': status |= 0x10; break;
        case 'T': status |= 0x1; break;
        case 'Q': status |= 0x2; break;
        case 'B': status |= 0x4; break;
        default: break;
        }
    }
    return status | (number & 0xFFFF) << 12;
}

// Creates markers while it walks the comments, but collects the arrangement values in record and
// applies them once at the end. A file with arrangement values and no markers therefore still
// changes the project, although the answer is NoMarkers.
OggMarkerRead ReadOggMarkers(ProjektInfo* project, const char* fileName)
{
    if (!project || !fileName)
        return OggMarkerRead::Unreadable;
    PakoChunkRecord record{};
    bool recordRead = false;
    DWORD version = 1;
    int created = 0;
    OggVorbis_File vf;
    if (OpenOggFile(fileName, &vf) != 0)
        return OggMarkerRead::Unreadable;
    vorbis_comment* vc = ov_comment(&vf, -1);
    char name[kCommentPartSize], value[kCommentPartSize];
    for (int i = 0; vc && i < vc->comments; ++i) {
        if (!SplitOggComment(vc->user_comments[i], vc->comment_lengths[i], name, sizeof name, value, sizeof value))
            continue;
        unsigned long index = 0;
        // The version applies to the marker comments that follow it, so it has to stand before
        // them in the file. Until then, or when its value is 0 or unreadable, the version stays as
        // it was, 1 at the start.
        if (strcasecmp(name, "_MarkerListVersion") == 0) {
            DWORD v = 0;
            if (ReadUnsigned(value, &v) && v > 0)
                version = v;
        } else if (strcasecmp(name, "_MarkerCount") == 0) {
            // read by the writer's counterpart only
        } else if (std::sscanf(name, "Marker%lu", &index) == 1) {
            // Version 2 holds a position and free text. For "44100 P $10", used is 5 and the text
            // handed on is "P $10"; only one separating blank is removed, further ones belong to
            // the text. Position 0 is accepted here.
            if (version == 2) {
                unsigned long position = 0;
                int used = 0;
                if (std::sscanf(value, "%lu%n", &position, &used) < 1)
                    continue;
                const char* text = value + used;
                if (*text == ' ')
                    ++text;
                if (GetModelServices().AddBeatMarker(project, DWORD(position), text))
                    ++created;
            } else {
                // Every other version holds a position and a type word, so "88200 BAR" gives type
                // 7 at 88200. Values with neither BAR nor QUAR, without a second word or with
                // position 0 create nothing.
                int type = strcasestr(value, "BAR") ? 7 : strcasestr(value, "QUAR") ? 8 : 0;
                if (!type)
                    continue;
                unsigned long position = 0;
                char word[kCommentPartSize];
                if (std::sscanf(value, "%lu %255s", &position, word) == 2 && position > 0 &&
                    GetModelServices().AddCursorMarker(project, type, DWORD(position)))
                    ++created;
            }
        } else if (ParsePakoComment(&record, name, value)) {
            recordRead = true;
        }
    }
    ov_clear(&vf);
    if (created > 0)
        GetModelServices().ClearTsAlgoBit(project);
    // Applied only when at least one key was read, so a file without such keys does not overwrite
    // the project's values with a zeroed record. Keys missing from the file are still passed as 0.
    if (recordRead)
        GetAudioEngineServices().ApplyPakoInfo(project, &record);
    return created > 0 ? OggMarkerRead::Created : OggMarkerRead::NoMarkers;
}

// ---- the wave writer ----------------------------------------------------------

MMRESULT CreateWaveFile(const char* name, const WAVEFORMATEX* format, WaveWriter* w)
{
    if (!w)
        return MMIOERR_CANNOTWRITE;
    // Cleared before the other arguments are checked, so after a failure ww_File is null: the
    // write steps then answer an error and CloseWaveFile has nothing to close.
    std::memset(w, 0, sizeof *w);
    if (!name || !format)
        return MMIOERR_CANNOTWRITE;
    std::snprintf(w->ww_Name, sizeof w->ww_Name, "%s", name);
    w->ww_File = OpenFile(name, MMIO_CREATE | MMIO_WRITE, true);
    MMRESULT r = w->ww_File ? MMSYSERR_NOERROR : MMIOERR_CANNOTOPEN;
    if (r == MMSYSERR_NOERROR)
        r = BeginRiffForm(w->ww_File, &w->ww_Riff, mmioFOURCC('W', 'A', 'V', 'E'));
    if (r == MMSYSERR_NOERROR) {
        // The cbSize extra bytes are read from directly behind the format's fixed part, so a
        // caller with a non-zero cbSize must pass a block that really holds them.
        DWORD size = WAVEFORMATEX_BYTES + format->cbSize;
        std::vector<BYTE> bytes(size);
        WriteWaveFormatBytes(*format, bytes.data());
        if (format->cbSize)
            std::memcpy(bytes.data() + WAVEFORMATEX_BYTES, reinterpret_cast<const BYTE*>(format) + WAVEFORMATEX_BYTES,
                        format->cbSize);
        r = BeginChunk(w->ww_File, &w->ww_Chunk, mmioFOURCC('f', 'm', 't', ' '));
        if (r == MMSYSERR_NOERROR && WriteToFile(w->ww_File, bytes.data(), LONG(size), name, true) != LONG(size))
            r = MMIOERR_CANNOTWRITE;
        // The "fmt " chunk must be closed here because ww_Chunk is used again for the data chunk.
        // The RIFF form stays open until CloseWaveFile.
        if (r == MMSYSERR_NOERROR)
            r = mmioAscend(w->ww_File, &w->ww_Chunk, 0);
    }
    if (r != MMSYSERR_NOERROR) {
        TracePrintf("ERROR: cannot create wavefile\n");
        if (w->ww_File)
            CloseFile(w->ww_File);
        w->ww_File = nullptr;
    }
    return r;
}

MMRESULT BeginDataChunk(WaveWriter* w)
{
    if (!w || !w->ww_File)
        return MMIOERR_CANNOTWRITE;
    return BeginChunk(w->ww_File, &w->ww_Chunk, mmioFOURCC('d', 'a', 't', 'a'));
}

MMRESULT WriteWaveData(WaveWriter* w, const void* data, DWORD count)
{
    // Zero bytes succeed before the writer is even looked at; otherwise a short write counts as a
    // failure.
    if (count == 0)
        return MMSYSERR_NOERROR;
    if (!w || !w->ww_File || !data)
        return MMIOERR_CANNOTWRITE;
    return WriteToFile(w->ww_File, data, LONG(count), w->ww_Name, true) == LONG(count) ? MMSYSERR_NOERROR
                                                                                       : MMIOERR_CANNOTWRITE;
}

MMRESULT EndDataChunk(WaveWriter* w)
{
    if (!w || !w->ww_File)
        return MMIOERR_CANNOTWRITE;
    return mmioAscend(w->ww_File, &w->ww_Chunk, 0);
}

// Call it after EndDataChunk, since the LIST and "pako" chunks lie beside the data chunk in the
// RIFF form. "pako" is written even without a tempo, then with only the version set.
MMRESULT WriteInfoAndPakoChunks(WaveWriter* w, const OggTagRecord* tag)
{
    if (!w || !w->ww_File || !tag)
        return MMIOERR_CANNOTWRITE;
    HMMIO f = w->ww_File;
    // The record's texts may fill their fields without a terminating zero.
    char title[33], description[33], artist[33];
    std::snprintf(title, sizeof title, "%.*s", 32, tag->title);
    std::snprintf(description, sizeof description, "%.*s", 32, tag->description);
    std::snprintf(artist, sizeof artist, "%.*s", 32, tag->artist);
    MMCKINFO list;
    MMRESULT r = BeginListChunk(f, &list, mmioFOURCC('I', 'N', 'F', 'O'));
    if (r == MMSYSERR_NOERROR)
        r = WriteStringChunk(f, mmioFOURCC('I', 'N', 'A', 'M'), title);
    if (r == MMSYSERR_NOERROR)
        r = WriteStringChunk(f, mmioFOURCC('I', 'C', 'M', 'T'), description);
    if (r == MMSYSERR_NOERROR && tag->tempo != 0.0f)
        r = WriteStringChunk(f, mmioFOURCC('I', 'C', 'O', 'P'), kCompanyCopyright);
    if (r == MMSYSERR_NOERROR)
        r = WriteStringChunk(f, mmioFOURCC('I', 'A', 'R', 'T'), artist);
    if (r == MMSYSERR_NOERROR)
        r = mmioAscend(f, &list, 0);
    if (r != MMSYSERR_NOERROR)
        return r;
    PakoChunkRecord pako{};
    pako.pako_Version = 1;
    // Splits the tempo into whole beats and a fraction in units of 1/100 000 000: 120.5 gives 120
    // and 50 000 000.
    if (tag->tempo != 0.0f) {
        double whole = static_cast<double>(static_cast<DWORD>(tag->tempo));
        pako.pako_BPM_Integer = static_cast<DWORD>(whole);
        pako.pako_BPM_Fraction = static_cast<DWORD>((double(tag->tempo) - whole) * 100000000.0);
    }
    return WriteChunk(f, mmioFOURCC('p', 'a', 'k', 'o'), &pako, sizeof pako);
}

void CloseWaveFile(WaveWriter* w)
{
    if (!w)
        return;
    if (w->ww_File) {
        // Leaving the form completes its size in the header, so it has to happen before the file
        // is closed. The final clearing makes a second call do nothing.
        mmioAscend(w->ww_File, &w->ww_Riff, 0);
        CloseFile(w->ww_File);
    }
    std::memset(w, 0, sizeof *w);
}

MMRESULT ConvertOggToWave(const char* target, const char* source, DWORD flags)
{
    OggVorbis_File vf;
    if (OpenOggFile(source, &vf) != 0)
        return MMIOERR_CANNOTOPEN;
    vorbis_info* vi = ov_info(&vf, -1);
    vorbis_comment* vc = ov_comment(&vf, -1);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    // The upper limit keeps nBlockAlign, two bytes per channel, well inside its WORD: 255 channels
    // give 510.
    if (!vi || vi->channels <= 0 || vi->channels > 255 || vi->rate <= 0) {
        ov_clear(&vf);
        return MMIOERR_INVALIDFILE;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(vi->channels);
    format.nSamplesPerSec = static_cast<DWORD>(vi->rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(vi->channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    WaveWriter writer;
    // Stays the answer unless every later step succeeds, so a stream without a positive sample
    // total also ends here, after the wave file has been created.
    MMRESULT result = MMIOERR_CANNOTWRITE;
    if (CreateWaveFile(target, &format, &writer) == MMSYSERR_NOERROR) {
        bool ok = total > 0 && BeginDataChunk(&writer) == MMSYSERR_NOERROR;
        bool progress = !(flags & OGG_CONVERT_NO_PROGRESS);
        // Size of the decoded data; progress counts blocks of 4096 bytes. Two channels with 44100
        // samples give 176400 bytes, or 43 steps.
        LONGLONG bytesToWrite = 16LL * vi->channels * (total > 0 ? total : 0) / 8;
        if (progress) {
            UiProgress p;
            p.title = LoadStringChecked(1556);
            p.total = static_cast<int>(bytesToWrite / 4096);
            p.cancellable = false;
            GetUiSink().ProgressBegin(p);
        }
        std::vector<char> buffer(65536);
        LONGLONG written = 0;
        int shown = 0;
        int firstSection = -1;
        while (ok) {
            int section = 0;
            // The arguments ask for little-endian, two-byte, signed samples, as a 16-bit PCM wave
            // file needs. One call may return far less than the buffer holds.
            long got = ov_read(&vf, buffer.data(), int(buffer.size()), 0, 2, 1, &section);
            if (got <= 0)
                break;
            // The header was written with the channels and rate known at the start, and a later
            // link may differ in both.
            if (firstSection < 0)
                firstSection = section;
            else if (section != firstSection)
                break; // a chained file ends at its first link
            ok = WriteWaveData(&writer, buffer.data(), DWORD(got)) == MMSYSERR_NOERROR;
            written += got;
            int step = static_cast<int>(written / 4096);
            if (progress && step != shown) {
                GetUiSink().ProgressStep(step - shown);
                shown = step;
            }
        }
        if (progress)
            GetUiSink().ProgressEnd();
        // EndDataChunk stands before "&& ok" so that the chunk is closed even after a failed
        // write.
        if (total > 0)
            ok = EndDataChunk(&writer) == MMSYSERR_NOERROR && ok;
        if (ok) {
            if (vc && vc->comments > 0) {
                OggTagRecord tag;
                FillOggTagRecord(&tag, vc->user_comments, vc->comment_lengths, vc->comments);
                ok = WriteInfoAndPakoChunks(&writer, &tag) == MMSYSERR_NOERROR;
            }
            if (ok)
                result = MMSYSERR_NOERROR;
        }
        CloseWaveFile(&writer);
    }
    ov_clear(&vf);
    return result;
}

void SetOggSampleLoader(const OggSampleLoader& loader)
{
    std::lock_guard<std::mutex> lock(g_servicesLock);
    g_sampleLoader = loader;
}

ProjektInfo* LoadOggAsSample(const char* source, const char* target, DWORD flags)
{
    if (!source || !target)
        return nullptr;
    std::string wave = target;
    size_t slash = wave.find_last_of("/\\");
    size_t dot = wave.find_last_of('.');
    // A dot counts as an extension only behind the last slash: "my.songs/take1" becomes
    // "my.songs/take1.WAV", while "take1.ogg" becomes "take1.WAV".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        wave.erase(dot);
    wave += ".WAV";
    if (ConvertOggToWave(wave.c_str(), source, flags) != MMSYSERR_NOERROR)
        return nullptr;
    OggSampleLoader loader;
    {
        // Copied under the lock and called after its release, so a long load does not block
        // SetOggSampleLoader and a loader that calls it does not deadlock.
        std::lock_guard<std::mutex> lock(g_servicesLock);
        loader = g_sampleLoader;
    }
    return Call(loader.LoadWaveAsSample, nullptr, wave.c_str(), source);
}
