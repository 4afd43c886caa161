/*
 * Keeps the positions and sizes of a file's video and audio frame chunks in two vectors and moves
 * them between memory and the file in two forms: a bare list of positions (version 0) and a list
 * of one small chunk per entry. Write puts out both forms, while Read tries the entry list first
 * and may fall back to the positions. Build makes the vectors anew by walking the frame chunks,
 * and AppendFrameTableToFile then writes the result behind the last frame. An entry field with all
 * bits set marks an entry as invalid, so sizes taken from the file are clamped below that value.
 * Check is the common gate: Read, ReadVersion0 and Build each delete their table and give null
 * when it fails.
 */
#include "import/ZQVFrameTable.h"

#include "import/ZqvStepTrace.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/ResourceString.h"
#include "import/ProgressCallback.h"
#include "import/Riff64.h"
#include "platform/mmio/Files.h"
#include "platform/win32/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

// The mark for a value not filled in. As a signed number it is -1, so Negative catches it in
// positions and start samples too.
constexpr uint64_t kAllBits = std::numeric_limits<uint64_t>::max();
constexpr uint32_t kAllBits32 = std::numeric_limits<uint32_t>::max();
constexpr vfte kInvalidVideo{kAllBits, kAllBits32};
constexpr afte kInvalidAudio{kAllBits, kAllBits32, kAllBits, kAllBits32};
// Entries added to a vector's capacity at a time.
constexpr size_t kGrowth = 1000;
// Check warns about a frame above this size but does not fail the table for it.
constexpr uint32_t kLargeFrame = 1048576;

CLoggerRegistryItem& Channel() { return ZqvReadWriteChannel(); }

// A line for the channel alone, or for the program's trace as well.
void Say(bool toTrace, const char* format, ...) TEV_PRINTF_FORMAT(2, 3);
void Say(bool toTrace, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    // A longer text is cut to 1023 characters and still terminated.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (toTrace)
        TracePrintf("%s", line);
    // The finished line goes through "%s", because a percent sign in it would otherwise be taken
    // as a format again.
    LogPrintfEx(Channel().GetLevel(), 0, "%s", line);
}

// One marked field is enough to make the entry invalid. A size of 0 is valid: it stands for a
// dropped frame.
bool Invalid(const vfte& e) { return e.ui64Pos == kAllBits || e.sztSize == kAllBits32; }
bool Invalid(const afte& e)
{
    return e.ui64Pos == kAllBits || e.sztSize == kAllBits32 || e.ui64StartSample == kAllBits ||
           e.ulLengthSamples == kAllBits32;
}
// Positions are stored unsigned, but seeking takes a signed 64-bit offset, so a value with the top
// bit set cannot be a place in the file.
bool Negative(uint64_t v) { return int64_t(v) < 0; }

// Called before each push_back. A full vector gets room for at least 1000 more entries, so the
// 1001st append to a capacity of 1000 asks for 2000.
template <class Entry>
void Grow(std::vector<Entry>& entries)
{
    if (entries.size() == entries.capacity())
        entries.reserve(entries.capacity() + kGrowth);
}

bool Seek(HANDLE file, uint64_t to) { return !Negative(to) && R64Seek(file, int64_t(to), FILE_BEGIN) == int64_t(to); }

bool ReadAll(HANDLE file, void* data, DWORD n)
{
    // At the end of the file ReadFile succeeds with fewer bytes than asked for, so the count must
    // be compared as well.
    DWORD done = 0;
    return ReadFile(file, data, n, &done, nullptr) && done == n;
}

// The root list with its children searched to the end of the file, and the
// frames list inside it, whatever sizes an interrupted write left.
struct OpenLists {
    // Both descriptors belong to this struct, so the functions using it can return at any point.
    // One that was not found stays null, which delete accepts.
    R64ListDesc* root = nullptr;
    R64ListDesc* frames = nullptr;
    ~OpenLists()
    {
        delete root;
        delete frames;
    }
};

std::string Printable(const char* id)
{
    // The id is exactly 8 bytes without a terminator, hence the explicit length. Where char is
    // signed, bytes from 0x80 up are negative and are replaced through the first comparison below.
    std::string s(id, 8);
    for (char& c : s)
        if (c < 0x20 || c > 0x7E)
            c = '.';
    return s;
}

} // namespace

uint64_t CZQVFrameTable::FrameTableSize(uint64_t videoEntries, uint64_t audioEntries)
{
    // 100 video and 50 audio entries give 40 + 2800 + 1600 = 4440.
    return 40 + 28 * videoEntries + 32 * audioEntries;
}

CZQVFrameTable* CZQVFrameTable::Create(uint64_t videoCount, uint64_t audioCount)
{
    // The caller owns the table.
    auto* table = new CZQVFrameTable;
    try {
        // Starting from invalid entries lets Check find any that a reader did not fill.
        table->ft_pvfte.assign(videoCount, kInvalidVideo);
        // Both a failed allocation and a count beyond the vector's limit arrive as a
        // std::exception and end in null.
        table->ft_pafte.assign(audioCount, kInvalidAudio);
    } catch (const std::exception&) {
        delete table;
        return nullptr;
    }
    return table;
}

