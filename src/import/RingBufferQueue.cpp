/*
 * Moves bytes through one heap buffer used as a circle: writes copy in at the write position,
 * reads copy out at the read position, and a copy that meets the buffer's end goes on at its
 * start. The two positions can be equal in an empty queue and in a full one, so the stored count
 * tells these apart. A write that does not fit enlarges the buffer first, which rearranges wrapped
 * bytes for the new capacity.
 */
#include "import/RingBufferQueue.h"

#include "core/Logger.h"
#include "import/MediaFileReader.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdlib>
#include <cstring>

CRingBufferQueue::~CRingBufferQueue() { std::free(m_buffer); }

void CRingBufferQueue::Reset()
{
    m_stored = 0;
    m_read = m_write = 0;
}

int CRingBufferQueue::Reserve(size_t bytes)
{
    if (bytes == 0)
        return 0;
    if (!m_buffer) {
        m_buffer = static_cast<unsigned char*>(std::malloc(bytes));
        if (!m_buffer)
            return 0;
        m_capacity = bytes;
        Reset();
        return 1;
    }
    // Emptied first, so that Resize has no bytes to rearrange; a buffer that is already large
    // enough is kept.
    Reset();
    return m_capacity < bytes ? Resize(bytes) : 1;
}

int CRingBufferQueue::Resize(size_t bytes)
{
    if (bytes == 0 || (bytes < m_capacity && m_stored > 0)) // never cuts stored bytes
        return 0;
    // With no buffer yet, realloc allocates one, so a first write works without Reserve. On
    // failure the old block stays valid, hence the members change only after the check.
    auto* grown = static_cast<unsigned char*>(std::realloc(m_buffer, bytes));
    if (!grown)
        return 0;
    const size_t oldCapacity = m_capacity;
    m_buffer = grown;
    m_capacity = bytes;
    if (m_stored > 0 && m_read + m_stored > oldCapacity) {
        // The wrapped part sits at the buffer's start: it follows the old end
        // of the data as far as the new space allows, the rest moves down.
        const size_t wrapped = m_read + m_stored - oldCapacity;
        // With capacity 8, read position 6 and 5 bytes stored, 3 have wrapped. Growing to 16
        // copies them to 8..10; growing to 10 has room for 2, so the third moves to index 0 and
        // the write position becomes 11 % 10 = 1.
        const size_t room = m_capacity > oldCapacity ? m_capacity - oldCapacity : 0;
        const size_t moved = wrapped < room ? wrapped : room;
        std::memcpy(m_buffer + oldCapacity, m_buffer, moved);
        std::memmove(m_buffer, m_buffer + moved, wrapped - moved);
    } else if (m_read + m_stored > m_capacity) {
        // Shrunk below data that did not wrap: bring it to the start.
        std::memmove(m_buffer, m_buffer + m_read, m_stored);
        m_read = 0;
    }
    m_write = (m_read + m_stored) % m_capacity;
    return 1;
}

int CRingBufferQueue::WriteQueue(const void* data, size_t length)
{
    if (!data || length == 0) {
        TracePrintf("bad parameter to WriteQueue\n");
        return 0;
    }
    if (m_capacity - m_stored < length) {
        // Starts at 1 because doubling 0 would never end; 5 bytes into a new queue give capacity
        // 8.
        size_t capacity = m_capacity ? m_capacity : 1;
        while (capacity < m_stored + length)
            capacity *= 2;
        if (!Resize(capacity)) {
            TracePrintf("cannot realloc buffer\n");
            return 0;
        }
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    const size_t first = length < m_capacity - m_write ? length : m_capacity - m_write;
    std::memcpy(m_buffer + m_write, bytes, first);
    std::memcpy(m_buffer, bytes + first, length - first);
    m_write = (m_write + length) % m_capacity;
    m_stored += length;
    return 1;
}

int CRingBufferQueue::ReadQueue(void* destination, size_t length)
{
    if (!destination || length == 0) {
        TracePrintf("bad parameter in ReadQueue\n");
        return 0;
    }
    const size_t n = length < m_stored ? length : m_stored;
    // An empty queue still answers 1 and leaves the destination untouched, so the count must come
    // from Stored().
    if (n == 0)
        return 1;
    auto* out = static_cast<unsigned char*>(destination);
    const size_t first = n < m_capacity - m_read ? n : m_capacity - m_read;
    std::memcpy(out, m_buffer + m_read, first);
    std::memcpy(out + first, m_buffer, n - first);
    m_read = (m_read + n) % m_capacity;
    m_stored -= n;
    return 1;
}

bool IsPacked24BitImageSizeValid(const BITMAPINFOHEADER* header)
{
    if (!header)
        return false;
    // A width of 5 gives 15 bytes, rounded up to a stride of 16; 64-bit arithmetic keeps large
    // pictures from overflowing.
    const int64_t stride = (int64_t(header->biWidth) * 3 + 3) & ~int64_t(3);
    return int64_t(header->biSizeImage) == stride * header->biHeight;
}

IZQVideoStream* CreateAVIStreamObject()
{
    IZQVideoImportPlugIn* reader = CreateAviStreamReader();
    if (!reader)
        return nullptr;
    IZQVideoStream* stream = nullptr;
    reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream));
    // Drops the creation reference; the one QueryInterface added goes to the caller.
    reader->Release();
    return stream;
}
