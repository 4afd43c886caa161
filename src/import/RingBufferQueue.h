// A growable byte queue on the heap: the web stream pushes received media
// bytes in and its reader pulls them out. Bytes are stored from the read
// position on, wrapping at the end of the buffer to its start. The queue's
// own operations take no lock; its users serialise with the section it
// carries.
#pragma once

#include "import/ImportInterfaces.h"

#include <mutex>

class CRingBufferQueue {
public:
    CRingBufferQueue() = default;
    virtual ~CRingBufferQueue();
    CRingBufferQueue(const CRingBufferQueue&) = delete;
    CRingBufferQueue& operator=(const CRingBufferQueue&) = delete;

    // Empties the queue and makes room for at least `bytes`; 0 for 0 bytes
    // or without memory.
    int Reserve(size_t bytes);
    // Grows (or shrinks) the buffer keeping the stored bytes in order; 0 for
    // 0 bytes or without memory.
    int Resize(size_t bytes);
    // Appends; the capacity doubles until the data fits. 0 for no data or
    // without memory.
    int WriteQueue(const void* data, size_t length);
    // Takes up to `length` bytes (fewer when fewer are stored); 0 for no
    // destination or a length of 0.
    int ReadQueue(void* destination, size_t length);
    void Reset();

    size_t Stored() const { return m_stored; }
    size_t Capacity() const { return m_capacity; }
    std::mutex& Lock() { return m_lock; }

private:
    unsigned char* m_buffer = nullptr;
    size_t m_capacity = 0;
    size_t m_stored = 0;
    size_t m_read = 0;
    size_t m_write = 0;
    std::mutex m_lock;
};

// The header's image size is that of a packed 24-bit picture with rows
// aligned to 4 bytes; false for a null header.
bool IsPacked24BitImageSizeValid(const BITMAPINFOHEADER* header);
// The stream interface of a new internal AVI reader (one reference).
IZQVideoStream* CreateAVIStreamObject();
