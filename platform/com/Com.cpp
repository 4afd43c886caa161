#include "platform/com/Com.h"

#include "platform/win32/HexDigits.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

bool operator<(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1)
        return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2)
        return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3)
        return a.Data3 < b.Data3;
    return std::memcmp(a.Data4, b.Data4, 8) < 0;
}

bool GuidFromString(const char* text, GUID* guid)
{
    if (!guid)
        return false;
    *guid = GUID_NULL;
    if (!text)
        return false;
    size_t len = std::strlen(text);
    bool braces = len == 38 && text[0] == '{' && text[37] == '}';
    if (!braces && len != 36)
        return false;
    const char* p = braces ? text + 1 : text;
    BYTE bytes[16];
    int n = 0;
    for (int i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (p[i] != '-')
                return false;
            continue;
        }
        int hi = tev::platform::HexDigitValue(p[i]);
        int lo = tev::platform::HexDigitValue(p[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[n++] = static_cast<BYTE>(hi * 16 + lo);
        ++i;
    }
    GUID g;
    g.Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    *guid = g;
    return true;
}

std::string GuidToString(REFGUID g)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

void* CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }

void CoTaskMemFree(void* block) { std::free(block); }

char* CoTaskStrDup(const char* text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(CoTaskMemAlloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid)
        return E_POINTER;
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    BYTE bytes[16];
    for (int i = 0; i < 16; i += 8) {
        uint64_t v = engine();
        std::memcpy(bytes + i, &v, 8);
    }
    bytes[7] = static_cast<BYTE>((bytes[7] & 0x0F) | 0x40); // version 4 (high nibble of Data3)
    bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80); // variant 1
    std::memcpy(guid, bytes, 16);
    return S_OK;
}
