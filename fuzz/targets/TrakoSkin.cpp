// The transport panel's skin ini (a downloadable skin), read through the
// panel's key reader for the keys of every control: strings, numbers,
// rectangles and colours, with and without the screen size's keys.
#include "FuzzInput.h"

#include "transport/TrakoSkin.h"

namespace {

const char* const kKeys[] = {"trako_rect",
                             "trako_rect_extended",
                             "trako_nobkgnd",
                             "trako_transparent",
                             "filename_standard",
                             "ctrl_scroll",
                             "ctrl_scroll.thumb",
                             "ctrl_jog.inner",
                             "ctrl_play.offset",
                             "ctrl_play.fullhoriz",
                             "ctrl_takebutton.normcolor",
                             "ctrl_smptestatic.textheight",
                             "ctrl_stop.hideshow"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::Scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("trako.ini", data, size);
    for (int sizeClass = 0; sizeClass < 3; ++sizeClass) {
        SetTrakoScreenSizeClass(sizeClass);
        CTrakoSkinReader reader;
        reader.SetSource(path, "newtrako");
        for (const char* key : kKeys) {
            reader.GetSkinString(key, "");
            reader.GetSkinNumber(key, 1);
            reader.GetSkinRect(key, RECT{0, 0, 10, 10});
            reader.GetSkinColor(key, 0);
        }
    }
    SetTrakoScreenSizeClass(0);
    return 0;
}
