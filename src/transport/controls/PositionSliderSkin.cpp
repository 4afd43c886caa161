/*
 * Fills a slider skin from one section of a layout file: the picture first, then three rectangles,
 * each of which falls back to its default independently of the others.
 */
#include "transport/controls/PositionSliderSkin.h"

#include "transport/controls/SkinPictures.h"

#include "platform/profile/Profile.h"

#include <cstdio>

namespace {

RECT ReadRect(const std::string& layout, const char* section, const char* key, RECT fallback)
{
    char text[64] = {};
    GetPrivateProfileString(section, key, "", text, sizeof text, layout.c_str());
    RECT r;
    // All four numbers must parse: "3, 0, 10" converts only three and gives the fallback. The
    // blanks in the format let spaces stand around the commas.
    if (std::sscanf(text, "%d , %d , %d , %d", &r.left, &r.top, &r.right, &r.bottom) == 4)
        return r;
    return fallback;
}

} // namespace

PositionSliderSkin ReadPositionSliderSkin(const std::string& layoutFolder, const std::string& layoutFile,
                                          const char* section, const RECT& defaultPlacement)
{
    const std::string layout = layoutFolder + "/" + layoutFile;
    PositionSliderSkin skin;
    char picture[128] = {};
    GetPrivateProfileString(section, "picture", "", picture, sizeof picture, layout.c_str());
    // Stays null when the section names no picture, so the skin then holds none.
    CDIB* loaded = nullptr;
    if (*picture)
        LoadSkinPicture(picture, layoutFolder.c_str(), &loaded, false, nullptr);
    // From here the skin owns the picture and deletes it.
    skin.picture.reset(loaded);
    skin.placement = ReadRect(layout, section, "faderPlacement", defaultPlacement);
    skin.thumb = ReadRect(layout, section, "faderThumb", kDefaultPositionSliderThumb);
    skin.margins = ReadRect(layout, section, "faderBackgroundMargins", kDefaultPositionSliderMargins);
    return skin;
}
