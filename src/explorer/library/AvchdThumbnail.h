// The previews of AVCHD clips, read through the thumbnail module the program
// carries beside itself; one object serves one structure and is shared by
// its clip items through its reference count.
#pragma once

#include "platform/com/Com.h"
#include "platform/win32/Errors.h"

#include <atomic>
#include <string>

class CZQ_AlphaDIB;

// {E6B190BB-3C70-46BE-9C41-6B8A42B0BBC3}
inline constexpr IID IID_IZqAVCHDThumbnail = {
    0xE6B190BB, 0x3C70, 0x46BE, {0x9C, 0x41, 0x6B, 0x8A, 0x42, 0xB0, 0xBB, 0xC3}};

class IZqAVCHDThumbnail {
public:
    virtual HRESULT QueryInterface(REFIID id, void** object) = 0;
    virtual long AddRef() = 0;
    virtual long Release() = 0;
    // A new picture of the clip for the caller; the library's result, also
    // when no picture came of it.
    virtual HRESULT GetThumbnail(int index, CZQ_AlphaDIB** picture) = 0;
    virtual HRESULT GetThumbnailCount(int* count) = 0;

protected:
    virtual ~IZqAVCHDThumbnail() = default;
};

// The module in the folder of the program at that path; none for a path
// that is not absolute.
std::string AvchdModulePathBeside(const std::string& program);
// The module beside the running program; none when its path cannot be read.
std::string DefaultAvchdModulePath();

class CAVCHDThumbnail : public IZqAVCHDThumbnail {
public:
    // The module loads only from an absolute path, never through a search path.
    explicit CAVCHDThumbnail(const std::string& path, const std::string& modulePath = DefaultAvchdModulePath());

    HRESULT QueryInterface(REFIID id, void** object) override;
    long AddRef() override { return ++m_references; }
    long Release() override;
    HRESULT GetThumbnail(int index, CZQ_AlphaDIB** picture) override;
    HRESULT GetThumbnailCount(int* count) override;

private:
    ~CAVCHDThumbnail() override;
    void* Function(const char* name) const;

    std::atomic<long> m_references{0};
    HRESULT m_lastResult = S_FALSE;
    void* m_module = nullptr;
    uint32_t m_extractor = 0;
};

// A 24-bit picture of JPEG data; null when it does not decode.
CZQ_AlphaDIB* DecodeJpegPicture(const unsigned char* data, size_t size);