bool CZQVFrameTable::AppendVideoEntry(uint64_t pos, uint32_t size)
{
    // Size 0 is accepted here, unlike for audio, since it records a dropped frame. The order of
    // positions is not tested on appending; Check does that.
    if (Negative(pos) || size == kAllBits32)
        return false;
    // Logged before the entry is added, so the number is the index it is about to get.
    Say(false, "Append video frame table entry number %lld ( pos = %lld, size = %4lu )", (long long)ft_pvfte.size(),
        (long long)pos, (unsigned long)size);
    Grow(ft_pvfte);
    ft_pvfte.push_back({pos, size});
    return true;
}

bool CZQVFrameTable::AppendAudioEntry(uint64_t pos, uint32_t size, uint64_t start, uint32_t length)
{
    // A length of 0 samples passes and later draws a warning from Check. Lengths above 2147483647
    // are refused, which includes the all-bits mark.
    if (Negative(pos) || size == 0 || size == kAllBits32 || Negative(start) || int32_t(length) < 0)
        return false;
    Grow(ft_pafte);
    ft_pafte.push_back({pos, size, start, length});
    return true;
}

bool CZQVFrameTable::InsertVideoEntries(uint64_t index, const CZQVFrameTable& other)
{
    // An index equal to the count is allowed and appends. The audio entries of `other` are not
    // taken over, and `other` must not be this table, as a vector cannot insert a range of its own
    // elements.
    if (index > ft_pvfte.size())
        return false;
    const size_t count = ft_pvfte.size() + other.ft_pvfte.size();
    // Rounds the capacity up to a full step: 1500 + 700 = 2200 entries reserve 3000. This has to
    // come before begin() is taken below, because reserving may move the elements and invalidate
    // iterators.
    ft_pvfte.reserve((count + kGrowth - 1) / kGrowth * kGrowth);
    ft_pvfte.insert(ft_pvfte.begin() + std::ptrdiff_t(index), other.ft_pvfte.begin(), other.ft_pvfte.end());
    return true;
}

namespace {

// Shared by the video and audio variants. It fails just for an index at or behind the end;
// removing 0 entries succeeds and changes nothing.
template <class Entry>
bool RemoveEntries(std::vector<Entry>& entries, uint64_t index, uint64_t n)
{
    if (index >= entries.size())
        return false;
    // With 10 entries, index 8 and n 5 remove the last two. The clamp also keeps index + n from
    // wrapping, so a huge n simply means up to the end.
    n = std::min<uint64_t>(n, entries.size() - index);
    entries.erase(entries.begin() + std::ptrdiff_t(index), entries.begin() + std::ptrdiff_t(index + n));
    return true;
}

} // namespace

bool CZQVFrameTable::RemoveVideoEntries(uint64_t index, uint64_t n) { return RemoveEntries(ft_pvfte, index, n); }
bool CZQVFrameTable::RemoveAudioEntries(uint64_t index, uint64_t n) { return RemoveEntries(ft_pafte, index, n); }

// Returns a copy, so the result stays usable when the vector changes afterwards.
vfte CZQVFrameTable::VideoFrameTableEntry(uint64_t index) const
{
    if (ft_pvfte.empty() || index >= ft_pvfte.size())
        return kInvalidVideo;
    // Walks back from index to 0. The decrement sits in the condition because i is unsigned: the
    // loop ends after entry 0 instead of wrapping around.
    for (uint64_t i = index + 1; i-- > 0;) {
        const vfte& e = ft_pvfte[i];
        if (Invalid(e)) {
            Say(true, "%s(%ld) CZQVFrameTable::VideoFrameTableEntry:  WARNING ft_pvfte[%lld] invalid\n", __FILE__,
                long(__LINE__), (long long)i);
            continue;
        }
        // A dropped frame shows either as size 0 or as a copy of its predecessor. For (100, 50),
        // (100, 50), (150, 0) and index 2, the zero size and then the copy are skipped and entry 0
        // is returned.
        const bool repeat = i > 0 && e.ui64Pos == ft_pvfte[i - 1].ui64Pos && e.sztSize == ft_pvfte[i - 1].sztSize;
        if (e.sztSize != 0 && !repeat)
            return e;
    }
    return kInvalidVideo;
}

uint32_t CZQVFrameTable::MaxVideoEntrySize() const
{
    uint32_t largest = 0;
    // Invalid entries must be left out, as a size of all bits would win each comparison. Without a
    // valid entry the result is 0.
    for (const vfte& e : ft_pvfte)
        if (!Invalid(e))
            largest = std::max(largest, e.sztSize);
    return largest;
}

uint32_t CZQVFrameTable::MaxAudioEntrySize() const
{
    uint32_t largest = 0;
    for (const afte& e : ft_pafte)
        if (!Invalid(e))
            largest = std::max(largest, e.sztSize);
    return largest;
}

int64_t CZQVFrameTable::AudioTotalLengthSamples() const
{
    if (ft_pafte.empty())
        return 0;
    // Relies on the entries being in sample order: just the first and last are looked at, so gaps
    // between them count as length. A first start of 1000 and a last entry at 5000 with 500
    // samples give 4500.
    const afte& last = ft_pafte.back();
    if (last.ui64StartSample == kAllBits || last.ulLengthSamples == kAllBits32)
        return -1;
    return int64_t(last.ui64StartSample + last.ulLengthSamples - ft_pafte.front().ui64StartSample);
}

