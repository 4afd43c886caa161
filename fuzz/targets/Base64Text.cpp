// Base64 texts of settings and transfer data through the buffer decoder and
// the size count, decoded into rooms of every small size and encoded back.
#include "core/Base64.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const long counted = Base64DecodedSize(text.c_str());
    std::vector<unsigned char> out(size + 4);
    const int32_t room = int32_t(out.size() - 4);
    const int32_t decoded = Base64Decode(text.c_str(), out.data(), room > 0 ? room : 1);
    if (decoded > (room > 0 ? room : 1))
        std::abort();
    // A text the count accepts decodes to that many bytes.
    if (counted > 0 && counted <= room && decoded != counted)
        std::abort();
    for (int32_t small = 1; small < 8; ++small)
        if (Base64Decode(text.c_str(), out.data(), small) > small)
            std::abort();
    if (decoded > 0) {
        int32_t needed = 0;
        Base64Encode(out.data(), decoded, nullptr, &needed, 0);
        std::vector<char> encoded(static_cast<size_t>(needed));
        if (Base64Encode(out.data(), decoded, encoded.data(), &needed, 0) != needed)
            std::abort();
    }
    return 0;
}
