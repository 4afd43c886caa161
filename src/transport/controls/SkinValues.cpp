/*
 * Reads number lists from an ini file and shapes them into rectangles and colours. The skin
 * readers go through ReadSkinQuad, which supplies the surface file and the fallback, and
 * InstallSkinServices puts two of them into the transport services table as callbacks until
 * RemoveSkinServices clears them.
 */
#include "transport/controls/SkinValues.h"

#include "core/InstallationFiles.h"
#include "model/ModelServices.h"
#include "platform/gdi/Rect.h"
#include "platform/profile/Profile.h"
#include "listeners/TransportServices.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kSkinSurfaceFile = 0x10009;

} // namespace

int ReadIniNumberQuad(const char* file, const char* section, const char* key, NumberQuad* out)
{
    char text[128] = {};
    // An empty value returns length 0 and so counts as missing.
    if (GetPrivateProfileString(section, key, nullptr, text, sizeof text, file) == 0)
        return 0;
    NumberQuad quad;
    char* rest = nullptr;
    // strtok_r treats a run of commas as one, so "5,,7" gives 5, 7, 0, 0. Text that is no number
    // becomes 0, and anything after the fourth number is ignored.
    char* token = strtok_r(text, ",", &rest);
    for (int i = 0; i < 4 && token; ++i, token = strtok_r(nullptr, ",", &rest))
        quad.values[i] = static_cast<int32_t>(std::strtol(token, nullptr, 10));
    *out = quad;
    return 1;
}

int ReadSkinQuad(const char* section, const char* key, NumberQuad* out, int)
{
    const std::string file = GetDeviceIniPath(kSkinSurfaceFile);
    if (ReadIniNumberQuad(file.c_str(), section, key, out))
        return 1;
    *out = NumberQuad{{0, 0, 1, 1}};
    return 0;
}

int GetSkinRectWithOffset(const char* section, const char* key, RECT* out, int, int applyOffset)
{
    POINT offset{0, 0};
    NumberQuad quad;
    // The offset is taken only from a successful read; otherwise the fallback's numbers would be
    // left for the next read but not used as a shift.
    if (applyOffset && ReadSkinQuad(section, "SectionOffset", &quad))
        offset = {quad.values[0], quad.values[1]};
    const int result = ReadSkinQuad(section, key, &quad);
    *out = RECT{quad.values[0], quad.values[1], quad.values[2], quad.values[3]};
    // With the offset 100, 5 the rectangle 10, 20, 50, 40 becomes 110, 25, 150, 45. The fallback
    // rectangle is not moved, because the result is 0 then.
    if (result && (offset.x || offset.y) && out->bottom > 0)
        OffsetRect(out, offset.x, offset.y);
    return result;
}

int ReadSkinColor(const char* section, const char* key, COLORREF* out, int)
{
    if (!out)
        return 0;
    NumberQuad quad;
    const int result = ReadSkinQuad(section, key, &quad);
    const auto byte = [](int32_t v) { return v >= 0 && v <= 255; };
    // A plain "255, 128, 0" passes, since the missing fourth number reads as 0. When the test
    // fails *out keeps its value, so a caller can set its default colour beforehand.
    if (result && byte(quad.values[0]) && byte(quad.values[1]) && byte(quad.values[2]) && quad.values[3] == 0)
        *out = RGB(quad.values[0], quad.values[1], quad.values[2]);
    return result;
}

void InstallSkinServices()
{
    TransportServices& skin = GetTransportServices();
    skin.GetSkinRect = [](const char* section, const char* key, int32_t rect[4]) {
        // A local rectangle keeps the caller's array untouched when the key is missing.
        RECT r;
        if (!GetSkinRectWithOffset(section, key, &r))
            return false;
        rect[0] = r.left, rect[1] = r.top, rect[2] = r.right, rect[3] = r.bottom;
        return true;
    };
    skin.ReadSkinColor = [](const char* section, const char* key, COLORREF* out) {
        return ReadSkinColor(section, key, out);
    };
}

void RemoveSkinServices()
{
    TransportServices& skin = GetTransportServices();
    skin.GetSkinRect = nullptr;
    skin.ReadSkinColor = nullptr;
}
