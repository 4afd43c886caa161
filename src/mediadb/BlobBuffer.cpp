#include "mediadb/BlobBuffer.h"

#include "mediadb/DBException.h"

#include <new>

namespace zqdba {

CBlobBuffer::CBlobBuffer(IBPP::IBlob& blob)
{
    blob.Open();
    int size = blob.Size();
    // The size comes from the database: bounded before it is allocated.
    if (size >= 0 && size <= kMaxBlobBufferBytes)
        m_data.reset(new (std::nothrow) unsigned char[static_cast<size_t>(size > 0 ? size : 1)]);
    if (!m_data)
        throw CIBPPExtensionException(kResultOutOfMemory, "Unable to allocate memory from operating system",
                                      "CBlobBuffer::CBlobBuffer");
    m_size = static_cast<size_t>(blob.Read(m_data.get(), size));
    blob.Close();
}

} // namespace zqdba
