// The vocabulary of the markup language, a small XML subset of text
// elements: which element makes which entity and which attribute changes
// which part of a TextStyle.
//
//   <textblock fontweight="bold" fontfamily=".." fontsize="14" foreground="#RRGGBB"
//              textalignment="left|center|right">  text, <bold>, <italic>,
//     <linebreak/>, <hyperlink NavigateURL=".." Content=".."/> </textblock>
//
// Entity names are matched in any letter case, element names for styles and
// attribute names exactly. Colours are #RRGGBB or the names red, green, blue.
#pragma once

#include "gui/render/GraphicalEntity.h"
#include "gui/render/XMLReader.h"

using common::general::io::XMLNodePtr;

class ILanguageMapper {
public:
    virtual ~ILanguageMapper() = default;
    // Null for a name that makes no entity.
    virtual EntityPtr CreateEntityByName(const std::string& name) = 0;
    virtual EntityPtr CreateEntity(const XMLNodePtr& node) = 0;
    // The node's style change on style, and a hyperlink's target and text on entity.
    virtual void ApplyAttributes(EntityPtr entity, const XMLNodePtr& node, TextStyle& style) = 0;
    virtual void ApplyStyle(const XMLNodePtr& node, TextStyle& style) = 0;
    // Writes the horizontal alignment a root element asks for; the vertical is left as it is.
    virtual void GetAlignment(const XMLNodePtr& node, int& horizontal, int& vertical) = 0;
};

using LanguageMapperPtr = std::shared_ptr<ILanguageMapper>;

class XAMLLanguageMapper : public ILanguageMapper {
public:
    EntityPtr CreateEntityByName(const std::string& name) override;
    EntityPtr CreateEntity(const XMLNodePtr& node) override;
    void ApplyAttributes(EntityPtr entity, const XMLNodePtr& node, TextStyle& style) override;
    void ApplyStyle(const XMLNodePtr& node, TextStyle& style) override;
    void GetAlignment(const XMLNodePtr& node, int& horizontal, int& vertical) override;

    static std::string ToLower(const std::string& text);
    // strtol: blanks skipped, optional sign, up to the first invalid
    // character, 0 without digits; hex when base16, else decimal.
    static long ParseNumber(const std::string& text, bool base16);
    // #RRGGBB (exactly seven characters with a '#'), else a colour name; black otherwise.
    static ColorRGB ParseColor(const std::string& text);
};

// The language's words.
namespace markup {
inline constexpr char kTextBlock[] = "textblock";
inline constexpr char kLineBreak[] = "linebreak";
inline constexpr char kHyperlink[] = "hyperlink";
inline constexpr char kBold[] = "bold";
inline constexpr char kItalic[] = "italic";
inline constexpr char kFontWeight[] = "fontweight";
inline constexpr char kFontFamily[] = "fontfamily";
inline constexpr char kFontSize[] = "fontsize";
inline constexpr char kForeground[] = "foreground";
inline constexpr char kTextAlignment[] = "textalignment";
inline constexpr char kNavigateUrl[] = "NavigateURL";
inline constexpr char kContent[] = "Content";
inline constexpr char kLeft[] = "left";
inline constexpr char kCenter[] = "center";
inline constexpr char kRight[] = "right";
// Written by the caption builder, read by nobody.
inline constexpr char kBottom[] = "bottom";
inline constexpr int kBoldWeight = 700;
// Markup comes from outside (news items): a font size is kept to what a
// screen can show, so no glyph is rendered larger.
inline constexpr long kMaxFontHeight = 1000;
} // namespace markup