// Guesses the index as if all entries were equally long, then walks to the right one, which takes
// few steps when lengths are even.
int64_t CZQVFrameTable::AudioFrameIndexForSample(int64_t sample) const
{
    // The total is 0 without audio and -1 when the last entry is invalid. Either way the next test
    // refuses every sample, so the division below never sees a total of 0.
    const int64_t total = ft_pafte.empty() ? 0 : AudioTotalLengthSamples();
    if (sample < 0 || sample >= total)
        return -1;
    const uint64_t first = ft_pafte.front().ui64StartSample;
    const auto relativeStart = [&](int64_t i) { return int64_t(ft_pafte[size_t(i)].ui64StartSample - first); };
    const auto relativeEnd = [&](int64_t i) { return relativeStart(i) + int64_t(ft_pafte[size_t(i)].ulLengthSamples); };
    const int64_t count = int64_t(ft_pafte.size());
    // 10 entries of 1600 samples and sample 5000 give 10 * 5000 / 16000 = 3.125, so entry 3, which
    // covers 4800 to 6399. The minimum guards against rounding up to the count.
    int64_t i = std::min<int64_t>(count - 1, int64_t(double(count) * double(sample) / double(total)));
    // First back to an entry that starts at or before the sample, then forward past those that end
    // at or before it. The forward walk tests ends alone, so a sample in a gap yields the entry
    // behind the gap.
    while (i >= 0 && relativeStart(i) > sample)
        --i;
    while (i >= 0 && i < count && relativeEnd(i) <= sample)
        ++i;
    return i >= 0 && i < count ? i : -1;
}

// A version-0 table holds positions without sizes, so its reader takes the distance to the next
// position as the frame's size. Positions 1000, 1500 and 2600 with a last size of 300 give
// distances 500, 1100 and 300, so 1100.
uint32_t CZQVFrameTable::MaxVideoFrameSizeVersion0() const
{
    if (ft_pvfte.empty())
        return 0;
    uint64_t largest = 0, previous = ft_pvfte.front().ui64Pos;
    for (size_t i = 0; i < ft_pvfte.size(); ++i) {
        const vfte& e = ft_pvfte[i];
        // Stops at the first unusable entry; what was measured up to there still counts.
        if (Negative(e.ui64Pos) || e.sztSize == kAllBits32)
            break;
        // A frame behind its predecessor is logged and not measured, since the unsigned difference
        // would wrap to a huge value.
        if (e.ui64Pos < previous)
            Say(true,
                "%s(%ld) CZQVFrameTable::MaxVideoFrameSizeVersion0:  ERROR video frame %lld (at %lld) is behind video "
                "frame %lld (at %lld)\n",
                __FILE__, long(__LINE__), (long long)i, (long long)e.ui64Pos, (long long)(i - 1), (long long)previous);
        else
            largest = std::max(largest, e.ui64Pos - previous);
        previous = e.ui64Pos;
    }
    // The last frame has no successor, so its end closes the measurement. If it was dropped, the
    // real frame before it supplies that end: after (2600, 300), (2600, 0) the distance is 300,
    // not 0.
    const vfte last = VideoFrameTableEntry(ft_pvfte.size() - 1);
    if (!Invalid(last) && last.ui64Pos + last.sztSize >= previous)
        largest = std::max(largest, last.ui64Pos + last.sztSize - previous);
    return largest > kAllBits32 ? 0 : uint32_t(largest);
}

