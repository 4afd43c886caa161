// Legacy skin style files: every value of every section read as a path,
// rectangle, colour, number and font (with the ".alternative" keys), from
// the section and from the program's fallback section, as a control
// factory reads its style.
#include "FuzzInput.h"

#include "gui/core/CreateCtrlBase.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("style.ini", data, size);
    CZQIniFileReader reader;
    if (!reader.Open(path.c_str()))
        return 0;
    static std::vector<char> names(65536);
    reader.GetSectionNames(names.data(), int(names.size()));
    CZQ_CreateCtrlBase style;
    style.SetReader(&reader);
    for (const std::string& section : tev::fuzz::SplitNulList(names.data(), names.size())) {
        style.SetDefaults(path.c_str(), section.c_str());
        char key[256], value[512];
        for (bool more = reader.FindFirstKey(section.c_str(), key, value, sizeof key); more;
             more = reader.FindNextKey(section.c_str(), key, value, sizeof key)) {
            char buffer[CZQLegacyIniFileSupport::kValueRoom];
            RECT rect;
            COLORREF colour;
            int number;
            LOGFONT font{};
            (void)style.ReadPath(buffer, "skin/", "", key, "", "", "Pako-StyleDefault");
            (void)style.ReadRect(&rect, "1 2 3 4", key, "", "", "Pako-StyleDefault");
            (void)style.ReadColor(&colour, "1 2 3", key, "", "", "Pako-StyleDefault");
            (void)style.ReadInt(&number, 7, key, "", "", "Pako-StyleDefault");
            (void)style.ReadFont(&font, "Arial", "14 700 0 0", key, key, "", "", "Pako-StyleDefault");
        }
    }
    style.SetReader(nullptr);
    return 0;
}
