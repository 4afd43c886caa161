// The index of one ZQV file: the position and size of every video frame
// chunk and every audio frame chunk, in write order. The writer appends to
// it and writes it at the end; a reader reads it from the file or, when the
// file has none or a damaged one, rebuilds it by scanning the frame chunks.
// No lock of its own: the owning CZQVFileInfo's critical section guards
// every call.
#pragma once

#include "import/ZQVFormat.h"

#include <cstdint>
#include <vector>

class IZQUserInterfaceCallback;

class CZQVFrameTable {
public:
    // A table of that many invalid entries (all bits set), to be read.
    static CZQVFrameTable* Create(uint64_t videoCount, uint64_t audioCount);
    // The table list of the file; for versions below 2 the version-0 table
    // when the list cannot be used. Null unless every entry was read and
    // the table passes Check.
    static CZQVFrameTable* Read(HANDLE file, uint32_t version, uint64_t videoCount, uint64_t audioCount);
    static CZQVFrameTable* ReadVersion0(HANDLE file, uint64_t videoCount);
    // Scans the frame chunks, whatever sizes the file records; a frame
    // whose chunk is incomplete or overwritten is left out. `overwritten`,
    // when given, tells whether the scan stopped at a chunk that is no frame
    // chunk: the file may hold more frames behind it.
    static CZQVFrameTable* Build(HANDLE file, IZQUserInterfaceCallback* callback, bool* overwritten = nullptr);
    // Bytes of the written table (the writer's estimate).
    static uint64_t FrameTableSize(uint64_t videoEntries, uint64_t audioEntries);

    bool AppendVideoEntry(uint64_t pos, uint32_t size);
    bool AppendAudioEntry(uint64_t pos, uint32_t size, uint64_t start, uint32_t length);
    // All video entries of `other` before `index` (at most the count).
    bool InsertVideoEntries(uint64_t index, const CZQVFrameTable& other);
    bool RemoveVideoEntries(uint64_t index, uint64_t n);
    bool RemoveAudioEntries(uint64_t index, uint64_t n);

    uint64_t NumVideoEntries() const { return ft_pvfte.size(); }
    uint64_t NumAudioEntries() const { return ft_pafte.size(); }
    const vfte& VideoEntry(uint64_t index) const { return ft_pvfte[index]; }
    const afte& AudioEntry(uint64_t index) const { return ft_pafte[index]; }
    // For a writer that moves chunks within its file.
    void MoveVideoEntry(uint64_t index, uint64_t pos) { ft_pvfte[index].ui64Pos = pos; }
    void MoveAudioEntry(uint64_t index, uint64_t pos) { ft_pafte[index].ui64Pos = pos; }
    // The entry of the frame really written for that index: a dropped frame
    // stands for the latest earlier frame that is not; the invalid entry
    // when there is none.
    vfte VideoFrameTableEntry(uint64_t index) const;
    uint32_t MaxVideoEntrySize() const;
    uint32_t MaxAudioEntrySize() const;
    // The audio entry whose range (relative to the first entry's start)
    // holds the sample, or -1.
    int64_t AudioFrameIndexForSample(int64_t sample) const;
    // The end of the last audio entry relative to the first one's start;
    // all bits set when the last entry is invalid, 0 without audio.
    int64_t AudioTotalLengthSamples() const;
    // The largest distance between successive video frames (audio chunks
    // between them included), the block a version-0 reader needs; 0 when it
    // does not fit in 32 bits.
    uint32_t MaxVideoFrameSizeVersion0() const;

    // The version-0 table, then the table list, at the file pointer.
    HRESULT Write(HANDLE file, uint32_t headerFlags, uint32_t* maxFrameSizeV0) const;
    HRESULT WriteVersion0(HANDLE file, uint32_t headerFlags, uint32_t* maxFrameSizeV0) const;
    // Writes the table behind the last frame, corrects the frames list's
    // size, cuts the file there and makes the root list cover the table.
    HRESULT AppendFrameTableToFile(HANDLE file, uint32_t headerFlags) const;
    // 0, or E_FAIL for an invalid entry or a frame behind its predecessor;
    // oddities that readers accept are logged as warnings.
    HRESULT Check() const;

private:
    std::vector<vfte> ft_pvfte;
    std::vector<afte> ft_pafte;
};

// A new table for a ZQV file, scanned from its frame chunks and written into
// it. E_FAIL, the file unchanged, when it does not open, holds no frame or
// the scanned table does not hold together.
HRESULT CreateFrameTableForFile(const char* path, IZQUserInterfaceCallback* callback);
