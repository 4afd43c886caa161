// A reference-counted copy of bytes the database holds, such as the icon
// of a category.
#pragma once

#include "mediadb/RefCounted.h"
#include "platform/ibpp/Ibpp.h"

#include <cstddef>
#include <memory>

namespace zqdba {

class IZQDBBuffer : public IZQDBA {
public:
    virtual const unsigned char* Data() const = 0;
    virtual size_t Size() const = 0;
};

// Bytes of the largest blob read into memory: icons are far smaller.
constexpr int kMaxBlobBufferBytes = 4 << 20;

// The whole content of a blob, read at construction.
class CBlobBuffer : public CRefCounted<IZQDBBuffer> {
public:
    // Throws CIBPPExtensionException (0x80000006) for a blob above the bound
    // or when there is no memory for it.
    explicit CBlobBuffer(IBPP::IBlob& blob);
    const unsigned char* Data() const override { return m_data.get(); }
    size_t Size() const override { return m_size; }

private:
    std::unique_ptr<unsigned char[]> m_data;
    size_t m_size = 0;
};

} // namespace zqdba
