// Skin ini files through the skin's ini cache and value readers: every value
// read as a rectangle, pair, colour, number, flag word and region outline.
#include "FuzzInput.h"

#include "gui/core/SkinIni.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Made once per process, before the first input asks for a cached ini file.
    CreateIniCache();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("skin.ini", data, size);
    CZQIniFileReader* skin = GetCachedIniFile(path.c_str(), true);
    if (!skin)
        return 0;
    // Static, so the 64 KB are allocated once and reused by later inputs.
    static std::vector<char> names(65536);
    skin->GetSectionNames(names.data(), int(names.size()));
    for (const std::string& section : tev::fuzz::SplitNulList(names.data(), names.size())) {
        const char* s = section.c_str();
        char key[256], value[512];
        // Key and value are filled together at each step. The ReadIni calls get the section and
        // key names and go through the reader again, while the outline is parsed from the value
        // text just found.
        for (bool more = skin->FindFirstKey(s, key, value, sizeof key); more;
             more = skin->FindNextKey(s, key, value, sizeof key)) {
            RECT rect;
            int pair[2];
            (void)ReadIniRect(skin, s, key, &rect, nullptr);
            (void)ReadIniPair(skin, s, key, pair, nullptr);
            (void)ReadIniColor(skin, s, key, 0);
            (void)ReadIniInt(skin, s, key, 0);
            (void)ReadIniFlags(skin, s, key, 0);
            (void)ReadIniOptions(skin, s, key, key, key, 0);
            RegionPointList outline;
            if (ParseRegionPoints(value, &outline) > 0) {
                // Null at first, so the delete[] below does nothing when no array is handed back;
                // otherwise the array is released here, once per outline.
                POINT* points = nullptr;
                (void)BuildRegionPoints(&points, outline, RECT{0, 0, 100, 80});
                delete[] points;
            }
        }
    }
    return 0;
}