// Writes one 8-byte position per video entry and then the end of the last frame. From these count
// + 1 values ReadVersion0 gets each size back as a difference.
HRESULT CZQVFrameTable::WriteVersion0(HANDLE file, uint32_t headerFlags, uint32_t* maxFrameSizeV0) const
{
    R64ChunkDesc* chunk = nullptr;
    if (!R64CreateChunk(file, &chunk, (headerFlags & ZQV_FLAG_SCRAMBLED) ? "ZQRVFT64" : "ZQJVFT64"))
        return E_FAIL;
    uint64_t largest = 0, previous = ft_pvfte.empty() ? 0 : ft_pvfte.front().ui64Pos;
    size_t written = 0;
    for (; written < ft_pvfte.size(); ++written) {
        const vfte& e = ft_pvfte[written];
        // Leaves the loop rather than the function, so the chunk is still closed and its
        // descriptor freed below.
        if (Negative(e.ui64Pos) || e.sztSize == kAllBits32 || !WriteAll(file, &e.ui64Pos, 8))
            break;
        Say(false, "CZQVFrameTable::Write - frame %lld, file pos %lld", (long long)written, (long long)e.ui64Pos);
        if (e.ui64Pos < previous)
            Say(true,
                "%s(%ld) CZQVFrameTable::WriteVersion0:  ERROR video frame %lld (at %lld) is behind video frame %lld "
                "(at %lld)\n",
                __FILE__, long(__LINE__), (long long)written, (long long)e.ui64Pos, (long long)written - 1,
                (long long)previous);
        else
            largest = std::max(largest, e.ui64Pos - previous);
        previous = e.ui64Pos;
    }
    bool ok = written == ft_pvfte.size();
    if (ok && !ft_pvfte.empty()) {
        const vfte& last = ft_pvfte.back();
        // Frames (1000, 500) and (1500, 700) are stored as 1000, 1500, 2200.
        const uint64_t end = last.ui64Pos + last.sztSize;
        ok = WriteAll(file, &end, 8);
        if (end >= previous)
            largest = std::max(largest, end - previous);
    }
    if (!ok)
        Say(true,
            "%s(%ld) CZQVFrameTable::Write:  ERROR failed to write all positions for frames / first fields - "
            "GetLastError() = %u\n",
            __FILE__, long(__LINE__), unsigned(GetLastError()));
    // The caller's value is left untouched when the largest distance does not fit in 32 bits.
    if (maxFrameSizeV0) {
        if (largest > kAllBits32) {
            TracePrintf("%s(%ld) CZQVFrameTable::Write:  ERROR max frame size overflow\n", __FILE__, long(__LINE__));
            Say(false, "CZQVFrameTable::Write:  ERROR max frame size overflow");
        } else {
            *maxFrameSizeV0 = uint32_t(largest);
        }
    }
    const bool closed = R64CloseChunk(file, chunk);
    R64FreeDesc(&chunk);
    return closed ? S_OK : E_FAIL;
}

HRESULT CZQVFrameTable::Write(HANDLE file, uint32_t headerFlags, uint32_t* maxFrameSizeV0) const
{
    // Audio entries alone do not make a table that can be written.
    if (ft_pvfte.empty())
        return E_FAIL;
    if (const HRESULT hr = WriteVersion0(file, headerFlags, maxFrameSizeV0); hr != S_OK)
        return hr;
    R64ListDesc* list = nullptr;
    if (!R64CreateList(file, &list, "ZQLIST32", "ZQJVTL32"))
        return E_FAIL;
    bool ok = true;
    // All video entries come first, then all audio entries. The first failure ends both loops
    // through `ok`.
    for (size_t i = 0; ok && i < ft_pvfte.size(); ++i) {
        R32ChunkDesc* entry = nullptr;
        // The struct goes out as it lies in memory and Read loads it back the same way, so
        // changing the members or packing of vfte or afte changes the file format. The size is
        // given on creation, and no close call follows for these chunks.
        ok = R32CreateChunk(file, &entry, "VFTE", sizeof(vfte)) && WriteAll(file, &ft_pvfte[i], sizeof(vfte));
        R64FreeDesc(&entry);
    }
    for (size_t i = 0; ok && i < ft_pafte.size(); ++i) {
        R32ChunkDesc* entry = nullptr;
        ok = R32CreateChunk(file, &entry, "AFTE", sizeof(afte)) && WriteAll(file, &ft_pafte[i], sizeof(afte));
        R64FreeDesc(&entry);
    }
    // The list is closed just when each entry was written, but its descriptor is freed in either
    // case.
    ok = ok && R64CloseList(file, list);
    R64FreeDesc(&list);
    return ok ? S_OK : E_FAIL;
}

CZQVFrameTable* CZQVFrameTable::Read(HANDLE file, uint32_t version, uint64_t videoCount, uint64_t audioCount)
{
    CZQVFrameTable* table = nullptr;
    // Every entry takes a short chunk of the file: counts beyond that come
    // from a damaged header and would only allocate a table never filled.
    LARGE_INTEGER fileSize{};
    if (!GetFileSizeEx(file, &fileSize) || videoCount > uint64_t(fileSize.QuadPart) / R32_CHUNK_HEADER ||
        audioCount > uint64_t(fileSize.QuadPart) / R32_CHUNK_HEADER)
        return nullptr;
    OpenLists lists;
    lists.root = R64FindRiff(file, "ZQJVID64");
    // This descriptor is not held by OpenLists and is deleted by hand below.
    R64ListDesc* list = lists.root ? R64FindList32(file, lists.root, "ZQJVTL32") : nullptr;
    if (list && (table = Create(videoCount, audioCount))) {
        uint64_t videos = 0, audios = 0;
        bool walked = true;
        R32ChunkDesc entry{};
        // Chunks with other ids are passed over.
        while (walked && R32Descend(file, &entry, list)) {
            if (std::string_view(entry.id, 4) == "VFTE") {
                // Reads no more than the struct holds, however large the chunk claims to be. A
                // shorter chunk leaves the remaining bytes at all ones from Create.
                if (videos < videoCount)
                    walked = ReadAll(file, &table->ft_pvfte[videos], std::min<uint32_t>(entry.size, sizeof(vfte)));
                // Counted even when there is no slot left, so a list with more entries than the
                // header promised fails the comparison below just like one with fewer.
                ++videos;
            } else if (std::string_view(entry.id, 4) == "AFTE") {
                if (audios < audioCount)
                    walked = ReadAll(file, &table->ft_pafte[audios], std::min<uint32_t>(entry.size, sizeof(afte)));
                ++audios;
            }
            walked = walked && R32Ascend(file, &entry);
        }
        // A partly filled table is not handed out: a failed read, a wrong count or a failed Check
        // discards it whole.
        if (!walked || videos != videoCount || audios != audioCount || table->Check() != S_OK) {
            delete table;
            table = nullptr;
        }
    }
    delete list;
    // Reached both when the list is absent and when its contents were rejected. A table from here
    // has no audio entries, whatever audioCount asked for.
    if (!table && version < 2)
        table = ReadVersion0(file, videoCount);
    return table;
}

