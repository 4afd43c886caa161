// What the writer and the readers of one ZQV file share: the open handle,
// the file name, the frame table, the write position and one critical
// section that serialises every access to handle and table. Reference
// counted; the last Release closes the file.
#pragma once

#include "platform/win32/Sync.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

class CZQVFrameTable;
class IZQUserInterfaceCallback;
struct ZqvHeader;

// Open modes.
constexpr uint32_t ZQV_OPEN_READ = 0x01;
constexpr uint32_t ZQV_OPEN_WRITE = 0x02;       // read and write access
constexpr uint32_t ZQV_OPEN_ALWAYS = 0x04;      // open or create
constexpr uint32_t ZQV_OPEN_TRUNCATE = 0x08;    // create or truncate
constexpr uint32_t ZQV_OPEN_SHARED = 0x10;      // kept in the mode: writer and reader share it
constexpr uint32_t ZQV_OPEN_EMPTY_TABLE = 0x20; // start with an empty frame table
constexpr uint32_t ZQV_MODE_WRITER = 0x2B;      // 43
constexpr uint32_t ZQV_MODE_READER = 0x01;
constexpr uint32_t ZQV_MODE_REWRITE = 0x03;

// ReadFrameTable's success when the table was rebuilt from the chunks.
constexpr HRESULT ZQV_S_TABLE_REBUILT = 0x4000E;

// Rewrites the two header chunks of a ZQV file in place, each in one write
// (a YUY2-family compression written as YV12); the file position is kept.
HRESULT RewriteHeaderChunks(HANDLE file, const ZqvHeader& header);

class CZQVFileInfo {
public:
    // Opens the file unless a handle is given (an invalid one: access
    // denied); on failure *out is null.
    static HRESULT Open(CZQVFileInfo** out, const char* path, uint32_t mode, HANDLE handle = INVALID_HANDLE_VALUE);

    // The handle for this access: the open one when its read/write bits
    // match the stored mode's, else the file reopened.
    HANDLE OpenFile(uint32_t mode);
    void CloseFile();

    // 1 when a table is there, 0 when read, ZQV_S_TABLE_REBUILT when
    // rebuilt (and, when the host answers so, written into the file).
    HRESULT ReadFrameTable(uint32_t version, uint64_t videoCount, uint64_t audioCount,
                           IZQUserInterfaceCallback* callback);
    uint64_t FrameTableSize();
    int64_t NumVideoFrames();
    int64_t NumAudioFrames();
    int64_t AudioTotalLengthSamples();
    HRESULT CheckFrameTable();
    HRESULT AppendFrameTable(uint32_t headerFlags);

    void Lock();
    void Unlock();
    ULONG AddRef();
    ULONG Release();

    // Under the lock.
    const std::string& FileName() const { return m_name; }
    HANDLE Handle() const { return m_file; }
    CZQVFrameTable* Table() const { return m_table; }
    void SetTable(CZQVFrameTable* table);  // takes ownership
    uint64_t writePosition = ~uint64_t(0); // where the writer puts the next chunk
    uint64_t readPosition = ~uint64_t(0);  // where the handle's pointer stands after the last read
    uint32_t Mode() const { return m_mode; }
    void SetShared(bool shared);

private:
    CZQVFileInfo() = default;
    ~CZQVFileInfo();
    // Runs `read` under the lock, or logs why it cannot and answers `none`.
    template <class Read, class Value>
    Value Guarded(const char* what, Value none, Read read);

    std::string m_name;
    HANDLE m_file = INVALID_HANDLE_VALUE;
    CZQVFrameTable* m_table = nullptr;
    CRITICAL_SECTION* m_lock = nullptr;
    uint32_t m_mode = 0;
    volatile LONG m_references = 1;
};
