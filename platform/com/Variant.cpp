#include "platform/com/Variant.h"

#include <cstring>

namespace {

// The counted string keeps its length in bytes in front of the characters.
struct BstrHeader {
    uint32_t bytes;
};

size_t WideLength(const char16_t* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

} // namespace

BSTR SysAllocString(LPCOLESTR text)
{
    if (!text)
        return nullptr;
    const size_t length = WideLength(text);
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(BstrHeader) + (length + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    reinterpret_cast<BstrHeader*>(block)->bytes = uint32_t(length * sizeof(OLECHAR));
    auto* characters = reinterpret_cast<OLECHAR*>(block + sizeof(BstrHeader));
    std::memcpy(characters, text, (length + 1) * sizeof(OLECHAR));
    return characters;
}

void SysFreeString(BSTR text)
{
    if (text)
        CoTaskMemFree(reinterpret_cast<BYTE*>(text) - sizeof(BstrHeader));
}

UINT SysStringLen(BSTR text)
{
    return text ? reinterpret_cast<BstrHeader*>(reinterpret_cast<BYTE*>(text) - sizeof(BstrHeader))->bytes /
                      sizeof(OLECHAR)
                : 0;
}

void VariantInit(VARIANT* value)
{
    if (value)
        value->vt = VT_EMPTY, value->lVal = 0;
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_POINTER;
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    VariantInit(value);
    return S_OK;
}

std::u16string Utf8ToUtf16(const char* text)
{
    std::u16string wide;
    if (!text)
        return wide;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        char32_t c = *s++;
        int extra = 0;
        if (c >= 0xF0)
            extra = 3, c &= 0x07;
        else if (c >= 0xE0)
            extra = 2, c &= 0x0F;
        else if (c >= 0xC0)
            extra = 1, c &= 0x1F;
        else if (c >= 0x80)
            c = 0xFFFD; // a continuation byte without its lead
        for (; extra > 0 && (*s & 0xC0) == 0x80; --extra)
            c = (c << 6) | (*s++ & 0x3F);
        if (extra > 0)
            c = 0xFFFD; // cut short
        if (c >= 0x10000) {
            c -= 0x10000;
            wide += char16_t(0xD800 + (c >> 10));
            wide += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            wide += char16_t(c);
        }
    }
    return wide;
}

std::string Utf16ToUtf8(const char16_t* text)
{
    std::string narrow;
    if (!text)
        return narrow;
    for (; *text; ++text) {
        char32_t c = *text;
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (*++text - 0xDC00);
        if (c < 0x80) {
            narrow += char(c);
        } else if (c < 0x800) {
            narrow += char(0xC0 | (c >> 6));
            narrow += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            narrow += char(0xE0 | (c >> 12));
            narrow += char(0x80 | ((c >> 6) & 0x3F));
            narrow += char(0x80 | (c & 0x3F));
        } else {
            narrow += char(0xF0 | (c >> 18));
            narrow += char(0x80 | ((c >> 12) & 0x3F));
            narrow += char(0x80 | ((c >> 6) & 0x3F));
            narrow += char(0x80 | (c & 0x3F));
        }
    }
    return narrow;
}

LPOLESTR CoTaskWideStrDup(const char* text)
{
    const std::u16string wide = Utf8ToUtf16(text);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
    if (copy)
        std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
    return copy;
}