CZQVFrameTable* CZQVFrameTable::ReadVersion0(HANDLE file, uint64_t videoCount)
{
    if (videoCount == 0)
        return nullptr;
    OpenLists lists;
    lists.root = R64FindRiff(file, "ZQJVID64");
    R64ChunkDesc* chunk = lists.root ? R64FindChunk(file, lists.root, "ZQJVFT64") : nullptr;
    if (!chunk)
        return nullptr;
    // Just the file pointer left by the search is needed; the reads below go on from there.
    delete chunk;
    CZQVFrameTable* table = Create(videoCount, 0);
    uint64_t previous = 0, filled = 0;
    if (table && ReadAll(file, &previous, 8)) {
        uint64_t next = 0;
        // Each value ends one frame and begins the next, so videoCount entries take videoCount + 1
        // positions.
        while (filled < videoCount && ReadAll(file, &next, 8)) {
            // Positions 1000, 1500, 1500, 2200 become (1000, 500), (1500, 0), (1500, 700). The
            // sizes are distances, so they include audio chunks lying between the frames. The
            // clamp keeps a huge distance from becoming the invalid mark, and a position behind
            // its predecessor makes no entry but is the base for the next one.
            if (next >= previous)
                table->ft_pvfte[filled++] = {previous, uint32_t(std::min<uint64_t>(next - previous, kAllBits32 - 1))};
            previous = next;
        }
    }
    if (table && (filled != videoCount || table->Check() != S_OK)) {
        delete table;
        table = nullptr;
    }
    return table;
}

namespace {

// The root and its frames list, both searched to the end of the file.
bool FindFramesList(HANDLE file, OpenLists* lists, const char* caller)
{
    lists->root = R64FindRiff(file, "ZQJVID64");
    if (!lists->root)
        return false;
    // Must be set before the search below, which would otherwise be bounded by a size that an
    // interrupted write may have left too small.
    lists->root->size = kAllBits;
    lists->frames = R64FindList64(file, lists->root, "ZQJVFL64");
    if (!lists->frames)
        return false;
    if (lists->frames->size == 0 && caller)
        Say(true, "%s(%ld) %s:  INFO frame list chunk size zero - frame list chunk was not closed correctly.\n",
            __FILE__, long(__LINE__), caller);
    return true;
}

// Opens the progress display on construction and closes it on destruction, so each way out of the
// scan closes it. Without a callback all calls do nothing.
class BuildProgress {
public:
    BuildProgress(IZQUserInterfaceCallback* callback, int64_t fileSize) : m_callback(callback), m_fileSize(fileSize)
    {
        // The range 0 to 1000 is the scale that At computes on.
        if (m_callback)
            m_callback->OpenProgress(LoadStringChecked(4134).c_str(), 0, 1000);
    }
    ~BuildProgress()
    {
        if (m_callback)
            m_callback->CloseProgress();
    }
    void At(int64_t offset)
    {
        if (!m_callback || m_fileSize <= 0)
            return;
        // Offset 25,000,000 in a file of 100,000,000 bytes gives 250. The callback is told just
        // when the rounded value changes, not for each chunk.
        const int value = int(std::lround(double(offset) * 1000.0 / double(m_fileSize)));
        if (value != m_last)
            m_callback->SetProgress(value);
        m_last = value;
    }

private:
    IZQUserInterfaceCallback* m_callback;
    int64_t m_fileSize;
    // Outside the scale, so that a first value of 0 is reported too.
    int m_last = -1;
};

} // namespace

