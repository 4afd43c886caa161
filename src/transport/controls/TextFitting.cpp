/*
 * Measures text in the font selected into the device context and cuts it to a pixel width, taking
 * whole UTF-8 characters off the end.
 */
#include "transport/controls/TextFitting.h"

#include <algorithm>

SIZE MeasureText(HDC dc, const std::string& text)
{
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void DropLastCharacter(std::string& text)
{
    // Continuation bytes look like 10xxxxxx, so bytes go until a lead or ASCII byte has gone: 61
    // C3 A9 loses A9, then C3.
    while (!text.empty()) {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80)
            break;
    }
}

size_t CharacterCount(const std::string& text)
{
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string ShortenToWidth(HDC dc, const std::string& text, int limit, bool orEqual, bool dropTwoFirst)
{
    std::string shortened = text;
    bool first = true;
    auto tooWide = [&] {
        const int width = MeasureText(dc, shortened).cx;
        return width > 0 && (orEqual ? width >= limit : width > limit);
    };
    // The count includes the dots: "abcdef" becomes "abcde...", then "abcd...", and at worst
    // "...", whose 3 characters end the loop.
    while (tooWide() && CharacterCount(shortened) >= 4) {
        if (!first) // the dots stay; one more character before them goes
            shortened.resize(shortened.size() - 3);
        DropLastCharacter(shortened);
        if (first && dropTwoFirst)
            DropLastCharacter(shortened);
        shortened += "...";
        first = false;
    }
    return shortened;
}
