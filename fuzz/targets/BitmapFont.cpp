// Bitmap fonts: the input is the glyph description, a line "--sheet--", then
// the glyph sheet (a BMP file). A loaded font measures and draws a line.
#include "PictureWork.h"

#include "gui/core/TexFontMapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto [description, sheet] = tev::fuzz::SplitInput(data, size, "--sheet--\n");
    tev::fuzz::WriteScratchFile("font.bmp.description.txt", description);
    std::string sheetPath = tev::fuzz::WriteScratchFile("font.bmp", sheet);
    CZQTexFontMapper font;
    if (!font.LoadFont(sheetPath.substr(0, sheetPath.size() - 4).c_str()))
        return 0;
    const char text[] = "The quick brown fox 0123456789";
    (void)font.MeasureLine(text, int(sizeof text - 1), 17);
    tev::test::PictureCanvas canvas(64, 20);
    font.DrawTextLine(canvas.dc, 2, 2, text, int(sizeof text - 1), 17);
    return 0;
}