// Walks the chunks of the frames list in file order and stops at the first one that is incomplete
// or unknown; the frames before it are kept. The caller owns the returned table.
CZQVFrameTable* CZQVFrameTable::Build(HANDLE file, IZQUserInterfaceCallback* callback, bool* overwritten)
{
    if (overwritten)
        *overwritten = false;
    OpenLists lists;
    if (!FindFramesList(file, &lists, "CZQVFrameTable::Build"))
        return nullptr;
    // The recorded size may be 0 or too small after an interrupted write, so the scan is not
    // bounded by it.
    lists.frames->size = kAllBits;
    auto* table = new CZQVFrameTable;
    LARGE_INTEGER fileSize{};
    GetFileSizeEx(file, &fileSize);
    // Affects just the closing message; a scan that stopped early can still give a usable table.
    bool normalEnd = true;
    {
        BuildProgress progress(callback, fileSize.QuadPart);
        // Logs the counts as they stand, so an entry that is to go must be removed before this is
        // called.
        const auto truncating = [&](const char* what) {
            Say(true,
                "%s(%ld) CZQVFrameTable::Build:  INFO file ends in %s frame %lld. Truncating file to %lld video "
                "frames and %lld audio frames.\n",
                __FILE__, long(__LINE__), what,
                (long long)(std::string_view(what) == "video" ? table->ft_pvfte.size() : table->ft_pafte.size()),
                (long long)table->ft_pvfte.size(), (long long)table->ft_pafte.size());
        };
        // The kind of entry the latest chunk added. It decides which vector loses its last entry
        // when that chunk turns out to be damaged; None means nothing is to be taken back.
        enum class Last { None, Video, Audio } last = Last::None;
        R64ListDesc chunk{};
        while (R64Descend(file, &chunk, lists.frames)) {
            const std::string_view id(chunk.id, 8);
            if (id == "ZQJVVF64") {
                // A frame whose entry cannot be made is passed over.
                const bool kept = table->AppendVideoEntry(
                    uint64_t(chunk.offset), uint32_t(std::min<uint64_t>(chunk.size + 16, kAllBits32 - 1)));
                // After a refused entry, a later failure must not remove the good entry before it.
                last = kept ? Last::Video : Last::None;
            } else if (id == "ZQJVAF64") {
                // Zeroed first, so a chunk shorter than the head leaves the missing fields at 0.
                ZqvAudioHead head{};
                const DWORD want = DWORD(std::min<uint64_t>(chunk.size, sizeof head));
                // The file ends inside the head. No entry has been added for this chunk yet, so
                // none is removed.
                if (!ReadAll(file, &head, want)) {
                    truncating("audio");
                    normalEnd = false;
                    break;
                }
                const bool kept = table->AppendAudioEntry(uint64_t(chunk.offset),
                                                          uint32_t(std::min<uint64_t>(chunk.size + 16, kAllBits32 - 1)),
                                                          head.startSample, head.lengthSamples);
                last = kept ? Last::Audio : Last::None;
            } else if (id == "ZQJVFT64" || (id == "ZQLIST32" && std::string_view(chunk.type, 8) == "ZQJVTL32")) {
                // Tables already in the file are stepped over. An unknown chunk right behind one
                // says nothing about a frame, so no entry is taken back for it.
                last = Last::None;
            } else {
                // Whatever stands here overwrote the end of the frame before.
                const bool video = last == Last::Video;
                if (last != Last::None) {
                    // Logged before the entry is removed, hence the counts reduced by one.
                    Say(true,
                        "%s(%ld) CZQVFrameTable::Build:  INFO End of %s frame %lld has been overwritten - at least we "
                        "assume it has been because following ZQRIFF64 chunk is corrupt (Chunk ID = %.8s, Chunk Size = "
                        "%llu). Truncating file to %lld video frames and %lld audio frames.\n",
                        __FILE__, long(__LINE__), video ? "video" : "audio",
                        (long long)(video ? table->ft_pvfte.size() - 1 : table->ft_pafte.size() - 1),
                        Printable(chunk.id).c_str(), (unsigned long long)chunk.size,
                        (long long)table->ft_pvfte.size() - (video ? 1 : 0),
                        (long long)table->ft_pafte.size() - (video ? 0 : 1));
                    if (video)
                        table->ft_pvfte.pop_back();
                    else
                        table->ft_pafte.pop_back();
                }
                // Set even when no entry was removed, because the scan stopped short of the end
                // all the same.
                if (overwritten)
                    *overwritten = true;
                normalEnd = false;
                break;
            }
            progress.At(chunk.offset);
            // Failing to step past the chunk means it is not complete in the file, so the entry
            // just added for it is taken back.
            if (!R64Ascend(file, &chunk)) {
                if (last == Last::Video) {
                    table->ft_pvfte.pop_back();
                    truncating("video");
                } else if (last == Last::Audio) {
                    table->ft_pafte.pop_back();
                    truncating("audio");
                }
                normalEnd = false;
                break;
            }
        }
    }
    // Audio without video does not count as a table, matching Write, which refuses it.
    if (table->ft_pvfte.empty() || table->Check() != S_OK) {
        delete table;
        Say(true, "%s(%ld) CZQVFrameTable::Build:  ERROR unable to build frame table.\n", __FILE__, long(__LINE__));
        return nullptr;
    }
    if (normalEnd)
        Say(true, "%s(%ld) CZQVFrameTable::Build:  INFO no corrupt or incomplete audio or video frames found.\n",
            __FILE__, long(__LINE__));
    Say(true, "%s(%ld) CZQVFrameTable::Build:  INFO found %lld video frames and %lld audio frames in file.\n", __FILE__,
        long(__LINE__), (long long)table->ft_pvfte.size(), (long long)table->ft_pafte.size());
    return table;
}

