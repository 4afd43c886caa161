// ZQV files for the tests: written chunk by chunk as an interrupted writer
// leaves them (headers, a frames list of size 0, no table).
#pragma once

#include "import/Riff64.h"
#include "import/ZQVFrameTable.h"
#include "platform/mmio/Files.h"

#include <cstring>
#include <string>
#include <vector>

inline HANDLE OpenZqvFile(const std::string& path, DWORD access = GENERIC_READ | GENERIC_WRITE)
{
    return CreateFile(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

struct ZqvTestFrame {
    bool video;
    uint32_t bytes;
};

// The headers of a new file, as its writer begins it: the file stays open
// behind them.
inline HANDLE BeginZqvFile(const std::string& path)
{
    HANDLE f = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    R64ListDesc* root = nullptr;
    R64CreateList(f, &root, "ZQRIFF64", "ZQJVID64");
    R64ChunkDesc* header = nullptr;
    R64CreateChunk(f, &header, "ZQJVH264");
    const std::vector<BYTE> zeros(112, 0);
    DWORD done = 0;
    WriteFile(f, zeros.data(), 112, &done, nullptr);
    R64CloseChunk(f, header);
    R64CloseList(f, root);
    R64FreeDesc(&header);
    R64FreeDesc(&root);
    return f;
}

// A file as an interrupted writer leaves it: headers, then a frames list of
// size 0 and no table. Audio frames carry 100 samples each. Answers the
// table a writer would have kept.
inline CZQVFrameTable WriteUnindexed(const std::string& path, const std::vector<ZqvTestFrame>& frames)
{
    HANDLE f = BeginZqvFile(path);
    DWORD done = 0;
    R64ListDesc* list = nullptr;
    R64CreateList(f, &list, "ZQLIST64", "ZQJVFL64");
    CZQVFrameTable kept;
    uint64_t sample = 0;
    for (const ZqvTestFrame& frame : frames) {
        const int64_t at = R64Seek(f, 0, FILE_CURRENT);
        R64ChunkDesc* chunk = nullptr;
        R64CreateChunk(f, &chunk, frame.video ? "ZQJVVF64" : "ZQJVAF64");
        std::vector<BYTE> body(frame.bytes, BYTE(0x5A));
        if (!frame.video) {
            const ZqvAudioHead head{16, sample, 100};
            std::memcpy(body.data(), &head, sizeof head);
        }
        WriteFile(f, body.data(), DWORD(body.size()), &done, nullptr);
        R64CloseChunk(f, chunk);
        R64FreeDesc(&chunk);
        if (frame.video) {
            kept.AppendVideoEntry(uint64_t(at), frame.bytes + 16);
        } else {
            kept.AppendAudioEntry(uint64_t(at), frame.bytes + 16, sample, 100);
            sample += 100;
        }
    }
    R64FreeDesc(&list);
    CloseHandle(f);
    return kept;
}

inline const std::vector<ZqvTestFrame> kFrames = {{true, 301},  {false, 416}, {true, 290},  {true, 333},
                                                  {false, 416}, {true, 257},  {false, 416}, {true, 401}};
