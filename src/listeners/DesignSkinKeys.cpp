/*
 * Looks up skin colours and rectangles under the design's own key first and the plain key second,
 * through one helper that takes each read as a lambda.
 */
#include "listeners/DesignSkinKeys.h"

#include "core/SettingsServices.h"
#include "listeners/TransportServices.h"

#include <cstdio>

namespace {

// Asks read for the active design's twin of the key, then for the key.
template <class Read>
bool ReadTwinFirst(const char* key, Read read)
{
    if (!key)
        return false;
    const int design = GetSettingsServices().GetCurrentSkinIndex();
    // Design 0 has no twin, so the key is read just once.
    return (design > 0 && read(DesignSkinKey(key, design).c_str())) || read(key);
}

} // namespace

std::string DesignSkinKey(const char* key, int design)
{
    if (design <= 0)
        return key;
    // Design 3 gives "_SKIN03"; a ten-digit design still fits, as 5 + 10 characters and the
    // terminator fill 16 bytes.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_SKIN%02d", design);
    return std::string(key) + suffix;
}

bool ReadDesignSkinColor(const char* section, const char* key, COLORREF* out)
{
    return ReadTwinFirst(
        key, [&](const char* name) { return GetTransportServices().ReadSkinColor(section, name, out) != 0; });
}

bool GetDesignSkinRect(const char* section, const char* key, int32_t rect[4])
{
    return ReadTwinFirst(key,
                         [&](const char* name) { return GetTransportServices().GetSkinRect(section, name, rect); });
}