HRESULT CZQVFrameTable::AppendFrameTableToFile(HANDLE file, uint32_t headerFlags) const
{
    if (ft_pvfte.empty() && ft_pafte.empty())
        return E_FAIL;
    // The end of whichever frame reaches furthest, video or audio. Video ending at 9500 and audio
    // at 9700 give 9700; the table is written there.
    uint64_t lastEnd = 0;
    if (!ft_pvfte.empty()) {
        // A dropped last frame is replaced by the real one before it, whose size gives a true end.
        const vfte v = VideoFrameTableEntry(ft_pvfte.size() - 1);
        if (!Invalid(v))
            lastEnd = v.ui64Pos + v.sztSize;
    }
    if (!ft_pafte.empty())
        lastEnd = std::max(lastEnd, ft_pafte.back().ui64Pos + ft_pafte.back().sztSize);

    OpenLists lists;
    lists.root = R64FindRiff(file, "ZQJVID64");
    if (!lists.root)
        return E_FAIL;
    // Copied before the size is overwritten below: this copy keeps the recorded size for the
    // messages and for closing the root list at the end.
    R64ListDesc root = *lists.root;
    // A mismatch here is just reported, since the root list's size is updated after the table is
    // written.
    const uint64_t rootEnd = uint64_t(root.offset) + R64_LIST_HEADER + root.size;
    if (root.size == 0)
        Say(true, "%s(%ld) CZQVFrameTable::AppendFrameTableToFile:  WARNING RIFF chunk is empty\n", __FILE__,
            long(__LINE__));
    else if (rootEnd != lastEnd)
        Say(true,
            "%s(%ld) CZQVFrameTable::AppendFrameTableToFile:  WARNING RIFF chunk %s (EndOfRiffChunk = %llu, "
            "EndOfLastFrame = %lld, RiffChunkSize = %llu)\n",
            __FILE__, long(__LINE__), rootEnd < lastEnd ? "does not contain all frames" : "ends beyond last frame",
            (unsigned long long)rootEnd, (long long)lastEnd, (unsigned long long)root.size);
    lists.root->size = kAllBits;
    lists.frames = R64FindList64(file, lists.root, "ZQJVFL64");
    if (!lists.frames)
        return E_FAIL;
    R64ListDesc& frames = *lists.frames;
    const uint64_t framesData = uint64_t(frames.offset) + R64_LIST_HEADER;
    // Also keeps the subtraction that corrects the size from wrapping below zero.
    if (framesData >= lastEnd) {
        Say(true,
            "%s(%ld) CZQVFrameTable::AppendFrameTableToFile:  ERROR FRAMES LIST CHUNK starts beyond the end of last "
            "frame\n",
            __FILE__, long(__LINE__));
        return E_FAIL;
    }
    if (framesData + frames.size != lastEnd) {
        const bool smaller = framesData + frames.size < lastEnd;
        Say(true,
            smaller
                ? "%s(%ld) CZQVFrameTable::AppendFrameTableToFile:  INFO FRAMES LIST CHUNK smaller than frame table "
                  "expected (%llu < %lld) - video file write may have been interupted - correcting...\n"
                : "%s(%ld) CZQVFrameTable::AppendFrameTableToFile:  INFO FRAMES LIST CHUNK larger than frame table "
                  "expected (%llu > %lld) - video file corrupted in middle - truncating...\n",
            __FILE__, long(__LINE__), (unsigned long long)(framesData + frames.size), (long long)lastEnd);
        // With list data from 200 and a last frame ending at 9700, the size becomes 9500, whether
        // the recorded one was smaller or larger.
        frames.size = lastEnd - framesData;
        if (!Seek(file, uint64_t(frames.offset)))
            Say(true, "%s(%ld) CZQVFrameTable::AppendFrameTableToFile:  ERROR unable to seek to frames list chunk\n",
                __FILE__, long(__LINE__));
        else if (!WriteAll(file, &frames, R64_LIST_HEADER))
            Say(true,
                "%s(%ld) CZQVFrameTable::AppendFrameTableToFile:  ERROR unable to write corrected frames list chunk\n",
                __FILE__, long(__LINE__));
    }
    // Whatever lies behind the last frame, an old table included, is overwritten from here on.
    if (!Seek(file, lastEnd)) {
        Say(true, "%s(%ld) CZQVFrameTable::AppendFrameTableToFile:  ERROR unable to seek to end of last frame\n",
            __FILE__, long(__LINE__));
        return E_FAIL;
    }
    const HRESULT written = Write(file, headerFlags, nullptr);
    if (written == S_OK) {
        // SetEndOfFile cuts at the current file pointer, so it has to run straight after Write and
        // before the root list's header is updated.
        if (!SetEndOfFile(file))
            Say(true, "%s(%ld) CZQVFrameTable::AppendFrameTableToFile:  WARNING  SetEndOfFile FAILED\n", __FILE__,
                long(__LINE__));
        if (!R64CloseList(file, &root))
            Say(true,
                "%s(%ld) CZQVFrameTable::AppendFrameTableToFile:  ERROR FAILED to update RIFF chunk size to include "
                "frame table\n",
                __FILE__, long(__LINE__));
    }
    return written;
}

