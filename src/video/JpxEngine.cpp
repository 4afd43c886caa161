/*
 * Keeps a table of JPEG-2000 items, each made of a path, stored options and file data read on
 * demand, and decodes an item's file into a video frame. A caller creates an item, names its file,
 * sets an allocator and optionally an input frame, runs it and then collects the result; Run
 * refuses an item without an allocator or path. Header and detail queries keep their outcome in
 * the item. One mutex guards the whole table, so a long decode holds up other calls on the same
 * engine.
 */
#include "video/JpxEngine.h"

#include "pictures/DibToolkit.h"
#include "pictures/Jpeg2000.h"
#include "pictures/VideoFrame.h"
#include "platform/com/RefCounted.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};
// Compares the group first and the option second, so the same option id under two groups gives two
// separate entries.
struct OptionLess {
    bool operator()(const std::pair<GUID, GUID>& a, const std::pair<GUID, GUID>& b) const
    {
        const int first = std::memcmp(&a.first, &b.first, sizeof(GUID));
        return first != 0 ? first < 0 : std::memcmp(&a.second, &b.second, sizeof(GUID)) < 0;
    }
};

template <class T>
void Replace(T** slot, T* value)
{
    // The new object gains its reference before the old one loses its own. If both are the same
    // object with a single reference, the reverse order would destroy it and then store a dangling
    // pointer. A null value just empties the slot.
    if (value)
        value->AddRef();
    if (*slot)
        (*slot)->Release();
    *slot = value;
}

// The last write of the file in 100-nanosecond steps since 1601.
bool FileWriteTime(const std::string& path, int64_t* out)
{
    struct stat s;
    if (stat(path.c_str(), &s) != 0)
        return false;
    // The shift moves the Unix epoch to 1601 and the factor turns seconds into 100-nanosecond
    // steps. One second and 500 nanoseconds after 1970 gives 11644473601 * 10000000 + 5 =
    // 116444736010000005.
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
    *out = (static_cast<int64_t>(s.st_mtim.tv_sec) + kSecondsFrom1601To1970) * 10000000 + s.st_mtim.tv_nsec / 100;
    return true;
}

// Owns one reference each to input, allocator and result, held as raw pointers and dropped by the
// destructor. Items are built in place in the map and must not be copied, since two copies would
// release the same references.
struct JpxItem {
    std::string path;
    std::map<std::pair<GUID, GUID>, int32_t, OptionLess> options;
    bool headerRead = false;
    bool headerOk = false;
    Jpeg2000Info info;
    bool detailsRead = false;
    bool detailsOk = false;
    Jpeg2000Details details;
    IZQVideoFrame* input = nullptr;
    IZQVideoAllocator* allocator = nullptr;
    IZQVideoFrame* result = nullptr;

    ~JpxItem()
    {
        Replace<IZQVideoFrame>(&input, nullptr);
        Replace<IZQVideoAllocator>(&allocator, nullptr);
        Replace<IZQVideoFrame>(&result, nullptr);
    }
    bool Header()
    {
        // The flag is set before the read, so a failure is remembered too and an unreadable file
        // is not tried again at each query. Without a path nothing is marked, and the read still
        // happens once a path is set.
        if (!headerRead && !path.empty()) {
            headerRead = true;
            headerOk = ReadJpeg2000FileInfo(path, &info) == PictureRead::Decoded;
        }
        return headerOk;
    }
    // The file's layout, texts and resolutions, read once when first asked.
    const Jpeg2000Details* Details()
    {
        if (!detailsRead && !path.empty()) {
            detailsRead = true;
            detailsOk = ReadJpeg2000FileDetails(path, &details) == PictureRead::Decoded;
        }
        // The pointer leads into the item itself and lives only as long as the item does, so it is
        // used under the engine's lock.
        return detailsOk ? &details : nullptr;
    }
};

// Copies a record property into the caller's buffer of its type.
HRESULT CopyRecord(JpxValueDescriptor* value, const void* record, size_t size)
{
    if (value->length < size || value->type != JPX_TYPE_RECORD)
        return E_INVALIDARG;
    std::memcpy(value->buffer, record, size);
    return S_OK;
}

