// A program folder whose skin gives the TIMELINE marker pictures a test
// draws or picks, registered as the program's configuration while it lives.
#pragma once

#include "ConfigTestFixture.h"

#include "views/MarkerSkin.h"

#include "core/ConfigurationManager.h"
#include "gui/dialogs/SkinFiles.h"
#include "pictures/DIB.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"

#include <filesystem>
#include <memory>
#include <string>

constexpr COLORREF kMarkerMagenta = RGB(255, 0, 255);

// A picture of the width whose painted rows run from `from` to `to`, the
// bottom row from `from` to `tip`.
inline void WriteMarkerPicture(const std::filesystem::path& path, int width, int from, int to, int tip, COLORREF colour)
{
    CDIB picture;
    ASSERT_TRUE(picture.CreateFromRect(RECT{0, 0, width, 10}, 24, 0));
    for (int y = 0; y < 10; ++y) {
        BYTE* row = DibRowAddress(picture.GetHeader(), picture.GetBits(), y);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = x >= from && x <= (y == 9 ? tip : to) ? colour : kMarkerMagenta;
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    ASSERT_TRUE(SaveDibAsBmp(path.string(), picture.GetHeader(), picture.GetBits()));
}

struct MarkerSkinFiles {
    // The [TIMELINE] lines of the skin; the pictures go to Bitmaps().
    void Install(const std::filesystem::path& program, const std::string& timeline)
    {
        bitmaps = program / "Bitmaps";
        std::filesystem::create_directories(bitmaps / "default");
        tev::test::WriteFileText(program / "tev4", "");
        tev::test::WriteFileText(program / "Install.cfg", "[install]\nUserShareConfigAndData=0\n");
        tev::test::WriteFileText(bitmaps / "default" / "surface.ini", "[TIMELINE]\n" + timeline);
        manager = std::make_unique<CConfigurationManager>((program / "tev4").c_str());
        factory = std::make_unique<FixedConfigManFactory>(manager.get());
        SetConfigManFactory(factory.get());
        FreeMarkerSkin();
    }
    ~MarkerSkinFiles()
    {
        if (!factory)
            return;
        FreeMarkerSkin();
        SetActiveSkinNumber(0);
        SetConfigManFactory(nullptr);
    }
    std::filesystem::path bitmaps;
    std::unique_ptr<CConfigurationManager> manager;
    std::unique_ptr<FixedConfigManFactory> factory;
};