// Goes through all entries even after an error, so that the log names each problem and not just
// the first.
HRESULT CZQVFrameTable::Check() const
{
    bool failed = false;
    uint64_t previous = 0;
    for (size_t i = 0; i < ft_pvfte.size(); ++i) {
        const vfte& e = ft_pvfte[i];
        if (Invalid(e)) {
            Say(true, "%s(%ld) CZQVFrameTable::Check:  ERROR video frame %lld is invalid\n", __FILE__, long(__LINE__),
                (long long)i);
            failed = true;
            // Skips the update of `previous`, so the next entry is compared with the last valid
            // position.
            continue;
        }
        // Equal positions are allowed, as dropped frames share the place of an earlier one. A
        // warning follows just when the size is neither 0 nor that of the predecessor.
        if (e.ui64Pos < previous) {
            Say(true,
                "%s(%ld) CZQVFrameTable::Check:  ERROR video frame %lld (at %lld) is behind video frame %lld (at "
                "%lld)\n",
                __FILE__, long(__LINE__), (long long)i, (long long)e.ui64Pos, (long long)i - 1, (long long)previous);
            failed = true;
        } else if (i > 0 && e.ui64Pos == previous && e.sztSize != 0 && e.sztSize != ft_pvfte[i - 1].sztSize) {
            Say(true,
                "%s(%ld) CZQVFrameTable::Check:  WARNING video frames %lld and %lld are at the same position (at %lld) "
                "but video frame %lld cannot be a droppped frame because doesn't have zero size nor does it have the "
                "same size as frame %lld\n",
                __FILE__, long(__LINE__), (long long)i - 1, (long long)i, (long long)e.ui64Pos, (long long)i,
                (long long)i - 1);
        }
        if (e.sztSize > kLargeFrame)
            Say(true, "%s(%ld) CZQVFrameTable::Check:  WARNING video frame %lld is larger than 1MB (%ldbytes)\n",
                __FILE__, long(__LINE__), (long long)i, long(e.sztSize));
        previous = e.ui64Pos;
    }
    // Video and audio chunks are interleaved in the file, so each kind is checked for order on its
    // own.
    previous = 0;
    for (size_t i = 0; i < ft_pafte.size(); ++i) {
        const afte& e = ft_pafte[i];
        if (Invalid(e)) {
            Say(true, "%s(%ld) CZQVFrameTable::Check:  ERROR audio frame %lld is invalid\n", __FILE__, long(__LINE__),
                (long long)i);
            failed = true;
            continue;
        }
        if (e.ui64Pos < previous) {
            Say(true,
                "%s(%ld) CZQVFrameTable::Check:  ERROR audio frame %lld (at %lld) is behind audio frame %lld (at "
                "%lld)\n",
                __FILE__, long(__LINE__), (long long)i, (long long)e.ui64Pos, (long long)i - 1, (long long)previous);
            failed = true;
        } else if (i > 0 && e.ui64Pos == previous) {
            Say(true,
                "%s(%ld) CZQVFrameTable::Check:  WARNING audio frame %lld is a dropped frame (has same file pos as "
                "audio "
                "frame %lld)\n",
                __FILE__, long(__LINE__), (long long)i, (long long)i - 1);
        }
        if (e.sztSize > kLargeFrame)
            Say(true, "%s(%ld) CZQVFrameTable::Check:  WARNING audio frame %lld is larger than 1MB (%ldbytes)\n",
                __FILE__, long(__LINE__), (long long)i, long(e.sztSize));
        // An invalid predecessor holds mark values, from which the gap would come out meaningless.
        if (i > 0 && !Invalid(ft_pafte[i - 1])) {
            const afte& before = ft_pafte[i - 1];
            // Subtracted unsigned and read as signed: after an entry from 1000 with 500 samples, a
            // start of 1480 gives -20, an overlap, and 1520 gives 20, a gap. Neither fails the
            // table.
            const int64_t gap = int64_t(e.ui64StartSample - (before.ui64StartSample + before.ulLengthSamples));
            if (gap < 0)
                Say(true,
                    "%s(%ld) CZQVFrameTable::Check:  WARNING there is an overlap of %lld samples between audio frame "
                    "%lld and audio frame %lld\n",
                    __FILE__, long(__LINE__), (long long)-gap, (long long)i - 1, (long long)i);
            else if (gap > 0)
                Say(true,
                    "%s(%ld) CZQVFrameTable::Check:  WARNING there is a gap of %lld samples between audio frame %lld "
                    "and audio frame %lld\n",
                    __FILE__, long(__LINE__), (long long)gap, (long long)i - 1, (long long)i);
        }
        if (e.ulLengthSamples == 0)
            Say(true, "%s(%ld) CZQVFrameTable::Check:  WARNING audio frame %lld is empty (length samples = 0)\n",
                __FILE__, long(__LINE__), (long long)i);
        previous = e.ui64Pos;
    }
    return failed ? E_FAIL : S_OK;
}

HRESULT CreateFrameTableForFile(const char* path, IZQUserInterfaceCallback* callback)
{
    // Other programs may read the file meanwhile but not open it for writing.
    HANDLE file = CreateFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return E_FAIL;
    std::unique_ptr<CZQVFrameTable> table(CZQVFrameTable::Build(file, callback));
    // The flags of 0 give the version-0 table the id ZQJVFT64, the one ReadVersion0 searches for.
    // The same handle serves scan and append, so it is closed after both.
    const HRESULT hr = table && table->Check() == S_OK ? table->AppendFrameTableToFile(file, 0) : E_FAIL;
    CloseHandle(file);
    return hr;
}
