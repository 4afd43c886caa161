// Activity of the curves of plug-in effects (effect id 109), per pair of
// identifiers (plug-in, parameter), ordered byte by byte.
#pragma once

#include "platform/com/Com.h"

#include <cstring>
#include <map>

class CPluginCurveMap {
public:
    // Overwrites the flag when both keys exist (true); otherwise inserts what
    // is missing with the flag (false).
    bool Set(const GUID& first, const GUID& second, BYTE flag)
    {
        auto& inner = m_map[first];
        const bool existed = inner.count(second) != 0;
        inner[second] = flag;
        return existed;
    }
    // The stored flag; 0 when either key is missing.
    BYTE Get(const GUID& first, const GUID& second) const
    {
        auto outer = m_map.find(first);
        if (outer == m_map.end())
            return 0;
        auto inner = outer->second.find(second);
        return inner == outer->second.end() ? 0 : inner->second;
    }

private:
    struct ByBytes {
        bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
    };
    std::map<GUID, std::map<GUID, BYTE, ByBytes>, ByBytes> m_map;
};