// The text cut to the buffer on a character boundary, always terminated.
HRESULT CopyText(JpxValueDescriptor* value, const std::string& text)
{
    if (value->length == 0 || value->type != JPX_TYPE_BYTES)
        return E_INVALIDARG;
    // One byte is kept for the terminator. If the first byte left out is a UTF-8 continuation
    // byte, the cut moves back to the start of that character. With bytes 61 C3 A9 and a length of
    // 3, n starts at 2, text[2] is A9, n drops to 1, text[1] is C3 and the loop ends: the buffer
    // gets 61 00.
    size_t n = std::min<size_t>(text.size(), value->length - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(value->buffer, text.data(), n);
    static_cast<char*>(value->buffer)[n] = '\0';
    return S_OK;
}

// Frames of the decoded picture: picture rows and the alpha plane copied
// into a frame of the allocator.
IZQVideoFrame* FrameFromPicture(const DecodedPicture& picture, IZQVideoAllocator* allocator, IZQVideoFrame* input)
{
    const SIZE size{picture.picture->biWidth, picture.picture->biHeight};
    double aspect = static_cast<double>(size.cx) / size.cy;
    // An input of the same pixel size passes on its aspect ratio, as pixels need not be square. A
    // 720 by 576 picture alone gives 1.25, but with a 4:3 input of that size it gets 1.333.
    if (input && input->GetFrameSize().cx == size.cx && input->GetFrameSize().cy == size.cy)
        aspect = input->GetAspectRatio();
    const bool inputAlpha = input && input->GetAlphaFormat();
    VideoFrameInfo request;
    request.Set(MEDIASUBTYPE_RGB24, size, aspect, 0);
    // Alpha in the file wins. Without it, an input that has alpha still leads to a request for an
    // opaque alpha plane, and no alpha rows are copied then.
    const DWORD flags = picture.alpha ? VFA_ALPHA : inputAlpha ? VFA_ALPHA_OPAQUE : 0;
    IZQVideoFrame* frame = nullptr;
    if (FAILED(allocator->AllocVideoFrame(&frame, &request, flags, __FILE__, __LINE__)) || !frame)
        return nullptr;
    auto copyRows = [](const BITMAPINFOHEADER* from, BITMAPINFOHEADER* toHeader, BYTE* to) {
        const int32_t rowFrom = DibRowBytes(from), rowTo = DibRowBytes(toHeader);
        const int32_t rows = std::min(from->biHeight, toHeader->biHeight);
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(to + static_cast<size_t>(y) * rowTo, DibBits(from) + static_cast<size_t>(y) * rowFrom,
                        static_cast<size_t>(std::min(rowFrom, rowTo)));
    };
    copyRows(picture.picture, frame->GetFormat(), frame->GetBits());
    if (picture.alpha && frame->GetAlphaFormat())
        copyRows(picture.alpha, frame->GetAlphaFormat(), frame->GetAlphaBits());
    return frame;
}

// Each public method takes the lock itself. The mutex is not recursive, so these methods must not
// call each other; shared work belongs in helpers that expect the lock to be held, such as Find
// and the item's own readers.
class CJpxEngine final : public RefCounted<IZQJpxEngine> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryOwnInterface<IUnknown>(this, IID_IUnknown, iid, object);
    }

    HRESULT CreateItem(const GUID&, GUID* item, const GUID& type, DWORD, int32_t* result) override
    {
        if (!item || std::memcmp(&type, &JPX_ITEM_TYPE, sizeof(GUID)) != 0)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Ids count up from 1: the all-zero id names no item.
        GUID id{};
        id.Data1 = ++m_lastId;
        std::memcpy(id.Data4, "JPXITEM", 8);
        m_items[id];
        *item = id;
        if (result)
            *result = 0;
        return S_OK;
    }

    HRESULT DestroyItem(const GUID& item, DWORD) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.erase(item) ? S_OK : E_INVALIDARG;
    }

    HRESULT GetOption(const GUID& item, const GUID& group, const GUID& option, DWORD, DWORD, int32_t* value) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        JpxItem* i = Find(item);
        if (!i || !value)
            return E_INVALIDARG;
        auto found = i->options.find({group, option});
        *value = found == i->options.end() ? 0 : found->second;
        return S_OK;
    }

    HRESULT SetOption(const GUID& item, const GUID& group, const GUID& option, DWORD, DWORD, int32_t value) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        JpxItem* i = Find(item);
        if (!i)
            return E_INVALIDARG;
        // The value is only stored for GetOption; header reads and Run do not consult it.
        i->options[{group, option}] = value;
        return S_OK;
    }

    HRESULT GetProperty(const GUID& item, const GUID&, const GUID& property, DWORD, DWORD,
                        JpxValueDescriptor* value) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        JpxItem* i = Find(item);
        if (!i || !value || value->size != sizeof(JpxValueDescriptor) || !value->buffer)
            return E_INVALIDARG;
        // The title editor's records: the code stream's layout, the file's
        // texts and its resolutions.
        if (IsGuid(property, JPX_PROPERTY_A) || IsGuid(property, JPX_PROPERTY_B) || IsGuid(property, JPX_PROPERTY_C)) {
            const Jpeg2000Details* d = i->Details();
            if (!d)
                return E_FAIL;
            if (IsGuid(property, JPX_PROPERTY_A))
                return CopyRecord(value, &d->layout, sizeof d->layout);
            if (IsGuid(property, JPX_PROPERTY_B))
                return CopyText(value, d->text);
            return CopyRecord(value, &d->resolution, sizeof d->resolution);
        }
        if (!i->Header())
            return E_FAIL;
        if (IsGuid(property, JPX_PROPERTY_ROTATION)) {
            if (value->length < sizeof(double) || value->type != JPX_TYPE_DOUBLE)
                return E_INVALIDARG;
            // Plain JPEG-2000 files carry no orientation: upright.
            const double upright = 0.0;
            std::memcpy(value->buffer, &upright, sizeof upright);
            return S_OK;
        }
        if (IsGuid(property, JPX_PROPERTY_RECT)) {
            // Success here means the buffer is unchanged, so the caller must fill in its rectangle
            // beforehand.
            if (value->length < sizeof(RECT) || value->type != JPX_TYPE_RECT)
                return E_INVALIDARG;
            // Nor do they mark a visible part: the caller's whole rectangle
            // stays visible.
            return S_OK;
        }
        return E_INVALIDARG;
    }

    HRESULT SetInputFrame(const GUID& item, DWORD, const GUID&, IZQVideoFrame* frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        JpxItem* i = Find(item);
        if (!i)
            return E_INVALIDARG;
        Replace(&i->input, frame);
        return S_OK;
    }

    HRESULT ExchangeValue(const GUID& item, const GUID& key, DWORD, void** buffer, DWORD* bytes) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        JpxItem* i = Find(item);
        if (!i || !buffer || !*buffer || !bytes)
            return E_INVALIDARG;
        if (IsGuid(key, JPX_VALUE_FILE_NAME)) {
            const char* text = static_cast<const char*>(*buffer);
            // The length is bounded by both the caller's count and the path limit, so the text
            // needs no terminator when it fills the buffer.
            const std::string path(text, strnlen(text, std::min<DWORD>(*bytes, JPX_PATH_BYTES)));
            struct stat s;
            if (path.empty() || stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode))
                return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            i->path = path;
            // Dropping the flag makes the next Header call read the new file.
            i->headerRead = false;
            return S_OK;
        }
        if (IsGuid(key, JPX_VALUE_HAS_DATA)) {
            if (*bytes < sizeof(int32_t))
                return E_INVALIDARG;
            const int32_t present = i->Header() ? 1 : 0;
            std::memcpy(*buffer, &present, sizeof present);
            *bytes = sizeof present;
            return S_OK;
        }
        if (IsGuid(key, JPX_VALUE_TIME)) {
            int64_t time = 0;
            if (*bytes < sizeof time)
                return E_INVALIDARG;
            // The time is asked from the file system on each call and not cached, so it follows
            // later writes.
            if (i->path.empty() || !FileWriteTime(i->path, &time))
                return E_FAIL;
            std::memcpy(*buffer, &time, sizeof time);
            *bytes = sizeof time;
            return S_OK;
        }
        return E_INVALIDARG;
    }

    HRESULT SetAllocator(const GUID& item, IZQVideoAllocator* allocator, DWORD) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        JpxItem* i = Find(item);
        if (!i)
            return E_INVALIDARG;
        Replace(&i->allocator, allocator);
        return S_OK;
    }

    HRESULT Run(const GUID& item, DWORD, const GUID&) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        JpxItem* i = Find(item);
        if (!i || !i->allocator || i->path.empty())
            return E_INVALIDARG;
        DecodedPicture picture;
        switch (LoadJpeg2000File(i->path, &picture)) {
        case PictureRead::Decoded: break;
        case PictureRead::NoMemory: return E_OUTOFMEMORY;
        default: return E_FAIL;
        }
        IZQVideoFrame* frame = FrameFromPicture(picture, i->allocator, i->input);
        FreeDib(picture.picture);
        FreeDib(picture.alpha);
        if (!frame)
            return E_OUTOFMEMORY;
        // The former result is dropped only now, so a failed run leaves it available. The new
        // frame already carries a reference from the allocator, and a plain assignment takes it
        // over; Replace would add a second one.
        Replace<IZQVideoFrame>(&i->result, nullptr);
        i->result = frame;
        return S_OK;
    }

    HRESULT GetResultFrame(const GUID& item, DWORD, IZQVideoFrame** frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        JpxItem* i = Find(item);
        if (!i || !frame)
            return E_INVALIDARG;
        if (!i->result)
            return E_FAIL;
        *frame = i->result; // the item's reference goes to the caller
        i->result = nullptr;
        return S_OK;
    }

private:
    ~CJpxEngine() override = default;

    static bool IsGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
    // The lock must be held from this call until the last use of the pointer, as DestroyItem on
    // another thread would free the item.
    JpxItem* Find(const GUID& id)
    {
        auto found = m_items.find(id);
        return found == m_items.end() ? nullptr : &found->second;
    }

    std::mutex m_mutex;
    std::map<GUID, JpxItem, GuidLess> m_items;
    uint32_t m_lastId = 0;
};

} // namespace

HRESULT CreateJpxEngine(DWORD, IZQJpxEngine** engine)
{
    if (!engine)
        return E_POINTER;
    *engine = new (std::nothrow) CJpxEngine;
    return *engine ? S_OK : E_OUTOFMEMORY;
}
