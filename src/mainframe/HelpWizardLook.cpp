#include "mainframe/HelpWizardLook.h"

#include "gui/core/ProgramFont.h"
#include "platform/profile/Profile.h"

#include <cstdio>
#include <optional>

namespace {

constexpr const char* kLayout = "Layout";

class LayoutReader {
public:
    LayoutReader(const std::string& file, int skin) : m_file(file), m_skin(skin) {}

    std::string Text(const char* key, const char* fallback) const
    {
        char text[4096] = {};
        GetPrivateProfileString(kLayout, key, fallback, text, sizeof(text), m_file.c_str());
        return text;
    }
    int Int(const char* key, int fallback) const
    {
        return static_cast<int>(GetPrivateProfileInt(kLayout, key, fallback, m_file.c_str()));
    }
    COLORREF Colour(const char* key, COLORREF fallback) const
    {
        if (m_skin > 0) {
            char skinned[128];
            std::snprintf(skinned, sizeof skinned, "%s_Skin%02d", key, m_skin);
            if (const auto colour = ParseColour(Text(skinned, "")))
                return *colour;
        }
        return ParseColour(Text(key, "")).value_or(fallback);
    }
    void Pair(const char* key, int& first, int& second) const
    {
        std::sscanf(Text(key, "").c_str(), "%d %d", &first, &second);
    }
    HelpWizardRowStyle Style(const char* font, const char* style, const char* text, const char* background,
                             const char* defaultStyle, COLORREF defaultText) const
    {
        HelpWizardRowStyle s;
        s.font = Text(font, GetDefaultFontName(0));
        int italic = 0, underline = 0;
        if (std::sscanf(Text(style, defaultStyle).c_str(), "%f %d %d %d", &s.size, &s.weight, &italic, &underline) < 4)
            std::sscanf(defaultStyle, "%f %d %d %d", &s.size, &s.weight, &italic, &underline);
        s.italic = italic != 0;
        s.underline = underline != 0;
        s.text = Colour(text, defaultText);
        s.background = Colour(background, RGB(228, 227, 232));
        return s;
    }

private:
    static std::optional<COLORREF> ParseColour(const std::string& text)
    {
        int r = 0, g = 0, b = 0;
        if (std::sscanf(text.c_str(), "%d %d %d", &r, &g, &b) != 3)
            return std::nullopt;
        return RGB(r, g, b);
    }

    const std::string& m_file;
    int m_skin;
};

// "C" for categories, "T" for topics: the keys CHeight, TIndent and so on.
void ReadKind(const LayoutReader& in, char prefix, HelpWizardRowKind& kind, int height, int indent)
{
    const auto key = [prefix](const char* name) { return std::string(1, prefix) + name; };
    kind.height = in.Int(key("Height").c_str(), height);
    kind.indexing = in.Int(key("Indexing").c_str(), prefix == 'C' ? 1 : 0) != 0;
    kind.indent = in.Int(key("Indent").c_str(), indent);
    kind.spacer = in.Int(key("Spacer").c_str(), 5);
    kind.cutter = in.Int(key("Cutter").c_str(), 5);
    kind.icons = in.Int(key("Icons").c_str(), 1) != 0;
    const bool category = prefix == 'C';
    // Fonts CDFont/CHFont/CSFont with their "style" keys, text colours
    // CDTextcolor..., backgrounds CDefault, CHighlite, CSelected.
    const char* const letters[3] = {"D", "H", "S"};
    const char* const backgrounds[3] = {"Default", "Highlite", "Selected"};
    for (int s = 0; s < 3; ++s) {
        const std::string font = key(letters[s]) + "Font";
        const char* style = category || s == HELP_ROW_DEFAULT ? (category ? "8.5 400 0 0" : "8 400 0 0") : "8 400 0 1";
        const COLORREF text = s != HELP_ROW_DEFAULT ? RGB(0, 0, 255) : category ? RGB(34, 45, 160) : RGB(35, 51, 213);
        kind.styles[s] = in.Style(font.c_str(), (font + "style").c_str(), (key(letters[s]) + "Textcolor").c_str(),
                                  key(backgrounds[s]).c_str(), style, text);
    }
}

} // namespace

HelpWizardLook ReadHelpWizardLook(const std::string& file, int skin)
{
    const LayoutReader in(file, skin);
    HelpWizardLook look;
    int l = 0, t = 10, r = 0, b = 10;
    if (std::sscanf(in.Text("Margins", "0 10 0 10").c_str(), "%d %d %d %d", &l, &t, &r, &b) == 4)
        look.margins = RECT{l, t, r, b};
    look.background = in.Colour("Background", look.background);
    look.foreground = in.Colour("Foreground", look.foreground);
    look.shades = in.Colour("Shades", look.shades);
    look.line = in.Int("Line", 2);
    look.titleHeight = in.Int("nokey", 0);
    char strip[4096] = {};
    int count = 0;
    if (std::sscanf(in.Text("Iconbar", "").c_str(), "%4095s %d", strip, &count) == 2 && count > 0) {
        look.iconStrip = strip;
        look.iconCount = count;
    }
    int unused = 0;
    in.Pair("CDefIcons", unused, look.openCategoryIcon);
    in.Pair("TDefIcons", look.lastFallbackIcon, unused);
    ReadKind(in, 'C', look.category, kDefaultCategoryHeight, 10);
    ReadKind(in, 'T', look.topic, kDefaultTopicHeight, 30);
    return look;
}

int HelpWizardIconIndex(const HelpWizardEntry& entry, HelpWizardRowState state, const HelpWizardLook& look)
{
    const bool open = entry.IsCategory() && (entry.open & HELP_ENTRY_OPEN);
    const int* icons = entry.icons;
    const auto own = [&](int closed, int opened) { return open && icons[opened] >= 0 ? icons[opened] : icons[closed]; };
    int icon = state == HELP_ROW_HOVER ? own(1, 4) : state == HELP_ROW_SELECTED ? own(2, 5) : own(0, 3);
    if (icon < 0 && open)
        icon = icons[3];
    if (icon < 0)
        icon = icons[0];
    if (icon < 0 && open)
        icon = look.openCategoryIcon;
    if (icon < 0)
        icon = look.lastFallbackIcon;
    return icon;
}
