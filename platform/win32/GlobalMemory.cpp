#include "platform/win32/GlobalMemory.h"

#include "platform/win32/Errors.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Block {
    std::vector<BYTE> bytes;
    int locks = 0;
};

std::mutex g_mutex;
std::unordered_map<HGLOBAL, std::unique_ptr<Block>> g_blocks;

Block* Find(HGLOBAL h)
{
    auto it = g_blocks.find(h);
    if (it != g_blocks.end())
        return it->second.get();
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes)
{
    auto block = std::make_unique<Block>();
    block->bytes.resize(bytes);
    // The block's own address is the handle: unique while it lives.
    HGLOBAL handle = reinterpret_cast<HGLOBAL>(block.get());
    std::lock_guard lock(g_mutex);
    g_blocks[handle] = std::move(block);
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT)
{
    std::lock_guard lock(g_mutex);
    Block* b = Find(h);
    if (!b || b->locks > 0)
        return nullptr;
    b->bytes.resize(bytes);
    return h;
}

void* GlobalLock(HGLOBAL h)
{
    std::lock_guard lock(g_mutex);
    Block* b = Find(h);
    if (!b)
        return nullptr;
    ++b->locks;
    // An empty block still answers an address of its own.
    return b->bytes.empty() ? static_cast<void*>(b) : b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL h)
{
    std::lock_guard lock(g_mutex);
    Block* b = Find(h);
    if (!b || b->locks == 0)
        return FALSE;
    return --b->locks > 0;
}

SIZE_T GlobalSize(HGLOBAL h)
{
    std::lock_guard lock(g_mutex);
    Block* b = Find(h);
    return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL h)
{
    std::lock_guard lock(g_mutex);
    if (!Find(h))
        return h;
    g_blocks.erase(h);
    return nullptr;
}
